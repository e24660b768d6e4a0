// A run stopped by a signal: the thread that takes the stop signals, the scopes of saves a stop waits
// for, and the stop's message file.
#include "netshell/katm_stop.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "netshell/katm_cmd.h"
#include "platform/base/cfg_switches.h"
#include "platform/messages/msg_sink.h"

namespace platform {

namespace {

constexpr int k_stop_signals[] = {SIGINT, SIGTERM, SIGHUP};

// Held by every save, by a stop from its start to the end of the process, and by main from its
// exit code on (katm_end_run). Never destroyed: the process may end while a thread waits for it.
std::recursive_mutex& save_gate() {
  static auto* gate = new std::recursive_mutex;
  return *gate;
}

struct SAVED {
  std::mutex mutex;
  std::vector<std::string> what;
};

SAVED& saved_record() {
  static SAVED saved;
  return saved;
}

// Set once a stop signal came, before the stop waits for a save to end.
std::atomic<bool> g_stopping{false};
// For tests of the order of a stop's output (switch katm_test_stop_race): set once the stop's
// message is out, and the number of threads that wait for the end of the process.
std::atomic<bool> g_stop_posted{false};
std::atomic<int> g_parked{0};
// The save scopes this thread is in (the stop thread counts as in one from the stop on).
thread_local int t_saving = 0;

const char* signal_name(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return nullptr;
  }
}

// Ends the process by `signal`, as it would have ended without the stop thread: the thread takes
// the signal's default action back and lets it through to itself.
[[noreturn]] void end_by(int signal) {
  std::fflush(stdout);
  std::fflush(stderr);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);  // should the signal not end it
}

void watch(sigset_t signals) {
  int signal = 0;
  while (::sigwait(&signals, &signal) != 0) {
  }
  g_stopping = true;
  // A save that began goes to its end; none begins after this.
  save_gate().lock();
  ++t_saving;
  // The stop's message comes last: what the other threads post from here on (the main thread goes
  // on after a save, to its next message) is shown nowhere, nor recorded in the message file.
  msg_keep_to_this_thread();
  KATM_FRAMEWORK::get_instance()->stop_run(signal);
  end_by(signal);
}

// Waits until `done` says so, at most a minute (a test's hook: the run it holds ends regardless).
template <typename DONE>
void wait_for(DONE done) {
  for (int tick = 0; tick < 600 && !done(); ++tick)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

bool stop_race_tested() {
  return static_cast<bool>(cfg_is_on("katm_test_stop_race"));
}

// A thread that saves nothing yet once a stop came waits for the end of the process.
[[noreturn]] void park() {
  ++g_parked;
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

}  // namespace

void katm_start_stop_watch() {
  sigset_t signals;
  sigemptyset(&signals);
  bool watched = false;
  for (const int signal : k_stop_signals) {
    // A signal the run was started with ignored stays ignored, as its starter asked: nohup's SIGHUP,
    // the SIGINT of a job a script put in the background. Taken here, it would stop the run.
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    sigaddset(&signals, signal);
    watched = true;
  }
  if (!watched) return;
  ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread(watch, signals).detach();
}

KATM_SAVE_SCOPE::KATM_SAVE_SCOPE() {
  // Once a stop came, a thread that saves nothing yet waits for the end of the process: the gate is
  // the stop's as soon as the save under way (if any) gives it up.
  if (t_saving == 0 && g_stopping) park();
  save_gate().lock();
  ++t_saving;
}

KATM_SAVE_SCOPE::~KATM_SAVE_SCOPE() {
  --t_saving;
  save_gate().unlock();
  // The test of the order lets the stop's message out before this thread goes on to its next one.
  if (t_saving == 0 && g_stopping && stop_race_tested()) wait_for([] { return g_stop_posted.load(); });
}

void katm_stop_message_posted() {
  g_stop_posted = true;
  // ... and the stop ends the process only once that thread has posted what followed its save.
  if (stop_race_tested()) wait_for([] { return g_parked.load() > 0; });
}

int katm_end_run(int code) {
  // Held to the end: a stop under way ends the process first (this waits for it), and one that
  // comes later waits for the process to end with the run's own code.
  save_gate().lock();
  return code;
}

void KATM_SAVE_SCOPE::saved(const std::string& what) {
  SAVED& saved = saved_record();
  std::lock_guard lock(saved.mutex);
  saved.what.push_back(what);
}

std::string katm_saved_so_far() {
  SAVED& saved = saved_record();
  std::lock_guard lock(saved.mutex);
  std::string text;
  for (const std::string& what : saved.what) text += (text.empty() ? "" : ", ") + what;
  return text;
}

void katm_forget_saved() {
  SAVED& saved = saved_record();
  std::lock_guard lock(saved.mutex);
  saved.what.clear();
}

std::string katm_stop_text(int signal) {
  const char* name = signal_name(signal);
  const std::string by = name != nullptr ? name : "signal " + std::to_string(signal);
  const std::string saved = katm_saved_so_far();
  return by + "; " + (saved.empty() ? "nothing was saved" : "it had saved " + saved + ", and nothing after");
}

void katm_test_wait_at(const char* point) {
  if (cfg_get_value("katm_test_wait_at") != point) return;
  std::fprintf(stderr, "netshell waits at %s\n", point);
  std::fflush(stderr);
  wait_for([] { return g_stopping.load(); });
}

}  // namespace platform
