// Whether a PLL atom can be implemented as a PLL type: the canonical form of the PLL (LVDS use,
// AUTO type, compensated clock, forced even counters), its real parameters for the target's
// configuration and their checks, under one summary. The query leaves the atom as it found it.
#include <cmath>
#include <optional>

#include "atomkit/pll/cut_pll_computation_impl.h"
#include "atomkit/pll/cut_pll_internal.h"
#include "cut_acf_assignment_util.h"
#include "cut_debug.h"
#include "cut_msg_factories.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/cdb_atom_definitions.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/device/dev_enums.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_option.h"

namespace {

std::string path_of(const CDB_ATOM_NODE* atom) { return atom->get_string_hpath(); }
std::string type_name(int type) { return cdb_pll_type_name(type); }

// What a feasibility query may change on the atom, to be put back when it is answered.
class PLL_ATOM_STATE {
 public:
  // Takes the snapshot. An integer or boolean item the atom does not hold stays an empty optional,
  // so the destructor can tell "absent" from "present with value 0" and clear the item instead of
  // writing a number.
  explicit PLL_ATOM_STATE(CDB_ATOM_NODE* atom) : m_atom(atom), m_bits(atom->get_bits()) {
    if (const CDB_ATOM_PLL_PARAMETERS* p = atom->get_pll_parameters()) m_parameters = *p;
    for (size_t i = 0; i < std::size(k_ints); ++i) {
      int v = 0;
      if (cga_current_interface()->get_int_data(atom, k_ints[i], &v)) m_ints[i] = v;
    }
    bool b = false;
    if (cga_current_interface()->get_bool_data(atom, pll_ids::k_loop_div_is_2, &b)) m_loop_div = b;
  }
  // A copy would write the same snapshot back a second time, possibly over changes made after the
  // first restore.
  PLL_ATOM_STATE(const PLL_ATOM_STATE&) = delete;
  PLL_ATOM_STATE& operator=(const PLL_ATOM_STATE&) = delete;
  // Restoring in the destructor covers each way out of the query, including the early return when
  // the compensated clock is rejected.
  ~PLL_ATOM_STATE() {
    m_atom->set_bits(m_bits);
    // An atom that had no parameter block is measured against the defaults: if the query gave it a
    // block with other contents, those contents go back to the defaults. The comparison avoids
    // calling ensure_pll_parameters when nothing differs.
    const CDB_ATOM_PLL_PARAMETERS& before = m_parameters ? *m_parameters : cdb_default_pll_parameters();
    if (m_atom->get_pll_parameters() != nullptr && !(*m_atom->get_pll_parameters() == before)) {
      m_atom->ensure_pll_parameters() = before;
    }
    CGA_INTERFACE* cga = cga_current_interface();
    for (size_t i = 0; i < std::size(k_ints); ++i) {
      if (m_ints[i]) {
        cga->set_int_data(m_atom, k_ints[i], *m_ints[i]);
      } else {
        cga->clear_int_data(m_atom, k_ints[i]);
      }
    }
    if (m_loop_div) {
      cga->set_bool_data(m_atom, pll_ids::k_loop_div_is_2, *m_loop_div);
    } else {
      cga->clear_bool_data(m_atom, pll_ids::k_loop_div_is_2);
    }
  }

 private:
  // Constructor and destructor walk this one list, and m_ints is indexed in parallel with it. An
  // integer item that a query step starts to write has to be listed here, or it outlives the
  // query; k_feedback_source, for one, is written by set_compensation_clock.
  static constexpr CGA_INT_DATA_ENUM k_ints[] = {pll_ids::k_valid_lock, pll_ids::k_invalid_lock, pll_ids::k_feedback_source, pll_ids::k_min_lock_period,
                                                 pll_ids::k_max_lock_period};
  // Not owned. The atom has to outlive this object, because the destructor writes to it.
  CDB_ATOM_NODE* m_atom;
  uint64_t m_bits;
  // Empty when the atom had no parameter block at the start.
  std::optional<CDB_ATOM_PLL_PARAMETERS> m_parameters;
  std::optional<int> m_ints[std::size(k_ints)];
  std::optional<bool> m_loop_div;
};

}  // namespace

