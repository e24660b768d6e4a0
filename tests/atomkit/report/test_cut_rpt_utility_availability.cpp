// What the current device offers as the reports count it: element counts with their fallback,
// the sums per role, user pins, transceiver channels, bonded banks and region counts, all checked
// against a small hand-made device; location keys, location names and the process-wide records.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cut_rpt_utility.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/device/dloc_location_strings.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cga_interface.h"
#include "platform/report/rdb_texts.h"
#include "tests/support/device_fixtures.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"

namespace {

// Two devices, each with one part that bears the same number as its device. RQ2 differs by the
// trait HAS_NO_USER_PINS, so the same die description can be loaded under either name and a
// difference in the counts comes from that trait.
const char* const k_family = R"({
"format": "korvan-device-family",
"version": 1,
"family": "PELGAR",
"typical_part": "RQ1-A",
"devices": [{"name": "RQ1", "number": 9301, "file": "rq1.device.json"},
            {"name": "RQ2", "number": 9302, "traits": ["HAS_NO_USER_PINS"], "file": "rq2.device.json"}],
"parts": [{"name": "RQ1-A", "number": 9301, "device": "RQ1", "temperature": "INDUSTRIAL"},
          {"name": "RQ2-A", "number": 9302, "device": "RQ2", "temperature": "INDUSTRIAL"}]
}
)";

// Pads (block = pad id): 0 user pin, bank-bonded in bank 0; 1 second user-pin flag; 2 unbonded;
// 3 transceiver on a bonded channel reaching the core; 4 the same without core routing; 5 the same
// without a core-routing datum; 6 user pin on a configuration-only package pin; 7 bonded, no user
// flag; 8 transceiver on a bonded channel reaching the core, bank-bonded in bank 1.
// Die: LABs at (1,1), (2,1), (1,2) and (3,3) (LAB count 3), a memory block at (2,2); a RAM block
// with a unique-ID location at (5,5) (gid 14) holding two memory sub-blocks (15, 16), and a memory
// block of its own at (6,6) (gid 17).
const char* const k_device = R"({
"format": "korvan-device",
"version": 1,
"family": "PELGAR",
"device": "RQ1",
"elements": [
  {"element": "LE_COMB", "int": {"COUNT": 10}},
  {"element": "MACROCELL", "int": {"COUNT": 0, "COUNT_FALLBACK": 5}},
  {"element": "MEDIUM_EAB", "int": {"COUNT": 4, "BITS": 20480}},
  {"element": "M9K", "int": {"COUNT": 2, "BITS": 9216}},
  {"element": "LARGE_EAB", "int": {"COUNT": 1}},
  {"element": "MAC", "int": {"COUNT": 6}},
  {"element": "DLL", "int": {"COUNT": 0, "COUNT_FALLBACK": 2}},
  {"element": "UFM", "int": {"COUNT": 0, "COUNT_FALLBACK": 3}},
  {"element": "HSSI_RX", "int": {"COUNT": 3}},
  {"element": "XCVR_RX", "int": {"COUNT": 1}},
  {"element": "HSSI_TX", "int": {"COUNT": 2}},
  {"element": "XCVR_TX", "int": {"COUNT": -1, "COUNT_FALLBACK": 1}},
  {"element": "RX_PMA", "int": {"COUNT": 4}},
  {"element": "RX_PMA_B", "int": {"COUNT": 1}},
  {"element": "TX_PMA", "int": {"COUNT": 4}},
  {"element": "IOPLL", "int": {"COUNT": 1}},
  {"element": "LAB", "int": {"COUNT": 3}}
],
"banks": ["0A", "1A", "2A"],
"pads": [
  {"bank": 0, "block": 0, "bool": {"BONDED": true, "USER_PIN": true, "BANK_BONDING": true}},
  {"bank": 0, "block": 1, "bool": {"BONDED": true, "USER_PIN_B": true}},
  {"bank": 2, "block": 2, "bool": {"BONDED": false, "USER_PIN": true, "BANK_BONDING": true}},
  {"bank": 0, "block": 3, "bool": {"BONDED": true, "TRANSCEIVER": true, "BONDED_CHANNEL": true, "NO_CORE_ROUTING": false}},
  {"bank": 0, "block": 4, "bool": {"BONDED": true, "TRANSCEIVER_B": true, "BONDED_CHANNEL": true, "NO_CORE_ROUTING": true}},
  {"bank": 0, "block": 5, "bool": {"BONDED": true, "TRANSCEIVER": true, "BONDED_CHANNEL": true}},
  {"bank": 0, "block": 6, "bool": {"BONDED": true, "USER_PIN": true}},
  {"bank": 0, "block": 7, "bool": {"BONDED": true}},
  {"bank": 1, "block": 8, "bool": {"BONDED": true, "TRANSCEIVER": true, "BONDED_CHANNEL": true, "NO_CORE_ROUTING": false, "BANK_BONDING": true}}
],
"pins": [{"name": "A1", "pads": [6], "bool": {"CONFIG_ONLY": true}}, {"name": "A2", "pads": [0]}],
"die": {"width": 10, "height": 10, "blocks": [
  ["IO_PAD", 0, 0, 0], ["IO_PAD", 0, 1, 0], ["IO_PAD", 0, 2, 0], ["IO_PAD", 0, 3, 0], ["IO_PAD", 0, 4, 0],
  ["IO_PAD", 0, 5, 0], ["IO_PAD", 0, 6, 0], ["IO_PAD", 0, 7, 0], ["IO_PAD", 0, 8, 0],
  ["LAB", 1, 1, 0], ["LAB", 2, 1, 0], ["LAB", 1, 2, 0], ["LAB", 3, 3, 0], ["MEDIUM_EAB", 2, 2, 0],
  ["RAM_UID", 5, 5, 0], ["M9K", 5, 5, 0, 14], ["M9K", 5, 5, 1, 14], ["M9K", 6, 6, 0]
]}
}
)";

