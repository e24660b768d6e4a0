// netshell runs as a subprocess against copies of the example project: exit codes and the messages
// each command line posts, the Tcl-script actions, and the device checks of the design opening.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/netshell/netshell_binary.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

using platform::test::COMMAND_RUN;
using platform::test::netshell_binary;
using platform::test::run_command;
using platform::test::shell_quote;

fs::path example_project() {
  const char* data = std::getenv("KORVAN_TEST_DATA");
  const fs::path root =
      data != nullptr ? fs::path(data) : fs::path(platform::test::source_root()) / "tests" / "data";
  return root / "projects" / "tiny";
}

COMMAND_RUN run_netshell(const fs::path& cwd, const std::vector<std::string>& args) {
  std::string command = "cd " + shell_quote(cwd.string()) + " && " + shell_quote(netshell_binary().string());
  for (const std::string& arg : args) command += " " + shell_quote(arg);
  return run_command(command);
}

void replace_in_file(const fs::path& file, const std::string& from, const std::string& to) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  const size_t at = s.find(from);
  ASSERT_NE(at, std::string::npos) << from << " not in " << file;
  s.replace(at, from.size(), to);
  std::ofstream(file, std::ios::trunc) << s;
}

// A scratch directory holding copies of the example project, one per variant, each under
// <variant>/tiny so that the project keeps its name.
class NetshellRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_temp = std::make_unique<platform::test::SCOPED_TEMP_DIR>("netshell_run");
    root_ = s_temp->dir();
    for (const char* variant :
         {"good", "mismatch", "autodev", "otherfamily", "nofamily", "baddevice", "nosnapshot", "unknownline",
          "damaged", "noinfo", "noksf", "alias", "tworev", "badfamily", "nodevice"}) {
      fs::create_directories(root_ / variant);
      fs::copy(example_project(), root_ / variant / "tiny", fs::copy_options::recursive);
    }
    replace_in_file(root_ / "mismatch/tiny/tiny.ksf", "DEVICE PG10-P128-C1", "DEVICE PG80-P400-I2");
    replace_in_file(root_ / "autodev/tiny/tiny.ksf", "DEVICE PG10-P128-C1", "DEVICE auto");
    // Any device of another family than the compiled design's.
    replace_in_file(root_ / "otherfamily/tiny/tiny.ksf", "DEVICE PG10-P128-C1", "DEVICE auto");
    replace_in_file(root_ / "otherfamily/tiny/tiny.ksf", "DEVICE_FAMILY Pelgar", "DEVICE_FAMILY Dravon");
    replace_in_file(root_ / "nofamily/tiny/tiny.ksf", "set_global_assignment -name DEVICE_FAMILY Pelgar\n",
                    "");
    replace_in_file(root_ / "baddevice/tiny/tiny.ksf", "DEVICE PG10-P128-C1", "DEVICE NOPE-1");
    replace_in_file(root_ / "badfamily/tiny/tiny.ksf", "DEVICE_FAMILY Pelgar", "DEVICE_FAMILY Nope");
    replace_in_file(root_ / "nodevice/tiny/tiny.ksf", "set_global_assignment -name DEVICE PG10-P128-C1\n", "");
    fs::remove(root_ / "nosnapshot/tiny/db/tiny.1.kdb");
    fs::remove(root_ / "noinfo/tiny/db/tiny.db_info");
    fs::remove(root_ / "noksf/tiny/tiny.ksf");
    // Revision "tiny" of a project of another name; revision "shared" of two projects.
    fs::rename(root_ / "alias/tiny/tiny.kpf", root_ / "alias/tiny/proj.kpf");
    replace_in_file(root_ / "alias/tiny/proj.kpf", "project \"tiny\"", "project \"proj\"");
    replace_in_file(root_ / "tworev/tiny/tiny.kpf", "revision \"tiny\"\n",
                    "revision \"tiny\"\nrevision \"shared\"\n");
    std::ofstream(root_ / "tworev/tiny/b.kpf")
        << "kpf_format 1\nproject \"b\"\nrevision \"shared\"\ndefault_revision \"shared\"\n";
    fs::copy_file(root_ / "tworev/tiny/tiny.ksf", root_ / "tworev/tiny/shared.ksf");
    // A snapshot cut short in its netlist, as a full disk or a copy that stopped would leave it.
    fs::resize_file(root_ / "damaged/tiny/db/tiny.1.kdb", fs::file_size(root_ / "damaged/tiny/db/tiny.1.kdb") * 3 / 4);
    std::ofstream(root_ / "show_argv.tcl") << "puts \"argv=<$argv> llength=[llength $argv]\"\n";
    std::ofstream(root_ / "exit0.tcl") << "puts {before exit}\nexit 0\nputs {after exit}\n";
    std::ofstream(root_ / "exit3.tcl") << "exit 3\nputs {after exit}\n";
    std::ofstream(root_ / "fails.tcl") << "set a 1\n\nno_such_command $a\n";
    // Scripts that go on after a package command posted an error (the check of a revision the
    // project lacks), ending with `exit 0` or at their last line.
    const std::string check_nosuch =
        "::korvan::database_manager::check_netlist_for_import_database -revision nosuch [lindex $argv 0]\n";
    std::ofstream(root_ / "posts_error.tcl") << "package require ::korvan::database_manager\n" << check_nosuch
                                             << "set x 1\nexit 0\n";
    std::ofstream(root_ / "posts_errors.tcl") << "package require ::korvan::database_manager\n" << check_nosuch
                                              << check_nosuch;
    std::ofstream(root_ / "fails_in_proc.tcl") << "proc broken {} {\n  set x 1\n  no_such_command\n}\nbroken\n";
    replace_in_file(root_ / "unknownline/tiny/tiny.ksf", "set_global_assignment -name DEVICE_FAMILY Pelgar\n",
                    "set_global_assignment -name DEVICE_FAMILY Pelgar\nfrobnicate the settings\n");
  }
  static void TearDownTestSuite() { s_temp.reset(); }

  void SetUp() override { ASSERT_TRUE(fs::exists(netshell_binary())) << netshell_binary(); }

  static std::unique_ptr<platform::test::SCOPED_TEMP_DIR> s_temp;
  static fs::path root_;
};

