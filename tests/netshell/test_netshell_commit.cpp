// netshell runs whose change of a revision is interrupted, as users meet it: a run paused inside its
// commit while its lock file is removed (a clean-up of "stale" lock files) and another run takes the
// revision, and a block import killed between its files. No change a run reports saved is lost, a
// run that finds its lock gone says so and saves nothing, and the next run finds the design and the
// settings both as before or both as after. Also: the order of a commit's file-system calls, and a
// backup restored over an interrupted change.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/design/khd_design.h"
#include "platform/design/khd_project_files.h"
#include "platform/design/khd_snapshot_file.h"
#include "platform/design/khd_text.h"
#include "tests/netshell/netshell_binary.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

using platform::test::COMMAND_RUN;
using platform::test::netshell_binary;
using platform::test::read_all;
using platform::test::run_command;
using platform::test::shell_quote;

bool strace_works() {
  return run_command("strace -f -qq -o /dev/null true").code == 0;
}

// The files of the revision a user sees: every file below the project but the lock, the message file,
// the export a reading run writes, and the temporaries of ended writers (the next changing run
// removes them; a reading one leaves them).
std::map<std::string, std::string> revision_files(const fs::path& project) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(project)) {
    const std::string name = fs::relative(entry.path(), project).string();
    if (!entry.is_regular_file() || name.ends_with(".lock") || name.ends_with(".kmsg") || name == "export/sampler.kdb" ||
        name.find(".tmp-") != std::string::npos)
      continue;
    files[name] = read_all(entry.path());
  }
  return files;
}

std::string first_line_with(const std::string& text, const std::string& part) {
  const size_t at = text.find(part);
  if (at == std::string::npos) return "";
  const size_t begin = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
  return text.substr(begin, text.find('\n', at) - begin);
}

// A netshell run under strace that stops (SIGSTOP) just after the n-th call of one of `calls`,
// until resume(); its output goes to a file. With `user`, the run is that user's (strace -u, for root).
class PAUSED_RUN {
 public:
  PAUSED_RUN(const fs::path& ini, const fs::path& project, const std::vector<std::string>& args, const std::string& calls,
             int n, const fs::path& log, const std::string& user = "")
      : m_log(log) {
    std::vector<std::string> argv = {"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + calls,
                                     "-e", "inject=" + calls + ":signal=STOP:when=" + std::to_string(n),
                                     netshell_binary().string(), project.string()};
    if (!user.empty()) argv.insert(argv.begin() + 1, {"-u", user});
    argv.insert(argv.end(), args.begin(), args.end());
    m_strace = ::fork();
    if (m_strace == 0) {
      ::setenv("KORVAN_INI", ini.c_str(), 1);
      ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // the leak check does not work under a tracer
      std::FILE* out = std::freopen(log.c_str(), "w", stdout);
      if (out == nullptr || ::dup2(::fileno(stdout), 2) < 0) ::_exit(126);
      std::vector<char*> pointers;
      for (std::string& arg : argv) pointers.push_back(arg.data());
      pointers.push_back(nullptr);
      ::execvp("strace", pointers.data());
      ::_exit(127);
    }
  }
  ~PAUSED_RUN() {
    if (m_strace > 0) finish();
  }
  PAUSED_RUN(const PAUSED_RUN&) = delete;
  PAUSED_RUN& operator=(const PAUSED_RUN&) = delete;

  // Waits until `ready` holds and the run is seen stopped again and again (a run passing a traced
  // call stops for a moment only); false after two minutes, with what was last seen in *seen.
  bool stopped(const std::function<bool()>& ready, std::string* seen) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int times = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      // strace's child that runs netshell (it may start children of its own first, to probe the system).
      std::istringstream children(
          read_all("/proc/" + std::to_string(m_strace) + "/task/" + std::to_string(m_strace) + "/children"));
      for (pid_t child = 0; children >> child;) {
        if (read_all("/proc/" + std::to_string(child) + "/cmdline").find("netshell") != std::string::npos)
          m_netshell = child;
      }
      const std::string stat = m_netshell > 0 ? read_all("/proc/" + std::to_string(m_netshell) + "/stat") : "";
      const size_t close = stat.rfind(')');
      const char state = close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
      *seen = "process " + std::to_string(m_netshell) + " in state " + std::string(1, state) + ", output:\n" +
              read_all(m_log);
      if ((state == 't' || state == 'T') && ready() && ++times >= 15) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // Lets the run go on and waits for it: its exit code and output.
  COMMAND_RUN finish() {
    COMMAND_RUN run;
    if (m_netshell > 0) ::kill(m_netshell, SIGCONT);
    int status = 0;
    ::waitpid(m_strace, &status, 0);
    m_strace = 0;
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.output = read_all(m_log);
    return run;
  }

