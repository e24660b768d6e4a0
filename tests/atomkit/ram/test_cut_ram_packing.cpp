// The LUTRAM conversion test, the RAM packing checker and packing groups on small netlists.
#include <gtest/gtest.h>

#include "cut_ram_packing_checker.h"
#include "platform/base/cfg_switches.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/messages/msg_sink.h"
#include "test_cut_ram_fixture.h"

namespace {

using ram_test::internal_error_of;
using ram_test::RamTest;

constexpr auto kUnset = static_cast<e_CUT_LUTRAM_CONVERSION_FAILURE_REASON>(-5);

class RamLutramTest : public RamTest {
 protected:
  // A one-bit simple dual-port slice that passes every check.
  CDB_ATOM_NODE* slice(const std::string& name) {
    CDB_ATOM_NODE* atom = halvrin(name);
    for (CDB_RAM_PORT_ENUM p : {CDB_RAM_PORT_A, CDB_RAM_PORT_B}) {
      CUT_RAM_UTIL::set_data_width(atom, p, 1);
      CUT_RAM_UTIL::set_address_width(atom, p, 5);
      CUT_RAM_UTIL::set_byte_enable_mask_width(atom, p, 1);
    }
    flags(atom, CDB_RAM_PORT_A, {CDB_RAM_DUAL_PORT});
    flags(atom, CDB_RAM_PORT_B, {CDB_RAM_DUAL_PORT});
    builder().wire(lut(name + "_we"), DB_COMB_OUT, atom, DB_PORT_A_WRITE_ENABLE);
    builder().wire(lut(name + "_d"), DB_COMB_OUT, atom, DB_PORT_A_DATA_IN);
    return atom;
  }
  e_CUT_LUTRAM_CONVERSION_FAILURE_REASON convert(CDB_ATOM_NODE* atom, bool* ok = nullptr) {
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
  const std::vector<ROW> rows = {
      {"passes", [](RamLutramTest&, CDB_ATOM_NODE*) {}, kUnset},
      {"true dual port",
       [](RamLutramTest&, CDB_ATOM_NODE* a) {
         CUT_RAM_UTIL::copy_ram_mode(a, CDB_RAM_PORT_BOTH, CDB_RAM_FLAG_SET{CDB_RAM_BIDIR_DUAL_PORT});
       },
       LUTRAM_CONVERSION_FAILURE_PORT_MODE},
      {"address 9 bits wide",
       [](RamLutramTest&, CDB_ATOM_NODE* a) {
         CUT_RAM_UTIL::set_address_width(a, CDB_RAM_PORT_A, 9);
         CUT_RAM_UTIL::set_address_width(a, CDB_RAM_PORT_B, 9);
       },
       LUTRAM_CONVERSION_FAILURE_ADDRESS_TOO_WIDE},
      {"port widths differ", [](RamLutramTest&, CDB_ATOM_NODE* a) { CUT_RAM_UTIL::set_address_width(a, CDB_RAM_PORT_B, 4); },
       LUTRAM_CONVERSION_FAILURE_SLICE_SHAPE},
      {"port B without an address passes the shape check",
       [](RamLutramTest&, CDB_ATOM_NODE* a) { CUT_RAM_UTIL::set_address_width(a, CDB_RAM_PORT_B, 0); }, kUnset},
      {"byte enables", [](RamLutramTest&, CDB_ATOM_NODE* a) { CUT_RAM_UTIL::set_byte_enable_mask_width(a, CDB_RAM_PORT_B, 2); },
       LUTRAM_CONVERSION_FAILURE_BYTE_ENABLE},
      {"block type", [](RamLutramTest&, CDB_ATOM_NODE* a) { CUT_RAM_UTIL::set_block_type(a, CDB_RAM_BLOCK_TYPE_MEDIUM); },
       LUTRAM_CONVERSION_FAILURE_BLOCK_TYPE},
      {"unregistered port-B output with a clear",
       [](RamLutramTest&, CDB_ATOM_NODE* a) { CUT_RAM_UTIL::set_ram_mode(a, CDB_RAM_PORT_B, CDB_RAM_CLEAR_DATA_OUT); },
       LUTRAM_CONVERSION_FAILURE_PORT_B_UNREGISTERED_OUTPUT_CLEAR},
      {"mixed-port new data",
       [](RamLutramTest&, CDB_ATOM_NODE* a) {
         CUT_RAM_UTIL::set_mixed_port_feed_through_mode(a, CDB_RAM_FEED_THROUGH_NEW_DATA);
       },
       LUTRAM_CONVERSION_FAILURE_MIXED_PORT_FEED_THROUGH},
      {"port B on a clock of its own",
       [](RamLutramTest& t, CDB_ATOM_NODE* a) {
         CUT_RAM_UTIL::set_ram_mode(a, CDB_RAM_PORT_B, CDB_RAM_INPUT_CLOCK1);
         t.builder().wire(t.lut("c0"), DB_COMB_OUT, a, DB_CLOCK0);
         t.builder().wire(t.lut("c1"), DB_COMB_OUT, a, DB_CLOCK1);
       },
       LUTRAM_CONVERSION_FAILURE_PORT_B_READ_CLOCK},
      {"port B on the same clock source",
       [](RamLutramTest& t, CDB_ATOM_NODE* a) {
         CUT_RAM_UTIL::set_ram_mode(a, CDB_RAM_PORT_B, CDB_RAM_INPUT_CLOCK1);
         CDB_ATOM_NODE* c = t.lut("c");
         t.builder().wire(c, DB_COMB_OUT, a, DB_CLOCK0);
         t.builder().wire(c, DB_COMB_OUT, a, DB_CLOCK1);
       },
       kUnset},
      {"ECC", [](RamLutramTest&, CDB_ATOM_NODE* a) { CUT_RAM_UTIL::set_ram_mode(a, CDB_RAM_PORT_B, CDB_RAM_ECC); },
       LUTRAM_CONVERSION_FAILURE_ECC},
      {"never written (now with a reason of its own)",
       [](RamLutramTest& t, CDB_ATOM_NODE* a) { t.builder().gnd(a, DB_PORT_A_WRITE_ENABLE); },
       LUTRAM_CONVERSION_FAILURE_INTRINSIC_ROM},
      {"constant upper address bit (now with a reason of its own)",
       [](RamLutramTest&, CDB_ATOM_NODE* a) {
         a->get_parent_netlist()->tie_constant(a->get_input_term_by_type(DB_PORT_A_ADDRESS, 6), false);
       },
       LUTRAM_CONVERSION_FAILURE_CONSTANT_ADDRESS},
      {"port-B read enable tied low",
       [](RamLutramTest& t, CDB_ATOM_NODE* a) {
         t.builder().gnd(a, DB_PORT_B_READ_ENABLE);
         t.builder().gnd(a, DB_PORT_A_READ_ENABLE);
       },
       LUTRAM_CONVERSION_FAILURE_READ_ENABLE_TIED_LOW},
      {"clock enable tied low", [](RamLutramTest& t, CDB_ATOM_NODE* a) { t.builder().gnd(a, DB_IPORT_CLOCK_ENABLE1); },
       LUTRAM_CONVERSION_FAILURE_ENABLE_TIED_LOW},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    CDB_ATOM_NODE* atom = slice("s" + std::to_string(i));
    rows[i].change(*this, atom);
    EXPECT_EQ(convert(atom), rows[i].reason) << rows[i].what;
  }
}

TEST_F(RamLutramTest, SinglePortAndSwitches) {
  CDB_ATOM_NODE* atom = slice("sp");
  CUT_RAM_UTIL::copy_ram_mode(atom, CDB_RAM_PORT_BOTH, CDB_RAM_FLAG_SET{CDB_RAM_SINGLE_PORT, CDB_RAM_OLD_DATA});
  EXPECT_EQ(convert(atom), LUTRAM_CONVERSION_FAILURE_OLD_DATA);
  CUT_RAM_UTIL::copy_ram_mode(atom, CDB_RAM_PORT_BOTH, CDB_RAM_FLAG_SET{CDB_RAM_SINGLE_PORT, CDB_RAM_FLOW_THRU_1});
  EXPECT_EQ(convert(atom), LUTRAM_CONVERSION_FAILURE_NEW_DATA_UNREGISTERED_OUTPUT);

  // A Pelgar block RAM with an undriven data input; the switch that checks it is on by default.
  CDB_ATOM_NODE* pg = pelgar("pg");
  CUT_RAM_UTIL::set_data_width(pg, CDB_RAM_PORT_A, 1);
  CUT_RAM_UTIL::set_address_width(pg, CDB_RAM_PORT_A, 4);
  CUT_RAM_UTIL::set_byte_enable_mask_width(pg, CDB_RAM_PORT_A, 1);
  flags(pg, CDB_RAM_PORT_BOTH, {CDB_RAM_SINGLE_PORT});
  EXPECT_EQ(convert(pg), LUTRAM_CONVERSION_FAILURE_DATA_INPUT_UNDRIVEN);
  platform::cfg_set_override("pg_lutram_conversion_check_datain_no_driver", "off");
  EXPECT_EQ(convert(pg), LUTRAM_CONVERSION_FAILURE_INTRINSIC_ROM);  // write enable unconnected
  platform::cfg_clear_override("pg_lutram_conversion_check_datain_no_driver");

  // Ports disagreeing on their mode, or a slice without its sizes (as a netlist file may hold them):
  // no conversion, and a message naming the atom.
  {
    CDB_ATOM_NODE* odd = slice("odd");
    CUT_RAM_UTIL::set_ram_mode(odd, CDB_RAM_PORT_A, CDB_RAM_BIDIR_DUAL_PORT);
    CDB_ATOM_NODE* bare = pelgar("bare");
    flags(bare, CDB_RAM_PORT_BOTH, {CDB_RAM_SINGLE_PORT});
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
  EXPECT_EQ(internal_error_of([&] { CUT_RAM_UTIL::ram_slice_can_convert_to_lutram(lut("l"), nullptr); }),
            "ram_atom != 0 && ram_atom->is_ram()");
  // A null reason pointer is fine.
  EXPECT_FALSE(CUT_RAM_UTIL::ram_slice_can_convert_to_lutram(atom, nullptr));
}

// ---- packing checker

class RamPackingTest : public RamTest {
 protected:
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
  CUT_RAM_PACKING_CHECKER_SLICE_INFO info;
  EXPECT_FALSE(packager.package_atom_data(lut("not_ram"), &info));
  EXPECT_EQ(info.get_atom(), nullptr);
  {
    // A slice without its sizes (as a netlist file may hold it) is not packed, and says why.
    platform::MSG_CAPTURE capture;
    EXPECT_FALSE(packager.package_atom_data(pelgar("bare"), &info));
    EXPECT_EQ(info.get_atom(), nullptr);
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
  info.set_iterms(info.get_iterms());
  EXPECT_EQ(info.get_input_term_by_type(DB_CLOCK0, 1), info.get_iterms()[1]);
  EXPECT_EQ(info.get_input_term_by_type(DB_CLOCK0, 2), nullptr);
  EXPECT_EQ(info.get_feed_through_mode(CDB_RAM_PORT_A), CDB_RAM_FEED_THROUGH_NEW_DATA);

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
  for (CDB_ATOM_NODE* s : {a, b}) {
    wire(clk, s, DB_CLOCK0);
    wire(ena, s, DB_IPORT_CLOCK_ENABLE0);
    wire(clr, s, DB_CLEAR0);
  }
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
  builder().gnd(b, DB_CLEAR1);
  EXPECT_TRUE(packager.all_inputs_match(a, b, packager.get_control_ports(), false));
  EXPECT_TRUE(packager.all_non_datain_iterms_match(a, b));

  wire(lut("ena2"), b, DB_IPORT_CLOCK_ENABLE0);
  ASSERT_TRUE(packager.package_atom_control_signal_data(a, b, &info));
  EXPECT_EQ(info.get_num_clk_ce(), 2u);
}

TEST_F(RamPackingTest, BypassFlagsInPackedMode) {
  CDB_ATOM_NODE* a = slice("a");
  CDB_ATOM_NODE* b = slice("b");
  CDB_ATOM_NODE* clk = lut("clk");
  wire(clk, a, DB_CLOCK0);
  wire(clk, b, DB_CLOCK0);
  CUT_RAM_UTIL::set_ram_mode(b, CDB_RAM_PORT_A, CDB_RAM_INPUT_CE_BYPASS);
  EXPECT_FALSE(packager.is_ce_bypass_flag_legal_in_packed_mode(a, b, DEV_ELEMENT_MEDIUM_EAB));
  EXPECT_TRUE(packager.is_ce_bypass_flag_legal_in_packed_mode(a, b, DEV_ELEMENT_LARGE_EAB));
  wire(lut("other_clk"), b, DB_CLOCK0);
  EXPECT_TRUE(packager.is_ce_bypass_flag_legal_in_packed_mode(a, b, DEV_ELEMENT_MEDIUM_EAB));
}

TEST_F(RamPackingTest, GroupsAndByteEnables) {
  CUT_RAM_PACKING_GROUP_INFO empty;
  EXPECT_EQ(empty.get_group_id(), 2147483647);
  EXPECT_EQ(empty.get_data_width(CDB_RAM_PORT_A), 0u);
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
  group.add_data_width(2, CDB_RAM_PORT_BOTH);
  EXPECT_EQ(group.get_data_width(CDB_RAM_PORT_A), 18u);
  EXPECT_EQ(group.get_data_width(CDB_RAM_PORT_B), 6u);
  // A width summed past 32 bits stays at the largest (no block takes it); up to it, it adds up.
  CUT_RAM_PACKING_GROUP_INFO wide(slice, 1, 4, {1});
  wide.add_data_width(4294967295u - 17u, CDB_RAM_PORT_A);
  EXPECT_EQ(wide.get_data_width(CDB_RAM_PORT_A), 4294967294u);
  wide.add_data_width(1, CDB_RAM_PORT_A);
  EXPECT_EQ(wide.get_data_width(CDB_RAM_PORT_A), 4294967295u);
  wide.add_data_width(CUT_RAM_PACKING_CHECKER_SLICE_INFO(slice));
  EXPECT_EQ(wide.get_data_width(CDB_RAM_PORT_A), 4294967295u);
  EXPECT_EQ(wide.get_data_width(CDB_RAM_PORT_B), 8u);

  CDB_ATOM_NODE* a = RamPackingTest::slice("ga");
  CDB_ATOM_NODE* b = RamPackingTest::slice("gb");
  CDB_ATOM_NODE* be = lut("be");
  wire(be, a, DB_PORT_A_BYTE_MASK);
  wire(be, b, DB_PORT_A_BYTE_MASK);
  builder().vcc(a, DB_PORT_B_BYTE_MASK);
  builder().vcc(b, DB_PORT_B_BYTE_MASK);
  auto term = [](CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) { return atom->get_input_term_by_type(port, 0); };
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
  EXPECT_EQ(out_a, 3u * 4 + 1u * 4 + 1u * 4);
  EXPECT_EQ(out_b, 3u + 1u);
}

TEST_F(RamPackingTest, PowerSettingsIgnoreCase) {
  CUT_RAM_PACKING_GROUP_INFO group;
  EXPECT_FALSE(group.dont_power_optimize());
  group.set_dont_power_optimize("On");
  group.set_low_power_mode("balancer");
  EXPECT_TRUE(group.dont_power_optimize());
  EXPECT_FALSE(group.possibly_power_optimize());
  EXPECT_TRUE(group.use_balancer_power_optimization());
  group.set_low_power_mode("aLL");
  EXPECT_TRUE(group.use_extra_power_optimization());
  EXPECT_FALSE(group.use_default_power_optimization());
}

}  // namespace
