// Supply voltages of the current device and of the current compile: which supplies and power regions
// exist, which supplies feed an element and in which region, which voltages a supply accepts, the
// voltage the user assigned to a supply (read and checked), and the voltage a supply has in this
// compile.
#pragma once

// Overview
//   Every question is asked of the current device (DMGR_UTILITY); a missing device is an internal
//   error. A voltage comes in three forms: a DEV_VOLTAGE_ENUM value, an int of millivolts (-1: no
//   value) and a double of volts.
//
//   A supply's voltage in a compile, best first: the value the chip entry stores for (supply,
//   region, index); a valid user assignment; the device's default for the region.
//       int mv = CUT_VOLTAGE_UTIL::get_voltage(facade, DEV_POWER_SUPPLY_VCCERAM, region, 0);
//
//   User assignments. A supply's descriptor names the assignment variables that carry its voltage
//   (string datum VOLTAGE_VARIABLES, a list "VAR[|ALT][:REGION],..."; see parse_acf_variables). The
//   core supply voltage (CORE_SUPPLY_VOLTAGE) is read from the operating-conditions section of the
//   revision's settings, every other variable from its global assignments. The value text is a
//   number of millivolts ("900") or a voltage name ("0.9 V", "V0_90"); anything else, and a number
//   too large for an int, is an error naming the assignment (ECUT_CUT_MALFORMED_SUPPLY_VOLTAGE_ASSIGNMENT)
//   and the assignment counts as invalid.
//
//   Rails: the package's rail table (else the device's) names each rail (DEV_POWER_TYPE_NAME_ENUM)
//   with its supply and default voltage; a rail's assignment is "POWER_<rail>_USER_VOLTAGE", the
//   core rail's CORE_SUPPLY_VOLTAGE. Voltage options: a supply may allow some (the default first),
//   chosen by the variable its descriptor names; the option table gives a default per option kind,
//   chosen by "POWER_<kind>".
//
//   Regions: a supply's first region (get_default_region) is the one the device data gives it first;
//   the core voltage is that of the core supply's default region, and the rules that tie supplies
//   to the core voltage hold in the default region only.
//
// Threads: one compile at a time; the message set of default voltages (claim_default_voltage_message)
// is process-wide, under a lock, and shared by every caller that tells of a default voltage.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/catalog/dev_elements.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_enums.h"
#include "platform/hierarchy/acf_types.h"

class CMP_FACADE;
class CDB_CHIP_DB_ENTRY;

class CUT_VOLTAGE_UTIL {
 public:
  enum CUT_VOLTAGE_ERROR_CODE_TYPE : int {
    CUT_VOLTAGE_INVALID_VALUE = 1,  // assigned and not a valid voltage of the supply (an error was posted)
    CUT_VOLTAGE_NO_ERROR = 2,       // valid, or nothing assigned
  };

  // ---- device queries (the current device; internal errors "device", "part_info_db") ----
  static bool power_supply_is_valid(DEV_POWER_SUPPLY_ENUM supply);
  static bool power_region_is_valid(DEV_POWER_SUPPLY_ENUM supply, DEV_POWER_REGION_ENUM region);
  // The supply's regions, default region first; empty for a supply the device lacks.
  static std::vector<DEV_POWER_REGION_ENUM> get_power_regions_of_power_supply(DEV_POWER_SUPPLY_ENUM supply);
  // The supply's default region; DEV_POWER_REGION_INVALID for a supply the device lacks.
  static DEV_POWER_REGION_ENUM get_default_region(DEV_POWER_SUPPLY_ENUM supply);
  // The millivolts the supply accepts, in the device's order; empty for a supply the device lacks.
  static std::vector<int> get_valid_voltages_of_power_supply(DEV_POWER_SUPPLY_ENUM supply);
  static std::string get_power_supply_user_string(DEV_POWER_SUPPLY_ENUM supply);
  // The supplies feeding an element kind, ascending, and the region of one of them that does.
  static std::vector<DEV_POWER_SUPPLY_ENUM> get_power_supplies_of_element(DEV_ELEMENT_ENUM element);
  static DEV_POWER_REGION_ENUM get_power_region_of_element(DEV_ELEMENT_ENUM element, DEV_POWER_SUPPLY_ENUM supply);
  // The same for one block of the die (its index in the die's block list), through the block's
  // element kind; an index without a block feeds nothing (empty, DEV_POWER_REGION_INVALID).
  static std::vector<DEV_POWER_SUPPLY_ENUM> get_power_supplies_of_element(unsigned element_id);
  static DEV_POWER_REGION_ENUM get_power_region_of_element(unsigned element_id, DEV_POWER_SUPPLY_ENUM supply);
  // A migration part's device (no current device needed): the supply's default voltage in a region
  // (every index of the compile's list gives it) and whether the device has the supply; -1 and
  // false for a part that is not real, a device without the data, or one whose file cannot be read.
  static int get_voltage_for_migration_device(int part, DEV_POWER_SUPPLY_ENUM supply, DEV_POWER_REGION_ENUM region,
                                              unsigned index);
  static bool power_supply_is_valid_for_migration_device(int part, DEV_POWER_SUPPLY_ENUM supply);

