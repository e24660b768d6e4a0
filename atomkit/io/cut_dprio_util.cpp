// The search for registers the reconfiguration controller writes (see cut_dprio_util.h).
#include "cut_dprio_util.h"

#include <set>
#include <vector>

#include "atomkit/io/cut_atom_io_internal.h"
#include "cut_acf_assignment_util.h"
#include "cut_lcell_util.h"

namespace {

// The atoms met by the running search; emptied when a search starts and ends.
std::set<unsigned>& visited() {
  static std::set<unsigned> s_visited;
  return s_visited;
}

// Searches backwards through the drivers, depth first, until a registered output with the
// controller assignment is found or the depth is used up.
bool fed_by_dprio(const CDB_ATOM_ITERM* iterm, int depth) {
  CUT_IO_ASSERT(iterm != 0);
  if (depth <= 0) return false;
  CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::FLATTEN);
  if (source == nullptr) return false;
  const CDB_ATOM_NODE* src_atom = source->get_my_node();
  // Each atom is expanded once per search. This ends loops in the netlist, and an atom met again
  // answers false because its first visit already covers it.
  if (!visited().insert(src_atom->get_id()).second) return false;
  if (source->is_registered() && src_atom->implements(static_cast<DB_OUTPUT_PORT_TYPE>(10))) {
    std::vector<std::pair<CDB_ATOM_OTERM*, bool>> results;
    CUT_ACF_ASSIGNMENT_UTIL::get_acf_assignments(ACF_VAR_RECONFIG_CONTROLLER_CONNECTION, true, {}, source, &results);
    if (!results.empty()) return true;
  }
  // A wire made by the router costs no depth, so the depth counts real atoms and the answer does
  // not hinge on how a net was routed.
  const int next_depth = CUT_LCELL_UTIL::atom_is_router_created_wire(src_atom) ? depth : depth - 1;
  for (const CDB_ATOM_ITERM* input : iterms(src_atom)) {
    if (input->is_constant() || !input->is_connected(false)) continue;
    if (fed_by_dprio(input, next_depth)) return true;
  }
  return false;
}

}  // namespace

bool CUT_DPRIO_UTIL::is_iterm_fed_by_dprio(const CDB_ATOM_ITERM* iterm, int depth, bool top) {
  CUT_IO_ASSERT(iterm != 0);
  // A call with top false keeps the atoms met so far, so one search can be spread over several
  // terminals.
  if (top) visited().clear();
  const bool result = fed_by_dprio(iterm, depth);
  if (top) visited().clear();
  return result;
}

bool CUT_DPRIO_UTIL::is_cmu_atom_fed_by_dprio(const CDB_ATOM_NODE* cmu_atom) {
  CUT_IO_ASSERT(cmu_atom != 0);
  CUT_IO_ASSERT_TEXT(false, "cmu_atom->is_hssi_cmu()");
  return false;
}
