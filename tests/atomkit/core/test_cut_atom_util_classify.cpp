// Tests of CUT_ATOM_UTIL classification: placement rules by basic type, hierarchy, periphery
// registers, register marks, latches, simple and co-placed registers.
#include "platform/netlist/a2c_interface.h"
#include "tests/atomkit/core/test_cut_atom_util_fixture.h"

namespace {

using namespace cut_au_test;

// Checks how atoms are classified: core or periphery, hierarchy, register marks, latches, simple
// and co-placed registers. Several tests walk a table of expected answers over atoms made by a
// netlist builder. The answers draw on different sources: the basic type for placement, the mode
// for marks and periphery registers, boolean family data for latches and atom metadata for
// co-placement. Whether the fitter may place an atom depends on several of these, so that query is
// tested next to the hierarchy, mark and co-placement checks. The metadata lives in a global
// instance, which the test using it creates and destroys itself.
TEST(CutAtomUtilClassify, PlacementByBasicType) {
  // The columns depend on each other: must_core implies can_core and rules out the periphery,
  // must_periphery does the reverse, and a hierarchical type has no placement at all. Type 31 can
  // go to either side, so both "must" columns are false.
  struct ROW {
    int basic;
    bool must_core, can_core, can_periphery, must_periphery, hierarchical;
  };
  const ROW rows[] = {
      {29, true, true, false, false, false},    {36, true, true, false, false, false},
      {232, true, true, false, false, false},   {31, false, true, true, false, false},
      {10009, false, true, true, false, false}, {2, false, false, false, false, true},
      {229, false, false, false, false, true},  {0, false, false, true, true, false},
      {203, false, false, true, true, false},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.basic);
    // The rows hold raw enum numbers, so renumbering the basic types breaks this table even when
    // the placement rules stay the same.
    const auto basic = static_cast<CDB_ATOM_BASIC_TYPE>(row.basic);
    EXPECT_EQ(CUT_ATOM_UTIL::must_be_in_core(basic), row.must_core);
    EXPECT_EQ(CUT_ATOM_UTIL::can_be_in_core(basic), row.can_core);
    EXPECT_EQ(CUT_ATOM_UTIL::can_be_in_periphery(basic), row.can_periphery);
    EXPECT_EQ(CUT_ATOM_UTIL::must_be_in_periphery(basic), row.must_periphery);
    EXPECT_EQ(CUT_ATOM_UTIL::is_hierarchical(basic), row.hierarchical);
  }
}

TEST(CutAtomUtilClassify, NodeFormsUseTheAtom) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* lut = b.lut("lut", 1);
  CDB_ATOM_NODE* ff = b.ff("ff");
  CDB_ATOM_BLACKBOX* box = b.box("box", {{DB_DATA_A, 0}}, {});
  NETLIST_BUILDER child = b.child(box, "child");
  // The node for the box's port DB_DATA_A on the inner side, fetched after the child netlist has
  // been made. It is expected to count as hierarchical, like the box itself.
  CDB_ATOM_NODE* port = NETLIST_BUILDER::inside(box, DB_DATA_A)->get_my_node();

  EXPECT_TRUE(CUT_ATOM_UTIL::must_be_in_core(lut));
  EXPECT_TRUE(CUT_ATOM_UTIL::can_be_in_periphery(ff));
  // A plain register is free to go to either side: it can be in the periphery but is not bound to
  // it.
  EXPECT_FALSE(CUT_ATOM_UTIL::must_be_in_periphery(ff));
  EXPECT_TRUE(CUT_ATOM_UTIL::is_hierarchical(box));
  EXPECT_TRUE(CUT_ATOM_UTIL::is_hierarchical(port));
  EXPECT_FALSE(CUT_ATOM_UTIL::is_hierarchical(ff));
  EXPECT_FALSE(CUT_ATOM_UTIL::is_placeable_by_fitter(box));
  EXPECT_FALSE(CUT_ATOM_UTIL::is_placeable_by_fitter(port));
}

