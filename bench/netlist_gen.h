// Synthetic atom netlists for benchmarks: LUTs and registers in carry chains, three levels of
// blackboxes, and one net with a very large fan-out. Deterministic for a given size and seed.
#pragma once

#include <memory>

#include "platform/netlist/cdb_atom_netlist.h"

namespace platform::bench {

struct NETLIST_SHAPE {
  unsigned atoms = 1'000'000;     // about this many atoms in all
  unsigned chain_length = 16;     // LUTs per carry chain
  unsigned big_fanout = 100'000;  // fan-out of the one high-fan-out net
  unsigned box_levels = 3;        // nesting depth of blackboxes
  unsigned seed = 1;
};

// Builds the netlist; a quarter of the atoms sit inside the blackbox levels.
std::unique_ptr<CDB_ATOM_NETLIST> make_synthetic_netlist(const NETLIST_SHAPE& shape);

}  // namespace platform::bench
