// A subgraph document: its graph layer and the parameter members of its nodes. A document read
// without error loads onto atoms whose parameters, written again, are the same texts and read back
// the same once more.
#include <boost/json/serialize.hpp>

#include <memory>

#include "cut_atom_netlist_subgraph_import_export_utility.h"
#include "fuzz/fuzz_support.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cga_interface.h"

namespace SG = CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT;

namespace {

// The node's typed parameters as an exporter writes them from `atom`.
boost::json::object written(CGA_INTERFACE* cga, const CDB_ATOM_NODE* atom) {
  boost::json::object node;
  SG::annotate_typed_cga_data_on_node(cga, atom, node, CDB_TRAVERSE::LOCAL);
  return node;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  boost::json::value doc;
  SG::SUBGRAPH_GRAPH graph;
  try {
    doc = SG::parse_document(platform::fuzz::text_of(data, size));
    if (!doc.is_object()) return 0;
    SG::kgl_read_graph_from_json(doc.get_object(), graph);
  } catch (const SG::SUBGRAPH_ERROR&) {
    return 0;
  }
  static CGA_INTERFACE* const cga = cga_init_for(52);
  HDB_NAME_MGR names;
  HDB_NAMESPACE* ns = names.create_namespace("top");
  CDB_ATOM_NETLIST netlist("fuzz");
  netlist.set_namespace(ns);
  const boost::json::array& nodes = doc.get_object().at("node-info").get_array();
  for (size_t i = 0; i < nodes.size() && i < 64; ++i) {
    CDB_ATOM_NODE* first = netlist.create_atom(CDB_ATOM_DRAVON_FF_ENUM, "a" + std::to_string(i), {}, {});
    try {
      SG::load_typed_cga_members(cga, nodes[i].get_object(), first, "node-info[" + std::to_string(i) + "]");
    } catch (const SG::SUBGRAPH_ERROR&) {
      continue;
    }
    const boost::json::object once = written(cga, first);
    CDB_ATOM_NODE* second = netlist.create_atom(CDB_ATOM_DRAVON_FF_ENUM, "b" + std::to_string(i), {}, {});
    try {
      SG::load_typed_cga_members(cga, once, second, "written");
    } catch (const SG::SUBGRAPH_ERROR& e) {
      platform::fuzz::broken("written parameters read back", e.what());
    }
    const boost::json::object twice = written(cga, second);
    platform::fuzz::check(once == twice, "parameters read back to the texts they were written as",
                          boost::json::serialize(once) + "\n" + boost::json::serialize(twice));
  }
  return 0;
}
