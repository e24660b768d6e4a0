// Debug lines of atomkit on the message system's debug channel (module "CUT"), and the safe
// formatters that build them: a format that does not fit its arguments never fails the caller, it
// turns the line into "(unprintable)" or an account of the mismatch.
//
// Usage: cut_debug_line("Atom %s has %d fan-outs", name, n);     // printf-style, level 2
//        cut_debug_fmt("Atom {} has {} fan-outs", name, n);       // {}-style, skipped when disabled
//        cut_debug_printf(2, "%s", text);                         // a finished text
#pragma once

#include <fmt/format.h>
#include <fmt/printf.h>

#include <atomic>
#include <string>

#include "platform/messages/msg_debug.h"

// Prints one line on the "CUT" debug channel when it is enabled at `level`.
bool cut_debug_printf(MSG_D_LEVEL level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// True only when the message system is initialised, debug output is on, and "CUT" is on at `level`.
bool cut_debug_messages_enabled(MSG_D_LEVEL level);

// printf-style formatting into `out`; on any formatting failure `out` is "(unprintable)" and false.
bool cut_safe_sprintf(std::string& out, fmt::string_view format, fmt::printf_args args);
// {}-style formatting into `out`; on any formatting failure `out` is "(unprintable)" and false.
bool cut_safe_vformat(std::string& out, fmt::string_view format, fmt::format_args args);
// Replaces `out` by an account of a failed format: the error line, the format, then each argument.
void cut_safe_sprintf_fallback(std::string& out, fmt::string_view format, size_t nargs, fmt::format_args args);
// printf-style text of one unsigned 64-bit value, with the fallback account on failure.
std::string cut_safe_sprintf_u64(const char* format, unsigned long long value);
// The four-line record of a known shortcut on the "CUT" channel, at most once per process and site
// (`*once` is the site's flag; see platform::msg_report_hack).
void cut_report_hack(std::atomic<bool>* once, const char* file, int line, const char* developer, const char* tracking_case,
                     const char* description);

// The printf-style text of a debug line: the safe formatter, or the fallback account.
template <typename... Args>
std::string cut_safe_printf_text(const char* format, const Args&... args) {
  std::string line;
  if (!cut_safe_sprintf(line, format, fmt::make_printf_args(args...))) {
    cut_safe_sprintf_fallback(line, format, sizeof...(Args), fmt::make_format_args(args...));
  }
  return line;
}

// A printf-style debug line at level 2; formatted every time, filtered by the channel.
template <typename... Args>
void cut_debug_line(const char* format, const Args&... args) {
  const std::string line = cut_safe_printf_text(format, args...);
  cut_debug_printf(2, "%s", line.c_str());
}

// A {}-style debug line at level 2; nothing is formatted when the channel is off.
template <typename... Args>
void cut_debug_fmt(fmt::string_view format, const Args&... args) {
  if (!cut_debug_messages_enabled(2)) return;
  std::string line;
  if (!cut_safe_vformat(line, format, fmt::make_format_args(args...))) {
    cut_safe_sprintf_fallback(line, format, sizeof...(Args), fmt::make_format_args(args...));
  }
  msg_local_vdebug_no_checking_impl("CUT", "%s", line.c_str());
}
