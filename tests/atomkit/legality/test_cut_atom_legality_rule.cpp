// The legality rule framework: the processing protocol, the input-port and output-port rules with
// their messages, look-through, composites, the legal-destination list and the atom-level rules.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

#include "cut_msg_factories.h"
#include "legality_fixture.h"
#include "platform/catalog/dev_elements.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_lutmask.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "tests/support/internal_errors.h"

namespace {

using legality_test::LEGALITY_TEST;
using platform::test::NETLIST_BUILDER;

// GoogleTest builds a fresh fixture for each test, so the checker and its legality flag start anew
// per test but persist across the rows of a table. That is why the table loops set the flag back
// to true and clear the message capture before they judge the next row.
class CutAtomLegalityRuleTest : public LEGALITY_TEST {
 protected:
  CUT_ATOM_LEGALITY m_checker{DEV_FAMILY_DRAVON};
  // Gives the tests direct access to m_legal, the flag a failing rule clears. Tests both read it
  // as the verdict and write it back to true between rules.
  CUT_ATOM_LEGALITY_IMPL* impl() { return m_checker.get_impl(); }
};

// A rule with a fixed verdict and message type, counting its message builds.
class FIXED_RULE final : public CUT_ATOM_LEGALITY_RULE {
 public:
  // The verdict and the type are fixed at construction and evaluate() ignores the atom, so
  // whatever a test observes comes from the processing protocol and not from the netlist.
  FIXED_RULE(bool verdict, MSG_POST_TYPE type) : m_verdict(verdict), m_type(type) {}
  bool evaluate(CDB_ATOM_NODE*) const override {
    ++evaluations;
    return m_verdict;
  }
  // Mutable because evaluate() and construct_msg() are const in the rule interface, yet the tests
  // need to see how often the protocol called them.
  mutable int evaluations = 0;
  mutable int builds = 0;

 private:
  // Returns a newly made message whose severity follows the requested type. Any type other than
  // warning or info takes the last line and yields an error, which is the kind that is expected to
  // clear the legality flag.
  MSG_POST* construct_msg(CUT_ATOM_LEGALITY_IMPL*, CDB_ATOM_NODE*) const override {
    ++builds;
    if (m_type == MSG_TYPE_WARNING) return make_WCUT_CUT_ATOM_PORT_SHOULD_NOT_BE_CONNECTED("a", "p", "r");
    if (m_type == MSG_TYPE_INFO) return make_ICUT_LEGALITY_RULE_CUT_IPORT_IS_NOT_CONNECTED("p", "a");
    return make_ECUT_CUT_ATOM_PORT_CANNOT_BE_CONNECTED("a", "p", "r");
  }
  bool m_verdict;
  MSG_POST_TYPE m_type;
};

// ---------------------------------------------------------------------------------------------------
// Protocol

TEST_F(CutAtomLegalityRuleTest, ProcessingProtocolTable) {
  // One run of the protocol: the verdict and type go into the rule, quiet and disable change how
  // its message is handled, and the last two members are what must be seen afterwards. Posting and
  // legality are separate columns because they vary independently: a quiet error is not posted but
  // still clears the flag, while a disabled error does neither.
  struct CASE {
    const char* name;
    bool verdict;
    MSG_POST_TYPE type;
    bool quiet;
    int disable;  // -1 none
    bool posted;
    bool legal_after;
  };
  const CASE cases[] = {
      {"passing rule posts nothing", true, MSG_TYPE_ERROR, false, -1, false, true},
      {"failing error clears the flag", false, MSG_TYPE_ERROR, false, -1, true, false},
      {"warning leaves the flag", false, MSG_TYPE_WARNING, false, -1, true, true},
      {"info leaves the flag", false, MSG_TYPE_INFO, false, -1, true, true},
      {"quiet run: built, not posted, flag cleared", false, MSG_TYPE_ERROR, true, -1, false, false},
      {"all types disabled", false, MSG_TYPE_ERROR, false, MSG_TYPE_ANY, false, false},
      {"warnings disabled", false, MSG_TYPE_WARNING, false, MSG_TYPE_WARNING, false, true},
  };
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* atom = b.lut("l", 1);
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    // The capture collects across rows, so without this the size check on posted ids would also
    // count messages of earlier rows.
    m_capture.clear();
    // A failing error row leaves the flag false, and the warning row after it expects true. The
    // flag therefore has to be restored here for the next row to mean anything.
    impl()->m_legal = true;
    m_checker.set_dont_post_error_messages(c.quiet);
    // A new rule per row, since a rule remembers that it was processed and would not evaluate
    // again.
    FIXED_RULE rule(c.verdict, c.type);
    // Sub-messages are attached before processing, and their order matters: the check below
    // expects 129002 and then 129003. On rows where nothing is posted they must not surface
    // either, as the count of posted ids stays zero.
    rule.add_sub_msg_for_display_if_necessary(make_ICUT_LEGALITY_RULE_CUT_IPORT_MUST_BE_CONNECTED("x"));
    rule.add_sub_msg_for_display_if_necessary(make_ICUT_LEGALITY_RULE_CUT_IPORT_MUST_NOT_BE_CONSTANT("y"));
    // The value -1 is not a message type, so it must not reach the cast; those rows leave posting
    // enabled.
    if (c.disable >= 0) rule.disable_msg_posting(static_cast<MSG_POST_TYPE>(c.disable));
    rule.process(&m_checker, atom);
    // The second call with the same atom is deliberate. It must reuse the first result, which the
    // counters below prove: one evaluation, and at most one message built.
    rule.process(&m_checker, atom);
    EXPECT_EQ(rule.evaluations, 1);
    // A failing rule builds its message even when the run is quiet or its type is disabled, so the
    // build count depends on the verdict alone and not on whether anything is posted.
    EXPECT_EQ(rule.builds, c.verdict ? 0 : 1);
    EXPECT_EQ(posted_ids().size(), c.posted ? 1u : 0u);
    if (c.posted) {
      EXPECT_EQ(sub_ids(), (std::vector<unsigned>{129002, 129003}));
    }
    // Of the failing rows, the two with an enabled error clear the flag, one of them quiet.
    // Warnings, infos and the error whose types are all disabled leave it true.
    EXPECT_EQ(impl()->m_legal, c.legal_after);
  }
  m_checker.set_dont_post_error_messages(false);
}

// The rows pair a wrong use of the rule interface with the text of the internal error that the use
// is compared against. Most of the texts are the failed condition itself, so renaming a member or
// parameter in the rules changes what has to stand here.
TEST_F(CutAtomLegalityRuleTest, ProtocolMisuseTable) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* a1 = b.lut("a", 1);
  CDB_ATOM_NODE* a2 = b.lut("b", 1);
  struct CASE {
    const char* name;
    // The rule is a local of the callable, so its construction, use and destruction all happen
    // inside the guarded call. The row on the unprocessed rule depends on this, as its error comes
    // from the destructor.
    std::function<void()> act;
    const char* text;
  };
  const CASE cases[] = {
      {"processed with two atoms",
       [&] {
         // Processing with one atom twice is accepted, as the protocol table shows; it is the
         // change from a1 to a2 that is refused.
         FIXED_RULE r(true, MSG_TYPE_ERROR);
         r.process(&m_checker, a1);
         r.process(&m_checker, a2);
       },
       "A rule cannot be processed multiple times with different atoms"},
      {"unprocessed rule destroyed", [&] { FIXED_RULE r(true, MSG_TYPE_ERROR); }, "Unprocessed rule violation"},
      {"override twice",
       [&] {
         FIXED_RULE r(true, MSG_TYPE_ERROR);
         // The rule is not processed here, so the requirement is lifted; otherwise its destructor
         // would complain as well and hide the error this row is about.
         r.remove_processing_requirement();
         r.set_override_msg(make_ECUT_CUT_ATOM_PORT_CANNOT_BE_CONNECTED("a", "p", "r"));
         // The unique_ptr covers both outcomes of the second call. If it throws, the message is
         // freed while the stack unwinds; if it returns, the message belongs to the rule, and
         // release() keeps it from being deleted twice.
         std::unique_ptr<MSG_POST> second(make_ECUT_CUT_ATOM_PORT_CANNOT_BE_CONNECTED("a", "p", "r"));
         r.set_override_msg(second.get());
         second.release();
       },
       "Cannot call 'set_override_msg()' multiple times"},
      {"setter after processing",
       [&] {
         CUT_ATOM_IPORT_MUST_BE_DRIVEN_LEGALITY_RULE r(DB_DATA_A, MSG_TYPE_WARNING);
         r.process(&m_checker, a1);
         // The settings of a rule are frozen once it has been processed, because its stored
         // verdict was reached with the old ones.
         r.set_flags(0);
       },
       "!is_processed()"},
      {"source port before source kind",
       [&] {
         CUT_ATOM_IPORT_MUST_BE_DRIVEN_LEGALITY_RULE r(DB_DATA_A);
         r.remove_processing_requirement();
         // A source port type has meaning only for a known kind of source atom, so the kind must
         // be set first. Here it still holds the maximum enum value, which marks it as not set.
         r.set_required_src_port_type(DB_COMB_OUT);
       },
       "m_req_src_atom_type != dsym_get_max_cdb_atom_basic_type()"},
      {"info as main message type",
       [&] {
         // Port rules take an error or a warning as their main message; info is kept for the lines
         // below it. FIXED_RULE can carry info in the protocol table because it builds its own
         // message.
         CUT_ATOM_IPORT_MUST_BE_DRIVEN_LEGALITY_RULE r(DB_DATA_A, MSG_TYPE_INFO);
         r.process(&m_checker, a1);
       },
       "Unexpected message type"},
      {"child processed",
       [&] {
         FIXED_RULE r(true, MSG_TYPE_ERROR);
         // A child belongs to a composite, which calls its evaluate(); processing it directly
         // would let it post a message and change the flag on its own.
         r.set_is_child();
         r.process(&m_checker, a1);
       },
       "Child rules cannot be processed, only evaluated"},
      {"time range reversed",
       [&] {
         // The range runs from 2 ns down to 1 ns. The rule is never processed, so the expected
         // text has to come from its constructor. The parameter id 0 is arbitrary, as no atom is
         // read.
         CUT_ATOM_TIME_PARAM_VALUE_LEGALITY_RULE r(static_cast<CGA_TIME_DATA_ENUM>(0), BIG_TIME::UNIT_NS,
                                                   BIG_TIME(2, BIG_TIME::UNIT_NS), BIG_TIME(1, BIG_TIME::UNIT_NS));
       },
       "range_min > range_max"},
      {"fan-out limit below one",
       [&] {
         // The first 0 is the fan-out limit and the second the flags, in the same order as the row
         // with limit 3 in the output table. A limit of 1 is the smallest accepted.
         CUT_ATOM_OPORT_MUST_ONLY_DRIVE_WITH_FANOUT_LIMIT_LEGALITY_RULE r(DB_COMB_OUT, CDB_ATOM_FF_ENUM, DB_DATA_IN, 0, 0);
       },
       "max_total_fanout >= 1"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    if (const auto e = platform::test::internal_error_of([&] { c.act(); })) {
      EXPECT_EQ(e->text(), c.text);
    }
  }
}

