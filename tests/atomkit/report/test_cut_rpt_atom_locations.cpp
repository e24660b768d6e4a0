// Atom locations for reporting: tables from block arrays, from placement, from stored clustering
// blocks (with the register marks they set) and from the made-up packing with its whitespace
// records and greedy counts; the placer's overuse-adjusted copy and the netlist it belongs to.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "cut_atom_util.h"
#include "cut_rpt_atom_locations.h"
#include "cut_rpt_utility.h"
#include "cut_rpt_whitespace_tracker.h"
#include "platform/base/cfg_switches.h"
#include "tests/atomkit/report/test_cut_rpt_location_fixture.h"
#include "tests/support/internal_errors.h"

namespace {

using namespace cut_rpt_loc_test;
using LOCATION = std::pair<int64_t, int>;
constexpr LOCATION k_none{-1, -1};

using CutRptAtomLocations = LOCATIONS_TEST;

TEST_F(CutRptAtomLocations, TablesBeforeAFillAndOutOfRangeIds) {
  NETLIST n;
  CDB_ATOM_NODE* a = n.lut("a", 2);
  const CUT_RPT_ATOM_LOCATIONS none(nullptr);
  EXPECT_EQ(none.get_max_atom_id(), -1);
  EXPECT_EQ(platform::test::internal_error_text([&] { where(none, a); }), "!m_atom_locations_have_not_been_set");

  CUT_RPT_ATOM_LOCATIONS table(n.get());
  EXPECT_EQ(table.get_max_atom_id(), id(a) + 1);
  EXPECT_EQ(platform::test::internal_error_text([&] { table.does_location_of_atom_exist(a); }),
            "!m_atom_locations_have_not_been_set");
  const CUT_RPT_BLOCK_LOCATION_FROM_VPR blocks[] = {{id(a), 4, 1}};
  table.store_locations_from_vpr(1, blocks);
  EXPECT_TRUE(table.does_location_of_atom_exist(a));
  // An atom made after the table: no location to read, an internal error to ask for one.
  CDB_ATOM_NODE* later = n.lut("later", 2);
  EXPECT_EQ(where(table, later), k_none);
  EXPECT_EQ(platform::test::internal_error_text([&] { table.does_location_of_atom_exist(later); }),
            "atom_id >=0 && atom_id < m_max_atom_id");
}

TEST_F(CutRptAtomLocations, BlockArraysLaterEntriesWinAndBlockIdsSignExtend) {
  NETLIST n;
  std::vector<CDB_ATOM_NODE*> atoms;
  for (int i = 0; i < 4; ++i) atoms.push_back(n.lut("l" + std::to_string(i), 2));
  struct ROW {
    const char* what;
    std::vector<CUT_RPT_BLOCK_LOCATION_FROM_VPR> blocks;
    int size;
    std::map<int, LOCATION> located;  // by index into atoms
  };
  const int a0 = id(atoms[0]), a2 = id(atoms[2]);
  const ROW rows[] = {
      {"later wins, -1 ignored, negative block",
       {{a0, 5, 1}, {-1, 9, 9}, {a2, -3, 4}, {a0, 7, 2}},
       a2 + 1,
       {{0, {7, 2}}, {2, {static_cast<int64_t>(0xFFFFFFFFFFFFFFFDull), 4}}}},
      {"only ignored entries", {{-1, 1, 1}, {-1, 2, 2}}, 1, {}},
      {"empty array", {}, 1, {}},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    CUT_RPT_ATOM_LOCATIONS table(n.get());
    table.store_locations_from_vpr(static_cast<int>(row.blocks.size()), row.blocks.data());
    EXPECT_EQ(table.get_max_atom_id(), row.size);
    for (size_t i = 0; i < atoms.size(); ++i) {
      const auto found = row.located.find(static_cast<int>(i));
      EXPECT_EQ(where(table, atoms[i]), found == row.located.end() ? k_none : found->second) << i;
    }
    EXPECT_FALSE(table.is_placement_faked());
    EXPECT_FALSE(table.is_placement_based_on_real_locations());
  }
  CUT_RPT_ATOM_LOCATIONS table(n.get());
  const CUT_RPT_BLOCK_LOCATION_FROM_VPR negative[] = {{-2, 1, 1}};
  EXPECT_EQ(platform::test::internal_error_text([&] { table.store_locations_from_vpr(1, negative); }), "atom_id >= 0");
}

TEST_F(CutRptAtomLocations, PlacementGivesBlockCoordinatesAndSkipsZeloAndUnplacedAtoms) {
  platform::SCOPED_CURRENT_DEVICE device(device_of(4, 2, {{3, 7, 0}, {3, 7, 1}, {5, 2, 4}, {0, 1, 3}}));
  NETLIST n;
  CDB_ATOM_NODE* lut = n.lut("lut", 2);
  CDB_ATOM_NODE* ff = n.reg("ff", "LAB", lut);
  CDB_ATOM_NODE* far = n.lut("far", 3);
  CDB_ATOM_NODE* zelo = n.reg("zelo", "ZELO");
  CDB_ATOM_NODE* unplaced = n.lut("unplaced", 2);
  CDB_ATOM_NODE* west = n.lut("west", 2);
  CDB_ATOM_NODE* off_die = n.lut("off_die", 2);
  lut->set_location(DEV_ELEMENT_LAB, 0);
  ff->set_location(DEV_ELEMENT_LAB, 1);
  far->set_location(DEV_ELEMENT_LAB, 2);
  zelo->set_location(DEV_ELEMENT_LAB, 2);
  west->set_location(DEV_ELEMENT_LAB, 3);
  off_die->set_location(DEV_ELEMENT_LAB, 99);
  CUT_RPT_ATOM_LOCATIONS table(n.get());
  table.get_locations_from_placed_netlist();
  EXPECT_TRUE(table.is_placement_based_on_real_locations());
  const std::pair<CDB_ATOM_NODE*, LOCATION> rows[] = {
      {lut, {(int64_t{7} << 32) + 3, 0}},
      {ff, {(int64_t{7} << 32) + 3, 1}},
      {far, {(int64_t{2} << 32) + 5, 4}},
      {zelo, k_none},
      {unplaced, k_none},
      {west, {int64_t{1} << 32, 3}},
      {off_die, k_none},
  };
  for (const auto& [atom, expected] : rows) EXPECT_EQ(where(table, atom), expected) << atom->get_string_hpath();
}

TEST_F(CutRptAtomLocations, ClusteringFillCopiesStoredBlocksAndMarksRegistersByPosition) {
  EXPECT_FALSE(CUT_RPT_ATOM_LOCATIONS::did_clustering_store_block_locations());
  struct ROW {
    int fragments_per_ale;
    // Expected marks afterwards: LAB register at position 2, LUT register at 1, LAB register at 1.
    bool lab_at_2_becomes_lut, lut_at_1_becomes_lab;
  };
  for (const ROW& row : {ROW{4, true, true}, ROW{6, false, false}}) {
    SCOPED_TRACE(row.fragments_per_ale);
    CUT_RPT_ATOM_LOCATIONS::clear_process_wide_locations();
    platform::SCOPED_CURRENT_DEVICE device(device_of(row.fragments_per_ale, 2));
    NETLIST n;
    CDB_ATOM_NODE* lut = n.lut("lut", 2);
    CDB_ATOM_NODE* lab_at_2 = n.reg("lab_at_2", "LAB");
    CDB_ATOM_NODE* lut_at_1 = n.reg("lut_at_1", "LUT_FF");
    CDB_ATOM_NODE* lab_at_1 = n.reg("lab_at_1", "LAB");
    CDB_ATOM_NODE* zelo = n.reg("zelo", "ZELO");
    CDB_ATOM_NODE* missing = n.lut("missing", 2);
    const CUT_RPT_BLOCK_LOCATION_FROM_VPR blocks[] = {
        {id(lut), 9, 0}, {id(lab_at_2), 9, 6}, {id(lut_at_1), 9, 5}, {id(lab_at_1), -1, 1}, {id(zelo), 9, 3}};
    CUT_RPT_ATOM_LOCATIONS::store_clustered_block_locations(5, blocks, true, true);
    EXPECT_TRUE(CUT_RPT_ATOM_LOCATIONS::did_clustering_store_block_locations());
    EXPECT_TRUE(CUT_RPT_ATOM_LOCATIONS::did_clustering_store_block_locations_come_from_pre_checker());
    EXPECT_FALSE(CUT_RPT_ATOM_LOCATIONS::did_clustering_store_block_locations_of_all_elements());

    CUT_RPT_ATOM_LOCATIONS table(n.get());
    table.get_locations_from_clustered_netlist();
    EXPECT_FALSE(table.is_placement_based_on_real_locations());
    EXPECT_EQ(where(table, lut), (LOCATION{9, 0}));
    EXPECT_EQ(where(table, lab_at_2), (LOCATION{9, 6}));
    EXPECT_EQ(where(table, lab_at_1), (LOCATION{-1, 1}));  // block -1 reads back as all ones
    EXPECT_EQ(where(table, zelo), k_none);
    EXPECT_EQ(where(table, missing), k_none);
    EXPECT_EQ(CUT_ATOM_UTIL::is_lut_marked_reg(lab_at_2), row.lab_at_2_becomes_lut);
    EXPECT_EQ(CUT_ATOM_UTIL::is_lab_marked_reg(lut_at_1), row.lut_at_1_becomes_lab);
    EXPECT_TRUE(CUT_ATOM_UTIL::is_lab_marked_reg(lab_at_1));
    EXPECT_TRUE(CUT_ATOM_UTIL::is_zelo_marked_reg(zelo));
  }
  CUT_RPT_ATOM_LOCATIONS::clear_process_wide_locations();
  NETLIST n;
  CUT_RPT_ATOM_LOCATIONS table(n.get());
  EXPECT_EQ(platform::test::internal_error_text([&] { table.get_locations_from_clustered_netlist(); }),
            "did_clustering_store_block_locations()");
}

TEST_F(CutRptAtomLocations, StaticFlagsOfThePlacer) {
  EXPECT_FALSE(CUT_RPT_ATOM_LOCATIONS::did_placer_store_block_locations());
  CUT_RPT_ATOM_LOCATIONS::set_placer_stored_block_locations();
  EXPECT_TRUE(CUT_RPT_ATOM_LOCATIONS::did_placer_store_block_locations());
  CUT_RPT_ATOM_LOCATIONS::unset_placer_stored_block_locations();
  EXPECT_FALSE(CUT_RPT_ATOM_LOCATIONS::did_placer_store_block_locations());
  EXPECT_TRUE(CUT_RPT_ATOM_LOCATIONS::did_clustering_store_block_locations_of_all_elements());
  const CUT_RPT_BLOCK_LOCATION_FROM_VPR none[] = {{-1, 0, 0}};
  CUT_RPT_ATOM_LOCATIONS::store_clustered_block_locations(1, none, false, false);
  EXPECT_TRUE(CUT_RPT_ATOM_LOCATIONS::did_clustering_store_block_locations());
  EXPECT_FALSE(CUT_RPT_ATOM_LOCATIONS::did_clustering_store_block_locations_come_from_pre_checker());
  EXPECT_TRUE(CUT_RPT_ATOM_LOCATIONS::did_clustering_store_block_locations_of_all_elements());
}

// The made-up packing: pairs, lone LUTs, non-LAB registers, LUTRAMs and logic modules, with 2, 4
// and 6 fragments per ALE; positions and greedy counts by hand.
TEST_F(CutRptAtomLocations, FakePackingPlacesPairsAndCountsLabs) {
  struct ROW {
    int fragments_per_ale;  // 0: no current device (4 fragments, 32 per LAB)
    int ales_per_lab;
    // Expected (LAB, sub) of a, fa, b, fb, c, then the greedy LAB and ALUT/FF counts.
    std::vector<LOCATION> expected;
    int labs, alut_ffs;
  };
  const ROW rows[] = {
      // Pairs take half an ALE each: a/fa at 0/1, b/fb at 2/3, c opens the next ALE.
      {4, 2, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}, 1, 8 / 2 + 4 / 2 + 2 / 2},
      // Two ALEs per LAB of 2 fragments: a/fa, b/fb, then c in the second LAB.
      {2, 2, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}}, 2, 2 * 4 / 2 + 2 / 2},
      // Six fragments: a pair takes half an ALE (3 fragments).
      {6, 1, {{0, 0}, {0, 1}, {0, 3}, {0, 4}, {1, 0}}, 2, 2 * 6 / 2 + 0 + 3 / 2},
      {0, 0, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}, 1, 32 / 2 + 4 / 2 + 2 / 2},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.fragments_per_ale);
    std::optional<platform::SCOPED_CURRENT_DEVICE> device;
    if (row.fragments_per_ale == 0) device.emplace();
    else device.emplace(device_of(row.fragments_per_ale, row.ales_per_lab));
    NETLIST n;
    CDB_ATOM_NODE* a = n.lut("a", 2);
    CDB_ATOM_NODE* fa = n.reg("fa", "LAB", a);
    CDB_ATOM_NODE* fb = n.reg("fb", "LAB");  // the register comes first: its LUT joins it
    CDB_ATOM_NODE* b = n.lut("b", 3);
    n.b.wire(b, DB_COMB_OUT, fb, DB_DATA_IN);
    CDB_ATOM_NODE* c = n.lut("c", 2);
    CDB_ATOM_NODE* lut_reg = n.reg("lut_reg", "LUT_FF", c);  // not a LAB register: a cluster of its own
    CUT_RPT_ATOM_LOCATIONS table(n.get());
    table.generate_fake_locations_for_estimation(false);
    EXPECT_TRUE(table.is_placement_faked());
    const CDB_ATOM_NODE* order[] = {a, fa, b, fb, c};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(where(table, order[i]), row.expected[i]) << i;
    // Unique ids start at the table size and sit at sub-location 1 (the driver took the first).
    EXPECT_EQ(where(table, n.driver), (LOCATION{table.get_max_atom_id(), 1}));
    EXPECT_EQ(where(table, lut_reg), (LOCATION{table.get_max_atom_id() + 1, 1}));
    EXPECT_EQ(cut_rpt_greedy_stats.get_post_greedy_lab_count(), row.labs);
    EXPECT_EQ(cut_rpt_greedy_stats.get_post_greedy_alut_ff_count(), row.alut_ffs);
  }
}

