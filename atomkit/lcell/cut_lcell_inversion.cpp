// Inversions on the terminals of a logic cell moved into its LUT masks, so the terminals' flags can
// be cleared.
//
// An edit is planned in full before anything changes: the new masks and the terms whose flags go
// are worked out first, and only a plan that keeps every used output's function is applied. An
// inversion that cannot be absorbed (a netlist file may hold one) is reported, the cell as it was.
#include "cut_debug.h"
#include "cut_lcell_truth_table.h"
#include "cut_msgr.h"

using namespace platform::cut_lc;

namespace {

constexpr unsigned k_max_terms = 9;

enum class LCELL_KIND { DRAVON, PELGAR };

LCELL_KIND kind_of(const CDB_ATOM_NODE* atom) {
  return atom->get_atom_type() == CDB_ATOM_PELGAR_LCELL_COMB_ENUM ? LCELL_KIND::PELGAR : LCELL_KIND::DRAVON;
}

// Whether the cell is one whose inversions can be moved into its masks: a Dravon or Pelgar logic
// cell whose masks the utility reads. A netlist file may give a logic cell another atom type or a
// primitive without a LUT: reported, naming what the query does `instead`.
bool absorbing_cell(const CDB_ATOM_NODE* atom, const char* instead) {
  const CDB_ATOM_TYPE type = atom->get_atom_type();
  if (type != CDB_ATOM_DRAVON_LCELL_COMB_ENUM && type != CDB_ATOM_PELGAR_LCELL_COMB_ENUM) {
    cut_post_atom_not_supported(atom,
                                std::string("its atom type has no LUT inversion to absorb into; ") + instead);
    return false;
  }
  return readable_or_reported(atom, instead);
}

bool is_data_input_term(const CDB_ATOM_ITERM* term) {
  for (unsigned i = 0; i < 8; ++i) {
    if (used_as(term, data_port(i))) return true;
  }
  return false;
}

// The term of `port` counts as inverted: connected and flagged, or the term a query asks about.
bool counts_inverted(const CDB_ATOM_ITERM* term, const CDB_ATOM_ITERM* queried) {
  if (term == nullptr) return false;
  return term == queried || (term->is_connected(false) && term->is_inverted());
}

bool plain_dravon(const LCELL_MODES& modes) {
  return !modes.ext && !(modes.comb && (modes.arithmetic() || modes.share));
}

// Flips input `input` of a stored mask of `inputs` inputs; inputs the mask does not have are inputs
// its output does not read.
uint64_t flip(uint64_t value, unsigned inputs, unsigned input) {
  if (input >= inputs) return value;
  CDB_LUTMASK mask(inputs, value);
  mask.invert_input(input);
  return mask.get_value();
}

// What absorbing the inversions does to a cell: its new masks and the terms whose flags it clears.
struct ABSORB_PLAN {
  bool feasible = true;
  bool solved = false;  // through the truth-table solver (the report line)
  LCELL_MODES modes;
  uint64_t lut = 0, adder = 0, share = 0;
  CDB_ATOM_ITERM* cleared[k_max_terms] = {};
  unsigned cleared_count = 0;
  // Inversions the direct path met that only the solver could absorb (the Pelgar complex modes).
  bool complex_mode = false;
};

// Inverts the data inputs in each stored mask a used output reads.
void plan_direct(const CDB_ATOM_NODE* atom, unsigned data_ports, const CDB_ATOM_ITERM* queried,
                 ABSORB_PLAN& plan) {
  const CDB_LCELL_COMB_VIEW view = supported_view(atom);
  plan.lut = view.get_lutmask();
  plan.adder = view.get_adder_lutmask(true);
  plan.share = view.get_share_lutmask();
  for (unsigned k = 0; k < data_ports; ++k) {
    CDB_ATOM_ITERM* term = iterm_of(atom, data_port(k));
    if (!counts_inverted(term, queried)) continue;
    plan.lut = flip(plan.lut, CDB_LCELL_COMB_VIEW::k_lut_inputs, k);
    if (plan.modes.arithmetic()) plan.adder = flip(plan.adder, CDB_LCELL_COMB_VIEW::k_adder_inputs, k);
    if (plan.modes.share) plan.share = flip(plan.share, CDB_LCELL_COMB_VIEW::k_share_inputs, k);
    plan.cleared[plan.cleared_count++] = term;
  }
}

// Inverts the ports of the whole LUT input port table in the used outputs' tables and solves.
void plan_solved(const CDB_ATOM_NODE* atom, const CDB_ATOM_ITERM* queried, ABSORB_PLAN& plan) {
  plan.solved = true;
  LCELL_TABLES tables;
  compute_lcell_truth_tables(atom, tables, plan.modes);
  for (unsigned k = 0; k < std::size(k_lcell_table_ports); ++k) {
    CDB_ATOM_ITERM* term = iterm_of(atom, k_lcell_table_ports[k]);
    if (!counts_inverted(term, queried)) continue;
    invert_truth_table_input(tables, plan.modes, k);
    plan.cleared[plan.cleared_count++] = term;
  }
  if (plan.cleared_count == 0) return;  // nothing to absorb
  LCELL_SOLUTIONS solutions;
  plan.feasible = find_lutmask_solutions(tables, plan.modes, solutions);
  if (!plan.feasible) return;
  const uint64_t mask = lutmask_from_solutions(plan.modes.ext, solutions);
  plan.lut = mask;
  plan.adder = adder_mask_of(mask);
  plan.share = share_mask_of(mask);
}

// The plan for the cell's inverted inputs, counting `queried` as inverted too.
ABSORB_PLAN plan_absorption(const CDB_ATOM_NODE* atom, const CDB_ATOM_ITERM* queried) {
  ABSORB_PLAN plan;
  plan.modes = lcell_modes(atom);
  if (kind_of(atom) == LCELL_KIND::PELGAR) {
    plan_direct(atom, 8, queried, plan);
    if (plan.cleared_count > 0 && (plan.modes.arithmetic() || plan.modes.ext)) {
      plan.feasible = false;
      plan.complex_mode = true;
    }
    return plan;
  }
  // The direct path is exact where every used output reads the inverted inputs at the same place
  // in its mask: no extended mode, no combout beside the arithmetic or share outputs, and no high
  // input (d to g, which the adder reads in other places) in a cell that uses more than combout.
  bool high = false;
  for (DB_INPUT_PORT_TYPE port : {DB_DATA_D, DB_DATA_E, DB_DATA_F, DB_DATA_G}) {
    high = high || counts_inverted(iterm_of(atom, port), queried);
  }
  const bool beyond_comb = plan.modes.arithmetic() || plan.modes.share || plan.modes.shr;
  if (plain_dravon(plan.modes) && !(high && beyond_comb)) {
    plan_direct(atom, 7, queried, plan);
  } else {
    plan_solved(atom, queried, plan);
  }
  return plan;
}

void report(const char* format, const CDB_ATOM_NODE* atom, bool ok, const LCELL_LAP& lap,
            const LCELL_MODES& m) {
  cut_debug_line(format, atom->get_id(), ok ? "success" : "failed", lap.text(), mode_mark(m.comb),
                 mode_mark(m.sum), mode_mark(m.cout), mode_mark(m.share), mode_mark(m.ext), mode_mark(m.shr));
}

}  // namespace

