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

// Stands in for the device's own family when the device has the trait tested in
// get_effective_family().
constexpr DEV_FAMILY_ENUM k_previous_dsp_family = static_cast<DEV_FAMILY_ENUM>(52);

// The current device's own family; DEV_FAMILY_INVALID when no device is current.
DEV_FAMILY_ENUM current_device_family() {
  const DEV_DEVICE* dev_device = DMGR_UTILITY::get_current_device();
  // Having no device is an ordinary state and is passed on as DEV_FAMILY_INVALID. Once there is a
  // device, its basic info and family must be valid, so callers can read the invalid value as
  // meaning just that.
  if (dev_device == nullptr) return DEV_FAMILY_INVALID;
  const DEV_BASIC_INFO* dev_basic_info = dev_device->get_basic_info();
  CUT_MAC_ASSERT_TEXT(dev_basic_info != nullptr, "dev_basic_info != NULL");
  const DEV_FAMILY_ENUM family = dev_basic_info->get_family_enum();
  CUT_MAC_ASSERT_TEXT(family != DEV_FAMILY_INVALID, "family");
  return family;
}

}  // namespace

// The clear type the core asks of DSP atoms (registered at load, cut_mac_support.cpp).
int cut_mac_facade_clear_type(const CDB_ATOM_NODE* atom) { return CUT_MAC_UNIFIED_UTIL().get_clear_type(atom); }

// Works for the current device and accepts that its family may have no such block. In that case
// the facade is still usable and gives the absent answers.
CUT_MAC_UNIFIED_UTIL::CUT_MAC_UNIFIED_UTIL(CUT_MAC_ATOM_PARAM_MOD_PTR atom_param_mod) {
  init(current_device_family(), std::move(atom_param_mod), true);
}

// Works for a named family, with no parameter writer supplied. Since from_device is false, a
// family without a basic utility is not accepted as an absent block: init() goes on to ask the
// generator for the other utilities.
CUT_MAC_UNIFIED_UTIL::CUT_MAC_UNIFIED_UTIL(DEV_FAMILY_ENUM family) { init(family, nullptr, false); }

CUT_MAC_UNIFIED_UTIL::~CUT_MAC_UNIFIED_UTIL() {
  m_basic_util.reset();
  m_preadder_util.reset();
  m_common_util.reset();
  m_chainout_util.reset();
}

CUT_MAC_UNIFIED_UTIL::CUT_MAC_UNIFIED_UTIL(CUT_MAC_UNIFIED_UTIL&&) noexcept = default;
CUT_MAC_UNIFIED_UTIL& CUT_MAC_UNIFIED_UTIL::operator=(CUT_MAC_UNIFIED_UTIL&&) noexcept = default;

// Settles the family first, because the generator picks the utilities by it, then takes the four
// objects over from the generator. The generator is local and ends with this call, while the
// utilities live as long as the facade. The basic utility comes first since its absence decides
// whether the others are built.
void CUT_MAC_UNIFIED_UTIL::init(DEV_FAMILY_ENUM family, CUT_MAC_ATOM_PARAM_MOD_PTR atom_param_mod, bool from_device) {
  const DEV_FAMILY_ENUM effective = get_effective_family(family, DEV_DEVICE_INVALID);
  const CUT_MAC_UTIL_CLASS_GEN gen(effective, false, std::move(atom_param_mod));
  m_basic_util.reset(gen.get_basic_util_obj());
  // Every family with a basic utility has the other three. The current device's family may have
  // none, whatever DSP atoms a netlist file holds: the facade then answers as for an absent block.
  if (m_basic_util == nullptr && from_device) {
    // Kept for the message that is_legal() posts later. The other three pointers stay null, which
    // is why each forwarder can test just the utility it uses.
    m_family_without_block = effective;
    return;
  }
  m_preadder_util.reset(gen.get_preadder_util_obj());
  m_common_util.reset(gen.get_common_util_obj());
  m_chainout_util.reset(gen.get_chainout_util_obj());
}

// A caller may name the device; otherwise the one being compiled for is looked up, as init() does
// by passing DEV_DEVICE_INVALID. With no device to be found, the family comes back unchanged. With
// a device that has the trait, the result is the previous DSP family whatever family was passed
// in.
DEV_FAMILY_ENUM CUT_MAC_UNIFIED_UTIL::get_effective_family(DEV_FAMILY_ENUM family, DEV_DEVICE_ENUM device) {
  if (device == DEV_DEVICE_INVALID) device = cut_mac::compile_device();
  if (device == DEV_DEVICE_INVALID) return family;
  if (DEV_PART_MANAGER().test_device_trait_of(device, DEV_DEVICE_TRAIT_USES_DSP_FROM_PREVIOUS_FAMILY)) {
    return k_previous_dsp_family;
  }
  return family;
}

