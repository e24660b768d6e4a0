// The connection graph of an atom netlist (atoms as nodes, connected input terms as edges), a
// filtered view of it, and the small adjacency list that a graph read back from a document fills.
#pragma once

// Overview
//   auto graph = cdb_atom_make_connection_graph(&netlist, CDB_TRAVERSE::FLATTEN);
//   for (int v = 0; v < graph->get_num_node_ids(); ++v) if (graph->has_node(v)) ...
//   for (int e = graph->first_out_edge(v); e != -1; e = graph->next_out_edge(e, v)) ...
//   KGL::STATIC_FILTERED_GRAPH view(graph.get(), [&](int v) { return keep.count(v); },
//                                   [&](int e) { return true; });
//
// The connection graph (CDB_ATOM_NETLIST_KGL_ADAPTER)
//   - Node ids are atom ids: a slot per id below the netlist's largest atom id plus one, filled for
//     the atoms that the netlist's walk in the graph's traversal mode visits.
//   - Every input term of a node atom whose source (get_source in the mode) is an output term of a
//     node atom is one edge, from the source's atom to the term's atom. Edge ids are dense, in the
//     order of the atom walk and, within an atom, of its input slots.
//   - In-edges of a node come in input-slot order; out-edges output term by output term in slot
//     order and, within one output, in fan-out order.
//   - Node data is the atom's basic type, edge data a CDB_ATOM_CONN_EDGE_DATA.
//   The graph is a snapshot: it points at the netlist's atoms and terms and is valid while the
//   netlist is not edited. Building it is linear in atoms, terms and connections.
//
// KGL::ADJACENCY_LIST
//   Node ids are chosen by the caller (add_node_with_id) or handed out after the largest one in use
//   (add_node); ids may have gaps of any size without costing memory, so a document with sparse ids
//   makes no filler nodes. An edge joins two existing nodes; anything else is refused. Nodes added
//   in ascending id are found by binary search; the first one out of order builds a hash index.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/catalog/cdb_atom_types.h"
#include "platform/catalog/cdb_traverse.h"
#include "platform/catalog/db_port_types.h"

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CDB_ATOM_ITERM;

// What one connection joins: the driving output's port and literal index, the input's port, the
// port the input is used as, and the input's literal index.
struct CDB_ATOM_CONN_EDGE_DATA {
  DB_OUTPUT_PORT_TYPE source_port_type{};
  DB_INPUT_PORT_TYPE sink_port_type{};
  DB_INPUT_PORT_TYPE sink_usage{};
  uint16_t source_literal_index = 0;
  uint16_t sink_literal_index = 0;
  bool operator==(const CDB_ATOM_CONN_EDGE_DATA&) const = default;
};

// One edge: its ends (node ids) and data.
struct CDB_ATOM_CONN_EDGE {
  int source = -1;
  int target = -1;
  CDB_ATOM_CONN_EDGE_DATA data;
};

class CDB_ATOM_NETLIST_KGL_ADAPTER {
 public:
  CDB_TRAVERSE get_mode() const { return m_mode; }

  // Count of node slots (largest atom id plus one); a slot may be empty.
  int get_num_node_ids() const { return static_cast<int>(m_nodes.size()); }
  bool has_node(int id) const { return id >= 0 && id < get_num_node_ids() && m_nodes[id].atom != nullptr; }
  // The atom of a node; null for an empty or out-of-range slot.
  const CDB_ATOM_NODE* get_atom(int id) const { return has_node(id) ? m_nodes[id].atom : nullptr; }
  // The node data: the atom's basic type. The node must exist.
  CDB_ATOM_BASIC_TYPE get_node_data(int id) const;
  // Number of nodes (filled slots).
  int get_num_nodes() const { return m_num_nodes; }

  int get_num_edge_ids() const { return static_cast<int>(m_edges.size()); }
  bool has_edge(int id) const { return id >= 0 && id < get_num_edge_ids(); }
  // Source, target and data of an edge; internal error for an id that is no edge.
  CDB_ATOM_CONN_EDGE get_edge(int id) const;
  const CDB_ATOM_ITERM* get_iterm(int id) const;
  // The edge of a connected input term; -1 when the term is no edge of this graph.
  int get_edge_of(const CDB_ATOM_ITERM* iterm) const;

  // Edge ranges of a node: the first edge, then the next after a given one; -1 at the end. The
  // node argument of next_* is the node whose range is walked (the edge's target for in-edges, its
  // source for out-edges).
  int first_in_edge(int node) const;
  int next_in_edge(int edge, int node) const;
  int first_out_edge(int node) const;
  int next_out_edge(int edge, int node) const;

