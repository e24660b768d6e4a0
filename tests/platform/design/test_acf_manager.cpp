// The assignment manager: the revision's write lock (granted, refused while another process holds
// it, free again once that process is killed, unlock of our own lock only), the write-back of the settings (refused without the
// lock, round trip, failure reported), project opening and the read-only test.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/design/acf_manager.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/hierarchy/hdb_settings_file.h"
#include "platform/base/dir_handle.h"
#include "platform/design/khd_commit.h"
#include "tests/support/commit_steps.h"
#include "tests/support/netlist_fixtures.h"
#include "tests/support/test_files.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::test::read_all;
using platform::test::write_all;

namespace fs = std::filesystem;

// A copy of the example project in a fresh directory, opened by the manager; each test ends with
// no project open and nothing on the design root.
class AcfManager : public platform::test::TEMP_DIR_TEST {
 protected:
  void SetUp() override {
    const fs::path example = fs::path(platform::test::test_data_dir()) / ".." / ".." / "examples" / "sampler";
    fs::copy(example, m_dir, fs::copy_options::recursive);
    m_acf = ACF_MANAGER::get_acf_manager();
    ASSERT_TRUE(m_acf->open_project(m_dir.string(), "sampler", "", false, false, false, false, false, false))
        << m_acf->get_last_error();
    m_rev = m_acf->get_revision_manager();
  }
  std::string lock_path() const { return path("sampler.lock"); }
  // A location assignment the settings file does not hold yet.
  static void add_location(HDB_NAMESPACE* ns) {
    HDB_ASSIGNMENT_FIELDS fields;
    fields.variable = ACF_VAR_LOCATION;
    fields.target = "core|extra";
    fields.value = "LE_COMB_X1_Y1_N0";
    std::string error;
    ASSERT_NE(ns->add_assignment(fields, &error), nullptr) << error;
  }

  // Destroyed in reverse: the manager's project is closed, then the root is as it was.
  platform::SCOPED_DESIGN_ROOT m_root;
  platform::SCOPED_ACF_MANAGER m_acf_scope;
  ACF_MANAGER* m_acf = nullptr;
  ACF_REVISION_MANAGER* m_rev = nullptr;
};

TEST_F(AcfManager, LockIsGrantedOnceAndRefusedWhileAnotherProcessHoldsIt) {
  ASSERT_TRUE(m_acf->is_project_open());
  EXPECT_EQ(m_rev->get_lock_path(), lock_path());
  EXPECT_FALSE(m_rev->is_write_locked());
  ASSERT_TRUE(m_rev->write_lock(false)) << m_rev->get_last_error();
  EXPECT_TRUE(m_rev->is_write_locked());
  EXPECT_EQ(read_all(lock_path()), std::to_string(::getpid()) + "\n");
  EXPECT_TRUE(m_rev->write_lock(false));  // held already
  m_rev->write_unlock(true);
  EXPECT_FALSE(m_rev->is_write_locked());
  // The file stays (removing it would let two programs lock two files of one name), emptied.
  EXPECT_EQ(read_all(lock_path()), "");

  {
    platform::test::LOCK_HOLDER_PROCESS other(lock_path());
    ASSERT_GT(other.pid(), 0);
    EXPECT_FALSE(m_rev->write_lock(false));
    EXPECT_NE(m_rev->get_last_error().find(lock_path()), std::string::npos) << m_rev->get_last_error();
    EXPECT_NE(m_rev->get_last_error().find("process " + std::to_string(other.pid())), std::string::npos)
        << m_rev->get_last_error();
    EXPECT_FALSE(m_rev->is_write_locked());
    m_rev->write_unlock(true);  // gives back nothing: the other program keeps its lock
    EXPECT_FALSE(m_rev->write_lock(false));
    // Killed, the holder's lock goes with it; its pid left in the file decides nothing.
    other.end();
    ASSERT_TRUE(m_rev->write_lock(false)) << m_rev->get_last_error();
    m_rev->write_unlock(true);
  }

  // Whatever text a lock file holds (an ended holder's pid, garbage), only a held lock refuses.
  for (const char* text : {"", "garbage\n", "0\n", "-1\n", "99999999\n"}) {
    write_all(lock_path(), text);
    EXPECT_TRUE(m_rev->write_lock(false)) << "'" << text << "': " << m_rev->get_last_error();
    m_rev->write_unlock(true);
  }
}

