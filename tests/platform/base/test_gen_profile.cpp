// Tests of the profiling bins, their report and the cookie log.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/cfg_switches.h"
#include "platform/base/gen_profile.h"

namespace {

using namespace std::chrono_literals;

// Bins live as long as the process, so a repeated test sees the counts of its earlier runs.
unsigned long long calls_of(const char* name) {
  // A name that was never opened has no bin and counts as 0, so a test can compare against calls +
  // n on its first run and on a repeated one.
  const GEN_PROFILE_BIN* bin = GEN_PROFILE_BINS::find(name);
  return bin ? bin->calls() : 0;
}

TEST(GenProfileTest, ClosedBinHoldsCallsAndElapsedTime) {
  const char* name = "GEN_PROFILE_TEST::timed";
  const GEN_PROFILE_BIN* before = GEN_PROFILE_BINS::find(name);
  // The numbers are copied out now because on a repeated run before points at the same live bin
  // that the open and close below change.
  const unsigned long long calls = before ? before->calls() : 0;
  const std::chrono::nanoseconds time = before ? before->total_time() : 0ns;
  // The span lies between the clock's readings just inside and just outside the open and the close,
  // however long each step takes.
  const auto outer_start = std::chrono::steady_clock::now();
  GEN_PROFILE_BIN* bin = GEN_PROFILE_BINS::open_with_tag("CUT", name, 0x7fffffff, nullptr);
  const auto inner_start = std::chrono::steady_clock::now();
  ASSERT_NE(bin, nullptr);
  std::this_thread::sleep_for(3ms);
  const auto inner_end = std::chrono::steady_clock::now();
  EXPECT_TRUE(GEN_PROFILE_BINS::close(name));
  const auto outer_end = std::chrono::steady_clock::now();
  EXPECT_EQ(bin->calls(), calls + 1);
  EXPECT_GE(bin->total_time() - time, inner_end - inner_start);
  EXPECT_LE(bin->total_time() - time, outer_end - outer_start);
  EXPECT_EQ(bin->module(), "CUT");
  // The null tag passed to the open reads back as empty text.
  EXPECT_EQ(bin->tag(), "");

  // Re-opening finds the same bin and keeps its first module and tag.
  EXPECT_EQ(GEN_PROFILE_BINS::open_with_tag("KATM", name, 1, "Reports"), bin);
  // The second open needs a close of its own, which adds the second call. The module stays CUT
  // although this open passed KATM.
  EXPECT_TRUE(GEN_PROFILE_BINS::close(name));
  EXPECT_EQ(bin->calls(), calls + 2);
  EXPECT_EQ(bin->module(), "CUT");
  EXPECT_EQ(GEN_PROFILE_BINS::find(name), bin);
}

// Traced by depth: the open gives 1, the profiler 2, the inner open 3. The inner close returns to
// 2 and the end of the braces to 1, so nothing is counted yet. The last close reaches 0 and adds a
// single call for the whole nest.
TEST(GenProfileTest, NestedEntriesCountOnceAtTheOutermostClose) {
  const char* name = "GEN_PROFILE_TEST::nested";
  const unsigned long long calls = calls_of(name);
  GEN_PROFILE_BIN* bin = GEN_PROFILE_BINS::open_with_tag("CUT", name, 0x7fffffff, nullptr);
  {
    GEN_PROFILER profiler("CUT", name, bin);
    GEN_PROFILE_BINS::open_with_tag("CUT", name, 0x7fffffff, nullptr);
    // An inner close succeeds, although it adds no call while outer entries are open.
    EXPECT_TRUE(GEN_PROFILE_BINS::close(name));
  }
  EXPECT_EQ(bin->calls(), calls);  // still open
  EXPECT_TRUE(GEN_PROFILE_BINS::close(name));
  EXPECT_EQ(bin->calls(), calls + 1);
  EXPECT_FALSE(GEN_PROFILE_BINS::close(name));  // not open any more
  EXPECT_EQ(bin->calls(), calls + 1);

  // A name without a bin and a null name are both refused by the return value, not by a crash.
  EXPECT_FALSE(GEN_PROFILE_BINS::close("GEN_PROFILE_TEST::never_opened"));
  EXPECT_EQ(GEN_PROFILE_BINS::open_with_tag("CUT", nullptr, 0x7fffffff, nullptr), nullptr);
  EXPECT_FALSE(GEN_PROFILE_BINS::close(nullptr));
}

TEST(GenProfileTest, ProfilerWithoutBinUsesTheBinOfItsName) {
  const char* name = "GEN_PROFILE_TEST::scope_only";
  const unsigned long long calls = calls_of(name);
  // The profiler is the whole loop body, so it is destroyed at the end of each pass, giving three
  // separate calls instead of one nest.
  for (int i = 0; i < 3; ++i) GEN_PROFILER profiler("CUT", name, nullptr);
  GEN_PROFILE_BIN* bin = GEN_PROFILE_BINS::find(name);
  ASSERT_NE(bin, nullptr);
  EXPECT_EQ(bin->calls(), calls + 3);
  EXPECT_EQ(bin->module(), "CUT");
}

TEST(GenProfileTest, EachThreadsSpanCountsOnItsOwn) {
  const char* name = "GEN_PROFILE_TEST::threads";
  const unsigned long long calls = calls_of(name);
  // This span stays open while the workers run. If depth were shared between threads, their spans
  // would nest inside it and add nothing before the last close.
  GEN_PROFILE_BINS::open_with_tag("CUT", name, 0x7fffffff, nullptr);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([name] {
      for (int i = 0; i < 10; ++i) {
        GEN_PROFILE_BINS::open_with_tag("CUT", name, 0x7fffffff, nullptr);
        GEN_PROFILE_BINS::close(name);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  GEN_PROFILE_BIN* bin = GEN_PROFILE_BINS::find(name);
  // 4 threads times 10 spans make 40, and the main thread's own close then adds the 41st.
  EXPECT_EQ(bin->calls(), calls + 40);  // the main thread's span is still open
  EXPECT_TRUE(GEN_PROFILE_BINS::close(name));
  EXPECT_EQ(bin->calls(), calls + 41);
}

TEST(GenProfileTest, ReportListsBinsInNameOrder) {
  const unsigned long long calls_m = calls_of("GEN_PROFILE_TEST::report_m");
  for (const char* name :
       {"GEN_PROFILE_TEST::report_z", "GEN_PROFILE_TEST::report_a", "GEN_PROFILE_TEST::report_m"}) {
    GEN_PROFILE_BINS::open_with_tag("RPT", name, 0x7fffffff, nullptr);
    GEN_PROFILE_BINS::close(name);
  }
  // A second call for this bin alone makes its count grow by 2, where its neighbours grow by 1.
  GEN_PROFILE_BINS::open_with_tag("RPT", "GEN_PROFILE_TEST::report_m", 0x7fffffff, nullptr);
  GEN_PROFILE_BINS::close("GEN_PROFILE_TEST::report_m");

  std::ostringstream out;
  platform::gen_profile_report(out);
  const std::string text = out.str();
  const size_t a = text.find("GEN_PROFILE_TEST::report_a");
  const size_t m = text.find("GEN_PROFILE_TEST::report_m");
  const size_t z = text.find("GEN_PROFILE_TEST::report_z");
  // npos is the largest size_t, so without these checks a missing report_z would still pass as
  // coming after report_m.
  ASSERT_NE(a, std::string::npos) << text;
  ASSERT_NE(m, std::string::npos) << text;
  ASSERT_NE(z, std::string::npos) << text;
  EXPECT_LT(a, m);
  EXPECT_LT(m, z);

  // The row of a bin: module, name, calls.
  const size_t line_start = text.rfind('\n', m) + 1;
  // If the row is the first line, rfind gives npos and adding 1 wraps to 0, which is the right
  // start.
  std::istringstream row(text.substr(line_start, text.find('\n', m) - line_start));
  std::string module, bin;
  unsigned long long calls = 0;
  // Extraction skips blanks, so the check does not depend on column widths.
  row >> module >> bin >> calls;
  EXPECT_EQ(module, "RPT");
  EXPECT_EQ(bin, "GEN_PROFILE_TEST::report_m");
  EXPECT_EQ(calls, calls_m + 2);
}

TEST(GenLogCookieTest, CookiesAreKeptInCallOrderAndPrintedOnlyWhenAsked) {
  // The cookie log outlives a single test, so entries left by earlier ones must go before the
  // exact comparison below.
  platform::gen_clear_logged_cookies();
  platform::cfg_set_override("gen_log_cookies", "off");
  ::testing::internal::CaptureStderr();
  gen_log_cookie("Atom Netlist (b)", 2);
  gen_log_cookie("Atom Netlist (a)", 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  platform::cfg_set_override("gen_log_cookies", "on");
  ::testing::internal::CaptureStderr();
  // The largest 64-bit value would show up as -1 if it were printed as signed.
  gen_log_cookie("Atom Netlist (c)", 18446744073709551615ull);
  const std::string err = ::testing::internal::GetCapturedStderr();
  // The override would otherwise stay in force for later tests in this process.
  platform::cfg_clear_override("gen_log_cookies");
  EXPECT_NE(err.find("Atom Netlist (c)"), std::string::npos) << err;
  EXPECT_NE(err.find("18446744073709551615"), std::string::npos) << err;

  // The order b, a, c is that of the calls, not of the names, and the first two are present
  // although printing was off.
  const std::vector<std::pair<std::string, unsigned long long>> expected = {
      {"Atom Netlist (b)", 2}, {"Atom Netlist (a)", 1}, {"Atom Netlist (c)", 18446744073709551615ull}};
  EXPECT_EQ(platform::gen_logged_cookies(), expected);
  platform::gen_clear_logged_cookies();
  EXPECT_TRUE(platform::gen_logged_cookies().empty());
}

}  // namespace
