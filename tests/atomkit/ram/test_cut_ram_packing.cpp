// The LUTRAM conversion test, the RAM packing checker and packing groups on small netlists.
#include <gtest/gtest.h>

#include <optional>

#include "cut_ram_packing_checker.h"
#include "platform/base/cfg_switches.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/messages/msg_sink.h"
#include "test_cut_ram_fixture.h"
#include "tests/support/device_fixtures.h"

namespace {

using ram_test::internal_error_of;
using ram_test::RamTest;

// Checks on small netlists whether a RAM slice may become a LUTRAM, whether two slices may share a
// block, and how a packing group adds up widths and byte enables. The slice tables build fresh
// atoms for each row, apply one change to an otherwise passing setup and compare the answer, so a
// failure points at that change. Conversion tests go through convert(), which preloads the reason
// with kUnset; a refusal overwrites it and a success leaves it, so kUnset in a table means
// "converts". Packing tests go through a shared packager set up for the Dravon family.
constexpr auto kUnset = static_cast<e_CUT_LUTRAM_CONVERSION_FAILURE_REASON>(-5);

// The family in force is RamTest's default, Pelgar, although slice() builds Halvrin blocks unless
// told otherwise. Block-type rules are therefore tested by changing the atom's type, and the
// Dravon clock-enable rule by changing the family.
class RamLutramTest : public RamTest {
 protected:
  // A one-bit simple dual-port slice that passes every check. It has all four clock enables and,
  // unconnected, the inputs a LUTRAM does not offer.
  CDB_ATOM_NODE* slice(const std::string& name, CDB_ATOM_TYPE type = CDB_ATOM_HALVRIN_M20K_ENUM) {
    // The four-enable form adds clock_enable_2 and clock_enable_3. The stall and ECC inputs have
    // to exist as terms so that a row can connect them; left unconnected they do not stop the
    // conversion.
    CDB_ATOM_NODE* atom = ram(type, name, true,
                              {{DB_PORT_A_ADDRESS_STALL, 0},
                               {DB_PORT_B_ADDRESS_STALL, 0},
                               {DB_ECC_ENCODER_BYPASS, 0},
                               {DB_ECC_ENCODER_PARITY, 0}});
    // The attributes describe 32 words of one bit, but ram_inputs() gives each port eight address
    // terms. Rows can therefore tie address bits 5 to 7 while the address width stays at 5.
    for (CDB_RAM_PORT_ENUM p : {CDB_RAM_PORT_A, CDB_RAM_PORT_B}) {
      CUT_RAM_UTIL::set_data_width(atom, p, 1);
      CUT_RAM_UTIL::set_address_width(atom, p, 5);
      CUT_RAM_UTIL::set_byte_enable_mask_width(atom, p, 1);
    }
    flags(atom, CDB_RAM_PORT_A, {CDB_RAM_DUAL_PORT});
    flags(atom, CDB_RAM_PORT_B, {CDB_RAM_DUAL_PORT});
    // The write enable needs a live driver, or the slice would be refused as an intrinsic ROM. The
    // data input needs one for Pelgar blocks, which are refused when it is undriven.
    builder().wire(lut(name + "_we"), DB_COMB_OUT, atom, DB_PORT_A_WRITE_ENABLE);
    builder().wire(lut(name + "_d"), DB_COMB_OUT, atom, DB_PORT_A_DATA_IN);
    return atom;
  }

 public:
  // A logic cell with the 6-input LUT mask `mask`; `data_a` ties its first input to VCC or GND.
  CDB_ATOM_NODE* cell(const std::string& name, uint64_t mask, std::optional<bool> data_a = std::nullopt) {
    // This helper is public because the row lambdas call it through a RamLutramTest reference. A
    // test body is a class derived from the fixture, and C++ lets it reach protected members
    // through its own type but not through a reference to the base.
    CDB_ATOM_NODE* l = lut(name);
    EXPECT_TRUE(cga_current_interface()->set_lutmask_data(l, CGA_LUTMASK_LUT_MASK, 6, mask));
    if (data_a) l->get_parent_netlist()->tie_constant(l->get_input_term_by_type(DB_DATA_A, 0), *data_a);
    return l;
  }

