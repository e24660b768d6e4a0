// CUT_PG_HSSI_PMA_UTIL: the transceiver PMA utility of the Pelgar generation. It is the Dravon
// utility with two differences: the legal rail voltages of a transceiver atom follow the user's
// power-mode parameter assignments and the atom's current power mode (not the data rate and the rule
// engine), and the silicon revisions come from the Pelgar rule file.
#pragma once

// Overview
//   CUT_PG_HSSI_PMA_UTIL pma(hssi);
//   std::vector<DEV_VOLTAGE_ENUM> legal;                      // not cleared first
//   DEV_VOLTAGE_ENUM required = DEV_VOLTAGE_INVALID;
//   bool ok = pma.get_power_supply_voltage_for_hssi_atom(buffer, CUT_DW_SUPPLY_VCCER, legal, nullptr, &required);
//
//   The power mode f of an atom is its kind's power-mode parameter plus the kind's offset; a
//   parameter assignment "<kind>_power_mode=low_power|mid_power|high_perf" (on the buffer's pad for
//   the receive buffers, and for the transmit buffers that take no parameter of their own) sets it.
//   The supply's valid voltages from index f upward (30, 32, 37) are legal; none legal answers false
//   with the lowest voltage of mode f as the required one.

#include <vector>

#include "cut_dw_hssi_pma_util.h"

class CUT_PG_HSSI_PMA_UTIL : public CUT_DW_HSSI_PMA_UTIL {
 public:
  explicit CUT_PG_HSSI_PMA_UTIL(CUT_HSSI_NETLIST_UTIL* netlist_util);
  CUT_PG_HSSI_PMA_UTIL(const CUT_PG_HSSI_PMA_UTIL& other);
  ~CUT_PG_HSSI_PMA_UTIL();

  // The rate argument is not written.
  bool get_power_supply_voltage_for_hssi_atom(CDB_ATOM_NODE* atom, DEV_POWER_SUPPLY_ENUM supply,
                                              std::vector<DEV_VOLTAGE_ENUM>& list, BIG_TIME* rate,
                                              DEV_VOLTAGE_ENUM* required) const;

  static void load_silicon_rev_map();
  // The revision of the device's base device, else of the device itself; internal error
  // "it != cut_pg_device_to_silicon_rev.end()" when the table holds neither.
  static CDB_SILICON_REV_ENUM get_silicon_rev(DEV_DEVICE_ENUM device);
  static bool is_silicon_rev_match_device(CDB_SILICON_REV_ENUM revision, DEV_DEVICE_ENUM device);
};
