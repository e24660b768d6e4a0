// What a netlist uses as the reports count it, and the atom statistics, on the hand-worked design
// of test_cut_rpt_fixture.h: the same totals with one and with eight threads, blackbox contents
// counted once, and the retired counters answering 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <tbb/task_arena.h>

#include "cut_atom_counter.h"
#include "cut_atom_io.h"
#include "cut_ram_util.h"
#include "cut_rpt_atom_stats.h"
#include "cut_rpt_utility.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/device/dmgr_utility.h"
#include "platform/report/rdb_texts.h"
#include "tests/atomkit/report/test_cut_rpt_fixture.h"

namespace {

using cut_rpt_test::DESIGN;
using platform::test::internal_error_text;
using platform::test::NETLIST_BUILDER;

// Every figure of the statistics and the parallel counters, for comparing runs.
struct FIGURES {
  // The values carry no labels and are compared by position, so both sides of a comparison must
  // push the same figures in the same order.
  std::vector<int> values;
  bool operator==(const FIGURES&) const = default;
};

// The two loops end differently because the first limit is inclusive and the second exclusive.
// They give 9 LUT sizes (0 to 8) and 7 address widths (0 to 6), which with 15 counters and 2
// netlist totals makes 33 values.
FIGURES figures_of(const CDB_ATOM_NETLIST& netlist) {
  const CUT_RPT_ATOM_STATS stats(&netlist, DEV_FAMILY_DRAVON);
  FIGURES f;
  for (int i = 0; i <= CUT_RPT_MAX_SUPPORTED_LUT_PINS; ++i) f.values.push_back(stats.get_nlut_count(i));
  for (int d = 0; d < CUT_RPT_MAX_LUTRAM_ADDR_DEPTH; ++d) f.values.push_back(stats.get_lutram_depth_count(d));
  f.values.insert(
      f.values.end(),
      {stats.get_lut_count(), stats.get_total_used_alut_count(), stats.get_normal_mode_lut_count(),
       stats.get_extended_mode_lut_count(), stats.get_arithmetic_mode_lut_count(),
       stats.get_shared_arithmetic_mode_lut_count(), stats.get_wire_lut_count(), stats.get_dff_count(),
       stats.get_lab_dff_count(), stats.get_design_lab_ff_count(), stats.get_router_duplicated_lab_ff_count(),
       stats.get_lutreg_dff_count(), stats.get_io_dff_count(), stats.get_lutram_count(),
       stats.get_virtual_io_count()});
  std::string key;
  f.values.push_back(CUT_RPT_UTILITY::get_ram_bits_used(&netlist, &key));
  f.values.push_back(CUT_RPT_UTILITY::get_registers_used(&netlist));
  return f;
}

TEST(CutRptAtomStats, HandCountedDesign) {
  // The switches are shared by the whole process. An override left by another test would change
  // the counts, so they are cleared before the statistics are built.
  platform::cfg_clear_overrides();
  DESIGN d;
  const CUT_RPT_ATOM_STATS stats(&d.b.netlist(), DEV_FAMILY_DRAVON);
  // The figures cross-check one another. LUT sizes 3 + 2 + 1 + 1 and modes 3 + 1 + 1 + 2 both come
  // to 7, which leaves out the 2 wire LUTs. The 4 LAB registers are 3 from the design plus 1
  // router duplicate. The used ALUTs are 7 LUTs, 1 LUT register and 1 LUTRAM, so 9.
  struct ROW {
    const char* what;
    int got;
    int expected;
  } rows[] = {
      {"LUTs of 0 inputs", stats.get_nlut_count(0), 0},
      {"LUTs of 1 input", stats.get_nlut_count(1), 3},
      {"LUTs of 2 inputs", stats.get_nlut_count(2), 2},
      {"LUTs of 3 inputs", stats.get_nlut_count(3), 1},
      {"LUTs of 4 inputs", stats.get_nlut_count(4), 1},
      {"LUTs of 5 inputs", stats.get_nlut_count(5), 0},
      {"LUTs", stats.get_lut_count(), 7},
      {"normal mode", stats.get_normal_mode_lut_count(), 3},
      {"extended mode", stats.get_extended_mode_lut_count(), 1},
      {"shared arithmetic wins over extended", stats.get_shared_arithmetic_mode_lut_count(), 1},
      {"arithmetic", stats.get_arithmetic_mode_lut_count(), 2},
      {"wire LUTs", stats.get_wire_lut_count(), 2},
      {"DFFs", stats.get_dff_count(), 6},
      {"LAB registers", stats.get_lab_dff_count(), 4},
      {"router duplicates", stats.get_router_duplicated_lab_ff_count(), 1},
      {"design LAB registers", stats.get_design_lab_ff_count(), 3},
      {"LUT registers", stats.get_lutreg_dff_count(), 1},
      {"IO registers", stats.get_io_dff_count(), 0},
      {"LUTRAMs", stats.get_lutram_count(), 1},
      {"LUTRAMs of address width 5", stats.get_lutram_depth_count(5), 1},
      {"LUTRAMs of address width 0", stats.get_lutram_depth_count(0), 0},
      {"LUTs + LUT registers + LUTRAMs", stats.get_total_used_alut_count(), 7 + 1 + 1},
      {"virtual IOs", stats.get_virtual_io_count(), 1},
  };
  for (const ROW& row : rows) EXPECT_EQ(row.got, row.expected) << row.what;
}

TEST(CutRptAtomStats, FamilyChoicesAndSwitches) {
  platform::cfg_clear_overrides();
  DESIGN d;
  // Outside the three families every LUTRAM lands in slot 0.
  const CUT_RPT_ATOM_STATS other(&d.b.netlist(), DEV_FAMILY_ARDEN);
  EXPECT_EQ(other.get_lutram_depth_count(0), 1);
  EXPECT_EQ(other.get_lutram_depth_count(5), 0);
  EXPECT_EQ(other.get_wire_lut_count(), 2);
  // A family with trait 188 (Pelgar) counts no wire LUTs; the rest stays.
  const CUT_RPT_ATOM_STATS no_wires(&d.b.netlist(), DEV_FAMILY_PELGAR);
  EXPECT_EQ(no_wires.get_wire_lut_count(), 0);
  // The two wire LUTs are not moved over to the LUT count when the family stops counting wires: it
  // stays at 7, not 9.
  EXPECT_EQ(no_wires.get_lut_count(), 7);
  EXPECT_EQ(no_wires.get_lutram_depth_count(5), 1);
  // Hidden virtual IOs read 0 while the count itself is kept.
  platform::cfg_set_override("cut_rpt_hide_virtual_io", "on");
  const CUT_RPT_ATOM_STATS hidden(&d.b.netlist(), DEV_FAMILY_DRAVON);
  EXPECT_EQ(hidden.get_virtual_io_count(), 0);
  EXPECT_TRUE(CUT_RPT_ATOM_STATS::should_virtual_ios_be_ignored_for_all_reporting());
  platform::cfg_clear_overrides();
  // The same object now answers 1, so the switch is read when the getter is called and not stored
  // when the statistics are built.
  EXPECT_EQ(hidden.get_virtual_io_count(), 1);
  // Inverters count as wires when asked.
  NETLIST_BUILDER& b = d.b;
  CDB_ATOM_NODE* inv = cut_rpt_test::cell(b, "inv");
  b.wire(d.src, DB_REG_OUT, inv, DB_DATA_A);
  // Bit n of the 0xAA... mask equals the lowest bit of n, which passes input A straight through.
  // The complement, 0x55..., has bit 0 set and bit 1 clear, so A = 0 gives 1 and A = 1 gives 0: an
  // inverter.
  cut_rpt_test::set_mask(inv, 6, ~0xAAAAAAAAAAAAAAAAull);
  b.wire(inv, DB_COMB_OUT, d.hle, DB_DATA_IN);
  // The second argument decides whether an inverter passes as a wire. The switch set below makes
  // the same choice for the statistics.
  EXPECT_FALSE(CUT_RPT_UTILITY::atom_is_a_wire_lut(inv, false));
  EXPECT_TRUE(CUT_RPT_UTILITY::atom_is_a_wire_lut(inv, true));
  platform::cfg_set_override("cut_invertors_are_routing_wires", "on");
  const CUT_RPT_ATOM_STATS inverters(&d.b.netlist(), DEV_FAMILY_DRAVON);
  // The new inverter moves between two counts. With the switch on there are 2 + 1 = 3 wires and
  // still 7 LUTs; with it off there are 2 wires and the inverter is the eighth LUT.
  EXPECT_EQ(inverters.get_wire_lut_count(), 3);
  EXPECT_EQ(inverters.get_lut_count(), 7);
  platform::cfg_clear_overrides();
  const CUT_RPT_ATOM_STATS plain(&d.b.netlist(), DEV_FAMILY_DRAVON);
  EXPECT_EQ(plain.get_wire_lut_count(), 2);
  EXPECT_EQ(plain.get_lut_count(), 8);
  // A router-made inverter is a wire whatever the switch says.
  inv->set_bit(CDB_ATOM_BITS_ROUTER_CREATED);
  EXPECT_TRUE(CUT_RPT_UTILITY::atom_is_a_wire_lut(inv, false));
}

TEST(CutRptAtomStats, GetterRangesAreChecked) {
  DESIGN d;
  const CUT_RPT_ATOM_STATS stats(&d.b.netlist(), DEV_FAMILY_PELGAR);
  EXPECT_EQ(internal_error_text([&] { stats.get_nlut_count(-1); }),
            "i >= 0 && i <= CUT_RPT_MAX_SUPPORTED_LUT_PINS");
  EXPECT_EQ(internal_error_text([&] { stats.get_nlut_count(9); }),
            "i >= 0 && i <= CUT_RPT_MAX_SUPPORTED_LUT_PINS");
  // An empty text means that no check failed. Together with the 9 above this fixes 8 as the last
  // accepted input count; for the depths below, 6 is accepted and 7 is not.
  EXPECT_EQ(internal_error_text([&] { stats.get_nlut_count(8); }), "");
  EXPECT_EQ(internal_error_text([&] { stats.get_lutram_depth_count(7); }),
            "depth >= 0 && depth < CUT_RPT_MAX_LUTRAM_ADDR_DEPTH");
  EXPECT_EQ(internal_error_text([&] { stats.get_lutram_depth_count(-1); }),
            "depth >= 0 && depth < CUT_RPT_MAX_LUTRAM_ADDR_DEPTH");
  EXPECT_EQ(internal_error_text([&] { stats.get_lutram_depth_count(6); }), "");
  // A null netlist is accepted here and leaves the counts at 0, unlike get_registers_used, which
  // fails a check on one.
  const CUT_RPT_ATOM_STATS none(nullptr, DEV_FAMILY_PELGAR);
  EXPECT_EQ(none.get_lut_count(), 0);
}

TEST(CutRptUtilityUsage, HandCountedDesign) {
  DESIGN d;
  const CDB_ATOM_NETLIST& netlist = d.b.netlist();
  std::string key;
  // The 32 are the LUTRAM bits, which are part of the memory total and are also reported on their
  // own below. The 512 belong to ram_b, as the vector form shows.
  EXPECT_EQ(CUT_RPT_UTILITY::get_ram_bits_used(&netlist, &key), 2048 + 512 + 32);
  EXPECT_EQ(key, RDB_TOTAL_MEMORY_BITS);
  // The statistics report 6 DFFs for this same design, so get_dff_count and get_registers_used are
  // not interchangeable.
  EXPECT_EQ(CUT_RPT_UTILITY::get_registers_used(&netlist), 5);
  std::string lutram_key;
  EXPECT_EQ(CUT_RPT_UTILITY::get_lutram_bits_used(&netlist, nullptr, false, &lutram_key), 32);
  EXPECT_EQ(lutram_key, RDB_TOTAL_LUTRAM_BITS);
  EXPECT_EQ(CUT_RPT_UTILITY::get_zelo_registers_used(&netlist), 1);
  EXPECT_EQ(CUT_RPT_UTILITY::get_ddio_registers_used(&netlist), 0);
  EXPECT_EQ(
      CUT_RPT_UTILITY::get_ram_bits_used_in_atom(d.mlab, NETLIST_BUILDER::out(d.mlab, DB_PORT_B_DATA_OUT)),
      32);
  // The single-atom form answers for the output it is handed. Here that is 4096, more than the
  // 2592 of the whole netlist, so its answers can't simply be added up to get the total.
  EXPECT_EQ(
      CUT_RPT_UTILITY::get_ram_bits_used_in_atom(d.ram_a, NETLIST_BUILDER::out(d.ram_a, DB_PORT_B_DATA_OUT)),
      4096);

  // The vector forms count what they are given; the key is set for an empty list too.
  std::vector<CDB_ATOM_NODE*> some = {d.ram_b, d.lab, d.lab_bypassed, d.l4};
  std::string vector_key;
  EXPECT_EQ(CUT_RPT_UTILITY::get_ram_bits_used(some, vector_key), 512);
  EXPECT_EQ(vector_key, RDB_TOTAL_MEMORY_BITS);
  // Two registers are in the list, but lab_bypassed adds nothing, which leaves lab as the one
  // counted.
  EXPECT_EQ(CUT_RPT_UTILITY::get_registers_used(some), 1);
  const std::vector<const CDB_ATOM_NODE*> none;
  std::string empty_key;
  EXPECT_EQ(CUT_RPT_UTILITY::get_ram_bits_used(none, empty_key), 0);
  EXPECT_EQ(empty_key, RDB_TOTAL_MEMORY_BITS);
  EXPECT_EQ(CUT_RPT_UTILITY::get_registers_used(none), 0);
  // A virtual IO register adds nothing.
  d.lab->set_bit(CDB_ATOM_BITS_VIRTUAL_IO);
  // Marking lab as a virtual IO takes it out of the earlier 5.
  EXPECT_EQ(CUT_RPT_UTILITY::get_registers_used(&netlist), 4);
  EXPECT_EQ(internal_error_text(
                [] { CUT_RPT_UTILITY::get_registers_used(static_cast<const CDB_ATOM_NETLIST*>(nullptr)); }),
            "atom_netlist != NULL");
  // Here the list itself is valid and holds one null atom, so the check that fails is the one on
  // the element.
  EXPECT_EQ(internal_error_text(
                [] { CUT_RPT_UTILITY::get_registers_used(std::vector<const CDB_ATOM_NODE*>{nullptr}); }),
            "atom != NULL");
}

// LUTRAM bits come from the outputs used as data outputs, and from port B outputs only when they
// drive something.
TEST(CutRptUtilityUsage, LutramBitsByTheUseOfEachOutput) {
  struct ROW {
    const char* what;
    // The use is recorded on the output and decides the count together with the fan-out. A data
    // output counts without a load, a port B output needs one, and a port A output adds nothing
    // even with one.
    DB_OUTPUT_PORT_TYPE used_as;
    bool fans_out;
    int bits;
  };
  const ROW rows[] = {
      {"port B output that drives a register", DB_PORT_B_DATA_OUT, true, 8},
      {"port B output that drives nothing", DB_PORT_B_DATA_OUT, false, 0},
      {"data output that drives nothing", DB_DATA_OUT, false, 8},
      {"port A output that drives a register", DB_PORT_A_DATA_OUT, true, 0},
  };
  // The interface fetched next belongs to the current family, so this scope has to open first and
  // stay open while cga is in use.
  const platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_PELGAR);
  const CGA_INTERFACE* cga = cga_current_interface();
  ASSERT_NE(cga, nullptr);
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    NETLIST_BUILDER b{"top"};
    CDB_ATOM_NODE* mlab = b.atom(CDB_ATOM_PELGAR_MLAB_ENUM, "mlab", {{DB_CLOCK0, 0}}, {{row.used_as, 0}});
    // The range 8 to 15 includes both ends, so it holds 15 - 8 + 1 = 8 words. That is where the 8
    // bits in the table come from.
    ASSERT_TRUE(cga->set_uint_data(mlab, CGA_UINT_FIRST_ADDRESS, 8u));
    ASSERT_TRUE(cga->set_uint_data(mlab, CGA_UINT_LAST_ADDRESS, 15u));
    // Creating the port doesn't settle what the count sees, so its use is set explicitly to match
    // the row.
    NETLIST_BUILDER::out(mlab, row.used_as)->set_usage(row.used_as);
    if (row.fans_out) b.wire(mlab, row.used_as, b.ff("sink"), DB_DATA_IN);
    // A RAM block beside it, read on port B, holds no LUTRAM bits.
    CDB_ATOM_NODE* block =
        b.atom(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "block", {{DB_CLOCK0, 0}}, {{DB_PORT_B_DATA_OUT, 0}});
    CUT_RAM_UTIL::set_slice_info(block, NETLIST_BUILDER::out(block, DB_PORT_B_DATA_OUT),
                                 CDB_RAM_SLICE_INFO{7, 0, 0, 255});
    // The block's port B output drives a register, just as in the first row. If blocks were
    // counted as LUTRAM, the result would show it.
    b.wire(block, DB_PORT_B_DATA_OUT, b.ff("block_sink"), DB_DATA_IN);
    // The key may be null when the caller doesn't need the name of the figure.
    EXPECT_EQ(CUT_RPT_UTILITY::get_lutram_bits_used(&b.netlist(), nullptr, false, nullptr), row.bits);
  }
}

