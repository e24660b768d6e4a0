// Building the connection graph of an atom netlist, its edge ranges, and the filtered view.
#include "platform/netlist/cdb_connection_graph.h"

#include <oneapi/tbb/parallel_for.h>

#include "platform/base/huge_pages.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"

namespace {

[[noreturn]] void graph_error(const char* text, int line) {
  MSG_INTERNAL_ERROR::report(text, "CDB", "cdb_connection_graph", line);
}

// The port an input is used as: its first usage, else its own port.
DB_INPUT_PORT_TYPE usage_of(const CDB_ATOM_ITERM* iterm) {
  const std::vector<DB_INPUT_PORT_TYPE> usages = iterm->get_usages();
  return usages.empty() ? iterm->get_port_type() : usages.front();
}

// Runs work(0) .. work(n - 1): side by side on the task threads, or in turn on this one.
template <class WORK>
void for_each_index(size_t n, bool side_by_side, const WORK& work) {
  if (side_by_side) {
    tbb::parallel_for(size_t{0}, n, work);
  } else {
    for (size_t i = 0; i < n; ++i) work(i);
  }
}

// Faults in the pages of `count` elements of v's room from element `from` on the task threads, so
// that the serial fill that writes them next pays no page faults: at 10^6 atoms the graph's arrays
// are some 10^5 fresh pages, a large share of the build when faulted in one at a time.
template <class T>
void populate_room(std::vector<T>& v, size_t from, size_t count) {
  if (from + count > v.capacity()) graph_error("room", __LINE__);
  char* begin = reinterpret_cast<char*>(v.data() + from);
  const size_t bytes = count * sizeof(T);
  constexpr size_t k_chunk = size_t{1} << 20;
  tbb::parallel_for(size_t{0}, (bytes + k_chunk - 1) / k_chunk, [&](size_t c) {
    platform::populate_pages(begin + c * k_chunk, std::min(k_chunk, bytes - c * k_chunk));
  });
}

}  // namespace

// Atoms in a block of the in-edge walk: enough that a block's bookkeeping is nothing beside its
// misses, few enough that a wave of blocks keeps every thread busy; the blocks of a wave hold their
// edges until they are placed.
constexpr size_t k_block_atoms = 1024;
constexpr size_t k_wave_blocks = 16;
// Below this many atoms the walks run in turn on the caller's thread: their misses are few, and
// waiting at each wave for the threads to be scheduled costs more than it saves.
constexpr size_t k_side_by_side_atoms = size_t{1} << 16;

// An in-edge found by a block, with the input slot it leaves from, before it has its id.
struct CDB_ATOM_NETLIST_KGL_ADAPTER::PENDING_EDGE {
  EDGE_SLOT edge;
  uint32_t slot = 0;
};

