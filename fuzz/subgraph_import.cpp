// The test import of a subgraph document: a document either imports or is refused with an error,
// and a netlist it imports exports to a document that imports again to the same atoms,
// connections, parameters, annotations, names and locations (a device is current).
#include <boost/json/serialize.hpp>

#include <memory>

#include "cut_atom_netlist_subgraph_import_export_utility.h"
#include "fuzz/fuzz_support.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/a2c_interface.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cga_interface.h"
#include "tests/atomkit/subgraph/subgraph_documents.h"

namespace SG = CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT;

namespace {

// Every atom of the netlist, names included.
boost::json::object export_all(CDB_ATOM_NETLIST* netlist) {
  SG::ATOM_ID_SET all;
  for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::LOCAL)) all.insert(static_cast<int>(atom->get_id()));
  return SG::filter_and_export_subgraph(all, netlist, CDB_TRAVERSE::LOCAL);
}

std::unique_ptr<CDB_ATOM_NETLIST> import(const boost::json::object& doc, CDB_ATOM_NETLIST* parent) {
  return std::unique_ptr<CDB_ATOM_NETLIST>(SG::import_subgraph_for_test(doc, DEV_FAMILY_ENUM(52), parent));
}

// A document this netlist library exported: it must import.
std::unique_ptr<CDB_ATOM_NETLIST> import_exported(const boost::json::object& doc, CDB_ATOM_NETLIST* parent) {
  try {
    return import(doc, parent);
  } catch (const SG::SUBGRAPH_ERROR& e) {
    platform::fuzz::broken("an exported netlist imports again", std::string(e.what()) + "\n" + boost::json::serialize(doc));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CGA_INTERFACE* const cga = cga_init_for(52);
  (void)cga;
  // A current device, so that locations are read: placed, or kept as Zelo constraints.
  static const platform::SCOPED_CURRENT_DEVICE* const device =
      new platform::SCOPED_CURRENT_DEVICE(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_ENUM(52)));
  (void)device;
  HDB_NAME_MGR names;
  CDB_ATOM_NETLIST parent("parent");
  parent.set_namespace(names.create_namespace("top"));
  std::unique_ptr<CDB_ATOM_NETLIST> first;
  try {
    const boost::json::value doc = SG::parse_document(platform::fuzz::text_of(data, size));
    if (!doc.is_object()) return 0;
    first = import(doc.get_object(), &parent);
  } catch (const SG::SUBGRAPH_ERROR&) {
    A2C_INTERFACE::destroy_instance();
    return 0;
  }
  const boost::json::object once = export_all(first.get());
  const std::unique_ptr<CDB_ATOM_NETLIST> second = import_exported(once, &parent);
  const boost::json::object twice = export_all(second.get());
  // An import keeps the paths it reads; the outputs of a named atom that had no name take generated
  // names, whose paths the next import keeps too.
  boost::json::object once_kept = once, twice_kept = twice;
  cut_subgraph_test::clear_generated_names(once_kept);
  cut_subgraph_test::clear_generated_names(twice_kept);
  platform::fuzz::check(once_kept == twice_kept, "an import exports the document it was imported from",
                        boost::json::serialize(once) + "\n" + boost::json::serialize(twice));
  const std::unique_ptr<CDB_ATOM_NETLIST> third = import_exported(twice, &parent);
  const boost::json::object thrice = export_all(third.get());
  platform::fuzz::check(twice == thrice, "a second round gives the same document, names included",
                        boost::json::serialize(twice) + "\n" + boost::json::serialize(thrice));
  A2C_INTERFACE::destroy_instance();
  return 0;
}
