// Reading the PLL table files (<family>.pll.json; docs/formats.md, "PLL table files").
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include <boost/json.hpp>

#include "platform/device/dev_json.h"
#include "platform/pll/pllc_table.h"

namespace {

using boost::json::value;
// Turns the JSON text of PLL table files into PLL type records and loads a directory of them into
// the manager. Data runs from the parsed root in pllc_read_table_text, through PLLC_TABLE_BUILDER
// for the entries of "types", into one family table that is handed over once the whole file has
// been accepted. The first problem ends the reading: it is reported against the JSON value at
// fault and false is passed up the calls. PLLC_PLL_MANAGER::read gathers the tables in a separate
// manager and moves them over at the end, so a bad file leaves the families loaded before as they
// were.
constexpr int k_max_list = 4096;
// Loop dividers serve as vector indexes in type(), so this bounds how far a single row can grow
// that vector. The error text there spells the number out and must be changed with it.
constexpr int k_max_loop_divider = 65536;
// With 1'000'000'000 standing for 1 ms, periods count in picoseconds. The limit also fits an int,
// so the casts after the range checks lose nothing.
constexpr int k_max_period = 1'000'000'000;  // 1 ms

}  // namespace

// Holds only a reference to the checker, which must outlive it. Its methods may leave their output
// partly filled when they return false, so callers drop the output then; type() is the entry point
// and calls the others in the order they need.
struct PLLC_TABLE_BUILDER {
  const platform::DEV_JSON_CHECK& check;

  // Appends to *out without clearing it, so callers hand in an empty vector. An empty array is
  // accepted; callers that need a fixed length test it themselves.
  bool int_list(const value& v, std::string_view what, int lo, int hi, std::vector<int>* out) const {
    const boost::json::array* items = check.array(v, what);
    if (items == nullptr) return false;
    if (items->size() > k_max_list) return check.fail(v, std::string(what) + " has more than 4096 entries");
    for (const value& item : *items) {
      std::int64_t n = 0;
      // lo and hi are ints, so a value that passes this range check fits the narrowing cast below.
      if (!check.integer(item, what, lo, hi, &n)) return false;
      out->push_back(static_cast<int>(n));
    }
    return true;
  }

  // Takes both JSON spellings of a number: 2.5 arrives as a double, while 2 arrives as an integer
  // and is converted.
  bool number(const value& v, std::string_view what, double* out) const {
    if (v.is_double()) {
      // Keeps infinity and NaN out of the tables, where they would spoil later arithmetic and
      // comparisons.
      if (!std::isfinite(v.get_double())) return check.fail(v, std::string(what) + " must be finite");
      *out = v.get_double();
      return true;
    }
    std::int64_t n = 0;
    // The full 64-bit range is allowed because the value ends as a double; above 2^53 it is
    // rounded, so 9007199254740993 becomes 9007199254740992.
    if (!check.integer(v, what, INT64_MIN, INT64_MAX, &n)) return false;
    *out = static_cast<double>(n);
    return true;
  }

