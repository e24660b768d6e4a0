// Clock checks of Tavik II medium RAM blocks: the clean-clock table, the simulated swapped
// simple-dual-port mode, the post-mapping and post-routing answers, and the refused atoms.
#include <gtest/gtest.h>

#include "cut_ram_util.h"
#include "platform/netlist/cdb_lutmask.h"
#include "test_cut_ram_fixture.h"
#include "tests/atomkit/legality/legality_fixture.h"

namespace {

using ram_test::internal_error_of;

// The legality tests' clock buffer: "inclk" (DB_IN_CLK) and "outclk" (DB_CLOCK_OUT).
using legality_test::clkbuf_type;

// Gives the tests their RAM, PLL and clock buffer atoms. The constructor calls clkbuf_type() and
// drops the result, so that call has run before a test body builds its first atom.
class CutRamTavikII : public ram_test::RamTest {
 protected:
  CutRamTavikII() { clkbuf_type(); }
  // The mode flags go on port A alone, which is why the clock checks below ask about
  // CDB_RAM_PORT_A, apart from the one call that passes a refused side.
  CDB_ATOM_NODE* meab(const std::string& name, std::initializer_list<CDB_RAM_FLAG_ENUM> a) {
    CDB_ATOM_NODE* atom = pelgar(name);
    flags(atom, CDB_RAM_PORT_A, a);
    return atom;
  }
  CDB_ATOM_NODE* pll(const std::string& name) {
    return builder().atom(CDB_ATOM_PELGAR_IOPLL_ENUM, name, {}, {{DB_CLOCK_OUT, 0}});
  }
  CDB_ATOM_NODE* clkbuf(const std::string& name) {
    return builder().atom(clkbuf_type(), name, {{DB_IN_CLK, 0}}, {{DB_CLOCK_OUT, 0}});
  }
};

TEST_F(CutRamTavikII, ACleanClockComesGloballyFromABufferFedByPlls) {
  enum SOURCE { PLL_BUFFER, LOGIC_BUFFER, EMPTY_BUFFER, DIRECT_PLL, LOGIC, NONE };
  struct CASE {
    const char* name;
    SOURCE source;
    bool global;
    bool clean;
  };
  const CASE cases[] = {
      {"a global clock from a buffer fed by a PLL", PLL_BUFFER, true, true},
      {"the same clock off the global networks", PLL_BUFFER, false, false},
      {"a buffer fed by logic", LOGIC_BUFFER, true, false},
      {"a buffer with no input clock counts as clean", EMPTY_BUFFER, true, true},
      {"a PLL without a buffer", DIRECT_PLL, true, false},
      {"plain logic", LOGIC, true, false},
      {"no clock at all", NONE, true, false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    CDB_ATOM_NODE* ram = meab("r", {CDB_RAM_SINGLE_PORT, CDB_RAM_REG_ADDRESS});
    // Stays null for NONE, and then the wiring below is skipped: the RAM keeps an open clock
    // input, which must count as not clean even though that row has global set.
    CDB_ATOM_NODE* driver = nullptr;
    switch (c.source) {
      case PLL_BUFFER:
      case LOGIC_BUFFER:
      case EMPTY_BUFFER: {
        driver = clkbuf("buf");
        if (c.source == PLL_BUFFER) builder().wire(pll("pll"), DB_CLOCK_OUT, driver, DB_IN_CLK);
        if (c.source == LOGIC_BUFFER) builder().wire(lut("l"), DB_COMB_OUT, driver, DB_IN_CLK);
        break;
      }
      case DIRECT_PLL: driver = pll("pll"); break;
      case LOGIC: driver = lut("l"); break;
      case NONE: break;
    }
    if (driver != nullptr) {
      // A LUT drives from its combinational output, while the PLL and the buffer drive from
      // DB_CLOCK_OUT; wiring must name the port the driver really has.
      const DB_OUTPUT_PORT_TYPE out = driver->is_lcell_comb() ? DB_COMB_OUT : DB_CLOCK_OUT;
      builder().wire(driver, out, ram, DB_CLOCK0);
      // Global use is marked on the RAM's clock input terminal, not on the driver. The first two
      // rows build the same buffer and PLL and differ in this mark alone, so it decides between
      // clean and not clean.
      if (c.global) ram->get_input_term_by_type(DB_CLOCK0, 0)->set_global_type(CDB_ATOM_ITERM_GLOBAL_TYPE_1);
    }
    EXPECT_EQ(cut_tavikii_is_meab_clock_signal_clean(ram, CDB_RAM_PORT_A), c.clean);
  }
}

TEST_F(CutRamTavikII, ClockChecksRefuseOtherAtomsAndSides) {
  CDB_ATOM_NODE* unregistered = meab("u", {CDB_RAM_SINGLE_PORT});
  // An internal error carries the text of the condition that failed, so comparing the text shows
  // which check stopped the call. Here the address register flag is missing.
  EXPECT_EQ(internal_error_of([&] { cut_tavikii_is_meab_clock_signal_clean(unregistered, CDB_RAM_PORT_A); }),
            "CUT_RAM_UTIL::ram_mode_is(meab_atom, port_side, CDB_RAM_REG_ADDRESS)");
  CDB_ATOM_NODE* on_clock1 = meab("c1", {CDB_RAM_SINGLE_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_INPUT_CLOCK1});
  EXPECT_EQ(internal_error_of([&] { cut_tavikii_is_meab_clock_signal_clean(on_clock1, CDB_RAM_PORT_A); }),
            "port_type == DB_CLOCK0");
  // The same atom failed above on its clock port. With a refused side the side's condition is
  // reported instead, so the side is checked before the clock.
  EXPECT_EQ(internal_error_of([&] { cut_tavikii_is_meab_clock_signal_clean(on_clock1, CDB_RAM_PORT_BOTH); }),
            "port_side == CDB_RAM_PORT_A || port_side == CDB_RAM_PORT_B");
  CDB_ATOM_NODE* large = meab("l", {CDB_RAM_SINGLE_PORT, CDB_RAM_REG_ADDRESS});
  CUT_RAM_UTIL::set_block_type(large, CDB_RAM_BLOCK_TYPE_LARGE);
  // Looks for the block type's name inside the message, so the rest of the condition's wording is
  // left free.
  EXPECT_NE(internal_error_of([&] { cut_tavikii_is_meab_clock_signal_clean(large, CDB_RAM_PORT_A); }).find("CDB_RAM_BLOCK_TYPE_MEDIUM"),
            std::string::npos);
  CDB_ATOM_NODE* logic = lut("x");
  EXPECT_EQ(internal_error_of([&] { cut_tavikii_is_meab_operating_in_simulated_swapped_sdp_mode(logic); }),
            "meab_atom->is_ram()");
  // A large block is an internal error for the clock check above, but these two legality answers
  // must return false for it without raising one.
  EXPECT_FALSE(cut_tavikii_post_mapping_ram_is_legal(nullptr, large, true));
  EXPECT_FALSE(cut_tavikii_post_routing_ram_is_legal(nullptr, large, false));
}

TEST_F(CutRamTavikII, SimulatedSwappedSimpleDualPort) {
  enum WRITE { GND, COMB_GND, LOGIC, OPEN };
  struct CASE {
    const char* name;
    WRITE write;
    bool b_read;
    bool swapped;
  };
  const CASE cases[] = {
      {"write enable grounded, port B unread", GND, false, true},
      {"write enable from a constant-zero cell", COMB_GND, false, true},
      {"port B reads", GND, true, false},
      {"port A writes", LOGIC, false, false},
      {"write enable open", OPEN, false, false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    CDB_ATOM_NODE* ram = meab("r", {CDB_RAM_BIDIR_DUAL_PORT});
    CDB_ATOM_ITERM* we = ram->get_input_term_by_type(DB_PORT_A_WRITE_ENABLE, 0);
    // OPEN matches none of the branches and leaves the write enable unconnected. That must not be
    // taken for a grounded one: GND expects swapped, OPEN does not.
    if (c.write == GND) ram->get_parent_netlist()->tie_constant(we, false);
    if (c.write == COMB_GND || c.write == LOGIC) {
      CDB_ATOM_NODE* cell = lut("we", 1);
      // Mask 0 gives 0 for both values of the single input, a constant zero. Mask 2 is binary 10,
      // so the output follows the input and the write enable is live logic.
      ASSERT_TRUE(cga_current_interface()->set_lutmask_data(cell, CGA_LUTMASK_LUT_MASK,
                                                            CDB_LUTMASK(1, c.write == COMB_GND ? 0 : 2)));
      builder().wire(cell, DB_COMB_OUT, ram, DB_PORT_A_WRITE_ENABLE);
    }
    // Port B counts as read once its data output feeds something, here a register's data input.
    // With the write enable grounded as in the first row, this alone turns the answer to false.
    if (c.b_read) builder().wire(ram, DB_PORT_B_DATA_OUT, builder().ff("q"), DB_DATA_IN);
    EXPECT_EQ(cut_tavikii_is_meab_operating_in_simulated_swapped_sdp_mode(ram), c.swapped);
  }
  // A RAM outside bidirectional dual-port mode is refused with an internal error, so callers must
  // check the mode first and not rely on a false answer.
  CDB_ATOM_NODE* single = meab("s", {CDB_RAM_SINGLE_PORT});
  EXPECT_EQ(internal_error_of([&] { cut_tavikii_is_meab_operating_in_simulated_swapped_sdp_mode(single); }),
            "CUT_RAM_UTIL::ram_mode_is(meab_atom, CDB_RAM_PORT_A, CDB_RAM_BIDIR_DUAL_PORT)");
}

}  // namespace
