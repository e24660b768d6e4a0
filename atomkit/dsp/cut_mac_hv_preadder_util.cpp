// CUT_MAC_HV_PREADDER_UTIL: signedness and natural widths of the Halvrin generation's six
// multipliers; the generation has no pre-adder checks of its own.
#include "atomkit/dsp/cut_mac_internal.h"
#include "cut_mac_preadder_util.h"
#include "platform/catalog/cdb_atom_types.h"

using namespace cut_mac;

unsigned cut_mac_pg_natural_width(const CUT_MAC_PREADDER_UTIL& util, const CDB_ATOM_NODE* atom_mac,
                                  DB_INPUT_PORT_TYPE port, bool disable_scanin_driven);

namespace {

int element_of_port(DB_INPUT_PORT_TYPE port) {
  switch (port) {
    case DB_SCANIN:
    case DB_AX:
    case DB_AY:
    case DB_AZ:
      return 0;
    case DB_BX:
    case DB_BY:
    case DB_BZ:
      return 1;
    case DB_CX:
    case DB_CY:
      return 2;
    case DB_DX:
    case DB_DY:
      return 3;
    case DB_EX:
    case DB_EY:
      return 4;
    case DB_FX:
    case DB_FY:
      return 5;
    default:
      CUT_MAC_FAIL("Port which is not valid for the signed query");
  }
}

bool is_x_port(DB_INPUT_PORT_TYPE port) {
  return port == DB_AX || port == DB_BX || port == DB_CX || port == DB_DX || port == DB_EX || port == DB_FX;
}

}  // namespace

CUT_MAC_HV_PREADDER_UTIL::CUT_MAC_HV_PREADDER_UTIL(const CUT_MAC_UTIL_CLASS_GEN& gen) : CUT_MAC_PREADDER_UTIL(gen) {
  fill_tables(TABLE_FAMILY::HV);
}

bool CUT_MAC_HV_PREADDER_UTIL::can_have_preadder_coefficient(const CDB_ATOM_NODE* atom_mac,
                                                             const CDB_SGATE_NODE* sgate_mac) const {
  const int mode = m_basic_util->get_basic_mode(atom_mac, sgate_mac);
  return mode == CDB_MAC_MODE_M18X18_FULL || mode == CDB_MAC_MODE_M18X18_SYSTOLIC ||
         mode == CDB_MAC_MODE_M18X18_SUMOF2 || mode == CDB_MAC_MODE_M27X27;
}

bool CUT_MAC_HV_PREADDER_UTIL::is_signed_input_port(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac,
                                                    DB_INPUT_PORT_TYPE port) const {
  SIGNED_CONTEXT c;
  if (!signed_context(atom_mac, sgate_mac, port, true, element_of_port, &c)) return false;
  const bool y_signed = get_bool(atom_mac, static_cast<CGA_BOOL_DATA_ENUM>(c.row->y_signed_param));
  const bool x_signed = get_bool(atom_mac, static_cast<CGA_BOOL_DATA_ENUM>(c.row->x_signed_param));
  bool answer = false;
  if (is_x_port(port)) {
    answer = c.x != CDB_MAC_OP_SRC_COEF && x_signed;
  } else if (port == DB_BY) {
    answer = !c.by_use_scan_in && y_signed;
  } else if (port == DB_AZ || port == DB_BZ) {
    answer = c.y == CDB_MAC_OP_SRC_PREADDER && y_signed;
  } else if (port == DB_SCANIN) {
    answer = c.ay_use_scan_in && y_signed;
  } else {  // AY, CY .. FY
    answer = y_signed;
  }
  if (is_dumping()) dump_debug_file("\nPort %s is signed -> %d", iport_name(port).c_str(), answer);
  return answer;
}

void CUT_MAC_HV_PREADDER_UTIL::set_signed_input_port(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac,
                                                     DB_INPUT_PORT_TYPE port, bool value) {
  SIGNED_CONTEXT c;
  signed_context(atom_mac, sgate_mac, port, false, element_of_port, &c);
  int param = -1;
  bool through_a_y = false;
  if (is_x_port(port)) {
    if (c.x != CDB_MAC_OP_SRC_COEF) param = c.row->x_signed_param;
  } else if (port == DB_AY) {
    if (!c.ay_use_scan_in) param = c.row->y_signed_param, through_a_y = true;
  } else if (port == DB_BY) {
    if (!c.by_use_scan_in) param = c.row->y_signed_param;
  } else if (port == DB_AZ || port == DB_BZ) {
    if (c.y == CDB_MAC_OP_SRC_PREADDER) param = c.row->y_signed_param;
  } else if (port == DB_SCANIN) {
    if (c.ay_use_scan_in) param = c.row->y_signed_param, through_a_y = true;
  } else {  // CY .. FY
    param = c.row->y_signed_param;
  }
  write_signed(atom_mac, c, param, through_a_y, value);
}

unsigned CUT_MAC_HV_PREADDER_UTIL::get_input_port_natural_width(const CDB_ATOM_NODE* atom_mac,
                                                                const CDB_SGATE_NODE* sgate_mac,
                                                                DB_INPUT_PORT_TYPE port) const {
  dump_debug_file("\n\n--- get_input_port_natural_width() ---");
  if (sgate_mac != nullptr) CUT_MAC_FAIL("Unhandled");
  if (!is_multiplier_port(port)) return 0;  // in every mode
  CUT_MAC_ASSERT_TEXT(atom_mac != nullptr, "MAC atom cannot be NULL");
  const int mode = m_basic_util->get_basic_mode(atom_mac, nullptr);
  const int p = static_cast<int>(port);
  switch (mode) {
    case CDB_MAC_MODE_M18X18_PLUS36:
      return port == DB_AX ? 18 : port == DB_AY ? 19 : port == DB_BX ? 36 : 0;
    case CDB_MAC_MODE_M9X9_SUMOF4:
      return p >= DB_AX && p <= DB_DY ? 9 : 0;
    case CDB_MAC_MODE_M9X9_SUMOF6:
      return p >= DB_AX && p <= DB_FY ? 9 : 0;
    case CDB_MAC_MODE_COMPLEX_MULT:
      return port == DB_AX || port == DB_AY || port == DB_BX || port == DB_BY ? 16 : 0;
    default:
      break;
  }
  const CDB_ATOM_ITERM* disable = iterm(atom_mac, DB_DISABLE_SCANIN, 0);
  const bool disable_driven = disable != nullptr && disable->is_connected(true) && !disable->is_logical_gnd();
  return cut_mac_pg_natural_width(*this, atom_mac, port, disable_driven);
}
