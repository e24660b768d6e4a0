// Test netlists from a connection graph.
#include "platform/netlist/cdb_atom_factory.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "platform/catalog/cdb_atom_types.h"
#include "platform/netlist/cdb_atom_netlist.h"

namespace {

// The first fixed atom type of each basic type that a netlist can make directly.
CDB_ATOM_TYPE atom_type_of(CDB_ATOM_BASIC_TYPE basic, bool* found) {
  *found = false;
  for (const auto& row : platform::detail::k_fixed_kinds_rows) {
    const auto type = static_cast<CDB_ATOM_TYPE>(row.value);
    if (cdb_get_atom_basic_type(type) != basic) continue;
    if (cdb_atom_type_has_kind(type, CDB_KIND_BOUNDARY_PORT)) continue;
    *found = true;
    return type;
  }
  return CDB_ATOM_TYPE{};
}

struct TERMS {
  std::vector<CDB_IPORT_SLOT> in;
  std::vector<DB_INPUT_PORT_TYPE> usage;  // by input
  std::vector<CDB_OPORT_SLOT> out;
};

}  // namespace

std::unique_ptr<CDB_ATOM_NETLIST> cdb_atom_factory_create_test_atom_netlist(
    int /*family*/, const CDB_TEST_ATOM_GRAPH& graph, CDB_ATOM_NETLIST* parent, std::string* why,
    const std::unordered_map<int, CDB_ATOM_TYPE>* types) {
  const std::vector<int> ids = graph.get_node_ids();  // ascending
  if (!ids.empty() && ids.back() > k_cdb_test_atom_netlist_max_id) {
    *why = "node id " + std::to_string(ids.back()) + " is above the largest id a test netlist takes (" +
           std::to_string(k_cdb_test_atom_netlist_max_id) + ")";
    return nullptr;
  }
  std::map<int, TERMS> terms;
  for (int e = 0; e < graph.get_num_edge_ids(); ++e) {
    const auto& edge = graph.get_edge(e);
    TERMS& source = terms[edge.source];
    const CDB_OPORT_SLOT out{edge.data.source_port_type, edge.data.source_literal_index};
    if (std::none_of(source.out.begin(), source.out.end(),
                     [&](const CDB_OPORT_SLOT& s) { return s.port == out.port && s.index == out.index; })) {
      source.out.push_back(out);
    }
    TERMS& target = terms[edge.target];
    const CDB_IPORT_SLOT in{edge.data.sink_port_type, edge.data.sink_literal_index};
    for (const CDB_IPORT_SLOT& s : target.in) {
      if (s.port == in.port && s.index == in.index) {
        *why = "node " + std::to_string(edge.target) + " has two connections into one input (edge " +
               std::to_string(e) + ")";
        return nullptr;
      }
    }
    target.in.push_back(in);
    target.usage.push_back(edge.data.sink_usage);
  }

  auto netlist = std::make_unique<CDB_ATOM_NETLIST>("subgraph");
  if (parent != nullptr && parent->get_namespace() != nullptr) netlist->set_namespace(parent->get_namespace());
  netlist->reserve_atoms(ids.size());
  for (const int id : ids) {
    const CDB_ATOM_BASIC_TYPE basic = *graph.get_node_data(id);
    bool found = false;
    CDB_ATOM_TYPE type = atom_type_of(basic, &found);
    if (types != nullptr) {
      if (const auto it = types->find(id); it != types->end()) {
        if (cdb_get_atom_basic_type(it->second) != basic || cdb_atom_type_has_kind(it->second, CDB_KIND_BOUNDARY_PORT)) {
          const char* name = cdb_atom_type_name(it->second);
          *why = "node " + std::to_string(id) + ": an atom of type " + (name != nullptr ? name : "?") +
                 " cannot be made for its basic type";
          return nullptr;
        }
        type = it->second;
        found = true;
      }
    }
    if (!found) {
      const char* name = cdb_atom_basic_type_text(basic);
      *why = "node " + std::to_string(id) + ": no atom can be made of the basic type " + (name != nullptr ? name : "?");
      return nullptr;
    }
    netlist->skip_atom_ids_to(static_cast<unsigned>(id));
    const TERMS& t = terms[id];
    CDB_ATOM_NODE* atom = netlist->create_atom(type, "n" + std::to_string(id), t.in, t.out);
    for (size_t i = 0; i < t.in.size(); ++i) {
      if (t.usage[i] != t.in[i].port) atom->get_input_term_by_type(t.in[i].port, t.in[i].index)->set_usage(t.usage[i]);
    }
  }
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