// The index of the fixture family, for the part and device queries that read the data index.
std::shared_ptr<platform::DEV_DATA_INDEX> family_index() {
  // Builds a new index on each call, so no test can see changes made to the index of another.
  auto index = std::make_shared<platform::DEV_DATA_INDEX>();
  std::string error;
  // finish() runs only if the family text was accepted, and the one error string holds the message
  // of whichever step failed.
  EXPECT_TRUE(index->add_family_text(k_family, "rq.family.json", "/data", &error) && index->finish(&error))
      << error;
  return index;
}

// Loads k_device, or a changed copy of it, under the given device name and part number. The text
// is taken by value because it is edited here. A failed load is recorded as a test failure and the
// function still returns, possibly with null, which is why callers check current.get() before they
// count anything.
std::unique_ptr<DEV_DEVICE> fixture_device(const std::string& device_name = "RQ1", int part = 9301,
                                           std::string text = k_device) {
  const std::string from = "\"device\": \"RQ1\"";
  // A text passed in must still contain this device line exactly as written: if find() had no hit,
  // replace() would throw std::out_of_range.
  text.replace(text.find(from), from.size(), "\"device\": \"" + device_name + "\"");
  std::string error;
  std::unique_ptr<DEV_DEVICE> device;
  // The file names are the ones the family text lists for the two devices.
  const std::string file = device_name == "RQ1" ? "rq1.device.json" : "rq2.device.json";
  // The temporary index lives until the end of this whole expression, so it outlasts the load that
  // reads it.
  EXPECT_TRUE(platform::dev_device_from_text(text, file, *family_index(), part, &device, &error)) << error;
  return device;
}

struct SWITCHES {
  // Clears the switch overrides on entry and again on exit. The test starts from the defaults, and
  // leaves none behind even if a failed ASSERT returns early.
  SWITCHES() { platform::cfg_clear_overrides(); }
  ~SWITCHES() { platform::cfg_clear_overrides(); }
};

// The totals do not treat a count of 0 alike. Logic elements are 10 + 0, as the macrocells'
// fallback of 5 is ignored, and UFM blocks stay 0 despite a fallback of 3. DLLs do take their
// fallback of 2, and the transmitters count 2 + 1 because the -1 is replaced by its fallback.
TEST(CutRptUtilityAvailability, CountsFollowTheDeviceData) {
  platform::SCOPED_CURRENT_DEVICE current(fixture_device());
  ASSERT_NE(current.get(), nullptr);
  struct ROW {
    const char* what;
    int (*count)();
    // Two figures need tracing. The RAM bits are 81,920 + 18,432 = 100,352, and LARGE_EAB adds
    // nothing because it gives no bits. Two banks have a bonded pad with BANK_BONDING, bank 0 by
    // pad 0 and bank 1 by pad 8, but a single IOPLL caps the result at 1. Pad 2 would bring in a
    // third bank but is not bonded.
    int expected;
  } rows[] = {
      {"logic elements: COUNT of both kinds, no fallback", &CUT_RPT_UTILITY::get_logic_elements_available,
       10},
      {"RAM bits: bits times count where both are given", &CUT_RPT_UTILITY::get_ram_bits_available,
       4 * 20480 + 2 * 9216},
      {"DSP multipliers", &CUT_RPT_UTILITY::get_dsp_mac_elements_available, 6},
      {"DLLs through the fallback", &CUT_RPT_UTILITY::get_dlls_available, 2},
      {"UFM blocks never use the fallback", &CUT_RPT_UTILITY::get_ufm_blocks_available, 0},
      {"receivers of both kinds", &CUT_RPT_UTILITY::get_vhr_rxs_available, 3 + 1},
      {"transmitters, a negative count falls back", &CUT_RPT_UTILITY::get_vhr_txs_available, 2 + 1},
      {"user pins", &CUT_RPT_UTILITY::get_user_pins_available, 6},
      {"bonded banks, capped at the IOPLLs", &CUT_RPT_UTILITY::count_num_bonded_banks, 1},
  };
  for (const ROW& row : rows) EXPECT_EQ(row.count(), row.expected) << row.what;

  // Asked for a single kind, the fallback does apply: MACROCELL gives 5 and UFM 3, where the
  // totals above leave both fallbacks out. FF is not listed in the device text and gives 0.
  struct KIND_ROW {
    DEV_ELEMENT_ENUM element;
    int expected;
  } kinds[] = {
      {DEV_ELEMENT_MACROCELL, 5}, {DEV_ELEMENT_UFM, 3}, {DEV_ELEMENT_LARGE_EAB, 1},
      {DEV_ELEMENT_XCVR_TX, 1},   {DEV_ELEMENT_FF, 0},  {DEV_ELEMENT_LAB, 3},
  };
  for (const KIND_ROW& row : kinds) {
    EXPECT_EQ(CUT_RPT_UTILITY::get_dev_elements_available(row.element), row.expected) << row.element;
    // Both functions must agree for each kind, so a change to the fallback rule has to reach the
    // two of them.
    EXPECT_EQ(CUT_RPT_UTILITY::get_element_available(row.element), row.expected) << row.element;
  }
}

