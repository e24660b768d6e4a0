// CUT_PLL_COMPUTATION_UTIL: the PLL computation of one device family. It sets up and caches PLL
// configurations from the PLL calculator (platform/pll), computes a PLL atom's real parameters,
// checks internal parameters against the configuration, and writes configuration dumps. Also the
// operating conditions a compilation gives it.
#pragma once

// Overview
//   CUT_PLL_COMPUTATION_UTIL computation(DEV_FAMILY_DRAVON);   // the family must have trait 131
//   bool ok = computation.calculate_real_parameters(pll, nullptr, false);
//   bool legal = computation.check_real_internal_parameters(pll);
//   Configurations are cached per (configuration PLL type, skip-migration flag): a look-up whose
//   query (type, family, part, speed grade, operating conditions, migration parts) is unchanged
//   reuses the slot without asking the calculator again and allocates nothing.
//   The calculator's tables are read from the device data directory on the first look-up.

#include <memory>

#include "platform/netlist/cdb_atom_netlist.h"

class CMP_FACADE;
class LOGDB_DATABASE_INTERFACE;
class CUT_PLL_COMPUTATION_UTIL_IMPL;

class CUT_OPERATING_CONDITIONS {
 public:
  explicit CUT_OPERATING_CONDITIONS(CMP_FACADE* facade = nullptr) : m_facade(facade) {}
  int get_nominal_core_supply_voltage() const { return m_nominal_core_supply_voltage; }
  int get_min_core_junction_temp() const { return m_min_core_junction_temp; }
  int get_max_core_junction_temp() const { return m_max_core_junction_temp; }
  void set_nominal_core_supply_voltage(int value) { m_nominal_core_supply_voltage = value; }
  void set_min_core_junction_temp(int value) { m_min_core_junction_temp = value; }
  void set_max_core_junction_temp(int value) { m_max_core_junction_temp = value; }
  CMP_FACADE* get_facade() const { return m_facade; }

 private:
  int m_nominal_core_supply_voltage = -1;
  int m_min_core_junction_temp = -1;
  int m_max_core_junction_temp = -1;
  CMP_FACADE* m_facade;
};

class CUT_PLL_COMPUTATION_UTIL {
 public:
  // An unsupported family (see is_family_supported) is an internal error.
  explicit CUT_PLL_COMPUTATION_UTIL(int family);
  ~CUT_PLL_COMPUTATION_UTIL();
  CUT_PLL_COMPUTATION_UTIL(const CUT_PLL_COMPUTATION_UTIL&) = delete;
  CUT_PLL_COMPUTATION_UTIL& operator=(const CUT_PLL_COMPUTATION_UTIL&) = delete;

  // True with the switch cut_pll_force_comp_util_support_for_all_families (read once per process),
  // else when the family has family trait 131.
  static bool is_family_supported(int family);

  bool get_is_force_user_counter_order_for_all_plls() const;
  void set_is_force_user_counter_order_for_all_plls(bool on);
  bool get_is_migration_ignored() const;
  void set_is_migration_ignored(bool on);

  // Computes the PLL's real internal and external parameters for its own PLL type and stores them
  // on the atom: advanced PLLs take their user internal parameters completed with defaults; the
  // others get counters from the calculator for the output ratios and phases of their user
  // external parameters. False, with the findings posted, when the PLL has no usable configuration,
  // no counters reach its outputs, or its internal parameters are illegal.
  bool calculate_real_parameters(CDB_ATOM_NODE* pll_atom, LOGDB_DATABASE_INTERFACE* database, bool flag);
  // Every PLL of the netlist (flattened); false when any failed.
  bool calculate_real_parameters_for_all_plls(CDB_ATOM_NETLIST* netlist, LOGDB_DATABASE_INTERFACE* database);
  // True when the PLL's real internal parameters pass the checks; the findings are posted.
  bool check_real_internal_parameters(const CDB_ATOM_NODE* pll_atom);

  // The implementation, for the library's own steps and its tests.
  CUT_PLL_COMPUTATION_UTIL_IMPL* get_impl() const { return m_impl.get(); }

 private:
  std::unique_ptr<CUT_PLL_COMPUTATION_UTIL_IMPL> m_impl;
};
