// The report database: folders and tables, the checks on appended rows, and the text form written
// into the report file and read back (round trips, and refusals that name line and column).
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <filesystem>

#include "platform/base/ostrel_fstream.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_location.h"
#include "platform/report/rdb_report.h"
#include "tests/support/hierarchy_fixtures.h"
#include "tests/support/internal_errors.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::RDB_TEXT_TABLE;

// Parses text under the fixed file name r.rpt and hands back the tables. It uses EXPECT because an
// ASSERT needs a void function, so a refused text still returns whatever was filled in; callers
// that index the result check its size with ASSERT first.
std::vector<RDB_TEXT_TABLE> read_back(const std::string& text) {
  std::vector<RDB_TEXT_TABLE> tables;
  std::string error;
  EXPECT_TRUE(platform::rdb_read_report_text(text, "r.rpt", &tables, &error)) << error;
  return tables;
}

TEST(RdbReport, TablesRenderAsBoxesUnderTheirFolder) {
  RDB_REPORT report;
  RDB_FOLDER_OBJECT* fitter = report.get_root_folder()->create_folder("Fitter");
  // The table below goes in through the current folder, so the "Folder: Fitter" line in the output
  // also shows that this call took effect.
  report.set_current_folder(fitter);
  RDB_TABLE_OBJECT* table =
      report.get_current_folder()->add_table(rdb_create_table("I/O Assignment Errors", 2));
  table->set_header({"Pin Name", "Reason"});
  table->add_row(rdb_create_row({"a", "Missing I/O standard"}));
  RDB_ROW row;
  // A null name pointer is accepted: the cell still has the text "bus[1]", and that text is what
  // the column shows.
  row.push_back(rdb_create_table_element_from_iname(nullptr, "bus[1]"));
  row.push_back(std::make_unique<RDB_TABLE_STRING_ELEMENT>("x"));
  table->add_row(std::move(row));
  // The title sits in a single box as wide as all columns together. The widest cells have 8 and 20
  // characters, a space on each side makes 10 and 22, and the "+" between them brings the title
  // border to 10 + 1 + 22 = 33 dashes.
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
  // The name holds " | ", the very separator used between folder names on the folder line, so it
  // survives only if the writer escapes it.
  RDB_FOLDER_OBJECT* a = report.get_root_folder()->create_folder("A | b");
  RDB_FOLDER_OBJECT* inner = a->create_folder(" spaced ");
  RDB_TABLE_OBJECT* root_table = report.get_root_folder()->add_table(rdb_create_table("root", 1));
  // An empty header cell and a row with one empty cell: the row must come back as {""}, not vanish
  // as if the table had no rows.
  root_table->set_header({""});
  root_table->add_row(rdb_create_row({""}));
  // The title is longer than the single column "only", so here the title sets the width and not
  // the cells. The padding this adds must not show up in the header read back.
  RDB_TABLE_OBJECT* empty = a->add_table(rdb_create_table("a table with a long name and no rows", 1));
  empty->set_header({"only"});
  RDB_TABLE_OBJECT* odd = inner->add_table(rdb_create_table("odd;name", 3));
  odd->set_header({"semi;colon", "back\\slash", " edge "});
  // Line breaks inside a cell would split the row, and spaces at the ends would be lost among the
  // padding. The last cell is nothing but spaces, so each of its characters depends on escaping.
  odd->add_row(rdb_create_row({"line\nbreak\r", "pipe|", "  "}));
  // Every other control character (a NUL byte from a name, a tab, DEL) is written as \xNN, so the
  // text holds none; the bytes beside them stay as they are.
  const std::string controls("n\0ul\ttab\x1f\x7f~ \x80", 13);
  // The string was built with an explicit length of 13 because its second byte is NUL; built from
  // the bare literal it would end after "n".
  odd->add_row(rdb_create_row({controls, "\x01", "x"}));
  const std::string text = report.render_text();
  // The space before \x80 stays plain because it is inside the text, and \x80 itself is not a
  // control character here, so it passes through as a raw byte.
  EXPECT_NE(text.find("; n\\x00ul\\x09tab\\x1f\\x7f~ \x80 ;"), std::string::npos) << text;
  EXPECT_EQ(text.find('\0'), std::string::npos);
  EXPECT_EQ(text.find('\t'), std::string::npos);
  const auto tables = read_back(text);
  // Depth first in the order added: the inner folder came before the table of its parent, and the
  // parent folder before the root's own table.
  ASSERT_EQ(tables.size(), 3u);
  EXPECT_EQ(tables[0].folder, (std::vector<std::string>{"A | b", " spaced "}));
  EXPECT_EQ(tables[0].name, "odd;name");
  EXPECT_EQ(tables[0].header, (std::vector<std::string>{"semi;colon", "back\\slash", " edge "}));
  EXPECT_EQ(tables[0].rows,
            (std::vector<std::vector<std::string>>{{"line\nbreak\r", "pipe|", "  "}, {controls, "\x01", "x"}}));
  EXPECT_EQ(tables[1].folder, std::vector<std::string>{"A | b"});
  EXPECT_EQ(tables[1].name, "a table with a long name and no rows");
  EXPECT_EQ(tables[1].header, std::vector<std::string>{"only"});
  EXPECT_TRUE(tables[1].rows.empty());
  // The root contributes no name of its own, so a table placed directly in it has an empty folder
  // path.
  EXPECT_EQ(tables[2].folder, std::vector<std::string>{});
  EXPECT_EQ(tables[2].rows, (std::vector<std::vector<std::string>>{{""}}));
  // Empty text is a valid report with no tables, not an error.
  EXPECT_EQ(read_back("").size(), 0u);
}

