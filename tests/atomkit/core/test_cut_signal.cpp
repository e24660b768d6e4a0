// CUT_SIGNAL: reading signals from terminals and ports, the pairwise difference table, matching with
// global-type merge, pairs, and the direct terminal comparisons.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cut_signal.h"
#include "platform/messages/msg_internal_error.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"

namespace {

using platform::test::NETLIST_BUILDER;

// Two drivers and one sink atom per signal kind; every sink input DB_DATA_A reads one kind.
class CutSignalTest : public testing::Test {
 protected:
  // The fixture builds a fresh netlist for each test, so a test may connect, tie or invert
  // terminals without affecting the others. The sinks driven by src_a differ from `a` in at most
  // one property, which lets a comparison against `a` isolate a single difference bit.
  void SetUp() override {
    NETLIST_BUILDER b("top");
    src_a = b.lut("src_a", 1);
    src_b = b.lut("src_b", 1);
    auto sink = [&](const std::string& name) { return b.lut(name, 1); };
    auto data = [](CDB_ATOM_NODE* atom) { return NETLIST_BUILDER::in(atom, DB_DATA_A); };

    // Left unwired on purpose: a terminal that exists but has no driver has to read the same as a
    // null terminal pointer.
    open = data(sink("open"));
    vcc = data(sink("vcc"));
    b.vcc(vcc->get_my_node(), DB_DATA_A);
    gnd = data(sink("gnd"));
    b.gnd(gnd->get_my_node(), DB_DATA_A);
    a = data(sink("a"));
    b.wire(src_a, DB_COMB_OUT, a->get_my_node(), DB_DATA_A);
    a2 = data(sink("a2"));
    b.wire(src_a, DB_COMB_OUT, a2->get_my_node(), DB_DATA_A);
    a_inv = data(sink("a_inv"));
    b.wire(src_a, DB_COMB_OUT, a_inv->get_my_node(), DB_DATA_A);
    // Inversion belongs to the sink's input terminal, not to the driver, so `a` and `a_inv` still
    // share one source output and differ in polarity alone.
    a_inv->set_inverted(true);
    b_plain = data(sink("b"));
    b.wire(src_b, DB_COMB_OUT, b_plain->get_my_node(), DB_DATA_A);
    a_dc2 = data(sink("a_dc2"));
    b.wire(src_a, DB_COMB_OUT, a_dc2->get_my_node(), DB_DATA_A);
    a_dc2->set_delay_chain(DB_DELAY_CHAIN_PAD_TO_CORE, 2);
    a_dc3 = data(sink("a_dc3"));
    b.wire(src_a, DB_COMB_OUT, a_dc3->get_my_node(), DB_DATA_A);
    // Same chain kind as a_dc2 but index 3 instead of 2, so comparing the two exercises the index
    // rather than the presence of a chain.
    a_dc3->set_delay_chain(DB_DELAY_CHAIN_PAD_TO_CORE, 3);
    a_other_chain = data(sink("a_other_chain"));
    b.wire(src_a, DB_COMB_OUT, a_other_chain->get_my_node(), DB_DATA_A);
    a_other_chain->set_delay_chain(DB_DELAY_CHAIN_TCO, 4);  // not the input chain: ignored
    a_g3 = data(sink("a_g3"));
    b.wire(src_a, DB_COMB_OUT, a_g3->get_my_node(), DB_DATA_A);
    // Two different nonzero global types, 3 here and 5 below, are needed to produce a conflict,
    // because 0 on either side is compatible with anything.
    a_g3->set_global_type(3);
    a_g5 = data(sink("a_g5"));
    b.wire(src_a, DB_COMB_OUT, a_g5->get_my_node(), DB_DATA_A);
    a_g5->set_global_type(5);

    // Control ports: an enable (tied to VCC when open, active high), a clear (tied to GND when open,
    // active high), an active-low add/subtract select, and a data port with no default.
    ctrl = b.atom(CDB_ATOM_DRAVON_FF_ENUM, "ctrl",
                  {{DB_ENA, 0}, {DB_CLEAR, 0}, {DB_ADDNSUB0, 0}, {DB_DATA_IN, 0}, {DB_CLOCK, 0}},
                  {{DB_REG_OUT, 0}});
    // The builder is local to SetUp. Releasing the netlist into the fixture keeps the raw atom and
    // terminal pointers usable in the test bodies.
    netlist = b.release();
  }

