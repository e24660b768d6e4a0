// A change of several files of a revision as one: the commit record's text and what a reader refuses
// in it, what a run killed at each step leaves and what the next run (reading or changing) makes of
// it, a change that fails half-way, a lock file taken away or replaced at each step, and another run
// that takes the revision meanwhile.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/dir_handle.h"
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
  return KHD_REVISION_LOCK::acquire(project.string(), "top", mode, std::chrono::milliseconds(wait_ms), nullptr,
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
                         ", and the next run that locks revision \"top\" puts the rest in place"),
              std::string::npos)
        << error;
    EXPECT_TRUE(m_left);
    EXPECT_TRUE(fs::exists(m_dir / "top.journal"));
  }
  // While the way is blocked the next run cannot complete it and says so; once it is clear, it does.
  std::string error;
  EXPECT_FALSE(lock_of(m_dir, KHD_LOCK_MODE::shared, &error));
  EXPECT_NE(error.find(path("top.journal") + ": cannot complete the interrupted change: cannot replace \"" +
                       path("top.ksf") + "\""),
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
    const auto lock = KHD_REVISION_LOCK::acquire(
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

// The record as written reads back; a reader refuses anything else with its place, and a run that
// finds such a record (or one it cannot follow) refuses the revision, naming it, and changes nothing.
TEST(CommitRecord, TextReadsBackAndEveryFaultIsPlaced) {
  KHD_JOURNAL journal;
  journal.revision = "top \"fast\"";
  journal.files = {{"db", ".top.2.kdb.tmp-7-0", "top.2.kdb", KHD_COMMIT_KIND::created, ""},
                   {"db", ".top.db_info.tmp-7-1", "top.db_info", KHD_COMMIT_KIND::ahead, ".top.db_info.tmp-7-2"},
                   {"db", ".top.snapshots.tmp-7-3", "top.snapshots", KHD_COMMIT_KIND::decides, ""},
                   {"a/b c", ".o.rcf.tmp-7-4", "o.rcf", KHD_COMMIT_KIND::decides, ""},
                   {".", ".new.ksf.tmp-7-5", "new.ksf", KHD_COMMIT_KIND::ahead, ""}};
  const std::string text = platform::khd_journal_text(journal);
  EXPECT_EQ(text,
            "journal_format 1\nrevision \"top \\\"fast\\\"\"\n"
            "file \"db\" \".top.2.kdb.tmp-7-0\" \"top.2.kdb\" created\n"
            "file \"db\" \".top.db_info.tmp-7-1\" \"top.db_info\" ahead \".top.db_info.tmp-7-2\"\n"
            "file \"db\" \".top.snapshots.tmp-7-3\" \"top.snapshots\" decides\n"
            "file \"a/b c\" \".o.rcf.tmp-7-4\" \"o.rcf\" decides\n"
            "file \".\" \".new.ksf.tmp-7-5\" \"new.ksf\" ahead \"\"\n"
            "end 5\n");
  KHD_JOURNAL back;
  std::string error;
  ASSERT_TRUE(platform::khd_parse_journal_text(text, "j", &back, &error)) << error;
  EXPECT_EQ(platform::khd_journal_text(back), text);

  const std::string head = "journal_format 1\nrevision top\n";
  const std::string list = "file db .top.snapshots.tmp-7-3 top.snapshots decides\n";
  const struct {
    std::string text;
    std::string error;
  } faults[] = {
      {"", "j: empty file: expected \"journal_format 1\""},
      {"journal_format 2\n", "j:1:16: unsupported version \"2\" (this build reads 1)"},
      {"journal_format\n", "j:1:1: expected \"journal_format <version>\" first"},
      {"revision top\n", "j:1:1: expected \"journal_format <version>\" first"},
      {head + "revision top\n", "j:3:1: a second \"revision\" line"},
      {"journal_format 1\nrevision\n", "j:2:1: \"revision\" takes exactly one value"},
      {"journal_format 1\nrevision a/b\n", "j:2:10: \"a/b\" is not a valid revision name"},
      {"journal_format 1\n" + list, "j:2:1: \"file\" before \"revision\""},
      {head + "file db .top.snapshots.tmp-7-3 top.snapshots\n",
       "j:3:1: expected \"file <directory> <temporary> <file> <kind>\""},
      {head + "file .. .top.snapshots.tmp-7-3 top.snapshots decides\n",
       "j:3:6: \"..\" is no directory below the project directory"},
      {head + "file /db .top.snapshots.tmp-7-3 top.snapshots decides\n",
       "j:3:6: \"/db\" is no directory below the project directory"},
      {head + "file db/ .top.snapshots.tmp-7-3 top.snapshots decides\n",
       "j:3:6: \"db/\" is no directory below the project directory"},
      {head + "file a/./b .top.snapshots.tmp-7-3 top.snapshots decides\n",
       "j:3:6: \"a/./b\" is no directory below the project directory"},
      {head + "file \"\" .top.snapshots.tmp-7-3 top.snapshots decides\n",
       "j:3:6: \"\" is no directory below the project directory"},
      {head + "file db .x.tmp-7-3 ../x decides\n", "j:3:20: \"../x\" is no file name"},
      {head + "file db .top.ksf.tmp-7-3 top.snapshots decides\n",
       "j:3:9: \".top.ksf.tmp-7-3\" is no temporary of \"top.snapshots\""},
      {head + "file db .top.snapshots.tmp-07-3 top.snapshots decides\n",
       "j:3:9: \".top.snapshots.tmp-07-3\" is no temporary of \"top.snapshots\""},
      {head + "file db .top.snapshots.tmp-7-3 top.snapshots made\n",
       "j:3:46: unknown kind \"made\" (expected created, ahead or decides)"},
      {head + "file db .top.db_info.tmp-7-1 top.db_info ahead\n",
       "j:3:1: an \"ahead\" file needs the second name of its old file (\"\": none)"},
      {head + list.substr(0, list.size() - 1) + " .top.snapshots.tmp-7-4\n", "j:3:1: \"decides\" takes no more words"},
      {head + "file db .top.db_info.tmp-7-1 top.db_info ahead .top.ksf.tmp-7-2\n",
       "j:3:48: \".top.ksf.tmp-7-2\" is no second name of \"top.db_info\""},
      {head + "file db .top.db_info.tmp-7-1 top.db_info ahead .top.db_info.tmp-7-1\n",
       "j:3:48: \".top.db_info.tmp-7-1\" is no second name of \"top.db_info\""},
      {head + list + "file db .top.snapshots.tmp-7-4 top.snapshots decides\n",
       "j:4:32: \"top.snapshots\" is given twice"},
      {head + list + "end 2\n", "j:4:5: the record holds 1 files, \"end\" says 2"},
      {head + list + "end 0\n", "j:4:5: the record holds 1 files, \"end\" says 0"},
      {head + list + "end\n", "j:4:1: expected \"end <number of files>\""},
      {head + list + "end 1\nend 1\n", "j:5:1: nothing may follow \"end\""},
      {head + list, "j: no \"end\" line: the record is cut short"},
      {head + "file db .top.2.kdb.tmp-7-0 top.2.kdb created\nend 1\n", "j: no file decides the change"},
      {head + "files\n", "j:3:1: unknown keyword \"files\""},
      {head + "\"end\" 0\n", "j:3:1: unknown keyword \"end\""},
  };
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.text);
    KHD_JOURNAL out;
    std::string why;
    EXPECT_FALSE(platform::khd_parse_journal_text(fault.text, "j", &out, &why));
    EXPECT_EQ(why, fault.error);
  }
  // The same directory may hold two files, and two directories a file of one name.
  ASSERT_TRUE(platform::khd_parse_journal_text(
      head + list + "file a .top.snapshots.tmp-7-4 top.snapshots decides\nfile db .x.tmp-7-5 x created\nend 3\n", "j",
      &back, &error))
      << error;
  EXPECT_EQ(back.files.size(), 3u);
}

