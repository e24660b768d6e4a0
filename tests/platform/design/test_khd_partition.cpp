// The top partition as a view of the design's current state (following a reload), the project
// directory set by opening, source records through commit and load, and the re-reading of instance
// assignments from the settings file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/gen_helpers.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_project_files.h"
#include "platform/design/khd_text.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/hierarchy/hdb_settings_file.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "tests/support/hierarchy_fixtures.h"
#include "tests/support/netlist_fixtures.h"
#include "tests/support/test_files.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::test::write_all;

namespace fs = std::filesystem;

// Project "chip" (one revision) in a fresh directory, opened and attached to the design root; each
// test ends without a facade, a current device or a changed project directory.
class DesignProject : public platform::test::TEMP_DIR_TEST {
 protected:
  // A fatal failure here makes gtest skip the test body, so tests may use m_design without
  // checking it.
  void SetUp() override {
    ASSERT_TRUE(
        platform::kpf_write_project_file((m_dir / "chip.kpf").string(), {"chip", {"chip"}, "chip"}, nullptr));
    write_all(m_dir / "chip.ksf", "ksf_format 1\nset_global_assignment -name DEVICE_FAMILY Pelgar\n");
    std::string error;
    m_facade = CMP_FACADE::open(m_dir.string(), "chip", "", &error);
    ASSERT_TRUE(m_facade) << error;
    ASSERT_TRUE(KHD_ROOT::get().attach_facade(m_facade.get()));
    m_design = KHD_ROOT::get().open_design("");
    ASSERT_NE(m_design, nullptr);
  }
  // Drops the facade while the fixture's device and directory guards still exist; members are
  // destroyed only after TearDown.
  void TearDown() override {
    m_facade.reset();
  }

  // A compiled state with names "cpu", "cpu|alu", "io", an instance and a global assignment of its
  // own, and a MIF source record.
  static std::unique_ptr<KHD_DESIGN_STATE> compiled_state() {
    auto state = KHD_DESIGN_STATE::create("chip");
    HDB_NAMESPACE* ns = state->get_hdb();
    HDB_INSTANCE_NAME* cpu = HDB_INSTANCE_NAME::create_name(ns->get_rooted_at(), "cpu");
    HDB_INSTANCE_NAME::create_name(cpu, "alu");
    HDB_INSTANCE_NAME::create_name(ns->get_rooted_at(), "io");
    // The names are made first, so the target "io" already exists when the instance assignment is
    // added. An empty target makes the assignment a global one.
    add(ns, ACF_VAR_DEVICE_FAMILY, "Pelgar", "");
    add(ns, ACF_VAR_IO_STANDARD, "LVDS", "io");
    HDB_SOURCE_FILE* mif = ns->add_source_file(HDB_SOURCE_FILE::MIF_FILE, "rom.mif");
    // Fixed digest and time, so that a test can compare them exactly after a commit and a load.
    mif->set_md5_digest("900150983cd24fb0d6963f7d28e17f72");
    mif->set_time_stamp(1767225600);
    CDB_CHIP_DB_ENTRY* chip = state->get_chip_entry();
    chip->set_atom_netlist(platform::test::load_fixture("small"));
    chip->set_user_family_enum(DEV_FAMILY_PELGAR);
    chip->set_base_family_enum(DEV_FAMILY_PELGAR);
    chip->set_part_name("PG10-P128-C1");
    return state;
  }
  static void add(HDB_NAMESPACE* ns, ACF_VARIABLE_TYPE_ENUM variable, const std::string& value,
                  const std::string& target) {
    platform::test::add_assignment(ns, variable, value, target);
  }
  // Every assignment of ns as its canonical line, in order.
  static std::vector<std::string> assignment_lines(const HDB_NAMESPACE* ns) {
    std::vector<std::string> lines;
    // Comparing canonical lines covers kind, variable, target, value and quoting at once: the
    // value 1.8 V comes out in quotes, while a target given as "c*" comes out bare.
    for (const auto& a : ns->get_assignments()) lines.push_back(platform::hdb_assignment_line(*a));
    return lines;
  }
  static std::string value_on(const HDB_NAMESPACE* ns, const std::string& path,
                              ACF_VARIABLE_TYPE_ENUM variable) {
    const HDB_STRING_OPTION* option =
        HDB_STRING_OPTION::get_single_option(ns->find_name(path), variable, false);
    return option == nullptr ? "<none>" : option->get_value();
  }

