// The executable framework: the framework object that a program subclasses, the standard main that
// drives one run of it, the exit codes, and msg_exe_main, the message system's wrapper around a main.
//
// A run (kexe_standard_main): parse the command line against the tables (a mistake posts an error and
// ends with 1; --help prints the tables and ends with 0), fire the given options' callbacks (those of
// the framework's common options, --ini, first, then the others, each in command-line order, so that
// a switch holds for every action a callback runs), then call validate_arguments, create_facade,
// open_design and run_action in this order. The first step that answers false ends the run with 1;
// a run that posted an error ends with 1 even when every step answered true; otherwise the code is
// 0. In Tcl-script mode (-t) the script takes the place of the facade, design and run steps (see
// kexe_get_tcl_options).
//
// msg_exe_main(argc, argv, body) initialises the message system and returns the body's result; an
// exception escaping the body is fatal (2), an internal error ends with
// platform::internal_error_exit_code.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/framework/kexe_options.h"
#include "platform/framework/kexe_tcl.h"

// Process exit codes of a run.
enum KEXE_EXIT_CODE : int {
  KEXE_EXIT_SUCCESS = 0,
  KEXE_EXIT_ERROR = 1,  // errors were posted, a step answered false, or the command line was wrong
  KEXE_EXIT_FATAL = 2,  // a fatal error ended the run
};

class KEXE_FRAMEWORK {
 public:
  virtual ~KEXE_FRAMEWORK();

  // The steps of a run, called by kexe_standard_main in this order after the option callbacks.
  virtual bool validate_arguments() = 0;
  virtual bool create_facade() = 0;
  virtual bool open_design() = 0;
  virtual bool run_action() = 0;
  // Tcl-script mode only, after validate_arguments and before the script runs: the program may open
  // a project the script's arguments name (see set_project). False ends the run with 1.
  virtual bool prepare_script(const std::vector<std::string>& script_args) {
    (void)script_args;
    return true;
  }
  // How many positional arguments the program takes (the first is the project name).
  virtual size_t max_positional_arguments() const { return 1; }

  // What the command line gave; valid from the option callbacks on.
  const KEXE_PARSED_OPTIONS& get_parsed_options() const { return m_parsed; }
  // The first positional argument; empty when none was given or in Tcl-script mode.
  const std::string& get_project() const { return m_project; }
  // The revision given with -c (or --rev); empty when none was given.
  const std::string& get_cap() const { return m_revision; }
  bool is_tcl_mode() const { return m_tcl_mode; }
  void set_tcl_mode(bool on) { m_tcl_mode = on; }
  // The command line as one text, for logs only: ask get_parsed_options() what was given.
  const std::string& get_command_line() const { return m_command_line; }

  // Project assignments the command line adds for this run (variable, value text), in the order given;
  // the program applies them to the revision's settings once the project is open.
  void add_assignment(int variable, const std::string& value) { m_assignments.emplace_back(variable, value); }
  const std::vector<std::pair<int, std::string>>& get_added_assignments() const { return m_assignments; }
  void clear_added_assignments() { m_assignments.clear(); }

  // Queues one word for the next Tcl-script action.
  void tcl_add_to_args_list(const std::string& word) { m_tcl_args.push_back(word); }
  const std::vector<std::string>& get_tcl_args_list() const { return m_tcl_args; }
  void clear_tcl_args_list() { m_tcl_args.clear(); }
  // Sources the script with the queued words as its argv list, then clears the queue. A failing script
  // posts an error naming the script, the file and line of the failing command (from Tcl's
  // errorInfo) and its error text, or the code its `exit` gave; the result says whether it succeeded.
  bool tcl_source_script(const std::string& path);
  // The interpreter of the Tcl-script actions, created on first use.
  platform::KEXE_TCL_INTERPRETER& get_tcl_interpreter();

 protected:
  // The project a Tcl script works on, when the program's prepare_script finds one.
  void set_project(const std::string& project) { m_project = project; }

 private:
  friend int kexe_standard_main(KEXE_FRAMEWORK*, const KEXE_OPTION_DEFINITION* const*, int,
                                const char* const*);

  KEXE_PARSED_OPTIONS m_parsed;
  std::string m_project;
  std::string m_revision;
  std::string m_command_line;
  bool m_tcl_mode = false;
  std::vector<std::string> m_tcl_args;
  std::vector<std::pair<int, std::string>> m_assignments;
  std::unique_ptr<platform::KEXE_TCL_INTERPRETER> m_tcl;
};

// The executable framework's common options, which every program takes: --ini NAME=VALUE sets a
// switch (cfg_switches.h) for this run, over the settings file.
const KEXE_OPTION_DEFINITION* kexe_get_common_options();

// The command utility's common options: -c/--rev (the revision). Handed to the standard main by programs
// that open a project revision.
const KEXE_OPTION_DEFINITION* kcu_get_common_options();

// The framework's Tcl options: -t/--tcl_script <script> turns on Tcl mode; the standard main then calls
// validate_arguments and sources the script with the positional arguments (after any words the option
// callbacks queued) as its argv, in place of the facade, design and run steps.
const KEXE_OPTION_DEFINITION* kexe_get_tcl_options();

// Runs one program run on `framework` (see the file comment) and returns its exit code.
int kexe_standard_main(KEXE_FRAMEWORK* framework, const KEXE_OPTION_DEFINITION* const* tables, int argc,
                       const char* const* argv);

namespace platform {
// Where a Tcl errorInfo places the error: "line N: " for the innermost sourced-file frame when that
// file is `script`, else "file:N: ", followed by "in procedure P line M: " when the error arose in a
// procedure body; "" when it names no file.
std::string kexe_tcl_error_place(const std::string& error_info, const std::string& script);

// Thrown by a step to end the run as fatal (exit code 2) with its text on stderr.
class fatal_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
}  // namespace platform

using MSG_EXE_MAIN_BODY = int (*)(int argc, char** argv);

// Initialises the message system, runs `body` and returns its result (see the file comment).
int msg_exe_main(int argc, char** argv, MSG_EXE_MAIN_BODY body);