// Address ranges and widths as a netlist file may give them: a LUTRAM's range counts its words (none
// when it ends before it starts), every count is summed past 32 bits and the totals are held at the
// largest int.
TEST(CutRptUtilityUsage, RamBitsAtTheLimitsOfTheAttributes) {
  struct ROW {
    const char* what;
    unsigned first, last;  // the LUTRAM's address range
    unsigned blocks;       // RAM blocks of 2^31 - 1 words beside it
    int lutram_bits, ram_bits;
  };
  // A range counts last - first + 1 words, so 0 to 2147483647 is 2^31 words, one too many for an
  // int, and reads as 2147483647. Starting at 1 gives exactly the largest int, and starting at 2
  // gives 2147483646, which shows that the limit doesn't touch values below it. With two blocks
  // the sum is 1 + 2 * 2147483647 = 4294967295, which a 32-bit int would turn into -1.
  const ROW rows[] = {
      {"a range of one word", 7, 7, 0, 1, 1},
      {"a range that ends before it starts", 8, 7, 0, 0, 0},
      {"the widest range below the absent marker", 0, 4294967294u, 0, 2147483647, 2147483647},
      {"a range of 2^31 words", 0, 2147483647u, 0, 2147483647, 2147483647},
      {"a range of 2^31 - 1 words", 1, 2147483647u, 0, 2147483647, 2147483647},
      {"a range of 2^31 - 2 words", 2, 2147483647u, 0, 2147483646, 2147483646},
      {"one block beside two words", 6, 7, 1, 2, 2147483647},
      {"two blocks: the total is held", 7, 7, 2, 1, 2147483647},
  };
  const platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_PELGAR);
  const CGA_INTERFACE* cga = cga_current_interface();
  ASSERT_NE(cga, nullptr);
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    NETLIST_BUILDER b{"top"};
    CDB_ATOM_NODE* mlab = b.atom(CDB_ATOM_PELGAR_MLAB_ENUM, "mlab", {{DB_CLOCK0, 0}}, {{DB_PORT_B_DATA_OUT, 0}});
    ASSERT_TRUE(cga->set_uint_data(mlab, CGA_UINT_FIRST_ADDRESS, row.first));
    ASSERT_TRUE(cga->set_uint_data(mlab, CGA_UINT_LAST_ADDRESS, row.last));
    // A port B output is counted only if it is marked as used that way and drives something. Both
    // this line and the next are needed for a nonzero LUTRAM count.
    NETLIST_BUILDER::out(mlab, DB_PORT_B_DATA_OUT)->set_usage(DB_PORT_B_DATA_OUT);
    b.wire(mlab, DB_PORT_B_DATA_OUT, b.ff("sink"), DB_DATA_IN);
    for (unsigned i = 0; i < row.blocks; ++i) {
      const std::string name = "block" + std::to_string(i);
      CDB_ATOM_NODE* block =
          b.atom(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, name, {{DB_CLOCK0, 0}}, {{DB_PORT_A_DATA_OUT, 0}});
      // Addresses 1 to 2147483647 are 2^31 - 1 words, so a single block already reaches the
      // largest int and one word more must be held there.
      CUT_RAM_UTIL::set_slice_info(block, NETLIST_BUILDER::out(block, DB_PORT_A_DATA_OUT),
                                   CDB_RAM_SLICE_INFO{7, 0, 1, 2147483647u});
    }
    // The limit has to work at three levels: for one atom, for the LUTRAM total and for the memory
    // total.
    EXPECT_EQ(CUT_RPT_UTILITY::get_ram_bits_used_in_atom(mlab, NETLIST_BUILDER::out(mlab, DB_PORT_B_DATA_OUT)),
              row.lutram_bits);
    EXPECT_EQ(CUT_RPT_UTILITY::get_lutram_bits_used(&b.netlist(), nullptr, false, nullptr), row.lutram_bits);
    std::string key;
    EXPECT_EQ(CUT_RPT_UTILITY::get_ram_bits_used(&b.netlist(), &key), row.ram_bits);
  }
}

