// Runs of netshell started at the same time on one project, as separate processes: each run holds
// the revision lock from its first read to its last write, so no run loses another's assignments
// or snapshots, and the snapshot list and version index agree.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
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

}  // namespace
