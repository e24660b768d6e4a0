// What the reports take an atom to be when a netlist read from a file does not say: a register's
// implementation (mode, placed block, type), a pad's user-pin role, the words behind a RAM output
// (slice, address range, address width, none), a RAM block's kind, a placed block's fragment slot.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <optional>
#include <string>

#include "atomkit/core/cut_util_internal.h"
#include "atomkit/report/cut_rpt_atom_roles.h"
#include "cut_atom_io.h"
#include "cut_ram_util.h"
#include "cut_rpt_utility.h"
#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cga_interface.h"
#include "tests/atomkit/report/test_cut_rpt_fixture.h"
#include "tests/support/device_fixtures.h"

namespace {

using platform::test::NETLIST_BUILDER;

// A LAB (block 0) with two LUT blocks (1, 2) and four register blocks (3 to 6: LAB registers but
// the last, a Zelo site), a LUT block outside any LAB (7) and a memory block (8).
std::unique_ptr<DEV_DEVICE> device_of(const std::string& ints) {
  // `ints` is spliced in as raw JSON members, so a row can leave a geometry key out altogether. A
  // block's number is its place in the `blocks` list, counted from 0. The fifth value, given for
  // blocks 1 to 6 only, names their LAB, block 0.
  const std::string text = R"({
"format": "korvan-device",
"version": 1,
"family": "PELGAR",
"device": "Z1",
"basic": {"int": {)" + ints +
                           R"(}},
"die": {"width": 4, "height": 4, "blocks": [
  ["LAB", 1, 1, 0], ["LE_COMB", 1, 1, 0, 0], ["LE_COMB", 1, 1, 1, 0],
  ["FF", 1, 1, 0, 0], ["FF", 1, 1, 1, 0], ["FF", 1, 1, 2, 0], ["FF", 1, 1, 3, 0],
  ["LE_COMB", 2, 1, 5], ["MEDIUM_EAB", 3, 1, 0]
], "phys_impls": [["LAB_FF", [3, 4, 5]], ["ZELO_FF", [6]]]}
}
)";
  std::string error;
  // A text that does not load yields null after a recorded failure. EXPECT does not stop the test,
  // so callers must ASSERT on the result before using it.
  std::unique_ptr<DEV_DEVICE> device = platform::test::one_part_device("PELGAR", "Z1", 9101, text, &error);
  EXPECT_NE(device, nullptr) << error;
  return device;
}

