// Debug lines of netshell on the message system's debug channel (module "KATM"), and the safe
// formatters that build them: a format that does not fit its arguments never fails the caller, it
// turns the line into "(unprintable)" or an account of the mismatch.
//
// Usage: katm_debug_line("About to read %s :", path);   // printf-style, level 2
//        katm_debug_printf(2, "%s", text);              // a finished text
#pragma once

#include <fmt/format.h>
#include <fmt/printf.h>

#include <string>

#include "platform/messages/msg_debug.h"

// Prints one line on the "KATM" debug channel when it is enabled at `level`.
bool katm_debug_printf(MSG_D_LEVEL level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// True only when the message system is initialised, debug output is on, and "KATM" is on at `level`.
bool katm_debug_messages_enabled(MSG_D_LEVEL level);

// printf-style formatting into `out`; on any formatting failure `out` is "(unprintable)" and false.
bool katm_safe_sprintf(std::string& out, fmt::string_view format, fmt::printf_args args);
// {}-style formatting into `out`; on any formatting failure `out` is "(unprintable)" and false.
bool katm_safe_vformat(std::string& out, fmt::string_view format, fmt::format_args args);
// Replaces `out` by an account of a failed format: the error line, the format, then each argument.
void katm_safe_sprintf_fallback(std::string& out, fmt::string_view format, size_t nargs,
                                fmt::format_args args);

// A printf-style debug line at level 2, built with the safe formatter (or its fallback account).
template <typename... Args>
void katm_debug_line(const char* format, const Args&... args) {
  std::string line;
  if (!katm_safe_sprintf(line, format, fmt::make_printf_args(args...))) {
    katm_safe_sprintf_fallback(line, format, sizeof...(Args), fmt::make_format_args(args...));
  }
  katm_debug_printf(2, "%s", line.c_str());
}