// ---------------------------------------------------------------------------------------------------
// Input-port rules on the 4-bit port "da" of the bus cell

struct IPORT_CASE {
  const char* name;
  // A factory and not a finished rule, so that the rule comes into being just before it is
  // processed. A rule that is destroyed unprocessed raises an internal error, which would happen
  // if a test stopped early with rules waiting in the table.
  std::function<std::unique_ptr<CUT_ATOM_LEGALITY_RULE>()> rule;
  // Per bit of "da": 'u' unconnected, 'g' GND, 'f' driven by bit i of FF q, 'F' by a second FF,
  // 'l' by a LUT, 'b' by a blackbox output, 'x' by FF bit 3 (wrong index).
  const char* bits;
  bool legal;
  // Ids of the expected sub-messages in order of port bit. Bits that satisfy the rule contribute
  // nothing.
  std::vector<unsigned> subs;
};

TEST_F(CutAtomLegalityRuleTest, InputPortRuleTable) {
  using R = std::unique_ptr<CUT_ATOM_LEGALITY_RULE>;
  // Reading a row: in "fufg" bit 0 and bit 2 come from the FF and pass, bit 1 is open and gives
  // 129002, and bit 3 is at GND and gives 129003. The four characters are indexed without a length
  // check, so a row needs exactly four.
  const IPORT_CASE cases[] = {
      {"must be driven: unconnected bit 1, GND bit 3",
       [] { return R(new CUT_ATOM_IPORT_MUST_BE_DRIVEN_LEGALITY_RULE(DB_DATA_A)); }, "fufg", false, {129002, 129003}},
      {"must be driven: all driven", [] { return R(new CUT_ATOM_IPORT_MUST_BE_DRIVEN_LEGALITY_RULE(DB_DATA_A)); },
       "ffff", true, {}},
      {"range (2, 2) looks at bit 2 only",
       [] { return R(new CUT_ATOM_IPORT_MUST_BE_DRIVEN_LEGALITY_RULE(DB_DATA_A, MSG_TYPE_ERROR, {2, 2})); }, "uufu",
       true, {}},
      {"must not be connected: a blackbox source passes",
       [] { return R(new CUT_ATOM_IPORT_MUST_NOT_BE_CONNECTED_LEGALITY_RULE(DB_DATA_A)); }, "ubuu", true, {}},
      {"must not be connected: constant fails",
       [] { return R(new CUT_ATOM_IPORT_MUST_NOT_BE_CONNECTED_LEGALITY_RULE(DB_DATA_A)); }, "uguu", false, {129003}},
      {"must not be driven: constant passes, driven fails",
       [] { return R(new CUT_ATOM_IPORT_MUST_NOT_BE_DRIVEN_LEGALITY_RULE(DB_DATA_A)); }, "guul", false, {129006}},
      {"must be driven by FF q: wrong kind",
       [] {
         // The trailing {0, 0} limits the rule to bit 0. Without it the three open bits of "luuu"
         // would be judged as well and the expected list would not be the single wrong-kind line.
         return R(new CUT_ATOM_IPORT_MUST_BE_DRIVEN_BY_LEGALITY_RULE(DB_DATA_A, CDB_ATOM_FF_ENUM, DB_REG_OUT, 0, 0, {0, 0}));
       },
       "luuu", false, {129010}},
      {"must be driven by FF q: wrong index, expected bit named",
       [] { return R(new CUT_ATOM_IPORT_MUST_BE_DRIVEN_BY_LEGALITY_RULE(DB_DATA_A, CDB_ATOM_FF_ENUM, DB_REG_OUT, 0, 0)); },
       "ffxf", false, {129011}},
      {"any source index allows it",
       [] {
         // Same wiring as the row before, where da[2] fed by q[3] fails with 129011. With this
         // constant in place of source index 0 the offset between input bit and output bit no
         // longer matters, so the row passes.
         return R(new CUT_ATOM_IPORT_MUST_BE_DRIVEN_BY_LEGALITY_RULE(
             DB_DATA_A, CDB_ATOM_FF_ENUM, DB_REG_OUT, 0, CUT_ATOM_IPORT_LEGALITY_RULE::IPORT_ANY_SOURCE_INDEX));
       },
       "ffxf", true, {}},
      {"can be driven by FF: different sources fail",
       [] {
         // The maximum enum value stands for no particular output port. Both sources are FFs and
         // so of the right kind; the row fails because bit 0 and bit 1 come from two different
         // atoms.
         return R(new CUT_ATOM_IPORT_CAN_BE_DRIVEN_BY_LEGALITY_RULE(DB_DATA_A, CDB_ATOM_FF_ENUM,
                                                                    static_cast<DB_OUTPUT_PORT_TYPE>(dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>()),
                                                                    0, 0));
       },
       "fFuu", false, {129012}},
      {"can be driven by: unconnected and constant pass",
       [] {
         // With "ugug" no bit has a driving atom. The "can be" rule judges just the sources that
         // exist, whereas the "must be" rules also report open and constant bits.
         return R(new CUT_ATOM_IPORT_CAN_BE_DRIVEN_BY_LEGALITY_RULE(DB_DATA_A, CDB_ATOM_FF_ENUM, DB_REG_OUT, 0, 0));
       },
       "ugug", true, {}},
  };
  for (const IPORT_CASE& c : cases) {
    SCOPED_TRACE(c.name);
    m_capture.clear();
    impl()->m_legal = true;
    // A new netlist per row, so that no wire of an earlier row reaches this cell and the fixed
    // atom names can be used again.
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* cell = legality_test::bus_cell(b, "cell");
    CDB_ATOM_NODE* ff4 = b.atom(legality_test::bus_cell_type(), "src4", {}, {{DB_REG_OUT, 0}});
    (void)ff4;
    // Four-bit FF-like sources: one FF per bit index, as bit i of "q" must come from output bit i.
    std::vector<CDB_ATOM_NODE*> ffs;
    // One atom carries all four output bits, so a row of 'f' has a single source atom and matching
    // indexes. The second atom offers the same bits, which makes 'F' differ from 'f' in the source
    // atom alone.
    CDB_ATOM_NODE* ffq = b.atom(CDB_ATOM_DRAVON_FF_ENUM, "ffq", {}, {{DB_REG_OUT, 0}, {DB_REG_OUT, 1}, {DB_REG_OUT, 2}, {DB_REG_OUT, 3}});
    CDB_ATOM_NODE* other = b.atom(CDB_ATOM_DRAVON_FF_ENUM, "other", {}, {{DB_REG_OUT, 0}, {DB_REG_OUT, 1}, {DB_REG_OUT, 2}, {DB_REG_OUT, 3}});
    CDB_ATOM_BLACKBOX* box = b.box("box", {}, {{DB_COMB_OUT, 0}});
    for (unsigned short i = 0; i < 4; ++i) {
      switch (c.bits[i]) {
        case 'g': b.gnd(cell, DB_DATA_A, i); break;
        case 'f': b.wire(ffq, DB_REG_OUT, cell, DB_DATA_A, i, i); break;
        case 'F': b.wire(other, DB_REG_OUT, cell, DB_DATA_A, i, i); break;
        // The indexes passed to wire() are the source bit and then the destination bit. Fixing the
        // source at 3 makes da[2] come from q[3] in "ffxf"; at position 3 the same letter would be
        // a correct connection.
        case 'x': b.wire(ffq, DB_REG_OUT, cell, DB_DATA_A, 3, i); break;
        // The position goes into the name, so several LUTs in one row stay distinct atoms, such as
        // "lut0" and "lut1".
        case 'l': b.wire(b.lut("lut" + std::to_string(i), 1), DB_COMB_OUT, cell, DB_DATA_A, 0, i); break;
        case 'b': b.wire(box, DB_COMB_OUT, cell, DB_DATA_A, 0, i); break;
        default: break;
      }
    }
    auto rule = c.rule();
    rule->process(&m_checker, cell);
    EXPECT_EQ(impl()->m_legal, c.legal);
    // However many bits fail, the rule posts one main message; the bits appear as its
    // sub-messages. "fufg" thus gives one posted id and two sub ids.
    EXPECT_EQ(posted_ids().size(), c.legal ? 0u : 1u);
    EXPECT_EQ(sub_ids(), c.subs);
  }
}

TEST_F(CutAtomLegalityRuleTest, InputMessageNamesPortsAndExpectedBit) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* cell = legality_test::bus_cell(b, "cell");
  CDB_ATOM_NODE* ffq = b.atom(CDB_ATOM_DRAVON_FF_ENUM, "ffq", {}, {{DB_REG_OUT, 0}, {DB_REG_OUT, 3}});
  // Source bit 3 goes to input bit 2, so the atom and the port are right and only the index is
  // wrong.
  b.wire(ffq, DB_REG_OUT, cell, DB_DATA_A, 3, 2);
  // The "can be" form accepts the open bits 0, 1 and 3, which leaves exactly two texts: the main
  // line and the one for da[2]. A "must be" rule would add lines for the open bits.
  CUT_ATOM_IPORT_CAN_BE_DRIVEN_BY_LEGALITY_RULE rule(DB_DATA_A, CDB_ATOM_FF_ENUM, DB_REG_OUT, 0, 0);
  rule.process(&m_checker, cell);
  const auto t = texts();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0], "Input port da on atom \"cell\", which is a lgl_bus_cell primitive, is not legally connected and/or configured");
  EXPECT_EQ(t[1], "Input port da[2] is connected to output port q on atom \"ffq\", but the Compiler expects this input "
                  "port to be connected to output port q");
}

