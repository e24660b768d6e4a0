// Helpers shared by the transceiver PMA utilities of the Dravon and Pelgar generations.
#pragma once

#include <initializer_list>
#include <map>
#include <string>

#include "platform/base/big_time.h"
#include "platform/catalog/cdb_atom_types.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_enums.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"

namespace cut_dw_pma {

// Internal error of the module "CUT" from `source`.
void fail(const std::string& text, int line, const char* source = "cut_dw_hssi_pma_util");
// The current attribute interface; internal error "cga_interface != NULL" without one.
CGA_INTERFACE* cga();
std::string short_path(const CDB_ATOM_NODE* atom);
inline int basic_type(const CDB_ATOM_NODE* atom) { return cdb_get_atom_basic_type(atom->get_atom_type()); }
// Writes the enum parameter when the atom is modifiable; false when it is not or the write is refused.
bool set_enum(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id, int value);
// The current device (null when none); its family (invalid when none).
const DEV_DEVICE* current_device();
DEV_FAMILY_ENUM current_family();
// The valid voltages of a supply of the current device in millivolts (device order); internal error
// "part_info_db" without a current device or power-supply data.
std::vector<int> valid_supply_millivolts(DEV_POWER_SUPPLY_ENUM supply, const char* source);

// The silicon-revision maps of a generation, from the rule file of one of its families.
struct SILICON_REV_TABLE {
  std::map<int, int> device_to_revision;
  std::map<int, int> revision_to_device;
};
// The table of the family whose rule file is read: `device`'s family when it is one of `families`,
// else the current device's family when it is, else the first of `families`. Kept per family and
// device data directory; empty when the family has no rule file. A pair is entered only when its
// key is new.
const SILICON_REV_TABLE& silicon_rev_table(DEV_DEVICE_ENUM device, std::initializer_list<DEV_FAMILY_ENUM> families);

}  // namespace cut_dw_pma
