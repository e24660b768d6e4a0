// KGL::FOREST: a forest of rooted trees whose nodes carry a value and whose edges (child to parent)
// carry data; a chip keeps its routing-element networks (CRF, BLC, FCD) as forests of routing-graph
// node ids. cdb_re_dump_network lists one (docs/formats.md, "Routing-element network dump").
#pragma once

// Overview
//   KGL::FOREST<int, int> net;
//   int root = net.add_root(4711);                 // node ids are dense, in creation order
//   int leaf = net.add_child(root, 4712, 0);       // edge data of the edge leaf -> root
//   for (int child : net.children(root)) ...       // in creation order
//   platform::cdb_re_dump_network(std::cout, net);
//
//   net.remove_leaf(leaf);                         // its slot is marked free, its id not reused
//   net.for_each_live_node([&](int id) { ... });   // live nodes in storage (creation) order
//
// Invariants: a node's parent was made before it, so the forest has no cycle; roots() and
// children() list live ids in creation order. A parent id that is not a live node is an internal
// error; so is removing a node that still has children. node_count() counts slots, live or free.

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/messages/msg_internal_error.h"

namespace KGL {

template <typename NODE_VALUE, typename EDGE_DATA>
class FOREST {
 public:
  static constexpr int k_no_parent = -1;

  int add_root(const NODE_VALUE& value) { return add(k_no_parent, value, EDGE_DATA{}); }
  // A root that carries data of its own in its edge slot (forests whose edge slot is a per-node
  // datum, such as the stitched routing network).
  int add_root(const NODE_VALUE& value, const EDGE_DATA& data) { return add(k_no_parent, value, data); }
  int add_child(int parent, const NODE_VALUE& value, const EDGE_DATA& edge) {
    if (!is_node(parent)) MSG_INTERNAL_ERROR::report("is_node(parent)", "KGL", "kgl_forest", __LINE__);
    return add(parent, value, edge);
  }
  // Marks a leaf's slot free and takes it out of its parent's children (or the roots).
  void remove_leaf(int id) {
    NODE& n = live(id);
    if (!n.children.empty()) MSG_INTERNAL_ERROR::report("children(id).empty()", "KGL", "kgl_forest", __LINE__);
    std::vector<int>& siblings = n.parent == k_no_parent ? m_roots : m_nodes[static_cast<size_t>(n.parent)].children;
    std::erase(siblings, id);
    n.free = true;
    ++m_free;
  }
  void clear() {
    m_nodes.clear();
    m_roots.clear();
    m_free = 0;
  }

  bool empty() const { return live_count() == 0; }
  // Slots, live or free: ids are below this.
  int node_count() const { return static_cast<int>(m_nodes.size()); }
  int live_count() const { return node_count() - m_free; }
  bool is_node(int id) const { return id >= 0 && id < node_count() && !m_nodes[static_cast<size_t>(id)].free; }
  // Calls f(id) for every live node in storage order, skipping free slots.
  template <typename F>
  void for_each_live_node(F&& f) const {
    const int n = node_count();
    for (int id = 0; id < n; ++id) {
      if (!m_nodes[static_cast<size_t>(id)].free) f(id);
    }
  }
  const std::vector<int>& roots() const { return m_roots; }
  const std::vector<int>& children(int id) const { return node(id).children; }
  int parent(int id) const { return node(id).parent; }
  const NODE_VALUE& value(int id) const { return node(id).value; }
  // The data of the edge from the node to its parent (a default value for a root).
  const EDGE_DATA& edge(int id) const { return node(id).edge; }

 private:
  struct NODE {
    NODE_VALUE value;
    EDGE_DATA edge;
    int parent;
    bool free;
    std::vector<int> children;
  };
  int add(int parent, const NODE_VALUE& value, const EDGE_DATA& edge) {
    const int id = node_count();
    m_nodes.push_back(NODE{value, edge, parent, false, {}});
    (parent == k_no_parent ? m_roots : m_nodes[static_cast<size_t>(parent)].children).push_back(id);
    return id;
  }
  const NODE& node(int id) const {
    if (!is_node(id)) MSG_INTERNAL_ERROR::report("is_node(id)", "KGL", "kgl_forest", __LINE__);
    return m_nodes[static_cast<size_t>(id)];
  }
  NODE& live(int id) {
    if (!is_node(id)) MSG_INTERNAL_ERROR::report("is_node(id)", "KGL", "kgl_forest", __LINE__);
    return m_nodes[static_cast<size_t>(id)];
  }

  std::vector<NODE> m_nodes;
  std::vector<int> m_roots;
  int m_free = 0;
};

}  // namespace KGL

namespace platform {

// The routing-element network texts: "re_network 1", a count line, then each tree depth first.
void cdb_re_dump_network(std::ostream& out, const KGL::FOREST<int, int>& network);
// The same text written atomically to the file; false with the reason in *error (when not null).
bool cdb_re_dump_network(const std::string& file_name, const KGL::FOREST<int, int>& network,
                         std::string* error = nullptr);

}  // namespace platform
