// KGL::FOREST: removing leaves, walking the live nodes in storage order, and the dump of a forest
// with free slots.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/kgl_forest.h"
#include "tests/support/internal_errors.h"

namespace {

// Keeps the order in which the forest visits its nodes, so a comparison checks both which nodes
// are live and their order.
std::vector<int> live_values(const KGL::FOREST<int, int>& forest) {
  std::vector<int> values;
  forest.for_each_live_node([&](int id) { values.push_back(forest.value(id)); });
  return values;
}

TEST(KglForest, RemovedLeavesAreSkippedAndLeaveTheirIds) {
  KGL::FOREST<int, int> net;
  const int root = net.add_root(100);
  const int a = net.add_child(root, 101, 1);
  const int b = net.add_child(root, 102, 2);
  const int c = net.add_child(a, 103, 3);
  const int other = net.add_root(200);
  // Storage order is not tree order: 103 hangs below 101 but was added after 102, so it comes
  // later.
  EXPECT_EQ(live_values(net), (std::vector<int>{100, 101, 102, 103, 200}));

  net.remove_leaf(c);
  net.remove_leaf(b);
  EXPECT_EQ(live_values(net), (std::vector<int>{100, 101, 200}));
  EXPECT_EQ(net.node_count(), 5);  // slots stay
  EXPECT_EQ(net.live_count(), 3);
  EXPECT_FALSE(net.is_node(c));
  EXPECT_TRUE(net.is_node(a));
  EXPECT_TRUE(net.children(a).empty());
  EXPECT_EQ(net.children(root), std::vector<int>{a});
  // Slots 0 to 4 were handed out and two are free, yet the next id is 5. An id held for a removed
  // node thus never comes to mean this new one.
  EXPECT_EQ(net.add_child(a, 104, 4), 5);  // new ids follow the slots

  // A root without children counts as a leaf, and removing it also takes it off the root list.
  net.remove_leaf(other);
  EXPECT_EQ(net.roots(), std::vector<int>{root});
  EXPECT_FALSE(net.empty());

  std::ostringstream dump;
  platform::cdb_re_dump_network(dump, net);
  // The header counts the 3 live nodes, while the node lines keep their real ids, so the numbers
  // jump from 1 to 5. Indentation follows depth.
  EXPECT_EQ(dump.str(),
            "re_network 1\nnodes 3 trees 1\ntree 0\nnode 0 value 100\n  node 1 value 101 edge 1\n"
            "    node 5 value 104 edge 4\n");
}

TEST(KglForest, RemovingANodeWithChildrenOrAFreeSlotIsAnInternalError) {
  KGL::FOREST<int, int> net;
  const int root = net.add_root(1);
  const int leaf = net.add_child(root, 2, 0);
  // While this object lives, internal errors are thrown, so one test can go through several
  // failures and compare the text of each failed condition.
  platform::SCOPED_INTERNAL_ERROR_THROW throws;
  using platform::test::internal_error_text;
  EXPECT_EQ(internal_error_text([&] { net.remove_leaf(root); }), "children(id).empty()");
  net.remove_leaf(leaf);
  // The same call now fails on another condition, because the slot is free.
  EXPECT_EQ(internal_error_text([&] { net.remove_leaf(leaf); }), "is_node(id)");
  EXPECT_EQ(internal_error_text([&] { net.add_child(leaf, 3, 0); }), "is_node(parent)");
  EXPECT_EQ(internal_error_text([&] { (void)net.value(leaf); }), "is_node(id)");
  EXPECT_EQ(net.children(root), std::vector<int>{});
}

TEST(KglForest, ARootCarriesItsOwnData) {
  KGL::FOREST<int, int> net;
  EXPECT_EQ(net.edge(net.add_root(5, 77)), 77);
  EXPECT_EQ(net.edge(net.add_root(6)), 0);
  // The literals 0 and 1 are the ids of the two roots above, as ids count up from 0 in a new
  // forest.
  net.remove_leaf(0);
  net.remove_leaf(1);
  EXPECT_TRUE(net.empty());
}

// Clearing drops the free slots with the live ones: ids start again at 0 and count from there.
TEST(KglForest, ClearingForgetsFreeSlots) {
  KGL::FOREST<int, int> net;
  const int root = net.add_root(1);
  // Leaves slot 1 free before the clear, so there is both a live and a free slot to forget.
  net.remove_leaf(net.add_child(root, 2, 0));
  net.clear();
  EXPECT_TRUE(net.empty());
  EXPECT_EQ(net.live_count(), 0);
  EXPECT_EQ(net.add_root(3), 0);
  EXPECT_EQ(net.live_count(), 1);
  EXPECT_EQ(live_values(net), std::vector<int>{3});
}

}  // namespace
