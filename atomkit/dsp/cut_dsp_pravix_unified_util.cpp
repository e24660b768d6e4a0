// CUT_DSP_PRAVIX_UNIFIED_UTIL: picks the DSP-pravix utility of the current device and forwards to it.
#include "cut_dsp_pravix_unified_util.h"

#include "atomkit/dsp/cut_mac_internal.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_enums.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/messages/msg_internal_error.h"

namespace {

[[noreturn]] void fail(const char* text) {
  MSG_INTERNAL_ERROR::report(text, "CUT", "cut_dsp_pravix_unified_util", __LINE__);
}

// Whether the compilation's part is a device that uses the previous family's DSP blocks.
bool part_uses_previous_family_dsp() {
  const CMP_FACADE* facade = KHD_ROOT::is_alive() ? KHD_ROOT::get().get_facade() : nullptr;
  if (facade == nullptr) return false;
  const int part = facade->get_part();
  if (part == DEV_PART_INVALID || part == DEV_PART_GENERIC) return false;
  const DEV_PART_MANAGER parts;
  const DEV_DEVICE_ENUM device = parts.get_device_of(part);
  return device != DEV_DEVICE_INVALID &&
         parts.test_device_trait_of(device, DEV_DEVICE_TRAIT_USES_DSP_FROM_PREVIOUS_FAMILY);
}

}  // namespace

CUT_DSP_PRAVIX_UNIFIED_UTIL::CUT_DSP_PRAVIX_UNIFIED_UTIL(bool dont_post_error_messages, DEV_FAMILY_ENUM /*family*/)
    : m_dont_post_error_messages(dont_post_error_messages) {
  const DEV_DEVICE* dev_device = DMGR_UTILITY::get_current_device();
  if (dev_device == nullptr) {
    // No device, no block: a check of an atom reports that.
    m_without_block = true;
    return;
  }
  const DEV_BASIC_INFO* dev_basic_info = dev_device->get_basic_info();
  if (dev_basic_info == nullptr) fail("dev_basic_info != nullptr");
  const DEV_FAMILY_ENUM base_family = dev_basic_info->get_base_family_enum();
  const DEV_FAMILY_ENUM family = dev_basic_info->get_family_enum();
  if (base_family == DEV_FAMILY_INVALID) {
    if (part_uses_previous_family_dsp()) fail("Previous family not defined for USES_DSP_FROM_PREVIOUS_FAMILY device trait");
    fail("family != DEV_FAMILY_INVALID");
  }
  // The RK line is told by the device's own family, before its base family is looked at.
  if (DEV_FAMILY_MANAGER().test_trait_of(family, DEV_FAMILY_TRAIT_HAS_RK_DSP_PRAVIX)) {
    m_util = std::make_unique<CUT_DSP_PRAVIX_HV_UTIL>(dont_post_error_messages);
  } else if (base_family == DEV_FAMILY_PELGAR) {
    // A Pelgar device without the block gets no utility.
    if (dev_basic_info->get_element_by_enum(DEV_ELEMENT_DSP_PRAVIX) != nullptr) {
      m_util = std::make_unique<CUT_DSP_PRAVIX_PG_UTIL>(dont_post_error_messages);
    }
  } else {
    // A netlist file can hold a DSP-pravix atom of any family, whatever the device: the device's
    // family has no such block, which a check of the atom reports.
    m_family_without_block = family;
    m_without_block = true;
  }
}

CUT_DSP_PRAVIX_UNIFIED_UTIL::~CUT_DSP_PRAVIX_UNIFIED_UTIL() { m_util.reset(); }

CDB_DSP_PRAVIX_DSP_MODE_ENUM CUT_DSP_PRAVIX_UNIFIED_UTIL::get_dsp_pravix_mode(const CDB_ATOM_NODE* atom) const {
  return m_util != nullptr && atom != nullptr ? m_util->get_dsp_pravix_mode(atom) : CDB_DSP_PRAVIX_DSP_MODE_TENSOR_FP;
}

CDB_RK_DSP_PRAVIX_DSP_MODE_ENUM CUT_DSP_PRAVIX_UNIFIED_UTIL::get_rk_dsp_pravix_mode(const CDB_ATOM_NODE* atom) const {
  return m_util != nullptr && atom != nullptr ? m_util->get_rk_dsp_pravix_mode(atom)
                                              : CDB_RK_DSP_PRAVIX_DSP_MODE_TENSOR_FP;
}

unsigned short CUT_DSP_PRAVIX_UNIFIED_UTIL::get_port_width(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) const {
  return m_util != nullptr ? static_cast<unsigned short>(m_util->get_port_width(atom, port)) : 0;
}

unsigned short CUT_DSP_PRAVIX_UNIFIED_UTIL::get_port_width(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) const {
  return m_util != nullptr ? static_cast<unsigned short>(m_util->get_port_width(atom, port)) : 0;
}

bool CUT_DSP_PRAVIX_UNIFIED_UTIL::is_legal(const CDB_ATOM_NODE* atom) const {
  if (atom == nullptr) return true;
  if (m_without_block) {
    cut_mac::report_absent_block(atom, m_family_without_block, "DSP-pravix blocks", m_dont_post_error_messages);
    return false;
  }
  return m_util == nullptr || m_util->legality_check(atom);
}
