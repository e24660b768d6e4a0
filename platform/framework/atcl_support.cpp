// Tcl command support: argument parsing against a command's tables, package set-up in the
// interpreter being loaded, and the evaluation and error helpers of command bodies.
//
// The loadable package library compiles this file again against the Tcl stubs table, so every Tcl
// call here must be one the stubs table offers (the public API).
#include "platform/framework/atcl_support.h"

#include <tcl.h>

#include <string_view>

namespace {

// The interpreter a package is being loaded into; Tcl loads packages on the interpreter's own thread.
thread_local Tcl_Interp* t_loading_interp = nullptr;

// The package being set up on this thread (between begin and end).
struct PACKAGE_SETUP {
  std::string package;
  std::string version;
  std::vector<ATCL_CALLBACK> callbacks;
};
thread_local PACKAGE_SETUP t_setup;

void set_result(Tcl_Interp* interp, const std::string& text) {
  Tcl_SetObjResult(interp, Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
}

// Each created command carries its own callback as client data, so one trampoline serves them all.
int call_command(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  // The callback receives null as its own client data, because that slot is taken up by the
  // function pointer.
  return reinterpret_cast<ATCL_COMMAND_PROC>(data)(nullptr, interp, objc, objv);
}

}  // namespace

std::string atcl_usage_text(const ATCL_CMD_DEFINITION& def, bool long_help) {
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
  if (long_help && def.summary != nullptr) text += std::string("\n") + def.summary;
  return text;
}

int ATCL_ARGS::process_tcl_command_arguments(const ATCL_CMD_DEFINITION& def, bool* help_shown,
                                             Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  *help_shown = false;
  // Results of an earlier call are dropped, so one object can parse several commands in turn.
  m_options.clear();
  m_positionals.clear();
  const std::string command = def.command;
  int positional_count = 0;
  for (const ATCL_ARG_RECORD* row = def.arguments; row->value != 0; ++row) {
    if (row->flags & k_atcl_arg_positional) ++positional_count;
  }
  bool options_ended = false;
  // Word 0 is the command's own name.
  for (int i = 1; i < objc; ++i) {
    const char* text = Tcl_GetString(objv[i]);
    // Any word with a leading dash counts as an option, "-5" included; such a positional has to
    // come after "--".
    if (!options_ended && text[0] == '-') {
      if (std::string_view(text) == "--") {
        options_ended = true;
        continue;
      }
      const int value = def.resolver(text + 1);
      // Help wins over everything not yet looked at: later words are not checked and missing
      // arguments are not reported. An error in an earlier word has already returned.
      if (value == k_atcl_arg_h || value == k_atcl_arg_help || value == k_atcl_arg_long_help) {
        set_result(interp, atcl_usage_text(def, value == k_atcl_arg_long_help));
        *help_shown = true;
        return TCL_OK;
      }
      // Positional rows are skipped, so a positional's name cannot be given as an option. The
      // search then stops on the end record, which is reported as an unknown option.
      const ATCL_ARG_RECORD* row = def.arguments;
      while (row->value != 0 && (row->value != value || (row->flags & k_atcl_arg_positional))) ++row;
      if (value == 0 || row->value == 0) {
        set_result(interp, command + ": unknown option \"" + text + "\"");
        return TCL_ERROR;
      }
      const std::string name = def.argument_name(value);
      // The key is the resolved value, so an abbreviation and the full name count as the same
      // option.
      if (m_options.count(value) != 0) {
        set_result(interp, command + ": option -" + name + " is given more than once");
        return TCL_ERROR;
      }
      if (!row->takes_value) {
        m_options[value] = "";
        continue;
      }
      if (i + 1 >= objc) {
        set_result(interp, command + ": option -" + name + " needs a value");
        return TCL_ERROR;
      }
      // The next word is taken as it stands, even with a leading dash: "-name -5" stores "-5", and
      // a "--" here does not end the options.
      m_options[value] = Tcl_GetString(objv[++i]);
      continue;
    }
    if (static_cast<int>(m_positionals.size()) >= positional_count) {
      set_result(interp, command + ": unexpected argument \"" + text + "\"");
      return TCL_ERROR;
    }
    m_positionals.emplace_back(text);
  }
  // The second pass finds what is missing, which is known only once all words are read. With two
  // positional rows and one word given, the second row compares 1 >= 1 and is the one reported.
  int index = 0;
  for (const ATCL_ARG_RECORD* row = def.arguments; row->value != 0; ++row) {
    const std::string name = def.argument_name(row->value);
    if (row->flags & k_atcl_arg_positional) {
      if (index++ >= static_cast<int>(m_positionals.size())) {
        set_result(interp, command + ": missing argument <" + name + ">");
        return TCL_ERROR;
      }
    } else if (!(row->flags & k_atcl_arg_optional) && m_options.count(row->value) == 0) {
      set_result(interp, command + ": missing option -" + name);
      return TCL_ERROR;
    }
  }
  return TCL_OK;
}

// The pointer belongs to this object and is good until the next parse or its destruction. An
// option that takes no value gives "" when present, not null.
const char* ATCL_ARGS::get_one_arg_option(int value) const {
  auto it = m_options.find(value);
  return it == m_options.end() ? nullptr : it->second.c_str();
}

const char* ATCL_ARGS::get_one_arg_pos_option(int index) const {
  if (index < 0 || index >= static_cast<int>(m_positionals.size())) return nullptr;
  return m_positionals[static_cast<size_t>(index)].c_str();
}

// Tells only whether the option was given, so it also works for options that take a value.
bool ATCL_ARGS::get_no_arg_option(int value) const {
  return m_options.count(value) != 0;
}

// Scopes must end in the reverse order of their start, since each puts back the interpreter it
// found.
ATCL_LOADING_SCOPE::ATCL_LOADING_SCOPE(Tcl_Interp* interp) : m_previous(t_loading_interp) {
  t_loading_interp = interp;
}

ATCL_LOADING_SCOPE::~ATCL_LOADING_SCOPE() {
  t_loading_interp = m_previous;
}

Tcl_Interp* atcl_get_interpreter() {
  return t_loading_interp;
}

void atcl_begin_package_setup(const char* package, const char* version, const char*, const char*, bool) {
  // Replaces the whole set-up, so callbacks left by a begin without an end are dropped. A null
  // package becomes "", which atcl_end_package_setup refuses.
  t_setup = PACKAGE_SETUP{package != nullptr ? package : "", version != nullptr ? version : "", {}};
}

void atcl_register_callbacks(const ATCL_CALLBACK* callbacks) {
  for (const ATCL_CALLBACK* entry = callbacks; entry != nullptr && entry->callback != nullptr; ++entry) {
    // The record is copied but its name is still the caller's text, which must stay valid until
    // the package set-up ends.
    t_setup.callbacks.push_back(*entry);
  }
}

int atcl_end_package_setup() {
  // Emptied before any check, so every return below leaves nothing behind for the next package on
  // this thread.
  PACKAGE_SETUP setup = std::move(t_setup);
  t_setup = PACKAGE_SETUP{};
  Tcl_Interp* interp = atcl_get_interpreter();
  if (interp == nullptr) return TCL_ERROR;
  // rfind with position 0 matches only at the start. The size test refuses a bare "::", which
  // would mean the global namespace.
  if (setup.package.rfind("::", 0) != 0 || setup.package.size() <= 2) {
    set_result(interp, "package \"" + setup.package + "\" is no absolute namespace name");
    return TCL_ERROR;
  }
  // Looked up first because Tcl refuses to create a namespace that exists; a package can thus add
  // commands to one already there.
  Tcl_Namespace* ns = Tcl_FindNamespace(interp, setup.package.c_str(), nullptr, TCL_GLOBAL_ONLY);
  if (ns == nullptr) ns = Tcl_CreateNamespace(interp, setup.package.c_str(), nullptr, nullptr);
  if (ns == nullptr) return TCL_ERROR;  // Tcl left the reason in the result
  for (const ATCL_CALLBACK& entry : setup.callbacks) {
    const std::string name = setup.package + "::" + entry.name;
    // No delete procedure is needed, as the client data is a function's address and owns nothing.
    Tcl_CreateObjCommand(interp, name.c_str(), call_command, reinterpret_cast<ClientData>(entry.callback),
                         nullptr);
    // The 0 keeps the namespace's earlier exports. On failure, the commands created so far stay in
    // the interpreter.
    if (Tcl_Export(interp, ns, entry.name, 0) != TCL_OK) return TCL_ERROR;
  }
  return TCL_OK;
}

std::string atcl_transform_string(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters;
    // as unsigned they reach the last branch and UTF-8 text stays unchanged.
    const auto byte = static_cast<unsigned char>(c);
    // Left bare, these would start a substitution or end the quoted word. Braces have no special
    // meaning inside double quotes.
    if (c == '\\' || c == '"' || c == '$' || c == '[' || c == ']') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7f) {
      // Three octal digits always: a shorter escape would take a following digit into it.
      out += '\\';
      // The byte is split into 2, 3 and 3 bits: a newline, 0x0a, gives 0, 1, 2 and is written
      // \012, and 0x7f gives \177.
      out += static_cast<char>('0' + (byte >> 6));
      out += static_cast<char>('0' + ((byte >> 3) & 7));
      out += static_cast<char>('0' + (byte & 7));
    } else {
      out += c;
    }
  }
  return out;
}

