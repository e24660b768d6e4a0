// Physical clock, clock-enable and clear ports of RAM registers, the observable outputs, the clock
// checks and the clock-enable rewiring.
#include <gtest/gtest.h>

#include "platform/base/cfg_switches.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "test_cut_ram_fixture.h"
#include "tests/support/device_fixtures.h"

namespace {

using ram_test::internal_error_of;
using ram_test::RamTest;

// The sentinel the tests expect where an input has no clock, enable or clear. It is the value
// dsym_get_max_enum gives for the port type, cast back to the enum so that EXPECT_EQ can compare
// it with a query's answer.
DB_INPUT_PORT_TYPE none() { return static_cast<DB_INPUT_PORT_TYPE>(dsym_get_max_enum<DB_INPUT_PORT_TYPE>()); }

// A small Pelgar device read from a text (the shipped devices take seconds to load), with or
// without the datum that puts the write- and read-enable registers on the core clock enable.
std::unique_ptr<DEV_DEVICE> small_pelgar(bool enables_on_core) {
  // The raw string is split in two so that a bare true or false can be joined in as a JSON
  // boolean; with quotes around it the datum would be a string.
  const std::string text = std::string(R"({"format": "korvan-device", "version": 1, "family": "PELGAR", "device": "CE1",
"basic": {"bool": {"RAM_ENABLES_ON_CORE_CLOCK_ENABLE": )") +
                           (enables_on_core ? "true" : "false") + R"(}},
"elements": [{"element": "LAB", "int": {"COUNT": 4}}]}
)";
  std::string error;
  // On failure the reason arrives in error and the null pointer is passed on to the caller. An
  // ASSERT cannot be used in a function that returns a value, so a caller has to check the result
  // itself before using it.
  auto device = platform::test::one_part_device("PELGAR", "CE1", 9611, text, &error);
  EXPECT_NE(device, nullptr) << error;
  return device;
}

// Gives each test three driver cells and a short way to connect them. GoogleTest builds a new
// fixture object for every test, so terminals wired or flags set in one test are not seen by the
// next.
class RamPortTest : public RamTest {
 protected:
  // The two clock sources are separate cells, so a test can tell two different clock signals from
  // one signal wired to two clock inputs.
  void SetUp() override {
    clk = lut("clk_src");
    clk2 = lut("clk2_src");
    ena = lut("ena_src");
  }
  // Takes the driver's combinational output, which suits the lut cells made in SetUp. A register
  // has to be wired through builder() with DB_REG_OUT instead, as the ff cell in M20kClockSources
  // is.
  void wire(CDB_ATOM_NODE* from, CDB_ATOM_NODE* to, DB_INPUT_PORT_TYPE port) {
    builder().wire(from, DB_COMB_OUT, to, port);
  }
  // Plain pointers to cells made through the fixture; the tests only wire them and never delete
  // them.
  CDB_ATOM_NODE* clk = nullptr;
  CDB_ATOM_NODE* clk2 = nullptr;
  CDB_ATOM_NODE* ena = nullptr;
};

// With only the mode flag set, neither the address nor the data output is registered, so there is
// nothing to clock. The queries answer with the sentinel rather than a default such as DB_CLOCK0.
TEST_F(RamPortTest, NoRegistersNoPorts) {
  CDB_ATOM_NODE* atom = pelgar("plain");
  flags(atom, CDB_RAM_PORT_BOTH, {CDB_RAM_SINGLE_PORT});
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock(atom, DB_PORT_A_ADDRESS), none());
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock(atom, DB_PORT_A_DATA_OUT), none());
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock_enable(atom, DB_PORT_A_DATA_OUT), none());
  // A null atom is a permitted argument and also gets the sentinel.
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock(nullptr, DB_PORT_A_ADDRESS), none());
}

// Each row: port-A flags, whether clock_enable_1 is driven, the input asked, expected clock and
// enable. Single-port RAMs decode only port A, so port-B inputs have none.
TEST_F(RamPortTest, ClocksAndEnablesOfTwoEnableAtoms) {
  // The typical part becomes the current device while this object lives. ASSERT follows because
  // the rows below mean nothing without a Pelgar device.
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_PELGAR));
  ASSERT_NE(device.get(), nullptr);
  struct ROW {
    std::vector<CDB_RAM_FLAG_ENUM> a_flags;
    bool ena1_driven;
    DB_INPUT_PORT_TYPE port;
    DB_INPUT_PORT_TYPE clock;
    DB_INPUT_PORT_TYPE enable;
  };
  // The first three rows ask the same input on clock_1: with clock_enable_1 driven the answer is
  // DB_IPORT_CLOCK_ENABLE1, while a bypass flag or an undriven enable gives none. In the fourth
  // row the register is on clock_0, so the driven clock_enable_1 does not count and the enable is
  // none. The last row asks about a clock input, which is not a registered input and so has
  // neither.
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
    // A new atom for each row, since flags and wires left from an earlier row would change the
    // answers. The index keeps the names distinct.
    CDB_ATOM_NODE* atom = pelgar("p" + std::to_string(i));
    // Both ports start from an empty flag set, so that the row's flags are the only ones in force.
    CUT_RAM_UTIL::copy_ram_mode(atom, CDB_RAM_PORT_A, CDB_RAM_FLAG_SET{});
    CUT_RAM_UTIL::copy_ram_mode(atom, CDB_RAM_PORT_B, CDB_RAM_FLAG_SET{});
    for (CDB_RAM_FLAG_ENUM f : row.a_flags) CUT_RAM_UTIL::set_ram_mode(atom, CDB_RAM_PORT_A, f);
    // clock_enable_0 is not wired by any row, which is why a register on clock_0 is expected to
    // have no enable.
    if (row.ena1_driven) wire(ena, atom, DB_IPORT_CLOCK_ENABLE1);
    EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock(atom, row.port), row.clock) << i;
    EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock_enable(atom, row.port), row.enable) << i;
  }
}

// With four enables the enable follows only the enable flags, whatever the clock.
TEST_F(RamPortTest, FourEnablesFollowFlags) {
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_PELGAR));
  // The second argument asks for the atom with four clock enables, the layout in which flags name
  // the enable directly.
  CDB_ATOM_NODE* atom = pelgar("four", true);
  // Input, core and output are given three different enables (2, 3 and 1), so an answer taken from
  // the wrong group of flags would show. The test wires no enable at all: on this layout the
  // answers come from the flags, not from what is driven.
  flags(atom, CDB_RAM_PORT_A,
        {CDB_RAM_SINGLE_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_INPUT_CLOCK1, CDB_RAM_INPUT_ENA2, CDB_RAM_CORE_ENA3,
         CDB_RAM_REG_DATA_OUT, CDB_RAM_OUTPUT_ENA1});
  // The input registers run on clock_1 but their enable is clock_enable_2. On a two-enable atom
  // the same clock would have led to clock_enable_1.
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock_enable(atom, DB_PORT_A_ADDRESS), DB_IPORT_CLOCK_ENABLE2);
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_core_clock_enable(atom, CDB_RAM_PORT_A), DB_IPORT_CLOCK_ENABLE3);
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock_enable(atom, DB_PORT_A_DATA_OUT), DB_IPORT_CLOCK_ENABLE1);
}

