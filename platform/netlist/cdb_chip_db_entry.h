// The compiled chip of a revision: its device, families, part and atom netlist. The design database
// fills it when it loads a snapshot and writes it into the snapshots it commits.
#pragma once

// Overview
//   The entry owns the atom netlist; the device is the current device (DMGR_UTILITY), which the
//   entry only points at. Families are DEV_FAMILY_ENUM values kept as int so that this header
//   needs nothing of the device area; -1 means not set.
//       CDB_CHIP_DB_ENTRY* chip = design->get_current_state()->get_chip_entry();
//       if (chip->get_device() == nullptr) ...   // the snapshot's device is not current

#include <map>
#include <memory>
#include <string>

#include "platform/netlist/cdb_atom_netlist.h"

class DEV_DEVICE;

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
};
