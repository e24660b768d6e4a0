// Configuration switches: the settings-file parser, the process-wide switch table and its overrides.
#include "platform/base/cfg_switches.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <istream>
#include <limits>
#include <map>
#include <shared_mutex>
#include <string_view>
#include <system_error>

#include "platform/base/file_error.h"
#include "platform/base/ostrel_fstream.h"

namespace platform {
namespace {

// Turns settings text into a table of lower-cased names and answers lookups from it, with run-time
// overrides winning over file values. Text passes through SETTINGS_PARSER into a list of settings
// and problems, and table_of then flattens the settings into a map. That map and the overrides
// share one mutex-guarded state, which the first lookup fills from the default file unless an
// explicit load came earlier. Explicit loads and override changes advance a counter that callers
// can poll. The getters at the end convert the stored string and supply the fallback.
constexpr const char* SETTINGS_ENV = "KORVAN_INI";
constexpr const char* SETTINGS_FILE = "korvan.ini";

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// ASCII only and independent of the locale, so bytes of multi-byte characters pass through
// unchanged.
char to_lower_ascii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string to_lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), to_lower_ascii);
  return out;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return to_lower_ascii(x) == to_lower_ascii(y);
         });
}

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         c == '-' || c == ':' || c == '/';
}

// Positions are indices into the line; columns in problems are 1-based.
size_t skip_blanks(std::string_view line, size_t pos) {
  while (pos < line.size() && is_blank(line[pos])) ++pos;
  return pos;
}

// Stops at begin, so an all-blank range comes back as begin, which callers test as "empty".
size_t trim_end(std::string_view line, size_t begin, size_t end) {
  while (end > begin && is_blank(line[end - 1])) --end;
  return end;
}

// A comment starts at `#` or `;` at the start of the line or after white space, so that values such as
// "a;b" survive while `on  # why` still reads as "on".
size_t comment_start(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if ((line[i] == '#' || line[i] == ';') && (i == 0 || is_blank(line[i - 1]))) return i;
  }
  return line.size();
}

class SETTINGS_PARSER {
 public:
  SETTINGS_PARSER(const std::string& source, CFG_SECTIONS sections)
      : m_source(source), m_sections(sections) {}

  void parse_line(std::string_view line, int line_number, CFG_PARSED_SETTINGS& out) {
    m_line = line_number;
    m_out = &out;
    // getline removes only the '\n'. A '\r' left by CRLF endings is not a blank here, so it would
    // stay attached to the value and "on" would not match.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Drops a UTF-8 byte order mark, whose bytes check_name would otherwise refuse as part of the
    // first name.
    if (line_number == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);

    const size_t end = trim_end(line, 0, comment_start(line));
    const size_t begin = skip_blanks(line, 0);
    // Needs >= rather than ==: for "  # note" the end is trimmed back to 0 while begin stops at 2.
    if (begin >= end) return;
    if (line[begin] == '[') {
      parse_section(line, begin, end);
    } else {
      parse_setting(line, begin, end);
    }
  }

 private:
  // Relies on parse_line having set m_out and m_line. The text promises that the line is ignored,
  // so a caller must return without adding a setting.
  void problem(size_t pos, const std::string& what) {
    m_out->problems.push_back(
        file_error_text(m_source, static_cast<uint64_t>(m_line), pos + 1, what + "; line ignored"));
  }

  // Reports the first character of [begin, end) that cannot be part of a name; true when none.
  bool check_name(std::string_view line, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      if (!is_name_char(line[i])) {
        problem(i, fmt::format("unexpected character '{}' in name '{}'", line[i],
                               line.substr(begin, end - begin)));
        return false;
      }
    }
    return true;
  }

  void parse_section(std::string_view line, size_t begin, size_t end) {
    if (m_sections == CFG_SECTIONS::REFUSED) {
      problem(begin, "section headers are not part of this file's format");
      return;
    }
    const size_t close = line.find(']', begin);
    // The second test catches a bracket that lies inside a comment: in "[a # ]" the ']' is at 5
    // but the content ends at 2.
    if (close == std::string_view::npos || close >= end) {
      problem(begin, "section header without closing ']'");
      return;
    }
    if (close + 1 != end) {
      problem(skip_blanks(line, close + 1), "unexpected text after section header");
      return;
    }
    const size_t name_begin = skip_blanks(line, begin + 1);
    const size_t name_end = trim_end(line, name_begin, close);
    if (name_begin == name_end) {
      problem(begin, "empty section name");
      return;
    }
    // Section names are titles ("General Section"), so inner spaces are allowed.
    m_section = to_lower(line.substr(name_begin, name_end - name_begin));
  }

  void parse_setting(std::string_view line, size_t begin, size_t end) {
    // Searching only up to end ignores an '=' in a comment. The first '=' splits the line, so "a =
    // b=c" has the value "b=c".
    const size_t equals = line.substr(0, end).find('=', begin);
    if (equals == std::string_view::npos) {
      // A bare name is shorthand for switching it on.
      if (check_name(line, begin, end)) add(line.substr(begin, end - begin), "on");
      return;
    }
    const size_t name_end = trim_end(line, begin, equals);
    if (name_end == begin) {
      problem(equals, "missing name before '='");
      return;
    }
    if (!check_name(line, begin, name_end)) return;
    // An empty value before a comment can start past end: in "name = # why" value_begin is 7 and
    // end is 6. The max makes the length 0; without it the unsigned subtraction would wrap and the
    // comment would become the value.
    const size_t value_begin = skip_blanks(line, equals + 1);
    add(line.substr(begin, name_end - begin),
        line.substr(value_begin, std::max(value_begin, end) - value_begin));
  }

  // Names are lowered to match the keys used by lookups; values keep their letter case.
  void add(std::string_view name, std::string_view value) {
    m_out->settings.push_back(CFG_SETTING{m_section, to_lower(name), std::string(value), m_line});
  }

  // A reference, so the source name must outlive the parser.
  const std::string& m_source;
  const CFG_SECTIONS m_sections;
  // Title of the last accepted header, empty before the first. A refused header leaves it alone,
  // so the settings below still belong to the previous section.
  std::string m_section;
  int m_line = 0;
  CFG_PARSED_SETTINGS* m_out = nullptr;
};

