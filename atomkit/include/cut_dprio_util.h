// Whether an input is driven, through logic, by registers the transceiver reconfiguration
// controller writes.
#pragma once

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;

class CUT_DPRIO_UTIL {
 public:
  CUT_DPRIO_UTIL() = default;
  CUT_DPRIO_UTIL& operator=(const CUT_DPRIO_UTIL&) { return *this; }
  CUT_DPRIO_UTIL& operator=(CUT_DPRIO_UTIL&&) noexcept { return *this; }
  // Searches backwards from the input, at most `depth` atoms deep (router-created wires not
  // counted), each atom once per search (so rings end); `top` starts a new search.
  static bool is_iterm_fed_by_dprio(const CDB_ATOM_ITERM* iterm, int depth, bool top);
  // No atom is a CMU atom: internal errors.
  static bool is_cmu_atom_fed_by_dprio(const CDB_ATOM_NODE* cmu_atom);
};
