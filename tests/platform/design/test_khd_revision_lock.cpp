// The revision lock: counting within one process, refusal and bounded wait while another process
// holds it, release when that process is killed, commits under the lock, and the removal of the
// temporary files of ended writers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/cfg_switches.h"
#include "platform/base/dir_handle.h"
#include "platform/design/khd_revision_lock.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using platform::KHD_LOCK_MODE;
using platform::KHD_REVISION_LOCK;
using platform::test::LOCK_HOLDER_PROCESS;
using platform::test::read_all;
using platform::test::write_all;

// A pid that named a process which has ended (a child that exited and was reaped).
pid_t ended_pid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

class RevisionLock : public testing::Test {
 protected:
  void SetUp() override {
    m_dir = m_temp.dir();
    fs::create_directories(m_dir / "db");
  }
  // A test may take the write permission away; the directory must stay removable.
  void TearDown() override { fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add); }
  std::unique_ptr<KHD_REVISION_LOCK> take(KHD_LOCK_MODE mode, int wait_ms = 0, std::string* error = nullptr,
                                          std::vector<std::string>* notices = nullptr, bool* busy = nullptr) {
    std::string ignored;
    return KHD_REVISION_LOCK::acquire(
        m_dir.string(), "top", mode, std::chrono::milliseconds(wait_ms),
        [notices](const std::string& text) {
          if (notices != nullptr) notices->push_back(text);
        },
        error != nullptr ? error : &ignored, busy);
  }
  std::string lock_path() const { return (m_dir / "top.lock").string(); }

  platform::test::SCOPED_TEMP_DIR m_temp{"korvan_revlock"};
  fs::path m_dir;
};

TEST_F(RevisionLock, HoldsAreCountedWithinTheProcess) {
  EXPECT_EQ(KHD_REVISION_LOCK::lock_path(m_dir.string(), "top"), lock_path());
  EXPECT_FALSE(KHD_REVISION_LOCK::holds_exclusive(m_dir.string(), "top"));
  {
    auto outer = take(KHD_LOCK_MODE::exclusive);
    ASSERT_TRUE(outer);
    EXPECT_TRUE(KHD_REVISION_LOCK::holds_exclusive(m_dir.string(), "top"));
    EXPECT_EQ(read_all(lock_path()), std::to_string(::getpid()) + "\n");
    {
      // Under an exclusive hold, both kinds are granted at once and giving them back keeps the lock.
      auto inner = take(KHD_LOCK_MODE::exclusive);
      auto reader = take(KHD_LOCK_MODE::shared);
      ASSERT_TRUE(inner);
      ASSERT_TRUE(reader);
    }
    EXPECT_TRUE(KHD_REVISION_LOCK::holds_exclusive(m_dir.string(), "top"));
    // Another revision of the project has its own lock.
    auto other = KHD_REVISION_LOCK::acquire(m_dir.string(), "other", KHD_LOCK_MODE::exclusive,
                                            std::chrono::milliseconds(0), nullptr, nullptr);
    EXPECT_TRUE(other);
  }
  EXPECT_FALSE(KHD_REVISION_LOCK::holds_exclusive(m_dir.string(), "top"));
  EXPECT_EQ(read_all(lock_path()), "");

  // A shared hold is not turned into an exclusive one (that would give it up first).
  auto reader = take(KHD_LOCK_MODE::shared);
  ASSERT_TRUE(reader);
  std::string error;
  bool busy = false;
  EXPECT_FALSE(take(KHD_LOCK_MODE::exclusive, 0, &error, nullptr, &busy));
  EXPECT_NE(error.find("for reading only"), std::string::npos) << error;
  EXPECT_TRUE(busy);
  EXPECT_TRUE(take(KHD_LOCK_MODE::shared));
}

TEST_F(RevisionLock, AnotherProcessMakesUsWaitThenRefusesUntilItIsKilled) {
  LOCK_HOLDER_PROCESS holder(lock_path());
  ASSERT_GT(holder.pid(), 0);
  const std::string who = "process " + std::to_string(holder.pid());
  for (KHD_LOCK_MODE mode : {KHD_LOCK_MODE::exclusive, KHD_LOCK_MODE::shared}) {
    // No wait: refused at once, naming the file and the holder, without a notice.
    std::string error;
    std::vector<std::string> notices;
    bool busy = false;
    EXPECT_FALSE(take(mode, 0, &error, &notices, &busy));
    EXPECT_TRUE(busy) << "waiting longer may help";
    EXPECT_NE(error.find(lock_path()), std::string::npos) << error;
    EXPECT_NE(error.find(who), std::string::npos) << error;
    EXPECT_TRUE(notices.empty());
    // A bounded wait: one notice naming the holder, then the refusal says how long it waited.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(take(mode, 300, &error, &notices));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(who), std::string::npos) << notices[0];
    EXPECT_NE(error.find("gave up after waiting"), std::string::npos) << error;
  }
  // The kernel releases the lock of a killed holder; its pid left in the file decides nothing.
  holder.end();
  EXPECT_TRUE(take(KHD_LOCK_MODE::exclusive));
}

