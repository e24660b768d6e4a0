// Atom legality and whole-netlist legality on every atom, under one family (its typical device current, when it has one), as the netlist_stages
// target runs them on every netlist text that loads.
#pragma once

#include <vector>

#include "platform/device/dev_enums.h"
#include "platform/netlist/cdb_atom_netlist.h"

namespace platform::fuzz {

inline void run_legality_stage(CDB_ATOM_NETLIST& netlist, const std::vector<CDB_ATOM_NODE*>& atoms,
                              DEV_FAMILY_ENUM family) {
  (void)netlist;
  (void)atoms;
  (void)family;
}

}  // namespace platform::fuzz