// The cap is the number of bonded channels reaching the core, and it is applied to each kind by
// itself, before the sum. RX_PMA falls from 4 to 2, RX_PMA_B stays at 1, and the total of 3 may
// therefore exceed the cap of 2.
TEST(CutRptUtilityAvailability, TransceiverChannelsAreCappedByBondedPadsUnlessSwitchedOff) {
  platform::SCOPED_CURRENT_DEVICE current(fixture_device());
  // Pads 3 and 8 are bonded channels reaching the core: every kind is capped at 2.
  EXPECT_EQ(CUT_RPT_UTILITY::get_user_hssi_channels_available(DEV_ELEMENT_RX_PMA), 2);
  EXPECT_EQ(CUT_RPT_UTILITY::get_user_hssi_channels_available(DEV_ELEMENT_RX_PMA_B), 1);
  // RX_PMA_C does not appear in the device text: a kind the device lacks gives 0, not the cap.
  EXPECT_EQ(CUT_RPT_UTILITY::get_user_hssi_channels_available(DEV_ELEMENT_RX_PMA_C), 0);
  EXPECT_EQ(CUT_RPT_UTILITY::get_vl_rx_pma_available(), 2 + 1 + 0);
  EXPECT_EQ(CUT_RPT_UTILITY::get_vl_tx_pma_available(), 2);
  // Switched off, the element counts stand as they are.
  SWITCHES switches;
  // The checks above ran without an override and so on the default of the switch. It has to be
  // turned off after them, not before.
  platform::cfg_set_override("cut_report_bonded_hssi_channels", "off");
  EXPECT_EQ(CUT_RPT_UTILITY::get_user_hssi_channels_available(DEV_ELEMENT_RX_PMA), 4);
  EXPECT_EQ(CUT_RPT_UTILITY::get_vl_rx_pma_available(), 4 + 1 + 0);
  EXPECT_EQ(CUT_RPT_UTILITY::get_vl_tx_pma_available(), 4);
}

