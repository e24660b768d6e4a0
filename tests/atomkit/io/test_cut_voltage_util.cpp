// Supply voltages: the device's supplies, regions and fed elements, conversions, the variable lists
// of the device data, the user's voltage texts (good, junk, out of range), the checked assignments,
// the voltage of a supply in a compile, the rules tied to the core voltage, and messages told once
// per compile.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <cctype>
#include <climits>
#include <unordered_map>

#include "cut_voltage_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/design/acf_manager.h"
#include "platform/device/dev_part_manager.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "tests/atomkit/io/test_cut_atom_io_fixture.h"
#include "tests/atomkit/io/test_cut_voltage_fixture.h"
#include "tests/support/example_project.h"
#include "tests/support/temp_dir.h"

namespace {

using cut_io_test::internal_error_of;
using namespace cut_voltage_test;

// Each TEST_F starts from a fresh SetUp: the project "chip" is open, its facade is attached to
// KHD_ROOT and the Dravon part is current. Tests then change the part, the revision's assignments
// or the chip entry, call the static functions of CUT_VOLTAGE_UTIL, and compare return value,
// output argument and captured messages. Configuration overrides are not part of the fixture, so a
// test that sets one has to clear it itself.
class CutVoltageUtil : public VOLTAGE_COMPILE {};

// The expectations follow the supplies of device_text for the Dravon device. VCCIO is the
// recurring negative case: it appears in the package's rail table but not in the supplies list,
// and that list is what counts here.
TEST_F(CutVoltageUtil, SuppliesRegionsAndFedElementsOfTheDevice) {
  EXPECT_TRUE(CUT_VOLTAGE_UTIL::power_supply_is_valid(DEV_POWER_SUPPLY_VCCP));
  EXPECT_FALSE(CUT_VOLTAGE_UTIL::power_supply_is_valid(DEV_POWER_SUPPLY_VCCIO));
  // A supply's regions are its own "region" plus those under "regions". VCCP states CORE and adds
  // PERIPHERY, so the pair is valid; VCCERAM states CORE alone, so PERIPHERY is refused.
  EXPECT_TRUE(CUT_VOLTAGE_UTIL::power_region_is_valid(DEV_POWER_SUPPLY_VCCP, DEV_POWER_REGION_PERIPHERY));
  EXPECT_FALSE(CUT_VOLTAGE_UTIL::power_region_is_valid(DEV_POWER_SUPPLY_VCCERAM, DEV_POWER_REGION_PERIPHERY));
  // The vectors are compared in order: the supply's own region comes first, then the added one.
  EXPECT_EQ(CUT_VOLTAGE_UTIL::get_power_regions_of_power_supply(DEV_POWER_SUPPLY_VCCP),
            (std::vector<DEV_POWER_REGION_ENUM>{DEV_POWER_REGION_CORE, DEV_POWER_REGION_PERIPHERY}));
  EXPECT_TRUE(CUT_VOLTAGE_UTIL::get_power_regions_of_power_supply(DEV_POWER_SUPPLY_VCCIO).empty());
  // The default region is the one in the supply's own row. For a supply the device lacks the
  // answer is DEV_POWER_REGION_INVALID, not an internal error.
  EXPECT_EQ(CUT_VOLTAGE_UTIL::get_default_region(DEV_POWER_SUPPLY_VCCFUSE), DEV_POWER_REGION_CONFIGURATION);
  EXPECT_EQ(CUT_VOLTAGE_UTIL::get_default_region(DEV_POWER_SUPPLY_VCCIO), DEV_POWER_REGION_INVALID);
  EXPECT_EQ(CUT_VOLTAGE_UTIL::get_valid_voltages_of_power_supply(DEV_POWER_SUPPLY_VCCP),
            (std::vector<int>{850, 900, 950}));
  EXPECT_EQ(CUT_VOLTAGE_UTIL::get_power_supply_user_string(DEV_POWER_SUPPLY_VCCIO_CFG), "VCCIO_CFG");

  // By element kind and by block of the die (block 0 is a LAB, 1 a PLL, 2 an IO pad).
  EXPECT_EQ(CUT_VOLTAGE_UTIL::get_power_supplies_of_element(DEV_ELEMENT_LAB),
            (std::vector<DEV_POWER_SUPPLY_ENUM>{DEV_POWER_SUPPLY_VCCP, DEV_POWER_SUPPLY_VCC}));
  // The unsigned literal selects the lookup by block index, while DEV_ELEMENT_LAB above selects
  // the one by element kind. Block 1 is the PLL, which VCCP alone lists. Block 2 exists but no
  // supply lists an IO pad, and index 99 lies past the three blocks; both give an empty list.
  EXPECT_EQ(CUT_VOLTAGE_UTIL::get_power_supplies_of_element(1u), (std::vector<DEV_POWER_SUPPLY_ENUM>{DEV_POWER_SUPPLY_VCCP}));
  EXPECT_TRUE(CUT_VOLTAGE_UTIL::get_power_supplies_of_element(2u).empty());
  EXPECT_TRUE(CUT_VOLTAGE_UTIL::get_power_supplies_of_element(99u).empty());
  // An element entry may name a region of its own. The PLL's entry under VCCP says PERIPHERY, so
  // that wins over the supply's CORE; the LAB's entry names none and takes CORE.
  EXPECT_EQ(CUT_VOLTAGE_UTIL::get_power_region_of_element(1u, DEV_POWER_SUPPLY_VCCP), DEV_POWER_REGION_PERIPHERY);
  EXPECT_EQ(CUT_VOLTAGE_UTIL::get_power_region_of_element(DEV_ELEMENT_LAB, DEV_POWER_SUPPLY_VCCP), DEV_POWER_REGION_CORE);
  // VCCFUSE exists but lists no elements, and VCCIO below does not exist on this device. Both
  // cases end in the same invalid region, so a caller cannot tell them apart from this result.
  EXPECT_EQ(CUT_VOLTAGE_UTIL::get_power_region_of_element(DEV_ELEMENT_LAB, DEV_POWER_SUPPLY_VCCFUSE),
            DEV_POWER_REGION_INVALID);
  EXPECT_EQ(CUT_VOLTAGE_UTIL::get_power_region_of_element(DEV_ELEMENT_LAB, DEV_POWER_SUPPLY_VCCIO),
            DEV_POWER_REGION_INVALID);

  // A default-constructed scope leaves no device current until it is destroyed, so it stands after
  // the checks that need the fixture's device.
  platform::SCOPED_CURRENT_DEVICE none;
  // internal_error_of gives the text of the condition that failed, so these expectations pin the
  // wording of the checks. The two functions test the device under different expressions, hence
  // "current_device" here and "device" below.
  EXPECT_EQ(internal_error_of([] { CUT_VOLTAGE_UTIL::power_supply_is_valid(DEV_POWER_SUPPLY_VCC); }), "current_device");
  EXPECT_EQ(internal_error_of([] { CUT_VOLTAGE_UTIL::get_power_regions_of_power_supply(DEV_POWER_SUPPLY_VCC); }),
            "device");
}

// A migration part's supplies, asked without making its device current: the current device answers
// for its own part; another part's device file is read (the fixture's Halvrin file is not on disk).
TEST_F(CutVoltageUtil, SuppliesOfAMigrationDevice) {
  const struct {
    const char* what;
    int part;
    DEV_POWER_SUPPLY_ENUM supply;
    DEV_POWER_REGION_ENUM region;
    // Index 7 gives the same 850 as index 0: a migration lookup has no per-index values, just the
    // default of the region.
    unsigned index;
    // The default in millivolts, or -1 when there is none to give. VCCP's row states 900 for CORE
    // and its "regions" entry 850 for PERIPHERY.
    int mv;
    // Validity concerns the supply alone, not the region. VCCP asked in CONFIGURATION therefore
    // gives -1 as its voltage and is still a valid supply.
    bool valid;
  } rows[] = {
      {"the current device's part", k_dravon_part, DEV_POWER_SUPPLY_VCCP, DEV_POWER_REGION_CORE, 0, 900, true},
      {"its second region", k_dravon_part, DEV_POWER_SUPPLY_VCCP, DEV_POWER_REGION_PERIPHERY, 0, 850, true},
      {"any index gives the default", k_dravon_part, DEV_POWER_SUPPLY_VCCP, DEV_POWER_REGION_PERIPHERY, 7, 850, true},
      {"a region the supply lacks", k_dravon_part, DEV_POWER_SUPPLY_VCCP, DEV_POWER_REGION_CONFIGURATION, 0, -1, true},
      {"a supply the device lacks", k_dravon_part, DEV_POWER_SUPPLY_VCCIO, DEV_POWER_REGION_CORE, 0, -1, false},
      {"a part whose device file is missing", k_halvrin_part, DEV_POWER_SUPPLY_VCCP, DEV_POWER_REGION_CORE, 0, -1, false},
      {"no part", DEV_PART_INVALID, DEV_POWER_SUPPLY_VCCP, DEV_POWER_REGION_CORE, 0, -1, false},
  };
  // No row may raise an internal error: a missing device file and DEV_PART_INVALID both have to
  // come back as -1 and false.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(CUT_VOLTAGE_UTIL::get_voltage_for_migration_device(row.part, row.supply, row.region, row.index), row.mv);
    EXPECT_EQ(CUT_VOLTAGE_UTIL::power_supply_is_valid_for_migration_device(row.part, row.supply), row.valid);
  }
}

