// CUT_UTIL: location, region and I/O-standard assignments that found no atom, and unplacing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cut_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/hierarchy/hdb_assignment.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_location.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cga_interface.h"
#include "tests/support/hierarchy_fixtures.h"
#include "tests/support/netlist_fixtures.h"

namespace {

using platform::test::add_assignment;
using platform::test::make_name;
using platform::test::NETLIST_BUILDER;

// Gives each test a small netlist and a name space whose names all belong to it except "gone".
// Assignments are added to the name space, validate() runs the check on the chip entry, and the
// posted lines are compared. Member order matters: the name manager is built before the name space
// pointer taken from it, and the entry that owns the netlist is destroyed before the manager whose
// name space the netlist refers to.
class CutUtilLocation : public testing::Test {
 public:
  void SetUp() override {
    NETLIST_BUILDER b("top");
    b.lut("a", 1);
    // The register is the second atom made, after "a", so its id is 1; the unplacing test fetches
    // it by that number. Adding an atom before it would break that test.
    CDB_ATOM_NODE* reg = b.ff("r");
    CDB_ATOM_NODE* pin = b.atom(CDB_ATOM_IO_PAD_42_ENUM, "p", {}, {{DB_PAD_OUT, 0}});
    pin->set_bit(CDB_ATOM_BITS_INPUT);
    // The output term carries a name other than its atom's, so assignments to "r_q" show that a
    // term name counts as existing in the design too.
    NETLIST_BUILDER::out(reg, DB_REG_OUT)->set_name("r_q");
    make_name(m_ns, "a");
    make_name(m_ns, "r");
    make_name(m_ns, "r_q");
    make_name(m_ns, "p");
    // This name is in the name space but no atom or term carries it, which makes it the target for
    // every finding about a missing node.
    make_name(m_ns, "gone");
    auto netlist = b.release();
    // The name space is set before the netlist is handed over, because the local pointer is empty
    // after the move.
    netlist->set_namespace(m_ns);
    m_entry.set_atom_netlist(std::move(netlist));
    m_entry.set_base_family_enum(52);
  }
  // Tests switch configuration overrides on and off; dropping them here keeps one test's switches
  // from reaching the next.
  void TearDown() override { platform::cfg_clear_overrides(); }
  void make_missing(const std::string& path) { make_name(m_ns, path); }

  // Puts the assignment in the individual-nodes section, unlike add_assignment, which the tests
  // use for the top level. A failed ASSERT here leaves only this helper, so the calling test
  // carries on.
  void add_in_section(ACF_VARIABLE_TYPE_ENUM variable, const std::string& target) {
    HDB_ASSIGNMENT_FIELDS fields;
    fields.variable = variable;
    fields.value = "X1";
    fields.target = target;
    fields.section_kind = ACF_SECTION_INDIVIDUAL_NODES;
    std::string error;
    ASSERT_NE(m_ns->add_assignment(fields, &error), nullptr) << error;
  }

  // The lines posted by one validation, and its answer.
  std::vector<std::string> validate(bool* ok) {
    platform::MSG_CAPTURE capture;
    *ok = CUT_UTIL::validate_location_assignments(&m_entry);
    // The capture ends with this function, so the records are kept in the fixture for tests that
    // look past the text, such as at location details.
    m_records = capture.messages();
    return capture.lines();
  }

