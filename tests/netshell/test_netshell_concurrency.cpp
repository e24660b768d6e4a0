// Runs of netshell started at the same time on one project, as separate processes: each run holds
// the revision lock from its first read to its last write, so no run loses another's assignments
// or snapshots, and the snapshot list and version index agree.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/design/khd_project_files.h"
#include "platform/design/khd_revision_lock.h"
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

fs::path example_project() {
  return fs::path(platform::test::source_root()) / "examples" / "sampler";
}

std::set<std::string> lines_of(const std::string& text) {
  std::set<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

class NetshellConcurrency : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(netshell_binary())) << netshell_binary();
    root_ = m_temp.dir();
    std::ofstream(root_ / "on.ini") << "zenal_allow_all_back_annotation = on\nrevision_lock_wait = 120\n";
  }

  fs::path copy_of_example(const std::string& name) {
    const fs::path dir = root_ / name;
    fs::create_directories(dir);
    fs::copy(example_project(), dir / "sampler", fs::copy_options::recursive);
    // Without its pin and node locations, so that every back-annotation has something to add.
    const fs::path ksf = dir / "sampler" / "sampler.ksf";
    std::istringstream in(read_all(ksf));
    std::string kept;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("set_location_assignment", 0) != 0) kept += line + "\n";
    }
    std::ofstream(ksf, std::ios::trunc) << kept;
    return dir / "sampler";
  }

  // Starts one netshell per argument list at once and waits for all; each run's exit code and
  // output land in <log>.<n>.
  std::vector<COMMAND_RUN> run_together(const fs::path& project, const std::vector<std::vector<std::string>>& runs) {
    std::string script;
    for (size_t i = 0; i < runs.size(); ++i) {
      const fs::path log = root_ / ("run." + std::to_string(i));
      script += "(KORVAN_INI=" + shell_quote((root_ / "on.ini").string()) + " " +
                shell_quote(netshell_binary().string()) + " " + shell_quote(project.string());
      for (const std::string& arg : runs[i]) script += " " + shell_quote(arg);
      script += " > " + shell_quote(log.string()) + " 2>&1; echo $? > " + shell_quote(log.string() + ".code") +
                ") & ";
    }
    script += "wait";
    run_command(script);
    std::vector<COMMAND_RUN> results;
    for (size_t i = 0; i < runs.size(); ++i) {
      const fs::path log = root_ / ("run." + std::to_string(i));
      COMMAND_RUN r;
      r.output = read_all(log);
      const std::string code = read_all(log.string() + ".code");
      r.code = code.empty() ? -1 : std::stoi(code);
      results.push_back(r);
    }
    return results;
  }

  platform::test::SCOPED_TEMP_DIR m_temp{"netshell_conc"};
  fs::path root_;
};

TEST_F(NetshellConcurrency, TwoBackAnnotationsAtOnceKeepBothSetsOfAssignments) {
  // What each type adds when it runs alone.
  std::set<std::string> expected;
  for (const char* type : {"lc", "io"}) {
    const fs::path alone = copy_of_example(std::string("alone_") + type);
    const std::vector<COMMAND_RUN> run = run_together(alone, {{std::string("--back_annotate=") + type}});
    ASSERT_EQ(run[0].code, 0) << run[0].output;
    const std::set<std::string> lines = lines_of(read_all(alone / "sampler.ksf"));
    expected.insert(lines.begin(), lines.end());
  }
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const fs::path project = copy_of_example("both_" + std::to_string(round));
    const std::vector<COMMAND_RUN> runs = run_together(project, {{"--back_annotate=lc"}, {"--back_annotate=io"}});
    for (const COMMAND_RUN& run : runs) {
      EXPECT_EQ(run.code, 0) << run.output;
      EXPECT_NE(run.output.find("Info (39020)"), std::string::npos) << run.output;
    }
    const std::set<std::string> got = lines_of(read_all(project / "sampler.ksf"));
    for (const std::string& line : expected) EXPECT_TRUE(got.count(line)) << "lost: " << line;
  }
}

TEST_F(NetshellConcurrency, ThreeUpdatesAtOnceCommitThreeSnapshots) {
  const fs::path project = copy_of_example("updates");
  const std::vector<COMMAND_RUN> runs = run_together(project, {{"--update_mif"}, {"--update_mif"}, {"--update_mif"}});
  for (const COMMAND_RUN& run : runs) {
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("Processed Memory Initialization File"), std::string::npos) << run.output;
  }
  std::vector<uint64_t> ids;
  std::string error;
  ASSERT_TRUE(platform::khd_read_snapshot_list((project / "db" / "sampler.snapshots").string(), &ids, &error))
      << error;
  EXPECT_EQ(ids, (std::vector<uint64_t>{1, 2, 3, 4}));
  for (uint64_t id : ids) EXPECT_TRUE(fs::exists(project / "db" / ("sampler." + std::to_string(id) + ".kdb"))) << id;
  DBM_INFO_DATA info;
  ASSERT_TRUE(DBM_INFO::read((project / "db" / "sampler.db_info").string(), &info, &error)) << error;
  EXPECT_EQ(info.latest_snapshot, 4u);
  for (const fs::path& dir : {project, project / "db"}) {
    for (const auto& entry : fs::directory_iterator(dir))
      EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
  }
}

