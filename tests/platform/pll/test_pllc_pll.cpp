// The PLL calculator: its table files (the shipped ones and broken ones), queries resolved to
// information, the counter search against a brute-force search, and the properties of settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numeric>
#include <optional>
#include <string>

#include "platform/device/dev_data_index.h"
#include "platform/pll/pllc_pll.h"

namespace {

// A small PLL type whose whole search space a brute force can walk: M 1..40 (preferred 6..20),
// N 1..6, post-scale 1..2, output counts 1..16 (halves at most 6).
const char* const k_table = R"({
"format": "korvan-pll-table",
"version": 1,
"family": "DRAVON",
"types": [
  {"type": 0,
   "int": {"number_of_output_counters": 3, "m_counter_min": 1, "m_counter_max": 40, "m_counter_preferred_min": 6,
           "m_counter_preferred_max": 20, "m_counter_high_low_max": 20, "n_counter_max": 6, "vco_post_scale_counter_max": 2,
           "output_counter_max": 16, "output_counter_high_low_max": 6, "output_counter_initial_max": 8,
           "output_counter_phase_tap_max": 7, "output_counter_phase_tap_resolution": 8,
           "charge_pump_current_default": 10, "loop_filter_fixed_capacitor": 5},
   "double": {"bandwidth_low": 100000, "bandwidth_medium": 1000000, "bandwidth_relative_tolerance": 0.5},
   "timing": [
     {"input_min_period": 1000, "input_max_period": 100000, "output_min_period": 500, "output_max_period": 0,
      "pfd_min_period": 2000, "pfd_max_period": 50000,
      "vco": [[900, 3000, 1500, 1000, 2900], [450, 1500, 800, 1000, 1450]]},
     {"speed": "1", "pfd_max_period": 20000, "vco": [[800, 3000, 1500, 1000, 2900], [400, 1500, 800, 1000, 1450]]}
   ]}
]
}
)";

// The table is parsed once, on first use, and the manager is never deleted, so every information
// made from it can be used until the program ends, in whatever order the tests run.
PLLC_PLL_MANAGER& small_manager() {
  static PLLC_PLL_MANAGER* manager = [] {
    auto* made = new PLLC_PLL_MANAGER();
    std::string error;
    EXPECT_TRUE(made->read_text(k_table, "small.pll.json", &error)) << error;
    return made;
  }();
  return *manager;
}

// Without a speed grade the query resolves to the timing record that names none. With "1" it takes
// the record of that grade, and a grade without a record falls back to the unnamed one. The query
// has no migration parts, so the final true changes nothing here.
PLLC_PLL_INFO small_info(std::optional<std::string> speed = std::nullopt) {
  PLLC_PLL_QUERY query;
  query.m_type = 0;
  query.m_family = "Dravon";
  query.m_speed_grade = speed;
  PLLC_PLL_INFO info;
  EXPECT_TRUE(small_manager().init_pll_info(&info, query, true));
  return info;
}

// Checks which family and type pairs the shipped tables hold. The three spellings of Dravon show
// that the lookup ignores case, and the last rows show that an absent pair gives null, for a known
// family as well as for an unknown one.
TEST(PllcTables, ShippedFamiliesLoadWithTheirTypes) {
  PLLC_PLL_MANAGER manager;
  ASSERT_TRUE(manager.read(platform::dev_data_dir().c_str())) << manager.get_error();
  const struct {
    const char* family;
    int type;
    bool present;
  } rows[] = {{"Dravon", 0, true},   {"dravon", 1, true},   {"DRAVON", 5, true},   {"Dravon", 15, true},
              {"Dravon", 9, true},   {"Yuldrin", 14, true}, {"Halvrin", 11, true}, {"Tavik 10 GX", 10, true},
              {"Pelgar", 15, true},  {"Halvrin", 16, true}, {"Yuldrin", 5, true},  {"Tavik 10 GX", 1, true},
              {"Arden", 0, false},   {"Dravon", 2, false},  {"Pelgar", 12, false}, {"no family", 0, false}};
  for (const auto& row : rows) {
    EXPECT_EQ(manager.find_basic_info(row.family, row.type) != nullptr, row.present) << row.family << " " << row.type;
  }
  // The Pelgar type 15 table is used because it has both a bandwidth settings table and
  // reconfiguration records.
  const PLLC_PLL_BASIC_INFO* gpll = manager.find_basic_info("Pelgar", 15);
  ASSERT_NE(gpll, nullptr);
  EXPECT_TRUE(gpll->get_use_bandwidth_settings_table());
  EXPECT_FALSE(gpll->get_bandwidth_settings(8).empty());
  // A value with no rows gives an empty list, and so does a negative one, so callers need no range
  // check of their own.
  EXPECT_TRUE(gpll->get_bandwidth_settings(7).empty());
  EXPECT_TRUE(gpll->get_bandwidth_settings(-1).empty());
  // Reconfiguration records are looked up by kind, and a kind that the table does not list gives
  // null.
  EXPECT_NE(gpll->find_reconfig_info(3), nullptr);
  EXPECT_EQ(gpll->find_reconfig_info(1), nullptr);
}

TEST(PllcTables, DirectoryWithoutTablesAndUnreadableDirectory) {
  PLLC_PLL_MANAGER manager;
  // read returns false and leaves the reason, with the path, in get_error. A null directory, two
  // lines down, is refused in the same way.
  EXPECT_FALSE(manager.read("/nonexistent/pll"));
  EXPECT_NE(manager.get_error().find("/nonexistent/pll: the PLL table directory cannot be read"), std::string::npos);
  EXPECT_FALSE(manager.read(nullptr));
}

TEST(PllcTables, BrokenFilesAreRefusedAtTheirPlace) {
  const struct {
    const char* from;
    const char* to;
    const char* error;  // expected in the message, with its place
  } rows[] = {
      {"\"korvan-pll-table\"", "\"korvan-device\"", "small.pll.json:2:11: not a PLL table file"},
      {"\"version\": 1", "\"version\": 2", "small.pll.json:3:12: unsupported version 2"},
      {"\"DRAVON\"", "\"NOPE\"", "small.pll.json:4:11: unknown family"},
      {"{\"type\": 0,", "{\"type\": 18,", "small.pll.json:6:12: "},
      {"\"n_counter_max\": 6", "\"n_counter_max\": 0", "small.pll.json:8:90: \"n_counter_max\" must be between 1 and 100000"},
      {"\"m_counter_min\": 1", "\"m_counter_min\": 50", "small.pll.json:6:3: m_counter_min is above m_counter_max"},
      {"\"m_counter_preferred_max\": 20", "\"m_counter_preferred_max\": 2",
       "small.pll.json:6:3: m_counter_preferred_min is above m_counter_preferred_max"},
      {"\"charge_pump_current_default\"", "\"charge_pump_current_defualt\"", "unknown integer item \"charge_pump_current_defualt\""},
      {"\"bandwidth_low\": 100000", "\"bandwidth_low\": true", "expected"},
      {"\"vco\": [[900, 3000, 1500, 1000, 2900], [450, 1500, 800, 1000, 1450]]", "\"vco\": [[900, 3000, 1500, 1000, 2900]]",
       "\"vco\" needs one row per VCO post-scale value (2)"},
      {"\"vco\": [[900, 3000, 1500, 1000, 2900], [450, 1500, 800, 1000, 1450]]",
       "\"vco\": [[900, 3000, 1500, 1000, 2900], [450, 1500, 800, 1000, 1450], [300, 1000, 500, 1000, 950]]",
       "small.pll.json:16:14: \"vco\" needs one row per VCO post-scale value (2)"},
      {"[900, 3000, 1500, 1000, 2900]", "[900, 3000, 1500, 1000]",
       "small.pll.json:16:15: a VCO row is [min, max, center, gain, ss_max]"},
      {"[900, 3000, 1500, 1000, 2900]", "[900, 3000, 1500, 1000, 2900, 1]",
       "small.pll.json:16:15: a VCO row is [min, max, center, gain, ss_max]"},
      {"\"timing\": [", "\"reconfig\": [[2, [20]], [3]], \"timing\": [",
       "small.pll.json:13:28: a reconfiguration record is [type, [counter, ...]]"},
      {"\"timing\": [", "\"reconfig\": [[2, [20], 1]], \"timing\": [",
       "small.pll.json:13:17: a reconfiguration record is [type, [counter, ...]]"},
      {"[900, 3000", "[0, 3000", "a VCO row needs 0 < min <= max"},
      {"[900, 3000", "[3001, 3000", "a VCO row needs 0 < min <= max"},
      {"\"pfd_max_period\": 50000", "\"pfd_max_period\": 1000", "pfd_min_period is above pfd_max_period"},
      {"{\"speed\": \"1\"", "{\"speed\": \"\"", "\"speed\" must not be empty"},
      {"{\"speed\": \"1\", ", "{", "a timing record for this speed grade is given twice"},
      {"\"type\": 0,", "\"type\": 0, \"x\": 1,", "small.pll.json:6:15: unknown key \"x\" in a PLL type"},
      {"\"timing\": [", "\"timing\": [], \"y\": [", "unknown key \"y\""},
      {"\"timing\": [", "\"reconfig\": [", "expected an array for a reconfiguration record"},
      {"\"version\": 1,", "\"version\": 1, \"z\": 1,", "small.pll.json:3:15: unknown key \"z\" in a PLL table file"},
      {"{\"speed\": \"1\", ", "{\"speed\": \"1\", \"w\": 1, ", "unknown key \"w\" in a timing record"},
      {"\"pfd_max_period\": 20000", "\"pfd_max_period\": 1000000001",
       "\"pfd_max_period\" must be between 0 and 1000000000"},
  };
  for (const auto& row : rows) {
    std::string text = k_table;
    // The first occurrence is the one replaced, so from has to be long enough to name the intended
    // place. The assertion below catches a row that no longer matches after an edit of k_table.
    const size_t at = text.find(row.from);
    ASSERT_NE(at, std::string::npos) << row.from;
    text.replace(at, std::string_view(row.from).size(), row.to);
    PLLC_PLL_MANAGER manager;
    std::string error;
    EXPECT_FALSE(manager.read_text(text, "small.pll.json", &error)) << row.to;
    EXPECT_NE(error.find(row.error), std::string::npos) << error;
    // A refused file must leave nothing behind, not even the types that were read before the error
    // was met.
    EXPECT_EQ(manager.find_basic_info("Dravon", 0), nullptr);
  }
  {  // a period of 1 ms, the longest one taken
    std::string text = k_table;
    // 23 is the length of the replaced text, "pfd_max_period": 20000 with its quotes. The last row
    // of the table above is this same edit with one picosecond more, and is refused.
    text.replace(text.find("\"pfd_max_period\": 20000"), 23, "\"pfd_max_period\": 1000000000");
    PLLC_PLL_MANAGER manager;
    std::string error;
    EXPECT_TRUE(manager.read_text(text, "small.pll.json", &error)) << error;
  }
  PLLC_PLL_MANAGER twice;
  std::string error;
  // The same text is read under two file names, so the clash is one of family. The message names
  // the file that was read first, to lead the reader to both.
  ASSERT_TRUE(twice.read_text(k_table, "a.pll.json", &error));
  EXPECT_FALSE(twice.read_text(k_table, "b.pll.json", &error));
  EXPECT_EQ(error, "b.pll.json: the PLL tables of this family were already read from a.pll.json");
}