  // Takes the directory in force when the fixture is constructed, before SetUp opens the project
  // and changes it. Being declared first of these members, it is destroyed last.
  platform::SCOPED_PROJECT_DIR_PATH m_keep_project_dir{gen_get_project_dir_path()};
  platform::SCOPED_CURRENT_DEVICE m_no_device;
  std::unique_ptr<CMP_FACADE> m_facade;
  // Not owned; it comes from the design root, and SetUp sets it.
  KHD_DESIGN* m_design = nullptr;
};

TEST_F(DesignProject, OpeningSetsTheProjectDirectory) {
  // The expected path is cleaned as text only: "/a/./b" would become "/a/b", but symbolic links
  // are not resolved.
  EXPECT_EQ(gen_get_project_dir_path(), fs::absolute(m_dir).lexically_normal().string());
}

// Partitions added below the top one: ids in order, look-up by id, parents, netlists and boxes;
// a refused addition adds nothing; a new state drops them.
TEST_F(DesignProject, PartitionsByIdWithParentsAndBoxes) {
  m_design->set_current_state(compiled_state());
  KHD_PARTITION* top = m_design->get_partition(KHD_PARTITION::k_top_id);
  ASSERT_EQ(top, m_design->get_top_partition());
  EXPECT_EQ(top->get_id(), 0);
  EXPECT_EQ(top->get_name(), "root_partition");
  EXPECT_EQ(top->get_parent(), nullptr);
  CDB_ATOM_NETLIST* netlist = m_design->get_current_state()->get_chip_entry()->get_atom_netlist();
  KHD_PARTITION* a = m_design->add_partition("pr_a", 0, netlist);
  ASSERT_NE(a, nullptr);
  KHD_PARTITION* b = m_design->add_partition("pr_b", a->get_id(), nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->get_id(), 1);
  EXPECT_EQ(b->get_id(), 2);
  EXPECT_EQ(b->get_parent(), a);
  EXPECT_EQ(a->get_parent(), top);
  EXPECT_EQ(a->get_netlist(), netlist);
  EXPECT_EQ(b->get_netlist(), nullptr);
  // Partitions have no name space of their own; a nested one answers with the same one as the top.
  EXPECT_EQ(b->get_hdb(), top->get_hdb());
  struct REFUSED {
    const char* name;
    int parent;
  };
  // In turn: a name already added, an empty name, the name of the top partition, a parent id just
  // past the last one (ids 0 to 2 exist), and a negative parent.
  for (const REFUSED& r : {REFUSED{"pr_a", 0}, REFUSED{"", 0}, REFUSED{"root_partition", 0}, REFUSED{"pr_c", 3},
                           REFUSED{"pr_c", -1}}) {
    EXPECT_EQ(m_design->add_partition(r.name, r.parent, nullptr), nullptr) << r.name << " " << r.parent;
  }
  // The top partition plus the two added, so the five refusals left no entry behind.
  EXPECT_EQ(m_design->get_number_of_partitions(), 3);
  // A pointer to const selects the look-up that a read-only holder of the design would use.
  const KHD_DESIGN* constant = m_design;
  EXPECT_EQ(constant->get_partition(2), b);
  EXPECT_EQ(m_design->get_partition(3), nullptr);
  EXPECT_EQ(m_design->get_partition(-1), nullptr);
  // Route and netlist boxes are separate lists of one partition: setting two and one here leaves
  // those of pr_a empty.
  b->set_route_bboxes({KTL::BBOX<2, int>(1, 2, 3, 4), KTL::BBOX<2, int>(5, 5, 6, 6)});
  b->set_netlist_bboxes({KTL::BBOX<2, int>(0, 0, 1, 1)});
  EXPECT_EQ(b->get_route_bboxes().size(), 2u);
  EXPECT_EQ(b->get_route_bboxes()[1], (KTL::BBOX<2, int>(5, 5, 6, 6)));
  EXPECT_EQ(b->get_netlist_bboxes().size(), 1u);
  EXPECT_TRUE(a->get_route_bboxes().empty());

  // After this, a and b must not be used any more; only the top partition is left, and its id is
  // still found.
  m_design->set_current_state(compiled_state());
  EXPECT_EQ(m_design->get_partition(1), nullptr);
  EXPECT_EQ(m_design->get_number_of_partitions(), 1);
}

