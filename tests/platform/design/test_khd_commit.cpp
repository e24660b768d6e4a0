// A change of several files of a revision as one: the commit record's text and what a reader refuses
// in it, what a run killed at each step (of the change, and of the next run's dealing with it)
// leaves and what the next run (reading or changing) makes of it, a change that fails half-way, a
// lock file taken away or replaced at each step, another run that takes the revision meanwhile, and
// records that do not describe the files as they stand or name files no change writes.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/dir_handle.h"
#include "platform/base/gen_md5.h"
#include "platform/design/khd_commit.h"
#include "platform/design/khd_revision_lock.h"
#include "tests/support/commit_steps.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using platform::DIR_HANDLE;
using platform::KHD_COMMIT;
using platform::KHD_COMMIT_KIND;
using platform::KHD_JOURNAL;
using platform::KHD_LOCK_MODE;
using platform::KHD_REVISION_LOCK;
using platform::test::FILE_TREE;
using platform::test::revision_state;
using platform::test::read_all;
using platform::test::write_all;

// The observer of commit steps for one scope.
class SCOPED_OBSERVER {
 public:
  explicit SCOPED_OBSERVER(std::function<void(const std::string&)> observer) {
    platform::khd_set_commit_observer(std::move(observer));
  }
  ~SCOPED_OBSERVER() { platform::khd_set_commit_observer(nullptr); }
  SCOPED_OBSERVER(const SCOPED_OBSERVER&) = delete;
  SCOPED_OBSERVER& operator=(const SCOPED_OBSERVER&) = delete;
};

std::unique_ptr<KHD_REVISION_LOCK> lock_of(const fs::path& project, KHD_LOCK_MODE mode, std::string* error,
                                           int wait_ms = 0) {
  return platform::khd_lock_revision(project.string(), "top", mode, std::chrono::milliseconds(wait_ms), nullptr,
                                    error);
}

// A revision "top" with one snapshot: its list, payload and version index in db/, and its settings.
class Commit : public platform::test::TEMP_DIR_TEST {
 protected:
  void SetUp() override {
    fs::create_directories(m_dir / "db");
    write_all(path("db/top.snapshots"), "list 1\n");
    write_all(path("db/top.1.kdb"), "payload 1\n");
    write_all(path("db/top.db_info"), "index 1\n");
    write_all(path("top.ksf"), "settings 1\n");
  }

  // Puts snapshot 2 in place with new settings, as a block import does: the payload (made), the
  // version index (run ahead), the list and the settings (deciding), in that order.
  bool change(const fs::path& project, std::string* error, KHD_COMMIT** made = nullptr) {
    const auto lock = lock_of(project, KHD_LOCK_MODE::exclusive, error);
    if (!lock) return false;
    DIR_HANDLE dir;
    DIR_HANDLE db;
    if (!platform::open_directory(project.string(), &dir, error) || !platform::open_directory_at(dir, "db", &db, error))
      return false;
    KHD_COMMIT commit(*lock, dir, "top");
    if (made != nullptr) *made = &commit;
    const bool ok = commit.write(db, "db", "top.2.kdb", "payload 2\n", KHD_COMMIT_KIND::created, error) &&
                    commit.write(db, "db", "top.db_info", "index 2\n", KHD_COMMIT_KIND::ahead, error) &&
                    commit.write(db, "db", "top.snapshots", "list 1 2\n", KHD_COMMIT_KIND::decides, error) &&
                    commit.write(dir, ".", "top.ksf", "settings 2\n", KHD_COMMIT_KIND::decides, error) &&
                    commit.commit(error);
    m_left = commit.left_for_next_run();
    m_not_put_back = commit.not_put_back();
    return ok;
  }

  // What change() leaves when nothing stops it.
  FILE_TREE after() const {
    FILE_TREE tree = revision_state(m_dir);
    tree["db/top.2.kdb"] = "payload 2\n";
    tree["db/top.db_info"] = "index 2\n";
    tree["db/top.snapshots"] = "list 1 2\n";
    tree["top.ksf"] = "settings 2\n";
    return tree;
  }

  bool m_left = false;
  std::vector<std::string> m_not_put_back;
};

// The files go in place in the order given, between the record and its removal; a run killed at any
// of those steps leaves a project in which the next run, reading or changing the revision, finds it
// as it was until the first deciding file (the list) is in place, and as the change made it from
// then on.
TEST_F(Commit, TheNextRunFindsTheStateBeforeOrAfterAKillAtEveryStep) {
  const FILE_TREE before = revision_state(m_dir);
  const FILE_TREE expected_after = after();
  const std::vector<platform::test::STEP_STATE> killed_at = platform::test::states_at_each_step(m_dir, [&] {
    std::string error;
    EXPECT_TRUE(change(m_dir, &error)) << error;
  });
  EXPECT_EQ(revision_state(m_dir), expected_after);
  EXPECT_FALSE(fs::exists(m_dir / "top.journal"));
  const struct {
    const char* step;
    bool after;
  } steps[] = {
      {"written top.2.kdb", false},  {"written top.db_info", false},  {"written top.snapshots", false},
      {"written top.ksf", false},    {"recorded", false},             {"renamed top.2.kdb", false},
      {"renamed top.db_info", false}, {"renamed top.snapshots", true}, {"renamed top.ksf", true},
      {"done", true},
  };
  ASSERT_EQ(killed_at.size(), std::size(steps));
  for (size_t i = 0; i < killed_at.size(); ++i) {
    EXPECT_EQ(killed_at[i].step, steps[i].step);
    for (const KHD_LOCK_MODE mode : {KHD_LOCK_MODE::exclusive, KHD_LOCK_MODE::shared}) {
      SCOPED_TRACE(killed_at[i].step + (mode == KHD_LOCK_MODE::shared ? ", then a reading run" : ", then a changing run"));
      bool locked = false;
      std::string error;
      EXPECT_EQ(platform::test::after_next_run(killed_at[i].tree, "top", mode, &locked, &error),
                steps[i].after ? expected_after : before);
      EXPECT_TRUE(locked) << error;
    }
  }
}

// A file that cannot be put in place stops the change: before the first deciding file everything
// goes back as it was; once the list is in place the change is never taken back, the record stays,
// and the next run puts the rest in place. A temporary taken away stands for a rename that fails,
// a directory in the settings' place for one whose file cannot be replaced.
TEST_F(Commit, AFailedRenameTakesTheChangeBackUntilAFileDecidesIt) {
  const FILE_TREE before = revision_state(m_dir);
  const FILE_TREE expected_after = after();
  for (const char* failing : {"top.2.kdb", "top.db_info", "top.snapshots"}) {
    SCOPED_TRACE(failing);
    const SCOPED_OBSERVER observer([&](const std::string& step) {
      if (step != "recorded") return;
      for (const auto& entry : fs::directory_iterator(m_dir / "db")) {
        if (entry.path().filename().string().rfind(std::string(".") + failing + ".tmp-", 0) == 0 &&
            read_all(entry.path().string()) != read_all((m_dir / "db" / failing).string()))
          fs::remove(entry.path());
      }
    });
    std::string error;
    EXPECT_FALSE(change(m_dir, &error));
    EXPECT_NE(error.find("db/" + std::string(failing) + "\": cannot replace the file: No such file or directory"),
              std::string::npos)
        << error;
    EXPECT_FALSE(m_left);
    EXPECT_TRUE(m_not_put_back.empty());
    EXPECT_EQ(revision_state(m_dir), before);
    EXPECT_FALSE(fs::exists(m_dir / "top.journal"));
    EXPECT_EQ(platform::test::tree_of(m_dir).size(), before.size() + 1);  // and the lock file alone
  }

  // Past the list: a directory stands in the settings' way.
  {
    const SCOPED_OBSERVER observer([&](const std::string& step) {
      if (step != "renamed top.snapshots") return;
      fs::remove(m_dir / "top.ksf");
      fs::create_directories(m_dir / "top.ksf" / "in the way");
    });
    std::string error;
    EXPECT_FALSE(change(m_dir, &error));
    EXPECT_NE(error.find("top.ksf\": cannot replace the file: "), std::string::npos) << error;
    EXPECT_NE(error.find("the change is complete in " + path("top.journal") +
                         ", and the next run that takes revision \"top\" puts the rest in place"),
              std::string::npos)
        << error;
    EXPECT_TRUE(m_left);
    EXPECT_TRUE(fs::exists(m_dir / "top.journal"));
  }
  // While the way is blocked the next run changes nothing and says what it found; once the file is
  // back as the change found it, the change is completed.
  std::string error;
  EXPECT_FALSE(lock_of(m_dir, KHD_LOCK_MODE::shared, &error));
  EXPECT_NE(error.find(path("top.journal") + ": the record of an interrupted change of revision \"top\" does not "
                       "describe the files as they stand (" + path("top.ksf") + " is a directory)"),
            std::string::npos)
      << error;
  fs::remove_all(m_dir / "top.ksf");
  write_all(path("top.ksf"), "settings 1\n");
  EXPECT_TRUE(lock_of(m_dir, KHD_LOCK_MODE::exclusive, &error)) << error;
  EXPECT_EQ(revision_state(m_dir), expected_after);
}

// Fills the queue of this process's watches of its lock files past its length (the system's
// max_queued_events) with events of another file of the directory: what happens to the lock file
// meanwhile can then no longer be told from them, and the check falls back to its change time.
void overflow_lock_watches(const fs::path& dir) {
  const long length = std::stol("0" + read_all("/proc/sys/fs/inotify/max_queued_events"));
  const fs::path a = dir / "flood.a";
  const fs::path b = dir / "flood.b";
  write_all(a.string(), "");
  // Two events (moved from, moved to) a rename.
  for (long events = 0; events <= length; events += 4) {
    ASSERT_EQ(::rename(a.c_str(), b.c_str()), 0);
    ASSERT_EQ(::rename(b.c_str(), a.c_str()), 0);
  }
  fs::remove(a);
}

