// Process-exit state: whether the platform's fatal-error handling is installed, and whether
// termination of the process has been requested.
#pragma once

#include <atomic>

// True unless turned off with platform::set_main_eh_enabled(false).
bool main_eh_enabled();
// Returns whether termination was requested before this call; with `set`, marks it requested.
bool main_terminate_called(bool set);

// Replacements of a program's built-in fatal-error reports, installed by a host that reports fatal
// events its own way. The fault report hands over what the platform knows of the fault (on POSIX a
// siginfo_t, null when unknown) and returns what the program's fault filter returns; the terminate
// report takes the place of the program's terminate text. Null (the default) keeps the built-in
// reports. Each slot is read with one atomic load, so a handler on any thread sees a whole pointer.
using MAIN_SEH_CALLBACK = int (*)(const void* exception_pointers);
using MAIN_TERMINATOR_CALLBACK = void (*)();
extern std::atomic<MAIN_SEH_CALLBACK> main_seh_callback;
extern std::atomic<MAIN_TERMINATOR_CALLBACK> main_terminator_callback;

namespace platform {

void set_main_eh_enabled(bool enabled);

}  // namespace platform
