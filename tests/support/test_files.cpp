// Shared test helpers: files and commands.
#include "tests/support/test_files.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>

namespace platform::test {

// Gives tests plain file access, shell commands, directory snapshots and a scoped environment
// variable, plus two helpers that fork a child to act as a rival program. The lock holder reports
// readiness over a pipe, and the exchange loop shares a block of atomics with the test. Both
// children are ended and reaped by the object that started them, at the latest in its destructor.
std::string source_root() { return KORVAN_SOURCE_DIR; }

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_all(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string shell_quote(const std::string& word) {
  std::string out = "'";
  // A single quote cannot be escaped inside single quotes, so the word is closed, an escaped quote
  // added and the word reopened: it's becomes 'it'\''s'.
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

COMMAND_RUN run_command(const std::string& command) {
  COMMAND_RUN run;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> buffer{};
  size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), n);
  // The output has been read to its end by now, so the command is not left blocked on a full pipe
  // while pclose waits for it.
  const int status = ::pclose(pipe);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

LOCK_HOLDER_PROCESS::LOCK_HOLDER_PROCESS(const std::string& lock_path, bool shared) {
  int ready[2];
  if (::pipe(ready) != 0) return;
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT, 0644);
    if (fd < 0 || ::flock(fd, shared ? LOCK_SH : LOCK_EX) != 0) ::_exit(1);
    if (!shared) {
      const std::string text = std::to_string(::getpid()) + "\n";
      (void)!::ftruncate(fd, 0);
      (void)!::pwrite(fd, text.data(), text.size(), 0);
    }
    (void)!::write(ready[1], "x", 1);
    // The child never returns into the test program. It keeps the descriptor open, and the lock
    // with it, until it is killed.
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char byte = 0;
  // The byte is sent only after the lock is held, so the constructor waits for that. If the child
  // exits early, the read gives 0 bytes instead, because the parent has closed its own copy of the
  // write end.
  const bool locked = child > 0 && ::read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);
  m_pid = child > 0 ? child : 0;
  // Reaps a child that could not take the lock and sets pid() back to 0.
  if (!locked) end();
}

void LOCK_HOLDER_PROCESS::end() {
  if (m_pid <= 0) return;
  ::kill(m_pid, SIGKILL);
  int status = 0;
  ::waitpid(m_pid, &status, 0);
  m_pid = 0;
}

// Written by the looping process, read by the test's.
struct EXCHANGE_LOOP_PROCESS::SHARED {
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> count{0};
  std::atomic<bool> failed{false};
};

EXCHANGE_LOOP_PROCESS::EXCHANGE_LOOP_PROCESS(const std::filesystem::path& a, const std::filesystem::path& b) {
  void* memory = ::mmap(nullptr, sizeof(SHARED), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return;
  // Constructed before the fork, so that parent and child work on the same atomics in the shared
  // mapping.
  m_shared = new (memory) SHARED;
  const std::string first = a.string();
  const std::string second = b.string();
  const pid_t child = ::fork();
  if (child == 0) {
    const auto exchange = [&] {
      return ::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE) == 0;
    };
    uint64_t count = 0;
    while (!m_shared->stop.load()) {
      if (!exchange()) {
        m_shared->failed = true;
        ::_exit(1);
      }
      m_shared->count = ++count;
      // Thousands of exchanges in a run's time, and most of a core left to the runs.
      ::usleep(100);
    }
    // An odd count means the names are swapped, so one more exchange puts them back: stopped after
    // 7, the child makes an eighth. If that one fails, the count stays odd and stop() reports 0.
    if (count % 2 != 0 && exchange()) m_shared->count = ++count;
    ::_exit(0);
  }
  m_pid = child > 0 ? child : 0;
}

uint64_t EXCHANGE_LOOP_PROCESS::stop() {
  // A later call, such as the destructor's after an explicit stop(), finds the mapping gone and
  // repeats the saved count.
  if (m_shared == nullptr) return m_count;
  if (m_pid > 0) {
    m_shared->stop = true;
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = 0;
    // Read only after waitpid, when the child can no longer change the count.
    m_count = m_shared->failed || m_shared->count % 2 != 0 ? 0 : m_shared->count.load();
  }
  m_shared->~SHARED();
  ::munmap(m_shared, sizeof(SHARED));
  m_shared = nullptr;
  return m_count;
}

FILE_TREE tree_of(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  FILE_TREE tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // Named by the path itself: a link is an entry of its own, not the file it leads to.
    const std::string name = entry.path().lexically_relative(root).string();
    // Tested first because is_regular_file() and is_directory() follow links and would record the
    // target instead.
    if (entry.is_symlink()) {
      tree[name] = "link to " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      tree[name] = read_all(entry.path().string());
    } else {
      tree[name] = entry.is_directory() ? "directory" : "special";
    }
  }
  return tree;
}

void write_tree(const std::filesystem::path& root, const FILE_TREE& tree) {
  namespace fs = std::filesystem;
  // A map orders a directory before what it holds.
  for (const auto& [name, entry] : tree) {
    const fs::path path = root / name;
    if (entry == "directory") {
      fs::create_directories(path);
    } else if (entry.rfind("link to ", 0) == 0) {
      // 8 is the length of "link to ", so the rest is the target as it was stored.
      fs::create_symlink(entry.substr(8), path);
    } else {
      write_all(path.string(), entry == "special" ? std::string() : entry);
    }
  }
}

SCOPED_ENV::SCOPED_ENV(const char* name, const std::optional<std::string>& value) : m_name(name) {
  // Copied before the change below, which may invalidate the pointer from getenv. m_old stays
  // empty only for an unset variable, so one set to "" is restored as "" and not removed.
  if (const char* old = std::getenv(name)) m_old = old;
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

SCOPED_ENV::~SCOPED_ENV() {
  if (m_old) {
    ::setenv(m_name.c_str(), m_old->c_str(), 1);
  } else {
    ::unsetenv(m_name.c_str());
  }
}

}  // namespace platform::test
