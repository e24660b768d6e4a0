// CUT_ZELO_DONT_TOUCH_REASONS: reason texts, the listing of a set, set operations and bit positions.
#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "cut_zelo_util.h"

namespace {

using REASONS = CUT_ZELO_DONT_TOUCH_REASONS;

// Sets one bit at a time, so the order of the list and repeated positions make no difference to
// the resulting set.
REASONS of(std::initializer_list<unsigned> bits) {
  REASONS r;
  for (unsigned bit : bits) r.set(bit);
  return r;
}

TEST(CutZeloDontTouch, TextsOfReasons) {
  struct ROW {
    // Held as a plain int so that the table can also carry -1 and 1000, which name no reason; the
    // loop casts each value to the enum.
    int type;
    const char* type_string;
    const char* user_text;
  };
  const std::vector<ROW> rows = {
      {0, "SCC", "Signal is part of combination loop, and cannot be retimed"},
      {1, "DT_AMM_FLAG_USER_DONT_TOUCH", "Node has user don't-touch assignments"},
      {6, "DT_AMM_FLAG_DRIVES_CLOCK", "Port is an I/O pin, and cannot be retimed"},
      {17, "DT_AMM_FLAG_DONT_RETIME",
       "Register has assignment ALLOW_REGISTER_RETIMING=OFF, and cannot be retimed"},
      {35, "CONSTANT",
       "Register has either no inputs or output, and retiming for such nodes has been disabled"},
      {45, "REPOPULATION", ""},
      {46, "SCC", "Signal is part of combination loop, and cannot be retimed"},
      {54, "LOGIC_MODULE", "Node is a logic_module"},
      {59, "FFC_SKIP", ""},
      {60, "<UNKNOWN RTM_DONT_TOUCH>", ""},
      {63, "<UNKNOWN RTM_DONT_TOUCH>", ""},
      {-1, "<UNKNOWN RTM_DONT_TOUCH>", ""},
      {1000, "<UNKNOWN RTM_DONT_TOUCH>", ""},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.type);
    const auto type = static_cast<REASONS::TYPE>(row.type);
    EXPECT_EQ(REASONS::get_type_string(type), row.type_string);
    EXPECT_EQ(REASONS::get_user_str(type), row.user_text);
  }
  // The rows use raw numbers, so these two checks tie the numbers 46 and 59 to their enumerators.
  EXPECT_EQ(REASONS::SCC_2, 46);
  EXPECT_EQ(REASONS::FFC_SKIP, 59);

  // The shared texts: nine reasons name a block that cannot be retimed, two have no text.
  std::set<int> block, empty;
  // Walks the named reasons, 0 to 59. Collecting the indices in sets makes a failure show which
  // reason gained or lost a shared text.
  for (int t = 0; t < 60; ++t) {
    const std::string text = REASONS::get_user_str(static_cast<REASONS::TYPE>(t));
    if (text == "Node is in a block that cannot be retimed") block.insert(t);
    if (text.empty()) empty.insert(t);
    EXPECT_FALSE(REASONS::get_type_string(static_cast<REASONS::TYPE>(t)).empty()) << t;
  }
  EXPECT_EQ(block, (std::set<int>{19, 21, 24, 34, 43, 47, 52, 53, 55}));
  EXPECT_EQ(empty, (std::set<int>{45, 59}));
}