// Brings the atom step by step into its canonical form, then lets the calculation for target_type
// decide the answer. The target has to be a concrete type: INVALID and AUTO break the
// preconditions. When the compensated clock is rejected, the answer is false before any parameter
// is calculated, so that path posts no summary.
bool CUT_PLL_COMPUTATION_UTIL::can_be_configured_as(CDB_ATOM_NODE* pll_atom, int target_type) {
  CUT_PLL_CHECK(pll_atom != nullptr, "pll_atom != 0");
  CUT_PLL_CHECK(target_type != CDB_PLL_TYPE_INVALID, "target_type != CDB_PLL_TYPE_INVALID");
  CUT_PLL_CHECK(target_type != CDB_PLL_TYPE_AUTO, "target_type != CDB_PLL_TYPE_AUTO");
  CUT_MSGR msgr(CUT_MSGR::QUEUE);
  msgr.set_debug_mode("PLL_COMP");
  msgr.set_immediate();
  CUT_PLL_COMPUTATION_UTIL_IMPL& impl = *m_impl;
  // The query works on the atom and puts it back: what it changed is only the answer's reasoning.
  const PLL_ATOM_STATE state(pll_atom);
  // Has to come first: the type resolution and the choice of compensated clock both ask whether
  // the PLL is used as an LVDS PLL, and this step can change that from yes to no.
  impl.convert_lvds_pll_to_regular_pll(pll_atom, &msgr);
  impl.resolve_auto_pll_type(pll_atom);
  if (!impl.set_compensation_clock(pll_atom, &msgr)) return false;
  impl.apply_forced_even_counters(pll_atom);
  const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& user = CUT_PLL_UTIL::get_user_external_parameters(pll_atom);
  // Both factors have to be positive. With multiply 8 and divide 1 the control goes from 0 to 1;
  // with either factor at 0, the user's setting stands.
  if (user.get_vco_frequency_control() == 0 && user.get_vco_multiply_by() > 0 && user.get_vco_divide_by() > 0) {
    CDB_ATOM_PLL_EXTERNAL_PARAMETERS manual = user;
    manual.set_vco_frequency_control(1);
    CUT_PLL_UTIL::set_user_external_parameters(pll_atom, manual);
    cut_debug_line("  changed PLL_ID%d vco_frequency_control to manual_frequency instead of auto since vco_mult/div specified",
                   static_cast<int>(pll_atom->get_id()));
  }
  return impl.calculate_real_parameters_for_target_type(pll_atom, target_type, &msgr);
}

// Turns a PLL that counts as an LVDS PLL, but whose enable outputs drive nothing, into a regular
// one by removing the settings tied to LVDS outputs from both the user and the real parameters.
// Does nothing for a PLL not used that way.
void CUT_PLL_COMPUTATION_UTIL_IMPL::convert_lvds_pll_to_regular_pll(CDB_ATOM_NODE* atom, CUT_MSGR* msgr) {
  CUT_PLL_CHECK(atom != nullptr, "pll_atom != 0");
  if (!CUT_PLL_UTIL::is_used_as_hssi_pll(atom)) return;
  const bool enables = CUT_PLL_UTIL::is_separate_enableout_supported(atom);
  if (enables) {
    // Both ports are tested before anything is written, so a PLL that does feed LVDS logic returns
    // with its parameters untouched.
    for (int port : {112, 113}) {
      const CDB_ATOM_OTERM* out = atom->get_output_term_by_type(static_cast<DB_OUTPUT_PORT_TYPE>(port), 0);
      if (out != nullptr && out->fanout_count() > 0) return;  // feeds LVDS logic
    }
  }
  if (CUT_PLL_UTIL::is_separate_sclkout_supported(atom)) {
    const int count = CUT_PLL_UTIL::get_int_data(atom, static_cast<CGA_INT_DATA_ENUM>(127));
    // The getters' results are copied, edited and written back as whole sets; changing the local
    // copies alone would not reach the atom.
    CDB_ATOM_PLL_EXTERNAL_PARAMETERS user = CUT_PLL_UTIL::get_user_external_parameters(atom);
    CDB_ATOM_PLL_EXTERNAL_PARAMETERS real = CUT_PLL_UTIL::get_real_external_parameters(atom);
    for (int i = 0; i < count; ++i) {
      // The illegal-delay marker stands for "no shift given". A 0 here would read as a genuine
      // shift of 0 ps.
      user.set_clk_phase_shift(DB_SCLKOUT, static_cast<unsigned>(i), CDB_ILLEGAL_TSM_DELAY);
      real.set_clk_phase_shift(DB_SCLKOUT, static_cast<unsigned>(i), CDB_ILLEGAL_TSM_DELAY);
    }
    CUT_PLL_UTIL::set_user_external_parameters(atom, user);
    CUT_PLL_UTIL::set_real_external_parameters(atom, real);
  }
  if (enables) {
    CDB_ATOM_PLL_INTERNAL_PARAMETERS user = CUT_PLL_UTIL::get_user_internal_parameters(atom);
    CDB_ATOM_PLL_INTERNAL_PARAMETERS real = CUT_PLL_UTIL::get_real_internal_parameters(atom);
    for (int port : {112, 113}) {
      // Detaches the port from its counter in both parameter sets, so neither still names a
      // counter for it.
      user.set_clk_counter(static_cast<DB_OUTPUT_PORT_TYPE>(port), 0, CDB_PLL_COUNTER_TYPE_INVALID);
      real.set_clk_counter(static_cast<DB_OUTPUT_PORT_TYPE>(port), 0, CDB_PLL_COUNTER_TYPE_INVALID);
    }
    CUT_PLL_UTIL::set_user_internal_parameters(atom, user);
    CUT_PLL_UTIL::set_real_internal_parameters(atom, real);
  }
  // The later steps rely on this: had the atom still counted as an LVDS PLL, resolve_auto_pll_type
  // could make it a FAST one and set_compensation_clock would give it the LVDS clock.
  CUT_PLL_CHECK(!CUT_PLL_UTIL::is_used_as_hssi_pll(atom), "Failed to convert LVDS PLL to regular PLL");
  msgr->add(make_WCUT_PLL_LVDS_NOT_FEEDING_SERDES_CONVERTED(path_of(atom)), atom);
}

