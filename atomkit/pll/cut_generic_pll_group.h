// CUT_GENERIC_PLL_GROUP: the generic PLL atoms of one feedback loop, found from any of them, and
// the tools with which a subclass turns them into device PLL atoms (CUT_DRAVON_IOPLL_GROUP,
// CUT_DRAVON_CMU_FPLL_GROUP).
#pragma once

// Overview
//   The constructor checks the atom with the legality checker, follows its feedback-clock input to
//   the feedback source and finds the master (the first atom on the source's fan-out whose own
//   feedback-clock output has fan-out) and the other generic atoms the source feeds. Their output
//   and reference frequencies are brought to MHz and, when a period had to be converted, made
//   exactly realisable (harmonize_frequencies). A group without master stays empty.
//
//   The conversion (CUT_GENERIC_PLL_CONVERSION) then calls check_conversion, which decides
//   everything the later steps could refuse before anything is edited; only then create_nodes,
//   move_parameters, move_ports, connect_ports and set_parameters, in this order. When every step
//   succeeded the conversion marks the group converted, and only a converted group removes its
//   generic atoms when destroyed. A group that is not converted gives its generic atoms back the
//   frequencies they had before construction and drops what the steps made (undo), so a refused
//   conversion leaves the netlist as it found it.
//
//   Device atoms are made in the netlist of the generic atoms, named "<master>|<type name>" (with
//   "~N" when that name is taken), and kept in three maps: by id to the generic atom they were made
//   for, by basic type and by atom type, each in creation order.
//
// Threads: none; one conversion at a time per netlist and per process (the legality checker that
// vets the atom registers itself as the process's current one while it checks).

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/big_time.h"
#include "platform/catalog/cga_data_ids.h"
#include "platform/hierarchy/acf_types.h"
#include "platform/netlist/cdb_atom_node.h"

class HDB_ASSIGNMENT;
class CDB_ATOM_NETLIST;

class CUT_GENERIC_PLL_GROUP {
 public:
  explicit CUT_GENERIC_PLL_GROUP(CDB_ATOM_NODE* generic_pll_atom_node);
  virtual ~CUT_GENERIC_PLL_GROUP();
  CUT_GENERIC_PLL_GROUP(const CUT_GENERIC_PLL_GROUP&) = delete;
  CUT_GENERIC_PLL_GROUP& operator=(const CUT_GENERIC_PLL_GROUP&) = delete;

  virtual CDB_ATOM_NODE* create_nodes() = 0;
  virtual void move_parameters() = 0;
  virtual void move_ports() = 0;
  virtual void connect_ports() = 0;
  virtual void set_parameters() = 0;
  // Everything the five steps could refuse, decided on the unedited netlist; false with *why.
  virtual bool check_conversion(std::string* why) = 0;

  bool is_formed() const { return master_generic_pll_atom_node != nullptr; }
  // A step after the checks that failed (the generic PLL converter refusing): empty when none did.
  const std::string& get_failure() const { return m_failure; }
  // The conversion succeeded: the destructor removes the generic atoms.
  void set_converted() { m_converted = true; }
  // Takes back what the steps did (device atoms, moved fan-outs, assignments) and gives the generic
  // atoms back the frequencies they had before construction; the destructor of a group that was
  // not converted does it.
  void undo();

  CDB_ATOM_NODE* get_master() const { return master_generic_pll_atom_node; }
  const std::list<CDB_ATOM_NODE*>& get_other_generic_pll_atoms() const { return other_generic_pll_atoms; }
  const std::list<CDB_ATOM_NODE*>& get_all_generic_pll_atoms() const { return all_generic_pll_atoms; }

  // Lookups by creation order among equal keys (n from 0); null when there are n or fewer.
  CDB_ATOM_NODE* get_family_atom_by_basic_type(CDB_ATOM_BASIC_TYPE atom_basic_type, unsigned n) const;
  CDB_ATOM_NODE* get_family_atom_by_atom_type(CDB_ATOM_TYPE atom_type, unsigned n) const;
  CDB_ATOM_NODE* get_generic_atom_by_family_atom_id(uint32_t id, unsigned n) const;
  CDB_ATOM_NODE* get_generic_atom(const CDB_ATOM_NODE* family_atom_node, unsigned n) const;