  // ---- voltage conversions ----
  // Millivolts of a voltage: a value not strictly between DEV_VOLTAGE_INVALID and DEV_VOLTAGE_GENERIC
  // is an internal error, so is a null out pointer. A stand-in voltage (FAKE_A, FAKE_B) is 0 mV
  // (debug line "DEV_VOLTAGE_FAKE* passed into function. Assigning voltage of 0.0V.") and true; a
  // voltage whose user text starts with no number is false with *mv untouched.
  static bool get_int_voltage_from_dev_enum(DEV_VOLTAGE_ENUM voltage, int* mv);
  static bool get_real_voltage_from_dev_enum(DEV_VOLTAGE_ENUM voltage, double* volts);
  static double get_real_voltage_from_int(int mv) { return mv * 0.001; }
  static DEV_VOLTAGE_ENUM get_voltage_enum(int mv);

  // ---- assignments ----
  // The variable of a variable list for a region: items split at ",", empty items skipped. An item
  // NAMES:REGION (split at the first ":") gives its variable at once when REGION names `region`
  // (other and unknown regions are passed over); an item NAMES gives the default variable (the
  // last such item wins). NAMES is VAR or VAR|ALT, ALT chosen by `alternative`. Unknown variable
  // names are ACF_VARIABLE_NONE. Internal errors for a list of 254 characters or more and for a
  // list without items.
  static ACF_VARIABLE_TYPE_ENUM parse_acf_variables(const std::string& list, DEV_POWER_REGION_ENUM region,
                                                    bool alternative);
  // Reads a user's supply voltage text: a number of millivolts (digits only) or a voltage name.
  enum class VOLTAGE_TEXT { MILLIVOLTS, NO_VALUE, MALFORMED };
  // MILLIVOLTS with *mv set; NO_VALUE for a voltage name without millivolts ("None", "Multiple");
  // MALFORMED with *why ("it is neither a number of millivolts nor a voltage name", "the number is
  // too large") for anything else, the empty text included.
  static VOLTAGE_TEXT read_voltage_text(const std::string& text, int* mv, std::string* why);
  // Reads and checks the assigned voltage of one supply and region; *mv is the value read (-1 for
  // none). Invalid or malformed assignments post their error and answer CUT_VOLTAGE_INVALID_VALUE.
  // With the switch "cut_skip_acf_voltage_validity_check" on, any readable value passes.
  static CUT_VOLTAGE_ERROR_CODE_TYPE is_acf_voltage_value_valid(const CMP_FACADE* facade, const DEV_DEVICE* device,
                                                                DEV_POWER_SUPPLY_ENUM supply,
                                                                DEV_POWER_REGION_ENUM region, int& mv);
  // The voltage of the supply in this compile (see the overview); a facade without a chip entry
  // skips the stored values. Internal errors for a supply or region out of range and for a missing
  // device.
  static int get_voltage(const CMP_FACADE* facade, DEV_POWER_SUPPLY_ENUM supply, DEV_POWER_REGION_ENUM region,
                         unsigned index);
  // The same without messages, for a caller that checks the assignments itself (so that each wrong
  // value is told once).
  static int get_voltage_quietly(const CMP_FACADE* facade, DEV_POWER_SUPPLY_ENUM supply, DEV_POWER_REGION_ENUM region,
                                 unsigned index);
  // The voltage option chosen for a supply: the option the assignment named by the supply's
  // VOLTAGE_OPTION_VARIABLE (read from the assignment manager's open revision) selects when it is
  // one the supply allows (VOLTAGE_OPTIONS row 0), else the first allowed option;
  // DEV_VOLTAGE_OPTION_NONE for a supply without options. Internal errors for a supply out of
  // range, no current device and a supply the device lacks.
  static DEV_VOLTAGE_OPTION_ENUM get_voltage_option(DEV_POWER_SUPPLY_ENUM supply);
  // Rails of the package (its RAIL_TABLE, else the device's; rows: supply, rail name, default
  // voltage): (*map)[rail name] = supply for every row with a name. False without a rail table.
  static bool get_user_to_debug_voltage_rail_mapping(std::unordered_map<DEV_POWER_TYPE_NAME_ENUM, DEV_POWER_SUPPLY_ENUM>* map);
  // The voltage of every rail with a default: the voltage named by the rail's assignment
  // (CORE_SUPPLY_VOLTAGE in the operating-conditions section for the core rail,
  // "POWER_<rail name>_USER_VOLTAGE" for the others) when it names one, else the default. Only
  // voltage names count, not millivolts. False without a rail table.
  static bool read_voltages_from_acf(const CMP_FACADE* facade, std::unordered_map<DEV_POWER_TYPE_NAME_ENUM, DEV_VOLTAGE_ENUM>* out);
  // Every voltage option of the package's table (VOLTAGE_OPTION_TABLE, else the device's; rows:
  // kind, default option): the option "POWER_<kind>" names, else the default. False without a table.
  static bool read_voltage_options_from_acf(const CMP_FACADE* facade,
                                            std::unordered_map<DEV_VOLTAGE_OPTION_TYPE_ENUM, DEV_VOLTAGE_OPTION_ENUM>* out);
  // Checks every supply and region of the device (all of them, so every wrong value gets its
  // message) and the rules that tie supplies to the core voltage core_mv. Makes the device of the
  // facade's part current when none is, and destroys it again.
  static bool verify_acf_voltage_values_valid_for_supported_power_supplies(const CMP_FACADE* facade, int core_mv);
  // Whether the part allows the core voltage (always true with "cut_skip_acf_voltage_validity_check"
  // on, for a real part); posts ICUT_CUT_USING_OPERATING_CONDITION unless quiet.
  static bool verify_core_supply_voltage_operating_condition(const CMP_FACADE* facade, DEV_VOLTAGE_ENUM voltage,
                                                             bool quiet);