TEST(RdbReport, RowsNeedAWritableTableAndTheColumnCount) {
  RDB_TABLE_OBJECT table("t", 2);
  EXPECT_EQ(platform::test::internal_error_text([&] { table.add_row(rdb_create_row({"one"})); }),
            "Error: Column count of the inserted row is different from the table defined value.");
  table.set_writable(false);
  // This row has the right number of cells, so the write flag is the only thing left that can
  // refuse it.
  EXPECT_EQ(platform::test::internal_error_text([&] {
              table.add_row(rdb_create_row({"one", "two"}));
            }),
            "is_writable()");
  // Both refused rows must leave the table as it was; a row stored before its check would show up
  // here.
  EXPECT_TRUE(table.get_rows().empty());
  table.set_writable(true);
  table.add_row(rdb_create_row({"one", "two"}));
  EXPECT_EQ(table.get_rows().size(), 1u);
  RDB_REPORT report;
  RDB_REPORT other;
  // The folder is a real one but hangs under another report's root. After the refusal the current
  // folder must still be the root, where a new report starts.
  EXPECT_EQ(platform::test::internal_error_text(
                [&] { report.set_current_folder(other.get_root_folder()->create_folder("f")); }),
            "folder of this report");
  EXPECT_EQ(report.get_current_folder(), report.get_root_folder());
  EXPECT_EQ(platform::test::internal_error_text([&] { rdb_create_table("none", 0); }), "columns > 0");
}

TEST(RdbReport, MalformedTextIsRefusedWithItsPlace) {
  // The smallest complete table: folder line, title box, header, one row, closing border and a
  // blank line. Most of the malformed texts below are this shape, cut short or with one line
  // altered.
  const std::string good = "Folder: F\n\n+---+\n; t ;\n+---+\n; h ;\n+---+\n; r ;\n+---+\n\n";
  std::vector<RDB_TEXT_TABLE> tables;
  std::string error;
  ASSERT_TRUE(platform::rdb_read_report_text(good, "r.rpt", &tables, &error)) << error;
  // A border of "=" opens a summary, which goes from the title straight to its rows with no
  // header. The two-cell row under a plain "+---+" is accepted, so the reader does not hold
  // borders to the number of columns.
  ASSERT_TRUE(platform::rdb_read_report_text("+===+\n; t ;\n+---+\n; a ; b ;\n+---+\n\n", "r.rpt", &tables, &error))
      << error;
  tables.clear();
  // A malformed text and the whole message it must give, place included.
  struct ROW {
    std::string text;
    std::string error;
  };
  const ROW rows[] = {
      {"hello\n", "r.rpt:1:1: expected a folder line or a table"},
      {"Folder:x\n", "r.rpt:1:8: a space must follow \"Folder:\""},
      {"+---+\n", "r.rpt:2: the table ends before its title"},
      {"+---+", "r.rpt:1:6: the table ends before its title"},
      {"+---+\n; t ;", "r.rpt:2:6: the table ends before after the title"},
      {"+---+\n; t ;\n", "r.rpt:3: the table ends before after the title"},
      {"+---+\n; t ; u ;\n+---+\n", "r.rpt:2:1: the title line holds one cell"},
      {"+---+\n; t ;\n+---+\n; h ;\n+---+\n; r ;\n", "r.rpt:7: the table ends without its closing border"},
      {"+---+\n; t ;\n+---+\n; h ;\n+---+\n; a ; b ;\n+---+\n",
       "r.rpt:6:1: the row has 2 cells, the table 1 columns"},
      {"+---+\n; t ;\n+---+\n; h ;\n+---+\n+---+\n", "r.rpt:6:1: a table without rows has no closing border"},
      // A row holds as many cells as the header has columns, a summary's row two: one short, one over.
      {"+---+\n; t ;\n+---+\n; h ; i ;\n+---+\n; a ;\n+---+\n", "r.rpt:6:1: the row has 1 cells, the table 2 columns"},
      {"+---+\n; t ;\n+---+\n; h ; i ;\n+---+\n; a ; b ; c ;\n+---+\n",
       "r.rpt:6:1: the row has 3 cells, the table 2 columns"},
      {"+===+\n; t ;\n+---+\n; a ;\n+---+\n", "r.rpt:4:1: the row has 1 cells, the table 2 columns"},
      {"+===+\n; t ;\n+---+\n; a ; b ; c ;\n+---+\n", "r.rpt:4:1: the row has 3 cells, the table 2 columns"},
      {"+---+\n; t ;\nx\n", "r.rpt:3:1: expected a border line after the title"},
      {"+---+\n;t;\n", "r.rpt:2:2: a cell must be set off by a space on each side"},
      {"+---+\n; \\q ;\n", "r.rpt:2:3: unknown escape '\\q'"},
      {"+---+\n; \\x0 ;\n", "r.rpt:2:3: \\x takes two lower-case hexadecimal digits"},
      {"+---+\n; \\x0G ;\n", "r.rpt:2:3: \\x takes two lower-case hexadecimal digits"},
      {"+---+\n; \\xA0 ;\n", "r.rpt:2:3: \\x takes two lower-case hexadecimal digits"},
      {"+---+\n; \\x ;\n", "r.rpt:2:3: \\x takes two lower-case hexadecimal digits"},
      {"+---+\n; t \\;\n", "r.rpt:2:6: the row must end with an unescaped ';'"},
      {"Folder: a |b\n", "r.rpt:1:1: folder names are separated by \" | \""},
      {"+---+\nt\n", "r.rpt:2:1: expected a row of cells \"; ... ;\""},
      {"+---+\n; t ;\n+---+\n", "r.rpt:4: the table ends before its header"},
      {"+---+\n; t ;\n+---+\n; h ;\nx\n", "r.rpt:5:1: expected a border line after the header"},
      {"+---+\n; a\\ ;\n", "r.rpt:2:4: an escape at the end of the line"},
      {"Folder: a| b\n", "r.rpt:1:1: folder names are separated by \" | \""},
      // The narrowest border of a summary's title box opens a summary.
      {"+=+\n", "r.rpt:2: the table ends before its title"},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.text);
    tables.clear();
    // Cleared on each pass so that a message left from the row before cannot stand in for one that
    // was not written.
    error.clear();
    EXPECT_FALSE(platform::rdb_read_report_text(row.text, "r.rpt", &tables, &error));
    EXPECT_EQ(error, row.error);
  }
}