 private:
  fs::path m_log;
  pid_t m_strace = 0;
  pid_t m_netshell = 0;
};

class NetshellCommit : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(netshell_binary())) << netshell_binary();
    std::ofstream(m_temp.dir() / "nowait.ini") << "revision_lock_wait = 0\n";
    std::ofstream(m_temp.dir() / "wait.ini") << "revision_lock_wait = 600\n";
  }

  fs::path copy_of_example(const std::string& name) {
    const fs::path dir = m_temp.dir() / name / "sampler";
    fs::create_directories(dir.parent_path());
    fs::copy(fs::path(platform::test::source_root()) / "examples" / "sampler", dir, fs::copy_options::recursive);
    return dir;
  }

  COMMAND_RUN run(const fs::path& project, const std::vector<std::string>& args, const char* ini = "nowait.ini",
                  const std::string& prefix = "") {
    std::string command = prefix + " env KORVAN_INI=" + shell_quote((m_temp.dir() / ini).string()) + " " +
                          shell_quote(netshell_binary().string()) + " " + shell_quote(project.string());
    for (const std::string& arg : args) command += " " + shell_quote(arg);
    return run_command(command);
  }

  static std::vector<uint64_t> snapshots(const fs::path& project) {
    std::vector<uint64_t> ids;
    std::string error;
    EXPECT_TRUE(platform::khd_read_snapshot_list((project / "db" / "sampler.snapshots").string(), &ids, &error))
        << error;
    return ids;
  }

  static bool has_file_like(const fs::path& dir, const std::string& prefix) {
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().filename().string().rfind(prefix, 0) == 0) return true;
    return false;
  }

  platform::test::SCOPED_TEMP_DIR m_temp{"netshell_commit"};
};

// The memory update pauses inside its commit with its snapshot written; meanwhile its lock file is
// removed and a design import takes the revision through a new one, commits the design as snapshot 2
// and says so. The update, let go on, finds its lock file gone: it fails naming it and saves
// nothing, so the imported design stays snapshot 2. Nor does it replace the import's message file
// with its own: it says so, and writes its own only where no file is (the import's removed).
TEST_F(NetshellCommit, AnUpdateWhoseLockFileIsRemovedSavesNothingOverAnImportThatTookTheRevision) {
  if (!strace_works()) GTEST_SKIP() << "strace cannot trace here";
  for (const bool import_messages_kept : {true, false}) {
    SCOPED_TRACE(import_messages_kept ? "the import's message file there" : "no message file there");
    const fs::path project = copy_of_example(import_messages_kept ? "removed" : "removed_no_messages");
    fs::create_directories(project / "export");
    fs::copy_file(project / "db" / "sampler.1.kdb", project / "export" / "sampler.kdb");
    const std::string imported = read_all(project / "export" / "sampler.kdb");
    // A memory word the update takes in, so that its snapshot differs from the imported one.
    std::string mif = read_all(project / "sampler_ram_a.mif");
    ASSERT_NE(mif.find("BEGIN\n"), std::string::npos);
    mif.insert(mif.find("BEGIN\n") + 6, "    0 : 5A;\n");
    platform::test::write_all((project / "sampler_ram_a.mif").string(), mif);

    // The first sync of the update is its payload's.
    PAUSED_RUN update(m_temp.dir() / "nowait.ini", project, {"--update_mif"}, "fsync", 1,
                      m_temp.dir() / "update.log");
    std::string seen;
    ASSERT_TRUE(update.stopped([&] { return has_file_like(project / "db", ".sampler.2.kdb.tmp-"); }, &seen)) << seen;
    EXPECT_FALSE(fs::exists(project / "sampler.journal"));
    fs::remove(project / "sampler.lock");
    const COMMAND_RUN import = run(project, {"--import_design"});
    EXPECT_EQ(import.code, 0) << import.output;
    EXPECT_NE(import.output.find("as snapshot 2"), std::string::npos) << import.output;
    const std::string import_messages = read_all(project / "sampler.netshell.kmsg");
    EXPECT_NE(import_messages.find("as snapshot 2"), std::string::npos) << import_messages;
    if (!import_messages_kept) fs::remove(project / "sampler.netshell.kmsg");
    const COMMAND_RUN updated = update.finish();
    EXPECT_EQ(updated.code, 1) << updated.output;
    const std::string lost = (project / "sampler.lock").string() +
                             ": the revision's lock file was replaced by another file while this run held the "
                             "revision, so another run may have taken it meanwhile: this run saves nothing";
    EXPECT_NE(updated.output.find(lost), std::string::npos) << updated.output;
    EXPECT_NE(updated.output.find("Nothing was saved"), std::string::npos) << updated.output;
    EXPECT_EQ(snapshots(project), (std::vector<uint64_t>{1, 2}));
    const std::string second = read_all(project / "db" / "sampler.2.kdb");
    EXPECT_EQ(second.substr(second.find("\nnetlist ")), imported.substr(imported.find("\nnetlist ")));
    EXPECT_FALSE(fs::exists(project / "sampler.journal"));
    const std::string not_written = "Warning (39073): Can't write the message file sampler.netshell.kmsg of this run: " +
                                    lost +
                                    "; the message file there stays, as the run that took the revision may have "
                                    "written it, so this run's messages are only those shown here";
    if (import_messages_kept) {
      EXPECT_EQ(read_all(project / "sampler.netshell.kmsg"), import_messages);
      EXPECT_EQ(first_line_with(updated.output, "Warning (39073)"), not_written) << updated.output;
    } else {
      const std::string messages = read_all(project / "sampler.netshell.kmsg");
      EXPECT_NE(messages.find(lost), std::string::npos) << messages;
      EXPECT_EQ(updated.output.find("Warning (39073)"), std::string::npos) << updated.output;
    }
    EXPECT_FALSE(has_file_like(project, ".sampler.netshell.kmsg.tmp-"));
  }
}

