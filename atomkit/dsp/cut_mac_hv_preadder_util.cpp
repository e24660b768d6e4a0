// CUT_MAC_HV_PREADDER_UTIL: signedness and natural widths of the Halvrin generation's six
// multipliers; the generation has no pre-adder checks of its own.
#include "atomkit/dsp/cut_mac_internal.h"
#include "cut_mac_preadder_util.h"
#include "platform/catalog/cdb_atom_types.h"

using namespace cut_mac;

// This declaration is repeated here by hand, so its parameter list must stay in step with the
// definition. The width query at the end of this file hands it the modes that its own switch does
// not settle.
unsigned cut_mac_pg_natural_width(const CUT_MAC_PREADDER_UTIL& util, const CDB_ATOM_NODE* atom_mac,
                                  DB_INPUT_PORT_TYPE port, bool disable_scanin_driven);

CUT_MAC_HV_PREADDER_UTIL::CUT_MAC_HV_PREADDER_UTIL(const CUT_MAC_UTIL_CLASS_GEN& gen) : CUT_MAC_PREADDER_UTIL(gen) {
  fill_tables(TABLE_FAMILY::HV);
}

// Each row gives a port, the index of its multiplier (0 for A to 5 for F) and two roles, the
// query's first and the setter's second. They differ only for AY: Y when queried, AY when set.
// SCANIN shares index 0 with the A ports.
const std::vector<CUT_MAC_PREADDER_UTIL::SIGNED_PORT>& CUT_MAC_HV_PREADDER_UTIL::signed_ports() const {
  // Six multipliers; the query reads AY's signedness whatever feeds it, the setter only past the
  // scan-in chain.
  using R = SIGNED_ROLE;
  // Built once, on the first call, and kept for the life of the program, so callers may hold the
  // returned reference.
  static const std::vector<SIGNED_PORT> k_ports = {{DB_SCANIN, 0, R::SCANIN, R::SCANIN},
                                                   {DB_AX, 0, R::X, R::X},
                                                   {DB_AY, 0, R::Y, R::AY},
                                                   {DB_AZ, 0, R::Z, R::Z},
                                                   {DB_BX, 1, R::X, R::X},
                                                   {DB_BY, 1, R::BY, R::BY},
                                                   {DB_BZ, 1, R::Z, R::Z},
                                                   {DB_CX, 2, R::X, R::X},
                                                   {DB_CY, 2, R::Y, R::Y},
                                                   {DB_DX, 3, R::X, R::X},
                                                   {DB_DY, 3, R::Y, R::Y},
                                                   {DB_EX, 4, R::X, R::X},
                                                   {DB_EY, 4, R::Y, R::Y},
                                                   {DB_FX, 5, R::X, R::X},
                                                   {DB_FY, 5, R::Y, R::Y}};
  return k_ports;
}

// Returns the width in bits that the atom's mode gives the port, or 0 where the mode does not use
// it. Fixed modes are answered from the switch, the others by the shared helper.
unsigned CUT_MAC_HV_PREADDER_UTIL::get_input_port_natural_width(const CDB_ATOM_NODE* atom_mac,
                                                                const CDB_SGATE_NODE* sgate_mac,
                                                                DB_INPUT_PORT_TYPE port) const {
  dump_debug_file("\n\n--- get_input_port_natural_width() ---");
  // Only atoms are handled: a gate node is an internal error whatever the port.
  if (sgate_mac != nullptr) CUT_MAC_FAIL("Unhandled");
  // Tested before the null check, so a port that feeds no multiplier yields 0 even without an
  // atom.
  if (!is_multiplier_port(port)) return 0;  // in every mode
  CUT_MAC_ASSERT_TEXT(atom_mac != nullptr, "MAC atom cannot be NULL");
  const int mode = m_basic_util->get_basic_mode(atom_mac, nullptr);
  const int p = static_cast<int>(port);
  switch (mode) {
    case CDB_MAC_MODE_M18X18_PLUS36:
      return port == DB_AX ? 18 : port == DB_AY ? 19 : port == DB_BX ? 36 : 0;
    case CDB_MAC_MODE_M9X9_SUMOF4:
      // The range test relies on the enumerator order of the ports. EX lies past DY, so it gets 0
      // here but 9 in the sum of six.
      return p >= DB_AX && p <= DB_DY ? 9 : 0;
    case CDB_MAC_MODE_M9X9_SUMOF6:
      return p >= DB_AX && p <= DB_FY ? 9 : 0;
    case CDB_MAC_MODE_COMPLEX_MULT:
      return port == DB_AX || port == DB_AY || port == DB_BX || port == DB_BY ? 16 : 0;
    default:
      break;
  }
  const CDB_ATOM_ITERM* disable = iterm(atom_mac, DB_DISABLE_SCANIN, 0);
  // An absent, unconnected or grounded term counts as not driven; a tie to a constant other than
  // ground counts as driven.
  const bool disable_driven = disable != nullptr && disable->is_connected(true) && !disable->is_logical_gnd();
  return cut_mac_pg_natural_width(*this, atom_mac, port, disable_driven);
}