TEST_F(CutRptAtomLocations, FakePackingGivesFullAlesToLogicModulesAndNumbersLutrams) {
  platform::SCOPED_CURRENT_DEVICE device(device_of(6, 2));  // 12 fragments per LAB
  NETLIST n;
  CDB_ATOM_NODE* a = n.lut("a", 2);
  CDB_ATOM_NODE* fa = n.reg("fa", "LAB", a);
  CDB_ATOM_NODE* m = n.b.atom(CDB_ATOM_PELGAR_LOGIC_MODULE_ENUM, "m", {}, {});
  CDB_ATOM_NODE* c = n.lut("c", 2);
  std::vector<CDB_ATOM_NODE*> rams;
  for (int i = 0; i < 7; ++i) rams.push_back(n.b.atom(CDB_ATOM_DRAVON_MLAB_ENUM, "ram" + std::to_string(i), {}, {}));
  CUT_RPT_ATOM_LOCATIONS table(n.get());
  table.generate_fake_locations_for_estimation(false);
  EXPECT_EQ(where(table, a), (LOCATION{0, 0}));
  EXPECT_EQ(where(table, fa), (LOCATION{0, 1}));
  // The logic module needs a whole ALE: it leaves the half-used first one; c opens the next LAB.
  EXPECT_EQ(where(table, m), (LOCATION{0, 6}));
  EXPECT_EQ(where(table, c), (LOCATION{1, 0}));
  const int64_t first_ram_block = 2 * int64_t{table.get_max_atom_id()};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(where(table, rams[static_cast<size_t>(i)]), (LOCATION{first_ram_block + i / 6, (i % 6) * 2})) << i;
  }
  EXPECT_EQ(cut_rpt_greedy_stats.get_post_greedy_lab_count(), 2);
  EXPECT_EQ(cut_rpt_greedy_stats.get_post_greedy_alut_ff_count(), 2 * 12 / 2 + 0 + 3 / 2);
}