// A folder with one of each: a table with every cell kind and a footer, a summary with gauges, a
// table kept out of the text form, and a sub-folder.
struct SAMPLE {
  // Members are initialised in the order declared: ns comes from mgr and stage from report, so
  // each source has to stay ahead of its user. Destruction runs the other way, so the report, with
  // a cell built from a name in ns, goes before mgr.
  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
  RDB_REPORT report;
  RDB_FOLDER_OBJECT* stage = report.get_root_folder()->create_folder("Fitter");

  SAMPLE() {
    // The name is core|q inside the namespace top. The JSON form shows it in full as top|core|q,
    // while the text form shows only the cell's own text "q".
    HDB_INSTANCE_NAME* q = platform::test::make_name(ns, "core|q");
    RDB_TABLE_OBJECT* table = stage->add_table(rdb_create_table("Cells", 4));
    table->set_header({"Name", "Count", "Entity", "Word"});
    // Each argument's type picks the kind of cell: a pair of text and name, an integer, and two
    // strings. The quote in a"b is left alone in the text form and escaped in JSON.
    table->add_mixed_row(
        {std::make_pair(std::string("q"), q), 12, std::string("a\"b"), std::string(RDB_YES)});
    RDB_ROW row;
    // The second row builds its cells by hand to reach kinds and values the first does not: a null
    // name, which JSON writes as null, and a negative integer, which stays a number.
    row.push_back(rdb_create_table_element_from_iname(nullptr, "none"));
    row.push_back(std::make_unique<RDB_TABLE_INTEGER_ELEMENT>(-7));
    // Only the JSON form carries the source place, as "core.v:3:1"; the text form prints just
    // "core".
    row.push_back(std::make_unique<RDB_TABLE_LOCATION_SCHEMA_ELEMENT>(
        "core", MSG_TEXT_LOCATION_SCHEMA("core.v", 3, 1)));
    row.push_back(std::make_unique<RDB_TABLE_STRING_ELEMENT>("\xC3\xA9\xFF"));
    table->add_row(std::move(row));
    // The line break must not split the footer line: the text form writes it as a backslash and
    // "n", and reading turns it back.
    table->set_footer("Note: two\nlines");
    RDB_SUMMARY_TABLE_OBJECT* panel = rdb_create_summary_object("Fitter Summary");
    // The panel is filled after it joins the folder, so the pointer has to stay valid and refer to
    // the folder's own object, not to a copy.
    stage->add_object(panel);
    rdb_set_summary_data(panel, RDB_REVISION_NAME, "top");
    rdb_set_summary_data(panel, RDB_TOTAL_PINS, "3 / 10 ( 30 % )");
    panel->set_gauges(new RDB_GAUGES_OBJECT("Testing Gauges", 3));
    // After the name the arguments are highlighted, warn percent, available, used and hidden.
    // Available comes before used, so 10, 3 means 3 used of 10. Slots 0 and 2 stay empty.
    panel->get_gauges()->set_data_at(1, new RDB_GAUGES_DATA_ELEMENT(RDB_TOTAL_PINS, false, 0, 10, 3, false));
    RDB_TABLE_OBJECT* hidden = stage->add_table(rdb_create_table("Hidden", 1));
    hidden->set_header({"h"});
    // Kept out of the text form only; the JSON form still lists the table, with "text" set to
    // false.
    hidden->set_not_ascii_writable();
    // A folder without tables leaves no line in the text form, but the JSON form lists it with an
    // empty "objects" list.
    stage->create_folder("Empty");
  }
};

