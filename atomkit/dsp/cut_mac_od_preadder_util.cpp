// CUT_MAC_OD_PREADDER_UTIL: signedness and natural widths of the Dravon generation's multiplier
// inputs, and its pre-adder checks (also the signedness of the Pelgar generation, which shares it).
#include <algorithm>
#include <string>

#include "atomkit/dsp/cut_mac_internal.h"
#include "cut_mac_preadder_util.h"
#include "cut_msg_factories.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/cdb_atom_types.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dmgr_utility.h"

using namespace cut_mac;

namespace {

// The traced name of a documented configuration; null for an undocumented pair.
const char* configuration_trace(int x, int y) {
  // Two x sources and two y sources give the four accepted pairs; any other, such as x from the
  // pre-adder, falls through to null. check_operand_configuration uses that null as its legality
  // test, so a pair added here is not just traced but also accepted as legal.
  if (x == CDB_MAC_OP_SRC_INPUT && y == CDB_MAC_OP_SRC_INPUT) return "\nPre-adder simple mode";
  if (x == CDB_MAC_OP_SRC_INPUT && y == CDB_MAC_OP_SRC_PREADDER) return "\nPre-adder input mode";
  if (x == CDB_MAC_OP_SRC_COEF && y == CDB_MAC_OP_SRC_PREADDER) return "\nPre-adder coefficient mode";
  if (x == CDB_MAC_OP_SRC_COEF && y == CDB_MAC_OP_SRC_INPUT) return "\nConstant mode";
  return nullptr;
}

}  // namespace

CUT_MAC_OD_PREADDER_UTIL::CUT_MAC_OD_PREADDER_UTIL(const CUT_MAC_UTIL_CLASS_GEN& gen) : CUT_MAC_PREADDER_UTIL(gen) {
  fill_tables(TABLE_FAMILY::OD);
}

const std::vector<CUT_MAC_PREADDER_UTIL::SIGNED_PORT>& CUT_MAC_OD_PREADDER_UTIL::signed_ports() const {
  using R = SIGNED_ROLE;
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The number after the port is 0 for SCANIN and the A ports and 1 for the B ports. The X
  // and Z roles are shared by both elements, whereas AY, BY and SCANIN have roles of their own.
  static const std::vector<SIGNED_PORT> k_ports = {{DB_SCANIN, 0, R::SCANIN, R::SCANIN},
                                                   {DB_AX, 0, R::X, R::X},
                                                   {DB_AY, 0, R::AY, R::AY},
                                                   {DB_AZ, 0, R::Z, R::Z},
                                                   {DB_BX, 1, R::X, R::X},
                                                   {DB_BY, 1, R::BY, R::BY},
                                                   {DB_BZ, 1, R::Z, R::Z}};
  return k_ports;
}

void CUT_MAC_OD_PREADDER_UTIL::trace_signed_configuration(CDB_MAC_OP_SRC_ENUM x,
                                                          CDB_MAC_OP_SRC_ENUM y) const {
  // A netlist file may hold any pair of operand sources: one no configuration has is traced as such
  // (the check reports it); the element's signedness flags answer as they are.
  const char* configuration = configuration_trace(x, y);
  dump_debug_file("%s", configuration != nullptr ? configuration : "\nUndocumented pre-adder mode");
}