TEST_F(CutRptAtomLocations, FakePackingRecordsWhitespaceOfSixInputLutsAndNimbleAtoms) {
  platform::SCOPED_CURRENT_DEVICE device(device_of(4, 10));
  NETLIST n;
  // 6 nimble registers (nothing feeds them), 5 six-input LUTs, 3 nimble (small, unpaired) LUTs and
  // one paired LUT with its register.
  std::vector<CDB_ATOM_NODE*> nimble_ffs, six_luts, nimble_luts;
  for (int i = 0; i < 6; ++i) nimble_ffs.push_back(n.reg("nf" + std::to_string(i), "LAB"));
  for (int i = 0; i < 5; ++i) six_luts.push_back(n.lut("six" + std::to_string(i), 6));
  for (int i = 0; i < 3; ++i) nimble_luts.push_back(n.lut("nl" + std::to_string(i), 2));
  CDB_ATOM_NODE* paired = n.lut("paired", 2);
  CDB_ATOM_NODE* paired_ff = n.reg("paired_ff", "LAB", paired);
  CUT_RPT_ATOM_LOCATIONS table(n.get());
  table.generate_fake_locations_for_estimation(true);

  // Paired: min(2 * 6 / 3, 5) = 4; six-input share (5 - 4) / 5; 2 nimble registers left;
  // recoverable pairs 2 * min(2, 3) / 3 = 1 over 9 nimble atoms.
  ASSERT_TRUE(cut_rpt_whitespace_tracker.has_live_records());
  ASSERT_EQ(cut_rpt_whitespace_tracker.get_num_whitespace_records(), table.get_max_atom_id());
  const auto* records = cut_rpt_whitespace_tracker.get_live_records();
  std::map<int, std::pair<float, float>> expected;  // id -> (six-input share, recoverable)
  for (CDB_ATOM_NODE* atom : six_luts) expected[id(atom)] = {0.2f, 0.0f};
  for (CDB_ATOM_NODE* atom : nimble_ffs) expected[id(atom)] = {0.0f, 1.0f / 9.0f};
  for (CDB_ATOM_NODE* atom : nimble_luts) expected[id(atom)] = {0.0f, 1.0f / 9.0f};
  expected[id(paired)] = {0.0f, 0.0f};
  expected[id(paired_ff)] = {0.0f, 0.0f};
  for (int i = 0; i < table.get_max_atom_id(); ++i) {
    const auto& r = records[i];
    EXPECT_EQ(r.atom_id, i);
    EXPECT_EQ(r.clustering_difficulty, 3);
    const auto want = expected.count(i) ? expected[i] : std::pair<float, float>{0.0f, 0.0f};
    EXPECT_FLOAT_EQ(r.six_input_lut_whitespace, want.first) << i;
    EXPECT_FLOAT_EQ(r.recoverable_by_register_packing, want.second) << i;
    EXPECT_EQ(r.seven_input_lut_whitespace, 0.0f);
    EXPECT_EQ(r.recoverable_by_lut_register_packing, 0.0f);
  }
}

