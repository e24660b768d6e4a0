// The configuration rule engine: how rules apply, the rule files' mistakes with file, line and
// column, the shipped rule files' power modes per family over their rule tables, PMA data rates
// per part, and the replaceable engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device/config_rule_engine.h"
#include "platform/device/dev_part_manager.h"
#include "tests/support/device_fixtures.h"

namespace {

using STRINGS = std::vector<std::string>;

// Tests the rule engine from the text of a rule file up to the answers it gives. A small
// hand-written file is parsed through this helper, turned into rules and evaluated per block type;
// then single edits of the same text must be refused at an exact place. Later tests go through the
// part manager to the shipped rules of real devices and parts. The last one swaps the process-wide
// engine for a local one and has to put the old one back. A refused text gives null here, with the
// reason in the error string.
std::unique_ptr<platform::DEV_PMA_RULE_FILE> read(const std::string& text, std::string* error) {
  std::unique_ptr<platform::DEV_PMA_RULE_FILE> file;
  // Cleared first, so a string reused by the caller holds nothing from an earlier read.
  error->clear();
  if (!platform::dev_read_pma_rule_text(text, "x.pma.json", &file, error)) return nullptr;
  return file;
}

const char* const k_rules = R"({
"format": "korvan-pma-rules",
"version": 1,
"family": "DRAVON",
"silicon_revisions": [[7, 961], [8, 938]],
"speed_grades": [{"grade": 1, "max_data_rate_mbps": 100}, {"grade": 2, "max_data_rate_mbps": 50}],
"rule_sets": [
  {"name": "s3_default",
   "blocks": {
     "pm_rx_path": [
       {"when": {"speed_grade": ["e1", "i1"]}, "range": {"datarate_bps": [0, 10]}, "legal": {"power_mode": ["LOW_POWER"]}},
       {"when": {"speed_grade": ["e1"]}, "legal": {"power_mode": ["HIGH_PERF", "LOW_POWER"], "gt": ["TRUE"]}},
       {"range": {"datarate_bps": [5, 20]}, "legal": {"power_mode": ["MID_POWER"]}}
     ],
     "pm_tx_path": []}}
]
}
)";

TEST(ConfigRuleEngine, RulesApplyWhenEveryConditionHoldsOnASetParameter) {
  std::string error;
  auto file = read(k_rules, &error);
  ASSERT_NE(file, nullptr) << error;
  EXPECT_EQ(file->family, DEV_FAMILY_DRAVON);
  // Revisions are compared as an ordered list of pairs, revision first and device second.
  EXPECT_EQ(file->silicon_revisions, (std::vector<std::pair<int, int>>{{7, 961}, {8, 938}}));
  EXPECT_EQ(file->max_data_rate_mbps.at(2), 50);
  const auto rules = platform::config_rules_from_rows(file->rule_sets.at("s3_default"));
  // A block type the rule set does not list has no evaluation at all, while one listed with an
  // empty array of rules has one that simply never finds a legal value.
  EXPECT_EQ(rules->create_evaluation("pm_cgb"), nullptr);
  ASSERT_NE(rules->create_evaluation("pm_tx_path"), nullptr);

  // The legal values are the union over the rules that apply, in order of first appearance. For
  // grade e1 at rate 10, the first rule gives LOW_POWER, the second adds HIGH_PERF and repeats
  // LOW_POWER, and the third adds MID_POWER. At rate 11 the first rule drops out, so HIGH_PERF
  // comes first.
  const struct {
    const char* grade;  // null: not set
    long long rate;     // -1: not set
    STRINGS modes;
    STRINGS gt;
  } cases[] = {
      {"e1", 0, {"LOW_POWER", "HIGH_PERF"}, {"TRUE"}},             // both ends of a range count
      {"e1", 10, {"LOW_POWER", "HIGH_PERF", "MID_POWER"}, {"TRUE"}},  // rule order, each value once
      {"e1", 11, {"HIGH_PERF", "LOW_POWER", "MID_POWER"}, {"TRUE"}},
      {"i1", 20, {"MID_POWER"}, {}},
      {"i1", 21, {}, {}},
      {"E1", 1, {}, {}},                                    // texts compare exactly
      {nullptr, 7, {"MID_POWER"}, {}},                      // an unset text fails its condition
      {"e1", -1, {"HIGH_PERF", "LOW_POWER"}, {"TRUE"}},      // so does an unset integer
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.grade ? c.grade : "-") + " " + std::to_string(c.rate));
    // A new evaluation per case, because parameters stay set and would leak from one case into the
    // next.
    auto eval = rules->create_evaluation("pm_rx_path");
    if (c.grade) eval->set_string_parameter("speed_grade", c.grade);
    if (c.rate >= 0) eval->set_int_parameter("datarate_bps", c.rate, 64);
    EXPECT_EQ(eval->get_legal_values("power_mode"), c.modes);
    EXPECT_EQ(eval->get_legal_values("gt"), c.gt);
    // The grade occurs in the rules only as a condition; a parameter that no rule lists under
    // "legal" gets an empty list.
    EXPECT_EQ(eval->get_legal_values("speed_grade"), STRINGS{});
  }
  // A value keeps the width it is set with; a later setting replaces an earlier one.
  auto eval = rules->create_evaluation("pm_rx_path");
  // 262 does not fit in 8 bits and is cut to 6, which lies in the third rule's range of 5 to 20.
  // The other two rules need a speed grade, and none is set on this evaluation.
  eval->set_int_parameter("datarate_bps", 256 + 6, 8);
  EXPECT_EQ(eval->get_legal_values("power_mode"), STRINGS{"MID_POWER"});
  // 30 lies outside 5 to 20. Had the earlier 6 been kept, MID_POWER would still be legal.
  eval->set_int_parameter("datarate_bps", 30, 64);
  EXPECT_EQ(eval->get_legal_values("power_mode"), STRINGS{});
  // A width of zero bits is accepted too, and the result matches no rule: neither -1 nor 0 lies in
  // 5 to 20.
  eval->set_int_parameter("datarate_bps", -1, 0);
  EXPECT_EQ(eval->get_legal_values("power_mode"), STRINGS{});
}

