// CUT_FP_MAC_HV_UTIL: the floating-point DSP blocks of the Halvrin generation (FP32 and FP16 data
// paths, registers selected by clock enables of one clock, twelve operation modes 22 to 33): the
// numbered rule list and the circular-chain check.
#include "atomkit/dsp/cut_fp_mac_internal.h"
#include "cut_msg_factories.h"
#include "platform/base/cfg_switches.h"

using namespace cut_mac;
using namespace cut_fp_mac;

namespace {

// The sixteen clock-enable selections, in the order the clock rule looks at them.
constexpr std::array<CGA_ENUM_DATA_ENUM, 16> k_clkens = {
    CGA_ENUM_FP32_ADDER_A_CLKEN,      CGA_ENUM_FP32_ADDER_B_CLKEN,      CGA_ENUM_FP32_MULT_A_CLKEN,
    CGA_ENUM_FP32_MULT_B_CLKEN,       CGA_ENUM_FP16_MULT_INPUT_CLKEN,   CGA_ENUM_ACCUMULATE_CLKEN,
    CGA_ENUM_FP32_ADDER_A_CHAININ_PL_CLKEN, CGA_ENUM_ACCUM_PIPELINE_CLKEN, CGA_ENUM_MULT_PIPELINE_CLKEN,
    CGA_ENUM_FP32_ADDER_A_CHAININ_2ND_PL_CLKEN, CGA_ENUM_ACCUM_2ND_PIPELINE_CLKEN, CGA_ENUM_MULT_2ND_PIPELINE_CLKEN,
    CGA_ENUM_ADDER_INPUT_CLKEN,       CGA_ENUM_ADDER_PL_CLKEN,          CGA_ENUM_ACCUM_ADDER_CLKEN,
    CGA_ENUM_OUTPUT_CLKEN};
// Each enumerator is the index of its selection in k_clkens, so en[APLK] reads entry 13, the
// adder_pl enable. The enum is unscoped so that it can index directly. A new register has to go
// into both lists at the same place, or the rules will test one register and name another.
enum REG : unsigned { A, B, MA, MB, F16, ACC, CPL, APL, MPL, CPL2, APL2, MPL2, AIN, APLK, AADD, OUT };

// What a data port must be in a mode.
enum class DATA { OFF, FULL, ON, CHAIN };
// Modes 22 to 33 map to columns 0 to 11 of DATA_PORT_RULE::by_mode. Widening the range means
// adding columns and moving k_other with them.
constexpr int k_first_mode = 22;
constexpr int k_last_mode = 33;
constexpr unsigned k_other = 12;  // the column of every other mode
unsigned mode_column(int mode) {
  // Mode 24 gives column 2, while 21 and 34 both give column 12. The range is tested before the
  // cast because 21 - 22 would turn into a huge unsigned index.
  return mode >= k_first_mode && mode <= k_last_mode ? static_cast<unsigned>(mode - k_first_mode) : k_other;
}
using D = DATA;
struct DATA_PORT_RULE {
  DB_INPUT_PORT_TYPE port;
  const char* name;
  // OFF wants the port unconnected, FULL wants 32 terms, and ON wants some connection of a width
  // that rule 6 checks. CHAIN stands for OFF or FULL, depending on use_chainin.
  std::array<DATA, 13> by_mode;  // modes 22..33, then every other mode
};
// clang-format off
constexpr DATA_PORT_RULE k_data_ports[] = {
    //                                         22      23      24       25      26      27      28      29       30      31      32      33      other
    {DB_FP32_ADDER_A, "FP32_ADDER_A",       {D::OFF, D::FULL, D::CHAIN, D::OFF, D::FULL, D::FULL, D::OFF, D::CHAIN, D::OFF, D::FULL, D::FULL, D::FULL, D::FULL}},
    {DB_FP32_ADDER_B, "FP32_ADDER_B",       {D::OFF, D::FULL, D::OFF,   D::OFF, D::OFF,  D::OFF,  D::OFF, D::OFF,   D::OFF, D::OFF,  D::OFF,  D::OFF,  D::OFF}},
    {DB_FP32_MULT_A, "FP32_MULT_A",         {D::FULL, D::OFF, D::FULL,  D::FULL, D::FULL, D::FULL, D::OFF, D::OFF,  D::OFF, D::OFF,  D::OFF,  D::OFF,  D::OFF}},
    {DB_FP32_MULT_B, "FP32_MULT_B",         {D::FULL, D::OFF, D::FULL,  D::FULL, D::FULL, D::FULL, D::OFF, D::OFF,  D::OFF, D::OFF,  D::OFF,  D::OFF,  D::OFF}},
    {DB_FP16_MULT_TOP_A, "FP16_MULT_TOP_A", {D::OFF, D::OFF,  D::OFF,   D::OFF, D::OFF,  D::OFF,  D::ON,  D::ON,    D::ON,  D::ON,   D::ON,   D::ON,   D::OFF}},
    {DB_FP16_MULT_TOP_B, "FP16_MULT_TOP_B", {D::OFF, D::OFF,  D::OFF,   D::OFF, D::OFF,  D::OFF,  D::ON,  D::ON,    D::ON,  D::ON,   D::ON,   D::ON,   D::OFF}},
    {DB_FP16_MULT_BOT_A, "FP16_MULT_BOT_A", {D::OFF, D::OFF,  D::OFF,   D::OFF, D::OFF,  D::OFF,  D::ON,  D::ON,    D::ON,  D::ON,   D::ON,   D::ON,   D::OFF}},
    {DB_FP16_MULT_BOT_B, "FP16_MULT_BOT_B", {D::OFF, D::OFF,  D::OFF,   D::OFF, D::OFF,  D::OFF,  D::ON,  D::ON,    D::ON,  D::ON,   D::ON,   D::ON,   D::OFF}},
};
// clang-format on
constexpr unsigned k_first_fp16_port = 4;

// The exception flags: the INFINITE and ZERO flags belong to the extended format, the OVERFLOW and
// UNDERFLOW flags to the others.
struct FLAG {
  DB_OUTPUT_PORT_TYPE port;
  const char* name;
  // Compared for equality in rule 8, so a flag is allowed either with the extended format or with
  // the formats other than it, not with both.
  bool extended_only;
};
constexpr FLAG k_flags[] = {
    {DB_FP16_ADDER_INFINITE, "FP16_ADDER_INFINITE", true},        {DB_FP16_ADDER_ZERO, "FP16_ADDER_ZERO", true},
    {DB_FP16_MULT_TOP_INFINITE, "FP16_MULT_TOP_INFINITE", true},  {DB_FP16_MULT_TOP_ZERO, "FP16_MULT_TOP_ZERO", true},
    {DB_FP16_MULT_BOT_INFINITE, "FP16_MULT_BOT_INFINITE", true},  {DB_FP16_MULT_BOT_ZERO, "FP16_MULT_BOT_ZERO", true},
    {DB_FP16_ADDER_OVERFLOW, "FP16_ADDER_OVERFLOW", false},       {DB_FP16_ADDER_UNDERFLOW, "FP16_ADDER_UNDERFLOW", false},
    {DB_FP16_MULT_TOP_OVERFLOW, "FP16_MULT_TOP_OVERFLOW", false}, {DB_FP16_MULT_TOP_UNDERFLOW, "FP16_MULT_TOP_UNDERFLOW", false},
    {DB_FP16_MULT_BOT_OVERFLOW, "FP16_MULT_BOT_OVERFLOW", false}, {DB_FP16_MULT_BOT_UNDERFLOW, "FP16_MULT_BOT_UNDERFLOW", false},
};

// Compared with the FP16_MODE value read from the atom. A value that is neither 1 nor 2 is treated
// as the plain format, which takes 16-bit operands.
constexpr int k_fp16_extended = 1;
constexpr int k_fp16_bfloat16 = 2;

// Both ends are included: between(mode, 28, 33) accepts 28 and 33.
bool between(int mode, int low, int high) { return mode >= low && mode <= high; }

}  // namespace