// A placer block naming the largest int id leaves no room for the table's size.
TEST_F(CutRptAtomLocations, PlacerBlockOfTheLargestIdIsAnInternalError) {
  platform::SCOPED_CURRENT_DEVICE device(device_of(4, 10));
  NETLIST n;
  CUT_RPT_ATOM_LOCATIONS table(n.get());
  const CUT_RPT_BLOCK_LOCATION_FROM_VPR blocks[] = {{INT_MAX, 0, 0}};
  EXPECT_EQ(platform::test::internal_error_text([&] { table.store_locations_from_vpr(1, blocks); }),
            "max_id < INT_MAX");
}

// The recoverable share reaches every nimble atom, atom 0 too: built without the fixture, whose first
// atom is always its driver.
TEST_F(CutRptAtomLocations, FakePackingGivesTheFirstAtomItsRecoverableShare) {
  platform::SCOPED_CURRENT_DEVICE device(device_of(4, 10));
  NETLIST_BUILDER b{"top"};
  CDB_ATOM_NODE* l0 = b.lut("l0", 2);
  CDB_ATOM_NODE* l1 = b.lut("l1", 2);
  CDB_ATOM_NODE* driver = cut_au_test::mode_ff(b, "driver", "HLE");  // built outside the LABs
  for (CDB_ATOM_NODE* l : {l0, l1}) {
    b.wire(driver, DB_REG_OUT, l, DB_DATA_A);
    b.wire(driver, DB_REG_OUT, l, DB_DATA_B);
  }
  cut_au_test::mode_ff(b, "f0", "LAB");
  cut_au_test::mode_ff(b, "f1", "LAB");
  ASSERT_EQ(id(l0), 0);
  CUT_RPT_ATOM_LOCATIONS table(&b.netlist());
  table.generate_fake_locations_for_estimation(true);
  // Two nimble LUTs and two nimble registers: 2 * min(2, 2) / 3 = 1 pair over 4 nimble atoms.
  ASSERT_TRUE(cut_rpt_whitespace_tracker.has_live_records());
  const auto* records = cut_rpt_whitespace_tracker.get_live_records();
  EXPECT_FLOAT_EQ(records[0].recoverable_by_register_packing, 0.25f);
  EXPECT_FLOAT_EQ(records[id(l1)].recoverable_by_register_packing, 0.25f);
  EXPECT_FLOAT_EQ(records[id(driver)].recoverable_by_register_packing, 0.0f);
}