// Alternate-block atoms put port B's clock-0 registers on alt_clock_0.
TEST_F(RamPortTest, AlternateClocks) {
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_PELGAR));
  // The alternate inputs are passed as extra slots, each a port and an index, because the test
  // wires alt_clock_0 below.
  CDB_ATOM_NODE* atom = ram(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "alt", false,
                            {{DB_ALT_CLOCK0, 0}, {DB_ALT_CLOCK_ENABLE0, 0}});
  // The alternate clocks are expected only after the atom is given this block type; flags and
  // wires alone do not ask for them.
  CUT_RAM_UTIL::set_target_block_type(atom, k_cdb_ram_alternate_block_type);
  wire(clk, atom, DB_ALT_CLOCK0);
  // The wire goes to the ordinary clock_enable_0, and alt_clock_enable_0 stays unconnected. Port
  // B's enable is still expected as the alternate one.
  wire(ena, atom, DB_IPORT_CLOCK_ENABLE0);
  flags(atom, CDB_RAM_PORT_A, {CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS});
  flags(atom, CDB_RAM_PORT_B, {CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS});
  // Both ports carry the same flags, so the different answers come from the port side alone: clock
  // 0 means clock_0 for port A and alt_clock_0 for port B.
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock(atom, DB_PORT_A_ADDRESS), DB_CLOCK0);
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock(atom, DB_PORT_B_ADDRESS), DB_ALT_CLOCK0);
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock_enable(atom, DB_PORT_B_ADDRESS), DB_ALT_CLOCK_ENABLE0);
  // An unregistered output has no clock on alternate clocks either.
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock(atom, DB_PORT_A_DATA_OUT), none());
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock(atom, DB_PORT_B_DATA_OUT), none());
  // Registers on clock_1: port A's of a dual-port block on alt_clock_1, port B's on clock_1.
  wire(ena, atom, DB_IPORT_CLOCK_ENABLE1);
  // The same atom gets new flags. The clock-1 flag turns the mapping round: now port A is sent to
  // the alternate input and port B keeps the ordinary one.
  flags(atom, CDB_RAM_PORT_A, {CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_INPUT_CLOCK1});
  flags(atom, CDB_RAM_PORT_B, {CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_INPUT_CLOCK1});
  // The extra slots above do not include alt_clock_1. The query returns a port type, not a
  // terminal, so a caller still has to look the terminal up and check for null.
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock(atom, DB_PORT_A_ADDRESS), DB_ALT_CLOCK1);
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock_enable(atom, DB_PORT_A_ADDRESS), DB_ALT_CLOCK_ENABLE1);
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock(atom, DB_PORT_B_ADDRESS), DB_CLOCK1);
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock_enable(atom, DB_PORT_B_ADDRESS), DB_IPORT_CLOCK_ENABLE1);
}

// Alternate-block atoms whose input and output enables are bypassed differently (on one port): each
// register's clock is chosen so that the differing enable sits on a clock of its own.
TEST_F(RamPortTest, BypassMismatchClocks) {
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_PELGAR));
  // The vectors a and b hold each port's flags. The four port types are the clocks expected for
  // port A's input and output registers, then port B's; n stands where that register is absent.
  struct ROW {
    const char* what;
    std::vector<CDB_RAM_FLAG_ENUM> a, b;
    DB_INPUT_PORT_TYPE a_in, a_out, b_in, b_out;
  };
  const DB_INPUT_PORT_TYPE n = none();
  // In the first row port A bypasses the input enable but not the output enable, and both
  // registers ask for clock_0. One clock cannot serve both, so the input stays on DB_CLOCK0 and
  // the output goes to DB_ALT_CLOCK1. The single-port row moves the output to DB_CLOCK1 instead.
  // When port B on clock_1 has differing enables its input moves to DB_ALT_CLOCK0 and its output
  // stays on DB_CLOCK1; when they agree, both stay on DB_CLOCK1.
  const std::vector<ROW> rows = {
      {"port A: input enable bypassed, output on clock_0",
       {CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_REG_DATA_OUT, CDB_RAM_INPUT_CE_BYPASS},
       {CDB_RAM_DUAL_PORT},
       DB_CLOCK0,
       DB_ALT_CLOCK1,
       n,
       n},
      {"single port: the output goes to clock_1",
       {CDB_RAM_SINGLE_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_REG_DATA_OUT, CDB_RAM_INPUT_CE_BYPASS},
       {},
       DB_CLOCK0,
       DB_CLOCK1,
       n,
       n},
      {"port A bypasses both, port B one: port A's output stays on clock_0",
       {CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_REG_DATA_OUT, CDB_RAM_INPUT_CE_BYPASS,
        CDB_RAM_OUTPUT_CE_BYPASS},
       {CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_OUTPUT_CE_BYPASS},
       DB_CLOCK0,
       DB_CLOCK0,
       DB_ALT_CLOCK0,
       n},
      {"port A's output on clock_1",
       {CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_REG_DATA_OUT, CDB_RAM_OUTPUT_CLOCK1,
        CDB_RAM_INPUT_CE_BYPASS},
       {CDB_RAM_DUAL_PORT},
       DB_CLOCK0,
       DB_ALT_CLOCK1,
       n,
       n},
      {"port B on clock_1, its enables differ",
       {CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS},
       {CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_INPUT_CLOCK1, CDB_RAM_REG_DATA_OUT,
        CDB_RAM_OUTPUT_CLOCK1, CDB_RAM_INPUT_CE_BYPASS},
       DB_CLOCK0,
       n,
       DB_ALT_CLOCK0,
       DB_CLOCK1},
      {"port B on clock_1, its enables agree",
       {CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_INPUT_CE_BYPASS},
       {CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_INPUT_CLOCK1, CDB_RAM_REG_DATA_OUT,
        CDB_RAM_OUTPUT_CLOCK1},
       DB_CLOCK0,
       n,
       DB_CLOCK1,
       DB_CLOCK1},
      {"port B on clock_0, its enables agree",
       {CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_INPUT_CE_BYPASS},
       {CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_REG_DATA_OUT},
       DB_CLOCK0,
       n,
       DB_ALT_CLOCK0,
       DB_ALT_CLOCK0},
      {"port B on clock_0, its enables differ",
       {CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS},
       {CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_REG_DATA_OUT, CDB_RAM_INPUT_CE_BYPASS},
       DB_CLOCK0,
       n,
       DB_ALT_CLOCK0,
       DB_CLOCK1},
      {"port B's inputs on clock_1, its output on clock_0",
       {CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_INPUT_CE_BYPASS},
       {CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_INPUT_CLOCK1, CDB_RAM_REG_DATA_OUT},
       DB_CLOCK0,
       n,
       DB_CLOCK1,
       DB_ALT_CLOCK0},
  };
  // The loop must take each row by reference: the index is worked out from the row's address, and
  // the address of a copy would give a meaningless number.
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    CDB_ATOM_NODE* atom = ram(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "bm" + std::to_string(&row - rows.data()),
                              false, {{DB_ALT_CLOCK0, 0}});
    CUT_RAM_UTIL::set_target_block_type(atom, k_cdb_ram_alternate_block_type);
    // alt_clock_0 gets a signal of its own, while clock_0 and clock_1 share one. The expected
    // ports therefore cannot be told apart by signal, only by the choice the query makes.
    wire(clk2, atom, DB_ALT_CLOCK0);
    wire(clk, atom, DB_CLOCK0);
    wire(clk, atom, DB_CLOCK1);
    // Both enables are driven, so a difference between input and output can come only from the
    // bypass flags.
    wire(ena, atom, DB_IPORT_CLOCK_ENABLE0);
    wire(ena, atom, DB_IPORT_CLOCK_ENABLE1);
    // Each set is built in full and then copied over the port's mode, so no flag from the atom's
    // creation is mixed with the row's.
    CDB_RAM_FLAG_SET a, b;
    for (CDB_RAM_FLAG_ENUM f : row.a) a.set(f);
    for (CDB_RAM_FLAG_ENUM f : row.b) b.set(f);
    CUT_RAM_UTIL::copy_ram_mode(atom, CDB_RAM_PORT_A, a);
    CUT_RAM_UTIL::copy_ram_mode(atom, CDB_RAM_PORT_B, b);
    EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock(atom, DB_PORT_A_ADDRESS), row.a_in);
    EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock(atom, DB_PORT_A_DATA_OUT), row.a_out);
    EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock(atom, DB_PORT_B_ADDRESS), row.b_in);
    EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock(atom, DB_PORT_B_DATA_OUT), row.b_out);
    // A block type other than the alternate or the automatic one has no such clocks.
    CUT_RAM_UTIL::set_block_type(atom, CDB_RAM_BLOCK_TYPE_MEDIUM);
    // Every row registers port A's address and was given DB_CLOCK0 above. After the change of
    // block type the same atom answers none, so the block type is looked at on each query and not
    // remembered.
    EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock(atom, DB_PORT_A_ADDRESS), n);
  }
}