int atcl_tcl_eval(Tcl_Interp* interp, const std::string& script, bool global) {
  // Without the global flag, the script sees the variables of the procedure that is running.
  return Tcl_EvalEx(interp, script.data(), static_cast<int>(script.size()), global ? TCL_EVAL_GLOBAL : 0);
}

int atcl_tcl_eval_objv(Tcl_Interp* interp, const std::vector<std::string>& words) {
  std::vector<Tcl_Obj*> objs;
  objs.reserve(words.size());
  for (const std::string& word : words) {
    Tcl_Obj* obj = Tcl_NewStringObj(word.data(), static_cast<int>(word.size()));
    // New objects start with a count of 0; the reference taken here keeps each word alive through
    // the call, and the release afterwards balances it.
    Tcl_IncrRefCount(obj);
    objs.push_back(obj);
  }
  const int status = Tcl_EvalObjv(interp, static_cast<int>(objs.size()), objs.data(), TCL_EVAL_GLOBAL);
  for (Tcl_Obj* obj : objs) Tcl_DecrRefCount(obj);
  return status;
}

void atcl_error_msg_impl(Tcl_Interp* interp, const char* format, const char* text) {
  const std::string_view pattern = format != nullptr ? format : "%s";
  std::string line;
  // Plain text replacement, with no printf involved: other percent signs and a second "%s" are
  // copied as they are.
  const size_t at = pattern.find("%s");
  if (at == std::string_view::npos) {
    line.assign(pattern);
  } else {
    line.assign(pattern.substr(0, at));
    line += text != nullptr ? text : "";
    line.append(pattern.substr(at + 2));
  }
  // A shared result object must not be changed in place: the line goes into a fresh copy.
  Tcl_Obj* result = Tcl_DuplicateObj(Tcl_GetObjResult(interp));
  // Held while it is edited; the interpreter takes its own reference below, before this one is
  // released.
  Tcl_IncrRefCount(result);
  int length = 0;
  Tcl_GetStringFromObj(result, &length);
  // The newline goes only between lines: an empty result becomes "b", and a result "a" becomes
  // "a", newline, "b".
  if (length > 0) Tcl_AppendToObj(result, "\n", 1);
  Tcl_AppendToObj(result, line.data(), static_cast<int>(line.size()));
  Tcl_SetObjResult(interp, result);
  Tcl_DecrRefCount(result);
}

// Settled when this source is compiled, so the copy in the loadable library and the one linked
// into a program can answer differently.
bool atcl_is_dynamically_loading() {
#ifdef USE_TCL_STUBS
  return true;
#else
  return false;
#endif
}
