// The debug channel: per-module levels, the switch syntax and printing.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_safe_format.h"
#include "platform/messages/msg_sink.h"

namespace {

class MsgDebugTest : public testing::Test {
 protected:
  void TearDown() override { platform::msg_debug_reset(); }
};

TEST_F(MsgDebugTest, ModuleLevelsFilterLines) {
  platform::MSG_CAPTURE capture;
  platform::msg_debug_enable("CUT", 2);
  EXPECT_TRUE(MSG_D::debug_messages_enabled(nullptr));
  EXPECT_TRUE(MSG_D::debug_messages_enabled("CUT"));
  EXPECT_FALSE(MSG_D::debug_messages_enabled("KATM"));
  EXPECT_TRUE(msg_local_debug("CUT", 2, "value %d of %s", 5, "x"));
  EXPECT_FALSE(msg_local_debug("CUT", 3, "too deep"));
  EXPECT_FALSE(msg_local_debug("KATM", 1, "other module"));
  ASSERT_EQ(capture.debug_lines().size(), 1u);
  EXPECT_EQ(capture.debug_lines()[0].module, "CUT");
  EXPECT_EQ(capture.debug_lines()[0].text, "value 5 of x");
}

TEST_F(MsgDebugTest, SwitchSyntax) {
  struct CASE {
    const char* spec;
    bool ok;
    int cut_level_shown;  // highest level shown for CUT after configuring, 0 for none
  };
  const CASE cases[] = {
      {"CUT:2", true, 2}, {"KATM:1, CUT:3", true, 3}, {"CUT", true, 50}, {"all:1", true, 1},
      {"CUT:x", false, 0}, {":2", false, 0},          {"CUT:-1", false, 0}, {"", true, 0},
      // The level is a whole number: blanks around it go, text after it does not.
      {"CUT:3x", false, 0}, {"CUT: 3 ", true, 3},      {"CUT:", false, 0},   {"CUT:-0", true, 0},
      {"CUT:2147483648", false, 0},
  };
  for (const auto& c : cases) {
    platform::msg_debug_reset();
    EXPECT_EQ(platform::msg_debug_configure(c.spec), c.ok) << c.spec;
    const MSG_D debug(nullptr);
    int shown = 0;
    for (int level = 1; level <= 50; ++level) {
      if (debug.is_enabled("CUT", level)) shown = level;
    }
    EXPECT_EQ(shown, c.cut_level_shown) << c.spec;
  }
}

TEST_F(MsgDebugTest, UncheckedPrintKeepsPercentSigns) {
  platform::MSG_CAPTURE capture;
  EXPECT_TRUE(msg_local_vdebug_no_checking_impl("CUT", "%s", "50% of %d"));
  ASSERT_EQ(capture.debug_lines().size(), 1u);
  EXPECT_EQ(capture.debug_lines()[0].text, "50% of %d");
}

// The record of a shortcut: four lines at the site's first call when the module is on at level 2
// then, and never again at that site, whether or not the first call printed anything.
TEST_F(MsgDebugTest, ShortcutRecordIsPrintedOncePerSiteOnAnEnabledChannel) {
  struct CASE {
    const char* what;
    int level_first;  // the module's level at the first call
    size_t first;     // lines printed by it
  };
  const CASE cases[] = {{"channel off", 0, 0}, {"level 1 only", 1, 0}, {"level 2", 2, 4}};
  msg_initialize();  // the record asks whether the channel is on, which needs the message system
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    std::atomic<bool> once{false};
    platform::msg_debug_enable("CUT", c.level_first);
    {
      platform::MSG_CAPTURE capture;
      platform::msg_report_hack("CUT", &once, "cut_source", 42, "dev", "7", "a {} in it");
      EXPECT_TRUE(once);
      ASSERT_EQ(capture.debug_lines().size(), c.first);
      if (c.first == 4) {
        std::vector<std::string> texts;
        for (const auto& line : capture.debug_lines()) {
          EXPECT_EQ(line.module, "CUT");
          texts.push_back(line.text);
        }
        EXPECT_EQ(texts, (std::vector<std::string>{
                             "****** HACK WARNING ******",
                             "\tcut_source(42) contains a hack by dev and is tracked by case 7",
                             "\tDescription: a {} in it.", "**** END HACK WARNING ****"}));
      }
    }
    platform::msg_debug_enable("CUT", 2);
    platform::MSG_CAPTURE again;
    platform::msg_report_hack("CUT", &once, "cut_source", 42, "dev", "7", "a {} in it");
    EXPECT_TRUE(again.debug_lines().empty());
    // Another site has a flag of its own, and another module's channel is its own.
    std::atomic<bool> other{false};
    platform::msg_report_hack("KATM", &other, "katm_source", 1, "dev", "8", "elsewhere");
    EXPECT_TRUE(other);
    EXPECT_TRUE(again.debug_lines().empty());
    platform::msg_debug_reset();
  }
}

// A site reached from a parallel loop: eight threads reach it at once, and the record is printed
// once, its four lines together and in order.
TEST_F(MsgDebugTest, ShortcutRecordReachedFromManyThreadsAtOnceIsPrintedOnce) {
  msg_initialize();
  platform::msg_debug_enable("CUT", 2);
  platform::MSG_CAPTURE capture;
  std::atomic<bool> once{false};
  constexpr int k_threads = 8;
  std::latch start(k_threads);
  {
    std::vector<std::jthread> threads;
    for (int i = 0; i < k_threads; ++i) {
      threads.emplace_back([&] {
        start.arrive_and_wait();
        platform::msg_report_hack("CUT", &once, "cut_source", 42, "dev", "7", "shared");
      });
    }
  }
  EXPECT_TRUE(once);
  std::vector<std::string> texts;
  for (const auto& line : capture.debug_lines()) texts.push_back(line.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"****** HACK WARNING ******",
                                             "\tcut_source(42) contains a hack by dev and is tracked by case 7",
                                             "\tDescription: shared.", "**** END HACK WARNING ****"}));
}

}  // namespace
