// Attribute ids of atoms: the attribute kinds (platform::CGA_KIND, table cga_kinds.def), one data
// enum per kind (CGA_BOOL_DATA_ENUM, ..., one table cga_<kind>_ids.def each), and their names.
#pragma once

// Overview
//   An atom attribute is one id of one kind: CGA_BOOL_PLL_COMPENSATED is id 19 of the bool kind.
//   Every kind has a fixed size (its data enum's CGA_<KIND>_DATA_MAX); every id below the size is
//   an attribute id, whether or not its table names it. Named ids carry a debug name (the
//   enumerator's text), a user name (lower case, as parameter lists show it) and a persistence
//   flag; an id without a row is named "CGA_<KIND>_DATA_<n>" in both forms and takes its kind's
//   default persistence.
//       platform::cga_id_to_debug_name(platform::CGA_KIND_BOOL, 19);  // "CGA_BOOL_PLL_COMPENSATED"
//       platform::cga_id_from_name(platform::CGA_KIND_BOOL, "pll_compensated");   // 19
//       platform::cga_id_from_name(platform::CGA_KIND_BOOL, "nonsense");          // 1261, the size
//
// Invariants
//   - Values of a kind's rows are unique and below the kind's size (checked at compile time); debug
//     and user names are unique within a kind and never look like a generated name of another id.
//   - A name lookup that fails gives the kind's size ("not found"), never a valid id.
//   - Everything here is immutable; reads are safe from any thread.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

enum CGA_KIND : int {
#define CGA_KIND_ROW(kind, data_enum, size, word, persistent, value_class, stem, type, accessors) CGA_KIND_##kind,
#include "platform/catalog/cga_kinds.def"
#undef CGA_KIND_ROW
  CGA_KIND_COUNT
};

// How an atom carries a value of a kind (the value-class column of cga_kinds.def).
enum class CGA_VALUE_CLASS : uint8_t {
  NONE,        // not carried by the atom store
  WORD,        // up to 64 bits: bool, int, uint, qword, enum, name id, pointer
  LUTMASK,     // an input count and a 64-bit truth table
  TIME,        // BIG_TIME
  STRING,      // text
  BITS,        // a bit vector (bit vectors and flag sets)
  INT_VEC,     // a vector of int (also enum vectors)
  UINT_VEC,    // a vector of unsigned
  STRING_VEC,  // a vector of texts
  BITS_VEC,    // a vector of bit vectors
  INT_2D,      // rows of int
};

inline constexpr int k_cga_kind_sizes[] = {
#define CGA_KIND_ROW(kind, data_enum, size, word, persistent, value_class, stem, type, accessors) size,
#include "platform/catalog/cga_kinds.def"
#undef CGA_KIND_ROW
};

inline constexpr CGA_VALUE_CLASS k_cga_value_classes[] = {
#define CGA_KIND_ROW(kind, data_enum, size, word, persistent, value_class, stem, type, accessors) CGA_VALUE_CLASS::value_class,
#include "platform/catalog/cga_kinds.def"
#undef CGA_KIND_ROW
};

inline constexpr bool cga_kind_is_valid(int kind) {
  return kind >= 0 && kind < CGA_KIND_COUNT;
}
// The number of ids of a kind (0 for a value that is not a kind).
inline constexpr int cga_kind_size(CGA_KIND kind) {
  return cga_kind_is_valid(kind) ? k_cga_kind_sizes[kind] : 0;
}
inline constexpr CGA_VALUE_CLASS cga_value_class(CGA_KIND kind) {
  return cga_kind_is_valid(kind) ? k_cga_value_classes[kind] : CGA_VALUE_CLASS::NONE;
}
inline constexpr bool cga_id_in_range(CGA_KIND kind, int id) {
  return id >= 0 && id < cga_kind_size(kind);
}

}  // namespace platform

