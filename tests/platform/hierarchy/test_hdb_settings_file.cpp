// The settings file: byte-for-byte round trips, what is kept without being understood, malformed
// lines with their line and column, canonical lines for changed assignments, and atomic writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/hierarchy/hdb_namespace.h"
#include "platform/hierarchy/hdb_settings_file.h"
#include "tests/support/netlist_fixtures.h"
#include "tests/support/test_files.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::test::read_all;

namespace fs = std::filesystem;

// Fixture for the settings file tests. TEMP_DIR_TEST gives each test a directory, reached through
// path() and m_dir, for what it writes. The tests push text through the reader into a name space
// and compare what the writer makes of it, or the model in between. Tests that need an untouched
// name space per input, or a second one to read back into, make their own HDB_NAME_MGR instead of
// using the fixture's.
class HdbSettingsFileTest : public platform::test::TEMP_DIR_TEST {
 protected:

  // Reads text into the fixture's name space under the file name "t.ksf", which is why expected
  // messages begin with "t.ksf:<line>:<column>:". Without a result the caller learns only success
  // or failure.
  bool read(const std::string& text, platform::HDB_KSF_RESULT* result = nullptr) {
    return platform::hdb_read_settings_text(text, "t.ksf", ns, result);
  }

  // Must stay declared before ns: members are initialised in declaration order, and ns is obtained
  // by calling mgr.
  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
};

// Checks the round trip twice: in memory right after the read, then through a file on disk read by
// a second name manager. The second half shows that nothing needed for writing lives only in the
// first name space.
TEST_F(HdbSettingsFileTest, ReadThenWriteReproducesTheFileByteForByte) {
  const std::string fixture = platform::test::test_data_dir() + "/settings/roundtrip.ksf";
  const std::string original = read_all(fixture);
  // An empty or absent fixture would make the later comparisons pass or fail for the wrong reason,
  // so the test stops here.
  ASSERT_FALSE(original.empty()) << fixture;
  platform::HDB_KSF_RESULT result;
  ASSERT_TRUE(platform::hdb_read_settings_file(fixture, ns, &result))
      << (result.errors.empty() ? "" : result.errors.front());
  EXPECT_EQ(platform::hdb_settings_text(*ns), original);

  // What was not understood is reported as kept, with its place.
  const std::vector<std::string> warnings = {
      fixture + ":11:31: unknown variable 'FUTURE_KNOB' kept as it is",
      fixture + ":12:1: unknown command 'set_project_option' kept as it is",
      fixture +
          ":14:61: 'NOT_A_MODE' is not a known value of PLL_COMPENSATION_MODE; kept as it is, without effect",
  };
  // Compares the whole list, so an additional warning fails as well as a missing one. Columns
  // count from 1 and point at the word concerned: in 11:31 the name follows
  // "set_instance_assignment -name ", which is 30 characters long.
  EXPECT_EQ(result.warnings, warnings);

  const std::string out = path("rev.ksf");
  std::string error;
  ASSERT_TRUE(platform::hdb_write_settings_file(*ns, out, &error)) << error;
  EXPECT_EQ(read_all(out), original);
  // A separate manager, so the second name space can also be called "top" and starts without any
  // assignment of the first.
  HDB_NAME_MGR again;
  HDB_NAMESPACE* ns2 = again.create_namespace("top");
  ASSERT_TRUE(platform::hdb_read_settings_file(out, ns2, nullptr));
  EXPECT_EQ(platform::hdb_settings_text(*ns2), original);
}

