// Tests of RAM and MLAB equations: the exact equation of one output bit with every sub-equation it
// names, as the equation file writes them, for Dravon and Pelgar block RAMs and the MLABs.
#include <map>
#include <sstream>

#include "cut_eqn_util.h"
#include "cut_ram_util.h"
#include "tests/atomkit/lcell/test_cut_lcell_fixture.h"

namespace {

using namespace cut_lc_test;

// The equation of `oterm` under `name` and every sub-equation before it, as the file shows them.
std::string written(CDB_ATOM_OTERM* oterm, const std::string& name = "q") {
  // The two halves run in this order because the writer works on the filled record: fill_in_eqn
  // builds the equation of the output terminal into eq, then the writer prints it into the string
  // stream. The tests compare this text, so they cover both steps at once.
  CDB_EQN_INFO eq;
  CUT_EQN_UTIL::fill_in_eqn(oterm, &eq, DB_DATA_A, -1, false);
  std::ostringstream text;
  cut_write_equation_text(eq, name, {&text, nullptr});
  return text.str();
}

// The line "<atom>_<signal>_reg = <value>;" of a register, each "@" of the value naming the atom.
std::string register_line(const std::string& atom, const std::string& signal, const std::string& value) {
  // For atom e0, signal PORT_A_address and value "DFFE(@_PORT_A_address, @_clock_0, , , )" the
  // result is "e0_PORT_A_address_reg = DFFE(e0_PORT_A_address, e0_clock_0, , , );" and a newline.
  std::string line = atom + "_" + signal + "_reg = " + value + ";\n";
  // The next search starts at the text just inserted, not after it, so the atom name must not
  // contain "@" or the loop would not end. An empty atom name would simply drop the marks.
  for (size_t at = line.find('@'); at != std::string::npos; at = line.find('@', at)) line.replace(at, 1, atom);
  return line;
}

// Builds one netlist per test: a test adds a memory atom, sets its widths and flags, wires some of
// its ports to named drivers and then reads the text of an output. It chooses no device family
// itself, so a test on this class must set one before it makes atoms, while the derived fixtures
// hold one for the whole test.
class CutEqnMemory : public ::testing::Test {
 protected:
  NETLIST_BUILDER b{"top"};
  // Terminals already made, by signal name. GoogleTest constructs a new fixture for each test, so
  // the map starts empty every time and the terminals belong to that test's netlist.
  std::map<std::string, CDB_ATOM_OTERM*> drivers;