// The data enums. Ids the tables do not name are valid values too (the enums have a fixed
// underlying type); CGA_<KIND>_DATA_MAX is the size of the kind, the "not found" and "fixed" marker.
#define CGA_ID(name, value, debug_name, user_name, persistent) name = value,
enum CGA_BOOL_DATA_ENUM : int {
#include "platform/catalog/cga_bool_ids.def"
  CGA_BOOL_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_BOOL]
};
enum CGA_INT_DATA_ENUM : int {
#include "platform/catalog/cga_int_ids.def"
  CGA_INT_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_INT]
};
enum CGA_UINT_DATA_ENUM : int {
#include "platform/catalog/cga_uint_ids.def"
  CGA_UINT_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_UINT]
};
enum CGA_QWORD_DATA_ENUM : int {
#include "platform/catalog/cga_qword_ids.def"
  CGA_QWORD_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_QWORD]
};
enum CGA_STRING_DATA_ENUM : int {
#include "platform/catalog/cga_string_ids.def"
  CGA_STRING_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_STRING]
};
enum CGA_TIME_DATA_ENUM : int {
#include "platform/catalog/cga_time_ids.def"
  CGA_TIME_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_TIME]
};
enum CGA_ENUM_DATA_ENUM : int {
#include "platform/catalog/cga_enum_ids.def"
  CGA_ENUM_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_ENUM]
};
enum CGA_BITVEC_DATA_ENUM : int {
#include "platform/catalog/cga_bitvec_ids.def"
  CGA_BITVEC_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_BITVEC]
};
enum CGA_FLAG_DATA_ENUM : int {
#include "platform/catalog/cga_flag_ids.def"
  CGA_FLAG_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_FLAG]
};
enum CGA_LUTMASK_DATA_ENUM : int {
#include "platform/catalog/cga_lutmask_ids.def"
  CGA_LUTMASK_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_LUTMASK]
};
enum CGA_HDBID_DATA_ENUM : int {
#include "platform/catalog/cga_hdbid_ids.def"
  CGA_HDBID_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_HDBID]
};
enum CGA_INT_VEC_DATA_ENUM : int {
#include "platform/catalog/cga_int_vec_ids.def"
  CGA_INT_VEC_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_INT_VEC]
};
enum CGA_UINT_VEC_DATA_ENUM : int {
#include "platform/catalog/cga_uint_vec_ids.def"
  CGA_UINT_VEC_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_UINT_VEC]
};
enum CGA_STRING_VEC_DATA_ENUM : int {
#include "platform/catalog/cga_string_vec_ids.def"
  CGA_STRING_VEC_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_STRING_VEC]
};
enum CGA_FLAG_VEC_DATA_ENUM : int {
#include "platform/catalog/cga_flag_vec_ids.def"
  CGA_FLAG_VEC_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_FLAG_VEC]
};
enum CGA_INT_2D_DATA_ENUM : int {
#include "platform/catalog/cga_int_2d_ids.def"
  CGA_INT_2D_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_INT_2D]
};
enum CGA_ENUM_VEC_DATA_ENUM : int {
#include "platform/catalog/cga_enum_vec_ids.def"
  CGA_ENUM_VEC_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_ENUM_VEC]
};
enum CGA_POINTER_DATA_ENUM : int {
#include "platform/catalog/cga_pointer_ids.def"
  CGA_POINTER_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_POINTER]
};
enum CGA_OBJECT_DATA_ENUM : int {
#include "platform/catalog/cga_object_ids.def"
  CGA_OBJECT_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_OBJECT]
};
enum CGA_ITERM_VEC_DATA_ENUM : int {
#include "platform/catalog/cga_iterm_vec_ids.def"
  CGA_ITERM_VEC_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_ITERM_VEC]
};
enum CGA_OTERM_VEC_DATA_ENUM : int {
#include "platform/catalog/cga_oterm_vec_ids.def"
  CGA_OTERM_VEC_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_OTERM_VEC]
};
enum CGA_OBJECT_VEC_DATA_ENUM : int {
#include "platform/catalog/cga_object_vec_ids.def"
  CGA_OBJECT_VEC_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_OBJECT_VEC]
};
enum CGA_OBJPTR_DATA_ENUM : int {
#include "platform/catalog/cga_objptr_ids.def"
  CGA_OBJPTR_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_OBJPTR]
};
enum CGA_OBJPTR_VEC_DATA_ENUM : int {
#include "platform/catalog/cga_objptr_vec_ids.def"
  CGA_OBJPTR_VEC_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_OBJPTR_VEC]
};
enum CGA_OBJPTR_2D_DATA_ENUM : int {
#include "platform/catalog/cga_objptr_2d_ids.def"
  CGA_OBJPTR_2D_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_OBJPTR_2D]
};
enum CGA_OBJECT_BOOL_DATA_ENUM : int {
#include "platform/catalog/cga_object_bool_ids.def"
  CGA_OBJECT_BOOL_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_OBJECT_BOOL]
};
enum CGA_OBJECT_ENUM_DATA_ENUM : int {
#include "platform/catalog/cga_object_enum_ids.def"
  CGA_OBJECT_ENUM_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_OBJECT_ENUM]
};
enum CGA_OBJECT_ENUM_VEC_DATA_ENUM : int {
#include "platform/catalog/cga_object_enum_vec_ids.def"
  CGA_OBJECT_ENUM_VEC_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_OBJECT_ENUM_VEC]
};
enum CGA_OBJECT_FLOAT_DATA_ENUM : int {
#include "platform/catalog/cga_object_float_ids.def"
  CGA_OBJECT_FLOAT_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_OBJECT_FLOAT]
};
enum CGA_OBJECT_HDBID_DATA_ENUM : int {
#include "platform/catalog/cga_object_hdbid_ids.def"
  CGA_OBJECT_HDBID_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_OBJECT_HDBID]
};
enum CGA_OBJECT_INT_DATA_ENUM : int {
#include "platform/catalog/cga_object_int_ids.def"
  CGA_OBJECT_INT_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_OBJECT_INT]
};
enum CGA_OBJECT_INT_VEC_DATA_ENUM : int {
#include "platform/catalog/cga_object_int_vec_ids.def"
  CGA_OBJECT_INT_VEC_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_OBJECT_INT_VEC]
};
enum CGA_OBJECT_STRING_DATA_ENUM : int {
#include "platform/catalog/cga_object_string_ids.def"
  CGA_OBJECT_STRING_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_OBJECT_STRING]
};
enum CGA_OBJECT_UINT_DATA_ENUM : int {
#include "platform/catalog/cga_object_uint_ids.def"
  CGA_OBJECT_UINT_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_OBJECT_UINT]
};
enum CGA_OBJECT_OBJPTR_DATA_ENUM : int {
#include "platform/catalog/cga_object_objptr_ids.def"
  CGA_OBJECT_OBJPTR_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_OBJECT_OBJPTR]
};
enum CGA_OBJECT_OBJPTR_VEC_DATA_ENUM : int {
#include "platform/catalog/cga_object_objptr_vec_ids.def"
  CGA_OBJECT_OBJPTR_VEC_DATA_MAX = platform::k_cga_kind_sizes[platform::CGA_KIND_OBJECT_OBJPTR_VEC]
};
#undef CGA_ID

