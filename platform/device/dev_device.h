// A device of the device database: its basic information and element descriptions, pads, package
// pins, IO banks, IO-standard descriptors, power supplies and regions, migration parts and die
// placement blocks with their location names.
#pragma once

// Overview
//   A DEV_DEVICE is read from a device file for one part (platform::dev_read_device, or through
//   DMGR_UTILITY::create_device) and is immutable afterwards; every holder it hands out lives as
//   long as the device.
//
//     DEV_DEVICE
//      |- DEV_BASIC_INFO ------- family, part, device; typed data; DEV_ELEMENT_DESC per element kind
//      |- DEV_PAD_INFO --------- banks; DEV_PAD[pad id] -> bank, package pin, die block,
//      |                          DEV_IO_STANDARD_DESC*s (descriptors shared by the device)
//      |- DEV_PKG_INFO --------- package pins [pin id] -> pad ids; typed data per pin
//      |- DEV_POWER_SUPPLY_INFO  DEV_POWER_SUPPLY_DESC per supply (region, voltages); regions
//      |- DEV_MIGRATION_INFO --- parts the design may migrate to (null when the file has none)
//      '- DEV_DIE_INFO --------- placement blocks [global id]: element kind, x, y, z, physical
//                                 implementation, parent, sub-blocks; location names
//                                 "LAB_X12_Y34_N5" both ways
//
//   Typed data answer only after their validity test: is_valid_int_enum(id) before
//   get_int_data(id), and so on; an absent datum reads as the empty value.
//
// Invariants
//   - pad ids, pin ids and global ids are dense from 0; every reference between them resolves
//     (the reader checks it): a pad's bank, pin and block exist, a pin's pads point back to it;
//   - a parent block has a smaller global id than its sub-blocks; sub-blocks are in id order.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/catalog/cdb_netlist_enums.h"
#include "platform/catalog/dev_elements.h"
#include "platform/device/dev_data.h"
#include "platform/device/dev_data_ids.h"
#include "platform/device/dev_enums.h"

namespace platform {
class DEV_DEVICE_READER;
}

// The optional sections of a device, each declared by its own header; a file that reads one
// includes that header.
class DBCM_BUNDLE;             // dbcm_block_model.h
class DEV_DEVICE_SECTIONS;     // dev_device_sections.h
class DEV_DK_INFO;             // dev_dk_info.h
class DEV_LAB_ZELO_SITES;      // dev_lab_zelo_sites.h
class DEV_TRANSCEIVER_LAYOUT;  // dev_transceiver_layout.h
class PVKN_DIE_INFO;           // dev_lab_zelo_sites.h
class PVKN_ROUTE_INFO;         // dev_route_info.h

// No pad, pin or die block.
inline constexpr unsigned DEV_ILLEGAL_GLOBAL_ID = 0xFFFFFFFFu;
inline constexpr unsigned DEV_ILLEGAL_PIN_ID = 0xFFFFFFFFu;
inline constexpr unsigned DEV_ILLEGAL_PAD_ID = 0xFFFFFFFFu;

class DEV_ELEMENT_DESC {
 public:
  DEV_ELEMENT_ENUM get_element_enum() const { return m_element; }
  bool is_valid_int_enum(DEV_ELEMENT_DESC_INT_DATA_ENUM id) const {
    return m_data.has(platform::DEV_DATA_KIND::INT, id);
  }
  int get_int_data(DEV_ELEMENT_DESC_INT_DATA_ENUM id) const { return m_data.get_int(id); }
  bool is_valid_string_enum(DEV_ELEMENT_DESC_STRING_DATA_ENUM id) const {
    return m_data.has(platform::DEV_DATA_KIND::STRING, id);
  }
  const std::string& get_string_data(DEV_ELEMENT_DESC_STRING_DATA_ENUM id) const {
    return m_data.get_string(id);
  }
  bool is_valid_2d_int_enum(DEV_ELEMENT_DESC_2D_INT_DATA_ENUM id) const {
    return m_data.has(platform::DEV_DATA_KIND::INT_2D, id);
  }
  const platform::DEV_INT_2D& get_2d_int_data(DEV_ELEMENT_DESC_2D_INT_DATA_ENUM id) const {
    return m_data.get_int_2d(id);
  }

