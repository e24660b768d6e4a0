// The checks of the Halvrin generation: reached by the dispatch, answering legal until their rules
// are built.
#include "atomkit/legality/cut_atom_legality_impl.h"

void CUT_ATOM_LEGALITY_IMPL::check_halvrin_fp_mac(CDB_ATOM_NODE* /*atom*/) {}
void CUT_ATOM_LEGALITY_IMPL::check_halvrin_mac(CDB_ATOM_NODE* /*atom*/) {}
void CUT_ATOM_LEGALITY_IMPL::check_halvrin_lutram(CDB_ATOM_NODE* /*atom*/) {}
void CUT_ATOM_LEGALITY_IMPL::check_halvrin_dsp_pravix(CDB_ATOM_NODE* /*atom*/) {}
