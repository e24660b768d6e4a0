// Registration of ::korvan::database_manager with Tcl and the bodies of its four commands.
//
// The loadable package library compiles this file against the Tcl stubs table (USE_TCL_STUBS);
// netshell links it against Tcl directly. Only the public Tcl API is used.
#include "netshell/katm_tcl.h"

#include <tcl.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <string>

#include "netshell/katm_cmd.h"
#include "netshell/katm_mif_update.h"
#include "netshell/katm_msg_factories.h"
#include "platform/base/gen_helpers.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_project_files.h"
#include "platform/device/dmgr_utility.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_report_file.h"

namespace {

// Builds the Tcl side of the package. Dbm_Init gets the interpreter ready and hands over to
// katm_dbm_register_tcl, which creates the commands and provides the package; katm_dbm_attach only
// arranges for that to happen on a later `package require`. Each public command goes through
// run_command, which parses the words and calls the command's body with the parsed arguments. The
// bodies share no state of their own: they work on the process's open design, a database file, a
// message file or a script procedure, and answer through the interpreter's result.
constexpr const char* kPackageName = "::korvan::database_manager";
constexpr const char* kPackageVersion = "1.0";
constexpr const char* kCheckProcedure = "_internal_check_netlist_for_import_database_internal_";
constexpr const char* kCheckCommand = "::korvan::database_manager::internal::check_netlist_for_import";

// Replaces whatever the interpreter's result held, so text still needed from the old result must
// be copied before this call.
void set_error(Tcl_Interp* interp, const std::string& text) {
  Tcl_SetObjResult(interp, Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
}

// The shared frame of every command: parse, then run the body when parsing left nothing to do.
template <class BODY>
int run_command(KATM_DBM_COMMAND command, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], BODY body) {
  ATCL_ARGS args;
  bool help_shown = false;
  const int status = katm_parse_command_arguments(command, &args, &help_shown, interp, objc, objv);
  // Showing help counts as success: the caller gets the parser's TCL_OK and the body never runs.
  if (status != TCL_OK || help_shown) return status;
  return body(args);
}

int cmd_update_mif(void*, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return run_command(KATM_DBM_COMMAND::UPDATE_MIF, interp, objc, objv, [&](const ATCL_ARGS&) {
    // The update works on the compiled design this process opened.
    KHD_ROOT& root = KHD_ROOT::get();
    // The order matters: has_design guards the get_design dereference, and a design without a
    // current state is refused like a missing one.
    if (!root.has_design("") || root.get_design("")->get_current_state() == nullptr ||
        DMGR_UTILITY::get_current_device() == nullptr) {
      set_error(interp, "update_mif: no compiled design is open in this process");
      return TCL_ERROR;
    }
    if (!katm_update_mif()) {
      set_error(interp, "update_mif: the memory-initialization update failed; its messages say why");
      return TCL_ERROR;
    }
    return TCL_OK;
  });
}

int cmd_check_netlist_for_import_database(void*, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  // The work is done by a script procedure, whose result and status become this command's own.
  // That procedure takes the revision first and then the project, while the internal command
  // kCheckCommand takes the project first; keep the two orders apart when changing either.
  return run_command(KATM_DBM_COMMAND::CHECK_NETLIST_FOR_IMPORT_DATABASE, interp, objc, objv,
                     [&](const ATCL_ARGS& args) {
                       const char* revision = args.get_one_arg_option(KATM_ARG_REVISION);
                       const char* project = args.get_one_arg_pos_option(0);
                       // One object per word: no name can run a command, whatever it holds.
                       return atcl_tcl_eval_objv(interp, {kCheckProcedure, revision ? revision : "",
                                                          project ? project : ""});
                     });
}

int cmd_is_database_compatible(void*, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return run_command(
      KATM_DBM_COMMAND::IS_DATABASE_COMPATIBLE, interp, objc, objv, [&](const ATCL_ARGS& args) {
        // A std::string can't be built from a null pointer, so this body relies on parsing having
        // supplied the file argument.
        const std::string file = args.get_one_arg_pos_option(0);
        // Both tests must hold, and the version index is fetched only for a file that passed the
        // consistency test. An incompatible file is an answer, 0 with TCL_OK, not a Tcl error.
        const bool compatible = DBM_INFO::is_version_consistent(file, false, false) &&
                                DBM_INFO::get_version_index(file) == ver_get_current_version_index_number();
        // A fresh object: the interpreter's current result may be shared with a variable.
        Tcl_SetObjResult(interp, Tcl_NewIntObj(compatible ? 1 : 0));
        return TCL_OK;
      });
}

// Pairs a word accepted in the types option with its message type. The lookup ignores case, so
// "WARNING" finds "Warning", and the order of the table has no bearing on the order of the counts.
struct TYPE_NAME {
  const char* text;
  MSG_POST_TYPE type;
};
constexpr TYPE_NAME kTypeNames[] = {{"Error", MSG_TYPE_ERROR},
                                    {"Info", MSG_TYPE_INFO},
                                    {"Warning", MSG_TYPE_WARNING},
                                    {"extra_info", MSG_TYPE_EXTRA_INFO},
                                    {"critical_warning", MSG_TYPE_CRITICAL_WARNING}};

// Help ids dropped when banners are disabled. The error-count lines are among them, so they are
// then neither posted nor counted.
constexpr const char* kBannerIds[] = {"IKEXE_SEPARATOR",           "IKEXE_START_BANNER_PRODUCT",
                                      "IKEXE_START_BANNER_COMMANDLINE", "IKEXE_START_BANNER_TCL_ARGS",
                                      "IKEXE_ERROR_COUNT",         "EKEXE_ERROR_COUNT"};

bool equal_no_case(const std::string& a, const char* b) {
  return gen_stricmp(a.c_str(), b) == 0;
}

// The counts in result order: info, extra info, warning, critical warning, error.
int count_slot(MSG_POST_TYPE type) {
  // The slot numbers index the counts array in read_message_file_body and fix the order of the
  // list a script receives. Changing one changes the command's result for its callers.
  switch (type) {
    case MSG_TYPE_INFO: return 0;
    case MSG_TYPE_EXTRA_INFO: return 1;
    case MSG_TYPE_WARNING: return 2;
    case MSG_TYPE_CRITICAL_WARNING: return 3;
    case MSG_TYPE_ERROR: return 4;
    default: return -1;
  }
}

// The %s takes the file name. Used both when the file can't be read and when it holds a message
// type that has no count slot.
constexpr const char* kBadFileFormat =
    "ERROR: The .kmsg file doesn't exist, isn't readable, or contains an incompatible format: %s. Specify a "
    "legal .kmsg file.";

// Checks all option values before opening the file, so a bad list or type name replays nothing. It
// then walks the messages once: each must pass the type, banner and help id filters, in that
// order, to be counted and, unless only counts are wanted, posted.
int read_message_file_body(Tcl_Interp* interp, const ATCL_ARGS& args) {
  const std::string file_name = args.get_one_arg_pos_option(0);
  const bool skip_banners = args.get_no_arg_option(KATM_ARG_DISABLE_ALL_BANNERS);
  const bool count_only = args.get_no_arg_option(KATM_ARG_GET_MESSAGE_COUNT);

  // A value that is no list would otherwise filter nothing, widening what is replayed: refuse it.
  std::vector<std::string> help_ids;
  std::vector<std::string> type_texts;
  for (const auto& [value, list] : {std::pair{KATM_ARG_HELP_IDS, &help_ids}, std::pair{KATM_ARG_TYPES, &type_texts}}) {
    if (!katm_tcl_split_list(interp, args.get_one_arg_option(value), list)) {
      // Copied first because the pointer belongs to the interpreter's result, which set_error
      // replaces.
      const std::string why = Tcl_GetStringResult(interp);
      set_error(interp, std::string("read_message_file: the value of -") + katm_get_argument_name(value) +
                            " is not a well-formed Tcl list: " + why);
      return TCL_ERROR;
    }
  }

  // The loop goes on after an illegal type, so that every bad word is reported in one call instead
  // of only the first.
  int status = TCL_OK;
  std::vector<MSG_POST_TYPE> types;
  for (const std::string& text : type_texts) {
    const auto it = std::find_if(std::begin(kTypeNames), std::end(kTypeNames),
                                 [&](const TYPE_NAME& name) { return equal_no_case(text, name.text); });
    if (it == std::end(kTypeNames)) {
      // Cleared only before the first complaint; clearing it on each pass would wipe the
      // complaints already made.
      if (status == TCL_OK) Tcl_ResetResult(interp);
      atcl_error_msg_impl(interp,
                          "ERROR: Illegal message type: %s. Specify \"info\", \"extra_info\", \"warning\", "
                          "\"critical_warning\", or \"error\".",
                          text.c_str());
      status = TCL_ERROR;
    } else {
      types.push_back(it->type);
    }
  }
  if (status != TCL_OK) return status;

  MSG_REPORT_FILE file("");
  file.set_file_name(file_name);
  if (!file.read_messages(nullptr)) {
    Tcl_ResetResult(interp);
    atcl_error_msg_impl(interp, kBadFileFormat, file_name.c_str());
    // The reader's reason is passed as an argument, not as the format, so a percent sign in it
    // stays plain text.
    atcl_error_msg_impl(interp, "%s", file.get_last_error().c_str());
    return TCL_ERROR;
  }

  std::array<int, 5> counts{};
  for (auto it = file.begin_messages(); it != file.end_messages(); ++it) {
    MSG_FILE_MSG& msg = **it;
    const std::string& help_id = msg.get_help_id();
    const MSG_POST_TYPE type = msg.get_real_type();
    // An empty type list means no filter. Naming a type twice changes nothing, since this only
    // asks whether the type is present.
    if (!types.empty() && std::find(types.begin(), types.end(), type) == types.end()) continue;
    if (skip_banners && std::any_of(std::begin(kBannerIds), std::end(kBannerIds),
                                    [&](const char* banner) { return equal_no_case(help_id, banner); })) {
      continue;
    }
    // With the ids A and B wanted, a message passes when its help id equals either one, ignoring
    // case; with no ids given, every message passes.
    if (!help_ids.empty() && std::none_of(help_ids.begin(), help_ids.end(), [&](const std::string& wanted) {
          return gen_stricmp(wanted.c_str(), help_id.c_str()) == 0;
        })) {
      continue;
    }
    const int slot = count_slot(type);
    // Must come before the counts are indexed, since -1 is no valid slot. Messages posted earlier
    // in the walk stay posted.
    if (slot < 0) {
      // The reader admits only the five types; a sixth would mean a format this build does not know.
      Tcl_ResetResult(interp);
      atcl_error_msg_impl(interp, kBadFileFormat, file_name.c_str());
      return TCL_ERROR;
    }
    // Counted whether or not it is posted, so a count-only call gives the same numbers as a full
    // replay with the same filters.
    ++counts[static_cast<size_t>(slot)];
    if (!count_only) msg.post();
  }

  // The list always has five elements, zeros included: two infos and one error give "2 0 0 0 1".
  Tcl_Obj* result = Tcl_NewListObj(0, nullptr);
  for (const int count : counts) Tcl_ListObjAppendElement(nullptr, result, Tcl_NewIntObj(count));
  Tcl_SetObjResult(interp, result);
  return TCL_OK;
}

int cmd_read_message_file(void*, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return run_command(KATM_DBM_COMMAND::READ_MESSAGE_FILE, interp, objc, objv,
                     [&](const ATCL_ARGS& args) { return read_message_file_body(interp, args); });
}

// ::korvan::database_manager::internal::check_netlist_for_import <project> <revision>: 1 or 0.
int cmd_check_netlist_for_import(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  // objc includes the command name itself, so 3 means a project and a revision.
  if (objc != 3) {
    Tcl_WrongNumArgs(interp, 1, objv, "project revision");
    return TCL_ERROR;
  }
  const bool passed = katm_check_netlist_for_import(Tcl_GetString(objv[1]), Tcl_GetString(objv[2]));
  Tcl_SetObjResult(interp, Tcl_NewIntObj(passed ? 1 : 0));
  return TCL_OK;
}

// The package's commands, in the order of the command table.
constexpr ATCL_CALLBACK kCallbacks[] = {
    {cmd_update_mif, "update_mif", 0},
    {cmd_check_netlist_for_import_database, "check_netlist_for_import_database", 0},
    {cmd_is_database_compatible, "is_database_compatible", 0},
    {cmd_read_message_file, "read_message_file", 0},
    {nullptr, nullptr, 0},
};

}  // namespace