// The enable mapping of Halvrin blocks: port A's input registers on clock_0 with clock_enable_0,
// port B's on clock_1 (or clock_0) when clock_enable_1 is in use.
TEST_F(RamPortTest, HalvrinEnableMapping) {
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_HALVRIN));
  ASSERT_NE(device.get(), nullptr);
  // The booleans say which of the two enables gets a driver, separately from the flags, because
  // the mapping depends on both.
  struct ROW {
    const char* what;
    std::vector<CDB_RAM_FLAG_ENUM> a, b;
    bool ena0, ena1;  // driven
    DB_INPUT_PORT_TYPE port;
    DB_INPUT_PORT_TYPE enable;
  };
  // Port A needs a register, its enable flag and a driven clock_enable_0; the rows take these away
  // one at a time and each gives none. For port B the condition is clock_enable_1 being driven,
  // even where the answer is the other enable: on clock_0 with the ENA0 flag, ena0 false and ena1
  // true give DB_IPORT_CLOCK_ENABLE0, while ena0 true and ena1 false give none. On clock_1 the
  // ENA0 flag does not match the clock and gives none.
  const std::vector<ROW> rows = {
      {"port A with clock_enable_0",
       {CDB_RAM_REG_INPUT, CDB_RAM_INPUT_ENA0},
       {},
       true,
       false,
       DB_PORT_A_ADDRESS,
       DB_IPORT_CLOCK_ENABLE0},
      {"port A without its enable flag", {CDB_RAM_REG_INPUT}, {}, true, false, DB_PORT_A_ADDRESS, none()},
      {"port A with clock_enable_0 undriven",
       {CDB_RAM_REG_INPUT, CDB_RAM_INPUT_ENA0},
       {},
       false,
       true,
       DB_PORT_A_DATA_IN,
       none()},
      {"port A without registers", {CDB_RAM_INPUT_ENA0}, {}, true, true, DB_PORT_A_ADDRESS, none()},
      {"port B on clock_1 with clock_enable_1",
       {},
       {CDB_RAM_REG_INPUT, CDB_RAM_INPUT_CLOCK1_ALT, CDB_RAM_INPUT_ENA1},
       false,
       true,
       DB_PORT_B_ADDRESS,
       DB_IPORT_CLOCK_ENABLE1},
      {"port B on clock_1 with the clock_0 enable flag",
       {},
       {CDB_RAM_REG_INPUT, CDB_RAM_INPUT_CLOCK1_ALT, CDB_RAM_INPUT_ENA0},
       true,
       true,
       DB_PORT_B_ADDRESS,
       none()},
      {"port B on clock_0 with the clock_0 enable flag",
       {},
       {CDB_RAM_REG_INPUT, CDB_RAM_INPUT_ENA0},
       false,
       true,
       DB_PORT_B_DATA_IN,
       DB_IPORT_CLOCK_ENABLE0},
      {"port B on clock_0, clock_enable_1 undriven",
       {},
       {CDB_RAM_REG_INPUT, CDB_RAM_INPUT_ENA0},
       true,
       false,
       DB_PORT_B_DATA_IN,
       none()},
      {"port B inputs for port A's registers",
       {CDB_RAM_REG_INPUT, CDB_RAM_INPUT_ENA0},
       {},
       true,
       true,
       DB_PORT_B_ADDRESS,
       none()},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    CDB_ATOM_NODE* atom = halvrin("hv" + std::to_string(&row - rows.data()));
    // Both ports start as dual-port, so a row's list holds only the register, clock and enable
    // flags under test.
    CDB_RAM_FLAG_SET a{CDB_RAM_DUAL_PORT}, b{CDB_RAM_DUAL_PORT};
    for (CDB_RAM_FLAG_ENUM f : row.a) a.set(f);
    for (CDB_RAM_FLAG_ENUM f : row.b) b.set(f);
    CUT_RAM_UTIL::copy_ram_mode(atom, CDB_RAM_PORT_A, a);
    CUT_RAM_UTIL::copy_ram_mode(atom, CDB_RAM_PORT_B, b);
    // An enable the row marks as undriven keeps its terminal without a source from this test,
    // which is the case the mapping has to tell apart.
    if (row.ena0) wire(ena, atom, DB_IPORT_CLOCK_ENABLE0);
    if (row.ena1) wire(ena, atom, DB_IPORT_CLOCK_ENABLE1);
    // Halvrin blocks are asked through a query of their own, not through the
    // get_physical_port_clock_enable used for the Pelgar atoms.
    EXPECT_EQ(CUT_RAM_UTIL::get_hv_physical_port_clock_enable(atom, row.port), row.enable);
  }
}

// A clear is found from the flags of the port that is asked: the flag for that input says whether
// there is one, and its _CLR1 partner selects clear_1 over clear_0. Outputs follow a different
// rule, which also depends on the device family.
TEST_F(RamPortTest, Clears) {
  CDB_ATOM_NODE* atom = pelgar("clr");
  // The address has the clear flag and its _CLR1 partner, so it gives DB_CLEAR1; the write enable
  // has only the clear flag, so it gives DB_CLEAR0.
  flags(atom, CDB_RAM_PORT_A,
        {CDB_RAM_DUAL_PORT, CDB_RAM_CLEAR_ADDRESS, CDB_RAM_CLEAR_ADDRESS_CLR1, CDB_RAM_CLEAR_WE, CDB_RAM_SCLEAR_DATA_OUT});
  flags(atom, CDB_RAM_PORT_B, {CDB_RAM_DUAL_PORT, CDB_RAM_CLEAR_WE_RE, CDB_RAM_CLEAR_DATA_OUT});
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clear(atom, DB_PORT_A_ADDRESS), DB_CLEAR1);
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clear(atom, DB_PORT_A_WRITE_ENABLE), DB_CLEAR0);
  // CDB_RAM_CLEAR_WE covers port A's write enable alone, so the read enable has no clear. On port
  // B the combined CDB_RAM_CLEAR_WE_RE flag covers the read enable too.
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clear(atom, DB_PORT_A_READ_ENABLE), none());
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clear(atom, DB_PORT_B_READ_ENABLE), DB_CLEAR0);
  // Pelgar output clears are synchronous or asynchronous inputs of their own.
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clear(atom, DB_PORT_A_DATA_OUT), DB_IPORT_SCLEAR);
  // This is DB_CLEAR, a different port type from the DB_CLEAR0 expected for the input registers.
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clear(atom, DB_PORT_B_DATA_OUT), DB_CLEAR);
  // An output clear belongs to one side, so asking for both at once is an internal error rather
  // than the sentinel.
  EXPECT_EQ(internal_error_of([&] { CUT_RAM_UTIL::get_physical_output_port_clear(atom, CDB_RAM_PORT_BOTH); }),
            "unknown port side of ram");
  {
    // The Dravon form: clear_0 / clear_1 by the _CLR1 flag.
    platform::CGA_SCOPED_FAMILY dravon(DEV_FAMILY_DRAVON);
    // The family holds until the closing brace. Port B's CDB_RAM_CLEAR_DATA_OUT, which gave
    // DB_CLEAR above, now gives DB_CLEAR0, while port A has only the synchronous flag and so has
    // no clear in this form.
    EXPECT_EQ(CUT_RAM_UTIL::get_physical_output_port_clear(atom, CDB_RAM_PORT_B), DB_CLEAR0);
    EXPECT_EQ(CUT_RAM_UTIL::get_physical_output_port_clear(atom, CDB_RAM_PORT_A), none());
  }
}

