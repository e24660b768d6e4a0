// The texts, rows and gauges of the summary panels: number and usage texts, gauge merging, rows
// summed over element kinds, the logic-utilization row and the virtual-pin rows.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "atomkit/report/cut_rpt_summary_panel.h"
#include "cut_atom_counter.h"
#include "cut_rpt_logic_utilization.h"
#include "platform/base/cfg_switches.h"
#include "platform/device/dmgr_utility.h"
#include "platform/report/rdb_report.h"
#include "tests/support/device_fixtures.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"

namespace {

namespace P = CUT_RPT_SUMMARY_PANEL_DETAILS;
using platform::test::internal_error_text;

// The sign stands outside the grouping: commas are counted from the right of the digits, so
// -123456 reads "-123,456" and no comma follows the minus. INT_MIN is here because its magnitude,
// 2,147,483,648, does not fit an int, so negating the value as an int first would not give this
// text.
TEST(CutRptSummaryPanelTexts, NumbersCarrySeparatorsAfterTheirSign) {
  const struct {
    int value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1,000"},
      {12345, "12,345"},
      {123456, "123,456"},
      {1234567, "1,234,567"},
      {-1, "-1"},
      {-123, "-123"},
      {-1234, "-1,234"},
      {-123456, "-123,456"},
      {-1000000, "-1,000,000"},
      {INT_MAX, "2,147,483,647"},
      {INT_MIN, "-2,147,483,648"},
  };
  for (const auto& c : cases) EXPECT_EQ(P::format_with_thousands_separators(c.value), c.text) << c.value;
}

// The share is tested against one per cent before it is rounded. 1 of 200 is 0.5 %, which half-up
// rounding alone would turn into "1 %", but "< 1 %" is expected. Exactly zero used reads "0 %",
// while a negative count falls into the "< 1 %" case. With nothing available there is no share:
// the count stands alone, or "N/A" if only the percentage was asked for.
TEST(CutRptSummaryPanelTexts, UsageTexts) {
  const struct {
    int used;
    int available;
    bool percent_only;
    // The two counts carry thousands separators but the percentage does not, as the INT_MAX row
    // shows: its true share of 214,748,364,700 % is held at 2147483647.
    const char* text;
  } cases[] = {
      {1234, 5678, false, "1,234 / 5,678 ( 22 % )"},
      {0, 10, false, "0 / 10 ( 0 % )"},
      {3, 1000, false, "3 / 1,000 ( < 1 % )"},
      {1, 200, false, "1 / 200 ( < 1 % )"},  // 0.5 % is below one per cent
      {2, 200, false, "2 / 200 ( 1 % )"},
      {1, 8, false, "1 / 8 ( 13 % )"},          // 12.5 rounds half up
      {199, 200, false, "199 / 200 ( 100 % )"},  // 99.5 rounds up
      {10, 10, false, "10 / 10 ( 100 % )"},
      {15, 10, false, "15 / 10 ( 150 % )"},
      {5, 0, false, "5"},
      {1234, 0, false, "1,234"},
      {0, 0, false, "0"},
      {5, 0, true, "N/A"},
      {0, 0, true, "N/A"},
      {1, 3, true, "33 %"},
      {1, 200, true, "< 1 %"},
      {0, 5, true, "0 %"},
      {-1234, 10000, false, "-1,234 / 10,000 ( < 1 % )"},
      {INT_MAX, 1, false, "2,147,483,647 / 1 ( 2147483647 % )"},  // shares beyond an int stop at its end
      {1000000, 2000000, false, "1,000,000 / 2,000,000 ( 50 % )"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(P::format_used_of_available(c.used, c.available, c.percent_only), c.text)
        << c.used << " of " << c.available << (c.percent_only ? " (percent only)" : "");
  }
}

// The gauge list of a panel as (slot, name, used, available) texts.
std::vector<std::string> gauges_of(const RDB_SUMMARY_TABLE_OBJECT& summary) {
  // A panel without a gauge list and one whose slots are all empty both give an empty vector, so a
  // test that must tell them apart has to ask get_gauges() itself.
  std::vector<std::string> out;
  const RDB_GAUGES_OBJECT* gauges = summary.get_gauges();
  if (gauges == nullptr) return out;
  for (int slot = 0; slot < gauges->get_slot_count(); ++slot) {
    const RDB_GAUGES_DATA_ELEMENT* e = gauges->get_data_at(slot);
    // Empty slots are skipped but the slot number stays in the text, so a gap in the list still
    // shows in the comparison.
    if (e == nullptr) continue;
    // Highlighting, warning percentage and hiding are added only when set. A plain gauge therefore
    // reads "0 Total pins 12/100", and an attribute left over from an earlier element makes the
    // comparison fail.
    out.push_back(std::to_string(slot) + " " + e->get_name() + " " + std::to_string(e->get_used()) + "/" +
                  std::to_string(e->get_available()) + (e->is_highlighted() ? " highlighted" : "") +
                  (e->get_warn_percent() != 0 ? " warn" + std::to_string(e->get_warn_percent()) : "") +
                  (e->is_hidden() ? " hidden" : ""));
  }
  return out;
}

// The panel starts without a gauge list. The first usage row creates it with its fixed name and
// full slot count, and the second must go into the next slot of that same list.
TEST(CutRptSummaryPanelGauges, UsageRowMakesTheListAndOneGaugePerKey) {
  RDB_SUMMARY_TABLE_OBJECT summary("Fitter Summary");
  P::add_usage_row(&summary, "Total pins", 12, 100);
  ASSERT_NE(summary.get_gauges(), nullptr);
  EXPECT_EQ(summary.get_gauges()->get_name(), "Testing Gauges");
  EXPECT_EQ(summary.get_gauges()->get_slot_count(), RDB_MAX_GAUGES);
  P::add_usage_row(&summary, "Total PLLs", 1, 4);
  EXPECT_EQ(gauges_of(summary), (std::vector<std::string>{"0 Total pins 12/100", "1 Total PLLs 1/4"}));
  // ASSERT rather than EXPECT, since the next line dereferences the pointer.
  ASSERT_NE(summary.get_data("Total pins"), nullptr);
  EXPECT_EQ(*summary.get_data("Total pins"), "12 / 100 ( 12 % )");
}

// Each case writes 5 of 100 first and then a second row under the same key. The stored gauge stays
// only if the used count is equal and the new available count is not larger. So 5 of 50 leaves
// 5/100, while 6 of 50 replaces it although less is available.
TEST(CutRptSummaryPanelGauges, RowWrittenAgainMergesIntoItsGauge) {
  const struct {
    const char* what;
    int used;
    int available;
    const char* gauge;
  } cases[] = {
      {"smaller available, same used: kept", 5, 50, "0 Total pins 5/100"},
      {"same values: kept", 5, 100, "0 Total pins 5/100"},
      {"used changed: replaced", 6, 50, "0 Total pins 6/50"},
      {"more available: replaced", 5, 200, "0 Total pins 5/200"},
  };
  for (const auto& c : cases) {
    // A fresh panel for each case, so that the stored gauge is 5/100 again when the second row
    // arrives.
    RDB_SUMMARY_TABLE_OBJECT summary("Flow Summary");
    P::add_usage_row(&summary, "Total pins", 5, 100);
    P::add_usage_row(&summary, "Total pins", c.used, c.available);
    EXPECT_EQ(gauges_of(summary), std::vector<std::string>{c.gauge}) << c.what;
    // The row always shows the later text.
    EXPECT_EQ(*summary.get_data("Total pins"), P::format_used_of_available(c.used, c.available, false)) << c.what;
  }
}

// The steps build on each other: each expected list is the state the next call starts from, so
// they cannot be reordered or dropped singly.
TEST(CutRptSummaryPanelGauges, MergeIntoAPanelThatAlreadyHasGauges) {
  RDB_SUMMARY_TABLE_OBJECT summary("Fitter Summary");
  // The panel is given this list and the test does not delete it. The pointer is kept to fill the
  // slots and to check later that no new list took its place.
  auto* gauges = new RDB_GAUGES_OBJECT("Earlier Gauges", RDB_MAX_GAUGES);
  summary.set_gauges(gauges);
  // Slot 0 is empty; slot 1 holds a bar an earlier stage drew highlighted and hidden; slot 2 another.
  gauges->set_data_at(1, new RDB_GAUGES_DATA_ELEMENT("Total pins", true, 80, 100, 5, true));
  // The arguments are name, highlighted, warning percentage, available, used, hidden. Available
  // comes before used, the reverse of add_usage_row, so 4, 1 is read back as 1/4.
  gauges->set_data_at(2, new RDB_GAUGES_DATA_ELEMENT("Total PLLs", false, 0, 4, 1, false));

  // The list is kept; the same values leave the stored element as it is.
  P::add_usage_row(&summary, "Total pins", 5, 100);
  // Compares the pointers, not the contents: a rebuilt list with equal gauges would fail here.
  EXPECT_EQ(summary.get_gauges(), gauges);
  EXPECT_EQ(gauges_of(summary),
            (std::vector<std::string>{"1 Total pins 5/100 highlighted warn80 hidden", "2 Total PLLs 1/4"}));
  // A changed count takes all five values of the new element.
  P::add_usage_row(&summary, "Total pins", 7, 100);
  EXPECT_EQ(gauges_of(summary), (std::vector<std::string>{"1 Total pins 7/100", "2 Total PLLs 1/4"}));
  // A new key takes the first empty slot, before the stored ones.
  P::add_usage_row(&summary, "Total DLLs", 0, 2);
  // A row with nothing used still gets its gauge: 0 of 2 fills slot 0, which had been empty since
  // the start.
  EXPECT_EQ(gauges_of(summary),
            (std::vector<std::string>{"0 Total DLLs 0/2", "1 Total pins 7/100", "2 Total PLLs 1/4"}));
  // Matched by its key, the element takes the new name.
  P::add_or_update_gauge(&summary, "Total PLLs", "Total IOPLLs", P::make_gauge_element("Total PLLs", 2, 4));
  // The element was made under the name "Total PLLs", yet the slot shows "Total IOPLLs": the name
  // passed to the call wins over the one the element carries.
  EXPECT_EQ(gauges_of(summary),
            (std::vector<std::string>{"0 Total DLLs 0/2", "1 Total pins 7/100", "2 Total IOPLLs 2/4"}));
  // ... and matched by the name too.
  P::add_or_update_gauge(&summary, "Other key", "Total IOPLLs", P::make_gauge_element("Other key", 3, 4));
  // "Other key" matches no slot, so the third argument finds slot 2. The used count changes from 2
  // to 3, which replaces the values, and the slot keeps the display name instead of "Other key".
  EXPECT_EQ(gauges_of(summary),
            (std::vector<std::string>{"0 Total DLLs 0/2", "1 Total pins 7/100", "2 Total IOPLLs 3/4"}));
}

TEST(CutRptSummaryPanelGauges, FullListStillWritesTheRow) {
  RDB_SUMMARY_TABLE_OBJECT summary("Fitter Summary");
  // The keys all differ, so no two rows merge and each takes a slot of its own, in order: "Row 4"
  // lands in slot 4 with 4/100.
  for (int i = 0; i < RDB_MAX_GAUGES; ++i) P::add_usage_row(&summary, "Row " + std::to_string(i), i, 100);
  const std::vector<std::string> before = gauges_of(summary);
  // Proves that the list is full. With a slot still free, the next row would be given a gauge and
  // the test would not reach the case it is for.
  ASSERT_EQ(before.size(), static_cast<size_t>(RDB_MAX_GAUGES));
  P::add_usage_row(&summary, "Total pins", 3, 10);
  // The gauge that finds no slot is dropped without an error and displaces none of the stored
  // ones. The text row below is written all the same.
  EXPECT_EQ(gauges_of(summary), before);
  ASSERT_NE(summary.get_data("Total pins"), nullptr);
  EXPECT_EQ(*summary.get_data("Total pins"), "3 / 10 ( 30 % )");
  // A row already in the list still merges.
  P::add_usage_row(&summary, "Row 4", 9, 100);
  // The merge looks for a matching key before it needs a free slot, so a full list does not stop
  // it. The used count went from 4 to 9, hence the replacement.
  EXPECT_EQ(gauges_of(summary)[4], "4 Row 4 9/100");
}

// The helper gives back the text of the internal error raised inside the lambda. The text is the
// failed condition word for word, so rewriting that condition in the checked code changes what is
// expected here.
TEST(CutRptSummaryPanelGauges, NullSummaryIsAnInternalError) {
  EXPECT_EQ(internal_error_text([] { P::add_or_update_gauge(nullptr, "k", "k", P::make_gauge_element("k", 1, 2)); }),
            "summary != 0");
}

// One element for each way a count can be found: DLL has a plain count, UFM has a count of 0 with
// a fallback of 3, and ESRAM has a count of 0 and no fallback. HBMC is left out on purpose for the
// "absent" case below, so adding it here would change that case.
const char* const k_kinds_device = R"({
"format": "korvan-device",
"version": 1,
"family": "PELGAR",
"device": "SK1",
"elements": [
  {"element": "DLL", "int": {"COUNT": 2}},
  {"element": "UFM", "int": {"COUNT": 0, "COUNT_FALLBACK": 3}},
  {"element": "ESRAM", "int": {"COUNT": 0}}
]
}
)";

