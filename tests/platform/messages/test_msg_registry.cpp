// The id registry, the suppression index and internal errors.
#include <gtest/gtest.h>

#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_registry.h"
#include "tests/support/internal_errors.h"

namespace {

// Exercises the id registry, the suppression index and the reporting of internal errors. A
// MSG_ID_REGISTRAR pairs ids and types by position and holds them while it lives; the index then
// refuses to suppress 990001, registered here as an error. The internal-error tests stand apart
// and check the reported fields and the process exit.
constexpr unsigned kIds[] = {990001, 990002, 990003};
constexpr MSG_POST_TYPE kTypes[] = {MSG_TYPE_ERROR, MSG_TYPE_WARNING, MSG_TYPE_INFO};

TEST(MsgRegistry, RegistrarLifetimeBoundsTheRegistration) {
  // Other ids may be registered already, so the counts are compared with this start value.
  const size_t before = platform::msg_registered_count();
  {
    MSG_ID_REGISTRAR registrar(kIds, kTypes, 3);
    EXPECT_EQ(platform::msg_registered_count(), before + 3);
    EXPECT_EQ(platform::msg_registered_type(990001), MSG_TYPE_ERROR);
    EXPECT_EQ(platform::msg_registered_type(990002), MSG_TYPE_WARNING);
    {
      // Registers 990002 a second time and lets go of it at once; the first registrar's hold must
      // outlast that.
      MSG_ID_REGISTRAR overlapping(kIds + 1, kTypes + 1, 1);
    }
    EXPECT_EQ(platform::msg_registered_type(990002), MSG_TYPE_WARNING);  // still held by the first
  }
  EXPECT_EQ(platform::msg_registered_count(), before);
  EXPECT_FALSE(platform::msg_registered_type(990001).has_value());
}

TEST(MsgIndex, ErrorsAreNeverSuppressed) {
  MSG_ID_REGISTRAR registrar(kIds, kTypes, 3);
  MSG_INDEX* index = MSG_INDEX::get_default_index();
  EXPECT_FALSE(index->suppress(990001));
  EXPECT_FALSE(index->is_suppressed(990001));
  EXPECT_TRUE(index->suppress(990002));
  EXPECT_TRUE(index->is_suppressed(990002));
  // The default index is shared, so the suppression is undone by hand.
  index->unsuppress(990002);
  EXPECT_FALSE(index->is_suppressed(990002));
  {
    // A mixed list is accepted: the warning-free id 990003 is suppressed until the scope ends, the
    // error is passed over.
    platform::SCOPED_MSG_SUPPRESSION scoped({990003, 990001});
    EXPECT_TRUE(index->is_suppressed(990003));
    EXPECT_FALSE(index->is_suppressed(990001));
  }
  EXPECT_FALSE(index->is_suppressed(990003));
}

TEST(MsgInternalError, HandlerThrowsWithTheReportedFields) {
  const auto e = platform::test::internal_error_of([] { KORVAN_ASSERT_MODULE(1 + 1 == 3, "CUT"); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->text(), "1 + 1 == 3");
  EXPECT_EQ(e->module(), "CUT");
  // The source is the file name without directory and extension.
  EXPECT_EQ(e->source(), "test_msg_registry");
  EXPECT_GT(e->line(), 0);
}

TEST(MsgInternalErrorDeathTest, WithoutHandlerTheProcessEndsWithItsExitCode) {
  // This style runs the test program afresh for the child instead of carrying on from a fork,
  // which matters if other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        platform::set_internal_error_handler(nullptr);
        MSG_INTERNAL_ERROR::report("m_use_queue", "CUT", "atomkit/messages/cut_msgr.cpp", 42);
      },
      testing::ExitedWithCode(platform::internal_error_exit_code),
      "Internal Error: m_use_queue \\(module CUT, source cut_msgr, line 42\\)");
}

}  // namespace