int katm_parse_command_arguments(KATM_DBM_COMMAND command, ATCL_ARGS* args, bool* help_shown,
                                 Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  KORVAN_ASSERT_MODULE(args != 0, "KATM");
  return args->process_tcl_command_arguments(katm_get_command_definition(command), help_shown, interp, objc,
                                             objv);
}

// For "a {b c}" the list becomes the two strings "a" and "b c". On failure it stays empty, because
// it is cleared before the split.
bool katm_tcl_split_list(Tcl_Interp* interp, const char* text, std::vector<std::string>* list) {
  KORVAN_ASSERT_MODULE_TEXT(list != nullptr, "KATM", "string_vector != NULL");
  list->clear();
  if (text == nullptr || *text == '\0') return true;
  int count = 0;
  const char** elements = nullptr;
  if (Tcl_SplitList(interp, text, &count, &elements) != TCL_OK) return false;
  // The strings are copied before the block is freed. Tcl_SplitList puts the pointer array and the
  // element text in one allocation, so a single Tcl_Free releases both.
  list->assign(elements, elements + count);
  Tcl_Free(reinterpret_cast<char*>(elements));
  return true;
}

int katm_dbm_register_tcl() {
  Tcl_Interp* interp = atcl_get_interpreter();
  if (interp == nullptr) {
    MSG_INTERNAL_ERROR::report("A Tcl interpreter must exist before registering ::korvan::database_manager!",
                               "KATM", "katm_tcl", __LINE__);
  }
  atcl_begin_package_setup(kPackageName, kPackageVersion, nullptr, nullptr, false);
  atcl_register_callbacks(kCallbacks);
  if (atcl_end_package_setup() != TCL_OK) return TCL_ERROR;
  // Tcl_CreateNamespace returns null when the namespace already exists, so a second load into the
  // same interpreter is accepted if the lookup finds it. Only when both fail is it an error.
  if (Tcl_CreateNamespace(interp, "::korvan::database_manager::internal", nullptr, nullptr) == nullptr &&
      Tcl_FindNamespace(interp, "::korvan::database_manager::internal", nullptr, TCL_GLOBAL_ONLY) == nullptr) {
    return TCL_ERROR;
  }
  Tcl_CreateObjCommand(interp, kCheckCommand, cmd_check_netlist_for_import, nullptr, nullptr);
  katm_register_action_commands(interp);
  // Comes last, so that the package counts as present only once its commands have been created.
  return Tcl_PkgProvideEx(interp, kPackageName, kPackageVersion, nullptr);
}

