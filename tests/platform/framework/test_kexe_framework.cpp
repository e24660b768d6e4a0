// The standard main: the order in which it fires callbacks and calls the framework's steps, where it
// stops, and the exit code of every outcome, also through msg_exe_main.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/cfg_switches.h"
#include "platform/framework/kexe_framework.h"
#include "platform/framework/kexe_messages.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_sink.h"

namespace {

// What a step does when called.
enum class STEP_OUTCOME { ok, fail, post_error, post_warning, throw_runtime, throw_fatal, internal_error };

// Records every callback and step it sees; each step's outcome is set by the test.
class RECORDING_FRAMEWORK : public KEXE_FRAMEWORK {
 public:
  // Callbacks and steps write into the same list, so their order relative to each other can be
  // checked too.
  std::vector<std::string> log;
  std::string special_step;  // the step that behaves as `outcome`; every other step succeeds
  STEP_OUTCOME outcome = STEP_OUTCOME::ok;

  // All four steps go through step(), which makes the log the exact order in which the framework
  // called them.
  bool validate_arguments() override { return step("validate_arguments"); }
  bool create_facade() override { return step("create_facade"); }
  bool open_design() override { return step("open_design"); }
  bool run_action() override { return step("run_action"); }

 private:
  // The name is logged before the outcome is chosen, so a step that fails or throws still counts
  // as called.
  bool step(const char* name) {
    log.emplace_back(name);
    if (special_step != name) return true;
    switch (outcome) {
      case STEP_OUTCOME::ok:
        return true;
      case STEP_OUTCOME::fail:
        return false;
      case STEP_OUTCOME::post_error:
        // The step claims success although it posted an error. The framework has to notice the
        // error itself: all four steps still run, but the exit code is 1.
        post(MSG_TYPE_ERROR);
        return true;
      case STEP_OUTCOME::post_warning:
        post(MSG_TYPE_WARNING);
        return true;
      case STEP_OUTCOME::throw_runtime:
        throw std::runtime_error("disk on fire");
      case STEP_OUTCOME::throw_fatal:
        throw platform::fatal_error("cannot go on");
      case STEP_OUTCOME::internal_error:
        // `name` is never null here, so the assertion always fails and raises the internal error
        // that is wanted.
        KORVAN_ASSERT_MODULE(name == nullptr, "TEST");
    }
    return true;
  }
  static void post(MSG_POST_TYPE type) {
    std::unique_ptr<MSG_POST> msg;
    if (type == MSG_TYPE_ERROR)
      msg = std::make_unique<MSG_E>(nullptr);
    else
      msg = std::make_unique<MSG_W>(nullptr);
    msg->fill_args_list("step message/ETEST_STEP", {});
    // This is the number that the tables list in `error_ids`; the rejecting callback uses 2, so
    // the two sources can be told apart.
    msg->set_id(1);
    msg->post();
  }
};

// The cast is unchecked: these callbacks may only be used with a RECORDING_FRAMEWORK.
RECORDING_FRAMEWORK& recorder(KEXE_FRAMEWORK* context) {
  return *static_cast<RECORDING_FRAMEWORK*>(context);
}

bool record_option(KEXE_FRAMEWORK* context, const char* value) {
  recorder(context).log.push_back(std::string("option ") + (value ? value : "<none>"));
  return true;
}
// Refuses without giving a reason, so the framework has to post EKEXE_OPTION_REJECTED itself.
bool reject_quietly(KEXE_FRAMEWORK* context, const char*) {
  recorder(context).log.emplace_back("reject");
  return false;
}
// Refuses after posting an error of its own. The framework must not add a second one, so the run
// ends with id 2 alone.
bool reject_with_error(KEXE_FRAMEWORK* context, const char*) {
  recorder(context).log.emplace_back("reject loudly");
  auto msg = std::make_unique<MSG_E>(nullptr);
  msg->fill_args_list("no such block/ETEST_BLOCK", {});
  msg->set_id(2);
  msg->post();
  return false;
}

// export_block is another name for export_partition, so its use is recorded under that name. The
// empty row ends the table.
constexpr KEXE_OPTION_DEFINITION kTable[] = {
    {.name = "update_mif", .callback = record_option},
    {.name = "export_partition",
     .value_label = "value",
     .kind = KEXE_OPTION_STRING,
     .callback = record_option},
    {.name = "export_block",
     .alias_of = "export_partition",
     .value_label = "value",
     .kind = KEXE_OPTION_STRING,
     .callback = record_option},
    {.name = "reject", .callback = reject_quietly},
    {.name = "reject_loudly", .callback = reject_with_error},
    {},
};
// The common options and the test's own form one set of options; the null pointer ends the list of
// tables.
const KEXE_OPTION_DEFINITION* const kTables[] = {kcu_get_common_options(), kTable, nullptr};

// Builds the writable, null-terminated argv that a real main receives. The pointers lead into
// `texts` of the same object, so the strings must not be changed, added to or moved to another
// object while argv() is in use.
struct ARGV {
  explicit ARGV(std::vector<std::string> args) : texts(std::move(args)) {
    pointers.push_back(const_cast<char*>("prog"));
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
  }
  // Leaves out the closing null: {"proj"} gives the three pointers "prog", "proj" and null, and so
  // an argc of 2.
  int argc() const { return static_cast<int>(pointers.size()) - 1; }
  char** argv() { return pointers.data(); }
  std::vector<std::string> texts;
  std::vector<char*> pointers;
};

// The full order of a successful run. Tests cut it short to say where a run stopped.
const std::vector<std::string> kAllSteps = {"validate_arguments", "create_facade", "open_design",
                                            "run_action"};

// One command line with everything expected from it. `log` lists callbacks first and then steps,
// because every callback fires before the first step.
struct RUN_CASE {
  const char* title;
  std::vector<std::string> args;
  std::string special_step;
  STEP_OUTCOME outcome;
  int exit_code;
  std::vector<std::string> log;
  std::vector<unsigned> error_ids;
};

// Appends the first `steps` names to the expected callbacks: with_steps({}, 2) gives
// validate_arguments and create_facade. `steps` may be at most 4, the length of kAllSteps.
std::vector<std::string> with_steps(std::vector<std::string> head, size_t steps) {
  head.insert(head.end(), kAllSteps.begin(), kAllSteps.begin() + static_cast<std::ptrdiff_t>(steps));
  return head;
}

// Has to stand after kAllSteps, which with_steps reads while this table is being built. In the
// quiet rejection row --update_mif fires, --reject refuses, and --export_block=z is never reached;
// no step runs. A command line that cannot be parsed is different: there even the options before
// the mistake do not fire.
const std::vector<RUN_CASE> kRuns = {
    {"all steps succeed",
     {"proj", "--update_mif", "--export_block", "a b"},
     "",
     STEP_OUTCOME::ok,
     0,
     with_steps({"option <none>", "option a b"}, 4),
     {}},
    {"callbacks fire in command-line order",
     {"--export_partition=x", "proj", "--update_mif"},
     "",
     STEP_OUTCOME::ok,
     0,
     with_steps({"option x", "option <none>"}, 4),
     {}},
    {"argument check fails", {"proj"}, "validate_arguments", STEP_OUTCOME::fail, 1, with_steps({}, 1), {}},
    {"facade fails", {"proj"}, "create_facade", STEP_OUTCOME::fail, 1, with_steps({}, 2), {}},
    {"design opening fails", {"proj"}, "open_design", STEP_OUTCOME::fail, 1, with_steps({}, 3), {}},
    {"run step fails", {"proj"}, "run_action", STEP_OUTCOME::fail, 1, with_steps({}, 4), {}},
    {"a step posts an error but answers true",
     {"proj"},
     "open_design",
     STEP_OUTCOME::post_error,
     1,
     with_steps({}, 4),
     {1}},
    {"a warning does not fail the run",
     {"proj"},
     "run_action",
     STEP_OUTCOME::post_warning,
     0,
     with_steps({}, 4),
     {}},
    {"a bad command line fires no callback and no step",
     {"--update_mif", "--export_block"},
     "",
     STEP_OUTCOME::ok,
     1,
     {},
     {EKEXE_MISSING_OPTION_VALUE}},
    {"a quietly rejected option gets an error",
     {"--update_mif", "--reject", "--export_block=z"},
     "",
     STEP_OUTCOME::ok,
     1,
     {"option <none>", "reject"},
     {EKEXE_OPTION_REJECTED}},
    {"a rejecting callback's own error is enough",
     {"--reject_loudly"},
     "",
     STEP_OUTCOME::ok,
     1,
     {"reject loudly"},
     {2}},
    {"help runs nothing", {"--update_mif", "--help"}, "", STEP_OUTCOME::ok, 0, {}, {}},
    {"a second positional argument",
     {"proj", "extra"},
     "",
     STEP_OUTCOME::ok,
     1,
     {},
     {EKEXE_UNEXPECTED_ARGUMENT}},
};

}  // namespace

