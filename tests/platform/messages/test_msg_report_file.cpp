// Message files: writing and reading back every part of a message, the recorder of posted messages,
// and the reader's errors on malformed files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/messages/msg_report_file.h"
#include "platform/messages/msg_sink.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;

// A message with every field set, two sub-messages (one with its own sub-message) and texts that
// need escapes.
std::unique_ptr<MSG_FILE_MSG> full_message() {
  // The text mixes what the writer has to escape (quote, backslash, tab, line feed, carriage
  // return, the bytes 0x01 and 0x7f) with a percent sign and a two-byte UTF-8 letter, all of which
  // must come back byte for byte.
  auto top = std::make_unique<MSG_FILE_MSG>(MSG_TYPE_CRITICAL_WARNING, 15400, "WCUT_X",
                                            "Quote \" back\\slash \t tab\nline\r cr \x01\x7f and 100% \xc3\xa9");
  top->set_severity_level(1);
  top->set_hierarchy_path("top|ram \"a\"");
  top->add_tag(MSG_TAG_ENTITY, "ram_ent");
  top->add_tag(MSG_TAG_SOURCE_LINE, "12");
  // The schema dies when this function returns, so the message must hold a copy of its own for the
  // location to stay valid.
  MSG_TEXT_LOCATION_SCHEMA schema("src/top.v", 12, 3);
  top->add_location("top.v", &schema, "first", "");
  top->add_location("no schema", nullptr, "", "second");
  // Id 0 and empty texts are valid content and must not be read back as missing fields.
  auto* sub = new MSG_FILE_MSG(MSG_TYPE_EXTRA_INFO, 0, "", "");
  // 4294967295 is the largest 32-bit unsigned id; a reader going through a signed int would lose
  // it.
  sub->add_msg(new MSG_FILE_MSG(MSG_TYPE_ERROR, 4294967295u, "ECUT_DEEP", "deep"));
  top->add_msg(sub);
  top->add_msg(new MSG_FILE_MSG(MSG_TYPE_INFO, 7, "ICUT_Y", "sibling"));
  return top;
}

// Compares field by field and then calls itself for each pair of sub-messages. The ASSERT lines
// need a void function and leave only the current call, so after a failure deep in the tree the
// levels above carry on with their next pair.
void expect_same(const MSG_FILE_MSG& a, const MSG_FILE_MSG& b) {
  EXPECT_EQ(a.get_real_type(), b.get_real_type());
  EXPECT_EQ(a.get_id(), b.get_id());
  EXPECT_EQ(a.get_help_id(), b.get_help_id());
  EXPECT_EQ(a.get_text(), b.get_text());
  EXPECT_EQ(a.get_severity_level(), b.get_severity_level());
  EXPECT_EQ(a.get_hierarchy_path(), b.get_hierarchy_path());
  EXPECT_EQ(a.get_tags(), b.get_tags());
  // Has to stop here on a difference, since the loop indexes both lists with the bounds of the
  // first.
  ASSERT_EQ(a.location_count(), b.location_count());
  for (size_t i = 0; i < a.location_count(); ++i) {
    EXPECT_EQ(a.locations()[i].source_text, b.locations()[i].source_text);
    EXPECT_EQ(a.locations()[i].text1, b.locations()[i].text1);
    EXPECT_EQ(a.locations()[i].text2, b.locations()[i].text2);
    // Both schemas are present or both absent before either is used; a mismatch would mean a null
    // dereference below.
    ASSERT_EQ(a.text_schema(i) == nullptr, b.text_schema(i) == nullptr);
    if (a.text_schema(i)) {
      EXPECT_EQ(a.text_schema(i)->file(), b.text_schema(i)->file());
      EXPECT_EQ(a.text_schema(i)->line(), b.text_schema(i)->line());
      EXPECT_EQ(a.text_schema(i)->column(), b.text_schema(i)->column());
    }
  }
  // The loop tests only the end of the first list, so unequal lengths would run the second
  // iterator past its end.
  ASSERT_EQ(std::distance(a.begin_submsg(), a.end_submsg()), std::distance(b.begin_submsg(), b.end_submsg()));
  for (auto ia = a.begin_submsg(), ib = b.begin_submsg(); ia != a.end_submsg(); ++ia, ++ib) {
    // The iterators give the base type. The unchecked cast relies on trees made of MSG_FILE_MSG
    // throughout, as full_message builds them; do not pass a tree with other message types.
    expect_same(static_cast<const MSG_FILE_MSG&>(**ia), static_cast<const MSG_FILE_MSG&>(**ib));
  }
}