// The shipped device data, no device current: the parts' files are read (and kept).
TEST(CutVoltageUtilMigration, ShippedPartsAnswerWithoutACurrentDevice) {
  // This test has no fixture, so the scope makes sure that a device left current elsewhere cannot
  // supply the answers.
  platform::SCOPED_CURRENT_DEVICE none;
  const int part = DEV_PART_MANAGER().get_part_by_name("DV10-P128-C1");
  ASSERT_NE(part, DEV_PART_INVALID);
  // The second pass must repeat the answers of the first, which shows that a device kept from the
  // first lookup answers like one just read.
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(CUT_VOLTAGE_UTIL::get_voltage_for_migration_device(part, DEV_POWER_SUPPLY_VCCP, DEV_POWER_REGION_PERIPHERY, 0), 900);
    EXPECT_EQ(CUT_VOLTAGE_UTIL::get_voltage_for_migration_device(part, DEV_POWER_SUPPLY_VCC, DEV_POWER_REGION_CORE, 0), 850);
    EXPECT_TRUE(CUT_VOLTAGE_UTIL::power_supply_is_valid_for_migration_device(part, DEV_POWER_SUPPLY_VCCIO));
    EXPECT_FALSE(CUT_VOLTAGE_UTIL::power_supply_is_valid_for_migration_device(part, DEV_POWER_SUPPLY_VCCAUX));
  }
  // Reading another part's device must not make it current as a side effect, or later calls that
  // rely on the current device would use the wrong one.
  EXPECT_EQ(DMGR_UTILITY::get_current_device(), nullptr);
}

// The example project's part and its migration part: every supply default the migration part's
// device file states (read here as plain JSON) is what the utility answers without that device
// being current.
TEST(CutVoltageUtilMigration, TheExamplesMigrationPartFromItsDeviceFile) {
  platform::test::SCOPED_TEMP_DIR temp{"korvan_voltage_example"};
  std::string error;
  std::unique_ptr<CMP_FACADE> facade = platform::test::open_example_copy(temp.dir(), &error);
  ASSERT_TRUE(facade) << error;
  // The part of the loaded snapshot's chip entry, as netshell takes it.
  const CDB_CHIP_DB_ENTRY* chip = kcu_get_chip_entry(facade.get());
  ASSERT_NE(chip, nullptr);
  const int own = DEV_PART_MANAGER().get_part_by_name(chip->get_part_name());
  // The migration info comes from the part's own device, so that one is made current. It also
  // makes the check meaningful: the lookups below have to answer for the other part while this
  // device is current.
  platform::SCOPED_CURRENT_DEVICE current(own);
  ASSERT_NE(current.get(), nullptr) << chip->get_part_name() << ": " << platform::dmgr_last_error();
  const DEV_MIGRATION_INFO* migration = current.get()->get_migration_info();
  ASSERT_NE(migration, nullptr);
  const DEV_PART_MANAGER parts;
  // Counts the defaults compared, so that the test cannot pass when the loops find no other part
  // or no stated default.
  size_t checked = 0;
  for (unsigned i = 0; i < migration->get_number_of_migratable_parts(); ++i) {
    const int part = migration->get_migratable_part(i);
    // The part itself can be among its migratable parts. The current device answers for it, so it
    // would not exercise the lookup by device file.
    if (part == own) continue;
    // The device name is taken as the first four characters of the part name, which holds for
    // names shaped like the example. A part whose device name has another length would lead to a
    // wrong file name here.
    std::string device = parts.get_name_of(part).substr(0, 4);  // "PG10-P128-C1": device PG10
    // The files are named in lower case, so PG10 becomes pg10.device.json. The cast to unsigned
    // char is needed because std::tolower is undefined for negative char values.
    for (char& c : device) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string text;
    ASSERT_TRUE(platform::read_file_text(platform::test::source_root() + "/data/devices/" + device + ".device.json", &text));
    const boost::json::value file = boost::json::parse(text);
    for (const boost::json::value& supply : file.at("supplies").as_array()) {
      const boost::json::object& row = supply.as_object();
      DEV_POWER_SUPPLY_ENUM id = DEV_POWER_SUPPLY_INVALID;
      DEV_POWER_REGION_ENUM region = DEV_POWER_REGION_INVALID;
      // The names in the file must convert to enumerators; if one does not, the test stops here
      // instead of asking about an invalid supply or region.
      ASSERT_TRUE(dstr_get_power_supply_by_string(std::string(row.at("supply").as_string()), &id));
      ASSERT_TRUE(dstr_get_power_region_by_string(std::string(row.at("region").as_string()), &region));
      EXPECT_TRUE(CUT_VOLTAGE_UTIL::power_supply_is_valid_for_migration_device(part, id));
      // Validity has been checked for the supply by now. A row without default_mv states no number
      // to compare with, so it is left out of the count.
      if (!row.contains("default_mv")) continue;
      // The region passed is the supply's own, because default_mv in the row belongs to it.
      // Defaults under "regions" are not compared here.
      EXPECT_EQ(CUT_VOLTAGE_UTIL::get_voltage_for_migration_device(part, id, region, 0), row.at("default_mv").as_int64())
          << row.at("supply").as_string();
      ++checked;
    }
  }
  EXPECT_GE(checked, 1u);
  // Without the fixture's TearDown the test closes what it opened: the project first, while the
  // facade still exists, then the facade, and last KHD_ROOT's attachment, so that later tests do
  // not meet this project.
  ACF_MANAGER::get_acf_manager()->close_project();
  facade.reset();
  KHD_ROOT::get().detach();
}

TEST_F(CutVoltageUtil, ConversionsBetweenVoltagesMillivoltsAndVolts) {
  struct CASE {
    DEV_VOLTAGE_ENUM voltage;
    bool converts;
    // The value expected in the output afterwards. The loop seeds it with -7, so -7 in a row means
    // that a failed conversion left the caller's variable untouched.
    int mv;
    double volts;
  };
  const CASE cases[] = {
      {DEV_VOLTAGE_V0_90, true, 900, 0.9},   {DEV_VOLTAGE_V1_25, true, 1250, 1.25},
      {DEV_VOLTAGE_V3_30, true, 3300, 3.3},  {DEV_VOLTAGE_FAKE_A, true, 0, 0.0},
      {DEV_VOLTAGE_FAKE_B, true, 0, 0.0},    {DEV_VOLTAGE_NONE, false, -7, -7.0},
      {DEV_VOLTAGE_MULTIPLE, false, -7, -7.0},
  };
  // Three outcomes are told apart: a real voltage converts (V1_25 gives 1250 and 1.25), the two
  // fake voltages convert to 0, and NONE and MULTIPLE return false without writing.
  for (const CASE& c : cases) {
    SCOPED_TRACE(dstr_get_debug_string(c.voltage));
    platform::MSG_CAPTURE capture;
    int mv = -7;
    double volts = -7.0;
    EXPECT_EQ(CUT_VOLTAGE_UTIL::get_int_voltage_from_dev_enum(c.voltage, &mv), c.converts);
    EXPECT_EQ(CUT_VOLTAGE_UTIL::get_real_voltage_from_dev_enum(c.voltage, &volts), c.converts);
    EXPECT_EQ(mv, c.mv);
    EXPECT_DOUBLE_EQ(volts, c.volts);
  }
  // The accepted range excludes both ends: INVALID and GENERIC themselves raise the internal
  // error. NONE and MULTIPLE lie inside it, which is why they return false instead.
  for (DEV_VOLTAGE_ENUM bad : {DEV_VOLTAGE_INVALID, DEV_VOLTAGE_GENERIC}) {
    EXPECT_EQ(internal_error_of([bad] {
                int mv = 0;
                CUT_VOLTAGE_UTIL::get_int_voltage_from_dev_enum(bad, &mv);
              }),
              "(voltage_enum > DEV_VOLTAGE_INVALID) && (voltage_enum < DEV_VOLTAGE_GENERIC)");
  }
  EXPECT_EQ(internal_error_of([] { CUT_VOLTAGE_UTIL::get_real_voltage_from_dev_enum(DEV_VOLTAGE_V0_90, nullptr); }),
            "voltage_ptr != NULL");
  EXPECT_DOUBLE_EQ(CUT_VOLTAGE_UTIL::get_real_voltage_from_int(950), 0.95);
  // The way back needs an exact match: 950 has an enumerator, while 951 is not rounded to it and
  // gives DEV_VOLTAGE_INVALID, as 0 does.
  EXPECT_EQ(CUT_VOLTAGE_UTIL::get_voltage_enum(950), DEV_VOLTAGE_V0_95);
  EXPECT_EQ(CUT_VOLTAGE_UTIL::get_voltage_enum(0), DEV_VOLTAGE_INVALID);
  EXPECT_EQ(CUT_VOLTAGE_UTIL::get_voltage_enum(951), DEV_VOLTAGE_INVALID);
}

