// CUT_MAC_UNIFIED_UTIL: the fixed-point DSP facade. It picks the effective family, builds the
// family's four utilities through a class generator and forwards each operation.
#include "cut_mac_unified_util.h"

#include "atomkit/dsp/cut_mac_internal.h"
#include "cut_mac_chainout_util.h"
#include "cut_mac_common_util.h"
#include "cut_mac_preadder_util.h"
#include "cut_mac_util_class_gen.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"

namespace {

constexpr DEV_FAMILY_ENUM k_previous_dsp_family = static_cast<DEV_FAMILY_ENUM>(52);

DEV_FAMILY_ENUM current_device_family() {
  const DEV_DEVICE* dev_device = DMGR_UTILITY::get_current_device();
  CUT_MAC_ASSERT_TEXT(dev_device != nullptr, "dev_device != NULL");
  const DEV_BASIC_INFO* dev_basic_info = dev_device->get_basic_info();
  CUT_MAC_ASSERT_TEXT(dev_basic_info != nullptr, "dev_basic_info != NULL");
  const DEV_FAMILY_ENUM family = dev_basic_info->get_family_enum();
  CUT_MAC_ASSERT_TEXT(family != DEV_FAMILY_INVALID, "family");
  return family;
}

}  // namespace

// The clear type the core asks of DSP atoms (registered at load, cut_mac_support.cpp).
int cut_mac_facade_clear_type(const CDB_ATOM_NODE* atom) { return CUT_MAC_UNIFIED_UTIL().get_clear_type(atom); }

CUT_MAC_UNIFIED_UTIL::CUT_MAC_UNIFIED_UTIL(CUT_MAC_ATOM_PARAM_MOD_PTR atom_param_mod) {
  init(current_device_family(), std::move(atom_param_mod));
}

CUT_MAC_UNIFIED_UTIL::CUT_MAC_UNIFIED_UTIL(DEV_FAMILY_ENUM family) { init(family, nullptr); }

CUT_MAC_UNIFIED_UTIL::~CUT_MAC_UNIFIED_UTIL() {
  m_basic_util.reset();
  m_preadder_util.reset();
  m_common_util.reset();
  m_chainout_util.reset();
}

CUT_MAC_UNIFIED_UTIL::CUT_MAC_UNIFIED_UTIL(CUT_MAC_UNIFIED_UTIL&&) noexcept = default;
CUT_MAC_UNIFIED_UTIL& CUT_MAC_UNIFIED_UTIL::operator=(CUT_MAC_UNIFIED_UTIL&&) noexcept = default;

void CUT_MAC_UNIFIED_UTIL::init(DEV_FAMILY_ENUM family, CUT_MAC_ATOM_PARAM_MOD_PTR atom_param_mod) {
  const CUT_MAC_UTIL_CLASS_GEN gen(get_effective_family(family, DEV_DEVICE_INVALID), false, std::move(atom_param_mod));
  m_basic_util.reset(gen.get_basic_util_obj());
  m_preadder_util.reset(gen.get_preadder_util_obj());
  m_common_util.reset(gen.get_common_util_obj());
  m_chainout_util.reset(gen.get_chainout_util_obj());
}

DEV_FAMILY_ENUM CUT_MAC_UNIFIED_UTIL::get_effective_family(DEV_FAMILY_ENUM family, DEV_DEVICE_ENUM device) {
  if (device == DEV_DEVICE_INVALID) device = cut_mac::compile_device();
  if (device == DEV_DEVICE_INVALID) return family;
  if (DEV_PART_MANAGER().test_device_trait_of(device, DEV_DEVICE_TRAIT_USES_DSP_FROM_PREVIOUS_FAMILY)) {
    return k_previous_dsp_family;
  }
  return family;
}

bool CUT_MAC_UNIFIED_UTIL::is_legal(CDB_ATOM_NODE* atom) {
  // Every rule below reads the atom's attributes from one snapshot taken here. The checks after the
  // basic one read some attributes as present: an atom loaded without one is reported instead.
  const cut_mac::ATTR_SNAPSHOT snapshot(atom);
  return m_basic_util->is_legal(atom, nullptr) && m_preadder_util->holds_checked_attributes(atom) &&
         m_preadder_util->is_legal(atom, nullptr) && m_chainout_util->is_legal(atom, nullptr) &&
         m_common_util->is_legal(atom, nullptr);
}

