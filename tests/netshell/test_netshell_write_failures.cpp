// netshell's writes into a project that fail part-way (a file-size limit or a full disk, something
// in the way of a file or directory) and what a killed run leaves: each failure is reported naming
// the file and the system's reason with exit code 1, and the project keeps what it had (settings
// with their comments, the latest snapshot) with no temporary file left, and works afterwards.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/design/khd_project_files.h"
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

constexpr const char* k_comment = "# pins agreed with the board team, do not move\n";

class NetshellWriteFailures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(netshell_binary())) << netshell_binary();
    m_project = m_temp.dir() / "sampler";
    fs::copy(fs::path(platform::test::source_root()) / "examples" / "sampler", m_project, fs::copy_options::recursive);
    // A comment the user wrote: a rewrite of the settings must keep it.
    const std::string ksf = read_all(ksf_path());
    platform::test::write_all(ksf_path(), ksf + k_comment);
    std::ofstream(m_temp.dir() / "on.ini") << "zenal_allow_all_back_annotation = on\nrevision_lock_wait = 120\n";
  }

  std::string ksf_path() const { return (m_project / "sampler.ksf").string(); }

  // Runs netshell in the project directory as a user would, after `shell_prefix` (such as a ulimit).
  COMMAND_RUN run(const std::vector<std::string>& args, const std::string& shell_prefix = "") const {
    std::string command = "cd " + shell_quote(m_project.string()) + " && " + shell_prefix +
                          " env KORVAN_INI=" + shell_quote((m_temp.dir() / "on.ini").string()) + " " +
                          shell_quote(netshell_binary().string()) + " sampler";
    for (const std::string& arg : args) command += " " + shell_quote(arg);
    return run_command(command);
  }

  std::vector<uint64_t> snapshots() const {
    std::vector<uint64_t> ids;
    std::string error;
    EXPECT_TRUE(platform::khd_read_snapshot_list((m_project / "db" / "sampler.snapshots").string(), &ids, &error))
        << error;
    return ids;
  }

  uint64_t latest_in_version_index() const {
    DBM_INFO_DATA info;
    std::string error;
    EXPECT_TRUE(DBM_INFO::read((m_project / "db" / "sampler.db_info").string(), &info, &error)) << error;
    return info.latest_snapshot;
  }

  // Temporary files of atomic writes anywhere in the project.
  std::vector<std::string> temporaries() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(m_project)) {
      if (entry.path().filename().string().find(".tmp-") != std::string::npos) found.push_back(entry.path().string());
    }
    return found;
  }

  platform::test::SCOPED_TEMP_DIR m_temp{"netshell_wfail"};
  fs::path m_project;
};

