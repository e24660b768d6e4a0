// The outside atom-legality service: answers from the rule table, per flow, and the scoped table.
#include <gtest/gtest.h>

#include <functional>

#include "platform/netlist/cal_atom_legality.h"
#include "tests/support/netlist_fixtures.h"

namespace {

using platform::test::NETLIST_BUILDER;

// Checks that cal_is_atom_legal judges an atom by the rules for its type in the flow asked about.
// The first test uses the table in force by default. The second puts a one-rule table in force for
// each case, wires a fresh atom as the case asks and compares the answer, so no case sees
// another's rule or wiring.
TEST(CalAtomLegality, DefaultTableRequiresBufferInputs) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* ibuf = b.atom(CDB_ATOM_DRAVON_IO_IBUF_ENUM, "i", {{DB_IBUF_IN, 0}}, {{DB_BUFFER_OUT, 0}});
  EXPECT_FALSE(cal_is_atom_legal(KVTGEN_FLOW_TYPE_MAPPER, ibuf));
  // A constant is enough to satisfy a required input: tying it to ground turns the same atom
  // legal.
  b.gnd(ibuf, DB_IBUF_IN);
  EXPECT_TRUE(cal_is_atom_legal(KVTGEN_FLOW_TYPE_MAPPER, ibuf));
  EXPECT_TRUE(cal_is_atom_legal(KVTGEN_FLOW_TYPE_MAPPER, b.lut("l", 2)));
  EXPECT_FALSE(cal_is_atom_legal(KVTGEN_FLOW_TYPE_MAPPER, nullptr));
  // The atom is legal by now, so this refusal comes from the flow value alone.
  EXPECT_FALSE(cal_is_atom_legal(KVTGEN_FLOW_TYPE_MAX, ibuf));
}

TEST(CalAtomLegality, RuleKindsTable) {
  using platform::CAL_ATOM_RULE;
  struct CASE {
    const char* name;
    CAL_ATOM_RULE rule;
    std::function<void(NETLIST_BUILDER&, CDB_ATOM_NODE*)> wire;
    KVTGEN_FLOW_TYPE_ENUM flow;
    bool legal;
  };
  const uint32_t fitter = platform::cal_flow_bit(KVTGEN_FLOW_TYPE_FITTER);
  const auto none = [](NETLIST_BUILDER&, CDB_ATOM_NODE*) {};
  const CASE cases[] = {
      {"forbidden in its flow", {CDB_ATOM_DRAVON_LCELL_COMB_ENUM, fitter, platform::CAL_RULE_FORBIDDEN, 0, 0}, none,
       KVTGEN_FLOW_TYPE_FITTER, false},
      {"forbidden elsewhere only", {CDB_ATOM_DRAVON_LCELL_COMB_ENUM, fitter, platform::CAL_RULE_FORBIDDEN, 0, 0}, none,
       KVTGEN_FLOW_TYPE_MAPPER, true},
      {"required input missing",
       {CDB_ATOM_DRAVON_LCELL_COMB_ENUM, platform::CAL_ALL_FLOWS, platform::CAL_RULE_REQUIRE_INPUT, DB_DATA_B, 0}, none,
       KVTGEN_FLOW_TYPE_MAPPER, false},
      {"forbidden input driven",
       {CDB_ATOM_DRAVON_LCELL_COMB_ENUM, platform::CAL_ALL_FLOWS, platform::CAL_RULE_FORBID_INPUT, DB_DATA_A, 0},
       [](NETLIST_BUILDER& b, CDB_ATOM_NODE* a) { b.wire(b.lut("d", 1), DB_COMB_OUT, a, DB_DATA_A); },
       KVTGEN_FLOW_TYPE_MAPPER, false},
      {"forbidden input tied to a constant",
       {CDB_ATOM_DRAVON_LCELL_COMB_ENUM, platform::CAL_ALL_FLOWS, platform::CAL_RULE_FORBID_INPUT, DB_DATA_A, 0},
       [](NETLIST_BUILDER& b, CDB_ATOM_NODE* a) { b.vcc(a, DB_DATA_A); }, KVTGEN_FLOW_TYPE_MAPPER, true},
      {"fan-out over the limit",
       {CDB_ATOM_DRAVON_LCELL_COMB_ENUM, platform::CAL_ALL_FLOWS, platform::CAL_RULE_MAX_FANOUT, DB_COMB_OUT, 1},
       [](NETLIST_BUILDER& b, CDB_ATOM_NODE* a) {
         // Two sinks on an output whose limit is 1, so the count is one too many.
         b.wire(a, DB_COMB_OUT, b.lut("x", 1), DB_DATA_A);
         b.wire(a, DB_COMB_OUT, b.lut("y", 1), DB_DATA_A);
       },
       KVTGEN_FLOW_TYPE_MAPPER, false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    // Must come before the query and last through it: the rule is in force only while this object
    // lives.
    platform::CAL_SCOPED_RULES rules({c.rule});
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* atom = b.lut("a", 1);
    c.wire(b, atom);
    EXPECT_EQ(cal_is_atom_legal(c.flow, atom), c.legal);
  }
  // After the loop the table in force has as many rules as the default one again.
  EXPECT_EQ(platform::cal_get_rules().size(), platform::cal_default_rules().size());
}

}  // namespace