TEST(KexeStandardMain, CallOrderAndExitCodes) {
  for (const RUN_CASE& c : kRuns) {
    SCOPED_TRACE(c.title);
    // A new capture for each row, so only this run's messages are compared.
    platform::MSG_CAPTURE capture;
    RECORDING_FRAMEWORK framework;
    framework.special_step = c.special_step;
    framework.outcome = c.outcome;
    ARGV argv(c.args);
    // Help goes to standard output, so the output is held back and searched below.
    testing::internal::CaptureStdout();
    const int code = kexe_standard_main(&framework, kTables, argv.argc(), argv.argv());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, c.exit_code);
    EXPECT_EQ(framework.log, c.log);
    std::vector<unsigned> errors;
    for (const auto& record : capture.messages()) {
      // Only errors are collected; the warning row therefore expects an empty list and exit code
      // 0.
      if (record.type == MSG_TYPE_ERROR) errors.push_back(record.id);
    }
    EXPECT_EQ(errors, c.error_ids);
    const bool help = std::find(c.args.begin(), c.args.end(), "--help") != c.args.end();
    // Checks both directions: the option's help line appears when --help was given and stays away
    // in every other run.
    EXPECT_EQ(out.find("--export_partition <value>") != std::string::npos, help);
  }
}

TEST(KexeStandardMain, KeepsProjectRevisionAndParsedOptions) {
  platform::MSG_CAPTURE capture;
  RECORDING_FRAMEWORK framework;
  ARGV argv({"my proj", "-c", "rev 2", "--export_block", "x"});
  ASSERT_EQ(kexe_standard_main(&framework, kTables, argv.argc(), argv.argv()), 0);
  EXPECT_EQ(framework.get_project(), "my proj");
  EXPECT_EQ(framework.get_cap(), "rev 2");
  // The command line said --export_block, but the value is found under the name that the alias
  // stands for.
  EXPECT_TRUE(framework.get_parsed_options().is_given("export_partition"));
  EXPECT_FALSE(framework.get_parsed_options().is_given("update_mif"));
  // Counts only options of the given table: -c comes from the common options, so export_partition
  // is the single one here.
  EXPECT_EQ(framework.get_parsed_options().count_given_in(kTable), 1u);
  // The words are joined by single blanks without quotes, so "my proj" can no longer be told from
  // two words. The text is for reading, not for parsing again.
  EXPECT_EQ(framework.get_command_line(), "prog my proj -c rev 2 --export_block x");
}