// Each limit of a table file with a row on each side of it, and each field of the wrong kind: a
// one-type file with one timing record, changed in one place.
TEST(PllcTables, EveryLimitOnEachSide) {
  const std::string base =
      R"({"format": "korvan-pll-table", "version": 1, "family": "DRAVON", "types": [{"type": 0, "int": {}, )"
      R"("timing": [{"vco": [[900, 3000, 1500, 1000, 2900]]}]}]})";
  // Cuts out the single type object: from its opening brace up to the last two characters, the
  // bracket of the types list and the brace of the file. The last two rows use it to give a type
  // twice. The first 0 in it is the type number, which is what the very last row changes to 1.
  const std::string type = base.substr(base.find("{\"type\""), base.size() - 2 - base.find("{\"type\""));
  // Joins count copies of item with commas; a count of 0 gives an empty text.
  const auto repeated = [](const std::string& item, int count) {
    std::string list;
    for (int i = 0; i < count; ++i) list += (i ? ", " : "") + item;
    return list;
  };
  // Replaces the empty "int" part. The three defaults of 1 are needed because a type with a
  // bandwidth settings table is refused unless all of them are above 0, and that refusal would
  // hide the one under test.
  const auto bandwidth = [&](const std::string& rows) {
    return R"("int": {"charge_pump_current_default": 1, "loop_filter_resistor_default": 1, )"
           R"("loop_filter_capacitor_default": 1}, "bool": {"use_bandwidth_settings_table": true}, )"
           R"("bandwidth_settings": [)" + rows + "], ";
  };
  const struct {
    std::string from, to;
    std::string error;  // "" : taken
  } rows[] = {
      // Lists: at most 4096 entries, each 0 .. 2^31 - 1.
      {"\"int\": {}, ", "\"list\": {\"dpa_dividers\": [" + repeated("1", 4096) + "]}, ", ""},
      {"\"int\": {}, ", "\"list\": {\"dpa_dividers\": [" + repeated("1", 4097) + "]}, ",
       "\"dpa_dividers\" has more than 4096 entries"},
      {"\"int\": {}, ", "\"list\": {\"dpa_dividers\": [0, 2147483647]}, ", ""},
      {"\"int\": {}, ", "\"list\": {\"dpa_dividers\": [-1]}, ", "\"dpa_dividers\" must not be negative (found -1)"},
      {"\"int\": {}, ", "\"list\": {\"dpa_dividers\": [2147483648]}, ", "\"dpa_dividers\" must be between 0 and 2147483647"},
      {"\"int\": {}, ", "\"list\": {\"dpa_dividers\": 1}, ", "expected an array for \"dpa_dividers\", found an integer"},
      {"\"int\": {}, ", "\"list\": [], ", "expected an object for \"list\", found an array"},
      {"\"int\": {}, ", "\"double\": {\"bandwidth_low\": 1.7976931348623157e308}, ", ""},
      {"\"int\": {}, ", "\"double\": {\"bandwidth_low\": 1e999}, ", "\"bandwidth_low\""},
      {"\"int\": {}, ", "\"double\": {\"bandwidth_low\": -3}, ", ""},
      // Time delays need a resolution above 0.
      {"\"int\": {}, ", "\"int\": {\"time_delay_max\": 1, \"time_delay_resolution\": 1}, ", ""},
      {"\"int\": {}, ", "\"int\": {\"time_delay_max\": 1, \"time_delay_resolution\": 0}, ",
       "a PLL type with time delays needs a time_delay_resolution above 0"},
      {"\"int\": {}, ", "\"int\": {\"time_delay_max\": 0, \"time_delay_resolution\": 0}, ", ""},
      // A bandwidth row's loop divider lies within 1 .. 65536; the table holds at most 4096 rows.
      {"\"int\": {}, ", bandwidth("[1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]"), ""},
      {"\"int\": {}, ", bandwidth("[65536, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]"), ""},
      {"\"int\": {}, ", bandwidth("[0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]"),
       "the loop divider of a bandwidth settings row must lie within 1 .. 65536"},
      {"\"int\": {}, ", bandwidth("[65537, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]"),
       "the loop divider of a bandwidth settings row must lie within 1 .. 65536"},
      {"\"int\": {}, ", bandwidth(repeated("[8, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]", 4096)), ""},
      {"\"int\": {}, ", bandwidth(repeated("[8, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]", 4097)),
       "\"bandwidth_settings\" has more than 4096 rows"},
      {"\"int\": {}, ", bandwidth("[8, 1, 1, 1, -1, -1, -1, -1, -1, -1, -1]"), ""},
      {"\"int\": {}, ", bandwidth("[8, 1, 1, 1, 0, 0, 0, 0, 0, 0, -2]"),
       "a bandwidth settings row must be between -1 and 2147483647 (found -2)"},
      {"\"int\": {}, ", bandwidth("[8, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]").replace(0, 0, "\"x\": 1, "), "unknown key \"x\""},
      // Reconfiguration records: kinds 0 .. 4, each once, counters 0 .. 24.
      {"\"int\": {}, ", "\"reconfig\": [[0, []], [4, [0, 24]]], ", ""},
      {"\"int\": {}, ", "\"reconfig\": [[5, []]], ", "a reconfiguration type must be between 0 and 4 (found 5)"},
      {"\"int\": {}, ", "\"reconfig\": [[-1, []]], ", "a reconfiguration type must not be negative (found -1)"},
      {"\"int\": {}, ", "\"reconfig\": [[2, []], [2, [1]]], ", "reconfiguration type given twice"},
      {"\"int\": {}, ", "\"reconfig\": [[2, [25]]], ", "a scan-chain counter must be between 0 and 24 (found 25)"},
      // Timing records: at least one, a speed grade as a text.
      {"[{\"vco\": [[900, 3000, 1500, 1000, 2900]]}]", "[]", "a PLL type needs at least one timing record"},
      {"[{\"vco\"", "[{\"speed\": 1, \"vco\"", "expected a string for \"speed\", found an integer"},
      {"{\"vco\"", "{\"input_min_period\": 1000000000, \"input_max_period\": 1000000000, \"vco\"", ""},
      {"{\"vco\"", "{\"input_min_period\": 1000000001, \"vco\"", "\"input_min_period\" must be between 0 and 1000000000"},
      {"{\"vco\"", "{\"input_min_period\": 2, \"input_max_period\": 1, \"vco\"", "input_min_period is above input_max_period"},
      {"{\"vco\"", "{\"input_min_period\": 2, \"input_max_period\": 0, \"vco\"", ""},
      {"{\"vco\"", "{\"ss_spread_min_period\": 2, \"ss_spread_max_period\": 1, \"vco\"",
       "ss_spread_min_period is above ss_spread_max_period"},
      {"{\"vco\"", "{\"ss_spread_min_period\": 1, \"ss_spread_max_period\": 1, \"vco\"", ""},
      {"[[900, 3000,", "[[1, 1,", ""},
      {"[[900, 3000,", "[[1000000000, 1000000000,", ""},
      {"[[900, 3000,", "[[1000000001, 1000000001,", "a VCO row must be between 0 and 1000000000"},
      // The file's own fields, and the types: 0 .. 17, each once.
      {"\"format\": \"korvan-pll-table\"", "\"format\": 1", "expected a string for \"format\", found an integer"},
      {"\"version\": 1", "\"version\": \"1\"", "expected an integer for \"version\", found a string"},
      {"\"version\": 1", "\"version\": 0", "unsupported version 0"},
      {"\"family\": \"DRAVON\"", "\"family\": 1", "expected a string for \"family\", found an integer"},
      {"\"types\": [", "\"typs\": [", "unknown key \"typs\""},
      {"{\"type\": 0,", "{\"type\": 17,", ""},
      {"{\"type\": 0,", "{\"type\": -1,", "\"type\" must not be negative (found -1)"},
      {type, type + ", " + type, "PLL type 0 given twice"},
      {type, type + ", " + std::string(type).replace(type.find('0'), 1, "1"), ""},
  };
  for (const auto& row : rows) {
    // Some rows hold over four thousand entries, so the trace is cut to its first 160 characters.
    SCOPED_TRACE(row.to.substr(0, 160));
    std::string text = base;
    const size_t at = text.find(row.from);
    ASSERT_NE(at, std::string::npos) << row.from;
    text.replace(at, row.from.size(), row.to);
    PLLC_PLL_MANAGER manager;
    std::string error;
    // An empty expected error means that the file must be taken, so one comparison covers both
    // kinds of row.
    EXPECT_EQ(manager.read_text(text, "limits.pll.json", &error), row.error.empty()) << error;
    if (!row.error.empty()) {
      EXPECT_EQ(error.rfind("limits.pll.json:1:", 0), 0u) << error;
      EXPECT_NE(error.find(row.error), std::string::npos) << error;
    }
  }
}

