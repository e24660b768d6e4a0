// Where the tests find the netshell program of their own build, and a run of it on a project.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_files.h"

namespace platform::test {

// The test program lives in <build>/tests, the program in <build>/netshell.
inline std::filesystem::path netshell_binary() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "netshell" /
         "netshell";
}

// Runs netshell on `project` with `args` (each quoted for the shell), its output and exit code.
inline COMMAND_RUN run_netshell(const std::filesystem::path& project, const std::vector<std::string>& args) {
  std::string command = shell_quote(netshell_binary().string()) + " " + shell_quote(project.string());
  for (const std::string& arg : args) command += " " + shell_quote(arg);
  return run_command(command);
}

}  // namespace platform::test
