// CUT_MAC_UNIFIED_UTIL: the one facade through which the library asks about or edits a fixed-point
// DSP block of any family: it builds the family's basic, pre-adder, common and chain-out utilities
// and forwards each operation to the one that owns it.
#pragma once

// Overview
//   CUT_MAC_UNIFIED_UTIL mac;                          // the current device's family
//   CUT_MAC_UNIFIED_UTIL mac(DEV_FAMILY_HALVRIN);      // a family given outright
//   if (!mac.is_legal(atom)) ...                       // basic, pre-adder, chain-out, common checks
//   CDB_MAC_CLEAR_TYPE_ENUM t = mac.get_clear_type(atom);
// Every node operation has an atom form and a gate-netlist form. The facade owns its four utilities;
// it moves but does not copy. A device with the trait USES_DSP_FROM_PREVIOUS_FAMILY is served by the
// Pelgar classes whatever its family.
// A family given outright must have the DSP classes (an internal error otherwise). Taken from the
// current device (a netlist file can hold DSP atoms whatever the device), a family without them, or
// no current device at all, leaves the facade without utilities: it answers as for an absent block
// (mode none, width 0, no register, no pre-adder or chain-out, a whole block, setters change
// nothing), and is_legal of an atom reports ECUT_ATOM_CONTENT_NOT_SUPPORTED naming the family
// (unless told not to post) and answers false. The getters of the four utilities are then null.

#include <memory>
#include <vector>

#include "cut_mac_basic_util.h"
#include "platform/device/dev_enums.h"

class CUT_MAC_PREADDER_UTIL;
class CUT_MAC_COMMON_UTIL;
class CUT_MAC_CHAINOUT_UTIL;

class CUT_MAC_UNIFIED_UTIL {
 public:
  explicit CUT_MAC_UNIFIED_UTIL(CUT_MAC_ATOM_PARAM_MOD_PTR atom_param_mod = nullptr);
  explicit CUT_MAC_UNIFIED_UTIL(DEV_FAMILY_ENUM family);
  ~CUT_MAC_UNIFIED_UTIL();
  CUT_MAC_UNIFIED_UTIL(const CUT_MAC_UNIFIED_UTIL&) = delete;
  CUT_MAC_UNIFIED_UTIL& operator=(const CUT_MAC_UNIFIED_UTIL&) = delete;
  CUT_MAC_UNIFIED_UTIL(CUT_MAC_UNIFIED_UTIL&&) noexcept;
  CUT_MAC_UNIFIED_UTIL& operator=(CUT_MAC_UNIFIED_UTIL&&) noexcept;

  // The family whose classes serve `family` on `device` (0: the compiler facade's current part).
  static DEV_FAMILY_ENUM get_effective_family(DEV_FAMILY_ENUM family, DEV_DEVICE_ENUM device);

  bool is_legal(CDB_ATOM_NODE* atom);
  bool is_legal(CDB_SGATE_NODE* sgate);
  // Sets the don't-post switch of every basic utility the facade reaches.
  void set_dont_post_error_messages(bool on);

  CDB_MAC_MODE_ENUM get_basic_mode(const CDB_ATOM_NODE* atom) const;
  CDB_MAC_MODE_ENUM get_basic_mode(const CDB_SGATE_NODE* sgate) const;
  void set_basic_mode(CDB_ATOM_NODE* atom, CDB_MAC_MODE_ENUM mode);
  void set_basic_mode(CDB_SGATE_NODE* sgate, CDB_MAC_MODE_ENUM mode);
  CDB_MAC_CLEAR_TYPE_ENUM get_clear_type(const CDB_ATOM_NODE* atom) const;
  CDB_MAC_CLEAR_TYPE_ENUM get_clear_type(const CDB_SGATE_NODE* sgate) const;
  void set_clear_type(CDB_ATOM_NODE* atom, CDB_MAC_CLEAR_TYPE_ENUM type);
  void set_clear_type(CDB_SGATE_NODE* sgate, CDB_MAC_CLEAR_TYPE_ENUM type);
  bool is_clear_bit_used(const CDB_ATOM_NODE* atom, unsigned short clear_bit) const;
  unsigned get_mode_size(const CDB_ATOM_NODE* atom) const;
  unsigned get_mode_size(const CDB_SGATE_NODE* sgate) const;
  unsigned get_mode_sub_location(const CDB_ATOM_NODE* atom) const;
  unsigned get_mode_sub_location(const CDB_SGATE_NODE* sgate) const;
  unsigned get_num_of_mult_elements(const CDB_ATOM_NODE* atom) const;
  unsigned get_num_of_mult_elements(const CDB_SGATE_NODE* sgate) const;
  double get_usage_estimation(const CDB_ATOM_NODE* atom) const;
  double get_usage_estimation(const CDB_SGATE_NODE* sgate) const;