TEST(CutZeloDontTouch, ListingOfASet) {
  struct ROW {
    REASONS reasons;
    std::string text;
  };
  // Names come out in ascending bit order however the set was filled, and 0 and 46 both print SCC.
  // Bits from 60 up have no name and are skipped, so {60, 63} gives an empty text, while NONE is
  // kept for a set without bits.
  const std::vector<ROW> rows = {
      {REASONS(), "NONE"},
      {of({1, 17}), "DT_AMM_FLAG_USER_DONT_TOUCH DT_AMM_FLAG_DONT_RETIME"},
      {of({17, 1}), "DT_AMM_FLAG_USER_DONT_TOUCH DT_AMM_FLAG_DONT_RETIME"},
      {of({0, 46}), "SCC SCC"},
      {of({59}), "FFC_SKIP"},
      {of({59, 60}), "FFC_SKIP"},
      {of({60, 63}), ""},
  };
  for (const ROW& row : rows) EXPECT_EQ(row.reasons.get_string(), row.text);

  REASONS all;
  // Fills just the 60 named positions: fifteen hex digits F are 60 bits, and the top four stay
  // clear.
  all.set_all();
  EXPECT_EQ(all.to_integral_type(), 0x0FFFFFFFFFFFFFFFull);
  std::string expected;
  for (int t = 0; t < 60; ++t) {
    if (t) expected += ' ';
    expected += REASONS::get_type_string(static_cast<REASONS::TYPE>(t));
  }
  EXPECT_EQ(all.get_string(), expected);
  EXPECT_EQ(all.get_string().rfind("SCC ", 0), 0u);
  EXPECT_EQ(all.get_string().back(), 'P');  // ends on FFC_SKIP, no trailing blank

  // Unlike set_all, the complement flips all 64 bits, 60 to 63 included. The listing still matches
  // because those four print nothing.
  const REASONS inverse_empty = ~REASONS();
  EXPECT_EQ(inverse_empty.to_integral_type(), ~0ull);
  EXPECT_EQ(inverse_empty.get_string(), all.get_string());
  // Leaves bits 60 to 63 alone, so the set is not empty although its text is.
  const REASONS spare = ~all;
  EXPECT_EQ(spare.to_integral_type(), 0xF000000000000000ull);
  EXPECT_TRUE(spare.any());
  EXPECT_EQ(spare.get_string(), "");
}

TEST(CutZeloDontTouch, SetOperationsAndBitPositions) {
  REASONS r;
  EXPECT_TRUE(r.none());
  EXPECT_FALSE(r.any());
  EXPECT_FALSE(r.only(5));

  r.set(64);  // positions wrap at 64
  EXPECT_TRUE(r.test(0));
  EXPECT_TRUE(r.only(0));
  // 67 wraps to 3, so flip(3) clears the bit set here. Likewise 127 wraps to 63, which leaves bit
  // 0 alone and a raw value of 1.
  r.set(67);
  EXPECT_TRUE(r.test(3));
  r.flip(3);
  EXPECT_FALSE(r.test(67));
  r.flip(63);
  EXPECT_TRUE(r.test(63));
  r.clear(127);
  EXPECT_FALSE(r.test(63));
  EXPECT_EQ(r.to_integral_type(), 1ull);

  EXPECT_TRUE(of({5}).only(5));
  // only() needs the given bit set and no other beside it.
  EXPECT_FALSE(of({5, 6}).only(5));
  EXPECT_FALSE(of({5}).only(6));

  const REASONS a = of({1, 2, 40}), b = of({2, 40, 59});
  const REASONS both = a & b;  // the results of & and | convert back to reasons
  const REASONS either = a | b;
  EXPECT_EQ(both, of({2, 40}));
  EXPECT_EQ(either, of({1, 2, 40, 59}));
  REASONS c = a;
  c &= b;
  EXPECT_EQ(c, both);
  // c holds {2, 40} here; adding 1 puts its name first in the listing, ahead of the bits set
  // earlier.
  c |= of({1});
  EXPECT_EQ(c.get_string(), "DT_AMM_FLAG_USER_DONT_TOUCH DT_AMM_FLAG_PRESERVE ON_CLOCK_NETWORK");
  // reset() hands back the emptied set, so the check can be chained to it.
  EXPECT_TRUE(c.reset().none());

  // An order by raw value: {63} sorts after {0, 1, 2}.
  EXPECT_TRUE(of({0, 1, 2}) < of({63}));
  EXPECT_FALSE(of({63}) < of({0, 1, 2}));
  // The raw values are 7 for {0, 1, 2}, 8 for {3} and 2 to the power 63 for {63}, so the highest
  // bit decides and not the number of bits.
  std::set<GEN_BITSET<unsigned long long>> sorted{of({63}), of({0, 1, 2}), of({3})};
  EXPECT_EQ(sorted.begin()->to_integral_type(), 0x7ull);
  EXPECT_EQ(sorted.rbegin()->to_integral_type(), 1ull << 63);
}

}  // namespace