 private:
  friend class platform::DEV_DEVICE_READER;
  DEV_ELEMENT_ENUM m_element = DEV_ELEMENT_INVALID;
  platform::DEV_DATA m_data;
};

class DEV_BASIC_INFO {
 public:
  DEV_FAMILY_ENUM get_family_enum() const { return m_family; }
  DEV_FAMILY_ENUM get_base_family_enum() const;
  int get_part_enum() const { return m_part; }
  DEV_DEVICE_ENUM get_device_enum() const { return m_device; }
  const std::string& get_part_name() const { return m_part_name; }
  const std::string& get_device_name() const { return m_device_name; }

  bool is_valid_bool_enum(DEV_BASIC_INFO_BOOL_DATA_ENUM id) const {
    return m_data.has(platform::DEV_DATA_KIND::BOOL, id);
  }
  bool get_bool_data(DEV_BASIC_INFO_BOOL_DATA_ENUM id) const { return m_data.get_bool(id); }
  bool is_valid_int_enum(DEV_BASIC_INFO_INT_DATA_ENUM id) const {
    return m_data.has(platform::DEV_DATA_KIND::INT, id);
  }
  int get_int_data(DEV_BASIC_INFO_INT_DATA_ENUM id) const { return m_data.get_int(id); }
  bool is_valid_2d_int_enum(DEV_BASIC_INFO_2D_INT_DATA_ENUM id) const {
    return m_data.has(platform::DEV_DATA_KIND::INT_2D, id);
  }
  const platform::DEV_INT_2D& get_2d_int_data(DEV_BASIC_INFO_2D_INT_DATA_ENUM id) const {
    return m_data.get_int_2d(id);
  }

  // Null when the device has no element of the kind.
  const DEV_ELEMENT_DESC* get_element_by_enum(DEV_ELEMENT_ENUM element) const;
  // The element kinds of the device, ascending, and their descriptions in the same order.
  const std::vector<DEV_ELEMENT_ENUM>& get_element_enums() const { return m_element_enums; }
  const std::vector<const DEV_ELEMENT_DESC*>& get_element_descs() const { return m_element_descs; }

 private:
  friend class platform::DEV_DEVICE_READER;
  DEV_FAMILY_ENUM m_family = DEV_FAMILY_INVALID;
  int m_part = DEV_PART_INVALID;
  DEV_DEVICE_ENUM m_device = DEV_DEVICE_INVALID;
  std::string m_part_name;
  std::string m_device_name;
  platform::DEV_DATA m_data;
  std::vector<std::unique_ptr<DEV_ELEMENT_DESC>> m_elements;  // ascending element
  std::vector<DEV_ELEMENT_ENUM> m_element_enums;
  std::vector<const DEV_ELEMENT_DESC*> m_element_descs;
};

class DEV_IO_STANDARD_DESC {
 public:
  DEV_IO_STANDARD_ENUM get_io_standard_enum() const { return m_standard; }
  bool is_valid_bool_enum(DEV_IO_STANDARD_DESC_BOOL_DATA_ENUM id) const {
    return m_data.has(platform::DEV_DATA_KIND::BOOL, id);
  }
  bool get_bool_data(DEV_IO_STANDARD_DESC_BOOL_DATA_ENUM id) const { return m_data.get_bool(id); }
  bool is_valid_int_enum(DEV_IO_STANDARD_DESC_INT_DATA_ENUM id) const {
    return m_data.has(platform::DEV_DATA_KIND::INT, id);
  }
  int get_int_data(DEV_IO_STANDARD_DESC_INT_DATA_ENUM id) const { return m_data.get_int(id); }
  bool is_valid_2d_int_enum(DEV_IO_STANDARD_DESC_2D_INT_DATA_ENUM id) const {
    return m_data.has(platform::DEV_DATA_KIND::INT_2D, id);
  }
  const platform::DEV_INT_2D& get_2d_int_data(DEV_IO_STANDARD_DESC_2D_INT_DATA_ENUM id) const {
    return m_data.get_int_2d(id);
  }
  // The current strengths the standard supports: the first row of CURRENT_STRENGTHS, or empty.
  std::vector<int> get_current_set() const;