TEST_F(CutRptAtomLocations, FakePackingOfAnEmptyNetlistCountsNothing) {
  platform::SCOPED_CURRENT_DEVICE device(device_of(4, 10));
  NETLIST n;
  CUT_RPT_ATOM_LOCATIONS table(n.get());
  table.generate_fake_locations_for_estimation(false);
  EXPECT_EQ(cut_rpt_greedy_stats.get_post_greedy_lab_count(), 0);
  EXPECT_EQ(cut_rpt_greedy_stats.get_post_greedy_alut_ff_count(), 0);
  // A device without the datum packs four fragments an ALE (one giving another count than 2, 4 or 6
  // is refused where it is read).
  platform::SCOPED_CURRENT_DEVICE bare(device_of(-1, 10));
  table.generate_fake_locations_for_estimation(false);
  EXPECT_EQ(cut_rpt_greedy_stats.get_post_greedy_lab_count(), 0);
}

// The placer's copy: lonely registers move next to lonely LUTs within the budget; the copy serves
// placement fills of its own netlist only.
struct OVERUSE_DESIGN {
  NETLIST n;
  CDB_ATOM_NODE* l1 = n.lut("l1", 2);
  CDB_ATOM_NODE* l2 = n.lut("l2", 2);
  CDB_ATOM_NODE* r1 = n.reg("r1", "LAB");
  CDB_ATOM_NODE* r2 = n.reg("r2", "LAB");
  CDB_ATOM_NODE* r3 = n.reg("r3", "LAB");
  CDB_ATOM_NODE* paired = n.lut("paired", 2);
  CDB_ATOM_NODE* paired_ff = n.reg("paired_ff", "LAB");
  std::unique_ptr<CUT_RPT_ATOM_LOCATIONS> placed;
  OVERUSE_DESIGN() {
    // LAB 0: l1 alone at 0, l2 alone at 4. LAB 1: r1 at 1, r2 at 5, r3 at 9, each alone;
    // LAB 2: a LUT and its register share a half (neither is lonely).
    const CUT_RPT_BLOCK_LOCATION_FROM_VPR blocks[] = {{id(l1), 0, 0}, {id(l2), 0, 4},     {id(r1), 1, 1},
                                                      {id(r2), 1, 5}, {id(r3), 1, 9},     {id(paired), 2, 0},
                                                      {id(paired_ff), 2, 1}};
    placed = std::make_unique<CUT_RPT_ATOM_LOCATIONS>(n.get());
    placed->store_locations_from_vpr(7, blocks);
  }
};

