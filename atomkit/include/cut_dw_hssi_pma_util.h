// CUT_DW_HSSI_PMA_UTIL: the transceiver PMA utility of the Dravon generation (families Dravon and
// Tavik 10 GX). For the physical-medium-attachment atoms of a netlist it finds the atoms around a
// transceiver buffer, derives data rates, writes speed grades, IO standards and link values, decides
// the legal power modes (through the configuration rule engine) and rail voltages, and writes
// power-mode, power-rail and rail-voltage parameters; it also answers the silicon revision of a
// device.
#pragma once

// Overview
//   CUT_HSSI_NETLIST_UTIL* hssi = CUT_HSSI_NETLIST_UTIL::create(netlist, family, family);
//   CUT_DW_HSSI_PMA_UTIL pma(hssi);
//   pma.set_param_of_hssi_atoms_before_placement(netlist);             // speed grades
//   std::vector<DEV_VOLTAGE_ENUM> legal;
//   BIG_TIME rate;
//   DEV_VOLTAGE_ENUM required = DEV_VOLTAGE_INVALID;
//   if (!pma.get_power_supply_voltage_for_hssi_atom(rx_buf, DEV_POWER_SUPPLY_VCCER, legal, &rate, &required)) ...
//
//   Rates: a receive buffer runs at its channel's CDR PLL rate (twice the PLL's output frequency,
//   when the channel has a receive PMA), a transmit buffer at its clock generation block's rate;
//   above max_data_rate_for_dw_low_power (11300 Mbps) an atom leaves the low-power class, above
//   max_data_rate_for_dw_medium_power (17400 Mbps) the medium-power one.
//
//   Silicon revisions come from the device data: the revision table of the device's family rule file
//   (config_rule_engine.h), the Dravon table for a device of another family or none. The maps are
//   kept per rule file and device data directory, so a compile on another device reads its own.
//
//   The message that a default rail voltage was assigned goes out once per pad for each device and
//   design (the compile's project and revision): a second compile gets its messages again.
//
// Failure handling: wrong atom kinds, missing required attributes and grades outside the tables are
// internal errors (module "CUT"); a missing cluster, element, pad or assignment is no error. A rate
// attribute a netlist file leaves out (a PLL's output frequency or data rate, a clock generation
// block's data rate) is reported (ECUT_ATOM_CONTENT_NOT_SUPPORTED) and the rate is 0 Mbps.
//
// Threads: an object serves one thread; the process-wide maps and the message record are guarded.

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "cut_hssi_util.h"
#include "platform/base/big_time.h"
#include "platform/catalog/cdb_atom_types.h"
#include "platform/device/dev_enums.h"
#include "platform/hierarchy/acf_types.h"
#include "platform/hierarchy/hdb_option.h"

// A value of the netlist library's silicon-revision enumeration (the atom's "silicon_rev").
using CDB_SILICON_REV_ENUM = int;

// The power class of an atom's data rate.
enum CUT_DW_VCCET_VCCER_ENUM : int {
  CUT_DW_VCCET_VCCER_LOW_POWER = 0,  // not above the low-power maximum
  CUT_DW_VCCET_VCCER_MID_POWER = 1,  // above it, not above the medium-power maximum
  CUT_DW_VCCET_VCCER_HIGH_PERF = 2,  // above the medium-power maximum
};

// The transceiver supplies and rail voltages the utility decides.
inline constexpr DEV_POWER_SUPPLY_ENUM CUT_DW_SUPPLY_VCCET = static_cast<DEV_POWER_SUPPLY_ENUM>(30);
inline constexpr DEV_POWER_SUPPLY_ENUM CUT_DW_SUPPLY_VCCER = static_cast<DEV_POWER_SUPPLY_ENUM>(32);
inline constexpr DEV_POWER_SUPPLY_ENUM CUT_DW_SUPPLY_VCCEH = static_cast<DEV_POWER_SUPPLY_ENUM>(33);
inline constexpr DEV_POWER_SUPPLY_ENUM CUT_DW_SUPPLY_VCCEHT = static_cast<DEV_POWER_SUPPLY_ENUM>(34);
inline constexpr DEV_VOLTAGE_ENUM CUT_DW_RAIL_LOW = static_cast<DEV_VOLTAGE_ENUM>(30);
inline constexpr DEV_VOLTAGE_ENUM CUT_DW_RAIL_MID = static_cast<DEV_VOLTAGE_ENUM>(32);
inline constexpr DEV_VOLTAGE_ENUM CUT_DW_RAIL_HIGH = static_cast<DEV_VOLTAGE_ENUM>(37);

class CUT_DW_HSSI_PMA_UTIL {
 public:
  enum class SILICON_REV_MATCH { MATCH, MISMATCH, UNKNOWN_REVISION, UNKNOWN_DEVICE };