class MsgReportFile : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = m_temp.dir(); }
  platform::test::SCOPED_TEMP_DIR m_temp{"msg_report_file"};
  fs::path dir_;
};

TEST_F(MsgReportFile, EveryPartOfAMessageReadsBackAndTheTextIsStable) {
  MSG_REPORT_FILE out((dir_ / "run.kmsg").string());
  // The second top message after a nested one shows that the reader returns to depth 0 after going
  // down to depth 2.
  out.add_message(full_message());
  out.add_message(std::make_unique<MSG_FILE_MSG>(MSG_TYPE_WARNING, 39023, "WKATM_MIF_NOT_FOUND", "second top"));
  ASSERT_TRUE(out.write_messages()) << out.get_last_error();

  MSG_REPORT_FILE in("");
  // The name can be given after construction; reading uses the name set at that time.
  in.set_file_name((dir_ / "run.kmsg").string());
  ASSERT_TRUE(in.read_messages(nullptr)) << in.get_last_error();
  // Stops on a wrong count, because the loop below advances the expected iterator without testing
  // its end.
  ASSERT_EQ(in.size(), 2u);
  auto expected = out.begin_messages();
  for (auto it = in.begin_messages(); it != in.end_messages(); ++it, ++expected) expect_same(**expected, **it);
  // Writing what was read gives the same text again, so repeated round trips do not change a file.
  // The next check ties the bytes on disk to to_text, which lets other tests work on text alone.
  EXPECT_EQ(in.to_text(), out.to_text());
  EXPECT_EQ(platform::test::read_all((dir_ / "run.kmsg").string()), out.to_text());
}

TEST_F(MsgReportFile, EmptyListIsAValidFile) {
  MSG_REPORT_FILE file("");
  // Even an empty list has its format line and its end record, so it cannot be confused with a
  // file cut down to nothing.
  EXPECT_EQ(file.to_text(), "kmsg_format 1\nend 0\n");
  ASSERT_TRUE(file.parse_messages("kmsg_format 1\nend 0\n", "x.kmsg")) << file.get_last_error();
  EXPECT_EQ(file.size(), 0u);
}

TEST_F(MsgReportFile, RecorderKeepsPostedTreesInOrderAndWritesThem) {
  platform::MSG_CAPTURE mute;
  const std::string path = (dir_ / "rec.kmsg").string();
  {
    // Takes in what is posted from here on, without the messages being passed to it.
    platform::MSG_FILE_RECORDER recorder;
    MSG_I parent(nullptr);
    parent.fill_args_list("Processed %1!s! files/IKATM_PARENT", {"2"});
    parent.set_id(39024);
    auto* child = new MSG_I(nullptr);
    child->fill_args_list("Processed %1!s!/IKATM_CHILD", {"a.mif"});
    child->set_id(39025);
    // Line and column 0 are written out as "0 0" in the expected text rather than dropped.
    MSG_TEXT_LOCATION_SCHEMA schema("a.mif", 0, 0);
    child->add_location("a.mif", &schema, "", "");
    // The child must be attached before the parent is posted to be part of the recorded tree.
    parent.add_msg(child);
    parent.post();
    MSG_W_NULL suppressed;  // inert: shows nothing, so it is not recorded either
    suppressed.post();
    MSG_E error(nullptr);
    error.fill_args_list("bad %1!s!/EKATM_BAD", {"thing"});
    error.set_id(39001);
    // A level set to 0 is not the same as no level: this message gets a "severity 0" record, while
    // the two above, with none set, get no such line.
    error.set_severity_level(0);
    error.post();
    std::string why;
    ASSERT_TRUE(recorder.write(path, &why)) << why;
    MSG_I after(nullptr);  // posted once the recorder wrote: not in the file
    after.post();
  }
  MSG_REPORT_FILE file(path);
  ASSERT_TRUE(file.read_messages(nullptr)) << file.get_last_error();
  // A sub-message follows its parent with a depth one higher, and a message's further records come
  // right after its own line. The end record counts messages at every depth: two tops and one
  // child make 3.
  EXPECT_EQ(file.to_text(),
            "kmsg_format 1\n"
            "message 0 info 39024 \"IKATM_PARENT\" \"Processed 2 files\"\n"
            "message 1 info 39025 \"IKATM_CHILD\" \"Processed a.mif\"\n"
            "location \"a.mif\" \"\" \"\" text \"a.mif\" 0 0\n"
            "message 0 error 39001 \"EKATM_BAD\" \"bad thing\"\n"
            "severity 0\n"
            "end 3\n");
}

