// The Coriel register and logic-cell checks, reached through the checker's dispatch: per case a small
// netlist, the exact message ids in order, one text where it matters, and the verdict.
#include <gtest/gtest.h>

#include <functional>

#include "cut_msg_factories.h"
#include "legality_fixture.h"

namespace {

using legality_test::LEGALITY_TEST;
using platform::test::NETLIST_BUILDER;

// A register with a placement mode and every port of the register primitive.
CDB_ATOM_TYPE modal_ff_type() {
  // The static runs the registration once per process, on the first call. Later calls return the
  // same type, so the primitive's name is not registered a second time however many nets are
  // built.
  static const CDB_ATOM_TYPE type = [] {
    platform::WYS_DYNAMIC_PRIMITIVE p;
    p.name = "lgl_coriel_ff";
    p.element = "FF";
    p.basic_type = CDB_ATOM_FF_ENUM;
    // The modal kind goes with the placement mode that FF_NET sets on each register. The builder's
    // own register, used in the routing test, has no such mode and is not held to these rules.
    p.kinds = platform::detail::cdb_kind_set({CDB_KIND_FF, CDB_KIND_MODAL});
    p.ports = {{"d", DB_DATA_IN, 1, CVE_DODIWYG_PORT_INPUT},        {"clk", DB_CLOCK, 1, CVE_DODIWYG_PORT_INPUT},
               {"ena", DB_ENA, 1, CVE_DODIWYG_PORT_INPUT},          {"aclr", DB_CLEAR, 1, CVE_DODIWYG_PORT_INPUT},
               {"aload", DB_ALOAD, 1, CVE_DODIWYG_PORT_INPUT},      {"sclr", DB_IPORT_SCLEAR, 1, CVE_DODIWYG_PORT_INPUT},
               {"sload", DB_SLOAD, 1, CVE_DODIWYG_PORT_INPUT},      {"adatasdata", DB_ADATASDATA, 1, CVE_DODIWYG_PORT_INPUT},
               {"adata", DB_ADATA, 1, CVE_DODIWYG_PORT_INPUT},      {"q", DB_REG_OUT, 1, CVE_DODIWYG_PORT_OUTPUT}};
    return platform::wys_dynamic_atom_type(platform::wys_register_dynamic(p));
  }();
  return type;
}

CDB_ATOM_TYPE delay_chain_type() {
  // Registered once, in the same way as the register type above.
  static const CDB_ATOM_TYPE type = [] {
    platform::WYS_DYNAMIC_PRIMITIVE p;
    p.name = "lgl_coriel_delay_chain";
    p.element = "GENERIC";
    p.basic_type = CDB_ATOM_INPUT_DELAY_CHAIN_ENUM;
    // The kind is what marks this atom as a delay chain. The case with an input register fed by
    // one expects it to be accepted as a source, where a LUT is refused.
    p.kinds = platform::detail::cdb_kind_set({CDB_KIND_DELAY_CHAIN});
    p.ports = {{"datain", DB_DATA_IN, 1, CVE_DODIWYG_PORT_INPUT}, {"dataout", DB_DATA_OUT, 1, CVE_DODIWYG_PORT_OUTPUT}};
    return platform::wys_dynamic_atom_type(platform::wys_register_dynamic(p));
  }();
  return type;
}

struct FF_NET {
  // The atoms below belong to this netlist, so each FF_NET is a closed world of its own and the
  // pointers are good only as long as it lives.
  NETLIST_BUILDER b{"top"};
  CDB_ATOM_NODE* ff = nullptr;
  CDB_ATOM_NODE* sig = nullptr;  // a LUT whose output drives whatever a case wires
  CDB_ATOM_NODE* obuf = nullptr;

