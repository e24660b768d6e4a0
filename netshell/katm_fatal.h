// Fatal-error handling of netshell: a signal handler on an alternate stack for faults (the
// structured-exception report) and a terminate handler. Each prints its one line on stderr and ends
// the process at once with exit code 2, without running exit handlers.
//
// Install once at start-up, before anything else runs: katm_install_process_handlers(), then
// katm_install_thread_handlers() on every thread the program starts (the main thread included).
// Nothing is installed when main_eh_enabled() is false.
#pragma once

#include <csignal>
#include <exception>

void katm_install_process_handlers();
void katm_install_thread_handlers();

// Reports a fault described by `info` (null when unknown: reported as -1) and ends the process. A
// second fatal event while one is being reported prints the recursive-termination text instead.
// When main_seh_callback (platform/base/exit_state.h) is set, it gets `info` and its result is
// returned instead of the report.
int katm_top_level_exception_filter(const siginfo_t* info);
// The terminate handler: reports the termination request and ends the process, or, when
// main_terminator_callback is set, calls it and returns.
void katm_terminate_handler();

namespace platform {
// The terminate handler that was in force on this thread before katm_install_thread_handlers.
std::terminate_handler katm_previous_terminate_handler();
}  // namespace platform