std::unique_ptr<platform::test::SCOPED_TEMP_DIR> NetshellRun::s_temp;
fs::path NetshellRun::root_;

struct RUN_CASE {
  std::vector<std::string> args;
  int code;
  std::vector<std::string> expected;  // texts the output must hold
  std::vector<std::string> absent;    // texts it must not hold
};

TEST_F(NetshellRun, CommandLinesGiveTheirExitCodeAndMessages) {
  const RUN_CASE cases[] = {
      // Argument checks.
      {{}, 1, {"Error (39005): Specify a project"}, {}},
      {{"good/tiny"}, 1, {"Error (39100)"}, {}},
      // A revision is no action: the check asks for a parsed option of the program, not a word count.
      {{"good/tiny", "-c", "tiny"}, 1, {"Error (39100)"}, {}},
      {{"bad\tname", "--update_mif"}, 1, {"Error (39004)", "\"bad\\x09name\" specified"}, {"39001"}},
      {{"good/tiny", "-c", "a\\b", "--update_mif"}, 1, {"Error (39006)", "\"a\\b\""}, {"39001"}},
      // A control character in a name is named by its code, and the run stops before it reads or writes.
      {{"good/tiny", "-c", "s\x02", "--update_mif"}, 1, {"Error (39006)", "\"s\\x02\" specified"}, {"39001"}},
      {{"good/tiny", "--rcf", "o\x01.rcf"},
       1,
       {"Error (26250)", "\"o\\x01.rcf\": its name holds control character 0x01, which no name"},
       {"cannot be part of a change", "Generated"}},
      {{"good/tiny", "--rcf", "o\x1f.rcf"}, 1, {"Error (26250)", "control character 0x1F"}, {}},
      {{"good/tiny", "--rcf", "o\x7f.rcf"}, 1, {"Error (26250)", "control character 0x7F"}, {}},
      {{"good/tiny", "--rcf", "\to.rcf"},
       1,
       {"Error (26250)", "\"\\x09o.rcf\"", "control character 0x09"},
       {}},
      // One-letter switches are shown as they are typed: "-t" and "-c"; the others with two dashes.
      {{"good/tiny", "--help"},
       0,
       {"--bypass_project_open_failure", "--export_block", "\n  -t <script>", "(also --tcl_script)",
        "\n  -c <revision>", "(also --rev)"},
       {"Error", "--t ", "--c "}},
      {{"good/tiny", "-c"}, 1, {"Error (9102): Option -c needs a value"}, {}},
      // An empty revision is refused before anything runs, not taken as the default one.
      {{"good/tiny", "-c", "", "--update_mif"},
       1,
       {"Error (9104): Option -c expects a revision name, not \"\"."},
       {"39022", "39001", "39033"}},
      {{"good/tiny", "--rev=", "--export_design"},
       1,
       {"Error (9104): Option --rev expects a revision name, not \"\"."},
       {"39084", "Exported"}},
      {{"-t", "show_argv.tcl", "good/tiny", "-c", ""}, 1, {"Error (9104): Option -c"}, {"argv="}},
      {{"good/tiny", "--no_such_option"}, 1, {"no_such_option"}, {}},
      // Project opening. A project file that is not there says what the argument may be.
      {{"missing", "--update_mif"},
       1,
       {"Error (39001)", "\"missing\"", "missing.kpf",
        "the project argument is a project name in the working "
        "directory, a project directory, the path of the project's .kpf file or of a revision's .ksf "
        "settings file"},
       {}},
      {{"good/tiny/tiny.txt", "--update_mif"},
       1,
       {"Error (39001)", "tiny.txt.kpf", "the project argument is"},
       {}},
      // A revision's settings file names its project (the one of its directory that lists the
      // revision, by the revision's name first) and the revision, for the run step and the scripts.
      {{"good/tiny/tiny.ksf", "--read_settings_files=off"}, 0, {"Warning (16579)"}, {"Error"}},
      {{"good/tiny/tiny.ksf", "--export_design"}, 0, {"Exported snapshot 1 of revision \"tiny\""}, {"Error"}},
      {{"alias/tiny/tiny.ksf", "--export_design"},
       0,
       {"Exported snapshot 1 of revision \"tiny\""},
       {"Error"}},
      {{"alias/tiny/tiny.ksf", "--update_mif"}, 1, {"Error (39022)"}, {"39001", "39008"}},
      {{"tworev/tiny/tiny.ksf", "-c", "tiny", "--read_settings_files=off"},
       0,
       {"Warning (16579)"},
       {"Error"}},
      {{"good/tiny/tiny.ksf", "-c", "other", "--update_mif"},
       1,
       {"Error (39001)",
        "good/tiny/tiny.ksf is the settings file of revision \"tiny\", but -c names revision \"other\""},
       {}},
      {{"good/tiny/nothere.ksf", "--update_mif"},
       1,
       {"Error (39001)",
        "good/tiny/nothere.ksf is the settings file of revision \"nothere\", but no project file in "
        "good/tiny lists that revision; the project argument is"},
       {}},
      {{"tworev/tiny/shared.ksf", "--update_mif"},
       1,
       {"Error (39001)",
        "which several projects list (b.kpf, tiny.kpf); name the project's .kpf file and the revision "
        "with -c"},
       {}},
      {{"tworev/tiny/shared.ksf", "--export_design"},
       1,
       {"Error (39001)", "several projects"},
       {"39084", "Exported"}},
      {{"good/tiny", "-c", "other", "--update_mif"}, 1, {"Error (39001)", "no revision \"other\""}, {}},
      {{"missing", "--bypass_project_open_failure"},
       0,
       {"Warning (39029)", "\"missing\"",
        "Warning (16579): This option is not supported in Korvan Zenal Edition (ZE) software"},
       {"Error"}},
      {{"missing", "--bypass_project_open_failure", "--update_mif"},
       1,
       {"Warning (39029)", "Error (39022)"},
       {}},
      // The example with an accepted-only option: neither a demotion type nor the update was asked
      // for, so the run step warns and succeeds.
      {{"good/tiny", "--read_settings_files=off"}, 0, {"Warning (16579)"}, {"Error"}},
      {{"good/tiny/tiny.kpf", "--write_placement_constraint"}, 0, {"Warning (16579)"}, {"Error"}},
      // The actions open and check the design first. The example has no memory-initialization file;
      // without the switch that allows them, only pin_device back-annotation runs and --rcf alone
      // is not supported.
      {{"good/tiny", "--update_mif"}, 1, {"Error (39022)"}, {"39018", "39010", "39008", "Internal"}},
      {{"good/tiny", "--back_annotate=lc"}, 0, {"Warning (18414)"}, {"Error"}},
      {{"good/tiny", "--rcf", "out.rcf"}, 0, {"Warning (16579)"}, {"Error"}},
      // Device checks of the design opening.
      {{"mismatch/tiny", "--update_mif"}, 1, {"Error (39018)", "PG80-P400-I2", "PG10-P128-C1"}, {"39003"}},
      {{"autodev/tiny", "--update_mif"}, 1, {"Error (39022)"}, {"39010"}},
      // A family assignment that is not the compiled design's stops the run before the update.
      {{"otherfamily/tiny", "--update_mif"},
       1,
       {"Error (39009)", "device family Dravon"},
       {"39022", "Internal"}},
      {{"nofamily/tiny", "--update_mif"}, 1, {"Error (39008)", "DEVICE_FAMILY"}, {"Internal"}},
      // Without its settings file the revision has no family either: the file is what is missing.
      {{"noksf/tiny", "--update_mif"},
       1,
       {"Error (39008)", "noksf/tiny/tiny.ksf: the settings file of revision \"tiny\" is missing"},
       {"has no DEVICE_FAMILY assignment", "Internal"}},
      {{"baddevice/tiny", "--update_mif"}, 1, {"Error (39010): Device name NOPE-1"}, {}},
      // A family assignment that names no family is the device check's to name; without a DEVICE
      // assignment the compiled part stands and the action runs.
      {{"badfamily/tiny", "--update_mif"},
       1,
       {"Error (39008)", "DEVICE_FAMILY \"Nope\" names no known family"},
       {"39022", "Internal"}},
      {{"nodevice/tiny", "--update_mif"}, 1, {"Error (39022)"}, {"39008", "39010", "39018", "Internal"}},
      // The run step's actions need a project.
      {{"--update_mif"}, 1, {"Error (39005): Specify a project"}, {"39022"}},
      // Back-annotation of a project that could not be opened (the failure bypassed) has no design.
      {{"missing", "--bypass_project_open_failure", "--back_annotate=pin_device"},
       1,
       {"Warning (39029)", "Error (39016)"},
       {"39020"}},
      // A -t script whose project does not load does not run.
      {{"-t", "show_argv.tcl", "nosnapshot/tiny"}, 1, {"Error (39002)"}, {"argv="}},
      {{"nosnapshot/tiny", "--update_mif"}, 1, {"Error (39002)", "\"tiny\"", "tiny.1.kdb"}, {"Internal"}},
      // Without its version index the database's version is unknown: the update refuses before it
      // looks for a file, as the import check does.
      {{"noinfo/tiny", "--update_mif"},
       1,
       {"Error (39032)", "tiny.db_info is missing: the version that wrote the database is unknown",
        "Info (39095)"},
       {"39022", "Internal"}},
      // Tcl-script actions.
      {{"good/tiny", "--export_design"},
       0,
       {"Info (39084): The --export_design action of Compiler Database Interface (netshell) finished: "
        "Exported "
        "snapshot 1 of revision \"tiny\"",
        "Warning (16579)"},
       {"39071", "Error"}},
      // A failing script action is reported by its option and says which file and what is wrong; the
      // script's path is the program's.
      {{"good/tiny", "--export_block", "a b{c} [x] $y"},
       1,
       {"Error (39096): The --export_block action",
        "good/tiny/db/tiny.1.kdb: no blackbox has the block path \"a b{c} [x] $y\""},
       {"katm_export_block.tcl", "9108"}},
      // The variants of the block export are refused naming the option the user gave.
      {{"good/tiny", "--exclude_core_blocks", "--export_block=blk"},
       1,
       {"Error (39096): The --export_pr_static_block action",
        "failed: exporting the static block without its sub-blocks is not supported"},
       {"blk", "exclude_pr_subblocks", "--export_block"}},
      {{"good/tiny", "--export_pr_static_block"},
       1,
       {"Error (39096): The --export_pr_static_block action",
        "failed: exporting the static block without its sub-blocks is not supported"},
       {"exclude_pr_subblocks", "--export_block", "block name"}},
      {{"good/tiny", "--name_obfuscation"},
       1,
       {"Error (39096): The --name_obfuscation action",
        "failed: exporting with obfuscated names is not supported"},
       {"--export_block", "block name"}},
      // A script action runs while the options are read, before the run step's action: both run.
      {{"good/tiny", "--export_design", "--update_mif"},
       1,
       {"Info (39084)", "Error (39022)"},
       {"39077", "16579"}},
      {{"good/tiny", "--export_block="}, 1, {"failed: a block name is required (--export_block=BLOCK)"}, {}},
      {{"good/tiny", "--back_annotate"}, 1, {"The --back_annotate action", "failed: back-annotation"}, {}},
      {{"autodev/tiny", "--import_design"},
       1,
       {"The --import_design action", "autodev/tiny/export/tiny.kdb is missing: export a design there"},
       {"39084"}},
      {{"good/tiny", "--import_block=blk"}, 1, {"good/tiny/export/blk.kblk: cannot read"}, {"39084"}},
      {{"good/tiny", "--convert_partition"},
       1,
       {"good/tiny/tiny.ksf: no PARTITION_CONVERSION assignment says what to convert"},
       {"39084"}},
      {{"--convert_partition"},
       1,
       {"The --convert_partition action", "failed: a project is required"},
       {"--project"}},
      {{"--extract_metadata"}, 1, {"The --extract_metadata action", "failed: a project is required"}, {}},
      {{"--export_design"}, 1, {"The --export_design action", "failed: a project is required"}, {}},
      // Tcl mode without a project: the words reach the script as one list.
      {{"-t", "show_argv.tcl", "x y", "{z"}, 0, {"argv=<{x y} \\{z> llength=2"}, {"Error"}},
      // A script's exit code decides; an error names the script's file and line.
      {{"-t", "exit0.tcl"}, 0, {"before exit"}, {"Error", "after exit"}},
      {{"-t", "exit3.tcl"}, 1, {"Error (9108)", "exit3.tcl", "exit code 3"}, {"after exit"}},
      {{"-t", "fails.tcl"},
       1,
       {"Error (9108): Tcl script fails.tcl failed: line 3: invalid command name \"no_such_command\""},
       {}},
      {{"-t", "fails_in_proc.tcl"},
       1,
       {"fails_in_proc.tcl failed: line 5: in procedure broken line 3: invalid command name "
        "\"no_such_command\""},
       {}},
      // Actions given with a script are named as not run.
      {{"-t", "show_argv.tcl", "good/tiny", "--update_mif"},
       0,
       {"argv=<good/tiny>", "Warning (39077)", "--update_mif"},
       {"Error", "Processed"}},
      // An empty routing-constraints file name is an error naming the option.
      {{"good/tiny", "--rcf="}, 1, {"Error (39094)", "--rcf"}, {"39071", "16579"}},
      // The README's debug example: netshell's own channel, opened from the command line as well.
      {{"good/tiny", "--update_mif", "--ini", "msg_debug=KATM:2"},
       1,
       {"Debug (KATM): Collecting MIF/HEX files", "Error (39022)"},
       {"Debug (CUT)"}},
      // Every --ini holds for the whole run, also for a script action given before it.
      {{"good/tiny", "--export_pr_static_block", "--ini", "msg_debug=KATM:2"},
       1,
       {"Debug (KATM): Exporting PR block.", "Error (39096)"},
       {}},
      {{"good/tiny", "--export_pr_static_block"}, 1, {"Error (39096)"}, {"Debug (KATM)"}},
      // Settings lines the reader keeps without effect are each shown once, with their place.
      {{"unknownline/tiny", "--update_mif"},
       1,
       {"Warning (39076)", "tiny.ksf:3:1: unknown command 'frobnicate'", "Error (39022)"},
       {}},
  };
  for (const RUN_CASE& c : cases) {
    std::string line;
    for (const std::string& arg : c.args) line += " [" + arg + "]";
    SCOPED_TRACE("netshell" + line);
    const COMMAND_RUN run = run_netshell(root_, c.args);
    EXPECT_EQ(run.code, c.code) << run.output;
    for (const std::string& text : c.expected)
      EXPECT_NE(run.output.find(text), std::string::npos) << text << "\n" << run.output;
    for (const std::string& text : c.absent)
      EXPECT_EQ(run.output.find(text), std::string::npos) << text << "\n" << run.output;
  }
}

