// The framework's Tcl interpreter: creation, list-valued arguments and sourcing of script files.
#include "platform/framework/kexe_tcl.h"

#include <tcl.h>

#include <mutex>
#include <utility>

#include "platform/messages/msg_internal_error.h"

namespace platform {

namespace {

// Runs Tcl scripts in one interpreter and turns each outcome into a KEXE_TCL_RESULT. A run
// publishes argv0, argc and argv as globals, clears the exit pair, evaluates the file and hands
// the status to finish(). The replacement `exit` reports through that pair, so finish() consults
// it before it looks at the status. Globals set by one run are still there in the next, because
// the interpreter lives as long as its object.
constexpr const char* kExitRequested = "kexe: exit requested";

// Replaces Tcl's `exit`, which would end the whole process: the script stops with an error that
// finish() recognises, and the code is kept for the caller.
int exit_command(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  int code = 0;
  // objc counts the command word: 1 is `exit`, 2 is `exit 3`. Bad usage returns before the pair is
  // touched, so it stays an ordinary script error.
  if (objc > 2) {
    Tcl_WrongNumArgs(interp, 1, objv, "?returnCode?");
    return TCL_ERROR;
  }
  if (objc == 2 && Tcl_GetIntFromObj(interp, objv[1], &code) != TCL_OK) return TCL_ERROR;
  // The pair, not the error text, is what finish() tests, so a script that catches this error
  // still counts as having called `exit`.
  auto* state = static_cast<std::pair<bool, int>*>(data);
  state->first = true;
  state->second = code;
  Tcl_SetObjResult(interp, Tcl_NewStringObj(kExitRequested, -1));
  return TCL_ERROR;
}

}  // namespace

KEXE_TCL_INTERPRETER::KEXE_TCL_INTERPRETER() {
  static std::once_flag tcl_started;
  // Tcl_FindExecutable initialises the Tcl library and must precede the first interpreter; once
  // per process is enough.
  std::call_once(tcl_started, [] { Tcl_FindExecutable(nullptr); });
  m_interp = Tcl_CreateInterp();
  if (m_interp == nullptr)
    MSG_INTERNAL_ERROR::report("Tcl_CreateInterp() != NULL", "KEXE", "kexe_tcl", __LINE__);
  m_has_library = Tcl_Init(m_interp) == TCL_OK;
  Tcl_ResetResult(m_interp);
  // The command keeps the address of m_exit_pair, so the object must not move while the
  // interpreter lives.
  Tcl_CreateObjCommand(m_interp, "exit", exit_command, &m_exit_pair, nullptr);
}

KEXE_TCL_INTERPRETER::~KEXE_TCL_INTERPRETER() {
  if (m_interp) Tcl_DeleteInterp(m_interp);
}

void KEXE_TCL_INTERPRETER::set_list_variable(const char* name, const std::vector<std::string>& values) {
  Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
  for (const std::string& value : values) {
    Tcl_ListObjAppendElement(nullptr, list, Tcl_NewStringObj(value.data(), static_cast<int>(value.size())));
  }
  // Holding a reference across the call keeps the list valid, and the release frees it if the
  // variable did not take it.
  Tcl_IncrRefCount(list);
  Tcl_SetVar2Ex(m_interp, name, nullptr, list, TCL_GLOBAL_ONLY);
  Tcl_DecrRefCount(list);
}

std::string KEXE_TCL_INTERPRETER::get_variable(const char* name) const {
  const char* value = Tcl_GetVar2(m_interp, name, nullptr, TCL_GLOBAL_ONLY);
  return value ? value : "";
}

KEXE_TCL_RESULT KEXE_TCL_INTERPRETER::source_script(const std::string& path,
                                                    const std::vector<std::string>& args) {
  Tcl_Obj* argv0 = Tcl_NewStringObj(path.data(), static_cast<int>(path.size()));
  Tcl_IncrRefCount(argv0);
  Tcl_SetVar2Ex(m_interp, "argv0", nullptr, argv0, TCL_GLOBAL_ONLY);
  Tcl_DecrRefCount(argv0);
  Tcl_Obj* argc = Tcl_NewIntObj(static_cast<int>(args.size()));
  Tcl_IncrRefCount(argc);
  Tcl_SetVar2Ex(m_interp, "argc", nullptr, argc, TCL_GLOBAL_ONLY);
  Tcl_DecrRefCount(argc);
  set_list_variable("argv", args);
  // Without this reset an `exit` from an earlier run would be reported again.
  m_exit_pair = {false, 0};
  Tcl_ResetResult(m_interp);
  return finish(Tcl_EvalFile(m_interp, path.c_str()));
}

KEXE_TCL_RESULT KEXE_TCL_INTERPRETER::eval_trusted(const std::string& script) {
  m_exit_pair = {false, 0};
  Tcl_ResetResult(m_interp);
  return finish(Tcl_EvalEx(m_interp, script.data(), static_cast<int>(script.size()), TCL_EVAL_GLOBAL));
}

KEXE_TCL_RESULT KEXE_TCL_INTERPRETER::finish(int status) {
  KEXE_TCL_RESULT result;
  result.exit_called = m_exit_pair.first;
  result.exit_code = m_exit_pair.second;
  // `exit 3` gives ok false and the result "exit 3"; a plain `exit` gives ok true and an empty
  // result. error_info stays empty in both cases.
  if (result.exit_called) {
    // The script called `exit`: its code decides, and the marker text is not a result.
    (void)status;
    result.ok = result.exit_code == 0;
    if (!result.ok) result.result = "exit " + std::to_string(result.exit_code);
  } else {
    result.ok = status == TCL_OK || status == TCL_RETURN;
    result.result = Tcl_GetStringResult(m_interp);
    if (!result.ok) {
      if (status == TCL_BREAK || status == TCL_CONTINUE) {
        result.result = status == TCL_BREAK ? "invoked \"break\" outside of a loop"
                                            : "invoked \"continue\" outside of a loop";
      }
      // From this call's return options: the global errorInfo may be left over from an earlier error.
      Tcl_Obj* options = Tcl_GetReturnOptions(m_interp, status);
      Tcl_IncrRefCount(options);
      Tcl_Obj* key = Tcl_NewStringObj("-errorinfo", -1);
      Tcl_IncrRefCount(key);
      Tcl_Obj* info = nullptr;
      // `info` is borrowed from the dictionary, so its text is copied before the references are
      // dropped.
      if (Tcl_DictObjGet(nullptr, options, key, &info) == TCL_OK && info)
        result.error_info = Tcl_GetString(info);
      Tcl_DecrRefCount(key);
      Tcl_DecrRefCount(options);
      if (result.error_info.empty()) result.error_info = result.result;
    }
  }
  // Only now may the result be cleared, since its text has been copied out.
  Tcl_ResetResult(m_interp);
  return result;
}

}  // namespace platform
