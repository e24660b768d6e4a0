// The ALM and MLAB collectors: fragments and their mirrors per ALM, half and whole ALM counts, and
// the fractional shares each collector charges to the instances of a hierarchy resource manager.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cut_rpt_entity_utilization_collectors_sys.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_sink.h"
#include "tests/support/hierarchy_fixtures.h"
#include "tests/support/internal_errors.h"

namespace {

using USAGE = CUT_RESOURCE_USAGE;
using MGR = CUT_HIERARCHY_RESOURCE_MANAGER;

// Each test builds its own names: one namespace, "top", holding three instances. Members
// initialise in declaration order, so mgr has to stay first, ns second, and the instance names
// after both.
struct NAMES {
  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
  HDB_INSTANCE_NAME* a = platform::test::make_name(ns, "a");
  HDB_INSTANCE_NAME* b = platform::test::make_name(ns, "b");
  HDB_INSTANCE_NAME* c = platform::test::make_name(ns, "c");
};

// "position:instance[m]" per fragment of the record (m: a mirror).
std::string fragments_of(const CUT_ALM_COLLECTOR::ALM_RECORD& record) {
  std::string out;
  // Expected strings list positions in rising order whatever the order of the adds: a fragment
  // added at 3 whose mirror lands at 0 must print as "0:bm 3:b".
  for (const auto& [position, f] : record.fragments) {
    if (!out.empty()) out += ' ';
    out += std::to_string(position) + ":" + f.name->get_name() + (f.is_mirror ? "m" : "");
  }
  return out;
}

// Each instance's own count of the type.
std::map<std::string, float> shares(const MGR& mgr, const NAMES& n, int type) {
  std::map<std::string, float> out;
  for (const HDB_INSTANCE_NAME* name : {n.a, n.b, n.c}) {
    // An instance with no node and one whose count is exactly zero are both left out. Callers can
    // then compare the map's size with the expected one to catch a charge to an instance that
    // should have none.
    if (const auto* node = mgr.locate_node(name); node != nullptr && node->self_counts.get(type) != 0.0f) {
      out[name->get_name()] = node->self_counts.get(type);
    }
  }
  return out;
}

struct FRAG {
  // Key of the ALM the fragment belongs to; adds with equal keys meet in one record, even with
  // other keys between them.
  int64_t key;
  // In these cases 0 and 1 lie in the top half of the ALM, 3 and 4 in the bottom half.
  int position;
  int instance;  // 0 a, 1 b, 2 c
  // The class decides whether a fragment is mirrored into the other half: here 0, 1, 2 and 3 fill
  // both halves, while 4, 6 and 8 take one.
  int lut_class;
};

TEST(CutAlmCollector, FragmentsMirrorsHalvesAndShares) {
  NAMES n;
  const HDB_INSTANCE_NAME* by[] = {n.a, n.b, n.c};
  struct CASE {
    const char* what;
    std::vector<FRAG> adds;
    std::string fragments;  // of the first record
    float alms;
    std::map<std::string, float> want;
  };
  // An ALM counts 0.5 per occupied half, and that count is split evenly over its fragments,
  // mirrors included. In the arithmetic case a sits at 0 with a mirror at 3 and b at 4: both
  // halves are used, so one ALM over three fragments gives a 2/3 and b 1/3. A real fragment
  // replaces a mirror at its position, but a later real one never displaces an earlier real one.
  const CASE cases[] = {
      {"a 4-input LUT alone in the top half", {{1, 0, 0, 4}}, "0:a", 0.5f, {{"a", 0.5f}}},
      {"a 4-input LUT alone in the bottom half", {{1, 3, 0, 4}}, "3:a", 0.5f, {{"a", 0.5f}}},
      {"a 6-input LUT fills both halves", {{1, 0, 0, 1}}, "0:a 3:am", 1.0f, {{"a", 1.0f}}},
      {"an 8-input LUT in the bottom half", {{1, 3, 1, 0}}, "0:bm 3:b", 1.0f, {{"b", 1.0f}}},
      {"two LUTs and two registers",
       {{1, 0, 0, 4}, {1, 1, 1, 8}, {1, 3, 2, 4}, {1, 4, 0, 8}},
       "0:a 1:b 3:c 4:a",
       1.0f,
       {{"a", 0.5f}, {"b", 0.25f}, {"c", 0.25f}}},
      {"a second 6-input LUT takes the mirror's place",
       {{1, 0, 0, 1}, {1, 3, 1, 1}},
       "0:a 3:b",
       1.0f,
       {{"a", 0.5f}, {"b", 0.5f}}},
      {"a second fragment at a taken position is dropped",
       {{1, 1, 0, 8}, {1, 1, 1, 8}},
       "1:a",
       0.5f,
       {{"a", 0.5f}}},
      {"an arithmetic LUT beside a register in the other half",
       {{1, 0, 0, 3}, {1, 4, 1, 8}},
       "0:a 3:am 4:b",
       1.0f,
       {{"a", 2.0f / 3.0f}, {"b", 1.0f / 3.0f}}},
      {"an ALM met again after another",
       {{1, 0, 0, 4}, {2, 0, 1, 4}, {1, 3, 2, 4}},
       "0:a 3:c",
       1.5f,
       {{"a", 0.5f}, {"b", 0.5f}, {"c", 0.5f}}},
      {"ALMs met in falling key order", {{9, 0, 0, 4}, {2, 3, 1, 4}}, "3:b", 1.0f, {{"a", 0.5f}, {"b", 0.5f}}},
      {"three ALMs: one half, both, one half",
       {{5, 0, 0, 6}, {6, 0, 1, 2}, {7, 4, 2, 8}},
       "0:a",
       2.0f,
       {{"a", 0.5f}, {"b", 1.0f}, {"c", 0.5f}}},
  };
  platform::SCOPED_CURRENT_DEVICE no_device;  // the default ALE geometry: 4 fragments, 10 ALEs a LAB
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    CUT_ALM_COLLECTOR collector;
    for (const FRAG& f : c.adds) collector.add_fragment(f.key, f.position, by[f.instance], f.lut_class);
    ASSERT_FALSE(collector.get_records_by_key().empty());
    // The front record is the one with the lowest key, not the first one added: with keys 9 then
    // 2, the expected text is that of ALM 2, "3:b".
    EXPECT_EQ(fragments_of(*collector.get_records_by_key().front()), c.fragments);
    EXPECT_FLOAT_EQ(collector.get_alm_count(), c.alms);
    // A fresh manager per case, since distributing adds to the counts of the nodes and shares of
    // an earlier case would otherwise remain.
    MGR mgr(true);
    mgr.initialize(*n.ns);
    collector.distribute_to_hierarchy(mgr, USAGE::CUT_ALMS_FINAL);
    const auto got = shares(mgr, n, USAGE::CUT_ALMS_FINAL);
    // Equal sizes here, plus finding every wanted name below, prove that both maps hold the same
    // instances. It is an ASSERT so that at() isn't reached when the sizes differ.
    ASSERT_EQ(got.size(), c.want.size());
    for (const auto& [name, share] : c.want) EXPECT_FLOAT_EQ(got.at(name), share) << name;
  }
}

