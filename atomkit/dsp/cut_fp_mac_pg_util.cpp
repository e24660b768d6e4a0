// CUT_FP_MAC_PG_UTIL: the floating-point DSP blocks of the Pelgar generation: a numbered rule list
// over ports, widths and register settings, the emulation restriction and the circular-chain check.
#include "atomkit/dsp/cut_fp_mac_internal.h"
#include "cut_msg_factories.h"
#include "platform/base/cfg_switches.h"

using namespace cut_mac;
using namespace cut_fp_mac;

namespace {

// Judges one DSP atom in three passes: the numbered rules, a restriction for emulation that is off
// by default, and a search for circular chains. The numbered rules read the mode, flags and
// register clocks once, take a summary of the ports, and compare the two without returning early.
// Errors make the atom illegal, while warnings are posted and leave the result alone. The register
// list and the index enum beside it must keep the same order, because the rules reach the settings
// by index and take the printed names from the list.
constexpr int k_mult = 16;
constexpr int k_adder = 17;
constexpr int k_sum = 18;
constexpr int k_mult_acc = 19;

// The thirteen register clock selections in the order the rules read them: four input registers
// (clear bit 0), then the pipeline and output registers (clear bit 1).
constexpr std::array<CGA_ENUM_DATA_ENUM, 13> k_registers = {
    CGA_ENUM_AX_CLOCK,           CGA_ENUM_AY_CLOCK,          CGA_ENUM_AZ_CLOCK,
    CGA_ENUM_ACCUMULATE_CLOCK,   CGA_ENUM_AX_CHAININ_PL_CLOCK, CGA_ENUM_ACCUM_PIPELINE_CLOCK,
    CGA_ENUM_MULT_PIPELINE_CLOCK, CGA_ENUM_AX_CHAININ_2ND_PL_CLOCK, CGA_ENUM_ACCUM_2ND_PIPELINE_CLOCK,
    CGA_ENUM_MULT_2ND_PIPELINE_CLOCK, CGA_ENUM_ADDER_INPUT_CLOCK, CGA_ENUM_ACCUM_ADDER_CLOCK,
    CGA_ENUM_OUTPUT_CLOCK};
// Each enumerator is an index into k_registers and into the clk array read from it: clk[OUT] is
// entry 12, the output clock. The four input registers have to stay in front, since the clear
// rules split the list by position.
enum REG : unsigned { AX, AY, AZ, ACC, AX_PL, ACC_PL, MULT_PL, AX_PL2, ACC_PL2, MULT_PL2, ADDER_IN, ACC_ADDER, OUT };
// Entries 0 to 3 go with CLR[0] and entries 4 to 12 with CLR[1].
constexpr unsigned k_input_registers = 4;

}  // namespace

CUT_FP_MAC_PG_UTIL::CUT_FP_MAC_PG_UTIL(bool dont_post_error_messages) : CUT_FP_MAC_UTIL(dont_post_error_messages) {
  // Registers select a clock in this generation, so the CLOCK type goes with the PG table; change
  // them together.
  m_clk_param_type = CUT_FP_MAC_CLK_PARAM_TYPE_CLOCK;
  m_iport_to_clk_param_tbl = table(GENERATION::PG);
}

bool CUT_FP_MAC_PG_UTIL::legality_check(const CDB_ATOM_NODE* atom) {
  // All three passes run whatever the earlier ones return, as each call stands before "&& ok".
  bool ok = is_legal(atom);
  ok = is_legal_for_emulation(atom) && ok;
  ok = cycle_chain_check(atom, "CHAINOUT") && ok;
  return ok;
}

