// The rows of the device enumerations and their texts.
#include "platform/device/dev_enums.h"

#include <span>
#include <string_view>

namespace {

// Maps device enumeration values to their texts and back. Each enumeration has a constant table of
// rows generated from a .def file, and compile-time checks tie the tables to the enumerations'
// limits. The public functions are thin wrappers that pick a table and a name prefix and leave the
// search to a few shared helpers. Searches run through the rows in order, and a text look-up comes
// in two strengths: a tolerant one for the dstr_ functions and an exact one for the symbol
// functions in namespace platform.
struct ROW {
  int value;
  const char* symbol;  // the enumerator without its prefix
  const char* user;    // user text; null when the enumeration has none
};

// The row macro is defined just before the include, so each line of the .def file becomes one ROW,
// with #symbol turning the enumerator's name into text. The fourth column, base, is not used here.
constexpr ROW k_families[] = {
#define DEV_FAMILY_ROW(symbol, number, display, base) {number, #symbol, display},
#include "platform/device/dev_families.def"
#undef DEV_FAMILY_ROW
};
// Traits carry no user text, so the third member is null; the helpers test for that before using
// it.
constexpr ROW k_family_traits[] = {
#define DEV_FAMILY_TRAIT_ROW(symbol, number) {number, #symbol, nullptr},
#include "platform/device/dev_family_traits.def"
#undef DEV_FAMILY_TRAIT_ROW
};
// dev_grades.def holds several kinds of rows. Each include defines one row macro, so that only
// this kind lands in the table; the same file is included again for the tables below.
constexpr ROW k_speeds[] = {
#define DEV_SPEED_ROW(symbol, value, user_text) {value, #symbol, user_text},
#include "platform/device/dev_grades.def"
};
constexpr ROW k_temperatures[] = {
#define DEV_TEMPERATURE_ROW(symbol, value, user_text) {value, #symbol, user_text},
#include "platform/device/dev_grades.def"
};
constexpr ROW k_model_statuses[] = {
#define DEV_MODEL_STATUS_ROW(symbol, value, user_text) {value, #symbol, user_text},
#include "platform/device/dev_grades.def"
};
constexpr ROW k_device_traits[] = {
#define DEV_DEVICE_TRAIT_ROW(symbol, value) {value, #symbol, nullptr},
#include "platform/device/dev_grades.def"
};
constexpr ROW k_part_traits[] = {
#define DEV_PART_TRAIT_ROW(symbol, value) {value, #symbol, nullptr},
#include "platform/device/dev_grades.def"
};
constexpr ROW k_variants[] = {
#define DEV_FAMILY_VARIANT_ROW(symbol, value) {value, #symbol, nullptr},
#include "platform/device/dev_grades.def"
};
// dev_io_enums.def is shared in the same way by the IO and power tables that follow.
constexpr ROW k_io_standards[] = {
#define DEV_IO_STANDARD_ROW(symbol, value, user_text) {value, #symbol, user_text},
#include "platform/device/dev_io_enums.def"
};
constexpr ROW k_octs[] = {
#define DEV_OCT_ROW(symbol, value, user_text) {value, #symbol, user_text},
#include "platform/device/dev_io_enums.def"
};
constexpr ROW k_strengths[] = {
#define DEV_CURRENT_STRENGTH_ROW(symbol, value, user_text) {value, #symbol, user_text},
#include "platform/device/dev_io_enums.def"
};
constexpr ROW k_supplies[] = {
#define DEV_POWER_SUPPLY_ROW(symbol, value, user_text) {value, #symbol, user_text},
#include "platform/device/dev_io_enums.def"
};
constexpr ROW k_regions[] = {
#define DEV_POWER_REGION_ROW(symbol, value, user_text) {value, #symbol, user_text},
#include "platform/device/dev_io_enums.def"
};
// The millivolts column has no place in ROW and is dropped here; k_voltage_mv picks it up from the
// same rows.
constexpr ROW k_voltages[] = {
#define DEV_VOLTAGE_ROW(symbol, value, millivolts, user_text) {value, #symbol, user_text},
#include "platform/device/dev_io_enums.def"
};
constexpr ROW k_power_type_names[] = {
#define DEV_POWER_TYPE_NAME_ROW(symbol, value, user_text) {value, #symbol, user_text},
#include "platform/device/dev_io_enums.def"
};
constexpr ROW k_voltage_option_types[] = {
#define DEV_VOLTAGE_OPTION_TYPE_ROW(symbol, value, user_text) {value, #symbol, user_text},
#include "platform/device/dev_io_enums.def"
};
constexpr ROW k_voltage_options[] = {
#define DEV_VOLTAGE_OPTION_ROW(symbol, value, user_text) {value, #symbol, user_text},
#include "platform/device/dev_io_enums.def"
};
// Parallel to k_voltages: both come from the same rows in the same order, so entry i here belongs
// to row i there. DEV_VOLTAGE_ROW gets a different body than above with no #undef in between, so
// the .def file itself has to undefine it after use.
constexpr int k_voltage_mv[] = {
#define DEV_VOLTAGE_ROW(symbol, value, millivolts, user_text) millivolts,
#include "platform/device/dev_io_enums.def"
};

// Rows ascend, so each enumeration's MAX (last value plus one) is its largest value plus one.
constexpr bool ascending(std::span<const ROW> rows, int max) {
  // Starting at -1 makes a negative first value fail. Equal neighbours fail as well, so an
  // ascending table has no duplicate values.
  int last = -1;
  for (const ROW& row : rows) {
    if (row.value <= last) return false;
    last = row.value;
  }
  // Gaps are allowed: the values 0, 1, 5 pass with a max of 6 and fail with 5 or 7. An empty table
  // would pass only with a max of 0.
  return last + 1 == max;
}
// For families the last row must also be DEV_FAMILY_GENERIC, so a new family has to be numbered
// below it and DEV_FAMILY_MAX stays one above it.
static_assert(ascending(k_families, DEV_FAMILY_MAX) &&
              k_families[std::size(k_families) - 1].value == DEV_FAMILY_GENERIC);
// A row added to a .def file without moving the enumeration's limit, or the reverse, stops the
// build here.
static_assert(ascending(k_family_traits, DEV_FAMILY_TRAIT_MAX));
static_assert(ascending(k_speeds, DEV_SPEED_MAX));
static_assert(ascending(k_temperatures, DEV_TEMPERATURE_MAX));
static_assert(ascending(k_model_statuses, DEV_POWER_MODEL_STATUS_MAX));
static_assert(ascending(k_device_traits, DEV_DEVICE_TRAIT_MAX));
static_assert(ascending(k_part_traits, DEV_PART_TRAIT_MAX));
static_assert(ascending(k_variants, DEV_FAMILY_VARIANT_MAX));
static_assert(ascending(k_io_standards, DEV_IO_STANDARD_MAX));
static_assert(ascending(k_octs, DEV_OCT_IMPEDANCE_MATCHING_MAX));
static_assert(ascending(k_strengths, DEV_CURRENT_STRENGTH_MAX));
static_assert(ascending(k_supplies, DEV_POWER_SUPPLY_MAX));
static_assert(ascending(k_regions, DEV_POWER_REGION_MAX));
static_assert(ascending(k_voltages, DEV_VOLTAGE_MAX));
// Dense from 0, so that a value is valid exactly when it lies in [BEGIN, END).
static_assert(ascending(k_power_type_names, DEV_POWER_TYPE_NAME_END) &&
              std::size(k_power_type_names) == DEV_POWER_TYPE_NAME_END);
// Strictly ascending values from 0 up, ending at END - 1 and numbering exactly END, leave no room
// for a gap: with END at 3, only 0, 1, 2 fit. The range checks in the dstr_is_valid_ functions for
// these enumerations rest on this.
static_assert(ascending(k_voltage_option_types, DEV_VOLTAGE_OPTION_TYPE_END) &&
              std::size(k_voltage_option_types) == DEV_VOLTAGE_OPTION_TYPE_END);
static_assert(ascending(k_voltage_options, DEV_VOLTAGE_OPTION_END) &&
              std::size(k_voltage_options) == DEV_VOLTAGE_OPTION_END);

// Searches by value and does not index, because a value need not equal its row's position when the
// numbering has gaps. The pointer leads into a constant table and stays valid for the whole run;
// null means that no row has the value.
const ROW* row_of(std::span<const ROW> rows, int value) {
  for (const ROW& row : rows) {
    if (row.value == value) return &row;
  }
  return nullptr;
}

// An unknown value and a row without user text both give the empty string, so the result can't
// tell them apart.
std::string user_of(std::span<const ROW> rows, int value) {
  const ROW* row = row_of(rows, value);
  return row && row->user ? row->user : "";
}

// An unknown value gives an empty string and not the bare prefix, so emptiness is a usable test
// for "no such enumerator".
std::string debug_of(std::span<const ROW> rows, int value, const char* prefix) {
  const ROW* row = row_of(rows, value);
  return row ? std::string(prefix) + row->symbol : std::string();
}

// Changes ASCII letters only and ignores the locale, so a match does not depend on the machine's
// settings.
char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool same_text(std::string_view a, std::string_view b) {
  // Besides saving work, equal lengths keep b[i] in range in the loop below.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  }
  return true;
}

// The row whose symbol, prefixed enumerator name or user text is `text`, in any letter case.
const ROW* row_by_text(std::span<const ROW> rows, std::string_view text, std::string_view prefix) {
  // Both forms are needed: `bare` loses the prefix and is compared with the symbols, while the
  // full `text` is compared with the user texts, which are stored without regard to the prefix.
  std::string_view bare = text;
  // The prefix is removed only when something follows it, so a text that is just the prefix stays
  // whole and does not shrink to an empty symbol. For example, "dev_io_standard_lvds" becomes
  // "lvds", which then matches the symbol LVDS.
  if (bare.size() > prefix.size() && same_text(bare.substr(0, prefix.size()), prefix))
    bare.remove_prefix(prefix.size());
  for (const ROW& row : rows) {
    // The test for an empty user text keeps an empty input from matching a row that has none to
    // show. If several rows fit, the first in the table wins, so row order matters when a user
    // text repeats.
    if (same_text(bare, row.symbol) || (row.user && *row.user && same_text(text, row.user))) return &row;
  }
  return nullptr;
}

// *out is written only when a row is found; on false the caller's value survives.
template <class ENUM>
bool get_by_text(std::span<const ROW> rows, const std::string& text, std::string_view prefix, ENUM* out) {
  const ROW* row = row_by_text(rows, text, prefix);
  if (row == nullptr) return false;
  *out = static_cast<ENUM>(row->value);
  return true;
}

// Exact symbol lookup for the file readers.
template <class ENUM>
bool get_by_symbol(std::span<const ROW> rows, const std::string& symbol, ENUM* out) {
  // No prefix is stripped, letter case counts and user texts are not considered, so a file has one
  // accepted spelling per enumerator. *out is untouched when nothing matches.
  for (const ROW& row : rows) {
    if (symbol == row.symbol) {
      *out = static_cast<ENUM>(row.value);
      return true;
    }
  }
  return false;
}

}  // namespace

