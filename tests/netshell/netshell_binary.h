// Where the tests find the netshell program of their own build.
#pragma once

#include <filesystem>

namespace platform::test {

// The test program lives in <build>/tests, the program in <build>/netshell.
inline std::filesystem::path netshell_binary() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "netshell" /
         "netshell";
}

}  // namespace platform::test
