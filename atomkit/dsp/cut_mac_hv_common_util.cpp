// The numbered legality rules of the Halvrin fixed-point DSP block (base rules 1 to 234, the
// disable-chain-out rule and the RK rules rk_1 to rk_73): the snapshot of one atom and the rule
// table, evaluated by the shared rule loop as the common utility's legality check.
#include "atomkit/dsp/cut_dsp_rule_table.h"
#include "atomkit/dsp/cut_mac_internal.h"
#include "cut_mac_common_util.h"
#include "cut_msg_factories.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/cdb_mac_enums.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dmgr_utility.h"

using namespace cut_dsp_rules;
using namespace cut_mac::rule_terms;

namespace {

// Input ports of the snapshot, by index.
enum HV_IN {
  // These values index `HV::in` and k_in_ports together, so a new port must be inserted at the
  // same place in both and before N_IN, which sizes them. AX is 0, COEFSELA 14 and SCANIN 21. The
  // enumerators are unscoped, which lets the rule rows name ports without a prefix.
  AX, AY, AZ, BX, BY, BZ, CX, CY, DX, DY, EX, EY, FX, FY, COEFSELA, COEFSELB, NEGATE, SUB, ACCUMULATE, LOADCONST,
  CLR, SCANIN, CHAININ, DISABLE_SCANIN, DISABLE_CHAINOUT, DFXLFSRENA, DFXMISRENA, N_IN
};
// Entry p is the database port gathered into in[p]. The array is sized by N_IN, so an entry too
// many fails to compile, but one too few leaves the last element zero and moves the entries after
// the gap to the wrong index without a diagnostic. CLR is the one name that differs from its
// database port, DB_CLEAR.
constexpr DB_INPUT_PORT_TYPE k_in_ports[N_IN] = {
    DB_AX,       DB_AY,       DB_AZ,     DB_BX,        DB_BY,      DB_BZ,          DB_CX,
    DB_CY,       DB_DX,       DB_DY,     DB_EX,        DB_EY,      DB_FX,          DB_FY,
    DB_COEFSELA, DB_COEFSELB, DB_NEGATE, DB_SUB,       DB_ACCUMULATE, DB_LOADCONST, DB_CLEAR,
    DB_SCANIN,   DB_CHAININ,  DB_DISABLE_SCANIN, DB_DISABLE_CHAINOUT, DB_DFXLFSRENA, DB_DFXMISRENA};
// Being a type of its own, and not more values of HV_IN, this lets `c(SCANOUT)` and `c(SCANIN)`
// pick different overloads in the snapshot although both enums start at 0.
enum HV_OUT { RESULTA, RESULTB, SCANOUT, CHAINOUT, N_OUT };
// Same order as HV_OUT: entry 1 is RESULTB, the port that tells whether the bottom multiplier of
// "m18x18_full" is in use.
constexpr DB_OUTPUT_PORT_TYPE k_out_ports[N_OUT] = {DB_RESULTA, DB_RESULTB, DB_SCANOUT, DB_CHAINOUT};

// Clock-enable selections, by index.
enum HV_CLKEN {
  // Indices into `HV::ce` and k_clken_params. ACCUMULATE and LOADCONST have three selections each,
  // for the input register and for the first and second pipeline stage. Rules 195 and 202 compare
  // ACCUM_PIPELINE_CE with INPUT_PIPELINE_CE and ACCUM_2ND_PIPELINE_CE with SECOND_PIPELINE_CE,
  // the selections of the same stage.
  AX_CE, AY_CE, AZ_CE, BX_CE, BY_CE, BZ_CE, CX_CE, CY_CE, DX_CE, DY_CE, EX_CE, EY_CE, FX_CE, FY_CE, COEF_SEL_A_CE,
  COEF_SEL_B_CE, SUB_CE, NEGATE_CE, ACCUMULATE_CE, ACCUM_PIPELINE_CE, ACCUM_2ND_PIPELINE_CE, LOAD_CONST_CE,
  LOAD_CONST_PIPELINE_CE, LOAD_CONST_2ND_PIPELINE_CE, INPUT_PIPELINE_CE, SECOND_PIPELINE_CE, OUTPUT_CE,
  INPUT_SYSTOLIC_CE, SUB_SYSTOLIC_CE, NEGATE_SYSTOLIC_CE, N_CLKEN
};
// Entry i is the parameter read into ce[i], so the order has to follow HV_CLKEN exactly;
// OUTPUT_CE, for example, is 26. The last two parameters are named _REG rather than _CLKEN, yet
// they are read and compared with NO_REG in the same way as the others.
constexpr CGA_ENUM_DATA_ENUM k_clken_params[N_CLKEN] = {
    CGA_ENUM_AX_CLKEN, CGA_ENUM_AY_SCAN_IN_CLKEN, CGA_ENUM_AZ_CLKEN, CGA_ENUM_BX_CLKEN, CGA_ENUM_BY_CLKEN,
    CGA_ENUM_BZ_CLKEN, CGA_ENUM_CX_CLKEN, CGA_ENUM_CY_CLKEN, CGA_ENUM_DX_CLKEN, CGA_ENUM_DY_CLKEN,
    CGA_ENUM_EX_CLKEN, CGA_ENUM_EY_CLKEN, CGA_ENUM_FX_CLKEN, CGA_ENUM_FY_CLKEN, CGA_ENUM_COEF_SEL_A_CLKEN,
    CGA_ENUM_COEF_SEL_B_CLKEN, CGA_ENUM_SUB_CLKEN, CGA_ENUM_NEGATE_CLKEN, CGA_ENUM_ACCUMULATE_CLKEN,
    CGA_ENUM_ACCUM_PIPELINE_CLKEN, CGA_ENUM_ACCUM_2ND_PIPELINE_CLKEN, CGA_ENUM_LOAD_CONST_CLKEN,
    CGA_ENUM_LOAD_CONST_PIPELINE_CLKEN, CGA_ENUM_LOAD_CONST_2ND_PIPELINE_CLKEN, CGA_ENUM_INPUT_PIPELINE_CLKEN,
    CGA_ENUM_SECOND_PIPELINE_CLKEN, CGA_ENUM_OUTPUT_CLKEN, CGA_ENUM_PL_INPUT_SYSTOLIC_CLKEN,
    CGA_ENUM_PL_SUB_SYSTOLIC_REG, CGA_ENUM_PL_NEGATE_SYSTOLIC_REG};
// The clock enables of the data inputs.
constexpr HV_CLKEN k_data_clkens[] = {AX_CE, AY_CE, AZ_CE, BX_CE, BY_CE, BZ_CE,
                                      CX_CE, CY_CE, DX_CE, DY_CE, COEF_SEL_A_CE, COEF_SEL_B_CE};

// Widths and other unsigned values, by index.
enum HV_UINT {
  // The first fourteen entries follow the order of the data ports in HV_IN, AX_W being 0 and FY_W
  // 13. LOAD_CONST_VALUE is not a width; rule 157 limits it to 63. A width of 0 stands for an
  // unused operand, as rule 50 demands for the bottom multiplier in "m27x27".
  AX_W, AY_W, AZ_W, BX_W, BY_W, BZ_W, CX_W, CY_W, DX_W, DY_W, EX_W, EY_W, FX_W, FY_W, LOAD_CONST_VALUE, SCAN_OUT_W,
  RESULT_A_W, RESULT_B_W, CHAIN_INOUT_W, N_UINT
};
// Entry i fills u[i]. A swapped pair would still compile and would make rule 24, say, compare the
// connected AX bits with the width of another port.
constexpr CGA_UINT_DATA_ENUM k_uint_params[N_UINT] = {
    CGA_UINT_AX_WIDTH, CGA_UINT_AY_SCAN_IN_WIDTH, CGA_UINT_AZ_WIDTH, CGA_UINT_BX_WIDTH, CGA_UINT_BY_WIDTH,
    CGA_UINT_BZ_WIDTH, CGA_UINT_CX_WIDTH, CGA_UINT_CY_WIDTH, CGA_UINT_DX_WIDTH, CGA_UINT_DY_WIDTH,
    CGA_UINT_EX_WIDTH, CGA_UINT_EY_WIDTH, CGA_UINT_FX_WIDTH, CGA_UINT_FY_WIDTH, CGA_UINT_LOAD_CONST_VALUE,
    CGA_UINT_SCAN_OUT_WIDTH, CGA_UINT_RESULT_A_WIDTH, CGA_UINT_RESULT_B_WIDTH, CGA_UINT_CHAIN_INOUT_WIDTH};

// Booleans, by index; the twelve signedness flags come first, in operand order.
enum HV_BOOL {
  // S_MAX goes with the parameter signed_max, the signedness of one multiplier operand, and has
  // nothing to do with a largest value; the snapshot fields max, may, mbx and mby follow the same
  // naming for the operand sources. SUB_A and SUB_B are the pre-adder subtract settings, not the
  // SUB port.
  S_MAX, S_MAY, S_MBX, S_MBY, S_MCX, S_MCY, S_MDX, S_MDY, S_MEX, S_MEY, S_MFX, S_MFY, SUB_A, SUB_B, AY_USE, BY_USE,
  DELAY_AY, DELAY_BY, CHAINADDER, DOUBLE_ACCUM, N_BOOL
};
// The names here and in HV_BOOL part company after the signedness flags: AY_USE is
// CGA_BOOL_AY_USE_SCAN_IN and DELAY_AY is CGA_BOOL_PL_DELAY_SCAN_OUT_AY. Check the position and
// not just the name when adding an entry.
constexpr CGA_BOOL_DATA_ENUM k_bool_params[N_BOOL] = {
    CGA_BOOL_SIGNED_MAX, CGA_BOOL_SIGNED_MAY, CGA_BOOL_SIGNED_MBX, CGA_BOOL_SIGNED_MBY,
    CGA_BOOL_SIGNED_MCX, CGA_BOOL_SIGNED_MCY, CGA_BOOL_SIGNED_MDX, CGA_BOOL_SIGNED_MDY,
    CGA_BOOL_SIGNED_MEX, CGA_BOOL_SIGNED_MEY, CGA_BOOL_SIGNED_MFX, CGA_BOOL_SIGNED_MFY,
    CGA_BOOL_PREADDER_SUBTRACT_A, CGA_BOOL_PREADDER_SUBTRACT_B, CGA_BOOL_AY_USE_SCAN_IN, CGA_BOOL_BY_USE_SCAN_IN,
    CGA_BOOL_PL_DELAY_SCAN_OUT_AY, CGA_BOOL_PL_DELAY_SCAN_OUT_BY, CGA_BOOL_USE_CHAINADDER,
    CGA_BOOL_PL_ENABLE_DOUBLE_ACCUM};

// Not each of these modes exists in each family: rule rk_67 reports SUMOF4 on an RK family, and
// SUMOF6 and CMPLX on the base family.
constexpr int SUMOF4 = CDB_MAC_MODE_M9X9_SUMOF4;
constexpr int SUMOF6 = CDB_MAC_MODE_M9X9_SUMOF6;
// This mode uses both results: rules 68 and 69 allow RESULTB only here and in "m18x18_full", and
// rk_65 and rk_66 let each result be up to 33 bits wide.
constexpr int CMPLX = CDB_MAC_MODE_COMPLEX_MULT;
// The selection that means no register at all, written no_reg in the messages. The messages offer
// "0", "1" and "2" as the clock enables a register in use can take.
constexpr int NO_REG = CDB_MAC_CLKEN_NONE;

// Everything the Halvrin rules test, read before the first rule.
struct HV {
  // head.atom is what rules 128, 132, 147 and 151 compare a neighbour with, so that a scan or
  // cascade connection looped back to its own atom is an error.
  HEAD head;
  // One summary per input port, filled by gather_iports, so that the rows need not each walk the
  // atom's terms.
  IPORT in[N_IN];
  // first_fanout and first_fanout_atom describe one sink of the port. The number of sinks is
  // tested separately by rules 135 and 152, which want max_fanout to be exactly 1 on a connected
  // SCANOUT or CHAINOUT.
  OPORT out[N_OUT];
  // Read only by rules 132_a and 151_a, which apply to an atom whose id is 0.
  unsigned id = 0;
  bool base = false;  // the device's family is the Halvrin base family
  bool rk = false;    // an RK family
  bool rk2 = false;   // the second RK family
  // take_snapshot does not test the getters' results, so these zeros are what a rule sees wherever
  // a getter leaves its target untouched.
  unsigned u[N_UINT] = {};
  // Stored as read, whether or not the operand is in use. Rules 70 and rk_28 require the sign
  // flags of operands that a mode does not have to be false, so a leftover true is reported.
  bool b[N_BOOL] = {};
  // The timing rows read these as stages: rules 225 and 228 require an ACCUMULATE that is
  // connected and not constant to have a register at a pipeline stage exactly when the data path
  // has one there. Rules 226 and 229 ask the same of LOADCONST.
  int ce[N_CLKEN] = {};
  // clear_type is tested against CLR in both directions: rule 160 reports a CLR in use without a
  // clear type, and rule 161 warns of a clear type when both clear bits are open or both are
  // grounded.
  int mode = 0, max = 0, may = 0, mbx = 0, mby = 0, clear_type = 0;
  // Eight coefficients per multiplier, indexed by the number in coef_a_0 to coef_a_7. A three-bit
  // COEFSELA, the widest that rule 27 allows, can select among exactly that many.
  int coef_a[8] = {}, coef_b[8] = {};

