// The LUTRAM checks of the Dravon, Pelgar, Halvrin and Yuldrin generations and the Zelo register
// checks, reached through the checker's dispatch: per case a small netlist around one LUTRAM cell,
// the exact message ids in order and the verdict.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "cut_msg_factories.h"
#include "cut_ram_util.h"
#include "legality_fixture.h"
#include "platform/base/ktl_containers.h"
#include "platform/catalog/cdb_ram_enums.h"
#include "platform/device/dev_data_index.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_device_file.h"
#include "platform/device/dmgr_utility.h"
#include "tests/support/device_fixtures.h"

namespace {

using legality_test::LEGALITY_TEST;
using platform::test::NETLIST_BUILDER;

// A register with a placement mode: the Zelo registers are these in mode "ZELO".
CDB_ATOM_TYPE modal_ff_type() {
  // The function-local static registers the type once, on the first call; later calls return the
  // same type, so several netlists in the process can use it without registering the name again.
  static const CDB_ATOM_TYPE type = [] {
    platform::WYS_DYNAMIC_PRIMITIVE p;
    p.name = "lgl_lutram_modal_ff";
    p.element = "FF";
    p.basic_type = CDB_ATOM_FF_ENUM;
    // The kind set holds both the register kind and the modal kind. zelo_register depends on the
    // second, since it places the register in mode "ZELO" through set_mode.
    p.kinds = platform::detail::cdb_kind_set({CDB_KIND_FF, CDB_KIND_MODAL});
    p.ports = {{"d", DB_DATA_IN, 1, CVE_DODIWYG_PORT_INPUT},
               {"clk", DB_CLOCK, 1, CVE_DODIWYG_PORT_INPUT},
               {"q", DB_REG_OUT, 1, CVE_DODIWYG_PORT_OUTPUT}};
    return platform::wys_dynamic_atom_type(platform::wys_register_dynamic(p));
  }();
  return type;
}

// One LUTRAM cell: 1 data bit, 5 address bits a port, words 0..31, clk0 driven by `clock`, its data
// bit by the register `wreg` on the same clock, both addresses by `sig`.
struct LUTRAM_NET {
  // Declared first, so it is constructed before the constructor body uses it to create the nodes
  // below. The node pointers come from this builder and nothing in the struct frees them.
  NETLIST_BUILDER b{"top"};
  CDB_ATOM_NODE* ram;
  CDB_ATOM_NODE* clock;
  CDB_ATOM_NODE* clock2;  // another clock
  // A LUT output, not a register. It is also what drive() connects when no driver is named, so a
  // case that needs a registered source has to name or build one.
  CDB_ATOM_NODE* sig;
  CDB_ATOM_NODE* wreg;