TEST(CutRptAtomRoles, FragmentSlotOfAPlacedBlock) {
  struct ROW {
    const char* ints;
    unsigned block;
    int slot;
  };
  // With 4 fragments and 2 registers per ALE a LUT at z goes to slot z * 4, so block 2 (z 1) gives
  // 4. A register at z is in ALE z / 2 and half z % 2: block 6 (z 3) gives 1 * 4 + 1 * 2 + 1 = 7.
  // With 6 fragments a half is three slots wide, so block 4 (z 1) gives 3 + 1 = 4. With 4
  // registers each half holds two, so block 6 gives 3 + 1 + 1 = 5.
  const ROW rows[] = {
      // Four fragments, two registers per ALE: the LUT at the ALE's first fragment, the registers
      // after the LUT of each half.
      {R"("FRAGMENTS_PER_ALE": 4, "REGISTERS_PER_ALE": 2)", 1, 0},
      {R"("FRAGMENTS_PER_ALE": 4, "REGISTERS_PER_ALE": 2)", 2, 4},
      {R"("FRAGMENTS_PER_ALE": 4, "REGISTERS_PER_ALE": 2)", 3, 1},
      {R"("FRAGMENTS_PER_ALE": 4, "REGISTERS_PER_ALE": 2)", 4, 3},
      {R"("FRAGMENTS_PER_ALE": 4, "REGISTERS_PER_ALE": 2)", 5, 5},
      {R"("FRAGMENTS_PER_ALE": 4, "REGISTERS_PER_ALE": 2)", 6, 7},
      // Six fragments.
      {R"("FRAGMENTS_PER_ALE": 6, "REGISTERS_PER_ALE": 2)", 2, 6},
      {R"("FRAGMENTS_PER_ALE": 6, "REGISTERS_PER_ALE": 2)", 4, 4},
      {R"("FRAGMENTS_PER_ALE": 6, "REGISTERS_PER_ALE": 4)", 4, 2},
      {R"("FRAGMENTS_PER_ALE": 6, "REGISTERS_PER_ALE": 4)", 6, 5},
      {R"("FRAGMENTS_PER_ALE": 6)", 4, 4},  // two registers when the device does not say
      // Two fragments: one register per ALE, after its LUT.
      {R"("FRAGMENTS_PER_ALE": 2, "REGISTERS_PER_ALE": 2)", 2, 2},
      {R"("FRAGMENTS_PER_ALE": 2, "REGISTERS_PER_ALE": 2)", 4, 3},
      // Blocks outside a LAB, other elements, and a device without the geometry keep their z.
      {R"("FRAGMENTS_PER_ALE": 4, "REGISTERS_PER_ALE": 2)", 7, 5},
      {R"("FRAGMENTS_PER_ALE": 4, "REGISTERS_PER_ALE": 2)", 8, 0},
      {R"("FRAGMENTS_PER_ALE": 4, "REGISTERS_PER_ALE": 2)", 0, 0},
      {R"("REGISTERS_PER_ALE": 2)", 6, 3},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(std::string(row.ints) + " block " + std::to_string(row.block));
    // The geometry belongs to the device, so each row builds its own; `die` refers into it and
    // must not outlive the iteration.
    const std::unique_ptr<DEV_DEVICE> device = device_of(row.ints);
    ASSERT_NE(device, nullptr);
    const DEV_DIE_INFO& die = *device->get_die_info();
    // Die and basic info are passed in explicitly, so this test needs no current device, unlike
    // the register test below.
    EXPECT_EQ(platform::cut_rpt_fragment_slot(die, device->get_basic_info(), *die.get_block(row.block)),
              row.slot);
  }
}

TEST(CutRptAtomRoles, RegisterImplementationFromModeBlockOrType) {
  // The device has to be current here because cut_rpt_register_impl takes only the atom and has no
  // other way to reach the die.
  platform::SCOPED_CURRENT_DEVICE device(device_of(R"("FRAGMENTS_PER_ALE": 4)"));
  ASSERT_NE(device.get(), nullptr);
  const platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_PELGAR);
  NETLIST_BUILDER b("top");
  // The enum's maximum stands for "not a register"; it is the expected answer for a LUT and for a
  // null atom.
  const int none = static_cast<int>(dsym_get_max_enum<DEV_PHYS_IMPL_ENUM>());
  struct ROW {
    const char* what;
    CDB_ATOM_NODE* atom;
    int impl;
  };
  // The location is stored on the atom without a check against the die, which lets the rows name
  // block 99 although the die has only blocks 0 to 8.
  const auto placed = [](CDB_ATOM_NODE* atom, DEV_ELEMENT_ENUM element, unsigned block) {
    atom->set_location(element, block);
    return atom;
  };
  // The sources rank mode, then the die's implementation for the placed block, then the register
  // type, which gives LAB_FF. The first row sits on block 6, a Zelo site, so an answer of ZELO_FF
  // there would mean the block had overruled the mode. Keep the third row in place: the end of the
  // test reads it as rows[2].
  const ROW rows[] = {
      {"a mode wins over the block", placed(cut_rpt_test::mode_ff(b, "hle", "HLE"), DEV_ELEMENT_FF, 6), HLE},
      {"a LUT register's mode", cut_rpt_test::mode_ff(b, "lut_ff", "LUT_FF"), LUT_FF},
      {"no mode, on a Zelo site", placed(b.ff("on_zelo"), DEV_ELEMENT_FF, 6), ZELO_FF},
      {"no mode, on a LAB register", placed(b.ff("on_lab"), DEV_ELEMENT_FF, 3), LAB_FF},
      {"no mode, on a block the die does not name", placed(b.ff("on_lut"), DEV_ELEMENT_LE_COMB, 1), LAB_FF},
      {"no mode, on no block of the die", placed(b.ff("off_die"), DEV_ELEMENT_FF, 99), LAB_FF},
      {"no mode, unplaced", b.ff("unplaced"), LAB_FF},
      {"a LUT", b.lut("lut", 2), none},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(platform::cut_rpt_register_impl(row.atom), row.impl);
    // The three predicates are held to the same expected value, so at most one is true for a row,
    // and for the HLE register and the LUT none is.
    EXPECT_EQ(platform::cut_rpt_is_lab_reg(row.atom), row.impl == LAB_FF);
    EXPECT_EQ(platform::cut_rpt_is_lut_reg(row.atom), row.impl == LUT_FF);
    EXPECT_EQ(platform::cut_rpt_is_zelo_reg(row.atom), row.impl == ZELO_FF);
  }
  EXPECT_EQ(platform::cut_rpt_register_impl(nullptr), none);
  // Without a current device a register without a mode is of its type.
  const platform::SCOPED_CURRENT_DEVICE no_device;
  // This is the atom on block 6 that gave ZELO_FF above. With the empty device scope in force the
  // block cannot be looked up, and the answer drops to the type's LAB_FF.
  EXPECT_EQ(platform::cut_rpt_register_impl(rows[2].atom), LAB_FF);
}

