// What a project may hold in place of its files, and what a run does with it: a symbolic link to a
// file outside the project is never written through (the file stays byte for byte as it was), also
// when a directory is exchanged for one while runs go on, and a FIFO is refused at once rather than
// waited on while the run holds the revision lock. Either way the action fails naming the file,
// nothing is saved, and the next run finds the revision free.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/base/ostrel_fstream.h"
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

// The hang guard: a run that neither fails nor passes within this is stopped (`timeout` then exits
// with k_timed_out). A whole action takes a few seconds, several times that on a loaded machine.
constexpr int k_timeout_seconds = 300;
constexpr int k_timed_out = 124;
constexpr const char* k_victim_text = "the user's own file, outside the project\n";

class NetshellForeignFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(netshell_binary())) << netshell_binary();
    m_outside = m_temp.dir() / "outside";
    fs::create_directories(m_outside);
    std::ofstream(m_temp.dir() / "on.ini") << "zenal_allow_all_back_annotation = on\nrevision_lock_wait = 120\n";
  }

  // A fresh copy of the bundled example; with `block`, its instance core|stage3 made a block (a
  // blackbox of its own) in a second snapshot, which the block actions need.
  void fresh_project(bool block = false) {
    fs::remove_all(m_project);
    fs::copy(fs::path(platform::test::source_root()) / "examples" / "sampler", m_project,
             fs::copy_options::recursive);
    if (!block) return;
    std::ofstream(m_project / "sampler.ksf", std::ios::app)
        << "set_instance_assignment -name PARTITION_CONVERSION BLACKBOX -to core|stage3\n";
    const COMMAND_RUN converted = run({"--convert_partition"});
    ASSERT_EQ(converted.code, 0) << converted.output;
  }

  // netshell in the project directory, stopped if it has not ended in k_timeout_seconds.
  COMMAND_RUN run(const std::vector<std::string>& args) const {
    std::string command = "cd " + shell_quote(m_project.string()) + " && env KORVAN_INI=" +
                          shell_quote((m_temp.dir() / "on.ini").string()) + " timeout " +
                          std::to_string(k_timeout_seconds) + " " + shell_quote(netshell_binary().string()) +
                          " sampler";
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

  // Replaces `file` of the project with a link to a copy of it outside (or to a new outside file,
  // when the project has none), returning the outside file.
  fs::path link_out(const std::string& file) const {
    const fs::path inside = m_project / file;
    const fs::path victim = m_outside / fs::path(file).filename();
    if (fs::exists(inside)) {
      fs::copy_file(inside, victim, fs::copy_options::overwrite_existing);
      fs::remove(inside);
      fs::copy_file(victim, m_temp.dir() / "kept");
    } else {
      fs::create_directories(inside.parent_path());
      platform::test::write_all(victim.string(), k_victim_text);
    }
    fs::create_symlink(victim, inside);
    return victim;
  }

  platform::test::SCOPED_TEMP_DIR m_temp{"netshell_foreign"};
  fs::path m_project = m_temp.dir() / "sampler";
  fs::path m_outside;
};

struct ROW {
  const char* file;                  // the project's file (or directory) that is replaced
  std::vector<std::string> action;   // what the run is asked
  bool directory = false;            // a directory link in place of a directory
};

