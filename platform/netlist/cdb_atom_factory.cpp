// The atom factory (cdb_atom_factory.h).
#include "platform/netlist/cdb_atom_factory.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/catalog/cdb_atom_types.h"
#include "platform/netlist/cdb_atom_netlist.h"

namespace {

struct FAMILY_ATOM_TYPES {
  int family;
  // The order of these fields must match the initializer in the macro below, which fills them by
  // position.
  CDB_ATOM_TYPE pad, ibuf, obuf, pseudo_diff_out;
};
constexpr FAMILY_ATOM_TYPES k_family_atom_types[] = {
#define CDB_FAMILY_ATOM_TYPES(family, pad, ibuf, obuf, pseudo_diff_out) \
  {family, pad, ibuf, obuf, pseudo_diff_out},
#include "platform/netlist/cdb_family_atom_types.def"
#undef CDB_FAMILY_ATOM_TYPES
};

}  // namespace

CDB_ATOM_NODE* CDB_ATOM_FACTORY::create_node(CDB_ATOM_NETLIST& home, CDB_ATOM_TYPE type, bool wysiwyg) {
  CDB_ATOM_NODE* atom = home.create_unlisted_atom(type);
  // Sets bit 0 and leaves the other flag bits as they were.
  if (wysiwyg) atom->set_flag_byte(atom->get_flag_byte() | 1);
  return atom;
}

CDB_ATOM_NODE* CDB_ATOM_FACTORY::create_node(CDB_ATOM_NETLIST& home, int family, CDB_ATOM_BASIC_TYPE basic,
                                             bool wysiwyg) {
  CDB_ATOM_TYPE type{};
  // The type is looked up first, so a family or basic type without an entry creates no atom in the
  // netlist.
  return atom_type_of(family, basic, &type) ? create_node(home, type, wysiwyg) : nullptr;
}

bool CDB_ATOM_FACTORY::atom_type_of(int family, CDB_ATOM_BASIC_TYPE basic, CDB_ATOM_TYPE* type) {
  // The first row of the family decides: a basic type outside the four handled here ends the
  // search with false and leaves *type untouched.
  for (const FAMILY_ATOM_TYPES& row : k_family_atom_types) {
    if (row.family != family) continue;
    switch (basic) {
      case CDB_ATOM_IO_PAD_ENUM:
        *type = row.pad;
        return true;
      case CDB_ATOM_IO_IBUF_ENUM:
        *type = row.ibuf;
        return true;
      case CDB_ATOM_IO_OBUF_ENUM:
        *type = row.obuf;
        return true;
      case CDB_ATOM_PSEUDO_DIFF_OUT_ENUM:
        *type = row.pseudo_diff_out;
        return true;
      default:
        return false;
    }
  }
  return false;
}

// Test netlists from a connection graph.
namespace {

// The first fixed atom type of each basic type that a netlist can make directly.
CDB_ATOM_TYPE first_atom_type_of(CDB_ATOM_BASIC_TYPE basic, bool* found) {
  *found = false;
  // Takes the first match in table order, so reordering those rows can change which atom type a
  // test netlist gets.
  for (const auto& row : platform::detail::k_fixed_kinds_rows) {
    const auto type = static_cast<CDB_ATOM_TYPE>(row.value);
    if (cdb_get_atom_basic_type(type) != basic) continue;
    if (cdb_atom_type_has_kind(type, CDB_KIND_BOUNDARY_PORT)) continue;
    *found = true;
    return type;
  }
  // This value means nothing by itself; the caller must look at *found.
  return CDB_ATOM_TYPE{};
}

// One terminal an edge asks of a node: the node's place in the ascending id list, the port, the
// index, the usage (inputs) and the edge, so that a node's terminals come in edge order.
struct TERM_NEED {
  // An index into the ascending id list, not a node id; the loop that makes the atoms compares it
  // with its own counter.
  size_t node;
  // Held as int so that one struct serves both input and output ports; it is cast back when the
  // slots are built.
  int port;
  unsigned short index;
  DB_INPUT_PORT_TYPE usage;
  int edge;
};

}  // namespace