TEST(CutRptUtilityUsage, RamBlocksCountEachBlockOnceByTheFirstAtomsType) {
  DESIGN d;
  const CGA_INTERFACE* cga = cga_current_interface();
  // The two RAMs get different types so that the result shows whose type was taken: type 1 is
  // counted in the medium slot and type 2 in the large one.
  ASSERT_TRUE(cga->set_enum_data(d.ram_a, CGA_ENUM_RAM_TARGET_BLOCK_TYPE, 1));
  ASSERT_TRUE(cga->set_enum_data(d.ram_b, CGA_ENUM_RAM_TARGET_BLOCK_TYPE, 2));
  // Starting at -1 makes an output that was not written visible: untouched, the three would add up
  // to -3 and not 0.
  int c0 = -1, c1 = -1, c2 = -1;
  // Unplaced RAMs (location element 0) are no blocks.
  EXPECT_TRUE(CUT_RPT_UTILITY::get_memory_block_counts(&d.b.netlist(), nullptr, &c0, &c1, &c2));
  EXPECT_EQ(c0 + c1 + c2, 0);
  struct ROW {
    const char* what;
    // Equal indices put both RAMs at one location. They then count as one block of ram_a's type,
    // and the type of ram_b drops out.
    unsigned a_index, b_index;
    int small, medium, large;
  } rows[] = {
      {"one shared block: the first atom's type", 5, 5, 0, 1, 0},
      {"two blocks", 5, 6, 0, 1, 1},
  };
  for (const ROW& row : rows) {
    d.ram_a->set_location(DEV_ELEMENT_MEDIUM_EAB, row.a_index);
    d.ram_b->set_location(DEV_ELEMENT_MEDIUM_EAB, row.b_index);
    // The outputs are overwritten and not added to: c1 still holds 1 from the first row when the
    // second row expects 1 again.
    EXPECT_TRUE(CUT_RPT_UTILITY::get_memory_block_counts(&d.b.netlist(), nullptr, &c0, &c1, &c2));
    EXPECT_EQ(c0, row.small) << row.what;
    EXPECT_EQ(c1, row.medium) << row.what;
    EXPECT_EQ(c2, row.large) << row.what;
  }
  EXPECT_EQ(
      internal_error_text([&] { CUT_RPT_UTILITY::get_memory_block_counts(nullptr, nullptr, &c0, &c1, &c2); }),
      "atom_netlist");
}

