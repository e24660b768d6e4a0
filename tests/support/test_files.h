// Small file and process helpers shared by the tests: whole-file read and write, and running a
// shell command with its output captured.
#pragma once

#include <string>

namespace platform::test {

// The whole file as bytes; "" when it cannot be read.
std::string read_all(const std::string& path);
// Replaces the file with `text` (bytes as given); the directory must exist.
void write_all(const std::string& path, const std::string& text);

// A word quoted for /bin/sh, so that blanks, quotes and $ reach the program unchanged.
std::string shell_quote(const std::string& word);

struct COMMAND_RUN {
  int code = -1;       // the exit code; -1 when the command did not exit normally
  std::string output;  // stdout and stderr together
};
// Runs `command` through /bin/sh with stderr joined to stdout.
COMMAND_RUN run_command(const std::string& command);

}  // namespace platform::test