// More ALMs than a block of records holds, met from the highest key down and each met twice (its
// top half, then after all the others its bottom half): every ALM keeps its own two fragments.
TEST(CutAlmCollector, ManyAlmsInAnyOrder) {
  NAMES n;
  platform::SCOPED_CURRENT_DEVICE no_device;
  constexpr int64_t k_alms = 1000;
  CUT_ALM_COLLECTOR collector;
  // Position 0 with a 4-input LUT fills one half of each ALM, so the count after this pass is 1000
  // * 0.5 = 500.
  for (int64_t key = k_alms; key > 0; --key) collector.add_fragment(key, 0, n.a, 4);
  EXPECT_FLOAT_EQ(collector.get_alm_count(), 0.5f * k_alms);
  // The second pass must find the existing records again. The count then rises to 1000; if new
  // records were made for the same keys, the size check below would see 2000.
  for (int64_t key = k_alms; key > 0; --key) collector.add_fragment(key, 3, n.b, 4);
  EXPECT_FLOAT_EQ(collector.get_alm_count(), 1.0f * k_alms);
  const auto records = collector.get_records_by_key();
  ASSERT_EQ(records.size(), static_cast<size_t>(k_alms));
  for (int64_t i = 0; i < k_alms; ++i) {
    // Keys were added from 1000 down to 1, so rising order puts key i + 1 at index i.
    EXPECT_EQ(records[static_cast<size_t>(i)]->key, i + 1);
    EXPECT_EQ(fragments_of(*records[static_cast<size_t>(i)]), "0:a 3:b") << i;
  }
  MGR mgr(true);
  mgr.initialize(*n.ns);
  collector.distribute_to_hierarchy(mgr, USAGE::CUT_ALMS_FINAL);
  const auto got = shares(mgr, n, USAGE::CUT_ALMS_FINAL);
  // Every ALM is one whole shared by two fragments, so a and b each collect 1000 * 0.5 = 500.
  EXPECT_FLOAT_EQ(got.at("a"), 0.5f * k_alms);
  EXPECT_FLOAT_EQ(got.at("b"), 0.5f * k_alms);
}