// Checks what the reader stored, not what it writes back: typed options looked up by instance
// name, section contents, a source and target pair, and an assignment whose variable is unknown.
TEST_F(HdbSettingsFileTest, TheFileBecomesTheModel) {
  const std::string fixture = platform::test::test_data_dir() + "/settings/roundtrip.ksf";
  // The options below are looked up through HDB_INSTANCE_NAME objects, so the two names are made
  // before the read. The assignments then have to reach names that already exist.
  HDB_INSTANCE_NAME* pin = HDB_INSTANCE_NAME::create_name(ns->get_rooted_at(), "data_in[0]");
  HDB_INSTANCE_NAME* clk = HDB_INSTANCE_NAME::create_name(ns->get_rooted_at(), "clk");
  ASSERT_TRUE(platform::hdb_read_settings_file(fixture, ns, nullptr));

  EXPECT_EQ(HDB_STRING_OPTION::get_single_option(ns, ACF_VAR_DEVICE_FAMILY, false)->get_value(), "Family A");
  EXPECT_EQ(HDB_STRING_OPTION::get_single_option(pin, ACF_VAR_IO_STANDARD, false)->get_value(), "1.8 V");
  EXPECT_EQ(HDB_LOCATION_OPTION::get_option(clk, false)->get_location(), "PIN_A3");
  // Compares times as BIG_TIME values, not as text, so the unit spelled in the file does not
  // matter as long as it amounts to 250 ps.
  EXPECT_EQ(HDB_TIME_OPTION::get_single_option(clk, ACF_VAR_INPUT_TRANSITION_TIME, false)->get_value(),
            BIG_TIME(250, BIG_TIME::UNIT_PS));
  HDB_SECTION* io = ns->find_section(ACF_SECTION_IO_STANDARD, "1.8 V");
  ASSERT_NE(io, nullptr);
  EXPECT_EQ(io->find_assignment(ACF_VAR_OUTPUT_PIN_LOAD)->get_value(), "10");
  HDB_SECTION* oc = ns->find_section(ACF_SECTION_OPERATING_CONDITIONS, "");
  ASSERT_NE(oc, nullptr);
  EXPECT_EQ(oc->find_assignment(ACF_VAR_CORE_SUPPLY_VOLTAGE)->get_value(), "900");
  // Both ends take part in the lookup: the target pattern "xcvr|rx*" comes first and the source
  // "core|reg_a" after it. The pattern is found by its literal text, without being expanded to
  // matching names.
  HDB_ASSIGNMENT* p2p = ns->get_root_section()->find_assignment(ACF_VAR_RECONFIG_CONTROLLER_CONNECTION,
                                                                "xcvr|rx*", "core|reg_a");
  ASSERT_NE(p2p, nullptr);
  EXPECT_TRUE(p2p->has_wildcard_target());
  // An unknown variable has no ACF_VAR value to search by, so it is found by its spelling. Its
  // value comes back with the inner quotes as plain characters.
  HDB_ASSIGNMENT* future = ns->get_root_section()->find_assignment_by_name("FUTURE_KNOB", "core|ram");
  ASSERT_NE(future, nullptr);
  EXPECT_EQ(future->get_value(), "any \"value\" at all");
  // The two blanks inside the target are part of the name and must not be collapsed to one.
  HDB_ASSIGNMENT* blanks = ns->find_section(ACF_SECTION_INDIVIDUAL_NODES, "")
                               ->find_assignment(ACF_VAR_VIRTUAL_PIN, "name with  blanks");
  ASSERT_NE(blanks, nullptr);
}

TEST_F(HdbSettingsFileTest, LineEndsAndAMissingLastLineEndSurvive) {
  // Covers CRLF ends, a last line without an end, a file with comments only, an empty file and
  // blank lines. The empty text must come back empty: the heading and ksf_format line that a
  // never-read name space gets must not appear merely because there was nothing to read.
  const std::string texts[] = {
      "set_global_assignment -name DEVICE dev1\r\n# windows\r\n\r\nset_global_assignment -name DEVICE_FAMILY "
      "f\r\n",
      "set_global_assignment -name DEVICE dev1",
      "# only a comment",
      "",
      "\n\n\t\n",
  };
  for (const std::string& text : texts) {
    HDB_NAME_MGR m;
    HDB_NAMESPACE* n = m.create_namespace("top");
    platform::HDB_KSF_RESULT result;
    ASSERT_TRUE(platform::hdb_read_settings_text(text, "t.ksf", n, &result)) << text;
    EXPECT_EQ(platform::hdb_settings_text(*n), text);
  }
}

