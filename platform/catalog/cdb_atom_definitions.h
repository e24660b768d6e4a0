// The atom-type catalogue: one CDB_ATOM_DEFINITION per atom type (name, basic type, device element
// name, kinds, WYSIWYG primitive), the debug-name translator DBS_TRANSLATOR, and the small netlist
// enums of cdb_netlist_enums.h.
#pragma once

// Overview
//   CDB_ATOM_DEFINITIONS::get_instance() is the process-wide catalogue. It holds a definition for
//   every row of cdb_atom_types.def and for every purely dynamic atom type, the kind that each
//   dynamic WYSIWYG primitive brings with it (platform::wys_register_dynamic). Dynamic atom types
//   take the values after the largest static one, in registration order.
//
//   WYSIWYG mapping: a static atom type v below 388 is the atom type of static primitive v when
//   both occupy the same device element (the generic element counting as one element), as the
//   numbering of the catalogue does throughout (9 and 45 are logic cells both as atom types and as
//   primitives). A type above 387 with a row in wys_type_primitives.def has that primitive. Other
//   static atom types (the blackbox, the generic PLL, the other types above 387) have no primitive.
//   A dynamic atom type has its dynamic primitive.
//
// Invariants
//   - definitions are never removed or changed; pointers to them stay valid for the life of the
//     process; reads are safe from many threads, also while another thread registers.

#include <memory>
#include <string>
#include <string_view>

#include "platform/catalog/cdb_atom_types.h"
#include "platform/catalog/cdb_netlist_enums.h"
#include "platform/catalog/wys_primitives.h"

class CDB_ATOM_DEFINITION {
 public:
  CDB_ATOM_TYPE get_atom_type() const { return m_type; }
  // The enumerator name ("CDB_ATOM_DRAVON_FF_ENUM"), or the name a dynamic type was registered with.
  const char* get_name() const { return m_name.c_str(); }
  // The debug name ("DRAVON_FF"; a dynamic type's name in upper case).
  const char* get_debug_name() const { return m_debug_name.c_str(); }
  // The device element name of the atom type ("FF"; "GENERIC" for the generic element).
  const char* get_dev_element() const { return m_dev_element.c_str(); }
  CDB_ATOM_BASIC_TYPE get_basic_type() const { return m_basic_type; }
  CDB_ATOM_KIND_SET get_kinds() const { return m_kinds; }
  bool has_kind(CDB_ATOM_KIND kind) const { return (m_kinds >> kind) & 1u; }
  // The WYSIWYG primitive of the atom type; dsym_get_max_cve_dodiwyg_type() when it has none.
  CVE_DODIWYG_TYPE get_wysiwyg_type() const;
  bool has_wysiwyg_type() const { return m_wysiwyg >= 0; }
  bool is_pure_dynamic() const { return m_pure_dynamic; }

  CDB_ATOM_DEFINITION(CDB_ATOM_TYPE type, std::string name, std::string debug_name, std::string dev_element,
                      CDB_ATOM_BASIC_TYPE basic_type, CDB_ATOM_KIND_SET kinds, int wysiwyg,
                      bool pure_dynamic);

 private:
  CDB_ATOM_TYPE m_type;
  std::string m_name;
  std::string m_debug_name;
  std::string m_dev_element;
  CDB_ATOM_BASIC_TYPE m_basic_type;
  CDB_ATOM_KIND_SET m_kinds;
  int m_wysiwyg;  // -1: none
  bool m_pure_dynamic;
};

class CDB_ATOM_DEFINITIONS {
 public:
  static CDB_ATOM_DEFINITIONS* get_instance();

  // The definition of an atom type; null when the type has none.
  const CDB_ATOM_DEFINITION* get_definition(CDB_ATOM_TYPE type) const;
  // True only for the dynamic atom types of dynamic primitives.
  bool is_pure_dynamic(CDB_ATOM_TYPE type) const;
  // The definition with that name or debug name; null when none has it.
  const CDB_ATOM_DEFINITION* find_definition(std::string_view name) const;
  // The atom type of a WYSIWYG primitive; size() when the primitive has none.
  CDB_ATOM_TYPE get_atom_type_by_wysiwyg_type(CVE_DODIWYG_TYPE type) const;

  // Largest atom type plus one (dsym_get_max_cdb_atom_type()); the first dynamic value is
  // static_size().
  unsigned size() const;
  unsigned static_size() const { return m_static_size; }

  CDB_ATOM_DEFINITIONS(const CDB_ATOM_DEFINITIONS&) = delete;
  CDB_ATOM_DEFINITIONS& operator=(const CDB_ATOM_DEFINITIONS&) = delete;
  ~CDB_ATOM_DEFINITIONS();

 private:
  struct STATE;
  friend CVE_DODIWYG_TYPE platform::wys_register_dynamic(const platform::WYS_DYNAMIC_PRIMITIVE&);

  CDB_ATOM_DEFINITIONS();
  // Adds the purely dynamic atom type of a dynamic primitive; the caller serialises registrations
  // and has checked the names. Null when the registry is full.
  const CDB_ATOM_DEFINITION* add_dynamic(const platform::WYS_DYNAMIC_PRIMITIVE& primitive, int wysiwyg);

  unsigned m_static_size = 0;
  std::unique_ptr<STATE> m_state;
};

// Debug names of atom and basic types, and the atom type of a WYSIWYG primitive. A value object:
// make one where it is needed; it holds no state of its own.
class DBS_TRANSLATOR {
 public:
  // The debug name of an atom type ("DRAVON_FF"); null for an invalid type.
  const char* get_debug_string_name(CDB_ATOM_TYPE type) const;
  // The debug name of a basic type, its symbol text ("FF"); null outside the table.
  const char* get_debug_string_name(CDB_ATOM_BASIC_TYPE basic) const;
  // The atom type of a WYSIWYG primitive; dsym_get_max_cdb_atom_type() when it has none.
  CDB_ATOM_TYPE get_atom_type_by_wysiwyg_type(CVE_DODIWYG_TYPE type) const;
  // The atom type of a debug or enumerator name; dsym_get_max_cdb_atom_type() when unknown.
  CDB_ATOM_TYPE get_atom_type_by_string(const char* name) const;
  // The basic type of a debug or enumerator name; dsym_get_max_cdb_atom_basic_type() when unknown.
  CDB_ATOM_BASIC_TYPE get_atom_basic_type_by_string(const char* name) const;
};
