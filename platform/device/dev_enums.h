// Device enumerations: families, family traits, parts and devices, speed and temperature grades,
// device and part traits, family variants, IO standards, power supplies, power regions, voltages;
// and their texts (dstr_* functions).
#pragma once

// Overview
//   Every enumeration comes from the rows of a .def table in this directory (dev_families.def,
//   dev_family_traits.def, dev_grades.def, dev_io_enums.def); the numbers are fixed, and each
//   "MAX" is the largest value plus one. Parts and devices are data (the family files under
//   data/devices); their enums only fix the special values: a real part lies strictly between
//   DEV_PART_INVALID and DEV_PART_GENERIC, a real device is above DEV_DEVICE_INVALID (0, which
//   also means "no base device").
//       std::string text = dstr_get_user_string(DEV_FAMILY_PELGAR);      // "Pelgar"
//       DEV_FAMILY_ENUM f;
//       if (dstr_get_family_by_string("pelgar", &f)) ...                  // symbol or user text
//
// Invariants
//   - the tables are built once on first use and read-only afterwards; safe from many threads.

#include <string>

enum DEV_FAMILY_ENUM : int {
  DEV_FAMILY_INVALID = 0,
#define DEV_FAMILY_ROW(symbol, number, display, base) DEV_FAMILY_##symbol = number,
#include "platform/device/dev_families.def"
#undef DEV_FAMILY_ROW
  DEV_FAMILY_MAX  // GENERIC, the last row, plus one
};

enum DEV_FAMILY_TRAIT_ENUM : int {
  DEV_FAMILY_TRAIT_INVALID = 0,
#define DEV_FAMILY_TRAIT_ROW(symbol, number) DEV_FAMILY_TRAIT_##symbol = number,
#include "platform/device/dev_family_traits.def"
#undef DEV_FAMILY_TRAIT_ROW
  DEV_FAMILY_TRAIT_MAX
};

enum DEV_SPEED_ENUM : int {
#define DEV_SPEED_ROW(symbol, value, user_text) DEV_SPEED_##symbol = value,
#include "platform/device/dev_grades.def"
  DEV_SPEED_MAX
};

enum DEV_TEMPERATURE_ENUM : int {
#define DEV_TEMPERATURE_ROW(symbol, value, user_text) DEV_TEMPERATURE_##symbol = value,
#include "platform/device/dev_grades.def"
  DEV_TEMPERATURE_MAX
};

enum DEV_DEVICE_TRAIT_ENUM : int {
  DEV_DEVICE_TRAIT_INVALID = 0,
#define DEV_DEVICE_TRAIT_ROW(symbol, value) DEV_DEVICE_TRAIT_##symbol = value,
#include "platform/device/dev_grades.def"
  DEV_DEVICE_TRAIT_MAX
};

enum DEV_PART_TRAIT_ENUM : int {
  DEV_PART_TRAIT_INVALID = 0,
#define DEV_PART_TRAIT_ROW(symbol, value) DEV_PART_TRAIT_##symbol = value,
#include "platform/device/dev_grades.def"
  DEV_PART_TRAIT_MAX
};

enum DEV_FAMILY_VARIANT_ENUM : int {
#define DEV_FAMILY_VARIANT_ROW(symbol, value) DEV_FAMILY_VARIANT_##symbol = value,
#include "platform/device/dev_grades.def"
  DEV_FAMILY_VARIANT_MAX
};

enum DEV_IO_STANDARD_ENUM : int {
#define DEV_IO_STANDARD_ROW(symbol, value, user_text) DEV_IO_STANDARD_##symbol = value,
#include "platform/device/dev_io_enums.def"
  DEV_IO_STANDARD_MAX
};

enum DEV_OCT_IMPEDANCE_MATCHING_ENUM : int {
#define DEV_OCT_ROW(symbol, value, user_text) DEV_OCT_IMPEDANCE_MATCHING_##symbol = value,
#include "platform/device/dev_io_enums.def"
  DEV_OCT_IMPEDANCE_MATCHING_MAX
};

enum DEV_CURRENT_STRENGTH_ENUM : int {
#define DEV_CURRENT_STRENGTH_ROW(symbol, value, user_text) DEV_CURRENT_STRENGTH_##symbol = value,
#include "platform/device/dev_io_enums.def"
  DEV_CURRENT_STRENGTH_MAX
};

enum DEV_POWER_SUPPLY_ENUM : int {
#define DEV_POWER_SUPPLY_ROW(symbol, value, user_text) DEV_POWER_SUPPLY_##symbol = value,
#include "platform/device/dev_io_enums.def"
  DEV_POWER_SUPPLY_MAX
};

enum DEV_POWER_REGION_ENUM : int {
#define DEV_POWER_REGION_ROW(symbol, value, user_text) DEV_POWER_REGION_##symbol = value,
#include "platform/device/dev_io_enums.def"
  DEV_POWER_REGION_MAX
};