TEST_F(DesignProject, TopPartitionFollowsTheCurrentState) {
  KHD_PARTITION* top = m_design->get_top_partition();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top, m_design->get_top_partition());
  // This pointer is taken once and used to the end of the test, across setting, loading and
  // clearing the design's state. It must therefore look up the current state on each call and not
  // remember an earlier one.
  const KHD_PARTITION::STATE* state = top->get_state(KHD_PARTITION::s_unspecified);
  ASSERT_NE(state, nullptr);
  // Only the unspecified kind has a state here; another kind yields null, not a fallback.
  EXPECT_EQ(top->get_state(static_cast<KHD_PARTITION::STATE_KIND>(1)), nullptr);
  // No state yet: nothing to see.
  EXPECT_FALSE(state->has_hdb());
  EXPECT_EQ(top->get_hdb(), nullptr);
  EXPECT_EQ(top->get_netlist(), nullptr);

  m_design->set_current_state(compiled_state());
  const KHD_DESIGN_STATE* compiled = m_design->get_current_state();
  EXPECT_TRUE(state->has_hdb());
  EXPECT_EQ(state->get_hdb(), compiled->get_hdb());
  EXPECT_EQ(top->get_hdb(), compiled->get_hdb());
  EXPECT_EQ(top->get_netlist(), compiled->get_chip_entry()->get_atom_netlist());
  KHD_DATABASE_UTILS* db = m_design->get_database_utils();
  std::string error;
  ASSERT_TRUE(db->commit(nullptr, &error)) << error;

  // A load replaces the state; the partition (and the pointer to its state) answer for the new one,
  // which holds the source record as committed.
  ASSERT_TRUE(db->load_design(db->get_latest_snapshot(), 0, KHD_LOAD_SETTING{}, &error)) << error;
  // Fetched again, because the load put another state in the place of the one that compiled points
  // to.
  const KHD_DESIGN_STATE* loaded = m_design->get_current_state();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(state->get_hdb(), loaded->get_hdb());
  EXPECT_EQ(top->get_hdb(), loaded->get_hdb());
  EXPECT_EQ(top->get_netlist(), loaded->get_chip_entry()->get_atom_netlist());
  // Fatal, because the next line dereferences the first record.
  ASSERT_EQ(top->get_hdb()->source_file_count(), 1u);
  const HDB_SOURCE_FILE* mif = *top->get_hdb()->begin_source_file();
  EXPECT_EQ(mif->get_unmodified_filename(), "rom.mif");
  EXPECT_EQ(mif->get_md5_digest(), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(mif->get_time_stamp(), 1767225600);

  // Load then commit gives the same payload but for the id.
  KHD_SNAPSHOT second = 0;
  // Nothing was changed since the load, so any difference between the two files would come from
  // loading or writing. The directory is fresh, hence the file numbers 1 and 2 below.
  ASSERT_TRUE(db->commit(&second, &error)) << error;
  std::string first_text, second_text;
  ASSERT_TRUE(platform::khd_read_whole_file((m_dir / "db/chip.1.kdb").string(), &first_text, &error));
  ASSERT_TRUE(platform::khd_read_whole_file((m_dir / "db/chip.2.kdb").string(), &second_text, &error));
  // Both texts are 11 characters long, newline included, so only the id line changes. Were the
  // line absent, find would return npos and replace would throw.
  first_text.replace(first_text.find("snapshot 1\n"), 11, "snapshot 2\n");
  EXPECT_EQ(first_text, second_text);

  m_design->set_current_state(nullptr);
  EXPECT_FALSE(state->has_hdb());
  EXPECT_EQ(top->get_netlist(), nullptr);
}