// Replaces AUTO by the type that the PLL's use implies. Enhanced use is tested first and so wins
// if both apply. With neither use the type stays AUTO, which check_pll_type_for_target accepts for
// any target.
void CUT_PLL_COMPUTATION_UTIL_IMPL::resolve_auto_pll_type(CDB_ATOM_NODE* atom) {
  CUT_PLL_CHECK(atom != nullptr, "pll_atom != 0");
  if (CUT_PLL_UTIL::get_pll_type(atom) != CDB_PLL_TYPE_AUTO) return;
  CDB_PLL_TYPE_ENUM type = CDB_PLL_TYPE_AUTO;
  if (CUT_PLL_UTIL::is_used_as_enhanced_pll(atom)) {
    type = CDB_PLL_TYPE_ENHANCED;
  } else if (CUT_PLL_UTIL::is_used_as_hssi_pll(atom)) {
    type = CDB_PLL_TYPE_FAST;
  } else {
    return;
  }
  CUT_PLL_UTIL::set_pll_type(atom, type);
  cut_debug_line("Changed PLL %s pll_type from %s to %s", path_of(atom), type_name(CDB_PLL_TYPE_AUTO), type_name(type));
}

// Settles which clock the PLL compensates. LVDS and transceiver PLLs have a fixed choice; a
// regular PLL keeps its clock if that output can be compensated, else takes the suitable output
// with the most fanouts, else goes to no compensation. False is returned in one case, a clock
// index the PLL does not have; a changed clock or mode is a warning and still true.
bool CUT_PLL_COMPUTATION_UTIL_IMPL::set_compensation_clock(CDB_ATOM_NODE* atom, CUT_MSGR* msgr) {
  // With external feedback or no compensation set there is no clock to choose. The bits are tested
  // after both are known to be legal for this atom.
  if (!atom->bit_is_legal(pll_ids::k_external_feedback) || !atom->bit_is_legal(pll_ids::k_no_compensation) ||
      atom->test_bit(pll_ids::k_external_feedback) || atom->test_bit(pll_ids::k_no_compensation)) {
    return true;
  }
  const int c = CUT_PLL_UTIL::get_compensate_clock(atom);
  auto set_clock = [&](int clock) {
    CUT_PLL_UTIL::set_compensate_clock(atom, clock);
    const char* name = cdb_pll_clock_type_name(clock);
    msgr->add(make_WCUT_CUT_VRN_PLL_SET_COMPENSATE_CLK(path_of(atom), *name ? name : std::to_string(clock)), atom);
  };
  // Clears the other modes before setting this one, so that two modes are not on together. The
  // first loop skips bits that are illegal for the atom; k_no_compensation itself needs no such
  // test, since the function returned at its top if that bit was illegal.
  auto no_compensation = [&] {
    for (CDB_ATOM_BITS_ENUM bit : {pll_ids::k_zero_delay_buffer, pll_ids::k_external_feedback, pll_ids::k_no_compensation, pll_ids::k_source_synchronous}) {
      if (atom->bit_is_legal(bit)) atom->set_bit(bit, false);
    }
    atom->set_bit(pll_ids::k_no_compensation, true);
    CUT_PLL_UTIL::set_compensate_clock(atom, -1);
    msgr->add(make_WCUT_CUT_VRN_PLL_MODE_CHANGED(path_of(atom), "No Compensation"), atom);
  };
  // An LVDS PLL leaves here whatever its clock, so the clk and extclk selection below does not
  // apply to it. The skip switch lets a differing clock stand.
  if (CUT_PLL_UTIL::is_used_as_hssi_pll(atom)) {
    if (c != pll_ids::k_lvds_clock && !CUT_PLL_UTIL::skip_set_pll_compensation_mode_to_lvds_check()) set_clock(pll_ids::k_lvds_clock);
    return true;
  }
  if (CUT_PLL_UTIL::is_used_as_transceiver_pll(atom)) {
    int path = -1;
    int divider = 0;
    const bool used = CUT_PLL_UTIL::uses_iqtxrxclk_compensation_path(atom, &path, &divider);
    if (used && c != pll_ids::k_iqtxrxclk) set_clock(pll_ids::k_iqtxrxclk);
    // Written whether or not the path is used. The clock and the divider flag, by contrast, change
    // just when it is.
    CUT_PLL_UTIL::set_int_data(atom, pll_ids::k_feedback_source, path);
    if (used) {
      // The stored flag can say "divided by 2" or "not divided", so a divider above 2 cannot be
      // expressed and stops here. Dividers 0 and 1 pass and store false; 2 stores true.
      CUT_PLL_CHECK(divider < 2 || divider == 2, "external_loop_divider == 2");
      CUT_PLL_UTIL::set_bool_data(atom, pll_ids::k_loop_div_is_2, divider == 2);
    }
    return true;
  }
  DB_OUTPUT_PORT_TYPE port = DB_CLOCK_OUT;
  int count = 0;
  int base = 0;
  // Clock types 0 to 9 are clk[0..9], and 13 to 16 are extclk[0..3], so subtracting base gives the
  // port index: type 14 is extclk[1].
  if (c >= 0 && c <= 9) {
    count = CUT_PLL_UTIL::get_num_of_clk(atom);
  } else if (c >= 13 && c <= 16) {
    port = DB_EXTCLK;
    count = CUT_PLL_UTIL::get_num_of_extclk(atom);
    base = 13;
  } else {
    // LVDS PLLs have already returned, so a regular PLL still naming the LVDS clock has nothing to
    // compensate. Any other clock type outside the two ranges is left as it is.
    if (c == pll_ids::k_lvds_clock) no_compensation();
    return true;
  }
  // With two extclk outputs, type 15 gives 15 - 13 = 2, which is not below 2 and is reported; type
  // 14 passes.
  if (c - base >= count) {
    // The design names a clock the PLL does not have: a finding of the caller's messenger (the query's
    // prints it on the debug channel).
    msgr->add(make_ECUT_PLL_CLOCK_OUT_OF_RANGE(path_of(atom), "compensated clock", c - base, count), atom);
    return false;
  }
  // The clock already named is kept, without a message, even if another output has more fanouts.
  const CDB_ATOM_OTERM* current = atom->get_output_term_by_type(port, static_cast<unsigned short>(c - base));
  if (current != nullptr && CUT_PLL_UTIL::is_compensatable_destination(current)) return true;
  int best = -1;
  unsigned best_fanouts = 0;
  // Only outputs with a clock type can be compensated: clk[0..9] and extclk[0..3], whatever count a
  // file gives the port.
  const int typed = port == DB_CLOCK_OUT ? 10 : 4;
  for (int i = 0; i < count && i < typed; ++i) {
    const CDB_ATOM_OTERM* out = atom->get_output_term_by_type(port, static_cast<unsigned short>(i));
    if (out == nullptr || !CUT_PLL_UTIL::is_compensatable_destination(out)) continue;
    const unsigned fanouts = out->count_flatten_fanouts();
    // The strict comparison gives ties to the lowest index: fanouts of 3, 7 and 7 select index 1.
    // Testing best < 0 first lets a suitable output with no fanouts be chosen when it is the first
    // one found.
    if (best < 0 || fanouts > best_fanouts) {
      best = i;
      best_fanouts = fanouts;
    }
  }
  if (best < 0) {
    no_compensation();
    return true;
  }
  // The cap on typed keeps the sum to at most 9 for clk and 3 + 13 = 16 for extclk.
  CUT_PLL_CHECK(best + base <= pll_ids::k_iqtxrxclk, "comp_clk_type >= CDB_PLL_CLOCK_TYPE_BEGIN && comp_clk_type < CDB_PLL_CLOCK_TYPE_MAX");
  set_clock(best + base);
  return true;
}