TEST(CutRptAtomRoles, UserPinsByReservedKind) {
  const platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_PELGAR);
  NETLIST_BUILDER b("top");
  std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
  // The optional keeps "never set" apart from an explicit kind 0; both must count as user pins,
  // but they reach the answer by different routes.
  const auto pad = [&](const std::string& name, std::optional<int> kind) {
    CDB_ATOM_NODE* atom = b.atom(CDB_ATOM_IO_PAD_42_ENUM, name, {}, {});
    if (kind) io->set_io_reserved_pin_type(atom, static_cast<CDB_IO_RESERVED_TYPE_ENUM>(*kind));
    return atom;
  };
  struct ROW {
    const char* what;
    CDB_ATOM_NODE* pad;
    bool user;
  };
  // Kinds 2, 3, 4 and 6 take a pad out of the user pins, while 0, 1 and 5 leave it in. The kinds
  // are not one contiguous range, so a simple threshold would not do.
  const ROW rows[] = {
      {"no kind: the default, none", pad("unset", std::nullopt), true},
      {"none", pad("none", 0), true},
      {"kind 1", pad("one", 1), true},
      {"kind 2", pad("two", 2), false},
      {"kind 3", pad("three", 3), false},
      {"kind 4", pad("four", 4), false},
      {"kind 5", pad("five", 5), true},
      {"kind 6", pad("six", 6), false},
  };
  for (const ROW& row : rows) {
    EXPECT_EQ(platform::cut_rpt_is_user_pin(io.get(), row.pad), row.user) << row.what;
    // Without the IO utility the kind cannot be read, and every pad counts as a user pin, even
    // those the line above rejects.
    EXPECT_TRUE(platform::cut_rpt_is_user_pin(nullptr, row.pad)) << row.what;
  }
}

