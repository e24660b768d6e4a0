// The numbered legality rules of the Pelgar DSP-pravix block: the snapshot of one atom and the rule
// table, evaluated by the shared rule loop.
#include "atomkit/dsp/cut_dsp_pravix_rules.h"
#include "cut_msg_factories.h"

using namespace cut_dsp_rules;
using namespace cut_dsp_pravix;

namespace {

// Modes of the Pelgar block under the names the conditions use. The sets in PV sort these fourteen
// into two groups, so a new mode needs a place there as well as in the message texts.
enum : int {
  TENSOR_FP = CDB_DSP_PRAVIX_DSP_MODE_TENSOR_FP,
  VECTOR_FP = CDB_DSP_PRAVIX_DSP_MODE_VECTOR_FP,
  SCALAR_8X8 = CDB_DSP_PRAVIX_DSP_MODE_SCALAR_8X8,
  SCALAR_BF16 = CDB_DSP_PRAVIX_DSP_MODE_SCALAR_BF16,
  SCALAR_BF24 = CDB_DSP_PRAVIX_DSP_MODE_SCALAR_BF24,
  SCALAR_FP32 = CDB_DSP_PRAVIX_DSP_MODE_SCALAR_FP32,
  TENSOR_ACC_BF24 = CDB_DSP_PRAVIX_DSP_MODE_TENSOR_ACC_BF24,
  TENSOR_ACC_FP32_ONE = CDB_DSP_PRAVIX_DSP_MODE_TENSOR_ACC_FP32_ONE,
  TENSOR_ACC_FP32_TWO = CDB_DSP_PRAVIX_DSP_MODE_TENSOR_ACC_FP32_TWO,
  SCALAR_SWITCH_MODE = CDB_DSP_PRAVIX_DSP_MODE_SCALAR_SWITCH_MODE,
  TENSOR_FXP = CDB_DSP_PRAVIX_DSP_MODE_TENSOR_FXP,
  VECTOR_FXP = CDB_DSP_PRAVIX_DSP_MODE_VECTOR_FXP,
  TENSOR_ACC_FXP_ONE = CDB_DSP_PRAVIX_DSP_MODE_TENSOR_ACC_FXP_ONE,
  TENSOR_ACC_FXP_TWO = CDB_DSP_PRAVIX_DSP_MODE_TENSOR_ACC_FXP_TWO,
};

// Extends the shared snapshot with what only Pelgar rules read: the weight cascade, FEED_SEL,
// MODE_SWITCH and two settings.
struct PV : PV_COMMON {
  int sel_int4 = 0, cascade = 0;
  // Rule 5_a goes beyond the summary of feed_sel and queries bits 0 and 1 through its term.
  PV_IN cascade_weight_in, feed_sel, mode_switch;
  PV_OUT cascade_weight_out;