  CDB_ATOM_OTERM* driver(const std::string& name) {
    // Indexing the map adds a null entry for a new name, and d refers to that entry, so the
    // assignment below also stores the terminal. A second call with the same name returns the
    // first terminal instead of adding another atom called "top|<name>"; the looped tests rely on
    // this when they wire "a0" or "clk" into several memories.
    CDB_ATOM_OTERM*& d = drivers[name];
    if (d == nullptr) d = out(b.lut("top|" + name, 1), DB_COMB_OUT);
    return d;
  }
  void wire(const std::string& from, CDB_ATOM_NODE* to, DB_INPUT_PORT_TYPE port, unsigned short index = 0) {
    b.wire(driver(from), to, port, index);
  }
  // A memory with two-bit addresses, one-bit data and byte masks, the clocks, clears and enables
  // given, and outputs A[0], B[0], B[3].
  CDB_ATOM_NODE* memory(CDB_ATOM_TYPE type, const std::string& name, std::vector<CDB_IPORT_SLOT> controls) {
    // These slots are present but unconnected until a test wires them. The expected texts depend
    // on that: an input left open shows up as an empty place and gets no line of its own. Port B
    // has an output 3 whatever data width is set later, so a high bit can be read even from a
    // memory one bit wide.
    std::vector<CDB_IPORT_SLOT> in = {{DB_PORT_A_DATA_IN, 0},      {DB_PORT_B_DATA_IN, 0},
                                      {DB_PORT_A_ADDRESS, 0},      {DB_PORT_A_ADDRESS, 1},
                                      {DB_PORT_B_ADDRESS, 0},      {DB_PORT_B_ADDRESS, 1},
                                      {DB_PORT_A_WRITE_ENABLE, 0}, {DB_PORT_A_BYTE_MASK, 0}};
    in.insert(in.end(), controls.begin(), controls.end());
    return b.atom(type, name, in,
                  {{DB_PORT_A_DATA_OUT, 0}, {DB_PORT_B_DATA_OUT, 0}, {DB_PORT_B_DATA_OUT, 3}});
  }
  // Gives both sides the same widths. The block RAM tests use it; the MLAB tests set one width for
  // the whole atom through the CGA interface instead.
  static void widths(CDB_ATOM_NODE* ram, unsigned data, unsigned address, unsigned bytes) {
    for (CDB_RAM_PORT_ENUM side : {CDB_RAM_PORT_A, CDB_RAM_PORT_B}) {
      CUT_RAM_UTIL::set_data_width(ram, side, data);
      CUT_RAM_UTIL::set_address_width(ram, side, address);
      CUT_RAM_UTIL::set_byte_enable_mask_width(ram, side, bytes);
    }
  }
  // Takes flags spelled out in the call. Tests that gather their flags from a table at run time
  // fill a CDB_RAM_FLAG_SET and call copy_ram_mode themselves, since an initializer list cannot be
  // built from a vector.
  static void flags(CDB_ATOM_NODE* ram, CDB_RAM_PORT_ENUM side,
                    std::initializer_list<CDB_RAM_FLAG_ENUM> set) {
    CUT_RAM_UTIL::copy_ram_mode(ram, side, CDB_RAM_FLAG_SET(set));
  }
};

class CutEqnDravonMemory : public CutEqnMemory {
 protected:
  // As a member of the derived class it is constructed after the builder in the base and destroyed
  // before it. The family is therefore in force while the test body runs, but not yet while the
  // builder is constructed.
  platform::CGA_SCOPED_FAMILY m_family{DEV_FAMILY_DRAVON};
};

TEST_F(CutEqnDravonMemory, BlockRamBitReadsThroughItsOutputRegister) {
  CDB_ATOM_NODE* m = memory(CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, "top|m",
                            {{DB_CLOCK0, 0},
                             {DB_CLOCK1, 0},
                             {DB_IPORT_CLOCK_ENABLE0, 0},
                             {DB_IPORT_CLOCK_ENABLE1, 0},
                             {DB_IPORT_CLOCK_ENABLE2, 0},
                             {DB_CLEAR1, 0}});
  // The port addresses are two bits wide, so wiring just b0 below leaves a hole in a group that is
  // otherwise present, which is different from a group with no bit wired at all.
  widths(m, 1, 2, 1);
  // One flag set serves both sides of this memory.
  flags(m, CDB_RAM_PORT_A,
        {CDB_RAM_REG_ADDRESS, CDB_RAM_REG_DATA_OUT, CDB_RAM_DATA_OUT_CLOCK1, CDB_RAM_DATA_OUT_CLOCK_ENABLE1,
         CDB_RAM_DATA_OUT_CLEAR1, CDB_RAM_CLOCK_ENABLE2});
  wire("d", m, DB_PORT_A_DATA_IN);
  wire("a0", m, DB_PORT_A_ADDRESS, 0);
  wire("a1", m, DB_PORT_A_ADDRESS, 1);
  wire("b0", m, DB_PORT_B_ADDRESS, 0);
  b.vcc(m, DB_PORT_A_WRITE_ENABLE);
  wire("clk", m, DB_CLOCK0);
  wire("clk1", m, DB_CLOCK1);
  // Enable 1 is for the output register and enable 2 for the address registers, as the flags above
  // say. Enable 0 has a slot but no driver, so it gets no line and leaves an empty place in the
  // MEMORY arguments.
  wire("en1", m, DB_IPORT_CLOCK_ENABLE1);
  wire("en2", m, DB_IPORT_CLOCK_ENABLE2);
  wire("rst", m, DB_CLEAR1);
  // The inversion sits on the input, so it appears once, in "m_clear_1 = !rst". The MEMORY
  // arguments and the output register then use the plain name m_clear_1.
  in(m, DB_CLEAR1)->set_inverted(true);

  // Definitions come before their uses: each address group is followed directly by its register,
  // and the control signals come after the groups. The write data has no register line because the
  // flags ask for address and output registers only, so MEMORY takes m_PORT_A_data_in directly.
  // The byte mask is open and has no line.
  const std::string memory_lines =
      "m_PORT_A_data_in = d;\n"
      "m_PORT_A_address = BUS(a0, a1);\n"
      "m_PORT_A_address_reg = DFFE(m_PORT_A_address, m_clock_0, , , m_clock_enable_2);\n"
      // Bit 1 of the port-B address is open: its slot stays empty.
      "m_PORT_B_address = BUS(b0, );\n"
      "m_PORT_B_address_reg = DFFE(m_PORT_B_address, m_clock_0, , , m_clock_enable_2);\n"
      "m_PORT_A_write_enable = VCC;\n"
      "m_clock_0 = clk;\n"
      "m_clock_1 = clk1;\n"
      "m_clock_enable_1 = en1;\n"
      "m_clock_enable_2 = en2;\n"
      "m_clear_1 = !rst;\n";
  // Every group and control keeps its place between separators, ports named on the left of each
  // sub-equation and the memory's argument list in port order.
  const std::string memory_b =
      "m_PORT_B_data_out = MEMORY(m_PORT_A_data_in, , m_PORT_A_address_reg, m_PORT_B_address_reg, "
      "m_PORT_A_write_enable, , , , , , m_clock_0, m_clock_1, , m_clock_enable_1, m_clock_enable_2, , , "
      "m_clear_1);\n";
  // The index in the last line is that of the output terminal: bit 3 is written as [3] although
  // the data width was set to 1.
  EXPECT_EQ(written(NETLIST_BUILDER::out(m, DB_PORT_B_DATA_OUT, 3)),
            memory_lines + memory_b +
                "m_PORT_B_data_out_reg = DFFE(m_PORT_B_data_out, m_clock_1, m_clear_1, , m_clock_enable_1);\n"
                "q = m_PORT_B_data_out_reg[3];\n");
  // Port A's read data has its own name; a one-bit output still gets its index.
  const std::string a_text = written(NETLIST_BUILDER::out(m, DB_PORT_A_DATA_OUT, 0));
  // Looking for two fragments is enough here, because the full text has just been compared for
  // port B and these are the lines that carry the port's name.
  EXPECT_NE(a_text.find("m_PORT_A_data_out = MEMORY("), std::string::npos) << a_text;
  EXPECT_NE(a_text.find("q = m_PORT_A_data_out_reg[0];\n"), std::string::npos) << a_text;
}

// This atom has no slots for clock 1, the enables or the clears, yet the argument list keeps its
// 18 places: the write data is the 1st, clock 0 the 11th, and seven empty places follow. The
// addresses are two bits wide but wholly unwired, so they have no BUS line and their places are
// empty.
TEST_F(CutEqnDravonMemory, BlockRamWithoutRegistersReadsTheBareMemory) {
  CDB_ATOM_NODE* m = memory(CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, "top|m", {{DB_CLOCK0, 0}});
  widths(m, 1, 2, 1);
  flags(m, CDB_RAM_PORT_A, {});
  wire("d", m, DB_PORT_A_DATA_IN);
  // A clock tied to ground still counts as connected: it gets a line with the constant and its
  // name appears in the argument list.
  b.gnd(m, DB_CLOCK0);
  EXPECT_EQ(written(NETLIST_BUILDER::out(m, DB_PORT_B_DATA_OUT, 0)),
            "m_PORT_A_data_in = d;\n"
            "m_clock_0 = GND;\n"
            "m_PORT_B_data_out = MEMORY(m_PORT_A_data_in, , , , , , , , , , m_clock_0, , , , , , , );\n"
            "q = m_PORT_B_data_out[0];\n");
}

// A group is as wide as the memory says, whatever terms the atom has: bits without a term stay
// empty between their separators, and terms above the width are not read.
TEST_F(CutEqnDravonMemory, GroupsFollowTheWidthsNotTheTerms) {
  // The atom always has two address terms per port, both wired. Width 4 therefore asks for two
  // bits that do not exist and gives BUS(a0, a1, , ), width 2 fits exactly, and width 1 ignores a1
  // and writes a0 without BUS. With width 0 the definitions vanish but the two places in the
  // argument list remain.
  const struct {
    unsigned address_width;
    const char* groups;
    const char* addresses;  // in the memory's argument list
  } cases[] = {
      {4, "m_PORT_A_address = BUS(a0, a1, , );\nm_PORT_B_address = BUS(b0, b1, , );\n",
       "m_PORT_A_address, m_PORT_B_address"},
      {2, "m_PORT_A_address = BUS(a0, a1);\nm_PORT_B_address = BUS(b0, b1);\n", "m_PORT_A_address, m_PORT_B_address"},
      {1, "m_PORT_A_address = a0;\nm_PORT_B_address = b0;\n", "m_PORT_A_address, m_PORT_B_address"},
      // A width of 0 (a loaded netlist may give one) has no group at all, whatever terms are wired.
      {0, "", ", "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address_width);
    // The width is part of the atom name, which keeps the four memories apart in the one netlist
    // that the loop shares.
    CDB_ATOM_NODE* m = memory(CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, "top|m" + std::to_string(c.address_width), {{DB_CLOCK0, 0}});
    widths(m, 1, c.address_width, 1);
    flags(m, CDB_RAM_PORT_A, {});
    wire("a0", m, DB_PORT_A_ADDRESS, 0);
    wire("a1", m, DB_PORT_A_ADDRESS, 1);
    wire("b0", m, DB_PORT_B_ADDRESS, 0);
    wire("b1", m, DB_PORT_B_ADDRESS, 1);
    b.gnd(m, DB_CLOCK0);
    const std::string base = "m" + std::to_string(c.address_width);
    std::string expected = std::string(c.groups) + "m_clock_0 = GND;\n" + "m_PORT_B_data_out = MEMORY(, , " +
                           c.addresses + ", , , , , , , m_clock_0, , , , , , , );\nq = m_PORT_B_data_out[0];\n";
    // The table is written for an atom called "m"; this turns "m_clock_0" into "m4_clock_0" for
    // width 4. The search goes on after the inserted name, so replaced text is not scanned again.
    for (size_t at = expected.find("m_"); at != std::string::npos; at = expected.find("m_", at + base.size()))
      expected.replace(at, 1, base);
    EXPECT_EQ(written(NETLIST_BUILDER::out(m, DB_PORT_B_DATA_OUT, 0)), expected);
  }
}

// An input register takes the enable of its clock (0 for clock 0, 1 for clock 1) when it is
// connected and the side uses it, else the second enable of the clock (2, 3), else none.
TEST_F(CutEqnDravonMemory, InputRegistersTakeTheEnableTheirSideUses) {
  // In the first row both enables of clock 0 are in use and enable 0 wins; in the second, enable 0
  // is connected but its flag is absent, so enable 2 is taken; in the third no enable flag is set
  // and the last argument stays empty, although all four enables are wired.
  const struct {
    bool clock1;
    std::vector<CDB_RAM_FLAG_ENUM> uses;
    const char* reg;
  } cases[] = {
      {false, {CDB_RAM_CLOCK_ENABLE0, CDB_RAM_CLOCK_ENABLE2}, "DFFE(@_PORT_A_address, @_clock_0, , , @_clock_enable_0)"},
      {false, {CDB_RAM_CLOCK_ENABLE2}, "DFFE(@_PORT_A_address, @_clock_0, , , @_clock_enable_2)"},
      {false, {}, "DFFE(@_PORT_A_address, @_clock_0, , , )"},
      {true, {CDB_RAM_CLOCK_ENABLE1, CDB_RAM_CLOCK_ENABLE3}, "DFFE(@_PORT_A_address, @_clock_1, , , @_clock_enable_1)"},
      {true, {CDB_RAM_CLOCK_ENABLE3}, "DFFE(@_PORT_A_address, @_clock_1, , , @_clock_enable_3)"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string base = "e" + std::to_string(n++);
    SCOPED_TRACE(base);
    CDB_ATOM_NODE* m = memory(CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, "top|" + base,
                              {{DB_CLOCK0, 0},
                               {DB_CLOCK1, 0},
                               {DB_IPORT_CLOCK_ENABLE0, 0},
                               {DB_IPORT_CLOCK_ENABLE1, 0},
                               {DB_IPORT_CLOCK_ENABLE2, 0},
                               {DB_IPORT_CLOCK_ENABLE3, 0}});
    widths(m, 1, 1, 1);
    CDB_RAM_FLAG_SET set{CDB_RAM_REG_ADDRESS};
    if (c.clock1) set.set(CDB_RAM_ADDRESS_CLOCK1);
    for (const CDB_RAM_FLAG_ENUM flag : c.uses) set.set(flag);
    CUT_RAM_UTIL::copy_ram_mode(m, CDB_RAM_PORT_A, set);
    wire("a", m, DB_PORT_A_ADDRESS);
    // Everything is connected, so the flags alone decide which clock and enable the register gets.
    // The drivers are named after the port numbers to keep them distinct; those names do not occur
    // in the expected line.
    for (const auto port : {DB_CLOCK0, DB_CLOCK1, DB_IPORT_CLOCK_ENABLE0, DB_IPORT_CLOCK_ENABLE1,
                            DB_IPORT_CLOCK_ENABLE2, DB_IPORT_CLOCK_ENABLE3}) {
      wire("c" + std::to_string(static_cast<int>(port)), m, port);
    }
    const std::string expected = register_line(base, "PORT_A_address", c.reg);
    // The output read is on port B, yet the port A address register appears in its text, because
    // the sub-equations of the whole memory are written whichever port is read.
    const std::string text = written(NETLIST_BUILDER::out(m, DB_PORT_B_DATA_OUT, 0));
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
}

// The clear of a registered address: clear 1 before clear 0, none without either; the read data's
// register takes clear 0 when that is its only clear.
TEST_F(CutEqnDravonMemory, AddressAndOutputRegisterClears) {
  // The address and the output have separate clear flags. Row one sets two for the address and
  // none for the output, so the output register has no clear although both clears are wired. Row
  // three is the reverse, and shows that clear 1 also goes before clear 0 for the output.
  const struct {
    std::vector<CDB_RAM_FLAG_ENUM> flags;
    const char* address_reg;
    const char* out_reg;
  } cases[] = {
      {{CDB_RAM_ADDRESS_CLEAR1, CDB_RAM_ADDRESS_CLEAR0}, "DFFE(@_PORT_A_address, @_clock_0, @_clear_1, , )",
       "DFFE(@_PORT_B_data_out, @_clock_0, , , )"},
      {{CDB_RAM_ADDRESS_CLEAR0, CDB_RAM_DATA_OUT_CLEAR0}, "DFFE(@_PORT_A_address, @_clock_0, @_clear_0, , )",
       "DFFE(@_PORT_B_data_out, @_clock_0, @_clear_0, , )"},
      {{CDB_RAM_DATA_OUT_CLEAR1, CDB_RAM_DATA_OUT_CLEAR0}, "DFFE(@_PORT_A_address, @_clock_0, , , )",
       "DFFE(@_PORT_B_data_out, @_clock_0, @_clear_1, , )"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string base = "k" + std::to_string(n++);
    SCOPED_TRACE(base);
    CDB_ATOM_NODE* m = memory(CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, "top|" + base,
                              {{DB_CLOCK0, 0}, {DB_CLEAR0, 0}, {DB_CLEAR1, 0}});
    widths(m, 1, 1, 1);
    // Both registers are present in every row, and no clock 1 flag is set, so both run on clock 0
    // and the rows differ in their clears alone.
    CDB_RAM_FLAG_SET set{CDB_RAM_REG_ADDRESS, CDB_RAM_REG_DATA_OUT};
    for (const CDB_RAM_FLAG_ENUM flag : c.flags) set.set(flag);
    CUT_RAM_UTIL::copy_ram_mode(m, CDB_RAM_PORT_A, set);
    wire("a", m, DB_PORT_A_ADDRESS);
    wire("clk", m, DB_CLOCK0);
    wire("clr0", m, DB_CLEAR0);
    wire("clr1", m, DB_CLEAR1);
    const std::string expected_address = register_line(base, "PORT_A_address", c.address_reg);
    const std::string expected_out = register_line(base, "PORT_B_data_out", c.out_reg);
    const std::string text = written(NETLIST_BUILDER::out(m, DB_PORT_B_DATA_OUT, 0));
    EXPECT_NE(text.find(expected_address), std::string::npos) << expected_address << "\n" << text;
    EXPECT_NE(text.find(expected_out), std::string::npos) << expected_out << "\n" << text;
  }
}

TEST_F(CutEqnDravonMemory, MlabCarriesTheMemoryOnBitZeroOnly) {
  CDB_ATOM_NODE* m = memory(CDB_ATOM_DRAVON_MLAB_ENUM, "top|lr",
                            {{DB_CLOCK0, 0}, {DB_CLOCK1, 0}, {DB_IPORT_CLOCK_ENABLE1, 0}, {DB_CLEAR1, 0}});
  const CGA_INTERFACE* cga = cga_current_interface();
  // The width settings are asserted because the texts below depend on them: a setting that was
  // refused would otherwise show up later as a confusing text mismatch.
  ASSERT_TRUE(cga->set_uint_data(m, CGA_UINT_DATA_WIDTH, 4));
  ASSERT_TRUE(cga->set_uint_data(m, CGA_UINT_ADDRESS_WIDTH, 2));
  ASSERT_TRUE(cga->set_uint_data(m, CGA_UINT_BYTE_ENA_MASK_WIDTH, 1));
  flags(m, CDB_RAM_PORT_A, {CDB_RAM_REG_DATA_OUT});
  wire("d", m, DB_PORT_A_DATA_IN);
  wire("a0", m, DB_PORT_A_ADDRESS, 0);
  wire("r0", m, DB_PORT_B_ADDRESS, 0);
  wire("r1", m, DB_PORT_B_ADDRESS, 1);
  wire("clk", m, DB_CLOCK0);
  wire("rclk", m, DB_CLOCK1);
  wire("rst", m, DB_CLEAR1);

  // The write data and write address are registered on clock 0 although the flags ask for an
  // output register alone. That output register takes clock 1 and clear 1 without a flag naming
  // either. The data group is four wide with one wired bit, hence BUS(d, , , ).
  const std::string bit0 = written(NETLIST_BUILDER::out(m, DB_PORT_B_DATA_OUT, 0));
  EXPECT_EQ(
      bit0,
      "lr_portadatain = BUS(d, , , );\n"
      "lr_portadatain_reg = DFFE(lr_portadatain, lr_clk0, , , );\n"
      "lr_portaaddr = BUS(a0, );\n"
      "lr_portaaddr_reg = DFFE(lr_portaaddr, lr_clk0, , , );\n"
      "lr_portbaddr = BUS(r0, r1);\n"
      "lr_clk0 = clk;\n"
      "lr_clk1 = rclk;\n"
      "lr_clr1 = rst;\n"
      "lr_portbdataout = MLAB_CELL(lr_portadatain_reg, lr_portaaddr_reg, lr_portbaddr, , lr_clk0, lr_clk1, , "
      "lr_clr1);\n"
      "lr_portbdataout_reg = DFFE(lr_portbdataout, lr_clk1, lr_clr1, , );\n"
      "q = lr_portbdataout_reg[0];\n");
  // Other bits only name the memory of bit 0.
  EXPECT_EQ(written(NETLIST_BUILDER::out(m, DB_PORT_B_DATA_OUT, 3)), "q = lr_portbdataout_reg[3];\n");
  // Port A's read data of an MLAB has no equation.
  EXPECT_EQ(written(NETLIST_BUILDER::out(m, DB_PORT_A_DATA_OUT, 0)), "q = ;\n");

  // A registered read address is not something this MLAB has.
  flags(m, CDB_RAM_PORT_A, {CDB_RAM_REG_ADDRESS});
  // This check comes last because it changes the flags of the atom used above. It asks for bit 0,
  // the bit whose equation writes out the memory; the lambda's text is discarded, as the error
  // message is what counts.
  EXPECT_EQ(internal_error_text([&] { written(NETLIST_BUILDER::out(m, DB_PORT_B_DATA_OUT, 0)); }),
            "Found instance of DW lutram with internal read address register.");
}

// An MLAB's read data bit is indexed when the MLAB is wider than one bit: bit 0 carries the memory,
// the other bits only name it. Widths 0, 1, 2 and 4 at bits 0, 1 and the last; 0 is what a loaded
// netlist may give.
TEST_F(CutEqnDravonMemory, MlabDataBitsAreIndexedFromAWidthOfTwo) {
  // The list starts with four places for groups, the read address being the third, followed by one
  // place for each clock, enable and clear slot of the atom. This atom has clock 0 alone, so the
  // list ends there with five places.
  const char* const memory_lines =
      "@_portbaddr = r0;\n"
      "@_clk0 = clk;\n"
      "@_portbdataout = MLAB_CELL(, , @_portbaddr, , @_clk0);\n";
  // Width 0 behaves like width 1: the bit has no index. From width 2 even bit 0 is written with
  // [0]. Where memory is false the last line must be the entire text.
  const struct {
    unsigned width;
    unsigned short bit;
    bool memory;  // the memory's lines come first
    const char* last;
  } rows[] = {
      {0, 0, true, "q = @_portbdataout;\n"},      {1, 0, true, "q = @_portbdataout;\n"},
      {2, 0, true, "q = @_portbdataout[0];\n"},   {2, 1, false, "q = @_portbdataout[1];\n"},
      {4, 0, true, "q = @_portbdataout[0];\n"},   {4, 1, false, "q = @_portbdataout[1];\n"},
      {4, 3, false, "q = @_portbdataout[3];\n"},
  };
  int n = 0;
  for (const auto& row : rows) {
    const std::string name = "w" + std::to_string(n++);
    SCOPED_TRACE(name);
    // The atom is built directly because the test needs output bit 1, which the fixture's memory
    // does not have.
    CDB_ATOM_NODE* m = b.atom(CDB_ATOM_DRAVON_MLAB_ENUM, "top|" + name, {{DB_PORT_B_ADDRESS, 0}, {DB_CLOCK0, 0}},
                              {{DB_PORT_B_DATA_OUT, 0}, {DB_PORT_B_DATA_OUT, 1}, {DB_PORT_B_DATA_OUT, 3}});
    const CGA_INTERFACE* cga = cga_current_interface();
    ASSERT_TRUE(cga->set_uint_data(m, CGA_UINT_DATA_WIDTH, row.width));
    ASSERT_TRUE(cga->set_uint_data(m, CGA_UINT_ADDRESS_WIDTH, 1));
    ASSERT_TRUE(cga->set_uint_data(m, CGA_UINT_BYTE_ENA_MASK_WIDTH, 1));
    wire("r0", m, DB_PORT_B_ADDRESS, 0);
    wire("clk", m, DB_CLOCK0);
    std::string want = (row.memory ? std::string(memory_lines) : std::string()) + row.last;
    for (size_t at = want.find('@'); at != std::string::npos; at = want.find('@', at)) want.replace(at, 1, name);
    EXPECT_EQ(written(NETLIST_BUILDER::out(m, DB_PORT_B_DATA_OUT, row.bit)), want);
  }
}

// The MLAB of each generation writes the same memory; a registered read address, which the Dravon
// MLAB lacks, is registered on the clock, enable and clear that the flags name on the others.
TEST_F(CutEqnMemory, MlabOfEachGenerationWritesItsMemory) {
  // Nine places: four for groups, then clock 0, clock 1, enable 3, clear 0 and clear 1. The last
  // four have slots without drivers, so they are empty here but keep their separators.
  const char* const plain =
      "lr_portbaddr = r0;\n"
      "lr_clk0 = clk;\n"
      "lr_portbdataout = MLAB_CELL(, , lr_portbaddr, , lr_clk0, , , , );\n"
      "q = lr_portbdataout;\n";
  // The read address now goes through its register, and MEMORY's counterpart MLAB_CELL takes the
  // registered name. Clear 1 has a slot but no driver, which leaves the empty place at the end.
  const char* const registered_address =
      "lr_portbaddr = r0;\n"
      "lr_portbaddr_reg = DFFE(lr_portbaddr, lr_clk1, lr_clr0, , lr_ena3);\n"
      "lr_clk0 = clk;\n"
      "lr_clk1 = rclk;\n"
      "lr_ena3 = e3;\n"
      "lr_clr0 = c0;\n"
      "lr_portbdataout = MLAB_CELL(, , lr_portbaddr_reg, , lr_clk0, lr_clk1, lr_ena3, lr_clr0, );\n"
      "q = lr_portbdataout;\n";
  const struct {
    DEV_FAMILY_ENUM family;
    CDB_ATOM_TYPE type;
    bool registered_address;
    const char* text;
  } cases[] = {
      {DEV_FAMILY_DRAVON, CDB_ATOM_DRAVON_MLAB_ENUM, false, plain},
      {DEV_FAMILY_PELGAR, CDB_ATOM_PELGAR_MLAB_ENUM, false, plain},
      {DEV_FAMILY_HALVRIN, CDB_ATOM_HALVRIN_MLAB_ENUM, false, plain},
      {DEV_FAMILY_PELGAR, CDB_ATOM_PELGAR_MLAB_ENUM, true, registered_address},
      {DEV_FAMILY_HALVRIN, CDB_ATOM_HALVRIN_MLAB_ENUM, true, registered_address},
  };
  // The number goes in the middle part of the path "top|m0|lr". The text uses the last part, so
  // every case writes "lr" and the rows can share two expected texts.
  unsigned n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(cdb_atom_type_name(c.type));
    // Declared inside the loop so that each family ends with its own pass. It has to come before
    // the atom is made and the interface is fetched, both of which happen under the case's family.
    platform::CGA_SCOPED_FAMILY family(c.family);
    // Clock 0 and 1, clock enable 3, clear 0 and clear 1 present; clock 1, the enable and clear 0
    // driven only where the read address is registered.
    CDB_ATOM_NODE* m = memory(c.type, "top|m" + std::to_string(n++) + "|lr",
                              {{DB_CLOCK0, 0}, {DB_CLOCK1, 0}, {DB_IPORT_CLOCK_ENABLE3, 0}, {DB_CLEAR0, 0},
                               {DB_CLEAR1, 0}});
    const CGA_INTERFACE* cga = cga_current_interface();
    ASSERT_TRUE(cga->set_uint_data(m, CGA_UINT_DATA_WIDTH, 1));
    ASSERT_TRUE(cga->set_uint_data(m, CGA_UINT_ADDRESS_WIDTH, 1));
    ASSERT_TRUE(cga->set_uint_data(m, CGA_UINT_BYTE_ENA_MASK_WIDTH, 1));
    wire("r0", m, DB_PORT_B_ADDRESS, 0);
    wire("clk", m, DB_CLOCK0);
    if (c.registered_address) {
      // The flags choose clock 1 and clear 0 but name no enable. The register still takes enable
      // 3, the one enable slot this atom has, once it is wired below.
      CDB_RAM_FLAG_SET set{CDB_RAM_REG_ADDRESS, CDB_RAM_ADDRESS_CLOCK1, CDB_RAM_ADDRESS_CLEAR0};
      ASSERT_TRUE(cga->set_flag_words(m, CGA_FLAG_RAM_FLAGS, set.words().data(), k_cdb_ram_flag_count));
      wire("rclk", m, DB_CLOCK1);
      wire("e3", m, DB_IPORT_CLOCK_ENABLE3);
      wire("c0", m, DB_CLEAR0);
    }
    EXPECT_EQ(written(NETLIST_BUILDER::out(m, DB_PORT_B_DATA_OUT, 0)), c.text);
  }
}

class CutEqnPelgarMemory : public CutEqnMemory {
 protected:
  // Held for the whole test in the same way as in the Dravon fixture.
  platform::CGA_SCOPED_FAMILY m_family{DEV_FAMILY_PELGAR};
};

TEST_F(CutEqnPelgarMemory, BlockRamQuadPortAndEccGroupsTakeSlotsOfTheirOwn) {
  std::vector<CDB_IPORT_SLOT> extra = {
      {DB_CLOCK0, 0},          {DB_CLEAR, 0},          {DB_ECC_ENCODER_BYPASS, 0}, {DB_ECC_ENCODER_PARITY, 0},
      {DB_PORT_A2_ADDRESS, 0}, {DB_PORT_B2_ADDRESS, 0}};
  CDB_ATOM_NODE* m = memory(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "top|p", extra);
  widths(m, 1, 2, 1);
  // The second addresses have a width of their own, which widths() does not set.
  CUT_RAM_UTIL::set_address2_width(m, CDB_RAM_PORT_A, 1);
  CUT_RAM_UTIL::set_address2_width(m, CDB_RAM_PORT_B, 1);
  flags(m, CDB_RAM_PORT_A, {CDB_RAM_SIMPLE_QUAD_PORT});
  flags(m, CDB_RAM_PORT_B, {CDB_RAM_REG_DATA_OUT, CDB_RAM_DATA_OUT_CLEAR0});
  wire("bypass", m, DB_ECC_ENCODER_BYPASS);
  wire("par", m, DB_ECC_ENCODER_PARITY);
  wire("a0", m, DB_PORT_A_ADDRESS, 0);
  wire("x0", m, DB_PORT_A2_ADDRESS);
  wire("y0", m, DB_PORT_B2_ADDRESS);
  wire("clk", m, DB_CLOCK0);
  wire("clr", m, DB_CLEAR);
  // Parity has one term but is written eight wide. The port B address is two wide with no bit
  // wired, so it has no line and leaves the 6th of the 16 places empty, between A2 and B2. Encoder
  // parity comes first in the list and encoder bypass last. DB_CLEAR is written as aclear and
  // serves as the output register's clear 0.
  EXPECT_EQ(written(NETLIST_BUILDER::out(m, DB_PORT_B_DATA_OUT, 0)),
            "p_eccencparity = BUS(par, , , , , , , );\n"
            "p_PORT_A_address = BUS(a0, );\n"
            "p_PORT_A2_address = x0;\n"
            "p_PORT_B2_address = y0;\n"
            "p_clock_0 = clk;\n"
            "p_aclear = clr;\n"
            "p_eccencbypass = bypass;\n"
            "p_PORT_B_data_out = MEMORY(p_eccencparity, , , p_PORT_A_address, p_PORT_A2_address, , "
            "p_PORT_B2_address, "
            ", , p_clock_0, , , , p_aclear, , p_eccencbypass);\n"
            "p_PORT_B_data_out_reg = DFFE(p_PORT_B_data_out, p_clock_0, p_aclear, , );\n"
            "q = p_PORT_B_data_out_reg[0];\n");
}

// The Pelgar registers: a port-B input on clock 1 takes enable 1 when its side uses it and enable 1
// is connected, on clock 0 enable 0; the read data's register takes the asynchronous clear before
// the synchronous one, and its enable follows the output's own enable flags.
TEST_F(CutEqnPelgarMemory, RegisterEnablesAndOutputClears) {
  // In row two the address runs on clock 1 but its side uses enable 0, so it gets no enable even
  // though enable 1 is wired. In row four the output's enable 0 flag affects the output register
  // alone, and the address register stays without one.
  const struct {
    std::vector<CDB_RAM_FLAG_ENUM> b_flags;
    const char* address_reg;
    const char* out_reg;
  } cases[] = {
      {{CDB_RAM_ADDRESS_CLOCK1, CDB_RAM_CLOCK_ENABLE1, CDB_RAM_DATA_OUT_SCLEAR},
       "DFFE(@_PORT_B_address, @_clock_1, , , @_clock_enable_1)", "DFFE(@_PORT_B_data_out, @_clock_0, @_sclear, , )"},
      {{CDB_RAM_ADDRESS_CLOCK1, CDB_RAM_CLOCK_ENABLE0, CDB_RAM_DATA_OUT_SCLEAR, CDB_RAM_DATA_OUT_CLEAR0},
       "DFFE(@_PORT_B_address, @_clock_1, , , )", "DFFE(@_PORT_B_data_out, @_clock_0, @_aclear, , )"},
      {{CDB_RAM_CLOCK_ENABLE0, CDB_RAM_DATA_OUT_CLOCK1, CDB_RAM_DATA_OUT_CLOCK_ENABLE1},
       "DFFE(@_PORT_B_address, @_clock_0, , , @_clock_enable_0)",
       "DFFE(@_PORT_B_data_out, @_clock_1, , , @_clock_enable_1)"},
      {{CDB_RAM_DATA_OUT_CLOCK_ENABLE0}, "DFFE(@_PORT_B_address, @_clock_0, , , )",
       "DFFE(@_PORT_B_data_out, @_clock_0, , , @_clock_enable_0)"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string base = "g" + std::to_string(n++);
    SCOPED_TRACE(base);
    CDB_ATOM_NODE* m = memory(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "top|" + base,
                              {{DB_CLOCK0, 0},
                               {DB_CLOCK1, 0},
                               {DB_IPORT_CLOCK_ENABLE0, 0},
                               {DB_IPORT_CLOCK_ENABLE1, 0},
                               {DB_CLEAR, 0},
                               {DB_IPORT_SCLEAR, 0}});
    widths(m, 1, 2, 1);
    flags(m, CDB_RAM_PORT_A, {CDB_RAM_DUAL_PORT});
    CDB_RAM_FLAG_SET set{CDB_RAM_REG_ADDRESS, CDB_RAM_REG_DATA_OUT};
    for (const CDB_RAM_FLAG_ENUM flag : c.b_flags) set.set(flag);
    // Here the flags of port B are set on port B itself and decide its registers, whereas the
    // Dravon block RAM tests put one set on port A for both sides.
    CUT_RAM_UTIL::copy_ram_mode(m, CDB_RAM_PORT_B, set);
    wire("b0", m, DB_PORT_B_ADDRESS, 0);
    for (const auto port : {DB_CLOCK0, DB_CLOCK1, DB_IPORT_CLOCK_ENABLE0, DB_IPORT_CLOCK_ENABLE1, DB_CLEAR,
                            DB_IPORT_SCLEAR}) {
      wire("p" + std::to_string(static_cast<int>(port)), m, port);
    }
    const std::string expected_address = register_line(base, "PORT_B_address", c.address_reg);
    const std::string expected_out = register_line(base, "PORT_B_data_out", c.out_reg);
    const std::string text = written(NETLIST_BUILDER::out(m, DB_PORT_B_DATA_OUT, 0));
    EXPECT_NE(text.find(expected_address), std::string::npos) << expected_address << "\n" << text;
    EXPECT_NE(text.find(expected_out), std::string::npos) << expected_out << "\n" << text;
  }
}

TEST_F(CutEqnPelgarMemory, PelgarMlabOnAnOpenReadClockStaysUnregistered) {
  // Clock 1 has a slot, but nothing below drives it.
  CDB_ATOM_NODE* m = memory(CDB_ATOM_PELGAR_MLAB_ENUM, "top|lr", {{DB_CLOCK0, 0}, {DB_CLOCK1, 0}});
  const CGA_INTERFACE* cga = cga_current_interface();
  ASSERT_TRUE(cga->set_uint_data(m, CGA_UINT_DATA_WIDTH, 1));
  ASSERT_TRUE(cga->set_uint_data(m, CGA_UINT_ADDRESS_WIDTH, 1));
  ASSERT_TRUE(cga->set_uint_data(m, CGA_UINT_BYTE_ENA_MASK_WIDTH, 1));
  // The flags ask for a read address register on clock 1 and for an output register. With that
  // clock open neither is written: MLAB_CELL takes lr_portbaddr directly and q reads
  // lr_portbdataout without "_reg". The open clock still keeps its empty place at the end of the
  // list.
  CDB_RAM_FLAG_SET set{CDB_RAM_REG_ADDRESS, CDB_RAM_ADDRESS_CLOCK1, CDB_RAM_REG_DATA_OUT};
  ASSERT_TRUE(cga->set_flag_words(m, CGA_FLAG_RAM_FLAGS, set.words().data(), k_cdb_ram_flag_count));
  wire("r0", m, DB_PORT_B_ADDRESS, 0);
  wire("clk", m, DB_CLOCK0);
  EXPECT_EQ(written(NETLIST_BUILDER::out(m, DB_PORT_B_DATA_OUT, 0)),
            "lr_portbaddr = r0;\n"
            "lr_clk0 = clk;\n"
            "lr_portbdataout = MLAB_CELL(, , lr_portbaddr, , lr_clk0, );\n"
            "q = lr_portbdataout;\n");
}

}  // namespace