  // The constructor writes the cell's parameters through cga_current_interface(), so a
  // CGA_SCOPED_FAMILY must already be in force when a LUTRAM_NET is created. The result is the
  // baseline that the checks accept; a case then changes the few things it is about.
  explicit LUTRAM_NET(CDB_ATOM_TYPE type) {
    // These are slots, not connections. Data-in and byte mask get two bits although the cell is
    // one bit wide, so that a case can connect one bit too many. The second clock, the clear, the
    // enables and the byte mask stay open unless a case drives them.
    std::vector<CDB_IPORT_SLOT> in = {{DB_CLOCK0, 0}, {DB_CLOCK1, 0}, {DB_IPORT_CLOCK_ENABLE0, 0},
                                      {DB_IPORT_CLOCK_ENABLE1, 0}, {DB_IPORT_CLOCK_ENABLE2, 0}, {DB_CLEAR, 0},
                                      {DB_PORT_A_DATA_IN, 0}, {DB_PORT_A_DATA_IN, 1}, {DB_PORT_A_BYTE_MASK, 0},
                                      {DB_PORT_A_BYTE_MASK, 1}};
    for (unsigned short i = 0; i < 5; ++i) {
      in.push_back({DB_PORT_A_ADDRESS, i});
      in.push_back({DB_PORT_B_ADDRESS, i});
    }
    ram = b.atom(type, "ram", in, {{DB_PORT_B_DATA_OUT, 0}});
    clock = b.lut("clock", 1);
    clock2 = b.lut("clock2", 1);
    sig = b.lut("sig", 1);
    wreg = b.ff("wreg");
    // The data-in register shares its clock with clk0, as the Pelgar rules on registered write
    // data require. A case that moves this clock to clock2 gets the different-clock-source
    // finding.
    b.wire(clock, DB_COMB_OUT, wreg, DB_CLOCK);
    NETLIST_BUILDER::out(wreg, DB_REG_OUT)->set_usage(DB_REG_OUT);
    const CGA_INTERFACE* cga = cga_current_interface();
    // The parameters agree with the wiring done below: one data bit, five address bits, 2^5 = 32
    // words of depth, and byte mask width 0 because no mask bit is connected.
    EXPECT_TRUE(cga->set_uint_data(ram, CGA_UINT_DATA_WIDTH, 1));
    EXPECT_TRUE(cga->set_uint_data(ram, CGA_UINT_ADDRESS_WIDTH, 5));
    EXPECT_TRUE(cga->set_uint_data(ram, CGA_UINT_BYTE_ENA_MASK_WIDTH, 0));
    EXPECT_TRUE(cga->set_uint_data(ram, CGA_UINT_LOGICAL_RAM_WIDTH, 1));
    EXPECT_TRUE(cga->set_uint_data(ram, CGA_UINT_LOGICAL_RAM_DEPTH, 32));
    words(32);
    b.wire(clock, DB_COMB_OUT, ram, DB_CLOCK0);
    b.wire(wreg, DB_REG_OUT, ram, DB_PORT_A_DATA_IN);
    for (unsigned short i = 0; i < 5; ++i) {
      b.wire(sig, DB_COMB_OUT, ram, DB_PORT_A_ADDRESS, 0, i);
      b.wire(sig, DB_COMB_OUT, ram, DB_PORT_B_ADDRESS, 0, i);
    }
  }
  // The count becomes an inclusive range on port A, starting at 0: 32 gives 0..31 and 33 gives
  // 0..32. The subtraction is unsigned, so a count of 0 wraps to a last address of 4294967295,
  // which the "2^32 words" row uses on purpose.
  void words(unsigned count) {
    CUT_RAM_UTIL::set_first_address(ram, CDB_RAM_PORT_A, 0);
    CUT_RAM_UTIL::set_last_address(ram, CDB_RAM_PORT_A, count - 1);
  }
  void set_uint(CGA_UINT_DATA_ENUM id, unsigned value) { EXPECT_TRUE(cga_current_interface()->set_uint_data(ram, id, value)); }
  // Starts from an empty flag set and writes the whole set, so a second call replaces the flags of
  // the first instead of adding to them, and flags({}) clears them.
  void flags(std::initializer_list<CDB_RAM_FLAG_ENUM> set) {
    KTL_ENUM_FLAG f(k_cdb_ram_flag_count);
    for (CDB_RAM_FLAG_ENUM flag : set) f.set(flag);
    EXPECT_TRUE(cga_current_interface()->set_flag_data(ram, CGA_FLAG_RAM_FLAGS, f, k_cdb_ram_flag_count));
  }
  // The output port is chosen from the driver: wreg drives from its register output, and any other
  // node is taken to drive from DB_COMB_OUT. Another register, such as a Zelo register, therefore
  // has to be wired with b.wire directly.
  void drive(DB_INPUT_PORT_TYPE port, CDB_ATOM_NODE* from = nullptr, unsigned short index = 0) {
    b.wire(from != nullptr ? from : sig, from == wreg ? DB_REG_OUT : DB_COMB_OUT, ram, port, 0, index);
  }
  // The netlist is reached from the terminal itself, so the free helper functions below can call
  // this without a builder. The terminal must exist and belong to a node in a netlist, as nothing
  // is tested for null.
  static void disconnect(CDB_ATOM_ITERM* term) {
    term->get_my_node()->get_parent_netlist()->disconnect(term);
  }
  // A register on `clk_from` whose output is the cell's read data's only destination.
  CDB_ATOM_NODE* dataout_register(CDB_ATOM_NODE* clk_from) {
    // The data input is left open. The caller wires it to whatever ends the read path, such as the
    // last LUT of a chain, and picks through clk_from whether the register shares clk0's source.
    CDB_ATOM_NODE* reg = b.ff("rreg");
    b.wire(clk_from, DB_COMB_OUT, reg, DB_CLOCK);
    return reg;
  }
};

// One table row. The cell type and the family are separate fields because a Pelgar cell can also
// be checked in a Halvrin run, where other rules apply. The verdict is separate from the ids
// because a warning posts an id and still leaves the cell legal.
struct LUTRAM_CASE {
  const char* name;
  CDB_ATOM_TYPE type;
  DEV_FAMILY_ENUM family;
  std::vector<std::pair<const char*, const char*>> switches;
  std::function<void(LUTRAM_NET&)> setup;
  std::vector<unsigned> ids;
  bool legal;
};

class LutramLegalityTest : public LEGALITY_TEST {
 protected:
  // Runs the rows one after the other, each with a new netlist and a new checker. The comparisons
  // are EXPECTs, so a failing row does not stop those after it, and the trace puts the row's name
  // into the failure text.
  void run_table(const std::vector<LUTRAM_CASE>& cases) {
    for (const LUTRAM_CASE& c : cases) {
      SCOPED_TRACE(c.name);
      // Ids are compared as an exact list, so messages of the row before must be gone. Nothing
      // clears the capture after the last row, which lets a test look at that row's messages once
      // the table is done.
      m_capture.clear();
      // Overrides outlive a row, so they are dropped before the row's own are set. Rows that test
      // a default, such as a ROM with write ports on Halvrin, rely on starting with none.
      platform::cfg_clear_overrides();
      for (const auto& [name, value] : c.switches) platform::cfg_set_override(name, value);
      // Must come before the netlist, whose constructor needs the current interface. Being
      // declared first it is also destroyed last, so the netlist is taken down while the family is
      // still in force.
      platform::CGA_SCOPED_FAMILY cga(c.family);
      LUTRAM_NET net(c.type);
      c.setup(net);
      CUT_ATOM_LEGALITY checker(c.family);
      EXPECT_EQ(checker.check_atom(net.ram, KVTGEN_FLOW_TYPE_MAPPER), c.legal);
      EXPECT_EQ(posted_ids(), c.ids);
    }
    // Without this the switches of the last row would still be set for whichever test runs next in
    // the process.
    platform::cfg_clear_overrides();
  }
};

constexpr CDB_ATOM_TYPE k_dravon = CDB_ATOM_DRAVON_MLAB_ENUM;
constexpr CDB_ATOM_TYPE k_pelgar = CDB_ATOM_PELGAR_MLAB_ENUM;
constexpr CDB_ATOM_TYPE k_halvrin = CDB_ATOM_HALVRIN_MLAB_ENUM;
constexpr CDB_ATOM_TYPE k_yuldrin = CDB_ATOM_LUTRAM_87_ENUM;

// Ids shared by several rows. The order within a row matters: a RAM with no data-in bit gets the
// width finding, then the missing port, then the port mismatch, and a row listing them otherwise
// would fail.
const unsigned k_width_fix = CUT_MSG_ID_ECUT_VL_MLAB_ILLEGAL_WIDTH_WITH_FIX;
const unsigned k_missing = CUT_MSG_ID_ECUT_MLAB_NON_ROM_MISSING_PORTS;
const unsigned k_mismatch = CUT_MSG_ID_ECUT_CUT_RAM_PORT_MISMATCH;
const unsigned k_rom_writes = CUT_MSG_ID_ECUT_MLAB_ROM_WITH_WRITE_PORTS;
const unsigned k_rdw = CUT_MSG_ID_ECUT_CUT_LUTRAM_ILLEGAL_READ_DURING_WRITE;

// With clk0 open the checker takes the cell for a ROM. The write data and write address stay
// connected, so on Dravon this alone yields k_rom_writes unless the switch allows write ports on a
// ROM.
void unclock(LUTRAM_NET& n) { LUTRAM_NET::disconnect(NETLIST_BUILDER::in(n.ram, DB_CLOCK0)); }

// A ROM read on port B alone: no clk0, no write data, no write address.
void rom_read_on_port_b(LUTRAM_NET& n) {
  // Opening clk0 makes the cell a ROM, and the write data and write address must then go too, or
  // the row would report write ports on a ROM besides the word count it is about.
  unclock(n);
  LUTRAM_NET::disconnect(NETLIST_BUILDER::in(n.ram, DB_PORT_A_DATA_IN));
  for (unsigned short i = 0; i < 5; ++i) LUTRAM_NET::disconnect(NETLIST_BUILDER::in(n.ram, DB_PORT_A_ADDRESS, i));
}

// A RAM whose read address (port B) is open: the write side alone spans the words.
void port_b_address_open(LUTRAM_NET& n) {
  // The cell stays a RAM, as clk0 is still connected. The open address draws k_mismatch by itself,
  // so that id appears at 32 words as well and the 33-word row adds the address-width finding
  // after it.
  for (unsigned short i = 0; i < 5; ++i) LUTRAM_NET::disconnect(NETLIST_BUILDER::in(n.ram, DB_PORT_B_ADDRESS, i));
}

// The rules for a Dravon cell, each row starting from the legal RAM of the first. Several rows
// come in pairs that differ in one switch or one word, to show which side of a limit fails. The
// last row repeats the clear without clk1, refused further up, and expects it to pass once the
// whole check is switched off.
TEST_F(LutramLegalityTest, DravonTable) {
  const std::vector<LUTRAM_CASE> cases = {
      {"legal RAM", k_dravon, DEV_FAMILY_DRAVON, {}, [](LUTRAM_NET&) {}, {}, true},
      {"ROM by an unconnected clk0, write ports connected", k_dravon, DEV_FAMILY_DRAVON, {}, unclock, {k_rom_writes}, false},
      {"the same ROM with write ports allowed", k_dravon, DEV_FAMILY_DRAVON,
       {{"cut_lutrom_dont_error_on_input_port", "on"}}, unclock, {}, true},
      {"ROM by ena0 at GND: no data-in width rule", k_dravon, DEV_FAMILY_DRAVON, {},
       [](LUTRAM_NET& n) {
         // On a RAM the missing data-in bit would give the three findings of the "no data-in bit"
         // row. Here clk0 is connected but ena0 is tied to GND, which makes the cell a ROM, so
         // what remains is the finding for the write address still connected.
         LUTRAM_NET::disconnect(NETLIST_BUILDER::in(n.ram, DB_PORT_A_DATA_IN));
         n.b.gnd(n.ram, DB_IPORT_CLOCK_ENABLE0);
       },
       {k_rom_writes}, false},
      {"two data-in bits", k_dravon, DEV_FAMILY_DRAVON, {}, [](LUTRAM_NET& n) { n.drive(DB_PORT_A_DATA_IN, n.sig, 1); },
       {k_width_fix, k_mismatch}, false},
      {"no data-in bit", k_dravon, DEV_FAMILY_DRAVON, {},
       [](LUTRAM_NET& n) { LUTRAM_NET::disconnect(NETLIST_BUILDER::in(n.ram, DB_PORT_A_DATA_IN)); },
       {k_width_fix, k_missing, k_mismatch}, false},
      {"33 words", k_dravon, DEV_FAMILY_DRAVON, {}, [](LUTRAM_NET& n) { n.words(33); },
       {CUT_MSG_ID_ECUT_RAM_BLOCK_ADDR_WIDTH}, false},
      // The 32-word limit on each port on its own: a ROM reads through port B alone, and a RAM whose
      // read address is open spans its words on port A alone.
      {"ROM read on port B, 32 words", k_dravon, DEV_FAMILY_DRAVON, {}, rom_read_on_port_b, {}, true},
      {"ROM read on port B, 33 words", k_dravon, DEV_FAMILY_DRAVON, {},
       [](LUTRAM_NET& n) { rom_read_on_port_b(n), n.words(33); }, {CUT_MSG_ID_ECUT_RAM_BLOCK_ADDR_WIDTH}, false},
      {"port B address open, 32 words", k_dravon, DEV_FAMILY_DRAVON, {}, port_b_address_open, {k_mismatch}, false},
      {"port B address open, 33 words", k_dravon, DEV_FAMILY_DRAVON, {},
       [](LUTRAM_NET& n) { port_b_address_open(n), n.words(33); }, {k_mismatch, CUT_MSG_ID_ECUT_RAM_BLOCK_ADDR_WIDTH},
       false},
      // With no address bit connected on either port the word count is not judged.
      {"no address bit connected, 33 words", k_dravon, DEV_FAMILY_DRAVON, {{"cut_lutrom_dont_error_on_input_port", "on"}},
       [](LUTRAM_NET& n) {
         // Both address ports are now open. The mismatch comes from the open read address, and the
         // 33 words draw no address-width finding, unlike in the rows where at least one port has
         // its address.
         rom_read_on_port_b(n), port_b_address_open(n), n.words(33);
       },
       {k_mismatch}, false},
      // Words 0 .. 4294967295: 2^32 words, above the limit too.
      {"2^32 words", k_dravon, DEV_FAMILY_DRAVON, {}, [](LUTRAM_NET& n) { n.words(0); },
       {CUT_MSG_ID_ECUT_RAM_BLOCK_ADDR_WIDTH}, false},
      {"ena2 connected", k_dravon, DEV_FAMILY_DRAVON, {}, [](LUTRAM_NET& n) { n.drive(DB_IPORT_CLOCK_ENABLE2); },
       {CUT_MSG_ID_ECUT_CUT_ATOM_NO_ENA2}, false},
      {"ena2 connected, rule switched off", k_dravon, DEV_FAMILY_DRAVON, {{"cut_dravon_lutram_no_ena2", "off"}},
       [](LUTRAM_NET& n) { n.drive(DB_IPORT_CLOCK_ENABLE2); }, {}, true},
      {"clear without clk1", k_dravon, DEV_FAMILY_DRAVON, {}, [](LUTRAM_NET& n) { n.drive(DB_CLEAR); },
       {CUT_MSG_ID_ECUT_CUT_ATOM_NOCLK_ACLR}, false},
      {"clk1 without registered output", k_dravon, DEV_FAMILY_DRAVON, {},
       [](LUTRAM_NET& n) { n.b.wire(n.clock, DB_COMB_OUT, n.ram, DB_CLOCK1); }, {CUT_MSG_ID_ECUT_CUT_ATOM_EXTRA_CLK}, false},
      {"registered output without clk1", k_dravon, DEV_FAMILY_DRAVON, {},
       [](LUTRAM_NET& n) { n.flags({CDB_RAM_REG_DATA_OUT}); }, {CUT_MSG_ID_ECUT_CUT_NO_CLK1}, false},
      // Findings about the design that used to stop the process.
      {"two byte-enable bits", k_dravon, DEV_FAMILY_DRAVON, {},
       [](LUTRAM_NET& n) {
         // The parameter allows one mask bit and two are connected, so the width finding comes
         // first and the parameter mismatch second, as for two data-in bits.
         n.set_uint(CGA_UINT_BYTE_ENA_MASK_WIDTH, 1);
         n.drive(DB_PORT_A_BYTE_MASK, n.sig, 0), n.drive(DB_PORT_A_BYTE_MASK, n.sig, 1);
       },
       {k_width_fix, k_mismatch}, false},
      // A byte-enable bit tied to VCC is a connected bit, as in the M20K checks.
      {"one byte-enable bit tied to VCC", k_dravon, DEV_FAMILY_DRAVON, {},
       [](LUTRAM_NET& n) {
         // One mask bit is declared and the single connected bit is a constant. Counting it gives
         // 1 against 1, so nothing is reported.
         n.set_uint(CGA_UINT_BYTE_ENA_MASK_WIDTH, 1);
         n.b.vcc(n.ram, DB_PORT_A_BYTE_MASK, 0);
       },
       {}, true},
      {"two byte-enable bits, one tied to VCC", k_dravon, DEV_FAMILY_DRAVON, {},
       [](LUTRAM_NET& n) {
         // One bit from a LUT and one from VCC make two against a declared width of 1. If the tied
         // bit were not counted the sum would be 1 and the row would pass, so this row guards the
         // counting.
         n.set_uint(CGA_UINT_BYTE_ENA_MASK_WIDTH, 1);
         n.drive(DB_PORT_A_BYTE_MASK, n.sig, 0), n.b.vcc(n.ram, DB_PORT_A_BYTE_MASK, 1);
       },
       {k_width_fix, k_mismatch}, false},
      {"logical width 0", k_dravon, DEV_FAMILY_DRAVON, {},
       [](LUTRAM_NET& n) { n.set_uint(CGA_UINT_LOGICAL_RAM_WIDTH, 0); }, {k_mismatch}, false},
      {"logical depth 0", k_dravon, DEV_FAMILY_DRAVON, {},
       [](LUTRAM_NET& n) { n.set_uint(CGA_UINT_LOGICAL_RAM_DEPTH, 0); }, {k_mismatch}, false},
      {"logical width and depth 1", k_dravon, DEV_FAMILY_DRAVON, {},
       [](LUTRAM_NET& n) {
         // The smallest logical size accepted, next to the two rows where a 0 is refused. The cell
         // still spans words 0..31, and a logical depth of 1 below that range draws no finding.
         n.set_uint(CGA_UINT_LOGICAL_RAM_WIDTH, 1);
         n.set_uint(CGA_UINT_LOGICAL_RAM_DEPTH, 1);
       },
       {}, true},
      {"RAM without a write address", k_dravon, DEV_FAMILY_DRAVON, {},
       [](LUTRAM_NET& n) {
         // clk0 is still connected, so the cell counts as a RAM and must have a write address. Its
         // data-in bit is in place, hence no width finding as in the "no data-in bit" row.
         for (unsigned short i = 0; i < 5; ++i) LUTRAM_NET::disconnect(NETLIST_BUILDER::in(n.ram, DB_PORT_A_ADDRESS, i));
       },
       {k_missing, k_mismatch}, false},
      {"check switched off", k_dravon, DEV_FAMILY_DRAVON, {{"cut_dont_run_dw_lutram_check", "on"}},
       [](LUTRAM_NET& n) { n.drive(DB_CLEAR); }, {}, true},
  };
  run_table(cases);
}

// The read-during-write stage, on for these cases, with new data on a mixed-port read.
TEST_F(LutramLegalityTest, ReadDuringWriteTable) {
  // Every row of this table carries the switch itself, because run_table drops all overrides
  // before a row.
  const auto rdw_on = std::vector<std::pair<const char*, const char*>>{{"dont_skip_rdw_check", "on"}};
  // The baseline read address comes from a LUT, which is refused with this mode and accepted
  // without it; the first two rows differ in nothing else.
  const auto new_data = [](LUTRAM_NET& n) {
    EXPECT_TRUE(cga_current_interface()->set_enum_data(n.ram, CGA_ENUM_MIXED_PORT_FEED_THROUGH_MODE, 1));
  };
  // Drives the five read address bits from a register on clk0's source. That satisfies the read
  // address rule, so the verdict of a row using it depends on what follows the data output.
  const auto registered_read = [](LUTRAM_NET& n) {
    CDB_ATOM_NODE* areg = n.b.ff("areg");
    n.b.wire(n.clock, DB_COMB_OUT, areg, DB_CLOCK);
    NETLIST_BUILDER::out(areg, DB_REG_OUT)->set_usage(DB_REG_OUT);
    for (unsigned short i = 0; i < 5; ++i) n.b.wire(areg, DB_REG_OUT, n.ram, DB_PORT_B_ADDRESS, 0, i);
  };
  // The mask has 2^6 = 64 entries with ones at the odd indexes, so the output equals the lowest
  // index bit whatever the other inputs are. The LUT passes its input A through unchanged, and the
  // rows wire their chains to that input.
  const auto wire_lut = [](LUTRAM_NET& n, const std::string& name) {
    CDB_ATOM_NODE* w = n.b.lut(name, 2);
    EXPECT_TRUE(cga_current_interface()->set_lutmask_data(w, CGA_LUTMASK_LUT_MASK, 6, 0xAAAAAAAAAAAAAAAAull));
    return w;
  };
  const std::vector<LUTRAM_CASE> cases = {
      {"read address from a LUT", k_dravon, DEV_FAMILY_DRAVON, rdw_on, new_data, {k_rdw}, false},
      {"read address not examined without new data", k_dravon, DEV_FAMILY_DRAVON, rdw_on, [](LUTRAM_NET&) {}, {}, true},
      {"two wire LUTs then a register on clk0's source", k_dravon, DEV_FAMILY_DRAVON, rdw_on,
       [&](LUTRAM_NET& n) {
         // The path is ram, w1, w2, then a register on the clock that also feeds clk0. It passes
         // because the check looks through pass-through LUTs until it meets the register, here two
         // LUTs deep.
         new_data(n), registered_read(n);
         CDB_ATOM_NODE* w1 = wire_lut(n, "w1");
         CDB_ATOM_NODE* w2 = wire_lut(n, "w2");
         n.b.wire(n.ram, DB_PORT_B_DATA_OUT, w1, DB_DATA_A);
         n.b.wire(w1, DB_COMB_OUT, w2, DB_DATA_A);
         n.b.wire(w2, DB_COMB_OUT, n.dataout_register(n.clock), DB_DATA_IN);
       },
       {}, true},
      {"the same chain ending in a register on another clock", k_halvrin, DEV_FAMILY_HALVRIN, rdw_on,
       [&](LUTRAM_NET& n) {
         // The read data does reach a register, but that one runs on clock2 while clk0 runs on
         // clock. Being registered is not enough; the clock source has to match as well.
         new_data(n), registered_read(n);
         CDB_ATOM_NODE* w1 = wire_lut(n, "w1");
         n.b.wire(n.ram, DB_PORT_B_DATA_OUT, w1, DB_DATA_A);
         n.b.wire(w1, DB_COMB_OUT, n.dataout_register(n.clock2), DB_DATA_IN);
       },
       {k_rdw}, false},
      {"depth 65: the data output is not examined", k_yuldrin, DEV_FAMILY_YULDRIN, rdw_on,
       [&](LUTRAM_NET& n) {
         new_data(n), registered_read(n);
         // One above the limit: at a logical depth of 65 the unregistered LUT behind the data
         // output is ignored. The cell itself still spans 32 words.
         n.set_uint(CGA_UINT_LOGICAL_RAM_DEPTH, 65);
         n.b.wire(n.ram, DB_PORT_B_DATA_OUT, n.b.lut("sink", 1), DB_DATA_A);
       },
       {}, true},
      {"depth 64: a LUT after the data output", k_yuldrin, DEV_FAMILY_YULDRIN, rdw_on,
       [&](LUTRAM_NET& n) {
         new_data(n), registered_read(n);
         // The same netlist as the row before with the depth one lower. The data output is
         // examined again, and "sink" is a LUT with no register behind it, so the read is refused.
         n.set_uint(CGA_UINT_LOGICAL_RAM_DEPTH, 64);
         n.b.wire(n.ram, DB_PORT_B_DATA_OUT, n.b.lut("sink", 1), DB_DATA_A);
       },
       {k_rdw}, false},
  };
  run_table(cases);
  // The debug line names the reason.
  EXPECT_TRUE(debug_has("...Dataout not registered"));
}

// Covers where the later generations part from Dravon and from one another: Pelgar's rules on the
// data-in register, write ports on a ROM allowed by default, the word count under emulation, and a
// clear that is tied off. The last row uses 40 words, above the limit of 32, to show that the
// switch disables the check.
TEST_F(LutramLegalityTest, LaterGenerationsTable) {
  const unsigned k_multiple = CUT_MSG_ID_ECUT_LUTRAM_DRIVEN_BY_MULTIPLE_ZELO_REG_DESTINATIONS;
  // Gives the data-in register a second destination besides the cell. Pelgar refuses that unless
  // the input switch is on.
  const auto shared_writer = [](LUTRAM_NET& n) { n.b.wire(n.wreg, DB_REG_OUT, n.b.lut("other", 1), DB_DATA_A); };
  // Puts the LUT on the data-in bit in place of the register. A Pelgar run treats this as a
  // missing port, while the same cell in a Halvrin run is accepted.
  const auto lut_writer = [](LUTRAM_NET& n) { n.drive(DB_PORT_A_DATA_IN, n.sig, 0); };
  // The other way to make a ROM with clk0: tied to VCC instead of left open. Write data and write
  // address stay connected, so the verdict turns on whether write ports are allowed.
  const auto rom_by_vcc = [](LUTRAM_NET& n) {
    LUTRAM_NET::disconnect(NETLIST_BUILDER::in(n.ram, DB_CLOCK0));
    n.b.vcc(n.ram, DB_CLOCK0);
  };
  // The flags, clk1 and the clear agree with one another, so the one thing left to object to is
  // that the clear is a constant. Halvrin and Yuldrin report it and Pelgar accepts it.
  const auto registered_clear = [](LUTRAM_NET& n) {
    n.flags({CDB_RAM_REG_DATA_OUT, CDB_RAM_CLEAR_DATA_OUT});
    n.b.wire(n.clock, DB_COMB_OUT, n.ram, DB_CLOCK1);
    n.b.gnd(n.ram, DB_CLEAR);
  };
  const std::vector<LUTRAM_CASE> cases = {
      {"Pelgar legal RAM", k_pelgar, DEV_FAMILY_PELGAR, {}, [](LUTRAM_NET&) {}, {}, true},
      {"Pelgar data-in register with two destinations", k_pelgar, DEV_FAMILY_PELGAR, {}, shared_writer, {k_multiple}, false},
      {"the same with the Zelo input switch", k_pelgar, DEV_FAMILY_PELGAR,
       {{"cut_lutram_dont_error_on_zelo_input_port", "on"}}, shared_writer, {}, true},
      {"Pelgar data-in from a LUT", k_pelgar, DEV_FAMILY_PELGAR, {}, lut_writer, {k_missing}, false},
      {"Pelgar cell in another family's run: no data-in register rules", k_pelgar, DEV_FAMILY_HALVRIN, {}, lut_writer, {},
       true},
      {"Pelgar data-in register on another clock", k_pelgar, DEV_FAMILY_PELGAR, {},
       [](LUTRAM_NET& n) {
         // Moves the register from clock to clock2 while clk0 stays on clock, so the write data is
         // registered but on a different source.
         LUTRAM_NET::disconnect(NETLIST_BUILDER::in(n.wreg, DB_CLOCK));
         n.b.wire(n.clock2, DB_COMB_OUT, n.wreg, DB_CLOCK);
       },
       {CUT_MSG_ID_ECUT_MLAB_WRITE_DATA_REG_DIFF_CLOCK_SOURCE}, false},
      {"ROM with write ports, allowed by default", k_halvrin, DEV_FAMILY_HALVRIN, {}, rom_by_vcc, {}, true},
      {"the same ROM with write ports refused", k_halvrin, DEV_FAMILY_HALVRIN,
       {{"cut_lutrom_dont_error_on_input_port", "off"}}, rom_by_vcc, {k_rom_writes}, false},
      // The data-in registration rule holds for a Pelgar ROM too: its register is on no clock of the cell.
      {"Pelgar ROM with a registered data-in", k_pelgar, DEV_FAMILY_PELGAR, {}, rom_by_vcc,
       {CUT_MSG_ID_ECUT_MLAB_WRITE_DATA_REG_DIFF_CLOCK_SOURCE}, false},
      {"emulation, 16 words: a warning", k_halvrin, DEV_FAMILY_HALVRIN, {{"legality_check_for_asic_prototype", "on"}},
       [](LUTRAM_NET& n) { n.words(16); }, {CUT_MSG_ID_WCUT_WARNING_LUTRAM_EMULATION_DATA_WIDTH_MODE_NOT_SUPPORTED}, true},
      {"emulation, 16 words, not downgraded: an error", k_halvrin, DEV_FAMILY_HALVRIN,
       {{"legality_check_for_asic_prototype", "on"}, {"downgrade_emulation_legality_to_warning", "off"}},
       [](LUTRAM_NET& n) { n.words(16); }, {CUT_MSG_ID_ECUT_LUTRAM_EMULATION_DATA_WIDTH_MODE_NOT_SUPPORTED}, false},
      {"emulation, 32 words", k_yuldrin, DEV_FAMILY_YULDRIN, {{"legality_check_for_asic_prototype", "on"}},
       [](LUTRAM_NET&) {}, {}, true},
      // Emulation takes 32 words exactly: one fewer or one more is named.
      {"emulation, 31 words", k_yuldrin, DEV_FAMILY_YULDRIN, {{"legality_check_for_asic_prototype", "on"}},
       [](LUTRAM_NET& n) { n.words(31); }, {CUT_MSG_ID_WCUT_WARNING_LUTRAM_EMULATION_DATA_WIDTH_MODE_NOT_SUPPORTED}, true},
      {"emulation, 33 words", k_yuldrin, DEV_FAMILY_YULDRIN, {{"legality_check_for_asic_prototype", "on"}},
       [](LUTRAM_NET& n) { n.words(33); },
       {CUT_MSG_ID_WCUT_WARNING_LUTRAM_EMULATION_DATA_WIDTH_MODE_NOT_SUPPORTED, CUT_MSG_ID_ECUT_RAM_BLOCK_ADDR_WIDTH},
       false},
      {"emulation is not judged for Dravon", k_dravon, DEV_FAMILY_DRAVON, {{"legality_check_for_asic_prototype", "on"}},
       [](LUTRAM_NET& n) { n.words(16); }, {}, true},
      {"Halvrin registered output with its clear tied off", k_halvrin, DEV_FAMILY_HALVRIN, {}, registered_clear,
       {CUT_MSG_ID_ECUT_CUT_ATOM_CLR_TIE_OFF}, false},
      {"Yuldrin registered output with its clear tied off", k_yuldrin, DEV_FAMILY_YULDRIN, {}, registered_clear,
       {CUT_MSG_ID_ECUT_CUT_ATOM_CLR_TIE_OFF}, false},
      {"Pelgar registered output with its clear tied off", k_pelgar, DEV_FAMILY_PELGAR, {}, registered_clear, {}, true},
      {"Yuldrin registered output without clk1", k_yuldrin, DEV_FAMILY_YULDRIN, {},
       [](LUTRAM_NET& n) { n.flags({CDB_RAM_REG_DATA_OUT}); }, {CUT_MSG_ID_ECUT_CUT_NO_CLK1}, false},
      {"ena0 without clk0", k_yuldrin, DEV_FAMILY_YULDRIN, {},
       [](LUTRAM_NET& n) {
         // Opening clk0 also turns the cell into a ROM, but write ports on a ROM are allowed here
         // by default, so the enable without its clock is the single finding.
         unclock(n);
         n.drive(DB_IPORT_CLOCK_ENABLE0);
       },
       {CUT_MSG_ID_ECUT_CUT_ATOM_NOCLK_CE}, false},
      {"clock enable 1 without registered output", k_halvrin, DEV_FAMILY_HALVRIN, {},
       [](LUTRAM_NET& n) {
         // clk1 is connected, so the enable does have its clock. The second flags call replaces
         // the first and leaves no registered output, which makes clk1 the surplus input that is
         // reported.
         n.b.wire(n.clock, DB_COMB_OUT, n.ram, DB_CLOCK1);
         n.flags({CDB_RAM_REG_DATA_OUT});
         n.flags({});
         n.drive(DB_IPORT_CLOCK_ENABLE1);
       },
       {CUT_MSG_ID_ECUT_CUT_ATOM_EXTRA_CLK}, false},
      {"two byte-enable bits, Yuldrin", k_yuldrin, DEV_FAMILY_YULDRIN, {},
       [](LUTRAM_NET& n) { n.drive(DB_PORT_A_BYTE_MASK, n.sig, 0), n.drive(DB_PORT_A_BYTE_MASK, n.sig, 1); },
       {k_width_fix, k_mismatch}, false},
      {"check switched off", k_halvrin, DEV_FAMILY_HALVRIN, {{"cut_dont_run_pg_lutram_check", "on"}},
       [](LUTRAM_NET& n) { n.words(40); }, {}, true},
  };
  run_table(cases);
}

// The control stage's decisions on a cell of a later generation without Zelo checks: clocks against
// the clear and the enables, the registered output against clk1, the clear against the clear
// flags, and clock enable 1 with a registered output; each with a row on its passing side.
TEST_F(LutramLegalityTest, ControlStageTable) {
  // clk1 gets the same source as clk0, so no row here differs in its read and write clocks.
  const auto clk1 = [](LUTRAM_NET& n) { n.b.wire(n.clock, DB_COMB_OUT, n.ram, DB_CLOCK1); };
  // Returns a setup function, so a row can use it directly or call it and then add to the netlist.
  // The inner lambda copies clk1 and the extra flags because it outlives this call; references to
  // them would dangle.
  const auto registered = [clk1](std::vector<CDB_RAM_FLAG_ENUM> more) {
    return [clk1, more](LUTRAM_NET& n) {
      // Builds the set by hand because the extra flags arrive in a vector, which the flags()
      // helper with its initializer list does not take. The registered output flag is set in every
      // case.
      KTL_ENUM_FLAG f(k_cdb_ram_flag_count);
      f.set(CDB_RAM_REG_DATA_OUT);
      for (CDB_RAM_FLAG_ENUM flag : more) f.set(flag);
      EXPECT_TRUE(cga_current_interface()->set_flag_data(n.ram, CGA_FLAG_RAM_FLAGS, f, k_cdb_ram_flag_count));
      clk1(n);
    };
  };
  const std::vector<LUTRAM_CASE> cases = {
      {"clear without clk1", k_yuldrin, DEV_FAMILY_YULDRIN, {}, [](LUTRAM_NET& n) { n.drive(DB_CLEAR); },
       {CUT_MSG_ID_ECUT_CUT_ATOM_NOCLK_ACLR}, false},
      {"clock enable 1 without clk1", k_yuldrin, DEV_FAMILY_YULDRIN, {},
       [](LUTRAM_NET& n) { n.drive(DB_IPORT_CLOCK_ENABLE1); }, {CUT_MSG_ID_ECUT_CUT_ATOM_NOCLK_CE}, false},
      {"clock enable 0 with clk0", k_yuldrin, DEV_FAMILY_YULDRIN, {},
       [](LUTRAM_NET& n) { n.drive(DB_IPORT_CLOCK_ENABLE0); }, {}, true},
      {"registered output with clk1", k_yuldrin, DEV_FAMILY_YULDRIN, {}, registered({}), {}, true},
      {"registered output, a clear without a clear flag", k_yuldrin, DEV_FAMILY_YULDRIN, {},
       [registered](LUTRAM_NET& n) {
         // The clear has its clock, clk1, but no flag says that the output register uses it, so it
         // is reported as surplus. The row with a flag and no clear is the reverse.
         registered({})(n);
         n.drive(DB_CLEAR);
       },
       {CUT_MSG_ID_ECUT_CUT_ATOM_EXTRA_CLR}, false},
      {"registered output, a clear with the clear flag", k_yuldrin, DEV_FAMILY_YULDRIN, {},
       [registered](LUTRAM_NET& n) {
         // The flag and the connection are both present, so neither the surplus clear nor the
         // missing clear is reported.
         registered({CDB_RAM_CLEAR_DATA_OUT})(n);
         n.drive(DB_CLEAR);
       },
       {}, true},
      {"registered output, a clear with the synchronous clear flag", k_halvrin, DEV_FAMILY_HALVRIN,
       {{"cut_pelgar_lutram_check_zelo_sclr_cen", "off"}},
       [registered](LUTRAM_NET& n) {
         // Either clear flag justifies the connected clear. The row switches the Zelo clear checks
         // off so that the flag decision is judged alone.
         registered({CDB_RAM_SCLEAR_DATA_OUT})(n);
         n.drive(DB_CLEAR);
       },
       {}, true},
      {"registered output, a clear flag without a clear", k_yuldrin, DEV_FAMILY_YULDRIN, {},
       registered({CDB_RAM_SCLEAR_DATA_OUT}), {CUT_MSG_ID_ECUT_CUT_NO_CLR}, false},
      {"registered output with clock enable 1", k_yuldrin, DEV_FAMILY_YULDRIN, {},
       [registered](LUTRAM_NET& n) {
         // The counterpart of the row with clock enable 1 and no clk1: here clk1 is connected and
         // the output is registered, so the enable is accepted.
         registered({})(n);
         n.drive(DB_IPORT_CLOCK_ENABLE1);
       },
       {}, true},
      {"emulation: a registered output read on clk1 is a warning", k_yuldrin, DEV_FAMILY_YULDRIN,
       {{"legality_check_for_asic_prototype", "on"}}, registered({}),
       {CUT_MSG_ID_WCUT_WARNING_RAM_EMULATION_DATAOUT_NOT_REGISTERED}, true},
      {"emulation: the same, not downgraded, an error", k_yuldrin, DEV_FAMILY_YULDRIN,
       {{"legality_check_for_asic_prototype", "on"}, {"downgrade_emulation_legality_to_warning", "off"}},
       registered({}), {CUT_MSG_ID_ECUT_RAM_EMULATION_DATAOUT_NOT_REGISTERED}, false},
      {"emulation: an unregistered output", k_yuldrin, DEV_FAMILY_YULDRIN, {{"legality_check_for_asic_prototype", "on"}},
       [](LUTRAM_NET&) {}, {}, true},
      {"emulation: a registered output without clk1 gets the control finding only", k_yuldrin, DEV_FAMILY_YULDRIN,
       {{"legality_check_for_asic_prototype", "on"}},
       [](LUTRAM_NET& n) {
         // The output is flagged as registered while clk1 stays open. Emulation is on, yet its own
         // finding on registered outputs does not follow the missing clock.
         KTL_ENUM_FLAG f(k_cdb_ram_flag_count);
         f.set(CDB_RAM_REG_DATA_OUT);
         EXPECT_TRUE(cga_current_interface()->set_flag_data(n.ram, CGA_FLAG_RAM_FLAGS, f, k_cdb_ram_flag_count));
       },
       {CUT_MSG_ID_ECUT_CUT_NO_CLK1}, false},
  };
  run_table(cases);
}

// Builds and checks one cell by hand because the tables compare ids and not wording. Two connected
// data-in bits against a width of 1 bring out two messages, with the cell name, the port name and
// both widths filled in.
TEST_F(LutramLegalityTest, MessageTexts) {
  platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_DRAVON);
  LUTRAM_NET n(k_dravon);
  n.drive(DB_PORT_A_DATA_IN, n.sig, 1);
  CUT_ATOM_LEGALITY checker(DEV_FAMILY_DRAVON);
  EXPECT_FALSE(checker.check_atom(n.ram, KVTGEN_FLOW_TYPE_MAPPER));
  // An ASSERT, since the lines below index the list and would read past its end if fewer texts had
  // been posted.
  ASSERT_EQ(texts().size(), 2u);
  EXPECT_EQ(texts()[0], "MLAB \"ram\" on port \"Port A, Data In\" has illegal width \"2\". The correct width is \"1\"");
  EXPECT_EQ(texts()[1], "WYSIWYG primitive \"ram\" has mismatched parameters for port Port A, Data In");
}

