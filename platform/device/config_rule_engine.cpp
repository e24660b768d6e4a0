// The rule-based configuration solver and the transceiver PMA rule files it reads.
#include "platform/device/config_rule_engine.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <set>

#include <boost/json.hpp>

#include "platform/device/dev_data_index.h"
#include "platform/device/dev_json.h"
#include "platform/device/dev_part_manager.h"

namespace {

using boost::json::value;

// Answers which values of a configuration parameter are legal under the settings given so far,
// using rows of rules. A reader turns the JSON file of a device family into plain rows, a rules
// object shares them as constant lists per block type, and each evaluation keeps its own settings
// over such a list. The default engine reads a family's file when it is first asked for and caches
// the outcome, failures included, behind one mutex. An engine registered from outside takes the
// place of the default one.
constexpr size_t k_max_items = 4096;

// ---------------------------------------------------------------------------------------------
// Evaluation.

class RULE_EVALUATION final : public CONFIG_RULE_EVALUATION {
 public:
  explicit RULE_EVALUATION(std::shared_ptr<const std::vector<CONFIG_RULE>> rows) : m_rows(std::move(rows)) {}

  void set_string_parameter(const std::string& name, const std::string& value) override { m_texts[name] = value; }

  void set_int_parameter(const std::string& name, int64_t value, unsigned bits) override {
    // Keeps the low bits, so a value is compared as an unsigned number of its width: -1 in 4 bits
    // becomes 15, and 16 becomes 0. Widths of 0 and of 64 or more leave the value as it is, which
    // also avoids a shift by 64, undefined in C++.
    if (bits >= 1 && bits < 64) value = static_cast<int64_t>(static_cast<uint64_t>(value) & ((uint64_t{1} << bits) - 1));
    m_ints[name] = value;
  }

  // Returns the union over the rows that apply, in row order and without repeats: rows allowing a,
  // b and b, c give a, b, c, not just b. A row that does not name the parameter adds nothing and
  // restricts nothing.
  std::vector<std::string> get_legal_values(const std::string& name) const override {
    std::vector<std::string> out;
    for (const CONFIG_RULE& row : *m_rows) {
      if (!applies(row)) continue;
      for (const CONFIG_RULE::LEGAL& legal : row.legal) {
        if (legal.parameter != name) continue;
        for (const std::string& v : legal.values) {
          if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
        }
      }
    }
    return out;
  }

 private:
  // All conditions of a row must hold, while one matching text is enough within a text condition.
  // A parameter that has not been set fails its condition, and a row without conditions applies
  // under any settings.
  bool applies(const CONFIG_RULE& row) const {
    for (const CONFIG_RULE::TEXT_CONDITION& c : row.texts) {
      const auto it = m_texts.find(c.parameter);
      if (it == m_texts.end() || std::find(c.accepted.begin(), c.accepted.end(), it->second) == c.accepted.end()) {
        return false;
      }
    }
    for (const CONFIG_RULE::RANGE_CONDITION& c : row.ranges) {
      const auto it = m_ints.find(c.parameter);
      // Both bounds belong to the range: [2, 5] accepts 2 and 5. The value compared is the one
      // left after masking to the parameter's width.
      if (it == m_ints.end() || it->second < c.low || it->second > c.high) return false;
    }
    return true;
  }

  // Shared with the rules object, so an evaluation stays usable after that object is gone.
  std::shared_ptr<const std::vector<CONFIG_RULE>> m_rows;
  std::map<std::string, std::string> m_texts;
  std::map<std::string, int64_t> m_ints;
};

class ROW_RULES final : public CONFIG_RULES {
 public:
  explicit ROW_RULES(std::map<std::string, std::vector<CONFIG_RULE>> blocks) {
    for (auto& [type, rows] : blocks) {
      // The map was passed by value, so its rows can be moved out; from here on they are constant
      // and can be shared without copying.
      m_blocks.emplace(type, std::make_shared<const std::vector<CONFIG_RULE>>(std::move(rows)));
    }
  }
  // Null for a block type without an entry. Otherwise each call starts with no parameters set, and
  // settings made in one evaluation do not reach another.
  std::unique_ptr<CONFIG_RULE_EVALUATION> create_evaluation(const std::string& block_type) const override {
    const auto it = m_blocks.find(block_type);
    if (it == m_blocks.end()) return nullptr;
    return std::make_unique<RULE_EVALUATION>(it->second);
  }

