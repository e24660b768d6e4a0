// Debug print and the safe formatters of netshell, over the message system's debug channel.
#include "netshell/katm_debug.h"

#include <cstdarg>

#include "platform/messages/msg_safe_format.h"

// Packs the variable arguments into a va_list and passes them on under the module name "KATM";
// katm_debug_messages_enabled asks about the same name, so the two must change together.
bool katm_debug_printf(MSG_D_LEVEL level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The result waits in a local because va_end has to run before the function returns.
  const bool printed = msg_local_vdebug("KATM", level, format, args);
  va_end(args);
  return printed;
}

bool katm_debug_messages_enabled(MSG_D_LEVEL level) { return platform::msg_module_debug_enabled("KATM", level); }

bool katm_safe_sprintf(std::string& out, fmt::string_view format, fmt::printf_args args) {
  return platform::msg_safe_sprintf(out, format, args);
}

bool katm_safe_vformat(std::string& out, fmt::string_view format, fmt::format_args args) {
  return platform::msg_safe_vformat(out, format, args);
}

// katm_debug_line calls this once katm_safe_sprintf has answered false, passing sizeof...(Args) as
// `nargs` beside the type-erased arguments.
void katm_safe_sprintf_fallback(std::string& out, fmt::string_view format, size_t nargs, fmt::format_args args) {
  platform::msg_safe_sprintf_fallback(out, format, nargs, args);
}
