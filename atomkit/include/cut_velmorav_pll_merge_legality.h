// PLL merge legality: whether a list of IO PLLs, clock buffers or reference-clock PLLs may be
// replaced by one of them. A CUT_COMPARE_ATOMS whose hooks leave out the parameters and ports that
// merging does not need to agree on, and whose custom check applies the PLL rules: do-not-merge
// assignments and merging permission, the full IO PLL comparison, reference-clock and reset
// sources, the LVDS clock tree, and clock types and input clocks of clock buffers.
#pragma once

// Overview
//   CUT_VELMORAV_PLL_MERGE_LEGALITY legality;       // its switches: velmorav_pll_merge_legality_*
//   CUT_MSGR msgr;
//   bool ok = legality.are_atoms_equivalent(plls, CUT_COMPARE_CHECK_ALL, &msgr);
//
// The first atom of the list chooses the rules (IO PLL, reference-clock PLL, clock buffer; any
// other first atom passes the custom check) and carries the do-not-merge assignment that is looked
// at; a refused merging permission on any Pelgar IO PLL of the list refuses the merge. With every
// check and a messenger, a difference the full IO PLL comparison finds is reported twice: once by
// the base's checks, once by the custom check that repeats them. Sources that are themselves PLLs
// are compared recursively with this object's rules; a cascade that leads back to atoms already
// under comparison is not mergeable.

#include "cut_clkbuf_util.h"  // the clock types of a clock buffer
#include "cut_compare_atoms.h"

class CUT_SIGNAL;

// Compensation modes of an IO PLL ("compensation_mode").
enum CDB_PLL_COMPENSATION_MODE_ENUM : int {
  CDB_PLL_COMPENSATION_MODE_DIRECT = 0,
  CDB_PLL_COMPENSATION_MODE_NORMAL = 1,
  CDB_PLL_COMPENSATION_MODE_SOURCE_SYNCHRONOUS = 2,
  CDB_PLL_COMPENSATION_MODE_ZERO_DELAY_BUFFER = 3,
  CDB_PLL_COMPENSATION_MODE_EXTERNAL_FEEDBACK = 4,
  CDB_PLL_COMPENSATION_MODE_LVDS = 5,
};

class CUT_VELMORAV_PLL_MERGE_LEGALITY : public CUT_COMPARE_ATOMS {
 public:
  // Reads the switches and, with the CSV switch on, writes "merge_legality_iopll.csv" and
  // "merge_legality_dw_clkbuf.csv" into the project directory.
  CUT_VELMORAV_PLL_MERGE_LEGALITY();
  // Copies read no switch and write no file.
  CUT_VELMORAV_PLL_MERGE_LEGALITY(const CUT_VELMORAV_PLL_MERGE_LEGALITY& other) = default;
  CUT_VELMORAV_PLL_MERGE_LEGALITY& operator=(const CUT_VELMORAV_PLL_MERGE_LEGALITY& other) = default;
  ~CUT_VELMORAV_PLL_MERGE_LEGALITY() override;

  using CUT_COMPARE_ATOMS::is_valid_for_compare;
  // Consistent source admits every port; same and partition-crossing source leave out the clock
  // buffer's input clock and the IO PLL's reference, reset and feedback inputs, which the custom
  // check judges itself. Other check types are an internal error.
  bool is_valid_for_compare(CDB_ATOM_TYPE type, DB_INPUT_PORT_TYPE port, unsigned short index,
                            CUT_COMPARE_CHECK_TYPE check) const override;
  bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_TIME_DATA_ENUM id) const override;
  bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_UINT_DATA_ENUM id) const override;
  bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_POINTER_DATA_ENUM id) const override;
  bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_INT_DATA_ENUM id) const override;
  bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_HDBID_DATA_ENUM id) const override;
  bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_ENUM_DATA_ENUM id) const override;
  bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_BOOL_DATA_ENUM id) const override;

  // Queries of the class: whether an atom's output counters drive a side clock, and the rest.
  bool check_if_destination_is_side_clock(const CDB_ATOM_ITERM* term) const;
  bool check_if_output_counter_drives_side_clock(const CDB_ATOM_NODE* atom) const;
  bool check_if_any_output_counter_drives_side_clock(const std::vector<CDB_ATOM_NODE*>& atoms) const;
  bool check_if_output_counter_drives_iterm(const CDB_ATOM_ITERM* term) const;

 protected:
  bool are_atoms_equivalent_custom(std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) const override;
  // "Atom ... is driven by source ..." for the term of the atom; the caller owns it.
  MSG_POST* create_port_source_info_msg(const CDB_ATOM_NODE* atom, const CDB_ATOM_ITERM* term) const;

 private:
  bool check_if_merging_is_permitted(const std::vector<CDB_ATOM_NODE*>& atoms) const;
  bool check_if_merging_is_permitted(const CDB_ATOM_NODE* atom) const;
  // Whether the atom's instance carries the do-not-merge assignment, on.
  bool check_if_do_not_merge_assigned(const CDB_ATOM_NODE* atom) const;
  bool check_if_iopll_drives_lvds_clk_tree(std::vector<CDB_ATOM_NODE*>& atoms) const;
  bool compare_clkbuf_clock_type(const std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) const;
  bool compare_clkbuf_inclk(const std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) const;
  const CDB_ATOM_ITERM* find_signal_for_clkbuf_inclk(CUT_SIGNAL* out, const CDB_ATOM_NODE* atom) const;
  bool are_iopll_atoms_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) const;
};
