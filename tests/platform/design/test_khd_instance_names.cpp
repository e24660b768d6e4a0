// Instance names of atoms across the project database: a committed design read back in a new
// facade has its atoms named by the same names of the tree, with what hangs on them (flags, the
// assignments of the settings file).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_project_files.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "tests/support/netlist_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

// The fixture holds only the project on disk and the open facade. Since open() can be called more
// than once, a test can commit through one facade and read back through another.
class KhdInstanceNames : public platform::test::TEMP_DIR_TEST {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::kpf_write_project_file(path("chip.kpf"), {"chip", {"chip"}, "chip"}, nullptr));
    platform::test::write_all(path("chip.ksf"), "ksf_format 1\nset_global_assignment -name DEVICE_FAMILY Pelgar\n");
  }
  void TearDown() override { m_facade.reset(); }

  // Opens the project, attaches the facade to the design root and returns the root's design, which
  // the caller does not own. EXPECT_TRUE records a failed open but does not stop the function, so
  // the null check after it is needed; callers must test for nullptr.
  KHD_DESIGN* open() {
    std::string error;
    m_facade = CMP_FACADE::open(m_dir.string(), "chip", "", &error);
    EXPECT_TRUE(m_facade) << error;
    if (!m_facade || !KHD_ROOT::get().attach_facade(m_facade.get())) return nullptr;
    return KHD_ROOT::get().open_design("");
  }

  platform::SCOPED_CURRENT_DEVICE m_no_device;
  std::unique_ptr<CMP_FACADE> m_facade;
};

// Builds a state in memory, commits it, then loads it through a second facade and compares atom by
// atom.
TEST_F(KhdInstanceNames, AtomsKeepTheirNamesThroughACommitAndALoad) {
  KHD_DESIGN* design = open();
  ASSERT_NE(design, nullptr);
  // No instance name is created by hand here, so the names found below come from handing over the
  // netlist or the state.
  auto state = KHD_DESIGN_STATE::create("chip");
  CDB_CHIP_DB_ENTRY* chip = state->get_chip_entry();
  chip->set_atom_netlist(platform::test::load_fixture("small"));
  chip->set_user_family_enum(DEV_FAMILY_PELGAR);
  chip->set_base_family_enum(DEV_FAMILY_PELGAR);
  chip->set_part_name("PG10-P128-C1");
  design->set_current_state(std::move(state));
  const KHD_DESIGN_STATE* current = design->get_current_state();
  const CDB_ATOM_NETLIST* netlist = current->get_chip_entry()->get_atom_netlist();
  std::vector<std::string> paths;
  for (const CDB_ATOM_NODE* atom : netlist->raw_nodes()) {
    ASSERT_NE(atom->get_instance_name(), nullptr) << atom->get_name();
    // Compares pointers, not text: the atom must refer to the very object that the name tree finds
    // under its path.
    EXPECT_EQ(atom->get_instance_name(), current->get_hdb()->find_name(atom->get_name().str()));
    // Paths are kept as text in atom order, because pointers into the first tree say nothing about
    // the loaded one.
    paths.push_back(atom->get_instance_name()->get_short_hpath(HDB_HPATH_SHORT));
  }
  // Set before the commit on the name of atom 0, so that the last check can only pass if the flag
  // went through the database.
  current->get_hdb()->find_name(paths[0])->get_flag().set_registered(true);
  std::string error;
  ASSERT_TRUE(design->get_database_utils()->commit(nullptr, &error)) << error;

  // The first facade goes before the second is opened; design, state and netlist are then fetched
  // again, not reused.
  m_facade.reset();
  design = open();
  ASSERT_NE(design, nullptr);
  KHD_DATABASE_UTILS* db = design->get_database_utils();
  ASSERT_TRUE(db->load_design(db->get_latest_snapshot(), 0, KHD_LOAD_SETTING{})) << db->get_last_error();
  current = design->get_current_state();
  netlist = current->get_chip_entry()->get_atom_netlist();
  // Must be fatal: the loop below indexes the loaded atoms by the positions in paths.
  ASSERT_EQ(netlist->raw_nodes().size(), paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    const HDB_INSTANCE_NAME* name = netlist->raw_nodes()[i]->get_instance_name();
    ASSERT_NE(name, nullptr) << paths[i];
    EXPECT_EQ(name->get_short_hpath(HDB_HPATH_SHORT), paths[i]);
    EXPECT_EQ(name, current->get_hdb()->find_name(paths[i]));
  }
  EXPECT_TRUE(netlist->raw_nodes()[0]->get_instance_name()->get_flag().is_registered());
}

}  // namespace