using platform::test::replaced;

// Every row makes one edit to the good text, so the finding can only come from that edit. The
// place follows a pattern: a wrong value is reported at the value, a wrong shape at the start of
// the array or object, an unknown key at the key, and a missing key at the object that lacks it.
TEST(ConfigRuleEngine, MistakesOfARuleFileNameTheirPlace) {
  const struct {
    const char* from;
    const char* to;
    const char* error;
  } cases[] = {
      {"korvan-pma-rules", "korvan-pll-table", "x.pma.json:2:11: the format must be \"korvan-pma-rules\""},
      {"\"version\": 1", "\"version\": 2", "x.pma.json:3:12:"},
      {"\"DRAVON\"", "\"NOPE\"", "x.pma.json:4:11: unknown family \"NOPE\""},
      {"[8, 938]", "[8]", "x.pma.json:5:33: a silicon revision must be [revision, device]"},
      {"[8, 938]", "[8, 938, 1]", "x.pma.json:5:33: a silicon revision must be [revision, device]"},
      {"[8, 938]", "[8, 0]", "x.pma.json:5:37: a revision's device must be between 1 and 65534 (found 0)"},
      {"[7, 961]", "[-7, 961]", "x.pma.json:5:24:"},
      {"{\"grade\": 2, \"max_data_rate_mbps\": 50}", "{\"grade\": 1, \"max_data_rate_mbps\": 50}",
       "x.pma.json:6:69: speed grade 1 given twice"},
      {"\"max_data_rate_mbps\": 50", "\"max_data_rate_mbps\": 0", "x.pma.json:6:94: \"max_data_rate_mbps\" must be between 1 and 10000000 (found 0)"},
      {"{\"grade\": 2, ", "{\"grade\": 6, ", "x.pma.json:6:69: \"grade\" must be between 1 and 5 (found 6)"},
      {"\"datarate_bps\": [0, 10]", "\"datarate_bps\": [10, 0]",
       "x.pma.json:11:74: the range of \"datarate_bps\" has its low bound above its high bound"},
      {"\"datarate_bps\": [0, 10]", "\"datarate_bps\": [0]", "x.pma.json:11:74: the range of \"datarate_bps\" must be [low, high]"},
      {"\"datarate_bps\": [0, 10]", "\"datarate_bps\": [0, 10, 20]",
       "x.pma.json:11:74: the range of \"datarate_bps\" must be [low, high]"},
      {"[\"e1\", \"i1\"]", "[\"e1\", \"e1\"]", "x.pma.json:11:40: the texts of \"speed_grade\" holds \"e1\" twice"},
      {"[\"e1\", \"i1\"]", "[]", "x.pma.json:11:33: the texts of \"speed_grade\" must not be empty"},
      {"[\"e1\", \"i1\"]", "[\"\"]", "x.pma.json:11:34: the texts of \"speed_grade\" holds an empty text"},
      // A parameter's name, like a text, is not empty: in each of the three places a rule names one.
      {"\"speed_grade\": [\"e1\", \"i1\"]", "\"\": [\"e1\", \"i1\"]", "x.pma.json:11:18: \"when\" names an empty parameter"},
      {"\"datarate_bps\": [0, 10]", "\"\": [0, 10]", "x.pma.json:11:58: \"range\" names an empty parameter"},
      {"\"gt\": [\"TRUE\"]", "\"\": [\"TRUE\"]", "x.pma.json:12:94: \"legal\" names an empty parameter"},
      {"\"legal\": {\"power_mode\": [\"MID_POWER\"]}", "\"legal\": {}", "x.pma.json:13:54: \"legal\" must name a parameter"},
      {", \"legal\": {\"power_mode\": [\"MID_POWER\"]}", "", "x.pma.json:13:8: a rule needs \"legal\""},
      {"\"range\": {\"datarate_bps\": [5, 20]}", "\"ranges\": {}", "x.pma.json:13:9: unknown key \"ranges\""},
      {"\"pm_tx_path\": []", "\"\": []", "x.pma.json:15:6: a block type must not be empty"},
      {"\"name\": \"s3_default\"", "\"name\": \"\"", "x.pma.json:8:12: a rule set needs a name"},
      {"\"pm_tx_path\": []}}", "\"pm_tx_path\": []}}, {\"name\": \"s3_default\", \"blocks\": {}}",
       "x.pma.json:15:35: rule set \"s3_default\" given twice"},
      {"\"rule_sets\"", "\"rulesets\"", "x.pma.json:7:1: unknown key \"rulesets\" in a transceiver PMA rule file"},
      {"\"range\": {\"datarate_bps\": [5, 20]}", "\"range\": []", "x.pma.json:13:18: expected an object for \"range\""},
      {"\"datarate_bps\": [5, 20]", "\"datarate_bps\": [5, \"20\"]", "x.pma.json:13:39: "},
      {"\"when\": {\"speed_grade\": [\"e1\"]}", "\"when\": [\"e1\"]", "x.pma.json:12:17: expected an object for \"when\""},
      {"\"family\": \"DRAVON\",", "", "x.pma.json:1:1:"},
      // Each key of the file missing, or of another kind; the numbers one past their ends.
      {"\"format\": \"korvan-pma-rules\",\n", "", "x.pma.json:1:1: a transceiver PMA rule file needs \"format\""},
      {"\"korvan-pma-rules\"", "1", "x.pma.json:2:11: expected a string for \"format\", found an integer"},
      {"\"version\": 1,\n", "", "x.pma.json:1:1: a transceiver PMA rule file needs \"version\""},
      {"\"version\": 1", "\"version\": 0", "x.pma.json:3:12: \"version\" must be between 1 and 1 (found 0)"},
      {"\"DRAVON\"", "7", "x.pma.json:4:11: expected a string for \"family\", found an integer"},
      {"[[7, 961], [8, 938]]", "7", "x.pma.json:5:22: expected an array for \"silicon_revisions\", found an integer"},
      {"[[7, 961], [8, 938]]", "[7, [8, 938]]", "x.pma.json:5:23: expected an array for a silicon revision, found an integer"},
      {"[7, 961]", "[2147483648, 961]",
       "x.pma.json:5:24: a silicon revision must be between 0 and 2147483647 (found 2147483648)"},
      {"[8, 938]", "[8, 65535]", "x.pma.json:5:37: a revision's device must be between 1 and 65534 (found 65535)"},
      {"[{\"grade\": 1, \"max_data_rate_mbps\": 100}, {\"grade\": 2, \"max_data_rate_mbps\": 50}]", "{}",
       "x.pma.json:6:17: expected an array for \"speed_grades\", found an object"},
      {"[{\"grade\": 1, ", "[1, {\"grade\": 1, ", "x.pma.json:6:18: expected an object for a speed grade, found an integer"},
      {"{\"grade\": 1, ", "{\"grade\": 1, \"x\": 1, ", "x.pma.json:6:31: unknown key \"x\" in a speed grade"},
      {"{\"grade\": 1, \"max_data_rate_mbps\": 100}", "{\"max_data_rate_mbps\": 100}",
       "x.pma.json:6:18: a speed grade needs \"grade\""},
      {"{\"grade\": 1, \"max_data_rate_mbps\": 100}", "{\"grade\": 1}",
       "x.pma.json:6:18: a speed grade needs \"max_data_rate_mbps\""},
      {"{\"grade\": 1, ", "{\"grade\": 0, ", "x.pma.json:6:28: \"grade\" must be between 1 and 5 (found 0)"},
      {"\"max_data_rate_mbps\": 50", "\"max_data_rate_mbps\": 10000001",
       "x.pma.json:6:94: \"max_data_rate_mbps\" must be between 1 and 10000000 (found 10000001)"},
      {"[\n  {\"name\": \"s3_default\",", "[\n  3, {\"name\": \"s3_default\",",
       "x.pma.json:8:3: expected an object for a rule set, found an integer"},
      {"{\"name\": \"s3_default\",", "{\"name\": \"s3_default\", \"x\": 1,", "x.pma.json:8:26: unknown key \"x\" in a rule set"},
      {"{\"name\": \"s3_default\",", "{", "x.pma.json:8:3: a rule set needs \"name\""},
      {"\"name\": \"s3_default\"", "\"name\": 3", "x.pma.json:8:12: expected a string for the rule set's name, found an integer"},
      {"\"pm_tx_path\": []", "\"pm_tx_path\": 5", "x.pma.json:15:20: expected an array for the rules of a block, found an integer"},
      {"\"pm_tx_path\": []", "\"pm_tx_path\": [4]", "x.pma.json:15:21: expected an object for a rule, found an integer"},
      {"\"gt\": [\"TRUE\"]", "\"gt\": \"TRUE\"",
       "x.pma.json:12:100: expected an array for the legal values of \"gt\", found a string"},
      {"[\"e1\", \"i1\"]", "[\"e1\", 1]", "x.pma.json:11:40: expected a string for the texts of \"speed_grade\", found an integer"},
      {"[\"e1\", \"i1\"]", "\"e1\"", "x.pma.json:11:33: expected an array for the texts of \"speed_grade\", found a string"},
      {"\"datarate_bps\": [0, 10]", "\"datarate_bps\": 0",
       "x.pma.json:11:74: expected an array for the range of \"datarate_bps\", found an integer"},
      {"\"datarate_bps\": [0, 10]", "\"datarate_bps\": [\"0\", 10]",
       "x.pma.json:11:75: expected an integer for the range of \"datarate_bps\", found a string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    std::string error;
    // The reader must hand back no file at all, not one with the faulty part left out.
    EXPECT_EQ(read(replaced(k_rules, c.from, c.to), &error), nullptr);
    EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << error;
  }
  // At most 4096 texts in a list.
  for (const int count : {4096, 4097}) {
    // The limit is tried on both sides: 4096 texts are accepted and 4097 refused.
    std::string texts;
    // The index makes the texts g0, g1, g2 and so on, all distinct; a repeated text would be
    // refused for that reason and hide the limit.
    for (int i = 0; i < count; ++i) texts += (i ? ", \"g" : "\"g") + std::to_string(i) + "\"";
    std::string error;
    const bool accepted = read(replaced(k_rules, "[\"e1\", \"i1\"]", "[" + texts + "]"), &error) != nullptr;
    EXPECT_EQ(accepted, count == 4096) << error;
    if (!accepted) {
      // The finding points at the start of the list, the same column as for an empty list, and not
      // at the first entry too many.
      EXPECT_EQ(error, "x.pma.json:11:33: the texts of \"speed_grade\" has more than 4096 entries");
    }
  }
  std::string error;
  // JSON that breaks off in the middle is a finding of the same form; just the file and line are
  // pinned, not the column.
  EXPECT_EQ(read("{\"format\": ", &error), nullptr);
  EXPECT_EQ(error.rfind("x.pma.json:1:", 0), 0u) << error;
}

// The shipped rules over the power-mode table of each family: the modes legal at a rate per
// speed grade and link, and whether the receive channel must be GT capable.
TEST(ConfigRuleEngine, ShippedPowerModesPerFamily) {
  const DEV_PART_MANAGER parts;
  // The modes are compared as vectors, so their order counts as well: these lists follow the order
  // in which the engine reports them.
  const STRINGS all = {"LOW_POWER", "MID_POWER", "HIGH_PERF"};
  const STRINGS mid_high = {"MID_POWER", "HIGH_PERF"};
  const STRINGS high = {"HIGH_PERF"};
  const STRINGS low_mid_high = all;
  // Many rows come in pairs around a limit. At grade i2 on link lr, 11300 still allows LOW_POWER
  // and 11301 does not, while link sr keeps it at 11301; 14100 is the last rate with a legal mode
  // and 14101 has none.
  const struct {
    const char* device;
    const char* block;
    const char* prot_mode;
    const char* grade;
    const char* link;
    // In megabits per second, to keep the table readable; the loop converts to the bits per second
    // that the rules compare.
    long long mbps;
    STRINGS modes;
    // Null means that no value is given at all, which is different from "FALSE". It is expected
    // where no receive rule matches and on the transmit path.
    const char* gt;  // the GT flag on the receive path, or null
  } cases[] = {
      {"DV80", "pm_rx_path", "basic_rx", "i2", "lr", 11300, all, "FALSE"},
      {"DV80", "pm_rx_path", "basic_rx", "i2", "lr", 11301, mid_high, "FALSE"},
      {"DV80", "pm_rx_path", "basic_rx", "i2", "sr", 11301, low_mid_high, "FALSE"},
      {"DV80", "pm_rx_path", "basic_rx", "i2", "lr", 14100, mid_high, "FALSE"},
      {"DV80", "pm_rx_path", "basic_rx", "i2", "lr", 14101, {}, nullptr},      // above grade 2's fastest
      {"DV80", "pm_rx_path", "basic_rx", "e1", "lr", 17400, mid_high, "FALSE"},
      {"DV80", "pm_rx_path", "basic_rx", "e1", "lr", 17401, {}, nullptr},
      {"DV80", "pm_rx_path", "pcie_gen3_rx", "i1", "lr", 8000, mid_high, "FALSE"},
      {"DV80", "pm_rx_path", "basic_rx", "e5", "lr", 6250, all, "FALSE"},
      {"DV80", "pm_rx_path", "basic_rx", "e3l", "lr", 6250, all, "FALSE"},
      {"DV80", "pm_tx_path", "qpi_tx", "i3", "lr", 12000, mid_high, nullptr},
      {"DV80", "pm_tx_path", "basic_rx", "i3", "lr", 1000, {}, nullptr},      // a receive mode on the transmit path
      {"TX80", "pm_rx_path", "basic_rx", "i3", "lr", 12500, mid_high, "FALSE"},
      {"TX80", "pm_rx_path", "basic_rx", "i4", "lr", 1000, {}, nullptr},      // Tavik 10 GX has no grade 4
      {"PG80", "pm_rx_path", "basic_rx", "i1", "lr", 15000, all, "FALSE"},
      {"PG80", "pm_rx_path", "basic_rx", "i1", "lr", 25801, high, "TRUE"},
      {"PG80", "pm_rx_path", "basic_rx", "i1", "lr", 28300, high, "TRUE"},
      {"PG80", "pm_rx_path", "basic_rx", "i1", "sr", 20000, low_mid_high, "FALSE"},
      {"PG80", "pm_tx_path", "pcie_gen3_tx", "i4", "sr", 12500, mid_high, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.device) + " " + c.block + " " + c.prot_mode + " " + c.grade + " " + c.link + " " +
                 std::to_string(c.mbps));
    // Rules are loaded by device and rule set name, so one loop can cover devices of several
    // families.
    const auto rules = config_rule_engine()->load_rules(parts.get_device_by_name(c.device), "s3_default");
    ASSERT_NE(rules, nullptr);
    auto eval = rules->create_evaluation(c.block);
    // Fatal, because the pointer is used right below and a null one would end the whole test
    // program.
    ASSERT_NE(eval, nullptr);
    eval->set_string_parameter("prot_mode", c.prot_mode);
    eval->set_string_parameter("speed_grade", c.grade);
    eval->set_string_parameter("link", c.link);
    // Passed with 64 bits because the product outgrows 32: 11300 becomes 11300000000, and cutting
    // it down would compare a wholly different rate.
    eval->set_int_parameter("datarate_bps", c.mbps * 1'000'000, 64);
    EXPECT_EQ(eval->get_legal_values("power_mode"), c.modes);
    // Asked of the same evaluation as the modes: one set of parameters answers for both. On the
    // receive path of PG80 the flag is "TRUE" at 25801 and 28300, and "FALSE" at 15000 and at
    // 20000 on link sr.
    const STRINGS gt = eval->get_legal_values("xcdr_deser.xcdr.requires_gt_capable_channel");
    EXPECT_EQ(gt, c.gt ? STRINGS{c.gt} : STRINGS{});
  }
  // Families without rules, unknown devices and rule sets have none.
  EXPECT_EQ(config_rule_engine()->load_rules(parts.get_device_by_name("HV80"), "s3_default"), nullptr);
  // Neither an invalid device nor a rule set name the file lacks is an error to the caller; both
  // give null, as a family without rules does.
  EXPECT_EQ(config_rule_engine()->load_rules(DEV_DEVICE_INVALID, "s3_default"), nullptr);
  EXPECT_EQ(config_rule_engine()->load_rules(parts.get_device_by_name("DV80"), "s4_default"), nullptr);
}