// Time stamps, mode and owner set on the lock file while the update goes on (a backup that puts
// access times back, a clean-up that touches what it looked at) leave its name naming the file the
// update locked: the update saves its snapshot.
TEST_F(NetshellCommit, AnUpdateWhoseLockFileIsTouchedSavesItsSnapshot) {
  if (!strace_works()) GTEST_SKIP() << "strace cannot trace here";
  const fs::path project = copy_of_example("touched");
  std::string mif = read_all(project / "sampler_ram_a.mif");
  ASSERT_NE(mif.find("BEGIN\n"), std::string::npos);
  mif.insert(mif.find("BEGIN\n") + 6, "    0 : 5A;\n");
  platform::test::write_all((project / "sampler_ram_a.mif").string(), mif);
  PAUSED_RUN update(m_temp.dir() / "nowait.ini", project, {"--update_mif"}, "fsync", 1, m_temp.dir() / "update.log");
  std::string seen;
  ASSERT_TRUE(update.stopped([&] { return has_file_like(project / "db", ".sampler.2.kdb.tmp-"); }, &seen)) << seen;
  const std::string lock = (project / "sampler.lock").string();
  const COMMAND_RUN touched =
      run_command("cd " + shell_quote(project.string()) +
                  " && touch sampler.lock && touch -a sampler.lock && chmod $(stat -c %a sampler.lock) sampler.lock && "
                  "chown $(stat -c %u:%g sampler.lock) sampler.lock");
  ASSERT_EQ(touched.code, 0) << touched.output;
  const COMMAND_RUN updated = update.finish();
  EXPECT_EQ(updated.code, 0) << updated.output;
  EXPECT_EQ(updated.output.find("lock file"), std::string::npos) << updated.output;
  EXPECT_EQ(snapshots(project), (std::vector<uint64_t>{1, 2}));
  EXPECT_NE(read_all(project / "sampler.netshell.kmsg").find("Processed Memory Initialization File"), std::string::npos);
}

