// CUT_FP_MAC_DW_UTIL: the floating-point DSP blocks of the Dravon generation, checked by eight
// checks built from the shared rules. Registers are clock selections on CLK bits 0..2.
#include "atomkit/dsp/cut_fp_mac_internal.h"
#include "cut_msg_factories.h"

using namespace cut_mac;
using namespace cut_fp_mac;

namespace {

// Decides whether one DSP atom is legal by running a series of checks over its mode, ports and
// register settings. legality_check builds a summary of the ports, opens a scope over it, and
// joins the answers of the checks into one bool. The checks read the mode and the chain setting
// from the atom themselves, so none needs a result from an earlier one. The mode numbers decide
// which ports and registers count as unused, and the two tables say which registers and flags are
// looked at.
constexpr int k_mult = 16;        // multiplier
constexpr int k_adder = 17;       // adder
constexpr int k_sum = 18;         // sum of products (the chain input may replace AX)
constexpr int k_mult_acc = 19;    // accumulation of products
// Modes 20 and 21 follow the same rules below: both need use_chainin, and both take the default
// branch of unused_reg_check.
constexpr int k_vector1 = 20;
constexpr int k_vector2 = 21;

// The registers the clock check looks at, each with the clear bit it belongs to.
struct CLOCKED_REGISTER {
  CGA_ENUM_DATA_ENUM param;
  // Used as an index into clear_used in clock_port_check, so it must stay 0 or 1.
  unsigned short clear_bit;
};
constexpr CLOCKED_REGISTER k_clocked_registers[] = {
    {CGA_ENUM_AX_CLOCK, 0},           {CGA_ENUM_AY_CLOCK, 0},           {CGA_ENUM_AZ_CLOCK, 0},
    {CGA_ENUM_ACCUMULATE_CLOCK, 0},   {CGA_ENUM_OUTPUT_CLOCK, 1},       {CGA_ENUM_AX_CHAININ_PL_CLOCK, 1},
    {CGA_ENUM_ACCUM_PIPELINE_CLOCK, 1}, {CGA_ENUM_MULT_PIPELINE_CLOCK, 1}, {CGA_ENUM_ADDER_INPUT_CLOCK, 1},
    {CGA_ENUM_ACCUM_ADDER_CLOCK, 1},
};

// The exception-flag outputs, in the order they are examined.
constexpr DB_OUTPUT_PORT_TYPE k_exception_flags[] = {
    DB_FP_EXCEPTION_FLAG_4798, DB_FP_EXCEPTION_FLAG_4799, DB_FP_EXCEPTION_FLAG_4800, DB_FP_EXCEPTION_FLAG_4797};

}  // namespace

CUT_FP_MAC_DW_UTIL::CUT_FP_MAC_DW_UTIL(bool dont_post_error_messages) : CUT_FP_MAC_UTIL(dont_post_error_messages) {
  // The shared rules are given clock selections here, where the Halvrin class gives them clock
  // enables. The parameter type and the table must describe the same generation.
  m_clk_param_type = CUT_FP_MAC_CLK_PARAM_TYPE_CLOCK;
  m_iport_to_clk_param_tbl = table(GENERATION::DW);
}

bool CUT_FP_MAC_DW_UTIL::legality_check(const CDB_ATOM_NODE* atom) {
  const ATOM_PORTS ports(atom);
  // Must be declared after ports: locals are destroyed in reverse order, so the scope ends while
  // the summary it was given still exists.
  const SUMMARY_SCOPE scope(*this, ports);
  bool ok = input_data_check(atom);
  // The call stands before "&& ok" here and in the lines below. With the operands swapped, the
  // first failure would short-circuit the later checks and their findings would be lost.
  ok = chain_port_check(atom) && ok;
  ok = accum_port_check(atom) && ok;
  ok = clock_port_check(atom) && ok;
  ok = unused_reg_check(atom) && ok;
  ok = chain_settings_check(atom) && ok;
  ok = adder_settings_check(atom) && ok;
  ok = stop_exception_flag(atom) && ok;
  return ok;
}

