// The dumps on a design loaded from disk, called as a compilation stage calls them: the bundled
// example and a generated project, opened through the design database, its latest snapshot
// loaded, and nothing set up for the dumper beyond what loading does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cut_atom_dumper.h"
#include "cut_msgr.h"
#include "platform/base/cfg_switches.h"
#include "platform/design/acf_manager.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_constraints.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cga_interface.h"
#include "tests/support/example_project.h"
#include "tests/support/internal_errors.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

using platform::test::read_all;

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// The example (no generator options) or a generated project of several stages and RAMs.
class ExampleDumps : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    platform::cfg_clear_overrides();
    std::string error;
    m_facade = GetParam().empty() ? platform::test::open_example_copy(m_temp.dir(), &error)
                                  : platform::test::open_generated_project(m_temp.dir(), GetParam(), &error);
    ASSERT_TRUE(m_facade) << error;
    m_chip = kcu_get_chip_entry(m_facade.get());
    ASSERT_NE(m_chip, nullptr);
    m_netlist = m_chip->get_atom_netlist();
    ASSERT_NE(m_netlist, nullptr);
    // As every stage does once the family is known.
    m_cga.emplace(m_facade->get_family());
    for (const CDB_ATOM_NODE* atom : m_netlist->raw_nodes()) {
      ++m_atoms;
      m_rams += atom->is_ram() ? 1 : 0;
    }
  }
  void TearDown() override {
    platform::cfg_clear_overrides();
    ACF_MANAGER::get_acf_manager()->close_project();
    m_cga.reset();
    m_facade.reset();
    KHD_ROOT::get().detach();
  }

  std::string path(const std::string& leaf) const { return (std::filesystem::path(m_temp.dir()) / leaf).string(); }

  platform::SCOPED_CURRENT_DEVICE m_no_device;
  std::optional<platform::CGA_SCOPED_FAMILY> m_cga;
  platform::test::SCOPED_TEMP_DIR m_temp{"korvan_example_dumps"};
  std::unique_ptr<CMP_FACADE> m_facade;
  CDB_CHIP_DB_ENTRY* m_chip = nullptr;
  CDB_ATOM_NETLIST* m_netlist = nullptr;
  size_t m_atoms = 0;
  size_t m_rams = 0;
  platform::MSG_CAPTURE m_capture;
  platform::SCOPED_INTERNAL_ERROR_THROW m_throw;
};

// The stage's own call: no name manager is current, yet the atom file is written from the design's
// names, and the one the caller had (none) is current again afterwards.
TEST_P(ExampleDumps, AtomFileOfTheLoadedDesign) {
  ASSERT_EQ(hdb_get_current_name_mgr(), nullptr);
  const std::string file = path("sampler.atm");
  cut_dump_atom_netlist(file, m_netlist, false, true);
  EXPECT_EQ(hdb_get_current_name_mgr(), nullptr);
  std::unique_ptr<CDB_ATOM_NETLIST> back;
  std::string error;
  ASSERT_TRUE(platform::cdb_read_netlist_file(file, &back, &error)) << error;
  size_t atoms = 0;
  for (const CDB_ATOM_NODE* atom : back->raw_nodes()) atoms += atom != nullptr ? 1 : 0;
  EXPECT_EQ(atoms, m_atoms);
  // The example has no constraints: no companion.
  EXPECT_FALSE(std::filesystem::exists(file + ".constraints"));
  EXPECT_EQ(m_capture.lines(), std::vector<std::string>{});
}

// A caller's own name manager and cap instance are left as they were.
TEST_P(ExampleDumps, AtomFileRestoresTheCallersNames) {
  HDB_NAME_MGR other;
  HDB_NAMESPACE* first = other.create_namespace("first");
  HDB_NAMESPACE* second = other.create_namespace("second");
  ASSERT_TRUE(other.set_cap_inst(second));
  platform::HDB_SCOPED_CURRENT_NAME_MGR current(&other);
  cut_dump_atom_netlist(path("again.atm"), m_netlist, false, false);
  EXPECT_EQ(hdb_get_current_name_mgr(), &other);
  EXPECT_EQ(other.get_cap_inst(), second);
  EXPECT_NE(first, nullptr);
  HDB_NAME_MGR* design = m_netlist->get_namespace()->get_name_mgr();
  EXPECT_EQ(design->get_cap_inst(), m_netlist->get_namespace());
  EXPECT_TRUE(std::filesystem::exists(path("again.atm")));
  // The design's own manager gets back the cap instance it had before the dump, here another name
  // space of it.
  HDB_NAMESPACE* elsewhere = design->create_namespace("elsewhere");
  ASSERT_TRUE(design->set_cap_inst(elsewhere));
  cut_dump_atom_netlist(path("third.atm"), m_netlist, false, false);
  EXPECT_EQ(design->get_cap_inst(), elsewhere);
  EXPECT_EQ(hdb_get_current_name_mgr(), &other);
  EXPECT_TRUE(std::filesystem::exists(path("third.atm")));
  ASSERT_TRUE(design->set_cap_inst(m_netlist->get_namespace()));
}

