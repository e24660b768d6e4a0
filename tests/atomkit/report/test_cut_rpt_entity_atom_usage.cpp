// What one atom uses (the per-atom usage record of the entity tables), row by row for small atoms
// of each kind, and the memory bits per logical RAM.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "atomkit/report/cut_rpt_entity_utilization_tables.h"
#include "cut_atom_io.h"
#include "cut_ram_util.h"
#include "cut_util.h"
#include "platform/base/mem_segments.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cga_interface.h"
#include "platform/netlist/dtrait_table.h"
#include "tests/atomkit/report/test_cut_rpt_fixture.h"
#include "tests/support/device_fixtures.h"
#include "tests/support/hierarchy_fixtures.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"

namespace {

using namespace cut_rpt_entity;
using USAGE = CUT_RESOURCE_USAGE;
using COUNTS = std::map<int, float>;

// Reduces a usage record to its non-zero entries, keyed by type number. Comparing such a map with
// EXPECT_EQ checks two things at once: the expected types hold the expected amounts, and no other
// type was touched. An atom that uses nothing gives an empty map.
COUNTS counts_of(const USAGE& usage) {
  COUNTS out;
  for (int t = 0; t < USAGE::CUT_MAX_RESOURCE_TYPES_ENUM; ++t) {
    if (usage.get(t) != 0.0f) out[t] = usage.get(t);
  }
  return out;
}

// The number 9611 joins the texts: the device entry, the part entry and the argument in
// make_device() must agree, and so must the device name U1, which the device text repeats.
const char* const k_family = R"({"format": "korvan-device-family", "version": 1, "family": "PELGAR",
"typical_part": "U1-A", "devices": [{"name": "U1", "number": 9611, "file": "u1.device.json"}],
"parts": [{"name": "U1-A", "number": 9611, "device": "U1", "speed": "S2", "temperature": "INDUSTRIAL"}]})";

// A LAB, two medium RAM blocks and a large one; migration cell 0 takes three building blocks.
const char* const k_device = R"({"format": "korvan-device", "version": 1, "family": "PELGAR", "device": "U1",
"migration_cells": [["RAM", "HRAM_D32_W4", 3], ["ROM", "HROM_D32_W4"]],
"die": {"width": 4, "height": 4, "blocks": [["LAB", 1, 1, 0], ["MEDIUM_EAB", 2, 1, 0], ["MEDIUM_EAB", 2, 2, 0],
  ["LARGE_EAB", 3, 1, 0]]}})";

// A text that fails to load is reported here with the parser's message, and null is still
// returned, since a gtest ASSERT cannot leave a function that returns a value. Callers therefore
// have to check the result themselves.
std::unique_ptr<DEV_DEVICE> make_device() {
  std::string error;
  auto device =
      platform::test::device_from_texts(k_family, "u.family.json", k_device, "u1.device.json", 9611, &error);
  EXPECT_NE(device, nullptr) << error;
  return device;
}

// The device is current: RAM settings consult it.
struct FIXTURE {
  FIXTURE() { b.netlist().set_namespace(ns); }
  CDB_ATOM_NODE* named(CDB_ATOM_NODE* atom, const std::string& path) {
    atom->set_instance_name(platform::test::make_name(ns, path));
    return atom;
  }
  // Runs the collector on one atom with a fresh record. The record starts with a stale fan-in of
  // 99, so a collector that merely added to it would leave an extra entry and fail the whole-map
  // comparison. The RAM locations are not fresh: they are passed on from call to call, which makes
  // the order of calls matter for RAM atoms.
  COUNTS count(const CDB_ATOM_NODE* atom, bool skip_medium = false, bool ports_as_pins = false) {
    USAGE usage;
    usage.at(USAGE::CUT_FAN_IN) = 99.0f;  // cleared first
    collect_atom_resource_usage(atom, usage, device, device->get_basic_info(), &util, rams, skip_medium,
                                ports_as_pins);
    return counts_of(usage);
  }

