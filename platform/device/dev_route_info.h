// The routing-graph data of a device: routing elements with the placement block each belongs to,
// the edges between them (each in one top-level graph), the named ports of blocks, and the physical
// uNOC channel of memory blocks. Read from the optional "routing" section of a device file; a device
// without the section has no routing data.
#pragma once

// Overview
//   "routing": {
//     "elements": [[gid, block, [fan-in, ...]], [gid, block, [fan-in, ...], "port name"], ...],
//     "unoc_channels": [[block, channel], ...],
//     "kinds": [[element kind, [gid, ...]], ...]
//   }
//   A fan-in is a gid (an edge of the general routing) or [gid, graph] naming the edge's top-level
//   graph (PVKN_GRAPH_TYPE 1 to 3). Routing elements share the id space of the die's placement
//   blocks (a gid) and take ids above them. An element with a port name is that port of its block.
//   Node ids number the elements densely in file order (the die graph, PVKN_GRAPH_DIE):
//       const PVKN_ROUTE_INFO* route = device->get_route_info();          // null: no routing data
//       unsigned port = route->get_block_icd_port_gid(m20k, "unoc_virtual_clk");
//       std::vector<unsigned> fanin;
//       route->get_fanin(port, &fanin);      // replaces the list
//       const PVKN_ROUTE_ELEMENT* e = route->get_route_element(port);   // null: no element
//       for (unsigned i = 0; i < e->get_fanout_size(); ++i)
//         if (route->get_top_level_graph_from_edge(port, e->get_fanout(i), PVKN_ELEMENT_ROUTING) == PVKN_GRAPH_FCD) ...
//       int node = route->get_node_id(PVKN_GRAPH_DIE, port);              // -1: no element
//       unsigned gid = route->get_global_id(PVKN_GRAPH_DIE, node);        // back to the gid
//       e->get_element_enum(); e->get_element_index();   // kind (H4, LEIM, ...) and place in its row
//       size_t h4 = route->get_number_of_elements(DEV_ELEMENT_H4);
//   A "kinds" row gives the element kind of the listed elements; an element's index within its kind
//   is its position in the row. An element in no row has DEV_ELEMENT_INVALID and index -1.
//
// Invariants
//   - every element's block is a block of the die; every fan-in is an element, listed once per
//     element; (block, port name) pairs are unique; a kind has at most one row and an element is in
//     at most one row; a block has at most one uNOC channel, 0 or more;
//   - an element's fan-outs are the elements that list it as fan-in, in file order, each once;
//   - the data is read once with the device and never changes; reads are safe from many threads.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/catalog/dev_elements.h"

namespace boost::json {
class value;
}

class DEV_DIE_INFO;
namespace platform {
class DEV_ROUTE_INFO_BUILDER;
}

// The graphs of the die's routing: node ids are those of the die graph; every edge lies in one of
// the top-level graphs 1 to 3.
enum PVKN_GRAPH_TYPE : int {
  PVKN_GRAPH_NONE = -1,  // no such edge or node
  PVKN_GRAPH_DIE = 0,    // the whole routing graph of the die
  PVKN_GRAPH_GENERAL = 1,
  PVKN_GRAPH_CLOCK = 2,
  PVKN_GRAPH_FCD = 3,  // fast connections between neighbouring logic blocks
};
inline constexpr int k_pvkn_graph_last = PVKN_GRAPH_FCD;

// How the ids of an edge query are read: routing-element ids (gids).
enum PVKN_ELEMENT_KIND : int { PVKN_ELEMENT_ROUTING = 0 };

class PVKN_ROUTE_ELEMENT {
 public:
  unsigned get_id() const { return m_id; }
  unsigned get_block() const { return m_block; }
  // The element's node id in the die graph.
  int get_node_id() const { return m_node; }
  unsigned get_fanout_size() const { return static_cast<unsigned>(m_fanout.size()); }
  // The gid of fan-out i; DEV_ILLEGAL_GLOBAL_ID for an index past the end.
  unsigned get_fanout(unsigned i) const;
  // The top-level graph of the edge to fan-out i; PVKN_GRAPH_NONE past the end.
  PVKN_GRAPH_TYPE get_fanout_graph(unsigned i) const;
  const std::vector<unsigned>& get_fanins() const { return m_fanin; }
  // Whether an edge of the top-level graph touches the element.
  bool is_in_graph(PVKN_GRAPH_TYPE graph) const;
  // The element's kind (a wire H4, a LAB input LEIM, ...); DEV_ELEMENT_INVALID when the device
  // gives none. Its index among the elements of its kind; -1 without a kind.
  DEV_ELEMENT_ENUM get_element_enum() const { return m_element; }
  // The name of the block port the element is; "" for an element that is no port.
  const std::string& get_port_name() const { return m_port; }
  int get_element_index() const { return m_index; }

