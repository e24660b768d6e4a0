// Debug print and the safe formatters of netshell, over the message system's debug channel.
#include "netshell/katm_debug.h"

#include <cstdarg>

bool katm_debug_printf(MSG_D_LEVEL level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const bool printed = msg_local_vdebug("KATM", level, format, args);
  va_end(args);
  return printed;
}

bool katm_debug_messages_enabled(MSG_D_LEVEL level) {
  if (!msg_initialized.load()) return false;
  if (!MSG_D::debug_messages_enabled(nullptr)) return false;
  const MSG_D debug(nullptr);
  return debug.is_enabled("KATM", level);
}

bool katm_safe_sprintf(std::string& out, fmt::string_view format, fmt::printf_args args) {
  try {
    out = fmt::vsprintf(format, args);
    return true;
  } catch (...) {
    out = "(unprintable)";
    return false;
  }
}

bool katm_safe_vformat(std::string& out, fmt::string_view format, fmt::format_args args) {
  try {
    out = fmt::vformat(format, args);
    return true;
  } catch (...) {
    out = "(unprintable)";
    return false;
  }
}

void katm_safe_sprintf_fallback(std::string& out, fmt::string_view format, size_t nargs,
                                fmt::format_args args) {
  out = fmt::format("ERROR: args not compatible with format string\nformat: {}\n", format);
  for (size_t i = 0; i < nargs; ++i) {
    out += fmt::format("arg[{}]: ", i);
    try {
      out += fmt::vformat(fmt::format("{{{}}}\n", i), args);
    } catch (...) {
      out += "(unprintable)\n";
    }
  }
}
