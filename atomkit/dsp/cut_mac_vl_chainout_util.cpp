// CUT_MAC_VL_CHAINOUT_UTIL: the chain-out rules of the multi-part DSP modes (exported; no family of
// the class generator selects it).
#include "atomkit/dsp/cut_mac_internal.h"
#include "cut_mac_chainout_util.h"
#include "cut_msg_factories.h"

using namespace cut_mac;

// Tells from a DSP atom's basic mode, and in some modes its sub-location, whether it can feed or
// hold a chain-out adder, and checks that later parts of a multi-part mode are chained from a DSP
// atom of the same mode.
bool cut_mac_mode_in(int mode, std::initializer_list<int> modes);

bool CUT_MAC_VL_CHAINOUT_UTIL::can_feed_chainout_adder(const CDB_ATOM_NODE* atom_mac,
                                                       const CDB_SGATE_NODE* sgate_mac) const {
  const int mode = m_basic_util->get_basic_mode(atom_mac, sgate_mac);
  if (cut_mac_mode_in(mode, {2, 4, 5, 7, 9, 13})) return true;
  // In these three modes only the part at sub-location 1 can feed the adder: mode 10 gives true
  // there and false at sub-location 0.
  return cut_mac_mode_in(mode, {6, 10, 11}) && m_basic_util->get_mode_sub_location(atom_mac, sgate_mac) == 1;
}

bool CUT_MAC_VL_CHAINOUT_UTIL::can_have_chainout_adder(const CDB_ATOM_NODE* atom_mac,
                                                       const CDB_SGATE_NODE* sgate_mac) const {
  return cut_mac_mode_in(m_basic_util->get_basic_mode(atom_mac, sgate_mac), {4, 5, 7, 9, 13});
}

bool CUT_MAC_VL_CHAINOUT_UTIL::is_legal(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac) {
  // The base check runs first; if it fails, the chain-in is not examined and no finding is made
  // about it.
  return CUT_MAC_CHAINOUT_UTIL::is_legal(atom_mac, sgate_mac) && chainin_connectivity_check(atom_mac);
}

bool CUT_MAC_VL_CHAINOUT_UTIL::chainin_connectivity_check(CDB_ATOM_NODE* atom_mac) {
  const int mode = m_basic_util->get_basic_mode(atom_mac, nullptr);
  // Single-part modes, the part at sub-location 0 and mode 1 pass without a look at the chain-in.
  if (m_basic_util->get_mode_size(atom_mac, nullptr) <= 1 || m_basic_util->get_mode_sub_location(atom_mac, nullptr) == 0 ||
      mode == 1) {
    return true;
  }
  // Bit 0 stands for the whole chain-in bus; a missing terminal is treated like one without a
  // source.
  const CDB_ATOM_ITERM* bit0 = iterm(atom_mac, DB_CHAININ, 0);
  const CDB_ATOM_OTERM* source = bit0 != nullptr ? bit0->get_source(CDB_TRAVERSE::FLATTEN) : nullptr;
  if (source == nullptr) {
    return finding(make_ECUT_CUT_MAC_CHAININ_MUST_BE_CONNECTED(path(atom_mac), iport_name(DB_CHAININ)), atom_mac);
  }
  const CDB_ATOM_NODE* source_atom = source->get_my_node();
  if (source_atom->is_mac() && m_basic_util->get_basic_mode(source_atom, nullptr) == mode) return true;
  return finding(make_ECUT_CUT_MAC_ILLEGAL_CHAIN_FEED_ATOM(iport_name(DB_CHAININ), path(atom_mac), path(source_atom)),
                 atom_mac);
}