// Each case is a single malformed line that must give exactly one error, matched in full including
// its column.
TEST_F(HdbSettingsFileTest, MalformedLinesAreReportedWithLineAndColumn) {
  struct CASE {
    const char* line;
    const char* error;  // after "t.ksf:1:"
  };
  // Columns count from 1 and mark the offending word or character. In the first case
  // "set_global_assignment -name DEVICE " takes 35 characters, so the open quote stands at 36.
  // When something is missing at the end, the column is one past the line: "ksf_format" has 10
  // characters and reports 11. When a required option is absent altogether, the command itself is
  // marked, at column 1.
  const CASE cases[] = {
      {"set_global_assignment -name DEVICE \"dev", "36: unterminated quoted word"},
      {"set_global_assignment -name DEVICE \"a\"b", "39: expected a blank after the closing quote"},
      {"set_global_assignment -name DEVICE de\"v",
       "38: a quote inside a word (quote the whole word instead)"},
      {"set_global_assignment -name DEVICE a\x01", "37: control character 0x01"},
      // Every control character but tab, and DEL, wherever it stands in the line.
      {"set_instance_assignment -name IO_STANDARD -to a\x7f LVDS", "48: control character 0x7F"},
      {"set_instance_assignment -name IO_STANDARD -to \"a\x1f\" LVDS", "49: control character 0x1F"},
      {"set_instance_assignment -name IO_STANDARD -to a|b\x7f|c LVDS", "50: control character 0x7F"},
      {"set_instance_assignment -name IO_STANDARD -from \x7f -to a LVDS", "49: control character 0x7F"},
      {"set_global_assignment -name DEVICE -entity e\x7f x", "45: control character 0x7F"},
      {"set_global_assignment -name DEVICE", "35: missing value"},
      {"set_global_assignment DEVICE", "1: set_global_assignment needs -name"},
      {"set_global_assignment -name DEVICE a b", "38: unexpected 'b': the value is already 'a'"},
      {"set_global_assignment -name DEVICE -bogus x y", "36: unknown option '-bogus'"},
      {"set_global_assignment -name DEVICE -name DEVICE x", "36: option -name given twice"},
      {"set_global_assignment -name DEVICE x -entity", "38: option -entity needs a value"},
      {"set_instance_assignment -name IO_STANDARD -to -from a x", "43: option -to needs a value"},
      {"set_global_assignment -name DEVICE -to a x",
       "36: set_global_assignment takes no -to (use "
       "set_instance_assignment)"},
      {"set_instance_assignment -name IO_STANDARD LVDS", "1: set_instance_assignment needs -to"},
      {"set_instance_assignment -name IO_STANDARD -to \"\" LVDS", "47: empty target"},
      {"set_instance_assignment -name IO_STANDARD -from a -to \"\" LVDS", "55: empty target"},
      {"set_instance_assignment -name IO_STANDARD -to a||b LVDS", "47: the target 'a||b' has an empty level"},
      // Every spelling of an empty level, also beside an escape (a name in a target is read without
      // its escapes first).
      {"set_instance_assignment -name IO_STANDARD -to |a LVDS", "47: the target '|a' has an empty level"},
      {"set_instance_assignment -name IO_STANDARD -to a| LVDS", "47: the target 'a|' has an empty level"},
      {"set_instance_assignment -name IO_STANDARD -to \\\\|| LVDS", "47: the target '\\\\||' has an empty level"},
      {"set_location_assignment -to pin", "32: missing location"},
      {"set_location_assignment -name LOCATION PIN_1 -to p",
       "25: set_location_assignment takes no -name (it sets "
       "LOCATION)"},
      {"set_instance_assignment -name VIRTUAL_PIN -to p maybe",
       "49: 'maybe' is not a value of bool variable VIRTUAL_PIN (expected ON or OFF)"},
      {"set_instance_assignment -name OUTPUT_PIN_LOAD -to p 3.5",
       "53: '3.5' is not a value of int variable OUTPUT_PIN_LOAD (expected a decimal integer)"},
      {"set_instance_assignment -name INPUT_TRANSITION_TIME -to p 10",
       "59: '10' is not a value of time variable INPUT_TRANSITION_TIME (expected a time or frequency with "
       "its unit, "
       "such as \"10 ns\")"},
      {"set_global_assignment -name OUTPUT_PIN_LOAD -section NOPE 1", "54: unknown section kind 'NOPE'"},
      {"set_global_assignment -name OUTPUT_PIN_LOAD -section_id x 1", "57: -section_id needs -section"},
      {"ksf_format", "11: ksf_format needs a version number"},
      {"ksf_format one", "12: 'one' is not a format version"},
      {"ksf_format 2", "12: format version 2 is newer than this reader (1)"},
      {"ksf_format 1 extra", "14: unexpected 'extra' after the version"},
      {"ksf_format 0", "12: '0' is not a format version"},
      {"ksf_format 1x", "12: '1x' is not a format version"},
      {"set_global_assignment -name DEVICE -from a x",
       "36: set_global_assignment takes no -from (use set_instance_assignment)"},
      {"set_location_assignment -from a -to p PIN_1", "25: set_location_assignment takes no -from"},
      {"set_instance_assignment -name IO_STANDARD -from \"\" -to a LVDS", "49: empty source"},
      {"set_instance_assignment -name IO_STANDARD -from a||b -to c LVDS",
       "49: the source 'a||b' has an empty level"},
      {"set_global_assignment -name \"A B\" x", "29: a variable name is one word without control characters"},
  };
  for (const CASE& c : cases) {
    // A new name space for each case, so no line can be judged by what an earlier one left behind.
    HDB_NAME_MGR m;
    HDB_NAMESPACE* n = m.create_namespace("top");
    platform::HDB_KSF_RESULT result;
    EXPECT_FALSE(platform::hdb_read_settings_text(c.line, "t.ksf", n, &result)) << c.line;
    // Guards the index below, and also shows that one bad line does not set off follow-up errors.
    ASSERT_EQ(result.errors.size(), 1u) << c.line;
    EXPECT_EQ(result.errors[0], std::string("t.ksf:1:") + c.error) << c.line;
  }
}

