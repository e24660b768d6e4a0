// Test netlists made from a connection graph: one atom per graph node, under the node's id, with the
// terminals and connections of the graph's edges.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/netlist/cdb_connection_graph.h"

class CDB_ATOM_NETLIST;

using CDB_TEST_ATOM_GRAPH = KGL::ADJACENCY_LIST<CDB_ATOM_BASIC_TYPE, CDB_ATOM_CONN_EDGE_DATA>;

// The largest node id a test netlist takes: atom ids are dense, so a larger id would make room for
// every id below it.
inline constexpr int k_cdb_test_atom_netlist_max_id = (1 << 24) - 1;

// A new netlist whose atoms carry the graph's node ids as atom ids, each of the first atom type of
// its node's basic type (a blackbox for the hierarchy type), with an input terminal per distinct
// (sink port, sink index) of its in-edges (used as the edge's sink usage when that differs from the
// port) and an output terminal per distinct (source port, source index) of its out-edges; every
// edge is a connection. A netlist made under `parent` shares its name space. Null with *why for a
// graph it cannot build: a node id above k_cdb_test_atom_netlist_max_id, a basic type no atom can
// be made of, or two edges into one input. `types` (may be null) gives the atom type of some nodes
// instead; such a type must have the node's basic type.
std::unique_ptr<CDB_ATOM_NETLIST> cdb_atom_factory_create_test_atom_netlist(
    int family, const CDB_TEST_ATOM_GRAPH& graph, CDB_ATOM_NETLIST* parent, std::string* why,
    const std::unordered_map<int, CDB_ATOM_TYPE>* types = nullptr);