bool CUT_FP_MAC_DW_UTIL::input_data_check(const CDB_ATOM_NODE* atom) {
  const int mode = get_fp_mode(atom);
  const bool chain = is_enable_chain(atom);
  // AX has no role in the two pure product modes, and in mode 18 the chain input takes its place.
  // For example, mode 18 with the chain on wants AX unconnected but AY and AZ full; with the chain
  // off all three must be full.
  const bool ax_unused = mode == k_mult || mode == k_mult_acc || (mode == k_sum && chain);
  const bool az_unused = mode == k_adder;
  bool ok = ax_unused ? unconnect_input_legality(atom, DB_AX, 32) : full_input_legality(atom, DB_AX, 32);
  ok = full_input_legality(atom, DB_AY, 32) && ok;
  ok = (az_unused ? unconnect_input_legality(atom, DB_AZ, 32) : full_input_legality(atom, DB_AZ, 32)) && ok;
  return ok;
}

bool CUT_FP_MAC_DW_UTIL::chain_port_check(const CDB_ATOM_NODE* atom) {
  return chain_connection_legality(atom, DB_CHAININ, DB_CHAINOUT, 32, is_enable_chain(atom));
}

bool CUT_FP_MAC_DW_UTIL::accum_port_check(const CDB_ATOM_NODE* atom) {
  // Accumulation (mode 19) passes at once without looking at the port; the other modes go on to
  // the shared rule for ACCUMULATE.
  return get_fp_mode(atom) == k_mult_acc || acc_port_must_gnd_legality(atom, DB_ACCUMULATE);
}

bool CUT_FP_MAC_DW_UTIL::clock_port_check(const CDB_ATOM_NODE* atom) {
  // Usage is gathered first and the ports are checked afterwards, so a clock or clear shared by
  // several registers is checked once. With AY and OUTPUT both on CLK_1, clock bit 1 is checked
  // once, and clear bits 0 and 1 once each.
  bool clock_used[3] = {false, false, false};
  bool clear_used[2] = {false, false};
  bool ok = true;
  for (const CLOCKED_REGISTER& reg : k_clocked_registers) {
    const int value = get_enum(atom, reg.param);
    if (value == CDB_MAC_CLK_NONE) continue;
    // This range test also guards the array below: a value outside it would index clock_used out
    // of bounds.
    if (value < CDB_MAC_CLK_0 || value > CDB_MAC_CLK_2) {
      // A selection no clock has: a finding of the design.
      report_error(make_ECUT_CUT_MAC_UNSUPPORTED_PARAM(enum_param_name(reg.param), std::to_string(value), path(atom)), atom);
      ok = false;
      continue;
    }
    // Selections count from 1 and port bits from 0, so CLK_0 marks entry 0 and CLK_2 entry 2.
    clock_used[value - 1] = true;
    clear_used[reg.clear_bit] = true;
  }
  for (unsigned short bit = 0; bit < 3; ++bit) {
    if (clock_used[bit]) ok = register_ports_legality(atom, DB_CLOCK, DB_ENA, bit) && ok;
  }
  for (unsigned short bit = 0; bit < 2; ++bit) {
    if (clear_used[bit]) ok = register_aclr_legality(atom, DB_CLEAR, bit) && ok;
  }
  return ok;
}