  explicit FF_NET(const char* mode) {
    ff = b.atom(modal_ff_type(), "f",
                {{DB_DATA_IN, 0}, {DB_CLOCK, 0}, {DB_ENA, 0}, {DB_CLEAR, 0}, {DB_ALOAD, 0}, {DB_IPORT_SCLEAR, 0},
                 {DB_SLOAD, 0}, {DB_ADATASDATA, 0}, {DB_ADATA, 0}},
                {{DB_REG_OUT, 0}});
    // The mode selects the set of rules the checker applies. It is passed on as plain text, so a
    // case can also give a mode that no rule knows.
    ff->cast_to_dynamic()->set_mode(mode);
    sig = b.lut("sig", 1);
    // The buffer has separate inputs for data, output enable and termination control, because the
    // IO modes differ in which of them the register's output may drive.
    obuf = b.atom(CDB_ATOM_DRAVON_IO_OBUF_ENUM, "obuf",
                  {{DB_OBUF_IN, 0}, {DB_OUTPUT_ENABLE, 0}, {DB_DYNAMIC_TERMINATION_CONTROL_IN, 0}}, {{DB_BUFFER_OUT, 0}});
  }
  // All ports of a case are fed from the one LUT, so clock and data may share a source. The
  // expected results depend on which ports are connected and not on what the signal does.
  void drive(DB_INPUT_PORT_TYPE port) { b.wire(sig, DB_COMB_OUT, ff, port); }
  void q_to(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) { b.wire(ff, DB_REG_OUT, atom, port); }
};

// The verdict is stored apart from the ids because the two do not always go together: some
// findings are posted and still leave the register legal.
struct FF_CASE {
  const char* name;
  const char* mode;
  std::function<void(FF_NET&)> setup;
  std::vector<unsigned> ids;
  bool legal;
};

class CorielLegalityTest : public LEGALITY_TEST {
 protected:
  // A new checker for each call, so the same atom can be run again under other switches or another
  // family without anything carried over from the checker.
  bool run(CDB_ATOM_NODE* atom, DEV_FAMILY_ENUM family = DEV_FAMILY_DRAVON) {
    CUT_ATOM_LEGALITY checker(family);
    return checker.check_atom(atom, KVTGEN_FLOW_TYPE_MAPPER);
  }
};

// The mode decides what is allowed. LAB and HLE registers need a clock once d or ena is really
// driven, LUT_FF registers may not use sload, aload or adata, and ZELO has no rule. The IO modes
// add what the register may connect to: a data input must come from an input buffer or delay
// chain, and an output must reach the matching input of an output buffer.
TEST_F(CorielLegalityTest, RegisterTable) {
  // Setups join their calls with the comma operator, which runs them from left to right. Each row
  // wires just enough to reach one rule, so a clock is driven wherever its absence would add a
  // message.
  const std::vector<FF_CASE> cases = {
      {"LAB register with clock and data", "LAB", [](FF_NET& n) { n.drive(DB_CLOCK), n.drive(DB_DATA_IN); }, {}, true},
      {"LAB register without clock, d at GND and ena at VCC", "LAB",
       [](FF_NET& n) { n.b.gnd(n.ff, DB_DATA_IN), n.b.vcc(n.ff, DB_ENA); }, {}, true},
      {"LAB register without clock, d driven", "HLE", [](FF_NET& n) { n.drive(DB_DATA_IN); },
       {CUT_MSG_ID_ECUT_CUT_ATOM_QUOR_FF_NOCLK_GND}, false},
      {"LAB register without clock, ena driven", "LAB", [](FF_NET& n) { n.drive(DB_ENA); },
       {CUT_MSG_ID_ECUT_CUT_ATOM_QUOR_FF_NOCLK_VCC}, false},
      {"LAB register, sload without adatasdata", "LAB", [](FF_NET& n) { n.drive(DB_CLOCK), n.drive(DB_SLOAD); },
       {CUT_MSG_ID_ECUT_CUT_ATOM_QUOR_FF_SLOAD_NO_SYNCHDAT}, false},
      {"LAB register, sload tied to GND still needs adatasdata", "LAB",
       [](FF_NET& n) { n.drive(DB_CLOCK), n.b.gnd(n.ff, DB_SLOAD); }, {CUT_MSG_ID_ECUT_CUT_ATOM_QUOR_FF_SLOAD_NO_SYNCHDAT},
       false},
      {"LAB register, adatasdata without sload", "LAB", [](FF_NET& n) { n.drive(DB_CLOCK), n.drive(DB_ADATASDATA); },
       {CUT_MSG_ID_ECUT_CUT_ATOM_QUOR_FF_ADATASDATA_NO_LOAD}, false},
      {"LAB register, inverted d and adatasdata", "LAB",
       [](FF_NET& n) {
         // Clock, sload, d and adatasdata are all driven, so the pairing and no-clock rules are
         // satisfied and inversion is the only thing left to report.
         n.drive(DB_CLOCK), n.drive(DB_SLOAD), n.drive(DB_DATA_IN), n.drive(DB_ADATASDATA);
         // The flag sits on the register's input terminal, not on the driving LUT. Each inverted
         // input gives its own message, hence the same id twice in the expected list.
         NETLIST_BUILDER::in(n.ff, DB_DATA_IN)->set_inverted(true);
         NETLIST_BUILDER::in(n.ff, DB_ADATASDATA)->set_inverted(true);
       },
       {CUT_MSG_ID_ECUT_CUT_ATOM_QUOR_CANT_INVERT, CUT_MSG_ID_ECUT_CUT_ATOM_QUOR_CANT_INVERT}, false},
      {"LAB register with a used aload", "LAB", [](FF_NET& n) { n.drive(DB_CLOCK), n.drive(DB_ALOAD); },
       {CUT_MSG_ID_ECUT_CUT_ATOM_PORT_CANNOT_BE_CONNECTED}, false},
      {"LUTreg register without clock, sload used: no no-clock message for sload", "LUT_FF",
       [](FF_NET& n) { n.drive(DB_SLOAD); }, {CUT_MSG_ID_ECUT_CUT_ATOM_CORIEL_LUTREG_SLOAD}, false},
      {"LUTreg register, aload and adata used", "LUT_FF",
       [](FF_NET& n) { n.drive(DB_CLOCK), n.drive(DB_ALOAD), n.drive(DB_ADATA); },
       {CUT_MSG_ID_ECUT_CUT_ATOM_CORIEL_LUTREG_ALOAD, CUT_MSG_ID_ECUT_CUT_ATOM_CORIEL_LUTREG_ADATASDATA}, false},
      {"Zelo register: no rule", "ZELO", [](FF_NET& n) { n.drive(DB_ALOAD), n.drive(DB_DATA_IN); }, {}, true},
      {"unknown mode is a finding, not a crash", "HLE_FLIP_X_ROT_180", [](FF_NET&) {},
       {CUT_MSG_ID_ECUT_LEGALITY_RULE_CUT_ATOM_NOT_SUPPORTED_ERROR}, false},
      {"output register driving the output buffer", "IO_OUT_FF",
       [](FF_NET& n) { n.drive(DB_CLOCK), n.drive(DB_DATA_IN), n.q_to(n.obuf, DB_OBUF_IN); }, {}, true},
      {"output register driving a LUT", "IO_OUT_FF",
       [](FF_NET& n) { n.drive(DB_CLOCK), n.q_to(n.b.lut("l", 1), DB_DATA_A); },
       {CUT_MSG_ID_ECUT_CUT_ATOM_CORIEL_IO_OUTFF_BAD_DST_CONNECTION}, false},
      // Three findings are posted as errors but leave the register legal.
      {"IO register, sload and sclr used", "IO_OUT_FF",
       [](FF_NET& n) { n.drive(DB_CLOCK), n.drive(DB_SLOAD), n.drive(DB_IPORT_SCLEAR), n.q_to(n.obuf, DB_OBUF_IN); },
       {CUT_MSG_ID_ECUT_CUT_ATOM_CORIEL_FF_SLOAD_SCLR_CONNECTED}, true},
      {"IO register, sload used and sclr tied to GND: no pairing", "IO_OUT_FF",
       [](FF_NET& n) {
         // A grounded sclr counts as unused for this pairing rule. That differs from the LAB rule
         // above, where sload tied to GND still demands adatasdata.
         n.drive(DB_CLOCK), n.drive(DB_SLOAD), n.b.gnd(n.ff, DB_IPORT_SCLEAR), n.q_to(n.obuf, DB_OBUF_IN);
       },
       {}, true},
      {"IO register, aload with power-up low", "IO_OUT_FF",
       [](FF_NET& n) { n.drive(DB_CLOCK), n.drive(DB_ALOAD), n.q_to(n.obuf, DB_OBUF_IN); },
       {CUT_MSG_ID_ECUT_CUT_ATOM_CORIEL_FF_ALOAD_POWER_UP_LOW}, true},
      {"IO register, aload with power-up high", "IO_OUT_FF",
       [](FF_NET& n) {
         n.drive(DB_CLOCK), n.drive(DB_ALOAD), n.q_to(n.obuf, DB_OBUF_IN);
         // Level 1 is power-up high. The row before leaves the level untouched and is reported as
         // low, so low is what a new register starts with.
         n.ff->set_power_up_level(1);
       },
       {}, true},
      {"IO register, aclr with power-up high", "IO_OUT_FF",
       [](FF_NET& n) {
         n.drive(DB_CLOCK), n.drive(DB_CLEAR), n.q_to(n.obuf, DB_OBUF_IN);
         // The opposite of the aload rule: with aclr it is the high level that is reported. The
         // finding is posted but the register stays legal.
         n.ff->set_power_up_level(1);
       },
       {CUT_MSG_ID_ECUT_CUT_ATOM_CORIEL_FF_ACLR_POWER_UP_HIGH}, true},
      {"IO register, aclr with power-up low", "IO_OUT_FF",
       [](FF_NET& n) { n.drive(DB_CLOCK), n.drive(DB_CLEAR), n.q_to(n.obuf, DB_OBUF_IN); }, {}, true},
      {"IO register, aload and aclr with power-up high", "IO_OUT_FF",
       [](FF_NET& n) {
         // Power-up high satisfies the aload rule and breaks the aclr rule, so two messages are
         // due: the forbidden pair, then the level. Only the pair makes the register illegal,
         // since the level finding alone left it legal in the row on aclr with power-up high.
         n.drive(DB_CLOCK), n.drive(DB_CLEAR), n.drive(DB_ALOAD), n.q_to(n.obuf, DB_OBUF_IN);
         n.ff->set_power_up_level(1);
       },
       {CUT_MSG_ID_ECUT_CUT_ATOM_CORIEL_FF_ALOAD_ACLR_CONNECTED, CUT_MSG_ID_ECUT_CUT_ATOM_CORIEL_FF_ACLR_POWER_UP_HIGH},
       false},
      {"input register fed by a LUT", "IO_IN_FF", [](FF_NET& n) { n.drive(DB_CLOCK), n.drive(DB_DATA_IN); },
       {CUT_MSG_ID_ECUT_CUT_ATOM_CORIEL_IO_INFF_BAD_SRC_CONNECTION}, false},
      {"input register fed by an input buffer", "IO_IN_FF",
       [](FF_NET& n) {
         n.drive(DB_CLOCK);
         // Input registers are judged by the atom that drives d. The row before feeds d from a LUT
         // and fails, so the source is the only difference.
         CDB_ATOM_NODE* ibuf = n.b.atom(CDB_ATOM_DRAVON_IO_IBUF_ENUM, "ibuf", {{DB_IBUF_IN, 0}}, {{DB_BUFFER_OUT, 0}});
         n.b.wire(ibuf, DB_BUFFER_OUT, n.ff, DB_DATA_IN);
       },
       {}, true},
      {"input register fed by a delay chain", "IO_IN_FF",
       [](FF_NET& n) {
         n.drive(DB_CLOCK);
         // The chain's own input stays open, because the check looks at the kind of the direct
         // driver and does not need the chain to be fed.
         CDB_ATOM_NODE* chain = n.b.atom(delay_chain_type(), "dc", {{DB_DATA_IN, 0}}, {{DB_DATA_OUT, 0}});
         n.b.wire(chain, DB_DATA_OUT, n.ff, DB_DATA_IN);
       },
       {}, true},
      {"output-enable register without d", "IO_OE_FF", [](FF_NET& n) { n.drive(DB_CLOCK), n.q_to(n.obuf, DB_OUTPUT_ENABLE); },
       {CUT_MSG_ID_ECUT_CUT_ATOM_PORT_MUST_BE_CONNECTED}, false},
      {"output-enable register driving a buffer's data input", "IO_OE_FF",
       [](FF_NET& n) { n.drive(DB_CLOCK), n.drive(DB_DATA_IN), n.q_to(n.obuf, DB_OBUF_IN); },
       {CUT_MSG_ID_ECUT_CUT_ATOM_CORIEL_IO_OEFF_BAD_DST_CONNECTION}, false},
      {"termination register with ena connected", "IO_OCT_FF",
       [](FF_NET& n) { n.drive(DB_CLOCK), n.drive(DB_DATA_IN), n.drive(DB_ENA), n.q_to(n.obuf, DB_DYNAMIC_TERMINATION_CONTROL_IN); },
       {CUT_MSG_ID_ECUT_CUT_ATOM_PORT_CANNOT_BE_CONNECTED}, false},
      {"termination register, aclr at VCC is skipped", "IO_OCT_FF",
       [](FF_NET& n) { n.drive(DB_CLOCK), n.drive(DB_DATA_IN), n.b.vcc(n.ff, DB_CLEAR), n.q_to(n.obuf, DB_DYNAMIC_TERMINATION_CONTROL_IN); },
       {}, true},
      {"output register driving termination control", "IO_OUT_FF",
       [](FF_NET& n) { n.drive(DB_CLOCK), n.drive(DB_DATA_IN), n.q_to(n.obuf, DB_DYNAMIC_TERMINATION_CONTROL_IN); },
       {CUT_MSG_ID_ECUT_CUT_ATOM_CORIEL_IO_OUTFF_BAD_DST_CONNECTION}, false},
      {"IO register with adatasdata and no clock", "IO_OUT_FF",
       [](FF_NET& n) { n.drive(DB_ADATASDATA), n.q_to(n.obuf, DB_OBUF_IN); },
       {CUT_MSG_ID_ECUT_CUT_ATOM_QUOR_FF_NOCLK_GND, CUT_MSG_ID_ECUT_CUT_ATOM_PORT_CANNOT_BE_CONNECTED}, false},
  };
  for (const FF_CASE& c : cases) {
    SCOPED_TRACE(c.name);
    // The capture belongs to the fixture and not to the net, so without this the messages of
    // earlier rows would be counted for this one.
    m_capture.clear();
    FF_NET net(c.mode);
    c.setup(net);
    EXPECT_EQ(run(net.ff), c.legal);
    // The order counts as well as the ids. In the last row the missing clock has to come before
    // the forbidden port.
    EXPECT_EQ(posted_ids(), c.ids);
  }
}

TEST_F(CorielLegalityTest, RegisterMessageTexts) {
  FF_NET net("LAB");
  // d is driven and the clock left open, which is the shortest way to a single no-clock message.
  // The other tests on this fixture use the same wiring when they need a register that is sure to
  // fail.
  net.drive(DB_DATA_IN);
  EXPECT_FALSE(run(net.ff));
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_EQ(texts()[0], "Atom \"f\" must use clk port when the d port is used and when the d port is not logical GND");

  // Needed because the message of the first register is still captured, and the size check below
  // expects just one.
  m_capture.clear();
  FF_NET io("IO_OUT_FF");
  io.drive(DB_CLOCK), io.drive(DB_SLOAD), io.drive(DB_IPORT_SCLEAR), io.q_to(io.obuf, DB_OBUF_IN);
  EXPECT_TRUE(run(io.ff));  // posted, yet the register stays legal
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_EQ(texts()[0], "I/O flipflop primitive \"f\" cannot use sload port and sclr port at the same time");
}

TEST_F(CorielLegalityTest, RegisterSwitchesAndRouting) {
  // The skip switch: no rule, the flag stays as set.
  platform::cfg_set_override("cut_skip_coriel_lcell_check", "on");
  // A register that fails without the switch, so the legal verdict and the empty list can only be
  // due to the skip.
  FF_NET net("LAB");
  net.drive(DB_DATA_IN);
  EXPECT_TRUE(run(net.ff));
  EXPECT_TRUE(posted_ids().empty());
  // Removes the skip before the next run, which must find the register illegal again.
  platform::cfg_clear_overrides();
  // The debug switch announces the kind.
  platform::cfg_set_override("cut_show_coriel_lcell_legality_debug", "on");
  // The debug switch adds lines but does not change the outcome.
  EXPECT_FALSE(run(net.ff));
  EXPECT_TRUE(debug_has("Now doing CUT atom legality check for Coriel LAB ff. Atom ID = "));
  platform::cfg_clear_overrides();
  // A modal register of another generation's run is not a Coriel register; a register of the
  // static primitive has no mode and passes.
  m_capture.clear();
  // Same atom, other family: the wiring that was illegal a moment ago now passes.
  EXPECT_TRUE(run(net.ff, DEV_FAMILY_PELGAR));
  EXPECT_TRUE(posted_ids().empty());
  // A netlist of its own for the plain register. It too has d driven and no clock, so it would be
  // reported if the Coriel rules were applied to it.
  NETLIST_BUILDER b("plain");
  CDB_ATOM_NODE* plain = b.ff("p");
  b.wire(b.lut("s", 1), DB_COMB_OUT, plain, DB_DATA_IN);
  EXPECT_TRUE(run(plain));
  EXPECT_TRUE(posted_ids().empty());
}

// ---------------------------------------------------------------------------------------------------
// Logic cells

struct LC_NET {
  // Initialised before the constructor body runs, which the calls to make() in there rely on.
  NETLIST_BUILDER b{"top"};
  CDB_ATOM_NODE* cell;
  CDB_ATOM_NODE* prev;  // the previous cell of a chain
  CDB_ATOM_NODE* next;  // the next cell of a chain
  CDB_ATOM_NODE* sig;
  CDB_ATOM_NODE* sink;

