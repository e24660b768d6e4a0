// The project directory is reached one way for the whole run: opened once, as the system resolves
// the name the user gave, and every file of the project (lock, settings, memory files, db/, export/,
// message file, the files options name below the project) relative to it. A name with ".." after a
// link, a directory exchanged for a link to a copy while runs go on, and an output named below the
// project through a link are each met here with real runs of the program.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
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
using platform::test::tree_of;

class NetshellProjectDir : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(netshell_binary())) << netshell_binary();
    std::ofstream(m_temp.dir() / "on.ini") << "zenal_allow_all_back_annotation = on\nrevision_lock_wait = 120\n";
  }

  // A copy of the bundled example at `dir`; with `other_words`, its first memory file gives word 0 of
  // ram_a another value, so that a snapshot built from it differs from one built from the example's.
  static void copy_example(const fs::path& dir, bool other_words = false) {
    fs::create_directories(dir.parent_path());
    fs::copy(fs::path(platform::test::source_root()) / "examples" / "sampler", dir, fs::copy_options::recursive);
    if (!other_words) return;
    const fs::path mif = dir / "sampler_ram_a.mif";
    std::string text = read_all(mif.string());
    const size_t at = text.find("00 : 07;");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 8, "00 : 08;");
    platform::test::write_all(mif.string(), text);
  }

  // netshell run in `cwd` with `args`.
  COMMAND_RUN run_in(const fs::path& cwd, const std::vector<std::string>& args) const {
    std::string command = "cd " + shell_quote(cwd.string()) + " && env KORVAN_INI=" +
                          shell_quote((m_temp.dir() / "on.ini").string()) + " " +
                          shell_quote(netshell_binary().string());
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

  // The netlist text of a snapshot (what follows its "netlist N" record): the memory words a memory
  // update wrote are in it, the stamps of the files are not.
  static std::string netlist_of(const fs::path& project, uint64_t id) {
    const std::string text = read_all(platform::khd_snapshot_path(project.string(), "sampler", id));
    const size_t at = text.find("\nnetlist ");
    return at == std::string::npos ? std::string() : text.substr(text.find('\n', at + 1) + 1);
  }

  platform::test::SCOPED_TEMP_DIR m_temp{"netshell_project_dir"};
};

// "lnk/../sampler" with lnk leading to a/b is a/sampler, as the system resolves it: the run takes the
// lock, the settings, the memory files, db/ and export/ of a/sampler, writes its message file there,
// and the sampler beside lnk (the name's lexical reading), whose memory file differs, is not touched.
TEST_F(NetshellProjectDir, ADotDotAfterALinkIsTheDirectoryTheSystemResolves) {
  const fs::path root = m_temp.dir();
  fs::create_directories(root / "a" / "b");
  copy_example(root / "a" / "sampler");
  copy_example(root / "sampler", true);
  fs::create_directory_symlink(fs::path("a") / "b", root / "lnk");
  const auto lexical_before = tree_of(root / "sampler");

  const COMMAND_RUN update = run_in(root, {"lnk/../sampler", "--update_mif"});
  ASSERT_EQ(update.code, 0) << update.output;
  // The example's words, from a/sampler's own memory files: the netlist is the compiled one.
  EXPECT_EQ(snapshots(root / "a" / "sampler"), (std::vector<uint64_t>{1, 2}));
  EXPECT_EQ(netlist_of(root / "a" / "sampler", 2), netlist_of(root / "a" / "sampler", 1));
  EXPECT_TRUE(fs::is_regular_file(root / "a" / "sampler" / "sampler.netshell.kmsg"));
  EXPECT_TRUE(fs::is_regular_file(root / "a" / "sampler" / "sampler.lock"));
  // The messages name the files that were read.
  EXPECT_NE(update.output.find((root / "a" / "sampler" / "sampler_ram_a.mif").string()), std::string::npos)
      << update.output;

  // A script action through the same name works in a/sampler too.
  const COMMAND_RUN exported = run_in(root, {"lnk/../sampler", "--export_design"});
  ASSERT_EQ(exported.code, 0) << exported.output;
  EXPECT_EQ(read_all((root / "a" / "sampler" / "export" / "sampler.kdb").string()),
            read_all(platform::khd_snapshot_path((root / "a" / "sampler").string(), "sampler", 2)));

  EXPECT_TRUE(tree_of(root / "sampler") == lexical_before);

  // The other project, named plainly, takes its own memory file: its words differ.
  const COMMAND_RUN other = run_in(root, {"sampler", "--update_mif"});
  ASSERT_EQ(other.code, 0) << other.output;
  EXPECT_NE(netlist_of(root / "sampler", 2), netlist_of(root / "sampler", 1));
}