// Each registered input's clear, read from its own port's flags: clear_0, or clear_1 with the
// clear-1 flag; a port-B input only on a dual-port block.
TEST_F(RamPortTest, ClearOfEachInput) {
  // The mode stands apart from the flag lists because it is put on both ports, while a and b go to
  // one port each.
  struct ROW {
    DB_INPUT_PORT_TYPE port;
    CDB_RAM_FLAG_ENUM mode;
    std::vector<CDB_RAM_FLAG_ENUM> a, b;
    DB_INPUT_PORT_TYPE clear;
  };
  // Several rows set a flag that must not count. A clear flag on the other port gives none, as
  // does CDB_RAM_CLEAR_WE for port B's write enable, which listens to CDB_RAM_CLEAR_WE_RE. Port
  // A's read enable and address stall have no clear whatever is set. The last three rows ask the
  // same port-B address with the same flag: the bidirectional dual-port mode gives DB_CLEAR0, the
  // single-port and quad-port modes give none.
  const std::vector<ROW> rows = {
      {DB_PORT_A_DATA_IN, CDB_RAM_DUAL_PORT, {CDB_RAM_CLEAR_DATA_IN}, {}, DB_CLEAR0},
      {DB_PORT_A_DATA_IN,
       CDB_RAM_DUAL_PORT,
       {CDB_RAM_CLEAR_DATA_IN, CDB_RAM_CLEAR_DATA_IN_CLR1},
       {},
       DB_CLEAR1},
      {DB_PORT_A_DATA_IN, CDB_RAM_DUAL_PORT, {}, {CDB_RAM_CLEAR_DATA_IN}, none()},
      {DB_PORT_A_WRITE_ENABLE, CDB_RAM_DUAL_PORT, {CDB_RAM_CLEAR_WE, CDB_RAM_CLEAR_WE_CLR1}, {}, DB_CLEAR1},
      {DB_PORT_A_ADDRESS, CDB_RAM_DUAL_PORT, {CDB_RAM_CLEAR_ADDRESS}, {}, DB_CLEAR0},
      {DB_PORT_A_BYTE_MASK,
       CDB_RAM_DUAL_PORT,
       {CDB_RAM_CLEAR_BYTE_ENA, CDB_RAM_CLEAR_BYTE_ENA_CLR1},
       {},
       DB_CLEAR1},
      {DB_PORT_A_BYTE_MASK, CDB_RAM_DUAL_PORT, {CDB_RAM_CLEAR_BYTE_ENA}, {}, DB_CLEAR0},
      {DB_PORT_A_READ_ENABLE,
       CDB_RAM_DUAL_PORT,
       {CDB_RAM_CLEAR_WE, CDB_RAM_CLEAR_WE_RE, CDB_RAM_CLEAR_ADDRESS},
       {},
       none()},
      {DB_PORT_A_ADDRESS_STALL, CDB_RAM_DUAL_PORT, {CDB_RAM_CLEAR_ADDRESS}, {}, none()},
      {DB_PORT_B_DATA_IN, CDB_RAM_DUAL_PORT, {}, {CDB_RAM_CLEAR_DATA_IN}, DB_CLEAR0},
      {DB_PORT_B_DATA_IN, CDB_RAM_DUAL_PORT, {CDB_RAM_CLEAR_DATA_IN}, {}, none()},
      {DB_PORT_B_WRITE_ENABLE,
       CDB_RAM_DUAL_PORT,
       {},
       {CDB_RAM_CLEAR_WE_RE, CDB_RAM_CLEAR_WE_RE_CLR1},
       DB_CLEAR1},
      {DB_PORT_B_WRITE_ENABLE, CDB_RAM_DUAL_PORT, {}, {CDB_RAM_CLEAR_WE}, none()},
      {DB_PORT_B_READ_ENABLE,
       CDB_RAM_DUAL_PORT,
       {},
       {CDB_RAM_CLEAR_WE_RE, CDB_RAM_CLEAR_WE_RE_CLR1},
       DB_CLEAR1},
      {DB_PORT_B_ADDRESS, CDB_RAM_DUAL_PORT, {}, {CDB_RAM_CLEAR_ADDRESS}, DB_CLEAR0},
      {DB_PORT_B_ADDRESS,
       CDB_RAM_DUAL_PORT,
       {},
       {CDB_RAM_CLEAR_ADDRESS, CDB_RAM_CLEAR_ADDRESS_CLR1},
       DB_CLEAR1},
      {DB_PORT_B_BYTE_MASK, CDB_RAM_DUAL_PORT, {}, {CDB_RAM_CLEAR_BYTE_ENA}, DB_CLEAR0},
      {DB_PORT_B_ADDRESS, CDB_RAM_BIDIR_DUAL_PORT, {}, {CDB_RAM_CLEAR_ADDRESS}, DB_CLEAR0},
      {DB_PORT_B_ADDRESS, CDB_RAM_SINGLE_PORT, {}, {CDB_RAM_CLEAR_ADDRESS}, none()},
      {DB_PORT_B_ADDRESS, CDB_RAM_QUAD_PORT, {}, {CDB_RAM_CLEAR_ADDRESS}, none()},
  };
  for (const ROW& row : rows) {
    const size_t i = &row - rows.data();
    SCOPED_TRACE(i);
    CDB_ATOM_NODE* atom = pelgar("clr" + std::to_string(i));
    // Each set is seeded with the mode, since port B's answer depends on the block being dual-port
    // as well as on its clear flags.
    CDB_RAM_FLAG_SET a{row.mode}, b{row.mode};
    for (CDB_RAM_FLAG_ENUM f : row.a) a.set(f);
    for (CDB_RAM_FLAG_ENUM f : row.b) b.set(f);
    CUT_RAM_UTIL::copy_ram_mode(atom, CDB_RAM_PORT_A, a);
    CUT_RAM_UTIL::copy_ram_mode(atom, CDB_RAM_PORT_B, b);
    EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clear(atom, row.port), row.clear);
  }
}

// An alternate-block atom clears port B's registers through alt_clear_0 and alt_clear_1 when one of
// them is connected; port A keeps clear_0 and clear_1, and no block type has ACLR or SCLR there.
TEST_F(RamPortTest, AlternateClears) {
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_PELGAR));
  // The atom has both alternate clear inputs from the start but no wire on either, so the block
  // type and the slots alone can be tested before the connection.
  CDB_ATOM_NODE* atom =
      ram(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "altclr", false, {{DB_ALT_CLEAR0, 0}, {DB_ALT_CLEAR1, 0}});
  CUT_RAM_UTIL::set_target_block_type(atom, k_cdb_ram_alternate_block_type);
  flags(atom, CDB_RAM_PORT_A, {CDB_RAM_DUAL_PORT, CDB_RAM_CLEAR_ADDRESS, CDB_RAM_SCLEAR_DATA_OUT});
  flags(atom, CDB_RAM_PORT_B,
        {CDB_RAM_DUAL_PORT, CDB_RAM_CLEAR_ADDRESS, CDB_RAM_CLEAR_BYTE_ENA, CDB_RAM_CLEAR_BYTE_ENA_CLR1});
  // With neither alternate clear connected, port B still falls back to the ordinary clear_0.
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clear(atom, DB_PORT_B_ADDRESS), DB_CLEAR0);
  // One wire, on alt_clear_1, is enough to switch both. The address has no _CLR1 flag, so it now
  // answers DB_ALT_CLEAR0 although that input has no source, and the byte enable answers
  // DB_ALT_CLEAR1.
  wire(clk, atom, DB_ALT_CLEAR1);
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clear(atom, DB_PORT_B_ADDRESS), DB_ALT_CLEAR0);
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clear(atom, DB_PORT_B_BYTE_MASK), DB_ALT_CLEAR1);
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clear(atom, DB_PORT_A_ADDRESS), DB_CLEAR0);
  // Port A has the synchronous output clear flag, which gave DB_IPORT_SCLEAR on the ordinary block
  // in the Clears test; on the alternate block it gives none.
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clear(atom, DB_PORT_A_DATA_OUT), none());
}