  // Members are initialised in the order declared, and some depend on earlier ones: the namespace
  // is created by the name manager above it, and the device pointer is read from the holder above
  // it. Keep that order when adding or moving members.
  platform::CGA_SCOPED_FAMILY cga{DEV_FAMILY_PELGAR};
  HDB_NAME_MGR names;
  HDB_NAMESPACE* ns = names.create_namespace("top");
  platform::test::NETLIST_BUILDER b{"top"};
  platform::SCOPED_CURRENT_DEVICE current{make_device()};
  // Borrowed from the holder above. It is null when the device texts did not load, so each test
  // asserts on it before count() dereferences it.
  DEV_DEVICE* device = current.get();
  CUT_UTIL util{DEV_FAMILY_PELGAR, MEM_MANAGER::get_default_segment()};
  // Remembers the RAM blocks already counted through this fixture. Each test builds its own
  // fixture and so starts with none.
  RAM_LOCATIONS rams;
};

// Builds all atoms and wires first and counts afterwards, because what a LUT or register is
// charged depends on its neighbours: a wire added after a count would come too late for that row.
TEST(CutRptEntityAtomUsage, EachKindOfAtomCountsItsTypes) {
  FIXTURE f;
  ASSERT_NE(f.device, nullptr);
  CGA_INTERFACE* cga = f.cga.get();
  ASSERT_NE(cga, nullptr);

  CDB_ATOM_NODE* lut = f.b.lut("lut", 4);
  lut->set_flag_byte(2);  // a user logic cell
  CDB_ATOM_NODE* carry = f.b.lut("carry", 2);
  carry->set_flag_byte(2);
  // Marks the ordinary combinational output as a carry output by its usage alone. No wire is
  // needed for this LUT to count as part of a chain, unlike the cells with real carry ports
  // further down.
  platform::test::NETLIST_BUILDER::out(carry, DB_COMB_OUT)->set_usage(DB_CARRY_CHAIN_OUT);
  CDB_ATOM_NODE* vpin = f.b.lut("vpin", 1);
  vpin->set_flag_byte(2);
  // The virtual bit replaces the logic counts: the row expects one virtual pin and no LUT or logic
  // cell, although the flag byte is the same as for the plain LUT.
  vpin->set_bit(CDB_ATOM_BITS_VIRTUAL_IO);
  CDB_ATOM_NODE* dk = f.b.lut("dk", 3);
  dk->set_flag_byte(2);
  // The id is an index into the migration cells of the device text. Index 0 is the RAM entry with
  // 3 building blocks, so the row expects 3 DK cells on top of the usual LUT counts; index 1, used
  // below, is the ROM entry, which gives no number and adds nothing.
  ASSERT_TRUE(cga->set_int_data(dk, CGA_INT_STRUCTURED_CELL_ID, 0));
  CDB_ATOM_NODE* dk_none = f.b.lut("dk_none", 3);
  dk_none->set_flag_byte(2);
  ASSERT_TRUE(cga->set_int_data(dk_none, CGA_INT_STRUCTURED_CELL_ID, 1));  // a cell of no building blocks

  CDB_ATOM_NODE* lutram32 = f.b.atom(CDB_ATOM_PELGAR_MLAB_ENUM, "lutram32", {}, {});
  // Five address bits reach 2^5 = 32 words, which cost one memory ALUT and half an ALM. The sixth
  // bit on the next atom doubles the depth to 64 and both costs with it, to two ALUTs and a whole
  // ALM.
  ASSERT_TRUE(cga->set_uint_data(lutram32, CGA_UINT_ADDRESS_WIDTH, 5));
  CDB_ATOM_NODE* lutram64 = f.b.atom(CDB_ATOM_PELGAR_MLAB_ENUM, "lutram64", {}, {});
  ASSERT_TRUE(cga->set_uint_data(lutram64, CGA_UINT_ADDRESS_WIDTH, 6));

  CDB_ATOM_NODE* pin = f.b.atom(CDB_ATOM_IO_PAD_42_ENUM, "pin", {}, {});
  f.util.get_cut_io()->set_io_reserved_pin_type(pin, CDB_IO_RESERVED_TYPE_NONE);
  CDB_ATOM_NODE* reserved = f.b.atom(CDB_ATOM_IO_PAD_42_ENUM, "reserved", {}, {});
  // Same kind of pad as the one above, so the reserved type alone makes the difference between one
  // pin and no count at all.
  f.util.get_cut_io()->set_io_reserved_pin_type(reserved, static_cast<CDB_IO_RESERVED_TYPE_ENUM>(3));
  CDB_ATOM_NODE* fp_mac = f.b.atom(CDB_ATOM_FP_MAC_57_ENUM, "fp_mac", {}, {});
  CDB_ATOM_NODE* module = f.b.atom(CDB_ATOM_PELGAR_LOGIC_MODULE_ENUM, "module", {}, {});
  // The last argument is the register's mode. LAB, HLE and ZELO registers are expected to count
  // alike, while LUT_FF gives a single LUT register and no logic cell.
  CDB_ATOM_NODE* lab = cut_rpt_test::mode_ff(f.b, "lab", "LAB");
  CDB_ATOM_NODE* hle = cut_rpt_test::mode_ff(f.b, "hle", "HLE");
  CDB_ATOM_NODE* zelo = cut_rpt_test::mode_ff(f.b, "zelo", "ZELO");
  CDB_ATOM_NODE* lutreg = cut_rpt_test::mode_ff(f.b, "lutreg", "LUT_FF");
  CDB_ATOM_NODE* bypassed = cut_rpt_test::mode_ff(f.b, "bypassed", "LAB");
  // Bypassing outweighs the mode: this LAB register counts as nothing.
  ASSERT_TRUE(cga->set_bool_data(bypassed, CGA_BOOL_BYPASSED, true));
  CDB_ATOM_NODE* virtual_reg = cut_rpt_test::mode_ff(f.b, "virtual_reg", "LAB");
  virtual_reg->set_bit(CDB_ATOM_BITS_VIRTUAL_IO);
  // Logic cells: a LUT whose only fan-out is a register's data input shares its cell; a LUT of two
  // fan-outs does not; a register read from a file carries no mode and is a LAB register.
  CDB_ATOM_NODE* cell_lut = f.b.lut("cell_lut", 2);
  CDB_ATOM_NODE* cell_reg = f.b.ff("cell_reg");
  // The shared cell is charged to the LUT. Its row has one logic cell of the LUT-and-register
  // kind, the register's row has none, and so the pair adds up to one cell instead of two.
  f.b.wire(cell_lut, DB_COMB_OUT, cell_reg, DB_DATA_IN);
  CDB_ATOM_NODE* wide_lut = f.b.lut("wide_lut", 2);
  CDB_ATOM_NODE* wide_reg = f.b.ff("wide_reg");
  f.b.wire(wide_lut, DB_COMB_OUT, wide_reg, DB_DATA_IN);
  // The second fan-out is what prevents sharing. The LUT and the register are then charged one
  // logic cell each, as LUT-only and register-only, two in total.
  f.b.wire(wide_lut, DB_COMB_OUT, f.b.lut("wide_sink", 1), DB_DATA_A);
  CDB_ATOM_NODE* clock_lut = f.b.lut("clock_lut", 2);
  CDB_ATOM_NODE* clocked_reg = f.b.ff("clocked_reg");
  // A single fan-out is not enough for sharing: this one ends at the clock, not at the data input,
  // so both atoms keep a cell of their own.
  f.b.wire(clock_lut, DB_COMB_OUT, clocked_reg, DB_CLOCK);
  // A carry cell read from a file names its carry ports by their own types, with no usage.
  const std::vector<CDB_IPORT_SLOT> carry_in = {{DB_DATA_A, 0}, {DB_CARRY_IN, 0}};
  const std::vector<CDB_OPORT_SLOT> carry_out = {{DB_SUM_OUT, 0}, {DB_CARRY_OUT, 0}};
  CDB_ATOM_NODE* chain_first = f.b.atom(CDB_ATOM_PELGAR_LCELL_COMB_ENUM, "chain_first", carry_in, carry_out);
  CDB_ATOM_NODE* chain_last = f.b.atom(CDB_ATOM_PELGAR_LCELL_COMB_ENUM, "chain_last", carry_in, carry_out);
  CDB_ATOM_NODE* chain_alone = f.b.atom(CDB_ATOM_PELGAR_LCELL_COMB_ENUM, "chain_alone", carry_in, carry_out);
  // One wire puts both ends in a chain: the first cell through its carry output, the last through
  // its carry input. The third cell has the same ports but no carry connection, and its row lacks
  // the carry-chain count.
  f.b.wire(chain_first, DB_CARRY_OUT, chain_last, DB_CARRY_IN);
  for (CDB_ATOM_NODE* cell : {chain_first, chain_last, chain_alone}) cell->set_flag_byte(2);

  struct ROW {
    const char* what;
    const CDB_ATOM_NODE* atom;
    COUNTS want;
  };
  // A counted LUT alone in its logic cell, and a counted register alone in its cell.
  constexpr int lc = USAGE::CUT_LCELLS;
  constexpr int lut_only = USAGE::CUT_LUT_ONLY_LCS;
  constexpr int reg_only = USAGE::CUT_REG_ONLY_LCS;
  constexpr int lc_reg = USAGE::CUT_LC_REGS;
  // Plain numbers in the rows are type numbers from the same enumeration as the named constants.
  // Each row lists the complete result, so a type newly counted for an atom must be added to its
  // row.
  const ROW rows[] = {
      {"LUT", lut, {{USAGE::CUT_COMB_MACROS, 1}, {USAGE::CUT_COMB_ALUTS_COUNTED, 1}, {lc, 1}, {lut_only, 1}}},
      {"LUT in a carry chain",
       carry,
       {{3, 1}, {22, 1}, {USAGE::CUT_CARRY_CHAIN_LCS, 1}, {lc, 1}, {lut_only, 1}}},
      {"carry cell feeding the chain", chain_first, {{3, 1}, {22, 1}, {52, 1}, {lc, 1}, {lut_only, 1}}},
      {"carry cell fed by the chain", chain_last, {{3, 1}, {22, 1}, {52, 1}, {lc, 1}, {lut_only, 1}}},
      {"carry cell of no chain", chain_alone, {{3, 1}, {22, 1}, {lc, 1}, {lut_only, 1}}},
      {"virtual pin", vpin, {{USAGE::CUT_VIRTUAL_PINS, 1}}},
      {"LUT of a migration cell", dk, {{USAGE::CUT_DKCELLS, 3}, {3, 1}, {22, 1}, {lc, 1}, {lut_only, 1}}},
      {"LUT of a cell without blocks", dk_none, {{3, 1}, {22, 1}, {lc, 1}, {lut_only, 1}}},
      {"LUT sharing its cell with a register",
       cell_lut,
       {{3, 1}, {22, 1}, {lc, 1}, {USAGE::CUT_LUT_REG_LCS, 1}}},
      {"register sharing its cell with a LUT", cell_reg, {{4, 1}, {20, 1}, {23, 1}, {lc_reg, 1}}},
      {"LUT of two fan-outs", wide_lut, {{3, 1}, {22, 1}, {lc, 1}, {lut_only, 1}}},
      {"register fed by a LUT of two fan-outs",
       wide_reg,
       {{4, 1}, {20, 1}, {23, 1}, {lc_reg, 1}, {lc, 1}, {reg_only, 1}}},
      {"LUT feeding a clock", clock_lut, {{3, 1}, {22, 1}, {lc, 1}, {lut_only, 1}}},
      {"register clocked by a LUT",
       clocked_reg,
       {{4, 1}, {20, 1}, {23, 1}, {lc_reg, 1}, {lc, 1}, {reg_only, 1}}},
      {"32-deep LUTRAM", lutram32, {{USAGE::CUT_ALMS_FOR_MEMORY, 0.5f}, {USAGE::CUT_MEMORY_ALUTS, 1}}},
      {"64-deep LUTRAM", lutram64, {{USAGE::CUT_ALMS_FOR_MEMORY, 1}, {USAGE::CUT_MEMORY_ALUTS, 2}}},
      {"user pin", pin, {{USAGE::CUT_PINS, 1}}},
      {"reserved pin", reserved, {}},
      {"floating-point DSP", fp_mac, {{USAGE::CUT_DSP_BLOCKS, 1}, {USAGE::CUT_DSP_BLOCKS_FINAL, 1}}},
      {"logic module", module, {{USAGE::CUT_LOGIC_MODULES, 1}}},
      {"LAB register",
       lab,
       {{USAGE::CUT_REG_MACROS, 1},
        {USAGE::CUT_DEDICATED_LOGIC_REGS, 1},
        {23, 1},
        {lc_reg, 1},
        {lc, 1},
        {reg_only, 1}}},
      {"HLE register", hle, {{4, 1}, {20, 1}, {23, 1}, {lc_reg, 1}, {lc, 1}, {reg_only, 1}}},
      {"Zelo register", zelo, {{4, 1}, {20, 1}, {23, 1}, {lc_reg, 1}, {lc, 1}, {reg_only, 1}}},
      {"LUT register", lutreg, {{USAGE::CUT_LUT_REGS, 1}}},
      {"bypassed register", bypassed, {}},
      {"virtual register", virtual_reg, {{USAGE::CUT_VIRTUAL_PINS, 1}}},
  };
  // Switched off before the loop so that the check after it proves something: counting the logic
  // module row has to switch the type back on. The flag belongs to the type table, not to this
  // fixture.
  cut_rpt_set_resource_type_enabled(USAGE::CUT_LOGIC_MODULES, false);
  for (const ROW& row : rows) EXPECT_EQ(f.count(row.atom), row.want) << row.what;
  EXPECT_TRUE(cut_rpt_resource_type_is_enabled(USAGE::CUT_LOGIC_MODULES));  // shown once counted

  // Boundary ports count as pins or as boundary ports.
  CDB_ATOM_BLACKBOX* box = f.b.box("sub", {{DB_DATA_A, 0}}, {});
  f.b.child(box, "sub_netlist");
  const CDB_ATOM_NODE* port = platform::test::NETLIST_BUILDER::inside(box, DB_DATA_A)->get_my_node();
  ASSERT_TRUE(port->is_boundary_port());
  // The same port is counted twice with just the last option changed. It moves from one type to
  // the other and is not counted under both.
  EXPECT_EQ(f.count(port, false, false), (COUNTS{{USAGE::CUT_BOUNDARY_PORTS, 1}}));
  EXPECT_EQ(f.count(port, false, true), (COUNTS{{USAGE::CUT_PINS, 1}}));
}