// A posted message's locations reach the file with their three texts; a text schema adds its file,
// line and column, a location without a schema or with one of another kind adds nothing.
TEST_F(MsgReportFile, RecorderWritesTheSchemaOfTextLocationsOnly) {
  platform::MSG_CAPTURE mute;
  const std::string path = (dir_ / "locations.kmsg").string();
  {
    platform::MSG_FILE_RECORDER recorder;
    MSG_I message(nullptr);
    message.fill_args_list("Placed %1!s!/IKATM_PLACED", {"ram"});
    message.set_id(39026);
    MSG_TEXT_LOCATION_SCHEMA text("src/top.v", 12, 3);
    MSG_GEN_LOCATION_SCHEMA generic;
    generic.add_object(new MSG_GEN_LOC_NODE(7, 1));
    MSG_ASE_LOCATION_SCHEMA names(2);
    names.add_iname("top|ram", 5);
    // Four locations, one for each case: no schema, two schemas that are not text, and a text
    // schema. The file must keep them in this order.
    message.add_location("none", nullptr, "n1", "n2");
    message.add_location("generic", &generic, "g1", "");
    message.add_location("names", &names, "", "a2");
    message.add_location("text", &text, "t1", "t2");
    message.post();
    std::string why;
    ASSERT_TRUE(recorder.write(path, &why)) << why;
  }
  // The first three lines have four words each, the keyword and three texts. Only the last goes on
  // with the word text, the file, the line and the column, making eight.
  EXPECT_EQ(platform::test::read_all(path),
            "kmsg_format 1\n"
            "message 0 info 39026 \"IKATM_PLACED\" \"Placed ram\"\n"
            "location \"none\" \"n1\" \"n2\"\n"
            "location \"generic\" \"g1\" \"\"\n"
            "location \"names\" \"\" \"a2\"\n"
            "location \"text\" \"t1\" \"t2\" text \"src/top.v\" 12 3\n"
            "end 1\n");
}

TEST_F(MsgReportFile, ReplayedMessagesPostWithTheirTypeAndSubMessages) {
  MSG_REPORT_FILE file("");
  // The depth column alone makes the second record a sub-message of the first; the types are
  // written as words.
  ASSERT_TRUE(file.parse_messages("kmsg_format 1\n"
                                  "message 0 critical_warning 5 \"W_X\" \"careful\"\n"
                                  "message 1 extra_info 6 \"I_Y\" \"detail\"\n"
                                  "end 2\n",
                                  "x.kmsg"))
      << file.get_last_error();
  // Set up after parsing, so the lines it holds come from the post alone.
  platform::MSG_CAPTURE capture;
  (*file.begin_messages())->post();
  // The types from the file decide the printed headings, and the sub-message is indented by four
  // blanks as in any posted tree.
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"Critical Warning (5): careful", "    Extra Info (6): detail"}));
}

