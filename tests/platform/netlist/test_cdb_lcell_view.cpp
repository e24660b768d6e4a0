// The logic-cell view: what each mask setter stores (input count and table) for each width and
// placement, what the readers then see through the slot's width, and which output depends on which
// input.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/cfg_switches.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_lcell_view.h"
#include "platform/netlist/cga_store.h"
#include "tests/support/internal_errors.h"

namespace {

using SETTER = void (CDB_LCELL_COMB_VIEW::*)(CDB_ATOM_NODE*, const CDB_LUTMASK&, bool) const;

struct STORED {
  unsigned inputs = 0;
  uint64_t table = 0;
  bool operator==(const STORED&) const = default;
};

class LcellView : public testing::Test {
 protected:
  CDB_ATOM_NODE* cell(CDB_ATOM_TYPE type, const std::string& name) {
    return m_netlist.create_atom(type, name, {{DB_DATA_A, 0}, {DB_DATA_B, 0}, {DB_CARRY_IN, 0}},
                                 {{DB_COMB_OUT, 0}, {DB_SUM_OUT, 0}, {DB_CARRY_OUT, 0}, {DB_SHARE_OUT, 0}});
  }
  static STORED stored(const CDB_ATOM_NODE* atom, CGA_LUTMASK_DATA_ENUM id) {
    STORED s;
    const platform::CGA_ATOM_ATTRS* attrs = atom->get_attrs();
    if (attrs == nullptr || !attrs->get_lutmask(id, &s.inputs, &s.table)) return STORED{99, 0};
    return s;
  }