// One switch being on is enough to rewrite both flags on each used output. With just the mode
// switch on, the even-value flag is therefore set to false there, whatever the user asked for.
void CUT_PLL_COMPUTATION_UTIL_IMPL::apply_forced_even_counters(CDB_ATOM_NODE* atom) {
  static platform::CFG_CACHED_BOOL s_mode("pll_comp_force_even_counter_mode", false);
  static platform::CFG_CACHED_BOOL s_value("pll_comp_force_even_counter_value", false);
  const bool mode = s_mode.get();
  const bool value = s_value.get();
  if (!mode && !value) return;
  cut_debug_line("Note: ini set forcing even counter mode or value for pll id_%d", static_cast<int>(atom->get_id()));
  CDB_ATOM_PLL_EXTERNAL_PARAMETERS user = CUT_PLL_UTIL::get_user_external_parameters(atom);
  std::list<CUT_PLL_OUTPUT_CLOCK> clocks;
  CUT_PLL_UTIL::get_used_output_clocks_list(atom, &clocks);
  for (const CUT_PLL_OUTPUT_CLOCK& clock : clocks) {
    user.set_clk_use_even_counter_mode(clock.m_port_type, clock.m_index, mode);
    user.set_clk_use_even_counter_value(clock.m_port_type, clock.m_index, value);
  }
  CUT_PLL_UTIL::set_user_external_parameters(atom, user);
}

