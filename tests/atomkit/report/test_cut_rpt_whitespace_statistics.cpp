// Statistics the whitespace tracker derives from its records: the clustering difficulty (mean
// rounded half up, the pre-checker's fixed answer), and the half-ALE statistics of a small netlist
// worked out by hand: rounding of the summed records, memory-LAB room, the post-greedy count from
// the process's greedy record or from a subsection's own ALE count, the count from the saved
// clustering locations, filling LABs, and the debug lines.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "cut_rpt_ale_count.h"
#include "cut_rpt_atom_locations.h"
#include "cut_rpt_atom_stats.h"
#include "cut_rpt_logic_utilization.h"
#include "cut_rpt_utility.h"
#include "cut_rpt_whitespace_tracker.h"
#include "platform/base/cfg_switches.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_sink.h"
#include "tests/atomkit/report/test_cut_rpt_location_fixture.h"
#include "tests/support/internal_errors.h"

namespace {

using namespace cut_rpt_loc_test;
using RECORD = CUT_RPT_WHITESPACE::RECORD;

// A record of the atom with the difficulty and the eleven values in field order.
RECORD record(const CDB_ATOM_NODE* atom, int difficulty, const std::array<float, 11>& values = {}) {
  RECORD r{};
  r.atom_id = id(atom);
  r.clustering_difficulty = difficulty;
  // The eleven floats lie side by side from the first one.
  std::memcpy(reinterpret_cast<char*>(&r) + offsetof(RECORD, whitespace_kind_0), values.data(),
              sizeof(values));
  return r;
}

void register_records(const std::vector<RECORD>& records) {
  cut_rpt_whitespace_tracker.register_whitespace_for_atoms(static_cast<int64_t>(records.size()),
                                                           records.data(), 0, nullptr,
                                                           CUT_RPT_WHITESPACE::WHITESPACE_FROM_CLUSTERING);
}

class CutRptWhitespaceStatistics : public LOCATIONS_TEST {};

TEST_F(CutRptWhitespaceStatistics, ClusteringDifficultyIsTheMeanRoundedHalfUp) {
  NETLIST n;
  CDB_ATOM_NODE* a = n.lut("a", 2);
  CDB_ATOM_NODE* b = n.lut("b", 2);
  CDB_ATOM_NODE* c = n.lut("c", 2);
  CDB_ATOM_BLACKBOX* box = n.b.box("sub", {}, {});
  NETLIST_BUILDER sub = n.b.child(box, "sub_netlist");
  CDB_ATOM_NODE* inner = sub.lut("inner", 1);
  NETLIST other;
  CDB_ATOM_NODE* stranger = nullptr;
  for (int i = 0; i < 12; ++i) stranger = other.lut("s" + std::to_string(i), 1);  // an id beyond n's atoms
  ASSERT_GT(id(stranger), id(inner));
  struct CASE {
    const char* what;
    bool registered;
    std::vector<RECORD> records;
    bool pre_checker;
    const CDB_ATOM_NETLIST* netlist;
    int expected;
  };
  const CASE cases[] = {
      {"2 and 3 give 2.5, rounded up", true, {record(a, 2), record(b, 3)}, false, n.get(), 3},
      {"1, 1 and 2 give 1.33", true, {record(a, 1), record(b, 1), record(c, 2)}, false, n.get(), 1},
      {"1 and 2 give 1.5, rounded up", true, {record(a, 1), record(c, 2)}, false, n.get(), 2},
      {"a blackbox's atom counts", true, {record(a, 1), record(inner, 5)}, false, n.get(), 3},
      {"a later record of one atom wins",
       true,
       {record(a, 9), record(b, 2), record(a, 4)},
       false,
       n.get(),
       3},
      {"no atom of the netlist has a record", true, {record(stranger, 7)}, false, n.get(), 0},
      {"zero records", true, {}, false, n.get(), 0},
      {"nothing registered", false, {}, false, n.get(), 0},
      {"no netlist", true, {record(a, 2)}, false, nullptr, 0},
      {"the pre-checker's blocks", true, {record(a, 1), record(b, 1)}, true, n.get(), 3},
      {"the pre-checker's blocks without records", false, {}, true, n.get(), 3},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    clear();
    if (c.registered) register_records(c.records);
    if (c.pre_checker) {
      const CUT_RPT_BLOCK_LOCATION_FROM_VPR blocks[] = {{id(a), 0, 0}};
      CUT_RPT_ATOM_LOCATIONS::store_clustered_block_locations(1, blocks, true, false);
    }
    EXPECT_EQ(cut_rpt_whitespace_tracker.get_clustering_difficulty_of_atoms(c.netlist), c.expected);
  }
}

// The netlist of the statistics: in LAB 0 (4 fragments per ALE, 10 ALEs per LAB) ALE 0 holds l0 with
// its register r0 on top and l2 with r2 below, ALE 1 holds l4 alone on top; LAB 1 holds a LUTRAM
// of address width 5 in one half of its ALE. A virtual IO has no location.
//   ALE counts: 4 half-ALEs (3 logic, 1 memory), 1 logic LAB, 1 memory LAB.
//   Saved clustering locations: ALM 0 full, ALM 1 half used, the LUTRAM left out -> 3 half-ALEs.
struct DESIGN {
  NETLIST n;
  CDB_ATOM_NODE* l0 = n.lut("l0", 2);
  CDB_ATOM_NODE* r0 = n.reg("r0", "LAB", l0);
  CDB_ATOM_NODE* l2 = n.lut("l2", 2);
  CDB_ATOM_NODE* r2 = n.reg("r2", "LAB", l2);
  CDB_ATOM_NODE* l4 = n.lut("l4", 2);
  CDB_ATOM_NODE* ram = n.b.atom(CDB_ATOM_DRAVON_MLAB_ENUM, "ram", {}, {});
  CDB_ATOM_NODE* vio = n.lut("vio", 1);
  std::vector<CUT_RPT_BLOCK_LOCATION_FROM_VPR> blocks;