// Under a file-size limit (what a quota or a nearly full disk does to a large write) every write of
// a run fails with the file named and the system's reason; the run does not end on the signal, which
// would say nothing and leave its temporary behind.
TEST_F(NetshellWriteFailures, WritesPastTheFileSizeLimitAreReportedAndLoseNothing) {
  const std::string ksf_before = read_all(ksf_path());
  const struct {
    std::vector<std::string> args;
    std::string file;  // relative to the project: the file the run fails to write
    bool is_new;       // the project had no such file before
  } cases[] = {
      {{"--back_annotate=lc"}, "sampler.ksf", false},
      {{"--update_mif"}, "db/sampler.2.kdb", true},
      // The constraints file goes in place with the settings, which are written first.
      {{"--rcf", "out.rcf"}, "sampler.ksf", false},
      {{"--export_design"}, "export/sampler.kdb", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    // 1 KiB: less than any of the files above.
    const COMMAND_RUN r = run(c.args, "ulimit -f 1 &&");
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find(c.file + "\": write failed: File too large"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Successfully"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("finished"), std::string::npos) << r.output;
    if (c.is_new) {
      EXPECT_FALSE(fs::exists(m_project / c.file));
    }
    EXPECT_EQ(read_all(ksf_path()), ksf_before);
    EXPECT_EQ(snapshots(), std::vector<uint64_t>{1});
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
  }
  EXPECT_FALSE(fs::exists(m_project / "out.rcf"));
  // The project works as before: a change commits on top of the same snapshot and settings.
  const COMMAND_RUN updated = run({"--update_mif"});
  EXPECT_EQ(updated.code, 0) << updated.output;
  EXPECT_EQ(snapshots(), (std::vector<uint64_t>{1, 2}));
  const COMMAND_RUN annotated = run({"--back_annotate=lc"});
  EXPECT_EQ(annotated.code, 0) << annotated.output;
  const std::string ksf_after = read_all(ksf_path());
  EXPECT_NE(ksf_after.find(k_comment), std::string::npos) << ksf_after;
  EXPECT_GT(ksf_after.size(), ksf_before.size());
}

// A missing directory or something of the wrong kind where a run writes: refused with the place and
// the reason, and nothing of the project changes.
TEST_F(NetshellWriteFailures, SomethingInTheWayIsNamedWithTheReason) {
  const std::string ksf_before = read_all(ksf_path());
  fs::create_directories(m_project / "taken.rcf");
  std::ofstream(m_project / "export") << "a file where the export directory goes\n";
  fs::create_directories(m_project / "db" / "sampler.2.kdb");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--rcf", "nodir/out.rcf"}, "nodir\": No such file or directory"},
      {{"--rcf", "taken.rcf"}, "taken.rcf\": cannot replace the file: Is a directory"},
      {{"--export_design"}, "export: cannot make the directory: Not a directory"},
      {{"--extract_metadata"}, "export: cannot make the directory: Not a directory"},
      {{"--update_mif"}, "sampler.2.kdb\": cannot replace the file: Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    const COMMAND_RUN r = run(c.args);
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_EQ(read_all(ksf_path()), ksf_before);
    EXPECT_EQ(snapshots(), std::vector<uint64_t>{1});
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
  }
}

// Places the user cannot write: a project directory (no lock file can be made there, so a change is
// refused before anything is read), or only its database or export directory. Run as an unprivileged
// user, since permission bits do not stop root.
TEST_F(NetshellWriteFailures, PlacesTheUserCannotWriteAreNamedWithTheReason) {
  std::string as_user;
  if (::geteuid() == 0) {
    as_user = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    if (run_command(as_user + " true").code != 0) GTEST_SKIP() << "cannot run as another user here";
    // The user must reach the scratch directory and the project's files.
    fs::permissions(m_temp.dir(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    ASSERT_EQ(run_command("chmod -R a+rX " + shell_quote(m_project.string())).code, 0);
  }
  const std::string ksf_before = read_all(ksf_path());
  const auto unwritable = [&](const fs::path& dir) {
    fs::permissions(dir, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  };
  const auto writable = [&](const fs::path& dir) {
    if (::geteuid() == 0) {
      ASSERT_EQ(run_command("chown 65534 " + shell_quote(dir.string())).code, 0);
    }
    fs::permissions(dir, fs::perms::owner_write, fs::perm_options::add);
  };
  const struct {
    std::vector<std::string> args;
    std::string message;
  } read_only_project[] = {
      {{"--back_annotate=lc"}, "sampler.lock: cannot make the revision's lock file: Permission denied"},
      {{"--update_mif"}, "sampler.lock: cannot make the revision's lock file: Permission denied"},
      {{"--import_design"}, "sampler.lock: cannot make the revision's lock file: Permission denied"},
      {{"--export_design"}, "export: cannot make the directory: Permission denied"},
  };
  unwritable(m_project);
  for (const auto& c : read_only_project) {
    SCOPED_TRACE(c.args.front());
    const COMMAND_RUN r = run(c.args, as_user);
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
  // The project directory writable, its database directory not: the memory update is refused at its
  // commit, and the latest snapshot stays.
  writable(m_project);
  if (::geteuid() == 0) {
    for (const char* file : {"sampler.ksf", "db/sampler.snapshots", "db/sampler.db_info"})
      ASSERT_EQ(run_command("chown 65534 " + shell_quote((m_project / file).string())).code, 0);
  }
  unwritable(m_project / "db");
  fs::create_directories(m_project / "export");
  unwritable(m_project / "export");
  const COMMAND_RUN update = run({"--update_mif"}, as_user);
  EXPECT_EQ(update.code, 1) << update.output;
  EXPECT_NE(update.output.find("sampler.2.kdb\": cannot create a temporary file in \"./db\": Permission denied"),
            std::string::npos)
      << update.output;
  const COMMAND_RUN exported = run({"--export_design"}, as_user);
  EXPECT_EQ(exported.code, 1) << exported.output;
  EXPECT_NE(exported.output.find("sampler.kdb\": cannot create a temporary file in \"./export\": Permission denied"),
            std::string::npos)
      << exported.output;
  fs::permissions(m_project / "db", fs::perms::owner_write, fs::perm_options::add);
  fs::permissions(m_project / "export", fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(read_all(ksf_path()), ksf_before);
  EXPECT_EQ(snapshots(), std::vector<uint64_t>{1});
  EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

// A run killed while it wrote a routing-constraints file the user named leaves its temporary beside
// that file, which is no file of the revision: the next run that writes the same file removes it.
TEST_F(NetshellWriteFailures, TemporaryOfAKilledRoutingConstraintsWriteGoesWithTheNextWrite) {
  const fs::path out = m_temp.dir() / "routes";
  fs::create_directories(out);
  const COMMAND_RUN ended = run_command("sh -c 'exit 0' & echo $!; wait");
  const fs::path leftover = out / (".board.rcf.tmp-" + std::to_string(std::stol(ended.output)) + "-0");
  std::ofstream(leftover) << "half the routes\n";
  const COMMAND_RUN r = run({"--rcf", (out / "board.rcf").string()});
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_TRUE(fs::exists(out / "board.rcf"));
  EXPECT_FALSE(fs::exists(leftover));
}

// A commit writes the snapshot, then the version index, then the list, and the list's rename is the
// moment the new snapshot becomes the latest. The system's renames fail from the n-th of the run on
// (strace's fault injection), so each of the three writes fails in turn (at the third, putting the
// index back fails too): each failed commit leaves snapshot 1 the latest, and only then does the run
// say that nothing was saved.
TEST_F(NetshellWriteFailures, EachFailedStepOfACommitLeavesTheLoadedSnapshotTheLatest) {
  if (run_command("strace -f -qq -o /dev/null true").code != 0) GTEST_SKIP() << "strace cannot trace here";
  const fs::path example = m_project;
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE("renames fail from the " + std::to_string(n) + ". on");
    m_project = m_temp.dir() / ("rename_" + std::to_string(n)) / "sampler";
    fs::create_directories(m_project.parent_path());
    fs::copy(example, m_project, fs::copy_options::recursive);
    const std::string calls = "rename,renameat,renameat2";
    const COMMAND_RUN r = run({"--update_mif"}, "strace -f -qq -o /dev/null -e trace=" + calls + " -e inject=" +
                                                    calls + ":error=EIO:when=" + std::to_string(n) + "+");
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("Error (39032)"), std::string::npos) << r.output;
    EXPECT_EQ(snapshots(), std::vector<uint64_t>{1});
    EXPECT_FALSE(fs::exists(m_project / "db" / "sampler.2.kdb"));
    EXPECT_NE(r.output.find("Nothing was saved"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("names snapshot 2 until the next commit") != std::string::npos, n == 3) << r.output;
  }
}

// A commit writes the snapshot, then the version index, then the list; a run killed between two of
// them leaves an unlisted snapshot and an index ahead of the list (a build that wrote the list first
// left the index behind it). The list decides which snapshot is the latest, and the next commit puts
// both right again.
TEST_F(NetshellWriteFailures, WhatAKilledCommitLeavesIsReadAndRepairedByTheNextRun) {
  ASSERT_EQ(run({"--update_mif"}).code, 0);
  const fs::path index = m_project / "db" / "sampler.db_info";
  const std::string good_index = read_all(index.string());
  for (const char* left : {"latest_snapshot 3", "latest_snapshot 1"}) {
    SCOPED_TRACE(left);
    std::string text = good_index;
    const size_t at = text.find("latest_snapshot 2");
    ASSERT_NE(at, std::string::npos) << text;
    platform::test::write_all(index.string(), text.replace(at, 17, left));
    // And a snapshot in place that no list names.
    std::ofstream(m_project / "db" / "sampler.3.kdb") << "snapshot of a run that never listed it\n";

    const COMMAND_RUN exported = run({"--export_design"});
    EXPECT_EQ(exported.code, 0) << exported.output;
    EXPECT_NE(exported.output.find("Exported snapshot 2 "), std::string::npos) << exported.output;
    const COMMAND_RUN updated = run({"--update_mif"});
    EXPECT_EQ(updated.code, 0) << updated.output;
    EXPECT_EQ(snapshots(), (std::vector<uint64_t>{1, 2, 3}));
    EXPECT_EQ(latest_in_version_index(), 3u);
    // The unlisted file was written over with a whole snapshot, which loads.
    const COMMAND_RUN again = run({"--export_design"});
    EXPECT_EQ(again.code, 0) << again.output;
    EXPECT_NE(again.output.find("Exported snapshot 3 "), std::string::npos) << again.output;
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
    // Back to two snapshots for the next row.
    std::string error;
    ASSERT_TRUE(platform::khd_write_snapshot_list((m_project / "db" / "sampler.snapshots").string(), {1, 2}, &error))
        << error;
    platform::test::write_all(index.string(), good_index);
  }
}

}  // namespace
