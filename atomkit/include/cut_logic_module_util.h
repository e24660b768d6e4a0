// CUT_LOGIC_MODULE_UTIL: carry chains of logic modules (membership, links and the propagate
// tie-off and invert properties by chain position) and their used LUT inputs.
// atomkit area: lcell
#pragma once

// Overview
//   A logic module (atom kind CDB_KIND_LOGIC_MODULE) links into a carry chain by cin and cout, and
//   into a propagate chain by its propagate-chain ports (DB_CARRY_CHAIN_IN, DB_CARRY_CHAIN_OUT).
//   Its ten LUT data ports are dataa..datah, DB_LOGIC_MODULE_IN_3687 and DB_LOGIC_MODULE_IN_3689.
//   Chains are collected with CUT_LCELL_UTIL::get_atoms_in_chain, which walks logic cells and
//   logic modules alike. The chain check needs a current device and posts its findings at once.
#include <vector>

#include "platform/netlist/cdb_atom_node.h"

class CUT_LOGIC_MODULE_UTIL {
 public:
  // A logic module with a connected cin or a cout with fan-out.
  static bool is_atom_part_of_chain(const CDB_ATOM_NODE* atom);
  // The links of every atom, then the propagate tie-off (enum attribute 297) and invert (298) of
  // each module in the propagate chain: tie-off 1 at 0-based positions whose remainder by 5 is 1
  // or 3, else 0; invert 1 at position 5 when its propagate input has a real source, else 0.
  static bool arithmetic_legal_carry_chain(const std::vector<CDB_ATOM_NODE*>& chain);
  // Connected LUT data inputs; 0 for anything but a logic module.
  static int get_num_lut_inputs(const CDB_ATOM_NODE* atom);

 private:
  CUT_LOGIC_MODULE_UTIL() = delete;
};