// The in-edges of order[begin, end) into `edges`, in walk and slot order (`slot_total`: the input
// slots of all atoms).
void CDB_ATOM_NETLIST_KGL_ADAPTER::find_in_edges(const std::vector<const CDB_ATOM_NODE*>& order, size_t begin,
                                                 size_t end, size_t slot_total, const std::vector<NODE_SLOT>& nodes,
                                                 CDB_TRAVERSE mode, std::vector<PENDING_EDGE>* edges) {
  // At most one edge per input slot: the block's slots, which lie together in the slot table.
  const size_t first_slot = nodes[order[begin]->get_id()].slot_base;
  const size_t end_slot = end < order.size() ? nodes[order[end]->get_id()].slot_base : slot_total;
  edges->clear();
  edges->reserve(end_slot - first_slot);
  const size_t slots = nodes.size();
  // The misses of several atoms overlap when the walk asks for the drivers and then their node
  // records a few atoms ahead (the raw source, which is the driver but across a hierarchy boundary).
  constexpr size_t k_driver_ahead = 8, k_record_ahead = 4;
  const auto prefetch = [&](size_t a, bool record) {
    if (a >= end) return;
    const CDB_ATOM_NODE* atom = order[a];
    for (unsigned slot = 0, count = atom->iterm_slot_count(); slot < count; ++slot) {
      const CDB_ATOM_ITERM* iterm = atom->iterm_slot(slot);
      if (iterm->is_empty_slot()) continue;
      const CDB_ATOM_OTERM* source = iterm->get_source();
      if (source == nullptr) continue;
      if (!record) {
        __builtin_prefetch(source);
      } else if (const unsigned from = source->get_my_node()->get_id(); from < slots) {
        __builtin_prefetch(&nodes[from]);
      }
    }
  };
  for (size_t a = begin; a < end; ++a) {
    prefetch(a + k_driver_ahead, false);
    prefetch(a + k_record_ahead, true);
    const CDB_ATOM_NODE* atom = order[a];
    const int target = static_cast<int>(atom->get_id());
    for (unsigned slot = 0, count = atom->iterm_slot_count(); slot < count; ++slot) {
      const CDB_ATOM_ITERM* iterm = atom->iterm_slot(slot);
      if (iterm->is_empty_slot()) continue;
      const CDB_ATOM_OTERM* source = iterm->get_source(mode);
      if (source == nullptr) continue;
      const CDB_ATOM_NODE* driver = source->get_my_node();
      const unsigned from = driver->get_id();
      if (from >= slots || nodes[from].atom != driver) continue;
      PENDING_EDGE& pending = edges->emplace_back();
      pending.slot = slot;
      pending.edge.iterm = iterm;
      pending.edge.edge.source = static_cast<int>(from);
      pending.edge.edge.target = target;
      pending.edge.edge.data = CDB_ATOM_CONN_EDGE_DATA{source->get_port_type(), iterm->get_port_type(), usage_of(iterm),
                                                       source->get_literal_index(), iterm->get_index()};
    }
  }
}