bool CUT_FP_MAC_PG_UTIL::is_legal(const CDB_ATOM_NODE* atom) {
  const int mode = get_fp_mode(atom);
  const bool uc = is_enable_chain(atom);
  const bool as = get_bool(atom, CGA_BOOL_ADDER_SUBTRACT);
  const int ct = get_enum(atom, CGA_ENUM_CLEAR_TYPE);
  // One read serves all the rules below; 0-based REG values index it, while the stored values are
  // clock selections.
  const std::array<int, 13> clk = read_enums(atom, k_registers);
  // The path is for findings only: built at the first.
  std::string path_text;
  auto p = [&]() -> const std::string& {
    if (path_text.empty()) path_text = path(atom);
    return path_text;
  };
  const ATOM_PORTS ports(atom);
  const IPORT_STATE& ax = ports.in(DB_AX);
  const IPORT_STATE& ay = ports.in(DB_AY);
  const IPORT_STATE& az = ports.in(DB_AZ);
  const IPORT_STATE& clk_port = ports.in(DB_CLOCK);
  const IPORT_STATE& ena = ports.in(DB_ENA);
  const IPORT_STATE& clr = ports.in(DB_CLEAR);
  const OPORT_STATE& resulta = ports.out(DB_RESULTA);
  const OPORT_STATE& chainout = ports.out(DB_CHAINOUT);
  const std::string mname = mode_name(mode);

  bool ok = true;
  // Sets ok to false along with each report, so a rule needs no bookkeeping of its own.
  // chain_port_rules reports for itself and its answer is merged separately.
  auto error = [&](MSG_E* message) {
    report_error(message, atom);
    ok = false;
  };
  auto warn = [&](MSG_POST* message) { post_warning(message, atom); };
  auto width = [&](const char* name, unsigned want, unsigned found) {
    // Callers pass the number of existing terms, so a bus of full width with open bits passes and
    // one with a missing or extra term does not.
    if (found != want) error(make_ECUT_CUT_FP_MAC_FULL_PORTS_WIDTH(p(), name, static_cast<int>(want), static_cast<int>(found)));
  };

  // 1-3: data inputs.
  if (mode == k_mult || mode == k_mult_acc || (mode == k_sum && uc)) {
    // In modes 16 and 19 there is no direct addend, and in mode 18 the chain replaces it, so a
    // connected AX would be ignored data. Mode 18 without the chain, mode 17 and modes 20 and 21
    // need the full 32 terms.
    if (ax.is_connected()) error(make_ECUT_CUT_FP_MAC_INVALID_PORT_IN_MODE(p(), "AX", mname));
  } else {
    width("AX", 32, ax.terms);
  }
  width("AY", 32, ay.terms);
  if (mode == k_adder) {
    // Mode 17 only adds, so the second multiplier operand must be left open; the other modes need
    // it in full.
    if (az.is_connected()) error(make_ECUT_CUT_FP_MAC_INVALID_PORT_IN_MODE(p(), "AZ", mname));
  } else {
    width("AZ", 32, az.terms);
  }
  // 4: the result width when the block does not cascade.
  const bool chainout_connected = chainout.connected != 0;
  // Counts result bits that feed something. When CHAINOUT is in use the result may be left open,
  // so the warning is held back.
  if (!chainout_connected && resulta.connected != 32) {
    warn(make_WCUT_CUT_FP_MAC_INCORRECT_PORT_WIDTH(p(), "RESULTA", 32, static_cast<int>(resulta.connected)));
  }
  // 5-10: the chain input and output.
  ok = chain_port_rules(atom, ports, uc, "CHAININ", "CHAINOUT") && ok;
  // 11: the accumulate input outside accumulation.
  const IPORT_STATE& acc = ports.in(DB_ACCUMULATE);
  // GND is accepted outside accumulation, as it asks for nothing; a signal or a VCC is an error.
  if (mode != k_mult_acc && acc.is_connected() && !acc.is_gnd()) error(make_ECUT_CUT_FP_MAC_INVALID_ACC(p()));
  // 12, 13: clocks.
  for (int k = 1; k <= 3; ++k) {
    // k is a clock selection and k - 1 its CLK bit: a register on selection 2 requires a live
    // signal on CLK[1]. A clock that no register selects is not examined, so its bit may be open
    // or constant.
    if (std::find(clk.begin(), clk.end(), k) == clk.end()) continue;
    const CDB_ATOM_ITERM* bit = clk_port.bit(static_cast<unsigned short>(k - 1));
    if (bit == nullptr || !bit->is_connected(true) || is_tied(bit)) {
      error(make_ECUT_CUT_FP_MAC_CLK_MUST_BE_CONNECTED_NOT_CONSTANT(p(), k - 1));
    }
  }
  // Fewer than three clock bits are fine as long as the selected ones exist; only extra bits are
  // reported.
  if (clk_port.is_connected() && clk_port.terms > 3) {
    error(make_ECUT_CUT_FP_MAC_FULL_PORTS_WIDTH(p(), "CLK", 3, static_cast<int>(clk_port.terms)));
  }
  // 14, 15: enables.
  for (unsigned short i = 0; i < 3; ++i) {
    const CDB_ATOM_ITERM* e = ena.bit(i);
    const CDB_ATOM_ITERM* c = clk_port.bit(i);
    // Enable and clock are compared bit by bit, since each clock has its own enable here. ENA[1]
    // at GND is worth a warning only while CLK[1] is connected and not itself GND.
    if (e != nullptr && e->is_connected(true) && c != nullptr && c->is_connected(true) && !c->is_logical_gnd() &&
        e->is_logical_gnd()) {
      warn(make_WCUT_CUT_MAC_PORT_CLOCK_ENABLE_IS_GND(instance_arg(atom), p(), "ENA", i));
    }
  }
  if (ena.is_connected() && ena.terms > 3) error(make_ECUT_CUT_FP_MAC_FULL_PORTS_WIDTH(p(), "ENA", 3, static_cast<int>(ena.terms)));
  // 16-21: clears.
  for (unsigned short i = 0; i < 2; ++i) {
    const CDB_ATOM_ITERM* c = clr.bit(i);
    if (c != nullptr && c->is_connected(true) && c->is_logical_vcc()) error(make_ECUT_CUT_MAC_PORT_CLEAR_IS_VCC(p(), "CLR", i));
  }
  auto none_of = [&](unsigned from, unsigned to) {
    // The range is half open: none_of(0, 4) looks at entries 0 to 3. An empty range would give
    // true.
    for (unsigned i = from; i < to; ++i) {
      if (clk[i] != CDB_MAC_CLK_NONE) return false;
    }
    return true;
  };
  auto driven_not_gnd = [&](unsigned short i) {
    // A missing or open clear bit gives false; a signal or a constant other than GND gives true.
    const CDB_ATOM_ITERM* c = clr.bit(i);
    return c != nullptr && c->is_connected(true) && !c->is_logical_gnd();
  };
  if (none_of(0, k_input_registers) && driven_not_gnd(0)) {
    warn(make_WCUT_MAC_BAD_CLR_PORT_CONNECTION(p(), "CLR[0]", "ax_clock, ay_clock and az_clock"));
  }
  // Covers the rest of the list up to its end, so a register added after the input registers is
  // included without a change here.
  if (none_of(k_input_registers, k_registers.size()) && driven_not_gnd(1)) {
    warn(make_WCUT_MAC_BAD_CLR_PORT_CONNECTION(p(), "CLR[1]", "pipeline and output"));
  }
  for (unsigned short i = 0; i < 2; ++i) {
    const CDB_ATOM_ITERM* c = clr.bit(i);
    // A clear driven by a signal needs a clear type to say how it acts. Tied bits are excluded,
    // because a constant does not switch.
    if (c != nullptr && c->is_connected(true) && !is_tied(c) && ct == CDB_MAC_CLEAR_TYPE_NONE) {
      error(make_ECUT_CUT_FP_MAC_CLEAR_TYPE_IS_NONE(p(), i));
    }
  }
  // A clear type without a working clear has no effect, so this is a warning and not an error.
  if ((!clr.is_connected() || clr.is_gnd()) && ct != CDB_MAC_CLEAR_TYPE_NONE) {
    warn(make_WCUT_CUT_FP_MAC_CLEAR_TYPE_SHOULD_BE_NONE(instance_arg(atom), p()));
  }
  if (clr.is_connected() && clr.terms > 2) error(make_ECUT_CUT_FP_MAC_FULL_PORTS_WIDTH(p(), "CLR", 2, static_cast<int>(clr.terms)));
  // 22: internal-use ports.
  static const platform::CFG_CACHED_BOOL s_dfx("cut_enable_mac_dfx_ports", false);
  // Open or tied to GND is the normal state of these ports. The rule is skipped when
  // cut_enable_mac_dfx_ports is on.
  for (const auto& [port, name] : {std::pair{DB_DFXLFSRENA, "DFXLFSRENA"}, std::pair{DB_DFXMISRENA, "DFXMISRENA"}}) {
    if (s_dfx.get()) continue;
    const IPORT_STATE& dfx = ports.in(port);
    if (dfx.is_connected() && !dfx.is_gnd()) error(make_ECUT_MAC_INTERNAL_PORT_CONNECTED(p(), name));
  }
  // 23: registers the mode does not use.
  auto must_be_none = [&](REG r) {
    // Takes a REG so that the value tested and the name printed come from the same index.
    if (clk[r] != CDB_MAC_CLK_NONE) error(make_ECUT_CUT_FP_MAC_CLOCK_NOT_NONE(p(), enum_param_name(k_registers[r])));
  };
  // The groups below add up. Mode 16 passes through three of them and may use only AY, AZ, the two
  // multiplier pipeline registers and the output register.
  if (mode == k_mult || mode == k_mult_acc) {
    must_be_none(AX);
    must_be_none(AX_PL);
    must_be_none(AX_PL2);
  }
  // The AX pipeline registers stay allowed here, as they sit on the chain input that replaces AX.
  if (mode == k_sum && uc) must_be_none(AX);
  if (mode == k_adder) {
    must_be_none(AZ);
    must_be_none(MULT_PL);
    must_be_none(MULT_PL2);
  }
  if (mode != k_mult_acc) {
    must_be_none(ACC);
    must_be_none(ACC_PL);
    must_be_none(ACC_PL2);
    must_be_none(ACC_ADDER);
  }
  if (mode == k_mult) must_be_none(ADDER_IN);
  // 24: registers accumulation runs on one clock.
  if (mode == k_mult_acc) {
    for (const auto& [a, b] : {std::pair{AX_PL, ACC_PL}, std::pair{AX_PL2, ACC_PL2}, std::pair{ADDER_IN, ACC_ADDER}}) {
      // A pair is compared only when both registers are on: ADDER_IN on selection 1 with ACC_ADDER
      // on 2 is reported, while 1 with none passes.
      if (clk[a] != CDB_MAC_CLK_NONE && clk[b] != CDB_MAC_CLK_NONE && clk[a] != clk[b]) {
        error(make_ECUT_CUT_FP_MAC_CLOCK_MUST_SAME(p(), enum_param_name(k_registers[a]), enum_param_name(k_registers[b])));
      }
    }
  }
  // 25, 26: flags.
  if (uc && !in_modes(mode, {k_sum, 20, 21})) error(make_ECUT_CUT_FP_MAC_PARAMETER_MUST_NOT_BE(p(), "use_chainin", "true", mname));
  if (mode == k_mult && as) error(make_ECUT_CUT_FP_MAC_PARAMETER_MUST_NOT_BE(p(), "adder_subtract", "true", mname));
  // Accumulation feeds its result back, so the running value needs the output register to hold it.
  if (mode == k_mult_acc && clk[OUT] == CDB_MAC_CLK_NONE) error(make_ECUT_CUT_FP_MAC_ACC_OUTPUT_CLOCK(p()));
  return ok;
}

