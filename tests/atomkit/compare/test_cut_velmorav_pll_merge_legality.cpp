// PLL merge legality: the do-not-merge assignment of the first atom and merging permission on every
// atom, the first atom choosing the rules, differences reported twice with every check, reference
// clocks through equivalent upstream PLLs, rings of cascaded PLLs, the LVDS clock tree, clock types and input clocks of clock buffers,
// and the port hook.

#include "compare_fixture.h"
#include "cut_velmorav_pll_merge_legality.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/gen_helpers.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/catalog/cdb_atom_definitions.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "tests/support/hierarchy_fixtures.h"
#include "tests/support/internal_errors.h"
#include "tests/support/temp_dir.h"

namespace cut_compare_test {
namespace {

class PLL_TEST : public COMPARE_TEST {
 protected:
  CDB_ATOM_NODE* iopll(const std::string& name, CDB_ATOM_TYPE type = CDB_ATOM_DRAVON_IOPLL_ENUM) {
    CDB_ATOM_NODE* pll = m_b.atom(type, name,
                                  {{DB_PLL_REFCLK, 0},
                                   {DB_IOPLL_REFCLK, 0},
                                   {DB_IOPLL_RESET, 0},
                                   {DB_IOPLL_FBCLK, 0}},
                                  {{DB_PLL_OUTCLK, 0}, {DB_IOPLL_LOADEN_OUT, 0}});
    cga()->set_enum_data(pll, CGA_ENUM_COMPENSATION_MODE, CDB_PLL_COMPENSATION_MODE_NORMAL);
    m_b.wire(m_pin, DB_DATA_OUT, pll, DB_PLL_REFCLK);
    platform::test::make_name(m_ns, name);
    return pll;
  }
  CDB_ATOM_NODE* clkbuf(const std::string& name, int clock_type) {
    CDB_ATOM_NODE* buf = m_b.atom(CDB_ATOM_DRAVON_CLKBUF_ENUM, name, {{DB_IN_CLK, 0}}, {{DB_CLOCK_OUT, 0}});
    cga()->set_enum_data(buf, CGA_ENUM_CLOCK_TYPE, clock_type);
    return buf;
  }
  static bool quiet_custom(const CUT_COMPARE_ATOMS& cmp, std::vector<CDB_ATOM_NODE*> atoms) {
    return cmp.are_atoms_equivalent(atoms, CUT_COMPARE_CHECK_CUSTOM, nullptr);
  }