 protected:
  e_CUT_LUTRAM_CONVERSION_FAILURE_REASON convert(CDB_ATOM_NODE* atom, bool* ok = nullptr) {
    // The sentinel goes in before the call so that the check below can tell an untouched reason
    // from a written one. It ties the two results together for every caller: true with a reason,
    // or false without one, fails the test even when the row's own expectation would hold.
    e_CUT_LUTRAM_CONVERSION_FAILURE_REASON reason = kUnset;
    const bool result = CUT_RAM_UTIL::ram_slice_can_convert_to_lutram(atom, &reason);
    if (ok != nullptr) *ok = result;
    EXPECT_EQ(result, reason == kUnset) << "a false answer carries a reason, a true one leaves it";
    return reason;
  }
};

// Each row changes a passing slice and names the reason it then fails with.
TEST_F(RamLutramTest, Reasons) {
  struct ROW {
    const char* what;
    std::function<void(RamLutramTest&, CDB_ATOM_NODE*)> change;
    e_CUT_LUTRAM_CONVERSION_FAILURE_REASON reason;
  };
  // A row that needs drivers of its own creates them through the fixture reference it is given.
  // All rows build into the fixture's one netlist, so most driver names start with the name of the
  // slice, which carries the row index.
  const std::vector<ROW> rows = {
      {"passes", [](RamLutramTest&, CDB_ATOM_NODE*) {}, kUnset},
      {"true dual port",
       [](RamLutramTest&, CDB_ATOM_NODE* a) {
         // copy_ram_mode() hands over a complete flag set, so the dual-port flag from slice() is
         // gone. Rows that call set_ram_mode() add to the flags the slice already has.
         CUT_RAM_UTIL::copy_ram_mode(a, CDB_RAM_PORT_BOTH, CDB_RAM_FLAG_SET{CDB_RAM_BIDIR_DUAL_PORT});
       },
       LUTRAM_CONVERSION_FAILURE_PORT_MODE},
      {"address 9 bits wide",
       [](RamLutramTest&, CDB_ATOM_NODE* a) {
         // Both ports are widened together. With one port at 9 bits the ports would also disagree,
         // and the row could no longer tell the width limit from the shape rule tested next.
         CUT_RAM_UTIL::set_address_width(a, CDB_RAM_PORT_A, 9);
         CUT_RAM_UTIL::set_address_width(a, CDB_RAM_PORT_B, 9);
       },
       LUTRAM_CONVERSION_FAILURE_ADDRESS_TOO_WIDE},
      {"port widths differ",
       [](RamLutramTest&, CDB_ATOM_NODE* a) { CUT_RAM_UTIL::set_address_width(a, CDB_RAM_PORT_B, 4); },
       LUTRAM_CONVERSION_FAILURE_SLICE_SHAPE},
      {"port B without an address passes the shape check",
       [](RamLutramTest&, CDB_ATOM_NODE* a) { CUT_RAM_UTIL::set_address_width(a, CDB_RAM_PORT_B, 0); },
       kUnset},
      {"byte enables",
       [](RamLutramTest&, CDB_ATOM_NODE* a) {
         CUT_RAM_UTIL::set_byte_enable_mask_width(a, CDB_RAM_PORT_B, 2);
       },
       LUTRAM_CONVERSION_FAILURE_BYTE_ENABLE},
      {"block type",
       [](RamLutramTest&, CDB_ATOM_NODE* a) { CUT_RAM_UTIL::set_block_type(a, CDB_RAM_BLOCK_TYPE_MEDIUM); },
       LUTRAM_CONVERSION_FAILURE_BLOCK_TYPE},
      {"unregistered port-B output with a clear",
       [](RamLutramTest&, CDB_ATOM_NODE* a) {
         CUT_RAM_UTIL::set_ram_mode(a, CDB_RAM_PORT_B, CDB_RAM_CLEAR_DATA_OUT);
       },
       LUTRAM_CONVERSION_FAILURE_PORT_B_UNREGISTERED_OUTPUT_CLEAR},
      {"mixed-port new data",
       [](RamLutramTest&, CDB_ATOM_NODE* a) {
         CUT_RAM_UTIL::set_mixed_port_feed_through_mode(a, CDB_RAM_FEED_THROUGH_NEW_DATA);
       },
       LUTRAM_CONVERSION_FAILURE_MIXED_PORT_FEED_THROUGH},
      {"port B on a clock of its own",
       [](RamLutramTest& t, CDB_ATOM_NODE* a) {
         // The flag moves port B's input registers to clock_1. Two different LUTs then drive the
         // clocks, which makes the port-B clock differ from the write clock.
         CUT_RAM_UTIL::set_ram_mode(a, CDB_RAM_PORT_B, CDB_RAM_INPUT_CLOCK1);
         t.builder().wire(t.lut("c0"), DB_COMB_OUT, a, DB_CLOCK0);
         t.builder().wire(t.lut("c1"), DB_COMB_OUT, a, DB_CLOCK1);
       },
       LUTRAM_CONVERSION_FAILURE_PORT_B_READ_CLOCK},
      {"port B on the same clock source",
       [](RamLutramTest& t, CDB_ATOM_NODE* a) {
         // Port B uses the clock_1 pin here as well, but one LUT drives both pins. The row passes,
         // so the comparison follows the clock's source and not the pin it arrives on.
         CUT_RAM_UTIL::set_ram_mode(a, CDB_RAM_PORT_B, CDB_RAM_INPUT_CLOCK1);
         CDB_ATOM_NODE* c = t.lut("c");
         t.builder().wire(c, DB_COMB_OUT, a, DB_CLOCK0);
         t.builder().wire(c, DB_COMB_OUT, a, DB_CLOCK1);
       },
       kUnset},
      {"ECC",
       [](RamLutramTest&, CDB_ATOM_NODE* a) { CUT_RAM_UTIL::set_ram_mode(a, CDB_RAM_PORT_B, CDB_RAM_ECC); },
       LUTRAM_CONVERSION_FAILURE_ECC},
      {"never written (now with a reason of its own)",
       [](RamLutramTest& t, CDB_ATOM_NODE* a) { t.builder().gnd(a, DB_PORT_A_WRITE_ENABLE); },
       LUTRAM_CONVERSION_FAILURE_INTRINSIC_ROM},
      {"constant upper address bit (now with a reason of its own)",
       [](RamLutramTest&, CDB_ATOM_NODE* a) {
         // Bit 6 lies above the slice's address width of 5, yet tying its term is enough for a
         // refusal. The check looks at the address terms themselves, not at the width attribute.
         a->get_parent_netlist()->tie_constant(a->get_input_term_by_type(DB_PORT_A_ADDRESS, 6), false);
       },
       LUTRAM_CONVERSION_FAILURE_CONSTANT_ADDRESS},
      {"port-B read enable tied low",
       [](RamLutramTest& t, CDB_ATOM_NODE* a) {
         // Both read enables are tied here; two later rows tie them one at a time and show that
         // port B's alone decides for a simple dual-port slice.
         t.builder().gnd(a, DB_PORT_B_READ_ENABLE);
         t.builder().gnd(a, DB_PORT_A_READ_ENABLE);
       },
       LUTRAM_CONVERSION_FAILURE_READ_ENABLE_TIED_LOW},
      {"clock enable tied low",
       [](RamLutramTest& t, CDB_ATOM_NODE* a) { t.builder().gnd(a, DB_IPORT_CLOCK_ENABLE1); },
       LUTRAM_CONVERSION_FAILURE_ENABLE_TIED_LOW},
      // The shape: the address limit on both sides, the data width of either port, no address.
      {"address 8 bits wide passes",
       [](RamLutramTest&, CDB_ATOM_NODE* a) {
         // Eight bits, or 256 words, is the widest address that passes; the row with 9 bits above
         // is the first value past the limit.
         CUT_RAM_UTIL::set_address_width(a, CDB_RAM_PORT_A, 8);
         CUT_RAM_UTIL::set_address_width(a, CDB_RAM_PORT_B, 8);
       },
       kUnset},
      {"port-B data width 2",
       [](RamLutramTest&, CDB_ATOM_NODE* a) { CUT_RAM_UTIL::set_data_width(a, CDB_RAM_PORT_B, 2); },
       LUTRAM_CONVERSION_FAILURE_SLICE_SHAPE},
      {"port-A data width 2",
       [](RamLutramTest&, CDB_ATOM_NODE* a) { CUT_RAM_UTIL::set_data_width(a, CDB_RAM_PORT_A, 2); },
       LUTRAM_CONVERSION_FAILURE_SLICE_SHAPE},
      {"port-A byte enables 2",
       [](RamLutramTest&, CDB_ATOM_NODE* a) { CUT_RAM_UTIL::set_byte_enable_mask_width(a, CDB_RAM_PORT_A, 2); },
       LUTRAM_CONVERSION_FAILURE_BYTE_ENABLE},
      {"no address with one data bit",
       [](RamLutramTest&, CDB_ATOM_NODE* a) {
         // Port A without an address fails the shape check even with a single data bit. Clearing
         // port B's width alone is accepted in an earlier row, so a zero is tolerated on that side
         // only.
         CUT_RAM_UTIL::set_address_width(a, CDB_RAM_PORT_A, 0);
         CUT_RAM_UTIL::set_address_width(a, CDB_RAM_PORT_B, 0);
       },
       LUTRAM_CONVERSION_FAILURE_SLICE_SHAPE},
      {"registered port-B output with a clear passes",
       [](RamLutramTest&, CDB_ATOM_NODE* a) {
         // The clear is accepted because the output register is there to take it. The same clear
         // flag without CDB_RAM_REG_DATA_OUT is refused in an earlier row.
         CUT_RAM_UTIL::set_ram_mode(a, CDB_RAM_PORT_B,
                                    CDB_RAM_FLAG_SET{CDB_RAM_REG_DATA_OUT, CDB_RAM_CLEAR_DATA_OUT});
       },
       kUnset},
      {"mixed-port old data passes",
       [](RamLutramTest&, CDB_ATOM_NODE* a) {
         CUT_RAM_UTIL::set_mixed_port_feed_through_mode(a, CDB_RAM_FEED_THROUGH_OLD_DATA);
       },
       kUnset},
      {"address register cleared",
       [](RamLutramTest&, CDB_ATOM_NODE* a) {
         CUT_RAM_UTIL::set_ram_mode(a, CDB_RAM_PORT_A, CDB_RAM_CLEAR_ADDRESS);
       },
       LUTRAM_CONVERSION_FAILURE_ADDRESS_CLEAR},
      // Port B on clock_1 with clock_enable_1: the enables are compared too.
      {"port B on the same clock with an enable of its own",
       [](RamLutramTest& t, CDB_ATOM_NODE* a) {
         // The two clock pins share a source, so the clock comparison succeeds and the refusal has
         // to come from the enables, which are driven by two different LUTs.
         CUT_RAM_UTIL::set_ram_mode(a, CDB_RAM_PORT_B,
                                    CDB_RAM_FLAG_SET{CDB_RAM_INPUT_CLOCK1, CDB_RAM_INPUT_ENA1});
         CDB_ATOM_NODE* c = t.lut(a->get_name() + "_c");
         t.builder().wire(c, DB_COMB_OUT, a, DB_CLOCK0);
         t.builder().wire(c, DB_COMB_OUT, a, DB_CLOCK1);
         t.builder().wire(t.lut(a->get_name() + "_e0"), DB_COMB_OUT, a, DB_IPORT_CLOCK_ENABLE0);
         t.builder().wire(t.lut(a->get_name() + "_e1"), DB_COMB_OUT, a, DB_IPORT_CLOCK_ENABLE1);
       },
       LUTRAM_CONVERSION_FAILURE_PORT_B_READ_CLOCK},
      {"port B on the same clock, its enable tied high",
       [](RamLutramTest& t, CDB_ATOM_NODE* a) {
         // The setup matches the row before except that clock_enable_1 is tied to VCC. An enable
         // that is constantly on does not gate port B's clock, so the slice converts even though
         // clock_enable_0 has a live driver.
         CUT_RAM_UTIL::set_ram_mode(a, CDB_RAM_PORT_B,
                                    CDB_RAM_FLAG_SET{CDB_RAM_INPUT_CLOCK1, CDB_RAM_INPUT_ENA1});
         CDB_ATOM_NODE* c = t.lut(a->get_name() + "_c");
         t.builder().wire(c, DB_COMB_OUT, a, DB_CLOCK0);
         t.builder().wire(c, DB_COMB_OUT, a, DB_CLOCK1);
         t.builder().wire(t.lut(a->get_name() + "_e0"), DB_COMB_OUT, a, DB_IPORT_CLOCK_ENABLE0);
         t.builder().vcc(a, DB_IPORT_CLOCK_ENABLE1);
       },
       kUnset},
      // Upper address bits 5 to 7 may not be constant; bit 4 may.
      {"constant address bit 5",
       [](RamLutramTest& t, CDB_ATOM_NODE* a) { t.builder().vcc(a, DB_PORT_A_ADDRESS, 5); },
       LUTRAM_CONVERSION_FAILURE_CONSTANT_ADDRESS},
      {"constant address bit 7",
       [](RamLutramTest& t, CDB_ATOM_NODE* a) { t.builder().gnd(a, DB_PORT_A_ADDRESS, 7); },
       LUTRAM_CONVERSION_FAILURE_CONSTANT_ADDRESS},
      {"constant address bit 4 passes",
       [](RamLutramTest& t, CDB_ATOM_NODE* a) { t.builder().gnd(a, DB_PORT_A_ADDRESS, 4); }, kUnset},
      {"address bit 6 from a constant-ground cell",
       [](RamLutramTest& t, CDB_ATOM_NODE* a) {
         // A LUT mask of 0 gives 0 for every input combination. The address bit has a cell as its
         // driver and is still constant, so the check has to look through that cell.
         t.builder().wire(t.cell(a->get_name() + "_k", 0), DB_COMB_OUT, a, DB_PORT_A_ADDRESS, 0, 6);
       },
       LUTRAM_CONVERSION_FAILURE_CONSTANT_ADDRESS},
      {"address bit 6 from a constant-VCC cell",
       [](RamLutramTest& t, CDB_ATOM_NODE* a) {
         // With every mask bit set the cell gives 1 for every input combination, so this is the
         // VCC counterpart of the row above.
         t.builder().wire(t.cell(a->get_name() + "_k", ~0ull), DB_COMB_OUT, a, DB_PORT_A_ADDRESS, 0, 6);
       },
       LUTRAM_CONVERSION_FAILURE_CONSTANT_ADDRESS},
      {"address bit 6 from a cell passing its input tied to VCC",
       [](RamLutramTest& t, CDB_ATOM_NODE* a) {
         // In the mask 0xAAAA... the odd entries are 1. The first LUT input is bit 0 of the entry
         // number, so the output equals data_a: tied to VCC, the cell reads an odd entry and gives
         // a constant 1.
         t.builder().wire(t.cell(a->get_name() + "_k", 0xAAAAAAAAAAAAAAAAull, true), DB_COMB_OUT, a,
                          DB_PORT_A_ADDRESS, 0, 6);
       },
       LUTRAM_CONVERSION_FAILURE_CONSTANT_ADDRESS},
      {"address bit 6 from a cell passing a live input",
       [](RamLutramTest& t, CDB_ATOM_NODE* a) {
         // The mask is the one from the row above, but data_a now comes from another LUT. The
         // output follows a live signal, so the address bit is not constant and the slice
         // converts. This guards against treating any driving cell with such a mask as a constant.
         CDB_ATOM_NODE* k = t.cell(a->get_name() + "_k", 0xAAAAAAAAAAAAAAAAull);
         t.builder().wire(t.lut(a->get_name() + "_live"), DB_COMB_OUT, k, DB_DATA_A);
         t.builder().wire(k, DB_COMB_OUT, a, DB_PORT_A_ADDRESS, 0, 6);
       },
       kUnset},
      // A simple dual-port slice reads through port B: only its read enable counts.
      {"port-B read enable tied low",
       [](RamLutramTest& t, CDB_ATOM_NODE* a) { t.builder().gnd(a, DB_PORT_B_READ_ENABLE); },
       LUTRAM_CONVERSION_FAILURE_READ_ENABLE_TIED_LOW},
      {"port-A read enable tied low passes",
       [](RamLutramTest& t, CDB_ATOM_NODE* a) { t.builder().gnd(a, DB_PORT_A_READ_ENABLE); }, kUnset},
      // Every clock enable, and every input a LUTRAM lacks.
      {"clock_enable_0 tied low",
       [](RamLutramTest& t, CDB_ATOM_NODE* a) { t.builder().gnd(a, DB_IPORT_CLOCK_ENABLE0); },
       LUTRAM_CONVERSION_FAILURE_ENABLE_TIED_LOW},
      {"clock_enable_2 tied low",
       [](RamLutramTest& t, CDB_ATOM_NODE* a) { t.builder().gnd(a, DB_IPORT_CLOCK_ENABLE2); },
       LUTRAM_CONVERSION_FAILURE_ENABLE_TIED_LOW},
      {"clock_enable_3 tied low",
       [](RamLutramTest& t, CDB_ATOM_NODE* a) { t.builder().gnd(a, DB_IPORT_CLOCK_ENABLE3); },
       LUTRAM_CONVERSION_FAILURE_ENABLE_TIED_LOW},
      {"clock_enable_3 tied high passes",
       [](RamLutramTest& t, CDB_ATOM_NODE* a) { t.builder().vcc(a, DB_IPORT_CLOCK_ENABLE3); }, kUnset},
      {"port-A address stall connected",
       [](RamLutramTest& t, CDB_ATOM_NODE* a) {
         // A LUTRAM has no address stall, so a live connection is refused. The next row shows that
         // a tie to ground on the port-B stall is refused too: for these inputs being connected at
         // all is what counts, not the value.
         t.builder().wire(t.lut(a->get_name() + "_st"), DB_COMB_OUT, a, DB_PORT_A_ADDRESS_STALL);
       },
       LUTRAM_CONVERSION_FAILURE_UNSUPPORTED_INPUT_CONNECTED},
      {"port-B address stall tied",
       [](RamLutramTest& t, CDB_ATOM_NODE* a) { t.builder().gnd(a, DB_PORT_B_ADDRESS_STALL); },
       LUTRAM_CONVERSION_FAILURE_UNSUPPORTED_INPUT_CONNECTED},
      {"ECC encoder bypass connected",
       [](RamLutramTest& t, CDB_ATOM_NODE* a) {
         t.builder().wire(t.lut(a->get_name() + "_by"), DB_COMB_OUT, a, DB_ECC_ENCODER_BYPASS);
       },
       LUTRAM_CONVERSION_FAILURE_UNSUPPORTED_INPUT_CONNECTED},
      {"ECC encoder parity connected",
       [](RamLutramTest& t, CDB_ATOM_NODE* a) {
         t.builder().wire(t.lut(a->get_name() + "_pa"), DB_COMB_OUT, a, DB_ECC_ENCODER_PARITY);
       },
       LUTRAM_CONVERSION_FAILURE_UNSUPPORTED_INPUT_CONNECTED},
  };
  // The slice is built first, changed second and converted last; changing it after convert() would
  // test the passing slice again. The index in the name keeps the atoms of the shared netlist
  // apart.
  for (size_t i = 0; i < rows.size(); ++i) {
    CDB_ATOM_NODE* atom = slice("s" + std::to_string(i));
    rows[i].change(*this, atom);
    EXPECT_EQ(convert(atom), rows[i].reason) << rows[i].what;
  }
}

// Single-port slices: the port-A rules, each with a row on the passing side.
TEST_F(RamLutramTest, SinglePortReasons) {
  // One row holds the flags for both ports and at most one input to ground. DB_CLOCK0 in `low`
  // means "tie nothing", so this table cannot express a grounded clock_0.
  struct ROW {
    const char* what;
    CDB_RAM_FLAG_SET flags;  // with CDB_RAM_SINGLE_PORT, on both ports
    DB_INPUT_PORT_TYPE low;  // an input tied low, or the clock (left as it is)
    e_CUT_LUTRAM_CONVERSION_FAILURE_REASON reason;
  };
  // The new-data rows go together. FLOW_THRU_2 alone is refused for its unregistered output;
  // FLOW_THRU_1 with an output register passes; FLOW_THRU_2 with that register on clock_1 is
  // refused again. Either clear flag, asynchronous or synchronous, is refused without the output
  // register.
  const ROW rows[] = {
      {"passes", {}, DB_CLOCK0, kUnset},
      {"old data", {CDB_RAM_OLD_DATA}, DB_CLOCK0, LUTRAM_CONVERSION_FAILURE_OLD_DATA},
      {"new data (second form), output not registered",
       {CDB_RAM_FLOW_THRU_2},
       DB_CLOCK0,
       LUTRAM_CONVERSION_FAILURE_NEW_DATA_UNREGISTERED_OUTPUT},
      {"new data, registered output passes", {CDB_RAM_FLOW_THRU_1, CDB_RAM_REG_DATA_OUT}, DB_CLOCK0, kUnset},
      {"new data, output register on clock_1",
       {CDB_RAM_FLOW_THRU_2, CDB_RAM_REG_DATA_OUT, CDB_RAM_OUTPUT_CLOCK1},
       DB_CLOCK0,
       LUTRAM_CONVERSION_FAILURE_NEW_DATA_OUTPUT_ON_CLOCK1},
      {"unregistered output with an asynchronous clear",
       {CDB_RAM_CLEAR_DATA_OUT},
       DB_CLOCK0,
       LUTRAM_CONVERSION_FAILURE_PORT_A_UNREGISTERED_OUTPUT_CLEAR},
      {"unregistered output with a synchronous clear",
       {CDB_RAM_SCLEAR_DATA_OUT},
       DB_CLOCK0,
       LUTRAM_CONVERSION_FAILURE_PORT_A_UNREGISTERED_OUTPUT_CLEAR},
      {"registered output with a clear passes",
       {CDB_RAM_REG_DATA_OUT, CDB_RAM_SCLEAR_DATA_OUT},
       DB_CLOCK0,
       kUnset},
      {"address register cleared",
       {CDB_RAM_CLEAR_ADDRESS},
       DB_CLOCK0,
       LUTRAM_CONVERSION_FAILURE_ADDRESS_CLEAR},
      {"port-A read enable tied low",
       {},
       DB_PORT_A_READ_ENABLE,
       LUTRAM_CONVERSION_FAILURE_READ_ENABLE_TIED_LOW},
      {"port-B read enable tied low passes", {}, DB_PORT_B_READ_ENABLE, kUnset},
      // Not a Dravon device: the core and input enables may differ.
      {"core enable without its input enable", {CDB_RAM_CORE_ENA0}, DB_CLOCK0, kUnset},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    CDB_ATOM_NODE* atom = slice(std::string("sp_") + std::to_string(&row - rows));
    // The row is const, so the single-port flag goes into a copy. copy_ram_mode() then replaces
    // the dual-port flags slice() had set on both ports; adding the flag instead would leave two
    // port modes on the atom.
    CDB_RAM_FLAG_SET f = row.flags;
    f.set(CDB_RAM_SINGLE_PORT);
    CUT_RAM_UTIL::copy_ram_mode(atom, CDB_RAM_PORT_BOTH, f);
    if (row.low != DB_CLOCK0) builder().gnd(atom, row.low);
    EXPECT_EQ(convert(atom), row.reason);
  }
}

// On a Dravon device each core clock enable must match its input clock enable: port B's for a
// simple dual-port slice, port A's for a single-port one.
TEST_F(RamLutramTest, DravonClockEnablePairs) {
  // The two arrays run in step: entry e of one is the partner of entry e of the other. The loop
  // depends on that order when it sets one half of a pair, or both.
  const CDB_RAM_FLAG_ENUM core[4] = {CDB_RAM_CORE_ENA0, CDB_RAM_CORE_ENA1, CDB_RAM_CORE_ENA2,
                                     CDB_RAM_CORE_ENA3};
  const CDB_RAM_FLAG_ENUM input[4] = {CDB_RAM_INPUT_ENA0, CDB_RAM_INPUT_ENA1, CDB_RAM_INPUT_ENA2,
                                      CDB_RAM_INPUT_ENA3};
  // This guard changes the family for the rest of the test. The slices below still have the
  // default Halvrin type, so it is the current family that turns the rule on: the single-port
  // table has a lone CDB_RAM_CORE_ENA0 that passes under Pelgar.
  platform::CGA_SCOPED_FAMILY dravon(DEV_FAMILY_DRAVON);
  for (int e = 0; e < 4; ++e) {
    SCOPED_TRACE(e);
    const std::string n = std::to_string(e);
    CDB_ATOM_NODE* sdp = slice("dw_sdp" + n);
    // Each pair is tried with the core half alone, then the input half alone, then both. Either
    // half by itself is a mismatch, so the rule is equality and not "core requires input".
    CUT_RAM_UTIL::set_ram_mode(sdp, CDB_RAM_PORT_B, core[e]);
    EXPECT_EQ(convert(sdp), LUTRAM_CONVERSION_FAILURE_PORT_B_CLOCK_ENABLE_MISMATCH);
    CDB_ATOM_NODE* sdp_input = slice("dw_sdp_in" + n);
    CUT_RAM_UTIL::set_ram_mode(sdp_input, CDB_RAM_PORT_B, input[e]);
    EXPECT_EQ(convert(sdp_input), LUTRAM_CONVERSION_FAILURE_PORT_B_CLOCK_ENABLE_MISMATCH);
    CDB_ATOM_NODE* sdp_both = slice("dw_sdp_both" + n);
    CUT_RAM_UTIL::set_ram_mode(sdp_both, CDB_RAM_PORT_B, CDB_RAM_FLAG_SET{core[e], input[e]});
    EXPECT_EQ(convert(sdp_both), kUnset);
    CDB_ATOM_NODE* sp = slice("dw_sp" + n);
    // copy_ram_mode() drops the dual-port flags, which makes this a single-port slice. The same
    // lone core enable is now reported against port A instead of port B.
    CUT_RAM_UTIL::copy_ram_mode(sp, CDB_RAM_PORT_BOTH, CDB_RAM_FLAG_SET{CDB_RAM_SINGLE_PORT, core[e]});
    EXPECT_EQ(convert(sp), LUTRAM_CONVERSION_FAILURE_PORT_A_CLOCK_ENABLE_MISMATCH);
    CDB_ATOM_NODE* sp_both = slice("dw_sp_both" + n);
    CUT_RAM_UTIL::copy_ram_mode(sp_both, CDB_RAM_PORT_BOTH,
                                CDB_RAM_FLAG_SET{CDB_RAM_SINGLE_PORT, core[e], input[e]});
    EXPECT_EQ(convert(sp_both), kUnset);
  }
  // Port A of a simple dual-port slice is not compared.
  CDB_ATOM_NODE* a_only = slice("dw_a_only");
  CUT_RAM_UTIL::set_ram_mode(a_only, CDB_RAM_PORT_A, CDB_RAM_CORE_ENA1);
  EXPECT_EQ(convert(a_only), kUnset);
}

// The rules of the block types: the data input and clock_enable_0 of a Pelgar block, the port-B
// read enable of Pelgar and Halvrin blocks, and no constant-address rule for a Dravon block.
TEST_F(RamLutramTest, BlockTypeRules) {
  struct ROW {
    const char* what;
    CDB_ATOM_TYPE type;
    std::function<void(RamLutramTest&, CDB_ATOM_NODE*)> change;
    e_CUT_LUTRAM_CONVERSION_FAILURE_REASON reason;
  };
  // The flag says port A's input registers use clock_enable_0, and the LUT makes that enable live.
  // The row that ties the pin to VCC keeps the flag and passes, so it is the live driver that a
  // Pelgar block is refused for.
  auto ena0 = [](RamLutramTest& t, CDB_ATOM_NODE* a) {
    CUT_RAM_UTIL::set_ram_mode(a, CDB_RAM_PORT_A, CDB_RAM_INPUT_ENA0);
    t.builder().wire(t.lut(a->get_name() + "_e0"), DB_COMB_OUT, a, DB_IPORT_CLOCK_ENABLE0);
  };
  // One LUT drives both clocks so that port B's clock matches, leaving clock_enable_1 as the
  // difference. Pelgar blocks are refused for it and Dravon blocks are not.
  auto read_enable = [](RamLutramTest& t, CDB_ATOM_NODE* a) {
    CUT_RAM_UTIL::set_ram_mode(a, CDB_RAM_PORT_B, CDB_RAM_FLAG_SET{CDB_RAM_INPUT_CLOCK1, CDB_RAM_INPUT_ENA1});
    CDB_ATOM_NODE* c = t.lut(a->get_name() + "_c");
    t.builder().wire(c, DB_COMB_OUT, a, DB_CLOCK0);
    t.builder().wire(c, DB_COMB_OUT, a, DB_CLOCK1);
    t.builder().wire(t.lut(a->get_name() + "_e1"), DB_COMB_OUT, a, DB_IPORT_CLOCK_ENABLE1);
  };
  const std::vector<ROW> rows = {
      {"Pelgar passes", CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, [](RamLutramTest&, CDB_ATOM_NODE*) {}, kUnset},
      {"Pelgar, clock_enable_0 driven", CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, ena0,
       LUTRAM_CONVERSION_FAILURE_CLOCK_ENABLE_0_USED},
      {"Pelgar, clock_enable_0 tied high", CDB_ATOM_PELGAR_RAM_BLOCK_ENUM,
       [](RamLutramTest& t, CDB_ATOM_NODE* a) {
         CUT_RAM_UTIL::set_ram_mode(a, CDB_RAM_PORT_A, CDB_RAM_INPUT_ENA0);
         t.builder().vcc(a, DB_IPORT_CLOCK_ENABLE0);
       },
       kUnset},
      {"Halvrin, clock_enable_0 driven", CDB_ATOM_HALVRIN_M20K_ENUM, ena0, kUnset},
      {"Pelgar, port B with another read enable", CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, read_enable,
       LUTRAM_CONVERSION_FAILURE_PORT_B_READ_CLOCK},
      {"Dravon, port B with another read enable", CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, read_enable, kUnset},
      {"Dravon, constant address bit 6", CDB_ATOM_DRAVON_RAM_BLOCK_ENUM,
       [](RamLutramTest& t, CDB_ATOM_NODE* a) { t.builder().gnd(a, DB_PORT_A_ADDRESS, 6); }, kUnset},
      {"Halvrin, undriven data input", CDB_ATOM_HALVRIN_M20K_ENUM,
       [](RamLutramTest&, CDB_ATOM_NODE* a) {
         // Taking the data driver away does not matter to a Halvrin block. The same condition on a
         // Pelgar block is refused with LUTRAM_CONVERSION_FAILURE_DATA_INPUT_UNDRIVEN in the test
         // of the switches.
         a->get_parent_netlist()->disconnect(a->get_input_term_by_type(DB_PORT_A_DATA_IN, 0));
       },
       kUnset},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    CDB_ATOM_NODE* atom = slice(std::string("bt_") + std::to_string(&row - rows.data()), row.type);
    row.change(*this, atom);
    EXPECT_EQ(convert(atom), row.reason);
  }
  // With the switch off, the setup that failed as "Pelgar, clock_enable_0 driven" converts. The
  // override is cleared at the end so that later tests run with the default again.
  platform::cfg_set_override("lutram_conversion_check_ena0_in_vl10", "off");
  CDB_ATOM_NODE* off = slice("bt_switch_off", CDB_ATOM_PELGAR_RAM_BLOCK_ENUM);
  ena0(*this, off);
  EXPECT_EQ(convert(off), kUnset);
  platform::cfg_clear_override("lutram_conversion_check_ena0_in_vl10");
}

// The walk over the inputs starts at the atom's first one.
TEST_F(RamLutramTest, EnableTiedLowAsTheFirstInput) {
  // The grounded enable must be the very first term of the atom, so the list starts with
  // clock_enable_1 and the usual inputs follow without it. Adding it twice would create a second
  // slot for the same port and index.
  std::vector<CDB_IPORT_SLOT> in = {{DB_IPORT_CLOCK_ENABLE1, 0}};
  for (const CDB_IPORT_SLOT& slot : ram_test::ram_inputs(false)) {
    if (slot.port != DB_IPORT_CLOCK_ENABLE1) in.push_back(slot);
  }
  CDB_ATOM_NODE* atom = builder().atom(CDB_ATOM_HALVRIN_M20K_ENUM, "first", in, ram_test::ram_outputs());
  for (CDB_RAM_PORT_ENUM p : {CDB_RAM_PORT_A, CDB_RAM_PORT_B}) {
    CUT_RAM_UTIL::set_data_width(atom, p, 1);
    CUT_RAM_UTIL::set_address_width(atom, p, 5);
    CUT_RAM_UTIL::set_byte_enable_mask_width(atom, p, 1);
  }
  flags(atom, CDB_RAM_PORT_BOTH, {CDB_RAM_DUAL_PORT});
  // The write enable is driven so that the atom does not count as a ROM. The data input can stay
  // open because this is a Halvrin block.
  builder().wire(lut("first_we"), DB_COMB_OUT, atom, DB_PORT_A_WRITE_ENABLE);
  // The atom has to convert before the tie is made; otherwise the refusal below could come from
  // something else in this hand-built atom.
  EXPECT_EQ(convert(atom), kUnset);
  builder().gnd(atom, DB_IPORT_CLOCK_ENABLE1);
  EXPECT_EQ(convert(atom), LUTRAM_CONVERSION_FAILURE_ENABLE_TIED_LOW);
}

TEST_F(RamLutramTest, SinglePortAndSwitches) {
  CDB_ATOM_NODE* atom = slice("sp");
  CUT_RAM_UTIL::copy_ram_mode(atom, CDB_RAM_PORT_BOTH, CDB_RAM_FLAG_SET{CDB_RAM_SINGLE_PORT, CDB_RAM_OLD_DATA});
  EXPECT_EQ(convert(atom), LUTRAM_CONVERSION_FAILURE_OLD_DATA);
  // The second copy replaces the whole set. Had CDB_RAM_OLD_DATA survived, the answer would still
  // be the old-data reason from above.
  CUT_RAM_UTIL::copy_ram_mode(atom, CDB_RAM_PORT_BOTH, CDB_RAM_FLAG_SET{CDB_RAM_SINGLE_PORT, CDB_RAM_FLOW_THRU_1});
  EXPECT_EQ(convert(atom), LUTRAM_CONVERSION_FAILURE_NEW_DATA_UNREGISTERED_OUTPUT);

  // A Pelgar block RAM with an undriven data input; the switch that checks it is on by default.
  CDB_ATOM_NODE* pg = pelgar("pg");
  // Only port A gets sizes, since the block is single-port. Neither its data input nor its write
  // enable is connected, so it breaks two rules at once.
  CUT_RAM_UTIL::set_data_width(pg, CDB_RAM_PORT_A, 1);
  CUT_RAM_UTIL::set_address_width(pg, CDB_RAM_PORT_A, 4);
  CUT_RAM_UTIL::set_byte_enable_mask_width(pg, CDB_RAM_PORT_A, 1);
  flags(pg, CDB_RAM_PORT_BOTH, {CDB_RAM_SINGLE_PORT});
  EXPECT_EQ(convert(pg), LUTRAM_CONVERSION_FAILURE_DATA_INPUT_UNDRIVEN);
  // With the data check off, the same atom is refused by the next rule it breaks. The two results
  // together show that the undriven data input is reported ahead of the ROM rule.
  platform::cfg_set_override("pg_lutram_conversion_check_datain_no_driver", "off");
  EXPECT_EQ(convert(pg), LUTRAM_CONVERSION_FAILURE_INTRINSIC_ROM);  // write enable unconnected
  platform::cfg_clear_override("pg_lutram_conversion_check_datain_no_driver");

  // Ports disagreeing on their mode, or a slice without its sizes (as a netlist file may hold them):
  // no conversion, and a message naming the atom.
  {
    // slice() made both ports simple dual-port. Adding the true dual-port flag to port A alone
    // leaves the ports contradicting each other, a state the conversion has to answer with a
    // message and not with an internal error.
    CDB_ATOM_NODE* odd = slice("odd");
    CUT_RAM_UTIL::set_ram_mode(odd, CDB_RAM_PORT_A, CDB_RAM_BIDIR_DUAL_PORT);
    CDB_ATOM_NODE* bare = pelgar("bare");
    flags(bare, CDB_RAM_PORT_BOTH, {CDB_RAM_SINGLE_PORT});
    // The capture starts after both atoms exist and spans both conversions, so the list compared
    // below holds their messages in call order and nothing from building the atoms.
    platform::MSG_CAPTURE capture;
    EXPECT_EQ(convert(odd), LUTRAM_CONVERSION_FAILURE_PORT_MODE);
    EXPECT_EQ(convert(bare), LUTRAM_CONVERSION_FAILURE_UNKNOWN);
    EXPECT_EQ(capture.texts(),
              (std::vector<std::string>{
                  R"(Atom "odd" of type "CDB_ATOM_HALVRIN_M20K_ENUM" cannot be handled: one of its ports is )"
                  "true dual-port and the other is not; it does not convert to a LUTRAM",
                  R"(Atom "bare" of type "CDB_ATOM_PELGAR_RAM_BLOCK_ENUM" cannot be handled: it does not )"
                  "convert to a LUTRAM: it holds no CGA_UINT_DATA_WIDTH"}));
  }
  // A logic cell breaks the precondition that the atom is a RAM. That is a caller's mistake, so it
  // raises an internal error, unlike the malformed RAMs above, which get a refusal and a message.
  EXPECT_EQ(internal_error_of([&] { CUT_RAM_UTIL::ram_slice_can_convert_to_lutram(lut("l"), nullptr); }),
            "ram_atom != 0 && ram_atom->is_ram()");
  // A null reason pointer is fine.
  EXPECT_FALSE(CUT_RAM_UTIL::ram_slice_can_convert_to_lutram(atom, nullptr));
}

// ---- packing checker

class RamPackingTest : public RamTest {
 protected:
  // Builds a 256 x 2 slice: 8 address bits, addresses 0 to 255, logical size the same. The sizes
  // are written through port A alone; SliceRecords reads the data width 2 back for port B as well.
  // No input is connected, so each test adds exactly the connections it wants compared.
  CDB_ATOM_NODE* slice(const std::string& name) {
    CDB_ATOM_NODE* atom = pelgar(name);
    CUT_RAM_UTIL::set_data_width(atom, CDB_RAM_PORT_A, 2);
    CUT_RAM_UTIL::set_address_width(atom, CDB_RAM_PORT_A, 8);
    CUT_RAM_UTIL::set_first_address(atom, CDB_RAM_PORT_A, 0);
    CUT_RAM_UTIL::set_last_address(atom, CDB_RAM_PORT_A, 255);
    CUT_RAM_UTIL::set_byte_enable_mask_width(atom, CDB_RAM_PORT_A, 1);
    CUT_RAM_UTIL::set_logical_width(atom, CDB_RAM_PORT_A, 2);
    CUT_RAM_UTIL::set_logical_depth(atom, CDB_RAM_PORT_A, 256);
    flags(atom, CDB_RAM_PORT_A, {CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS});
    flags(atom, CDB_RAM_PORT_B, {CDB_RAM_DUAL_PORT});
    return atom;
  }
  void wire(CDB_ATOM_NODE* from, CDB_ATOM_NODE* to, DB_INPUT_PORT_TYPE port) {
    builder().wire(from, DB_COMB_OUT, to, port);
  }
  // A family whose RAMs clear through clear_0 and clear_1.
  CUT_RAM_CHECKER_ATOM_PACKAGER packager{DEV_FAMILY_DRAVON};
};

TEST_F(RamPackingTest, SliceRecords) {
  CDB_ATOM_NODE* atom = slice("s");
  wire(lut("d"), atom, DB_PORT_A_DATA_IN);
  wire(lut("m"), atom, DB_PORT_A_BYTE_MASK);
  wire(lut("c"), atom, DB_CLOCK0);
  // The same record is passed to both refused atoms and then to the good one. The null atom after
  // each refusal shows that a failed call does not leave a half-filled record behind.
  CUT_RAM_PACKING_CHECKER_SLICE_INFO info;
  EXPECT_FALSE(packager.package_atom_data(lut("not_ram"), &info));
  EXPECT_EQ(info.get_atom(), nullptr);
  {
    // A slice without its sizes (as a netlist file may hold it) is not packed, and says why.
    platform::MSG_CAPTURE capture;
    EXPECT_FALSE(packager.package_atom_data(pelgar("bare"), &info));
    EXPECT_EQ(info.get_atom(), nullptr);
    // Exactly one message is required before the first is read; with an empty list the access
    // below would be out of range.
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].text,
              R"(Atom "bare" of type "CDB_ATOM_PELGAR_RAM_BLOCK_ENUM" cannot be handled: )"
              "its slice is not packed: it holds no CGA_UINT_FIRST_ADDRESS");
  }
  ASSERT_TRUE(packager.package_atom_data(atom, &info));
  EXPECT_EQ(info.get_atom(), atom);
  EXPECT_EQ(info.get_data_width(CDB_RAM_PORT_B), 2u);
  EXPECT_TRUE(info.ram_mode_is(CDB_RAM_REG_ADDRESS, CDB_RAM_PORT_A));
  ASSERT_EQ(info.get_iterms().size(), 1u);  // the clock; data and byte-mask inputs are left out
  EXPECT_EQ(info.get_iterms()[0]->get_port_type(), DB_CLOCK0);
  // Both-port writes reach both ports; both-port reads read port B, never past the pair.
  info.set_data_width(9, CDB_RAM_PORT_BOTH);
  EXPECT_EQ(info.get_data_width(CDB_RAM_PORT_A), 9u);
  EXPECT_EQ(info.get_data_width(CDB_RAM_PORT_BOTH), 9u);
  // Handing the record its own list adds to it: the one clock term becomes two. The lookup index
  // counts entries of that port type in the list, so index 1 finds the second entry, although the
  // atom has a single clock_0, and index 2 gives null.
  info.set_iterms(info.get_iterms());
  EXPECT_EQ(info.get_input_term_by_type(DB_CLOCK0, 1), info.get_iterms()[1]);
  EXPECT_EQ(info.get_input_term_by_type(DB_CLOCK0, 2), nullptr);
  EXPECT_EQ(info.get_feed_through_mode(CDB_RAM_PORT_A), CDB_RAM_FEED_THROUGH_NEW_DATA);
  // The block type and the mixed-port feed-through mode are the atom's.
  CUT_RAM_UTIL::set_block_type(atom, CDB_RAM_BLOCK_TYPE_MEDIUM);
  CUT_RAM_UTIL::set_mixed_port_feed_through_mode(atom, CDB_RAM_FEED_THROUGH_OLD_DATA);
  ASSERT_TRUE(packager.package_atom_data(atom, &info));
  EXPECT_EQ(info.get_block_type(), CDB_RAM_BLOCK_TYPE_MEDIUM);
  EXPECT_EQ(info.get_mixed_port_feed_through_mode(), CDB_RAM_FEED_THROUGH_OLD_DATA);

  // The cast selects the constructor that takes device data. Without any data the packager falls
  // back to family 0 and records no address stalls, so a null pointer is accepted here.
  CUT_RAM_CHECKER_ATOM_PACKAGER from_null(static_cast<const DEV_BASIC_INFO*>(nullptr));
  EXPECT_FALSE(from_null.records_address_stall());
  EXPECT_EQ(from_null.get_family(), 0);
}