// An atom on a family without the block is illegal, and the reason is posted unless messages are
// turned off. Otherwise the utilities are asked in turn and the first refusal ends the check, so
// later ones neither run nor report.
bool CUT_MAC_UNIFIED_UTIL::is_legal(CDB_ATOM_NODE* atom) {
  if (m_basic_util == nullptr) {
    cut_mac::report_absent_block(atom, m_family_without_block, "fixed-point DSP blocks", m_dont_post_error_messages);
    return false;
  }
  // Every rule below reads the atom's attributes from one snapshot taken here. The checks after the
  // basic one read some attributes as present: an atom loaded without one is reported instead.
  const cut_mac::ATTR_SNAPSHOT snapshot(atom);
  // The order matters: holds_checked_attributes() must pass before the three checks after it. It
  // also asks for the chain-adder flag, which the pre-adder utility's own presence test leaves
  // out.
  return m_basic_util->is_legal(atom, nullptr) && m_preadder_util->holds_checked_attributes(atom) &&
         m_preadder_util->is_legal(atom, nullptr) && m_chainout_util->is_legal(atom, nullptr) &&
         m_common_util->is_legal(atom, nullptr);
}

// Without a basic utility the answer is false and no message is posted, unlike in the atom form.
// No attribute snapshot is taken either, since that serves atoms.
bool CUT_MAC_UNIFIED_UTIL::is_legal(CDB_SGATE_NODE* sgate) {
  if (m_basic_util == nullptr) return false;
  return m_basic_util->is_legal(nullptr, sgate) && m_preadder_util->is_legal(nullptr, sgate) &&
         m_chainout_util->is_legal(nullptr, sgate) && m_common_util->is_legal(nullptr, sgate);
}

// Stored before the null test because the facade posts the absent-block message itself and needs
// the setting when there are no utilities to hand it to.
void CUT_MAC_UNIFIED_UTIL::set_dont_post_error_messages(bool on) {
  m_dont_post_error_messages = on;
  if (m_basic_util == nullptr) return;
  m_basic_util->set_dont_post_error_messages(on);
  m_preadder_util->set_dont_post_error_messages(on);
  m_chainout_util->set_dont_post_error_messages(on);
  m_common_util->set_dont_post_error_messages(on);
}

// Forwarding: the atom form passes (atom, null, ...), the gate form (null, sgate, ...); a getter takes
// const nodes, a setter does not. A facade without utilities answers `absent` and sets nothing.
// MAC_FORWARD_GET(return type, name, utility, absent answer, (parameters after the node), (arguments
// after the pair)); MAC_FORWARD_SET(name, utility, (parameters), (arguments)).
#define MAC_TAIL(...) __VA_OPT__(, ) __VA_ARGS__
// Defines the atom and the gate overload of one getter. params and args come with their
// parentheses, so MAC_TAIL followed by them becomes a macro call: (port) turns into ", port", and
// () turns into nothing, leaving no stray comma. Because args is separate from params, an entry
// can pass a fixed value, such as the 0 given for is_preadder_used, or a cast, such as the stage
// as a short.
#define MAC_FORWARD_GET(ret, name, util, absent, params, args)                        \
  ret CUT_MAC_UNIFIED_UTIL::name(const CDB_ATOM_NODE* atom MAC_TAIL params) const {   \
    if (util == nullptr) return absent;                                               \
    return util->name(atom, nullptr MAC_TAIL args);                                   \
  }                                                                                   \
  ret CUT_MAC_UNIFIED_UTIL::name(const CDB_SGATE_NODE* sgate MAC_TAIL params) const { \
    if (util == nullptr) return absent;                                               \
    return util->name(nullptr, sgate MAC_TAIL args);                                  \
  }
// Same scheme for setters. A null utility makes the call a silent no-op, so a caller that must
// know whether the value was stored has to read it back or check for the block first.
#define MAC_FORWARD_SET(name, util, params, args)                          \
  void CUT_MAC_UNIFIED_UTIL::name(CDB_ATOM_NODE* atom MAC_TAIL params) {   \
    if (util != nullptr) util->name(atom, nullptr MAC_TAIL args);          \
  }                                                                        \
  void CUT_MAC_UNIFIED_UTIL::name(CDB_SGATE_NODE* sgate MAC_TAIL params) { \
    if (util != nullptr) util->name(nullptr, sgate MAC_TAIL args);         \
  }