 private:
  friend class platform::DEV_DEVICE_READER;
  DEV_IO_STANDARD_ENUM m_standard = DEV_IO_STANDARD_INVALID;
  platform::DEV_DATA m_data;
};

class DEV_PAD {
 public:
  unsigned get_pad_id() const { return m_id; }
  unsigned get_global_id() const { return m_global_id; }
  // The package pin; DEV_ILLEGAL_PIN_ID for an unbonded pad.
  unsigned get_pin_id() const { return m_pin; }
  int get_bank_id() const { return m_bank; }

  bool is_valid_bool_enum(DEV_PAD_BOOL_DATA_ENUM id) const {
    return m_data.has(platform::DEV_DATA_KIND::BOOL, id);
  }
  bool get_bool_data(DEV_PAD_BOOL_DATA_ENUM id) const { return m_data.get_bool(id); }
  bool is_valid_int_enum(DEV_PAD_INT_DATA_ENUM id) const {
    return m_data.has(platform::DEV_DATA_KIND::INT, id);
  }
  int get_int_data(DEV_PAD_INT_DATA_ENUM id) const { return m_data.get_int(id); }
  bool is_valid_string_enum(DEV_PAD_STRING_DATA_ENUM id) const {
    return m_data.has(platform::DEV_DATA_KIND::STRING, id);
  }
  const std::string& get_string_data(DEV_PAD_STRING_DATA_ENUM id) const { return m_data.get_string(id); }
  bool is_valid_2d_int_enum(DEV_PAD_2D_INT_DATA_ENUM id) const {
    return m_data.has(platform::DEV_DATA_KIND::INT_2D, id);
  }
  const platform::DEV_INT_2D& get_2d_int_data(DEV_PAD_2D_INT_DATA_ENUM id) const {
    return m_data.get_int_2d(id);
  }

  // The IO standards the pad supports, one descriptor each, in the file's order.
  const std::vector<const DEV_IO_STANDARD_DESC*>& get_io_standard_descs() const { return m_standards; }
  // Null when the pad does not support the standard.
  const DEV_IO_STANDARD_DESC* get_io_standard_desc_by_enum(DEV_IO_STANDARD_ENUM standard) const;

 private:
  friend class platform::DEV_DEVICE_READER;
  unsigned m_id = 0;
  unsigned m_global_id = DEV_ILLEGAL_GLOBAL_ID;
  unsigned m_pin = DEV_ILLEGAL_PIN_ID;
  int m_bank = -1;
  platform::DEV_DATA m_data;
  std::vector<const DEV_IO_STANDARD_DESC*> m_standards;
};

class DEV_PAD_INFO {
 public:
  unsigned get_number_of_pads() const { return static_cast<unsigned>(m_pads.size()); }
  // Null for an id not below get_number_of_pads().
  const DEV_PAD* get_pad(unsigned pad_id) const {
    return pad_id < m_pads.size() ? m_pads[pad_id].get() : nullptr;
  }
  const DEV_PAD* get_pad_by_global_id(unsigned global_id) const;
  // DEV_ILLEGAL_PAD_ID when no pad sits on the block.
  unsigned get_pad_id_by_global_id(unsigned global_id) const;

  unsigned get_number_of_banks() const { return static_cast<unsigned>(m_bank_names.size()); }
  // "" for a bank id out of range.
  const std::string& get_bank_name(unsigned bank_id) const;
  // The pads of a bank, ascending.
  std::vector<unsigned> get_pads_of_bank(unsigned bank_id) const;

