// The usage record's combine rule, the resource type table, and the hierarchy resource manager:
// nodes made for missing ancestors, children in leaf order, and the derivation passes of
// finalize_counts checked against hand-computed own and cumulative counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cut_rpt_entity_utilization_collectors_sys.h"
#include "platform/base/cfg_switches.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/report/rdb_texts.h"
#include "tests/support/hierarchy_fixtures.h"
#include "tests/support/internal_errors.h"
#include "tests/support/temp_dir.h"

namespace {

using USAGE = CUT_RESOURCE_USAGE;
using MGR = CUT_HIERARCHY_RESOURCE_MANAGER;

// Members initialise in declaration order and ns is created from mgr, so mgr must stay first.
struct NAMES {
  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
  HDB_INSTANCE_NAME* name(const std::string& path) { return platform::test::make_name(ns, path); }
};

// Returns the leaves in the order the node stores them, without sorting, so a comparison with the
// result tests the manager's own ordering. The node must exist: it is dereferenced at once.
std::vector<std::string> child_leaves(const MGR::HIERARCHY_RESOURCE_COUNTER_NODE* node) {
  std::vector<std::string> out;
  for (const HDB_INSTANCE_NAME* c : node->children) out.push_back(c->get_name());
  return out;
}

// Each type starts with its own index as its count and receives 0.5, so a sum written to the wrong
// index shows up: type 5 must end at exactly 5.5. These values are exact in a float, which allows
// plain equality.
TEST(CutResourceUsage, CombineSumsEveryTypeButMaxDepthWhichTakesTheLarger) {
  struct ROW {
    float into_depth, add_depth, want_depth;
  };
  // The larger depth stands once on each side, so neither "keep the first" nor "take the second"
  // would pass. The equal pairs rule out a sum: 2.5 and 2.5 must stay 2.5.
  const ROW rows[] = {{5, 3, 5}, {3, 5, 5}, {0, 0, 0}, {2.5f, 2.5f, 2.5f}};
  for (const ROW& row : rows) {
    USAGE into, add;
    for (int i = 0; i < USAGE::CUT_MAX_RESOURCE_TYPES_ENUM; ++i) {
      into.at(i) = static_cast<float>(i);
      add.at(i) = 0.5f;
    }
    // Overwrites what the loop above put at this index, so it has to come after the loop.
    into.at(USAGE::CUT_MAX_DEPTH) = row.into_depth;
    add.at(USAGE::CUT_MAX_DEPTH) = row.add_depth;
    USAGE::combine(into, add);
    // Max Depth is the last index, 67, so stopping before it covers exactly the summed types.
    for (int i = 0; i < USAGE::CUT_MAX_DEPTH; ++i) EXPECT_EQ(into.get(i), static_cast<float>(i) + 0.5f) << i;
    EXPECT_EQ(into.get(USAGE::CUT_MAX_DEPTH), row.want_depth);
  }
  USAGE u;
  // Valid indices are 0 to 67, so -1 and 68 are the nearest wrong values on either side.
  for (int bad : {-1, 68, 1000}) {
    // The expected string is the text of the failed condition itself, so rewording that check,
    // even its spacing, breaks this comparison.
    EXPECT_EQ(platform::test::internal_error_text([&] { (void)u.get(bad); }),
              "i>= CUT_LCELLS && i < CUT_MAX_RESOURCE_TYPES_ENUM");
  }
}

TEST(CutResourceUsage, TheTypeTableHoldsEveryColumnTextInIndexOrder) {
  struct ROW {
    int type;
    std::string text;
  };
  // Texts are not unique: 13 and 22 share one, as do 20 and 23. A column therefore has to be
  // identified by its index and not by its title.
  const ROW rows[] = {
      {0, "Logic Cells"},
      {2, "DKCells Reserved For Test & Other Overhead"},
      {5, "ALUTs"},
      {6, RDB_LU_ALM_NEEDED},
      {7, RDB_LU_ALM_FINAL},
      {8, "Post Greedy hidden"},
      {9, RDB_LU_ALM_RECOVERABLE},
      {10, RDB_LU_ALM_UNAVAILABLE},
      {13, "Combinational ALUTs"},
      {22, "Combinational ALUTs"},
      {20, "Dedicated Logic Registers"},
      {23, "Dedicated Logic Registers"},
      {40, "[B] Estimate of DSPs recoverable by dense merging"},
      {54, "Combinational with no register\nALUT/register pair"},
      {56, "Combinational with a register\nALUT/register pair"},
      {59, RDB_ADCS},
      {60, RDB_IOPLLS},
      {65, RDB_HSSI_TX_PMA},
      {66, "Logic modules"},
      {67, "Max Depth"},
  };
  for (const ROW& row : rows) EXPECT_EQ(cut_rpt_get_resource_type_name(row.type), row.text) << row.type;
  for (int bad : {-1, 68}) {
    EXPECT_EQ(platform::test::internal_error_text([&] { (void)cut_rpt_get_resource_type_name(bad); }),
              "i>= CUT_LCELLS && i < CUT_MAX_RESOURCE_TYPES_ENUM");
    // Asking whether a type is enabled applies the same range check as asking for its name.
    EXPECT_EQ(platform::test::internal_error_text([&] { (void)cut_rpt_resource_type_is_enabled(bad); }),
              "i>= CUT_LCELLS && i < CUT_MAX_RESOURCE_TYPES_ENUM");
  }
  // The flag lives in a table shared by the whole process. Flipping the value found there, instead
  // of setting a fixed one, makes the test independent of the default, and the old value is put
  // back so that other tests see no change.
  const bool was = cut_rpt_resource_type_is_enabled(57);
  cut_rpt_set_resource_type_enabled(57, !was);
  EXPECT_EQ(cut_rpt_resource_types[57].enabled, !was);
  cut_rpt_set_resource_type_enabled(57, was);
}

TEST(CutHierarchyResourceManager, CountingBelowTheRootMakesAndLinksEveryMissingAncestor) {
  NAMES n;
  HDB_INSTANCE_NAME* atom = n.name("a|b|c|lut");
  // With false, a name passed in is taken as an atom and counted at its parent instance; with
  // true, as for the second manager below, the name is itself the key.
  MGR mgr(false);
  mgr.initialize(*n.ns);
  ASSERT_EQ(mgr.get_root_iname(), n.ns->get_rooted_at());
  // Initializing alone creates the root node, so later node counts include it.
  EXPECT_EQ(mgr.get_node_count(), 1u);
  mgr.update_hierarchy_node_with_a_specific_count(atom, USAGE::CUT_ALUTS, 2.0f);
  EXPECT_EQ(mgr.get_node_count(), 4u);        // root, a, a|b, a|b|c
  EXPECT_EQ(mgr.locate_node(atom), nullptr);  // the atom counts at its instance
  const auto* c = mgr.locate_node(n.name("a|b|c"));
  ASSERT_NE(c, nullptr);
  // Nodes below the root carry the full path behind a "||top|" prefix, while the root is plain
  // "top".
  EXPECT_EQ(c->name, "||top|a|b|c");
  EXPECT_EQ(c->self_counts.get(USAGE::CUT_ALUTS), 2.0f);
  EXPECT_EQ(mgr.locate_node(n.name("a|b"))->name, "||top|a|b");
  EXPECT_EQ(child_leaves(mgr.locate_node(n.name("a|b"))), std::vector<std::string>{"c"});
  EXPECT_EQ(child_leaves(mgr.locate_node(n.name("a"))), std::vector<std::string>{"b"});
  const auto* root = mgr.locate_node(n.ns->get_rooted_at());
  EXPECT_EQ(root->name, "top");
  EXPECT_EQ(child_leaves(root), std::vector<std::string>{"a"});
  // Ancestors made only to link the tree hold no own counts: the 2 ALUTs stay at a|b|c and are not
  // added upwards at this point.
  EXPECT_EQ(mgr.locate_node(n.name("a"))->self_counts, USAGE());

  // A name keyed by itself; a zero count makes no node.
  MGR given(true);
  // Nodes belong to a manager and not to the namespace, so this one starts again with just its
  // root.
  given.initialize(*n.ns);
  given.update_hierarchy_node_with_a_specific_count(n.name("x|y"), USAGE::CUT_PINS, 0.0f);
  EXPECT_EQ(given.get_node_count(), 1u);
  given.update_hierarchy_node_with_a_specific_count(n.name("x|y"), USAGE::CUT_PINS, 1.0f);
  ASSERT_NE(given.locate_node(n.name("x|y")), nullptr);
  EXPECT_EQ(given.locate_node(n.name("x|y"))->self_counts.get(USAGE::CUT_PINS), 1.0f);
  EXPECT_EQ(child_leaves(given.locate_node(n.name("x"))), std::vector<std::string>{"y"});
}

// Upper case sorts before lower case, a prefix before the longer name, and '_' (0x5F) before 'b'
// (0x62), which puts a_1 ahead of ab.
TEST(CutHierarchyResourceManager, ChildrenFollowTheByteOrderOfTheirLeaves) {
  NAMES n;
  MGR mgr(true);
  mgr.initialize(*n.ns);
  // The leaves arrive unsorted, so keeping the order of insertion would fail.
  for (const char* leaf : {"b", "ab", "a", "B", "a_1"}) {
    mgr.update_hierarchy_node_with_a_specific_count(n.name(std::string("p|") + leaf), USAGE::CUT_LCELLS,
                                                    1.0f);
  }
  mgr.update_hierarchy_node_with_a_specific_count(n.name("p|a"), USAGE::CUT_LCELLS, 1.0f);  // once only
  EXPECT_EQ(child_leaves(mgr.locate_node(n.name("p"))),
            (std::vector<std::string>{"B", "a", "a_1", "ab", "b"}));
  // The repeated name added to the existing node, 1 + 1, and did not produce a second child.
  EXPECT_EQ(mgr.locate_node(n.name("p|a"))->self_counts.get(USAGE::CUT_LCELLS), 2.0f);
}

TEST(CutHierarchyResourceManager, UpdatesMissingANodeOrATypeAreInternalErrors) {
  NAMES n;
  MGR mgr(false);
  mgr.initialize(*n.ns);
  EXPECT_EQ(platform::test::internal_error_text(
                [&] { mgr.update_hierarchy_node_with_a_specific_count(nullptr, USAGE::CUT_LCELLS, 1.0f); }),
            "node != NULL");
  // The root has no parent to count at.
  EXPECT_EQ(platform::test::internal_error_text(
                [&] { mgr.update_hierarchy_resource_with_global_counts(n.ns->get_rooted_at(), USAGE()); }),
            "node != NULL");
  // Index 68 is one past the last type, and the batch update must reject it just as a direct
  // access does.
  EXPECT_EQ(platform::test::internal_error_text([&] {
              mgr.update_hierarchy_resource_with_specific_counts(n.name("a|l"), {{68, 1.0f}});
            }),
            "i>= CUT_LCELLS && i < CUT_MAX_RESOURCE_TYPES_ENUM");
  MGR fresh(false);
  // Finalizing needs the root that initialize sets, so calling it first is an internal error;
  // looking up a node in the same state merely gives null.
  EXPECT_EQ(platform::test::internal_error_text([&] { fresh.finalize_counts(); }), "m_root_iname != nullptr");
  EXPECT_EQ(fresh.locate_node(n.ns->get_rooted_at()), nullptr);
}

// Own counts as given; the expected own and cumulative counts after finalize worked out by hand.
TEST(CutHierarchyResourceManager, FinalizeDerivesMemoryUnavailableRecoverableAndNeededAlms) {
  NAMES n;
  // Names are their own keys here, so u, v and w hold the counts directly. v lies below u, and w
  // is a sibling of u, which gives two levels to accumulate.
  MGR mgr(true);
  mgr.initialize(*n.ns);
  HDB_INSTANCE_NAME* u = n.name("u");
  HDB_INSTANCE_NAME* v = n.name("u|v");
  HDB_INSTANCE_NAME* w = n.name("w");
  // u: final 2, post-greedy 3, recoverable 0.5 (clamps to 0); LUTRAM 1.0 + smeared 0.25; depth 3.
  mgr.update_hierarchy_resource_with_specific_counts(u, {{USAGE::CUT_ALMS_FINAL, 2.0f},
                                                         {USAGE::CUT_ALMS_POST_GREEDY, 3.0f},
                                                         {USAGE::CUT_ALMS_RECOVERABLE, 0.5f},
                                                         {USAGE::CUT_ALMS_FOR_MEMORY, 1.0f},
                                                         {USAGE::CUT_ALMS_MEM_SMEARED, 0.25f},
                                                         {USAGE::CUT_MAX_DEPTH, 3.0f}});
  // v: final 4, post-greedy 1, 3 virtual pins (1.5 unavailable), depth 7.
  mgr.update_hierarchy_resource_with_specific_counts(v, {{USAGE::CUT_ALMS_FINAL, 4.0f},
                                                         {USAGE::CUT_ALMS_POST_GREEDY, 1.0f},
                                                         {USAGE::CUT_VIRTUAL_PINS, 3.0f},
                                                         {USAGE::CUT_MAX_DEPTH, 7.0f}});
  // w: final - recoverable + unavailable is exactly 0, so its earlier "needed" of 9 stays.
  mgr.update_hierarchy_resource_with_specific_counts(w, {{USAGE::CUT_ALMS_FINAL, 1.0f},
                                                         {USAGE::CUT_ALMS_POST_GREEDY, 2.0f},
                                                         {USAGE::CUT_ALMS_RECOVERABLE, 2.0f},
                                                         {USAGE::CUT_ALMS_UNAVAILABLE, 0.0f},
                                                         {USAGE::CUT_ALMS_NEEDED, 9.0f}});
  // The order of the derivations matters. For u, recoverable is worked out before memory joins the
  // final figure: 2 - 3 + 0.5 clamps to 0. With the 1.25 of memory added first it would be 3.25 -
  // 3 + 0.5 = 0.75, and needed would drop to 2.5.
  mgr.finalize_counts();

  // One row checks one type of one node, in either its own or its cumulative counts.
  struct ROW {
    const HDB_INSTANCE_NAME* name;
    bool cumulative;
    int type;
    float want;
  };
  const ROW rows[] = {
      // u own: memory 1.25; recoverable max(2 - 3 + 0.5, 0) = 0; final 2 + 1.25; needed 3.25.
      {u, false, USAGE::CUT_ALMS_FOR_MEMORY, 1.25f},
      {u, false, USAGE::CUT_ALMS_RECOVERABLE, 0.0f},
      {u, false, USAGE::CUT_ALMS_FINAL, 3.25f},
      {u, false, USAGE::CUT_ALMS_NEEDED, 3.25f},
      // v own: unavailable 1.5; recoverable 4 - 1 = 3; final 4; needed 4 - 3 + 1.5.
      {v, false, USAGE::CUT_ALMS_UNAVAILABLE, 1.5f},
      {v, false, USAGE::CUT_ALMS_RECOVERABLE, 3.0f},
      {v, false, USAGE::CUT_ALMS_NEEDED, 2.5f},
      {v, true, USAGE::CUT_ALMS_NEEDED, 2.5f},
      // u cumulative: final 6, post-greedy 4, recoverable (0.5 + 0) -> 6 - 4 + 0.5 = 2.5 (not the sum
      // of the own figures 0 + 3); memory 1.25; final 7.25; unavailable 1.5; needed 7.25 - 2.5 + 1.5.
      {u, true, USAGE::CUT_ALMS_RECOVERABLE, 2.5f},
      {u, true, USAGE::CUT_ALMS_FINAL, 7.25f},
      {u, true, USAGE::CUT_ALMS_UNAVAILABLE, 1.5f},
      {u, true, USAGE::CUT_ALMS_NEEDED, 6.25f},
      {u, true, USAGE::CUT_MAX_DEPTH, 7.0f},
      {u, true, USAGE::CUT_VIRTUAL_PINS, 3.0f},
      // w own: recoverable 1 - 2 + 2 = 1; needed 1 - 1 + 0 = 0, so 9 stays.
      {w, false, USAGE::CUT_ALMS_RECOVERABLE, 1.0f},
      {w, false, USAGE::CUT_ALMS_NEEDED, 9.0f},
      // the root: sums of u and w; recoverable 7 - 6 + (0.5 + 2) = 3.5; needed 8.25 - 3.5 + 1.5.
      {n.ns->get_rooted_at(), true, USAGE::CUT_ALMS_POST_GREEDY, 6.0f},
      {n.ns->get_rooted_at(), true, USAGE::CUT_ALMS_RECOVERABLE, 3.5f},
      {n.ns->get_rooted_at(), true, USAGE::CUT_ALMS_FINAL, 8.25f},
      {n.ns->get_rooted_at(), true, USAGE::CUT_ALMS_NEEDED, 6.25f},
      {n.ns->get_rooted_at(), false, USAGE::CUT_ALMS_NEEDED, 0.0f},
      {n.ns->get_rooted_at(), true, USAGE::CUT_MAX_DEPTH, 7.0f},
  };
  // Cumulative needed is derived afresh at each node rather than summed. The root gets 6.25 from
  // its own totals, although w keeps an own figure of 9.
  for (const ROW& row : rows) {
    const auto* node = mgr.locate_node(row.name);
    // Stops the test on a missing node, since the next line dereferences it.
    ASSERT_NE(node, nullptr);
    const USAGE& counts = row.cumulative ? node->cumulative_counts : node->self_counts;
    EXPECT_FLOAT_EQ(counts.get(row.type), row.want) << row.name->get_hierarchy_path() << " type " << row.type
                                                    << (row.cumulative ? " cumulative" : " own");
  }
}

TEST(CutHierarchyResourceManager, WithTheDebugSwitchEachDestroyedManagerAppendsThreeLinesToTheDump) {
  platform::test::SCOPED_TEMP_DIR temp("korvan_rpt_dump");
  const std::filesystem::path before = std::filesystem::current_path();
  // The dump is written under a relative name, so the working directory decides where it lands.
  // Moving into the temporary directory gives the test an empty start and leaves no file behind
  // elsewhere.
  std::filesystem::current_path(temp.dir());
  NAMES n;
  platform::cfg_set_override("logic_util_debug_msgs", "on");
  // Each pass destroys its manager at the end of the body. Two passes are needed to show that the
  // second appends to the file instead of replacing it.
  for (int i = 0; i < 2; ++i) {
    MGR mgr(false);
    mgr.initialize(*n.ns);
  }
  // With the switch off, the manager destroyed next must add nothing.
  platform::cfg_set_override("logic_util_debug_msgs", "off");
  { MGR quiet(false); }
  // Removes the override altogether, since leaving it at "off" would still hide the configured
  // value from later tests.
  platform::cfg_clear_override("logic_util_debug_msgs");
  // The working directory belongs to the whole process, so it is restored before the checks.
  std::filesystem::current_path(before);
  std::ifstream in(temp.path("utilization_collectors.dump"));
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string three =
      "CLEARING OUT RESROUCE MANAGER\nWhichever module was using it (by entity, usage summary) is now "
      "done!\n\n";
  // Comparing the entire file proves both halves: exactly two copies of the message from the loop,
  // and no trace of the quiet manager. A dump that was never written reads as empty text and fails
  // here too.
  EXPECT_EQ(text, three + three);
}

}  // namespace
