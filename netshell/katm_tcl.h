// The Tcl package ::korvan::database_manager 1.0: its registration with Tcl (static package "Dbm" in
// netshell, the loadable library elsewhere), the argument parsing and the four command bodies.
#pragma once

// Overview
//   An interpreter gets the package with `package require ::korvan::database_manager`: in netshell
//   through platform::katm_dbm_attach (static package), in a stock tclsh through the library's
//   pkgIndex.tcl. Either way Dbm_Init creates, in the interpreter it is given,
//       ::korvan::database_manager::update_mif
//       ::korvan::database_manager::check_netlist_for_import_database
//       ::korvan::database_manager::is_database_compatible
//       ::korvan::database_manager::read_message_file
//   exported from their namespace, and the internal command
//   ::korvan::database_manager::internal::check_netlist_for_import, on which the script procedure
//   _internal_check_netlist_for_import_database_internal_ (scripts/katm_dbm_check.tcl) stands.
//   A command's body runs only when its arguments parsed (katm_tcl_args_auto.h) and no help was shown.
//
// Invariants
//   - No text from outside (file, project or revision names, list values) is ever evaluated as
//     script: the check procedure is called with one Tcl object per argument.
//   - Failures are TCL_ERROR with the reason in the interpreter's result; none ends the process.

#include <string>
#include <vector>

#include "netshell/katm_tcl_args_auto.h"

struct Tcl_Interp;
struct Tcl_Obj;

extern "C" {
// Loads the package into `interp`: TCL_OK, or TCL_ERROR with the reason in the interpreter's result.
__attribute__((visibility("default"))) int Dbm_Init(Tcl_Interp* interp);
// Nothing to release: the commands go with their interpreter.
__attribute__((visibility("default"))) int Dbm_Unload(Tcl_Interp* interp, int flags);
}

// Creates the commands in the interpreter being loaded (atcl_get_interpreter()) and provides the
// package at "1.0"; returns the Tcl status. Without an interpreter being loaded it is an internal
// error: only a package Init function may call it.
__attribute__((visibility("default"))) int katm_dbm_register_tcl();
__attribute__((visibility("default"))) void katm_dbm_unregister_tcl();

// Parses one command's arguments; `args` must exist.
int katm_parse_command_arguments(KATM_DBM_COMMAND command, ATCL_ARGS* args, bool* help_shown,
                                 Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);

// Splits a Tcl list value into `list` (emptied first). A null or empty text is the empty list. False
// when the text is no well-formed list; Tcl's reason is then in the interpreter's result.
bool katm_tcl_split_list(Tcl_Interp* interp, const char* text, std::vector<std::string>* list);

// The import check of a project revision's latest snapshot (the revision named: an empty name is
// refused): the project and revision open, the version index is this version's, the snapshot reads
// (part and device known) and its netlist is consistent (connections both ways, unique non-empty
// names without control characters). Posts one error per problem, or an info when it passes; true
// when it passes.
bool katm_check_netlist_for_import(const std::string& project, const std::string& revision);

// Creates the internal commands of the Tcl-script actions in ::korvan::database_manager::internal.
void katm_register_action_commands(Tcl_Interp* interp);

// Registers the static package "Dbm" (entry Dbm_Init, no interpreter, no safe entry) unless the
// command support loads packages dynamically; part of the program's start-up. Idempotent.
void katm_register_static_package();

namespace platform {

// Makes ::korvan::database_manager loadable with `package require` in `interp`. Idempotent.
void katm_dbm_attach(Tcl_Interp* interp);

}  // namespace platform