// The design's globals and the settings file are made to disagree on purpose, so the result shows
// which side each assignment came from.
TEST_F(DesignProject, RereadReplacesInstanceAssignmentsAndKeepsGlobals) {
  m_design->set_current_state(compiled_state());
  HDB_NAMESPACE* ns = m_design->get_top_partition()->get_hdb();
  // Added in memory only; the settings file never holds it. Its survival shows that globals are
  // kept from the name space and not read again.
  add(ns, ACF_VAR_DEVICE, "PG10-P128-C1", "");
  // The family "Other" must be ignored. The remaining lines cover a nested name, a location and a
  // wildcard target.
  write_all(m_dir / "chip.ksf",
            "ksf_format 1\n"
            "set_global_assignment -name DEVICE_FAMILY Other\n"
            "set_instance_assignment -name IO_STANDARD -to cpu|alu \"1.8 V\"\n"
            "set_location_assignment PIN_7 -to cpu\n"
            "set_instance_assignment -name IO_STANDARD -to \"c*\" SSTL\n");
  std::string error;
  ASSERT_TRUE(khd_reread_instance_asgns_from_ksf("netshell", 12, ns, &error)) << error;
  // The kept globals come first in their old order, then the instance assignments in the order of
  // the file. The old LVDS line on "io" is gone.
  EXPECT_EQ(assignment_lines(ns), (std::vector<std::string>{
                                      "set_global_assignment -name DEVICE_FAMILY Pelgar",
                                      "set_global_assignment -name DEVICE PG10-P128-C1",
                                      "set_instance_assignment -name IO_STANDARD -to cpu|alu \"1.8 V\"",
                                      "set_location_assignment PIN_7 -to cpu",
                                      "set_instance_assignment -name IO_STANDARD -to c* SSTL",
                                  }));
  // The new targets resolve on the design's names; the old one is gone with its option.
  EXPECT_EQ(value_on(ns, "cpu|alu", ACF_VAR_IO_STANDARD), "1.8 V");
  // The wildcard "c*" reaches "cpu", which thus carries an option from one line and a location
  // from another, while "io" does not match and ends with no value.
  EXPECT_EQ(value_on(ns, "cpu", ACF_VAR_IO_STANDARD), "SSTL");
  EXPECT_EQ(HDB_LOCATION_OPTION::get_option(ns->find_name("cpu"), false)->get_location(), "PIN_7");
  EXPECT_EQ(value_on(ns, "io", ACF_VAR_IO_STANDARD), "<none>");
  EXPECT_EQ(HDB_STRING_OPTION::get_single_option(ns, ACF_VAR_DEVICE_FAMILY, false)->get_value(), "Pelgar");

  // Without a settings file there are no instance assignments; globals stay.
  fs::remove(m_dir / "chip.ksf");
  // A missing settings file counts as success with nothing to read, so the instance assignments of
  // the previous call are removed.
  ASSERT_TRUE(khd_reread_instance_asgns_from_ksf("netshell", 12, ns, &error)) << error;
  EXPECT_EQ(assignment_lines(ns), (std::vector<std::string>{
                                      "set_global_assignment -name DEVICE_FAMILY Pelgar",
                                      "set_global_assignment -name DEVICE PG10-P128-C1",
                                  }));
  EXPECT_EQ(value_on(ns, "cpu|alu", ACF_VAR_IO_STANDARD), "<none>");
}

