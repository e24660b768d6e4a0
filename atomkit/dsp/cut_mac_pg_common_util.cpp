// The numbered legality rules of the Pelgar fixed-point DSP block: the snapshot of one atom and the
// rule table, evaluated by the shared rule loop as the common utility's legality check.
#include <iterator>

#include "atomkit/dsp/cut_dsp_rule_table.h"
#include "atomkit/dsp/cut_mac_internal.h"
#include "cut_mac_common_util.h"
#include "cut_msg_factories.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/cdb_mac_enums.h"

using namespace cut_dsp_rules;
using namespace cut_mac::rule_terms;

namespace {

// Input ports of the snapshot, by index.
enum PG_IN { AX, AY, AZ, BX, BY, BZ, COEFSELA, COEFSELB, SUB, NEGATE, ACCUMULATE, LOADCONST, CLR, SCANIN, CHAININ, N_IN };
// Indexed by PG_IN: take_snapshot copies entry p into in[p].port, so both lists must keep the same
// order. A swapped pair would compile and make rules test the wrong port, and a missing
// initializer would leave a zero in the last place without an error. CLR stands for DB_CLEAR.
constexpr DB_INPUT_PORT_TYPE k_in_ports[N_IN] = {DB_AX,       DB_AY,     DB_AZ,     DB_BX,        DB_BY,
                                                 DB_BZ,       DB_COEFSELA, DB_COEFSELB, DB_SUB,   DB_NEGATE,
                                                 DB_ACCUMULATE, DB_LOADCONST, DB_CLEAR, DB_SCANIN, DB_CHAININ};
// N_OUT must stay last, because it sizes both the port list and the snapshot's out array.
enum PG_OUT { RESULTA, RESULTB, SCANOUT, CHAINOUT, N_OUT };
// Same order as PG_OUT, since the loop in take_snapshot joins the two by index.
constexpr DB_OUTPUT_PORT_TYPE k_out_ports[N_OUT] = {DB_RESULTA, DB_RESULTB, DB_SCANOUT, DB_CHAINOUT};

// Clock selections, by index.
enum PG_CLOCK {
  // The order is shared with k_clock_params. The first twelve, up to LOAD_CONST_CLK, are the input
  // register clocks that rule 104a looks through for CLR[0]; the other eight, for pipeline,
  // systolic and output registers, are those of rule 104b for CLR[1]. A new clock needs a place
  // here, in the parameter list and in one of these two rules.
  AX_CLK, AY_SCAN_IN_CLK, AZ_CLK, BX_CLK, BY_CLK, BZ_CLK, COEF_SEL_A_CLK, COEF_SEL_B_CLK, SUB_CLK, NEGATE_CLK,
  ACCUMULATE_CLK, LOAD_CONST_CLK, INPUT_PIPELINE_CLK, SECOND_PIPELINE_CLK, INPUT_SYSTOLIC_CLK, ACCUM_PIPELINE_CLK,
  ACCUM_2ND_PIPELINE_CLK, LOAD_CONST_PIPELINE_CLK, LOAD_CONST_2ND_PIPELINE_CLK, OUTPUT_CLK, N_CLOCK
};
// Gives the parameter that each PG_CLOCK value is read from. Some names differ between the lists,
// such as INPUT_SYSTOLIC_CLK and CGA_ENUM_PL_INPUT_SYSTOLIC_CLOCK, so compare by position when
// editing.
constexpr CGA_ENUM_DATA_ENUM k_clock_params[N_CLOCK] = {
    CGA_ENUM_AX_CLOCK, CGA_ENUM_AY_SCAN_IN_CLOCK, CGA_ENUM_AZ_CLOCK, CGA_ENUM_BX_CLOCK, CGA_ENUM_BY_CLOCK,
    CGA_ENUM_BZ_CLOCK, CGA_ENUM_COEF_SEL_A_CLOCK, CGA_ENUM_COEF_SEL_B_CLOCK, CGA_ENUM_SUB_CLOCK,
    CGA_ENUM_NEGATE_CLOCK, CGA_ENUM_ACCUMULATE_CLOCK, CGA_ENUM_LOAD_CONST_CLOCK, CGA_ENUM_INPUT_PIPELINE_CLOCK,
    CGA_ENUM_SECOND_PIPELINE_CLOCK, CGA_ENUM_PL_INPUT_SYSTOLIC_CLOCK, CGA_ENUM_ACCUM_PIPELINE_CLOCK,
    CGA_ENUM_ACCUM_2ND_PIPELINE_CLOCK, CGA_ENUM_LOAD_CONST_PIPELINE_CLOCK, CGA_ENUM_LOAD_CONST_2ND_PIPELINE_CLOCK,
    CGA_ENUM_OUTPUT_CLOCK};

// The selection that means no clock. PG::clk() compares with it, and the rules ask through clk()
// instead of testing for a number.
constexpr int NONE = CDB_MAC_CLK_NONE;

// Everything the Pelgar rules test, read before the first rule.
struct PG {
  // Holds the atom itself. The chain rules compare it with the atoms at the far end of SCANIN,
  // CHAININ, SCANOUT and CHAINOUT, so that an atom chained to itself is reported (rules 70, 75, 87
  // and 91).
  HEAD head;
  // One record per input port, with facts such as the count of connected bits. Rules compare that
  // count with the width parameter: with x from the input, rule 15 reports an AX with 16 bits
  // wired when ax_width is 18.
  IPORT in[N_IN];
  // One record per output port. For the chain outputs the rules also read the first fan-out, its
  // atom and the largest fan-out, which must be 1 (rules 78 and 93).
  OPORT out[N_OUT];
  unsigned id = 0;
  // These start at 0, which wide() counts as out of range, so a width still at 0 is reported where
  // an operand needs it and accepted where the half is idle.
  unsigned ax_w = 0, ay_w = 0, az_w = 0, bx_w = 0, by_w = 0, bz_w = 0, load_const_value = 0, scan_out_w = 0,
           result_a_w = 0, result_b_w = 0;
  // Here max, may, mbx and mby are operand sources, not limits: they say where the x and y
  // operands of the top (max, may) and bottom (mbx, mby) multiplier come from. The rules compare x
  // sources with INPUT and COEF, and y sources with INPUT and PRE.
  int mode = 0, max = 0, may = 0, mbx = 0, mby = 0, clear_type = 0;
  // Kept as selections and not as flags, so rules can ask both whether a register is in use and
  // whether two registers share a clock.
  int clock[N_CLOCK] = {};
  // ay_use and by_use hold the use_scan_in flags, which say that an operand comes from the scan
  // chain and not from its port. That is why a missing AY is an error only while ay_use is false
  // (rules 1 and 3), and why a connected AY is one when it is true (rule 13).
  bool signed_max = false, signed_may = false, signed_mbx = false, signed_mby = false, ay_use = false,
       by_use = false, sub_a = false, sub_b = false, delay_ay = false, delay_by = false, chainadder = false,
       double_accum = false;
  // Eight coefficients per multiplier, indexed by the number given to COEF_A and COEF_B; a table
  // row checks one of them.
  int coef_a[8] = {}, coef_b[8] = {};