// Every input of the port-A group takes port A's input clock, every input of the port-B group port
// B's; the ECC status output is port B's data output; other ports have none.
TEST_F(RamPortTest, EachPortOfAGroupTakesItsPortsClock) {
  CDB_ATOM_NODE* atom = pelgar("groups");
  // The clocks are crossed on purpose: port A has its inputs on clock_1 and its output on clock_0,
  // port B the reverse. A query that read the wrong port or the wrong direction would return the
  // other clock.
  flags(atom, CDB_RAM_PORT_A, {CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_INPUT_CLOCK1, CDB_RAM_REG_DATA_OUT});
  flags(atom, CDB_RAM_PORT_B, {CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_REG_DATA_OUT, CDB_RAM_OUTPUT_CLOCK1});
  // Only the address register flag is set, yet all six inputs are expected to have the clock: the
  // group is treated as registered together.
  for (DB_INPUT_PORT_TYPE port : {DB_PORT_A_DATA_IN, DB_PORT_A_ADDRESS, DB_PORT_A_BYTE_MASK, DB_PORT_A_WRITE_ENABLE,
                                  DB_PORT_A_READ_ENABLE, DB_PORT_A_ADDRESS_STALL}) {
    EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock(atom, port), DB_CLOCK1) << port;
  }
  for (DB_INPUT_PORT_TYPE port : {DB_PORT_B_DATA_IN, DB_PORT_B_ADDRESS, DB_PORT_B_BYTE_MASK, DB_PORT_B_WRITE_ENABLE,
                                  DB_PORT_B_READ_ENABLE, DB_PORT_B_ADDRESS_STALL}) {
    EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock(atom, port), DB_CLOCK0) << port;
  }
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock(atom, DB_PORT_A_DATA_OUT), DB_CLOCK0);
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock(atom, DB_PORT_B_DATA_OUT), DB_CLOCK1);
  // The answer matches port B's output clock; the input clock of port B would have been DB_CLOCK0.
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock(atom, DB_PORT_B_ECC_STATUS), DB_CLOCK1);
  // A clear is an input of the atom but in neither port's group, so it has no clock.
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock(atom, DB_CLEAR0), none());
}

// A device that puts the write- and read-enable registers on the core clock enable: those four
// inputs take the core enable of their port, every other input the input enable; a device without
// the datum gives the input enable to all.
TEST_F(RamPortTest, WriteAndReadEnablesOnTheCoreEnableWhereTheDeviceSaysSo) {
  CDB_ATOM_NODE* atom = pelgar("core_ena", true);
  // Each port has different input and core enables, and the two ports share none (2 and 3 against
  // 1 and 0), so each possible mix-up gives a wrong number.
  flags(atom, CDB_RAM_PORT_A, {CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_INPUT_ENA2, CDB_RAM_CORE_ENA3});
  flags(atom, CDB_RAM_PORT_B, {CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_INPUT_ENA1, CDB_RAM_CORE_ENA0});
  struct ROW {
    DB_INPUT_PORT_TYPE port;
    DB_INPUT_PORT_TYPE with_datum, without;
  };
  // For example, port A's write enable takes clock_enable_3 from CDB_RAM_CORE_ENA3 with the datum
  // and clock_enable_2 from CDB_RAM_INPUT_ENA2 without it. The data, address and byte mask rows
  // hold the same value twice because the datum must not touch them.
  const ROW rows[] = {
      {DB_PORT_A_WRITE_ENABLE, DB_IPORT_CLOCK_ENABLE3, DB_IPORT_CLOCK_ENABLE2},
      {DB_PORT_A_READ_ENABLE, DB_IPORT_CLOCK_ENABLE3, DB_IPORT_CLOCK_ENABLE2},
      {DB_PORT_A_DATA_IN, DB_IPORT_CLOCK_ENABLE2, DB_IPORT_CLOCK_ENABLE2},
      {DB_PORT_A_ADDRESS, DB_IPORT_CLOCK_ENABLE2, DB_IPORT_CLOCK_ENABLE2},
      {DB_PORT_B_WRITE_ENABLE, DB_IPORT_CLOCK_ENABLE0, DB_IPORT_CLOCK_ENABLE1},
      {DB_PORT_B_READ_ENABLE, DB_IPORT_CLOCK_ENABLE0, DB_IPORT_CLOCK_ENABLE1},
      {DB_PORT_B_BYTE_MASK, DB_IPORT_CLOCK_ENABLE1, DB_IPORT_CLOCK_ENABLE1},
  };
  // The same atom is asked under both devices, so nothing but the datum can account for a
  // different answer.
  for (const bool datum : {true, false}) {
    // The scope is one turn of the loop, so the first device stops being current before the second
    // is built in the next turn.
    platform::SCOPED_CURRENT_DEVICE device(small_pelgar(datum));
    // small_pelgar only records a failed load and still returns, so the loop has to stop here when
    // there is no device.
    ASSERT_NE(device.get(), nullptr);
    for (const ROW& row : rows) {
      EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock_enable(atom, row.port), datum ? row.with_datum : row.without)
          << row.port << (datum ? " with the datum" : " without it");
    }
  }
}

// The output enable of each data output, from its own port's flags on an atom with four enables.
TEST_F(RamPortTest, OutputEnableOfEachDataOutput) {
  CDB_ATOM_NODE* atom = pelgar("out_ena", true);
  flags(atom, CDB_RAM_PORT_A, {CDB_RAM_DUAL_PORT, CDB_RAM_REG_DATA_OUT});
  flags(atom, CDB_RAM_PORT_B, {CDB_RAM_DUAL_PORT, CDB_RAM_REG_DATA_OUT, CDB_RAM_OUTPUT_CLOCK1, CDB_RAM_OUTPUT_ENA1});
  // Port A's output is registered but names no output enable. It must not borrow port B's
  // clock_enable_1.
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock_enable(atom, DB_PORT_A_DATA_OUT), none());
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock_enable(atom, DB_PORT_B_DATA_OUT), DB_IPORT_CLOCK_ENABLE1);
  // The ECC status output has no flags of its own and follows port B's data output.
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock_enable(atom, DB_PORT_B_ECC_STATUS), DB_IPORT_CLOCK_ENABLE1);
  // With two output enable flags set at once, the lower number is the one reported.
  flags(atom, CDB_RAM_PORT_A, {CDB_RAM_DUAL_PORT, CDB_RAM_REG_DATA_OUT, CDB_RAM_OUTPUT_ENA0, CDB_RAM_OUTPUT_ENA1});
  EXPECT_EQ(CUT_RAM_UTIL::get_physical_port_clock_enable(atom, DB_PORT_A_DATA_OUT), DB_IPORT_CLOCK_ENABLE0);
}

