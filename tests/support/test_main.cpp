// Entry point of every test program: internal errors throw platform::internal_error instead of
// ending the process, so a test can assert the condition text without a death test.
// The program runs in a scratch working directory of its own, removed at the end: whatever code
// under test writes beside itself (debug dumps, reports named by a relative path) lands there, never
// in the directory the program was started from (ctest starts it in the build tree, a developer
// perhaps in the checkout).
#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

#include "platform/messages/msg_internal_error.h"
#include "tests/support/temp_dir.h"

int main(int argc, char** argv) {
  // A death test's child is this program started again in the directory the parent was in when it
  // set up Google Test (its scratch directory); it ends without unwinding, so it makes none of its own.
  bool death_test_child = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]).starts_with("--gtest_internal_run_death_test")) death_test_child = true;
  }
  if (death_test_child) {
    testing::InitGoogleTest(&argc, argv);
    platform::SCOPED_INTERNAL_ERROR_THROW internal_errors_throw;
    return RUN_ALL_TESTS();
  }
  const std::filesystem::path started_in = std::filesystem::current_path();
  int status = 0;
  {
    const platform::test::SCOPED_TEMP_DIR scratch("korvan_cwd");
    std::filesystem::current_path(scratch.dir());
    testing::InitGoogleTest(&argc, argv);
    platform::SCOPED_INTERNAL_ERROR_THROW internal_errors_throw;
    status = RUN_ALL_TESTS();
    std::filesystem::current_path(started_in);
  }
  return status;
}
