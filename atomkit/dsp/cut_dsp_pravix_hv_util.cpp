// The numbered legality rules of the RK line's DSP-pravix block: the snapshot of one atom and the
// rule table, evaluated by the shared rule loop.
#include "atomkit/dsp/cut_dsp_pravix_rules.h"
#include "cut_msg_factories.h"

using namespace cut_dsp_rules;
using namespace cut_dsp_pravix;

namespace {

// Short names for the rule conditions. The Pelgar rules use TENSOR_FP and TENSOR_FXP too, but bind
// them to other constants, so these must stay inside the unnamed namespace.
enum : int {
  TENSOR_FP = CDB_RK_DSP_PRAVIX_DSP_MODE_TENSOR_FP,
  TENSOR_FXP = CDB_RK_DSP_PRAVIX_DSP_MODE_TENSOR_FXP,
  TENSOR_FP_ACC = CDB_RK_DSP_PRAVIX_DSP_MODE_TENSOR_FP_ACC,
};

// What the rule conditions read about one atom: the shared part from PV_COMMON plus the settings
// only this table needs. A new rule that needs another attribute gets a field here and a line in
// take_snapshot.
struct RK : PV_COMMON {
  int side_feed_ctrl = 0, chain_tensor = 0;
  // Zero is both the default and a meaningful value in cascade_loop, so that test is valid only
  // after take_snapshot has stored the real id.
  unsigned id = 0;