  // Pads by UID, compared whole in any letter case: the first pad (lowest id) with the UID, or
  // DEV_ILLEGAL_PAD_ID, and every pad with it, ascending. Nothing is allocated per lookup.
  unsigned find_first_pad_by_uid(std::string_view uid) const;
  const std::vector<unsigned>& find_pads_by_uid(std::string_view uid) const;

  // The device's default descriptor of a standard (its DEFAULT datum is true, else the first
  // descriptor of the standard); null when no descriptor has the standard.
  const DEV_IO_STANDARD_DESC* get_default_desc_for_io_standard(DEV_IO_STANDARD_ENUM standard) const;
  const std::vector<std::unique_ptr<DEV_IO_STANDARD_DESC>>& get_io_standard_descs() const { return m_descs; }

  bool is_valid_bool_enum(DEV_PAD_INFO_BOOL_DATA_ENUM id) const {
    return m_data.has(platform::DEV_DATA_KIND::BOOL, id);
  }
  bool get_bool_data(DEV_PAD_INFO_BOOL_DATA_ENUM id) const { return m_data.get_bool(id); }
  bool is_valid_int_enum(DEV_PAD_INFO_INT_DATA_ENUM id) const {
    return m_data.has(platform::DEV_DATA_KIND::INT, id);
  }
  int get_int_data(DEV_PAD_INFO_INT_DATA_ENUM id) const { return m_data.get_int(id); }
  bool is_valid_vec_string_enum(DEV_PAD_INFO_VEC_STRING_DATA_ENUM id) const {
    return m_data.has(platform::DEV_DATA_KIND::VEC_STRING, id);
  }
  const std::vector<std::string>& get_vec_string_data(DEV_PAD_INFO_VEC_STRING_DATA_ENUM id) const {
    return m_data.get_vec_string(id);
  }
  bool is_valid_2d_int_enum(DEV_PAD_INFO_2D_INT_DATA_ENUM id) const {
    return m_data.has(platform::DEV_DATA_KIND::INT_2D, id);
  }
  const platform::DEV_INT_2D& get_2d_int_data(DEV_PAD_INFO_2D_INT_DATA_ENUM id) const {
    return m_data.get_int_2d(id);
  }

 private:
  friend class platform::DEV_DEVICE_READER;
  std::vector<std::unique_ptr<DEV_PAD>> m_pads;
  std::vector<std::string> m_bank_names;
  std::vector<std::unique_ptr<DEV_IO_STANDARD_DESC>> m_descs;
  std::unordered_map<unsigned, unsigned> m_pad_by_global_id;
  platform::DEV_DATA m_data;

  // Case-blind hashing of UIDs, so lookups by any string view need no upper-cased copy.
  struct UID_HASH {
    using is_transparent = void;
    size_t operator()(std::string_view uid) const;
  };
  struct UID_EQUAL {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  // Built once when the device is read.
  void index_uids();
  std::unordered_map<std::string, std::vector<unsigned>, UID_HASH, UID_EQUAL> m_pads_by_uid;
};

class DEV_PKG_INFO {
 public:
  const std::string& get_package_name() const { return m_name; }
  unsigned get_number_of_pins() const { return static_cast<unsigned>(m_pins.size()); }
  // The pads bonded to a pin, ascending; empty for a pin out of range or without pads.
  const std::vector<unsigned>& get_list_of_pad_ids(unsigned pin) const;
  // The pin of a name ("A1"); DEV_ILLEGAL_PIN_ID when none.
  unsigned get_pin_by_name(std::string_view name) const;
  const std::string& get_pin_name(unsigned pin) const;

  bool is_valid_pin_bool_enum(unsigned pin, DEV_PIN_BOOL_DATA_ENUM id) const;
  bool get_pin_bool_data(unsigned pin, DEV_PIN_BOOL_DATA_ENUM id) const;
  bool is_valid_pin_int_enum(unsigned pin, DEV_PIN_INT_DATA_ENUM id) const;
  int get_pin_int_data(unsigned pin, DEV_PIN_INT_DATA_ENUM id) const;
  bool is_valid_pin_vec_int_enum(unsigned pin, DEV_PIN_VEC_INT_DATA_ENUM id) const;
  const std::vector<int>& get_pin_vec_int_data(unsigned pin, DEV_PIN_VEC_INT_DATA_ENUM id) const;
  bool is_valid_pin_string_enum(unsigned pin, DEV_PIN_STRING_DATA_ENUM id) const;
  const std::string& get_pin_string_data(unsigned pin, DEV_PIN_STRING_DATA_ENUM id) const;

