// An output file the user names never writes over a file the project keeps: --rcf, and the commands
// of a -t script that write a file (export_design, extract_metadata) or a block file, refuse the
// project file, a revision's settings and lock and anything in db/, however a link or ".." names
// them, with an error naming the option and the file, and leave the project as it was. Anywhere
// else, an existing file included, they write as before.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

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

using TREE = platform::test::FILE_TREE;
using platform::test::tree_of;

// The tree without the files a run leaves whatever it does (its lock and its message file).
TREE without_run_files(TREE tree) {
  tree.erase("sampler.lock");
  tree.erase("sampler.netshell.kmsg");
  return tree;
}

// What a refused target would have replaced, as the error names it.
constexpr const char* k_kpf = "is the project file";
constexpr const char* k_ksf = "is the settings file of revision \"sampler\"";
constexpr const char* k_lock = "is the lock of revision \"sampler\"";
constexpr const char* k_db = "is the project database directory";
constexpr const char* k_in_db = "is in the project database directory";
constexpr const char* k_journal = "is the record of a change of revision \"sampler\"";
constexpr const char* k_kmsg = "is a message file of revision \"sampler\"";

struct REFUSED {
  std::string target;  // as typed, relative to the project directory
  const char* what;
};

// Every kind of file the project keeps, and the ways to name one by another name.
const std::vector<REFUSED>& refused_targets() {
  static const std::vector<REFUSED> rows = {
      {"sampler.kpf", k_kpf},
      {"sampler.ksf", k_ksf},
      {"sampler.lock", k_lock},
      {"sampler.journal", k_journal},
      {"sampler.netshell.kmsg", k_kmsg},
      {".sampler.ksf.tmp-7-0", "is a temporary of the settings file of revision \"sampler\""},
      {"journal.link", k_journal},
      {"db", k_db},
      {"db/sampler.1.kdb", k_in_db},
      {"db/sampler.snapshots", k_in_db},
      {"db/sampler.db_info", k_in_db},
      {"db/new.rcf", k_in_db},
      {"settings.link", k_ksf},
      {"dangling.link", k_in_db},
      {"dblink/sampler.1.kdb", k_in_db},
      {"kpf.hard", k_kpf},
      {"../sampler/sampler.ksf", k_ksf},
      {"export/../db/sampler.1.kdb", k_in_db},
      {"./db/./sampler.snapshots", k_in_db},
  };
  return rows;
}

class NetshellProjectOutputs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(netshell_binary())) << netshell_binary();
    m_project = m_temp.dir() / "sampler";
    fs::copy(fs::path(platform::test::source_root()) / "examples" / "sampler", m_project,
             fs::copy_options::recursive);
    fs::create_symlink("sampler.ksf", m_project / "settings.link");
    fs::create_symlink("db/sampler.2.kdb", m_project / "dangling.link");
    fs::create_symlink("db", m_project / "dblink");
    fs::create_symlink("sampler.journal", m_project / "journal.link");
    fs::create_hard_link(m_project / "sampler.kpf", m_project / "kpf.hard");
    platform::test::write_all((m_project / "notes.txt").string(), "the user's own file\n");
    std::ofstream(m_temp.dir() / "on.ini")
        << "zenal_allow_all_back_annotation = on\nrevision_lock_wait = 120\n";
    // Calls one of the database manager's commands on the project, once for each target after the
    // command's name, and prints each outcome on a line of its own.
    std::ofstream(m_temp.dir() / "outputs.tcl")
        << "package require ::korvan::database_manager\n"
           "set command [lindex $argv 0]\n"
           "foreach target [lrange $argv 1 end] {\n"
           "  set code [catch {::korvan::database_manager::internal::$command . sampler $target} result]\n"
           "  puts \"<$target> $code: $result\"\n"
           "}\n";
  }

  // netshell in the project directory with the switch that lets --rcf run.
  COMMAND_RUN run(const std::vector<std::string>& args) const {
    std::string command = "cd " + shell_quote(m_project.string()) +
                          " && env KORVAN_INI=" + shell_quote((m_temp.dir() / "on.ini").string()) + " " +
                          shell_quote(netshell_binary().string());
    for (const std::string& arg : args) command += " " + shell_quote(arg);
    return run_command(command);
  }

  // A -t script that calls `command` for each target; the first argument names no project, so the
  // script runs without one.
  COMMAND_RUN run_script(const std::string& command, const std::vector<std::string>& targets) const {
    std::vector<std::string> args = {"-t", (m_temp.dir() / "outputs.tcl").string(), command};
    args.insert(args.end(), targets.begin(), targets.end());
    return run(args);
  }

  platform::test::SCOPED_TEMP_DIR m_temp{"netshell_outputs"};
  fs::path m_project;
};

