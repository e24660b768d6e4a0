// The "block_model" section of device files, the block-model queries and the port map.
#include "platform/device/dbcm_block_model.h"

#include <algorithm>
#include <boost/json.hpp>
#include <string>

#include "platform/catalog/db_port_types.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_json.h"
#include "platform/device/dmgr_utility.h"

// Reads the optional block model of a device from its JSON and answers queries about it.
// dev_read_block_model finds the section and gives it to a DBCM_READER, which checks it row by
// row, fills a new bundle and hands that bundle over only when both lists were accepted. The
// static getters go the other way: they ask for the current device on each call and pass a null on
// when there is no device or no bundle.
const std::string& DBCM_INSTANCE::get_property(std::string_view name) const {
  // A static object, so the returned reference outlives the call. A property stored as an empty
  // text and a missing one both read as "", and only get_properties() tells them apart.
  static const std::string none;
  const auto it = m_properties.find(name);
  return it == m_properties.end() ? none : it->second;
}

// Tests each instance once against both conditions. An empty `names` gives 0, and an empty
// `property` leaves `value` unused. As a missing property reads as "", asking for the value ""
// also counts instances that lack the property.
size_t DBCM_DEVICE::count_instances(const std::vector<std::string>& names, std::string_view property,
                                    std::string_view value) const {
  return static_cast<size_t>(std::count_if(m_instances.begin(), m_instances.end(), [&](const DBCM_INSTANCE& i) {
    return std::find(names.begin(), names.end(), i.get_name()) != names.end() &&
           (property.empty() || i.get_property(property) == value);
  }));
}

// The map's transparent comparison looks the view up without building a std::string. Both outputs
// are written only after the hit.
bool U2B2_PORT_MAP_INTERFACE::get_atom_port(std::string_view port_name, uint32_t* port_code,
                                            uint32_t* bit_index) const {
  const auto it = m_ports.find(port_name);
  if (it == m_ports.end()) return false;
  *port_code = it->second.code;
  *bit_index = it->second.bit;
  return true;
}

const DBCM_BUNDLE* DBCM_BUNDLE_SINGLETON::get_bundle() {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  return device == nullptr ? nullptr : device->get_block_model();
}

const DBCM_DB_MANAGER* DBCM_DB_MANAGER::get_instance() {
  const DBCM_BUNDLE* bundle = DBCM_BUNDLE_SINGLETON::get_bundle();
  return bundle == nullptr ? nullptr : bundle->get_manager();
}

namespace platform {

// Fills the private members of the model classes as their friend, since those classes offer no
// setters. It holds the checker by reference, so it must not outlive it.
class DBCM_READER {
 public:
  DBCM_READER(const DEV_JSON_CHECK& check, unsigned blocks) : m_check(check), m_blocks(blocks) {}

  bool read(const boost::json::value& section, std::unique_ptr<DBCM_BUNDLE>* out) {
    const boost::json::object* object = m_check.object(section, "\"block_model\"");
    if (object == nullptr || !m_check.known_keys(*object, {"instances", "port_map"}, "\"block_model\"")) return false;
    // The bundle is built on the heap and moved by pointer because its chip and manager hold
    // addresses inside it, which must not change. A failure in either list drops it and leaves
    // *out as it was. A section with neither list still yields a bundle, with no instances and an
    // empty port map.
    auto bundle = std::make_unique<DBCM_BUNDLE>();
    if (const boost::json::value* list = DEV_JSON_CHECK::find(section, "instances")) {
      if (!instances(*list, &bundle->m_device)) return false;
    }
    if (const boost::json::value* list = DEV_JSON_CHECK::find(section, "port_map")) {
      if (!port_map(*list, &bundle->m_port_map_db.m_map)) return false;
    }
    *out = std::move(bundle);
    return true;
  }

