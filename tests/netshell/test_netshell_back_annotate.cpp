// netshell --back_annotate and --rcf on copies of the example project: per demotion type and switch,
// the exit code, the messages, the assignments that reach the settings file and the
// routing-constraints file.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/netshell/netshell_binary.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

using platform::test::COMMAND_RUN;
using platform::test::netshell_binary;
using platform::test::read_all;
using platform::test::run_command;
using platform::test::shell_quote;

fs::path example_project() {
  return fs::path(platform::test::source_root()) / "examples" / "sampler";
}

COMMAND_RUN run_netshell(const fs::path& ini, const fs::path& project, const std::vector<std::string>& args) {
  std::string command = "KORVAN_INI=" + shell_quote(ini.string()) + " " +
                        shell_quote(netshell_binary().string()) + " " + shell_quote(project.string());
  for (const std::string& arg : args) command += " " + shell_quote(arg);
  return run_command(command);
}

// The example's settings without its pin locations, so that back-annotation has something to add.
std::string settings_without_pins(const std::string& ksf) {
  std::istringstream in(ksf);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("set_location_assignment PIN_", 0) != 0) out += line + "\n";
  }
  return out;
}

struct CASE {
  const char* name;
  bool allow_all;  // zenal_allow_all_back_annotation
  std::vector<std::string> args;
  int code;
  std::vector<std::string> output;    // texts the output holds
  std::vector<std::string> settings;  // texts the settings file holds afterwards
  std::vector<std::string> absent;    // texts neither holds
  const char* rcf = nullptr;          // a routing-constraints file expected (relative to the case dir)
  bool lock_held = false;             // another program holds the revision lock
  bool control_character = false;     // the snapshot, edited by hand, names an atom with a tab
};

// The name of the LUT core|stage2|mix[1] (atom 136) in the example's snapshot, and the same name
// holding a tab, of the same length (the snapshot's header gives the byte count of its netlist).
constexpr const char* k_clean_lut = R"("name":"core|stage2|mix[1]","wys")";
constexpr const char* k_tab_lut = R"("name":"core|stage2|mix\t]","wys")";
// How every refusal names it.
constexpr const char* k_tab_lut_refusal = "atom 136 (\"core|stage2|mix\\x09]\") has a name holding a control character";

void give_the_lut_a_tab(const fs::path& project) {
  const fs::path kdb = project / "db" / "sampler.1.kdb";
  std::string text = read_all(kdb);
  const size_t at = text.find(k_clean_lut);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, std::string_view(k_clean_lut).size(), k_tab_lut);
  std::ofstream(kdb, std::ios::trunc | std::ios::binary) << text;
}

class NetshellBackAnnotate : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(netshell_binary())) << netshell_binary();
    ASSERT_TRUE(fs::exists(example_project())) << example_project();
    root_ = m_temp.dir();
    // A short wait for the revision lock, so that a held lock is waited for, then refused.
    std::ofstream(root_ / "off.ini") << "revision_lock_wait = 1\n";
    std::ofstream(root_ / "on.ini") << "zenal_allow_all_back_annotation = on\nrevision_lock_wait = 1\n";
  }
  platform::test::SCOPED_TEMP_DIR m_temp{"netshell_ba"};
  fs::path root_;
};