// Each registered input maps to the output that shows the register's value, together with that
// output's name. The name comes back through the second argument, the port type as the result.
TEST_F(RamPortTest, ObservablePorts) {
  struct ROW {
    DB_INPUT_PORT_TYPE in;
    DB_OUTPUT_PORT_TYPE out;
    const char* name;
  };
  const ROW rows[] = {
      {DB_PORT_A_DATA_IN, DB_OPORT_PORTA_DATAIN_REG, "porta_datain_reg"},
      {DB_PORT_A_WRITE_ENABLE, DB_OPORT_PORTA_WE_REG, "porta_we_reg"},
      {DB_PORT_A_READ_ENABLE, DB_OPORT_PORTA_RE_REG, "porta_re_reg"},
      {DB_PORT_B_DATA_IN, DB_OPORT_PORTB_DATAIN_REG, "portb_datain_reg"},
      {DB_PORT_B_WRITE_ENABLE, DB_OPORT_PORTB_WE_REG, "portb_we_reg"},
      {DB_PORT_B_READ_ENABLE, DB_OPORT_PORTB_RE_REG, "portb_re_reg"},
      {DB_PORT_A_ADDRESS, DB_OPORT_PORTA_ADDRESS_REG, "porta_address_reg"},
      {DB_PORT_B_ADDRESS, DB_OPORT_PORTB_ADDRESS_REG, "portb_address_reg"},
      {DB_PORT_A_BYTE_MASK, DB_OPORT_PORTA_BYTENA_REG, "porta_bytena_reg"},
      {DB_PORT_B_BYTE_MASK, DB_OPORT_PORTB_BYTENA_REG, "portb_bytena_reg"},
  };
  // One string serves all rows, as a caller in a loop might use it.
  std::string name;
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.name);
    // Cleared before each call, so a lookup that left the string alone would show up as an empty
    // name.
    name.clear();
    EXPECT_EQ(CUT_RAM_UTIL::get_observable_port_type(row.in, name), row.out);
    EXPECT_EQ(name, row.name);
  }
  // A port outside the table is an internal error, not a sentinel, so callers must ask only about
  // the inputs that have an observable register.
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
  // Wired through builder() because the source is the register output, which the fixture's wire()
  // does not use.
  builder().wire(ff, DB_REG_OUT, atom, DB_CLOCK1);
  EXPECT_FALSE(CUT_RAM_UTIL::m20k_clock_source_is_clean(atom->get_input_term_by_type(DB_CLOCK1)));
  wire(clk, ff, DB_CLEAR);
  EXPECT_TRUE(CUT_RAM_UTIL::m20k_clock_source_is_clean(atom->get_input_term_by_type(DB_CLOCK1)));
  // Missing or undriven clocks are answered, not dereferenced.
  EXPECT_FALSE(CUT_RAM_UTIL::m20k_clock_source_is_clean(nullptr));
  EXPECT_FALSE(CUT_RAM_UTIL::m20k_clock_source_is_clean(atom->get_input_term_by_type(DB_IPORT_CLOCK_ENABLE0)));
}

// The answer is true when port A's inputs run on clock_0 and port B's on clock_1, unless both
// clock inputs are global and carry one signal. The same atom is changed step by step, so each
// step depends on the flags and global marks left by the one before.
TEST_F(RamPortTest, DualClocks) {
  CDB_ATOM_NODE* atom = pelgar("dual");
  flags(atom, CDB_RAM_PORT_A, {CDB_RAM_BIDIR_DUAL_PORT});
  flags(atom, CDB_RAM_PORT_B, {CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_INPUT_CLOCK1});
  wire(clk, atom, DB_CLOCK0);
  wire(clk, atom, DB_CLOCK1);
  EXPECT_TRUE(CUT_RAM_UTIL::is_dual_port_ram_using_dual_clocks(atom));  // same non-global source
  // The global mark sits on the input terminal, not on the source, so the two clock inputs can
  // differ even though clk drives both. One mark is not enough to count them as a single clock.
  atom->get_input_term_by_type(DB_CLOCK0)->set_global(true);
  EXPECT_TRUE(CUT_RAM_UTIL::is_dual_port_ram_using_dual_clocks(atom));  // one signal, clock_1 not global
  atom->get_input_term_by_type(DB_CLOCK1)->set_global(true);
  EXPECT_FALSE(CUT_RAM_UTIL::is_dual_port_ram_using_dual_clocks(atom));  // one global signal
  // Port A on clock 1, or port B not: one clock.
  atom->get_input_term_by_type(DB_CLOCK0)->set_global(false);
  // Now both ports take their inputs from clock_1, so only one clock is in use.
  flags(atom, CDB_RAM_PORT_A, {CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_INPUT_CLOCK1});
  EXPECT_FALSE(CUT_RAM_UTIL::is_dual_port_ram_using_dual_clocks(atom));
  // Neither port has the clock-1 flag here, so both run on clock_0.
  flags(atom, CDB_RAM_PORT_A, {CDB_RAM_DUAL_PORT});
  flags(atom, CDB_RAM_PORT_B, {CDB_RAM_DUAL_PORT});
  EXPECT_FALSE(CUT_RAM_UTIL::is_dual_port_ram_using_dual_clocks(atom));
  flags(atom, CDB_RAM_PORT_B, {CDB_RAM_DUAL_PORT, CDB_RAM_INPUT_CLOCK1});
  EXPECT_TRUE(CUT_RAM_UTIL::is_dual_port_ram_using_dual_clocks(atom));  // the plain dual-port mode too
  // A RAM of another mode (a netlist file gives the modes) is named, and uses no dual clocks.
  flags(atom, CDB_RAM_PORT_A, {CDB_RAM_SINGLE_PORT});
  // The capture has to exist before the call, or the error text below would not be collected.
  platform::MSG_CAPTURE capture;
  // Starts as true so that the false checked below must have come from the call.
  bool answer = true;
  // An empty string means no internal error was raised: the wrong mode is reported as an ordinary
  // error message and the call still returns.
  EXPECT_EQ(internal_error_of([&] { answer = CUT_RAM_UTIL::is_dual_port_ram_using_dual_clocks(atom); }), "");
  EXPECT_FALSE(answer);
  EXPECT_EQ(capture.texts(MSG_TYPE_ERROR),
            std::vector<std::string>{"Atom \"dual\" of type \"CDB_ATOM_PELGAR_RAM_BLOCK_ENUM\" cannot be handled: its "
                                     "port A mode has neither CDB_RAM_DUAL_PORT nor CDB_RAM_BIDIR_DUAL_PORT: it is not "
                                     "a dual-port RAM using dual clocks"});
}

// The uNOC inputs are skipped, whether by their own port or by a usage; the uNOC clock only with its
// switch on.
TEST_F(RamPortTest, SkippedUnocInputs) {
  const DB_INPUT_PORT_TYPE unoc[] = {DB_UNOC_WADDR, DB_UNOC_RADDR,       DB_UNOC_WDATAIN, DB_UNOC_WE,
                                     DB_UNOC_RE,    DB_UNOC_GROUP_ID_IN, DB_UNOC_GRAYCNT};
  // The uNOC clock is kept out of the list above because, unlike those inputs, it is skipped only
  // with a switch on.
  std::vector<CDB_IPORT_SLOT> extra = {{DB_UNOCCLK, 0}};
  for (DB_INPUT_PORT_TYPE p : unoc) extra.push_back({p, 0});
  CDB_ATOM_NODE* atom = ram(CDB_ATOM_HALVRIN_M20K_ENUM, "unoc", false, extra);
  for (DB_INPUT_PORT_TYPE p : unoc) {
    SCOPED_TRACE(static_cast<int>(p));
    EXPECT_TRUE(CUT_RAM_UTIL::is_skipping_iterm(atom->get_input_term_by_type(p, 0)));
  }
  CDB_ATOM_ITERM* clear = atom->get_input_term_by_type(DB_CLEAR0, 0);
  EXPECT_FALSE(CUT_RAM_UTIL::is_skipping_iterm(clear));
  // The terminal keeps its port, DB_CLEAR0; changing the usage alone is enough to have it skipped.
  clear->set_usage(DB_UNOC_RE);
  EXPECT_TRUE(CUT_RAM_UTIL::is_skipping_iterm(clear));
  // A null terminal is answered with false, so a caller must not take false to mean that a
  // terminal exists.
  EXPECT_FALSE(CUT_RAM_UTIL::is_skipping_iterm(nullptr));

  const CDB_ATOM_ITERM* clock = atom->get_input_term_by_type(DB_UNOCCLK, 0);
  // Asked before any override, to fix the answer with the switch at its default.
  EXPECT_FALSE(CUT_RAM_UTIL::is_skipping_iterm(clock));
  // Overrides outlast the statement that sets them, so they are cleared by hand at the end of the
  // test. The checks in between are EXPECTs, which do not return early and so cannot leave the
  // switches on for later tests.
  platform::cfg_set_override("cut_ram_util_skip_unocclk_iterm", "on");
  EXPECT_TRUE(CUT_RAM_UTIL::is_skipping_iterm(clock));
  // With the debug switch on, each skip prints the input's port.
  platform::cfg_set_override("cut_ram_util_debug", "on");
  // The debug output needs both this and the switch: the message system has to be listening for
  // the CUT group as well.
  platform::msg_debug_enable("CUT", 2);
  platform::MSG_CAPTURE capture;
  EXPECT_TRUE(CUT_RAM_UTIL::is_skipping_iterm(clock));
  EXPECT_FALSE(CUT_RAM_UTIL::is_skipping_iterm(atom->get_input_term_by_type(DB_CLEAR1, 0)));
  // Two inputs were asked but only the uNOC clock was skipped, so there is one line; an input that
  // is kept prints nothing.
  EXPECT_EQ(capture.debug_lines().size(), 1u);
  platform::msg_debug_reset();
  platform::cfg_clear_override("cut_ram_util_debug");
  platform::cfg_clear_override("cut_ram_util_skip_unocclk_iterm");
}