// ---------------------------------------------------------------------------------------------------
// Zelo registers: a small device whose register blocks 1, 2 and 3 are sites of kind 0, 1 and 3.

const char* const k_zelo_device = R"({
"format": "korvan-device",
"version": 1,
"family": "PELGAR",
"device": "ZL",
"lab_zelo_sites": {"sites": [[1, 0], [2, 1], [3, 3]]},
"die": {"width": 2, "height": 2, "blocks": [
  ["LAB", 1, 1, 0], ["FF", 1, 1, 0, 0], ["FF", 1, 1, 1, 0], ["FF", 1, 1, 2, 0], ["FF", 1, 1, 3, 0]
]}
}
)";

// Loads the device text above and hands ownership to the caller. The check is an EXPECT because a
// gtest ASSERT cannot be used in a function that returns a value; after a failed load the test is
// marked failed and the null pointer is still returned.
std::unique_ptr<DEV_DEVICE> zelo_device() {
  std::string error;
  std::unique_ptr<DEV_DEVICE> device = platform::test::one_part_device("PELGAR", "ZL", 9201, k_zelo_device, &error);
  EXPECT_NE(device, nullptr) << error;
  return device;
}

// A Zelo register at a die block, clocked by `clk_from`, driving the cell's `port`.
CDB_ATOM_NODE* zelo_register(LUTRAM_NET& n, unsigned block, CDB_ATOM_NODE* clk_from, DB_INPUT_PORT_TYPE port) {
  // The block number decides which site the register occupies. The cases put a clear register on
  // block 1, a clock-enable register on block 2 and a read-address register on block 3, and use
  // block 2 for a clear once on purpose.
  CDB_ATOM_NODE* reg = n.b.atom(modal_ff_type(), "zreg", {{DB_DATA_IN, 0}, {DB_CLOCK, 0}}, {{DB_REG_OUT, 0}});
  reg->cast_to_dynamic()->set_mode("ZELO");
  reg->set_location(platform::dev_element_by_name("FF"), block);
  // A null clk_from leaves the clock input open, for the case of a register without a clock.
  if (clk_from != nullptr) n.b.wire(clk_from, DB_COMB_OUT, reg, DB_CLOCK);
  NETLIST_BUILDER::out(reg, DB_REG_OUT)->set_usage(DB_REG_OUT);
  // The baseline already drives the five read address bits from sig, so each is disconnected
  // before the register takes it over. Other ports get bit 0 and no disconnect, so they should
  // still be open, as the clear and the enables are in a new LUTRAM_NET.
  if (port == DB_PORT_B_ADDRESS) {
    for (unsigned short i = 0; i < 5; ++i) {
      LUTRAM_NET::disconnect(NETLIST_BUILDER::in(n.ram, port, i));
      n.b.wire(reg, DB_REG_OUT, n.ram, port, 0, i);
    }
  } else {
    n.b.wire(reg, DB_REG_OUT, n.ram, port);
  }
  return reg;
}