TEST(ConfigRuleEngine, ShippedSiliconRevisionsAndDataRatesPerPart) {
  const DEV_PART_MANAGER parts;
  std::string error;
  const auto dravon = platform::dev_pma_rules_of_family(DEV_FAMILY_DRAVON, &error);
  ASSERT_NE(dravon, nullptr) << error;
  // Only the first revision and the count are pinned for this family; for the next one the whole
  // list is.
  EXPECT_EQ(dravon->silicon_revisions.front(), (std::pair<int, int>{107, 961}));
  EXPECT_EQ(dravon->silicon_revisions.size(), 8u);
  const auto pelgar = platform::dev_pma_rules_of_family(DEV_FAMILY_PELGAR, &error);
  ASSERT_NE(pelgar, nullptr) << error;
  // 25 is expected before 22, so the list is not sorted by revision number, and code that searches
  // it must not assume it is.
  EXPECT_EQ(pelgar->silicon_revisions, (std::vector<std::pair<int, int>>{{25, 801}, {22, 852}}));
  // A family without rules gives null just as a failed read would. The error string tells the two
  // apart: it stays empty here.
  EXPECT_EQ(platform::dev_pma_rules_of_family(DEV_FAMILY_HALVRIN, &error), nullptr);
  EXPECT_EQ(error, "");

  // The rate depends on the full part name, grade included. 14100 for DV80-P400-I2 agrees with the
  // power-mode table above, where grade i2 has no legal mode from 14101 on. A part without a rate
  // to report gives 0 instead of failing.
  const struct {
    const char* part;
    long long mbps;
  } cases[] = {{"DV80-P400-I2", 14100}, {"TX80-P400-I2", 14100}, {"PG80-P400-I2", 25800},
               {"DV10-P128-C1", 0},     {"HV80-P400-I2", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(platform::dev_pma_max_data_rate_mbps_of_part(parts.get_part_by_name(c.part)), c.mbps) << c.part;
  }
}

// A registered engine answers in place of the device data until it is cleared.
TEST(ConfigRuleEngine, ARegisteredEngineReplacesTheDeviceData) {
  // Ignores both arguments and hands out the same rules on every call, counting the calls.
  // Whatever device is asked for, the answer can then only have come from this engine.
  struct FIXED_ENGINE : CONFIG_RULE_ENGINE {
    std::shared_ptr<const CONFIG_RULES> rules;
    int loads = 0;
    std::shared_ptr<const CONFIG_RULES> load_rules(DEV_DEVICE_ENUM, const std::string&) override {
      ++loads;
      return rules;
    }
  } engine;
  // A rule with neither conditions nor ranges applies to every evaluation, so no parameter has to
  // be set before asking for the legal modes.
  CONFIG_RULE row;
  row.legal.push_back({"power_mode", {"MID_POWER"}});
  engine.rules = platform::config_rules_from_rows({{"pm_rx_path", {row}}});
  // Remembered before the swap, to check at the end that clearing brings back this very engine.
  CONFIG_RULE_ENGINE* shipped = config_rule_engine();
  // The registry holds a plain pointer to a local object. It must be cleared before this test
  // returns, or later callers would reach a destroyed engine. The checks in between are EXPECTs,
  // which do not leave the test early when they fail.
  config_rule_engine_set(&engine);
  EXPECT_EQ(config_rule_engine(), &engine);
  // An invalid device gets null from the shipped engine, so getting rules here shows that the call
  // reached the registered one.
  const auto rules = config_rule_engine()->load_rules(DEV_DEVICE_INVALID, "any");
  EXPECT_EQ(rules->create_evaluation("pm_rx_path")->get_legal_values("power_mode"), STRINGS{"MID_POWER"});
  EXPECT_EQ(engine.loads, 1);
  // Null does not leave the process without an engine; it makes the shipped one answer again.
  config_rule_engine_set(nullptr);
  EXPECT_EQ(config_rule_engine(), shipped);
}

}  // namespace