// Gathers the findings in a local queue, then hands the caller one summary whose kind depends on
// them. A type mismatch or a missing configuration skips the calculation but still ends in the
// failure summary, so a caller's messenger hears about either outcome.
bool CUT_PLL_COMPUTATION_UTIL_IMPL::calculate_real_parameters_for_target_type(CDB_ATOM_NODE* atom, int target_type,
                                                                              CUT_MSGR* caller_msgr) {
  CUT_PLL_CHECK(atom != nullptr, "pll_atom != 0");
  CUT_PLL_CHECK(target_type != CDB_PLL_TYPE_INVALID, "target_type != CDB_PLL_TYPE_INVALID");
  CUT_PLL_CHECK(target_type != CDB_PLL_TYPE_AUTO, "target_type != CDB_PLL_TYPE_AUTO");
  cut_debug_line("Calculate PLL %s real params for target type %s...", path_of(atom), type_name(target_type));
  CUT_MSGR queue(CUT_MSGR::QUEUE);
  bool ok = check_pll_type_for_target(atom, target_type, &queue);
  // A configuration the tables cannot make is one of the findings under the summary.
  PLL_CONFIG* config = ok ? get_pll_config(atom, target_type, &queue) : nullptr;
  if (config != nullptr) {
    // The warning about ignored migration data is considered just when the configuration uses no
    // migration parts.
    if (config->get_number_of_migration_parts() > 0) {
      queue.add(make_ICUT_PLL_MIGRATION_INFO_BEING_USED(), atom);
    } else if (is_migration_info_ignored(atom)) {
      queue.add(make_WCUT_PLL_MIGRATION_INFO_IGNORED(), atom);
    }
    // These messages go straight to the caller, not into the queue, so they appear beside the
    // summary and have no say in its severity.
    if (CUT_PLL_UTIL::is_lock_multiplier_supported(atom)) update_lock_multipliers(atom, config, caller_msgr);
    std::string reason;
    if (CUT_PLL_UTIL::is_force_user_counter_order(atom, &reason)) {
      queue.add(make_ICUT_PLL_PRESERVE_COUNTER_ORDER_OPTION_USED(reason));
    }
    ok = calculate_real_parameters_with_config(atom, config, &queue);
  } else {
    ok = false;
  }
  const std::string hpath = path_of(atom);
  const std::string type_text = get_pll_type_text(atom, target_type);
  MSG_POST* summary = nullptr;
  if (!ok) {
    summary = make_ECUT_CUT_PLL_COMPUTATION_FAILED(hpath, type_text);
  } else {
    const CDB_ATOM_DEFINITION* definition = CDB_ATOM_DEFINITIONS::get_instance()->get_definition(atom->get_atom_type());
    const std::string atom_text = definition != nullptr ? definition->get_debug_name() : std::string();
    // Tested from the most severe down, and before transfer_to hands the queue over, because the
    // counts have to see the findings still in it. No warnings at all gives the plain success
    // note; the remaining case is success with ordinary warnings.
    if (queue.count(MSG_TYPE_CRITICAL_WARNING, -1) > 0 || queue.count(MSG_TYPE_WARNING, 1) > 0) {
      summary = make_WCUT_CUT_PLL_COMPUTATION_SUCCESS_WITH_CRITICAL_WARNINGS(hpath, type_text, atom_text);
    } else if (queue.count(MSG_TYPE_WARNING, -1) == 0) {
      summary = make_ICUT_CUT_PLL_COMPUTATION_SUCCESS(hpath, type_text, atom_text);
    } else {
      summary = make_WCUT_CUT_PLL_COMPUTATION_SUCCESS_WITH_WARNINGS(hpath, type_text, atom_text);
    }
  }
  // The findings are attached before the summary is added, so the caller receives them beneath it
  // as one message.
  queue.transfer_to(summary);
  caller_msgr->add(summary, atom);
  return ok;
}