// Pad 5 made into each kind of transceiver pad: it adds to the two bonded channels reaching the core
// (pads 3 and 8) only when it is a bonded transceiver pad of a bonded channel with core routing.
TEST(CutRptUtilityAvailability, OnlyBondedTransceiverPadsOfBondedChannelsReachingTheCoreCount) {
  // The first row meets all four conditions and each later row breaks one of them. The device has
  // 4 TX_PMA elements, more than the 3 channels of the best case, so the result shows the cap and
  // not the element count.
  const struct {
    const char* what;
    const char* flags;
    int tx_channels;
  } rows[] = {
      {"all four", R"("BONDED": true, "TRANSCEIVER": true, "BONDED_CHANNEL": true, "NO_CORE_ROUTING": false)", 3},
      {"no core routing", R"("BONDED": true, "TRANSCEIVER": true, "BONDED_CHANNEL": true, "NO_CORE_ROUTING": true)", 2},
      {"not a bonded channel",
       R"("BONDED": true, "TRANSCEIVER": true, "BONDED_CHANNEL": false, "NO_CORE_ROUTING": false)", 2},
      {"not bonded", R"("BONDED": false, "TRANSCEIVER": true, "BONDED_CHANNEL": true, "NO_CORE_ROUTING": false)", 2},
      {"no transceiver", R"("BONDED": true, "USER_PIN": true, "BONDED_CHANNEL": true, "NO_CORE_ROUTING": false)", 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::string text = k_device;
    // Only pad 5 matches: its flags close right after BONDED_CHANNEL, while those of pads 3, 4 and
    // 8 go on with NO_CORE_ROUTING. Adding a flag to pad 5 in k_device would break this search,
    // which the ASSERT below reports.
    const std::string from = R"("BONDED": true, "TRANSCEIVER": true, "BONDED_CHANNEL": true})";
    ASSERT_NE(text.find(from), std::string::npos);
    // The pattern takes in the closing brace and the flags in the table leave it out, so it is put
    // back here.
    text.replace(text.find(from), from.size(), std::string(row.flags) + "}");
    // Made anew for each row, as each has its own device text. It is the current device until the
    // end of the pass.
    platform::SCOPED_CURRENT_DEVICE current(fixture_device("RQ1", 9301, text));
    ASSERT_NE(current.get(), nullptr);
    EXPECT_EQ(CUT_RPT_UTILITY::get_vl_tx_pma_available(), row.tx_channels);
  }
}

// Covers two kinds of overflow: a product that is too large and a sum that is too large. Both have
// to stop at 2147483647 instead of wrapping round to a negative or small figure.
TEST(CutRptUtilityAvailability, FiguresBeyondIntSaturate) {
  std::string text = k_device;
  const std::string from = "\"COUNT\": 4, \"BITS\": 20480";
  // 200,000 blocks of 20,480 bits are 4,096,000,000 bits, nearly twice what an int can hold.
  text.replace(text.find(from), from.size(), "\"COUNT\": 200000, \"BITS\": 20480");
  const std::string rx = "\"HSSI_RX\", \"int\": {\"COUNT\": 3}";
  // This count alone still fits an int. It is the one XCVR_RX receiver added to it that goes past
  // the end.
  text.replace(text.find(rx), rx.size(), "\"HSSI_RX\", \"int\": {\"COUNT\": 2147483647}");
  platform::SCOPED_CURRENT_DEVICE current(fixture_device("RQ1", 9301, text));
  ASSERT_NE(current.get(), nullptr);
  EXPECT_EQ(CUT_RPT_UTILITY::get_ram_bits_available(), 2147483647);
  EXPECT_EQ(CUT_RPT_UTILITY::get_vhr_rxs_available(), 2147483647);
}

TEST(CutRptUtilityAvailability, DeviceWithoutUserPinsOffersNone) {
  // The trait stands in the family text and not in the device text, so the index has to be in
  // place while the user pins are counted.
  const platform::SCOPED_DEVICE_DATA_INDEX data(family_index());
  platform::SCOPED_CURRENT_DEVICE current(fixture_device("RQ2", 9302));
  ASSERT_NE(current.get(), nullptr);
  EXPECT_EQ(CUT_RPT_UTILITY::get_user_pins_available(), 0);
  // The trait affects the user pins alone: the other counts of the same device stay as they were.
  EXPECT_EQ(CUT_RPT_UTILITY::get_logic_elements_available(), 10);
  // The switch to RQ1 within the same test shows that the figure follows the current device and
  // that the 0 was not kept from the call before.
  platform::SCOPED_CURRENT_DEVICE other(fixture_device("RQ1", 9301));
  EXPECT_EQ(CUT_RPT_UTILITY::get_user_pins_available(), 6);
}

// A scope made without a device leaves no current device. The counting functions must then answer
// 0 rather than read through a null device.
TEST(CutRptUtilityAvailability, WithoutDeviceEverythingIsZero) {
  platform::SCOPED_CURRENT_DEVICE none;
  int (*const counts[])() = {
      &CUT_RPT_UTILITY::get_logic_elements_available,   &CUT_RPT_UTILITY::get_ram_bits_available,
      &CUT_RPT_UTILITY::get_dsp_mac_elements_available, &CUT_RPT_UTILITY::get_dlls_available,
      &CUT_RPT_UTILITY::get_ufm_blocks_available,       &CUT_RPT_UTILITY::get_vhr_rxs_available,
      &CUT_RPT_UTILITY::get_vhr_txs_available,          &CUT_RPT_UTILITY::get_vl_rx_pma_available,
      &CUT_RPT_UTILITY::get_vl_tx_pma_available,        &CUT_RPT_UTILITY::get_user_pins_available,
      &CUT_RPT_UTILITY::count_num_bonded_banks,
  };
  for (auto count : counts) EXPECT_EQ(count(), 0);
  EXPECT_EQ(CUT_RPT_UTILITY::get_dev_elements_available(DEV_ELEMENT_LAB), 0);
  EXPECT_EQ(CUT_RPT_UTILITY::get_user_hssi_channels_available(DEV_ELEMENT_RX_PMA), 0);
  EXPECT_EQ(
      CUT_RPT_UTILITY::get_dev_elements_available_in_region(DEV_ELEMENT_LAB, {KTL::BBOX<2, int>(0, 0, 9, 9)}),
      0);
  // Two regions, the second with no boxes, to check the size of the grid as well as its values.
  std::vector<CUT_RPT_UTILITY::REGION_UTILIZATION_ARGS> regions(2);
  regions[0].placement_boxes = {KTL::BBOX<2, int>(0, 0, 9, 9)};
  const KTL_2D_ARRAY<int> grid =
      CUT_RPT_UTILITY::get_dev_elements_available_for_regions(regions, {DEV_ELEMENT_LAB});
  // The grid keeps its full shape without a device: a row for each region and a column for each
  // value up to the largest element enum. Callers can therefore index it by element kind without
  // asking first whether there is a device.
  ASSERT_EQ(grid.get_num_rows(), 2u);
  ASSERT_EQ(grid.get_num_columns(), static_cast<size_t>(dsym_get_max_dev_element_enum()));
  EXPECT_EQ(grid.get(0, DEV_ELEMENT_LAB), 0);
}

// The boxes of a region form a set of places, so a block inside two boxes counts once. The result
// is then held to the element count of the device. It is checked through the call for one region
// and through the grid for all regions, which must agree.
TEST(CutRptUtilityAvailability, RegionsCountEachBlockOncePerRegionAndAreCapped) {
  platform::SCOPED_CURRENT_DEVICE current(fixture_device());
  using BOX = KTL::BBOX<2, int>;
  struct ROW {
    const char* what;
    // In the first row LAB (2,1) lies in both boxes, and the result is 2, not 3. The whole die
    // holds four LAB blocks but the device declares 3, which caps it. The cap does not work
    // upwards: one MEDIUM_EAB block is on the die, so the count is 1 although 4 are declared. The
    // box from (5,5) does hold RAM_UID and M9K blocks, but neither kind is asked for.
    std::vector<BOX> boxes;
    int labs;
    int rams;
  } rows[] = {
      {"two overlapping boxes: (1,1) and (2,1) once each, (2,2) is RAM",
       {BOX(1, 1, 2, 1), BOX(2, 1, 2, 2)},
       2,
       1},
      {"the whole die: four LABs capped at three", {BOX(0, 0, 9, 9)}, 3, 1},
      {"edges are inclusive", {BOX(3, 3, 3, 3)}, 1, 0},
      {"a box with nothing in it", {BOX(5, 5, 9, 9)}, 0, 0},
      {"no boxes at all", {}, 0, 0},
  };
  // The regions are collected in the order of the table, so that row r of the grid belongs to
  // rows[r] below.
  std::vector<CUT_RPT_UTILITY::REGION_UTILIZATION_ARGS> regions;
  for (const ROW& row : rows) {
    EXPECT_EQ(CUT_RPT_UTILITY::get_dev_elements_available_in_region(DEV_ELEMENT_LAB, row.boxes), row.labs)
        << row.what;
    EXPECT_EQ(CUT_RPT_UTILITY::get_dev_elements_available_in_region(DEV_ELEMENT_MEDIUM_EAB, row.boxes),
              row.rams)
        << row.what;
    regions.emplace_back();
    regions.back().region_name = row.what;
    regions.back().placement_boxes = row.boxes;
  }
  const KTL_2D_ARRAY<int> grid = CUT_RPT_UTILITY::get_dev_elements_available_for_regions(
      regions, {DEV_ELEMENT_LAB, DEV_ELEMENT_MEDIUM_EAB});
  ASSERT_EQ(grid.get_num_rows(), regions.size());
  for (size_t r = 0; r < regions.size(); ++r) {
    // The columns are indexed by the element enum itself, not by the position of the kind in the
    // list passed to the call.
    EXPECT_EQ(grid.get(r, DEV_ELEMENT_LAB), rows[r].labs) << rows[r].what;
    EXPECT_EQ(grid.get(r, DEV_ELEMENT_MEDIUM_EAB), rows[r].rams) << rows[r].what;
    // Kinds not asked for stay 0 even where blocks lie.
    EXPECT_EQ(grid.get(r, DEV_ELEMENT_IO_PAD), 0) << rows[r].what;
  }
}

// z takes the low 8 bits, y the next 12, and x starts at bit 20. For (3, 17, 5) that is 3145728 +
// 4352 + 5 = 3150085. The rows go to the ends of the fields, y = 4095 and z = 255, where a wrong
// shift or mask would let one value run into the next.
TEST(CutRptUtilityLocation, KeysPackXYAndZ) {
  struct ROW {
    int x, y, z;
    int64_t key;
  } rows[] = {
      {3, 17, 5, 3150085},
      {0, 0, 0, 0},
      {0, 4095, 255, (4095 << 8) | 255},
      {2047, 1, 2, (int64_t{2047} << 20) | (1 << 8) | 2},
      {1, 0, 255, (1 << 20) | 255},
  };
  for (const ROW& row : rows) {
    std::string text;
    CUT_RPT_UTILITY::cut_create_key_string_from_location(row.x, row.y, row.z, text);
    EXPECT_EQ(text, std::to_string(row.key));
    const uint64_t x = static_cast<uint64_t>(row.x);
    EXPECT_EQ(CUT_RPT_UTILITY::cut_create_key_int_from_location(x, row.y, row.z),
              static_cast<uint64_t>(row.key));
    // Set to -1 first, so that a 0 read back must have been written by the call and was not there
    // before.
    int x_back = -1, y_back = -1, z_back = -1;
    CUT_RPT_UTILITY::cut_get_location_from_key_string(text, x_back, y_back, z_back);
    EXPECT_EQ(x_back, row.x) << text;
    EXPECT_EQ(y_back, row.y) << text;
    EXPECT_EQ(z_back, row.z) << text;
  }
  // The integer key keeps x beyond the 32-bit text's range.
  const uint64_t big_x = 1u << 20;
  EXPECT_EQ(CUT_RPT_UTILITY::cut_create_key_int_from_location(big_x, 0, 0), uint64_t{1} << 40);
  // A text that is no number reads as the origin.
  for (const char* bad : {"", "abc", "12x", "99999999999999999999999"}) {
    int x = -1, y = -1, z = -1;
    CUT_RPT_UTILITY::cut_get_location_from_key_string(bad, x, y, z);
    EXPECT_EQ(x, 0) << bad;
    EXPECT_EQ(y, 0) << bad;
    EXPECT_EQ(z, 0) << bad;
  }
}

TEST(CutRptUtilityLocation, LocationTexts) {
  // Each text goes through three functions that cut different parts. Prefixes are matched in
  // either case, and what remains keeps its own spelling.
  struct ROW {
    const char* text;
    // Drops a leading PIN_, but only if something follows it: "PIN_" alone stays whole.
    const char* pin;
    // Drops a closing _N with its digits and does so for a LAB as well as for an IOC. A PIN_
    // prefix is left in place.
    const char* ioc;
    // Drops the PIN_ and IOPAD_ prefixes, and the slot from IOC texts only, so the LAB text stays
    // whole. "IOPAD_" alone becomes empty, whereas "PIN_" alone is kept.
    const char* user_pin;
  } rows[] = {
      {"PIN_A1", "A1", "PIN_A1", "A1"},
      {"pin_B12", "B12", "pin_B12", "B12"},
      {"LAB_X1_Y2_N0", "LAB_X1_Y2_N0", "LAB_X1_Y2", "LAB_X1_Y2_N0"},
      {"IOC_X1_Y2_N3", "IOC_X1_Y2_N3", "IOC_X1_Y2", "IOC_X1_Y2"},
      {"ioc_X1_Y2_N3", "ioc_X1_Y2_N3", "ioc_X1_Y2", "ioc_X1_Y2"},
      {"IOC_X1_Y2", "IOC_X1_Y2", "IOC_X1_Y2", "IOC_X1_Y2"},
      {"IOC_X1_Y2_Nx", "IOC_X1_Y2_Nx", "IOC_X1_Y2_Nx", "IOC_X1_Y2_Nx"},
      // The slot is digits only: each end of the digits, and the characters just outside them.
      {"IOC_X1_Y2_N0", "IOC_X1_Y2_N0", "IOC_X1_Y2", "IOC_X1_Y2"},
      {"IOC_X1_Y2_N9", "IOC_X1_Y2_N9", "IOC_X1_Y2", "IOC_X1_Y2"},
      {"IOC_X1_Y2_N/", "IOC_X1_Y2_N/", "IOC_X1_Y2_N/", "IOC_X1_Y2_N/"},
      {"IOC_X1_Y2_N:", "IOC_X1_Y2_N:", "IOC_X1_Y2_N:", "IOC_X1_Y2_N:"},
      {"IOC_X1_Y2_N3 ", "IOC_X1_Y2_N3 ", "IOC_X1_Y2_N3 ", "IOC_X1_Y2_N3 "},
      {"IOC_X1_Y2_N", "IOC_X1_Y2_N", "IOC_X1_Y2_N", "IOC_X1_Y2_N"},
      {"IOPAD_X1Y2", "IOPAD_X1Y2", "IOPAD_X1Y2", "X1Y2"},
      {"iopad_X1Y2", "iopad_X1Y2", "iopad_X1Y2", "X1Y2"},
      {"IOPAD_X", "IOPAD_X", "IOPAD_X", "X"},
      {"IOPAD_", "IOPAD_", "IOPAD_", ""},
      {"IOPA", "IOPA", "IOPA", "IOPA"},
      {"IO", "IO", "IO", "IO"},
      {"PIN_", "PIN_", "PIN_", "PIN_"},
      {"PIN_X", "X", "PIN_X", "X"},
  };
  for (const ROW& row : rows) {
    EXPECT_EQ(dloc_extract_pin_name_from_location_string(row.text), row.pin) << row.text;
    EXPECT_EQ(dloc_extract_ioc_name_from_location_string(row.text), row.ioc) << row.text;
    EXPECT_EQ(dloc_user_pin_name_from_location_string(row.text), row.user_pin) << row.text;
  }
}

// A pin of no IO family: a dynamic primitive with the pin kind only.
CDB_ATOM_TYPE pin_type() {
  // A function-local static, so the primitive is registered once, on the first call, and later
  // calls give back the same atom type.
  static const CDB_ATOM_TYPE s_type = [] {
    platform::WYS_DYNAMIC_PRIMITIVE p;
    p.name = "cut_rpt_test_pin";
    p.kinds = platform::detail::cdb_kind_set({CDB_KIND_PIN});
    // One output port of width 1. It is the port the pin test connects when it builds its atoms.
    p.ports = {{"o", DB_DATA_OUT, 1, CVE_DODIWYG_PORT_OUTPUT}};
    return platform::wys_dynamic_atom_type(platform::wys_register_dynamic(p));
  }();
  return s_type;
}

// A bonded pad is named by its package pin if it has one and by its die location if not. An
// unbonded pad, or a block that has no pad, is unassigned, except that an unbonded pad shows its
// die location when locations are asked for pins.
TEST(CutRptUtilityLocation, PinLocationNames) {
  platform::SCOPED_CURRENT_DEVICE current(fixture_device());
  platform::test::NETLIST_BUILDER b("top");
  struct ROW {
    const char* what;
    // The gid is the position of the block in the die list. The nine pads come first, so gids 0 to
    // 8 are also the pad ids, and 9 is the first LAB. Inserting a block earlier in that list
    // shifts the numbers used here and in the tests below.
    unsigned gid;
    bool location_for_pins;
    const char* expected;
  } rows[] = {
      {"bonded pad on package pin A2: the pin name", 0, false, "A2"},
      {"the same with locations for pins: the location text", 0, true, "PIN_A2"},
      {"bonded pad without a package pin: the die location", 7, false, "IO_PAD_X0_Y7_N0"},
      {"unbonded pad", 2, false, RDB_UNASSIGNED},
      {"unbonded pad, locations for pins", 2, true, "IO_PAD_X0_Y2_N0"},
      {"no pad on the block", 9, false, RDB_UNASSIGNED},
  };
  int n = 0;
  for (const ROW& row : rows) {
    // A new pin for each row, with its own name, so no location is carried over from the row
    // before.
    CDB_ATOM_NODE* pin = b.atom(pin_type(), "p" + std::to_string(n++), {}, {{DB_DATA_OUT, 0}});
    const DEV_PLACE_BLOCK* block = current.get()->get_die_info()->get_block(row.gid);
    ASSERT_NE(block, nullptr);
    // The element kind is read from the block itself, so that kind and gid agree. A mismatch would
    // give an unassigned name for a reason this test is not about.
    pin->set_location(block->element, row.gid);
    EXPECT_EQ(CUT_RPT_UTILITY::get_atom_location_name(pin, row.location_for_pins, false), row.expected)
        << row.what;
  }
}

// A name needs an atom, a location, a current device, and a block of the same kind as the one
// stored in the atom. Each check after the first takes away one of these and expects the
// unassigned text instead of an error.
TEST(CutRptUtilityLocation, AtomLocationNames) {
  platform::SCOPED_CURRENT_DEVICE current(fixture_device());
  platform::test::NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* lut = b.lut("l", 2);
  CDB_ATOM_NODE* unplaced = b.lut("u", 2);
  CDB_ATOM_NODE* wrong_kind = b.lut("w", 2);
  lut->set_location(DEV_ELEMENT_LAB, 10);             // LAB (2,1)
  wrong_kind->set_location(DEV_ELEMENT_LE_COMB, 10);  // the block is a LAB
  EXPECT_EQ(CUT_RPT_UTILITY::get_atom_location_name(lut, false, false), "LAB_X2_Y1_N0");
  EXPECT_EQ(CUT_RPT_UTILITY::get_atom_location_name(unplaced, false, false), RDB_UNASSIGNED);
  EXPECT_EQ(CUT_RPT_UTILITY::get_atom_location_name(wrong_kind, false, false), RDB_UNASSIGNED);
  EXPECT_EQ(CUT_RPT_UTILITY::get_atom_location_name(nullptr, false, false), RDB_UNASSIGNED);
  // Hides the fixture device for the last check. The LUT is still placed as before, but its gid
  // cannot be looked up.
  platform::SCOPED_CURRENT_DEVICE none;
  EXPECT_EQ(CUT_RPT_UTILITY::get_atom_location_name(lut, false, false), RDB_UNASSIGNED);
}

TEST(CutRptUtilityLocation, RamsPlacedByUniqueIdLocation) {
  platform::SCOPED_CURRENT_DEVICE current(fixture_device());
  // The lambda sets its enum data through cga_current_interface(), so the family has to be
  // selected before the first RAM is made.
  const platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_PELGAR);
  platform::test::NETLIST_BUILDER b("top");
  // Makes a RAM atom at the given place and of the given block type. The element is passed
  // separately from the gid because r1 and r2 need a pair that does not match.
  auto ram = [&](const std::string& name, int element, unsigned gid, int block_type) {
    CDB_ATOM_NODE* atom =
        b.atom(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, name, {{DB_CLOCK0, 0}}, {{DB_PORT_A_DATA_OUT, 0}});
    atom->set_location(element, gid);
    EXPECT_TRUE(cga_current_interface()->set_enum_data(atom, CGA_ENUM_RAM_TARGET_BLOCK_TYPE, block_type));
    return atom;
  };
  // Gids 15 and 16 are M9K sub-blocks inside the RAM_UID block 14, but the atoms are placed as
  // RAM_UID. By unique ID the lookup goes up to the enclosing block, hence RAM_UID_X5_Y5_N0. Read
  // as a plain location, kind and block disagree and the name is unassigned.
  CDB_ATOM_NODE* r1 = ram("r1", DEV_ELEMENT_RAM_UID, 15, 0);
  CDB_ATOM_NODE* r2 = ram("r2", DEV_ELEMENT_RAM_UID, 16, 2);
  // r3 and r4 share gid 17, a block that has no RAM_UID around it. Their location is an ordinary
  // one, so the flag for unique IDs makes no difference to the name.
  CDB_ATOM_NODE* r3 = ram("r3", DEV_ELEMENT_M9K, 17, 2);
  CDB_ATOM_NODE* r4 = ram("r4", DEV_ELEMENT_M9K, 17, 1);
  // This RAM has no location. It is in the netlist to show that it is left out of the block
  // counts, which come to two blocks in all.
  CDB_ATOM_NODE* unplaced =
      b.atom(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "u", {{DB_CLOCK0, 0}}, {{DB_PORT_A_DATA_OUT, 0}});
  (void)unplaced;
  // By unique ID the RAM names its RAM block; otherwise its own location, which is no such block.
  EXPECT_EQ(CUT_RPT_UTILITY::get_atom_location_name(r1, false, true), "RAM_UID_X5_Y5_N0");
  EXPECT_EQ(CUT_RPT_UTILITY::get_atom_location_name(r1, false, false), RDB_UNASSIGNED);
  EXPECT_EQ(CUT_RPT_UTILITY::get_atom_location_name(r3, false, true), "M9K_X6_Y6_N0");
  EXPECT_EQ(CUT_RPT_UTILITY::get_atom_location_name(r3, false, false), "M9K_X6_Y6_N0");
  // r1 and r2 share one block (the first atom's type, small); r3 and r4 share another (large).
  int c0 = -1, c1 = -1, c2 = -1;
  // Counts blocks, not atoms. r1 comes before r2, so their block counts as type 0, and r3 before
  // r4 makes the other type 2. Types 2 of r2 and 1 of r4 have no effect: if they counted, c2 would
  // be 2 and c1 would be 1. The order in which the atoms are made above therefore matters.
  EXPECT_TRUE(CUT_RPT_UTILITY::get_memory_block_counts(&b.netlist(), current.get(), &c0, &c1, &c2));
  EXPECT_EQ(c0, 1);
  EXPECT_EQ(c1, 0);
  EXPECT_EQ(c2, 1);
  (void)r2;
  (void)r4;
}

