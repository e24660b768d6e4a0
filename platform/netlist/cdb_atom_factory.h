// The atom factory: new atoms by atom type, or by a family and a basic type, that belong to no
// netlist's list until CDB_ATOM_NETLIST::add_node lists them; and test netlists made from a
// connection graph: one atom per graph node, under the node's id, with the terminals and
// connections of the graph's edges.
#pragma once

// Overview
//   An atom and its terms live in the arena of a netlist hierarchy's id space, so the factory makes
//   the atom in the id space of `home` (any netlist of the hierarchy it is meant for). The new atom
//   has an id, no terms and no name: the caller gives it terms one by one
//   (CDB_ATOM_NODE::set_input_term_by_type / set_output_term_by_type), may connect them, and lists
//   the atom with add_node on the netlist it belongs to, where it is named. An atom never listed can
//   be dropped with destroy_node.
//
//       CDB_ATOM_NODE* node = CDB_ATOM_FACTORY::create_node(netlist, 52, CDB_ATOM_PSEUDO_DIFF_OUT_ENUM,
//       false); node->set_input_term_by_type(DB_DATA_IN); netlist.add_node(node);
//
//   The family table (cdb_family_atom_types.def) names, per family number, the atom type of each basic
//   type the factory makes by family.

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/catalog/cdb_atom_types.h"
#include "platform/netlist/cdb_connection_graph.h"

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;

class CDB_ATOM_FACTORY {
 public:
  // An atom of the type (not a blackbox or a boundary port: those come with their netlists); the
  // WYSIWYG flag is bit 0 of its flag byte.
  static CDB_ATOM_NODE* create_node(CDB_ATOM_NETLIST& home, CDB_ATOM_TYPE type, bool wysiwyg);
  // The atom of the family's type for the basic type; null when the family table has none.
  static CDB_ATOM_NODE* create_node(CDB_ATOM_NETLIST& home, int family, CDB_ATOM_BASIC_TYPE basic,
                                    bool wysiwyg);
  // The family's atom type for the basic type into *type; false (nothing written) when none.
  static bool atom_type_of(int family, CDB_ATOM_BASIC_TYPE basic, CDB_ATOM_TYPE* type);
};

// Test netlists from a connection graph.
using CDB_TEST_ATOM_GRAPH = KGL::ADJACENCY_LIST<CDB_ATOM_BASIC_TYPE, CDB_ATOM_CONN_EDGE_DATA>;

// The largest node id a test netlist takes: atom ids are dense, so a larger id would make room for
// every id below it.
inline constexpr int k_cdb_test_atom_netlist_max_id = (1 << 24) - 1;

// A new netlist whose atoms carry the graph's node ids as atom ids, each of the first atom type of
// its node's basic type (a blackbox for the hierarchy type, and for the boundary-port type: a
// boundary port lives only in a blackbox's child netlist, which a test netlist does not have), with an input terminal per distinct
// (sink port, sink index) of its in-edges (used as the edge's sink usage when that differs from the
// port) and an output terminal per distinct (source port, source index) of its out-edges; every
// edge is a connection. A netlist made under `parent` shares its name space. Null with *why for a
// graph it cannot build: a node id above k_cdb_test_atom_netlist_max_id, a basic type no atom can
// be made of, or two edges into one input. `types` (may be null) gives the atom type of some nodes
// instead; such a type must have the node's basic type.
std::unique_ptr<CDB_ATOM_NETLIST> cdb_atom_factory_create_test_atom_netlist(
    int family, const CDB_TEST_ATOM_GRAPH& graph, CDB_ATOM_NETLIST* parent, std::string* why,
    const std::unordered_map<int, CDB_ATOM_TYPE>* types = nullptr);
