// Entry point of every test program: internal errors throw platform::internal_error instead of
// ending the process, so a test can assert the condition text without a death test.
// The program runs in a scratch working directory of its own, removed at the end: whatever code
// under test writes beside itself (debug dumps, reports named by a relative path) lands there, never
// in the directory the program was started from (ctest starts it in the build tree, a developer
// perhaps in the checkout).
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/messages/msg_internal_error.h"
#include "tests/support/temp_dir.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  platform::SCOPED_INTERNAL_ERROR_THROW internal_errors_throw;
  const std::filesystem::path started_in = std::filesystem::current_path();
  int status = 0;
  {
    const platform::test::SCOPED_TEMP_DIR scratch("korvan_cwd");
    std::filesystem::current_path(scratch.dir());
    status = RUN_ALL_TESTS();
    std::filesystem::current_path(started_in);
  }
  return status;
}
