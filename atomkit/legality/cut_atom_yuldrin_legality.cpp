// The checks of the Yuldrin generation: reached by the dispatch, answering legal until their rules
// are built.
#include "atomkit/legality/cut_atom_legality_impl.h"

void CUT_ATOM_LEGALITY_IMPL::check_yuldrin_lutram(CDB_ATOM_NODE* /*atom*/) {}
