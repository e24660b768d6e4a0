// Registration of ::korvan::database_manager with Tcl, the argument parser of its commands and the
// command bodies.
#include "netshell/katm_tcl.h"

#include <tcl.h>

#include <mutex>
#include <string>

#include "netshell/katm_mif_update.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_project_files.h"
#include "platform/device/dmgr_utility.h"
#include "platform/messages/msg_internal_error.h"

namespace {

constexpr const char* kPackageName = "::korvan::database_manager";
constexpr const char* kPackageVersion = "1.0";

// The interpreter Dbm_Init is loading the package into; Tcl loads on the interpreter's own thread.
thread_local Tcl_Interp* t_loading_interp = nullptr;

void set_error(Tcl_Interp* interp, const std::string& text) {
  Tcl_SetObjResult(interp, Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
}

std::string usage_text(const ATCL_CMD_DEFINITION& def, bool long_help) {
  std::string text = std::string("Usage: ") + def.command + " [-h | -help | -long_help]";
  std::string positionals;
  for (const ATCL_ARG_RECORD* row = def.arguments; row->value != 0; ++row) {
    const std::string name = def.argument_name(row->value);
    if (row->flags & k_atcl_arg_positional) {
      positionals += " <" + name + ">";
      continue;
    }
    std::string word = "-" + name + (row->takes_value ? " <" + name + ">" : "");
    text += (row->flags & k_atcl_arg_optional) ? " [" + word + "]" : " " + word;
  }
  text += positionals;
  if (long_help) text += std::string("\n") + def.summary;
  return text;
}

int not_available(Tcl_Interp* interp, const char* command) {
  set_error(interp, std::string(command) + ": this command is not available yet");
  return TCL_ERROR;
}

// The shared frame of every command: parse, then run the body when parsing left nothing to do.
template <class BODY>
int run_command(KATM_DBM_COMMAND command, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], BODY body) {
  ATCL_ARGS args;
  bool help_shown = false;
  const int status = katm_parse_command_arguments(command, &args, &help_shown, interp, objc, objv);
  if (status != TCL_OK || help_shown) return status;
  return body(args);
}

int cmd_update_mif(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return run_command(KATM_DBM_COMMAND::UPDATE_MIF, interp, objc, objv, [&](const ATCL_ARGS&) {
    // The update works on the compiled design this process opened.
    KHD_ROOT& root = KHD_ROOT::get();
    if (!root.has_design("") || root.get_design("")->get_current_state() == nullptr ||
        DMGR_UTILITY::get_current_device() == nullptr) {
      set_error(interp, "update_mif: no compiled design is open in this process");
      return TCL_ERROR;
    }
    katm_update_mif();  // its messages tell the outcome
    return TCL_OK;
  });
}

int cmd_check_netlist_for_import_database(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return run_command(
      KATM_DBM_COMMAND::CHECK_NETLIST_FOR_IMPORT_DATABASE, interp, objc, objv,
      [&](const ATCL_ARGS&) { return not_available(interp, "check_netlist_for_import_database"); });
}

int cmd_is_database_compatible(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return run_command(
      KATM_DBM_COMMAND::IS_DATABASE_COMPATIBLE, interp, objc, objv, [&](const ATCL_ARGS& args) {
        const std::string file = args.get_one_arg_pos_option(0);
        const bool compatible = DBM_INFO::is_version_consistent(file, false, false) &&
                                DBM_INFO::get_version_index(file) == ver_get_current_version_index_number();
        Tcl_SetObjResult(interp, Tcl_NewIntObj(compatible ? 1 : 0));
        return TCL_OK;
      });
}

int cmd_read_message_file(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return run_command(KATM_DBM_COMMAND::READ_MESSAGE_FILE, interp, objc, objv,
                     [&](const ATCL_ARGS&) { return not_available(interp, "read_message_file"); });
}

struct ATCL_CALLBACK {
  Tcl_ObjCmdProc* callback;
  const char* name;
};

// In the order of KATM_DBM_COMMAND.
constexpr ATCL_CALLBACK kCallbacks[k_katm_dbm_command_count] = {
    {cmd_update_mif, "update_mif"},
    {cmd_check_netlist_for_import_database, "check_netlist_for_import_database"},
    {cmd_is_database_compatible, "is_database_compatible"},
    {cmd_read_message_file, "read_message_file"},
};

}  // namespace

