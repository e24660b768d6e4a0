// What the subgraph tests hold every netlist to, whatever its shape: in every traversal mode, each
// export entry point writes a document that reads back as JSON and imports, and the whole netlist's
// document comes back from its import as it was written (outputs the import names aside), the
// second round equal to the first, names included.
#pragma once

#include <gtest/gtest.h>

#include <boost/json/serialize.hpp>

#include <memory>
#include <string>
#include <vector>

#include "cut_atom_netlist_subgraph_import_export_utility.h"
#include "platform/catalog/cdb_traverse.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "subgraph_documents.h"

namespace cut_subgraph_test {

inline constexpr CDB_TRAVERSE k_every_traversal[] = {CDB_TRAVERSE::LOCAL, CDB_TRAVERSE::FLATTEN,
                                                     CDB_TRAVERSE::FLATTEN_WITH_BOUNDARIES, CDB_TRAVERSE::RAW};

inline const char* traversal_name(CDB_TRAVERSE mode) {
  switch (mode) {
    case CDB_TRAVERSE::LOCAL: return "local";
    case CDB_TRAVERSE::FLATTEN: return "flatten";
    case CDB_TRAVERSE::FLATTEN_WITH_BOUNDARIES: return "flatten with boundaries";
    case CDB_TRAVERSE::RAW: return "raw";
  }
  return "?";
}

// Every atom of the netlist's walk in `mode`.
inline boost::json::object export_every_atom(CDB_ATOM_NETLIST& netlist, CDB_TRAVERSE mode) {
  namespace SG = CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT;
  SG::ATOM_ID_SET ids;
  for (const CDB_ATOM_NODE* atom : netlist.nodes(mode)) ids.insert(static_cast<int>(atom->get_id()));
  return SG::filter_and_export_subgraph(ids, &netlist, mode);
}

// Whether a document's text holds a boundary port.
inline bool has_boundary_ports(const std::string& text) {
  return text.find("\"data\":\"BOUNDARY_PORT") != std::string::npos;
}

// The import of a document's text; null with a test failure naming `what` when it is refused.
inline std::unique_ptr<CDB_ATOM_NETLIST> import_document_text(const std::string& text, DEV_FAMILY_ENUM family,
                                                              CDB_ATOM_NETLIST* parent, const std::string& what) {
  namespace SG = CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT;
  try {
    const boost::json::value doc = SG::parse_document(text);
    return std::unique_ptr<CDB_ATOM_NETLIST>(SG::import_subgraph_for_test(doc.as_object(), family, parent));
  } catch (const SG::SUBGRAPH_ERROR& e) {
    ADD_FAILURE() << what << " is refused: " << e.what();
  }
  return nullptr;
}

// The checks above, in every traversal mode (the walks differ only where the netlist has
// blackboxes: without, the local walk stands for all). The imports go under `parent`, whose name
// space has a root of the netlist's top's leaf. Without `whole_round_trip` (a caller that checks
// it its own way) only the regions. Returns the whole netlist's documents, one per mode.
inline std::vector<std::string> expect_every_document_imports(CDB_ATOM_NETLIST& netlist, DEV_FAMILY_ENUM family,
                                                              CDB_ATOM_NETLIST* parent, bool whole_round_trip = true) {
  namespace SG = CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT;
  bool boxes = false;
  for (const CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::RAW)) boxes = boxes || atom->is_box();
  std::vector<std::string> wholes;
  for (const CDB_TRAVERSE mode : k_every_traversal) {
    if (mode != CDB_TRAVERSE::LOCAL && !boxes) break;
    SCOPED_TRACE(traversal_name(mode));
    for (const auto& [what, document] : region_documents(netlist, mode)) {
      import_document_text(SG::document_to_text(document), family, parent, what);
    }
    if (!whole_round_trip) continue;
    const std::string first = SG::document_to_text(export_every_atom(netlist, mode));
    wholes.push_back(first);
    const auto imported = import_document_text(first, family, parent, "the whole netlist's document");
    if (imported == nullptr) continue;
    const std::string second = SG::document_to_text(export_every_atom(*imported, CDB_TRAVERSE::LOCAL));
    // Boundary ports (of the walk with boundaries) come back as blackboxes: there the import is
    // what is promised, not the same document.
    if (!has_boundary_ports(first)) {
      EXPECT_EQ(document_without_generated_names(second), document_without_generated_names(first));
    }
    const auto again = import_document_text(second, family, parent, "the document of the import");
    if (again == nullptr) continue;
    EXPECT_EQ(SG::document_to_text(export_every_atom(*again, CDB_TRAVERSE::LOCAL)), second);
  }
  return wholes;
}

}  // namespace cut_subgraph_test
