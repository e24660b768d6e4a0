// CUT_MAC_DW_BASIC_UTIL: the Dravon generation's DSP tables, mode-dependent counts and its own
// checks (supported mode, pipeline control registers, scan chain, NEGATE, register settings, ports
// used together).
#include "atomkit/dsp/cut_mac_internal.h"
#include "cut_msg_factories.h"
#include "platform/base/cfg_switches.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"

using namespace cut_mac;

namespace {

// A pipeline control input and the names its warnings use.
struct CTRL_PORT {
  // `port` drives the checks; the two strings are message text only, stage0_param for findings on
  // register 0 and stage1_param for those on register 1.
  DB_INPUT_PORT_TYPE port;
  const char* stage0_param;
  const char* stage1_param;
};
constexpr CTRL_PORT k_ctrl_ports[] = {
    {DB_SUB, "sub_clock", "sub_pipeline_clock"},
    {DB_NEGATE, "negate_clock", "negate_pipeline_clock"},
    {DB_ACCUMULATE, "accumulate_clock", "accum_pipeline_clock"},
    {DB_LOADCONST, "load_const_clock", "load_const_pipeline_clock"},
};

// `rule` runs from 1 to 5, and rule 5 reads entry 4. There is no range test, so a further rule
// needs its own entry first. The switches default to false, which leaves the rules active.
bool skip_rule(int rule) {
  static const platform::CFG_CACHED_BOOL s_skip[] = {
      {"cut_skip_legality_dsp_leg_dw_1", false}, {"cut_skip_legality_dsp_leg_dw_2", false},
      {"cut_skip_legality_dsp_leg_dw_3", false}, {"cut_skip_legality_dsp_leg_dw_4", false},
      {"cut_skip_legality_dsp_leg_dw_5", false}};
  return s_skip[rule - 1].get();
}

// A connected bit of the port that is not tied to a constant.
bool has_driven_bit(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  bool any = false;
  for_each_iterm(atom, port, [&](const CDB_ATOM_ITERM* term) { any = any || (term->is_connected(true) && !is_tied(term)); });
  return any;
}

bool has_connected_oterm(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  bool any = false;
  for_each_oterm(atom, port, [&](const CDB_ATOM_OTERM* term) { any = any || term->has_fanout(CDB_TRAVERSE::FLATTEN); });
  return any;
}

}  // namespace

CUT_MAC_DW_BASIC_UTIL::CUT_MAC_DW_BASIC_UTIL(CUT_MAC_ATOM_PARAM_MOD_PTR atom_param_mod, bool debug_dump)
    : CUT_MAC_BASIC_UTIL(std::move(atom_param_mod), debug_dump) {
  fill_tables(TABLE_FAMILY::DW);
}

unsigned CUT_MAC_DW_BASIC_UTIL::get_num_of_mult_elements(const CDB_ATOM_NODE* atom_mac,
                                                         const CDB_SGATE_NODE* sgate_mac) const {
  return count_mult_elements(atom_mac, sgate_mac, false);
}

double CUT_MAC_DW_BASIC_UTIL::get_usage_estimation(const CDB_ATOM_NODE* atom_mac,
                                                   const CDB_SGATE_NODE* sgate_mac) const {
  return estimate_usage(atom_mac, sgate_mac, false, true);
}

bool CUT_MAC_DW_BASIC_UTIL::is_clear_bit_used(const CDB_ATOM_NODE* atom_mac, unsigned short clear_bit) const {
  return clear_bit_used(TABLE_FAMILY::DW, atom_mac, clear_bit);
}

// The chain stops at the first check that fails, so one call reports the findings of that check
// alone. is_supported_mode stands ahead of the other Dravon checks, so an unknown mode is reported
// before the scan chain check reads the mode.
bool CUT_MAC_DW_BASIC_UTIL::is_legal(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac) {
  if (sgate_mac != nullptr) CUT_MAC_FAIL("Unhandled");
  return CUT_MAC_BASIC_UTIL::is_legal(atom_mac, nullptr) && is_supported_mode(atom_mac) &&
         is_pipeline_ctrl_signal_reg_valid(atom_mac) && is_legal_chain_and_scanchain(atom_mac) &&
         is_negate_used_and_supported(atom_mac) && is_register_settings_valid(atom_mac) &&
         is_port_used_simultaneously(atom_mac);
}

bool CUT_MAC_DW_BASIC_UTIL::is_supported_mode(CDB_ATOM_NODE* atom_mac) {
  const int mode = get_basic_mode(atom_mac, nullptr);
  // CDB_MAC_MODE_NONE gets its own message before check_known_mode sees the value.
  if (mode == CDB_MAC_MODE_NONE) {
    report_error(make_ECUT_CUT_MAC_UNSUPPORTED_MODE(path(atom_mac)), nullptr);
    return false;
  }
  // A mode the generation does not have would stop every later count; it is a finding instead.
  if (!check_known_mode(atom_mac, false)) return false;
  if (mode == CDB_MAC_MODE_M27X27 &&
      (get_bool(atom_mac, CGA_BOOL_PL_DELAY_SCAN_OUT_AY) || get_bool(atom_mac, CGA_BOOL_PL_DELAY_SCAN_OUT_BY))) {
    report_error(make_ECUT_CUT_MAC_UNSUPPORTED_PARAM("DELAY_SCAN_OUT_AY or DELAY_SCAN_OUT_BY", "TRUE", path(atom_mac)),
                 nullptr);
    return false;
  }
  return true;
}

