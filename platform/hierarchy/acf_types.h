// Assignment variables, their value kinds, the values of enumerated variables and the kinds of
// assignment sections, all from the tables beside this file, with the text forms of their values.
#pragma once

// Overview
//   ACF_VARIABLE_TYPE_ENUM  one enumerator per row of acf_variables.def (ACF_VAR_<name> = id); 0 is
//                           "no variable" (an assignment whose variable name this build does not
//                           know carries it). ACF_VARIABLE_MAX is the largest id plus one.
//   ACF_VALUE_TYPE_ENUM     the kind of a variable's values (numbers fixed: 1 bool .. 8 frequency).
//   ACF_ENUM_VALUE_ENUM     values of enumerated variables (acf_enum_values.def); ACF_ENUM_VALUE_MAX
//                           stands for "no such value".
//   ACF_SECTION_TYPE_ENUM   kinds of assignment sections (acf_section_types.def); 0 is the top level.
//
// Value texts (what settings files hold and options parse):
//   bool       "ON" or "OFF" in any letter case
//   string     any text
//   int        a decimal integer with optional sign that fits an int, nothing else
//   double     a finite decimal floating-point number, nothing else
//   enum       a value name of acf_enum_values.def in any letter case
//   time       a time or a frequency with its unit ("10 ns", "250 MHz"); frequency the same
// Lookups by name are case-insensitive and O(1).

#include <string>
#include <string_view>

#include "platform/base/big_time.h"
#include "platform/device/dev_enums.h"

enum ACF_VALUE_TYPE_ENUM : int {
  ACF_VALUE_NONE = 0,
  ACF_VALUE_BOOL = 1,
  ACF_VALUE_STRING = 2,
  ACF_VALUE_INT = 4,
  ACF_VALUE_DOUBLE = 5,
  ACF_VALUE_ENUM = 6,
  ACF_VALUE_TIME = 7,
  ACF_VALUE_FREQUENCY = 8,
};

namespace platform {
inline constexpr int acf_variable_table_max() {
  int max = 0;
#define ACF_VARIABLE(name, id, kind) max = (id) > max ? (id) : max;
#include "platform/hierarchy/acf_variables.def"
#undef ACF_VARIABLE
  return max;
}
inline constexpr int acf_enum_value_table_max() {
  int max = 0;
#define ACF_ENUM_VALUE(name, value) max = (value) > max ? (value) : max;
#include "platform/hierarchy/acf_enum_values.def"
#undef ACF_ENUM_VALUE
  return max;
}
}  // namespace platform

enum ACF_VARIABLE_TYPE_ENUM : int {
  ACF_VARIABLE_NONE = 0,
#define ACF_VARIABLE(name, id, kind) ACF_VAR_##name = id,
#include "platform/hierarchy/acf_variables.def"
#undef ACF_VARIABLE
  ACF_VARIABLE_MAX = platform::acf_variable_table_max() + 1,
};

enum ACF_ENUM_VALUE_ENUM : int {
#define ACF_ENUM_VALUE(name, value) ACF_ENUM_VALUE_##name = value,
#include "platform/hierarchy/acf_enum_values.def"
#undef ACF_ENUM_VALUE
  ACF_ENUM_VALUE_MAX = platform::acf_enum_value_table_max() + 1,
};

enum ACF_SECTION_TYPE_ENUM : int {
  ACF_SECTION_NONE = 0,
#define ACF_SECTION(name, value) ACF_SECTION_##name = value,
#include "platform/hierarchy/acf_section_types.def"
#undef ACF_SECTION
};

// The value kind of a variable; ACF_VALUE_NONE for an id without a row.
ACF_VALUE_TYPE_ENUM acf_get_value_type(ACF_VARIABLE_TYPE_ENUM variable);
// Whether the variable applies to the family (acf_variable_families.def): true for a variable
// without family rows, else only for its listed families; false for an id without a row.
bool acf_variable_includes_family(ACF_VARIABLE_TYPE_ENUM variable, DEV_FAMILY_ENUM family);
// The variable's name ("IO_STANDARD"); "<unknown variable>" for an id without a row.
const char* acf_variable_type_to_string(ACF_VARIABLE_TYPE_ENUM variable);
// The enumerated value named by `text` (any letter case); ACF_ENUM_VALUE_MAX when there is none.
ACF_ENUM_VALUE_ENUM acf_string_to_enum_type_enum(std::string_view text);

namespace platform {

// The variable named `name` (any letter case); ACF_VARIABLE_NONE when there is none.
ACF_VARIABLE_TYPE_ENUM acf_find_variable(std::string_view name);
// Whether the id has a row.
bool acf_is_known_variable(ACF_VARIABLE_TYPE_ENUM variable);
// The name of an enumerated value; null for a value without a row.
const char* acf_enum_value_to_string(ACF_ENUM_VALUE_ENUM value);
// The section kind named `name` (any letter case); false when there is none.
bool acf_find_section_type(std::string_view name, ACF_SECTION_TYPE_ENUM* out);
// The name of a section kind ("IO_STANDARD"); null for a kind without a row (and for ACF_SECTION_NONE).
const char* acf_section_type_to_string(ACF_SECTION_TYPE_ENUM kind);
// "bool", "string", "int", "double", "enum", "time", "frequency", or "none".
const char* acf_value_type_to_string(ACF_VALUE_TYPE_ENUM kind);

// Strict readers of value texts (see the overview); each returns false and leaves *out alone when
// the text is not a value of its kind.
bool acf_parse_bool(std::string_view text, bool* out);
bool acf_parse_int(std::string_view text, int* out);
bool acf_parse_double(std::string_view text, double* out);
bool acf_parse_enum(std::string_view text, ACF_ENUM_VALUE_ENUM* out);
bool acf_parse_time(std::string_view text, BIG_TIME* out);

// Whether `text` is a value of `kind`; when not, *why (if given) says what was expected.
bool acf_check_value(ACF_VALUE_TYPE_ENUM kind, std::string_view text, std::string* why);

}  // namespace platform
