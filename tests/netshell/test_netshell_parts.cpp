// netshell's parts in process: the message catalogue, the option table as the parser reads it, the
// project argument, and the fatal-error handlers (as death tests, since they end the process).
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "netshell/katm_cmd.h"
#include "netshell/katm_debug.h"
#include "netshell/katm_fatal.h"
#include "netshell/katm_msg_factories.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/exit_state.h"
#include "platform/base/thr_threads.h"
#include "platform/hierarchy/acf_types.h"
#include "platform/framework/kexe_options.h"
#include "platform/messages/msg_registry.h"
#include "platform/messages/msg_sink.h"

namespace {

// Calls the program's message, option, project and fatal-error functions directly and compares
// their results with tables of expected values. Posted messages are read back through a capture
// object that must exist before the post. Much of what is touched belongs to the whole process:
// the message registry, the framework instance, switch overrides, thread start hooks and the
// terminate handler. Tests that change the hooks, an override or the handler therefore undo it at
// their end, while the paths that exit run in child processes whose changes die with them.
class KatmMessages : public ::testing::Test {
 protected:
  // Runs before each test of the fixture, so registration is repeated within one process and has
  // to tolerate that.
  void SetUp() override { katm_register_messages(); }
};

// Looks up sample ids and compares the type registered for each, then checks that ids lying
// between the registered ranges have no type.
TEST_F(KatmMessages, RegistersEveryIdWithItsType) {
  struct ROW {
    unsigned id;
    MSG_POST_TYPE type;
  };
  // The edges of every range of the catalogue, and ids of each type.
  const ROW rows[] = {{39000, MSG_TYPE_INFO},    {39001, MSG_TYPE_ERROR},   {39007, MSG_TYPE_INFO},
                      {39012, MSG_TYPE_WARNING}, {39029, MSG_TYPE_WARNING}, {39032, MSG_TYPE_ERROR},
                      {39036, MSG_TYPE_ERROR},   {39054, MSG_TYPE_INFO},    {39057, MSG_TYPE_ERROR},
                      {39078, MSG_TYPE_ERROR},   {39084, MSG_TYPE_INFO},    {39093, MSG_TYPE_INFO},
                      {39100, MSG_TYPE_ERROR},   {12882, MSG_TYPE_ERROR},   {16579, MSG_TYPE_WARNING},
                      {18414, MSG_TYPE_WARNING}, {25150, MSG_TYPE_WARNING}, {26250, MSG_TYPE_ERROR},
                      {26251, MSG_TYPE_ERROR}};
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.id);
    // An assertion that leaves the test, because the next line dereferences the optional.
    ASSERT_TRUE(platform::msg_registered_type(row.id).has_value());
    EXPECT_EQ(*platform::msg_registered_type(row.id), row.type);
  }
  // Numbers next to or between registered ids: 39030 and 39031 lie between 39029 and 39032, and
  // 39099 is just below 39100. A range registered one id too far at either end would show up here.
  for (unsigned gap : {39030u, 39031u, 39037u, 39053u, 39058u, 39079u, 39086u, 39099u}) {
    EXPECT_FALSE(platform::msg_registered_type(gap).has_value()) << gap;
  }
}