  unsigned get_input_port_width(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) const;
  unsigned get_input_port_width(const CDB_SGATE_NODE* sgate, DB_INPUT_PORT_TYPE port) const;
  unsigned get_output_port_width(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) const;
  unsigned get_output_port_width(const CDB_SGATE_NODE* sgate, DB_OUTPUT_PORT_TYPE port) const;
  void set_input_port_width(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned width);
  void set_input_port_width(CDB_SGATE_NODE* sgate, DB_INPUT_PORT_TYPE port, unsigned width);
  void set_output_port_width(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, unsigned width);
  void set_output_port_width(CDB_SGATE_NODE* sgate, DB_OUTPUT_PORT_TYPE port, unsigned width);

  CDB_MAC_CLK_ENUM get_input_port_clock(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                        unsigned short stage = 0) const;
  CDB_MAC_CLK_ENUM get_input_port_clock(const CDB_SGATE_NODE* sgate, DB_INPUT_PORT_TYPE port,
                                        unsigned short stage = 0) const;
  void set_input_port_clock(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, CDB_MAC_CLK_ENUM clock,
                            unsigned short stage = 0);
  void set_input_port_clock(CDB_SGATE_NODE* sgate, DB_INPUT_PORT_TYPE port, CDB_MAC_CLK_ENUM clock,
                            unsigned short stage = 0);
  bool is_input_port_registered(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short stage = 0) const;
  bool is_input_port_registered(const CDB_SGATE_NODE* sgate, DB_INPUT_PORT_TYPE port, unsigned short stage = 0) const;
  CDB_MAC_CLK_ENUM get_output_port_clock(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) const;
  CDB_MAC_CLK_ENUM get_output_port_clock(const CDB_SGATE_NODE* sgate, DB_OUTPUT_PORT_TYPE port) const;
  bool is_output_port_registered(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) const;
  bool is_output_port_registered(const CDB_SGATE_NODE* sgate, DB_OUTPUT_PORT_TYPE port) const;
  void set_output_port_clock(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, CDB_MAC_CLK_ENUM clock);
  void set_output_port_clock(CDB_SGATE_NODE* sgate, DB_OUTPUT_PORT_TYPE port, CDB_MAC_CLK_ENUM clock);
  CDB_MAC_CLKEN_ENUM get_input_port_clock_enable(const CDB_ATOM_NODE* atom, const CDB_SGATE_NODE* sgate,
                                                 DB_INPUT_PORT_TYPE port, unsigned short stage) const;
  CDB_MAC_CLKEN_ENUM get_output_port_clock_enable(const CDB_ATOM_NODE* atom, const CDB_SGATE_NODE* sgate,
                                                  DB_OUTPUT_PORT_TYPE port) const;
  void set_input_port_clock_enable(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, CDB_MAC_CLKEN_ENUM value,
                                   unsigned short stage);
  void set_output_port_clock_enable(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, CDB_MAC_CLKEN_ENUM value);
  CUT_MAC_CLK_PARAM_TYPE_ENUM get_mac_clk_param_type() const;
  bool disabled_clock2() const;
  std::vector<DB_INPUT_PORT_TYPE> get_packable_iport_data_types() const;
  std::vector<DB_INPUT_PORT_TYPE> get_packable_iport_types() const;
  std::vector<DB_OUTPUT_PORT_TYPE> get_packable_oport_types() const;
  unsigned short get_register_packing_level(const CDB_ATOM_NODE* atom) const;
  bool is_fully_registered(const CDB_ATOM_NODE* atom) const;

