// Safe formatting of debug text.
#include "platform/messages/msg_safe_format.h"

namespace platform {

// Formats debug text so that a bad format string yields a placeholder and false instead of an
// exception. The one-time notice for a known shortcut builds on this: for each of its lines it
// asks whether the module's channel is on, formats, and turns to the argument-by-argument listing
// when formatting fails.
bool msg_safe_sprintf(std::string& out, fmt::string_view format, fmt::printf_args args) {
  try {
    out = fmt::vsprintf(format, args);
    return true;
  } catch (...) {
    out = "(unprintable)";
    return false;
  }
}

bool msg_safe_vformat(std::string& out, fmt::string_view format, fmt::format_args args) {
  try {
    out = fmt::vformat(format, args);
    return true;
  } catch (...) {
    out = "(unprintable)";
    return false;
  }
}

void msg_safe_sprintf_fallback(std::string& out, fmt::string_view format, size_t nargs, fmt::format_args args) {
  out = fmt::format("ERROR: args not compatible with format string\nformat: {}\n", format);
  for (size_t i = 0; i < nargs; ++i) {
    out += fmt::format("arg[{}]: ", i);
    // The positional format "{i}\n" renders only argument i in its own type's default form.
    const std::string positional = fmt::sprintf("{%d}\n", static_cast<int>(i));
    // Each argument has its own try, so one that cannot be rendered loses only its own line.
    try {
      out += fmt::vformat(positional, args);
    } catch (...) {
      out += "(unprintable)\n";
    }
  }
}

void msg_report_hack(const char* module, std::atomic<bool>* once, const char* file, int line,
                     const char* developer, const char* tracking_case, const char* description) {
  // The plain load keeps a site that is reached for every atom from writing the shared flag each time.
  if (once->load(std::memory_order_relaxed) || once->exchange(true)) return;
  const auto note = [module](fmt::string_view format, auto&&... args) {
    if (!msg_module_debug_enabled(module, 2)) return;
    std::string text;
    if (!msg_safe_vformat(text, format, fmt::make_format_args(args...))) {
      msg_safe_sprintf_fallback(text, format, sizeof...(args), fmt::make_format_args(args...));
    }
    // The finished text is passed as an argument to %s, so a percent sign in it is not read as a
    // conversion.
    msg_local_vdebug_no_checking_impl(module, "%s", text.c_str());
  };
  note("****** HACK WARNING ******");
  note("\t{}({}) contains a hack by {} and is tracked by case {}", file, line, developer, tracking_case);
  note("\tDescription: {}.", description);
  note("**** END HACK WARNING ****");
}

bool msg_module_debug_enabled(const char* module, MSG_D_LEVEL level) {
  // The global tests come first, so the MSG_D object is built only once the message system is up
  // and debug output is on.
  if (!msg_initialized.load()) return false;
  if (!MSG_D::debug_messages_enabled(nullptr)) return false;
  const MSG_D debug(nullptr);
  return debug.is_enabled(module, level);
}

}  // namespace platform