TEST(CutRptAtomRoles, WordsBehindARamOutput) {
  const platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_PELGAR);
  NETLIST_BUILDER b("top");
  // Each RAM gets one port A output and two port B outputs and starts with no slice, range or
  // width, so a case sets only what it is about.
  const auto ram = [&](const std::string& name) {
    return b.atom(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, name, {{DB_CLOCK0, 0}},
                  {{DB_PORT_A_DATA_OUT, 0}, {DB_PORT_B_DATA_OUT, 0}, {DB_PORT_B_DATA_OUT, 1}});
  };
  const auto out = [](CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, unsigned short index = 0) {
    return NETLIST_BUILDER::out(atom, port, index);
  };
  CDB_ATOM_NODE* sliced = ram("sliced");
  // Both ends of a slice are included: 1279 - 256 + 1 = 1024 words.
  CUT_RAM_UTIL::set_slice_info(sliced, out(sliced, DB_PORT_B_DATA_OUT, 1),
                               CDB_RAM_SLICE_INFO{7, 1, 256, 1279});
  CUT_RAM_UTIL::set_slice_info(sliced, out(sliced, DB_PORT_A_DATA_OUT), CDB_RAM_SLICE_INFO{7, 0, 10, 10});
  CDB_ATOM_NODE* backwards = ram("backwards");
  // Here last - first + 1 is 10 - 11 + 1 = 0, the nearest case of a slice that ends before it
  // starts.
  CUT_RAM_UTIL::set_slice_info(backwards, out(backwards, DB_PORT_B_DATA_OUT),
                               CDB_RAM_SLICE_INFO{7, 0, 11, 10});
  CDB_ATOM_NODE* ranged = ram("ranged");
  // Range and width disagree on purpose: 47 - 16 + 1 = 32 words against 2^9 = 512, so the result
  // shows which one was used.
  CUT_RAM_UTIL::set_first_address(ranged, CDB_RAM_PORT_B, 16);
  CUT_RAM_UTIL::set_last_address(ranged, CDB_RAM_PORT_B, 47);
  CUT_RAM_UTIL::set_address_width(ranged, CDB_RAM_PORT_B, 9);
  CDB_ATOM_NODE* first_only = ram("first_only");
  // With no last address the range cannot be used, and the width decides: 2^9 = 512.
  CUT_RAM_UTIL::set_first_address(first_only, CDB_RAM_PORT_B, 16);
  CUT_RAM_UTIL::set_address_width(first_only, CDB_RAM_PORT_B, 9);
  CDB_ATOM_NODE* wide = ram("wide");
  // Widths 30 and 31 sit on either side of the int limit: 2^30 still fits, while 2^31 is one more
  // than INT_MAX and is held at INT_MAX.
  CUT_RAM_UTIL::set_address_width(wide, CDB_RAM_PORT_B, 30);
  CDB_ATOM_NODE* wider = ram("wider");
  CUT_RAM_UTIL::set_address_width(wider, CDB_RAM_PORT_B, 31);
  CDB_ATOM_NODE* bare = ram("bare");
  // A port B output used as port A reads port A's slice.
  CDB_ATOM_NODE* used_as_a = ram("used_as_a");
  out(used_as_a, DB_PORT_B_DATA_OUT)->set_usage(DB_PORT_A_DATA_OUT);
  CUT_RAM_UTIL::set_slice_info(used_as_a, out(used_as_a, DB_PORT_B_DATA_OUT),
                               CDB_RAM_SLICE_INFO{7, 0, 0, 15});
  // The second output keeps its port B role. Its slice of 32 words differs from the 16 of the
  // first, so a mix-up of the two ports would show in the count.
  CUT_RAM_UTIL::set_slice_info(used_as_a, out(used_as_a, DB_PORT_B_DATA_OUT, 1),
                               CDB_RAM_SLICE_INFO{7, 1, 0, 31});
  struct ROW {
    const char* what;
    const CDB_ATOM_NODE* atom;
    const CDB_ATOM_OTERM* oterm;
    int words;
  };
  const ROW rows[] = {
      {"the slice of the output's index", sliced, out(sliced, DB_PORT_B_DATA_OUT, 1), 1024},
      {"a slice of one word", sliced, out(sliced, DB_PORT_A_DATA_OUT), 1},
      {"an index past the slices: nothing else said", sliced, out(sliced, DB_PORT_B_DATA_OUT, 0), 0},
      {"a slice that ends before it starts", backwards, out(backwards, DB_PORT_B_DATA_OUT), 0},
      {"the port's address range before its width", ranged, out(ranged, DB_PORT_B_DATA_OUT), 32},
      {"half a range: the address width", first_only, out(first_only, DB_PORT_B_DATA_OUT), 512},
      {"2^30 words", wide, out(wide, DB_PORT_B_DATA_OUT), 1 << 30},
      {"2^31 words do not fit", wider, out(wider, DB_PORT_B_DATA_OUT), INT_MAX},
      {"nothing said", bare, out(bare, DB_PORT_B_DATA_OUT), 0},
      {"used as port A", used_as_a, out(used_as_a, DB_PORT_B_DATA_OUT), 16},
      {"port B", used_as_a, out(used_as_a, DB_PORT_B_DATA_OUT, 1), 32},
  };
  for (const ROW& row : rows)
    EXPECT_EQ(platform::cut_rpt_ram_words_of_output(row.atom, row.oterm), row.words) << row.what;
  // An output serves as its own port as well as the port it is used as; without such a usage, as
  // on `bare`, it serves as its own port only.
  EXPECT_TRUE(platform::cut_serves_as(out(used_as_a, DB_PORT_B_DATA_OUT), DB_PORT_A_DATA_OUT));
  EXPECT_TRUE(platform::cut_serves_as(out(used_as_a, DB_PORT_B_DATA_OUT), DB_PORT_B_DATA_OUT));
  EXPECT_FALSE(platform::cut_serves_as(out(bare, DB_PORT_B_DATA_OUT), DB_PORT_A_DATA_OUT));
}

