// Process-exit state: whether the platform's fatal-error handling is installed, and whether
// termination of the process has been requested.
#pragma once

// True unless turned off with platform::set_main_eh_enabled(false).
bool main_eh_enabled();
// Returns whether termination was requested before this call; with `set`, marks it requested.
bool main_terminate_called(bool set);

namespace platform {

void set_main_eh_enabled(bool enabled);

}  // namespace platform