  HDB_NAME_MGR m_mgr;
  HDB_NAMESPACE* m_ns = m_mgr.create_namespace("top");
  platform::HDB_SCOPED_CURRENT_NAME_MGR m_current{&m_mgr};
  CDB_ATOM_NODE* m_pin = m_b.atom(CDB_ATOM_DRAVON_IO_IBUF_ENUM, "pin", {}, {{DB_DATA_OUT, 0}});
  const CUT_VELMORAV_PLL_MERGE_LEGALITY m_legality;
};

TEST_F(PLL_TEST, IdenticalIoPllsMergeUnlessTheFirstCarriesADoNotMergeMark) {
  CDB_ATOM_NODE* a = iopll("a");
  CDB_ATOM_NODE* b = iopll("b");
  CDB_ATOM_NODE* c = iopll("c");
  EXPECT_TRUE(run(m_legality, {a, b, c}).result);
  platform::test::add_assignment(m_ns, ACF_VAR_PLL_DO_NOT_MERGE, "ON", "c");
  // The mark on a later atom is not looked at.
  EXPECT_TRUE(run(m_legality, {a, b, c}).result);
  RUN refused = run(m_legality, {c, a, b});
  EXPECT_FALSE(refused.result);
  EXPECT_TRUE(refused.lines.empty());
  EXPECT_FALSE(quiet(m_legality, {c, a}));
}

TEST_F(PLL_TEST, APelgarIoPllThatForbidsMergingRefusesAtAnyPosition) {
  CDB_ATOM_NODE* a = iopll("a", CDB_ATOM_PELGAR_IOPLL_ENUM);
  CDB_ATOM_NODE* b = iopll("b", CDB_ATOM_PELGAR_IOPLL_ENUM);
  CDB_ATOM_NODE* c = iopll("c", CDB_ATOM_PELGAR_IOPLL_ENUM);
  for (CDB_ATOM_NODE* pll : {a, b, c}) cga()->set_bool_data(pll, CGA_BOOL_MERGING_PERMITTED, true);
  EXPECT_TRUE(quiet(m_legality, {a, b, c}));
  cga()->set_bool_data(c, CGA_BOOL_MERGING_PERMITTED, false);
  EXPECT_FALSE(quiet_custom(m_legality, {a, b, c}));
  EXPECT_FALSE(quiet_custom(m_legality, {c, a}));
  // Dravon IO PLLs are never asked.
  EXPECT_TRUE(quiet(m_legality, {iopll("d"), iopll("e")}));
}

// The custom check applies the rules of the first atom's kind and classifies no other atom.
TEST_F(PLL_TEST, TheFirstAtomChoosesTheRules) {
  CDB_ATOM_NODE* pll = iopll("a");
  CDB_ATOM_NODE* buf = clkbuf("buf", CDB_CLKBUF_CLOCK_TYPE_AUTO);
  CDB_ATOM_NODE* lut = m_b.lut("lut", 1);
  struct CASE {
    const char* what;
    std::vector<CDB_ATOM_NODE*> atoms;
    bool passes;
  } cases[] = {
      // Neither an IO PLL, a reference-clock PLL nor a clock buffer first: passes whatever follows.
      {"a LUT, then an IO PLL", {lut, pll}, true},
      {"a LUT, then a clock buffer", {lut, buf}, true},
      // An IO PLL first: its full comparison finds the buffer of another type.
      {"an IO PLL, then a clock buffer", {pll, buf}, false},
      // A clock buffer first: an IO PLL has no clock type to agree with.
      {"a clock buffer, then an IO PLL", {buf, pll}, false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(quiet_custom(m_legality, c.atoms), c.passes);
  }
  RUN r = run(m_legality, {pll, buf}, CUT_COMPARE_CHECK_CUSTOM);
  ASSERT_FALSE(r.lines.empty());
  EXPECT_EQ(r.lines[0], param_error("atom type"));
  EXPECT_TRUE(run(m_legality, {lut, pll}, CUT_COMPARE_CHECK_CUSTOM).lines.empty());
}

// A transceiver PLL first: the reference-clock inputs of all atoms must be identical (both open, or
// the same source with the same inversion); nothing else is compared.
TEST_F(PLL_TEST, TransceiverPllsNeedIdenticalReferenceClocks) {
  CDB_ATOM_NODE* other_pin = m_b.atom(CDB_ATOM_DRAVON_IO_IBUF_ENUM, "other_pin", {}, {{DB_DATA_OUT, 0}});
  enum SOURCE { OPEN, PIN, PIN_INVERTED, OTHER_PIN, TIED_HIGH };
  struct CASE {
    const char* what;
    SOURCE first, second;
    bool passes;
  };
  const CASE cases[] = {
      {"both open", OPEN, OPEN, true},
      {"the same pin", PIN, PIN, true},
      {"two pins", PIN, OTHER_PIN, false},
      {"the same pin, one inverted", PIN, PIN_INVERTED, false},
      {"the first open, the second driven", OPEN, PIN, false},
      {"the first driven, the second open", PIN, OPEN, false},
      {"both tied high", TIED_HIGH, TIED_HIGH, true},
  };
  int n = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<CDB_ATOM_NODE*> plls;
    for (const SOURCE source : {c.first, c.second}) {
      CDB_ATOM_NODE* pll = m_b.atom(CDB_ATOM_DRAVON_CMU_FPLL_ENUM, "cmu" + std::to_string(n++), {{DB_PLL_REFCLK, 0}},
                                    {{DB_PLL_OUTCLK, 0}});
      // Parameters that differ do not matter to the rule.
      cga()->set_int_data(pll, CGA_INT_NUM_CLK, n);
      if (source == PIN || source == PIN_INVERTED) m_b.wire(m_pin, DB_DATA_OUT, pll, DB_PLL_REFCLK);
      if (source == OTHER_PIN) m_b.wire(other_pin, DB_DATA_OUT, pll, DB_PLL_REFCLK);
      if (source == PIN_INVERTED) pll->get_input_term_by_type(DB_PLL_REFCLK, 0)->set_inverted(true);
      if (source == TIED_HIGH) m_b.vcc(pll, DB_PLL_REFCLK);
      plls.push_back(pll);
    }
    EXPECT_EQ(quiet_custom(m_legality, plls), c.passes);
  }
}

// The base's port checks leave the reset input out; the full IO PLL comparison holds the resets to
// one source, and its gate (the exempt compensation mode) lifts that rule with the others.
TEST_F(PLL_TEST, IoPllResetsMustShareTheirSource) {
  CDB_ATOM_NODE* rst1 = m_b.lut("rst1", 1);
  CDB_ATOM_NODE* rst2 = m_b.lut("rst2", 1);
  struct CASE {
    const char* what;
    CDB_ATOM_NODE* second_reset;
    int compensation;
    bool passes;
  };
  const CASE cases[] = {
      {"the same reset", rst1, CDB_PLL_COMPENSATION_MODE_NORMAL, true},
      {"two resets", rst2, CDB_PLL_COMPENSATION_MODE_NORMAL, false},
      {"two resets, the first in the exempt compensation mode", rst2, CDB_PLL_COMPENSATION_MODE_LVDS, true},
  };
  int n = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    CDB_ATOM_NODE* a = iopll("ra" + std::to_string(n));
    CDB_ATOM_NODE* b = iopll("rb" + std::to_string(n++));
    m_b.wire(rst1, DB_COMB_OUT, a, DB_IOPLL_RESET);
    m_b.wire(c.second_reset, DB_COMB_OUT, b, DB_IOPLL_RESET);
    cga()->set_enum_data(a, CGA_ENUM_COMPENSATION_MODE, c.compensation);
    EXPECT_EQ(quiet_custom(m_legality, {a, b}), c.passes);
  }
}

TEST_F(PLL_TEST, AParameterDifferenceIsReportedTwiceWithEveryCheck) {
  CDB_ATOM_NODE* a = iopll("a");
  CDB_ATOM_NODE* b = iopll("b");
  cga()->set_int_data(a, CGA_INT_NUM_CLK, 1);
  cga()->set_int_data(b, CGA_INT_NUM_CLK, 2);
  const std::vector<std::string> once = {param_error("num_of_clk"), param_info(a, "1"), param_info(b, "2")};
  // The base's parameter check reports it, and the custom check's full comparison once more.
  RUN all = run(m_legality, {a, b});
  EXPECT_FALSE(all.result);
  EXPECT_EQ(all.queued, 2u);
  std::vector<std::string> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(all.lines, twice);
  // The custom check alone runs the full comparison itself and reports it once.
  RUN custom = run(m_legality, {a, b}, CUT_COMPARE_CHECK_CUSTOM);
  EXPECT_FALSE(custom.result);
  EXPECT_EQ(custom.lines, once);
  // Excluded parameters and the compensation mode's exempt value close the gate.
  cga()->set_int_data(b, CGA_INT_NUM_CLK, 1);
  cga()->set_int_data(a, CGA_INT_GLOCKED_COUNTER, 1);
  EXPECT_TRUE(quiet(m_legality, {a, b}));
  cga()->set_int_data(b, CGA_INT_NUM_CLK, 2);
  cga()->set_enum_data(a, CGA_ENUM_COMPENSATION_MODE, CDB_PLL_COMPENSATION_MODE_LVDS);
  EXPECT_TRUE(quiet_custom(m_legality, {a, b}));
}

TEST_F(PLL_TEST, ReferenceClocksThroughEquivalentUpstreamPlls) {
  CDB_ATOM_NODE* up1 = iopll("up1");
  CDB_ATOM_NODE* up2 = iopll("up2");
  CDB_ATOM_NODE* a = iopll("a");
  CDB_ATOM_NODE* b = iopll("b");
  m_b.wire(up1, DB_PLL_OUTCLK, a, DB_IOPLL_REFCLK);
  m_b.wire(up2, DB_PLL_OUTCLK, b, DB_IOPLL_REFCLK);
  EXPECT_TRUE(quiet(m_legality, {a, b}));
  platform::cfg_set_override("cut_disable_refclk_input_merge_with_pll", "on");
  EXPECT_FALSE(quiet(m_legality, {a, b}));
  platform::cfg_clear_override("cut_disable_refclk_input_merge_with_pll");
  // Upstream PLLs that differ make the downstream ones differ.
  cga()->set_int_data(up1, CGA_INT_NUM_CLK, 3);
  EXPECT_FALSE(quiet(m_legality, {a, b}));
  cga()->set_int_data(up2, CGA_INT_NUM_CLK, 3);
  EXPECT_TRUE(quiet(m_legality, {a, b}));
  // Shared reference inputs driven by atoms of different types, or with different inversions, fail
  // without any recursion, also with the full comparison's gate closed (the first atom's exempt
  // compensation mode), where the shared reference rule alone decides.
  CDB_ATOM_NODE* c = iopll("c");
  CDB_ATOM_NODE* d = iopll("d");
  m_b.wire(up1, DB_PLL_OUTCLK, c, DB_PLL_REFCLK);
  EXPECT_FALSE(quiet_custom(m_legality, {c, d}));
  cga()->set_enum_data(c, CGA_ENUM_COMPENSATION_MODE, CDB_PLL_COMPENSATION_MODE_LVDS);
  EXPECT_FALSE(quiet_custom(m_legality, {c, d}));
  CDB_ATOM_NODE* e = iopll("e");
  CDB_ATOM_NODE* f = iopll("f");
  cga()->set_enum_data(e, CGA_ENUM_COMPENSATION_MODE, CDB_PLL_COMPENSATION_MODE_LVDS);
  EXPECT_TRUE(quiet_custom(m_legality, {e, f}));
  NETLIST_BUILDER::in(f, DB_PLL_REFCLK)->set_inverted(true);
  EXPECT_FALSE(quiet_custom(m_legality, {e, f}));
}

TEST_F(PLL_TEST, ARingOfCascadedPllsEnds) {
  CDB_ATOM_NODE* a = iopll("a");
  CDB_ATOM_NODE* b = iopll("b");
  m_b.wire(b, DB_PLL_OUTCLK, a, DB_PLL_REFCLK);
  m_b.wire(a, DB_PLL_OUTCLK, b, DB_PLL_REFCLK);
  m_b.wire(b, DB_PLL_OUTCLK, a, DB_IOPLL_REFCLK);
  m_b.wire(a, DB_PLL_OUTCLK, b, DB_IOPLL_REFCLK);
  EXPECT_FALSE(quiet(m_legality, {a, b}));
}

TEST_F(PLL_TEST, IoPllsFeedingTheLvdsClockTreeMergeOnlyWithoutTheSwitch) {
  CDB_ATOM_NODE* a = iopll("a");
  CDB_ATOM_NODE* b = iopll("b");
  CDB_ATOM_NODE* tree = m_b.atom(CDB_ATOM_LVDS_CLOCK_TREE_265_ENUM, "tree", {{DB_IN_CLK, 0}}, {});
  m_b.wire(b, DB_IOPLL_LOADEN_OUT, tree, DB_IN_CLK);
  EXPECT_TRUE(quiet(m_legality, {a, b}));
  platform::cfg_set_override("cut_disable_iopll_merging_for_lvds", "on");
  EXPECT_FALSE(quiet(m_legality, {a, b}));
  // Only the LVDS clock output counts: a tree fed by another output of a PLL does not refuse.
  CDB_ATOM_NODE* c = iopll("c");
  CDB_ATOM_NODE* d = iopll("d");
  CDB_ATOM_NODE* other_tree = m_b.atom(CDB_ATOM_LVDS_CLOCK_TREE_265_ENUM, "other_tree", {{DB_IN_CLK, 0}}, {});
  m_b.wire(d, DB_PLL_OUTCLK, other_tree, DB_IN_CLK);
  EXPECT_TRUE(quiet(m_legality, {c, d}));
  platform::cfg_clear_override("cut_disable_iopll_merging_for_lvds");
}

struct CLOCK_TYPE_CASE {
  int first;
  int second;
  bool mergeable;
};

TEST_F(PLL_TEST, ClockTypesOfClockBuffers) {
  const CLOCK_TYPE_CASE cases[] = {
      {CDB_CLKBUF_CLOCK_TYPE_AUTO, CDB_CLKBUF_CLOCK_TYPE_GLOBAL, true},
      {CDB_CLKBUF_CLOCK_TYPE_REGIONAL, CDB_CLKBUF_CLOCK_TYPE_AUTO, true},
      {CDB_CLKBUF_CLOCK_TYPE_GLOBAL, CDB_CLKBUF_CLOCK_TYPE_GLOBAL, true},
      {CDB_CLKBUF_CLOCK_TYPE_GLOBAL, CDB_CLKBUF_CLOCK_TYPE_REGIONAL, false},
      {CDB_CLKBUF_CLOCK_TYPE_SIDE, CDB_CLKBUF_CLOCK_TYPE_SIDE, false},
      {CDB_CLKBUF_CLOCK_TYPE_AUTO, CDB_CLKBUF_CLOCK_TYPE_SIDE, false},
  };
  for (const CLOCK_TYPE_CASE& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + "/" + std::to_string(c.second));
    CDB_ATOM_NODE* x = clkbuf("x", c.first);
    CDB_ATOM_NODE* y = clkbuf("y", c.second);
    m_b.wire(m_pin, DB_DATA_OUT, x, DB_IN_CLK);
    m_b.wire(m_pin, DB_DATA_OUT, y, DB_IN_CLK);
    EXPECT_EQ(quiet(m_legality, {x, y}), c.mergeable);
  }
}

