// The DSP facades, chain-out checks and parameter lists, under one family (its typical device
// current, when it has one), as the netlist_stages target runs them on every netlist text that
// loads: the fixed-point facade (built for the current device, as the legality checker and the
// reports build it) with every question on every DSP atom and the checks of its four utilities each
// on its own, the floating-point and DSP-pravix facades and utilities, the legality checker's DSP
// checks, the core's register and clear answers for DSP atoms, the DSP parameter lists, the report
// counts of DSP blocks and every member of the old static MAC interface that takes an atom. Setters
// run last and write back the value the atom holds, so the netlist stays as the other stages meet it.
// The rule lists' connectivity questions and the old interface's port-gated and refused operations,
// the same under every family, run once per netlist (run_dsp_family_free).
#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "atomkit/include/cut_atom_legality.h"
#include "atomkit/include/cut_atom_util.h"
#include "atomkit/include/cut_dsp_pravix_unified_util.h"
#include "atomkit/include/cut_fp_mac_unified_util.h"
#include "atomkit/include/cut_mac_chainout_util.h"
#include "atomkit/include/cut_mac_common_util.h"
#include "atomkit/include/cut_mac_preadder_util.h"
#include "atomkit/include/cut_mac_unified_util.h"
#include "atomkit/include/cut_mac_util.h"
#include "atomkit/include/cut_parameter_util.h"
#include "atomkit/include/cut_rpt_utility.h"
#include "atomkit/include/cut_util.h"
#include "atomkit/include/cut_zelo_util.h"
#include "platform/catalog/cdb_atom_types.h"
#include "platform/device/dev_enums.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cga_interface.h"