TEST_F(RamPackingTest, ControlSignalsAndMatching) {
  CDB_ATOM_NODE* a = slice("a");
  CDB_ATOM_NODE* b = slice("b");
  CDB_ATOM_NODE* clk = lut("clk");
  CDB_ATOM_NODE* ena = lut("ena");
  CDB_ATOM_NODE* clr = lut("clr");
  // One clock, one enable and one clear feed both slices, so the pair together needs one
  // clock-enable pair and one clear. The later counts are read against this starting point.
  for (CDB_ATOM_NODE* s : {a, b}) {
    wire(clk, s, DB_CLOCK0);
    wire(ena, s, DB_IPORT_CLOCK_ENABLE0);
    wire(clr, s, DB_CLEAR0);
  }
  // The tie goes on slice a alone. It adds nothing to the number of clears, since ground is no
  // signal to route, yet it makes the two slices' connections differ.
  builder().gnd(a, DB_CLEAR1);
  CUT_RAM_PACKING_CHECKER_CONTROL_SIGNAL_INFO info;
  ASSERT_TRUE(packager.package_atom_control_signal_data(a, b, &info));
  EXPECT_EQ(info.get_num_clk_ce(), 1u);
  EXPECT_EQ(info.get_num_clr(), 1u);  // the clear tied to ground does not count
  EXPECT_EQ(info.get_slice1_num_clk(), 1u);
  EXPECT_FALSE(info.all_clk_ena_clr_iterms_match_connectivity());  // a's extra clear_1 tie
  // Symmetric: an extra connected control input fails either way round.
  EXPECT_FALSE(packager.all_inputs_match(a, b, packager.get_control_ports(), false));
  EXPECT_FALSE(packager.all_inputs_match(b, a, packager.get_control_ports(), false));
  // With the same tie on b the connections agree again, which shows that the earlier mismatch came
  // from clear_1 and nothing else.
  builder().gnd(b, DB_CLEAR1);
  EXPECT_TRUE(packager.all_inputs_match(a, b, packager.get_control_ports(), false));
  EXPECT_TRUE(packager.all_non_datain_iterms_match(a, b));

  // Slice b now has an enable of its own on the shared clock. Pairs are counted, not clocks: clk
  // with ena and clk with ena2 make 2.
  wire(lut("ena2"), b, DB_IPORT_CLOCK_ENABLE0);
  ASSERT_TRUE(packager.package_atom_control_signal_data(a, b, &info));
  EXPECT_EQ(info.get_num_clk_ce(), 2u);
}

