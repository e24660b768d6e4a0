// Debug print, the safe formatters and the Boost assertion hook of atomkit.
#include "cut_debug.h"

#include <cstdarg>

#include "platform/messages/msg_safe_format.h"

#include "platform/messages/msg_internal_error.h"

bool cut_debug_printf(MSG_D_LEVEL level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const bool printed = msg_local_vdebug("CUT", level, format, args);
  va_end(args);
  return printed;
}

bool cut_debug_messages_enabled(MSG_D_LEVEL level) { return platform::msg_module_debug_enabled("CUT", level); }

bool cut_safe_sprintf(std::string& out, fmt::string_view format, fmt::printf_args args) {
  return platform::msg_safe_sprintf(out, format, args);
}

bool cut_safe_vformat(std::string& out, fmt::string_view format, fmt::format_args args) {
  return platform::msg_safe_vformat(out, format, args);
}

void cut_safe_sprintf_fallback(std::string& out, fmt::string_view format, size_t nargs, fmt::format_args args) {
  platform::msg_safe_sprintf_fallback(out, format, nargs, args);
}

std::string cut_safe_sprintf_u64(const char* format, unsigned long long value) {
  return cut_safe_printf_text(format, value);
}

void cut_report_hack(std::atomic<bool>* once, const char* file, int line, const char* developer, const char* tracking_case,
                     const char* description) {
  platform::msg_report_hack("CUT", once, file, line, developer, tracking_case, description);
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