  bool is_valid_int_enum(DEV_PKG_INFO_INT_DATA_ENUM id) const {
    return m_data.has(platform::DEV_DATA_KIND::INT, id);
  }
  int get_int_data(DEV_PKG_INFO_INT_DATA_ENUM id) const { return m_data.get_int(id); }
  bool is_valid_2d_int_enum(DEV_PKG_INFO_2D_INT_DATA_ENUM id) const {
    return m_data.has(platform::DEV_DATA_KIND::INT_2D, id);
  }
  const platform::DEV_INT_2D& get_2d_int_data(DEV_PKG_INFO_2D_INT_DATA_ENUM id) const {
    return m_data.get_int_2d(id);
  }

 private:
  friend class platform::DEV_DEVICE_READER;
  struct PIN {
    std::string name;
    std::vector<unsigned> pads;
    platform::DEV_DATA data;
  };
  const PIN* pin_at(unsigned pin) const { return pin < m_pins.size() ? &m_pins[pin] : nullptr; }
  std::string m_name;
  std::vector<PIN> m_pins;
  std::unordered_map<std::string, unsigned> m_pin_by_name;
  platform::DEV_DATA m_data;
};

class DEV_POWER_SUPPLY_DESC {
 public:
  DEV_POWER_SUPPLY_ENUM get_power_supply_enum() const { return m_supply; }
  DEV_POWER_REGION_ENUM get_power_region_enum() const { return m_region; }
  // Valid voltages in the file's order; the default voltage is one of them.
  const std::vector<DEV_VOLTAGE_ENUM>& get_valid_voltages() const { return m_voltages; }
  DEV_VOLTAGE_ENUM get_default_voltage() const { return m_default; }
  // The supply's power regions, each with its default voltage: the primary region (the supply's
  // default region, DEV_POWER_REGION_INVALID when the file names none) first, then the others in
  // the file's order. Every default is one of the valid voltages.
  struct REGION {
    DEV_POWER_REGION_ENUM region;
    DEV_VOLTAGE_ENUM default_voltage;
  };
  const std::vector<REGION>& get_regions() const { return m_regions; }
  // The element kinds the supply feeds, each with the region of the supply that feeds it.
  struct FED_ELEMENT {
    DEV_ELEMENT_ENUM element;
    DEV_POWER_REGION_ENUM region;
  };
  const std::vector<FED_ELEMENT>& get_fed_elements() const { return m_elements; }

  bool is_valid_string_enum(DEV_POWER_SUPPLY_DESC_STRING_DATA_ENUM id) const {
    return m_data.has(platform::DEV_DATA_KIND::STRING, id);
  }
  const std::string& get_string_data(DEV_POWER_SUPPLY_DESC_STRING_DATA_ENUM id) const {
    return m_data.get_string(id);
  }
  bool is_valid_2d_int_enum(DEV_POWER_SUPPLY_DESC_2D_INT_DATA_ENUM id) const {
    return m_data.has(platform::DEV_DATA_KIND::INT_2D, id);
  }
  const platform::DEV_INT_2D& get_2d_int_data(DEV_POWER_SUPPLY_DESC_2D_INT_DATA_ENUM id) const {
    return m_data.get_int_2d(id);
  }

