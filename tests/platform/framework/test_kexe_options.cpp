// Option tables: parsing of every value kind and alias, the user errors of a wrong command line, the
// parsed-option set that programs ask, and the help text.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/framework/kexe_framework.h"
#include "platform/framework/kexe_messages.h"
#include "platform/framework/kexe_options.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_sink.h"

namespace {

// Several tests below share this table. Readers walk it until a record whose name is null, so the
// empty record must stay last. The description row only carries text for the help:
// --app_description on a command line is reported as an unknown option. export_block points to its
// primary through alias_of, and both spellings answer with the same values.
constexpr KEXE_OPTION_DEFINITION kTable[] = {
    {.name = "app_description",
     .kind = KEXE_OPTION_DESCRIPTION,
     .help_text = "Runs one action on a project."},
    {.name = "update_mif", .kind = KEXE_OPTION_NONE, .help_text = "Update the memory files."},
    {.name = "export_partition",
     .value_label = "value",
     .kind = KEXE_OPTION_STRING,
     .help_id = "EXPORT_PARTITION"},
    {.name = "export_block",
     .alias_of = "export_partition",
     .value_label = "value",
     .kind = KEXE_OPTION_STRING},
    {.name = "seed", .value_label = "number", .kind = KEXE_OPTION_INT},
    {.name = "read_settings_files", .kind = KEXE_OPTION_BOOL},
    {.name = "define", .value_label = "name=value", .kind = KEXE_OPTION_LIST},
    {.name = "back_annotate",
     .value_label = "demotion type",
     .kind = KEXE_OPTION_STRING,
     .value_optional = true},
    {.name = "rcf", .value_label = ".rcf file", .kind = KEXE_OPTION_FILE},
    {},
};

// One command line and what must come of it. A row with errors is compared by its message ids
// alone, so its given and positional stay empty. A row without errors has to parse, and then the
// listed names, the positional words and the number of distinct options are checked.
struct PARSE_CASE {
  const char* title;
  std::vector<std::string> args;                          // after the program name
  std::map<std::string, std::vector<std::string>> given;  // option (any spelling) -> values; {} = no value
  std::vector<std::string> positional;
  std::vector<unsigned> errors;  // ids posted; non-empty means the parse fails
};

// Values are compared as the parsed set returns them. A bool is reduced to on or off, so OFF, no
// and 0 read back as off, while an integer keeps its typed text: +5 stays +5 and -0 stays -0. The
// next word serves as a required value unless it is a known option or the help switch, which is
// why -out.rcf is taken and -update_mif is refused. A bool takes the next word only if it is a
// bool word, so proj stays positional.
const std::vector<PARSE_CASE> kCases = {
    {"flag and project", {"proj", "--update_mif"}, {{"update_mif", {}}}, {"proj"}, {}},
    {"single dash", {"-update_mif", "proj"}, {{"update_mif", {}}}, {"proj"}, {}},
    {"alias with separate value",
     {"--export_block", "a b {c} [d] $e"},
     {{"export_partition", {"a b {c} [d] $e"}}, {"export_block", {"a b {c} [d] $e"}}},
     {},
     {}},
    {"primary with inline value", {"--export_partition=top|sub"}, {{"export_block", {"top|sub"}}}, {}, {}},
    {"inline value keeps further equals signs", {"--rcf=a=b.rcf"}, {{"rcf", {"a=b.rcf"}}}, {}, {}},
    {"negative integer as next token", {"--seed", "-5"}, {{"seed", {"-5"}}}, {}, {}},
    {"integer with garbage", {"--seed", "12x"}, {}, {}, {EKEXE_BAD_OPTION_VALUE}},
    {"integer with a leading blank", {"--seed= 3"}, {}, {}, {EKEXE_BAD_OPTION_VALUE}},
    {"integer with a trailing blank", {"--seed=3 "}, {}, {}, {EKEXE_BAD_OPTION_VALUE}},
    {"negative zero", {"--seed=-0"}, {{"seed", {"-0"}}}, {}, {}},
    {"largest integer", {"--seed=2147483647"}, {{"seed", {"2147483647"}}}, {}, {}},
    {"one past the largest integer", {"--seed=2147483648"}, {}, {}, {EKEXE_BAD_OPTION_VALUE}},
    {"smallest integer", {"--seed=-2147483648"}, {{"seed", {"-2147483648"}}}, {}, {}},
    {"one past the smallest integer", {"--seed=-2147483649"}, {}, {}, {EKEXE_BAD_OPTION_VALUE}},
    {"integer with a plus sign", {"--seed=+5"}, {{"seed", {"+5"}}}, {}, {}},
    {"integer with two signs", {"--seed=+-5"}, {}, {}, {EKEXE_BAD_OPTION_VALUE}},
    {"a plus sign alone", {"--seed=+"}, {}, {}, {EKEXE_BAD_OPTION_VALUE}},
    {"integer out of range", {"--seed=3000000000"}, {}, {}, {EKEXE_BAD_OPTION_VALUE}},
    {"empty integer", {"--seed="}, {}, {}, {EKEXE_BAD_OPTION_VALUE}},
    {"missing value at the end", {"proj", "--seed"}, {}, {}, {EKEXE_MISSING_OPTION_VALUE}},
    {"missing file value", {"--rcf"}, {}, {}, {EKEXE_MISSING_OPTION_VALUE}},
    {"an option is no value", {"--rcf", "--update_mif", "proj"}, {}, {}, {EKEXE_MISSING_OPTION_VALUE}},
    {"an option with a value is no value", {"--define", "--seed=5"}, {}, {}, {EKEXE_MISSING_OPTION_VALUE}},
    {"a single-dash option is no value",
     {"--export_block", "-update_mif"},
     {},
     {},
     {EKEXE_MISSING_OPTION_VALUE}},
    {"help is no value", {"--rcf", "-h"}, {}, {}, {EKEXE_MISSING_OPTION_VALUE}},
    {"a dash word no table knows is a value", {"--rcf", "-out.rcf"}, {{"rcf", {"-out.rcf"}}}, {}, {}},
    {"a lone dash is a value", {"--export_block", "-"}, {{"export_block", {"-"}}}, {}, {}},
    {"a double dash is a value", {"--define", "--"}, {{"define", {"--"}}}, {}, {}},
    {"bool alone is on", {"--read_settings_files", "proj"}, {{"read_settings_files", {"on"}}}, {"proj"}, {}},
    {"bool as next word", {"--read_settings_files", "OFF"}, {{"read_settings_files", {"off"}}}, {}, {}},
    {"bool inline", {"--read_settings_files=no"}, {{"read_settings_files", {"off"}}}, {}, {}},
    {"bool bad inline", {"--read_settings_files=maybe"}, {}, {}, {EKEXE_BAD_OPTION_VALUE}},
    // Every word of each side, in any letter case.
    {"bool true", {"--read_settings_files=True"}, {{"read_settings_files", {"on"}}}, {}, {}},
    {"bool yes", {"--read_settings_files=YES"}, {{"read_settings_files", {"on"}}}, {}, {}},
    {"bool 1", {"--read_settings_files=1"}, {{"read_settings_files", {"on"}}}, {}, {}},
    {"bool false", {"--read_settings_files=false"}, {{"read_settings_files", {"off"}}}, {}, {}},
    {"bool 0 as next word", {"--read_settings_files", "0"}, {{"read_settings_files", {"off"}}}, {}, {}},
    {"bool 2", {"--read_settings_files=2"}, {}, {}, {EKEXE_BAD_OPTION_VALUE}},
    {"no-value option given a value", {"--update_mif=1"}, {}, {}, {EKEXE_OPTION_TAKES_NO_VALUE}},
    {"unknown option", {"--nope", "proj"}, {}, {}, {EKEXE_UNKNOWN_OPTION}},
    {"the description is no option", {"--app_description"}, {}, {}, {EKEXE_UNKNOWN_OPTION}},
    {"repeated option", {"--update_mif", "--update_mif"}, {}, {}, {EKEXE_OPTION_REPEATED}},
    {"repeated through an alias",
     {"--export_block", "a", "--export_partition", "b"},
     {},
     {},
     {EKEXE_OPTION_REPEATED}},
    {"list keeps every value", {"--define", "a=1", "--define=b=2"}, {{"define", {"a=1", "b=2"}}}, {}, {}},
    {"optional value left out", {"--back_annotate", "proj"}, {{"back_annotate", {}}}, {"proj"}, {}},
    {"optional value empty", {"--back_annotate="}, {{"back_annotate", {""}}}, {}, {}},
    {"double dash ends the options", {"--", "--update_mif"}, {}, {"--update_mif"}, {}},
    {"a lone dash is positional", {"-"}, {}, {"-"}, {}},
    {"every mistake is reported",
     {"--nope", "--seed=x", "--update_mif=2"},
     {},
     {},
     {EKEXE_UNKNOWN_OPTION, EKEXE_BAD_OPTION_VALUE, EKEXE_OPTION_TAKES_NO_VALUE}},
};

// The parser and the help take a list of tables, and the null pointer ends that list just as the
// empty record ends one table.
const KEXE_OPTION_DEFINITION* const kTables[] = {kTable, nullptr};

// An argv that owns its texts: "prog" followed by the arguments.
struct ARGV {
  // The pointers refer to the characters held in texts, so they are filled only after texts has
  // its final content. Adding to or changing texts later would leave them dangling.
  explicit ARGV(std::vector<std::string> args) : texts(std::move(args)) {
    pointers.push_back("prog");
    for (const std::string& text : texts) pointers.push_back(text.c_str());
  }
  // Counts the program name too, as argc does: make_argv({}) has size 1.
  int size() const { return static_cast<int>(pointers.size()); }
  // No null pointer follows the last argument, so a reader has to stop at size().
  const char* const* data() const { return pointers.data(); }
  std::vector<std::string> texts;
  std::vector<const char*> pointers;
};

// The returned object is built directly in the caller's variable, so its pointers still refer to
// its own strings.
ARGV make_argv(std::vector<std::string> args) {
  return ARGV(std::move(args));
}

// Keeps the order of posting and any duplicates, so a comparison also checks how often and in
// which order errors came. Messages of other types are skipped and cannot disturb it.
std::vector<unsigned> error_ids(const platform::MSG_CAPTURE& capture) {
  std::vector<unsigned> ids;
  for (const platform::MSG_RECORD& record : capture.messages()) {
    if (record.type == MSG_TYPE_ERROR) ids.push_back(record.id);
  }
  return ids;
}

}  // namespace