 private:
  friend std::unique_ptr<CDB_ATOM_NETLIST_KGL_ADAPTER> cdb_atom_make_connection_graph(const CDB_ATOM_NETLIST*,
                                                                                       CDB_TRAVERSE);
  struct EDGE_SLOT {
    const CDB_ATOM_ITERM* iterm = nullptr;
    CDB_ATOM_CONN_EDGE edge;
    int next_in = -1;
    int next_out = -1;
  };
  // What the graph keeps of a node id, together: a build or a lookup reads one place per node.
  struct NODE_SLOT {
    const CDB_ATOM_NODE* atom = nullptr;
    uint32_t slot_base = 0;  // the node's input slots start here in m_edge_of_slot
    int first_in = -1;
    int first_out = -1;
  };
  // The edge of an input slot and the node it comes from; -1 for a slot that is no edge.
  struct SLOT_EDGE {
    int edge = -1;
    int source = -1;
  };
  SLOT_EDGE slot_edge_of(const CDB_ATOM_ITERM* iterm) const;
  struct PENDING_EDGE;
  static void find_in_edges(const std::vector<const CDB_ATOM_NODE*>& order, size_t begin, size_t end, size_t slot_total,
                            const std::vector<NODE_SLOT>& nodes, CDB_TRAVERSE mode, std::vector<PENDING_EDGE>* edges);

  CDB_TRAVERSE m_mode = CDB_TRAVERSE::LOCAL;
  std::vector<NODE_SLOT> m_nodes;  // by node id
  std::vector<EDGE_SLOT> m_edges;
  std::vector<SLOT_EDGE> m_edge_of_slot;
  int m_num_nodes = 0;
};

// The connection graph of a netlist in a traversal mode; internal error for a null netlist.
std::unique_ptr<CDB_ATOM_NETLIST_KGL_ADAPTER> cdb_atom_make_connection_graph(const CDB_ATOM_NETLIST* netlist,
                                                                             CDB_TRAVERSE mode);

namespace KGL {

// A view of the connection graph that keeps the nodes a predicate accepts and the edges whose two
// ends are kept and that a second predicate accepts. It owns nothing of the base graph.
class STATIC_FILTERED_GRAPH {
 public:
  using NODE_PREDICATE = std::function<bool(int node)>;
  using EDGE_PREDICATE = std::function<bool(int edge)>;

  // Internal error "m_base != 0" for a null base.
  STATIC_FILTERED_GRAPH(const CDB_ATOM_NETLIST_KGL_ADAPTER* base, const NODE_PREDICATE& keep_node,
                        const EDGE_PREDICATE& keep_edge);

  const CDB_ATOM_NETLIST_KGL_ADAPTER& base() const { return *m_base; }
  bool has_node(int id) const { return id >= 0 && id < static_cast<int>(m_node_mask.size()) && m_node_mask[id]; }
  bool has_edge(int id) const { return id >= 0 && id < static_cast<int>(m_edge_mask.size()) && m_edge_mask[id]; }
  uint32_t get_num_nodes() const { return m_num_nodes; }
  uint32_t get_num_edges() const { return m_num_edges; }

  // Kept ids in ascending order: start at first_*, step with next_*, stop at the base's id count.
  int first_node() const { return next_set(m_node_mask, 0); }
  int next_node(int id) const { return next_set(m_node_mask, id + 1); }
  int end_node() const { return static_cast<int>(m_node_mask.size()); }
  int first_edge() const { return next_set(m_edge_mask, 0); }
  int next_edge(int id) const { return next_set(m_edge_mask, id + 1); }
  int end_edge() const { return static_cast<int>(m_edge_mask.size()); }

 private:
  static int next_set(const std::vector<bool>& mask, int from);

  const CDB_ATOM_NETLIST_KGL_ADAPTER* m_base;
  std::vector<bool> m_node_mask, m_edge_mask;
  uint32_t m_num_nodes = 0, m_num_edges = 0;
};

// A directed graph with caller-chosen integer node ids, node data and edge data.
template <class NODE_DATA, class EDGE_DATA>
class ADJACENCY_LIST {
 public:
  struct EDGE {
    int source;
    int target;
    EDGE_DATA data;
  };