  // A port tied to a constant still counts as connected, so rows that must disregard a grounded
  // input ask `used` instead. Rule 136 does so, which keeps a grounded SCANIN from being an error
  // while ay_use_scan_in is false.
  bool c(HV_IN p) const { return connected(in[p]); }
  // For RESULTB this decides how much of the bottom multiplier is checked in "m18x18_full": with
  // it connected rule 8 demands the bottom operands, and without it rules 78 and 86 merely warn
  // that a pre-adder or coefficient setting there has no use.
  bool c(HV_OUT p) const { return connected(out[p]); }
  bool is(int m) const { return mode == m; }
  // Tells whether the register is in use at all; which clock enable it takes is the business of
  // `differ`.
  bool set(HV_CLKEN e) const { return ce[e] != NO_REG; }
  // Compares the raw selections, so a register in use differs from one that is not, and two unused
  // ones agree. Rows that should speak only of registers in use test set() first: rule 195 leaves
  // accum_pipeline_clken alone while it is no_reg, whereas rule 191 reports bx_clken on 0 against
  // ax_clken on no_reg.
  bool differ(HV_CLKEN a, HV_CLKEN b2) const { return ce[a] != ce[b2]; }
  // The two 9x9 sums and the complex product, to which the 18x18 width rules 32, 33 and 35 do not
  // apply; they have width rows of their own. No family is tested here, because rk_67 reports a
  // mode that the family lacks.
  bool group_a() const { return mode == SUMOF4 || mode == SUMOF6 || mode == CMPLX; }
  // Modes exempt from most rules on the bottom multiplier and on agreement between top and bottom.
  // Of the modes named in the rows this leaves "m18x18_full", "m18x18_sumof2" and
  // "m18x18_systolic"; rules 77, 79 and 85 add bottom_in_use() to drop the first of them while
  // RESULTB is open.
  bool group_b() const { return mode == PLUS36 || mode == M27 || group_a(); }
  // Differs from group_b in one member: "m18x18_full" stands in place of "m27x27", and rules 142
  // and 143 already forbid the chain adder and CHAINOUT there. Rules 130 and 134 use it, so they
  // compare the scan and cascade neighbours in "m18x18_sumof2", "m18x18_systolic" and "m27x27".
  bool group_c() const { return mode == FULL || mode == PLUS36 || group_a(); }
  // An unused top half: wide() treats width 0 as out of range, and this is what lets it through.
  // With ax_width 0, ay_scan_in_width 0 and COEFSELA open in "m18x18_full", rules 32 and 35 stay
  // quiet. With ay_scan_in_width 18 the half is in use, and rule 32 reports the ax_width of 0 if
  // the operand comes from the input.
  bool top_idle() const { return mode == FULL && u[AX_W] == 0 && !c(COEFSELA) && u[AY_W] == 0; }
  // The same test for the bottom half, by widths and not by RESULTB, so it is not the opposite of
  // bottom_in_use(): in "m18x18_full" with RESULTB open and bx_width 18, neither holds. Rules 43
  // and 44 also ask for a bz_width of 0, because this test does not look at it.
  bool bottom_idle() const { return mode == FULL && u[BX_W] == 0 && !c(COEFSELB) && u[BY_W] == 0; }
  // The bottom multiplier's ports matter: another mode than "m18x18_full", or RESULTB in use.
  bool bottom_in_use() const { return mode != FULL || c(RESULTB); }
  // A NEGATE tied to ground does not count. While it is in use, the largest unsigned width goes
  // down by one bit: from 18 to 17 for bx_width in rule 34, from 27 to 26 for ax_width in rule 46,
  // and likewise for the coefficients.
  bool negate_used() const { return used(in[NEGATE]); }
  // Covers k_data_clkens only; the EX, EY, FX and FY enables are not in it, and rule 163 adds them
  // itself for the RK families. With input_pipeline_clken set and second_pipeline_clken on no_reg,
  // rule 224a accepts the atom only if this holds and either the top pre-adder is on, or a
  // coefficient feeds the top multiplier and the output register is used.
  bool any_data_clken_set() const {
    for (HV_CLKEN e : k_data_clkens) {
      if (set(e)) return true;
    }
    return false;
  }
};

// Whether the current device's family has the trait; false without a current device.
bool family_has(DEV_FAMILY_TRAIT_ENUM trait) {
  // The device is asked for afresh with each trait. Without a current device base, rk and rk2 are
  // all false, so rows that require a family stay silent while rows without a family test still
  // apply.
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  return device != nullptr && DEV_FAMILY_MANAGER().test_trait_of(device->get_basic_info()->get_family_enum(), trait);
}

// Fills a freshly constructed snapshot: ports first, then the family, then the parameters. The
// rows combine these fields freely and rely on all of them being there. A field added to HV needs
// its read here, or its rows judge the default value.
void take_snapshot(const CDB_ATOM_NODE* atom, HV* s) {
  s->head.atom = atom;
  // gather_iports receives nothing but the atom, the array and its size, so each element must know
  // its port before the call.
  for (int p = 0; p < N_IN; ++p) s->in[p].port = k_in_ports[p];
  // Has to be set before gather_iports runs. SCANIN is the only input whose row, rule 129, asks
  // driven_by_single_node about the whole bus; CHAININ is judged by `driver` and `driver_atom`
  // alone.
  s->in[SCANIN].track_drivers = true;
  // From here on `connected` holds the bit counts that the width rules compare: with the chain
  // adder on, rule 145 expects 64 CHAININ bits and rule 146 expects 44 in "m18x18_systolic", both
  // for the base family, while rk_72 expects 64 in that mode on the second RK family.
  gather_iports(atom, s->in, N_IN);
  for (int p = 0; p < N_OUT; ++p) s->out[p].port = k_out_ports[p];
  gather_oports(atom, s->out, N_OUT);
  s->id = atom->get_id();
  // These flags describe the device and not the atom's mode, so rows combine the two: rule 51
  // needs base and SUMOF4, rk_3 needs rk and SUMOF6.
  s->base = family_has(DEV_FAMILY_TRAIT_HAS_HV_BASE_MAC);
  s->rk = family_has(DEV_FAMILY_TRAIT_HAS_RK_MAC);
  // The && makes rk2 imply rk, which rows rk_72 and rk_73 count on when they test rk2 alone. Rules
  // 176 to 178 use it the other way round and leave the clock enables of the unconnected bottom
  // operands alone on the second RK family.
  s->rk2 = s->rk && family_has(DEV_FAMILY_TRAIT_HAS_RK_MAC_SYSTOLIC_CONTROL_REGS);
  const CGA_INTERFACE* cga = cut_mac::cga();
  // The parameter tables and the target arrays share one index, so these three loops need no
  // change when an entry is added to both an enum and its table.
  for (int i = 0; i < N_UINT; ++i) cga->get_uint_data(atom, k_uint_params[i], &s->u[i]);
  for (int i = 0; i < N_BOOL; ++i) cga->get_bool_data(atom, k_bool_params[i], &s->b[i]);
  for (int i = 0; i < N_CLKEN; ++i) cga->get_enum_data(atom, k_clken_params[i], &s->ce[i]);
  // The value is not checked here. A mode that no row names makes is() false throughout, so
  // conditions written as `!s.is(...)` hold for it.
  cga->get_enum_data(atom, CGA_ENUM_OPERATION_MODE, &s->mode);
  // The rows test max and mbx for INPUT or COEF, and may and mby for INPUT or PRE: a coefficient
  // can replace the first operand of a multiplier, the pre-adder feeds the second.
  cga->get_enum_data(atom, CGA_ENUM_OPERAND_SOURCE_MAX, &s->max);
  cga->get_enum_data(atom, CGA_ENUM_OPERAND_SOURCE_MAY, &s->may);
  cga->get_enum_data(atom, CGA_ENUM_OPERAND_SOURCE_MBX, &s->mbx);
  cga->get_enum_data(atom, CGA_ENUM_OPERAND_SOURCE_MBY, &s->mby);
  cga->get_enum_data(atom, CGA_ENUM_CLEAR_TYPE, &s->clear_type);
  // Read for any mode and source, because rules 103 to 118 demand zero coefficients precisely when
  // the operand comes from the input and no coefficient is used.
  read_coefficients(atom, s->coef_a, s->coef_b);
}

// Zero counts as out of range, which is why rows for operands that may be unused pair this with an
// idle test: wide(0, 18) and wide(19, 18) are true, wide(18, 18) is false. Where 0 has to pass,
// the row compares directly, as rule 34 does with `> 17`.
bool wide(unsigned width, unsigned most) { return width == 0 || width > most; }

bool dfx_ports_enabled() {
  // The switch is a static object created on the first call and defaults to off, so rule 217
  // reports a connected DFXLFSRENA or DFXMISRENA unless it has been turned on.
  static const platform::CFG_CACHED_BOOL s_dfx("cut_enable_mac_dfx_ports", false);
  return s_dfx.get();
}

// Rows: label (the switch is "cut_skip_legality_dsp_" + label), condition over the snapshot `s`,
// message id, further arguments. HV_ARG and RK_ARG rows pass `i` to the condition as `k`.
#define HV_ROW(label, cond, id, ...) \
  {"leg_hv_" label, [](const HV& s, int) -> bool { return cond; }, 0, &make<&make_##id>, {__VA_ARGS__}}
// The lambda captures nothing, so the index is stored in the row and handed back to it as `k`.
// COEF_A_ZERO("105", 2) thus tests coef_a[2]. The coefficient macros also build the name coef_a_2
// with `#i`, which is why `i` must be a plain digit and not an expression.
#define HV_ARG(label, i, cond, id, ...) \
  {"leg_hv_" label, [](const HV& s, int k) -> bool { return cond; }, i, &make<&make_##id>, {__VA_ARGS__}}
// Only the label prefix sets these rows apart, so row 1 of each set has its own switch,
// cut_skip_legality_dsp_leg_hv_1 or cut_skip_legality_dsp_leg_rk_1. The macro adds no family test:
// a condition meant for the RK families alone must name s.rk itself, as rk_1 does.
#define RK_ROW(label, cond, id, ...) \
  {"leg_rk_" label, [](const HV& s, int) -> bool { return cond; }, 0, &make<&make_##id>, {__VA_ARGS__}}
#define RK_ARG(label, i, cond, id, ...) \
  {"leg_rk_" label, [](const HV& s, int k) -> bool { return cond; }, i, &make<&make_##id>, {__VA_ARGS__}}

// Message text, held in macros so that neighbouring string literals join at compile time, as
// "share the same clock source of " and CLOCK_ENABLES do in rule 209. Changing a text does not
// change the condition beside it, so the two must be edited together.
#define MODE_18X18_ANY "parameter operation_mode is set to any 18x18 mode"
#define MODE_M27 "parameter operation_mode is set to \"m27x27\""
// This mode has no chain adder, accumulation or load constant: rules 142, 143, 154 and 156 report
// the settings and ports, and rules 231 to 234 report the clock enables of the four control
// inputs.
#define MODE_FULL "parameter operation_mode is set to \"m18x18_full\""
// Rules 209, 210 and rk_73 set out what this mode demands: an output register, an input systolic
// register on the base and second RK families and, on the latter, systolic registers with the same
// selection for SUB and NEGATE when those ports are connected.
#define MODE_SYSTOLIC "parameter operation_mode is set to \"m18x18_systolic\""
#define MODE_CMPLX "parameter operation_mode is set to complex_mult"
// The three selections other than no_reg; rule 210 offers them as the values that output_clken may
// take.
#define CLOCK_ENABLES "\"0\" or \"1\" or \"2\""
// The outer quotation marks are left off, as in the plain mode arguments such as "m27x27"; only
// the marks between the two names are part of the text.
#define PLUS36_OR_SUMOF4 "m18x18_plus36\" or \"m9x9_sumof4"
// Names the same three modes that rk_feature_mode tests. Rows rk_35 to rk_38 use both, so a mode
// added to one belongs in the other.
#define RK_FEATURE_MODES "\"m18x18_plus36\" or \"m9x9_sumof6\" or \"complex_mult\""
// The modes without CX, CY, DX and DY operands; rules 67 and rk_27 give this text as the condition
// under which those widths must be 0.
#define FIVE_MODES "parameter operation_mode is set to \"m18x18_full\" or \"m18x18_plus36\" or \"m27x27\" or " \
                   "\"m18x18_sumof2\" or \"m18x18_systolic\""
// The same five modes as FIVE_MODES in another order, used by rules 70 and rk_28 for the sign
// flags. The order is text only and tests nothing.
#define FIVE_MODES_M27_FIRST "parameter operation_mode is set to \"m27x27\" or \"m18x18_full\" or " \
                             "\"m18x18_sumof2\" or \"m18x18_systolic\" or \"m18x18_plus36\""
#define FIVE_MODES_FULL_FIRST "m18x18_full\" or \"m18x18_sumof2\" or \"m27x27\" or \"m18x18_systolic\" or " \
                              "\"m18x18_plus36"

// The width rules of the "m9x9_sumof4" mode of the base family: a signed operand of 2 to 9 bits, an
// unsigned one of 2 to 8.
#define SUMOF4_SIGNED(label, w, sign, wname, sname)                                                        \
  HV_ROW(label, wide(s.u[w], 9) && s.base && s.is(SUMOF4) && s.b[sign], ECUT_MAC_BAD_PARAM_W_COND, wname, \
         "between 2 and 9", "parameter operation_mode is set to \"m9x9_sumof4\" and " sname " is set to \"true\"")
// Signed and unsigned rows come in pairs split by the sign flag, so at most one of a pair holds
// for an operand. An ax_width of 9 passes rule 51 when signed_max is true and is reported by rule
// 52 when it is false; a width of 0 is reported either way.
#define SUMOF4_UNSIGNED(label, w, sign, wname, sname)                                                       \
  HV_ROW(label, wide(s.u[w], 8) && s.base && s.is(SUMOF4) && !s.b[sign], ECUT_MAC_BAD_PARAM_W_COND, wname, \
         "between 2 and 8", "parameter operation_mode is set to \"m9x9_sumof4\" and " sname " is set to \"false\"")
// Operands of neighbouring multipliers must agree in sign: bx with ax, by with ay, dx with cx and
// dy with cy. Two signed or two unsigned ones pass. No row compares ax with cx, so one pair may be
// signed and the other unsigned.
#define SUMOF4_SIGN_PAIR(label, x, y, xname, yname)                                             \
  HV_ROW(label, s.b[x] != s.b[y] && s.base && s.is(SUMOF4), ECUT_MAC_PARAM_MISMATCH_PARAM_W_COND, \
         xname, yname, "operation mode is set to \"m9x9_sumof4\"")
// Coefficient widths when NEGATE is used, compared signed: a coefficient fits in `bits` bits plus sign.
#define COEF_B_WIDTH(label, i)                                                                                \
  HV_ARG(label, i,                                                                                           \
         (s.is(SUMOF2) || s.is(SYSTOLIC)) && !s.b[S_MBX] && s.mbx == COEF && s.negate_used() &&               \
             coefficient_too_wide(s.coef_b[k], 17),                                                          \
         ECUT_MAC_BAD_PARAM_W_COND, "coef_b_" #i, "unsigned and at most 17 bits wide",                         \
         "signed_mbx is set to \"false\" and port negate is used")
// One row per coefficient, rules 95 to 102 for indices 0 to 7, so each has its own message and
// switch. The limit of 26 bits is one below the 27 that rule 45 allows an operand from the input,
// the same cut that rule 46 makes while NEGATE is used. A signed operand or an unused NEGATE
// leaves the coefficients untested here.
#define COEF_A_WIDTH(label, i)                                                                               \
  HV_ARG(label, i,                                                                                          \
         s.is(M27) && !s.b[S_MAX] && s.max == COEF && s.negate_used() && coefficient_too_wide(s.coef_a[k], 26), \
         ECUT_MAC_BAD_PARAM_W_COND, "coef_a_" #i, "unsigned and at most 26 bits wide",                        \
         "operation_mode is set to \"m27x27\", signed_max is set to \"false\" and port negate is used")
// A coefficient of a multiplier that takes its operand from the input must be 0.
#define COEF_A_ZERO(label, i)                                                                                   \
  HV_ARG(label, i, s.max == INPUT && s.coef_a[k] != 0, ECUT_MAC_BAD_PARAM_W_COND, "coef_a_" #i, "operand_source_max", \
         "input")
// Rules 111 to 118 for indices 0 to 7: a coef_b_2 of 5 with operand_source_mbx on input is
// reported by rule 113. There is no mode test, so leftover coefficients are reported even where
// the bottom multiplier is unused.
#define COEF_B_ZERO(label, i)                                                                                   \
  HV_ARG(label, i, s.mbx == INPUT && s.coef_b[k] != 0, ECUT_MAC_BAD_PARAM_W_COND, "coef_b_" #i, "operand_source_mbx", \
         "input")
// A clock enable set for a port that is not connected.
#define CLKEN_UNCONNECTED(label, e, p, ename, pname) \
  HV_ROW(label, s.set(e) && !s.c(p), ECUT_MAC_BAD_PARAM_W_COND, ename, "no_reg", pname " is not connected")
// A register on a control input that is tied to a constant (a warning).
#define CLKEN_ON_CONSTANT(label, e, p, ename, pname)                                                            \
  HV_ROW(label, tied_to_constant(s.in[p]) && s.set(e) && !s.is(FULL), WCUT_CUT_MAC_PIPELINE_CLKEN_NOT_SUPPORT, \
         ename, pname)
// Both or neither of two registers of a control input that is in use.
#define TIMING_PAIR(label, p, e1, e2, id) \
  HV_ROW(label, s.c(p) && !tied_to_constant(s.in[p]) && s.set(e1) != s.set(e2), id)
// There is no row for unsigned operands, unlike the SUMOF4 pairs, as rk_70 requires all twelve
// sign flags to be true in this mode. A signed operand with a width of 10 or of 0 is reported
// here; an unsigned one draws rk_70 instead.
#define RK_SUMOF6_WIDTH(label, w, sign, wname, sname)                                                         \
  RK_ROW(label, s.rk && s.is(SUMOF6) && s.b[sign] && wide(s.u[w], 9), ECUT_MAC_BAD_PARAM_W_COND, wname,       \
         "between 2 and 9", "parameter operation_mode is set to \"m9x9_sumof6\" and " sname " is set to \"true\"")
// The pairs of the base family plus fx with ex and fy with ey. The row holds only when the two
// flags differ; a pair that is unsigned on both sides passes here and is left to rk_70.
#define RK_SUMOF6_SIGN_PAIR(label, x, y, xname, yname)                                          \
  RK_ROW(label, s.rk && s.is(SUMOF6) && s.b[x] != s.b[y], ECUT_MAC_PARAM_MISMATCH_PARAM_W_COND, \
         xname, yname, "operation_mode is set to \"m9x9_sumof6\"")
// The two operands of a pair must name the same selection, and no_reg is compared like any other
// value: bx_clken on 1 needs ax_clken on 1, and both on no_reg pass. Rules 191 to 194 ask the same
// of "m9x9_sumof4" on the base family.
#define RK_SUMOF6_CLKEN_PAIR(label, x, y, xname, yname)                                        \
  RK_ROW(label, s.rk && s.is(SUMOF6) && s.differ(x, y), ECUT_MAC_PARAM_MISMATCH_PARAM_W_COND, \
         xname, yname, "operation mode is set to \"m9x9_sumof6\"")
// Signed operands of "complex_mult" hold at most 16 bits, so widths of 17 and of 0 are reported.
// The sign flag is part of the condition; an unsigned operand is reported by rk_68 instead, which
// requires all four flags to be true.
#define RK_CMPLX_WIDTH(label, w, sign, wname, sname)                                                     \
  RK_ROW(label, s.rk && s.is(CMPLX) && s.b[sign] && wide(s.u[w], 16), ECUT_MAC_BAD_PARAM_W_COND, wname, \
         "between 2 and 16",                                                                             \
         "parameter operation_mode is set to \"complex_mult\" and " sname " is set to \"true\"")
// No family is tested, so a clock enable set for an open EX, EY, FX or FY is reported whatever the
// device is.
#define RK_CLKEN_UNCONNECTED(label, e, p, ename, pname) \
  RK_ROW(label, s.set(e) && !s.c(p), ECUT_MAC_BAD_PARAM_W_COND, ename, "no_reg", pname " is not connected")

// On the RK families these three modes have no pre-adder, coefficients or scan chain. The function
// leaves the family out, so rows rk_35 to rk_38 test s.rk beside it. The base family's
// counterpart, PLUS36 or SUMOF4, is written out in rules 75, 83, 119 and 120.
bool rk_feature_mode(const HV& s) { return s.is(PLUS36) || s.is(SUMOF6) || s.is(CMPLX); }

// A row is a label, a condition that is true for a violation, the index handed to it, a message
// maker and its arguments. leg_hv_80, leg_hv_148 and leg_rk_67 carry a sixth field, a second
// condition that the row's switch does not silence. Conditions are not exclusive: in
// "m18x18_sumof2" with ay_use_scan_in true, ay_scan_in_width 18 and SCANIN open, rule 126 holds
// for the missing connection and rule 127 for 0 bits against 18. Each condition must therefore be
// complete by itself, mode and family included.
const ROW<HV> k_rows[] = {
    // Operand connections
    HV_ROW("1",
           (s.is(SUMOF2) || s.is(SYSTOLIC)) &&
               ((!s.c(AX) && s.max == INPUT) || (!s.c(AY) && !s.b[AY_USE]) || (!s.c(BX) && s.mbx == INPUT) ||
                (!s.c(BY) && !s.b[BY_USE])),
           ECUT_MAC_ILLEGAL_DATA_CONNECTION, "AX, AY, BX, and BY"),
    HV_ROW("2", s.is(PLUS36) && (!s.c(AX) || !s.c(AY) || !s.c(BX)), ECUT_MAC_ILLEGAL_DATA_CONNECTION, "AX, AY, and BX"),
    HV_ROW("3", s.is(M27) && ((!s.c(AX) && s.max == INPUT) || (!s.c(AY) && !s.b[AY_USE])),
           ECUT_MAC_ILLEGAL_DATA_CONNECTION, "AX and AY"),
    HV_ROW("4", s.is(PLUS36) && s.c(BY), ECUT_MAC_PORT_CONNECTED_W_PARAM, "BY", "operation_mode", "m18x18_plus36"),
    HV_ROW("5", s.is(M27) && (s.c(BX) || s.c(BY) || s.c(BZ)), ECUT_MAC_PORT_CONNECTED_W_PARAM,
           "BX, BY, BZ, and COEFSELB", "operation_mode", "m27x27"),
    HV_ROW("6", s.is(FULL) && (s.c(BY) || s.c(BX) || s.c(COEFSELB) || s.c(RESULTB)) && !s.c(AX) && !s.c(COEFSELA),
           ECUT_MAC_SINGLE_BOT_MULT),
    HV_ROW("7", s.is(FULL) && ((!s.c(AX) && s.max == INPUT) || (!s.c(AY) && !s.b[AY_USE])),
           ECUT_MAC_ILLEGAL_DATA_CONNECTION, "AX and AY"),
    HV_ROW("8",
           s.is(FULL) && s.c(RESULTB) && ((!s.c(BX) && !s.c(COEFSELB)) || (!s.c(BY) && !s.b[BY_USE])),
           ECUT_MAC_INVALID_BOT_MULT_CONNECTION),
    HV_ROW("9", s.may == PRE && ((!s.c(AY) && !s.b[AY_USE]) || !s.c(AZ)), ECUT_MAC_PORT_UNCONNECTED_W_PARAM,
           "AY and AZ", "operand_source_may", "preadder"),
    HV_ROW("10",
           s.mby == PRE && !s.is(M27) && ((!s.c(BY) && !s.b[BY_USE]) || !s.c(BZ)) && s.bottom_in_use(),
           ECUT_MAC_PORT_UNCONNECTED_W_PARAM, "BY and BZ", "operand_source_mby", "preadder"),
    HV_ROW("11", s.may != PRE && s.c(AZ), ECUT_MAC_PORT_CONNECTED_W_PARAM, "AZ", "operand_source_may", "input"),
    HV_ROW("12", s.c(BZ) && s.mby != PRE, ECUT_MAC_PORT_CONNECTED_W_PARAM, "BZ", "operand_source_mby", "input"),
    HV_ROW("13", s.c(AX) && s.max == COEF, ECUT_MAC_PORT_CONNECTED_W_PARAM, "AX", "operand_source_max", "coef"),
    HV_ROW("14", s.c(BX) && s.mbx == COEF, ECUT_MAC_PORT_CONNECTED_W_PARAM, "BX", "operand_source_mbx", "coef"),
    HV_ROW("15", s.max == COEF && !s.c(COEFSELA), ECUT_MAC_PORT_UNCONNECTED_W_PARAM, "COEFSELA", "operand_source_max",
           "coef"),
    HV_ROW("16", s.mbx == COEF && !s.c(COEFSELB) && !s.is(M27) && s.bottom_in_use(), ECUT_MAC_PORT_UNCONNECTED_W_PARAM,
           "COEFSELB", "operand_source_mbx", "coef"),
    HV_ROW("17", s.c(COEFSELA) && s.max != COEF, ECUT_MAC_PORT_CONNECTED_W_PARAM, "COEFSELA", "operand_source_max",
           "input"),
    HV_ROW("18", s.c(COEFSELB) && s.max != COEF && s.is(M27), ECUT_MAC_PORT_CONNECTED_W_PARAM, "COEFSELB",
           "operation_mode", "m27x27"),
    HV_ROW("19", s.c(COEFSELB) && s.mbx != COEF && !s.is(M27), ECUT_MAC_PORT_CONNECTED_W_PARAM, "COEFSELB",
           "operand_source_mbx", "input"),
    HV_ROW("21", s.c(BY) && s.b[BY_USE] && !s.is(M27), ECUT_MAC_PORT_CONNECTED_W_PARAM, "BY", "by_use_scan_in", "true"),
    HV_ROW("22",
           (!s.c(AX) || !s.c(AY) || !s.c(BX) || !s.c(BY) || !s.c(CX) || !s.c(CY) || !s.c(DX) || !s.c(DY)) &&
               s.is(SUMOF4) && s.base,
           ECUT_MAC_ILLEGAL_DATA_CONNECTION, "AX, AY, BX, BY, CX, CY, DX and DY"),
    HV_ROW("23", (s.c(CX) || s.c(CY) || s.c(DX) || s.c(DY)) && !s.is(SUMOF4) && s.base, ECUT_MAC_PORT_CONNECTED_W_PARAM,
           "CX, CY, DX and DY", "operation_mode", FIVE_MODES_FULL_FIRST),
    // Port widths against their parameters
    HV_ROW("24", s.max == INPUT && s.in[AX].connected != s.u[AX_W], ECUT_MAC_PORT_WIDTH_MISMATCH_PARAM, "AX",
           "ax_width"),
    HV_ROW("25", !s.b[AY_USE] && s.in[AY].connected != s.u[AY_W], ECUT_MAC_PORT_WIDTH_MISMATCH_PARAM, "AY",
           "ay_scan_in_width"),
    HV_ROW("26", s.may == PRE && s.in[AZ].connected != s.u[AZ_W], ECUT_MAC_PORT_WIDTH_MISMATCH_PARAM, "AZ", "az_width"),
    HV_ROW("27", s.max == COEF && s.in[COEFSELA].connected > 3, ECUT_MAC_BAD_PORT_WIDTH_W_PARAM, "COEFSELA", "3",
           "operand_source_max", "coef"),
    HV_ROW("28", s.mbx == INPUT && !s.is(M27) && s.in[BX].connected != s.u[BX_W], ECUT_MAC_PORT_WIDTH_MISMATCH_PARAM,
           "BX", "bx_width"),
    HV_ROW("29", !s.b[BY_USE] && !s.is(M27) && !s.is(PLUS36) && s.in[BY].connected != s.u[BY_W],
           ECUT_MAC_PORT_WIDTH_MISMATCH_PARAM, "BY", "by_width"),
    HV_ROW("30", s.mby == PRE && !s.is(M27) && s.in[BZ].connected != s.u[BZ_W], ECUT_MAC_PORT_WIDTH_MISMATCH_PARAM,
           "BZ", "bz_width"),
    HV_ROW("31", s.mbx == COEF && !s.is(M27) && s.in[COEFSELB].connected > 3, ECUT_MAC_BAD_PORT_WIDTH_W_PARAM,
           "COEFSELB", "3", "operand_source_mbx", "coef"),
    // Width ranges of the 18x18 modes
    HV_ROW("32", wide(s.u[AX_W], 18) && !s.is(M27) && !s.group_a() && s.max == INPUT && !s.top_idle(),
           ECUT_MAC_BAD_PARAM_W_COND, "ax_width", "between 2 and 18", MODE_18X18_ANY),
    HV_ROW("33", wide(s.u[BX_W], 18) && !s.group_b() && s.mbx == INPUT && !s.bottom_idle(), ECUT_MAC_BAD_PARAM_W_COND,
           "bx_width", "between 2 and 18", MODE_18X18_ANY),
    HV_ROW("34",
           s.u[BX_W] > 17 && (s.is(SUMOF2) || s.is(SYSTOLIC)) && s.mbx == INPUT && !s.b[S_MBX] && s.negate_used(),
           ECUT_MAC_BAD_PARAM_W_COND, "bx_width", "between 1 and 17",
           "parameter operation_mode is set to \"m18x18_sumof2\" or \"m18x18_systolic\", signed_mbx is set to "
           "\"false\" and negate is used"),
    HV_ROW("35",
           wide(s.u[AY_W], 19) && !s.is(M27) && !s.group_a() && s.may == INPUT && s.b[S_MAY] && !s.top_idle(),
           ECUT_MAC_BAD_PARAM_W_COND, "ay_scan_in_width", "between 2 and 19",
           "parameter operation_mode is set to an 18x18 mode and signed_may is set to \"true\""),
    HV_ROW("36",
           wide(s.u[AY_W], 18) && !s.is(M27) &&
               ((s.may == INPUT && !s.b[S_MAY]) || (s.may == PRE && s.b[S_MAY])),
           ECUT_MAC_BAD_PARAM_W_COND, "ay_scan_in_width", "between 1 and 18",
           "parameter operation_mode is set to an 18x18 mode and signed_may is set to \"false\""),
    HV_ROW("37", wide(s.u[AY_W], 17) && !s.is(M27) && s.may == PRE && !s.b[S_MAY], ECUT_MAC_BAD_PARAM_W_COND,
           "ay_scan_in_width", "between 1 and 17",
           "parameter operation_mode is set to an 18x18 mode, operand_source_may is set to \"preadder\" and "
           "signed_may is set to \"false\""),
    HV_ROW("38",
           wide(s.u[BY_W], 19) && !s.group_b() && s.mby == INPUT && s.b[S_MBY] && !s.b[BY_USE] && !s.bottom_idle(),
           ECUT_MAC_BAD_PARAM_W_COND, "by_width", "between 2 and 19",
           "parameter operation_mode is set to an 18x18 mode and signed_mby is set to \"true\""),
    HV_ROW("39",
           wide(s.u[BY_W], 18) && !s.group_b() && s.mby == INPUT && !s.b[S_MBY] && !s.b[BY_USE] && !s.bottom_idle(),
           ECUT_MAC_BAD_PARAM_W_COND, "by_width", "between 1 and 18",
           "parameters operation_mode is set to an 18x18 mode, operand_source_mby is set to \"input\", and signed_mby "
           "is set to \"false\""),
    HV_ROW("39a",
           wide(s.u[BY_W], 18) && !s.group_b() && s.mby == PRE && s.b[S_MBY] && !s.b[BY_USE] && !s.bottom_idle(),
           ECUT_MAC_BAD_PARAM_W_COND, "by_width", "between 1 and 18",
           "parameters operation_mode is set to an 18x18 mode,  operand_source_mby is set to \"preadder\", and "
           "signed_mby is set to \"true\""),
    HV_ROW("40",
           wide(s.u[BY_W], 17) && !s.is(M27) && s.mby == PRE && !s.b[S_MBY] && !s.b[BY_USE] && !s.bottom_idle(),
           ECUT_MAC_BAD_PARAM_W_COND, "by_width", "between 1 and 17",
           "parameters operation_mode is set to an 18x18 mode, operand_source_mby is set to \"preadder\", and "
           "signed_mby is set to \"false\""),
    HV_ROW("41", wide(s.u[AZ_W], 18) && !s.is(M27) && s.may == PRE && s.b[S_MAY], ECUT_MAC_BAD_PARAM_W_COND,
           "az_width", "between 1 and 18",
           "parameter operation_mode is set to an 18x18 mode, operand_source_may is set to \"preadder\", and "
           "signed_may is set to \"true\""),
    HV_ROW("42", wide(s.u[AZ_W], 17) && !s.is(M27) && s.may == PRE && !s.b[S_MAY], ECUT_MAC_BAD_PARAM_W_COND,
           "az_width", "between 1 and 17",
           "parameter operation_mode is set to an 18x18 mode, operand_source_may is set to \"preadder\", and "
           "signed_may is set to \"false\""),
    HV_ROW("43",
           wide(s.u[BZ_W], 18) && !s.is(M27) && s.mby == PRE && s.b[S_MBY] && !(s.bottom_idle() && s.u[BZ_W] == 0),
           ECUT_MAC_BAD_PARAM_W_COND, "bz_width", "between 1 and 18",
           "parameter operation_mode is set to an 18x18 mode and operand_source_mby is set to \"preadder\" and "
           "signed_mby is set to \"true\""),
    HV_ROW("44",
           wide(s.u[BZ_W], 17) && !s.is(M27) && s.mby == PRE && !s.b[S_MBY] && !(s.bottom_idle() && s.u[BZ_W] == 0),
           ECUT_MAC_BAD_PARAM_W_COND, "bz_width", "between 1 and 17",
           "parameter operation_mode is set to an 18x18 mode and operand_source_mby is set to \"preadder\" and "
           "signed_mby is set to \"false\""),
    // Width ranges of "m27x27"
    HV_ROW("45", wide(s.u[AX_W], 27) && s.is(M27) && s.max == INPUT, ECUT_MAC_BAD_PARAM_W_COND, "ax_width",
           "between 2 and 27", MODE_M27),
    HV_ROW("46", s.u[AX_W] > 26 && s.is(M27) && !s.b[S_MAX] && s.max == INPUT && s.negate_used(),
           ECUT_MAC_BAD_PARAM_W_COND, "ax_width", "between 1 and 26",
           "parameter operation_mode is set to \"m27x27\", signed_max is set to \"false\" and negate port is used"),
    HV_ROW("47", wide(s.u[AY_W], 27) && s.is(M27) && s.may == INPUT, ECUT_MAC_BAD_PARAM_W_COND, "ay_scan_in_width",
           "between 2 and 27", MODE_M27),
    HV_ROW("48", wide(s.u[AY_W], 26) && s.is(M27) && s.may == PRE, ECUT_MAC_BAD_PARAM_W_COND, "ay_scan_in_width",
           "between 2 and 26",
           "parameter operation_mode is set to \"m27x27\" and operand_source_may is set to \"preadder\""),
    HV_ROW("49", wide(s.u[AZ_W], 26) && s.is(M27) && s.may == PRE, ECUT_MAC_BAD_PARAM_W_COND, "az_width",
           "between 2 and 26",
           "parameter operation_mode is set to \"m27x27\" and operand_source_may is set to \"preadder\""),
    HV_ROW("50", (s.u[BX_W] != 0 || s.u[BY_W] != 0 || s.u[BZ_W] != 0) && s.is(M27), ECUT_MAC_BAD_PARAM_W_COND,
           "bx_width, by_width and bz_width", "set to 0", MODE_M27),
    // The "m9x9_sumof4" mode of the base family
    SUMOF4_SIGNED("51", AX_W, S_MAX, "ax_width", "signed_max"),
    SUMOF4_UNSIGNED("52", AX_W, S_MAX, "ax_width", "signed_max"),
    SUMOF4_SIGNED("53", AY_W, S_MAY, "ay_scan_in_width", "signed_may"),
    SUMOF4_UNSIGNED("54", AY_W, S_MAY, "ay_scan_in_width", "signed_may"),
    SUMOF4_SIGNED("55", BX_W, S_MBX, "bx_width", "signed_mbx"),
    SUMOF4_UNSIGNED("56", BX_W, S_MBX, "bx_width", "signed_mbx"),
    SUMOF4_SIGNED("57", BY_W, S_MBY, "by_width", "signed_mby"),
    SUMOF4_UNSIGNED("58", BY_W, S_MBY, "by_width", "signed_mby"),
    SUMOF4_SIGNED("59", CX_W, S_MCX, "cx_width", "signed_mcx"),
    SUMOF4_UNSIGNED("60", CX_W, S_MCX, "cx_width", "signed_mcx"),
    SUMOF4_SIGNED("61", CY_W, S_MCY, "cy_width", "signed_mcy"),
    SUMOF4_UNSIGNED("62", CY_W, S_MCY, "cy_width", "signed_mcy"),
    SUMOF4_SIGNED("63", DX_W, S_MDX, "dx_width", "signed_mdx"),
    SUMOF4_UNSIGNED("64", DX_W, S_MDX, "dx_width", "signed_mdx"),
    SUMOF4_SIGNED("65", DY_W, S_MDY, "dy_width", "signed_mdy"),
    SUMOF4_UNSIGNED("66", DY_W, S_MDY, "dy_width", "signed_mdy"),
    HV_ROW("67", (s.u[CX_W] != 0 || s.u[CY_W] != 0 || s.u[DX_W] != 0 || s.u[DY_W] != 0) && s.base && !s.is(SUMOF4),
           ECUT_MAC_BAD_PARAM_W_COND, "cx_width, cy_width, dx_width and dy_width", "set to 0", FIVE_MODES),
    // The bottom result
    HV_ROW("68", s.c(RESULTB) && !s.is(FULL) && !s.is(CMPLX), ECUT_MAC_PORT_CONNECTED_W_PARAM, "RESULTB",
           "operation_mode", "m18x18_sumof2\" or \"m18x18_plus36\" or \"m18x18_systolic\" or \"m27x27\""),
    HV_ROW("69", s.u[RESULT_B_W] != 0 && !s.is(FULL) && !s.is(CMPLX), ECUT_MAC_BAD_PARAM_W_COND, "result_b_width",
           "0", "using this operation mode"),
    HV_ROW("70", (s.b[S_MCX] || s.b[S_MCY] || s.b[S_MDX] || s.b[S_MDY]) && s.base && !s.is(SUMOF4),
           ECUT_MAC_BAD_PARAM_W_COND, "signed_mcx, signed_mcy, signed_mdx and signed_mdy", "false",
           FIVE_MODES_M27_FIRST),
    SUMOF4_SIGN_PAIR("71", S_MBX, S_MAX, "signed_mbx", "signed_max"),
    SUMOF4_SIGN_PAIR("72", S_MBY, S_MAY, "signed_mby", "signed_may"),
    SUMOF4_SIGN_PAIR("73", S_MDX, S_MCX, "signed_mdx", "signed_mcx"),
    SUMOF4_SIGN_PAIR("74", S_MDY, S_MCY, "signed_mdy", "signed_mcy"),
    // Pre-adder
    HV_ROW("75", (s.may == PRE || s.mby == PRE) && s.base && (s.is(PLUS36) || s.is(SUMOF4)),
           ECUT_MAC_FEATURE_NOT_SUPPORTED_W_PARAM, "preadder", "operation_mode", "m18x18_plus36 or m9x9_sumof4",
           "operand_source_may and operand_source_mby", "input"),
    HV_ROW("76", s.mby == PRE && s.is(M27), ECUT_MAC_FEATURE_NOT_SUPPORTED_W_PARAM, "bottom preadder",
           "operation_mode", "m27x27", "operand_source_mby", "input"),
    HV_ROW("77",
           ((s.may == PRE && s.mby == INPUT) || (s.may == INPUT && s.mby == PRE)) && !s.group_b() &&
               s.bottom_in_use(),
           ECUT_MAC_TOP_BOT_MULT_PARAM_MISMATCH, "preadder", "operand_source_may", "operand_source_mby", "preadder"),
    HV_ROW("78", s.is(FULL) && !s.c(RESULTB) && s.mby == PRE, WCUT_MAC_BAD_PARAM_W_COND_WARNING,
           "operand_source_mby", "set to \"input\"", "the bottom multiplier is not used"),
    HV_ROW("79", s.b[SUB_A] != s.b[SUB_B] && !s.group_b() && s.bottom_in_use(), ECUT_MAC_TOP_BOT_MULT_PARAM_MISMATCH,
           "preadder subtract", "preadder_subtract_a", "preadder_subtract_b", "true"),
    // The switch guards only the bottom clause: a top subtraction with unsigned data always reports.
    {"leg_hv_80", [](const HV& s, int) -> bool { return s.b[SUB_B] && !s.b[S_MBY]; }, 0,
     &make<&make_ECUT_CUT_MAC_PREADDER_SUB_WITH_UNSIGNED_DATAIN>, {"Velmora 20"},
     [](const HV& s, int) -> bool { return s.b[SUB_A] && !s.b[S_MAY]; }},
    HV_ROW("81", s.b[SUB_A] && s.may != PRE, ECUT_MAC_PARAM_VAL_SUPPORTED_W_PARAM, "preadder_subtract_a", "true",
           "operand_source_may", "preadder"),
    HV_ROW("82", s.b[SUB_B] && s.mby != PRE, ECUT_MAC_PARAM_VAL_SUPPORTED_W_PARAM, "preadder_subtract_b", "true",
           "operand_source_mby", "preadder"),
    // Coefficients
    HV_ROW("83", (s.max == COEF || s.mbx == COEF) && s.base && (s.is(PLUS36) || s.is(SUMOF4)),
           ECUT_MAC_FEATURE_NOT_SUPPORTED_W_PARAM, "coefficient", "operation_mode", PLUS36_OR_SUMOF4,
           "operand_source_max and operand_source_mbx", "input"),
    HV_ROW("84", s.mbx == COEF && s.is(M27), ECUT_MAC_FEATURE_NOT_SUPPORTED_W_PARAM, "bottom multiplier coefficient",
           "operation_mode", "m27x27", "operand_source_mbx", "input"),
    HV_ROW("85",
           ((s.max == COEF && s.mbx == INPUT) || (s.max == INPUT && s.mbx == COEF)) && !s.group_b() &&
               s.bottom_in_use(),
           ECUT_MAC_TOP_BOT_MULT_PARAM_MISMATCH, "coefficient", "operand_source_max", "operand_source_mbx", "coef"),
    HV_ROW("86", s.is(FULL) && !s.c(RESULTB) && s.mbx == COEF, WCUT_MAC_BAD_PARAM_W_COND_WARNING,
           "operand_source_mbx", "set to \"input\"", "the bottom multiplier is not used"),
    COEF_B_WIDTH("87", 0), COEF_B_WIDTH("88", 1), COEF_B_WIDTH("89", 2), COEF_B_WIDTH("90", 3),
    COEF_B_WIDTH("91", 4), COEF_B_WIDTH("92", 5), COEF_B_WIDTH("93", 6), COEF_B_WIDTH("94", 7),
    COEF_A_WIDTH("95", 0), COEF_A_WIDTH("96", 1), COEF_A_WIDTH("97", 2), COEF_A_WIDTH("98", 3),
    COEF_A_WIDTH("99", 4), COEF_A_WIDTH("100", 5), COEF_A_WIDTH("101", 6), COEF_A_WIDTH("102", 7),
    COEF_A_ZERO("103", 0), COEF_A_ZERO("104", 1), COEF_A_ZERO("105", 2), COEF_A_ZERO("106", 3),
    COEF_A_ZERO("107", 4), COEF_A_ZERO("108", 5), COEF_A_ZERO("109", 6), COEF_A_ZERO("110", 7),
    COEF_B_ZERO("111", 0), COEF_B_ZERO("112", 1), COEF_B_ZERO("113", 2), COEF_B_ZERO("114", 3),
    COEF_B_ZERO("115", 4), COEF_B_ZERO("116", 5), COEF_B_ZERO("117", 6), COEF_B_ZERO("118", 7),
    // Scan chain
    HV_ROW("119", (s.b[AY_USE] || s.b[BY_USE]) && s.base && (s.is(PLUS36) || s.is(SUMOF4)),
           ECUT_MAC_FEATURE_NOT_SUPPORTED_W_PARAM, "scan chain", "operation_mode", PLUS36_OR_SUMOF4,
           "ay_use_scan_in and by_use_scan_in", "false"),
    HV_ROW("120", s.c(SCANOUT) && s.base && (s.is(PLUS36) || s.is(SUMOF4)), ECUT_MAC_PORT_CONNECTED_W_PARAM, "SCANOUT",
           "operation_mode", PLUS36_OR_SUMOF4),
    HV_ROW("121", s.b[AY_USE] && s.may == PRE && s.is(M27), ECUT_MAC_BAD_PARAM_W_COND, "ay_use_scan_in", "false",
           "parameter operand_source_may is set to \"preadder\" and operation_mode is set to \"m27x27\""),
    HV_ROW("122", s.c(SCANOUT) && s.may == PRE && s.is(M27), ECUT_MAC_PORT_CONNECTED_W_2_PARAM, "SCANOUT",
           "operand_source_may", "preadder", "operation_mode", "m27x27"),
    HV_ROW("123", s.b[BY_USE] && s.is(M27), ECUT_MAC_FEATURE_NOT_SUPPORTED_W_PARAM, "bottom multiplier",
           "operation_mode", "m27x27", "by_use_scan_in", "false"),
    HV_ROW("124", s.u[BY_W] != s.u[SCAN_OUT_W] && s.c(SCANOUT) && !s.b[BY_USE] && !s.group_b(),
           ECUT_MAC_PARAM_MISMATCH_PARAM_W_COND, "scan_out_width", "by_width",
           "port SCANOUT is connected and parameter by_use_scan_in is set to \"false\""),
    HV_ROW("125", s.u[BY_W] != 0 && s.b[BY_USE] && !s.group_b(), ECUT_MAC_BAD_PARAM_W_COND, "by_width", "0",
           "parameter by_use_scan_in is set to \"true\""),
    HV_ROW("126",
           s.b[AY_USE] && !s.is(PLUS36) && !s.group_a() && (!s.c(SCANIN) || tied_to_constant(s.in[SCANIN])),
           ECUT_MAC_SCANIN_NOT_CONNECT_SCANOUT),
    HV_ROW("127", s.b[AY_USE] && !s.is(PLUS36) && !s.group_a() && s.in[SCANIN].connected != s.u[AY_W],
           ECUT_MAC_PORT_WIDTH_MISMATCH_PARAM, "SCANIN", "ay_scan_in_width"),
    HV_ROW("128",
           s.b[AY_USE] && !s.is(PLUS36) && !s.group_a() &&
               (!is_port_type(s.in[SCANIN].driver, DB_SCANOUT) || s.in[SCANIN].driver_atom == s.head.atom),
           ECUT_MAC_SCANIN_NOT_CONNECT_SCANOUT),
    HV_ROW("129", s.c(SCANIN) && !driven_by_single_node(s.in[SCANIN]), ECUT_MAC_PORT_DIFF_ITERM_BUS_SRC, "SCANIN"),
    HV_ROW("130",
           s.in[CHAININ].driver_atom != s.in[SCANIN].driver_atom && s.b[AY_USE] && s.b[CHAINADDER] && !s.group_c(),
           ECUT_MAC_DIFF_SCANIN_CHAININ_SOURCE),
    HV_ROW("131", s.out[SCANOUT].connected != s.u[SCAN_OUT_W] && s.c(SCANOUT) && !s.is(PLUS36) && !s.group_a(),
           ECUT_MAC_PORT_WIDTH_MISMATCH_PARAM, "SCANOUT", "scan_out_width"),
    HV_ROW("132",
           s.c(SCANOUT) && !s.is(PLUS36) && !s.group_a() &&
               (!is_port_type(s.out[SCANOUT].first_fanout, DB_SCANIN) ||
                s.out[SCANOUT].first_fanout_atom == s.head.atom),
           ECUT_MAC_SCANOUT_NOT_CONNECT_SCANIN),
    HV_ROW("132_a", s.c(SCANIN) && s.c(RESULTA) && s.id == 0 && s.c(SCANOUT) && !s.is(PLUS36) && !s.group_a(),
           ECUT_MAC_SCANOUT_NOT_CONNECT_SCANIN),
    HV_ROW("133", s.c(SCANOUT) && !feeds_single_node(s.out[SCANOUT]), ECUT_MAC_PORT_DIFF_ITERM_BUS_SRC, "SCANOUT"),
    HV_ROW("134",
           s.c(SCANOUT) && s.c(CHAINOUT) && s.out[CHAINOUT].first_fanout_atom != s.out[SCANOUT].first_fanout_atom &&
               !s.group_c(),
           ECUT_MAC_DIFF_SCANOUT_CHAINOUT_DEST),
    HV_ROW("135", s.c(SCANOUT) && s.out[SCANOUT].max_fanout != 1 && !s.is(PLUS36) && !s.group_a(),
           ECUT_MAC_PORT_FANOUT_EXCEED_ONE, "SCANOUT"),
    HV_ROW("136", used(s.in[SCANIN]) && !s.b[AY_USE] && !s.is(PLUS36) && !s.group_a(), ECUT_MAC_PORT_CONNECTED_W_PARAM,
           "SCANIN", "ay_use_scan_in", "false"),
    HV_ROW("137", s.base && (s.is(PLUS36) || s.is(M27) || s.is(SUMOF4)) && (s.b[DELAY_AY] || s.b[DELAY_BY]),
           ECUT_MAC_BAD_PARAM_W_COND, "delay_scan_out_ay and delay_scan_out_by", "false",
           "parameter operation_mode is set to \"m27x27\" or \"m18x18_plus36\" or \"m9x9_sumof4\""),
    HV_ROW("138", !s.b[BY_USE] && s.b[DELAY_AY] && !s.group_b(), ECUT_MAC_BAD_PARAM_W_COND, "delay_scan_out_ay",
           "false", "parameter by_use_scan_in is set to \"false\""),
    HV_ROW("139", !s.c(SCANOUT) && s.b[DELAY_BY] && !s.group_b(), ECUT_MAC_BAD_PARAM_W_COND, "delay_scan_out_by",
           "false", "port SCANOUT is not connected"),
    HV_ROW("140", s.b[DELAY_AY] && !s.set(AY_CE), ECUT_MAC_PARAM_VAL_SUPPORTED_W_PARAM, "delay_scan_out_ay", "true",
           "ay_scan_in_clken", "0\" or \"1\" or \"2"),
    HV_ROW("141", s.b[DELAY_BY] && !s.set(BY_CE), ECUT_MAC_PARAM_VAL_SUPPORTED_W_PARAM, "delay_scan_out_by", "true",
           "by_clken", "0\" or \"1\" or \"2"),
    // Chain adder and cascade
    HV_ROW("142", s.is(FULL) && s.b[CHAINADDER], ECUT_MAC_BAD_PARAM_W_COND, "use_chainadder", "false", MODE_FULL),
    HV_ROW("143", s.is(FULL) && s.c(CHAINOUT), ECUT_MAC_PORT_CONNECTED_W_PARAM, "CHAINOUT", "operation_mode",
           "m18x18_full"),
    HV_ROW("144", s.b[CHAINADDER] && !s.is(FULL) && (!s.c(CHAININ) || tied_to_constant(s.in[CHAININ])),
           ECUT_MAC_CHAININ_NOT_CONNECT_CHAINOUT),
    HV_ROW("145", s.b[CHAINADDER] && s.in[CHAININ].connected != 64 && !s.is(FULL) && !s.is(SYSTOLIC) && s.base,
           ECUT_MAC_BAD_PORT_WIDTH_W_PARAM, "CHAININ", "64", "use_chainadder", "true"),
    HV_ROW("146", s.b[CHAINADDER] && s.in[CHAININ].connected != 44 && s.is(SYSTOLIC) && s.base,
           ECUT_MAC_INVALID_SYSTOLIC_CHAIN_WIDTH, "CHAININ", "44", "m18x18_systolic"),
    HV_ROW("147",
           s.b[CHAINADDER] && !s.is(FULL) &&
               (!is_port_type(s.in[CHAININ].driver, DB_CHAINOUT) || s.in[CHAININ].driver_atom == s.head.atom),
           ECUT_MAC_CHAININ_NOT_CONNECT_CHAINOUT),
    // The switch guards only the CHAININ clause: a CHAINOUT width mismatch always reports.
    {"leg_hv_148",
     [](const HV& s, int) -> bool { return s.c(CHAININ) && s.in[CHAININ].connected != s.u[CHAIN_INOUT_W]; }, 0,
     &make<&make_ECUT_MAC_PORT_WIDTH_MISMATCH_PARAM>, {"CHAININ and CHAINOUT", "chain_inout_width"},
     [](const HV& s, int) -> bool { return s.c(CHAINOUT) && s.out[CHAINOUT].connected != s.u[CHAIN_INOUT_W]; }},
    HV_ROW("149", s.c(CHAINOUT) && s.out[CHAINOUT].connected != 64 && !s.is(SYSTOLIC) && !s.is(FULL) && s.base,
           ECUT_MAC_BAD_CONNECTED_PORT_WIDTH, "CHAINOUT", "64"),
    HV_ROW("150", s.c(CHAINOUT) && s.out[CHAINOUT].connected != 44 && s.is(SYSTOLIC) && s.base,
           ECUT_MAC_INVALID_SYSTOLIC_CHAIN_WIDTH, "CHAINOUT", "44", "m18x18_systolic"),
    HV_ROW("151",
           s.c(CHAINOUT) && !s.is(FULL) &&
               (!is_port_type(s.out[CHAINOUT].first_fanout, DB_CHAININ) ||
                s.out[CHAINOUT].first_fanout_atom == s.head.atom),
           ECUT_MAC_CHAINOUT_NOT_CONNECT_CHAININ),
    HV_ROW("151_a", s.c(CHAININ) && s.c(RESULTA) && s.id == 0 && s.c(CHAINOUT) && !s.is(FULL),
           ECUT_MAC_CHAINOUT_NOT_CONNECT_CHAININ),
    HV_ROW("152", s.c(CHAINOUT) && s.out[CHAINOUT].max_fanout != 1, ECUT_MAC_PORT_FANOUT_EXCEED_ONE, "CHAINOUT"),
    HV_ROW("153", !s.b[CHAINADDER] && used(s.in[CHAININ]), ECUT_MAC_PORT_CONNECTED_W_PARAM, "CHAININ",
           "use_chainadder", "false"),
    // Dynamic control ports
    HV_ROW("154", s.is(FULL) && used(s.in[ACCUMULATE]), ECUT_MAC_PORT_CONNECTED_W_PARAM, "ACCUMULATE",
           "operation_mode", "m18x18_full"),
    HV_ROW("155", s.b[DOUBLE_ACCUM] && !used(s.in[ACCUMULATE]), ECUT_MAC_BAD_PARAM_W_COND, "enable_double_accum",
           "false", "port ACCUMULATE is unconnected or is ground"),
    HV_ROW("156", s.is(FULL) && used(s.in[LOADCONST]), ECUT_MAC_PORT_CONNECTED_W_PARAM, "LOADCONST", "operation_mode",
           "m18x18_full"),
    HV_ROW("157", s.u[LOAD_CONST_VALUE] > 63, ECUT_MAC_BAD_PARAM_W_COND, "load_const_value", "between 0 and 63",
           "using the load constant feature"),
    HV_ROW("158", s.base && (s.is(FULL) || s.is(SUMOF4)) && s.negate_used(), ECUT_MAC_PORT_CONNECTED_W_PARAM, "NEGATE",
           "operation_mode", "m18x18_full\" or \"m9x9_sumof4"),
    HV_ROW("159", s.base && (s.is(FULL) || s.is(M27) || s.is(SUMOF4)) && used(s.in[SUB]),
           ECUT_MAC_PORT_CONNECTED_W_PARAM, "SUB", "operation_mode", "m18x18_full\" or \"m27x27\" or \"m9x9_sumof4"),
    // The clear port
    HV_ROW("160", used(s.in[CLR]) && s.clear_type == CDB_MAC_CLEAR_TYPE_NONE, ECUT_MAC_BAD_PARAM_W_COND, "clear_type",
           "\"aclr\" or \"sclr\"", "port CLR is connected and not ground"),
    HV_ROW("161",
           s.clear_type != CDB_MAC_CLEAR_TYPE_NONE &&
               ((!bit_connected(s.in[CLR].bit0) && !bit_connected(s.in[CLR].bit1)) ||
                (bit_tied_to_gnd(s.in[CLR].bit0) && bit_tied_to_gnd(s.in[CLR].bit1))),
           WCUT_CUT_FP_MAC_CLEAR_TYPE_SHOULD_BE_NONE),
    HV_ROW("162", tied_to_vcc(s.in[CLR]), WCUT_MAC_PORT_CLR_CONNECTED_VCC, "CLR"),
    HV_ROW("163",
           bit_connected(s.in[CLR].bit0) && !bit_tied_to_gnd(s.in[CLR].bit0) && (s.base || s.rk) &&
               !s.any_data_clken_set() && !s.set(SUB_CE) && !s.set(NEGATE_CE) && !s.set(ACCUMULATE_CE) &&
               !s.set(LOAD_CONST_CE) &&
               !(s.rk && (s.set(EX_CE) || s.set(EY_CE) || s.set(FX_CE) || s.set(FY_CE))),
           ECUT_MAC_BAD_CLR_PORT_CONNECTION, "CLR[0]", "input"),
    HV_ROW("164",
           bit_connected(s.in[CLR].bit1) && !bit_tied_to_gnd(s.in[CLR].bit1) && !s.set(INPUT_PIPELINE_CE) &&
               !s.set(SECOND_PIPELINE_CE) && !s.set(INPUT_SYSTOLIC_CE) && !s.set(ACCUM_PIPELINE_CE) &&
               !s.set(ACCUM_2ND_PIPELINE_CE) && !s.set(LOAD_CONST_PIPELINE_CE) &&
               !s.set(LOAD_CONST_2ND_PIPELINE_CE) && !s.set(OUTPUT_CE) &&
               (s.base || (s.rk2 && !s.set(SUB_SYSTOLIC_CE) && !s.set(NEGATE_SYSTOLIC_CE))),
           ECUT_MAC_BAD_CLR_PORT_CONNECTION, "CLR[1]", "output or pipeline"),
    // Clock enables of the dynamic control inputs
    HV_ROW("165",
           s.set(LOAD_CONST_CE) && !s.is(FULL) &&
               ((s.set(ACCUMULATE_CE) && s.differ(ACCUMULATE_CE, LOAD_CONST_CE)) ||
                (s.set(NEGATE_CE) && s.differ(NEGATE_CE, LOAD_CONST_CE)) ||
                (s.set(SUB_CE) && s.differ(SUB_CE, LOAD_CONST_CE))),
           ECUT_MAC_DIFF_CTRL_INPUT_REG_CLK),
    HV_ROW("166",
           s.set(ACCUMULATE_CE) && !s.is(FULL) &&
               ((s.set(NEGATE_CE) && s.differ(NEGATE_CE, ACCUMULATE_CE)) ||
                (s.set(SUB_CE) && s.differ(SUB_CE, ACCUMULATE_CE))),
           ECUT_MAC_DIFF_CTRL_INPUT_REG_CLK),
    HV_ROW("167",
           s.set(NEGATE_CE) && s.set(SUB_CE) && s.differ(NEGATE_CE, SUB_CE) && !s.is(FULL) && !s.is(SUMOF4) &&
               !s.is(SUMOF6),
           ECUT_MAC_DIFF_CTRL_INPUT_REG_CLK),
    HV_ROW("168", tied_to_constant(s.in[SUB]) && s.set(SUB_CE) && !s.is(FULL) && !s.is(M27) && !s.group_a(),
           WCUT_CUT_MAC_PIPELINE_CLKEN_NOT_SUPPORT, "sub_clken", "SUB"),
    HV_ROW("169",
           tied_to_constant(s.in[NEGATE]) && s.set(NEGATE_CE) && !s.is(FULL) && !s.is(SUMOF4) && !s.is(SUMOF6),
           WCUT_CUT_MAC_PIPELINE_CLKEN_NOT_SUPPORT, "negate_clken", "NEGATE"),
    CLKEN_ON_CONSTANT("170", ACCUMULATE_CE, ACCUMULATE, "accumulate_clken", "ACCUMULATE"),
    CLKEN_ON_CONSTANT("171", LOAD_CONST_CE, LOADCONST, "load_const_clken", "LOADCONST"),
    HV_ROW("172", s.is(M27) && (s.set(BX_CE) || s.set(BY_CE) || s.set(BZ_CE)), ECUT_MAC_BAD_PARAM_W_COND,
           "bx_clken, by_clken, bz_clken, and coef_sel_b_clken", "no_reg", MODE_M27),
    // Clock enables of unconnected ports
    CLKEN_UNCONNECTED("173", AX_CE, AX, "ax_clken", "AX"),
    HV_ROW("174", s.set(AY_CE) && !s.c(AY) && !s.c(SCANIN), ECUT_MAC_BAD_PARAM_W_COND, "ay_scan_in_clken", "no_reg",
           "AY is not connected"),
    CLKEN_UNCONNECTED("175", AZ_CE, AZ, "az_clken", "AZ"),
    HV_ROW("176", !s.rk2 && s.set(BX_CE) && !s.c(BX), ECUT_MAC_BAD_PARAM_W_COND, "bx_clken", "no_reg",
           "BX is not connected"),
    HV_ROW("177", !s.rk2 && s.set(BY_CE) && !s.c(BY) && !s.b[BY_USE], ECUT_MAC_BAD_PARAM_W_COND, "by_clken", "no_reg",
           "BY is not connected"),
    HV_ROW("178", !s.rk2 && s.set(BZ_CE) && !s.c(BZ), ECUT_MAC_BAD_PARAM_W_COND, "bz_clken", "no_reg",
           "BZ is not connected"),
    CLKEN_UNCONNECTED("179", CX_CE, CX, "cx_clken", "CX"),
    CLKEN_UNCONNECTED("180", CY_CE, CY, "cy_clken", "CY"),
    CLKEN_UNCONNECTED("181", DX_CE, DX, "dx_clken", "DX"),
    CLKEN_UNCONNECTED("182", DY_CE, DY, "dy_clken", "DY"),
    CLKEN_UNCONNECTED("183", COEF_SEL_A_CE, COEFSELA, "coef_sel_a_clken", "COEFSELA"),
    CLKEN_UNCONNECTED("184", COEF_SEL_B_CE, COEFSELB, "coef_sel_b_clken", "COEFSELB"),
    CLKEN_UNCONNECTED("185", SUB_CE, SUB, "sub_clken", "SUB"),
    CLKEN_UNCONNECTED("186", NEGATE_CE, NEGATE, "negate_clken", "NEGATE"),
    CLKEN_UNCONNECTED("187", ACCUMULATE_CE, ACCUMULATE, "accumulate_clken", "ACCUMULATE"),
    CLKEN_UNCONNECTED("188", LOAD_CONST_CE, LOADCONST, "load_const_clken", "LOADCONST"),
    // Redundant and mismatched clock enables
    HV_ROW("189", s.max == COEF && s.set(AX_CE) && !s.is(PLUS36) && !s.group_a(), ECUT_CUT_MAC_REDUNDANT_CLK,
           "coef_sel_a_clken", "ax_clken"),
    HV_ROW("190", s.mbx == COEF && s.set(BX_CE) && !s.group_b(), ECUT_CUT_MAC_REDUNDANT_CLK, "coef_sel_b_clken",
           "bx_clken"),
    HV_ROW("191", s.base && s.is(SUMOF4) && s.differ(BX_CE, AX_CE), ECUT_MAC_PARAM_MISMATCH_PARAM_W_COND, "bx_clken",
           "ax_clken", "operation mode is set to \"m9x9_sumof4\""),
    HV_ROW("192", s.base && s.is(SUMOF4) && s.differ(BY_CE, AY_CE), ECUT_MAC_PARAM_MISMATCH_PARAM_W_COND, "by_clken",
           "ay_scan_in_clken", "operation mode is set to \"m9x9_sumof4\""),
    HV_ROW("193", s.base && s.is(SUMOF4) && s.differ(DX_CE, CX_CE), ECUT_MAC_PARAM_MISMATCH_PARAM_W_COND, "dx_clken",
           "cx_clken", "operation mode is set to \"m9x9_sumof4\""),
    HV_ROW("194", s.base && s.is(SUMOF4) && s.differ(DY_CE, CY_CE), ECUT_MAC_PARAM_MISMATCH_PARAM_W_COND, "dy_clken",
           "cy_clken", "operation mode is set to \"m9x9_sumof4\""),
    // Pipeline and systolic registers
    HV_ROW("195", !s.is(FULL) && s.set(ACCUM_PIPELINE_CE) && s.differ(ACCUM_PIPELINE_CE, INPUT_PIPELINE_CE),
           ECUT_CUT_MAC_HV_STAGE_1_PIPELINE_CLKEN_ILLEGAL, "accum_pipeline_clken"),
    HV_ROW("196", !s.is(FULL) && s.set(LOAD_CONST_PIPELINE_CE) && s.differ(LOAD_CONST_PIPELINE_CE, INPUT_PIPELINE_CE),
           ECUT_CUT_MAC_HV_STAGE_1_PIPELINE_CLKEN_ILLEGAL, "load_const_pipeline_clken"),
    CLKEN_ON_CONSTANT("197", ACCUM_PIPELINE_CE, ACCUMULATE, "accum_pipeline_clken", "ACCUMULATE"),
    CLKEN_ON_CONSTANT("198", LOAD_CONST_PIPELINE_CE, LOADCONST, "load_const_pipeline_clken", "LOADCONST"),
    CLKEN_UNCONNECTED("199", LOAD_CONST_PIPELINE_CE, LOADCONST, "load_const_pipeline_clken", "LOADCONST"),
    CLKEN_UNCONNECTED("200", ACCUM_PIPELINE_CE, ACCUMULATE, "accum_pipeline_clken", "ACCUMULATE"),
    HV_ROW("201", s.is(SYSTOLIC) && s.set(SECOND_PIPELINE_CE) && s.differ(SECOND_PIPELINE_CE, INPUT_SYSTOLIC_CE),
           ECUT_MAC_INVALID_2ND_PIPELINE_SYSTOLIC_CLK),
    HV_ROW("202",
           !s.is(FULL) && s.set(ACCUM_2ND_PIPELINE_CE) && s.differ(ACCUM_2ND_PIPELINE_CE, SECOND_PIPELINE_CE),
           ECUT_CUT_MAC_HV_STAGE_2_PIPELINE_CLKEN_ILLEGAL, "accum_2nd_pipeline_clken"),
    HV_ROW("203",
           !s.is(FULL) && s.set(LOAD_CONST_2ND_PIPELINE_CE) &&
               s.differ(LOAD_CONST_2ND_PIPELINE_CE, SECOND_PIPELINE_CE),
           ECUT_CUT_MAC_HV_STAGE_2_PIPELINE_CLKEN_ILLEGAL, "load_const_2nd_pipeline_clken"),
    CLKEN_ON_CONSTANT("204", LOAD_CONST_2ND_PIPELINE_CE, LOADCONST, "load_const_2nd_pipeline_clken", "LOADCONST"),
    CLKEN_ON_CONSTANT("205", ACCUM_2ND_PIPELINE_CE, ACCUMULATE, "accum_2nd_pipeline_clken", "ACCUMULATE"),
    CLKEN_UNCONNECTED("206", LOAD_CONST_2ND_PIPELINE_CE, LOADCONST, "load_const_2nd_pipeline_clken", "LOADCONST"),
    CLKEN_UNCONNECTED("207", ACCUM_2ND_PIPELINE_CE, ACCUMULATE, "accum_2nd_pipeline_clken", "ACCUMULATE"),
    HV_ROW("208",
           !s.is(SYSTOLIC) &&
               ((s.base && s.set(INPUT_SYSTOLIC_CE)) ||
                (s.rk2 && (s.set(INPUT_SYSTOLIC_CE) || (s.c(SUB) && s.set(SUB_SYSTOLIC_CE)) ||
                           (s.c(NEGATE) && s.set(NEGATE_SYSTOLIC_CE))))),
           ECUT_MAC_BAD_PARAM_W_COND, "input_systolic_clken or/and sub_systolic_reg or/and negate_systolic_reg",
           "\"no_reg\"", "parameter operation_mode is not set to \"m18x18_systolic\""),
    HV_ROW("209",
           s.is(SYSTOLIC) &&
               ((s.base && !s.set(INPUT_SYSTOLIC_CE)) ||
                (s.rk2 && (!s.set(INPUT_SYSTOLIC_CE) || (s.c(SUB) && !s.set(SUB_SYSTOLIC_CE)) ||
                           (s.c(NEGATE) && !s.set(NEGATE_SYSTOLIC_CE))))),
           ECUT_MAC_BAD_PARAM_W_COND, "input_systolic_clken or/and sub_systolic_reg or/and negate_systolic_reg",
           "share the same clock source of " CLOCK_ENABLES,
           "parameter operation_mode is set to \"m18x18_systolic\" with port sub or/and negate is enabled"),
    HV_ROW("210", s.is(SYSTOLIC) && !s.set(OUTPUT_CE), ECUT_MAC_BAD_PARAM_W_COND, "output_clken", CLOCK_ENABLES,
           MODE_SYSTOLIC),
    HV_ROW("211", used(s.in[ACCUMULATE]) && !s.set(OUTPUT_CE) && !s.is(FULL), ECUT_MAC_ACC_NO_OUTPUT_CLOCK),
    // Dynamic chain disables and test ports
    HV_ROW("213", used(s.in[DISABLE_SCANIN]) && s.base && (s.is(PLUS36) || s.is(M27) || s.is(SUMOF4)),
           ECUT_MAC_PORT_CONNECTED_W_PARAM, "DISABLE_SCANIN", "operation_mode",
           "m18x18_plus36\" or \"m9x9_sumof4\" or \"m27x27"),
    HV_ROW("214", tied_to_vcc(s.in[DISABLE_SCANIN]) && s.b[AY_USE], WCUT_MAC_PORT_DISABLE_CHAIN_CONNECTED_VCC,
           "DISABLE_SCANIN"),
    HV_ROW("215", s.c(DISABLE_CHAINOUT) && s.is(FULL), ECUT_MAC_PORT_CONNECTED_W_PARAM, "DISABLE_CHAINOUT",
           "operation_mode", "m18x18_full"),
    HV_ROW("216",
           tied_to_vcc(s.in[DISABLE_CHAINOUT]) && s.c(CHAINOUT) &&
               is_port_type(s.out[CHAINOUT].first_fanout, DB_CHAININ) &&
               s.out[CHAINOUT].first_fanout_atom != s.head.atom,
           WCUT_MAC_PORT_DISABLE_CHAIN_CONNECTED_VCC, "DISABLE_CHAINOUT"),
    HV_ROW("217", (s.c(DFXLFSRENA) || s.c(DFXMISRENA)) && !dfx_ports_enabled(), ECUT_MAC_INTERNAL_PORT_CONNECTED,
           "DFXLFSRENA or DFXMISRENA"),
    // Register timing levels
    HV_ROW("224a",
           s.set(INPUT_PIPELINE_CE) && !s.set(SECOND_PIPELINE_CE) &&
               !(s.any_data_clken_set() && (s.may == PRE || (s.max == COEF && s.set(OUTPUT_CE)))),
           ECUT_MAC_INPUT_PIPELINE_REG_TIMING_LEVEL),
    TIMING_PAIR("225", ACCUMULATE, INPUT_PIPELINE_CE, ACCUM_PIPELINE_CE, ECUT_MAC_ACCUM_PIPELINE_REG_TIMING_LEVEL),
    TIMING_PAIR("226", LOADCONST, INPUT_PIPELINE_CE, LOAD_CONST_PIPELINE_CE,
                ECUT_MAC_LOADCONST_PIPELINE_REG_TIMING_LEVEL),
    HV_ROW("227a",
           s.set(SECOND_PIPELINE_CE) &&
               (!s.any_data_clken_set() || (!(s.may == INPUT && s.max == INPUT) && !s.set(INPUT_PIPELINE_CE) &&
                                            s.set(OUTPUT_CE))),
           ECUT_MAC_SECOND_PIPELINE_REG_TIMING_LEVEL),
    TIMING_PAIR("228", ACCUMULATE, SECOND_PIPELINE_CE, ACCUM_2ND_PIPELINE_CE,
                ECUT_MAC_ACCUM_SECOND_PIPELINE_REG_TIMING_LEVEL),
    TIMING_PAIR("229", LOADCONST, SECOND_PIPELINE_CE, LOAD_CONST_2ND_PIPELINE_CE,
                ECUT_MAC_LOADCONST_SECOND_PIPELINE_REG_TIMING_LEVEL),
    // Clock enables that "m18x18_full" forbids
    HV_ROW("231", s.is(FULL) && s.set(SUB_CE), ECUT_MAC_BAD_PARAM_W_COND, "sub_clken", "no_reg", MODE_FULL),
    HV_ROW("232", s.is(FULL) && s.set(NEGATE_CE), ECUT_MAC_BAD_PARAM_W_COND, "negate_clken", "no_reg", MODE_FULL),
    HV_ROW("233", s.is(FULL) && s.set(ACCUMULATE_CE), ECUT_MAC_BAD_PARAM_W_COND, "accumulate_clken", "no_reg",
           MODE_FULL),
    HV_ROW("234", s.is(FULL) && s.set(LOAD_CONST_CE), ECUT_MAC_BAD_PARAM_W_COND, "load_const_clken", "no_reg",
           MODE_FULL),
    // The dynamic chain-out port is not supported (its message names nothing, not even the atom).
    {"disable_chainout", [](const HV& s, int) -> bool { return s.c(DISABLE_CHAINOUT); }, 0,
     &make<&make_ECUT_MAC_UNSUPPORT_PORT_FOR_HV_RK>, {}},

    // ---- The RK families: the third multiplier pair, "m9x9_sumof6" and "complex_mult" ----
    RK_ROW("1",
           s.rk && s.is(SUMOF6) &&
               (!s.c(AX) || !s.c(AY) || !s.c(BX) || !s.c(BY) || !s.c(CX) || !s.c(CY) || !s.c(DX) || !s.c(DY) ||
                !s.c(EX) || !s.c(EY) || !s.c(FX) || !s.c(FY)),
           ECUT_MAC_ILLEGAL_DATA_CONNECTION, "AX, AY, BX, BY, CX, CY, DX, DY, EX, EY, FX and FY"),
    RK_ROW("2",
           s.rk && !s.is(SUMOF6) &&
               (s.c(CX) || s.c(CY) || s.c(DX) || s.c(DY) || s.c(EX) || s.c(EY) || s.c(FX) || s.c(FY)),
           ECUT_MAC_PORT_CONNECTED_W_PARAM, "CX, CY, DX,DY, EX, EY, FX and FY", "operation_mode",
           "\"" FIVE_MODES_FULL_FIRST),
    RK_SUMOF6_WIDTH("3", AX_W, S_MAX, "ax_width", "signed_max"),
    RK_SUMOF6_WIDTH("5", AY_W, S_MAY, "ay_scan_in_width", "signed_may"),
    RK_SUMOF6_WIDTH("7", BX_W, S_MBX, "bx_width", "signed_mbx"),
    RK_SUMOF6_WIDTH("9", BY_W, S_MBY, "by_width", "signed_mby"),
    RK_SUMOF6_WIDTH("11", CX_W, S_MCX, "cx_width", "signed_mcx"),
    RK_SUMOF6_WIDTH("13", CY_W, S_MCY, "cy_width", "signed_mcy"),
    RK_SUMOF6_WIDTH("15", DX_W, S_MDX, "dx_width", "signed_mdx"),
    RK_SUMOF6_WIDTH("17", DY_W, S_MDY, "dy_width", "signed_mdy"),
    RK_SUMOF6_WIDTH("19", EX_W, S_MEX, "ex_width", "signed_mex"),
    RK_SUMOF6_WIDTH("21", EY_W, S_MEY, "ey_width", "signed_mey"),
    RK_SUMOF6_WIDTH("23", FX_W, S_MFX, "fx_width", "signed_mfx"),
    RK_SUMOF6_WIDTH("25", FY_W, S_MFY, "fy_width", "signed_mfy"),
    RK_ROW("27",
           s.rk && !s.is(SUMOF6) &&
               (s.u[CX_W] != 0 || s.u[CY_W] != 0 || s.u[DX_W] != 0 || s.u[DY_W] != 0 || s.u[EX_W] != 0 ||
                s.u[EY_W] != 0 || s.u[FX_W] != 0 || s.u[FY_W] != 0),
           ECUT_MAC_BAD_PARAM_W_COND,
           "cx_width, cy_width, dx_width, dy_width, ex_width, ey_width, fx_width and fy_width", "set to 0",
           FIVE_MODES),
    RK_ROW("28",
           s.rk && !s.is(SUMOF6) &&
               (s.b[S_MCX] || s.b[S_MCY] || s.b[S_MDX] || s.b[S_MDY] || s.b[S_MEX] || s.b[S_MEY] || s.b[S_MFX] ||
                s.b[S_MFY]),
           ECUT_MAC_BAD_PARAM_W_COND,
           "signed_mcx, signed_mcy, signed_mdx, signed_mdy, signed_mex, signed_mey, signed_mfx and signed_mfy",
           "false", FIVE_MODES_M27_FIRST),
    RK_SUMOF6_SIGN_PAIR("29", S_MBX, S_MAX, "signed_mbx", "signed_max"),
    RK_SUMOF6_SIGN_PAIR("30", S_MBY, S_MAY, "signed_mby", "signed_may"),
    RK_SUMOF6_SIGN_PAIR("31", S_MDX, S_MCX, "signed_mdx", "signed_mcx"),
    RK_SUMOF6_SIGN_PAIR("32", S_MDY, S_MCY, "signed_mdy", "signed_mcy"),
    RK_SUMOF6_SIGN_PAIR("33", S_MFX, S_MEX, "signed_mfx", "signed_mex"),
    RK_SUMOF6_SIGN_PAIR("34", S_MFY, S_MEY, "signed_mfy", "signed_mey"),
    RK_ROW("35", s.rk && rk_feature_mode(s) && (s.may == PRE || s.mby == PRE), ECUT_MAC_FEATURE_NOT_SUPPORTED_W_PARAM,
           "preadder", "operation_mode", RK_FEATURE_MODES, "operand_source_may and operand_source_mby", "input"),
    RK_ROW("36", s.rk && rk_feature_mode(s) && (s.max == COEF || s.mbx == COEF),
           ECUT_MAC_FEATURE_NOT_SUPPORTED_W_PARAM, "coefficient", "operation_mode", RK_FEATURE_MODES,
           "operand_source_max and operand_source_mbx", "input"),
    RK_ROW("37", s.rk && rk_feature_mode(s) && (s.b[AY_USE] || s.b[BY_USE]), ECUT_MAC_FEATURE_NOT_SUPPORTED_W_PARAM,
           "scan chain", "operation_mode", RK_FEATURE_MODES, "ay_use_scan_in and by_use_scan_in", "false"),
    RK_ROW("38", s.rk && rk_feature_mode(s) && s.c(SCANOUT), ECUT_MAC_PORT_CONNECTED_W_PARAM, "SCANOUT",
           "operation_mode", RK_FEATURE_MODES),
    RK_ROW("39",
           s.rk && (s.is(PLUS36) || s.is(M27) || s.is(SUMOF6) || s.is(CMPLX)) && (s.b[DELAY_AY] || s.b[DELAY_BY]),
           ECUT_MAC_BAD_PARAM_W_COND, "delay_scan_out_ay and delay_scan_out_by", "false",
           "parameter operation_mode is set to \"m27x27\" or \"m18x18_plus36\" or \"m9x9_sumof6\" or "
           "\"complex_mult\""),
    RK_ROW("40", s.rk && (s.is(FULL) || s.is(SUMOF6) || s.is(CMPLX)) && s.negate_used(),
           ECUT_MAC_PORT_CONNECTED_W_PARAM, "NEGATE", "operation_mode",
           "\"m18x18_full\" or \"m9x9_sumof6\" or \"complex_mult\""),
    RK_ROW("41", s.rk && (s.is(FULL) || s.is(M27) || s.is(SUMOF6)) && used(s.in[SUB]), ECUT_MAC_PORT_CONNECTED_W_PARAM,
           "SUB", "operation_mode", "\"m18x18_full\" or \"m27x27\" or \"m9x9_sumof6\""),
    RK_SUMOF6_CLKEN_PAIR("42", BX_CE, AX_CE, "bx_clken", "ax_clken"),
    RK_SUMOF6_CLKEN_PAIR("43", BY_CE, AY_CE, "by_clken", "ay_scan_in_clken"),
    RK_SUMOF6_CLKEN_PAIR("44", DX_CE, CX_CE, "dx_clken", "cx_clken"),
    RK_SUMOF6_CLKEN_PAIR("45", DY_CE, CY_CE, "dy_clken", "cy_clken"),
    RK_SUMOF6_CLKEN_PAIR("46", FX_CE, EX_CE, "fx_clken", "ex_clken"),
    RK_SUMOF6_CLKEN_PAIR("47", FY_CE, EY_CE, "fy_clken", "ey_clken"),
    RK_ROW("48",
           used(s.in[DISABLE_SCANIN]) && (s.is(PLUS36) || (s.rk && (s.is(SUMOF6) || s.is(CMPLX))) || s.is(M27)),
           ECUT_MAC_PORT_CONNECTED_W_PARAM, "DISABLE_SCANIN", "operation_mode",
           "\"m18x18_plus36\" or \"m9x9_sumof6\" or \"complex_mult\" or \"m27x27\""),
    RK_CLKEN_UNCONNECTED("49", EX_CE, EX, "ex_clken", "EX"),
    RK_CLKEN_UNCONNECTED("50", EY_CE, EY, "ey_clken", "EY"),
    RK_CLKEN_UNCONNECTED("51", FX_CE, FX, "fx_clken", "FX"),
    RK_CLKEN_UNCONNECTED("52", FY_CE, FY, "fy_clken", "FY"),
    RK_ROW("53",
           s.rk && s.is(CMPLX) &&
               (!s.set(AY_CE) || !s.set(AX_CE) || !s.set(BY_CE) || !s.set(BX_CE) || !s.set(INPUT_PIPELINE_CE) ||
                !s.set(SECOND_PIPELINE_CE) || !s.set(OUTPUT_CE) || !s.set(SUB_CE)),
           ECUT_MAC_REG_NOT_ENABLE, "operation mode is set to \"complex_mult\""),
    RK_CMPLX_WIDTH("55", AY_W, S_MAY, "ay_scan_in_width", "signed_may"),
    RK_CMPLX_WIDTH("57", AX_W, S_MAX, "ax_width", "signed_max"),
    RK_CMPLX_WIDTH("59", BX_W, S_MBX, "bx_width", "signed_mbx"),
    RK_CMPLX_WIDTH("61", BY_W, S_MBY, "by_width", "signed_mby"),
    RK_ROW("62", s.rk && s.is(CMPLX) && (!s.c(AX) || !s.c(AY) || !s.c(BX) || !s.c(BY)),
           ECUT_MAC_ILLEGAL_DATA_CONNECTION, "AX, AY, BX and BY"),
    RK_ROW("63", s.rk && s.is(CMPLX) && used(s.in[ACCUMULATE]), ECUT_MAC_PORT_CONNECTED_W_PARAM, "ACCUMULATE",
           "operation_mode", "complex_mult"),
    RK_ROW("64", s.rk && s.is(CMPLX) && used(s.in[LOADCONST]), ECUT_MAC_PORT_CONNECTED_W_PARAM, "LOADCONST",
           "operation_mode", "complex_mult"),
    RK_ROW("65", s.rk && s.is(CMPLX) && wide(s.u[RESULT_A_W], 33), ECUT_MAC_BAD_PARAM_W_COND, "result_a_width",
           "between 1 and 33", MODE_CMPLX),
    RK_ROW("66", s.rk && s.is(CMPLX) && wide(s.u[RESULT_B_W], 33), ECUT_MAC_BAD_PARAM_W_COND, "result_b_width",
           "between 1 and 33", MODE_CMPLX),
    // A mode the family's block does not have; the base family's clause reports without the switch.
    {"leg_rk_67", [](const HV& s, int) -> bool { return s.rk && s.is(SUMOF4); }, 0,
     &make<&make_ECUT_CUT_MAC_UNSUPPORTED_MODE>, {},
     [](const HV& s, int) -> bool { return s.base && (s.is(SUMOF6) || s.is(CMPLX)); }},
    RK_ROW("68", s.rk && s.is(CMPLX) && (!s.b[S_MAX] || !s.b[S_MAY] || !s.b[S_MBX] || !s.b[S_MBY]),
           ECUT_MAC_BAD_PARAM_W_COND, "signed_max,signed_may,signed_mbx,signed_mby", "true", MODE_CMPLX),
    RK_ROW("69", s.rk && s.is(CMPLX) && !s.c(SUB), ECUT_MAC_PORT_UNCONNECTED_W_PARAM, "sub", "operation_mode",
           "complex_mult"),
    RK_ROW("70",
           s.rk && s.is(SUMOF6) &&
               (!s.b[S_MAX] || !s.b[S_MAY] || !s.b[S_MBX] || !s.b[S_MBY] || !s.b[S_MCX] || !s.b[S_MCY] ||
                !s.b[S_MDX] || !s.b[S_MDY] || !s.b[S_MEX] || !s.b[S_MEY] || !s.b[S_MFX] || !s.b[S_MFY]),
           ECUT_MAC_BAD_PARAM_W_COND,
           "signed_max, signed_may, signed_mbx, signed_mby, signed_mcx, signed_mcy, signed_mdx, signed_mdy, "
           "signed_mex, signed_mey, signed_mfx, signed_mfy",
           "true", "parameter operation_mode is set to 9x9_sumof6"),
    RK_ROW("71", s.is(CMPLX) && s.clear_type == CDB_MAC_CLEAR_TYPE_SCLR, ECUT_MAC_BAD_PARAM_W_COND, "clear_type",
           "\"aclr\" or \"none\"", MODE_CMPLX),
    RK_ROW("72", s.rk2 && s.is(SYSTOLIC) && s.b[CHAINADDER] && s.in[CHAININ].connected != 64,
           ECUT_MAC_INVALID_SYSTOLIC_CHAIN_WIDTH, "CHAININ", "64", "m18x18_systolic"),
    RK_ROW("73",
           s.rk2 && s.is(SYSTOLIC) &&
               ((s.c(SUB) && s.differ(SUB_SYSTOLIC_CE, INPUT_SYSTOLIC_CE)) ||
                (s.c(NEGATE) && s.differ(NEGATE_SYSTOLIC_CE, INPUT_SYSTOLIC_CE))),
           ECUT_MAC_BAD_PARAM_W_COND, "sub_systolic_reg or negate_systolic_reg",
           "set to same value as input_systolic_clken", MODE_SYSTOLIC),
};

}  // namespace

// The block-wide width checks of CUT_MAC_COMMON_UTIL::is_legal are not called from here; rules 24
// to 31 compare connected bits with the width parameters instead. The atom is read into the
// snapshot, the snapshot is run through k_rows, and the verdict of the rule loop is returned
// unchanged.
bool CUT_MAC_HV_COMMON_UTIL::is_legal(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac) {
  // Only the atom form is handled: a non-null sgate_mac is a failure of the caller and not a
  // finding about the design.
  if (sgate_mac != nullptr) CUT_MAC_FAIL("Unhandled");
  // The switch defaults to on. With it off each atom passes, and the test comes before
  // take_snapshot so that no atom is read for nothing.
  static const platform::CFG_CACHED_BOOL s_check("cut_perform_mac_legality_check", true);
  if (!s_check.get()) return true;
  // Local to the call, so nothing carries over from one atom to the next; it has to stay alive
  // until the rule loop has finished with it.
  HV snapshot;
  take_snapshot(atom_mac, &snapshot);
  // The prefix and a row's label together name its switch: rule 24 is turned off by
  // cut_skip_legality_dsp_leg_hv_24, and the chain-out rule, whose label has no leg_ part, by
  // cut_skip_legality_dsp_disable_chainout. Renaming a label therefore renames its switch.
  return run_rule_table<HV>(snapshot, k_rows, "cut_skip_legality_dsp_", LOCATING_SINK<CUT_MAC_COMMON_UTIL>(*this));
}