TEST(CutRptEntityAtomUsage, TheLogicDepthIsReadAndLeftOnTheAtom) {
  FIXTURE f;
  ASSERT_NE(f.device, nullptr);
  CDB_ATOM_NODE* deep = f.b.lut("deep", 4);
  CDB_ATOM_NODE* flat = f.b.lut("flat", 4);
  DTRAIT::TRAIT_TABLE& traits = DTRAIT::GLOBAL_TRAIT_TABLE_ACCESSOR::get();
  // The trait is found by name and has a default of 0. The flat LUT gets no value of its own, so
  // its depth stays zero and counts_of() drops the entry.
  const DTRAIT::TRAIT_ID depth = traits.find_or_create_float_trait("max_lut_depth", 0.0f);
  traits.set_value(depth, deep, 7.0f);
  for (int pass = 0; pass < 2; ++pass) {  // counting twice gives the same depth
    EXPECT_EQ(f.count(deep).at(USAGE::CUT_MAX_DEPTH), 7.0f);
    EXPECT_EQ(f.count(flat).count(USAGE::CUT_MAX_DEPTH), 0u);
  }
  float still = 0.0f;
  // Reading the depth must not consume it: after two passes the trait still has a value for this
  // atom, and that value is unchanged.
  EXPECT_TRUE(traits.get_value(depth, deep, &still));
  EXPECT_EQ(still, 7.0f);
}