 private:
  friend class platform::DEV_DEVICE_READER;
  DEV_POWER_SUPPLY_ENUM m_supply = DEV_POWER_SUPPLY_INVALID;
  DEV_POWER_REGION_ENUM m_region = DEV_POWER_REGION_INVALID;
  std::vector<DEV_VOLTAGE_ENUM> m_voltages;
  DEV_VOLTAGE_ENUM m_default = DEV_VOLTAGE_INVALID;
  std::vector<REGION> m_regions;
  std::vector<FED_ELEMENT> m_elements;
  platform::DEV_DATA m_data;
};

class DEV_POWER_SUPPLY_INFO {
 public:
  unsigned get_number_of_supplies() const { return static_cast<unsigned>(m_supplies.size()); }
  // Null when the device has no such supply.
  const DEV_POWER_SUPPLY_DESC* get_supply_desc(DEV_POWER_SUPPLY_ENUM supply) const;
  // Supplies ascending.
  const std::vector<std::unique_ptr<DEV_POWER_SUPPLY_DESC>>& get_supply_descs() const { return m_supplies; }
  // The power regions of the device, ascending.
  const std::vector<DEV_POWER_REGION_ENUM>& get_power_regions() const { return m_regions; }

 private:
  friend class platform::DEV_DEVICE_READER;
  std::vector<std::unique_ptr<DEV_POWER_SUPPLY_DESC>> m_supplies;
  std::vector<DEV_POWER_REGION_ENUM> m_regions;
};

// Voltages of a device's supplies in millivolts.
class DEV_VOLTAGE_INFO {
 public:
  // The valid voltages of a supply (millivolts, the file's order); false when the supply is unknown.
  static bool get_valid_voltages_of_power_supply(const DEV_POWER_SUPPLY_INFO* info,
                                                 DEV_POWER_SUPPLY_ENUM supply, std::vector<int>* millivolts);
  // The default voltage of a supply in millivolts; -1 when the supply is unknown.
  static int get_voltage(const DEV_POWER_SUPPLY_INFO* info, DEV_POWER_SUPPLY_ENUM supply);
  // The default voltage of the supply in one of its regions; -1 when the supply or the region is
  // unknown.
  static int get_voltage(const DEV_POWER_SUPPLY_INFO* info, DEV_POWER_SUPPLY_ENUM supply,
                         DEV_POWER_REGION_ENUM region);
  static bool power_supply_is_valid(const DEV_POWER_SUPPLY_INFO* info, DEV_POWER_SUPPLY_ENUM supply);
  static bool power_region_is_valid(const DEV_POWER_SUPPLY_INFO* info, DEV_POWER_SUPPLY_ENUM supply,
                                    DEV_POWER_REGION_ENUM region);
  // The supply's regions, primary first (empty for an unknown supply).
  static std::vector<DEV_POWER_REGION_ENUM> get_power_regions_of_power_supply(const DEV_POWER_SUPPLY_INFO* info,
                                                                              DEV_POWER_SUPPLY_ENUM supply);
  // The supplies that feed an element kind, ascending.
  static std::vector<DEV_POWER_SUPPLY_ENUM> get_power_supplies_of_element(const DEV_POWER_SUPPLY_INFO* info,
                                                                          DEV_ELEMENT_ENUM element);
  // The region of `supply` that feeds the element kind; DEV_POWER_REGION_INVALID when it feeds none.
  static DEV_POWER_REGION_ENUM get_power_region_of_element(const DEV_POWER_SUPPLY_INFO* info, DEV_ELEMENT_ENUM element,
                                                           DEV_POWER_SUPPLY_ENUM supply);

  // The same questions of the device of a migration part, which need not be current (its device
  // file is read on first use and kept). A migration part has no compile of its own, so every
  // `index` of the compile's value list gives the region's default. -1 (false) when the part is not
  // a real part, its device data cannot be read, or the device lacks the supply or region.
  static int get_voltage_for_migration_device(int part, DEV_POWER_SUPPLY_ENUM supply, DEV_POWER_REGION_ENUM region,
                                              unsigned index);
  static bool power_supply_is_valid_for_migration_device(int part, DEV_POWER_SUPPLY_ENUM supply);
};

// The operating conditions a part allows (the "operating_conditions" of its entry in the family
// file): core voltages and their default, the junction temperatures the low and the high end of the
// range may take and their defaults, and whether the user may choose them. A part without the
// entry allows nothing (no default voltage, empty lists). Temperatures are whole degrees Celsius.
class DEV_OPERATING_CONDITIONS {
 public:
  // The voltage of exactly `millivolts`; DEV_VOLTAGE_INVALID when no voltage has it (and for a
  // negative value: -1 stands for "no value").
  static DEV_VOLTAGE_ENUM voltage_mv_to_enum(int millivolts);