bool CUT_FP_MAC_DW_UTIL::unused_reg_check(const CDB_ATOM_NODE* atom) {
  const int mode = get_fp_mode(atom);
  const bool chain = is_enable_chain(atom);
  bool ok = true;
  auto unused = [&](CGA_ENUM_DATA_ENUM p) { unregister_clock_legality(atom, p); };
  // Folds the answer into ok with the call first, so a second pair is still compared after the
  // first one fails.
  auto same = [&](CGA_ENUM_DATA_ENUM a, CGA_ENUM_DATA_ENUM b) { ok = same_clock_setting_legality(atom, a, b, true) && ok; };
  switch (mode) {
    case k_mult:
      unused(CGA_ENUM_AX_CLOCK);
      if (!chain) unused(CGA_ENUM_AX_CHAININ_PL_CLOCK);
      unused(CGA_ENUM_ACCUM_ADDER_CLOCK);
      unused(CGA_ENUM_ACCUM_PIPELINE_CLOCK);
      break;
    case k_adder:
      unused(CGA_ENUM_AZ_CLOCK);
      unused(CGA_ENUM_MULT_PIPELINE_CLOCK);
      unused(CGA_ENUM_ACCUM_ADDER_CLOCK);
      unused(CGA_ENUM_ACCUM_PIPELINE_CLOCK);
      break;
    case k_mult_acc:
      unused(CGA_ENUM_AX_CLOCK);
      if (!chain) unused(CGA_ENUM_AX_CHAININ_PL_CLOCK);
      // Accumulation pairs each accumulator register with the adder-side register of the same
      // stage: the chain pipeline with the accumulator pipeline, and the adder input with the
      // accumulator adder.
      same(CGA_ENUM_AX_CHAININ_PL_CLOCK, CGA_ENUM_ACCUM_PIPELINE_CLOCK);
      same(CGA_ENUM_ADDER_INPUT_CLOCK, CGA_ENUM_ACCUM_ADDER_CLOCK);
      break;
    default:
      // With the chain feeding the sum, AX carries no data, so its register is treated as unused
      // instead of being compared with that of AZ. The vector modes always take the comparison.
      if (mode == k_sum && chain) {
        unused(CGA_ENUM_AX_CLOCK);
      } else {
        same(CGA_ENUM_AX_CLOCK, CGA_ENUM_AZ_CLOCK);
      }
      unused(CGA_ENUM_ACCUM_ADDER_CLOCK);
      unused(CGA_ENUM_ACCUM_PIPELINE_CLOCK);
      break;
  }
  return ok;
}

bool CUT_FP_MAC_DW_UTIL::chain_settings_check(const CDB_ATOM_NODE* atom) {
  const int mode = get_fp_mode(atom);
  // Modes 20 and 21 are the only ones tested here; a mode outside them passes whatever its chain
  // setting.
  if ((mode != k_vector1 && mode != k_vector2) || is_enable_chain(atom)) return true;
  report_error(make_ECUT_CUT_FP_MAC_PARAMETER_MUST_BE(path(atom), mode_name(mode), bool_param_name(CGA_BOOL_USE_CHAININ), "TRUE"),
               atom);
  return false;
}

bool CUT_FP_MAC_DW_UTIL::adder_settings_check(const CDB_ATOM_NODE* atom) {
  const int mode = get_fp_mode(atom);
  // Mode 16 has no adder to subtract with, so adder_subtract is refused there and left alone in
  // the other modes.
  if (mode != k_mult || !get_bool(atom, CGA_BOOL_ADDER_SUBTRACT)) return true;
  report_error(make_ECUT_CUT_FP_MAC_PARAMETER_MUST_NOT_BE(path(atom), bool_param_name(CGA_BOOL_ADDER_SUBTRACT), "TRUE",
                                                          mode_name(mode)),
               atom);
  return false;
}

bool CUT_FP_MAC_DW_UTIL::stop_exception_flag(const CDB_ATOM_NODE* atom) {
  bool ok = true;
  for (DB_OUTPUT_PORT_TYPE flag : k_exception_flags) {
    // The summary is used only when it is present, belongs to this very atom and holds all its
    // ports; otherwise the atom is asked directly. This keeps the check correct when it is called
    // outside legality_check or for another atom.
    const CDB_ATOM_OTERM* term =
        m_ports != nullptr && m_ports->atom() == atom && m_ports->complete() ? m_ports->out(flag).first : atom->get_output_term_by_type(flag, 0);
    // A missing flag or one that feeds nothing is fine. FLATTEN makes the test look through the
    // hierarchy for a real load.
    if (term == nullptr || !cdb_is_connected(term, CDB_TRAVERSE::FLATTEN)) continue;
    report_error(make_ECUT_CUT_FP_MAC_EXCEPTION_FLAG_NOT_SUPPORT(path(atom), oport_name(flag)), atom);
    ok = false;
  }
  return ok;
}