TEST_F(NetshellBackAnnotate, DemotionTypesAndSwitchesGiveTheirAssignmentsAndFiles) {
  const std::string pin = "set_location_assignment PIN_A1 -to clk";
  const std::string lut = "-to core|stage0|mix[0]";
  const std::string ok = "Info (39020): Successfully back-annotated assignments using demotion type ";
  const std::string absolute_rcf = (root_ / "rcf_absolute" / "abs" / "elsewhere.rcf").string();
  fs::create_directories(root_ / "rcf_absolute" / "abs");
  const CASE cases[] = {
      {"pin_device", false, {"--back_annotate=pin_device"}, 0, {ok + "pin_device"}, {pin}, {lut, "Error"}},
      // Only the exact "pin_device" runs without the switch.
      {"pin_upper_off",
       false,
       {"--back_annotate=PIN_DEVICE"},
       1,
       {"Error (39011)", "PIN_DEVICE"},
       {},
       {pin, "39020"}},
      {"lc_off",
       false,
       {"--back_annotate=lc"},
       0,
       {"Warning (18414): Only the the pin_device back annotation mode is supported"},
       {},
       {lut, "39020", "Error"}},
      // Without the switch --rcf is not run.
      {"lc_rcf_off",
       false,
       {"--back_annotate=lc", "--rcf", "out.rcf"},
       0,
       {"Warning (18414)",
        "Warning (16579): This option is not supported in Korvan Zenal Edition (ZE) software"},
       {},
       {lut, "39020", "Error"}},
      // One action per call: back-annotation runs and the memory update it leaves out is named.
      {"two_actions",
       false,
       {"--back_annotate=pin_device", "--update_mif"},
       0,
       {ok + "pin_device", "Warning (39077)", "--update_mif"},
       {pin},
       {"Error", "Processed"}},
      {"bogus_off", false, {"--back_annotate=bogus"}, 1, {"Error (39011)", "bogus"}, {}, {"39020"}},
      // With the switch every type runs, compared without regard to case.
      {"pin_upper_on", true, {"--back_annotate=PIN_DEVICE"}, 0, {ok + "PIN_DEVICE"}, {pin}, {lut}},
      {"lc_on", true, {"--back_annotate=lc"}, 0, {ok + "lc"}, {pin, lut}, {"Error"}},
      {"bogus_on", true, {"--back_annotate=bogus"}, 1, {"Error (39011)"}, {}, {"39020"}},
      // "routing" writes the routing-constraints file: the default name, a given one (which wins
      // over the demotion type), an absolute one; a file that cannot be written fails the run.
      {"routing",
       true,
       {"--back_annotate=routing"},
       0,
       {"Info (39014): Generated Routing Constraints File sampler.rcf", ok + "routing"},
       {pin, lut},
       {"Error"},
       "sampler/sampler.rcf"},
      {"rcf_wins",
       true,
       {"--back_annotate=lc", "--rcf", "out.rcf"},
       0,
       {"Generated Routing Constraints File out.rcf", ok + "routing", "Warning (39077)",
        "--back_annotate=lc"},
       // --rcf adds its project assignment, stored with the back-annotated ones.
       {pin, "set_global_assignment -name PROJECT_SETTING_1026 NORMAL"},
       {ok + "lc"},
       "sampler/out.rcf"},
      // The routing back-annotation asked for by name and by --rcf is one action: nothing is left out.
      {"rcf_and_routing",
       true,
       {"--back_annotate=routing", "--rcf", "out.rcf"},
       0,
       {"Generated Routing Constraints File out.rcf", ok + "routing"},
       {pin},
       {"39077", "Error"},
       "sampler/out.rcf"},
      {"rcf_absolute",
       true,
       {"--rcf", absolute_rcf},
       0,
       {"Generated Routing Constraints File " + absolute_rcf},
       {pin},
       {"Error"},
       "abs/elsewhere.rcf"},
      {"rcf_unwritable",
       true,
       {"--rcf", "no_such_dir/x.rcf"},
       1,
       {"Error (39028)", "no_such_dir/x.rcf"},
       {},
       {"39020", pin}},
      // The settings stay as they are while another program holds the revision: a wait with a
      // message, then an error naming the lock and the holder, and no success.
      {"locked",
       false,
       {"--back_annotate=pin_device"},
       1,
       {"Info (39093)", "Error (39092)", "sampler.lock", "revision_lock_wait"},
       {},
       {"39020", pin},
       nullptr,
       true},
      // An atom whose name no assignment nor line can hold: the general error, then the cause
      // naming the atom; nothing is stored. A mask that gives the atom no record does not meet it.
      {"rcf_control_character",
       true,
       {"--rcf", "o.rcf"},
       1,
       {"Error (39017)", std::string("Error (39028): Can't generate Routing Constraints File o.rcf: ") + k_tab_lut_refusal},
       {},
       {"39020", "39014", pin},
       nullptr,
       false,
       true},
      {"lc_control_character",
       true,
       {"--back_annotate=lc"},
       1,
       {"Error (39016)",
        std::string("Error (26251): Can't back-annotate the compiled design with demotion type lc: ") + k_tab_lut_refusal},
       {},
       {"39020", pin},
       nullptr,
       false,
       true},
      {"pin_control_character",
       false,
       {"--back_annotate=pin_device"},
       0,
       {ok + "pin_device"},
       {pin},
       {"Error", "core|stage2"},
       nullptr,
       false,
       true},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = root_ / c.name;
    fs::create_directories(dir);
    fs::copy(example_project(), dir / "sampler", fs::copy_options::recursive);
    const fs::path ksf = dir / "sampler" / "sampler.ksf";
    const std::string original = read_all(ksf);
    std::ofstream(ksf, std::ios::trunc) << settings_without_pins(original);
    if (c.control_character) give_the_lut_a_tab(dir / "sampler");
    std::unique_ptr<platform::test::LOCK_HOLDER_PROCESS> holder;
    if (c.lock_held) {
      holder = std::make_unique<platform::test::LOCK_HOLDER_PROCESS>((dir / "sampler" / "sampler.lock").string());
      ASSERT_GT(holder->pid(), 0);
    }

    const COMMAND_RUN run =
        run_netshell(root_ / (c.allow_all ? "on.ini" : "off.ini"), dir / "sampler", c.args);
    const std::string settings = read_all(ksf);
    EXPECT_EQ(run.code, c.code) << run.output;
    for (const std::string& text : c.output)
      EXPECT_NE(run.output.find(text), std::string::npos) << text << "\n" << run.output;
    for (const std::string& text : c.settings)
      EXPECT_NE(settings.find(text), std::string::npos) << text << "\n" << settings;
    for (const std::string& text : c.absent) {
      EXPECT_EQ(run.output.find(text), std::string::npos) << text << "\n" << run.output;
      EXPECT_EQ(settings.find(text), std::string::npos) << text << "\n" << settings;
    }
    if (c.rcf != nullptr) {
      const std::string rcf = read_all(dir / c.rcf);
      EXPECT_EQ(rcf.rfind("rcf_format 1\n", 0), 0u) << rcf.substr(0, 200);
    }
    // The run gives its lock back (its pid leaves the file); another program's lock is left alone.
    if (c.lock_held) {
      EXPECT_EQ(read_all(dir / "sampler" / "sampler.lock"), std::to_string(holder->pid()) + "\n");
    } else {
      EXPECT_EQ(read_all(dir / "sampler" / "sampler.lock"), "");
    }
    // The example's compiled database is never rewritten by back-annotation.
    EXPECT_FALSE(fs::exists(dir / "sampler" / "db" / "sampler.2.kdb"));
  }
}

