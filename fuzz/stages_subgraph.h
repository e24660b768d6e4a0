// Subgraph export of the netlist, then import of what was written, under one family (its typical
// device current, when it has one), as the netlist_stages target runs them on every netlist text that
// loads. Every export entry point writes a document (the whole netlist, a region, the region with
// implied groups and sublocations, its minimal closure, the switch-driven dump to files), in every
// traversal mode; each document is written as text, read back and imported into a fresh netlist,
// which must accept it. The whole netlist's document makes the round trip the import promises:
// imported below a root of the design's top, it exports to the same document (outputs the import
// named aside), and a second round gives the same document again, names included.
#pragma once

#include <unistd.h>

#include <boost/json/serialize.hpp>

#include <filesystem>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "atomkit/include/cut_atom_netlist_subgraph_import_export_utility.h"
#include "fuzz/fuzz_support.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/cdb_traverse.h"
#include "platform/device/dev_enums.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "tests/atomkit/subgraph/subgraph_documents.h"

namespace platform::fuzz {

namespace subgraph_stage {

namespace SG = CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT;

// The atom ids of a netlist's walk in `mode`, in walk order.
inline std::vector<int> atom_ids(CDB_ATOM_NETLIST& netlist, CDB_TRAVERSE mode) {
  std::vector<int> ids;
  for (const CDB_ATOM_NODE* atom : netlist.nodes(mode)) ids.push_back(static_cast<int>(atom->get_id()));
  return ids;
}

// A document as a tool keeps it: written as text and read back.
inline boost::json::object through_text(const boost::json::object& document, const char* what) {
  const std::string text = SG::document_to_text(document);
  try {
    boost::json::value read = SG::parse_document(text);
    check(read.is_object(), what, text);
    return std::move(read.get_object());
  } catch (const SG::SUBGRAPH_ERROR& e) {
    broken(what, std::string(e.what()) + "\n" + text);
  }
}

// The import of a document an export wrote: it must accept it.
inline std::unique_ptr<CDB_ATOM_NETLIST> import_written(const boost::json::object& document, DEV_FAMILY_ENUM family,
                                                        CDB_ATOM_NETLIST* parent, const char* what) {
  try {
    return std::unique_ptr<CDB_ATOM_NETLIST>(SG::import_subgraph_for_test(document, family, parent));
  } catch (const SG::SUBGRAPH_ERROR& e) {
    broken(what, std::string(e.what()) + "\n" + boost::json::serialize(document));
  }
}

inline boost::json::object export_all(CDB_ATOM_NETLIST& netlist, CDB_TRAVERSE mode) {
  const std::vector<int> ids = atom_ids(netlist, mode);
  return SG::filter_and_export_subgraph(SG::ATOM_ID_SET(ids.begin(), ids.end()), &netlist, mode);
}

// The whole netlist's round trip in `mode`: every atom exported, imported below a root of the
// design's top, exported again (the imported netlist is flat: its own walk is local); with `whole`,
// through the documents' texts and a second round too.
inline void round_trip(CDB_ATOM_NETLIST& netlist, CDB_TRAVERSE mode, DEV_FAMILY_ENUM family, CDB_ATOM_NETLIST* parent,
                       bool whole) {
  const boost::json::object first =
      whole ? through_text(export_all(netlist, mode), "an export reads back as JSON") : export_all(netlist, mode);
  const auto imported = import_written(first, family, parent, "the whole netlist's document imports");
  const boost::json::object second = export_all(*imported, CDB_TRAVERSE::LOCAL);
  // Boundary ports (of the walk with boundaries) come back as blackboxes without a child: there
  // the import is what is promised, not the same document.
  bool boundaries = false;
  for (const boost::json::value& node : first.at(SG::k_node_info).as_array()) {
    boundaries = boundaries || node.as_object().at(SG::k_data).as_string().starts_with("BOUNDARY_PORT");
  }
  boost::json::object first_kept = first, second_kept = second;
  cut_subgraph_test::clear_generated_names(first_kept);
  cut_subgraph_test::clear_generated_names(second_kept);
  check(boundaries || first_kept == second_kept, "an imported netlist exports the document it was imported from",
        boost::json::serialize(first) + "\n" + boost::json::serialize(second));
  if (!whole) return;
  const auto again = import_written(through_text(second, "an export reads back as JSON"), family, parent,
                                    "a re-exported document imports");
  check(export_all(*again, CDB_TRAVERSE::LOCAL) == second, "a second round gives the same document, names included",
        boost::json::serialize(second));
}

// The region exports in `mode` (cut_subgraph_test::region_documents): each document must import.
inline void regions(CDB_ATOM_NETLIST& netlist, CDB_TRAVERSE mode, DEV_FAMILY_ENUM family, CDB_ATOM_NETLIST* parent) {
  for (const auto& [what, document] : cut_subgraph_test::region_documents(netlist, mode)) {
    (void)what;
    import_written(through_text(document, "an export reads back as JSON"), family, parent,
                   "a region's document imports");
  }
}

// The dump of the switch's groups (the atoms of the local walk in two groups, the second with an id
// no atom has) into scratch files, each read back as a file.
inline void dump_and_read(CDB_ATOM_NETLIST& netlist, DEV_FAMILY_ENUM family, CDB_ATOM_NETLIST* parent) {
  std::string groups;
  std::string second = "2147483647";
  size_t i = 0;
  for (const int id : atom_ids(netlist, CDB_TRAVERSE::LOCAL)) {
    std::string& group = i++ % 2 == 0 ? groups : second;
    if (!group.empty()) group += ',';
    group += std::to_string(id);
  }
  groups += "|" + second;
  const std::string path =
      (std::filesystem::temp_directory_path() / ("netlist_stages_subgraph." + std::to_string(::getpid()))).string();
  platform::cfg_set_override(SG::k_dump_atom_ids_switch, groups);
  SG::dump_subgraph(&netlist, path);
  platform::cfg_clear_override(SG::k_dump_atom_ids_switch);
  for (const char* suffix : {".0", ".1"}) {
    try {
      const std::unique_ptr<CDB_ATOM_NETLIST> read(SG::read_subgraph_for_test(path + suffix, family, parent));
    } catch (const SG::SUBGRAPH_ERROR& e) {
      broken("a dumped document reads back", e.what());
    }
    std::error_code ec;
    std::filesystem::remove(path + suffix, ec);
  }
}

}  // namespace subgraph_stage

inline void run_subgraph_stage(CDB_ATOM_NETLIST& netlist, const std::vector<CDB_ATOM_NODE*>& atoms,
                               DEV_FAMILY_ENUM family) {
  // The documents depend on the family only through the device: the device members, and the
  // locations of placed atoms. So every export runs under the first family with a part; under each
  // other family with a part the whole netlist makes one round trip when an atom is placed (the
  // locations are that die's); and once without a device.
  static const auto s_first = [] {
    static constexpr DEV_FAMILY_ENUM k_families[] = {
#define DEV_FAMILY_ROW(symbol, number, display, base) DEV_FAMILY_##symbol,
#include "platform/device/dev_families.def"
#undef DEV_FAMILY_ROW
    };
    std::pair<DEV_FAMILY_ENUM, DEV_FAMILY_ENUM> first{DEV_FAMILY_ENUM(-1), DEV_FAMILY_ENUM(-1)};  // with, without
    for (const DEV_FAMILY_ENUM each : k_families) {
      DEV_FAMILY_ENUM& slot = DEV_PART_MANAGER().get_typical_part_of(each) != DEV_PART_INVALID ? first.first : first.second;
      if (slot == DEV_FAMILY_ENUM(-1)) slot = each;
    }
    return first;
  }();
  const bool has_part = DEV_PART_MANAGER().get_typical_part_of(family) != DEV_PART_INVALID;
  const bool every_export = family == s_first.first;
  bool placed = false;
  for (const CDB_ATOM_NODE* atom : atoms) placed = placed || atom->is_placed();
  if (!every_export && !(has_part ? placed : family == s_first.second)) return;

  HDB_NAMESPACE* own = netlist.get_namespace();
  if (own == nullptr) return;  // the frame names every netlist it loads
  // The imports get a name space of their own, whose root is named as the design's top.
  HDB_NAME_MGR names;
  CDB_ATOM_NETLIST parent("parent");
  parent.set_namespace(names.create_namespace(own->get_rooted_at()->get_name()));
  if (!every_export) {
    subgraph_stage::round_trip(netlist, CDB_TRAVERSE::LOCAL, family, &parent, false);
  } else {
    // The walks differ only where the netlist has blackboxes.
    bool boxes = false;
    for (const CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::RAW)) boxes = boxes || atom->is_box();
    for (const CDB_TRAVERSE mode : {CDB_TRAVERSE::LOCAL, CDB_TRAVERSE::FLATTEN, CDB_TRAVERSE::FLATTEN_WITH_BOUNDARIES,
                                    CDB_TRAVERSE::RAW}) {
      if (mode != CDB_TRAVERSE::LOCAL && !boxes) break;
      subgraph_stage::round_trip(netlist, mode, family, &parent, true);
      subgraph_stage::regions(netlist, mode, family, &parent);
    }
    subgraph_stage::dump_and_read(netlist, family, &parent);
  }
  parent.set_namespace(nullptr);
}

}  // namespace platform::fuzz