// A LUTRAM's words are its address range; one read from a file without the range has none.
TEST(CutRptAtomRoles, LutramWordsNeedBothEndsOfTheRange) {
  const platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_PELGAR);
  NETLIST_BUILDER b("top");
  // The interface is fetched after the family scope above is set up, and the attributes are
  // written through it directly.
  const CGA_INTERFACE* attributes = cga_current_interface();
  struct ROW {
    const char* what;
    int first, last;  // -1: not set
    int words;
  };
  // The bits of the single output equal its words, last - first + 1. A missing end must not be
  // read as address 0: that would turn the third row into 32 words and the fourth into 1.
  const ROW rows[] = {
      {"both ends", 0, 31, 32},
      {"one word", 5, 5, 1},
      {"no first address", -1, 31, 0},
      {"no last address", 0, -1, 0},
  };
  for (const ROW& row : rows) {
    CDB_ATOM_NODE* mlab = b.atom(CDB_ATOM_PELGAR_MLAB_ENUM, row.what, {}, {{DB_PORT_B_DATA_OUT, 0}});
    // A negative end is skipped rather than written, which leaves the attribute truly unset.
    if (row.first >= 0) {
      EXPECT_TRUE(attributes->set_uint_data(mlab, CGA_UINT_FIRST_ADDRESS, static_cast<unsigned>(row.first)));
    }
    if (row.last >= 0) {
      EXPECT_TRUE(attributes->set_uint_data(mlab, CGA_UINT_LAST_ADDRESS, static_cast<unsigned>(row.last)));
    }
    EXPECT_EQ(
        CUT_RPT_UTILITY::get_ram_bits_used_in_atom(mlab, NETLIST_BUILDER::out(mlab, DB_PORT_B_DATA_OUT)),
        row.words)
        << row.what;
  }
}

TEST(CutRptAtomRoles, RamBlockKindFromSettingOrPlace) {
  platform::SCOPED_CURRENT_DEVICE device(device_of(R"("FRAGMENTS_PER_ALE": 4)"));
  const platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_PELGAR);
  NETLIST_BUILDER b("top");
  // Every placed atom names block 8, whatever its element. The die calls that block a MEDIUM_EAB,
  // yet the large and LAB rows expect 2 and 3, so the element stored with the location decides.
  const auto ram = [&](const std::string& name, std::optional<CDB_RAM_BLOCK_TYPE_ENUM> kind,
                       DEV_ELEMENT_ENUM element) {
    CDB_ATOM_NODE* atom = b.atom(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, name, {{DB_CLOCK0, 0}}, {});
    if (kind) CUT_RAM_UTIL::set_target_block_type(atom, *kind);
    if (element != DEV_ELEMENT_INVALID) atom->set_location(element, 8);
    return atom;
  };
  struct ROW {
    const char* what;
    const CDB_ATOM_NODE* atom;
    int kind;
  };
  // The small setting on a medium element must give 0, not 1. Without a setting, an element that
  // is neither medium nor large, or no place at all, gives 3.
  const ROW rows[] = {
      {"the setting wins over the place", ram("small", CDB_RAM_BLOCK_TYPE_SMALL, DEV_ELEMENT_MEDIUM_EAB), 0},
      {"on a medium block", ram("medium", std::nullopt, DEV_ELEMENT_MEDIUM_EAB), 1},
      {"on a large block", ram("large", std::nullopt, DEV_ELEMENT_LARGE_EAB), 2},
      {"on another block", ram("other", std::nullopt, DEV_ELEMENT_LAB), 3},
      {"unplaced", ram("unplaced", std::nullopt, DEV_ELEMENT_INVALID), 3},
  };
  for (const ROW& row : rows) EXPECT_EQ(platform::cut_rpt_ram_block_type(row.atom), row.kind) << row.what;
}

}  // namespace
