// Translators of the data enums and the value texts of enumeration and flag attributes.
#include "platform/catalog/cga_translators.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <span>

#include "platform/catalog/cdb_pm_enums.h"
#include "platform/catalog/cdb_ram_enums.h"

namespace platform {
namespace {

// Turns attribute ids and enumeration values into text and back, and flag bits into text, from
// tables expanded at compile time out of .def files. A value lookup first resolves kind and id to
// a value enum through k_bindings, then scans k_value_rows for that enum's row; an attribute with
// no binding uses decimal text. Flag bits take a separate path through the RAM flag names. The
// static_asserts ensure that an attribute has at most one binding and a value at most one row.
constexpr std::array<CGA_DATA_TRANSLATOR, CGA_KIND_COUNT + 1> k_translators = [] {
  // Entries follow the row order of cga_kinds.def, which also numbers CGA_KIND, so a kind indexes
  // its own translator; the extra last entry serves values that are not kinds.
  std::array<CGA_DATA_TRANSLATOR, CGA_KIND_COUNT + 1> made{
#define CGA_KIND_ROW(kind, data_enum, size, word, persistent, value_class, stem, type, accessors) CGA_DATA_TRANSLATOR(CGA_KIND_##kind),
#include "platform/catalog/cga_kinds.def"
#undef CGA_KIND_ROW
      CGA_DATA_TRANSLATOR(CGA_KIND_COUNT)};
  return made;
}();

// ---- value enums

enum VALUE_ENUM_INDEX : int {
// Numbers the value enums by position in the table: the first CGA_VALUE_ENUM row is 0, the second
// 1. k_value_enum_names expands in the same order, so these numbers index it directly.
#define CGA_VALUE_ENUM(name) VALUE_ENUM_##name,
#define CGA_VALUE(enumerator, user)
#define CGA_VALUE_OF(kind, attribute)
#include "platform/catalog/cga_value_enums.def"
#undef CGA_VALUE_ENUM
#undef CGA_VALUE
#undef CGA_VALUE_OF
  VALUE_ENUM_COUNT
};

struct VALUE_ROW {
  int value_enum;
  int value;
  const char* debug_text;
  const char* user_text;
};

struct BINDING {
  CGA_KIND kind;
  int id;
  int value_enum;
};

constexpr const char* k_value_enum_names[] = {
#define CGA_VALUE_ENUM(name) #name,
#define CGA_VALUE(enumerator, user)
#define CGA_VALUE_OF(kind, attribute)
#include "platform/catalog/cga_value_enums.def"
#undef CGA_VALUE_ENUM
#undef CGA_VALUE
#undef CGA_VALUE_OF
};

// Rows carry the index of the enum opened before them: each CGA_VALUE_ENUM row moves `current`.
constexpr auto k_value_rows = [] {
  // The table is expanded twice: here each value row adds 1, so three rows give 0 +1 +1 +1 = 3,
  // and below the same rows fill an array of exactly that size.
  constexpr size_t count = 0
#define CGA_VALUE_ENUM(name)
#define CGA_VALUE(enumerator, user) +1
#define CGA_VALUE_OF(kind, attribute)
#include "platform/catalog/cga_value_enums.def"
#undef CGA_VALUE_ENUM
#undef CGA_VALUE
#undef CGA_VALUE_OF
      ;
  std::array<VALUE_ROW, count> rows{};
  size_t n = 0;
  int current = -1;
#define CGA_VALUE_ENUM(name) current = VALUE_ENUM_##name;
#define CGA_VALUE(enumerator, user) rows[n++] = VALUE_ROW{current, static_cast<int>(enumerator), #enumerator, user};
#define CGA_VALUE_OF(kind, attribute)
#include "platform/catalog/cga_value_enums.def"
#undef CGA_VALUE_ENUM
#undef CGA_VALUE
#undef CGA_VALUE_OF
  return rows;
}();

constexpr auto k_bindings = [] {
  constexpr size_t count = 0
#define CGA_VALUE_ENUM(name)
#define CGA_VALUE(enumerator, user)
#define CGA_VALUE_OF(kind, attribute) +1
#include "platform/catalog/cga_value_enums.def"
#undef CGA_VALUE_ENUM
#undef CGA_VALUE
#undef CGA_VALUE_OF
      ;
  std::array<BINDING, count> rows{};
  size_t n = 0;
  // Stays -1 for a binding placed above the first CGA_VALUE_ENUM row, which bindings_are_sound
  // rejects at compile time.
  int current = -1;
#define CGA_VALUE_ENUM(name) current = VALUE_ENUM_##name;
#define CGA_VALUE(enumerator, user)
#define CGA_VALUE_OF(kind, attribute) rows[n++] = BINDING{CGA_KIND_##kind, static_cast<int>(attribute), current};
#include "platform/catalog/cga_value_enums.def"
#undef CGA_VALUE_ENUM
#undef CGA_VALUE
#undef CGA_VALUE_OF
  return rows;
}();

// Every binding names an attribute of a kind that carries enumeration values, within its range, once.
constexpr bool bindings_are_sound() {
  for (size_t i = 0; i < k_bindings.size(); ++i) {
    const BINDING& b = k_bindings[i];
    if (b.kind != CGA_KIND_ENUM && b.kind != CGA_KIND_ENUM_VEC && b.kind != CGA_KIND_OBJECT_ENUM &&
        b.kind != CGA_KIND_OBJECT_ENUM_VEC)
      return false;
    if (!cga_id_in_range(b.kind, b.id) || b.value_enum < 0) return false;
    // A second binding of the same attribute would never take effect, since value_enum_of returns
    // the first match.
    for (size_t j = 0; j < i; ++j) {
      if (k_bindings[j].kind == b.kind && k_bindings[j].id == b.id) return false;
    }
  }
  return true;
}
static_assert(bindings_are_sound(), "cga_value_enums.def: a binding is of a wrong kind, out of range or repeated");

// If two enumerators of one value enum shared a number, the second one's text could never be
// produced from it. The same number in different value enums is allowed.
constexpr bool values_are_unique() {
  for (size_t i = 0; i < k_value_rows.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      if (k_value_rows[j].value_enum == k_value_rows[i].value_enum && k_value_rows[j].value == k_value_rows[i].value)
        return false;
    }
  }
  return true;
}
static_assert(values_are_unique(), "cga_value_enums.def: a value enum repeats a value");

// Gives -1 for an attribute without a binding, which the text functions treat as a plain number
// rather than a failure; they therefore check kind and id range beforehand.
int value_enum_of(CGA_KIND kind, int id) {
  for (const BINDING& b : k_bindings) {
    if (b.kind == kind && b.id == id) return b.value_enum;
  }
  return -1;
}

bool fail(std::string* out) {
  if (out != nullptr) out->clear();
  return false;
}

// "CDB_RAM_DUAL_PORT" -> "dual_port": the RAM flags' user texts drop the common prefix.
std::string ram_flag_user_text(std::string_view debug_text) {
  constexpr std::string_view prefix = "CDB_RAM_";
  if (debug_text.starts_with(prefix)) debug_text.remove_prefix(prefix.size());
  std::string text(debug_text);
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

const CGA_DATA_TRANSLATOR& cga_data_translator(CGA_KIND kind) {
  return cga_kind_is_valid(kind) ? k_translators[kind] : k_translators[CGA_KIND_COUNT];
}

const char* cga_value_enum_name(CGA_KIND kind, int id) {
  const int value_enum = value_enum_of(kind, id);
  return value_enum < 0 ? nullptr : k_value_enum_names[value_enum];
}

bool cga_enum_value_text(CGA_KIND kind, int id, int value, bool user, std::string* out) {
  if (out == nullptr) return false;
  if (kind != CGA_KIND_ENUM && kind != CGA_KIND_ENUM_VEC && kind != CGA_KIND_OBJECT_ENUM &&
      kind != CGA_KIND_OBJECT_ENUM_VEC)
    return fail(out);
  if (!cga_id_in_range(kind, id)) return fail(out);
  const int value_enum = value_enum_of(kind, id);
  if (value_enum < 0) {
    *out = std::to_string(value);
    return true;
  }
  // A bound attribute never falls back to decimal: a value its enum lacks ends in fail below.
  for (const VALUE_ROW& row : k_value_rows) {
    if (row.value_enum == value_enum && row.value == value) {
      *out = user ? row.user_text : row.debug_text;
      return true;
    }
  }
  return fail(out);
}

bool cga_enum_value_from_text(CGA_KIND kind, int id, std::string_view text, int* out) {
  if (out == nullptr) return false;
  if (kind != CGA_KIND_ENUM && kind != CGA_KIND_ENUM_VEC && kind != CGA_KIND_OBJECT_ENUM &&
      kind != CGA_KIND_OBJECT_ENUM_VEC)
    return false;
  if (!cga_id_in_range(kind, id)) return false;
  const int value_enum = value_enum_of(kind, id);
  if (value_enum < 0) {
    // The text cga_enum_value_text writes for a plain number: std::to_string's form only.
    int value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto result = std::from_chars(first, last, value);
    // std::from_chars also parses "007" and "-0", but converting back gives "7" and "0", which
    // differ from the text, so both are refused. Trailing characters fail the ptr check, and an
    // overflowing number sets ec.
    if (text.empty() || result.ec != std::errc() || result.ptr != last || std::to_string(value) != text) return false;
    *out = value;
    return true;
  }
  for (const VALUE_ROW& row : k_value_rows) {
    if (row.value_enum == value_enum && text == row.debug_text) {
      *out = row.value;
      return true;
    }
  }
  return false;
}

bool cga_flag_bit_text(int id, int index, bool user, std::string* out) {
  if (out == nullptr) return false;
  // A negative index has to be refused before the cast to unsigned below, where -1 would become a
  // huge index.
  if (!cga_id_in_range(CGA_KIND_FLAG, id) || index < 0) return fail(out);
  const bool ram_flags =
      id == CGA_FLAG_RAM_FLAGS || id == CGA_FLAG_RAM_PORT_A_FLAGS || id == CGA_FLAG_RAM_PORT_B_FLAGS;
  // For other flag sets, every non-negative index has a text: 40 gives "40".
  if (!ram_flags) {
    *out = std::to_string(index);
    return true;
  }
  const std::string_view name = cdb_ram_flag_name(static_cast<unsigned>(index));
  if (name.empty()) return fail(out);
  *out = user ? ram_flag_user_text(name) : std::string(name);
  return true;
}

}  // namespace platform
