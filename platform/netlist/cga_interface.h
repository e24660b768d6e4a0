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
//   type gives it a schema, after which its atoms accept only declared ids (of every kind). Define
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

  bool get_bool_data(const CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM id, bool* out) const;
  bool set_bool_data(CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM id, bool value) const;
  bool clear_bool_data(CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM id) const;
  bool has_bool_data(const CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM id) const;

  bool get_int_data(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM id, int* out) const;
  bool set_int_data(CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM id, int value) const;
  bool clear_int_data(CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM id) const;
  bool has_int_data(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM id) const;

  bool get_uint_data(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM id, unsigned* out) const;
  bool set_uint_data(CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM id, unsigned value) const;
  bool clear_uint_data(CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM id) const;
  bool has_uint_data(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM id) const;

  bool get_qword_data(const CDB_ATOM_NODE* atom, CGA_QWORD_DATA_ENUM id, uint64_t* out) const;
  bool set_qword_data(CDB_ATOM_NODE* atom, CGA_QWORD_DATA_ENUM id, uint64_t value) const;
  bool clear_qword_data(CDB_ATOM_NODE* atom, CGA_QWORD_DATA_ENUM id) const;
  bool has_qword_data(const CDB_ATOM_NODE* atom, CGA_QWORD_DATA_ENUM id) const;

  // An enum value is an int of the attribute's value enum; the holder form sets the holder's value
  // and keeps its translator.
  bool get_enum_data(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id, int* out) const;
  bool get_enum_data(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id, KTL_ENUM_BASE* out) const;
  bool set_enum_data(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id, int value) const;
  bool set_enum_data(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id, const KTL_ENUM_BASE& value) const;
  bool clear_enum_data(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id) const;
  bool has_enum_data(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id) const;

  // A time without a unit (BIG_TIME's "no value") is refused.
  bool get_time_data(const CDB_ATOM_NODE* atom, CGA_TIME_DATA_ENUM id, BIG_TIME* out) const;
  bool set_time_data(CDB_ATOM_NODE* atom, CGA_TIME_DATA_ENUM id, const BIG_TIME& value) const;
  bool clear_time_data(CDB_ATOM_NODE* atom, CGA_TIME_DATA_ENUM id) const;
  bool has_time_data(const CDB_ATOM_NODE* atom, CGA_TIME_DATA_ENUM id) const;

  bool get_string_data(const CDB_ATOM_NODE* atom, CGA_STRING_DATA_ENUM id, std::string* out) const;
  bool set_string_data(CDB_ATOM_NODE* atom, CGA_STRING_DATA_ENUM id, const std::string& value) const;
  bool clear_string_data(CDB_ATOM_NODE* atom, CGA_STRING_DATA_ENUM id) const;
  bool has_string_data(const CDB_ATOM_NODE* atom, CGA_STRING_DATA_ENUM id) const;

  // A flag set keeps its flag count (93 for the RAM flags). Read into a KTL_ENUM_FLAG, the set
  // replaces the holder's flags; written from one, flag_count gives the count, and a flag set at or
  // above it is refused rather than dropped.
  bool get_flag_data(const CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM id, std::vector<bool>* out) const;
  bool get_flag_data(const CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM id, KTL_ENUM_FLAG* out) const;
  bool set_flag_data(CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM id, const std::vector<bool>& value) const;
  bool set_flag_data(CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM id, const KTL_ENUM_FLAG& value,
                     unsigned flag_count) const;
  // The set as 32-bit words (flag f at bit f % 32 of word f / 32), without allocating on a read;
  // flags beyond word_count words are not reported. The setter refuses bits at or above flag_count.
  bool get_flag_words(const CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM id, uint32_t* words, unsigned word_count) const;
  bool set_flag_words(CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM id, const uint32_t* words, unsigned flag_count) const;
  bool clear_flag_data(CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM id) const;
  bool has_flag_data(const CDB_ATOM_NODE* atom, CGA_FLAG_DATA_ENUM id) const;

  // The id of a hierarchy instance name.
  bool get_hdbid_data(const CDB_ATOM_NODE* atom, CGA_HDBID_DATA_ENUM id, unsigned* out) const;
  bool set_hdbid_data(CDB_ATOM_NODE* atom, CGA_HDBID_DATA_ENUM id, unsigned value) const;
  bool clear_hdbid_data(CDB_ATOM_NODE* atom, CGA_HDBID_DATA_ENUM id) const;
  bool has_hdbid_data(const CDB_ATOM_NODE* atom, CGA_HDBID_DATA_ENUM id) const;

  // A 64-bit value the store does not interpret; never persistent.
  bool get_pointer_data(const CDB_ATOM_NODE* atom, CGA_POINTER_DATA_ENUM id, uint64_t* out) const;
  bool set_pointer_data(CDB_ATOM_NODE* atom, CGA_POINTER_DATA_ENUM id, uint64_t value) const;
  bool clear_pointer_data(CDB_ATOM_NODE* atom, CGA_POINTER_DATA_ENUM id) const;
  bool has_pointer_data(const CDB_ATOM_NODE* atom, CGA_POINTER_DATA_ENUM id) const;

  // Element i is bit i.
  bool get_bitvec_data(const CDB_ATOM_NODE* atom, CGA_BITVEC_DATA_ENUM id, std::vector<bool>* out) const;
  bool set_bitvec_data(CDB_ATOM_NODE* atom, CGA_BITVEC_DATA_ENUM id, const std::vector<bool>& value) const;
  bool clear_bitvec_data(CDB_ATOM_NODE* atom, CGA_BITVEC_DATA_ENUM id) const;
  bool has_bitvec_data(const CDB_ATOM_NODE* atom, CGA_BITVEC_DATA_ENUM id) const;

  // A LUT mask: the input count (at most CDB_LUTMASK::max_num_inputs) and the truth table, whose
  // bits above the 2^inputs meaningful ones must be zero; other pairs are refused.
  bool get_lutmask_data(const CDB_ATOM_NODE* atom, CGA_LUTMASK_DATA_ENUM id, CDB_LUTMASK* out) const;
  bool get_lutmask_data(const CDB_ATOM_NODE* atom, CGA_LUTMASK_DATA_ENUM id, unsigned* inputs,
                        uint64_t* mask) const;
  bool set_lutmask_data(CDB_ATOM_NODE* atom, CGA_LUTMASK_DATA_ENUM id, const CDB_LUTMASK& value) const;
  bool set_lutmask_data(CDB_ATOM_NODE* atom, CGA_LUTMASK_DATA_ENUM id, unsigned inputs, uint64_t mask) const;
  bool clear_lutmask_data(CDB_ATOM_NODE* atom, CGA_LUTMASK_DATA_ENUM id) const;
  bool has_lutmask_data(const CDB_ATOM_NODE* atom, CGA_LUTMASK_DATA_ENUM id) const;

  bool size_of_int_vec(const CDB_ATOM_NODE* atom, CGA_INT_VEC_DATA_ENUM id, unsigned* out) const;
  bool get_int_vec_data(const CDB_ATOM_NODE* atom, CGA_INT_VEC_DATA_ENUM id, unsigned index, int* out) const;
  bool get_int_vec(const CDB_ATOM_NODE* atom, CGA_INT_VEC_DATA_ENUM id, std::vector<int>* out) const;
  bool set_size_of_int_vec(CDB_ATOM_NODE* atom, CGA_INT_VEC_DATA_ENUM id, unsigned count) const;
  bool set_int_vec_data(CDB_ATOM_NODE* atom, CGA_INT_VEC_DATA_ENUM id, unsigned index, int value) const;
  bool set_int_vec(CDB_ATOM_NODE* atom, CGA_INT_VEC_DATA_ENUM id, const std::vector<int>& value) const;
  bool clear_int_vec_data(CDB_ATOM_NODE* atom, CGA_INT_VEC_DATA_ENUM id) const;
  bool has_int_vec_data(const CDB_ATOM_NODE* atom, CGA_INT_VEC_DATA_ENUM id) const;

  bool size_of_uint_vec(const CDB_ATOM_NODE* atom, CGA_UINT_VEC_DATA_ENUM id, unsigned* out) const;
  bool get_uint_vec_data(const CDB_ATOM_NODE* atom, CGA_UINT_VEC_DATA_ENUM id, unsigned index,
                         unsigned* out) const;
  bool get_uint_vec(const CDB_ATOM_NODE* atom, CGA_UINT_VEC_DATA_ENUM id, std::vector<unsigned>* out) const;
  bool set_size_of_uint_vec(CDB_ATOM_NODE* atom, CGA_UINT_VEC_DATA_ENUM id, unsigned count) const;
  bool set_uint_vec_data(CDB_ATOM_NODE* atom, CGA_UINT_VEC_DATA_ENUM id, unsigned index,
                         unsigned value) const;
  bool set_uint_vec(CDB_ATOM_NODE* atom, CGA_UINT_VEC_DATA_ENUM id, const std::vector<unsigned>& value) const;
  bool clear_uint_vec_data(CDB_ATOM_NODE* atom, CGA_UINT_VEC_DATA_ENUM id) const;
  bool has_uint_vec_data(const CDB_ATOM_NODE* atom, CGA_UINT_VEC_DATA_ENUM id) const;

  bool size_of_enum_vec(const CDB_ATOM_NODE* atom, CGA_ENUM_VEC_DATA_ENUM id, unsigned* out) const;
  bool get_enum_vec_data(const CDB_ATOM_NODE* atom, CGA_ENUM_VEC_DATA_ENUM id, unsigned index,
                         int* out) const;
  bool get_enum_vec(const CDB_ATOM_NODE* atom, CGA_ENUM_VEC_DATA_ENUM id, std::vector<int>* out) const;
  bool set_size_of_enum_vec(CDB_ATOM_NODE* atom, CGA_ENUM_VEC_DATA_ENUM id, unsigned count) const;
  bool set_enum_vec_data(CDB_ATOM_NODE* atom, CGA_ENUM_VEC_DATA_ENUM id, unsigned index, int value) const;
  bool set_enum_vec(CDB_ATOM_NODE* atom, CGA_ENUM_VEC_DATA_ENUM id, const std::vector<int>& value) const;
  bool clear_enum_vec_data(CDB_ATOM_NODE* atom, CGA_ENUM_VEC_DATA_ENUM id) const;
  bool has_enum_vec_data(const CDB_ATOM_NODE* atom, CGA_ENUM_VEC_DATA_ENUM id) const;

  bool size_of_string_vec(const CDB_ATOM_NODE* atom, CGA_STRING_VEC_DATA_ENUM id, unsigned* out) const;
  bool get_string_vec_data(const CDB_ATOM_NODE* atom, CGA_STRING_VEC_DATA_ENUM id, unsigned index,
                           std::string* out) const;
  bool get_string_vec(const CDB_ATOM_NODE* atom, CGA_STRING_VEC_DATA_ENUM id,
                      std::vector<std::string>* out) const;
  bool set_size_of_string_vec(CDB_ATOM_NODE* atom, CGA_STRING_VEC_DATA_ENUM id, unsigned count) const;
  bool set_string_vec_data(CDB_ATOM_NODE* atom, CGA_STRING_VEC_DATA_ENUM id, unsigned index,
                           const std::string& value) const;
  bool set_string_vec(CDB_ATOM_NODE* atom, CGA_STRING_VEC_DATA_ENUM id,
                      const std::vector<std::string>& value) const;
  bool clear_string_vec_data(CDB_ATOM_NODE* atom, CGA_STRING_VEC_DATA_ENUM id) const;
  bool has_string_vec_data(const CDB_ATOM_NODE* atom, CGA_STRING_VEC_DATA_ENUM id) const;

  // Elements are bit vectors.
  bool size_of_flag_vec(const CDB_ATOM_NODE* atom, CGA_FLAG_VEC_DATA_ENUM id, unsigned* out) const;
  bool get_flag_vec_data(const CDB_ATOM_NODE* atom, CGA_FLAG_VEC_DATA_ENUM id, unsigned index,
                         std::vector<bool>* out) const;
  bool get_flag_vec(const CDB_ATOM_NODE* atom, CGA_FLAG_VEC_DATA_ENUM id,
                    std::vector<std::vector<bool>>* out) const;
  bool set_size_of_flag_vec(CDB_ATOM_NODE* atom, CGA_FLAG_VEC_DATA_ENUM id, unsigned count) const;
  bool set_flag_vec_data(CDB_ATOM_NODE* atom, CGA_FLAG_VEC_DATA_ENUM id, unsigned index,
                         const std::vector<bool>& value) const;
  bool set_flag_vec(CDB_ATOM_NODE* atom, CGA_FLAG_VEC_DATA_ENUM id,
                    const std::vector<std::vector<bool>>& value) const;
  bool clear_flag_vec_data(CDB_ATOM_NODE* atom, CGA_FLAG_VEC_DATA_ENUM id) const;
  bool has_flag_vec_data(const CDB_ATOM_NODE* atom, CGA_FLAG_VEC_DATA_ENUM id) const;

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
  bool clear_int_2d_data(CDB_ATOM_NODE* atom, CGA_INT_2D_DATA_ENUM id) const;
  bool has_int_2d_data(const CDB_ATOM_NODE* atom, CGA_INT_2D_DATA_ENUM id) const;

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
// Drops the type's schema; its atoms accept every id again.
void cga_clear_schema(CDB_ATOM_TYPE type);

// Selects a family's interface for the lifetime of the object, then restores the previous choice.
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
