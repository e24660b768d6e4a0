// The comparison settings CSV: its exact text for a transceiver type, the same rows read back by
// Python's csv module, RFC 4180 quoting, the switch, the path and a file that cannot be written.

#include <filesystem>

#include "compare_fixture.h"
#include "cut_hssi_merge_legality.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/gen_helpers.h"
#include "platform/base/ostrel_fstream.h"
#include "tests/support/internal_errors.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace cut_compare_test {
namespace {

// Drives the CSV output of the merge legality classes and checks it both as exact text and as an
// outside parser sees it. SetUp turns the output switch on and gives one transceiver type a small
// schema with a bool, an enum and an unsigned parameter; TearDown undoes both, because they are
// set through global functions and would reach later tests. Output goes to a file name joined to
// the project directory, so the tests point that directory at the fixture's temporary one before
// writing. Tests that change the switch or the schema midway do so after SetUp and still end in
// the same TearDown.
class CSV_TEST : public COMPARE_TEST {
 protected:
  void SetUp() override {
    platform::cfg_set_override("bexl_hssi_merge_legality_enable_output_csv", "on");
    platform::cga_define_ids(CDB_ATOM_DRAVON_HSSI_ZOXN_IF_ENUM, platform::CGA_KIND_BOOL, {CGA_BOOL_BYPASSED});
    platform::cga_define_ids(CDB_ATOM_DRAVON_HSSI_ZOXN_IF_ENUM, platform::CGA_KIND_ENUM, {CGA_ENUM_CLOCK_TYPE});
    // The id is given as a bare number; the first test expects its row to show CGA_UINT_DATA_2000
    // in both name columns and false as its validity.
    platform::cga_define_ids(CDB_ATOM_DRAVON_HSSI_ZOXN_IF_ENUM, platform::CGA_KIND_UINT, {2000});
  }
  void TearDown() override {
    platform::cga_clear_schema(CDB_ATOM_DRAVON_HSSI_ZOXN_IF_ENUM);
    platform::cfg_clear_override("bexl_hssi_merge_legality_enable_output_csv");
  }
  std::string read(const std::string& path) {
    std::string text;
    // A failed read is recorded but does not stop the test, so the comparisons that follow may
    // fail as well; the path in the message points to the cause.
    EXPECT_TRUE(platform::read_file_text(path, &text)) << path;
    return text;
  }
  // The rows of the file as Python's csv module reads them.
  static std::string python_rows(const std::string& path) {
    using namespace platform::test;
    const std::string script = source_root() + "/tests/atomkit/compare/csv_rows.py";
    // Both paths are quoted for the shell, so a space in the source root or the temporary
    // directory does not split an argument.
    const COMMAND_RUN r = run_command("python3 " + shell_quote(script) + " " + shell_quote(path));
    EXPECT_EQ(r.code, 0) << r.output;
    return r.output;
  }
  platform::test::SCOPED_TEMP_DIR m_temp{"korvan_compare_csv"};
};

const char* const k_header =
    "atom type (user name),atom type (debug name),parameter/same source/consistent source,parameter or port type "
    "(user name),parameter or port type (debug name),is valid for compare (true/false)\n";

TEST_F(CSV_TEST, TheSettingsOfATransceiverTypeAsText) {
  platform::SCOPED_PROJECT_DIR_PATH project(m_temp.dir().string());
  const CUT_DW_HSSI_MERGE_LEGALITY legality;
  ASSERT_TRUE(legality.debug_output_csv(CDB_ATOM_DRAVON_HSSI_ZOXN_IF_ENUM, "xcvr.csv"));
  const std::string t = "dravon_hssi_zoxn_if,CDB_ATOM_DRAVON_HSSI_ZOXN_IF_ENUM,";
  std::string expected = k_header;
  // Parameter rows come before port rows, in the order bool, enum, unsigned. The whole file is
  // compared as one string, so a change of order fails the test just as a changed value does.
  expected += t + "parameter,bypassed,CGA_BOOL_BYPASSED,true\n";
  expected += t + "parameter,clock_type,CGA_ENUM_CLOCK_TYPE,true\n";
  expected += t + "parameter,CGA_UINT_DATA_2000,CGA_UINT_DATA_2000,false\n";
  // Each of the 8 ports gives 3 rows with the same validity, 24 in all; with the header and the 3
  // parameter rows the file has 28 lines.
  const std::pair<const char*, const char*> ports[] = {
      {"xcvr_uncompared_in_3358", "false"}, {"xcvr_user_in_3359", "true"}, {"xcvr_uncompared_in_3361", "false"},
      {"xcvr_user_in_3362", "true"},        {"xcvr_user_in_3368", "true"}, {"xcvr_user_in_3369", "true"},
      {"xcvr_user_in_3370", "true"},        {"xcvr_ignore_in", "false"}};
  for (const auto& [port, valid] : ports) {
    for (const char* kind : {"consistent source", "same source", "KIC source"})
      expected += t + kind + "," + port + "," + port + "," + valid + "\n";
  }
  const std::string path = m_temp.path("xcvr.csv");
  EXPECT_EQ(read(path), expected);

  // The same rows through an outside reader.
  std::string rows;
  size_t start = 0;
  while (start < expected.size()) {
    // Every expected line ends in a newline, so the search always succeeds. Without the last
    // newline, `end` would be npos, `end + 1` would wrap to 0 and the loop would start over
    // forever.
    const size_t end = expected.find('\n', start);
    rows += "<row>\n";
    std::string line = expected.substr(start, end - start);
    size_t field_start = 0;
    while (true) {
      // Splitting on bare commas is enough here because no expected field holds a comma, a quote
      // or a line break. Such a field would need real CSV parsing.
      const size_t comma = line.find(',', field_start);
      // For the last field `comma` is npos, and the huge count makes substr() run to the end of
      // the line. For "a,b" the first pass takes "a" and moves to 2, and the second takes "b" and
      // leaves the loop.
      rows += "'" + line.substr(field_start, comma - field_start) + "'\n";
      if (comma == std::string::npos) break;
      field_start = comma + 1;
    }
    start = end + 1;
  }
  EXPECT_EQ(python_rows(path), rows);

  // A second call replaces the file.
  platform::cga_clear_schema(CDB_ATOM_DRAVON_HSSI_ZOXN_IF_ENUM);
  // With the schema gone the new file has no bypassed row, so finding one would mean that text of
  // the first call survived.
  ASSERT_TRUE(legality.debug_output_csv(CDB_ATOM_DRAVON_HSSI_ZOXN_IF_ENUM, "xcvr.csv"));
  EXPECT_EQ(read(path).find("parameter,bypassed"), std::string::npos);
}

TEST_F(CSV_TEST, WideInputPortsGiveOneRowPerBitAndCheck) {
  platform::SCOPED_PROJECT_DIR_PATH project(m_temp.dir().string());
  const CUT_HSSI_MERGE_LEGALITY legality;
  ASSERT_TRUE(legality.debug_output_csv(CDB_ATOM_DRAVON_FP_MAC_ENUM, "mac.csv"));
  const std::string text = read(m_temp.path("mac.csv"));
  // The searched text starts inside a row and runs into the next bit, which fixes the order: all
  // three checks of bit 0 come before the first row of bit 1.
  EXPECT_NE(text.find(",consistent source,fp32_adder_a[0],fp32_adder_a[0],true\n"
                      "dravon_fp_mac,CDB_ATOM_DRAVON_FP_MAC_ENUM,same source,fp32_adder_a[0],fp32_adder_a[0],true\n"
                      "dravon_fp_mac,CDB_ATOM_DRAVON_FP_MAC_ENUM,KIC source,fp32_adder_a[0],fp32_adder_a[0],true\n"
                      "dravon_fp_mac,CDB_ATOM_DRAVON_FP_MAC_ENUM,consistent source,fp32_adder_a[1],"),
            std::string::npos);
  // Shows that the expansion reaches bit 31 and does not stop after the first few bits.
  EXPECT_NE(text.find(",fp32_adder_a[31],fp32_adder_a[31],"), std::string::npos);
}

// The using-declaration gives the row writer public access in this struct, so the test can call it
// without going through a file.
struct ROW_WRITER : CUT_COMPARE_ATOMS {
  using CUT_COMPARE_ATOMS::debug_output_csv_row;
};

TEST_F(CSV_TEST, FieldsAreQuotedAsRfc4180SaysAndMissingTextsLeaveAnEmptyField) {
  const ROW_WRITER writer;
  std::string text;
  // The six fields match the six header columns. Only the three that hold a comma, a quote or a
  // line break are quoted, and each inner quote is doubled.
  EXPECT_TRUE(writer.debug_output_csv_row(text, {"a,b", "say \"hi\"", "line\nbreak", "plain", "x", "true"}));
  EXPECT_EQ(text, "\"a,b\",\"say \"\"hi\"\"\",\"line\nbreak\",plain,x,true\n");
  const std::string path = m_temp.path("quoted.csv");
  ASSERT_TRUE(platform::write_file_atomic(path, text, nullptr));
  // The script shows the line break inside a field as a backslash and an n, so a field stays on
  // one output line.
  EXPECT_EQ(python_rows(path), "<row>\n'a,b'\n'say \"hi\"'\n'line\\nbreak'\n'plain'\n'x'\n'true'\n");

  std::string partial;
  EXPECT_FALSE(writer.debug_output_csv_row(partial, {"a", nullptr, "c", "d", "e", nullptr}));
  // The row keeps all six columns: the second field is empty between two commas, and the trailing
  // comma stands for the empty sixth. The false answer is the only other sign of the missing
  // texts.
  EXPECT_EQ(partial, "a,,c,d,e,\n");
}

// An atom type the catalogue has no name for: its rows are written with empty type fields and the
// call answers false, the rows after it still written.
TEST_F(CSV_TEST, ATypeWithoutANameWritesEmptyFieldsAndAnswersFalse) {
  constexpr auto k_unnamed = static_cast<CDB_ATOM_TYPE>(12);  // a number no catalogue row has
  ASSERT_TRUE(platform::cga_define_ids(k_unnamed, platform::CGA_KIND_BOOL, {CGA_BOOL_BYPASSED}));
  ASSERT_TRUE(platform::cga_define_ids(k_unnamed, platform::CGA_KIND_ENUM, {CGA_ENUM_CLOCK_TYPE}));
  platform::SCOPED_PROJECT_DIR_PATH project(m_temp.dir().string());
  const CUT_HSSI_MERGE_LEGALITY legality;
  const bool answer = legality.debug_output_csv(k_unnamed, "unnamed.csv");
  // TearDown clears only the transceiver type, so this schema has to be removed here.
  platform::cga_clear_schema(k_unnamed);
  EXPECT_FALSE(answer);
  const std::string text = read(m_temp.path("unnamed.csv"));
  // The two leading commas close the empty user name and debug name of the type. The search stops
  // before the validity column and leaves its value open.
  EXPECT_NE(text.find(",,parameter,bypassed,CGA_BOOL_BYPASSED,"), std::string::npos) << text;
  EXPECT_NE(text.find(",,parameter,clock_type,CGA_ENUM_CLOCK_TYPE,"), std::string::npos) << text;
}

TEST_F(CSV_TEST, SwitchPathAndFailures) {
  // Switch off: nothing written.
  platform::cfg_clear_override("bexl_hssi_merge_legality_enable_output_csv");
  {
    platform::SCOPED_PROJECT_DIR_PATH project(m_temp.dir().string());
    // Both this object and `on` below are built after the switch has its intended state, so the
    // test holds whether the switch is read at construction or at the call.
    const CUT_HSSI_MERGE_LEGALITY off;
    EXPECT_FALSE(off.debug_output_csv(CDB_ATOM_DRAVON_HSSI_ZOXN_IF_ENUM, "off.csv"));
    EXPECT_FALSE(std::filesystem::exists(m_temp.path("off.csv")));
  }
  platform::cfg_set_override("bexl_hssi_merge_legality_enable_output_csv", "on");
  const CUT_HSSI_MERGE_LEGALITY on;
  // The file name is joined to the project directory with a separator.
  {
    platform::SCOPED_PROJECT_DIR_PATH project(m_temp.path("sub"));
    // The directory must exist before the call, as the last block shows that a missing one makes
    // the output fail.
    std::filesystem::create_directory(m_temp.path("sub"));
    EXPECT_TRUE(on.debug_output_csv(CDB_ATOM_DRAVON_HSSI_ZOXN_IF_ENUM, "joined.csv"));
    EXPECT_TRUE(std::filesystem::exists(m_temp.path("sub") + "/joined.csv"));
    // This is where the file would land if the directory and the name were joined without a
    // separator.
    EXPECT_FALSE(std::filesystem::exists(m_temp.path("subjoined.csv")));
  }
  // A directory that does not exist: false, with a warning naming the file; nothing left behind.
  {
    platform::SCOPED_PROJECT_DIR_PATH project(m_temp.path("missing"));
    // The capture has to be in place before the call, or the warning would not be collected.
    platform::MSG_CAPTURE capture;
    EXPECT_FALSE(on.debug_output_csv(CDB_ATOM_DRAVON_HSSI_ZOXN_IF_ENUM, "x.csv"));
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].id, 21096u);
    EXPECT_NE(capture.messages()[0].text.find(m_temp.path("missing") + "/x.csv"), std::string::npos);
  }
  // The expected text is the violated condition itself, so rewording that condition means changing
  // the string here too.
  if (const auto e = platform::test::internal_error_of(
          [&] { on.debug_output_csv(CDB_ATOM_DRAVON_HSSI_ZOXN_IF_ENUM, nullptr); })) {
    EXPECT_EQ(e->text(), "filename != NULL");
  }
  // The file name is valid this time, which leaves the type of -1, below the lower bound of 0, as
  // the broken condition.
  if (const auto e = platform::test::internal_error_of(
          [&] { on.debug_output_csv(static_cast<CDB_ATOM_TYPE>(-1), "x.csv"); })) {
    EXPECT_EQ(e->text(), "(atom_type >= 0) && (atom_type < dsym_get_max_cdb_atom_type())");
  }
}

}  // namespace
}  // namespace cut_compare_test
