// The design database: commit and latest-snapshot load through the facade and the root, the device
// made current, byte-identical snapshots, malformed snapshot payloads, and the user errors for a
// missing family, chip entry or device.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/ostrel_fstream.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_commit.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_project_files.h"
#include "platform/design/khd_snapshot_file.h"
#include "platform/design/khd_text.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/netlist_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

using platform::test::read_all;
using platform::test::write_all;

namespace fs = std::filesystem;

constexpr const char* k_part = "PG10-P128-C1";

// A project "chip" with revisions "chip" (default) and "fast" in a fresh directory; each test starts
// and ends without a current device and without a facade on the design root.
class DesignDb : public platform::test::TEMP_DIR_TEST {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        platform::kpf_write_project_file(path("chip.kpf"), {"chip", {"chip", "fast"}, "chip"}, nullptr));
    write_all(path("chip.ksf"), "ksf_format 1\nset_global_assignment -name DEVICE_FAMILY Pelgar\n");
  }
  void TearDown() override {
    m_facade.reset();
  }

  // Opens the facade of a revision and the design of the empty name.
  KHD_DESIGN* open(const std::string& revision = "") {
    std::string error;
    m_facade = CMP_FACADE::open(m_dir.string(), "chip", revision, &error);
    EXPECT_TRUE(m_facade) << error;
    if (!m_facade || !KHD_ROOT::get().attach_facade(m_facade.get())) return nullptr;
    return KHD_ROOT::get().open_design("");
  }

  // A compiled state: the "small" netlist, two names and the part's chip entry.
  static std::unique_ptr<KHD_DESIGN_STATE> compiled_state(const std::string& revision) {
    auto state = KHD_DESIGN_STATE::create(revision);
    HDB_INSTANCE_NAME* cpu = HDB_INSTANCE_NAME::create_name(state->get_hdb()->get_rooted_at(), "cpu");
    HDB_INSTANCE_NAME::create_name(cpu, "alu \"main\"", HDB_INSTANCE_NAME_FLAG(HDB_INAME_SYNTHESIZED));
    HDB_INSTANCE_NAME::create_name(state->get_hdb()->get_rooted_at(), "io");
    // The design's top entity, and the entity of one instance.
    state->get_hdb()->get_rooted_at()->set_entity(revision + "_top", "work");
    cpu->set_entity("cpu \"core\"", "");
    CDB_CHIP_DB_ENTRY* chip = state->get_chip_entry();
    chip->set_atom_netlist(platform::test::load_fixture("small"));
    chip->set_user_family_enum(DEV_FAMILY_PELGAR);
    chip->set_base_family_enum(DEV_FAMILY_PELGAR);
    chip->set_part_name(k_part);
    return state;
  }

  // Takes every temporary name the atomic writer would try for each of `files` (in db/) from the
  // process's next counter on, but the first `spare` of them, so that a write of that file fails
  // there; the names are directories, removed again by unblock(). The writer names its temporary
  // ".<file>.tmp-<pid>-<counter>", the counter shared by every write of the process: a probe shows
  // where it is.
  std::vector<fs::path> block_temporaries(const std::vector<std::pair<std::string, uint64_t>>& files) {
    std::string error;
    platform::ATOMIC_FILE_WRITER probe;
    EXPECT_TRUE(probe.open(path("probe"), &error)) << error;
    uint64_t at = 0;
    const std::string pid = std::to_string(::getpid());
    const std::string prefix = ".probe.tmp-" + pid + "-";
    for (const auto& entry : fs::directory_iterator(m_dir)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(prefix, 0) == 0) at = std::stoull(name.substr(prefix.size()));
    }
    EXPECT_NE(at, 0u);
    probe.abandon();
    std::vector<fs::path> taken;
    for (const auto& [file, spare] : files) {
      for (uint64_t n = at + 1 + spare; n < at + 400; ++n) {
        taken.push_back(m_dir / "db" / ("." + file + ".tmp-" + pid + "-" + std::to_string(n)));
        fs::create_directories(taken.back());
      }
    }
    return taken;
  }
  static void unblock(const std::vector<fs::path>& taken) {
    for (const fs::path& dir : taken) fs::remove(dir);
  }

  platform::SCOPED_CURRENT_DEVICE m_no_device;
  std::unique_ptr<CMP_FACADE> m_facade;
};

TEST_F(DesignDb, CommitThenLatestLoadGivesTheSameNetlistAndMakesTheDeviceCurrent) {
  KHD_DESIGN* design = open();
  ASSERT_NE(design, nullptr);
  EXPECT_EQ(m_facade->get_revision_name(), "chip");  // the project's default revision
  EXPECT_EQ(kcu_get_chip_entry(m_facade.get()), nullptr);
  design->set_current_state(compiled_state("chip"));
  const std::string netlist =
      platform::cdb_netlist_to_json(*design->get_current_state()->get_chip_entry()->get_atom_netlist());
  KHD_DATABASE_UTILS* db = design->get_database_utils();
  KHD_SNAPSHOT first = 0, second = 0;
  std::string error;
  ASSERT_TRUE(db->commit(&first, &error)) << error;
  ASSERT_TRUE(db->commit(&second, &error)) << error;
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(second, 2u);
  EXPECT_EQ(DMGR_UTILITY::get_current_device(), nullptr);

  // A new facade and design read it all back from disk.
  m_facade.reset();
  design = open();
  ASSERT_NE(design, nullptr);
  db = design->get_database_utils();
  ASSERT_EQ(db->get_latest_snapshot(), 2u);
  ASSERT_TRUE(db->load_design(db->get_latest_snapshot(), 0, KHD_LOAD_SETTING{})) << db->get_last_error();
  const KHD_DESIGN_STATE* state = design->get_current_state();
  CDB_CHIP_DB_ENTRY* chip = kcu_get_chip_entry(m_facade.get());
  ASSERT_EQ(chip, state->get_chip_entry());
  EXPECT_EQ(platform::cdb_netlist_to_json(*chip->get_atom_netlist()), netlist);
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(chip->get_device(), device);
  // The chip in the name hierarchy is the loaded name space's, with the device.
  ASSERT_EQ(chip->get_chip(), state->get_hdb()->get_chip());
  EXPECT_EQ(chip->get_chip()->get_device(), device);
  EXPECT_EQ(device->get_basic_info()->get_part_enum(), DEV_PART_MANAGER().get_part_by_name(k_part));
  EXPECT_EQ(chip->get_user_family_enum(), DEV_FAMILY_PELGAR);
  EXPECT_EQ(state->get_snapshot(), 2u);
  // Names with their tree, quotes and flags.
  const HDB_INSTANCE_NAME* alu = state->get_hdb()->find_name("cpu|alu \"main\"");
  ASSERT_NE(alu, nullptr);
  EXPECT_TRUE(alu->get_flag().test_flag(HDB_INAME_SYNTHESIZED));
  EXPECT_NE(state->get_hdb()->find_name("io"), nullptr);
  // The entities: the root's (the design's top entity) and the one instance's.
  EXPECT_EQ(state->get_hdb()->get_rooted_at()->get_entity(), "chip_top");
  EXPECT_EQ(state->get_hdb()->get_rooted_at()->get_library(), "work");
  EXPECT_EQ(state->get_hdb()->find_name("cpu")->get_entity(), "cpu \"core\"");
  EXPECT_EQ(state->get_hdb()->find_name("io")->get_entity(), "");
  EXPECT_TRUE(m_facade->check_chip_entry(&error)) << error;

  // Save, load, save: identical bytes.
  const std::string saved = read_all(platform::khd_snapshot_path(m_dir.string(), "chip", 2));
  ASSERT_TRUE(db->commit(nullptr, &error)) << error;
  std::string again = read_all(platform::khd_snapshot_path(m_dir.string(), "chip", 3));
  EXPECT_EQ(again.replace(again.find("snapshot 3"), 10, "snapshot 2"), saved);

  DBM_INFO_DATA info;
  ASSERT_TRUE(DBM_INFO::read(platform::khd_db_info_path(m_dir.string(), "chip"), &info, &error)) << error;
  EXPECT_EQ(info.latest_snapshot, 3u);
  EXPECT_EQ(info.revision, "chip");
  EXPECT_EQ(info.version_index, ver_get_current_version_index_number());
}