// The exact text of SAMPLE's stage folder, also compared with the written file. The four columns
// are 6, 7, 8 and 6 wide with three "+" between them, hence a title border of 30; the summary's
// two give 15 + 1 + 17 = 33. Neither the hidden table nor the empty folder appears. Any change to
// SAMPLE has to be made here and in the JSON below.
const char k_sample_text[] =
    "Folder: Fitter\n"
    "\n"
    "+------------------------------+\n"
    "; Cells                        ;\n"
    "+------+-------+--------+------+\n"
    "; Name ; Count ; Entity ; Word ;\n"
    "+------+-------+--------+------+\n"
    "; q    ; 12    ; a\"b    ; Yes  ;\n"
    "; none ; -7    ; core   ; \xC3"
    "\xA9"
    "\xFF"
    "   ;\n"
    "+------+-------+--------+------+\n"
    "Footer: Note: two\\nlines\n"
    "\n"
    "+=================================+\n"
    "; Fitter Summary                  ;\n"
    "+---------------+-----------------+\n"
    "; Revision Name ; top             ;\n"
    "; Total pins    ; 3 / 10 ( 30 % ) ;\n"
    "+---------------+-----------------+\n"
    "\n";

// The exact JSON of the same folder, spacing and key order included. It holds what the text form
// drops: name paths, source places, gauges, the hidden table and the empty folder. A summary has
// "rows" and "gauges" but no "header", and each element names its slot, so the gaps between
// occupied slots can be rebuilt.
const char k_sample_json[] =
    "{\n"
    "  \"format\": \"report\",\n"
    "  \"version\": 1,\n"
    "  \"folder\": [\"Fitter\"],\n"
    "  \"name\": \"Fitter\",\n"
    "  \"footer\": \"\",\n"
    "  \"objects\": [\n"
    "    {\n"
    "      \"kind\": \"table\",\n"
    "      \"name\": \"Cells\",\n"
    "      \"text\": true,\n"
    "      \"header\": [\"Name\", \"Count\", \"Entity\", \"Word\"],\n"
    "      \"rows\": [\n"
    "        [{\"text\": \"q\", \"instance\": \"top|core|q\"}, 12, \"a\\\"b\", \"Yes\"],\n"
    "        [{\"text\": \"none\", \"instance\": null}, -7, {\"text\": \"core\", \"source\": "
    "\"core.v:3:1\"}, \"\xC3"
    "\xA9"
    "\\u00ff\"]\n"
    "      ],\n"
    "      \"footer\": \"Note: two\\nlines\"\n"
    "    },\n"
    "    {\n"
    "      \"kind\": \"summary\",\n"
    "      \"name\": \"Fitter Summary\",\n"
    "      \"text\": true,\n"
    "      \"rows\": [\n"
    "        [\"Revision Name\", \"top\"],\n"
    "        [\"Total pins\", \"3 / 10 ( 30 % )\"]\n"
    "      ],\n"
    "      \"gauges\": {\"name\": \"Testing Gauges\", \"slots\": 3, \"elements\": [\n"
    "        {\"slot\": 1, \"name\": \"Total pins\", \"used\": 3, \"available\": 10, \"highlighted\": false, "
    "\"warn_percent\": 0, \"hidden\": false}\n"
    "      ]},\n"
    "      \"footer\": \"\"\n"
    "    },\n"
    "    {\n"
    "      \"kind\": \"table\",\n"
    "      \"name\": \"Hidden\",\n"
    "      \"text\": false,\n"
    "      \"header\": [\"h\"],\n"
    "      \"rows\": [],\n"
    "      \"footer\": \"\"\n"
    "    },\n"
    "    {\n"
    "      \"kind\": \"folder\",\n"
    "      \"name\": \"Empty\",\n"
    "      \"text\": true,\n"
    "      \"objects\": [],\n"
    "      \"footer\": \"\"\n"
    "    }\n"
    "  ]\n"
    "}\n";