// The row adds up used and available over all the kinds it is given. A kind that offers nothing
// adds nothing, and if the sum of the available counts is 0 no row is written.
TEST(CutRptSummaryPanelRows, ElementKindsRowsSumWhatIsAvailable) {
  std::string error;
  auto device = platform::test::one_part_device("PELGAR", "SK1", 9711, k_kinds_device, &error);
  ASSERT_TRUE(device) << error;
  // The row function is handed no device, so the available counts have to come from the current
  // one. It must stay set until the last call below.
  platform::SCOPED_CURRENT_DEVICE current(std::move(device));
  platform::test::NETLIST_BUILDER b("top");
  // A single LUT is none of the kinds asked for, so the used part is 0 in each expected text and
  // only the available sums differ.
  b.lut("l", 2);
  CUT_ATOM_COUNTER counter;
  counter.count_used_resources(&b.netlist());
  // A name that no element has still yields an enum value. Passed among the kinds it must add
  // nothing and must not spoil the others, as "dll and unknown" shows.
  const DEV_ELEMENT_ENUM unknown = cut_get_dev_element_enum_by_name("NO_SUCH_ELEMENT");

  // The "dll and ufm" sum is 2 + 3 = 5: the UFM part comes from the fallback, as its own count is
  // 0.
  const struct {
    const char* key;
    std::vector<DEV_ELEMENT_ENUM> kinds;
    const char* text;  // null: no row
  } cases[] = {
      {"dll", {DEV_ELEMENT_DLL}, "0 / 2 ( 0 % )"},
      {"dll and ufm", {DEV_ELEMENT_DLL, DEV_ELEMENT_UFM}, "0 / 5 ( 0 % )"},
      {"esram", {DEV_ELEMENT_ESRAM}, nullptr},
      {"absent", {DEV_ELEMENT_HBMC}, nullptr},
      {"unknown", {unknown}, nullptr},
      {"dll and unknown", {DEV_ELEMENT_DLL, unknown}, "0 / 2 ( 0 % )"},
      {"none", {}, nullptr},
  };
  for (const auto& c : cases) {
    RDB_SUMMARY_TABLE_OBJECT summary("Fitter Summary");
    P::add_element_kinds_row(counter, &summary, c.key, c.kinds);
    if (c.text == nullptr) {
      EXPECT_EQ(summary.get_data(c.key), nullptr) << c.key;
      // With no row to write, not even an empty gauge list may be left behind on the panel.
      EXPECT_EQ(summary.get_gauges(), nullptr) << c.key;
    } else {
      ASSERT_NE(summary.get_data(c.key), nullptr) << c.key;
      EXPECT_EQ(*summary.get_data(c.key), c.text) << c.key;
      // Several kinds share one row and one gauge that holds their sums, not a gauge per kind.
      EXPECT_EQ(gauges_of(summary).size(), 1u) << c.key;
    }
  }
  RDB_SUMMARY_TABLE_OBJECT one("Fitter Summary");
  // The overload for a single kind must give the same result as a list of one.
  P::add_element_kinds_row(counter, &one, "Total DLLs", DEV_ELEMENT_DLL);
  EXPECT_EQ(gauges_of(one), std::vector<std::string>{"0 Total DLLs 0/2"});
}