TEST(CutRptUtilityUsage, PredicatesAndRetiredCounters) {
  DESIGN d;
  // The predicates run while the table is being filled, so a failed check in one of them would end
  // the test before the first comparison.
  struct ROW {
    const char* what;
    bool got, expected;
  } rows[] = {
      {"LAB register", CUT_RPT_UTILITY::atom_is_lab_ff(d.lab), true},
      {"HLE register counts as LAB", CUT_RPT_UTILITY::atom_is_lab_ff(d.hle), true},
      {"LUT register is no LAB register", CUT_RPT_UTILITY::atom_is_lab_ff(d.lutreg), false},
      {"LUT register", CUT_RPT_UTILITY::atom_is_lut_ff(d.lutreg), true},
      {"a LUT is no register", CUT_RPT_UTILITY::atom_is_lut_ff(d.l4), false},
      {"carry out used", CUT_RPT_UTILITY::atom_is_arithmetic(d.ar1), true},
      {"carry in used", CUT_RPT_UTILITY::atom_is_arithmetic(d.ar2), true},
      {"plain LUT", CUT_RPT_UTILITY::atom_is_arithmetic(d.l4), false},
      {"wire LUT", CUT_RPT_UTILITY::atom_is_a_wire_lut(d.w, false), true},
      {"excluded wire LUT", CUT_RPT_UTILITY::atom_is_a_wire_lut(d.ex_wire, true), false},
      {"a register is no wire", CUT_RPT_UTILITY::atom_is_a_wire_lut(d.lab, true), false},
      {"a LUT is no IOPLL", CUT_RPT_UTILITY::atom_is_iopll(d.l4), false},
      {"a LUT is no fabric IOPLL", CUT_RPT_UTILITY::atom_is_fabric_iopll(d.l4), false},
  };
  for (const ROW& row : rows) EXPECT_EQ(row.got, row.expected) << row.what;
  EXPECT_EQ(CUT_RPT_UTILITY::count_num_data_inputs(d.l4), 4);
  // The checks differ in width: counting data inputs accepts LUTs and logic modules, while the
  // arithmetic test below accepts LUTs alone. atom_is_lut_ff and atom_is_a_wire_lut instead answer
  // false for an atom of another kind.
  EXPECT_EQ(internal_error_text([&] { CUT_RPT_UTILITY::count_num_data_inputs(d.lab); }),
            "atom->is_lcell_comb() || atom->is_logic_module()");
  EXPECT_EQ(internal_error_text([&] { CUT_RPT_UTILITY::atom_is_arithmetic(d.lab); }),
            "atom->is_lcell_comb()");
  EXPECT_EQ(internal_error_text([] { CUT_RPT_UTILITY::atom_is_a_wire_lut(nullptr, false); }), "atom != 0");
  // Retired counters answer 0 rather than ending the process.
  EXPECT_EQ(CUT_RPT_UTILITY::get_serdes_rx_fifos_used(&d.b.netlist()), 0);
  EXPECT_EQ(CUT_RPT_UTILITY::get_serdes_tx_fifos_used(&d.b.netlist()), 0);
  EXPECT_EQ(CUT_RPT_UTILITY::get_ufm_blocks_used(&d.b.netlist()), 0);
}

