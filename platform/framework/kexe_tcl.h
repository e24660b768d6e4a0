// The Tcl interpreter in which the framework sources its Tcl-script actions.
//
// Usage: create a KEXE_TCL_INTERPRETER, then source_script(path, args): the script runs with the
// globals argv0 (the path), argc and argv (a proper Tcl list built element by element), so an argument
// reaches the script exactly as given, whatever spaces, braces, brackets or dollar signs it holds.
// Arguments are never pasted into script text. A script's `exit` ends the script, not the process.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct Tcl_Interp;

namespace platform {

// What a sourced script or an evaluation gave.
struct KEXE_TCL_RESULT {
  bool ok = false;           // TCL_OK, or `exit` with code 0
  std::string result;        // the interpreter's result (the error text on failure)
  std::string error_info;    // the Tcl stack trace on failure
  bool exit_called = false;  // the script called `exit`
  int exit_code = 0;         // the code it gave
};

class KEXE_TCL_INTERPRETER {
 public:
  KEXE_TCL_INTERPRETER();
  ~KEXE_TCL_INTERPRETER();
  KEXE_TCL_INTERPRETER(const KEXE_TCL_INTERPRETER&) = delete;
  KEXE_TCL_INTERPRETER& operator=(const KEXE_TCL_INTERPRETER&) = delete;

  Tcl_Interp* get() const { return m_interp; }
  // Whether Tcl's own start-up script (its library) was found; core commands work either way.
  bool has_library() const { return m_has_library; }

  // Sets the global `name` to the list of `values`, built with Tcl's list objects.
  void set_list_variable(const char* name, const std::vector<std::string>& values);
  // The global `name` as text; empty when unset.
  std::string get_variable(const char* name) const;

  // Sources the script file with argv0, argc and argv set from `path` and `args`.
  KEXE_TCL_RESULT source_script(const std::string& path, const std::vector<std::string>& args);
  // Evaluates program text that the caller wrote (never text built from user input).
  KEXE_TCL_RESULT eval_trusted(const std::string& script);

 private:
  KEXE_TCL_RESULT finish(int status);

  Tcl_Interp* m_interp = nullptr;
  bool m_has_library = false;
  std::pair<bool, int> m_exit_pair{false, 0};  // set by the script-level `exit`: called, code
};

}  // namespace platform