// A logic-utilization record with the needed ALMs and the synthesis estimate set; used ALMs 0.
struct LOGIC : CUT_RPT_LOGIC_UTILIZATION {
  LOGIC(int needed, int synth_estimate) {
    CUT_ALE_UTILIZATION_STATISTICS statistics;
    // The statistics hold the estimate in half units, so it is doubled here: an estimate of 7 is
    // stored as 14 and shows as 7 in the row.
    statistics.estimated_half_ales = synth_estimate * 2;
    set_synth_estimate(statistics);
    set_needed_ales(needed);
  }
};

// The summary type and the report mode choose the figure. Synthesis shows the estimate under a key
// of its own in both modes. The fit and flow panels show the needed ALMs, except that fast
// preservation shows the used ALMs, which LOGIC leaves at 0. A need above what is available is cut
// to it, 150 to 100, unless the overflow is to be shown.
TEST(CutRptSummaryPanelRows, LogicUtilizationRow) {
  const std::string alms = RDB_LOGIC_UTILIZATION_IN_ALMS;
  const std::string estimate = RDB_LOGIC_UTILIZATION_ESTIMATE_IN_ALMS;
  const struct {
    const char* what;
    CUT_SUMMARY_TYPE type;
    int needed;
    int available;
    bool show_overflow;
    CUT_RPT_REPORT_MODE mode;
    std::string key;
    // With nothing available the row reads "N/A", unlike a plain usage row, which would show the
    // bare count.
    const char* text;
  } cases[] = {
      {"needed", CUT_SUMMARY_FIT, 50, 100, false, CUT_RPT_REPORT_MODE_NORMAL, alms, "50 / 100 ( 50 % )"},
      {"clamped", CUT_SUMMARY_FIT, 150, 100, false, CUT_RPT_REPORT_MODE_NORMAL, alms, "100 / 100 ( 100 % )"},
      {"overflow shown", CUT_SUMMARY_FIT, 150, 100, true, CUT_RPT_REPORT_MODE_NORMAL, alms, "150 / 100 ( 150 % )"},
      {"nothing available", CUT_SUMMARY_FIT, 50, 0, false, CUT_RPT_REPORT_MODE_NORMAL, alms, "N/A"},
      {"fast preservation: used", CUT_SUMMARY_FIT, 50, 100, false, CUT_RPT_REPORT_MODE_FAST_PRESERVATION, alms,
       "0 / 100 ( 0 % )"},
      {"synthesis estimate", CUT_SUMMARY_SYN, 50, 100, true, CUT_RPT_REPORT_MODE_NORMAL, estimate, "7 / 100 ( 7 % )"},
      {"synthesis in either mode", CUT_SUMMARY_SYN, 50, 100, true, CUT_RPT_REPORT_MODE_FAST_PRESERVATION, estimate,
       "7 / 100 ( 7 % )"},
      {"flow panel", CUT_SUMMARY_FLOW, 1234, 5000, false, CUT_RPT_REPORT_MODE_NORMAL, alms,
       "1,234 / 5,000 ( 25 % )"},
  };
  for (const auto& c : cases) {
    RDB_SUMMARY_TABLE_OBJECT summary("Fitter Summary");
    // The estimate is 7 in all cases and no case needs 7 ALMs, so a row that took the wrong figure
    // shows up at once. The false before the mode means that an earlier row is not to be kept.
    P::write_logic_utilization_row(&summary, c.type, LOGIC(c.needed, 7), c.available, c.show_overflow, false, c.mode);
    // Exactly one row: the figure must not also appear under the other of the two keys.
    ASSERT_EQ(summary.get_rows().size(), 1u) << c.what;
    ASSERT_NE(summary.get_data(c.key), nullptr) << c.what;
    EXPECT_EQ(*summary.get_data(c.key), c.text) << c.what;
    // Unlike the usage rows, this row adds no gauge.
    EXPECT_EQ(summary.get_gauges(), nullptr) << c.what;
  }
}

