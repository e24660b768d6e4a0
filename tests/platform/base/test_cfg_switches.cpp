// Tests of the configuration switches: the settings-file parser, lookups with defaults and overrides,
// and values cached in function-local statics.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/base/cfg_switches.h"
#include "tests/support/test_files.h"

namespace {

// A file under the test temporary directory, removed at the end of the test.
class TEMP_FILE {
 public:
  // The process id keeps test programs that run at the same time apart, and the counter keeps
  // several files of one process apart, so no two live objects share a path.
  explicit TEMP_FILE(const std::string& text) {
    static std::atomic<int> counter{0};
    m_path = ::testing::TempDir() + "korvan_cfg_test_" + std::to_string(::getpid()) + "_" +
             std::to_string(counter++) + ".ini";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file; the whole text is therefore on disk before a test hands the path to a loader.
    std::ofstream(m_path) << text;
  }
  ~TEMP_FILE() { std::filesystem::remove(m_path); }
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
};

// Every test starts from an empty switch table and leaves the process's own settings behind.
class CfgSwitchesTest : public ::testing::Test {
 protected:
  // Values live in two layers, overrides and the file-backed table, and loading a file leaves
  // overrides alone, so both need emptying. Loading a path that does not exist is what clears the
  // file layer.
  void SetUp() override {
    platform::cfg_clear_overrides();
    platform::cfg_load_file("/nonexistent/korvan_cfg_test.ini");
  }
  void TearDown() override {
    platform::cfg_clear_overrides();
    platform::cfg_reload();
  }
};

// Counts overlapping matches too, since the search resumes one character after the start of the
// last hit: "aa" occurs twice in "aaa".
size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

struct PARSE_CASE {
  const char* text;
  std::vector<std::pair<std::string, std::string>> settings;  // name, value in file order
  std::vector<std::string> problems;                          // "src:line:column:" prefixes
};

TEST(CfgParseTest, LinesOfTheSwitchFile) {
  // Names are folded to lower case while values keep theirs. A '#' opens a comment only at the
  // line start or after a blank, so "/tmp/a#b" survives, and a ';' inside a value is kept.
  // Repeated names stay as separate entries in file order. The byte order mark is a literal of its
  // own because the 'b' of "bom" would otherwise be read as part of the last hex escape.
  const std::vector<PARSE_CASE> cases = {
      {"a = 1", {{"a", "1"}}, {}},
      {"  Foo_Bar   =   On  ", {{"foo_bar", "On"}}, {}},
      {"bare_switch", {{"bare_switch", "on"}}, {}},
      {"# comment\n; other comment\n\n   \n", {}, {}},
      {"x = on   # why it is on", {{"x", "on"}}, {}},
      {"x = on;kept", {{"x", "on;kept"}}, {}},
      {"path = /tmp/a#b", {{"path", "/tmp/a#b"}}, {}},
      {"empty =", {{"empty", ""}}, {}},
      {"empty = # nothing", {{"empty", ""}}, {}},
      {"x = a = b", {{"x", "a = b"}}, {}},
      {"a.b-c:d/e = 2", {{"a.b-c:d/e", "2"}}, {}},
      {"crlf = yes\r\nnext\r\n", {{"crlf", "yes"}, {"next", "on"}}, {}},
      {"\xEF\xBB\xBF"
       "bom = 1",
       {{"bom", "1"}},
       {}},
      {"a = 1\na = 2", {{"a", "1"}, {"a", "2"}}, {}},
      {"= 3", {}, {"src:1:1:"}},
      {"  = 3", {}, {"src:1:3:"}},
      {"foo bar = 1", {}, {"src:1:4:"}},
      {"ok = 1\nfoo bar\nalso = 2", {{"ok", "1"}, {"also", "2"}}, {"src:2:4:"}},
      {"we\"ird = 1", {}, {"src:1:3:"}},
      {"[section]\nx = 1", {{"x", "1"}}, {"src:1:1:"}},
  };
  for (const PARSE_CASE& c : cases) {
    SCOPED_TRACE(c.text);
    std::istringstream in(c.text);
    const platform::CFG_PARSED_SETTINGS parsed = platform::cfg_parse_settings(in, "src");
    std::vector<std::pair<std::string, std::string>> got;
    for (const platform::CFG_SETTING& s : parsed.settings) {
      // The call leaves out the section argument, so headers are refused: "[section]" becomes a
      // problem at column 1 and the setting after it still has no section.
      EXPECT_EQ(s.section, "");
      got.emplace_back(s.name, s.value);
    }
    EXPECT_EQ(got, c.settings);
    // Fatal on a mismatch, because the loop below indexes the parsed problems by the expected
    // count.
    ASSERT_EQ(parsed.problems.size(), c.problems.size());
    for (size_t i = 0; i < c.problems.size(); ++i) {
      // Searching backwards from position 0 can match only at the start, so this is a prefix test
      // that leaves the message wording free. Columns count from 1: in "foo bar = 1" the blank
      // after "foo" is column 4.
      EXPECT_EQ(parsed.problems[i].rfind(c.problems[i], 0), 0u) << parsed.problems[i];
    }
  }
}

TEST(CfgParseTest, SectionsWhereTheFormatAllowsThem) {
  std::istringstream in(
      "before = 0\n"
      "[General Section]\n"
      "k = v\n"
      "[ Other ]   # trailing comment\n"
      "x = 1\n"
      "[unclosed\n"
      "[]\n"
      "[a] junk\n"
      "y = 2\n");
  const platform::CFG_PARSED_SETTINGS parsed =
      platform::cfg_parse_settings(in, "s", platform::CFG_SECTIONS::ALLOWED);
  ASSERT_EQ(parsed.settings.size(), 4u);
  EXPECT_EQ(parsed.settings[0].section, "");
  // Section names are trimmed and lower-cased like switch names, but a blank inside them stays.
  EXPECT_EQ(parsed.settings[1].section, "general section");
  EXPECT_EQ(parsed.settings[1].name, "k");
  EXPECT_EQ(parsed.settings[1].line, 3);
  EXPECT_EQ(parsed.settings[2].section, "other");
  // Bad headers do not switch the section.
  EXPECT_EQ(parsed.settings[3].section, "other");
  EXPECT_EQ(parsed.settings[3].name, "y");
  ASSERT_EQ(parsed.problems.size(), 3u);
  EXPECT_EQ(parsed.problems[0].rfind("s:6:1:", 0), 0u);
  EXPECT_EQ(parsed.problems[1].rfind("s:7:1:", 0), 0u);
  // Column 5 is the 'j' of "junk": the report points at the first unexpected character after the
  // closed header, not at the header itself.
  EXPECT_EQ(parsed.problems[2].rfind("s:8:5:", 0), 0u);
}

// Only implicit conversion is ruled out. Conditions such as EXPECT_TRUE still accept the result,
// while comparisons with a plain bool in these tests need a static_cast.
static_assert(!std::is_convertible_v<OSTREL_BOOL, int>, "a switch result must not slide into arithmetic");

TEST_F(CfgSwitchesTest, FileValuesDefaultsAndOneReportPerMalformedLine) {
  TEMP_FILE file(
      "# settings for the test\n"
      "Fast_Mode = on\n"
      "broken line here\n"
      "limit = 12\n"
      "label = Hello World\n"
      "slow_mode = off\n"
      "limit = 15\n");
  ::testing::internal::CaptureStderr();
  // The capture must already be running here, since it has to hold any report made by the load as
  // well as by the lookups.
  EXPECT_TRUE(platform::cfg_load_file(file.path()));
  // Repeated lookups must add no further report, which the single newline expected in the captured
  // text confirms. The name "limit" is set to 12 and then 15, and the later line wins.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(cfg_is_on("fast_mode"));
    EXPECT_EQ(cfg_get_int_value("limit", 0), 15);
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(count_of(err, file.path() + ":3:"), 1u) << err;
  EXPECT_EQ(count_of(err, "\n"), 1u) << err;

  EXPECT_TRUE(cfg_is_on("FAST_MODE"));
  EXPECT_TRUE(cfg_user_ini_is_on("fast_mode"));
  EXPECT_FALSE(cfg_is_on("slow_mode", true));  // set off beats a default of on
  EXPECT_FALSE(cfg_is_on("unset_switch"));
  EXPECT_TRUE(cfg_is_on("unset_switch", true));
  // The first word of the rejected line must not survive as a switch that is on.
  EXPECT_FALSE(cfg_is_on("broken"));
  EXPECT_EQ(cfg_get_value("label"), "Hello World");
  EXPECT_EQ(cfg_get_value("unset_switch"), "");
  // This lookup tells unset from set to empty, which the plain text lookup above cannot, as it
  // gives "" for both.
  EXPECT_EQ(platform::cfg_find_value("unset_switch"), std::nullopt);
  EXPECT_EQ(cfg_get_int_value("unset_switch", -3), -3);

  // Loading a file that does not exist empties the file-backed table.
  EXPECT_FALSE(platform::cfg_load_file(file.path() + ".missing"));
  EXPECT_FALSE(cfg_is_on("fast_mode"));
}

TEST_F(CfgSwitchesTest, OnValues) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"on", true},  {"ON", true},       {"True", true}, {"1", true},   {"yes", true},
      {"YeS", true}, {"off", false},     {"0", false},   {"no", false}, {"", false},
      {"2", false},  {"enabled", false}, {"onn", false}, {"y", false},
  };
  for (const auto& [value, on] : cases) {
    platform::cfg_set_override("on_value_test", value);
    EXPECT_EQ(static_cast<bool>(cfg_is_on("on_value_test")), on) << "'" << value << "'";
    // A set value decides alone, so both defaults must give the same answer: "2" or an empty text
    // is off even when the default is on.
    EXPECT_EQ(static_cast<bool>(cfg_is_on("on_value_test", true)), on) << "'" << value << "'";
  }
}