// A device whose address-stall datum is present and false has its slices' address stalls recorded;
// one without the datum, or with it true, does not.
TEST_F(RamPackingTest, AddressStallsFromTheDevice) {
  // BASIC is a placeholder placed right after the device name. Each row replaces it with nothing
  // or with a fragment that starts with a comma, so the text stays valid JSON in both cases.
  const std::string k_device =
      R"({"format": "korvan-device", "version": 1, "family": "DRAVON", "device": "Z1"BASIC}
)";
  struct ROW {
    const char* basic;
    bool records;
  };
  // A missing datum and a true one give the same result. The flag has to be present and false
  // before stalls are recorded, so absence must not be read as false.
  const ROW rows[] = {
      {"", false},
      {R"(, "basic": {"bool": {"RAM_ADDRESS_STALL": false}})", true},
      {R"(, "basic": {"bool": {"RAM_ADDRESS_STALL": true}})", false},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.basic);
    std::string error;
    const std::unique_ptr<DEV_DEVICE> device = platform::test::one_part_device(
        "DRAVON", "Z1", 9101, platform::test::replaced(k_device, "BASIC", row.basic), &error);
    ASSERT_NE(device, nullptr) << error;
    const CUT_RAM_CHECKER_ATOM_PACKAGER from_device(device->get_basic_info());
    EXPECT_EQ(from_device.get_family(), DEV_FAMILY_DRAVON);
    EXPECT_EQ(from_device.records_address_stall(), row.records);
    CDB_ATOM_NODE* atom =
        builder().atom(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM,
                       std::string("stall") + (row.records ? "1" : "0") + std::to_string(&row - rows),
                       {{DB_PORT_A_ADDRESS_STALL, 0}, {DB_PORT_B_ADDRESS_STALL, 0}}, ram_test::ram_outputs());
    // The smallest consistent RAM: one address bit, addresses 0 and 1, logical depth 2 and one
    // data bit. The full set of sizes is needed because a slice that lacks one is not packaged.
    for (CDB_RAM_PORT_ENUM p : {CDB_RAM_PORT_A, CDB_RAM_PORT_B}) {
      CUT_RAM_UTIL::set_data_width(atom, p, 1);
      CUT_RAM_UTIL::set_address_width(atom, p, 1);
      CUT_RAM_UTIL::set_first_address(atom, p, 0);
      CUT_RAM_UTIL::set_last_address(atom, p, 1);
      CUT_RAM_UTIL::set_byte_enable_mask_width(atom, p, 0);
      CUT_RAM_UTIL::set_logical_width(atom, p, 1);
      CUT_RAM_UTIL::set_logical_depth(atom, p, 2);
    }
    flags(atom, CDB_RAM_PORT_BOTH, {CDB_RAM_DUAL_PORT});
    // Only port B's stall is driven. Port A must read as unconnected in every row, while port B
    // shows whether the packager recorded the connection at all.
    builder().wire(lut(atom->get_name() + "_stall"), DB_COMB_OUT, atom, DB_PORT_B_ADDRESS_STALL);
    CUT_RAM_PACKING_CHECKER_SLICE_INFO info;
    ASSERT_TRUE(from_device.package_atom_data(atom, &info));
    EXPECT_FALSE(info.address_stall_is_connected(CDB_RAM_PORT_A));
    EXPECT_EQ(info.address_stall_is_connected(CDB_RAM_PORT_B), row.records);
  }
}