TEST_F(PLL_TEST, InputClocksOfClockBuffers) {
  CDB_ATOM_NODE* p1 = iopll("p1");
  CDB_ATOM_NODE* p2 = iopll("p2");
  CDB_ATOM_NODE* x = clkbuf("x", CDB_CLKBUF_CLOCK_TYPE_AUTO);
  CDB_ATOM_NODE* y = clkbuf("y", CDB_CLKBUF_CLOCK_TYPE_AUTO);
  CDB_ATOM_NODE* z = clkbuf("z", CDB_CLKBUF_CLOCK_TYPE_AUTO);
  m_b.wire(p1, DB_PLL_OUTCLK, x, DB_IN_CLK);
  m_b.wire(p2, DB_PLL_OUTCLK, y, DB_IN_CLK);
  // Fed by two equivalent IO PLLs: the answer is theirs.
  EXPECT_TRUE(quiet(m_legality, {x, y}));
  cga()->set_int_data(p1, CGA_INT_NUM_CLK, 1);
  cga()->set_int_data(p2, CGA_INT_NUM_CLK, 9);
  EXPECT_FALSE(quiet(m_legality, {x, y}));
  // One fed by an IO PLL, another by a pin: one error with the infos of both.
  m_b.wire(m_pin, DB_DATA_OUT, z, DB_IN_CLK);
  RUN r = run(m_legality, {x, z}, CUT_COMPARE_CHECK_CUSTOM);
  EXPECT_FALSE(r.result);
  EXPECT_EQ(r.lines, (std::vector<std::string>{"Error (21087): Input port \"inclk\" must be driven by the same source",
                                                source_info(x, p1->get_string_hpath()),
                                                source_info(z, m_pin->get_string_hpath())}));
  // Three buffers whose second and third differ from the first: one error, three infos.
  CDB_ATOM_NODE* w = clkbuf("w", CDB_CLKBUF_CLOCK_TYPE_AUTO);
  m_b.gnd(w, DB_IN_CLK);
  RUN three = run(m_legality, {x, z, w}, CUT_COMPARE_CHECK_CUSTOM);
  EXPECT_EQ(three.queued, 1u);
  EXPECT_EQ(three.lines.size(), 4u);
  EXPECT_EQ(three.lines[3], source_info(w, "gnd"));
}

