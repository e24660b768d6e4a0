// What the subgraph tests and the import's fuzz target compare documents by: the names an import
// gives the outputs that had none cleared again.
#pragma once

#include <string>
#include <string_view>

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

}  // namespace cut_subgraph_test