// The payload is written to its file as it is made, with the netlist's byte count filled in after
// the text: the same bytes as the text in memory whatever width the count was foreseen to take, and
// with enough names that the header goes to the file in several pieces.
TEST_F(DesignDb, StreamedPayloadIsTheTextInMemory) {
  auto state = compiled_state("chip");
  HDB_INSTANCE_NAME* cpu = state->get_hdb()->find_name("cpu");
  for (int i = 0; i < 45000; ++i) HDB_INSTANCE_NAME::create_name(cpu, "register_" + std::to_string(i));
  const CDB_CHIP_DB_ENTRY& chip = *state->get_chip_entry();
  std::string text, error;
  ASSERT_TRUE(platform::khd_snapshot_text("chip", 7, chip, *state->get_hdb(), &text, &error)) << error;
  const size_t count_at = text.find("\nnetlist ") + 9;
  ASSERT_GT(count_at, size_t{1} << 20);
  const struct {
    const char* what;
    uint64_t like_bytes;
  } cases[] = {
      {"nothing to go by", 0},
      {"the size of this very payload", text.size()},
      {"too few digits", count_at + 1},
      {"too many digits", uint64_t{1} << 50},
  };
  const fs::path out = m_dir / "out";
  fs::create_directories(out);
  const std::string file = (out / "chip.7.kdb").string();
  platform::DIR_HANDLE dir;
  ASSERT_TRUE(platform::open_directory(out.string(), &dir, &error)) << error;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(platform::khd_write_snapshot_file(dir, "chip.7.kdb", "chip", 7, chip, *state->get_hdb(),
                                                  c.like_bytes, &error))
        << error;
    EXPECT_TRUE(read_all(file) == text);
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(out)) entries.push_back(entry.path().filename().string());
    EXPECT_EQ(entries, std::vector<std::string>{"chip.7.kdb"}) << "no temporary stays";
    fs::remove(file);
  }
  // A chip entry that cannot be written names the file and leaves none.
  state->get_chip_entry()->set_part_name("XX-1");
  EXPECT_FALSE(platform::khd_write_snapshot_file(dir, "chip.7.kdb", "chip", 7, *state->get_chip_entry(),
                                                 *state->get_hdb(), 0, &error));
  EXPECT_EQ(error, file + ": the chip entry of revision \"chip\" names no known part (\"XX-1\")");
  EXPECT_TRUE(fs::is_empty(out));
}

// A commit that fails at any step leaves the project as it was: no temporary, no new payload, the
// list and the version index unchanged, and the next commit takes the id this one would have.
TEST_F(DesignDb, FailedCommitsLeaveTheProjectAsItWas) {
  KHD_DESIGN* design = open();
  ASSERT_NE(design, nullptr);
  KHD_DATABASE_UTILS* db = design->get_database_utils();
  const fs::path db_dir = fs::path(platform::khd_snapshot_list_path(m_dir.string(), "chip")).parent_path();
  std::string error;

  // Refused before anything is written: not even the database directory is made.
  auto nameless = compiled_state("chip");
  nameless->get_chip_entry()->set_user_family_enum(-1);
  design->set_current_state(std::move(nameless));
  EXPECT_FALSE(db->commit(nullptr, &error));
  EXPECT_FALSE(fs::exists(db_dir));

  design->set_current_state(compiled_state("chip"));
  ASSERT_TRUE(db->commit(nullptr, &error)) << error;
  const auto files = [&] {
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::directory_iterator(db_dir)) {
      contents[entry.path().filename().string()] =
          entry.is_regular_file() ? read_all(entry.path().string()) : "";
    }
    return contents;
  };
  const std::map<std::string, std::string> before = files();
  const std::string payload = platform::khd_snapshot_path(m_dir.string(), "chip", 2);

  {
    // The payload cannot be written whole.
    platform::test::FILE_SIZE_LIMIT limit(before.at("chip.1.kdb").size() / 2);
    ASSERT_TRUE(limit.active());
    EXPECT_FALSE(db->commit(nullptr, &error));
  }
  EXPECT_EQ(error, "cannot write \"" + payload + "\": write failed: File too large");
  EXPECT_TRUE(files() == before);

  // A version index that cannot be read could not be put back: refused before anything is written.
  const std::string info = platform::khd_db_info_path(m_dir.string(), "chip");
  fs::rename(info, info + ".kept");
  fs::create_directories(info + "/in_the_way");
  EXPECT_FALSE(db->commit(nullptr, &error));
  EXPECT_EQ(error, info + ": cannot read the version index: Is a directory");
  fs::remove_all(info);
  fs::rename(info + ".kept", info);
  EXPECT_TRUE(files() == before);

  // The payload is in place but the version index cannot be written: the payload goes.
  const std::vector<fs::path> taken = block_temporaries({{"chip.db_info", 0}});
  EXPECT_FALSE(db->commit(nullptr, &error));
  unblock(taken);
  EXPECT_EQ(error.rfind("cannot write \"" + info + "\": cannot create a temporary file", 0), 0u) << error;
  EXPECT_TRUE(files() == before);

  KHD_SNAPSHOT id = 0;
  ASSERT_TRUE(db->commit(&id, &error)) << error;
  EXPECT_EQ(id, 2u);
  ASSERT_TRUE(db->load_design(db->get_latest_snapshot(), 0, KHD_LOAD_SETTING{}, &error)) << error;
  EXPECT_EQ(design->get_current_state()->get_snapshot(), 2u);
}