// The rows run from top to bottom against one shared set of locations, so their order is part of
// the test. The skipped RAM comes first at block 1 and must not claim it, because the next row
// expects that block to count. The one after it, at the same block, then finds it taken and adds
// nothing.
TEST(CutRptEntityAtomUsage, RamBlocksCountOncePerPlacedBlock) {
  FIXTURE f;
  ASSERT_NE(f.device, nullptr);
  auto ram = [&](const char* name, CDB_RAM_BLOCK_TYPE_ENUM type, int element, unsigned index) {
    CDB_ATOM_NODE* atom = f.b.atom(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, name, {}, {});
    CUT_RAM_UTIL::set_target_block_type(atom, type);
    // Element 0 stands for an unplaced atom, whose location is left unset. A small RAM counts even
    // so, while an unplaced medium one does not.
    if (element != 0) atom->set_location(element, index);
    return atom;
  };
  // A medium block is entered under all four medium types at once, one each, and a large block
  // likewise under both large types.
  const COUNTS medium{
      {USAGE::CUT_M4KS, 1}, {USAGE::CUT_M9KS, 1}, {USAGE::CUT_M10KS, 1}, {USAGE::CUT_M20KS, 1}};
  const COUNTS large{{USAGE::CUT_MRAMS, 1}, {USAGE::CUT_M144KS, 1}};
  struct ROW {
    const char* what;
    const CDB_ATOM_NODE* atom;
    bool skip_medium;
    COUNTS want;
  };
  const ROW rows[] = {
      {"small", ram("s", CDB_RAM_BLOCK_TYPE_SMALL, 0, 0), false, {{USAGE::CUT_M512S, 1}}},
      {"medium, skipped", ram("m0", CDB_RAM_BLOCK_TYPE_MEDIUM, DEV_ELEMENT_MEDIUM_EAB, 1), true, {}},
      {"medium at block 1", ram("m1", CDB_RAM_BLOCK_TYPE_MEDIUM, DEV_ELEMENT_MEDIUM_EAB, 1), false, medium},
      {"medium sharing block 1", ram("m2", CDB_RAM_BLOCK_TYPE_MEDIUM, DEV_ELEMENT_MEDIUM_EAB, 1), false, {}},
      {"medium at block 2", ram("m3", CDB_RAM_BLOCK_TYPE_MEDIUM, DEV_ELEMENT_MEDIUM_EAB, 2), false, medium},
      {"medium unplaced", ram("m4", CDB_RAM_BLOCK_TYPE_MEDIUM, 0, 0), false, {}},
      {"large at block 3", ram("l1", CDB_RAM_BLOCK_TYPE_LARGE, DEV_ELEMENT_LARGE_EAB, 3), false, large},
      {"large sharing block 3", ram("l2", CDB_RAM_BLOCK_TYPE_LARGE, DEV_ELEMENT_LARGE_EAB, 3), false, {}},
      {"automatic block type", ram("a", CDB_RAM_BLOCK_TYPE_AUTO, DEV_ELEMENT_MEDIUM_EAB, 2), false, {}},
  };
  for (const ROW& row : rows) EXPECT_EQ(f.count(row.atom, row.skip_medium), row.want) << row.what;
  // Blocks used by two atoms are listed once, and the small and unplaced RAMs leave no location
  // behind.
  EXPECT_EQ(f.rams.in_order(), (std::vector<unsigned>{1, 2, 3}));
}

