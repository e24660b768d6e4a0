// Back-annotation of the example project's placement: the assignments each demotion mask makes,
// replace against keep, refused masks and families changing nothing, the failure statuses for a
// missing, foreign or unplaced design, and the whole store-and-reread flow.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/catalog/cdb_netlist_enums.h"
#include "platform/design/acf_manager.h"
#include "platform/design/asl_back_annotate.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/hierarchy/hdb_settings_file.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "tests/support/netlist_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using BA = ASL_BACK_ANNOTATER;

fs::path example_dir(const std::string& where) {
  const fs::path data(platform::test::test_data_dir());
  return where == "sampler" ? data / ".." / ".." / "examples" / "sampler" : data / "projects" / where;
}

// (target, value) of every top-level assignment of a variable.
std::map<std::string, std::string> assignments_of(const HDB_NAMESPACE& ns, ACF_VARIABLE_TYPE_ENUM variable) {
  std::map<std::string, std::string> out;
  for (const auto& a : ns.get_assignments()) {
    if (a->get_acf_type() == variable) out[a->get_target()] = a->get_value();
  }
  return out;
}

// The location assignments grouped by the kind their value names ("PIN", "LE_COMB", "FF", ...).
std::map<std::string, int> location_kinds(const HDB_NAMESPACE& ns) {
  std::map<std::string, int> kinds;
  for (const auto& [target, value] : assignments_of(ns, ACF_VAR_LOCATION)) {
    ++kinds[value.substr(0, value.find("_X") == std::string::npos ? value.find('_') : value.find("_X"))];
  }
  return kinds;
}

// A copy of a project opened and loaded as the console program does: facade on the design root,
// latest snapshot loaded, its device current for the test.
class BackAnnotate : public testing::Test {
 protected:
  void TearDown() override {
    ACF_MANAGER::get_acf_manager()->close_project();
    m_facade.reset();
    KHD_ROOT::get().detach();
  }

  // Copies the project, replacing its settings with `settings` when given.
  void open(const std::string& project, const char* settings, bool load = true) {
    m_project = project;
    m_dir = m_temp.dir();
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    fs::copy(example_dir(project), m_dir, fs::copy_options::recursive);
    if (settings != nullptr) {
      std::string error;
      ASSERT_TRUE(platform::write_file_atomic((m_dir / (project + ".ksf")).string(), settings, &error))
          << error;
    }
    std::string error;
    m_facade = CMP_FACADE::open(m_dir.string(), project, "", &error);
    ASSERT_TRUE(m_facade) << error;
    ASSERT_TRUE(KHD_ROOT::get().attach_facade(m_facade.get()));
    if (!load) return;
    KHD_DESIGN* design = KHD_ROOT::get().open_design("");
    KHD_DATABASE_UTILS* db = design->get_database_utils();
    ASSERT_TRUE(db->load_design(db->get_latest_snapshot(), 0, KHD_LOAD_SETTING{}, &error)) << error;
    m_facade->set_hdb(design->get_current_state()->get_hdb(), 0);
  }
  int can() { return asl_can_back_annotate(m_dir.string(), m_project, m_project, m_project); }
  int run(uint32_t mask) { return asl_back_annotate(m_dir.string(), m_project, m_project, m_project, mask); }
  HDB_NAMESPACE& ns() { return *m_facade->get_revision_namespace(); }
  CDB_ATOM_NETLIST* netlist() { return m_facade->get_chip_entry()->get_atom_netlist(); }
  CDB_ATOM_NODE* atom(const std::string& name) {
    for (CDB_ATOM_NODE* a : netlist()->raw_nodes()) {
      if (a->get_name() == name) return a;
    }
    ADD_FAILURE() << "no atom " << name;
    return nullptr;
  }

  platform::SCOPED_CURRENT_DEVICE m_no_device;
  std::string m_project;
  platform::test::SCOPED_TEMP_DIR m_temp{"korvan_asl"};
  fs::path m_dir;
  std::unique_ptr<CMP_FACADE> m_facade;
};