enum DEV_VOLTAGE_ENUM : int {
#define DEV_VOLTAGE_ROW(symbol, value, millivolts, user_text) DEV_VOLTAGE_##symbol = value,
#include "platform/device/dev_io_enums.def"
  DEV_VOLTAGE_MAX
};

// The rail names of packages, dense from DEV_POWER_TYPE_NAME_BEGIN (0) up to DEV_POWER_TYPE_NAME_END.
enum DEV_POWER_TYPE_NAME_ENUM : int {
#define DEV_POWER_TYPE_NAME_ROW(symbol, value, user_text) DEV_POWER_TYPE_NAME_##symbol = value,
#include "platform/device/dev_io_enums.def"
  DEV_POWER_TYPE_NAME_END,
  DEV_POWER_TYPE_NAME_BEGIN = 0
};

// Kinds of voltage option, dense from DEV_VOLTAGE_OPTION_TYPE_BEGIN (0) up to DEV_VOLTAGE_OPTION_TYPE_END.
enum DEV_VOLTAGE_OPTION_TYPE_ENUM : int {
#define DEV_VOLTAGE_OPTION_TYPE_ROW(symbol, value, user_text) DEV_VOLTAGE_OPTION_TYPE_##symbol = value,
#include "platform/device/dev_io_enums.def"
  DEV_VOLTAGE_OPTION_TYPE_END,
  DEV_VOLTAGE_OPTION_TYPE_BEGIN = 0
};

// Voltage options, dense from DEV_VOLTAGE_OPTION_BEGIN (0) up to DEV_VOLTAGE_OPTION_END; -1 is none.
enum DEV_VOLTAGE_OPTION_ENUM : int {
  DEV_VOLTAGE_OPTION_NONE = -1,
#define DEV_VOLTAGE_OPTION_ROW(symbol, value, user_text) DEV_VOLTAGE_OPTION_##symbol = value,
#include "platform/device/dev_io_enums.def"
  DEV_VOLTAGE_OPTION_END,
  DEV_VOLTAGE_OPTION_BEGIN = 0
};

enum DEV_POWER_MODEL_STATUS_ENUM : int {
#define DEV_MODEL_STATUS_ROW(symbol, value, user_text) DEV_POWER_MODEL_STATUS_##symbol = value,
#include "platform/device/dev_grades.def"
  DEV_POWER_MODEL_STATUS_MAX
};

// Parts are numbered by the family files; only the two special values are fixed.
enum DEV_PART_ENUM : int { DEV_PART_INVALID = 0, DEV_PART_GENERIC = 65535 };
// Devices are numbered by the family files; 0 is "no device" (and "no base device").
enum DEV_DEVICE_ENUM : int { DEV_DEVICE_INVALID = 0, DEV_DEVICE_MAX = 65535 };

// User texts ("Pelgar", "1.8 V", "Industrial", ...); "" for a value without a row.
std::string dstr_get_user_string(DEV_FAMILY_ENUM value);
std::string dstr_get_user_string(DEV_SPEED_ENUM value);
std::string dstr_get_user_string(DEV_TEMPERATURE_ENUM value);
std::string dstr_get_user_string(DEV_POWER_MODEL_STATUS_ENUM value);
std::string dstr_get_user_string(DEV_IO_STANDARD_ENUM value);
std::string dstr_get_user_string(DEV_OCT_IMPEDANCE_MATCHING_ENUM value);
std::string dstr_get_user_string(DEV_CURRENT_STRENGTH_ENUM value);
std::string dstr_get_user_string(DEV_POWER_SUPPLY_ENUM value);
std::string dstr_get_user_string(DEV_POWER_REGION_ENUM value);
std::string dstr_get_user_string(DEV_VOLTAGE_ENUM value);
std::string dstr_get_user_string(DEV_POWER_TYPE_NAME_ENUM value);
std::string dstr_get_user_string(DEV_VOLTAGE_OPTION_TYPE_ENUM value);
std::string dstr_get_user_string(DEV_VOLTAGE_OPTION_ENUM value);

