// The block model of a device: its block instances (a name such as "la_lab" and the die block each
// stands on, with optional text properties), and the port map that names which atom port a routing
// element that is a block's port stands for. Read from the optional "block_model" section of a
// device file; the bundle of the current device hands both out.
#pragma once

// Overview
//   "block_model": {
//     "instances": [["la_lab", 12], ["cw_la_le_reg_ble", 40, {"powermode_dc": "POWERUP_DC_WIRE"}]],
//     "port_map": [["fcd_out", "OUTPUT", "DB_COMB_OUT", 0], ["fcd_in", "INPUT", "DB_DATA_A", 0]]
//   }
//   An instance row is [name, die block] or [name, die block, {property: text, ...}]. A port-map
//   row gives, for the routing elements that are block ports of that name (the "routing" section),
//   the atom port: direction, port enumerator and bit index. The port code counts output ports
//   after the input ports: an input port's code is its DB_INPUT_PORT_TYPE value, an output port's
//   its DB_OUTPUT_PORT_TYPE value plus dsym_get_max_enum<DB_INPUT_PORT_TYPE>().
//
//       const DBCM_BUNDLE* bundle = DBCM_BUNDLE_SINGLETON::get_bundle();  // null: no block model
//       const DBCM_DEVICE* device = bundle->get_device();                 // never null
//       for (const DBCM_INSTANCE& i : device->get_instances()) ... i.get_name() ...
//       const U2B2_PORT_MAP_INTERFACE* map = bundle->get_port_map_db()->get_port_map_interface();
//       uint32_t code = 0, bit = 0;
//       if (map->get_atom_port("fcd_out", &code, &bit)) ...
//
// Invariants: read once with the device and never changed; instances keep the file's order; a
// port name has at most one row; reads are safe from many threads.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace boost::json {
class value;
}

namespace platform {
class DEV_JSON_CHECK;
class DBCM_READER;
}  // namespace platform

class DBCM_INSTANCE {
 public:
  const std::string& get_name() const { return m_name; }
  // The die block (global id) the instance stands on.
  unsigned get_block() const { return m_block; }
  // A property's text; "" when the instance has none of that name.
  const std::string& get_property(std::string_view name) const;
  const std::map<std::string, std::string, std::less<>>& get_properties() const { return m_properties; }

 private:
  friend class platform::DBCM_READER;
  std::string m_name;
  unsigned m_block = 0;
  std::map<std::string, std::string, std::less<>> m_properties;
};

// The block-model view of a device: its instances.
class DBCM_DEVICE {
 public:
  const std::vector<DBCM_INSTANCE>& get_instances() const { return m_instances; }
  size_t get_number_of_instances() const { return m_instances.size(); }
  // The instances whose name is one of `names` and whose property `property` reads `value` (any
  // property text when `property` is empty).
  size_t count_instances(const std::vector<std::string>& names, std::string_view property, std::string_view value) const;

 private:
  friend class platform::DBCM_READER;
  std::vector<DBCM_INSTANCE> m_instances;
};

// Atom ports of block ports, by the block port's name.
class U2B2_PORT_MAP_INTERFACE {
 public:
  // The port code and bit index of the atom port behind block ports named `port_name`; false (the
  // outputs untouched) for a name the map does not have.
  bool get_atom_port(std::string_view port_name, uint32_t* port_code, uint32_t* bit_index) const;
  size_t size() const { return m_ports.size(); }

 private:
  friend class platform::DBCM_READER;
  struct PORT {
    uint32_t code;
    uint32_t bit;
  };
  std::map<std::string, PORT, std::less<>> m_ports;
};

class U2B2_PORT_MAP_DB {
 public:
  const U2B2_PORT_MAP_INTERFACE* get_port_map_interface() const { return &m_map; }

 private:
  friend class platform::DBCM_READER;
  U2B2_PORT_MAP_INTERFACE m_map;
};

// A chip of the block model; this database models one chip per device, chip 0.
class DBCM_CHIP {
 public:
  explicit DBCM_CHIP(const DBCM_DEVICE* device) : m_device(device) {}
  const DBCM_DEVICE* get_device() const { return m_device; }
  size_t count_instances(const std::vector<std::string>& names, std::string_view property,
                         std::string_view value) const {
    return m_device->count_instances(names, property, value);
  }

 private:
  const DBCM_DEVICE* m_device;
};

// The block-model manager of the current device: null when there is no bundle.
class DBCM_DB_MANAGER {
 public:
  static const DBCM_DB_MANAGER* get_instance();
  // Chip 0 is the device's chip; null for any other index.
  const DBCM_CHIP* get_chip(int index) const { return index == 0 ? m_chip : nullptr; }

 private:
  friend class DBCM_BUNDLE;
  explicit DBCM_DB_MANAGER(const DBCM_CHIP* chip) : m_chip(chip) {}
  const DBCM_CHIP* m_chip;
};

// A device's block model and port map, owned by the device.
class DBCM_BUNDLE {
 public:
  DBCM_BUNDLE() : m_chip(&m_device), m_manager(&m_chip) {}
  DBCM_BUNDLE(const DBCM_BUNDLE&) = delete;
  DBCM_BUNDLE& operator=(const DBCM_BUNDLE&) = delete;
  const DBCM_DEVICE* get_device() const { return &m_device; }
  const DBCM_CHIP* get_chip() const { return &m_chip; }
  const U2B2_PORT_MAP_DB* get_port_map_db() const { return &m_port_map_db; }
  const DBCM_DB_MANAGER* get_manager() const { return &m_manager; }

 private:
  friend class platform::DBCM_READER;
  DBCM_DEVICE m_device;
  DBCM_CHIP m_chip;
  DBCM_DB_MANAGER m_manager;
  U2B2_PORT_MAP_DB m_port_map_db;
};

class DBCM_BUNDLE_SINGLETON {
 public:
  // The current device's bundle; null without a current device or when its file has no
  // "block_model" section.
  static const DBCM_BUNDLE* get_bundle();
};

namespace platform {
// Reads the section (when the device file has it) into *out; `blocks` is the number of die blocks
// an instance may stand on. False with the checker's error (file, line, column) when it is malformed.
bool dev_read_block_model(const DEV_JSON_CHECK& check, const boost::json::value& root, unsigned blocks,
                          std::unique_ptr<DBCM_BUNDLE>* out);
}  // namespace platform
