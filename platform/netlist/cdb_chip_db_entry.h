// The compiled chip of a revision: its device, families, part and atom netlist. Minimal for now:
// the design database fills it when it loads a snapshot.
#pragma once

#include <memory>
#include <string>

#include "platform/netlist/cdb_atom_netlist.h"

class CDB_CHIP_DB_ENTRY {
 public:
  CDB_CHIP_DB_ENTRY() = default;

  CDB_ATOM_NETLIST* get_atom_netlist() const { return m_netlist.get(); }
  void set_atom_netlist(std::unique_ptr<CDB_ATOM_NETLIST> netlist) { m_netlist = std::move(netlist); }

  int get_base_family_enum() const { return m_base_family; }
  void set_base_family_enum(int family) { m_base_family = family; }
  int get_user_family_enum() const { return m_user_family; }
  void set_user_family_enum(int family) { m_user_family = family; }
  const std::string& get_part_name() const { return m_part; }
  void set_part_name(const std::string& part) { m_part = part; }
  const std::string& get_device_name() const { return m_device; }
  void set_device_name(const std::string& device) { m_device = device; }

 private:
  std::unique_ptr<CDB_ATOM_NETLIST> m_netlist;
  int m_base_family = -1;
  int m_user_family = -1;
  std::string m_part;
  std::string m_device;
};
