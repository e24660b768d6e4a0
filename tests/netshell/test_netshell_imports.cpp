// The imports of netshell on copies of the example, as a user runs them: an exported design or block
// edited so that two atoms share one name is refused, naming the atoms, and nothing is saved (the
// snapshot list, the snapshots and the settings stay byte for byte); the same files unedited are
// taken in. Afterwards the revision passes the import check either way.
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
using platform::test::run_netshell;
using platform::test::read_all;
using platform::test::run_command;
using platform::test::shell_quote;


// Replaces the one occurrence of `from` (of the same length as `to`, so that the byte count the
// file's header gives before its netlist stays right).
void edit_once(const fs::path& file, const std::string& from, const std::string& to) {
  ASSERT_EQ(from.size(), to.size());
  std::string text = read_all(file);
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from << " not in " << file;
  ASSERT_EQ(text.find(from, at + 1), std::string::npos) << from << " twice in " << file;
  text.replace(at, from.size(), to);
  std::ofstream(file, std::ios::trunc | std::ios::binary) << text;
}

// Every file of the project directory (the lock file and the run's message file aside) with its bytes.
std::map<std::string, std::string> files_of(const fs::path& project) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(project)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name.ends_with(".lock") || name.ends_with(".kmsg")) continue;
    files[fs::relative(entry.path(), project).string()] = read_all(entry.path());
  }
  return files;
}

class NetshellImports : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(netshell_binary())) << netshell_binary();
    root_ = m_temp.dir();
    std::ofstream(root_ / "check.tcl")
        << "package require ::korvan::database_manager\n"
           "puts \"check=[::korvan::database_manager::check_netlist_for_import_database "
           "-revision sampler [lindex $argv 0]]\"\n";
  }

  fs::path copy_of_example(const std::string& name) {
    const fs::path dir = root_ / name / "sampler";
    fs::create_directories(dir.parent_path());
    fs::copy(fs::path(platform::test::source_root()) / "examples" / "sampler", dir,
             fs::copy_options::recursive);
    return dir;
  }

  // The import check of the revision, run as a user's script runs it.
  std::string import_check(const fs::path& project) {
    return run_command(shell_quote(netshell_binary().string()) + " -t " +
                       shell_quote((root_ / "check.tcl").string()) + " " + shell_quote(project.string()) +
                       " 2>&1")
        .output;
  }

  platform::test::SCOPED_TEMP_DIR m_temp{"netshell_imports"};
  fs::path root_;
};