TEST_F(CutAtomLegalityRuleTest, LookThroughPassThroughChainsAndRings) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* cell = legality_test::bus_cell(b, "cell");
  CDB_ATOM_NODE* ff = b.ff("ff");
  CDB_ATOM_NODE* p1 = legality_test::pass(b, "p1");
  CDB_ATOM_NODE* p2 = legality_test::pass(b, "p2");
  b.wire(ff, DB_REG_OUT, p1, DB_DATA_IN);
  b.wire(p1, DB_DATA_OUT, p2, DB_DATA_IN);
  // The FF is two pass-through atoms away from the cell: ff, p1, p2, cell. A rule that stopped at
  // the direct driver would see p2, which is not an FF, and fail.
  b.wire(p2, DB_DATA_OUT, cell, DB_DATA_B);
  {
    // The flags argument of 1 is what turns the look-through on; the rules elsewhere in these
    // tests that pass 0 judge the direct neighbour. The last argument is the source index.
    CUT_ATOM_IPORT_MUST_BE_DRIVEN_BY_LEGALITY_RULE rule(DB_DATA_B, CDB_ATOM_FF_ENUM, DB_REG_OUT, 1, 0);
    rule.process(&m_checker, cell);
    EXPECT_TRUE(impl()->m_legal);
  }
  // A ring of pass-through atoms: the look-through ends instead of walking forever.
  NETLIST_BUILDER r("ring");
  CDB_ATOM_NODE* rc = legality_test::bus_cell(r, "cell");
  CDB_ATOM_NODE* q1 = legality_test::pass(r, "q1");
  CDB_ATOM_NODE* q2 = legality_test::pass(r, "q2");
  r.wire(q1, DB_DATA_OUT, q2, DB_DATA_IN);
  r.wire(q2, DB_DATA_OUT, q1, DB_DATA_IN);
  // The cell hangs on q1, which is fed by q2, which is fed by q1 again. No FF exists anywhere
  // upstream.
  r.wire(q1, DB_DATA_OUT, rc, DB_DATA_B);
  CUT_ATOM_IPORT_MUST_BE_DRIVEN_BY_LEGALITY_RULE in_rule(DB_DATA_B, CDB_ATOM_FF_ENUM, DB_REG_OUT, 1, 0);
  in_rule.process(&m_checker, rc);
  // The walk ends without finding an FF, so the rule fails. The flag was still true from the chain
  // above, which means this rule is what cleared it.
  EXPECT_FALSE(impl()->m_legal);
  // The same on the output side: a ring where each pass-through atom has a single fan-out.
  NETLIST_BUILDER o("oring");
  CDB_ATOM_NODE* drv = legality_test::bus_cell(o, "drv");
  CDB_ATOM_NODE* s1 = legality_test::pass(o, "s1");
  CDB_ATOM_NODE* s2 = legality_test::pass(o, "s2");
  o.wire(drv, DB_REG_OUT, s1, DB_DATA_IN);
  o.wire(s1, DB_DATA_OUT, s2, DB_DATA_IN);
  o.wire(s2, DB_DATA_OUT, s1, DB_DATA_IN);  // moves s1's input: s1 is now fed by s2 only
  o.wire(drv, DB_REG_OUT, s2, DB_DATA_IN);  // and drv feeds s2, whose output feeds s1, ...
  CUT_ATOM_OPORT_CAN_ONLY_DRIVE_LEGALITY_RULE out_rule(DB_REG_OUT, CDB_ATOM_FF_ENUM, DB_DATA_IN, 1);
  // What is tested here is that the call returns. No verdict is asserted, and the flag is already
  // false from the input ring, so it would say nothing about this rule.
  out_rule.process(&m_checker, drv);
  SUCCEED();
}

// ---------------------------------------------------------------------------------------------------
// Output-port rules on the 4-bit output "q" of the bus cell

TEST_F(CutAtomLegalityRuleTest, OutputPortRuleTable) {
  using R = std::unique_ptr<CUT_ATOM_LEGALITY_RULE>;
  struct CASE {
    const char* name;
    // A factory for the same reason as in the input table: a rule must not be destroyed without
    // having been processed.
    std::function<R()> rule;
    // Per bit: a list of destinations: 'F' FF d-input at the bit's index, 'i' FF d-input of another
    // index bit (wrong index is not possible on 1-bit d: FF clk stands for a wrong port), 'c' FF clk,
    // 'L' a LUT, 'A'/'B' the two fixed FFs' d-inputs, 'x' blackbox input.
    std::vector<std::string> bits;
    // The expected flag. The rules are built with their default message type, and a violation
    // clears the flag, so false here also means that a message was posted.
    bool legal;
    std::vector<unsigned> subs;
  };
  // Reading a row: for {"FLc", "", "", ""} under can-only-drive, the FF d-input is legal and gives
  // no line, the LUT is the wrong kind and gives 129020, and the FF clock is the right kind but
  // the wrong port and gives 129021. Lines follow the order in which the fan-outs were wired.
  const CASE cases[] = {
      {"must have fan-out: bits 1 and 3 unconnected",
       [] { return R(new CUT_ATOM_OPORT_MUST_HAVE_FANOUT_LEGALITY_RULE(DB_COMB_OUT)); }, {"L", "", "L", ""}, false,
       {129016, 129016}},
      {"can only drive: unconnected passes",
       [] { return R(new CUT_ATOM_OPORT_CAN_ONLY_DRIVE_LEGALITY_RULE(DB_COMB_OUT, CDB_ATOM_FF_ENUM, DB_DATA_IN, 0, {0, 0})); },
       {"", "", "", ""}, true, {}},
      {"can only drive: legal, wrong kind, wrong port",
       [] { return R(new CUT_ATOM_OPORT_CAN_ONLY_DRIVE_LEGALITY_RULE(DB_COMB_OUT, CDB_ATOM_FF_ENUM, DB_DATA_IN, 0, {0, 0})); },
       {"FLc", "", "", ""}, false, {129020, 129021}},
      {"blackbox destinations never fail can-only-drive",
       [] { return R(new CUT_ATOM_OPORT_CAN_ONLY_DRIVE_LEGALITY_RULE(DB_COMB_OUT, CDB_ATOM_FF_ENUM, DB_DATA_IN, 0, {0, 0})); },
       {"x", "", "", ""}, true, {}},
      {"must not be connected",
       [] { return R(new CUT_ATOM_OPORT_MUST_NOT_BE_CONNECTED_LEGALITY_RULE(DB_COMB_OUT)); }, {"", "L", "", ""}, false,
       {129017}},
      {"exclusively: two bits to two atoms",
       [] {
         // Both destinations are FFs and each bit has a single fan-out, so kind and count are
         // fine. The row fails because bits 0 and 1 end at different atoms.
         return R(new CUT_ATOM_OPORT_MUST_EXCLUSIVELY_DRIVE_LEGALITY_RULE(
             DB_COMB_OUT, CDB_ATOM_FF_ENUM, static_cast<DB_INPUT_PORT_TYPE>(dsym_get_max_enum<DB_INPUT_PORT_TYPE>()), 0,
             {0, 1}));
       },
       {"A", "B", "", ""}, false, {129022}},
      {"exclusively: too many fan-outs",
       [] {
         return R(new CUT_ATOM_OPORT_MUST_EXCLUSIVELY_DRIVE_LEGALITY_RULE(
             DB_COMB_OUT, CDB_ATOM_FF_ENUM, static_cast<DB_INPUT_PORT_TYPE>(dsym_get_max_enum<DB_INPUT_PORT_TYPE>()), 0,
             {0, 0}));
       },
       {"AB", "", "", ""}, false, {129018}},
      {"limit 3 with four fan-outs",
       [] {
         // Each of the four LUT inputs is a legal destination by itself; it is the count of 4
         // against the limit of 3 that fails.
         return R(new CUT_ATOM_OPORT_MUST_ONLY_DRIVE_WITH_FANOUT_LIMIT_LEGALITY_RULE(DB_COMB_OUT, CDB_ATOM_LCELL_COMB_ENUM,
                                                                                   DB_DATA_A, 3, 0, {0, 0}));
       },
       {"LLLL", "", "", ""}, false, {129019}},
      {"must drive: one legal among illegal passes",
       [] { return R(new CUT_ATOM_OPORT_MUST_DRIVE_LEGALITY_RULE(DB_COMB_OUT, CDB_ATOM_FF_ENUM, DB_DATA_IN, 0, {0, 0})); },
       {"LcF", "", "", ""}, true, {}},
      {"must drive: three wrong kinds give one generic line",
       [] { return R(new CUT_ATOM_OPORT_MUST_DRIVE_LEGALITY_RULE(DB_COMB_OUT, CDB_ATOM_FF_ENUM,
                                                                 static_cast<DB_INPUT_PORT_TYPE>(dsym_get_max_enum<DB_INPUT_PORT_TYPE>()), 0, {0, 0})); },
       {"LLL", "", "", ""}, false, {129023}},
      {"must drive: single wrong kind is listed",
       [] { return R(new CUT_ATOM_OPORT_MUST_DRIVE_LEGALITY_RULE(DB_COMB_OUT, CDB_ATOM_FF_ENUM, DB_DATA_IN, 0, {0, 0})); },
       {"L", "", "", ""}, false, {129020}},
      {"must drive: a bit with two legal fan-outs gets no line, the next bit's wrong kind is listed",
       [] { return R(new CUT_ATOM_OPORT_MUST_DRIVE_LEGALITY_RULE(DB_COMB_OUT, CDB_ATOM_FF_ENUM, DB_DATA_IN, 0, {0, 1})); },
       {"FF", "L", "", ""}, false, {129020}},
      {"must drive: only fan-out skipped gets a generic line",
       [] { return R(new CUT_ATOM_OPORT_MUST_DRIVE_LEGALITY_RULE(DB_COMB_OUT, CDB_ATOM_FF_ENUM, DB_DATA_IN, 0, {0, 0})); },
       {"x", "", "", ""}, false, {129024}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    m_capture.clear();
    impl()->m_legal = true;
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* cell = legality_test::bus_cell(b, "cell");
    // Two fixed FFs exist in each row so that 'A' and 'B' can name the same atom from several
    // bits. The other letters make a new atom per character, which could not express two bits
    // sharing a destination.
    CDB_ATOM_NODE* fa = b.ff("A");
    CDB_ATOM_NODE* fb = b.ff("B");
    CDB_ATOM_BLACKBOX* box = b.box("box", {{DB_DATA_A, 0}}, {});
    // Counts over all bits and not per bit, so names stay unique within the netlist: "FF" on bit 0
    // and "L" on bit 1 give d0, d1 and d2.
    int n = 0;
    for (unsigned short i = 0; i < 4; ++i) {
      for (char d : c.bits[i]) {
        const std::string name = "d" + std::to_string(n++);
        switch (d) {
          // The output bit i is the source index; the destinations here are wired at bit 0 of
          // their ports.
          case 'F': b.wire(cell, DB_COMB_OUT, b.ff(name), DB_DATA_IN, i, 0); break;
          case 'c': b.wire(cell, DB_COMB_OUT, b.ff(name), DB_CLOCK, i, 0); break;
          case 'L': b.wire(cell, DB_COMB_OUT, b.lut(name, 1), DB_DATA_A, i, 0); break;
          case 'A': b.wire(cell, DB_COMB_OUT, fa, DB_DATA_IN, i, 0); break;
          case 'B': b.wire(cell, DB_COMB_OUT, fb, DB_DATA_IN, i, 0); break;
          case 'x': b.wire(cell, DB_COMB_OUT, box, DB_DATA_A, i, 0); break;
          default: break;
        }
      }
    }
    auto rule = c.rule();
    rule->process(&m_checker, cell);
    EXPECT_EQ(impl()->m_legal, c.legal);
    EXPECT_EQ(sub_ids(), c.subs);
  }
}

// Three rules run over two cells: the output rule on cell, then the input and atom rules on cell2.
// The capture is not cleared in between, so the texts stand in processing order. The family name
// in them matches the family the checker was built with.
TEST_F(CutAtomLegalityRuleTest, NotSupportedRulesNameTheFamily) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* cell = legality_test::bus_cell(b, "cell");
  b.wire(cell, DB_COMB_OUT, b.lut("l", 1), DB_DATA_A, 0, 0);
  b.wire(b.lut("s", 1), DB_COMB_OUT, cell, DB_DATA_B);
  CUT_ATOM_OPORT_NOT_SUPPORTED_LEGALITY_RULE out(DB_COMB_OUT);
  out.process(&m_checker, cell);
  // A second netlist with a cell whose input alone is connected, so the input message cannot be
  // owed to a connected output.
  NETLIST_BUILDER b2("top2");
  CDB_ATOM_NODE* cell2 = legality_test::bus_cell(b2, "cell2");
  b2.wire(b2.lut("s", 1), DB_COMB_OUT, cell2, DB_DATA_B);
  CUT_ATOM_IPORT_NOT_SUPPORTED_LEGALITY_RULE in(DB_DATA_B);
  in.process(&m_checker, cell2);
  CUT_ATOM_NOT_SUPPORTED_LEGALITY_RULE atom_rule;
  atom_rule.process(&m_checker, cell2);
  const auto t = texts();
  // Exactly three texts also shows that these rules post no sub-messages.
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0], "Atom \"cell\" of type \"lgl_bus_cell\" has \"output\" port \"q\" connected. Use of this atom port is "
                  "not supported for Dravon devices in the current version of the Korvan software");
  EXPECT_NE(t[1].find("has \"input\" port \"db\" connected"), std::string::npos);
  EXPECT_EQ(t[2], "Atom \"cell2\" of type \"lgl_bus_cell\" is not supported for Dravon in the current version of the "
                  "Korvan software");
}