// A script that ends well after a package command posted an error keeps the exit code 1 of a run
// that posted errors, and its last line says why; a clean script and a failed one get no such line.
TEST_F(NetshellRun, AScriptThatPostedErrorsFailsAndSaysSoLast) {
  const std::string line = "Info (9109): Tcl script ";
  const struct {
    const char* script;
    int code;
    const char* last;  // the output's last line, or null: no line of the count
  } cases[] = {
      {"posts_error.tcl", 1,
       "Info (9109): Tcl script posts_error.tcl posted 1 error, so the run fails whatever the script's exit code."},
      {"posts_errors.tcl", 1,
       "Info (9109): Tcl script posts_errors.tcl posted 2 errors, so the run fails whatever the script's exit "
       "code."},
      {"exit0.tcl", 0, nullptr},
      {"exit3.tcl", 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const COMMAND_RUN run = run_netshell(root_, {"-t", c.script, "good/tiny"});
    EXPECT_EQ(run.code, c.code) << run.output;
    if (c.last == nullptr) {
      EXPECT_EQ(run.output.find(line), std::string::npos) << run.output;
      continue;
    }
    EXPECT_NE(run.output.find("Error (39033)"), std::string::npos) << run.output;
    EXPECT_TRUE(run.output.ends_with("\n" + std::string(c.last) + "\n")) << run.output;
  }
}

// A KORVAN_INI that names no file is named in a warning: the switches the user meant to set would
// otherwise keep their defaults without a word. Unset or empty, the default file is looked for.
TEST_F(NetshellRun, ASettingsFileThatIsNotThereIsNamed) {
  std::ofstream(root_ / "there.ini") << "revision_lock_wait = 1\n";
  const struct {
    std::string ini;  // "-": unset
    bool named;
  } cases[] = {{(root_ / "not_there.ini").string(), true},
               {(root_ / "there.ini").string(), false},
               {"", false},
               {"-", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini);
    const std::string env =
        c.ini == "-" ? "env -u KORVAN_INI " : "env KORVAN_INI=" + shell_quote(c.ini) + " ";
    const COMMAND_RUN run = run_command("cd " + shell_quote(root_.string()) + " && " + env +
                                        shell_quote(netshell_binary().string()) + " good/tiny --update_mif");
    EXPECT_EQ(run.code, 1) << run.output;  // the example has no memory-initialization file
    const std::string warning =
        "Warning (39075): Can't find the settings file " + c.ini + " that KORVAN_INI names";
    EXPECT_EQ(run.output.find(warning) != std::string::npos, c.named) << run.output;
    EXPECT_EQ(run.output.find("39075") != std::string::npos, c.named) << run.output;
  }
}

// ".", ".." and a trailing slash name the project directory they resolve to.
TEST_F(NetshellRun, RelativeProjectDirectoriesNameTheDirectoryTheyResolveTo) {
  const struct {
    const char* cwd;
    const char* project;
  } cases[] = {{"good/tiny", "."}, {"good/tiny/db", ".."}, {"good", "tiny/"}, {"good/tiny", "../tiny/."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cwd) + ": " + c.project);
    const COMMAND_RUN run = run_netshell(root_ / c.cwd, {c.project, "--update_mif"});
    EXPECT_EQ(run.code, 1) << run.output;
    // The example has no memory-initialization file: the project opened and the update ran.
    EXPECT_NE(run.output.find("Error (39022)"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("39004"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("39001"), std::string::npos) << run.output;
  }
}

// The script actions on the project in the working directory ("." as the project), and with -c naming
// a revision other than the default: each action works on that directory and that revision, for the
// actions given the project and those that take the command line's (--extract_metadata,
// --convert_partition). With -c and no project, each says a project is required and writes nothing.
TEST_F(NetshellRun, ScriptActionsTakeTheProjectAsLocatedAndTheRevisionOfC) {
  const fs::path project = root_ / "dot" / "tiny";
  fs::create_directories(project.parent_path());
  fs::copy(example_project(), project, fs::copy_options::recursive);
  // A second revision, "late", compiled as a copy of the first and named by -c.
  replace_in_file(project / "tiny.kpf", "revision \"tiny\"\n", "revision \"tiny\"\nrevision \"late\"\n");
  fs::copy_file(project / "tiny.ksf", project / "late.ksf");
  const std::string snapshot = platform::test::read_all((project / "db" / "tiny.1.kdb").string());
  std::string late = snapshot;
  late.replace(late.find("revision \"tiny\""), 15, "revision \"late\"");
  platform::test::write_all((project / "db" / "late.1.kdb").string(), late);
  fs::copy_file(project / "db" / "tiny.snapshots", project / "db" / "late.snapshots");
  std::string info = platform::test::read_all((project / "db" / "tiny.db_info").string());
  info.replace(info.find("revision \"tiny\""), 15, "revision \"late\"");
  platform::test::write_all((project / "db" / "late.db_info").string(), info);
  const struct {
    std::vector<std::string> args;
    const char* outcome;   // in the output
    const char* written;   // below the project, "" for nothing
  } cases[] = {
      {{".", "--export_design"}, "Exported snapshot 1 of revision \"tiny\" of project \"tiny\" to ./export/tiny.kdb",
       "export/tiny.kdb"},
      {{".", "-c", "late", "--export_design"}, "Exported snapshot 1 of revision \"late\"", "export/late.kdb"},
      {{".", "-c", "late", "--extract_metadata"}, "of revision \"late\" to ./export/late.kmeta", "export/late.kmeta"},
      {{".", "--extract_metadata"}, "of revision \"tiny\" to ./export/tiny.kmeta", "export/tiny.kmeta"},
      {{"late.ksf", "--export_design"}, "Exported snapshot 1 of revision \"late\" of project \"tiny\" to ./export/late.kdb",
       "export/late.kdb"},
      {{".", "-c", "late", "--convert_partition"}, "./late.ksf: no PARTITION_CONVERSION assignment", ""},
      {{".", "-c", "late", "--import_design"}, "Imported ./export/late.kdb as snapshot 2 of revision \"late\"",
       "db/late.2.kdb"},
      {{"-c", "late", "--export_design"}, "failed: a project is required", ""},
      {{"-c", "late", "--extract_metadata"}, "failed: a project is required", ""},
      {{"-c", "late", "--convert_partition"}, "failed: a project is required", ""},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& arg : c.args) line += " " + arg;
    SCOPED_TRACE(line);
    const platform::test::FILE_TREE before = platform::test::tree_of(project);
    const COMMAND_RUN run = run_netshell(project, c.args);
    EXPECT_EQ(run.code, *c.written != '\0' ? 0 : 1) << run.output;
    EXPECT_NE(run.output.find(c.outcome), std::string::npos) << c.outcome << "\n" << run.output;
    if (*c.written != '\0') {
      EXPECT_TRUE(fs::is_regular_file(project / c.written)) << c.written;
    } else if (c.args.front() != ".") {
      EXPECT_TRUE(platform::test::tree_of(project) == before);
    }
  }
  // The design imported into "late" is "late"'s own exported one; "tiny" has its one snapshot.
  const std::string imported = platform::test::read_all((project / "db" / "late.2.kdb").string());
  EXPECT_EQ(imported.substr(imported.find("\nnetlist ")), late.substr(late.find("\nnetlist ")));
  EXPECT_FALSE(fs::exists(project / "db" / "tiny.2.kdb"));
}

// What a new user does with the script actions on a copy of the example: make a partition of a
// stage, export it, import it back, write the metadata, dissolve the partition; the design ends as
// it began, and exporting and importing the design commits the same netlist again.
TEST_F(NetshellRun, ScriptActionsRoundTripOnTheExample) {
  const fs::path dir = root_ / "actions";
  fs::create_directories(dir);
  fs::copy(fs::path(platform::test::source_root()) / "examples" / "sampler", dir / "sampler", fs::copy_options::recursive);
  const fs::path ksf = dir / "sampler" / "sampler.ksf";
  const std::string settings = platform::test::read_all(ksf.string());
  const auto netlist = [&](int id) {
    const std::string text = platform::test::read_all((dir / "sampler" / "db" / ("sampler." + std::to_string(id) + ".kdb")).string());
    const size_t at = text.find("\nnetlist ");
    return at == std::string::npos ? std::string() : text.substr(text.find('\n', at + 1) + 1);
  };
  const struct {
    const char* conversion;  // PARTITION_CONVERSION of core|stage0, when the step sets one
    std::vector<std::string> args;
    const char* outcome;
  } steps[] = {
      {"BLACKBOX", {"--convert_partition"}, "Converted core|stage0: blackbox in snapshot 2"},
      {nullptr, {"--export_block=core|stage0"}, "Exported block \"core|stage0\" of revision \"sampler\" to "},
      {nullptr, {"--import_partition=core|stage0"}, "as snapshot 3 of revision \"sampler\""},
      {nullptr, {"--extract_metadata"}, "Wrote the metadata of 361 atoms of revision \"sampler\" to "},
      {"FLAT", {"--convert_partition"}, "Converted core|stage0: flat in snapshot 4"},
      {nullptr, {"--export_design"}, "Exported snapshot 4"},
      {nullptr, {"--import_design"}, "as snapshot 5 of revision \"sampler\""},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.args.front());
    if (step.conversion != nullptr) {
      platform::test::write_all(ksf.string(), settings + "set_instance_assignment -name PARTITION_CONVERSION " +
                                                  step.conversion + " -to core|stage0\n");
    }
    std::vector<std::string> args = {"sampler"};
    args.insert(args.end(), step.args.begin(), step.args.end());
    const COMMAND_RUN run = run_netshell(dir, args);
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find(step.outcome), std::string::npos) << step.outcome << "\n" << run.output;
  }
  EXPECT_EQ(netlist(3), netlist(2));
  EXPECT_EQ(netlist(4), netlist(1));
  EXPECT_EQ(netlist(5), netlist(1));
  EXPECT_TRUE(fs::exists(dir / "sampler" / "export" / "core_stage0.kblk"));
  EXPECT_EQ(platform::test::read_all((dir / "sampler" / "export" / "sampler.kmeta").string()).rfind("kmeta_format 1\n", 0), 0u);
  // Settings marked read-only refuse the block import, as they refuse a back-annotation (root too).
  const std::string kept = platform::test::read_all(ksf.string());
  fs::permissions(ksf, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const COMMAND_RUN refused = run_netshell(dir, {"sampler", "--import_block=core|stage0"});
  EXPECT_EQ(refused.code, 1) << refused.output;
  EXPECT_NE(refused.output.find("The --import_block action of Compiler Database Interface (netshell) failed: "
                                "sampler/sampler.ksf: the settings file is read-only"),
            std::string::npos)
      << refused.output;
  EXPECT_FALSE(fs::exists(dir / "sampler" / "db" / "sampler.6.kdb"));
  EXPECT_EQ(platform::test::read_all(ksf.string()), kept);
}