// The user-text overloads differ only in the table they pass; the argument's type selects it. A
// value without a row gives an empty string, so a number cast from outside the enumeration can be
// passed.
std::string dstr_get_user_string(DEV_FAMILY_ENUM value) {
  return user_of(k_families, value);
}
std::string dstr_get_user_string(DEV_SPEED_ENUM value) {
  return user_of(k_speeds, value);
}
std::string dstr_get_user_string(DEV_TEMPERATURE_ENUM value) {
  return user_of(k_temperatures, value);
}
std::string dstr_get_user_string(DEV_POWER_MODEL_STATUS_ENUM value) {
  return user_of(k_model_statuses, value);
}
std::string dstr_get_user_string(DEV_IO_STANDARD_ENUM value) {
  return user_of(k_io_standards, value);
}
std::string dstr_get_user_string(DEV_OCT_IMPEDANCE_MATCHING_ENUM value) {
  return user_of(k_octs, value);
}
std::string dstr_get_user_string(DEV_CURRENT_STRENGTH_ENUM value) {
  return user_of(k_strengths, value);
}
std::string dstr_get_user_string(DEV_POWER_SUPPLY_ENUM value) {
  return user_of(k_supplies, value);
}
std::string dstr_get_user_string(DEV_POWER_REGION_ENUM value) {
  return user_of(k_regions, value);
}
std::string dstr_get_user_string(DEV_VOLTAGE_ENUM value) {
  return user_of(k_voltages, value);
}