// Two slices' inputs match when each connected input of one has a counterpart of the same port and
// index on the other with the same source, the same RAM-input delay chain and the same inversion.
TEST_F(RamPackingTest, InputsMatchTable) {
  constexpr int k_chain = 8;  // the RAM-input delay chain
  struct ROW {
    const char* what;
    std::function<void(RamPackingTest&, CDB_ATOM_NODE*, CDB_ATOM_NODE*)> change;
    bool match;
  };
  auto term = [](CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
    return atom->get_input_term_by_type(port, 0);
  };
  // Each change is applied to two slices that already match on clock_0. The delay-chain rows show
  // that the index on the RAM-input chain matters: 2 against 2 matches, 2 against 3 and 1 against
  // none do not. A setting on chain 5 is ignored.
  const std::vector<ROW> rows = {
      {"the same clock", [](RamPackingTest&, CDB_ATOM_NODE*, CDB_ATOM_NODE*) {}, true},
      {"one clock inverted",
       [&](RamPackingTest&, CDB_ATOM_NODE* a, CDB_ATOM_NODE*) { term(a, DB_CLOCK0)->set_inverted(true); },
       false},
      {"both through the delay chain at one index",
       [&](RamPackingTest&, CDB_ATOM_NODE* a, CDB_ATOM_NODE* b) {
         term(a, DB_CLOCK0)->set_delay_chain(k_chain, 2);
         term(b, DB_CLOCK0)->set_delay_chain(k_chain, 2);
       },
       true},
      {"both through the delay chain at two indices",
       [&](RamPackingTest&, CDB_ATOM_NODE* a, CDB_ATOM_NODE* b) {
         term(a, DB_CLOCK0)->set_delay_chain(k_chain, 2);
         term(b, DB_CLOCK0)->set_delay_chain(k_chain, 3);
       },
       false},
      {"one through the delay chain",
       [&](RamPackingTest&, CDB_ATOM_NODE*, CDB_ATOM_NODE* b) {
         term(b, DB_CLOCK0)->set_delay_chain(k_chain, 1);
       },
       false},
      {"another delay chain differs: no matter",
       [&](RamPackingTest&, CDB_ATOM_NODE*, CDB_ATOM_NODE* b) { term(b, DB_CLOCK0)->set_delay_chain(5, 1); },
       true},
      {"a clear tied to VCC on both",
       [](RamPackingTest& t, CDB_ATOM_NODE* a, CDB_ATOM_NODE* b) {
         t.builder().vcc(a, DB_CLEAR0);
         t.builder().vcc(b, DB_CLEAR0);
       },
       true},
      {"a clear tied to VCC and to GND",
       [](RamPackingTest& t, CDB_ATOM_NODE* a, CDB_ATOM_NODE* b) {
         t.builder().vcc(a, DB_CLEAR0);
         t.builder().gnd(b, DB_CLEAR0);
       },
       false},
      {"clock_enable_1 from two sources",
       [](RamPackingTest& t, CDB_ATOM_NODE* a, CDB_ATOM_NODE* b) {
         t.builder().wire(t.lut(a->get_name() + "_e"), DB_COMB_OUT, a, DB_IPORT_CLOCK_ENABLE1);
         t.builder().wire(t.lut(b->get_name() + "_e"), DB_COMB_OUT, b, DB_IPORT_CLOCK_ENABLE1);
       },
       false},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string n = std::to_string(&row - rows.data());
    CDB_ATOM_NODE* a = slice("ma" + n);
    CDB_ATOM_NODE* b = slice("mb" + n);
    CDB_ATOM_NODE* clk = lut("mclk" + n);
    wire(clk, a, DB_CLOCK0);
    wire(clk, b, DB_CLOCK0);
    row.change(*this, a, b);
    // The comparison is run both ways round, because a check that only walks the first slice's
    // inputs would miss something extra on the second. The rows touch clocks, enables and clears,
    // so the comparison that leaves out data inputs must give the same answer.
    EXPECT_EQ(packager.all_inputs_match(a, b, packager.get_control_ports(), false), row.match);
    EXPECT_EQ(packager.all_inputs_match(b, a, packager.get_control_ports(), false), row.match);
    EXPECT_EQ(packager.all_non_datain_iterms_match(a, b), row.match);
  }
  // Data inputs and byte masks do not count for the non-data-input comparison; an address does.
  CDB_ATOM_NODE* a = slice("da");
  CDB_ATOM_NODE* b = slice("db");
  // Slice b gets neither a data input nor a byte mask, and the two still match. That holds for a
  // mask on port B as well as for data on port A.
  wire(lut("da_d"), a, DB_PORT_A_DATA_IN);
  wire(lut("da_m"), a, DB_PORT_B_BYTE_MASK);
  EXPECT_TRUE(packager.all_non_datain_iterms_match(a, b));
  // An address on one side breaks the wider comparison, but an address is not among the control
  // ports, so the narrower one below still succeeds.
  wire(lut("da_addr"), a, DB_PORT_A_ADDRESS);
  EXPECT_FALSE(packager.all_non_datain_iterms_match(a, b));
  EXPECT_TRUE(packager.all_inputs_match(a, b, packager.get_control_ports(), false));
}