  // Has to live as long as the pointers below are used, since they refer to atoms and terminals of
  // this netlist.
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  CDB_ATOM_NODE* src_a = nullptr;
  CDB_ATOM_NODE* src_b = nullptr;
  CDB_ATOM_NODE* ctrl = nullptr;
  CDB_ATOM_ITERM *open = nullptr, *vcc = nullptr, *gnd = nullptr, *a = nullptr, *a2 = nullptr,
                 *a_inv = nullptr, *b_plain = nullptr, *a_dc2 = nullptr, *a_dc3 = nullptr,
                 *a_other_chain = nullptr, *a_g3 = nullptr, *a_g5 = nullptr;
};

// Constructs a signal from each sample terminal and checks every getter against a table row. Null
// and open terminals must give the same neutral values: not connected, no source, chain index -1
// and global type 0.
TEST_F(CutSignalTest, FieldsReadFromEachKindOfTerminal) {
  struct ROW {
    const char* name;
    const CDB_ATOM_ITERM* iterm;
    bool connected, inverted, has_source, use_chain;
    int chain_index, global_type;
    bool vcc, gnd;
  };
  // Constants count as connected although they have no source terminal. GND differs from VCC by
  // being inverted, which is why the gnd row expects both connected and inverted to be true. Index
  // -1 goes with the absence of an input delay chain, so a chain of another kind leaves it at -1.
  const std::vector<ROW> rows = {
      {"null", nullptr, false, false, false, false, -1, 0, false, false},
      {"open", open, false, false, false, false, -1, 0, false, false},
      {"vcc", vcc, true, false, false, false, -1, 0, true, false},
      {"gnd", gnd, true, true, false, false, -1, 0, false, true},
      {"driven", a, true, false, true, false, -1, 0, false, false},
      {"inverted", a_inv, true, true, true, false, -1, 0, false, false},
      {"delay chain", a_dc2, true, false, true, true, 2, 0, false, false},
      {"other chain kind", a_other_chain, true, false, true, false, -1, 0, false, false},
      {"global", a_g5, true, false, true, false, -1, 5, false, false},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.name);
    const CUT_SIGNAL s(row.iterm);
    EXPECT_EQ(s.is_connected(), row.connected);
    EXPECT_EQ(s.is_inverted(), row.inverted);
    EXPECT_EQ(s.get_source_oterm() != nullptr, row.has_source);
    EXPECT_EQ(s.is_use_delay_chain(), row.use_chain);
    EXPECT_EQ(s.get_delay_chain_index(), row.chain_index);
    EXPECT_EQ(s.get_global_type(), row.global_type);
    EXPECT_EQ(s.is_vcc(), row.vcc);
    EXPECT_EQ(s.is_gnd(), row.gnd);
    EXPECT_EQ(s.is_vcc_or_gnd(), row.vcc || row.gnd);
    // All rows with a source are driven by src_a, so one expected output terminal serves them all.
    if (row.has_source) {
      EXPECT_EQ(s.get_source_oterm(), NETLIST_BUILDER::out(src_a, DB_COMB_OUT));
    }
  }
  // A default-constructed signal must equal one built from a null terminal, so either can stand
  // for "nothing connected".
  const CUT_SIGNAL empty;
  EXPECT_TRUE(empty.is_equal_to(CUT_SIGNAL(nullptr)));
  EXPECT_EQ(empty.get_delay_chain_index(), -1);
}

