// Latch detection at LUT outputs: a logic cell whose output comes back into one of its own data
// inputs, and whose LUT holds that value unless a set, a reset or an enable says otherwise.
#include "cut_lcell_internal.h"
#include "cut_lcell_latch_info.h"
#include "cut_lcell_util.h"

using namespace platform::cut_lc;

namespace {

constexpr unsigned k_max_lut_input_port_types = 7;  // dataa .. datag

// The working record of the search: LUT input indices of the controls found so far.
struct LUT_INDEX_INFO {
  unsigned set_index = 0, reset_index = 0, enable_index = 0;
  bool has_set = false, has_reset = false, has_enable = false;
  bool set_polarity = false, reset_polarity = false, enable_polarity = false;
};

// Cells with anything besides the LUT in use (chains, further carry ports, other outputs with
// fan-out, modes that change what the LUT inputs mean) are not looked at.
constexpr int k_further_inputs[] = {107, 108, 169, DB_CARRY_IN, 4, 29, DB_SHARE_IN};
constexpr int k_further_outputs[] = {44, 45, DB_CARRY_OUT, 2, DB_SUM_OUT, DB_SHARE_OUT};
constexpr int k_excluding_bits[] = {28, 2, 7, 43, 44, 44};

bool is_latch_candidate_oterm(const CDB_ATOM_OTERM* oterm) {
  if (oterm == nullptr || oterm->is_registered()) return false;
  const CDB_ATOM_NODE* atom = oterm->get_my_node();
  if (!CUT_LCELL_UTIL::atom_is_lcell_or_lcell_comb(atom)) return false;
  for (int value : k_further_inputs) {
    const auto port = static_cast<DB_INPUT_PORT_TYPE>(value);
    if (has_iport(atom, port) && connected(iterm_of(atom, port))) return false;
  }
  for (int value : k_further_outputs) {
    const auto port = static_cast<DB_OUTPUT_PORT_TYPE>(value);
    if (has_oport(atom, port) && has_fanout(oterm_of(atom, port))) return false;
  }
  for (int bit : k_excluding_bits) {
    if (bit_defined_and_set(atom, static_cast<CDB_ATOM_BITS_ENUM>(bit))) return false;
  }
  return true;
}

// The controls that force the output: which cofactor is constant, and where the finding goes.
struct CONTROL {
  bool (CDB_LUTMASK::*is_constant)() const;
  bool LUT_INDEX_INFO::*has;
  unsigned LUT_INDEX_INFO::*index;
  bool LUT_INDEX_INFO::*polarity;
  bool LUT_INDEX_INFO::*other_has;  // the other forcing control
  unsigned LUT_INDEX_INFO::*other_index;
};
constexpr CONTROL k_forcing_controls[] = {
    {&CDB_LUTMASK::is_vcc, &LUT_INDEX_INFO::has_set, &LUT_INDEX_INFO::set_index, &LUT_INDEX_INFO::set_polarity,
     &LUT_INDEX_INFO::has_reset, &LUT_INDEX_INFO::reset_index},
    {&CDB_LUTMASK::is_gnd, &LUT_INDEX_INFO::has_reset, &LUT_INDEX_INFO::reset_index, &LUT_INDEX_INFO::reset_polarity,
     &LUT_INDEX_INFO::has_set, &LUT_INDEX_INFO::set_index},
};

// Index `index` of a control found below an outer level that removed input `removed`, back in the
// outer level's numbering.
void shift_past(unsigned removed, bool found_inside, unsigned& index) {
  if (found_inside && index >= removed) ++index;
}

// Whether `mask` is a latch around input `feedback`: controls are peeled off one input at a time
// (a set or reset cofactor that is constant, the rest searched again), until what is left is the
// feedback itself or an enable choosing between it and data that ignores it.
bool find_latch_controls_in_lutmask(CDB_LUTMASK mask, unsigned feedback, LUT_INDEX_INFO* info) {
  CUT_LC_CHECK(info != nullptr, "lut_index_info != NULL");
  const unsigned n = mask.get_num_inputs();
  for (unsigned i = 0; i < n; ++i) {
    if (i == feedback) continue;
    CDB_LUTMASK a = mask, b = mask;
    a.make_independent_of(i);
    b.make_independent_of_bar(i);
    if (a == b) continue;
    const unsigned inner_feedback = feedback > i ? feedback - 1 : feedback;
    const CDB_LUTMASK wire = ~CDB_LUTMASK::imask(n - 1, inner_feedback);

    // A set (a constant-VCC cofactor) before a reset (constant GND) at the same input.
    const CONTROL* control = nullptr;
    for (const CONTROL& k : k_forcing_controls) {
      if (!(info->*k.has) && ((a.*k.is_constant)() || (b.*k.is_constant)())) {
        control = &k;
        break;
      }
    }
    if (control != nullptr) {
      const bool a_forces = (a.*control->is_constant)();
      info->*control->index = i;
      info->*control->polarity = a_forces;
      info->*control->has = true;
      const CDB_LUTMASK& rest = a_forces ? b : a;
      if (rest == wire) return true;
      const bool had_other = info->*control->other_has, had_enable = info->has_enable;
      if (find_latch_controls_in_lutmask(rest, inner_feedback, info)) {
        shift_past(i, info->*control->other_has && !had_other, info->*control->other_index);
        shift_past(i, info->has_enable && !had_enable, info->enable_index);
        return true;
      }
      continue;
    }
    if ((a == wire && b.is_independent_of(inner_feedback)) || (b == wire && a.is_independent_of(inner_feedback))) {
      info->enable_index = i;
      info->enable_polarity = b == wire;
      info->has_enable = true;
      return true;
    }
  }
  // A failed search forgets every control, also those found further up: they described a latch
  // that turned out not to be one.
  info->has_set = info->has_reset = info->has_enable = false;
  return false;
}

}  // namespace

