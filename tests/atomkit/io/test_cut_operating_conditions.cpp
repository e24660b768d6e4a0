// Operating conditions of a compile: defaults, assigned core voltages and temperature ranges, bad
// assignments with their exact messages, derating, quiet reading, the chip entry, and the migration
// device's family.
#include <gtest/gtest.h>

#include "cut_operating_conditions.h"
#include "platform/device/dev_part_manager.h"
#include "platform/base/cfg_switches.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_sink.h"
#include "tests/atomkit/io/test_cut_atom_io_fixture.h"
#include "tests/atomkit/io/test_cut_voltage_fixture.h"

namespace {

using cut_io_test::internal_error_of;
using namespace cut_voltage_test;

// Adds nothing to the shared voltage fixture. The subclass gives these tests their own suite name,
// while the facade, the chip entry and the assignment helpers come from the base.
class CutOperatingConditions : public VOLTAGE_COMPILE {};

// `value` arrives with its unit already in it where the message has one: "0.9 V" for the voltage,
// but a bare "85" for a temperature. Messages are compared whole, so the quotes and the full stop
// count.
std::string default_text(const std::string& what, const std::string& value) {
  return what + " operating condition is not set. Assuming a default value of '" + value + "'.";
}
// For a temperature, `value` is the whole range as one text, such as "[0 C, 120 C]", because the
// two ends are refused together and not one by one.
std::string illegal_text(const std::string& what, const std::string& value) {
  return "The " + what + " value of '" + value + "' is illegal for the currently selected part.";
}

// Every row runs twice, loud and quiet, each time on a new object. The result and the three values
// must agree between the two passes; only the messages may differ.
TEST_F(CutOperatingConditions, ReadAndVerifyWithDefaultsAndBadAssignments) {
  const std::string core_default = default_text("Core supply voltage", "0.9 V");
  const std::string high_default = default_text("High junction temperature", "85");
  const std::string low_default = default_text("Low junction temperature", "0");
  // One assignment made before the read. `section` is handed to `assign` and matters for the core
  // voltage: "fast" makes the read fail when it is true and goes unnoticed when it is false.
  struct ASSIGN {
    ACF_VARIABLE_TYPE_ENUM variable;
    const char* value;
    bool section;
  };
  struct CASE {
    const char* what;
    int part;
    std::vector<ASSIGN> assignments;
    bool derating;
    bool ok;
    // A failed read stores nothing, not even a part that was already accepted. The row with high
    // end "120" reports the default core voltage of 0.9 V and still expects -1 for the voltage,
    // not 900.
    int core_mv, min, max;  // the values after the read (-1: unchanged from -1)
    // The loud messages in the order they are given. The quiet expectation is filtered from this
    // list, so a row states its messages once.
    std::vector<std::string> messages;
  };
  const ACF_VARIABLE_TYPE_ENUM core = ACF_VAR_CORE_SUPPLY_VOLTAGE, low = ACF_VAR_LOW_JUNCTION_TEMPERATURE,
                               high = ACF_VAR_HIGH_JUNCTION_TEMPERATURE;
  // The order of checks shows in the messages. A bad core voltage ends the read at once, so the
  // high end "300" beside "fast" is never mentioned. A missing end takes its default before the
  // range is judged: high "120" alone is refused as "[0 C, 120 C]". Raising the core to 950 mV
  // needs VCCERAM and VCCP at 950 as well, or the supply check would refuse the row. With derating
  // on, a high end of 120 is kept as it is on the Halvrin part; with derating off, the same
  // assignment fails.
  const CASE cases[] = {
      {"nothing assigned", k_dravon_part, {}, true, true, 900, 0, 85, {core_default, high_default, low_default}},
      {"a legal core voltage", k_dravon_part,
       {{core, "0.95 V", true}, {ACF_VAR_VCCERAM_USER_VOLTAGE, "950", false}, {ACF_VAR_VCCP_USER_VOLTAGE, "950", false}},
       true, true, 950, 0, 85, {"Core supply voltage is 0.95 V", high_default, low_default}},
      {"a core voltage that names no voltage", k_dravon_part, {{core, "fast", true}, {high, "300", true}}, true, false, -1,
       -1, -1, {illegal_text("core supply voltage", "fast")}},
      {"a core voltage the part does not allow", k_dravon_part, {{core, "V0_85", true}}, true, false, -1, -1, -1,
       {illegal_text("core supply voltage", "V0_85")}},
      {"a core voltage outside its section is not read", k_dravon_part, {{core, "fast", false}}, true, true, 900, 0, 85,
       {core_default, high_default, low_default}},
      {"a legal temperature range", k_dravon_part, {{low, "0", true}, {high, "100", true}}, true, true, 900, 0, 100,
       {core_default, "Low junction temperature is 0 degrees C", "High junction temperature is 100 degrees C"}},
      {"an illegal high end", k_dravon_part, {{high, "120", true}}, true, false, -1, -1, -1,
       {core_default, low_default, " Invalid value for high junction temperature. Valid values: 85, 100 C.",
        illegal_text("junction temperature range", "[0 C, 120 C]")}},
      {"an illegal low end and junk", k_dravon_part, {{low, "-40", true}, {high, "hot", true}}, true, false, -1, -1, -1,
       {core_default, " Invalid value for high junction temperature. Valid values: 85, 100 C.",
        " Invalid value for low junction temperature. Valid values: 0 C.",
        illegal_text("junction temperature range", "[-40 C, hot C]")}},
      {"a range upside down", k_dravon_part, {{low, "0", true}, {high, "0", true}}, true, false, -1, -1, -1,
       {core_default, " Invalid value for high junction temperature. Valid values: 85, 100 C.",
        illegal_text("junction temperature range", "[0 C, 0 C]")}},
      // Halvrin selects its core voltage per part and allows derating; its ranges are not selectable.
      {"derating accepts an illegal range", k_halvrin_part, {{high, "120", true}}, true, true, 850, -40, 120,
       {default_text("Core supply voltage", "0.85 V")}},
      {"derating switched off", k_halvrin_part, {{high, "120", true}}, false, false, -1, -1, -1,
       {default_text("Core supply voltage", "0.85 V"), " Invalid value for high junction temperature. Valid values: 100 C.",
        illegal_text("junction temperature range", "[-40 C, 120 C]")}},
      // The core voltage is not read as an operating condition; as the core supply's voltage, it is checked.
      {"a part with one core voltage reads no core assignment", k_halvrin_single_core_part,
       {{core, "0.8 V", true}}, true, true, 850, 0, 85, {}},
      {"a core supply assignment that is junk is told once", k_halvrin_single_core_part, {{core, "fast", true}}, true,
       false, -1, -1, -1,
       {"Supply voltage assignment CORE_SUPPLY_VOLTAGE = 'fast' for the 'VCC' power rail cannot be used: it is neither "
        "a number of millivolts nor a voltage name"}},
      {"a supply assignment the device refuses", k_dravon_part, {{ACF_VAR_VCCERAM_USER_VOLTAGE, "1000", false}}, true,
       false, -1, -1, -1,
       {core_default, "Supply voltage value 1000 set to the 'VCCERAM' power rail is illegal for the selected device.",
        "Supply voltage 1.00V set to the 'VCCERAM' power rail is illegal with respect to core voltage 0.90V. Change the "
        "supply voltage to a legal value. Refer to the Pin Connection Guidelines for the target device family for legal "
        "values."}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    use_part(c.part);
    // The rows share one fixture, so assignments of an earlier row must go first. A leftover
    // "fast" would otherwise fail the rows after it.
    clear_assignments();
    for (const ASSIGN& a : c.assignments) assign(a.variable, a.value, a.section);
    // Set explicitly both ways, so that no row depends on the switch's default or on what the row
    // before left behind.
    platform::cfg_set_override("cut_allow_temperature_derating", c.derating ? "on" : "off");
    for (bool quiet : {false, true}) {
      SCOPED_TRACE(quiet ? "quiet" : "loud");
      // Constructed anew for each pass because the expected -1 is the value of an object that has
      // read nothing. Reusing the loud pass's object would hide a quiet read that stored nothing.
      CUT_OPERATING_CONDITIONS conditions(m_facade.get());
      platform::MSG_CAPTURE capture;
      EXPECT_EQ(conditions.read_and_verify_operating_conditions_from_acf(quiet), c.ok);
      EXPECT_EQ(conditions.get_nominal_core_supply_voltage(), c.core_mv);
      EXPECT_EQ(conditions.get_min_core_junction_temp(), c.min);
      EXPECT_EQ(conditions.get_max_core_junction_temp(), c.max);
      // Quiet keeps only the supply check's errors.
      std::vector<std::string> expected;
      for (const std::string& m : c.messages) {
        // `rfind` with position 0 is a prefix test. "Supply voltage value 1000 set to ..." is kept
        // in the quiet pass, while "Core supply voltage is 0.95 V" is dropped, since the words do
        // not stand at its start.
        if (!quiet || m.rfind("Supply voltage", 0) == 0) expected.push_back(m);
      }
      // Compares whole vectors, so an extra message, a missing one or a changed order fails the
      // row just as a wrong wording does.
      EXPECT_EQ(capture.texts(), expected);
    }
  }
  // The override is not tied to any object of this test, so it has to be cleared by hand or it
  // would stay in force afterwards.
  platform::cfg_clear_override("cut_allow_temperature_derating");
}

TEST_F(CutOperatingConditions, AFailedReadKeepsTheValuesAndAnInvalidPartResetsThem) {
  CUT_OPERATING_CONDITIONS conditions(m_facade.get());
  // 1, 2 and 3 are neither the unset value -1 nor results that a read gives in the table above, so
  // a kept value cannot be mistaken for a reset or a newly read one.
  conditions.set_nominal_core_supply_voltage(1);
  conditions.set_min_core_junction_temp(2);
  conditions.set_max_core_junction_temp(3);
  assign(ACF_VAR_CORE_SUPPLY_VOLTAGE, "fast", true);
  EXPECT_FALSE(conditions.read_and_verify_operating_conditions_from_acf(true));
  EXPECT_EQ(conditions.get_nominal_core_supply_voltage(), 1);
  EXPECT_EQ(conditions.get_min_core_junction_temp(), 2);
  EXPECT_EQ(conditions.get_max_core_junction_temp(), 3);
  // The copy starts without a facade and with its own unset values, so the 3 it shows afterwards
  // can only have come through the assignment operator.
  CUT_OPERATING_CONDITIONS copy(nullptr);
  copy = conditions;
  EXPECT_EQ(copy.get_max_core_junction_temp(), 3);
  // Unlike a bad assignment, which leaves the old values alone, a part that names no real device
  // wipes all three back to -1 before the read returns false.
  for (int part : {static_cast<int>(DEV_PART_INVALID), static_cast<int>(DEV_PART_GENERIC)}) {
    m_facade->set_part(part);
    EXPECT_FALSE(conditions.read_and_verify_operating_conditions_from_acf(false));
    EXPECT_EQ(conditions.get_nominal_core_supply_voltage(), -1);
    EXPECT_EQ(conditions.get_min_core_junction_temp(), -1);
    EXPECT_EQ(conditions.get_max_core_junction_temp(), -1);
  }
  // Constructing with a null facade is allowed, as the copy above shows. It is the read that needs
  // one, and the internal error carries the text of the check that failed.
  EXPECT_EQ(internal_error_of([] { CUT_OPERATING_CONDITIONS(nullptr).read_and_verify_operating_conditions_from_acf(false); }),
            "m_facade");
}

TEST_F(CutOperatingConditions, TheCoreSupplyStoredInTheChipEntryIsChecked) {
  // With no core assignment, the supply check takes the core supply's voltage in the compile.
  chip()->set_supply_voltage(DEV_POWER_SUPPLY_VCC, DEV_POWER_REGION_CORE, 0, 950);
  platform::MSG_CAPTURE capture;
  CUT_OPERATING_CONDITIONS conditions(m_facade.get());
  EXPECT_FALSE(conditions.read_and_verify_operating_conditions_from_acf(true));
  // The read is quiet, yet both messages come through, because errors of the supply check are not
  // silenced. No supply is assigned here, so the two rails clash with the stored 950 mV through
  // their default voltages.
  EXPECT_EQ(capture.texts().size(), 2u);  // VCCERAM and VCCP against a 950 mV core
}

TEST_F(CutOperatingConditions, TheChipEntryKeepsTheConditions) {
  CUT_OPERATING_CONDITIONS conditions(m_facade.get());
  conditions.set_nominal_core_supply_voltage(950);
  conditions.set_min_core_junction_temp(-40);
  conditions.set_max_core_junction_temp(100);
  // The debug level is raised only around the store, since the lines compared below are debug
  // output. It goes back to 0 right after, before anything else can add lines.
  platform::msg_debug_enable("CUT", 2);
  platform::MSG_CAPTURE capture;
  EXPECT_TRUE(conditions.store_operating_conditions_in_chip_entry());
  platform::msg_debug_enable("CUT", 0);
  std::vector<std::string> lines;
  for (const auto& line : capture.debug_lines()) lines.push_back(line.text);
  EXPECT_EQ(lines, (std::vector<std::string>{"Setting operating conditions in CHIP_ENTRY.", "Nominal core voltage is 950 mV",
                                             "Min junction temperature is -40 C", "Max junction temperature is 100 C"}));
  EXPECT_EQ(chip()->get_nominal_core_voltage(), 950);
  EXPECT_EQ(chip()->get_min_junction_temperature(), -40);
  EXPECT_EQ(chip()->get_max_junction_temperature(), 100);

  // A second object, still unset, does the reading. The values it returns must therefore have
  // travelled through the chip entry and not stayed in the object that stored them.
  CUT_OPERATING_CONDITIONS read(m_facade.get());
  EXPECT_TRUE(read.read_operating_conditions_from_chip_entry());
  EXPECT_EQ(read.get_nominal_core_supply_voltage(), 950);
  EXPECT_EQ(read.get_min_core_junction_temp(), -40);
  EXPECT_EQ(read.get_max_core_junction_temp(), 100);

  // Without a chip entry: nothing read, and storing is an internal error.
  KHD_ROOT::get().open_design("")->set_current_state(nullptr);
  // Reading and storing differ when there is no chip entry: the read returns false and leaves -1,
  // while the store treats it as a broken precondition.
  CUT_OPERATING_CONDITIONS none(m_facade.get());
  EXPECT_FALSE(none.read_operating_conditions_from_chip_entry());
  EXPECT_EQ(none.get_nominal_core_supply_voltage(), -1);
  EXPECT_EQ(internal_error_of([&] { none.store_operating_conditions_in_chip_entry(); }), "chip_entry != 0");
}

TEST_F(CutOperatingConditions, TheMigrationDevicesFamily) {
  CUT_OPERATING_CONDITIONS conditions(m_facade.get());
  // A marker to show whether the out parameter is written. It must still be -5 after the missing
  // and the unknown migration device, and changes only when a family is found.
  int part = -5;
  EXPECT_EQ(conditions.get_technology_migration_device_family(&part), DEV_FAMILY_INVALID);
  assign(ACF_VAR_MIGRATION_DEVICE, "NO-SUCH-PART");
  EXPECT_EQ(conditions.get_technology_migration_device_family(&part), DEV_FAMILY_INVALID);
  EXPECT_EQ(part, -5);
  assign(ACF_VAR_MIGRATION_DEVICE, "T2-I");
  EXPECT_EQ(conditions.get_technology_migration_device_family(&part), DEV_FAMILY_HALVRIN);
  EXPECT_EQ(part, k_halvrin_part);
}

TEST_F(CutOperatingConditions, MakesTheDeviceOfAShippedPartAndDestroysItAgain) {
  // The fixture's device and index are dropped and no device is made current, so the read has to
  // make the device from the part number alone.
  m_device.reset();
  m_scoped_index.reset();
  platform::SCOPED_CURRENT_DEVICE none;
  const int part = DEV_PART_MANAGER().get_part_by_name("DV10-P128-C1");
  ASSERT_NE(part, DEV_PART_INVALID);
  m_facade->set_part(part);
  CUT_OPERATING_CONDITIONS conditions(m_facade.get());
  platform::MSG_CAPTURE capture;
  EXPECT_TRUE(conditions.read_and_verify_operating_conditions_from_acf(true));
  EXPECT_EQ(conditions.get_nominal_core_supply_voltage(), 900);
  // The device made for the read must not remain the current one, or later code would work on a
  // device it never chose.
  EXPECT_EQ(DMGR_UTILITY::get_current_device(), nullptr);
}

}  // namespace