namespace platform {

// The kind whose data enum is E (CGA_KIND_COUNT for other types): lets typed callers name a kind
// by its enum, as cga_kind_of<CGA_BOOL_DATA_ENUM>.
template <class E>
inline constexpr CGA_KIND cga_kind_of = CGA_KIND_COUNT;
#define CGA_KIND_ROW(kind, data_enum, size, word, persistent, value_class, stem, type, accessors) \
  template <>                                                                                     \
  inline constexpr CGA_KIND cga_kind_of<data_enum> = CGA_KIND_##kind;
#include "platform/catalog/cga_kinds.def"
#undef CGA_KIND_ROW

// One named id of a kind's table.
struct CGA_ID_ROW {
  int value;
  const char* debug_name;
  const char* user_name;
  bool persistent;
};

// The data enum's name ("CGA_BOOL_DATA_ENUM"); null for a value that is not a kind.
const char* cga_kind_enum_name(CGA_KIND kind);
// The kind's text word ("bool", "hdb_name_id", "int_vector", ...); null when the kind has none.
const char* cga_kind_text(CGA_KIND kind);
// The kind of a text word or of a data enum's name; false (out untouched) when unknown.
bool cga_kind_from_text(std::string_view text, CGA_KIND* out);

// The named ids of a kind, in value order (empty for a value that is not a kind).
std::span<const CGA_ID_ROW> cga_named_ids(CGA_KIND kind);
// The row of a named id; null for an unnamed or out-of-range id.
const CGA_ID_ROW* cga_id_row(CGA_KIND kind, int id);

// Names of an id: the row's names, or "CGA_<KIND>_DATA_<n>" for an id in range without a row; the
// empty text for an id outside the kind's range.
std::string cga_id_to_debug_name(CGA_KIND kind, int id);
std::string cga_id_to_user_name(CGA_KIND kind, int id);
// The id of a debug name, a user name or a generated name "CGA_<KIND>_DATA_<n>" (accepted for
// every id in range, named or not); the kind's size when the text names no id of the kind.
int cga_id_from_name(CGA_KIND kind, std::string_view text);

// Whether an id's value is kept when a netlist is saved or exported: the row's flag, else the
// kind's default. False for an id outside the kind's range.
bool cga_is_persistent(CGA_KIND kind, int id);

}  // namespace platform

