// CUT_MAC_HV_BASIC_UTIL: the Halvrin generation's DSP tables (clock enables on one clock, six
// multipliers), clear type and mode-dependent counts; its checks are the basic ones.
#include "atomkit/dsp/cut_mac_internal.h"

using namespace cut_mac;

CUT_MAC_HV_BASIC_UTIL::CUT_MAC_HV_BASIC_UTIL(CUT_MAC_ATOM_PARAM_MOD_PTR atom_param_mod, bool debug_dump)
    : CUT_MAC_BASIC_UTIL(std::move(atom_param_mod), debug_dump) {
  fill_tables(TABLE_FAMILY::HV);
}

CDB_MAC_CLEAR_TYPE_ENUM CUT_MAC_HV_BASIC_UTIL::get_clear_type(const CDB_ATOM_NODE* atom_mac,
                                                              const CDB_SGATE_NODE* sgate_mac) const {
  return read_clear_type(atom_mac, sgate_mac);
}

void CUT_MAC_HV_BASIC_UTIL::set_clear_type(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac,
                                           CDB_MAC_CLEAR_TYPE_ENUM type) {
  write_clear_type(atom_mac, sgate_mac, type);
}

unsigned CUT_MAC_HV_BASIC_UTIL::get_num_of_mult_elements(const CDB_ATOM_NODE* atom_mac,
                                                         const CDB_SGATE_NODE* sgate_mac) const {
  return count_mult_elements(atom_mac, sgate_mac, true);
}

double CUT_MAC_HV_BASIC_UTIL::get_usage_estimation(const CDB_ATOM_NODE* atom_mac,
                                                   const CDB_SGATE_NODE* sgate_mac) const {
  return estimate_usage(atom_mac, sgate_mac, true, false);
}

bool CUT_MAC_HV_BASIC_UTIL::is_clear_bit_used(const CDB_ATOM_NODE* atom_mac, unsigned short clear_bit) const {
  return clear_bit_used(TABLE_FAMILY::HV, atom_mac, clear_bit);
}

bool CUT_MAC_HV_BASIC_UTIL::is_legal(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac) {
  if (sgate_mac != nullptr) CUT_MAC_FAIL("Unhandled");
  // A mode the generation does not have is a finding here, before any later check counts with it.
  return CUT_MAC_BASIC_UTIL::is_legal(atom_mac, nullptr) && check_known_mode(atom_mac, true);
}