void katm_dbm_unregister_tcl() {}

extern "C" int Dbm_Init(Tcl_Interp* interp) {
  if (interp == nullptr) return TCL_ERROR;
#ifdef USE_TCL_STUBS
  // With stubs, every Tcl call goes through a table that this call fills in, so it must precede
  // any other use of the Tcl API.
  if (Tcl_InitStubs(interp, "8.6", 0) == nullptr) return TCL_ERROR;
#endif
  // In a host that is not netshell, the message system starts here; in netshell both are done already.
  if (!msg_initialized.load()) msg_initialize();
  katm_register_messages();
  // Must stay alive across the next call: katm_dbm_register_tcl takes no interpreter but asks
  // atcl_get_interpreter() for the one being loaded.
  ATCL_LOADING_SCOPE scope(interp);
  const int status = katm_dbm_register_tcl();
  // A general reason is given only when the failing step left none, so a more exact message is not
  // overwritten.
  if (status != TCL_OK && *Tcl_GetStringResult(interp) == '\0') {
    set_error(interp, std::string("can't set up package ") + kPackageName);
  }
  return status;
}

extern "C" int Dbm_Unload(Tcl_Interp*, int) {
  return TCL_OK;
}

void katm_register_static_package() {
  static std::once_flag registered;
  // The flag is shared by the whole process, so the start-up call and later calls from
  // katm_dbm_attach register the package at most once between them.
  std::call_once(registered, [] {
    if (!atcl_is_dynamically_loading()) Tcl_StaticPackage(nullptr, "Dbm", Dbm_Init, nullptr);
  });
}