bool CUT_LCELL_UTIL::iterm_inversion_may_be_absorbed_by_lut(const CDB_ATOM_ITERM* iterm) {
  CUT_LC_CHECK(iterm != nullptr,
               "CUT_LCELL_UTIL::iterm_inversion_may_be_absorbed_by_lut(..) was passed a null iterm pointer");
  const CDB_ATOM_NODE* atom = iterm->get_my_node();
  CUT_LC_CHECK(atom->is_lcell_comb(),
               "CUT_LCELL_UTIL::iterm_inversion_may_be_absorbed_by_lut(..) called for input of non- lcell or "
               "lcell_comb "
               "atom");
  if (!absorbing_cell(atom, "the inversion cannot be absorbed")) return false;
  const LCELL_MODES modes = lcell_modes(atom);
  if (kind_of(atom) == LCELL_KIND::PELGAR) {
    return is_data_input_term(iterm) && !modes.ext && !modes.arithmetic() &&
           !connected(iterm_of(atom, DB_CARRY_IN));
  }
  const LCELL_LAP lap;
  ABSORB_PLAN plan;
  if (is_data_input_term(iterm)) {
    plan = plan_absorption(atom, iterm);
  } else {
    // cin and sharein reach only the adder: the solver decides.
    plan.modes = modes;
    plan_solved(atom, iterm, plan);
  }
  if (plan.solved && lcell_report_msg_on()) {
    report(
        "CUT_LCELL_UTIL Test: atom = %d, lutmask_remap: inversion_test - %s  %s  (comb,sum,cout,shrout) = "
        "(%c,%c,%c,%c)  (ext,shr) = (%c,%c)",
        atom, plan.feasible, lap, plan.modes);
  }
  return plan.feasible;
}