 private:
  std::map<std::string, std::shared_ptr<const std::vector<CONFIG_RULE>>> m_blocks;
};

// ---------------------------------------------------------------------------------------------
// Reading.

struct PMA_RULE_READER {
  // Held by reference, so the check must outlive the reader. The methods below count on its fail
  // calls to yield false and pass that result straight up.
  const platform::DEV_JSON_CHECK& check;

  // Serves both the accepted texts of a condition and the legal values of a parameter. Entries are
  // appended as they are read, so the list passed in must be empty for the duplicate test to
  // concern this array alone, and it may be partly filled on failure.
  bool text_list(const value& v, std::string_view what, std::vector<std::string>* out) const {
    const boost::json::array* items = check.array(v, what);
    if (items == nullptr) return false;
    if (items->empty()) return check.fail(v, std::string(what) + " must not be empty");
    // Tested before the loop because each entry is compared with those before it: 4096 entries
    // already mean up to 4096 * 4095 / 2 = 8,386,560 comparisons.
    if (items->size() > k_max_items) return check.fail(v, std::string(what) + " has more than 4096 entries");
    for (const value& item : *items) {
      std::string text;
      if (!check.string(item, what, &text)) return false;
      if (text.empty()) return check.fail(item, std::string(what) + " holds an empty text");
      if (std::find(out->begin(), out->end(), text) != out->end()) {
        return check.fail(item, std::string(what) + " holds " + platform::dev_json_quote(text) + " twice");
      }
      out->push_back(std::move(text));
    }
    return true;
  }

  // A condition or a list of legal values names its parameter, as a text of a list is not empty.
  bool parameter_named(const boost::json::key_value_pair& member, std::string_view what) const {
    return !member.key().empty() || check.fail_key(member, std::string(what) + " names an empty parameter");
  }

  // "when" and "range" may be absent, "legal" may not. For example, when mode is ["a", "b"], range
  // rate is [1, 10] and legal width is ["8"], the row offers 8 for width while mode is a or b and
  // rate lies between 1 and 10.
  bool row(const value& v, CONFIG_RULE* out) const {
    const boost::json::object* object = check.object(v, "a rule");
    if (object == nullptr || !check.known_keys(*object, {"when", "range", "legal"}, "a rule")) return false;
    if (const value* when = platform::DEV_JSON_CHECK::find(v, "when")) {
      const boost::json::object* conditions = check.object(*when, "\"when\"");
      if (conditions == nullptr) return false;
      for (const auto& member : *conditions) {
        if (!parameter_named(member, "\"when\"")) return false;
        CONFIG_RULE::TEXT_CONDITION c{std::string(member.key()), {}};
        if (!text_list(member.value(), "the texts of \"" + c.parameter + "\"", &c.accepted)) return false;
        out->texts.push_back(std::move(c));
      }
    }
    if (const value* range = platform::DEV_JSON_CHECK::find(v, "range")) {
      const boost::json::object* conditions = check.object(*range, "\"range\"");
      if (conditions == nullptr) return false;
      for (const auto& member : *conditions) {
        if (!parameter_named(member, "\"range\"")) return false;
        CONFIG_RULE::RANGE_CONDITION c{std::string(member.key()), 0, 0};
        const std::string what = "the range of \"" + c.parameter + "\"";
        const boost::json::array* bounds = check.array(member.value(), what);
        if (bounds == nullptr) return false;
        if (bounds->size() != 2) return check.fail(member.value(), what + " must be [low, high]");
        // The full signed range is accepted, since a parameter set without masking can be
        // negative.
        if (!check.integer((*bounds)[0], what, INT64_MIN, INT64_MAX, &c.low) ||
            !check.integer((*bounds)[1], what, INT64_MIN, INT64_MAX, &c.high)) {
          return false;
        }
        // Equal bounds are allowed and match a single value, [5, 5] only 5; reversed bounds would
        // make a row that can never apply.
        if (c.low > c.high) return check.fail(member.value(), what + " has its low bound above its high bound");
        out->ranges.push_back(std::move(c));
      }
    }
    const value* legal = check.need(v, "legal", "a rule");
    if (legal == nullptr) return false;
    const boost::json::object* values = check.object(*legal, "\"legal\"");
    if (values == nullptr) return false;
    if (values->empty()) return check.fail(*legal, "\"legal\" must name a parameter");
    for (const auto& member : *values) {
      if (!parameter_named(member, "\"legal\"")) return false;
      CONFIG_RULE::LEGAL l{std::string(member.key()), {}};
      if (!text_list(member.value(), "the legal values of \"" + l.parameter + "\"", &l.values)) return false;
      out->legal.push_back(std::move(l));
    }
    return true;
  }

