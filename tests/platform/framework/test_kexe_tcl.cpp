// The Tcl interpreter of script actions: queued arguments reach the script as list elements exactly as
// given (never evaluated), failures come back with their text, and `exit` does not end the process.
#include <gtest/gtest.h>
#include <tcl.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/framework/kexe_framework.h"
#include "platform/framework/kexe_messages.h"
#include "platform/framework/kexe_tcl.h"
#include "platform/messages/msg_sink.h"
#include "tests/support/temp_dir.h"

namespace {

// A scratch directory whose name itself holds a space, a dollar sign and brackets.
class KexeTcl : public testing::Test {
 protected:
  // The scratch directory is a member and so exists before this runs; m_dir only keeps its path
  // for building script names.
  void SetUp() override { m_dir = m_temp.dir(); }
  // These characters split or substitute text in Tcl, so a script path pasted into a command
  // string would no longer name the file.
  platform::test::SCOPED_TEMP_DIR m_temp{"kexe tcl $dir [scratch]"};

  // The stream is a temporary and closes at the end of its statement, so the text is in the file
  // before the path is returned. Writing the same name again replaces the earlier script.
  std::string write_script(const std::string& name, const std::string& text) {
    const auto path = m_dir / name;
    std::ofstream(path) << text;
    return path.string();
  }

  // The global list `name` of the interpreter, element by element.
  static std::vector<std::string> list_elements(platform::KEXE_TCL_INTERPRETER& tcl, const char* name) {
    // Looked up in the global scope and without asking Tcl for an error message, so a missing
    // variable simply gives a null pointer.
    Tcl_Obj* list = Tcl_GetVar2Ex(tcl.get(), name, nullptr, TCL_GLOBAL_ONLY);
    std::vector<std::string> result;
    // A variable that was never set reads like an empty list, so an empty result alone does not
    // prove that the script ran.
    if (!list) return result;
    int count = 0;
    Tcl_Obj** elements = nullptr;
    // Text that is no valid list yields one marker element, which makes the caller's comparison
    // fail visibly instead of passing as empty.
    if (Tcl_ListObjGetElements(tcl.get(), list, &count, &elements) != TCL_OK) return {"<not a list>"};
    // The element array and its strings belong to Tcl, so each text is copied out before the
    // interpreter runs anything else.
    for (int i = 0; i < count; ++i) result.emplace_back(Tcl_GetString(elements[i]));
    return result;
  }

  std::filesystem::path m_dir;
};

// Copies every argument into ::seen, one list element each, and checks argc and argv0 in Tcl.
constexpr const char* kEchoScript =
    "set ::seen {}\n"
    "foreach a $argv { lappend ::seen $a }\n"
    "set ::count $argc\n"
    "set ::script $argv0\n"
    "return [llength $argv]\n";

// Each word would change if it were pasted into script text instead of being passed as a list
// element: the brackets would run a command, a lone brace would break the parsing, the empty word
// would vanish and the blanks would split or be trimmed.
const std::vector<std::string> kHostileArgs = {
    "plain",    "two words",    "{", "}",          "{unbalanced", "close}",    "[set ::pwned 1]", "$::argv0",
    "${x}",     "back\\slash",  "",  "semi;colon", "\"quoted",    "new\nline", "tab\there",       "  leading",
    "#comment", "--block_name",
};

}  // namespace

TEST_F(KexeTcl, ArgumentsArriveUnchangedAndAreNeverEvaluated) {
  platform::KEXE_TCL_INTERPRETER tcl;
  const std::string path = write_script("echo.tcl", kEchoScript);
  const platform::KEXE_TCL_RESULT result = tcl.source_script(path, kHostileArgs);
  ASSERT_TRUE(result.ok) << result.result << "\n" << result.error_info;
  // The script returns the length of argv, so 18 words must come back as the text 18; a split or
  // lost word changes it.
  EXPECT_EQ(result.result, std::to_string(kHostileArgs.size()));
  EXPECT_EQ(list_elements(tcl, "seen"), kHostileArgs);
  EXPECT_EQ(tcl.get_variable("count"), std::to_string(kHostileArgs.size()));
  EXPECT_EQ(tcl.get_variable("script"), path);
  // An unset variable reads as an empty text. Had the word [set ::pwned 1] been evaluated, this
  // would be 1.
  EXPECT_EQ(tcl.get_variable("pwned"), "") << "an argument was evaluated as a command";

  // A second run sees only its own arguments.
  ASSERT_TRUE(tcl.source_script(path, {}).ok);
  // The script resets ::seen itself, so anything found here could only come from an argv left over
  // from the first run.
  EXPECT_TRUE(list_elements(tcl, "seen").empty());
  EXPECT_EQ(tcl.get_variable("count"), "0");
}