// The rows spell out the list syntax: "|" parts the main list from the alternative, "," parts
// items, and ":" ties an item to a region. An item tied to the asked region wins over a plain one,
// in either order, and a plain item serves the regions that have none of their own.
TEST_F(CutVoltageUtil, VariableListsGiveTheVariableOfARegion) {
  struct CASE {
    const char* list;
    DEV_POWER_REGION_ENUM region;
    // True reads the list after "|". In "VCCP_USER_VOLTAGE|VCCFUSE_USER_VOLTAGE" that gives
    // VCCFUSE_USER_VOLTAGE, and an empty alternative gives ACF_VARIABLE_NONE, without falling back
    // to the main list.
    bool alternative;
    ACF_VARIABLE_TYPE_ENUM expected;
  };
  const CASE cases[] = {
      {"VCCP_USER_VOLTAGE|VCCFUSE_USER_VOLTAGE", DEV_POWER_REGION_CORE, false, ACF_VAR_VCCP_USER_VOLTAGE},
      {"VCCP_USER_VOLTAGE|VCCFUSE_USER_VOLTAGE", DEV_POWER_REGION_CORE, true, ACF_VAR_VCCFUSE_USER_VOLTAGE},
      {"VCCP_USER_VOLTAGE:PERIPHERY,VCCFUSE_USER_VOLTAGE", DEV_POWER_REGION_PERIPHERY, false, ACF_VAR_VCCP_USER_VOLTAGE},
      {"VCCP_USER_VOLTAGE:PERIPHERY,VCCFUSE_USER_VOLTAGE", DEV_POWER_REGION_CORE, false, ACF_VAR_VCCFUSE_USER_VOLTAGE},
      {"VCCFUSE_USER_VOLTAGE,VCCP_USER_VOLTAGE:Periphery", DEV_POWER_REGION_PERIPHERY, false, ACF_VAR_VCCP_USER_VOLTAGE},
      {"A|VCCP_USER_VOLTAGE:CORE", DEV_POWER_REGION_CORE, true, ACF_VAR_VCCP_USER_VOLTAGE},
      // The last plain item is the default; unknown regions and names count for nothing.
      {"VCCP_USER_VOLTAGE,VCCFUSE_USER_VOLTAGE", DEV_POWER_REGION_CORE, false, ACF_VAR_VCCFUSE_USER_VOLTAGE},
      {"VCCP_USER_VOLTAGE:NOWHERE", DEV_POWER_REGION_CORE, false, ACF_VARIABLE_NONE},
      {"VCCP_USER_VOLTAGE:NOWHERE,VCCFUSE_USER_VOLTAGE:NOWHERE", DEV_POWER_REGION_CORE, false, ACF_VARIABLE_NONE},
      {"NO_SUCH_VARIABLE", DEV_POWER_REGION_CORE, false, ACF_VARIABLE_NONE},
      {",,VCCERAM_USER_VOLTAGE,,", DEV_POWER_REGION_CORE, false, ACF_VAR_VCCERAM_USER_VOLTAGE},
      {"VCCERAM_USER_VOLTAGE|", DEV_POWER_REGION_CORE, true, ACF_VARIABLE_NONE},
  };
  // Region names match without regard to case ("Periphery"), and empty items between commas are
  // skipped, so ",,VCCERAM_USER_VOLTAGE,," still finds its one variable.
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.list);
    EXPECT_EQ(CUT_VOLTAGE_UTIL::parse_acf_variables(c.list, c.region, c.alternative), c.expected);
  }
  // The longest list accepted has 253 characters. The check is size < buf_size - 1, so 253 passing
  // and 254 failing puts buf_size at 255. A text within the limit that names no variable is no
  // error.
  EXPECT_EQ(CUT_VOLTAGE_UTIL::parse_acf_variables(std::string(253, 'A'), DEV_POWER_REGION_CORE, false),
            ACF_VARIABLE_NONE);
  EXPECT_EQ(internal_error_of([] { CUT_VOLTAGE_UTIL::parse_acf_variables(std::string(254, 'A'), DEV_POWER_REGION_CORE, false); }),
            "acf_list.size() < buf_size - 1");
  // A list must hold at least one item. Separators alone leave none, which is an internal error,
  // whereas an unknown name is an item and merely yields ACF_VARIABLE_NONE.
  for (const char* empty : {"", ",", ",,,"}) {
    EXPECT_EQ(internal_error_of([empty] { CUT_VOLTAGE_UTIL::parse_acf_variables(empty, DEV_POWER_REGION_CORE, false); }),
              "acfs.size() > 0");
  }
}

TEST_F(CutVoltageUtil, VoltageTextsGoodJunkAndOutOfRange) {
  using TEXT = CUT_VOLTAGE_UTIL::VOLTAGE_TEXT;
  struct CASE {
    const char* text;
    // MILLIVOLTS brings a number, NO_VALUE is a known name without one (None, Multiple, Generic),
    // and MALFORMED is a text that cannot be used. INVALID counts as malformed although the
    // enumeration has it.
    TEXT kind;
    int mv;
    const char* why;
  };
  const char* const k_junk = "it is neither a number of millivolts nor a voltage name";
  // The limit is INT_MAX: 2147483647 is read and 2147483648 gets this reason. The 23-digit row
  // checks that much longer numbers are caught as well.
  const char* const k_large = "the number of millivolts is too large";
  const CASE cases[] = {
      {"900", TEXT::MILLIVOLTS, 900, ""},
      {"0", TEXT::MILLIVOLTS, 0, ""},
      {"0000950", TEXT::MILLIVOLTS, 950, ""},
      {"2147483647", TEXT::MILLIVOLTS, INT_MAX, ""},
      {"0.9 V", TEXT::MILLIVOLTS, 900, ""},
      {"V1_25", TEXT::MILLIVOLTS, 1250, ""},
      {"dev_voltage_v0_95", TEXT::MILLIVOLTS, 950, ""},
      {"Fake A", TEXT::MILLIVOLTS, 0, ""},
      {"None", TEXT::NO_VALUE, -1, ""},
      {"Multiple", TEXT::NO_VALUE, -1, ""},
      {"Generic", TEXT::NO_VALUE, -1, ""},
      {"", TEXT::MALFORMED, -1, k_junk},
      {"12a", TEXT::MALFORMED, -1, k_junk},
      {"-900", TEXT::MALFORMED, -1, k_junk},
      {" 900", TEXT::MALFORMED, -1, k_junk},
      {"0.9V", TEXT::MALFORMED, -1, k_junk},
      {"INVALID", TEXT::MALFORMED, -1, k_junk},
      {"2147483648", TEXT::MALFORMED, -1, k_large},
      {"99999999999999999999999", TEXT::MALFORMED, -1, k_large},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.text);
    // Seeded with -1, the value the rows without millivolts expect, so a failed read must not
    // leave a partly read number such as the 12 of "12a".
    int mv = -1;
    std::string why;
    EXPECT_EQ(CUT_VOLTAGE_UTIL::read_voltage_text(c.text, &mv, &why), c.kind);
    EXPECT_EQ(mv, c.mv);
    // The reason has to stay empty for NO_VALUE too, since that is not a failure.
    EXPECT_EQ(why, c.why);
  }
}