TEST(CutRptUtilityUsage, ElementCountsGoThroughTheAtomCounter) {
  DESIGN d;
  CUT_ATOM_COUNTER counter;
  // The counter has to be filled before it is passed on, since the counter forms of the functions
  // below read what this call has stored. The netlist forms need no such step.
  counter.count_used_resources(&d.b.netlist());
  // Ten logic cells occupy LE_COMB; no transceiver or DLL atoms.
  EXPECT_EQ(CUT_RPT_UTILITY::get_logic_elements_used(counter), counter.get_count_of(DEV_ELEMENT_LE_COMB));
  EXPECT_EQ(CUT_RPT_UTILITY::get_logic_elements_used(&d.b.netlist()),
            CUT_RPT_UTILITY::get_logic_elements_used(counter));
  // Without this check the two comparisons above would also pass if both sides were 0.
  EXPECT_GT(CUT_RPT_UTILITY::get_logic_elements_used(counter), 0);
  EXPECT_EQ(CUT_RPT_UTILITY::get_dlls_used(&d.b.netlist()), 0);
  EXPECT_EQ(CUT_RPT_UTILITY::get_vhr_rxs_used(&d.b.netlist()), 0);
  EXPECT_EQ(CUT_RPT_UTILITY::get_vhr_txs_used(counter), 0);
  EXPECT_EQ(CUT_RPT_UTILITY::get_vl_rx_pma_used(counter), 0);
  EXPECT_EQ(CUT_RPT_UTILITY::get_vl_tx_pma_used(&d.b.netlist()), 0);
}