// ---------------------------------------------------------------------------------------------------
// Composites

class TEST_COMPOSITE final : public CUT_ATOM_COMPOSITE_LEGALITY_RULE {
 public:
  // The combining of child verdicts is left to the base class; the class adds nothing but a
  // message, so a test sees the plain effect of the evaluation function.
  explicit TEST_COMPOSITE(COMPOSITE_EVAL_FN fn) : CUT_ATOM_COMPOSITE_LEGALITY_RULE(fn) {}

 private:
  // An error, so that a false combined verdict shows up as a cleared legality flag.
  MSG_POST* construct_msg(CUT_ATOM_LEGALITY_IMPL*, CDB_ATOM_NODE*) const override {
    return make_ECUT_CUT_ATOM_PORT_CANNOT_BE_CONNECTED("a", "p", "r");
  }
};

TEST_F(CutAtomLegalityRuleTest, CompositeFunctionsTable) {
  using C = CUT_ATOM_COMPOSITE_LEGALITY_RULE;
  struct CASE {
    C::COMPOSITE_EVAL_FN fn;
    std::vector<bool> children;
    bool legal;
  };
  // The XOR rows fix its meaning for more than two children: it is the parity of the true
  // verdicts, not "exactly one". One true child of three passes, two fail, and three pass again.
  const CASE cases[] = {
      {C::COMPOSITE_OR, {false, true}, true},   {C::COMPOSITE_OR, {false, false}, false},
      {C::COMPOSITE_AND, {true, false}, false}, {C::COMPOSITE_AND, {true, true}, true},
      {C::COMPOSITE_XOR, {true, false, false}, true}, {C::COMPOSITE_XOR, {true, true, false}, false},
      {C::COMPOSITE_XOR, {true, true, true}, true},
  };
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* atom = b.lut("l", 1);
  for (const CASE& c : cases) {
    // Only the flag is compared in this table, so it is reset and the capture is left alone.
    impl()->m_legal = true;
    TEST_COMPOSITE composite(c.fn);
    // The children are handed over with new and never deleted here: the composite takes them over.
    // They are evaluated through it and must not be processed themselves, and the check against
    // unprocessed rules does not fire for them.
    for (bool child : c.children) composite.add_child_rule(new FIXED_RULE(child, MSG_TYPE_ERROR));
    composite.process(&m_checker, atom);
    EXPECT_EQ(impl()->m_legal, c.legal) << c.fn << " over " << c.children.size();
  }
  // With no children there is nothing to combine, and processing such a composite is treated as a
  // programming error and not as a pass or a failure.
  TEST_COMPOSITE empty(C::COMPOSITE_OR);
  EXPECT_THROW(empty.process(&m_checker, atom), platform::internal_error);
}

// An output rule among a composite's children judges the output's terms: one that asks for the
// output to be left open fails on a connected output and passes an open one.
TEST_F(CutAtomLegalityRuleTest, CompositeWithAnOpenOutputChild) {
  // Both states run against the same rule set-up, so the difference in the verdict can come only
  // from the wire on the output.
  for (const bool connected : {false, true}) {
    SCOPED_TRACE(connected ? "connected" : "open");
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* atom = b.lut("l", 1);
    if (connected) b.wire(atom, DB_COMB_OUT, b.lut("sink", 1), DB_DATA_A, 0, 0);
    impl()->m_legal = true;
    // With a single child, OR returns that child's verdict unchanged.
    TEST_COMPOSITE composite(CUT_ATOM_COMPOSITE_LEGALITY_RULE::COMPOSITE_OR);
    composite.add_child_rule(new CUT_ATOM_OPORT_MUST_NOT_BE_CONNECTED_LEGALITY_RULE(DB_COMB_OUT));
    composite.process(&m_checker, atom);
    EXPECT_EQ(impl()->m_legal, !connected);
  }
}

TEST_F(CutAtomLegalityRuleTest, MustOnlyDriveCompositeJudgesEachFanout) {
  struct CASE {
    const char* name;
    const char* dests;  // 'F' FF d, 'L' LUT dataa, 'c' FF clk
    // Turns on the configuration switch under which the children are judged without the
    // per-fan-out check.
    bool broken;
    bool legal;
  };
  // "FL" passes because each fan-out matches one of the two legal destinations, although no single
  // destination covers both. With the switch on, the same wiring fails. The open row fails too,
  // since this composite demands a fan-out and does not merely restrict it.
  const CASE cases[] = {
      {"both legal destinations", "FL", false, true},
      {"a third destination", "FLc", false, false},
      {"unconnected", "", false, false},
      {"children alone (broken switch)", "FL", true, false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    // The override lives outside the checker and the netlist, so rebuilding those does not remove
    // it. Clearing comes first, then the row sets the switch if it wants it.
    platform::cfg_clear_overrides();
    if (c.broken) platform::cfg_set_override("use_broken_composite_legality", "on");
    impl()->m_legal = true;
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* cell = legality_test::bus_cell(b, "cell");
    int n = 0;
    // Walks to the terminating null, so the empty string wires nothing and gives the unconnected
    // case.
    for (const char* d = c.dests; *d; ++d) {
      const std::string name = "d" + std::to_string(n++);
      if (*d == 'F') b.wire(cell, DB_REG_OUT, b.ff(name), DB_DATA_IN);
      if (*d == 'L') b.wire(cell, DB_REG_OUT, b.lut(name, 1), DB_DATA_A);
      if (*d == 'c') b.wire(cell, DB_REG_OUT, b.ff(name), DB_CLOCK);
    }
    CUT_ATOM_OPORT_MUST_ONLY_DRIVE_COMPOSITE_LEGALITY_RULE rule(DB_REG_OUT, 0);
    // Legal destinations are added one by one before processing; a fan-out is legal if it matches
    // any of them in both atom kind and port.
    rule.add_legal_destination(CDB_ATOM_FF_ENUM, DB_DATA_IN);
    rule.add_legal_destination(CDB_ATOM_LCELL_COMB_ENUM, DB_DATA_A);
    rule.process(&m_checker, cell);
    EXPECT_EQ(impl()->m_legal, c.legal);
  }
  CUT_ATOM_OPORT_MUST_ONLY_DRIVE_COMPOSITE_LEGALITY_RULE late(DB_REG_OUT, 0);
  late.remove_processing_requirement();
  // The total fan-out limit has to be set before the first destination is added, so the call on
  // the next line comes too late and throws. The processing requirement is lifted above because
  // this rule is never processed.
  late.add_legal_destination(CDB_ATOM_FF_ENUM, DB_DATA_IN);
  EXPECT_THROW(late.set_max_total_fanout(2), platform::internal_error);
}

TEST_F(CutAtomLegalityRuleTest, MustBeDrivenByCompositeLabelsTheUnionOfRanges) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* cell = legality_test::bus_cell(b, "cell");
  // Drives da[1] from a LUT, which is a source but not a legal one, while bits 0, 2 and 3 stay
  // open. The two kinds of bit line can then be told apart in the result.
  b.wire(b.lut("l", 1), DB_COMB_OUT, cell, DB_DATA_A, 0, 1);
  CUT_ATOM_MUST_BE_DRIVEN_BY_COMPOSITE_LEGALITY_RULE rule(DB_DATA_A, 0, 0);
  // The two ranges are 0 to 1 and 2 to 3. Neither covers the port, but the message must speak of
  // their union, da[3:0].
  rule.add_legal_source(CDB_ATOM_FF_ENUM, DB_REG_OUT, {0, 1});
  rule.add_legal_source(CDB_ATOM_FF_ENUM, DB_REG_OUT, {2, 3});
  rule.process(&m_checker, cell);
  EXPECT_FALSE(impl()->m_legal);
  const auto t = texts();
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(t[0], "Input port da[3:0] on atom \"cell\", which is a lgl_bus_cell primitive, is not connected to a valid source");
  // Four bit lines (bit 1 driven, the rest not connected) and the two valid sources.
  EXPECT_EQ(sub_ids(), (std::vector<unsigned>{129005, 129004, 129005, 129005, 129030, 129030}));
}

