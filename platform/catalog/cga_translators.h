// Names of attribute ids and of the values attributes carry: the translator of each data enum
// (ktl_get_translator<CGA_BOOL_DATA_ENUM>() and its siblings) and the texts of enumeration values and
// of flag bits (astr_get_enum_data_*_string, astr_get_enum_index_*_string).
#pragma once

// Overview
//   A data enum's translator names its ids: the debug text ("CGA_BOOL_PLL_COMPENSATED") and the user
//   text ("pll_compensated"); ids without a catalogue row have the generated name "CGA_<KIND>_DATA_<n>"
//   in both forms.
//       const auto& t = ktl_get_translator<CGA_ENUM_DATA_ENUM>();
//       t.get_user_string(CGA_ENUM_RAM_BLOCK_TYPE);                  // "ram_block_type"
//   Value texts: an enumeration attribute bound to a value enum (table cga_value_enums.def) names its
//   values by that enum; an attribute without a bound enum carries a plain number, whose text is the
//   number in decimal. A flag bit of a RAM flag set is named by its RAM flag.
//       std::string text;
//       astr_get_enum_data_user_string(CGA_ENUM_RAM_BLOCK_TYPE, 1, &text);    // "medium"
//       astr_get_enum_index_debug_string(CGA_FLAG_RAM_FLAGS, 2, &text);       // the flag's enumerator
//
// Invariants
//   - Translators and value tables are immutable and built at compile time or on first use; every
//     call is safe from many threads.
//   - A text lookup that fails returns false and empties the text; it never reaches an error.

#include <string>
#include <string_view>

#include "platform/catalog/cga_data_ids.h"

namespace platform {

class CGA_DATA_TRANSLATOR {
 public:
  constexpr explicit CGA_DATA_TRANSLATOR(CGA_KIND kind) : m_kind(kind) {}

  CGA_KIND get_kind() const { return m_kind; }
  // The data enum's name ("CGA_BOOL_DATA_ENUM").
  const char* get_name() const { return cga_kind_enum_name(m_kind); }
  // The number of ids: the "not found" value of value_of.
  int size() const { return cga_kind_size(m_kind); }
  bool is_valid(int id) const { return cga_id_in_range(m_kind, id); }
  // Empty for an id outside the range.
  std::string get_debug_string(int id) const { return cga_id_to_debug_name(m_kind, id); }
  std::string get_user_string(int id) const { return cga_id_to_user_name(m_kind, id); }
  // The id of a debug, user or generated name; size() when none has it.
  int value_of(std::string_view name) const { return cga_id_from_name(m_kind, name); }

 private:
  CGA_KIND m_kind;
};

// The translator of a kind; a value that is not a kind gets the translator of no ids (size 0).
const CGA_DATA_TRANSLATOR& cga_data_translator(CGA_KIND kind);

// The name of the value enum bound to an attribute; null when it carries plain numbers.
const char* cga_value_enum_name(CGA_KIND kind, int id);

// Value texts of an attribute of the kind ENUM, ENUM_VEC, OBJECT_ENUM or OBJECT_ENUM_VEC: false (text
// emptied) for another kind, an id outside the kind's range, or a value its value enum does not name.
bool cga_enum_value_text(CGA_KIND kind, int id, int value, bool user, std::string* out);
// The value of an enumeration attribute's debug text (the reverse of cga_enum_value_text with
// user false): for an attribute without a bound enum, a decimal int. False, *out untouched, for a
// text that names no value of the attribute.
bool cga_enum_value_from_text(CGA_KIND kind, int id, std::string_view text, int* out);
// Texts of bit `index` of a flag attribute: false (text emptied) for an id outside the range or a
// negative index, and for an index beyond the RAM flags of a RAM flag set.
bool cga_flag_bit_text(int id, int index, bool user, std::string* out);

}  // namespace platform

// The translator of a data enum.
template <class E>
requires(platform::cga_kind_of<E> != platform::CGA_KIND_COUNT)
inline const platform::CGA_DATA_TRANSLATOR& ktl_get_translator() {
  return platform::cga_data_translator(platform::cga_kind_of<E>);
}

// Texts of an enumeration value of an attribute.
#define CGA_ASTR_ENUM_TEXTS(E)                                                                \
  inline bool astr_get_enum_data_debug_string(E id, int value, std::string* out) {           \
    return platform::cga_enum_value_text(platform::cga_kind_of<E>, id, value, false, out);   \
  }                                                                                          \
  inline bool astr_get_enum_data_user_string(E id, int value, std::string* out) {            \
    return platform::cga_enum_value_text(platform::cga_kind_of<E>, id, value, true, out);    \
  }
CGA_ASTR_ENUM_TEXTS(CGA_ENUM_DATA_ENUM)
CGA_ASTR_ENUM_TEXTS(CGA_ENUM_VEC_DATA_ENUM)
CGA_ASTR_ENUM_TEXTS(CGA_OBJECT_ENUM_DATA_ENUM)
CGA_ASTR_ENUM_TEXTS(CGA_OBJECT_ENUM_VEC_DATA_ENUM)
#undef CGA_ASTR_ENUM_TEXTS

// Texts of a bit of a flag attribute.
inline bool astr_get_enum_index_debug_string(CGA_FLAG_DATA_ENUM id, int index, std::string* out) {
  return platform::cga_flag_bit_text(id, index, false, out);
}
inline bool astr_get_enum_index_user_string(CGA_FLAG_DATA_ENUM id, int index, std::string* out) {
  return platform::cga_flag_bit_text(id, index, true, out);
}