TEST(CutAlmCollector, BrokenRecordsAreInternalErrors) {
  NAMES n;
  platform::SCOPED_CURRENT_DEVICE no_device;
  CUT_ALM_COLLECTOR outside;
  // Adding accepts the position without complaint; the error is expected later, when the halves in
  // use are counted.
  outside.add_fragment(1, 6, n.a, 8);  // no position of either half
  EXPECT_EQ(platform::test::internal_error_text([&] { (void)outside.get_alm_count(); }), "using_bottom");
  // Three fragments in one half are six of a four-fragment ALM.
  CUT_ALM_COLLECTOR crowded;
  for (int p : {0, 1, 2}) crowded.add_fragment(1, p, n.a, 8);
  MGR mgr(true);
  mgr.initialize(*n.ns);
  EXPECT_EQ(platform::test::internal_error_text(
                [&] { crowded.distribute_to_hierarchy(mgr, USAGE::CUT_ALMS_FINAL); }),
            "alm_frag_count<=max_frags_per_ale");
  CUT_ALM_COLLECTOR nameless;
  // A null name is likewise accepted on adding and reported once distribution needs a node to
  // charge.
  nameless.add_fragment(1, 0, nullptr, 4);
  EXPECT_EQ(platform::test::internal_error_text(
                [&] { nameless.distribute_to_hierarchy(mgr, USAGE::CUT_ALMS_FINAL); }),
            "node != NULL");
}