// A timing record holds one VCO row per post-scale value: as many rows as the largest post-scale
// counter, and one row where the type has no post-scale counter (0).
TEST(PllcTables, VcoRowsFollowThePostScaleCount) {
  // The zero maximum is the special case: it still needs one VCO row, the same as a maximum of 1.
  const struct {
    int post_scale_max;
    int rows;
    bool taken;
  } cases[] = {{0, 1, true}, {0, 0, false}, {0, 2, false}, {1, 1, true}, {1, 2, false}, {2, 2, true},
               {2, 1, false}, {2, 3, false}, {16, 16, true}, {16, 15, false}, {16, 17, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.post_scale_max) + " / " + std::to_string(c.rows));
    std::string vco;
    // The rows are identical on purpose. Their contents are valid, so only their number can cause
    // a refusal.
    for (int i = 0; i < c.rows; ++i) vco += std::string(i ? ", " : "") + "[900, 3000, 1500, 1000, 2900]";
    const std::string text = R"({"format": "korvan-pll-table", "version": 1, "family": "DRAVON", "types": [{"type": 0,
  "int": {"vco_post_scale_counter_max": )" + std::to_string(c.post_scale_max) +
                             R"(}, "timing": [{"vco": [)" + vco + "]}]}]}\n";
    PLLC_PLL_MANAGER manager;
    std::string error;
    EXPECT_EQ(manager.read_text(text, "rows.pll.json", &error), c.taken) << error;
    if (!c.taken) {
      const size_t column = text.find("\"vco\": [") + 7 - text.find('\n');  // the list's bracket, 1-based
      EXPECT_EQ(error, "rows.pll.json:2:" + std::to_string(column) + ": \"vco\" needs one row per VCO post-scale value (" +
                           std::to_string(std::max(1, c.post_scale_max)) + ")");
    }
  }
}

// A type whose loop values come from a bandwidth settings table gets every one of them above 0: from
// the rows (C negative for any, then the default) or from the defaults. Each value of 0 is refused at
// the row or the type; 1 is taken.
TEST(PllcTables, ABandwidthTableGivesLoopValuesAboveZero) {
  const std::string with_table = [] {
    std::string text = k_table;
    const std::string at = "\"charge_pump_current_default\": 10, ";
    text.replace(text.find(at), at.size(),
                 "\"charge_pump_current_default\": 1, \"loop_filter_resistor_default\": 1, "
                 "\"loop_filter_capacitor_default\": 1, ");
    const std::string timing = "\"timing\": [";
    text.replace(text.find(timing), timing.size(),
                 "\"bool\": {\"use_bandwidth_settings_table\": true},\n   \"bandwidth_settings\": [[8, 1, 1, -1, 0, 0, "
                 "0, 0, 0, 0, 0], [8, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]],\n   " + timing);
    return text;
  }();
  const struct {
    const char* from;
    const char* to;
    const char* error;  // "" : taken
  } rows[] = {
      {"", "", ""},
      {"[8, 1, 1, -1,", "[8, 0, 1, -1,", "small.pll.json:14:27: I and R of a bandwidth settings row must be above 0"},
      {"[8, 1, 1, -1,", "[8, 1, 0, -1,", "small.pll.json:14:27: I and R of a bandwidth settings row must be above 0"},
      {"[8, 1, 1, 1,", "[8, 1, 1, 0,", "C of a bandwidth settings row is above 0, or negative for any"},
      {"0, 0, 0, 0, 0], [8", "0, 0, 0, 0], [8", "small.pll.json:14:27: a bandwidth settings row is [loop divider, I, R, C"},
      {"0, 0, 0, 0, 0], [8", "0, 0, 0, 0, 0, 0], [8", "small.pll.json:14:27: a bandwidth settings row is [loop divider, I, R, C"},
      {"\"charge_pump_current_default\": 1", "\"charge_pump_current_default\": 0",
       "small.pll.json:6:3: a PLL type with a bandwidth settings table needs charge_pump_current_default, "
       "loop_filter_resistor_default and loop_filter_capacitor_default above 0"},
      {"\"loop_filter_resistor_default\": 1", "\"loop_filter_resistor_default\": 0", "needs charge_pump_current_default"},
      {"\"loop_filter_capacitor_default\": 1", "\"loop_filter_capacitor_default\": 0", "needs charge_pump_current_default"},
  };
  for (const auto& row : rows) {
    std::string text = with_table;
    // The first row has nothing to replace and reads the table unchanged, which shows that the
    // rows below fail because of their own edit.
    if (*row.from != '\0') {
      const size_t at = text.find(row.from);
      ASSERT_NE(at, std::string::npos) << row.from;
      text.replace(at, std::string_view(row.from).size(), row.to);
    }
    PLLC_PLL_MANAGER manager;
    std::string error;
    EXPECT_EQ(manager.read_text(text, "small.pll.json", &error), *row.error == '\0') << row.to << ": " << error;
    if (*row.error != '\0') EXPECT_NE(error.find(row.error), std::string::npos) << error;
  }
}