// Gives the bits a port takes in the atom's present mode, with 0 for a port that carries nothing
// there. Mode none and the plus36 mode have fixed widths; other modes go by the element's operand
// sources and scan-in flags. For example, in an 18x18 mode with x from the input, y from the
// pre-adder and no scan-in, AX, AY and AZ give 18 each and SCANIN gives 0.
unsigned CUT_MAC_OD_PREADDER_UTIL::get_input_port_natural_width(const CDB_ATOM_NODE* atom_mac,
                                                                const CDB_SGATE_NODE* sgate_mac,
                                                                DB_INPUT_PORT_TYPE port) const {
  dump_debug_file("\n\n--- get_input_port_natural_width() ---");
  if (sgate_mac != nullptr) CUT_MAC_FAIL("Unhandled");
  if (!is_multiplier_port(port)) return 0;  // in every mode
  cga();
  // A scan-in flag the atom does not hold is off.
  const bool ay_use_scan_in = get_bool(atom_mac, CGA_BOOL_AY_USE_SCAN_IN);
  const bool by_use_scan_in = get_bool(atom_mac, CGA_BOOL_BY_USE_SCAN_IN);
  const int mode = m_basic_util->get_basic_mode(atom_mac, nullptr);
  unsigned width = 0;
  if (mode == CDB_MAC_MODE_NONE) {
    width = port == DB_AX || port == DB_AY ? 27 : 0;
  } else if (mode == CDB_MAC_MODE_M18X18_PLUS36) {
    width = port == DB_AX || port == DB_BX || port == DB_BY ? 18 : port == DB_AY ? 19 : 0;
  } else {
    const bool a_port = port == DB_SCANIN || port == DB_AX || port == DB_AY || port == DB_AZ;
    const bool b_port = port == DB_BX || port == DB_BY || port == DB_BZ;
    const bool m27 = mode == CDB_MAC_MODE_M27X27;
    const unsigned wx = m27 ? 27 : 18;
    const unsigned wyi = m27 ? 27 : 19;
    // With the pre-adder, y is the sum of two operands and can need one bit more than they do.
    // Hence 18 bits apiece where y alone may have 19, and 26 where it may have 27: two signed
    // 18-bit values of -131072 add up to -262144, which just fits 19 bits.
    const unsigned wyp = m27 ? 26 : 18;
    // A mode without the multipliers (one the generation lacks: a netlist file may hold any) gives
    // its inputs no natural width; B's inputs have one only where the mode has element B.
    if (!can_have_preadder_coefficient(atom_mac, nullptr)) return 0;
    // The B inputs have no width in m27x27 or in a mode without exactly two elements. The B cases
    // below can therefore use the 18x18 widths without asking for m27.
    if (b_port && (m27 || m_basic_util->get_num_of_mult_elements(atom_mac, nullptr) != 2)) return 0;
    if (a_port || b_port) {
      CDB_MAC_OP_SRC_ENUM x = CDB_MAC_OP_SRC_INPUT;
      CDB_MAC_OP_SRC_ENUM y = CDB_MAC_OP_SRC_INPUT;
      get_operand_sources(atom_mac, nullptr, a_port ? 0 : 1, &x, &y);
      const bool x_known = x == CDB_MAC_OP_SRC_COEF || x == CDB_MAC_OP_SRC_INPUT;
      const bool y_known = y == CDB_MAC_OP_SRC_INPUT || y == CDB_MAC_OP_SRC_PREADDER;
      const bool y_input = y == CDB_MAC_OP_SRC_INPUT;
      // Both sources must be known, even though each case below reads only one of them: a pair
      // with one unknown source leaves the width at 0.
      if (x_known && y_known) {
        switch (port) {
          case DB_AX:
            width = x == CDB_MAC_OP_SRC_INPUT ? wx : 0;
            break;
          case DB_AY:
            // AY and SCANIN exclude each other: ay_use_scan_in moves the width from one to the
            // other. In m27x27 with the pre-adder and the flag on, AY gives 0 and SCANIN 26.
            width = ay_use_scan_in ? 0 : y_input ? wyi : wyp;
            break;
          case DB_SCANIN:
            width = !ay_use_scan_in ? 0 : y_input ? wyi : wyp;
            break;
          case DB_AZ:
            width = y_input ? 0 : wyp;
            break;
          case DB_BX:
            width = x == CDB_MAC_OP_SRC_INPUT ? 18 : 0;
            break;
          case DB_BY:
            width = by_use_scan_in ? 0 : y_input ? 19 : 18;
            break;
          default:  // BZ
            width = y_input ? 0 : 18;
            break;
        }
      }
    }
  }
  // Asking is_dumping first avoids building the port name when no dump is being written.
  if (is_dumping()) dump_debug_file("\n Port %s has natural width -> %u", iport_name(port).c_str(), width);
  return width;
}

// ---------------------------------------------------------------------------------------------------
// Checks

