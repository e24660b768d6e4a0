// Tests of logic-cell creation: every family that builds logic cells gets its own primitive, masks
// and connections, and the netlist stays consistent by its own check.
#include "platform/hierarchy/hdb_namespace.h"
#include "tests/atomkit/lcell/test_cut_lcell_fixture.h"
#include "tests/support/hierarchy_fixtures.h"

namespace {

using namespace cut_lc_test;

// Each test builds logic cells through the static creators and reads them back with the query
// functions of the same utility, checking primitive, mask, names and connections. A fresh name
// manager and netlist builder serve each test: instance names come from the manager's namespace,
// while most cells go into the builder's netlist. One test repeats the same five cells for eight
// families, one feeds a table of small truth tables to the general creator, and one expects error
// texts for bad arguments. After successful creations the netlist's own check must still pass;
// after refused ones the netlist must hold no atom.
class CutLcellCreate : public ::testing::Test {
 protected:
  // Must stay above m_ns, whose initializer calls it; members are initialized in declaration
  // order.
  HDB_NAME_MGR m_mgr;
  HDB_NAMESPACE* m_ns = m_mgr.create_namespace("top");
  NETLIST_BUILDER b{"top"};

  HDB_INSTANCE_NAME* name(const std::string& path) { return platform::test::make_name(m_ns, path); }
  // The check writes its finding into the string, which is printed only when the expectation
  // fails.
  void expect_consistent() {
    std::string problem;
    EXPECT_TRUE(b.netlist().verify(&problem)) << problem;
  }
};

// All rows share one netlist, so every atom name carries the row's number, and each cell that
// drives something gets a new flip-flop whose data input is still open.
TEST_F(CutLcellCreate, EveryFamilyGetsItsPrimitive) {
  struct ROW {
    DEV_FAMILY_ENUM family;
    CDB_ATOM_TYPE type;
  };
  // Two primitives cover the eight families: the first two rows share one, the other six share the
  // other.
  const ROW rows[] = {
      {DEV_FAMILY_DRAVON, CDB_ATOM_DRAVON_LCELL_COMB_ENUM}, {DEV_FAMILY_TAVIK10GX, CDB_ATOM_DRAVON_LCELL_COMB_ENUM},
      {DEV_FAMILY_PELGAR, CDB_ATOM_PELGAR_LCELL_COMB_ENUM}, {DEV_FAMILY_HALVRIN, CDB_ATOM_PELGAR_LCELL_COMB_ENUM},
      {DEV_FAMILY_YULDRIN, CDB_ATOM_PELGAR_LCELL_COMB_ENUM}, {DEV_FAMILY_HALVRIN_SX, CDB_ATOM_PELGAR_LCELL_COMB_ENUM},
      {DEV_FAMILY_HALVRIN_DX, CDB_ATOM_PELGAR_LCELL_COMB_ENUM}, {DEV_FAMILY_HALVRIN_RK, CDB_ATOM_PELGAR_LCELL_COMB_ENUM},
  };
  // The source of the wire and the inverter in every row, so its fan-out keeps growing through the
  // loop.
  CDB_ATOM_NODE* src = b.ff("src");
  int n = 0;
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.family);
    const std::string tag = std::to_string(n++);
    CDB_ATOM_NODE* dst = b.ff("dst" + tag);
    // The creator connects the output itself: the input passed in must afterwards name the new
    // cell's combout as its source. Cell and output share one name.
    CDB_ATOM_NODE* vcc = CUT_LCELL_UTIL::create_vcc_lcell_atom(row.family, name("vcc" + tag), nullptr,
                                                              in(dst, DB_DATA_IN), &b.netlist());
    EXPECT_EQ(vcc->get_atom_type(), row.type);
    EXPECT_EQ(vcc->get_parent_netlist(), &b.netlist());
    EXPECT_EQ(vcc->get_name(), "vcc" + tag);
    EXPECT_EQ(out(vcc, DB_COMB_OUT)->get_name(), "vcc" + tag);
    EXPECT_EQ(in(dst, DB_DATA_IN)->get_source(), out(vcc, DB_COMB_OUT));
    // With every mask bit set the output is 1 whatever the inputs are, so the cell needs no
    // connected input.
    EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask(vcc), ~0ull);

    // A null fan-out is accepted. The netlist then has to come from the last argument, and the
    // output stays without a load.
    CDB_ATOM_NODE* gnd = CUT_LCELL_UTIL::create_gnd_lcell_atom(row.family, name("gnd" + tag), nullptr, nullptr,
                                                              &b.netlist());
    EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask(gnd), 0u);
    EXPECT_EQ(out(gnd, DB_COMB_OUT)->fanout_count(), 0u);

    CDB_ATOM_NODE* dst_w = b.ff("dst_w" + tag);
    CDB_ATOM_NODE* wire = CUT_LCELL_UTIL::create_wire_lcell_atom(row.family, name("w" + tag), nullptr,
                                                                out(src, DB_REG_OUT), in(dst_w, DB_DATA_IN),
                                                                &b.netlist());
    // Bit i of the mask is the output for input index i, and dataa is bit 0 of that index. Odd
    // indexes are set, so index 1 (a = 1) gives 1 and index 2 (only b = 1) gives 0: the output
    // follows dataa.
    EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask(wire), 0xAAAAAAAAAAAAAAAAull);
    EXPECT_EQ(in(wire, DB_DATA_A)->get_source(), out(src, DB_REG_OUT));
    EXPECT_EQ(CUT_LCELL_UTIL::get_wire_lut_iterm(wire), in(wire, DB_DATA_A));

    CDB_ATOM_NODE* dst_i = b.ff("dst_i" + tag);
    CDB_ATOM_NODE* inv = CUT_LCELL_UTIL::create_inverter_lcell_atom(row.family, name("i" + tag), nullptr,
                                                                   out(src, DB_REG_OUT), in(dst_i, DB_DATA_IN),
                                                                   &b.netlist());
    // The complement of the wire mask: even indexes are set, so the output is 1 exactly when dataa
    // is 0.
    EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask(inv), 0x5555555555555555ull);
    EXPECT_EQ(CUT_LCELL_UTIL::get_inverter_lut_iterm(inv), in(inv, DB_DATA_A));

    CDB_ATOM_NODE* dst_s = b.ff("dst_s" + tag);
    // Two inputs and table 0x8, binary 1000, so only index 3 (a = b = 1) gives 1. The four table
    // bits are repeated 16 times to fill the 64-bit mask, which leaves the function independent of
    // the higher inputs. No netlist is passed here.
    CDB_ATOM_NODE* spec = CUT_LCELL_UTIL::create_specified_lcell_atom(row.family, name("s" + tag), nullptr, 2, 0x8,
                                                                     false, in(dst_s, DB_DATA_IN));
    EXPECT_EQ(spec->get_parent_netlist(), &b.netlist());  // the netlist of the term it drives
    EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask(spec), 0x8888888888888888ull);
    // Only the inputs the table uses get terms: two inputs make dataa and datab, and datac is
    // absent.
    EXPECT_NE(spec->get_input_term_by_type(DB_DATA_B), nullptr);
    EXPECT_EQ(spec->get_input_term_by_type(DB_DATA_C), nullptr);
    // Checked inside the loop, so that a broken netlist is reported under the family that broke
    // it.
    expect_consistent();
  }
}