// A query the tables cannot answer says what they lack.
TEST(PllcInfo, AnUnansweredQuerySaysWhatTheTablesLack) {
  // One manager holds the tables of two families, so a migration part can be of another family
  // than the part itself.
  PLLC_PLL_MANAGER manager;
  std::string error;
  ASSERT_TRUE(manager.read_text(k_table, "small.pll.json", &error)) << error;
  std::string yuldrin = k_table;
  yuldrin.replace(yuldrin.find("DRAVON"), 6, "YULDRIN");
  // Gives the first timing record a speed grade of its own. The Yuldrin table then has records for
  // grades 3 and 1 and none without a grade, so there is nothing to fall back to: grades 4 and 2
  // and an absent grade fail, while 1 is answered.
  yuldrin.replace(yuldrin.find("{\"input_min_period\""), 1, "{\"speed\": \"3\", ");
  ASSERT_TRUE(manager.read_text(yuldrin, "other.pll.json", &error)) << error;
  const struct {
    const char* what;
    const char* family;
    int type;
    std::optional<std::string> speed;
    const char* migration_family;  // null: no migration part
    std::string why;               // "" when answered
  } rows[] = {
      {"answered", "Dravon", 0, std::nullopt, nullptr, ""},
      {"no tables of the family", "Quor", 0, std::nullopt, nullptr, "there are no PLL tables of the family Quor"},
      {"no table of the type", "Dravon", 15, std::nullopt, nullptr, "the Dravon PLL tables hold no PLL type GPLL (15)"},
      {"a type without a name", "Dravon", 12, std::nullopt, nullptr, "the Dravon PLL tables hold no PLL type 12"},
      {"the speed grade's timing", "Yuldrin", 0, "4", nullptr,
       "the Yuldrin PLL tables of PLL type ENHANCED (0) have no timing for speed grade 4"},
      {"a speed grade with its own timing", "Yuldrin", 0, "1", nullptr, ""},
      {"the speed grade's timing, none given", "Yuldrin", 0, std::nullopt, nullptr,
       "the Yuldrin PLL tables of PLL type ENHANCED (0) have no timing for speed grade (none)"},
      {"a migration part's family", "Dravon", 0, std::nullopt, "Pelgar",
       "for the migration part Y, there are no PLL tables of the family Pelgar"},
      {"a migration part's timing", "Dravon", 0, std::nullopt, "Yuldrin",
       "the Yuldrin PLL tables of PLL type ENHANCED (0) have no timing for speed grade 2"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    PLLC_PLL_QUERY query;
    query.m_type = row.type;
    query.m_family = row.family;
    query.m_speed_grade = row.speed;
    // The migration part has speed grade 2. In the Dravon table that would fall back to the
    // default record; in the Yuldrin one it finds no timing.
    if (row.migration_family != nullptr) query.add_migration_part(row.migration_family, "Y", "2", nullptr);
    PLLC_PLL_INFO info;
    // A query that succeeds must not write the reason, so the marker has to survive it.
    std::string why = "untouched";
    EXPECT_EQ(manager.init_pll_info(&info, query, true, &why), row.why.empty());
    EXPECT_EQ(why, row.why.empty() ? "untouched" : row.why);
  }
}

TEST(PllcInfo, SpeedGradeRecordsAndMigrationNarrowTheLimits) {
  // The default record allows a PFD period up to 50000 ps and the record of grade 1 only up to
  // 20000.
  EXPECT_EQ(small_info().get_timing_info().get_pfd_max_period(), 50000);
  EXPECT_EQ(small_info("1").get_timing_info().get_pfd_max_period(), 20000);
  EXPECT_EQ(small_info("1").get_timing_info().get_vco_min_period(1), 800);
  EXPECT_EQ(small_info("7").get_timing_info().get_vco_min_period(1), 900);  // no record: the default one

  PLLC_PLL_QUERY query;
  query.m_type = 0;
  query.m_family = "Dravon";
  query.m_speed_grade = "1";
  // The migration part gives no speed grade and so gets the default record, with a smallest VCO
  // period of 900 ps against 800 for grade 1. For a minimum the larger value is the stricter one,
  // for a maximum the smaller: 900 and 20000 result.
  query.add_migration_part("Dravon", "X", nullptr, &query.m_opcond);
  PLLC_PLL_INFO info;
  ASSERT_TRUE(small_manager().init_pll_info(&info, query, true));
  EXPECT_EQ(info.get_timing_info().get_vco_min_period(1), 900);  // the stricter of both
  EXPECT_EQ(info.get_timing_info().get_pfd_max_period(), 20000);
  // With false the migration parts are left out, and the limits are again those of grade 1 alone.
  ASSERT_TRUE(small_manager().init_pll_info(&info, query, false));
  EXPECT_EQ(info.get_timing_info().get_vco_min_period(1), 800);
  query.add_migration_part("Pelgar", "Y", "1", nullptr);  // a family the tables lack
  // One migration part that cannot be resolved fails the whole query. The information was valid
  // before the call and must not stay so with its old limits.
  EXPECT_FALSE(small_manager().init_pll_info(&info, query, true));
  EXPECT_FALSE(info.is_valid());

  const char* family = nullptr;
  const char* part = nullptr;
  // The part was added with a null speed grade. Starting from a text shows that the null is
  // written to the caller and not merely left alone.
  const char* speed = "unchanged";
  ASSERT_TRUE(query.get_migration_part_info(0, &family, &part, &speed));
  EXPECT_STREQ(family, "Dravon");
  EXPECT_STREQ(part, "X");
  EXPECT_EQ(speed, nullptr);
  // There are two parts, 0 and 1, so index 2 is the first one out of range and returns false.
  EXPECT_FALSE(query.get_migration_part_info(2, &family, &part, &speed));
  // The reset clears the family and type as well as the migration parts.
  query.reset_query();
  EXPECT_FALSE(query.is_set());
  EXPECT_EQ(query.get_number_of_migration_parts(), 0u);

  // The SPE limit: the information's own overrides the shared one without changing it.
  PLLC_PLL_INFO a = small_info();
  // The table gives no such limit, so the unset marker is returned rather than 0.
  EXPECT_EQ(a.get_effective_spe_ratio_constant_x(), PLLC_UNSET_DOUBLE);
  a.set_spe_ratio_constant_x(0.125);
  EXPECT_EQ(a.get_effective_spe_ratio_constant_x(), 0.125);
  EXPECT_EQ(small_info().get_effective_spe_ratio_constant_x(), PLLC_UNSET_DOUBLE);
}

// The first settings in the solver's order of preference, found by walking every N, K and M.
struct BRUTE_RESULT {
  // n divides the input, m multiplies it in the loop, and k is the VCO post-scale.
  int n = 0, m = 0, k = 0;
  // One output count for each requested output, in the order of the request.
  std::vector<std::int64_t> counts;
};
// Written apart from the solver, as plain nested loops over the table's limits. Pass 0 tries only
// the preferred M values over every N and K, pass 1 the others, so a preferred M with a large N
// wins over any other M with a small one. The first setting that serves all outputs is returned,
// which makes the loop order part of the expected answer.
std::optional<BRUTE_RESULT> brute_force(const PLLC_PLL_INFO& info, const PLLC_PLL_REQUEST& request) {
  const PLLC_PLL_BASIC_INFO& b = *info.get_basic_info();
  const PLLC_PLL_TIMING_INFO& t = info.get_timing_info();
  const std::int64_t p = request.m_input_period_ps;
  for (int pass = 0; pass < 2; ++pass) {
    for (int n = 1; n <= b.get_n_counter_max(); ++n) {
      // The phase detector sees N input periods. With an input of 12500 ps N may go up to 4, which
      // gives exactly 50000 ps; 5 would be too slow.
      if (p * n < t.get_pfd_min_period() || p * n > t.get_pfd_max_period()) continue;
      // A type without a post-scale counter has a maximum of 0 and still needs one turn, with K as
      // 1.
      for (int k = 1; k <= std::max(1, b.get_vco_post_scale_counter_max()); ++k) {
        for (int m = b.get_m_counter_min(); m <= b.get_m_counter_max(); ++m) {
          const bool preferred = m >= b.get_m_counter_preferred_min() && m <= b.get_m_counter_preferred_max();
          if (preferred != (pass == 0)) continue;
          // M is split into two halves and the larger one has its own limit. For the small table
          // that is 20, so M 40 just passes.
          if ((m + 1) / 2 > b.get_m_counter_high_low_max()) continue;
          // Kept as a fraction so that a period at a limit is judged exactly. An input of 10000 ps
          // with N 1, M 6 and K 1 gives 5000/3 ps, inside 900 to 3000.
          const BIG_FRACTION vco = BIG_FRACTION(p * n) / BIG_FRACTION(static_cast<std::int64_t>(m) * k);
          if (vco < BIG_FRACTION(t.get_vco_min_period(k)) || vco > BIG_FRACTION(t.get_vco_max_period(k))) continue;
          // Made anew for each M, so the counts collected before an output failed are dropped with
          // it.
          BRUTE_RESULT r{n, m, k, {}};
          bool ok = true;
          for (const PLLC_OUTPUT_REQUEST& out : request.m_outputs) {
            // f_out = f_in x M / (N x C) = f_in x mul / div  =>  C = M x div / (N x mul)
            const BIG_FRACTION c = BIG_FRACTION(m) * BIG_FRACTION(out.m_divide_by, out.m_multiply_by) / BIG_FRACTION(n);
            // The count has to be whole and within 1 to 16. The larger half may be at most 6,
            // which in effect stops counts at 12: for 13 it would be 7.
            if (c.denominator() != 1 || c.numerator() < 1 || c.numerator() > b.get_output_counter_max() ||
                (c.numerator() + 1) / 2 > b.get_output_counter_high_low_max()) {
              ok = false;
              break;
            }
            r.counts.push_back(c.numerator());
          }
          if (ok) return r;
        }
      }
    }
  }
  return std::nullopt;
}

// Solves every pair of input period and ratio set twice, with pllc_solve and with the walk above,
// and compares whether there is an answer and, if so, the very same N, M, post-scale and counts.
// The settings are then turned into properties to check that the ratios come out exactly.
TEST(PllcSolve, AgreesWithBruteForceOnFeasibilityAndExactFrequencies) {
  const PLLC_PLL_INFO info = small_info();
  // Inputs of 10 ns, 8 ns, 12.5 ns and 3 ns against ratios up to three outputs.
  const std::int64_t periods[] = {10000, 8000, 12500, 3000, 7000};
  const std::vector<std::vector<std::pair<int, int>>> ratio_sets = {
      {{1, 1}},          {{2, 1}},         {{3, 2}},          {{1, 1}, {1, 2}},   {{5, 4}, {5, 8}, {5, 2}},
      {{7, 3}},          {{3, 1}, {1, 3}}, {{13, 1}},         {{2, 3}, {4, 9}},   {{1, 16}},
      {{1, 17}},         {{11, 7}},        {{4, 1}, {2, 1}, {1, 1}}, {{6, 5}, {3, 5}, {2, 5}}, {{9, 4}, {3, 4}}};
  int solved = 0;
  int unsolved = 0;
  int odd_counts = 0;
  for (const std::int64_t period : periods) {
    for (const auto& ratios : ratio_sets) {
      PLLC_PLL_REQUEST request;
      request.m_input_period_ps = period;
      // The third value is the phase shift, 0 throughout, because brute_force does not look at
      // phases.
      for (const auto& [mul, div] : ratios) request.m_outputs.push_back({mul, div, 0});
      const std::optional<BRUTE_RESULT> expected = brute_force(info, request);
      // Starts without taps; on success the solver has put in one for each requested output, in
      // request order.
      PLLC_PLL pll(0, 0);
      const PLLC_SOLVE_RESULT result = pllc_solve(info, request, &pll);
      SCOPED_TRACE(testing::Message() << "period " << period << " first ratio " << ratios[0].first << "/" << ratios[0].second);
      // The brute force does not know the output limits, so such a case has no answer to compare.
      // It happens for an input of 3000 ps and the ratio 13/1: about 231 ps, below the 500 ps
      // minimum.
      if (result == PLLC_SOLVE_RESULT::OUTPUT_OUT_OF_RANGE) continue;  // checked before any search
      // Fatal, because the lines below read the expected settings, which exist only when both
      // sides found an answer.
      ASSERT_EQ(result == PLLC_SOLVE_RESULT::OK, expected.has_value());
      if (!expected) {
        ++unsolved;
        continue;
      }
      ++solved;
      EXPECT_EQ(pll.m_n, expected->n);
      EXPECT_EQ(pll.m_m, expected->m);
      EXPECT_EQ(pll.m_vco_post_scale, expected->k);
      PLLC_PLL_PROP prop(static_cast<int>(ratios.size()));
      // The settings do not contain the input period, so it has to be set before the properties
      // are worked out.
      prop.m_input_period = static_cast<int>(period);
      prop.set_properties_from_internals(pll);
      ASSERT_TRUE(prop.m_valid);
      for (size_t i = 0; i < ratios.size(); ++i) {
        EXPECT_EQ(pll.m_taps[i].m_count, expected->counts[i]);
        EXPECT_EQ(pll.m_taps[i].m_high + pll.m_taps[i].m_low, expected->counts[i]);  // bypassed: 1 + 0
        EXPECT_EQ(pll.m_taps[i].m_bypass, expected->counts[i] == 1);
        // A count is split with the larger half high.
        if (!pll.m_taps[i].m_bypass) {
          // A count of 5 gives 3 high and 2 low, one of 6 gives 3 and 3. Bypassed outputs are left
          // out, since their halves are fixed at 1 and 0.
          EXPECT_EQ(pll.m_taps[i].m_high, (expected->counts[i] + 1) / 2);
          odd_counts += expected->counts[i] % 2;
        }
        // The output frequency is exactly the input's times the ratio.
        const BIG_FRACTION want(ratios[i].first, ratios[i].second);
        EXPECT_EQ(BIG_FRACTION(prop.m_outputs[i].m_multiply_by, prop.m_outputs[i].m_divide_by), want);
        // The period is compared as an exact quotient, so an input of 10000 ps at 3/2 must give
        // 20000/3 ps and not a rounded number.
        EXPECT_EQ(prop.m_outputs[i].m_period, BIG_TIME(period, BIG_TIME::UNIT_PS) / want);
      }
    }
  }
  EXPECT_GT(solved, 20);  // the table of cases reaches both answers
  EXPECT_GT(unsolved, 3);
  EXPECT_GT(odd_counts, 0);
}

// The rows follow the order of the checks: the form of the request first, then the input period,
// then each output period, and the search last. A request with several faults gets the result of
// the earliest check.
TEST(PllcSolve, RefusedRequests) {
  const PLLC_PLL_INFO info = small_info();
  // For the ratios 1, 1/2 and 1/4 of 10 ns, the third count is 4M/N and may be at most 12, so M/N
  // is at most 3. The VCO period is then at least 3333 ps with post-scale 1 (limit 3000) and 1667
  // ps with post-scale 2 (limit 1500), which leaves no solution.
  const struct {
    std::int64_t period;
    std::vector<PLLC_OUTPUT_REQUEST> outputs;
    PLLC_SOLVE_RESULT result;
  } rows[] = {
      {10000, {}, PLLC_SOLVE_RESULT::BAD_REQUEST},
      {10000, {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}}, PLLC_SOLVE_RESULT::BAD_REQUEST},  // 4 outputs, 3 counters
      {10000, {{0, 1, 0}}, PLLC_SOLVE_RESULT::BAD_REQUEST},
      {10000, {{1, -2, 0}}, PLLC_SOLVE_RESULT::BAD_REQUEST},
      {0, {{1, 1, 0}}, PLLC_SOLVE_RESULT::BAD_REQUEST},
      {999, {{1, 1, 0}}, PLLC_SOLVE_RESULT::INPUT_OUT_OF_RANGE},
      {100001, {{1, 1, 0}}, PLLC_SOLVE_RESULT::INPUT_OUT_OF_RANGE},
      {1000, {{3, 1, 0}}, PLLC_SOLVE_RESULT::OUTPUT_OUT_OF_RANGE},  // 333 ps, below the 500 ps limit
      {1000, {{1, 1, 0}, {3, 1, 0}}, PLLC_SOLVE_RESULT::OUTPUT_OUT_OF_RANGE},
      {10000, {{1, 1, 0}, {1, 2, 0}, {1, 4, 0}}, PLLC_SOLVE_RESULT::NO_SOLUTION},  // C up to 12 cannot reach the VCO
      {10000, {{1, 1, 0}, {1, 2, 0}}, PLLC_SOLVE_RESULT::OK},
      {1000, {{2, 1, 0}}, PLLC_SOLVE_RESULT::NO_SOLUTION},  // 500 ps is within the output limit, not the VCO's
      // Input periods are 32-bit; the range check comes after.
      {-1, {{1, 1, 0}}, PLLC_SOLVE_RESULT::BAD_REQUEST},
      {2147483647, {{1, 1, 0}}, PLLC_SOLVE_RESULT::INPUT_OUT_OF_RANGE},
      {2147483648, {{1, 1, 0}}, PLLC_SOLVE_RESULT::BAD_REQUEST},
      {1000, {{1, 1, 0}}, PLLC_SOLVE_RESULT::OK},  // the input's lower limit is within range
      {100000, {{1, 1, 0}}, PLLC_SOLVE_RESULT::NO_SOLUTION},  // and its upper one: PFD too slow
      // A ratio is 32-bit in lowest terms: 2^31 / 2 is 2^30.
      {10000, {{2147483647, 1, 0}}, PLLC_SOLVE_RESULT::OUTPUT_OUT_OF_RANGE},
      {10000, {{2147483648, 1, 0}}, PLLC_SOLVE_RESULT::BAD_REQUEST},
      {10000, {{2147483648, 2, 0}}, PLLC_SOLVE_RESULT::OUTPUT_OUT_OF_RANGE},
      {10000, {{1, 2147483648, 0}}, PLLC_SOLVE_RESULT::BAD_REQUEST},
      {10000, {{1, 2147483647, 0}}, PLLC_SOLVE_RESULT::NO_SOLUTION},  // no output maximum: only the counters refuse
      {1000, {{2, 1, 0}, {2, 1, 0}, {2, 1, 0}}, PLLC_SOLVE_RESULT::NO_SOLUTION},  // three outputs, three counters
  };
  for (const auto& row : rows) {
    PLLC_PLL_REQUEST request{row.period, row.outputs};
    PLLC_PLL pll(0, 0);
    EXPECT_EQ(pllc_solve(info, request, &pll), row.result) << row.period << " " << row.outputs.size();
  }
  PLLC_PLL pll(0, 0);
  // A default information has no tables behind it and is refused as a bad request, although the
  // request itself is in order.
  EXPECT_EQ(pllc_solve(PLLC_PLL_INFO(), PLLC_PLL_REQUEST{10000, {{1, 1, 0}}}, &pll), PLLC_SOLVE_RESULT::BAD_REQUEST);
}