bool CUT_MAC_OD_PREADDER_UTIL::check_operand_configuration(CDB_ATOM_NODE* atom_mac) {
  // Capped at 2 because cga_row is asked for elements 0 and 1 only. A mode with no elements skips
  // the loop and passes; the first bad element ends it, so a second one is not reported.
  const unsigned elements = std::min<unsigned>(m_basic_util->get_num_of_mult_elements(atom_mac, nullptr), 2);
  for (unsigned k = 0; k < elements; ++k) {
    const CUT_MAC_PREADDER_PARAM_ELEMENT& row = cga_row(k);
    const int x = get_enum(atom_mac, static_cast<CGA_ENUM_DATA_ENUM>(row.x_source_param));
    const int y = get_enum(atom_mac, static_cast<CGA_ENUM_DATA_ENUM>(row.y_source_param));
    if (configuration_trace(x, y) != nullptr) continue;
    // A pair of operand sources no configuration has: a finding, not a stop.
    const std::string names = enum_param_name(static_cast<CGA_ENUM_DATA_ENUM>(row.x_source_param)) + " and " +
                              enum_param_name(static_cast<CGA_ENUM_DATA_ENUM>(row.y_source_param));
    m_basic_util->report_error(make_ECUT_CUT_MAC_UNSUPPORTED_PARAM(names, std::to_string(x) + " and " + std::to_string(y),
                                                     path(atom_mac)), atom_mac);
    return false;
  }
  return true;
}

// Chains the base class check, the operand pairs, the clock exclusions and the subtraction rule,
// then goes through the elements. The chain stops at the first failure, so the later steps can
// count on a known pair of operand sources.
bool CUT_MAC_OD_PREADDER_UTIL::is_legal(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac) {
  if (sgate_mac != nullptr) CUT_MAC_FAIL("Unhandled");
  // Taken before the checks so that an error reported by a step that still returns true also makes
  // the atom illegal.
  const unsigned before = m_basic_util->errors_reported();
  bool ok = CUT_MAC_PREADDER_UTIL::is_legal(atom_mac, nullptr) && check_operand_configuration(atom_mac) &&
            check_simultaneous_clk_used(atom_mac, DB_COEFSELA, DB_AX) &&
            check_simultaneous_clk_used(atom_mac, DB_COEFSELB, DB_BX) && is_preaader_sub_legal(atom_mac);
  const unsigned elements = ok ? m_basic_util->get_num_of_mult_elements(atom_mac, nullptr) : 0;
  for (unsigned k = 0; ok && k < elements; ++k) {
    // Both results are taken before they are combined, so a clock finding does not hide a width
    // finding on the same element.
    const bool same_clk = check_same_clk_for_preadder_register(atom_mac, k);
    const bool width = check_input_width(atom_mac, k);
    ok = same_clk && width;
    // ok stands last so that an earlier failure does not keep the plus36 checks from running; the
    // coefficient check is still skipped when the signedness check fails.
    if (k == 1) ok = check_plus36_by_signedness(atom_mac) && check_plus36_is_coefsel_used(atom_mac) && ok;
  }
  return ok && m_basic_util->errors_reported() == before;
}

// Passing needs NONE on at least one side. Equal clocks do not help: a coefficient select and its
// x port on the same clock are still reported.
bool CUT_MAC_OD_PREADDER_UTIL::check_simultaneous_clk_used(CDB_ATOM_NODE* atom_mac, DB_INPUT_PORT_TYPE a,
                                                           DB_INPUT_PORT_TYPE b) {
  if (m_basic_util->get_input_port_clock(atom_mac, nullptr, a) == CDB_MAC_CLK_NONE ||
      m_basic_util->get_input_port_clock(atom_mac, nullptr, b) == CDB_MAC_CLK_NONE) {
    return true;
  }
  // Needed for the message alone: it turns a port into its clock parameter through the first
  // matching table row. A port without a row ends in the failure macro.
  auto clock_param = [&](DB_INPUT_PORT_TYPE port) {
    for (const auto& row : m_basic_util->get_iport_to_clk_param_tbl()) {
      if (row.port_type == port) return row.cga_clk_param;
    }
    CUT_MAC_FAIL("found");
  };
  m_basic_util->report_error(make_ECUT_CUT_MAC_REDUNDANT_CLK(path(atom_mac), enum_param_name(clock_param(a)),
                                              enum_param_name(clock_param(b))), atom_mac);
  return false;
}

