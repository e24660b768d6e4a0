// Message objects: filling stored texts, posting to sinks, inert kinds, sub-messages and locations.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <thread>

#include "platform/messages/msg_post.h"
#include "platform/messages/msg_sink.h"

namespace {

// Fills stored message texts, posts messages and checks what sinks and counters see of them. A
// stored text holds numbered placeholders such as %1!s! and may end in a slash and an id name,
// which filling splits off. Posting the top of a tree hands it with its sub-messages to a
// MSG_CAPTURE, while the counters take the top message alone. Counters, console switch and the
// one-thread restriction outlive a single message, so tests reset the counts first and put the
// other two back.
struct FILL_CASE {
  const char* stored;
  std::vector<MSG_ARG> args;
  const char* text;
  // Empty when the stored text has no id name at its end.
  const char* id_name;
};

TEST(MsgFill, StoredTextsFillAsExpected) {
  // Only the part after the last slash is the id name: "and/or" stays whole, and of
  // "/ECUT_TWICE/ECUT_TWICE" one copy remains in the text. A placeholder picks its argument by
  // number, so %2 may come before %1 and be used twice. Forms that are no placeholder (%1!x!,
  // %0!s!, a bare %1 or %) stay as written, while a valid number past the arguments, %3 with two
  // given, becomes empty. The two limits show that %d takes the full range of long long.
  const std::vector<FILL_CASE> cases = {
      {"Atom \"%1!s!\" has %2!d! fan-outs/ICUT_X", {"a|b", 12}, "Atom \"a|b\" has 12 fan-outs", "ICUT_X"},
      {"Port %2!s! of \"%1!s!\" and %2!s! again/WCUT_Y", {"atom", "clk"}, "Port clk of \"atom\" and clk again", "WCUT_Y"},
      {"legally connected and/or configured %1!s!/ECUT_Z", {"p"}, "legally connected and/or configured p", "ECUT_Z"},
      {"more than 40% or %1!s!% value/WCUT_P", {"60"}, "more than 40% or 60% value", "WCUT_P"},
      {"trailing %/ICUT_T", {}, "trailing %", "ICUT_T"},
      {"odd %1!x! and %0!s! and %1/ICUT_O", {"v"}, "odd %1!x! and %0!s! and %1", "ICUT_O"},
      {"text %1!s! /ECUT_TWICE/ECUT_TWICE", {"v"}, "text v /ECUT_TWICE", "ECUT_TWICE"},
      {"negative %1!d!/ICUT_N", {-7}, "negative -7", "ICUT_N"},
      {"widest %1!d! and %2!d!/ICUT_W", {std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max()},
       "widest -9223372036854775808 and 9223372036854775807", "ICUT_W"},
      {"given %1!s!, not given [%3!s!]/ICUT_G", {"a", "b"}, "given a, not given []", "ICUT_G"},
      {"no id name", {}, "no id name", ""},
  };
  for (const auto& c : cases) {
    MSG_I msg(nullptr);
    msg.fill_args_list(c.stored, std::span<const MSG_ARG>(c.args));
    EXPECT_EQ(msg.get_text(), c.text) << c.stored;
    EXPECT_EQ(msg.get_id_name(), c.id_name) << c.stored;
  }
}

TEST(MsgFill, VariadicFillTakesArgumentsInPlaceholderNumberOrder) {
  MSG_E msg(nullptr);
  // The first argument belongs to %1 wherever it stands in the text: %3!d! opens the text but
  // takes the last argument, 3, and "one" is used twice.
  msg.fill_args("%3!d! %1!s! %2!s! %1!s!/ECUT_ORDER", "one", "two", 3);
  EXPECT_EQ(msg.get_text(), "3 one two one");
  EXPECT_STREQ(msg.get_msg_text_c_str(), "3 one two one");
}

TEST(MsgPost, PostReportsTreeToSinksAndCounts) {
  platform::MSG_CAPTURE capture;
  platform::msg_reset_counts();
  auto error = std::make_unique<MSG_E>(nullptr);
  error->fill_args_list("Top %1!s!/ECUT_TOP", {"x"});
  error->set_id(100);
  // Sub-messages are raw pointers because add_msg takes them over; the test keeps the pointers
  // only to fill them in and never deletes them.
  auto* warning = new MSG_W(nullptr);
  warning->fill_args_list("Sub/WCUT_SUB", {});
  warning->set_id(101);
  auto* info = new MSG_I(nullptr);
  info->fill_args_list("Leaf/ICUT_LEAF", {});
  info->set_id(102);
  ASSERT_TRUE(warning->add_msg(info));
  ASSERT_TRUE(error->add_msg(warning));
  ASSERT_TRUE(error->add_msg(new MSG_I_NULL()));  // an inert sub-message shows nothing
  EXPECT_FALSE(error->add_msg(nullptr));
  // Only the top is posted; the two levels below go out with it.
  EXPECT_TRUE(error->post());

  // Each level adds four blanks, so the leaf at depth 2 is indented by eight. The number in
  // brackets is the id from set_id, not the id name.
  const std::vector<std::string> expected = {"Error (100): Top x", "    Warning (101): Sub",
                                             "        Info (102): Leaf"};
  EXPECT_EQ(capture.lines(), expected);
  EXPECT_EQ(platform::msg_get_error_count(), 1);
  EXPECT_EQ(platform::msg_get_count(MSG_TYPE_WARNING), 0);  // sub-messages are not counted on their own
}

TEST(MsgPost, InertAndDisabledMessagesShowNothing) {
  platform::MSG_CAPTURE capture;
  platform::msg_reset_counts();
  // Held as a plain MSG_W, as calling code would hold it, so the inert behaviour has to show
  // through the base type's calls.
  std::unique_ptr<MSG_W> null_warning = std::make_unique<MSG_W_NULL>();
  null_warning->fill_args_list("ignored %1!s!/WCUT_N", {"x"});
  null_warning->set_severity_level(1);
  null_warning->add_msg(new MSG_I(nullptr));  // owned and freed by the inert parent
  // Posting an inert message still reports success, and the fill above has left its text empty.
  EXPECT_TRUE(null_warning->post());
  EXPECT_EQ(null_warning->get_text(), "");
  EXPECT_TRUE(null_warning->is_null());

  // Unlike the inert kind this is an ordinary filled message; the flag alone keeps it from the
  // sink and the count.
  MSG_I disabled(nullptr);
  disabled.fill_args_list("hidden/ICUT_H", {});
  disabled.set_disabled(true);
  disabled.post();
  EXPECT_TRUE(capture.messages().empty());
  EXPECT_EQ(platform::msg_get_count(MSG_TYPE_INFO), 0);
}

// Posting counts the same whether anyone sees the message (a sink) or nobody does (the console off
// and no sink, where nothing but the count is made).
TEST(MsgPost, CountsAreTheSameWithAndWithoutAnyoneToShowThemTo) {
  struct CASE {
    const char* what;
    // A factory rather than a message, since each case runs twice, seen and unseen, and needs a
    // fresh one each time.
    std::function<std::unique_ptr<MSG_POST>()> make;
    MSG_POST_TYPE counted;  // MSG_TYPE_ANY: nothing counted
  };
  // Takes over the raw pointer and gives the message the same text whatever its type, so cases
  // differ only in type and state.
  const auto filled = [](MSG_POST* msg) {
    msg->fill_args_list("Text %1!s!/XCUT_T", {"x"});
    return std::unique_ptr<MSG_POST>(msg);
  };
  const std::vector<CASE> cases = {
      {"error", [&] { return filled(new MSG_E(nullptr)); }, MSG_TYPE_ERROR},
      {"warning", [&] { return filled(new MSG_W(nullptr)); }, MSG_TYPE_WARNING},
      {"info", [&] { return filled(new MSG_I(nullptr)); }, MSG_TYPE_INFO},
      {"error with a sub-message",
       [&] {
         // The sub-message is a warning, so counting it by mistake would show up as a warning
         // count of 1 instead of 0.
         auto msg = filled(new MSG_E(nullptr));
         msg->add_msg(new MSG_W(nullptr));
         return msg;
       },
       MSG_TYPE_ERROR},
      {"disabled error",
       [&] {
         auto msg = filled(new MSG_E(nullptr));
         msg->set_disabled(true);
         return msg;
       },
       MSG_TYPE_ANY},
      {"inert warning", [&] { return filled(new MSG_W_NULL()); }, MSG_TYPE_ANY},
  };
  for (const bool seen : {true, false}) {
    for (const CASE& c : cases) {
      // Returns the earlier setting, which is put back below so that later tests find the console
      // as it was.
      const bool console = platform::msg_set_console(false);
      {
        std::optional<platform::MSG_CAPTURE> capture;
        // With the console off, this capture is the only difference between the seen and unseen
        // rounds.
        if (seen) capture.emplace();
        platform::msg_reset_counts();
        c.make()->post();
        if (seen) EXPECT_EQ(capture->messages().empty(), c.counted == MSG_TYPE_ANY) << c.what;
      }
      platform::msg_set_console(console);
      // All three types are checked for each case, so a message counted under a wrong type fails
      // as well as one not counted.
      for (const MSG_POST_TYPE type : {MSG_TYPE_ERROR, MSG_TYPE_WARNING, MSG_TYPE_INFO})
        EXPECT_EQ(platform::msg_get_count(type), type == c.counted ? 1 : 0) << c.what << (seen ? " seen" : " unseen");
    }
  }
}

// Kept to one thread (a stop that ends the process), the console and the sinks take only that
// thread's posts: another thread's message (with its sub-messages) and debug line are neither shown,
// counted nor recorded, whether or not anyone would have seen them. Opened again, all threads post.
TEST(MsgPost, KeptToOneThreadTheOtherThreadsPostNothing) {
  // Posts one error with a sub-message and one debug line carrying the same text, so both channels
  // can be compared by text.
  const auto post_error = [](const char* text) {
    auto msg = std::make_unique<MSG_E>(nullptr);
    msg->fill_args_list("%1!s!/ECUT_KEPT", {text});
    msg->add_msg(new MSG_I(nullptr));
    msg->post();
    platform::msg_dispatch_debug("KEPT", 1, text);
  };
  // Joined at once, so the posts come in a fixed order and the restriction never changes while
  // another thread is posting.
  const auto on_another_thread = [&](const char* text) { std::thread(post_error, text).join(); };
  for (const bool seen : {true, false}) {
    SCOPED_TRACE(seen ? "seen" : "unseen");
    const bool console = platform::msg_set_console(false);
    std::optional<platform::MSG_CAPTURE> capture;
    if (seen) capture.emplace();
    platform::msg_reset_counts();
    on_another_thread("before");
    platform::msg_keep_to_this_thread();
    on_another_thread("other");
    post_error("keeper");
    // Read before the restriction is lifted: "before" and "keeper" make 2, "other" is left out.
    // The later "after" brings the total to 3.
    const int kept_errors = platform::msg_get_error_count();
    // The restriction is not tied to a scope; left in place, it would silence other threads in the
    // tests that follow.
    platform::msg_open_to_all_threads();
    on_another_thread("after");
    platform::msg_set_console(console);
    EXPECT_EQ(kept_errors, 2);
    EXPECT_EQ(platform::msg_get_error_count(), 3);
    if (!seen) continue;
    EXPECT_EQ(capture->texts(MSG_TYPE_ERROR), (std::vector<std::string>{"before", "keeper", "after"}));
    EXPECT_EQ(capture->messages().size(), 6u);  // each with its sub-message
    std::vector<std::string> debug;
    for (const platform::MSG_DEBUG_RECORD& line : capture->debug_lines()) debug.push_back(line.text);
    EXPECT_EQ(debug, (std::vector<std::string>{"before", "keeper", "after"}));
  }
}

TEST(MsgLocation, MessageKeepsItsOwnCopyOfEachSchema) {
  MSG_W msg(nullptr);
  MSG_GEN_LOCATION_SCHEMA schema;
  schema.add_object(new MSG_GEN_LOC_NODE(7, 0));
  msg.add_location(schema.get_unmodified_source().get_string(), &schema, "", "");
  // The message got its copy with node 7 alone, so the size of 1 below fails if it shared this
  // schema.
  schema.add_object(new MSG_GEN_LOC_NODE(8, 0));  // the caller's schema changes; the message's does not

  ASSERT_EQ(msg.location_count(), 1u);
  auto it = msg.begin_location();
  ASSERT_NE(it->get_schema(), nullptr);
  EXPECT_EQ(it->get_schema()->get_location_type(), MSG_LOCATION_GENERIC);
  MSG_GEN_LOCATION_SCHEMA* own = it->get_schema()->cast_to_gen();
  ASSERT_NE(own, nullptr);
  ASSERT_EQ(own->objects().size(), 1u);
  // The message's copy can itself be changed, and an equal node is added again rather than merged.
  own->add_object(new MSG_GEN_LOC_NODE(7, 0));
  EXPECT_EQ(own->get_unmodified_source().get_string(), "node 7:0, node 7:0");

  MSG_TEXT_LOCATION_SCHEMA text("top.v", 12, 3);
  // The cast gives null for another kind of schema, so callers have to test it before use.
  EXPECT_EQ(text.cast_to_gen(), nullptr);
  EXPECT_EQ(text.get_unmodified_source().get_string(), "top.v:12:3");
}

}  // namespace
