// The chain-out utilities of the fixed-point DSP blocks: whether a block uses or may use the
// chain-out adder and accumulator, and the checks of its CHAININ and CHAINOUT connections, per
// generation (OD, PG, HV; VL is exported, no family selects it).
#pragma once

// Overview
//   CHAINOUT of one block feeds CHAININ of the next bit for bit; use_chainadder switches the adder
//   on. A utility owns its own basic utility (not copyable). Checks take atoms only; every finding
//   is an error through the basic utility and a false answer. A block without use_chainadder (a
//   floating-point block, or one a netlist file holds without it) has the adder off for the
//   queries; a check reports it (ECUT_ATOM_CONTENT_NOT_SUPPORTED, "it holds no
//   CGA_BOOL_USE_CHAINADDER") and finds it illegal.

#include <memory>

#include "cut_mac_basic_util.h"

class CUT_MAC_UTIL_CLASS_GEN;

class CUT_MAC_CHAINOUT_UTIL {
 public:
  explicit CUT_MAC_CHAINOUT_UTIL(const CUT_MAC_UTIL_CLASS_GEN& gen);
  virtual ~CUT_MAC_CHAINOUT_UTIL();
  CUT_MAC_CHAINOUT_UTIL(const CUT_MAC_CHAINOUT_UTIL&) = delete;
  CUT_MAC_CHAINOUT_UTIL& operator=(const CUT_MAC_CHAINOUT_UTIL&) = delete;

  virtual bool is_feature_available() = 0;
  virtual bool is_chainout_adder_used(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac) const;
  virtual bool can_feed_chainout_adder(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac) const = 0;
  virtual bool can_have_chainout_adder(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac) const = 0;
  virtual bool is_chainout_accum_used(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac) const;
  virtual bool can_have_chainout_accum(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac) const;
  virtual bool is_legal(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac);
  virtual bool systolic_mode_dsps_require_packed_input_registers() { return false; }

  CUT_MAC_BASIC_UTIL* get_basic_util() const { return m_basic_util.get(); }
  void set_dont_post_error_messages(bool on) { m_basic_util->set_dont_post_error_messages(on); }

 protected:
  // The checks of the OD and VL classes.
  bool chainadder_mac_mode_check(CDB_ATOM_NODE* atom_mac);
  bool is_chainin_legaly_connected(CDB_ATOM_NODE* atom_mac);
  bool is_chainout_legaly_connected(CDB_ATOM_NODE* atom_mac);
  // The checks of the PG and HV classes.
  bool is_chainadder_legal_for_mac_mode(CDB_ATOM_NODE* atom_mac);
  bool is_port_chainin_terms_legally_connected(CDB_ATOM_NODE* atom_mac);
  bool is_port_chainout_terms_legally_connected(CDB_ATOM_NODE* atom_mac);
  // Reports an error located at the atom; false.
  bool finding(MSG_E* error_msg, const CDB_ATOM_NODE* atom_mac) const;
  // Whether the atom holds use_chainadder, which every check reads; a finding when it does not.
  bool holds_chainadder_flag(const CDB_ATOM_NODE* atom_mac) const;
  // Chain-out check shared by all classes; `all_or_none` adds the OD and VL rule.
  bool chainout_connections(CDB_ATOM_NODE* atom_mac, bool all_or_none);

  int m_systolic_packing_state = 0;  // 0 not read, 1 off, 2 on
  std::unique_ptr<CUT_MAC_BASIC_UTIL> m_basic_util;
  bool m_debug_dump;
};

class CUT_MAC_OD_CHAINOUT_UTIL : public CUT_MAC_CHAINOUT_UTIL {
 public:
  using CUT_MAC_CHAINOUT_UTIL::CUT_MAC_CHAINOUT_UTIL;
  bool is_feature_available() override { return true; }
  bool can_feed_chainout_adder(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac) const override;
  bool can_have_chainout_adder(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac) const override;
};

class CUT_MAC_VL_CHAINOUT_UTIL : public CUT_MAC_CHAINOUT_UTIL {
 public:
  using CUT_MAC_CHAINOUT_UTIL::CUT_MAC_CHAINOUT_UTIL;
  bool is_feature_available() override { return true; }
  bool can_feed_chainout_adder(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac) const override;
  bool can_have_chainout_adder(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac) const override;
  bool is_legal(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac) override;

 private:
  bool chainin_connectivity_check(CDB_ATOM_NODE* atom_mac);
};

class CUT_MAC_PG_CHAINOUT_UTIL : public CUT_MAC_CHAINOUT_UTIL {
 public:
  using CUT_MAC_CHAINOUT_UTIL::CUT_MAC_CHAINOUT_UTIL;
  bool is_feature_available() override { return true; }
  bool can_feed_chainout_adder(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac) const override;
  bool can_have_chainout_adder(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac) const override;
  bool is_legal(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac) override;
};

class CUT_MAC_HV_CHAINOUT_UTIL : public CUT_MAC_PG_CHAINOUT_UTIL {
 public:
  using CUT_MAC_PG_CHAINOUT_UTIL::CUT_MAC_PG_CHAINOUT_UTIL;
  bool can_feed_chainout_adder(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac) const override;
  bool can_have_chainout_adder(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac) const override;
  // Reads cut_hv_systolic_dsps_must_have_all_inputs_packed once per object.
  bool systolic_mode_dsps_require_packed_input_registers() override;
};