TEST_F(NetshellProjectOutputs, RcfRefusesEveryFileTheProjectKeepsAndChangesNothing) {
  std::vector<REFUSED> rows = refused_targets();
  rows.push_back({(m_project / "sampler.kpf").string(), k_kpf});  // an absolute name stands
  const TREE before = tree_of(m_temp.dir());
  for (const REFUSED& row : rows) {
    SCOPED_TRACE(row.target);
    const COMMAND_RUN r = run({"sampler", "--rcf", row.target});
    EXPECT_EQ(r.code, 1) << r.output;
    const std::string full = (m_project / row.target).lexically_normal().string();
    EXPECT_NE(
        r.output.find("Error (26250): Option --rcf of Compiler Database Interface (netshell) names a file it "
                      "can't write: \"" +
                      full + "\" " + row.what),
        std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("name another file"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Generated Routing Constraints File"), std::string::npos) << r.output;
    // Refused before the run locked, read or wrote anything: not even its message file is there.
    EXPECT_TRUE(tree_of(m_temp.dir()) == before);
  }
}

// Anywhere else the file is written, over a file that is there too: that is the user's to choose.
TEST_F(NetshellProjectOutputs, RcfWritesAnyOtherFile) {
  const std::string snapshot = read_all((m_project / "db" / "sampler.1.kdb").string());
  const std::string project = read_all((m_project / "sampler.kpf").string());
  for (const char* target :
       {"out.rcf", "notes.txt", "../beside.rcf", "db.rcf", "sampler.rcf", "with blank~.rcf"}) {
    SCOPED_TRACE(target);
    const COMMAND_RUN r = run({"sampler", "--rcf", target});
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find(std::string("Generated Routing Constraints File ") + target), std::string::npos)
        << r.output;
    EXPECT_EQ(read_all((m_project / target).string()).rfind("rcf_format 1\n", 0), 0u);
  }
  EXPECT_EQ(read_all((m_project / "db" / "sampler.1.kdb").string()), snapshot);
  EXPECT_EQ(read_all((m_project / "sampler.kpf").string()), project);
}

// A -t script's commands that write a file the script names: the same refusals, one line each, and
// the project as it was; another file is written as before.
TEST_F(NetshellProjectOutputs, ScriptCommandsRefuseEveryFileTheProjectKeeps) {
  std::vector<std::string> targets;
  for (const REFUSED& row : refused_targets()) targets.push_back(row.target);
  const TREE before = tree_of(m_temp.dir());
  for (const char* command : {"export_design", "extract_metadata"}) {
    SCOPED_TRACE(command);
    const COMMAND_RUN r = run_script(command, targets);
    EXPECT_EQ(r.code, 0) << r.output;
    for (const REFUSED& row : refused_targets()) {
      EXPECT_NE(r.output.find("<" + row.target + "> 1: \"" + row.target + "\" " + row.what),
                std::string::npos)
          << row.target << "\n"
          << r.output;
    }
    // Refused before the command took the lock.
    EXPECT_TRUE(tree_of(m_temp.dir()) == before);
  }
  const COMMAND_RUN design = run_script("export_design", {"copy.kdb", "notes.txt"});
  EXPECT_NE(design.output.find("<copy.kdb> 0: 1"), std::string::npos) << design.output;
  EXPECT_NE(design.output.find("<notes.txt> 0: 1"), std::string::npos) << design.output;
  EXPECT_EQ(read_all((m_project / "notes.txt").string()),
            read_all((m_project / "db" / "sampler.1.kdb").string()));
  const COMMAND_RUN metadata = run_script("extract_metadata", {"atoms.kmeta"});
  EXPECT_NE(metadata.output.find("<atoms.kmeta> 0: Wrote the metadata of "), std::string::npos)
      << metadata.output;
  TREE after = tree_of(m_temp.dir());
  for (const char* written :
       {"sampler/copy.kdb", "sampler/notes.txt", "sampler/atoms.kmeta", "sampler/sampler.lock"})
    after.erase(written);
  TREE expected = before;
  expected.erase("sampler/notes.txt");
  EXPECT_TRUE(after == expected);
}

// An output may be the one file of the run's that it is for, and no other: --rcf the revision's
// routing-constraints file, but not the files in export/; the script commands each their own file in
// export/, but not the other one.
TEST_F(NetshellProjectOutputs, EachOutputMayBeItsOwnFileOfTheRunOnly) {
  fs::create_directories(m_project / "export");
  const TREE before = tree_of(m_temp.dir());
  for (const auto& [target, what] : std::vector<std::pair<std::string, std::string>>{
           {"export/sampler.kdb", "is the exported design of revision \"sampler\""},
           {"export/sampler.kmeta", "is the atom metadata of revision \"sampler\""},
           {"export/core_stage0.kblk", "is a block file"}}) {
    SCOPED_TRACE(target);
    const COMMAND_RUN r = run({"sampler", "--rcf", target});
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find((m_project / target).string() + "\" " + what), std::string::npos) << r.output;
  }
  const COMMAND_RUN design = run_script("export_design", {"export/sampler.kmeta"});
  EXPECT_NE(design.output.find("<export/sampler.kmeta> 1: \"export/sampler.kmeta\" is the atom metadata"),
            std::string::npos)
      << design.output;
  const COMMAND_RUN metadata = run_script("extract_metadata", {"export/sampler.kdb", "sampler.rcf"});
  EXPECT_NE(metadata.output.find("<export/sampler.kdb> 1: \"export/sampler.kdb\" is the exported design"),
            std::string::npos)
      << metadata.output;
  EXPECT_NE(metadata.output.find("<sampler.rcf> 1: \"sampler.rcf\" is the routing-constraints file"),
            std::string::npos)
      << metadata.output;
  EXPECT_TRUE(tree_of(m_temp.dir()) == before);
}

// The actions write into export/; where that is a link into the database, they refuse too, and the
// database stays as it was.
TEST_F(NetshellProjectOutputs, ActionsRefuseAnExportDirectoryThatIsTheDatabase) {
  fs::create_symlink("db", m_project / "export");
  const TREE before = without_run_files(tree_of(m_project));
  const struct {
    const char* option;
    const char* file;
  } rows[] = {
      {"--export_design", "sampler.kdb"},
      {"--extract_metadata", "sampler.kmeta"},
      {"--export_block=core|stage0", "core_stage0.kblk"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.option);
    const COMMAND_RUN r = run({"sampler", row.option});
    EXPECT_EQ(r.code, 1) << r.output;
    const std::string action = std::string(row.option).substr(2, std::string(row.option).find('=') - 2);
    EXPECT_NE(r.output.find("Error (39096): The --" + action +
                            " action of Compiler Database Interface (netshell) "
                            "failed: \""),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find(std::string("export/") + row.file + "\" " + k_in_db), std::string::npos)
        << r.output;
    EXPECT_FALSE(fs::exists(m_project / "db" / row.file));
    EXPECT_TRUE(without_run_files(tree_of(m_project)) == before);
  }
}

}  // namespace
