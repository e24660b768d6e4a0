// The bundled example project is a legal design: every atom of its netlist, loaded as the console
// program loads it, passes the legality check of its family (the IO buffers through the plug-ins).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cut_atom_legality.h"
#include "legality_fixture.h"
#include "platform/design/acf_manager.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "tests/support/example_project.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

class ExampleLegality : public legality_test::LEGALITY_TEST {
 protected:
  void SetUp() override {
    std::string error;
    m_facade = platform::test::open_example_copy(m_temp.dir(), &error);
    ASSERT_TRUE(m_facade) << error;
  }
  // Runs even when the assertion in SetUp fails, so m_facade may still be null here. The project
  // manager and the KHD root are reached through static accessors, not owned by the fixture, so
  // destroying the fixture alone would not reset them.
  void TearDown() override {
    ACF_MANAGER::get_acf_manager()->close_project();
    m_facade.reset();
    KHD_ROOT::get().detach();
  }

  platform::SCOPED_CURRENT_DEVICE m_no_device;
  // Declared before m_facade, so it is destroyed after it and the project's directory outlasts the
  // facade.
  platform::test::SCOPED_TEMP_DIR m_temp{"korvan_example_legality"};
  std::unique_ptr<CMP_FACADE> m_facade;
};

TEST_F(ExampleLegality, EveryAtomOfTheExampleIsLegal) {
  CDB_CHIP_DB_ENTRY* chip = kcu_get_chip_entry(m_facade.get());
  ASSERT_NE(chip, nullptr);
  CDB_ATOM_NETLIST* netlist = chip->get_atom_netlist();
  ASSERT_NE(netlist, nullptr);
  const DEV_FAMILY_ENUM family = m_facade->get_family();
  // Set before the checker is built and destroyed after it, so the whole loop runs under the
  // project's own family.
  platform::CGA_SCOPED_FAMILY cga(family);
  CUT_ATOM_LEGALITY checker(family);
  std::vector<std::string> illegal;
  size_t ibufs = 0, obufs = 0;
  for (CDB_ATOM_NODE* atom : netlist->raw_nodes()) {
    ibufs += atom->is_io_ibuf() ? 1 : 0;
    obufs += atom->is_io_obuf() ? 1 : 0;
    // Collects names instead of stopping, so one run reports how many atoms fail as well as the
    // first.
    if (!checker.check_atom(atom, KVTGEN_FLOW_TYPE_FITTER)) illegal.push_back(atom->get_name());
  }
  // The two exact counts also keep the test from passing on an empty netlist, where the loop would
  // find nothing illegal. They follow the example project and change with it.
  EXPECT_EQ(ibufs, 18u);
  EXPECT_EQ(obufs, 16u);
  // The streamed operands are evaluated only when the expectation fails, so front() is never
  // called on an empty vector.
  EXPECT_TRUE(illegal.empty()) << illegal.size() << " illegal atoms, the first " << illegal.front();
  // Stricter than the verdicts: a message posted for an atom that still passes fails the test too.
  // The capture is not cleared before the loop, so anything the fixture captured earlier counts as
  // well.
  EXPECT_TRUE(posted_ids().empty()) << texts().front();
}

}  // namespace