// Two design imports at once each commit their snapshot; neither is lost.
TEST_F(NetshellConcurrency, TwoDesignImportsAtOnceCommitTwoSnapshots) {
  const fs::path project = copy_of_example("imports");
  fs::create_directories(project / "export");
  fs::copy_file(project / "db" / "sampler.1.kdb", project / "export" / "sampler.kdb");
  const std::vector<COMMAND_RUN> runs = run_together(project, {{"--import_design"}, {"--import_design"}});
  for (const COMMAND_RUN& run : runs) EXPECT_EQ(run.code, 0) << run.output;
  std::vector<uint64_t> ids;
  std::string error;
  ASSERT_TRUE(platform::khd_read_snapshot_list((project / "db" / "sampler.snapshots").string(), &ids, &error))
      << error;
  EXPECT_EQ(ids, (std::vector<uint64_t>{1, 2, 3}));
  for (uint64_t id : {2, 3}) EXPECT_TRUE(fs::exists(project / "db" / ("sampler." + std::to_string(id) + ".kdb"))) << id;
}

// Different actions on one project at once: the changes (settings, memory update, import) each take
// the revision in turn and build on what the others committed; the export reads a whole snapshot.
TEST_F(NetshellConcurrency, DifferentActionsAtOnceKeepEachOthersWork) {
  const fs::path alone = copy_of_example("mixed_alone");
  ASSERT_EQ(run_together(alone, {{"--back_annotate=lc"}})[0].code, 0);
  const std::set<std::string> annotated = lines_of(read_all(alone / "sampler.ksf"));

  const fs::path project = copy_of_example("mixed");
  fs::create_directories(project / "export");
  fs::copy_file(project / "db" / "sampler.1.kdb", project / "export" / "sampler.kdb");
  const std::vector<COMMAND_RUN> runs = run_together(
      project, {{"--back_annotate=lc"}, {"--update_mif"}, {"--import_design"}, {"--export_design"}});
  for (const COMMAND_RUN& run : runs) EXPECT_EQ(run.code, 0) << run.output;
  const std::set<std::string> got = lines_of(read_all(project / "sampler.ksf"));
  for (const std::string& line : annotated) EXPECT_TRUE(got.count(line)) << "lost: " << line;
  std::vector<uint64_t> ids;
  std::string error;
  ASSERT_TRUE(platform::khd_read_snapshot_list((project / "db" / "sampler.snapshots").string(), &ids, &error))
      << error;
  EXPECT_EQ(ids, (std::vector<uint64_t>{1, 2, 3}));
  DBM_INFO_DATA info;
  ASSERT_TRUE(DBM_INFO::read((project / "db" / "sampler.db_info").string(), &info, &error)) << error;
  EXPECT_EQ(info.latest_snapshot, 3u);
  // The export holds one of the committed snapshots whole, whichever it read.
  const std::string exported = read_all(project / "export" / "sampler.kdb");
  bool whole = false;
  for (uint64_t id : ids) whole = whole || exported == read_all(project / "db" / ("sampler." + std::to_string(id) + ".kdb"));
  EXPECT_TRUE(whole);
  for (const auto& entry : fs::recursive_directory_iterator(project))
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

// A run killed in the middle of a write leaves its temporary file; the next run that takes the
// revision for a change removes it.
TEST_F(NetshellConcurrency, TemporaryFilesOfAKilledRunGoWithTheNextChange) {
  const fs::path project = copy_of_example("killed");
  const COMMAND_RUN ended = run_command("sh -c 'exit 0' & echo $!; wait");
  const std::string pid = std::to_string(std::stol(ended.output));
  const fs::path leftover = project / "db" / (".sampler.2.kdb.tmp-" + pid + "-0");
  std::ofstream(leftover) << "half a snapshot";
  const std::vector<COMMAND_RUN> reader = run_together(project, {{"--export_design"}});
  EXPECT_EQ(reader[0].code, 0) << reader[0].output;
  EXPECT_TRUE(fs::exists(leftover));  // a reading run leaves it
  const std::vector<COMMAND_RUN> writer = run_together(project, {{"--update_mif"}});
  EXPECT_EQ(writer[0].code, 0) << writer[0].output;
  EXPECT_FALSE(fs::exists(leftover));
}

// The internal commands of the script actions, called straight from a user's -t script, take the
// revision lock as the actions do: shared to read, exclusive to change. While another program holds
// the lock they refuse at once (revision_lock_wait = 0) and touch nothing; a reader goes along with
// another reader.
TEST_F(NetshellConcurrency, ScriptCommandsTakeTheRevisionLock) {
  const fs::path project = copy_of_example("direct");
  fs::create_directories(project / "export");
  const fs::path design = root_ / "design.kdb";
  fs::copy_file(project / "db" / "sampler.1.kdb", design);
  std::ofstream(root_ / "nowait.ini") << "revision_lock_wait = 0\n";
  // The first argument is the command, so netshell opens no project for the script.
  const fs::path script = root_ / "direct.tcl";
  std::ofstream(script) << "package require ::korvan::database_manager\n"
                           "puts \"result=[::korvan::database_manager::internal::[lindex $argv 0] {*}[lrange $argv 1 end]]\"\n";
  const std::string dir = project.string();
  const struct {
    std::vector<std::string> args;
    bool changes;
    std::string writes;  // a file a refused command must not have written ("": none)
  } commands[] = {
      {{"export_design", dir, "sampler", (project / "export" / "sampler.kdb").string()}, false,
       (project / "export" / "sampler.kdb").string()},
      {{"extract_metadata", dir, "sampler", (project / "export" / "sampler.kmeta").string()}, false,
       (project / "export" / "sampler.kmeta").string()},
      {{"export_block", dir, "sampler", "core"}, false, ""},
      {{"import_design", dir, "sampler", design.string()}, true, ""},
      {{"import_block", dir, "sampler", "core"}, true, ""},
      {{"convert_partition", dir, "sampler"}, true, ""},
  };
  const auto run = [&](const std::vector<std::string>& args) {
    std::string line = "KORVAN_INI=" + shell_quote((root_ / "nowait.ini").string()) + " " +
                       shell_quote(netshell_binary().string()) + " -t " + shell_quote(script.string());
    for (const std::string& arg : args) line += " " + shell_quote(arg);
    return run_command(line);
  };
  const auto snapshots = [&] {
    std::vector<uint64_t> ids;
    std::string error;
    EXPECT_TRUE(platform::khd_read_snapshot_list((project / "db" / "sampler.snapshots").string(), &ids, &error))
        << error;
    return ids;
  };
  for (const platform::KHD_LOCK_MODE held : {platform::KHD_LOCK_MODE::exclusive, platform::KHD_LOCK_MODE::shared}) {
    std::string error;
    const auto lock = platform::KHD_REVISION_LOCK::acquire(dir, "sampler", held, std::chrono::milliseconds(0),
                                                           nullptr, &error);
    ASSERT_TRUE(lock) << error;
    for (const auto& command : commands) {
      const bool refused = held == platform::KHD_LOCK_MODE::exclusive || command.changes;
      SCOPED_TRACE(command.args[0] + (held == platform::KHD_LOCK_MODE::exclusive ? " under a writer" : " under a reader"));
      const COMMAND_RUN r = run(command.args);
      if (refused) {
        EXPECT_EQ(r.code, 1) << r.output;
        EXPECT_NE(r.output.find("can't lock the project revision: " + (project / "sampler.lock").string()),
                  std::string::npos)
            << r.output;
        // The holder is named by its process, a reader as well as a writer.
        const std::string holder =
            "is in use by another program (process " + std::to_string(::getpid()) + ")";
        EXPECT_NE(r.output.find(holder), std::string::npos) << r.output;
        if (!command.writes.empty()) {
          EXPECT_FALSE(fs::exists(command.writes));
        }
        EXPECT_EQ(snapshots(), std::vector<uint64_t>{1});
      } else if (command.args[0] != "export_block") {
        EXPECT_EQ(r.code, 0) << r.output;
        fs::remove(command.writes);
      } else {
        // The example has no partition: the command gets as far as reading the snapshot.
        EXPECT_NE(r.output.find("no blackbox has the block path \"core\""), std::string::npos) << r.output;
      }
    }
    // The import check reads the revision too.
    const COMMAND_RUN check = run({"check_netlist_for_import", dir, "sampler"});
    if (held == platform::KHD_LOCK_MODE::exclusive) {
      EXPECT_NE(check.output.find("result=0"), std::string::npos) << check.output;
      EXPECT_NE(check.output.find("can't lock the project revision"), std::string::npos) << check.output;
    } else {
      EXPECT_NE(check.output.find("result=1"), std::string::npos) << check.output;
    }
  }
  // Without the lock held elsewhere, a change commits.
  const COMMAND_RUN imported = run({"import_design", dir, "sampler", design.string()});
  EXPECT_EQ(imported.code, 0) << imported.output;
  EXPECT_EQ(snapshots(), (std::vector<uint64_t>{1, 2}));

  // Where no project lists the revision, nothing is locked and no lock file is made.
  const fs::path elsewhere = root_ / "no_project";
  fs::create_directories(elsewhere);
  const struct {
    std::vector<std::string> args;
    std::string error;
    fs::path no_file;
  } refused[] = {
      {{"export_design", elsewhere.string(), "sampler", (elsewhere / "x.kdb").string()},
       elsewhere.string() + ": no project file there lists revision \"sampler\"",
       elsewhere / "sampler.lock"},
      {{"convert_partition", dir, "other"},
       dir + ": no project file there lists revision \"other\"",
       project / "other.lock"},
      {{"convert_partition", dir, "../escape"},
       "\"../escape\" is not a valid revision name: it holds '/'",
       root_ / "escape.lock"},
  };
  for (const auto& c : refused) {
    const COMMAND_RUN r = run(c.args);
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find(c.error), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(c.no_file)) << c.no_file;
  }
}