TEST_F(MsgReportFile, MissingFileSaysWhyAndKeepsEarlierMessages) {
  MSG_REPORT_FILE file("");
  // Gives the object one message to lose, so the sizes below can show that a failed read does not
  // empty the list.
  ASSERT_TRUE(file.parse_messages("kmsg_format 1\nmessage 0 info 1 \"\" \"kept\"\nend 1\n", "x.kmsg"));
  file.set_file_name((dir_ / "missing.kmsg").string());
  EXPECT_FALSE(file.read_messages(nullptr));
  // The error is the file name, what failed and the system's own reason, so this text depends on
  // the platform's wording.
  EXPECT_EQ(file.get_last_error(), (dir_ / "missing.kmsg").string() + ": cannot read the file: No such file or directory");
  EXPECT_EQ(file.size(), 1u);
  // A directory exists yet cannot be read as a file; it must fail with its own reason instead of
  // passing for an empty file.
  file.set_file_name(dir_.string());
  EXPECT_FALSE(file.read_messages(nullptr));
  EXPECT_EQ(file.get_last_error(), dir_.string() + ": cannot read the file: Is a directory");
  EXPECT_EQ(file.size(), 1u);
}

TEST_F(MsgReportFile, FailedWriteIsReported) {
  // The parent directory is missing and writing does not create it. Only the path is looked for in
  // the error, not its full wording.
  MSG_REPORT_FILE file((dir_ / "no_such_dir" / "x.kmsg").string());
  EXPECT_FALSE(file.write_messages());
  EXPECT_NE(file.get_last_error().find("no_such_dir"), std::string::npos) << file.get_last_error();
}