bool CUT_MAC_UNIFIED_UTIL::is_legal(CDB_SGATE_NODE* sgate) {
  return m_basic_util->is_legal(nullptr, sgate) && m_preadder_util->is_legal(nullptr, sgate) &&
         m_chainout_util->is_legal(nullptr, sgate) && m_common_util->is_legal(nullptr, sgate);
}

void CUT_MAC_UNIFIED_UTIL::set_dont_post_error_messages(bool on) {
  m_basic_util->set_dont_post_error_messages(on);
  m_preadder_util->set_dont_post_error_messages(on);
  m_chainout_util->set_dont_post_error_messages(on);
  m_common_util->set_dont_post_error_messages(on);
}

// Forwarding: the atom form passes (atom, null), the gate form (null, sgate).
#define MAC_FORWARD_NODE(ret, name, util, qual)                                                       \
  ret CUT_MAC_UNIFIED_UTIL::name(const CDB_ATOM_NODE* atom) const { return util->name(atom, nullptr); } \
  ret CUT_MAC_UNIFIED_UTIL::name(const CDB_SGATE_NODE* sgate) const { return util->name(nullptr, sgate); }
MAC_FORWARD_NODE(CDB_MAC_MODE_ENUM, get_basic_mode, m_basic_util, )
MAC_FORWARD_NODE(CDB_MAC_CLEAR_TYPE_ENUM, get_clear_type, m_basic_util, )
MAC_FORWARD_NODE(unsigned, get_mode_size, m_basic_util, )
MAC_FORWARD_NODE(unsigned, get_mode_sub_location, m_basic_util, )
MAC_FORWARD_NODE(unsigned, get_num_of_mult_elements, m_basic_util, )
MAC_FORWARD_NODE(double, get_usage_estimation, m_basic_util, )
MAC_FORWARD_NODE(bool, can_have_preadder_coefficient, m_preadder_util, )
MAC_FORWARD_NODE(bool, can_feed_chainout_adder, m_chainout_util, )
MAC_FORWARD_NODE(bool, can_have_chainout_adder, m_chainout_util, )
MAC_FORWARD_NODE(bool, can_have_chainout_accum, m_chainout_util, )
MAC_FORWARD_NODE(bool, is_chainout_adder_used, m_chainout_util, )
MAC_FORWARD_NODE(bool, is_chainout_accum_used, m_chainout_util, )
#undef MAC_FORWARD_NODE

void CUT_MAC_UNIFIED_UTIL::set_basic_mode(CDB_ATOM_NODE* atom, CDB_MAC_MODE_ENUM mode) {
  m_basic_util->set_basic_mode(atom, nullptr, mode);
}
void CUT_MAC_UNIFIED_UTIL::set_basic_mode(CDB_SGATE_NODE* sgate, CDB_MAC_MODE_ENUM mode) {
  m_basic_util->set_basic_mode(nullptr, sgate, mode);
}
void CUT_MAC_UNIFIED_UTIL::set_clear_type(CDB_ATOM_NODE* atom, CDB_MAC_CLEAR_TYPE_ENUM type) {
  m_basic_util->set_clear_type(atom, nullptr, type);
}
void CUT_MAC_UNIFIED_UTIL::set_clear_type(CDB_SGATE_NODE* sgate, CDB_MAC_CLEAR_TYPE_ENUM type) {
  m_basic_util->set_clear_type(nullptr, sgate, type);
}
bool CUT_MAC_UNIFIED_UTIL::is_clear_bit_used(const CDB_ATOM_NODE* atom, unsigned short clear_bit) const {
  return m_basic_util->is_clear_bit_used(atom, clear_bit);
}

