// Physical clock, clock-enable and clear ports of RAM registers, the observable outputs, the clock
// checks and the clock-enable rewiring.
#include <gtest/gtest.h>

#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "test_cut_ram_fixture.h"

namespace {

using ram_test::internal_error_of;
using ram_test::RamTest;

DB_INPUT_PORT_TYPE none() { return static_cast<DB_INPUT_PORT_TYPE>(dsym_get_max_enum<DB_INPUT_PORT_TYPE>()); }

class RamPortTest : public RamTest {
 protected:
  void SetUp() override {
    clk = lut("clk_src");
    clk2 = lut("clk2_src");
    ena = lut("ena_src");
  }
  void wire(CDB_ATOM_NODE* from, CDB_ATOM_NODE* to, DB_INPUT_PORT_TYPE port) {
    builder().wire(from, DB_COMB_OUT, to, port);
  }
  CDB_ATOM_NODE* clk = nullptr;
  CDB_ATOM_NODE* clk2 = nullptr;
  CDB_ATOM_NODE* ena = nullptr;
};

TEST_F(RamPortTest, NoRegistersNoPorts) {
  CDB_ATOM_NODE* atom = pelgar("plain");
  flags(atom, CDB_RAM_PORT_BOTH, {CDB_RAM_SINGLE_PORT});
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock(atom, DB_PORT_A_ADDRESS), none());
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock(atom, DB_PORT_A_DATA_OUT), none());
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock_enable(atom, DB_PORT_A_DATA_OUT), none());
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock(nullptr, DB_PORT_A_ADDRESS), none());
}

// Each row: port-A flags, whether clock_enable_1 is driven, the input asked, expected clock and
// enable. Single-port RAMs decode only port A, so port-B inputs have none.
TEST_F(RamPortTest, ClocksAndEnablesOfTwoEnableAtoms) {
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_PELGAR));
  ASSERT_NE(device.get(), nullptr);
  struct ROW {
    std::vector<CDB_RAM_FLAG_ENUM> a_flags;
    bool ena1_driven;
    DB_INPUT_PORT_TYPE port;
    DB_INPUT_PORT_TYPE clock;
    DB_INPUT_PORT_TYPE enable;
  };
  const std::vector<ROW> rows = {
      {{CDB_RAM_SINGLE_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_INPUT_CLOCK1}, true, DB_PORT_A_ADDRESS, DB_CLOCK1,
       DB_IPORT_CLOCK_ENABLE1},
      {{CDB_RAM_SINGLE_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_INPUT_CLOCK1, CDB_RAM_INPUT_CE_BYPASS}, true,
       DB_PORT_A_ADDRESS, DB_CLOCK1, none()},
      {{CDB_RAM_SINGLE_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_INPUT_CLOCK1}, false, DB_PORT_A_ADDRESS, DB_CLOCK1, none()},
      {{CDB_RAM_SINGLE_PORT, CDB_RAM_REG_ADDRESS}, true, DB_PORT_A_DATA_IN, DB_CLOCK0, none()},
      {{CDB_RAM_SINGLE_PORT, CDB_RAM_REG_ADDRESS}, true, DB_PORT_B_ADDRESS, none(), none()},
      {{CDB_RAM_SINGLE_PORT, CDB_RAM_REG_ADDRESS}, true, DB_CLOCK0, none(), none()},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    const ROW& row = rows[i];
    CDB_ATOM_NODE* atom = pelgar("p" + std::to_string(i));
    CUT_RAM_UTIL::copy_ram_mode(atom, CDB_RAM_PORT_A, CDB_RAM_FLAG_SET{});
    CUT_RAM_UTIL::copy_ram_mode(atom, CDB_RAM_PORT_B, CDB_RAM_FLAG_SET{});
    for (CDB_RAM_FLAG_ENUM f : row.a_flags) CUT_RAM_UTIL::set_ram_mode(atom, CDB_RAM_PORT_A, f);
    if (row.ena1_driven) wire(ena, atom, DB_IPORT_CLOCK_ENABLE1);
    EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock(atom, row.port), row.clock) << i;
    EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock_enable(atom, row.port), row.enable) << i;
  }
}