  // The three logic cells are alike, so a case can attach a chain on either side of the tested
  // one. Nothing is wired here, and a cell left this way has no finding of its own.
  LC_NET() {
    cell = make("c");
    prev = make("p");
    next = make("n");
    sig = b.lut("sig", 1);
    sink = b.lut("sink", 1);
  }
  // Gives each cell the full set of terminals, with datag and the carry and share pairs, so that a
  // case can wire a port a legal cell would leave open.
  CDB_ATOM_NODE* make(const std::string& name) {
    return b.atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, name,
                  {{DB_DATA_A, 0}, {DB_DATA_B, 0}, {DB_DATA_C, 0}, {DB_DATA_D, 0}, {DB_DATA_E, 0}, {DB_DATA_F, 0},
                   {DB_DATA_G, 0}, {DB_CARRY_IN, 0}, {DB_SHARE_IN, 0}},
                  {{DB_COMB_OUT, 0}, {DB_SUM_OUT, 0}, {DB_CARRY_OUT, 0}, {DB_SHARE_OUT, 0}});
  }
  void drive(DB_INPUT_PORT_TYPE port) { b.wire(sig, DB_COMB_OUT, cell, port); }
  // Wires dataa to dataf but leaves out datag, which is legal only in extended LUT mode. A case
  // that wants datag has to drive it itself.
  void all_data() {
    for (DB_INPUT_PORT_TYPE p : {DB_DATA_A, DB_DATA_B, DB_DATA_C, DB_DATA_D, DB_DATA_E, DB_DATA_F}) drive(p);
  }
  // Always uses dataa of the sink, so it serves one output per case. The case that uses both
  // sumout and combout takes a data input of the next cell for the second.
  void out_to_sink(DB_OUTPUT_PORT_TYPE port) { b.wire(cell, port, sink, DB_DATA_A); }
  // Bit i of the mask is the output for the input combination i, with dataa as the lowest bit of i
  // and dataf as the highest (value 32). The lower 32 bits therefore apply where dataf is 0 and
  // the upper 32 where it is 1.
  void mask(uint64_t value) {
    ASSERT_TRUE(cga_current_interface()->set_lutmask_data(cell, CGA_LUTMASK_LUT_MASK, 6, value));
  }
};