// Pins of the old style (a pin atom that is no IO pad) carry their IO registers as flags.
CDB_ATOM_TYPE pin_type() {
  // A static local is initialised once, so the primitive is registered a single time under its
  // name even though more than one test asks for this type.
  static const CDB_ATOM_TYPE s_type = [] {
    platform::WYS_DYNAMIC_PRIMITIVE p;
    p.name = "cut_rpt_usage_test_pin";
    p.kinds = platform::detail::cdb_kind_set({CDB_KIND_PIN});
    p.ports = {{"o", DB_DATA_OUT, 1, CVE_DODIWYG_PORT_OUTPUT}};
    return platform::wys_dynamic_atom_type(platform::wys_register_dynamic(p));
  }();
  return s_type;
}

// IOPLLs by their protocol mode (modes 3 and 6 are no IOPLLs the reports count) and type (2: in
// the fabric; any other, or none, in an IO bank).
TEST(CutRptUtilityUsage, IopllKinds) {
  const platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_PELGAR);
  const CGA_INTERFACE* cga = cga_current_interface();
  ASSERT_NE(cga, nullptr);
  struct ROW {
    const char* what;
    int prot_mode;  // -1: not set
    int type;       // -1: not set
    bool iopll, fabric, io_bank;
  };
  // The three answers rest on two rules. Modes 3 and 6 make atom_is_iopll false, and type 2 alone
  // makes the fabric answer true, whatever the mode. An IO bank IOPLL must pass the first and not
  // be in the fabric. So mode 3 with type 2 gives false, true, false.
  const ROW rows[] = {
      {"no settings", -1, -1, true, false, true},
      {"fabric", -1, 2, true, true, false},
      {"type 1", -1, 1, true, false, true},
      {"type 3", -1, 3, true, false, true},
      {"mode 3", 3, 2, false, true, false},
      {"mode 6", 6, 1, false, false, false},
      {"mode 2", 2, 1, true, false, true},
      {"mode 4", 4, 1, true, false, true},
      {"mode 7", 7, 2, true, true, false},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    NETLIST_BUILDER b{"top"};
    CDB_ATOM_NODE* pll = b.atom(CDB_ATOM_PELGAR_IOPLL_ENUM, "pll", {}, {});
    // A negative value means that the setting is left off the atom, which is a case of its own and
    // differs from storing some default.
    if (row.prot_mode >= 0) {
      ASSERT_TRUE(cga->set_enum_data(pll, CGA_ENUM_IOPLL_PROT_MODE, row.prot_mode));
    }
    if (row.type >= 0) {
      ASSERT_TRUE(cga->set_enum_data(pll, CGA_ENUM_IOPLL_IOPLL_TYPE, row.type));
    }
    EXPECT_EQ(CUT_RPT_UTILITY::atom_is_iopll(pll), row.iopll);
    EXPECT_EQ(CUT_RPT_UTILITY::atom_is_fabric_iopll(pll), row.fabric);
    EXPECT_EQ(CUT_RPT_UTILITY::atom_is_io_bank_iopll(pll), row.io_bank);
  }
}

// Each DDIO atom, whatever its direction, holds two registers.
TEST(CutRptUtilityUsage, DdioRegistersTwoPerAtom) {
  // This helper registers a new primitive on each call, so the names passed to it must differ. One
  // input and one output port are enough, as the count goes by the kind of the atom.
  const auto type_of = [](const char* name, CDB_ATOM_KIND kind) {
    platform::WYS_DYNAMIC_PRIMITIVE p;
    p.name = name;
    p.kinds = platform::detail::cdb_kind_set({kind});
    p.ports = {{"d", DB_DATA_IN, 1, CVE_DODIWYG_PORT_INPUT}, {"q", DB_DATA_OUT, 1, CVE_DODIWYG_PORT_OUTPUT}};
    return platform::wys_dynamic_atom_type(platform::wys_register_dynamic(p));
  };
  const CDB_ATOM_TYPE in = type_of("cut_rpt_usage_test_ddio_in", CDB_KIND_DDIO_IN);
  const CDB_ATOM_TYPE oe = type_of("cut_rpt_usage_test_ddio_oe", CDB_KIND_DDIO_OE);
  const CDB_ATOM_TYPE out = type_of("cut_rpt_usage_test_ddio_out", CDB_KIND_DDIO_OUT);
  struct ROW {
    const char* what;
    std::vector<CDB_ATOM_TYPE> types;
    int registers;
  };
  const ROW rows[] = {
      {"input", {in}, 2},
      {"output enable", {oe}, 2},
      {"output", {out}, 2},
      {"one of each", {in, oe, out}, 6},
      {"none", {}, 0},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    NETLIST_BUILDER b{"top"};
    // An ordinary register stands beside the DDIO atoms and must not be counted. It is what gives
    // the "none" row something to ignore.
    b.ff("plain");
    for (size_t i = 0; i < row.types.size(); ++i) {
      b.atom(row.types[i], "ddio" + std::to_string(i), {{DB_DATA_IN, 0}}, {{DB_DATA_OUT, 0}});
    }
    EXPECT_EQ(CUT_RPT_UTILITY::get_ddio_registers_used(&b.netlist()), row.registers);
  }
}