  // Unit normalisation: false only when a period became a frequency.
  static bool normalize_frequency_unit(CDB_ATOM_NODE* atom, CGA_TIME_DATA_ENUM id, BIG_TIME::TIME_UNIT unit);
  void harmonize_frequencies();

  // Connectivity.
  static bool is_port_connected(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short index);
  static bool is_port_connected(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, unsigned short index);
  static bool is_source_connected(const CDB_ATOM_ITERM* iterm);
  static bool drives_basic_type(const CDB_ATOM_OTERM* oterm, CDB_ATOM_BASIC_TYPE basic);

  // Transfers onto the device atoms.
  void connect_port(CDB_ATOM_NODE* source, DB_OUTPUT_PORT_TYPE output_port_type, unsigned short output_index,
                    CDB_ATOM_NODE* target, DB_INPUT_PORT_TYPE input_port_type, unsigned short input_index);
  bool move_port(CDB_ATOM_NODE* generic, DB_INPUT_PORT_TYPE generic_port, unsigned short generic_index,
                 CDB_ATOM_NODE* family, DB_INPUT_PORT_TYPE family_port, unsigned short family_index);
  bool move_port(CDB_ATOM_NODE* generic, DB_OUTPUT_PORT_TYPE generic_port, unsigned short generic_index,
                 CDB_ATOM_NODE* family, DB_OUTPUT_PORT_TYPE family_port, unsigned short family_index);
  static void move_time_parameter(const CDB_ATOM_NODE* generic, CDB_ATOM_NODE* family, CGA_TIME_DATA_ENUM id);
  static void move_time_parameter(const CDB_ATOM_NODE* generic, CGA_TIME_DATA_ENUM generic_id,
                                  CDB_ATOM_NODE* family, CGA_TIME_DATA_ENUM family_id);
  static void move_bool_parameter(const CDB_ATOM_NODE* generic, CGA_BOOL_DATA_ENUM generic_id,
                                  CDB_ATOM_NODE* family, CGA_BOOL_DATA_ENUM family_id);
  static void move_int_parameter(const CDB_ATOM_NODE* generic, CGA_INT_DATA_ENUM generic_id,
                                 CDB_ATOM_NODE* family, CGA_INT_DATA_ENUM family_id);
  static void move_string_parameter(const CDB_ATOM_NODE* generic, CGA_STRING_DATA_ENUM generic_id,
                                    CDB_ATOM_NODE* family, CGA_STRING_DATA_ENUM family_id);
  // Re-creates on the device atom the values of the variable that the generic atom's connected
  // outputs carry; a value this group already created on the device atom is not created again.
  void move_assignments(CDB_ATOM_NODE* generic, CDB_ATOM_NODE* family, ACF_VARIABLE_TYPE_ENUM variable);
  static bool get_assignment_value(ACF_VARIABLE_TYPE_ENUM variable, CDB_ATOM_OTERM* oterm, std::string* value);
  // The values move_assignments would create (checks before any edit).
  static std::vector<std::string> assignment_values(CDB_ATOM_NODE* generic, ACF_VARIABLE_TYPE_ENUM variable);