// The clock value of AY's register 1 is the reference for all four controls. With AY on 0, a
// NEGATE register on 1 is a clash, while a control whose register 1 is not used is passed over
// whatever its value. One error covers the atom, however many controls clash.
bool CUT_MAC_DW_BASIC_UTIL::is_pipeline_ctrl_signal_reg_valid(CDB_ATOM_NODE* atom_mac) {
  const unsigned short ay_value = get_input_port_clock_value(atom_mac, nullptr, DB_AY, 1);
  bool clash = false;
  for (const CTRL_PORT& ctrl : k_ctrl_ports) {
    if (!is_input_port_registered(atom_mac, nullptr, ctrl.port, 1)) continue;
    if (bit_unused_or_constant(atom_mac, ctrl.port)) {
      post_warning(make_WCUT_CUT_MAC_PIPELINE_CLOCK_NOT_SUPPORT(path(atom_mac), ctrl.stage1_param, iport_name(ctrl.port)),
                   atom_mac);
    }
    // The `clash ||` skips the comparison once a clash is found, but the loop runs on so that
    // warnings about the remaining controls are still posted.
    clash = clash || get_input_port_clock_value(atom_mac, nullptr, ctrl.port, 1) != ay_value;
  }
  if (!clash) return true;
  report_error(make_ECUT_CUT_MAC_PIPELINE_CLOCK_ILLEGAL(path(atom_mac)), nullptr);
  return false;
}

bool CUT_MAC_DW_BASIC_UTIL::is_legal_chain_and_scanchain(CDB_ATOM_NODE* atom_mac) {
  // Comparing the count before and after takes the place of an early return: each rule below can
  // report, and the result is false when at least one did. A rule that is switched off adds
  // nothing and so cannot fail the atom.
  const unsigned before = errors_reported();
  const int mode = get_basic_mode(atom_mac, nullptr);
  const bool plus36 = mode == CDB_MAC_MODE_M18X18_PLUS36;
  const bool use_scan_in = get_bool(atom_mac, CGA_BOOL_AY_USE_SCAN_IN);
  // Bit 0 stands for the whole scan bus when the neighbouring atom is looked up, here and for
  // SCANOUT below.
  const CDB_ATOM_ITERM* scanin = iterm(atom_mac, DB_SCANIN, 0);
  const CDB_ATOM_OTERM* scanin_source = scanin != nullptr ? scanin->get_source(CDB_TRAVERSE::FLATTEN) : nullptr;
  const CDB_ATOM_OTERM* scanout = atom_mac->get_output_term_by_type(DB_SCANOUT, 0);
  const CDB_ATOM_ITERM* scanout_sink = scanout != nullptr ? scanout->get_first_fanout(CDB_TRAVERSE::FLATTEN) : nullptr;

  if (use_scan_in && !plus36 && !has_driven_bit(atom_mac, DB_SCANIN) && !skip_rule(1)) {
    report_error(make_ECUT_MAC_SCANIN_NOT_CONNECT_SCANOUT(path(atom_mac)), atom_mac);
  }
  // Rule 2 asks for the SCANOUT of another atom; a loop back to the same atom fails. An atom
  // without SCANIN terms breaks rules 1 and 2 together, and as each has its own switch, both must
  // be off to silence it.
  if (use_scan_in && !plus36 &&
      (scanin_source == nullptr || !oterm_is(scanin_source, DB_SCANOUT) || scanin_source->get_my_node() == atom_mac) &&
      !skip_rule(2)) {
    report_error(make_ECUT_MAC_SCANIN_NOT_CONNECT_SCANOUT(path(atom_mac)), atom_mac);
  }
  const bool feeds_scanin = scanout_sink != nullptr && iterm_is(scanout_sink, DB_SCANIN) &&
                            scanout_sink->get_my_node() != atom_mac;
  // An unconnected SCANOUT is no finding: feeds_scanin is false then, and has_connected_oterm is
  // what keeps the rule quiet.
  if (!feeds_scanin && has_connected_oterm(atom_mac, DB_SCANOUT) && !plus36 && !skip_rule(3)) {
    report_error(make_ECUT_MAC_SCANOUT_NOT_CONNECT_SCANIN(path(atom_mac)), atom_mac);
  }
  return errors_reported() == before;
}