TEST_F(LutramLegalityTest, ZeloRegisterTable) {
  // The sites come from the current device, so it has to stay in force for the whole table;
  // without it the register rules accept the connection, as the next test shows.
  platform::SCOPED_CURRENT_DEVICE device(zelo_device());
  const unsigned k_sclr_rw = CUT_MSG_ID_ECUT_LUTRAM_SCLEAR_ZELO_REG_DIFF_READ_AND_WRITE_CLOCK_SOURCE;
  const unsigned k_sclr_w = CUT_MSG_ID_ECUT_LUTRAM_SCLEAR_ZELO_REG_DIFF_CLOCK_SOURCE;
  const unsigned k_read = CUT_MSG_ID_ECUT_LUTRAM_READ_ADDRESS_ZELO_REG_DIFF_READ_CLOCK_SOURCE;
  const unsigned k_multiple = CUT_MSG_ID_ECUT_LUTRAM_DRIVEN_BY_MULTIPLE_ZELO_REG_DESTINATIONS;
  // Registered output with a synchronous clear; clk1 on the second clock unless a case moves it.
  const auto registered = [](LUTRAM_NET& n, CDB_ATOM_NODE* read_clock) {
    n.flags({CDB_RAM_REG_DATA_OUT, CDB_RAM_SCLEAR_DATA_OUT});
    n.b.wire(read_clock, DB_COMB_OUT, n.ram, DB_CLOCK1);
  };
  // The cell writes on clock and reads on clock2, and the clear register runs on clock. It matches
  // the write side alone, which Pelgar refuses and Halvrin accepts.
  const auto sclear_rw_split = [&](LUTRAM_NET& n) {
    registered(n, n.clock2);
    zelo_register(n, 1, n.clock, DB_CLEAR);
  };
  // The clock-enable register feeds the cell and `others` LUTs besides.
  const auto enable_dests = [&](LUTRAM_NET& n, int others) {
    n.flags({CDB_RAM_REG_DATA_OUT});
    n.b.wire(n.clock, DB_COMB_OUT, n.ram, DB_CLOCK1);
    CDB_ATOM_NODE* reg = zelo_register(n, 2, n.clock, DB_IPORT_CLOCK_ENABLE1);
    // The cell counts as a destination too, so 0, 1 and 2 others give 1, 2 and 3. Pelgar accepts 1
    // and refuses 2; Halvrin accepts 2 and refuses 3.
    for (int i = 0; i < others; ++i) n.b.wire(reg, DB_REG_OUT, n.b.lut("also" + std::to_string(i), 1), DB_DATA_A);
  };
  const auto enable_two_dests = [&](LUTRAM_NET& n) { enable_dests(n, 1); };
  // A ROM with clk1 on clock whose read address comes from a register on clock2. All write inputs
  // are removed, so the address register's clock is the one thing to judge.
  const auto rom_read_address = [&](LUTRAM_NET& n) {
    unclock(n);
    LUTRAM_NET::disconnect(NETLIST_BUILDER::in(n.ram, DB_PORT_A_DATA_IN));
    for (unsigned short i = 0; i < 5; ++i) LUTRAM_NET::disconnect(NETLIST_BUILDER::in(n.ram, DB_PORT_A_ADDRESS, i));
    registered(n, n.clock);
    // Replaces the flags that registered() has just set, dropping the synchronous clear flag. No
    // clear is connected here, and a clear flag without a clear is a finding of its own.
    n.flags({CDB_RAM_REG_DATA_OUT});
    zelo_register(n, 3, n.clock2, DB_PORT_B_ADDRESS);
  };
  // The read-address rule is off unless this switch is on; the row without it has the same netlist
  // and passes.
  const auto port_b_switch = std::vector<std::pair<const char*, const char*>>{
      {"cut_pelgar_lutram_check_port_b_address_leim_zelo", "on"}};
  const std::vector<LUTRAM_CASE> cases = {
      {"Pelgar sclear register, read and write clocks differ", k_pelgar, DEV_FAMILY_PELGAR, {}, sclear_rw_split,
       {k_sclr_rw}, false},
      {"Halvrin: the same netlist passes", k_halvrin, DEV_FAMILY_HALVRIN, {}, sclear_rw_split, {}, true},
      {"Pelgar sclear register on its site, clocks agree", k_pelgar, DEV_FAMILY_PELGAR, {},
       [&](LUTRAM_NET& n) {
         registered(n, n.clock);
         zelo_register(n, 1, n.clock, DB_CLEAR);
       },
       {}, true},
      {"sclear register in a clock-enable site: accepted unseen", k_pelgar, DEV_FAMILY_PELGAR, {},
       [&](LUTRAM_NET& n) {
         // Read and write clocks differ exactly as in the first row, which fails. The register now
         // sits on the site used for clock enables, so the clear check does not look at it.
         registered(n, n.clock2);
         zelo_register(n, 2, n.clock, DB_CLEAR);
       },
       {}, true},
      {"sclear register without clock", k_pelgar, DEV_FAMILY_PELGAR, {},
       [&](LUTRAM_NET& n) {
         // Both cell clocks have one source, so the finding is the one for the register's own
         // clock and not the one for differing read and write clocks. An open clock input matches
         // no source.
         registered(n, n.clock);
         zelo_register(n, 1, nullptr, DB_CLEAR);
       },
       {k_sclr_w}, false},
      {"Zelo clear checks switched off", k_pelgar, DEV_FAMILY_PELGAR, {{"cut_pelgar_lutram_check_zelo_sclr_cen", "off"}},
       sclear_rw_split, {}, true},
      {"Pelgar clock-enable register with two destinations", k_pelgar, DEV_FAMILY_PELGAR, {}, enable_two_dests,
       {k_multiple}, false},
      {"Halvrin: two destinations pass", k_halvrin, DEV_FAMILY_HALVRIN, {}, enable_two_dests, {}, true},
      {"Halvrin: three destinations", k_halvrin, DEV_FAMILY_HALVRIN, {}, [&](LUTRAM_NET& n) { enable_dests(n, 2); },
       {k_multiple}, false},
      {"Pelgar clock-enable register with one destination", k_pelgar, DEV_FAMILY_PELGAR, {},
       [&](LUTRAM_NET& n) { enable_dests(n, 0); }, {}, true},
      {"read-address rule off by default", k_pelgar, DEV_FAMILY_PELGAR, {}, rom_read_address, {}, true},
      {"Pelgar read-address register on another clock", k_pelgar, DEV_FAMILY_PELGAR, port_b_switch, rom_read_address,
       {k_read}, false},
      {"Halvrin read-address register on another clock", k_halvrin, DEV_FAMILY_HALVRIN, port_b_switch, rom_read_address,
       {k_read}, false},
  };
  run_table(cases);
  // Looks at the messages of the last row, a Halvrin ROM, so that row should stay at the end of
  // the table.
  EXPECT_TRUE(debug_has("...Port B Read Address LEIM Zelo uses different read clock source with LUTROM"));
}