// Each row: the flags added to port A of two slices on one clock_0 (and clock_1 from another
// source), and whether they may be packed together.
TEST_F(RamPackingTest, BypassFlagsTable) {
  struct ROW {
    const char* what;
    std::vector<CDB_RAM_FLAG_ENUM> a, b;
    bool legal;
  };
  // The rule needs two registers on the same clock source with different bypass flags. For the
  // input side the clock is enough: clock_0 against clock_1 is legal. For the output side both
  // slices must also have CDB_RAM_REG_DATA_OUT, so in the last row, where a has no output
  // register, the difference does not matter.
  const std::vector<ROW> rows = {
      {"input registers on one clock, bypass differs", {}, {CDB_RAM_INPUT_CE_BYPASS}, false},
      {"input registers on one clock, bypass agrees",
       {CDB_RAM_INPUT_CE_BYPASS},
       {CDB_RAM_INPUT_CE_BYPASS},
       true},
      {"input registers on clock_1 of each, bypass differs",
       {CDB_RAM_INPUT_CLOCK1},
       {CDB_RAM_INPUT_CLOCK1, CDB_RAM_INPUT_CE_BYPASS},
       false},
      {"input registers on clock_0 and clock_1, bypass differs",
       {},
       {CDB_RAM_INPUT_CLOCK1, CDB_RAM_INPUT_CE_BYPASS},
       true},
      {"output registers on one clock, bypass differs",
       {CDB_RAM_REG_DATA_OUT},
       {CDB_RAM_REG_DATA_OUT, CDB_RAM_OUTPUT_CE_BYPASS},
       false},
      {"output registers on one clock, bypass agrees",
       {CDB_RAM_REG_DATA_OUT, CDB_RAM_OUTPUT_CE_BYPASS},
       {CDB_RAM_REG_DATA_OUT, CDB_RAM_OUTPUT_CE_BYPASS},
       true},
      {"output registers on clock_0 and clock_1, bypass differs",
       {CDB_RAM_REG_DATA_OUT},
       {CDB_RAM_REG_DATA_OUT, CDB_RAM_OUTPUT_CLOCK1, CDB_RAM_OUTPUT_CE_BYPASS},
       true},
      {"output registers on clock_1 and clock_0, bypass differs",
       {CDB_RAM_REG_DATA_OUT, CDB_RAM_OUTPUT_CLOCK1},
       {CDB_RAM_REG_DATA_OUT, CDB_RAM_OUTPUT_CE_BYPASS},
       true},
      {"only one output register, bypass differs",
       {},
       {CDB_RAM_REG_DATA_OUT, CDB_RAM_OUTPUT_CE_BYPASS},
       true},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string n = std::to_string(&row - rows.data());
    CDB_ATOM_NODE* a = slice("ba" + n);
    CDB_ATOM_NODE* b = slice("bb" + n);
    CDB_ATOM_NODE* clk = lut("bclk" + n);
    CDB_ATOM_NODE* other = lut("bother" + n);
    // Both slices get the same two sources, clk on clock_0 and other on clock_1. A clock flag in
    // the row thus decides by itself whether the registers of a and b share a clock.
    for (CDB_ATOM_NODE* s : {a, b}) {
      wire(clk, s, DB_CLOCK0);
      wire(other, s, DB_CLOCK1);
    }
    // The flags are added to what slice() set, so the dual-port and address-register flags stay.
    // Both argument orders are checked below, as the verdict must not depend on which slice comes
    // first.
    for (CDB_RAM_FLAG_ENUM f : row.a) CUT_RAM_UTIL::set_ram_mode(a, CDB_RAM_PORT_A, f);
    for (CDB_RAM_FLAG_ENUM f : row.b) CUT_RAM_UTIL::set_ram_mode(b, CDB_RAM_PORT_A, f);
    EXPECT_EQ(packager.is_ce_bypass_flag_legal_in_packed_mode(a, b, DEV_ELEMENT_MEDIUM_EAB), row.legal);
    EXPECT_EQ(packager.is_ce_bypass_flag_legal_in_packed_mode(b, a, DEV_ELEMENT_MEDIUM_EAB), row.legal);
  }
}

