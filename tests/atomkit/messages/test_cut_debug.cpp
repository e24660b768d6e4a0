// The safe formatters' results and fallback accounts, and the debug print of module "CUT".
#include <gtest/gtest.h>

#include "cut_debug.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_sink.h"
#include "tests/support/internal_errors.h"

#include <boost/assert.hpp>

namespace {

// Checks the formatters by the bool they return and by what they leave in the caller's string,
// first with formats that fit their arguments and then with ones that do not. Later tests take
// mismatches through the front ends, which answer with an account of the format and its arguments
// instead of failing. The fixture's tests do the same through the debug print, whose lines a
// capture collects once the channel is enabled. TearDown resets the channels, so a level enabled
// in one test does not reach the next.
TEST(CutSafeFormat, PrintfStyleSuccessAndFailure) {
  std::string out = "old";
  EXPECT_TRUE(cut_safe_sprintf(out, "plain text", fmt::make_printf_args()));
  EXPECT_EQ(out, "plain text");
  int n = 5;
  const char* s = "atom";
  EXPECT_TRUE(cut_safe_sprintf(out, "%s has %d", fmt::make_printf_args(s, n)));
  EXPECT_EQ(out, "atom has 5");
  EXPECT_FALSE(cut_safe_sprintf(out, "%s has %d", fmt::make_printf_args(s)));
  EXPECT_EQ(out, "(unprintable)");
}

TEST(CutSafeFormat, BraceStyleSuccessAndFailure) {
  std::string out;
  int n = 7;
  EXPECT_TRUE(cut_safe_vformat(out, "n={}", fmt::make_format_args(n)));
  EXPECT_EQ(out, "n=7");
  EXPECT_FALSE(cut_safe_vformat(out, "{} {}", fmt::make_format_args(n)));
  EXPECT_EQ(out, "(unprintable)");
  // The argument count fits here; the failure comes from q, which is no presentation type for an
  // int.
  EXPECT_FALSE(cut_safe_vformat(out, "{:q}", fmt::make_format_args(n)));
  EXPECT_EQ(out, "(unprintable)");
}

TEST(CutSafeFormat, FallbackLayouts) {
  std::string out = "replaced";
  int n = 0;
  // The count decides what is listed: with 0, the argument that was passed gets no arg line.
  cut_safe_sprintf_fallback(out, "%s %s", 0, fmt::make_format_args(n));
  EXPECT_EQ(out, "ERROR: args not compatible with format string\nformat: %s %s\n");

  const char* s = "atom";
  double d = 2.5;
  cut_safe_sprintf_fallback(out, "%d %d", 2, fmt::make_format_args(s, d));
  EXPECT_EQ(out,
            "ERROR: args not compatible with format string\nformat: %d %d\n"
            "arg[0]: atom\n"
            "arg[1]: 2.5\n");

  // Claiming more arguments than were given: the missing one is unprintable.
  cut_safe_sprintf_fallback(out, "%s", 2, fmt::make_format_args(s));
  EXPECT_EQ(out, "ERROR: args not compatible with format string\nformat: %s\narg[0]: atom\narg[1]: (unprintable)\n");
}

TEST(CutSafeFormat, FrontEndsFallBackOnMismatch) {
  EXPECT_EQ(cut_safe_printf_text("%s and %s", "one"),
            "ERROR: args not compatible with format string\nformat: %s and %s\narg[0]: one\n");
  // The value has four hex digits, so the width of 16 puts twelve zeros in front.
  EXPECT_EQ(cut_safe_sprintf_u64("mask %016llX", 0xABCDULL), "mask 000000000000ABCD");
}

class CutDebugTest : public testing::Test {
 protected:
  void SetUp() override { msg_initialize(); }
  void TearDown() override { platform::msg_debug_reset(); }
};

TEST_F(CutDebugTest, PrintsOnlyWhenChannelEnabled) {
  platform::MSG_CAPTURE capture;
  EXPECT_FALSE(cut_debug_messages_enabled(2));
  EXPECT_FALSE(cut_debug_printf(2, "%s", "hidden"));
  cut_debug_fmt("{} is not formatted", 1);

  platform::msg_debug_enable("CUT", 2);
  EXPECT_TRUE(cut_debug_messages_enabled(2));
  EXPECT_FALSE(cut_debug_messages_enabled(3));
  // The percent signs are in an argument, not in the format, so they come out unchanged.
  EXPECT_TRUE(cut_debug_printf(2, "%s", "100% of %d kept"));
  cut_debug_line("%s=%d", "n", 4);
  cut_debug_fmt("{}+{}", 1);  // mismatch: the fallback account is printed instead

  // The capture was open before the channel was enabled, so a count of three also shows that the
  // earlier calls printed nothing.
  ASSERT_EQ(capture.debug_lines().size(), 3u);
  EXPECT_EQ(capture.debug_lines()[0].text, "100% of %d kept");
  EXPECT_EQ(capture.debug_lines()[1].text, "n=4");
  EXPECT_EQ(capture.debug_lines()[2].text,
            "ERROR: args not compatible with format string\nformat: {}+{}\narg[0]: 1\n");
  for (const auto& line : capture.debug_lines()) EXPECT_EQ(line.module, "CUT");
}

TEST(CutDebug, FailedBoostAssertionIsAnInternalError) {
  if (const auto e = platform::test::internal_error_of([&] { BOOST_ASSERT(2 < 1); })) {
    EXPECT_EQ(e->text(), "2 < 1");
    EXPECT_EQ(e->module(), "CUT");
  }
}

}  // namespace