std::string dstr_get_user_string(DEV_POWER_TYPE_NAME_ENUM value) {
  return user_of(k_power_type_names, value);
}
std::string dstr_get_user_string(DEV_VOLTAGE_OPTION_TYPE_ENUM value) {
  return user_of(k_voltage_option_types, value);
}
std::string dstr_get_user_string(DEV_VOLTAGE_OPTION_ENUM value) {
  return user_of(k_voltage_options, value);
}

// The debug overloads rebuild the enumerator's name from prefix and symbol. A prefix given here
// must agree with the enumeration's spelling, as nothing checks it at compile time.
std::string dstr_get_debug_string(DEV_FAMILY_ENUM value) {
  return debug_of(k_families, value, "DEV_FAMILY_");
}
std::string dstr_get_debug_string(DEV_FAMILY_TRAIT_ENUM value) {
  return debug_of(k_family_traits, value, "DEV_FAMILY_TRAIT_");
}
std::string dstr_get_debug_string(DEV_SPEED_ENUM value) {
  return debug_of(k_speeds, value, "DEV_SPEED_");
}
std::string dstr_get_debug_string(DEV_TEMPERATURE_ENUM value) {
  return debug_of(k_temperatures, value, "DEV_TEMPERATURE_");
}
// The IO-rate reader compares this text with the name in the file to insist on the exact spelling,
// so changing the format here would make it refuse valid rows.
std::string dstr_get_debug_string(DEV_IO_STANDARD_ENUM value) {
  return debug_of(k_io_standards, value, "DEV_IO_STANDARD_");
}
// With an empty prefix the result is the bare symbol, unlike the overloads that put the
// enumeration's name in front. The text look-ups for this enumeration accept the bare symbol as
// well as a prefixed one.
std::string dstr_get_debug_string(DEV_OCT_IMPEDANCE_MATCHING_ENUM value) {
  return debug_of(k_octs, value, "");
}
std::string dstr_get_debug_string(DEV_CURRENT_STRENGTH_ENUM value) {
  return debug_of(k_strengths, value, "DEV_CURRENT_STRENGTH_");
}
std::string dstr_get_debug_string(DEV_POWER_SUPPLY_ENUM value) {
  return debug_of(k_supplies, value, "DEV_POWER_SUPPLY_");
}
std::string dstr_get_debug_string(DEV_POWER_REGION_ENUM value) {
  return debug_of(k_regions, value, "DEV_POWER_REGION_");
}
std::string dstr_get_debug_string(DEV_VOLTAGE_ENUM value) {
  return debug_of(k_voltages, value, "DEV_VOLTAGE_");
}
// This overload and the next also return the bare symbol, while the voltage option one adds its
// prefix.
std::string dstr_get_debug_string(DEV_POWER_TYPE_NAME_ENUM value) {
  return debug_of(k_power_type_names, value, "");
}
std::string dstr_get_debug_string(DEV_VOLTAGE_OPTION_TYPE_ENUM value) {
  return debug_of(k_voltage_option_types, value, "");
}
std::string dstr_get_debug_string(DEV_VOLTAGE_OPTION_ENUM value) {
  return debug_of(k_voltage_options, value, "DEV_VOLTAGE_OPTION_");
}