 protected:
  CDB_ATOM_NODE* create_node(CDB_ATOM_NODE* generic, CDB_ATOM_TYPE type);
  // The generic atoms on the master's feedback fan-out, in walk order: their lock outputs with
  // fan-out are appended to *locked, and `clock` is called for each whose clock output has fan-out.
  void walk_feedback_fanout(std::list<CDB_ATOM_OTERM*>* locked,
                            const std::function<void(CDB_ATOM_NODE*, CDB_ATOM_OTERM*)>& clock) const;
  // Moves the lock output of `generic` and of each generic atom of `locked` onto the device atom's
  // lock output; warns when none of them had one with fan-out.
  void move_locked_ports(CDB_ATOM_NODE* generic, const std::list<CDB_ATOM_OTERM*>& locked, CDB_ATOM_NODE* family);
  void fail(std::string why) {
    if (m_failure.empty()) m_failure = std::move(why);
  }
  // Whether the parameters a device counter takes from a generic atom can all be read.
  // The device atoms are named below the master's name ("<master>|<type>"): a master whose name the
  // name tree refused (a netlist file's empty text, a control character) has none to give them, and
  // the conversion is refused with *why.
  static bool check_master_name(const CDB_ATOM_NODE* master, std::string* why);
  static bool check_readable(const CDB_ATOM_NODE* atom, std::initializer_list<CGA_TIME_DATA_ENUM> times,
                             std::initializer_list<CGA_INT_DATA_ENUM> ints,
                             std::initializer_list<CGA_STRING_DATA_ENUM> strings,
                             std::initializer_list<CGA_BOOL_DATA_ENUM> bools, std::string* why);
  // Whether a readable frequency parameter is a frequency above zero (a file may hold "0 ns", a zero
  // period, which no unit step turns into one); false with the reason in *why.
  static bool check_frequency(const CDB_ATOM_NODE* atom, CGA_TIME_DATA_ENUM id, std::string* why);
  static void debug(const char* format, ...) __attribute__((format(printf, 1, 2)));
  // Writes a legal-value answer's first value; an empty answer leaves the parameter unchanged, a
  // refused value is the internal error `what`.
  static void set_first_legal_value(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id, const std::vector<uint32_t>& list,
                                    const char* what);
  static void set_first_legal_value(CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM id, const std::vector<uint32_t>& list,
                                    const char* what);
  static void set_first_legal_value(CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM id, const std::vector<bool>& list,
                                    const char* what);
  static void set_first_legal_value(CDB_ATOM_NODE* atom, CGA_TIME_DATA_ENUM id, const std::vector<BIG_TIME>& list,
                                    const char* what);

  std::multimap<uint32_t, CDB_ATOM_NODE*> family_id_to_generic;
  std::multimap<uint16_t, CDB_ATOM_NODE*> family_basic_type_to_family;
  std::multimap<uint16_t, CDB_ATOM_NODE*> family_type_to_family;
  CDB_ATOM_NODE* master_generic_pll_atom_node = nullptr;
  std::list<CDB_ATOM_NODE*> other_generic_pll_atoms;
  std::list<CDB_ATOM_NODE*> all_generic_pll_atoms;
  CDB_ATOM_NETLIST* m_netlist = nullptr;  // the netlist of the generic atoms, where device atoms go

 private:
  void add_member(CDB_ATOM_NODE* atom, bool* period_converted);
  bool name_taken(const CDB_ATOM_NODE* generic, const std::string& generic_path, const std::string& leaf) const;
  void save_frequencies(CDB_ATOM_NODE* atom);
  struct SAVED_FREQUENCY {
    CDB_ATOM_NODE* atom;
    CGA_TIME_DATA_ENUM id;
    bool had_value;
    BIG_TIME value;
  };
  std::vector<SAVED_FREQUENCY> m_saved;
  // What this group created, for the undo of a conversion that fails after its first edit.
  std::set<std::string> m_moved_assignment_keys;  // target, variable and value of each assignment made
  std::vector<HDB_ASSIGNMENT*> m_created_assignments;
  std::vector<std::pair<CDB_ATOM_OTERM*, CDB_ATOM_OTERM*>> m_moved_outputs;  // (generic, device)
  std::vector<CDB_ATOM_NODE*> m_created_atoms;
  std::string m_failure;
  bool m_converted = false;
};

// The IOPLL group: one IOPLL atom for the whole loop.
class CUT_DRAVON_IOPLL_GROUP : public CUT_GENERIC_PLL_GROUP {
 public:
  struct IOPLL_OUTPUT_RECORD {
    std::string name;  // path of the generic clock output; empty in the fallback record
    CDB_ATOM_NODE* generic_pll_atom_node;
    bool operator<(const IOPLL_OUTPUT_RECORD& other) const { return name < other.name; }
  };

  explicit CUT_DRAVON_IOPLL_GROUP(CDB_ATOM_NODE* generic_pll_atom_node);
  ~CUT_DRAVON_IOPLL_GROUP() override;

  CDB_ATOM_NODE* create_nodes() override;
  void move_parameters() override;
  void move_ports() override;
  void connect_ports() override;
  void set_parameters() override;
  bool check_conversion(std::string* why) override;