// The readable dump, in both orders and with the RAM flags: every atom, both RAMs' flag blocks, and
// no finding raised against the design.
TEST_P(ExampleDumps, ReadableDumpsRunToTheEnd) {
  const struct {
    const char* name;
    const char* sorted;
  } table[] = {{"unsorted", "off"}, {"sorted", "on"}};
  std::map<std::string, std::string> texts;
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    platform::cfg_clear_overrides();
    platform::cfg_set_override("cut_atom_dumper_force_text_dump", "on");
    platform::cfg_set_override("cut_dump_ram_flags", "on");
    platform::cfg_set_override("cut_atom_dumper_sort_netlist_by_atom_hpath", row.sorted);
    m_capture.clear();
    const std::string file = path(std::string(row.name) + ".dump");
    cut_dump_atom_netlist(file, m_netlist, true, true);
    const std::string text = read_all(file);
    EXPECT_EQ(count_of(text, "\tPORT A RAM flags:\n"), m_rams);
    EXPECT_EQ(count_of(text, "\tPORT B RAM flags:\n"), m_rams);
    EXPECT_EQ(count_of(text, "\tPARAMETER LIST:\n"), m_atoms);
    // The design holds all its lists read: every list complete.
    EXPECT_EQ(count_of(text, "(not listed: "), 0u) << text.substr(text.find("(not listed: "), 200);
    EXPECT_EQ(count_of(text, "(not described: "), 0u);
    EXPECT_EQ(m_capture.lines(), std::vector<std::string>{});
    texts[row.name] = text;
  }
  EXPECT_NE(texts["sorted"], texts["unsorted"]);
  EXPECT_EQ(texts["sorted"].size(), texts["unsorted"].size());
}

// A RAM block whose list stops for a missing attribute: the dump says so in its text, the design
// gets no finding, and outside the dump such a finding is posted again.
TEST_P(ExampleDumps, WhatAListCannotDescribeIsWrittenNotPosted) {
  for (CDB_ATOM_NODE* atom : m_netlist->raw_nodes()) {
    if (atom->is_ram()) cga_current_interface()->clear_uint_data(atom, CGA_UINT_FIRST_ADDRESS);
  }
  platform::cfg_set_override("cut_atom_dumper_force_text_dump", "on");
  const std::string file = path("held.dump");
  cut_dump_atom_netlist(file, m_netlist, false, false);
  EXPECT_EQ(count_of(read_all(file),
                     "\t\t(not listed: its RAM settings cannot be listed (it holds no CGA_UINT_FIRST_ADDRESS))\n"),
            m_rams);
  EXPECT_EQ(m_capture.lines(), std::vector<std::string>{});
  cut_post_atom_not_supported(m_netlist->raw_nodes().front(), "a test");
  EXPECT_EQ(m_capture.messages().size(), 1u);
}

// The companion names the loaded atoms by their names in the design's tree.
TEST_P(ExampleDumps, ConstraintsCompanionNamesLoadedAtoms) {
  CDB_ATOM_NODE* ram = nullptr;
  for (CDB_ATOM_NODE* atom : m_netlist->raw_nodes()) {
    if (atom->is_ram() && ram == nullptr) ram = atom;
  }
  ASSERT_NE(ram, nullptr);
  CDB_CONSTRAINTS_T& store = CDB_CONSTRAINTS_MGR::ensure(m_netlist);
  CDB_CONSTRAINT_RECORD record;
  record.kind = KSYM::use(KSYM::use_namespace("CDB_CONSTRAINT_KIND"), "keep");
  record.target_groups.push_back({"on", {{ram}}});
  store.add(record);
  for (const char* force_text : {"off", "on"}) {
    SCOPED_TRACE(force_text);
    platform::cfg_set_override("cut_atom_dumper_force_text_dump", force_text);
    const std::string file = path(std::string("constrained_") + force_text);
    cut_dump_atom_netlist(file, m_netlist, false, true);
    EXPECT_EQ(read_all(file + ".constraints"), "### \nkeep  [on] { (#atom)core|ram_a  }\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Projects, ExampleDumps, testing::Values(std::string(), std::string("--stages 20 --rams 6")),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param.empty() ? std::string("Example") : std::string("Generated");
                         });

}  // namespace
