// Small file and process helpers shared by the tests: whole-file read and write, running a shell
// command with its output captured, processes that hold a lock or exchange two names, and an
// environment variable set for a scope.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace platform::test {

// The repository's top directory (examples/, tests/data/ and the sources sit under it). Taken from
// the build, not from __FILE__, so that the answer stays absolute when the compiler cache rewrites
// source paths to relative ones.
std::string source_root();

// The whole file as bytes; "" when it cannot be read.
std::string read_all(const std::string& path);
// Replaces the file with `text` (bytes as given); the directory must exist.
void write_all(const std::string& path, const std::string& text);

// Each entry of a tree by its path below the root: a file's bytes, "link to <target>" for a link,
// "directory", or "special" (a FIFO, a socket, a device). Two trees compare equal when nothing in
// them changed, a link's target included.
using FILE_TREE = std::map<std::string, std::string>;
FILE_TREE tree_of(const std::filesystem::path& root);
// Makes the entries of `tree` below `root` (which must exist): directories, files with their bytes,
// links to their targets; a "special" entry is made an empty file.
void write_tree(const std::filesystem::path& root, const FILE_TREE& tree);

// A word quoted for /bin/sh, so that blanks, quotes and $ reach the program unchanged.
std::string shell_quote(const std::string& word);

struct COMMAND_RUN {
  int code = -1;       // the exit code; -1 when the command did not exit normally
  std::string output;  // stdout and stderr together
};
// Runs `command` through /bin/sh with stderr joined to stdout.
COMMAND_RUN run_command(const std::string& command);

// A child process that holds flock(LOCK_EX) on a lock file, with its pid written in it, as another
// program's changing run would (LOCK_SH and nothing written with `shared`, as a reading run), until
// end() kills it (the kernel then releases the lock). pid() is 0 when the child could not be started.
class LOCK_HOLDER_PROCESS {
 public:
  explicit LOCK_HOLDER_PROCESS(const std::string& lock_path, bool shared = false);
  ~LOCK_HOLDER_PROCESS() { end(); }
  LOCK_HOLDER_PROCESS(const LOCK_HOLDER_PROCESS&) = delete;
  LOCK_HOLDER_PROCESS& operator=(const LOCK_HOLDER_PROCESS&) = delete;
  void end();
  int pid() const { return m_pid; }

 private:
  int m_pid = 0;
};

// Another process that exchanges the names `a` and `b` again and again (renameat2 with
// RENAME_EXCHANGE), as a program racing a run would, until stop(); each name then names what it did
// at the start. With a directory and a link to another one, the directory is in the link's place
// about half of the time, and every open by name may meet either.
class EXCHANGE_LOOP_PROCESS {
 public:
  EXCHANGE_LOOP_PROCESS(const std::filesystem::path& a, const std::filesystem::path& b);
  ~EXCHANGE_LOOP_PROCESS() { stop(); }
  EXCHANGE_LOOP_PROCESS(const EXCHANGE_LOOP_PROCESS&) = delete;
  EXCHANGE_LOOP_PROCESS& operator=(const EXCHANGE_LOOP_PROCESS&) = delete;
  // Ends the loop with the names as they were; the number of exchanges made, 0 when one failed
  // (or the process could not be started).
  uint64_t stop();

 private:
  struct SHARED;
  SHARED* m_shared = nullptr;
  int m_pid = 0;
  uint64_t m_count = 0;
};

// An environment variable set (or, with nullopt, removed) while the object lives; the old value
// comes back when it goes.
class SCOPED_ENV {
 public:
  SCOPED_ENV(const char* name, const std::optional<std::string>& value);
  ~SCOPED_ENV();
  SCOPED_ENV(const SCOPED_ENV&) = delete;
  SCOPED_ENV& operator=(const SCOPED_ENV&) = delete;

 private:
  std::string m_name;
  std::optional<std::string> m_old;
};

}  // namespace platform::test