TEST(RdbReport, FolderTextAndJsonFormsAreFixedAndRepeatable) {
  SAMPLE sample;
  EXPECT_EQ(sample.stage->render_text(), k_sample_text);
  EXPECT_EQ(sample.stage->render_json(), k_sample_json);
  // A second sample built while the first is alive has its objects at other addresses, so output
  // that depended on pointer values or on their order would differ.
  SAMPLE again;
  EXPECT_EQ(again.report.render_text(), sample.report.render_text());
  EXPECT_EQ(again.report.render_json(), sample.report.render_json());
  // The JSON form is JSON, whatever bytes the cells hold.
  boost::system::error_code ec;
  // With an error code passed in, a syntax error is reported in ec and not thrown. The parser
  // refuses malformed UTF-8 by default, so the \xFF cell would fail here if it were written raw.
  boost::json::parse(sample.report.render_json(), ec);
  EXPECT_FALSE(ec) << ec.message();
  // The text form reads back with the summary and the footer.
  const auto tables = read_back(sample.report.render_text());
  // Four objects in the folder but two tables read back: the hidden table was not written, and the
  // empty folder holds none.
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0].footer, "Note: two\nlines");
  EXPECT_FALSE(tables[0].summary);
  EXPECT_TRUE(tables[1].summary);
  // A summary has no header line to read, so its header is empty while its rows still have two
  // cells.
  EXPECT_TRUE(tables[1].header.empty());
  EXPECT_EQ(tables[1].rows, (std::vector<std::vector<std::string>>{{"Revision Name", "top"},
                                                                   {"Total pins", "3 / 10 ( 30 % )"}}));
}

TEST(RdbReport, JsonStringsEscapeControlsAndKeepOnlyWellFormedUtf8) {
  // A string and its JSON literal, with the surrounding quotes.
  struct ROW {
    std::string text;
    std::string json;
  };
  const ROW rows[] = {
      {"plain", "\"plain\""},
      {"q\"b\\s", "\"q\\\"b\\\\s\""},
      {"\t\n\r\x01\x7f", "\"\\t\\n\\r\\u0001\\u007f\""},
      {"\xC3\xA9", "\"\xC3\xA9\""},                              // two-byte sequence kept
      {"\xE2\x82\xAC", "\"\xE2\x82\xAC\""},                      // three-byte sequence kept
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},              // four-byte sequence kept
      {"\xC0\xAF", "\"\\u00c0\\u00af\""},                        // overlong
      {"\xED\xA0\x80", "\"\\u00ed\\u00a0\\u0080\""},             // surrogate
      {"\xF4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\""},  // above U+10FFFF
      {"\xE2\x82", "\"\\u00e2\\u0082\""},                        // cut short
      {"\xC3(", "\"\\u00c3(\""},                                 // lead byte without continuation
      // The ends of each sequence length: the lowest and highest code points kept, one past coded.
      {"\xC2\x80", "\"\xC2\x80\""},                              // U+0080
      {"\xC1\xBF", "\"\\u00c1\\u00bf\""},                        // overlong U+007F
      {"\xE0\xA0\x80", "\"\xE0\xA0\x80\""},                      // U+0800
      {"\xE0\x9F\xBF", "\"\\u00e0\\u009f\\u00bf\""},             // overlong U+07FF
      {"\xED\x9F\xBF", "\"\xED\x9F\xBF\""},                      // U+D7FF, below the surrogates
      {"\xED\xBF\xBF", "\"\\u00ed\\u00bf\\u00bf\""},             // U+DFFF, the last surrogate
      {"\xEE\x80\x80", "\"\xEE\x80\x80\""},                      // U+E000, above them
      {"\xF0\x90\x80\x80", "\"\xF0\x90\x80\x80\""},              // U+10000
      {"\xF0\x8F\xBF\xBF", "\"\\u00f0\\u008f\\u00bf\\u00bf\""},  // overlong U+FFFF
      {"\xF4\x8F\xBF\xBF", "\"\xF4\x8F\xBF\xBF\""},              // U+10FFFF
      {"\xF5\x80\x80\x80", "\"\\u00f5\\u0080\\u0080\\u0080\""},  // no lead byte
      {"\x1f\x20\x7e", "\"\\u001f ~\""},                          // the printable range's ends
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.json);
    RDB_FOLDER_OBJECT folder("f");
    RDB_TABLE_OBJECT* table = folder.add_table(rdb_create_table("t", 1));
    // The string travels as the only header cell, so the literal can be searched for with its
    // brackets on both sides and a partial match cannot pass.
    table->set_header({row.text});
    const std::string json = folder.render_json();
    EXPECT_NE(json.find("\"header\": [" + row.json + "]"), std::string::npos) << json;
    boost::system::error_code ec;
    boost::json::parse(json, ec);
    EXPECT_FALSE(ec) << ec.message();
  }
}