TEST_F(KatmMessages, FactoriesPostTheirTextsAndIds) {
  // Collects what is posted while it lives, in posting order, so the indexes below follow the
  // order of the four posts.
  platform::MSG_CAPTURE capture;
  katm_post_message(make_IKATM_GENERATED_RCF_FILE("out.rcf"), nullptr);
  katm_post_message(make_WKATM_FAMILY_HAS_NO_RCF_SUPPORT("Pelgar"), nullptr);
  katm_post_message(make_WKATM_ONLY_PIN_DEVICE_BACK_ANNOTATION_IN_KHD(), nullptr);
  katm_post_message(make_EKATM_PART_MISMATCH("A-1", "B-2"), nullptr);
  const auto& got = capture.messages();
  // The size must hold before the elements are indexed; a missing message would otherwise be read
  // past the end.
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].id, 39014u);
  EXPECT_EQ(got[0].text, "Generated Routing Constraints File out.rcf");
  EXPECT_EQ(got[0].type, MSG_TYPE_INFO);
  // The two spaces before the option name are part of the expected text.
  EXPECT_NE(got[1].text.find("family. To use  --back_annotate"), std::string::npos) << got[1].text;
  // The catalogue's text, doubled word included: flows match it.
  EXPECT_EQ(got[2].text,
            "Only the the pin_device back annotation mode is supported in the Korvan Zenal Edition (ZE) software");
  EXPECT_EQ(got[2].severity_level, 1);
  EXPECT_EQ(got[3].type, MSG_TYPE_ERROR);
  // Only the two inserted part names are checked here, so the wording around them may change
  // without failing this test.
  EXPECT_NE(got[3].text.find("A-1"), std::string::npos);
  EXPECT_NE(got[3].text.find("B-2"), std::string::npos);
}

// Lists two warnings and one error as suppressed, posts all three, and then posts one of the
// warnings again after the suppression has ended.
TEST_F(KatmMessages, SuppressedWarningsAreInertAndErrorsAreNot) {
  platform::MSG_CAPTURE capture;
  {
    // Suppression lasts as long as this object, hence the inner block. Id 39100 is an error and is
    // listed to show that naming it has no effect.
    const platform::SCOPED_MSG_SUPPRESSION suppress({16579, 18414, 39100});
    // A suppressed post still returns true, so a caller that tests the result carries on as if the
    // message had gone out.
    EXPECT_TRUE(katm_post_message(make_WKATM_INCOMPATIBLE_WITH_KHD(), nullptr));
    EXPECT_TRUE(katm_post_message(make_WKATM_ONLY_PIN_DEVICE_BACK_ANNOTATION_IN_KHD(), nullptr));
    katm_post_message(make_EKATM_NO_OPTION_SPECIFIED(), nullptr);
  }
  // Three posts leave one message: the two warnings vanish and the error passes.
  ASSERT_EQ(capture.messages().size(), 1u);
  EXPECT_EQ(capture.messages()[0].id, 39100u);
  // The same warning as in the block now reaches the capture, which shows that the end of the
  // scope lifted the suppression.
  katm_post_message(make_WKATM_INCOMPATIBLE_WITH_KHD(), nullptr);
  ASSERT_EQ(capture.messages().size(), 2u);
  EXPECT_EQ(capture.messages()[1].text, "This option is not supported in Korvan Zenal Edition (ZE) software");
  EXPECT_EQ(capture.messages()[1].severity_level, 1);
}

TEST(KatmDebug, MismatchedFormatGivesAnAccountInsteadOfFailing) {
  std::string out;
  // A named string, since fmt's argument stores refer to their arguments instead of owning them.
  const std::string name = "x";
  // A string given for %d makes the formatter return false; no exception reaches the caller.
  EXPECT_FALSE(katm_safe_sprintf(out, "%d items", fmt::make_printf_args(name)));
  // The fallback gets the same format and argument and writes a description of the mismatch,
  // including the argument's value, into the output string.
  katm_safe_sprintf_fallback(out, "%d items", 1, fmt::make_format_args(name));
  EXPECT_NE(out.find("ERROR: args not compatible with format string"), std::string::npos);
  EXPECT_NE(out.find("arg[0]: x"), std::string::npos) << out;
}