// Traces how input count, table and inversion become the 64-bit mask, then where a cell goes that
// has neither a load nor a netlist.
TEST_F(CutLcellCreate, SpecifiedCells) {
  struct ROW {
    unsigned inputs;
    // Only the low 2^inputs bits count: one bit for no inputs, all 64 for six.
    uint64_t table;
    // Complements the inputs, not the output. For 0x8 that gives 0x1, set only at index 0;
    // complementing the output would give 0x7.
    bool invert;
    uint64_t mask;
  };
  const ROW rows[] = {
      {2, 0x8, false, 0x8888888888888888ull},
      {0, 0x1, false, ~0ull},
      {0, 0x0, false, 0},
      {1, 0x2, true, 0x5555555555555555ull},       // dataa inverted: !a
      {2, 0x8, true, 0x1111111111111111ull},       // !a & !b
      {3, 0xFF80, false, 0x8080808080808080ull},   // bits above the table are ignored
      {6, 0x8000000000000000ull, false, 0x8000000000000000ull},
  };
  int n = 0;
  for (const ROW& row : rows) {
    SCOPED_TRACE(n);
    CDB_ATOM_NODE* dst = b.ff("dst" + std::to_string(n));
    // The increment sits in the name argument, after the flip-flop was named, so both names carry
    // the same number.
    CDB_ATOM_NODE* atom = CUT_LCELL_UTIL::create_specified_lcell_atom(
        DEV_FAMILY_PELGAR, name("s" + std::to_string(n++)), nullptr, row.inputs, row.table, row.invert,
        in(dst, DB_DATA_IN));
    EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask(atom), row.mask);
  }
  // Without a fan-out or a netlist the cell lives in a netlist of its own, consistent too.
  CDB_ATOM_NODE* alone =
      CUT_LCELL_UTIL::create_specified_lcell_atom(DEV_FAMILY_DRAVON, name("alone"), nullptr, 1, 0x2, false, nullptr);
  EXPECT_NE(alone->get_parent_netlist(), &b.netlist());
  std::string problem;
  // This netlist needs a check of its own, because expect_consistent looks only at the builder's.
  EXPECT_TRUE(alone->get_parent_netlist()->verify(&problem)) << problem;
  expect_consistent();
}

