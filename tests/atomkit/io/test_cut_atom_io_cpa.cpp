// Atom sets of clock-path analysis: core end points through logic cells (rings included), RAM/DSP
// transfers with and without the switch, the end points only the forward walk collects, the tile
// controllers and lanes of a reference-clock cascade, and SERDES atoms of an IOPLL.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "atomkit/io/cut_atom_io_internal.h"
#include "platform/base/ktl_containers.h"
#include "platform/messages/msg_sink.h"
#include "tests/atomkit/io/test_cut_atom_io_fixture.h"

namespace {

using namespace cut_io_test;

// Plain cast with no range check, which lets the tables and calls below give atom types as bare
// numbers.
CDB_ATOM_TYPE type(int value) {
  return static_cast<CDB_ATOM_TYPE>(value);
}

// A small netlist of typed atoms, each with inputs 12, 13 and output 9 (plus the ports given).
struct CPA_NET {
  // Each net has its own builder, so a test that makes a new net per loop pass starts with no
  // atoms or wires of the pass before.
  NETLIST_BUILDER b{"top"};
  // Both lists are taken by value because the common ports are put in front of the given ones.
  // With out = {{oport(17142), 0}} the atom ends up with outputs 9 and 17142, both at index 0.
  CDB_ATOM_NODE* make(int t, const std::string& name, std::vector<CDB_IPORT_SLOT> in = {},
                      std::vector<CDB_OPORT_SLOT> out = {}) {
    in.insert(in.begin(), {{iport(12), 0}, {iport(13), 0}});
    out.insert(out.begin(), {oport(9), 0});
    return b.atom(type(t), name, in, out);
  }
  // By default output 9 drives input 12. An atom that needs a second driver takes it on input 13,
  // as l1 does in the ring test.
  void wire(CDB_ATOM_NODE* from, CDB_ATOM_NODE* to, int in_port = 12, int out_port = 9) {
    b.wire(from, oport(out_port), to, iport(in_port));
  }
};

// A hash set gives no order to rely on, so the path names are sorted before they are compared with
// a list written in alphabetical order.
std::vector<std::string> names(const KTL_HASH_SET_LITE<CDB_ATOM_NODE*>& set) {
  std::vector<std::string> out;
  for (CDB_ATOM_NODE* atom : set) out.push_back(atom->get_string_hpath());
  std::sort(out.begin(), out.end());
  return out;
}

// Forwards the walk goes from seed through l1 and l2 to reg and directly to fwd_only; backwards it
// looks at the two drivers of seed. One set gathers the results of both directions.
TEST(CutAtomIoCpa, CoreEndPointsThroughLogicCellsAndRings) {
  CPA_NET n;
  CDB_ATOM_NODE* seed = n.make(88, "seed");
  CDB_ATOM_NODE* l1 = n.make(45, "l1");
  CDB_ATOM_NODE* l2 = n.make(45, "l2");
  CDB_ATOM_NODE* reg = n.make(46, "reg");
  CDB_ATOM_NODE* fwd_only = n.make(74, "fwd_only");
  CDB_ATOM_NODE* upstream = n.make(73, "upstream");
  CDB_ATOM_NODE* back_only_type = n.make(75, "drives_seed");
  CDB_ATOM_NODE* other = n.make(88, "other");
  n.wire(seed, l1);
  n.wire(l1, l2);
  // Input 12 of l1 already belongs to seed, so the ring closes on input 13. A walk that forgot
  // which logic cells it had seen would go l1, l2, l1 and so on without end.
  n.wire(l2, l1, 13);  // a ring of logic cells
  n.wire(l2, reg);
  n.wire(seed, fwd_only);
  // A load of the seed's own type is no end point, so it must be missing from the expected names.
  n.wire(seed, other);
  n.wire(upstream, seed, 12);
  n.wire(back_only_type, seed, 13);

  KTL_HASH_SET_LITE<CDB_ATOM_NODE*> set;
  platform::MSG_CAPTURE capture;
  EXPECT_TRUE(CUT_ATOM_IO::add_core_atoms_for_cpa_analysis({seed}, set));
  // The register behind the ring and the type-74 fan-out (forward), the type-73 driver (backward);
  // the type-75 driver is not collected backwards, logic cells never.
  EXPECT_EQ(names(set), (std::vector<std::string>{"fwd_only", "reg", "upstream"}));
  EXPECT_TRUE(capture.messages().empty());

  KTL_HASH_SET_LITE<CDB_ATOM_NODE*> none;
  // Having no seeds counts as success: the call returns true and the set stays empty.
  EXPECT_TRUE(CUT_ATOM_IO::add_core_atoms_for_cpa_analysis({}, none));
  EXPECT_TRUE(none.empty());
}

TEST(CutAtomIoCpa, EndPointTypesOfEachWalk) {
  // forward tells whether an atom of this type is collected when seed drives it, backward whether
  // it is collected when it drives seed. Types 74 to 78 differ between the two; 79 and 88 are
  // collected in neither.
  struct ROW {
    int type;
    bool forward;
    bool backward;
  };
  const ROW rows[] = {
      {46, true, true},  {47, true, true},  {48, true, true},  {49, true, true},   {50, true, true},
      {51, true, true},  {54, true, true},  {73, true, true},  {74, true, false},  {75, true, false},
      {76, true, false}, {77, true, false}, {78, true, false}, {79, false, false}, {88, false, false},
      {52, true, true},  {53, true, true},  {57, true, true},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.type);
    for (bool forward : {true, false}) {
      CPA_NET n;
      CDB_ATOM_NODE* seed = n.make(88, "seed");
      CDB_ATOM_NODE* end = n.make(row.type, "end");
      // Both branches are void calls, so the expression merely picks the direction of the single
      // wire. With one neighbour on seed, a result can come from just one of the two walks.
      forward ? n.wire(seed, end) : n.wire(end, seed);
      KTL_HASH_SET_LITE<CDB_ATOM_NODE*> set;
      platform::MSG_CAPTURE capture;
      // These types make the call return false and give one message, yet the row still expects
      // them in the set. A false result therefore does not mean that nothing was collected.
      const bool ram_or_dsp = row.type == 52 || row.type == 53 || row.type == 57;
      EXPECT_EQ(CUT_ATOM_IO::add_core_atoms_for_cpa_analysis({seed}, set), !ram_or_dsp);
      EXPECT_EQ(capture.messages().size(), ram_or_dsp ? 1u : 0u);
      EXPECT_EQ(set.contains(end), forward ? row.forward : row.backward);
    }
  }
}

