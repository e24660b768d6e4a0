// CDB_RE_ROUTING: the routing of a chip's nets as trees of routing elements. Each source (a driving
// output terminal) roots one tree; its leaves are sinks (driven input terminals), the nodes between
// are wires, each naming a routing-graph node id. Passes change it through a named
// CDB_RE_ROUTING_MODIFIER, which counts the changes.
#pragma once

// Overview
//   CDB_RE_ROUTING_MODIFIER modifier(&chip->get_routing(), "my_pass");
//   int s = modifier.insert_source(oterm);           // the source's index; the same for the same term
//   int k = modifier.insert_sink(s, iterm, false);   // a new sink under s
//   modifier.insert_wire_as_parent(k, 4711);         // s -> wire 4711 -> k
//   modifier.insert_wire_as_parent(k, 4712);         // s -> wire 4711 -> wire 4712 -> k
//   chip->get_routing().debug_dump(out, CDB_RE_ROUTING_ZELO_SKIP{});
//
// Invariants
//   - node indices are dense, in creation order, and stay valid; a source has no parent, every other
//     node has one; a sink has no children;
//   - an index that is no node, or a sink or wire inserted where the kind does not allow it, is an
//     internal error.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <unordered_map>
#include <vector>

class CDB_ATOM_OTERM;
class CDB_ATOM_ITERM;

// Whether passes record their connections in the chip's routing (on) or in its routing-element
// networks (off). A process-wide switch, off unless set.
class CDB_RE_ROUTING_INI {
 public:
  static bool use_cdb_re_routing();
  static void set_use_cdb_re_routing(bool on);
};

// The tag of the dump that leaves out the sinks inserted as Zelo-skipped.
struct CDB_RE_ROUTING_ZELO_SKIP {};

class CDB_RE_ROUTING {
 public:
  enum class KIND : uint8_t { SOURCE, WIRE, SINK };
  static constexpr int k_no_parent = -1;

  int node_count() const { return static_cast<int>(m_nodes.size()); }
  bool is_node(int index) const { return index >= 0 && index < node_count(); }
  KIND kind(int index) const { return node(index).kind; }
  int parent(int index) const { return node(index).parent; }
  const std::vector<int>& children(int index) const { return node(index).children; }
  // The node id of a wire; -1 for a source or sink.
  int wire_node_id(int index) const { return node(index).node_id; }
  const CDB_ATOM_OTERM* source_term(int index) const;  // null for a node that is no source
  const CDB_ATOM_ITERM* sink_term(int index) const;    // null for a node that is no sink
  // The sources in creation order.
  const std::vector<int>& sources() const { return m_sources; }
  // How many changes modifiers made (each sink or wire insertion through one counts).
  uint64_t get_change_count() const { return m_changes; }

  // The index of the term's source, made when it has none.
  int insert_source(const CDB_ATOM_OTERM* source);
  // A new sink under a source (or wire); `zelo_skip` marks it for the dump that leaves such sinks out.
  int insert_sink(int parent, const CDB_ATOM_ITERM* sink, bool zelo_skip);
  // A new wire of the node id between the node and its parent, which becomes the wire's parent.
  int insert_wire_as_parent(int index, int node_id);

  // Every tree, depth first (docs/formats.md, "Routing dump").
  void debug_dump(std::ostream& out) const;
  // The same without the sinks inserted as Zelo-skipped.
  void debug_dump(std::ostream& out, CDB_RE_ROUTING_ZELO_SKIP) const;

 private:
  friend class CDB_RE_ROUTING_MODIFIER;
  struct NODE {
    KIND kind;
    bool zelo_skip;
    int parent;
    int node_id;
    const void* term;
    std::vector<int> children;
  };
  const NODE& node(int index) const;
  void dump(std::ostream& out, bool skip_zelo) const;

  std::vector<NODE> m_nodes;
  std::vector<int> m_sources;
  std::unordered_map<const CDB_ATOM_OTERM*, int> m_source_of;
  uint64_t m_changes = 0;
};

// A pass's handle on a routing: forwards insertions, counting each sink and wire change in the
// routing and remembering which kinds it changed.
class CDB_RE_ROUTING_MODIFIER {
 public:
  CDB_RE_ROUTING_MODIFIER(CDB_RE_ROUTING* routing, std::string name);
  CDB_RE_ROUTING_MODIFIER(const CDB_RE_ROUTING_MODIFIER&) = delete;
  CDB_RE_ROUTING_MODIFIER& operator=(const CDB_RE_ROUTING_MODIFIER&) = delete;

  const std::string& get_name() const { return m_name; }
  CDB_RE_ROUTING* get_routing() const { return m_routing; }
  bool sinks_changed() const { return m_sinks_changed; }
  bool wires_changed() const { return m_wires_changed; }

  int insert_source(const CDB_ATOM_OTERM* source) { return m_routing->insert_source(source); }
  int insert_sink(int parent, const CDB_ATOM_ITERM* sink, bool zelo_skip);
  int insert_wire_as_parent(int index, int node_id);

 private:
  CDB_RE_ROUTING* m_routing;
  std::string m_name;
  bool m_sinks_changed = false;
  bool m_wires_changed = false;
};
