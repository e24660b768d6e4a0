// CUT_GENERIC_PLL_CONVERSION: turns a generic PLL atom (and the generic atoms of its feedback loop)
// into the PLL atoms of the current Dravon-family device, and writes its debug dump.
#pragma once

// Overview
//   std::vector<CDB_ATOM_TYPE> types;
//   if (CUT_GENERIC_PLL_CONVERSION::get_supported_types(atom, &types))
//     CDB_ATOM_NODE* iopll = CUT_GENERIC_PLL_CONVERSION::convert_atom(atom, types.front());
//
//   The conversion decides everything before its first edit (feedback master, readable parameters,
//   supported compensation mode, the output-counter limit, a configuration the PLL tables can
//   realise); a refusal is the error 25750 naming the PLL and the reason, and the netlist stays as it
//   was. On success the generic atoms are gone and the device atoms stand in their place.
//
//   debug_dump writes, with the switch "cut_generic_pll_conversion_debug_dump" on, the netlist to
//   "<project directory>/<file name>" through the atom dumper (the netlist holding the atom when one
//   is given). A file name that would leave the project directory is refused with the warning 25751.

#include <vector>

#include "platform/catalog/cdb_atom_types.h"

class CDB_ATOM_NODE;
class CDB_CHIP_DB_ENTRY;

class CUT_GENERIC_PLL_CONVERSION {
 public:
  CUT_GENERIC_PLL_CONVERSION() = delete;

  // True, with the list holding the device PLL types the atom can become, for a generic PLL atom on
  // a Dravon-family device; false with an empty list otherwise (also without a current device).
  static bool get_supported_types(CDB_ATOM_NODE* atom, std::vector<CDB_ATOM_TYPE>* types);
  // The main device atom made for the atom's loop; null when the type is not supported, the loop
  // has no master or the conversion is refused (reported), with nothing changed.
  static CDB_ATOM_NODE* convert_atom(CDB_ATOM_NODE* atom, CDB_ATOM_TYPE type);
  static void debug_dump(CDB_CHIP_DB_ENTRY* chip, const char* file_name, CDB_ATOM_NODE* atom);
};