// The process-wide table. Lookups hold the lock shared; loads and overrides hold it exclusively and
// bump the generation before releasing it, so a reader that saw generation g sees at least state g.
struct CFG_STATE {
  std::shared_mutex mutex;
  bool loaded = false;
  std::map<std::string, std::string> file_values;
  std::map<std::string, std::string> overrides;
};

// Constant-initialised, so it is usable from other static initialisers. Starting at 1 lets a
// caller remember 0 as "nothing seen yet".
constinit std::atomic<std::uint64_t> g_generation{1};

CFG_STATE& state() {
  static CFG_STATE s;
  return s;
}

void bump_generation() {
  g_generation.fetch_add(1, std::memory_order_acq_rel);
}

// Sections are not part of the key and later entries replace earlier ones: x=1 under [a] followed
// by x=2 under [b] leaves x as 2. No parsed file gives an empty table.
std::map<std::string, std::string> table_of(const std::optional<CFG_PARSED_SETTINGS>& parsed) {
  std::map<std::string, std::string> table;
  if (parsed) {
    for (const CFG_SETTING& s : parsed->settings) table.insert_or_assign(s.name, s.value);
  }
  return table;
}

// The caller must hold the mutex, at least shared, and pass a lower-cased key. Returning a copy
// keeps the result usable after the lock is released.
std::optional<std::string> find_locked(const CFG_STATE& st, const std::string& key) {
  if (auto it = st.overrides.find(key); it != st.overrides.end()) return it->second;
  if (auto it = st.file_values.find(key); it != st.file_values.end()) return it->second;
  return std::nullopt;
}

// An unreadable file still replaces the table, with an empty one, and marks it loaded, so earlier
// file values are gone and no default file is read later. Overrides are untouched. The result
// tells whether the file was read, not whether it was free of problems.
bool load_into_state(const std::string& path) {
  // Parse before taking the lock: readers keep the old table while the file is read.
  std::optional<CFG_PARSED_SETTINGS> parsed = cfg_read_settings_file(path);
  std::map<std::string, std::string> table = table_of(parsed);
  CFG_STATE& st = state();
  std::unique_lock lock(st.mutex);
  st.file_values = std::move(table);
  st.loaded = true;
  bump_generation();
  return parsed.has_value();
}

// Accepts an optional sign, then decimal or 0x digits: "-0x10" gives -16, while "010" is decimal
// 10. Writes out only on success.
bool parse_int(std::string_view text, int& out) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // Refuses a second sign, as in "+-5" or "0x-5", and text that was only a sign.
  if (text.empty() || text.front() == '+' || text.front() == '-') return false;
  // Parse the magnitude wide so that INT_MIN, whose magnitude does not fit an int, still reads.
  unsigned long long magnitude = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  // Digits must run to the end of the text, so "12ms" fails instead of reading as 12.
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  const unsigned long long limit = negative
                                       ? static_cast<unsigned long long>(std::numeric_limits<int>::max()) + 1
                                       : static_cast<unsigned long long>(std::numeric_limits<int>::max());
  if (magnitude > limit) return false;
  // Negating as long long keeps the lowest int in range: with a 32-bit int, magnitude 2147483648
  // becomes -2147483648 without overflow.
  out = negative ? static_cast<int>(-static_cast<long long>(magnitude)) : static_cast<int>(magnitude);
  return true;
}

}  // namespace

// One parser serves the whole stream because the current section carries from line to line. A bad
// line is recorded and parsing goes on; stream errors are left for the caller to check.
CFG_PARSED_SETTINGS cfg_parse_settings(std::istream& in, const std::string& source_name,
                                       CFG_SECTIONS sections) {
  CFG_PARSED_SETTINGS out;
  SETTINGS_PARSER parser(source_name, sections);
  std::string line;
  int line_number = 0;
  while (std::getline(in, line)) parser.parse_line(line, ++line_number, out);
  return out;
}