// The panel's rows as "key=value" texts, in order.
std::vector<std::string> rows_of(const RDB_SUMMARY_TABLE_OBJECT& summary) {
  std::vector<std::string> out;
  // Cell 0 holds the key and cell 1 the text. The order of the rows is kept because the tests
  // below check the position of a row as well as its text.
  for (const RDB_ROW& row : summary.get_rows()) out.push_back(row[0]->get_text() + "=" + row[1]->get_text());
  return out;
}

// An earlier row counts as the same row under either key, the total logic usage or the ALMs. When
// it is replaced it takes the ALM key as well as the new text, and stays between "a" and "b"
// instead of moving to the end. With keep set, both its key and its text stay as they were.
TEST(CutRptSummaryPanelRows, LogicUtilizationRowReplacesAnEarlierRowInItsPlace) {
  const std::string alms = RDB_LOGIC_UTILIZATION_IN_ALMS;
  const std::string total = RDB_TOTAL_LOGIC_USAGE;
  const struct {
    const char* what;
    std::string earlier_key;
    bool keep;
    std::vector<std::string> rows;
  } cases[] = {
      {"logic elements replaced", total, false, {"a=1", alms + "=20 / 100 ( 20 % )", "b=2"}},
      {"logic elements kept", total, true, {"a=1", total + "=old", "b=2"}},
      {"ALMs replaced", alms, false, {"a=1", alms + "=20 / 100 ( 20 % )", "b=2"}},
      {"ALMs kept", alms, true, {"a=1", alms + "=old", "b=2"}},
  };
  for (const auto& c : cases) {
    RDB_SUMMARY_TABLE_OBJECT summary("Fitter Summary");
    // The rows before and after the earlier one show whether the replacement stays in its place.
    rdb_set_summary_data(&summary, "a", "1");
    rdb_set_summary_data(&summary, c.earlier_key, "old");
    rdb_set_summary_data(&summary, "b", "2");
    P::write_logic_utilization_row(&summary, CUT_SUMMARY_FIT, LOGIC(20, 0), 100, false, c.keep,
                                   CUT_RPT_REPORT_MODE_NORMAL);
    EXPECT_EQ(rows_of(summary), c.rows) << c.what;
  }
  // Without an earlier row, keeping changes nothing: the row is added.
  RDB_SUMMARY_TABLE_OBJECT fresh("Fitter Summary");
  P::write_logic_utilization_row(&fresh, CUT_SUMMARY_FIT, LOGIC(20, 0), 100, false, true, CUT_RPT_REPORT_MODE_NORMAL);
  EXPECT_EQ(rows_of(fresh), std::vector<std::string>{alms + "=20 / 100 ( 20 % )"});
  EXPECT_EQ(internal_error_text([] {
              P::write_logic_utilization_row(nullptr, CUT_SUMMARY_FIT, LOGIC(1, 0), 1, false, false,
                                             CUT_RPT_REPORT_MODE_NORMAL);
            }),
            "summary != 0");
}