  // The set is put together in a local map and added to the file as the last step, so a fault in
  // any of its blocks leaves the file without that set.
  bool rule_set(const value& v, platform::DEV_PMA_RULE_FILE* file) const {
    const boost::json::object* object = check.object(v, "a rule set");
    if (object == nullptr || !check.known_keys(*object, {"name", "blocks"}, "a rule set")) return false;
    const value* name_value = check.need(v, "name", "a rule set");
    std::string name;
    if (name_value == nullptr || !check.string(*name_value, "the rule set's name", &name)) return false;
    if (name.empty()) return check.fail(*name_value, "a rule set needs a name");
    // Rejected here because the emplace at the end would silently keep the first set of that name.
    if (file->rule_sets.count(name) != 0) return check.fail(*name_value, "rule set " + platform::dev_json_quote(name) + " given twice");
    const value* blocks_value = check.need(v, "blocks", "a rule set");
    if (blocks_value == nullptr) return false;
    const boost::json::object* blocks = check.object(*blocks_value, "\"blocks\"");
    if (blocks == nullptr) return false;
    std::map<std::string, std::vector<CONFIG_RULE>> set;
    for (const auto& member : *blocks) {
      const std::string type(member.key());
      if (type.empty()) return check.fail_key(member, "a block type must not be empty");
      const boost::json::array* rows = check.array(member.value(), "the rules of a block");
      if (rows == nullptr) return false;
      if (rows->size() > k_max_items) return check.fail(member.value(), "a block has more than 4096 rules");
      // Creates the entry even for an empty array. Such a block type gets an evaluation that
      // offers no values, whereas a type that is not listed gets none at all.
      std::vector<CONFIG_RULE>& out = set[type];
      for (const value& r : *rows) {
        CONFIG_RULE rule;
        if (!row(r, &rule)) return false;
        out.push_back(std::move(rule));
      }
    }
    file->rule_sets.emplace(std::move(name), std::move(set));
    return true;
  }