TEST(CutAtomIoCpa, RamAndDspTransfersAreErrorsUnlessAllowed) {
  // through_lcell puts a logic cell between seed and the RAM, allow is the switch handed to the
  // collection, and backward lets the RAM drive instead of being driven.
  struct ROW {
    bool through_lcell;
    bool allow;
    bool backward;
  };
  for (const ROW row : {ROW{false, false, false}, ROW{true, false, false}, ROW{false, true, false},
                        ROW{true, true, false}, ROW{false, false, true}}) {
    SCOPED_TRACE(testing::Message() << row.through_lcell << row.allow << row.backward);
    CPA_NET n;
    CDB_ATOM_NODE* seed = n.make(88, "seed");
    CDB_ATOM_NODE* ram = n.make(53, "ram");
    // standing is the atom the RAM is wired to: seed itself, or the logic cell once one is put
    // between them. The wiring below then needs no separate branch for the logic cell.
    CDB_ATOM_NODE* standing = seed;
    if (row.through_lcell) {
      standing = n.make(45, "lc");
      n.wire(seed, standing);
    }
    if (row.backward) {
      n.wire(ram, standing);
    } else {
      n.wire(standing, ram);
    }
    KTL_HASH_SET_LITE<CDB_ATOM_NODE*> set;
    platform::MSG_CAPTURE capture;
    // The result follows the switch, while the RAM is collected either way. The switch thus
    // decides about the error, not about the contents of the set.
    EXPECT_EQ(platform::cut_io::collect_core_atoms_for_cpa({seed}, set, row.allow), row.allow);
    EXPECT_EQ(names(set), std::vector<std::string>{"ram"});
    if (row.allow) {
      EXPECT_TRUE(capture.messages().empty());
      continue;
    }
    ASSERT_EQ(capture.messages().size(), 1u);
    // The two messages name different atoms. Through a logic cell, 19433 names the RAM and that
    // cell but not seed; on a direct connection, 19432 names seed and the RAM.
    if (row.through_lcell) {
      EXPECT_EQ(capture.messages()[0].id, 19433u);
      EXPECT_EQ(
          capture.messages()[0].text,
          "Transfer between periphery and DSP or RAM (ram) through logic cell (lc) will make timing transfer "
          "impossible.");
    } else {
      EXPECT_EQ(capture.messages()[0].id, 19432u);
      EXPECT_EQ(
          capture.messages()[0].text,
          "Transfer between periphery (seed) and DSP or RAM (ram) will make timing transfer impossible.");
    }
  }
}