TEST(CutAtomUtilClassify, ModesAndMarks) {
  // At most one of the expected flags is set in a row, since a mode gives either a periphery
  // direction or a single mark.
  struct ROW {
    const char* mode;
    bool modal;
    CDB_ATOM_BASIC_TYPE basic;
    bool in, out, zelo, hle, lab, lut, mlab;
  };
  const ROW rows[] = {
      {"IO_IN_FF", true, CDB_ATOM_FF_ENUM, true, false, false, false, false, false, false},
      {"IO_RESYNC_FF", true, CDB_ATOM_FF_ENUM, true, false, false, false, false, false, false},
      {"IO_OUT_FF", true, CDB_ATOM_FF_ENUM, false, true, false, false, false, false, false},
      {"IO_OE_FF", true, CDB_ATOM_FF_ENUM, false, true, false, false, false, false, false},
      {"IO_OCT_FF", true, CDB_ATOM_FF_ENUM, false, true, false, false, false, false, false},
      {"IO_FOURTH_OUT_FF", true, CDB_ATOM_FF_ENUM, false, true, false, false, false, false, false},
      // Not modal: no periphery register, whatever the mode.
      {"IO_IN_FF", false, CDB_ATOM_FF_ENUM, false, false, false, false, false, false, false},
      {"ZELO", true, CDB_ATOM_FF_ENUM, false, false, true, false, false, false, false},
      {"HLE", true, CDB_ATOM_FF_ENUM, false, false, false, true, false, false, false},
      {"LAB", true, CDB_ATOM_FF_ENUM, false, false, false, false, true, false, false},
      {"LUT_FF", true, CDB_ATOM_FF_ENUM, false, false, false, false, false, true, false},
      {"MLAB", true, CDB_ATOM_FF_ENUM, false, false, false, false, false, false, true},
      // The mark needs the basic type FF too.
      {"ZELO", true, CDB_ATOM_BASIC_GENERIC, false, false, false, false, false, false, false},
      {"", true, CDB_ATOM_FF_ENUM, false, false, false, false, false, false, false},
  };
  NETLIST_BUILDER b("top");
  int n = 0;
  for (const ROW& row : rows) {
    SCOPED_TRACE(std::string(row.mode) + (row.modal ? " modal" : " plain"));
    // The rows share one netlist, so the counter gives each register a name of its own.
    CDB_ATOM_NODE* ff = mode_ff(b, "ff" + std::to_string(n++), row.mode, row.modal, row.basic);
    EXPECT_EQ(CUT_ATOM_UTIL::is_periphery_input_ff(ff), row.in);
    EXPECT_EQ(CUT_ATOM_UTIL::is_periphery_output_ff(ff), row.out);
    // The general query is the union of the two directions: IO_OE_FF, for example, is an output
    // register and hence a periphery register.
    EXPECT_EQ(CUT_ATOM_UTIL::is_periphery_ff(ff), row.in || row.out);
    EXPECT_EQ(CUT_ATOM_UTIL::is_zelo_marked_reg(ff), row.zelo);
    EXPECT_EQ(CUT_ATOM_UTIL::is_hle_marked_reg(ff), row.hle);
    EXPECT_EQ(CUT_ATOM_UTIL::is_lab_marked_reg(ff), row.lab);
    EXPECT_EQ(CUT_ATOM_UTIL::is_lut_marked_reg(ff), row.lut);
    EXPECT_EQ(CUT_ATOM_UTIL::is_mlab_marked_reg(ff), row.mlab);
  }
  // Null is answered with false here, unlike in is_a_latch, which raises an internal error.
  EXPECT_FALSE(CUT_ATOM_UTIL::is_zelo_marked_reg(nullptr));
  EXPECT_FALSE(CUT_ATOM_UTIL::is_periphery_ff(b.ff("static_ff")));
}

TEST(CutAtomUtilClassify, ZeloPlaceCheckAndFitterPlacement) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* zelo = mode_ff(b, "zelo", "ZELO");
  CDB_ATOM_NODE* plain = b.ff("plain");
  // The flag states which placement the register must have: false matches an unplaced one, true a
  // placed one. Setting a location below therefore swaps both answers.
  EXPECT_TRUE(CUT_ATOM_UTIL::is_zelo_marked_reg_with_place_check(zelo, false));
  EXPECT_FALSE(CUT_ATOM_UTIL::is_zelo_marked_reg_with_place_check(zelo, true));
  zelo->set_location(DEV_ELEMENT_FF, 3);
  EXPECT_TRUE(CUT_ATOM_UTIL::is_zelo_marked_reg_with_place_check(zelo, true));
  EXPECT_FALSE(CUT_ATOM_UTIL::is_zelo_marked_reg_with_place_check(zelo, false));

  // Without an instance there is no metadata to read, and a register then counts as not co-placed.
  // One left over from elsewhere would void that case, so the test stops here.
  ASSERT_EQ(A2C_INTERFACE::get_instance(), nullptr);
  EXPECT_TRUE(CUT_ATOM_UTIL::is_placeable_by_fitter(plain));
  // The ZELO register has a location by now, so this covers one that is both marked and placed.
  EXPECT_FALSE(CUT_ATOM_UTIL::is_placeable_by_fitter(zelo));
  EXPECT_FALSE(CUT_ATOM_UTIL::is_coplaced_reg(plain));

  A2C_INTERFACE* a2c = A2C_INTERFACE::create_instance();
  // This metadata alone makes the plain register co-placed and turns its fitter answer from true,
  // seen above, to false.
  a2c->set_atom_metadata(*plain, KSYM::use(KSYM::use_namespace("ATOM_METADATA"), "FF_QFB"),
                         KSYM::use(KSYM::use_namespace("ATOM_METADATA"), "TRUE"));
  EXPECT_TRUE(CUT_ATOM_UTIL::is_coplaced_reg(plain));
  EXPECT_FALSE(CUT_ATOM_UTIL::is_placeable_by_fitter(plain));
  EXPECT_FALSE(CUT_ATOM_UTIL::is_coplaced_reg(nullptr));
  // The instance is global; left alive, it would fail the null assertion above when the test is
  // repeated in one process.
  A2C_INTERFACE::destroy_instance();
}