// A commit writes the snapshot, then the version index, then the list. When the index cannot be
// read (a directory where it goes) or the list cannot be written (every temporary name the list's
// writer would try already taken), the commit fails naming the file, the previous snapshot stays the
// latest with its index, and the new snapshot file is taken back, so its space is not lost to a file
// nothing lists.
TEST_F(DesignDb, CommitThatCannotListItsSnapshotTakesItBack) {
  KHD_DESIGN* design = open();
  ASSERT_NE(design, nullptr);
  design->set_current_state(compiled_state("chip"));
  KHD_DATABASE_UTILS* db = design->get_database_utils();
  std::string error;
  ASSERT_TRUE(db->commit(nullptr, &error)) << error;
  const std::string list = platform::khd_snapshot_list_path(m_dir.string(), "chip");
  const std::string index = platform::khd_db_info_path(m_dir.string(), "chip");
  const std::string list_before = read_all(list);
  const std::string index_before = read_all(index);
  const auto expect_unchanged = [&] {
    EXPECT_EQ(read_all(list), list_before);
    EXPECT_FALSE(fs::exists(platform::khd_snapshot_path(m_dir.string(), "chip", 2)));
    EXPECT_EQ(db->get_latest_snapshot(), 1u);
    for (const auto& entry : fs::directory_iterator(m_dir / "db")) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name.find(".tmp-") == std::string::npos || name.find(".snapshots.tmp-") != std::string::npos) << name;
    }
  };

  fs::remove(index);
  fs::create_directories(fs::path(index) / "in_the_way");
  EXPECT_FALSE(db->commit(nullptr, &error));
  EXPECT_EQ(error, index + ": cannot read the version index: Is a directory");
  expect_unchanged();
  fs::remove_all(index);
  write_all(index, index_before);

  block_temporaries({{"chip.snapshots", 0}});
  EXPECT_FALSE(db->commit(nullptr, &error));
  EXPECT_NE(error.find("cannot write \"" + list + "\": cannot create a temporary file"), std::string::npos) << error;
  expect_unchanged();
  EXPECT_EQ(read_all(index), index_before);
}

// A snapshot file holds the revision and the id its name gives: a file of another id or of another
// revision in its place is refused naming both, and the name's own header loads.
TEST_F(DesignDb, ASnapshotFileHoldsTheSnapshotItsNameGives) {
  KHD_DESIGN* design = open();
  ASSERT_NE(design, nullptr);
  design->set_current_state(compiled_state("chip"));
  std::string error;
  ASSERT_TRUE(design->get_database_utils()->commit(nullptr, &error)) << error;
  ASSERT_TRUE(design->get_database_utils()->commit(nullptr, &error)) << error;
  const std::string second = (m_dir / "db" / "chip.2.kdb").string();
  const std::string good = read_all(second);
  const struct {
    const char* from;
    const char* to;
    const char* error;  // "" : loads
  } cases[] = {
      {"snapshot 2\n", "snapshot 2\n", ""},
      {"snapshot 2\n", "snapshot 1\n", "the file holds snapshot 1 of revision \"chip\", not snapshot 2 of \"chip\""},
      {"snapshot 2\n", "snapshot 3\n", "the file holds snapshot 3 of revision \"chip\", not snapshot 2 of \"chip\""},
      {"revision \"chip\"\n", "revision \"fast\"\n",
       "the file holds snapshot 2 of revision \"fast\", not snapshot 2 of \"chip\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    std::string text = good;
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::strlen(c.from), c.to);
    write_all(second, text);
    m_facade.reset();
    design = open();
    ASSERT_NE(design, nullptr);
    KHD_DATABASE_UTILS* db = design->get_database_utils();
    ASSERT_EQ(db->get_latest_snapshot(), 2u);
    const bool loaded = db->load_design(2, 0, KHD_LOAD_SETTING{}, &error);
    EXPECT_EQ(loaded, *c.error == '\0') << error;
    if (*c.error != '\0') EXPECT_NE(error.find(std::string("chip.2.kdb: ") + c.error), std::string::npos) << error;
    EXPECT_TRUE(db->load_design(1, 0, KHD_LOAD_SETTING{}, &error)) << error;
  }
}

