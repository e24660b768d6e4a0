// Profiling bins, their report, and the log of netlist cookies.
#include "platform/base/gen_profile.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <ostream>
#include <string_view>

#include "platform/base/cfg_switches.h"

namespace platform {
namespace {

// Accumulates wall-clock time in bins looked up by name, prints them as a table, and keeps a
// separate list of logged cookies. Opening a bin and constructing a GEN_PROFILER without one both
// go through find_or_create, which works under the registry's lock; timing then runs under the
// bin's own lock. Closing looks the bin up again by name and leaves it. The registry lock is
// released before a bin is entered or left, so the two locks are not nested.
struct BIN_REGISTRY {
  std::mutex mutex;
  // Each bin sits behind a unique_ptr, so its address does not depend on the map; std::less<>
  // allows lookup by string_view without building a string.
  std::map<std::string, std::unique_ptr<GEN_PROFILE_BIN>, std::less<>> bins;
};

BIN_REGISTRY& registry() {
  static BIN_REGISTRY r;
  return r;
}

void report_at_exit() {
  if (cfg_is_on("gen_profile_report")) gen_profile_report(std::cerr);
}

// The exit report is registered with the first bin. The switch table and the registry are built
// before std::atexit is called, so both are still alive when the report runs.
void register_exit_report() {
  static std::once_flag once;
  std::call_once(once, [] {
    (void)cfg_is_on("gen_profile_report");
    (void)registry();
    std::atexit(report_at_exit);
  });
}

GEN_PROFILE_BIN* find_or_create(const char* module, const char* bin_name, unsigned level_mask,
                                const char* tag) {
  if (bin_name == nullptr) return nullptr;
  register_exit_report();
  BIN_REGISTRY& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.bins.find(std::string_view(bin_name));
  if (it == r.bins.end()) {
    auto bin = std::make_unique<GEN_PROFILE_BIN>(module ? module : "", bin_name, level_mask, tag ? tag : "");
    it = r.bins.emplace(bin_name, std::move(bin)).first;
  }
  return it->second.get();
}

// A vector rather than a map: a label logged twice gives two entries.
struct COOKIE_LOG {
  std::mutex mutex;
  std::vector<std::pair<std::string, unsigned long long>> entries;
};

COOKIE_LOG& cookie_log() {
  static COOKIE_LOG log;
  return log;
}

}  // namespace

// Copies the numbers under the registry lock and formats after releasing it, so a slow stream does
// not hold up threads opening bins. Spans still open are not in the totals.
void gen_profile_report(std::ostream& out) {
  struct ROW {
    std::string module;
    std::string name;
    unsigned long long calls;
    long long total_ns;
  };
  std::vector<ROW> rows;
  {
    BIN_REGISTRY& r = registry();
    std::lock_guard lock(r.mutex);
    rows.reserve(r.bins.size());
    for (const auto& [name, bin] : r.bins) {
      rows.push_back({bin->module(), name, bin->calls(), bin->total_time().count()});
    }
  }
  // The starting widths are the lengths of the headings "module" and "bin".
  size_t module_width = 6;
  size_t name_width = 3;
  for (const ROW& row : rows) {
    module_width = std::max(module_width, row.module.size());
    name_width = std::max(name_width, row.name.size());
  }
  out << fmt::format("{:<{}}  {:<{}}  {:>10}  {:>12}  {:>12}\n", "module", module_width, "bin", name_width,
                     "calls", "total ms", "mean us");
  for (const ROW& row : rows) {
    const double total_ms = static_cast<double>(row.total_ns) / 1e6;
    // A bin entered but not yet left has zero calls and shows a mean of 0. For 3 calls and
    // 4,500,000 ns the row shows 4.500 ms and 1500.000 us.
    const double mean_us =
        row.calls ? static_cast<double>(row.total_ns) / 1e3 / static_cast<double>(row.calls) : 0.0;
    out << fmt::format("{:<{}}  {:<{}}  {:>10}  {:>12.3f}  {:>12.3f}\n", row.module, module_width, row.name,
                       name_width, row.calls, total_ms, mean_us);
  }
}

std::vector<std::pair<std::string, unsigned long long>> gen_logged_cookies() {
  COOKIE_LOG& log = cookie_log();
  std::lock_guard lock(log.mutex);
  return log.entries;
}

void gen_clear_logged_cookies() {
  COOKIE_LOG& log = cookie_log();
  std::lock_guard lock(log.mutex);
  log.entries.clear();
}

}  // namespace platform

