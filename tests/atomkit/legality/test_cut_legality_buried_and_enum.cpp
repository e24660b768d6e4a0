// The buried-output-port check shared by the RAM and register checks, and the enum parameter rule of
// dynamic atoms: exact ids, texts and verdicts on small fixtures.
#include <gtest/gtest.h>

#include "legality_fixture.h"
#include "platform/messages/msg_internal_error.h"

namespace {

using legality_test::LEGALITY_TEST;
using platform::test::NETLIST_BUILDER;

constexpr unsigned k_buried_id = 15884;
constexpr unsigned k_enum_param_id = 22848;
constexpr auto k_buried_out = static_cast<DB_OUTPUT_PORT_TYPE>(28);  // a buried port kind (DB_BURIED_PORT_28)
constexpr auto k_buried_usage = static_cast<DB_OUTPUT_PORT_TYPE>(86);

class CutLegalityBuriedAndEnum : public LEGALITY_TEST {
 protected:
  CUT_ATOM_LEGALITY m_checker{DEV_FAMILY_DRAVON};
  CUT_ATOM_LEGALITY_IMPL* impl() { return m_checker.get_impl(); }
};

TEST_F(CutLegalityBuriedAndEnum, BuriedOutputPortsWithFanoutAreErrors) {
  struct CASE {
    const char* name;
    bool fanout_on_buried;   // the buried-kind output drives a register
    bool usage_is_buried;    // the ordinary output is used as a buried kind and drives a register
    std::vector<unsigned> ids;
    bool legal;
  };
  const CASE cases[] = {
      {"no fan-out on buried ports", false, false, {}, true},
      {"a buried port kind with fan-out", true, false, {k_buried_id}, false},
      {"an output used as a buried kind", false, true, {k_buried_id}, false},
      // Each offending port is reported: no de-duplication within the atom.
      {"two offending ports, two errors", true, true, {k_buried_id, k_buried_id}, false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* cell = b.atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, "cell", {{DB_DATA_A, 0}},
                                 {{DB_COMB_OUT, 0}, {k_buried_out, 0}, {DB_REG_OUT, 0}});
    CDB_ATOM_NODE* sink = b.ff("sink");
    CDB_ATOM_NODE* other = b.ff("other");
    b.wire(cell, DB_COMB_OUT, sink, DB_CLOCK);  // an ordinary output with fan-out never counts
    if (c.fanout_on_buried) b.wire(cell, k_buried_out, sink, DB_DATA_IN);
    if (c.usage_is_buried) {
      cell->get_output_term_by_type(DB_REG_OUT, 0)->set_usage(k_buried_usage);
      b.wire(cell, DB_REG_OUT, other, DB_DATA_IN);
    }
    m_capture.clear();
    impl()->m_legal = true;
    impl()->check_buried_output_ports(cell);
    EXPECT_EQ(posted_ids(), c.ids);
    EXPECT_EQ(impl()->m_legal, c.legal);
    for (const std::string& text : texts()) {
      EXPECT_NE(text.find("of WYSIWYG \"cell\" has real fan-out. It is a buried port used for name preservation"),
                std::string::npos)
          << text;
      // The port is named even where the primitive has no name for it.
      EXPECT_EQ(text.find("Output port \"\""), std::string::npos) << text;
    }
  }
  EXPECT_THROW(impl()->check_buried_output_ports(nullptr), platform::internal_error);
}

TEST_F(CutLegalityBuriedAndEnum, EnumParameterRuleTable) {
  const CGA_PARAM_SYMBOL mode = CGA_PARAM_SYMBOL::use("lgl_mode");
  const CGA_ENUM_VALUE_SYMBOL fast = CGA_ENUM_VALUE_SYMBOL::use("FAST");
  const CGA_ENUM_VALUE_SYMBOL slow = CGA_ENUM_VALUE_SYMBOL::use("SLOW");
  struct CASE {
    const char* name;
    CGA_ENUM_VALUE_SYMBOL held;  // null: the atom lacks the parameter
    bool legal;
    const char* current_text;
  };
  const CASE cases[] = {
      {"the required value passes", fast, true, nullptr},
      {"another value is an error naming both", slow, false, "SLOW"},
      {"a missing parameter reads as the empty value", CGA_ENUM_VALUE_SYMBOL(), false, ""},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* atom = legality_test::bus_cell(b, "cell");
    ASSERT_TRUE(atom->is_dynamic());
    atom->cast_to_dynamic()->set_enum_parameter_value(mode, c.held);
    m_capture.clear();
    impl()->m_legal = true;
    CUT_ATOM_ENUM_DATA_PARAM_RULE rule(mode, fast, MSG_TYPE_WARNING);  // the type argument is not used
    rule.process(&m_checker, atom);
    EXPECT_EQ(impl()->m_legal, c.legal);
    if (c.legal) {
      EXPECT_TRUE(posted_ids().empty());
      continue;
    }
    ASSERT_EQ(posted_ids(), std::vector<unsigned>{k_enum_param_id});
    EXPECT_NE(texts()[0].find(std::string("Illegal value \"") + c.current_text +
                              "\" set for parameter \"lgl_mode\" on ATOM \"" + atom->get_string_hpath() +
                              "\". The valid value for this parameter is \"FAST\""),
              std::string::npos)
        << texts()[0];
  }
  // Only dynamic atoms carry enum parameters: an atom of a static primitive holds none, and fails.
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* ff = b.ff("ff");
  CUT_ATOM_ENUM_DATA_PARAM_RULE rule(mode, fast);
  EXPECT_FALSE(rule.evaluate(ff));
  rule.remove_processing_requirement();
}

}  // namespace