bool CUT_FP_MAC_PG_UTIL::is_legal_for_emulation(const CDB_ATOM_NODE* atom) {
  // With both switches at their defaults the method returns true without reading a register. The
  // restriction starts with legality_check_for_asic_prototype, and the second switch decides
  // whether a finding is a warning or an error.
  static const platform::CFG_CACHED_BOOL s_asic("legality_check_for_asic_prototype", false);
  static const platform::CFG_CACHED_BOOL s_downgrade("downgrade_emulation_legality_to_warning", true);
  const bool asic = s_asic.get();
  const bool downgrade = s_downgrade.get();
  if (!asic) return true;
  bool registered = false;
  // Reads the settings from the atom again, so the method does not depend on is_legal having run.
  // Once one register is found in use, the short circuit stops further reads.
  for (CGA_ENUM_DATA_ENUM param : k_registers) registered = registered || get_enum(atom, param) != CDB_MAC_CLK_NONE;
  if (!registered) return true;
  // The downgraded case still returns true, so the atom stays legal and the warning is the only
  // trace. With the downgrade switched off, the same finding makes legality_check fail.
  if (downgrade) {
    post_warning(make_WCUT_WARNING_MAC_EMULATION_INTERNAL_REGISTER_NOT_SUPPORTED(path(atom)), atom);
    return true;
  }
  report_error(make_ECUT_MAC_EMULATION_INTERNAL_REGISTER_NOT_SUPPORTED(path(atom)), atom);
  return false;
}