TEST(CutRptEntityAtomUsage, MemoryBitsCountTheFirstReadPortPerLogicalRam) {
  FIXTURE f;
  ASSERT_NE(f.device, nullptr);
  HDB_INSTANCE_NAME* store = platform::test::make_name(f.ns, "u1|store");
  HDB_INSTANCE_NAME* fifo = platform::test::make_name(f.ns, "u2|fifo");
  // Every RAM gets all three outputs, but an output takes part in the test through slice() alone.
  // That is how the second RAM below can have port A outputs and still be counted by port B.
  auto ram = [&](const char* name) {
    return f.b.atom(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, name, {{DB_CLOCK0, 0}},
                    {{DB_PORT_A_DATA_OUT, 0}, {DB_PORT_A_DATA_OUT, 1}, {DB_PORT_B_DATA_OUT, 0}});
  };
  // Describes one output: the logical RAM it belongs to and its first and last address. The range
  // includes both ends, so 0 to 1023 is 1024 words, and one output bit over them gives 1024 memory
  // bits.
  auto slice = [](CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, unsigned short index,
                  const HDB_INSTANCE_NAME* owner, unsigned first, unsigned last) {
    CDB_ATOM_OTERM* out = platform::test::NETLIST_BUILDER::out(atom, port, index);
    out->set_usage(port);
    CUT_RAM_UTIL::set_slice_info(atom, out, CDB_RAM_SLICE_INFO{owner->get_id(), index, first, last});
  };
  // Port A first: its two outputs of 1024 words count, the port B output does not.
  CDB_ATOM_NODE* both = ram("both");
  slice(both, DB_PORT_A_DATA_OUT, 0, store, 0, 1023);
  slice(both, DB_PORT_A_DATA_OUT, 1, store, 1024, 2047);
  // If this output counted too, it would add 4096 bits to the same logical RAM and show up as a
  // third entry for it.
  slice(both, DB_PORT_B_DATA_OUT, 0, store, 0, 4095);
  // Only a port B output: its 512 words count, for another logical RAM.
  CDB_ATOM_NODE* only_b = ram("only_b");
  slice(only_b, DB_PORT_B_DATA_OUT, 0, fifo, 0, 511);
  MEMORY_BITS bits;
  collect_memory_bits_by_ram({both, only_b}, bits, DEV_FAMILY_PELGAR);
  // A multimap, because one logical RAM can receive several equal amounts: the two port A outputs
  // give two separate entries of 1024, which a plain map would merge into one.
  std::multimap<std::string, float> got;
  for (const auto& [owner, increments] : bits) {
    // Stops the test before the two entries are indexed. Both memory types must get the same
    // amount, which is why keeping the first one is enough for the final comparison.
    ASSERT_EQ(increments.size(), 2u);
    EXPECT_EQ(increments[0].first, USAGE::CUT_MEMORY_BITS);
    EXPECT_EQ(increments[1].first, USAGE::CUT_BLOCK_MEMORY_BITS);
    EXPECT_EQ(increments[0].second, increments[1].second);
    got.emplace(owner->get_relative_path(), increments[0].second);
  }
  EXPECT_EQ(got,
            (std::multimap<std::string, float>{{"u1|store", 1024}, {"u1|store", 1024}, {"u2|fifo", 512}}));
}

// Each call leaves out one required argument and compares the text of the internal error, so
// rewording a condition in the collector also changes what is expected here.
TEST(CutRptEntityAtomUsage, MissingServicesAreInternalErrors) {
  FIXTURE f;
  ASSERT_NE(f.device, nullptr);
  const CDB_ATOM_NODE* lut = f.b.lut("l", 2);
  USAGE usage;
  EXPECT_EQ(platform::test::internal_error_text([&] {
              collect_atom_resource_usage(lut, usage, nullptr, nullptr, &f.util, f.rams, false, false);
            }),
            "device != NULL");
  // The basic info is null here as well, yet the error names the utility object: a null basic info
  // is not reported ahead of it.
  EXPECT_EQ(platform::test::internal_error_text([&] {
              collect_atom_resource_usage(lut, usage, f.device, nullptr, nullptr, f.rams, false, false);
            }),
            "cut_util != 0");
  MEMORY_BITS bits;
  EXPECT_EQ(platform::test::internal_error_text(
                [&] { collect_memory_bits_by_ram({nullptr}, bits, DEV_FAMILY_PELGAR); }),
            "node != NULL");
}

}  // namespace