// The lines are recorded once up front, and each failing call is measured against them, so a
// partial change by one case would also show in those after it.
TEST_F(DesignProject, RereadFailuresLeaveTheNameSpaceAlone) {
  m_design->set_current_state(compiled_state());
  HDB_NAMESPACE* ns = m_design->get_top_partition()->get_hdb();
  const std::vector<std::string> before = assignment_lines(ns);
  const std::string ksf = (m_dir / "chip.ksf").string();
  const struct {
    std::string text;
    std::string error_start;
  } k_cases[] = {
      {"ksf_format 1\nset_instance_assignment -name IO_STANDARD -to cpu SSTL\n"
       "set_instance_assignment -name IO_STANDARD SSTL\n",
       ksf + ":3:1: "},
      {"ksf_format 1\nset_location_assignment PIN_1 -to \"cpu\n", ksf + ":2:"},
      {"ksf_format 9\n", ksf + ":1:"},
  };
  for (const auto& c : k_cases) {
    write_all(ksf, c.text);
    std::string error;
    EXPECT_FALSE(khd_reread_instance_asgns_from_ksf("netshell", 12, ns, &error)) << c.text;
    // rfind with position 0 can match only at the very start, so this is a prefix test; the
    // wording after the place is left open.
    EXPECT_EQ(error.rfind(c.error_start, 0), 0u) << error;
    EXPECT_EQ(assignment_lines(ns), before);
    // Checks the option on the name as well as the list, since a failed reading could leave one
    // changed without the other.
    EXPECT_EQ(value_on(ns, "io", ACF_VAR_IO_STANDARD), "LVDS");
  }
  // A settings path that is no readable file is an error too.
  fs::remove(ksf);
  // A directory now stands at the settings path. The file has to be removed first, as
  // create_directories fails on an existing regular file. Unlike a missing file, this must be
  // reported as an error.
  fs::create_directories(ksf);
  std::string error;
  EXPECT_FALSE(khd_reread_instance_asgns_from_ksf("netshell", 12, ns, &error));
  EXPECT_EQ(error.rfind(ksf + ": ", 0), 0u) << error;
  EXPECT_EQ(assignment_lines(ns), before);
  EXPECT_FALSE(khd_reread_instance_asgns_from_ksf("netshell", 12, nullptr, &error));

  // Without a facade there is no settings file to read.
  m_facade.reset();
  EXPECT_FALSE(khd_reread_instance_asgns_from_ksf("netshell", 12, ns, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace

namespace {

// A whole file for reading: the same bytes whether mapped (large) or read (small), and the reader's
// errors for what cannot be read.
TEST(KhdFileText, LargeFilesAreMappedSmallOnesReadAndFailuresNamed) {
  platform::test::SCOPED_TEMP_DIR temp("korvan_file_text");
  // The sizes sit around the threshold: one byte below it the file is still read, at exactly
  // k_khd_map_min_bytes it is mapped. The empty file covers a text without any bytes.
  const struct {
    const char* name;
    size_t bytes;
    bool mapped;
  } cases[] = {{"empty", 0, false},
               {"small", 100, false},
               {"below", platform::k_khd_map_min_bytes - 1, false},
               {"at", platform::k_khd_map_min_bytes, true},
               {"large", platform::k_khd_map_min_bytes + 12345, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes(c.bytes, '\0');
    // The first term alone repeats every 256 bytes; the shifted index changes the pattern every
    // 512. Byte 0 is 0 and byte 512 is 1, so a piece read from the wrong offset is likely to show.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131) ^ (i >> 9));
    const std::string path = (temp.dir() / c.name).string();
    write_all(path, bytes);
    platform::KHD_FILE_TEXT text;
    std::string error;
    ASSERT_TRUE(platform::khd_map_whole_file(path, &text, &error)) << error;
    EXPECT_EQ(text.is_mapped(), c.mapped);
    // EXPECT_TRUE on the comparison keeps a failure from printing the whole contents, which
    // EXPECT_EQ would do.
    EXPECT_TRUE(text.view() == bytes);
  }
  // A FIFO is refused at once, not waited on for a writer.
  const std::string fifo = (temp.dir() / "fifo").string();
  // Nothing in the test opens the other end, so a reader that opened the FIFO in blocking mode
  // would hang here instead of failing.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The first two reasons are the system's own error texts; the last is worded by the reader, as a
  // FIFO is no system error.
  const struct {
    std::string path;
    const char* reason;
  } failures[] = {{(temp.dir() / "missing").string(), "No such file or directory"},
                  {temp.dir().string(), "Is a directory"},
                  {fifo, "not a regular file"}};
  for (const auto& f : failures) {
    platform::KHD_FILE_TEXT text;
    std::string error;
    EXPECT_FALSE(platform::khd_map_whole_file(f.path, &text, &error));
    // The whole message is compared: path, fixed wording and reason.
    EXPECT_EQ(error, f.path + ": cannot read the file: " + f.reason);
  }
}

}  // namespace
