// Which ports an input term serves: its own port type and its usages-as; and what its port realises
// itself (the port catalogue, platform/catalog/db_port_caps.def).
#pragma once

#include <vector>

#include "platform/catalog/db_port_defaults.h"
#include "platform/netlist/cdb_atom_node.h"

// The port the input serves: its first usage-as, or its own port type when it has none.
inline DB_INPUT_PORT_TYPE cdb_iterm_usage_port(const CDB_ATOM_ITERM* iterm) {
  const std::vector<DB_INPUT_PORT_TYPE> usages = iterm->get_usages();
  return usages.empty() ? iterm->get_port_type() : usages.front();
}

// Whether the input serves `port`: it is of that port type or used as it.
inline bool cdb_iterm_plays(const CDB_ATOM_ITERM* iterm, DB_INPUT_PORT_TYPE port) {
  return iterm->get_port_type() == port || iterm->is_used_as(port);
}

// What the atom's input port realises itself: an inversion for free, a VCC tie (the first constant
// capability), a GND tie (the second).
inline DB_PORT_CAPS cdb_port_caps(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  return db_get_port_caps(atom->get_atom_type(), port);
}
