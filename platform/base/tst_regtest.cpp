// The regression-test store: in-process values over the values of the store file.
#include "platform/base/tst_regtest.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/base/cfg_switches.h"

namespace platform {
namespace {

using STORE_KEY = std::pair<std::string, std::string>;  // lower-case section, lower-case key

std::string to_lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
  return text;
}

STORE_KEY make_key(const std::string& section, const std::string& key) {
  return {to_lower(section), to_lower(key)};
}

struct TST_STATE {
  std::mutex mutex;
  std::map<STORE_KEY, std::string> set_values;
  std::map<STORE_KEY, std::string> file_values;
  std::string file_path;              // the store file the file values came from
  bool file_current = false;          // false: read the store file again at the next lookup
  std::uint64_t file_generation = 0;  // switch generation file_path was checked under
};

TST_STATE& state() {
  static TST_STATE s;
  return s;
}

// Brings the file values up to date with the switch that names the store file. The file is read again
// only when the switch names another file (or after tst_clear), so that its problems are reported once.
// The generation is taken before the switch is read: a change racing with the read makes the next
// lookup check again.
void sync_file_locked(TST_STATE& st) {
  const std::uint64_t now = cfg_generation();
  if (st.file_current && st.file_generation == now) return;
  std::string path = cfg_get_value("regtest_store_file");
  st.file_generation = now;
  if (st.file_current && path == st.file_path) return;
  st.file_values.clear();
  if (!path.empty()) {
    if (std::optional<CFG_PARSED_SETTINGS> parsed = cfg_read_settings_file(path, CFG_SECTIONS::ALLOWED)) {
      const std::string general = to_lower(TST_GENERAL_SECTION);
      for (CFG_SETTING& s : parsed->settings) {
        STORE_KEY key{s.section.empty() ? general : std::move(s.section), std::move(s.name)};
        st.file_values.insert_or_assign(std::move(key), std::move(s.value));
      }
    }
  }
  st.file_path = std::move(path);
  st.file_current = true;
}

}  // namespace

std::string tst_get_value(const std::string& key, const std::string& default_value) {
  std::string value = default_value;
  ::tst_get_value(TST_GENERAL_SECTION, key, value);
  return value;
}

void tst_set_value(const std::string& key, const std::string& value) {
  ::tst_set_value(TST_GENERAL_SECTION, key, value);
}

void tst_clear() {
  TST_STATE& st = state();
  std::lock_guard lock(st.mutex);
  st.set_values.clear();
  st.file_values.clear();
  st.file_current = false;
}

}  // namespace platform

bool tst_get_value(const std::string& section, const std::string& key, std::string& value) {
  platform::TST_STATE& st = platform::state();
  const platform::STORE_KEY wanted = platform::make_key(section, key);
  std::lock_guard lock(st.mutex);
  if (auto it = st.set_values.find(wanted); it != st.set_values.end()) {
    value = it->second;
    return true;
  }
  platform::sync_file_locked(st);
  if (auto it = st.file_values.find(wanted); it != st.file_values.end()) {
    value = it->second;
    return true;
  }
  return false;
}

void tst_set_value(const std::string& section, const std::string& key, const std::string& value) {
  platform::TST_STATE& st = platform::state();
  std::lock_guard lock(st.mutex);
  st.set_values.insert_or_assign(platform::make_key(section, key), value);
}

bool tst_is_regtest_mode() {
  if (cfg_is_on("regtest_mode")) return true;
  platform::TST_STATE& st = platform::state();
  std::lock_guard lock(st.mutex);
  if (!st.set_values.empty()) return true;
  platform::sync_file_locked(st);
  return !st.file_values.empty();
}