// The example's own settings hold every pin and RAM location the generator placed: back-annotation
// of an empty settings file must find the same ones.
std::map<std::string, std::string> example_locations(const char* prefix) {
  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = mgr.create_namespace("sampler");
  platform::HDB_KSF_RESULT result;
  EXPECT_TRUE(
      platform::hdb_read_settings_file((example_dir("sampler") / "sampler.ksf").string(), ns, &result));
  std::map<std::string, std::string> out;
  for (const auto& [target, value] : assignments_of(*ns, ACF_VAR_LOCATION)) {
    if (value.rfind(prefix, 0) == 0) out[target] = value;
  }
  return out;
}

struct MASK_CASE {
  const char* demotion;
  uint32_t mask;
  std::map<std::string, int> locations;  // location assignments by the kind of their value
  bool delay_chain;
};

TEST_F(BackAnnotate, EachDemotionMaskWritesItsAssignments) {
  const std::map<std::string, int> pins = {{"PIN", 34}};
  const std::map<std::string, int> cells = {{"PIN", 34}, {"LE_COMB", 104}, {"FF", 120}, {"MEDIUM_EAB", 2}};
  const MASK_CASE cases[] = {
      {"pin_device", 0x1007, pins, false},
      {"lc", 0x8100F, cells, false},
      {"routing", 0x8500F, cells, true},
      {"io", 0x101007, {{"PIN", 34}, {"IO_INPUT_BUFFER", 18}, {"IO_OUTPUT_BUFFER", 16}}, false},
  };
  const auto example_pins = example_locations("PIN_");
  const auto example_rams = example_locations("MEDIUM_EAB_");
  ASSERT_EQ(example_pins.size(), 34u);
  for (const MASK_CASE& c : cases) {
    SCOPED_TRACE(c.demotion);
    open("sampler", "ksf_format 1\n");
    // An input buffer with a pad-to-core delay chain, which only the delay-chain mask carries over.
    atom("clk~input")->iterm_slot(0)->set_delay_chain(DB_DELAY_CHAIN_PAD_TO_CORE, 3);
    EXPECT_TRUE(asl_supports_delay_chain_back_annotation(m_dir.string(), "sampler", "sampler", "sampler"));
    ASSERT_EQ(can(), BA::BA_SUCCESS) << platform::asl_last_error();
    ASSERT_EQ(run(c.mask), BA::BA_SUCCESS) << platform::asl_last_error();

    EXPECT_EQ(location_kinds(ns()), c.locations);
    std::map<std::string, std::string> found_pins, found_rams;
    for (const auto& [target, value] : assignments_of(ns(), ACF_VAR_LOCATION)) {
      if (value.rfind("PIN_", 0) == 0) found_pins[target] = value;
      if (value.rfind("MEDIUM_EAB_", 0) == 0) found_rams[target] = value;
    }
    EXPECT_EQ(found_pins, example_pins);
    if (c.mask & platform::ASL_BA_BLOCK_LOCATIONS) {
      EXPECT_EQ(found_rams, example_rams);
    }
    EXPECT_EQ(assignments_of(ns(), ACF_VAR_DEVICE),
              (std::map<std::string, std::string>{{"", "PG80-P400-I2"}}));
    EXPECT_EQ(assignments_of(ns(), ACF_VAR_DEVICE_FAMILY),
              (std::map<std::string, std::string>{{"", "Pelgar"}}));
    EXPECT_EQ(assignments_of(ns(), ACF_VAR_PAD_TO_CORE_DELAY),
              (c.delay_chain ? std::map<std::string, std::string>{{"clk~input", "3"}}
                             : std::map<std::string, std::string>{}));

    // A second run finds everything in place and changes nothing.
    const std::string text = platform::hdb_settings_text(ns());
    ASSERT_EQ(run(c.mask), BA::BA_SUCCESS);
    EXPECT_EQ(platform::hdb_settings_text(ns()), text);
    TearDown();
  }
}