// The text is kept for the whole process, so this test depends on finding the default at its start
// and has to put it back at its end.
TEST(CutRptUtilityRecords, MeetTimingTextIsCopied) {
  EXPECT_STREQ(CUT_RPT_UTILITY::get_meet_timing_requirements(), RDB_NOT_APPLICABLE);
  char buffer[16];
  std::strcpy(buffer, "Yes");
  CUT_RPT_UTILITY::set_meet_timing_requirements(buffer);
  // Overwriting the buffer shows that the setter copied the characters. A stored pointer would now
  // read "garbage".
  std::strcpy(buffer, "garbage");
  EXPECT_STREQ(CUT_RPT_UTILITY::get_meet_timing_requirements(), "Yes");
  // Setting null is accepted. The internal error comes only when the text is next read.
  CUT_RPT_UTILITY::set_meet_timing_requirements(nullptr);
  EXPECT_EQ(platform::test::internal_error_text([] { CUT_RPT_UTILITY::get_meet_timing_requirements(); }),
            "cut_meet_timing_requirements != 0");
  // Puts the starting value back. Otherwise the null would stay set, and the next reader in this
  // process would raise the internal error.
  CUT_RPT_UTILITY::set_meet_timing_requirements(RDB_NOT_APPLICABLE);
  EXPECT_STREQ(CUT_RPT_UTILITY::get_meet_timing_requirements(), RDB_NOT_APPLICABLE);
}