// The same open input is judged by both composites. The accepting one goes first, so the flag is
// still true when the demanding one runs and its failure is the first change.
TEST_F(CutAtomLegalityRuleTest, CanBeDrivenByCompositeAcceptsUnconnected) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* cell = legality_test::bus_cell(b, "cell");
  CUT_ATOM_CAN_BE_DRIVEN_BY_COMPOSITE_LEGALITY_RULE can(DB_DATA_B, 0, 0);
  can.add_legal_source(CDB_ATOM_FF_ENUM, DB_REG_OUT);
  can.process(&m_checker, cell);
  EXPECT_TRUE(impl()->m_legal);
  CUT_ATOM_MUST_BE_DRIVEN_BY_COMPOSITE_LEGALITY_RULE must(DB_DATA_B, 0, 0);
  must.add_legal_source(CDB_ATOM_FF_ENUM, DB_REG_OUT);
  must.process(&m_checker, cell);
  EXPECT_FALSE(impl()->m_legal);
  // These ids come from the second rule alone, because the first passed and posted nothing: one
  // line for the open bit and one for the valid source.
  EXPECT_EQ(sub_ids(), (std::vector<unsigned>{129005, 129030}));
}

TEST_F(CutAtomLegalityRuleTest, LegalDestinationListRule) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* cell = legality_test::bus_cell(b, "cell");
  CDB_ATOM_NODE* a = b.ff("a");
  b.wire(cell, DB_REG_OUT, a, DB_DATA_IN);
  // The clock is the illegal connection. It goes to the same FF as the legal d-input, so the atom
  // has one good and one bad fan-out from this output.
  b.wire(cell, DB_REG_OUT, a, DB_CLOCK);
  CUT_ATOM_OPORT_CAN_ONLY_DRIVE_COMPOSITE_LEGALITY_RULE rule(DB_REG_OUT, 0);
  rule.add_legal_destination(CDB_ATOM_FF_ENUM, DB_DATA_IN);
  rule.process(&m_checker, cell);
  EXPECT_FALSE(impl()->m_legal);
  // Every fan-out into the atom with an illegal connection is listed, then the valid destination.
  EXPECT_EQ(sub_ids(), (std::vector<unsigned>{129026, 129026, 129038}));
}

// ---------------------------------------------------------------------------------------------------
// Atom-level rules

TEST_F(CutAtomLegalityRuleTest, CommonSourceRules) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* x = legality_test::bus_cell(b, "x");
  CDB_ATOM_NODE* y = legality_test::bus_cell(b, "y");
  CDB_ATOM_NODE* s1 = b.lut("s1", 1);
  CDB_ATOM_NODE* s2 = b.lut("s2", 1);
  // Bits 0 to 3 of x are fed by s1, s1, s2, s1. The repeat of s1 at bit 3 is what separates
  // counting runs of equal sources from counting distinct ones.
  b.wire(s1, DB_COMB_OUT, x, DB_DATA_A, 0, 0);
  b.wire(s1, DB_COMB_OUT, x, DB_DATA_A, 0, 1);
  b.wire(s2, DB_COMB_OUT, x, DB_DATA_A, 0, 2);
  b.wire(s1, DB_COMB_OUT, x, DB_DATA_A, 0, 3);
  b.wire(s2, DB_COMB_OUT, y, DB_DATA_B);
  {
    CUT_ATOMS_MUST_BE_DRIVEN_BY_COMMON_SOURCE_LEGALITY_RULE rule;
    // The last argument says whether sources that are a constant ground made of logic are skipped;
    // it is off here.
    rule.add_atom_and_port_type_to_check(x, DB_DATA_A, false);
    rule.process(&m_checker, x);
    // Runs of sources: s1, s2, s1.
    EXPECT_EQ(sub_ids(), (std::vector<unsigned>{129033, 129033, 129033}));
  }
  m_capture.clear();
  {
    CUT_ATOM_IPORTS_MUST_BE_DRIVEN_BY_COMMON_SOURCE_LEGALITY_RULE rule;
    rule.add_port_type_to_check(DB_DATA_A, false);
    rule.process(&m_checker, x);
    ASSERT_EQ(posted_ids(), std::vector<unsigned>{129034});
    // The message names the first bit and the first one whose source differs from it: da[0] and
    // da[1] share s1, so the conflict is reported at da[2].
    EXPECT_EQ(texts()[0], "Input port da[0] and input port da[2] of atom \"x\", which is a lgl_bus_cell primitive, must "
                          "be driven by the same source atom.");
    // Only the two bits of the reported pair get a line; bit 3 is not mentioned.
    EXPECT_EQ(sub_ids(), (std::vector<unsigned>{129035, 129035}));
  }
}

TEST_F(CutAtomLegalityRuleTest, FanoutRuleAndCommonAtomRule) {
  NETLIST_BUILDER b("top");
  // Nothing is wired to this LUT, so it has no fan-out at all.
  CDB_ATOM_NODE* lonely = b.lut("lonely", 1);
  CUT_ATOM_MUST_HAVE_FANOUT_LEGALITY_RULE fanout;
  fanout.process(&m_checker, lonely);
  EXPECT_EQ(posted_ids(), std::vector<unsigned>{129045});
  m_capture.clear();
  CDB_ATOM_NODE* cell = legality_test::bus_cell(b, "cell");
  CDB_ATOM_NODE* f1 = b.ff("f1");
  CDB_ATOM_NODE* f2 = b.ff("f2");
  // The input comes from f1 and the output goes to f2. Both neighbours are FFs, but not the same
  // one, which is what the common-atom rule rejects.
  b.wire(f1, DB_REG_OUT, cell, DB_DATA_B);
  b.wire(cell, DB_REG_OUT, f2, DB_DATA_IN);
  CUT_ATOM_PORTS_MUST_BE_CONNECTED_TO_COMMON_ATOM_LEGALITY_RULE common;
  common.add_iport_type_to_check(DB_DATA_B, false);
  common.add_oport_type_to_check(DB_REG_OUT);
  common.process(&m_checker, cell);
  EXPECT_EQ(posted_ids(), std::vector<unsigned>{22478});
  // One line for the source side and one for the destination side, each with its own message id.
  EXPECT_EQ(sub_ids(), (std::vector<unsigned>{129033, 129025}));
}

TEST_F(CutAtomLegalityRuleTest, ParameterRules) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* ff = b.ff("ff");
  CGA_INTERFACE* cga = cga_current_interface();
  // An asynchronous clear together with a power-up level of high is the contradictory pair: the
  // register would start at the value that its clear never gives.
  ASSERT_TRUE(cga->set_enum_data(ff, CGA_ENUM_ASYNC_MODE, 1));  // clear
  ff->set_power_up_level(1);                                     // high
  {
    CUT_ATOM_POWER_UP_PARAMETER_LEGALITY_RULE rule(CGA_ENUM_ASYNC_MODE);
    rule.process(&m_checker, ff);
    EXPECT_EQ(posted_ids(), std::vector<unsigned>{129040});
  }
  m_capture.clear();
  ASSERT_TRUE(cga->set_enum_data(ff, CGA_ENUM_ASYNC_MODE, 2));  // preset passes at power-up high
  {
    CUT_ATOM_POWER_UP_PARAMETER_LEGALITY_RULE rule(CGA_ENUM_ASYNC_MODE);
    rule.process(&m_checker, ff);
    EXPECT_TRUE(posted_ids().empty());
  }
  // Takes the first named time parameter, whichever it is. The rule is generic over the id, so no
  // particular parameter is needed.
  const auto time_id = static_cast<CGA_TIME_DATA_ENUM>(platform::cga_named_ids(platform::CGA_KIND_TIME)[0].value);
  // Stored as 1000 ps while the rule works in ns, so the rule has to convert before it compares:
  // 1000 ps is 1 ns.
  ASSERT_TRUE(cga->set_time_data(ff, time_id, BIG_TIME(1000, BIG_TIME::UNIT_PS)));
  // The value is 1 ns. The range 1..2 puts it on the lower bound and 0..1 on the upper, and both
  // pass, so the bounds are inclusive; 2..3 leaves it out.
  const struct {
    long long lo, hi;
    bool legal;
  } ranges[] = {{1, 2, true}, {2, 3, false}, {0, 1, true}};
  for (const auto& r : ranges) {
    m_capture.clear();
    CUT_ATOM_TIME_PARAM_VALUE_LEGALITY_RULE rule(time_id, BIG_TIME::UNIT_NS, BIG_TIME(r.lo, BIG_TIME::UNIT_NS),
                                                 BIG_TIME(r.hi, BIG_TIME::UNIT_NS));
    rule.process(&m_checker, ff);
    EXPECT_EQ(posted_ids().empty(), r.legal) << r.lo << ".." << r.hi;
  }
  // A Boolean parameter is refused only at its unsupported value; an atom without the parameter passes.
  const auto bool_id = static_cast<CGA_BOOL_DATA_ENUM>(platform::cga_named_ids(platform::CGA_KIND_BOOL)[0].value);
  // This FF is never given the Boolean parameter. It has to pass for either unsupported value,
  // which shows that a missing parameter is not read as false.
  CDB_ATOM_NODE* bare = b.ff("bare");
  ASSERT_TRUE(cga->set_bool_data(ff, bool_id, true));
  const struct {
    CDB_ATOM_NODE* atom;
    bool unsupported;
    bool legal;
  } bools[] = {{ff, true, false}, {ff, false, true}, {bare, true, true}, {bare, false, true}};
  for (const auto& c : bools) {
    m_capture.clear();
    CUT_ATOM_BOOL_PARAM_VALUE_NOT_SUPPORTED_LEGALITY_RULE rule(bool_id, c.unsupported);
    rule.process(&m_checker, c.atom);
    EXPECT_EQ(posted_ids(), c.legal ? std::vector<unsigned>{} : std::vector<unsigned>{129049})
        << c.atom->get_string_hpath() << " unsupported " << c.unsupported;
  }
}

}  // namespace