  // Reads the switches cut_dw_hssi_pma_util_debug, cut_dw_hssi_allow_gt_on_any_part,
  // max_data_rate_for_dw_low_power (11300) and max_data_rate_for_dw_medium_power (17400, Mbps).
  explicit CUT_DW_HSSI_PMA_UTIL(CUT_HSSI_NETLIST_UTIL* netlist_util);
  CUT_DW_HSSI_PMA_UTIL(const CUT_DW_HSSI_PMA_UTIL& other);
  CUT_DW_HSSI_PMA_UTIL& operator=(const CUT_DW_HSSI_PMA_UTIL&) = delete;
  ~CUT_DW_HSSI_PMA_UTIL();

  // ---- Neighbours (null when absent).
  CDB_ATOM_NODE* get_hssi_buf_atom(CDB_ATOM_NODE* atom) const;
  CDB_ATOM_NODE* get_pad_atom(CDB_ATOM_NODE* atom) const;
  CDB_ATOM_NODE* get_io_buffer_from_hssi_buffer(CDB_ATOM_NODE* atom) const;
  CDB_ATOM_NODE* get_pin_from_io_buffer(CDB_ATOM_NODE* atom) const;
  CDB_ATOM_NODE* get_pin_from_hssi_buffer(CDB_ATOM_NODE* atom) const;
  CDB_ATOM_NODE* get_cgb_from_tx_buffer(CDB_ATOM_NODE* atom) const;

  // ---- Data rates ("0 Mbps" without one).
  BIG_TIME get_data_rate_from_hssi_buffer(CDB_ATOM_NODE* atom) const;
  BIG_TIME get_data_rate_from_hssi_pll(CDB_ATOM_NODE* atom) const;
  BIG_TIME get_data_rate_from_hssi_mcgb(CDB_ATOM_NODE* atom) const;

  // ---- Parameters written before placement.
  bool set_speed_grade_param_of_hssi_atom(CDB_ATOM_NODE* atom) const;
  bool set_hssi_speed_grade_of_pm_atom(CDB_ATOM_NODE* atom) const;
  bool set_core_speed_grade_of_pcs_atom(CDB_ATOM_NODE* atom) const;
  void set_io_standard_param_of_hssi_atom(CDB_ATOM_NODE* atom) const;
  void set_pma_buf_link_value(CDB_ATOM_NODE* atom) const;
  void set_atom_parameters_for_hssi_pma_aux_atom(CDB_ATOM_NODE* atom) const;
  void set_atom_parameters_for_hssi_pma_uc_atom(CDB_ATOM_NODE* atom) const;
  void pre_solver_parameter_propagation(CDB_ATOM_NETLIST* netlist) const;
  bool set_param_of_hssi_atoms_before_placement(CDB_ATOM_NETLIST* netlist) const;

  // ---- Assignments.
  HDB_OPTION* get_xcvr_ksf_assignment(CDB_ATOM_NODE* atom, ACF_VARIABLE_TYPE_ENUM kind) const;
  void get_multi_string_options(CDB_ATOM_NODE* atom, ACF_VARIABLE_TYPE_ENUM kind,
                                std::vector<HDB_DERIVED_OPTION<2, 0>*>& out) const;
  // The lower-cased "name=value" parameter assignments (XCVR_PARAMETER) of the atom into out[atom];
  // a name given twice with different values keeps the first and posts a warning.
  void get_xcvr_param_assignment(CDB_ATOM_NODE* atom,
                                 std::map<CDB_ATOM_NODE*, std::map<std::string, std::string>>& out) const;
  // One option text split into a name and a value: lower-cased, split at the first "=", blanks
  // (spaces) trimmed around both; false when there is no "=" or it stands at position 0 or 1.
  static bool split_param_assignment(const std::string& text, std::string* name, std::string* value);

