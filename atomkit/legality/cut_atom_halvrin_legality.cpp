// The checks of the Halvrin generation (its DSP checks are in cut_atom_dsp_legality.cpp).
#include "atomkit/legality/cut_atom_family_check_util.h"
#include "atomkit/legality/cut_atom_legality_impl.h"
#include "atomkit/legality/cut_atom_lutram_legality.h"
#include "cut_cga_util.h"
#include "cut_msg_factories.h"
#include "platform/messages/msg_internal_error.h"

#define CUT_ASSERT_TEXT(cond, text) KORVAN_ASSERT_MODULE_TEXT(cond, "CUT", text)

// A register whose bypass flag is set is no register at all: an asynchronous clear has nothing to
// clear. The finding names the register by its full path and carries no location.
void CUT_ATOM_LEGALITY_IMPL::check_bypassed_ff_aclr(CDB_ATOM_NODE* atom) {
  CUT_ASSERT_TEXT(atom != 0, "atom != 0");
  if (!cut_cga_get_bool_data(atom, CGA_BOOL_BYPASSED, true)) return;
  const CDB_ATOM_ITERM* aclr = atom->get_input_term_by_type(DB_CLEAR, 0);
  if (cut_legality::source_of(aclr) == nullptr) return;
  m_legal = false;
  MSG_POST* msg = make_ECUT_BYPASS_REGISTER_WITH_ACLR(atom->get_string_hpath());
  post_error_msg(msg);
  delete msg;
}

// ---------------------------------------------------------------------------------------------------
// LUTRAM and its Zelo registers

void CUT_ATOM_LEGALITY_IMPL::check_halvrin_lutram(CDB_ATOM_NODE* atom) {
  static constexpr LUTRAM_GENERATION k_generation{LUTRAM_GENERATION::HALVRIN,
                                                  &CUT_ATOM_LEGALITY_IMPL::halvrin_lutram_check_zelo_legality};
  check_lutram(atom, k_generation);
}

bool CUT_ATOM_LEGALITY_IMPL::halvrin_lutram_check_zelo_legality(CDB_ATOM_NODE* lutram, std::string lutram_name,
                                                                DB_INPUT_PORT_TYPE port, const CDB_ATOM_ITERM* write_clock,
                                                                const CDB_ATOM_ITERM* read_clock, MSG_POST** msg) {
  return cut_lutram_check_zelo(true, lutram, lutram_name, port, write_clock, read_clock, msg);
}