// The program's option records in their order: name, alias, value label, value kind, flag, help id
// and script; every record names the one help file, and only the block export and import records
// carry scripts and script flags. The description record has no callback.
TEST(KatmOptions, TheTableHoldsEveryRecordAsGiven) {
  const std::string export_script = "common/tcl/internal/katm_export_block.tcl";
  const std::string import_script = "common/tcl/internal/katm_import_block.tcl";
  // One expected record. The kind is held as a plain number and compared after a cast, so
  // renumbering the enumeration fails the test too.
  struct ROW {
    const char* name;
    const char* alias_of;
    const char* label;
    int kind;
    int flag;
    const char* help_id;
    std::string script;
  };
  // Order matters, as the rows are compared with the table position by position. An alias stands
  // directly after the record it refers to, as export_block does after export_partition.
  const ROW rows[] = {
      {"app_description", nullptr, nullptr, 5, 1, "APP_DESCRIPTION_ID", ""},
      {"back_annotate", nullptr, "demotion type", 3, 0, "BACK_ANNOTATE_ID", ""},
      {"bypass_project_open_failure", nullptr, nullptr, 0, 1, "BYPASS_PROJECT_OPEN_FAILURE", ""},
      {"compare_fit_to_asm", nullptr, nullptr, 1, 1, "FIT_TO_ASM_ID", ""},
      {"convert_partition", nullptr, nullptr, 0, 0, "CONVERT_PARTITION", ""},
      {"export_design", nullptr, nullptr, 0, 0, "EXPORT_DESIGN", ""},
      {"export_partition", nullptr, "value", 3, 0, "EXPORT_PARTITION", export_script},
      {"export_block", "export_partition", "value", 3, 1, "EXPORT_PARTITION", export_script},
      {"export_pr_static_block", nullptr, nullptr, 0, 1, "EXPORT_PR_STATIC_BLOCK", ""},
      {"exclude_core_blocks", "export_pr_static_block", nullptr, 0, 1, "EXPORT_PR_STATIC_BLOCK", ""},
      {"extract_metadata", nullptr, nullptr, 0, 0, "EXTRACT_METADATA", ""},
      {"import_design", nullptr, nullptr, 0, 0, "IMPORT_DESIGN", ""},
      {"import_partition", nullptr, "value", 3, 0, "IMPORT_PARTITION", import_script},
      {"import_block", "import_partition", "value", 3, 1, "IMPORT_PARTITION", import_script},
      {"modular_output", nullptr, nullptr, 1, 1, "MODULAR_OUTPUT_ID", ""},
      {"name_obfuscation", nullptr, nullptr, 0, 1, "NAME_OBFUCATION", ""},
      {"rcf", nullptr, ".rcf file", 4, 1, "RCF_ID", ""},
      {"rcf_for_kic", nullptr, ".rcf file", 4, 1, "RCF_FOR_KIC_ID", ""},
      {"read_settings_files", nullptr, nullptr, 1, 0, "DEFAULT_READ_ASSIGNMENT", ""},
      {"split_demo", nullptr, nullptr, 1, 1, "SPLIT_DEMO_ID", ""},
      {"update_mif", nullptr, nullptr, 0, 0, "UPDATE_MIF_ID", ""},
      {"write_atom_file", nullptr, ".atm", 4, 1, "WRITE_ATOM_FILE_ID", ""},
      {"write_hdbx_file", nullptr, ".hdbx", 4, 1, "WRITE_HDBX_FILE", ""},
      {"write_placement_constraint", nullptr, nullptr, 0, 1, "WRITE_PLACEMENT_CONSTRAINT_FILE_ID", ""},
      {"write_routing_constraint", nullptr, nullptr, 0, 1, "WRITE_ROUTING_CONSTRAINT_FILE_ID", ""},
      {"write_settings_files", nullptr, nullptr, 1, 0, "DEFAULT_WRITE_ASSIGNMENT", ""},
      {"write_verilog_file", nullptr, ".vo", 4, 1, "WRITE_VERILOG_FILE_ID", ""},
  };
  // Gives a null pointer its own spelling, so that a null field and an empty string do not compare
  // equal; building a std::string from null would be undefined.
  const auto text = [](const char* t) { return std::string(t != nullptr ? t : "(null)"); };
  // Advances in step with the rows; the table has no count and ends at a record whose name is
  // null.
  const KEXE_OPTION_DEFINITION* record = katm_get_options();
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.name);
    // Stops the test at the end mark if the table is shorter than the rows, before the pointer can
    // run past it.
    ASSERT_NE(record->name, nullptr);
    EXPECT_EQ(text(record->name), row.name);
    EXPECT_EQ(text(record->alias_of), text(row.alias_of));
    EXPECT_EQ(text(record->value_label), text(row.label));
    EXPECT_EQ(static_cast<int>(record->kind), row.kind);
    EXPECT_EQ(record->flag, row.flag);
    EXPECT_EQ(text(record->help_id), row.help_id);
    EXPECT_EQ(text(record->help_file), "katm.options.hlp");
    EXPECT_EQ(record->script != nullptr ? std::string(record->script) : "", row.script);
    // Both script flags are expected to be 1 for a record with a script and 0 otherwise: 1 and 1
    // for import_block, 0 and 0 for rcf.
    const int script_flag = row.script.empty() ? 0 : 1;
    EXPECT_EQ(record->script_flags[0], script_flag);
    EXPECT_EQ(record->script_flags[1], script_flag);
    // Compares two truth values, so it fails both when a record of kind 5 has a callback and when
    // a record of another kind lacks one.
    EXPECT_EQ(record->callback == nullptr, row.kind == 5);
    ++record;
  }
  // Catches records added at the end of the table, which the loop over the rows would not reach.
  EXPECT_EQ(record->name, nullptr) << "the table ends after its 27 records";
}

