// The location assignments of an atom, found through its instance name in the design's name space.
#include <gtest/gtest.h>

#include "platform/design/khd_design.h"
#include "platform/hierarchy/hdb_assignment.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/hierarchy/hdb_option.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"

namespace {

// Two flip-flop atoms are asked for their locations before and after their netlist is given the
// design's name space. The atoms exist before that name space is attached, so the test also shows
// that an atom named earlier is still matched to its instance by the path "core|r".
TEST(AtomLocations, AnAtomGetsTheLocationAssignmentsOfItsName) {
  auto state = KHD_DESIGN_STATE::create("chip");
  HDB_NAMESPACE* ns = state->get_hdb();
  HDB_INSTANCE_NAME* core = HDB_INSTANCE_NAME::create_name(ns->get_rooted_at(), "core");
  HDB_INSTANCE_NAME::create_name(core, "r");
  const struct {
    const char* target;
    const char* value;
  } assignments[] = {{"core|r", "FF_X1_Y1_N0"}, {"core|r", "FF_X2_Y1_N0"}, {"core", "LAB_X1_Y1_N0"}};
  for (const auto& a : assignments) {
    HDB_ASSIGNMENT_FIELDS fields;
    fields.variable = ACF_VAR_LOCATION;
    fields.target = a.target;
    fields.value = a.value;
    std::string error;
    ASSERT_NE(ns->add_assignment(fields, &error), nullptr) << error;
  }
  // Declared after the design state, so it is destroyed first, while the state its name space came
  // from still exists.
  auto netlist = std::make_unique<CDB_ATOM_NETLIST>("chip");
  CDB_ATOM_NODE* r = netlist->create_atom(CDB_ATOM_DRAVON_FF_ENUM, "core|r", {}, {{DB_REG_OUT, 0}});
  CDB_ATOM_NODE* loose = netlist->create_atom(CDB_ATOM_DRAVON_FF_ENUM, "loose", {}, {{DB_REG_OUT, 0}});
  // The null entry makes the vector non-empty, so the empty result proves the call clears old
  // contents even when it finds nothing.
  std::vector<HDB_LOCATION_OPTION*> options = {nullptr};
  r->get_all_location_opt(&options);  // without a name space: nothing applies
  EXPECT_TRUE(options.empty());
  netlist->set_namespace(ns);
  r->get_all_location_opt(&options);
  ASSERT_EQ(options.size(), 2u);  // its own, in assignment order; the parent's location is not its own
  EXPECT_EQ(options[0]->get_location(), "FF_X1_Y1_N0");
  EXPECT_EQ(options[1]->get_location(), "FF_X2_Y1_N0");
  EXPECT_NE(options[0]->get_assignment(), nullptr);
  // The vector still holds the two options of "core|r" here, and no instance or assignment is
  // named "loose", so they must be dropped.
  loose->get_all_location_opt(&options);
  EXPECT_TRUE(options.empty());
}

}  // namespace
