// CUT_FP_MAC_UNIFIED_UTIL: the one facade through which the library asks about a floating-point DSP
// atom of any generation: it builds the generation's CUT_FP_MAC_UTIL and forwards each question.
#pragma once

// Overview
//   CUT_FP_MAC_UNIFIED_UTIL fp;                                  // the current device's generation
//   CUT_FP_MAC_UNIFIED_UTIL quiet(true, DEV_FAMILY_HALVRIN);     // errors printed, not posted
//   if (!quiet.is_legal(atom)) ...
// Families 15 and 54 are served by the Dravon utility, 52 by the Pelgar one, 29 and 44 by the
// Halvrin one. A family taken from the current device whose device has the trait
// USES_DSP_FROM_PREVIOUS_FAMILY is served as Pelgar (base family Halvrin only). Another family given
// outright is an internal error; taken from the current device (a netlist file can hold such atoms
// for any device), or with no device current, the facade has no utility: is_legal reports
// ECUT_ATOM_CONTENT_NOT_SUPPORTED (unless told not to post) and answers false, the other questions
// answer as for an absent block (no mode, width 0, no register parameter, nothing registered). The
// facade owns its utility; it moves but does not copy.

#include <memory>
#include <vector>

#include "cut_fp_mac_util.h"
#include "platform/device/dev_enums.h"

class CUT_FP_MAC_UNIFIED_UTIL {
 public:
  explicit CUT_FP_MAC_UNIFIED_UTIL(bool dont_post_error_messages = false, DEV_FAMILY_ENUM family = DEV_FAMILY_INVALID);
  ~CUT_FP_MAC_UNIFIED_UTIL();
  CUT_FP_MAC_UNIFIED_UTIL(const CUT_FP_MAC_UNIFIED_UTIL&) = delete;
  CUT_FP_MAC_UNIFIED_UTIL& operator=(const CUT_FP_MAC_UNIFIED_UTIL&) = delete;
  CUT_FP_MAC_UNIFIED_UTIL(CUT_FP_MAC_UNIFIED_UTIL&&) noexcept;
  CUT_FP_MAC_UNIFIED_UTIL& operator=(CUT_FP_MAC_UNIFIED_UTIL&&) noexcept;

  // The family whose utility serves `family` (DEV_FAMILY_INVALID: the current device's; invalid
  // when no device is current) on `device` (DEV_DEVICE_INVALID: the compiler facade's current part).
  static DEV_FAMILY_ENUM get_effective_family(DEV_FAMILY_ENUM family, DEV_DEVICE_ENUM device = DEV_DEVICE_INVALID);

  bool is_legal(const CDB_ATOM_NODE* atom);

  // Every register parameter of the generation's table, in reporting order.
  std::vector<CGA_ENUM_DATA_ENUM> get_all_register_clock_params() const;
  CUT_FP_MAC_CLK_PARAM_TYPE_ENUM get_clk_param_type() const;
  CGA_ENUM_DATA_ENUM get_enum_data_for_port_clock(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                                  unsigned short level) const;
  CGA_ENUM_DATA_ENUM get_enum_data_for_port_clock(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) const;
  CDB_MAC_MODE_ENUM get_fp_mode(const CDB_ATOM_NODE* atom) const;
  unsigned short get_num_register_stages_for_port(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) const;
  // The utility's term count, low 16 bits.
  unsigned short get_port_width(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) const;
  unsigned short get_port_width(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) const;
  std::vector<CGA_ENUM_DATA_ENUM> get_register_clock_params(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) const;
  std::vector<CGA_ENUM_DATA_ENUM> get_timing_critical_register_clock_params(const CDB_ATOM_NODE* atom) const;
  bool is_chainin_enabled(const CDB_ATOM_NODE* atom) const;
  bool is_clock_param_input_constant(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM param) const;
  bool is_clock_param_registered(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM param) const;
  bool is_fully_registered(const CDB_ATOM_NODE* atom) const;
  bool is_port_registered(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, short level) const;
  bool is_port_registered(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) const;
  // Whether some timing-critical register of the atom is neither used nor fed by constants only
  // (the registers visited in reporting order; no list is built).
  bool has_unregistered_timing_critical_register(const CDB_ATOM_NODE* atom) const;

  // The utility; null for a facade without one.
  CUT_FP_MAC_UTIL* get_util() const { return m_util.get(); }

 private:
  std::unique_ptr<CUT_FP_MAC_UTIL> m_util;
  // The current device's family when it has no floating-point blocks (the facade then has no
  // utility); invalid without a utility when no device is current.
  DEV_FAMILY_ENUM m_family_without_block = DEV_FAMILY_INVALID;
  bool m_dont_post_error_messages = false;
};