bool CUT_LCELL_UTIL::oterm_inversion_may_be_absorbed_by_lut(const CDB_ATOM_OTERM* oterm) {
  CUT_LC_CHECK(oterm != nullptr, "oterm != 0");
  const CDB_ATOM_NODE* atom = oterm->get_my_node();
  CUT_LC_CHECK(atom->is_lcell_comb(),
               "CUT_LCELL_UTIL::oterm_inversion_may_be_absorbed_by_lut(..) called for input of non- lcell or "
               "lcell_comb "
               "atom");
  if (!absorbing_cell(atom, "the inversion cannot be absorbed")) return false;
  const LCELL_MODES modes = lcell_modes(atom);
  return modes.comb && oterm == oterm_of(atom, DB_COMB_OUT) && !modes.arithmetic() && !modes.share;
}

void CUT_LCELL_UTIL::process_inverted_lut_inputs(CDB_ATOM_NODE* atom) {
  CUT_LC_CHECK(atom != nullptr,
               "CUT_LCELL_UTIL::process_inverted_lut_inputs(..) was passed a null atom pointer");
  CUT_LC_CHECK(atom->is_lcell_comb(),
               "CUT_LCELL_UTIL::process_inverted_lut_inputs(..) called for non- lcell or lcell_comb atom");
  // A cell without an inverted input has nothing to absorb, whatever it is.
  bool inverted = false;
  for (const CDB_ATOM_ITERM* term : iterms(atom)) inverted = inverted || counts_inverted(term, nullptr);
  if (!inverted) return;
  constexpr const char* k_left = "the cell is left as it was";
  if (!absorbing_cell(atom, k_left)) return;
  const LCELL_LAP lap;
  const ABSORB_PLAN plan = plan_absorption(atom, nullptr);
  if (plan.complex_mode) {
    cut_post_atom_not_supported(atom,
                                std::string("its inverted inputs cannot be absorbed in its arithmetic or "
                                            "extended mode; ") +
                                    k_left);
    return;
  }
  if (!plan.feasible) {
    cut_post_atom_not_supported(atom, std::string("no LUT mask absorbs its inverted inputs; ") + k_left);
    return;
  }
  if (plan.cleared_count == 0) return;  // nothing inverted: the masks stay as they are
  const CDB_LCELL_COMB_VIEW view = supported_view(atom);
  view.set_sum_lutmask(atom, CDB_LUTMASK(6, plan.lut), false);
  if (plan.modes.arithmetic()) view.set_carry_lutmask(atom, CDB_LUTMASK(5, plan.adder), false);
  if (plan.modes.share) view.set_share_lutmask(atom, CDB_LUTMASK(4, plan.share), false);
  for (unsigned k = 0; k < plan.cleared_count; ++k) plan.cleared[k]->set_inverted(false);
  if (plan.solved && lcell_report_msg_on()) {
    report(
        "CUT_LCELL_UTIL Test: atom = %d, lutmask_remap: inversions - %s  %s  (comb,sum,cout,shrout) = "
        "(%c,%c,%c,%c)  (ext,shr) = (%c,%c)",
        atom, true, lap, plan.modes);
  }
}

void CUT_LCELL_UTIL::process_inverted_lut_output(CDB_ATOM_NODE* atom) {
  CUT_LC_CHECK(atom != nullptr, "atom != 0");
  CUT_LC_CHECK(atom->is_lcell_comb(),
               "CUT_LCELL_UTIL::process_inverted_lut_output(..) called for non- lcell or lcell_comb atom");
  const LCELL_MODES modes = lcell_modes(atom);
  CDB_ATOM_OTERM* comb = oterm_of(atom, DB_COMB_OUT);
  if (!modes.comb || modes.arithmetic() || modes.share || !comb->is_inverted()) return;
  if (!absorbing_cell(atom, "the cell is left as it was")) return;
  const CDB_LCELL_COMB_VIEW view = supported_view(atom);
  CDB_LUTMASK mask = view.get_lutmask_mask();
  mask.invert();
  view.set_lutmask(atom, mask, false);
  comb->set_inverted(false);
}
