// Attribute objects (CGA_OBJECT): structured attribute values with typed fields, kept on atoms under
// the object attribute ids, and the temporary atom of a type (CGA_TEMPORARY_ATOM).
#pragma once

// Overview
//   An object has a type number and fields named by the object-field data enums
//   (CGA_OBJECT_BOOL_DATA_ENUM, ...). Field getters follow the attribute rule: true and the value when
//   the object has the field, false and the out value untouched otherwise. Object-pointer fields hold
//   objects that the object owns.
//       CGA_OBJECT object(2);
//       object.set_int_data(CGA_OBJECT_INT_DATA_ENUM(4), 17);
//       cga->set_object_data(atom, CGA_OBJECT_DATA_ENUM(1), object);
//       std::unique_ptr<CGA_OBJECT> copy = cga->create_object(atom, CGA_OBJECT_DATA_ENUM(1));
//   An atom keeps an object as its text (to_text: a JSON document, see docs/formats.md), so objects
//   travel with the atom's other attributes and are saved in snapshots. from_text reads such a text
//   and refuses anything else, so a damaged file yields no object rather than a wrong one.
//
// Invariants
//   - Field ids lie in their kind's range; floats are finite; an object-pointer field holds an object.
//   - to_text then from_text gives an equal object; equal objects give the same text.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/catalog/cga_data_ids.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/symbols/ktl_enum.h"

class CGA_OBJECT {
 public:
  explicit CGA_OBJECT(int object_type = 0);
  CGA_OBJECT(const CGA_OBJECT& other);
  CGA_OBJECT& operator=(const CGA_OBJECT& other);
  CGA_OBJECT(CGA_OBJECT&&) noexcept;
  CGA_OBJECT& operator=(CGA_OBJECT&&) noexcept;
  ~CGA_OBJECT();

  int get_object_type() const { return m_object_type; }
  void set_object_type(int object_type) { m_object_type = object_type; }

  bool get_bool_data(CGA_OBJECT_BOOL_DATA_ENUM id, bool* out) const;
  bool set_bool_data(CGA_OBJECT_BOOL_DATA_ENUM id, bool value);
  bool get_enum_data(CGA_OBJECT_ENUM_DATA_ENUM id, int* out) const;
  // Sets the holder's value and keeps its translator.
  bool get_enum_data(CGA_OBJECT_ENUM_DATA_ENUM id, KTL_ENUM_BASE* out) const;
  bool set_enum_data(CGA_OBJECT_ENUM_DATA_ENUM id, int value);
  // Floats must be finite.
  bool get_float_data(CGA_OBJECT_FLOAT_DATA_ENUM id, double* out) const;
  bool set_float_data(CGA_OBJECT_FLOAT_DATA_ENUM id, double value);
  bool get_hdbid_data(CGA_OBJECT_HDBID_DATA_ENUM id, unsigned* out) const;
  bool set_hdbid_data(CGA_OBJECT_HDBID_DATA_ENUM id, unsigned value);
  bool get_int_data(CGA_OBJECT_INT_DATA_ENUM id, int* out) const;
  bool set_int_data(CGA_OBJECT_INT_DATA_ENUM id, int value);
  bool get_string_data(CGA_OBJECT_STRING_DATA_ENUM id, std::string* out) const;
  bool set_string_data(CGA_OBJECT_STRING_DATA_ENUM id, const std::string& value);
  bool get_uint_data(CGA_OBJECT_UINT_DATA_ENUM id, unsigned* out) const;
  bool set_uint_data(CGA_OBJECT_UINT_DATA_ENUM id, unsigned value);

  bool size_of_enum_vec(CGA_OBJECT_ENUM_VEC_DATA_ENUM id, unsigned* out) const;
  bool get_enum_vec_data(CGA_OBJECT_ENUM_VEC_DATA_ENUM id, unsigned index, int* out) const;
  bool set_enum_vec(CGA_OBJECT_ENUM_VEC_DATA_ENUM id, const std::vector<int>& value);
  bool size_of_int_vec(CGA_OBJECT_INT_VEC_DATA_ENUM id, unsigned* out) const;
  bool get_int_vec_data(CGA_OBJECT_INT_VEC_DATA_ENUM id, unsigned index, int* out) const;
  bool set_int_vec(CGA_OBJECT_INT_VEC_DATA_ENUM id, const std::vector<int>& value);

  // The held object, owned by this one; valid until the field is set again or this object goes.
  bool get_objptr_data(CGA_OBJECT_OBJPTR_DATA_ENUM id, const CGA_OBJECT** out) const;
  bool set_objptr_data(CGA_OBJECT_OBJPTR_DATA_ENUM id, const CGA_OBJECT& value);
  bool size_of_objptr_vec(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM id, unsigned* out) const;
  bool get_objptr_vec_data(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM id, unsigned index, const CGA_OBJECT** out) const;
  bool set_objptr_vec(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM id, const std::vector<CGA_OBJECT>& value);

  // Removes a field of any kind by number; false when it was not set.
  bool clear_data(platform::CGA_KIND kind, int id);
  // The set field ids of a kind in increasing order.
  std::vector<int> get_data_ids(platform::CGA_KIND kind) const;

  std::string to_text() const;
  // The object a text describes; nothing when the text is not one (see docs/formats.md).
  static std::optional<CGA_OBJECT> from_text(std::string_view text);

  bool operator==(const CGA_OBJECT& other) const;

  // The field maps; opaque outside the object's own source.
  struct FIELDS;

 private:
  friend struct CGA_OBJECT_ACCESS;
  FIELDS& fields();
  int m_object_type;
  std::unique_ptr<FIELDS> m_fields;  // null while the object has no field
};

// An atom of a given type in a netlist of its own, made to learn what the type has; the owner
// deletes both.
class CGA_TEMPORARY_ATOM {
 public:
  CGA_TEMPORARY_ATOM() : m_netlist("cga_temporary_atom") {}
  CDB_ATOM_NODE* get() const { return m_atom; }
  CDB_ATOM_NODE* operator->() const { return m_atom; }

 private:
  friend class CGA_INTERFACE;
  CDB_ATOM_NETLIST m_netlist;
  CDB_ATOM_NODE* m_atom = nullptr;
};
