// The checks of the Pelgar generation, and the port-bit counters that the RAM checks of every
// generation share.
#include "atomkit/legality/cut_atom_legality_impl.h"
#include "platform/netlist/cdb_atom_node.h"

CUT_PORT_BIT_PREDICATE* cut_make_port_bit_predicate(CUT_PORT_BIT_PREDICATE* out, DB_INPUT_PORT_TYPE port,
                                                    DEV_FAMILY_ENUM family, bool include_special) {
  out->port_type = port;
  out->family = family;
  out->include_special = include_special;
  return out;
}

bool cut_port_bit_matches(const CUT_PORT_BIT_PREDICATE* predicate, const CDB_ATOM_ITERM* iterm) {
  if (iterm == nullptr || !iterm->is_connected(false)) return false;
  if (iterm->get_port_type() != predicate->port_type && !iterm->is_used_as(predicate->port_type)) return false;
  // Bits the assembler treats specially (address bits beyond the used width carry the mark) never
  // count unless asked for.
  return predicate->include_special || !iterm->is_special_for_assembler();
}

int64_t cut_count_connected_iterms(const CDB_ATOM_NODE* atom, const CUT_PORT_BIT_PREDICATE* predicate) {
  int64_t count = 0;
  for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
    const CDB_ATOM_ITERM* term = atom->iterm_slot(slot);
    if (!term->is_empty_slot() && cut_port_bit_matches(predicate, term)) ++count;
  }
  return count;
}

bool cut_oport_bit_matches(DB_OUTPUT_PORT_TYPE port, const CDB_ATOM_OTERM* oterm) {
  if (oterm == nullptr || !cdb_is_connected(oterm, CDB_TRAVERSE::FLATTEN)) return false;
  return oterm->get_port_type() == port || oterm->is_used_as(port);
}

int64_t cut_count_connected_oterms(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  int64_t count = 0;
  for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
    const CDB_ATOM_OTERM* term = atom->oterm_slot(slot);
    if (!term->is_empty_slot() && cut_oport_bit_matches(port, term)) ++count;
  }
  return count;
}

// Checks of the Pelgar generation: reached by the dispatch, answering legal until their rules are built.
void CUT_ATOM_LEGALITY_IMPL::check_pelgar_lcell_comb(CDB_ATOM_NODE* /*atom*/) {}
void CUT_ATOM_LEGALITY_IMPL::check_bypassed_ff_aclr(CDB_ATOM_NODE* /*atom*/) {}
void CUT_ATOM_LEGALITY_IMPL::check_pelgar_mac(CDB_ATOM_NODE* /*atom*/) {}
void CUT_ATOM_LEGALITY_IMPL::check_pelgar_lutram(CDB_ATOM_NODE* /*atom*/) {}
void CUT_ATOM_LEGALITY_IMPL::check_pelgar_fp_mac(CDB_ATOM_NODE* /*atom*/) {}
void CUT_ATOM_LEGALITY_IMPL::check_pelgar_logic_module(CDB_ATOM_NODE* /*atom*/) {}
void CUT_ATOM_LEGALITY_IMPL::check_pelgar_dsp_pravix(CDB_ATOM_NODE* /*atom*/) {}
