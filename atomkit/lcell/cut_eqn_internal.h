// Builders of the equation visitor, one per atom kind. Internal to the library.
#pragma once

#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_eqn.h"

namespace platform::cut_eqn {

// Appends the equation of an output of a Dravon logic cell; false (nothing appended) when the atom
// is not a logic cell the library knows the masks of.
bool fill_in_lcell_eqn(const CDB_ATOM_OTERM* oterm, CDB_EQN_INFO* eq, const CDB_ATOM_NODE* atom);

}  // namespace platform::cut_eqn