unsigned CUT_MAC_UNIFIED_UTIL::get_input_port_width(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) const {
  return m_basic_util->get_input_port_width(atom, nullptr, port);
}
unsigned CUT_MAC_UNIFIED_UTIL::get_input_port_width(const CDB_SGATE_NODE* sgate, DB_INPUT_PORT_TYPE port) const {
  return m_basic_util->get_input_port_width(nullptr, sgate, port);
}
unsigned CUT_MAC_UNIFIED_UTIL::get_output_port_width(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) const {
  return m_basic_util->get_output_port_width(atom, nullptr, port);
}
unsigned CUT_MAC_UNIFIED_UTIL::get_output_port_width(const CDB_SGATE_NODE* sgate, DB_OUTPUT_PORT_TYPE port) const {
  return m_basic_util->get_output_port_width(nullptr, sgate, port);
}
void CUT_MAC_UNIFIED_UTIL::set_input_port_width(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned width) {
  m_basic_util->set_input_port_width(atom, nullptr, port, width);
}
void CUT_MAC_UNIFIED_UTIL::set_input_port_width(CDB_SGATE_NODE* sgate, DB_INPUT_PORT_TYPE port, unsigned width) {
  m_basic_util->set_input_port_width(nullptr, sgate, port, width);
}
void CUT_MAC_UNIFIED_UTIL::set_output_port_width(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, unsigned width) {
  m_basic_util->set_output_port_width(atom, nullptr, port, width);
}
void CUT_MAC_UNIFIED_UTIL::set_output_port_width(CDB_SGATE_NODE* sgate, DB_OUTPUT_PORT_TYPE port, unsigned width) {
  m_basic_util->set_output_port_width(nullptr, sgate, port, width);
}

CDB_MAC_CLK_ENUM CUT_MAC_UNIFIED_UTIL::get_input_port_clock(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                                            unsigned short stage) const {
  return m_basic_util->get_input_port_clock(atom, nullptr, port, static_cast<short>(stage));
}
CDB_MAC_CLK_ENUM CUT_MAC_UNIFIED_UTIL::get_input_port_clock(const CDB_SGATE_NODE* sgate, DB_INPUT_PORT_TYPE port,
                                                            unsigned short stage) const {
  return m_basic_util->get_input_port_clock(nullptr, sgate, port, static_cast<short>(stage));
}
void CUT_MAC_UNIFIED_UTIL::set_input_port_clock(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, CDB_MAC_CLK_ENUM clock,
                                                unsigned short stage) {
  m_basic_util->set_input_port_clock(atom, nullptr, port, clock, static_cast<short>(stage));
}
void CUT_MAC_UNIFIED_UTIL::set_input_port_clock(CDB_SGATE_NODE* sgate, DB_INPUT_PORT_TYPE port,
                                                CDB_MAC_CLK_ENUM clock, unsigned short stage) {
  m_basic_util->set_input_port_clock(nullptr, sgate, port, clock, static_cast<short>(stage));
}
bool CUT_MAC_UNIFIED_UTIL::is_input_port_registered(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                                    unsigned short stage) const {
  return m_basic_util->is_input_port_registered(atom, nullptr, port, static_cast<short>(stage));
}
bool CUT_MAC_UNIFIED_UTIL::is_input_port_registered(const CDB_SGATE_NODE* sgate, DB_INPUT_PORT_TYPE port,
                                                    unsigned short stage) const {
  return m_basic_util->is_input_port_registered(nullptr, sgate, port, static_cast<short>(stage));
}
CDB_MAC_CLK_ENUM CUT_MAC_UNIFIED_UTIL::get_output_port_clock(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) const {
  return m_basic_util->get_output_port_clock(atom, nullptr, port);
}
CDB_MAC_CLK_ENUM CUT_MAC_UNIFIED_UTIL::get_output_port_clock(const CDB_SGATE_NODE* sgate,
                                                             DB_OUTPUT_PORT_TYPE port) const {
  return m_basic_util->get_output_port_clock(nullptr, sgate, port);
}
bool CUT_MAC_UNIFIED_UTIL::is_output_port_registered(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) const {
  return m_basic_util->is_output_port_registered(atom, nullptr, port);
}
bool CUT_MAC_UNIFIED_UTIL::is_output_port_registered(const CDB_SGATE_NODE* sgate, DB_OUTPUT_PORT_TYPE port) const {
  return m_basic_util->is_output_port_registered(nullptr, sgate, port);
}
void CUT_MAC_UNIFIED_UTIL::set_output_port_clock(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, CDB_MAC_CLK_ENUM clock) {
  m_basic_util->set_output_port_clock(atom, nullptr, port, clock);
}
void CUT_MAC_UNIFIED_UTIL::set_output_port_clock(CDB_SGATE_NODE* sgate, DB_OUTPUT_PORT_TYPE port,
                                                 CDB_MAC_CLK_ENUM clock) {
  m_basic_util->set_output_port_clock(nullptr, sgate, port, clock);
}
CDB_MAC_CLKEN_ENUM CUT_MAC_UNIFIED_UTIL::get_input_port_clock_enable(const CDB_ATOM_NODE* atom,
                                                                     const CDB_SGATE_NODE* sgate,
                                                                     DB_INPUT_PORT_TYPE port,
                                                                     unsigned short stage) const {
  return m_basic_util->get_input_port_clock_enable(atom, sgate, port, static_cast<short>(stage));
}
CDB_MAC_CLKEN_ENUM CUT_MAC_UNIFIED_UTIL::get_output_port_clock_enable(const CDB_ATOM_NODE* atom,
                                                                      const CDB_SGATE_NODE* sgate,
                                                                      DB_OUTPUT_PORT_TYPE port) const {
  return m_basic_util->get_output_port_clock_enable(atom, sgate, port);
}
void CUT_MAC_UNIFIED_UTIL::set_input_port_clock_enable(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                                       CDB_MAC_CLKEN_ENUM value, unsigned short stage) {
  m_basic_util->set_input_port_clock_enable(atom, port, value, stage);
}
void CUT_MAC_UNIFIED_UTIL::set_output_port_clock_enable(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port,
                                                        CDB_MAC_CLKEN_ENUM value) {
  m_basic_util->set_output_port_clock_enable(atom, port, value);
}
CUT_MAC_CLK_PARAM_TYPE_ENUM CUT_MAC_UNIFIED_UTIL::get_mac_clk_param_type() const {
  return m_basic_util->get_mac_clk_param_type();
}
bool CUT_MAC_UNIFIED_UTIL::disabled_clock2() const { return m_basic_util->disabled_clock2(); }
std::vector<DB_INPUT_PORT_TYPE> CUT_MAC_UNIFIED_UTIL::get_packable_iport_data_types() const {
  return m_basic_util->get_packable_iport_data_types();
}
std::vector<DB_INPUT_PORT_TYPE> CUT_MAC_UNIFIED_UTIL::get_packable_iport_types() const {
  return m_basic_util->get_packable_iport_types();
}
std::vector<DB_OUTPUT_PORT_TYPE> CUT_MAC_UNIFIED_UTIL::get_packable_oport_types() const {
  return m_basic_util->get_packable_oport_types();
}
unsigned short CUT_MAC_UNIFIED_UTIL::get_register_packing_level(const CDB_ATOM_NODE* atom) const {
  return m_basic_util->get_register_packing_level(atom);
}
bool CUT_MAC_UNIFIED_UTIL::is_fully_registered(const CDB_ATOM_NODE* atom) const {
  return m_basic_util->is_fully_registered(atom);
}