// An AUTO PLL fits any target. Otherwise two separate tests run, and both can fail: a type other
// than the target is noted on the debug channel alone, while a type that contradicts the PLL's use
// is an error for the user. An ENHANCED PLL asked about as FAST thus fails without an error of its
// own here.
bool CUT_PLL_COMPUTATION_UTIL_IMPL::check_pll_type_for_target(const CDB_ATOM_NODE* atom, int target_type, CUT_MSGR* msgr) const {
  CUT_PLL_CHECK(atom != nullptr, "pll_atom != 0");
  CUT_PLL_CHECK(target_type != CDB_PLL_TYPE_INVALID, "target_type != CDB_PLL_TYPE_INVALID");
  const int t = CUT_PLL_UTIL::get_pll_type(atom);
  if (t == CDB_PLL_TYPE_AUTO) return true;
  bool ok = true;
  if (target_type != t) {
    cut_debug_line("Cant config PLL %s as type %s since it is of type %s", path_of(atom), type_name(target_type), type_name(t));
    ok = false;
  }
  // The use is compared with the atom's own type, not with the target, so this error can arise
  // even when the target matches.
  if ((CUT_PLL_UTIL::is_used_as_hssi_pll(atom) && t != CDB_PLL_TYPE_FAST) ||
      (CUT_PLL_UTIL::is_used_as_enhanced_pll(atom) && t != CDB_PLL_TYPE_ENHANCED)) {
    msgr->add(make_ECUT_CUT_VRN_PLL_TYPE_WRONG_FOR_USAGE(get_pll_type_text(atom, t), path_of(atom)), atom);
    ok = false;
  }
  return ok;
}