TEST_F(CutRptAtomLocations, OveruseReductionMovesLonelyRegistersWithinTheBudget) {
  struct ROW {
    int fragments_per_ale;
    int overuse;
    LOCATION r1, r2, r3;
  };
  const ROW rows[] = {
      {4, 0, {0, 1}, {1, 5}, {1, 9}},  // a budget of 0 moves one register
      {4, 1, {0, 1}, {0, 5}, {1, 9}},
      {4, 9, {0, 1}, {0, 5}, {1, 9}},  // no lonely LUT left for r3; halves of 2 never pair registers
      {6, 9, {0, 1}, {0, 5}, {1, 9}},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(testing::Message() << row.fragments_per_ale << " " << row.overuse);
    CUT_RPT_ATOM_LOCATIONS::clear_process_wide_locations();
    platform::SCOPED_CURRENT_DEVICE device(device_of(row.fragments_per_ale, 10));
    OVERUSE_DESIGN d;
    d.placed->adjust_placement_to_reduce_overuse(d.n.get(), row.overuse);
    CUT_RPT_ATOM_LOCATIONS report(d.n.get());
    report.get_locations_from_placed_netlist();
    EXPECT_TRUE(report.is_placement_based_on_real_locations());
    EXPECT_EQ(where(report, d.r1), row.r1);
    EXPECT_EQ(where(report, d.r2), row.r2);
    EXPECT_EQ(where(report, d.r3), row.r3);
    EXPECT_EQ(where(report, d.l1), (LOCATION{0, 0}));
    EXPECT_EQ(where(report, d.paired_ff), (LOCATION{2, 1}));
    // The placer's own table is not changed.
    EXPECT_EQ(where(*d.placed, d.r1), (LOCATION{1, 1}));
  }
}