namespace {

// Reads the switch at the moment the callback fires, which shows whether the setting was already
// in force.
bool record_switch(KEXE_FRAMEWORK* context, const char*) {
  recorder(context).log.push_back("switch " + cfg_get_value("kexe_test_order"));
  return true;
}

}  // namespace

// A callback may run an action at once: every --ini of the command line holds before any other
// callback fires, wherever it stands; the others keep their order.
TEST(KexeStandardMain, SettingsHoldBeforeAnyOtherCallbackFires) {
  constexpr KEXE_OPTION_DEFINITION k_program[] = {
      {.name = "show_switch", .callback = record_switch},
      {.name = "update_mif", .callback = record_option},
      {},
  };
  // This list takes --ini from the common options, as k_program does not define it.
  const KEXE_OPTION_DEFINITION* const tables[] = {kexe_get_common_options(), k_program, nullptr};
  // In the first row --ini stands last, and yet the callback already sees "late". In the second,
  // --update_mif still fires before --show_switch, as typed. The third shows what is logged
  // without a setting.
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> log;
  } cases[] = {
      {{"proj", "--show_switch", "--update_mif", "--ini", "kexe_test_order=late"},
       {"switch late", "option <none>"}},
      {{"--ini=kexe_test_order=early", "--update_mif", "--show_switch", "proj"},
       {"option <none>", "switch early"}},
      {{"proj", "--show_switch"}, {"switch "}},
  };
  for (const auto& c : cases) {
    platform::MSG_CAPTURE capture;
    RECORDING_FRAMEWORK framework;
    ARGV argv(c.args);
    EXPECT_EQ(kexe_standard_main(&framework, tables, argv.argc(), argv.argv()), 0);
    EXPECT_EQ(framework.log, with_steps(c.log, 4));
    // The override outlives the run. Without this, the third row would still see "early" from the
    // second.
    platform::cfg_clear_override("kexe_test_order");
  }
}

