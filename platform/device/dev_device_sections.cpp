// Readers of the device-file sections of transceiver quads, IO data rates and package variant
// types, and their queries.
#include "platform/device/dev_device_sections.h"

#include <boost/json.hpp>

#include "platform/device/dev_json.h"

// Turns the optional transceiver, IO-rate and package-variant sections of a parsed device file
// into tables and answers look-ups from them. dev_read_device_sections runs one reader after
// another and stops at the first that fails. A missing section counts as success and leaves its
// part of the result as it was, which is how a null table comes to mean "no such section". The
// quad and rate tables are built aside and handed over once their whole section has passed, while
// variant names are appended directly.
const std::string& DEV_TRANSCEIVER_QUADS::get_block_name(unsigned global_id) const {
  // Static because the method returns a reference: the empty string must outlive the call.
  static const std::string k_none;
  const auto it = m_names.find(global_id);
  return it == m_names.end() ? k_none : it->second;
}

// Looks up the same (standard, side, input) key that io_rates stores, with both enums as plain
// ints. On false *mbps keeps its old value, so callers must test the result first.
bool DEV_IO_RATES::find_rate(DEV_IO_STANDARD_ENUM standard, SIDE side, bool input, int* mbps) const {
  const auto it = m_rates.find({static_cast<int>(standard), static_cast<int>(side), input});
  if (it == m_rates.end()) return false;
  *mbps = it->second;
  return true;
}

struct DEV_DEVICE_SECTIONS_READER {
  using value = boost::json::value;

  // Held by reference, so a reader must not outlive the checker; the one built below lives for a
  // single call.
  const platform::DEV_JSON_CHECK& check;
  unsigned block_count;
  DEV_DEVICE_SECTIONS* out;

  // Reads a block id and checks it against `count`, comparing as 64-bit numbers so that nothing
  // wraps. With a count of 10, id 9 passes and id 10 fails as "does not exist". *result is written
  // on success only.
  bool id(const value& v, std::string_view what, unsigned count, unsigned* result) const {
    int64_t number = 0;
    if (!check.integer(v, what, 0, 0xFFFFFFFE, &number)) return false;
    if (number >= static_cast<int64_t>(count)) {
      return check.fail(v, std::string(what) + " " + std::to_string(number) + " does not exist");
    }
    *result = static_cast<unsigned>(number);
    return true;
  }

  // Within the section "quad_blocks" is required and "block_names" is optional. Being named does
  // not make a block a quad block: the two lists fill separate containers.
  bool transceiver_quads(const value& root) const {
    const value* section = platform::DEV_JSON_CHECK::find(root, "transceiver_quads");
    if (section == nullptr) return true;
    const boost::json::object* object = check.object(*section, "\"transceiver_quads\"");
    if (object == nullptr || !check.known_keys(*object, {"quad_blocks", "block_names"}, "\"transceiver_quads\"")) {
      return false;
    }
    auto quads = std::make_unique<DEV_TRANSCEIVER_QUADS>();
    const value* blocks_value = check.need(*section, "quad_blocks", "\"transceiver_quads\"");
    const boost::json::array* blocks = blocks_value ? check.array(*blocks_value, "\"quad_blocks\"") : nullptr;
    if (blocks == nullptr) return false;
    for (const value& item : *blocks) {
      unsigned gid = 0;
      if (!id(item, "quad block", block_count, &gid)) return false;
      // insert() reports false in `second` when the id is already there, which turns a duplicate
      // into an error at that item.
      if (!quads->m_quad_blocks.insert(gid).second) return check.fail(item, "quad block listed twice");
    }
    if (const value* names_value = platform::DEV_JSON_CHECK::find(*section, "block_names")) {
      const boost::json::array* names = check.array(*names_value, "\"block_names\"");
      if (names == nullptr) return false;
      for (const value& row : *names) {
        const boost::json::array* pair = check.array(row, "a block name row");
        if (pair == nullptr) return false;
        // The size must be checked before the row is indexed with 0 and 1 below.
        if (pair->size() != 2) return check.fail(row, "a block name row is [global id, name]");
        unsigned gid = 0;
        std::string name;
        if (!id((*pair)[0], "block", block_count, &gid) || !check.string((*pair)[1], "a block name", &name)) {
          return false;
        }
        if (!quads->m_names.emplace(gid, name).second) return check.fail(row, "block named twice");
      }
    }
    out->m_quads = std::move(quads);
    return true;
  }