// The order a commit puts its files in place, seen as the renames into db/ (inotify): payload,
// version index, list. What a run killed after each rename leaves (the files as of that moment) reads
// with the previous snapshot the latest, loads, and the next commit takes the same id and leaves the
// database as a commit that was never interrupted would.
TEST_F(DesignDb, AnInterruptedCommitLeavesThePreviousSnapshotInForce) {
  KHD_DESIGN* design = open();
  ASSERT_NE(design, nullptr);
  KHD_DATABASE_UTILS* db = design->get_database_utils();
  design->set_current_state(compiled_state("chip"));
  std::string error;
  ASSERT_TRUE(db->commit(nullptr, &error)) << error;
  const fs::path db_dir = m_dir / "db";
  const auto files = [&] {
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::directory_iterator(db_dir)) contents[entry.path().filename().string()] = read_all(entry.path().string());
    return contents;
  };
  const std::map<std::string, std::string> before = files();

  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, db_dir.c_str(), IN_MOVED_TO), 0);
  ASSERT_TRUE(db->commit(nullptr, &error)) << error;
  std::vector<std::string> renamed;
  alignas(struct inotify_event) char events[4096];
  for (ssize_t got; (got = ::read(watch, events, sizeof events)) > 0;) {
    for (char* at = events; at < events + got;) {
      const auto* event = reinterpret_cast<const struct inotify_event*>(at);
      if (event->len > 0) renamed.emplace_back(event->name);
      at += sizeof(struct inotify_event) + event->len;
    }
  }
  ::close(watch);
  ASSERT_EQ(renamed, (std::vector<std::string>{"chip.2.kdb", "chip.db_info", "chip.snapshots"}));
  const std::map<std::string, std::string> after = files();

  for (size_t killed_after = 0; killed_after < renamed.size(); ++killed_after) {
    SCOPED_TRACE(killed_after);
    fs::remove_all(db_dir);
    fs::create_directory(db_dir);
    for (const auto& [name, bytes] : before) write_all((db_dir / name).string(), bytes);
    for (size_t i = 0; i < killed_after; ++i) write_all((db_dir / renamed[i]).string(), after.at(renamed[i]));
    // The next run: a design of its own, which opens the new db/.
    m_facade.reset();
    design = open();
    ASSERT_NE(design, nullptr);
    db = design->get_database_utils();
    EXPECT_EQ(db->get_latest_snapshot(), 1u);
    ASSERT_TRUE(db->load_design(db->get_latest_snapshot(), 0, KHD_LOAD_SETTING{}, &error)) << error;
    EXPECT_EQ(design->get_current_state()->get_snapshot(), 1u);
    KHD_SNAPSHOT id = 0;
    ASSERT_TRUE(db->commit(&id, &error)) << error;
    EXPECT_EQ(id, 2u);
    EXPECT_TRUE(files() == after);
  }
}

// A design reads and commits through the one handle of db/ it opened: with db/ exchanged for a link
// to a copy of it outside the project after the load (renameat2 with RENAME_EXCHANGE), the commit
// still lands whole in the project's directory, and the copy is left byte for byte as it was. A
// design that would open db/ while the link is in its place refuses it, reading nothing through it.
TEST_F(DesignDb, ACommitGoesIntoTheDatabaseDirectoryItsSnapshotCameFrom) {
  KHD_DESIGN* design = open();
  ASSERT_NE(design, nullptr);
  design->set_current_state(compiled_state("chip"));
  std::string error;
  ASSERT_TRUE(design->get_database_utils()->commit(nullptr, &error)) << error;
  platform::test::SCOPED_TEMP_DIR outside("design_db_outside");
  fs::copy(m_dir / "db", outside.dir() / "db", fs::copy_options::recursive);
  const fs::path link = m_dir / "swap";
  fs::create_directory_symlink(outside.dir() / "db", link);
  const auto outside_before = platform::test::tree_of(outside.dir());
  const auto exchange = [&] {
    ASSERT_EQ(::renameat2(AT_FDCWD, (m_dir / "db").c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE), 0)
        << std::strerror(errno);
  };

  m_facade.reset();
  design = open();
  ASSERT_NE(design, nullptr);
  KHD_DATABASE_UTILS* db = design->get_database_utils();
  ASSERT_TRUE(db->load_design(db->get_latest_snapshot(), 0, KHD_LOAD_SETTING{}, &error)) << error;
  exchange();
  ASSERT_TRUE(fs::is_symlink(m_dir / "db"));
  EXPECT_TRUE(db->has_version_index());
  KHD_SNAPSHOT id = 0;
  ASSERT_TRUE(db->commit(&id, &error)) << error;
  EXPECT_EQ(id, 2u);
  EXPECT_TRUE(platform::test::tree_of(outside.dir()) == outside_before);

  // Opened while the link is there, db/ is refused, and nothing goes through the link.
  const std::string refused = (m_dir / "db").string() + ": " + platform::k_file_is_link;
  m_facade.reset();
  design = open();
  ASSERT_NE(design, nullptr);
  db = design->get_database_utils();
  EXPECT_EQ(db->get_latest_snapshot(), KHD_NO_SNAPSHOT);
  EXPECT_EQ(db->get_last_error(), refused);
  EXPECT_FALSE(db->load_design(1, 0, KHD_LOAD_SETTING{}, &error));
  EXPECT_EQ(error, refused);
  EXPECT_FALSE(db->has_version_index(&error));
  EXPECT_EQ(error, refused);
  design->set_current_state(compiled_state("chip"));
  EXPECT_FALSE(db->commit(nullptr, &error));
  EXPECT_EQ(error, refused);
  EXPECT_TRUE(platform::test::tree_of(outside.dir()) == outside_before);

  // The project's directory holds both snapshots, listed, and nothing else.
  exchange();
  std::vector<uint64_t> ids;
  ASSERT_TRUE(platform::khd_read_snapshot_list(platform::khd_snapshot_list_path(m_dir.string(), "chip"), &ids,
                                               &error))
      << error;
  EXPECT_EQ(ids, (std::vector<uint64_t>{1, 2}));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(m_dir / "db"))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"chip.1.kdb", "chip.2.kdb", "chip.db_info", "chip.snapshots"}));
  m_facade.reset();
  design = open();
  ASSERT_NE(design, nullptr);
  db = design->get_database_utils();
  ASSERT_TRUE(db->load_design(db->get_latest_snapshot(), 0, KHD_LOAD_SETTING{}, &error)) << error;
  EXPECT_EQ(design->get_current_state()->get_snapshot(), 2u);
}