namespace platform::fuzz {

namespace dsp_stage {

inline bool is_pravix_atom(const CDB_ATOM_NODE* atom) {
  return atom->has_kind(CDB_KIND_DSP_PRAVIX) || atom->get_atom_type() == CDB_ATOM_PELGAR_DSP_PRAVIX_ENUM;
}

// One term of each input port of the atom, in slot order (the ports met in a set: a DSP block has
// dozens of ports and hundreds of terms).
inline std::vector<const CDB_ATOM_ITERM*> first_iterms(const CDB_ATOM_NODE* atom) {
  std::vector<const CDB_ATOM_ITERM*> firsts;
  std::unordered_set<unsigned> ports;
  for (unsigned slot = 0, n = atom->iterm_slot_count(); slot < n; ++slot) {
    const CDB_ATOM_ITERM* term = atom->iterm_slot(slot);
    if (term != nullptr && ports.insert(term->get_port_type()).second) firsts.push_back(term);
  }
  return firsts;
}

// One term of each output port of the atom, in slot order.
inline std::vector<const CDB_ATOM_OTERM*> first_oterms(const CDB_ATOM_NODE* atom) {
  std::vector<const CDB_ATOM_OTERM*> firsts;
  std::unordered_set<unsigned> ports;
  for (unsigned slot = 0, n = atom->oterm_slot_count(); slot < n; ++slot) {
    const CDB_ATOM_OTERM* term = atom->oterm_slot(slot);
    if (term != nullptr && !term->is_empty_slot() && ports.insert(term->get_port_type()).second) firsts.push_back(term);
  }
  return firsts;
}

// The questions of the fixed-point facade about one DSP atom (floating-point atoms carry the MAC
// kind too), with the ports and stages of the facade's own tables, as a tool asks them.
inline void ask_mac(const CUT_MAC_UNIFIED_UTIL& mac, const CDB_ATOM_NODE* atom) {
  (void)mac.get_basic_mode(atom);
  (void)mac.get_mode_size(atom);
  (void)mac.get_mode_sub_location(atom);
  (void)mac.get_usage_estimation(atom);
  (void)mac.is_clear_bit_used(atom, 0);
  (void)mac.is_clear_bit_used(atom, 1);
  (void)mac.get_clear_type(atom);
  const CUT_MAC_BASIC_UTIL* basic = mac.get_basic_util();
  if (basic != nullptr) {
    for (const CUT_MAC_IPORT_TO_CGA_WIDTH_PARAM_ELEMENT& row : basic->get_iport_to_wdith_param_tbl()) {
      (void)mac.get_input_port_width(atom, row.port_type);
      (void)mac.get_input_port_natural_width(atom, row.port_type);
    }
    for (const CUT_MAC_OPORT_TO_CGA_WIDTH_PARAM_ELEMENT& row : basic->get_oport_to_wdith_param_tbl())
      (void)mac.get_output_port_width(atom, row.port_type);
    const bool clocks = mac.get_mac_clk_param_type() == CUT_MAC_CLK_PARAM_TYPE_CLOCK;
    for (const CUT_MAC_WYS_IPORT_TO_CLK_PARAM_ELEMENT& row : basic->get_iport_to_clk_param_tbl()) {
      // The input register, and the pipeline stages the port has.
      const CGA_ENUM_DATA_ENUM pipeline[] = {row.cga_pipe1_clk_param, row.cga_pipe2_clk_param};
      for (unsigned short stage = 0; stage < 3; ++stage) {
        if (stage > 0 && pipeline[stage - 1] == CGA_ENUM_MAC_NONE) continue;
        (void)mac.is_input_port_registered(atom, row.port_type, stage);
        if (clocks) {
          (void)mac.get_input_port_clock(atom, row.port_type, stage);
          (void)basic->get_input_port_clock_value(atom, nullptr, row.port_type, static_cast<short>(stage));
        } else {
          (void)mac.get_input_port_clock_enable(atom, nullptr, row.port_type, stage);
        }
      }
    }
    for (DB_OUTPUT_PORT_TYPE port : mac.get_packable_oport_types()) {
      (void)mac.is_output_port_registered(atom, port);
      if (clocks) {
        (void)mac.get_output_port_clock(atom, port);
      } else {
        (void)mac.get_output_port_clock_enable(atom, nullptr, port);
      }
    }
  }
  (void)mac.disabled_clock2();
  (void)mac.get_packable_iport_data_types();
  (void)mac.get_packable_iport_types();
  (void)mac.get_register_packing_level(atom);
  (void)mac.is_fully_registered(atom);
  // Signedness: the inputs every generation's multipliers have, and those with a natural width.
  for (const DB_INPUT_PORT_TYPE port : {DB_SCANIN, DB_AX, DB_AY, DB_AZ, DB_BX, DB_BY, DB_BZ})
    (void)mac.is_signed_input_port(atom, port);
  for (const DB_INPUT_PORT_TYPE port : {DB_CX, DB_CY, DB_DX, DB_DY, DB_EX, DB_EY, DB_FX, DB_FY}) {
    if (mac.get_input_port_natural_width(atom, port) != 0) (void)mac.is_signed_input_port(atom, port);
  }
  (void)mac.can_have_preadder_coefficient(atom);
  (void)mac.is_preadder_used(atom);
  (void)mac.is_coefficient_used(atom);
  const unsigned elements = mac.get_num_of_mult_elements(atom);
  for (unsigned element = 0; element < elements; ++element) {
    (void)mac.is_preadder_subtract(atom, element);
    CDB_MAC_OP_SRC_ENUM x = CDB_MAC_OP_SRC_INPUT;
    CDB_MAC_OP_SRC_ENUM y = CDB_MAC_OP_SRC_INPUT;
    mac.get_operand_sources(atom, element, &x, &y);
  }
  (void)mac.can_feed_chainout_adder(atom);
  (void)mac.can_have_chainout_adder(atom);
  (void)mac.can_have_chainout_accum(atom);
  (void)mac.is_chainout_adder_used(atom);
  (void)mac.is_chainout_accum_used(atom);
}

// The checks of the facade and of each of its utilities on their own (a tool may call any of them).
inline void check_mac(CUT_MAC_UNIFIED_UTIL& mac, CDB_ATOM_NODE* atom) {
  (void)mac.is_legal(atom);
  (void)mac.systolic_mode_dsps_require_packed_input_registers();
  if (mac.get_basic_util() == nullptr) return;
  (void)mac.get_basic_util()->is_legal(atom, nullptr);
  // The generation's rules one by one, as its legality check runs them.
  if (auto* dw = dynamic_cast<CUT_MAC_DW_BASIC_UTIL*>(mac.get_basic_util())) {
    (void)dw->is_legal_chain_and_scanchain(atom);
    (void)dw->is_port_used_simultaneously(atom);
    (void)dw->is_supported_mode(atom);
    (void)dw->is_pipeline_ctrl_signal_reg_valid(atom);
    (void)dw->is_negate_used_and_supported(atom);
    (void)dw->is_register_settings_valid(atom);
  }
  if (auto* pg = dynamic_cast<CUT_MAC_PG_BASIC_UTIL*>(mac.get_basic_util())) {
    (void)pg->is_supported_mode(atom);
    (void)pg->is_pipeline_ctrl_signal_reg_valid(atom);
    (void)pg->is_register_settings_valid(atom);
    (void)pg->is_port_connections_valid(atom);
    (void)pg->is_coefficient_mode(atom);
    (void)pg->is_internal_register_used(atom);
  }
  (void)mac.get_preadder_util()->holds_checked_attributes(atom);
  (void)mac.get_preadder_util()->is_legal(atom, nullptr);
  (void)mac.get_chainout_util()->is_legal(atom, nullptr);
  CUT_MAC_COMMON_UTIL* common = mac.get_common_util();
  (void)common->is_legal(atom, nullptr);
  (void)common->is_legal_input_port_widths(atom, nullptr);
  (void)common->is_legal_output_port_widths(atom, nullptr);
}

// The connectivity questions of the rule lists, on one term of each port of the atom. They read the
// atom's terms alone, the same under every family (run_dsp_family_free asks them once).
inline void ask_connectivity(const CDB_ATOM_NODE* atom) {
  using COMMON = CUT_MAC_COMMON_UTIL;
  using PRAVIX = CUT_DSP_PRAVIX_UTIL;
  for (const CDB_ATOM_ITERM* term : first_iterms(atom)) {
    (void)COMMON::get_num_connected_iterms(atom, term->get_port_type());
    (void)COMMON::is_iport_driven_by_single_node(term);
    for (const int index : {-1, 0}) {
      (void)COMMON::is_iport_connected(term, index);
      (void)COMMON::is_iport_tied_to_constant(term, index);
      (void)COMMON::is_iport_tied_to_gnd(term, index);
      (void)COMMON::is_iport_tied_to_vcc(term, index);
      (void)PRAVIX::port_is_connected(term, index);
      (void)PRAVIX::port_is_constant(term, index);
      (void)PRAVIX::port_is_gnd(term, index);
      (void)PRAVIX::port_is_vcc(term, index);
    }
    const CDB_ATOM_OTERM* source = term->get_source(CDB_TRAVERSE::FLATTEN);
    if (source != nullptr) (void)PRAVIX::is_same_atom_type(atom, source->get_my_node());
  }
  for (const CDB_ATOM_OTERM* term : first_oterms(atom)) {
    (void)COMMON::get_num_connected_oterms(atom, term->get_port_type());
    (void)COMMON::get_max_fanout_of_oport(term);
    (void)COMMON::does_oport_feed_single_node(term);
    (void)COMMON::is_oport_connected(term, -1);
    (void)COMMON::is_oport_connected(term, 0);
    (void)PRAVIX::port_is_connected(term, -1);
    (void)PRAVIX::port_is_connected(term, 0);
    (void)PRAVIX::get_port_number_of_fanout(term);
    (void)PRAVIX::port_terms_connect_single_atom(term);
    (void)PRAVIX::oterm_connected_to_same_iterm_idx(term);
  }
}

// The floating-point facade's questions and check, and its utility's own questions.
inline void ask_fp(CUT_FP_MAC_UNIFIED_UTIL& fp, const CDB_ATOM_NODE* atom) {
  (void)fp.get_clk_param_type();
  (void)fp.get_fp_mode(atom);
  (void)fp.is_chainin_enabled(atom);
  (void)fp.is_fully_registered(atom);
  (void)fp.has_unregistered_timing_critical_register(atom);
  (void)fp.get_register_clock_params(atom, CUT_FP_MAC_ALL_PORTS);
  (void)fp.get_timing_critical_register_clock_params(atom);
  (void)fp.get_enum_data_for_port_clock(atom, DB_RESULTA);
  (void)fp.is_port_registered(atom, DB_RESULTA);
  for (const CGA_ENUM_DATA_ENUM param : fp.get_all_register_clock_params()) {
    (void)fp.is_clock_param_registered(atom, param);
    (void)fp.is_clock_param_input_constant(atom, param);
  }
  for (const CDB_ATOM_ITERM* term : first_iterms(atom)) {
    const DB_INPUT_PORT_TYPE port = term->get_port_type();
    (void)fp.get_port_width(atom, port);
    (void)fp.get_register_clock_params(atom, port);
    const unsigned short stages = fp.get_num_register_stages_for_port(atom, port);
    for (unsigned short level = 0; level <= stages; ++level) {
      (void)fp.get_enum_data_for_port_clock(atom, port, level);
      (void)fp.is_port_registered(atom, port, static_cast<short>(level));
    }
  }
  for (const CDB_ATOM_OTERM* term : first_oterms(atom)) (void)fp.get_port_width(atom, term->get_port_type());
  if (const CUT_FP_MAC_UTIL* util = fp.get_util()) {
    const bool clocks = util->get_clk_param_type() == CUT_FP_MAC_CLK_PARAM_TYPE_CLOCK;
    for (const CUT_FP_MAC_IPORT_TO_CLK_PARAM_ELEMENT& row : util->get_table()) {
      for (unsigned short level = 0; level < row.stages; ++level) {
        if (clocks) {
          (void)util->get_port_clock(atom, row.port, level);
        } else {
          (void)util->get_port_clock_enable(atom, row.port, level);
        }
      }
    }
    if (clocks) {
      (void)util->get_port_clock(atom, DB_RESULTA);
    } else {
      (void)util->get_port_clock_enable(atom, DB_RESULTA);
    }
    (void)util->register_clock_param_mask(atom, CUT_FP_MAC_ALL_PORTS);
    (void)util->timing_critical_clock_param_mask(atom);
    (void)util->is_enable_chain(atom);
    for (const CGA_ENUM_DATA_ENUM param : util->get_timing_critical_clock_params(atom)) {
      (void)util->is_param_registered(atom, param);
      (void)util->is_clk_param_input_constant(atom, param);
    }
    (void)util->is_param_registered(atom, CUT_FP_MAC_NO_PARAM);
  }
  (void)fp.is_legal(atom);
}

// The DSP-pravix facade's questions and check.
inline void ask_pravix(const CUT_DSP_PRAVIX_UNIFIED_UTIL& pravix, const CDB_ATOM_NODE* atom) {
  (void)pravix.get_dsp_pravix_mode(atom);
  (void)pravix.get_rk_dsp_pravix_mode(atom);
  for (const CDB_ATOM_ITERM* term : first_iterms(atom))
    (void)pravix.get_port_width(atom, term->get_port_type());
  for (const CDB_ATOM_OTERM* term : first_oterms(atom))
    (void)pravix.get_port_width(atom, term->get_port_type());
  (void)CUT_DSP_PRAVIX_UTIL::get_dsp_pravix_mode(atom);
  (void)CUT_DSP_PRAVIX_UTIL::get_rk_dsp_pravix_mode(atom);
  (void)pravix.is_legal(atom);
}

// The core's answers that the DSP facades give: registers of every port, sufficiency, the clear type.
inline void ask_core(const CDB_ATOM_NODE* atom) {
  for (const CDB_ATOM_ITERM* term : first_iterms(atom)) {
    (void)CUT_ZELO_UTIL::is_dsp_input_port_unregistered(term);
    // A clear input (its first usage, else its port) is asked whether it clears synchronously, by
    // the facade's clear type where a device is current (the core asks it only then).
    (void)CUT_ATOM_UTIL::get_signal_usage_enum(term);
    const std::vector<DB_INPUT_PORT_TYPE> usages = term->get_usages();
    if ((usages.empty() ? term->get_port_type() : usages.front()) == DB_CLEAR &&
        DMGR_UTILITY::get_current_device() != nullptr)
      (void)CUT_ATOM_UTIL::is_clear_iterm_sclear_thread_safe(term, true);
  }
  for (const CDB_ATOM_OTERM* term : first_oterms(atom))
    (void)CUT_ZELO_UTIL::is_dsp_output_port_unregistered(atom, term->get_port_type());
  (void)CUT_ZELO_UTIL::is_dsp_not_sufficiently_registered(atom);
}

// The old static interface's refused operations (a row of cut_mac_util_refused.def each), asked of
// a DSP atom with value-made further arguments: the questions in one pass, the setters (which take
// the atom to change) in another.
template <typename R, typename... A>
void ask_refused(R (*operation)(const CDB_ATOM_NODE*, A...), CDB_ATOM_NODE* atom, bool setters) {
  if (!setters) (void)operation(atom, A{}...);
}
template <typename R, typename... A>
void ask_refused(R (*operation)(CDB_ATOM_NODE*, A...), CDB_ATOM_NODE* atom, bool setters) {
  if (setters) operation(atom, A{}...);
}
inline void ask_refused_operations(CDB_ATOM_NODE* atom, bool setters) {
#define CUT_MAC_REFUSED(ret, name, params, atom_param, condition, absent) \
  ask_refused(static_cast<ret(*) params>(&CUT_MAC_UTIL::name), atom, setters);
#include "atomkit/dsp/cut_mac_util_refused.def"
#undef CUT_MAC_REFUSED
}

// The old static interface's port-gated questions and setters on every port the atom has: each
// reports a DSP block that has the port and gives its fixed answer, reading nothing of the
// family's, and the setters write nothing.
inline void ask_old_mac_gated(CDB_ATOM_NODE* atom) {
  using U = CUT_MAC_UTIL;
  for (const CDB_ATOM_ITERM* term : first_iterms(atom)) {
    const DB_INPUT_PORT_TYPE port = term->get_port_type();
    (void)U::control_signal_has_output_register(atom, port);
    (void)U::is_input_port_registered(atom, port);
    (void)U::is_pipeline_registered(atom, port);
    (void)U::is_output_register_used(atom, port);
    (void)U::get_input_port_clock(atom, port);
    (void)U::get_input_port_clear(atom, port);
    (void)U::get_pipeline_clock(atom, port);
    (void)U::get_pipeline_clear(atom, port);
    (void)U::get_output_register_clock(atom, port);
    (void)U::get_output_register_clear(atom, port);
    U::set_input_port_clock(atom, port, 0);
    U::set_input_port_clear(atom, port, 0);
    U::set_pipeline_clock(atom, port, 0);
    U::set_pipeline_clear(atom, port, 0);
    U::set_output_register_clock(atom, port, 0);
    U::set_output_register_clear(atom, port, 0);
  }
  for (const CDB_ATOM_OTERM* term : first_oterms(atom)) {
    const DB_OUTPUT_PORT_TYPE port = term->get_port_type();
    (void)U::is_output_port_registered(atom, port);
    (void)U::get_output_port_clock(atom, port);
    (void)U::get_output_port_clear(atom, port);
    (void)U::get_output_bank_clock(atom, port);
    (void)U::get_output_bank_clear(atom, port);
    U::set_output_port_clock(atom, port, 0);
    U::set_output_port_clear(atom, port, 0);
    U::set_output_bank_clock(atom, port, 0);
    U::set_output_bank_clear(atom, port, 0);
  }
}

// The old static interface's questions about today's DSP atoms (the reports read some of them), on
// every port the atom has and every clock input (the port-gated ones in ask_old_mac_gated).
inline void ask_old_mac(CDB_ATOM_NODE* atom) {
  using U = CUT_MAC_UTIL;
  (void)U::get_num_pipeline_register_in_the_mac(atom);
  (void)U::get_base_width(atom);
  (void)U::get_base_width_enum(atom);
  (void)U::get_num_mac_elements_per_mac_block(atom);
  int blocks = 0;
  (void)U::get_num_mac_blocks_needed_for_list_of_slices({atom}, &blocks);
  if (atom->is_mac()) (void)U::is_pipeline_register_in_the_mac_out(atom);
  if (atom->is_fp_mac()) (void)U::is_not_a_fully_registered_fp_mac_node(atom);
  // Without a current device the family comes from the compilation's chip entry, which a fuzz
  // input has none of.
  if (DMGR_UTILITY::get_current_device() != nullptr) {
    (void)U::mac_block_uses_18_bit_elements(atom);
    (void)U::mac_block_uses_18_bit_elements();
  }
  (void)U::get_dk_id(atom);
  (void)U::get_dk_id_from_atom_properties(nullptr, atom);
  for (const CDB_ATOM_ITERM* term : first_iterms(atom)) {
    const DB_INPUT_PORT_TYPE port = term->get_port_type();
    (void)U::get_input_port_width(atom, port);
    (void)U::get_input_port_original_width(atom, port);
    // The output an input is seen at, for each register stage (any input port has an answer).
    (void)U::get_observable_port_type(port, false, false);
    (void)U::get_observable_port_type(port, true, false);
    (void)U::get_observable_port_type(port, false, true);
    // The wire LUTs before the input, skipped backwards.
    if (CDB_ATOM_OTERM* source = term->get_source(CDB_TRAVERSE::FLATTEN)) (void)U::cut_filter_out_dk_buffers_src(source);
  }
  for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
    const CDB_ATOM_ITERM* term = atom->iterm_slot(slot);
    if (term != nullptr && term->get_port_type() == DB_CLOCK)
      (void)U::get_clock_node_from_mac_index(atom, term->get_index());
  }
  for (const CDB_ATOM_OTERM* term : first_oterms(atom)) {
    const DB_OUTPUT_PORT_TYPE port = term->get_port_type();
    (void)U::get_num_output_banks(atom, port);
    (void)U::get_output_port_width(atom, port);
    (void)U::get_output_port_original_width(atom, port);
    (void)U::get_output_bank_width(atom, port);
    // The wire LUTs after the output, skipped forwards.
    if (CDB_ATOM_ITERM* fanout = term->get_first_fanout(CDB_TRAVERSE::FLATTEN)) (void)U::cut_filter_out_dk_buffers_dst(fanout);
  }
}

// The old static interface's setters, last: widths and the migration-cell id written back where the
// atom holds them.
inline void write_back_old_mac(CDB_ATOM_NODE* atom) {
  using U = CUT_MAC_UTIL;
  const CGA_INTERFACE* cga = cga_current_interface();
  unsigned width = 0;
  const auto held = [&](CGA_UINT_DATA_ENUM id) { return cga->get_uint_data(atom, id, &width); };
  // The variable-width ports and their width parameters (none: CGA_UINT_DATA_MAX).
  const struct {
    int port;
    CGA_UINT_DATA_ENUM width, original;
  } inputs[] = {
      {6, CGA_UINT_MAC_PORT_6_WIDTH, CGA_UINT_DATA_MAX},
      {7, CGA_UINT_MAC_PORT_7_8_WIDTH, CGA_UINT_DATA_MAX},
      {8, CGA_UINT_MAC_PORT_7_8_WIDTH, CGA_UINT_DATA_MAX},
      {12, CGA_UINT_MAC_PORT_12_WIDTH, CGA_UINT_MAC_PORT_12_ORIG_WIDTH},
      {13, CGA_UINT_MAC_PORT_13_WIDTH, CGA_UINT_MAC_PORT_13_ORIG_WIDTH},
      {14, CGA_UINT_MAC_PORT_14_WIDTH, CGA_UINT_MAC_PORT_14_ORIG_WIDTH},
      {15, CGA_UINT_MAC_PORT_15_WIDTH, CGA_UINT_MAC_PORT_15_ORIG_WIDTH},
  };
  for (const auto& row : inputs) {
    const DB_INPUT_PORT_TYPE port = static_cast<DB_INPUT_PORT_TYPE>(row.port);
    if (!atom->implements(port) || !held(row.width)) continue;
    U::set_input_port_adjusted_width(atom, port, U::get_input_port_width(atom, port));
    // The clock inputs keep no original width: only the width is written.
    if (row.original == CGA_UINT_DATA_MAX || (held(row.original) && U::get_input_port_original_width(atom, port) ==
                                                                         U::get_input_port_width(atom, port)))
      U::set_input_port_width(atom, port, U::get_input_port_width(atom, port));
  }
  // Scan-in widths follow their data inputs (nothing is written); the chain input has no width here.
  for (const DB_INPUT_PORT_TYPE port : {static_cast<DB_INPUT_PORT_TYPE>(275), static_cast<DB_INPUT_PORT_TYPE>(276), DB_CHAININ}) {
    U::set_input_port_width(atom, port, U::get_input_port_width(atom, port));
    U::set_input_port_adjusted_width(atom, port, U::get_input_port_width(atom, port));
  }
  const struct {
    int port;
    CGA_UINT_DATA_ENUM width, original;
  } outputs[] = {
      {3, CGA_UINT_MAC_OUT_3_WIDTH, CGA_UINT_MAC_OUT_3_ORIG_WIDTH},
      {106, CGA_UINT_MAC_OUT_106_WIDTH, CGA_UINT_MAC_OUT_106_ORIG_WIDTH},
      {107, CGA_UINT_MAC_OUT_107_WIDTH, CGA_UINT_MAC_OUT_107_ORIG_WIDTH},
  };
  for (const auto& row : outputs) {
    const DB_OUTPUT_PORT_TYPE port = static_cast<DB_OUTPUT_PORT_TYPE>(row.port);
    if (!atom->implements(port) || !held(row.width)) continue;
    U::set_output_port_adjusted_width(atom, port, U::get_output_port_width(atom, port));
    if (held(row.original) && U::get_output_port_original_width(atom, port) == U::get_output_port_width(atom, port))
      U::set_output_port_width(atom, port, U::get_output_port_width(atom, port));
  }
  int id = 0;
  if (cga->get_int_data(atom, CGA_INT_DK_ID, &id)) U::set_dk_id(atom, U::get_dk_id(atom));
}

// The editing questions, each writing back what the atom holds (only where it holds it): the netlist
// is the same after them.
inline void write_back_mac(CUT_MAC_UNIFIED_UTIL& mac, CDB_ATOM_NODE* atom) {
  const CUT_MAC_BASIC_UTIL* basic = mac.get_basic_util();
  if (basic == nullptr) return;
  const CGA_INTERFACE* cga = cga_current_interface();
  int word = 0;
  if (cga->get_enum_data(atom, CGA_ENUM_OPERATION_MODE, &word))
    mac.set_basic_mode(atom, mac.get_basic_mode(atom));
  // A Dravon-generation block reads as none whatever it holds: writing none back changes nothing.
  if (dynamic_cast<const CUT_MAC_DW_BASIC_UTIL*>(basic) != nullptr || cga->get_enum_data(atom, CGA_ENUM_CLEAR_TYPE, &word))
    mac.set_clear_type(atom, mac.get_clear_type(atom));
  unsigned width = 0;
  for (const CUT_MAC_IPORT_TO_CGA_WIDTH_PARAM_ELEMENT& row : basic->get_iport_to_wdith_param_tbl()) {
    if (row.width_param != CGA_UINT_DATA_MAX && cga->get_uint_data(atom, row.width_param, &width))
      mac.set_input_port_width(atom, row.port_type, mac.get_input_port_width(atom, row.port_type));
  }
  for (const CUT_MAC_OPORT_TO_CGA_WIDTH_PARAM_ELEMENT& row : basic->get_oport_to_wdith_param_tbl()) {
    if (row.width_param != CGA_UINT_DATA_MAX && cga->get_uint_data(atom, row.width_param, &width))
      mac.set_output_port_width(atom, row.port_type, mac.get_output_port_width(atom, row.port_type));
  }
  const bool clocks = mac.get_mac_clk_param_type() == CUT_MAC_CLK_PARAM_TYPE_CLOCK;
  for (const CUT_MAC_WYS_IPORT_TO_CLK_PARAM_ELEMENT& row : basic->get_iport_to_clk_param_tbl()) {
    const CGA_ENUM_DATA_ENUM params[] = {row.cga_clk_param, row.cga_pipe1_clk_param, row.cga_pipe2_clk_param};
    for (unsigned short stage = 0; stage < 3; ++stage) {
      if (params[stage] == CGA_ENUM_MAC_NONE || !cga->get_enum_data(atom, params[stage], &word)) continue;
      if (clocks) {
        mac.set_input_port_clock(atom, row.port_type, mac.get_input_port_clock(atom, row.port_type, stage),
                                 stage);
      } else {
        mac.set_input_port_clock_enable(
            atom, row.port_type, mac.get_input_port_clock_enable(atom, nullptr, row.port_type, stage), stage);
      }
    }
  }
  const unsigned elements = mac.get_num_of_mult_elements(atom);
  for (unsigned element = 0; element < elements; ++element) {
    CDB_MAC_OP_SRC_ENUM x = CDB_MAC_OP_SRC_INPUT;
    CDB_MAC_OP_SRC_ENUM y = CDB_MAC_OP_SRC_INPUT;
    mac.get_operand_sources(atom, element, &x, &y);
    bool held = true;
    for (const CGA_ENUM_DATA_ENUM source : {CGA_ENUM_OPERAND_SOURCE_MAX, CGA_ENUM_OPERAND_SOURCE_MAY,
                                            CGA_ENUM_OPERAND_SOURCE_MBX, CGA_ENUM_OPERAND_SOURCE_MBY})
      held = held && cga->get_enum_data(atom, source, &word);
    if (held) mac.set_operand_sources(atom, element, x, y);
  }
}

// The DSP atoms of the design.
inline std::vector<CDB_ATOM_NODE*> dsp_atoms_of(const std::vector<CDB_ATOM_NODE*>& atoms) {
  std::vector<CDB_ATOM_NODE*> dsp_atoms;
  for (CDB_ATOM_NODE* atom : atoms) {
    if (atom->is_mac() || is_pravix_atom(atom)) dsp_atoms.push_back(atom);
  }
  return dsp_atoms;
}

}  // namespace dsp_stage

