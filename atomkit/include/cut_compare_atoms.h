// Atom equivalence: CUT_COMPARE_ATOMS answers whether two or more atoms may stand for one another
// (same parameter values, compatible input sources, agreeing partitions, and whatever check a
// subclass adds), reports every difference as a message, and writes a type's comparison settings
// as a CSV file. The merge-legality classes of PLLs and transceivers are its subclasses.
#pragma once

// Overview
//   CUT_COMPARE_ATOMS cmp;                           // or a subclass with its own switch names
//   CUT_MSGR msgr;                                   // optional: without one the first difference
//   std::vector<CDB_ATOM_NODE*> atoms = {a, b, c};   //   ends the comparison, nothing is built
//   if (!cmp.are_atoms_equivalent(atoms, CUT_COMPARE_CHECK_ALL, &msgr)) msgr.post();
//
//   The first atom is the reference: every other atom is compared with it. Checks run in the order
//   parameters (25 data kinds in a fixed order), same source, consistent source, partition-crossing
//   source, partition boundaries, custom check; a later check runs only while nothing differed or a
//   messenger collects the differences. One error message per differing item (parameter, port bit,
//   partition) with one info per atom involved, queued in the messenger, which owns them.
//
// Which parameters take part
//   The parameters of a kind are those that any atom of the list holds (an atom's type schema
//   bounds what it can hold); each is put to the kind's is_valid_for_compare hook with the reference
//   atom's type, through the virtual table on every comparison. A parameter held by some atoms and
//   not by others is a difference. Nothing is cached between comparisons, so later atoms with other
//   parameters are judged by what they hold. Atoms of different types are a difference too.
//
// Hooks
//   The base hooks admit every parameter and port of the kinds it can compare; the kinds it cannot
//   compare (input- and output-term vectors, object vectors, object pointers, their vectors and
//   tables, and object-pointer fields) are not comparable: the hook answers false. Objects are
//   compared field by field. A subclass that admits such
//   a parameter gets a difference for it, never a stopped process.
//
// Invariants
//   After construction the object changes only through set_debug_mode and assignment; every
//   comparison is const and keeps nothing in the object, so one object serves many threads.

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/catalog/cdb_atom_types.h"
#include "platform/catalog/cga_data_ids.h"
#include "platform/catalog/db_port_types.h"

class CDB_ATOM_NODE;
class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;
class CUT_MSGR;
class MSG_POST;
class MSG_I;

// What are_atoms_equivalent checks.
enum CUT_COMPARE_CHECK_TYPE : int {
  CUT_COMPARE_CHECK_ALL = 0,
  CUT_COMPARE_CHECK_PARAMETERS = 1,
  CUT_COMPARE_CHECK_CONSISTENT_SOURCE = 2,
  CUT_COMPARE_CHECK_SAME_SOURCE = 3,
  CUT_COMPARE_CHECK_PARTITION_SOURCE = 4,
  CUT_COMPARE_CHECK_KIC_SOURCE = 4,
  CUT_COMPARE_CHECK_PARTITION_BOUNDARY = 5,
  CUT_COMPARE_CHECK_KIC_BOUNDARY = 5,
  CUT_COMPARE_CHECK_CUSTOM = 6,
};

// The atom modification manager of the host program (an outside interface): it knows the design's
// partitions. The comparison asks it whether each further atom may share a partition assignment
// with the reference atom, and for the partition names shown in the messages.
// One attribute the host program keeps on atoms; it writes its value of an atom for the atom dump
// (the whole text after the dump's indent, line end included).
class AMM_ATTRIBUTE_HANDLER {
 public:
  virtual ~AMM_ATTRIBUTE_HANDLER() = default;
  virtual void write(std::ostream& out, const CDB_ATOM_NODE* atom) const = 0;
};