// The Dravon clock buffer's ports come from its primitive: the port checks walk its input clock and
// its enable, and the hook leaves the input clock to the custom check (which compares the PLLs
// behind the buffers) while an enable driven differently is a port difference.
TEST_F(PLL_TEST, DravonClockBufferPortsAreComparedThroughItsPrimitive) {
  const CDB_ATOM_DEFINITION* def = CDB_ATOM_DEFINITIONS::get_instance()->get_definition(CDB_ATOM_DRAVON_CLKBUF_ENUM);
  ASSERT_TRUE(def != nullptr && def->has_wysiwyg_type());
  EXPECT_STREQ(WYS_INFO::get_string_name(def->get_wysiwyg_type(), 1), "dravon_clkbuf");

  CDB_ATOM_NODE* p1 = iopll("p1");
  CDB_ATOM_NODE* p2 = iopll("p2");
  auto buffer = [&](const std::string& name, CDB_ATOM_NODE* pll) {
    CDB_ATOM_NODE* buf = m_b.atom(CDB_ATOM_DRAVON_CLKBUF_ENUM, name, {{DB_IN_CLK, 0}, {DB_ENA, 0}}, {{DB_CLOCK_OUT, 0}});
    EXPECT_EQ(buf->get_wysiwyg_type(), def->get_wysiwyg_type());
    cga()->set_enum_data(buf, CGA_ENUM_CLOCK_TYPE, CDB_CLKBUF_CLOCK_TYPE_AUTO);
    m_b.wire(pll, DB_PLL_OUTCLK, buf, DB_IN_CLK);
    m_b.wire(m_pin, DB_DATA_OUT, buf, DB_ENA);
    return buf;
  };
  CDB_ATOM_NODE* x = buffer("x", p1);
  CDB_ATOM_NODE* y = buffer("y", p2);
  // Without the hook the two input clocks are two sources.
  const CUT_COMPARE_ATOMS plain;
  RUN base = run(plain, {x, y}, CUT_COMPARE_CHECK_SAME_SOURCE);
  EXPECT_FALSE(base.result);
  EXPECT_EQ(base.lines, (std::vector<std::string>{"Error (21087): Input port \"inclk\" must be driven by the same source",
                                                   source_info(x, p1->get_string_hpath()),
                                                   source_info(y, p2->get_string_hpath())}));
  // With it the buffers merge: the enable is one source and the PLLs behind them are equivalent.
  EXPECT_TRUE(run(m_legality, {x, y}).result);
  EXPECT_TRUE(run(m_legality, {x, y}, CUT_COMPARE_CHECK_SAME_SOURCE).lines.empty());
  m_b.gnd(y, DB_ENA);
  RUN enable = run(m_legality, {x, y}, CUT_COMPARE_CHECK_SAME_SOURCE);
  EXPECT_FALSE(enable.result);
  EXPECT_EQ(enable.lines, (std::vector<std::string>{"Error (21087): Input port \"ena\" must be driven by the same source",
                                                     source_info(x, m_pin->get_string_hpath()), source_info(y, "gnd")}));
  EXPECT_FALSE(quiet(m_legality, {x, y}));

  // With its switch on, the check writes the type's settings file as it is made: its ports with the
  // hook's answers.
  platform::test::SCOPED_TEMP_DIR temp{"korvan_clkbuf_csv"};
  platform::SCOPED_PROJECT_DIR_PATH project(temp.dir().string());
  platform::cfg_set_override("velmorav_pll_merge_legality_enable_output_csv", "on");
  { const CUT_VELMORAV_PLL_MERGE_LEGALITY writes_files; }
  platform::cfg_clear_override("velmorav_pll_merge_legality_enable_output_csv");
  std::string text;
  ASSERT_TRUE(platform::read_file_text(temp.path("merge_legality_dw_clkbuf.csv"), &text));
  const std::string t = "dravon_clkbuf,CDB_ATOM_DRAVON_CLKBUF_ENUM,";
  EXPECT_NE(text.find(t + "consistent source,inclk,inclk,true\n" + t + "same source,inclk,inclk,false\n" + t +
                      "KIC source,inclk,inclk,false\n" + t + "consistent source,ena,ena,true\n" + t +
                      "same source,ena,ena,true\n" + t + "KIC source,ena,ena,true\n"),
            std::string::npos)
      << text;
}