// This entry yields get_basic_mode(atom), which calls m_basic_util->get_basic_mode(atom, nullptr),
// and get_basic_mode(sgate), which calls it with (nullptr, sgate). Without a basic utility both
// give CDB_MAC_MODE_NONE. The utility named in an entry is also the one tested for null, so the
// two cannot drift apart.
MAC_FORWARD_GET(CDB_MAC_MODE_ENUM, get_basic_mode, m_basic_util, CDB_MAC_MODE_NONE, (), ())
MAC_FORWARD_GET(CDB_MAC_CLEAR_TYPE_ENUM, get_clear_type, m_basic_util, CDB_MAC_CLEAR_TYPE_NONE, (), ())
MAC_FORWARD_GET(unsigned, get_mode_size, m_basic_util, 0u, (), ())
MAC_FORWARD_GET(unsigned, get_mode_sub_location, m_basic_util, 0u, (), ())
MAC_FORWARD_GET(unsigned, get_num_of_mult_elements, m_basic_util, 0u, (), ())
// An absent block is counted whole, as a block in a mode its family lacks: nothing of it to recover.
MAC_FORWARD_GET(double, get_usage_estimation, m_basic_util, 1.0, (), ())
MAC_FORWARD_SET(set_basic_mode, m_basic_util, (CDB_MAC_MODE_ENUM mode), (mode))
MAC_FORWARD_SET(set_clear_type, m_basic_util, (CDB_MAC_CLEAR_TYPE_ENUM type), (type))
MAC_FORWARD_GET(unsigned, get_input_port_width, m_basic_util, 0u, (DB_INPUT_PORT_TYPE port), (port))
MAC_FORWARD_GET(unsigned, get_output_port_width, m_basic_util, 0u, (DB_OUTPUT_PORT_TYPE port), (port))
MAC_FORWARD_SET(set_input_port_width, m_basic_util, (DB_INPUT_PORT_TYPE port, unsigned width), (port, width))
MAC_FORWARD_SET(set_output_port_width, m_basic_util, (DB_OUTPUT_PORT_TYPE port, unsigned width),
                (port, width))
MAC_FORWARD_GET(CDB_MAC_CLK_ENUM, get_input_port_clock, m_basic_util, CDB_MAC_CLK_NONE,
                (DB_INPUT_PORT_TYPE port, unsigned short stage), (port, static_cast<short>(stage)))
MAC_FORWARD_SET(set_input_port_clock, m_basic_util,
                (DB_INPUT_PORT_TYPE port, CDB_MAC_CLK_ENUM clock, unsigned short stage),
                (port, clock, static_cast<short>(stage)))
MAC_FORWARD_GET(bool, is_input_port_registered, m_basic_util, false,
                (DB_INPUT_PORT_TYPE port, unsigned short stage), (port, static_cast<short>(stage)))
MAC_FORWARD_GET(CDB_MAC_CLK_ENUM, get_output_port_clock, m_basic_util, CDB_MAC_CLK_NONE, (DB_OUTPUT_PORT_TYPE port),
                (port))
MAC_FORWARD_GET(bool, is_output_port_registered, m_basic_util, false, (DB_OUTPUT_PORT_TYPE port), (port))
MAC_FORWARD_SET(set_output_port_clock, m_basic_util, (DB_OUTPUT_PORT_TYPE port, CDB_MAC_CLK_ENUM clock),
                (port, clock))
MAC_FORWARD_GET(bool, can_have_preadder_coefficient, m_preadder_util, false, (), ())
MAC_FORWARD_GET(unsigned, get_input_port_natural_width, m_preadder_util, 0u, (DB_INPUT_PORT_TYPE port), (port))
MAC_FORWARD_GET(bool, is_signed_input_port, m_preadder_util, false, (DB_INPUT_PORT_TYPE port), (port))
MAC_FORWARD_SET(set_signed_input_port, m_preadder_util, (DB_INPUT_PORT_TYPE port, bool value), (port, value))
// The facade asks the first multiplier element.
MAC_FORWARD_GET(bool, is_preadder_used, m_preadder_util, false, (), (0))
MAC_FORWARD_GET(bool, is_coefficient_used, m_preadder_util, false, (), (0))
MAC_FORWARD_GET(bool, is_preadder_subtract, m_preadder_util, false, (unsigned mul_elem), (mul_elem))
MAC_FORWARD_SET(set_preadder_subtract, m_preadder_util, (unsigned mul_elem, bool value), (mul_elem, value))
MAC_FORWARD_SET(set_operand_sources, m_preadder_util,
                (unsigned mul_elem, CDB_MAC_OP_SRC_ENUM x_source, CDB_MAC_OP_SRC_ENUM y_source),
                (mul_elem, x_source, y_source))