TEST_F(RamPackingTest, BypassFlagsInPackedMode) {
  CDB_ATOM_NODE* a = slice("a");
  CDB_ATOM_NODE* b = slice("b");
  CDB_ATOM_NODE* clk = lut("clk");
  wire(clk, a, DB_CLOCK0);
  wire(clk, b, DB_CLOCK0);
  // The slices share their clock and now differ in the input bypass. That is refused for a medium
  // block and accepted for a large one, so the element type is part of the rule.
  CUT_RAM_UTIL::set_ram_mode(b, CDB_RAM_PORT_A, CDB_RAM_INPUT_CE_BYPASS);
  EXPECT_FALSE(packager.is_ce_bypass_flag_legal_in_packed_mode(a, b, DEV_ELEMENT_MEDIUM_EAB));
  EXPECT_TRUE(packager.is_ce_bypass_flag_legal_in_packed_mode(a, b, DEV_ELEMENT_LARGE_EAB));
  // Rewiring b's clock_0 to another LUT removes the shared clock. The bypass flags still differ,
  // but they no longer concern registers on one clock, so the medium block accepts the pair.
  wire(lut("other_clk"), b, DB_CLOCK0);
  EXPECT_TRUE(packager.is_ce_bypass_flag_legal_in_packed_mode(a, b, DEV_ELEMENT_MEDIUM_EAB));
}