// Adds no atom through the builder, unlike the other tests; the final check for an empty netlist
// depends on that.
TEST_F(CutLcellCreate, RefusedRequests) {
  const std::string unsupported = "CUT_LCELL_UTIL::create_***_lcell_atom(..) was called for an unsupported family";
  // The whole unsupported range is tried, through a creator that is given a netlist and one that
  // is not. The other arguments are acceptable, so the family alone causes the refusal.
  for (int family = 45; family <= 49; ++family) {
    EXPECT_EQ(internal_error_text([&] {
                CUT_LCELL_UTIL::create_gnd_lcell_atom(static_cast<DEV_FAMILY_ENUM>(family), name("x"), nullptr,
                                                      nullptr, &b.netlist());
              }),
              unsupported);
    EXPECT_EQ(internal_error_text([&] {
                CUT_LCELL_UTIL::create_specified_lcell_atom(static_cast<DEV_FAMILY_ENUM>(family), name("x"), nullptr,
                                                            1, 0, false, nullptr);
              }),
              unsupported);
  }
  // This family counts as supported, so it gets past the first check and fails with another text,
  // the same one the mask-width query gives for it.
  EXPECT_EQ(internal_error_text([&] {
              CUT_LCELL_UTIL::create_wire_lcell_atom(DEV_FAMILY_ARDEN, name("x"), nullptr, nullptr, nullptr,
                                                     &b.netlist());
            }),
            "Unexpected family encountered");
  EXPECT_EQ(internal_error_text([&] {
              CUT_LCELL_UTIL::create_vcc_lcell_atom(DEV_FAMILY_PELGAR, nullptr, nullptr, nullptr, &b.netlist());
            }),
            "CUT_LCELL_UTIL::create_***_lcell_atom(..) was passed a null instance name pointer");
  // Seven is the first count refused; six inputs already fill the 64-bit mask.
  EXPECT_EQ(internal_error_text([&] {
              CUT_LCELL_UTIL::create_specified_lcell_atom(DEV_FAMILY_PELGAR, name("x"), nullptr, 7, 0, false,
                                                          nullptr, &b.netlist());
            }),
            "CUT_LCELL_UTIL::create_specified_lcell_atom(..) passed an invalid value for number of LUT inputs");
  // Nothing half-built was left behind.
  EXPECT_TRUE(b.netlist().raw_nodes().empty());
}

}  // namespace