// The pass turns a two-enable atom into one that uses the enables of the four-enable layout. It
// returns true when it changed something, and the flags must move together with the wiring, since
// on that layout the flags choose the enable.
TEST_F(RamPortTest, RewiringOfTheVelmoraPasses) {
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_PELGAR));
  // A free input slot takes the created enable.
  std::vector<CDB_IPORT_SLOT> in = ram_test::ram_inputs(false);
  // A slot whose port is kEmptyPort counts as free, so the pass can use it without enlarging the
  // atom.
  in.push_back({static_cast<DB_INPUT_PORT_TYPE>(CDB_ATOM_ITERM::kEmptyPort), 0});
  CDB_ATOM_NODE* atom = builder().atom(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "vl", in, ram_test::ram_outputs());
  // Input and core enable both name clock_enable_0, the pair the pass is expected to move to
  // clock_enable_2.
  flags(atom, CDB_RAM_PORT_A, {CDB_RAM_SINGLE_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_INPUT_ENA0, CDB_RAM_CORE_ENA0});
  flags(atom, CDB_RAM_PORT_B, {});
  wire(clk, atom, DB_CLOCK0);
  wire(ena, atom, DB_IPORT_CLOCK_ENABLE0);
  EXPECT_TRUE(cut_rewire_enable_for_vl3_rams(atom));
  const CDB_ATOM_ITERM* made = atom->get_input_term_by_type(DB_IPORT_CLOCK_ENABLE2);
  ASSERT_NE(made, nullptr);
  // The new input shares the source of clock_enable_0: the enable is copied, so the signal reaches
  // the registers as before.
  EXPECT_EQ(made->get_source(), atom->get_input_term_by_type(DB_IPORT_CLOCK_ENABLE0)->get_source());
  EXPECT_TRUE(CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_A, CDB_RAM_INPUT_ENA2));
  EXPECT_TRUE(CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_A, CDB_RAM_CORE_ENA2));
  // The old flag has to go; as OutputEnableOfEachDataOutput shows for outputs, a lower-numbered
  // flag left behind could win over the new one.
  EXPECT_FALSE(CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_A, CDB_RAM_INPUT_ENA0));
  EXPECT_FALSE(cut_rewire_enable_for_vl3_rams(atom));  // a second run changes nothing
}

// An atom without a free input slot grows the enable it needs; the grown atom saves and loads with
// the new input where the rewiring put it.
TEST_F(RamPortTest, RewiringGrowsAFullAtom) {
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_PELGAR));
  // One row of the cross between the two passes and the two starting states. vl3 picks the pass
  // that is run.
  struct CASE {
    const char* what;
    bool vl3;
    bool wire_enable;  // clock_enable_0 driven and both enables on it; else both enables none
  };
  for (const CASE& c : {CASE{"Velmora IV, enable copied", false, true}, CASE{"Velmora III, enable copied", true, true},
                        CASE{"Velmora IV, no enable: VCC", false, false},
                        CASE{"Velmora III, no enable: VCC", true, false}}) {
    SCOPED_TRACE(c.what);
    // The name records the case, such as full_4e for Velmora IV with an enable. The search after
    // loading depends on exactly that name.
    CDB_ATOM_NODE* full = pelgar(std::string("full_") + (c.vl3 ? "3" : "4") + (c.wire_enable ? "e" : "n"));
    // The count before the pass is also the index at which a slot added at the end will appear.
    const unsigned slots = full->iterm_slot_count();
    if (c.wire_enable) {
      flags(full, CDB_RAM_PORT_A, {CDB_RAM_SINGLE_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_INPUT_ENA0, CDB_RAM_CORE_ENA0});
      wire(ena, full, DB_IPORT_CLOCK_ENABLE0);
      CDB_ATOM_ITERM* enable = full->get_input_term_by_type(DB_IPORT_CLOCK_ENABLE0);
      // The inversion and both delay chains are set to values that a newly made input would not be
      // expected to have, so that their copying can be checked. Chain 8 is marked as set by the
      // user, chain 5 is not.
      enable->set_inverted(true);
      enable->set_delay_chain(8, 2, true);
      enable->set_delay_chain(5, 1);
    } else {
      flags(full, CDB_RAM_PORT_A, {CDB_RAM_SINGLE_PORT, CDB_RAM_REG_ADDRESS});
    }
    flags(full, CDB_RAM_PORT_B, {});
    wire(clk, full, DB_CLOCK0);
    EXPECT_TRUE(c.vl3 ? cut_rewire_enable_for_vl3_rams(full) : cut_rewire_enable_for_vl4_rams(full));
    // Exactly one slot is added, for clock_enable_2. ASSERT is used because the next checks read
    // the slot at that index.
    ASSERT_EQ(full->iterm_slot_count(), slots + 1);
    const CDB_ATOM_ITERM* made = full->get_input_term_by_type(DB_IPORT_CLOCK_ENABLE2);
    ASSERT_NE(made, nullptr);
    // The new input sits at the end, so the positions of the existing inputs do not move.
    EXPECT_EQ(made, full->iterm_slot(slots));
    EXPECT_EQ(made->get_my_node(), full);
    if (c.wire_enable) {
      EXPECT_EQ(made->get_source(), full->get_input_term_by_type(DB_IPORT_CLOCK_ENABLE0)->get_source());
      EXPECT_TRUE(made->is_inverted());  // the settings of the input it was made from
      // The chains were set in the order 8, 5 and are read back as 5, 8, so the list is ordered by
      // chain number and not by when each was set.
      EXPECT_EQ(made->get_delay_chains(), (std::vector<std::pair<int, int>>{{5, 1}, {8, 2}}));
      EXPECT_TRUE(made->has_user_delay_chain(8));
      EXPECT_FALSE(made->has_user_delay_chain(5));
      EXPECT_TRUE(CUT_RAM_UTIL::ram_mode_is(full, CDB_RAM_PORT_A, CDB_RAM_CORE_ENA2));
      EXPECT_FALSE(CUT_RAM_UTIL::ram_mode_is(full, CDB_RAM_PORT_A, CDB_RAM_INPUT_ENA0));
    } else {
      // With no enable to copy, the new input is tied to VCC, which keeps the registers always
      // enabled as they were.
      EXPECT_TRUE(made->is_vcc());
    }
    EXPECT_TRUE(CUT_RAM_UTIL::ram_mode_is(full, CDB_RAM_PORT_A, CDB_RAM_INPUT_ENA2));
    EXPECT_FALSE(c.vl3 ? cut_rewire_enable_for_vl3_rams(full) : cut_rewire_enable_for_vl4_rams(full));
    EXPECT_EQ(full->iterm_slot_count(), slots + 1);  // a second run makes nothing more
  }
  // Checks the netlist as a whole after all four atoms have grown, before it is saved.
  std::string problem;
  ASSERT_TRUE(builder().netlist().verify(&problem)) << problem;

  const std::string text = platform::cdb_netlist_to_json(builder().netlist());
  std::unique_ptr<CDB_ATOM_NETLIST> back;
  std::string error;
  ASSERT_TRUE(platform::cdb_netlist_from_json(text, "grown.json", &back, &error)) << error;
  // Saving the loaded netlist must give the same text, so nothing the rewiring added is lost or
  // reordered on the way through the file.
  EXPECT_EQ(platform::cdb_netlist_to_json(*back), text);
  const CDB_ATOM_NODE* loaded = nullptr;
  for (const CDB_ATOM_NODE* a : back->raw_nodes()) {
    if (a->get_name() == "full_4e") loaded = a;
  }
  ASSERT_NE(loaded, nullptr);
  const CDB_ATOM_ITERM* made = loaded->get_input_term_by_type(DB_IPORT_CLOCK_ENABLE2);
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made->get_source(), nullptr);
  // Compared by name, since the loaded netlist has cells of its own and the ena pointer belongs to
  // the original.
  EXPECT_EQ(made->get_source()->get_my_node()->get_name(), "ena_src");
  // Both enables must still share one source after loading, as they did when the input was copied.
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
  // Takes the four-enable inputs but leaves out clock_enable_0. No empty slot is added either, so
  // the pass can only get that input by growing the atom.
  for (const CDB_IPORT_SLOT& slot : ram_test::ram_inputs(true)) {
    if (slot.port != DB_IPORT_CLOCK_ENABLE0) in.push_back(slot);
  }
  CDB_ATOM_NODE* atom = builder().atom(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "core2", in, ram_test::ram_outputs());
  flags(atom, CDB_RAM_PORT_A, {CDB_RAM_SINGLE_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_CORE_ENA2});
  flags(atom, CDB_RAM_PORT_B, {});
  wire(clk, atom, DB_CLOCK0);
  wire(ena, atom, DB_IPORT_CLOCK_ENABLE2);
  // The refusal must also leave the atom alone, which the next line checks: no clock_enable_0 has
  // appeared.
  EXPECT_FALSE(cut_rewire_enable_for_vl4_rams(atom));
  EXPECT_EQ(atom->get_input_term_by_type(DB_IPORT_CLOCK_ENABLE0), nullptr);
  EXPECT_TRUE(cut_rewire_enable_for_vl3_rams(atom));
  const CDB_ATOM_ITERM* made = atom->get_input_term_by_type(DB_IPORT_CLOCK_ENABLE0);
  ASSERT_NE(made, nullptr);
  // An input added by growing carries this mark, which sets it apart from the inputs the atom was
  // built with.
  EXPECT_TRUE(made->is_added_later());
  ASSERT_NE(made->get_source(), nullptr);
  EXPECT_EQ(made->get_source()->get_my_node(), ena);
  // Here the enable is moved, not copied: ena now drives clock_enable_0 and clock_enable_2 is left
  // without a source.
  EXPECT_EQ(atom->get_input_term_by_type(DB_IPORT_CLOCK_ENABLE2)->get_source(), nullptr);
  // The whole flag set is compared, so a leftover flag would fail. The core enable has gone from 2
  // to 0, and the inputs, which named no enable before, now name clock_enable_2.
  EXPECT_EQ(CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_A),
            (CDB_RAM_FLAG_SET{CDB_RAM_SINGLE_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_INPUT_ENA2, CDB_RAM_CORE_ENA0}));
  EXPECT_FALSE(cut_rewire_enable_for_vl3_rams(atom));
  std::string problem;
  EXPECT_TRUE(builder().netlist().verify(&problem)) << problem;
}

