// The compiled chip of a revision: its device, families, part and atom netlist. The design database
// fills it when it loads a snapshot and writes it into the snapshots it commits.
#pragma once

// Overview
//   The entry owns the atom netlist; the device is the current device (DMGR_UTILITY), which the
//   entry only points at. Families are DEV_FAMILY_ENUM values kept as int so that this header
//   needs nothing of the device area; -1 means not set.
//       CDB_CHIP_DB_ENTRY* chip = design->get_current_state()->get_chip_entry();
//       if (chip->get_device() == nullptr) ...   // the snapshot's device is not current

#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_re_routing.h"
#include "platform/netlist/kgl_forest.h"

class DEV_DEVICE;
class HDB_CHIP;

class CDB_CHIP_DB_ENTRY {
 public:
  CDB_CHIP_DB_ENTRY() = default;

  CDB_ATOM_NETLIST* get_atom_netlist() const { return m_netlist.get(); }
  void set_atom_netlist(std::unique_ptr<CDB_ATOM_NETLIST> netlist) { m_netlist = std::move(netlist); }

  int get_base_family_enum() const { return m_base_family; }
  void set_base_family_enum(int family) { m_base_family = family; }
  int get_user_family_enum() const { return m_user_family; }
  void set_user_family_enum(int family) { m_user_family = family; }
  // The part as the device data numbers it (DEV_PART_INVALID, 0, when not set) and by name.
  int get_part_enum() const { return m_part_enum; }
  void set_part_enum(int part) { m_part_enum = part; }
  const std::string& get_part_name() const { return m_part; }
  void set_part_name(const std::string& part) { m_part = part; }
  const std::string& get_device_name() const { return m_device; }
  void set_device_name(const std::string& device) { m_device = device; }
  // The device the entry was compiled for, once it is current; not owned.
  DEV_DEVICE* get_device() const { return m_device_ptr; }
  void set_device(DEV_DEVICE* device) { m_device_ptr = device; }
  // The supply voltage (a DEV_VOLTAGE_ENUM value) the compilation settled at a package pin; 1 (no
  // voltage) for a pin without one. Snapshots keep them ("pin_voltage" records).
  int get_voltage_at_pin(unsigned pin) const {
    const auto it = m_pin_voltages.find(pin);
    return it == m_pin_voltages.end() ? 1 : it->second;
  }
  void set_voltage_at_pin(unsigned pin, int voltage) { m_pin_voltages[pin] = voltage; }
  // Every pin with a settled voltage, ascending by pin.
  const std::map<unsigned, int>& get_pin_voltages() const { return m_pin_voltages; }
  // The IO standard (a DEV_IO_STANDARD_ENUM value) pins of the compilation take when theirs has no
  // description on the device; 0 when none is settled. Not yet kept in snapshots.
  int get_default_io_standard() const { return m_default_io_standard; }
  void set_default_io_standard(int standard) { m_default_io_standard = standard; }

  // The design's chip in the name hierarchy (the design database sets it); not owned.
  HDB_CHIP* get_chip() const { return m_chip; }
  void set_chip(HDB_CHIP* chip) { m_chip = chip; }

  // Supply voltages the compilation settled, in millivolts: per supply and region (their device
  // enum values) a list addressed by index; a negative entry, or none, is no value. Not yet kept in
  // snapshots.
  int get_supply_voltage(int supply, int region, unsigned index) const {
    const auto it = m_supply_voltages.find({supply, region});
    return it == m_supply_voltages.end() || index >= it->second.size() ? -1 : it->second[index];
  }
  // Sets the entry at index, growing the list with no-value entries.
  void set_supply_voltage(int supply, int region, unsigned index, int millivolts) {
    std::vector<int>& list = m_supply_voltages[{supply, region}];
    if (list.size() <= index) list.resize(static_cast<size_t>(index) + 1, -1);
    list[index] = millivolts;
  }
  // The configuration IO level (a DEV_VOLTAGE_ENUM value); 154 (several voltages) when none is set.
  int get_configuration_vccio_level() const { return m_configuration_vccio; }
  void set_configuration_vccio_level(int voltage) { m_configuration_vccio = voltage; }
  // Operating conditions of the compilation: nominal core voltage (millivolts) and the junction
  // temperature range (degrees Celsius); -1 while not set. Not yet kept in snapshots.
  int get_nominal_core_voltage() const { return m_nominal_core_mv; }
  void set_nominal_core_voltage(int millivolts) { m_nominal_core_mv = millivolts; }
  int get_min_junction_temperature() const { return m_min_junction; }
  void set_min_junction_temperature(int celsius) { m_min_junction = celsius; }
  int get_max_junction_temperature() const { return m_max_junction; }
  void set_max_junction_temperature(int celsius) { m_max_junction = celsius; }

  // Routing-element networks of the compilation (node values are routing-graph node ids): the
  // clock-routing (CRF), the block-clock (BLC) and the fast-connection (FCD) networks. Not kept in
  // snapshots.
  KGL::FOREST<int, int>& get_crf_network() { return m_crf_network; }
  const KGL::FOREST<int, int>& get_crf_network() const { return m_crf_network; }
  KGL::FOREST<int, int>& get_blc_network() { return m_blc_network; }
  const KGL::FOREST<int, int>& get_blc_network() const { return m_blc_network; }
  KGL::FOREST<int, int>& get_fcd_network() { return m_fcd_network; }
  const KGL::FOREST<int, int>& get_fcd_network() const { return m_fcd_network; }
  // The networks as the routing passes and reports take them (never null).
  KGL::FOREST<int, int>* get_fcd_re_network() { return &m_fcd_network; }
  KGL::FOREST<int, int>* get_crf_re_network() { return &m_crf_network; }
  KGL::FOREST<int, int>* get_blc_re_network() { return &m_blc_network; }
  const KGL::FOREST<int, int>* get_fcd_re_network() const { return &m_fcd_network; }
  const KGL::FOREST<int, int>* get_crf_re_network() const { return &m_crf_network; }
  const KGL::FOREST<int, int>* get_blc_re_network() const { return &m_blc_network; }
  // The routing of the compilation's nets (cdb_re_routing.h). Not kept in snapshots.
  CDB_RE_ROUTING& get_routing() { return m_routing; }
  const CDB_RE_ROUTING& get_routing() const { return m_routing; }

  // The device options of the compilation as the atom dump shows them (docs/formats.md): a
  // "Device Options:" line, then one tab-indented "name: value" line per option, then a blank line.
  void dump_chip_device_options(std::ostream& out) const;

 private:
  std::unique_ptr<CDB_ATOM_NETLIST> m_netlist;
  int m_base_family = -1;
  int m_user_family = -1;
  int m_part_enum = 0;
  std::string m_part;
  std::string m_device;
  DEV_DEVICE* m_device_ptr = nullptr;
  std::map<unsigned, int> m_pin_voltages;
  int m_default_io_standard = 0;
  HDB_CHIP* m_chip = nullptr;
  std::map<std::pair<int, int>, std::vector<int>> m_supply_voltages;
  int m_configuration_vccio = 154;
  int m_nominal_core_mv = -1;
  int m_min_junction = -1;
  int m_max_junction = -1;
  KGL::FOREST<int, int> m_crf_network;
  KGL::FOREST<int, int> m_blc_network;
  KGL::FOREST<int, int> m_fcd_network;
  CDB_RE_ROUTING m_routing;
};