MAC_FORWARD_GET(bool, can_feed_chainout_adder, m_chainout_util, false, (), ())
MAC_FORWARD_GET(bool, can_have_chainout_adder, m_chainout_util, false, (), ())
MAC_FORWARD_GET(bool, can_have_chainout_accum, m_chainout_util, false, (), ())
MAC_FORWARD_GET(bool, is_chainout_adder_used, m_chainout_util, false, (), ())
MAC_FORWARD_GET(bool, is_chainout_accum_used, m_chainout_util, false, (), ())
#undef MAC_FORWARD_SET
#undef MAC_FORWARD_GET
#undef MAC_TAIL

// An absent block's operands are its inputs: no coefficient, no pre-adder.
void CUT_MAC_UNIFIED_UTIL::get_operand_sources(const CDB_ATOM_NODE* atom, unsigned mul_elem,
                                               CDB_MAC_OP_SRC_ENUM* x_source, CDB_MAC_OP_SRC_ENUM* y_source) const {
  // Written by hand because the answer goes out through two pointers, which the getter macro
  // cannot express. Both are filled on this path too, so a caller may read them without testing
  // for the block, but neither pointer may be null.
  if (m_preadder_util == nullptr) {
    *x_source = CDB_MAC_OP_SRC_INPUT;
    *y_source = CDB_MAC_OP_SRC_INPUT;
    return;
  }
  m_preadder_util->get_operand_sources(atom, nullptr, mul_elem, x_source, y_source);
}
void CUT_MAC_UNIFIED_UTIL::get_operand_sources(const CDB_SGATE_NODE* sgate, unsigned mul_elem,
                                               CDB_MAC_OP_SRC_ENUM* x_source, CDB_MAC_OP_SRC_ENUM* y_source) const {
  // Same absent answer as in the atom form, so code that handles both kinds of node sees one
  // behaviour.
  if (m_preadder_util == nullptr) {
    *x_source = CDB_MAC_OP_SRC_INPUT;
    *y_source = CDB_MAC_OP_SRC_INPUT;
    return;
  }
  m_preadder_util->get_operand_sources(nullptr, sgate, mul_elem, x_source, y_source);
}