TEST(CutAtomIoCpa, ExcludedOutputsAreNotFollowedForwards) {
  // 0 is the control case: the usage of output 9 is left alone and reg is found. The next three
  // values mark output 9 with a usage that stops the walk, and -1 leaves through the core_clk_out
  // port instead.
  for (int usage : {0, 15210, 21176, 17211, -1}) {
    SCOPED_TRACE(usage);
    CPA_NET n;
    DB_OUTPUT_PORT_TYPE core_clk{};
    // The port is looked up by its name. The assertion ends the test if the name is unknown, since
    // the -1 case would otherwise be wired from a zero port type.
    ASSERT_TRUE(dsym_string_to_enum("core_clk_out", &core_clk));
    CDB_ATOM_NODE* seed = n.make(88, "seed", {}, {{core_clk, 0}});
    CDB_ATOM_NODE* reg = n.make(46, "reg");
    if (usage == -1) {
      n.b.wire(seed, core_clk, reg, iport(12));
    } else {
      n.wire(seed, reg);
      // The wire still leaves from output 9; just the usage on that output changes. The exclusion
      // must therefore look at the usage as well as at the port type.
      if (usage != 0) NETLIST_BUILDER::out(seed, oport(9))->set_usage(oport(usage));
    }
    KTL_HASH_SET_LITE<CDB_ATOM_NODE*> set;
    EXPECT_TRUE(CUT_ATOM_IO::add_core_atoms_for_cpa_analysis({seed}, set));
    // An excluded output is no error: the call above still returns true, and the set simply stays
    // empty.
    EXPECT_EQ(set.size(), usage == 0 ? 1u : 0u);
  }
}

// lane atom <-vco- IOPLL <-ref- refclk, with a cascade of reference clocks feeding IOPLLs and tile
// controllers, and IO lanes on outputs 15185..15188.
struct LANE_NET : CPA_NET {
  // Output 14942 leads up the cascade, 14953 leads down it, and 388 feeds an IOPLL. A reference
  // clock that is itself part of a cascade is driven on the common input 12.
  CDB_ATOM_NODE* refclk(const std::string& name) {
    return make(266, name, {}, {{oport(14942), 0}, {oport(14953), 0}, {oport(388), 0}});
  }
  // Input 14272 takes the reference clock and output 4359 feeds the tile controller. Output 4388
  // exists twice, at index 0 and 1, so that the SERDES test can load both.
  CDB_ATOM_NODE* iopll(const std::string& name) {
    return make(256, name, {{iport(14272), 0}}, {{oport(4359), 0}, {oport(4388), 0}, {oport(4388), 1}});
  }
  CDB_ATOM_NODE* tile(const std::string& name) { return make(291, name, {{iport(14559), 0}}, lanes_out()); }
  // Static and shared, because the type-88 starting atom needs the same four lane outputs as a
  // tile controller does.
  static std::vector<CDB_OPORT_SLOT> lanes_out() {
    return {{oport(15185), 0}, {oport(15186), 0}, {oport(15187), 0}, {oport(15188), 0}};
  }
};