TEST(MsgReportFileReader, MalformedFilesNameTheirPlace) {
  struct CASE {
    std::string text;
    // Takes one of three forms: " text" for the file as a whole, "line: text" when there is no
    // single column to point at, or "line:column: text", both counted from 1.
    std::string error;  // after "m.kmsg:"
  };
  const std::string head = "kmsg_format 1\n";
  const std::string msg = "message 0 info 1 \"I_A\" \"a\"\n";
  // Columns point at the start of the offending word: in "message 0 fatal" the keyword fills
  // columns 1 to 7 and the depth is at 9, so the type is at 11. A record that is too short gets
  // only its line, one that is too long the column of its first surplus word, as 7 in "end 1 1". A
  // location with five to seven words or with nine points at its fifth word, column 22. The depth
  // limit is one more than the depth of the message before, so it is 0 for the first message and 1
  // after a top message.
  const CASE cases[] = {
      {"", " the file is empty, not a message file"},
      {"kmsg_format 1", "1: the last line has no line end (the file is cut short)"},
      {"kmsg_format 2\nend 0\n", "1:13: format version 2 is not supported (this program reads 1)"},
      {"kmsg 1\nend 0\n", "1:1: not a message file (expected kmsg_format 1)"},
      {"kmsg_format\nend 0\n", "1:1: not a message file (expected kmsg_format 1)"},
      {"kmsg_format 1 1\nend 0\n", "1:1: not a message file (expected kmsg_format 1)"},
      {"kmsg_format 01\nend 0\n", "1:13: the format version must be a decimal number from 1 to 2147483647, not \"01\""},
      {head, "1: the file ends without its end record (the file is cut short)"},
      {head + msg, "2: the file ends without its end record (the file is cut short)"},
      {head + msg + "end 2\n", "3:5: the end record counts 2 messages, the file holds 1"},
      {head + "end 0\nend 0\n", "3:1: nothing may follow the end record"},
      {head + "\nend 0\n", "2: empty line"},
      {head + "message 0 fatal 1 \"I\" \"a\"\nend 1\n",
       "2:11: unknown message type \"fatal\" (error, info, warning, extra_info or critical_warning)"},
      {head + "message 0 Info 1 \"I\" \"a\"\nend 1\n",
       "2:11: unknown message type \"Info\" (error, info, warning, extra_info or critical_warning)"},
      {head + "message 1 info 1 \"I\" \"a\"\nend 1\n", "2:9: the depth must be a decimal number from 0 to 0, not \"1\""},
      {head + msg + "message 2 info 1 \"I\" \"a\"\nend 2\n",
       "3:9: the depth must be a decimal number from 0 to 1, not \"2\""},
      {head + "message 0 info 4294967296 \"I\" \"a\"\nend 1\n",
       "2:16: the id must be a decimal number from 0 to 4294967295, not \"4294967296\""},
      {head + "message 0 info -1 \"I\" \"a\"\nend 1\n",
       "2:16: the id must be a decimal number from 0 to 4294967295, not \"-1\""},
      {head + "message 0 info 1 I \"a\"\nend 1\n", "2:18: the help id must be in double quotes"},
      {head + "message 0 info 1 \"I\" a\nend 1\n", "2:22: the text must be in double quotes"},
      {head + msg + "location \"a\" \"b\" \"c\" text f 1 2\nend 1\n", "3:27: the file must be in double quotes"},
      {head + msg + "location \"a\" \"b\" \"c\" text \"f\" 1 x\nend 1\n",
       "3:33: the column must be a decimal number from 0 to 2147483647, not \"x\""},
      {head + msg + "tag 1 x\nend 1\n", "3:7: the tag value must be in double quotes"},
      {head + msg + "path a\nend 1\n", "3:6: the path must be in double quotes"},
      {head + msg + "end x\n", "3:5: the message count must be a decimal number from 0 to 18446744073709551615, not \"x\""},
      {head + "message 0 info 1 \"I\"\nend 1\n", "2: expected message <depth> <type> <id> \"<help id>\" \"<text>\""},
      {head + "message 0 info 1 \"I\" \"a\" x\nend 1\n",
       "2:26: expected message <depth> <type> <id> \"<help id>\" \"<text>\""},
      {head + "message 0 info 1 \"I\" \"a\nend 1\n", "2:22: unterminated quoted text"},
      {head + "message 0 info 1 \"I\" \"a\"b\nend 1\n", "2:25: text glued to a closing quote"},
      {head + "message 0 info 1 \"I\" \"a\\q\"\nend 1\n", "2:24: unknown escape \\q"},
      {head + "message 0 info 1 \"I\" \"a\\x4\"\nend 1\n", "2:24: \\x needs two hex digits"},
      {head + "message 0 info 1 \"I\" \"a\\\nend 1\n", "2:24: backslash at the end of the line"},
      {head + "message 0 info 1 \"I\" \"a\tb\"\nend 1\n", "2:24: control character inside a quoted text"},
      {head + "message 0 info 1 \"I\" \"a\"\r\nend 1\n", "2:25: text glued to a closing quote"},
      {head + "message\t0\nend 1\n", "2:8: control character"},
      // DEL is a control character too, inside quotes and out; so is 0x1f.
      {head + "message 0 info 1 \"I\" \"a\x7f\"\nend 1\n", "2:24: control character inside a quoted text"},
      {head + "message 0 info 1 \"I\" \"a\x1f\"\nend 1\n", "2:24: control character inside a quoted text"},
      {head + "message\x7f" "0\nend 1\n", "2:8: control character"},
      {head + "message 0 info 1 \"I\" \"a\\x4g\"\nend 1\n", "2:24: \\x needs two hex digits"},
      // Just past each end of the three digit classes.
      {head + "message 0 info 1 \"I\" \"a\\x4/\"\nend 1\n", "2:24: \\x needs two hex digits"},
      {head + "message 0 info 1 \"I\" \"a\\x4:\"\nend 1\n", "2:24: \\x needs two hex digits"},
      {head + "message 0 info 1 \"I\" \"a\\x4`\"\nend 1\n", "2:24: \\x needs two hex digits"},
      {head + "message 0 info 1 \"I\" \"a\\x4@\"\nend 1\n", "2:24: \\x needs two hex digits"},
      {head + "message 0 info 1 \"I\" \"a\\x4G\"\nend 1\n", "2:24: \\x needs two hex digits"},
      {head + "message 0 \"info\" 1 \"I\" \"a\"\nend 1\n", "2:11: the type must not be quoted"},
      // Numbers in the writer's form only: no text after the digits, no sign, no leading zero.
      {head + "message 0 info 1x \"I\" \"a\"\nend 1\n",
       "2:16: the id must be a decimal number from 0 to 4294967295, not \"1x\""},
      {head + "message 0 info -0 \"I\" \"a\"\nend 1\n",
       "2:16: the id must be a decimal number from 0 to 4294967295, not \"-0\""},
      {head + "message 0 info +1 \"I\" \"a\"\nend 1\n",
       "2:16: the id must be a decimal number from 0 to 4294967295, not \"+1\""},
      {head + "message 00 info 1 \"I\" \"a\"\nend 1\n", "2:9: the depth must be a decimal number from 0 to 0, not \"00\""},
      {head + "severity 1\nend 0\n", "2:1: a severity record before any message"},
      {head + msg + "severity 1\nseverity 2\nend 1\n", "4:1: the message has a severity level already"},
      {head + msg + "severity -1\nend 1\n", "3:10: the severity level must be a decimal number from 0 to 2147483647, not \"-1\""},
      {head + msg + "path \"a\"\npath \"b\"\nend 1\n", "4:1: the message has a hierarchy path already"},
      {head + msg + "tag 5 \"x\"\nend 1\n", "3:5: the tag type must be a decimal number from 0 to 4, not \"5\""},
      {head + msg + "location \"a\" \"b\"\nend 1\n",
       "3: expected location \"<source>\" \"<text1>\" \"<text2>\" [text \"<file>\" <line> <column>]"},
      {head + msg + "location \"a\" \"b\" \"c\" file \"f\" 1 2\nend 1\n", "3:22: expected the word text"},
      {head + msg + "location \"a\" \"b\" \"c\" text \"f\" x 2\nend 1\n",
       "3:31: the line must be a decimal number from 0 to 2147483647, not \"x\""},
      {head + msg + "location a \"b\" \"c\"\nend 1\n", "3:10: a location text must be in double quotes"},
      {head + msg + "note \"x\"\nend 1\n", "3:1: unknown record \"note\""},
      // Every record of a fixed number of words, one word short and one word over; a location takes
      // four or eight, no count between and none past.
      {head + msg + "location \"a\" \"b\" \"c\" text\nend 1\n",
       "3:22: expected location \"<source>\" \"<text1>\" \"<text2>\" [text \"<file>\" <line> <column>]"},
      {head + msg + "location \"a\" \"b\" \"c\" text \"f\" 1\nend 1\n",
       "3:22: expected location \"<source>\" \"<text1>\" \"<text2>\" [text \"<file>\" <line> <column>]"},
      {head + msg + "location \"a\" \"b\" \"c\" text \"f\" 1 2 3\nend 1\n",
       "3:22: expected location \"<source>\" \"<text1>\" \"<text2>\" [text \"<file>\" <line> <column>]"},
      {head + msg + "end\n", "3: expected end <message count>"},
      {head + msg + "end 1 1\n", "3:7: expected end <message count>"},
      {head + msg + "severity\nend 1\n", "3: expected severity <level>"},
      {head + msg + "severity 1 1\nend 1\n", "3:12: expected severity <level>"},
      {head + msg + "path\nend 1\n", "3: expected path \"<hierarchy path>\""},
      {head + msg + "path \"a\" \"b\"\nend 1\n", "3:10: expected path \"<hierarchy path>\""},
      {head + msg + "tag 1\nend 1\n", "3: expected tag <type> \"<value>\""},
      {head + msg + "tag 1 \"x\" 1\nend 1\n", "3:11: expected tag <type> \"<value>\""},
      {head + "\"message\" 0\nend 0\n", "2:1: a record starts with its keyword, not a quoted text"},
      {head + "mess\"age 0\nend 0\n", "2:5: quote inside a word"},
  };
  for (const CASE& c : cases) {
    // A fresh object for each case, so neither messages nor an error text can carry over from the
    // case before.
    MSG_REPORT_FILE file("");
    EXPECT_FALSE(file.parse_messages(c.text, "m.kmsg")) << c.text;
    // The whole text is compared, so a change of wording or of a column in the reader has to be
    // made in the table too.
    EXPECT_EQ(file.get_last_error(), "m.kmsg:" + c.error) << c.text;
    // Nothing is kept of a refused file, not even the good messages before the bad line: with "end
    // 2" after one valid message the size is still 0.
    EXPECT_EQ(file.size(), 0u);
  }
}

