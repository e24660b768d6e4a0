// A small fixture for RAM tests: RAM atoms of each family's types with the usual ports, flag sets
// written in one line, and the text of an internal error raised by a call.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cut_ram_util.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cga_interface.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"

namespace ram_test {

// The text of the internal error `call` raises; "" when it returns.
inline std::string internal_error_of(const std::function<void()>& call) {
  return platform::test::internal_error_text(call);
}

// Inputs every test RAM has; clock_enable_2 only when asked, so the four-enable decoding stays
// the exception it is.
inline std::vector<CDB_IPORT_SLOT> ram_inputs(bool four_enables, unsigned address_bits = 8) {
  std::vector<CDB_IPORT_SLOT> in = {{DB_CLOCK0, 0},
                                    {DB_CLOCK1, 0},
                                    {DB_IPORT_CLOCK_ENABLE0, 0},
                                    {DB_IPORT_CLOCK_ENABLE1, 0},
                                    {DB_CLEAR0, 0},
                                    {DB_CLEAR1, 0},
                                    {DB_PORT_A_DATA_IN, 0},
                                    {DB_PORT_A_WRITE_ENABLE, 0},
                                    {DB_PORT_A_READ_ENABLE, 0},
                                    {DB_PORT_A_BYTE_MASK, 0},
                                    {DB_PORT_B_DATA_IN, 0},
                                    {DB_PORT_B_WRITE_ENABLE, 0},
                                    {DB_PORT_B_READ_ENABLE, 0},
                                    {DB_PORT_B_BYTE_MASK, 0}};
  for (unsigned short i = 0; i < address_bits; ++i) {
    in.push_back({DB_PORT_A_ADDRESS, i});
    in.push_back({DB_PORT_B_ADDRESS, i});
  }
  if (four_enables) {
    in.push_back({DB_IPORT_CLOCK_ENABLE2, 0});
    in.push_back({DB_IPORT_CLOCK_ENABLE3, 0});
  }
  return in;
}

inline std::vector<CDB_OPORT_SLOT> ram_outputs() {
  return {{DB_PORT_A_DATA_OUT, 0}, {DB_PORT_A_DATA_OUT, 1}, {DB_PORT_B_DATA_OUT, 0}, {DB_PORT_B_DATA_OUT, 1}};
}

class RamTest : public testing::Test {
 protected:
  explicit RamTest(int family = DEV_FAMILY_PELGAR) : m_family(family) {}

  // A RAM atom with the usual ports; `extra` inputs are appended.
  CDB_ATOM_NODE* ram(CDB_ATOM_TYPE type, const std::string& name, bool four_enables = false,
                     std::vector<CDB_IPORT_SLOT> extra = {}) {
    std::vector<CDB_IPORT_SLOT> in = ram_inputs(four_enables);
    in.insert(in.end(), extra.begin(), extra.end());
    return m_builder.atom(type, name, in, ram_outputs());
  }
  CDB_ATOM_NODE* pelgar(const std::string& name, bool four = false) {
    return ram(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, name, four);
  }
  CDB_ATOM_NODE* halvrin(const std::string& name, bool four = false) {
    return ram(CDB_ATOM_HALVRIN_M20K_ENUM, name, four);
  }
  CDB_ATOM_NODE* dravon(const std::string& name, bool four = false) {
    return ram(CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, name, four);
  }
  // Gives the atom its port flags (and, for a family with the common set only, that set).
  static void flags(CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, std::initializer_list<CDB_RAM_FLAG_ENUM> set) {
    CUT_RAM_UTIL::copy_ram_mode(atom, port, CDB_RAM_FLAG_SET(set));
  }
  // Generic-layout widths of both ports.
  static void shape(CDB_ATOM_NODE* atom, unsigned data_width, unsigned address_width) {
    CUT_RAM_UTIL::set_data_width(atom, CDB_RAM_PORT_A, data_width);
    CUT_RAM_UTIL::set_address_width(atom, CDB_RAM_PORT_A, address_width);
  }

 public:
  CDB_ATOM_NODE* lut(const std::string& name, unsigned inputs = 1) { return m_builder.lut(name, inputs); }
  platform::test::NETLIST_BUILDER& builder() { return m_builder; }

 protected:

  int m_family;
  platform::CGA_SCOPED_FAMILY m_cga{m_family};
  platform::test::NETLIST_BUILDER m_builder{"top"};
};

}  // namespace ram_test