TEST(KexeOptions, ParsesTheTableOfCommandLines) {
  for (const PARSE_CASE& c : kCases) {
    SCOPED_TRACE(c.title);
    // Each case gets its own capture, created before the parse, so that the ids read below belong
    // to this command line alone.
    platform::MSG_CAPTURE capture;
    const auto argv = make_argv(c.args);
    const auto parsed = kexe_parse_options(kTables, argv.size(), argv.data());
    // Compared before the assertion below, so that a case with the wrong outcome still shows which
    // ids it posted.
    EXPECT_EQ(error_ids(capture), c.errors);
    // A parsed set must come back exactly when no error is expected. A mismatch leaves the whole
    // test, not just this case, which also keeps the code below from reading an absent result.
    ASSERT_EQ(parsed.has_value(), c.errors.empty());
    if (!parsed) continue;
    EXPECT_EQ(parsed->positional(), c.positional);
    // A row may list one option under both spellings. The alias row does: export_partition and
    // export_block must each be given and each return the same single text.
    for (const auto& [name, values] : c.given) {
      SCOPED_TRACE(name);
      EXPECT_TRUE(parsed->is_given(name));
      EXPECT_EQ(parsed->values(name), values);
    }
    // Counts the options of the table that answer as given, skipping alias rows so that an option
    // typed under either name counts once. For --export_block the row lists two names, yet
    // distinct is 1.
    size_t distinct = 0;
    for (const KEXE_OPTION_DEFINITION* rec = kTable; rec->name; ++rec) {
      if (!rec->alias_of && parsed->is_given(rec->name)) ++distinct;
    }
    std::set<std::string> expected;  // the alias names the same option as its primary
    // The alias is folded into its primary by name here, so a new alias in kTable needs the same
    // treatment.
    for (const auto& entry : c.given)
      expected.insert(entry.first == "export_block" ? "export_partition" : entry.first);
    // The loop above has shown that every expected option is given, so equal counts leave no room
    // for an extra one. With --update_mif alone both sides are 1, and a stray seed would make
    // distinct 2.
    EXPECT_EQ(distinct, expected.size()) << "an option not on the command line answers as given";
  }
}