// Once the update's files go in place, a run on a new lock file waits for them (or, not waiting,
// is refused naming the change under way) and then builds on them: the update's snapshot 2 and the
// import's snapshot 3 both stand.
TEST_F(NetshellCommit, ARunOnANewLockFileWaitsForAChangeUnderWay) {
  if (!strace_works()) GTEST_SKIP() << "strace cannot trace here";
  const fs::path project = copy_of_example("under_way");
  fs::create_directories(project / "export");
  fs::copy_file(project / "db" / "sampler.1.kdb", project / "export" / "sampler.kdb");
  // Just after the payload is in place: the lock was checked, the record is there.
  PAUSED_RUN update(m_temp.dir() / "nowait.ini", project, {"--update_mif"}, "rename,renameat,renameat2", 1,
                    m_temp.dir() / "update.log");
  std::string seen;
  ASSERT_TRUE(update.stopped([&] { return fs::exists(project / "db" / "sampler.2.kdb"); }, &seen)) << seen;
  EXPECT_TRUE(fs::exists(project / "sampler.journal"));
  fs::remove(project / "sampler.lock");
  const COMMAND_RUN refused = run(project, {"--import_design"});
  EXPECT_EQ(refused.code, 1) << refused.output;
  EXPECT_NE(refused.output.find((project / "sampler.journal").string() +
                                ": another run is committing a change of revision \"sampler\" while this run holds "
                                "its lock: a lock file was removed or replaced meanwhile"),
            std::string::npos)
      << refused.output;
  // One that waits, started now, goes on once the update is done.
  const fs::path waited_log = m_temp.dir() / "waited.log";
  const std::string waiting = "(env KORVAN_INI=" + shell_quote((m_temp.dir() / "wait.ini").string()) + " " +
                              shell_quote(netshell_binary().string()) + " " + shell_quote(project.string()) +
                              " --import_design > " + shell_quote(waited_log.string()) + " 2>&1; echo $? >> " +
                              shell_quote(waited_log.string()) + ") > /dev/null 2>&1 &";
  ASSERT_EQ(run_command(waiting).code, 0);
  // Waits (with a hang guard of minutes) until the waiting run's output shows that it waits for the
  // record, or that it ended (its exit code is the last line).
  const auto ended = [](const std::string& log) { return log.ends_with("\n0\n") || log.ends_with("\n1\n"); };
  const auto wait_until = [&](const std::function<bool(const std::string&)>& seen) {
    const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!seen(read_all(waited_log)) && !ended(read_all(waited_log)) && std::chrono::steady_clock::now() < guard)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  };
  // The update goes on once the waiting run has met its record and said that it waits for it.
  const std::string notice = "Info (39093): Waiting for the project revision: " +
                             (project / "sampler.journal").string() + ": another run is committing a change";
  wait_until([&](const std::string& log) { return log.find(notice) != std::string::npos; });
  EXPECT_NE(read_all(waited_log).find(notice), std::string::npos) << read_all(waited_log);
  const COMMAND_RUN updated = update.finish();
  EXPECT_EQ(updated.code, 0) << updated.output;
  wait_until(ended);
  const std::string waited = read_all(waited_log);
  EXPECT_TRUE(waited.ends_with("\n0\n")) << waited;
  EXPECT_NE(waited.find("as snapshot 3"), std::string::npos) << waited;
  EXPECT_EQ(snapshots(project), (std::vector<uint64_t>{1, 2, 3}));
}

// A block import killed at its steps (by strace at a system call): before its record is placed,
// before the list's rename, and between the list and the settings (where an import that renamed one
// file after the other left the block listed without its assignments). The next run, reading the
// revision, finds the design and the settings both as before the import, or both as after it.
TEST_F(NetshellCommit, ABlockImportKilledAtItsStepsIsWholeForTheNextRun) {
  if (!strace_works()) GTEST_SKIP() << "strace cannot trace here";
  // The block core|stage3 exported with an assignment inside it, which the settings then lose: the
  // import puts it back with the block.
  const fs::path base = copy_of_example("base");
  const std::string assignment = "set_instance_assignment -name PRESERVE_REGISTER ON -to core|stage3|sum[0]\n";
  const std::string settings = read_all(base / "sampler.ksf");
  platform::test::write_all((base / "sampler.ksf").string(),
                            settings + assignment +
                                "set_instance_assignment -name PARTITION_CONVERSION BLACKBOX -to core|stage3\n");
  ASSERT_EQ(run(base, {"--convert_partition"}).code, 0);
  ASSERT_EQ(run(base, {"--export_block=core|stage3"}).code, 0);
  std::string without = read_all(base / "sampler.ksf");
  without.erase(without.find(assignment), assignment.size());
  platform::test::write_all((base / "sampler.ksf").string(), without);
  const std::map<std::string, std::string> before = revision_files(base);

  const auto copy = [&](const std::string& name) {
    const fs::path dir = m_temp.dir() / name / "sampler";
    fs::create_directories(dir.parent_path());
    fs::copy(base, dir, fs::copy_options::recursive);
    return dir;
  };
  const fs::path clean = copy("clean");
  ASSERT_EQ(run(clean, {"--import_block=core|stage3"}).code, 0);
  const std::map<std::string, std::string> after = revision_files(clean);
  ASSERT_NE(after.at("sampler.ksf"), before.at("sampler.ksf"));

  const struct {
    const char* calls;
    int n;
    bool after;
  } kills[] = {
      {"link,linkat", 2, false},                    // the record (the first link keeps the old index)
      {"rename,renameat,renameat2", 3, false},      // the list
      {"rename,renameat,renameat2", 4, true},       // the settings
  };
  for (const auto& kill : kills) {
    SCOPED_TRACE(std::string(kill.calls) + " " + std::to_string(kill.n));
    const fs::path project = copy(std::string("killed_") + std::to_string(&kill - kills));
    const COMMAND_RUN killed =
        run(project, {"--import_block=core|stage3"}, "nowait.ini",
            "strace -f -qq -o /dev/null -e trace=" + std::string(kill.calls) + " -e inject=" + kill.calls +
                ":signal=KILL:when=" + std::to_string(kill.n) + " env ASAN_OPTIONS=detect_leaks=0");
    EXPECT_NE(killed.code, 0) << killed.output;
    EXPECT_EQ(killed.output.find("Imported block"), std::string::npos) << killed.output;
    const COMMAND_RUN next = run(project, {"--export_design"});
    EXPECT_EQ(next.code, 0) << next.output;
    EXPECT_EQ(first_line_with(next.output, "Exported snapshot"),
              first_line_with(next.output, kill.after ? "Exported snapshot 3 " : "Exported snapshot 2 "));
    EXPECT_TRUE(revision_files(project) == (kill.after ? after : before));
    EXPECT_FALSE(fs::exists(project / "sampler.journal"));
  }
}