TEST_F(PLL_TEST, PortHookAndSideClockQueries) {
  EXPECT_TRUE(m_legality.is_valid_for_compare(CDB_ATOM_DRAVON_IOPLL_ENUM, DB_IOPLL_RESET, 0,
                                              CUT_COMPARE_CHECK_CONSISTENT_SOURCE));
  EXPECT_FALSE(m_legality.is_valid_for_compare(CDB_ATOM_DRAVON_IOPLL_ENUM, DB_IOPLL_RESET, 0,
                                               CUT_COMPARE_CHECK_SAME_SOURCE));
  EXPECT_FALSE(m_legality.is_valid_for_compare(CDB_ATOM_DRAVON_CLKBUF_ENUM, DB_IN_CLK, 0,
                                               CUT_COMPARE_CHECK_PARTITION_SOURCE));
  EXPECT_TRUE(m_legality.is_valid_for_compare(CDB_ATOM_PELGAR_IOPLL_ENUM, DB_IOPLL_RESET, 0,
                                              CUT_COMPARE_CHECK_SAME_SOURCE));
  if (const auto e = platform::test::internal_error_of([&] {
        m_legality.is_valid_for_compare(CDB_ATOM_DRAVON_IOPLL_ENUM, DB_IOPLL_RESET, 0, CUT_COMPARE_CHECK_ALL);
      })) {
    EXPECT_EQ(e->text(), "Invalid CUT_COMPARE_CHECK_TYPE");
  }
  EXPECT_FALSE(m_legality.is_valid_for_compare(CDB_ATOM_DRAVON_CLKBUF_ENUM, CGA_ENUM_CLOCK_TYPE));
  EXPECT_TRUE(m_legality.is_valid_for_compare(CDB_ATOM_DRAVON_IOPLL_ENUM, CGA_ENUM_CLOCK_TYPE));

  CDB_ATOM_NODE* pll = iopll("p");
  EXPECT_TRUE(m_legality.check_if_output_counter_drives_side_clock(clkbuf("no_counter", 0)));
  EXPECT_FALSE(m_legality.check_if_output_counter_drives_side_clock(pll));
  CDB_ATOM_NODE* side = clkbuf("side", CDB_CLKBUF_CLOCK_TYPE_SIDE);
  m_b.wire(pll, DB_PLL_OUTCLK, side, DB_IN_CLK);
  EXPECT_TRUE(m_legality.check_if_output_counter_drives_side_clock(pll));
  EXPECT_TRUE(m_legality.check_if_any_output_counter_drives_side_clock({iopll("q"), pll}));
  EXPECT_FALSE(m_legality.check_if_any_output_counter_drives_side_clock({}));
  EXPECT_TRUE(m_legality.check_if_output_counter_drives_iterm(NETLIST_BUILDER::in(side, DB_IN_CLK)));
}

}  // namespace
}  // namespace cut_compare_test