TEST(KexeOptions, ErrorTextsNameTheOptionAndTheValue) {
  platform::MSG_CAPTURE capture;
  // The three words fail in three ways: a value of the wrong kind, a name in no table, and a value
  // missing because the line ends. The row's value_label supplies the .rcf file in the last text.
  const auto argv = make_argv({"--seed=ten", "--bogus", "--rcf"});
  EXPECT_FALSE(kexe_parse_options(kTables, argv.size(), argv.data()));
  const std::vector<std::string> expected = {
      "Error (9104): Option --seed expects an integer, not \"ten\".",
      "Error (9101): Unknown option --bogus. Use --help to list the options.",
      "Error (9102): Option --rcf needs a value (.rcf file).",
  };
  // Comparing the complete list also fixes the order, which is that of the command line, and shows
  // that the parser goes on after the first mistake.
  EXPECT_EQ(capture.lines(), expected);
}

TEST(KexeOptions, OneLetterOptionsAreNamedWithOneDash) {
  // As they are typed, however they were given; the help writes them so too.
  const KEXE_OPTION_DEFINITION* const tables[] = {kexe_get_tcl_options(), kcu_get_common_options(), nullptr};
  platform::MSG_CAPTURE capture;
  // Typed with two dashes and without a value, so the message must take its single dash from the
  // length of the name and not from the typed word.
  const auto argv = make_argv({"--c"});
  EXPECT_FALSE(kexe_parse_options(tables, argv.size(), argv.data()));
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"Error (9102): Option -c needs a value (revision)."});
  const std::string help = kexe_format_help(tables, "prog");
  // The line break and two blanks tie the match to the start of an option's line; a mention inside
  // another help text would not satisfy it.
  EXPECT_NE(help.find("\n  -t <script>"), std::string::npos) << help;
  EXPECT_NE(help.find("\n  -c <revision>"), std::string::npos) << help;
  // The alias has more than one letter and therefore keeps two dashes, although its primary is
  // written with one.
  EXPECT_NE(help.find("(also --rev)"), std::string::npos) << help;
}