TEST(CutRptUtilityUsage, PinsAndTheirRegisters) {
  const platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_PELGAR);
  NETLIST_BUILDER b("top");
  struct ROW {
    const char* name;
    std::vector<CDB_ATOM_BITS_ENUM> bits;
    // The virtual pin has the same bidir flag that is worth 3 on its own, but its virtual IO bit
    // brings it down to 0.
    int registers;
  } rows[] = {
      {"in", {CDB_ATOM_BITS_IO_INPUT_REGISTER}, 1},
      {"out", {CDB_ATOM_BITS_IO_OUTPUT_REGISTER}, 2},
      {"bidir", {CDB_ATOM_BITS_IO_BIDIR_REGISTER}, 3},
      {"plain", {}, 0},
      {"virtual", {CDB_ATOM_BITS_IO_BIDIR_REGISTER, CDB_ATOM_BITS_VIRTUAL_IO}, 0},
  };
  int expected = 0;
  for (const ROW& row : rows) {
    CDB_ATOM_NODE* pin = b.atom(pin_type(), row.name, {}, {{DB_DATA_OUT, 0}});
    for (CDB_ATOM_BITS_ENUM bit : row.bits) pin->set_bit(bit);
    EXPECT_EQ(CUT_RPT_UTILITY::get_registers_used(std::vector<const CDB_ATOM_NODE*>{pin}), row.registers)
        << row.name;
    expected += row.registers;
  }
  // The pins counted one at a time must add up to the whole netlist: 1 + 2 + 3 + 0 + 0 = 6.
  EXPECT_EQ(CUT_RPT_UTILITY::get_registers_used(&b.netlist()), expected);
  const CUT_RPT_ATOM_STATS stats(&b.netlist(), DEV_FAMILY_DRAVON);
  EXPECT_EQ(stats.get_io_dff_count(), expected);
  EXPECT_EQ(stats.get_virtual_io_count(), 1);
  // Registers held as pin flags go into the IO count and stay out of the DFF count, whereas
  // get_registers_used above includes them.
  EXPECT_EQ(stats.get_dff_count(), 0);
  // Without a current device every pin is a user pin.
  const platform::SCOPED_CURRENT_DEVICE none;
  // The virtual pin is among the five, so being virtual takes away a pin's registers but not its
  // place as a user pin.
  EXPECT_EQ(CUT_RPT_UTILITY::get_user_pins_used(&b.netlist()), 5);
  EXPECT_EQ(CUT_RPT_UTILITY::get_user_pins_used(nullptr), 0);
}

TEST(CutRptUtilityUsage, ReservedPinsAreNoUserPins) {
  const platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_PELGAR);
  // The current device is what makes the reserved kinds matter: without one, the test above shows
  // pins being counted as user pins regardless.
  const platform::SCOPED_CURRENT_DEVICE device(5201);  // a shipped Pelgar part
  ASSERT_NE(device.get(), nullptr);
  NETLIST_BUILDER b("top");
  std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
  struct ROW {
    int reserved;
    bool user;
  } rows[] = {{0, true}, {1, true}, {2, false}, {3, false}, {4, false}, {5, true}, {6, false}, {7, true}};
  int users = 0;
  for (const ROW& row : rows) {
    CDB_ATOM_NODE* pad =
        b.atom(CDB_ATOM_DRAVON_IO_PAD_ENUM, "pad" + std::to_string(row.reserved),
               {{static_cast<DB_INPUT_PORT_TYPE>(25), 0}}, {{static_cast<DB_OUTPUT_PORT_TYPE>(116), 0}});
    // The numbers are cast straight to the enum, so the table depends on its numeric order.
    // Renumbering the reserved kinds means revising the rows.
    io->set_io_reserved_pin_type(pad, static_cast<CDB_IO_RESERVED_TYPE_ENUM>(row.reserved));
    users += row.user ? 1 : 0;
  }
  // A pad read from a file without a reserved-pin kind has the default kind, none: a user pin.
  b.atom(CDB_ATOM_DRAVON_IO_PAD_ENUM, "pad_without_kind", {{static_cast<DB_INPUT_PORT_TYPE>(25), 0}},
         {{static_cast<DB_OUTPUT_PORT_TYPE>(116), 0}});
  ++users;
  // Kinds 0, 1, 5 and 7 are user pins, which makes 4, and the pad without a kind brings the total
  // to 5.
  EXPECT_EQ(CUT_RPT_UTILITY::get_user_pins_used(&b.netlist()), users);
  // Without boundary ports the netlist's ports are its pads.
  EXPECT_EQ(CUT_RPT_UTILITY::get_user_pins_used_synth(&b.netlist()), users);
}