TEST_F(Commit, ARecordTheNextRunCannotFollowStopsItAndChangesNothing) {
  write_all(path(".top.ksf.tmp-99999999-0"), "settings 2\n");
  const std::string record = path("top.journal");
  const std::string good = "journal_format 1\nrevision top\nfile . .top.ksf.tmp-99999999-0 top.ksf decides\nend 1\n";
  const struct {
    std::function<void()> make;
    std::string says;
  } rows[] = {
      {[&] { write_all(record, "journal_format 1\nrevision top\n"); },
       record + ": the record of an interrupted change cannot be read, and the revision cannot be used until it is "
                "dealt with: " + record + ": no \"end\" line: the record is cut short"},
      {[&] { write_all(record, "journal_format 1\nrevision other\nfile . .top.ksf.tmp-99999999-0 top.ksf decides\nend 1\n"); },
       record + ": the record is of revision \"other\", not \"top\""},
      {[&] {
         write_all(path("elsewhere"), good);
         fs::create_symlink("elsewhere", record);
       },
       record + ": cannot open the record of an interrupted change: it is a symbolic link"},
      {[&] {
         write_all(record, "journal_format 1\nrevision top\nfile sub .x.tmp-99999999-0 x decides\nend 1\n");
         fs::create_directory_symlink(m_dir / "db", m_dir / "sub");
       },
       record + ": cannot complete the interrupted change: " + path("sub") + ": a symbolic link, which is never written through"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.says);
    row.make();
    const FILE_TREE before = platform::test::tree_of(m_dir);
    for (const KHD_LOCK_MODE mode : {KHD_LOCK_MODE::exclusive, KHD_LOCK_MODE::shared}) {
      std::string error;
      EXPECT_FALSE(lock_of(m_dir, mode, &error));
      EXPECT_EQ(error, row.says);
    }
    FILE_TREE now = platform::test::tree_of(m_dir);
    now.erase("top.lock");
    FILE_TREE was = before;
    was.erase("top.lock");
    EXPECT_EQ(now, was);
    fs::remove(record);
    fs::remove(m_dir / "sub");
  }
  // A good one is followed: its deciding file is not in place yet, so the change is taken back.
  write_all(record, good);
  std::string error;
  EXPECT_TRUE(lock_of(m_dir, KHD_LOCK_MODE::exclusive, &error)) << error;
  EXPECT_EQ(read_all(path("top.ksf")), "settings 1\n");
  EXPECT_FALSE(fs::exists(path(".top.ksf.tmp-99999999-0")));
  EXPECT_FALSE(fs::exists(record));
}

}  // namespace