int ATCL_ARGS::process_tcl_command_arguments(const ATCL_CMD_DEFINITION& def, bool* help_shown,
                                             Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  *help_shown = false;
  m_options.clear();
  m_positionals.clear();
  const std::string command = def.command;
  int positional_count = 0;
  for (const ATCL_ARG_RECORD* row = def.arguments; row->value != 0; ++row) {
    if (row->flags & k_atcl_arg_positional) ++positional_count;
  }
  bool options_ended = false;
  for (int i = 1; i < objc; ++i) {
    const char* text = Tcl_GetString(objv[i]);
    if (!options_ended && text[0] == '-') {
      if (std::string(text) == "--") {
        options_ended = true;
        continue;
      }
      const int value = def.resolver(text + 1);
      if (value == KATM_ARG_H || value == KATM_ARG_HELP || value == KATM_ARG_LONG_HELP) {
        set_error(interp, usage_text(def, value == KATM_ARG_LONG_HELP));
        *help_shown = true;
        return TCL_OK;
      }
      const ATCL_ARG_RECORD* row = def.arguments;
      while (row->value != 0 && (row->value != value || (row->flags & k_atcl_arg_positional))) ++row;
      if (value == KATM_ARG_NONE || value == KATM_ARG_EMPTY || row->value == 0) {
        set_error(interp, command + ": unknown option \"" + text + "\"");
        return TCL_ERROR;
      }
      const std::string name = def.argument_name(value);
      if (m_options.count(value) != 0) {
        set_error(interp, command + ": option -" + name + " is given more than once");
        return TCL_ERROR;
      }
      if (!row->takes_value) {
        m_options[value] = "";
        continue;
      }
      if (i + 1 >= objc) {
        set_error(interp, command + ": option -" + name + " needs a value");
        return TCL_ERROR;
      }
      m_options[value] = Tcl_GetString(objv[++i]);
      continue;
    }
    if (static_cast<int>(m_positionals.size()) >= positional_count) {
      set_error(interp, command + ": unexpected argument \"" + text + "\"");
      return TCL_ERROR;
    }
    m_positionals.emplace_back(text);
  }
  int index = 0;
  for (const ATCL_ARG_RECORD* row = def.arguments; row->value != 0; ++row) {
    const std::string name = def.argument_name(row->value);
    if (row->flags & k_atcl_arg_positional) {
      if (index++ >= static_cast<int>(m_positionals.size())) {
        set_error(interp, command + ": missing argument <" + name + ">");
        return TCL_ERROR;
      }
    } else if (!(row->flags & k_atcl_arg_optional) && m_options.count(row->value) == 0) {
      set_error(interp, command + ": missing option -" + name);
      return TCL_ERROR;
    }
  }
  return TCL_OK;
}

const char* ATCL_ARGS::get_one_arg_option(int value) const {
  auto it = m_options.find(value);
  return it == m_options.end() ? nullptr : it->second.c_str();
}

const char* ATCL_ARGS::get_one_arg_pos_option(int index) const {
  if (index < 0 || index >= static_cast<int>(m_positionals.size())) return nullptr;
  return m_positionals[index].c_str();
}

bool ATCL_ARGS::get_no_arg_option(int value) const {
  return m_options.count(value) != 0;
}

int katm_parse_command_arguments(KATM_DBM_COMMAND command, ATCL_ARGS* args, bool* help_shown,
                                 Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  KORVAN_ASSERT_MODULE(args != 0, "KATM");
  return args->process_tcl_command_arguments(katm_get_command_definition(command), help_shown, interp, objc,
                                             objv);
}

int katm_dbm_register_tcl() {
  Tcl_Interp* interp = t_loading_interp;
  if (interp == nullptr) {
    MSG_INTERNAL_ERROR::report("A Tcl interpreter must exist before registering ::korvan::database_manager!",
                               "KATM", "katm_tcl", __LINE__);
  }
  for (const ATCL_CALLBACK& entry : kCallbacks) {
    Tcl_CreateObjCommand(interp, entry.name, entry.callback, nullptr, nullptr);
  }
  return Tcl_PkgProvideEx(interp, kPackageName, kPackageVersion, nullptr);
}

void katm_dbm_unregister_tcl() {}

extern "C" int Dbm_Init(Tcl_Interp* interp) {
  Tcl_Interp* const previous = t_loading_interp;
  t_loading_interp = interp;
  const int status = katm_dbm_register_tcl();
  t_loading_interp = previous;
  return status;
}

extern "C" int Dbm_Unload(Tcl_Interp*, int) {
  return TCL_OK;
}

namespace platform {

void katm_dbm_attach(Tcl_Interp* interp) {
  static std::once_flag registered;
  std::call_once(registered, [] { Tcl_StaticPackage(nullptr, "Dbm", Dbm_Init, nullptr); });
  // Trusted text: no user input; `load {} Dbm` finds the static package registered above.
  Tcl_Eval(interp, "package ifneeded ::korvan::database_manager 1.0 [list load {} Dbm]");
  Tcl_ResetResult(interp);
}

}  // namespace platform