namespace {

RECORDING_FRAMEWORK* g_framework = nullptr;  // the body of msg_exe_main reaches the test's framework here

int run_body(int argc, char** argv) {
  return kexe_standard_main(g_framework, kTables, argc, argv);
}

}  // namespace

// Covers the layer around the standard main: an exception that leaves a step has to become an exit
// code and a line on standard error, not a crash of the program.
TEST(KexeStandardMain, MsgExeMainMapsFailuresToExitCodes) {
  struct CASE {
    STEP_OUTCOME outcome;
    int exit_code;
    const char* stderr_text;
  };
  const std::vector<CASE> cases = {
      {STEP_OUTCOME::ok, KEXE_EXIT_SUCCESS, ""},
      {STEP_OUTCOME::fail, KEXE_EXIT_ERROR, ""},
      {STEP_OUTCOME::throw_runtime, KEXE_EXIT_FATAL, "Fatal error: disk on fire"},
      {STEP_OUTCOME::throw_fatal, KEXE_EXIT_FATAL, "Fatal error: cannot go on"},
      {STEP_OUTCOME::internal_error, platform::internal_error_exit_code, "Internal Error: "},
  };
  for (const CASE& c : cases) {
    platform::MSG_CAPTURE capture;
    RECORDING_FRAMEWORK framework;
    // The second step is chosen so that one step has run before the failure and two are left that
    // must not run.
    framework.special_step = "create_facade";
    framework.outcome = c.outcome;
    // Has to be set before msg_exe_main calls run_body, and is reset after the call because
    // `framework` ends with this pass of the loop.
    g_framework = &framework;
    ARGV argv({"proj"});
    testing::internal::CaptureStderr();
    const int code = msg_exe_main(argv.argc(), argv.argv(), run_body);
    const std::string err = testing::internal::GetCapturedStderr();
    g_framework = nullptr;
    EXPECT_EQ(code, c.exit_code);
    EXPECT_NE(code == 0, c.exit_code != 0) << "a failure must never end with 0";
    EXPECT_NE(err.find(c.stderr_text), std::string::npos) << err;
    // From KEXE_EXIT_FATAL up, the log has to end with the failing step itself: step() wrote its
    // name before throwing, and nothing follows.
    if (c.exit_code >= KEXE_EXIT_FATAL) {
      EXPECT_EQ(framework.log, with_steps({}, 2)) << "nothing runs after a fatal step";
    }
  }
}
