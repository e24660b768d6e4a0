// Fresh directories for tests that write files.
#pragma once

// Overview
//   SCOPED_TEMP_DIR makes an empty directory under the system's temporary directory, named by a
//   prefix, the process id and a counter (so tests of one program, shards in parallel and programs
//   side by side never share one), and removes it with everything in it when it goes.
//       platform::test::SCOPED_TEMP_DIR temp("korvan_kpf");
//       write_all(temp.path("a.kpf"), text);
//   TEMP_DIR_TEST is a fixture with one: m_dir is the directory, path(leaf) a file in it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace platform::test {

class SCOPED_TEMP_DIR {
 public:
  explicit SCOPED_TEMP_DIR(const std::string& prefix = "korvan_test");
  ~SCOPED_TEMP_DIR();
  SCOPED_TEMP_DIR(const SCOPED_TEMP_DIR&) = delete;
  SCOPED_TEMP_DIR& operator=(const SCOPED_TEMP_DIR&) = delete;

  const std::filesystem::path& dir() const { return m_dir; }
  std::string path(const std::string& leaf) const { return (m_dir / leaf).string(); }

 private:
  std::filesystem::path m_dir;
};

class TEMP_DIR_TEST : public ::testing::Test {
 protected:
  std::string path(const std::string& leaf) const { return m_temp.path(leaf); }

  SCOPED_TEMP_DIR m_temp;
  const std::filesystem::path& m_dir = m_temp.dir();
};

}  // namespace platform::test