// Variants of the small table: listed M values, and no bound on the counters' halves.
PLLC_PLL_INFO variant_info(const char* from, const char* to) {
  // Keeps every variant's manager until the program ends, because the information returned below
  // is used after this function is left. Through unique_ptr the managers themselves stay in place
  // when the vector grows.
  static std::vector<std::unique_ptr<PLLC_PLL_MANAGER>> managers;
  std::string text = k_table;
  // Replaces the first occurrence only. The file is then parsed like any other, so a variant has
  // to satisfy the table checks too.
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  text.replace(at, std::string_view(from).size(), to);
  managers.push_back(std::make_unique<PLLC_PLL_MANAGER>());
  std::string error;
  EXPECT_TRUE(managers.back()->read_text(text, "variant.pll.json", &error)) << error;
  PLLC_PLL_QUERY query;
  query.m_type = 0;
  query.m_family = "Dravon";
  PLLC_PLL_INFO info;
  EXPECT_TRUE(managers.back()->init_pll_info(&info, query, true));
  return info;
}

TEST(PllcSolve, ListedValuesAndUnboundedHalves) {
  // With N 1 only M 1 makes a 2 ns input's VCO: 6 from the list (preferred) runs it too fast.
  const PLLC_PLL_INFO listed =
      variant_info("\"double\": {", "\"list\": {\"m_counter_values\": [6, 1], \"n_counter_values\": [1]}, \"double\": {");
  PLLC_PLL pll(0, 0);
  // With N fixed at 1, M 6 would give a VCO period of 2000 / 6 = 333 ps, below the minimum of 900.
  // M 1 gives 2000 ps and is taken although it lies outside the preferred range.
  ASSERT_EQ(pllc_solve(listed, PLLC_PLL_REQUEST{2000, {{1, 1, 0}}}, &pll), PLLC_SOLVE_RESULT::OK);
  EXPECT_EQ(pll.m_m, 1);
  // The same list with a 10 ns input: M 6 gives 1667 ps, so the preferred value is used.
  ASSERT_EQ(pllc_solve(listed, PLLC_PLL_REQUEST{10000, {{1, 1, 0}}}, &pll), PLLC_SOLVE_RESULT::OK);
  EXPECT_EQ(pll.m_m, 6);
  // A half maximum of 0 sets no bound: a 6 ns input needs C0 2 for its VCO, so 1/8 of it takes C1 16.
  const PLLC_PLL_INFO unbounded = variant_info("\"output_counter_high_low_max\": 6", "\"output_counter_high_low_max\": 0");
  // The second count is 8M/N, at most 16, so M/N is at most 2; the VCO limit of 3000 ps asks for
  // at least 2. That leaves the counts 2 and 16, and 16 splits into 8 and 8.
  ASSERT_EQ(pllc_solve(unbounded, PLLC_PLL_REQUEST{6000, {{1, 1, 0}, {1, 8, 0}}}, &pll), PLLC_SOLVE_RESULT::OK);
  EXPECT_EQ(pll.m_taps[1].m_high, 8);
  EXPECT_EQ(pll.m_taps[1].m_low, 8);
  // With the original limit of 6 for a half, the 8 that this request needs is refused and nothing
  // else fits.
  EXPECT_EQ(pllc_solve(small_info(), PLLC_PLL_REQUEST{6000, {{1, 1, 0}, {1, 8, 0}}}, &pll), PLLC_SOLVE_RESULT::NO_SOLUTION);
}

// An output maximum: an output period at the bound is requested, one past it is out of range.
TEST(PllcSolve, OutputPeriodMaximum) {
  // A maximum of 0 in the small table means no limit. Here it is 20000 ps, and the first two rows
  // lie at the limit and well past it; the third passes it by 2 ps through the input period.
  const PLLC_PLL_INFO bounded = variant_info("\"output_max_period\": 0", "\"output_max_period\": 20000");
  const struct {
    std::int64_t period;
    std::pair<int, int> ratio;
    PLLC_SOLVE_RESULT result;
  } rows[] = {
      {10000, {1, 2}, PLLC_SOLVE_RESULT::OK},                   // 20 ns
      {10000, {1, 3}, PLLC_SOLVE_RESULT::OUTPUT_OUT_OF_RANGE},  // 30 ns
      {10001, {1, 2}, PLLC_SOLVE_RESULT::OUTPUT_OUT_OF_RANGE},  // 20.002 ns
  };
  for (const auto& row : rows) {
    PLLC_PLL pll(0, 0);
    EXPECT_EQ(pllc_solve(bounded, PLLC_PLL_REQUEST{row.period, {{row.ratio.first, row.ratio.second, 0}}}, &pll),
              row.result)
        << row.period << " x " << row.ratio.first << "/" << row.ratio.second;
  }
}

// A migration part narrows each bound to the stricter one; a bound of 0 (none) on either side
// leaves the other.
TEST(PllcInfo, MigrationKeepsTheBoundThatIsSet) {
  // Static, as is the result of reading below, so the tables are read once even if the test body
  // runs again in the same process.
  static PLLC_PLL_MANAGER manager;
  std::string text = k_table;
  // The start of the grade 1 record, used to find the place for a new record in front of it.
  const std::string record = R"({"speed": "1", "pfd_max_period": 20000,)";
  const size_t at = text.find(record);
  ASSERT_NE(at, std::string::npos);
  // The grade 2 record states its maxima as 0, which means no limit, so it can take the side of
  // the unbounded partner in the rows below.
  text.insert(at, R"({"speed": "2", "pfd_max_period": 0, "input_max_period": 0,)"
                  R"( "vco": [[800, 3000, 1500, 1000, 2900], [400, 1500, 800, 1000, 1450]]},)" "\n     ");
  std::string error;
  // A second read into the same manager would be refused, since the family is already there.
  // Keeping the first result static avoids that.
  static const bool read = manager.read_text(text, "migration.pll.json", &error);
  ASSERT_TRUE(read) << error;
  // A record does not inherit what it leaves out from the default record: grade 1 gives no input
  // maximum, so together with grade 2 there is none. Grade 7 has no record and gets the default
  // one, with 50000 and 100000. Grades 1 and 7 therefore combine to 20000 and 100000.
  const struct {
    const char* own;
    const char* other;
    int pfd_max;
    int input_max;
  } rows[] = {
      {"1", "2", 20000, 0},       // the other sets no PFD or input maximum
      {"2", "1", 20000, 0},       // the own sets none
      {"2", "2", 0, 0},           // neither
      {"1", "7", 20000, 100000},  // the default record's
      {"2", "7", 50000, 100000},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.own) + " with " + row.other);
    PLLC_PLL_QUERY query;
    query.m_type = 0;
    query.m_family = "Dravon";
    query.m_speed_grade = row.own;
    query.add_migration_part("Dravon", "X", row.other, nullptr);
    PLLC_PLL_INFO info;
    ASSERT_TRUE(manager.init_pll_info(&info, query, true));
    EXPECT_EQ(info.get_timing_info().get_pfd_max_period(), row.pfd_max);
    EXPECT_EQ(info.get_timing_info().get_input_max_period(), row.input_max);
  }
}

