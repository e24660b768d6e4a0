// A run stopped by a signal after it took the revision lock: its message file is its own (the one
// an earlier run left is replaced), reads as a message file, and says that the run was stopped and
// what it had saved; the process ends by the signal, and the project keeps what it had.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/design/khd_project_files.h"
#include "platform/messages/msg_report_file.h"
#include "tests/netshell/netshell_binary.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

using platform::test::netshell_binary;
using platform::test::read_all;

// A netshell process whose standard error and output are read through a pipe.
struct CHILD {
  pid_t pid = -1;
  int out = -1;
  std::string output;

  // Reads until the output holds `text`; false when the process ends (or the hang guard of minutes
  // passes) first.
  bool wait_for(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (output.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd fd{out, POLLIN, 0};
      if (::poll(&fd, 1, 1000) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(out, buffer, sizeof buffer);
      if (n <= 0) return false;
      output.append(buffer, static_cast<size_t>(n));
    }
    return true;
  }
  // The wait status once the process ended; the rest of its output is read.
  int finish() {
    char buffer[4096];
    for (ssize_t n; (n = ::read(out, buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<size_t>(n));
    ::close(out);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
  }
};

// Whether `signal` waits in the pending set the threads of process `pid` share ("ShdPnd:" of its
// status, in hexadecimal, bit signal - 1): a signal sent to a process that ignores it is dropped at
// once; one that a thread takes with sigwait stays there until that thread takes it.
bool signal_pending(pid_t pid, int signal) {
  std::istringstream status(read_all("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("ShdPnd:", 0) == 0) return ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1) != 0;
  }
  return false;
}

// `ignored`: signals the process starts with ignored, as nohup or a script's `cmd &` starts it.
CHILD start(const fs::path& cwd, const fs::path& ini, const std::vector<std::string>& args,
            const std::vector<int>& ignored = {}) {
  int pipe_fds[2];
  CHILD child;
  if (::pipe(pipe_fds) != 0) return child;
  const std::string program = netshell_binary().string();
  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  const std::string env = "KORVAN_INI=" + ini.string();
  child.pid = ::fork();
  if (child.pid == 0) {
    ::dup2(pipe_fds[1], STDOUT_FILENO);
    ::dup2(pipe_fds[1], STDERR_FILENO);
    ::close(pipe_fds[0]);
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    for (const int signal : ignored) ::signal(signal, SIG_IGN);
    ::putenv(const_cast<char*>(env.c_str()));
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  child.out = pipe_fds[0];
  return child;
}

class NetshellStop : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fs::exists(netshell_binary())) << netshell_binary(); }

  platform::test::SCOPED_TEMP_DIR m_temp{"netshell_stop"};
};

// Each point of a run after the lock, each stop signal: the message file is replaced by the stopped
// run's, whose last message is the stop's error saying what was saved; the list of snapshots holds
// what the run had committed before the stop (a commit under way when the signal comes ends first,
// and is named), and the next run finds the revision free.
TEST_F(NetshellStop, AStoppedRunLeavesItsMessageFileSayingSo) {
  struct ROW {
    const char* point;
    int signal;
    std::vector<std::string> action;
    const char* stop_text;  // what the stop's message says after "was stopped by"
    size_t snapshots;       // the list's length afterwards
    bool again = false;     // the same run again afterwards
    int ignored = 0;        // a signal the run starts with ignored, sent before `signal`: it goes on
  };
  const ROW rows[] = {
      {"locked", SIGTERM, {"--update_mif"}, "SIGTERM; nothing was saved", 1, true},
      {"locked", SIGINT, {"--export_design"}, "SIGINT; nothing was saved", 1},
      {"loaded", SIGINT, {"--update_mif"}, "SIGINT; nothing was saved", 1},
      {"loaded", SIGHUP, {"--back_annotate=pin_device"}, "SIGHUP; nothing was saved", 1},
      {"saving", SIGTERM, {"--update_mif"}, "SIGTERM; it had saved snapshot 2 of revision \"sampler\", and nothing after",
       2, true},
      // Started as nohup starts it, or in a script's background: the ignored signal stops nothing.
      {"locked", SIGTERM, {"--update_mif"}, "SIGTERM; nothing was saved", 1, false, SIGHUP},
      {"loaded", SIGTERM, {"--update_mif"}, "SIGTERM; nothing was saved", 1, false, SIGINT},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(std::string(row.point) + " " + row.action.front() + " " + std::to_string(row.signal));
    const fs::path project = m_temp.dir() / "sampler";
    fs::remove_all(project);
    fs::copy(fs::path(platform::test::source_root()) / "examples" / "sampler", project, fs::copy_options::recursive);
    // An earlier run's message file, which the stopped run replaces.
    platform::test::write_all((project / "sampler.netshell.kmsg").string(), "kmsg_format 1\nend 0\n");
    const fs::path ini = m_temp.dir() / "stop.ini";
    std::ofstream(ini) << "katm_test_wait_at = " << row.point << "\n";
    std::vector<std::string> args = {"sampler"};
    args.insert(args.end(), row.action.begin(), row.action.end());
    CHILD child = start(m_temp.dir(), ini, args, row.ignored != 0 ? std::vector<int>{row.ignored} : std::vector<int>{});
    ASSERT_GT(child.pid, 0);
    ASSERT_TRUE(child.wait_for(std::string("netshell waits at ") + row.point)) << child.output;
    if (row.ignored != 0) {
      ASSERT_EQ(::kill(child.pid, row.ignored), 0);
      // The next signal is sent once this one has left the process's pending set: dropped as it came
      // (ignored), or taken by the stop's thread, whose stop would then be under way and name it.
      const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(5);
      while (signal_pending(child.pid, row.ignored)) {
        ASSERT_LT(std::chrono::steady_clock::now(), guard) << "the signal stays pending\n" << child.output;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    ASSERT_EQ(::kill(child.pid, row.signal), 0);
    const int status = child.finish();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == row.signal) << status << "\n" << child.output;

    MSG_REPORT_FILE file((project / "sampler.netshell.kmsg").string());
    ASSERT_TRUE(file.read_messages(nullptr)) << file.get_last_error();
    // The stop's error, once, and last.
    std::vector<std::string> stops;
    for (auto it = file.begin_messages(); it != file.end_messages(); ++it) {
      if ((*it)->get_id() != 26252u) continue;
      EXPECT_EQ((*it)->get_real_type(), MSG_TYPE_ERROR);
      stops.push_back((*it)->get_text());
    }
    EXPECT_EQ(stops, std::vector<std::string>{std::string("Compiler Database Interface (netshell) was stopped by ") +
                                              row.stop_text});
    ASSERT_GT(file.size(), 0u);
    EXPECT_EQ((*std::prev(file.end_messages()))->get_id(), 26252u);
    std::vector<uint64_t> ids;
    std::string error;
    ASSERT_TRUE(platform::khd_read_snapshot_list((project / "db" / "sampler.snapshots").string(), &ids, &error));
    EXPECT_EQ(ids.size(), row.snapshots);
    // What the stop cut short leaves nothing in the way: the same run goes through now.
    if (!row.again) continue;
    const platform::test::COMMAND_RUN again = platform::test::run_command(
        "cd " + platform::test::shell_quote(m_temp.dir().string()) + " && " +
        platform::test::shell_quote(netshell_binary().string()) + " sampler " + row.action.front());
    EXPECT_EQ(again.code, 0) << again.output;
  }
}

// The console lines of messages in the output of a run ("Error (26252): ..."), sub-messages
// (indented) left out.
std::vector<std::string> message_lines(const std::string& output) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < output.size()) {
    size_t end = output.find('\n', at);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(at, end - at);
    at = end + 1;
    for (const char* type : {"Error (", "Warning (", "Info (", "Critical Warning (", "Extra Info ("}) {
      if (line.rfind(type, 0) == 0) lines.push_back(line);
    }
  }
  return lines;
}

// The run's message file holds what the console showed from the lock on, in its order, and ends
// where the console's messages end.
void expect_file_ends_as_console(const fs::path& project, const std::vector<std::string>& shown) {
  MSG_REPORT_FILE file((project / "sampler.netshell.kmsg").string());
  ASSERT_TRUE(file.read_messages(nullptr)) << file.get_last_error();
  std::vector<std::string> recorded;
  for (auto it = file.begin_messages(); it != file.end_messages(); ++it) {
    recorded.push_back(std::string((*it)->get_type_string()) + " (" + std::to_string((*it)->get_id()) +
                       "): " + (*it)->get_text());
  }
  // The banner lines aside (the message file starts at the lock), the file ends as the console.
  ASSERT_FALSE(recorded.empty());
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(recorded.back(), shown.back());
  ASSERT_LE(recorded.size(), shown.size());
  EXPECT_EQ(recorded, std::vector<std::string>(shown.end() - static_cast<std::ptrdiff_t>(recorded.size()), shown.end()));
}

// The race of a stop with the thread whose save it waited for, made to happen every time (switch
// katm_test_stop_race): the save ends, the stop's message goes out, and only then does that thread
// post what follows a save (the action's "finished" message, the edition's warning 16579, the
// update's list of files). The stop's message is the last on the console and in the message file,
// what came after it is in neither, and the file holds what the console showed, in its order.
TEST_F(NetshellStop, TheStopsMessageIsTheLastWhateverAnotherThreadPostsAfterIt) {
  struct ROW {
    std::vector<std::string> before;  // a run before the action ({} for none)
    std::vector<std::string> action;
    const char* after_save;           // what the run posts after its save, when it is not stopped
  };
  const ROW rows[] = {
      {{"--export_design"}, {"--import_design"}, "The --import_design action of Compiler Database Interface"},
      {{}, {"--update_mif"}, "Info (39024): Processed the following Memory Initialization File(s)"},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.action.front());
    const fs::path project = m_temp.dir() / "sampler";
    const auto fresh = [&] {
      fs::remove_all(project);
      fs::copy(fs::path(platform::test::source_root()) / "examples" / "sampler", project, fs::copy_options::recursive);
      if (row.before.empty()) return;
      const platform::test::COMMAND_RUN before = platform::test::run_netshell(project, row.before);
      ASSERT_EQ(before.code, 0) << before.output;
    };
    // Not stopped, the run posts the message that follows its save.
    fresh();
    const platform::test::COMMAND_RUN whole = platform::test::run_netshell(project, row.action);
    ASSERT_EQ(whole.code, 0) << whole.output;
    EXPECT_NE(whole.output.find(row.after_save), std::string::npos) << whole.output;
    fresh();
    const fs::path ini = m_temp.dir() / "race.ini";
    std::ofstream(ini) << "katm_test_wait_at = saving\nkatm_test_stop_race = on\n";
    std::vector<std::string> args = {"sampler"};
    args.insert(args.end(), row.action.begin(), row.action.end());
    CHILD child = start(m_temp.dir(), ini, args);
    ASSERT_GT(child.pid, 0);
    ASSERT_TRUE(child.wait_for("netshell waits at saving")) << child.output;
    ASSERT_EQ(::kill(child.pid, SIGTERM), 0);
    const int status = child.finish();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status << "\n" << child.output;

    const std::vector<std::string> shown = message_lines(child.output);
    ASSERT_FALSE(shown.empty()) << child.output;
    EXPECT_EQ(shown.back().rfind("Error (26252): Compiler Database Interface (netshell) was stopped by SIGTERM; it had "
                                 "saved snapshot ",
                                 0),
              0u)
        << child.output;
    EXPECT_EQ(child.output.find(row.after_save), std::string::npos) << child.output;
    expect_file_ends_as_console(project, shown);
  }
}

