// Typed access to the attributes of atoms: CGA_INTERFACE (one object per device family, the current
// one from cga_current_interface()), and the schemas that say which ids an atom type defines.
#pragma once

// Overview
//   Every call names the atom, the attribute by its data-enum id and an out value or a new value:
//       CGA_INTERFACE* cga = cga_init_for(family);          // once, when the family is known
//       cga->set_bool_data(atom, CGA_BOOL_IS_LATCH, true);
//       bool latch = false;                                 // the caller's preset
//       cga->get_bool_data(atom, CGA_BOOL_IS_LATCH, &latch);
//   Getters return true and the value when the atom has the attribute; otherwise false, and the out
//   value is left exactly as it was. Setters return true when the value was stored; they refuse
//   (false, nothing changed) a null atom, an id outside the kind's range, an id the atom's type does
//   not define (only when the type has a schema: types without one accept every id of the range),
//   and values the kind cannot hold (see each setter). clear_* removes a value and tells whether
//   there was one; has_* tells whether the getter would succeed.
//
//   Vector kinds have a length query (size_of_*), element getters and setters by index, and whole-
//   vector get and set. set_size_of_* makes the attribute when missing and pads with zero or empty
//   elements; an element setter needs the element to exist already.
//
// Schemas
//   platform::cga_define_ids(type, kind, {ids}) declares ids a type defines; the first call for a
//   type gives it a schema, after which its atoms accept only declared ids (of every kind). The
//   schema keeps the order of declaration across kinds (cga_defined_params). Define
//   schemas while loading, before atoms of the type are written. Schemas are process-wide and safe
//   to read from many threads.
//
// Families
//   cga_init_for(family) makes (once per family number) and selects that family's interface;
//   cga_current_interface() is null until a family is selected. platform::CGA_SCOPED_FAMILY selects
//   one for a scope and restores the previous choice, for tests. Interfaces live until the process
//   ends, so a pointer to one stays valid.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/base/big_time.h"
#include "platform/catalog/cdb_atom_types.h"
#include "platform/catalog/cga_data_ids.h"

class CDB_ATOM_NODE;
class CDB_LUTMASK;
class CGA_OBJECT;
class CGA_TEMPORARY_ATOM;
class KTL_ENUM_BASE;
class KTL_ENUM_FLAG;

class CGA_INTERFACE {
 public:
  explicit CGA_INTERFACE(int family) : m_family(family) {}
  CGA_INTERFACE(const CGA_INTERFACE&) = delete;
  CGA_INTERFACE& operator=(const CGA_INTERFACE&) = delete;

  int get_family() const { return m_family; }

  // The accessors the kinds table generates (accessor column WORD, BOXED, VECTOR, and clear_/has_
  // of OWN), for a kind with stem S, data enum E and value type T:
  //   WORD, BOXED: get_S_data(atom, E, T* out), set_S_data(atom, E, T value)
  //   VECTOR:      size_of_S(atom, E, unsigned* out), get_S_data(atom, E, index, T* out),
  //                get_S(atom, E, std::vector<T>* out), set_size_of_S(atom, E, count),
  //                set_S_data(atom, E, index, const T&), set_S(atom, E, const std::vector<T>&)
  //   all but NONE: clear_S_data(atom, E), has_S_data(atom, E)
  // Values by kind: an enum is an int of the attribute's value enum; an hdbid is the id of a
  // hierarchy instance name; a pointer is a 64-bit value the store does not interpret, never
  // persistent; element i of a bitvec is bit i; flag_vec elements are bit vectors.
#define CGA_DECLARE_CLEAR_HAS(data_enum, stem)                       \
  bool clear_##stem##_data(CDB_ATOM_NODE* atom, data_enum id) const; \
  bool has_##stem##_data(const CDB_ATOM_NODE* atom, data_enum id) const;
#define CGA_DECLARE_WORD(data_enum, stem, type)                                     \
  bool get_##stem##_data(const CDB_ATOM_NODE* atom, data_enum id, type* out) const; \
  bool set_##stem##_data(CDB_ATOM_NODE* atom, data_enum id, type value) const;      \
  CGA_DECLARE_CLEAR_HAS(data_enum, stem)
#define CGA_DECLARE_BOXED(data_enum, stem, type)                                      \
  bool get_##stem##_data(const CDB_ATOM_NODE* atom, data_enum id, type* out) const;   \
  bool set_##stem##_data(CDB_ATOM_NODE* atom, data_enum id, const type& value) const; \
  CGA_DECLARE_CLEAR_HAS(data_enum, stem)
#define CGA_DECLARE_VECTOR(data_enum, stem, type)                                                     \
  bool size_of_##stem(const CDB_ATOM_NODE* atom, data_enum id, unsigned* out) const;                  \
  bool get_##stem##_data(const CDB_ATOM_NODE* atom, data_enum id, unsigned index, type* out) const;   \
  bool get_##stem(const CDB_ATOM_NODE* atom, data_enum id, std::vector<type>* out) const;             \
  bool set_size_of_##stem(CDB_ATOM_NODE* atom, data_enum id, unsigned count) const;                   \
  bool set_##stem##_data(CDB_ATOM_NODE* atom, data_enum id, unsigned index, const type& value) const; \
  bool set_##stem(CDB_ATOM_NODE* atom, data_enum id, const std::vector<type>& value) const;           \
  CGA_DECLARE_CLEAR_HAS(data_enum, stem)
#define CGA_DECLARE_OWN(data_enum, stem, type) CGA_DECLARE_CLEAR_HAS(data_enum, stem)
#define CGA_DECLARE_NONE(data_enum, stem, type)
#define CGA_KIND_ROW(kind, data_enum, size, word, persistent, value_class, stem, type, accessors) \
  CGA_DECLARE_##accessors(data_enum, stem, type)
#include "platform/catalog/cga_kinds.def"
#undef CGA_KIND_ROW
#undef CGA_DECLARE_NONE
#undef CGA_DECLARE_OWN
#undef CGA_DECLARE_VECTOR
#undef CGA_DECLARE_BOXED
#undef CGA_DECLARE_WORD
#undef CGA_DECLARE_CLEAR_HAS