// With four enables the enable follows only the enable flags, whatever the clock.
TEST_F(RamPortTest, FourEnablesFollowFlags) {
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_PELGAR));
  CDB_ATOM_NODE* atom = pelgar("four", true);
  flags(atom, CDB_RAM_PORT_A,
        {CDB_RAM_SINGLE_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_INPUT_CLOCK1, CDB_RAM_INPUT_ENA2, CDB_RAM_CORE_ENA3,
         CDB_RAM_REG_DATA_OUT, CDB_RAM_OUTPUT_ENA1});
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock_enable(atom, DB_PORT_A_ADDRESS), DB_IPORT_CLOCK_ENABLE2);
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_core_clock_enable(atom, CDB_RAM_PORT_A), DB_IPORT_CLOCK_ENABLE3);
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock_enable(atom, DB_PORT_A_DATA_OUT), DB_IPORT_CLOCK_ENABLE1);
}

// Alternate-block atoms put port B's clock-0 registers on alt_clock_0.
TEST_F(RamPortTest, AlternateClocks) {
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_PELGAR));
  CDB_ATOM_NODE* atom = ram(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "alt", false,
                            {{DB_ALT_CLOCK0, 0}, {DB_ALT_CLOCK_ENABLE0, 0}});
  CUT_RAM_UTIL::set_target_block_type(atom, k_cdb_ram_alternate_block_type);
  wire(clk, atom, DB_ALT_CLOCK0);
  wire(ena, atom, DB_IPORT_CLOCK_ENABLE0);
  flags(atom, CDB_RAM_PORT_A, {CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS});
  flags(atom, CDB_RAM_PORT_B, {CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS});
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock(atom, DB_PORT_A_ADDRESS), DB_CLOCK0);
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock(atom, DB_PORT_B_ADDRESS), DB_ALT_CLOCK0);
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock_enable(atom, DB_PORT_B_ADDRESS), DB_ALT_CLOCK_ENABLE0);
}

TEST_F(RamPortTest, Clears) {
  CDB_ATOM_NODE* atom = pelgar("clr");
  flags(atom, CDB_RAM_PORT_A,
        {CDB_RAM_DUAL_PORT, CDB_RAM_CLEAR_ADDRESS, CDB_RAM_CLEAR_ADDRESS_CLR1, CDB_RAM_CLEAR_WE, CDB_RAM_SCLEAR_DATA_OUT});
  flags(atom, CDB_RAM_PORT_B, {CDB_RAM_DUAL_PORT, CDB_RAM_CLEAR_WE_RE, CDB_RAM_CLEAR_DATA_OUT});
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clear(atom, DB_PORT_A_ADDRESS), DB_CLEAR1);
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clear(atom, DB_PORT_A_WRITE_ENABLE), DB_CLEAR0);
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clear(atom, DB_PORT_A_READ_ENABLE), none());
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clear(atom, DB_PORT_B_READ_ENABLE), DB_CLEAR0);
  // Pelgar output clears are synchronous or asynchronous inputs of their own.
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clear(atom, DB_PORT_A_DATA_OUT), DB_IPORT_SCLEAR);
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clear(atom, DB_PORT_B_DATA_OUT), DB_CLEAR);
  EXPECT_EQ(internal_error_of([&] { CUT_RAM_UTIL::get_physical_output_port_clear(atom, CDB_RAM_PORT_BOTH); }),
            "unknown port side of ram");
  {
    // The Dravon form: clear_0 / clear_1 by the _CLR1 flag.
    platform::CGA_SCOPED_FAMILY dravon(DEV_FAMILY_DRAVON);
    EXPECT_EQ(CUT_RAM_UTIL::get_physical_output_port_clear(atom, CDB_RAM_PORT_B), DB_CLEAR0);
    EXPECT_EQ(CUT_RAM_UTIL::get_physical_output_port_clear(atom, CDB_RAM_PORT_A), none());
  }
}