TEST_F(KexeTcl, FrameworkPassesItsQueueAndClearsIt) {
  // The steps do nothing, because this test calls the script functions of the framework directly
  // and not through the standard main.
  struct NO_STEPS : KEXE_FRAMEWORK {
    bool validate_arguments() override { return true; }
    bool create_facade() override { return true; }
    bool open_design() override { return true; }
    bool run_action() override { return true; }
  } framework;
  platform::MSG_CAPTURE capture;
  const std::string path = write_script("echo.tcl", kEchoScript);
  for (const std::string& word : kHostileArgs) framework.tcl_add_to_args_list(word);
  ASSERT_TRUE(framework.tcl_source_script(path));
  EXPECT_EQ(list_elements(framework.get_tcl_interpreter(), "seen"), kHostileArgs);
  // Sourcing uses up the queue; otherwise the next script would receive these words in front of
  // its own.
  EXPECT_TRUE(framework.get_tcl_args_list().empty());
  EXPECT_TRUE(capture.messages().empty());

  // A failing script: false, and an error naming the script and Tcl's text.
  const std::string failing = write_script("fail.tcl", "error \"no block named [lindex $argv 0]\"\n");
  // The script puts its first argument in the error text. Seeing top|sub there also shows that the
  // earlier words are gone, since plain would otherwise come first.
  framework.tcl_add_to_args_list("top|sub");
  EXPECT_FALSE(framework.tcl_source_script(failing));
  // The successful run posted nothing, so the single message belongs to the failing script.
  ASSERT_EQ(capture.messages().size(), 1u);
  EXPECT_EQ(capture.messages()[0].id, EKEXE_TCL_SCRIPT_FAILED);
  EXPECT_EQ(capture.messages()[0].text, "Tcl script " + failing + " failed: line 1: no block named top|sub");
  EXPECT_TRUE(framework.get_tcl_args_list().empty()) << "a failed script leaves its words behind";
}

TEST_F(KexeTcl, OutcomesOfScripts) {
  struct CASE {
    const char* title;
    std::string script;  // empty: the file does not exist
    bool ok;
    // Searched for within the result, so an empty text matches whatever comes back.
    const char* result_part;
    bool exit_called;
    int exit_code;
  };
  // Calling exit ends the script but not the process. Code 0 counts as success, while exit 4 gives
  // ok false with exit_called set. An exit with a bad code never takes effect: it is an ordinary
  // Tcl error, so exit_called stays false.
  const std::vector<CASE> cases = {
      {"returns a value", "set x 41\nincr x\n", true, "42", false, 0},
      {"raises an error", "proc f {} { error boom }\nf\n", false, "boom", false, 0},
      {"syntax error", "set x {\n", false, "missing close-brace", false, 0},
      {"exit with a code", "exit 4\nset ::after 1\n", false, "exit 4", true, 4},
      {"exit without a code", "exit\n", true, "", true, 0},
      {"exit with a bad code", "exit x\n", false, "expected integer", false, 0},
      {"break outside a loop", "break\n", false, "break", false, 0},
      {"missing file", "", false, "couldn't read file", false, 0},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.title);
    // A new interpreter for each case keeps variables such as ::after from reaching the next one.
    platform::KEXE_TCL_INTERPRETER tcl;
    const std::string path =
        c.script.empty() ? (m_dir / "absent.tcl").string() : write_script("case.tcl", c.script);
    const platform::KEXE_TCL_RESULT result = tcl.source_script(path, {"a"});
    EXPECT_EQ(result.ok, c.ok);
    EXPECT_NE(result.result.find(c.result_part), std::string::npos) << result.result;
    EXPECT_EQ(result.exit_called, c.exit_called);
    EXPECT_EQ(result.exit_code, c.exit_code);
    // Only the exit 4 script would set this variable, on the line after its exit.
    EXPECT_EQ(tcl.get_variable("after"), "") << "the script went on after exit";
    // A nonzero exit is no Tcl error and need not leave a stack trace, so the trace is required
    // only of real failures.
    if (!c.ok && !c.exit_called) {
      EXPECT_FALSE(result.error_info.empty());
    }
  }
}