 private:
  friend class platform::DEV_ROUTE_INFO_BUILDER;
  struct EDGE {
    unsigned to;
    PVKN_GRAPH_TYPE graph;
  };
  unsigned m_id = 0;
  unsigned m_block = 0;
  int m_node = 0;
  DEV_ELEMENT_ENUM m_element = DEV_ELEMENT_INVALID;
  int m_index = -1;
  std::string m_port;
  uint8_t m_graphs = 0;  // bit g: an edge of top-level graph g touches the element
  std::vector<unsigned> m_fanin;
  std::vector<PVKN_GRAPH_TYPE> m_fanin_graph;
  std::vector<EDGE> m_fanout;
};

class PVKN_ROUTE_INFO {
 public:
  bool is_routing_element(unsigned gid) const { return m_node_of.count(gid) != 0; }
  size_t get_number_of_elements() const { return m_elements.size(); }
  // The number of elements of a kind; 0 for a kind the graph does not have.
  size_t get_number_of_elements(DEV_ELEMENT_ENUM kind) const {
    const auto it = m_kind_counts.find(kind);
    return it == m_kind_counts.end() ? 0 : it->second;
  }
  // The element of a die-graph node id; null for an id that is no node. A walk over node ids takes
  // this rather than the gid look-up.
  const PVKN_ROUTE_ELEMENT* get_route_element_of_node(int node_id) const {
    return node_id >= 0 && static_cast<size_t>(node_id) < m_elements.size() ? &m_elements[static_cast<size_t>(node_id)]
                                                                            : nullptr;
  }
  // The element of a gid; null for an id that is no element.
  const PVKN_ROUTE_ELEMENT* get_route_element(unsigned gid) const;
  // The placement block of a routing element; DEV_ILLEGAL_GLOBAL_ID for an id that is no element.
  unsigned get_blc_place_block_gid(unsigned gid) const;
  // The element that is the block's port of that name; DEV_ILLEGAL_GLOBAL_ID when the block has none.
  unsigned get_block_icd_port_gid(unsigned block_gid, std::string_view port_name) const;
  // Replaces *out with the elements that drive `gid`, in the file's order; empty for an element
  // without fan-in and for an id that is no element.
  void get_fanin(unsigned gid, std::vector<unsigned>* out) const;
  // The physical uNOC channel of a memory block; -1 when the block has none.
  int get_unoc_channel(unsigned block_gid) const;

  // The node id of an element in a graph: in the die graph its place in the file's list; in a
  // top-level graph the same id when an edge of that graph touches the element. -1 when the id is no
  // element or the element is not in the graph.
  int get_node_id(PVKN_GRAPH_TYPE graph, unsigned gid) const;
  // The gid of a die-graph node id; DEV_ILLEGAL_GLOBAL_ID for an id that is no node.
  unsigned get_element_of_node(int node_id) const;
  // The gid of a node id of a graph: of the die graph any node; of a top-level graph a node whose
  // element an edge of that graph touches. DEV_ILLEGAL_GLOBAL_ID otherwise.
  unsigned get_global_id(PVKN_GRAPH_TYPE graph, int node_id) const;
  // The top-level graph of the edge from one element to another (`kind` says how the ids are read);
  // PVKN_GRAPH_NONE when there is no such edge or the kind is unknown.
  PVKN_GRAPH_TYPE get_top_level_graph_from_edge(unsigned from, unsigned to, PVKN_ELEMENT_KIND kind) const;

 private:
  friend class platform::DEV_ROUTE_INFO_BUILDER;
  std::vector<PVKN_ROUTE_ELEMENT> m_elements;  // by node id
  std::unordered_map<unsigned, int> m_node_of;  // gid -> node id
  std::map<std::pair<unsigned, std::string>, unsigned> m_ports;
  std::unordered_map<unsigned, int> m_unoc_channels;
  std::unordered_map<int, size_t> m_kind_counts;  // DEV_ELEMENT_ENUM -> elements of the kind
};

namespace platform {
class DEV_JSON_CHECK;
// Reads the section (when the device file has it) into *out, checking it against the die read
// before it; false with the checker's error (file, line, column) when it is malformed.
bool dev_read_route_info(const DEV_JSON_CHECK& check, const boost::json::value& root, const DEV_DIE_INFO& die,
                         std::unique_ptr<PVKN_ROUTE_INFO>* out);
}  // namespace platform