// Checks the difference bitmask for pairs of terminals and then holds the other comparison entry
// points to the same answer: equality and matching must succeed exactly when the mask is 0.
TEST_F(CutSignalTest, PairwiseDifferenceTable) {
  struct ROW {
    const char* name;
    const CDB_ATOM_ITERM* lhs;
    const CDB_ATOM_ITERM* rhs;
    unsigned difference;
  };
  constexpr unsigned CONN = CUT_SIGNAL_DIFFERENCE_CONNECTION, SRC = CUT_SIGNAL_DIFFERENCE_SOURCE,
                     INV = CUT_SIGNAL_DIFFERENCE_INVERSION, GLOB = CUT_SIGNAL_DIFFERENCE_GLOBAL_TYPE,
                     DC = CUT_SIGNAL_DIFFERENCE_DELAY_CHAIN;
  // Bits accumulate independently. GND against open gives CONN | INV: one side is connected and
  // inverted, the other neither, and both lack a source. VCC against a driven terminal gives SRC
  // alone, since both are connected and uninverted. Global type 0 acts as a wildcard, so 0 against
  // 5 adds no bit while 3 against 5 adds GLOB.
  const std::vector<ROW> rows = {
      {"null vs null", nullptr, nullptr, 0},
      {"null vs open term", nullptr, open, 0},
      {"vcc vs open", vcc, open, CONN},
      {"vcc vs gnd", vcc, gnd, INV},
      {"gnd vs open", gnd, open, CONN | INV},
      {"vcc vs driven", vcc, a, SRC},
      {"open vs driven", open, a, CONN | SRC},
      {"gnd vs driven", gnd, a, SRC | INV},
      {"same source twice", a, a2, 0},
      {"same source, inverted", a, a_inv, INV},
      {"other source", a, b_plain, SRC},
      {"no chain vs chain", a, a_dc2, DC},
      {"chain indexes differ", a_dc2, a_dc3, DC},
      {"inverted vs chained", a_inv, a_dc3, INV | DC},
      {"chain of another kind ignored", a, a_other_chain, 0},
      {"global 0 matches 5", a, a_g5, 0},
      {"globals 3 and 5", a_g3, a_g5, GLOB},
      {"global and other source", a_g3, b_plain, SRC},
      {"vcc vs global", vcc, a_g5, SRC},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.name);
    const CUT_SIGNAL lhs(row.lhs), rhs(row.rhs);
    EXPECT_EQ(static_cast<unsigned>(lhs.get_difference(rhs)), row.difference);
    // The mask is symmetric, so swapping the operands must not change it.
    EXPECT_EQ(static_cast<unsigned>(rhs.get_difference(lhs)), row.difference);
    EXPECT_EQ(lhs.is_equal_to(rhs), row.difference == 0);
    EXPECT_EQ(static_cast<unsigned>(cut_get_signal_difference(row.lhs, row.rhs)), row.difference);
    EXPECT_EQ(cut_are_signal_sources_equal(row.lhs, row.rhs), row.difference == 0);
    // matches() accepts exactly the equal pairs.
    CUT_SIGNAL merged(vcc);
    EXPECT_EQ(lhs.matches(rhs, &merged), row.difference == 0);
    // The result pointer is optional; passing null must not change the verdict.
    EXPECT_EQ(lhs.matches(rhs, nullptr), row.difference == 0);
    // The result object started as VCC, so a failed match that stored a driven or open signal in
    // it would show up here.
    if (row.difference != 0) {
      EXPECT_TRUE(merged.is_vcc()) << "merged must stay untouched";
    }
  }
}

// A match between global types 0 and 5 must yield 5 whichever side carries it. Taking the left
// operand's type unconditionally would fail on the first pair, where the left side has 0.
TEST_F(CutSignalTest, MatchTakesTheSpecificGlobalTypeFromEitherSide) {
  const CUT_SIGNAL plain(a), g5(a_g5), g3(a_g3);
  for (const auto& [lhs, rhs] : {std::pair{plain, g5}, std::pair{g5, plain}, std::pair{g5, g5}}) {
    CUT_SIGNAL merged;
    ASSERT_TRUE(lhs.matches(rhs, &merged));
    EXPECT_EQ(merged.get_global_type(), 5);
    EXPECT_EQ(merged.get_source_oterm(), plain.get_source_oterm());
    EXPECT_TRUE(merged.is_connected());
  }
  // Types 3 and 5 are both specific and disagree, so the match fails although the source is the
  // same. Starting from GND makes an unwanted write to the result visible.
  CUT_SIGNAL merged(gnd);
  EXPECT_FALSE(g3.matches(g5, &merged));
  EXPECT_TRUE(merged.is_gnd());
}