// A LAB register that the router created is never lonely: with a budget of one move the next lonely
// register takes the first lonely LUT's half, and the router's register stays.
TEST_F(CutRptAtomLocations, OveruseReductionLeavesRouterCreatedRegistersInPlace) {
  CUT_RPT_ATOM_LOCATIONS::clear_process_wide_locations();
  platform::SCOPED_CURRENT_DEVICE device(device_of(4, 10));
  OVERUSE_DESIGN d;
  ASSERT_TRUE(d.r1->bit_is_legal(CDB_ATOM_BITS_ROUTER_CREATED));
  d.r1->set_bit(CDB_ATOM_BITS_ROUTER_CREATED);
  d.placed->adjust_placement_to_reduce_overuse(d.n.get(), 0);
  CUT_RPT_ATOM_LOCATIONS report(d.n.get());
  report.get_locations_from_placed_netlist();
  EXPECT_EQ(where(report, d.r1), (LOCATION{1, 1}));
  EXPECT_EQ(where(report, d.r2), (LOCATION{0, 1}));
  EXPECT_EQ(where(report, d.r3), (LOCATION{1, 9}));
}

// A table that takes an overuse-adjusted copy holds real placement, not a faked one.
TEST_F(CutRptAtomLocations, AnOveruseAdjustedCopyIsRealPlacement) {
  NETLIST n;
  CUT_RPT_ATOM_LOCATIONS table(n.get());
  EXPECT_FALSE(table.is_placement_based_on_real_locations());
  table.store_locations_from_adjust_placement_to_reduce_overuse(nullptr, 0, nullptr, 0);
  EXPECT_TRUE(table.is_placement_based_on_real_locations());
  EXPECT_FALSE(table.is_placement_faked());
}

