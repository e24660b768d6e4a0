// Threads a program starts: set-up that must run on every thread (fatal-error handlers, per-thread
// state) is registered once as a start hook and runs first on each thread made by thr_start_thread,
// before the thread's own work.
#pragma once

#include <functional>
#include <thread>

namespace platform {

using THR_START_HOOK = void (*)();

// Adds a hook that runs on every thread thr_start_thread makes from now on; a hook added twice runs
// once. Threads already running are not visited: add hooks at start-up.
void thr_add_thread_start_hook(THR_START_HOOK hook);
void thr_remove_thread_start_hook(THR_START_HOOK hook);

// A thread that runs the start hooks (in the order they were added) and then `body`.
std::thread thr_start_thread(std::function<void()> body);

}  // namespace platform