// Uses the same tolerant search and prefix as dstr_get_family_by_string, so true here means that
// the getter will succeed for the same text.
bool dstr_exists_family_by_string(const std::string& text) {
  return row_by_text(k_families, text, "DEV_FAMILY_") != nullptr;
}
bool dstr_get_family_by_string(const std::string& text, DEV_FAMILY_ENUM* out) {
  return get_by_text(k_families, text, "DEV_FAMILY_", out);
}
bool dstr_exists_io_standard_by_string(const std::string& text) {
  return row_by_text(k_io_standards, text, "DEV_IO_STANDARD_") != nullptr;
}
// True means that a row was found, not that the standard is a usable one: special values with a
// row of their own also count. The IO-rate reader therefore rules out INVALID, NONE and GENERIC
// itself.
bool dstr_get_io_standard_by_string(const std::string& text, DEV_IO_STANDARD_ENUM* out) {
  return get_by_text(k_io_standards, text, "DEV_IO_STANDARD_", out);
}
bool dstr_exists_dev_io_standard_enum_by_string(const std::string& text) {
  return dstr_exists_io_standard_by_string(text);
}
// Has no success flag: `out` starts as INVALID and stays so when nothing matches, which is why the
// search result can be ignored. Ask the matching exists function when a miss must be told from a
// text that names INVALID.
DEV_IO_STANDARD_ENUM dstr_get_dev_io_standard_enum_by_string(const std::string& text) {
  DEV_IO_STANDARD_ENUM out = DEV_IO_STANDARD_INVALID;
  get_by_text(k_io_standards, text, "DEV_IO_STANDARD_", &out);
  return out;
}
bool dstr_exists_dev_oct_impedance_matching_enum_by_string(const std::string& text) {
  return row_by_text(k_octs, text, "DEV_OCT_IMPEDANCE_MATCHING_") != nullptr;
}
// Works like the IO-standard version above: a text that matches nothing comes back as INVALID.
DEV_OCT_IMPEDANCE_MATCHING_ENUM dstr_get_dev_oct_impedance_matching_enum_by_string(const std::string& text) {
  DEV_OCT_IMPEDANCE_MATCHING_ENUM out = DEV_OCT_IMPEDANCE_MATCHING_INVALID;
  get_by_text(k_octs, text, "DEV_OCT_IMPEDANCE_MATCHING_", &out);
  return out;
}
bool dstr_get_current_strength_by_string(const std::string& text, DEV_CURRENT_STRENGTH_ENUM* out) {
  return get_by_text(k_strengths, text, "DEV_CURRENT_STRENGTH_", out);
}
bool dstr_get_speed_by_string(const std::string& text, DEV_SPEED_ENUM* out) {
  return get_by_text(k_speeds, text, "DEV_SPEED_", out);
}
bool dstr_get_temperature_by_string(const std::string& text, DEV_TEMPERATURE_ENUM* out) {
  return get_by_text(k_temperatures, text, "DEV_TEMPERATURE_", out);
}
bool dstr_get_power_supply_by_string(const std::string& text, DEV_POWER_SUPPLY_ENUM* out) {
  return get_by_text(k_supplies, text, "DEV_POWER_SUPPLY_", out);
}
bool dstr_get_power_region_by_string(const std::string& text, DEV_POWER_REGION_ENUM* out) {
  return get_by_text(k_regions, text, "DEV_POWER_REGION_", out);
}
// Stricter than the getters around it: a text that names the INVALID voltage is refused as well.
// Searching into a local keeps *out unchanged in that case, since get_by_text would already have
// overwritten it.
bool dstr_get_voltage_by_string(const std::string& text, DEV_VOLTAGE_ENUM* out) {
  DEV_VOLTAGE_ENUM voltage = DEV_VOLTAGE_INVALID;
  if (!get_by_text(k_voltages, text, "DEV_VOLTAGE_", &voltage) || voltage == DEV_VOLTAGE_INVALID) return false;
  *out = voltage;
  return true;
}
bool dstr_exists_dev_voltage_option_enum_by_string(const std::string& text) {
  return row_by_text(k_voltage_options, text, "DEV_VOLTAGE_OPTION_") != nullptr;
}
bool dstr_get_voltage_option_by_string(const std::string& text, DEV_VOLTAGE_OPTION_ENUM* out) {
  return get_by_text(k_voltage_options, text, "DEV_VOLTAGE_OPTION_", out);
}

