// The common utility of the fixed-point DSP blocks: the block-wide checks (data inputs within their
// natural widths and fully connected, outputs with all their terms) and the connectivity queries of
// the numbered rule lists, which the Pelgar and Halvrin generations run instead.
#pragma once

// Overview
//   A common utility owns a pre-adder utility (natural widths) and a basic utility (widths, tables,
//   error exit), built in that order by its class generator; it is not copyable.
//   The Pelgar and Halvrin common utilities' checks are their generations' numbered rule lists
//   (cut_mac_pg_common_util.cpp, cut_mac_hv_common_util.cpp, on the shared rule-table loop of
//   cut_dsp_rule_table.h). Errors leave through process_error_msg; the check answers false after any.
//   The connectivity queries look at every bit of a port (a negative index means "any bit"), so a
//   port connected only at its high bits is judged by the bits it has.

#include <memory>
#include <vector>

#include "cut_mac_basic_util.h"

class CUT_MAC_UTIL_CLASS_GEN;
class CUT_MAC_PREADDER_UTIL;
class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;

class CUT_MAC_COMMON_UTIL {
 public:
  explicit CUT_MAC_COMMON_UTIL(const CUT_MAC_UTIL_CLASS_GEN& gen);
  virtual ~CUT_MAC_COMMON_UTIL();
  CUT_MAC_COMMON_UTIL(const CUT_MAC_COMMON_UTIL&) = delete;
  CUT_MAC_COMMON_UTIL& operator=(const CUT_MAC_COMMON_UTIL&) = delete;

  virtual bool is_feature_available() = 0;
  virtual bool is_legal(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac);
  virtual CUT_MAC_BASIC_UTIL* get_basic_util() const { return m_basic_util.get(); }
  virtual bool is_legal_input_port_widths(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac);
  virtual bool is_legal_output_port_widths(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac);

  CUT_MAC_PREADDER_UTIL* get_preadder_util() const { return m_preadder_util.get(); }
  // Sets the don't-post switch of every basic utility this object reaches (its own and its
  // pre-adder's).
  void set_dont_post_error_messages(bool on);

  // Hands an error to this utility's basic utility (posted, or a debug line in don't-post mode);
  // the caller keeps and deletes the message.
  void process_error_msg(MSG_E* error_msg) const;
  // The term exists and is of the port type.
  static bool is_port_type(const CDB_ATOM_ITERM* iterm, DB_INPUT_PORT_TYPE port);
  static bool is_port_type(const CDB_ATOM_OTERM* oterm, DB_OUTPUT_PORT_TYPE port);

  // Connectivity queries of the rule lists.
  static unsigned get_num_connected_iterms(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
  static unsigned get_num_connected_oterms(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port);
  static unsigned get_max_fanout_of_oport(const CDB_ATOM_OTERM* oterm);
  static bool is_iport_connected(const CDB_ATOM_ITERM* iterm, int index);
  static bool is_oport_connected(const CDB_ATOM_OTERM* oterm, int index);
  static bool is_iport_tied_to_constant(const CDB_ATOM_ITERM* iterm, int index);
  static bool is_iport_tied_to_gnd(const CDB_ATOM_ITERM* iterm, int index);
  static bool is_iport_tied_to_vcc(const CDB_ATOM_ITERM* iterm, int index);
  static bool is_iport_driven_by_single_node(const CDB_ATOM_ITERM* iterm);
  static bool does_oport_feed_single_node(const CDB_ATOM_OTERM* oterm);

 protected:
  std::unique_ptr<CUT_MAC_PREADDER_UTIL> m_preadder_util;
  std::unique_ptr<CUT_MAC_BASIC_UTIL> m_basic_util;
  bool m_debug_dump;
};

class CUT_MAC_OD_COMMON_UTIL : public CUT_MAC_COMMON_UTIL {
 public:
  using CUT_MAC_COMMON_UTIL::CUT_MAC_COMMON_UTIL;
  bool is_feature_available() override { return true; }
};

class CUT_MAC_PG_COMMON_UTIL : public CUT_MAC_COMMON_UTIL {
 public:
  using CUT_MAC_COMMON_UTIL::CUT_MAC_COMMON_UTIL;
  bool is_feature_available() override { return true; }
  bool is_legal(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac) override;
};

class CUT_MAC_HV_COMMON_UTIL : public CUT_MAC_COMMON_UTIL {
 public:
  using CUT_MAC_COMMON_UTIL::CUT_MAC_COMMON_UTIL;
  bool is_feature_available() override { return true; }
  bool is_legal(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac) override;
};
