// The assignment-variable, enumerated-value and section-kind tables, and the readers of value texts.
#include "platform/hierarchy/acf_types.h"

#include <array>
#include <bitset>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <unordered_map>

namespace {

// Answers questions about assignment variables, enumerated values and section kinds, and checks
// value texts. The .def files are expanded into arrays indexed by id and hash maps keyed by name,
// built together on first use and constant afterwards. Name lookups fold the query to upper case
// and then search for an exact match, so a table name with a lower-case letter would never be
// found. The value readers parse into a local and store through the pointer only on success, and
// acf_check_value runs them just for their verdict.
struct VARIABLE_ROW {
  const char* name = nullptr;
  ACF_VALUE_TYPE_ENUM kind = ACF_VALUE_NONE;
  bool family_restricted = false;        // it has rows in acf_variable_families.def
  std::bitset<DEV_FAMILY_MAX> families;  // the families of those rows
};

std::string upper(std::string_view text) {
  std::string out(text);
  // toupper is undefined for negative values, which a plain char above 127 can have; hence the
  // cast to unsigned char.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Rows by id, and ids by upper-case name, built once from the tables.
struct TABLES {
  std::array<VARIABLE_ROW, ACF_VARIABLE_MAX> variables{};
  std::unordered_map<std::string, ACF_VARIABLE_TYPE_ENUM> variable_by_name;
  std::array<const char*, ACF_ENUM_VALUE_MAX> enum_names{};
  std::unordered_map<std::string, ACF_ENUM_VALUE_ENUM> enum_by_name;

  // The same .def rows fill both directions. emplace keeps the first row of a repeated name, while
  // the arrays keep the last row of a repeated id. Ids that no row uses keep a null name, which is
  // how the lookups tell a gap from a known id.
  TABLES() {
#define ACF_VARIABLE(symbol, id, value_kind) \
  variables[id].name = #symbol;               \
  variables[id].kind = value_kind;            \
  variable_by_name.emplace(#symbol, ACF_VAR_##symbol);
#include "platform/hierarchy/acf_variables.def"
#undef ACF_VARIABLE
// One row per variable and family: each sets another bit, and the first also switches the variable
// from "every family" to "listed families only".
#define ACF_VARIABLE_FAMILY(symbol, family)              \
  variables[ACF_VAR_##symbol].family_restricted = true; \
  variables[ACF_VAR_##symbol].families.set(DEV_FAMILY_##family);
#include "platform/hierarchy/acf_variable_families.def"
#undef ACF_VARIABLE_FAMILY
#define ACF_ENUM_VALUE(name, value) \
  enum_names[value] = #name;        \
  enum_by_name.emplace(#name, ACF_ENUM_VALUE_##name);
#include "platform/hierarchy/acf_enum_values.def"
#undef ACF_ENUM_VALUE
  }
};

const TABLES& tables() {
  // The language makes initialisation of a local static thread-safe, and later calls only read it.
  static const TABLES t;
  return t;
}

struct SECTION_ROW {
  const char* name;
  ACF_SECTION_TYPE_ENUM kind;
};
constexpr SECTION_ROW k_sections[] = {
#define ACF_SECTION(name, value) {#name, ACF_SECTION_##name},
#include "platform/hierarchy/acf_section_types.def"
#undef ACF_SECTION
};

// Rejects 0, which is ACF_VARIABLE_NONE, and guards the array index. An id in range may still be a
// gap without a row.
bool in_range(ACF_VARIABLE_TYPE_ENUM variable) {
  return variable > 0 && variable < ACF_VARIABLE_MAX;
}

}  // namespace

ACF_VALUE_TYPE_ENUM acf_get_value_type(ACF_VARIABLE_TYPE_ENUM variable) {
  // A gap needs no test of its own, as its row still holds the default ACF_VALUE_NONE.
  return in_range(variable) ? tables().variables[variable].kind : ACF_VALUE_NONE;
}

bool acf_variable_includes_family(ACF_VARIABLE_TYPE_ENUM variable, DEV_FAMILY_ENUM family) {
  if (!in_range(variable) || tables().variables[variable].name == nullptr) return false;
  const VARIABLE_ROW& row = tables().variables[variable];
  // A variable without family rows applies whatever `family` is, even DEV_FAMILY_INVALID.
  if (!row.family_restricted) return true;
  // The bounds come first because bitset::test throws for a position outside the set.
  return family > DEV_FAMILY_INVALID && family < DEV_FAMILY_MAX && row.families.test(static_cast<size_t>(family));
}

const char* acf_variable_type_to_string(ACF_VARIABLE_TYPE_ENUM variable) {
  if (in_range(variable) && tables().variables[variable].name != nullptr)
    return tables().variables[variable].name;
  return "<unknown variable>";
}

ACF_ENUM_VALUE_ENUM acf_string_to_enum_type_enum(std::string_view text) {
  const auto& map = tables().enum_by_name;
  auto it = map.find(upper(text));
  // The miss value is the one past the largest id, not 0, since 0 is accepted as an enumerated
  // value.
  return it == map.end() ? ACF_ENUM_VALUE_MAX : it->second;
}

namespace platform {

ACF_VARIABLE_TYPE_ENUM acf_find_variable(std::string_view name) {
  const auto& map = tables().variable_by_name;
  auto it = map.find(upper(name));
  return it == map.end() ? ACF_VARIABLE_NONE : it->second;
}

bool acf_is_known_variable(ACF_VARIABLE_TYPE_ENUM variable) {
  return in_range(variable) && tables().variables[variable].name != nullptr;
}

const char* acf_enum_value_to_string(ACF_ENUM_VALUE_ENUM value) {
  // Both ends are checked before indexing; a gap inside the range yields its null entry.
  if (value < 0 || value >= ACF_ENUM_VALUE_MAX) return nullptr;
  return tables().enum_names[value];
}

bool acf_find_section_type(std::string_view name, ACF_SECTION_TYPE_ENUM* out) {
  // Folded once, before the scan, and compared with the names as the table spells them. *out is
  // untouched when nothing matches.
  const std::string key = upper(name);
  for (const SECTION_ROW& row : k_sections) {
    if (key == row.name) {
      *out = row.kind;
      return true;
    }
  }
  return false;
}

const char* acf_section_type_to_string(ACF_SECTION_TYPE_ENUM kind) {
  for (const SECTION_ROW& row : k_sections) {
    if (row.kind == kind) return row.name;
  }
  return nullptr;
}

const char* acf_value_type_to_string(ACF_VALUE_TYPE_ENUM kind) {
  static constexpr struct {
    ACF_VALUE_TYPE_ENUM kind;
    const char* name;
  } k_names[] = {{ACF_VALUE_BOOL, "bool"}, {ACF_VALUE_STRING, "string"},       {ACF_VALUE_INT, "int"},
                 {ACF_VALUE_DOUBLE, "double"}, {ACF_VALUE_ENUM, "enum"}, {ACF_VALUE_TIME, "time"},
                 {ACF_VALUE_FREQUENCY, "frequency"}};
  for (const auto& row : k_names) {
    if (row.kind == kind) return row.name;
  }
  return "none";
}

bool acf_parse_bool(std::string_view text, bool* out) {
  // TRUE and FALSE are how a compilation stage writes the Boolean values it moves.
  const std::string u = upper(text);
  // The whole text must match after folding: "on" passes, while "1", "yes" and " ON" do not.
  if (u != "ON" && u != "OFF" && u != "TRUE" && u != "FALSE") return false;
  *out = u == "ON" || u == "TRUE";
  return true;
}

bool acf_parse_int(std::string_view text, int* out) {
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars takes no '+': skip one, and refuse a second sign after it.
  if (first != last && *first == '+') {
    ++first;
    // Without this test "+-5" would be read as -5. A lone "+" leaves an empty range, which
    // from_chars refuses.
    if (first != last && (*first == '+' || *first == '-')) return false;
  }
  int value = 0;
  auto [end, ec] = std::from_chars(first, last, value);
  // Requiring `end` to reach the end refuses trailing text, as in "12 " or "12ns"; 2147483648
  // fails through `ec` where int has 32 bits.
  if (ec != std::errc() || end != last) return false;
  *out = value;
  return true;
}

bool acf_parse_double(std::string_view text, double* out) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') {
    ++first;
    if (first != last && (*first == '+' || *first == '-')) return false;
  }
  double value = 0;
  auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
  // from_chars also reads "inf" and "nan", which isfinite turns away. "1e3" gives 1000, while
  // "1e400" is out of range for an IEEE double and fails through `ec`.
  if (ec != std::errc() || end != last || !std::isfinite(value)) return false;
  *out = value;
  return true;
}

bool acf_parse_enum(std::string_view text, ACF_ENUM_VALUE_ENUM* out) {
  const ACF_ENUM_VALUE_ENUM value = acf_string_to_enum_type_enum(text);
  if (value == ACF_ENUM_VALUE_MAX) return false;
  *out = value;
  return true;
}

bool acf_parse_time(std::string_view text, BIG_TIME* out) {
  BIG_TIME value;
  if (!value.parse(text, BIG_TIME::UNIT_NONE)) return false;
  *out = value;
  return true;
}

// Each case runs the strict reader into a throwaway local, so a text passes here exactly when that
// reader would accept it. `expected` stays null on success, and *why is then left as it was.
bool acf_check_value(ACF_VALUE_TYPE_ENUM kind, std::string_view text, std::string* why) {
  const char* expected = nullptr;
  switch (kind) {
    case ACF_VALUE_BOOL: {
      bool b;
      if (!acf_parse_bool(text, &b)) expected = "ON or OFF";
      break;
    }
    case ACF_VALUE_INT: {
      int i;
      if (!acf_parse_int(text, &i)) expected = "a decimal integer";
      break;
    }
    case ACF_VALUE_DOUBLE: {
      double d;
      if (!acf_parse_double(text, &d)) expected = "a decimal number";
      break;
    }
    case ACF_VALUE_ENUM: {
      ACF_ENUM_VALUE_ENUM e;
      if (!acf_parse_enum(text, &e)) expected = "a known enumerated value";
      break;
    }
    case ACF_VALUE_TIME:
    case ACF_VALUE_FREQUENCY: {
      BIG_TIME t;
      if (!acf_parse_time(text, &t)) expected = "a time or frequency with its unit, such as \"10 ns\"";
      break;
    }
    // Any text passes for these kinds, including the empty one, so a variable without a row is
    // never refused for its value.
    case ACF_VALUE_STRING:
    case ACF_VALUE_NONE:
      break;
  }
  if (expected == nullptr) return true;
  if (why != nullptr) *why = expected;
  return false;
}

}  // namespace platform
