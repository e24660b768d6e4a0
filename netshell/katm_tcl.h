// The Tcl package ::korvan::database_manager 1.0: its registration with Tcl (static package "Dbm")
// and its argument parsing.
#pragma once

// Overview
//   platform::katm_dbm_attach(interp) makes the package loadable in an interpreter; a script then
//   runs `package require ::korvan::database_manager`, which loads the static package through
//   Dbm_Init and creates the commands update_mif, check_netlist_for_import_database,
//   is_database_compatible and read_message_file in that interpreter.
//   Commands take their arguments as Tcl objects; ATCL_ARGS parses them against the command's table
//   (katm_tcl_args_auto.h). A command's body runs only when parsing returned TCL_OK and showed no help.
// Invariants
//   - katm_dbm_register_tcl registers into the interpreter Dbm_Init is loading into; calling it
//     outside Dbm_Init is an internal error (there is no interpreter to register into).

#include <map>
#include <string>
#include <vector>

#include "netshell/katm_tcl_args_auto.h"

struct Tcl_Interp;
struct Tcl_Obj;

extern "C" {
// Loads the package into `interp`; the status of providing it.
int Dbm_Init(Tcl_Interp* interp);
// Nothing to release: the commands go with their interpreter.
int Dbm_Unload(Tcl_Interp* interp, int flags);
}

// Creates the commands in the interpreter being loaded and provides the package at "1.0".
int katm_dbm_register_tcl();
void katm_dbm_unregister_tcl();

// The parsed arguments of one command call.
class ATCL_ARGS {
 public:
  // Parses objv[1..objc) against `def`. Help requests put the help text in the interpreter's result,
  // set *help_shown and return TCL_OK; argument errors put "<command>: <what is wrong>" there and
  // return TCL_ERROR.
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

// Parses one command's arguments; `args` must exist.
int katm_parse_command_arguments(KATM_DBM_COMMAND command, ATCL_ARGS* args, bool* help_shown,
                                 Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);

namespace platform {

// Makes ::korvan::database_manager loadable with `package require` in `interp`. Idempotent.
void katm_dbm_attach(Tcl_Interp* interp);

}  // namespace platform