  const IPORT& ip(PG_IN p) const { return in[p]; }
  const OPORT& op(PG_OUT p) const { return out[p]; }
  // A mode the table does not name makes these tests false, so rules written as !s.is(M27) still
  // apply to it.
  bool is(int m) const { return mode == m; }
  // True when the register has a clock, that is, when it is used. Rules 111a to 111c test this on
  // both registers before comparing them, since an unused register is no mismatch: with NEGATE on
  // a clock and SUB on none, rule 111c stays silent.
  bool clk(PG_CLOCK c) const { return clock[c] != NONE; }
  // The top or bottom multiplier of a "m18x18_full" atom is not in use at all.
  bool top_unused() const { return mode == FULL && ax_w == 0 && !connected(in[COEFSELA]) && ay_w == 0; }
  // The mirror for the bottom half. The 18x18 width rules for BX, BY and BZ use it so that a
  // one-multiplier atom may leave those widths at 0.
  bool bottom_unused() const { return mode == FULL && bx_w == 0 && !connected(in[COEFSELB]) && by_w == 0; }
  // The bottom multiplier's ports matter: another mode than "m18x18_full", or RESULTB in use.
  bool bottom_in_use() const { return mode != FULL || connected(out[RESULTB]); }
};

// Gathers ports and parameters once, so that the rules read fields instead of looking them up
// again. s must be freshly constructed: the parameter reads below drop their results, so the
// starting values of PG are what a field keeps if a read writes nothing.
void take_snapshot(const CDB_ATOM_NODE* atom, PG* s) {
  s->head.atom = atom;
  // The port types go in before gather_iports, which is given nothing else to tell which port a
  // record is for.
  for (int p = 0; p < N_IN; ++p) s->in[p].port = k_in_ports[p];
  // Also set before the gathering. SCANIN is the input that rule 71 tests for bits coming from
  // more than one node, so its drivers must be followed.
  s->in[SCANIN].track_drivers = true;
  gather_iports(atom, s->in, N_IN);
  for (int p = 0; p < N_OUT; ++p) s->out[p].port = k_out_ports[p];
  gather_oports(atom, s->out, N_OUT);
  s->id = atom->get_id();
  const CGA_INTERFACE* cga = cut_mac::cga();
  // Binds the atom and drops the result of the read; e and b below do the same for the enum and
  // bool parameters.
  const auto u = [&](CGA_UINT_DATA_ENUM id, unsigned* out) { cga->get_uint_data(atom, id, out); };
  // At most 18 in the 18x18 modes and 27 in m27x27 when x comes from the input. With negate in use
  // and signed_max false, m27x27 allows 26: a 26-bit unsigned value and its negative both fit 27
  // signed bits.
  u(CGA_UINT_AX_WIDTH, &s->ax_w);
  // One width serves two ports: rule 16 compares it with AY when ay_use is false, rule 69 with
  // SCANIN when it is true. In the 18x18 modes the limit is 19 signed or 18 unsigned from the
  // input, and 18 or 17 with the pre-adder (rules 27 to 28b).
  u(CGA_UINT_AY_SCAN_IN_WIDTH, &s->ay_w);
  // Judged only with the pre-adder: 18 signed or 17 unsigned in the 18x18 modes and 26 in m27x27,
  // one bit under the full operand because the sum can need it.
  u(CGA_UINT_AZ_WIDTH, &s->az_w);
  // Must be 0 in m27x27 (rule 41) and exactly 18 in m18x18_plus36 (rule 34). In sumof2 and
  // systolic the limit drops to 17 when x is an unsigned input and negate is used.
  u(CGA_UINT_BX_WIDTH, &s->bx_w);
  // Must be 0 when by_use is true outside m27x27 and m18x18_plus36 (rule 67), which is why rules
  // 29 to 30b leave a scan-fed BY alone; without that exception a correct 0 would be reported by
  // wide().
  u(CGA_UINT_BY_WIDTH, &s->by_w);
  u(CGA_UINT_BZ_WIDTH, &s->bz_w);
  // Values 0 to 63 pass rule 98, which asks neither for the mode nor whether LOADCONST is
  // connected.
  u(CGA_UINT_LOAD_CONST_VALUE, &s->load_const_value);
  // Checked twice while SCANOUT is connected: against the number of wired bits (rule 74) and, when
  // BY comes from its port, against by_width (rule 66). In m18x18_full with both widths at 18,
  // wiring 17 bits passes rule 66 and fails rule 74.
  u(CGA_UINT_SCAN_OUT_WIDTH, &s->scan_out_w);
  u(CGA_UINT_RESULT_A_WIDTH, &s->result_a_w);
  // A value other than 0 is an error outside m18x18_full (rule 47). Inside it, 0 tells rules 52b
  // and 59b that the bottom multiplier is idle, so it may not ask for a pre-adder or a
  // coefficient.
  u(CGA_UINT_RESULT_B_WIDTH, &s->result_b_w);
  const auto e = [&](CGA_ENUM_DATA_ENUM id, int* out) { cga->get_enum_data(atom, id, out); };
  e(CGA_ENUM_OPERATION_MODE, &s->mode);
  e(CGA_ENUM_OPERAND_SOURCE_MAX, &s->max);
  e(CGA_ENUM_OPERAND_SOURCE_MAY, &s->may);
  // Outside m27x27 and m18x18_plus36 the bottom sources must agree with the top ones: rules 52a
  // and 59a report an atom where just one half uses the pre-adder or a coefficient, unless
  // m18x18_full leaves RESULTB open.
  e(CGA_ENUM_OPERAND_SOURCE_MBX, &s->mbx);
  e(CGA_ENUM_OPERAND_SOURCE_MBY, &s->mby);
  // Checked against the clear port in both directions: rule 101 wants a type when CLR is used, and
  // rule 102 warns about a type when CLR does nothing.
  e(CGA_ENUM_CLEAR_TYPE, &s->clear_type);
  // Rules then cross-check the entries: outside m18x18_full, the clocks in use among LOADCONST,
  // ACCUMULATE, NEGATE and SUB must be the same. Rules 111a to 111c split this into the six pairs,
  // so ACCUMULATE and SUB on different clocks are found by 111b even when LOADCONST has none.
  for (int c = 0; c < N_CLOCK; ++c) e(k_clock_params[c], &s->clock[c]);
  const auto b = [&](CGA_BOOL_DATA_ENUM id, bool* out) { cga->get_bool_data(atom, id, out); };
  // The signed flags move several width limits by one bit, and signed_may and signed_mby also
  // permit subtraction in the pre-adder: rule 54 reports a subtraction whose half has unsigned
  // data.
  b(CGA_BOOL_SIGNED_MAX, &s->signed_max);
  b(CGA_BOOL_SIGNED_MAY, &s->signed_may);
  b(CGA_BOOL_SIGNED_MBX, &s->signed_mbx);
  b(CGA_BOOL_SIGNED_MBY, &s->signed_mby);
  b(CGA_BOOL_AY_USE_SCAN_IN, &s->ay_use);
  b(CGA_BOOL_BY_USE_SCAN_IN, &s->by_use);
  // A subtract flag without the pre-adder on the same half is an error of its own (rules 55 and
  // 56). When the bottom half is in use outside m27x27 and m18x18_plus36, the two flags must also
  // match (rule 53).
  b(CGA_BOOL_PREADDER_SUBTRACT_A, &s->sub_a);
  b(CGA_BOOL_PREADDER_SUBTRACT_B, &s->sub_b);
  // Both delays must be false in m27x27 and m18x18_plus36. Elsewhere delay_ay needs BY to come
  // from the scan chain and an AY clock, and delay_by needs SCANOUT connected and a BY clock
  // (rules 80 to 82b).
  b(CGA_BOOL_PL_DELAY_SCAN_OUT_AY, &s->delay_ay);
  b(CGA_BOOL_PL_DELAY_SCAN_OUT_BY, &s->delay_by);
  // Outside m18x18_full, which may not set it, the flag demands that CHAININ has 64 wired bits, or
  // 44 in m18x18_systolic, and is driven by the CHAINOUT of another atom. When it is false, a used
  // CHAININ is an error (rule 94).
  b(CGA_BOOL_USE_CHAINADDER, &s->chainadder);
  // Needs a used ACCUMULATE port: one that is open or tied to ground makes rule 96 report the
  // flag.
  b(CGA_BOOL_PL_ENABLE_DOUBLE_ACCUM, &s->double_accum);
  read_coefficients(atom, s->coef_a, s->coef_b);
}

// Zero counts as a failure along with anything above most: for most 18, widths 1 to 18 pass and 0
// or 19 fail. A rule for a half that may be idle must therefore exclude that case itself, as rule
// 23 does with top_unused().
bool wide(unsigned width, unsigned most) { return width == 0 || width > most; }

// A row: label, condition over the snapshot `s`, message id, further arguments.
#define RULE(label, cond, id, ...) \
  {label, [](const PG& s, int) -> bool { return cond; }, 0, &make<&make_##id>, {__VA_ARGS__}}
// A row without skip switch.
#define RULE_ALWAYS(cond, id, ...) \
  {nullptr, [](const PG& s, int) -> bool { return cond; }, 0, &make<&make_##id>, {__VA_ARGS__}}
// A coefficient row: `i` is the coefficient's index.
#define COEF_ROW(i, cond, id, ...) \
  {nullptr, [](const PG& s, int c) -> bool { return cond; }, i, &make<&make_##id>, {__VA_ARGS__}}
// Makes one row per coefficient so that the message can name it: COEF_B(3) tests s.coef_b[3] and
// prints coef_b_3, with c in the condition coming from the row's index. The limit of 17 leaves
// room for the sign, as a negated 17-bit unsigned value can need 18 signed bits. An atom with
// several wide coefficients breaks several rows.
#define COEF_B(i)                                                                                               \
  COEF_ROW(i, (s.is(SUMOF2) || s.is(SYSTOLIC)) && !s.signed_mbx && s.mbx == COEF && used(s.ip(NEGATE)) &&          \
                  coefficient_too_wide(s.coef_b[c], 17),                                                        \
           ECUT_MAC_BAD_PARAM_W_COND, "coef_b_" #i, "unsigned and at most 17 bits wide",                         \
           "signed_mbx is set to \"false\" and port negate is used")
// The m27x27 twin for the top multiplier, one bit under 27 for the same reason. The bottom
// coefficients need no such row in this mode, since rule 58 rejects a bottom coefficient there.
#define COEF_A(i)                                                                                              \
  COEF_ROW(i, s.is(M27) && !s.signed_max && s.max == COEF && used(s.ip(NEGATE)) &&                               \
                  coefficient_too_wide(s.coef_a[c], 26),                                                       \
           ECUT_MAC_BAD_PARAM_W_COND, "coef_a_" #i, "unsigned and at most 26 bits wide",                        \
           "operation_mode is set to \"m27x27\", signed_max is set to \"false\" and port negate is used")
// Message text, not a condition: the mode test that belongs to it stands in the row, and the two
// must be kept in step.
#define MODE_18X18_ANY "parameter operation_mode is set to any 18x18 mode"
#define MODE_M27 "parameter operation_mode is set to \"m27x27\""
#define MODE_FULL "parameter operation_mode is set to \"m18x18_full\""
#define MODE_SYSTOLIC "parameter operation_mode is set to \"m18x18_systolic\""
#define CLOCK_VALUES "\"0\" or \"1\" or \"2\""
// Starts and ends without a quote, because in rule 42 it stands in the place where other rows pass
// a bare mode name such as m27x27.
#define FOUR_MODES "m18x18_sumof2\" or \"m18x18_plus36\" or \"m18x18_systolic\" or \"m27x27"
// The condition that matches FOUR_MODES, so change both together. It uses s and thus works only
// where a snapshot of that name is in scope. It leaves out m18x18_full, where RESULTB may be
// connected.
#define IN_FOUR_MODES (s.is(SUMOF2) || s.is(PLUS36) || s.is(SYSTOLIC) || s.is(M27))

// A row's condition is true when the rule is broken, the reverse of an is_legal check. Several
// rows may hold for one atom, so a new condition must itself shut out the modes and idle halves it
// does not concern. The lambdas capture nothing, so whatever a rule needs to know about the atom
// must first be put into PG. Labels are text because some carry letters, as 2a or 75_a.
const ROW<PG> k_rows[] = {
    // Operand connections
    RULE("1",
        ((!connected(s.ip(AX)) && s.max == INPUT) || (!connected(s.ip(AY)) && !s.ay_use) ||
         (!connected(s.ip(BX)) && s.mbx == INPUT) || (!connected(s.ip(BY)) && !s.by_use)) &&
            (s.is(PLUS36) || s.is(SYSTOLIC) || s.is(SUMOF2)),
        ECUT_MAC_ILLEGAL_DATA_CONNECTION, "AX, AY, BX, and BY"),
    RULE("2", s.is(M27) && (connected(s.ip(BX)) || connected(s.ip(BY)) || connected(s.ip(BZ))),
        ECUT_MAC_PORT_CONNECTED_W_PARAM, "BX, BY, BZ, and COEFSELB", "operation_mode", "m27x27"),
    RULE("2a",
        s.is(FULL) &&
            (connected(s.ip(BY)) || connected(s.ip(BX)) || connected(s.ip(COEFSELB)) || connected(s.op(RESULTB))) &&
            ((connected(s.ip(AY)) && s.ay_use) || (!connected(s.ip(AY)) && !s.ay_use) ||
             (!connected(s.ip(AX)) && !connected(s.ip(COEFSELA)))),
        ECUT_MAC_SINGLE_BOT_MULT),
    RULE("2b", s.is(FULL) && ((!connected(s.ip(AX)) && s.max == INPUT) || (!connected(s.ip(AY)) && !s.ay_use)),
        ECUT_MAC_ILLEGAL_DATA_CONNECTION, "AX and AY"),
    RULE("2c",
        s.is(FULL) && connected(s.op(RESULTB)) &&
            ((!connected(s.ip(BX)) && !connected(s.ip(COEFSELB))) || (!connected(s.ip(BY)) && !s.by_use)),
        ECUT_MAC_INVALID_BOT_MULT_CONNECTION),
    RULE("3", s.may == PRE && ((!connected(s.ip(AY)) && !s.ay_use) || !connected(s.ip(AZ))),
        ECUT_MAC_PORT_UNCONNECTED_W_PARAM, "AY and AZ", "operand_source_may", "preadder"),
    RULE("4",
        s.mby == PRE && !s.is(M27) && ((!connected(s.ip(BY)) && !s.by_use) || !connected(s.ip(BZ))) &&
            s.bottom_in_use(),
        ECUT_MAC_PORT_UNCONNECTED_W_PARAM, "BY and BZ", "operand_source_mby", "preadder"),
    RULE("5", s.may != PRE && connected(s.ip(AZ)), ECUT_MAC_PORT_CONNECTED_W_PARAM, "AZ", "operand_source_may", "input"),
    RULE("6", connected(s.ip(BZ)) && s.mby != PRE, ECUT_MAC_PORT_CONNECTED_W_PARAM, "BZ", "operand_source_mby", "input"),
    RULE("7", connected(s.ip(AX)) && s.max == COEF, ECUT_MAC_PORT_CONNECTED_W_PARAM, "AX", "operand_source_max", "coef"),
    RULE("8", connected(s.ip(BX)) && s.mbx == COEF, ECUT_MAC_PORT_CONNECTED_W_PARAM, "BX", "operand_source_mbx", "coef"),
    RULE("9", s.max == COEF && !connected(s.ip(COEFSELA)), ECUT_MAC_PORT_UNCONNECTED_W_PARAM, "COEFSELA",
        "operand_source_max", "coef"),
    RULE("10", s.mbx == COEF && !connected(s.ip(COEFSELB)) && !s.is(M27) && s.bottom_in_use(),
        ECUT_MAC_PORT_UNCONNECTED_W_PARAM, "COEFSELB", "operand_source_mbx", "coef"),
    RULE("11", connected(s.ip(COEFSELA)) && s.max != COEF, ECUT_MAC_PORT_CONNECTED_W_PARAM, "COEFSELA",
        "operand_source_max", "input"),
    RULE("11a", connected(s.ip(COEFSELB)) && s.max != COEF && s.is(M27), ECUT_MAC_PORT_CONNECTED_W_PARAM, "COEFSELB",
        "operation_mode", "m27x27"),
    RULE("12", connected(s.ip(COEFSELB)) && s.mbx != COEF && !s.is(M27), ECUT_MAC_PORT_CONNECTED_W_PARAM, "COEFSELB",
        "operand_source_mbx", "input"),
    RULE("13", connected(s.ip(AY)) && s.ay_use, ECUT_MAC_PORT_CONNECTED_W_PARAM, "AY", "ay_use_scan_in", "true"),
    RULE("14", connected(s.ip(BY)) && s.by_use && !s.is(M27), ECUT_MAC_PORT_CONNECTED_W_PARAM, "BY", "by_use_scan_in",
        "true"),
    // Port widths against their parameters
    RULE("15", s.max == INPUT && s.ip(AX).connected != s.ax_w, ECUT_MAC_PORT_WIDTH_MISMATCH_PARAM, "AX", "ax_width"),
    RULE("16", !s.ay_use && s.ip(AY).connected != s.ay_w, ECUT_MAC_PORT_WIDTH_MISMATCH_PARAM, "AY", "ay_scan_in_width"),
    RULE("17", s.may == PRE && s.ip(AZ).connected != s.az_w, ECUT_MAC_PORT_WIDTH_MISMATCH_PARAM, "AZ", "az_width"),
    RULE("18", s.max == COEF && s.ip(COEFSELA).connected > 3, ECUT_MAC_BAD_PORT_WIDTH_W_PARAM, "COEFSELA", "3",
        "operand_source_max", "coef"),
    RULE("19", s.mbx == INPUT && !s.is(M27) && s.ip(BX).connected != s.bx_w, WCUT_MAC_PORT_WIDTH_MISMATCH_PARAM_BX_AND_BY,
        "BX", "bx_width"),
    RULE("20", !s.by_use && !s.is(M27) && s.ip(BY).connected != s.by_w, WCUT_MAC_PORT_WIDTH_MISMATCH_PARAM_BX_AND_BY,
        "BY", "by_width"),
    RULE("21", s.mby == PRE && !s.is(M27) && s.ip(BZ).connected != s.bz_w, ECUT_MAC_PORT_WIDTH_MISMATCH_PARAM, "BZ",
        "bz_width"),
    RULE("22", s.mbx == COEF && !s.is(M27) && s.ip(COEFSELB).connected > 3, ECUT_MAC_BAD_PORT_WIDTH_W_PARAM, "COEFSELB",
        "3", "operand_source_mbx", "coef"),
    // Width ranges of the 18x18 modes
    RULE("23", wide(s.ax_w, 18) && !s.is(M27) && s.max == INPUT && !s.top_unused(), ECUT_MAC_BAD_PARAM_W_COND,
        "ax_width", "between 2 and 18", MODE_18X18_ANY),
    RULE("24", wide(s.bx_w, 18) && !s.is(M27) && s.mbx == INPUT && !s.bottom_unused(), ECUT_MAC_BAD_PARAM_W_COND,
        "bx_width", "between 2 and 18", MODE_18X18_ANY),
    RULE_ALWAYS(s.bx_w > 17 && (s.is(SUMOF2) || s.is(SYSTOLIC)) && s.mbx == INPUT && !s.signed_mbx &&
                   used(s.ip(NEGATE)),
               ECUT_MAC_BAD_PARAM_W_COND, "bx_width", "between 1 and 17",
               "parameter operation_mode is set to \"m18x18_sumof2\" or \"m18x18_systolic\", signed_mbx is set to "
               "\"false\" and negate is used"),
    RULE("27", wide(s.ay_w, 19) && !s.is(M27) && s.may == INPUT && s.signed_may && !s.top_unused(),
        ECUT_MAC_BAD_PARAM_W_COND, "ay_scan_in_width", "between 2 and 19",
        "parameter operation_mode is set to an 18x18 mode and signed_may is set to \"true\""),
    RULE("28a",
        wide(s.ay_w, 18) && !s.is(M27) && ((s.may == INPUT && !s.signed_may) || (s.may == PRE && s.signed_may)),
        ECUT_MAC_BAD_PARAM_W_COND, "ay_scan_in_width", "between 1 and 18",
        "parameter operation_mode is set to an 18x18 mode and signed_may is set to \"false\""),
    RULE("28b", wide(s.ay_w, 17) && !s.is(M27) && s.may == PRE && !s.signed_may, ECUT_MAC_BAD_PARAM_W_COND,
        "ay_scan_in_width", "between 1 and 17",
        "parameter operation_mode is set to an 18x18 mode, operand_source_may is set to \"preadder\" and signed_may "
        "is set to \"false\""),
    RULE("29", wide(s.by_w, 19) && !s.is(M27) && s.mby == INPUT && s.signed_mby && !s.by_use && !s.bottom_unused(),
        ECUT_MAC_BAD_PARAM_W_COND, "by_width", "between 2 and 19",
        "parameter operation_mode is set to an 18x18 mode and signed_mby is set to \"true\""),
    RULE("30a",
        wide(s.by_w, 18) && !s.is(M27) && ((s.mby == INPUT && !s.signed_mby) || (s.mby == PRE && s.signed_mby)) &&
            !s.by_use && !s.bottom_unused(),
        ECUT_MAC_BAD_PARAM_W_COND, "by_width", "between 1 and 18",
        "parameters operation_mode is set to an 18x18 mode, and signed_mby is set to \"false\""),
    RULE("30b", wide(s.by_w, 17) && !s.is(M27) && s.mby == PRE && !s.signed_mby && !s.by_use && !s.bottom_unused(),
        ECUT_MAC_BAD_PARAM_W_COND, "by_width", "between 1 and 17",
        "parameters operation_mode is set to an 18x18 mode, operand_source_mby is set to \"preadder\", and "
        "signed_mby is set to \"false\""),
    RULE("31a", wide(s.az_w, 18) && !s.is(M27) && s.may == PRE && s.signed_may, ECUT_MAC_BAD_PARAM_W_COND, "az_width",
        "between 1 and 18",
        "parameter operation_mode is set to an 18x18 mode, operand_source_may is set to \"preadder\", and "
        "signed_may is set to \"true\""),
    RULE("31b", wide(s.az_w, 17) && !s.is(M27) && s.may == PRE && !s.signed_may, ECUT_MAC_BAD_PARAM_W_COND,
        "az_width", "between 1 and 17",
        "parameter operation_mode is set to an 18x18 mode, operand_source_may is set to \"preadder\", and "
        "signed_may is set to \"false\""),
    RULE("32a",
        wide(s.bz_w, 18) && !s.is(M27) && s.mby == PRE && s.signed_mby && !(s.bottom_unused() && s.bz_w == 0),
        ECUT_MAC_BAD_PARAM_W_COND, "bz_width", "between 1 and 18",
        "parameter operation_mode is set to an 18x18 mode and operand_source_mby is set to \"preadder\" and "
        "signed_mby is set to \"true\""),
    RULE("32b",
        wide(s.bz_w, 17) && !s.is(M27) && s.mby == PRE && !s.signed_mby && !(s.bottom_unused() && s.bz_w == 0),
        ECUT_MAC_BAD_PARAM_W_COND, "bz_width", "between 1 and 17",
        "parameter operation_mode is set to an 18x18 mode and operand_source_mby is set to \"preadder\" and "
        "signed_mby is set to \"false\""),
    RULE("34", s.bx_w != 18 && s.is(PLUS36), ECUT_MAC_BAD_PARAM_W_COND, "bx_width", "18",
        "parameter operation_mode is set to \"m18x18_plus36\""),
    RULE("35", s.by_w != 18 && s.is(PLUS36), ECUT_MAC_BAD_PARAM_W_COND, "by_width", "18",
        "parameter operation_mode is set to \"m18x18_plus36\""),
    // Width ranges of "m27x27"
    RULE("37", wide(s.ax_w, 27) && s.is(M27) && s.max == INPUT, ECUT_MAC_BAD_PARAM_W_COND, "ax_width",
        "between 2 and 27", MODE_M27),
    RULE_ALWAYS(s.ax_w > 26 && s.is(M27) && !s.signed_max && s.max == INPUT && used(s.ip(NEGATE)),
               ECUT_MAC_BAD_PARAM_W_COND, "ax_width", "between 1 and 26",
               "parameter operation_mode is set to \"m27x27\", signed_max is set to \"false\" and negate port is used"),
    RULE("38", wide(s.ay_w, 27) && s.is(M27) && s.may == INPUT, ECUT_MAC_BAD_PARAM_W_COND, "ay_scan_in_width",
        "between 2 and 27", MODE_M27),
    RULE("39", wide(s.ay_w, 26) && s.is(M27) && s.may == PRE, ECUT_MAC_BAD_PARAM_W_COND, "ay_scan_in_width",
        "between 2 and 26", "parameter operation_mode is set to \"m27x27\" and operand_source_may is set to \"preadder\""),
    RULE("40", wide(s.az_w, 26) && s.is(M27) && s.may == PRE, ECUT_MAC_BAD_PARAM_W_COND, "az_width",
        "between 2 and 26", "parameter operation_mode is set to \"m27x27\" and operand_source_may is set to \"preadder\""),
    RULE("41", (s.bx_w != 0 || s.by_w != 0 || s.bz_w != 0) && s.is(M27), ECUT_MAC_BAD_PARAM_W_COND,
        "bx_width, by_width and bz_width", "set to 0", MODE_M27),
    // Result ports
    RULE("42", connected(s.op(RESULTB)) && IN_FOUR_MODES, ECUT_MAC_PORT_CONNECTED_W_PARAM, "RESULTB", "operation_mode",
        FOUR_MODES),
    RULE("47", s.result_b_w != 0 && !s.is(FULL), ECUT_MAC_BAD_PARAM_W_COND, "result_b_width", "0",
        "using this operation mode"),
    RULE("48", (s.result_a_w < 2 || s.result_a_w > 64) && connected(s.op(RESULTA)) && IN_FOUR_MODES,
        ECUT_MAC_BAD_PARAM_W_COND, "result_a_width", "between 2 and 64",
        "port RESULTA is connected and operation_mode is set to \"" FOUR_MODES),
    RULE("49", s.signed_mby && s.is(PLUS36), ECUT_CUT_MAC_PLUS_36_BY_SIGN_INVALID),
    // Pre-adder
    RULE("50", (s.may == PRE || s.mby == PRE) && s.is(PLUS36), ECUT_MAC_FEATURE_NOT_SUPPORTED_W_PARAM, "preadder",
        "operation_mode", "m18x18_plus36", "operand_source_may and operand_source_mby", "input"),
    RULE("51", s.mby == PRE && s.is(M27), ECUT_MAC_FEATURE_NOT_SUPPORTED_W_PARAM, "bottom preadder", "operation_mode",
        "m27x27", "operand_source_mby", "input"),
    RULE("52a",
        ((s.may == PRE && s.mby == INPUT) || (s.may == INPUT && s.mby == PRE)) && !s.is(M27) && !s.is(PLUS36) &&
            s.bottom_in_use(),
        ECUT_MAC_TOP_BOT_MULT_PARAM_MISMATCH, "preadder", "operand_source_may", "operand_source_mby", "preadder"),
    RULE("52b", s.is(FULL) && s.result_b_w == 0 && s.mby == PRE, ECUT_MAC_BAD_PARAM_W_COND, "operand_source_mby",
        "set to \"input\"", "the bottom multiplier is not used"),
    RULE("53", s.sub_a != s.sub_b && !s.is(M27) && !s.is(PLUS36) && s.bottom_in_use(),
        ECUT_MAC_TOP_BOT_MULT_PARAM_MISMATCH, "preadder subtract", "preadder_subtract_a", "preadder_subtract_b",
        "true"),
    // The switch guards only the bottom clause: a top subtraction with unsigned data always reports.
    {"54", [](const PG& s, int) -> bool { return s.sub_b && !s.signed_mby; }, 0,
     &make<&make_ECUT_CUT_MAC_PREADDER_SUB_WITH_UNSIGNED_DATAIN>, {"Velmora 10"},
     [](const PG& s, int) -> bool { return s.sub_a && !s.signed_may; }},
    RULE("55", s.sub_a && s.may != PRE, ECUT_MAC_PARAM_VAL_SUPPORTED_W_PARAM, "preadder_subtract_a", "true",
        "operand_source_may", "preadder"),
    RULE("56", s.sub_b && s.mby != PRE, ECUT_MAC_PARAM_VAL_SUPPORTED_W_PARAM, "preadder_subtract_b", "true",
        "operand_source_mby", "preadder"),
    // Coefficients
    RULE("57", (s.max == COEF || s.mbx == COEF) && s.is(PLUS36), ECUT_MAC_FEATURE_NOT_SUPPORTED_W_PARAM,
        "coefficient", "operation_mode", "m18x18_plus36", "operand_source_max and operand_source_mbx", "input"),
    RULE("58", s.mbx == COEF && s.is(M27), ECUT_MAC_FEATURE_NOT_SUPPORTED_W_PARAM, "bottom multiplier coefficient",
        "operation_mode", "m27x27", "operand_source_mbx", "input"),
    RULE("59a",
        ((s.max == COEF && s.mbx == INPUT) || (s.max == INPUT && s.mbx == COEF)) && !s.is(M27) && !s.is(PLUS36) &&
            s.bottom_in_use(),
        ECUT_MAC_TOP_BOT_MULT_PARAM_MISMATCH, "coefficient", "operand_source_max", "operand_source_mbx", "coef"),
    RULE("59b", s.is(FULL) && s.result_b_w == 0 && s.mbx == COEF, ECUT_MAC_BAD_PARAM_W_COND, "operand_source_mbx",
        "set to \"input\"", "the bottom multiplier is not used"),
    COEF_B(0), COEF_B(1), COEF_B(2), COEF_B(3), COEF_B(4), COEF_B(5), COEF_B(6), COEF_B(7),
    COEF_A(0), COEF_A(1), COEF_A(2), COEF_A(3), COEF_A(4), COEF_A(5), COEF_A(6), COEF_A(7),
    // Scan chain
    RULE("60", (s.ay_use || s.by_use) && s.is(PLUS36), ECUT_MAC_FEATURE_NOT_SUPPORTED_W_PARAM, "scan chain",
        "operation_mode", "m18x18_plus36", "ay_use_scan_in and by_use_scan_in", "false"),
    RULE("61", connected(s.op(SCANOUT)) && s.is(PLUS36), ECUT_MAC_PORT_CONNECTED_W_PARAM, "SCANOUT", "operation_mode",
        "m18x18_plus36"),
    RULE("62", s.ay_use && s.may == PRE && s.is(M27), ECUT_MAC_BAD_PARAM_W_COND, "ay_use_scan_in", "false",
        "parameter operand_source_may is set to \"preadder\" and operation_mode is set to \"m27x27\""),
    RULE("63", connected(s.op(SCANOUT)) && s.may == PRE && s.is(M27), ECUT_MAC_PORT_CONNECTED_W_2_PARAM, "SCANOUT",
        "operand_source_may", "preadder", "operation_mode", "m27x27"),
    RULE("64", s.by_use && s.is(M27), ECUT_MAC_FEATURE_NOT_SUPPORTED_W_PARAM, "bottom multiplier", "operation_mode",
        "m27x27", "by_use_scan_in", "false"),
    RULE("66", s.scan_out_w != s.by_w && connected(s.op(SCANOUT)) && !s.by_use && !s.is(M27) && !s.is(PLUS36),
        ECUT_MAC_PARAM_MISMATCH_PARAM_W_COND, "scan_out_width", "by_width",
        "port SCANOUT is connected and parameter by_use_scan_in is set to \"false\""),
    RULE("67", s.by_w != 0 && s.by_use && !s.is(M27) && !s.is(PLUS36), ECUT_MAC_BAD_PARAM_W_COND, "by_width", "0",
        "parameter by_use_scan_in is set to \"true\""),
    RULE("68", (!connected(s.ip(SCANIN)) || tied_to_constant(s.ip(SCANIN))) && s.ay_use && !s.is(PLUS36),
        ECUT_MAC_SCANIN_NOT_CONNECT_SCANOUT),
    RULE("69", s.ip(SCANIN).connected != s.ay_w && s.ay_use && !s.is(PLUS36), ECUT_MAC_PORT_WIDTH_MISMATCH_PARAM,
        "SCANIN", "ay_scan_in_width"),
    RULE("70",
        (!is_port_type(s.ip(SCANIN).driver, DB_SCANOUT) || s.ip(SCANIN).driver_atom == s.head.atom) && s.ay_use &&
            !s.is(PLUS36),
        ECUT_MAC_SCANIN_NOT_CONNECT_SCANOUT),
    RULE("71", connected(s.ip(SCANIN)) && !driven_by_single_node(s.ip(SCANIN)), ECUT_MAC_PORT_DIFF_ITERM_BUS_SRC,
        "SCANIN"),
    RULE("73",
        s.ip(SCANIN).driver_atom != s.ip(CHAININ).driver_atom && s.ay_use && s.chainadder && !s.is(FULL) &&
            !s.is(PLUS36),
        ECUT_MAC_DIFF_SCANIN_CHAININ_SOURCE),
    RULE("74", s.op(SCANOUT).connected != s.scan_out_w && connected(s.op(SCANOUT)) && !s.is(PLUS36),
        ECUT_MAC_PORT_WIDTH_MISMATCH_PARAM, "SCANOUT", "scan_out_width"),
    RULE("75",
        connected(s.op(SCANOUT)) && !s.is(PLUS36) &&
            (!is_port_type(s.op(SCANOUT).first_fanout, DB_SCANIN) || s.op(SCANOUT).first_fanout_atom == s.head.atom),
        ECUT_MAC_SCANOUT_NOT_CONNECT_SCANIN),
    RULE("75_a",
        connected(s.ip(SCANIN)) && connected(s.op(RESULTA)) && s.id == 0 && connected(s.op(SCANOUT)) && !s.is(PLUS36),
        ECUT_MAC_SCANOUT_NOT_CONNECT_SCANIN),
    RULE("76", connected(s.op(SCANOUT)) && !feeds_single_node(s.op(SCANOUT)), ECUT_MAC_PORT_DIFF_ITERM_BUS_SRC,
        "SCANOUT"),
    RULE("77",
        connected(s.op(SCANOUT)) && connected(s.op(CHAINOUT)) &&
            s.op(SCANOUT).first_fanout_atom != s.op(CHAINOUT).first_fanout_atom && !s.is(FULL) && !s.is(PLUS36),
        ECUT_MAC_DIFF_SCANOUT_CHAINOUT_DEST),
    RULE("78", connected(s.op(SCANOUT)) && s.op(SCANOUT).max_fanout != 1 && !s.is(PLUS36),
        ECUT_MAC_PORT_FANOUT_EXCEED_ONE, "SCANOUT"),
    RULE("79", used(s.ip(SCANIN)) && !s.ay_use && !s.is(PLUS36), ECUT_MAC_PORT_CONNECTED_W_PARAM, "SCANIN",
        "ay_use_scan_in", "false"),
    RULE("80", (s.is(M27) || s.is(PLUS36)) && (s.delay_ay || s.delay_by), ECUT_MAC_BAD_PARAM_W_COND,
        "delay_scan_out_ay and delay_scan_out_by", "false",
        "parameter operation_mode is set to \"m27x27\" or \"m18x18_plus36\""),
    RULE("81", !s.by_use && s.delay_ay && !s.is(M27) && !s.is(PLUS36), ECUT_MAC_BAD_PARAM_W_COND, "delay_scan_out_ay",
        "false", "parameter by_use_scan_in is set to \"false\""),
    RULE("82", !connected(s.op(SCANOUT)) && s.delay_by && !s.is(M27) && !s.is(PLUS36), ECUT_MAC_BAD_PARAM_W_COND,
        "delay_scan_out_by", "false", "port SCANOUT is not connected"),
    RULE("82a", !s.clk(AY_SCAN_IN_CLK) && s.delay_ay, ECUT_MAC_PARAM_VAL_SUPPORTED_W_PARAM, "delay_scan_out_ay",
        "true", "ay_scan_in_clock", "0\" or \"1\" or \"2"),
    RULE("82b", !s.clk(BY_CLK) && s.delay_by, ECUT_MAC_PARAM_VAL_SUPPORTED_W_PARAM, "delay_scan_out_by", "true",
        "by_clock", "0\" or \"1\" or \"2"),
    // Chain adder
    RULE("83", s.is(FULL) && s.chainadder, ECUT_MAC_BAD_PARAM_W_COND, "use_chainadder", "false", MODE_FULL),
    RULE("84", s.is(FULL) && connected(s.op(CHAINOUT)), ECUT_MAC_PORT_CONNECTED_W_PARAM, "CHAINOUT", "operation_mode",
        "m18x18_full"),
    RULE("85", (!connected(s.ip(CHAININ)) || tied_to_constant(s.ip(CHAININ))) && s.chainadder && !s.is(FULL),
        ECUT_MAC_CHAININ_NOT_CONNECT_CHAINOUT),
    RULE("86", s.chainadder && s.ip(CHAININ).connected != 64 && !s.is(FULL) && !s.is(SYSTOLIC),
        ECUT_MAC_BAD_PORT_WIDTH_W_PARAM, "CHAININ", "64", "use_chainadder", "true"),
    RULE("86a", s.chainadder && s.ip(CHAININ).connected != 44 && s.is(SYSTOLIC), ECUT_MAC_INVALID_SYSTOLIC_CHAIN_WIDTH,
        "CHAININ", "44", "m18x18_systolic"),
    RULE("87",
        s.chainadder &&
            (!is_port_type(s.ip(CHAININ).driver, DB_CHAINOUT) || s.ip(CHAININ).driver_atom == s.head.atom) &&
            !s.is(FULL),
        ECUT_MAC_CHAININ_NOT_CONNECT_CHAINOUT),
    RULE("90", connected(s.op(CHAINOUT)) && s.op(CHAINOUT).connected != 64 && !s.is(SYSTOLIC) && !s.is(FULL),
        ECUT_MAC_BAD_CONNECTED_PORT_WIDTH, "CHAINOUT", "64"),
    RULE("90a", connected(s.op(CHAINOUT)) && s.op(CHAINOUT).connected != 44 && s.is(SYSTOLIC),
        ECUT_MAC_INVALID_SYSTOLIC_CHAIN_WIDTH, "CHAINOUT", "44", "m18x18_systolic"),
    RULE("91",
        connected(s.op(CHAINOUT)) &&
            (!is_port_type(s.op(CHAINOUT).first_fanout, DB_CHAININ) ||
             s.op(CHAINOUT).first_fanout_atom == s.head.atom) &&
            !s.is(FULL),
        ECUT_MAC_CHAINOUT_NOT_CONNECT_CHAININ),
    RULE("91_a",
        connected(s.ip(CHAININ)) && connected(s.op(RESULTA)) && s.id == 0 && connected(s.op(CHAINOUT)) && !s.is(FULL),
        ECUT_MAC_CHAINOUT_NOT_CONNECT_CHAININ),
    RULE("93", connected(s.op(CHAINOUT)) && s.op(CHAINOUT).max_fanout != 1, ECUT_MAC_PORT_FANOUT_EXCEED_ONE,
        "CHAINOUT"),
    RULE("94", !s.chainadder && used(s.ip(CHAININ)), ECUT_MAC_PORT_CONNECTED_W_PARAM, "CHAININ", "use_chainadder",
        "false"),
    // Dynamic control ports and the clear port
    RULE("95", s.is(FULL) && used(s.ip(ACCUMULATE)), ECUT_MAC_PORT_CONNECTED_W_PARAM, "ACCUMULATE", "operation_mode",
        "m18x18_full"),
    RULE("96", !used(s.ip(ACCUMULATE)) && s.double_accum, ECUT_MAC_BAD_PARAM_W_COND, "enable_double_accum", "false",
        "port ACCUMULATE is unconnected or is ground"),
    RULE("97", s.is(FULL) && used(s.ip(LOADCONST)), ECUT_MAC_PORT_CONNECTED_W_PARAM, "LOADCONST", "operation_mode",
        "m18x18_full"),
    RULE("98", s.load_const_value > 63, ECUT_MAC_BAD_PARAM_W_COND, "load_const_value", "between 0 and 63",
        "using the load constant feature"),
    RULE("99", s.is(FULL) && used(s.ip(NEGATE)), ECUT_MAC_PORT_CONNECTED_W_PARAM, "NEGATE", "operation_mode",
        "m18x18_full"),
    RULE("100", (s.is(FULL) || s.is(M27)) && used(s.ip(SUB)), ECUT_MAC_PORT_CONNECTED_W_PARAM, "SUB", "operation_mode",
        "m18x18_full\" or \"m27x27"),
    RULE("101", used(s.ip(CLR)) && s.clear_type == CDB_MAC_CLEAR_TYPE_NONE, ECUT_MAC_BAD_PARAM_W_COND, "clear_type",
        "\"aclr\" or \"sclr\"", "port CLR is connected and not ground"),
    {"102",
     [](const PG& s, int) -> bool {
       // Bits 0 and 1 are looked at apart because they go with different registers: rule 104a ties
       // CLR[0] to the input registers, rule 104b ties CLR[1] to the pipeline and output
       // registers.
       const CDB_ATOM_ITERM* clr0 = s.ip(CLR).bit0;
       const CDB_ATOM_ITERM* clr1 = s.ip(CLR).bit1;
       // A clear type is pointless when both bits are open or both are grounded. One live bit is
       // enough to justify it, so CLR[0] driven with CLR[1] grounded passes.
       return s.clear_type != CDB_MAC_CLEAR_TYPE_NONE &&
              ((!bit_connected(clr1) && !bit_connected(clr0)) || (bit_tied_to_gnd(clr1) && bit_tied_to_gnd(clr0)));
     },
     0, &make<&make_WCUT_CUT_FP_MAC_CLEAR_TYPE_SHOULD_BE_NONE>, {}},
    RULE("103", tied_to_vcc(s.ip(CLR)), WCUT_MAC_PORT_CLR_CONNECTED_VCC, "CLR"),
    RULE("104a",
        bit_connected(s.ip(CLR).bit0) && !bit_tied_to_gnd(s.ip(CLR).bit0) && !s.clk(AX_CLK) && !s.clk(AY_SCAN_IN_CLK) &&
            !s.clk(AZ_CLK) && !s.clk(BX_CLK) && !s.clk(BY_CLK) && !s.clk(BZ_CLK) && !s.clk(COEF_SEL_A_CLK) &&
            !s.clk(COEF_SEL_B_CLK) && !s.clk(SUB_CLK) && !s.clk(NEGATE_CLK) && !s.clk(ACCUMULATE_CLK) &&
            !s.clk(LOAD_CONST_CLK),
        ECUT_MAC_BAD_CLR_PORT_CONNECTION, "CLR[0]", "input"),
    RULE("104b",
        bit_connected(s.ip(CLR).bit1) && !bit_tied_to_gnd(s.ip(CLR).bit1) && !s.clk(INPUT_PIPELINE_CLK) &&
            !s.clk(SECOND_PIPELINE_CLK) && !s.clk(INPUT_SYSTOLIC_CLK) && !s.clk(ACCUM_PIPELINE_CLK) &&
            !s.clk(ACCUM_2ND_PIPELINE_CLK) && !s.clk(LOAD_CONST_PIPELINE_CLK) && !s.clk(LOAD_CONST_2ND_PIPELINE_CLK) &&
            !s.clk(OUTPUT_CLK),
        ECUT_MAC_BAD_CLR_PORT_CONNECTION, "CLR[1]", "output or pipeline"),
    // Clock selections
    RULE("111a",
        s.clk(LOAD_CONST_CLK) &&
            ((s.clk(ACCUMULATE_CLK) && s.clock[ACCUMULATE_CLK] != s.clock[LOAD_CONST_CLK]) ||
             (s.clk(NEGATE_CLK) && s.clock[NEGATE_CLK] != s.clock[LOAD_CONST_CLK]) ||
             (s.clk(SUB_CLK) && s.clock[SUB_CLK] != s.clock[LOAD_CONST_CLK])) &&
            !s.is(FULL),
        ECUT_MAC_DIFF_CTRL_INPUT_REG_CLK),
    RULE("111b",
        s.clk(ACCUMULATE_CLK) &&
            ((s.clk(NEGATE_CLK) && s.clock[NEGATE_CLK] != s.clock[ACCUMULATE_CLK]) ||
             (s.clk(SUB_CLK) && s.clock[SUB_CLK] != s.clock[ACCUMULATE_CLK])) &&
            !s.is(FULL),
        ECUT_MAC_DIFF_CTRL_INPUT_REG_CLK),
    RULE("111c",
        s.clk(NEGATE_CLK) && s.clk(SUB_CLK) && s.clock[NEGATE_CLK] != s.clock[SUB_CLK] && !s.is(FULL),
        ECUT_MAC_DIFF_CTRL_INPUT_REG_CLK),
    RULE("112", tied_to_constant(s.ip(SUB)) && s.clk(SUB_CLK) && !s.is(M27) && !s.is(FULL),
        WCUT_CUT_MAC_PIPELINE_CLOCK_NOT_SUPPORT, "sub_clock", "SUB"),
    RULE("113", tied_to_constant(s.ip(NEGATE)) && s.clk(NEGATE_CLK) && !s.is(FULL),
        WCUT_CUT_MAC_PIPELINE_CLOCK_NOT_SUPPORT, "negate_clock", "NEGATE"),
    RULE("114", tied_to_constant(s.ip(ACCUMULATE)) && s.clk(ACCUMULATE_CLK) && !s.is(FULL),
        WCUT_CUT_MAC_PIPELINE_CLOCK_NOT_SUPPORT, "accumulate_clock", "ACCUMULATE"),
    RULE("115", tied_to_constant(s.ip(LOADCONST)) && s.clk(LOAD_CONST_CLK) && !s.is(FULL),
        WCUT_CUT_MAC_PIPELINE_CLOCK_NOT_SUPPORT, "load_const_clock", "LOADCONST"),
    RULE("116", s.is(M27) && (s.clk(BX_CLK) || s.clk(BY_CLK) || s.clk(BZ_CLK)), ECUT_MAC_BAD_PARAM_W_COND,
        "bx_clock, by_clock, bz_clock, and coef_sel_b_clock", "none", MODE_M27),
    RULE("117", s.is(M27) && s.clk(SUB_CLK), ECUT_MAC_BAD_PARAM_W_COND, "sub_clock", "none", MODE_M27),
    RULE("118", s.max == COEF && s.clk(AX_CLK) && !s.is(PLUS36), ECUT_CUT_MAC_REDUNDANT_CLK, "coef_sel_a_clock",
        "ax_clock"),
    RULE("119", s.mbx == COEF && s.clk(BX_CLK) && !s.is(PLUS36) && !s.is(M27), ECUT_CUT_MAC_REDUNDANT_CLK,
        "coef_sel_b_clock", "bx_clock"),
    RULE("120", s.is(PLUS36) && s.clock[BX_CLK] != s.clock[BY_CLK], ECUT_MAC_DIFF_BX_BY_CLOCK_IN_MODE,
        "m18x18_plus36"),
    RULE("121",
        s.is(SYSTOLIC) && s.clk(SECOND_PIPELINE_CLK) && s.clock[SECOND_PIPELINE_CLK] != s.clock[INPUT_SYSTOLIC_CLK],
        ECUT_MAC_INVALID_2ND_PIPELINE_SYSTOLIC_CLK),
    RULE("123", !s.is(SYSTOLIC) && s.clk(INPUT_SYSTOLIC_CLK), ECUT_MAC_BAD_PARAM_W_COND, "input_systolic_clock",
        "\"none\"", "parameter operation_mode is not set to \"m18x18_systolic\""),
    RULE("124", s.is(SYSTOLIC) && !s.clk(INPUT_SYSTOLIC_CLK), ECUT_MAC_BAD_PARAM_W_COND, "input_systolic_clock",
        CLOCK_VALUES, MODE_SYSTOLIC),
    RULE("125", s.is(SYSTOLIC) && !s.clk(OUTPUT_CLK), ECUT_MAC_BAD_PARAM_W_COND, "output_clock", CLOCK_VALUES,
        MODE_SYSTOLIC),
    RULE("126", used(s.ip(ACCUMULATE)) && !s.clk(OUTPUT_CLK) && !s.is(FULL), ECUT_MAC_ACC_NO_OUTPUT_CLOCK),
    RULE("127", s.is(FULL) && s.clk(SUB_CLK), ECUT_MAC_BAD_PARAM_W_COND, "sub_clock", "none", MODE_FULL),
    RULE("128", s.is(FULL) && s.clk(NEGATE_CLK), ECUT_MAC_BAD_PARAM_W_COND, "negate_clock", "none", MODE_FULL),
    RULE("129", s.is(FULL) && s.clk(ACCUMULATE_CLK), ECUT_MAC_BAD_PARAM_W_COND, "accumulate_clock", "none", MODE_FULL),
    RULE("130", s.is(FULL) && s.clk(LOAD_CONST_CLK), ECUT_MAC_BAD_PARAM_W_COND, "load_const_clock", "none", MODE_FULL),
};

}  // namespace

bool CUT_MAC_PG_COMMON_UTIL::is_legal(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac) {
  if (sgate_mac != nullptr) CUT_MAC_FAIL("Unhandled");
  static const platform::CFG_CACHED_BOOL s_check("cut_perform_mac_legality_check", true);
  // Switched off, the check answers legal before the atom is read at all.
  if (!s_check.get()) return true;
  PG snapshot;
  // Must come before the rules, since the snapshot is what their conditions are given.
  take_snapshot(atom_mac, &snapshot);
  // The sink is bound to this object, which is how findings reach the common utility. The prefix
  // goes with the row labels to name the skip switches, so renaming a label also changes the
  // switch that turns its rule off.
  return run_rule_table<PG>(snapshot, k_rows, "cut_skip_legality_dsp_leg_pg_", LOCATING_SINK<CUT_MAC_COMMON_UTIL>(*this));
}