TEST_F(BackAnnotate, ReplaceUpdatesAnExistingLocationAndKeepLeavesIt) {
  const char* settings =
      "ksf_format 1\n"
      "set_location_assignment PIN_B9 -to clk\n"
      "set_location_assignment LE_COMB_X0_Y0_N0 -to core|cnt_next[0]\n";
  struct CASE {
    uint32_t mask;
    const char* clk;
    const char* lut;
  } cases[] = {
      {platform::ASL_BA_PIN_LOCATIONS | platform::ASL_BA_LOGIC_LOCATIONS, "PIN_B9", "LE_COMB_X0_Y0_N0"},
      {platform::ASL_BA_PIN_LOCATIONS | platform::ASL_BA_LOGIC_LOCATIONS | platform::ASL_BA_REPLACE, "PIN_A1",
       nullptr},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.mask);
    open("sampler", settings);
    ASSERT_EQ(run(c.mask), BA::BA_SUCCESS) << platform::asl_last_error();
    int clk_assignments = 0;
    for (const auto& a : ns().get_assignments()) clk_assignments += a->get_target() == "clk";
    EXPECT_EQ(clk_assignments, 1);
    const auto locations = assignments_of(ns(), ACF_VAR_LOCATION);
    EXPECT_EQ(locations.at("clk"), c.clk);
    if (c.lut != nullptr) {
      EXPECT_EQ(locations.at("core|cnt_next[0]"), c.lut);
    } else {
      EXPECT_NE(locations.at("core|cnt_next[0]"), "LE_COMB_X0_Y0_N0");
      EXPECT_EQ(locations.at("core|cnt_next[0]").rfind("LE_COMB_X", 0), 0u);
    }
    EXPECT_EQ(locations.size(), 34u + 104u + 120u);
    TearDown();
  }
}

TEST_F(BackAnnotate, RefusedRunsChangeNothing) {
  open("sampler", nullptr);
  const std::string before = platform::hdb_settings_text(ns());
  // Bits outside the documented set.
  for (uint32_t mask : {0x10u, 0x1007u | 0x2000u, 0x80000000u}) {
    EXPECT_EQ(run(mask), BA::BA_INVALID_MASK) << mask;
    EXPECT_EQ(platform::hdb_settings_text(ns()), before);
  }
  // An atom name that is no valid target: the run is refused as a whole, pins included.
  ASSERT_EQ(run(platform::ASL_BA_LOGIC_LOCATIONS | platform::ASL_BA_REPLACE | platform::ASL_BA_DEVICE),
            BA::BA_SUCCESS);
  const std::string placed = platform::hdb_settings_text(ns());
  atom("core|cnt[7]")->set_name("core||cnt[7]");
  EXPECT_EQ(run(0x8100F), BA::BA_STORE_FAILED);
  EXPECT_NE(platform::asl_last_error().find("core||cnt[7]"), std::string::npos) << platform::asl_last_error();
  EXPECT_EQ(platform::hdb_settings_text(ns()), placed);
  atom("core||cnt[7]")->set_name("core|cnt[7]");

  // A family without node-location support refuses node locations but not pins.
  m_facade->get_chip_entry()->set_user_family_enum(DEV_FAMILY_VELMORA_II);
  for (uint32_t mask : {0x8100Fu, 0x101007u, 0x8u}) {
    EXPECT_EQ(run(mask), BA::BA_NODE_LOCATION_NOT_SUPPORTED) << mask;
    EXPECT_EQ(platform::hdb_settings_text(ns()), placed);
  }
  EXPECT_EQ(run(0x1007), BA::BA_SUCCESS) << platform::asl_last_error();
  EXPECT_EQ(assignments_of(ns(), ACF_VAR_DEVICE_FAMILY).at(""), "Velmora II");
  // Its IO has no delay chains either.
  atom("clk~input")->iterm_slot(0)->set_delay_chain(DB_DELAY_CHAIN_PAD_TO_CORE, 3);
  EXPECT_FALSE(asl_supports_delay_chain_back_annotation(m_dir.string(), "sampler", "sampler", "sampler"));

  // Without the device locations cannot be named.
  m_facade->get_chip_entry()->set_user_family_enum(DEV_FAMILY_PELGAR);
  DMGR_UTILITY::destroy_current_device();
  EXPECT_EQ(run(0x1007), BA::BA_NO_DEVICE);
  EXPECT_EQ(run(platform::ASL_BA_DEVICE | platform::ASL_BA_DEVICE_FAMILY), BA::BA_SUCCESS);
}