// The option table as the standard main's parser reads it, together with the framework's tables.
TEST(KatmOptions, ParsesAliasesAndValues) {
  // The tables are passed without a count, so the null pointer at the end has to stay last.
  const KEXE_OPTION_DEFINITION* const tables[] = {kexe_get_tcl_options(), kexe_get_common_options(),
                                                  kcu_get_common_options(), katm_get_options(), nullptr};
  // The value is optional to keep two inputs apart: --back_annotate alone gives no value, while
  // --back_annotate= gives an empty one.
  struct CASE {
    std::vector<const char*> argv;
    const char* primary;
    std::optional<std::string> value;
  };
  // An alias is stored under its primary name: --export_block=blk is found as export_partition
  // with value blk. A value may also be the next argument, as in --rcf x.rcf.
  const CASE cases[] = {
      {{"netshell", "p", "--export_block=blk"}, "export_partition", "blk"},
      {{"netshell", "p", "--export_partition", "a b"}, "export_partition", "a b"},
      {{"netshell", "p", "--import_block=x"}, "import_partition", "x"},
      {{"netshell", "p", "--exclude_core_blocks"}, "export_pr_static_block", std::nullopt},
      {{"netshell", "p", "--back_annotate"}, "back_annotate", std::nullopt},
      {{"netshell", "p", "--back_annotate="}, "back_annotate", ""},
      {{"netshell", "p", "--back_annotate=lc"}, "back_annotate", "lc"},
      {{"netshell", "p", "--read_settings_files=off"}, "read_settings_files", "off"},
      {{"netshell", "p", "--rcf", "x.rcf"}, "rcf", "x.rcf"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.argv.back());
    platform::MSG_CAPTURE capture;
    const auto parsed = kexe_parse_options(tables, static_cast<int>(c.argv.size()), c.argv.data());
    ASSERT_TRUE(parsed.has_value());
    EXPECT_TRUE(parsed->is_given(c.primary));
    EXPECT_EQ(parsed->value(c.primary), c.value);
    // Counts only options found in the program's own table, and an alias together with its primary
    // counts once.
    EXPECT_EQ(parsed->count_given_in(katm_get_options()), 1u);
    // The project argument is the only positional one left; in the --rcf x.rcf case the file name
    // was consumed as a value and must not appear here.
    EXPECT_EQ(parsed->positional(), std::vector<std::string>{"p"});
  }
  // A revision is a framework option, not one of the program's.
  const char* revision_only[] = {"netshell", "p", "-c", "r"};
  platform::MSG_CAPTURE capture;
  const auto parsed = kexe_parse_options(tables, 4, revision_only);
  ASSERT_TRUE(parsed.has_value());
  // The parse succeeded with -c r given, yet the count for the program's table stays at zero.
  EXPECT_EQ(parsed->count_given_in(katm_get_options()), 0u);
  // A value for an option that takes none is a user error.
  const char* bad[] = {"netshell", "p", "--update_mif=yes"};
  // The parser reports the bad value by returning no result, and the message goes to the capture
  // opened above.
  EXPECT_FALSE(kexe_parse_options(tables, 3, bad).has_value());
  EXPECT_FALSE(capture.messages().empty());
}