// A read is all or nothing: the reader goes on past a bad line to collect the remaining errors,
// but applies none of the assignments if there was one.
TEST_F(HdbSettingsFileTest, AnyErrorLeavesTheNameSpaceAsItWasAndAllErrorsAreListed) {
  ASSERT_TRUE(read("set_global_assignment -name DEVICE before\n"));
  const std::string before = platform::hdb_settings_text(*ns);
  platform::HDB_KSF_RESULT result;
  EXPECT_FALSE(
      read("set_global_assignment -name DEVICE_FAMILY ok\n"
           "set_global_assignment -name DEVICE\n"
           "# fine\n"
           "set_instance_assignment -name VIRTUAL_PIN -to p sure\n"
           "ksf_format 1\n",
           &result));
  ASSERT_EQ(result.errors.size(), 3u);
  // rfind with position 0 can match only at the start, so a result of 0 means "begins with". Here
  // just the file and line are checked, as the wording is covered by the table of malformed lines.
  EXPECT_EQ(result.errors[0].rfind("t.ksf:2:", 0), 0u) << result.errors[0];
  EXPECT_EQ(result.errors[1].rfind("t.ksf:4:", 0), 0u) << result.errors[1];
  EXPECT_EQ(result.errors[2], "t.ksf:5:1: ksf_format must come before every assignment");
  platform::HDB_KSF_RESULT twice;
  // No assignment comes before the second ksf_format line, so it is refused as a repetition and
  // not for its position.
  EXPECT_FALSE(read("ksf_format 1\nksf_format 1\n", &twice));
  EXPECT_EQ(twice.errors, (std::vector<std::string>{"t.ksf:2:1: a second ksf_format line"}));
  // Only DEVICE from the first read remains; DEVICE_FAMILY from the valid line of the failed read
  // would make it two.
  EXPECT_EQ(ns->get_assignments().size(), 1u);
  EXPECT_EQ(platform::hdb_settings_text(*ns), before);

  platform::HDB_KSF_RESULT missing;
  EXPECT_FALSE(platform::hdb_read_settings_file(path("absent.ksf"), ns, &missing));
  ASSERT_EQ(missing.errors.size(), 1u);
  // A file that cannot be opened has no line or column, so the message starts with the path alone.
  EXPECT_EQ(missing.errors[0].rfind(path("absent.ksf") + ": cannot read the file", 0), 0u)
      << missing.errors[0];
  platform::HDB_KSF_RESULT directory;
  // A directory exists but cannot be read as a settings file; it too must give one error and not
  // count as an empty file.
  EXPECT_FALSE(platform::hdb_read_settings_file(m_dir.string(), ns, &directory));
  EXPECT_EQ(directory.errors.size(), 1u);
}

