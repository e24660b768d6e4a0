// Building the connection graph of an atom netlist, its edge ranges, and the filtered view.
#include "platform/netlist/cdb_connection_graph.h"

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

}  // namespace

std::unique_ptr<CDB_ATOM_NETLIST_KGL_ADAPTER> cdb_atom_make_connection_graph(const CDB_ATOM_NETLIST* netlist,
                                                                             CDB_TRAVERSE mode) {
  using GRAPH = CDB_ATOM_NETLIST_KGL_ADAPTER;
  if (netlist == nullptr) graph_error("netlist", __LINE__);
  std::unique_ptr<GRAPH> graph(new GRAPH());
  graph->m_mode = mode;
  const size_t slots = netlist->get_max_atom_id();
  std::vector<GRAPH::NODE_SLOT>& nodes = graph->m_nodes;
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
  graph->m_edge_of_slot.assign(slot_total, GRAPH::SLOT_EDGE{});
  // At most one edge per input slot: reserving that once spares the copies of a growing array
  // (hundreds of megabytes at a million atoms); pages never written are never touched.
  graph->m_edges.reserve(slot_total);

  // Past 10^5 atoms every connection is a cache and address-translation miss on its driver and on
  // the driver's node record; the walks ask for both a few atoms ahead (the raw source, which is the
  // driver but across a hierarchy boundary), so that the misses of several atoms overlap.
  constexpr size_t k_driver_ahead = 8, k_record_ahead = 4;
  const auto prefetch_drivers = [&](size_t a) {
    if (a >= order.size()) return;
    const CDB_ATOM_NODE* atom = order[a];
    for (unsigned slot = 0, count = atom->iterm_slot_count(); slot < count; ++slot) {
      const CDB_ATOM_ITERM* iterm = atom->iterm_slot(slot);
      if (iterm->is_empty_slot()) continue;
      if (const CDB_ATOM_OTERM* source = iterm->get_source()) __builtin_prefetch(source);
    }
  };
  const auto prefetch_driver_records = [&](size_t a) {
    if (a >= order.size()) return;
    const CDB_ATOM_NODE* atom = order[a];
    for (unsigned slot = 0, count = atom->iterm_slot_count(); slot < count; ++slot) {
      const CDB_ATOM_ITERM* iterm = atom->iterm_slot(slot);
      if (iterm->is_empty_slot()) continue;
      if (const CDB_ATOM_OTERM* source = iterm->get_source()) {
        const unsigned from = source->get_my_node()->get_id();
        if (from < slots) __builtin_prefetch(&nodes[from]);
      }
    }
  };

  // In-edges: every input whose source atom is a node, in walk and slot order.
  for (size_t a = 0; a < order.size(); ++a) {
    prefetch_drivers(a + k_driver_ahead);
    prefetch_driver_records(a + k_record_ahead);
    const CDB_ATOM_NODE* atom = order[a];
    const unsigned target = atom->get_id();
    GRAPH::SLOT_EDGE* slot_edges = graph->m_edge_of_slot.data() + nodes[target].slot_base;
    int last_in = -1;
    for (unsigned slot = 0, count = atom->iterm_slot_count(); slot < count; ++slot) {
      const CDB_ATOM_ITERM* iterm = atom->iterm_slot(slot);
      if (iterm->is_empty_slot()) continue;
      const CDB_ATOM_OTERM* source = iterm->get_source(mode);
      if (source == nullptr) continue;
      const CDB_ATOM_NODE* driver = source->get_my_node();
      const unsigned from = driver->get_id();
      if (from >= slots || nodes[from].atom != driver) continue;
      const int edge = static_cast<int>(graph->m_edges.size());
      GRAPH::EDGE_SLOT& slot_data = graph->m_edges.emplace_back();
      slot_data.iterm = iterm;
      slot_data.edge.source = static_cast<int>(from);
      slot_data.edge.target = static_cast<int>(target);
      slot_data.edge.data = CDB_ATOM_CONN_EDGE_DATA{source->get_port_type(), iterm->get_port_type(), usage_of(iterm),
                                                    source->get_literal_index(), iterm->get_index()};
      slot_edges[slot] = GRAPH::SLOT_EDGE{edge, static_cast<int>(from)};
      if (last_in < 0) {
        nodes[target].first_in = edge;
      } else {
        graph->m_edges[last_in].next_in = edge;
      }
      last_in = edge;
    }
  }

  // Out-edges: output by output in slot order, each in fan-out order. The slot table answers both
  // which edge a fan-out term is and where it comes from, so the walk reads no edge but the one it
  // links to.
  for (const CDB_ATOM_NODE* atom : order) {
    const int id = static_cast<int>(atom->get_id());
    int last_out = -1;
    for (unsigned slot = 0, count = atom->oterm_slot_count(); slot < count; ++slot) {
      const CDB_ATOM_OTERM* oterm = atom->oterm_slot(slot);
      if (oterm->is_empty_slot()) continue;
      for (auto it = oterm->begin_iterm_fanout(mode), end = oterm->end_iterm_fanout(); it != end; ++it) {
        const GRAPH::SLOT_EDGE found = graph->slot_edge_of(*it);
        if (found.edge < 0 || found.source != id) continue;
        if (last_out < 0) {
          nodes[id].first_out = found.edge;
        } else {
          graph->m_edges[last_out].next_out = found.edge;
        }
        last_out = found.edge;
      }
    }
  }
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
