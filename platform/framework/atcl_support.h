// Tcl command support: packages of commands with argument tables, the parser of a command's
// arguments, package set-up in the interpreter being loaded, and safe evaluation helpers.
#pragma once

// Overview
//   A package's Init function opens a loading scope for its interpreter and sets the package up:
//       ATCL_LOADING_SCOPE scope(interp);                       // atcl_get_interpreter() == interp
//       atcl_begin_package_setup("::acme::tools", "1.0", nullptr, nullptr, false);
//       atcl_register_callbacks(table);                         // ended by an all-zero record
//       if (atcl_end_package_setup() != TCL_OK) return TCL_ERROR;  // result says why
//   The commands are made as ::acme::tools::<name> and exported from that namespace.
//
//   A command parses its words with ATCL_ARGS against its ATCL_CMD_DEFINITION: options start with a
//   dash and may be abbreviated as the definition's resolver allows; positionals follow in table
//   order; "--" ends the options. -h, -help and -long_help put the usage in the result instead.
//
//   Scripts are never built from outside text: atcl_tcl_eval_objv calls a command with one Tcl
//   object per word. atcl_transform_string exists for the rare trusted script that must embed a text
//   inside a double-quoted word.
//
// Invariants
//   - Argument records end with a record whose value is 0; a definition's tables never change.
//   - Package set-up registers nothing outside its loading scope: without an interpreter,
//     atcl_end_package_setup fails and creates no command.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct Tcl_Interp;
struct Tcl_Obj;

// Whether this copy of the command support serves a package that a Tcl shell loads dynamically (a
// loadable module, built against the stubs table) rather than one linked into its program. A
// program registers its static packages at start-up only when this is false.
bool atcl_is_dynamically_loading();

// Flags of an argument record: positional arguments are given in record order without a dash; the
// optional options may be left out. An option with neither flag must be given.
inline constexpr std::int32_t k_atcl_arg_positional = 1;
inline constexpr std::int32_t k_atcl_arg_optional = 256;

// Argument values shared by every command: 1 "h", 2 "help", 3 "long_help".
inline constexpr int k_atcl_arg_h = 1;
inline constexpr int k_atcl_arg_help = 2;
inline constexpr int k_atcl_arg_long_help = 3;

// One argument of a command; the zero tail keeps records at 32 bytes like the tables they mirror.
struct ATCL_ARG_RECORD {
  std::int32_t value;
  std::int32_t takes_value;  // 1 or 0
  std::int32_t flags;
  char reserved[20];
};
static_assert(sizeof(ATCL_ARG_RECORD) == 32);

using ATCL_ARG_NAME_FUNCTION = const char* (*)(int value);
// Maps an argument text to its value: 0 for no argument of that name.
using ATCL_ARG_RESOLVER = int (*)(const char* text);

struct ATCL_CMD_DEFINITION {
  const char* package;  // the package's short name
  const char* command;
  ATCL_ARG_NAME_FUNCTION argument_name;
  ATCL_ARG_RESOLVER resolver;
  const ATCL_ARG_RECORD* arguments;  // ended by a record whose value is 0
  const char* summary;               // one line for -long_help
};

// The parsed arguments of one command call.
class ATCL_ARGS {
 public:
  // Parses objv[1..objc) against `def`. Help requests put the usage in the interpreter's result, set
  // *help_shown and return TCL_OK; argument errors put "<command>: <what is wrong>" there and return
  // TCL_ERROR.
  int process_tcl_command_arguments(const ATCL_CMD_DEFINITION& def, bool* help_shown, Tcl_Interp* interp,
                                    int objc, Tcl_Obj* const objv[]);

  // The value of an option that takes one; null when it was not given.
  const char* get_one_arg_option(int value) const;
  // The positional argument at `index` (in table order); null when missing.
  const char* get_one_arg_pos_option(int index) const;
  bool get_no_arg_option(int value) const;

 private:
  std::map<int, std::string> m_options;  // value -> given text ("" for options without a value)
  std::vector<std::string> m_positionals;
};

// The usage text of a command: "Usage: cmd [-h | -help | -long_help] ..." (and the summary line).
std::string atcl_usage_text(const ATCL_CMD_DEFINITION& def, bool long_help);

using ATCL_COMMAND_PROC = int (*)(void* client_data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);

// One command of a package: callback, name, and a reserved 0.
struct ATCL_CALLBACK {
  ATCL_COMMAND_PROC callback;
  const char* name;
  int reserved;
};

// Makes `interp` the interpreter that package set-up works on, for the scope's lifetime (on this
// thread; scopes nest).
class ATCL_LOADING_SCOPE {
 public:
  explicit ATCL_LOADING_SCOPE(Tcl_Interp* interp);
  ~ATCL_LOADING_SCOPE();
  ATCL_LOADING_SCOPE(const ATCL_LOADING_SCOPE&) = delete;
  ATCL_LOADING_SCOPE& operator=(const ATCL_LOADING_SCOPE&) = delete;

 private:
  Tcl_Interp* m_previous;
};

// The interpreter of the innermost loading scope on this thread, or null.
Tcl_Interp* atcl_get_interpreter();

// Package set-up: begin names the package (a namespace such as "::acme::tools") and its version; the
// two texts and the flag are reserved (null, null, false). register_callbacks adds commands;
// end_package_setup creates them in the loading scope's interpreter, exports them from the package's
// namespace and returns TCL_OK, or TCL_ERROR with the reason in the result (or without an
// interpreter).
void atcl_begin_package_setup(const char* package, const char* version, const char* reserved1,
                              const char* reserved2, bool reserved3);
void atcl_register_callbacks(const ATCL_CALLBACK* callbacks);
int atcl_end_package_setup();

// `text` made safe inside a double-quoted Tcl word: backslash, quote, dollar and brackets are
// escaped and control characters written as octal escapes, so the word reads back as `text`.
std::string atcl_transform_string(const std::string& text);

// Evaluates trusted script text (never text built from outside input) at global level when
// `global`; returns the Tcl status.
int atcl_tcl_eval(Tcl_Interp* interp, const std::string& script, bool global);
// Calls a command with one Tcl object per word, at global level: no word is ever parsed as script.
int atcl_tcl_eval_objv(Tcl_Interp* interp, const std::vector<std::string>& words);

// Adds an error line to the interpreter's result: `format` with its one "%s" replaced by `text`
// (the text is never read as a format). Lines of earlier calls in the same command stay.
void atcl_error_msg_impl(Tcl_Interp* interp, const char* format, const char* text);