// A snapshot edited by hand may name an atom with a control character, which no assignment can
// target: the run is refused as a whole, naming the atom by id with the byte shown as \xNN, when
// the atom would get a record (a location or a delay chain), and not when the mask gives it none.
TEST_F(BackAnnotate, AnAtomNamedWithAControlCharacterIsNamedInTheRefusal) {
  const struct {
    const char* atom;
    const char* renamed;
    uint32_t mask;
    const char* shown;  // nullptr: the run succeeds
  } cases[] = {
      {"core|stage2|mix[1]", "core|stage2|mix\x01]", 0x8100F, "core|stage2|mix\\x01]"},
      {"core|stage2|mix[1]", "core|stage2|mix\x01]", 0x1007, nullptr},
      {"clk", "cl\x7fk", 0x1007, "cl\\x7fk"},
      {"clk~input", "clk~in\tput", platform::ASL_BA_DELAY_CHAINS, "clk~in\\x09put"},
      {"clk~input", "clk~in\tput", platform::ASL_BA_PIN_LOCATIONS, nullptr},
  };
  open("sampler", "ksf_format 1\n");
  atom("clk~input")->iterm_slot(0)->set_delay_chain(DB_DELAY_CHAIN_PAD_TO_CORE, 3);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.atom) + " " + std::to_string(c.mask));
    CDB_ATOM_NODE* renamed = atom(c.atom);
    ASSERT_NE(renamed, nullptr);
    renamed->set_name(c.renamed);
    const std::string before = platform::hdb_settings_text(ns());
    if (c.shown == nullptr) {
      EXPECT_EQ(run(c.mask), BA::BA_SUCCESS) << platform::asl_last_error();
    } else {
      EXPECT_EQ(run(c.mask), BA::BA_STORE_FAILED);
      EXPECT_EQ(platform::asl_last_error(), "atom " + std::to_string(renamed->get_id()) + " (\"" + c.shown +
                                                "\") has a name holding a control character");
      EXPECT_EQ(platform::hdb_settings_text(ns()), before);
    }
    renamed->set_name(c.atom);
  }
}

// A pad read from a file may be placed where the device has no pad, or on a block of another
// element: the run fails naming the pin, and nothing is written.
TEST_F(BackAnnotate, PadsPlacedOffTheDeviceFail) {
  open("sampler", nullptr);
  CDB_ATOM_NODE* pad = nullptr;
  for (CDB_ATOM_NODE* a : netlist()->raw_nodes()) {
    if (pad == nullptr && a->is_io_pad() && a->is_placed()) pad = a;
  }
  ASSERT_NE(pad, nullptr);
  const std::string before = platform::hdb_settings_text(ns());
  const CDB_DEV_ELEMENT element = pad->get_location_element();
  const unsigned index = pad->get_location_index();
  const struct {
    CDB_DEV_ELEMENT element;
    unsigned index;
  } places[] = {{element, 4000000u}, {element, 0u}};
  for (const auto& place : places) {
    pad->set_location(place.element, place.index);
    EXPECT_EQ(run(platform::ASL_BA_PIN_LOCATIONS | platform::ASL_BA_REPLACE), BA::BA_BAD_PLACEMENT)
        << place.index;
    EXPECT_NE(platform::asl_last_error().find(pad->get_string_hpath()), std::string::npos)
        << platform::asl_last_error();
    EXPECT_EQ(platform::hdb_settings_text(ns()), before);
  }
  pad->set_location(element, index);
  EXPECT_EQ(run(platform::ASL_BA_PIN_LOCATIONS | platform::ASL_BA_REPLACE), BA::BA_SUCCESS)
      << platform::asl_last_error();
}