TEST_F(AcfManager, WriteBackNeedsTheLockAndWritesTheNameSpace) {
  HDB_NAMESPACE* ns = m_acf->get_revision_namespace();
  ASSERT_NE(ns, nullptr);
  add_location(ns);
  std::string error;

  const std::string settings = path("sampler.ksf");
  const std::string before = read_all(settings);
  EXPECT_FALSE(m_rev->write_back_assignments(true, false));
  EXPECT_NE(m_rev->get_last_error().find(settings), std::string::npos) << m_rev->get_last_error();
  EXPECT_NE(m_rev->get_last_error().find("write lock"), std::string::npos) << m_rev->get_last_error();
  EXPECT_EQ(read_all(settings), before);

  ASSERT_TRUE(m_rev->write_lock(false)) << m_rev->get_last_error();
  ASSERT_TRUE(m_rev->write_back_assignments(true, false)) << m_rev->get_last_error();
  m_rev->write_unlock(true);
  const std::string after = read_all(settings);
  EXPECT_EQ(after, before + "set_location_assignment LE_COMB_X1_Y1_N0 -to core|extra\n");
  EXPECT_EQ(after, platform::hdb_settings_text(*ns));
  for (const auto& entry : fs::directory_iterator(m_dir)) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }

  // A new facade reads the same assignments back.
  m_acf->close_project();
  ASSERT_TRUE(
      m_acf->open_project(m_dir.string(), "sampler", "sampler", false, false, false, false, false, false));
  EXPECT_EQ(platform::hdb_settings_text(*m_acf->get_revision_namespace()), after);
}

// The settings and the files written with them (a routing-constraints file) go in place as one
// change: a run killed at any step leaves the next run both as before or both as after, the settings
// deciding. A lock file removed while the write-back holds the revision (before it, or before its
// files go in place) stops it, naming the lock file, and leaves both files as they were.
TEST_F(AcfManager, WriteBackIsOneChangeWithItsFilesAndStopsOnALostLock) {
  HDB_NAMESPACE* ns = m_acf->get_revision_namespace();
  ASSERT_NE(ns, nullptr);
  add_location(ns);
  std::string error;
  write_all(path("sampler.rcf"), "old routes\n");
  platform::DIR_HANDLE project;
  ASSERT_TRUE(platform::open_directory(m_dir.string(), &project));
  const std::vector<platform::KHD_CHANGED_FILE> rcf{{&project, ".", "sampler.rcf", "new routes\n"}};
  const platform::test::FILE_TREE before = platform::test::revision_state(m_dir);

  // The lock file removed while it is held: before the write-back, and at its record.
  const std::string lost = lock_path() + ": the revision's lock file was removed while this run held the revision, so "
                                         "another run may have taken it meanwhile: this run saves nothing";
  for (const char* at : {"", "recorded"}) {
    SCOPED_TRACE(std::string("removed at ") + (*at == 0 ? "the start" : at));
    ASSERT_TRUE(m_rev->write_lock(false)) << m_rev->get_last_error();
    if (*at == 0) fs::remove(lock_path());
    platform::khd_set_commit_observer([&](const std::string& step) {
      if (step == at) fs::remove(lock_path());
    });
    EXPECT_FALSE(m_rev->write_back_assignments(true, false, rcf));
    platform::khd_set_commit_observer(nullptr);
    EXPECT_EQ(m_rev->get_last_error(), lost);
    EXPECT_EQ(platform::test::revision_state(m_dir), before);
    m_rev->write_unlock(true);
  }

  ASSERT_TRUE(m_rev->write_lock(false)) << m_rev->get_last_error();
  const std::vector<platform::test::STEP_STATE> states = platform::test::states_at_each_step(m_dir, [&] {
    EXPECT_TRUE(m_rev->write_back_assignments(true, false, rcf)) << m_rev->get_last_error();
  });
  m_rev->write_unlock(true);
  const platform::test::FILE_TREE after = platform::test::revision_state(m_dir);
  EXPECT_EQ(after.at("sampler.rcf"), "new routes\n");
  EXPECT_EQ(after.at("sampler.ksf"), platform::hdb_settings_text(*ns));
  bool decided = false;
  for (const platform::test::STEP_STATE& state : states) {
    SCOPED_TRACE(state.step);
    decided = decided || state.step == "renamed sampler.ksf";
    bool locked = false;
    EXPECT_EQ(platform::test::after_next_run(state.tree, "sampler", platform::KHD_LOCK_MODE::exclusive, &locked, &error),
              decided ? after : before);
    EXPECT_TRUE(locked) << error;
  }
  EXPECT_TRUE(decided);
}