  DESIGN() {
    CGA_INTERFACE* cga = cga_init_for(DEV_FAMILY_DRAVON);
    EXPECT_TRUE(cga->set_uint_data(ram, CGA_UINT_ADDRESS_WIDTH, 5u));
    EXPECT_TRUE(cga->set_uint_data(ram, CGA_UINT_DATA_WIDTH, 20u));
    vio->set_bit(CDB_ATOM_BITS_VIRTUAL_IO);
    blocks = {{id(l0), 0, 0}, {id(r0), 0, 1}, {id(l2), 0, 2},
              {id(r2), 0, 3}, {id(l4), 0, 4}, {id(ram), 1, 0}};
  }
  CUT_RPT_ALE_COUNT counts() const {
    CUT_RPT_ATOM_LOCATIONS table(n.get());
    table.store_locations_from_vpr(static_cast<int>(blocks.size()), blocks.data());
    CUT_RPT_ALE_COUNT result;
    result.update_ale_counts_from_placement(n.get(), &table, DEV_FAMILY_DRAVON, nullptr);
    return result;
  }
  // Values, field order: kind 0, 6-LUT, 7-LUT, 8-LUT, kind 4, input limit, LAB-wide conflict,
  // kind 7, locked, LUT-register packing, register packing. Summed over l0 and l2:
  //   0.75 -> 1, 1.5 -> 2, 0.5 -> 1, 1.5 -> 2, 1.25 -> 1, 0.5 -> 1, 1.5 -> 2, 9 (not shown),
  //   2.5 -> 3, 1.5 -> 2, 1.25 -> 1.
  std::vector<RECORD> records() const {
    return {record(l0, 2, {0.5f, 1.0f, 0.25f, 1.0f, 1.0f, 0.25f, 1.0f, 4.0f, 2.0f, 1.0f, 1.0f}),
            record(l2, 3, {0.25f, 0.5f, 0.25f, 0.5f, 0.25f, 0.25f, 0.5f, 5.0f, 0.5f, 0.5f, 0.25f})};
  }
};

// The nineteen fields in declared order.
std::vector<int> fields_of(const CUT_ALE_UTILIZATION_STATISTICS& s) {
  return {s.estimated_half_ales,
          s.unavailable_half_ales,
          s.empty_memory_lab_half_ales,
          s.whitespace_half_ales,
          s.lut8_whitespace_half_ales,
          s.lut7_whitespace_half_ales,
          s.lut6_whitespace_half_ales,
          s.first_other_whitespace_half_ales,
          s.second_other_whitespace_half_ales,
          s.lab_wide_signal_conflict_half_ales,
          s.input_limit_half_ales,
          s.virtual_io_count,
          s.locked_logic_half_ales,
          s.reserved_half_ales,
          s.recoverable_half_ales,
          s.recoverable_half_ales_due_to_placement,
          s.recoverable_half_ales_due_to_clustering,
          s.netlist_is_subsection_of_design ? 1 : 0,
          s.total_post_greedy_count_from_netlist_using_saved_clustering_locations};
}

TEST_F(CutRptWhitespaceStatistics, HalfAleStatisticsByHand) {
  platform::SCOPED_CURRENT_DEVICE device(device_of(4, 10));
  DESIGN d;
  CUT_RPT_ALE_COUNT counts = d.counts();
  ASSERT_EQ(counts.get_half_ale_count(), 4);
  ASSERT_EQ(counts.get_logic_half_ale_count(), 3);
  ASSERT_EQ(counts.get_memory_half_ale_count(), 1);
  ASSERT_EQ(counts.get_logic_lab_count(), 1);
  ASSERT_EQ(counts.get_memory_lab_count(), 1);
  CUT_RPT_ATOM_STATS stats(d.n.get(), DEV_FAMILY_DRAVON);
  ASSERT_EQ(stats.get_virtual_io_count(), 1);

  enum CLUSTERING { NONE, COMPLETE, PARTIAL, PRE_CHECKER };
  std::vector<RECORD> heavy = d.records();
  heavy.push_back(record(d.l4, 1, {0, 0, 0, 30.0f}));  // 30 more 8-LUT halves: 32 in all
  struct CASE {
    const char* what;
    bool registered;
    std::vector<RECORD> records;
    bool subsection;
    bool fill_labs;
    bool with_stats;
    CLUSTERING clustering;
    std::vector<int> expected;
  };
  // Whitespace 2+1+2+1+1+2+1 + 1 virtual IO + 3 locked = 14; empty memory room 20 - 1 = 19;
  // unavailable 33. Recoverable by clustering 1 + 2 = 3; by placement 3 logic halves less the
  // greedy 2 = 1 (a subsection: less its own 4, so 0). Estimate 4 + 33 - 4 = 33 (subsection 34).
  // Filling 2 LABs of 20 halves adds 40 - 33 = 7 to the estimate and the unavailable halves.
  const CASE cases[] = {
      {"whole design",
       true,
       d.records(),
       false,
       false,
       true,
       COMPLETE,
       {33, 33, 19, 14, 2, 1, 2, 1, 1, 2, 1, 1, 3, 0, 4, 1, 3, 0, 3}},
      {"a subsection counts its own post-greedy halves",
       true,
       d.records(),
       true,
       false,
       true,
       COMPLETE,
       {34, 33, 19, 14, 2, 1, 2, 1, 1, 2, 1, 1, 3, 0, 3, 0, 3, 1, 3}},
      {"filled LABs",
       true,
       d.records(),
       false,
       true,
       true,
       COMPLETE,
       {40, 40, 19, 14, 2, 1, 2, 1, 1, 2, 1, 1, 3, 0, 4, 1, 3, 0, 3}},
      // 44 whitespace halves: the estimate 4 + 63 - 4 = 63 is beyond the 40 of two full LABs.
      {"filling never lowers",
       true,
       heavy,
       false,
       true,
       true,
       COMPLETE,
       {63, 63, 19, 44, 32, 1, 2, 1, 1, 2, 1, 1, 3, 0, 4, 1, 3, 0, 3}},
      // Only the virtual IO and the memory room: 4 + 20 - 1.
      {"no records",
       false,
       {},
       false,
       false,
       true,
       COMPLETE,
       {23, 20, 19, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 3}},
      {"no atom statistics",
       true,
       d.records(),
       false,
       false,
       false,
       COMPLETE,
       {32, 32, 19, 13, 2, 1, 2, 1, 1, 2, 1, 0, 3, 0, 4, 1, 3, 0, 3}},
      {"clustering stored no locations",
       true,
       d.records(),
       false,
       false,
       true,
       NONE,
       {33, 33, 19, 14, 2, 1, 2, 1, 1, 2, 1, 1, 3, 0, 4, 1, 3, 0, -1}},
      {"clustering stored part of the locations",
       true,
       d.records(),
       false,
       false,
       true,
       PARTIAL,
       {33, 33, 19, 14, 2, 1, 2, 1, 1, 2, 1, 1, 3, 0, 4, 1, 3, 0, -1}},
      {"the pre-checker's locations",
       true,
       d.records(),
       false,
       false,
       true,
       PRE_CHECKER,
       {33, 33, 19, 14, 2, 1, 2, 1, 1, 2, 1, 1, 3, 0, 4, 1, 3, 0, -1}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    clear();
    cut_rpt_greedy_stats.set_post_greedy_ale_stats(1, 2);
    if (c.registered) register_records(c.records);
    if (c.clustering != NONE) {
      CUT_RPT_ATOM_LOCATIONS::store_clustered_block_locations(static_cast<int>(d.blocks.size()),
                                                              d.blocks.data(), c.clustering == PRE_CHECKER,
                                                              c.clustering == PARTIAL);
    }
    CUT_ALE_UTILIZATION_STATISTICS s;
    s.reserved_half_ales = 99;  // every field is written
    cut_rpt_whitespace_tracker.get_logic_utilization_stats(s, d.n.get(), c.with_stats ? &stats : nullptr,
                                                           &counts, c.fill_labs, c.subsection);
    EXPECT_EQ(fields_of(s), c.expected);
  }

  // A subsection needs a netlist to be a real partition: without one the greedy record serves.
  clear();
  cut_rpt_greedy_stats.set_post_greedy_ale_stats(1, 2);
  CUT_ALE_UTILIZATION_STATISTICS s;
  cut_rpt_whitespace_tracker.get_logic_utilization_stats(s, nullptr, nullptr, &counts, false, true);
  EXPECT_EQ(fields_of(s), (std::vector<int>{22, 19, 19, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, -1}));

  const auto e = platform::test::internal_error_of([&] {
    cut_rpt_whitespace_tracker.get_logic_utilization_stats(s, d.n.get(), &stats, nullptr, false, true);
  });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->text(), "ale_count != NULL");
  EXPECT_EQ(e->module(), "CUT");
}

TEST_F(CutRptWhitespaceStatistics, DebugLinesFollowTheSwitch) {
  platform::SCOPED_CURRENT_DEVICE device(device_of(4, 10));
  DESIGN d;
  CUT_RPT_ALE_COUNT counts = d.counts();
  msg_initialize();
  platform::msg_debug_enable("CUT", 2);
  const std::vector<std::string> whole = {
      "total_post_greedy_alut_ff_count = cut_rpt_greedy_stats.get_post_greedy_alut_ff_count() = 2\n",
      "get_post_greedy_count_from_netlist_using_saved_clustering_locations(netlist) returning -1 because "
      "clustering did not store block locations\n",
      "utilization_stats.total_post_greedy_count_from_netlist_using_saved_clustering_locations = "
      "get_post_greedy_count_from_netlist_using_saved_clustering_locations(atom_netlist) = -1\n",
      "old reporting stats:",
      "alut recoverable due to lutreg: 0",
      "alut recoverable due to regpack: 0",
      "alut recoverable due to clust total: 0",
      "post fit logic count: 3 ",
      "post greedy logic count: 2 ",
      "alut recoverable due to place total: 1",
      "alut recoverable : 1",
  };
  std::vector<std::string> subsection = whole;
  subsection[0] =
      "netlist_is_subsection_of_design && is_netlist_real_partition so total_post_greedy_alut_ff_count = "
      "ale_count->get_half_ale_count() = 4\n";
  subsection[8] = "post greedy logic count: 4 ";
  subsection[9] = "alut recoverable due to place total: 0";
  subsection[10] = "alut recoverable : 0";
  std::vector<std::string> pre_checker = whole;
  pre_checker[1] =
      "get_post_greedy_count_from_netlist_using_saved_clustering_locations(netlist) returning -1 because "
      "blocks came from pre-checker\n";
  struct CASE {
    const char* what;
    const char* debug_switch;
    bool subsection;
    bool pre_checker;
    std::vector<std::string> expected;
  };
  const CASE cases[] = {
      {"switch off", "off", false, false, {}},
      {"whole design", "on", false, false, whole},
      {"subsection", "on", true, false, subsection},
      {"pre-checker", "on", false, true, pre_checker},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    clear();
    cut_rpt_greedy_stats.set_post_greedy_ale_stats(1, 2);
    if (c.pre_checker) {
      CUT_RPT_ATOM_LOCATIONS::store_clustered_block_locations(static_cast<int>(d.blocks.size()),
                                                              d.blocks.data(), true, false);
    }
    platform::cfg_set_override("logic_util_debug_msgs", c.debug_switch);
    platform::MSG_CAPTURE capture;
    CUT_ALE_UTILIZATION_STATISTICS s;
    cut_rpt_whitespace_tracker.get_logic_utilization_stats(s, d.n.get(), nullptr, &counts, false,
                                                           c.subsection);
    std::vector<std::string> lines;
    for (const auto& line : capture.debug_lines()) lines.push_back(line.text);
    EXPECT_EQ(lines, c.expected);
  }
  platform::cfg_clear_override("logic_util_debug_msgs");
  platform::msg_debug_reset();
}

}  // namespace