class AMM_ATOM_MOD_MANAGER {
 public:
  virtual ~AMM_ATOM_MOD_MANAGER() = default;
  // The attribute handlers, in the order the dump lists them; none unless the host keeps some.
  virtual std::vector<const AMM_ATTRIBUTE_HANDLER*> get_attribute_handlers() const { return {}; }
  // Whether the atoms' instantiation blocks have consistent partition assignments.
  virtual bool are_partitions_equivalent(const std::vector<CDB_ATOM_NODE*>& atoms, int mode) const = 0;
  // The name of the atom's partition; empty when unknown.
  virtual std::string get_partition_name(const CDB_ATOM_NODE* atom) const = 0;
};

// One row of the comparison CSV: six texts in column order; null stands for a missing text.
struct CUT_DEBUG_CSV_INFO {
  const char* atom_type_user_name = nullptr;
  const char* atom_type_debug_name = nullptr;
  const char* item_kind = nullptr;
  const char* item_user_name = nullptr;
  const char* item_debug_name = nullptr;
  const char* valid_text = nullptr;
};

class CUT_COMPARE_ATOMS {
 public:
  // Switch names (read once, here; null leaves the flag off) and the profiler's module and name
  // (used only with a profiler switch; "CUT" and "CUT_COMPARE_ATOMS::are_atoms_equivalent()" when
  // null). The profiler texts are kept by pointer: pass texts that outlive the object.
  explicit CUT_COMPARE_ATOMS(const char* debug_switch_name = nullptr, const char* csv_switch_name = nullptr,
                             const char* profiler_switch_name = nullptr, const char* profiler_module = nullptr,
                             const char* profiler_name = nullptr, const char* strict_check_switch_name = nullptr);
  CUT_COMPARE_ATOMS(const CUT_COMPARE_ATOMS& other) = default;
  CUT_COMPARE_ATOMS& operator=(const CUT_COMPARE_ATOMS& other) = default;
  virtual ~CUT_COMPARE_ATOMS();

  void set_debug_mode(bool on) { m_debug_msg = on; }