// The bandwidth kind: low up to and at the low limit, medium up to and at the medium one, high above.
TEST(PllcProp, BandwidthKindAtItsLimits) {
  // The bandwidth of one fixed setting is measured first, and the table's limits are then placed
  // exactly at it or one step beside it, rather than looking for settings that hit given limits.
  const PLLC_PLL_INFO info = small_info();
  PLLC_PLL pll(1, 3);
  pll.m_basic = info.get_basic_info();
  pll.m_timing = info.get_timing_info();
  pll.m_m = 12;
  pll.m_n = 2;
  pll.m_vco_post_scale = 1;
  pll.m_charge_pump_current = 10;
  pll.m_loop_filter_r = 2000000;
  pll.m_taps[0] = {0, 3, 2, 1, 0, 0, false, false, -1, 0};
  // Derives the tap's count, 5, from its halves 3 and 2. It has to be called again whenever the
  // halves change, before the properties are computed.
  pll.set_output_counts_from_high_low();
  PLLC_PLL_PROP prop(1);
  prop.m_input_period = 12000;
  prop.set_properties_from_internals(pll);
  ASSERT_TRUE(prop.m_valid);
  const double b = prop.m_bandwidth;
  const auto kind_with = [&](double low, double medium) {
    char text[128];
    // 17 significant digits are enough for a double to survive the way through text unchanged.
    // With fewer, the limit read back could differ from b and the cases of equality would test
    // nothing.
    std::snprintf(text, sizeof text, "\"bandwidth_low\": %.17g, \"bandwidth_medium\": %.17g", low, medium);
    const PLLC_PLL_INFO variant = variant_info("\"bandwidth_low\": 100000, \"bandwidth_medium\": 1000000", text);
    // Only the type's table is exchanged. The loop settings stay the same, so the bandwidth stays
    // b and just its classification can change.
    PLLC_PLL again = pll;
    again.m_basic = variant.get_basic_info();
    PLLC_PLL_PROP p(1);
    p.m_input_period = 12000;
    p.set_properties_from_internals(again);
    return p.m_bandwidth_type;
  };
  EXPECT_EQ(kind_with(b, 2 * b), 0);
  // nextafter gives the closest double below b, so b lies above the low limit by the smallest
  // possible step and becomes medium. The last line does the same at the medium limit.
  EXPECT_EQ(kind_with(std::nextafter(b, 0.0), 2 * b), 1);
  EXPECT_EQ(kind_with(b / 2, b), 1);
  EXPECT_EQ(kind_with(b / 2, std::nextafter(b, 0.0)), 2);
}

// With prefer_post_scale_counter_to_be_engaged the larger post-scale is tried first for each N;
// without it the smaller. (10 ns in, 10 ns out: M 6 in either case, VCO 1667 or 833 ps.)
TEST(PllcSolve, PostScalePreference) {
  const PLLC_PLL_INFO preferring =
      variant_info("\"double\": {", "\"bool\": {\"prefer_post_scale_counter_to_be_engaged\": true}, \"double\": {");
  // Both post-scales give a VCO period within their own row, so it is the preference alone that
  // decides. N and M must not be affected by it.
  for (const auto& [info, post_scale] : {std::pair{small_info(), 1}, std::pair{preferring, 2}}) {
    PLLC_PLL pll(0, 0);
    ASSERT_EQ(pllc_solve(info, PLLC_PLL_REQUEST{10000, {{1, 1, 0}}}, &pll), PLLC_SOLVE_RESULT::OK);
    EXPECT_EQ(pll.m_vco_post_scale, post_scale);
    EXPECT_EQ(pll.m_m, 6);
    EXPECT_EQ(pll.m_n, 1);
  }
}

// An output's initial count may reach output_counter_initial_max, not pass it: half a period late
// at M 6 needs 3 whole VCO periods (initial 4), which a maximum of 4 takes and one of 3 does not.
TEST(PllcSolve, InitialCountMaximum) {
  const struct {
    const char* max;
    bool m_six;
  } rows[] = {{"4", true}, {"3", false}};
  for (const auto& row : rows) {
    // Replaces the table's 8 by the maximum of this row.
    const std::string bound = std::string("\"output_counter_initial_max\": ") + row.max;
    const PLLC_PLL_INFO info = variant_info("\"output_counter_initial_max\": 8", bound.c_str());
    PLLC_PLL pll(0, 0);
    ASSERT_EQ(pllc_solve(info, PLLC_PLL_REQUEST{10000, {{1, 1, 5000}}}, &pll), PLLC_SOLVE_RESULT::OK) << row.max;
    // At M 6 the VCO period is 1667 ps, so 5000 ps are three of them, and an initial count starts
    // from 1: 1 + 3 = 4. Under a maximum of 3 the solver must go on to another M and still
    // succeed.
    EXPECT_EQ(pll.m_m == 6, row.m_six) << row.max << ": M " << pll.m_m;
    EXPECT_LE(pll.m_taps[0].m_initial, std::stoi(row.max));
    if (row.m_six) EXPECT_EQ(pll.m_taps[0].m_initial, 4);
  }
}

TEST(PllcSolve, PhasesComeFromVcoTapsAndInitialCounts) {
  const PLLC_PLL_INFO info = small_info();
  // 10 ns in, one output at 10 ns: the first preferred answer has a VCO period of 10000 x N / M.
  const struct {
    std::int64_t phase_ps;
    BIG_FRACTION phase;  // in output periods, as the settings give it
  } rows[] = {{0, BIG_FRACTION(0)}, {1250, BIG_FRACTION(1, 8)}, {5000, BIG_FRACTION(1, 2)},
              {-2500, BIG_FRACTION(3, 4)}, {10000, BIG_FRACTION(0)}, {1249, BIG_FRACTION(1, 8)}};
  for (const auto& row : rows) {
    PLLC_PLL pll(0, 0);
    // The first answer is M 6 with N 1 and a count of 6, so an output period has 8 x 6 = 48 steps
    // of 208.33 ps. 1250 ps are 6 steps, or 1/8. 1249 ps are rounded to the same 6 steps. -2500 ps
    // is taken as 7500 ps, 36 steps or 3/4, and a shift of a full period becomes 0.
    ASSERT_EQ(pllc_solve(info, PLLC_PLL_REQUEST{10000, {{1, 1, row.phase_ps}}}, &pll), PLLC_SOLVE_RESULT::OK);
    PLLC_PLL_PROP prop(1);
    prop.m_input_period = 10000;
    prop.set_properties_from_internals(pll);
    EXPECT_EQ(prop.m_outputs[0].m_phase, row.phase) << row.phase_ps << " gives " << prop.m_outputs[0].m_phase.to_string();
    EXPECT_DOUBLE_EQ(prop.m_outputs[0].m_phase_shift, row.phase.to_double() * 360.0);
  }
  // The largest phases a request holds are the same settings as their remainders of the period
  // (9223372036854775807 = 922337203685477 periods + 5807 ps; the smallest, 4192 ps before a
  // period), to the nearest of the 8 C steps of a period.
  const struct {
    // The requested shift, at the two ends of what 64 bits hold, so negating it or adding to it
    // without care would overflow.
    std::int64_t phase_ps;
    std::int64_t remainder_ps;
  } extremes[] = {{INT64_MAX, 5807}, {INT64_MIN, 4192}};
  for (const auto& row : extremes) {
    PLLC_PLL pll(0, 0);
    ASSERT_EQ(pllc_solve(info, PLLC_PLL_REQUEST{10000, {{1, 1, row.phase_ps}}}, &pll), PLLC_SOLVE_RESULT::OK);
    // Eight VCO taps for each VCO period and as many VCO periods as the count make the finest
    // steps of one output period.
    const std::int64_t steps = 8 * pll.m_taps[0].m_count;
    PLLC_PLL_PROP prop(1);
    prop.m_input_period = 10000;
    prop.set_properties_from_internals(pll);
    // Integer rounding to the nearest step: doubling the remainder and adding one period before
    // dividing by two periods. With 48 steps, 5807 ps gives 567472 / 20000 = 28 steps, or 7/12,
    // and 4192 ps gives 20 steps, or 5/12.
    EXPECT_EQ(prop.m_outputs[0].m_phase, BIG_FRACTION((2 * row.remainder_ps * steps + 10000) / 20000, steps))
        << row.phase_ps << " gives " << prop.m_outputs[0].m_phase.to_string();
  }
}