TEST_F(LutramLegalityTest, ZeloTextsAndNoDeviceData) {
  {
    // The inner braces limit the device to this half of the test. The second half builds the same
    // netlist after that scope has ended, so the site data is the one difference between the two
    // verdicts.
    platform::SCOPED_CURRENT_DEVICE device(zelo_device());
    platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_PELGAR);
    LUTRAM_NET n(k_pelgar);
    n.flags({CDB_RAM_REG_DATA_OUT});
    n.b.wire(n.clock, DB_COMB_OUT, n.ram, DB_CLOCK1);
    // The register drives ena1 and, through the next line, one LUT: two destinations, one more
    // than Pelgar accepts.
    CDB_ATOM_NODE* reg = zelo_register(n, 2, n.clock, DB_IPORT_CLOCK_ENABLE1);
    n.b.wire(reg, DB_REG_OUT, n.b.lut("also", 1), DB_DATA_A);
    CUT_ATOM_LEGALITY checker(DEV_FAMILY_PELGAR);
    EXPECT_FALSE(checker.check_atom(n.ram, KVTGEN_FLOW_TYPE_MAPPER));
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0],
              "\"zreg\" Kivara register is driving multiple destinations on \"ram\" LUTRAM cell's \"ena1\" port. Each "
              "Kivara register shall only connect to a LUTRAM cell's \"ena1\" port.");
  }
  // Without Zelo site data the same connection is accepted.
  m_capture.clear();
  // A second family scope and a new netlist are needed, as those of the first half ended with its
  // braces.
  platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_PELGAR);
  LUTRAM_NET n(k_pelgar);
  n.flags({CDB_RAM_REG_DATA_OUT});
  n.b.wire(n.clock, DB_COMB_OUT, n.ram, DB_CLOCK1);
  CDB_ATOM_NODE* reg = zelo_register(n, 2, n.clock, DB_IPORT_CLOCK_ENABLE1);
  n.b.wire(reg, DB_REG_OUT, n.b.lut("also", 1), DB_DATA_A);
  CUT_ATOM_LEGALITY checker(DEV_FAMILY_PELGAR);
  EXPECT_TRUE(checker.check_atom(n.ram, KVTGEN_FLOW_TYPE_MAPPER));
  // The empty list matters besides the verdict, since a warning would leave the cell legal and go
  // unnoticed.
  EXPECT_TRUE(posted_ids().empty());
}

