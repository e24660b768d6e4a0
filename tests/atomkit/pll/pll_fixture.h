// Fixture of the PLL utility tests: PLL atoms of the "pll" primitive (clk[0..9], extclk, sclkout,
// two input clocks) in one netlist, registers, pins and clock buffers around them, and the current
// attribute interface.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "cut_clkbuf_util.h"
#include "cut_pll_util.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/netlist/cga_interface.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"

namespace cut_pll_test {

using platform::test::NETLIST_BUILDER;

class PLL_TEST : public ::testing::Test {
 protected:
  CGA_INTERFACE* cga() const { return m_family.get(); }

  // A PLL with both input clocks, clk[0..3], extclk[0] and sclkout[0..1]; input period 10000 ps on
  // input 0, the primary clock.
  CDB_ATOM_NODE* pll(const std::string& name) {
    CDB_ATOM_NODE* p = m_b.atom(CDB_ATOM_VELMORAV_PLL_ENUM, name, {{DB_CLOCK, 0}, {DB_CLOCK, 1}, {DB_PLL_XCVR_CLK, 0}},
                                {{DB_CLOCK_OUT, 0},
                                 {DB_CLOCK_OUT, 1},
                                 {DB_CLOCK_OUT, 2},
                                 {DB_CLOCK_OUT, 3},
                                 {DB_EXTCLK, 0},
                                 {DB_SCLKOUT, 0},
                                 {DB_SCLKOUT, 1},
                                 {DB_FBOUT, 0}});
    p->set_wysiwyg_type(platform::WYS_PLL);
    cga()->set_int_data(p, CGA_INT_PRIMARY_CLOCK, 0);
    cga()->set_size_of_int_vec(p, CGA_INT_VEC_INCLK_PERIODS, 2);
    cga()->set_int_vec_data(p, CGA_INT_VEC_INCLK_PERIODS, 0, 10000);
    cga()->set_int_vec_data(p, CGA_INT_VEC_INCLK_PERIODS, 1, 8000);
    return p;
  }
  CDB_ATOM_NODE* clkbuf(const std::string& name) {
    return m_b.atom(CDB_ATOM_DRAVON_CLKBUF_ENUM, name, {{DB_IN_CLK, 0}, {DB_ENA, 0}}, {{DB_CLOCK_OUT, 0}});
  }
  // A loaded register (a sink) on a clock output.
  CDB_ATOM_NODE* load(CDB_ATOM_NODE* pll, DB_OUTPUT_PORT_TYPE port, unsigned short index) {
    CDB_ATOM_NODE* f = m_b.ff("load" + std::to_string(m_loads++));
    m_b.wire(NETLIST_BUILDER::out(pll, port, index), NETLIST_BUILDER::in(f, DB_CLOCK));
    return f;
  }
  void wire(CDB_ATOM_NODE* from, DB_OUTPUT_PORT_TYPE out, CDB_ATOM_NODE* to, DB_INPUT_PORT_TYPE in, unsigned short index = 0) {
    m_b.wire(NETLIST_BUILDER::out(from, out), NETLIST_BUILDER::in(to, in, index));
  }

  platform::CGA_SCOPED_FAMILY m_family{15};
  NETLIST_BUILDER m_b{"top"};
  int m_loads = 0;
};

}  // namespace cut_pll_test