namespace {

// Every step succeeds and logs its name, so a step missing from the log was not called, rather
// than stopped by an earlier failure.
struct SCRIPT_MODE_FRAMEWORK : KEXE_FRAMEWORK {
  std::vector<std::string> log;
  bool validate_arguments() override { return step("validate_arguments"); }
  bool create_facade() override { return step("create_facade"); }
  bool open_design() override { return step("open_design"); }
  bool run_action() override { return step("run_action"); }
  bool step(const char* name) {
    log.emplace_back(name);
    return true;
  }
};

// Queues a word that differs from the option's own name, so finding it in argv proves that it came
// through this callback and not from the command line.
bool queue_flag(KEXE_FRAMEWORK* context, const char*) {
  context->tcl_add_to_args_list("--exclude_pr_subblocks");
  return true;
}

constexpr KEXE_OPTION_DEFINITION kQueueing[] = {{.name = "exclude_core_blocks", .callback = queue_flag}, {}};

}  // namespace

// -t makes the standard main source the script with the positional arguments in place of the steps;
// words queued by an earlier option come first.
TEST_F(KexeTcl, StandardMainSourcesTheScriptOfTclMode) {
  // The first table supplies --tcl_script; the second adds an option whose callback queues a word
  // while the options are handled.
  const KEXE_OPTION_DEFINITION* const tables[] = {kexe_get_tcl_options(), kQueueing, nullptr};
  const std::string echo = write_script("echo.tcl", kEchoScript);
  // Tcl does not substitute inside braces, so the error text keeps a literal $argv.
  const std::string failing = write_script("fail.tcl", "error {bad $argv}\n");
  struct CASE {
    std::string script;
    int exit_code;
    std::vector<unsigned> error_ids;
  };
  for (const CASE& c : {CASE{echo, 0, {}}, CASE{failing, 1, {EKEXE_TCL_SCRIPT_FAILED}}}) {
    platform::MSG_CAPTURE capture;
    SCRIPT_MODE_FRAMEWORK framework;
    // The words after the script's name are the positional arguments. They hold a blank, a command
    // in brackets and a lone brace, so the path through the standard main is checked for
    // evaluation too.
    std::vector<std::string> args = {
        "prog", "--exclude_core_blocks", "--tcl_script", c.script, "a b", "[set ::pwned 1]", "{"};
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    EXPECT_EQ(kexe_standard_main(&framework, tables, static_cast<int>(argv.size()), argv.data()),
              c.exit_code);
    EXPECT_TRUE(framework.is_tcl_mode());
    // Without a script the first positional word could be taken for the project; here it belongs
    // to the script, so the project stays empty.
    EXPECT_EQ(framework.get_project(), "");
    // The arguments are still validated, but the script takes the place of creating the facade,
    // opening the design and running the action.
    EXPECT_EQ(framework.log, std::vector<std::string>{"validate_arguments"});
    std::vector<unsigned> errors;
    // Takes messages of every type, so a successful run must be silent altogether.
    for (const auto& record : capture.messages()) errors.push_back(record.id);
    EXPECT_EQ(errors, c.error_ids);
    if (c.exit_code == 0) {
      const std::vector<std::string> expected = {"--exclude_pr_subblocks", "a b", "[set ::pwned 1]", "{"};
      EXPECT_EQ(list_elements(framework.get_tcl_interpreter(), "seen"), expected);
      EXPECT_EQ(framework.get_tcl_interpreter().get_variable("pwned"), "");
    }
  }
}

// Where a failed script's message places the error, read from Tcl's errorInfo.
TEST(KexeTclErrorPlace, NamesTheInnermostFileFrameAndItsProcedure) {
  // Tcl writes errorInfo from the inside out, so the first file frame is the innermost. If it is
  // the script itself, a line number is enough; another file is named, as in lib.tcl:2. A
  // procedure frame before it is added with its own line. A cut-off frame or none gives an empty
  // text.
  const struct {
    const char* info;
    const char* place;
  } cases[] = {
      {"oops\n    while executing\n\"error oops\"\n    (file \"s.tcl\" line 4)", "line 4: "},
      {"oops\n    while executing\n\"error oops\"\n    (file \"lib.tcl\" line 2)\n    invoked from within\n"
       "\"source lib.tcl\"\n    (file \"s.tcl\" line 9)",
       "lib.tcl:2: "},
      {"oops\n    while executing\n\"error oops\"\n    (procedure \"p\" line 3)\n    invoked from within\n\"p\"\n"
       "    (file \"s.tcl\" line 7)",
       "line 7: in procedure p line 3: "},
      {"oops\n    while executing\n\"error oops\"", ""},
      {"(file \"s.tcl\" line", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::kexe_tcl_error_place(c.info, "s.tcl"), c.place) << c.info;
}