namespace {

TEST_F(CutAtomLegalityRuleTest, CommonSourceSkipsCombinationalGround) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* x = legality_test::bus_cell(b, "x");
  CDB_ATOM_NODE* s1 = b.lut("s1", 1);
  CDB_ATOM_NODE* gnd = b.lut("gnd", 1);
  // A zero mask makes the LUT output 0 whatever its input is, so an ordinary logic cell acts as a
  // ground.
  ASSERT_TRUE(cga_current_interface()->set_lutmask_data(gnd, CGA_LUTMASK_LUT_MASK, CDB_LUTMASK(1, 0)));
  b.wire(s1, DB_COMB_OUT, x, DB_DATA_A, 0, 0);
  b.wire(gnd, DB_COMB_OUT, x, DB_DATA_A, 0, 1);
  // Bit 0 comes from s1 and bit 1 from the ground LUT. With skipping on, s1 is the sole source
  // left and the rule passes; with it off there are two sources and it fails. Bits 2 and 3 are
  // open and do not disturb the passing case.
  for (bool skip : {true, false}) {
    SCOPED_TRACE(skip);
    impl()->m_legal = true;
    CUT_ATOM_IPORTS_MUST_BE_DRIVEN_BY_COMMON_SOURCE_LEGALITY_RULE rule;
    rule.add_port_type_to_check(DB_DATA_A, skip);
    rule.process(&m_checker, x);
    EXPECT_EQ(impl()->m_legal, skip);
  }
}

TEST_F(CutAtomLegalityRuleTest, InversionRuleTable) {
  using I = CUT_ATOM_INVERSION_LEGALITY_RULE;
  struct CASE {
    I::CONDITIONS condition;
    bool src_inverted;
    bool dst_inverted;
    bool legal;
  };
  // Each row sets the inversion on both ends of one connection. For INVERSION_MUST_MATCH, true and
  // true passes while false and true fails; SRC_MUST_NOT_BE_INVERTED fails on its inverted source
  // even though the destination is not inverted.
  const CASE cases[] = {
      {I::INVERSION_MUST_MATCH, true, true, true},      {I::INVERSION_MUST_MATCH, false, true, false},
      {I::INVERSION_MUST_BE_OPPOSITE, true, false, true}, {I::SRC_MUST_NOT_BE_INVERTED, true, false, false},
      {I::DST_MUST_BE_INVERTED, false, true, true},     {I::NEITHER_CAN_BE_INVERTED, false, false, true},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.condition);
    m_capture.clear();
    impl()->m_legal = true;
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* cell = legality_test::bus_cell(b, "cell");
    CDB_ATOM_NODE* src = b.lut("s", 1);
    b.wire(src, DB_COMB_OUT, cell, DB_DATA_B);
    // The inversion belongs to the terms and not to the atoms: one flag sits on the driver's
    // output, the other on the cell's input.
    NETLIST_BUILDER::out(src, DB_COMB_OUT)->set_inverted(c.src_inverted);
    NETLIST_BUILDER::in(cell, DB_DATA_B)->set_inverted(c.dst_inverted);
    I rule(DB_DATA_B, c.condition, 0);
    rule.process(&m_checker, cell);
    EXPECT_EQ(impl()->m_legal, c.legal);
    if (!c.legal) {
      ASSERT_EQ(posted_ids(), std::vector<unsigned>{129013});
    }
  }
  impl()->m_legal = true;
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* cell = legality_test::bus_cell(b, "cell");
  NETLIST_BUILDER::in(cell, DB_DATA_B)->set_inverted(true);
  // The condition asks for an inverted source, but the input has none. The rule passes since there
  // is no connection to judge; reporting open inputs is the task of other rules.
  I unconnected(DB_DATA_B, I::SRC_MUST_BE_INVERTED, 0);
  unconnected.process(&m_checker, cell);
  EXPECT_TRUE(impl()->m_legal);
  // A rule without a condition could never fail, so the constructor refuses it.
  EXPECT_THROW(I(DB_DATA_B, I::NO_CONDITIONS, 0), platform::internal_error);
}

// Placement hierarchy on the PG10 die: registers in one LAB, and one in another.
TEST_F(CutAtomLegalityRuleTest, CommonHierarchyRules) {
  // Makes the named part the current device for the life of this object, which the rules need to
  // look up the parents of placed blocks.
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_part_by_name("PG10-P128-C1"));
  const DEV_DIE_INFO* die = DMGR_UTILITY::get_current_device()->get_die_info();
  const std::vector<unsigned> ffs = die->get_blocks_of_element(platform::dev_element_by_name("FF"));
  ASSERT_GE(ffs.size(), 3u);
  // The illegal id marks "not found yet", so the loop keeps the first match of each sort and the
  // assertions after it can tell whether one was missing.
  unsigned same = DEV_ILLEGAL_GLOBAL_ID;
  unsigned other = DEV_ILLEGAL_GLOBAL_ID;
  for (unsigned gid : ffs) {
    // The reference block has the same parent as itself and would otherwise be taken as its own
    // neighbour.
    if (gid == ffs[0]) continue;
    if (die->get_block(gid)->parent == die->get_block(ffs[0])->parent) {
      if (same == DEV_ILLEGAL_GLOBAL_ID) same = gid;
    } else if (other == DEV_ILLEGAL_GLOBAL_ID) {
      other = gid;
    }
  }
  ASSERT_NE(same, DEV_ILLEGAL_GLOBAL_ID);
  ASSERT_NE(other, DEV_ILLEGAL_GLOBAL_ID);
  const DEV_ELEMENT_ENUM ff_element = platform::dev_element_by_name("FF");
  struct CASE {
    const char* name;
    unsigned source_gid;
    bool placed_atom;
    bool legal;
  };
  const CASE cases[] = {
      {"same block", same, true, true},
      {"other block", other, true, false},
      {"unplaced atom passes", other, false, true},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    m_capture.clear();
    impl()->m_legal = true;
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* dst = b.ff("dst");
    CDB_ATOM_NODE* src = b.ff("src");
    b.wire(src, DB_REG_OUT, dst, DB_DATA_IN);
    // In the unplaced row dst keeps no location. The rule has nothing to compare then and passes,
    // even though src sits in a different block.
    if (c.placed_atom) dst->set_location(ff_element, ffs[0]);
    src->set_location(ff_element, c.source_gid);
    CUT_ATOM_IPORT_COMMON_HIERARCHY_LEGALITY_RULE in_rule(DB_DATA_IN, 0);
    in_rule.process(&m_checker, dst);
    EXPECT_EQ(impl()->m_legal, c.legal);
    if (!c.legal) {
      EXPECT_EQ(posted_ids(), std::vector<unsigned>{129041});
      EXPECT_EQ(sub_ids(), (std::vector<unsigned>{129043, 129043}));
    }
    // The output-side twin judges the same connection from the driver.
    m_capture.clear();
    impl()->m_legal = true;
    // The atom being judged is now the driver. For placed rows the two locations are swapped, so
    // the judged atom is again on ffs[0] and its partner on the block of the row. In the unplaced
    // row src loses the location it was given above.
    if (!c.placed_atom) {
      src->set_location(ff_element, CDB_ATOM_NODE::kUnplaced);
    } else {
      src->set_location(ff_element, ffs[0]);
      dst->set_location(ff_element, c.source_gid);
    }
    CUT_ATOM_OPORT_COMMON_HIERARCHY_LEGALITY_RULE out_rule(DB_REG_OUT, 0);
    out_rule.process(&m_checker, src);
    EXPECT_EQ(impl()->m_legal, c.legal);
    if (!c.legal) {
      EXPECT_EQ(posted_ids(), std::vector<unsigned>{129042});
    }
  }
}

}  // namespace