// On a snapshot edited by hand, --rcf names the atom whose name holds a control character as
// --extract_metadata does, and its message file keeps the general error and the cause, escaped.
TEST_F(NetshellBackAnnotate, TheRcfRefusalNamesTheAtomAsTheMetadataExtractionDoes) {
  const fs::path project = root_ / "tab" / "sampler";
  fs::create_directories(project.parent_path());
  fs::copy(example_project(), project, fs::copy_options::recursive);
  give_the_lut_a_tab(project);
  const COMMAND_RUN metadata = run_netshell(root_ / "on.ini", project, {"--extract_metadata"});
  EXPECT_EQ(metadata.code, 1) << metadata.output;
  EXPECT_NE(metadata.output.find(std::string(": ") + k_tab_lut_refusal + ", which no line of "), std::string::npos)
      << metadata.output;
  const COMMAND_RUN rcf = run_netshell(root_ / "on.ini", project, {"--rcf", "o.rcf"});
  EXPECT_EQ(rcf.code, 1) << rcf.output;
  EXPECT_NE(rcf.output.find(std::string("o.rcf: ") + k_tab_lut_refusal), std::string::npos) << rcf.output;
  EXPECT_FALSE(fs::exists(project / "o.rcf"));
  const std::string kmsg = read_all(project / "sampler.netshell.kmsg");
  EXPECT_NE(kmsg.find("message 0 error 39017 \"EKATM_RCF_NOT_SUPPORTED\""), std::string::npos) << kmsg;
  EXPECT_NE(kmsg.find("message 0 error 39028 \"EKATM_RCF_WRITE_FAILED\" \"Can't generate Routing Constraints "
                      "File o.rcf: atom 136 (\\\"core|stage2|mix\\\\x09]\\\") has a name holding a control "
                      "character\""),
            std::string::npos)
      << kmsg;
}