// A link to a file outside the project in place of each file a run writes: the action fails naming
// the file, the outside file is unchanged, so is the link, nothing is saved, and once the link is
// gone the same action succeeds.
TEST_F(NetshellForeignFiles, ALinkOutOfTheProjectIsNeverWrittenThrough) {
  const ROW rows[] = {
      {"sampler.netshell.kmsg", {"--update_mif"}},
      {"sampler.ksf", {"--back_annotate=lc"}},
      {"db/sampler.snapshots", {"--update_mif"}},
      {"db/sampler.2.kdb", {"--update_mif"}},
      {"db/sampler.db_info", {"--update_mif"}},
      {"export/sampler.kdb", {"--export_design"}},
      {"export/sampler.kmeta", {"--extract_metadata"}},
      {"export/core_stage3.kblk", {"--export_block=core|stage3"}},
      {"out.rcf", {"--rcf", "out.rcf"}},
      {"db", {"--update_mif"}, true},
      {"export", {"--export_design"}, true},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.file);
    fresh_project(row.action.front().rfind("--export_block", 0) == 0);
    const std::vector<uint64_t> ids = snapshots();
    fs::remove_all(m_outside);
    fs::create_directories(m_outside);
    const fs::path inside = m_project / row.file;
    if (row.directory) {
      if (fs::exists(inside)) fs::copy(inside, m_outside / row.file, fs::copy_options::recursive);
      fs::create_directories(m_outside / row.file);
      fs::remove_all(inside);
      fs::create_directory_symlink(m_outside / row.file, inside);
    } else {
      link_out(row.file);
    }
    const std::string file = row.file;
    const auto outside_before = tree_of(m_outside);
    // Beside the link, the run may leave its lock file and (but for the link in its place) its
    // messages; nothing else.
    const auto of_interest = [&](platform::test::FILE_TREE tree) {
      tree.erase("sampler.lock");
      if (file != "sampler.netshell.kmsg") tree.erase("sampler.netshell.kmsg");
      return tree;
    };
    const auto project_before = of_interest(tree_of(m_project));
    const COMMAND_RUN r = run(row.action);
    EXPECT_EQ(r.code, 1) << r.output;
    // The writers name the file in quotes; the message file and the directories are named bare.
    const bool bare = row.directory || file == "sampler.netshell.kmsg";
    EXPECT_NE(r.output.find(file + (bare ? "" : "\"") + ": " + platform::k_file_is_link), std::string::npos)
        << r.output;
    // The message file is written, or, refused when the lock was taken, not tried again.
    EXPECT_EQ(r.output.find("39073"), std::string::npos) << r.output;
    EXPECT_TRUE(tree_of(m_outside) == outside_before);
    EXPECT_TRUE(of_interest(tree_of(m_project)) == project_before);
    EXPECT_EQ(snapshots(), ids);

    // Without the link (and with the file it stood for), the same run succeeds: the revision is free
    // and the project as it was.
    fs::remove(inside);
    const fs::path kept = m_temp.dir() / "kept";
    if (row.directory && fs::exists(m_outside / row.file / "sampler.1.kdb"))
      fs::copy(m_outside / row.file, inside, fs::copy_options::recursive);
    if (fs::exists(kept)) fs::rename(kept, inside);
    const COMMAND_RUN again = run(row.action);
    EXPECT_EQ(again.code, 0) << again.output;
  }
}

// db/ and export/ exchanged again and again for links to copies of them outside the project while
// memory updates and design exports run: every run either succeeds wholly in the project's own
// directories or fails naming the link it found. The outside copies stay byte for byte as they were
// with nothing added, every run that succeeded added its snapshot to the project's list with its
// payload in the project's db/, nothing is left behind, and a run afterwards succeeds.
TEST_F(NetshellForeignFiles, DirectoriesExchangedForLinksDuringRunsAreNeverWrittenThrough) {
  fresh_project();
  ASSERT_EQ(run({"--export_design"}).code, 0);
  const std::vector<uint64_t> ids_before = snapshots();
  fs::copy(m_project / "db", m_outside / "db", fs::copy_options::recursive);
  fs::copy(m_project / "export", m_outside / "export", fs::copy_options::recursive);
  const fs::path links = m_temp.dir() / "links";
  fs::create_directories(links);
  fs::create_directory_symlink(m_outside / "db", links / "db");
  fs::create_directory_symlink(m_outside / "export", links / "export");
  const auto outside_before = tree_of(m_outside);

  // Both kinds of run, several times each: an update reads and writes db/, an export reads db/ and
  // writes export/.
  constexpr int k_rounds = 2;
  int updates = 0;
  std::vector<COMMAND_RUN> runs;
  {
    platform::test::EXCHANGE_LOOP_PROCESS db_loop(m_project / "db", links / "db");
    platform::test::EXCHANGE_LOOP_PROCESS export_loop(m_project / "export", links / "export");
    for (int round = 0; round < k_rounds; ++round) {
      for (const char* action : {"--update_mif", "--export_design"}) {
        runs.push_back(run({action}));
        if (runs.back().code == 0 && std::string(action) == "--update_mif") ++updates;
      }
    }
    EXPECT_GT(db_loop.stop(), 0u);
    EXPECT_GT(export_loop.stop(), 0u);
  }
  ASSERT_TRUE(fs::is_directory(fs::symlink_status(m_project / "db")));
  ASSERT_TRUE(fs::is_directory(fs::symlink_status(m_project / "export")));
  const std::string link_text = std::string(": ") + platform::k_file_is_link;
  for (const COMMAND_RUN& r : runs) {
    // A run that failed found a link where it opened a directory, and said so.
    EXPECT_TRUE(r.code == 0 || (r.code == 1 && (r.output.find("/db" + link_text) != std::string::npos ||
                                                r.output.find("/export" + link_text) != std::string::npos)))
        << r.code << "\n"
        << r.output;
  }
  EXPECT_TRUE(tree_of(m_outside) == outside_before);
  std::vector<uint64_t> ids = snapshots();
  ASSERT_EQ(ids.size(), ids_before.size() + static_cast<size_t>(updates));
  for (const auto& [name, bytes] : tree_of(m_project))
    EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;

  // Every snapshot the list names is in the project's db/, and a run afterwards reads the latest
  // one: the export holds it.
  ASSERT_EQ(run({"--export_design"}).code, 0);
  for (const uint64_t id : ids) {
    EXPECT_TRUE(fs::is_regular_file(platform::khd_snapshot_path(m_project.string(), "sampler", id))) << id;
  }
  EXPECT_EQ(read_all((m_project / "export" / "sampler.kdb").string()),
            read_all(platform::khd_snapshot_path(m_project.string(), "sampler", ids.back())));
  EXPECT_TRUE(tree_of(m_outside) == outside_before);
}