  // The enum holder forms: the getter sets the holder's value and keeps its translator.
  bool get_enum_data(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id, KTL_ENUM_BASE* out) const;
  bool set_enum_data(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id, const KTL_ENUM_BASE& value) const;

  // A time without a unit (BIG_TIME's "no value") is refused.
  bool get_time_data(const CDB_ATOM_NODE* atom, CGA_TIME_DATA_ENUM id, BIG_TIME* out) const;
  bool set_time_data(CDB_ATOM_NODE* atom, CGA_TIME_DATA_ENUM id, const BIG_TIME& value) const;

  // A flag set keeps its flag count (93 for the RAM flags). Read into a KTL_ENUM_FLAG, the set
  // replaces the holder's flags; written from one, flag_count gives the count, and a flag set at or
  // above it is refused rather than dropped.
  bool get_flag_data(const CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM id, KTL_ENUM_FLAG* out) const;
  bool set_flag_data(CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM id, const KTL_ENUM_FLAG& value,
                     unsigned flag_count) const;
  // The set as 32-bit words (flag f at bit f % 32 of word f / 32), without allocating on a read;
  // flags beyond word_count words are not reported. The setter refuses bits at or above flag_count.
  bool get_flag_words(const CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM id, uint32_t* words,
                      unsigned word_count) const;
  bool set_flag_words(CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM id, const uint32_t* words,
                      unsigned flag_count) const;

  // A LUT mask: the input count (at most CDB_LUTMASK::max_num_inputs) and the truth table, whose
  // bits above the 2^inputs meaningful ones must be zero; other pairs are refused.
  bool get_lutmask_data(const CDB_ATOM_NODE* atom, CGA_LUTMASK_DATA_ENUM id, CDB_LUTMASK* out) const;
  bool get_lutmask_data(const CDB_ATOM_NODE* atom, CGA_LUTMASK_DATA_ENUM id, unsigned* inputs,
                        uint64_t* mask) const;
  bool set_lutmask_data(CDB_ATOM_NODE* atom, CGA_LUTMASK_DATA_ENUM id, const CDB_LUTMASK& value) const;
  bool set_lutmask_data(CDB_ATOM_NODE* atom, CGA_LUTMASK_DATA_ENUM id, unsigned inputs, uint64_t mask) const;

  // Rows of int, each row its own length.
  bool size_of_int_2d(const CDB_ATOM_NODE* atom, CGA_INT_2D_DATA_ENUM id, unsigned* rows) const;
  bool size_of_int_2d(const CDB_ATOM_NODE* atom, CGA_INT_2D_DATA_ENUM id, unsigned row,
                      unsigned* length) const;
  bool get_int_2d_data(const CDB_ATOM_NODE* atom, CGA_INT_2D_DATA_ENUM id, unsigned row, unsigned column,
                       int* out) const;
  bool get_int_2d(const CDB_ATOM_NODE* atom, CGA_INT_2D_DATA_ENUM id,
                  std::vector<std::vector<int>>* out) const;
  bool set_size_of_int_2d(CDB_ATOM_NODE* atom, CGA_INT_2D_DATA_ENUM id, unsigned rows) const;
  // Sizes an existing row.
  bool set_size_of_int_2d(CDB_ATOM_NODE* atom, CGA_INT_2D_DATA_ENUM id, unsigned row, unsigned length) const;
  bool set_int_2d_data(CDB_ATOM_NODE* atom, CGA_INT_2D_DATA_ENUM id, unsigned row, unsigned column,
                       int value) const;
  bool set_int_2d(CDB_ATOM_NODE* atom, CGA_INT_2D_DATA_ENUM id,
                  const std::vector<std::vector<int>>& value) const;