TEST(CutAtomUtilClassify, Latches) {
  platform::CGA_SCOPED_FAMILY family(52);
  // The mark follows is_latch alone, while a real latch needs has_info as well: {-1, 1} is marked
  // but no latch, {1, 1} is both.
  struct ROW {
    int has_info;  // -1 undefined
    int is_latch;
    bool marked, latch;
  };
  const ROW rows[] = {
      {-1, -1, false, false}, {-1, 1, true, false}, {1, 1, true, true},
      {1, 0, false, false},   {0, 1, true, false},
  };
  NETLIST_BUILDER b("top");
  int n = 0;
  for (const ROW& row : rows) {
    SCOPED_TRACE(n);
    CDB_ATOM_NODE* ff = b.ff("ff" + std::to_string(n++));
    // A negative value skips the call and leaves the data undefined. Undefined and false has_info
    // give the same answers, as rows {-1, 1} and {0, 1} show.
    if (row.has_info >= 0) family.get()->set_bool_data(ff, CGA_BOOL_HAS_LATCH_INFO, row.has_info == 1);
    if (row.is_latch >= 0) family.get()->set_bool_data(ff, CGA_BOOL_IS_LATCH, row.is_latch == 1);
    EXPECT_EQ(CUT_ATOM_UTIL::is_latch_marked_reg(ff), row.marked);
    EXPECT_EQ(CUT_ATOM_UTIL::is_latch_marked_reg_with_place_check(ff, false), row.marked);
    // None of these registers has a location, so asking for a placed one fails even when the mark
    // is set.
    EXPECT_FALSE(CUT_ATOM_UTIL::is_latch_marked_reg_with_place_check(ff, true));
    EXPECT_EQ(CUT_ATOM_UTIL::is_a_latch(ff), row.latch);
  }
  // Only registers carry the mark.
  CDB_ATOM_NODE* lut = b.lut("lut", 1);
  family.get()->set_bool_data(lut, CGA_BOOL_IS_LATCH, true);
  EXPECT_FALSE(CUT_ATOM_UTIL::is_latch_marked_reg(lut));
  EXPECT_FALSE(CUT_ATOM_UTIL::is_latch_marked_reg(nullptr));
  EXPECT_EQ(internal_error_text([] { CUT_ATOM_UTIL::is_a_latch(nullptr); }), "atom");
}

TEST(CutAtomUtilClassify, SimpleRegisterSetsOutputsAlways) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* ff = b.ff("ff");
  CDB_ATOM_NODE* vio = b.ff("vio");
  // This bit is the one difference between vio and ff, and it is enough to make the register not
  // simple.
  vio->set_bit(CDB_ATOM_BITS_VIRTUAL_IO);
  CDB_ATOM_NODE* lut = b.lut("lut", 1);
  const struct {
    CDB_ATOM_NODE* atom;
    bool simple;
  } rows[] = {{ff, true}, {vio, false}, {lut, false}};
  for (const auto& row : rows) {
    // Starts as true so that the false expected below proves the call wrote it, also for atoms
    // that are not simple.
    bool special = true;
    KSYM_SCOPED_SYMBOL<DB_INPUT_PORT_TYPE_NAMESPACE> port;
    EXPECT_EQ(CUT_ATOM_UTIL::is_simple_register(row.atom, &special, &port), row.simple);
    EXPECT_FALSE(special);
    EXPECT_STREQ(port.cname(), "DB_DATA_IN");
  }
  // Both outputs are optional, but the atom is not.
  EXPECT_TRUE(CUT_ATOM_UTIL::is_simple_register(ff, nullptr, nullptr));
  EXPECT_EQ(internal_error_text([] { CUT_ATOM_UTIL::is_simple_register(nullptr, nullptr, nullptr); }), "ff");
}

}  // namespace
