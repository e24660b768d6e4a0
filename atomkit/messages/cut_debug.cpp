// Debug print, the safe formatters and the Boost assertion hook of atomkit.
#include "cut_debug.h"

#include <cstdarg>

#include "platform/messages/msg_internal_error.h"

bool cut_debug_printf(MSG_D_LEVEL level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const bool printed = msg_local_vdebug("CUT", level, format, args);
  va_end(args);
  return printed;
}

bool cut_debug_messages_enabled(MSG_D_LEVEL level) {
  if (!msg_initialized.load()) return false;
  if (!MSG_D::debug_messages_enabled(nullptr)) return false;
  const MSG_D debug(nullptr);
  return debug.is_enabled("CUT", level);
}

bool cut_safe_sprintf(std::string& out, fmt::string_view format, fmt::printf_args args) {
  try {
    out = fmt::vsprintf(format, args);
    return true;
  } catch (...) {
    out = "(unprintable)";
    return false;
  }
}

bool cut_safe_vformat(std::string& out, fmt::string_view format, fmt::format_args args) {
  try {
    out = fmt::vformat(format, args);
    return true;
  } catch (...) {
    out = "(unprintable)";
    return false;
  }
}

void cut_safe_sprintf_fallback(std::string& out, fmt::string_view format, size_t nargs, fmt::format_args args) {
  out = fmt::format("ERROR: args not compatible with format string\nformat: {}\n", format);
  for (size_t i = 0; i < nargs; ++i) {
    out += fmt::format("arg[{}]: ", i);
    const std::string positional = fmt::sprintf("{%d}\n", static_cast<int>(i));
    try {
      out += fmt::vformat(positional, args);
    } catch (...) {
      out += "(unprintable)\n";
    }
  }
}

std::string cut_safe_sprintf_u64(const char* format, unsigned long long value) {
  return cut_safe_printf_text(format, value);
}

namespace boost {
// Boost is built with its assertion handler enabled: a failed assertion in library code is an internal
// error of module "CUT".
[[noreturn]] void assertion_failed(const char* expression, const char* /*function*/, const char* file, long line) {
  MSG_INTERNAL_ERROR::report(expression, "CUT", file, static_cast<int>(line));
}

[[noreturn]] void assertion_failed_msg(const char* expression, const char* /*message*/, const char* /*function*/,
                                       const char* file, long line) {
  MSG_INTERNAL_ERROR::report(expression, "CUT", file, static_cast<int>(line));
}
}  // namespace boost
