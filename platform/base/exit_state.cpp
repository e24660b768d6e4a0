// Process-exit state, kept in constant-initialised atomics so that it is valid before any static
// constructor runs and after every static destructor.
#include "platform/base/exit_state.h"

#include <atomic>

namespace {

constinit std::atomic<bool> g_eh_enabled{true};
constinit std::atomic<bool> g_terminate_called{false};

}  // namespace

constinit std::atomic<MAIN_SEH_CALLBACK> main_seh_callback{nullptr};
constinit std::atomic<MAIN_TERMINATOR_CALLBACK> main_terminator_callback{nullptr};

bool main_eh_enabled() {
  return g_eh_enabled.load(std::memory_order_acquire);
}

bool main_terminate_called(bool set) {
  return set ? g_terminate_called.exchange(true, std::memory_order_acq_rel)
             : g_terminate_called.load(std::memory_order_acquire);
}

namespace platform {

void set_main_eh_enabled(bool enabled) {
  g_eh_enabled.store(enabled, std::memory_order_release);
}

}  // namespace platform