// Escaped bytes read back as the bytes, with hex digits of either case; the largest id is taken.
TEST(MsgReportFileReader, EscapesOfEitherCaseAndTheLargestId) {
  MSG_REPORT_FILE file("");
  // The doubled backslashes put a real backslash into the file text, so the reader does the
  // decoding and not the compiler. 4a and 4A both stand for the letter J.
  ASSERT_TRUE(file.parse_messages("kmsg_format 1\nmessage 0 info 4294967295 \"I\" \"\\x4a\\x4A\\x7f\"\nend 1\n",
                                  "m.kmsg"))
      << file.get_last_error();
  ASSERT_EQ(file.size(), 1u);
  // A DEL byte may reach a text through its escape, although the raw byte inside quotes is
  // refused.
  EXPECT_EQ((*file.begin_messages())->get_text(), "JJ\x7f");
  // Each end of the three digit classes, in both places.
  ASSERT_TRUE(file.parse_messages(
      "kmsg_format 1\nmessage 0 info 1 \"I\" \"\\x09\\x90\\xa0\\x0f\\xA0\\x0F\\xf0\\xF0\"\nend 1\n", "n.kmsg"))
      << file.get_last_error();
  // Read from the same object as before: the second parse has replaced the first list, so the
  // first message is now the new one. The bytes use 0, 9, a, f, A and F as the high and as the low
  // digit.
  EXPECT_EQ((*file.begin_messages())->get_text(), "\x09\x90\xa0\x0f\xa0\x0f\xf0\xf0");
}

