// The routed netlist of routing elements.
#include "platform/device/cdb_re_netlist.h"

#include "platform/device/dev_route_info.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_re_routing.h"

// Builds a flat list of routing nodes from the wires of a routing and marks single nodes invalid
// in place, so indices handed out earlier keep their meaning.
std::unique_ptr<CDB_RE_NETLIST> CDB_RE_NETLIST::create(const CDB_RE_ROUTING& routing,
                                                       const PVKN_ROUTE_INFO& route_info) {
  auto netlist = std::make_unique<CDB_RE_NETLIST>();
  for (int index = 0; index < routing.node_count(); ++index) {
    // Skipping makes the two numberings differ: for source, wire, wire, routing node 1 becomes
    // node 0 here.
    if (routing.kind(index) != CDB_RE_ROUTING::KIND::WIRE) continue;
    netlist->add_node(route_info.get_element_of_node(routing.wire_node_id(index)));
  }
  return netlist;
}

void CDB_RE_NETLIST::rip_up(int index) {
  if (index < 0 || static_cast<size_t>(index) >= m_nodes.size()) {
    MSG_INTERNAL_ERROR::report("index < nodes.size()", "CDB", "cdb_re_netlist", __LINE__);
  }
  m_nodes[static_cast<size_t>(index)].m_valid = false;
}