// The collection goes back from input 14559 to pll and from its input 14272 to ref. From there it
// follows the cascade up and down, and at each further clock goes through output 388, the IOPLL
// and output 4359 to the tile controller.
TEST(CutAtomIoCpa, LaneAndTileControllerAtomsOfACascade) {
  LANE_NET n;
  CDB_ATOM_NODE* lane_atom = n.make(88, "periph", {{iport(14559), 0}}, LANE_NET::lanes_out());
  CDB_ATOM_NODE* pll = n.iopll("pll");
  CDB_ATOM_NODE* ref = n.refclk("ref");
  n.wire(pll, lane_atom, 14559);
  n.wire(ref, pll, 14272);
  CDB_ATOM_NODE* lane_a = n.make(253, "lane_a");
  n.wire(lane_atom, lane_a, 12, 15186);

  // No cascade neighbours: the atom and its own lane.
  std::vector<CDB_ATOM_NODE*> atoms;
  EXPECT_TRUE(CUT_ATOM_IO::add_periphery_lane_tc_atoms_for_cpa_analysis(lane_atom, atoms));
  EXPECT_EQ(atoms, (std::vector<CDB_ATOM_NODE*>{lane_atom, lane_a}));

  // Up: ref -> up1 (feeds pll2 -> tc2 -> lane_b) -> up2 (no PLL) -> ref (a ring back): ends.
  CDB_ATOM_NODE* up1 = n.refclk("up1");
  CDB_ATOM_NODE* up2 = n.refclk("up2");
  n.wire(ref, up1, 12, 14942);
  // Nothing is wired to output 388 of up2, and that is no error: the first case below expects one
  // message, about the lane output alone. An IOPLL reached this way with an unloaded output 4359
  // is reported, however.
  n.wire(up1, up2, 12, 14942);
  n.wire(up2, ref, 12, 14942);
  CDB_ATOM_NODE* pll2 = n.iopll("pll2");
  n.wire(up1, pll2, 14272, 388);
  CDB_ATOM_NODE* tc2 = n.tile("tc2");
  n.wire(pll2, tc2, 14559, 4359);
  CDB_ATOM_NODE* lane_b = n.make(253, "lane_b");
  n.wire(tc2, lane_b, 12, 15188);
  // Down: ref -> dn1 feeding pll3 -> tc3 (no lanes).
  CDB_ATOM_NODE* dn1 = n.refclk("dn1");
  n.wire(ref, dn1, 12, 14953);
  CDB_ATOM_NODE* pll3 = n.iopll("pll3");
  n.wire(dn1, pll3, 14272, 388);
  CDB_ATOM_NODE* tc3 = n.tile("tc3");
  n.wire(pll3, tc3, 14559, 4359);

  atoms.clear();
  EXPECT_TRUE(CUT_ATOM_IO::add_periphery_lane_tc_atoms_for_cpa_analysis(lane_atom, atoms));
  // The comparison includes the order: the starting atom, then the tile controllers found up the
  // cascade (tc2) before those found down it (tc3), then the lanes in the order of their owners.
  // tc3 adds no lane.
  EXPECT_EQ(atoms, (std::vector<CDB_ATOM_NODE*>{lane_atom, tc2, tc3, lane_a, lane_b}));

  // A netlist file may give a lane output another kind of load, a cascade output a load other than
  // an IOPLL, or an IOPLL's tile-controller output another kind of load: each is reported and left
  // out, and the rest of the cascade is still collected. Each case changes the netlist the
  // previous one left.
  struct CASE {
    // The cases share one netlist and build on each other, so they must run in this order. error
    // needs to be just a part of the reported text, and atoms is the full expected result after
    // the change.
    const char* what;
    std::function<void()> change;
    std::vector<CDB_ATOM_NODE*> atoms;
    std::string error;
  };
  CDB_ATOM_NODE* not_lane = n.make(88, "not_lane");
  CDB_ATOM_NODE* not_pll = n.make(88, "not_pll");
  CDB_ATOM_NODE* not_tc = n.make(88, "not_tc");
  CDB_ATOM_NODE* pll4 = n.iopll("pll4");
  const CASE cases[] = {
      {"a lane output feeding another kind of atom",
       [&] { n.wire(lane_atom, not_lane, 12, 15185); },
       {lane_atom, tc2, tc3, lane_a, lane_b},
       R"(Atom "periph" of type "CDB_ATOM_EC_88_ENUM" cannot be handled: its lane output feeds "not_lane" of type CDB_ATOM_EC_88_ENUM, not an IO lane; it is not collected)"},
      {"an IOPLL's tile-controller output feeding another kind of atom",
       [&] {
         // Takes back the change of the case before. Left in place, it would give a second error
         // and break the check for exactly one.
         not_lane->get_input_term_by_type(iport(12), 0)->disconnect_from_source();
         // Frees output 4359 of pll3 so that not_tc becomes its sole load. tc3 is then out of
         // reach, which is why it is gone from the expected atoms from here on.
         tc3->get_input_term_by_type(iport(14559), 0)->disconnect_from_source();
         n.wire(pll3, not_tc, 12, 4359);
       },
       {lane_atom, tc2, lane_a, lane_b},
       R"(Atom "pll3" of type "CDB_ATOM_PELGAR_IOPLL_ENUM" cannot be handled: its tile controller output feeds "not_tc" of type CDB_ATOM_EC_88_ENUM, not a tile controller; no tile controller of it is collected)"},
      {"an IOPLL's tile-controller output feeding nothing",
       [&] { not_tc->get_input_term_by_type(iport(12), 0)->disconnect_from_source(); },
       {lane_atom, tc2, lane_a, lane_b},
       "its tile controller output feeds no atom; no tile controller of it is collected"},
      {"a cascade output feeding another kind of atom",
       [&] {
         // pll3 must leave output 388 of dn1 first, or the output would still have an IOPLL among
         // its loads. This also ends the error about the unloaded output of pll3.
         pll3->get_input_term_by_type(iport(14272), 0)->disconnect_from_source();
         n.wire(dn1, not_pll, 12, 388);
       },
       {lane_atom, tc2, lane_a, lane_b},
       R"(Atom "dn1" of type "CDB_ATOM_PELGAR_REFCLK_INPUT_ENUM" cannot be handled: its cascade PLL output feeds "not_pll" of type CDB_ATOM_EC_88_ENUM, not an IOPLL; no tile controller of it is collected)"},
      {"the same cascade output feeding an IOPLL first",
       [&] {
         not_pll->get_input_term_by_type(iport(12), 0)->disconnect_from_source();
         // pll4 is accepted as the load of the cascade output, and the walk gets as far as its own
         // output 4359. As that feeds nothing, the one error is now about pll4 and no longer about
         // dn1.
         n.wire(dn1, pll4, 14272, 388);
       },
       {lane_atom, tc2, lane_a, lane_b},
       "its tile controller output feeds no atom"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    platform::MSG_CAPTURE capture;
    atoms.clear();
    // An empty string means that no internal error was raised: a bad netlist gives a message and a
    // partial result instead of stopping the run.
    EXPECT_EQ(internal_error_of(
                  [&] { CUT_ATOM_IO::add_periphery_lane_tc_atoms_for_cpa_analysis(lane_atom, atoms); }),
              "");
    EXPECT_EQ(atoms, c.atoms);
    const std::vector<std::string> errors = capture.texts(MSG_TYPE_ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors.front().find(c.error), std::string::npos) << errors.front();
  }
}

// A VCO input that no IOPLL drives (unconnected, or another kind of atom) and an IOPLL without a
// driven reference clock while the cascaded-PLL switch is off, as a netlist file can give them: the
// atom is reported, naming its driver, and its own lanes are still collected.
TEST(CutAtomIoCpa, LaneCollectionWithoutAnIopll) {
  // Returns the collected atoms and hands the message text out through error, empty if there was
  // none. The collection must return true even when it reports an error.
  const auto collect = [](CDB_ATOM_NODE* atom, bool allow_cascaded, std::string* error) {
    platform::MSG_CAPTURE capture;
    std::vector<CDB_ATOM_NODE*> atoms;
    EXPECT_TRUE(platform::cut_io::collect_periphery_lane_tc_atoms_for_cpa(atom, atoms, allow_cascaded));
    const std::vector<std::string> errors = capture.texts(MSG_TYPE_ERROR);
    EXPECT_LE(errors.size(), 1u);
    *error = errors.empty() ? "" : errors.front();
    return atoms;
  };
  std::string error;
  LANE_NET n;
  // This atom has no lane outputs, so the expected result is the atom alone, whatever becomes of
  // its VCO input.
  CDB_ATOM_NODE* lane_atom = n.make(88, "periph", {{iport(14559), 0}});
  EXPECT_EQ(collect(lane_atom, true, &error), std::vector<CDB_ATOM_NODE*>{lane_atom});
  EXPECT_NE(error.find("Atom \"periph\""), std::string::npos) << error;
  EXPECT_NE(error.find("its VCO input is driven by no atom, not by an IOPLL"), std::string::npos) << error;
  CDB_ATOM_NODE* not_pll = n.make(88, "not_pll");
  n.wire(not_pll, lane_atom, 14559);
  EXPECT_EQ(collect(lane_atom, true, &error), std::vector<CDB_ATOM_NODE*>{lane_atom});
  EXPECT_NE(error.find("its VCO input is driven by \"not_pll\" of type"), std::string::npos) << error;
  // An IOPLL without a driven reference clock: accepted with the cascaded-PLL switch, else named.
  LANE_NET m;
  CDB_ATOM_NODE* a2 = m.make(88, "periph", {{iport(14559), 0}});
  CDB_ATOM_NODE* pll = m.iopll("pll");
  m.wire(pll, a2, 14559);
  EXPECT_EQ(collect(a2, true, &error), std::vector<CDB_ATOM_NODE*>{a2});
  EXPECT_EQ(error, "");
  // With the switch off, the same netlist gives the same atoms plus one error. That error names
  // pll, whose input 14272 has no driver, and not the atom the collection started from.
  EXPECT_EQ(collect(a2, false, &error), std::vector<CDB_ATOM_NODE*>{a2});
  EXPECT_NE(error.find("Atom \"pll\""), std::string::npos) << error;
  EXPECT_NE(error.find("its reference clock input is driven by no atom"), std::string::npos) << error;
  EXPECT_NE(error.find("a2t_allow_cascaded_pll_in_cpa_compensation is off"), std::string::npos) << error;
  // The SERDES collection needs the IOPLL too.
  platform::MSG_CAPTURE capture;
  std::vector<CDB_ATOM_NODE*> serdes;
  // lane_atom is still driven by not_pll here. The lane collection keeps the starting atom in such
  // a case, while this one returns nothing at all.
  CUT_ATOM_IO::add_periphery_serdes_atoms_for_cpa_analysis(lane_atom, serdes);
  EXPECT_TRUE(serdes.empty());
  ASSERT_EQ(capture.texts(MSG_TYPE_ERROR).size(), 1u);
  EXPECT_NE(capture.texts(MSG_TYPE_ERROR).front().find("no SERDES atoms of an IOPLL are collected"),
            std::string::npos);
}

TEST(CutAtomIoCpa, SerdesAtomsLoadedFromTheIopll) {
  LANE_NET n;
  CDB_ATOM_NODE* atom = n.make(88, "periph", {{iport(14559), 0}});
  CDB_ATOM_NODE* pll = n.iopll("pll");
  n.wire(pll, atom, 14559);
  CDB_ATOM_NODE* le0 = n.make(265, "le0", {}, {{oport(17142), 0}});
  CDB_ATOM_NODE* le1 = n.make(265, "le1", {}, {{oport(17142), 0}});
  CDB_ATOM_NODE* other = n.make(88, "other");
  n.b.wire(pll, oport(4388), le0, iport(12), 0);
  // Index 1 of output 4388 feeds both other and le1. The type-88 load is passed over without a
  // message, since the checks below find just the errors about le1 and idle.
  n.b.wire(NETLIST_BUILDER::out(pll, oport(4388), 1), other, iport(12));
  n.b.wire(NETLIST_BUILDER::out(pll, oport(4388), 1), le1, iport(12));
  CDB_ATOM_NODE* s0 = n.make(255, "s0");
  CDB_ATOM_NODE* s1 = n.make(255, "s1");
  CDB_ATOM_NODE* s2 = n.make(255, "s2");
  n.wire(le0, s0, 12, 17142);
  // s1 is loaded on input 13 and s0 on input 12, and both are expected: the input port a SERDES
  // atom is reached through makes no difference.
  n.wire(le0, s1, 13, 17142);
  n.wire(le1, s2, 12, 17142);
  std::vector<CDB_ATOM_NODE*> atoms;
  CUT_ATOM_IO::add_periphery_serdes_atoms_for_cpa_analysis(atom, atoms);
  EXPECT_EQ(atoms, (std::vector<CDB_ATOM_NODE*>{s0, s1, s2}));

  // A netlist file may give a loaden output another kind of load, or none: reported, and the SERDES
  // atoms of the other loadens are still collected.
  const auto collect = [&](std::string* error) {
    platform::MSG_CAPTURE capture;
    atoms.clear();
    EXPECT_EQ(
        internal_error_of([&] { CUT_ATOM_IO::add_periphery_serdes_atoms_for_cpa_analysis(atom, atoms); }),
        "");
    const std::vector<std::string> errors = capture.texts(MSG_TYPE_ERROR);
    EXPECT_EQ(errors.size(), 1u);
    *error = errors.empty() ? "" : errors.front();
  };
  std::string error;
  CDB_ATOM_NODE* stray = n.make(88, "stray");
  // le1 now feeds s2 and stray. The wrong load is reported by name, and s2 on the same output is
  // still collected.
  n.wire(le1, stray, 12, 17142);
  collect(&error);
  EXPECT_EQ(atoms, (std::vector<CDB_ATOM_NODE*>{s0, s1, s2}));
  EXPECT_EQ(
      error,
      R"(Atom "le1" of type "CDB_ATOM_LVDS_CLOCK_TREE_265_ENUM" cannot be handled: its loaden output feeds "stray" of type CDB_ATOM_EC_88_ENUM, not a SERDES with DPA; it is not collected)")
      << error;
  // stray is taken off again so that the unloaded output of idle is the one error left for the
  // next call.
  stray->get_input_term_by_type(iport(12), 0)->disconnect_from_source();
  CDB_ATOM_NODE* idle = n.make(265, "idle", {}, {{oport(17142), 0}});
  n.b.wire(pll, oport(4388), idle, iport(12), 0);
  collect(&error);
  EXPECT_EQ(atoms, (std::vector<CDB_ATOM_NODE*>{s0, s1, s2}));
  EXPECT_NE(error.find(R"(Atom "idle")"), std::string::npos) << error;
  EXPECT_NE(error.find("its loaden output feeds no atom; no SERDES atom of it is collected"),
            std::string::npos)
      << error;
}

}  // namespace