  // Keeps rules 11 and 15 from firing on a mode value outside the enumeration.
  bool known_mode() const { return mode >= 0 && mode < CDB_DSP_PRAVIX_DSP_MODE_COUNT; }
  // The scalar and accumulating modes.
  bool in_set_s() const {
    // Eight modes. The fixed-point accumulating modes, TENSOR_ACC_FXP_ONE and TENSOR_ACC_FXP_TWO,
    // are not among them; they belong to in_set_t.
    return is(SCALAR_8X8) || is(SCALAR_BF16) || is(SCALAR_BF24) || is(SCALAR_FP32) || is(SCALAR_SWITCH_MODE) ||
           is(TENSOR_ACC_BF24) || is(TENSOR_ACC_FP32_ONE) || is(TENSOR_ACC_FP32_TWO);
  }
  // The eight modes above plus the two vector modes. SET_V_TEXT spells out the same ten for the
  // messages, so the two have to change together.
  bool in_set_v() const { return in_set_s() || is(VECTOR_FP) || is(VECTOR_FXP); }
  // The four modes left over from in_set_v. The two sets do not overlap, but they are not exact
  // opposites: a mode outside the enumeration is in neither, so the negated in_set_v of rule 5_a
  // accepts it while in_set_t does not.
  bool in_set_t() const { return is(TENSOR_FP) || is(TENSOR_FXP) || is(TENSOR_ACC_FXP_ONE) || is(TENSOR_ACC_FXP_TWO); }
  // On and off are tested separately, so a setting that equals neither constant matches neither.
  // The paired width rules 28 to 35 then both stay silent.
  bool sel_int4_on() const { return sel_int4 == CDB_DSP_PRAVIX_ON; }
  bool sel_int4_off() const { return sel_int4 == CDB_DSP_PRAVIX_OFF; }
};

// Reads every attribute and port once, before any rule runs, so the conditions mostly compare
// stored values. Ports the RK rules also use come from take_common; the weight cascade and the two
// select inputs are added here.
void take_snapshot(const CDB_ATOM_NODE* atom, PV* s) {
  take_common(atom, s);
  s->sel_int4 = cut_mac::get_enum(atom, CGA_ENUM_DSP_SEL_INT4);
  s->cascade = cut_mac::get_enum(atom, CGA_ENUM_DSP_CASCADE);
  s->cascade_weight_in = take_in(atom, DB_IPORT_CASCADE_WEIGHT_IN);
  s->feed_sel = take_in(atom, DB_IPORT_FEED_SEL);
  s->mode_switch = take_in(atom, DB_IPORT_MODE_SWITCH);
  s->cascade_weight_out = take_out(atom, DB_OPORT_CASCADE_WEIGHT_OUT);
}

// Same row layout as in the RK rules, but the condition sees a PV. A true condition means the rule
// is broken. Commas in a condition must stand inside parentheses, or the preprocessor would split
// it into further arguments.
#define RULE(label, cond, id, ...) \
  {label, [](const PV& s, int) -> bool { return cond; }, 0, &make<&make_##id>, {__VA_ARGS__}}
// Message text for in_set_v, shared by rules 4 to 8. Rule 3 covers the same modes but has its own
// wording, so a change to the set has to reach both texts.
#define SET_V_TEXT \
  "VECTOR_FP,VECTOR_FXP,SCALAR_8X8,SCALAR_BF16,SCALAR_BF24,SCALAR_FP32,SCALAR_SWITCH_MODE,TENSOR_ACC_BF24,TENSOR_ACC_FP32_ONE,TENSOR_ACC_FP32_TWO"
// Adds the width comparison to a mode condition. The condition is pasted without parentheses, so
// it may join tests with && but not with a top-level ||, which would bind more loosely than the
// added comparison. The width must be a plain number because it is also turned into message text:
// rule 19 with 48 fires for a SCALAR_8X8 atom whose DATA_IN is 96 wide and reports "48" as the
// width.
#define WIDTH_RULE(label, cond, width, text) \
  RULE(label, cond && s.data_in_width != width, ECUT_MAC_BAD_PORT_WIDTH_W_PARAM, "DATA_IN", #width, "DSP_MODE", text)

// Rules 1 and 2 tie settings to modes, 3 to 10 ports to modes, 11 requires the clock, 12 to 18
// check cascades, and the rest check widths. Weight cascade rules 12, 13 and 18 apply only to
// in_set_t, since rules 3 and 4 already object to those ports in the other modes: a weight output
// with two fanouts breaks rule 18 in TENSOR_FP but rule 4 in VECTOR_FP. Rule 15 exempts
// TENSOR_ACC_FP32_TWO and TENSOR_ACC_FXP_TWO from needing a matching cascade driver, yet rule 16
// still wants their CASCADE_DATA_IN used when the cascade is enabled.
const ROW<PV> k_rows[] = {
    RULE("1", s.sel_int4_on() && s.in_set_s(), ECUT_MAC_FEATURE_NOT_SUPPORTED_W_PARAM, "dsp_sel_int4", "dsp_mode",
         "SCALAR_8X8,SCALAR_BF16,SCALAR_BF24,SCALAR_FP32,TENSOR_ACC_BF24,TENSOR_ACC_FP32_ONE,TENSOR_ACC_FP32_TWO, or "
         "SCALAR_SWITCH_MODE",
         "dsp_mode", "TENSOR_FP,TENSOR_FXP,VECTOR_FP,VECTOR_FXP,TENSOR_ACC_FXP_ONE, or TENSOR_ACC_FXP_TWO"),
    RULE("2",
         s.fp32_sub_en == CDB_DSP_PRAVIX_ON && (s.is(SCALAR_8X8) || s.is(TENSOR_FXP) || s.is(VECTOR_FXP) ||
                                                s.is(TENSOR_ACC_FXP_ONE) || s.is(TENSOR_ACC_FXP_TWO)),
         ECUT_MAC_FEATURE_NOT_SUPPORTED_W_PARAM, "dsp_fp32_sub_en", "dsp_mode",
         "SCALAR_8X8,TENSOR_FXP,VECTOR_FXP,TENSOR_ACC_FXP_ONE, or TENSOR_ACC_FXP_TWO", "dsp_mode",
         "TENSOR_FP,VECTOR_FP,SCALAR_BF16,SCALAR_BF24,SCALAR_FP32,SCALAR_SWITCH_MODE,TENSOR_ACC_BF24,TENSOR_ACC_FP32_"
         "ONE, or TENSOR_ACC_FP32_TWO"),
    RULE("3", s.cascade_weight_in.used() && s.in_set_v(), ECUT_MAC_PORT_CONNECTED_W_PARAM, "CASCADE_WEIGHT_IN",
         "dsp_mode",
         "VECTOR_FP,VECTOR_FXP,SCALAR_8X8,SCALAR_BF16,SCALAR_BF24,SCALAR_FP32,SCALAR_SWITCH_MODE,TENSOR_ACC_BF24,"
         "TENSOR_ACC_FP32_ONE, or TENSOR_ACC_FP32_TWO"),
    RULE("4", s.cascade_weight_out.connected && s.in_set_v(), ECUT_MAC_PORT_CONNECTED_W_PARAM, "CASCADE_WEIGHT_OUT",
         "dsp_mode", SET_V_TEXT),
    RULE("5", s.feed_sel.used() && s.in_set_v(), ECUT_MAC_PORT_CONNECTED_W_PARAM, "FEED_SEL", "dsp_mode", SET_V_TEXT),
    RULE("5_a",
         CUT_DSP_PRAVIX_UTIL::port_is_connected(s.feed_sel.term, 0) &&
             CUT_DSP_PRAVIX_UTIL::port_is_vcc(s.feed_sel.term, 0) &&
             CUT_DSP_PRAVIX_UTIL::port_is_connected(s.feed_sel.term, 1) &&
             CUT_DSP_PRAVIX_UTIL::port_is_vcc(s.feed_sel.term, 1) && !s.in_set_v(),
         ECUT_MAC_PORT_CONNECTED_W_PARAM_CONST, "FEED_SEL", "dsp_mode", "TENSOR_FXP,TENSOR_ACC_FXP_ONE,TENSOR_ACC_FXP_TWO,TENSOR_FP"),
    RULE("6", s.load_bb_one.used() && s.in_set_v(), ECUT_MAC_PORT_CONNECTED_W_PARAM, "LOAD_BB_ONE", "dsp_mode",
         SET_V_TEXT),
    RULE("7", s.load_bb_two.used() && s.in_set_v(), ECUT_MAC_PORT_CONNECTED_W_PARAM, "LOAD_BB_TWO", "dsp_mode",
         SET_V_TEXT),
    RULE("8", s.load_buf_sel.used() && s.in_set_v(), ECUT_MAC_PORT_CONNECTED_W_PARAM, "LOAD_BUF_SEL", "dsp_mode",
         SET_V_TEXT),
    RULE("9", s.mode_switch.used() && !s.is(SCALAR_SWITCH_MODE), ECUT_MAC_PORT_CONNECTED_W_PARAM, "MODE_SWITCH",
         "dsp_mode",
         "TENSOR_FP,TENSOR_FXP,VECTOR_FP,VECTOR_FXP,SCALAR_8X8,SCALAR_BF16,SCALAR_BF24,SCALAR_FP32,TENSOR_ACC_BF24,"
         "TENSOR_ACC_FP32_ONE,TENSOR_ACC_FP32_TWO,TENSOR_ACC_FXP_ONE or TENSOR_ACC_FXP_TWO"),
    RULE("10", s.shared_exponent.used() && !s.is(TENSOR_FP), ECUT_MAC_PORT_CONNECTED_W_PARAM, "SHARED_EXPONENT",
         "dsp_mode",
         "SCALAR_SWITCH_MODE,TENSOR_FXP,VECTOR_FP,VECTOR_FXP,SCALAR_8X8,SCALAR_BF16,SCALAR_BF24,SCALAR_FP32,TENSOR_"
         "ACC_BF24,TENSOR_ACC_FP32_ONE,TENSOR_ACC_FP32_TWO,TENSOR_ACC_FXP_ONE or TENSOR_ACC_FXP_TWO"),
    RULE("11", !s.clk.connected && s.known_mode(), ECUT_MAC_PORT_UNCONNECTED_W_PARAM, "CLK", "dsp_mode",
         "TENSOR_FP,VECTOR_FP,SCALAR_8X8,SCALAR_BF16,SCALAR_BF24,SCALAR_FP32,TENSOR_ACC_BF24,TENSOR_ACC_FP32_ONE,"
         "TENSOR_ACC_FP32_TWO,SCALAR_SWITCH_MODE,TENSOR_FXP,VECTOR_FXP,TENSOR_ACC_FXP_ONE,TENSOR_ACC_FXP_TWO"),
    RULE("12",
         s.cascade_weight_out.connected &&
             !(feeds_same_type(s.head.atom, s.cascade_weight_out, DB_IPORT_CASCADE_WEIGHT_IN) &&
               s.cascade_weight_out.single_atom) &&
             s.in_set_t(),
         ECUT_DSP_PRAVIX_CASCADE_WEIGHT_OUT_NOT_CONNECT_CASCADE_WEIGHT_IN),
    RULE("13",
         s.cascade_weight_in.connected &&
             !driven_by_same_type(s.head.atom, s.cascade_weight_in, DB_OPORT_CASCADE_WEIGHT_OUT) && s.in_set_t(),
         ECUT_DSP_PRAVIX_CASCADE_WEIGHT_IN_NOT_CONNECT_CASCADE_WEIGHT_OUT),
    RULE("14",
         s.cascade_data_out.connected && !(feeds_same_type(s.head.atom, s.cascade_data_out, DB_IPORT_CASCADE_DATA_IN) &&
                                           s.cascade_data_out.single_atom),
         ECUT_DSP_PRAVIX_CASCADE_DATA_OUT_NOT_CONNECT_CASCADE_DATA_IN),
    RULE("15",
         s.cascade == CDB_DSP_PRAVIX_CASCADE_ENABLED &&
             !driven_by_same_type(s.head.atom, s.cascade_data_in, DB_OPORT_CASCADE_DATA_OUT) && s.known_mode() &&
             !s.is(TENSOR_ACC_FP32_TWO) && !s.is(TENSOR_ACC_FXP_TWO),
         ECUT_DSP_PRAVIX_CASCADE_DATA_IN_NOT_CONNECT_CASCADE_DATA_OUT),
    RULE("16", s.cascade == CDB_DSP_PRAVIX_CASCADE_ENABLED && !s.cascade_data_in.used(),
         ECUT_DSP_PRAVIX_PORT_CONNECTED_W_PARAM, "CASCADE_DATA_IN", "dsp_cascade", "CASCADE_ENABLED"),
    RULE("17", s.cascade_data_out.connected && s.cascade_data_out.fanouts != 1, ECUT_MAC_PORT_FANOUT_EXCEED_ONE,
         "CASCADE_DATA_OUT"),
    RULE("18", s.cascade_weight_out.connected && s.cascade_weight_out.fanouts != 1 && s.in_set_t(),
         ECUT_MAC_PORT_FANOUT_EXCEED_ONE, "CASCADE_WEIGHT_OUT"),
    WIDTH_RULE("19", s.is(SCALAR_8X8), 48, "SCALAR_8X8"),
    WIDTH_RULE("20", s.is(SCALAR_BF16), 96, "SCALAR_BF16"),
    WIDTH_RULE("21", s.is(SCALAR_BF24), 96, "SCALAR_BF24"),
    WIDTH_RULE("22", s.is(SCALAR_FP32), 64, "SCALAR_FP32"),
    WIDTH_RULE("23", s.is(TENSOR_ACC_BF24), 72, "TENSOR_ACC_BF24"),
    WIDTH_RULE("24", s.is(TENSOR_ACC_FP32_ONE), 64, "TENSOR_ACC_FP32_ONE"),
    WIDTH_RULE("25", s.is(SCALAR_SWITCH_MODE), 96, "SCALAR_SWITCH_MODE"),
    WIDTH_RULE("26", s.is(TENSOR_ACC_FXP_ONE), 96, "TENSOR_ACC_FXP_ONE"),
    WIDTH_RULE("27", s.is(TENSOR_ACC_FXP_TWO), 96, "TENSOR_ACC_FXP_TWO"),
    WIDTH_RULE("28", s.is(TENSOR_FP) && s.sel_int4_off(), 96, "TENSOR_FP"),
    WIDTH_RULE("29", s.is(TENSOR_FP) && s.sel_int4_on(), 96, "TENSOR_FP"),
    WIDTH_RULE("30", s.is(VECTOR_FP) && s.sel_int4_off(), 96, "VECTOR_FP"),
    WIDTH_RULE("31", s.is(VECTOR_FP) && s.sel_int4_on(), 96, "VECTOR_FP"),
    WIDTH_RULE("32", s.is(VECTOR_FXP) && s.sel_int4_off(), 96, "VECTOR_FXP"),
    WIDTH_RULE("33", s.is(VECTOR_FXP) && s.sel_int4_on(), 96, "VECTOR_FXP"),
    WIDTH_RULE("34", s.is(TENSOR_FXP) && s.sel_int4_off(), 96, "TENSOR_FXP"),
    WIDTH_RULE("35", s.is(TENSOR_FXP) && s.sel_int4_on(), 96, "TENSOR_FXP"),
    RULE("36", s.is(TENSOR_FP) && s.shared_exponent_width != 8, ECUT_MAC_BAD_PORT_WIDTH_W_PARAM, "SHARED_EXPONENT",
         "8", "DSP_MODE", "TENSOR_FP"),
};

}  // namespace

bool CUT_DSP_PRAVIX_PG_UTIL::is_legal(const CDB_ATOM_NODE* atom) const {
  // Null counts as legal, as in the RK check, and returns before anything is read from the atom.
  if (atom == nullptr) return true;
  // Built afresh for each call, so no state carries over from one atom to the next.
  PV snapshot;
  take_snapshot(atom, &snapshot);
  // The loop's result is the verdict. The sink is made from this object, and the pg_ prefix
  // separates these rule labels from the equal ones of the RK table.
  return run_rule_table<PV>(snapshot, k_rows, "cut_skip_legality_dsppravix_leg_pg_", PV_SINK(*this));
}