  // Format, version and family are required; the other three members may be absent and then leave
  // their containers empty. Reading ends at the first fault with the output partly filled, so the
  // caller has to discard it on false.
  bool file(const value& root, platform::DEV_PMA_RULE_FILE* out) const {
    const boost::json::object* object = check.object(root, "a transceiver PMA rule file");
    if (object == nullptr ||
        !check.known_keys(*object, {"format", "version", "family", "silicon_revisions", "speed_grades", "rule_sets"},
                          "a transceiver PMA rule file")) {
      return false;
    }
    std::string text;
    const value* format = check.need(root, "format", "a transceiver PMA rule file");
    if (format == nullptr || !check.string(*format, "\"format\"", &text)) return false;
    if (text != "korvan-pma-rules") return check.fail(*format, "the format must be \"korvan-pma-rules\"");
    const value* version = check.need(root, "version", "a transceiver PMA rule file");
    int64_t n = 0;
    // With both bounds at 1 this is an equality test: any other version is refused.
    if (version == nullptr || !check.integer(*version, "\"version\"", 1, 1, &n)) return false;
    const value* family = check.need(root, "family", "a transceiver PMA rule file");
    if (family == nullptr || !check.string(*family, "\"family\"", &text)) return false;
    if (!dstr_get_family_by_string(text, &out->family)) return check.fail(*family, "unknown family " + platform::dev_json_quote(text));

    if (const value* revisions = platform::DEV_JSON_CHECK::find(root, "silicon_revisions")) {
      const boost::json::array* pairs = check.array(*revisions, "\"silicon_revisions\"");
      if (pairs == nullptr) return false;
      if (pairs->size() > k_max_items) return check.fail(*revisions, "\"silicon_revisions\" has more than 4096 entries");
      for (const value& p : *pairs) {
        const boost::json::array* pair = check.array(p, "a silicon revision");
        if (pair == nullptr) return false;
        if (pair->size() != 2) return check.fail(p, "a silicon revision must be [revision, device]");
        int64_t revision = 0;
        int64_t device = 0;
        // The limits keep both numbers within int, so the casts below lose nothing.
        if (!check.integer((*pair)[0], "a silicon revision", 0, INT32_MAX, &revision) ||
            !check.integer((*pair)[1], "a revision's device", 1, DEV_DEVICE_MAX - 1, &device)) {
          return false;
        }
        out->silicon_revisions.emplace_back(static_cast<int>(revision), static_cast<int>(device));
      }
    }
    if (const value* grades = platform::DEV_JSON_CHECK::find(root, "speed_grades")) {
      const boost::json::array* items = check.array(*grades, "\"speed_grades\"");
      if (items == nullptr) return false;
      for (const value& g : *items) {
        const boost::json::object* grade = check.object(g, "a speed grade");
        if (grade == nullptr || !check.known_keys(*grade, {"grade", "max_data_rate_mbps"}, "a speed grade")) return false;
        const value* number = check.need(g, "grade", "a speed grade");
        // The rate is looked up only if the grade was found, so the null test on the rate below
        // covers either one missing.
        const value* rate = number == nullptr ? nullptr : check.need(g, "max_data_rate_mbps", "a speed grade");
        int64_t grade_number = 0;
        int64_t mbps = 0;
        if (rate == nullptr || !check.integer(*number, "\"grade\"", 1, 5, &grade_number) ||
            !check.integer(*rate, "\"max_data_rate_mbps\"", 1, 10'000'000, &mbps)) {
          return false;
        }
        // emplace() reports false when the grade is already there, which makes a repeated grade an
        // error instead of a dropped entry.
        if (!out->max_data_rate_mbps.emplace(static_cast<int>(grade_number), mbps).second) {
          return check.fail(*number, "speed grade " + std::to_string(grade_number) + " given twice");
        }
      }
    }
    if (const value* sets = platform::DEV_JSON_CHECK::find(root, "rule_sets")) {
      const boost::json::array* items = check.array(*sets, "\"rule_sets\"");
      if (items == nullptr) return false;
      for (const value& s : *items) {
        if (!rule_set(s, out)) return false;
      }
    }
    return true;
  }
};

// ---------------------------------------------------------------------------------------------
// The device-data engine and its cache of rule files.

std::string family_file_name(DEV_FAMILY_ENUM family) {
  std::string symbol = dstr_get_debug_string(family);
  constexpr std::string_view k_prefix = "DEV_FAMILY_";
  // A symbol DEV_FAMILY_ABC gives "abc.pma.json"; a symbol without the prefix is kept whole.
  if (symbol.compare(0, k_prefix.size(), k_prefix) == 0) symbol.erase(0, k_prefix.size());
  // The cast to unsigned char is needed because tolower() is undefined for negative values other
  // than EOF.
  for (char& c : symbol) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return symbol + ".pma.json";
}

// The mutex guards the map and the entries in it, including the rules objects that are added to an
// entry later.
struct RULE_FILE_CACHE {
  std::mutex mutex;
  struct ENTRY {
    // Null with an empty error means that no file was found to read; null with an error text means
    // that there was one but it could not be used.
    std::shared_ptr<const platform::DEV_PMA_RULE_FILE> file;
    std::string error;
    std::map<std::string, std::shared_ptr<const CONFIG_RULES>> rules;  // by rule set
  };
  // Keyed by (device data directory, family): another directory reads its own files.
  std::map<std::pair<std::string, int>, ENTRY> entries;
};

RULE_FILE_CACHE& rule_file_cache() {
  static RULE_FILE_CACHE s_cache;
  return s_cache;
}

// The caller must hold the cache mutex, as both callers do, because this may insert. The reference
// stays good after later insertions, since std::map does not move its elements. A failed or absent
// file is stored as well and is not looked for again under the same key.
RULE_FILE_CACHE::ENTRY& cache_entry(DEV_FAMILY_ENUM family) {
  RULE_FILE_CACHE& cache = rule_file_cache();
  const auto key = std::make_pair(platform::dev_data_dir(), static_cast<int>(family));
  auto it = cache.entries.find(key);
  if (it != cache.entries.end()) return it->second;
  RULE_FILE_CACHE::ENTRY entry;
  const std::string name = family_file_name(family);
  const std::string path = key.first + "/" + name;
  std::error_code ec;
  // The overload with an error code does not throw; a path that cannot be examined counts as no
  // file.
  if (family != DEV_FAMILY_INVALID && std::filesystem::exists(path, ec)) {
    std::string text;
    std::unique_ptr<platform::DEV_PMA_RULE_FILE> file;
    if (platform::read_device_data_file(path, &text, &entry.error) &&
        platform::dev_read_pma_rule_text(text, path, &file, &entry.error)) {
      // The name of a file does not prove its content, so a file that states another family is
      // refused and only the message is kept.
      if (file->family != family) {
        entry.error = path + ": the file describes family " + dstr_get_user_string(file->family) + ", not " +
                      dstr_get_user_string(family);
      } else {
        entry.file = std::move(file);
      }
    }
  }
  return cache.entries.emplace(key, std::move(entry)).first->second;
}

class DEVICE_DATA_RULE_ENGINE final : public CONFIG_RULE_ENGINE {
 public:
  // Null when the device has no family, the family has no usable file or the file lacks the rule
  // set. The reason is not passed on here; dev_pma_rules_of_family() gives the stored message of
  // the file.
  std::shared_ptr<const CONFIG_RULES> load_rules(DEV_DEVICE_ENUM device, const std::string& rule_set) override {
    const DEV_FAMILY_ENUM family = DEV_PART_MANAGER().get_family_of_device(device);
    if (family == DEV_FAMILY_INVALID) return nullptr;
    // Held until the rules object is stored, so two threads asking for the same set share one
    // object instead of each building their own.
    std::lock_guard<std::mutex> lock(rule_file_cache().mutex);
    RULE_FILE_CACHE::ENTRY& entry = cache_entry(family);
    if (!entry.file) return nullptr;
    if (auto it = entry.rules.find(rule_set); it != entry.rules.end()) return it->second;
    const auto set = entry.file->rule_sets.find(rule_set);
    if (set == entry.file->rule_sets.end()) return nullptr;
    // The rows are copied, because the parsed file is constant and is also handed out whole to
    // other callers.
    auto rules = platform::config_rules_from_rows(set->second);
    entry.rules.emplace(rule_set, rules);
    return rules;
  }
};

// Returns a reference to the pointer itself, so the same function serves for reading and for
// setting it.
CONFIG_RULE_ENGINE*& registered_engine() {
  static CONFIG_RULE_ENGINE* s_engine = nullptr;
  return s_engine;
}

}  // namespace

