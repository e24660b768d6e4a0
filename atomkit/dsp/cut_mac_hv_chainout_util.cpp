// CUT_MAC_HV_CHAINOUT_UTIL: the Halvrin generation's chain-out modes (the 9x9 sums included) and
// its systolic packing switch; its checks are the Pelgar generation's.
#include "atomkit/dsp/cut_mac_internal.h"
#include "cut_mac_chainout_util.h"
#include "platform/base/cfg_switches.h"

bool cut_mac_mode_in(int mode, std::initializer_list<int> modes);

bool CUT_MAC_HV_CHAINOUT_UTIL::can_feed_chainout_adder(const CDB_ATOM_NODE* atom_mac,
                                                       const CDB_SGATE_NODE* sgate_mac) const {
  return cut_mac_mode_in(m_basic_util->get_basic_mode(atom_mac, sgate_mac), {4, 5, 7, 9, 34, 35});
}

bool CUT_MAC_HV_CHAINOUT_UTIL::can_have_chainout_adder(const CDB_ATOM_NODE* atom_mac,
                                                       const CDB_SGATE_NODE* sgate_mac) const {
  return can_feed_chainout_adder(atom_mac, sgate_mac);
}

bool CUT_MAC_HV_CHAINOUT_UTIL::systolic_mode_dsps_require_packed_input_registers() {
  if (m_systolic_packing_state == 0) {
    m_systolic_packing_state = cfg_is_on("cut_hv_systolic_dsps_must_have_all_inputs_packed") ? 2 : 1;
  }
  return m_systolic_packing_state == 2;
}