// Edits a name space that was read from text: untouched lines stay as they were, a changed
// assignment is rewritten in its place, a removed one loses its line, and new ones are added in
// the order they were made.
TEST_F(HdbSettingsFileTest, ChangedAndNewAssignmentsAreWrittenCanonically) {
  ASSERT_TRUE(
      read("# head\n"
           "set_global_assignment   -name DEVICE  dev1 # mine\n"
           "# about the pin\n"
           "set_instance_assignment -name OUTPUT_PIN_LOAD -to pin 5\n"
           "# tail"));
  HDB_ASSIGNMENT* device = ns->get_root_section()->find_assignment(ACF_VAR_DEVICE);
  HDB_ASSIGNMENT* load = ns->get_root_section()->find_assignment(ACF_VAR_OUTPUT_PIN_LOAD, "pin");
  // The new value starts with a minus sign, so the writer has to quote it; a bare -7 would have
  // the form of an option.
  ASSERT_TRUE(ns->set_assignment_value(load, "-7", nullptr));
  // The whole line goes, including its trailing comment "# mine", while the comment lines around
  // it stay.
  ASSERT_TRUE(ns->remove_assignment(device));
  HDB_ASSIGNMENT_FIELDS fields;
  fields.variable = ACF_VAR_RECONFIG_CONTROLLER_CONNECTION;
  fields.value = "ON";
  // The blank in the source and the leading # in the target both force quotes, since a bare blank
  // would end the word and a bare # would start a comment.
  fields.source = "core|reg a";
  fields.target = "#odd";
  fields.entity = "xcvr";
  fields.section_kind = ACF_SECTION_INDIVIDUAL_NODES;
  ASSERT_NE(ns->add_assignment(fields, nullptr), nullptr);
  // A location gets its own command, with the value ahead of -to and no -name, because
  // set_location_assignment refuses that option.
  HDB_ASSIGNMENT_FIELDS loc;
  loc.variable = ACF_VAR_LOCATION;
  loc.value = "PIN_B2";
  loc.target = "clk";
  ASSERT_NE(ns->add_assignment(loc, nullptr), nullptr);
  // The new lines follow the last assignment and come before "# tail", which keeps its place at
  // the end and its missing line end. The order is that of adding, not of sections: the
  // INDIVIDUAL_NODES line precedes the location. No ksf_format line is added, as the text read had
  // none.
  EXPECT_EQ(platform::hdb_settings_text(*ns),
            "# head\n"
            "# about the pin\n"
            "set_instance_assignment -name OUTPUT_PIN_LOAD -to pin \"-7\"\n"
            "set_instance_assignment -name RECONFIG_CONTROLLER_CONNECTION -from \"core|reg a\" -to \"#odd\" "
            "-entity xcvr -section INDIVIDUAL_NODES ON\n"
            "set_location_assignment PIN_B2 -to clk\n"
            "# tail");
}

