// The framework object's shared parts, the standard main's sequence of a run and msg_exe_main.
#include "platform/framework/kexe_framework.h"

#include <cstdio>
#include <exception>
#include <iterator>
#include <new>
#include <string>
#include <string_view>

#include "platform/base/cfg_switches.h"
#include "platform/base/gen_helpers.h"
#include "platform/framework/kexe_messages.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_sink.h"

namespace {

constexpr KEXE_OPTION_DEFINITION kCommonOptions[] = {
    {.name = "c",
     .value_label = "revision",
     .kind = KEXE_OPTION_STRING,
     .help_id = "REVISION_ID",
     .help_text = "The revision of the project to open."},
    {.name = "rev",
     .alias_of = "c",
     .value_label = "revision",
     .kind = KEXE_OPTION_STRING,
     .help_id = "REVISION_ID"},
    {},
};

// --ini NAME=VALUE: the switch holds VALUE for the rest of the run.
bool set_ini_switch(KEXE_FRAMEWORK*, const char* value) {
  const std::string text = value != nullptr ? value : "";
  const size_t eq = text.find('=');
  const std::string name = eq == std::string::npos ? text : text.substr(0, eq);
  if (name.empty() || name.find_first_of(" \t") != std::string::npos) {
    platform::kexe_post(EKEXE_BAD_OPTION_VALUE, {kexe_option_word("ini"), "NAME=VALUE", text});
    return false;
  }
  // A bare name means "on", as in the settings file.
  const std::string switch_value = eq == std::string::npos ? std::string("on") : text.substr(eq + 1);
  platform::cfg_set_override(name, switch_value);
  // The debug channels were set up from the settings before the options were read: the ones asked
  // for here open now.
  if (gen_stricmp(name.c_str(), "msg_debug") == 0) platform::msg_debug_configure(switch_value);
  return true;
}

constexpr KEXE_OPTION_DEFINITION kExeCommonOptions[] = {
    {.name = "ini",
     .value_label = "name=value",
     .kind = KEXE_OPTION_STRING,
     .callback = set_ini_switch,
     .help_id = "INI_ID",
     .help_text = "Set a switch for this run (a bare name means on), over the settings file."},
    {},
};

bool enter_tcl_mode(KEXE_FRAMEWORK* framework, const char*) {
  if (framework) framework->set_tcl_mode(true);
  return true;
}

constexpr KEXE_OPTION_DEFINITION kTclOptions[] = {
    {.name = "t",
     .value_label = "script",
     .kind = KEXE_OPTION_FILE,
     .callback = enter_tcl_mode,
     .help_id = "TCL_SCRIPT_ID",
     .help_text = "Source the Tcl script instead of running an action; the arguments go to its argv."},
    {.name = "tcl_script",
     .alias_of = "t",
     .value_label = "script",
     .kind = KEXE_OPTION_FILE,
     .callback = enter_tcl_mode,
     .help_id = "TCL_SCRIPT_ID"},
    {},
};

void print_fatal(const char* text) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", text);
  std::fflush(stderr);
}

}  // namespace

std::string platform::kexe_tcl_error_place(const std::string& error_info, const std::string& script) {
  // Tcl writes one frame per level, innermost first: '(file "x.tcl" line 3)' for a sourced file and
  // '(procedure "p" line 2)' for a procedure body.
  const auto frame = [&](const std::string& head, size_t from, std::string* name, std::string* line) {
    const size_t at = error_info.find(head, from);
    if (at == std::string::npos) return std::string::npos;
    const size_t name_end = error_info.find("\" line ", at + head.size());
    const size_t close = name_end == std::string::npos ? name_end : error_info.find(')', name_end);
    if (close == std::string::npos) return std::string::npos;
    *name = error_info.substr(at + head.size(), name_end - at - head.size());
    *line = error_info.substr(name_end + 7, close - name_end - 7);
    return at;
  };
  std::string file, file_line, procedure, procedure_line;
  const size_t file_at = frame("(file \"", 0, &file, &file_line);
  if (file_at == std::string::npos) return "";
  // The script the message names already needs no second mention.
  std::string place = (file == script ? "line " : file + ":") + file_line + ": ";
  const size_t procedure_at = frame("(procedure \"", 0, &procedure, &procedure_line);
  if (procedure_at != std::string::npos && procedure_at < file_at) {
    place += "in procedure " + procedure + " line " + procedure_line + ": ";
  }
  return place;
}

KEXE_FRAMEWORK::~KEXE_FRAMEWORK() = default;

platform::KEXE_TCL_INTERPRETER& KEXE_FRAMEWORK::get_tcl_interpreter() {
  if (!m_tcl) m_tcl = std::make_unique<platform::KEXE_TCL_INTERPRETER>();
  return *m_tcl;
}

bool KEXE_FRAMEWORK::tcl_source_script(const std::string& path) {
  // The queue is taken before sourcing so that a script that queues words for another starts clean.
  std::vector<std::string> args;
  args.swap(m_tcl_args);
  const platform::KEXE_TCL_RESULT result = get_tcl_interpreter().source_script(path, args);
  if (!result.ok) {
    const std::string why = result.exit_called ? "it ended with exit code " + std::to_string(result.exit_code)
                                               : platform::kexe_tcl_error_place(result.error_info, path) + result.result;
    platform::kexe_post(EKEXE_TCL_SCRIPT_FAILED, {path, why});
  }
  return result.ok;
}