unsigned CUT_MAC_UNIFIED_UTIL::get_input_port_natural_width(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) const {
  return m_preadder_util->get_input_port_natural_width(atom, nullptr, port);
}
unsigned CUT_MAC_UNIFIED_UTIL::get_input_port_natural_width(const CDB_SGATE_NODE* sgate,
                                                            DB_INPUT_PORT_TYPE port) const {
  return m_preadder_util->get_input_port_natural_width(nullptr, sgate, port);
}
bool CUT_MAC_UNIFIED_UTIL::is_signed_input_port(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) const {
  return m_preadder_util->is_signed_input_port(atom, nullptr, port);
}
bool CUT_MAC_UNIFIED_UTIL::is_signed_input_port(const CDB_SGATE_NODE* sgate, DB_INPUT_PORT_TYPE port) const {
  return m_preadder_util->is_signed_input_port(nullptr, sgate, port);
}
void CUT_MAC_UNIFIED_UTIL::set_signed_input_port(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, bool value) {
  m_preadder_util->set_signed_input_port(atom, nullptr, port, value);
}
void CUT_MAC_UNIFIED_UTIL::set_signed_input_port(CDB_SGATE_NODE* sgate, DB_INPUT_PORT_TYPE port, bool value) {
  m_preadder_util->set_signed_input_port(nullptr, sgate, port, value);
}
bool CUT_MAC_UNIFIED_UTIL::is_preadder_used(const CDB_ATOM_NODE* atom) const {
  return m_preadder_util->is_preadder_used(atom, nullptr, 0);
}
bool CUT_MAC_UNIFIED_UTIL::is_preadder_used(const CDB_SGATE_NODE* sgate) const {
  return m_preadder_util->is_preadder_used(nullptr, sgate, 0);
}
bool CUT_MAC_UNIFIED_UTIL::is_coefficient_used(const CDB_ATOM_NODE* atom) const {
  return m_preadder_util->is_coefficient_used(atom, nullptr, 0);
}
bool CUT_MAC_UNIFIED_UTIL::is_coefficient_used(const CDB_SGATE_NODE* sgate) const {
  return m_preadder_util->is_coefficient_used(nullptr, sgate, 0);
}
bool CUT_MAC_UNIFIED_UTIL::is_preadder_subtract(const CDB_ATOM_NODE* atom, unsigned mul_elem) const {
  return m_preadder_util->is_preadder_subtract(atom, nullptr, mul_elem);
}
bool CUT_MAC_UNIFIED_UTIL::is_preadder_subtract(const CDB_SGATE_NODE* sgate, unsigned mul_elem) const {
  return m_preadder_util->is_preadder_subtract(nullptr, sgate, mul_elem);
}
void CUT_MAC_UNIFIED_UTIL::set_preadder_subtract(CDB_ATOM_NODE* atom, unsigned mul_elem, bool value) {
  m_preadder_util->set_preadder_subtract(atom, nullptr, mul_elem, value);
}
void CUT_MAC_UNIFIED_UTIL::set_preadder_subtract(CDB_SGATE_NODE* sgate, unsigned mul_elem, bool value) {
  m_preadder_util->set_preadder_subtract(nullptr, sgate, mul_elem, value);
}
void CUT_MAC_UNIFIED_UTIL::get_operand_sources(const CDB_ATOM_NODE* atom, unsigned mul_elem,
                                               CDB_MAC_OP_SRC_ENUM* x_source, CDB_MAC_OP_SRC_ENUM* y_source) const {
  m_preadder_util->get_operand_sources(atom, nullptr, mul_elem, x_source, y_source);
}
void CUT_MAC_UNIFIED_UTIL::get_operand_sources(const CDB_SGATE_NODE* sgate, unsigned mul_elem,
                                               CDB_MAC_OP_SRC_ENUM* x_source, CDB_MAC_OP_SRC_ENUM* y_source) const {
  m_preadder_util->get_operand_sources(nullptr, sgate, mul_elem, x_source, y_source);
}
void CUT_MAC_UNIFIED_UTIL::set_operand_sources(CDB_ATOM_NODE* atom, unsigned mul_elem, CDB_MAC_OP_SRC_ENUM x_source,
                                               CDB_MAC_OP_SRC_ENUM y_source) {
  m_preadder_util->set_operand_sources(atom, nullptr, mul_elem, x_source, y_source);
}
void CUT_MAC_UNIFIED_UTIL::set_operand_sources(CDB_SGATE_NODE* sgate, unsigned mul_elem, CDB_MAC_OP_SRC_ENUM x_source,
                                               CDB_MAC_OP_SRC_ENUM y_source) {
  m_preadder_util->set_operand_sources(nullptr, sgate, mul_elem, x_source, y_source);
}
bool CUT_MAC_UNIFIED_UTIL::systolic_mode_dsps_require_packed_input_registers() {
  return m_chainout_util->systolic_mode_dsps_require_packed_input_registers();
}

DB_OUTPUT_PORT_TYPE CUT_MAC_UNIFIED_UTIL::get_observable_port_type(DB_INPUT_PORT_TYPE port, unsigned short stage) {
  struct ROW {
    DB_INPUT_PORT_TYPE port;
    int out[3];
  };
  static constexpr ROW k_rows[] = {
#define MAC_OBSERVABLE(port, s0, s1, s2) {port, {s0, s1, s2}},
#include "atomkit/dsp/cut_mac_observable_ports.def"
#undef MAC_OBSERVABLE
  };
  CUT_MAC_ASSERT_TEXT(stage <= 2, "Unhandled pipeline stage");
  for (const ROW& row : k_rows) {
    if (row.port != port) continue;
    CUT_MAC_ASSERT_TEXT(row.out[stage] >= 0, "Unhandled input port");
    return static_cast<DB_OUTPUT_PORT_TYPE>(row.out[stage]);
  }
  CUT_MAC_FAIL("Unhandled input port");
}