TEST_F(CfgSwitchesTest, IntegerValues) {
  const int def = 777;
  // The whole text has to be a number in int range, with at most one sign, placed before any 0x.
  // Values out of range give the default instead of being clamped, so "2147483648" yields 777.
  // Overrides carry the rows because the file parser would trim the blanks of " 3" and "3 ".
  const std::vector<std::pair<std::string, int>> cases = {
      {"42", 42},
      {"-7", -7},
      {"+5", 5},
      {"0", 0},
      {"007", 7},
      {"0x1F", 31},
      {"0X1f", 31},
      {"-0x10", -16},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"2147483648", def},
      {"-2147483649", def},
      {"99999999999999999999999", def},
      {"12abc", def},
      {"3x", def},
      {" 3", def},
      {"3 ", def},
      {"-0", 0},
      {"1.5", def},
      {"", def},
      {"abc", def},
      {"0x", def},
      {"--1", def},
      {"+-1", def},
      {"0x-5", def},
      {"on", def},
  };
  for (const auto& [value, expected] : cases) {
    platform::cfg_set_override("int_value_test", value);
    EXPECT_EQ(cfg_get_int_value("int_value_test", def), expected) << "'" << value << "'";
  }
}

TEST_F(CfgSwitchesTest, OverridesWinAndEveryChangeBumpsTheGeneration) {
  TEMP_FILE file("level = 3\nmode = on\n");
  std::uint64_t last = platform::cfg_generation();
  // Each call compares with the generation seen by the previous call and then moves that mark, so
  // it must be called once after every change to test that change alone.
  auto bumped = [&last] {
    const std::uint64_t now = platform::cfg_generation();
    const bool grew = now > last;
    last = now;
    return grew;
  };

  ASSERT_TRUE(platform::cfg_load_file(file.path()));
  EXPECT_TRUE(bumped());
  platform::cfg_set_override("LEVEL", "9");
  EXPECT_TRUE(bumped());
  EXPECT_EQ(cfg_get_int_value("level", 0), 9);
  platform::cfg_set_override("mode", "off");
  EXPECT_TRUE(bumped());
  EXPECT_FALSE(cfg_is_on("mode"));

  platform::cfg_clear_override("Level");
  EXPECT_TRUE(bumped());
  EXPECT_EQ(cfg_get_int_value("level", 0), 3);  // back to the file's value
  // Clearing one override leaves the others: the file says on, but the override of "mode" still
  // says off.
  EXPECT_FALSE(cfg_is_on("mode"));

  platform::cfg_clear_overrides();
  EXPECT_TRUE(bumped());
  EXPECT_TRUE(cfg_is_on("mode"));

  // Overrides outlive a reload of the file.
  platform::cfg_set_override("only_override", "yes");
  platform::cfg_load_file(file.path());
  EXPECT_TRUE(cfg_is_on("only_override"));
}

