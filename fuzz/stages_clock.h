// The exported queries of clock buffers and of PLL paths, under one family (its typical device
// current, when it has one), as the netlist_stages target runs them on every netlist text that
// loads: clock-buffer settings, clock and global types, clock selection, the global-signal
// back-annotation, the PLL accessors, paths and formulas, the fractional-PLL readings, the CDR
// utility's clock periods, PLL merge legality; then, on a copy of the design, what edits it: the
// PLL computation, the generic PLL conversion and the clock-select remapping.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "atomkit/include/cut_cdr_util.h"
#include "atomkit/include/cut_clkbuf_util.h"
#include "atomkit/include/cut_ffpll_info.h"
#include "atomkit/include/cut_generic_pll_conversion.h"
#include "atomkit/include/cut_msgr.h"
#include "atomkit/include/cut_pll_computation_util.h"
#include "atomkit/include/cut_pll_util.h"
#include "atomkit/include/cut_velmorav_pll_merge_legality.h"
#include "platform/device/dev_data_ids.h"
#include "platform/device/dev_enums.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_netlist_file.h"

namespace platform::fuzz {

namespace clock_stage {

// Takes what the global-signal back-annotation would assign.
class NO_ASSIGNMENTS : public CUT_BACK_ANNOTATE_GLOBAL_SIGNAL_ASSIGNMENT_INTERFACE {
 public:
  void assign_global_signal(const std::string&, int) override {}
  void assign_point_to_point_global_signal(const std::string&, const std::string&, int) override {}
  void notify_combinational_source(CDB_ATOM_OTERM*) override {}
  void report_global_type_mismatch(CDB_ATOM_OTERM*, CDB_ATOM_OTERM*) override {}
};

// Takes no entries of what the PLL computation decided.
class NO_ENTRIES : public LOGDB_DATABASE_INTERFACE {
 public:
  bool is_taking_entries() const override { return false; }
  void add_entry(int, const std::vector<std::string>&) override {}
};

// A clock buffer's settings, types and selection, as a tool asks them; the remapping only as the
// dry run that comes before any change (an identity mapping of its input clocks).
inline void run_clock_buffer(CDB_ATOM_NODE* atom) {
  using CLKBUF = CUT_CLKBUF_UTIL;
  (void)CLKBUF::get_clock_type(atom);
  (void)CLKBUF::get_ena_register_mode(atom);
  (void)CLKBUF::get_ena_register_power_up(atom);
  (void)CLKBUF::get_num_inclks_used(atom);
  (void)CLKBUF::is_pure_clkbuf(atom);
  (void)CLKBUF::is_pll_clock_feedback_clkbuf(atom);
  (void)CLKBUF::cut_can_extclk_output_use_enable(atom);
  (void)CLKBUF::find_global_type_for_clkbuf(atom);
  (void)CLKBUF::does_clkbuf_use_clkselect(atom);
  (void)CLKBUF::find_clkselect_atom(atom);
  (void)CLKBUF::find_selectable_inclks(atom);
  const int inclks = CLKBUF::get_max_num_inclks(atom);
  (void)CLKBUF::get_max_num_clkselects(atom);
  for (int i = 0; i < inclks && i < 32; ++i) (void)CLKBUF::check_if_inclk_is_selectable(atom, static_cast<unsigned>(i));
  std::vector<int> identity;
  for (int i = 0; i < inclks && i <= 64; ++i) identity.push_back(i);
  int luts = 0;
  (void)CLKBUF::remap_inclks_and_clkselects(atom, identity, &luts, nullptr, false);
  // The physical clock buffer at the atom's location (a file may place it anywhere).
  if (atom->is_placed()) (void)CLKBUF::find_clock_type_for_gid(atom->get_location_index());
}

// Every PLL query that reads the atom, its records and its neighbours. Those that every PLL ends in
// an internal error (the scan chain, the counter change, the GPP/EGPP uses, the HSSI clock dividers of
// all clock outputs and the remap cells of scan reconfiguration) are not asked.
inline void run_pll(CDB_ATOM_NODE* pll, DEV_FAMILY_ENUM family, bool device) {
  using PLL = CUT_PLL_UTIL;
  (void)PLL::use_vco_bypass(pll);
  (void)PLL::is_user_specified_as_advanced(pll);
  (void)PLL::get_qualify_conf_done(pll);
  (void)PLL::enable_switch_over_counter(pll);
  (void)PLL::get_gate_lock_signal(pll);
  (void)PLL::get_switch_over_on_lossclk(pll);
  (void)PLL::get_switch_over_on_gated_lock(pll);
  (void)PLL::is_configuration_final(pll);
  (void)PLL::allow_common_rx_tx(pll);
  (void)PLL::allow_skip_vco(pll);
  (void)PLL::use_dc_coupling(pll);
  (void)PLL::boost_bandwidth_setting(pll);
  (void)PLL::get_primary_clock(pll);
  (void)PLL::get_glocked_counter(pll);
  (void)PLL::get_lock_high(pll);
  (void)PLL::get_lock_low(pll);
  (void)PLL::get_valid_lock_multiplier(pll);
  (void)PLL::get_invalid_lock_multiplier(pll);
  (void)PLL::get_switch_over_counter(pll);
  (void)PLL::get_feedback_source(pll);
  (void)PLL::get_min_pfd_period(pll);
  (void)PLL::get_max_pfd_period(pll);
  (void)PLL::get_min_vco_period(pll);
  (void)PLL::get_max_vco_period(pll);
  (void)PLL::get_center_vco_period(pll);
  (void)PLL::get_min_lock_period(pll);
  (void)PLL::get_max_lock_period(pll);
  (void)PLL::get_compensation_delay_chain(pll);
  (void)PLL::get_pll_clock_offset(pll);
  (void)PLL::get_test_input_comp_delay(pll);
  (void)PLL::get_test_feedback_comp_delay(pll);
  (void)PLL::get_int_vec_size(pll, static_cast<CGA_INT_VEC_DATA_ENUM>(2));
  (void)PLL::get_inclk_input_period(pll, PLL::get_primary_clock(pll));
  (void)PLL::get_int_vec_data(pll, static_cast<CGA_INT_VEC_DATA_ENUM>(2), PLL::get_primary_clock(pll));
  (void)PLL::get_bool_data(pll, static_cast<CGA_BOOL_DATA_ENUM>(114));
  (void)PLL::get_delay_data(pll, CGA_INT_PLL_CLOCK_OFFSET);
  std::string text;
  PLL::get_scan_chain_mif_file(pll, &text);
  PLL::get_string_data(pll, static_cast<CGA_STRING_DATA_ENUM>(3), &text);
  (void)PLL::get_pll_type(pll);
  (void)PLL::get_pll_type_data(pll, 0);
  (void)PLL::get_reconfig_type(pll);
  (void)PLL::get_compensate_clock(pll);
  (void)PLL::get_pll_type_user_name(pll, PLL::get_pll_type(pll));
  const CDB_ATOM_PLL_INTERNAL_PARAMETERS& ip = PLL::get_real_internal_parameters(pll);
  (void)PLL::get_user_internal_parameters(pll);
  (void)PLL::get_real_external_parameters(pll);
  (void)PLL::get_user_external_parameters(pll);
  // The counter queries of both internal records (the computation reads the user's).
  for (const CDB_ATOM_PLL_INTERNAL_PARAMETERS* record : {&ip, &PLL::get_user_internal_parameters(pll)}) {
    for (int counter = CDB_PLL_COUNTER_TYPE_BEGIN; counter < CDB_PLL_COUNTER_TYPE_END; ++counter) {
      (void)PLL::get_counter_total_count(*record, counter);
      (void)PLL::get_counter_high(*record, counter);
      (void)PLL::get_counter_low(*record, counter);
      (void)PLL::get_counter_mode(*record, counter);
    }
    (void)PLL::get_counter_spread_count(*record, CDB_PLL_COUNTER_TYPE_M);
    (void)PLL::get_counter_spread_count(*record, CDB_PLL_COUNTER_TYPE_N);
    (void)PLL::get_loop_divider(pll, record);
  }
  (void)PLL::get_first_output_counter(pll);
  (void)PLL::get_last_output_counter(pll);
  (void)PLL::get_num_of_clk(pll);
  (void)PLL::get_num_of_extclk(pll);
  (void)PLL::get_num_of_clkbad(pll);
  (void)PLL::get_num_of_clks_supported(pll);
  (void)PLL::get_input_port_wysiwyg_name(pll, DB_CLOCK, 0);
  (void)PLL::get_output_port_wysiwyg_name(pll, DB_CLOCK_OUT, 0);
  (void)PLL::get_extclk_port_type(pll);
  (void)PLL::is_separate_enableout_supported(pll);
  (void)PLL::is_separate_sclkout_supported(pll);
  (void)PLL::is_using_switch_over(pll);
  for (int i = 0, n = PLL::get_num_of_inclk(pll); i < n && i <= 0xFFFF; ++i) (void)PLL::is_input_clock_used(pll, i);
  (void)PLL::get_pll_mode(pll);
  (void)PLL::is_tennm_ph2_iopll(pll);
  (void)PLL::is_high_speed_vco_required(pll);
#define CUT_PLL_FEATURE_DECLARE(name) (void)PLL::name(pll);
#include "atomkit/include/cut_pll_features.def"
#undef CUT_PLL_FEATURE_DECLARE
  (void)PLL::uses_iqtxrxclk_compensation_path(pll, nullptr, nullptr);
  (void)PLL::has_protocol_hint(pll);
  (void)PLL::is_output_counter_in_hssi_clock_divider(pll);
  (void)PLL::get_compensated_clkout_oterm(pll);
  (void)PLL::get_compensated_clkout_global_type(pll);
  (void)PLL::check_iqtxrxclk_compensation_path(pll, nullptr, nullptr);
  std::vector<CDB_ATOM_NODE*> upstream;
  std::vector<CDB_ATOM_NODE*> downstream;
  (void)PLL::is_pll_cascaded(pll, &upstream);
  (void)PLL::is_used_as_upstream_pll(pll, &downstream);
  for (CDB_ATOM_NODE* source : upstream) (void)PLL::is_cascaded_through_dedicaded_path(pll, source);
  (void)PLL::is_vco_bypass_gpll(pll);
  (void)PLL::check_and_process_pll_counter_user_assignment(pll, nullptr, nullptr);
  {
    CUT_MSGR msgr;
    (void)PLL::check_and_process_pll_counter_user_assignment(pll, &msgr, nullptr);
  }
  std::string reason;
  (void)PLL::is_force_user_counter_order(pll, &reason);
  // The output clocks in use, with their periods, phases and dividers.
  std::list<CUT_PLL_OUTPUT_CLOCK> clocks;
  PLL::get_used_output_clocks_list(pll, &clocks);
  for (const CUT_PLL_OUTPUT_CLOCK& clock : clocks) {
    const DB_OUTPUT_PORT_TYPE port = clock.m_port_type;
    const unsigned short index = clock.m_index;
    (void)PLL::is_output_clock_used(pll, port, index);
    (void)PLL::get_output_clock_type(pll, port, index);
    (void)PLL::get_clock_port_name(pll, port, index);
    (void)PLL::get_output_counter_division(pll, port, index);
    (void)PLL::get_real_output_clock_period(pll, port, index, CDB_ILLEGAL_TSM_DELAY);
    (void)PLL::get_real_output_clock_period_big_time(pll, port, index, CDB_ILLEGAL_TSM_DELAY);
    (void)PLL::get_real_output_clock_phase_shift(pll, port, index, CDB_ILLEGAL_TSM_DELAY);
    (void)PLL::get_real_output_clock_phase_shift_in_degrees(pll, port, index);
    BIG_FRACTION phase;
    (void)PLL::get_pll_output_counter_phase_shift(pll, port, index, phase);
    std::set<CDB_ATOM_NODE*> dividers;
    PLL::get_hssi_clock_dividers(pll, port, index, &dividers);
  }
  (void)PLL::get_nominal_pfd_period(pll, CDB_ILLEGAL_TSM_DELAY);
  (void)PLL::get_nominal_vco_frequency(pll, CDB_ILLEGAL_TSM_DELAY);
  (void)PLL::get_nominal_vco_period(pll, CDB_ILLEGAL_TSM_DELAY);
  const CDB_PLL_TYPE_ENUM type = PLL::get_pll_type(pll);
  (void)PLL::get_rx_outclock_resource(pll);
  (void)PLL::get_pll_clock_type_data(pll, 0);
  (void)PLL::get_pll_switch_over_type_data(pll, 0);
  // The records' bit settings and back, through the device's tables.
  const int current = PLL::get_charge_pump_current_value_from_bit_setting(ip.get_charge_pump_current(), type);
  const int resistance = PLL::get_loop_filter_r_value_from_bit_setting(ip.get_loop_filter_r(), type);
  const int capacitance = PLL::get_loop_filter_c_value_from_bit_setting(ip.get_loop_filter_c(), type);
  (void)PLL::get_bit_setting_for_charge_pump_or_loop_filter_value(
      current, DEV_ELEMENT_DESC_2D_INT_CHARGE_PUMP_CURRENTS, type);
  (void)PLL::get_bit_setting_for_charge_pump_or_loop_filter_value(
      resistance, DEV_ELEMENT_DESC_2D_INT_LOOP_FILTER_RESISTANCES, type);
  (void)PLL::get_bit_setting_for_charge_pump_or_loop_filter_value(
      capacitance, DEV_ELEMENT_DESC_2D_INT_LOOP_FILTER_CAPACITANCES, type);
  // Every term's port as the port-size queries take it (a file may hold any port number), and the
  // phase settings of every output, used or not.
  for (unsigned slot = 0, n = pll->iterm_slot_count(); slot < n; ++slot) {
    const CDB_ATOM_ITERM* term = pll->iterm_slot(slot);
    if (!term->is_empty_slot()) (void)PLL::get_input_port_size(pll, term->get_port_type());
  }
  for (unsigned slot = 0, n = pll->oterm_slot_count(); slot < n; ++slot) {
    const CDB_ATOM_OTERM* oterm = pll->oterm_slot(slot);
    if (oterm->is_empty_slot()) continue;
    (void)PLL::get_output_port_size(pll, oterm->get_port_type());
    int fine = 0;
    int coarse = 0;
    PLL::get_real_output_clock_phase_shift_settings(pll, oterm->get_port_type(), oterm->get_literal_index(),
                                                    &fine, &coarse);
    (void)PLL::get_output_counter_division(pll, oterm->get_port_type(), oterm->get_literal_index());
  }
  if (device) {
    int pull_in = 0;
    int push_out = 0;
    (void)PLL::get_spe_variation(pll, &pull_in, &push_out, CDB_ILLEGAL_TSM_DELAY);
  }
  // The fractional-PLL readings of every output counter (the IO PLL's and the CMU PLL's).
  int value = 0;
  double real = 0;
  unsigned steps = 0;
  (void)CUT_FFPLL_INFO::get_fractional_pll_m_divider(pll, &value);
  (void)CUT_FFPLL_INFO::get_fractional_pll_n_divider(pll, &value);
  if (device) {
    (void)CUT_FFPLL_INFO::get_fractional_pll_max_fref(pll, &real);
    (void)CUT_FFPLL_INFO::get_fractional_pll_min_fref(pll, &real);
  }
  (void)CUT_FFPLL_INFO::get_fractional_pll_max_fref_within_limits(pll, &real, 1600, 325, 0);
  (void)CUT_FFPLL_INFO::get_fractional_pll_min_fref_within_limits(pll, &real, 600, 10, 0);
  for (int counter = 0; counter < CUT_FFPLL_INFO::no_of_iopll_output_counters; ++counter) {
    int denominator = 0;
    BIG_FRACTION phase;
    (void)CUT_FFPLL_INFO::get_pll_output_counter_c_divider(pll, &value, counter);
    (void)CUT_FFPLL_INFO::get_pll_output_counter_duty_cycle(pll, &value, &denominator, counter);
    (void)CUT_FFPLL_INFO::get_pll_output_counter_duty_cycle(pll, &real, counter);
    (void)CUT_FFPLL_INFO::get_pll_output_counter_phase_shift(pll, phase, counter);
    (void)CUT_FFPLL_INFO::get_pll_output_counter_phase_shift(pll, &real, counter);
    (void)CUT_FFPLL_INFO::get_pll_output_counter_phase_steps_per_cycle(pll, &steps, counter);
  }
  (void)family;
}

// The queries on every term: global types, core routing, compensated inputs and clock periods.
inline void run_terms(CDB_ATOM_NODE* atom, DEV_FAMILY_ENUM family) {
  for (unsigned slot = 0, n = atom->iterm_slot_count(); slot < n; ++slot) {
    CDB_ATOM_ITERM* term = atom->iterm_slot(slot);
    if (term->is_empty_slot()) continue;
    (void)CUT_CLKBUF_UTIL::need_to_set_global_on_iterm(term);
    (void)CUT_CLKBUF_UTIL::convert_from_iterm_global_type(term->get_global_type(), CDB_CLKBUF_CLOCK_TYPE_AUTO);
    (void)CUT_PLL_UTIL::is_output_path_simple(term);
    (void)CUT_PLL_UTIL::check_scan_reconfig_port(term);
    bool found = false;
    (void)CUT_CDR_UTIL::get_clk_input_period_if_possible(term, &found);
  }
  for (unsigned slot = 0, n = atom->oterm_slot_count(); slot < n; ++slot) {
    CDB_ATOM_OTERM* oterm = atom->oterm_slot(slot);
    if (oterm->is_empty_slot()) continue;
    (void)CUT_CLKBUF_UTIL::get_oterm_required_core_clock_type(oterm);
    (void)CUT_CLKBUF_UTIL::oterm_must_not_use_core_routing(oterm);
    (void)CUT_CDR_UTIL::is_direct_path_to_global_clock_required(oterm);
    (void)CUT_PLL_UTIL::is_compensatable_destination(oterm);
    // Only a PLL's clock outputs lead to compensated inputs; walking every output would make the
    // stage quadratic on a netlist of long fan-outs through clock buffers.
    if (atom->is_pll()) {
      std::list<CDB_ATOM_NODE*> found;
      CUT_PLL_UTIL::get_pll_clock_out_compensated_input_candidates(oterm, &found);
      CUT_PLL_UTIL::get_pll_clock_out_compensated_inputs(oterm, family, &found);
    }
  }
}

// Merge legality of the design's IO PLLs, clock buffers and reference-clock PLLs, each kind as one
// list (its first atom chooses the rules), and the side-clock queries.
inline void run_merge_legality(const std::vector<CDB_ATOM_NODE*>& atoms) {
  std::vector<CDB_ATOM_NODE*> iopll;
  std::vector<CDB_ATOM_NODE*> clkbuf;
  std::vector<CDB_ATOM_NODE*> refclk;
  for (CDB_ATOM_NODE* atom : atoms) {
    if (atom->has_kind(CDB_KIND_IOPLL)) iopll.push_back(atom);
    if (atom->is_clkbuf()) clkbuf.push_back(atom);
    if (atom->has_kind(CDB_KIND_REFCLK)) refclk.push_back(atom);
  }
  if (iopll.empty() && clkbuf.empty() && refclk.empty()) return;
  CUT_VELMORAV_PLL_MERGE_LEGALITY legality;
  for (std::vector<CDB_ATOM_NODE*>* list : {&iopll, &clkbuf, &refclk}) {
    if (list->size() < 2) continue;
    CUT_MSGR msgr;
    (void)legality.are_atoms_equivalent(*list, CUT_COMPARE_CHECK_ALL, &msgr);
    (void)legality.are_atoms_equivalent(*list, CUT_COMPARE_CHECK_CUSTOM, nullptr);
  }
  (void)legality.check_if_any_output_counter_drives_side_clock(iopll);
  for (CDB_ATOM_NODE* atom : iopll) {
    (void)legality.check_if_output_counter_drives_side_clock(atom);
    for (unsigned slot = 0, n = atom->iterm_slot_count(); slot < n; ++slot) {
      const CDB_ATOM_ITERM* term = atom->iterm_slot(slot);
      if (term->is_empty_slot()) continue;
      (void)legality.check_if_destination_is_side_clock(term);
      (void)legality.check_if_output_counter_drives_iterm(term);
    }
  }
  // Which inputs the comparison takes, for every input of the atoms it compares.
  for (const std::vector<CDB_ATOM_NODE*>* list : {&iopll, &clkbuf, &refclk})
    for (const CDB_ATOM_NODE* atom : *list)
      for (unsigned slot = 0, n = atom->iterm_slot_count(); slot < n; ++slot) {
        const CDB_ATOM_ITERM* term = atom->iterm_slot(slot);
        if (term->is_empty_slot()) continue;
        for (const CUT_COMPARE_CHECK_TYPE check : {CUT_COMPARE_CHECK_CONSISTENT_SOURCE, CUT_COMPARE_CHECK_SAME_SOURCE})
          (void)legality.is_valid_for_compare(atom->get_atom_type(), term->get_port_type(), term->get_index(), check);
      }
}

// What edits the design, on a copy of it made through its netlist text (in a name space of its
// own), so that the other stages meet the design as it was read: the PLL computation of every PLL,
// the generic PLL conversion of each generic PLL the device takes, and the remapping of every
// clock buffer's input clocks as the dry run allowed.
inline void run_edits(CDB_ATOM_NETLIST& netlist, DEV_FAMILY_ENUM family) {
  std::unique_ptr<CDB_ATOM_NETLIST> copy;
  std::string error;
  if (!cdb_netlist_from_json(cdb_netlist_to_json(netlist), "copy.json", &copy, &error)) return;
  HDB_NAME_MGR names;
  copy->set_namespace(names.create_namespace("top"));
  std::vector<CDB_ATOM_NODE*> atoms;
  for (CDB_ATOM_NODE* atom : copy->nodes(CDB_TRAVERSE::FLATTEN)) atoms.push_back(atom);
  NO_ENTRIES database;
  // One computation per family for the process: each reads the PLL calculator's tables once, and
  // keeps only configurations, which depend on the family and device alone.
  static std::map<DEV_FAMILY_ENUM, std::unique_ptr<CUT_PLL_COMPUTATION_UTIL>> s_computations;
  std::unique_ptr<CUT_PLL_COMPUTATION_UTIL>& computation = s_computations[family];
  if (computation == nullptr && CUT_PLL_COMPUTATION_UTIL::is_family_supported(family))
    computation = std::make_unique<CUT_PLL_COMPUTATION_UTIL>(family);
  for (CDB_ATOM_NODE* atom : atoms) {
    if (atom->is_pll() && computation != nullptr) {
      (void)computation->calculate_real_parameters(atom, &database, false);
      (void)computation->check_real_internal_parameters(atom);
      (void)computation->can_be_configured_as(atom, CDB_PLL_TYPE_FAST);
      (void)computation->calculate_real_external_parameters(atom);
      (void)computation->do_post_pll_placement_checks(atom, true);
      computation->process_user_asg(atom, &database);
    }
    if (atom->is_clkbuf()) {
      std::vector<int> identity;
      for (int i = 0, n = CUT_CLKBUF_UTIL::get_max_num_inclks(atom); i < n && i <= 64; ++i) identity.push_back(i);
      std::list<CDB_ATOM_NODE*> cells;
      int luts = 0;
      if (CUT_CLKBUF_UTIL::remap_inclks_and_clkselects(atom, identity, &luts, &cells, false))
        (void)CUT_CLKBUF_UTIL::remap_inclks_and_clkselects(atom, identity, nullptr, &cells, true);
    }
  }
  // The conversion removes the generic atoms of a loop it converts: each is looked up by its id
  // (ids are not given again) and asked only while it is still there.
  std::vector<unsigned> generic;
  for (const CDB_ATOM_NODE* atom : atoms) {
    if (atom->has_kind(CDB_KIND_GENERIC) && atom->is_pll()) generic.push_back(atom->get_id());
  }
  for (const unsigned id : generic) {
    CDB_ATOM_NODE* atom = copy->get_atom_by_id(id);
    std::vector<CDB_ATOM_TYPE> types;
    if (atom != nullptr && CUT_GENERIC_PLL_CONVERSION::get_supported_types(atom, &types))
      (void)CUT_GENERIC_PLL_CONVERSION::convert_atom(atom, types.front());
  }
  copy->set_namespace(nullptr);
}

}  // namespace clock_stage

inline void run_clock_stage(CDB_ATOM_NETLIST& netlist, const std::vector<CDB_ATOM_NODE*>& atoms,
                            DEV_FAMILY_ENUM family) {
  const bool device = DMGR_UTILITY::get_current_device() != nullptr;
  clock_stage::NO_ASSIGNMENTS assignments;
  CUT_BACK_ANNOTATE_GLOBAL_SIGNAL back_annotate(&assignments);
  bool edits = false;
  for (CDB_ATOM_NODE* atom : atoms) {
    if (atom->is_clkbuf() || atom->has_kind(CDB_KIND_CLKSELECT)) clock_stage::run_clock_buffer(atom);
    (void)CUT_CLKBUF_UTIL::find_clkselect_atom(atom);
    if (atom->is_pll()) clock_stage::run_pll(atom, family, device);
    clock_stage::run_terms(atom, family);
    back_annotate.work(atom);
    if (atom->is_io_pad()) {
      (void)CUT_CDR_UTIL::io_feeds_regular_pll(atom);
      (void)CUT_CDR_UTIL::io_feeds_tx_pll_inclk(atom);
      (void)CUT_CDR_UTIL::io_feeds_rx_cruclk(atom);
      (void)CUT_CDR_UTIL::io_feeds_predivided_rx_cruclk(atom);
    }
    edits = edits || atom->is_pll() || atom->is_clkbuf();
  }
  clock_stage::run_merge_legality(atoms);
  if (edits) clock_stage::run_edits(netlist, family);
}

}  // namespace platform::fuzz