bool CUT_MAC_OD_PREADDER_UTIL::is_preaader_sub_legal(CDB_ATOM_NODE* atom_mac) {
  const bool az_signed = is_signed_input_port(atom_mac, nullptr, DB_AZ);
  const bool bz_signed = is_signed_input_port(atom_mac, nullptr, DB_BZ);
  const bool a_sub = is_preadder_subtract(atom_mac, nullptr, 0);
  const bool b_sub = is_preadder_subtract(atom_mac, nullptr, 1);
  // Cached, but read again whenever the switch table changed: as good as reading it every call.
  static const platform::CFG_CACHED_BOOL s_skip("cut_skip_is_preaader_sub_legal_check", false);
  if (s_skip.get()) return true;
  // A subtraction needs a signed z input on its own element: with a_sub set and AZ unsigned the
  // atom fails, whatever B does, while an element that does not subtract passes with either
  // signedness.
  if ((!a_sub || az_signed) && (!b_sub || bz_signed)) return true;
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  const std::string family =
      device != nullptr ? DEV_FAMILY_MANAGER().get_family_name(device->get_basic_info()->get_family_enum()) : "";
  m_basic_util->report_error(make_ECUT_CUT_MAC_PREADDER_SUB_WITH_UNSIGNED_DATAIN(short_path(atom_mac), family), atom_mac);
  return false;
}

// The pre-adder combines y and z, so their input registers must run on the same clock. If either
// port is not registered there are no two clocks to compare, and the atom passes.
bool CUT_MAC_OD_PREADDER_UTIL::check_same_clk_for_preadder_register(CDB_ATOM_NODE* atom_mac, unsigned mul_elem) {
  if (!is_preadder_used(atom_mac, nullptr, 0)) return true;
  CUT_MAC_ASSERT_TEXT(mul_elem <= 1, "mul_elem == 1");
  const DB_INPUT_PORT_TYPE y_port = mul_elem == 0 ? DB_AY : DB_BY;
  const DB_INPUT_PORT_TYPE z_port = mul_elem == 0 ? DB_AZ : DB_BZ;
  if (!m_basic_util->is_input_port_registered(atom_mac, nullptr, y_port, 0) ||
      !m_basic_util->is_input_port_registered(atom_mac, nullptr, z_port, 0)) {
    return true;
  }
  if (m_basic_util->get_input_port_clock_value(atom_mac, nullptr, z_port) ==
      m_basic_util->get_input_port_clock_value(atom_mac, nullptr, y_port)) {
    return true;
  }
  m_basic_util->report_error(make_ECUT_CUT_MAC_DIFF_CLK(path(atom_mac), iport_name(y_port), iport_name(z_port)), atom_mac);
  return false;
}

