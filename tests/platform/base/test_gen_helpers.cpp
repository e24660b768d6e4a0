// Tests of the small string helpers.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/base/gen_helpers.h"

namespace {

// Reduces a comparison result to -1, 0 or 1, since only its sign is meaningful: -3 gives 0 - 1 =
// -1.
int sign(int v) {
  return (v > 0) - (v < 0);
}

TEST(GenHelpersTest, ItoaInEveryRadix) {
  struct CASE {
    int value;
    int radix;
    const char* text;
  };
  // INT_MIN has no positive counterpart in int, so its digits, 2147483648, cannot come from plain
  // negation. A radix outside 2 to 36 gives an empty text.
  const std::vector<CASE> cases = {
      {0, 10, "0"},
      {0, 2, "0"},
      {-1, 10, "-1"},
      {255, 16, "ff"},
      {-255, 16, "-ff"},
      {5, 2, "101"},
      {35, 36, "z"},
      {INT_MAX, 36, "zik0zj"},
      {INT_MAX, 10, "2147483647"},
      {INT_MIN, 10, "-2147483648"},
      {INT_MIN, 2, "-10000000000000000000000000000000"},
      {INT_MIN, 36, "-zik0zk"},
      {10, 1, ""},
      {10, 37, ""},
      {10, 0, ""},
      {10, -10, ""},
  };
  for (const CASE& c : cases) {
    EXPECT_EQ(gen_itoa(c.value, c.radix), c.text) << c.value << " radix " << c.radix;
  }
}

TEST(GenHelpersTest, ToupperFoldsAsciiLettersOnly) {
  std::string text = "abc_Zz09-\xC3\xA9!";
  gen_toupper(text);
  EXPECT_EQ(text, "ABC_ZZ09-\xC3\xA9!");
}

TEST(GenHelpersTest, ComparisonsAcceptNull) {
  struct CASE {
    const char* a;
    const char* b;
    int strcmp_sign;
    int stricmp_sign;
  };
  // Null sorts before the empty string. The pair "a_" and "aA" pins the folding direction: '_'
  // (95) lies above 'A' (65) but below 'a' (97), so ignoring case means comparing in lower case.
  // The last row requires bytes to compare as unsigned, placing 0xC3 after 'e'.
  const std::vector<CASE> cases = {
      {nullptr, nullptr, 0, 0}, {nullptr, "", -1, -1}, {"", nullptr, 1, 1},      {"", "", 0, 0},
      {"abc", "abc", 0, 0},     {"abc", "ABC", 1, 0},  {"abc", "abd", -1, -1},   {"ABC", "abd", -1, -1},
      {"ab", "abc", -1, -1},    {"abc", "ab", 1, 1},   {"Zeta", "alpha", -1, 1}, {"a_", "aA", 1, -1},
      {"\xC3\xA9", "e", 1, 1},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " vs " + (c.b ? c.b : "(null)"));
    EXPECT_EQ(sign(gen_strcmp(c.a, c.b)), c.strcmp_sign);
    EXPECT_EQ(sign(gen_stricmp(c.a, c.b)), c.stricmp_sign);
    EXPECT_EQ(sign(gen_stricmp(c.b, c.a)), -c.stricmp_sign);
  }
}

TEST(GenHelpersTest, LengthAndEmptinessAcceptNull) {
  EXPECT_EQ(gen_strlen(nullptr), 0u);
  EXPECT_EQ(gen_strlen(""), 0u);
  EXPECT_EQ(gen_strlen("abc"), 3u);
  EXPECT_TRUE(gen_is_empty_string(nullptr));
  EXPECT_TRUE(gen_is_empty_string(""));
  EXPECT_FALSE(gen_is_empty_string(" "));
}

}  // namespace
