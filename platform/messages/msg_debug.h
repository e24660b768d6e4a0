// The debug channel: developer-facing lines per module and level, off unless enabled. The switch
// "msg_debug" enables modules when the message system initialises: "CUT:2,KATM:1", "CUT" (all
// levels) or "all[:level]". A module enabled at level L shows lines of levels 1..L.
#pragma once

#include <atomic>
#include <cstdarg>
#include <string>

class MSG_REPORT;
using MSG_D_LEVEL = int;

// Set once the message system is initialised (msg_initialize); debug queries answer false before.
extern std::atomic<bool> msg_initialized;

// Initialises the message system: reads the debug switch. Idempotent.
void msg_initialize();

class MSG_D {
 public:
  explicit MSG_D(MSG_REPORT* report) : m_report(report) {}
  // Whether any debug output is enabled for the module (null: for any module).
  static bool debug_messages_enabled(const char* module);
  bool is_enabled(const char* module, MSG_D_LEVEL level) const;

 private:
  MSG_REPORT* m_report;
};

// Prints one debug line when the module is enabled at the level; true when printed.
bool msg_local_vdebug(const char* module, MSG_D_LEVEL level, const char* format, va_list args);
bool msg_local_debug(const char* module, MSG_D_LEVEL level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Prints one debug line without asking whether the module is enabled (the caller asked already).
bool msg_local_vdebug_no_checking_impl(const char* module, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

namespace platform {
// Enables a module's debug lines up to `level` (0 disables it); "all" stands for every module.
void msg_debug_enable(const std::string& module, int level);
// Parses a "msg_debug" switch value; false (and nothing changed) when it is malformed.
bool msg_debug_configure(const std::string& spec);
void msg_debug_reset();
}  // namespace platform
