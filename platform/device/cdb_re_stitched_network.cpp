// Joining a chip's routing-element networks into the stitched network.
#include "platform/device/cdb_re_stitched_network.h"

#include <unordered_map>
#include <utility>

#include "platform/catalog/cdb_traverse.h"
#include "platform/device/dbcm_block_model.h"
#include "platform/device/dev_route_info.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"

namespace {

// Merges several routing forests into one and labels its nodes with atom ports. The constructor
// indexes the placed atoms by block, add() is then called once per network, and release() hands
// over the result. A map from node id to its first node in the result is shared by the add()
// calls, which is how a later tree finds the place where it continues, so the order of the
// networks matters.
class STITCHER {
 public:
  STITCHER(const CDB_ATOM_NETLIST* netlist, const U2B2_PORT_MAP_INTERFACE* port_map, const PVKN_ROUTE_INFO* route)
      : m_port_map(port_map), m_route(route) {
    // Returning early leaves the block map empty, and that alone makes port_of() stop before it
    // would use a null port map.
    if (netlist == nullptr || port_map == nullptr || route == nullptr) return;
    // The atom standing on each block: the placed atom of lowest id.
    for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
      if (!atom->is_placed()) continue;
      const auto [it, made] = m_atom_on_block.emplace(atom->get_location_index(), atom->get_id());
      if (!made && atom->get_id() < it->second) it->second = atom->get_id();
    }
  }

  void add(const KGL::FOREST<int, int>& network) {
    std::vector<std::pair<int, int>> stack;  // node of `network`, its parent in the result
    for (const int root : network.roots()) {
      const int value = network.value(root);
      // With trees 5 -> 7 and then 7 -> 9 the second root is found, so only 9 is added and the
      // result is 5 -> 7 -> 9, three nodes instead of four.
      const auto found = m_first_of.find(value);
      if (found != m_first_of.end()) {
        // The tree continues where an earlier one reached this node.
        const std::vector<int>& children = network.children(root);
        // Children are pushed last to first, so the first child is popped first and the order of
        // siblings is kept.
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.emplace_back(*it, found->second);
      } else {
        stack.emplace_back(root, KGL::FOREST<int, int>::k_no_parent);
      }
      while (!stack.empty()) {
        const auto [id, parent] = stack.back();
        stack.pop_back();
        const int node_id = network.value(id);
        const CDB_RE_STITCHED_NETWORK_NODE port = port_of(node_id);
        const int made = parent == KGL::FOREST<int, int>::k_no_parent ? m_result->add_root(node_id, port)
                                                                      : m_result->add_child(parent, node_id, port);
        // emplace() leaves an existing entry alone, so a node id that occurs again does not move
        // the point where later trees join.
        m_first_of.emplace(node_id, made);
        const std::vector<int>& children = network.children(id);
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.emplace_back(*it, made);
      }
    }
  }

  // Gives up ownership and leaves the member null, so add() must not be called afterwards.
  CDB_RE_STITCHED_NETWORK* release() { return m_result.release(); }

 private:
  CDB_RE_STITCHED_NETWORK_NODE port_of(int node_id) const {
    CDB_RE_STITCHED_NETWORK_NODE port;
    if (m_route == nullptr) return port;
    const PVKN_ROUTE_ELEMENT* element = m_route->get_route_element_of_node(node_id);
    if (element == nullptr || element->get_port_name().empty()) return port;
    const auto atom = m_atom_on_block.find(element->get_block());
    if (atom == m_atom_on_block.end()) return port;
    // The atom id is filled in last, after the port map has accepted the name, so the id alone
    // tells whether the other two fields mean anything.
    if (!m_port_map->get_atom_port(element->get_port_name(), &port.port_code, &port.bit_index)) return port;
    port.atom_id = atom->second;
    return port;
  }

  const U2B2_PORT_MAP_INTERFACE* m_port_map;
  const PVKN_ROUTE_INFO* m_route;
  std::unordered_map<unsigned, unsigned> m_atom_on_block;  // block gid -> atom id
  std::unordered_map<int, int> m_first_of;                 // node id -> its first node in the result
  std::unique_ptr<CDB_RE_STITCHED_NETWORK> m_result = std::make_unique<CDB_RE_STITCHED_NETWORK>();
};

}  // namespace

CDB_RE_STITCHED_NETWORK* cdb_re_create_stitched_network(const std::vector<const KGL::FOREST<int, int>*>& networks,
                                                        const CDB_ATOM_NETLIST* netlist,
                                                        const U2B2_PORT_MAP_INTERFACE* port_map,
                                                        const PVKN_ROUTE_INFO* route_info) {
  STITCHER stitcher(netlist, port_map, route_info);
  for (const KGL::FOREST<int, int>* network : networks) {
    if (network != nullptr) stitcher.add(*network);
  }
  return stitcher.release();
}