// Deciding "was any option of the program given" from the parsed set, not from the command line's text:
// a value with spaces or a common option must not pass for one of the program's options.
TEST(KexeOptions, CountsGivenOptionsPerTable) {
  // Both tables go into one parse, and the counts are then asked for each table separately.
  const KEXE_OPTION_DEFINITION* const tables[] = {kcu_get_common_options(), kTable, nullptr};
  struct COUNT_CASE {
    std::vector<std::string> args;
    size_t own;
    size_t common;
  };
  // The count goes by occurrence. In the last row --export_block once and --define twice make 3
  // for kTable, while --rev makes 1 for the common options. Positional words count for neither.
  const std::vector<COUNT_CASE> cases = {
      {{"proj"}, 0, 0},
      {{"proj", "-c", "rev one"}, 0, 1},
      {{"my project"}, 0, 0},
      {{"proj", "--update_mif"}, 1, 0},
      {{"proj", "--rev", "r", "--export_block", "x", "--define", "a", "--define", "b"}, 3, 1},
  };
  for (const COUNT_CASE& c : cases) {
    platform::MSG_CAPTURE capture;
    const auto argv = make_argv(c.args);
    const auto parsed = kexe_parse_options(tables, argv.size(), argv.data());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->count_given_in(kTable), c.own) << kexe_join_command_line(argv.size(), argv.data());
    EXPECT_EQ(parsed->count_given_in(kcu_get_common_options()), c.common);
    EXPECT_EQ(parsed->count_given_in(nullptr), 0u);  // no table holds nothing given
  }
}