// What is the same under every family, once per netlist: the connectivity questions of the rule lists
// on every DSP atom (they read terms alone), and the old static interface's port-gated and refused
// operations, which report the atom and write nothing.
inline void run_dsp_family_free(const std::vector<CDB_ATOM_NODE*>& atoms) {
  for (CDB_ATOM_NODE* atom : dsp_stage::dsp_atoms_of(atoms)) {
    dsp_stage::ask_connectivity(atom);
    if (dsp_stage::is_pravix_atom(atom)) continue;
    dsp_stage::ask_old_mac_gated(atom);
    dsp_stage::ask_refused_operations(atom, false);
    dsp_stage::ask_refused_operations(atom, true);
  }
}

inline void run_dsp_stage(CDB_ATOM_NETLIST& netlist, const std::vector<CDB_ATOM_NODE*>& atoms,
                          DEV_FAMILY_ENUM family) {
  using namespace dsp_stage;
  const std::vector<CDB_ATOM_NODE*> dsp_atoms = dsp_atoms_of(atoms);
  if (dsp_atoms.empty()) return;

  // Each facade is made as the legality checker and the reports make it: for the current device.
  CUT_MAC_UNIFIED_UTIL mac{CUT_MAC_ATOM_PARAM_MOD_PTR{}};
  CUT_FP_MAC_UNIFIED_UTIL fp(false, DEV_FAMILY_INVALID);
  const CUT_DSP_PRAVIX_UNIFIED_UTIL pravix(false, DEV_FAMILY_INVALID);
  CUT_ATOM_LEGALITY legality(family);
  legality.set_dont_post_error_messages(true);
  CUT_UTIL util(family, nullptr);
  CUT_PARAMETER_UTIL params(&util);
  for (CDB_ATOM_NODE* atom : dsp_atoms) {
    (void)legality.check_atom(atom, KVTGEN_FLOW_TYPE_MAPPER);
    for (const bool extended : {false, true}) {
      std::vector<CUT_ATOM_PARAMETER> list;
      params.get_parameter_list(atom, &list, false, extended);
    }
    if (is_pravix_atom(atom)) {
      ask_pravix(pravix, atom);
      continue;
    }
    ask_mac(mac, atom);
    check_mac(mac, atom);
    ask_core(atom);
    ask_old_mac(atom);
    if (atom->is_fp_mac()) ask_fp(fp, atom);
  }
  (void)CUT_RPT_UTILITY::get_dsp_atoms_reg_pack_stats(&netlist);
  (void)CUT_RPT_UTILITY::get_recoverable_dsp_count_by_dense_merging(&netlist);
  for (CDB_ATOM_NODE* atom : dsp_atoms) {
    if (atom->is_mac()) write_back_mac(mac, atom);
    if (!is_pravix_atom(atom)) write_back_old_mac(atom);
  }
}

}  // namespace platform::fuzz