  void set_vco_frequency(CDB_ATOM_NODE* generic, CDB_ATOM_NODE* iopll);
  void set_iopll_parameters(CDB_ATOM_NODE* iopll);

  const std::set<IOPLL_OUTPUT_RECORD>& get_output_records() const { return output_records; }
  const std::list<CDB_ATOM_OTERM*>& get_locked_oterms() const { return locked_oterms; }

 private:
  // The atom whose assignments and fractional setting the IOPLL takes: the last record's (of the
  // first nine), else the IOPLL's own generic atom.
  CDB_ATOM_NODE* parameter_source(CDB_ATOM_NODE* generic) const;
  // The group's IOPLL atom once made (null before).
  CDB_ATOM_NODE* iopll_atom() const { return get_family_atom_by_basic_type(CDB_ATOM_IOPLL_ENUM, 0); }

  std::set<IOPLL_OUTPUT_RECORD> output_records;
  std::list<CDB_ATOM_OTERM*> locked_oterms;
  // The path two clock outputs of the loop share, when they do (a netlist file may name two atoms
  // alike, or both with the empty text): the outputs are ordered by their paths, so the conversion
  // is refused.
  std::optional<std::string> m_shared_output_path;
};

// The CMU fractional PLL group: a CMU fractional PLL atom and its reference-clock select atom.
class CUT_DRAVON_CMU_FPLL_GROUP : public CUT_GENERIC_PLL_GROUP {
 public:
  explicit CUT_DRAVON_CMU_FPLL_GROUP(CDB_ATOM_NODE* generic_pll_atom_node);
  ~CUT_DRAVON_CMU_FPLL_GROUP() override;

  CDB_ATOM_NODE* create_nodes() override;
  void move_parameters() override;
  void move_ports() override;
  void connect_ports() override;
  void set_parameters() override;
  bool check_conversion(std::string* why) override;

  void set_vco_frequency(CDB_ATOM_NODE* generic, CDB_ATOM_NODE* fpll);
  void set_refclk_select_parameters(CDB_ATOM_NODE* select);
  void set_cmu_fpll_parameters(CDB_ATOM_NODE* fpll);

  const std::list<CDB_ATOM_NODE*>& get_output_generic_pll_atoms() const { return output_generic_pll_atoms; }
  const std::list<CDB_ATOM_OTERM*>& get_locked_oterms() const { return locked_oterms; }

 private:
  // The group's CMU fractional PLL and its reference-clock select atom once made (null before).
  CDB_ATOM_NODE* fpll_atom() const { return get_family_atom_by_basic_type(CDB_ATOM_CMU_FPLL_ENUM, 0); }
  CDB_ATOM_NODE* refclk_select_atom() const {
    return get_family_atom_by_atom_type(CDB_ATOM_DRAVON_CMU_FPLL_REFCLK_SELECT_ENUM, 0);
  }

  std::list<CDB_ATOM_NODE*> output_generic_pll_atoms;
  std::list<CDB_ATOM_OTERM*> locked_oterms;
};

// The text of a device atom type in names and messages ("DRAVON_IOPLL").
std::string cut_generic_pll_type_text(CDB_ATOM_TYPE type);

// Runs a formed group: the checks, then the five steps; marks it converted and returns the main
// device atom, or reports the refusal (25750) and returns null with the netlist as it was once the
// group is destroyed. Null for a group without master.
CDB_ATOM_NODE* cut_run_generic_pll_conversion(CUT_GENERIC_PLL_GROUP& group, CDB_ATOM_TYPE type);

// The port and attribute roles of the conversion.
inline constexpr DB_INPUT_PORT_TYPE k_generic_fbclk = DB_IPORT_FBCLK;
inline constexpr DB_INPUT_PORT_TYPE k_generic_refclk = DB_PLL_REFCLK;
inline constexpr DB_INPUT_PORT_TYPE k_generic_reset = DB_PLL_RESET;
inline constexpr DB_OUTPUT_PORT_TYPE k_generic_outclk = DB_PLL_OUTCLK;
inline constexpr DB_OUTPUT_PORT_TYPE k_generic_fboutclk = DB_PLL_FBOUTCLK;
inline constexpr DB_OUTPUT_PORT_TYPE k_generic_locked = DB_PLL_LOCKED;