TEST_F(RamPackingTest, GroupsAndByteEnables) {
  // A default group has the largest 32-bit signed integer, 2147483647, as its id, and widths of 0.
  CUT_RAM_PACKING_GROUP_INFO empty;
  EXPECT_EQ(empty.get_group_id(), 2147483647);
  EXPECT_EQ(empty.get_data_width(CDB_RAM_PORT_A), 0u);
  // The outputs start at 7 so that the zeros below prove the call writes them; starting at 0, a
  // call that did nothing would pass too.
  unsigned out_a = 7, out_b = 7;
  empty.get_num_ram_group_byte_enables(out_a, out_b);
  EXPECT_EQ(out_a, 0u);
  EXPECT_EQ(out_b, 0u);

  CUT_RAM_PACKING_CHECKER_SLICE_INFO slice;
  slice.set_data_width(16, CDB_RAM_PORT_A);
  slice.set_byte_ena_mask_width(1, CDB_RAM_PORT_A);
  slice.set_data_width(4, CDB_RAM_PORT_B);
  slice.set_byte_ena_mask_width(1, CDB_RAM_PORT_B);
  CUT_RAM_PACKING_GROUP_INFO group(slice, 1, 3, {1});
  EXPECT_EQ(group.get_data_width(CDB_RAM_PORT_A), 16u);
  // Port A starts at the slice's 16 bits and port B at 4. Adding 2 to both gives 18 and 6, adding
  // 3 and 1 gives 21 and 7, and adding the slice once more gives 37 and 11.
  group.add_data_width(2, CDB_RAM_PORT_BOTH);
  EXPECT_EQ(group.get_data_width(CDB_RAM_PORT_A), 18u);
  EXPECT_EQ(group.get_data_width(CDB_RAM_PORT_B), 6u);
  group.add_data_width(3, CDB_RAM_PORT_A);
  group.add_data_width(1, CDB_RAM_PORT_B);
  EXPECT_EQ(group.get_data_width(CDB_RAM_PORT_A), 21u);
  EXPECT_EQ(group.get_data_width(CDB_RAM_PORT_B), 7u);
  group.add_data_width(slice);
  EXPECT_EQ(group.get_data_width(CDB_RAM_PORT_A), 37u);
  EXPECT_EQ(group.get_data_width(CDB_RAM_PORT_B), 11u);
  // A width summed past 32 bits stays at the largest (no block takes it); up to it, it adds up.
  CUT_RAM_PACKING_GROUP_INFO wide(slice, 1, 4, {1});
  // 16 + 4294967278 = 4294967294, one below the largest 32-bit value. Adding 1 reaches that value
  // exactly, and the slice's 16 bits then have to saturate; a plain unsigned sum would wrap to 15.
  // Port B is far from the limit and goes from 4 to 8.
  wide.add_data_width(4294967295u - 17u, CDB_RAM_PORT_A);
  EXPECT_EQ(wide.get_data_width(CDB_RAM_PORT_A), 4294967294u);
  wide.add_data_width(1, CDB_RAM_PORT_A);
  EXPECT_EQ(wide.get_data_width(CDB_RAM_PORT_A), 4294967295u);
  wide.add_data_width(CUT_RAM_PACKING_CHECKER_SLICE_INFO(slice));
  EXPECT_EQ(wide.get_data_width(CDB_RAM_PORT_A), 4294967295u);
  EXPECT_EQ(wide.get_data_width(CDB_RAM_PORT_B), 8u);

  // The local variable `slice` hides the fixture's method of that name, so the method has to be
  // called with its class name.
  CDB_ATOM_NODE* a = RamPackingTest::slice("ga");
  CDB_ATOM_NODE* b = RamPackingTest::slice("gb");
  CDB_ATOM_NODE* be = lut("be");
  wire(be, a, DB_PORT_A_BYTE_MASK);
  wire(be, b, DB_PORT_A_BYTE_MASK);
  builder().vcc(a, DB_PORT_B_BYTE_MASK);
  builder().vcc(b, DB_PORT_B_BYTE_MASK);
  auto term = [](CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) { return atom->get_input_term_by_type(port, 0); };
  // The first call finds no matching record, creates one and returns false. The second passes
  // terms of another atom, but they have the same LUT and the same VCC tie behind them, so it
  // returns true and adds its slice: 20 + 1 = 21 in a single record.
  EXPECT_FALSE(group.add_byte_enable_and_slice_count_info({term(a, DB_PORT_A_BYTE_MASK)},
                                                          {term(a, DB_PORT_B_BYTE_MASK)}, 20));
  EXPECT_TRUE(group.add_byte_enable_and_slice_count_info({term(b, DB_PORT_A_BYTE_MASK)},
                                                         {term(b, DB_PORT_B_BYTE_MASK)}, 1));
  ASSERT_EQ(group.get_byte_enable_records().size(), 1u);
  EXPECT_EQ(group.get_byte_enable_records()[0].slice_count, 21u);
  // A ground tie does not match a VCC tie; a different list length never matches.
  builder().gnd(b, DB_PORT_B_BYTE_MASK);
  EXPECT_FALSE(group.add_byte_enable_and_slice_count_info({term(b, DB_PORT_A_BYTE_MASK)},
                                                          {term(b, DB_PORT_B_BYTE_MASK)}, 5));
  EXPECT_FALSE(group.add_byte_enable_and_slice_count_info({term(b, DB_PORT_A_BYTE_MASK)}, {}, 9));
  // Not byte-sized (16 / 1): q = ceil(count / 9), the wider port A gets q x 4. Records of 21, 5
  // and 9 slices: 3, 1 and 1; the last has no port-B terms.
  group.get_num_ram_group_byte_enables(out_a, out_b);
  // ceil(21 / 9) = 3, ceil(5 / 9) = 1 and ceil(9 / 9) = 1. The factor 4 is 16 / 4, the widths of
  // the slice the group was built from; the summed widths, 37 and 11 by now, do not enter into it.
  EXPECT_EQ(out_a, 3u * 4 + 1u * 4 + 1u * 4);
  EXPECT_EQ(out_b, 3u + 1u);
}

// Byte-enable inputs of a packed block: with byte-sized enables (8 or 9 data bits per enable, on
// either port) each record adds its terms; otherwise ceil(slices / 9), and the wider port that
// times the width ratio.
TEST_F(RamPackingTest, GroupByteEnableCounts) {
  struct RECORD {
    unsigned a_terms, b_terms, slices;
  };
  // da and ea are the data width and the byte-enable width of port A, db and eb those of port B.
  // Whether enables are byte-sized follows from da / ea and db / eb.
  struct ROW {
    const char* what;
    unsigned da, ea, db, eb;
    std::vector<RECORD> records;
    unsigned out_a, out_b;
  };
  // 32 / 4 = 8 and 36 / 4 = 9 are byte-sized, so 2 and 1 terms are counted. 40 / 4 = 10 and 28 / 4
  // = 7 are not, so 20 slices give ceil(20 / 9) = 3 on each port. With widths 4 and 16, records of
  // 9 and 10 slices give 1 + 2 on port A and four times that, 4 + 8, on port B.
  const std::vector<ROW> rows = {
      {"8 bits per enable on port A", 32, 4, 32, 4, {{2, 1, 20}}, 2, 1},
      {"9 bits per enable on port A", 36, 4, 36, 4, {{2, 1, 20}}, 2, 1},
      {"8 bits per enable on port B only", 16, 1, 8, 1, {{2, 1, 20}}, 2, 1},
      {"10 bits per enable: slices count", 40, 4, 40, 4, {{2, 1, 20}}, 3, 3},
      {"7 bits per enable: slices count", 28, 4, 28, 4, {{2, 1, 20}}, 3, 3},
      {"9 and 10 slices, port B four times wider", 4, 1, 16, 1, {{1, 1, 9}, {1, 1, 10}}, 1 + 2, 4 + 8},
      {"one data bit on port A", 1, 1, 4, 1, {{1, 1, 9}}, 1, 4},
      {"a record without port-B terms", 16, 1, 16, 1, {{1, 0, 9}}, 1, 0},
  };
  // Byte-enable terms each driven from a source of their own, so that no two records merge.
  CDB_ATOM_NODE* atom = ram(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "be", false,
                            {{DB_PORT_A_BYTE_MASK, 1},
                             {DB_PORT_A_BYTE_MASK, 2},
                             {DB_PORT_A_BYTE_MASK, 3},
                             {DB_PORT_B_BYTE_MASK, 1}});
  // The pools hold four port-A and two port-B terms: index 0 comes from ram_inputs() and the
  // others from the extra slots above. A row may not use more terms than that over all its
  // records.
  std::vector<CDB_ATOM_ITERM*> a_pool, b_pool;
  for (unsigned short i = 0; i < 4; ++i) {
    builder().wire(lut("be_a" + std::to_string(i)), DB_COMB_OUT, atom, DB_PORT_A_BYTE_MASK, 0, i);
    a_pool.push_back(atom->get_input_term_by_type(DB_PORT_A_BYTE_MASK, i));
  }
  for (unsigned short i = 0; i < 2; ++i) {
    builder().wire(lut("be_b" + std::to_string(i)), DB_COMB_OUT, atom, DB_PORT_B_BYTE_MASK, 0, i);
    b_pool.push_back(atom->get_input_term_by_type(DB_PORT_B_BYTE_MASK, i));
  }
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    CUT_RAM_PACKING_CHECKER_SLICE_INFO slice;
    slice.set_data_width(row.da, CDB_RAM_PORT_A);
    slice.set_byte_ena_mask_width(row.ea, CDB_RAM_PORT_A);
    slice.set_data_width(row.db, CDB_RAM_PORT_B);
    slice.set_byte_ena_mask_width(row.eb, CDB_RAM_PORT_B);
    CUT_RAM_PACKING_GROUP_INFO group(slice, 1, 0, {});
    // The offsets run on from record to record, so no two records of a row share a term. Since
    // each term has its own driver, every call must create a new record and return false.
    size_t next_a = 0, next_b = 0;
    for (const RECORD& r : row.records) {
      const std::vector<CDB_ATOM_ITERM*> a_terms(a_pool.begin() + next_a,
                                                 a_pool.begin() + next_a + r.a_terms);
      const std::vector<CDB_ATOM_ITERM*> b_terms(b_pool.begin() + next_b,
                                                 b_pool.begin() + next_b + r.b_terms);
      next_a += r.a_terms;
      next_b += r.b_terms;
      EXPECT_FALSE(group.add_byte_enable_and_slice_count_info(a_terms, b_terms, r.slices));
    }
    // A merged record would change the totals below, so the number of records is confirmed first
    // and the row stops here if it is wrong.
    ASSERT_EQ(group.get_byte_enable_records().size(), row.records.size());
    unsigned out_a = 0, out_b = 0;
    group.get_num_ram_group_byte_enables(out_a, out_b);
    EXPECT_EQ(out_a, row.out_a);
    EXPECT_EQ(out_b, row.out_b);
  }
}

TEST_F(RamPackingTest, PowerSettingsIgnoreCase) {
  CUT_RAM_PACKING_GROUP_INFO group;
  EXPECT_FALSE(group.dont_power_optimize());
  // The setting is taken as text, and "On" must work like "on". While it holds,
  // possibly_power_optimize() is expected to be false even though a low-power mode is set.
  group.set_dont_power_optimize("On");
  group.set_low_power_mode("balancer");
  EXPECT_TRUE(group.dont_power_optimize());
  EXPECT_FALSE(group.possibly_power_optimize());
  EXPECT_TRUE(group.use_balancer_power_optimization());
  // The new mode replaces "balancer", again with mixed case. The mode can be queried while power
  // optimization is switched off: the text set above stays as it was, and the extra mode is still
  // reported.
  group.set_low_power_mode("aLL");
  EXPECT_TRUE(group.use_extra_power_optimization());
  EXPECT_FALSE(group.use_default_power_optimization());
}

}  // namespace