TEST(KatmProject, LocatesNamesDirectoriesAndProjectFiles) {
  struct CASE {
    const char* argument;
    const char* dir;
    const char* name;
  };
  // The .kpf suffix is dropped and the directory part split off, with "." when there is none. A
  // space is allowed in a name, but a tab makes the name empty.
  const CASE cases[] = {
      {"tiny", ".", "tiny"},
      {"some/where/tiny.kpf", "some/where", "tiny"},
      {"some/where/tiny", "some/where", "tiny"},
      {"bad\tname", ".", ""},
      {"bad name", ".", "bad name"},
  };
  for (const CASE& c : cases) {
    const platform::KATM_PROJECT_LOCATION where = platform::katm_locate_project(c.argument);
    EXPECT_EQ(where.dir, c.dir) << c.argument;
    EXPECT_EQ(where.name, c.name) << c.argument;
  }
  const std::string dir = ::testing::TempDir() + "katm_project_dir";
  std::filesystem::create_directories(dir);
  // With a trailing slash the directory itself is the project: dir keeps the slash as it was
  // given, and the name is the directory's last component.
  const platform::KATM_PROJECT_LOCATION where = platform::katm_locate_project(dir + "/");
  EXPECT_EQ(where.dir, dir + "/");
  EXPECT_EQ(where.name, "katm_project_dir");
  // Makes the spellings below that go through db/.. refer to a real directory.
  std::filesystem::create_directories(dir + "/db");
  // The last component as written is a dot, a double dot or empty here, so the name has to come
  // from the directory these spellings lead to.
  for (const std::string& spelled : {dir + "/.", dir + "/db/..", dir + "/db/../", dir + "//"}) {
    EXPECT_EQ(platform::katm_locate_project(spelled).name, "katm_project_dir") << spelled;
  }
  // A lone dot takes the name of the current directory, whatever that is when the test runs.
  EXPECT_EQ(platform::katm_locate_project(".").name, std::filesystem::current_path().filename().string());
  std::filesystem::remove_all(dir);
}