// Gets internal parameters from the user (advanced) or from the solver, checks them, derives the
// external parameters and checks those in turn. The results are stored on the atom along the way,
// because some later steps read them from there. Later failures do not stop the run, so one call
// reports as many findings as it can.
bool CUT_PLL_COMPUTATION_UTIL_IMPL::calculate_real_parameters_with_config(CDB_ATOM_NODE* atom, PLL_CONFIG* config, CUT_MSGR* msgr) {
  CUT_PLL_CHECK(atom != nullptr, "pll_atom != 0");
  CUT_PLL_CHECK(config != nullptr, "pll_config != 0");
  // Contributes messages alone; nothing from it enters the result.
  check_vco_frequency_range(atom, config, msgr);
  const bool advanced = CUT_PLL_UTIL::is_user_specified_as_advanced(atom);
  CDB_ATOM_PLL_INTERNAL_PARAMETERS ip;
  bool ok = true;
  if (advanced) {
    ip = CUT_PLL_UTIL::get_user_internal_parameters(atom);
    set_default_internal_parameters(&ip, atom, config);
  } else {
    // Counters from the calculator for the outputs the user asked for.
    std::string why;
    if (solve_internal_parameters(atom, config, &ip, &why)) {
      set_default_internal_parameters(&ip, atom, config);
    } else {
      msgr->add(make_ECUT_PLL_CANNOT_BE_IMPLEMENTED(path_of(atom), why), atom);
      // Drops whatever the solver had filled in before it gave up. The checks below still run on
      // the empty set, and ok stays false whatever they find.
      ip = CDB_ATOM_PLL_INTERNAL_PARAMETERS();
      ok = false;
    }
  }
  const bool legal = check_internal_parameters(atom, &ip, config, msgr);
  // Stored even when illegal, so the atom shows the values that were judged.
  CUT_PLL_UTIL::set_real_internal_parameters(atom, ip);
  // The external parameters are derived from these, so nothing further is computed from an illegal
  // set. This also skips the per-output notes.
  if (!legal) return false;
  CDB_ATOM_PLL_EXTERNAL_PARAMETERS ep;
  // The call stands to the left of && ok on purpose: the other way round, an earlier failure would
  // short-circuit it and its findings would be lost. The same holds for the checks that follow.
  ok = compute_external_from_internal(atom, config, &ip, &ep, msgr) && ok;
  ok = check_loop_bandwidth(atom, ep, config, msgr) && ok;
  if (CUT_PLL_UTIL::is_spread_spectrum_supported(atom)) ok = check_spread_spectrum(atom, ep, config, msgr) && ok;
  ok = check_feedback_duty_cycle(atom, ep, config, msgr) && ok;
  // Has to precede the lock and frequency check, which is given the atom and not ep, and the notes
  // below, which read the real parameters back from the atom.
  CUT_PLL_UTIL::set_real_external_parameters(atom, ep);
  ok = check_lock_and_frequency_limits(atom, config, msgr) && ok;
  std::list<CUT_PLL_OUTPUT_CLOCK> clocks;
  CUT_PLL_UTIL::get_used_output_clocks_list(atom, &clocks);
  // These extra checks run for solved PLLs, not for advanced ones. They can add messages but do
  // not change ok.
  if (!advanced) {
    check_bandwidth(atom, config, msgr);
    check_vco_phase_shift_step(atom, config, msgr);
    for (const CUT_PLL_OUTPUT_CLOCK& clock : clocks) check_output_clock_parameters(atom, config, clock.m_port_type, clock.m_index, msgr);
  }
  const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& real = CUT_PLL_UTIL::get_real_external_parameters(atom);
  for (const CUT_PLL_OUTPUT_CLOCK& clock : clocks) {
    CUT_PLL_CHECK(atom->is_pll(), "Don't know how to write info message. The atom is neiter a PLL nor an HSSI PLL");
    const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(clock.m_port_type, clock.m_index);
    CUT_PLL_CHECK(oterm != nullptr, "clock_oterm != 0");
    const int shift = real.get_clk_phase_shift(clock.m_port_type, clock.m_index);
    const BIG_TIME period = CUT_PLL_UTIL::get_real_output_clock_period_big_time(atom, clock.m_port_type, clock.m_index,
                                                                                CDB_ILLEGAL_TSM_DELAY);
    // Stays 0 when the period is zero or the result does not fit an int. Both cases are reported,
    // and the note for the output is still posted. A shift of a quarter of the period gives 90.
    int degrees = 0;
    PLL_SHIFT_DEGREES exact;
    if (!pll_shift_degrees(shift, period, &exact)) {
      msgr->add(make_WCUT_PLL_ZERO_VALUE_NOT_CHECKED(path_of(atom), "output period of " + platform::cut_get_oterm_hpath(oterm)), atom);
    } else if (!exact.rounded(&degrees)) {
      cut_post_atom_not_supported(
          atom, "the phase shift of " + std::to_string(shift) + " ps of its output " +
                    platform::cut_get_oterm_hpath(oterm) + " is " + std::to_string(exact.value()) +
                    " degrees of the output period, beyond 32 bits; it is shown as 0 degrees");
    }
    const HDB_INSTANCE_NAME* name = platform::cut_get_oterm_iname(oterm);
    MSG_POST* info = make_ICUT_CUT_VRN_PLL_PARAMETERS_FACTORS(
        name != nullptr ? name->get_short_hpath() : platform::cut_get_oterm_hpath(oterm),
        real.get_clk_multiply_by(clock.m_port_type, clock.m_index), real.get_clk_divide_by(clock.m_port_type, clock.m_index),
        degrees, shift);
    const int type = CUT_PLL_UTIL::get_output_clock_type(atom, clock.m_port_type, clock.m_index);
    // The order matters: index 0 is the mode flag and index 1 the value flag, which is what v == 1
    // tells the naming function below. An output with both flags on gets two sub-messages.
    const bool even_flags[] = {real.get_clk_use_even_counter_mode(clock.m_port_type, clock.m_index),
                               real.get_clk_use_even_counter_value(clock.m_port_type, clock.m_index)};
    for (int v = 0; v < 2; ++v) {
      if (!even_flags[v]) continue;
      MSG_POST* sub = make_ICUT_PLL_EVEN_COUNTER_CONTROL_PARAM_USED(pll_even_counter_parameter_name(type, v == 1), WYS_DV_ON);
      CUT_MSGR::add_locations(sub, oterm);
      info->add_msg(sub);
    }
    // Placed on the output terminal, not on the PLL, so each used output carries its own note.
    msgr->add(info, oterm);
  }
  return ok;
}