TEST(RdbReport, SummaryRowsAreSetReplacedAndFound) {
  RDB_SUMMARY_TABLE_OBJECT panel("p");
  // One call on the panel and all rows expected after it. A null old_key is tested by the loop to
  // choose between setting and replacing.
  struct STEP {
    const char* old_key;  // null: set_data
    const char* key;
    const char* value;
    std::vector<std::vector<std::string>> rows;
  };
  // The steps build on one another, so their order matters. Before the sixth the keys are c, b, d;
  // renaming d to b would leave two rows for b, so just one remains, with the value 6. The last
  // step replaces a key by itself and must not drop its own row as a duplicate.
  const STEP steps[] = {
      {nullptr, "a", "1", {{"a", "1"}}},
      {nullptr, "b", "2", {{"a", "1"}, {"b", "2"}}},
      {nullptr, "a", "3", {{"a", "3"}, {"b", "2"}}},                // a key set again keeps its row
      {"a", "c", "4", {{"c", "4"}, {"b", "2"}}},                    // replaced in place
      {"missing", "d", "5", {{"c", "4"}, {"b", "2"}, {"d", "5"}}},  // no old row: a new last row
      {"d", "b", "6", {{"c", "4"}, {"b", "6"}}},                    // the other row of the new key goes
      {"c", "c", "7", {{"c", "7"}, {"b", "6"}}},
  };
  for (const STEP& step : steps) {
    SCOPED_TRACE(step.key);
    if (step.old_key == nullptr) {
      rdb_set_summary_data(&panel, step.key, step.value);
    } else {
      rdb_replace_summary_data(&panel, step.old_key, step.key, step.value);
    }
    // Rows are copied to plain strings, key from cell 0 and value from cell 1, so that order and
    // content are compared in one go.
    std::vector<std::vector<std::string>> got;
    for (const RDB_ROW& row : panel.get_rows()) got.push_back({row[0]->get_text(), row[1]->get_text()});
    EXPECT_EQ(got, step.rows);
  }
  ASSERT_NE(panel.find_row("b"), nullptr);
  EXPECT_EQ((*panel.find_row("b"))[1]->get_text(), "6");
  // "6" is in the table, but as a value: the search looks at the key column only.
  EXPECT_EQ(panel.find_row("6"), nullptr);
  ASSERT_NE(panel.get_data("c"), nullptr);
  EXPECT_EQ(*panel.get_data("c"), "7");
  EXPECT_EQ(panel.get_data("zz"), nullptr);
  // The captured text is the condition that failed, so these checks also fix which condition
  // refuses the call.
  EXPECT_EQ(platform::test::internal_error_text([] { rdb_set_summary_data(nullptr, "k", "v"); }),
            "summary != NULL");
  EXPECT_EQ(platform::test::internal_error_text([] { rdb_replace_summary_data(nullptr, "k", "n", "v"); }),
            "summary != NULL");
}

TEST(RdbReport, FoldersFindTheirObjectsAndRefuseBadOnes) {
  RDB_REPORT report;
  RDB_FOLDER_OBJECT* root = report.get_root_folder();
  RDB_FOLDER_OBJECT* stage = root->create_folder("Stage");
  // A table and a summary may share a name in one folder; each search must return the object of
  // its own kind.
  RDB_TABLE_OBJECT* table = stage->add_table(rdb_create_table("Same", 1));
  RDB_SUMMARY_TABLE_OBJECT* panel =
      static_cast<RDB_SUMMARY_TABLE_OBJECT*>(stage->add_object(rdb_create_summary_object("Same")));
  EXPECT_EQ(stage->find_table("Same"), table);
  EXPECT_EQ(stage->find_summary("Same"), panel);
  EXPECT_EQ(rdb_find_summary_by_name("Same", *stage), panel);
  EXPECT_EQ(rdb_find_summary_by_name("Other", *stage), nullptr);
  EXPECT_TRUE(rdb_object_exists_in_folder(stage, "Same"));
  EXPECT_FALSE(rdb_object_exists_in_folder(stage, "Other"));
  // A null folder is answered with false, unlike the null summary above, which raises an internal
  // error.
  EXPECT_FALSE(rdb_object_exists_in_folder(nullptr, "Same"));
  // With true the path ends in the object's own name; with false it stops at the folder that holds
  // it. The root adds nothing in either case.
  EXPECT_EQ(panel->get_path(true), (std::vector<std::string>{"Stage", "Same"}));
  EXPECT_EQ(panel->get_path(false), std::vector<std::string>{"Stage"});
  EXPECT_EQ(root->get_path(), std::vector<std::string>{});
  // Renaming an object already in its folder must be seen by the search, so the lookup has to go
  // by the current name and not by the one it was added under.
  panel->set_name("Renamed");
  EXPECT_EQ(stage->find_summary("Renamed"), panel);

  EXPECT_EQ(platform::test::internal_error_text([&] { stage->add_object(nullptr); }), "object != NULL");
  // The table already belongs to stage; taking it again would give it two parents.
  EXPECT_EQ(platform::test::internal_error_text([&] { root->add_object(table); }),
            "object->get_parent() == NULL");
  // The root has no parent, so the check on parents would let it through; it needs a check of its
  // own.
  EXPECT_EQ(platform::test::internal_error_text([&] { stage->add_object(root); }), "!is_report_root()");
  auto loose = std::make_unique<RDB_FOLDER_OBJECT>("loose");
  RDB_FOLDER_OBJECT* inner = loose->create_folder("inner");
  // loose holds inner, so putting loose into inner would close a loop that no path could climb out
  // of. The pointer comes from get(), which leaves ownership here while the call is refused.
  EXPECT_EQ(platform::test::internal_error_text([&] { inner->add_object(loose.get()); }),
            "object is not an ancestor");
  // Now ownership passes to the folder. The path of inner gains "Stage" although inner itself was
  // not touched, so paths follow the parents at the time of the call.
  stage->add_object(loose.release());
  EXPECT_EQ(inner->get_path(), (std::vector<std::string>{"Stage", "loose", "inner"}));
}