bool CUT_LCELL_UTIL::oterm_is_fed_by_latch(const CDB_ATOM_OTERM* oterm, CUT_LCELL_LATCH_INFO* latch_info) {
  CUT_LC_CHECK(oterm != nullptr && latch_info != nullptr, "oterm != NULL && latch_info != NULL");
  const CDB_ATOM_NODE* atom = oterm->get_my_node();
  CUT_LC_CHECK(atom != nullptr, "atom != NULL");
  if (!is_latch_candidate_oterm(oterm)) return false;

  // The last data input fed by the output is the feedback.
  bool found = false;
  unsigned feedback = 0;
  const CDB_ATOM_ITERM* feedback_term = nullptr;
  for (unsigned i = 0; i < k_max_lut_input_port_types; ++i) {
    const DB_INPUT_PORT_TYPE port = data_port(i);
    if (!has_iport(atom, port)) continue;
    const CDB_ATOM_ITERM* term = iterm_of(atom, port);
    if (term == nullptr || term->get_source(k_flat) != oterm) continue;
    found = true;
    feedback = i;
    feedback_term = term;
  }
  if (!found) return false;

  CDB_LUTMASK mask = get_lutmask_at_oterm(oterm);
  // A feedback into an input the output's mask does not have (datag beside a six-input mask)
  // cannot hold the output's value: no latch.
  if (feedback >= mask.get_num_inputs()) return false;
  if (feedback_term->is_inverted() == atom->is_port_active_high(feedback_term->get_port_type())) {
    mask.invert_input(feedback);
  }

  latch_info->init();
  LUT_INDEX_INFO found_controls;
  if (!find_latch_controls_in_lutmask(mask, feedback, &found_controls)) return false;
  if (found_controls.has_set) {
    CUT_LC_ASSERT(found_controls.set_index < k_max_lut_input_port_types);
    latch_info->set_set_port_type(data_port(found_controls.set_index));
    latch_info->set_set_polarity(found_controls.set_polarity);
  }
  if (found_controls.has_reset) {
    CUT_LC_ASSERT(found_controls.reset_index < k_max_lut_input_port_types);
    latch_info->set_reset_port_type(data_port(found_controls.reset_index));
    latch_info->set_reset_polarity(found_controls.reset_polarity);
  }
  if (found_controls.has_enable) {
    CUT_LC_ASSERT(found_controls.enable_index < k_max_lut_input_port_types);
    latch_info->set_enable_port_type(data_port(found_controls.enable_index));
    latch_info->set_enable_polarity(found_controls.enable_polarity);
  }
  return true;
}
