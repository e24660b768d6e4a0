// The assignment table: rows in section order, the left-out variables, duplicates kept, the entity
// cell, and the text and JSON forms of a small settings text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "cut_rpt_assignment.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/hierarchy/hdb_settings_file.h"
#include "platform/report/rdb_report.h"

namespace {

// A section assignment comes first in the text but after the top-level ones in the table; 2323,
// 2325 and 766 are left out, 2324 and 166 listed; the repeated line gives two rows.
const char* const k_settings = R"(ksf_format 1
set_global_assignment -name CORE_SUPPLY_VOLTAGE -section OPERATING_CONDITIONS "0.9 V"
set_global_assignment -name REPORT_EXCLUDED_2325 -section OPERATING_CONDITIONS hidden
set_global_assignment -name DEVICE PG10-P128-C1
set_instance_assignment -name IO_STANDARD -to pin_a -entity top "1.8 V"
set_global_assignment -name REPORT_EXCLUDED_2323 hidden
set_global_assignment -name REPORT_LISTED_2324 shown
set_global_assignment -name MIGRATION_DEVICE hidden
set_global_assignment -name REPORT_LISTED_166 "shown too"
set_instance_assignment -name LOCAL_ROUTE_LIMIT -from a -to "b*" 3
set_instance_assignment -name LOCAL_ROUTE_LIMIT -from a -to "b*" 3
)";

// Each test gets a freshly parsed name space, because gtest builds a new fixture object for every
// test. A second name space that one test adds to the manager therefore cannot reach the other
// test.
class CutRptAssignment : public testing::Test {
 protected:
  // The read is checked with ASSERT, not EXPECT: a fatal failure in SetUp makes gtest skip the
  // test body, so no test compares rows from settings that failed to parse.
  void SetUp() override {
    platform::HDB_KSF_RESULT result;
    ASSERT_TRUE(platform::hdb_read_settings_text(k_settings, "chip.ksf", ns, &result));
  }
  // Must stay declared before ns: members are initialized in declaration order, and the
  // initializer of ns calls this manager.
  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
};

// Ten assignments go in and seven rows come out, since three variables are left out. Header and
// contents are set by separate calls, and both renderings read the same table.
TEST_F(CutRptAssignment, TheTableInTextAndJson) {
  RDB_REPORT report;
  RDB_TABLE_OBJECT* table = report.get_root_folder()->add_table(rdb_create_table("Assignments", 5));
  CUT_RPT_ASSIGNMENT::set_table_header(*table);
  CUT_RPT_ASSIGNMENT::set_table_contents(*table, *ns);
  // Column widths follow the longest cell, so changing a name or value in the settings moves the
  // borders too: CORE_SUPPLY_VOLTAGE has 19 characters and, with a space on each side, gives 21
  // dashes. Quotes from the settings text are gone, while the pattern b* stays as written.
  EXPECT_EQ(report.render_text(),
            "Folder:\n"
            "\n"
            "+------------------------------------------------------------+\n"
            "; Assignments                                                ;\n"
            "+---------------------+--------------+--------+------+-------+\n"
            "; Name                ; Value        ; Entity ; From ; To    ;\n"
            "+---------------------+--------------+--------+------+-------+\n"
            "; DEVICE              ; PG10-P128-C1 ;        ;      ;       ;\n"
            "; IO_STANDARD         ; 1.8 V        ; top    ;      ; pin_a ;\n"
            "; REPORT_LISTED_2324  ; shown        ;        ;      ;       ;\n"
            "; REPORT_LISTED_166   ; shown too    ;        ;      ;       ;\n"
            "; LOCAL_ROUTE_LIMIT   ; 3            ;        ; a    ; b*    ;\n"
            "; LOCAL_ROUTE_LIMIT   ; 3            ;        ; a    ; b*    ;\n"
            "; CORE_SUPPLY_VOLTAGE ; 0.9 V        ;        ;      ;       ;\n"
            "+---------------------+--------------+--------+------+-------+\n"
            "\n");
  // Empty cells are written as empty strings, so each row keeps five entries in header order, and
  // the value 3 stays a string.
  EXPECT_EQ(report.render_json(),
            "{\n"
            "  \"format\": \"report\",\n"
            "  \"version\": 1,\n"
            "  \"folder\": [],\n"
            "  \"name\": \"\",\n"
            "  \"footer\": \"\",\n"
            "  \"objects\": [\n"
            "    {\n"
            "      \"kind\": \"table\",\n"
            "      \"name\": \"Assignments\",\n"
            "      \"text\": true,\n"
            "      \"header\": [\"Name\", \"Value\", \"Entity\", \"From\", \"To\"],\n"
            "      \"rows\": [\n"
            "        [\"DEVICE\", \"PG10-P128-C1\", \"\", \"\", \"\"],\n"
            "        [\"IO_STANDARD\", \"1.8 V\", \"top\", \"\", \"pin_a\"],\n"
            "        [\"REPORT_LISTED_2324\", \"shown\", \"\", \"\", \"\"],\n"
            "        [\"REPORT_LISTED_166\", \"shown too\", \"\", \"\", \"\"],\n"
            "        [\"LOCAL_ROUTE_LIMIT\", \"3\", \"\", \"a\", \"b*\"],\n"
            "        [\"LOCAL_ROUTE_LIMIT\", \"3\", \"\", \"a\", \"b*\"],\n"
            "        [\"CORE_SUPPLY_VOLTAGE\", \"0.9 V\", \"\", \"\", \"\"]\n"
            "      ],\n"
            "      \"footer\": \"\"\n"
            "    }\n"
            "  ]\n"
            "}\n");
  // A name space without assignments gives the header alone.
  HDB_NAMESPACE* empty = mgr.create_namespace("other");
  // Added only after both renderings were compared, so the expected strings above hold one table.
  RDB_TABLE_OBJECT* none = report.get_root_folder()->add_table(rdb_create_table("None", 5));
  CUT_RPT_ASSIGNMENT::set_table_header(*none);
  CUT_RPT_ASSIGNMENT::set_table_contents(*none, *empty);
  EXPECT_TRUE(none->get_rows().empty());
  EXPECT_EQ(none->get_header().size(), 5u);
}