TEST_F(BackAnnotate, MissingForeignOrUnplacedDesignsFail) {
  open("sampler", nullptr, /*load=*/false);
  EXPECT_EQ(can(), BA::BA_NO_DESIGN);  // opened but not loaded
  EXPECT_EQ(run(0x1007), BA::BA_NO_DESIGN);
  EXPECT_FALSE(asl_supports_delay_chain_back_annotation(m_dir.string(), "sampler", "sampler", "sampler"));
  TearDown();

  open("sampler", nullptr);
  const std::string dir = m_dir.string();
  struct CASE {
    std::string dir, revision, a, b;
    int status;
  } cases[] = {
      {dir, "sampler", "sampler", "sampler", BA::BA_SUCCESS},
      {dir + "/db/..", "sampler", "sampler", "sampler", BA::BA_SUCCESS},
      {dir + "_other", "sampler", "sampler", "sampler", BA::BA_NO_DESIGN},
      {dir, "fast", "sampler", "sampler", BA::BA_NO_DESIGN},
      {dir, "sampler", "other", "sampler", BA::BA_NO_DESIGN},
      {dir, "sampler", "sampler", "other", BA::BA_NO_DESIGN},
  };
  for (const CASE& c : cases) {
    EXPECT_EQ(asl_can_back_annotate(c.dir, c.revision, c.a, c.b), c.status) << c.dir << " " << c.revision;
  }
  TearDown();

  open("tiny", nullptr);  // compiled, nothing placed
  EXPECT_EQ(can(), BA::BA_NOT_PLACED);
  EXPECT_EQ(run(0x1007), BA::BA_NOT_PLACED);
  KHD_ROOT::get().detach();
  EXPECT_EQ(can(), BA::BA_NO_DESIGN);  // no project at all
}

TEST_F(BackAnnotate, StoredAssignmentsReadBack) {
  open("sampler", "ksf_format 1\nset_global_assignment -name DEVICE_FAMILY Pelgar\n");
  ACF_MANAGER* acf = ACF_MANAGER::get_acf_manager();
  ASSERT_TRUE(
      acf->open_project(m_dir.string(), "sampler", "sampler", false, false, false, false, false, false));
  ASSERT_EQ(acf->get_facade(), m_facade.get());  // the loaded design's facade, not a second one
  ASSERT_EQ(run(0x8100F), BA::BA_SUCCESS) << platform::asl_last_error();
  ACF_REVISION_MANAGER* rev = acf->get_revision_manager();
  ASSERT_TRUE(rev->write_lock(false)) << rev->get_last_error();
  ASSERT_TRUE(rev->write_back_assignments(true, false)) << rev->get_last_error();
  rev->write_unlock(true);
  const std::string text = platform::hdb_settings_text(ns());
  EXPECT_NE(text.find("set_global_assignment -name DEVICE_FAMILY Pelgar\n"
                      "set_global_assignment -name DEVICE PG80-P400-I2\n"
                      "set_location_assignment PIN_A1 -to clk\n"),
            std::string::npos)
      << text;

  std::string error;
  std::unique_ptr<CMP_FACADE> reread = CMP_FACADE::open(m_dir.string(), "sampler", "", &error);
  ASSERT_TRUE(reread) << error;
  EXPECT_EQ(platform::hdb_settings_text(*reread->get_revision_namespace()), text);
}

}  // namespace