// The configuration's multipliers win over the atom's. Each is compared first, so an equal value
// causes neither a message nor a write, and the old value is read beforehand so the message can
// give both.
void CUT_PLL_COMPUTATION_UTIL_IMPL::update_lock_multipliers(CDB_ATOM_NODE* atom, const PLL_CONFIG* config, CUT_MSGR* msgr) {
  CUT_PLL_CHECK(atom != nullptr, "pll_atom != 0");
  const PLLC_PLL_BASIC_INFO& info = *config->m_info.get_basic_info();
  const int invalid = CUT_PLL_UTIL::get_invalid_lock_multiplier(atom);
  if (info.get_invalid_lock_multiplier() != invalid) {
    msgr->add(make_ICUT_CUT_VRN_PLL_CHANGED_INVALID_LOCK_TO(path_of(atom), invalid, info.get_invalid_lock_multiplier()), atom);
    CUT_PLL_UTIL::set_invalid_lock_multiplier(atom, info.get_invalid_lock_multiplier());
  }
  const int valid = CUT_PLL_UTIL::get_valid_lock_multiplier(atom);
  if (info.get_valid_lock_multiplier() != valid) {
    msgr->add(make_ICUT_CUT_VRN_PLL_CHANGED_VALID_LOCK_TO(path_of(atom), valid, info.get_valid_lock_multiplier()), atom);
    CUT_PLL_UTIL::set_valid_lock_multiplier(atom, info.get_valid_lock_multiplier());
  }
}

// The setting for the whole computation decides first; otherwise the option on the PLL's instance
// does. An atom without an instance name, or an instance without the option, counts as not
// ignoring.
bool CUT_PLL_COMPUTATION_UTIL_IMPL::is_migration_info_ignored(const CDB_ATOM_NODE* atom) const {
  if (m_is_migration_ignored) return true;
  const HDB_INSTANCE_NAME* name = platform::cut_get_atom_iname(atom);
  const HDB_BOOL_OPTION* option = name != nullptr ? HDB_BOOL_OPTION::get_single_option(name, ACF_VAR_PLL_SKIP_MIGRATION_INFO, true) : nullptr;
  return option != nullptr && option->get_value();
}

// The type matters just where the atom's family offers several PLL types; elsewhere the text is
// the name of the user's device family and the argument has no effect. A type of -1 asks for the
// atom's current type.
std::string CUT_PLL_COMPUTATION_UTIL_IMPL::get_pll_type_text(const CDB_ATOM_NODE* atom, int type) const {
  CUT_PLL_CHECK(atom != nullptr, "atom != 0");
  if (CUT_PLL_UTIL::is_multiple_pll_types_supported(atom)) {
    return CUT_PLL_UTIL::get_pll_type_user_name(atom, static_cast<CDB_PLL_TYPE_ENUM>(type == -1 ? CUT_PLL_UTIL::get_pll_type(atom) : type));
  }
  return dstr_get_user_string(static_cast<DEV_FAMILY_ENUM>(m_user_family));
}