const KEXE_OPTION_DEFINITION* kexe_get_common_options() {
  return kExeCommonOptions;
}
const KEXE_OPTION_DEFINITION* kcu_get_common_options() {
  return kCommonOptions;
}
const KEXE_OPTION_DEFINITION* kexe_get_tcl_options() {
  return kTclOptions;
}

int kexe_standard_main(KEXE_FRAMEWORK* framework, const KEXE_OPTION_DEFINITION* const* tables, int argc,
                       const char* const* argv) {
  KORVAN_ASSERT_MODULE(framework != nullptr, "KEXE");
  const int errors_before = platform::msg_get_error_count();
  framework->m_command_line = kexe_join_command_line(argc, argv);

  std::optional<KEXE_PARSED_OPTIONS> parsed = kexe_parse_options(tables, argc, argv);
  if (!parsed) return KEXE_EXIT_ERROR;
  if (parsed->help_requested()) {
    const std::string help = kexe_format_help(tables, argc > 0 && argv[0] ? argv[0] : "program");
    std::fputs(help.c_str(), stdout);
    std::fflush(stdout);
    return KEXE_EXIT_SUCCESS;
  }
  // A Tcl script takes every positional argument as its own.
  const bool tcl_script = parsed->is_given("t");
  const auto& positional = parsed->positional();
  if (!tcl_script && positional.size() > framework->max_positional_arguments()) {
    platform::kexe_post(EKEXE_UNEXPECTED_ARGUMENT, {positional[framework->max_positional_arguments()]});
    return KEXE_EXIT_ERROR;
  }
  // An empty revision would quietly stand for the project's default one: a name lost on the way
  // (an unset variable in a script) must not send the run to another revision.
  for (const KEXE_GIVEN_OPTION& given : parsed->options()) {
    if (given.primary->name == std::string_view("c") && given.value && given.value->empty()) {
      platform::kexe_post(EKEXE_BAD_OPTION_VALUE, {kexe_option_word(given.record->name), "a revision name", ""});
      return KEXE_EXIT_ERROR;
    }
  }
  framework->m_parsed = std::move(*parsed);
  const auto& kept = framework->m_parsed.positional();  // `positional` was moved with the parsed set
  framework->m_project = kept.empty() || tcl_script ? std::string() : kept.front();
  framework->m_revision = framework->m_parsed.value("c").value_or("");

  // Callbacks fire only once the whole command line is known to be well formed. The framework's own
  // settings (--ini) fire first, wherever they stand: a callback may run an action at once (a
  // program's script actions do), and every switch holds for the whole run.
  const auto is_setting = [](const KEXE_OPTION_DEFINITION* primary) {
    return primary >= std::begin(kExeCommonOptions) && primary < std::end(kExeCommonOptions);
  };
  for (const bool settings : {true, false}) {
    for (const KEXE_GIVEN_OPTION& given : framework->m_parsed.options()) {
      if (given.primary->callback == nullptr || is_setting(given.primary) != settings) continue;
      const int errors_at_callback = platform::msg_get_error_count();
      if (!given.primary->callback(framework, given.value ? given.value->c_str() : nullptr)) {
        if (platform::msg_get_error_count() == errors_at_callback) {
          platform::kexe_post(EKEXE_OPTION_REJECTED, {kexe_option_word(given.record->name)});
        }
        return KEXE_EXIT_ERROR;
      }
    }
  }

  if (tcl_script) {
    if (!framework->validate_arguments() || !framework->prepare_script(kept)) return KEXE_EXIT_ERROR;
    for (const std::string& word : kept) framework->tcl_add_to_args_list(word);
    const std::string script = framework->m_parsed.value("t").value_or("");
    if (!framework->tcl_source_script(script)) return KEXE_EXIT_ERROR;
    // The script ended well (`exit 0` or its last line), but a command it called posted an error:
    // the run fails, and the last line says why.
    if (const int posted = platform::msg_get_error_count() - errors_before; posted > 0) {
      platform::kexe_post(IKEXE_ERROR_COUNT,
                          {script, std::to_string(posted) + (posted == 1 ? " error" : " errors")});
      return KEXE_EXIT_ERROR;
    }
  } else if (!framework->validate_arguments() || !framework->create_facade() || !framework->open_design() ||
             !framework->run_action()) {
    return KEXE_EXIT_ERROR;
  }
  return platform::msg_get_error_count() > errors_before ? KEXE_EXIT_ERROR : KEXE_EXIT_SUCCESS;
}

int msg_exe_main(int argc, char** argv, MSG_EXE_MAIN_BODY body) {
  msg_initialize();
  kexe_register_messages();
  KORVAN_ASSERT_MODULE(body != nullptr, "KEXE");
  try {
    const int code = body(argc, argv);
    std::fflush(stdout);
    return code;
  } catch (const platform::internal_error& error) {
    // Only reached where a handler turned internal errors into exceptions; the code stays that of the
    // default action so that the two paths cannot be told apart by the caller.
    print_fatal((std::string("Internal Error: ") + error.what()).c_str());
    return platform::internal_error_exit_code;
  } catch (const std::bad_alloc&) {
    print_fatal("Fatal error: out of memory. The program will now exit.");
  } catch (const std::exception& error) {
    print_fatal((std::string("Fatal error: ") + error.what() + ". The program will now exit.").c_str());
  } catch (...) {
    print_fatal("Fatal error: unknown exception. The program will now exit.");
  }
  return KEXE_EXIT_FATAL;
}
