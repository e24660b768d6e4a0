// Safe formatting of debug text: a format that does not fit its arguments never fails the caller.
// The modules' debug front ends (cut_*, katm_*) are thin wrappers over these.
#pragma once

#include <fmt/format.h>
#include <fmt/printf.h>

#include <atomic>
#include <cstdarg>
#include <string>

#include "platform/messages/msg_debug.h"

namespace platform {

// printf-style formatting into `out`; on any formatting failure `out` is "(unprintable)" and false.
bool msg_safe_sprintf(std::string& out, fmt::string_view format, fmt::printf_args args);
// {}-style formatting into `out`; on any formatting failure `out` is "(unprintable)" and false.
bool msg_safe_vformat(std::string& out, fmt::string_view format, fmt::format_args args);
// Replaces `out` by an account of a failed format: the error line, the format, then each argument.
void msg_safe_sprintf_fallback(std::string& out, fmt::string_view format, size_t nargs, fmt::format_args args);
// True only when the message system is initialised, debug output is on, and `module` is on at `level`.
bool msg_module_debug_enabled(const char* module, MSG_D_LEVEL level);

// The four-line debug record of a known shortcut in the code, at most once per process and site:
//   ****** HACK WARNING ******
//   \t<file>(<line>) contains a hack by <developer> and is tracked by case <tracking case>
//   \tDescription: <description>.
//   **** END HACK WARNING ****
// `*once` is the site's own flag (a process-wide atomic, false at first; sites are reached from
// parallel loops): the first call sets it and prints, whether or not anything is printed, and every
// later one, on any thread, does nothing. Each line is printed on `module`'s channel only if the
// module is on at level 2 when the line is reached.
void msg_report_hack(const char* module, std::atomic<bool>* once, const char* file, int line, const char* developer,
                     const char* tracking_case, const char* description);

}  // namespace platform