TEST_F(AcfManager, FailedWriteBackIsReportedWithTheFile) {
  const std::string settings = path("sampler.ksf");
  fs::remove(settings);
  fs::create_directory(settings);  // the settings file cannot be replaced by a file
  ASSERT_TRUE(m_rev->write_lock(false)) << m_rev->get_last_error();
  EXPECT_FALSE(m_rev->write_back_assignments(true, false));
  EXPECT_NE(m_rev->get_last_error().find(settings), std::string::npos) << m_rev->get_last_error();
  m_rev->write_unlock(true);
  EXPECT_TRUE(fs::is_directory(settings));
}

TEST_F(AcfManager, OpenProjectUsesTheAttachedFacadeOfTheSameRevision) {
  m_acf->close_project();
  EXPECT_FALSE(m_acf->is_project_open());
  EXPECT_EQ(m_acf->get_revision_namespace(), nullptr);
  EXPECT_FALSE(m_rev->write_lock(false));
  EXPECT_FALSE(m_rev->write_back_assignments(true, false));

  std::string error;
  std::unique_ptr<CMP_FACADE> facade = CMP_FACADE::open(m_dir.string(), "sampler", "", &error);
  ASSERT_TRUE(facade) << error;
  ASSERT_TRUE(KHD_ROOT::get().attach_facade(facade.get()));
  EXPECT_TRUE(m_acf->is_project_open());
  // The same directory spelled differently is the same project.
  const std::string spelled = (m_dir / "db" / ".." / ".").string();
  ASSERT_TRUE(m_acf->open_project(spelled, "sampler", "sampler", false, false, false, false, false, false))
      << m_acf->get_last_error();
  EXPECT_EQ(m_acf->get_facade(), facade.get());
  EXPECT_EQ(m_acf->get_revision_namespace(), facade->get_revision_namespace());

  // A project that does not open leaves the attached one in place.
  EXPECT_FALSE(m_acf->open_project(path("nowhere"), "sampler", "", false, false, false, false, false, false));
  EXPECT_NE(m_acf->get_last_error().find("nowhere"), std::string::npos) << m_acf->get_last_error();
  EXPECT_EQ(m_acf->get_facade(), facade.get());
  facade.reset();  // detaches itself
  EXPECT_FALSE(m_acf->is_project_open());
}

// A settings file (or the directory that must take a missing one) without write permission bits is
// read-only also for a process that permission bits do not stop (root, as CI runs).
TEST_F(AcfManager, ReadOnlyFollowsTheSettingsFileOrTheDirectory) {
  const std::string settings = path("sampler.ksf");
  EXPECT_FALSE(m_acf->is_read_only());
  ASSERT_EQ(::chmod(settings.c_str(), 0444), 0);
  EXPECT_TRUE(m_acf->is_read_only());
  ASSERT_EQ(::chmod(settings.c_str(), 0644), 0);
  // Without a settings file, the directory must take a new one.
  fs::remove(settings);
  ASSERT_EQ(::chmod(m_dir.c_str(), 0555), 0);
  EXPECT_TRUE(m_acf->is_read_only());
  ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);
  EXPECT_FALSE(m_acf->is_read_only());
  // A project directory that is not there is no read-only one: its readers name what is missing.
  EXPECT_FALSE(platform::acf_settings_read_only(path("nowhere/x.ksf"), path("nowhere")));
}

}  // namespace