// What a commit's list and index say of each other is decided by the list: a first commit that
// cannot write its list puts no index in place; one whose list cannot be put in place after its index
// was, and whose index cannot be put back either, says so, and the index then names the unlisted
// snapshot until the next commit, which writes it again.
TEST_F(DesignDb, ACommitThatCannotListItsSnapshotPutsTheIndexBack) {
  KHD_DESIGN* design = open();
  ASSERT_NE(design, nullptr);
  KHD_DATABASE_UTILS* db = design->get_database_utils();
  const std::string list = platform::khd_snapshot_list_path(m_dir.string(), "chip");
  const std::string index = platform::khd_db_info_path(m_dir.string(), "chip");
  std::string error;
  // First commit: no index before it, none after.
  design->set_current_state(compiled_state("chip"));
  fs::create_directories(m_dir / "db");
  std::vector<fs::path> taken = block_temporaries({{"chip.snapshots", 0}});
  EXPECT_FALSE(db->commit(nullptr, &error));
  EXPECT_EQ(error.rfind("cannot write \"" + list + "\": cannot create a temporary file", 0), 0u) << error;
  EXPECT_EQ(error.find("version index"), std::string::npos) << error;
  unblock(taken);
  EXPECT_FALSE(fs::exists(index));
  EXPECT_FALSE(fs::exists(list));
  EXPECT_FALSE(fs::exists(platform::khd_snapshot_path(m_dir.string(), "chip", 1)));
  ASSERT_TRUE(db->commit(nullptr, &error)) << error;
  const std::string index_before = read_all(index);

  // A list written but not put in place (its temporary gone when its turn comes) after the index
  // went in place, whose old file cannot be put back either (its second name gone too).
  {
    const auto take_away = [&](const std::string& step) {
      if (step != "renamed chip.db_info") return;
      for (const auto& entry : fs::directory_iterator(m_dir / "db")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".chip.snapshots.tmp-", 0) == 0 || name.rfind(".chip.db_info.tmp-", 0) == 0)
          fs::remove(entry.path());
      }
    };
    platform::khd_set_commit_observer(take_away);
    EXPECT_FALSE(db->commit(nullptr, &error));
    platform::khd_set_commit_observer(nullptr);
  }
  EXPECT_EQ(error.rfind("cannot write \"" + list + "\": cannot replace the file: No such file or directory", 0), 0u)
      << error;
  EXPECT_NE(error.find("; the version index names snapshot 2 until the next commit (cannot put back \"" + index +
                       "\": No such file or directory)"),
            std::string::npos)
      << error;
  EXPECT_EQ(db->get_latest_snapshot(), 1u);
  EXPECT_FALSE(fs::exists(platform::khd_snapshot_path(m_dir.string(), "chip", 2)));
  DBM_INFO_DATA info;
  ASSERT_TRUE(DBM_INFO::read(index, &info, &error)) << error;
  EXPECT_EQ(info.latest_snapshot, 2u);
  EXPECT_EQ(design->get_current_state()->get_snapshot(), 1u);
  KHD_SNAPSHOT id = 0;
  ASSERT_TRUE(db->commit(&id, &error)) << error;
  EXPECT_EQ(id, 2u);
  // The design now stands for the new snapshot, and the failure before it is no longer the last error.
  EXPECT_EQ(design->get_current_state()->get_snapshot(), 2u);
  EXPECT_EQ(db->get_last_error(), "");
  ASSERT_TRUE(DBM_INFO::read(index, &info, &error)) << error;
  EXPECT_EQ(info.latest_snapshot, 2u);
  EXPECT_NE(read_all(index), index_before);
}

TEST_F(DesignDb, OpeningNamesTheFileThatFails) {
  std::string error;
  EXPECT_FALSE(CMP_FACADE::open(m_dir.string(), "other", "", &error));
  EXPECT_EQ(error.rfind(path("other.kpf") + ": cannot read the file", 0), 0u) << error;
  EXPECT_FALSE(CMP_FACADE::open(m_dir.string(), "chip", "slow", &error));
  EXPECT_NE(error.find("has no revision \"slow\""), std::string::npos) << error;
  EXPECT_EQ(error.rfind(path("chip.kpf"), 0), 0u) << error;
  write_all(path("fast.ksf"), "ksf_format 1\nset_global_assignment -name\n");
  EXPECT_FALSE(CMP_FACADE::open(m_dir.string(), "chip", "fast", &error));
  EXPECT_EQ(error.rfind(path("fast.ksf") + ":2:", 0), 0u) << error;
}

TEST_F(DesignDb, LoadFailuresNameTheFileAndChangeNothing) {
  KHD_DESIGN* design = open();
  ASSERT_NE(design, nullptr);
  KHD_DATABASE_UTILS* db = design->get_database_utils();
  const std::string list = platform::khd_snapshot_list_path(m_dir.string(), "chip");
  // Never compiled.
  EXPECT_FALSE(db->load_design(db->get_latest_snapshot(), 0, KHD_LOAD_SETTING{}));
  EXPECT_EQ(db->get_last_error(), list + ": revision \"chip\" has no compiled snapshot");

  design->set_current_state(compiled_state("chip"));
  std::string error;
  ASSERT_TRUE(db->commit(nullptr, &error)) << error;
  const std::string kdb = platform::khd_snapshot_path(m_dir.string(), "chip", 1);
  const std::string good = read_all(kdb);
  const KHD_DESIGN_STATE* before = design->get_current_state();

  // A broken list: the load reports the list's own error.
  write_all(list, "snapshots_format 1\nsnapshot x\n");
  EXPECT_FALSE(db->load_design(db->get_latest_snapshot(), 0, KHD_LOAD_SETTING{}, &error));
  EXPECT_EQ(error.rfind(list + ":2:10:", 0), 0u) << error;
  ASSERT_TRUE(platform::khd_write_snapshot_list(list, {1}, &error)) << error;

  // A database of another version is refused before its payload is read.
  const std::string info = platform::khd_db_info_path(m_dir.string(), "chip");
  const std::string good_info = read_all(info);
  write_all(info, "db_info_format 1\nversion_index 99\nrevision chip\nlatest_snapshot 1\n");
  EXPECT_FALSE(db->load_design(1, 0, KHD_LOAD_SETTING{}, &error));
  EXPECT_EQ(error.rfind(info + ": the database has version index 99", 0), 0u) << error;
  write_all(info, good_info);

  // The payload missing, or of another revision.
  fs::remove(kdb);
  EXPECT_FALSE(db->load_design(1, 0, KHD_LOAD_SETTING{}, &error));
  EXPECT_EQ(error.rfind(kdb + ": cannot read the file", 0), 0u) << error;
  std::string other = good;
  other.replace(other.find("revision \"chip\""), 15, "revision \"fast\"");
  write_all(kdb, other);
  EXPECT_FALSE(db->load_design(1, 0, KHD_LOAD_SETTING{}, &error));
  EXPECT_NE(error.find("not snapshot 1 of \"chip\""), std::string::npos) << error;

  EXPECT_EQ(design->get_current_state(), before);
  EXPECT_EQ(DMGR_UTILITY::get_current_device(), nullptr);
}