std::unique_ptr<CDB_ATOM_NETLIST> cdb_atom_factory_create_test_atom_netlist(
    int /*family*/, const CDB_TEST_ATOM_GRAPH& graph, CDB_ATOM_NETLIST* parent, std::string* why,
    const std::unordered_map<int, CDB_ATOM_TYPE>* types) {
  const std::vector<int> ids = graph.get_node_ids();  // ascending
  // The ids are ascending, so checking the last one covers the upper limit for the whole list.
  if (!ids.empty() && ids.back() > k_cdb_test_atom_netlist_max_id) {
    *why = "node id " + std::to_string(ids.back()) + " is above the largest id a test netlist takes (" +
           std::to_string(k_cdb_test_atom_netlist_max_id) + ")";
    return nullptr;
  }
  // Turns a node id into its position: with ids 3, 7 and 9, id 7 gives 1. The id must be in the
  // list, since an absent one would give the position of a neighbour.
  const auto place = [&](int id) {
    return static_cast<size_t>(std::lower_bound(ids.begin(), ids.end(), id) - ids.begin());
  };
  std::vector<TERM_NEED> ins, outs;
  ins.reserve(static_cast<size_t>(graph.get_num_edge_ids()));
  outs.reserve(static_cast<size_t>(graph.get_num_edge_ids()));
  for (int e = 0; e < graph.get_num_edge_ids(); ++e) {
    const auto& edge = graph.get_edge(e);
    outs.push_back(TERM_NEED{place(edge.source), edge.data.source_port_type, edge.data.source_literal_index,
                             DB_INPUT_PORT_TYPE{}, e});
    ins.push_back(TERM_NEED{place(edge.target), edge.data.sink_port_type, edge.data.sink_literal_index,
                            edge.data.sink_usage, e});
  }
  // By node, then by terminal; the first edge of a terminal decides its place among the node's.
  const auto by_term = [](const TERM_NEED& a, const TERM_NEED& b) {
    // The edge number is the last key, so among edges that share a terminal the lowest one comes
    // first.
    return a.node != b.node ? a.node < b.node : a.port != b.port ? a.port < b.port : a.index != b.index ? a.index < b.index : a.edge < b.edge;
  };
  const auto same_term = [](const TERM_NEED& a, const TERM_NEED& b) {
    return a.node == b.node && a.port == b.port && a.index == b.index;
  };
  std::sort(ins.begin(), ins.end(), by_term);
  // After the sort, two edges into one input are neighbours, so comparing adjacent entries finds
  // every clash. The message names the later edge.
  for (size_t i = 1; i < ins.size(); ++i) {
    if (same_term(ins[i - 1], ins[i])) {
      *why = "node " + std::to_string(ids[ins[i].node]) + " has two connections into one input (edge " +
             std::to_string(ins[i].edge) + ")";
      return nullptr;
    }
  }
  std::sort(outs.begin(), outs.end(), by_term);
  // Several edges may leave one output, which needs only one terminal. If edges 2 and 5 share an
  // output, the entry of edge 2 stays and sets the terminal's place. This relies on the sort just
  // above.
  outs.erase(std::unique(outs.begin(), outs.end(), same_term), outs.end());
  // Puts the terminals of a node back in edge order while keeping nodes together, which lets the
  // loop below consume both lists in a single forward pass.
  const auto by_edge = [](const TERM_NEED& a, const TERM_NEED& b) { return a.node != b.node ? a.node < b.node : a.edge < b.edge; };
  std::sort(ins.begin(), ins.end(), by_edge);
  std::sort(outs.begin(), outs.end(), by_edge);

  auto netlist = std::make_unique<CDB_ATOM_NETLIST>("subgraph");
  if (parent != nullptr && parent->get_namespace() != nullptr) netlist->set_namespace(parent->get_namespace());
  netlist->reserve_atoms(ids.size());
  std::vector<CDB_IPORT_SLOT> in_slots;
  std::vector<CDB_OPORT_SLOT> out_slots;
  std::string atom_name;
  size_t next_in = 0, next_out = 0;
  for (size_t n = 0; n < ids.size(); ++n) {
    const int id = ids[n];
    const CDB_ATOM_BASIC_TYPE basic = *graph.get_node_data(id);
    bool found = false;
    CDB_ATOM_TYPE type = first_atom_type_of(basic, &found);
    // A type given by the caller replaces the default, and can also supply one where the table
    // search found none. A failure here or below returns null and drops the netlist with the atoms
    // made so far.
    if (types != nullptr) {
      if (const auto it = types->find(id); it != types->end()) {
        if (cdb_get_atom_basic_type(it->second) != basic) {
          const char* name = cdb_atom_type_name(it->second);
          *why = "node " + std::to_string(id) + ": an atom of type " + (name != nullptr ? name : "?") +
                 " cannot be made for its basic type";
          return nullptr;
        }
        type = it->second;
        found = true;
      }
    }
    // A boundary port lives only in the child netlist of a blackbox, which a flat test netlist does
    // not have: a blackbox without a child stands in for it, with the node's terms.
    if (basic == CDB_ATOM_BASIC_BOUNDARY_PORT) {
      // Runs after the caller's type was applied, so for a boundary-port node that type is checked
      // but then replaced by the blackbox.
      type = CDB_ATOM_BLACKBOX_ENUM;
      found = true;
    }
    if (!found) {
      const char* name = cdb_atom_basic_type_text(basic);
      *why = "node " + std::to_string(id) + ": no atom can be made of the basic type " + (name != nullptr ? name : "?");
      return nullptr;
    }
    // Atom ids must equal node ids, because the connecting loop finds atoms by node id. With nodes
    // 3 and 7, ids 4 to 6 are passed over before the second atom is made. Ascending order means
    // this only moves forward.
    netlist->skip_atom_ids_to(static_cast<unsigned>(id));
    in_slots.clear();
    out_slots.clear();
    // Remembers where this node's inputs start, since next_in moves past them while the slots are
    // collected and the usage loop visits them again.
    const size_t first_in = next_in;
    for (; next_in < ins.size() && ins[next_in].node == n; ++next_in) {
      in_slots.push_back(CDB_IPORT_SLOT{static_cast<DB_INPUT_PORT_TYPE>(ins[next_in].port), ins[next_in].index});
    }
    for (; next_out < outs.size() && outs[next_out].node == n; ++next_out) {
      out_slots.push_back(CDB_OPORT_SLOT{static_cast<DB_OUTPUT_PORT_TYPE>(outs[next_out].port), outs[next_out].index});
    }
    atom_name.assign("n").append(std::to_string(id));
    CDB_ATOM_NODE* atom = netlist->create_atom(type, atom_name, in_slots, out_slots);
    for (size_t i = first_in; i < next_in; ++i) {
      const auto port = static_cast<DB_INPUT_PORT_TYPE>(ins[i].port);
      // Usage is set only where the edge asks for something other than the port itself. The lookup
      // finds a terminal because the atom was just created with a slot for each of these entries.
      if (ins[i].usage != port) atom->get_input_term_by_type(port, ins[i].index)->set_usage(ins[i].usage);
    }
  }
  // Connecting waits until all atoms exist, since an edge may lead from a lower node to a higher
  // one or back. Each lookup finds its terminal because every edge contributed to the slots of
  // both its ends, and edge order sets the order in which sinks are connected.
  for (int e = 0; e < graph.get_num_edge_ids(); ++e) {
    const auto& edge = graph.get_edge(e);
    CDB_ATOM_OTERM* source = netlist->get_atom_by_id(static_cast<unsigned>(edge.source))
                                 ->get_output_term_by_type(edge.data.source_port_type, edge.data.source_literal_index);
    CDB_ATOM_ITERM* sink = netlist->get_atom_by_id(static_cast<unsigned>(edge.target))
                               ->get_input_term_by_type(edge.data.sink_port_type, edge.data.sink_literal_index);
    netlist->connect(source, sink);
  }
  return netlist;
}