// A FIFO in place of each file a run reads (or of its message file): refused naming the file, with
// nothing saved. No process ever opens the FIFO at its other end, so a run that opened it to read or
// to write would wait there until the hang guard stops it: a run that ends by itself, with its own
// error, did not wait on it. Once the FIFO is gone the revision is free and the run succeeds.
TEST_F(NetshellForeignFiles, AFifoIsRefusedAtOnce) {
  const ROW rows[] = {
      {"sampler.ksf", {"--update_mif"}},
      {"sampler.kpf", {"--update_mif"}},
      {"sampler.netshell.kmsg", {"--update_mif"}},
      {"db/sampler.snapshots", {"--update_mif"}},
      {"db/sampler.1.kdb", {"--update_mif"}},
      {"db/sampler.db_info", {"--update_mif"}},
      {"db/sampler.snapshots", {"--export_design"}},
      {"export/sampler.kdb", {"--import_design"}},
      {"export/core_stage3.kblk", {"--import_block=core|stage3"}},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(std::string(row.file) + " " + row.action.front());
    const bool block = row.action.front().rfind("--import_block", 0) == 0;
    fresh_project(block);
    // The exported files the imports read are made first, by the project itself.
    if (row.action.front() == "--import_design") ASSERT_EQ(run({"--export_design"}).code, 0);
    if (block) ASSERT_EQ(run({"--export_block=core|stage3"}).code, 0);
    const std::vector<uint64_t> ids = snapshots();
    const fs::path fifo = m_project / row.file;
    const fs::path kept = m_temp.dir() / "kept";
    fs::create_directories(fifo.parent_path());
    if (fs::exists(fifo)) fs::rename(fifo, kept);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const COMMAND_RUN r = run(row.action);
    ASSERT_NE(r.code, k_timed_out) << "the run waited on the FIFO until the hang guard stopped it\n" << r.output;
    EXPECT_EQ(r.code, 1) << r.output;
    // The message file is judged before the run reads anything; the others, as they are read.
    const bool message_file = std::string(row.file) == "sampler.netshell.kmsg";
    EXPECT_NE(r.output.find(std::string(row.file) + (message_file ? ": " : ": cannot read the file: ") +
                            platform::k_file_is_not_regular),
              std::string::npos)
        << r.output;
    EXPECT_TRUE(fs::is_fifo(fifo));

    fs::remove(fifo);
    if (fs::exists(kept)) fs::rename(kept, fifo);
    EXPECT_EQ(snapshots(), ids);
    const COMMAND_RUN again = run(row.action);
    EXPECT_EQ(again.code, 0) << again.output;
  }
}

