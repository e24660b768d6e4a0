// The design's chip in the name hierarchy: the top-level section with its assignments, the device,
// a design id no other chip has, and the link from a design state's chip entry.
#include <gtest/gtest.h>

#include <set>

#include "platform/design/khd_design.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "tests/support/hierarchy_fixtures.h"

namespace {

TEST(HdbChip, TheTopLevelSectionWithItsAssignments) {
  HDB_NAME_MGR names;
  HDB_NAMESPACE* ns = names.create_namespace("top");
  HDB_CHIP* chip = ns->get_chip();
  ASSERT_NE(chip, nullptr);
  EXPECT_EQ(static_cast<HDB_SECTION*>(chip), ns->get_root_section());
  EXPECT_EQ(chip->get_namespace(), ns);
  EXPECT_EQ(chip->get_device(), nullptr);

  platform::test::add_assignment(ns, ACF_VAR_MIGRATION_DEVICE, "P-1");
  platform::test::add_assignment(ns, ACF_VAR_MIGRATION_DEVICE, "P-2");
  platform::test::add_assignment(ns, ACF_VAR_OUTPUT_PIN_LOAD, "5", "pin");
  HDB_ASSIGNMENT_FIELDS in_section;
  in_section.variable = ACF_VAR_CORE_SUPPLY_VOLTAGE;
  in_section.value = "0.9 V";
  in_section.section_kind = ACF_SECTION_OPERATING_CONDITIONS;
  std::string error;
  ASSERT_NE(ns->add_assignment(in_section, &error), nullptr) << error;

  // The chip holds the assignments outside sections, in order; the latest of a variable is found.
  EXPECT_EQ(chip->size(), 3u);
  ASSERT_NE(chip->find_assignment(ACF_VAR_MIGRATION_DEVICE), nullptr);
  EXPECT_EQ(chip->find_assignment(ACF_VAR_MIGRATION_DEVICE)->get_value(), "P-2");
  EXPECT_EQ(chip->find_assignment(ACF_VAR_OUTPUT_PIN_LOAD, "pin")->get_value(), "5");
  EXPECT_EQ(chip->find_assignment(ACF_VAR_CORE_SUPPLY_VOLTAGE), nullptr);
  EXPECT_EQ((*chip->begin_assignment())->get_value(), "P-1");
}

TEST(HdbChip, EveryChipHasADesignIdOfItsOwn) {
  std::set<std::uint64_t> ids;
  for (int round = 0; round < 3; ++round) {
    HDB_NAME_MGR names;
    ids.insert(names.create_namespace("a")->get_chip()->get_design_id());
    ids.insert(names.create_namespace("b")->get_chip()->get_design_id());
  }
  EXPECT_EQ(ids.size(), 6u);
  EXPECT_EQ(ids.count(0), 0u);
}

TEST(HdbChip, ADesignStatesChipEntryLeadsToItsChip) {
  std::unique_ptr<KHD_DESIGN_STATE> state = KHD_DESIGN_STATE::create("top");
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->get_chip_entry()->get_chip(), state->get_hdb()->get_chip());
  CDB_CHIP_DB_ENTRY entry;
  EXPECT_EQ(entry.get_chip(), nullptr);
  // Supply voltages: lists by supply and region, grown with "no value" entries.
  EXPECT_EQ(entry.get_supply_voltage(21, 1, 0), -1);
  entry.set_supply_voltage(21, 1, 2, 900);
  EXPECT_EQ(entry.get_supply_voltage(21, 1, 2), 900);
  EXPECT_EQ(entry.get_supply_voltage(21, 1, 1), -1);
  EXPECT_EQ(entry.get_supply_voltage(21, 2, 2), -1);
  EXPECT_EQ(entry.get_supply_voltage(6, 1, 2), -1);
  EXPECT_EQ(entry.get_configuration_vccio_level(), 154);
  EXPECT_EQ(entry.get_nominal_core_voltage(), -1);
  EXPECT_EQ(entry.get_min_junction_temperature(), -1);
  EXPECT_EQ(entry.get_max_junction_temperature(), -1);
}

}  // namespace
