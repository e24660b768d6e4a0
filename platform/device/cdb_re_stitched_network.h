// The stitched routing network of a chip: its routing-element networks joined into one forest, each
// node naming the atom port it reaches where it is a block's port.
#pragma once

// Overview
//   std::vector<const KGL::FOREST<int, int>*> networks{chip->get_crf_re_network(),
//                                                      chip->get_blc_re_network(),
//                                                      chip->get_fcd_re_network()};
//   std::unique_ptr<CDB_RE_STITCHED_NETWORK> net(
//       cdb_re_create_stitched_network(networks, netlist, port_map, route_info));
//   net->for_each_live_node([&](int id) {
//     int node_id = net->value(id);                        // routing-graph node id (die graph)
//     CDB_RE_STITCHED_NETWORK_NODE port = net->edge(id);   // the atom port, or none
//   });
//
//   Stitching: the networks are taken in the order given, each tree depth first. A tree whose root
//   node id is already a node of the stitched forest continues below that node (so a tree of a
//   later network that starts where an earlier one ends joins it); any other root starts a tree of
//   its own. A node id that appears again inside a later tree becomes a further node. Every node
//   carries, in its edge slot, the atom port behind its routing element: the element must be the
//   port of a die block (routing section) whose name the port map knows, and an atom must stand on
//   that block (the placed atom of lowest id); otherwise the node's atom id is
//   CDB_RE_STITCHED_NETWORK_NODE::k_no_atom.
//
// Invariants: node ids of the result are dense in creation order; a node's parent was made before
// it. The function reads its arguments only.

#include <cstdint>
#include <vector>

#include "platform/netlist/kgl_forest.h"

class CDB_ATOM_NETLIST;
class PVKN_ROUTE_INFO;
class U2B2_PORT_MAP_INTERFACE;

// An atom port of the stitched network: 12 bytes, the atom id, the port code (input port types,
// then output port types after dsym_get_max_enum<DB_INPUT_PORT_TYPE>()) and the bit index.
struct CDB_RE_STITCHED_NETWORK_NODE {
  static constexpr uint32_t k_no_atom = 0xFFFFFFFFu;
  uint32_t atom_id = k_no_atom;
  uint32_t port_code = 0;
  uint32_t bit_index = 0;
  friend bool operator==(const CDB_RE_STITCHED_NETWORK_NODE&, const CDB_RE_STITCHED_NETWORK_NODE&) = default;
};
static_assert(sizeof(CDB_RE_STITCHED_NETWORK_NODE) == 12);

// Node values are routing-graph node ids; each node's edge slot holds its atom port.
using CDB_RE_STITCHED_NETWORK = KGL::FOREST<int, CDB_RE_STITCHED_NETWORK_NODE>;

// A new stitched network owned by the caller. Null networks are skipped; a null netlist, port map
// or route information leaves every node without an atom port.
CDB_RE_STITCHED_NETWORK* cdb_re_create_stitched_network(const std::vector<const KGL::FOREST<int, int>*>& networks,
                                                        const CDB_ATOM_NETLIST* netlist,
                                                        const U2B2_PORT_MAP_INTERFACE* port_map,
                                                        const PVKN_ROUTE_INFO* route_info);
