// CUT_MAC_PG_PREADDER_UTIL: natural widths of the Pelgar generation's multiplier inputs and its
// pre-adder checks; its signedness is the Dravon generation's.
#include "atomkit/dsp/cut_mac_internal.h"
#include "cut_mac_preadder_util.h"
#include "cut_msg_factories.h"

using namespace cut_mac;

// The natural widths of the Pelgar and Halvrin generations in the modes they share.
unsigned cut_mac_pg_natural_width(const CUT_MAC_PREADDER_UTIL& util, const CDB_ATOM_NODE* atom_mac,
                                  DB_INPUT_PORT_TYPE port, bool disable_scanin_driven) {
  CUT_MAC_ASSERT_TEXT(atom_mac != nullptr, "MAC atom cannot be NULL");
  CUT_MAC_ASSERT_TEXT(cga_current_interface() != nullptr, "cga");
  // A scan-in flag the atom does not hold is off.
  const bool ay_use_scan_in = get_bool(atom_mac, CGA_BOOL_AY_USE_SCAN_IN);
  const bool by_use_scan_in = get_bool(atom_mac, CGA_BOOL_BY_USE_SCAN_IN);
  const int mode = util.get_basic_util()->get_basic_mode(atom_mac, nullptr);
  if (mode == CDB_MAC_MODE_M18X18_PLUS36) {
    return port == DB_AX || port == DB_BX || port == DB_BY ? 18 : port == DB_AY ? 19 : 0;
  }
  // A mode without these multipliers (one the generation lacks: a netlist file may hold any) gives
  // the inputs no natural width.
  if (!util.can_have_preadder_coefficient(atom_mac, nullptr)) return 0;
  CDB_MAC_OP_SRC_ENUM x = CDB_MAC_OP_SRC_INPUT;
  CDB_MAC_OP_SRC_ENUM y = CDB_MAC_OP_SRC_INPUT;
  util.get_operand_sources(atom_mac, nullptr, 0, &x, &y);
  const bool m27 = mode == CDB_MAC_MODE_M27X27;
  const bool y_input = y == CDB_MAC_OP_SRC_INPUT;
  const unsigned yw = m27 ? (y_input ? 27 : 26) : (y_input ? 19 : 18);
  const bool ay_from_scan = ay_use_scan_in && !(disable_scanin_driven && !m27);
  switch (port) {
    case DB_SCANIN:
      return ay_use_scan_in ? yw : 0;
    case DB_AX:
      return x == CDB_MAC_OP_SRC_INPUT ? (m27 ? 27 : 18) : 0;
    case DB_AY:
      return ay_from_scan ? 0 : yw;
    case DB_AZ:
      return y == CDB_MAC_OP_SRC_PREADDER ? (m27 ? 26 : 18) : 0;
    case DB_BX:
      return !m27 && x == CDB_MAC_OP_SRC_INPUT ? 18 : 0;
    case DB_BY:
      return !m27 && !by_use_scan_in ? yw : 0;
    case DB_BZ:
      return !m27 && y == CDB_MAC_OP_SRC_PREADDER ? 18 : 0;
    default:
      return 0;
  }
}

unsigned CUT_MAC_PG_PREADDER_UTIL::get_input_port_natural_width(const CDB_ATOM_NODE* atom_mac,
                                                                const CDB_SGATE_NODE* sgate_mac,
                                                                DB_INPUT_PORT_TYPE port) const {
  dump_debug_file("\n\n--- get_input_port_natural_width() ---");
  if (sgate_mac != nullptr) CUT_MAC_FAIL("Unhandled");
  if (!is_multiplier_port(port)) return 0;  // in every mode
  return cut_mac_pg_natural_width(*this, atom_mac, port, false);
}

bool CUT_MAC_PG_PREADDER_UTIL::is_legal(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac) {
  if (sgate_mac != nullptr) CUT_MAC_FAIL("Unhandled");
  const unsigned before = m_basic_util->errors_reported();
  bool ok = CUT_MAC_PREADDER_UTIL::is_legal(atom_mac, nullptr) && check_operand_configuration(atom_mac) &&
            check_simultaneous_clk_used(atom_mac, DB_COEFSELA, DB_AX) &&
            check_simultaneous_clk_used(atom_mac, DB_COEFSELB, DB_BX) && is_preadder_sub_legal(atom_mac);
  // The 36-bit sum's signedness rule is about element B: it applies where element B exists.
  if (ok && m_basic_util->get_num_of_mult_elements(atom_mac, nullptr) > 1) ok = check_plus36_by_signedness(atom_mac);
  return ok && m_basic_util->errors_reported() == before;
}