TEST_F(CutRptAtomLocations, OveruseReductionPairsLonelyRegistersInHalvesOfThree) {
  platform::SCOPED_CURRENT_DEVICE device(device_of(6, 10));
  NETLIST n;
  CDB_ATOM_NODE* r1 = n.reg("r1", "LAB");
  CDB_ATOM_NODE* r2 = n.reg("r2", "LAB");
  CDB_ATOM_NODE* r3 = n.reg("r3", "LAB");
  // r1 at 1 of LAB 5 and r2 at 4 of LAB 5, r3 at 7 of LAB 6: no lonely LUT, so r1 joins the smallest
  // other lonely register (r2 at 4: 4 - 1 = 3 starts a half, so r1 goes to 5) and r3 stays.
  const CUT_RPT_BLOCK_LOCATION_FROM_VPR blocks[] = {{id(r1), 5, 1}, {id(r2), 5, 4}, {id(r3), 6, 7}};
  CUT_RPT_ATOM_LOCATIONS placed(n.get());
  placed.store_locations_from_vpr(3, blocks);
  placed.adjust_placement_to_reduce_overuse(n.get(), 10);
  CUT_RPT_ATOM_LOCATIONS report(n.get());
  report.get_locations_from_placed_netlist();
  EXPECT_EQ(where(report, r1), (LOCATION{5, 5}));
  EXPECT_EQ(where(report, r2), (LOCATION{5, 4}));
  EXPECT_EQ(where(report, r3), (LOCATION{6, 7}));
}

TEST_F(CutRptAtomLocations, OverusedCopyServesOnlyItsOwnNetlist) {
  platform::SCOPED_CURRENT_DEVICE device(device_of(4, 10, {{1, 1, 0}}));
  OVERUSE_DESIGN d;
  // Another netlist of the same size whose first LUT is placed: it reads its own placement.
  OVERUSE_DESIGN other;
  other.l1->set_location(DEV_ELEMENT_LAB, 0);
  d.placed->adjust_placement_to_reduce_overuse(d.n.get(), 9);
  ASSERT_LE(other.placed->get_max_atom_id(), d.placed->get_max_atom_id());
  CUT_RPT_ATOM_LOCATIONS report(other.n.get());
  report.get_locations_from_placed_netlist();
  EXPECT_EQ(where(report, other.l1), (LOCATION{(int64_t{1} << 32) + 1, 0}));
  EXPECT_EQ(where(report, other.r1), k_none);
  CUT_RPT_ATOM_LOCATIONS own(d.n.get());
  own.get_locations_from_placed_netlist();
  EXPECT_EQ(where(own, d.r1), (LOCATION{0, 1}));
}

TEST_F(CutRptAtomLocations, OveruseReductionWithTwoFragmentsDoesNothing) {
  platform::SCOPED_CURRENT_DEVICE device(device_of(2, 10));
  OVERUSE_DESIGN d;
  d.placed->adjust_placement_to_reduce_overuse(d.n.get(), 9);
  CUT_RPT_ATOM_LOCATIONS report(d.n.get());
  report.get_locations_from_placed_netlist();  // real placement: nothing is placed
  EXPECT_EQ(where(report, d.r1), k_none);
  EXPECT_EQ(where(report, d.l1), k_none);
}

}  // namespace
