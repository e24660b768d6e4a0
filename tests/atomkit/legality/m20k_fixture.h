// Small M20K block-RAM atoms for the legality tests: a block of any generation's M20K type, wired
// from a few driver cells as a test describes it, with its widths and flags set through the RAM utilities.
#pragma once

#include <string>
#include <vector>

#include "cut_ram_util.h"
#include "legality_fixture.h"

namespace m20k_test {

using platform::test::NETLIST_BUILDER;

// What a test block looks like. The defaults make a legal simple dual-port block: port A writes
// 10 bits, port B reads 10 bits, 11 address bits each side, clk0 driven, no byte enables.
struct M20K_SPEC {
  CDB_ATOM_TYPE type = CDB_ATOM_PELGAR_RAM_BLOCK_ENUM;
  CDB_RAM_FLAG_SET a{CDB_RAM_DUAL_PORT};
  CDB_RAM_FLAG_SET b{CDB_RAM_DUAL_PORT};
  unsigned dw_a = 10, dw_b = 10;       // data widths (one value for a block without per-port widths)
  unsigned aw = 11;                    // address width, both ports
  int aw_b = -1;                       // port B's address width where it has its own; -1: aw
  unsigned a_din = 10;                 // connected port-A data-in bits
  unsigned b_din = 0;                  // connected port-B data-in bits
  unsigned a_dout = 0;                 // port-A data-out bits with fan-out
  unsigned b_dout = 10;                // port-B data-out bits with fan-out
  unsigned a_addr = 11, b_addr = 11;   // connected address bits
  unsigned a_be = 0, b_be = 0;         // connected byte-enable bits
  unsigned a_din_gnd = 0;              // port-A data-in bits after the connected ones, tied to GND
  unsigned a_be_vcc = 0, b_be_vcc = 0; // byte-enable bits after the connected ones, tied to VCC
  unsigned be_width_a = 0, be_width_b = 0;
  unsigned logical_depth = 2048, logical_width = 10;
  unsigned eccstatus = 0;              // ECC status bits with fan-out
  unsigned parity = 0;                 // connected ECC encoder parity bits
  bool clk0 = true, clk1 = false, clk1_same_as_clk0 = false;
  bool ena[4] = {false, false, false, false};
  bool aclear = false, sclear = false;
  bool clear0 = false, clear1 = false, sclear2 = false;
  bool b_we = false, b_re = false, b_stall = false;
  bool ecc_bypass = false;
  bool unocclk = false;
};

// Builds blocks into one netlist; every input is driven by its own LUT unless said otherwise.
class M20K_BUILDER {
 public:
  explicit M20K_BUILDER(NETLIST_BUILDER& b) : m_b(b) {}