// Looks for a row and does not compare with DEV_FAMILY_MAX, because family numbers may have gaps:
// a number below the limit can still belong to no family.
bool dstr_is_valid_family(int value) {
  return row_of(k_families, value) != nullptr;
}
bool dstr_is_valid_io_standard(int value) {
  return row_of(k_io_standards, value) != nullptr;
}

// INVALID is ruled out by name, so it is refused even if the table has a row for it. The family
// and IO-standard checks above make no such exception.
bool dstr_is_valid_dev_oct_impedance_matching_enum(int value) {
  return value != DEV_OCT_IMPEDANCE_MATCHING_INVALID && row_of(k_octs, value) != nullptr;
}
bool dstr_is_valid_current_strength(int value) {
  return row_of(k_strengths, value) != nullptr;
}
// A range check is enough here because the compile-time checks prove that the numbering is dense;
// a gap in the rows would stop the build.
bool dstr_is_valid_power_type_name(int value) {
  return value >= DEV_POWER_TYPE_NAME_BEGIN && value < DEV_POWER_TYPE_NAME_END;
}
bool dstr_is_valid_voltage_option_type(int value) {
  return value >= DEV_VOLTAGE_OPTION_TYPE_BEGIN && value < DEV_VOLTAGE_OPTION_TYPE_END;
}
bool dstr_is_valid_voltage_option(int value) {
  return value >= DEV_VOLTAGE_OPTION_BEGIN && value < DEV_VOLTAGE_OPTION_END;
}

