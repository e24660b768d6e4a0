// CUT_ATOM_SAFE_SET: changes an enum or int parameter of an atom only when that is needed and
// allowed; an atom the netlist does not allow to be modified is left alone, optionally with a
// warning that its stored setting is outdated.
#pragma once

#include "platform/catalog/cga_data_ids.h"

class CDB_ATOM_NODE;

class CUT_ATOM_SAFE_SET {
 public:
  // False when the attribute cannot be read for the atom, or when the atom must not be changed and
  // holds another value (then, with `warn`, the outdated-setting warning is posted unless the switch
  // "atom_safe_set_always_print_warning" is off). True when the attribute already holds the value.
  // Otherwise the attribute setter's result. Internal error "node" for a null atom.
  static bool safe_set_enum_data(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id, int value, bool warn);
  static bool safe_set_int_data(CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM id, int value, bool warn);

 private:
  // True when the atom must not be changed; posts the warning as described above.
  static bool cannot_set(CDB_ATOM_NODE* atom, bool warn);
};
