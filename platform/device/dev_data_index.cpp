// Reading the family files of the device data into the index, and the process-wide index.
#include "platform/device/dev_data_index.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/base/ostrel_fstream.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dev_json.h"

#ifndef KORVAN_DEVICE_DATA_DIR
// Used by dev_data_dir() when the environment names no directory. The default is a relative path,
// so it resolves against the working directory of the process; a build can define the macro to
// replace it.
#define KORVAN_DEVICE_DATA_DIR "data/devices"
#endif

namespace platform {
namespace {

constexpr std::string_view k_family_format = "korvan-device-family";
constexpr int k_family_version = 1;
constexpr int64_t k_max_number = 65534;  // parts and devices: below the generic part

// Folds ASCII letters only, whatever the locale, and leaves other bytes alone: "ab1c" gives
// "AB1C". Names are stored and looked up through this function, so a key that skips it would not
// be found.
std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// A name of a part, device or pin: printable, no blanks.
bool plain_name(const std::string& name) {
  // std::all_of is true for an empty range, so the empty name has to be refused here.
  if (name.empty()) return false;
  // Bytes of non-ASCII text fail on either kind of char: where char is signed they are negative
  // and fail the first test, where it is unsigned they are above 127 and fail the second.
  return std::all_of(name.begin(), name.end(), [](char c) { return c > ' ' && c < 127; });
}

// Reads a list of symbols ("traits": ["A", "B"]) through `lookup`, ascending and without repeats.
template <class ENUM, class LOOKUP>
bool read_symbols(const DEV_JSON_CHECK& check, const boost::json::value& value, std::string_view what,
                  LOOKUP lookup, std::vector<ENUM>* out) {
  const boost::json::array* list = check.array(value, what);
  if (list == nullptr) return false;
  for (const boost::json::value& item : *list) {
    std::string symbol;
    if (!check.string(item, what, &symbol)) return false;
    ENUM e{};
    if (!lookup(symbol, &e))
      return check.fail(item, "unknown " + std::string(what) + " " + dev_json_quote(symbol));
    // The search covers everything already in `out`, so the caller must pass an empty list. On a
    // failure `out` keeps the symbols read so far; the callers drop the whole record then.
    if (std::find(out->begin(), out->end(), e) != out->end()) {
      return check.fail(item, std::string(what) + " " + dev_json_quote(symbol) + " given twice");
    }
    out->push_back(e);
  }
  // Orders by enum value, not by symbol or by place in the file, so two files listing the same
  // traits in different orders give equal lists.
  std::sort(out->begin(), out->end());
  return true;
}

// A part's "model_status": {"timing": "FINAL", "power": "PRELIMINARY", "device": "FINAL"}, each
// entry optional, each a status other than INVALID.
bool read_model_status(const DEV_JSON_CHECK& check, const boost::json::value& value, DEV_PART_RECORD* record) {
  const boost::json::object* object = check.object(value, "a model status");
  if (object == nullptr || !check.known_keys(*object, {"timing", "power", "device"}, "a model status")) return false;
  const std::pair<const char*, DEV_POWER_MODEL_STATUS_ENUM*> entries[] = {
      {"timing", &record->timing_model_status},
      {"power", &record->power_model_status},
      {"device", &record->device_model_status},
  };
  for (const auto& [key, out] : entries) {
    const boost::json::value* entry = DEV_JSON_CHECK::find(value, key);
    // An absent entry leaves the record's field at the value it had before the call.
    if (entry == nullptr) continue;
    std::string symbol;
    if (!check.string(*entry, "a model status", &symbol)) return false;
    // A successful lookup is not enough, because INVALID is refused as a status too. The field may
    // already be overwritten at this point, which does not matter since the caller discards the
    // record on failure.
    if (!dev_model_status_by_symbol(symbol, out) || *out == DEV_POWER_MODEL_STATUS_INVALID) {
      return check.fail(*entry, "unknown model status " + dev_json_quote(symbol));
    }
  }
  return true;
}

// A list of distinct integers in [min, max], at least one.
bool read_int_list(const DEV_JSON_CHECK& check, const boost::json::value& value, std::string_view what, int64_t min,
                   int64_t max, std::vector<int>* out) {
  const boost::json::array* list = check.array(value, what);
  if (list == nullptr) return false;
  // The defaults are later picked from these lists, so an empty list could not supply a valid one.
  if (list->empty()) return check.fail(value, std::string(what) + " needs at least one value");
  for (const boost::json::value& item : *list) {
    int64_t n = 0;
    if (!check.integer(item, what, min, max, &n)) return false;
    if (std::find(out->begin(), out->end(), static_cast<int>(n)) != out->end())
      return check.fail(item, std::string(what) + ": " + std::to_string(n) + " is given twice");
    // Values are appended one per element in file order, so out[i] belongs to element i of the
    // JSON array when `out` starts empty. The casts to int rely on callers passing bounds that fit
    // an int.
    out->push_back(static_cast<int>(n));
  }
  return true;
}

// A part's "operating_conditions": core voltages (known voltages) with their default, the
// temperatures of each end of the junction range with their defaults (low not above high), and the
// two flags.
bool read_operating_conditions(const DEV_JSON_CHECK& check, const boost::json::value& value,
                               DEV_PART_OPERATING_CONDITIONS* out) {
  const boost::json::object* object = check.object(value, "a part's operating conditions");
  if (object == nullptr) return false;
  if (!check.known_keys(*object,
                        {"core_mv", "default_core_mv", "selectable_core_voltage", "min_temps", "max_temps",
                         "default_min_temp", "default_max_temp", "selectable_temperature_range"},
                        "a part's operating conditions")) {
    return false;
  }
  // The temperature bounds are plausibility limits for the lists; k_coldest also serves as the
  // common lower bound in one_of below.
  constexpr int64_t k_coldest = -273, k_hottest = 1000;
  const boost::json::value* v = nullptr;
  if ((v = check.need(value, "core_mv", "a part's operating conditions")) == nullptr ||
      !read_int_list(check, *v, "a core voltage in millivolts", 1, 100'000, &out->core_mv)) {
    return false;
  }
  for (size_t i = 0; i < out->core_mv.size(); ++i) {
    // `v` still points to the "core_mv" array, and core_mv is in the array's order, so index i
    // finds the element to blame. Sorting core_mv before this loop would make the error point at
    // the wrong value.
    if (DEV_OPERATING_CONDITIONS::voltage_mv_to_enum(out->core_mv[i]) == DEV_VOLTAGE_INVALID)
      return check.fail(v->as_array()[i], std::to_string(out->core_mv[i]) + " mV is no known voltage");
  }
  // Reads a required default and accepts it only if it occurs in `list`. The integer range is wide
  // enough for both millivolts and temperatures; membership is the real limit. With core_mv {800,
  // 850}, a default of 900 passes the range check but is refused by the search.
  const auto one_of = [&](const char* key, const std::vector<int>& list, std::string_view what, int* field) {
    const boost::json::value* d = check.need(value, key, "a part's operating conditions");
    int64_t n = 0;
    if (d == nullptr || !check.integer(*d, what, k_coldest, 100'000, &n)) return false;
    if (std::find(list.begin(), list.end(), static_cast<int>(n)) == list.end())
      return check.fail(*d, std::string(what) + " " + std::to_string(n) + " is not one of the list's values");
    *field = static_cast<int>(n);
    return true;
  };
  if (!one_of("default_core_mv", out->core_mv, "the default core voltage", &out->default_core_mv)) return false;
  if ((v = check.need(value, "min_temps", "a part's operating conditions")) == nullptr ||
      !read_int_list(check, *v, "a low junction temperature", k_coldest, k_hottest, &out->min_temps)) {
    return false;
  }
  if ((v = check.need(value, "max_temps", "a part's operating conditions")) == nullptr ||
      !read_int_list(check, *v, "a high junction temperature", k_coldest, k_hottest, &out->max_temps)) {
    return false;
  }
  // Both temperature lists end up ascending whatever the file's order, so {100, 85} becomes {85,
  // 100}; core_mv keeps the order of the file.
  std::sort(out->min_temps.begin(), out->min_temps.end());
  std::sort(out->max_temps.begin(), out->max_temps.end());
  if (!one_of("default_min_temp", out->min_temps, "the default low junction temperature", &out->default_min_temp) ||
      !one_of("default_max_temp", out->max_temps, "the default high junction temperature", &out->default_max_temp)) {
    return false;
  }
  // Equal defaults are accepted. The error is placed on the whole conditions object because the
  // conflict lies between two of its entries.
  if (out->default_min_temp > out->default_max_temp)
    return check.fail(value, "the default low junction temperature is above the default high one");
  const std::pair<const char*, bool*> flags[] = {{"selectable_core_voltage", &out->selectable_core_voltage},
                                                  {"selectable_temperature_range", &out->selectable_temperature_range}};
  for (const auto& [key, flag] : flags) {
    // Both flags are optional; a missing one keeps the initial value of its field.
    if ((v = DEV_JSON_CHECK::find(value, key)) != nullptr && !check.boolean(*v, key, flag)) return false;
  }
  // Set last, so it is true only after every required entry was read and checked. It tells a part
  // with conditions from a part whose file entry gave none.
  out->present = true;
  return true;
}

}  // namespace

// Works in two phases. Everything is first read and checked into local lists and maps, and each
// failure returns from there with the index unchanged; only then are the locals merged into the
// members. Base devices stay as names until finish(), since they may belong to a family file that
// is read later. New checks belong before the merge.
bool DEV_DATA_INDEX::add_family_text(std::string_view text, const std::string& file_name,
                                     const std::string& dir, std::string* error) {
  DEV_JSON_DOC doc;
  if (!doc.parse(text, file_name, error)) return false;
  const DEV_JSON_CHECK check(doc, error);
  const boost::json::value& root = doc.root();
  const boost::json::object* top = check.object(root, "a family file");
  if (top == nullptr) return false;
  // A new top-level entry has to be added to this list as well as read below; the device, part and
  // conditions objects have lists of their own.
  if (!check.known_keys(*top, {"format", "version", "family", "typical_part", "devices", "parts"},
                        "a family file")) {
    return false;
  }

  const boost::json::value* v = check.need(root, "format", "a family file");
  std::string word;
  if (v == nullptr || !check.string(*v, "\"format\"", &word)) return false;
  if (word != k_family_format)
    return check.fail(*v, "a family file has format " + dev_json_quote(k_family_format));
  int version = 0;
  if ((v = check.need(root, "version", "a family file")) == nullptr ||
      !check.int32(*v, "\"version\"", &version))
    return false;
  if (version != k_family_version) {
    return check.fail(*v, "family file version " + std::to_string(version) +
                              " is not supported (this program reads " + std::to_string(k_family_version) +
                              ")");
  }

  std::string family_name;
  if ((v = check.need(root, "family", "a family file")) == nullptr ||
      !check.string(*v, "\"family\"", &family_name)) {
    return false;
  }
  DEV_FAMILY_ENUM family = DEV_FAMILY_INVALID;
  // Comparing with dev_family_symbol() demands the exact symbol, even if the lookup accepts
  // another spelling of the same family.
  if (!dstr_get_family_by_string(family_name, &family) || !DEV_FAMILY_MANAGER().is_real_family(family) ||
      family_name != dev_family_symbol(family)) {
    return check.fail(*v, "unknown family " + dev_json_quote(family_name));
  }
  // A family comes from exactly one file, so its typical part and its parts have a single source.
  // The message names the file that came first.
  if (auto it = m_family_file.find(family); it != m_family_file.end()) {
    return check.fail(*v, "family " + family_name + " is already described by " + it->second);
  }

  // Devices of this file, by upper-case name, for the parts' references.
  std::map<std::string, int> local_devices;
  const boost::json::value* devices_value = check.need(root, "devices", "a family file");
  if (devices_value == nullptr) return false;
  const boost::json::array* devices = check.array(*devices_value, "\"devices\"");
  if (devices == nullptr) return false;
  if (devices->empty()) return check.fail(*devices_value, "a family file needs at least one device");
  std::vector<DEV_DEVICE_RECORD> new_devices;
  std::vector<PENDING_BASE> new_pending;
  // The reference of each pending base and its error, placed in one walk of the document at the end.
  std::vector<std::pair<const boost::json::value*, std::string>> pending_places;
  for (const boost::json::value& item : *devices) {
    const boost::json::object* d = check.object(item, "a device");
    if (d == nullptr) return false;
    if (!check.known_keys(*d, {"name", "number", "base_device", "traits", "file"}, "a device")) return false;
    DEV_DEVICE_RECORD record;
    record.family = family;
    if ((v = check.need(item, "name", "a device")) == nullptr ||
        !check.string(*v, "a device name", &record.name))
      return false;
    if (!plain_name(record.name))
      return check.fail(*v, "a device name must be printable text without blanks");
    // The upper-case key makes names that differ only in case duplicates, such as "Abc1" and
    // "ABC1". Both maps are searched because this file's devices do not reach m_device_by_name
    // until the merge.
    const std::string key = upper(record.name);
    if (m_device_by_name.count(key) || local_devices.count(key)) {
      return check.fail(*v, "duplicate device name " + dev_json_quote(record.name));
    }
    int64_t number = 0;
    if ((v = check.need(item, "number", "a device")) == nullptr ||
        !check.integer(*v, "a device number", 1, k_max_number, &number)) {
      return false;
    }
    record.number = static_cast<DEV_DEVICE_ENUM>(number);
    // Device numbers are unique across all families, since m_devices is keyed by number alone. The
    // devices of this file are still in new_devices and need their own search.
    const bool number_taken =
        m_devices.count(record.number) ||
        std::any_of(new_devices.begin(), new_devices.end(),
                    [&](const DEV_DEVICE_RECORD& r) { return r.number == record.number; });
    if (number_taken) return check.fail(*v, "device number " + std::to_string(number) + " is given twice");
    if (const boost::json::value* traits = DEV_JSON_CHECK::find(item, "traits")) {
      if (!read_symbols(check, *traits, "device trait", dev_device_trait_by_symbol, &record.traits))
        return false;
    }
    std::string file;
    if ((v = check.need(item, "file", "a device")) == nullptr || !check.string(*v, "a device file", &file))
      return false;
    // The entry must be a bare file name, so that the join below stays inside `dir`: "../x.json"
    // fails on its slash, and an absolute path would replace `dir` altogether. A JSON string can
    // contain a null character, which would cut the name short in system calls. Whether the file
    // exists is not checked here.
    if (file.empty() || file == "." || file == ".." || file.find('/') != std::string::npos ||
        file.find('\\') != std::string::npos || file.find('\0') != std::string::npos) {
      return check.fail(*v, "a device file is a file name in the data directory");
    }
    record.path = (std::filesystem::path(dir) / file).string();
    if (const boost::json::value* base = DEV_JSON_CHECK::find(item, "base_device")) {
      std::string base_name;
      if (!check.string(*base, "a base device", &base_name)) return false;
      // The error text stays empty until the merge fills it from pending_places. The two lists
      // must grow together, as they are matched by index.
      new_pending.push_back({record.number, base_name, ""});
      pending_places.emplace_back(base, "unknown base device " + dev_json_quote(base_name));
    }
    local_devices[key] = record.number;
    new_devices.push_back(std::move(record));
  }

  const boost::json::value* parts_value = check.need(root, "parts", "a family file");
  if (parts_value == nullptr) return false;
  const boost::json::array* parts = check.array(*parts_value, "\"parts\"");
  if (parts == nullptr) return false;
  if (parts->empty()) return check.fail(*parts_value, "a family file needs at least one part");
  std::vector<DEV_PART_RECORD> new_parts;
  std::map<std::string, int> local_parts;
  for (const boost::json::value& item : *parts) {
    const boost::json::object* p = check.object(item, "a part");
    if (p == nullptr) return false;
    if (!check.known_keys(*p,
                          {"name", "number", "device", "speed", "temperature", "variant", "hssi_speed",
                           "iobank_revision", "package", "traits", "operating_conditions", "model_status"},
                          "a part")) {
      return false;
    }
    DEV_PART_RECORD record;
    record.family = family;
    if ((v = check.need(item, "name", "a part")) == nullptr || !check.string(*v, "a part name", &record.name))
      return false;
    if (!plain_name(record.name)) return check.fail(*v, "a part name must be printable text without blanks");
    const std::string key = upper(record.name);
    // Parts have their own name and number maps, separate from the devices', so a part may carry
    // the same name or number as a device.
    if (m_part_by_name.count(key) || local_parts.count(key)) {
      return check.fail(*v, "duplicate part name " + dev_json_quote(record.name));
    }
    int64_t number = 0;
    if ((v = check.need(item, "number", "a part")) == nullptr ||
        !check.integer(*v, "a part number", 1, k_max_number, &number)) {
      return false;
    }
    record.number = static_cast<DEV_PART_ENUM>(number);
    const bool number_taken = m_parts.count(record.number) ||
                              std::any_of(new_parts.begin(), new_parts.end(), [&](const DEV_PART_RECORD& r) {
                                return r.number == record.number;
                              });
    if (number_taken) return check.fail(*v, "part number " + std::to_string(number) + " is given twice");
    std::string device_name;
    if ((v = check.need(item, "device", "a part")) == nullptr ||
        !check.string(*v, "a part's device", &device_name)) {
      return false;
    }
    // Only devices of this file are searched, so a part and its device always share a family. The
    // device loop has to run first to fill local_devices, whatever the order of the keys in the
    // JSON text.
    auto device = local_devices.find(upper(device_name));
    if (device == local_devices.end()) {
      return check.fail(
          *v, "unknown device " + dev_json_quote(device_name) + " (not a device of this family file)");
    }
    record.device = static_cast<DEV_DEVICE_ENUM>(device->second);
    std::string symbol;
    // Speed, variant and the other entries fetched with find() are optional and leave the record's
    // initial value when absent; entries fetched with need() are required.
    if ((v = DEV_JSON_CHECK::find(item, "speed")) != nullptr) {
      if (!check.string(*v, "a speed grade", &symbol)) return false;
      if (!dev_speed_by_symbol(symbol, &record.speed))
        return check.fail(*v, "unknown speed grade " + dev_json_quote(symbol));
    }
    if ((v = check.need(item, "temperature", "a part")) == nullptr ||
        !check.string(*v, "a temperature grade", &symbol)) {
      return false;
    }
    // The grade is required, so a symbol that maps to INVALID is refused just like an unknown one.
    if (!dev_temperature_by_symbol(symbol, &record.temperature) ||
        record.temperature == DEV_TEMPERATURE_INVALID) {
      return check.fail(*v, "unknown temperature grade " + dev_json_quote(symbol));
    }
    if ((v = DEV_JSON_CHECK::find(item, "variant")) != nullptr) {
      if (!check.string(*v, "a family variant", &symbol)) return false;
      if (!dev_family_variant_by_symbol(symbol, &record.variant)) {
        return check.fail(*v, "unknown family variant " + dev_json_quote(symbol));
      }
    }
    if ((v = DEV_JSON_CHECK::find(item, "hssi_speed")) != nullptr) {
      int64_t grade = 0;
      if (!check.integer(*v, "a transceiver speed grade", 0, 5, &grade)) return false;
      record.hssi_speed = static_cast<int>(grade);
    }
    // `v` is assigned by the first operand, so the second one runs only for an entry that is
    // present. The optional entries below follow the same pattern.
    if ((v = DEV_JSON_CHECK::find(item, "iobank_revision")) != nullptr &&
        !check.string(*v, "an IO-bank revision", &record.iobank_revision)) {
      return false;
    }
    if ((v = DEV_JSON_CHECK::find(item, "package")) != nullptr &&
        !check.string(*v, "a package", &record.package)) {
      return false;
    }
    if ((v = DEV_JSON_CHECK::find(item, "traits")) != nullptr &&
        !read_symbols(check, *v, "part trait", dev_part_trait_by_symbol, &record.traits)) {
      return false;
    }
    if ((v = DEV_JSON_CHECK::find(item, "operating_conditions")) != nullptr &&
        !read_operating_conditions(check, *v, &record.operating_conditions)) {
      return false;
    }
    if ((v = DEV_JSON_CHECK::find(item, "model_status")) != nullptr && !read_model_status(check, *v, &record)) {
      return false;
    }
    local_parts[key] = record.number;
    new_parts.push_back(std::move(record));
  }

  std::string typical;
  if ((v = check.need(root, "typical_part", "a family file")) == nullptr ||
      !check.string(*v, "the typical part", &typical)) {
    return false;
  }
  // Needs the complete local_parts, so it comes after the part loop. It guarantees that the
  // typical part of a family is a part of that family.
  auto typical_part = local_parts.find(upper(typical));
  if (typical_part == local_parts.end()) {
    return check.fail(*v,
                      "the typical part " + dev_json_quote(typical) + " is not a part of this family file");
  }

  // The file is sound: take it in.
  m_family_file[family] = file_name;
  // No check fails from here on, so the maps for the family, its devices and its parts change
  // together.
  m_typical[family] = static_cast<DEV_PART_ENUM>(typical_part->second);
  for (DEV_DEVICE_RECORD& record : new_devices) {
    // The name has to be read before the record is moved into m_devices below.
    m_device_by_name[upper(record.name)] = record.number;
    const int number = record.number;
    // emplace() would keep an existing entry and drop the new one; the duplicate checks above
    // ensure that the number is free.
    m_devices.emplace(number, std::move(record));
  }
  for (DEV_PART_RECORD& record : new_parts) {
    m_part_by_name[upper(record.name)] = record.number;
    const int number = record.number;
    m_parts.emplace(number, std::move(record));
  }
  // Turns the places into texts while `doc` still exists; finish() runs after it is gone and can
  // report only what was stored. The result is matched by index with new_pending.
  std::vector<std::string> pending_errors = doc.at_each(pending_places);
  for (size_t i = 0; i < new_pending.size(); ++i) {
    new_pending[i].error = std::move(pending_errors[i]);
    m_pending.push_back(std::move(new_pending[i]));
  }
  m_files.push_back(file_name);
  return true;
}

// Resolves the base devices by name across all families, so it must run after the last
// add_family_text(). It stops at the first unknown name, leaving the pending list in place and the
// bases set so far; load_dir() then discards the index.
bool DEV_DATA_INDEX::finish(std::string* error) {
  for (const PENDING_BASE& pending : m_pending) {
    const DEV_DEVICE_RECORD* base = find_device_by_name(pending.base_name);
    if (base == nullptr) {
      if (error) *error = pending.error;
      return false;
    }
    // The entry exists, because a pending base is stored in the same merge as its device; the []
    // therefore does not create an empty record.
    m_devices[pending.device].base_device = base->number;
  }
  // Cleared so that a later call handles only bases added since.
  m_pending.clear();
  return true;
}

// All or nothing: an unreadable directory, one bad family file or one unresolved base gives null
// with the reason in `error`, not a partly filled index.
std::unique_ptr<DEV_DATA_INDEX> DEV_DATA_INDEX::load_dir(const std::string& dir, std::string* error) {
  std::vector<std::string> files;
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec);
  if (ec) {
    if (error) *error = dir + ": the device data directory cannot be read (" + ec.message() + ")";
    return nullptr;
  }
  for (const auto& entry : it) {
    const std::string name = entry.path().filename().string();
    constexpr std::string_view k_suffix = ".family.json";
    // The suffix is matched case-sensitively and something must precede it. "abc.family.json" has
    // 15 characters and the suffix 12, so the comparison starts at position 3; a file named just
    // ".family.json" is skipped, as are the other files in the directory.
    if (name.size() > k_suffix.size() &&
        name.compare(name.size() - k_suffix.size(), k_suffix.size(), k_suffix) == 0) {
      files.push_back(entry.path().string());
    }
  }
  // Directory iteration has no defined order. Sorting makes the load order repeatable, and with it
  // which of two conflicting files is reported.
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    if (error) *error = dir + ": no family file (*.family.json) in the device data directory";
    return nullptr;
  }
  auto index = std::make_unique<DEV_DATA_INDEX>();
  for (const std::string& path : files) {
    std::string text;
    // The path serves as the file name in messages, while `dir` is what the device file names are
    // joined to.
    if (!read_device_data_file(path, &text, error) || !index->add_family_text(text, path, dir, error)) return nullptr;
  }
  if (!index->finish(error)) return nullptr;
  return index;
}

// The result points into the index and is valid only while the index lives, so a caller must hold
// on to the shared pointer from dev_data_index() while using it. Null means the number is unknown;
// the other find functions work the same way.
const DEV_PART_RECORD* DEV_DATA_INDEX::find_part(int part) const {
  auto it = m_parts.find(part);
  return it == m_parts.end() ? nullptr : &it->second;
}

const DEV_PART_RECORD* DEV_DATA_INDEX::find_part_by_name(std::string_view name) const {
  auto it = m_part_by_name.find(upper(name));
  return it == m_part_by_name.end() ? nullptr : find_part(it->second);
}

const DEV_DEVICE_RECORD* DEV_DATA_INDEX::find_device(int device) const {
  auto it = m_devices.find(device);
  return it == m_devices.end() ? nullptr : &it->second;
}

const DEV_DEVICE_RECORD* DEV_DATA_INDEX::find_device_by_name(std::string_view name) const {
  auto it = m_device_by_name.find(upper(name));
  return it == m_device_by_name.end() ? nullptr : find_device(it->second);
}

// A family without a loaded file gives DEV_PART_INVALID.
DEV_PART_ENUM DEV_DATA_INDEX::typical_part_of(DEV_FAMILY_ENUM family) const {
  auto it = m_typical.find(family);
  return it == m_typical.end() ? DEV_PART_INVALID : it->second;
}

// Scans the parts of all families, so the cost grows with the whole index. An unknown family gives
// an empty list.
std::vector<DEV_PART_ENUM> DEV_DATA_INDEX::parts_of_family(DEV_FAMILY_ENUM family) const {
  std::vector<DEV_PART_ENUM> parts;
  for (const auto& [number, record] : m_parts) {
    if (record.family == family) parts.push_back(record.number);
  }
  return parts;
}

// ---- the process-wide index

namespace {

// The mutex guards the other three fields. `loaded` separates "not tried yet" from "tried and
// failed": when it is true and `index` is null, `error` holds the reason.
struct PROCESS_INDEX {
  std::mutex mutex;
  bool loaded = false;
  std::shared_ptr<const DEV_DATA_INDEX> index;
  std::string error;
};

PROCESS_INDEX& process_index() {
  // A function-local static is built on the first call, exactly once even when threads race, so
  // the state is usable during the initialisation of other static objects.
  static PROCESS_INDEX state;
  return state;
}

}  // namespace

// An empty variable counts as unset. The index asks for the directory only when it loads, so a
// later change of the variable has no effect on it until dev_reset_data_index().
std::string dev_data_dir() {
  const char* env = std::getenv("KORVAN_DEVICE_DATA");
  if (env != nullptr && *env != '\0') return env;
  return KORVAN_DEVICE_DATA_DIR;
}

// Loads on first use and hands out the same index afterwards. The lock is held during the load, so
// concurrent first callers wait for one result. The mutex is not recursive: nothing reached from
// load_dir() may call this function.
std::shared_ptr<const DEV_DATA_INDEX> dev_data_index(std::string* error) {
  PROCESS_INDEX& state = process_index();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (!state.loaded) {
    // Set whatever the outcome, so a failed load is remembered: later calls return null with the
    // same text and do not read the directory again until a reset.
    state.loaded = true;
    state.error.clear();
    state.index = DEV_DATA_INDEX::load_dir(dev_data_dir(), &state.error);
  }
  // The caller's string is written only on failure; on success it keeps its old content.
  if (!state.index && error) *error = state.error;
  return state.index;
}

// Drops only the process's own reference: callers that hold the old index can go on using it. The
// next dev_data_index() reads the directory again.
void dev_reset_data_index() {
  PROCESS_INDEX& state = process_index();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.loaded = false;
  state.index.reset();
  state.error.clear();
}

// Swaps the index for the whole process, not just for the calling thread. Nested scopes must end
// in reverse order, since each one restores the state it found.
SCOPED_DEVICE_DATA_INDEX::SCOPED_DEVICE_DATA_INDEX(std::shared_ptr<const DEV_DATA_INDEX> index) {
  PROCESS_INDEX& state = process_index();
  std::lock_guard<std::mutex> lock(state.mutex);
  m_previous = std::move(state.index);
  m_previous_loaded = state.loaded;
  m_previous_error = std::move(state.error);
  // Marks the state as loaded even for a null index, so dev_data_index() answers null with the
  // text below and does not turn to the data directory.
  state.loaded = true;
  // Must come before the move below, which leaves `index` null and would make this test choose the
  // error text every time.
  state.error = index ? "" : "no device data in this scope";
  state.index = std::move(index);
}

SCOPED_DEVICE_DATA_INDEX::~SCOPED_DEVICE_DATA_INDEX() {
  PROCESS_INDEX& state = process_index();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Puts back all three fields, overwriting any load or reset made inside the scope. If nothing
  // had been loaded before the scope, the next dev_data_index() loads from the directory as usual.
  state.index = std::move(m_previous);
  state.loaded = m_previous_loaded;
  state.error = std::move(m_previous_error);
}

}  // namespace platform
