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
#include <string>
#include <vector>

#include "platform/netlist/cdb_atom_netlist.h"

class CMP_FACADE;

// The logic database of the calling stage, as the PLL computation records what it decided: it says
// whether it takes entries, and takes one (a kind and its texts). The caller implements it.
class LOGDB_DATABASE_INTERFACE {
 public:
  LOGDB_DATABASE_INTERFACE() = default;
  virtual ~LOGDB_DATABASE_INTERFACE() = default;
  virtual bool is_taking_entries() const = 0;
  virtual void add_entry(int kind, const std::vector<std::string>& texts) = 0;
};

// The kind of the entry that records a PLL's compensated path: texts (PLL short path, path text).
inline constexpr int LOGDB_ENTRY_PLL_COMPENSATED_PATH = 19;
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

  // Whether the PLL can be implemented as the target type (neither CDB_PLL_TYPE_INVALID nor AUTO;
  // either is an internal error): the PLL is brought into its canonical form and its real
  // parameters are calculated and checked for the target's configuration. A query: the atom (its
  // records, type, compensated clock, mode bits and lock settings) is as it was when it returns;
  // the findings are printed on the debug channel under one summary.
  bool can_be_configured_as(CDB_ATOM_NODE* pll_atom, int target_type);
  // Computes the external parameters the PLL's real internal parameters achieve, posts the loop,
  // spread-spectrum and feedback duty-cycle findings and stores them as its real external
  // parameters; the PLL is from then on specified by its internal parameters. False only when the
  // PLL has no configuration or its records give a used output no counter (the user error naming it
  // is posted; the PLL is left as it was).
  bool calculate_real_external_parameters(CDB_ATOM_NODE* pll_atom);
  // After placement: every used output clock's frequency against the limits of what it feeds (the
  // core, dedicated clock output pins). False when one is outside and `downgrade` is off; with
  // `downgrade` the findings are warnings.
  bool do_post_pll_placement_checks(const CDB_ATOM_NODE* pll_atom, bool downgrade);
  // Applies the user's PLL compensation assignments of a PLL (exactly one compensated output pin,
  // or the inputs of a source-synchronous PLL) and records the compensated path in `database`,
  // then the PLL's counter assignments.
  void process_user_asg(CDB_ATOM_NODE* pll_atom, LOGDB_DATABASE_INTERFACE* database);

  // The implementation, for the library's own steps and its tests.
  CUT_PLL_COMPUTATION_UTIL_IMPL* get_impl() const { return m_impl.get(); }

 private:
  std::unique_ptr<CUT_PLL_COMPUTATION_UTIL_IMPL> m_impl;
};