// The warning and the ALM count appear together, from 1,000 virtual pins on and only if ALMs are
// available. Below that limit nothing is added, but rows already on the panel are emptied rather
// than removed, so their keys remain with no text.
TEST(CutRptSummaryPanelRows, VirtualPinRows) {
  const std::string warning = RDB_LOGIC_UTILIZATION_WARNING;
  const std::string vpins = RDB_NUM_ALMS_CONTAINING_VPINS;
  const std::string warning_text = "A large number of ALMs contain virtual pins and count towards logic utilization";
  const struct {
    const char* what;
    int count;
    int available;
    bool earlier_rows;
    bool hidden;
    // Both 1,000 and 1,001 pins give 501 ALMs, one more than the whole half of the count. The
    // share is not capped: 501 of 1 reads 50100 %.
    std::vector<std::string> rows;
  } cases[] = {
      {"999: no warning", 999, 2000, false, false, {}},
      {"1000: warning",
       1000,
       2000,
       false,
       false,
       {warning + "=" + warning_text, vpins + "=501 / 2,000 ( 25 % )"}},
      {"1001 rounds up",
       1001,
       2000,
       false,
       false,
       {warning + "=" + warning_text, vpins + "=501 / 2,000 ( 25 % )"}},
      {"nothing available", 5000, 0, false, false, {}},
      {"one ALM available",
       1000,
       1,
       false,
       false,
       {warning + "=" + warning_text, vpins + "=501 / 1 ( 50100 % )"}},
      {"earlier rows cleared", 10, 2000, true, false, {warning + "=", vpins + "="}},
      {"hidden virtual IOs", 5000, 2000, true, true, {warning + "=", vpins + "="}},
  };
  for (const auto& c : cases) {
    if (c.hidden) platform::cfg_set_override("cut_rpt_hide_virtual_io", "on");
    RDB_SUMMARY_TABLE_OBJECT summary("Fitter Summary");
    // These rows stand for a panel that was already written. Only with them can the clearing be
    // told from not writing at all.
    if (c.earlier_rows) {
      rdb_set_summary_data(&summary, warning, "old");
      rdb_set_summary_data(&summary, vpins, "old");
    }
    P::write_virtual_pin_rows(&summary, c.count, c.available);
    // Cleared on each pass and before the checks, so the hidden case cannot affect a later case or
    // another test.
    platform::cfg_clear_override("cut_rpt_hide_virtual_io");
    EXPECT_EQ(rows_of(summary), c.rows) << c.what;
    EXPECT_EQ(summary.get_gauges(), nullptr) << c.what;
  }
  // One pin is far below the limit and would write nothing, yet the null panel is still reported:
  // the check does not depend on there being rows to write.
  EXPECT_EQ(internal_error_text([] { P::write_virtual_pin_rows(nullptr, 1, 10); }), "summary != 0");
}

}  // namespace
