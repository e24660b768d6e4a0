// Set-up of the floating-point DSP tests: blocks of each generation that pass every rule as built,
// and a utility class that opens the protected predicates and rules.
#pragma once

#include <string>

#include "cut_fp_mac_unified_util.h"
#include "cut_fp_mac_util.h"
#include "dsp_fixture.h"

namespace dsp_test {

// Opens the predicates and rules of a generation's utility.
template <typename UTIL>
class FP_PROBE : public UTIL {
 public:
  using UTIL::UTIL;
  using CUT_FP_MAC_UTIL::acc_port_must_gnd_legality;
  using CUT_FP_MAC_UTIL::chain_connection_legality;
  using CUT_FP_MAC_UTIL::full_input_legality;
  using CUT_FP_MAC_UTIL::get_port_number_of_fanout;
  using CUT_FP_MAC_UTIL::is_port_type;
  using CUT_FP_MAC_UTIL::is_same_atom_type;
  using CUT_FP_MAC_UTIL::oterm_connected_to_same_iterm_idx;
  using CUT_FP_MAC_UTIL::port_is_connected;
  using CUT_FP_MAC_UTIL::port_is_constant;
  using CUT_FP_MAC_UTIL::port_is_gnd;
  using CUT_FP_MAC_UTIL::port_is_vcc;
  using CUT_FP_MAC_UTIL::port_terms_connect_single_atom;
  using CUT_FP_MAC_UTIL::process_error_msg;
  using CUT_FP_MAC_UTIL::register_aclr_legality;
  using CUT_FP_MAC_UTIL::register_ports_legality;
  using CUT_FP_MAC_UTIL::same_clock_setting_legality;
  using CUT_FP_MAC_UTIL::unconnect_input_legality;
  using CUT_FP_MAC_UTIL::unregister_clock_legality;
};

class FP_TEST : public DSP_TEST {
 protected:
  // Every bit of an output port feeds a fresh 32-input sink.
  void sink(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, unsigned bits = 32) {
    CDB_ATOM_NODE* to = mac(CDB_ATOM_DRAVON_FP_MAC_ENUM, "sink" + std::to_string(m_next++), {{DB_AY, 32}}, {});
    for (unsigned i = 0; i < bits; ++i) {
      b.wire(atom, port, to, DB_AY, static_cast<unsigned short>(i), static_cast<unsigned short>(i));
    }
  }
  // Dravon: mode 16 (multiplier), AY and AZ full, AX present and unconnected, no register used.
  CDB_ATOM_NODE* dw_block(const std::string& name) {
    CDB_ATOM_NODE* atom = mac(CDB_ATOM_DRAVON_FP_MAC_ENUM, name,
                              {{DB_AX, 32}, {DB_AY, 32}, {DB_AZ, 32}, {DB_CHAININ, 32}, {DB_ACCUMULATE, 1},
                               {DB_CLOCK, 3}, {DB_ENA, 3}, {DB_CLEAR, 2}},
                              {{DB_RESULTA, 32}, {DB_CHAINOUT, 32}, {DB_FP_EXCEPTION_FLAG_4797, 1},
                               {DB_FP_EXCEPTION_FLAG_4798, 1}, {DB_FP_EXCEPTION_FLAG_4799, 1},
                               {DB_FP_EXCEPTION_FLAG_4800, 1}});
    set_enum(atom, CGA_ENUM_OPERATION_MODE, 16);
    drive(atom, DB_AY, 0, 32);
    drive(atom, DB_AZ, 0, 32);
    return atom;
  }
  // Pelgar: the Dravon block's ports, its result fully used; the clock, enable and clear ports with
  // the given numbers of terms (none connected).
  CDB_ATOM_NODE* pg_block(const std::string& name, unsigned clk_terms = 3, unsigned ena_terms = 3,
                          unsigned clr_terms = 2) {
    CDB_ATOM_NODE* atom = mac(CDB_ATOM_FP_MAC_57_ENUM, name,
                              {{DB_AX, 32}, {DB_AY, 32}, {DB_AZ, 32}, {DB_CHAININ, 32}, {DB_ACCUMULATE, 1},
                               {DB_CLOCK, clk_terms}, {DB_ENA, ena_terms}, {DB_CLEAR, clr_terms}, {DB_DFXLFSRENA, 1},
                               {DB_DFXMISRENA, 1}},
                              {{DB_RESULTA, 32}, {DB_CHAINOUT, 32}});
    set_enum(atom, CGA_ENUM_OPERATION_MODE, 16);
    drive(atom, DB_AY, 0, 32);
    drive(atom, DB_AZ, 0, 32);
    sink(atom, DB_RESULTA);
    return atom;
  }
  // Halvrin: mode 22 (FP32 multiplier), both multiplier inputs full, FP16 width 16, result used.
  CDB_ATOM_NODE* hv_block(const std::string& name) {
    CDB_ATOM_NODE* atom = mac(CDB_ATOM_HALVRIN_FP_MAC_ENUM, name,
                              {{DB_FP32_ADDER_A, 32}, {DB_FP32_ADDER_B, 32}, {DB_FP32_MULT_A, 32}, {DB_FP32_MULT_B, 32},
                               {DB_FP16_MULT_TOP_A, 16}, {DB_FP16_MULT_TOP_B, 16}, {DB_FP16_MULT_BOT_A, 16},
                               {DB_FP16_MULT_BOT_B, 16}, {DB_CHAININ, 32}, {DB_ACCUMULATE, 1}, {DB_CLOCK, 1},
                               {DB_ENA, 3}, {DB_CLEAR, 2}, {DB_DFXLFSRENA, 1}, {DB_DFXMISRENA, 1}},
                              {{DB_FP32_RESULT, 32}, {DB_CHAINOUT, 32}, {DB_FP16_ADDER_INFINITE, 1},
                               {DB_FP16_ADDER_OVERFLOW, 1}});
    set_enum(atom, CGA_ENUM_OPERATION_MODE, 22);
    set_uint(atom, CGA_UINT_PL_FP16_INPUT_WIDTH, 16);
    drive(atom, DB_FP32_MULT_A, 0, 32);
    drive(atom, DB_FP32_MULT_B, 0, 32);
    sink(atom, DB_FP32_RESULT);
    return atom;
  }
  // Chains `from`'s 32 chain-out bits into `to`'s chain input, bit for bit.
  void chain(CDB_ATOM_NODE* from, CDB_ATOM_NODE* to) {
    for (unsigned short i = 0; i < 32; ++i) b.wire(from, DB_CHAINOUT, to, DB_CHAININ, i, i);
  }
};

}  // namespace dsp_test