TEST(CutMlabCollector, TheEmptyRoomOfALabIsSharedByItsLutramOwners) {
  NAMES n;
  platform::SCOPED_CURRENT_DEVICE no_device;  // 10 ALEs a LAB
  struct ADD {
    int64_t key;
    int instance;
    float weight;
  };
  const HDB_INSTANCE_NAME* by[] = {n.a, n.b, n.c};
  struct CASE {
    const char* what;
    std::vector<ADD> adds;
    std::map<std::string, float> want;
    size_t debug_lines;
  };
  // The room left in a LAB is 10 less the sum of its weights, and each owner gets weight / sum of
  // it. For weights 0.5 and 1.0 the room is 8.5, so a gets 2.83 and b 5.67. LABs are worked out
  // separately and then added up per instance. A full LAB has nothing to share, an overfull one
  // charges nobody and prints its contents, and a zero sum gives no proportion to divide by.
  const CASE cases[] = {
      {"two owners", {{1, 0, 0.5f}, {1, 1, 1.0f}}, {{"a", 0.5f / 1.5f * 8.5f}, {"b", 1.0f / 1.5f * 8.5f}}, 0},
      {"one owner twice", {{1, 0, 0.5f}, {1, 0, 0.5f}}, {{"a", 9.0f}}, 0},
      {"two LABs", {{1, 0, 1.0f}, {2, 0, 0.5f}, {2, 2, 0.5f}}, {{"a", 9.0f + 4.5f}, {"c", 4.5f}}, 0},
      {"a full LAB", {{1, 0, 6.0f}, {1, 1, 4.0f}}, {}, 0},
      {"an overfull LAB", {{1, 0, 6.0f}, {1, 1, 4.5f}}, {}, 5},
      {"weights of nothing", {{1, 0, 0.0f}}, {}, 0},
  };
  msg_initialize();
  // The overfull case checks debug text, so debug output for CUT is switched on before the loop
  // and reset after it.
  platform::msg_debug_enable("CUT", 2);
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    // One capture per case, opened before the collector runs, so the lines counted below belong to
    // this case alone.
    platform::MSG_CAPTURE capture;
    CUT_MLAB_COLLECTOR collector;
    for (const ADD& a : c.adds) collector.add_lutram(a.key, by[a.instance], a.weight);
    MGR mgr(true);
    mgr.initialize(*n.ns);
    collector.distribute_to_hierarchy(mgr, USAGE::CUT_ALMS_MEM_SMEARED);
    const auto got = shares(mgr, n, USAGE::CUT_ALMS_MEM_SMEARED);
    ASSERT_EQ(got.size(), c.want.size());
    for (const auto& [name, share] : c.want) EXPECT_FLOAT_EQ(got.at(name), share) << name;
    std::vector<std::string> lines;
    for (const auto& line : capture.debug_lines()) lines.push_back(line.text);
    // An ASSERT, because the indexing below needs all five lines to be there.
    ASSERT_EQ(lines.size(), c.debug_lines);
    // The texts fit the one case that expects output: 6.0 + 4.5 = 10.5 against a limit of 10, with
    // the owners listed by full path in the order they were added.
    if (c.debug_lines != 0) {
      EXPECT_EQ(lines[0], "Warning: Found MLAB with too many ALEs in it");
      EXPECT_EQ(lines[1], "\tlutram_count: 10.500000, MAX ALEs: 10");
      EXPECT_EQ(lines[2], "Printing LUTRAMs in failing LAB:");
      EXPECT_EQ(lines[3], "\t * LUTRAM: top|a, Count: 6.000000");
      EXPECT_EQ(lines[4], "\t * LUTRAM: top|b, Count: 4.500000");
    }
  }
  platform::msg_debug_reset();
}

}  // namespace