  unsigned get_input_port_natural_width(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) const;
  unsigned get_input_port_natural_width(const CDB_SGATE_NODE* sgate, DB_INPUT_PORT_TYPE port) const;
  bool is_signed_input_port(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) const;
  bool is_signed_input_port(const CDB_SGATE_NODE* sgate, DB_INPUT_PORT_TYPE port) const;
  void set_signed_input_port(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, bool value);
  void set_signed_input_port(CDB_SGATE_NODE* sgate, DB_INPUT_PORT_TYPE port, bool value);
  bool can_have_preadder_coefficient(const CDB_ATOM_NODE* atom) const;
  bool can_have_preadder_coefficient(const CDB_SGATE_NODE* sgate) const;
  bool is_preadder_used(const CDB_ATOM_NODE* atom) const;
  bool is_preadder_used(const CDB_SGATE_NODE* sgate) const;
  bool is_coefficient_used(const CDB_ATOM_NODE* atom) const;
  bool is_coefficient_used(const CDB_SGATE_NODE* sgate) const;
  bool is_preadder_subtract(const CDB_ATOM_NODE* atom, unsigned mul_elem) const;
  bool is_preadder_subtract(const CDB_SGATE_NODE* sgate, unsigned mul_elem) const;
  void set_preadder_subtract(CDB_ATOM_NODE* atom, unsigned mul_elem, bool value);
  void set_preadder_subtract(CDB_SGATE_NODE* sgate, unsigned mul_elem, bool value);
  void get_operand_sources(const CDB_ATOM_NODE* atom, unsigned mul_elem, CDB_MAC_OP_SRC_ENUM* x_source,
                           CDB_MAC_OP_SRC_ENUM* y_source) const;
  void get_operand_sources(const CDB_SGATE_NODE* sgate, unsigned mul_elem, CDB_MAC_OP_SRC_ENUM* x_source,
                           CDB_MAC_OP_SRC_ENUM* y_source) const;
  void set_operand_sources(CDB_ATOM_NODE* atom, unsigned mul_elem, CDB_MAC_OP_SRC_ENUM x_source,
                           CDB_MAC_OP_SRC_ENUM y_source);
  void set_operand_sources(CDB_SGATE_NODE* sgate, unsigned mul_elem, CDB_MAC_OP_SRC_ENUM x_source,
                           CDB_MAC_OP_SRC_ENUM y_source);

  bool can_feed_chainout_adder(const CDB_ATOM_NODE* atom) const;
  bool can_feed_chainout_adder(const CDB_SGATE_NODE* sgate) const;
  bool can_have_chainout_adder(const CDB_ATOM_NODE* atom) const;
  bool can_have_chainout_adder(const CDB_SGATE_NODE* sgate) const;
  bool can_have_chainout_accum(const CDB_ATOM_NODE* atom) const;
  bool can_have_chainout_accum(const CDB_SGATE_NODE* sgate) const;
  bool is_chainout_adder_used(const CDB_ATOM_NODE* atom) const;
  bool is_chainout_adder_used(const CDB_SGATE_NODE* sgate) const;
  bool is_chainout_accum_used(const CDB_ATOM_NODE* atom) const;
  bool is_chainout_accum_used(const CDB_SGATE_NODE* sgate) const;
  bool systolic_mode_dsps_require_packed_input_registers();

  // The output through which the register of an input at a stage (0 input register, 1 and 2 the
  // pipeline registers) can be observed.
  static DB_OUTPUT_PORT_TYPE get_observable_port_type(DB_INPUT_PORT_TYPE port, unsigned short stage);

  CUT_MAC_BASIC_UTIL* get_basic_util() const { return m_basic_util.get(); }
  CUT_MAC_PREADDER_UTIL* get_preadder_util() const { return m_preadder_util.get(); }
  CUT_MAC_COMMON_UTIL* get_common_util() const { return m_common_util.get(); }
  CUT_MAC_CHAINOUT_UTIL* get_chainout_util() const { return m_chainout_util.get(); }

 private:
  // `from_device`: the family is the current device's (DEV_FAMILY_INVALID: no device is current).
  void init(DEV_FAMILY_ENUM family, CUT_MAC_ATOM_PARAM_MOD_PTR atom_param_mod, bool from_device);

  std::unique_ptr<CUT_MAC_BASIC_UTIL> m_basic_util;
  std::unique_ptr<CUT_MAC_PREADDER_UTIL> m_preadder_util;
  std::unique_ptr<CUT_MAC_COMMON_UTIL> m_common_util;
  std::unique_ptr<CUT_MAC_CHAINOUT_UTIL> m_chainout_util;
  // Without utilities: the current device's family that has no DSP classes (invalid: no device).
  DEV_FAMILY_ENUM m_family_without_block = DEV_FAMILY_INVALID;
  bool m_dont_post_error_messages = false;
};
