// The routing trees of a chip, their modifier and their dump.
#include "platform/netlist/cdb_re_routing.h"

#include <atomic>
#include <ostream>
#include <utility>

#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_node.h"

namespace {

// Keeps the routing trees in one flat vector of nodes that refer to each other by index, so an
// insertion appends a node and rewrites indices in its neighbours. Insertions that take an index
// have it checked through node() before they touch the vector. The modifier's insertions raise a
// flag and the shared change counter, then forward to the routing. The dump walks down from the
// list of sources.
std::atomic<bool>& use_re_routing() {
  static std::atomic<bool> on{false};
  return on;
}

// Callers go straight on to use the value they tested, so they depend on report() not returning.
void fail(const char* condition, int line) {
  MSG_INTERNAL_ERROR::report(condition, "CDB", "cdb_re_routing", line);
}

}  // namespace

// Relaxed order makes the flag itself atomic but orders no other memory, so setting it does not
// publish data written before it.
bool CDB_RE_ROUTING_INI::use_cdb_re_routing() { return use_re_routing().load(std::memory_order_relaxed); }
void CDB_RE_ROUTING_INI::set_use_cdb_re_routing(bool on) { use_re_routing().store(on, std::memory_order_relaxed); }

// The reference points into m_nodes, so it must not be kept across an insertion, which may move
// the nodes.
const CDB_RE_ROUTING::NODE& CDB_RE_ROUTING::node(int index) const {
  if (!is_node(index)) fail("is_node(index)", __LINE__);
  return m_nodes[static_cast<size_t>(index)];
}

const CDB_ATOM_OTERM* CDB_RE_ROUTING::source_term(int index) const {
  const NODE& n = node(index);
  // The term is stored as a bare const void*; the kind is the only record of its type, so it must
  // be tested before the cast.
  return n.kind == KIND::SOURCE ? static_cast<const CDB_ATOM_OTERM*>(n.term) : nullptr;
}

const CDB_ATOM_ITERM* CDB_RE_ROUTING::sink_term(int index) const {
  const NODE& n = node(index);
  return n.kind == KIND::SINK ? static_cast<const CDB_ATOM_ITERM*>(n.term) : nullptr;
}

int CDB_RE_ROUTING::insert_source(const CDB_ATOM_OTERM* source) {
  if (source == nullptr) fail("source != 0", __LINE__);
  // node_count() is the index the new node is about to get: with 5 nodes the source becomes 5. For
  // a known term emplace keeps the old index and nothing is appended.
  const auto [it, made] = m_source_of.emplace(source, node_count());
  if (made) {
    m_nodes.push_back(NODE{KIND::SOURCE, false, k_no_parent, -1, source, {}});
    m_sources.push_back(it->second);
  }
  return it->second;
}

int CDB_RE_ROUTING::insert_sink(int parent, const CDB_ATOM_ITERM* sink, bool zelo_skip) {
  if (sink == nullptr) fail("sink != 0", __LINE__);
  // kind() also checks the index, so k_no_parent is refused here before the vector is changed.
  if (kind(parent) == KIND::SINK) fail("parent is no sink", __LINE__);
  const int index = node_count();
  m_nodes.push_back(NODE{KIND::SINK, zelo_skip, parent, -1, sink, {}});
  // The parent is looked up again after push_back, since growth may have moved it.
  m_nodes[static_cast<size_t>(parent)].children.push_back(index);
  return index;
}

// With source 0 holding children {1, 2}, a wire above 1 becomes node 3 with parent 0 and child 1;
// the children of 0 become {3, 2} and the parent of 1 becomes 3.
int CDB_RE_ROUTING::insert_wire_as_parent(int index, int node_id) {
  const int parent = this->parent(index);  // checks the index
  if (parent == k_no_parent) fail("a source has no parent", __LINE__);
  const int wire = node_count();
  m_nodes.push_back(NODE{KIND::WIRE, false, parent, node_id, nullptr, {index}});
  for (int& child : m_nodes[static_cast<size_t>(parent)].children) {
    // Replacing the entry in place keeps the order of the siblings, and with it the order of the
    // dump.
    if (child == index) child = wire;
  }
  m_nodes[static_cast<size_t>(index)].parent = wire;
  return wire;
}

namespace {

void dump_term(std::ostream& out, const CDB_ATOM_NODE* atom, int port, unsigned index) {
  out << " atom " << atom->get_id() << " port " << port << " index " << index;
}

}  // namespace

void CDB_RE_ROUTING::dump(std::ostream& out, bool skip_zelo) const {
  out << "re_routing 1\n";
  // These totals cover the whole routing, even when the dump leaves sinks out.
  out << "nodes " << node_count() << " sources " << m_sources.size() << " changes " << m_changes << "\n";
  // Depth first with an explicit stack, so a long chain of wires cannot exhaust the call stack.
  std::vector<std::pair<int, int>> stack;  // node, depth
  for (const int source : m_sources) {
    stack.emplace_back(source, 0);
    while (!stack.empty()) {
      // Copied by value, because pop_back destroys the element.
      const auto [index, depth] = stack.back();
      stack.pop_back();
      const NODE& n = m_nodes[static_cast<size_t>(index)];
      if (skip_zelo && n.zelo_skip) continue;
      out << std::string(static_cast<size_t>(depth) * 2, ' ');
      switch (n.kind) {
        case KIND::SOURCE: {
          const auto* term = static_cast<const CDB_ATOM_OTERM*>(n.term);
          out << "source " << index;
          dump_term(out, term->get_my_node(), term->get_port_type(), term->get_literal_index());
          break;
        }
        case KIND::WIRE:
          out << "wire " << index << " node " << n.node_id;
          break;
        case KIND::SINK: {
          const auto* term = static_cast<const CDB_ATOM_ITERM*>(n.term);
          out << "sink " << index;
          dump_term(out, term->get_my_node(), term->get_port_type(), term->get_index());
          break;
        }
      }
      out << "\n";
      // Pushed in reverse so that the first child is popped first: for {3, 2} the whole subtree of
      // 3 is printed before 2.
      for (auto it = n.children.rbegin(); it != n.children.rend(); ++it) stack.emplace_back(*it, depth + 1);
    }
  }
}

void CDB_RE_ROUTING::debug_dump(std::ostream& out) const { dump(out, false); }
void CDB_RE_ROUTING::debug_dump(std::ostream& out, CDB_RE_ROUTING_ZELO_SKIP) const { dump(out, true); }

CDB_RE_ROUTING_MODIFIER::CDB_RE_ROUTING_MODIFIER(CDB_RE_ROUTING* routing, std::string name)
    : m_routing(routing), m_name(std::move(name)) {
  if (routing == nullptr) fail("routing != 0", __LINE__);
}

int CDB_RE_ROUTING_MODIFIER::insert_sink(int parent, const CDB_ATOM_ITERM* sink, bool zelo_skip) {
  m_sinks_changed = true;
  // Raised here and not in the routing, so an insertion made directly on the routing is not
  // counted.
  ++m_routing->m_changes;
  return m_routing->insert_sink(parent, sink, zelo_skip);
}

int CDB_RE_ROUTING_MODIFIER::insert_wire_as_parent(int index, int node_id) {
  m_wires_changed = true;
  ++m_routing->m_changes;
  return m_routing->insert_wire_as_parent(index, node_id);
}
