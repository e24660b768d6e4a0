// Logic utilization: the fifteen ALE figures by hand from small ALE counts and statistics (rounding
// of half-ALEs, the excess of rounding each line, logic modules, memory LABs, unavailable reasons,
// the post-greedy count's sources and the final correction), and the setters.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "cut_rpt_ale_count.h"
#include "cut_rpt_atom_locations.h"
#include "cut_rpt_logic_utilization.h"
#include "cut_rpt_utility.h"
#include "tests/atomkit/report/test_cut_rpt_location_fixture.h"

namespace {

using namespace cut_rpt_loc_test;

// used, comb with reg, lm with reg, comb only, lm only, reg only, mem, unavailable, locked, conflicts,
// input limits, virtual IOs, recoverable, synthesis estimate, needed.
using FIGURES = std::array<int, 15>;

FIGURES figures_of(const CUT_RPT_LOGIC_UTILIZATION& u) {
  return {u.get_used_ales(), u.get_used_ales_comb_with_reg(), u.get_used_ales_logic_module_with_reg(),
          u.get_used_ales_comb_only(), u.get_used_ales_logic_module_only(), u.get_used_ales_reg_only(),
          u.get_used_ales_mem(), u.get_unavailable_ales(), u.get_unavailable_ales_locked_logic(),
          u.get_unavailable_ales_lab_wide_signal_conflicts(), u.get_unavailable_ales_input_limits(),
          u.get_unavailable_ales_virtual_ios(), u.get_recoverable_ales(), u.get_synth_estimate(),
          u.get_needed_ales()};
}

// LUTs of two inputs (with a LAB register when `reg`) at the given sub-locations of cluster 0,
// logic modules at `modules`, LUTRAMs of address width 6 at `rams` (cluster 1).
CUT_RPT_ALE_COUNT count_of(const std::vector<std::pair<int, bool>>& luts, const std::vector<int>& modules = {},
                           const std::vector<int>& rams = {}) {
  NETLIST n;
  std::vector<CUT_RPT_BLOCK_LOCATION_FROM_VPR> blocks;
  for (const auto& [sub, reg] : luts) {
    CDB_ATOM_NODE* lut = n.lut("l" + std::to_string(sub), 2);
    blocks.push_back({id(lut), 0, sub});
    if (reg) blocks.push_back({id(n.reg("r" + std::to_string(sub), "LAB", lut)), 0, sub + 1});
  }
  for (int sub : modules) blocks.push_back({id(n.b.atom(CDB_ATOM_PELGAR_LOGIC_MODULE_ENUM, "m" + std::to_string(sub), {}, {})), 2, sub});
  CGA_INTERFACE* cga = cga_init_for(DEV_FAMILY_DRAVON);
  for (int sub : rams) {
    CDB_ATOM_NODE* ram = n.b.atom(CDB_ATOM_DRAVON_MLAB_ENUM, "ram" + std::to_string(sub), {}, {});
    EXPECT_TRUE(cga->set_uint_data(ram, CGA_UINT_ADDRESS_WIDTH, 6u));
    blocks.push_back({id(ram), 1, sub});
  }
  CUT_RPT_ATOM_LOCATIONS table(n.get());
  table.store_locations_from_vpr(static_cast<int>(blocks.size()), blocks.data());
  CUT_RPT_ALE_COUNT counts;
  counts.update_ale_counts_from_placement(n.get(), &table, DEV_FAMILY_DRAVON, nullptr);
  return counts;
}

CUT_ALE_UTILIZATION_STATISTICS subsection() {
  CUT_ALE_UTILIZATION_STATISTICS s;
  s.netlist_is_subsection_of_design = true;
  return s;
}

class CutRptLogicUtilization : public LOCATIONS_TEST {};

TEST_F(CutRptLogicUtilization, FiguresByHand) {
  platform::SCOPED_CURRENT_DEVICE device(device_of(4, 10));
  cut_rpt_greedy_stats.set_post_greedy_ale_stats(1, 3);
  // Three LUT-register and three LUT-only halves.
  const CUT_RPT_ALE_COUNT mixed = count_of({{0, true}, {2, true}, {4, true}, {6, false}, {8, false}, {10, false}});
  // Four LUT-only halves (two ALEs).
  const CUT_RPT_ALE_COUNT four = count_of({{0, false}, {2, false}, {4, false}, {6, false}});
  struct ROW {
    const char* what;
    const CUT_RPT_ALE_COUNT counts;
    CUT_ALE_UTILIZATION_STATISTICS statistics;
    FIGURES expected;
  };
  CUT_ALE_UTILIZATION_STATISTICS unavailable = subsection();
  unavailable.locked_logic_half_ales = 3;
  unavailable.lab_wide_signal_conflict_half_ales = 1;
  unavailable.input_limit_half_ales = 2;
  unavailable.virtual_io_count = 5;
  unavailable.estimated_half_ales = 7;
  CUT_ALE_UTILIZATION_STATISTICS greedy_10_clust_8;
  greedy_10_clust_8.total_post_greedy_count_from_netlist_using_saved_clustering_locations = 10;
  greedy_10_clust_8.recoverable_half_ales_due_to_clustering = 8;
  CUT_ALE_UTILIZATION_STATISTICS greedy_10_clust_4 = greedy_10_clust_8;
  greedy_10_clust_4.recoverable_half_ales_due_to_clustering = 4;
  CUT_ALE_UTILIZATION_STATISTICS greedy_3_clust_4;
  greedy_3_clust_4.total_post_greedy_count_from_netlist_using_saved_clustering_locations = 3;
  greedy_3_clust_4.recoverable_half_ales_due_to_clustering = 4;
  CUT_ALE_UTILIZATION_STATISTICS no_saved_count;
  no_saved_count.total_post_greedy_count_from_netlist_using_saved_clustering_locations = -1;
  CUT_ALE_UTILIZATION_STATISTICS saved_count_0;
  saved_count_0.total_post_greedy_count_from_netlist_using_saved_clustering_locations = 0;
  CUT_ALE_UTILIZATION_STATISTICS negative_estimate = subsection();
  negative_estimate.estimated_half_ales = -3;
  const ROW rows[] = {
      {"nothing", CUT_RPT_ALE_COUNT(), CUT_ALE_UTILIZATION_STATISTICS(), {}},
      // h(3) + h(3) = 4 against h(6) = 3: the excess of 1 is used and recoverable.
      {"rounding excess", mixed, subsection(), {4, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 3}},
      // Two logic-module halves: 2 in their line, h(2) = 1 in the total.
      {"logic modules", count_of({}, {0, 4}), subsection(), {2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1}},
      // A LUTRAM LAB counts whole: 10 ALEs per LAB.
      {"memory LAB", count_of({}, {}, {0}), subsection(), {10, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 10}},
      // U = 11 gives h(11) = 6 against 2 + 1 + 1 + 3 = 7.
      {"unavailable reasons", CUT_RPT_ALE_COUNT(), unavailable, {0, 0, 0, 0, 0, 0, 0, 7, 2, 1, 1, 3, 1, 4, 6}},
      // Placement recovers 4 - 10 = -6 against 8 from clustering: R = 2.
      {"placement lowers R", four, greedy_10_clust_8, {2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1}},
      {"R never below 0", four, greedy_10_clust_4, {2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}},
      // A post-fit count of 1 still takes the greedy 3 off: R = 4 - 2 = 2, h(2) = 1.
      // No post-fit count: nothing is taken off for placement, R = 4, h(4) = 2, corrected by B = 1.
      {"no post-fit count", CUT_RPT_ALE_COUNT(), greedy_3_clust_4, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, -1}},
      {"one post-fit half", count_of({{0, false}}), greedy_3_clust_4, {1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
      // No saved count: lonely LUTs (0) + the greedy ALUT/FF count 3; R = 1; correction B = 1.
      {"greedy fallback and correction", four, no_saved_count, {2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}},
      // A saved count of 0 falls back the same way (kept, R would be 4 - 0 = 4).
      {"saved count of 0", four, saved_count_0, {2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}},
      {"negative estimate truncates toward zero", CUT_RPT_ALE_COUNT(), negative_estimate,
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0}},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    CUT_RPT_LOGIC_UTILIZATION u;
    u.collect_counts(row.counts, row.statistics);
    EXPECT_EQ(figures_of(u), row.expected);
  }
  // A device without an ALEs-per-LAB datum: the default 10 ALEs (20 halves) a LAB serve.
  const CUT_RPT_ALE_COUNT ram = count_of({}, {}, {0});
  platform::SCOPED_CURRENT_DEVICE no_lab_size(device_of(4, -1));
  CUT_RPT_LOGIC_UTILIZATION u;
  u.collect_counts(ram, subsection());
  EXPECT_EQ(figures_of(u), (FIGURES{10, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 10}));
}

// A design loaded from disk: no clustering or estimate of this process gave a greedy count, so its
// placement is all there is; a greedy count of 0 (an estimate of nothing) is a count.
TEST_F(CutRptLogicUtilization, WithoutAGreedyCountNothingIsRecoverableByPlacement) {
  platform::SCOPED_CURRENT_DEVICE device(device_of(4, 10));
  const CUT_RPT_ALE_COUNT four = count_of({{0, false}, {2, false}, {4, false}, {6, false}});
  CUT_ALE_UTILIZATION_STATISTICS no_saved_count;
  no_saved_count.total_post_greedy_count_from_netlist_using_saved_clustering_locations = -1;
  struct ROW {
    const char* what;
    int labs, alut_ffs;  // the greedy record; -1, -1 when never set
    int recoverable, needed;
  };
  const ROW rows[] = {
      {"never set", -1, -1, 0, 2},
      {"set to 0: all four halves recoverable", 0, 0, 2, 0},
      {"set to 4: nothing recoverable", 1, 4, 0, 2},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    cut_rpt_greedy_stats = CUT_RPT_GREEDY_STATS();
    if (row.labs >= 0) cut_rpt_greedy_stats.set_post_greedy_ale_stats(row.labs, row.alut_ffs);
    CUT_RPT_LOGIC_UTILIZATION u;
    u.collect_counts(four, no_saved_count);
    EXPECT_EQ(u.get_recoverable_ales(), row.recoverable);
    EXPECT_EQ(u.get_needed_ales(), row.needed);
    // The whitespace statistics read the same record.
    CUT_ALE_UTILIZATION_STATISTICS stats;
    CUT_RPT_ALE_COUNT counts = four;
    cut_rpt_whitespace_tracker.get_logic_utilization_stats(stats, nullptr, nullptr, &counts, false, false);
    EXPECT_EQ(stats.recoverable_half_ales_due_to_placement, row.labs < 0 ? 0 : 4 - row.alut_ffs);
  }
}

TEST_F(CutRptLogicUtilization, PreCheckerLocationsTakeThePostFitCount) {
  platform::SCOPED_CURRENT_DEVICE device(device_of(4, 10));
  const CUT_RPT_ALE_COUNT four = count_of({{0, false}, {2, false}, {4, false}, {6, false}});
  CUT_ALE_UTILIZATION_STATISTICS s;
  // Placement recovers 4 - 1 = 3 half-ALEs: h(3) = 2, corrected by B = 1 to 1.
  s.total_post_greedy_count_from_netlist_using_saved_clustering_locations = 1;
  CUT_RPT_LOGIC_UTILIZATION before;
  before.collect_counts(four, s);
  EXPECT_EQ(before.get_recoverable_ales(), 1);
  const CUT_RPT_BLOCK_LOCATION_FROM_VPR none[] = {{-1, 0, 0}};
  CUT_RPT_ATOM_LOCATIONS::store_clustered_block_locations(1, none, true, false);
  CUT_RPT_LOGIC_UTILIZATION after;
  after.collect_counts(four, s);
  EXPECT_EQ(after.get_recoverable_ales(), 0);
  EXPECT_EQ(after.get_needed_ales(), 2);
}

TEST_F(CutRptLogicUtilization, SettersStoreTheirFigure) {
  CUT_RPT_LOGIC_UTILIZATION u;
  u.set_unavailable_ales(1);
  u.set_unavailable_ales_locked_logic(2);
  u.set_unavailable_ales_lab_wide_signal_conflicts(3);
  u.set_unavailable_ales_input_limits(4);
  u.set_unavailable_ales_virtual_ios(5);
  u.set_recoverable_ales(6);
  u.set_needed_ales(7);
  EXPECT_EQ(figures_of(u), (FIGURES{0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 0, 7}));
  const CUT_RPT_LOGIC_UTILIZATION copy = u;
  EXPECT_EQ(figures_of(copy), figures_of(u));
}

}  // namespace