// A hard link in place of the lock file (to a file outside the project) shares the bytes the holder
// writes its pid into: a changing run, and a changing command of the Tcl package, is refused naming
// the lock file before it writes; a reading command takes the lock without writing; the outside file
// stays byte for byte as it was, nothing is saved, and once the second name is gone the run succeeds.
TEST_F(NetshellForeignFiles, AHardLinkedLockFileIsNeverWritten) {
  fresh_project();
  ASSERT_EQ(run({"--export_design"}).code, 0);
  const fs::path victim = m_outside / "victim.txt";
  platform::test::write_all(victim.string(), k_victim_text);
  fs::remove(m_project / "sampler.lock");
  fs::create_hard_link(victim, m_project / "sampler.lock");
  const std::vector<uint64_t> ids = snapshots();
  const std::string refusal = "sampler.lock: cannot use the revision's lock file: it has 2 names (hard links)";

  const COMMAND_RUN r = run({"--update_mif"});
  EXPECT_EQ(r.code, 1) << r.output;
  EXPECT_NE(r.output.find("Error (39092)"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(refusal), std::string::npos) << r.output;
  EXPECT_EQ(read_all(victim.string()), k_victim_text);
  EXPECT_EQ(snapshots(), ids);

  std::ofstream(m_temp.dir() / "lock.tcl")
      << "package require ::korvan::database_manager\n"
         "foreach {label call} {\n"
         "  import {::korvan::database_manager::internal::import_design . sampler export/sampler.kdb}\n"
         "  export {::korvan::database_manager::internal::export_design . sampler again.kdb}\n"
         "} {\n"
         "  set code [catch $call result]\n"
         "  puts \"<$label> $code: $result\"\n"
         "}\n";
  const COMMAND_RUN tcl = run_command("cd " + shell_quote(m_project.string()) + " && timeout " +
                                      std::to_string(k_timeout_seconds) + " " +
                                      shell_quote(netshell_binary().string()) + " -t " +
                                      shell_quote((m_temp.dir() / "lock.tcl").string()) + " none");
  EXPECT_NE(tcl.output.find("<import> 1: can't lock the project revision: ./" + refusal), std::string::npos)
      << tcl.output;
  EXPECT_NE(tcl.output.find("<export> 0: "), std::string::npos) << tcl.output;
  EXPECT_EQ(read_all(victim.string()), k_victim_text);
  EXPECT_EQ(snapshots(), ids);

  fs::remove(m_project / "sampler.lock");
  const COMMAND_RUN again = run({"--update_mif"});
  EXPECT_EQ(again.code, 0) << again.output;
  EXPECT_EQ(read_all(victim.string()), k_victim_text);
  EXPECT_EQ(fs::hard_link_count(victim), 1u);
}

// The Tcl package reads and writes through the same files: its message-file reader, its version
// check, its import check and the scripts' reader refuse a FIFO at once; its commands that write a
// file refuse a link to an outside file and leave it as it was.
TEST_F(NetshellForeignFiles, TheTclPackageRefusesFifosAndLinksToo) {
  fresh_project();
  ASSERT_EQ(::mkfifo((m_project / "fifo.kmsg").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((m_project / "fifo.db_info").c_str(), 0600), 0);
  const fs::path design_victim = link_out("out.kdb");
  const fs::path metadata_victim = link_out("out.kmeta");
  // The script names no project first, so it runs without one; each command's outcome is a line.
  std::ofstream(m_temp.dir() / "calls.tcl")
      << "package require ::korvan::database_manager\n"
         "foreach {label call} {\n"
         "  message_file {::korvan::database_manager::read_message_file fifo.kmsg}\n"
         "  compatible {::korvan::database_manager::is_database_compatible fifo.db_info}\n"
         "  read_file {::korvan::database_manager::internal::read_file fifo.kmsg}\n"
         "  export_design {::korvan::database_manager::internal::export_design . sampler out.kdb}\n"
         "  extract_metadata {::korvan::database_manager::internal::extract_metadata . sampler out.kmeta}\n"
         "} {\n"
         "  set code [catch $call result]\n"
         "  puts \"<$label> $code: [string map {\\n { }} $result]\"\n"
         "}\n";
  const std::string script = (m_temp.dir() / "calls.tcl").string();
  const COMMAND_RUN r = run_command("cd " + shell_quote(m_project.string()) + " && timeout " +
                                    std::to_string(k_timeout_seconds) + " " + shell_quote(netshell_binary().string()) +
                                    " -t " + shell_quote(script) + " none");
  EXPECT_NE(r.code, 124) << r.output;
  const std::string not_regular = platform::k_file_is_not_regular;
  const std::string link = platform::k_file_is_link;
  for (const std::string& expected : std::vector<std::string>{
           "<message_file> 1: ",
           "<compatible> 0: 0",
           "<read_file> 1: fifo.kmsg: cannot read the file: " + not_regular,
           "<export_design> 1: cannot write \"out.kdb\": " + link,
           "<extract_metadata> 1: cannot write \"out.kmeta\": " + link,
       }) {
    EXPECT_NE(r.output.find(expected), std::string::npos) << expected << "\n" << r.output;
  }
  EXPECT_NE(r.output.find("fifo.kmsg: cannot read the file: " + not_regular), std::string::npos) << r.output;
  EXPECT_EQ(read_all(design_victim.string()), k_victim_text);
  EXPECT_EQ(read_all(metadata_victim.string()), k_victim_text);

  // The import check of a revision whose snapshot list is a FIFO.
  fs::rename(m_project / "db" / "sampler.snapshots", m_temp.dir() / "kept");
  ASSERT_EQ(::mkfifo((m_project / "db" / "sampler.snapshots").c_str(), 0600), 0);
  std::ofstream(m_temp.dir() / "check.tcl")
      << "package require ::korvan::database_manager\n"
         "puts \"<check> [::korvan::database_manager::check_netlist_for_import_database -revision sampler sampler]\"\n";
  const COMMAND_RUN check = run_command("cd " + shell_quote(m_project.string()) + " && timeout " +
                                        std::to_string(k_timeout_seconds) + " " +
                                        shell_quote(netshell_binary().string()) + " -t " +
                                        shell_quote((m_temp.dir() / "check.tcl").string()) + " none");
  EXPECT_NE(check.code, 124) << check.output;
  EXPECT_NE(check.output.find("<check> 0"), std::string::npos) << check.output;
  EXPECT_NE(check.output.find("sampler.snapshots: cannot read the file: " + not_regular), std::string::npos)
      << check.output;
}

}  // namespace