// Atom only, with no gate overload. The null test comes first in the expression, so an absent
// block has no clear bit in use and the utility is not reached.
bool CUT_MAC_UNIFIED_UTIL::is_clear_bit_used(const CDB_ATOM_NODE* atom, unsigned short clear_bit) const {
  return m_basic_util != nullptr && m_basic_util->is_clear_bit_used(atom, clear_bit);
}
void CUT_MAC_UNIFIED_UTIL::set_input_port_clock_enable(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                                       CDB_MAC_CLKEN_ENUM value, unsigned short stage) {
  // As with the macro-made setters, nothing is stored and nothing reported when the block is
  // absent.
  if (m_basic_util != nullptr) m_basic_util->set_input_port_clock_enable(atom, port, value, stage);
}
void CUT_MAC_UNIFIED_UTIL::set_output_port_clock_enable(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port,
                                                        CDB_MAC_CLKEN_ENUM value) {
  if (m_basic_util != nullptr) m_basic_util->set_output_port_clock_enable(atom, port, value);
}
// Takes the pair of nodes directly instead of offering two overloads, and hands it on unchanged.
// The caller therefore passes null for the kind of node it does not have, as the macro-made
// forwarders do internally.
CDB_MAC_CLKEN_ENUM CUT_MAC_UNIFIED_UTIL::get_input_port_clock_enable(const CDB_ATOM_NODE* atom,
                                                                     const CDB_SGATE_NODE* sgate,
                                                                     DB_INPUT_PORT_TYPE port,
                                                                     unsigned short stage) const {
  // The same value an existing block can give for a port without a clock enable, so the answer
  // alone does not show that the block is absent.
  if (m_basic_util == nullptr) return CDB_MAC_CLKEN_NONE;
  return m_basic_util->get_input_port_clock_enable(atom, sgate, port, static_cast<short>(stage));
}
CDB_MAC_CLKEN_ENUM CUT_MAC_UNIFIED_UTIL::get_output_port_clock_enable(const CDB_ATOM_NODE* atom,
                                                                      const CDB_SGATE_NODE* sgate,
                                                                      DB_OUTPUT_PORT_TYPE port) const {
  if (m_basic_util == nullptr) return CDB_MAC_CLKEN_NONE;
  return m_basic_util->get_output_port_clock_enable(atom, sgate, port);
}
// An absent block reads as a block of clock selections, none of them used.
CUT_MAC_CLK_PARAM_TYPE_ENUM CUT_MAC_UNIFIED_UTIL::get_mac_clk_param_type() const {
  return m_basic_util != nullptr ? m_basic_util->get_mac_clk_param_type() : CUT_MAC_CLK_PARAM_TYPE_CLOCK;
}
bool CUT_MAC_UNIFIED_UTIL::disabled_clock2() const { return m_basic_util != nullptr && m_basic_util->disabled_clock2(); }
// The three packable-port lists come back by value and are empty for an absent block, so a loop
// over them does nothing and needs no test of its own.
std::vector<DB_INPUT_PORT_TYPE> CUT_MAC_UNIFIED_UTIL::get_packable_iport_data_types() const {
  return m_basic_util != nullptr ? m_basic_util->get_packable_iport_data_types() : std::vector<DB_INPUT_PORT_TYPE>{};
}
std::vector<DB_INPUT_PORT_TYPE> CUT_MAC_UNIFIED_UTIL::get_packable_iport_types() const {
  return m_basic_util != nullptr ? m_basic_util->get_packable_iport_types() : std::vector<DB_INPUT_PORT_TYPE>{};
}
std::vector<DB_OUTPUT_PORT_TYPE> CUT_MAC_UNIFIED_UTIL::get_packable_oport_types() const {
  return m_basic_util != nullptr ? m_basic_util->get_packable_oport_types() : std::vector<DB_OUTPUT_PORT_TYPE>{};
}
// An absent block is at packing level 0, which agrees with is_fully_registered() giving false for
// it.
unsigned short CUT_MAC_UNIFIED_UTIL::get_register_packing_level(const CDB_ATOM_NODE* atom) const {
  return m_basic_util != nullptr ? m_basic_util->get_register_packing_level(atom) : 0;
}
bool CUT_MAC_UNIFIED_UTIL::is_fully_registered(const CDB_ATOM_NODE* atom) const {
  return m_basic_util != nullptr && m_basic_util->is_fully_registered(atom);
}

bool CUT_MAC_UNIFIED_UTIL::systolic_mode_dsps_require_packed_input_registers() {
  return m_chainout_util != nullptr && m_chainout_util->systolic_mode_dsps_require_packed_input_registers();
}

// Looks the port up in a fixed table and picks the output port for the given pipeline stage. It
// uses none of the utilities, so it gives the same result whether or not the family has the block.
DB_OUTPUT_PORT_TYPE CUT_MAC_UNIFIED_UTIL::get_observable_port_type(DB_INPUT_PORT_TYPE port, unsigned short stage) {
  // One row holds an input port and its output port for stages 0, 1 and 2. The outputs are kept as
  // int so that a negative number can mark a stage with no observable port.
  struct ROW {
    DB_INPUT_PORT_TYPE port;
    int out[3];
  };
  static constexpr ROW k_rows[] = {
#define MAC_OBSERVABLE(port, s0, s1, s2) {port, {s0, s1, s2}},
#include "atomkit/dsp/cut_mac_observable_ports.def"
#undef MAC_OBSERVABLE
  };
  // Must stay ahead of the lookup, because stage indexes an array of three: 2 is the last valid
  // value and 3 would read past the row.
  CUT_MAC_ASSERT_TEXT(stage <= 2, "Unhandled pipeline stage");
  for (const ROW& row : k_rows) {
    if (row.port != port) continue;
    // The port is known here but has no output at this stage. The check comes before the cast, so
    // a negative marker is not turned into a port type.
    CUT_MAC_ASSERT_TEXT(row.out[stage] >= 0, "Unhandled input port");
    return static_cast<DB_OUTPUT_PORT_TYPE>(row.out[stage]);
  }
  // Reached when no row matches the port. There is no value to return, so an input port that
  // callers may ask about needs an entry in the .def list.
  CUT_MAC_FAIL("Unhandled input port");
}