CUT_FP_MAC_HV_UTIL::CUT_FP_MAC_HV_UTIL(bool dont_post_error_messages) : CUT_FP_MAC_UTIL(dont_post_error_messages) {
  // Registers here are switched by clock enables, so the CLKEN type goes with the HV table. The
  // two must be changed together.
  m_clk_param_type = CUT_FP_MAC_CLK_PARAM_TYPE_CLKEN;
  m_iport_to_clk_param_tbl = table(GENERATION::HV);
}

bool CUT_FP_MAC_HV_UTIL::legality_check(const CDB_ATOM_NODE* atom) {
  // The result is kept and the circular-chain check runs regardless, so an atom that breaks a
  // numbered rule still has its chain examined.
  const bool legal = is_legal(atom);
  return cycle_chain_check(atom, "FP32_CHAINOUT") && legal;
}

// Reads the mode and settings once, summarises the ports in one walk, then applies the numbered
// rules in sequence. No rule returns early, so one call collects the findings of all of them.
// Rules overlap on purpose in places: a register that rule 19 reports as unused can also appear in
// a later rule about pairs or missing registers.
bool CUT_FP_MAC_HV_UTIL::is_legal(const CDB_ATOM_NODE* atom) {
  const int mode = get_fp_mode(atom);
  const int hf = get_enum(atom, CGA_ENUM_FP16_MODE);
  const unsigned fw = get_uint(atom, CGA_UINT_PL_FP16_INPUT_WIDTH);
  const bool uc = is_enable_chain(atom);
  const bool fp32_subtract = get_bool(atom, CGA_BOOL_PL_FP32_ADDER_SUBTRACT);
  const bool fp16_subtract = get_bool(atom, CGA_BOOL_PL_FP16_ADDER_SUBTRACT);
  const int ct = get_enum(atom, CGA_ENUM_CLEAR_TYPE);
  // From here on the rules look at en and not at the atom, with REG as the index.
  const std::array<int, 16> en = read_enums(atom, k_clkens);
  auto set = [&](REG r) { return en[r] != CDB_MAC_CLKEN_NONE; };
  auto none = [&](REG r) { return en[r] == CDB_MAC_CLKEN_NONE; };
  // The path is for findings only: built at the first.
  std::string path_text;
  auto p = [&]() -> const std::string& {
    if (path_text.empty()) path_text = path(atom);
    return path_text;
  };
  const std::string mname = mode_name(mode);
  const ATOM_PORTS ports(atom);
  // True for a mode outside 22 to 33. Such a mode is neither fp16_mode nor fp32_mode, so rules
  // that should cover it have to name it separately.
  const bool other = mode_column(mode) == k_other;

  bool ok = true;
  // Reporting and clearing ok are tied together here, so a rule that calls error() cannot leave
  // the result true. warn() leaves ok alone, which means an atom with warnings alone is still
  // legal.
  auto error = [&](MSG_E* message) {
    report_error(message, atom);
    ok = false;
  };
  auto warn = [&](MSG_POST* message) { post_warning(message, atom); };

  // 1-5: data ports by mode.
  for (const DATA_PORT_RULE& rule : k_data_ports) {
    const IPORT_STATE& state = ports.in(rule.port);
    DATA need = rule.by_mode[mode_column(mode)];
    // This happens for FP32_ADDER_A in modes 24 and 29. With use_chainin on, the chain supplies
    // the operand and the port must be unconnected; with it off, the port is an ordinary 32-bit
    // input and falls through to the FULL case.
    if (need == DATA::CHAIN) {
      if (uc) {
        if (state.is_connected()) error(make_ECUT_MAC_PORT_CONNECTED_W_PARAM(p(), rule.name, "use_chainin", "true"));
        continue;
      }
      need = DATA::FULL;
    }
    switch (need) {
      case DATA::FULL:
        // terms counts existing terms whether connected or not, so 32 terms with a few left open
        // pass here, while 31 or 33 are reported.
        if (state.terms != 32) error(make_ECUT_CUT_FP_MAC_FULL_PORTS_WIDTH(p(), rule.name, 32, static_cast<int>(state.terms)));
        break;
      case DATA::OFF:
        if (state.is_connected()) error(make_ECUT_CUT_FP_MAC_INVALID_PORT_IN_MODE(p(), rule.name, mname));
        break;
      case DATA::ON:
        if (!state.is_connected()) error(make_ECUT_MAC_ILLEGAL_DATA_CONNECTION(p(), rule.name));
        break;
      // Not reached, since CHAIN was turned into FULL or skipped above. It keeps the switch
      // covering each value of DATA.
      case DATA::CHAIN:
        break;
    }
  }
  // 6: FP16 operand widths follow fp16_input_width.
  for (unsigned i = k_first_fp16_port; i < std::size(k_data_ports); ++i) {
    const IPORT_STATE& state = ports.in(k_data_ports[i].port);
    // Unconnected ports are passed over because the ON case has already dealt with them. With
    // fp16_input_width at 16, a connected port of 19 terms is reported. The loop starts at index
    // 4, so the FP32 ports must stay ahead of the FP16 ports in the table.
    if (state.is_connected() && state.terms != fw) {
      error(make_ECUT_MAC_PORT_WIDTH_MISMATCH_PARAM(p(), k_data_ports[i].name, "fp16_input_width"));
    }
  }
  // 7: the result width when the block does not cascade.
  const OPORT_STATE& chainout = ports.out(DB_CHAINOUT);
  const OPORT_STATE& result = ports.out(DB_FP32_RESULT);
  const bool chainout_connected = chainout.connected != 0;
  // Unlike the input rules, this counts terms that feed something: a 32-bit result with 30 bits in
  // use draws the warning. A block whose CHAINOUT is in use may leave the result partly or wholly
  // open.
  if (!chainout_connected && result.connected != 32) {
    warn(make_WCUT_CUT_FP_MAC_INCORRECT_PORT_WIDTH(p(), "FP32_RESULT", 32, static_cast<int>(result.connected)));
  }
  // 8: exception flags of the FP16 number format.
  for (const FLAG& flag : k_flags) {
    if (ports.out(flag.port).connected == 0) continue;
    // Reports the flag when the two sides differ. In extended mode INFINITE gives true and true
    // and passes, while OVERFLOW gives false and true and is reported; in the other formats it is
    // the other way round.
    if (flag.extended_only != (hf == k_fp16_extended)) {
      error(make_ECUT_MAC_PORT_CONNECTED_W_PARAM(p(), flag.name, "fp16_mode", fp16_mode_name(hf)));
    }
  }
  // 9, 10: the chain input and output.
  ok = chain_port_rules(atom, ports, uc, "FP32_CHAININ", "FP32_CHAINOUT") && ok;
  // 11: the accumulate input outside accumulation.
  const bool accumulating = in_modes(mode, {25, 30, 33});
  const IPORT_STATE& acc = ports.in(DB_ACCUMULATE);
  // An input tied to GND is accepted. is_gnd() is false for a port with no connection at all, so
  // the is_connected() test is needed to let an open port pass.
  if (!accumulating && acc.is_connected() && !acc.is_gnd()) error(make_ECUT_CUT_FP_MAC_INVALID_ACC(p()));
  // 12, 13: the one clock and its enables.
  const IPORT_STATE& clk = ports.in(DB_CLOCK);
  const IPORT_STATE& ena = ports.in(DB_ENA);
  const bool any_register = std::any_of(en.begin(), en.end(), [](int v) { return v != CDB_MAC_CLKEN_NONE; });
  // There is a single clock, so whichever enable a register selects, this port must carry a real
  // signal. The 0 is the clock index printed in the message.
  if (any_register && (!clk.is_connected() || clk.is_constant())) error(make_ECUT_CUT_FP_MAC_CLK_MUST_BE_CONNECTED_NOT_CONSTANT(p(), 0));
  for (unsigned short i = 0; i < 3; ++i) {
    const CDB_ATOM_ITERM* e = ena.bit(i);
    // An enable stuck at GND beside a live clock means registers that never load, which is legal
    // but probably unintended, hence a warning. If the clock is open or GND, the enable says
    // nothing new and is skipped.
    if (e != nullptr && e->is_connected(true) && clk.is_connected() && !clk.is_gnd() && e->is_logical_gnd()) {
      warn(make_WCUT_CUT_MAC_PORT_CLOCK_ENABLE_IS_GND(instance_arg(atom), p(), "ENA", i));
    }
  }
  // 14-17: clears.
  const IPORT_STATE& clr = ports.in(DB_CLEAR);
  for (unsigned short i = 0; i < 2; ++i) {
    const CDB_ATOM_ITERM* c = clr.bit(i);
    // A clear held at VCC is an error whether or not a register uses it, as no setting is
    // consulted here.
    if (c != nullptr && c->is_connected(true) && c->is_logical_vcc()) error(make_ECUT_CUT_MAC_PORT_CLEAR_IS_VCC(p(), "CLR", i));
  }
  // True for a real signal and also for a constant VCC; a missing or open bit gives false.
  auto driven_not_gnd = [&](unsigned short i) {
    const CDB_ATOM_ITERM* c = clr.bit(i);
    return c != nullptr && c->is_connected(true) && !c->is_logical_gnd();
  };
  // CLR[0] belongs to these six input registers and CLR[1] to the ten pipeline and output
  // registers tested next. Together they cover all sixteen selections, so a new register must join
  // one of the two conditions and the text of its message.
  if (none(ACC) && none(A) && none(B) && none(MA) && none(MB) && none(F16) && driven_not_gnd(0)) {
    warn(make_WCUT_MAC_BAD_CLR_PORT_CONNECTION(
        p(), "CLR[0]",
        "accumulate_clken, fp32_adder_a_clken, fp32_adder_b_clken, fp32_mult_a_clken, fp32_mult_b_clken and fp16_mult_input_clken"));
  }
  if (none(APL) && none(APL2) && none(AADD) && none(CPL) && none(CPL2) && none(AIN) && none(APLK) && none(MPL) &&
      none(MPL2) && none(OUT) && driven_not_gnd(1)) {
    warn(make_WCUT_MAC_BAD_CLR_PORT_CONNECTION(p(), "CLR[1]", "pipeline and output"));
  }
  for (unsigned short i = 0; i < 2; ++i) {
    const CDB_ATOM_ITERM* c = clr.bit(i);
    // Only a clear driven by a signal needs a clear type; a constant one is left to the other
    // clear rules.
    if (c != nullptr && c->is_connected(true) && !is_tied(c) && ct == CDB_MAC_CLEAR_TYPE_NONE) {
      error(make_ECUT_CUT_FP_MAC_CLEAR_TYPE_IS_NONE(p(), i));
    }
  }
  // The reverse case: a clear type is chosen but no clear can ever act. is_gnd() needs all
  // connected bits to be GND, so one live bit is enough to avoid the warning.
  if ((!clr.is_connected() || clr.is_gnd()) && ct != CDB_MAC_CLEAR_TYPE_NONE) {
    warn(make_WCUT_CUT_FP_MAC_CLEAR_TYPE_SHOULD_BE_NONE(instance_arg(atom), p()));
  }
  // 18: internal-use ports.
  static const platform::CFG_CACHED_BOOL s_dfx("cut_enable_mac_dfx_ports", false);
  // These ports may be open or at GND. Turning on cut_enable_mac_dfx_ports skips the rule for
  // both.
  for (const auto& [port, name] : {std::pair{DB_DFXLFSRENA, "DFXLFSRENA"}, std::pair{DB_DFXMISRENA, "DFXMISRENA"}}) {
    if (s_dfx.get()) continue;
    const IPORT_STATE& dfx = ports.in(port);
    if (dfx.is_connected() && !dfx.is_gnd()) error(make_ECUT_MAC_INTERNAL_PORT_CONNECTED(p(), name));
  }
  // 19: registers the mode does not use.
  const bool fp16_mode = between(mode, 28, 33);
  const bool fp32_mode = between(mode, 22, 27);
  // Built anew for each atom because the conditions depend on its mode and chain setting. In mode
  // 25, for example, A, B, CPL, CPL2, APLK and F16 must be none, while MA, MB, the accumulator
  // registers and AIN stay free. OUT has no row, as no mode forbids the output register.
  const struct {
    REG reg;
    bool unused;
  } k_unused[] = {
      {A, in_modes(mode, {22, 25, 28, 30}) || (in_modes(mode, {24, 29}) && uc)},
      {B, mode != 23},
      {CPL, in_modes(mode, {22, 25, 28, 30, 33}) || other},
      {CPL2, in_modes(mode, {22, 25, 28, 30, 33}) || other},
      {MA, mode == 23 || fp16_mode || other},
      {MB, mode == 23 || fp16_mode || other},
      {MPL, mode == 23},
      {MPL2, mode == 23},
      {ACC, !accumulating},
      {APL, !accumulating},
      {APL2, !accumulating},
      {AADD, !accumulating},
      {AIN, mode == 22},
      {APLK, fp32_mode || other},
      {F16, fp32_mode || other},
  };
  for (const auto& u : k_unused) {
    // The row names its register, so the order of the rows does not matter; k_clkens turns it back
    // into the parameter name for the message.
    if (u.unused && set(u.reg)) error(make_ECUT_CUT_FP_MAC_CLOCK_NOT_NONE(p(), enum_param_name(k_clkens[u.reg])));
  }
  // 20, 21: registers that run together.
  auto must_same = [&](REG a, REG b) {
    error(make_ECUT_CUT_FP_MAC_CLOCK_MUST_SAME(p(), enum_param_name(k_clkens[a]), enum_param_name(k_clkens[b])));
  };
  if (accumulating) {
    for (const auto& [a, b] : {std::pair{CPL, APL}, std::pair{CPL2, APL2}, std::pair{AIN, AADD}}) {
      // Two registers are compared only when both are on: ENA 0 against ENA 1 is reported, ENA 0
      // against none is not. Whether one may be off is left to rules 19 and 26.
      if (set(a) && set(b) && en[a] != en[b]) must_same(a, b);
    }
  }
  // Here a register that is off counts as different, so A and F16 must be both off or both on the
  // same enable. These are the FP16 modes in which FP32_ADDER_A comes in through its port beside
  // the FP16 operands; mode 29 with the chain on does not use that port and is left out.
  if ((in_modes(mode, {31, 32, 33}) || (mode == 29 && !uc)) && en[A] != en[F16]) must_same(A, F16);
  // 22: flags the mode forbids.
  if (uc && (in_modes(mode, {22, 23, 25, 28, 30, 33}) || other)) {
    error(make_ECUT_CUT_FP_MAC_PARAMETER_MUST_NOT_BE(p(), "use_chainin", "true", mname));
  }
  // Modes 22 and 28 are plain multiplications with no FP32 addition to turn into a subtraction.
  if (fp32_subtract && in_modes(mode, {22, 28})) {
    error(make_ECUT_CUT_FP_MAC_PARAMETER_MUST_NOT_BE(p(), "fp32_adder_subtract", "true", mname));
  }
  if (fp16_subtract && (fp32_mode || other)) {
    error(make_ECUT_CUT_FP_MAC_PARAMETER_MUST_NOT_BE(p(), "fp16_adder_subtract", "true", mname));
  }
  // 23: accumulation needs the output register.
  if (accumulating && none(OUT)) error(make_ECUT_CUT_FP_MAC_ACC_OUTPUT_CLOCK(p()));
  // 24, 25: the FP16 number format and operand width.
  if (fp32_mode || other) {
    // In modes without FP16 operands the format has to stay at its plain value, and each of the
    // two special formats gets its own message.
    if (hf == k_fp16_extended) error(make_ECUT_CUT_FP_MAC_PARAMETER_MUST_NOT_BE(p(), "fp16_mode", "extended", mname));
    if (hf == k_fp16_bfloat16) error(make_ECUT_CUT_FP_MAC_PARAMETER_MUST_NOT_BE(p(), "fp16_mode", "bfloat16", mname));
  }
  if (hf == k_fp16_bfloat16) {
    // The width is checked in every mode, even where the FP16 ports are unused. A width of 19
    // passes with bfloat16 and is reported with another format, although rule 6 may have found the
    // ports to be 19 wide as well.
    if (fw != 16 && fw != 19) {
      error(make_ECUT_MAC_BAD_PARAM_W_COND(p(), "fp16_input_width", "set to 16 or 19", "parameter fp16_mode is set to \"bfloat16\""));
    }
  } else if (fw != 16) {
    error(make_ECUT_MAC_BAD_PARAM_W_COND(p(), "fp16_input_width", "set to 16", "parameter fp16_mode is not set to \"bfloat16\""));
  }
  // 26: registers that need another register.
  auto needs = [&](bool condition, const char* to_enable, const char* in_use) {
    // The condition is the violation, not the requirement: it is true when the register in use is
    // on and the one it depends on is off. The first name is the register to turn on, the second
    // the one already in use.
    if (condition) error(make_ECUT_MAC_ENABLE_REG_BEFORE_REG(p(), to_enable, in_use));
  };
  // The pipeline registers on the way into the adder all lean on the adder input register. Each
  // line tests the settings as they stand, so a missing register is not assumed to be fixed for
  // the lines that follow.
  needs(set(CPL) && none(AIN), "adder_input_clken", "fp32_adder_a_chainin_pl_clken");
  needs(set(APL) && none(AIN), "adder_input_clken", "accum_pipeline_clken");
  needs(set(CPL2) && none(AIN), "adder_input_clken", "fp32_adder_a_chainin_2nd_pl_clken");
  needs(set(APL2) && none(AIN), "adder_input_clken", "accum_2nd_pipeline_clken");
  needs(set(APLK) && none(AIN), "adder_input_clken", "adder_pl_clken");
  // Together with the line above, this ties the two registers in modes 32 and 33: APLK needs AIN
  // and AIN needs APLK, so they are on or off together.
  needs(in_modes(mode, {32, 33}) && set(AIN) && none(APLK), "adder_pl_clken", "adder_input_clken");
  needs(mode == 33 && set(AIN) && none(AADD), "accum_adder_clken", "adder_input_clken");
  // The second multiplier stage comes first. With MPL alone set in mode 30, this line asks for
  // MPL2; once that is set, the FP16 line below asks for APLK, and APLK in turn asks for AIN.
  needs(set(MPL) && none(MPL2), "mult_2nd_pipeline_clken", "mult_pipeline_clken");
  // Which input register counts depends on where the mode takes its operand: A in 23, 26 and 27,
  // MA in 24 and 25, F16 in the FP16 modes. The output register is needed in all modes.
  needs(set(AIN) && ((none(A) && in_modes(mode, {23, 26, 27})) || (none(MA) && in_modes(mode, {24, 25})) ||
                     (none(F16) && fp16_mode) || none(OUT)),
        "input and output", "adder_input_clken");
  needs(set(AADD) && ((none(MA) && mode == 25) || (none(F16) && in_modes(mode, {30, 33})) || none(OUT)), "input and output",
        "accum_adder_clken");
  needs(fp16_mode && set(MPL2) && none(APLK), "adder_pl_clken", "mult_2nd_pipeline_clken");
  needs(between(mode, 23, 27) && set(MPL2) && none(AIN), "adder_input_clken", "mult_2nd_pipeline_clken");
  // Mode 22 has no adder stage, and rule 19 keeps AIN off there, so the multiplier pipeline leans
  // directly on the input and output registers.
  needs(mode == 22 && set(MPL2) && (none(MA) || none(OUT)), "input and output", "mult_2nd_pipeline_clken");
  // With the line for modes 23 to 27 above, this makes AIN and MPL2 go together in mode 27.
  needs(mode == 27 && set(AIN) && none(MPL2), "mult_2nd_pipeline_clken", "adder_input_clken");
  needs(mode == 25 && set(AIN) && none(AADD), "accum_adder_clken", "adder_input_clken");
  // 27: input registers of one timing level: all set or all none.
  auto level = [&](std::initializer_list<REG> regs) {
    bool any_set = false;
    bool any_none = false;
    // The conditional yields one of the two variables itself, so the assignment marks whichever
    // fits. With MA on and MB off both become true and the level is uneven.
    for (REG r : regs) (set(r) ? any_set : any_none) = true;
    return !(any_set && any_none);
  };
  // The accumulate register may stay off beside set input registers when ACCUMULATE is constant.
  auto level_with_acc = [&](std::initializer_list<REG> inputs) {
    bool all_inputs = true;
    bool any_input = false;
    for (REG r : inputs) {
      all_inputs = all_inputs && set(r);
      any_input = any_input || set(r);
    }
    // In mode 25 with MA and MB on and ACCUMULATE tied to GND, the accumulate register may be off,
    // since a constant needs no register to arrive in step. An open port does not count as
    // constant.
    if (all_inputs && none(ACC) && acc.is_constant()) return true;
    const bool any_set = any_input || set(ACC);
    // Without the exception above, ACC is treated as one more member of the group: any mix of on
    // and off fails.
    const bool any_none = !all_inputs || none(ACC);
    return !(any_set && any_none);
  };
  // Compares only on against off; which enable a register uses is not looked at here.
  bool same_level = true;
  switch (mode) {
    case 22:
      same_level = level({MA, MB});
      break;
    case 23:
      same_level = level({A, B});
      break;
    case 24:
      // With the chain on, rule 19 wants A off in mode 24, so including it would make a legal atom
      // with registered multiplier inputs look uneven.
      same_level = uc ? level({MA, MB}) : level({A, MA, MB});
      break;
    case 25:
      same_level = level_with_acc({MA, MB});
      break;
    case 26:
    case 27:
      same_level = level({A, MA, MB});
      break;
    case 30:
    case 33:
      same_level = level_with_acc({F16});
      break;
    // Modes 28, 29, 31 and 32 need no test: F16 is the sole input register there, or rule 21
    // already ties it to A.
    default:
      break;
  }
  if (!same_level) error(make_ECUT_MAC_INPUT_REG_TIMING_LEVEL(p()));
  // 28: the third level of FP16 accumulation.
  if (mode == 30 && set(ACC) && set(F16) && set(AIN) && set(OUT) && none(MPL) && none(MPL2) && none(APLK) && set(AADD)) {
    // Reached when both input registers, the adder input, the accumulator adder and the output are
    // on with no pipeline register between them. Setting MPL, MPL2 or APLK leaves this case. The
    // level test does not catch it, because ACC and F16 are both on and therefore even.
    error(make_ECUT_MAC_DISABLE_REG_BEFORE_REG(p(), "accumulate_clken", "fp16_mult_input_clken", "adder_input_clken",
                                               "output_clken", "accum_adder_clken"));
  }
  return ok;
}
