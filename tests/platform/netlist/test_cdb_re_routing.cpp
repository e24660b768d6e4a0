// The routing trees of a chip: sources made once per term, sinks under them, wires slid in above a
// node, the modifier's change count and flags, the dumps, and misuse refused.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_re_routing.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"

namespace {

using platform::test::internal_error_text;
using platform::test::NETLIST_BUILDER;

// The members initialise in declaration order, so the builder must stay first, then the atoms,
// then the terms looked up on them. No test wires these terms in the netlist; the trees are built
// from the terms alone.
struct CdbReRouting : ::testing::Test {
  NETLIST_BUILDER b{"top"};
  CDB_ATOM_NODE* a = b.lut("a", 1);
  CDB_ATOM_NODE* x = b.lut("x", 2);
  CDB_ATOM_NODE* y = b.lut("y", 1);
  CDB_ATOM_OTERM* out = NETLIST_BUILDER::out(a, DB_COMB_OUT);
  CDB_ATOM_ITERM* x_b = NETLIST_BUILDER::in(x, DB_DATA_B);
  CDB_ATOM_ITERM* y_a = NETLIST_BUILDER::in(y, DB_DATA_A);
  CDB_RE_ROUTING routing;
};

TEST_F(CdbReRouting, WiresSlideInAboveTheirNode) {
  CDB_RE_ROUTING_MODIFIER modifier(&routing, "pass");
  EXPECT_EQ(modifier.get_name(), "pass");
  const int s = modifier.insert_source(out);
  EXPECT_EQ(modifier.insert_source(out), s);  // one source per term
  EXPECT_FALSE(modifier.sinks_changed());
  // Making a source, or asking for it again, is not counted as a change.
  EXPECT_EQ(routing.get_change_count(), 0u);
  const int k = modifier.insert_sink(s, x_b, false);
  EXPECT_TRUE(modifier.sinks_changed());
  EXPECT_FALSE(modifier.wires_changed());
  // Both wires are inserted above the same sink, so each becomes its direct parent and takes over
  // the parent it had. The later wire therefore ends up nearer the sink: 58 sits below 41.
  const int w1 = modifier.insert_wire_as_parent(k, 41);
  const int w2 = modifier.insert_wire_as_parent(k, 58);
  EXPECT_TRUE(modifier.wires_changed());
  // One sink and two wires make three; the source adds nothing.
  EXPECT_EQ(routing.get_change_count(), 3u);
  // source -> 41 -> 58 -> sink
  EXPECT_EQ(routing.children(s), std::vector<int>{w1});
  EXPECT_EQ(routing.children(w1), std::vector<int>{w2});
  EXPECT_EQ(routing.children(w2), std::vector<int>{k});
  EXPECT_EQ(routing.parent(k), w2);
  EXPECT_EQ(routing.parent(w1), s);
  EXPECT_EQ(routing.parent(s), CDB_RE_ROUTING::k_no_parent);
  EXPECT_EQ(routing.wire_node_id(w1), 41);
  EXPECT_EQ(routing.wire_node_id(s), -1);  // sources and sinks stand on no routing node
  EXPECT_EQ(routing.wire_node_id(k), -1);
  EXPECT_EQ(routing.kind(w2), CDB_RE_ROUTING::KIND::WIRE);
  EXPECT_EQ(routing.source_term(s), out);
  // Asking a node of another kind for its term gives null and is not refused as misuse.
  EXPECT_EQ(routing.source_term(k), nullptr);
  EXPECT_EQ(routing.sink_term(k), x_b);
  EXPECT_EQ(routing.sink_term(w1), nullptr);
  EXPECT_EQ(routing.sources(), std::vector<int>{s});
}

TEST_F(CdbReRouting, DumpsWithAndWithoutZeloSkippedSinks) {
  CDB_RE_ROUTING_MODIFIER modifier(&routing, "pass");
  const int s = modifier.insert_source(out);
  // The inner call runs first, so the sink gets index 1 and the wire index 2, although the dump
  // prints the wire above the sink.
  modifier.insert_wire_as_parent(modifier.insert_sink(s, x_b, false), 7);
  modifier.insert_sink(s, y_a, true);
  // Four nodes are the source, two sinks and a wire; the three changes are all of these but the
  // source.
  const std::string head = "re_routing 1\nnodes 4 sources 1 changes 3\nsource 0 atom " + std::to_string(a->get_id()) +
                           " port " + std::to_string(DB_COMB_OUT) + " index 0\n";
  // Indentation follows depth: this sink hangs under the wire and gets four spaces, while y's
  // hangs directly under the source and gets two.
  const std::string x_line = "  wire 2 node 7\n    sink 1 atom " + std::to_string(x->get_id()) + " port " +
                             std::to_string(DB_DATA_B) + " index 0\n";
  const std::string y_line = "  sink 3 atom " + std::to_string(y->get_id()) + " port " + std::to_string(DB_DATA_A) +
                             " index 0\n";
  std::ostringstream all, skipped;
  routing.debug_dump(all);
  routing.debug_dump(skipped, CDB_RE_ROUTING_ZELO_SKIP{});
  EXPECT_EQ(all.str(), head + x_line + y_line);
  // Skipping drops only the line of the sink inserted with true; the header still counts all four
  // nodes and three changes.
  EXPECT_EQ(skipped.str(), head + x_line);
}

TEST_F(CdbReRouting, MisuseIsRefused) {
  platform::SCOPED_INTERNAL_ERROR_THROW throws;
  const int s = routing.insert_source(out);
  const int k = routing.insert_sink(s, x_b, false);
  EXPECT_EQ(internal_error_text([&] { routing.insert_sink(k, y_a, false); }), "parent is no sink");
  EXPECT_EQ(internal_error_text([&] { routing.insert_wire_as_parent(s, 3); }), "a source has no parent");
  // Index 99 lies past the two existing nodes and -1 below the first, so both ends of the range
  // check are covered.
  EXPECT_EQ(internal_error_text([&] { routing.insert_wire_as_parent(99, 3); }), "is_node(index)");
  EXPECT_EQ(internal_error_text([&] { routing.insert_sink(-1, y_a, false); }), "is_node(index)");
  EXPECT_EQ(internal_error_text([&] { routing.insert_sink(s, nullptr, false); }), "sink != 0");
  EXPECT_EQ(internal_error_text([&] { routing.insert_source(nullptr); }), "source != 0");
  EXPECT_EQ(internal_error_text([&] { CDB_RE_ROUTING_MODIFIER(nullptr, "x"); }), "routing != 0");
  // The refused calls left no node behind: only the source and the first sink exist.
  EXPECT_EQ(routing.node_count(), 2);
}

TEST(CdbReRoutingIni, TheSwitchIsOffUntilSet) {
  EXPECT_FALSE(CDB_RE_ROUTING_INI::use_cdb_re_routing());
  CDB_RE_ROUTING_INI::set_use_cdb_re_routing(true);
  EXPECT_TRUE(CDB_RE_ROUTING_INI::use_cdb_re_routing());
  // The switch is static and outlives the test, so it is put back to the default that the first
  // check relies on.
  CDB_RE_ROUTING_INI::set_use_cdb_re_routing(false);
}

}  // namespace