TEST(CutRptUtilityUsage, SynthesisPinsAreTheBoundaryPorts) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_BLACKBOX* box = b.box("sub", {{DB_DATA_A, 0}, {DB_DATA_B, 0}}, {{DB_COMB_OUT, 0}});
  NETLIST_BUILDER sub = b.child(box, "sub_netlist");
  sub.lut("inner", 1);
  // The child netlist sits behind a box with two inputs and one output, so the answer is 2 + 1 =
  // 3. The LUT inside adds no pins.
  EXPECT_EQ(CUT_RPT_UTILITY::get_user_pins_used_synth(&sub.netlist()), 3);
  EXPECT_EQ(CUT_RPT_UTILITY::get_user_pins_used_synth(nullptr), 0);
}

// Several thousand atoms, two thirds of them inside flattened blackboxes two levels deep (with an
// empty one between): registers, RAM bits and the statistics come out the same with one thread
// and with eight, and match the counts made here.
TEST(CutRptUtilityUsage, SameTotalsForOneAndEightThreads) {
  platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_PELGAR);
  NETLIST_BUILDER b("top");
  CDB_ATOM_BLACKBOX* box = b.box("sub", {}, {});
  b.child(b.box("empty", {}, {}), "empty_netlist");
  NETLIST_BUILDER sub = b.child(box, "sub_netlist");
  NETLIST_BUILDER deep = sub.child(sub.box("deep", {}, {}), "deep_netlist");
  NETLIST_BUILDER* const targets[] = {&b, &sub, &deep};
  constexpr int k_atoms = 3000;
  int registers = 0, lab = 0, lut = 0, ram_bits = 0, io = 0;
  for (int i = 0; i < k_atoms; ++i) {
    // Atoms go to the three netlists in runs of seven: 0 to 6 to the top, 7 to 13 to sub, 14 to 20
    // to deep, then the top again. Picking by i % 3 instead would give each netlist a single
    // register mode, because the mode below also goes by i % 3.
    NETLIST_BUILDER& target = *targets[(i / 7) % 3];
    const char* mode = i % 3 == 0 ? "LAB" : i % 3 == 1 ? "LUT_FF" : "HLE";
    cut_rpt_test::mode_ff(target, "r" + std::to_string(i), mode);
    // HLE registers are left out of the expected total, so of 3000 atoms 2000 count: 1000 LAB and
    // 1000 LUT registers.
    registers += i % 3 != 2 ? 1 : 0;
    lab += i % 3 == 0 ? 1 : 0;
    lut += i % 3 == 1 ? 1 : 0;
    if (i % 10 == 0) {
      CDB_ATOM_NODE* ram = target.atom(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "m" + std::to_string(i),
                                       {{DB_CLOCK0, 0}}, {{DB_PORT_A_DATA_OUT, 0}});
      DESIGN::slice(ram, DB_PORT_A_DATA_OUT, 0, 0, static_cast<unsigned>(i % 64));
      // The slice covers addresses 0 to i % 64, both included, hence the + 1. For i = 70 that is 0
      // to 6, so 7 bits. Varying the size makes a lost or doubled block likely to show in the sum.
      ram_bits += i % 64 + 1;
    }
    if (i % 50 == 0) {
      CDB_ATOM_NODE* pin = target.atom(pin_type(), "p" + std::to_string(i), {}, {{DB_DATA_OUT, 0}});
      pin->set_bit(CDB_ATOM_BITS_IO_BIDIR_REGISTER);
      // A bidir pin is worth three registers. With a pin at each fiftieth atom there are 60 pins
      // and 180 IO registers.
      io += 3;
    }
  }
  FIGURES expected;
  // The order must match the list built in run. The first entry includes the IO registers because
  // get_registers_used counts them, while the third, for get_dff_count, does not.
  expected.values = {registers + io, ram_bits, registers, lab, lut, io};
  auto run = [&] {
    const CUT_RPT_ATOM_STATS stats(&b.netlist(), DEV_FAMILY_PELGAR);
    std::string key;
    FIGURES f;
    f.values = {CUT_RPT_UTILITY::get_registers_used(&b.netlist()),
                CUT_RPT_UTILITY::get_ram_bits_used(&b.netlist(), &key),
                stats.get_dff_count(),
                stats.get_lab_dff_count(),
                stats.get_lutreg_dff_count(),
                stats.get_io_dff_count()};
    return f;
  };
  for (int threads : {1, 8}) {
    // The arena caps how many threads the parallel loops started inside execute may use. Calling
    // run outside it would make the thread count in the message meaningless.
    tbb::task_arena arena(threads);
    FIGURES got;
    // execute returns after the work is done, so got can be read on the next line without further
    // waiting.
    arena.execute([&] { got = run(); });
    EXPECT_EQ(got, expected) << threads << " threads";
  }
  // The hand-worked design gives the same whole set of figures either way.
  DESIGN d;
  FIGURES one_thread, eight_threads;
  // The same unchanged netlist is measured in two separate arenas, so a difference can come only
  // from how the work was split. The comparison covers the full set of figures and not just the
  // six above.
  tbb::task_arena(1).execute([&] { one_thread = figures_of(d.b.netlist()); });
  tbb::task_arena(8).execute([&] { eight_threads = figures_of(d.b.netlist()); });
  EXPECT_EQ(one_thread, eight_threads);
}

}  // namespace