// A dual-port block whose port A runs on clock_0 and port B on clock_1, each with one enable for
// its inputs and core: both domains move to the enables of the four-enable layout.
TEST_F(RamPortTest, RewiringOfBothClockDomains) {
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_PELGAR));
  // A second enable source, so that the two clock domains can be told apart after the move.
  CDB_ATOM_NODE* ena1 = lut("ena1_src");
  for (bool vl3 : {true, false}) {
    SCOPED_TRACE(vl3 ? "Velmora III" : "Velmora IV");
    CDB_ATOM_NODE* atom = pelgar(vl3 ? "two3" : "two4");
    // No enable flags are set. The pass has to work out each domain's enable from its clock:
    // clock_0 with clock_enable_0 for port A, clock_1 with clock_enable_1 for port B.
    flags(atom, CDB_RAM_PORT_A, {CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS});
    flags(atom, CDB_RAM_PORT_B, {CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_INPUT_CLOCK1});
    wire(clk, atom, DB_CLOCK0);
    wire(clk2, atom, DB_CLOCK1);
    wire(ena, atom, DB_IPORT_CLOCK_ENABLE0);
    wire(ena1, atom, DB_IPORT_CLOCK_ENABLE1);
    // Both passes are expected to give the same result for this arrangement.
    EXPECT_TRUE(vl3 ? cut_rewire_enable_for_vl3_rams(atom) : cut_rewire_enable_for_vl4_rams(atom));
    const CDB_ATOM_ITERM* ce2 = atom->get_input_term_by_type(DB_IPORT_CLOCK_ENABLE2);
    const CDB_ATOM_ITERM* ce3 = atom->get_input_term_by_type(DB_IPORT_CLOCK_ENABLE3);
    ASSERT_NE(ce2, nullptr);
    ASSERT_NE(ce3, nullptr);
    ASSERT_NE(ce2->get_source(), nullptr);
    ASSERT_NE(ce3->get_source(), nullptr);
    // The enables move up by two: the source of clock_enable_0 reaches clock_enable_2, and that of
    // clock_enable_1 reaches clock_enable_3.
    EXPECT_EQ(ce2->get_source()->get_my_node(), ena);
    EXPECT_EQ(ce3->get_source()->get_my_node(), ena1);
    EXPECT_EQ(
        CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_A),
        (CDB_RAM_FLAG_SET{CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_INPUT_ENA2, CDB_RAM_CORE_ENA2}));
    // The clock-1 flag stays, since only the enables are reassigned. Input and core both name
    // clock_enable_3, where port B had no enable flag before.
    EXPECT_EQ(CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_B),
              (CDB_RAM_FLAG_SET{CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_INPUT_CLOCK1,
                                CDB_RAM_INPUT_ENA3, CDB_RAM_CORE_ENA3}));
  }
}

// Both ports register their inputs on clock_0, and the pass needs one input enable for each clock.
// Port A's is clock_enable_0, while port B's bypass flag gives none, so the two disagree and the
// pass stops with an internal error.
TEST_F(RamPortTest, RewiringRefusesDisagreeingPorts) {
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_PELGAR));
  CDB_ATOM_NODE* atom = pelgar("disagree");
  flags(atom, CDB_RAM_PORT_A, {CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS});
  flags(atom, CDB_RAM_PORT_B, {CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_INPUT_CE_BYPASS});
  // Without this wire port A would have no enable either, and the two ports would agree.
  wire(ena, atom, DB_IPORT_CLOCK_ENABLE0);
  // The expected text is the failed condition as written in the pass, so renaming a variable in
  // that check means changing this string too.
  EXPECT_EQ(internal_error_of([&] { cut_rewire_enable_for_vl3_rams(atom); }),
            "clk0_input_enable == CUT_RAM_UTIL::get_physical_port_clock_enable(atom, DB_PORT_B_ADDRESS)");
}

}  // namespace
