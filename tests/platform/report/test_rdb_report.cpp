// The report database: folders and tables, the checks on appended rows, and the text form written
// into the report file and read back (round trips, and refusals that name line and column).
#include <gtest/gtest.h>

#include "platform/report/rdb_report.h"
#include "tests/support/internal_errors.h"

namespace {

using platform::RDB_TEXT_TABLE;

std::vector<RDB_TEXT_TABLE> read_back(const std::string& text) {
  std::vector<RDB_TEXT_TABLE> tables;
  std::string error;
  EXPECT_TRUE(platform::rdb_read_report_text(text, "r.rpt", &tables, &error)) << error;
  return tables;
}

TEST(RdbReport, TablesRenderAsBoxesUnderTheirFolder) {
  RDB_REPORT report;
  RDB_FOLDER_OBJECT* fitter = report.get_root_folder()->create_folder("Fitter");
  report.set_current_folder(fitter);
  RDB_TABLE_OBJECT* table = report.get_current_folder()->add_table(rdb_create_table("I/O Assignment Errors", 2));
  table->set_header({"Pin Name", "Reason"});
  table->add_row(rdb_create_row({"a", "Missing I/O standard"}));
  RDB_ROW row;
  row.push_back(rdb_create_table_element_from_iname(nullptr, "bus[1]"));
  row.push_back(std::make_unique<RDB_TABLE_STRING_ELEMENT>("x"));
  table->add_row(std::move(row));
  EXPECT_EQ(report.render_text(),
            "Folder: Fitter\n"
            "\n"
            "+---------------------------------+\n"
            "; I/O Assignment Errors           ;\n"
            "+----------+----------------------+\n"
            "; Pin Name ; Reason               ;\n"
            "+----------+----------------------+\n"
            "; a        ; Missing I/O standard ;\n"
            "; bus[1]   ; x                    ;\n"
            "+----------+----------------------+\n"
            "\n");
}

TEST(RdbReport, TextRoundTripsFoldersEscapesAndEmptyTables) {
  RDB_REPORT report;
  RDB_FOLDER_OBJECT* a = report.get_root_folder()->create_folder("A | b");
  RDB_FOLDER_OBJECT* inner = a->create_folder(" spaced ");
  RDB_TABLE_OBJECT* root_table = report.get_root_folder()->add_table(rdb_create_table("root", 1));
  root_table->set_header({""});
  root_table->add_row(rdb_create_row({""}));
  RDB_TABLE_OBJECT* empty = a->add_table(rdb_create_table("a table with a long name and no rows", 1));
  empty->set_header({"only"});
  RDB_TABLE_OBJECT* odd = inner->add_table(rdb_create_table("odd;name", 3));
  odd->set_header({"semi;colon", "back\\slash", " edge "});
  odd->add_row(rdb_create_row({"line\nbreak\r", "pipe|", "  "}));
  const auto tables = read_back(report.render_text());
  // Depth first in the order added: the inner folder came before the table of its parent, and the
  // parent folder before the root's own table.
  ASSERT_EQ(tables.size(), 3u);
  EXPECT_EQ(tables[0].folder, (std::vector<std::string>{"A | b", " spaced "}));
  EXPECT_EQ(tables[0].name, "odd;name");
  EXPECT_EQ(tables[0].header, (std::vector<std::string>{"semi;colon", "back\\slash", " edge "}));
  EXPECT_EQ(tables[0].rows, (std::vector<std::vector<std::string>>{{"line\nbreak\r", "pipe|", "  "}}));
  EXPECT_EQ(tables[1].folder, std::vector<std::string>{"A | b"});
  EXPECT_EQ(tables[1].name, "a table with a long name and no rows");
  EXPECT_EQ(tables[1].header, std::vector<std::string>{"only"});
  EXPECT_TRUE(tables[1].rows.empty());
  EXPECT_EQ(tables[2].folder, std::vector<std::string>{});
  EXPECT_EQ(tables[2].rows, (std::vector<std::vector<std::string>>{{""}}));
  EXPECT_EQ(read_back("").size(), 0u);
}

TEST(RdbReport, RowsNeedAWritableTableAndTheColumnCount) {
  RDB_TABLE_OBJECT table("t", 2);
  EXPECT_EQ(platform::test::internal_error_text([&] { table.add_row(rdb_create_row({"one"})); }),
            "Error: Column count of the inserted row is different from the table defined value.");
  table.set_writable(false);
  EXPECT_EQ(platform::test::internal_error_text([&] { table.add_row(rdb_create_row({"one", "two"})); }),
            "is_writable()");
  EXPECT_TRUE(table.get_rows().empty());
  table.set_writable(true);
  table.add_row(rdb_create_row({"one", "two"}));
  EXPECT_EQ(table.get_rows().size(), 1u);
  RDB_REPORT report;
  RDB_REPORT other;
  EXPECT_EQ(platform::test::internal_error_text(
                [&] { report.set_current_folder(other.get_root_folder()->create_folder("f")); }),
            "folder of this report");
  EXPECT_EQ(report.get_current_folder(), report.get_root_folder());
  EXPECT_EQ(platform::test::internal_error_text([&] { rdb_create_table("none", 0); }), "columns > 0");
}

TEST(RdbReport, MalformedTextIsRefusedWithItsPlace) {
  const std::string good =
      "Folder: F\n\n+---+\n; t ;\n+---+\n; h ;\n+---+\n; r ;\n+---+\n\n";
  std::vector<RDB_TEXT_TABLE> tables;
  std::string error;
  ASSERT_TRUE(platform::rdb_read_report_text(good, "r.rpt", &tables, &error)) << error;
  struct ROW {
    std::string text;
    std::string error;
  };
  const ROW rows[] = {
      {"hello\n", "r.rpt:1:1: expected a folder line or a table"},
      {"Folder:x\n", "r.rpt:1:8: a space must follow \"Folder:\""},
      {"+---+\n", "r.rpt:2: the table ends before its title"},
      {"+---+\n; t ;\n", "r.rpt:3: the table ends before after the title"},
      {"+---+\n; t ; u ;\n+---+\n", "r.rpt:2:1: the title line holds one cell"},
      {"+---+\n; t ;\n+---+\n; h ;\n+---+\n; r ;\n", "r.rpt:7: the table ends without its closing border"},
      {"+---+\n; t ;\n+---+\n; h ;\n+---+\n; a ; b ;\n+---+\n", "r.rpt:6:1: the row has 2 cells, the table 1 columns"},
      {"+---+\n; t ;\n+---+\n; h ;\n+---+\n+---+\n", "r.rpt:6:1: a table without rows has no closing border"},
      {"+---+\n; t ;\nx\n", "r.rpt:3:1: expected a border line after the title"},
      {"+---+\n;t;\n", "r.rpt:2:2: a cell must be set off by a space on each side"},
      {"+---+\n; \\q ;\n", "r.rpt:2:3: unknown escape '\\q'"},
      {"+---+\n; t \\;\n", "r.rpt:2:6: the row must end with an unescaped ';'"},
      {"Folder: a |b\n", "r.rpt:1:1: folder names are separated by \" | \""},
      {"+---+\nt\n", "r.rpt:2:1: expected a row of cells \"; ... ;\""},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.text);
    tables.clear();
    error.clear();
    EXPECT_FALSE(platform::rdb_read_report_text(row.text, "r.rpt", &tables, &error));
    EXPECT_EQ(error, row.error);
  }
}

}  // namespace
