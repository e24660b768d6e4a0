// A routed netlist of routing elements: one routing node per wire of a chip's routing, named by the
// global id (gid) of its routing element. A node that a pass rips up stays in the list, invalid, so
// that node indices never move.
#pragma once

// Overview
//   std::unique_ptr<CDB_RE_NETLIST> net = CDB_RE_NETLIST::create(chip->get_routing(), *route_info);
//   for (const CDB_RE_NODE& node : net->get_nodes())
//     if (node.get_global_id() != DEV_ILLEGAL_GLOBAL_ID && node.is_valid()) ... node's element ...
//   int k = net->add_node(gid);   // a further routing node
//   net->rip_up(k);               // invalid from now on
//
// A wire whose routing-graph node id names no element of the route information gets the gid
// DEV_ILLEGAL_GLOBAL_ID (all ones). Sources and sinks of the routing are atom terminals, not
// routing nodes.

#include <memory>
#include <vector>

class CDB_RE_ROUTING;
class PVKN_ROUTE_INFO;

class CDB_RE_NODE {
 public:
  explicit CDB_RE_NODE(unsigned gid) : m_gid(gid) {}
  unsigned get_global_id() const { return m_gid; }
  // False once the node has been ripped up.
  bool is_valid() const { return m_valid; }

 private:
  friend class CDB_RE_NETLIST;
  unsigned m_gid;
  bool m_valid = true;
};

class CDB_RE_NETLIST {
 public:
  // The wires of a routing, in the routing's node order.
  static std::unique_ptr<CDB_RE_NETLIST> create(const CDB_RE_ROUTING& routing, const PVKN_ROUTE_INFO& route_info);

  const std::vector<CDB_RE_NODE>& get_nodes() const { return m_nodes; }
  int add_node(unsigned gid) {
    m_nodes.emplace_back(gid);
    return static_cast<int>(m_nodes.size()) - 1;
  }
  // Marks a node invalid; an index that is no node is an internal error.
  void rip_up(int index);

 private:
  std::vector<CDB_RE_NODE> m_nodes;
};