TEST_F(NetshellRun, ExportDesignWritesTheLatestSnapshot) {
  const COMMAND_RUN run = run_netshell(root_, {"good/tiny", "--export_design"});
  ASSERT_EQ(run.code, 0) << run.output;
  std::ifstream exported(root_ / "good/tiny/export/tiny.kdb", std::ios::binary);
  std::ifstream snapshot(root_ / "good/tiny/db/tiny.1.kdb", std::ios::binary);
  std::stringstream a, b;
  a << exported.rdbuf();
  b << snapshot.rdbuf();
  EXPECT_FALSE(b.str().empty());
  EXPECT_EQ(a.str(), b.str());
}

// A run that fails leaves the project as it was: no export of a snapshot that cannot be read (it
// would only fail later, in another project's import), and no lock file for a revision or project
// that does not exist.
TEST_F(NetshellRun, FailedRunsLeaveNoFilesBehind) {
  const struct {
    std::vector<std::string> args;
    const char* message;
    std::vector<const char*> no_file;  // relative to the scratch root
  } cases[] = {
      {{"damaged/tiny", "--export_design"}, "damaged/tiny/db/tiny.1.kdb:", {"damaged/tiny/export"}},
      {{"damaged/tiny", "--extract_metadata"}, "damaged/tiny/db/tiny.1.kdb:", {"damaged/tiny/export"}},
      {{"good/tiny", "-c", "other", "--update_mif"}, "no revision \"other\"", {"good/tiny/other.lock"}},
      {{"good/tiny", "-c", "other", "--import_design"}, "The --import_design action", {"good/tiny/other.lock"}},
      {{"missing", "-c", "other", "--update_mif"}, "missing.kpf", {"other.lock", "missing.lock"}},
      {{"absent/tiny", "-c", "tiny", "--export_design"}, "absent/tiny.kpf", {"absent"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    const COMMAND_RUN run = run_netshell(root_, c.args);
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.message << "\n" << run.output;
    EXPECT_EQ(run.output.find("39084"), std::string::npos) << run.output;
    for (const char* file : c.no_file) EXPECT_FALSE(fs::exists(root_ / file)) << file;
  }
}

}  // namespace