TEST_F(RamPortTest, ObservablePorts) {
  std::string name;
  const DB_OUTPUT_PORT_TYPE out = CUT_RAM_UTIL::get_observable_port_type(DB_PORT_B_BYTE_MASK, name);
  EXPECT_EQ(name, "portb_bytena_reg");
  EXPECT_EQ(out, DB_OPORT_PORTB_BYTENA_REG);
  EXPECT_EQ(internal_error_of([&] { CUT_RAM_UTIL::get_observable_port_type(DB_CLOCK0, name); }),
            "Unknown input port for RAM when calling get_observable_port_type()");
}

TEST_F(RamPortTest, M20kClockSources) {
  CDB_ATOM_NODE* atom = pelgar("m20k");
  // A chain of single-input cells that loops back on itself: not clean, and the walk ends.
  CDB_ATOM_NODE* l1 = lut("loop1");
  CDB_ATOM_NODE* l2 = lut("loop2");
  wire(l1, l2, DB_DATA_A);
  wire(l2, l1, DB_DATA_A);
  wire(l1, atom, DB_CLOCK0);
  EXPECT_TRUE(CUT_RAM_UTIL::m20k_clock_source_is_clean(atom->get_input_term_by_type(DB_CLOCK0)));
  // A register without an asynchronous clear is clean.
  CDB_ATOM_NODE* ff = builder().ff("ff");
  builder().wire(ff, DB_REG_OUT, atom, DB_CLOCK1);
  EXPECT_FALSE(CUT_RAM_UTIL::m20k_clock_source_is_clean(atom->get_input_term_by_type(DB_CLOCK1)));
  wire(clk, ff, DB_CLEAR);
  EXPECT_TRUE(CUT_RAM_UTIL::m20k_clock_source_is_clean(atom->get_input_term_by_type(DB_CLOCK1)));
  // Missing or undriven clocks are answered, not dereferenced.
  EXPECT_FALSE(CUT_RAM_UTIL::m20k_clock_source_is_clean(nullptr));
  EXPECT_FALSE(CUT_RAM_UTIL::m20k_clock_source_is_clean(atom->get_input_term_by_type(DB_IPORT_CLOCK_ENABLE0)));
}

TEST_F(RamPortTest, DualClocks) {
  CDB_ATOM_NODE* atom = pelgar("dual");
  flags(atom, CDB_RAM_PORT_A, {CDB_RAM_BIDIR_DUAL_PORT});
  flags(atom, CDB_RAM_PORT_B, {CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_INPUT_CLOCK1});
  wire(clk, atom, DB_CLOCK0);
  wire(clk, atom, DB_CLOCK1);
  EXPECT_TRUE(CUT_RAM_UTIL::is_dual_port_ram_using_dual_clocks(atom));  // same non-global source
  atom->get_input_term_by_type(DB_CLOCK0)->set_global(true);
  atom->get_input_term_by_type(DB_CLOCK1)->set_global(true);
  EXPECT_FALSE(CUT_RAM_UTIL::is_dual_port_ram_using_dual_clocks(atom));  // one global signal
  flags(atom, CDB_RAM_PORT_A, {CDB_RAM_SINGLE_PORT});
  EXPECT_EQ(internal_error_of([&] { CUT_RAM_UTIL::is_dual_port_ram_using_dual_clocks(atom); }), "Not a Dual Port RAM");
}

TEST_F(RamPortTest, RewiringOfTheVelmoraPasses) {
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_PELGAR));
  // A free input slot takes the created enable.
  std::vector<CDB_IPORT_SLOT> in = ram_test::ram_inputs(false);
  in.push_back({static_cast<DB_INPUT_PORT_TYPE>(CDB_ATOM_ITERM::kEmptyPort), 0});
  CDB_ATOM_NODE* atom = builder().atom(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "vl", in, ram_test::ram_outputs());
  flags(atom, CDB_RAM_PORT_A, {CDB_RAM_SINGLE_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_INPUT_ENA0, CDB_RAM_CORE_ENA0});
  flags(atom, CDB_RAM_PORT_B, {});
  wire(clk, atom, DB_CLOCK0);
  wire(ena, atom, DB_IPORT_CLOCK_ENABLE0);
  EXPECT_TRUE(cut_rewire_enable_for_vl3_rams(atom));
  const CDB_ATOM_ITERM* made = atom->get_input_term_by_type(DB_IPORT_CLOCK_ENABLE2);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->get_source(), atom->get_input_term_by_type(DB_IPORT_CLOCK_ENABLE0)->get_source());
  EXPECT_TRUE(CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_A, CDB_RAM_INPUT_ENA2));
  EXPECT_TRUE(CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_A, CDB_RAM_CORE_ENA2));
  EXPECT_FALSE(CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_A, CDB_RAM_INPUT_ENA0));
  EXPECT_FALSE(cut_rewire_enable_for_vl3_rams(atom));  // a second run changes nothing
}