  // ---- messages told once per compile ----
  // True the first time it is asked for an atom path in the compile of `chip` (its device's part and
  // its design), false after; a new compile (another design or part) starts afresh. A null chip
  // answers true every time.
  static bool claim_default_voltage_message(const CDB_CHIP_DB_ENTRY* chip, const std::string& atom_path);
  // The same set keyed by a compile's device or part number and a text naming its design (the
  // transceiver PMA utilities key by the current device and the project's revision).
  static bool claim_default_voltage_message(int device, const std::string& design, const std::string& atom_path);
  // Forgets every message told (tests).
  static void reset_default_voltage_messages();

 private:
  static CUT_VOLTAGE_ERROR_CODE_TYPE check_assignment(const CMP_FACADE* facade, const DEV_DEVICE* device,
                                                      DEV_POWER_SUPPLY_ENUM supply, DEV_POWER_REGION_ENUM region,
                                                      int& mv, bool post);
  static int voltage_in_compile(const CMP_FACADE* facade, DEV_POWER_SUPPLY_ENUM supply, DEV_POWER_REGION_ENUM region,
                                unsigned index, bool post);
};

// The rules that tie supplies to the core voltage for the families that have them (Dravon,
// Tavik 10GX): in a supply's default region, VCCP equals the core voltage and VCCERAM is 950 mV with
// a 950 mV core, 900 mV otherwise. A broken rule posts
// ECUT_CUT_INVALID_SUPPLY_VOLTAGE_VALUE_WRT_CORE_VOLTAGE and answers false.
bool cut_apply_extra_voltage_validation_rules(DEV_POWER_SUPPLY_ENUM supply, const std::string& supply_name,
                                              DEV_POWER_REGION_ENUM region, int mv, int core_mv);