TEST(PllcProp, PropertiesOfGivenSettings) {
  const PLLC_PLL_INFO info = small_info();
  // Filled by hand instead of by the solver, so each expected property below can be worked out
  // from the numbers set here.
  PLLC_PLL pll(2, 3);
  pll.m_basic = info.get_basic_info();
  pll.m_timing = info.get_timing_info();
  pll.m_m = 12;
  pll.m_n = 2;
  pll.m_vco_post_scale = 1;
  pll.m_charge_pump_current = 10;
  pll.m_loop_filter_r = 2000000;  // 2 kOhm
  pll.m_loop_filter_c = 20;
  // In order: the tap's number, high 3, low 2, initial count 2, VCO tap 4 and a time delay of 100.
  // The ninth value is the tap that feeds this one, with -1 for the VCO; the next tap has 0 there
  // and so counts the output of this one.
  pll.m_taps[0] = {0, 3, 2, 2, 4, 100, false, false, -1, 0};  // C = 5, one VCO period and a half late
  pll.m_taps[1] = {1, 2, 2, 1, 0, 0, true, false, 0, 0};      // C = 4 after tap 0
  pll.set_output_counts_from_high_low();
  EXPECT_EQ(pll.get_total_division(0), 5);
  // A cascaded tap multiplies its own count by that of its source: 4 x 5.
  EXPECT_EQ(pll.get_total_division(1), 20);
  PLLC_PLL_PROP prop(2);
  prop.m_input_period = 12000;
  prop.set_properties_from_internals(pll);
  ASSERT_TRUE(prop.m_valid);
  // 12000 ps x N 2 / M 12 = 2000 ps. The phase detector period checked next is 12000 x 2.
  EXPECT_EQ(prop.m_vco_period, BIG_TIME(2000, BIG_TIME::UNIT_PS));
  EXPECT_EQ(prop.m_pfd_period, BIG_TIME(24000, BIG_TIME::UNIT_PS));
  // M / (N x C) is 12 / (2 x 5), reduced to 6/5, which turns 12000 ps into 10000 ps.
  EXPECT_EQ(prop.m_outputs[0].m_multiply_by, 6);
  EXPECT_EQ(prop.m_outputs[0].m_divide_by, 5);
  EXPECT_EQ(prop.m_outputs[0].m_period, BIG_TIME(10000, BIG_TIME::UNIT_PS));
  EXPECT_EQ(prop.m_outputs[0].m_phase, BIG_FRACTION(3, 10));  // (1 + 4/8) / 5
  EXPECT_EQ(prop.m_outputs[0].m_duty_cycle, 60);
  EXPECT_EQ(prop.m_outputs[0].m_time_delay, 100);
  // The whole cascade counts here: 12 / (2 x 20) = 3/10.
  EXPECT_EQ(prop.m_outputs[1].m_multiply_by, 3);
  EXPECT_EQ(prop.m_outputs[1].m_divide_by, 10);
  EXPECT_EQ(prop.m_outputs[1].m_duty_cycle, 50);
  // The duty cycle is high / (high + low), except for a bypassed output or one in even-duty mode.
  {
    const struct {
      int high, low;
      bool bypass, even;
      int duty;
    } rows[] = {{3, 1, false, false, 75}, {3, 1, true, false, 50}, {3, 2, false, true, 50}, {2, 3, false, false, 40}};
    for (const auto& row : rows) {
      // A copy, so the settings used by the checks further down keep their first tap.
      PLLC_PLL one = pll;
      one.m_taps[0].m_high = row.high;
      one.m_taps[0].m_low = row.low;
      one.m_taps[0].m_bypass = row.bypass;
      one.m_taps[0].m_even_duty = row.even;
      // The halves were changed, so the count has to be derived anew before the properties are
      // asked for.
      one.set_output_counts_from_high_low();
      PLLC_PLL_PROP p(2);
      p.m_input_period = 12000;
      p.set_properties_from_internals(one);
      ASSERT_TRUE(p.m_valid);
      EXPECT_EQ(p.m_outputs[0].m_duty_cycle, row.duty) << row.high << "/" << row.low;
    }
  }
  // One eighth of the 2000 ps VCO period, from the table's phase tap resolution of 8.
  EXPECT_EQ(prop.m_vco_phase_shift_step, 250);
  // Lock range: VCO 900..3000 ps gives inputs 5400..18000 ps; PFD 2000..50000 gives 1000..25000.
  EXPECT_EQ(prop.m_min_lock_period, 5400);
  // Each VCO limit is turned into an input period by M / N = 6, so 3000 becomes 18000. The phase
  // detector's range is divided by N. The lock range is where the two overlap, and here the VCO
  // sets both ends.
  EXPECT_EQ(prop.m_max_lock_period, 18000);
  // 10 uA x 2 kOhm x 1000 MHz/V / (2 pi x 12) = 265 kHz: medium.
  EXPECT_NEAR(prop.m_bandwidth, 265258.2, 0.1);
  EXPECT_EQ(prop.m_bandwidth_type, 1);
  // The table's relative tolerance of 0.5 places the lower end at half of the nominal bandwidth.
  EXPECT_NEAR(prop.m_bandwidth_low, prop.m_bandwidth * 0.5, 1e-6);
  // The zero comes from the resistor and the 20 pF capacitor set above, 1 / (2 pi R C), about 3.98
  // MHz. The pole below uses the same formula with the fixed capacitor of the table.
  EXPECT_NEAR(prop.m_f_zero, 1.0 / (6.283185307179586 * 2000 * 20e-12), 1e-3);
  EXPECT_NEAR(prop.m_f_pole, 1.0 / (6.283185307179586 * 2000 * 5e-12), 1e-3);  // the fixed 5 pF

  // A weaker pump gives a low bandwidth; the spread is the share the second loop setting lowers the VCO by.
  pll.m_charge_pump_current = 1;
  // The second loop setting runs the VCO at 11/2 of the input against 12/2 for the first, which is
  // lower by 1/12.
  pll.m_m2 = 11;
  pll.m_n2 = 2;
  pll.m_ss = 5;
  PLLC_PLL_PROP low(2);
  low.m_input_period = 12000;
  low.set_properties_from_internals(pll);
  // The bandwidth is proportional to the pump current, so a tenth of it gives about 26.5 kHz,
  // below the low limit of 100 kHz.
  EXPECT_EQ(low.m_bandwidth_type, 0);
  EXPECT_DOUBLE_EQ(low.m_down_spread, 1.0 / 12);
  EXPECT_EQ(low.m_up_spread, 0);
  EXPECT_EQ(low.m_spread_period, 240000);  // two PFD periods per spread step
  // Without a loop-filter capacitance there is no zero (the pole, from the fixed one, stays).
  const int capacitance = pll.m_loop_filter_c;
  pll.m_loop_filter_c = 0;
  PLLC_PLL_PROP open_loop(2);
  open_loop.m_input_period = 12000;
  open_loop.set_properties_from_internals(pll);
  // Compared with a newly made object instead of a number: the field must be left at its initial
  // value.
  EXPECT_EQ(open_loop.m_f_zero, PLLC_PLL_PROP(2).m_f_zero);
  EXPECT_NEAR(open_loop.m_f_pole, 1.0 / (6.283185307179586 * 2000 * 5e-12), 1e-3);
  // Put back because the blocks below go on changing this same object.
  pll.m_loop_filter_c = capacitance;
  pll.m_m2 = 0;  // no second setting, no spread
  PLLC_PLL_PROP none(2);
  none.m_input_period = 12000;
  none.set_properties_from_internals(pll);
  EXPECT_EQ(none.m_down_spread, 0);
  EXPECT_EQ(none.m_spread_period, 0);
  // Spread spectrum needs its count and both of the second setting's counters: each one absent, and
  // a second setting above, at and below the first (M 6, N 1, a PFD period of 24000 ps).
  const struct {
    int m2, n2, ss;
    double down, up;
    int period;
  } spreads[] = {{11, 2, 5, 1.0 / 12, 0, 240000}, {13, 2, 5, 0, 1.0 / 12, 240000}, {12, 2, 5, 0, 0, 240000},
                 {11, 2, 1, 1.0 / 12, 0, 48000},  {11, 2, 2, 1.0 / 12, 0, 96000},    {0, 2, 5, 0, 0, 0},
                 {11, 0, 5, 0, 0, 0},             {11, 2, 0, 0, 0, 0}};
  // A second setting of 13/2 lies above the first and counts as up spread. With 12/2 there is no
  // spread, but the period is still reported, since all three values are present. The period is 2
  // x ss x 24000 ps, so an ss of 1 gives 48000.
  for (const auto& c : spreads) {
    SCOPED_TRACE(std::to_string(c.m2) + "/" + std::to_string(c.n2) + " ss " + std::to_string(c.ss));
    pll.m_m2 = c.m2;
    pll.m_n2 = c.n2;
    pll.m_ss = c.ss;
    PLLC_PLL_PROP spread(2);
    spread.m_input_period = 12000;
    spread.set_properties_from_internals(pll);
    EXPECT_DOUBLE_EQ(spread.m_down_spread, c.down);
    EXPECT_DOUBLE_EQ(spread.m_up_spread, c.up);
    EXPECT_EQ(spread.m_spread_period, c.period);
  }

  // Settings that mean nothing give no properties.
  const struct {
    int m, n, input;
  } bad[] = {{0, 1, 1000}, {1, 0, 1000}, {1, 1, 0}};
  // Each row has a single zero among M, N and the input period. The call must return with m_valid
  // false instead of dividing by it.
  for (const auto& row : bad) {
    PLLC_PLL zero(1, 1);
    zero.m_m = row.m;
    zero.m_n = row.n;
    PLLC_PLL_PROP p(1);
    p.m_input_period = row.input;
    p.set_properties_from_internals(zero);
    EXPECT_FALSE(p.m_valid);
  }
  // A cascade loop has no division.
  PLLC_PLL loop(2, 2);
  // Tap 0 is fed by tap 1 and tap 1 by tap 0. Following the sources has to stop by itself, and the
  // division is reported as 0.
  loop.m_taps[0].m_cascade_source = 1;
  loop.m_taps[1].m_cascade_source = 0;
  EXPECT_EQ(loop.get_total_division(0), 0);
}