TEST_F(NetshellImports, AnImportTheCheckRefusesSavesNothingAndNamesTheAtoms) {
  // A design import reads export/sampler.kdb; a block import export/core_stage3.kblk, exported from
  // snapshot 2, where stage 3 is a blackbox. The edits rename one atom to another's name.
  const std::string din1 = R"("type":"CDB_ATOM_IO_PAD_42_ENUM","name":"din[1]")";
  const std::string din0 = R"("type":"CDB_ATOM_IO_PAD_42_ENUM","name":"din[0]")";
  const std::string sum1 = R"("type":"CDB_ATOM_PELGAR_LCELL_COMB_ENUM","name":"sum[1]")";
  const std::string sum0 = R"("type":"CDB_ATOM_PELGAR_LCELL_COMB_ENUM","name":"sum[0]")";
  struct CASE {
    const char* title;
    bool block;
    std::string from;  // the edit ("" for none)
    std::string to;
    std::string action;
    std::vector<std::string> expected;  // texts of the run's output
  };
  const CASE cases[] = {
      {"design",
       false,
       din1,
       din0,
       "--import_design",
       {"Error (39096): The --import_design action",
        "export/sampler.kdb: the design fails the import check, so "
        "nothing is saved: atoms #4 and #6 share the name \"din[0]\" in netlist \"sampler\""}},
      {"block",
       true,
       sum1,
       sum0,
       "--import_block=core|stage3",
       {"Error (39096): The --import_block action",
        "export/core_stage3.kblk: the design with block \"core|stage3\" in place fails the import check, so "
        "nothing "
        "is saved: atoms #",
        "share the name \"sum[0]\" in netlist \"core|stage3\""}},
      {"partition",
       true,
       sum1,
       sum0,
       "--import_partition=core|stage3",
       // The option and its alias run one action, which the message names by the block's word.
       {"Error (39096): The --import_block action", "fails the import check, so nothing is saved",
        "share the name \"sum[0]\" in netlist \"core|stage3\""}},
      // The same files unedited are taken in.
      {"design as exported", false, "", "", "--import_design", {"Imported", "as snapshot 2"}},
      {"block as exported",
       true,
       "",
       "",
       "--import_block=core|stage3",
       {"Imported block \"core|stage3\"", "as snapshot 3"}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.title);
    const fs::path project = copy_of_example(c.title);
    fs::path exported = project / "export" / "sampler.kdb";
    if (c.block) {
      std::ofstream(project / "sampler.ksf", std::ios::app)
          << "set_instance_assignment -name PARTITION_CONVERSION BLACKBOX -to core|stage3\n";
      const COMMAND_RUN converted = run_netshell(project, {"--convert_partition"});
      ASSERT_EQ(converted.code, 0) << converted.output;
      const COMMAND_RUN block = run_netshell(project, {"--export_block=core|stage3"});
      ASSERT_EQ(block.code, 0) << block.output;
      exported = project / "export" / "core_stage3.kblk";
    } else {
      const COMMAND_RUN design = run_netshell(project, {"--export_design"});
      ASSERT_EQ(design.code, 0) << design.output;
    }
    if (!c.from.empty()) edit_once(exported, c.from, c.to);
    const std::map<std::string, std::string> before = files_of(project);
    const COMMAND_RUN run = run_netshell(project, {c.action});
    for (const std::string& text : c.expected)
      EXPECT_NE(run.output.find(text), std::string::npos) << text << "\n" << run.output;
    if (!c.from.empty()) {
      EXPECT_EQ(run.code, 1) << run.output;
      EXPECT_EQ(files_of(project), before);
    } else {
      EXPECT_EQ(run.code, 0) << run.output;
      EXPECT_EQ(files_of(project).size(), before.size() + 1);  // the new snapshot
    }
    // What the revision holds passes the check, refused or not.
    const std::string check = import_check(project);
    EXPECT_NE(check.find("check=1"), std::string::npos) << check;
  }
}

// A partition conversion commits what it made only when the check accepts it: a snapshot whose
// stage 3 holds a name twice (a database edited by hand) is not converted.
TEST_F(NetshellImports, AConversionTheCheckRefusesSavesNothing) {
  const fs::path project = copy_of_example("conversion");
  edit_once(project / "db" / "sampler.1.kdb", R"("name":"core|stage3|sum[1]","wys")",
            R"("name":"core|stage3|sum[0]","wys")");
  std::ofstream(project / "sampler.ksf", std::ios::app)
      << "set_instance_assignment -name PARTITION_CONVERSION BLACKBOX -to core|stage3\n";
  const std::map<std::string, std::string> before = files_of(project);
  const COMMAND_RUN run = run_netshell(project, {"--convert_partition"});
  EXPECT_EQ(run.code, 1) << run.output;
  EXPECT_NE(
      run.output.find("db/sampler.1.kdb: the converted design fails the import check, so nothing is saved: "
                      "atoms #"),
      std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("share the name \"sum[0]\" in netlist \"core|stage3\""), std::string::npos)
      << run.output;
  EXPECT_EQ(files_of(project), before);
}