// Sends awkward texts through the writer and back through the reader in every free-text place of
// an assignment: value, target, entity and section name.
TEST_F(HdbSettingsFileTest, CanonicalLinesReadBackToTheSameAssignment) {
  // The empty value has to be written as a quoted empty word, or the reader would report a missing
  // value. "end\" puts a backslash at the very end, where it meets the closing quote in the entity
  // "e end\". "-5" and "--" look like options, and "#hash" like a comment.
  const char* values[] = {"",     "plain", "two words", "tab\there", "quote\"inside", "back\\slash",
                          "\\\"", "#hash", "-5",        "end\\",     "a#b",           "--"};
  for (const char* value : values) {
    HDB_NAME_MGR m;
    HDB_NAMESPACE* n = m.create_namespace("top");
    HDB_ASSIGNMENT_FIELDS fields;
    // The variable is given by name instead of by an ACF_VAR value, so that texts such as "two
    // words" are not refused for failing a type check.
    fields.variable_name = "ANY_TEXT_KNOB";
    fields.value = value;
    // The blank after "t" makes quoting necessary for each target, whatever the value, and keeps
    // the target from being empty, which the reader refuses.
    fields.target = std::string("t ") + value + "x";
    fields.entity = std::string("e ") + value;
    fields.section_kind = ACF_SECTION_IO_STANDARD;
    fields.section_name = value;
    ASSERT_NE(n->add_assignment(fields, nullptr), nullptr) << value;
    const std::string text = platform::hdb_settings_text(*n);
    HDB_NAME_MGR m2;
    HDB_NAMESPACE* n2 = m2.create_namespace("top");
    platform::HDB_KSF_RESULT result;
    ASSERT_TRUE(platform::hdb_read_settings_text(text, "t.ksf", n2, &result))
        << text << (result.errors.empty() ? "" : result.errors[0]);
    const HDB_ASSIGNMENT& a = *n2->get_assignments().front();
    EXPECT_EQ(a.get_value(), value);
    EXPECT_EQ(a.get_target(), fields.target);
    EXPECT_EQ(a.get_entity(), fields.entity);
    EXPECT_EQ(a.get_section()->get_name(), value);
    EXPECT_EQ(a.get_variable_name(), "ANY_TEXT_KNOB");
    // Writing after the read must reach the same text, so repeated saves do not alter a file.
    EXPECT_EQ(platform::hdb_settings_text(*n2), text) << "and writes the same text again";
  }
}

// A name space that was never read from a file has no lines to reproduce, so the writer supplies a
// heading and the format line. The rest checks that saving replaces an existing file and leaves
// nothing else in the directory.
TEST_F(HdbSettingsFileTest, ANewNameSpaceIsWrittenWithTheFormatLineAndAtomically) {
  HDB_ASSIGNMENT_FIELDS fields;
  fields.variable = ACF_VAR_DEVICE_FAMILY;
  fields.value = "Family B";
  ASSERT_NE(ns->add_assignment(fields, nullptr), nullptr);
  const std::string expected =
      "# Assignments of design top\n"
      "ksf_format 1\n"
      "set_global_assignment -name DEVICE_FAMILY \"Family B\"\n";
  EXPECT_EQ(platform::hdb_settings_text(*ns), expected);

  const std::string out = path("rev.ksf");
  {
    // The inner scope closes the stream before the writer runs, so the old contents are really on
    // disk and have to be replaced.
    std::ofstream old(out);
    old << "old contents\n";
  }
  std::string error;
  ASSERT_TRUE(platform::hdb_write_settings_file(*ns, out, &error)) << error;
  EXPECT_EQ(read_all(out), expected);
  size_t files = 0;
  // Adds 1 for each regular file. The directory belongs to this test, so the saved file must be
  // the only one; a leftover temporary file would make the count 2.
  for (const auto& entry : fs::directory_iterator(m_dir)) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u) << "no temporary file is left behind";

  // The writer does not create missing directories; it fails and puts a message in error.
  EXPECT_FALSE(platform::hdb_write_settings_file(*ns, path("no_dir/rev.ksf"), &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