  static DEV_VOLTAGE_ENUM get_default_voltage(int part);
  static bool has_selectable_core_voltage(int part);
  // Whether the voltage is one of the part's core voltages.
  static bool test_voltage_of(int part, DEV_VOLTAGE_ENUM voltage);
  static bool has_selectable_temperature_range(int part);
  // The part's default low and high junction temperature; k_no_temperature when it has none.
  static int get_default_min_temp(int part);
  static int get_default_max_temp(int part);
  // The temperatures the low (high) end of the range may take, ascending.
  static std::vector<int> get_min_temp_list(int part);
  static std::vector<int> get_max_temp_list(int part);
  static bool test_min_temp_of(int part, int temperature);
  static bool test_max_temp_of(int part, int temperature);
  // Both ends legal and low not above high.
  static bool test_temp_range_of(int part, int min_temperature, int max_temperature);

  // A temperature text: an optional sign and 1 to 4 decimal digits, nothing else ("-40", "100").
  // Any other text is k_no_temperature, which no part allows.
  static int temperature_str_to_int(const std::string& text);
  static std::string temperature_int_to_str(int temperature);
  static constexpr int k_no_temperature = -2147483647;
};

class DEV_MIGRATION_INFO {
 public:
  unsigned get_number_of_migratable_parts() const { return static_cast<unsigned>(m_parts.size()); }
  // DEV_PART_INVALID for an index out of range.
  int get_migratable_part(unsigned index) const {
    return index < m_parts.size() ? m_parts[index] : DEV_PART_INVALID;
  }

 private:
  friend class platform::DEV_DEVICE_READER;
  std::vector<int> m_parts;
};

struct DEV_PLACE_BLOCK {
  DEV_ELEMENT_ENUM element = DEV_ELEMENT_INVALID;
  int x = 0;
  int y = 0;
  int z = 0;  // the slot within (x, y): "N" of a location name
  // How the block is built (a LAB register, a Zelo register, ...): the die's "phys_impls" lists;
  // DEV_PHYS_IMPL_DEFAULT for a block they do not name.
  DEV_PHYS_IMPL_ENUM phys_impl = DEV_PHYS_IMPL_DEFAULT;
  unsigned parent = DEV_ILLEGAL_GLOBAL_ID;
  std::vector<unsigned> sub_blocks;  // ascending
};

class DEV_DIE_INFO {
 public:
  int get_width() const { return m_width; }
  int get_height() const { return m_height; }
  unsigned get_number_of_blocks() const { return static_cast<unsigned>(m_blocks.size()); }
  bool is_global_id_enabled(unsigned global_id) const { return global_id < m_blocks.size(); }
  // Null for an id out of range.
  const DEV_PLACE_BLOCK* get_block(unsigned global_id) const {
    return global_id < m_blocks.size() ? &m_blocks[global_id] : nullptr;
  }
  // DEV_ILLEGAL_GLOBAL_ID when no block has the place.
  unsigned find_block(DEV_ELEMENT_ENUM element, int x, int y, int z) const;
  // The blocks of one element kind, ascending.
  std::vector<unsigned> get_blocks_of_element(DEV_ELEMENT_ENUM element) const;

  // "LAB_X12_Y34_N5"; "" for an id out of range.
  std::string get_location_name(unsigned global_id) const;
  // The block named by a location text. False with the reason in *why (when not null) for a text
  // that is no location name or names no block of this die; *global_id is then untouched.
  bool get_global_id_by_location_name(std::string_view text, unsigned* global_id, std::string* why) const;