// No text file of the project ever holds a raw NUL byte from a name: an export whose atom name holds
// one (`\u0000`) is refused by the import check, naming the atom with the byte shown as \x00, and a
// snapshot edited by hand to hold one gives no metadata file. The run's message file says the same,
// escaped.
TEST_F(NetshellImports, ANameWithANulByteReachesNoTextFile) {
  const fs::path project = copy_of_example("nul");
  ASSERT_EQ(run_netshell(project, {"--export_design"}).code, 0);
  const std::string pad = R"("type":"CDB_ATOM_IO_PAD_42_ENUM","name":"din[10]")";
  const std::string nul = R"("type":"CDB_ATOM_IO_PAD_42_ENUM","name":"d\u0000")";
  edit_once(project / "export" / "sampler.kdb", pad, nul);
  const std::map<std::string, std::string> before = files_of(project);
  const COMMAND_RUN imported = run_netshell(project, {"--import_design"});
  EXPECT_EQ(imported.code, 1) << imported.output;
  EXPECT_NE(imported.output.find("fails the import check, so nothing is saved: atom \"d\\x00\" (#"),
            std::string::npos)
      << imported.output;
  EXPECT_NE(imported.output.find(") has a name holding a control character"), std::string::npos) << imported.output;
  EXPECT_EQ(files_of(project), before);

  edit_once(project / "db" / "sampler.1.kdb", pad, nul);
  const COMMAND_RUN metadata = run_netshell(project, {"--extract_metadata"});
  EXPECT_EQ(metadata.code, 1) << metadata.output;
  EXPECT_NE(metadata.output.find("\"d\\x00\") has a name holding a control character, which no line of"),
            std::string::npos)
      << metadata.output;
  EXPECT_FALSE(fs::exists(project / "export" / "sampler.kmeta"));
  // The check of the revision says why as well.
  const std::string check = import_check(project);
  EXPECT_NE(check.find("check=0"), std::string::npos) << check;
  for (const auto& entry : fs::recursive_directory_iterator(project)) {
    if (!entry.is_regular_file() || entry.path().extension() == ".kdb") continue;  // JSON escapes it
    EXPECT_EQ(read_all(entry.path()).find('\0'), std::string::npos) << entry.path();
  }
  EXPECT_NE(read_all(project / "sampler.netshell.kmsg").find("\\\\x00"), std::string::npos);
}

// A partition conversion of a path with no atom below it is refused, FLAT as BLACKBOX: a mistyped
// path must not be reported as a conversion already done. A path whose atoms are flat already is.
TEST_F(NetshellImports, AConversionOfAPathWithNoAtomBelowItIsRefused) {
  const struct {
    const char* line;
    int code;
    const char* said;
  } cases[] = {
      {"FLAT -to nosuch|path", 1, "no atom lies below \"nosuch|path\""},
      {"BLACKBOX -to nosuch|path", 1, "no atom lies below \"nosuch|path\""},
      {"FLAT -to core|stage9", 1, "no atom lies below \"core|stage9\""},
      {"FLAT -to core|stage2", 0, "Every partition of revision \"sampler\" is as its settings ask"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const fs::path project = copy_of_example(std::string("convert_") + std::to_string(c.code) + "_" +
                                             std::to_string(&c - cases));
    std::ofstream(project / "sampler.ksf", std::ios::app)
        << "set_instance_assignment -name PARTITION_CONVERSION " << c.line << "\n";
    const std::map<std::string, std::string> before = files_of(project);
    const COMMAND_RUN run = run_netshell(project, {"--convert_partition"});
    EXPECT_EQ(run.code, c.code) << run.output;
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    if (c.code != 0) EXPECT_EQ(run.output.find("is as its settings ask"), std::string::npos) << run.output;
    EXPECT_EQ(files_of(project), before);
  }
}

// The memory update works on a design the check refuses (it changes memory contents only, and a
// synthesized netlist may hold a name twice until a compile repairs it): it saves the next snapshot
// and warns what an import of it would meet. A design the check accepts gets no warning.
TEST_F(NetshellImports, TheMemoryUpdateSavesADesignTheCheckRefusesAndSaysSo) {
  for (const bool edited : {true, false}) {
    SCOPED_TRACE(edited ? "a name twice" : "as shipped");
    const fs::path project = copy_of_example(edited ? "update_edited" : "update");
    if (edited) {
      edit_once(project / "db" / "sampler.1.kdb", R"("name":"core|stage3|sum[1]","wys")",
                R"("name":"core|stage3|sum[0]","wys")");
    }
    const COMMAND_RUN run = run_netshell(project, {"--update_mif"});
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_TRUE(fs::exists(project / "db" / "sampler.2.kdb"));
    const std::string warning =
        "Warning (39071): The compiled design of revision \"sampler\" does not pass the import checks -- the "
        "memory "
        "update goes on, but the design cannot be imported as it is: atoms #";
    EXPECT_EQ(run.output.find(warning) != std::string::npos, edited) << run.output;
    if (edited) {
      EXPECT_NE(run.output.find("share the name \"core|stage3|sum[0]\" in netlist \"sampler\""),
                std::string::npos)
          << run.output;
    }
  }
}

}  // namespace