// Debug texts: the enumerator's name ("DEV_FAMILY_PELGAR"); "" for a value without a row.
std::string dstr_get_debug_string(DEV_FAMILY_ENUM value);
std::string dstr_get_debug_string(DEV_FAMILY_TRAIT_ENUM value);
std::string dstr_get_debug_string(DEV_SPEED_ENUM value);
std::string dstr_get_debug_string(DEV_TEMPERATURE_ENUM value);
std::string dstr_get_debug_string(DEV_IO_STANDARD_ENUM value);
// A termination's debug text is its bare symbol ("SERIES_34_OHMS_WITH_CALIBRATION"): the IO
// utilities classify terminations by matching these texts whole.
std::string dstr_get_debug_string(DEV_OCT_IMPEDANCE_MATCHING_ENUM value);
std::string dstr_get_debug_string(DEV_CURRENT_STRENGTH_ENUM value);
std::string dstr_get_debug_string(DEV_POWER_SUPPLY_ENUM value);
std::string dstr_get_debug_string(DEV_POWER_REGION_ENUM value);
std::string dstr_get_debug_string(DEV_VOLTAGE_ENUM value);
// A rail name's and a voltage-option kind's debug text is the bare symbol ("VCCERAM",
// "CORE_VOLTAGE_SCHEME"): it is part of the names of their assignment variables.
std::string dstr_get_debug_string(DEV_POWER_TYPE_NAME_ENUM value);
std::string dstr_get_debug_string(DEV_VOLTAGE_OPTION_TYPE_ENUM value);
std::string dstr_get_debug_string(DEV_VOLTAGE_OPTION_ENUM value);

// Text back to value: the row symbol ("PELGAR"), the enumerator name ("DEV_FAMILY_PELGAR") or the
// user text, in any letter case. The getters leave *out untouched and return false when no row
// has the text.
bool dstr_exists_family_by_string(const std::string& text);
bool dstr_get_family_by_string(const std::string& text, DEV_FAMILY_ENUM* out);
bool dstr_exists_io_standard_by_string(const std::string& text);
bool dstr_get_io_standard_by_string(const std::string& text, DEV_IO_STANDARD_ENUM* out);
// The same under the names the IO utilities use; the getters answer DEV_IO_STANDARD_INVALID and
// DEV_OCT_IMPEDANCE_MATCHING_INVALID for an unknown text (test with the exists form first).
bool dstr_exists_dev_io_standard_enum_by_string(const std::string& text);
DEV_IO_STANDARD_ENUM dstr_get_dev_io_standard_enum_by_string(const std::string& text);
bool dstr_exists_dev_oct_impedance_matching_enum_by_string(const std::string& text);
DEV_OCT_IMPEDANCE_MATCHING_ENUM dstr_get_dev_oct_impedance_matching_enum_by_string(const std::string& text);
bool dstr_get_current_strength_by_string(const std::string& text, DEV_CURRENT_STRENGTH_ENUM* out);
bool dstr_get_speed_by_string(const std::string& text, DEV_SPEED_ENUM* out);
bool dstr_get_temperature_by_string(const std::string& text, DEV_TEMPERATURE_ENUM* out);
bool dstr_get_power_supply_by_string(const std::string& text, DEV_POWER_SUPPLY_ENUM* out);
bool dstr_get_power_region_by_string(const std::string& text, DEV_POWER_REGION_ENUM* out);
// A voltage other than the invalid one by symbol ("V0_90"), enumerator name or user text ("0.9 V").
bool dstr_get_voltage_by_string(const std::string& text, DEV_VOLTAGE_ENUM* out);
// A voltage option by symbol ("ADAPTIVE"), enumerator name or user text ("Adaptive").
bool dstr_exists_dev_voltage_option_enum_by_string(const std::string& text);
bool dstr_get_voltage_option_by_string(const std::string& text, DEV_VOLTAGE_OPTION_ENUM* out);

// Whether a value is a row of its table (the invalid rows of grades and IO enums count as rows).
bool dstr_is_valid_family(int value);
bool dstr_is_valid_io_standard(int value);
// A termination value other than the invalid one.
bool dstr_is_valid_dev_oct_impedance_matching_enum(int value);
bool dstr_is_valid_current_strength(int value);
bool dstr_is_valid_power_type_name(int value);
bool dstr_is_valid_voltage_option_type(int value);
bool dstr_is_valid_voltage_option(int value);

// Millivolts of a voltage; -1 for a value without a row (0 for NONE).
int dstr_voltage_mv(DEV_VOLTAGE_ENUM value);

namespace platform {

// Row lookups by symbol for the file readers (exact, upper case, without the enum prefix).
bool dev_family_trait_by_symbol(const std::string& symbol, DEV_FAMILY_TRAIT_ENUM* out);
bool dev_device_trait_by_symbol(const std::string& symbol, DEV_DEVICE_TRAIT_ENUM* out);
bool dev_part_trait_by_symbol(const std::string& symbol, DEV_PART_TRAIT_ENUM* out);
bool dev_family_variant_by_symbol(const std::string& symbol, DEV_FAMILY_VARIANT_ENUM* out);
bool dev_speed_by_symbol(const std::string& symbol, DEV_SPEED_ENUM* out);
bool dev_temperature_by_symbol(const std::string& symbol, DEV_TEMPERATURE_ENUM* out);
bool dev_model_status_by_symbol(const std::string& symbol, DEV_POWER_MODEL_STATUS_ENUM* out);
// The row symbol of a family ("PELGAR"); "" for a value without a row.
const char* dev_family_symbol(DEV_FAMILY_ENUM family);

}  // namespace platform