// The same refusal for a control character in any level of the atom's name, not only its leaf: the
// snapshot's name of the LUT is changed in place, keeping its length.
TEST_F(NetshellBackAnnotate, TheRcfRefusesAControlCharacterInAnyLevelOfAName) {
  const struct {
    const char* name;   // the LUT's name as the snapshot's JSON gives it
    const char* shown;  // as the refusal names it
  } cases[] = {
      {R"(c\te|stage2|mix[1])", R"(c\x09e|stage2|mix[1])"},
      {R"(core|\u007f|mix[1])", R"(core|\x7f|mix[1])"},
      {R"(\u007f|age2|mix[1])", R"(\x7f|age2|mix[1])"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path project = root_ / ("level" + std::to_string(n++)) / "sampler";
    fs::create_directories(project.parent_path());
    fs::copy(example_project(), project, fs::copy_options::recursive);
    const fs::path kdb = project / "db" / "sampler.1.kdb";
    std::string text = read_all(kdb);
    const std::string clean = R"("name":"core|stage2|mix[1]")";
    const std::string changed = std::string(R"("name":")") + c.name + "\"";
    ASSERT_EQ(clean.size(), changed.size());
    const size_t at = text.find(clean);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, clean.size(), changed);
    std::ofstream(kdb, std::ios::trunc | std::ios::binary) << text;
    const COMMAND_RUN rcf = run_netshell(root_ / "on.ini", project, {"--rcf", "o.rcf"});
    EXPECT_EQ(rcf.code, 1) << rcf.output;
    EXPECT_NE(rcf.output.find(std::string("o.rcf: atom 136 (\"") + c.shown + "\") has a name holding a control character"),
              std::string::npos)
        << rcf.output;
    EXPECT_FALSE(fs::exists(project / "o.rcf"));
  }
}

// A value of the switch that is neither on nor off is named, once, and counts as off.
TEST_F(NetshellBackAnnotate, AnUnclearSwitchValueIsNamedAndCountsAsOff) {
  const fs::path dir = root_ / "unclear";
  fs::create_directories(dir);
  fs::copy(example_project(), dir / "sampler", fs::copy_options::recursive);
  const struct {
    const char* value;
    bool named;
  } cases[] = {{"onn", true}, {"maybe", true}, {"off", false}, {"NO", false}, {"0", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const COMMAND_RUN run = run_netshell(root_ / "off.ini", dir / "sampler",
                                         {"--ini", std::string("zenal_allow_all_back_annotation=") + c.value,
                                          "--back_annotate=lc"});
    EXPECT_EQ(run.code, 0) << run.output;
    const std::string named = std::string("Warning (39074): Ignored a switch value: switch "
                                          "zenal_allow_all_back_annotation = \"") + c.value + "\" is neither on";
    const size_t at = run.output.find(named);
    EXPECT_EQ(at != std::string::npos, c.named) << run.output;
    if (at != std::string::npos) {
      EXPECT_EQ(run.output.find(named, at + 1), std::string::npos) << "once";
    }
    EXPECT_NE(run.output.find("Warning (18414)"), std::string::npos) << run.output;
  }
}

// Read-only settings stop the run, naming the option that asked for the change; a file marked
// read-only stops root too.
TEST_F(NetshellBackAnnotate, ReadOnlySettingsNameTheOptionThatAskedForTheChange) {
  const fs::path dir = root_ / "read_only";
  fs::create_directories(dir);
  fs::copy(example_project(), dir / "sampler", fs::copy_options::recursive);
  fs::permissions(dir / "sampler" / "sampler.ksf", fs::perms::owner_read);
  const struct {
    std::vector<std::string> args;
    const char* option;
  } cases[] = {{{"--rcf", "out.rcf"}, "--rcf option"}, {{"--back_annotate=lc"}, "--back_annotate option"}};
  for (const auto& c : cases) {
    const COMMAND_RUN run = run_netshell(root_ / "on.ini", dir / "sampler", c.args);
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_NE(run.output.find(std::string("Error (39013): Can't run Compiler Database Interface with the ") +
                              c.option),
              std::string::npos)
        << run.output;
  }
}

}  // namespace