  platform::CGA_SCOPED_FAMILY m_family{52};
  HDB_NAME_MGR m_mgr;
  HDB_NAMESPACE* m_ns = m_mgr.create_namespace("top");
  CDB_CHIP_DB_ENTRY m_entry;
  std::vector<platform::MSG_RECORD> m_records;
};

const char* const k_warning = "Warning (15705): Ignored locations or region assignments to the following nodes";
const char* const k_error = "Error (15707): Ignored locations or region assignments to the following nodes";
// The four leading spaces are part of the expected line: findings are indented below their
// heading, k_warning or k_error.
std::string missing_warning(const std::string& target) {
  return "    Warning (15706): Node \"" + target +
         "\" is assigned to location or region, but does not exist in design";
}

// Each row starts from a name space without assignments, applies its setup, and states both the
// lines posted and the answer. The answer turns false only in rows that post errors; findings
// posted as warnings leave it true.
TEST_F(CutUtilLocation, FindingsTable) {
  struct CASE {
    const char* what;
    std::function<void(CutUtilLocation&)> setup;
    bool errors;
    std::vector<std::string> lines;
    bool ok;
  };
  const CASE cases[] = {
      {"every assignment applies",
       [](CutUtilLocation& t) {
         add_assignment(t.m_ns, ACF_VAR_LOCATION, "LAB_X1_Y1_N0", "a");
         add_assignment(t.m_ns, ACF_VAR_IO_STANDARD, "1.8 V", "r_q");
         add_assignment(t.m_ns, ACF_VAR_LOCATION, "PIN_A1", "p");
       },
       false, {}, true},
      {"a location on a name no atom carries",
       [](CutUtilLocation& t) { add_assignment(t.m_ns, ACF_VAR_LOCATION, "LAB_X1_Y1_N0", "gone"); },
       false, {k_warning, missing_warning("gone")}, true},
      {"the same as errors",
       [](CutUtilLocation& t) { add_assignment(t.m_ns, ACF_VAR_LOCATION, "LAB_X1_Y1_N0", "gone"); },
       true,
       {k_error, "    Error (15708): Node \"gone\" is assigned to location or region, but does not exist in design"},
       false},
      {"one missing target assigned twice is one finding",
       [](CutUtilLocation& t) {
         // Location findings are gathered by target, so two different locations for "gone" give
         // one line. The I/O-standard row below gives two lines for the same pattern.
         add_assignment(t.m_ns, ACF_VAR_LOCATION, "LAB_X1_Y1_N0", "gone");
         add_assignment(t.m_ns, ACF_VAR_LOCATION, "LAB_X2_Y1_N0", "gone");
       },
       false, {k_warning, missing_warning("gone")}, true},
      {"unused I/O-standard assignments are each reported",
       [](CutUtilLocation& t) {
         add_assignment(t.m_ns, ACF_VAR_IO_STANDARD, "1.8 V", "gone");
         add_assignment(t.m_ns, ACF_VAR_IO_STANDARD, "1.2 V", "gone");
       },
       false,
       {"Warning (15709): Ignored I/O standard assignments to the following nodes",
        "    Warning (15710): Ignored I/O standard assignment to node \"gone\"",
        "    Warning (15710): Ignored I/O standard assignment to node \"gone\""},
       true},
      {"an exempt target",
       [](CutUtilLocation& t) {
         // Errors are switched on here, so the row shows that an exemption removes the finding
         // altogether: no heading is posted and the answer stays true.
         add_assignment(t.m_ns, ACF_VAR_LOCATION, "LAB_X1_Y1_N0", "gone");
         add_assignment(t.m_ns, ACF_VAR_LOCATION_EXEMPTION, "EXEMPT", "gone");
       },
       true, {}, true},
      {"targets in text order",
       [](CutUtilLocation& t) {
         // Both the names and the assignments are made with "zz" first, so the expected order,
         // "bb" then "zz", can come from neither order of creation.
         t.make_missing("zz");
         t.make_missing("bb");
         add_assignment(t.m_ns, ACF_VAR_LOCATION, "LAB_X1_Y1_N0", "zz");
         add_assignment(t.m_ns, ACF_VAR_LOCATION, "LAB_X1_Y1_N0", "bb");
       },
       false, {k_warning, missing_warning("bb"), missing_warning("zz")}, true},
      {"unused region assignments of the individual-nodes section",
       [](CutUtilLocation& t) {
         // Two kinds of finding share one heading: a region on a missing name is reported as
         // missing, while region 1804 on the existing "r_q" is reported as empty.
         t.add_in_section(ACF_VAR_REGION_1794, "gone");
         t.add_in_section(ACF_VAR_REGION_1804, "r_q");
       },
       false,
       {k_warning, missing_warning("gone"),
        "    Warning (22931): Node \"r_q\" is assigned to empty location or region. Such assignments are ignored."},
       true},
      {"an empty region as an error",
       [](CutUtilLocation& t) { t.add_in_section(ACF_VAR_REGION_1804, "r_q"); },
       true,
       {k_error,
        "    Error (22932): Node \"r_q\" is assigned to an empty location or region. Such assignments are ignored."},
       false},
      {"an exempt region target",
       [](CutUtilLocation& t) {
         t.add_in_section(ACF_VAR_REGION_1795, "gone");
         add_assignment(t.m_ns, ACF_VAR_LOCATION_EXEMPTION, "EXEMPT", "gone");
       },
       false, {}, true},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<HDB_ASSIGNMENT*> previous;
    // The pointers are collected before anything is removed, so that removal does not change the
    // list while it is being walked.
    for (const auto& asgn : m_ns->get_assignments()) previous.push_back(asgn.get());
    for (HDB_ASSIGNMENT* asgn : previous) m_ns->remove_assignment(asgn);
    // Set explicitly to on or off for every row, so that a row never inherits the setting of the
    // one before.
    platform::cfg_set_override("cmp_error_on_bad_assignment", c.errors ? "on" : "off");
    c.setup(*this);
    bool ok = false;
    EXPECT_EQ(validate(&ok), c.lines);
    EXPECT_EQ(ok, c.ok);
  }
}

// Each of the six region variables: unused on a missing name it is reported, used on an atom's name
// it is not (the empty region, 1804, is reported as empty); at the top level a region assignment
// counts only while the individual-nodes section exists.
TEST_F(CutUtilLocation, EveryRegionVariableIsChecked) {
  // At the top level first, without the section and beside it.
  HDB_ASSIGNMENT* top = add_assignment(m_ns, ACF_VAR_REGION_1800, "X1", "gone");
  bool ok = false;
  EXPECT_TRUE(validate(&ok).empty()) << "no individual-nodes section";
  // This assignment targets an existing atom and yields no finding itself. It only brings the
  // section into being, and with that the top-level assignment to "gone" starts to count.
  add_in_section(ACF_VAR_REGION_1800, "r");
  EXPECT_EQ(validate(&ok), (std::vector<std::string>{k_warning, missing_warning("gone")}));
  m_ns->remove_assignment(top);
  const ACF_VARIABLE_TYPE_ENUM regions[] = {ACF_VAR_REGION_1794, ACF_VAR_REGION_1795, ACF_VAR_REGION_1800,
                                            ACF_VAR_REGION_1802, ACF_VAR_REGION_1803, ACF_VAR_REGION_1804};
  for (ACF_VARIABLE_TYPE_ENUM variable : regions) {
    SCOPED_TRACE(static_cast<int>(variable));
    std::vector<HDB_ASSIGNMENT*> previous;
    for (const auto& asgn : m_ns->get_assignments()) previous.push_back(asgn.get());
    for (HDB_ASSIGNMENT* asgn : previous) m_ns->remove_assignment(asgn);
    add_in_section(variable, "gone");
    add_in_section(variable, "r");
    std::vector<std::string> expected = {k_warning, missing_warning("gone")};
    // Region 1804 is reported even on the existing "r", so its pass expects a second line; the
    // other five expect only the one for "gone".
    if (variable == ACF_VAR_REGION_1804) {
      expected.push_back("    Warning (22931): Node \"r\" is assigned to empty location or region. Such assignments are "
                         "ignored.");
    }
    EXPECT_EQ(validate(&ok), expected);
    EXPECT_TRUE(ok);
  }
}

// The same assignment gives a missing-node warning in the findings table, so the silence here
// comes from the switch alone.
TEST_F(CutUtilLocation, RegionsPlayNoPartWithTheirSwitchOff) {
  platform::cfg_set_override("assignment_check_section_options_for_individual_nodes_only", "off");
  add_in_section(ACF_VAR_REGION_1794, "gone");
  bool ok = false;
  EXPECT_TRUE(validate(&ok).empty());
  EXPECT_TRUE(ok);
}

TEST_F(CutUtilLocation, FindingsCarryTheTargetAsAnAssignmentEditorLocation) {
  add_assignment(m_ns, ACF_VAR_LOCATION, "LAB_X1_Y1_N0", "gone");
  bool ok = false;
  validate(&ok);
  // Record 0 is the heading and record 1 the finding below it; the location is attached to the
  // finding.
  ASSERT_EQ(m_records.size(), 2u);
  ASSERT_EQ(m_records[1].location_details.size(), 1u);
  // The cast gives null if the schema is of another type, which the next check turns into a clean
  // stop before kind() and names() are read.
  const auto* schema = dynamic_cast<const MSG_ASE_LOCATION_SCHEMA*>(m_records[1].location_details[0].schema.get());
  ASSERT_NE(schema, nullptr);
  EXPECT_EQ(schema->kind(), 1);
  ASSERT_EQ(schema->names().size(), 1u);
  EXPECT_EQ(schema->names()[0].first, "gone");
  EXPECT_EQ(m_records[1].location_details[0].source_text, "top.ksf");
}

TEST_F(CutUtilLocation, UnplacingClearsTheLockOnlyWhenAsked) {
  CDB_ATOM_NODE* reg = m_entry.get_atom_netlist()->get_atom_by_id(1);
  const CGA_INTERFACE* cga = cga_current_interface();
  // Placement and lock are set anew in each pass, because the call under test has just cleared the
  // placement. With false the lock must survive, with true it must be gone.
  for (bool clear_lock : {false, true}) {
    reg->set_location(3, 7);
    ASSERT_TRUE(cga->set_bool_data(reg, CGA_BOOL_POSTFIT_LOCKED, true));
    CUT_UTIL::unplace_postfit_node(reg, clear_lock);
    EXPECT_FALSE(reg->is_placed());
    EXPECT_EQ(reg->get_location_element(), 0);
    bool locked = false;
    // The read must succeed in both passes: a cleared lock is still present as an attribute, with
    // the value false.
    ASSERT_TRUE(cga->get_bool_data(reg, CGA_BOOL_POSTFIT_LOCKED, &locked));
    EXPECT_EQ(locked, !clear_lock);
  }
}

}  // namespace