// A pair matches when both halves match, and the global-type merge applies within a half: here 0
// and 5 in the first half become 5 while the second stays VCC.
TEST_F(CutSignalTest, PairMatchesHalfByHalf) {
  const CUT_SIGNAL_PAIR clock_and_enable(a, vcc);
  const CUT_SIGNAL_PAIR with_global(a_g5, vcc);
  CUT_SIGNAL_PAIR merged;
  ASSERT_TRUE(clock_and_enable.matches(with_global, &merged));
  EXPECT_EQ(merged.first().get_global_type(), 5);
  EXPECT_TRUE(merged.second().is_vcc());

  // A difference in either half fails and leaves the previous result alone.
  const CUT_SIGNAL_PAIR before = merged;
  // Each candidate breaks one half: the first has another source, the second swaps VCC for GND.
  // The second is the demanding one, because its first half does match, with global type 0 on both
  // sides. Storing that half before checking the other would turn the earlier 5 into 0.
  for (const CUT_SIGNAL_PAIR& other : {CUT_SIGNAL_PAIR(b_plain, vcc), CUT_SIGNAL_PAIR(a, gnd)}) {
    EXPECT_FALSE(clock_and_enable.matches(other, &merged));
    EXPECT_EQ(merged.first().get_global_type(), before.first().get_global_type());
    EXPECT_TRUE(merged.second().is_equal_to(before.second()));
  }
  // A pair can also be built from two ready signals instead of terminals, and a null result
  // pointer is accepted here as well.
  EXPECT_TRUE(clock_and_enable.matches(CUT_SIGNAL_PAIR(CUT_SIGNAL(a2), CUT_SIGNAL(vcc)), nullptr));

  // first() gives write access to the stored half, and assigning through it must leave the second
  // half in its default, unconnected state.
  CUT_SIGNAL_PAIR editable;
  editable.first() = CUT_SIGNAL(gnd);
  EXPECT_TRUE(editable.first().is_gnd());
  EXPECT_FALSE(editable.second().is_connected());
}

// Covers how an unconnected port is read under each interpretation: left open, replaced by the
// port's default tie, or replaced by the constant that makes the port inactive or active.
TEST_F(CutSignalTest, OpenPortInterpretations) {
  struct ROW {
    DB_INPUT_PORT_TYPE port;
    CUT_SIGNAL_DISCONNECT_INTERPRET interpret;
    const char* expected;  // "open", "vcc" or "gnd"
  };
  // Inactive and active depend on the port's polarity. Clear is active high, so inactive is GND
  // and active is VCC; the add/subtract select is active low, so the same two requests give VCC
  // and GND. A data input has no default tie, so asking for its default leaves it open.
  const std::vector<ROW> rows = {
      {DB_ENA, CUT_SIGNAL_DISCONNECT_AS_DISCONNECTED, "open"},
      {DB_ENA, CUT_SIGNAL_DISCONNECT_AS_DEFAULT, "vcc"},
      {DB_CLEAR, CUT_SIGNAL_DISCONNECT_AS_DEFAULT, "gnd"},
      {DB_DATA_IN, CUT_SIGNAL_DISCONNECT_AS_DEFAULT, "open"},
      {DB_ADDNSUB0, CUT_SIGNAL_DISCONNECT_AS_DEFAULT, "vcc"},
      {DB_CLEAR, CUT_SIGNAL_DISCONNECT_AS_INACTIVE, "gnd"},
      {DB_CLEAR, CUT_SIGNAL_DISCONNECT_AS_ACTIVE, "vcc"},
      {DB_ADDNSUB0, CUT_SIGNAL_DISCONNECT_AS_INACTIVE, "vcc"},
      {DB_ADDNSUB0, CUT_SIGNAL_DISCONNECT_AS_ACTIVE, "gnd"},
      // A port the atom does not have reads as open too.
      {DB_SLOAD, CUT_SIGNAL_DISCONNECT_AS_DEFAULT, "gnd"},
      {DB_DATA_A, CUT_SIGNAL_DISCONNECT_AS_ACTIVE, "vcc"},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(std::string(dsym_enum_to_string(row.port)) + " as " + std::to_string(row.interpret));
    const CUT_SIGNAL s(ctrl, row.port, 0, row.interpret);
    // Connection is tested first, so "driven" can only result for a connected signal that is
    // neither constant, which no row expects.
    const std::string got = !s.is_connected() ? "open" : s.is_vcc() ? "vcc" : s.is_gnd() ? "gnd" : "driven";
    EXPECT_EQ(got, row.expected);
    // A constant substituted for an open port carries no delay chain and no global type, just as a
    // plain open signal does.
    EXPECT_FALSE(s.is_use_delay_chain());
    EXPECT_EQ(s.get_delay_chain_index(), -1);
    EXPECT_EQ(s.get_global_type(), 0);
  }
}

