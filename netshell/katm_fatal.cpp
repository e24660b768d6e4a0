// The fatal-error handlers of netshell. They write with write(2) and end with _exit(2) so that they
// stay usable from a signal handler and after the heap or stdio are damaged.
#include "netshell/katm_fatal.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/base/exit_state.h"

namespace {

constexpr const char* kRecursive = "\n*** Internal Error: Recursive termination requested.\n";
constexpr const char* kIncomplete = "\n*** Fatal Error: Failed to complete termination procedures\n";

thread_local std::terminate_handler t_previous_terminate = nullptr;

// The faults that stand for structured exceptions; each is reported with its signal number.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

void write_stderr(const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t n = ::write(STDERR_FILENO, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}

// Appends the decimal text of `value` to `out` (which has room), without the C library's locale.
char* append_int(char* out, long value) {
  char digits[24];
  int n = 0;
  const bool negative = value < 0;
  unsigned long magnitude =
      negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) *out++ = '-';
  while (n > 0) *out++ = digits[--n];
  return out;
}

[[noreturn]] void terminate_process() {
  ::_exit(2);
}

void fault_handler(int, siginfo_t* info, void*) {
  katm_top_level_exception_filter(info);
}

}  // namespace

int katm_top_level_exception_filter(const siginfo_t* info) {
  if (main_terminate_called(true)) {
    write_stderr(kRecursive);
    terminate_process();
  }
  // A host that reports faults its own way decides alone.
  if (const MAIN_SEH_CALLBACK callback = main_seh_callback.load(std::memory_order_acquire)) return callback(info);
  // stdout is not flushed here: a fault inside stdio would deadlock on its lock.
  char line[160];
  char* out = line;
  const char* head = "Fatal error: SE ";
  const char* tail = " thrown. The Korvan software will now exit.\n";
  std::memcpy(out, head, std::strlen(head));
  out += std::strlen(head);
  out = append_int(out, info != nullptr ? static_cast<long>(static_cast<int32_t>(info->si_signo)) : -1L);
  std::memcpy(out, tail, std::strlen(tail) + 1);
  write_stderr(line);
  terminate_process();
}

void katm_terminate_handler() {
  if (main_terminate_called(true)) {
    std::fflush(stdout);
    write_stderr(kRecursive);
    terminate_process();
  }
  if (const MAIN_TERMINATOR_CALLBACK callback = main_terminator_callback.load(std::memory_order_acquire)) {
    callback();
    return;
  }
  try {
    std::fflush(stdout);
    write_stderr("Fatal error: Program termination requested. The Korvan software will now exit.\n");
  } catch (...) {
    write_stderr(kIncomplete);
  }
  terminate_process();
}

void katm_install_process_handlers() {
  if (!main_eh_enabled()) return;
  // The handler runs on its own stack so that a stack overflow is reported too.
  static char alternate_stack[1 << 16];
  stack_t stack{};
  stack.ss_sp = alternate_stack;
  stack.ss_size = sizeof(alternate_stack);
  ::sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_sigaction = fault_handler;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int sig : kFaultSignals) ::sigaction(sig, &action, nullptr);
}

void katm_install_thread_handlers() {
  if (!main_eh_enabled()) {
    t_previous_terminate = std::get_terminate();
    return;
  }
  t_previous_terminate = std::set_terminate(katm_terminate_handler);
}

namespace platform {
std::terminate_handler katm_previous_terminate_handler() {
  return t_previous_terminate;
}
}  // namespace platform