// The counts of the database's line files (snapshot ids, name parents, flags, pids): decimal digits
// alone, up to the limit the caller gives.
TEST(KhdText, CountsAreWholeDecimalNumbersUpToTheLimit) {
  const struct {
    const char* word;
    uint64_t max;
    bool ok;
    uint64_t value;
  } cases[] = {
      {"3", 10, true, 3},   {"10", 10, true, 10}, {"11", 10, false, 0}, {"0", 10, true, 0},
      {"3x", 10, false, 0}, {" 3", 10, false, 0}, {"3 ", 10, false, 0}, {"", 10, false, 0},
      {"-0", 10, false, 0}, {"+3", 10, false, 0}, {"x3", 10, false, 0},
      {"18446744073709551615", UINT64_MAX, true, UINT64_MAX},
      {"18446744073709551616", UINT64_MAX, false, 0},
  };
  for (const auto& c : cases) {
    uint64_t value = 77;
    EXPECT_EQ(platform::khd_parse_count(c.word, c.max, &value), c.ok) << "'" << c.word << "'";
    EXPECT_EQ(value, c.ok ? c.value : 77u) << "'" << c.word << "'";
  }
}

// Variants of a valid payload, each with the place and text of its fault.
TEST_F(DesignDb, MalformedSnapshotPayloads) {
  auto state = compiled_state("chip");
  std::string good, error;
  ASSERT_TRUE(
      platform::khd_snapshot_text("chip", 1, *state->get_chip_entry(), *state->get_hdb(), &good, &error))
      << error;
  const size_t body = good.find("netlist ");
  const std::string head = good.substr(0, body);
  const std::string tail = good.substr(body);  // "netlist N\n" and the netlist text
  const size_t netlist_line = static_cast<size_t>(std::count(head.begin(), head.end(), '\n')) + 1;
  auto replace = [&](std::string from, std::string to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct CASE {
    std::string text;
    std::string where;
    std::string what;
  };
  const std::string netlist_text = tail.substr(tail.find('\n') + 1);
  const std::vector<CASE> cases = {
      {"", ": ", "empty file"},
      {replace("kdb_format 1", "kdb_format 7"), ":1:12:", "unsupported version"},
      {replace("family \"Pelgar\"\n", ""), ": ", "no \"family\" line: the snapshot names no device family"},
      {replace("family \"Pelgar\"", "family \"Nowhere\""), ":4:8:", "unknown device family \"Nowhere\""},
      {replace("part \"" + std::string(k_part) + "\"", "part \"XX-1\""), ":5:6:", "unknown part \"XX-1\""},
      {replace("part \"" + std::string(k_part) + "\"\n", ""), ": ", "no \"part\" line"},
      {replace("device \"", "device \"X"), ":6:8:", "is not the device of part"},
      {replace("revision \"chip\"\n", "name 0 a 0\nrevision \"chip\"\n"),
       ":2:1:", "\"name\" before \"revision\""},
      {replace("name 0 \"io\" 0", "name 7 \"io\" 0"), ":9:6:", "bad parent \"7\""},
      {replace("name 0 \"io\" 0", "name 0 \"cpu\" 0"), ":9:8:", "given twice"},
      {replace("name 0 \"io\" 0", "name 0 \"i|o\" 0"), ":9:8:", "not a valid instance name"},
      // A name line holds no control character, a tab inside its quotes included; DEL is one of them.
      {replace("name 0 \"io\" 0", "name 0 \"i\to\" 0"), ":9:10:", "control character 0x09"},
      {replace("name 0 \"io\" 0", "name 0 \"i\x7fo\" 0"), ":9:10:", "control character 0x7F"},
      {replace("name 0 \"io\" 0", "name 0 \"i\x1fo\" 0"), ":9:10:", "control character 0x1F"},
      {replace("name 0 \"io\" 0", std::string("name 0 \"i\0o\" 0", 14)), ":9:10:", "control character 0x00"},
      {replace("snapshot 1", "snapshot 1\nsnapshot 1"), ":4:1:", "a second \"snapshot\""},
      {replace("revision \"chip\"\n", "entity 0 \"e\" \"\"\nrevision \"chip\"\n"), ":2:1:",
       "\"entity\" before \"revision\""},
      {replace("entity 0 \"chip_top\" \"work\"", "entity 0 \"chip_top\""), ":10:1:",
       "expected \"entity <name> <entity> <library>\""},
      {replace("entity 1 ", "entity 4 "), ":11:8:", "bad name \"4\": expected 0..3"},
      {replace("entity 1 ", "entity 0 "), ":11:8:", "name 0 has a second entity"},
      {replace("entity 0 \"chip_top\"", "entity 0 \"\""), ":10:10:", "an entity needs a name"},
      // The format line, the revision, the snapshot id and name flags at their limits.
      {replace("kdb_format 1", "\"kdb_format\" 1"), ":1:1:", "expected \"kdb_format <version>\" first"},
      {replace("kdb_format 1", "kdb_format 1 1"), ":1:1:", "expected \"kdb_format <version>\" first"},
      {replace("revision \"chip\"", "revision \"a/b\""), ":2:10:", "\"a/b\" is not a valid revision name"},
      {replace("revision \"chip\"", "revision \"chip\" x"), ":2:1:", "\"revision\" takes exactly one value"},
      {replace("snapshot 1", "snapshot 0"), ":3:10:", "bad snapshot id \"0\""},
      {replace("snapshot 1", "snapshot 4294967296"), ":3:10:", "bad snapshot id \"4294967296\""},
      {replace("snapshot 1", "snapshot x"), ":3:10:", "bad snapshot id \"x\""},
      {replace("name 0 \"io\" 0", "name 0 \"io\" 4294967296"), ":9:13:", "bad name flags \"4294967296\""},
      {replace("name 0 \"io\" 0", "name 0 \"io\""), ":9:1:", "expected \"name <parent> <leaf> <flags>\""},
      // Every line of a fixed number of words, one word short and one word over.
      {replace("kdb_format 1", "kdb_format"), ":1:1:", "expected \"kdb_format <version>\" first"},
      {replace("revision \"chip\"", "revision"), ":2:1:", "\"revision\" takes exactly one value"},
      {replace("name 0 \"io\" 0", "name 0 \"io\" 0 0"), ":9:1:", "expected \"name <parent> <leaf> <flags>\""},
      {replace("entity 0 \"chip_top\" \"work\"", "entity 0 \"chip_top\" \"work\" x"), ":10:1:",
       "expected \"entity <name> <entity> <library>\""},
      {head + "netlist\n" + netlist_text, ":" + std::to_string(netlist_line) + ":1:", "expected \"netlist <byte count>\""},
      {head + "netlist " + std::to_string(netlist_text.size()) + " 1\n" + netlist_text,
       ":" + std::to_string(netlist_line) + ":1:", "expected \"netlist <byte count>\""},
      {head + "bogus 1\n" + tail, ":" + std::to_string(netlist_line) + ":1:", "unknown keyword \"bogus\""},
      {head + "netlist x\n" + netlist_text, ":" + std::to_string(netlist_line) + ":1:",
       "expected \"netlist <byte count>\""},
      {head, ": ", "no \"netlist\" line"},
      {good + "x", ":" + std::to_string(netlist_line) + ": ", "the header says"},
      {good.substr(0, good.size() - 1), ":" + std::to_string(netlist_line) + ": ", "the header says"},
      // A fault inside the netlist text is placed at its line of the whole file.
      {head + "netlist " + std::to_string(netlist_text.size()) + "\n" +
           std::string(netlist_text).replace(netlist_text.find("\"version\":1"), 11, "\"version\":9"),
       ":" + std::to_string(netlist_line + 1) + ":", "version"},
  };
  for (const CASE& c : cases) {
    std::unique_ptr<KHD_DESIGN_STATE> out;
    std::string revision;
    uint64_t id = 0;
    EXPECT_FALSE(platform::khd_parse_snapshot_text(c.text, "r.1.kdb", &out, &revision, &id, &error))
        << c.what;
    EXPECT_EQ(error.rfind("r.1.kdb" + c.where, 0), 0u) << c.what << " -> " << error;
    EXPECT_NE(error.find(c.what), std::string::npos) << error;
    EXPECT_EQ(out, nullptr);
  }
  std::unique_ptr<KHD_DESIGN_STATE> out;
  std::string revision;
  uint64_t id = 0;
  ASSERT_TRUE(platform::khd_parse_snapshot_text(good, "r.1.kdb", &out, &revision, &id, &error)) << error;
  // The largest snapshot id and name flags are taken.
  out.reset();
  std::string largest = replace("snapshot 1", "snapshot 4294967295");
  largest.replace(largest.find("name 0 \"io\" 0"), 13, "name 0 \"io\" 4294967295");
  ASSERT_TRUE(platform::khd_parse_snapshot_text(largest, "r.1.kdb", &out, &revision, &id, &error)) << error;
  EXPECT_EQ(id, 4294967295u);
  EXPECT_EQ(out->get_hdb()->find_name("io")->get_flag().get_bits(), 4294967295u);
  // The printable neighbours of the refused characters, and bytes from 0x80 up, are plain text.
  for (const char* leaf : {"i o", "i~o", "i\x80o", "i\xffo"}) {
    out.reset();
    ASSERT_TRUE(platform::khd_parse_snapshot_text(replace("name 0 \"io\" 0", std::string("name 0 \"") + leaf + "\" 0"),
                                                  "r.1.kdb", &out, &revision, &id, &error))
        << leaf << ": " << error;
    EXPECT_NE(out->get_hdb()->find_name(leaf), nullptr) << leaf;
  }

  // Every cut of the file fails cleanly, naming the file (the sanitizers watch the reader).
  for (size_t size = 0; size < good.size(); ++size) {
    out.reset();
    EXPECT_FALSE(platform::khd_parse_snapshot_text(std::string_view(good).substr(0, size), "r.1.kdb", &out,
                                                   &revision, &id, &error))
        << size;
    EXPECT_EQ(error.rfind("r.1.kdb:", 0), 0u) << size << " -> " << error;
  }
}

// An older snapshot, written before names carried their entities, loads without them; written
// again it stays without.
TEST_F(DesignDb, SnapshotWithoutEntitiesLoads) {
  auto state = compiled_state("chip");
  std::string with, error;
  ASSERT_TRUE(platform::khd_snapshot_text("chip", 1, *state->get_chip_entry(), *state->get_hdb(), &with, &error));
  EXPECT_NE(with.find("\nname 0 \"io\" 0\nentity 0 \"chip_top\" \"work\"\nentity 1 \"cpu \\\"core\\\"\" \"\"\n"),
            std::string::npos)
      << with;
  std::string old = with;
  for (size_t at = old.find("\nentity "); at != std::string::npos; at = old.find("\nentity ")) {
    old.erase(at + 1, old.find('\n', at + 1) - at);
  }
  std::unique_ptr<KHD_DESIGN_STATE> out;
  std::string revision;
  uint64_t id = 0;
  ASSERT_TRUE(platform::khd_parse_snapshot_text(old, "chip.1.kdb", &out, &revision, &id, &error)) << error;
  EXPECT_EQ(out->get_hdb()->get_rooted_at()->get_entity(), "");
  EXPECT_EQ(out->get_hdb()->find_name("cpu")->get_entity(), "");
  std::string again;
  ASSERT_TRUE(platform::khd_snapshot_text("chip", 1, *out->get_chip_entry(), *out->get_hdb(), &again, &error));
  EXPECT_EQ(again, old);
  // An entity that cannot be written is refused, naming the instance.
  state->get_hdb()->find_name("io")->set_entity("bad\nentity", "");
  EXPECT_FALSE(platform::khd_snapshot_text("chip", 1, *state->get_chip_entry(), *state->get_hdb(), &with, &error));
  EXPECT_EQ(error, "the entity of instance name \"io\" cannot be written");
}

TEST_F(DesignDb, RootFollowsItsFacade) {
  EXPECT_EQ(KHD_ROOT::get().open_design(""), nullptr);  // no facade yet
  KHD_DESIGN* design = open();
  ASSERT_NE(design, nullptr);
  EXPECT_EQ(KHD_ROOT::get().open_design(""), design);
  EXPECT_EQ(KHD_ROOT::get().open_design("other"), nullptr);
  EXPECT_TRUE(KHD_ROOT::get().attach_facade(m_facade.get()));  // again: the design stays
  EXPECT_EQ(KHD_ROOT::get().get_design(""), design);
  EXPECT_FALSE(KHD_ROOT::get().attach_facade(nullptr));

  std::string error;
  auto fast = CMP_FACADE::open(m_dir.string(), "chip", "fast", &error);
  ASSERT_TRUE(fast) << error;
  ASSERT_TRUE(KHD_ROOT::get().attach_facade(fast.get()));
  EXPECT_FALSE(KHD_ROOT::get().has_design(""));  // another facade closes the designs
  EXPECT_EQ(KHD_ROOT::get().open_design("")->get_revision(), "fast");
  EXPECT_EQ(kcu_get_chip_entry(m_facade.get()), nullptr);
  fast.reset();  // destroying the attached facade detaches it
  EXPECT_EQ(KHD_ROOT::get().get_facade(), nullptr);
  EXPECT_FALSE(KHD_ROOT::get().has_design(""));
}

// The database entries of a name space: the current state of the design that holds it, and none
// for another name space, a null one, or once the design is closed.
TEST_F(DesignDb, DatabaseEntriesOfANameSpace) {
  EXPECT_EQ(khd_get_db_entries(nullptr), nullptr);
  KHD_DESIGN* design = open();
  ASSERT_NE(design, nullptr);
  design->set_current_state(KHD_DESIGN_STATE::create("chip"));
  KHD_DESIGN_STATE* state = design->get_current_state();
  HDB_NAMESPACE* ns = state->get_hdb();
  EXPECT_EQ(khd_get_db_entries(ns), state);
  HDB_NAME_MGR names;
  EXPECT_EQ(khd_get_db_entries(names.create_namespace("chip")), nullptr);
  design->set_current_state(KHD_DESIGN_STATE::create("chip"));
  EXPECT_EQ(khd_get_db_entries(design->get_current_state()->get_hdb()), design->get_current_state());
  KHD_ROOT::get().detach();
  EXPECT_EQ(khd_get_db_entries(ns), nullptr);
}

// Missing family, chip entry or device come from the user's files: false with a text, never an
// internal error.
TEST_F(DesignDb, MissingFamilyChipEntryOrDeviceAreUserErrors) {
  KHD_DESIGN* design = open();
  ASSERT_NE(design, nullptr);
  std::string error;
  DEV_FAMILY_ENUM family = DEV_FAMILY_INVALID;
  ASSERT_TRUE(m_facade->get_assigned_family(&family, &error)) << error;
  EXPECT_EQ(family, DEV_FAMILY_PELGAR);
  EXPECT_FALSE(m_facade->check_chip_entry(&error));
  EXPECT_NE(error.find("project \"chip\" revision \"chip\""), std::string::npos) << error;
  EXPECT_NE(error.find("no compiled chip entry"), std::string::npos) << error;

  // A loaded chip whose device is no longer current.
  design->set_current_state(compiled_state("chip"));
  ASSERT_TRUE(design->get_database_utils()->commit(nullptr, &error)) << error;
  ASSERT_TRUE(design->get_database_utils()->load_design(1, 0, KHD_LOAD_SETTING{}, &error)) << error;
  DMGR_UTILITY::destroy_current_device();
  EXPECT_FALSE(m_facade->check_chip_entry(&error));
  EXPECT_NE(error.find("device of the compiled chip (\"" + std::string(k_part) + "\") is not available"),
            std::string::npos)
      << error;

  // A chip entry without family cannot be committed.
  auto state = compiled_state("chip");
  state->get_chip_entry()->set_user_family_enum(-1);
  design->set_current_state(std::move(state));
  EXPECT_FALSE(design->get_database_utils()->commit(nullptr, &error));
  EXPECT_NE(error.find("has no device family"), std::string::npos) << error;

  const struct {
    const char* settings;
    const char* what;
  } families[] = {
      {"ksf_format 1\n", "has no DEVICE_FAMILY assignment"},
      {"ksf_format 1\nset_global_assignment -name DEVICE_FAMILY Nowhere\n", "names no known family"},
  };
  for (const auto& f : families) {
    write_all(path("fast.ksf"), f.settings);
    auto fast = CMP_FACADE::open(m_dir.string(), "chip", "fast", &error);
    ASSERT_TRUE(fast) << error;
    EXPECT_FALSE(fast->get_assigned_family(&family, &error));
    EXPECT_EQ(error.rfind(path("fast.ksf") + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(f.what), std::string::npos) << error;
  }
}

// The project under tests/data/projects opens and loads as it is.
TEST_F(DesignDb, FixtureProjectLoads) {
  const fs::path fixture = fs::path(platform::test::test_data_dir()) / "projects" / "tiny";
  fs::copy(fixture, m_dir / "tiny", fs::copy_options::recursive);
  std::string error;
  m_facade = CMP_FACADE::open((m_dir / "tiny").string(), "tiny", "", &error);
  ASSERT_TRUE(m_facade) << error;
  ASSERT_TRUE(KHD_ROOT::get().attach_facade(m_facade.get()));
  KHD_DESIGN* design = KHD_ROOT::get().open_design("");
  KHD_DATABASE_UTILS* db = design->get_database_utils();
  ASSERT_TRUE(db->load_design(db->get_latest_snapshot(), 0, KHD_LOAD_SETTING{}, &error)) << error;
  EXPECT_TRUE(m_facade->check_chip_entry(&error)) << error;
  DEV_FAMILY_ENUM family = DEV_FAMILY_INVALID;
  EXPECT_TRUE(m_facade->get_assigned_family(&family, &error)) << error;
  EXPECT_EQ(family, kcu_get_chip_entry(m_facade.get())->get_user_family_enum());
}

}  // namespace

namespace {

TEST_F(DesignDb, AReportFolderIsWrittenBesideTheProjectDatabase) {
  std::string error;
  std::unique_ptr<CMP_FACADE> facade = CMP_FACADE::open(m_dir.string(), "chip", "fast", &error);
  ASSERT_NE(facade, nullptr) << error;
  RDB_FOLDER_OBJECT* fitter = facade->get_report()->get_root_folder()->create_folder("Fitter");
  rdb_set_summary_data(
      static_cast<RDB_SUMMARY_TABLE_OBJECT*>(fitter->add_object(rdb_create_summary_object("Fitter Summary"))),
      RDB_REVISION_NAME, "fast");
  ASSERT_TRUE(facade->write_report_folder(*fitter, "fit", &error)) << error;  // db/ is made
  EXPECT_EQ(read_all(path("db/fast.fit.rpt")), fitter->render_text());
  EXPECT_EQ(read_all(path("db/fast.fit.rpt.json")), fitter->render_json());
  EXPECT_FALSE(facade->write_report_folder(*fitter, "../fit", &error));
  EXPECT_NE(error.find("is not a file name part"), std::string::npos) << error;
}

}  // namespace