TEST(MsgReportFileReader, NestingIsCappedSoNoFileCanAskForAnUnboundedTree) {
  std::string text = "kmsg_format 1\n";
  // Writes depths 0 to 64, each one deeper than the last, so no step breaks the one-level rule and
  // only the cap can refuse the file.
  for (int depth = 0; depth <= 64; ++depth) text += "message " + std::to_string(depth) + " info 1 \"\" \"\"\n";
  // The count fits the 65 records, which leaves the depth as the only thing wrong.
  text += "end 65\n";
  MSG_REPORT_FILE file("");
  EXPECT_FALSE(file.parse_messages(text, "deep.kmsg"));
  EXPECT_EQ(file.get_last_error(), "deep.kmsg:66:9: the depth must be a decimal number from 0 to 63, not \"64\"");
}

// Every cut of a good file that drops whole lines or part of one fails cleanly.
TEST(MsgReportFileReader, EveryTruncationOfAGoodFileIsRefused) {
  MSG_REPORT_FILE good("");
  // The full message is used because it holds every kind of record, so cuts fall inside escapes,
  // quoted texts, numbers and keywords alike.
  good.add_message(full_message());
  const std::string text = good.to_text();
  // Covers each shorter prefix, from the empty text to the one that lacks only the final line end.
  // A cut within a line leaves that line without its end, and a cut between lines leaves the file
  // without its end record, so both must stay mandatory for this to hold.
  for (size_t length = 0; length < text.size(); ++length) {
    MSG_REPORT_FILE file("");
    EXPECT_FALSE(file.parse_messages(text.substr(0, length), "t.kmsg")) << length;
  }
  // The uncut text has to be accepted, or the refusals above could come from something other than
  // the cut.
  MSG_REPORT_FILE whole("");
  EXPECT_TRUE(whole.parse_messages(text, "t.kmsg")) << whole.get_last_error();
}

}  // namespace