TEST(KexeOptions, HelpListsPrimaryOptionsWithAliasesAndLabels) {
  const std::string help = kexe_format_help(kTables, "prog");
  EXPECT_NE(help.find("Usage: prog"), std::string::npos);
  EXPECT_NE(help.find("Runs one action on a project.\n"), std::string::npos);
  EXPECT_NE(help.find("--export_partition <value>"), std::string::npos);
  // This row has a help_id and no help_text, and the id's name is what appears in front of the
  // alias note.
  EXPECT_NE(help.find("EXPORT_PARTITION (also --export_block)"), std::string::npos);
  // The two blanks matter: the alias does occur in the help, but after "(also " with a single
  // blank before it, so only a line of its own could match.
  EXPECT_EQ(help.find("  --export_block"), std::string::npos) << "an alias has no line of its own";
  // The brackets mark a value that may be left out. A bool has them by its kind, back_annotate by
  // its value_optional.
  EXPECT_NE(help.find("--read_settings_files[=on|off]"), std::string::npos);
  EXPECT_NE(help.find("--back_annotate[=<demotion type>]"), std::string::npos);
  EXPECT_NE(help.find("Update the memory files."), std::string::npos);
  EXPECT_EQ(help.find("app_description"), std::string::npos);

  // No row of kTable defines help; the parser knows the word by itself, accepts the line and only
  // records the request.
  const auto argv = make_argv({"--help"});
  const auto parsed = kexe_parse_options(kTables, argv.size(), argv.data());
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(parsed->help_requested());
}

// Help texts start at column 40; an option word that reaches it is followed by two blanks.
TEST(KexeOptions, HelpTextsStartAtColumnFortyOrTwoBlanksAfterALongerOption) {
  // Two blanks and two dashes take 4 columns. Counting from 0, a name of 35 ends at 39 characters,
  // so one blank brings the text to column 40. A name of 36 fills 40 characters and its text
  // starts at 42; a name of 37 pushes it to 43.
  const std::string n35(35, 'a'), n36(36, 'b'), n37(37, 'c');
  // The records hold bare pointers into the three strings, which therefore have to outlive the
  // table.
  const KEXE_OPTION_DEFINITION table[] = {{.name = n35.c_str(), .help_text = "Short."},
                                          {.name = n36.c_str(), .help_text = "At the column."},
                                          {.name = n37.c_str(), .help_text = "Past it."},
                                          {}};
  const KEXE_OPTION_DEFINITION* const tables[] = {table, nullptr};
  const std::string help = kexe_format_help(tables, "prog");
  EXPECT_NE(help.find("\n  --" + n35 + " Short.\n"), std::string::npos) << help;
  EXPECT_NE(help.find("\n  --" + n36 + "  At the column.\n"), std::string::npos) << help;
  EXPECT_NE(help.find("\n  --" + n37 + "  Past it.\n"), std::string::npos) << help;
}

TEST(KexeOptions, MalformedTablesAreInternalErrors) {
  // The alias names a primary that no table of the list contains.
  const KEXE_OPTION_DEFINITION orphan_alias[] = {{.name = "b", .alias_of = "a"}, {}};
  // An alias must lead to a primary directly: c points to b, which is itself an alias.
  const KEXE_OPTION_DEFINITION alias_of_alias[] = {
      {.name = "a"}, {.name = "b", .alias_of = "a"}, {.name = "c", .alias_of = "b"}, {}};
  // Correct on its own. It becomes an error when t3 lists it twice, since a name may occur only
  // once across all tables of a parse.
  const KEXE_OPTION_DEFINITION twice[] = {{.name = "a"}, {}};
  // Only the program name is passed, so nothing on the command line can be the cause of the
  // exception.
  const auto argv = make_argv({});
  const KEXE_OPTION_DEFINITION* const t1[] = {orphan_alias, nullptr};
  const KEXE_OPTION_DEFINITION* const t2[] = {alias_of_alias, nullptr};
  const KEXE_OPTION_DEFINITION* const t3[] = {twice, twice, nullptr};
  for (const auto* tables : {t1, t2, t3}) {
    // A broken table throws instead of posting an error, which keeps a programming mistake apart
    // from a user's wrong command line.
    EXPECT_THROW(kexe_parse_options(tables, 1, argv.data()), platform::internal_error);
  }
}