// Covers the path from an assignment to a checked number: the supply's variable list picks the
// variable for the region, the text is read, and the millivolts are compared with the voltages the
// device lists for the supply.
TEST_F(CutVoltageUtil, AssignedVoltagesAreReadAndChecked) {
  const std::string k_illegal = "Supply voltage value %s set to the '%s' power rail is illegal for the selected device.";
  struct CASE {
    const char* what;
    ACF_VARIABLE_TYPE_ENUM variable;  // ACF_VARIABLE_NONE: nothing assigned
    // The value 4294968196 is 2^32 + 900. Cut down to 32 bits it would turn into 900, a legal
    // VCCERAM voltage, so the row shows that the overflow is reported and not wrapped.
    const char* value;
    // CORE_SUPPLY_VOLTAGE counts when it stands in the operating-conditions section; the same
    // assignment outside it reads as nothing assigned.
    bool operating_section;
    DEV_POWER_SUPPLY_ENUM supply;
    DEV_POWER_REGION_ENUM region;
    // CUT_VOLTAGE_NO_ERROR does not promise a voltage. With nothing assigned, or with "None", the
    // code is the same and mv is -1, so a caller has to look at both.
    CUT_VOLTAGE_UTIL::CUT_VOLTAGE_ERROR_CODE_TYPE code;
    // A readable but illegal number is still handed back: 1200 is not among VCCERAM's 900 and 950,
    // so the code is CUT_VOLTAGE_INVALID_VALUE and mv is 1200. Junk gives -1.
    int mv;
    std::string message;  // "" for none
  };
  const CASE cases[] = {
      {"nothing assigned", ACF_VARIABLE_NONE, "", false, DEV_POWER_SUPPLY_VCCERAM, DEV_POWER_REGION_CORE,
       CUT_VOLTAGE_UTIL::CUT_VOLTAGE_NO_ERROR, -1, ""},
      {"a valid number", ACF_VAR_VCCERAM_USER_VOLTAGE, "950", false, DEV_POWER_SUPPLY_VCCERAM, DEV_POWER_REGION_CORE,
       CUT_VOLTAGE_UTIL::CUT_VOLTAGE_NO_ERROR, 950, ""},
      {"a valid voltage name", ACF_VAR_VCCERAM_USER_VOLTAGE, "0.9 V", false, DEV_POWER_SUPPLY_VCCERAM,
       DEV_POWER_REGION_CORE, CUT_VOLTAGE_UTIL::CUT_VOLTAGE_NO_ERROR, 900, ""},
      {"a voltage the supply does not take", ACF_VAR_VCCERAM_USER_VOLTAGE, "1200", false, DEV_POWER_SUPPLY_VCCERAM,
       DEV_POWER_REGION_CORE, CUT_VOLTAGE_UTIL::CUT_VOLTAGE_INVALID_VALUE, 1200,
       "Supply voltage value 1200 set to the 'VCCERAM' power rail is illegal for the selected device."},
      {"a voltage name without millivolts", ACF_VAR_VCCERAM_USER_VOLTAGE, "None", false, DEV_POWER_SUPPLY_VCCERAM,
       DEV_POWER_REGION_CORE, CUT_VOLTAGE_UTIL::CUT_VOLTAGE_NO_ERROR, -1, ""},
      {"junk", ACF_VAR_VCCERAM_USER_VOLTAGE, "12a", false, DEV_POWER_SUPPLY_VCCERAM, DEV_POWER_REGION_CORE,
       CUT_VOLTAGE_UTIL::CUT_VOLTAGE_INVALID_VALUE, -1,
       "Supply voltage assignment VCCERAM_USER_VOLTAGE = '12a' for the 'VCCERAM' power rail cannot be used: it is "
       "neither a number of millivolts nor a voltage name"},
      {"a number too large", ACF_VAR_VCCERAM_USER_VOLTAGE, "4294968196", false, DEV_POWER_SUPPLY_VCCERAM,
       DEV_POWER_REGION_CORE, CUT_VOLTAGE_UTIL::CUT_VOLTAGE_INVALID_VALUE, -1,
       "Supply voltage assignment VCCERAM_USER_VOLTAGE = '4294968196' for the 'VCCERAM' power rail cannot be used: "
       "the number of millivolts is too large"},
      {"the region's own variable", ACF_VAR_VCCP_PERIPHERY_USER_VOLTAGE, "850", false, DEV_POWER_SUPPLY_VCCP,
       DEV_POWER_REGION_PERIPHERY, CUT_VOLTAGE_UTIL::CUT_VOLTAGE_NO_ERROR, 850, ""},
      {"another region's variable", ACF_VAR_VCCP_PERIPHERY_USER_VOLTAGE, "850", false, DEV_POWER_SUPPLY_VCCP,
       DEV_POWER_REGION_CORE, CUT_VOLTAGE_UTIL::CUT_VOLTAGE_NO_ERROR, -1, ""},
      {"the core voltage in its section", ACF_VAR_CORE_SUPPLY_VOLTAGE, "950", true, DEV_POWER_SUPPLY_VCC,
       DEV_POWER_REGION_CORE, CUT_VOLTAGE_UTIL::CUT_VOLTAGE_NO_ERROR, 950, ""},
      {"the core voltage outside its section", ACF_VAR_CORE_SUPPLY_VOLTAGE, "950", false, DEV_POWER_SUPPLY_VCC,
       DEV_POWER_REGION_CORE, CUT_VOLTAGE_UTIL::CUT_VOLTAGE_NO_ERROR, -1, ""},
      {"a supply without variables", ACF_VAR_VCCERAM_USER_VOLTAGE, "1800", false, DEV_POWER_SUPPLY_VCCPT,
       DEV_POWER_REGION_PERIPHERY, CUT_VOLTAGE_UTIL::CUT_VOLTAGE_NO_ERROR, -1, ""},
      // VCCFUSE's list names VCCERAM_USER_VOLTAGE as the alternative, which a check never reads.
      {"the alternative variable is not read", ACF_VAR_VCCERAM_USER_VOLTAGE, "1800", false, DEV_POWER_SUPPLY_VCCFUSE,
       DEV_POWER_REGION_CONFIGURATION, CUT_VOLTAGE_UTIL::CUT_VOLTAGE_NO_ERROR, -1, ""},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one revision, so an assignment left from the row before would be read in this
    // one.
    clear_assignments();
    if (c.variable != ACF_VARIABLE_NONE) assign(c.variable, c.value, c.operating_section);
    platform::MSG_CAPTURE capture;
    // The seed 7 is expected by no row, so a -1 afterwards was written by the function and is not
    // a leftover.
    int mv = 7;
    EXPECT_EQ(CUT_VOLTAGE_UTIL::is_acf_voltage_value_valid(m_facade.get(), m_device->get(), c.supply, c.region, mv), c.code);
    EXPECT_EQ(mv, c.mv);
    EXPECT_EQ(capture.texts(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
  }
  // The skip switch passes any readable value, never a malformed one.
  platform::cfg_set_override("cut_skip_acf_voltage_validity_check", "on");
  clear_assignments();
  // This value was refused in the table above. With the switch on it passes, and mv still carries
  // the 1200 that was read.
  assign(ACF_VAR_VCCERAM_USER_VOLTAGE, "1200");
  int mv = -1;
  EXPECT_EQ(CUT_VOLTAGE_UTIL::is_acf_voltage_value_valid(m_facade.get(), m_device->get(), DEV_POWER_SUPPLY_VCCERAM,
                                                         DEV_POWER_REGION_CORE, mv),
            CUT_VOLTAGE_UTIL::CUT_VOLTAGE_NO_ERROR);
  EXPECT_EQ(mv, 1200);
  clear_assignments();
  assign(ACF_VAR_VCCERAM_USER_VOLTAGE, "junk");
  EXPECT_EQ(CUT_VOLTAGE_UTIL::is_acf_voltage_value_valid(m_facade.get(), m_device->get(), DEV_POWER_SUPPLY_VCCERAM,
                                                         DEV_POWER_REGION_CORE, mv),
            CUT_VOLTAGE_UTIL::CUT_VOLTAGE_INVALID_VALUE);
  // The override outlives the test's fixture. Left on, it would let illegal voltages pass in later
  // tests.
  platform::cfg_clear_override("cut_skip_acf_voltage_validity_check");

  // No facade reads no assignment; the configuration IO supply needs one.
  EXPECT_EQ(CUT_VOLTAGE_UTIL::is_acf_voltage_value_valid(nullptr, m_device->get(), DEV_POWER_SUPPLY_VCCERAM,
                                                         DEV_POWER_REGION_CORE, mv),
            CUT_VOLTAGE_UTIL::CUT_VOLTAGE_NO_ERROR);
  // The level of VCCIO_CFG comes from the facade's chip entry and not from a variable, so here a
  // null facade is an internal error, while VCCERAM above simply reads as unassigned.
  EXPECT_EQ(internal_error_of([&] {
              CUT_VOLTAGE_UTIL::is_acf_voltage_value_valid(nullptr, m_device->get(), DEV_POWER_SUPPLY_VCCIO_CFG,
                                                           DEV_POWER_REGION_CONFIGURATION, mv);
            }),
            "facade != nullptr");
  // Asking about a supply the device lacks is a caller's mistake and raises an internal error; it
  // is not reported through the error code.
  EXPECT_EQ(internal_error_of([&] {
              CUT_VOLTAGE_UTIL::is_acf_voltage_value_valid(m_facade.get(), m_device->get(), DEV_POWER_SUPPLY_VCCIO,
                                                           DEV_POWER_REGION_PERIPHERY, mv);
            }),
            "power_supply_desc != nullptr");
  EXPECT_EQ(internal_error_of([&] {
              CUT_VOLTAGE_UTIL::is_acf_voltage_value_valid(m_facade.get(), nullptr, DEV_POWER_SUPPLY_VCC,
                                                           DEV_POWER_REGION_CORE, mv);
            }),
            "device != nullptr");
}

TEST_F(CutVoltageUtil, TheConfigurationIoSupplyTakesTheChipEntrysLevel) {
  struct CASE {
    // The level is set on the chip entry as an enumerator. MULTIPLE and NONE have no millivolts,
    // so they give -1 without an error or a message.
    DEV_VOLTAGE_ENUM level;
    CUT_VOLTAGE_UTIL::CUT_VOLTAGE_ERROR_CODE_TYPE code;
    // VCCIO_CFG lists 1200 and 1800: 1.8 V passes as 1800, while 3.3 V is refused with one message
    // and its 3300 is still returned. The seed of 0 in the loop shows that -1 is really written.
    int mv;
    size_t messages;
  };
  const CASE cases[] = {
      {DEV_VOLTAGE_MULTIPLE, CUT_VOLTAGE_UTIL::CUT_VOLTAGE_NO_ERROR, -1, 0},
      {DEV_VOLTAGE_V1_80, CUT_VOLTAGE_UTIL::CUT_VOLTAGE_NO_ERROR, 1800, 0},
      {DEV_VOLTAGE_V3_30, CUT_VOLTAGE_UTIL::CUT_VOLTAGE_INVALID_VALUE, 3300, 1},
      {DEV_VOLTAGE_NONE, CUT_VOLTAGE_UTIL::CUT_VOLTAGE_NO_ERROR, -1, 0},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(dstr_get_debug_string(c.level));
    chip()->set_configuration_vccio_level(c.level);
    platform::MSG_CAPTURE capture;
    int mv = 0;
    EXPECT_EQ(CUT_VOLTAGE_UTIL::is_acf_voltage_value_valid(m_facade.get(), m_device->get(), DEV_POWER_SUPPLY_VCCIO_CFG,
                                                           DEV_POWER_REGION_CONFIGURATION, mv),
              c.code);
    EXPECT_EQ(mv, c.mv);
    EXPECT_EQ(capture.messages().size(), c.messages);
  }
}

TEST_F(CutVoltageUtil, TheVoltageOfASupplyInTheCompile) {
  // The device default, a valid assignment over it, the chip entry's value over both.
  EXPECT_EQ(CUT_VOLTAGE_UTIL::get_voltage(m_facade.get(), DEV_POWER_SUPPLY_VCCP, DEV_POWER_REGION_CORE, 0), 900);
  EXPECT_EQ(CUT_VOLTAGE_UTIL::get_voltage(m_facade.get(), DEV_POWER_SUPPLY_VCCP, DEV_POWER_REGION_PERIPHERY, 0), 850);
  // VCCP's list has a plain item, VCCP_USER_VOLTAGE, and one tied to PERIPHERY. The plain one
  // serves CORE, and 950 is among VCCP's voltages, so it replaces the default of 900.
  assign(ACF_VAR_VCCP_USER_VOLTAGE, "950");
  EXPECT_EQ(CUT_VOLTAGE_UTIL::get_voltage(m_facade.get(), DEV_POWER_SUPPLY_VCCP, DEV_POWER_REGION_CORE, 0), 950);
  // The chip entry keeps its values per supply, region and index, so the 850 holds for index 1
  // alone.
  chip()->set_supply_voltage(DEV_POWER_SUPPLY_VCCP, DEV_POWER_REGION_CORE, 1, 850);
  EXPECT_EQ(CUT_VOLTAGE_UTIL::get_voltage(m_facade.get(), DEV_POWER_SUPPLY_VCCP, DEV_POWER_REGION_CORE, 1), 850);
  // Index 0 was filled with "no value" when index 1 was set.
  EXPECT_EQ(CUT_VOLTAGE_UTIL::get_voltage(m_facade.get(), DEV_POWER_SUPPLY_VCCP, DEV_POWER_REGION_CORE, 0), 950);
  // Index 2 lies past the values set so far. That is no error: the lookup goes on to the
  // assignment and gives 950.
  EXPECT_EQ(CUT_VOLTAGE_UTIL::get_voltage(m_facade.get(), DEV_POWER_SUPPLY_VCCP, DEV_POWER_REGION_CORE, 2), 950);
  // A negative value in the chip entry counts as no value, so index 1 returns to the assigned 950.
  chip()->set_supply_voltage(DEV_POWER_SUPPLY_VCCP, DEV_POWER_REGION_CORE, 1, -5);
  EXPECT_EQ(CUT_VOLTAGE_UTIL::get_voltage(m_facade.get(), DEV_POWER_SUPPLY_VCCP, DEV_POWER_REGION_CORE, 1), 950);
  // Zero, unlike a negative number, is a value of its own and wins over the assignment. A test for
  // "greater than zero" in the lookup would break this.
  chip()->set_supply_voltage(DEV_POWER_SUPPLY_VCCP, DEV_POWER_REGION_CORE, 0, 0);
  EXPECT_EQ(CUT_VOLTAGE_UTIL::get_voltage(m_facade.get(), DEV_POWER_SUPPLY_VCCP, DEV_POWER_REGION_CORE, 0), 0);
  // An invalid assignment falls back to the device default, after its message.
  clear_assignments();
  // VCCERAM lists 900 and 950, so 1000 is refused. Its row states no default_mv, and the default
  // that comes back is 900, the first voltage listed.
  assign(ACF_VAR_VCCERAM_USER_VOLTAGE, "1000");
  platform::MSG_CAPTURE capture;
  EXPECT_EQ(CUT_VOLTAGE_UTIL::get_voltage(m_facade.get(), DEV_POWER_SUPPLY_VCCERAM, DEV_POWER_REGION_CORE, 0), 900);
  EXPECT_EQ(capture.messages().size(), 1u);
  // The quiet variant takes the same path to the same 900, but the message count stays at 1.
  EXPECT_EQ(CUT_VOLTAGE_UTIL::get_voltage_quietly(m_facade.get(), DEV_POWER_SUPPLY_VCCERAM, DEV_POWER_REGION_CORE, 0), 900);
  EXPECT_EQ(capture.messages().size(), 1u);
  // Without a facade: the device default; a supply the device lacks has none.
  EXPECT_EQ(CUT_VOLTAGE_UTIL::get_voltage(nullptr, DEV_POWER_SUPPLY_VCCERAM, DEV_POWER_REGION_CORE, 0), 900);
  // A supply the device lacks gives -1 here, although the same supply is an internal error for
  // is_acf_voltage_value_valid. The lookup therefore has to notice the missing supply before it
  // checks an assignment.
  EXPECT_EQ(CUT_VOLTAGE_UTIL::get_voltage(m_facade.get(), DEV_POWER_SUPPLY_VCCIO, DEV_POWER_REGION_CORE, 0), -1);
  // The two values just outside the range of supplies raise the internal error. VCCIO above is in
  // range but absent from the device, which is a different case.
  for (DEV_POWER_SUPPLY_ENUM bad : {DEV_POWER_SUPPLY_INVALID, DEV_POWER_SUPPLY_MAX}) {
    EXPECT_EQ(internal_error_of([&] { CUT_VOLTAGE_UTIL::get_voltage(m_facade.get(), bad, DEV_POWER_REGION_CORE, 0); }),
              "power_supply >= DEV_POWER_SUPPLY_BEGIN && power_supply < DEV_POWER_SUPPLY_END");
  }
  // The region is checked the same way as the supply: the end of the range is excluded, so
  // DEV_POWER_REGION_MAX fails.
  EXPECT_EQ(internal_error_of([&] { CUT_VOLTAGE_UTIL::get_voltage(m_facade.get(), DEV_POWER_SUPPLY_VCC, DEV_POWER_REGION_MAX, 0); }),
            "power_region >= DEV_POWER_REGION_BEGIN && power_region < DEV_POWER_REGION_END");
}

// The function walks the device's supplies and collects every failure instead of stopping at the
// first. On Dravon it also compares the core regions of VCCERAM and VCCP with the core voltage it
// is given.
TEST_F(CutVoltageUtil, EverySupplyIsCheckedAndTiedToTheCoreVoltage) {
  const std::string k_tail =
      " Change the supply voltage to a legal value. Refer to the Pin Connection Guidelines for the target device "
      "family for legal values.";
  struct CASE {
    const char* what;
    int part;
    std::vector<std::pair<ACF_VARIABLE_TYPE_ENUM, const char*>> assignments;
    // The core voltage is an argument and is not read from the assignments. With no assignments
    // VCCERAM and VCCP are both at 900, so a core of 900 passes and a core of 950 gives one
    // message for each of the two.
    int core_mv;
    bool ok;
    // The messages in the order they are sent. For VCCERAM at 1000 next to a 900 mV core the
    // device check speaks first and the core check second; the walk then still reaches VCCFUSE and
    // its junk value.
    std::vector<std::string> messages;
  };
  const CASE cases[] = {
      {"defaults next to a 900 mV core", k_dravon_part, {}, 900, true, {}},
      {"VCCERAM must follow a 950 mV core", k_dravon_part, {}, 950, false,
       {"Supply voltage 0.90V set to the 'VCCERAM' power rail is illegal with respect to core voltage 0.95V." + k_tail,
        "Supply voltage 0.90V set to the 'VCCP' power rail is illegal with respect to core voltage 0.95V." + k_tail}},
      {"both follow a 950 mV core", k_dravon_part,
       {{ACF_VAR_VCCERAM_USER_VOLTAGE, "950"}, {ACF_VAR_VCCP_USER_VOLTAGE, "950"}}, 950, true, {}},
      {"VCCERAM at 950 mV next to an 850 mV core", k_dravon_part,
       {{ACF_VAR_VCCERAM_USER_VOLTAGE, "950"}, {ACF_VAR_VCCP_USER_VOLTAGE, "850"}}, 850, false,
       {"Supply voltage 0.95V set to the 'VCCERAM' power rail is illegal with respect to core voltage 0.85V." + k_tail}},
      {"every wrong value gets its message", k_dravon_part,
       {{ACF_VAR_VCCERAM_USER_VOLTAGE, "1000"}, {ACF_VAR_VCCFUSE_USER_VOLTAGE, "x"}}, 900, false,
       {"Supply voltage value 1000 set to the 'VCCERAM' power rail is illegal for the selected device.",
        // The value read is checked against the core as well.
        "Supply voltage 1.00V set to the 'VCCERAM' power rail is illegal with respect to core voltage 0.90V." + k_tail,
        "Supply voltage assignment VCCFUSE_USER_VOLTAGE = 'x' for the 'VCCFUSE' power rail cannot be used: it is "
        "neither a number of millivolts nor a voltage name"}},
      // The periphery region of VCCP is not tied to the core.
      {"other regions are free", k_dravon_part,
       {{ACF_VAR_VCCP_PERIPHERY_USER_VOLTAGE, "850"}}, 900, true, {}},
      {"other families have no such rule", k_halvrin_part, {}, 950, true, {}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    // The part decides whether the core rule applies: with the same unassigned supplies and a 950
    // mV core, Dravon fails and Halvrin passes without a message.
    use_part(c.part);
    clear_assignments();
    for (const auto& [variable, value] : c.assignments) assign(variable, value);
    platform::MSG_CAPTURE capture;
    EXPECT_EQ(CUT_VOLTAGE_UTIL::verify_acf_voltage_values_valid_for_supported_power_supplies(m_facade.get(), c.core_mv),
              c.ok);
    EXPECT_EQ(capture.texts(), c.messages);
  }
}

TEST_F(CutVoltageUtil, TheCoreVoltageAgainstThePart) {
  platform::MSG_CAPTURE capture;
  // The Dravon part lists core voltages of 900 and 950 mV, so 0.95 V is accepted. With false as
  // the last argument the accepted voltage is also told as a message.
  EXPECT_TRUE(CUT_VOLTAGE_UTIL::verify_core_supply_voltage_operating_condition(m_facade.get(), DEV_VOLTAGE_V0_95, false));
  EXPECT_EQ(capture.texts(), std::vector<std::string>{"Core supply voltage is 0.95 V"});
  capture.clear();
  // With true the check still succeeds but says nothing. The refusal of 0.85 V on the next line is
  // silent as well, although it passes false, so the caller has to report it.
  EXPECT_TRUE(CUT_VOLTAGE_UTIL::verify_core_supply_voltage_operating_condition(m_facade.get(), DEV_VOLTAGE_V0_90, true));
  EXPECT_FALSE(CUT_VOLTAGE_UTIL::verify_core_supply_voltage_operating_condition(m_facade.get(), DEV_VOLTAGE_V0_85, false));
  EXPECT_TRUE(capture.texts().empty());
  platform::cfg_set_override("cut_skip_acf_voltage_validity_check", "on");
  // The skip switch lets 0.85 V pass, the voltage refused just before.
  EXPECT_TRUE(CUT_VOLTAGE_UTIL::verify_core_supply_voltage_operating_condition(m_facade.get(), DEV_VOLTAGE_V0_85, false));
  // The switch does not help without a real part: a generic or invalid part is refused even for
  // 0.90 V, which the Dravon part takes.
  m_facade->set_part(DEV_PART_GENERIC);
  EXPECT_FALSE(CUT_VOLTAGE_UTIL::verify_core_supply_voltage_operating_condition(m_facade.get(), DEV_VOLTAGE_V0_90, false));
  m_facade->set_part(DEV_PART_INVALID);
  EXPECT_FALSE(CUT_VOLTAGE_UTIL::verify_core_supply_voltage_operating_condition(m_facade.get(), DEV_VOLTAGE_V0_90, false));
  platform::cfg_clear_override("cut_skip_acf_voltage_validity_check");
}

// A supply's options come from its VOLTAGE_OPTIONS row, and the first entry is the default.
// VCCFUSE's row is [3, 0] and gives SEPARATE, so it is the order in the row that decides and not
// the smallest number.
TEST_F(CutVoltageUtil, TheVoltageOptionOfASupply) {
  struct CASE {
    const char* what;
    int part;
    std::vector<std::pair<ACF_VARIABLE_TYPE_ENUM, const char*>> assignments;
    DEV_POWER_SUPPLY_ENUM supply;
    // An assigned option counts if the supply's row allows it. VCC allows FIXED and ADAPTIVE, so
    // ADAPTIVE is taken, while SHARED, a real option that VCC lacks, falls back to FIXED.
    DEV_VOLTAGE_OPTION_ENUM expected;
  };
  const CASE cases[] = {
      {"the first allowed option by default", k_dravon_part, {}, DEV_POWER_SUPPLY_VCC, DEV_VOLTAGE_OPTION_FIXED},
      {"an allowed option by symbol", k_dravon_part, {{ACF_VAR_POWER_CORE_VOLTAGE_SCHEME, "ADAPTIVE"}},
       DEV_POWER_SUPPLY_VCC, DEV_VOLTAGE_OPTION_ADAPTIVE},
      {"an allowed option by user text", k_dravon_part, {{ACF_VAR_POWER_CORE_VOLTAGE_SCHEME, "adaptive"}},
       DEV_POWER_SUPPLY_VCC, DEV_VOLTAGE_OPTION_ADAPTIVE},
      {"an option the supply does not allow", k_dravon_part, {{ACF_VAR_POWER_CORE_VOLTAGE_SCHEME, "SHARED"}},
       DEV_POWER_SUPPLY_VCC, DEV_VOLTAGE_OPTION_FIXED},
      {"a text naming no option", k_dravon_part, {{ACF_VAR_POWER_CORE_VOLTAGE_SCHEME, "0.9 V"}}, DEV_POWER_SUPPLY_VCC,
       DEV_VOLTAGE_OPTION_FIXED},
      {"another supply's default", k_dravon_part, {{ACF_VAR_POWER_CORE_VOLTAGE_SCHEME, "SEPARATE"}},
       DEV_POWER_SUPPLY_VCCERAM, DEV_VOLTAGE_OPTION_SHARED},
      {"another supply's own variable", k_dravon_part, {{ACF_VAR_POWER_MEMORY_VOLTAGE_SCHEME, "Separate"}},
       DEV_POWER_SUPPLY_VCCERAM, DEV_VOLTAGE_OPTION_SEPARATE},
      {"a variable of another family", k_dravon_part, {{ACF_VAR_POWER_TRANSCEIVER_VOLTAGE_SCHEME, "FIXED"}},
       DEV_POWER_SUPPLY_VCCP, DEV_VOLTAGE_OPTION_ADAPTIVE},
      {"options without a variable", k_dravon_part, {}, DEV_POWER_SUPPLY_VCCFUSE, DEV_VOLTAGE_OPTION_SEPARATE},
      {"a supply without options", k_dravon_part, {}, DEV_POWER_SUPPLY_VCCIO_CFG, DEV_VOLTAGE_OPTION_NONE},
      {"the same on another family", k_halvrin_part, {{ACF_VAR_POWER_MEMORY_VOLTAGE_SCHEME, "SEPARATE"}},
       DEV_POWER_SUPPLY_VCCERAM, DEV_VOLTAGE_OPTION_SEPARATE},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    use_part(c.part);
    clear_assignments();
    for (const auto& [variable, value] : c.assignments) assign(variable, value);
    // The call takes neither device nor facade, so the part and the assignments have to be in
    // place in the fixture before it.
    EXPECT_EQ(CUT_VOLTAGE_UTIL::get_voltage_option(c.supply), c.expected);
  }
  for (DEV_POWER_SUPPLY_ENUM bad : {DEV_POWER_SUPPLY_INVALID, DEV_POWER_SUPPLY_MAX}) {
    EXPECT_EQ(internal_error_of([bad] { CUT_VOLTAGE_UTIL::get_voltage_option(bad); }),
              "power_supply >= DEV_POWER_SUPPLY_BEGIN && power_supply < DEV_POWER_SUPPLY_END");
  }
  // VCCIO is a valid enumerator but not a supply of this device, which is an internal error.
  // DEV_VOLTAGE_OPTION_NONE is kept for a supply that exists and lists no options.
  EXPECT_EQ(internal_error_of([] { CUT_VOLTAGE_UTIL::get_voltage_option(DEV_POWER_SUPPLY_VCCIO); }),
            "power_supply_desc != nullptr");
  // Comes last because the checks above need the fixture's device, which this scope hides until
  // the test ends.
  platform::SCOPED_CURRENT_DEVICE none;
  EXPECT_EQ(internal_error_of([] { CUT_VOLTAGE_UTIL::get_voltage_option(DEV_POWER_SUPPLY_VCC); }), "device != nullptr");
}

TEST_F(CutVoltageUtil, RailNamesMapToTheirSupplies) {
  using RAILS = std::unordered_map<DEV_POWER_TYPE_NAME_ENUM, DEV_POWER_SUPPLY_ENUM>;
  // The package's table: every row with a name, the short one too; entries already there stay.
  RAILS rails{{DEV_POWER_TYPE_NAME_VCCBAT, DEV_POWER_SUPPLY_VCCBAT}, {DEV_POWER_TYPE_NAME_VCC, DEV_POWER_SUPPLY_VCCP}};
  // The result is merged into the caller's map. VCC was seeded with the wrong supply VCCP and has
  // to be overwritten from the table, while VCCBAT, which has no row, stays. The row [4, 4] has no
  // voltage, but a name and a supply are enough for this mapping.
  EXPECT_TRUE(CUT_VOLTAGE_UTIL::get_user_to_debug_voltage_rail_mapping(&rails));
  EXPECT_EQ(rails, (RAILS{{DEV_POWER_TYPE_NAME_VCCBAT, DEV_POWER_SUPPLY_VCCBAT},
                          {DEV_POWER_TYPE_NAME_VCC, DEV_POWER_SUPPLY_VCC},
                          {DEV_POWER_TYPE_NAME_VCCERAM, DEV_POWER_SUPPLY_VCCERAM},
                          {DEV_POWER_TYPE_NAME_VCCP, DEV_POWER_SUPPLY_VCCP},
                          {DEV_POWER_TYPE_NAME_VCCPT, DEV_POWER_SUPPLY_VCCPT},
                          {DEV_POWER_TYPE_NAME_VCCIO, DEV_POWER_SUPPLY_VCCIO}}));
  // Without a package table, the device's.
  use_part(k_halvrin_part);
  // Needed because the function never empties the map: the Dravon entries would remain and spoil
  // the comparison.
  rails.clear();
  EXPECT_TRUE(CUT_VOLTAGE_UTIL::get_user_to_debug_voltage_rail_mapping(&rails));
  EXPECT_EQ(rails, (RAILS{{DEV_POWER_TYPE_NAME_VCC, DEV_POWER_SUPPLY_VCC}, {DEV_POWER_TYPE_NAME_VCCP, DEV_POWER_SUPPLY_VCCP}}));
  // Without either: false, nothing written.
  use_device_without_rails();
  rails = {{DEV_POWER_TYPE_NAME_VCCBAT, DEV_POWER_SUPPLY_VCCBAT}};
  // A device without tables is a normal outcome told by the return value; having no current
  // device, checked below, is an internal error.
  EXPECT_FALSE(CUT_VOLTAGE_UTIL::get_user_to_debug_voltage_rail_mapping(&rails));
  EXPECT_EQ(rails, (RAILS{{DEV_POWER_TYPE_NAME_VCCBAT, DEV_POWER_SUPPLY_VCCBAT}}));
  platform::SCOPED_CURRENT_DEVICE none;
  EXPECT_EQ(internal_error_of([&] { CUT_VOLTAGE_UTIL::get_user_to_debug_voltage_rail_mapping(&rails); }),
            "dev_device != NULL");
}

// Each rail starts from the first voltage in its table row, and an assignment may replace it. The
// core rail reads CORE_SUPPLY_VOLTAGE from the operating-conditions section; other rails read the
// variable made for the rail, such as POWER_VCCERAM_USER_VOLTAGE.
TEST_F(CutVoltageUtil, RailVoltagesAssignedOrByDefault) {
  using VOLTAGES = std::unordered_map<DEV_POWER_TYPE_NAME_ENUM, DEV_VOLTAGE_ENUM>;
  struct ASSIGNED {
    ACF_VARIABLE_TYPE_ENUM variable;
    // Here the value has to be a voltage name: "0.95 V" and "V0_95" count, while "950" and "0.95V"
    // leave the default. A supply's variable, checked further up, does accept plain millivolts.
    const char* value;
    bool operating_section;
  };
  struct CASE {
    const char* what;
    int part;
    std::vector<ASSIGNED> assignments;
    VOLTAGES changed;  // the rails whose voltage differs from the default
  };
  // The package's rails with three entries or more, at their defaults (VCCIO's first voltage).
  const VOLTAGES k_dravon = {{DEV_POWER_TYPE_NAME_VCC, DEV_VOLTAGE_V0_90},
                             {DEV_POWER_TYPE_NAME_VCCERAM, DEV_VOLTAGE_V0_90},
                             {DEV_POWER_TYPE_NAME_VCCP, DEV_VOLTAGE_V0_85},
                             {DEV_POWER_TYPE_NAME_VCCIO, DEV_VOLTAGE_V1_80}};
  // The defaults match the Dravon ones for these two rails; the difference lies in which rail is
  // the core rail, VCC there and VCCP here.
  const VOLTAGES k_halvrin = {{DEV_POWER_TYPE_NAME_VCC, DEV_VOLTAGE_V0_90}, {DEV_POWER_TYPE_NAME_VCCP, DEV_VOLTAGE_V0_85}};
  const CASE cases[] = {
      {"defaults", k_dravon_part, {}, {}},
      {"the core rail from its section", k_dravon_part, {{ACF_VAR_CORE_SUPPLY_VOLTAGE, "0.95 V", true}},
       {{DEV_POWER_TYPE_NAME_VCC, DEV_VOLTAGE_V0_95}}},
      {"the core rail outside its section", k_dravon_part, {{ACF_VAR_CORE_SUPPLY_VOLTAGE, "0.95 V", false}}, {}},
      {"millivolts do not count", k_dravon_part, {{ACF_VAR_CORE_SUPPLY_VOLTAGE, "950", true}}, {}},
      {"a rail's own variable by voltage symbol", k_dravon_part, {{ACF_VAR_POWER_VCCERAM_USER_VOLTAGE, "V0_95", false}},
       {{DEV_POWER_TYPE_NAME_VCCERAM, DEV_VOLTAGE_V0_95}}},
      {"a rail of several voltages", k_dravon_part, {{ACF_VAR_POWER_VCCIO_USER_VOLTAGE, "1.2 V", false}},
       {{DEV_POWER_TYPE_NAME_VCCIO, DEV_VOLTAGE_V1_20}}},
      {"junk keeps the default", k_dravon_part, {{ACF_VAR_POWER_VCCP_USER_VOLTAGE, "0.95V", false}}, {}},
      // The package's core rail is VCC: VCCP reads its own variable, not the core voltage.
      {"the package's core rail wins", k_dravon_part,
       {{ACF_VAR_POWER_VCCP_USER_VOLTAGE, "0.95 V", false}, {ACF_VAR_CORE_SUPPLY_VOLTAGE, "0.8 V", true}},
       {{DEV_POWER_TYPE_NAME_VCCP, DEV_VOLTAGE_V0_95}, {DEV_POWER_TYPE_NAME_VCC, DEV_VOLTAGE_V0_80}}},
      {"a supply's variable is not a rail's", k_dravon_part, {{ACF_VAR_VCCERAM_USER_VOLTAGE, "0.95 V", false}}, {}},
      {"a rail without a voltage is skipped", k_dravon_part, {{ACF_VAR_POWER_VCCPT_USER_VOLTAGE, "1.8 V", false}}, {}},
      // The device's table names VCCP the core rail: the core voltage is VCCP's, its own variable is
      // not read, and VCC (no variable of its name) keeps its default.
      {"the device's core rail", k_halvrin_part,
       {{ACF_VAR_CORE_SUPPLY_VOLTAGE, "0.8 V", true}, {ACF_VAR_POWER_VCCP_USER_VOLTAGE, "0.95 V", false}},
       {{DEV_POWER_TYPE_NAME_VCCP, DEV_VOLTAGE_V0_80}}},
      {"a core rail's own variable is not read", k_halvrin_part, {{ACF_VAR_POWER_VCCP_USER_VOLTAGE, "0.95 V", false}}, {}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    use_part(c.part);
    clear_assignments();
    for (const ASSIGNED& a : c.assignments) assign(a.variable, a.value, a.operating_section);
    VOLTAGES expected = c.part == k_dravon_part ? k_dravon : k_halvrin;
    // Indexing replaces the default of a rail already in the map, so a row names just what its
    // assignments change.
    for (const auto& [rail, voltage] : c.changed) expected[rail] = voltage;
    expected[DEV_POWER_TYPE_NAME_VCCBAT] = DEV_VOLTAGE_V3_00;  // an entry of the caller's stays
    // VCC is seeded with 1.50 V, which no row expects, so the function has to write a rail even
    // when nothing is assigned to it.
    VOLTAGES voltages{{DEV_POWER_TYPE_NAME_VCCBAT, DEV_VOLTAGE_V3_00}, {DEV_POWER_TYPE_NAME_VCC, DEV_VOLTAGE_V1_50}};
    EXPECT_TRUE(CUT_VOLTAGE_UTIL::read_voltages_from_acf(m_facade.get(), &voltages));
    EXPECT_EQ(voltages, expected);
  }
  use_device_without_rails();
  VOLTAGES voltages;
  // Without a rail table there are no defaults to start from, so the function returns false and
  // leaves the map empty.
  EXPECT_FALSE(CUT_VOLTAGE_UTIL::read_voltages_from_acf(m_facade.get(), &voltages));
  EXPECT_TRUE(voltages.empty());
  EXPECT_EQ(internal_error_of([&] { CUT_VOLTAGE_UTIL::read_voltages_from_acf(nullptr, &voltages); }), "facade != 0");
}

// The table gives pairs of a kind and its default option, and the variable of that kind may
// replace the default. No supply is involved, so unlike get_voltage_option there is no list of
// allowed options to pass.
TEST_F(CutVoltageUtil, VoltageOptionsAssignedOrByDefault) {
  using OPTIONS = std::unordered_map<DEV_VOLTAGE_OPTION_TYPE_ENUM, DEV_VOLTAGE_OPTION_ENUM>;
  struct CASE {
    const char* what;
    std::vector<std::pair<ACF_VARIABLE_TYPE_ENUM, const char*>> assignments;
    OPTIONS expected;
  };
  // The periphery kind has no variable: it keeps its default whatever is assigned.
  const CASE cases[] = {
      {"defaults", {},
       {{DEV_VOLTAGE_OPTION_TYPE_CORE_VOLTAGE_SCHEME, DEV_VOLTAGE_OPTION_FIXED},
        {DEV_VOLTAGE_OPTION_TYPE_MEMORY_VOLTAGE_SCHEME, DEV_VOLTAGE_OPTION_SHARED},
        {DEV_VOLTAGE_OPTION_TYPE_PERIPHERY_VOLTAGE_SCHEME, DEV_VOLTAGE_OPTION_SEPARATE}}},
      // Unlike a supply's option, any option counts here.
      {"assigned by user text and by enumerator name",
       {{ACF_VAR_POWER_CORE_VOLTAGE_SCHEME, "Shared"}, {ACF_VAR_POWER_MEMORY_VOLTAGE_SCHEME, "DEV_VOLTAGE_OPTION_FIXED"}},
       {{DEV_VOLTAGE_OPTION_TYPE_CORE_VOLTAGE_SCHEME, DEV_VOLTAGE_OPTION_SHARED},
        {DEV_VOLTAGE_OPTION_TYPE_MEMORY_VOLTAGE_SCHEME, DEV_VOLTAGE_OPTION_FIXED},
        {DEV_VOLTAGE_OPTION_TYPE_PERIPHERY_VOLTAGE_SCHEME, DEV_VOLTAGE_OPTION_SEPARATE}}},
      {"junk keeps the default", {{ACF_VAR_POWER_MEMORY_VOLTAGE_SCHEME, "SHARED2"}},
       {{DEV_VOLTAGE_OPTION_TYPE_CORE_VOLTAGE_SCHEME, DEV_VOLTAGE_OPTION_FIXED},
        {DEV_VOLTAGE_OPTION_TYPE_MEMORY_VOLTAGE_SCHEME, DEV_VOLTAGE_OPTION_SHARED},
        {DEV_VOLTAGE_OPTION_TYPE_PERIPHERY_VOLTAGE_SCHEME, DEV_VOLTAGE_OPTION_SEPARATE}}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    clear_assignments();
    for (const auto& [variable, value] : c.assignments) assign(variable, value);
    // The two seeds check the merge: the core scheme has a row in the package's table, so ADAPTIVE
    // must be replaced, while the transceiver scheme has none and must stay.
    OPTIONS options{{DEV_VOLTAGE_OPTION_TYPE_CORE_VOLTAGE_SCHEME, DEV_VOLTAGE_OPTION_ADAPTIVE},
                    {DEV_VOLTAGE_OPTION_TYPE_TRANSCEIVER_VOLTAGE_SCHEME, DEV_VOLTAGE_OPTION_ADAPTIVE}};
    EXPECT_TRUE(CUT_VOLTAGE_UTIL::read_voltage_options_from_acf(m_facade.get(), &options));
    OPTIONS expected = c.expected;
    expected[DEV_VOLTAGE_OPTION_TYPE_TRANSCEIVER_VOLTAGE_SCHEME] = DEV_VOLTAGE_OPTION_ADAPTIVE;
    EXPECT_EQ(options, expected);
  }
  // Without a package table, the device's; the kind's variable counts on any family.
  use_part(k_halvrin_part);
  // The last row of the table above left a junk assignment in the revision, and changing the part
  // does not remove it.
  clear_assignments();
  OPTIONS options;
  EXPECT_TRUE(CUT_VOLTAGE_UTIL::read_voltage_options_from_acf(m_facade.get(), &options));
  // The Halvrin device's table has the single row [3, 1], so one kind is expected and the others
  // are not filled in.
  EXPECT_EQ(options, (OPTIONS{{DEV_VOLTAGE_OPTION_TYPE_TRANSCEIVER_VOLTAGE_SCHEME, DEV_VOLTAGE_OPTION_ADAPTIVE}}));
  // On Dravon the same variable was ignored for the VCCP supply in the test of get_voltage_option.
  // Here it is looked up by kind, so the assigned FIXED replaces the ADAPTIVE still in the map.
  assign(ACF_VAR_POWER_TRANSCEIVER_VOLTAGE_SCHEME, "FIXED");
  EXPECT_TRUE(CUT_VOLTAGE_UTIL::read_voltage_options_from_acf(m_facade.get(), &options));
  EXPECT_EQ(options, (OPTIONS{{DEV_VOLTAGE_OPTION_TYPE_TRANSCEIVER_VOLTAGE_SCHEME, DEV_VOLTAGE_OPTION_FIXED}}));
  // Without either table: false, nothing written.
  use_device_without_rails();
  // The map still holds the transceiver option from the call before; emptied, it shows that the
  // failing call adds nothing.
  options.clear();
  EXPECT_FALSE(CUT_VOLTAGE_UTIL::read_voltage_options_from_acf(m_facade.get(), &options));
  EXPECT_TRUE(options.empty());
  EXPECT_EQ(internal_error_of([&] { CUT_VOLTAGE_UTIL::read_voltage_options_from_acf(nullptr, &options); }),
            "facade != 0");
}

// A claim returns true the first time and false after that, so a caller sends its message when it
// gets true. What is remembered belongs to the atom's name together with the compile, so
// "top|xcvr2" is not silenced by "top|xcvr".
TEST_F(CutVoltageUtil, TheDefaultVoltageMessageComesOncePerAtomAndCompile) {
  CDB_CHIP_DB_ENTRY* first = chip();
  EXPECT_TRUE(CUT_VOLTAGE_UTIL::claim_default_voltage_message(first, "top|xcvr"));
  EXPECT_FALSE(CUT_VOLTAGE_UTIL::claim_default_voltage_message(first, "top|xcvr"));
  EXPECT_TRUE(CUT_VOLTAGE_UTIL::claim_default_voltage_message(first, "top|xcvr2"));
  // A second compile of the design (a new state) tells again; so does the same design on another part.
  KHD_ROOT::get().open_design("")->set_current_state(KHD_DESIGN_STATE::create("chip"));
  // The chip entry is fetched again because the current state has changed; the pointer from before
  // the change is not used any more.
  CDB_CHIP_DB_ENTRY* second = chip();
  ASSERT_NE(second->get_chip(), nullptr);
  EXPECT_NE(second->get_chip()->get_design_id(), 0u);
  // The name was already claimed in the first compile, so true here shows that the new state does
  // not inherit that claim.
  EXPECT_TRUE(CUT_VOLTAGE_UTIL::claim_default_voltage_message(second, "top|xcvr"));
  EXPECT_FALSE(CUT_VOLTAGE_UTIL::claim_default_voltage_message(second, "top|xcvr"));
  // Changing the part on the same entry is enough to make the name claimable again, just after it
  // was refused.
  second->set_part_enum(k_halvrin_part);
  EXPECT_TRUE(CUT_VOLTAGE_UTIL::claim_default_voltage_message(second, "top|xcvr"));
  // Without a chip entry there is no compile to remember the claim for, so the same name is
  // granted twice and the message may repeat.
  EXPECT_TRUE(CUT_VOLTAGE_UTIL::claim_default_voltage_message(nullptr, "top|xcvr"));
  EXPECT_TRUE(CUT_VOLTAGE_UTIL::claim_default_voltage_message(nullptr, "top|xcvr"));
}

}  // namespace