TEST(RdbReport, GaugeSlotsOwnTheirElements) {
  RDB_GAUGES_OBJECT gauges("g", 2);
  EXPECT_EQ(gauges.get_data_at(0), nullptr);
  gauges.set_data_at(0, new RDB_GAUGES_DATA_ELEMENT("a", true, 80, 10, 4, true));
  gauges.set_data_at(0, new RDB_GAUGES_DATA_ELEMENT("b", false, 0, 5, 1, false));  // the old one goes
  ASSERT_NE(gauges.get_data_at(0), nullptr);
  EXPECT_EQ(gauges.get_data_at(0)->get_name(), "b");
  RDB_GAUGES_DATA_ELEMENT from("c", true, 90, 7, 6, true);
  // Copies each value but the name: afterwards the element is still "b", with the flags and
  // numbers of "c".
  gauges.get_data_at(0)->copy_values_from(from);
  const RDB_GAUGES_DATA_ELEMENT& e = *gauges.get_data_at(0);
  EXPECT_EQ(e.get_name(), "b");
  EXPECT_TRUE(e.is_highlighted());
  EXPECT_EQ(e.get_warn_percent(), 90);
  EXPECT_EQ(e.get_available(), 7);
  EXPECT_EQ(e.get_used(), 6);
  EXPECT_TRUE(e.is_hidden());
  // Storing null empties the slot again.
  gauges.set_data_at(0, nullptr);
  EXPECT_EQ(gauges.get_data_at(0), nullptr);
  // The two nearest slots outside a gauge of 2: one below the first and one past the last.
  for (int slot : {-1, 2}) {
    EXPECT_EQ(platform::test::internal_error_text([&] { gauges.get_data_at(slot); }),
              "slot >= 0 && slot < get_slot_count()");
    EXPECT_EQ(platform::test::internal_error_text(
                  [&] { gauges.set_data_at(slot, new RDB_GAUGES_DATA_ELEMENT("x", false, 0, 0, 0, false)); }),
              "slot >= 0 && slot < get_slot_count()");
  }
}

TEST(RdbReport, HiddenFoldersAndEmptySummariesInTheTextForm) {
  RDB_REPORT report;
  RDB_FOLDER_OBJECT* hidden = report.get_root_folder()->create_folder("H");
  hidden->add_table(rdb_create_table("t", 1))->set_header({"x"});
  // The flag on the folder covers the table inside it, even when the folder itself is the one
  // rendered; JSON ignores it.
  hidden->set_not_ascii_writable();
  EXPECT_EQ(report.render_text(), "");
  EXPECT_EQ(hidden->render_text(), "");
  EXPECT_NE(report.render_json().find("\"name\": \"t\""), std::string::npos);
  RDB_SUMMARY_TABLE_OBJECT* empty = rdb_create_summary_object("Empty Summary");
  report.get_root_folder()->add_object(empty);
  empty->set_footer("only a note");
  // The root's folder line is a bare "Folder:". With no rows both columns start with only their
  // two spaces, and the last one grows to fill the title box: 13 letters and two spaces make 15,
  // which is 2 + 1 + 12. The footer is written even though there are no rows.
  EXPECT_EQ(report.render_text(),
            "Folder:\n\n+===============+\n; Empty Summary ;\n+--+------------+\nFooter: only a note\n\n");
  const auto tables = read_back(report.render_text());
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_TRUE(tables[0].summary);
  EXPECT_TRUE(tables[0].rows.empty());
  EXPECT_EQ(tables[0].footer, "only a note");
}