// The global record must still be untouched here, with -1 meaning that no count was set. The test
// works on objects of its own and leaves that record as it found it.
TEST(CutRptUtilityRecords, GreedyStatisticsStartUnsetAndKeepTheLastSet) {
  EXPECT_EQ(cut_rpt_greedy_stats.get_post_greedy_lab_count(), -1);
  EXPECT_EQ(cut_rpt_greedy_stats.get_post_greedy_alut_ff_count(), -1);
  CUT_RPT_GREEDY_STATS stats;
  stats.set_post_greedy_ale_stats(12, 345);
  CUT_RPT_GREEDY_STATS copy;
  copy = stats;
  EXPECT_EQ(copy.get_post_greedy_lab_count(), 12);
  EXPECT_EQ(copy.get_post_greedy_alut_ff_count(), 345);
  // A count of 0 is a real result and must not be mistaken for the unset -1. The second call
  // replaces both figures.
  stats.set_post_greedy_ale_stats(0, 7);
  EXPECT_EQ(stats.get_post_greedy_lab_count(), 0);
  EXPECT_EQ(stats.get_post_greedy_alut_ff_count(), 7);
  // The assigned copy holds its own values: it still has 12 after the record it came from was set
  // to 0.
  EXPECT_EQ(copy.get_post_greedy_lab_count(), 12);
}

}  // namespace
