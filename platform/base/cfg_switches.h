// Configuration switches: named on/off, integer and text settings read from a settings file of
// `name = value` lines, plus in-process overrides for tests and programs.
//
// Overview
//   The settings file is the file named by the environment variable "KORVAN_INI", else "korvan.ini" in
//   the working directory; a missing file is an empty table. It is read on the first lookup, or
//   explicitly by `platform::cfg_reload` / `platform::cfg_load_file`.
//   Format, one setting a line:   name = value     # comment
//     - `#` or `;` at the start of a line, or after white space, starts a comment;
//     - names are case-insensitive (kept in lower case); a bare `name` means "on";
//     - a later line for the same name wins; malformed lines are ignored and reported once on stderr
//       as "file:line:column: what is wrong".
//   Lookup order: override, then file, then the caller's default.
//   On-values are "on", "true", "1" and "yes" in any case; every other value reads as off.
//
// Caching
//   Code that reads a switch once into a function-local static uses `platform::CFG_CACHED_BOOL`
//   (`_INT`, `_STRING`). Every change of the table (override set or cleared, file loaded) bumps
//   `platform::cfg_generation()`, and a cached value is read again on the first `get()` after a bump,
//   so a test can set an override and see the new value without a new process.
//
// Threads: every function here may be called from any thread; lookups take a shared lock only.
#pragma once

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// The truth value of a switch lookup. Explicit conversion keeps it from sliding into integer
// arithmetic; it compares with itself and with bool.
class OSTREL_BOOL {
 public:
  constexpr OSTREL_BOOL() = default;
  constexpr explicit OSTREL_BOOL(bool value) : m_value(value) {}

  constexpr explicit operator bool() const { return m_value; }
  constexpr bool value() const { return m_value; }

  friend constexpr bool operator==(OSTREL_BOOL, OSTREL_BOOL) = default;
  friend constexpr bool operator==(OSTREL_BOOL lhs, bool rhs) { return lhs.m_value == rhs; }

 private:
  bool m_value = false;
};

// True only when the switch is set to an on-value; unset reads as off.
OSTREL_BOOL cfg_is_on(const std::string& name);
// As above, but an unset switch reads as `default_value`.
OSTREL_BOOL cfg_is_on(const std::string& name, bool default_value);
// The same question for the user's settings; this system keeps one settings file for both.
OSTREL_BOOL cfg_user_ini_is_on(const std::string& name);
// The switch's integer value (decimal, or hexadecimal with "0x"); unset or not an integer that fits an
// int reads as `default_value`.
int cfg_get_int_value(const std::string& name, int default_value);
// The switch's value text; empty when unset.
std::string cfg_get_value(const std::string& name);

namespace platform {

// The value text, or nothing when the switch is unset (tells "unset" from "set to empty").
std::optional<std::string> cfg_find_value(const std::string& name);
// True for "on", "true", "1" and "yes" in any case.
bool cfg_is_on_value(const std::string& value);
// True for "off", "false", "0" and "no" in any case.
bool cfg_is_off_value(const std::string& value);

void cfg_set_override(const std::string& name, const std::string& value);
void cfg_clear_override(const std::string& name);
void cfg_clear_overrides();

// The settings file this process reads by default: $KORVAN_INI when set and not empty, else "korvan.ini".
std::string cfg_default_settings_path();
// Re-reads the default settings file (the environment is consulted again). Overrides are kept.
// Returns false when there is no such file; the file-backed table is then empty.
bool cfg_reload();
// Replaces the file-backed table with the contents of `path` (empty when the file is absent, and false
// is returned). Overrides are kept.
bool cfg_load_file(const std::string& path);

// Counts changes of the table; starts at 1 and only grows.
std::uint64_t cfg_generation();

// --- The parser of `name = value` files, shared by the switches and the regression-test store. ---

struct CFG_SETTING {
  std::string section;  // lower case; empty outside any `[section]` header
  std::string name;     // lower case
  std::string value;    // trimmed; "on" for a bare name
  int line = 0;
};

struct CFG_PARSED_SETTINGS {
  std::vector<CFG_SETTING> settings;  // in file order
  std::vector<std::string> problems;  // "source:line:column: what is wrong", in file order
};

// Whether `[section]` header lines are part of the format being read.
enum class CFG_SECTIONS { REFUSED, ALLOWED };

CFG_PARSED_SETTINGS cfg_parse_settings(std::istream& in, const std::string& source_name,
                                       CFG_SECTIONS sections = CFG_SECTIONS::REFUSED);

// Parses the file at `path`; its problems are written to stderr, one line each. Nothing when the file
// does not exist (silently) or cannot be read (reported on stderr).
std::optional<CFG_PARSED_SETTINGS> cfg_read_settings_file(const std::string& path,
                                                          CFG_SECTIONS sections = CFG_SECTIONS::REFUSED);

// --- Switch values cached in function-local statics. ---
//
//   static platform::CFG_CACHED_BOOL s_fast("my_fast_mode", false);
//   if (s_fast.get()) ...
//
// The fast path is one atomic compare of the generation; the switch is read again only after the
// table changed. Construction reads nothing, so a static may be built before the settings are loaded.
template <typename T>
class CFG_CACHED {
  static_assert(std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, std::string>,
                "switches are read as bool, int or text");

 public:
  CFG_CACHED(std::string name, T default_value)
      : m_name(std::move(name)), m_default(std::move(default_value)) {}
  CFG_CACHED(const CFG_CACHED&) = delete;
  CFG_CACHED& operator=(const CFG_CACHED&) = delete;

  T get() const {
    if (m_generation.load(std::memory_order_acquire) != cfg_generation()) refresh();
    if constexpr (std::is_same_v<T, std::string>) {
      return *m_value.load(std::memory_order_acquire);
    } else {
      return m_value.load(std::memory_order_acquire);
    }
  }

  const std::string& name() const { return m_name; }

 private:
  using STORE = std::conditional_t<std::is_same_v<T, std::string>,
                                   std::atomic<std::shared_ptr<const std::string>>, std::atomic<T>>;

  // Refreshes are serialised so that a slow reader of an old generation cannot overwrite the value of
  // a newer one. The generation is taken before the switch is read: a change racing with the read
  // leaves a stale generation behind, and the next get() reads again.
  void refresh() const {
    std::lock_guard lock(m_refresh_mutex);
    const std::uint64_t now = cfg_generation();
    if (m_generation.load(std::memory_order_relaxed) == now) return;
    if constexpr (std::is_same_v<T, bool>) {
      m_value.store(static_cast<bool>(cfg_is_on(m_name, m_default)), std::memory_order_release);
    } else if constexpr (std::is_same_v<T, int>) {
      m_value.store(cfg_get_int_value(m_name, m_default), std::memory_order_release);
    } else {
      m_value.store(std::make_shared<const std::string>(cfg_find_value(m_name).value_or(m_default)),
                    std::memory_order_release);
    }
    m_generation.store(now, std::memory_order_release);
  }

  const std::string m_name;
  const T m_default;
  mutable std::mutex m_refresh_mutex;
  mutable std::atomic<std::uint64_t> m_generation{0};  // 0: never read
  mutable STORE m_value{};
};

using CFG_CACHED_BOOL = CFG_CACHED<bool>;
using CFG_CACHED_INT = CFG_CACHED<int>;
using CFG_CACHED_STRING = CFG_CACHED<std::string>;

}  // namespace platform
