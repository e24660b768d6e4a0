// CUT_MAC_PG_CHAINOUT_UTIL: the Pelgar generation's chain-out modes and connection checks.
#include "atomkit/dsp/cut_mac_internal.h"
#include "cut_mac_chainout_util.h"

bool cut_mac_mode_in(int mode, std::initializer_list<int> modes);

bool CUT_MAC_PG_CHAINOUT_UTIL::can_feed_chainout_adder(const CDB_ATOM_NODE* atom_mac,
                                                       const CDB_SGATE_NODE* sgate_mac) const {
  // Modes are compared by number, so this list must follow the values of the mode enumeration.
  return cut_mac_mode_in(m_basic_util->get_basic_mode(atom_mac, sgate_mac), {4, 5, 7, 9});
}

bool CUT_MAC_PG_CHAINOUT_UTIL::can_have_chainout_adder(const CDB_ATOM_NODE* atom_mac,
                                                       const CDB_SGATE_NODE* sgate_mac) const {
  // The same modes can send into the chain and receive from it, so one list governs both.
  return can_feed_chainout_adder(atom_mac, sgate_mac);
}

bool CUT_MAC_PG_CHAINOUT_UTIL::is_legal(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac) {
  if (sgate_mac != nullptr) CUT_MAC_FAIL("Unhandled");
  // Stops at the first failure; the flag and the mode are checked before the connections of the
  // two chain ports.
  return holds_chainadder_flag(atom_mac) && is_chainadder_legal_for_mac_mode(atom_mac) &&
         is_port_chainin_terms_legally_connected(atom_mac) && is_port_chainout_terms_legally_connected(atom_mac);
}