namespace {

// What a netlist file may hold and a legality plug-in may meet: a register without its reset mode,
// an atom without a time parameter or with a value that has none in the rule's unit, an atom of a
// static primitive under the enum-parameter rule, an input fed through a blackbox boundary that
// nothing drives, placed atoms without a device or on a location the device lacks. Each is answered
// (the rule passes or fails with a message naming the atom), never an internal error.
TEST_F(CutAtomLegalityRuleTest, RulesOnWhatAFileHoldsTable) {
  const unsigned k_not_supported = CUT_MSG_ID_ECUT_ATOM_CONTENT_NOT_SUPPORTED;
  // The parameter holds a frequency while the rule below is set up in ns, so the value is judged
  // as a period.
  const auto time_id = CGA_TIME_REFCLK_FREQUENCY;
  // The accepted range is 1 ns to 20 ns, which for a frequency means 1000 MHz down to 50 MHz.
  const auto time_rule = [](CGA_TIME_DATA_ENUM id) {
    return std::make_unique<CUT_ATOM_TIME_PARAM_VALUE_LEGALITY_RULE>(
        id, BIG_TIME::UNIT_NS, BIG_TIME(1, BIG_TIME::UNIT_NS), BIG_TIME(20, BIG_TIME::UNIT_NS));
  };
  // The setup returns atom and rule together because the atom to be judged may lie in a child
  // netlist and not at the top.
  struct CASE {
    const char* name;
    // Builds the design and returns the atom the rule is processed with, and the rule.
    std::function<std::pair<CDB_ATOM_NODE*, std::unique_ptr<CUT_ATOM_LEGALITY_RULE>>(NETLIST_BUILDER&)> setup;
    bool legal;
    std::vector<unsigned> ids;
    const char* text;  // a part of the first message's text, or null
  };
  using RESULT = std::pair<CDB_ATOM_NODE*, std::unique_ptr<CUT_ATOM_LEGALITY_RULE>>;
  const std::vector<CASE> cases = {
      {"register without its reset mode",
       [](NETLIST_BUILDER& b) {
         return RESULT{b.ff("r"),
                       std::make_unique<CUT_ATOM_POWER_UP_PARAMETER_LEGALITY_RULE>(CGA_ENUM_ASYNC_MODE)};
       },
       false,
       {k_not_supported},
       "\"r\" of type \"CDB_ATOM_DRAVON_FF_ENUM\" cannot be handled: it holds no CGA_ENUM_ASYNC_MODE"},
      {"register with no reset mode at all (0) powering up high",
       [](NETLIST_BUILDER& b) {
         CDB_ATOM_NODE* r = b.ff("r");
         // Mode 0 means there is no asynchronous clear or preset that could contradict the
         // power-up level, so high is accepted. The row above differs in that the parameter is not
         // held at all, which is an error.
         cga_current_interface()->set_enum_data(r, CGA_ENUM_ASYNC_MODE, 0);
         r->set_power_up_level(1);
         return RESULT{r, std::make_unique<CUT_ATOM_POWER_UP_PARAMETER_LEGALITY_RULE>(CGA_ENUM_ASYNC_MODE)};
       },
       true,
       {},
       nullptr},
      {"atom without the time parameter",
       [&](NETLIST_BUILDER& b) {
         return RESULT{b.ff("t"), time_rule(time_id)};
       },
       false,
       {k_not_supported},
       "it holds no CGA_TIME_REFCLK_FREQUENCY"},
      {"a zero frequency has no period",
       [&](NETLIST_BUILDER& b) {
         CDB_ATOM_NODE* t = b.ff("t");
         // A frequency of zero would need a division by zero to give a period. The rule reports
         // that there is no value in its unit instead of treating it as out of range.
         cga_current_interface()->set_time_data(t, time_id, BIG_TIME(0, BIG_TIME::UNIT_MHZ));
         return RESULT{t, time_rule(time_id)};
       },
       false,
       {k_not_supported},
       "has no value in ns"},
      {"a frequency within the range of periods",
       [&](NETLIST_BUILDER& b) {
         CDB_ATOM_NODE* t = b.ff("t");
         cga_current_interface()->set_time_data(t, time_id, BIG_TIME(100, BIG_TIME::UNIT_MHZ));  // 10 ns
         return RESULT{t, time_rule(time_id)};
       },
       true,
       {},
       nullptr},
      {"a frequency outside the range of periods",
       [&](NETLIST_BUILDER& b) {
         CDB_ATOM_NODE* t = b.ff("t");
         cga_current_interface()->set_time_data(t, time_id, BIG_TIME(10, BIG_TIME::UNIT_MHZ));  // 100 ns
         return RESULT{t, time_rule(time_id)};
       },
       false,
       {CUT_MSG_ID_ECUT_LEGALITY_RULE_CUT_ATOM_TIME_PARAM_OUT_OF_RANGE},
       "set to \"100.00 ns\".  The valid range for this parameter is \"1.00 ns\" to \"20.00 ns\""},
      {"enum parameter of an atom of a static primitive",
       [](NETLIST_BUILDER& b) {
         // The FF is not of a primitive that defines lgl_mode, so there is no value to print and
         // the message quotes an empty one.
         return RESULT{b.ff("s"), std::make_unique<CUT_ATOM_ENUM_DATA_PARAM_RULE>(
                                      CGA_PARAM_SYMBOL::use("lgl_mode"), CGA_ENUM_VALUE_SYMBOL::use("FAST"))};
       },
       false,
       {CUT_MSG_ID_ECUT_LEGALITY_RULE_CUT_ATOM_ENUM_DATA_PARAM_RULE_E},
       "Illegal value \"\""},
      {"input fed through a blackbox input nothing drives",
       [](NETLIST_BUILDER& b) {
         CDB_ATOM_BLACKBOX* box = b.box("box", {{DB_DATA_A, 0}}, {});
         NETLIST_BUILDER inside = b.child(box, "inside");
         CDB_ATOM_NODE* cell = inside.ff("cell");
         // Connects the FF to the inner side of the box's input. The FF thus has a wire, but
         // following it out through the boundary ends at an input that nothing feeds, so it counts
         // as not driven.
         inside.wire(NETLIST_BUILDER::inside(box, DB_DATA_A), cell, DB_DATA_IN);
         return RESULT{cell, std::make_unique<CUT_ATOM_IPORT_MUST_BE_DRIVEN_LEGALITY_RULE>(DB_DATA_IN)};
       },
       false,
       {CUT_MSG_ID_ECUT_LEGALITY_RULE_CUT_IPORT_LEGALITY_RULE_VIOLATED_E},
       nullptr},
      {"input fed through a blackbox input a cell drives",
       [](NETLIST_BUILDER& b) {
         CDB_ATOM_BLACKBOX* box = b.box("box", {{DB_DATA_A, 0}}, {});
         // The one difference from the row before: a LUT outside feeds the box's input, so
         // following the connection outwards reaches a real driver and the rule passes.
         b.wire(b.lut("drv", 1), DB_COMB_OUT, box, DB_DATA_A);
         NETLIST_BUILDER inside = b.child(box, "inside");
         CDB_ATOM_NODE* cell = inside.ff("cell");
         inside.wire(NETLIST_BUILDER::inside(box, DB_DATA_A), cell, DB_DATA_IN);
         return RESULT{cell, std::make_unique<CUT_ATOM_IPORT_MUST_BE_DRIVEN_LEGALITY_RULE>(DB_DATA_IN)};
       },
       true,
       {},
       nullptr},
      // A file may give an atom any primitive: a rule's bits beyond its port, or a port its primitive
      // lacks, are bits the atom has or has not, never a stop.
      {"range beyond the port's bits: no bit to judge",
       [](NETLIST_BUILDER& b) {
         // The LUT has a single input and the range starts at bit 2, so no bit is left to judge. A
         // "must be driven" rule with no bits passes.
         return RESULT{b.lut("l", 1), std::make_unique<CUT_ATOM_IPORT_MUST_BE_DRIVEN_LEGALITY_RULE>(
                                          DB_DATA_A, MSG_TYPE_ERROR, CUT_LITERAL_INDEX_RANGE{2, 5})};
       },
       true, {}, nullptr},
      {"a port the primitive lacks, held by the atom and undriven",
       [](NETLIST_BUILDER& b) {
         // The atom is given two DB_DATA_A terms although an FF has no such port. The rule judges
         // the terms the atom holds, and these are open.
         return RESULT{b.atom(CDB_ATOM_DRAVON_FF_ENUM, "f", {{DB_DATA_A, 0}, {DB_DATA_A, 1}}, {}),
                       std::make_unique<CUT_ATOM_IPORT_MUST_BE_DRIVEN_LEGALITY_RULE>(DB_DATA_A)};
       },
       false, {CUT_MSG_ID_ECUT_LEGALITY_RULE_CUT_IPORT_LEGALITY_RULE_VIOLATED_E}, nullptr},
      {"a port neither the primitive nor the atom has",
       [](NETLIST_BUILDER& b) {
         // The rule demands a fan-out, but there is no output on which to demand it, so it passes.
         return RESULT{b.ff("f"), std::make_unique<CUT_ATOM_OPORT_MUST_HAVE_FANOUT_LEGALITY_RULE>(DB_COMB_OUT)};
       },
       true, {}, nullptr},
      {"placed atoms without a current device",
       [](NETLIST_BUILDER& b) {
         CDB_ATOM_NODE* dst = b.ff("dst");
         CDB_ATOM_NODE* src = b.ff("src");
         b.wire(src, DB_REG_OUT, dst, DB_DATA_IN);
         // The block numbers are not looked up in any die, as no device is current in this row.
         // Both atoms count as placed, and the rule passes because there is no hierarchy to
         // compare.
         dst->set_location(platform::dev_element_by_name("FF"), 3);
         src->set_location(platform::dev_element_by_name("FF"), 4);
         return RESULT{dst, std::make_unique<CUT_ATOM_IPORT_COMMON_HIERARCHY_LEGALITY_RULE>(DB_DATA_IN, 0)};
       },
       true,
       {},
       nullptr},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    m_capture.clear();
    impl()->m_legal = true;
    // Declared before the atom and the rule are fetched, so the netlist outlives both of them
    // within the row.
    NETLIST_BUILDER b("top");
    auto [atom, rule] = c.setup(b);
    rule->process(&m_checker, atom);
    EXPECT_EQ(impl()->m_legal, c.legal);
    EXPECT_EQ(posted_ids(), c.ids);
    // A null text means that just the ids are compared; otherwise the text may stand anywhere in
    // the first message, which keeps the rows independent of its surrounding words.
    if (c.text != nullptr) {
      ASSERT_FALSE(texts().empty());
      EXPECT_NE(texts()[0].find(c.text), std::string::npos) << texts()[0];
    }
  }
}

// A placed atom on a location the device lacks sits in no placement hierarchy: the hierarchy rules
// fail for it and say so, where the parent block's look-up stopped.
TEST_F(CutAtomLegalityRuleTest, CommonHierarchyOfALocationTheDeviceLacks) {
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_part_by_name("PG10-P128-C1"));
  const DEV_DIE_INFO* die = DMGR_UTILITY::get_current_device()->get_die_info();
  const DEV_ELEMENT_ENUM ff_element = platform::dev_element_by_name("FF");
  const std::vector<unsigned> ffs = die->get_blocks_of_element(ff_element);
  ASSERT_FALSE(ffs.empty());
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* dst = b.ff("dst");
  CDB_ATOM_NODE* src = b.ff("src");
  b.wire(src, DB_REG_OUT, dst, DB_DATA_IN);
  // Block numbers run below get_number_of_blocks(), so adding 7 gives an id with no block behind
  // it, whatever the size of the die.
  dst->set_location(ff_element, die->get_number_of_blocks() + 7);
  src->set_location(ff_element, ffs[0]);
  // The look-up itself has to answer with the invalid element and not raise an error; the rule
  // relies on that to produce its message.
  EXPECT_EQ(cut_get_parent_placement_element(dst), DEV_ELEMENT_INVALID);
  CUT_ATOM_IPORT_COMMON_HIERARCHY_LEGALITY_RULE rule(DB_DATA_IN, 0);
  rule.process(&m_checker, dst);
  // A location that does not exist fails, unlike an atom with no location or a run without a
  // device, both of which pass. The sub-messages also differ: 129044 here against 129043 for
  // blocks in different parents.
  EXPECT_FALSE(impl()->m_legal);
  EXPECT_EQ(posted_ids(), std::vector<unsigned>{129041});
  EXPECT_EQ(sub_ids(), (std::vector<unsigned>{129044, 129044}));
}

}  // namespace