// A revision's settings file names its revision and the project of its directory that lists it: the
// one named like the revision first, else the only one; none, several, or a -c naming another
// revision is a problem saying so.
TEST(KatmProject, ASettingsFileNamesItsProjectAndRevision) {
  const std::string dir = ::testing::TempDir() + "katm_settings_project";
  std::filesystem::create_directories(dir);
  // Writes a project file listing the given revisions, the first also being the default, so the
  // list must not be empty.
  const auto project_file = [&](const std::string& name, const std::vector<std::string>& revisions) {
    std::string text = "kpf_format 1\nproject \"" + name + "\"\n";
    for (const std::string& revision : revisions) text += "revision \"" + revision + "\"\n";
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before a lookup reads it.
    std::ofstream(dir + "/" + name + ".kpf") << text << "default_revision \"" << revisions.front() << "\"\n";
  };
  // With the next two files, r is listed once, r2 twice by projects not named r2, and q twice with
  // one project named q. These are the three situations the cases need.
  project_file("p", {"p", "r", "q"});
  project_file("q", {"q", "r2"});
  project_file("s", {"s", "r2"});
  // A file that cannot be parsed lies beside the others; the expected results stay the same and no
  // expected problem text mentions it.
  std::ofstream(dir + "/broken.kpf") << "not a project file\n";
  struct CASE {
    std::string argument;
    std::string revision;  // given with -c
    std::string name;
    std::string located;  // the revision the run works on
    std::string problem;  // a text the problem holds ("": none)
  };
  // For r2.ksf both q and s qualify and neither is named r2, so the name stays empty while the
  // revision is still reported. For p.ksf with -c r, the revision from -c is the one returned.
  const CASE cases[] = {
      {dir + "/p.ksf", "", "p", "p", ""},
      {dir + "/p.ksf", "p", "p", "p", ""},
      {dir + "/r.ksf", "", "p", "r", ""},
      // Revision "q" is listed by p too: the project named like it is taken.
      {dir + "/q.ksf", "", "q", "q", ""},
      {dir + "/r2.ksf", "", "", "r2", "which several projects list (q.kpf, s.kpf)"},
      {dir + "/none.ksf", "", "", "none", "no project file in " + dir + " lists that revision"},
      {dir + "/p.ksf", "r", "", "r", "is the settings file of revision \"p\", but -c names revision \"r\""},
      {dir + "/bad\tname.ksf", "", "", "", ""},
      // Other arguments keep the revision -c gave.
      {dir + "/p.kpf", "r", "p", "r", ""},
      {dir + "/p", "", "p", "", ""},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.argument + " -c " + c.revision);
    const platform::KATM_PROJECT_LOCATION where = platform::katm_locate_project(c.argument, c.revision);
    // The directory is filled in even when a problem is reported.
    EXPECT_EQ(where.dir, dir);
    EXPECT_EQ(where.name, c.name);
    EXPECT_EQ(where.revision, c.located);
    // Searching for an empty text succeeds in any string, so cases without a problem need a
    // comparison for equality.
    if (c.problem.empty()) {
      EXPECT_EQ(where.problem, "");
    } else {
      EXPECT_NE(where.problem.find(c.problem), std::string::npos) << where.problem;
    }
  }
  std::filesystem::remove_all(dir);
}

