// CUT_MAC_PG_BASIC_UTIL: the Pelgar generation's DSP tables, clear type, mode-dependent counts and
// its own checks (supported mode and emulation limits, pipeline control clocks, register settings,
// test-only DFX ports).
#include "atomkit/dsp/cut_mac_internal.h"
#include "cut_msg_factories.h"
#include "platform/base/cfg_switches.h"

using namespace cut_mac;

namespace {

// The registers whose use the emulation flow cannot read back.
constexpr CGA_ENUM_DATA_ENUM k_internal_register_clocks[] = {
    CGA_ENUM_AX_CLOCK,
    CGA_ENUM_AY_SCAN_IN_CLOCK,
    CGA_ENUM_AZ_CLOCK,
    CGA_ENUM_BX_CLOCK,
    CGA_ENUM_BY_CLOCK,
    CGA_ENUM_BZ_CLOCK,
    CGA_ENUM_COEF_SEL_A_CLOCK,
    CGA_ENUM_COEF_SEL_B_CLOCK,
    CGA_ENUM_SUB_CLOCK,
    CGA_ENUM_NEGATE_CLOCK,
    CGA_ENUM_ACCUMULATE_CLOCK,
    CGA_ENUM_ACCUM_PIPELINE_CLOCK,
    CGA_ENUM_ACCUM_2ND_PIPELINE_CLOCK,
    CGA_ENUM_LOAD_CONST_CLOCK,
    CGA_ENUM_LOAD_CONST_PIPELINE_CLOCK,
    CGA_ENUM_LOAD_CONST_2ND_PIPELINE_CLOCK,
    CGA_ENUM_INPUT_PIPELINE_CLOCK,
    CGA_ENUM_SECOND_PIPELINE_CLOCK,
    CGA_ENUM_OUTPUT_CLOCK,
    CGA_ENUM_PL_INPUT_SYSTOLIC_CLOCK,
};

// The control inputs with pipeline registers of their own, and their warnings' parameter names.
struct CTRL_PORT {
  // One entry per control input. The port is used for the tests and the two names only for warning
  // text, so they must be the parameters of pipeline stages 1 and 2 in that order.
  DB_INPUT_PORT_TYPE port;
  const char* stage1_param;
  const char* stage2_param;
};
constexpr CTRL_PORT k_ctrl_ports[] = {
    {DB_ACCUMULATE, "accum_pipeline_clock", "accum_2nd_pipeline_clock"},
    {DB_LOADCONST, "load_const_pipeline_clock", "load_const_2nd_pipeline_clock"},
};

}  // namespace

CUT_MAC_PG_BASIC_UTIL::CUT_MAC_PG_BASIC_UTIL(CUT_MAC_ATOM_PARAM_MOD_PTR atom_param_mod, bool debug_dump)
    : CUT_MAC_BASIC_UTIL(std::move(atom_param_mod), debug_dump) {
  fill_tables(TABLE_FAMILY::PG);
}

CDB_MAC_CLEAR_TYPE_ENUM CUT_MAC_PG_BASIC_UTIL::get_clear_type(const CDB_ATOM_NODE* atom_mac,
                                                              const CDB_SGATE_NODE* sgate_mac) const {
  return read_clear_type(atom_mac, sgate_mac);
}

void CUT_MAC_PG_BASIC_UTIL::set_clear_type(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac,
                                           CDB_MAC_CLEAR_TYPE_ENUM type) {
  write_clear_type(atom_mac, sgate_mac, type);
}

unsigned CUT_MAC_PG_BASIC_UTIL::get_num_of_mult_elements(const CDB_ATOM_NODE* atom_mac,
                                                         const CDB_SGATE_NODE* sgate_mac) const {
  return count_mult_elements(atom_mac, sgate_mac, false);
}

double CUT_MAC_PG_BASIC_UTIL::get_usage_estimation(const CDB_ATOM_NODE* atom_mac,
                                                   const CDB_SGATE_NODE* sgate_mac) const {
  return estimate_usage(atom_mac, sgate_mac, false, false);
}

bool CUT_MAC_PG_BASIC_UTIL::is_clear_bit_used(const CDB_ATOM_NODE* atom_mac, unsigned short clear_bit) const {
  return clear_bit_used(TABLE_FAMILY::PG, atom_mac, clear_bit);
}