// An atom without a free input slot grows the enable it needs; the grown atom saves and loads with
// the new input where the rewiring put it.
TEST_F(RamPortTest, RewiringGrowsAFullAtom) {
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_PELGAR));
  struct CASE {
    const char* what;
    bool vl3;
    bool wire_enable;  // clock_enable_0 driven and both enables on it; else both enables none
  };
  for (const CASE& c : {CASE{"Velmora IV, enable copied", false, true}, CASE{"Velmora III, enable copied", true, true},
                        CASE{"Velmora IV, no enable: VCC", false, false},
                        CASE{"Velmora III, no enable: VCC", true, false}}) {
    SCOPED_TRACE(c.what);
    CDB_ATOM_NODE* full = pelgar(std::string("full_") + (c.vl3 ? "3" : "4") + (c.wire_enable ? "e" : "n"));
    const unsigned slots = full->iterm_slot_count();
    if (c.wire_enable) {
      flags(full, CDB_RAM_PORT_A, {CDB_RAM_SINGLE_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_INPUT_ENA0, CDB_RAM_CORE_ENA0});
      wire(ena, full, DB_IPORT_CLOCK_ENABLE0);
      CDB_ATOM_ITERM* enable = full->get_input_term_by_type(DB_IPORT_CLOCK_ENABLE0);
      enable->set_inverted(true);
      enable->set_delay_chain(8, 2, true);
      enable->set_delay_chain(5, 1);
    } else {
      flags(full, CDB_RAM_PORT_A, {CDB_RAM_SINGLE_PORT, CDB_RAM_REG_ADDRESS});
    }
    flags(full, CDB_RAM_PORT_B, {});
    wire(clk, full, DB_CLOCK0);
    EXPECT_TRUE(c.vl3 ? cut_rewire_enable_for_vl3_rams(full) : cut_rewire_enable_for_vl4_rams(full));
    ASSERT_EQ(full->iterm_slot_count(), slots + 1);
    const CDB_ATOM_ITERM* made = full->get_input_term_by_type(DB_IPORT_CLOCK_ENABLE2);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made, full->iterm_slot(slots));
    EXPECT_EQ(made->get_my_node(), full);
    if (c.wire_enable) {
      EXPECT_EQ(made->get_source(), full->get_input_term_by_type(DB_IPORT_CLOCK_ENABLE0)->get_source());
      EXPECT_TRUE(made->is_inverted());  // the settings of the input it was made from
      EXPECT_EQ(made->get_delay_chains(), (std::vector<std::pair<int, int>>{{5, 1}, {8, 2}}));
      EXPECT_TRUE(made->has_user_delay_chain(8));
      EXPECT_FALSE(made->has_user_delay_chain(5));
      EXPECT_TRUE(CUT_RAM_UTIL::ram_mode_is(full, CDB_RAM_PORT_A, CDB_RAM_CORE_ENA2));
      EXPECT_FALSE(CUT_RAM_UTIL::ram_mode_is(full, CDB_RAM_PORT_A, CDB_RAM_INPUT_ENA0));
    } else {
      EXPECT_TRUE(made->is_vcc());
    }
    EXPECT_TRUE(CUT_RAM_UTIL::ram_mode_is(full, CDB_RAM_PORT_A, CDB_RAM_INPUT_ENA2));
    EXPECT_FALSE(c.vl3 ? cut_rewire_enable_for_vl3_rams(full) : cut_rewire_enable_for_vl4_rams(full));
    EXPECT_EQ(full->iterm_slot_count(), slots + 1);  // a second run makes nothing more
  }
  std::string problem;
  ASSERT_TRUE(builder().netlist().verify(&problem)) << problem;

  const std::string text = platform::cdb_netlist_to_json(builder().netlist());
  std::unique_ptr<CDB_ATOM_NETLIST> back;
  std::string error;
  ASSERT_TRUE(platform::cdb_netlist_from_json(text, "grown.json", &back, &error)) << error;
  EXPECT_EQ(platform::cdb_netlist_to_json(*back), text);
  const CDB_ATOM_NODE* loaded = nullptr;
  for (const CDB_ATOM_NODE* a : back->raw_nodes()) {
    if (a->get_name() == "full_4e") loaded = a;
  }
  ASSERT_NE(loaded, nullptr);
  const CDB_ATOM_ITERM* made = loaded->get_input_term_by_type(DB_IPORT_CLOCK_ENABLE2);
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made->get_source(), nullptr);
  EXPECT_EQ(made->get_source()->get_my_node()->get_name(), "ena_src");
  EXPECT_EQ(made->get_source(), loaded->get_input_term_by_type(DB_IPORT_CLOCK_ENABLE0)->get_source());
  EXPECT_TRUE(CUT_RAM_UTIL::ram_mode_is(loaded, CDB_RAM_PORT_A, CDB_RAM_INPUT_ENA2));
  // The loaded atom is as rewired: running the pass again changes nothing.
  EXPECT_FALSE(cut_rewire_enable_for_vl4_rams(const_cast<CDB_ATOM_NODE*>(loaded)));
}

