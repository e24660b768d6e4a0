// The voltages a chip entry keeps at package pins and its operating conditions in the snapshot
// payload: round trip, a snapshot without them (an older one), and malformed records with their
// place.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/design/khd_design.h"
#include "platform/design/khd_snapshot_file.h"
#include "platform/device/dev_enums.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "tests/support/netlist_fixtures.h"

namespace {

// These tests write a chip entry as snapshot text, read it back and compare, covering pin voltages
// and operating conditions. Every test starts from the same small compiled state, sets values on
// its chip entry and passes it through the two helpers that write and parse. The round-trip tests
// also write the state they read and expect identical text, so a value lost on either side shows
// up. The malformed tests put a faulty record in place of a good one and check the file, line and
// column that open the error.
std::unique_ptr<KHD_DESIGN_STATE> compiled_state() {
  auto state = KHD_DESIGN_STATE::create("chip");
  CDB_CHIP_DB_ENTRY* chip = state->get_chip_entry();
  chip->set_atom_netlist(platform::test::load_fixture("small"));
  chip->set_user_family_enum(DEV_FAMILY_PELGAR);
  chip->set_base_family_enum(DEV_FAMILY_PELGAR);
  chip->set_part_name("PG10-P128-C1");
  return state;
}

// Passing error_out tells the helper that a failure may be expected: the text comes back empty and
// the caller checks the message. Without it, a failed write fails the test here.
std::string snapshot_text(const KHD_DESIGN_STATE& state, std::string* error_out = nullptr) {
  std::string text, error;
  const bool ok = platform::khd_snapshot_text("chip", 1, *state.get_chip_entry(), *state.get_hdb(), &text, &error);
  if (error_out) *error_out = error;
  EXPECT_TRUE(ok || error_out) << error;
  return ok ? text : "";
}

// The file name is fixed because parse errors begin with it; the malformed tests build their
// expected prefix from the same "r.1.kdb". The revision and id that were read are dropped.
bool parse(const std::string& text, std::unique_ptr<KHD_DESIGN_STATE>* out, std::string* error) {
  std::string revision;
  uint64_t id = 0;
  return platform::khd_parse_snapshot_text(text, "r.1.kdb", out, &revision, &id, error);
}

TEST(SnapshotPinVoltages, RoundTripAndOlderSnapshots) {
  auto state = compiled_state();
  const std::string plain = snapshot_text(*state);
  EXPECT_EQ(plain.find("pin_voltage"), std::string::npos) << "no record without voltages";
  // Pin 12 is set before pin 3 on purpose: the text expected below has pin 3 first, so records
  // must follow pin order, not the order of the calls.
  state->get_chip_entry()->set_voltage_at_pin(12, 14);
  state->get_chip_entry()->set_voltage_at_pin(3, 5);
  const std::string text = snapshot_text(*state);
  EXPECT_NE(text.find("pin_voltage 3 5\npin_voltage 12 14\nnetlist "), std::string::npos) << text.substr(0, 300);

  std::unique_ptr<KHD_DESIGN_STATE> read;
  std::string error;
  ASSERT_TRUE(parse(text, &read, &error)) << error;
  const CDB_CHIP_DB_ENTRY* chip = read->get_chip_entry();
  EXPECT_EQ(chip->get_voltage_at_pin(3), 5);
  EXPECT_EQ(chip->get_voltage_at_pin(12), 14);
  EXPECT_EQ(chip->get_voltage_at_pin(4), 1) << "a pin without a record has no voltage";
  EXPECT_EQ(snapshot_text(*read), text);

  // A snapshot written before the records existed loads with no voltages.
  ASSERT_TRUE(parse(plain, &read, &error)) << error;
  // The read pointer still held the state with pins 3 and 12 before this parse, so an empty result
  // also shows that the old state was replaced, not added to.
  EXPECT_TRUE(read->get_chip_entry()->get_pin_voltages().empty());

  // A voltage outside the enumeration is not written.
  state->get_chip_entry()->set_voltage_at_pin(7, 0);
  EXPECT_EQ(snapshot_text(*state, &error), "");
  EXPECT_NE(error.find("the voltage 0 at package pin 7 cannot be written"), std::string::npos) << error;
}

TEST(SnapshotPinVoltages, MalformedRecordsNameTheirPlace) {
  auto state = compiled_state();
  state->get_chip_entry()->set_voltage_at_pin(3, 5);
  const std::string good = snapshot_text(*state);
  const std::string record = "pin_voltage 3 5";
  // Stops the test if the record is not a whole line of the text; the line count below would
  // otherwise move an iterator by npos.
  ASSERT_NE(good.find(record + "\n"), std::string::npos);
  // Lines count from 1: the newlines before the record, plus one.
  const size_t line = static_cast<size_t>(std::count(good.begin(), good.begin() + good.find(record), '\n')) + 1;
  // The enumeration's maximum is itself refused; the highest voltage a record may hold is one
  // below it.
  const std::string max = std::to_string(DEV_VOLTAGE_MAX);
  const struct {
    // The column comes from the first match of "at" in the faulty line, so its text must not occur
    // earlier in that line.
    std::string record, at, what;
    // Lines between the start of the replacement and the fault: 1 when the second of two records
    // is the bad one.
    size_t line_offset;
  } cases[] = {
      {"pin_voltage 3", "pin_voltage", "expected \"pin_voltage <pin> <voltage>\"", 0},
      {"pin_voltage 3 5 6", "pin_voltage", "expected \"pin_voltage", 0},
      {"pin_voltage -3 5", "-3", "bad package pin \"-3\"", 0},
      {"pin_voltage 4294967295 5", "4294967295", "bad package pin", 0},
      {"pin_voltage 3 0", "0", "bad voltage \"0\": expected 1.." + std::to_string(DEV_VOLTAGE_MAX - 1), 0},
      {"pin_voltage 3 " + max, max, "bad voltage", 0},
      {"pin_voltage 3 5x", "5x", "bad voltage", 0},
      {"pin_voltage 3 5\npin_voltage 3 6", "3 6", "package pin 3 has a second voltage", 1},
  };
  for (const auto& c : cases) {
    std::string text = good;
    text.replace(text.find(record), record.size(), c.record);
    // Columns count within the faulty line alone, so for an offset of 1 the first record is cut
    // off. For the duplicate pin the rest is "pin_voltage 3 6", where "3 6" is at index 12, giving
    // column 13 on the line after the original record.
    const std::string faulty = c.record.substr(c.line_offset == 0 ? 0 : c.record.find('\n') + 1);
    const std::string where =
        "r.1.kdb:" + std::to_string(line + c.line_offset) + ":" + std::to_string(faulty.find(c.at) + 1) + ": ";
    std::unique_ptr<KHD_DESIGN_STATE> out;
    std::string error;
    EXPECT_FALSE(parse(text, &out, &error)) << c.record;
    // Finding the prefix at position 0 means the error starts with the place; a match further in
    // would not count.
    EXPECT_EQ(error.rfind(where, 0), 0u) << c.record << " -> " << error;
    EXPECT_NE(error.find(c.what), std::string::npos) << error;
    EXPECT_EQ(out, nullptr);
  }
}

// The nominal core voltage and the junction temperatures survive a save and a load; a snapshot
// without them loads with all three unset, and a snapshot with none set writes no record.
TEST(SnapshotOperatingConditions, RoundTripAndOlderSnapshots) {
  const struct {
    // -1 stands for unset. The record is left out only when all three are -1; if one is set, the
    // others are written as -1. The lowest int is spelled as a subtraction because 2147483648 does
    // not fit an int before the minus is applied.
    int core_mv, min_c, max_c;
    const char* record;  // "" for none
  } cases[] = {
      {-1, -1, -1, ""},
      {850, -40, 100, "operating_conditions 850 -40 100\n"},
      {900, 0, 85, "operating_conditions 900 0 85\n"},
      {-1, -2147483647 - 1, 2147483647, "operating_conditions -1 -2147483648 2147483647\n"},
      {0, -1, 125, "operating_conditions 0 -1 125\n"},
      {-1, -1, 125, "operating_conditions -1 -1 125\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    auto state = compiled_state();
    CDB_CHIP_DB_ENTRY* chip = state->get_chip_entry();
    // A pin voltage is set as well so that the order can be checked: pin voltages, then operating
    // conditions, then the netlist.
    chip->set_voltage_at_pin(3, 5);
    chip->set_nominal_core_voltage(c.core_mv);
    chip->set_min_junction_temperature(c.min_c);
    chip->set_max_junction_temperature(c.max_c);
    const std::string text = snapshot_text(*state);
    if (*c.record == '\0') {
      EXPECT_EQ(text.find("operating_conditions"), std::string::npos);
    } else {
      EXPECT_NE(text.find(std::string("pin_voltage 3 5\n") + c.record + "netlist "), std::string::npos)
          << text.substr(0, 300);
    }
    std::unique_ptr<KHD_DESIGN_STATE> read;
    std::string error;
    ASSERT_TRUE(parse(text, &read, &error)) << error;
    EXPECT_EQ(read->get_chip_entry()->get_nominal_core_voltage(), c.core_mv);
    EXPECT_EQ(read->get_chip_entry()->get_min_junction_temperature(), c.min_c);
    EXPECT_EQ(read->get_chip_entry()->get_max_junction_temperature(), c.max_c);
    EXPECT_EQ(snapshot_text(*read), text);
  }
  auto state = compiled_state();
  // Only -1 means unset, so any other negative core voltage must be refused by the writer, as the
  // parser refuses -2 in the next test.
  state->get_chip_entry()->set_nominal_core_voltage(-5);
  std::string error;
  EXPECT_EQ(snapshot_text(*state, &error), "");
  EXPECT_NE(error.find("the nominal core voltage -5 mV cannot be written"), std::string::npos) << error;
}

TEST(SnapshotOperatingConditions, MalformedRecordsNameTheirPlace) {
  auto state = compiled_state();
  state->get_chip_entry()->set_nominal_core_voltage(850);
  state->get_chip_entry()->set_min_junction_temperature(-40);
  state->get_chip_entry()->set_max_junction_temperature(100);
  const std::string good = snapshot_text(*state);
  const std::string record = "operating_conditions 850 -40 100";
  ASSERT_NE(good.find(record + "\n"), std::string::npos);
  const size_t line = static_cast<size_t>(std::count(good.begin(), good.begin() + good.find(record), '\n')) + 1;
  const struct {
    // The text "- " keeps its blank to match the lone minus sign, at index 25 and so column 26,
    // the same column as the other bad minimum temperatures.
    std::string record, at, what;
    size_t line_offset;
  } cases[] = {
      {"operating_conditions 850 -40", "operating_conditions", "expected \"operating_conditions <core mV>", 0},
      {"operating_conditions 850 -40 100 7", "operating_conditions", "expected \"operating_conditions", 0},
      {"operating_conditions -2 -40 100", "-2", "bad core voltage \"-2\": expected -1 (unset) or millivolts", 0},
      {"operating_conditions 2147483648 -40 100", "2147483648", "bad core voltage", 0},
      {"operating_conditions 850x -40 100", "850x", "bad core voltage", 0},
      {"operating_conditions 850 -2147483649 100", "-2147483649", "bad minimum junction temperature", 0},
      {"operating_conditions 850 -40 2147483648", "2147483648", "bad maximum junction temperature", 0},
      {"operating_conditions 850 -- 100", "--", "bad minimum junction temperature \"--\"", 0},
      {"operating_conditions 850 - 100", "- ", "bad minimum junction temperature", 0},
      {"operating_conditions 850 \"-40\" 100", "\"-40\"", "bad minimum junction temperature", 0},
      {"operating_conditions 850 -40 100\noperating_conditions 850 -40 100", "operating_conditions",
       "a second \"operating_conditions\" line", 1},
  };
  for (const auto& c : cases) {
    std::string text = good;
    text.replace(text.find(record), record.size(), c.record);
    // In the duplicate case this leaves the second record, and the fault is placed at its keyword:
    // column 1 of the next line, unlike a repeated pin, which is reported at the pin number.
    const std::string faulty = c.record.substr(c.line_offset == 0 ? 0 : c.record.find('\n') + 1);
    const std::string where =
        "r.1.kdb:" + std::to_string(line + c.line_offset) + ":" + std::to_string(faulty.find(c.at) + 1) + ": ";
    std::unique_ptr<KHD_DESIGN_STATE> out;
    std::string error;
    EXPECT_FALSE(parse(text, &out, &error)) << c.record;
    EXPECT_EQ(error.rfind(where, 0), 0u) << c.record << " -> " << error;
    EXPECT_NE(error.find(c.what), std::string::npos) << error;
    // A failed parse must leave the caller's pointer null, with no partly read state handed out.
    EXPECT_EQ(out, nullptr);
  }
}

}  // namespace