CONFIG_RULE_ENGINE* config_rule_engine() {
  static DEVICE_DATA_RULE_ENGINE s_device_data_engine;
  CONFIG_RULE_ENGINE* engine = registered_engine();
  return engine != nullptr ? engine : &s_device_data_engine;
}

// Null brings the device-data engine back. The pointer is not owned, so an engine must outlive its
// registration.
void config_rule_engine_set(CONFIG_RULE_ENGINE* engine) { registered_engine() = engine; }

namespace platform {

// The output is assigned only on success; a partly read file stays in the local pointer and is
// dropped with it.
bool dev_read_pma_rule_text(std::string_view text, const std::string& file_name,
                            std::unique_ptr<DEV_PMA_RULE_FILE>* out, std::string* error) {
  DEV_JSON_DOC doc;
  if (!doc.parse(text, file_name, error)) return false;
  const DEV_JSON_CHECK check(doc, error);
  auto file = std::make_unique<DEV_PMA_RULE_FILE>();
  if (!PMA_RULE_READER{check}.file(doc.root(), file.get())) return false;
  *out = std::move(file);
  return true;
}

// The error receives the stored message, which is empty if there was none, so an old text in it is
// overwritten. The returned pointer shares ownership and needs no lock after the call.
std::shared_ptr<const DEV_PMA_RULE_FILE> dev_pma_rules_of_family(DEV_FAMILY_ENUM family, std::string* error) {
  std::lock_guard<std::mutex> lock(rule_file_cache().mutex);
  const RULE_FILE_CACHE::ENTRY& entry = cache_entry(family);
  if (error != nullptr) *error = entry.error;
  return entry.file;
}

// Zero stands for a part without a grade, a family without a usable file and a grade the file does
// not list. It cannot be mistaken for a listed rate, as the reader accepts rates from 1 up.
int64_t dev_pma_max_data_rate_mbps_of_part(int part) {
  const DEV_PART_MANAGER parts;
  const int grade = parts.get_hssi_speed_grade_of(part);
  if (grade == 0) return 0;
  const auto file = dev_pma_rules_of_family(parts.get_family_of(part));
  if (!file) return 0;
  const auto it = file->max_data_rate_mbps.find(grade);
  return it == file->max_data_rate_mbps.end() ? 0 : it->second;
}

// Takes the rows by value, so a caller can move them in or pass a map it wants to keep. They are
// used as given: the checks of the file reader are not repeated for rows built in code.
std::shared_ptr<const CONFIG_RULES> config_rules_from_rows(std::map<std::string, std::vector<CONFIG_RULE>> blocks) {
  return std::make_shared<ROW_RULES>(std::move(blocks));
}

}  // namespace platform