std::optional<CFG_PARSED_SETTINGS> cfg_read_settings_file(const std::string& path, CFG_SECTIONS sections) {
  std::error_code ec;
  // A missing file is normal and gives no message. The error_code overload reports failure without
  // throwing, and such a failure counts as missing here.
  if (path.empty() || !std::filesystem::exists(path, ec)) return std::nullopt;
  // Opened without waiting: a FIFO or a device in its place is refused, not read.
  platform::ostrel_ifstream in(path);
  if (!in.is_open()) {
    fmt::print(stderr, "{}: cannot read settings file; ignored\n", path);
    return std::nullopt;
  }
  CFG_PARSED_SETTINGS parsed = cfg_parse_settings(in, path, sections);
  // Tests bad() because getline also sets the fail bit at a normal end of file. After a read error
  // the settings gathered so far are discarded rather than half applied.
  if (in.bad()) {
    fmt::print(stderr, "{}: read error in settings file; ignored\n", path);
    return std::nullopt;
  }
  for (const std::string& p : parsed.problems) fmt::print(stderr, "{}\n", p);
  return parsed;
}

std::optional<std::string> cfg_find_value(const std::string& name) {
  const std::string key = to_lower(name);
  CFG_STATE& st = state();
  {
    std::shared_lock lock(st.mutex);
    if (st.loaded) return find_locked(st, key);
  }
  // First lookup of the process: read the default file once, under the exclusive lock, so that
  // concurrent first readers neither read it twice nor report its problems twice.
  std::unique_lock lock(st.mutex);
  // Checked again because another thread may have loaded the table between the two locks. The
  // mutex is not recursive, so nothing reached from this load may look up a switch.
  if (!st.loaded) {
    st.file_values = table_of(cfg_read_settings_file(cfg_default_settings_path()));
    st.loaded = true;
  }
  return find_locked(st, key);
}

bool cfg_is_on_value(const std::string& value) {
  for (std::string_view on : {"on", "true", "1", "yes"}) {
    if (equals_ignoring_case(value, on)) return true;
  }
  return false;
}

// Not the negation of cfg_is_on_value: text such as "maybe" is neither on nor off.
bool cfg_is_off_value(const std::string& value) {
  for (std::string_view off : {"off", "false", "0", "no"}) {
    if (equals_ignoring_case(value, off)) return true;
  }
  return false;
}

void cfg_set_override(const std::string& name, const std::string& value) {
  CFG_STATE& st = state();
  std::unique_lock lock(st.mutex);
  st.overrides.insert_or_assign(to_lower(name), value);
  bump_generation();
}

// Uncovers the file value, if there is one. The generation advances even when no such override
// existed.
void cfg_clear_override(const std::string& name) {
  CFG_STATE& st = state();
  std::unique_lock lock(st.mutex);
  st.overrides.erase(to_lower(name));
  bump_generation();
}

void cfg_clear_overrides() {
  CFG_STATE& st = state();
  std::unique_lock lock(st.mutex);
  st.overrides.clear();
  bump_generation();
}

// The environment is read at each call, so a reload follows a changed variable; an empty one
// counts as unset.
std::string cfg_default_settings_path() {
  const char* env = std::getenv(SETTINGS_ENV);
  return (env != nullptr && *env != '\0') ? std::string(env) : std::string(SETTINGS_FILE);
}

bool cfg_reload() {
  return load_into_state(cfg_default_settings_path());
}

bool cfg_load_file(const std::string& path) {
  return load_into_state(path);
}

// Read this before the lookups it is meant to cover. Read afterwards, it could already include a
// change that those lookups missed.
std::uint64_t cfg_generation() {
  return g_generation.load(std::memory_order_acquire);
}

}  // namespace platform

OSTREL_BOOL cfg_is_on(const std::string& name) {
  return cfg_is_on(name, false);
}

// The default applies only when the name is absent. A value that is present but not an "on" word
// gives false even if the default is true.
OSTREL_BOOL cfg_is_on(const std::string& name, bool default_value) {
  const std::optional<std::string> value = platform::cfg_find_value(name);
  return OSTREL_BOOL(value ? platform::cfg_is_on_value(*value) : default_value);
}

OSTREL_BOOL cfg_user_ini_is_on(const std::string& name) {
  return cfg_is_on(name);
}

// Malformed or out-of-range text yields the default too, just like an absent name.
int cfg_get_int_value(const std::string& name, int default_value) {
  const std::optional<std::string> value = platform::cfg_find_value(name);
  int parsed = 0;
  return (value && platform::parse_int(*value, parsed)) ? parsed : default_value;
}

// An absent name and an empty value both give ""; cfg_find_value tells them apart.
std::string cfg_get_value(const std::string& name) {
  return platform::cfg_find_value(name).value_or(std::string());
}
