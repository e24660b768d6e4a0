// The typed view of a logic cell: its LUT, adder and share masks and which output depends on which
// input, for every logic-cell primitive of the catalogue (wys_lcell_kinds.def).
#pragma once

// Overview
//   CDB_LCELL_COMB_VIEW view(atom);
//   if (!view) ...                         // not a logic cell of a known primitive
//   uint64_t combout_table = view.get_lutmask();
//
//   A logic cell carries three masks, kept as LUT-mask attributes of the atom:
//     LUT mask   (CGA_LUTMASK_LUT_MASK)   6 inputs, dataa..dataf  -> combout
//     adder mask (CGA_LUTMASK_ADDER_MASK) 5 inputs, dataa..datae  -> sumout and cout (with cin, sharein)
//     share mask (CGA_LUTMASK_SHARE_MASK) 4 inputs, dataa..datad  -> shareout
//   A mask the atom does not carry reads as constant GND; a stored mask narrower than its slot is
//   widened (the function kept), so that every reader sees the slot's input count.
//
//   Setters: set_lutmask and set_sum_lutmask write the LUT mask (the table the cell's combinational
//   output and its sum path share), set_carry_lutmask the adder mask, set_share_lutmask the share
//   mask. Their flag chooses how a mask narrower than the slot is placed: false keeps it at its own
//   width (readers widen it keeping its function), true puts its table at the bottom of the slot's
//   width (the function is 0 wherever an added input is 1). A wider mask is an internal error.
//
// Invariants
//   - reading never changes the atom and takes no lock: views may be used from many threads;
//   - a view of a null atom or of an atom that is not a known logic cell is false and must not be
//     asked anything else.
#include <cstdint>

#include "platform/catalog/cga_data_ids.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_lutmask.h"

class CDB_LCELL_COMB_VIEW {
 public:
  // Input counts of the three masks.
  static constexpr unsigned k_lut_inputs = 6;
  static constexpr unsigned k_adder_inputs = 5;
  static constexpr unsigned k_share_inputs = 4;

  explicit CDB_LCELL_COMB_VIEW(const CDB_ATOM_NODE* atom)
      : m_atom(atom),
        m_kind(atom != nullptr && atom->is_lcell_comb() ? platform::wys_lcell_kind(atom->get_wysiwyg_type())
                                                        : nullptr) {}

  explicit operator bool() const { return m_kind != nullptr; }
  const CDB_ATOM_NODE* get_atom() const { return m_atom; }
  // The number of LUT data inputs of the primitive (dataa onwards).
  unsigned get_num_data_inputs() const { return m_kind->data_inputs; }

  uint64_t get_lutmask() const { return read(CGA_LUTMASK_LUT_MASK, k_lut_inputs).get_value(); }
  CDB_LUTMASK get_lutmask_mask() const { return read(CGA_LUTMASK_LUT_MASK, k_lut_inputs); }
  // The entries of the LUT mask that `select` (widened to six inputs) marks with 1.
  uint64_t get_lutmask(const CDB_LUTMASK& select) const;
  // The adder mask: its own 5-input table (own_inputs true), or widened to six inputs.
  uint64_t get_adder_lutmask(bool own_inputs) const;
  CDB_LUTMASK get_adder_lutmask_mask() const { return read(CGA_LUTMASK_ADDER_MASK, k_adder_inputs); }
  uint64_t get_share_lutmask() const { return read(CGA_LUTMASK_SHARE_MASK, k_share_inputs).get_value(); }
  CDB_LUTMASK get_share_lutmask_mask() const { return read(CGA_LUTMASK_SHARE_MASK, k_share_inputs); }

  // Setters (see the overview); the atom must be the caller's to change.
  void set_lutmask(CDB_ATOM_NODE* atom, const CDB_LUTMASK& mask, bool place) const;
  void set_sum_lutmask(CDB_ATOM_NODE* atom, const CDB_LUTMASK& mask, bool place) const;
  void set_carry_lutmask(CDB_ATOM_NODE* atom, const CDB_LUTMASK& mask, bool place) const;
  void set_share_lutmask(CDB_ATOM_NODE* atom, const CDB_LUTMASK& mask, bool place) const;

  // Whether the function at an output port depends on an input port: combout on the LUT mask's
  // inputs, sumout and cout on the adder mask's inputs and on cin and sharein, shareout on the share
  // mask's inputs. Any other pair: false.
  bool output_depends_on(DB_OUTPUT_PORT_TYPE out, DB_INPUT_PORT_TYPE in) const;

  // The LUT-input index of a data port (dataa 0 .. datah 7); -1 for any other port.
  static int data_input_index(DB_INPUT_PORT_TYPE port) {
    const int index = static_cast<int>(port) - static_cast<int>(DB_DATA_A);
    return index >= 0 && index < 8 ? index : -1;
  }

 private:
  CDB_LUTMASK read(CGA_LUTMASK_DATA_ENUM id, unsigned slot_inputs) const;
  void write(CDB_ATOM_NODE* atom, CGA_LUTMASK_DATA_ENUM id, unsigned slot_inputs, const CDB_LUTMASK& mask,
             bool place) const;

  const CDB_ATOM_NODE* m_atom;
  const platform::WYS_LCELL_KIND* m_kind;
};

// Whether arithmetic Pelgar cells get the physical arithmetic-mask check (switch
// "pelgar_arith_physical_lutmask", on unless set off).
bool cdb_get_pelgar_arith_physical_lutmask();