// A stop that comes once the run has written its message file: the run has ended, so the stop posts
// nothing (the file's last message stays the last shown) and only ends the process.
TEST_F(NetshellStop, AStopAfterTheMessageFileOnlyEndsTheProcess) {
  const fs::path project = m_temp.dir() / "sampler";
  fs::copy(fs::path(platform::test::source_root()) / "examples" / "sampler", project, fs::copy_options::recursive);
  const fs::path ini = m_temp.dir() / "ending.ini";
  std::ofstream(ini) << "katm_test_wait_at = ending\n";
  CHILD child = start(m_temp.dir(), ini, {"sampler", "--update_mif"});
  ASSERT_GT(child.pid, 0);
  ASSERT_TRUE(child.wait_for("netshell waits at ending")) << child.output;
  ASSERT_EQ(::kill(child.pid, SIGTERM), 0);
  const int status = child.finish();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status << "\n" << child.output;
  EXPECT_EQ(child.output.find("(26252)"), std::string::npos) << child.output;
  const std::vector<std::string> shown = message_lines(child.output);
  ASSERT_FALSE(shown.empty()) << child.output;
  EXPECT_EQ(shown.back().rfind("Info (39024): Processed the following Memory Initialization File(s)", 0), 0u)
      << child.output;
  expect_file_ends_as_console(project, shown);
  std::vector<uint64_t> ids;
  std::string error;
  ASSERT_TRUE(platform::khd_read_snapshot_list((project / "db" / "sampler.snapshots").string(), &ids, &error));
  EXPECT_EQ(ids.size(), 2u);
}

}  // namespace