  // Any kind by number: whether the atom has the value, removing it, and the set ids of a kind in
  // increasing order (empty for kinds the atoms do not carry).
  bool has_data(const CDB_ATOM_NODE* atom, platform::CGA_KIND kind, int id) const;
  bool clear_data(CDB_ATOM_NODE* atom, platform::CGA_KIND kind, int id) const;
  std::vector<int> get_data_ids(const CDB_ATOM_NODE* atom, platform::CGA_KIND kind) const;

  // Object attributes (cga_object.h). The getter fills *out from the atom's object; create_object
  // gives a copy the caller owns, null when the atom lacks the attribute or keeps no object there.
  bool get_object_data(const CDB_ATOM_NODE* atom, CGA_OBJECT_DATA_ENUM id, CGA_OBJECT* out) const;
  std::unique_ptr<CGA_OBJECT> create_object(const CDB_ATOM_NODE* atom, CGA_OBJECT_DATA_ENUM id) const;
  bool set_object_data(CDB_ATOM_NODE* atom, CGA_OBJECT_DATA_ENUM id, const CGA_OBJECT& value) const;
  bool clear_object_data(CDB_ATOM_NODE* atom, CGA_OBJECT_DATA_ENUM id) const;
  bool has_object_data(const CDB_ATOM_NODE* atom, CGA_OBJECT_DATA_ENUM id) const;

  // An atom of the type, owned by the caller, to learn what atoms of the type have: the ports of the
  // type's primitive (every bit of each port) and every attribute the type's schema declares, at an
  // empty value (none for a type without a schema). Null for a value that is no atom type.
  std::unique_ptr<CGA_TEMPORARY_ATOM> create_temporary_atom(CDB_ATOM_TYPE type) const;

 private:
  int m_family;
};

// The interface of the current family; null until cga_init_for has selected one.
CGA_INTERFACE* cga_current_interface();
// Selects the family's interface (made on first use) and returns it; a negative family is refused:
// null, and the current choice stays.
CGA_INTERFACE* cga_init_for(int family);

namespace platform {

// Schemas of atom types. Defining adds ids to the type's schema (making the schema when the type
// has none) and is all or nothing: false, nothing changed, when the type is negative or above the
// atom-type range of the store (65535) or any id lies outside the kind's range.
bool cga_define_ids(CDB_ATOM_TYPE type, CGA_KIND kind, std::span<const int> ids);
inline bool cga_define_ids(CDB_ATOM_TYPE type, CGA_KIND kind, std::initializer_list<int> ids) {
  return cga_define_ids(type, kind, std::span<const int>(ids.begin(), ids.size()));
}
bool cga_has_schema(CDB_ATOM_TYPE type);
// Whether atoms of the type take the id: in the kind's range and, when the type has a schema,
// declared in it.
bool cga_is_defined(CDB_ATOM_TYPE type, CGA_KIND kind, int id);
// The declared ids of a kind in increasing order (empty without a schema).
std::vector<int> cga_defined_ids(CDB_ATOM_TYPE type, CGA_KIND kind);
// One declared attribute of a type's schema.
struct CGA_SCHEMA_PARAM {
  CGA_KIND kind;
  int id;
  bool operator==(const CGA_SCHEMA_PARAM&) const = default;
};
// Every declared attribute of the type once, in the order the schema declared them, across kinds
// (the order of the type's definition); empty without a schema.
std::vector<CGA_SCHEMA_PARAM> cga_defined_params(CDB_ATOM_TYPE type);
// Drops the type's schema; its atoms accept every id again.
void cga_clear_schema(CDB_ATOM_TYPE type);

// Selects a family's interface for the lifetime of the object, then restores the previous choice. A
// negative family (DEV_FAMILY_INVALID) selects none: no interface is current in the scope.
class CGA_SCOPED_FAMILY {
 public:
  explicit CGA_SCOPED_FAMILY(int family);
  ~CGA_SCOPED_FAMILY();
  CGA_SCOPED_FAMILY(const CGA_SCOPED_FAMILY&) = delete;
  CGA_SCOPED_FAMILY& operator=(const CGA_SCOPED_FAMILY&) = delete;
  CGA_INTERFACE* get() const { return m_interface; }

 private:
  CGA_INTERFACE* m_previous;
  CGA_INTERFACE* m_interface;
};

}  // namespace platform