// Persistence by data enum, as the exporters ask it.
inline bool cga_is_bool_persistent(CGA_BOOL_DATA_ENUM id) {
  return platform::cga_is_persistent(platform::CGA_KIND_BOOL, id);
}
inline bool cga_is_int_persistent(CGA_INT_DATA_ENUM id) {
  return platform::cga_is_persistent(platform::CGA_KIND_INT, id);
}
inline bool cga_is_uint_persistent(CGA_UINT_DATA_ENUM id) {
  return platform::cga_is_persistent(platform::CGA_KIND_UINT, id);
}
inline bool cga_is_qword_persistent(CGA_QWORD_DATA_ENUM id) {
  return platform::cga_is_persistent(platform::CGA_KIND_QWORD, id);
}
inline bool cga_is_string_persistent(CGA_STRING_DATA_ENUM id) {
  return platform::cga_is_persistent(platform::CGA_KIND_STRING, id);
}
inline bool cga_is_time_persistent(CGA_TIME_DATA_ENUM id) {
  return platform::cga_is_persistent(platform::CGA_KIND_TIME, id);
}
inline bool cga_is_enum_persistent(CGA_ENUM_DATA_ENUM id) {
  return platform::cga_is_persistent(platform::CGA_KIND_ENUM, id);
}
inline bool cga_is_bitvec_persistent(CGA_BITVEC_DATA_ENUM id) {
  return platform::cga_is_persistent(platform::CGA_KIND_BITVEC, id);
}
inline bool cga_is_flag_persistent(CGA_FLAG_DATA_ENUM id) {
  return platform::cga_is_persistent(platform::CGA_KIND_FLAG, id);
}
inline bool cga_is_lutmask_persistent(CGA_LUTMASK_DATA_ENUM id) {
  return platform::cga_is_persistent(platform::CGA_KIND_LUTMASK, id);
}
inline bool cga_is_hdbid_persistent(CGA_HDBID_DATA_ENUM id) {
  return platform::cga_is_persistent(platform::CGA_KIND_HDBID, id);
}
inline bool cga_is_int_vec_persistent(CGA_INT_VEC_DATA_ENUM id) {
  return platform::cga_is_persistent(platform::CGA_KIND_INT_VEC, id);
}
inline bool cga_is_uint_vec_persistent(CGA_UINT_VEC_DATA_ENUM id) {
  return platform::cga_is_persistent(platform::CGA_KIND_UINT_VEC, id);
}
inline bool cga_is_string_vec_persistent(CGA_STRING_VEC_DATA_ENUM id) {
  return platform::cga_is_persistent(platform::CGA_KIND_STRING_VEC, id);
}
inline bool cga_is_flag_vec_persistent(CGA_FLAG_VEC_DATA_ENUM id) {
  return platform::cga_is_persistent(platform::CGA_KIND_FLAG_VEC, id);
}
inline bool cga_is_int_2d_persistent(CGA_INT_2D_DATA_ENUM id) {
  return platform::cga_is_persistent(platform::CGA_KIND_INT_2D, id);
}