namespace {

// Own and cumulative counts of a small design filled the way the fractional table fills them:
// atoms' names count at their instances, both collectors distribute, finalize derives the rest.
TEST(CutRptFractionalCounts, CollectorsAndFinalizeGiveFractionalOwnAndCumulativeAlms) {
  HDB_NAME_MGR names;
  HDB_NAMESPACE* ns = names.create_namespace("top");
  auto name = [&](const char* path) { return platform::test::make_name(ns, path); };
  const HDB_INSTANCE_NAME* l1 = name("u|l1");
  const HDB_INSTANCE_NAME* l2 = name("u|l2");
  const HDB_INSTANCE_NAME* l3 = name("v|l3");
  const HDB_INSTANCE_NAME* ram1 = name("u|ram1");
  const HDB_INSTANCE_NAME* ram2 = name("v|ram2");
  platform::SCOPED_CURRENT_DEVICE no_device;  // 4 fragments an ALE, 10 ALEs a LAB
  // Built with false, unlike the managers above: counts for u|l1 or v|l3 land on the parent
  // instances u and v, and the leaf names get no nodes of their own.
  MGR mgr(false);
  mgr.initialize(*ns);
  CUT_ALM_COLLECTOR final_alms;  // ALM 1: l1 over l3; ALM 2: l2, a 6-input LUT
  final_alms.add_fragment(1, 0, l1, 4);
  final_alms.add_fragment(1, 3, l3, 4);
  final_alms.add_fragment(2, 0, l2, 1);
  // ALM 1 gives l1 and l3 half each and ALM 2 goes wholly to l2, which makes 1.5 for u and 0.5 for
  // v.
  final_alms.distribute_to_hierarchy(mgr, USAGE::CUT_ALMS_FINAL);
  CUT_ALM_COLLECTOR greedy_alms;  // one ALM: l1, l2 and l3's register
  greedy_alms.add_fragment(1, 0, l1, 4);
  greedy_alms.add_fragment(1, 3, l2, 4);
  greedy_alms.add_fragment(1, 1, l3, 8);
  // Three fragments share one ALM, so each is worth 1/3: u gets 2/3 through l1 and l2, v gets 1/3
  // through l3.
  greedy_alms.distribute_to_hierarchy(mgr, USAGE::CUT_ALMS_POST_GREEDY);
  // The same 0.5 and 1.0 are given to the MLAB collector as weights below. This call records the
  // ALMs the memories occupy themselves; the collector adds the 8.5 left empty around them.
  mgr.update_hierarchy_node_with_a_specific_count(ram1, USAGE::CUT_ALMS_FOR_MEMORY, 0.5f);
  mgr.update_hierarchy_node_with_a_specific_count(ram2, USAGE::CUT_ALMS_FOR_MEMORY, 1.0f);
  CUT_MLAB_COLLECTOR mlabs;
  mlabs.add_lutram(10, ram1, 0.5f);
  mlabs.add_lutram(10, ram2, 1.0f);
  mlabs.distribute_to_hierarchy(mgr, USAGE::CUT_ALMS_MEM_SMEARED);
  // Has to come after all the distributions, because it derives counts from them. Recoverable is
  // final less post-greedy before memory joins final: for u 1.5 - 0.667 = 0.833. Memory, 0.5 +
  // 2.833, then lifts final to 4.833, and needed is 4.833 - 0.833 = 4.
  mgr.finalize_counts();

  struct ROW {
    const char* instance;  // "" for the root
    bool cumulative;
    int type;
    float want;
  };
  // The last row checks that the root's own count stays zero although its cumulative final count
  // is 12: nothing was charged to it directly.
  const ROW rows[] = {
      // u: final 0.5 + 1 = 1.5, post-greedy 2/3, recoverable 1.5 - 2/3; memory 0.5 + 8.5 / 3;
      // final then 1.5 + memory; needed final - recoverable.
      {"u", false, USAGE::CUT_ALMS_POST_GREEDY, 2.0f / 3.0f},
      {"u", false, USAGE::CUT_ALMS_RECOVERABLE, 1.5f - 2.0f / 3.0f},
      {"u", false, USAGE::CUT_ALMS_FOR_MEMORY, 0.5f + 8.5f / 3.0f},
      {"u", false, USAGE::CUT_ALMS_FINAL, 1.5f + 0.5f + 8.5f / 3.0f},
      {"u", false, USAGE::CUT_ALMS_NEEDED, 4.0f},
      // v: final 0.5, post-greedy 1/3; memory 1 + 17 / 3; needed 0.5 + 20 / 3 - 1 / 6.
      {"v", false, USAGE::CUT_ALMS_RECOVERABLE, 0.5f - 1.0f / 3.0f},
      {"v", false, USAGE::CUT_ALMS_FOR_MEMORY, 1.0f + 17.0f / 3.0f},
      {"v", true, USAGE::CUT_ALMS_NEEDED, 7.0f},
      // The design: 2 final ALMs, 1 after greedy, the LAB's 10 ALEs for memory.
      {"", true, USAGE::CUT_ALMS_POST_GREEDY, 1.0f},
      {"", true, USAGE::CUT_ALMS_RECOVERABLE, 1.0f},
      {"", true, USAGE::CUT_ALMS_FOR_MEMORY, 10.0f},
      {"", true, USAGE::CUT_ALMS_FINAL, 12.0f},
      {"", true, USAGE::CUT_ALMS_NEEDED, 11.0f},
      {"", false, USAGE::CUT_ALMS_FINAL, 0.0f},
  };
  for (const ROW& row : rows) {
    const HDB_INSTANCE_NAME* at = *row.instance == '\0' ? ns->get_rooted_at() : name(row.instance);
    const auto* node = mgr.locate_node(at);
    ASSERT_NE(node, nullptr) << row.instance;
    const USAGE& counts = row.cumulative ? node->cumulative_counts : node->self_counts;
    // A tolerance rather than EXPECT_FLOAT_EQ, as sums and differences of thirds are rounded in a
    // different order here than in the code under test.
    EXPECT_NEAR(counts.get(row.type), row.want, 1e-5) << row.instance << " type " << row.type;
  }
  // Confirms that the leaf's share was folded into u rather than kept on a node for l1.
  EXPECT_EQ(mgr.locate_node(l1), nullptr);
}

}  // namespace