// A change a script asks for waits for the lock before it reads anything, so what another program
// commits meanwhile is the base it works on, and the wait is announced.
TEST_F(NetshellConcurrency, ScriptCommandWaitsForTheLockBeforeItReads) {
  const fs::path project = copy_of_example("waiting");
  const fs::path design = root_ / "design.kdb";
  fs::copy_file(project / "db" / "sampler.1.kdb", design);
  const fs::path script = root_ / "import.tcl";
  std::ofstream(script) << "package require ::korvan::database_manager\n"
                           "lassign $argv revision dir file\n"
                           "puts [::korvan::database_manager::internal::import_design $dir $revision $file]\n";
  std::string error;
  auto lock = platform::KHD_REVISION_LOCK::acquire(project.string(), "sampler", platform::KHD_LOCK_MODE::exclusive,
                                                   std::chrono::milliseconds(0), nullptr, &error);
  ASSERT_TRUE(lock) << error;
  const fs::path log = root_ / "import.log";
  run_command("(KORVAN_INI=" + shell_quote((root_ / "on.ini").string()) + " " + shell_quote(netshell_binary().string()) +
              " -t " + shell_quote(script.string()) + " sampler " + shell_quote(project.string()) + " " +
              shell_quote(design.string()) + " > " + shell_quote(log.string()) + " 2>&1; echo $? > " +
              shell_quote(log.string() + ".code") + ") > /dev/null 2>&1 &");
  // Each wait is for the event itself, with a hang guard of minutes.
  const auto guard = [] { return std::chrono::steady_clock::now() + std::chrono::minutes(5); };
  bool announced = false;
  for (const auto until = guard(); !announced && std::chrono::steady_clock::now() < until;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    announced = read_all(log).find("Info (39093)") != std::string::npos;
  }
  EXPECT_TRUE(announced) << read_all(log);
  lock.reset();
  std::string code;
  for (const auto until = guard(); code.empty() && std::chrono::steady_clock::now() < until;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (fs::exists(log.string() + ".code")) code = read_all(log.string() + ".code");
  }
  ASSERT_FALSE(code.empty()) << read_all(log);
  EXPECT_EQ(std::stoi(code), 0) << read_all(log);
  EXPECT_NE(read_all(log).find("as snapshot 2"), std::string::npos) << read_all(log);
}

// A revision_lock_wait that is no number of seconds is named in a warning, once, and the default
// wait applies; the run goes on.
TEST_F(NetshellConcurrency, BadLockWaitIsNamedAndTheDefaultApplies) {
  const fs::path project = copy_of_example("badwait");
  for (const char* value : {"soon", "-5", "1e9"}) {
    SCOPED_TRACE(value);
    std::ofstream(root_ / "bad.ini", std::ios::trunc) << "revision_lock_wait = " << value << "\n";
    const COMMAND_RUN r = run_command("KORVAN_INI=" + shell_quote((root_ / "bad.ini").string()) + " " +
                                      shell_quote(netshell_binary().string()) + " " + shell_quote(project.string()) +
                                      " --export_design");
    EXPECT_EQ(r.code, 0) << r.output;
    const std::string warning = std::string("Warning (39074): Ignored a switch value: switch revision_lock_wait = \"") +
                                value + "\" is no whole number of seconds from 0 to 86400; the default of 30 s applies";
    const size_t at = r.output.find(warning);
    EXPECT_NE(at, std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Ignored a switch value", at + warning.size()), std::string::npos) << "warned twice:\n" << r.output;
  }
}

}  // namespace
