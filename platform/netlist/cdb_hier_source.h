// The atom that drives an input term across the hierarchy, or none: the one answer a query needs
// before it reads the driver.
#pragma once

#include "platform/netlist/cdb_atom_node.h"

// The atom of cdb_hier_get_source_oterm: null for a null, unconnected or constant-tied input, and
// also for a connected input whose driver is a blackbox whose inside drives nothing (is_connected()
// is true, yet nothing drives it once the hierarchy is flattened).
inline CDB_ATOM_NODE* cdb_hier_get_source_node(const CDB_ATOM_ITERM* iterm, bool through_virtual = false) {
  const CDB_ATOM_OTERM* source = cdb_hier_get_source_oterm(iterm, through_virtual);
  return source != nullptr ? source->get_my_node() : nullptr;
}