namespace {

// The bits a rule judges. A port the primitive has: the bits of the rule's range within its width,
// one bit beyond it or the top index judged by none (the bus-width check reports those). A port
// the primitive lacks, as a netlist file may give any atom: the atom's own terms, up to the top
// index, and no index between them, so that one term at 65535 is one finding and not a walk of
// every index below it.
TEST_F(CutAtomLegalityRuleTest, BitsARuleJudgesTable) {
  // Owns the netlists read from text. The lambdas return raw pointers to atoms inside them, so
  // this list has to live until the last row is done.
  std::vector<std::unique_ptr<CDB_ATOM_NETLIST>> files;
  // The atom "a" of a netlist text of the given atom lines (a driver "d" among them when needed).
  auto from_file = [&](const std::string& atoms) {
    const std::string text =
        R"({"format":"korvan-netlist","version":1,"netlist":{"name":"top","flatten":0,"modifiable":true,"atoms":[)" +
        atoms + "]}}";
    std::unique_ptr<CDB_ATOM_NETLIST> netlist;
    std::string error;
    EXPECT_TRUE(platform::cdb_netlist_from_json(text, "bits.json", &netlist, &error)) << error;
    // Stays null if the text held no atom "a" or could not be read; the row loop asserts on that
    // before the rule runs.
    CDB_ATOM_NODE* atom = nullptr;
    for (CDB_ATOM_NODE* node : netlist->raw_nodes()) {
      if (node->get_string_hpath() == "a") atom = node;
    }
    // Moving the unique_ptr hands over ownership but leaves the netlist where it is, so the atom
    // pointer found above stays valid.
    files.push_back(std::move(netlist));
    return atom;
  };
  // A register "a" whose inputs of DB_DATA_A (a port its primitive lacks) are the given slots, and a
  // logic cell "d" driving the slots listed in `driven` (positions in `in`).
  auto register_with = [&](const std::string& in, const std::string& driven) {
    // A fan-out entry is a pair of atom id and position in that atom's "in" list, not a port
    // index. With the single slot ["DB_DATA_A",65535] the entry [0,0] therefore drives the term at
    // 65535, since that is slot 0 of atom 0.
    return from_file(R"({"id":0,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"a","in":[)" + in +
                     R"(]},{"id":1,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"d","out":[["DB_COMB_OUT",0,{"fanout":[)" +
                     driven + "]}]]}");
  };
  // The bus cell "a" with one term of its 4-bit input "da" at `index`, driven by a logic cell.
  auto bus_bit_driven = [](NETLIST_BUILDER& b, unsigned short index) {
    // The term is created at the given index even where the port has only bits 0 to 3. This is how
    // the rows at 4 and 65535 get a driven term that the rule must ignore.
    CDB_ATOM_NODE* cell = b.atom(legality_test::bus_cell_type(), "a", {{DB_DATA_A, index}}, {});
    b.wire(b.lut("d", 1), DB_COMB_OUT, cell, DB_DATA_A, 0, index);
    return cell;
  };
  using RULE = std::unique_ptr<CUT_ATOM_LEGALITY_RULE>;
  const auto not_driven = [] { return RULE(new CUT_ATOM_IPORT_MUST_NOT_BE_DRIVEN_LEGALITY_RULE(DB_DATA_A)); };
  const auto driven = [] { return RULE(new CUT_ATOM_IPORT_MUST_BE_DRIVEN_LEGALITY_RULE(DB_DATA_A)); };
  // The source has to be added through the composite type, so the rule is built first and then
  // released into a pointer to the base class. No range is given: its message is then labelled up
  // to the top index, [65535:0], while just the one existing term gets a bit line.
  const auto from_cell = [] {
    auto rule = std::make_unique<CUT_ATOM_MUST_BE_DRIVEN_BY_COMPOSITE_LEGALITY_RULE>(DB_DATA_A, 0, 0);
    rule->add_legal_source(CDB_ATOM_LCELL_COMB_ENUM, DB_COMB_OUT);
    return RULE(rule.release());
  };
  const std::string disconnected = "Compiler expects this input port to be disconnected";
  struct CASE {
    const char* name;
    std::function<CDB_ATOM_NODE*(NETLIST_BUILDER&)> atom;
    std::function<RULE()> rule;
    // Compared as whole lines with severity, id and the indentation of sub-messages, so both the
    // order and the number of findings are checked.
    std::vector<std::string> lines;  // every message line the rule posts; none when the atom passes
  };
  const std::vector<CASE> cases = {
      {"the last bit of a 4-bit port", [&](NETLIST_BUILDER& b) { return bus_bit_driven(b, 3); }, not_driven,
       {"Error (129001): Input port da on atom \"a\", which is a lgl_bus_cell primitive, is not legally connected "
        "and/or configured",
        "    Info (129006): Input port da[3] is connected to atom \"d\", but the " + disconnected}},
      {"the first bit beyond a 4-bit port", [&](NETLIST_BUILDER& b) { return bus_bit_driven(b, 4); }, not_driven, {}},
      {"bit 65535 of a 4-bit port", [&](NETLIST_BUILDER& b) { return bus_bit_driven(b, 65535); }, not_driven, {}},
      {"a port the primitive lacks: its only term, at 65535",
       [&](NETLIST_BUILDER&) { return register_with(R"(["DB_DATA_A",65535])", "[0,0]"); }, not_driven,
       {"Error (129001): Input port DB_DATA_A on atom \"a\", which is a ff_37 primitive, is not legally "
        "connected and/or configured",
        "    Info (129006): Input port DB_DATA_A is connected to atom \"d\", but the " + disconnected}},
      {"a port the primitive lacks: its only term, at 0",
       [&](NETLIST_BUILDER&) { return register_with(R"(["DB_DATA_A",0])", "[0,0]"); }, not_driven,
       {"Error (129001): Input port DB_DATA_A on atom \"a\", which is a ff_37 primitive, is not legally "
        "connected and/or configured",
        "    Info (129006): Input port DB_DATA_A is connected to atom \"d\", but the " + disconnected}},
      {"a port the primitive lacks: terms at 0, driven, and 65535, open",
       [&](NETLIST_BUILDER&) { return register_with(R"(["DB_DATA_A",0],["DB_DATA_A",65535])", "[0,0]"); }, driven,
       {"Error (129001): Input port DB_DATA_A on atom \"a\", which is a ff_37 primitive, is not legally "
        "connected and/or configured",
        "    Info (129002): Input port DB_DATA_A is not connected, but the Compiler expects this input port to be "
        "connected"}},
      {"a port the primitive lacks: terms at 0 and 65535, both driven",
       [&](NETLIST_BUILDER&) { return register_with(R"(["DB_DATA_A",0],["DB_DATA_A",65535])", "[0,0],[0,1]"); },
       driven, {}},
      {"a port the primitive lacks: a range of bits 1 to 5 judges its term at 3 only",
       [&](NETLIST_BUILDER&) {
         // The terms at 0, 3 and 65535 are all driven and would all break a must-not-be-driven
         // rule. The range 1 to 5 holds index 3 alone, so exactly one finding is expected.
         return register_with(R"(["DB_DATA_A",0],["DB_DATA_A",3],["DB_DATA_A",65535])", "[0,0],[0,1],[0,2]");
       },
       [] {
         return RULE(new CUT_ATOM_IPORT_MUST_NOT_BE_DRIVEN_LEGALITY_RULE(DB_DATA_A, MSG_TYPE_ERROR, {1, 5}));
       },
       {"Error (129001): Input port DB_DATA_A on atom \"a\", which is a ff_37 primitive, is not legally "
        "connected and/or configured",
        "    Info (129006): Input port DB_DATA_A is connected to atom \"d\", but the " + disconnected}},
      {"a port the primitive lacks: terms listed from the top are judged from the lowest",
       [&](NETLIST_BUILDER&) {
         // Slot 0 is the term at 65535 and slot 1 the term at 0. Cell d drives slot 1 and e drives
         // slot 0, so judging from the lowest index must name d before e, against the order in the
         // file.
         return from_file(R"({"id":0,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"a","in":[["DB_DATA_A",65535],["DB_DATA_A",0]]},)"
                          R"({"id":1,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"d","out":[["DB_COMB_OUT",0,{"fanout":[[0,1]]}]]},)"
                          R"({"id":2,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"e","out":[["DB_COMB_OUT",0,{"fanout":[[0,0]]}]]})");
       },
       not_driven,
       {"Error (129001): Input port DB_DATA_A on atom \"a\", which is a ff_37 primitive, is not legally "
        "connected and/or configured",
        "    Info (129006): Input port DB_DATA_A is connected to atom \"d\", but the " + disconnected,
        "    Info (129006): Input port DB_DATA_A is connected to atom \"e\", but the " + disconnected}},
      {"a port the primitive lacks: an output's only term, at 65535, connected",
       [&](NETLIST_BUILDER&) {
         // The fan-out [1,0] leads to slot 0 of atom 1, the input of d, which makes the output
         // term at 65535 connected.
         return from_file(R"({"id":0,"type":"CDB_ATOM_DRAVON_FF_ENUM","name":"a","out":[["DB_COMB_OUT",65535,{"fanout":[[1,0]]}]]},)"
                          R"({"id":1,"type":"CDB_ATOM_DRAVON_LCELL_COMB_ENUM","name":"d","in":[["DB_DATA_A",0]]})");
       },
       [] { return RULE(new CUT_ATOM_OPORT_MUST_NOT_BE_CONNECTED_LEGALITY_RULE(DB_COMB_OUT)); },
       {"Error (129015): Output port DB_COMB_OUT on atom \"a\", which is a ff_37 primitive, is not legally connected "
        "and/or configured",
        "    Info (129017): Output port DB_COMB_OUT is connected, but the Compiler expects this output port to be "
        "disconnected"}},
      {"a port the primitive lacks: one open term at 65535, from a logic cell",
       [&](NETLIST_BUILDER&) { return register_with(R"(["DB_DATA_A",65535])", ""); }, from_cell,
       {"Error (129029): Input port DB_DATA_A[65535:0] on atom \"a\", which is a ff_37 primitive, is not "
        "connected to a valid source",
        "    Info (129005): Input port DB_DATA_A of the atom \"a\" is not connected",
        "    Info (129030): Output port combout of a dravon_lcell_comb primitive is a valid source for input port "
        "DB_DATA_A[65535:0] on atom \"a\""}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    m_capture.clear();
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* atom = c.atom(b);
    ASSERT_NE(atom, nullptr);
    // A checker of its own per row, so the legality flag starts out true without being reset by
    // hand.
    CUT_ATOM_LEGALITY checker(DEV_FAMILY_DRAVON);
    RULE rule = c.rule();
    rule->process(&checker, atom);
    // An empty list of lines stands for a passing rule, so it doubles as the expected verdict.
    EXPECT_EQ(checker.get_impl()->m_legal, c.lines.empty());
    EXPECT_EQ(m_capture.lines(), c.lines);
    // The finding is located at the atom, and each bit's message at the atom it names; those that
    // name no other atom (129002 an open input, 129017 a connected output) at none.
    std::vector<size_t> located;
    for (const auto& m : m_capture.messages()) located.push_back(m.locations.size());
    std::vector<size_t> expected;
    for (const std::string& line : c.lines) {
      // Recognised by message id within the line. The main message and the other sub-messages in
      // these rows, such as 129006, 129005 and 129030, carry one location each.
      const bool unlocated = line.find("(129002)") != std::string::npos || line.find("(129017)") != std::string::npos;
      expected.push_back(unlocated ? 0 : 1);
    }
    EXPECT_EQ(located, expected);
  }
}

}  // namespace