bool CUT_MAC_PG_BASIC_UTIL::is_legal(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac) {
  if (sgate_mac != nullptr) CUT_MAC_FAIL("Unhandled");
  // Stops at the first check that fails, so an atom with an unsupported mode yields no findings
  // about clocks, registers or ports.
  return CUT_MAC_BASIC_UTIL::is_legal(atom_mac, nullptr) && is_supported_mode(atom_mac) &&
         is_pipeline_ctrl_signal_reg_valid(atom_mac) && is_register_settings_valid(atom_mac) &&
         is_port_connections_valid(atom_mac);
}

bool CUT_MAC_PG_BASIC_UTIL::is_coefficient_mode(const CDB_ATOM_NODE* atom_mac) const {
  return get_enum(atom_mac, CGA_ENUM_OPERAND_SOURCE_MAX) == CDB_MAC_OP_SRC_COEF ||
         get_enum(atom_mac, CGA_ENUM_OPERAND_SOURCE_MBX) == CDB_MAC_OP_SRC_COEF;
}

bool CUT_MAC_PG_BASIC_UTIL::is_internal_register_used(const CDB_ATOM_NODE* atom_mac) const {
  for (CGA_ENUM_DATA_ENUM param : k_internal_register_clocks) {
    // One register with a nonzero clock selection is enough, and 0 reads as no clock.
    if (get_enum(atom_mac, param) != 0) return true;
  }
  return false;
}

bool CUT_MAC_PG_BASIC_UTIL::is_supported_mode(CDB_ATOM_NODE* atom_mac) {
  // Several steps below may report and go on, so the verdict comes from the error count before and
  // after, not from return values.
  const unsigned before = errors_reported();
  const int mode = get_basic_mode(atom_mac, nullptr);
  const bool delay_ay = get_bool(atom_mac, CGA_BOOL_PL_DELAY_SCAN_OUT_AY);
  const bool delay_by = get_bool(atom_mac, CGA_BOOL_PL_DELAY_SCAN_OUT_BY);
  static const platform::CFG_CACHED_BOOL s_asic("legality_check_for_asic_prototype", false);
  // Starts as true, so the emulation limits come out as warnings unless the switch is turned off.
  static const platform::CFG_CACHED_BOOL s_downgrade("downgrade_emulation_legality_to_warning", true);
  // The branches exclude one another, so the mode must be known before the scan-out delays are
  // judged.
  if (mode == CDB_MAC_MODE_NONE) {
    report_error(make_ECUT_CUT_MAC_UNSUPPORTED_MODE(path(atom_mac)), nullptr);
  } else if (!check_known_mode(atom_mac, false)) {
    // reported: a mode the generation does not have
  } else if (mode == CDB_MAC_MODE_M27X27 && (delay_ay || delay_by)) {
    report_error(make_ECUT_CUT_MAC_UNSUPPORTED_PARAM("DELAY_SCAN_OUT_AY or DELAY_SCAN_OUT_BY", "TRUE", path(atom_mac)),
                 nullptr);
  }
  // Runs whatever the mode test found. An atom may get both findings, one for registers and one
  // for coefficients.
  if (s_asic.get()) {
    if (s_downgrade.get()) {
      if (is_internal_register_used(atom_mac)) {
        post_warning(make_WCUT_WARNING_MAC_EMULATION_INTERNAL_REGISTER_NOT_SUPPORTED(path(atom_mac)), atom_mac, false);
      }
      if (is_coefficient_mode(atom_mac)) {
        post_warning(make_WCUT_WARNING_MAC_EMULATION_COEFFICIENT_MODE_NOT_SUPPORTED(path(atom_mac)), atom_mac, false);
      }
    } else {
      if (is_internal_register_used(atom_mac)) {
        report_error(make_ECUT_MAC_EMULATION_INTERNAL_REGISTER_NOT_SUPPORTED(path(atom_mac)), nullptr);
      }
      if (is_coefficient_mode(atom_mac)) {
        report_error(make_ECUT_MAC_EMULATION_COEFFICIENT_MODE_NOT_SUPPORTED(path(atom_mac)), nullptr);
      }
    }
  }
  return errors_reported() == before;
}