  // Rules 7 and 9 ask this so that they stay silent for a mode value outside the enumeration.
  bool known_mode() const { return mode >= 0 && mode < CDB_RK_DSP_PRAVIX_DSP_MODE_COUNT; }
  bool chain_output() const { return chain_tensor == CDB_DSP_PRAVIX_TENSOR_CHAIN_OUTPUT; }
  // Clauses (1) to (3) of the rules on a cascade that loops back: CASCADE_DATA_OUT connected and
  // first feeding this atom (or the atom is the netlist's first), and CASCADE_DATA_IN connected.
  bool cascade_loop() const {
    // For atom 0 the first fanout does not matter: if its cascade output goes to atom 5 and its
    // cascade input is connected, this is still true. Rules 8b and 8a_test6 then divide the case
    // by whether the cascade input comes from the atom itself.
    return cascade_data_out.connected && (cascade_data_out.first_fanout_atom == head.atom || id == 0) &&
           cascade_data_in.connected;
  }
};

// The shared part is read by take_common, as for Pelgar; only the RK settings are added here. Each
// enum is kept as a plain int for comparison with the CDB constants.
void take_snapshot(const CDB_ATOM_NODE* atom, RK* s) {
  take_common(atom, s);
  s->side_feed_ctrl = cut_mac::get_enum(atom, CGA_ENUM_DSP_SIDE_FEED_CTRL);
  s->chain_tensor = cut_mac::get_enum(atom, CGA_ENUM_DSP_CHAIN_TENSOR);
  s->id = atom->get_id();
}

// Builds one row. The condition describes the violation, not the legal state, and must refer to
// the snapshot as s, the lambda's parameter; the lambda captures nothing. The id is pasted onto
// make_ to pick the message factory, and the remaining arguments are that message's texts. For
// example, a TENSOR_FP_ACC atom with a DATA_IN width of 96 meets the condition of rule 13, which
// wants 64, while rules 14 and 15 want 96 but apply to the other two modes.
#define RULE(label, cond, id, ...) \
  {label, [](const RK& s, int) -> bool { return cond; }, 0, &make<&make_##id>, {__VA_ARGS__}}

// Rules 8b and 8a_test6 run before rule 8; the labels 4 and 5 each name two rules, the second pair
// at the end of the list.
const ROW<RK> k_rows[] = {
    RULE("1", s.side_feed_ctrl == CDB_DSP_PRAVIX_ON && s.is(TENSOR_FP_ACC), ECUT_MAC_FEATURE_NOT_SUPPORTED_W_PARAM,
         "dsp_side_feed_ctrl", "dsp_mode", "TENSOR_FP_ACC", "dsp_mode", "TENSOR_FP,TENSOR_FXP"),
    RULE("2", s.fp32_sub_en == CDB_DSP_PRAVIX_ON && s.is(TENSOR_FXP), ECUT_MAC_FEATURE_NOT_SUPPORTED_W_PARAM,
         "dsp_fp32_sub_en", "dsp_mode", "TENSOR_FXP", "dsp_mode", "TENSOR_FP,TENSOR_FP_ACC"),
    RULE("3", s.load_bb_one.used() && s.is(TENSOR_FP_ACC), ECUT_MAC_PORT_CONNECTED_W_PARAM, "LOAD_BB_ONE", "dsp_mode",
         "TENSOR_FP_ACC"),
    RULE("4", s.load_bb_two.used() && s.is(TENSOR_FP_ACC), ECUT_MAC_PORT_CONNECTED_W_PARAM, "LOAD_BB_TWO", "dsp_mode",
         "TENSOR_FP_ACC"),
    RULE("5", s.load_buf_sel.used() && s.is(TENSOR_FP_ACC), ECUT_MAC_PORT_CONNECTED_W_PARAM, "LOAD_BUF_SEL",
         "dsp_mode", "TENSOR_FP_ACC"),
    RULE("6", s.shared_exponent.used() && !s.is(TENSOR_FP), ECUT_MAC_PORT_CONNECTED_W_PARAM, "SHARED_EXPONENT",
         "dsp_mode", "TENSOR_FP_ACC , TENSOR_FXP"),
    RULE("7", !s.clk.connected && s.known_mode(), ECUT_MAC_PORT_UNCONNECTED_W_PARAM, "CLK", "dsp_mode",
         "TENSOR_FP, TENSOR_FXP, TENSOR_FP_ACC"),
    RULE("8b", s.cascade_loop() && s.cascade_data_in.source_atom != s.head.atom,
         ECUT_DSP_PRAVIX_CASCADE_DATA_OUT_NOT_CONNECT_CASCADE_DATA_IN),
    RULE("8a_test6", s.cascade_loop() && s.cascade_data_in.source_atom == s.head.atom,
         ECUT_DSP_PRAVIX_CASCADE_DATA_OUT_NOT_CONNECT_CASCADE_DATA_IN),
    RULE("8",
         s.cascade_data_out.connected && !(feeds_same_type(s.head.atom, s.cascade_data_out, DB_IPORT_CASCADE_DATA_IN) &&
                                           s.cascade_data_out.single_atom),
         ECUT_DSP_PRAVIX_CASCADE_DATA_OUT_NOT_CONNECT_CASCADE_DATA_IN),
    RULE("9",
         s.chain_output() && !driven_by_same_type(s.head.atom, s.cascade_data_in, DB_OPORT_CASCADE_DATA_OUT) &&
             s.known_mode(),
         ECUT_DSP_PRAVIX_CASCADE_DATA_IN_NOT_CONNECT_CASCADE_DATA_OUT),
    RULE("10", s.chain_output() && !s.cascade_data_in.used(), ECUT_DSP_PRAVIX_PORT_CONNECTED_W_PARAM,
         "CASCADE_DATA_IN", "dsp_chain_tensor", "TENSOR_CHAIN_OUTPUT"),
    RULE("11", s.cascade_data_out.connected && s.cascade_data_out.fanouts != 1, ECUT_MAC_PORT_FANOUT_EXCEED_ONE,
         "CASCADE_DATA_OUT"),
    RULE("13", s.is(TENSOR_FP_ACC) && s.data_in_width != 64, ECUT_MAC_BAD_PORT_WIDTH_W_PARAM, "DATA_IN", "64",
         "DSP_MODE", "TENSOR_FP_ACC"),
    RULE("14", s.is(TENSOR_FP) && s.data_in_width != 96, ECUT_MAC_BAD_PORT_WIDTH_W_PARAM, "DATA_IN", "96", "DSP_MODE",
         "TENSOR_FP"),
    RULE("15", s.is(TENSOR_FXP) && s.data_in_width != 96, ECUT_MAC_BAD_PORT_WIDTH_W_PARAM, "DATA_IN", "96",
         "DSP_MODE", "TENSOR_FXP"),
    RULE("16", s.is(TENSOR_FP) && s.shared_exponent_width != 8, ECUT_MAC_BAD_PORT_WIDTH_W_PARAM, "SHARED_EXPONENT",
         "8", "DSP_MODE", "TENSOR_FP"),
    RULE("18", !s.load_bb_one.connected && (s.is(TENSOR_FP) || s.is(TENSOR_FXP)), ECUT_MAC_PORT_UNCONNECTED_W_PARAM,
         "LOAD_BB_ONE", "dsp_mode", "TENSOR_FP or TENSOR_FXP"),
    RULE("4", !s.load_bb_two.connected && (s.is(TENSOR_FP) || s.is(TENSOR_FXP)), ECUT_MAC_PORT_UNCONNECTED_W_PARAM,
         "LOAD_BB_TWO", "dsp_mode", "TENSOR_FP or TENSOR_FXP"),
    RULE("5", !s.load_buf_sel.connected && (s.is(TENSOR_FP) || s.is(TENSOR_FXP)), ECUT_MAC_PORT_UNCONNECTED_W_PARAM,
         "LOAD_BUF_SEL", "dsp_mode", "TENSOR_FP or TENSOR_FXP"),
};

}  // namespace

bool CUT_DSP_PRAVIX_HV_UTIL::is_legal(const CDB_ATOM_NODE* atom) const {
  // No atom means nothing to object to, so null is legal and take_snapshot never sees it.
  if (atom == nullptr) return true;
  RK snapshot;
  take_snapshot(atom, &snapshot);
  // Labels such as 1 and 8 occur in the Pelgar table as well; the prefix ending in rk_ tells the
  // two sets apart. The snapshot is a local that outlives the loop, so conditions can read it by
  // reference.
  return run_rule_table<RK>(snapshot, k_rows, "cut_skip_legality_dsppravix_leg_rk_", PV_SINK(*this));
}