  // True when the atoms are equivalent for the checks `check` selects. A given messenger is put in
  // queue mode and receives one error per difference; the caller decides what to do with them.
  // A list with a null atom is false; fewer than two atoms are true (internal errors with the
  // strict switch).
  bool are_atoms_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_COMPARE_CHECK_TYPE check, CUT_MSGR* msgr) const;

  // Writes the type's comparison settings as `file_name` in the project directory (when the CSV
  // switch is on): one row per parameter the type's schema defines and three per input port bit of
  // its primitive. False when the switch is off, a name is missing or the file cannot be written
  // (the last with a warning). The file is replaced atomically.
  bool debug_output_csv(CDB_ATOM_TYPE atom_type, const char* file_name) const;

  // Hooks: whether a port bit takes part in a source check (2, 3 or 4), and whether a parameter of
  // an atom type takes part in the parameter comparison. The base answers true for every kind it
  // compares and false for the kinds it cannot compare.
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, DB_INPUT_PORT_TYPE port, unsigned short index,
                                    CUT_COMPARE_CHECK_TYPE check) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_TIME_DATA_ENUM id) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_OBJECT_UINT_DATA_ENUM id) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_OBJECT_STRING_DATA_ENUM id) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_OBJECT_OBJPTR_VEC_DATA_ENUM id) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_OBJECT_OBJPTR_DATA_ENUM id) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_OBJECT_INT_VEC_DATA_ENUM id) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_OBJECT_INT_DATA_ENUM id) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_OBJECT_HDBID_DATA_ENUM id) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_OBJECT_FLOAT_DATA_ENUM id) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_OBJECT_ENUM_VEC_DATA_ENUM id) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_OBJECT_ENUM_DATA_ENUM id) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_OBJECT_BOOL_DATA_ENUM id) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_UINT_VEC_DATA_ENUM id) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_UINT_DATA_ENUM id) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_STRING_VEC_DATA_ENUM id) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_STRING_DATA_ENUM id) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_QWORD_DATA_ENUM id) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_POINTER_DATA_ENUM id) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_OTERM_VEC_DATA_ENUM id) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_OBJPTR_VEC_DATA_ENUM id) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_OBJPTR_2D_DATA_ENUM id) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_OBJPTR_DATA_ENUM id) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_OBJECT_VEC_DATA_ENUM id) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_OBJECT_DATA_ENUM id) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_LUTMASK_DATA_ENUM id) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_ITERM_VEC_DATA_ENUM id) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_INT_VEC_DATA_ENUM id) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_INT_2D_DATA_ENUM id) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_INT_DATA_ENUM id) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_HDBID_DATA_ENUM id) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_FLAG_VEC_DATA_ENUM id) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_FLAG_DATA_ENUM id) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_ENUM_VEC_DATA_ENUM id) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_ENUM_DATA_ENUM id) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_BOOL_DATA_ENUM id) const;
  virtual bool is_valid_for_compare(CDB_ATOM_TYPE type, CGA_BITVEC_DATA_ENUM id) const;

  bool get_debug_mode() const { return m_debug_msg; }
  bool is_output_csv_enabled() const { return m_enable_output_csv; }
  bool is_profiler_enabled() const { return m_enable_profiler; }
  bool is_strict_atom_check() const { return m_strict_atom_check; }
  const char* get_profiler_module() const { return m_profiler_module; }
  const char* get_profiler_name() const { return m_profiler_name; }
  AMM_ATOM_MOD_MANAGER* get_atom_mod_manager() const { return m_atom_mod_manager; }

 protected:
  // The subclass's own check, run last for check types 0 and 6.
  virtual bool are_atoms_equivalent_custom(std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) const;

  bool are_atoms_valid(const std::vector<CDB_ATOM_NODE*>& atoms) const;
  // The parameter walk alone (the check type is not used); no validity test, profiler or mode change.
  bool are_params_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_COMPARE_CHECK_TYPE check, CUT_MSGR* msgr) const;
  // The source check of one check type (2, 3 or 4) over every admitted input port bit of the
  // reference atom's primitive.
  bool are_ports_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_COMPARE_CHECK_TYPE check, CUT_MSGR* msgr) const;
  // Each further atom paired with the reference and put to the partition manager (none: true).
  bool are_kic_boundries_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) const;
  // The source text of an input ("not connected", "gnd", "vcc" or the source's path) and its source.
  CDB_ATOM_OTERM* find_iterm_source_and_string(std::string* out, const CDB_ATOM_ITERM* term) const;

  // Sources across partition boundaries pair by pair: the partition manager judges them, so true.
  bool are_kic_sources_equivalent(const CDB_ATOM_ITERM*, const CDB_ATOM_ITERM*) const { return true; }

  // The 25 per-kind comparisons, in the order of the parameter walk.
  bool are_bitvecs_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) const;
  bool are_bools_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) const;
  bool are_enums_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) const;
  bool are_enum_vecs_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) const;
  bool are_flags_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) const;
  bool are_flag_vecs_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) const;
  bool are_hdbids_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) const;
  bool are_ints_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) const;
  bool are_int_2ds_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) const;
  bool are_int_vecs_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) const;
  bool are_iterm_vecs_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) const;
  bool are_lutmasks_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) const;
  bool are_objects_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) const;
  bool are_object_vecs_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) const;
  bool are_objptrs_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) const;
  bool are_objptr_2ds_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) const;
  bool are_objptr_vecs_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) const;
  bool are_oterm_vecs_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) const;
  bool are_pointers_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) const;
  bool are_qwords_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) const;
  bool are_strings_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) const;
  bool are_string_vecs_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) const;
  bool are_uints_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) const;
  bool are_uint_vecs_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) const;
  bool are_times_equivalent(std::vector<CDB_ATOM_NODE*>& atoms, CUT_MSGR* msgr) const;

  // Difference reports. Each call adds the compared atom's info (and, once, the reference atom's)
  // to the error in `error`, made on the first call; nothing without a messenger. The error stays
  // the caller's until it hands it to the messenger. True when both infos exist and the compared
  // atom's was made in this call.
  bool param_error_msg(const CDB_ATOM_NODE* atom_a, const CDB_ATOM_NODE* atom_b, const char* name,
                       const char* text_a, const char* text_b, MSG_POST*& error, MSG_I*& info_a,
                       CUT_MSGR* msgr) const;
  bool port_error_msg(const CDB_ATOM_NODE* atom_a, const CDB_ATOM_NODE* atom_b, const char* port_text,
                      const char* text_a, const char* text_b, CUT_COMPARE_CHECK_TYPE check, MSG_POST*& error,
                      MSG_I*& info_a, CUT_MSGR* msgr) const;
  bool khd_boundry_error_msg(const CDB_ATOM_NODE* atom_a, const CDB_ATOM_NODE* atom_b, MSG_POST*& error,
                             MSG_I*& info_a, CUT_MSGR* msgr) const;
  // Writes one CSV row (fields quoted where they need it) to `out`; false when a text is missing.
  bool debug_output_csv_row(std::string& out, const CUT_DEBUG_CSV_INFO& row) const;

  // A difference of something that is not a parameter value (atom types, atom kinds): atoms whose
  // key differs from the reference's give one error naming `what`, with the reference's and each
  // differing atom's text. Texts are made only for a difference.
  bool report_atom_difference(std::vector<CDB_ATOM_NODE*>& atoms, const char* what, int (*key_of)(const CDB_ATOM_NODE*),
                              std::string (*text_of)(const CDB_ATOM_NODE*), CUT_MSGR* msgr) const;

  // Whether a trace line should be built (debug flag set); callers test it before computing texts.
  bool tracing() const { return m_debug_msg; }

  const char* m_true_string = "true";
  const char* m_false_string = "false";
  const char* m_not_connected_string = "not connected";
  const char* m_gnd_string = "gnd";
  const char* m_vcc_string = "vcc";

 private:
  template <class K>
  friend struct CUT_COMPARE_KIND_RUNNER;
  friend struct CUT_COMPARE_OBJECT_FIELDS;

  // Same and consistent source together, in one walk over the port bits, for the answer alone
  // (no messenger, no trace): what every check asks of the ports when nothing is reported.
  bool are_sources_equivalent_quietly(std::vector<CDB_ATOM_NODE*>& atoms) const;

  bool m_debug_msg = false;
  bool m_enable_output_csv = false;
  bool m_enable_profiler = false;
  bool m_strict_atom_check = false;
  const char* m_profiler_module = "";
  const char* m_profiler_name = "";
  AMM_ATOM_MOD_MANAGER* m_atom_mod_manager = nullptr;
};

// Prints one trace line of the comparison at debug level 2; "%" inside the arguments is printed as
// it stands. A format that does not fit its arguments prints the formatter's account instead.
bool cut_compare_print_trace(const char* format, const char* a);
bool cut_compare_print_trace(const char* format, const char* a, const char* b);
bool cut_compare_print_trace(const char* format, const char* a, int b);
bool cut_compare_print_trace(const char* format, const char* a, const char* b, int c);
// The text of a trace line with three texts and a number ("     %s = %s = %s at index %d" for the
// bits of a flag set); a format that does not fit its arguments gives the formatter's account.
std::string cut_compare_format_trace(const char* format, const char* a, const char* b, const char* c, int d);

// Value texts of the comparison messages.
void bool_value_text(std::string* str, bool value);
void bitvec_value_text(std::string* str, const std::vector<bool>& value);
void flag_vec_value_text(std::string* str, const std::vector<std::vector<bool>>& value);
void int_2d_value_text(std::string* str, const std::vector<std::vector<int>>& value);
void string_vec_value_text(std::string* str, const std::vector<std::string>& value);