 private:
  bool instances(const boost::json::value& value, DBCM_DEVICE* device) const {
    const boost::json::array* list = m_check.array(value, "\"instances\"");
    if (list == nullptr) return false;
    device->m_instances.reserve(list->size());
    for (const boost::json::value& item : *list) {
      const boost::json::array* row = m_check.array(item, "a block instance");
      if (row == nullptr) return false;
      if (row->size() != 2 && row->size() != 3) {
        return m_check.fail(item, "a block instance is [name, block] or [name, block, {property: text, ...}]");
      }
      DBCM_INSTANCE instance;
      if (!m_check.string((*row)[0], "a block instance's name", &instance.m_name)) return false;
      if (instance.m_name.empty()) return m_check.fail((*row)[0], "a block instance's name must not be empty");
      int64_t block = 0;
      // The count is widened to a signed type before the subtraction, so 0 blocks give the empty
      // range 0..-1 rather than a wrapped maximum. With 12 blocks the accepted ids are 0..11,
      // which also makes the cast below lossless.
      if (!m_check.integer((*row)[1], "a block instance's block", 0, static_cast<int64_t>(m_blocks) - 1, &block)) {
        return false;
      }
      instance.m_block = static_cast<unsigned>(block);
      if (row->size() == 3) {
        const boost::json::object* properties = m_check.object((*row)[2], "a block instance's properties");
        if (properties == nullptr) return false;
        for (const boost::json::key_value_pair& member : *properties) {
          std::string text;
          if (!m_check.string(member.value(), "a block instance's property", &text)) return false;
          instance.m_properties.emplace(std::string(member.key()), std::move(text));
        }
      }
      device->m_instances.push_back(std::move(instance));
    }
    return true;
  }

  // Resolves each row's port name to a number at load time, so that later lookups need no
  // enumerator text.
  bool port_map(const boost::json::value& value, U2B2_PORT_MAP_INTERFACE* map) const {
    const boost::json::array* list = m_check.array(value, "\"port_map\"");
    if (list == nullptr) return false;
    for (const boost::json::value& item : *list) {
      const boost::json::array* row = m_check.array(item, "a port-map row");
      if (row == nullptr) return false;
      if (row->size() != 4) return m_check.fail(item, "a port-map row is [port name, direction, atom port, bit]");
      std::string name, direction, port;
      if (!m_check.string((*row)[0], "a block port's name", &name) ||
          !m_check.string((*row)[1], "a port direction", &direction) ||
          !m_check.string((*row)[2], "an atom port", &port)) {
        return false;
      }
      if (name.empty()) return m_check.fail((*row)[0], "a block port's name must not be empty");
      // The port is named by its enumerator, spelled exactly (no user text, nothing after a NUL).
      uint32_t code = 0;
      if (direction == "INPUT") {
        DB_INPUT_PORT_TYPE type{};
        // The conversion sees the text only up to its first NUL, while the comparison covers the
        // whole std::string. Converting back and comparing therefore rejects any spelling other
        // than the enumerator's own.
        if (!dsym_string_to_enum(port.c_str(), &type) || port != dsym_enum_to_string(type)) {
          return m_check.fail((*row)[2], "unknown input port " + dev_json_quote(port));
        }
        code = static_cast<uint32_t>(type);
      } else if (direction == "OUTPUT") {
        DB_OUTPUT_PORT_TYPE type{};
        if (!dsym_string_to_enum(port.c_str(), &type) || port != dsym_enum_to_string(type)) {
          return m_check.fail((*row)[2], "unknown output port " + dev_json_quote(port));
        }
        // The offset places output ports after the input ports in a single number range. If the
        // input maximum were 200, an output enumerator of value 3 would be stored as 203. Code
        // that takes a port code apart must use the same offset.
        code = static_cast<uint32_t>(type) + dsym_get_max_enum<DB_INPUT_PORT_TYPE>();
      } else {
        return m_check.fail((*row)[1], "a port direction is \"INPUT\" or \"OUTPUT\", not " + dev_json_quote(direction));
      }
      int64_t bit = 0;
      if (!m_check.integer((*row)[3], "a port bit", 0, 65535, &bit)) return false;
      // The key is the name alone, so a second row for it fails even when its direction or atom
      // port differs.
      if (!map->m_ports.emplace(name, U2B2_PORT_MAP_INTERFACE::PORT{code, static_cast<uint32_t>(bit)}).second) {
        return m_check.fail((*row)[0], "block port " + dev_json_quote(name) + " is mapped twice");
      }
    }
    return true;
  }

  const DEV_JSON_CHECK& m_check;
  unsigned m_blocks;
};

// Returns true without touching *out when the section is absent. A caller learns whether there is
// a block model from *out, not from the result.
bool dev_read_block_model(const DEV_JSON_CHECK& check, const boost::json::value& root, unsigned blocks,
                          std::unique_ptr<DBCM_BUNDLE>* out) {
  const boost::json::value* section = DEV_JSON_CHECK::find(root, "block_model");
  if (section == nullptr) return true;
  return DBCM_READER(check, blocks).read(*section, out);
}

}  // namespace platform