// Reading runs are named as a writer is: by the system's table of locks, since none writes its id.
TEST_F(RevisionLock, ReadersThatHoldTheLockAreNamedByTheirProcesses) {
  LOCK_HOLDER_PROCESS first(lock_path(), true);
  ASSERT_GT(first.pid(), 0);
  EXPECT_EQ(read_all(lock_path()), "");
  std::string error;
  std::vector<std::string> notices;
  EXPECT_FALSE(take(KHD_LOCK_MODE::exclusive, 0, &error));
  EXPECT_NE(error.find("is in use by another program (process " + std::to_string(first.pid()) + ")"),
            std::string::npos)
      << error;
  LOCK_HOLDER_PROCESS second(lock_path(), true);
  ASSERT_GT(second.pid(), 0);
  EXPECT_FALSE(take(KHD_LOCK_MODE::exclusive, 50, &error, &notices));
  // In the order of their ids.
  const int low = std::min(first.pid(), second.pid());
  const int high = std::max(first.pid(), second.pid());
  const std::string both =
      "2 other programs (processes " + std::to_string(low) + ", " + std::to_string(high) + ")";
  EXPECT_NE(error.find("is in use by " + both), std::string::npos) << error;
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find(both), std::string::npos) << notices[0];
  // A reader goes along with them.
  EXPECT_TRUE(take(KHD_LOCK_MODE::shared));
}