GEN_PROFILE_BIN::GEN_PROFILE_BIN(std::string module, std::string name, unsigned level_mask, std::string tag)
    : m_module(std::move(module)), m_name(std::move(name)), m_level_mask(level_mask), m_tag(std::move(tag)) {}

// The clock is read before locking, so a wait for the mutex counts towards the span. A thread's
// first entry creates its SPAN at depth 0, and only that entry sets the start.
void GEN_PROFILE_BIN::enter() {
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(m_mutex);
  SPAN& span = m_open[std::this_thread::get_id()];
  if (span.depth++ == 0) span.start = now;
}

// Entries at 10 and 12 ms with leaves at 15 and 20 ms add one call of 10 ms. The clock is read
// before locking, so waiting here is not counted.
bool GEN_PROFILE_BIN::leave() {
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(m_mutex);
  auto it = m_open.find(std::this_thread::get_id());
  if (it == m_open.end()) return false;
  if (--it->second.depth == 0) {
    m_total_ns.fetch_add(std::chrono::duration_cast<std::chrono::nanoseconds>(now - it->second.start).count(),
                         std::memory_order_relaxed);
    m_calls.fetch_add(1, std::memory_order_relaxed);
    // Erasing the entry makes a further leave on this thread return false, and lets the next entry
    // start a new span.
    m_open.erase(it);
  }
  return true;
}

GEN_PROFILE_BIN* GEN_PROFILE_BINS::open_with_tag(const char* module, const char* bin_name,
                                                 unsigned level_mask, const char* tag) {
  GEN_PROFILE_BIN* bin = platform::find_or_create(module, bin_name, level_mask, tag);
  if (bin != nullptr) bin->enter();
  return bin;
}

bool GEN_PROFILE_BINS::close(const char* bin_name) {
  GEN_PROFILE_BIN* bin = find(bin_name);
  return bin != nullptr && bin->leave();
}

GEN_PROFILE_BIN* GEN_PROFILE_BINS::find(const char* bin_name) {
  if (bin_name == nullptr) return nullptr;
  platform::BIN_REGISTRY& r = platform::registry();
  std::lock_guard lock(r.mutex);
  auto it = r.bins.find(std::string_view(bin_name));
  return it == r.bins.end() ? nullptr : it->second.get();
}

// The name is looked up only when no bin is given. With both null, m_bin stays null and the scope
// times nothing.
GEN_PROFILER::GEN_PROFILER(const char* module, const char* name, GEN_PROFILE_BIN* bin)
    : m_bin(bin != nullptr ? bin : platform::find_or_create(module, name, 0x7fffffff, nullptr)) {
  if (m_bin != nullptr) m_bin->enter();
}

// The span is found by thread id, so the object must be destroyed on the thread that constructed
// it.
GEN_PROFILER::~GEN_PROFILER() {
  if (m_bin != nullptr) m_bin->leave();
}

void gen_log_cookie(const char* label, unsigned long long value) {
  const std::string text = label ? label : "";
  {
    platform::COOKIE_LOG& log = platform::cookie_log();
    std::lock_guard lock(log.mutex);
    log.entries.emplace_back(text, value);
  }
  // Printing happens outside the lock, so lines from different threads may appear in another order
  // than their log entries.
  if (cfg_is_on("gen_log_cookies")) fmt::print(stderr, "{} cookie: {}\n", text, value);
}