namespace platform {

void katm_dbm_attach(Tcl_Interp* interp) {
  // netshell registered the package at start-up; a test that links the program's parts without its
  // main gets it here.
  katm_register_static_package();
  // `load {} Dbm` finds the static package registered above; the check procedure's script follows.
  // The script's path is quoted as a list element, so no directory name can change the script.
  const std::string check_script = katm_get_tcl_internal_fullpath() + "/katm_dbm_check.tcl";
  Tcl_Obj* source = Tcl_NewListObj(0, nullptr);
  // Takes a reference of our own, so that Tcl_DecrRefCount below frees the list.
  Tcl_IncrRefCount(source);
  Tcl_ListObjAppendElement(nullptr, source, Tcl_NewStringObj("source", -1));
  Tcl_ListObjAppendElement(nullptr, source, Tcl_NewStringObj(check_script.data(), static_cast<int>(check_script.size())));
  // The list's string form does the quoting: a directory "my dir" gives `source {my
  // dir/katm_dbm_check.tcl}`. The text is copied into the script here, before the object that owns
  // it is released.
  const std::string script = std::string("load {} Dbm\n") + Tcl_GetString(source);
  Tcl_DecrRefCount(source);
  // This only stores the script; Tcl runs it when the package is first required. Attaching again
  // replaces the stored script for the same version.
  atcl_tcl_eval_objv(interp, {"package", "ifneeded", kPackageName, kPackageVersion, script});
  Tcl_ResetResult(interp);
}

}  // namespace platform