// A lock file removed, replaced by another file or a link, moved away (and back), or given a second
// name, before the change's files go in place (as a clean-up of "stale" lock files would, letting
// another run lock the revision meanwhile) stops the change: it names the lock file and what became
// of it, and leaves every file as it was. Once its files go in place, the change goes on: no other
// run reads the revision until the record is gone (see below). Its time stamps, mode, owner or
// contents set meanwhile leave its name naming it: the change goes on. Where the watches of the
// file lost track (their queue overflowed), a rename and a time stamp set look alike: both stop the
// change, which then says that the file was changed and how to go on.
TEST_F(Commit, ALockFileTakenAwayBeforeTheFilesGoInPlaceStopsTheChange) {
  const FILE_TREE before = revision_state(m_dir);
  const FILE_TREE expected_after = after();
  const std::string lock = path("top.lock");
  // The revision's files, without what was done to the lock file (its other names, a directory it
  // was moved to).
  const auto state = [&] {
    FILE_TREE tree = revision_state(m_dir);
    std::erase_if(tree, [](const auto& entry) { return entry.first.starts_with("top.lock") || entry.first.starts_with("aside"); });
    return tree;
  };
  const auto set_times = [&](struct timespec atime, struct timespec mtime) {
    const struct timespec times[2] = {atime, mtime};
    ASSERT_EQ(::utimensat(AT_FDCWD, lock.c_str(), times, 0), 0);
  };
  const auto old_times = [&] {
    struct stat st {};
    ::stat(lock.c_str(), &st);
    return st;
  };
  // What a run says that finds its lock file lost, and what it says where its watches lost track.
  const auto lost = [&](const std::string& what) {
    return lock + ": the revision's lock file " + what +
           " while this run held the revision, so another run may have taken it meanwhile: this run saves nothing";
  };
  const std::string changed =
      lock +
      ": the revision's lock file was changed while this run held the revision: its change time moved, which "
      "renaming it or giving it another name (a hard link) does, and so does setting its time stamps, mode or "
      "owner; this run cannot tell which (events that would tell were lost: too many came at once), so another "
      "run may have taken the revision meanwhile: this run saves nothing; run it again, and leave the lock file "
      "alone while a run holds the revision";
  // `says`: what a watched run says (none: the change goes on); `unwatched`: what it says where the
  // watches lost track (none: not tried; a queue filled to overflow takes 8,000 renames).
  const struct {
    const char* what;
    std::function<void()> take_away;
    std::optional<std::string> says;
    std::optional<std::string> unwatched;
  } ways[] = {
      {"removed", [&] { fs::remove(lock); }, lost("was removed"), lost("was removed")},
      {"replaced by a file", [&] { fs::remove(lock); write_all(lock, ""); }, lost("was replaced by another file"), {}},
      {"replaced by a link", [&] { fs::remove(lock); fs::create_symlink("elsewhere.lock", lock); },
       lost("was replaced by a symbolic link"), {}},
      {"moved away", [&] { fs::rename(lock, lock + ".away"); }, lost("was moved away (it has another name now)"), {}},
      {"moved away and back",
       [&] {
         fs::rename(lock, lock + ".away");
         fs::rename(lock + ".away", lock);
       },
       lost("was moved away and back"), changed},
      {"moved to another directory and back",
       [&] {
         fs::create_directories(m_dir / "aside");
         fs::rename(lock, m_dir / "aside" / "top.lock");
         fs::rename(m_dir / "aside" / "top.lock", lock);
       },
       lost("was moved away and back"), {}},
      {"removed and linked back",
       [&] {
         fs::create_hard_link(lock, lock + ".copy");
         fs::remove(lock);
         fs::create_hard_link(lock + ".copy", lock);
         fs::remove(lock + ".copy");
       },
       lost("was removed and then linked back under its name"), {}},
      {"replaced and put back",
       [&] {
         fs::create_hard_link(lock, lock + ".copy");
         write_all(lock + ".other", "");
         fs::rename(lock + ".other", lock);
         fs::rename(lock + ".copy", lock);
       },
       lost("was replaced by another file and then put back"), {}},
      {"given a second name for a while",
       [&] {
         fs::create_hard_link(lock, lock + ".copy");
         fs::remove(lock + ".copy");
       },
       lost("was given a second name (a hard link), since removed,"), changed},
      {"given a second name in another directory",
       [&] {
         fs::create_directories(m_dir / "aside");
         fs::create_hard_link(lock, m_dir / "aside" / "second");
       },
       lost("has been given a second name (a hard link)"), {}},
      {"touched", [&] { set_times({0, UTIME_NOW}, {0, UTIME_NOW}); }, {}, changed},
      {"touched for its access time only", [&] { set_times({0, UTIME_NOW}, {0, UTIME_OMIT}); }, {}, changed},
      {"access time put back (as an archiver does)", [&] { set_times(old_times().st_atim, {0, UTIME_OMIT}); }, {},
       changed},
      {"both times put back", [&] { set_times(old_times().st_atim, old_times().st_mtim); }, {}, {}},
      {"mode set to the one it has", [&] { ASSERT_EQ(::chmod(lock.c_str(), old_times().st_mode & 07777), 0); }, {},
       changed},
      {"owner set to the one it has",
       [&] { ASSERT_EQ(::chown(lock.c_str(), old_times().st_uid, old_times().st_gid), 0); }, {}, changed},
      {"written to", [&] { write_all(lock, "12345\n"); }, {}, {}},
  };
  const auto restore = [&] {
    for (const char* leftover : {"", ".away", ".copy", ".other"}) fs::remove(lock + leftover);
    fs::remove_all(m_dir / "aside");
    for (const auto& [name, bytes] : before) write_all(path(name), bytes);
    fs::remove(m_dir / "db" / "top.2.kdb");
  };
  for (const auto& way : ways) {
    // At every step for the ways a clean-up takes; for the others, at the last step before the check
    // and the first after it.
    const bool every_step = way.what == std::string_view("removed") || way.what == std::string_view("moved away and back") ||
                            std::string_view(way.what).starts_with("replaced by") ||
                            way.what == std::string_view("given a second name for a while");
    for (const char* at : {"written top.2.kdb", "written top.ksf", "recorded", "renamed top.2.kdb", "renamed top.ksf"}) {
      if (!every_step && at != std::string_view("recorded") && at != std::string_view("renamed top.2.kdb")) continue;
      const bool stops = way.says && std::string(at).rfind("renamed", 0) != 0;
      SCOPED_TRACE(std::string(way.what) + " at " + at);
      const SCOPED_OBSERVER observer([&](const std::string& step) {
        if (step == at) way.take_away();
      });
      std::string error;
      EXPECT_EQ(change(m_dir, &error), !stops) << error;
      if (stops) {
        EXPECT_EQ(error, *way.says);
        EXPECT_EQ(state(), before);
      } else {
        EXPECT_EQ(state(), expected_after);
      }
      EXPECT_FALSE(fs::exists(m_dir / "top.journal"));
      restore();
    }
    if (!way.unwatched) continue;
    // With the watches' queue overflowed first.
    SCOPED_TRACE(std::string(way.what) + " once the watches lost track");
    const SCOPED_OBSERVER observer([&](const std::string& step) {
      if (step != "written top.ksf") return;
      overflow_lock_watches(m_dir);
      // Later than the file's last change by the run (a clock tick), as any other run's change is.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      way.take_away();
    });
    std::string error;
    EXPECT_FALSE(change(m_dir, &error));
    EXPECT_EQ(error, *way.unwatched);
    EXPECT_EQ(state(), before);
    restore();
  }
  // Nothing done to the lock file: an overflowed queue alone stops nothing.
  const SCOPED_OBSERVER observer([&](const std::string& step) {
    if (step == "written top.ksf") overflow_lock_watches(m_dir);
  });
  std::string error;
  EXPECT_TRUE(change(m_dir, &error)) << error;
  EXPECT_EQ(state(), expected_after);
}

// Another run that takes the revision through a new lock file while this one's change goes on (its
// lock file was removed): before this run's record is placed, the other run locks, commits its own
// change and reports it; this run then finds its lock gone and saves nothing, so the other run's
// change stands. After the record is placed, the other run waits for the record to go and builds on
// what this run put in place: both changes stand.
TEST_F(Commit, AnotherRunOnANewLockFileNeverLosesAChangeItReported) {
  // The other run, in a process of its own: adds a line to the settings it finds, as one change. With
  // `waits_fd`, it writes a byte there when it begins to wait.
  const auto other_run = [&](int wait_ms, int waits_fd = -1) {
    const pid_t child = ::fork();
    if (child != 0) return child;
    platform::khd_set_commit_observer(nullptr);  // the observer is this test's, not the other run's
    std::string error;
    const auto lock = platform::khd_lock_revision(
        m_dir.string(), "top", KHD_LOCK_MODE::exclusive, std::chrono::milliseconds(wait_ms),
        [waits_fd](const std::string&) {
          if (waits_fd >= 0) (void)!::write(waits_fd, "w", 1);
        },
        &error);
    if (!lock) ::_exit(error.find("another run is committing a change of revision \"top\"") != std::string::npos ? 3 : 2);
    DIR_HANDLE dir;
    if (!platform::open_directory(m_dir.string(), &dir)) ::_exit(4);
    KHD_COMMIT commit(*lock, dir, "top");
    const bool ok = commit.write(dir, ".", "top.ksf", read_all(path("top.ksf")) + "other\n",
                                 KHD_COMMIT_KIND::decides, &error) &&
                    commit.commit(&error);
    ::_exit(ok ? 0 : 5);
  };
  const auto exit_code = [](pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };

  // Before the record: the other run's change is reported and stays; this run's stops.
  {
    int code = -1;
    const SCOPED_OBSERVER observer([&](const std::string& step) {
      if (step != "written top.ksf") return;
      fs::remove(m_dir / "top.lock");
      code = exit_code(other_run(0));
    });
    std::string error;
    EXPECT_FALSE(change(m_dir, &error));
    EXPECT_EQ(code, 0);
    EXPECT_NE(error.find("was replaced by another file"), std::string::npos) << error;
    EXPECT_EQ(read_all(path("top.ksf")), "settings 1\nother\n");
    EXPECT_EQ(read_all(path("db/top.snapshots")), "list 1\n");
  }
  write_all(path("top.ksf"), "settings 1\n");
  // The lock file moved away while the other run commits, and moved back: this run's lock file has
  // its name again, but the other run's change stands and this one's stops.
  {
    int code = -1;
    const SCOPED_OBSERVER observer([&](const std::string& step) {
      if (step != "written top.ksf") return;
      fs::rename(m_dir / "top.lock", m_dir / "top.lock.away");
      code = exit_code(other_run(0));
      fs::remove(m_dir / "top.lock");
      fs::rename(m_dir / "top.lock.away", m_dir / "top.lock");
    });
    std::string error;
    EXPECT_FALSE(change(m_dir, &error));
    EXPECT_EQ(code, 0);
    EXPECT_NE(error.find("top.lock: the revision's lock file was moved away and back while this run held the revision"),
              std::string::npos)
        << error;
    EXPECT_EQ(read_all(path("top.ksf")), "settings 1\nother\n");
    EXPECT_EQ(read_all(path("db/top.snapshots")), "list 1\n");
  }
  write_all(path("top.ksf"), "settings 1\n");
  // After it: a run that does not wait is refused, naming the change under way; one that waits
  // commits after this one, on top of it.
  // This run's change goes on once the waiting run has said that it waits; its wait of minutes is a
  // hang guard.
  {
    int refused = -1;
    pid_t waiting = 0;
    bool waited = false;
    int waits[2];
    ASSERT_EQ(::pipe(waits), 0);
    const SCOPED_OBSERVER observer([&](const std::string& step) {
      if (step != "renamed top.2.kdb") return;
      fs::remove(m_dir / "top.lock");
      refused = exit_code(other_run(0));
      waiting = other_run(5 * 60 * 1000, waits[1]);
      ::close(waits[1]);
      char byte = 0;
      waited = ::read(waits[0], &byte, 1) == 1;
    });
    std::string error;
    EXPECT_TRUE(change(m_dir, &error)) << error;
    ::close(waits[0]);
    EXPECT_TRUE(waited);
    EXPECT_EQ(refused, 3);
    EXPECT_EQ(exit_code(waiting), 0);
    EXPECT_EQ(read_all(path("top.ksf")), "settings 2\nother\n");
    EXPECT_EQ(read_all(path("db/top.snapshots")), "list 1 2\n");
  }
}


