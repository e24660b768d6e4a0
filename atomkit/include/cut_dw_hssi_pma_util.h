// CUT_DW_HSSI_PMA_UTIL: the transceiver PMA utility of the Dravon generation. So far its silicon-
// revision statics: which transceiver atom types carry a silicon revision that must match the
// target device, and the process-wide revision-to-device map they are matched against.
#pragma once

// Overview
//   if (CUT_DW_HSSI_PMA_UTIL::is_in_check_atom_type(atom->get_atom_type()) &&
//       !CUT_DW_HSSI_PMA_UTIL::is_silicon_rev_match_device(revision, device)) { ... }
//   The maps (revision -> device, device -> revision) are filled from one fixed table on first use
//   and only read afterwards. is_silicon_rev_match_device treats a revision or a device the table
//   does not know as an internal error; match_silicon_rev gives the same answer as a value, for
//   callers whose revision comes from a design rather than from the library.

#include "platform/catalog/cdb_atom_types.h"
#include "platform/device/dev_enums.h"

// A value of the netlist library's silicon-revision enumeration (the atom's "silicon_rev").
using CDB_SILICON_REV_ENUM = int;

class CUT_DW_HSSI_PMA_UTIL {
 public:
  enum class SILICON_REV_MATCH { MATCH, MISMATCH, UNKNOWN_REVISION, UNKNOWN_DEVICE };

  // Fills both maps from the table when the revision map is empty; nothing otherwise.
  static void load_silicon_rev_map();
  // The revision of the device's base device (DEV_PART_MANAGER::get_base_device_of; a device that
  // is no variant is its own base); -1 when the table does not hold it.
  static CDB_SILICON_REV_ENUM get_silicon_rev(DEV_DEVICE_ENUM device);
  // True when the table gives the revision this device (compared as given, not through its base
  // device); false when the table holds the device under another revision. Internal errors
  // "Legality Check: Not support this silicon revision=%d !" and "Legality Check: Not support this
  // device=%s !" for a revision or a device the table does not know.
  static bool is_silicon_rev_match_device(CDB_SILICON_REV_ENUM revision, DEV_DEVICE_ENUM device);
  // The same question answered without internal errors.
  static SILICON_REV_MATCH match_silicon_rev(CDB_SILICON_REV_ENUM revision, DEV_DEVICE_ENUM device);
  // True for exactly the five transceiver atom types whose silicon revision is checked.
  static bool is_in_check_atom_type(CDB_ATOM_TYPE type);
};