bool CUT_MAC_PG_BASIC_UTIL::is_pipeline_ctrl_signal_reg_valid(CDB_ATOM_NODE* atom_mac) {
  const unsigned before = errors_reported();
  // AY's clocks at pipeline stages 1 and 2 are the yardstick for the control inputs below.
  const unsigned short ay1 = get_input_port_clock_value(atom_mac, nullptr, DB_AY, 1);
  const unsigned short ay2 = get_input_port_clock_value(atom_mac, nullptr, DB_AY, 2);
  for (const CTRL_PORT& ctrl : k_ctrl_ports) {
    const bool used1 = is_input_port_registered(atom_mac, nullptr, ctrl.port, 1);
    const bool used2 = is_input_port_registered(atom_mac, nullptr, ctrl.port, 2);
    // A port that is unused or constant gains nothing from a pipeline register, hence a warning
    // and not an error. The loops below still look at that port, so a clock that differs from AY's
    // is reported as well.
    if (bit_unused_or_constant(atom_mac, ctrl.port)) {
      if (used1) {
        post_warning(make_WCUT_CUT_MAC_PIPELINE_CLOCK_NOT_SUPPORT(path(atom_mac), ctrl.stage1_param, iport_name(ctrl.port)),
                     atom_mac);
      }
      if (used2) {
        post_warning(make_WCUT_CUT_MAC_PIPELINE_CLOCK_NOT_SUPPORT(path(atom_mac), ctrl.stage2_param, iport_name(ctrl.port)),
                     atom_mac);
      }
    }
  }
  for (const CTRL_PORT& ctrl : k_ctrl_ports) {
    // A stage without a register is left out, so its clock need not match. With ACCUMULATE
    // registered at stage 1 on another clock than AY, the atom gets a stage 1 error; LOADCONST in
    // the same state adds a second one.
    if (is_input_port_registered(atom_mac, nullptr, ctrl.port, 1) &&
        get_input_port_clock_value(atom_mac, nullptr, ctrl.port, 1) != ay1) {
      report_error(make_ECUT_CUT_MAC_PG_STAGE_1_PIPELINE_CLOCK_ILLEGAL(path(atom_mac)), nullptr);
    }
  }
  // A loop of its own, which puts the stage 1 errors ahead of those of stage 2.
  for (const CTRL_PORT& ctrl : k_ctrl_ports) {
    if (is_input_port_registered(atom_mac, nullptr, ctrl.port, 2) &&
        get_input_port_clock_value(atom_mac, nullptr, ctrl.port, 2) != ay2) {
      report_error(make_ECUT_CUT_MAC_PG_STAGE_2_PIPELINE_CLOCK_ILLEGAL(path(atom_mac)), nullptr);
    }
  }
  return errors_reported() == before;
}

bool CUT_MAC_PG_BASIC_UTIL::is_register_settings_valid(CDB_ATOM_NODE* atom_mac) {
  int output_clock = 0;
  // Accumulating adds to the previous result, which has to be held in the output register. The
  // selection is judged just when the read succeeds; without that test the starting 0 of
  // output_clock would pass for a real answer and an atom lacking the parameter would be reported.
  if (bit_driven_not_gnd(atom_mac, DB_ACCUMULATE) && cga()->get_enum_data(atom_mac, CGA_ENUM_OUTPUT_CLOCK, &output_clock) &&
      output_clock == 0) {
    report_error(make_ECUT_MAC_ACC_NO_OUTPUT_CLOCK(path(atom_mac)), nullptr);
    return false;
  }
  return true;
}

bool CUT_MAC_PG_BASIC_UTIL::is_port_connections_valid(CDB_ATOM_NODE* atom_mac) {
  static const platform::CFG_CACHED_BOOL s_dfx("cut_enable_mac_dfx_ports", false);
  // With the switch on, the test ports may be connected and nothing is looked at.
  if (s_dfx.get()) return true;
  const unsigned before = errors_reported();
  for (DB_INPUT_PORT_TYPE port : {DB_DFXLFSRENA, DB_DFXMISRENA}) {
    const CDB_ATOM_ITERM* term = iterm(atom_mac, port, 0);
    // Tying a test port to ground is allowed, as is leaving it open; any other connection is an
    // error. The loop goes on after a finding, so both ports can be reported.
    if (term != nullptr && term->is_connected(true) && !term->is_logical_gnd()) {
      report_error(make_ECUT_MAC_INTERNAL_PORT_CONNECTED(path(atom_mac), iport_name(port)), atom_mac);
    }
  }
  return errors_reported() == before;
}