  // Adds a node under `id`; false (nothing changed) for a negative id, the largest int (which would
  // leave no id count), or an id already in use.
  bool add_node_with_id(int id, const NODE_DATA& data) {
    if (id < 0 || id == std::numeric_limits<int>::max()) return false;
    if (m_index.empty() && (m_nodes.empty() || id > m_nodes.back().id)) {
      m_nodes.push_back(NODE{id, data, -1, -1, -1, -1});  // still in ascending order: no index needed
    } else {
      if (slot_of(id) >= 0) return false;
      if (m_index.empty()) {
        m_index.reserve(m_nodes.capacity());
        for (size_t i = 0; i < m_nodes.size(); ++i) m_index.emplace(m_nodes[i].id, static_cast<int>(i));
      }
      m_index.emplace(id, static_cast<int>(m_nodes.size()));
      m_nodes.push_back(NODE{id, data, -1, -1, -1, -1});
    }
    if (id >= m_num_node_ids) m_num_node_ids = id + 1;
    return true;
  }
  // Adds a node under the id after the largest in use; -1 when ids are exhausted.
  int add_node(const NODE_DATA& data) {
    const int id = m_num_node_ids;
    return add_node_with_id(id, data) ? id : -1;
  }
  // Adds an edge at the end of the source's out-list and the target's in-list; -1 (nothing
  // changed) when an end is not a node.
  int add_edge(int source, int target, const EDGE_DATA& data) {
    const int s = slot_of(source), t = slot_of(target);
    if (s < 0 || t < 0) return -1;
    const int id = static_cast<int>(m_edges.size());
    m_edges.push_back(EDGE_SLOT{EDGE{source, target, data}, -1, -1});
    link(m_nodes[s].first_out, m_nodes[s].last_out, id, &EDGE_SLOT::next_out);
    link(m_nodes[t].first_in, m_nodes[t].last_in, id, &EDGE_SLOT::next_in);
    return id;
  }

  bool has_node(int id) const { return slot_of(id) >= 0; }
  // The data of a node; null when there is no such node.
  const NODE_DATA* get_node_data(int id) const {
    const int s = slot_of(id);
    return s < 0 ? nullptr : &m_nodes[s].data;
  }
  // One past the largest node id (0 when empty); ids below it may be holes.
  int get_num_node_ids() const { return m_num_node_ids; }
  int get_num_nodes() const { return static_cast<int>(m_nodes.size()); }
  // The node ids in ascending order.
  std::vector<int> get_node_ids() const {
    std::vector<int> ids;
    ids.reserve(m_nodes.size());
    for (const NODE& n : m_nodes) ids.push_back(n.id);
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  int get_num_edge_ids() const { return static_cast<int>(m_edges.size()); }
  const EDGE& get_edge(int id) const { return m_edges.at(static_cast<size_t>(id)).edge; }
  int first_out_edge(int node) const {
    const int s = slot_of(node);
    return s < 0 ? -1 : m_nodes[s].first_out;
  }
  int first_in_edge(int node) const {
    const int s = slot_of(node);
    return s < 0 ? -1 : m_nodes[s].first_in;
  }
  int next_out_edge(int edge) const { return m_edges.at(static_cast<size_t>(edge)).next_out; }
  int next_in_edge(int edge) const { return m_edges.at(static_cast<size_t>(edge)).next_in; }

  void reserve(size_t nodes, size_t edges) {
    m_nodes.reserve(nodes);
    m_edges.reserve(edges);
  }

 private:
  struct NODE {
    int id;
    NODE_DATA data;
    int first_out, last_out, first_in, last_in;
  };
  struct EDGE_SLOT {
    EDGE edge;
    int next_out, next_in;
  };
  int slot_of(int id) const {
    if (m_index.empty()) {  // nodes in ascending id
      const auto it = std::lower_bound(m_nodes.begin(), m_nodes.end(), id,
                                       [](const NODE& node, int value) { return node.id < value; });
      return it != m_nodes.end() && it->id == id ? static_cast<int>(it - m_nodes.begin()) : -1;
    }
    const auto it = m_index.find(id);
    return it == m_index.end() ? -1 : it->second;
  }
  void link(int& first, int& last, int id, int EDGE_SLOT::*next) {
    if (last < 0) {
      first = id;
    } else {
      m_edges[last].*next = id;
    }
    last = id;
  }

  std::vector<NODE> m_nodes;
  // Node id -> slot in m_nodes; empty while the nodes were added in ascending id (the reader's
  // order), which a binary search then serves without a table.
  std::unordered_map<int, int> m_index;
  std::vector<EDGE_SLOT> m_edges;
  int m_num_node_ids = 0;
};

}  // namespace KGL