  // ---- Power modes and rail voltages.
  CUT_DW_VCCET_VCCER_ENUM allow_low_power_vccer_vccet_for_hssi_atom(CDB_ATOM_NODE* atom) const;
  DEV_VOLTAGE_ENUM get_default_voltage_for_current_part(DEV_POWER_SUPPLY_ENUM supply, DEV_POWER_REGION_ENUM region) const;
  void get_legal_voltages_for_current_device(DEV_POWER_SUPPLY_ENUM supply, std::vector<DEV_VOLTAGE_ENUM>& list) const;
  bool get_power_supply_voltage_for_hssi_atom(CDB_ATOM_NODE* atom, DEV_POWER_SUPPLY_ENUM supply,
                                              std::vector<DEV_VOLTAGE_ENUM>& list, BIG_TIME* rate,
                                              DEV_VOLTAGE_ENUM* required) const;
  bool get_power_supply_voltage_for_hssi_buffer(CDB_ATOM_NODE* atom, DEV_POWER_SUPPLY_ENUM supply,
                                                std::vector<DEV_VOLTAGE_ENUM>& list, BIG_TIME* rate,
                                                DEV_VOLTAGE_ENUM* required) const;
  bool get_power_supply_voltage_for_hssi_pll(CDB_ATOM_NODE* atom, DEV_POWER_SUPPLY_ENUM supply,
                                             std::vector<DEV_VOLTAGE_ENUM>& list, BIG_TIME* rate,
                                             DEV_VOLTAGE_ENUM* required) const;
  bool get_power_supply_voltage_for_hssi_mcgb(CDB_ATOM_NODE* atom, DEV_POWER_SUPPLY_ENUM supply,
                                              std::vector<DEV_VOLTAGE_ENUM>& list, BIG_TIME* rate,
                                              DEV_VOLTAGE_ENUM* required) const;
  bool get_vccer_vccet_for_hssi_mcgb(CDB_ATOM_NODE* atom, std::vector<DEV_VOLTAGE_ENUM>& list, BIG_TIME* rate,
                                     DEV_VOLTAGE_ENUM* required) const;
  bool get_vccer_vccet_via_kvt_solver(CDB_ATOM_NODE* atom, std::vector<DEV_VOLTAGE_ENUM>& list,
                                      DEV_VOLTAGE_ENUM* required) const;
  std::vector<std::string> solve_power_mode(CDB_ATOM_NODE* atom) const;
  std::vector<std::string> solve_pma_buf_power_mode(CDB_ATOM_NODE* atom) const;
  bool set_power_mode_param_for_hssi_atom(CDB_ATOM_NODE* atom, DEV_POWER_SUPPLY_ENUM supply, unsigned voltage_mv) const;
  bool set_abstract_power_mode_param_for_hssi_atom(CDB_ATOM_NODE* atom, DEV_POWER_SUPPLY_ENUM supply,
                                                   unsigned voltage_mv) const;
  bool set_power_rail_for_hssi_atom(CDB_ATOM_NODE* atom, DEV_POWER_SUPPLY_ENUM supply, unsigned voltage_mv) const;
  bool set_power_supply_voltage_param_for_hssi_atom(CDB_ATOM_NODE* atom, DEV_POWER_SUPPLY_ENUM supply,
                                                    unsigned value) const;
  bool set_vccet_param_for_hssi_atom(CDB_ATOM_NODE* atom, unsigned value) const;
  bool set_vccer_param_for_hssi_atom(CDB_ATOM_NODE* atom, unsigned value) const;
  bool set_vcceht_param_for_hssi_atom(CDB_ATOM_NODE* atom, unsigned value) const;

  // ---- Silicon revisions.
  // Makes sure the maps of the current device's rule file are loaded.
  static void load_silicon_rev_map();
  // The revision of the device's base device (a device that is no variant is its own base); -1
  // when the table does not hold it.
  static CDB_SILICON_REV_ENUM get_silicon_rev(DEV_DEVICE_ENUM device);
  // True when the table gives the revision this device (compared as given); false when the table
  // holds the device under another revision; internal errors for a revision or a device the table
  // does not know.
  static bool is_silicon_rev_match_device(CDB_SILICON_REV_ENUM revision, DEV_DEVICE_ENUM device);
  // The same question answered without internal errors.
  static SILICON_REV_MATCH match_silicon_rev(CDB_SILICON_REV_ENUM revision, DEV_DEVICE_ENUM device);
  static bool is_in_check_atom_type(CDB_ATOM_TYPE type);

  bool is_debug() const { return m_debug; }
  const BIG_TIME& get_max_low_power_data_rate() const { return m_max_low_power_rate; }
  const BIG_TIME& get_max_medium_power_data_rate() const { return m_max_medium_power_rate; }

 protected:
  using RATE_OF = BIG_TIME (CUT_DW_HSSI_PMA_UTIL::*)(CDB_ATOM_NODE*) const;
  // Rails of a buffer or PLL for a supply: the rule engine's for the transmit and receive rails
  // (the rate out-argument becomes rate_of the atom), nothing for the two high-voltage rails,
  // internal error "Unsupported power type" for any other.
  bool rails_through_rules(CDB_ATOM_NODE* atom, DEV_POWER_SUPPLY_ENUM supply, std::vector<DEV_VOLTAGE_ENUM>& list,
                           BIG_TIME* rate, DEV_VOLTAGE_ENUM* required, RATE_OF rate_of) const;
  // Posts the default-voltage message for the pad once per device and design.
  void note_default_voltage(CDB_ATOM_NODE* buffer) const;
  // The voltage the atom's XCVR_VCCR_VCCT_VOLTAGE assignment asks for: 30, 32 or 37; DEV_VOLTAGE_INVALID
  // for another value; *found tells whether there is an assignment.
  DEV_VOLTAGE_ENUM voltage_assignment(CDB_ATOM_NODE* atom, bool* found) const;

  bool m_debug = false;
  bool m_allow_gt = false;
  CUT_HSSI_NETLIST_UTIL* m_netlist_util = nullptr;
  BIG_TIME m_max_low_power_rate;
  BIG_TIME m_max_medium_power_rate;
};