// Gauges in the JSON form: the flags as written, the occupied slots only (none: an empty list); a
// folder's path from the root names every level.
TEST(RdbReport, GaugesAndFolderPathsInTheJsonForm) {
  RDB_REPORT report;
  RDB_FOLDER_OBJECT* inner = report.get_root_folder()->create_folder("A")->create_folder("B");
  RDB_SUMMARY_TABLE_OBJECT* panel = rdb_create_summary_object("S");
  inner->add_object(panel);
  panel->set_gauges(new RDB_GAUGES_OBJECT("G", 3));
  // Taken before any slot is filled, to show that a gauge without elements still writes its name,
  // its slot count and an empty list.
  const std::string json_without = inner->render_json();
  EXPECT_NE(json_without.find("\"folder\": [\"A\", \"B\"],"), std::string::npos) << json_without;
  EXPECT_NE(json_without.find("\"gauges\": {\"name\": \"G\", \"slots\": 3, \"elements\": []},"),
            std::string::npos)
      << json_without;
  // Slots 0 and 2 are filled and 1 is left out. The elements keep their slot numbers, and only the
  // first is followed by a comma, since the second ends the list.
  panel->get_gauges()->set_data_at(0, new RDB_GAUGES_DATA_ELEMENT("x", true, 80, 10, 4, false));
  panel->get_gauges()->set_data_at(2, new RDB_GAUGES_DATA_ELEMENT("y", false, 0, 5, 1, true));
  const std::string json = inner->render_json();
  EXPECT_NE(json.find("{\"slot\": 0, \"name\": \"x\", \"used\": 4, \"available\": 10, \"highlighted\": true, "
                      "\"warn_percent\": 80, \"hidden\": false},\n"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("{\"slot\": 2, \"name\": \"y\", \"used\": 1, \"available\": 5, \"highlighted\": false, "
                      "\"warn_percent\": 0, \"hidden\": true}\n"),
            std::string::npos)
      << json;
  boost::system::error_code ec;
  boost::json::parse(json, ec);
  EXPECT_FALSE(ec) << ec.message();
}

// Column widths count a UTF-8 sequence as one character and any other byte as one, a lone
// continuation byte at the start of a text too; a space at either end is escaped, inside it is not.
TEST(RdbReport, WidthsAndSpacesOfTheTextForm) {
  RDB_FOLDER_OBJECT folder("f");
  RDB_TABLE_OBJECT* table = folder.add_table(rdb_create_table("t", 1));
  // Four plain characters fix the column at width 4, so the spaces after each cell show how many
  // characters it was counted as.
  table->set_header({"abcd"});
  // Width is taken after escaping: " a" is written as \sa, three characters, and gets one space of
  // padding. The literals are split after \x80 and \xA9 because a hex escape swallows all hex
  // digits that follow, and "a" and "b" are such digits.
  const struct {
    std::string cell;
    std::string line;
  } table_rows[] = {
      {"\xC3\xA9", "; \xC3\xA9    ;"},        // one character
      {"\x80" "ab", "; \x80" "ab  ;"},       // three bytes, three characters
      {"a\xC3\xA9\xC3\xA9" "b", "; a\xC3\xA9\xC3\xA9" "b ;"},  // four characters
      {" a", "; \\sa  ;"},
      {"a ", "; a\\s  ;"},
      {"a b", "; a b  ;"},
  };
  // All rows go in before the one rendering, and none is wider than the header, so no cell changes
  // the padding of another.
  for (const auto& row : table_rows) table->add_row(rdb_create_row({row.cell}));
  const std::string text = folder.render_text();
  // The line breaks on both sides make the match cover the whole line, padding and borders
  // included.
  for (const auto& row : table_rows) EXPECT_NE(text.find("\n" + row.line + "\n"), std::string::npos) << row.line << "\n" << text;
}

class RdbReportFiles : public platform::test::TEMP_DIR_TEST {};

TEST_F(RdbReportFiles, AFolderIsWrittenAsTextAndJsonBesideEachOther) {
  SAMPLE sample;
  std::string error;
  // The last two names become the start of the file name: "top" and "fit" give top.fit.rpt and,
  // beside it, top.fit.rpt.json.
  ASSERT_TRUE(rdb_write_folder_files(*sample.stage, m_dir.string(), "top", "fit", &error)) << error;
  std::string text;
  std::string json;
  ASSERT_TRUE(platform::read_file_text(path("top.fit.rpt"), &text));
  ASSERT_TRUE(platform::read_file_text(path("top.fit.rpt.json"), &json));
  EXPECT_EQ(text, k_sample_text);
  EXPECT_EQ(json, k_sample_json);
  // Written again over the old files; nothing else is left in the directory.
  ASSERT_TRUE(rdb_write_folder_files(*sample.stage, m_dir.string(), "top", "fit", &error)) << error;
  // Exactly two entries means that writing twice left no temporary or renamed copy behind.
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_dir)) ++files;
  EXPECT_EQ(files, 2u);

  // Each name must be usable as a piece of a file name: not empty, not "." or "..", and without
  // either kind of slash, whatever the platform. Both positions are tried, so neither argument may
  // skip the check.
  const std::pair<const char*, const char*> refused[] = {
      {"", "fit"}, {"top", ""}, {".", "fit"}, {"..", "fit"}, {"top", ".."}, {"a/b", "fit"}, {"top", "x\\y"},
  };
  for (const auto& [revision, stage] : refused) {
    SCOPED_TRACE(std::string(revision) + "|" + stage);
    error.clear();
    EXPECT_FALSE(rdb_write_folder_files(*sample.stage, m_dir.string(), revision, stage, &error));
    EXPECT_NE(error.find("is not a file name part"), std::string::npos) << error;
  }
  // The explicit length keeps the NUL inside the string; as a C string it would be just "a" and
  // pass.
  EXPECT_FALSE(rdb_write_folder_files(*sample.stage, m_dir.string(), std::string("a\0b", 3), "fit", &error));
  // The directory must already exist: writing fails and does not create it.
  EXPECT_FALSE(rdb_write_folder_files(*sample.stage, path("missing/dir"), "top", "fit", &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