// The fatal-error paths end the process, so each runs in a death test's child.
class KatmFatal : public ::testing::Test {
 protected:
  // In this style googletest starts the test binary afresh for the child, so the child does not
  // inherit the state of threads running in the parent.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// SIGSEGV is number 11 on Linux, which is the number in the report. The pattern is anchored at
// both ends, so further output on stderr fails the test, and exit code 2 shows that the process
// was not killed by the signal.
TEST_F(KatmFatal, FaultIsReportedWithItsNumberAndExitCode2) {
  EXPECT_EXIT(
      {
        katm_install_process_handlers();
        std::raise(SIGSEGV);
      },
      ::testing::ExitedWithCode(2), "^Fatal error: SE 11 thrown\\. The Korvan software will now exit\\.\n$");
}

// Calls the filter directly with a null pointer, without installing handlers; the number in the
// report is then -1.
TEST_F(KatmFatal, FaultWithoutInformationIsReportedAsMinusOne) {
  EXPECT_EXIT(katm_top_level_exception_filter(nullptr), ::testing::ExitedWithCode(2),
              "^Fatal error: SE -1 thrown\\. The Korvan software will now exit\\.\n$");
}

// The per-thread installer alone is enough for std::terminate to reach the program's report and
// exit code 2.
TEST_F(KatmFatal, TerminationRequestIsReported) {
  EXPECT_EXIT(
      {
        katm_install_thread_handlers();
        std::terminate();
      },
      ::testing::ExitedWithCode(2),
      "^Fatal error: Program termination requested\\. The Korvan software will now exit\\.\n$");
}

// Setting the mark by hand stands for a first report in progress. The terminate handler and the
// fault filter both look at it, and print the recursion text in place of their own report.
TEST_F(KatmFatal, SecondFatalEventReportsRecursiveTermination) {
  // A termination request while a fault report is under way.
  EXPECT_EXIT(
      {
        katm_install_thread_handlers();
        main_terminate_called(true);
        std::terminate();
      },
      ::testing::ExitedWithCode(2), "^\n\\*\\*\\* Internal Error: Recursive termination requested\\.\n$");
  // The fault path this time. No installer is needed because the filter is called directly.
  EXPECT_EXIT(
      {
        main_terminate_called(true);
        katm_top_level_exception_filter(nullptr);
      },
      ::testing::ExitedWithCode(2), "^\n\\*\\*\\* Internal Error: Recursive termination requested\\.\n$");
}

// A host's own reports replace the built-in ones: the fault report decides the filter's result, and
// the terminate report returns to the handler's caller.
TEST_F(KatmFatal, ReplacedReportsDecideInsteadOfTheBuiltInOnes) {
  // The filter returns what the host's report returned, and that becomes the exit code. The
  // built-in report would have ended the process with 2 before _exit was reached.
  EXPECT_EXIT(
      {
        main_seh_callback.store(+[](const void* info) {
          // The text tells whether the null pointer arrived unchanged; the pattern accepts only
          // the first wording.
          std::fputs(info == nullptr ? "host fault report\n" : "host fault report with info\n", stderr);
          return 7;
        });
        ::_exit(katm_top_level_exception_filter(nullptr));
      },
      ::testing::ExitedWithCode(7), "^host fault report\n$");
  // Exit code 3 proves that control came back from the handler. It is called directly because
  // std::terminate does not allow its handler to return.
  EXPECT_EXIT(
      {
        main_terminator_callback.store(+[] { std::fputs("host terminate report\n", stderr); });
        katm_terminate_handler();
        ::_exit(3);
      },
      ::testing::ExitedWithCode(3), "^host terminate report\n$");
  // A recursive event is still caught before any host report.
  EXPECT_EXIT(
      {
        main_seh_callback.store(+[](const void*) { return 7; });
        main_terminate_called(true);
        katm_top_level_exception_filter(nullptr);
      },
      ::testing::ExitedWithCode(2), "^\n\\*\\*\\* Internal Error: Recursive termination requested\\.\n$");
}

// Every thread the program starts runs the per-thread installer first.
thread_local bool t_hook_ran = false;

TEST(KatmThreads, ThreadsStartedByTheProgramRunTheInstallerFirst) {
  // With handling switched off the installer leaves the terminate handler alone, and the
  // comparison below would have nothing to find.
  if (!main_eh_enabled()) GTEST_SKIP();
  // The C++ run time keeps one terminate handler for the process: put it back afterwards.
  const std::terminate_handler before = std::set_terminate(nullptr);
  // The line above learned the current handler by exchanging it for null, so it is put back at
  // once.
  std::set_terminate(before);
  // Kept in a variable of the hook type, so that the two additions and the removal name the same
  // function.
  const platform::THR_START_HOOK mark = [] { t_hook_ran = true; };
  platform::thr_add_thread_start_hook(katm_install_thread_handlers);
  platform::thr_add_thread_start_hook(mark);
  platform::thr_add_thread_start_hook(mark);  // once only
  std::terminate_handler seen = nullptr;
  bool ran = false;
  // Joining before the results are read makes the thread's writes to seen and ran visible here and
  // keeps the captured references valid.
  platform::thr_start_thread([&] {
    seen = std::get_terminate();
    // Reads the new thread's own copy of the flag, which starts false and is true only if the hook
    // ran on that thread.
    ran = t_hook_ran;
  }).join();
  platform::thr_remove_thread_start_hook(katm_install_thread_handlers);
  // One removal has to be enough although the hook was added twice; a second entry left behind
  // would set the flag in the next thread.
  platform::thr_remove_thread_start_hook(mark);
  EXPECT_EQ(seen, &katm_terminate_handler);
  EXPECT_TRUE(ran);
  // Starts as true, so that only a thread that ran without the hook can turn it false.
  bool ran_unhooked = true;
  platform::thr_start_thread([&] { ran_unhooked = t_hook_ran; }).join();
  EXPECT_FALSE(ran_unhooked);
  EXPECT_FALSE(t_hook_ran);  // hooks run on the new threads, not on the caller's
  // The installer ran on another thread but changed the handler for the process, so later tests
  // would otherwise inherit it.
  std::set_terminate(before);
}

// The option callbacks as the standard main fires them: --rcf records the file and the project
// assignment of variable 1026; the framework's --ini sets a switch for the run.
TEST(KatmOptions, RcfAddsItsProjectAssignmentAndIniSetsASwitch) {
  KATM_FRAMEWORK* framework = KATM_FRAMEWORK::get_instance();
  // The framework is a single shared instance, so assignments left by earlier users are dropped
  // before they are counted.
  framework->reset();
  // Walks the table to its null name and returns the callback of the first record that matches, or
  // null if there is none.
  const auto callback_of = [](const KEXE_OPTION_DEFINITION* table, std::string_view name) {
    for (; table->name != nullptr; ++table)
      if (name == table->name) return table->callback;
    return KEXE_OPTION_CALLBACK{nullptr};
  };
  ASSERT_TRUE(callback_of(katm_get_options(), "rcf")(framework, "out.rcf"));
  EXPECT_EQ(framework->get_rcf_file(), "out.rcf");
  // Exactly one assignment must exist before the first is read.
  ASSERT_EQ(framework->get_added_assignments().size(), 1u);
  EXPECT_EQ(framework->get_added_assignments()[0].first, static_cast<int>(ACF_VAR_PROJECT_SETTING_1026));
  EXPECT_EQ(framework->get_added_assignments()[0].second, "NORMAL");
  // Empties the list again, and checks that reset does so, since the instance outlives this test.
  framework->reset();
  EXPECT_TRUE(framework->get_added_assignments().empty());

  const KEXE_OPTION_CALLBACK ini = callback_of(kexe_get_common_options(), "ini");
  ASSERT_NE(ini, nullptr);
  platform::MSG_CAPTURE capture;
  EXPECT_TRUE(ini(framework, "katm_test_switch=off"));
  // The second argument is true and the answer is still false, so it comes from the override just
  // set.
  EXPECT_FALSE(static_cast<bool>(cfg_is_on("katm_test_switch", true)));
  // A name without a value turns the switch on, replacing the earlier off.
  EXPECT_TRUE(ini(framework, "katm_test_switch"));
  EXPECT_TRUE(static_cast<bool>(cfg_is_on("katm_test_switch")));
  // An empty name is refused, and so is the name with a space on the next line. Each refusal posts
  // one message and the accepted calls post none, which gives the two counted below.
  EXPECT_FALSE(ini(framework, "=on"));
  EXPECT_FALSE(ini(framework, "two words=on"));
  EXPECT_EQ(capture.messages().size(), 2u);
  // The override lasts beyond the callback, so it is removed for the tests that follow.
  platform::cfg_clear_override("katm_test_switch");
}

TEST(KatmFatalDisabled, NothingIsInstalledWhenHandlingIsOff) {
  // Must come before the installer is called, which consults this setting.
  platform::set_main_eh_enabled(false);
  const std::terminate_handler before = std::get_terminate();
  katm_install_thread_handlers();
  EXPECT_EQ(std::get_terminate(), before);
  // With nothing installed, the previous handler is reported as the one still in force.
  EXPECT_EQ(platform::katm_previous_terminate_handler(), before);
  // Equality with the earlier handler would also hold if another test had left the program's
  // handler in place; this line rules that out.
  EXPECT_NE(std::get_terminate(), &katm_terminate_handler);
  // Switched on again for later tests. The checks above are of the kind that continues after a
  // failure, so this line is reached even then.
  platform::set_main_eh_enabled(true);
}

}  // namespace
