// Tcl command support: package set-up in the loading interpreter (namespace, export), the quoting
// of texts for double-quoted words, calls by argument vector and error lines that never read the
// text as a format.
#include <gtest/gtest.h>
#include <tcl.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/atcl_support.h"
#include "platform/framework/kexe_tcl.h"

namespace {

// objv[0] is the command's own name, so the list starts one word later and holds objc - 1
// elements. Returning a real list keeps the word borders visible: for `echo a {b c}` the result is
// two elements, printed as "a {b c}". The new list has no other owner, and the interpreter takes
// it over as its result.
int echo_command(void*, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  Tcl_Obj* list = Tcl_NewListObj(objc - 1, objv + 1);
  Tcl_SetObjResult(interp, list);
  return TCL_OK;
}

// Two names share one function, which lets the tests count names without a second command. The row
// of nulls ends the table.
constexpr ATCL_CALLBACK kCallbacks[] = {{echo_command, "echo", 0}, {echo_command, "echo2", 0}, {nullptr, nullptr, 0}};

// Set-up is a sequence of begin, register and end, and the status of the whole comes only from the
// end call. All three work on the interpreter of the enclosing loading scope.
TEST(AtclPackage, CommandsLiveInTheirNamespaceAndAreExported) {
  platform::KEXE_TCL_INTERPRETER tcl;
  {
    ATCL_LOADING_SCOPE scope(tcl.get());
    EXPECT_EQ(atcl_get_interpreter(), tcl.get());
    atcl_begin_package_setup("::acme::tools", "1.0", nullptr, nullptr, false);
    atcl_register_callbacks(kCallbacks);
    ASSERT_EQ(atcl_end_package_setup(), TCL_OK);
  }
  // The loading interpreter is known only inside the scope; the commands created there stay in the
  // interpreter afterwards.
  EXPECT_EQ(atcl_get_interpreter(), nullptr);
  // Tcl promises no order for `info commands`, so the names are sorted before the comparison.
  EXPECT_EQ(tcl.eval_trusted("lsort [info commands ::acme::tools::*]").result, "::acme::tools::echo ::acme::tools::echo2");
  EXPECT_EQ(tcl.eval_trusted("namespace eval ::acme::tools {lsort [namespace export]}").result, "echo echo2");
  // Creation puts nothing into the global namespace. The short name works only after the import
  // below, which in turn needs the export.
  EXPECT_EQ(tcl.eval_trusted("info commands echo").result, "");
  EXPECT_EQ(tcl.eval_trusted("namespace import ::acme::tools::echo; echo a {b c}").result, "a {b c}");
}

// With no loading scope there is no interpreter to create commands in. begin and register stay
// silent about that, and the end call reports it.
TEST(AtclPackage, SetUpWithoutAnInterpreterCreatesNothing) {
  atcl_begin_package_setup("::acme::none", "1.0", nullptr, nullptr, false);
  atcl_register_callbacks(kCallbacks);
  EXPECT_EQ(atcl_end_package_setup(), TCL_ERROR);
  // The refused set-up leaves nothing behind for the next package.
  platform::KEXE_TCL_INTERPRETER tcl;
  ATCL_LOADING_SCOPE scope(tcl.get());
  atcl_begin_package_setup("::acme::next", "1.0", nullptr, nullptr, false);
  ASSERT_EQ(atcl_end_package_setup(), TCL_OK);
  // If the echo commands of the refused package were still waiting, they would turn up in this
  // namespace.
  EXPECT_EQ(tcl.eval_trusted("info commands ::acme::next::*").result, "");
}

// A package name has to start at the global namespace, as "::acme::tools" does. The reason is left
// as the interpreter's result.
TEST(AtclPackage, RelativePackageNameIsRefusedWithAReason) {
  platform::KEXE_TCL_INTERPRETER tcl;
  ATCL_LOADING_SCOPE scope(tcl.get());
  atcl_begin_package_setup("acme", "1.0", nullptr, nullptr, false);
  atcl_register_callbacks(kCallbacks);
  EXPECT_EQ(atcl_end_package_setup(), TCL_ERROR);
  EXPECT_STREQ(Tcl_GetStringResult(tcl.get()), "package \"acme\" is no absolute namespace name");
}

// Texts that would run commands, read variables or end the word if pasted into script text.
const std::vector<std::string> kHostileTexts = {
    "[exit 3]", "$x", "a;b", "{", "}", "{a b}", "\"", "a b\tc", "back\\slash", "\\", "line\nbreak",
    "nul\x01", "\x7f", "x\\n", "[list]$y\"}{", "",
};

// Tcl still substitutes variables, commands and backslashes inside double quotes, so pasting a raw
// text such as "[exit 3]" would run it. The transformed text has to survive exactly one such parse
// and come out as the original.
TEST(AtclEval, TransformedTextsReadBackExactlyInsideDoubleQuotes) {
  platform::KEXE_TCL_INTERPRETER tcl;
  Tcl_Interp* interp = tcl.get();
  for (const std::string& text : kHostileTexts) {
    const std::string script = "set ::got \"" + atcl_transform_string(text) + "\"";
    ASSERT_EQ(atcl_tcl_eval(interp, script, true), TCL_OK) << script << ": " << Tcl_GetStringResult(interp);
    // The value is read from the variable and not from the script's result, so it is what a later
    // command would really see.
    EXPECT_EQ(tcl.get_variable("got"), text) << script;
  }
}

// The counterpart to quoting: each string is handed over as one finished word and Tcl parses no
// script, so the texts need no transformation.
TEST(AtclEval, ArgumentVectorsReachTheCommandUnchanged) {
  platform::KEXE_TCL_INTERPRETER tcl;
  Tcl_Interp* interp = tcl.get();
  Tcl_CreateObjCommand(interp, "echo", reinterpret_cast<Tcl_ObjCmdProc*>(echo_command), nullptr, nullptr);
  std::vector<std::string> words = {"echo"};
  words.insert(words.end(), kHostileTexts.begin(), kHostileTexts.end());
  ASSERT_EQ(atcl_tcl_eval_objv(interp, words), TCL_OK) << Tcl_GetStringResult(interp);
  Tcl_Obj* result = Tcl_GetObjResult(interp);
  int count = 0;
  ASSERT_EQ(Tcl_ListObjLength(interp, result, &count), TCL_OK);
  // Stops the test on a wrong count, as the loop below uses the same index for both lists.
  ASSERT_EQ(count, static_cast<int>(kHostileTexts.size()));
  for (int i = 0; i < count; ++i) {
    // Tcl_ListObjIndex lends the element without adding a reference, so it must not be released
    // here and stays valid only while the result does.
    Tcl_Obj* element = nullptr;
    Tcl_ListObjIndex(interp, result, i, &element);
    EXPECT_EQ(std::string(Tcl_GetString(element)), kHostileTexts[static_cast<size_t>(i)]);
  }
}

TEST(AtclEval, ErrorLinesAccumulateAndNeverReadTheTextAsAFormat) {
  platform::KEXE_TCL_INTERPRETER tcl;
  Tcl_Interp* interp = tcl.get();
  // The current result is shared with a variable: adding a line must not change the variable.
  ASSERT_EQ(atcl_tcl_eval(interp, "set ::v keep; set ::v", true), TCL_OK);
  // The argument replaces the one %s, and its own percent signs must come out as plain characters,
  // not be read in a second pass.
  atcl_error_msg_impl(interp, "ERROR: bad %s here.", "%s %n %d");
  atcl_error_msg_impl(interp, "%s", "second");
  atcl_error_msg_impl(interp, "no placeholder", "ignored");
  // Each call adds one line after the result already there, starting from "keep". A format without
  // a placeholder drops its argument.
  EXPECT_STREQ(Tcl_GetStringResult(interp), "keep\nERROR: bad %s %n %d here.\nsecond\nno placeholder");
  ASSERT_EQ(atcl_tcl_eval(interp, "set ::v", true), TCL_OK);
  // The result had shared its value with ::v, so the lines had to go to a copy.
  EXPECT_STREQ(Tcl_GetStringResult(interp), "keep");
}

// A command of one value option (-file), one switch (-all, optional) and one positional <name>.
constexpr int kFile = 10, kAll = 11, kName = 12;
// Gives the parser the names it puts into messages, such as "option -file needs a value".
// arg_resolve below goes the other way, and the two have to agree.
const char* arg_name(int value) {
  return value == kFile ? "file" : value == kAll ? "all" : value == kName ? "name" : "?";
}
// Takes the word without its dash. 0 means unknown, which is why the argument numbers must not be
// 0.
int arg_resolve(const char* text) {
  const std::string_view t(text);
  return t == "file" ? kFile : t == "all" ? kAll : t == "name" ? kName : t == "h" ? k_atcl_arg_h : 0;
}
// Each row holds the argument number, how many values it takes and its flags. Without the optional
// flag an argument is required, so -file and <name> must be given and -all need not be. The row
// starting with 0 ends the table.
constexpr ATCL_ARG_RECORD kArgs[] = {{kFile, 1, 0, {}}, {kAll, 0, k_atcl_arg_optional, {}},
                                     {kName, 1, k_atcl_arg_positional, {}}, {0, 0, 0, {}}};
constexpr ATCL_CMD_DEFINITION kCommand = {"tools", "cmd", arg_name, arg_resolve, kArgs, "Does one thing."};

// Options before the positional, "--" ending them (a later dash word is the positional), and each
// way a call is refused.
TEST(AtclArgs, OptionsPositionalsAndTheirErrors) {
  struct CASE {
    std::vector<std::string> words;
    int status;
    const char* file;  // null: not given
    bool all;
    const char* name;  // the positional, or the error text when refused
  };
  // The less obvious rows: "-x" after -file is taken as the value in spite of its dash; after a
  // first "--", a second one is an ordinary positional; "-name" is unknown, because a positional
  // cannot be given as an option even though arg_resolve knows the word.
  const CASE cases[] = {
      {{"-file", "f", "n"}, TCL_OK, "f", false, "n"},
      {{"n", "-all", "-file", "-x"}, TCL_OK, "-x", true, "n"},
      {{"-file", "f", "--", "-all"}, TCL_OK, "f", false, "-all"},
      {{"-file", "f", "-all", "--", "--"}, TCL_OK, "f", true, "--"},
      {{"-file", "f", "--", "-all", "x"}, TCL_ERROR, nullptr, false, "cmd: unexpected argument \"x\""},
      {{"-file", "f", "-bad", "n"}, TCL_ERROR, nullptr, false, "cmd: unknown option \"-bad\""},
      {{"-file", "f", "-all", "-all", "n"}, TCL_ERROR, nullptr, false, "cmd: option -all is given more than once"},
      {{"n", "-file"}, TCL_ERROR, nullptr, false, "cmd: option -file needs a value"},
      {{"-file", "f"}, TCL_ERROR, nullptr, false, "cmd: missing argument <name>"},
      {{"n"}, TCL_ERROR, nullptr, false, "cmd: missing option -file"},
      {{"-name", "n", "-file", "f"}, TCL_ERROR, nullptr, false, "cmd: unknown option \"-name\""},
  };
  platform::KEXE_TCL_INTERPRETER tcl;
  for (const CASE& c : cases) {
    std::vector<Tcl_Obj*> objv = {Tcl_NewStringObj("cmd", -1)};
    for (const std::string& w : c.words) objv.push_back(Tcl_NewStringObj(w.c_str(), -1));
    // New Tcl objects start with a count of zero. Holding a reference keeps them alive through the
    // call and the checks, until the matching release at the end of the loop.
    for (Tcl_Obj* o : objv) Tcl_IncrRefCount(o);
    ATCL_ARGS args;
    // Starts as true so that the check below proves the call writes it, also when it refuses the
    // words.
    bool help = true;
    const int status = args.process_tcl_command_arguments(kCommand, &help, tcl.get(), static_cast<int>(objv.size()),
                                                          objv.data());
    std::string trace;
    for (const std::string& w : c.words) trace += w + " ";
    SCOPED_TRACE(trace);
    EXPECT_EQ(status, c.status);
    EXPECT_FALSE(help);
    if (c.status == TCL_OK) {
      EXPECT_STREQ(args.get_one_arg_option(kFile), c.file);
      EXPECT_EQ(args.get_no_arg_option(kAll), c.all);
      EXPECT_STREQ(args.get_one_arg_pos_option(0), c.name);
      // Asking beyond the last positional gives null and no error.
      EXPECT_EQ(args.get_one_arg_pos_option(1), nullptr);
    } else {
      EXPECT_STREQ(Tcl_GetStringResult(tcl.get()), c.name);
    }
    for (Tcl_Obj* o : objv) Tcl_DecrRefCount(o);
  }
}

}  // namespace