// ---- the record's text ----

// A digest as a record writes it, for texts of the tests.
const std::string k_hex_a(64, 'a');
const std::string k_hex_b = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

platform::KHD_FILE_SUM sum(uint64_t size, const std::string& hex) {
  return platform::KHD_FILE_SUM{true, size, hex};
}

// "j:<line>:<column>: what", the column that of `word` in the line's text `row`.
std::string at_word(const std::string& row, size_t line, const std::string& word, const std::string& what) {
  const size_t column = row.find(word);
  return "j:" + std::to_string(line) + ":" + (column == std::string::npos ? "?" : std::to_string(column + 1)) + ": " + what;
}

// The record as written reads back; a reader refuses anything else with its place.
TEST(CommitRecord, TextReadsBackAndEveryFaultIsPlaced) {
  KHD_JOURNAL journal;
  journal.revision = "top";
  journal.files = {
      {"db", ".top.2.kdb.tmp-7-0", "top.2.kdb", KHD_COMMIT_KIND::created, "", sum(10, k_hex_a), {}},
      {"db", ".top.3.kdb.tmp-7-6", "top.3.kdb", KHD_COMMIT_KIND::created, ".top.3.kdb.tmp-7-7", sum(0, k_hex_b),
       sum(5, k_hex_a)},
      {"db", ".top.db_info.tmp-7-1", "top.db_info", KHD_COMMIT_KIND::ahead, ".top.db_info.tmp-7-2", sum(8, k_hex_b),
       sum(7, k_hex_a)},
      {"db", ".top.snapshots.tmp-7-3", "top.snapshots", KHD_COMMIT_KIND::decides, "", sum(9, k_hex_a), sum(7, k_hex_b)},
      {"a/b c", ".o.rcf.tmp-7-4", "o.rcf", KHD_COMMIT_KIND::decides, "", sum(9223372036854775807u, k_hex_a), {}},
      {".", ".top.ksf.tmp-7-5", "top.ksf", KHD_COMMIT_KIND::decides, "", sum(1, k_hex_b), sum(1, k_hex_a)}};
  const std::string text = platform::khd_journal_text(journal);
  EXPECT_EQ(text, "journal_format 2\nrevision \"top\"\n"
                  "file \"db\" \".top.2.kdb.tmp-7-0\" \"top.2.kdb\" created \"\" new 10 " + k_hex_a + " old absent\n"
                  "file \"db\" \".top.3.kdb.tmp-7-6\" \"top.3.kdb\" created \".top.3.kdb.tmp-7-7\" new 0 " + k_hex_b +
                  " old 5 " + k_hex_a + "\n"
                  "file \"db\" \".top.db_info.tmp-7-1\" \"top.db_info\" ahead \".top.db_info.tmp-7-2\" new 8 " + k_hex_b +
                  " old 7 " + k_hex_a + "\n"
                  "file \"db\" \".top.snapshots.tmp-7-3\" \"top.snapshots\" decides new 9 " + k_hex_a + " old 7 " + k_hex_b +
                  "\n"
                  "file \"a/b c\" \".o.rcf.tmp-7-4\" \"o.rcf\" decides new 9223372036854775807 " + k_hex_a + " old absent\n"
                  "file \".\" \".top.ksf.tmp-7-5\" \"top.ksf\" decides new 1 " + k_hex_b + " old 1 " + k_hex_a + "\n"
                  "end 6\n");
  KHD_JOURNAL back;
  std::string error;
  ASSERT_TRUE(platform::khd_parse_journal_text(text, "j", &back, &error)) << error;
  EXPECT_EQ(platform::khd_journal_text(back), text);
  ASSERT_EQ(back.files.size(), 6u);
  EXPECT_EQ(back.files[1].old, sum(5, k_hex_a));
  EXPECT_EQ(back.files[0].old, platform::KHD_FILE_SUM{});
  EXPECT_EQ(back.files[2].kept, ".top.db_info.tmp-7-2");

  const std::string head = "journal_format 2\nrevision top\n";
  const std::string sums = " new 9 " + k_hex_a + " old 7 " + k_hex_b;
  const std::string list = "file db .top.snapshots.tmp-7-3 top.snapshots decides" + sums + "\n";
  const std::string index = "file db .top.db_info.tmp-7-1 top.db_info ahead .top.db_info.tmp-7-2" + sums + "\n";
  const auto files = [&](size_t n) {
    std::string lines = list;
    for (size_t i = 1; i < n; ++i) lines += "file db .top." + std::to_string(i) + ".kdb.tmp-7-" + std::to_string(i) +
                                            " top." + std::to_string(i) + ".kdb created \"\" new 1 " + k_hex_a +
                                            " old absent\n";
    return lines;
  };
  const std::string form =
      "expected \"file <directory> <temporary> <file> <kind> [<second name of the old file>] new <size> <sha256> old "
      "(<size> <sha256> | absent)\"";
  const std::string bad_sum = "expected a size and a SHA-256 digest after \"new\"";
  const std::string bad_old = "expected \"absent\" or a size and a SHA-256 digest after \"old\", and nothing more";
  const auto file_line = [&](const std::string& where, const std::string& name, const std::string& kind,
                             const std::string& kept = "") {
    return "file " + where + " ." + name + ".tmp-7-9 " + name + " " + kind + (kind == "decides" ? "" : " " + kept) +
           " new 1 " + k_hex_a + " old absent\n";
  };
  // The fault placed at the file's name on line 4 (3 for a record of one file).
  const auto at_name = [&](size_t line, const std::string& where, const std::string& name, const std::string& kind,
                           const std::string& what, const std::string& kept = "") {
    const std::string text = file_line(where, name, kind, kept);
    return "j:" + std::to_string(line) + ":" + std::to_string(text.find(" " + name + " ") + 2) + ": \"" +
           (where == "." ? name : where + "/" + name) + "\" cannot be part of a change: " + what;
  };
  const std::string none_of = "it is none of the files a change of revision \"top\" writes";
  const struct {
    std::string text;
    std::string error;  // "" when the text reads
  } rows[] = {
      // The format line.
      {"", "j: empty file: expected \"journal_format 2\""},
      {"journal_format 3\n", at_word("journal_format 3", 1, "3", "unsupported version \"3\" (this build reads 2)")},
      {"journal_format 1\nrevision top\n" + list + "end 1\n",
       at_word("journal_format 1", 1, "1",
               "a record of an older version of this program (format 1), which does not say what the files it names "
               "hold, so no run can tell whether they are still as that change left them: complete the change by "
               "running that version once on the revision")},
      {"journal_format\n", "j:1:1: expected \"journal_format <version>\" first"},
      {"revision top\n", "j:1:1: expected \"journal_format <version>\" first"},
      // The revision.
      {head + "revision top\n", "j:3:1: a second \"revision\" line"},
      {"journal_format 2\nrevision\n", "j:2:1: \"revision\" takes exactly one value"},
      {"journal_format 2\nrevision a/b\n", at_word("revision a/b", 2, "a/b", "\"a/b\" is not a valid revision name")},
      {"journal_format 2\n" + list, "j:2:1: \"file\" before \"revision\""},
      // A file's words.
      {head + "file db .top.snapshots.tmp-7-3 top.snapshots\n", "j:3:1: " + form},
      {head + "file .. .top.snapshots.tmp-7-3 top.snapshots decides" + sums + "\n",
       "j:3:6: \"..\" is no directory below the project directory"},
      {head + "file /db .top.snapshots.tmp-7-3 top.snapshots decides" + sums + "\n",
       "j:3:6: \"/db\" is no directory below the project directory"},
      {head + "file db/ .top.snapshots.tmp-7-3 top.snapshots decides" + sums + "\n",
       "j:3:6: \"db/\" is no directory below the project directory"},
      {head + "file a/./b .top.snapshots.tmp-7-3 top.snapshots decides" + sums + "\n",
       "j:3:6: \"a/./b\" is no directory below the project directory"},
      {head + "file \"\" .top.snapshots.tmp-7-3 top.snapshots decides" + sums + "\n",
       "j:3:6: \"\" is no directory below the project directory"},
      {head + "file db .x.tmp-7-3 ../x decides" + sums + "\n", "j:3:20: \"../x\" is no file name"},
      {head + "file db .top.snapshots.tmp-7-3 top.snapshots made" + sums + "\n",
       "j:3:46: unknown kind \"made\" (expected created, ahead or decides)"},
      {head + "file db .top.ksf.tmp-7-3 top.snapshots decides" + sums + "\n",
       "j:3:9: \".top.ksf.tmp-7-3\" is no temporary of \"top.snapshots\""},
      {head + "file db .top.snapshots.tmp-07-3 top.snapshots decides" + sums + "\n",
       "j:3:9: \".top.snapshots.tmp-07-3\" is no temporary of \"top.snapshots\""},
      // Second names: of the file, of the change's writer, never the temporary; there exactly when an
      // old file is.
      {head + "file db .top.db_info.tmp-7-1 top.db_info ahead .top.ksf.tmp-7-2" + sums + "\n",
       at_word("file db .top.db_info.tmp-7-1 top.db_info ahead .top.ksf.tmp-7-2", 3, ".top.ksf",
               "\".top.ksf.tmp-7-2\" is no second name of \"top.db_info\"")},
      {head + "file db .top.db_info.tmp-7-1 top.db_info ahead .top.db_info.tmp-7-1" + sums + "\n",
       "j:3:48: \".top.db_info.tmp-7-1\" is no second name of \"top.db_info\""},
      {head + "file db .top.db_info.tmp-7-1 top.db_info ahead .top.db_info.tmp-8-2" + sums + "\n",
       "j:3:48: \".top.db_info.tmp-8-2\" is not of the process that wrote the first temporary (7)"},
      {head + list + "file db .top.db_info.tmp-8-1 top.db_info ahead .top.db_info.tmp-8-2" + sums + "\n",
       "j:4:9: \".top.db_info.tmp-8-1\" is not of the process that wrote the first temporary (7)"},
      {head + "file db .top.db_info.tmp-7-1 top.db_info ahead" + sums + "\n",
       "j:3:48: \"new\" is no second name of \"top.db_info\""},
      {head + "file db .top.db_info.tmp-7-1 top.db_info ahead \"\"" + sums + "\n", "j:3:48: an old file needs its second name"},
      {head + list + "file db .top.2.kdb.tmp-7-1 top.2.kdb created .top.2.kdb.tmp-7-2 new 1 " + k_hex_a + " old absent\n",
       at_word("file db .top.2.kdb.tmp-7-1 top.2.kdb created .top.2.kdb.tmp-7-2", 4, ".top.2.kdb.tmp-7-2",
               "a second name of no old file")},
      {head + "file db .top.snapshots.tmp-7-3 top.snapshots decides \"\"" + sums + "\n", "j:3:1: " + form},
      // The descriptions.
      {head + "file db .top.snapshots.tmp-7-3 top.snapshots decides old 7 " + k_hex_b + "\n", "j:3:1: " + form},
      {head + "file db .top.snapshots.tmp-7-3 top.snapshots decides new x " + k_hex_a + " old absent\n",
       "j:3:58: " + bad_sum},
      {head + "file db .top.snapshots.tmp-7-3 top.snapshots decides new -1 " + k_hex_a + " old absent\n",
       "j:3:58: " + bad_sum},
      {head + "file db .top.snapshots.tmp-7-3 top.snapshots decides new 9223372036854775808 " + k_hex_a + " old absent\n",
       "j:3:58: " + bad_sum},
      {head + "file db .top.snapshots.tmp-7-3 top.snapshots decides new 9 " + k_hex_a.substr(1) + " old absent\n",
       "j:3:58: " + bad_sum},
      {head + "file db .top.snapshots.tmp-7-3 top.snapshots decides new 9 " + k_hex_a + "a old absent\n",
       "j:3:58: " + bad_sum},
      {head + "file db .top.snapshots.tmp-7-3 top.snapshots decides new 9 " + std::string(64, 'A') + " old absent\n",
       "j:3:58: " + bad_sum},
      {head + "file db .top.snapshots.tmp-7-3 top.snapshots decides new 9\n", "j:3:58: " + bad_sum},
      {head + "file db .top.snapshots.tmp-7-3 top.snapshots decides new 9 " + k_hex_a + "\n", "j:3:1: " + form},
      {head + "file db .top.snapshots.tmp-7-3 top.snapshots decides new 9 " + k_hex_a + " old\n", "j:3:125: " + bad_old},
      {head + "file db .top.snapshots.tmp-7-3 top.snapshots decides new 9 " + k_hex_a + " old 7\n",
       "j:3:129: " + bad_old},
      {head + "file db .top.snapshots.tmp-7-3 top.snapshots decides new 9 " + k_hex_a + " old absent 7\n",
       "j:3:129: " + bad_old},
      {head + "file db .top.snapshots.tmp-7-3 top.snapshots decides new 9 " + k_hex_a + " old \"absent\"\n",
       "j:3:129: " + bad_old},
      {head + "file db .top.snapshots.tmp-7-3 top.snapshots decides new 9 " + k_hex_a + " old 7 " + k_hex_b + " x\n",
       "j:3:129: " + bad_old},
      // Sizes at the ends of what a file may have.
      {head + "file db .top.snapshots.tmp-7-3 top.snapshots decides new 0 " + k_hex_a + " old 9223372036854775807 " +
           k_hex_b + "\nend 1\n",
       ""},
      // The files: each once, at least one deciding, at most sixteen.
      {head + list + "file db .top.snapshots.tmp-7-4 top.snapshots decides" + sums + "\n",
       "j:4:32: \"top.snapshots\" is given twice"},
      {head + "file db .top.2.kdb.tmp-7-0 top.2.kdb created \"\" new 1 " + k_hex_a + " old absent\nend 1\n",
       "j: no file decides the change"},
      {head + "end 0\n", "j: no file decides the change"},
      {head + files(1) + "end 1\n", ""},
      {head + files(2) + "end 2\n", ""},
      {head + files(16) + "end 16\n", ""},
      {head + files(17) + "end 17\n", "j:19:1: more than 16 files: no change writes so many"},
      {head + list + "end 2\n", "j:4:5: the record holds 1 files, \"end\" says 2"},
      {head + list + "end 0\n", "j:4:5: the record holds 1 files, \"end\" says 0"},
      {head + list + "end\n", "j:4:1: expected \"end <number of files>\""},
      {head + list + "end 1\nend 1\n", "j:5:1: nothing may follow \"end\""},
      {head + list, "j: no \"end\" line: the record is cut short"},
      {head + "files\n", "j:3:1: unknown keyword \"files\""},
      {head + "\"end\" 0\n", "j:3:1: unknown keyword \"end\""},
      {head + index + list + "end 2\n", ""},
      // Only the files a change of the revision writes, each in its part: never the user's files,
      // the project file, the lock, the record, a message file, another revision's or an export.
      {head + list + file_line(".", "sampler_ram_a.mif", "created", "\"\""),
       at_name(4, ".", "sampler_ram_a.mif", "created", none_of, "\"\"")},
      {head + list + file_line(".", "top.kpf", "decides"),
       at_name(4, ".", "top.kpf", "decides", "it is the project file, which no change writes")},
      {head + list + file_line("db", "other.snapshots", "decides"), at_name(4, "db", "other.snapshots", "decides", none_of)},
      {head + list + file_line(".", "other.journal", "created", "\"\""),
       at_name(4, ".", "other.journal", "created", none_of, "\"\"")},
      {head + list + file_line(".", "top.lock", "created", "\"\""),
       at_name(4, ".", "top.lock", "created", "it is the lock of revision \"top\", which no change writes", "\"\"")},
      {head + list + file_line(".", "top.lock", "decides"),
       at_name(4, ".", "top.lock", "decides", "it is the lock of revision \"top\", which no change writes")},
      {head + list + file_line(".", "top.journal", "decides"),
       at_name(4, ".", "top.journal", "decides",
               "it is the record of a change of revision \"top\", which no change writes")},
      {head + list + file_line(".", ".top.ksf.tmp-7-1", "decides"),
       at_name(4, ".", ".top.ksf.tmp-7-1", "decides",
               "it is a temporary of the settings file of revision \"top\", which no change writes")},
      {head + list + file_line(".", "top.netshell.kmsg", "decides"),
       at_name(4, ".", "top.netshell.kmsg", "decides", "it is a message file of revision \"top\", which no change writes")},
      {head + list + file_line("export", "top.kdb", "decides"),
       at_name(4, "export", "top.kdb", "decides",
               "it is the exported design of revision \"top\", which no change writes")},
      {head + list + file_line("db", "top.map.rpt", "decides"),
       at_name(4, "db", "top.map.rpt", "decides", "it is a report of revision \"top\", which no change writes")},
      {head + list + file_line("db/sub", "top.snapshots", "decides"),
       at_name(4, "db/sub", "top.snapshots", "decides", none_of)},
      {head + list + file_line(".", "routes.rcf", "decides") + "end 2\n", ""},
      {head + list + file_line(".", "routes.rcf", "created", "\"\""),
       at_name(4, ".", "routes.rcf", "created",
               "a routing-constraints file goes in place as a \"decides\" file, not \"created\"", "\"\"")},
      {head + list + file_line("db", "routes.rcf", "decides"), at_name(4, "db", "routes.rcf", "decides", none_of)},
      {head + list + file_line(".", "top.rcf", "created", "\"\""),
       at_name(4, ".", "top.rcf", "created", "a change of revision \"top\" writes it as a \"decides\" file, not \"created\"",
               "\"\"")},
      {head + list + file_line("db", "top.0.kdb", "created", "\"\""),
       at_name(4, "db", "top.0.kdb", "created", none_of, "\"\"")},
      {head + list + file_line("db", "top.01.kdb", "created", "\"\""),
       at_name(4, "db", "top.01.kdb", "created", none_of, "\"\"")},
      {head + list + file_line("db", "top.4294967296.kdb", "created", "\"\""),
       at_name(4, "db", "top.4294967296.kdb", "created", none_of, "\"\"")},
      {head + list + file_line("db", "top.4294967295.kdb", "created", "\"\"") + "end 2\n", ""},
      {head + list + file_line("db", "top.1.kdb", "created", "\"\"") + "end 2\n", ""},
      {head + list + file_line("db", "top.1.kdb", "decides"),
       at_name(4, "db", "top.1.kdb", "decides",
               "a change of revision \"top\" writes it as a \"created\" file, not \"decides\"")},
      {head + list + file_line("db", "top.db_info", "created", "\"\""),
       at_name(4, "db", "top.db_info", "created",
               "a change of revision \"top\" writes it as a \"ahead\" file, not \"created\"", "\"\"")},
      {head + file_line("db", "top.snapshots", "created", "\"\""),
       at_name(3, "db", "top.snapshots", "created",
               "a change of revision \"top\" writes it as a \"decides\" file, not \"created\"", "\"\"")},
      {head + list + file_line(".", "top.ksf", "decides") + file_line(".", "top.rcf", "decides") + "end 3\n", ""},
      {head + list + file_line("sub/dir", "routes.rcf", "decides") + "end 2\n", ""},
      {head + list + file_line("sub", "routes.rcf", "created", "\"\""),
       at_name(4, "sub", "routes.rcf", "created",
               "a routing-constraints file goes in place as a \"decides\" file, not \"created\"", "\"\"")},
      {head + list + file_line("sub", "ram.mif", "decides"),
       at_name(4, "sub", "ram.mif", "decides",
               "a change writes no file but a routing-constraints file (\".rcf\") outside the project's own "
               "directories")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    KHD_JOURNAL out;
    std::string why;
    EXPECT_EQ(platform::khd_parse_journal_text(row.text, "j", &out, &why), row.error.empty());
    EXPECT_EQ(why, row.error);
  }
  // The same directory may hold two files, and two directories a file of one name.
  ASSERT_TRUE(platform::khd_parse_journal_text(head + list + file_line("a", "x.rcf", "decides") +
                                                   file_line("a", "y.rcf", "decides") +
                                                   file_line("b", "x.rcf", "decides") + "end 4\n",
                                               "j", &back, &error))
      << error;
  EXPECT_EQ(back.files.size(), 4u);
}

// ---- what the record describes, and what the next run does with it ----

// The record says of each file what its temporary holds and what the file held: the bytes written
// and the old file's bytes, each by size and SHA-256 digest; a file the change takes back keeps its
// old file under a second name, a deciding one does not.
TEST_F(Commit, TheRecordDescribesEachFileAsWrittenAndAsItWas) {
  KHD_JOURNAL recorded;
  {
    const SCOPED_OBSERVER observer([&](const std::string& step) {
      std::string why;
      if (step == "recorded")
        EXPECT_TRUE(platform::khd_parse_journal_text(read_all(path("top.journal")), "j", &recorded, &why)) << why;
    });
    std::string error;
    ASSERT_TRUE(change(m_dir, &error)) << error;
  }
  const auto described = [](const std::string& bytes) {
    return platform::KHD_FILE_SUM{true, bytes.size(), platform::gen_sha256_hex(bytes)};
  };
  const struct {
    const char* where;
    const char* name;
    KHD_COMMIT_KIND kind;
    const char* written;
    const char* old;  // null: none
    bool kept;
  } expected[] = {
      {"db", "top.2.kdb", KHD_COMMIT_KIND::created, "payload 2\n", nullptr, false},
      {"db", "top.db_info", KHD_COMMIT_KIND::ahead, "index 2\n", "index 1\n", true},
      {"db", "top.snapshots", KHD_COMMIT_KIND::decides, "list 1 2\n", "list 1\n", false},
      {".", "top.ksf", KHD_COMMIT_KIND::decides, "settings 2\n", "settings 1\n", false},
  };
  EXPECT_EQ(recorded.revision, "top");
  ASSERT_EQ(recorded.files.size(), std::size(expected));
  for (size_t i = 0; i < recorded.files.size(); ++i) {
    const KHD_JOURNAL::FILE& file = recorded.files[i];
    SCOPED_TRACE(file.name);
    EXPECT_EQ(file.where, expected[i].where);
    EXPECT_EQ(file.name, expected[i].name);
    EXPECT_EQ(file.kind, expected[i].kind);
    EXPECT_EQ(platform::khd_temp_file_writer_of(file.temp, file.name), ::getpid());
    EXPECT_EQ(file.written, described(expected[i].written));
    EXPECT_EQ(file.old, expected[i].old == nullptr ? platform::KHD_FILE_SUM{} : described(expected[i].old));
    EXPECT_EQ(!file.kept.empty(), expected[i].kept);
  }
}

// A file that stands unnamed where a change creates one (a payload under an id the list does not
// hold, left by an interrupted run) is kept under a second name too: a change taken back puts it
// back as it was, by the run itself or by the next run.
TEST_F(Commit, ATakenBackChangePutsBackAFileThatStoodWhereItCreatedOne) {
  write_all(path("db/top.2.kdb"), "a payload nothing lists\n");
  const FILE_TREE before = revision_state(m_dir);
  const std::vector<platform::test::STEP_STATE> killed_at = platform::test::states_at_each_step(m_dir, [&] {
    std::string error;
    EXPECT_TRUE(change(m_dir, &error)) << error;
  });
  for (const platform::test::STEP_STATE& state : killed_at) {
    if (state.step != "renamed top.2.kdb" && state.step != "renamed top.db_info") continue;
    SCOPED_TRACE(state.step);
    bool locked = false;
    std::string error;
    EXPECT_EQ(platform::test::after_next_run(state.tree, "top", KHD_LOCK_MODE::exclusive, &locked, &error), before);
    EXPECT_TRUE(locked) << error;
  }
  // The run's own taking back, when the list cannot be renamed.
  for (const auto& [name, bytes] : before) write_all(path(name), bytes);
  const SCOPED_OBSERVER observer([&](const std::string& step) {
    if (step != "renamed top.db_info") return;
    for (const auto& entry : fs::directory_iterator(m_dir / "db"))
      if (entry.path().filename().string().rfind(".top.snapshots.tmp-", 0) == 0) fs::remove(entry.path());
  });
  std::string error;
  EXPECT_FALSE(change(m_dir, &error));
  EXPECT_EQ(revision_state(m_dir), before);
}

// A change names only files a change of its revision writes, each in its part, and at most sixteen:
// anything else is refused when it is added, naming the file, and leaves nothing behind.
TEST_F(Commit, AChangeTakesOnlyTheFilesAChangeOfTheRevisionWrites) {
  std::string error;
  const auto lock = lock_of(m_dir, KHD_LOCK_MODE::exclusive, &error);
  ASSERT_TRUE(lock) << error;
  DIR_HANDLE dir;
  DIR_HANDLE db;
  ASSERT_TRUE(platform::open_directory(m_dir.string(), &dir) && platform::open_directory_at(dir, "db", &db));
  const FILE_TREE before = platform::test::tree_of(m_dir);
  const struct {
    const DIR_HANDLE* dir;
    const char* where;
    const char* name;
    KHD_COMMIT_KIND kind;
    const char* why;
  } rows[] = {
      {&dir, ".", "top.lock", KHD_COMMIT_KIND::decides, "it is the lock of revision \"top\", which no change writes"},
      {&dir, ".", "top.journal", KHD_COMMIT_KIND::decides,
       "it is the record of a change of revision \"top\", which no change writes"},
      {&dir, ".", "top.kpf", KHD_COMMIT_KIND::decides, "it is the project file, which no change writes"},
      {&dir, ".", "sampler_ram_a.mif", KHD_COMMIT_KIND::created,
       "it is none of the files a change of revision \"top\" writes"},
      {&db, "db", "other.snapshots", KHD_COMMIT_KIND::decides,
       "it is none of the files a change of revision \"top\" writes"},
      {&db, "db", "top.snapshots", KHD_COMMIT_KIND::ahead,
       "a change of revision \"top\" writes it as a \"decides\" file, not \"ahead\""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    KHD_COMMIT commit(*lock, dir, "top");
    EXPECT_FALSE(commit.write(*row.dir, row.where, row.name, "x\n", row.kind, &error));
    EXPECT_EQ(error, row.dir->path_of(row.name) + ": cannot be part of a change of revision \"top\": " + row.why);
    commit.abandon();
    EXPECT_EQ(platform::test::tree_of(m_dir), before);
  }
  // Sixteen files are a change; the seventeenth is refused.
  fs::create_directories(m_dir / "routes");
  DIR_HANDLE routes;
  ASSERT_TRUE(platform::open_directory_at(dir, "routes", &routes));
  KHD_COMMIT commit(*lock, dir, "top");
  for (int i = 0; i < 16; ++i) {
    EXPECT_TRUE(commit.write(routes, "routes", std::to_string(i) + ".rcf", "r\n", KHD_COMMIT_KIND::decides, &error))
        << error;
  }
  EXPECT_FALSE(commit.write(routes, "routes", "16.rcf", "r\n", KHD_COMMIT_KIND::decides, &error));
  EXPECT_EQ(error, routes.path_of("16.rcf") + ": cannot be part of a change of revision \"top\": a change holds at most 16 files");
  EXPECT_TRUE(commit.commit(&error)) << error;
  EXPECT_EQ(read_all(path("routes/15.rcf")), "r\n");
  EXPECT_FALSE(fs::exists(m_dir / "routes" / "16.rcf"));
  EXPECT_EQ(platform::test::tree_of(m_dir / "routes").size(), 16u);
}

// The files a run killed at any step of the change leaves, dealt with by the next run that is itself
// killed at any of its own steps: the run after that finds them as before the change, or as after.
TEST_F(Commit, AKillAtEveryStepOfTheNextRunLeavesTheStateBeforeOrAfter) {
  const FILE_TREE before = revision_state(m_dir);
  const FILE_TREE expected_after = after();
  const std::vector<platform::test::STEP_STATE> killed_at = platform::test::states_at_each_step(m_dir, [&] {
    std::string error;
    EXPECT_TRUE(change(m_dir, &error)) << error;
  });
  const struct {
    const char* step;
    bool after;
    std::vector<std::string> next_run;  // the next run's steps
  } steps[] = {
      {"written top.ksf", false, {}},
      {"recorded", false, {"taken back"}},
      {"renamed top.2.kdb", false, {"taken back top.2.kdb", "taken back"}},
      {"renamed top.db_info", false, {"taken back top.db_info", "taken back top.2.kdb", "taken back"}},
      {"renamed top.snapshots", true, {"renamed top.ksf", "completed"}},
      {"renamed top.ksf", true, {"completed"}},
      {"done", true, {}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    const auto state = std::find_if(killed_at.begin(), killed_at.end(),
                                    [&](const platform::test::STEP_STATE& s) { return s.step == step.step; });
    ASSERT_NE(state, killed_at.end());
    for (const KHD_LOCK_MODE mode : {KHD_LOCK_MODE::exclusive, KHD_LOCK_MODE::shared}) {
      platform::test::SCOPED_TEMP_DIR next("korvan_next_run");
      platform::test::write_tree(next.dir(), state->tree);
      std::string error;
      const std::vector<platform::test::STEP_STATE> next_killed_at = platform::test::states_at_each_step(
          next.dir(), [&] { EXPECT_TRUE(platform::khd_lock_revision(next.dir().string(), "top", mode,
                                                                   std::chrono::milliseconds(0), nullptr, &error))
                                << error; });
      std::vector<std::string> names;
      for (const platform::test::STEP_STATE& s : next_killed_at) {
        names.push_back(s.step);
        SCOPED_TRACE("then killed at " + s.step);
        bool locked = false;
        EXPECT_EQ(platform::test::after_next_run(s.tree, "top", KHD_LOCK_MODE::shared, &locked, &error),
                  step.after ? expected_after : before);
        EXPECT_TRUE(locked) << error;
      }
      EXPECT_EQ(names, step.next_run);
      EXPECT_EQ(revision_state(next.dir()), step.after ? expected_after : before);
      EXPECT_FALSE(fs::exists(next.dir() / "top.journal"));
      // The record's temporaries and second names go with it (their writer, this test, lives on).
      if (!step.next_run.empty()) {
        for (const auto& [name, bytes] : platform::test::tree_of(next.dir()))
          EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
      }
    }
  }
}

// A change killed with its record in place: its writer has ended, so every temporary it made is one
// the first exclusive hold removes as stale, but not while the record names it: the next changing
// run completes or takes back the change from them.
TEST_F(Commit, TheTemporariesOfAnEndedWriterStayForItsRecord) {
  const FILE_TREE before = revision_state(m_dir);
  const FILE_TREE expected_after = after();
  const std::vector<platform::test::STEP_STATE> killed_at = platform::test::states_at_each_step(m_dir, [&] {
    std::string error;
    EXPECT_TRUE(change(m_dir, &error)) << error;
  });
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  const std::string was = "-" + std::to_string(::getpid()) + "-";
  const std::string now = "-" + std::to_string(ended) + "-";
  const auto of_ended = [&](std::string text) {
    for (size_t at; (at = text.find(".tmp" + was)) != std::string::npos;) text.replace(at + 4, was.size(), now);
    return text;
  };
  for (const auto& row : {std::pair<std::string, bool>{"renamed top.2.kdb", false}, {"renamed top.snapshots", true}}) {
    const std::string& step = row.first;
    const bool after = row.second;
    SCOPED_TRACE(step);
    const auto state = std::find_if(killed_at.begin(), killed_at.end(),
                                    [&](const platform::test::STEP_STATE& s) { return s.step == step; });
    ASSERT_NE(state, killed_at.end());
    FILE_TREE tree;
    for (const auto& [name, bytes] : state->tree) tree[of_ended(name)] = name == "top.journal" ? of_ended(bytes) : bytes;
    platform::test::SCOPED_TEMP_DIR next("korvan_next_run");
    platform::test::write_tree(next.dir(), tree);
    std::string error;
    EXPECT_TRUE(lock_of(next.dir(), KHD_LOCK_MODE::exclusive, &error)) << error;
    EXPECT_EQ(revision_state(next.dir()), after ? expected_after : before);
    for (const auto& [name, bytes] : platform::test::tree_of(next.dir())) EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
  }
}

// The lock file removed while the next run deals with a record (another run may then take the
// revision through a new one): the run finishes with the record, but does not hand the revision to
// its caller, and names the lock file.
TEST_F(Commit, ALockFileRemovedWhileTheNextRunDealsWithARecordIsNotHandedOut) {
  const std::vector<platform::test::STEP_STATE> killed_at = platform::test::states_at_each_step(m_dir, [&] {
    std::string error;
    EXPECT_TRUE(change(m_dir, &error)) << error;
  });
  for (const char* step : {"renamed top.2.kdb", "renamed top.snapshots"}) {
    SCOPED_TRACE(step);
    const auto state = std::find_if(killed_at.begin(), killed_at.end(),
                                    [&](const platform::test::STEP_STATE& s) { return s.step == step; });
    ASSERT_NE(state, killed_at.end());
    for (const KHD_LOCK_MODE mode : {KHD_LOCK_MODE::exclusive, KHD_LOCK_MODE::shared}) {
      platform::test::SCOPED_TEMP_DIR next("korvan_next_run");
      platform::test::write_tree(next.dir(), state->tree);
      const SCOPED_OBSERVER observer([&](const std::string& at) {
        if (at == "taken back" || at == "completed") fs::remove(next.dir() / "top.lock");
      });
      std::string error;
      EXPECT_FALSE(lock_of(next.dir(), mode, &error));
      EXPECT_EQ(error.rfind(next.path("top.lock") + ": the revision's lock file ", 0), 0u) << error;
      EXPECT_FALSE(fs::exists(next.dir() / "top.journal"));
    }
  }
}

// Files changed after a change was interrupted, as a backup restored or an edit by hand leaves them:
// a record that does not describe them as some step of the change (or of a run dealing with its
// record) left them changes nothing; every run, reading or changing, is refused, naming the record,
// the file and what to do. Done so, the files are used as they stand.
TEST_F(Commit, ARecordThatDoesNotDescribeTheFilesAsTheyStandChangesNothing) {
  const std::vector<platform::test::STEP_STATE> killed_at = platform::test::states_at_each_step(m_dir, [&] {
    std::string error;
    EXPECT_TRUE(change(m_dir, &error)) << error;
  });
  const auto state_at = [&](const std::string& step) {
    for (const platform::test::STEP_STATE& s : killed_at)
      if (s.step == step) return s.tree;
    ADD_FAILURE() << step;
    return FILE_TREE{};
  };
  // The name in `tree` that starts with `prefix` (a temporary or a second name).
  const auto named = [](const FILE_TREE& tree, const std::string& prefix) {
    for (const auto& [name, bytes] : tree)
      if (name.rfind(prefix, 0) == 0) return name;
    return std::string("?");
  };
  const std::string record = "top.journal";
  const std::string neither = "is neither the file the change replaces nor the one it puts in place";
  const std::string not_replaced = "is not the file the change replaces, though the change did not put it in place";
  const struct {
    const char* what;
    const char* step;  // where the change stopped
    std::function<void(FILE_TREE*)> change;
    std::string file;  // the file the message names, or the start of a temporary's name
    std::string says;  // what the message says of it
  } rows[] = {
      // The list and the settings not yet in place, the payload and the index in place.
      {"the list changed by hand", "renamed top.db_info",
       [](FILE_TREE* t) { (*t)["db/top.snapshots"] = "list 1 edited\n"; }, "db/top.snapshots", not_replaced},
      {"the list's temporary changed in place", "renamed top.db_info",
       [&](FILE_TREE* t) { (*t)[named(*t, "db/.top.snapshots.tmp-")] = "list 1 3\n"; }, "db/.top.snapshots.tmp-",
       "does not hold what the change wrote"},
      {"the list's temporary cut short", "renamed top.db_info",
       [&](FILE_TREE* t) { (*t)[named(*t, "db/.top.snapshots.tmp-")] = "list 1"; }, "db/.top.snapshots.tmp-",
       "does not hold what the change wrote"},
      {"the index in place changed by hand", "renamed top.db_info",
       [](FILE_TREE* t) { (*t)["db/top.db_info"] = "index 3\n"; }, "db/top.db_info", neither},
      {"the old index changed under its second name", "renamed top.db_info",
       [&](FILE_TREE* t) { (*t)[named(*t, "db/.top.db_info.tmp-")] = "index 0\n"; }, "db/.top.db_info.tmp-",
       "is not the old file the change keeps"},
      {"the old index's second name removed", "renamed top.db_info",
       [&](FILE_TREE* t) { t->erase(named(*t, "db/.top.db_info.tmp-")); }, "db/.top.db_info.tmp-",
       "is not the old file the change keeps"},
      {"db/ restored from a backup that holds snapshots 1 and 2", "renamed top.db_info",
       [](FILE_TREE* t) {
         (*t)["db/top.snapshots"] = "list 1 2\n";
         (*t)["db/top.2.kdb"] = "payload 2 of the backup\n";
         (*t)["db/top.db_info"] = "index 2\n";
       },
       "db/top.2.kdb", neither},
      {"the payload in place is a directory", "renamed top.db_info",
       [](FILE_TREE* t) { (*t)["db/top.2.kdb"] = "directory"; }, "db/top.2.kdb", "is a directory"},
      {"the payload in place is a link", "renamed top.db_info",
       [](FILE_TREE* t) { (*t)["db/top.2.kdb"] = "link to top.1.kdb"; }, "db/top.2.kdb", "is a symbolic link"},
      {"the payload in place is a FIFO", "renamed top.db_info",
       [](FILE_TREE* t) { (*t)["db/top.2.kdb"] = "special"; }, "db/top.2.kdb", "is not a regular file"},
      {"the payload not yet in place, a file of its name put there", "recorded",
       [](FILE_TREE* t) { (*t)["db/top.2.kdb"] = "payload 2\n"; }, "db/top.2.kdb", not_replaced},
      // The list in place, the settings not yet.
      {"the settings changed by hand since", "renamed top.snapshots",
       [](FILE_TREE* t) { (*t)["top.ksf"] = "settings 1 edited\n"; }, "top.ksf", not_replaced},
      {"the settings' temporary gone, the settings as before", "renamed top.snapshots",
       [&](FILE_TREE* t) { t->erase(named(*t, ".top.ksf.tmp-")); }, "top.ksf", neither},
      {"the list in place changed by hand", "renamed top.snapshots",
       [](FILE_TREE* t) { (*t)["db/top.snapshots"] = "list 1 2 3\n"; }, "db/top.snapshots", neither},
      // Files in an order no step leaves.
      {"the list put in place before the index", "renamed top.2.kdb",
       [&](FILE_TREE* t) {
         (*t)["db/top.snapshots"] = (*t)[named(*t, "db/.top.snapshots.tmp-")];
         t->erase(named(*t, "db/.top.snapshots.tmp-"));
       },
       "db/top.snapshots", "is in place, " + path("db/top.db_info") + " before it not yet in place, which no step of a change leaves"},
      {"the payload taken back, the index left in place", "renamed top.db_info",
       [&](FILE_TREE* t) { t->erase("db/top.2.kdb"); }, "db/top.db_info",
       "is in place, " + path("db/top.2.kdb") + " before it taken back, which no step of a change leaves"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    platform::test::SCOPED_TEMP_DIR project("korvan_restored");
    const FILE_TREE stopped = state_at(row.step);
    FILE_TREE tree = stopped;
    row.change(&tree);
    platform::test::write_tree(project.dir(), tree);
    // A "special" entry is a FIFO here, which no run may wait on.
    for (const auto& [name, entry] : tree) {
      if (entry != "special") continue;
      fs::remove(project.dir() / name);
      ASSERT_EQ(::mkfifo((project.dir() / name).c_str(), 0644), 0);
    }
    const FILE_TREE as_they_stand = revision_state(project.dir());
    const std::string record_path = project.path(record);
    const std::string file = row.file.ends_with("tmp-") ? named(stopped, row.file) : row.file;
    std::string says = row.says;
    // The messages name files of this project, not of the one the change ran in.
    for (size_t at; (at = says.find(m_dir.string() + "/")) != std::string::npos;)
      says.replace(at, m_dir.string().size(), project.dir().string());
    for (const KHD_LOCK_MODE mode : {KHD_LOCK_MODE::shared, KHD_LOCK_MODE::exclusive}) {
      std::string error;
      EXPECT_FALSE(lock_of(project.dir(), mode, &error));
      EXPECT_EQ(error.rfind(record_path + ": the record of an interrupted change of revision \"top\" does not describe "
                            "the files as they stand (" + project.path(file) + " " + says + ")",
                            0),
                0u)
          << error;
      EXPECT_TRUE(error.ends_with("; nothing was changed; to use the revision with its files as they stand, remove " +
                                  record_path + " and run again"))
          << error;
      FILE_TREE now = platform::test::tree_of(project.dir());
      now.erase("top.lock");
      FILE_TREE was = tree;
      was.erase("top.lock");
      EXPECT_EQ(now, was);
    }
    // As the message says: the record removed, the files as they stand are the revision's.
    fs::remove(project.dir() / record);
    std::string error;
    EXPECT_TRUE(lock_of(project.dir(), KHD_LOCK_MODE::exclusive, &error)) << error;
    FILE_TREE then = as_they_stand;
    then.erase(record);
    EXPECT_EQ(revision_state(project.dir()), then);
  }
}

// The bytes this process has read so far (the system's count), or 0 where it does not keep one.
uint64_t bytes_read() {
  std::istringstream io(read_all("/proc/self/io"));
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

// Records no run follows: each stops every run, reading or changing, naming the record and what to
// do, and changes nothing. A record larger than any change writes is refused without reading it
// whole; one of the largest size is read.
TEST_F(Commit, ARecordTheNextRunCannotFollowStopsItAndChangesNothing) {
  write_all(path(".top.ksf.tmp-99999999-0"), "settings 2\n");
  const std::string record = path("top.journal");
  const std::string advice = "; to use the revision with its files as they stand, remove " + record + " and run again";
  const std::string settings_line = "file . .top.ksf.tmp-99999999-0 top.ksf decides new 11 " +
                                    platform::gen_sha256_hex("settings 2\n") + " old 11 " +
                                    platform::gen_sha256_hex("settings 1\n") + "\n";
  const std::string good = "journal_format 2\nrevision top\n" + settings_line + "end 1\n";
  // A good record padded with a comment line to `size` bytes.
  const auto padded = [&](size_t size) {
    std::string text = good + "#";
    text.append(size - text.size() - 1, 'x');
    return text + "\n";
  };
  const auto many = [&](size_t files) {
    std::string text = "journal_format 2\nrevision top\n";
    for (size_t i = 0; i < files; ++i)
      text += "file routes .r" + std::to_string(i) + ".rcf.tmp-99999999-" + std::to_string(i) + " r" + std::to_string(i) +
              ".rcf decides new 1 " + k_hex_a + " old absent\n";
    return text + "end " + std::to_string(files) + "\n";
  };
  const struct {
    const char* what;
    std::function<void()> make;
    std::string says;
    bool bounded = false;  // read no further than a record's bound
  } rows[] = {
      {"cut short", [&] { write_all(record, "journal_format 2\nrevision top\n"); },
       record + ": the record of an interrupted change cannot be followed, and the revision cannot be used until it is "
                "dealt with: " + record + ": no \"end\" line: the record is cut short; nothing was changed" + advice},
      {"an older program's", [&] { write_all(record, "journal_format 1\nrevision top\nfile . .top.ksf.tmp-99999999-0 top.ksf decides\nend 1\n"); },
       record + ": the record of an interrupted change cannot be followed, and the revision cannot be used until it is "
                "dealt with: " + record + ":1:16: a record of an older version of this program (format 1), which does "
                "not say what the files it names hold, so no run can tell whether they are still as that change left "
                "them: complete the change by running that version once on the revision; nothing was changed" + advice},
      {"of another revision", [&] { write_all(record, "journal_format 2\nrevision other\nend 0\n"); },
       record + ": the record of an interrupted change cannot be followed, and the revision cannot be used until it is "
                "dealt with: " + record + ": no file decides the change; nothing was changed" + advice},
      {"of another revision, whole",
       [&] {
         write_all(record, "journal_format 2\nrevision other\nfile . .other.ksf.tmp-99999999-0 other.ksf decides new 1 " +
                               k_hex_a + " old absent\nend 1\n");
       },
       record + ": the record is of revision \"other\", not \"top\"; nothing was changed" + advice},
      {"a link",
       [&] {
         write_all(path("elsewhere"), good);
         fs::create_symlink("elsewhere", record);
       },
       record + ": cannot open the record of an interrupted change: it is a symbolic link" + advice},
      {"a directory", [&] { fs::create_directory(record); },
       record + ": the record of an interrupted change is not a regular file" + advice},
      {"naming a directory through a link",
       [&] {
         write_all(record, "journal_format 2\nrevision top\nfile sub .x.rcf.tmp-99999999-0 x.rcf decides new 1 " + k_hex_a +
                               " old absent\nend 1\n");
         fs::create_directory_symlink(m_dir / "db", m_dir / "sub");
       },
       record + ": cannot complete the interrupted change: " + path("sub") +
           ": a symbolic link, which is never written through; nothing was changed" + advice},
      {"of seventeen files", [&] { write_all(record, many(17)); },
       record + ": the record of an interrupted change cannot be followed, and the revision cannot be used until it is "
                "dealt with: " + record + ":19:1: more than 16 files: no change writes so many; nothing was changed" +
           advice},
      {"of 20,000 files", [&] { write_all(record, many(20000)); },
       record + ": the record of an interrupted change holds more than the 131072 bytes any change writes, so no change "
                "of this program wrote it; nothing was changed" + advice,
       true},
      {"of 256 MiB",
       [&] {
         write_all(record, good);
         fs::resize_file(record, uint64_t{256} << 20);
       },
       record + ": the record of an interrupted change holds more than the 131072 bytes any change writes, so no change "
                "of this program wrote it; nothing was changed" + advice,
       true},
      {"one byte past the bound", [&] { write_all(record, padded(131073)); },
       record + ": the record of an interrupted change holds more than the 131072 bytes any change writes, so no change "
                "of this program wrote it; nothing was changed" + advice,
       true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    row.make();
    FILE_TREE before = platform::test::tree_of(m_dir);
    before.erase("top.lock");
    // A run that would wait for a change under way does not wait for a record it cannot follow.
    for (const KHD_LOCK_MODE mode : {KHD_LOCK_MODE::exclusive, KHD_LOCK_MODE::shared}) {
      std::string error;
      const uint64_t read_before = bytes_read();
      EXPECT_FALSE(lock_of(m_dir, mode, &error, mode == KHD_LOCK_MODE::shared ? 5 * 60 * 1000 : 0));
      if (row.bounded && read_before != 0) EXPECT_LT(bytes_read() - read_before, uint64_t{1} << 20);
      EXPECT_EQ(error, row.says);
    }
    FILE_TREE now = platform::test::tree_of(m_dir);
    now.erase("top.lock");
    EXPECT_EQ(now, before);
    fs::remove_all(record);
    fs::remove(m_dir / "sub");
    fs::remove(m_dir / "elsewhere");
  }
  // A good one of the largest size is followed: its deciding file is not in place yet, so the change
  // is taken back.
  write_all(record, padded(131072));
  std::string error;
  EXPECT_TRUE(lock_of(m_dir, KHD_LOCK_MODE::exclusive, &error)) << error;
  EXPECT_EQ(read_all(path("top.ksf")), "settings 1\n");
  EXPECT_FALSE(fs::exists(path(".top.ksf.tmp-99999999-0")));
  EXPECT_FALSE(fs::exists(record));
}

// A record naming a file that no change of the revision writes (the user's memory file, the project
// file, another revision's list or record, the lock file itself), as a file the change created and
// has in place: taking the change back would remove it. No run follows it, reading or changing: the
// file stays, the lock file is the one there was, and nothing else changes.
TEST_F(Commit, ARecordNamingAFileNoChangeWritesChangesNothing) {
  write_all(path("top.lock"), "");
  const auto lock_inode = [&] {
    struct stat st {};
    ::stat(path("top.lock").c_str(), &st);
    return st.st_ino;
  };
  const ino_t lock_was = lock_inode();
  write_all(path(".top.snapshots.tmp-99999999-0"), "list 1 2\n");
  const std::string none_of = "it is none of the files a change of revision \"top\" writes";
  const struct {
    const char* where;
    const char* name;
    KHD_COMMIT_KIND kind;
    std::string why;
  } rows[] = {
      {".", "sampler_ram_a.mif", KHD_COMMIT_KIND::created, none_of},
      {".", "top.kpf", KHD_COMMIT_KIND::created, "it is the project file, which no change writes"},
      {"db", "other.snapshots", KHD_COMMIT_KIND::created, none_of},
      {".", "other.journal", KHD_COMMIT_KIND::created, none_of},
      {".", "top.lock", KHD_COMMIT_KIND::created, "it is the lock of revision \"top\", which no change writes"},
      {".", "top.lock", KHD_COMMIT_KIND::decides, "it is the lock of revision \"top\", which no change writes"},
      {".", "top.netshell.kmsg", KHD_COMMIT_KIND::ahead,
       "it is a message file of revision \"top\", which no change writes"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.where) + "/" + row.name);
    const fs::path file = (std::string(row.where) == "." ? m_dir : m_dir / row.where) / row.name;
    const std::string bytes = std::string(row.name) == "top.lock" ? "" : std::string("the user's ") + row.name + "\n";
    if (std::string(row.name) != "top.lock") write_all(file.string(), bytes);
    KHD_JOURNAL journal;
    journal.revision = "top";
    journal.files = {{"db", ".top.snapshots.tmp-99999999-0", "top.snapshots", KHD_COMMIT_KIND::decides, "",
                      platform::khd_file_sum("list 1 2\n"), platform::khd_file_sum("list 1\n")},
                     {row.where, "." + std::string(row.name) + ".tmp-99999999-1", row.name, row.kind, "",
                      platform::khd_file_sum(bytes), {}}};
    // Kept where it would go in place: the file named is as a change would have put it.
    journal.files[1].kind = row.kind;
    write_all(path("top.journal"), platform::khd_journal_text(journal));
    const FILE_TREE before = platform::test::tree_of(m_dir);
    for (const KHD_LOCK_MODE mode : {KHD_LOCK_MODE::shared, KHD_LOCK_MODE::exclusive}) {
      std::string error;
      EXPECT_FALSE(lock_of(m_dir, mode, &error));
      EXPECT_NE(error.find("\" cannot be part of a change: " + row.why + "; nothing was changed"), std::string::npos)
          << error;
      EXPECT_EQ(error.rfind(path("top.journal") + ": ", 0), 0u) << error;
      FILE_TREE now = platform::test::tree_of(m_dir);
      now["top.lock"] = before.at("top.lock");  // written by a changing run's hold, emptied by its end
      EXPECT_EQ(now, before);
      EXPECT_EQ(lock_inode(), lock_was);
    }
    fs::remove(m_dir / "top.journal");
  }
}

// A routing-constraints file a user named in the project directory goes in place with a change, but
// never one of another revision of the project (its settings or lock file beside it): a change
// refuses to write it, and a record naming it, its change in place, changes nothing.
TEST_F(Commit, AnotherRevisionsRoutingConstraintsFileIsNoPartOfAChange) {
  for (const char* beside : {"", "other.ksf", "other.lock"}) {
    SCOPED_TRACE(*beside == '\0' ? "no other revision" : beside);
    platform::test::SCOPED_TEMP_DIR project("korvan_other_rcf");
    fs::create_directories(project.dir() / "db");
    write_all(project.path("db/top.snapshots"), "list 1\n");
    write_all(project.path("other.rcf"), "routes of other\n");
    if (*beside != '\0') write_all(project.path(beside), "");
    std::string error;
    {
      const auto lock = lock_of(project.dir(), KHD_LOCK_MODE::exclusive, &error);
      ASSERT_TRUE(lock) << error;
      DIR_HANDLE dir;
      ASSERT_TRUE(platform::open_directory(project.dir().string(), &dir));
      KHD_COMMIT commit(*lock, dir, "top");
      const bool written = commit.write(dir, ".", "other.rcf", "routes of top\n", KHD_COMMIT_KIND::decides, &error);
      EXPECT_EQ(written, *beside == '\0');
      if (!written) {
        EXPECT_EQ(error, project.path("other.rcf") +
                             ": cannot be part of a change of revision \"top\": it is the routing-constraints file of "
                             "another revision");
      }
      commit.abandon();
    }
    // A record of a change that put it in place, its list not yet.
    write_all(project.path("other.rcf"), "routes of top\n");
    write_all(project.path("db/.top.snapshots.tmp-99999999-0"), "list 1 2\n");
    KHD_JOURNAL journal;
    journal.revision = "top";
    journal.files = {{".", ".other.rcf.tmp-99999999-1", "other.rcf", KHD_COMMIT_KIND::decides, "",
                      platform::khd_file_sum("routes of top\n"), platform::khd_file_sum("routes of other\n")},
                     {"db", ".top.snapshots.tmp-99999999-0", "top.snapshots", KHD_COMMIT_KIND::decides, "",
                      platform::khd_file_sum("list 1 2\n"), platform::khd_file_sum("list 1\n")}};
    write_all(project.path("top.journal"), platform::khd_journal_text(journal));
    FILE_TREE before = platform::test::tree_of(project.dir());
    const bool followed = lock_of(project.dir(), KHD_LOCK_MODE::shared, &error) != nullptr;
    EXPECT_EQ(followed, *beside == '\0') << error;
    if (followed) {
      EXPECT_EQ(read_all(project.path("db/top.snapshots")), "list 1 2\n");
      EXPECT_FALSE(fs::exists(project.dir() / "top.journal"));
    } else {
      EXPECT_EQ(error, project.path("top.journal") + ": the record names " + project.path("other.rcf") +
                           ", the routing-constraints file of another revision, which no change of revision \"top\" "
                           "writes; nothing was changed; to use the revision with its files as they stand, remove " +
                           project.path("top.journal") + " and run again");
      FILE_TREE now = platform::test::tree_of(project.dir());
      now["top.lock"] = before["top.lock"];
      EXPECT_EQ(now, before);
    }
  }
}

// ---- runs that cannot write, or read, the project directory ----

// What a child process did: its exit code and the text it handed back.
struct CHILD_RUN {
  int code = -1;
  std::string text;
};

// Runs `step` in a child process as a user whom permission bits stop: user 65534 when this process
// is root, else this user.
CHILD_RUN as_unprivileged(const std::function<int(std::string*)>& step) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                             ::setresuid(65534, 65534, 65534) != 0))
      ::_exit(125);
    std::string text;
    const int code = step(&text);
    (void)!::write(pipe_fds[1], text.data(), text.size());
    ::_exit(code);
  }
  ::close(pipe_fds[1]);
  CHILD_RUN run;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) run.text.append(buffer, static_cast<size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A change interrupted with its payload and index in place, and a run that cannot write where the
// record's files are: the project directory (where the record is), or db/ alone. Reading or
// changing, it refuses the revision before it changes anything, saying where it cannot write.
TEST_F(Commit, ARunThatCannotWriteWhereTheRecordsFilesAreRefusesBeforeItChangesAnything) {
  const std::vector<platform::test::STEP_STATE> killed_at = platform::test::states_at_each_step(m_dir, [&] {
    std::string error;
    EXPECT_TRUE(change(m_dir, &error)) << error;
  });
  const auto state = std::find_if(killed_at.begin(), killed_at.end(),
                                  [](const platform::test::STEP_STATE& s) { return s.step == "renamed top.db_info"; });
  ASSERT_NE(state, killed_at.end());
  const bool root = ::geteuid() == 0;
  const struct {
    const char* what;
    fs::perms project;
    fs::perms db;
    const char* where;  // the directory the message names ("" for the project directory)
  } rows[] = {
      {"the project directory", root ? fs::perms(0755) : fs::perms(0555), fs::perms(0777), ""},
      {"db/", fs::perms(0777), root ? fs::perms(0755) : fs::perms(0555), "db"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    platform::test::SCOPED_TEMP_DIR project("korvan_unwritable");
    platform::test::write_tree(project.dir(), state->tree);
    fs::permissions(project.dir() / "db", row.db);
    fs::permissions(project.dir(), row.project);
    const FILE_TREE before = platform::test::tree_of(project.dir());
    for (const KHD_LOCK_MODE mode : {KHD_LOCK_MODE::shared, KHD_LOCK_MODE::exclusive}) {
      const CHILD_RUN run = as_unprivileged([&](std::string* error) {
        return lock_of(project.dir(), mode, error) ? 0 : 1;
      });
      ASSERT_NE(run.code, 125) << "cannot become another user";
      EXPECT_EQ(run.code, 1);
      const std::string record = project.path("top.journal");
      EXPECT_EQ(run.text,
                std::string(*row.where == '\0' ? record + ": a change of revision \"top\" was interrupted, and this run "
                                                          "cannot complete it or take it back: it cannot write in the "
                                                          "project directory (Permission denied)"
                                               : record + ": a change of revision \"top\" was interrupted, and this run "
                                                          "cannot complete it or take it back: it cannot write in " +
                                                     project.path(row.where) + " (Permission denied)") +
                    "; nothing was changed. Run the program once on the revision as a user who can write there");
      FILE_TREE now = platform::test::tree_of(project.dir());
      now["top.lock"] = before.at("top.lock");
      EXPECT_EQ(now, before);
    }
    fs::permissions(project.dir(), fs::perms::owner_all, fs::perm_options::add);
    fs::permissions(project.dir() / "db", fs::perms::owner_all, fs::perm_options::add);
  }
}

// A project directory made unreadable after the revision was locked: the run says that it cannot
// look in the directory, not that a record cannot be opened (there may be none).
TEST_F(Commit, AProjectDirectoryThatCannotBeReadIsNamedAsSuch) {
  if (::geteuid() == 0) ASSERT_EQ(::chown(m_dir.c_str(), 65534, 65534), 0);
  for (const bool with_record : {false, true}) {
    SCOPED_TRACE(with_record ? "with a record" : "without one");
    if (with_record) write_all(path("top.journal"), "journal_format 2\n");
    const CHILD_RUN run = as_unprivileged([&](std::string* error) {
      DIR_HANDLE dir;
      if (!platform::open_directory(m_dir.string(), &dir, error)) return 2;
      const auto lock = KHD_REVISION_LOCK::acquire(dir, "top", KHD_LOCK_MODE::exclusive, std::chrono::milliseconds(0),
                                                   nullptr, error);
      if (!lock) return 3;
      if (::chmod(m_dir.c_str(), 0) != 0) return 4;
      return platform::khd_complete_commit(dir, "top", error) ? 0 : 1;
    });
    fs::permissions(m_dir, fs::perms::owner_all);
    ASSERT_NE(run.code, 125) << "cannot become another user";
    EXPECT_EQ(run.code, 1) << run.text;
    EXPECT_EQ(run.text, m_dir.string() +
                            ": cannot look in the project directory for the record of an interrupted change of revision "
                            "\"top\": Permission denied; nothing of the revision was read or changed");
    EXPECT_EQ(fs::exists(m_dir / "top.journal"), with_record);
  }
}

}  // namespace