// The project directory exchanged again and again with a link to a copy of it (whose memory file
// differs) while memory updates run: every run works wholly in the directory it opened. Each
// directory's snapshots are built from its own memory file, its lock and message file are its own,
// and every run succeeds or fails naming why.
TEST_F(NetshellProjectDir, AProjectDirectoryExchangedDuringRunsNeverTakesTheOthersFiles) {
  const fs::path work = m_temp.dir() / "work";
  const fs::path copy = m_temp.dir() / "copy" / "sampler";
  copy_example(work / "sampler");
  copy_example(copy, true);
  const fs::path links = m_temp.dir() / "links";
  fs::create_directories(links);
  fs::create_directory_symlink(copy, links / "sampler");

  constexpr int k_runs = 4;
  std::vector<COMMAND_RUN> runs;
  {
    platform::test::EXCHANGE_LOOP_PROCESS loop(work / "sampler", links / "sampler");
    for (int i = 0; i < k_runs; ++i) runs.push_back(run_in(work, {"sampler", "--update_mif"}));
    EXPECT_GT(loop.stop(), 0u);
  }
  ASSERT_TRUE(fs::is_directory(fs::symlink_status(work / "sampler")));
  int succeeded = 0;
  for (const COMMAND_RUN& r : runs) {
    EXPECT_TRUE(r.code == 0 || (r.code == 1 && r.output.find("Error (") != std::string::npos))
        << r.code << "\n" << r.output;
    succeeded += r.code == 0 ? 1 : 0;
  }
  const std::vector<uint64_t> own = snapshots(work / "sampler");
  const std::vector<uint64_t> other = snapshots(copy);
  EXPECT_EQ(own.size() - 1 + other.size() - 1, static_cast<size_t>(succeeded));
  // The project's snapshots hold the example's words, the copy's the copy's: the copy's differ.
  for (const uint64_t id : own) EXPECT_EQ(netlist_of(work / "sampler", id), netlist_of(work / "sampler", 1)) << id;
  const std::string copy_words = netlist_of(copy, other.back());
  if (other.size() > 1) EXPECT_NE(copy_words, netlist_of(copy, 1));
  for (size_t i = 1; i < other.size(); ++i) EXPECT_EQ(netlist_of(copy, other[i]), copy_words) << other[i];
  // Each run's message file is where its lock and snapshot are: one in each directory that had a run.
  EXPECT_EQ(fs::exists(work / "sampler" / "sampler.netshell.kmsg"), fs::exists(work / "sampler" / "sampler.lock"));
  EXPECT_EQ(fs::exists(copy / "sampler.netshell.kmsg"), fs::exists(copy / "sampler.lock"));
}

// --rcf names a file below the project through a link (a directory of the project that is a link to
// one outside, or export/ made a link), also when the name reaches the project by a link of the
// user's: refused before anything is written, naming the link; the
// outside directory stays empty and the settings as they were. A file outside the project that the
// user names, through a link of the user's own, is written as given.
TEST_F(NetshellProjectDir, AnOutputBelowTheProjectThroughALinkIsRefused) {
  const fs::path root = m_temp.dir();
  const fs::path project = root / "sampler";
  copy_example(project);
  fs::create_directories(root / "outdir");
  fs::create_directories(root / "outexport");
  fs::create_directory_symlink("../outdir", project / "sub");
  fs::create_directory_symlink("../outexport", project / "export");
  const std::string settings = read_all((project / "sampler.ksf").string());
  struct ROW {
    std::string target;
    std::string link;  // the link the error names
  };
  const ROW rows[] = {
      {"sub/o.rcf", "sub"},
      {"export/p.rcf", "export"},
      {"./sub/deeper/../o.rcf", "sub"},
      {(project / "sub" / "o.rcf").string(), "sub"},
      // The project named another way (a link of the user's to it), then a link of the project's.
      {(root / "alias" / "sub" / "o.rcf").string(), "sub"},
      {"../alias/export/q.rcf", "export"},
      {"../alias/sub/../sub/o.rcf", "sub"},
  };
  fs::create_directory_symlink(project, root / "alias");
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.target);
    const COMMAND_RUN r = run_in(project, {"sampler", "--rcf", row.target});
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("/" + row.link + ": a symbolic link, which is never written through"), std::string::npos)
        << r.output;
    EXPECT_TRUE(fs::is_empty(root / "outdir"));
    EXPECT_TRUE(fs::is_empty(root / "outexport"));
    EXPECT_EQ(read_all((project / "sampler.ksf").string()), settings);
  }
  // Outside the project, as the user names it (through a link of the user's own too).
  fs::create_directory_symlink(root / "outdir", root / "mine");
  for (const std::string& target : {std::string("../outdir/o.rcf"), (root / "mine" / "q.rcf").string()}) {
    SCOPED_TRACE(target);
    const COMMAND_RUN r = run_in(project, {"sampler", "--rcf", target});
    EXPECT_EQ(r.code, 0) << r.output;
  }
  EXPECT_EQ(read_all((root / "outdir" / "o.rcf").string()).rfind("rcf_format 1\n", 0), 0u);
  EXPECT_EQ(read_all((root / "outdir" / "q.rcf").string()).rfind("rcf_format 1\n", 0), 0u);
}

}  // namespace