// The environment is outside input like any file: a value that names nothing readable (empty,
// missing, a directory, an endless device, a name longer than the system takes) leaves the file's
// switches empty; none hangs, reads without end or ends the process.
TEST_F(CfgSwitchesTest, ReloadReadsTheFileNamedByTheEnvironment) {
  TEMP_FILE file("from_env = on\n");
  const std::string long_name(100000, 'k');
  const struct {
    const char* name;
    std::optional<std::string> value;
    std::string path;  // the settings path the value gives
    bool read;
  } cases[] = {
      {"a settings file", file.path(), file.path(), true},
      {"unset: the default name", std::nullopt, "korvan.ini", false},
      {"empty: the default name", "", "korvan.ini", false},
      {"a missing file", "/nonexistent/korvan.ini", "/nonexistent/korvan.ini", false},
      {"a directory", ::testing::TempDir(), ::testing::TempDir(), false},
      {"an endless device", "/dev/zero", "/dev/zero", false},
      {"a name longer than the system takes", long_name, long_name, false},
  };
  // Order matters: the first row turns the switch on, so the second shows that a failed reload
  // empties the table. The two default-name rows need a working directory without a korvan.ini.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::test::SCOPED_ENV env("KORVAN_INI", c.value);
    EXPECT_EQ(platform::cfg_default_settings_path(), c.path);
    EXPECT_EQ(platform::cfg_reload(), c.read);
    EXPECT_EQ(static_cast<bool>(cfg_is_on("from_env")), c.read);
  }
}