  CDB_ATOM_NODE* build(const M20K_SPEC& s, const std::string& name = "ram") {
    std::vector<CDB_IPORT_SLOT> in;
    for (DB_INPUT_PORT_TYPE p : {DB_CLOCK0, DB_CLOCK1, DB_IPORT_CLOCK_ENABLE0, DB_IPORT_CLOCK_ENABLE1,
                                 DB_IPORT_CLOCK_ENABLE2, DB_IPORT_CLOCK_ENABLE3, DB_IPORT_CLEAR, DB_IPORT_SCLEAR,
                                 DB_CLEAR0, DB_CLEAR1, DB_SCLEAR2, DB_PORT_B_WRITE_ENABLE, DB_PORT_B_READ_ENABLE,
                                 DB_PORT_B_ADDRESS_STALL, DB_ECC_ENCODER_BYPASS, DB_UNOCCLK}) {
      in.push_back({p, 0});
    }
    for (unsigned short i = 0; i < 40; ++i) {
      in.push_back({DB_PORT_A_DATA_IN, i});
      in.push_back({DB_PORT_B_DATA_IN, i});
    }
    // Fourteen address bits: the widest address bus of the block primitive.
    for (unsigned short i = 0; i < 14; ++i) {
      in.push_back({DB_PORT_A_ADDRESS, i});
      in.push_back({DB_IPORT_PORT_B_ADDRESS, i});
    }
    for (unsigned short i = 0; i < 8; ++i) {
      in.push_back({DB_ECC_ENCODER_PARITY, i});
      in.push_back({DB_PORT_A2_ADDRESS, i});
      in.push_back({DB_PORT_B2_ADDRESS, i});
    }
    for (unsigned short i = 0; i < 4; ++i) {
      in.push_back({DB_PORT_A_BYTE_MASK, i});
      in.push_back({DB_PORT_B_BYTE_MASK, i});
    }
    std::vector<CDB_OPORT_SLOT> out;
    for (unsigned short i = 0; i < 40; ++i) {
      out.push_back({DB_PORT_A_DATA_OUT, i});
      out.push_back({DB_PORT_B_DATA_OUT, i});
    }
    out.push_back({DB_PORT_B_ECC_STATUS, 0});
    out.push_back({DB_PORT_B_ECC_STATUS, 1});
    CDB_ATOM_NODE* ram = m_b.atom(s.type, name, in, out);

    CUT_RAM_UTIL::copy_ram_mode(ram, CDB_RAM_PORT_A, s.a);
    CUT_RAM_UTIL::copy_ram_mode(ram, CDB_RAM_PORT_B, s.b);
    CUT_RAM_UTIL::set_data_width(ram, CDB_RAM_PORT_A, s.dw_a);
    CUT_RAM_UTIL::set_data_width(ram, CDB_RAM_PORT_B, s.dw_b);
    CUT_RAM_UTIL::set_address_width(ram, CDB_RAM_PORT_A, s.aw);
    CUT_RAM_UTIL::set_address_width(ram, CDB_RAM_PORT_B, s.aw_b < 0 ? s.aw : static_cast<unsigned>(s.aw_b));
    CUT_RAM_UTIL::set_byte_enable_mask_width(ram, CDB_RAM_PORT_A, s.be_width_a);
    CUT_RAM_UTIL::set_byte_enable_mask_width(ram, CDB_RAM_PORT_B, s.be_width_b);
    CUT_RAM_UTIL::set_logical_depth(ram, CDB_RAM_PORT_A, s.logical_depth);
    CUT_RAM_UTIL::set_logical_depth(ram, CDB_RAM_PORT_B, s.logical_depth);
    CUT_RAM_UTIL::set_logical_width(ram, CDB_RAM_PORT_A, s.logical_width);
    CUT_RAM_UTIL::set_logical_width(ram, CDB_RAM_PORT_B, s.logical_width);

    auto drive = [&](DB_INPUT_PORT_TYPE port, unsigned short index = 0) {
      m_b.wire(driver(), DB_COMB_OUT, ram, port, 0, index);
    };
    CDB_ATOM_NODE* clock0 = nullptr;
    if (s.clk0) {
      clock0 = driver();
      m_b.wire(clock0, DB_COMB_OUT, ram, DB_CLOCK0);
    }
    if (s.clk1) {
      if (s.clk1_same_as_clk0 && clock0 != nullptr) {
        m_b.wire(clock0, DB_COMB_OUT, ram, DB_CLOCK1);
      } else {
        drive(DB_CLOCK1);
      }
    }
    for (unsigned e = 0; e < 4; ++e) {
      if (s.ena[e]) drive(static_cast<DB_INPUT_PORT_TYPE>(DB_IPORT_CLOCK_ENABLE0 + e));
    }
    if (s.aclear) drive(DB_IPORT_CLEAR);
    if (s.sclear) drive(DB_IPORT_SCLEAR);
    if (s.clear0) drive(DB_CLEAR0);
    if (s.clear1) drive(DB_CLEAR1);
    if (s.sclear2) drive(DB_SCLEAR2);
    if (s.b_we) drive(DB_PORT_B_WRITE_ENABLE);
    if (s.b_re) drive(DB_PORT_B_READ_ENABLE);
    if (s.b_stall) drive(DB_PORT_B_ADDRESS_STALL);
    if (s.ecc_bypass) drive(DB_ECC_ENCODER_BYPASS);
    if (s.unocclk) drive(DB_UNOCCLK);
    for (unsigned short i = 0; i < s.a_din; ++i) drive(DB_PORT_A_DATA_IN, i);
    for (unsigned short i = 0; i < s.b_din; ++i) drive(DB_PORT_B_DATA_IN, i);
    for (unsigned short i = 0; i < s.a_addr; ++i) drive(DB_PORT_A_ADDRESS, i);
    for (unsigned short i = 0; i < s.b_addr; ++i) drive(DB_IPORT_PORT_B_ADDRESS, i);
    for (unsigned short i = 0; i < s.a_be; ++i) drive(DB_PORT_A_BYTE_MASK, i);
    for (unsigned short i = 0; i < s.b_be; ++i) drive(DB_PORT_B_BYTE_MASK, i);
    for (unsigned i = s.a_din; i < s.a_din + s.a_din_gnd; ++i) m_b.gnd(ram, DB_PORT_A_DATA_IN, static_cast<unsigned short>(i));
    for (unsigned i = s.a_be; i < s.a_be + s.a_be_vcc; ++i) m_b.vcc(ram, DB_PORT_A_BYTE_MASK, static_cast<unsigned short>(i));
    for (unsigned i = s.b_be; i < s.b_be + s.b_be_vcc; ++i) m_b.vcc(ram, DB_PORT_B_BYTE_MASK, static_cast<unsigned short>(i));
    for (unsigned short i = 0; i < s.parity; ++i) drive(DB_ECC_ENCODER_PARITY, i);
    for (unsigned short i = 0; i < s.a_dout; ++i) sink(ram, DB_PORT_A_DATA_OUT, i);
    for (unsigned short i = 0; i < s.b_dout; ++i) sink(ram, DB_PORT_B_DATA_OUT, i);
    for (unsigned short i = 0; i < s.eccstatus; ++i) sink(ram, DB_PORT_B_ECC_STATUS, i);
    return ram;
  }

  CDB_ATOM_NODE* driver() { return m_b.lut("d" + std::to_string(m_count++), 1); }
  void sink(CDB_ATOM_NODE* ram, DB_OUTPUT_PORT_TYPE port, unsigned short index) {
    m_b.wire(ram, port, m_b.lut("s" + std::to_string(m_count++), 1), DB_DATA_A, index, 0);
  }

 private:
  NETLIST_BUILDER& m_b;
  unsigned m_count = 0;
};

}  // namespace m20k_test