 private:
  friend class platform::DEV_DEVICE_READER;
  struct PLACE_HASH {
    size_t operator()(const std::tuple<int, int, int, int>& k) const;
  };
  int m_width = 0;
  int m_height = 0;
  std::vector<DEV_PLACE_BLOCK> m_blocks;
  std::unordered_map<std::tuple<int, int, int, int>, unsigned, PLACE_HASH> m_by_place;
};

class DEV_DEVICE {
 public:
  DEV_DEVICE();
  ~DEV_DEVICE();
  DEV_DEVICE(const DEV_DEVICE&) = delete;
  DEV_DEVICE& operator=(const DEV_DEVICE&) = delete;

  const DEV_BASIC_INFO* get_basic_info() const { return &m_basic; }
  const DEV_PAD_INFO* get_pad_info() const { return &m_pads; }
  const DEV_PKG_INFO* get_pkg_info() const { return &m_pkg; }
  const DEV_POWER_SUPPLY_INFO* get_power_supply_info() const { return &m_power; }
  // Null when the device file lists no migration parts.
  const DEV_MIGRATION_INFO* get_migration_info() const { return m_migration.get(); }
  // Null when the device file has no "transceiver_layout" section.
  const DEV_TRANSCEIVER_LAYOUT* get_transceiver_layout() const { return m_transceiver_layout.get(); }
  const DEV_DIE_INFO* get_die_info() const { return &m_die; }
  // Null when the device file has no "routing" section.
  const PVKN_ROUTE_INFO* get_route_info() const { return m_route_info.get(); }
  // The device-graph view of the die (routing graph and placement view); null when the device file
  // has no "routing" section.
  const PVKN_DIE_INFO* get_pvkn_die_info() const { return m_pvkn_die.get(); }
  // Null when the device file has no "migration_cells" section.
  const DEV_DK_INFO* get_dk_info() const { return m_dk_info.get(); }
  // The block model and port map; null when the device file has no "block_model" section.
  const DBCM_BUNDLE* get_block_model() const { return m_block_model.get(); }
  // Null when the device file has no "lab_zelo_sites" section.
  const DEV_LAB_ZELO_SITES* get_lab_zelo_sites() const { return m_lab_zelo_sites.get(); }
  std::shared_ptr<const DEV_LAB_ZELO_SITES> get_lab_zelo_sites_shared() const { return m_lab_zelo_sites; }
  // Transceiver quads, IO rates, DQS pads and package-variant types (dev_device_sections.h).
  const DEV_DEVICE_SECTIONS& get_sections() const { return *m_sections; }

 private:
  friend class platform::DEV_DEVICE_READER;
  DEV_BASIC_INFO m_basic;
  DEV_PAD_INFO m_pads;
  DEV_PKG_INFO m_pkg;
  DEV_POWER_SUPPLY_INFO m_power;
  std::unique_ptr<DEV_MIGRATION_INFO> m_migration;
  std::unique_ptr<DEV_TRANSCEIVER_LAYOUT> m_transceiver_layout;
  DEV_DIE_INFO m_die;
  std::unique_ptr<PVKN_ROUTE_INFO> m_route_info;
  std::unique_ptr<DEV_DK_INFO> m_dk_info;
  std::unique_ptr<DBCM_BUNDLE> m_block_model;
  std::shared_ptr<const DEV_LAB_ZELO_SITES> m_lab_zelo_sites;
  std::unique_ptr<PVKN_DIE_INFO> m_pvkn_die;
  std::unique_ptr<DEV_DEVICE_SECTIONS> m_sections;  // never null
};

namespace platform {

// "LAB_X12_Y34_N5" of an element kind and a place; "" for an element that is not real.
std::string dev_format_location_name(DEV_ELEMENT_ENUM element, int x, int y, int z);
// Splits "<ELEMENT>_X<x>_Y<y>_N<n>" (element name in any case; numbers decimal, without sign or
// leading zeros). False with the reason in *why (when not null); the outputs are then untouched.
bool dev_parse_location_name(std::string_view text, DEV_ELEMENT_ENUM* element, int* x, int* y, int* z,
                             std::string* why);

}  // namespace platform