// Settings read from a file may hold any 32-bit counts: a property that no 32-bit item of a PLL's
// records can hold, or whose exact value leaves 64-bit terms, gives no properties and says which, at
// each such limit and just within it.
TEST(PllcProp, PropertiesBeyondTheRecordsAreTold) {
  const PLLC_PLL_INFO info = small_info();
  const int max = 2147483647;
  // Most limits come in pairs, one row just past and one just within. The duty-cycle rows use a
  // negative low half so that the count becomes 1 and the duty cycle 100 x high: 214748364700 for
  // the largest half, and 2147483600, which still fits, for 21474836.
  const struct {
    const char* what;
    // Changes the common settings made in the loop below; what a row does not touch keeps those
    // values.
    std::function<void(PLLC_PLL*, PLLC_PLL_PROP*)> set;
    std::string unrepresentable;  // "": valid
    // The output that the message is about, or -1 when the property belongs to the whole PLL or
    // when everything is valid.
    int output;
  } rows[] = {
      {"a ratio whose divisor fits 32 bits", [&](PLLC_PLL* p, PLLC_PLL_PROP*) { p->m_taps[0] = {0, max, max, 1, 0, 0, false, false, -1, 0}; },
       "", -1},
      {"a ratio whose divisor leaves 32 bits",
       [&](PLLC_PLL* p, PLLC_PLL_PROP*) {
         // With M 6 the ratio is 6 / (2 x 4294967294), reduced to 3/4294967294, whose divisor no
         // longer fits. The row before keeps M 12, which reduces once more to 3/2147483647 and
         // fits.
         p->m_m = 6;
         p->m_taps[0] = {0, max, max, 1, 0, 0, false, false, -1, 0};
       },
       "a ratio of 3/4294967294, beyond 32 bits", 0},
      {"a cascade whose division fits 64 bits but not with N",
       [&](PLLC_PLL* p, PLLC_PLL_PROP*) {
         p->m_taps[0] = {0, max, max, 1, 0, 0, false, false, -1, 0};
         // A low half of 0 makes the count 2147483647. Multiplied by the first tap's 4294967294
         // this stays just below 2^63, and only the factor N 2 takes it over.
         p->m_taps[1] = {1, max, 0, 1, 0, 0, false, false, 0, 0};
       },
       "a ratio of 12 / (2 x 9223372028264841218), beyond 64 bits", 1},
      {"a cascade whose division leaves 64 bits",
       [&](PLLC_PLL* p, PLLC_PLL_PROP*) {
         p->m_taps[0] = {0, max, max, 1, 0, 0, false, false, -1, 0};
         // Both counts are 4294967294 here, so the division itself is beyond 64 bits. This is the
         // one row for which division_overflows is expected to be true.
         p->m_taps[1] = {1, max, max, 1, 0, 0, false, false, 0, 0};
       },
       "a division beyond 64 bits", 1},
      {"a phase that fits 64-bit terms",
       [&](PLLC_PLL* p, PLLC_PLL_PROP*) {
         p->m_m = 1073741824;
         p->m_n = 1;
         p->m_taps[0] = {0, 536870912, 536870912, 1, 0, 0, true, false, -1, 0};
         // Two counts of 2^30 divide by 2^60, and M 2^30 brings the ratio to 1/2^30. Without a
         // shift the phase is 0, so the large denominator never appears.
         p->m_taps[1] = {1, 536870912, 536870912, 1, 0, 0, true, false, 0, 0};
       },
       "", -1},
      {"a phase whose denominator leaves 64 bits (8 x 2^60)",
       [&](PLLC_PLL* p, PLLC_PLL_PROP*) {
         p->m_m = 1073741824;
         p->m_n = 1;
         p->m_taps[0] = {0, 536870912, 536870912, 1, 0, 0, true, false, -1, 0};
         // The one difference from the row before is VCO tap 1. An eighth of a VCO period in 2^60
         // is 1/2^63, and 2^63 is one more than a signed 64-bit number holds.
         p->m_taps[1] = {1, 536870912, 536870912, 1, 1, 0, true, false, 0, 0};
       },
       "a value beyond exact 64-bit terms", 1},
      {"a duty cycle beyond 32 bits",
       [&](PLLC_PLL* p, PLLC_PLL_PROP*) { p->m_taps[0] = {0, max, -max + 1, 1, 0, 0, false, false, -1, 0}; },
       "a duty cycle of 214748364700 %, beyond 32 bits", 0},
      {"a duty cycle within 32 bits",
       [&](PLLC_PLL* p, PLLC_PLL_PROP*) { p->m_taps[0] = {0, 21474836, -21474835, 1, 0, 0, false, false, -1, 0}; },
       "", -1},
      {"a VCO phase step beyond 32 bits",
       [&](PLLC_PLL* p, PLLC_PLL_PROP* prop) {
         p->m_m = 1;
         // The step is 2147483647 x 9 / 8 ps, above the 32-bit limit. With N 8 in the next row the
         // factor cancels and the step is exactly the largest value that fits.
         p->m_n = 9;
         prop->m_input_period = max;
       },
       "a VCO phase step of 19327352823 ps / 8, beyond 32 bits", -1},
      {"a VCO phase step within 32 bits",
       [&](PLLC_PLL* p, PLLC_PLL_PROP* prop) {
         p->m_m = 1;
         p->m_n = 8;
         prop->m_input_period = max;
       },
       "", -1},
      {"a DPA ratio beyond 32 bits",
       [&](PLLC_PLL* p, PLLC_PLL_PROP*) {
         // M 1 over N 2 times the divider gives 1/4294967294. The following row keeps M 12, so the
         // ratio reduces to 6/2147483647 and fits.
         p->m_m = 1;
         p->m_dpa_divider = max;
       },
       "a DPA clock ratio of 1/4294967294, beyond 32 bits", -1},
      {"a DPA ratio within 32 bits", [&](PLLC_PLL* p, PLLC_PLL_PROP*) { p->m_dpa_divider = max; }, "", -1},
      {"a spread period beyond 32 bits",
       [&](PLLC_PLL* p, PLLC_PLL_PROP*) {
         p->m_m2 = 11;
         p->m_n2 = 2;
         p->m_ss = 44740;  // 2 x 44740 x 24000 ps = 2147520000 ps
       },
       "a spread period of 89480 PFD periods, beyond 32 bits", -1},
      {"a spread period within 32 bits",
       [&](PLLC_PLL* p, PLLC_PLL_PROP*) {
         p->m_m2 = 11;
         p->m_n2 = 2;
         p->m_ss = 44739;  // 2147472000 ps
       },
       "", -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    PLLC_PLL pll(2, 3);
    pll.m_basic = info.get_basic_info();
    pll.m_timing = info.get_timing_info();
    pll.m_m = 12;
    pll.m_n = 2;
    pll.m_taps[0] = {0, 3, 2, 1, 0, 0, false, false, -1, 0};
    pll.m_taps[1] = {1, 2, 2, 1, 0, 0, true, false, -1, 0};
    PLLC_PLL_PROP prop(2);
    prop.m_input_period = 12000;
    // Applied before the counts are derived, so halves changed by the row are taken into account,
    // and after the input period, which some rows replace.
    row.set(&pll, &prop);
    pll.set_output_counts_from_high_low();
    prop.set_properties_from_internals(pll);
    EXPECT_EQ(prop.m_valid, row.unrepresentable.empty());
    // Only the beginning of the message is compared, so a row need not spell out any text that
    // follows. For a valid row this comparison is empty, and m_valid above is what decides.
    EXPECT_EQ(prop.m_unrepresentable.substr(0, row.unrepresentable.size()), row.unrepresentable) << prop.m_unrepresentable;
    EXPECT_EQ(prop.m_unrepresentable_output, row.output);
    // Tells a division that overflowed apart from the other refusals, where the division still
    // fits and a later step does not.
    EXPECT_EQ(pll.division_overflows(1), row.unrepresentable == "a division beyond 64 bits");
  }
}

TEST(PllcPll, CountsAndDivisionsOfThirtyTwoBitHalves) {
  PLLC_PLL pll(3, 3);
  // The sum of the halves needs more than 32 bits, 2 x 2147483647 = 4294967294, so it must be
  // formed in 64 bits.
  pll.m_taps[0] = {0, 2147483647, 2147483647, 1, 0, 0, false, false, -1, 0};
  // The smallest 32-bit value, written as a difference because its magnitude has no positive int.
  // With a low half of -1 the count is -2147483649.
  pll.m_taps[1] = {1, -2147483647 - 1, -1, 1, 0, 0, false, false, 0, 0};
  pll.m_taps[2] = {2, 2147483647, 2147483647, 1, 0, 0, false, true, 0, 0};  // bypassed
  pll.set_output_counts_from_high_low();
  EXPECT_EQ(pll.m_taps[0].m_count, 4294967294);
  EXPECT_EQ(pll.m_taps[1].m_count, -2147483649);
  // A bypassed tap counts 1 whatever its halves say, so its total division below is that of its
  // source alone.
  EXPECT_EQ(pll.m_taps[2].m_count, 1);
  EXPECT_EQ(pll.get_total_division(0), 4294967294);
  // (2^32 - 2) x (2^31 + 1) is 2^63 - 2, so the negative product still fits in 64 bits, by a
  // margin of 2.
  EXPECT_EQ(pll.get_total_division(1), 4294967294 * -2147483649);
  EXPECT_FALSE(pll.division_overflows(1));
  EXPECT_EQ(pll.get_total_division(2), 4294967294);
  pll.m_taps[1].m_low = -2;  // -2147483650 x 4294967294 < -2^63
  pll.set_output_counts_from_high_low();
  // An overflowing division is reported as 0, the same value as for a cascade loop, so
  // division_overflows is needed to know which it was.
  EXPECT_EQ(pll.get_total_division(1), 0);
  EXPECT_TRUE(pll.division_overflows(1));
}

TEST(PllcRatioValue, LowestTermsOfWideTerms) {
  // A numerator of 0 gives 0 whatever the denominator. In the next two lines reducible terms give
  // the value of the reduced ratio, and the sign is kept.
  EXPECT_EQ(pllc_ratio_value(0, 7), 0.0);
  EXPECT_EQ(pllc_ratio_value(6, 4), 1.5);
  EXPECT_EQ(pllc_ratio_value(-6, 4), -1.5);
  // Terms beyond 64 bits whose lowest terms are small: exactly the small ratio.
  const __int128 big = static_cast<__int128>(1) << 100;
  // Both terms share the factor 2^100. Once it is removed 1/3 is left, and the result must equal
  // the double that the plain division gives, without any tolerance.
  EXPECT_EQ(pllc_ratio_value(big, 3 * big), 1.0 / 3);
  // Ties the helper to BIG_FRACTION: both have to turn 9/12 into the same double.
  EXPECT_EQ(pllc_ratio_value(BIG_FRACTION(9, 12).numerator(), BIG_FRACTION(9, 12).denominator()), BIG_FRACTION(9, 12).to_double());
}

TEST(PllcCeilLog2, Table) {
  // The number of bits needed to tell that many values apart. 512 is a power of two and needs 9,
  // and one more needs 10. Both 0 and 1 give 0, so the logarithm of zero never arises.
  const std::pair<int, int> rows[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {512, 9}, {513, 10}};
  for (const auto& [value, bits] : rows) EXPECT_EQ(pllc_ceil_log2(value), bits) << value;
}

}  // namespace