  bool io_rates(const value& root) const {
    const value* section = platform::DEV_JSON_CHECK::find(root, "io_rates");
    if (section == nullptr) return true;
    const boost::json::array* rows = check.array(*section, "\"io_rates\"");
    if (rows == nullptr) return false;
    auto rates = std::make_unique<DEV_IO_RATES>();
    for (const value& row : *rows) {
      const boost::json::object* object = check.object(row, "an IO rate");
      if (object == nullptr ||
          !check.known_keys(*object, {"standard", "side", "input_mbps", "output_mbps"}, "an IO rate")) {
        return false;
      }
      const value* standard_value = check.need(row, "standard", "an IO rate");
      // "side" is looked up only once "standard" was found, so a null side_value covers either key
      // missing.
      const value* side_value = standard_value ? check.need(row, "side", "an IO rate") : nullptr;
      std::string standard_name, side_name;
      if (side_value == nullptr || !check.string(*standard_value, "an IO standard", &standard_name) ||
          !check.string(*side_value, "a die side", &side_name)) {
        return false;
      }
      DEV_IO_STANDARD_ENUM standard = DEV_IO_STANDARD_INVALID;
      // The look-up ignores letter case and also takes prefixed names and user texts. Comparing
      // the debug string narrows this to the exact symbol: "lvds" may find LVDS, but
      // "DEV_IO_STANDARD_LVDS" differs from "DEV_IO_STANDARD_lvds" and the row is refused.
      if (!dstr_get_io_standard_by_string(standard_name, &standard) || standard == DEV_IO_STANDARD_INVALID ||
          standard == DEV_IO_STANDARD_NONE || standard == DEV_IO_STANDARD_GENERIC ||
          dstr_get_debug_string(standard) != "DEV_IO_STANDARD_" + standard_name) {
        return check.fail(*standard_value, "unknown IO standard " + platform::dev_json_quote(standard_name));
      }
      if (side_name != "HPAD" && side_name != "VPAD") {
        return check.fail(*side_value, "a die side is \"HPAD\" or \"VPAD\"");
      }
      const int side = side_name == "HPAD" ? DEV_IO_RATES::HPAD : DEV_IO_RATES::VPAD;
      // Each direction is stored under its own key: input 1600 and output 1434 in one row make two
      // entries. A direction left out adds none, so find_rate answers false for it.
      for (const bool input : {true, false}) {
        const value* mbps_value = platform::DEV_JSON_CHECK::find(row, input ? "input_mbps" : "output_mbps");
        if (mbps_value == nullptr) continue;
        int64_t mbps = 0;
        // The upper limit of 1,000,000 also keeps the later cast to int lossless.
        if (!check.integer(*mbps_value, "a data rate", 1, 1'000'000, &mbps)) return false;
        if (!rates->m_rates.emplace(std::make_tuple(static_cast<int>(standard), side, input), static_cast<int>(mbps))
                 .second) {
          return check.fail(row, "the rate of " + standard_name + " on " + side_name + " is given twice");
        }
      }
    }
    out->m_rates = std::move(rates);
    return true;
  }

  // Keeps the names in file order and does not look for repeats.
  bool ostvar_types(const value& root) const {
    const value* section = platform::DEV_JSON_CHECK::find(root, "ostvar_types");
    if (section == nullptr) return true;
    const boost::json::array* types = check.array(*section, "\"ostvar_types\"");
    if (types == nullptr) return false;
    for (const value& item : *types) {
      std::string name;
      if (!check.string(item, "a package variant type", &name)) return false;
      if (name.empty()) return check.fail(item, "a package variant type is not empty");
      out->m_ostvar_types.push_back(name);
    }
    return true;
  }
};

namespace platform {

bool dev_read_device_sections(const DEV_JSON_CHECK& check, const boost::json::value& root, unsigned block_count,
                              DEV_DEVICE_SECTIONS* out) {
  const DEV_DEVICE_SECTIONS_READER reader{check, block_count, out};
  return reader.transceiver_quads(root) && reader.io_rates(root) && reader.ostvar_types(root);
}

}  // namespace platform
