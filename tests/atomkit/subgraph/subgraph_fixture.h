// What the subgraph tests share: a family selected for the attribute interface, a name space for
// instance-name ids, and the first persistent id of each attribute kind.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "cut_atom_netlist_subgraph_import_export_utility.h"
#include "platform/catalog/cga_data_ids.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cga_interface.h"
#include "subgraph_documents.h"
#include "tests/support/netlist_fixtures.h"

namespace cut_subgraph_test {

namespace SG = CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT;

class SUBGRAPH_TEST : public ::testing::Test {
 protected:
  SUBGRAPH_TEST() : m_family(52), m_ns(m_mgr.create_namespace("top")) {}

  CGA_INTERFACE* cga() const { return m_family.get(); }
  HDB_NAMESPACE* ns() const { return m_ns; }

  // A netlist in the test's name space.
  std::unique_ptr<CDB_ATOM_NETLIST> netlist(const std::string& name) {
    auto n = std::make_unique<CDB_ATOM_NETLIST>(name);
    n->set_namespace(m_ns);
    return n;
  }

  // The smallest id of the kind that an export keeps.
  static int persistent_id(platform::CGA_KIND kind) {
    for (int id = 0; id < platform::cga_kind_size(kind); ++id) {
      if (platform::cga_is_persistent(kind, id)) return id;
    }
    ADD_FAILURE() << "kind " << kind << " has no persistent id";
    return 0;
  }

 private:
  platform::CGA_SCOPED_FAMILY m_family;
  HDB_NAME_MGR m_mgr;
  HDB_NAMESPACE* m_ns;
};

}  // namespace cut_subgraph_test
