// Entry point of every test program: internal errors throw platform::internal_error instead of
// ending the process, so a test can assert the condition text without a death test.
#include <gtest/gtest.h>

#include "platform/messages/msg_internal_error.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  platform::SCOPED_INTERNAL_ERROR_THROW internal_errors_throw;
  return RUN_ALL_TESTS();
}