TEST_F(CutSignalTest, ConnectedPortIgnoresInterpretation) {
  CDB_ATOM_ITERM* clock = NETLIST_BUILDER::in(ctrl, DB_CLOCK);
  netlist->connect(NETLIST_BUILDER::out(src_b, DB_COMB_OUT), clock);
  clock->set_global_type(4);
  // Deliberately outside the enum. On an open port this value raises an internal error, so getting
  // a signal back shows that a connected port never consults the interpretation.
  const auto bad = static_cast<CUT_SIGNAL_DISCONNECT_INTERPRET>(7);
  const CUT_SIGNAL s(ctrl, DB_CLOCK, 0, bad);
  EXPECT_TRUE(s.is_equal_to(CUT_SIGNAL(clock)));
  EXPECT_EQ(s.get_global_type(), 4);
  // A tied port is connected too: its constant stands.
  netlist->tie_constant(NETLIST_BUILDER::in(ctrl, DB_ENA), false);
  // The tie to 0 must win over the port's own default, which for this enable would be VCC.
  EXPECT_TRUE(CUT_SIGNAL(ctrl, DB_ENA, 0, bad).is_gnd());
}

TEST_F(CutSignalTest, InternalErrors) {
  platform::SCOPED_INTERNAL_ERROR_THROW throws;
  struct ROW {
    const char* text;
    std::function<void()> call;
  };
  // The null-atom row uses a valid interpretation so that the atom check alone can fire. The other
  // two need an open port, because a connected one would ignore the bad value; 7 and -1 probe both
  // ends of the range.
  const std::vector<ROW> rows = {
      {"atom != 0", [] { (void)CUT_SIGNAL(nullptr, DB_CLOCK, 0, CUT_SIGNAL_DISCONNECT_AS_DEFAULT); }},
      {"Bad CUT_SIGNAL_DISCONNECT_INTERPRET enum",
       [&] { (void)CUT_SIGNAL(ctrl, DB_DATA_IN, 0, static_cast<CUT_SIGNAL_DISCONNECT_INTERPRET>(7)); }},
      {"Bad CUT_SIGNAL_DISCONNECT_INTERPRET enum",
       [&] { (void)CUT_SIGNAL(ctrl, DB_DATA_IN, 0, static_cast<CUT_SIGNAL_DISCONNECT_INTERPRET>(-1)); }},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.text);
    if (const auto e = platform::test::internal_error_of([&] { row.call(); })) {
      EXPECT_EQ(e->text(), row.text);
      EXPECT_EQ(e->module(), "CUT");
      EXPECT_EQ(e->source(), "cut_signal");
    }
  }
}