TEST_F(CutRptAssignment, CollectingReplacesTheListAndLeftOutVariables) {
  // Starts with three null entries on purpose: if collecting appended instead of replacing, the
  // name loop below would dereference them.
  std::vector<HDB_ASSIGNMENT*> assignments(3, nullptr);
  CUT_RPT_ASSIGNMENT::collect_assignments(*ns, assignments);
  std::vector<std::string> names;
  for (const HDB_ASSIGNMENT* a : assignments) names.push_back(a->get_variable_name());
  // All ten assignments are here, the left-out ones too, so collecting only orders them and the
  // filter acts later, when the table is filled. Within the section the text order holds.
  EXPECT_EQ(names, (std::vector<std::string>{"DEVICE", "IO_STANDARD", "REPORT_EXCLUDED_2323", "REPORT_LISTED_2324",
                                             "MIGRATION_DEVICE", "REPORT_LISTED_166", "LOCAL_ROUTE_LIMIT",
                                             "LOCAL_ROUTE_LIMIT", "CORE_SUPPLY_VOLTAGE", "REPORT_EXCLUDED_2325"}));
  // The left-out variables, read by hand as ranges with their exceptions; every other variable is listed.
  const std::pair<int, int> left_out[] = {{83, 85},   {104, 109}, {114, 125}, {163, 176},  {543, 544},
                                          {583, 585}, {624, 624}, {766, 768}, {2321, 2337}};
  // Both lie inside a range below, 166 in 163 to 176 and 2324 in 2321 to 2337, so they need naming
  // as exceptions.
  const int listed_inside[] = {166, 2324};
  // Runs past the last range, which ends at 2337, so both neighbours of every range are checked as
  // well, such as 82 and 86 around 83 to 85.
  for (int variable = 0; variable <= 2400; ++variable) {
    bool want =
        std::find(std::begin(listed_inside), std::end(listed_inside), variable) == std::end(listed_inside);
    // Both bounds are inclusive, so 624 to 624 is a single variable. For 2324 want is already
    // false and the ranges are not searched.
    want = want && std::any_of(std::begin(left_out), std::end(left_out),
                               [&](const auto& r) { return r.first <= variable && variable <= r.second; });
    EXPECT_EQ(cut_rpt_assignment_is_left_out(variable), want) << variable;
  }
}

}  // namespace