namespace {

// The project directory renamed after the run opened it (here while the run waits for the revision
// lock, which another process holds): every action goes on in the directory it opened, the Tcl
// script actions and their checks included, and nothing is made under the old name. The messages
// keep naming the project as the user named it.
TEST_F(NetshellProjectDir, ARenamedProjectDirectoryIsStillTheRunsOwn) {
  const fs::path root = m_temp.dir();
  const fs::path project = root / "sampler";
  const fs::path moved = root / "moved";
  const struct {
    std::vector<std::string> action;
    std::vector<std::string> before;  // an action run first, on the project as it is
    const char* written;              // in the moved directory
    const char* said;                 // in the output
    std::vector<uint64_t> snapshots;
  } rows[] = {
      {{"--export_design"}, {}, "export/sampler.kdb", "Exported snapshot 1", {1}},
      {{"--import_design"}, {"--export_design"}, "db/sampler.2.kdb", "as snapshot 2", {1, 2}},
      {{"--extract_metadata"}, {}, "export/sampler.kmeta", "Wrote the metadata of", {1}},
      {{"--update_mif"}, {}, "db/sampler.2.kdb", "Processed Memory Initialization File", {1, 2}},
      {{"--rcf", "out.rcf"}, {}, "out.rcf", "Generated Routing Constraints File out.rcf", {1}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.action.front());
    fs::remove_all(project);
    fs::remove_all(moved);
    copy_example(project);
    if (!row.before.empty()) ASSERT_EQ(run_in(root, {"sampler", row.before.front()}).code, 0);
    const fs::path out = root / "out.txt";
    fs::remove(out);
    {
      platform::test::LOCK_HOLDER_PROCESS holder((project / "sampler.lock").string());
      ASSERT_GT(holder.pid(), 0);
      std::string command = "cd " + shell_quote(root.string()) +
                            " && (env KORVAN_INI=" + shell_quote((m_temp.dir() / "on.ini").string()) + " " +
                            shell_quote(netshell_binary().string()) + " sampler";
      for (const std::string& arg : row.action) command += " " + shell_quote(arg);
      command += "; echo \"exit=$?\") > " + shell_quote(out.string()) + " 2>&1 &";
      ASSERT_EQ(run_command(command).code, 0);
      // A hang guard: the run says it waits at once.
      for (int tick = 0; tick < 1200 &&
                         read_all(out.string()).find("Waiting for the project revision") == std::string::npos;
           ++tick)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ASSERT_NE(read_all(out.string()).find("Waiting for the project revision"), std::string::npos)
          << read_all(out.string());
      fs::rename(project, moved);
    }
    std::string output;
    for (int tick = 0; tick < 1200 && (output = read_all(out.string())).find("exit=") == std::string::npos;
         ++tick)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_NE(output.find("exit=0"), std::string::npos) << output;
    EXPECT_NE(output.find(row.said), std::string::npos) << output;
    EXPECT_TRUE(fs::is_regular_file(moved / row.written)) << row.written;
    EXPECT_TRUE(fs::is_regular_file(moved / "sampler.netshell.kmsg"));
    EXPECT_EQ(snapshots(moved), row.snapshots);
    EXPECT_FALSE(fs::exists(project));
  }
}

}  // namespace

namespace {

// --import_design looks for the exported design in the directory the run opened: missing (or its
// directory missing), it says so and how to go on; something there that cannot be read is named
// with its reason by the import itself, not as missing.
TEST_F(NetshellProjectDir, AnImportWithoutItsExportSaysWhatIsMissing) {
  const fs::path project = m_temp.dir() / "sampler";
  const std::string missing =
      "sampler/export/sampler.kdb is missing: export a design there with --export_design first";
  const struct {
    const char*
        made;  // "": no export/, "export": the directory alone, "file": a directory in the file's place
    const char* said;
  } rows[] = {
      {"", missing.c_str()},
      {"export", missing.c_str()},
      {"file", "export/sampler.kdb: cannot read the file: Is a directory"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.made);
    fs::remove_all(project);
    copy_example(project);
    if (std::string(row.made) == "export") fs::create_directories(project / "export");
    if (std::string(row.made) == "file") fs::create_directories(project / "export" / "sampler.kdb");
    const COMMAND_RUN r = run_in(m_temp.dir(), {"sampler", "--import_design"});
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find(row.said), std::string::npos) << r.output;
    EXPECT_EQ(snapshots(project), (std::vector<uint64_t>{1}));
  }
}

}  // namespace
