// The IO utility's exported queries of pads, differential pairs and transceiver pins, under one
// family (its typical device current, when it has one), as the netlist_stages target runs them on
// every netlist text that loads: the navigation and electrical queries every tool asks
// (run_io_queries), the pad classes, the pairs and pseudo-differential nodes, boundary ports and pin
// names, the transceiver lookups and PMA data rates, the CDR, transceiver, DQS and reconfiguration
// queries (the IO assignment check reads a project's settings and runs where a project is open).
// Each is asked of every atom of the kind it takes, as a tool asks it; none may end the process.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "atomkit/include/cut_atom_io.h"
#include "atomkit/include/cut_cdr_util.h"
#include "atomkit/include/cut_dprio_util.h"
#include "atomkit/include/cut_dqs_util.h"
#include "atomkit/include/cut_dw_hssi_pma_util.h"
#include "atomkit/include/cut_hssi_util.h"
#include "atomkit/include/cut_lcell_util.h"
#include "fuzz/netlist_queries.h"
#include "platform/device/dev_enums.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/acf_types.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_atom_netlist.h"

namespace platform::fuzz {

namespace io_stage {

// The WYSIWYG primitive of a CMU clock divider, the only atom its period query takes.
constexpr int k_cmu_clock_divider = 10492;
// The families whose transceiver data-path modes the HSSI utility knows.
constexpr int k_hssi_mode_families[] = {7, 40, 58, 62, 70};
// Every attribute of an IO cell that a loaded design may lack.
constexpr CUT_ATOM_IO::ATTRIBUTE k_io_attributes[] = {
#define CUT_IO_ATTRIBUTE(name, stem, kind, id, where, limit) CUT_ATOM_IO::ATTRIBUTE::name,
#include "atomkit/include/cut_io_attributes.def"
#undef CUT_IO_ATTRIBUTE
};
// An assignment a fast-register query reads (any boolean variable serves).
constexpr ACF_VARIABLE_TYPE_ENUM k_fast_register_assignment = static_cast<ACF_VARIABLE_TYPE_ENUM>(1);

// Whether the current device's family is one the HSSI utility knows the modes of (a tool asks the
// modes only there).
inline bool device_has_hssi_modes() {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  if (device == nullptr) return false;
  for (const int each : k_hssi_mode_families)
    if (device->get_basic_info()->get_family_enum() == each) return true;
  return false;
}

// Pads: classes, pairs, the boundary port and the user's pin name, the transceiver path.
inline void run_pad_queries(CUT_ATOM_IO& io, CDB_ATOM_NODE* pad) {
  using IO = CUT_ATOM_IO;
  bool flag = false;
  bool other = false;
  (void)IO::get_complement_pad_atom_if_exists(pad, &flag);
  (void)io.get_complement_pad_connected_to_pseudo_diff_atom(pad, &flag, &other);
  // The classes read by the standard's descriptor need the device, as every tool has one.
  if (DMGR_UTILITY::get_current_device() != nullptr) (void)io.is_differential_pos_pad(pad);
  (void)IO::is_pseudo_differential_output_buffer_of_polarity(pad, true);
  (void)IO::is_pseudo_differential_output_buffer_of_polarity(pad, false);
  (void)IO::get_output_buffer_from_complement_io(pad);
  (void)IO::get_bp_from_io_pad(pad);
  (void)IO::get_user_pin_name(pad);
  (void)IO::get_user_pin_iname(pad);
  (void)IO::is_uib_pad(pad);
  (void)IO::is_hssi_pin_no_comp(pad);
  (void)IO::is_inpackage_pad(pad);
  (void)IO::is_levelshifter_data(pad);
  (void)IO::get_ddio_in_from_pad(pad, &flag);
  (void)IO::get_ddio_out_from_pad(pad, &flag);
  (void)IO::get_ddio_oe_from_pad(pad, &flag);
  (void)IO::get_hssi_rx_pma_from_pad(pad, &flag);
  (void)IO::get_hssi_tx_pma_from_pad(pad, &flag);
  (void)IO::get_pma_from_transceiver_rx_pad(pad, &flag);
  (void)IO::get_pma_from_transceiver_tx_pad(pad, &flag);
  (void)IO::get_clock_divider_from_transceiver_rx_pad(pad, &flag);
  (void)IO::get_clock_divider_from_transceiver_tx_pad(pad, &flag);
  (void)IO::get_clock_divider_from_transceiver_pad(pad, &flag);
  (void)IO::get_pll_from_transceiver_rx_pad(pad, &flag);
  (void)IO::get_pll_from_transceiver_tx_pad(pad, &flag);
  (void)IO::get_pll_from_transceiver_pad(pad, &flag);
  (void)IO::find_clock_divider_from_transceiver_tx_pad(pad, &flag);
  (void)IO::find_pll_from_transceiver_rx_pad(pad, &flag);
  (void)IO::find_pll_from_transceiver_tx_pad(pad, &flag);
  (void)IO::find_pll_from_transceiver_pad(pad, &flag);
  (void)CUT_HSSI_UTIL::is_pll_running_at_gt_speeds(pad);
  (void)CUT_HSSI_UTIL::is_pll_speeds_require_warning(pad);
  (void)CUT_HSSI_UTIL::is_pll_speeds_above_specify_speeds(pad, BIG_TIME(0, BIG_TIME::UNIT_MBPS));
}

// Every pin, pad or not: its device pad and the classes of its standard there, its reserved kind,
// assignments and transceiver tests.
inline void run_pin_queries(CUT_ATOM_IO& io, CDB_ATOM_NODE* pin) {
  using IO = CUT_ATOM_IO;
  if (DMGR_UTILITY::get_current_device() != nullptr) {
    (void)IO::get_pad_from_io_node(pin);
    (void)IO::is_vrefed_pin(pin);
    (void)IO::is_differental_pin(pin);
    (void)IO::is_single_ended_pin(pin);
    (void)IO::is_hps_pin(pin);
  }
  (void)IO::get_io_reserved_pin_type(pin);
  (void)io.is_programming_io_atom(pin);
  (void)io.is_jtag_io_atom(pin);
  (void)io.is_vhr_reserved_io_atom(pin);
  (void)io.is_adc_reserved_io_atom(pin);
  (void)io.is_auto_voltage_pin(pin);
  (void)IO::get_io_output_load(pin, false);
  (void)IO::get_io_output_load(pin, true);
  (void)IO::get_io_input_transition_time(pin, false);
  (void)io.get_output_enable_group_id(pin);
  std::vector<HDB_INSTANCE_NAME*> names;
  io.collect_all_inames_for_io_assignments_reading(pin, &names, false, false, false);
  bool shared = false;
  (void)CUT_CDR_UTIL::is_hssi_differential_pin(pin, &shared);
  (void)CUT_CDR_UTIL::is_hssi_differential_pin_dw_and_beyond(pin);
  (void)CUT_CDR_UTIL::is_hssi_differential_pin_pre_dravon(pin, &shared);
}

// Input and output buffers: their pair, their node, the checks of a true differential buffer.
inline void run_buffer_queries(CUT_ATOM_IO& io, CDB_ATOM_NODE* buffer) {
  using IO = CUT_ATOM_IO;
  (void)IO::is_inpackage_pad(buffer);
  (void)IO::is_levelshifter_data(buffer);
  const bool device = DMGR_UTILITY::get_current_device() != nullptr;
  if (device) {
    (void)io.check_legality_for_true_diff(buffer, false);
    (void)io.check_legality_for_true_diff(buffer, true);
  }
  if (!buffer->is_io_obuf()) return;
  bool negative = false;
  CDB_ATOM_NODE* node = IO::get_pseudo_diff_output_from_obuf(buffer, &negative);
  (void)node;
  (void)IO::is_pseudo_differential_output_buffer_of_polarity(buffer, true);
  (void)IO::is_pseudo_differential_output_buffer_of_polarity(buffer, false);
  (void)IO::get_output_buffer_from_complement_io(buffer);
  if (buffer->is_output() || buffer->is_bidir()) (void)IO::get_datain_iterm_of_output_or_bidir_atom(buffer);
  // The buffer on the other leg of its pad's pair, as the pair checks compare them.
  if (CDB_ATOM_NODE* pad = IO::get_pad_from_buffer(buffer, true)) {
    if (CDB_ATOM_NODE* partner = IO::get_output_buffer_from_complement_io(pad))
      (void)io.check_oe_to_have_same_inversion(buffer, partner);
  }
}

// Pseudo-differential output nodes: their buffers and pads, the pair's legality.
inline void run_pseudo_diff_queries(CUT_ATOM_IO& io, CDB_ATOM_NODE* node) {
  using IO = CUT_ATOM_IO;
  (void)IO::is_inpackage_pad(node);
  CDB_ATOM_NODE* pos = IO::get_obuf_from_pseudo_diff_atom(node, false);
  CDB_ATOM_NODE* neg = IO::get_obuf_from_pseudo_diff_atom(node, true);
  if (DMGR_UTILITY::get_current_device() == nullptr) return;
  (void)io.check_legality_for_pseudo_diff_out(node, false);
  (void)io.check_legality_for_pseudo_diff_out(node, true);
  if (pos == nullptr || neg == nullptr) return;
  (void)io.check_legality_for_pseudo_diff_out(node, pos, neg, false);
  (void)io.check_oe_to_have_same_inversion(pos, neg);
  CDB_ATOM_NODE* pos_pad = IO::get_pad_from_buffer(pos, true);
  CDB_ATOM_NODE* neg_pad = IO::get_pad_from_buffer(neg, true);
  if (pos_pad != nullptr && neg_pad != nullptr) (void)io.check_iostd_for_pseudo_diff_out(node, pos_pad, neg_pad, false);
}

// The queries that take any atom or its terms: registers' fast-register assignments and DQ capture,
// CDR paths, reconfiguration, the transceiver classes, boundary ports and delay chains.
inline void run_atom_queries(CDB_ATOM_NODE* atom, DEV_FAMILY_ENUM family) {
  using IO = CUT_ATOM_IO;
  (void)IO::get_atom_via_atom_oterm(atom, DB_DATA_OUT);
  (void)IO::get_register_mode(atom, static_cast<CGA_ENUM_DATA_ENUM>(0));
  (void)IO::get_reset_mode(atom, static_cast<CGA_ENUM_DATA_ENUM>(0));
  if (atom->is_ff()) {
    (void)IO::is_io_or_reg_fast_register_ksf(atom, k_fast_register_assignment);
    (void)CUT_DQS_UTIL::is_dq_capture_register(atom);
    (void)CUT_DQS_UTIL::is_dq_capture_emulation_register(atom);
  }
  if (atom->is_ddio_in()) (void)IO::is_ddio_clock_port_from_dqsbus(atom, DB_CLOCK);
  if (atom->is_boundary_port()) {
    (void)IO::get_input_pad_from_bp(atom);
    (void)IO::get_output_pad_from_bp(atom);
    (void)IO::is_inpackage_pad(atom);
  }
  if (atom->is_delay_chain()) {
    (void)IO::is_io_delay_chain(atom);
    (void)IO::is_io_input_delay_chain(atom);
    (void)IO::is_io_oe_delay_chain(atom);
    (void)IO::is_io_output_delay_chain(atom);
  }
  if (atom->is_xcvr_rx_pma() || atom->is_xcvr_tx_pma()) (void)IO::get_hssi_pma_oct_setting(atom);
  if (atom->get_atom_type() == CDB_ATOM_PELGAR_REFCLK_INPUT_ENUM ||
      atom->get_atom_type() == CDB_ATOM_HALVRIN_REFCLK_INPUT_ENUM) {
    for (const DB_OUTPUT_PORT_TYPE port : {DB_DATA_OUT, static_cast<DB_OUTPUT_PORT_TYPE>(388)})
      (void)IO::get_ref_clock_atom_up_or_down(atom, port);
  }
  (void)IO::get_lvds_data_width(atom, family);
  (void)IO::get_lvds_data_width_as_str(atom, family);
  (void)CUT_CDR_UTIL::get_cmu_atom(atom);
  (void)CUT_CDR_UTIL::io_feeds_regular_pll(atom);
  (void)CUT_CDR_UTIL::io_feeds_tx_pll_inclk(atom);
  (void)CUT_CDR_UTIL::io_feeds_rx_cruclk(atom);
  (void)CUT_CDR_UTIL::io_feeds_predivided_rx_cruclk(atom);
  (void)CUT_CDR_UTIL::is_ost2vhr_reconfig_connected(atom);
  // The receive and transmit queries that answer for every atom (the others take transceiver
  // channels no family has: internal errors by design).
  (void)CUT_CDR_UTIL::rx_get_clkout_period(atom);
  (void)CUT_CDR_UTIL::rx_use_double_data_data_mode(atom);
  (void)CUT_CDR_UTIL::tx_get_serclk_period(atom);
  // Each attribute a loaded IO cell may lack, one at a time (the first missing one is the answer).
  for (const IO::ATTRIBUTE attribute : k_io_attributes) (void)IO::get_missing_attribute(atom, {attribute});
  if (atom->get_wysiwyg_type() == k_cmu_clock_divider) {
    for (const int port : {399, 402})
      (void)CUT_CDR_UTIL::cmuclk_div_get_output_period(atom, static_cast<DB_OUTPUT_PORT_TYPE>(port));
  }
  (void)CUT_HSSI_UTIL::is_hssi_atom(atom);
  (void)CUT_HSSI_UTIL::is_hps_atom(atom);
  (void)CUT_HSSI_UTIL::is_mpfe_atom(atom);
  (void)CUT_HSSI_UTIL::is_mpfe_lite_atom(atom);
  (void)CUT_HSSI_UTIL::is_hssi_io(atom);
  (void)CUT_HSSI_UTIL::is_hps_io(atom);
  (void)CUT_HSSI_UTIL::is_mpfe_io(atom);
  (void)CUT_HSSI_UTIL::is_vtile_io(atom);
  (void)CUT_HSSI_UTIL::is_mtile_io(atom);
  if (device_has_hssi_modes()) {
    (void)CUT_HSSI_UTIL::get_mode(atom);
    (void)CUT_HSSI_UTIL::get_protocol_hint(atom);
  }
  if (CUT_LCELL_UTIL::atom_is_wire_lut(atom) || CUT_LCELL_UTIL::atom_is_inverter_lut(atom)) {
    CDB_ATOM_OTERM* source = nullptr;
    (void)CUT_DQS_UTIL::dqs_get_source_atom_of_wire_lut(atom, &source);
  }
  (void)CUT_DQS_UTIL::get_dll_for_dqs(atom);
  const bool hssi_modes = device_has_hssi_modes();
  for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
    const CDB_ATOM_ITERM* iterm = atom->iterm_slot(slot);
    if (iterm->is_empty_slot()) continue;
    bool found = false;
    (void)CUT_CDR_UTIL::get_clk_input_period_if_possible(iterm, &found);
    (void)CUT_CDR_UTIL::is_ost2vhr_reconfig_connected(const_cast<CDB_ATOM_ITERM*>(iterm));
    (void)CUT_DPRIO_UTIL::is_iterm_fed_by_dprio(iterm, 4, true);
    if (hssi_modes) (void)CUT_HSSI_UTIL::get_remapped_bus_index(iterm, false);
    (void)CUT_DQS_UTIL::get_dll_input_port_width(atom, iterm->get_port_type());
    // The link between an IO atom and the atom it feeds or is fed by.
    if (const CDB_ATOM_OTERM* source = iterm->is_connected(false) ? iterm->get_source(CDB_TRAVERSE::FLATTEN) : nullptr) {
      CDB_ATOM_NODE* driver = source->get_my_node();
      (void)CUT_HSSI_UTIL::is_hssi_io_link(driver, atom);
      (void)CUT_HSSI_UTIL::is_hps_io_link(driver, atom);
      (void)CUT_HSSI_UTIL::is_mpfe_io_link(driver, atom);
      (void)CUT_HSSI_UTIL::is_mpfe_iossm_nocfa_link(driver, atom);
    }
  }
  for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
    const CDB_ATOM_OTERM* oterm = atom->oterm_slot(slot);
    if (oterm->is_empty_slot()) continue;
    (void)CUT_CDR_UTIL::is_direct_path_to_global_clock_required(oterm);
  }
}

