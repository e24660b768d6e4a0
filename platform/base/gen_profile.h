// Profiling bins: named accumulators of wall-clock time and call counts for long operations, and the
// process's log of netlist cookies.
//
// Overview
//   GEN_PROFILE_BINS::open_with_tag(module, name, mask, tag) finds or creates the bin `name` and enters
//   it on the calling thread; GEN_PROFILE_BINS::close(name) leaves it. A GEN_PROFILER enters a bin for
//   its scope. Entries nest per thread: only the outermost leave adds the elapsed steady-clock time
//   and one call, so an operation that opens its bin and also holds a GEN_PROFILER on it counts once.
//   Open and close a bin on the same thread.
//   Bins live until the process ends: the returned pointers stay valid.
//   platform::gen_profile_report prints every bin in name order. When the switch "gen_profile_report"
//   is on at exit, the report goes to stderr.
//   gen_log_cookie records label=value pairs in call order; with the switch "gen_log_cookies" on, each
//   is also printed to stderr.
// Threads: every operation may be called from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <iosfwd>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class GEN_PROFILE_BIN {
 public:
  GEN_PROFILE_BIN(std::string module, std::string name, unsigned level_mask, std::string tag);
  GEN_PROFILE_BIN(const GEN_PROFILE_BIN&) = delete;
  GEN_PROFILE_BIN& operator=(const GEN_PROFILE_BIN&) = delete;

  const std::string& module() const { return m_module; }
  const std::string& name() const { return m_name; }
  const std::string& tag() const { return m_tag; }
  unsigned level_mask() const { return m_level_mask; }

  // Completed outermost spans.
  unsigned long long calls() const { return m_calls.load(std::memory_order_relaxed); }
  std::chrono::nanoseconds total_time() const {
    return std::chrono::nanoseconds(m_total_ns.load(std::memory_order_relaxed));
  }

  // Enters the bin on the calling thread; the clock starts at the outermost entry.
  void enter();
  // Leaves the bin on the calling thread; false when the thread is not inside it.
  bool leave();

 private:
  struct SPAN {
    int depth = 0;
    std::chrono::steady_clock::time_point start;
  };

  const std::string m_module;
  const std::string m_name;
  const unsigned m_level_mask;
  const std::string m_tag;
  std::atomic<unsigned long long> m_calls{0};
  std::atomic<long long> m_total_ns{0};
  std::mutex m_mutex;
  std::map<std::thread::id, SPAN> m_open;  // threads inside the bin
};

class GEN_PROFILE_BINS {
 public:
  // Null `module` or `tag` read as empty; a null `bin_name` opens nothing and returns null. A bin keeps
  // the module, mask and tag of its first opening.
  static GEN_PROFILE_BIN* open_with_tag(const char* module, const char* bin_name, unsigned level_mask,
                                        const char* tag);
  // False when no such bin is open on the calling thread.
  static bool close(const char* bin_name);
  // The bin of that name, or null.
  static GEN_PROFILE_BIN* find(const char* bin_name);
};

// Times its scope into `bin`, or, when `bin` is null, into the bin named `name` (created for `module`).
class GEN_PROFILER {
 public:
  GEN_PROFILER(const char* module, const char* name, GEN_PROFILE_BIN* bin);
  ~GEN_PROFILER();
  GEN_PROFILER(const GEN_PROFILER&) = delete;
  GEN_PROFILER& operator=(const GEN_PROFILER&) = delete;

 private:
  GEN_PROFILE_BIN* m_bin;
};

void gen_log_cookie(const char* label, unsigned long long value);

namespace platform {

// One line per bin in name order: module, bin, calls, total ms, mean us.
void gen_profile_report(std::ostream& out);

std::vector<std::pair<std::string, unsigned long long>> gen_logged_cookies();
void gen_clear_logged_cookies();

}  // namespace platform