struct LC_CASE {
  const char* name;
  std::function<void(LC_NET&)> setup;
  std::vector<unsigned> ids;
  bool legal;
};

// The rows go through the constant and source rules for cin, the share chain, the outputs, the
// data inputs by mode, and at last whether the mask depends on an input that is not connected.
// That last analysis runs only if nothing was found before it, so its rows must be legal in all
// other respects.
TEST_F(CorielLegalityTest, LogicCellTable) {
  // Each odd bit is set, so the output equals dataa and no other input matters.
  constexpr uint64_t k_dataa = 0xAAAAAAAAAAAAAAAAull;
  const std::vector<LC_CASE> cases = {
      {"plain cell, all inputs used", [](LC_NET& n) { n.all_data(), n.out_to_sink(DB_COMB_OUT), n.mask(k_dataa); }, {}, true},
      {"cin tied to VCC", [](LC_NET& n) { n.b.vcc(n.cell, DB_CARRY_IN); }, {CUT_MSG_ID_ECUT_CUT_ATOM_QUOR_COMB_VCC_INV}, false},
      {"cin tied to GND", [](LC_NET& n) { n.b.gnd(n.cell, DB_CARRY_IN); }, {}, true},
      {"cin fed by another cell's combout", [](LC_NET& n) { n.b.wire(n.prev, DB_COMB_OUT, n.cell, DB_CARRY_IN); },
       {CUT_MSG_ID_ECUT_CUT_ATOM_QUOR_COMB_CIN_SRC}, false},
      {"cin fed by another cell's cout", [](LC_NET& n) { n.b.wire(n.prev, DB_CARRY_OUT, n.cell, DB_CARRY_IN); }, {}, true},
      {"shared arithmetic, chain from the previous cell",
       [](LC_NET& n) {
         // With this bit set sharein is mandatory, and it must agree with cin: both come from the
         // same previous cell here. The rows below break this one part at a time.
         n.cell->set_bit(CDB_ATOM_BITS_SHARED_ARITH);
         n.b.wire(n.prev, DB_CARRY_OUT, n.cell, DB_CARRY_IN);
         n.b.wire(n.prev, DB_SHARE_OUT, n.cell, DB_SHARE_IN);
       },
       {}, true},
      {"shared arithmetic without cin",
       [](LC_NET& n) {
         n.cell->set_bit(CDB_ATOM_BITS_SHARED_ARITH);
         n.b.wire(n.prev, DB_SHARE_OUT, n.cell, DB_SHARE_IN);
       },
       {CUT_MSG_ID_ECUT_CUT_ATOM_QUOR_COMB_SHAREIN_NO_CIN}, false},
      {"shared arithmetic, sharein at GND and cin driven",
       [](LC_NET& n) {
         n.cell->set_bit(CDB_ATOM_BITS_SHARED_ARITH);
         n.b.wire(n.prev, DB_CARRY_OUT, n.cell, DB_CARRY_IN);
         // sharein counts as present, so the "no sharein" message is not due. The finding is that
         // one chain input is a constant while the other comes from a cell.
         n.b.gnd(n.cell, DB_SHARE_IN);
       },
       {CUT_MSG_ID_ECUT_CUT_ATOM_QUOR_COMB_SHAREIN_CIN_SRC}, false},
      {"shared arithmetic without sharein", [](LC_NET& n) { n.cell->set_bit(CDB_ATOM_BITS_SHARED_ARITH); },
       {CUT_MSG_ID_ECUT_CUT_ATOM_QUOR_COMB_SHARED_NOSHAREIN}, false},
      {"shareout to the cell cout feeds",
       [](LC_NET& n) {
         // shareout has to go to the same cell as cout. Without this wire the next row reports the
         // missing cout destination.
         n.b.wire(n.cell, DB_CARRY_OUT, n.next, DB_CARRY_IN);
         n.b.wire(n.cell, DB_SHARE_OUT, n.next, DB_SHARE_IN);
       },
       {}, true},
      {"shareout without cout", [](LC_NET& n) { n.b.wire(n.cell, DB_SHARE_OUT, n.next, DB_SHARE_IN); },
       {CUT_MSG_ID_ECUT_CUT_ATOM_QUOR_COMB_SHAREOUT_COUT_DEST}, false},
      {"cout feeding two cin inputs",
       [](LC_NET& n) {
         // Both targets are valid cin inputs, so the finding is about their number alone: cout may
         // feed only one.
         n.b.wire(n.cell, DB_CARRY_OUT, n.next, DB_CARRY_IN);
         n.b.wire(n.cell, DB_CARRY_OUT, n.prev, DB_CARRY_IN);
       },
       {CUT_MSG_ID_ECUT_CUT_ATOM_QUOR_COMB_MULT_COUT}, false},
      {"cout feeding a data input", [](LC_NET& n) { n.b.wire(n.cell, DB_CARRY_OUT, n.next, DB_DATA_A); },
       {CUT_MSG_ID_ECUT_CUT_ATOM_QUOR_COMB_BAD_COUT}, false},
      {"sumout and combout both used",
       [](LC_NET& n) { n.out_to_sink(DB_COMB_OUT), n.b.wire(n.cell, DB_SUM_OUT, n.next, DB_DATA_A); },
       {CUT_MSG_ID_ECUT_CUT_ATOM_CORIEL_COMB_SUMOUT_COMBOUT_CONNECTED}, false},
      {"datae in arithmetic mode", [](LC_NET& n) { n.drive(DB_DATA_E), n.out_to_sink(DB_SUM_OUT); },
       {CUT_MSG_ID_ECUT_CUT_ATOM_QUOR_COMB_ARITH_DATAE}, false},
      {"extended LUT without datag", [](LC_NET& n) { n.all_data(), n.cell->set_bit(CDB_ATOM_BITS_EXTENDED_LUT); },
       {CUT_MSG_ID_ECUT_CUT_ATOM_QUOR_EXT_LUT_ALL_INPUTS}, false},
      {"datag outside extended LUT mode", [](LC_NET& n) { n.drive(DB_DATA_G); },
       {CUT_MSG_ID_ECUT_CUT_ATOM_QUOR_DATAG_NO_EXT_LUT}, false},
      {"combout depends on unconnected dataa and datab",
       [](LC_NET& n) { n.out_to_sink(DB_COMB_OUT), n.mask(0x8888888888888888ull); },
       {CUT_MSG_ID_ECUT_CUT_ATOM_QUOR_COMB_MISSING_LUT_INPUTS}, false},
      {"an earlier finding skips the dependency analysis",
       [](LC_NET& n) { n.out_to_sink(DB_COMB_OUT), n.mask(k_dataa), n.drive(DB_DATA_G); },
       {CUT_MSG_ID_ECUT_CUT_ATOM_QUOR_DATAG_NO_EXT_LUT}, false},
      {"datae missing, dataf at GND: only the GND half counts",
       [](LC_NET& n) {
         // Leaves datae as the only open input among dataa to dataf, since dataf is tied below. A
         // dependency finding can then only be about datae.
         for (DB_INPUT_PORT_TYPE p : {DB_DATA_A, DB_DATA_B, DB_DATA_C, DB_DATA_D}) n.drive(p);
         n.b.gnd(n.cell, DB_DATA_F);
         n.out_to_sink(DB_COMB_OUT);
         // With dataf at 0 only the lower 32 bits can be reached, and they are all 0. The half
         // that changes with datae (bits 32 to 47 set, 48 to 63 clear) is never selected, so the
         // open input does no harm.
         n.mask(0x0000FFFF00000000ull);  // depends on datae only where dataf is 1
       },
       {}, true},
      {"datae missing, dataf at GND, GND half depends on it",
       [](LC_NET& n) {
         for (DB_INPUT_PORT_TYPE p : {DB_DATA_A, DB_DATA_B, DB_DATA_C, DB_DATA_D}) n.drive(p);
         n.b.gnd(n.cell, DB_DATA_F);
         n.out_to_sink(DB_COMB_OUT);
         // Now the lower half is the one that changes: bits 0 to 15 (datae 0) are clear and bits
         // 16 to 31 (datae 1) are set, so the output follows the open input.
         n.mask(0x00000000FFFF0000ull);
       },
       {CUT_MSG_ID_ECUT_CUT_ATOM_QUOR_COMB_MISSING_LUT_INPUTS}, false},
      {"datae missing, dataf at GND, GND half a function of dataa alone",
       [](LC_NET& n) {
         for (DB_INPUT_PORT_TYPE p : {DB_DATA_A, DB_DATA_B, DB_DATA_C, DB_DATA_D}) n.drive(p);
         n.b.gnd(n.cell, DB_DATA_F);
         n.out_to_sink(DB_COMB_OUT);
         // The lower half repeats the same 16 bits, AAAA, for datae 0 and 1. It is not constant,
         // but it depends on dataa only, which is connected. A check that merely asked for a
         // constant half would fail this row.
         n.mask(0x0000FFFFAAAAAAAAull);
       },
       {}, true},
      {"datae missing, dataf at VCC, VCC half a function of dataa alone",
       [](LC_NET& n) {
         for (DB_INPUT_PORT_TYPE p : {DB_DATA_A, DB_DATA_B, DB_DATA_C, DB_DATA_D}) n.drive(p);
         n.b.vcc(n.cell, DB_DATA_F);
         n.out_to_sink(DB_COMB_OUT);
         // The mirror of the GND rows: dataf at 1 selects the upper half, AAAAAAAA, which is the
         // same for both values of datae.
         n.mask(0xAAAAAAAA0000FFFFull);  // depends on datae only where dataf is 0
       },
       {}, true},
      {"datae missing, dataf at VCC, VCC half depends on it",
       [](LC_NET& n) {
         for (DB_INPUT_PORT_TYPE p : {DB_DATA_A, DB_DATA_B, DB_DATA_C, DB_DATA_D}) n.drive(p);
         n.b.vcc(n.cell, DB_DATA_F);
         n.out_to_sink(DB_COMB_OUT);
         // The same mask was legal with dataf at GND. At VCC the upper half counts, and there the
         // output is 1 for datae 0 and 0 for datae 1.
         n.mask(0x0000FFFF00000000ull);
       },
       {CUT_MSG_ID_ECUT_CUT_ATOM_QUOR_COMB_MISSING_LUT_INPUTS}, false},
      {"inverted dataa and datab, inverted datag ignored",
       [](LC_NET& n) {
         n.cell->set_bit(CDB_ATOM_BITS_EXTENDED_LUT);
         // dataa to datag are all connected, so the extended LUT rule is met and only the
         // inversion rule can speak.
         n.all_data(), n.drive(DB_DATA_G);
         // Three inputs are inverted but two messages are expected, one each for dataa and datab.
         for (DB_INPUT_PORT_TYPE p : {DB_DATA_A, DB_DATA_B, DB_DATA_G}) NETLIST_BUILDER::in(n.cell, p)->set_inverted(true);
       },
       {CUT_MSG_ID_ECUT_CUT_ATOM_QUOR_CANT_INVERT, CUT_MSG_ID_ECUT_CUT_ATOM_QUOR_CANT_INVERT}, false},
  };
  for (const LC_CASE& c : cases) {
    SCOPED_TRACE(c.name);
    m_capture.clear();
    // A new net per row, since the rows set bits, masks and wires on the cell that would otherwise
    // stay for the next one.
    LC_NET net;
    c.setup(net);
    EXPECT_EQ(run(net.cell), c.legal);
    EXPECT_EQ(posted_ids(), c.ids);
  }
}