// Makes two tests: a z port wired up while its element does not use the pre-adder, in any mode,
// and then the operand widths of element mul_elem, in three of the 18x18 modes. A call reports at
// most one width finding, and none after a z port finding.
bool CUT_MAC_OD_PREADDER_UTIL::check_input_width(CDB_ATOM_NODE* atom_mac, unsigned mul_elem) {
  bool ok = true;
  // Clears ok by reference and does not leave the outer method, so both z ports get tested. Bit 0
  // stands for the whole port, and an absent iterm counts as not wired.
  auto port_connected = [&](DB_INPUT_PORT_TYPE port, unsigned elem, const char* name, const char* param) {
    const CDB_ATOM_ITERM* bit0 = iterm(atom_mac, port, 0);
    if (bit0 == nullptr || !bit0->is_connected(true) || is_preadder_used(atom_mac, nullptr, elem)) return;
    m_basic_util->report_error(make_ECUT_MAC_PORT_CONNECTED_W_PARAM(path(atom_mac), name, param, "input"), atom_mac);
    ok = false;
  };
  port_connected(DB_AZ, 0, "AZ", "operand_source_may");
  port_connected(DB_BZ, 1, "BZ", "operand_source_mby");
  const int mode = m_basic_util->get_basic_mode(atom_mac, nullptr);
  if (mode != CDB_MAC_MODE_M18X18_FULL && mode != CDB_MAC_MODE_M18X18_SYSTOLIC && mode != CDB_MAC_MODE_M18X18_SUMOF2) {
    return ok;
  }
  const CGA_INTERFACE* cga = cga_current_interface();
  CUT_MAC_ASSERT_TEXT(cga != nullptr, "cga != 0");
  CUT_MAC_ASSERT_TEXT(mul_elem <= 1, "mul_elem == 1");
  if (!ok) return false;
  const DB_INPUT_PORT_TYPE x_port = mul_elem == 0 ? DB_AX : DB_BX;
  const DB_INPUT_PORT_TYPE y_port = mul_elem == 0 ? DB_AY : DB_BY;
  const DB_INPUT_PORT_TYPE z_port = mul_elem == 0 ? DB_AZ : DB_BZ;
  const CUT_MAC_PREADDER_PARAM_ELEMENT& row = cga_row(mul_elem);
  DB_INPUT_PORT_TYPE violation = x_port;
  unsigned limit = 0;
  bool violated = false;
  if (!is_coefficient_used(atom_mac, nullptr, mul_elem)) {
    get_bool_or_die(atom_mac, static_cast<CGA_BOOL_DATA_ENUM>(row.x_signed_param), "result");
    if (m_basic_util->get_input_port_width(atom_mac, nullptr, x_port) > 18) violated = true, violation = x_port, limit = 18;
  }
  if (!violated) {
    const bool y_signed = get_bool_or_die(atom_mac, static_cast<CGA_BOOL_DATA_ENUM>(row.y_signed_param), "result");
    const unsigned y_width = m_basic_util->get_input_port_width(atom_mac, nullptr, y_port);
    if (is_preadder_used(atom_mac, nullptr, mul_elem)) {
      // The pre-adder lowers the limits by one bit: 18 signed or 17 unsigned for y and z here, 19
      // or 18 for y alone in the other branch. An unsigned AY of 18 bits thus passes without the
      // pre-adder and fails with it.
      const unsigned l = y_signed ? 18 : 17;
      if (m_basic_util->get_input_port_width(atom_mac, nullptr, z_port) > l) violated = true, violation = z_port, limit = l;
      // Comes after the z test and overwrites it, so y is the port named when both are too wide.
      if (y_width > l) violated = true, violation = y_port, limit = l;
    } else {
      const unsigned l = y_signed ? 19 : 18;
      if (y_width > l) violated = true, violation = y_port, limit = l;
    }
  }
  if (!violated) return ok;
  m_basic_util->report_error(make_ECUT_CUT_ATOM_QUOR_BAD_INPUT_WIDTH(iport_name(violation), path(atom_mac), static_cast<int>(limit)), atom_mac);
  return false;
}

bool CUT_MAC_OD_PREADDER_UTIL::check_plus36_by_signedness(CDB_ATOM_NODE* atom_mac) {
  cga();
  // Fetched before the mode is looked at, so the flag is read in any mode; an error needs both a
  // signed BY and the plus36 mode.
  const bool signed_mby = get_bool_or_die(atom_mac, static_cast<CGA_BOOL_DATA_ENUM>(cga_row(1).y_signed_param), "result");
  if (m_basic_util->get_basic_mode(atom_mac, nullptr) != CDB_MAC_MODE_M18X18_PLUS36 || !signed_mby) return true;
  m_basic_util->report_error(make_ECUT_CUT_MAC_PLUS_36_BY_SIGN_INVALID(path(atom_mac)), atom_mac);
  return false;
}

bool CUT_MAC_OD_PREADDER_UTIL::check_plus36_is_coefsel_used(CDB_ATOM_NODE* atom_mac) {
  cga();
  if (!is_coefficient_used(atom_mac, nullptr, 0) ||
      m_basic_util->get_basic_mode(atom_mac, nullptr) != CDB_MAC_MODE_M18X18_PLUS36) {
    return true;
  }
  m_basic_util->report_error(make_ECUT_MAC_FEATURE_NOT_SUPPORTED_W_PARAM(path(atom_mac), "coefficient", "operation_mode",
                                                          "m18x18_plus36",
                                                          "operand_source_max and operand_source_mbx", "input"), atom_mac);
  return false;
}