// The transceiver clusters of the netlist (read from the current device's layout, none without one):
// each cluster's top, ancestors and element lookups, every atom's cluster of every kind; then the
// transceiver PMA utility's lookups and data rates on every atom of the kinds each takes.
inline void run_pma_queries(CDB_ATOM_NETLIST& netlist, const std::vector<CDB_ATOM_NODE*>& atoms,
                            DEV_FAMILY_ENUM family) {
  CUT_HSSI_LAYOUT_NETLIST_FACTORY factory;
  CUT_HSSI_NETLIST_UTIL* clusters = factory.create(&netlist, family, family);
  (void)clusters->get_netlist();
  for (const CUT_HSSI_CLUSTER* cluster : clusters->get_clusters()) {
    (void)cluster->find_top();
    for (int kind = HINF_CLUSTER_TYPE_INVALID; kind <= HINF_CLUSTER_TYPE_TX_CHANNEL; ++kind)
      (void)cluster->find_ancestor(static_cast<HINF_CLUSTER_TYPE_ENUM>(kind));
    for (const CDB_ATOM_NODE* atom : cluster->get_atoms())
      (void)cluster->find_atom(static_cast<DEV_ELEMENT_ENUM>(atom->get_location_element()));
  }
  for (CDB_ATOM_NODE* atom : atoms)
    for (int kind = HINF_CLUSTER_TYPE_INVALID; kind <= HINF_CLUSTER_TYPE_TX_CHANNEL; ++kind)
      (void)clusters->get_cluster(static_cast<HINF_CLUSTER_TYPE_ENUM>(kind), atom);
  {
    const CUT_DW_HSSI_PMA_UTIL pma(clusters);
    for (CDB_ATOM_NODE* atom : atoms) {
      (void)pma.get_hssi_buf_atom(atom);
      (void)pma.get_pad_atom(atom);
      const int kind = cdb_get_atom_basic_type(atom->get_atom_type());
      if (atom->is_io_ibuf() || atom->is_io_obuf()) (void)pma.get_pin_from_io_buffer(atom);
      const bool buffer = kind == CDB_ATOM_HSSI_PMA_RX_BUF_ENUM || kind == CDB_ATOM_HSSI_PMA_TX_BUF_ENUM;
      const bool pll = kind == CDB_ATOM_PLL_ENUM || kind == CDB_ATOM_CMU_FPLL_ENUM ||
                       kind == CDB_ATOM_HSSI_PMA_CDR_PLL_ENUM || kind == CDB_ATOM_HSSI_PMA_LC_PLL_ENUM;
      if (buffer) {
        (void)pma.get_io_buffer_from_hssi_buffer(atom);
        (void)pma.get_pin_from_hssi_buffer(atom);
        (void)pma.get_data_rate_from_hssi_buffer(atom);
      }
      if (kind == CDB_ATOM_HSSI_PMA_TX_BUF_ENUM) (void)pma.get_cgb_from_tx_buffer(atom);
      if (pll) (void)pma.get_data_rate_from_hssi_pll(atom);
      if (kind == CDB_ATOM_HSSI_PMA_CGB_MASTER_ENUM) (void)pma.get_data_rate_from_hssi_mcgb(atom);
      if (buffer || pll || kind == CDB_ATOM_HSSI_PMA_CGB_MASTER_ENUM)
        (void)pma.allow_low_power_vccer_vccet_for_hssi_atom(atom);
      // The assignments of the atom and its pad (the atom's or pad's name may be one the tree refused).
      if (buffer) pma.set_pma_buf_link_value(atom);
      (void)pma.get_xcvr_ksf_assignment(atom, ACF_VAR_XCVR_VCCR_VCCT_VOLTAGE);
      std::map<CDB_ATOM_NODE*, std::map<std::string, std::string>> parameters;
      pma.get_xcvr_param_assignment(atom, parameters);
    }
  }
  factory.destroy(clusters);
}

}  // namespace io_stage

inline void run_io_stage(CDB_ATOM_NETLIST& netlist, const std::vector<CDB_ATOM_NODE*>& atoms,
                         DEV_FAMILY_ENUM family) {
  // The design's name space is the cap instance, as in a compile stage that loaded it.
  const HDB_SCOPED_CAP_INSTANCE cap(netlist.get_namespace());
  // The navigation and electrical queries read the device (a tool always has one).
  if (DMGR_UTILITY::get_current_device() != nullptr) run_io_queries_on_current_device(atoms, family);
  const std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, family, false));
  (void)CUT_CDR_UTIL::compute_bufin_bufout_connections();
  io_stage::run_pma_queries(netlist, atoms, family);
  for (CDB_ATOM_NODE* atom : atoms) {
    if (atom->is_io_pad()) io_stage::run_pad_queries(*io, atom);
    if (atom->is_pin()) io_stage::run_pin_queries(*io, atom);
    if (atom->is_io_ibuf() || atom->is_io_obuf()) io_stage::run_buffer_queries(*io, atom);
    if (atom->is_pseudo_diff_out()) io_stage::run_pseudo_diff_queries(*io, atom);
    io_stage::run_atom_queries(atom, family);
  }
}

}  // namespace platform::fuzz