std::unique_ptr<CDB_ATOM_NETLIST_KGL_ADAPTER> cdb_atom_make_connection_graph(const CDB_ATOM_NETLIST* netlist,
                                                                             CDB_TRAVERSE mode) {
  using GRAPH = CDB_ATOM_NETLIST_KGL_ADAPTER;
  if (netlist == nullptr) graph_error("netlist", __LINE__);
  std::unique_ptr<GRAPH> graph(new GRAPH());
  graph->m_mode = mode;
  const size_t slots = netlist->get_max_atom_id();
  std::vector<GRAPH::NODE_SLOT>& nodes = graph->m_nodes;
  const bool side_by_side = slots >= k_side_by_side_atoms;
  nodes.reserve(slots);
  if (side_by_side) populate_room(nodes, 0, slots);
  nodes.assign(slots, GRAPH::NODE_SLOT{});

  std::vector<const CDB_ATOM_NODE*> order;
  order.reserve(slots);
  size_t slot_total = 0;
  for (const CDB_ATOM_NODE* atom : netlist->nodes(mode)) {
    if (atom == nullptr) graph_error("atom", __LINE__);
    const unsigned id = atom->get_id();
    if (id >= slots || nodes[id].atom != nullptr) continue;  // a walk meets each atom once
    nodes[id].atom = atom;
    nodes[id].slot_base = static_cast<uint32_t>(slot_total);
    slot_total += atom->iterm_slot_count();
    order.push_back(atom);
  }
  graph->m_num_nodes = static_cast<int>(order.size());
  graph->m_edge_of_slot.reserve(slot_total);
  if (side_by_side) populate_room(graph->m_edge_of_slot, 0, slot_total);
  graph->m_edge_of_slot.assign(slot_total, GRAPH::SLOT_EDGE{});
  // At most one edge per input slot: reserving that once spares the copies of a growing array
  // (hundreds of megabytes at a million atoms); pages never written are never touched.
  graph->m_edges.reserve(slot_total);
  using PENDING_EDGE = GRAPH::PENDING_EDGE;

  // In-edges: every input whose source atom is a node, in walk and slot order. Past 10^5 atoms every
  // connection is a cache and address-translation miss on its driver and on the driver's node
  // record, so blocks of atoms find their edges side by side on the caller's task threads, each
  // into a list of its own; then the lists are placed one after another, which numbers the edges
  // exactly as one walk would. A wave of blocks at a time keeps the lists' memory small.
  std::vector<std::vector<PENDING_EDGE>> lists(k_wave_blocks);
  std::vector<size_t> firsts(k_wave_blocks);
  for (size_t wave = 0; wave < order.size(); wave += k_wave_blocks * k_block_atoms) {
    const size_t wave_end = std::min(order.size(), wave + k_wave_blocks * k_block_atoms);
    const size_t blocks = (wave_end - wave + k_block_atoms - 1) / k_block_atoms;
    for_each_index(blocks, side_by_side, [&](size_t b) {
      const size_t begin = wave + b * k_block_atoms;
      GRAPH::find_in_edges(order, begin, std::min(wave_end, begin + k_block_atoms), slot_total, nodes, mode,
                           &lists[b]);
    });
    for (size_t b = 0, first = graph->m_edges.size(); b < blocks; ++b) {
      firsts[b] = first;
      first += lists[b].size();
    }
    const size_t wave_edges = firsts[blocks - 1] + lists[blocks - 1].size() - graph->m_edges.size();
    if (side_by_side) populate_room(graph->m_edges, graph->m_edges.size(), wave_edges);
    graph->m_edges.resize(graph->m_edges.size() + wave_edges);
    for_each_index(blocks, side_by_side, [&](size_t b) {
      size_t edge = firsts[b];
      int last_target = -1;
      for (const PENDING_EDGE& pending : lists[b]) {
        const int id = static_cast<int>(edge);
        graph->m_edges[edge] = pending.edge;
        const int target = pending.edge.edge.target;
        GRAPH::NODE_SLOT& node = nodes[static_cast<size_t>(target)];
        // An atom's edges are neighbours in the list.
        if (target != last_target) {
          node.first_in = id;
        } else {
          graph->m_edges[edge - 1].next_in = id;
        }
        last_target = target;
        graph->m_edge_of_slot[node.slot_base + pending.slot] = GRAPH::SLOT_EDGE{id, pending.edge.edge.source};
        ++edge;
      }
    });
  }
  lists = {};

  // Out-edges: output by output in slot order, each in fan-out order. The slot table answers both
  // which edge a fan-out term is and where it comes from, so the walk reads no edge but the one it
  // links to. An edge is linked only by its source's walk, so atoms are walked side by side.
  const size_t out_blocks = (order.size() + k_block_atoms - 1) / k_block_atoms;
  for_each_index(out_blocks, side_by_side, [&](size_t b) {
    for (size_t a = b * k_block_atoms, end = std::min(order.size(), a + k_block_atoms); a < end; ++a) {
      const CDB_ATOM_NODE* atom = order[a];
      const int id = static_cast<int>(atom->get_id());
      int last_out = -1;
      for (unsigned slot = 0, count = atom->oterm_slot_count(); slot < count; ++slot) {
        const CDB_ATOM_OTERM* oterm = atom->oterm_slot(slot);
        if (oterm->is_empty_slot()) continue;
        for (auto it = oterm->begin_iterm_fanout(mode), end = oterm->end_iterm_fanout(); it != end; ++it) {
          const GRAPH::SLOT_EDGE found = graph->slot_edge_of(*it);
          if (found.edge < 0 || found.source != id) continue;
          if (last_out < 0) {
            nodes[static_cast<size_t>(id)].first_out = found.edge;
          } else {
            graph->m_edges[static_cast<size_t>(last_out)].next_out = found.edge;
          }
          last_out = found.edge;
        }
      }
    }
  });
  return graph;
}

CDB_ATOM_BASIC_TYPE CDB_ATOM_NETLIST_KGL_ADAPTER::get_node_data(int id) const {
  if (!has_node(id)) graph_error("has_node(id)", __LINE__);
  return m_nodes[id].atom->get_basic_type();
}