// The lines of the system's table of locks that name holders of one file: flock locks of that
// device and inode, held (not waited for), by another process than the caller's.
TEST(RevisionLockHolders, TheTableOfLocksNamesTheHoldersOfTheFile) {
  struct CASE {
    const char* title;
    std::string table;
    std::vector<long> holders;
  };
  const CASE cases[] = {
      {"a writer", "1: FLOCK  ADVISORY  WRITE 1234 fe:00:5678 0 EOF\n", {1234}},
      {"two readers and a waiter",
       "1: FLOCK  ADVISORY  READ 11 fe:00:5678 0 EOF\n1: -> FLOCK  ADVISORY  WRITE 12 fe:00:5678 0 EOF\n"
       "2: FLOCK  ADVISORY  READ 13 fe:00:5678 0 EOF\n",
       {11, 13}},
      {"another inode", "1: FLOCK  ADVISORY  WRITE 1234 fe:00:5679 0 EOF\n", {}},
      {"another major device", "1: FLOCK  ADVISORY  WRITE 1234 fd:00:5678 0 EOF\n", {}},
      {"another minor device", "1: FLOCK  ADVISORY  WRITE 1234 fe:01:5678 0 EOF\n", {}},
      {"a record lock", "1: POSIX  ADVISORY  WRITE 1234 fe:00:5678 0 EOF\n", {}},
      {"an open-file lock", "1: OFDLCK ADVISORY  READ -1 fe:00:5678 0 EOF\n", {}},
      {"the caller itself", "1: FLOCK  ADVISORY  READ 99 fe:00:5678 0 EOF\n", {}},
      {"a process of another namespace", "1: FLOCK  ADVISORY  READ 0 fe:00:5678 0 EOF\n", {}},
      {"an id with a leading zero", "1: FLOCK  ADVISORY  READ 05 fe:00:5678 0 EOF\n", {}},
      {"one process twice",
       "1: FLOCK  ADVISORY  READ 7 fe:00:5678 0 EOF\n2: FLOCK  ADVISORY  READ 7 fe:00:5678 0 EOF",
       {7}},
      {"no newline at the end", "1: FLOCK  ADVISORY  WRITE 8 fe:00:5678 0 EOF", {8}},
      {"short and odd lines",
       "1: FLOCK\n\nFLOCK ADVISORY WRITE 5 fe:00:5678\n1: FLOCK ADVISORY WRITE x fe:00:5678 0 EOF\n"
       "1: FLOCK ADVISORY WRITE 6 fe:00 0 EOF\n1: FLOCK ADVISORY WRITE 6 fe:0g:5678 0 EOF\n",
       {}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(platform::khd_flock_holders(c.table, 0xfe, 0, 5678, 99), c.holders);
  }
  // Without the table, the lock file's text: the id a writer wrote, else none.
  const struct {
    const char* text;
    long pid;
  } files[] = {{"4321\n", 4321},
               {"4321", 4321},
               {"", 0},
               {"\n", 0},
               {"0\n", 0},
               {"x1\n", 0},
               {"2147483647\n", 2147483647},
               {"2147483648\n", 0}};
  for (const auto& file : files) EXPECT_EQ(platform::khd_lock_holder_pid(file.text), file.pid) << file.text;
  // Devices with numbers of several digits, written in hexadecimal.
  EXPECT_EQ(platform::khd_flock_holders("1: FLOCK ADVISORY WRITE 3 103:1a:42 0 EOF\n", 0x103, 0x1a, 42, 99),
            std::vector<long>{3});
}

// The holder is killed once the wait has begun (at its notice), however long the waiter took to get
// there. The wait's bound of minutes is a hang guard: a wait that missed the holder's end meets it.
TEST_F(RevisionLock, WaitingEndsAsSoonAsTheHolderEnds) {
  LOCK_HOLDER_PROCESS holder(lock_path());
  ASSERT_GT(holder.pid(), 0);
  constexpr std::chrono::minutes k_hang_guard(5);
  std::vector<std::string> notices;
  std::string error;
  const auto start = std::chrono::steady_clock::now();
  const auto lock = KHD_REVISION_LOCK::acquire(
      m_dir.string(), "top", KHD_LOCK_MODE::exclusive, k_hang_guard,
      [&](const std::string& text) {
        notices.push_back(text);
        ::kill(holder.pid(), SIGKILL);
      },
      &error);
  EXPECT_TRUE(lock) << error;
  EXPECT_LT(std::chrono::steady_clock::now() - start, k_hang_guard);
  EXPECT_EQ(notices.size(), 1u);
}

TEST_F(RevisionLock, ExclusiveHoldRemovesTemporaryFilesOfEndedWritersOfThisRevision) {
  const std::string dead = std::to_string(ended_pid());
  const std::string alive = std::to_string(::getppid());
  struct CASE {
    std::string file;
    bool removed;
  };
  const CASE cases[] = {
      {".top.ksf.tmp-" + dead + "-0", true},
      {".top.rcf.tmp-" + dead + "-3", true},
      {"db/.top.snapshots.tmp-" + dead + "-1", true},
      {"db/.top.db_info.tmp-" + dead + "-2", true},
      {"db/.top.12.kdb.tmp-" + dead + "-7", true},
      // A run's message file, written last.
      {".top.netshell.kmsg.tmp-" + dead + "-0", true},
      {".top.netshell.kmsg.tmp-" + alive + "-0", false},
      {".top.a.b.kmsg.tmp-" + dead + "-0", false},
      {".top..kmsg.tmp-" + dead + "-0", false},
      {".other.netshell.kmsg.tmp-" + dead + "-0", false},
      // What an export run killed while writing leaves.
      {"export/.top.kdb.tmp-" + dead + "-0", true},
      {"export/.top.kmeta.tmp-" + dead + "-1", true},
      {"export/.core_stage0.kblk.tmp-" + dead + "-2", true},
      {"export/.core_stage0.kblk.tmp-" + alive + "-2", false},
      {"export/.other.kdb.tmp-" + dead + "-0", false},
      {"export/.notes.txt.tmp-" + dead + "-0", false},
      // A writer that still runs, another revision's files, and names of another form stay.
      {"db/.top.12.kdb.tmp-" + alive + "-7", false},
      {"db/.top.x.kdb.tmp-" + dead + "-7", false},
      {".other.ksf.tmp-" + dead + "-0", false},
      {".top.b.ksf.tmp-" + dead + "-0", false},
      {".top.ksf.tmp-" + dead, false},
      {".top.ksf.tmp-" + dead + "-", false},
      {"top.ksf.tmp-" + dead + "-0", false},
      {".top.kpf.tmp-" + dead + "-0", false},
      {"db/.top.12.kdb.tmp-0" + dead + "-7", false},
  };
  fs::create_directories(m_dir / "export");
  for (const CASE& c : cases) write_all((m_dir / c.file).string(), "partial");
  {
    // A shared hold removes nothing: someone may be writing.
    auto reader = take(KHD_LOCK_MODE::shared);
    ASSERT_TRUE(reader);
    for (const CASE& c : cases) EXPECT_TRUE(fs::exists(m_dir / c.file)) << c.file;
  }
  auto writer = take(KHD_LOCK_MODE::exclusive);
  ASSERT_TRUE(writer);
  for (const CASE& c : cases) EXPECT_EQ(fs::exists(m_dir / c.file), !c.removed) << c.file;
}

// Nothing is written through a link in the project, so no writer of ours left anything behind a
// database or export directory that is a link: what stands there under our temporary names is left.
TEST_F(RevisionLock, TemporaryFilesBehindALinkedDatabaseOrExportDirectoryStay) {
  const std::string dead = std::to_string(ended_pid());
  platform::test::SCOPED_TEMP_DIR outside("lock_outside");
  for (const char* dir : {"db", "export"}) {
    fs::create_directories(outside.dir() / dir);
    fs::remove_all(m_dir / dir);
    fs::create_directory_symlink(outside.dir() / dir, m_dir / dir);
  }
  const std::string files[] = {"db/.top.snapshots.tmp-" + dead + "-1", "export/.top.kdb.tmp-" + dead + "-0",
                               "export/.core_stage0.kblk.tmp-" + dead + "-2"};
  for (const std::string& file : files) write_all((outside.dir() / file).string(), "someone else's");
  write_all((m_dir / (".top.ksf.tmp-" + dead + "-0")).string(), "partial");
  auto writer = take(KHD_LOCK_MODE::exclusive);
  ASSERT_TRUE(writer);
  for (const std::string& file : files) EXPECT_TRUE(fs::exists(outside.dir() / file)) << file;
  EXPECT_FALSE(fs::exists(m_dir / (".top.ksf.tmp-" + dead + "-0")));
}

// A file of a name the user chose (a routing-constraints file anywhere) is no file of the revision:
// its writer removes what ended writers of that one file left beside it, and nothing else.
TEST_F(RevisionLock, TemporaryFilesOfOneTargetOfEndedWritersAreRemoved) {
  const std::string dead = std::to_string(ended_pid());
  const std::string alive = std::to_string(::getppid());
  const fs::path out = m_dir / "elsewhere";
  fs::create_directories(out);
  const struct {
    std::string file;
    bool removed;
  } cases[] = {
      {".routes.rcf.tmp-" + dead + "-0", true},
      {".routes.rcf.tmp-" + dead + "-12", true},
      {".routes.rcf.tmp-" + alive + "-0", false},
      {".routes.rcf.tmp-" + std::to_string(::getpid()) + "-0", false},
      {".other.rcf.tmp-" + dead + "-0", false},
      {".routes.rcf.tmp-" + dead, false},
      {"routes.rcf.tmp-" + dead + "-0", false},
      {".routes.rcf.old", false},
      {"routes.rcf", false},
  };
  for (const auto& c : cases) write_all((out / c.file).string(), "partial");
  std::vector<std::string> expected;
  for (const auto& c : cases)
    if (c.removed) expected.push_back((out / c.file).string());
  std::vector<std::string> removed = platform::khd_remove_ended_writers_temp_files((out / "routes.rcf").string());
  std::sort(removed.begin(), removed.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(removed, expected);
  for (const auto& c : cases) EXPECT_EQ(fs::exists(out / c.file), !c.removed) << c.file;
  // A directory that does not exist has nothing to remove.
  EXPECT_TRUE(platform::khd_remove_ended_writers_temp_files((m_dir / "none" / "routes.rcf").string()).empty());
}

// The holder truncates the lock file and writes its pid into it: a link in its place (planted in a
// shared project directory, or left by a copy) must not turn that on the file it points to, and
// anything but a regular file is refused with a reason rather than used or waited on.
TEST_F(RevisionLock, ALinkOrNonFileInPlaceOfTheLockFileIsRefusedAndLeftAlone) {
  const fs::path victim = m_dir / "victim.txt";
  write_all(victim.string(), "precious\n");
  fs::create_symlink(victim, lock_path());
  for (const KHD_LOCK_MODE mode : {KHD_LOCK_MODE::exclusive, KHD_LOCK_MODE::shared}) {
    std::string error;
    EXPECT_FALSE(take(mode, 0, &error));
    EXPECT_EQ(error, lock_path() + ": cannot open the revision's lock file: it is a symbolic link");
  }
  EXPECT_EQ(read_all(victim.string()), "precious\n");
  // A dangling link is not followed to make a file either.
  fs::remove(lock_path());
  fs::create_symlink(m_dir / "made_by_lock", lock_path());
  EXPECT_FALSE(take(KHD_LOCK_MODE::exclusive));
  EXPECT_FALSE(fs::exists(m_dir / "made_by_lock"));

  fs::remove(lock_path());
  ASSERT_EQ(::mkfifo(lock_path().c_str(), 0644), 0);
  for (const KHD_LOCK_MODE mode : {KHD_LOCK_MODE::exclusive, KHD_LOCK_MODE::shared}) {
    std::string error;
    EXPECT_FALSE(take(mode, 0, &error));
    EXPECT_EQ(error, lock_path() + ": cannot use the revision's lock file: it is not a regular file");
  }
  fs::remove(lock_path());
  fs::create_directory(lock_path());
  std::string error;
  EXPECT_FALSE(take(KHD_LOCK_MODE::exclusive, 0, &error));
  EXPECT_NE(error.find(lock_path() + ": cannot open the revision's lock file: Is a directory"), std::string::npos)
      << error;
}

// A hard link in place of the lock file shares its bytes with a file outside the project: the
// holder's pid must not reach them. A change is refused naming the lock file before it writes; a
// read, which writes nothing, takes it; once the second name is gone the change locks as usual.
TEST_F(RevisionLock, AHardLinkedLockFileIsNotWrittenInPlace) {
  const fs::path victim = m_dir / "elsewhere" / "victim.txt";
  fs::create_directories(victim.parent_path());
  write_all(victim.string(), "precious\n");
  fs::create_hard_link(victim, lock_path());
  std::string error;
  bool busy = true;
  // A refusal keeps no descriptor of the file open (a session refused again and again runs out).
  const auto open_descriptors = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
  };
  const auto descriptors_before = open_descriptors();
  EXPECT_FALSE(take(KHD_LOCK_MODE::exclusive, 0, &error, nullptr, &busy));
  EXPECT_EQ(open_descriptors(), descriptors_before);
  EXPECT_FALSE(busy) << "waiting does not help";
  EXPECT_EQ(error, lock_path() +
                       ": cannot use the revision's lock file: it has 2 names (hard links), and a run that "
                       "changes the revision writes into it; remove this name while no program uses the "
                       "revision, and the next run makes a lock file of its own");
  EXPECT_FALSE(KHD_REVISION_LOCK::holds_exclusive(m_dir.string(), "top"));
  {
    auto reader = take(KHD_LOCK_MODE::shared);
    EXPECT_TRUE(reader);
    // Under the shared hold a change is still refused, and giving the hold back writes nothing.
    EXPECT_FALSE(take(KHD_LOCK_MODE::exclusive));
  }
  EXPECT_EQ(read_all(victim.string()), "precious\n");
  EXPECT_EQ(fs::hard_link_count(victim), 2u);

  fs::remove(lock_path());
  {
    auto writer = take(KHD_LOCK_MODE::exclusive);
    ASSERT_TRUE(writer);
    EXPECT_EQ(read_all(lock_path()), std::to_string(::getpid()) + "\n");
  }
  EXPECT_EQ(read_all(victim.string()), "precious\n");
}

// What a hold makes of the events its watches queue (inotify(7)), in the order this kernel queues
// them for what users do: a change of attributes through the name reaches the directory's watch (with
// the name) and then the file's; a change of the link count, the file's alone.
TEST(RevisionLockEvents, TheEventsTellWhatBecameOfTheLockFile) {
  struct EVENT {
    bool on_file;
    uint32_t mask;
    const char* name;
  };
  const EVENT through_name{false, IN_ATTRIB, "top.lock"};
  const EVENT on_file{true, IN_ATTRIB, ""};
  const EVENT moved{true, IN_MOVE_SELF, ""};
  const auto in_dir = [](uint32_t mask, const char* name) { return EVENT{false, mask, name}; };
  const struct {
    const char* what;
    std::vector<EVENT> events;
    uint32_t name_event;
    bool other_name;
    bool unseen;
    int through_name;
  } cases[] = {
      {"nothing", {}, 0, false, false, 0},
      {"touched", {through_name, on_file}, 0, false, false, 0},
      {"touched twice", {through_name, on_file, through_name, on_file}, 0, false, false, 0},
      {"touched, the file's event still to come", {through_name}, 0, false, false, 1},
      {"touched twice, the file's events still to come", {through_name, through_name}, 0, false, false, 2},
      {"a second name made in another directory", {on_file}, 0, true, false, 0},
      {"a second name made and removed beside it",
       {on_file, in_dir(IN_CREATE, "copy"), on_file, in_dir(IN_DELETE, "copy")}, 0, true, false, 0},
      {"a second name made, then touched", {on_file, through_name, on_file}, 0, true, false, 0},
      {"touched, then a second name made", {through_name, on_file, on_file}, 0, true, false, 0},
      {"another file of the directory touched", {in_dir(IN_ATTRIB, "top.lock.bak")}, 0, false, false, 0},
      {"another file's name made, removed and moved",
       {in_dir(IN_CREATE, "top.loc"), in_dir(IN_DELETE, "top.lockx"), in_dir(IN_MOVED_FROM, "xtop.lock")}, 0, false,
       false, 0},
      {"a second name renamed", {moved}, 0, true, false, 0},
      {"moved away and back",
       {in_dir(IN_MOVED_FROM, "top.lock"), in_dir(IN_MOVED_TO, "away"), moved, in_dir(IN_MOVED_FROM, "away"),
        in_dir(IN_MOVED_TO, "top.lock"), moved},
       IN_MOVED_FROM, true, false, 0},
      {"removed", {on_file, in_dir(IN_DELETE, "top.lock")}, IN_DELETE, true, false, 0},
      {"removed and made anew",
       {on_file, in_dir(IN_DELETE, "top.lock"), in_dir(IN_CREATE, "top.lock"), in_dir(IN_ATTRIB, "top.lock")},
       IN_DELETE, true, false, 1},
      {"replaced by a file moved onto its name",
       {in_dir(IN_CREATE, "o"), in_dir(IN_MOVED_FROM, "o"), in_dir(IN_MOVED_TO, "top.lock"), on_file}, IN_MOVED_TO,
       true, false, 0},
      {"made anew first", {in_dir(IN_CREATE, "top.lock"), in_dir(IN_DELETE, "top.lock")}, IN_CREATE, false, false, 0},
      {"events lost", {in_dir(IN_Q_OVERFLOW, "")}, 0, false, true, 0},
      {"a watch ended", {EVENT{true, IN_IGNORED, ""}}, 0, false, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::KHD_LOCK_EVENTS seen;
    for (const EVENT& event : c.events) platform::khd_lock_event(&seen, event.on_file, event.mask, event.name, "top.lock");
    EXPECT_EQ(seen.name_event, c.name_event);
    EXPECT_EQ(seen.other_name, c.other_name);
    EXPECT_EQ(seen.unseen, c.unseen);
    EXPECT_EQ(seen.through_name, c.through_name);
  }
  // The count of changes through the name waiting for their twin stops at its largest value.
  platform::KHD_LOCK_EVENTS seen;
  seen.through_name = INT_MAX;
  platform::khd_lock_event(&seen, false, IN_ATTRIB, "top.lock", "top.lock");
  EXPECT_EQ(seen.through_name, INT_MAX);
  platform::khd_lock_event(&seen, true, IN_ATTRIB, "", "top.lock");
  EXPECT_EQ(seen.through_name, INT_MAX - 1);
  EXPECT_FALSE(seen.other_name);
}

// A reading run's hold is lost as a changing run's is when its lock file's name stops naming the
// file for a while: another run could take the revision meanwhile. A second name does not lose it
// (a copy of the project made of hard links), nor do time stamps set on the file.
TEST_F(RevisionLock, AReadersHoldIsLostWhenTheNameStopsNamingItsFile) {
  const struct {
    const char* what;
    std::function<void()> action;
    const char* says;  // null: still held
  } cases[] = {
      {"touched", [&] { ASSERT_EQ(::utimensat(AT_FDCWD, lock_path().c_str(), nullptr, 0), 0); }, nullptr},
      {"given a second name", [&] { fs::create_hard_link(lock_path(), m_dir / "backup.lock"); }, nullptr},
      {"moved away and back",
       [&] {
         fs::rename(lock_path(), lock_path() + ".away");
         fs::rename(lock_path() + ".away", lock_path());
       },
       "was moved away and back"},
      {"removed", [&] { fs::remove(lock_path()); }, "was removed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      auto reader = take(KHD_LOCK_MODE::shared);
      ASSERT_TRUE(reader);
      c.action();
      std::string error;
      EXPECT_EQ(reader->still_held(&error), c.says == nullptr) << error;
      if (c.says != nullptr) {
        EXPECT_EQ(error, lock_path() + ": the revision's lock file " + c.says +
                             " while this run held the revision, so another run may have taken it meanwhile: this "
                             "run saves nothing");
      }
    }
    fs::remove(m_dir / "backup.lock");
  }
}

// Two holds of one process in one project directory share the directory's watch: the lock file made
// by the second hold's own lock call is no change to it, and once the first hold ends, the second's
// name is still watched. The watches go with the last hold: no descriptor stays behind.
TEST_F(RevisionLock, HoldsOfOneDirectoryShareItsWatchUntilTheLastEnds) {
  const auto open_descriptors = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
  };
  const auto descriptors_before = open_descriptors();
  const auto take_other = [&] {
    return KHD_REVISION_LOCK::acquire(m_dir.string(), "other", KHD_LOCK_MODE::exclusive, std::chrono::milliseconds(0),
                                      nullptr, nullptr);
  };
  const std::string other_lock = (m_dir / "other.lock").string();
  {
    auto first = take(KHD_LOCK_MODE::exclusive);
    ASSERT_TRUE(first);
    auto second = take_other();
    ASSERT_TRUE(second);
    std::string error;
    EXPECT_TRUE(second->still_held(&error)) << error;
    EXPECT_TRUE(first->still_held(&error)) << error;
    first.reset();
    // Touched: still held, so the watch of its name is there, and so it sees a move away and back.
    ASSERT_EQ(::utimensat(AT_FDCWD, other_lock.c_str(), nullptr, 0), 0);
    EXPECT_TRUE(second->still_held(&error)) << error;
    fs::rename(other_lock, other_lock + ".away");
    fs::rename(other_lock + ".away", other_lock);
    EXPECT_FALSE(second->still_held(&error));
    EXPECT_NE(error.find("was moved away and back"), std::string::npos) << error;
  }
  EXPECT_EQ(open_descriptors(), descriptors_before);
  // Taken again from nothing, a hold is watched afresh.
  auto again = take_other();
  ASSERT_TRUE(again);
  ASSERT_EQ(::utimensat(AT_FDCWD, other_lock.c_str(), nullptr, 0), 0);
  std::string error;
  EXPECT_TRUE(again->still_held(&error)) << error;
}

// A process made by fork shares its parent's queue of events: one that takes a lock of its own, and
// reads its events, takes none of the parent's.
TEST_F(RevisionLock, AForkedProcessReadsNoneOfItsParentsEvents) {
  auto held = take(KHD_LOCK_MODE::exclusive);
  ASSERT_TRUE(held);
  fs::rename(lock_path(), lock_path() + ".away");
  fs::rename(lock_path() + ".away", lock_path());
  const pid_t child = ::fork();
  if (child == 0) {
    auto other = KHD_REVISION_LOCK::acquire(m_dir.string(), "other", KHD_LOCK_MODE::exclusive,
                                            std::chrono::milliseconds(0), nullptr, nullptr);
    std::string error;
    ::_exit(other && other->still_held(&error) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::string error;
  EXPECT_FALSE(held->still_held(&error));
  EXPECT_NE(error.find("was moved away and back"), std::string::npos) << error;
}

// A process that cannot make a watch instance (its descriptors or the user's instances used up):
// its hold falls back to the file's change time, which refuses a time stamp set on the file as it
// refuses a move away and back, and says which it cannot tell apart and why; a file left alone passes.
TEST_F(RevisionLock, AHoldThatCannotBeWatchedFallsBackToTheChangeTimeAndSaysSo) {
  const fs::path report = m_dir / "report.txt";
  const pid_t child = ::fork();
  if (child == 0) {
    platform::DIR_HANDLE project;
    if (!platform::open_directory(m_dir.string(), &project)) ::_exit(2);
    // Room for two more descriptors (the lock file and the hold's own of the directory), not three.
    int probe[3];
    for (int& fd : probe) fd = ::open("/dev/null", O_RDONLY);
    for (const int fd : probe) ::close(fd);
    struct rlimit limit {};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    struct rlimit low = limit;
    low.rlim_cur = static_cast<rlim_t>(probe[2]);
    if (::setrlimit(RLIMIT_NOFILE, &low) != 0) ::_exit(3);
    std::string error;
    auto held = KHD_REVISION_LOCK::acquire(project, "top", KHD_LOCK_MODE::exclusive, std::chrono::milliseconds(0),
                                           nullptr, &error);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    if (!held) ::_exit(4);
    std::string text = held->still_held(&error) ? "held\n" : "lost: " + error + "\n";
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // a clock tick after the hold's own change
    ::utimensat(AT_FDCWD, lock_path().c_str(), nullptr, 0);
    text += held->still_held(&error) ? "held\n" : "lost: " + error + "\n";
    write_all(report.string(), text);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(read_all(report.string()),
            "held\nlost: " + lock_path() +
                ": the revision's lock file was changed while this run held the revision: its change time moved, "
                "which renaming it or giving it another name (a hard link) does, and so does setting its time "
                "stamps, mode or owner; this run cannot tell which (it could not be watched: Too many open files), "
                "so another run may have taken the revision meanwhile: this run saves nothing; run it again, and "
                "leave the lock file alone while a run holds the revision\n");
}

TEST_F(RevisionLock, AReadOnlyProjectCanStillBeReadButNotChanged) {
  if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_TRUE(take(KHD_LOCK_MODE::shared));
  std::string error;
  EXPECT_FALSE(take(KHD_LOCK_MODE::exclusive, 0, &error));
  EXPECT_NE(error.find(lock_path()), std::string::npos) << error;
}

// A directory where no file can be made, even by root (sysfs refuses new files): reading runs go on
// without a lock file; a changing run is refused with the reason the file cannot be made, not as if
// the file were merely missing, and not as if another run held the revision.
TEST(RevisionLockUnwritable, ChangesAreRefusedWithTheReason) {
  const std::string dir = "/sys";
  std::error_code ec;
  if (!fs::is_directory(dir, ec) || fs::exists(KHD_REVISION_LOCK::lock_path(dir, "korvan_top"), ec))
    GTEST_SKIP() << "no sysfs here";
  EXPECT_TRUE(KHD_REVISION_LOCK::acquire(dir, "korvan_top", KHD_LOCK_MODE::shared, std::chrono::milliseconds(0),
                                         nullptr, nullptr));
  std::string error;
  bool busy = true;
  EXPECT_FALSE(KHD_REVISION_LOCK::acquire(dir, "korvan_top", KHD_LOCK_MODE::exclusive,
                                          std::chrono::milliseconds(0), nullptr, &error, &busy));
  EXPECT_FALSE(busy);
  EXPECT_NE(error.find("cannot make the revision's lock file"), std::string::npos) << error;
  EXPECT_EQ(error.find("No such file"), std::string::npos) << error;
}

TEST_F(RevisionLock, WaitComesFromTheSwitch) {
  // A value that is no whole number of seconds in range is named with the switch, and the default
  // applies.
  const struct {
    const char* value;
    int seconds;
    bool bad;
  } cases[] = {{nullptr, 30, false}, {"5", 5, false},       {"0", 0, false},      {"86400", 86400, false},
               {"0x10", 16, false},  {"-4", 30, true},      {"-1", 30, true},     {"soon", 30, true},
               {"1.5", 30, true},    {"", 30, true},        {"on", 30, true},     {"86401", 30, true},
               {"99999999999", 30, true}};
  for (const auto& c : cases) {
    const std::string label = c.value ? std::string("\"") + c.value + "\"" : "unset";
    if (c.value != nullptr) {
      platform::cfg_set_override("revision_lock_wait", c.value);
    } else {
      platform::cfg_clear_override("revision_lock_wait");
    }
    std::string problem;
    EXPECT_EQ(platform::khd_revision_lock_wait(&problem), std::chrono::seconds(c.seconds)) << label;
    if (c.bad) {
      EXPECT_NE(problem.find(std::string("revision_lock_wait = \"") + c.value + "\""), std::string::npos) << problem;
      EXPECT_NE(problem.find("default of 30 s"), std::string::npos) << problem;
    } else {
      EXPECT_EQ(problem, "") << label;
    }
  }
  // Without a caller to report it, the problem goes to stderr, once for a value.
  platform::cfg_set_override("revision_lock_wait", "later");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(platform::khd_revision_lock_wait(), std::chrono::seconds(30));
  EXPECT_EQ(platform::khd_revision_lock_wait(), std::chrono::seconds(30));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "switch revision_lock_wait = \"later\" is no whole number of seconds from 0 to 86400; the default "
                 "of 30 s applies\n");
  platform::cfg_clear_override("revision_lock_wait");
}

}  // namespace