// Finds the row's position in k_voltages and reads the same position in k_voltage_mv: a value in
// the third row gets the third millivolt entry. The value itself can't serve as the index, since
// voltages may be numbered with gaps. A value without a row gives -1.
int dstr_voltage_mv(DEV_VOLTAGE_ENUM value) {
  for (size_t i = 0; i < std::size(k_voltages); ++i) {
    if (k_voltages[i].value == value) return k_voltage_mv[i];
  }
  return -1;
}

namespace platform {

// This and the symbol functions below take the exact symbol only; a prefixed name fails.
bool dev_family_trait_by_symbol(const std::string& symbol, DEV_FAMILY_TRAIT_ENUM* out) {
  return get_by_symbol(k_family_traits, symbol, out);
}
bool dev_device_trait_by_symbol(const std::string& symbol, DEV_DEVICE_TRAIT_ENUM* out) {
  return get_by_symbol(k_device_traits, symbol, out);
}
bool dev_part_trait_by_symbol(const std::string& symbol, DEV_PART_TRAIT_ENUM* out) {
  return get_by_symbol(k_part_traits, symbol, out);
}
bool dev_family_variant_by_symbol(const std::string& symbol, DEV_FAMILY_VARIANT_ENUM* out) {
  return get_by_symbol(k_variants, symbol, out);
}
// The strict counterpart of dstr_get_speed_by_string: that one also accepts the user text, the
// prefixed name and other letter case.
bool dev_speed_by_symbol(const std::string& symbol, DEV_SPEED_ENUM* out) {
  return get_by_symbol(k_speeds, symbol, out);
}
bool dev_temperature_by_symbol(const std::string& symbol, DEV_TEMPERATURE_ENUM* out) {
  return get_by_symbol(k_temperatures, symbol, out);
}
bool dev_model_status_by_symbol(const std::string& symbol, DEV_POWER_MODEL_STATUS_ENUM* out) {
  return get_by_symbol(k_model_statuses, symbol, out);
}
// Gives the symbol without the DEV_FAMILY_ prefix. The pointer leads to a string literal, so it
// needs no freeing and stays valid; an unknown family gives "" and not null.
const char* dev_family_symbol(DEV_FAMILY_ENUM family) {
  const ROW* row = row_of(k_families, family);
  return row ? row->symbol : "";
}

}  // namespace platform