  // The items of pllc_basic_info.def under "int", "bool", "double" and "list": a member of a section
  // must name an item of that section's kind.
  bool items(const value& type_value, PLLC_PLL_BASIC_INFO* info) const {
    using READ = bool (*)(const PLLC_TABLE_BUILDER& builder, const value& v, PLLC_PLL_BASIC_INFO* info);
    // One readable item: the section it belongs to, its key, and the function that checks the JSON
    // value and stores it in the matching member.
    struct ITEM {
      std::string_view section;
      std::string_view name;
      READ read;
    };
    // The .def file is included with four macros that each turn an entry into a row, so an item
    // added there is readable here without another edit. The lambdas capture nothing, which lets
    // them convert to plain function pointers; that is why the builder is passed as an argument.
    static constexpr ITEM k_items[] = {
#define PLLC_INT(name, def, lo, hi)                                                        \
  {"int", #name, [](const PLLC_TABLE_BUILDER& b, const value& v, PLLC_PLL_BASIC_INFO* i) { \
     std::int64_t n = 0;                                                                   \
     if (!b.check.integer(v, "\"" #name "\"", lo, hi, &n)) return false;                   \
     i->m_##name = static_cast<int>(n);                                                    \
     return true;                                                                          \
   }},
#define PLLC_BOOL(name, def)                                                                \
  {"bool", #name, [](const PLLC_TABLE_BUILDER& b, const value& v, PLLC_PLL_BASIC_INFO* i) { \
     return b.check.boolean(v, "\"" #name "\"", &i->m_##name);                              \
   }},
#define PLLC_DOUBLE(name, def)                                                                \
  {"double", #name, [](const PLLC_TABLE_BUILDER& b, const value& v, PLLC_PLL_BASIC_INFO* i) { \
     return b.number(v, "\"" #name "\"", &i->m_##name);                                       \
   }},
#define PLLC_LIST(name)                                                                     \
  {"list", #name, [](const PLLC_TABLE_BUILDER& b, const value& v, PLLC_PLL_BASIC_INFO* i) { \
     return b.int_list(v, "\"" #name "\"", 0, INT32_MAX, &i->m_##name);                     \
   }},
#include "platform/pll/pllc_basic_info.def"
#undef PLLC_INT
#undef PLLC_BOOL
#undef PLLC_DOUBLE
#undef PLLC_LIST
    };
    // The section's key, the quoted name used in type errors, and the start of the message for an
    // unknown key. The key and a closing quote complete it: foo under "int" gives: unknown integer
    // item "foo".
    struct SECTION {
      const char* name;
      const char* what;
      const char* unknown;
    };
    static constexpr SECTION k_sections[] = {{"int", "\"int\"", "unknown integer item \""},
                                             {"bool", "\"bool\"", "unknown boolean item \""},
                                             {"double", "\"double\"", "unknown number item \""},
                                             {"list", "\"list\"", "unknown list \""}};
    // Sections are read in this fixed order, whatever their order in the file, so the first error
    // reported follows this table.
    for (const SECTION& section : k_sections) {
      const value* members = platform::DEV_JSON_CHECK::find(type_value, section.name);
      // Sections are optional: the items of a missing one keep the values a fresh
      // PLLC_PLL_BASIC_INFO holds.
      if (members == nullptr) continue;
      const boost::json::object* object = check.object(*members, section.what);
      if (object == nullptr) return false;
      for (const auto& member : *object) {
        const std::string key(member.key());
        // Section and name must both match, so a boolean item placed under "int" is reported as an
        // unknown integer item.
        const auto item = std::find_if(std::begin(k_items), std::end(k_items), [&](const ITEM& row) {
          return row.section == section.name && row.name == key;
        });
        if (item == std::end(k_items)) return check.fail_key(member, section.unknown + key + "\"");
        if (!item->read(*this, member.value(), info)) return false;
      }
    }
    return true;
  }

  // Ranges that must be ordered, so that the search and the checks have something to work with.
  bool consistent(const value& type_value, const PLLC_PLL_BASIC_INFO& info) const {
    // One low and high pair with its message. The check runs after items() on the final values, so
    // giving just a minimum that lies above the default maximum fails as well.
    struct ORDER {
      const char* what;
      int low;
      int high;
    };
    const ORDER orders[] = {
        {"m_counter_min is above m_counter_max", info.m_m_counter_min, info.m_m_counter_max},
        {"m_counter_preferred_min is above m_counter_preferred_max", info.m_m_counter_preferred_min,
         info.m_m_counter_preferred_max},
        {"gate_lock_counter_min is above gate_lock_counter_max", info.m_gate_lock_counter_min,
         info.m_gate_lock_counter_max},
        {"switch_over_counter_min is above switch_over_counter_max", info.m_switch_over_counter_min,
         info.m_switch_over_counter_max},
        {"feedback_duty_cycle_min is above feedback_duty_cycle_max", info.m_feedback_duty_cycle_min,
         info.m_feedback_duty_cycle_max},
    };
    // Equal ends pass and leave a range of one value. The error points at the whole type because
    // either end may come from a default and have no place in the file.
    for (const ORDER& order : orders) {
      if (order.low > order.high) return check.fail(type_value, order.what);
    }
    // A maximum of 0 or less means no time delays, and the resolution is then not looked at.
    if (info.m_time_delay_max > 0 && info.m_time_delay_resolution <= 0) {
      return check.fail(type_value, "a PLL type with time delays needs a time_delay_resolution above 0");
    }
    // The table's rows and these defaults give a PLL its loop values: none of them may be 0.
    if (info.m_use_bandwidth_settings_table &&
        (info.m_charge_pump_current_default <= 0 || info.m_loop_filter_resistor_default <= 0 ||
         info.m_loop_filter_capacitor_default <= 0)) {
      return check.fail(type_value,
                        "a PLL type with a bandwidth settings table needs charge_pump_current_default, "
                        "loop_filter_resistor_default and loop_filter_capacitor_default above 0");
    }
    return true;
  }

  // Reads one timing record. The items of info must have been read before, because
  // m_vco_post_scale_counter_max decides how many VCO rows are required. *speed and *out must come
  // in fresh: a missing "speed" leaves *speed empty, and VCO rows are appended.
  bool timing(const value& v, const PLLC_PLL_BASIC_INFO& info, std::string* speed, PLLC_PLL_TIMING_INFO* out) const {
    const boost::json::object* object = check.object(v, "a timing record");
    if (object == nullptr ||
        !check.known_keys(*object,
                          {"speed", "vco",
#define PLLC_TIMING(name) #name,
#include "platform/pll/pllc_timing_info.def"
#undef PLLC_TIMING
                          },
                          "a timing record")) {
      return false;
    }
    if (const value* s = platform::DEV_JSON_CHECK::find(v, "speed")) {
      if (!check.string(*s, "\"speed\"", speed)) return false;
      // An empty name already marks the default record, so an explicit "" could not be told from a
      // missing key.
      if (speed->empty()) return check.fail(*s, "\"speed\" must not be empty (leave it out for the default record)");
    }
    std::int64_t n = 0;
// The same .def file feeds the list of known keys above, so accepted keys and stored keys cannot
// drift apart. A missing item keeps the value of the fresh record.
#define PLLC_TIMING(name)                                                                           \
  if (const value* item = platform::DEV_JSON_CHECK::find(v, #name)) {                               \
    if (!check.integer(*item, "\"" #name "\"", 0, k_max_period, &n)) return false;                  \
    out->set_##name(static_cast<int>(n));                                                           \
  }
#include "platform/pll/pllc_timing_info.def"
#undef PLLC_TIMING
    const struct {
      const char* what;
      int low;
      int high;
    } orders[] = {{"input_min_period is above input_max_period", out->get_input_min_period(), out->get_input_max_period()},
                  {"output_min_period is above output_max_period", out->get_output_min_period(), out->get_output_max_period()},
                  {"pfd_min_period is above pfd_max_period", out->get_pfd_min_period(), out->get_pfd_max_period()},
                  {"external_output_min_period is above external_output_max_period",
                   out->get_external_output_min_period(), out->get_external_output_max_period()},
                  {"ss_spread_min_period is above ss_spread_max_period", out->get_ss_spread_min_period(),
                   out->get_ss_spread_max_period()}};
    for (const auto& order : orders) {
      // A maximum of 0 counts as not set and switches the check off: min 5000 with max 0 passes,
      // min 5000 with max 4000 fails.
      if (order.high > 0 && order.low > order.high) return check.fail(v, order.what);
    }
    const value* vco_value = check.need(v, "vco", "a timing record");
    // A missing "vco" and one that is not an array both leave rows null, so one test covers them.
    const boost::json::array* rows = vco_value ? check.array(*vco_value, "\"vco\"") : nullptr;
    if (rows == nullptr) return false;
    // A counter maximum of 0 or less still asks for one row; a maximum of 2 asks for two.
    const size_t wanted = static_cast<size_t>(std::max(1, info.m_vco_post_scale_counter_max));
    if (rows->size() != wanted) {
      return check.fail(*vco_value, "\"vco\" needs one row per VCO post-scale value (" + std::to_string(wanted) + ")");
    }
    for (const value& row_value : *rows) {
      std::vector<int> row;
      if (!int_list(row_value, "a VCO row", 0, k_max_period, &row)) return false;
      // The length must be known before row[0] to row[4] are used below.
      if (row.size() != 5) return check.fail(row_value, "a VCO row is [min, max, center, gain, ss_max]");
      // Only min and max are compared here; center, gain and ss_max have passed just the 0 ..
      // k_max_period check of int_list.
      if (row[0] <= 0 || row[1] < row[0]) {
        return check.fail(row_value, "a VCO row needs 0 < min <= max");
      }
      // Rows keep their file order, so a row's position is what ties it to a post-scale value.
      out->vco_rows().push_back({row[0], row[1], row[2], row[3], row[4]});
    }
    return true;
  }

  // Builds one PLL type. Items come first, since consistent() and timing() work on their values;
  // *out is set at the very end, so a failed type leaves it untouched and the unfinished record is
  // freed.
  bool type(const value& v, std::unique_ptr<PLLC_PLL_BASIC_INFO>* out) const {
    const boost::json::object* object = check.object(v, "a PLL type");
    if (object == nullptr ||
        !check.known_keys(*object, {"type", "int", "bool", "double", "list", "bandwidth_settings", "reconfig", "timing"},
                          "a PLL type")) {
      return false;
    }
    auto info = std::make_unique<PLLC_PLL_BASIC_INFO>();
    const value* type_value = check.need(v, "type", "a PLL type");
    std::int64_t n = 0;
    if (type_value == nullptr || !check.integer(*type_value, "\"type\"", 0, 17, &n)) return false;
    info->m_type = static_cast<int>(n);
    if (!items(v, info.get()) || !consistent(v, *info)) return false;

    if (const value* settings = platform::DEV_JSON_CHECK::find(v, "bandwidth_settings")) {
      const boost::json::array* rows = check.array(*settings, "\"bandwidth_settings\"");
      if (rows == nullptr) return false;
      if (rows->size() > k_max_list) return check.fail(*settings, "\"bandwidth_settings\" has more than 4096 rows");
      for (const value& row_value : *rows) {
        std::vector<int> row;
        // The lower bound of -1 applies to the whole row; the tests below then tighten it for the
        // loop divider, I, R and C.
        if (!int_list(row_value, "a bandwidth settings row", -1, INT32_MAX, &row)) return false;
        if (row.size() != 11) {
          return check.fail(row_value,
                            "a bandwidth settings row is [loop divider, I, R, C, PFD min, PFD max, VCO min, VCO max, "
                            "post-scale, N, output division]");
        }
        // Must come before the table is resized and indexed with row[0].
        if (row[0] < 1 || row[0] > k_max_loop_divider) {
          return check.fail(row_value, "the loop divider of a bandwidth settings row must lie within 1 .. 65536");
        }
        if (row[1] <= 0 || row[2] <= 0) return check.fail(row_value, "I and R of a bandwidth settings row must be above 0");
        // A C of -1 passes and stands for any capacitor value, while 0 has no meaning and is
        // refused.
        if (row[3] == 0) return check.fail(row_value, "C of a bandwidth settings row is above 0, or negative for any");
        auto& table = info->m_bandwidth_settings;
        // The table is indexed by loop divider. A first row with divider 8 grows it to 9 lists, 0
        // .. 8, and fills the last; dividers without rows keep an empty list, and rows sharing a
        // divider gather in file order.
        if (table.size() <= static_cast<size_t>(row[0])) table.resize(row[0] + 1);
        // The divider itself is not stored, as the list's index already gives it.
        table[row[0]].push_back({row[1], row[2], row[3], row[4], row[5], row[6], row[7], row[8], row[9], row[10]});
      }
    }
    if (const value* reconfig = platform::DEV_JSON_CHECK::find(v, "reconfig")) {
      const boost::json::array* rows = check.array(*reconfig, "\"reconfig\"");
      if (rows == nullptr) return false;
      std::set<int> seen;
      for (const value& row_value : *rows) {
        const boost::json::array* row = check.array(row_value, "a reconfiguration record");
        if (row == nullptr) return false;
        // Must come before (*row)[0] and (*row)[1] are read.
        if (row->size() != 2) return check.fail(row_value, "a reconfiguration record is [type, [counter, ...]]");
        PLLC_RECONFIG_INFO record;
        if (!check.integer((*row)[0], "a reconfiguration type", 0, 4, &n)) return false;
        record.m_type = static_cast<int>(n);
        // insert() yields false in second when the type is already in the set, so a repeat is
        // caught before its counters are read.
        if (!seen.insert(record.m_type).second) return check.fail((*row)[0], "reconfiguration type given twice");
        if (!int_list((*row)[1], "a scan-chain counter", 0, 24, &record.m_scan_chain_counters)) return false;
        info->m_reconfig.push_back(std::move(record));
      }
    }
    const value* timing_value = check.need(v, "timing", "a PLL type");
    const boost::json::array* timings = timing_value ? check.array(*timing_value, "\"timing\"") : nullptr;
    if (timings == nullptr) return false;
    if (timings->empty()) return check.fail(*timing_value, "a PLL type needs at least one timing record");
    for (const value& record : *timings) {
      std::string speed;
      PLLC_PLL_TIMING_INFO timing_info;
      if (!timing(record, *info, &speed, &timing_info)) return false;
      // Compares with the records accepted so far. Two records without "speed" both carry the
      // empty name and so collide here.
      for (const auto& [other, ignored] : info->m_timing) {
        if (other == speed) return check.fail(record, "a timing record for this speed grade is given twice");
      }
      info->m_timing.emplace_back(std::move(speed), std::move(timing_info));
    }
    *out = std::move(info);
    return true;
  }
};

// *out is assigned after the last check, so a failed read leaves it as it was. error is handed on
// without a null test; read_text passes the address of a local string.
bool pllc_read_table_text(std::string_view text, const std::string& file_name,
                          std::unique_ptr<PLLC_PLL_MANAGER::FAMILY_TABLE>* out, std::string* error) {
  platform::DEV_JSON_DOC doc;
  if (!doc.parse(text, file_name, error)) return false;
  platform::DEV_JSON_CHECK check(doc, error);
  const value& root = doc.root();
  const boost::json::object* object = check.object(root, "a PLL table file");
  if (object == nullptr || !check.known_keys(*object, {"format", "version", "family", "types"}, "a PLL table file")) {
    return false;
  }
  std::string format;
  const value* format_value = check.need(root, "format", "a PLL table file");
  if (format_value == nullptr || !check.string(*format_value, "\"format\"", &format)) return false;
  // Tested before version and family, so that a file with another format is not reported as a
  // version or family problem.
  if (format != "korvan-pll-table") return check.fail(*format_value, "not a PLL table file (format " + platform::dev_json_quote(format) + ")");
  std::int64_t version = 0;
  const value* version_value = check.need(root, "version", "a PLL table file");
  if (version_value == nullptr || !check.integer(*version_value, "\"version\"", 0, INT32_MAX, &version)) return false;
  if (version != 1) return check.fail(*version_value, "unsupported version " + std::to_string(version));

  auto table = std::make_unique<PLLC_PLL_MANAGER::FAMILY_TABLE>();
  table->file = file_name;
  std::string family;
  const value* family_value = check.need(root, "family", "a PLL table file");
  if (family_value == nullptr || !check.string(*family_value, "\"family\"", &family)) return false;
  if (!dstr_get_family_by_string(family, &table->family)) {
    return check.fail(*family_value, "unknown family " + platform::dev_json_quote(family));
  }
  const value* types_value = check.need(root, "types", "a PLL table file");
  const boost::json::array* types = types_value ? check.array(*types_value, "\"types\"") : nullptr;
  // An empty "types" array is accepted and gives a family table without types.
  if (types == nullptr) return false;
  PLLC_TABLE_BUILDER builder{check};
  for (const value& type_value : *types) {
    std::unique_ptr<PLLC_PLL_BASIC_INFO> info;
    if (!builder.type(type_value, &info)) return false;
    // type() admits type numbers 0 .. 17 only, so without repeats the list holds at most 18
    // entries and a plain scan is enough.
    for (const auto& other : table->types) {
      if (other->get_type() == info->get_type()) return check.fail(type_value, "PLL type " + std::to_string(info->get_type()) + " given twice");
    }
    table->types.push_back(std::move(info));
  }
  *out = std::move(table);
  return true;
}

// Adds one family to those already held. error may be null here, hence the local string for the
// reader's message; on failure m_families is unchanged.
bool PLLC_PLL_MANAGER::read_text(std::string_view text, const std::string& file_name, std::string* error) {
  std::unique_ptr<FAMILY_TABLE> table;
  std::string why;
  if (!pllc_read_table_text(text, file_name, &table, &why)) {
    if (error != nullptr) *error = why;
    return false;
  }
  // A family may come from one file only; the message names the earlier file so that both can be
  // found.
  for (const auto& other : m_families) {
    if (other->family == table->family) {
      if (error != nullptr) *error = file_name + ": the PLL tables of this family were already read from " + other->file;
      return false;
    }
  }
  m_families.push_back(std::move(table));
  return true;
}

bool PLLC_PLL_MANAGER::read(const char* directory) {
  // Clears the message of an earlier call, which would otherwise outlast a success.
  m_error.clear();
  if (directory == nullptr) {
    m_error = "no PLL table directory";
    return false;
  }
  std::vector<std::string> files;
  std::error_code ec;
  // The error_code overload reports a directory that cannot be opened through ec, which becomes
  // m_error, instead of throwing.
  std::filesystem::directory_iterator it(directory, ec);
  if (ec) {
    m_error = std::string(directory) + ": the PLL table directory cannot be read (" + ec.message() + ")";
    return false;
  }
  for (const auto& entry : it) {
    const std::string name = entry.path().filename().string();
    constexpr std::string_view k_suffix = ".pll.json";
    // The suffix has 9 characters and the name must be longer: x.pll.json is taken, a file named
    // just .pll.json is skipped.
    if (name.size() > k_suffix.size() && name.compare(name.size() - k_suffix.size(), k_suffix.size(), k_suffix) == 0) {
      files.push_back(entry.path().string());
    }
  }
  // Directory order is unspecified; sorting fixes the order of the families and which bad file is
  // reported first.
  std::sort(files.begin(), files.end());
  PLLC_PLL_MANAGER fresh;
  for (const std::string& path : files) {
    std::string text;
    // Messages go to this manager's m_error, not to that of fresh. The check for a repeated family
    // sees just the files of this directory, since fresh starts empty.
    if (!platform::read_device_data_file(path, &text, &m_error) || !fresh.read_text(text, path, &m_error)) return false;
  }
  // Replaces the former families, including those added through read_text. A directory without
  // table files succeeds and leaves none.
  m_families = std::move(fresh.m_families);
  return true;
}
