// What the subgraph tests and the fuzz targets share: the documents compared with the names an
// import gives the outputs that had none cleared again, and the region documents of a netlist.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cut_atom_netlist_subgraph_import_export_utility.h"

namespace cut_subgraph_test {

// The document with every dangling output's "name" whose last level is a generated name made "",
// as it was written before an import gave the output that name. Every other member stays.
inline void clear_generated_names(boost::json::object& doc) {
  namespace SG = CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT;
  for (boost::json::value& node : doc.at(SG::k_node_info).as_array()) {
    boost::json::value* list = node.as_object().if_contains(SG::k_dangling_oterms);
    if (list == nullptr) continue;
    for (boost::json::value& entry : list->as_array()) {
      boost::json::string& name = entry.as_object().at(SG::k_term_name).as_string();
      const std::string_view path(name.data(), name.size());
      const size_t bar = path.rfind('|');
      if (bar != std::string_view::npos && path.substr(bar + 1).starts_with(SG::k_generated_name_prefix)) name.clear();
    }
  }
}

// The same on a document text.
inline std::string document_without_generated_names(const std::string& text) {
  namespace SG = CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT;
  boost::json::value doc = SG::parse_document(text);
  clear_generated_names(doc.as_object());
  return SG::document_to_text(doc);
}

// The region exports of a netlist's walk in `mode`, each with what it is: fan-in and fan-out sets
// that overlap and leave atoms out (every second and every third atom), their minimal closure, and
// given atoms with implied sublocations and groups (every second atom, and the others, a null entry
// in place of every fifth).
inline std::vector<std::pair<const char*, boost::json::object>> region_documents(CDB_ATOM_NETLIST& netlist,
                                                                                 CDB_TRAVERSE mode) {
  namespace SG = CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT;
  std::vector<CDB_ATOM_NODE*> walked;
  for (CDB_ATOM_NODE* atom : netlist.nodes(mode)) walked.push_back(atom);
  SG::ATOM_ID_SET fanin, fanout;
  std::vector<std::vector<CDB_ATOM_NODE*>> groups(2);
  for (size_t i = 0; i < walked.size(); ++i) {
    const int id = static_cast<int>(walked[i]->get_id());
    if (i % 2 == 0) fanin.insert(id);
    if (i % 3 == 0) fanout.insert(id);
    groups[i % 2].push_back(i % 5 == 4 ? nullptr : walked[i]);
  }
  std::vector<std::pair<const char*, boost::json::object>> documents;
  documents.emplace_back("a region", SG::filter_and_export_subgraph(fanin, fanout, &netlist, mode));
  documents.emplace_back("a minimal closure",
                         SG::filter_and_export_subgraph_with_minimal_closure(fanin, fanout, &netlist, mode));
  documents.emplace_back("implied sublocations", SG::filter_and_export_subgraph_with_implied_sublocations(
                                                     std::span<CDB_ATOM_NODE* const>(groups[0]), &netlist, mode));
  documents.emplace_back("implied groups", SG::filter_and_export_subgraph_with_implied_groups(groups, &netlist, mode));
  return documents;
}

}  // namespace cut_subgraph_test