// A routing back-annotation writes its constraints file in the project and the settings it
// back-annotates as one change: killed before either file is renamed, the next run finds neither
// changed; killed between the two renames, both (where a run that wrote the constraints file first
// left it beside the old settings).
TEST_F(NetshellCommit, ARoutingBackAnnotationKilledAtItsStepsIsWholeForTheNextRun) {
  if (!strace_works()) GTEST_SKIP() << "strace cannot trace here";
  std::ofstream(m_temp.dir() / "routing.ini") << "revision_lock_wait = 0\nzenal_allow_all_back_annotation = on\n";
  const fs::path base = copy_of_example("routing_base");
  const std::map<std::string, std::string> before = revision_files(base);
  const auto copy = [&](const std::string& name) {
    const fs::path dir = m_temp.dir() / name / "sampler";
    fs::create_directories(dir.parent_path());
    fs::copy(base, dir, fs::copy_options::recursive);
    return dir;
  };
  const std::vector<std::string> args = {"--rcf", "sub/out.rcf"};
  const fs::path clean = copy("routing_clean");
  fs::create_directory(clean / "sub");
  const COMMAND_RUN done = run(clean, args, "routing.ini");
  ASSERT_EQ(done.code, 0) << done.output;
  const std::map<std::string, std::string> after = revision_files(clean);
  ASSERT_TRUE(after.count("sub/out.rcf")) << done.output;
  ASSERT_NE(after.at("sampler.ksf"), before.at("sampler.ksf"));

  const struct {
    const char* calls;
    int n;
    bool after;
  } kills[] = {
      {"link,linkat", 1, false},                // the record
      {"rename,renameat,renameat2", 1, false},  // the record placed, neither file renamed: taken back
      {"rename,renameat,renameat2", 2, true},   // the settings renamed, the constraints file not: completed
  };
  for (const auto& kill : kills) {
    SCOPED_TRACE(std::string(kill.calls) + " " + std::to_string(kill.n));
    const fs::path project = copy(std::string("routing_killed_") + std::to_string(&kill - kills));
    fs::create_directory(project / "sub");
    const COMMAND_RUN killed =
        run(project, args, "routing.ini",
            "strace -f -qq -o /dev/null -e trace=" + std::string(kill.calls) + " -e inject=" + kill.calls +
                ":signal=KILL:when=" + std::to_string(kill.n) + " env ASAN_OPTIONS=detect_leaks=0");
    EXPECT_NE(killed.code, 0) << killed.output;
    EXPECT_EQ(killed.output.find("Successfully back-annotated"), std::string::npos) << killed.output;
    const COMMAND_RUN next = run(project, {"--export_design"});
    EXPECT_EQ(next.code, 0) << next.output;
    EXPECT_TRUE(revision_files(project) == (kill.after ? after : before));
    EXPECT_FALSE(fs::exists(project / "sampler.journal"));
  }
}

// Runs as a user whom permission bits stop: "nobody" (65534) when the tests run as root, else the
// tests' own user; false when that cannot be arranged. `dirs` become readable by that user.
bool unprivileged_user_reaches(const std::vector<fs::path>& dirs, std::string* as_user) {
  as_user->clear();
  if (::geteuid() != 0) return true;
  *as_user = "setpriv --reuid=65534 --regid=65534 --clear-groups";
  if (run_command(*as_user + " true").code != 0) return false;
  for (const fs::path& dir : dirs)
    if (run_command("chmod -R a+rX " + shell_quote(dir.string())).code != 0) return false;
  return true;
}