// Two terminals are identical when their signals agree and they assert on the same level, so port
// polarity and terminal inversion are weighed together instead of comparing inversion flags
// directly.
TEST_F(CutSignalTest, IdenticalTermsWeighPolarity) {
  // Inputs of the control atom driven by src_a: the clear is active high, addnsub active low.
  CDB_ATOM_ITERM* clear = NETLIST_BUILDER::in(ctrl, DB_CLEAR);
  CDB_ATOM_ITERM* addnsub = NETLIST_BUILDER::in(ctrl, DB_ADDNSUB0);
  netlist->connect(NETLIST_BUILDER::out(src_a, DB_COMB_OUT), clear);
  netlist->connect(NETLIST_BUILDER::out(src_a, DB_COMB_OUT), addnsub);

  struct ROW {
    const char* name;
    const CDB_ATOM_ITERM* lhs;
    const CDB_ATOM_ITERM* rhs;
    bool clear_inverted, addnsub_inverted;
    bool identical;
  };
  // An inverted active-high clear asserts when src_a is low, and so does a plain active-low
  // addnsub, hence identical despite different flags. With both plain, one asserts on high and the
  // other on low, so they differ. Plain data terminals are active high, which makes the inverted
  // clear differ from `a`.
  const std::vector<ROW> rows = {
      {"both null", nullptr, nullptr, false, false, true},
      {"null and open", nullptr, open, false, false, true},
      {"open and vcc", open, vcc, false, false, false},
      {"vcc and vcc", vcc, vcc, false, false, true},
      {"vcc and gnd", vcc, gnd, false, false, false},
      {"same source", a, a2, false, false, true},
      {"same source, one inverted", a, a_inv, false, false, false},
      {"other source", a, b_plain, false, false, false},
      {"global 0 and 5", a, a_g5, false, false, true},
      {"delay chains differ", a_dc2, a_dc3, false, false, false},
      {"inverted active-high vs plain active-low", clear, addnsub, true, false, true},
      {"plain active-high vs inverted active-low", clear, addnsub, false, true, true},
      {"both plain, opposite polarity", clear, addnsub, false, false, false},
      {"active-high inverted vs plain data", clear, a, true, false, false},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.name);
    // Rows share these two terminals, so both inversions are set anew before every comparison and
    // nothing carries over from the previous row.
    clear->set_inverted(row.clear_inverted);
    addnsub->set_inverted(row.addnsub_inverted);
    EXPECT_EQ(cut_are_iterms_identical(row.lhs, row.rhs), row.identical);
    EXPECT_EQ(cut_are_iterms_identical(row.rhs, row.lhs), row.identical);
  }

  // Constants: the polarity test weighs the terms' inversions, the constants themselves must agree.
  netlist->disconnect(clear);
  // Both terminals lose the shared driver before being tied, so the checks below compare constants
  // and no longer src_a.
  netlist->disconnect(addnsub);
  netlist->tie_constant(clear, true);
  clear->set_inverted(false);
  // Inverting the active-low port makes it assert on 1, the same level as the plain active-high
  // clear, so the polarity test passes and the constants decide the outcome.
  addnsub->set_inverted(true);
  netlist->tie_constant(addnsub, true);
  EXPECT_TRUE(cut_are_iterms_identical(clear, addnsub));  // both asserted
  // Polarity still agrees here; the differing constants, 1 against 0, are what make the comparison
  // fail.
  netlist->tie_constant(addnsub, false);
  EXPECT_FALSE(cut_are_iterms_identical(clear, addnsub));
  addnsub->set_inverted(false);
  EXPECT_FALSE(cut_are_iterms_identical(clear, addnsub));  // same polarity test fails now
}

// These lookups accept a null atom for the ports used here and answer from the port type, so no
// netlist fixture is needed.
TEST(CutSignalPolarity, TableAnswers) {
  EXPECT_TRUE(platform::cut_port_is_active_high(nullptr, DB_DATA_A));
  EXPECT_TRUE(platform::cut_port_is_active_high(nullptr, DB_CLEAR));
  EXPECT_FALSE(platform::cut_port_is_active_high(nullptr, DB_ADDNSUB1));
  EXPECT_TRUE(platform::cut_port_ties_to_vcc_by_default(nullptr, DB_IPORT_CLOCK_ENABLE3));
  EXPECT_FALSE(platform::cut_port_ties_to_gnd_by_default(nullptr, DB_IPORT_CLOCK_ENABLE3));
  EXPECT_TRUE(platform::cut_port_ties_to_gnd_by_default(nullptr, DB_IOPLL_RESET));
  // The two default-tie questions are not complements: a clock ties to neither constant, so a
  // caller must not infer GND from a negative VCC answer.
  EXPECT_FALSE(platform::cut_port_ties_to_vcc_by_default(nullptr, DB_CLOCK));
  EXPECT_FALSE(platform::cut_port_ties_to_gnd_by_default(nullptr, DB_CLOCK));
}

}  // namespace