// The shape of the system's callers: a switch read through a function-local static.
bool cached_fast_mode() {
  // Built on the first call and kept until the process ends, so its cached value outlives a single
  // test; the switch name is used by no other test here.
  static platform::CFG_CACHED_BOOL s_fast("cfg_test_cached_fast_mode", false);
  return s_fast.get();
}

int cached_limit() {
  static platform::CFG_CACHED_INT s_limit("cfg_test_cached_limit", 64);
  return s_limit.get();
}

std::string cached_label() {
  static platform::CFG_CACHED_STRING s_label("cfg_test_cached_label", "none");
  return s_label.get();
}

TEST_F(CfgSwitchesTest, CachedStaticsSeeChangesAfterTheGenerationMoves) {
  // These first calls construct the statics and fill their caches before anything is set. Without
  // them, the later checks would pass even if a value were read only once.
  EXPECT_FALSE(cached_fast_mode());
  EXPECT_EQ(cached_limit(), 64);
  EXPECT_EQ(cached_label(), "none");

  platform::cfg_set_override("cfg_test_cached_fast_mode", "on");
  platform::cfg_set_override("cfg_test_cached_limit", "128");
  platform::cfg_set_override("cfg_test_cached_label", "");
  EXPECT_TRUE(cached_fast_mode());
  EXPECT_EQ(cached_limit(), 128);
  EXPECT_EQ(cached_label(), "");  // set to empty is not unset

  platform::cfg_clear_override("cfg_test_cached_fast_mode");
  EXPECT_FALSE(cached_fast_mode());

  TEMP_FILE file("cfg_test_cached_fast_mode\ncfg_test_cached_limit = not a number\n");
  // The override of the limit, 128, would otherwise hide the file's value. With it gone, the
  // unparsable text falls back to 64, and the label, absent from the file, to "none".
  platform::cfg_clear_overrides();
  platform::cfg_load_file(file.path());
  EXPECT_TRUE(cached_fast_mode());
  EXPECT_EQ(cached_limit(), 64);
  EXPECT_EQ(cached_label(), "none");
}

TEST_F(CfgSwitchesTest, CachedValueSettlesOnTheLastChangeUnderConcurrentReaders) {
  static platform::CFG_CACHED_STRING s_value("cfg_test_concurrent", "unset");
  std::atomic<bool> stop{false};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&stop] {
      while (!stop.load()) {
        const std::string v = s_value.get();
        // A failed ASSERT returns from the lambda only, ending this one reader while the others go
        // on.
        ASSERT_TRUE(v == "unset" || v.rfind("value-", 0) == 0) << v;
      }
    });
  }
  for (int i = 0; i < 500; ++i)
    platform::cfg_set_override("cfg_test_concurrent", "value-" + std::to_string(i));
  stop = true;
  // Joining is required before the vector goes away, as destroying a joinable thread terminates
  // the process.
  for (std::thread& t : readers) t.join();
  // A reader that stored an older text under the newest generation would leave the cache stale for
  // good, which shows only here, once the writes have ended.
  EXPECT_EQ(s_value.get(), "value-499");
}

}  // namespace