// A memory update killed with its payload in place, before its version index; then a reading run by
// a user who cannot write the project directory (db/ it can): it changes nothing and says why,
// naming the record and the directory. A run that can write there takes the change back.
TEST_F(NetshellCommit, AReaderThatCannotWriteTheProjectDirectoryChangesNothing) {
  if (!strace_works()) GTEST_SKIP() << "strace cannot trace here";
  const fs::path project = copy_of_example("unwritable");
  const std::map<std::string, std::string> before = revision_files(project);
  const COMMAND_RUN killed = run(project, {"--update_mif"}, "nowait.ini",
                                 "strace -f -qq -o /dev/null -e trace=rename,renameat,renameat2 -e "
                                 "inject=rename,renameat,renameat2:signal=KILL:when=2 env ASAN_OPTIONS=detect_leaks=0");
  ASSERT_NE(killed.code, 0) << killed.output;
  ASSERT_TRUE(fs::exists(project / "sampler.journal"));
  std::string as_user;
  if (!unprivileged_user_reaches({m_temp.dir()}, &as_user)) GTEST_SKIP() << "cannot run as another user here";
  if (!as_user.empty()) ASSERT_EQ(run_command("chown -R 65534 " + shell_quote((project / "db").string())).code, 0);
  fs::permissions(project, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const std::map<std::string, std::string> stopped = revision_files(project);
  std::map<std::string, std::string> all_before;
  for (const auto& entry : fs::recursive_directory_iterator(project))
    if (entry.is_regular_file()) all_before[entry.path().string()] = read_all(entry.path());
  const COMMAND_RUN reader = run(project, {"--extract_metadata"}, "nowait.ini", as_user);
  fs::permissions(project, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(reader.code, 1) << reader.output;
  EXPECT_NE(reader.output.find((project / "sampler.journal").string() +
                               ": a change of revision \"sampler\" was interrupted, and this run cannot complete it "
                               "or take it back: it cannot write in the project directory (Permission denied); "
                               "nothing was changed. Run the program once on the revision as a user who can write "
                               "there"),
            std::string::npos)
      << reader.output;
  EXPECT_EQ(reader.output.find("cannot remove the record"), std::string::npos) << reader.output;
  std::map<std::string, std::string> all_after;
  for (const auto& entry : fs::recursive_directory_iterator(project))
    if (entry.is_regular_file()) all_after[entry.path().string()] = read_all(entry.path());
  all_after.erase((project / "sampler.lock").string());
  all_before.erase((project / "sampler.lock").string());
  EXPECT_EQ(all_after, all_before);
  // The user who can write there; the metadata the run extracts aside.
  const COMMAND_RUN writer = run(project, {"--extract_metadata"});
  EXPECT_EQ(writer.code, 0) << writer.output;
  EXPECT_FALSE(fs::exists(project / "sampler.journal"));
  std::map<std::string, std::string> after = revision_files(project);
  after.erase("export/sampler.kmeta");
  EXPECT_TRUE(after == before);
  EXPECT_FALSE(stopped == before);
}

// The project directory made unreadable once the run has locked the revision: the run says that it
// cannot look in the directory for a record, not that a record cannot be opened (there is none).
TEST_F(NetshellCommit, AProjectDirectoryUnreadableAfterTheLockIsNamedAsSuch) {
  if (!strace_works()) GTEST_SKIP() << "strace cannot trace here";
  const fs::path project = copy_of_example("unreadable");
  std::string as_user;
  if (!unprivileged_user_reaches({m_temp.dir()}, &as_user)) GTEST_SKIP() << "cannot run as another user here";
  if (!as_user.empty()) ASSERT_EQ(run_command("chown -R 65534 " + shell_quote(project.string())).code, 0);
  // Paused just after it took the lock.
  PAUSED_RUN reader(m_temp.dir() / "nowait.ini", project, {"--extract_metadata"}, "flock", 1,
                    m_temp.dir() / "reader.log", as_user.empty() ? "" : "nobody");
  std::string seen;
  ASSERT_TRUE(reader.stopped([&] { return fs::exists(project / "sampler.lock"); }, &seen)) << seen;
  fs::permissions(project, fs::perms::none);
  const COMMAND_RUN read = reader.finish();
  fs::permissions(project, fs::perms::owner_all);
  EXPECT_EQ(read.code, 1) << read.output;
  EXPECT_NE(read.output.find(project.string() +
                             ": cannot look in the project directory for the record of an interrupted change of "
                             "revision \"sampler\": Permission denied; nothing of the revision was read or changed"),
            std::string::npos)
      << read.output;
  EXPECT_EQ(read.output.find("cannot open the record"), std::string::npos) << read.output;
}

// The file-system calls of a commit, in their order (strace, each descriptor named by its path):
// each file's temporary written and synced, the old version index kept under a second name, the
// record written, synced, linked to its name and its directory synced before any file goes in
// place, the renames in order, their directory synced, the record removed and its directory synced,
// the second name removed. A call missing or moved (the directory's sync after the record's link,
// which makes the record durable before the files it guards change) fails this.
TEST_F(NetshellCommit, ACommitsFileSystemCallsComeInTheirOrder) {
  if (!strace_works()) GTEST_SKIP() << "strace cannot trace here";
  const fs::path project = copy_of_example("order");
  const fs::path log = m_temp.dir() / "calls.log";
  const COMMAND_RUN updated =
      run(project, {"--update_mif"}, "nowait.ini",
          "strace -f -y -qq -o " + shell_quote(log.string()) +
              " -e trace=write,pwrite64,fsync,fdatasync,link,linkat,rename,renameat,renameat2,unlink,unlinkat "
              "env ASAN_OPTIONS=detect_leaks=0");
  ASSERT_EQ(updated.code, 0) << updated.output;
  // "<call> <file>[ <file>]", the files relative to the project, a temporary's writer and counter left out.
  const std::string root = project.string() + "/";
  const std::regex call(R"(^\d+ +(\w+)\((.*))");
  const std::regex descriptor(R"(\d+<([^>]*)>)");
  const std::regex name_arg(R"(\d+<([^>]*)>, "([^"]*)\")");
  const std::regex temp(R"(\.tmp-\d+-\d+)");
  // "" for anything outside the project (a pipe, the terminal).
  const auto relative = [&](const std::string& path) {
    if (path + "/" == root) return std::string(".");
    if (path.rfind(root, 0) != 0) return std::string();
    return std::regex_replace(path.substr(root.size()), temp, ".tmp");
  };
  std::vector<std::string> events;
  std::istringstream lines(read_all(log));
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (line.find("resumed>") != std::string::npos || !std::regex_search(line, m, call)) continue;
    const std::string name = m[1];
    const std::string args = m[2];
    std::string event;
    if (name == "write" || name == "pwrite64" || name == "fsync" || name == "fdatasync") {
      std::smatch d;
      if (!std::regex_search(args, d, descriptor)) continue;
      if (relative(d[1]).empty()) continue;
      event = (name == "fsync" || name == "fdatasync" ? "sync " : "write ") + relative(d[1]);
    } else {
      std::vector<std::string> files;
      for (auto it = std::sregex_iterator(args.begin(), args.end(), name_arg); it != std::sregex_iterator(); ++it)
        files.push_back(relative((*it)[1].str() + "/" + (*it)[2].str()));
      if (files.empty() || std::find(files.begin(), files.end(), "") != files.end()) continue;
      event = (name.rfind("rename", 0) == 0 ? "rename" : name.rfind("link", 0) == 0 ? "link" : "unlink");
      for (const std::string& file : files) event += " " + (file.rfind("./", 0) == 0 ? file.substr(2) : file);
    }
    if (event.find(".kmsg") != std::string::npos || event.find("sampler.lock") != std::string::npos) continue;
    if (events.empty() || events.back() != event || event.rfind("write ", 0) != 0) events.push_back(event);
  }
  // From the payload's first write to the last step of the commit.
  const auto first = std::find(events.begin(), events.end(), "write db/.sampler.2.kdb.tmp");
  ASSERT_NE(first, events.end());
  const std::vector<std::string> expected = {
      "write db/.sampler.2.kdb.tmp",
      "sync db/.sampler.2.kdb.tmp",
      "write db/.sampler.db_info.tmp",
      "sync db/.sampler.db_info.tmp",
      "link db/sampler.db_info db/.sampler.db_info.tmp",
      "write db/.sampler.snapshots.tmp",
      "sync db/.sampler.snapshots.tmp",
      "write .sampler.journal.tmp",
      "sync .sampler.journal.tmp",
      "link .sampler.journal.tmp sampler.journal",
      "unlink .sampler.journal.tmp",
      "sync .",
      "rename db/.sampler.2.kdb.tmp db/sampler.2.kdb",
      "rename db/.sampler.db_info.tmp db/sampler.db_info",
      "rename db/.sampler.snapshots.tmp db/sampler.snapshots",
      "sync db",
      "unlink sampler.journal",
      "sync .",
      "unlink db/.sampler.db_info.tmp",
  };
  const std::vector<std::string> seen(first, first + std::min<ptrdiff_t>(events.end() - first, expected.size()));
  EXPECT_EQ(seen, expected);
}

// The memory update killed with its payload and version index in place, before its list; then db/
// is copied back from a backup that holds snapshots 1 and 2. The next run, reading or changing,
// changes nothing: the restored files stay as restored, and it says which file is not as the record
// describes it and what to do. Done so, snapshots 1 and 2 read.
TEST_F(NetshellCommit, ABackupRestoredOverAnInterruptedUpdateStaysAsRestored) {
  if (!strace_works()) GTEST_SKIP() << "strace cannot trace here";
  const fs::path backup = copy_of_example("backup");
  ASSERT_EQ(run(backup, {"--update_mif"}).code, 0);
  ASSERT_EQ(snapshots(backup), (std::vector<uint64_t>{1, 2}));
  const fs::path project = copy_of_example("restored");
  // A memory word the update takes in, so that its snapshot is not the backup's.
  std::string mif = read_all(project / "sampler_ram_a.mif");
  ASSERT_NE(mif.find("BEGIN\n"), std::string::npos);
  mif.insert(mif.find("BEGIN\n") + 6, "    0 : 5A;\n");
  platform::test::write_all((project / "sampler_ram_a.mif").string(), mif);
  // The payload's rename and the index's went through; the list's is where it is killed.
  const COMMAND_RUN killed = run(project, {"--update_mif"}, "nowait.ini",
                                 "strace -f -qq -o /dev/null -e trace=rename,renameat,renameat2 -e "
                                 "inject=rename,renameat,renameat2:signal=KILL:when=3 env ASAN_OPTIONS=detect_leaks=0");
  ASSERT_NE(killed.code, 0) << killed.output;
  ASSERT_TRUE(fs::exists(project / "sampler.journal"));
  ASSERT_EQ(snapshots(project), (std::vector<uint64_t>{1}));
  // Copied back over what is there (the update's temporaries stay).
  fs::copy(backup / "db", project / "db", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const auto db_files = [](const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir / "db"))
      if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
        files[entry.path().filename().string()] = read_all(entry.path());
    return files;
  };
  const std::map<std::string, std::string> restored = db_files(backup);
  ASSERT_EQ(db_files(project), restored);
  const std::string record = (project / "sampler.journal").string();
  for (const char* action : {"--extract_metadata", "--update_mif"}) {
    SCOPED_TRACE(action);
    const COMMAND_RUN next = run(project, {action});
    EXPECT_EQ(next.code, 1) << next.output;
    EXPECT_NE(next.output.find(record + ": the record of an interrupted change of revision \"sampler\" does not "
                                        "describe the files as they stand (" +
                               (project / "db" / "sampler.2.kdb").string() +
                               " is neither the file the change replaces nor the one it puts in place)"),
              std::string::npos)
        << next.output;
    EXPECT_NE(next.output.find("to use the revision with its files as they stand, remove " + record + " and run again"),
              std::string::npos)
        << next.output;
    EXPECT_EQ(db_files(project), restored);
    EXPECT_TRUE(fs::exists(record));
  }
  // As the message says.
  fs::remove(record);
  const COMMAND_RUN read_again = run(project, {"--extract_metadata"});
  EXPECT_EQ(read_again.code, 0) << read_again.output;
  EXPECT_EQ(db_files(project), restored);
  ASSERT_EQ(snapshots(project), (std::vector<uint64_t>{1, 2}));
  for (const uint64_t id : {1, 2}) {
    SCOPED_TRACE(id);
    platform::KHD_FILE_TEXT text;
    std::string error;
    const std::string payload = (project / "db" / ("sampler." + std::to_string(id) + ".kdb")).string();
    ASSERT_TRUE(platform::khd_map_whole_file(payload, &text, &error)) << error;
    std::unique_ptr<KHD_DESIGN_STATE> state;
    std::string revision;
    uint64_t read_id = 0;
    EXPECT_TRUE(platform::khd_parse_snapshot_text(text.view(), payload, &state, &revision, &read_id, &error)) << error;
    EXPECT_EQ(read_id, id);
  }
  const COMMAND_RUN exported = run(project, {"--export_design"});
  EXPECT_EQ(exported.code, 0) << exported.output;
  EXPECT_NE(exported.output.find("Exported snapshot 2 "), std::string::npos) << exported.output;
}

}  // namespace
