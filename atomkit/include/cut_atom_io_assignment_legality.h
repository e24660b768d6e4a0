// The check that every user pin of an atom netlist carries a complete set of IO assignments, with
// its findings in the report tables "I/O Assignment Errors" and "I/O Assignment Warnings".
#pragma once

// Overview
//   bool ok = CUT_ATOM_IO_ASSIGNMENT_LEGALITY::check_legality(facade, netlist);
//   Every pin (not reserved, not a differential transceiver pin) needs an IO standard and, where
//   its standard asks for them, a drive strength (or termination) and a slew rate. A missing
//   standard on an output pin is an error unless the device's family has family trait 184; every
//   other gap is a warning. Rows go to the two tables, made in the facade report's current folder
//   when first needed; each error row queues ECUT_CUT_ATOM_PIN_MISSING_IO_STANDARD, and post()
//   sends them under one ECUT_CUT_ATOM_PINS_MISSING_IO_STANDARD and one summary warning for all
//   warning rows. The per-IO-standard OUTPUT_PIN_LOAD sections must be named after IO standards.
//
//   The object is a process-wide singleton that lives only inside check_legality (create_utility,
//   destroy_utility); its default IO-standard descriptors are read from the device current when it
//   is made, so each check reads the device it runs on.
//
// Threads: one check at a time per process.

#include <string>
#include <vector>

#include "platform/device/dev_device.h"
#include "platform/device/dev_enums.h"
#include "platform/hierarchy/acf_types.h"

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CMP_FACADE;
class CUT_ATOM_IO;
class CUT_MSGR;
class MSG_POST;
class RDB_TABLE_OBJECT;

class CUT_ATOM_IO_ASSIGNMENT_LEGALITY {
 public:
  // Off with the switch enable_cut_atom_io_assignment_legality (read at every call): true, nothing
  // made. Otherwise creates the checker, works and destroys it.
  static bool check_legality(CMP_FACADE* facade, CDB_ATOM_NETLIST* netlist);
  // The instance, made with this facade unless one exists (whose facade then stays).
  static CUT_ATOM_IO_ASSIGNMENT_LEGALITY* create_utility(CMP_FACADE* facade);
  static CUT_ATOM_IO_ASSIGNMENT_LEGALITY* get_utility() { return s_instance; }
  static void destroy_utility();

  CUT_ATOM_IO_ASSIGNMENT_LEGALITY(const CUT_ATOM_IO_ASSIGNMENT_LEGALITY&) = delete;
  CUT_ATOM_IO_ASSIGNMENT_LEGALITY& operator=(const CUT_ATOM_IO_ASSIGNMENT_LEGALITY&) = delete;

  // The OUTPUT_PIN_LOAD sections, every checked pin (each one, whatever came before), then post().
  // False when a section or a pin failed.
  bool work(CDB_ATOM_NETLIST* netlist);
  // One pin; false only when it added an error row.
  bool is_legal(CDB_ATOM_NODE* pin);
  // False when an OUTPUT_PIN_LOAD section is not named after an IO standard (each such section
  // posts ECUT_UNKNOWN_OUTPUT_PIN_LOAD_SECTION_ID at once).
  bool check_output_pin_load_assignments();
  // Posts the summary warning (when a warning row was added) and, when pin errors are queued, the
  // summary error carrying them; both are posted once. True when no pin error was queued.
  bool post();
  // The pin's IO standard: its IO_STANDARD assignment, else the project's default; 0 for none or a
  // name that names no standard.
  DEV_IO_STANDARD_ENUM get_io_standard(CDB_ATOM_NODE* pin);

  bool atom_has_user_io_standard_setting(CDB_ATOM_NODE* atom);
  bool atom_has_user_current_strength_setting(CDB_ATOM_NODE* atom);
  bool atom_has_user_termination_setting(CDB_ATOM_NODE* atom);
  bool atom_has_user_drive_strength_setting(CDB_ATOM_NODE* atom);
  bool atom_has_user_slew_rate_setting(CDB_ATOM_NODE* atom);
  // Without a standard each answers true. With one: current strength unless the standard offers
  // none or exactly strengths 2 and 3 or a termination is set; termination when the standard has a
  // termination capability and no current strength is set; slew rate when the standard offers more
  // than one rate and no termination is set. A standard the device does not describe asks nothing.
  bool atom_needs_current_strength_setting(CDB_ATOM_NODE* atom);
  bool atom_needs_termination_setting(CDB_ATOM_NODE* atom);
  bool atom_needs_drive_strength_setting(CDB_ATOM_NODE* atom);
  bool atom_needs_slew_rate_setting(CDB_ATOM_NODE* atom);

  // Made when first needed; owned by the report folder.
  RDB_TABLE_OBJECT* get_error_table();
  RDB_TABLE_OBJECT* get_warning_table();

 private:
  explicit CUT_ATOM_IO_ASSIGNMENT_LEGALITY(CMP_FACADE* facade);
  ~CUT_ATOM_IO_ASSIGNMENT_LEGALITY();

  bool add_error(const CDB_ATOM_NODE* pin, const std::string& reason);
  bool add_warning(const CDB_ATOM_NODE* pin, const std::string& reason);
  // The descriptor of the pin's standard: on its pad when placed (not a UIB pad), else the default.
  // Null for a pin without a standard or one the device does not describe.
  const DEV_IO_STANDARD_DESC* get_io_standard_desc(CDB_ATOM_NODE* pin);
  const DEV_IO_STANDARD_DESC* get_default_io_standard_desc(CDB_ATOM_NODE* pin);
  // The table entry; null for a value outside the table.
  const DEV_IO_STANDARD_DESC* get_default_io_standard_desc(DEV_IO_STANDARD_ENUM standard) const;
  std::string get_global_string_assignment(ACF_VARIABLE_TYPE_ENUM variable);
  static bool family_generates_errors(DEV_FAMILY_ENUM family);
  bool family_generates_errors() const;
  RDB_TABLE_OBJECT* make_table(const char* name);

  CUT_ATOM_IO* m_io_util = nullptr;
  MSG_POST* m_incomplete_warning = nullptr;
  CUT_MSGR* m_msgr = nullptr;
  RDB_TABLE_OBJECT* m_warning_table = nullptr;
  RDB_TABLE_OBJECT* m_error_table = nullptr;
  bool m_family_generates_errors = true;
  CMP_FACADE* m_facade = nullptr;
  // Default descriptors of the device current when the checker was made, by standard.
  std::vector<const DEV_IO_STANDARD_DESC*> m_default_descs;
  // The standard of the pin is_legal is checking, read once per call.
  const CDB_ATOM_NODE* m_standard_pin = nullptr;
  DEV_IO_STANDARD_ENUM m_standard = static_cast<DEV_IO_STANDARD_ENUM>(0);

  static CUT_ATOM_IO_ASSIGNMENT_LEGALITY* s_instance;
};