CDB_ATOM_CONN_EDGE CDB_ATOM_NETLIST_KGL_ADAPTER::get_edge(int id) const {
  if (!has_edge(id)) graph_error("has_edge(id)", __LINE__);
  return m_edges[id].edge;
}

const CDB_ATOM_ITERM* CDB_ATOM_NETLIST_KGL_ADAPTER::get_iterm(int id) const {
  if (!has_edge(id)) graph_error("has_edge(id)", __LINE__);
  return m_edges[id].iterm;
}

CDB_ATOM_NETLIST_KGL_ADAPTER::SLOT_EDGE CDB_ATOM_NETLIST_KGL_ADAPTER::slot_edge_of(const CDB_ATOM_ITERM* iterm) const {
  if (iterm == nullptr) return SLOT_EDGE{};
  const CDB_ATOM_NODE* atom = iterm->get_my_node();
  const int id = static_cast<int>(atom->get_id());
  if (!has_node(id) || m_nodes[id].atom != atom) return SLOT_EDGE{};
  const ptrdiff_t slot = iterm - atom->iterm_slot(0);
  if (slot < 0 || slot >= static_cast<ptrdiff_t>(atom->iterm_slot_count())) return SLOT_EDGE{};
  return m_edge_of_slot[m_nodes[id].slot_base + static_cast<size_t>(slot)];
}

int CDB_ATOM_NETLIST_KGL_ADAPTER::get_edge_of(const CDB_ATOM_ITERM* iterm) const {
  return slot_edge_of(iterm).edge;
}

int CDB_ATOM_NETLIST_KGL_ADAPTER::first_in_edge(int node) const {
  return has_node(node) ? m_nodes[node].first_in : -1;
}

int CDB_ATOM_NETLIST_KGL_ADAPTER::next_in_edge(int edge, int node) const {
  if (!has_edge(edge) || m_edges[edge].edge.target != node) return -1;
  return m_edges[edge].next_in;
}

int CDB_ATOM_NETLIST_KGL_ADAPTER::first_out_edge(int node) const {
  return has_node(node) ? m_nodes[node].first_out : -1;
}

int CDB_ATOM_NETLIST_KGL_ADAPTER::next_out_edge(int edge, int node) const {
  if (!has_edge(edge) || m_edges[edge].edge.source != node) return -1;
  return m_edges[edge].next_out;
}

namespace KGL {

STATIC_FILTERED_GRAPH::STATIC_FILTERED_GRAPH(const CDB_ATOM_NETLIST_KGL_ADAPTER* base,
                                             const NODE_PREDICATE& keep_node, const EDGE_PREDICATE& keep_edge)
    : m_base(base) {
  if (m_base == nullptr) MSG_INTERNAL_ERROR::report("m_base != 0", "CDB", "cdb_connection_graph", __LINE__);
  m_node_mask.assign(static_cast<size_t>(m_base->get_num_node_ids()), false);
  m_edge_mask.assign(static_cast<size_t>(m_base->get_num_edge_ids()), false);
  for (int v = 0; v < m_base->get_num_node_ids(); ++v) {
    if (m_base->has_node(v) && keep_node(v)) {
      m_node_mask[v] = true;
      ++m_num_nodes;
    }
  }
  for (int e = 0; e < m_base->get_num_edge_ids(); ++e) {
    const CDB_ATOM_CONN_EDGE edge = m_base->get_edge(e);
    if (m_node_mask[edge.source] && m_node_mask[edge.target] && keep_edge(e)) {
      m_edge_mask[e] = true;
      ++m_num_edges;
    }
  }
}

int STATIC_FILTERED_GRAPH::next_set(const std::vector<bool>& mask, int from) {
  const int size = static_cast<int>(mask.size());
  int i = from < 0 ? 0 : from;
  while (i < size && !mask[i]) ++i;
  return i;
}

}  // namespace KGL
