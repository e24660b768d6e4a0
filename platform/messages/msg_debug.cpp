// The debug channel: which modules are enabled, and printing of their lines.
#include "platform/messages/msg_debug.h"

#include <charconv>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "platform/base/cfg_switches.h"
#include "platform/base/mem_segments.h"
#include "platform/messages/msg_sink.h"

// Keeps one process-wide table of enabled levels and prints a debug line only when its module's
// level allows it. The switch text is parsed into entries, which go into the table one at a time;
// printing looks the module up, formats the text and hands it to the dispatcher. A shared mutex
// lets many threads query at once while changes are exclusive.
std::atomic<bool> msg_initialized{false};

namespace {

// The level given to an entry without a number: "CUT" lets through levels up to 1048576.
constexpr int kAllLevels = 1 << 20;

struct DEBUG_STATE {
  std::shared_mutex mutex;
  std::map<std::string, int> levels;  // module -> highest enabled level
  int all_level = 0;                  // level for every module
};

DEBUG_STATE& state() {
  // Built on first use, so a call made during static initialisation elsewhere still finds a
  // constructed table.
  static DEBUG_STATE instance;
  return instance;
}

int enabled_level(const char* module) {
  auto& s = state();
  std::shared_lock lock(s.mutex);
  int level = s.all_level;
  if (module != nullptr) {
    // The higher of the two levels wins: with "all:1,CUT:3", CUT gets 3 and KATM gets 1. Erasing a
    // module therefore can't take it below the level set for all.
    auto it = s.levels.find(module);
    if (it != s.levels.end()) level = std::max(level, it->second);
  } else {
    for (const auto& [name, l] : s.levels) level = std::max(level, l);
  }
  return level;
}

std::string trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

void msg_initialize() {
  const std::string spec = cfg_get_value("msg_debug");
  if (!spec.empty()) platform::msg_debug_configure(spec);
  msg_initialized = true;
}

bool MSG_D::debug_messages_enabled(const char* module) { return enabled_level(module) > 0; }

bool MSG_D::is_enabled(const char* module, MSG_D_LEVEL level) const {
  // The second test matters for levels of 0 or less, which would otherwise pass for a module that
  // is not enabled.
  return module != nullptr && level <= enabled_level(module) && enabled_level(module) > 0;
}

bool msg_local_vdebug(const char* module, MSG_D_LEVEL level, const char* format, va_list args) {
  // The check comes before formatting, so a disabled line costs a lookup but no text building.
  if (format == nullptr || !MSG_D(nullptr).is_enabled(module, level)) return false;
  std::string line;
  platform::stl_raw_vsprintf(&line, format, args);
  platform::msg_dispatch_debug(module, level, line);
  return true;
}

bool msg_local_debug(const char* module, MSG_D_LEVEL level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const bool printed = msg_local_vdebug(module, level, format, args);
  va_end(args);
  return printed;
}

bool msg_local_vdebug_no_checking_impl(const char* module, const char* format, ...) {
  if (format == nullptr) return false;
  va_list args;
  va_start(args, format);
  std::string line;
  platform::stl_raw_vsprintf(&line, format, args);
  va_end(args);
  platform::msg_dispatch_debug(module, 0, line);
  return true;
}

namespace platform {

// Takes the lock itself, so it must not be called with the mutex already held.
void msg_debug_enable(const std::string& module, int level) {
  auto& s = state();
  std::unique_lock lock(s.mutex);
  if (module == "all") {
    s.all_level = level;
  } else if (level <= 0) {
    s.levels.erase(module);
  } else {
    s.levels[module] = level;
  }
}

bool msg_debug_configure(const std::string& spec) {
  std::vector<std::pair<std::string, int>> entries;
  size_t start = 0;
  while (start <= spec.size()) {
    const auto comma = spec.find(',', start);
    const std::string item = trim(std::string_view(spec).substr(start, comma - start));
    // Going one past the end stops the loop after the last item. "CUT," leaves start at 4, equal
    // to the size, so one more empty item is read and skipped.
    start = comma == std::string::npos ? spec.size() + 1 : comma + 1;
    if (item.empty()) continue;
    const auto colon = item.find(':');
    std::string module = trim(item.substr(0, colon));
    int level = kAllLevels;
    if (colon != std::string::npos) {
      const std::string number = trim(item.substr(colon + 1));
      auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), level);
      // The whole number must be consumed: "CUT:2x", "CUT:" and a value too large for int are all
      // refused.
      if (ec != std::errc() || ptr != number.data() + number.size() || level < 0) return false;
    }
    if (module.empty()) return false;
    entries.emplace_back(std::move(module), level);
  }
  // Applied only after every item has parsed, which is what keeps a malformed value from changing
  // anything. Entries add to the present table, and for a repeated module the last one wins.
  for (const auto& [module, level] : entries) msg_debug_enable(module, level);
  return true;
}

void msg_debug_reset() {
  auto& s = state();
  std::unique_lock lock(s.mutex);
  s.levels.clear();
  s.all_level = 0;
}

}  // namespace platform