  CDB_ATOM_NETLIST m_netlist{"top"};
};

// Each setter with a mask narrower than, or as wide as, its slot: without placement the mask is kept
// at its own width (a loaded design's 4-input LUT stays a 4-input LUT), with placement the table
// sits at the bottom of the slot's width. Readers see the slot's width either way.
TEST_F(LcellView, SettersStoreTheMaskAtItsWidthUnlessPlaced) {
  struct ROW {
    const char* name;
    SETTER set;
    CGA_LUTMASK_DATA_ENUM id;
    CDB_LUTMASK mask;
    bool place;
    STORED expected_stored;
    std::function<uint64_t(const CDB_LCELL_COMB_VIEW&)> read;
    uint64_t expected_read;
  };
  const auto lut = [](const CDB_LCELL_COMB_VIEW& v) { return v.get_lutmask(); };
  const auto adder_own = [](const CDB_LCELL_COMB_VIEW& v) { return v.get_adder_lutmask(true); };
  const auto adder_wide = [](const CDB_LCELL_COMB_VIEW& v) { return v.get_adder_lutmask(false); };
  const auto share = [](const CDB_LCELL_COMB_VIEW& v) { return v.get_share_lutmask(); };
  const ROW rows[] = {
      {"sum 4 kept", &CDB_LCELL_COMB_VIEW::set_sum_lutmask, CGA_LUTMASK_LUT_MASK, CDB_LUTMASK(4, 0x6996), false,
       {4, 0x6996}, lut, 0x6996699669966996ull},
      {"sum 1 kept", &CDB_LCELL_COMB_VIEW::set_sum_lutmask, CGA_LUTMASK_LUT_MASK, CDB_LUTMASK(1, 0x1), false,
       {1, 0x1}, lut, 0x5555555555555555ull},
      {"sum 0 kept", &CDB_LCELL_COMB_VIEW::set_sum_lutmask, CGA_LUTMASK_LUT_MASK, CDB_LUTMASK(0, 0x1), false,
       {0, 0x1}, lut, ~uint64_t{0}},
      {"sum 5 kept", &CDB_LCELL_COMB_VIEW::set_sum_lutmask, CGA_LUTMASK_LUT_MASK, CDB_LUTMASK(5, 0x96696996), false,
       {5, 0x96696996}, lut, 0x9669699696696996ull},
      {"sum 6", &CDB_LCELL_COMB_VIEW::set_sum_lutmask, CGA_LUTMASK_LUT_MASK, CDB_LUTMASK(6, 0x8000000000000001ull),
       false, {6, 0x8000000000000001ull}, lut, 0x8000000000000001ull},
      {"sum 4 placed", &CDB_LCELL_COMB_VIEW::set_sum_lutmask, CGA_LUTMASK_LUT_MASK, CDB_LUTMASK(4, 0x6996), true,
       {6, 0x6996}, lut, 0x6996},
      {"lut 3 kept", &CDB_LCELL_COMB_VIEW::set_lutmask, CGA_LUTMASK_LUT_MASK, CDB_LUTMASK(3, 0x96), false,
       {3, 0x96}, lut, 0x9696969696969696ull},
      {"lut 3 placed", &CDB_LCELL_COMB_VIEW::set_lutmask, CGA_LUTMASK_LUT_MASK, CDB_LUTMASK(3, 0x96), true,
       {6, 0x96}, lut, 0x96},
      {"carry 2 kept", &CDB_LCELL_COMB_VIEW::set_carry_lutmask, CGA_LUTMASK_ADDER_MASK, CDB_LUTMASK(2, 0x6), false,
       {2, 0x6}, adder_own, 0x66666666},
      {"carry 2 kept, six wide", &CDB_LCELL_COMB_VIEW::set_carry_lutmask, CGA_LUTMASK_ADDER_MASK,
       CDB_LUTMASK(2, 0x6), false, {2, 0x6}, adder_wide, 0x6666666666666666ull},
      {"carry 5", &CDB_LCELL_COMB_VIEW::set_carry_lutmask, CGA_LUTMASK_ADDER_MASK, CDB_LUTMASK(5, 0x80000001), false,
       {5, 0x80000001}, adder_wide, 0x8000000180000001ull},
      {"carry 2 placed", &CDB_LCELL_COMB_VIEW::set_carry_lutmask, CGA_LUTMASK_ADDER_MASK, CDB_LUTMASK(2, 0x6), true,
       {5, 0x6}, adder_own, 0x6},
      {"share 3 kept", &CDB_LCELL_COMB_VIEW::set_share_lutmask, CGA_LUTMASK_SHARE_MASK, CDB_LUTMASK(3, 0x96), false,
       {3, 0x96}, share, 0x9696},
      {"share 3 placed", &CDB_LCELL_COMB_VIEW::set_share_lutmask, CGA_LUTMASK_SHARE_MASK, CDB_LUTMASK(3, 0x96), true,
       {4, 0x96}, share, 0x96},
  };
  for (const CDB_ATOM_TYPE type : {CDB_ATOM_PELGAR_LCELL_COMB_ENUM, CDB_ATOM_DRAVON_LCELL_COMB_ENUM}) {
    for (const ROW& row : rows) {
      SCOPED_TRACE(std::string(row.name) + ", atom type " + std::to_string(type));
      CDB_ATOM_NODE* atom = cell(type, row.name);
      const CDB_LCELL_COMB_VIEW view(atom);
      ASSERT_TRUE(view);
      (view.*row.set)(atom, row.mask, row.place);
      EXPECT_EQ(stored(atom, row.id), row.expected_stored);
      EXPECT_EQ(row.read(view), row.expected_read);
    }
  }
}

// Only the slot a setter names changes; the other masks keep what they hold.
TEST_F(LcellView, EachSetterWritesItsOwnSlot) {
  CDB_ATOM_NODE* atom = cell(CDB_ATOM_PELGAR_LCELL_COMB_ENUM, "c");
  const CDB_LCELL_COMB_VIEW view(atom);
  view.set_sum_lutmask(atom, CDB_LUTMASK(4, 0x8000), false);
  view.set_carry_lutmask(atom, CDB_LUTMASK(3, 0x80), false);
  view.set_share_lutmask(atom, CDB_LUTMASK(2, 0x8), false);
  EXPECT_EQ(stored(atom, CGA_LUTMASK_LUT_MASK), (STORED{4, 0x8000}));
  EXPECT_EQ(stored(atom, CGA_LUTMASK_ADDER_MASK), (STORED{3, 0x80}));
  EXPECT_EQ(stored(atom, CGA_LUTMASK_SHARE_MASK), (STORED{2, 0x8}));
  view.set_lutmask(atom, CDB_LUTMASK(6, 1), false);
  EXPECT_EQ(stored(atom, CGA_LUTMASK_LUT_MASK), (STORED{6, 1}));
  EXPECT_EQ(stored(atom, CGA_LUTMASK_ADDER_MASK), (STORED{3, 0x80}));
}

// A mask wider than its slot, or a setter handed another atom than the view's, is the caller's
// mistake.
TEST_F(LcellView, AWiderMaskOrAnotherAtomIsAnInternalError) {
  CDB_ATOM_NODE* atom = cell(CDB_ATOM_PELGAR_LCELL_COMB_ENUM, "c");
  CDB_ATOM_NODE* other = cell(CDB_ATOM_PELGAR_LCELL_COMB_ENUM, "d");
  const CDB_LCELL_COMB_VIEW view(atom);
  EXPECT_TRUE(platform::test::internal_error_of([&] { view.set_share_lutmask(atom, CDB_LUTMASK(5, 0), false); }));
  EXPECT_TRUE(platform::test::internal_error_of([&] { view.set_carry_lutmask(atom, CDB_LUTMASK(6, 0), true); }));
  EXPECT_TRUE(platform::test::internal_error_of([&] { view.set_sum_lutmask(other, CDB_LUTMASK(4, 0), false); }));
  EXPECT_EQ(platform::test::internal_error_text([&] { view.set_share_lutmask(atom, CDB_LUTMASK(4, 0), false); }), "");
  EXPECT_EQ(stored(other, CGA_LUTMASK_LUT_MASK), (STORED{99, 0}));
}

// Which output depends on which input, on both logic-cell primitives (seven and eight data
// inputs): combout on the LUT mask's support among dataa..dataf, sumout and cout on cin, sharein
// and the adder mask's support among dataa..datae, shareout on the share mask's support among
// dataa..datad; any other output on nothing.
TEST_F(LcellView, OutputsDependOnTheInputsTheirMasksUse) {
  struct ROW {
    DB_OUTPUT_PORT_TYPE out;
    DB_INPUT_PORT_TYPE in;
    bool depends;
  };
  // LUT mask: dataa xor dataf; adder mask: datab xor datae; share mask: datac xor datad.
  const ROW rows[] = {
      {DB_COMB_OUT, DB_DATA_A, true},     {DB_COMB_OUT, DB_DATA_B, false},   {DB_COMB_OUT, DB_DATA_E, false},
      {DB_COMB_OUT, DB_DATA_F, true},     {DB_COMB_OUT, DB_DATA_G, false},   {DB_COMB_OUT, DB_DATA_H, false},
      {DB_COMB_OUT, DB_CARRY_IN, false},  {DB_COMB_OUT, DB_SHARE_IN, false}, {DB_SUM_OUT, DB_CARRY_IN, true},
      {DB_SUM_OUT, DB_SHARE_IN, true},    {DB_SUM_OUT, DB_DATA_A, false},    {DB_SUM_OUT, DB_DATA_B, true},
      {DB_SUM_OUT, DB_DATA_E, true},      {DB_SUM_OUT, DB_DATA_F, false},    {DB_SUM_OUT, DB_CLOCK, false},
      {DB_CARRY_OUT, DB_CARRY_IN, true},  {DB_CARRY_OUT, DB_SHARE_IN, true}, {DB_CARRY_OUT, DB_DATA_C, false},
      {DB_CARRY_OUT, DB_DATA_E, true},    {DB_SHARE_OUT, DB_DATA_C, true},   {DB_SHARE_OUT, DB_DATA_D, true},
      {DB_SHARE_OUT, DB_DATA_A, false},   {DB_SHARE_OUT, DB_DATA_E, false},  {DB_SHARE_OUT, DB_CARRY_IN, false},
      {DB_SHARE_OUT, DB_SHARE_IN, false}, {DB_REG_OUT, DB_DATA_A, false},    {DB_REG_OUT, DB_CARRY_IN, false},
  };
  for (const CDB_ATOM_TYPE type : {CDB_ATOM_PELGAR_LCELL_COMB_ENUM, CDB_ATOM_DRAVON_LCELL_COMB_ENUM}) {
    CDB_ATOM_NODE* atom = cell(type, "c" + std::to_string(type));
    const CDB_LCELL_COMB_VIEW view(atom);
    ASSERT_TRUE(view);
    view.set_lutmask(atom, CDB_LUTMASK(6, 0x55555555aaaaaaaaull), false);
    view.set_carry_lutmask(atom, CDB_LUTMASK(5, 0x3333cccc), false);
    view.set_share_lutmask(atom, CDB_LUTMASK(4, 0x0ff0), false);
    for (const ROW& row : rows) {
      EXPECT_EQ(view.output_depends_on(row.out, row.in), row.depends)
          << "atom type " << type << ", output " << row.out << ", input " << row.in;
    }
  }
  // A cell without masks depends only on its carry and share inputs (its masks read as GND).
  CDB_ATOM_NODE* bare = cell(CDB_ATOM_PELGAR_LCELL_COMB_ENUM, "bare");
  const CDB_LCELL_COMB_VIEW view(bare);
  EXPECT_FALSE(view.output_depends_on(DB_COMB_OUT, DB_DATA_A));
  EXPECT_FALSE(view.output_depends_on(DB_SUM_OUT, DB_DATA_A));
  EXPECT_TRUE(view.output_depends_on(DB_SUM_OUT, DB_CARRY_IN));
  EXPECT_FALSE(view.output_depends_on(DB_SHARE_OUT, DB_DATA_A));
}

// Reading: a mask the cell does not carry is constant GND at the slot's width; a stored mask wider
// than its slot reads as its low entries; a selection narrower than six inputs is widened first.
TEST_F(LcellView, ReadersSeeEveryMaskAtItsSlotsWidth) {
  CDB_ATOM_NODE* bare = cell(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, "bare");
  const CDB_LCELL_COMB_VIEW empty(bare);
  EXPECT_EQ(empty.get_lutmask(), 0u);
  EXPECT_EQ(empty.get_lutmask_mask().get_num_inputs(), 6u);
  EXPECT_EQ(empty.get_adder_lutmask(true), 0u);
  EXPECT_EQ(empty.get_adder_lutmask_mask().get_num_inputs(), 5u);
  EXPECT_EQ(empty.get_share_lutmask(), 0u);
  EXPECT_EQ(empty.get_share_lutmask_mask().get_num_inputs(), 4u);

  CDB_ATOM_NODE* atom = cell(CDB_ATOM_PELGAR_LCELL_COMB_ENUM, "wide");
  atom->ensure_attrs().set_lutmask(CGA_LUTMASK_ADDER_MASK, 6, 0xffffffff00000001ull);
  atom->ensure_attrs().set_lutmask(CGA_LUTMASK_SHARE_MASK, 5, 0xffff0002u);
  const CDB_LCELL_COMB_VIEW view(atom);
  EXPECT_EQ(view.get_adder_lutmask(true), 0x1u);
  EXPECT_EQ(view.get_adder_lutmask_mask().get_num_inputs(), 5u);
  EXPECT_EQ(view.get_adder_lutmask(false), 0x0000000100000001ull);
  EXPECT_EQ(view.get_share_lutmask(), 0x2u);
  EXPECT_EQ(view.get_share_lutmask_mask().get_num_inputs(), 4u);

  view.set_lutmask(atom, CDB_LUTMASK(6, 0x55555555aaaaaaaaull), false);
  EXPECT_EQ(view.get_lutmask(CDB_LUTMASK(4, 0x000f)), 0x00050005000a000aull);
  EXPECT_EQ(view.get_lutmask(CDB_LUTMASK(6, 0x8000000000000002ull)), 0x0000000000000002ull);
}

// The arithmetic-mask check of Pelgar cells is on unless its switch says otherwise.
TEST(LcellViewSwitch, ThePhysicalArithmeticMaskCheckIsOnByDefault) {
  platform::cfg_clear_override("pelgar_arith_physical_lutmask");
  EXPECT_TRUE(cdb_get_pelgar_arith_physical_lutmask());
  platform::cfg_set_override("pelgar_arith_physical_lutmask", "off");
  EXPECT_FALSE(cdb_get_pelgar_arith_physical_lutmask());
  platform::cfg_set_override("pelgar_arith_physical_lutmask", "on");
  EXPECT_TRUE(cdb_get_pelgar_arith_physical_lutmask());
  platform::cfg_clear_override("pelgar_arith_physical_lutmask");
}

}  // namespace