// True means there is nothing to object to, not that NEGATE is in use: false is returned only for
// a used NEGATE on a device that has the trait.
bool CUT_MAC_DW_BASIC_UTIL::is_negate_used_and_supported(CDB_ATOM_NODE* atom_mac) {
  static const platform::CFG_CACHED_BOOL s_skip_negate("skip_negate_port_legality_check", false);
  if (s_skip_negate.get()) return true;
  const bool used = bit_driven_not_gnd(atom_mac, DB_NEGATE);
  const DEV_DEVICE* dev_device = DMGR_UTILITY::get_current_device();
  CUT_MAC_ASSERT_TEXT(dev_device != nullptr, "dev_device != NULL");
  const DEV_BASIC_INFO* dev_basic_info = dev_device->get_basic_info();
  CUT_MAC_ASSERT_TEXT(dev_basic_info != nullptr, "dev_basic_info != NULL");
  const int device = static_cast<int>(dev_basic_info->get_device_enum());
  // The range test comes before the trait lookup, so a device number outside 1 to 1444 never
  // reaches it and passes.
  if (!used || device < 1 || device > 1444) return true;
  if (!DEV_PART_MANAGER().test_device_trait_of(dev_basic_info->get_device_enum(), DEV_DEVICE_TRAIT_NO_DSP_NEGATE)) {
    return true;
  }
  report_error(make_ECUT_CUT_MAC_NEGATE_NOT_SUPPORT(path(atom_mac)), nullptr);
  return false;
}

bool CUT_MAC_DW_BASIC_UTIL::is_register_settings_valid(CDB_ATOM_NODE* atom_mac) {
  const unsigned before = errors_reported();
  int output_clock = 0;
  // output_clock starts at 0, the very value that is reported, so the success of read_enum has to
  // be part of the condition; otherwise a failed read would look like an accumulator without an
  // output clock.
  if (bit_driven_not_gnd(atom_mac, DB_ACCUMULATE) && read_enum(atom_mac, CGA_ENUM_OUTPUT_CLOCK, &output_clock) &&
      output_clock == 0) {
    report_error(make_ECUT_MAC_ACC_NO_OUTPUT_CLOCK(path(atom_mac)), nullptr);
  }
  // Raw settings are compared, so equal values pass whatever they are, and a difference is an
  // error only while the pre-adder is the operand source.
  if (get_enum(atom_mac, CGA_ENUM_OPERAND_SOURCE_MAY) == CDB_MAC_OP_SRC_PREADDER &&
      get_enum(atom_mac, CGA_ENUM_AY_SCAN_IN_CLOCK) != get_enum(atom_mac, CGA_ENUM_AZ_CLOCK)) {
    report_error(make_ECUT_MAC_BAD_PARAM_W_COND(path(atom_mac), "\"az_clock\"",
                                                "set with the same value as \"ay_scan_in_clock\"",
                                                "the preadder is enabled"),
                 nullptr);
  }
  if (get_enum(atom_mac, CGA_ENUM_OPERAND_SOURCE_MBY) == CDB_MAC_OP_SRC_PREADDER &&
      get_enum(atom_mac, CGA_ENUM_BY_CLOCK) != get_enum(atom_mac, CGA_ENUM_BZ_CLOCK)) {
    report_error(make_ECUT_MAC_BAD_PARAM_W_COND(path(atom_mac), "\"bz_clock\"",
                                                "set with the same value as \"by_clock\"", "the preadder is enabled"),
                 nullptr);
  }
  for (const CTRL_PORT& ctrl : k_ctrl_ports) {
    if (is_input_port_registered(atom_mac, nullptr, ctrl.port, 0) && bit_unused_or_constant(atom_mac, ctrl.port)) {
      post_warning(make_WCUT_CUT_MAC_PIPELINE_CLOCK_NOT_SUPPORT(path(atom_mac), ctrl.stage0_param, iport_name(ctrl.port)),
                   atom_mac);
    }
  }
  return errors_reported() == before;
}

// True means that neither pair of ports is in use together, not that a pair is.
bool CUT_MAC_DW_BASIC_UTIL::is_port_used_simultaneously(CDB_ATOM_NODE* atom_mac) {
  const unsigned before = errors_reported();
  // Which of the four ports have a connected bit, from one walk over the atom's terms.
  bool ax = false, coefsela = false, bx = false, coefselb = false;
  const unsigned n = atom_mac->iterm_slot_count();
  for (unsigned slot = 0; slot < n; ++slot) {
    const CDB_ATOM_ITERM* term = atom_mac->iterm_slot(slot);
    if (term == nullptr) continue;
    bool* used = nullptr;
    switch (term->get_port_type()) {
      case DB_AX:
        used = &ax;
        break;
      case DB_COEFSELA:
        used = &coefsela;
        break;
      case DB_BX:
        used = &bx;
        break;
      case DB_COEFSELB:
        used = &coefselb;
        break;
      default:
        // `continue` inside the switch goes on with the next slot of the for loop, so `used` is
        // never null at the dereference below.
        continue;
    }
    if (!*used && term->is_connected(true)) *used = true;
  }
  if (ax && coefsela && !skip_rule(4)) {
    report_error(make_ECUT_CUT_PORT_SIMULTANEOUS(path(atom_mac), "ax", "coefsela"), atom_mac);
  }
  if (bx && coefselb && !skip_rule(5)) {
    report_error(make_ECUT_CUT_PORT_SIMULTANEOUS(path(atom_mac), "bx", "coefselb"), atom_mac);
  }
  return errors_reported() == before;
}
