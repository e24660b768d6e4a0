// CUT_FP_MAC_UNIFIED_UTIL: picks the floating-point DSP utility of the generation and forwards.
#include "cut_fp_mac_unified_util.h"

#include <algorithm>
#include <string>
#include <vector>

#include "atomkit/dsp/cut_fp_mac_internal.h"
#include "cut_mac_unified_util.h"
#include "cut_msgr.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_enums.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"

using namespace cut_mac;

namespace {

constexpr DEV_FAMILY_ENUM k_halvrin_base = static_cast<DEV_FAMILY_ENUM>(29);
constexpr DEV_FAMILY_ENUM k_pelgar = static_cast<DEV_FAMILY_ENUM>(52);

// The current device's base family; DEV_FAMILY_INVALID when no device is current.
DEV_FAMILY_ENUM current_base_family() {
  const DEV_DEVICE* dev_device = DMGR_UTILITY::get_current_device();
  if (dev_device == nullptr) return DEV_FAMILY_INVALID;
  const DEV_BASIC_INFO* dev_basic_info = dev_device->get_basic_info();
  CUT_MAC_ASSERT_TEXT(dev_basic_info != nullptr, "dev_basic_info != nullptr");
  return dev_basic_info->get_base_family_enum();
}

}  // namespace

DEV_FAMILY_ENUM CUT_FP_MAC_UNIFIED_UTIL::get_effective_family(DEV_FAMILY_ENUM family, DEV_DEVICE_ENUM device) {
  // A family given outright is used as it is.
  if (family != DEV_FAMILY_INVALID) return family;
  family = current_base_family();
  if (family == DEV_FAMILY_INVALID) return family;  // no device is current
  if (device == DEV_DEVICE_INVALID) device = compile_device();
  if (device != DEV_DEVICE_INVALID &&
      DEV_PART_MANAGER().test_device_trait_of(device, DEV_DEVICE_TRAIT_USES_DSP_FROM_PREVIOUS_FAMILY)) {
    CUT_MAC_ASSERT_TEXT(family == k_halvrin_base, "Previous family not defined for USES_DSP_FROM_PREVIOUS_FAMILY device trait");
    family = k_pelgar;
  }
  CUT_MAC_ASSERT_TEXT(family != DEV_FAMILY_INVALID, "family != DEV_FAMILY_INVALID");
  return family;
}

CUT_FP_MAC_UNIFIED_UTIL::CUT_FP_MAC_UNIFIED_UTIL(bool dont_post_error_messages, DEV_FAMILY_ENUM family)
    : m_dont_post_error_messages(dont_post_error_messages) {
  const DEV_FAMILY_ENUM effective = get_effective_family(family);
  switch (static_cast<int>(effective)) {
    case 15:
    case 54:
      m_util = std::make_unique<CUT_FP_MAC_DW_UTIL>(dont_post_error_messages);
      break;
    case 52:
      m_util = std::make_unique<CUT_FP_MAC_PG_UTIL>(dont_post_error_messages);
      break;
    case 29:
    case 44:
      m_util = std::make_unique<CUT_FP_MAC_HV_UTIL>(dont_post_error_messages);
      break;
    default:
      // The current device's family has no floating-point blocks (or no device is current), while
      // a netlist file can hold such an atom whatever the device: a check of it reports that, the
      // questions answer as for an absent block. A family given outright must have them.
      if (family != DEV_FAMILY_INVALID) CUT_MAC_FAIL("Unsupported device family requested for CUT_FP_MAC_UNIFIED_UTIL");
      m_family_without_block = effective;
  }
}

CUT_FP_MAC_UNIFIED_UTIL::~CUT_FP_MAC_UNIFIED_UTIL() { m_util.reset(); }
CUT_FP_MAC_UNIFIED_UTIL::CUT_FP_MAC_UNIFIED_UTIL(CUT_FP_MAC_UNIFIED_UTIL&&) noexcept = default;
CUT_FP_MAC_UNIFIED_UTIL& CUT_FP_MAC_UNIFIED_UTIL::operator=(CUT_FP_MAC_UNIFIED_UTIL&&) noexcept = default;

bool CUT_FP_MAC_UNIFIED_UTIL::is_legal(const CDB_ATOM_NODE* atom) {
  if (m_util == nullptr) {
    report_absent_block(atom, m_family_without_block, "floating-point DSP blocks", m_dont_post_error_messages);
    return false;
  }
  return m_util->legality_check(atom);
}