// A core enable on clock_enable_2 with no input enable: the Velmora IV pass leaves it, the Velmora
// III pass moves it to clock_enable_0, which a full atom without that input grows.
TEST_F(RamPortTest, CoreEnableMovesToAGrownClockEnable0) {
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_PELGAR));
  std::vector<CDB_IPORT_SLOT> in;
  for (const CDB_IPORT_SLOT& slot : ram_test::ram_inputs(true)) {
    if (slot.port != DB_IPORT_CLOCK_ENABLE0) in.push_back(slot);
  }
  CDB_ATOM_NODE* atom = builder().atom(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "core2", in, ram_test::ram_outputs());
  flags(atom, CDB_RAM_PORT_A, {CDB_RAM_SINGLE_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_CORE_ENA2});
  flags(atom, CDB_RAM_PORT_B, {});
  wire(clk, atom, DB_CLOCK0);
  wire(ena, atom, DB_IPORT_CLOCK_ENABLE2);
  EXPECT_FALSE(cut_rewire_enable_for_vl4_rams(atom));
  EXPECT_EQ(atom->get_input_term_by_type(DB_IPORT_CLOCK_ENABLE0), nullptr);
  EXPECT_TRUE(cut_rewire_enable_for_vl3_rams(atom));
  const CDB_ATOM_ITERM* made = atom->get_input_term_by_type(DB_IPORT_CLOCK_ENABLE0);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->is_added_later());
  ASSERT_NE(made->get_source(), nullptr);
  EXPECT_EQ(made->get_source()->get_my_node(), ena);
  EXPECT_EQ(atom->get_input_term_by_type(DB_IPORT_CLOCK_ENABLE2)->get_source(), nullptr);
  EXPECT_EQ(CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_A),
            (CDB_RAM_FLAG_SET{CDB_RAM_SINGLE_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_INPUT_ENA2, CDB_RAM_CORE_ENA0}));
  EXPECT_FALSE(cut_rewire_enable_for_vl3_rams(atom));
  std::string problem;
  EXPECT_TRUE(builder().netlist().verify(&problem)) << problem;
}

TEST_F(RamPortTest, RewiringRefusesDisagreeingPorts) {
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_PELGAR));
  CDB_ATOM_NODE* atom = pelgar("disagree");
  flags(atom, CDB_RAM_PORT_A, {CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS});
  flags(atom, CDB_RAM_PORT_B, {CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_INPUT_CE_BYPASS});
  wire(ena, atom, DB_IPORT_CLOCK_ENABLE0);
  EXPECT_EQ(internal_error_of([&] { cut_rewire_enable_for_vl3_rams(atom); }),
            "clk0_input_enable == CUT_RAM_UTIL::get_physical_port_clock_enable(atom, DB_PORT_B_ADDRESS)");
}

}  // namespace