// A clock buffer without a clock input feeds no known clock: two registers behind two such buffers
// are not on the same clock.
TEST_F(LutramLegalityTest, ClockBufferWithoutClockInputIsNotTheSameSource) {
  // Calls the clock comparison directly on two register clock inputs, with no LUTRAM cell or
  // checker involved.
  NETLIST_BUILDER b("top");
  // The empty slot list means the buffer has no clock input at all, so tracing back from either
  // register ends at a buffer with no source behind it.
  CDB_ATOM_NODE* g1 = b.atom(legality_test::clkbuf_type(), "g1", {}, {{DB_CLOCK_OUT, 0}});
  CDB_ATOM_NODE* g2 = b.atom(legality_test::clkbuf_type(), "g2", {}, {{DB_CLOCK_OUT, 0}});
  CDB_ATOM_NODE* f1 = b.ff("f1");
  CDB_ATOM_NODE* f2 = b.ff("f2");
  b.wire(g1, DB_CLOCK_OUT, f1, DB_CLOCK);
  b.wire(g2, DB_CLOCK_OUT, f2, DB_CLOCK);
  // Both sides come back without a source, and two unknown sources must not count as equal. The
  // debug line checked next shows that the decision was made in the branch for two buffers.
  EXPECT_FALSE(cut_have_same_clock_source(NETLIST_BUILDER::in(f1, DB_CLOCK), NETLIST_BUILDER::in(f2, DB_CLOCK)));
  EXPECT_TRUE(debug_has("***Both clkbufs, different clkbuf source or polarity"));
  // One buffer without clock input against a direct clock.
  CDB_ATOM_NODE* f3 = b.ff("f3");
  // Here one side is a LUT driving the register directly and the other is a buffer with nothing
  // behind it, so a known source is compared with an unknown one and the answer must again be no.
  b.wire(b.lut("s", 1), DB_COMB_OUT, f3, DB_CLOCK);
  EXPECT_FALSE(cut_have_same_clock_source(NETLIST_BUILDER::in(f1, DB_CLOCK), NETLIST_BUILDER::in(f3, DB_CLOCK)));
}

}  // namespace
