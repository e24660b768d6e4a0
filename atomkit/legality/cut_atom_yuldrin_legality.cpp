// The checks of the Yuldrin generation: reached by the dispatch, answering legal until their rules
// are built.
#include "atomkit/legality/cut_atom_legality_impl.h"
#include "atomkit/legality/cut_atom_lutram_legality.h"


// LUTRAM: the plan every generation shares, without Zelo register sites.
void CUT_ATOM_LEGALITY_IMPL::check_yuldrin_lutram(CDB_ATOM_NODE* atom) {
  static constexpr LUTRAM_GENERATION k_generation{LUTRAM_GENERATION::YULDRIN, nullptr};
  check_lutram(atom, k_generation);
}