// Without a utility every question answers as for an absent block: no mode, no port, no register.
std::vector<CGA_ENUM_DATA_ENUM> CUT_FP_MAC_UNIFIED_UTIL::get_all_register_clock_params() const {
  if (m_util == nullptr) return {};
  return m_util->get_register_clock_params(nullptr, CUT_FP_MAC_ALL_PORTS);
}
CUT_FP_MAC_CLK_PARAM_TYPE_ENUM CUT_FP_MAC_UNIFIED_UTIL::get_clk_param_type() const {
  return m_util != nullptr ? m_util->get_clk_param_type() : CUT_FP_MAC_CLK_PARAM_TYPE_CLOCK;
}
CGA_ENUM_DATA_ENUM CUT_FP_MAC_UNIFIED_UTIL::get_enum_data_for_port_clock(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                                                         unsigned short level) const {
  if (m_util == nullptr) return CUT_FP_MAC_NO_PARAM;
  return m_util->get_enum_data_for_port_clock(atom, port, level);
}
CGA_ENUM_DATA_ENUM CUT_FP_MAC_UNIFIED_UTIL::get_enum_data_for_port_clock(const CDB_ATOM_NODE* atom,
                                                                         DB_OUTPUT_PORT_TYPE port) const {
  if (m_util == nullptr) return CUT_FP_MAC_NO_PARAM;
  return m_util->get_enum_data_for_port_clock(atom, port);
}
CDB_MAC_MODE_ENUM CUT_FP_MAC_UNIFIED_UTIL::get_fp_mode(const CDB_ATOM_NODE* atom) const {
  return m_util != nullptr ? m_util->get_fp_mode(atom) : CDB_MAC_MODE_NONE;
}
unsigned short CUT_FP_MAC_UNIFIED_UTIL::get_num_register_stages_for_port(const CDB_ATOM_NODE* atom,
                                                                         DB_INPUT_PORT_TYPE port) const {
  return m_util != nullptr ? m_util->get_num_register_stages_for_port(atom, port) : 0;
}
unsigned short CUT_FP_MAC_UNIFIED_UTIL::get_port_width(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) const {
  if (m_util == nullptr) return 0;
  return static_cast<unsigned short>(m_util->get_port_width(atom, port) & 0xFFFFu);
}
unsigned short CUT_FP_MAC_UNIFIED_UTIL::get_port_width(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) const {
  if (m_util == nullptr) return 0;
  return static_cast<unsigned short>(m_util->get_port_width(atom, port) & 0xFFFFu);
}
std::vector<CGA_ENUM_DATA_ENUM> CUT_FP_MAC_UNIFIED_UTIL::get_register_clock_params(const CDB_ATOM_NODE* atom,
                                                                                   DB_INPUT_PORT_TYPE port) const {
  if (m_util == nullptr) return {};
  return m_util->get_register_clock_params(atom, port);
}
std::vector<CGA_ENUM_DATA_ENUM> CUT_FP_MAC_UNIFIED_UTIL::get_timing_critical_register_clock_params(
    const CDB_ATOM_NODE* atom) const {
  if (m_util == nullptr) return {};
  return m_util->get_timing_critical_clock_params(atom);
}
bool CUT_FP_MAC_UNIFIED_UTIL::is_chainin_enabled(const CDB_ATOM_NODE* atom) const {
  return m_util != nullptr && m_util->is_enable_chain(atom);
}
bool CUT_FP_MAC_UNIFIED_UTIL::is_clock_param_input_constant(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM param) const {
  return m_util != nullptr && m_util->is_clk_param_input_constant(atom, param);
}
bool CUT_FP_MAC_UNIFIED_UTIL::is_clock_param_registered(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM param) const {
  return m_util != nullptr && m_util->is_param_registered(atom, param);
}
bool CUT_FP_MAC_UNIFIED_UTIL::is_fully_registered(const CDB_ATOM_NODE* atom) const {
  return m_util != nullptr && m_util->is_fully_registered(atom);
}
bool CUT_FP_MAC_UNIFIED_UTIL::is_port_registered(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, short level) const {
  return m_util != nullptr && m_util->is_port_registered(atom, port, static_cast<unsigned short>(level));
}
bool CUT_FP_MAC_UNIFIED_UTIL::is_port_registered(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) const {
  return m_util != nullptr && m_util->is_port_registered(atom, port);
}

bool CUT_FP_MAC_UNIFIED_UTIL::has_unregistered_timing_critical_register(const CDB_ATOM_NODE* atom) const {
  if (m_util == nullptr) return false;
  const uint32_t mask = m_util->timing_critical_clock_param_mask(atom);
  for (unsigned i = 0; i < CUT_FP_MAC_UTIL::kAllParams; ++i) {
    if (((mask >> i) & 1u) == 0) continue;
    const CGA_ENUM_DATA_ENUM param = CUT_FP_MAC_UTIL::s_all_register_clock_params[i];
    if (!is_clock_param_registered(atom, param) && !is_clock_param_input_constant(atom, param)) return true;
  }
  return false;
}

// The register answers the core asks (registered at load, cut_mac_support.cpp): the floating-point
// facade for floating-point blocks, the fixed-point one for the others; each built for the call.
bool cut_dsp_facade_input_port_registered(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  if (atom->is_fp_mac()) return CUT_FP_MAC_UNIFIED_UTIL().is_port_registered(atom, port, 0);
  return CUT_MAC_UNIFIED_UTIL().is_input_port_registered(atom, port);
}

// A floating-point block registers every output in its one output register. A fixed-point block
// registers only the outputs of its generation's output-register table; a netlist file may give it
// any other output (a logic cell's, a number that names no port), which has no register to ask: it
// is reported and answered as unregistered.
bool cut_dsp_facade_output_port_registered(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  if (atom->is_fp_mac()) return CUT_FP_MAC_UNIFIED_UTIL().is_port_registered(atom, port);
  const CUT_MAC_UNIFIED_UTIL mac;
  const std::vector<DB_OUTPUT_PORT_TYPE> registered = mac.get_packable_oport_types();
  if (mac.get_basic_util() != nullptr &&
      std::find(registered.begin(), registered.end(), port) == registered.end()) {
    const std::string name = oport_name(port);
    cut_post_atom_not_supported(
        atom, "its output " + (name.empty() ? std::to_string(static_cast<unsigned>(port)) : name) +
                  " has no output register in its DSP block's tables; it is taken as unregistered");
    return false;
  }
  return mac.is_output_port_registered(atom, port);
}

bool cut_dsp_facade_sufficiently_registered(const CDB_ATOM_NODE* atom) {
  if (atom->is_fp_mac()) return !CUT_FP_MAC_UNIFIED_UTIL().has_unregistered_timing_critical_register(atom);
  return CUT_MAC_UNIFIED_UTIL().is_fully_registered(atom);
}