TEST_F(CorielLegalityTest, LogicCellDebugLinesAndSkip) {
  {
    // The braces end the life of this net before the next part builds its own.
    LC_NET net;
    net.b.vcc(net.cell, DB_CARRY_IN);
    EXPECT_FALSE(run(net.cell));
    EXPECT_TRUE(debug_has("Cin trapped.  VCC/GND pos"));
  }
  {
    LC_NET net;
    net.out_to_sink(DB_COMB_OUT);
    // Each hex digit 8 has only its bit 3 set, so the output is 1 just where dataa and datab are
    // both 1. Neither is connected here, so the mask depends on two open inputs.
    net.mask(0x8888888888888888ull);
    m_capture.clear();
    EXPECT_FALSE(run(net.cell));
    // The debug output has a line for each open input the mask depends on, while the posted
    // message below comes once for the cell.
    EXPECT_TRUE(debug_has("Atom has combout connected, no data A, mask 8888888888888888"));
    EXPECT_TRUE(debug_has("Atom has combout connected, no data B, mask 8888888888888888"));
    EXPECT_EQ(posted_ids().size(), 1u);
    EXPECT_EQ(texts()[0], "Atom \"c\" is dependent on unconnected input ports");
  }
  platform::cfg_set_override("cut_skip_coriel_lcell_check", "on");
  LC_NET net;
  // The same wiring that failed in the first part, so the legal verdict below shows that the skip
  // switch works for logic cells as well as for registers.
  net.b.vcc(net.cell, DB_CARRY_IN);
  net.out_to_sink(DB_COMB_OUT);
  // Only selects what the self test prints. As long as the self test itself is not switched on, it
  // has no effect, which the check for missing debug lines confirms.
  platform::cfg_set_override("cut_lcell_util_test_logic_type", "on");
  m_capture.clear();
  EXPECT_TRUE(run(net.cell));
  EXPECT_TRUE(posted_ids().empty());
  EXPECT_FALSE(debug_has("CUT_LCELL_UTIL Test:"));
  // The logic-cell self test still runs on the cell, with its own debug lines, before the skip.
  platform::cfg_set_override("cut_run_lcell_util_test", "on");
  // Clears the capture once more, so that what is checked below comes from this run, where all
  // three switches are on at the same time.
  m_capture.clear();
  EXPECT_TRUE(run(net.cell));
  // The self test writes debug lines only. It posts no message and does not change the verdict.
  EXPECT_TRUE(posted_ids().empty());
  EXPECT_TRUE(debug_has("CUT_LCELL_UTIL Test:  "));
  EXPECT_TRUE(debug_has("type= "));
}

}  // namespace
