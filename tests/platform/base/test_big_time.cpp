// Tests of the exact time, frequency and fraction values.
#include "platform/base/big_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

// Pins down the exact arithmetic layer from the bottom up: BIG_FRACTION first, then BIG_TIME,
// whose amounts are such fractions with a unit, and last BIG_FREQUENCY, which is built from a
// period. Many tests walk a table of rows under SCOPED_TRACE, so a failure names its row. The
// expected results are exact, without tolerances, and a value that cannot be represented must
// throw or come back empty. Errors come in two kinds, overflow and domain error, which can both be
// caught as big_time_error. The tests share no state beyond two limits and one parsing helper, so
// they can run in any order.
constexpr std::int64_t MAX64 = std::numeric_limits<std::int64_t>::max();
// Its magnitude is one more than MAX64, so negating it gives a value that does not fit 64 bits;
// the overflow tests rely on that.
constexpr std::int64_t MIN64 = std::numeric_limits<std::int64_t>::min();

// Goes through the throwing constructor, so a mistyped literal in a test ends in
// big_time_domain_error instead of quietly becoming some other value.
BIG_TIME bt(const char* text) {
  return BIG_TIME(std::string_view(text));
}

// ---------------------------------------------------------------------------------------------
// BIG_FRACTION

TEST(BigFraction, NormalisedWithIntegerParts) {
  // The three integer columns differ in direction: truncated goes towards zero, floored goes down,
  // rounded goes to the nearest with halves away from zero. For -5/3 they are -1, -2 and -2; for
  // 7/2 they are 3, 3 and 4.
  struct CASE {
    std::int64_t num, den;
    const char* text;
    std::int64_t truncated, floored, rounded;
  };
  // The input pairs are deliberately not in lowest terms or have the sign below: 6/-4 is divided
  // by 2 and its sign moved up, giving -3/2, and 0/-5 becomes plain 0, so equal values print
  // alike.
  const CASE cases[] = {
      {6, -4, "-3/2", -1, -2, -2}, {0, -5, "0", 0, 0, 0},       {10, 5, "2", 2, 2, 2},
      {7, 2, "7/2", 3, 3, 4},      {-7, 2, "-7/2", -3, -4, -4}, {5, 3, "5/3", 1, 1, 2},
      {-5, 3, "-5/3", -1, -2, -2}, {1, 3, "1/3", 0, 0, 0},      {MAX64, MAX64, "1", 1, 1, 1},
      {-4, 2, "-2", -2, -2, -2},   {9, -3, "-3", -3, -3, -3},   // negative whole numbers floor to themselves
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::to_string(c.num) + "/" + std::to_string(c.den));
    const BIG_FRACTION f(c.num, c.den);
    EXPECT_EQ(f.to_string(), c.text);
    EXPECT_GT(f.denominator(), 0);
    EXPECT_EQ(f.truncate(), c.truncated);
    EXPECT_EQ(f.floor(), c.floored);
    EXPECT_EQ(f.round(), c.rounded);
  }
  EXPECT_EQ(BIG_FRACTION(2, 4), BIG_FRACTION(1, 2));
  EXPECT_LT(BIG_FRACTION(1, 3), BIG_FRACTION(1, 2));
  EXPECT_LT(BIG_FRACTION(-1, 2), BIG_FRACTION(-1, 3));
  // 0.6666... is rounded at the last decimal, not cut off, or this would read 0.666.
  EXPECT_EQ(BIG_FRACTION(2, 3).to_decimal_string(3), "0.667");
}

TEST(BigFraction, ExactArithmetic) {
  // The phase of an output counter in periods: fine/8 + coarse, over the division.
  BIG_FRACTION phase;
  // Starts from a default fraction, which must act as zero: 3/8 + 2 = 19/8, and 19/8 over 4 =
  // 19/32.
  phase += BIG_FRACTION(3, 8);
  phase += BIG_FRACTION(2, 1);
  phase /= BIG_FRACTION(4, 1);
  EXPECT_EQ(phase, BIG_FRACTION(19, 32));
  EXPECT_EQ(BIG_FRACTION(1, 6) - BIG_FRACTION(1, 3), BIG_FRACTION(-1, 6));
  EXPECT_EQ(BIG_FRACTION(2, 3) * BIG_FRACTION(9, 4), BIG_FRACTION(3, 2));
  // Large terms that cancel: intermediates exceed 64 bits, the result does not.
  EXPECT_EQ(BIG_FRACTION(MAX64, 3) * BIG_FRACTION(3, MAX64), BIG_FRACTION(1));
  EXPECT_EQ(BIG_FRACTION(MAX64) - BIG_FRACTION(MAX64 - 1), BIG_FRACTION(1));
}

TEST(BigFraction, OverflowAndDivisionByZeroThrow) {
  EXPECT_THROW(BIG_FRACTION(MAX64) + BIG_FRACTION(1), platform::big_time_overflow);
  // Here the denominator is what overflows: the product is 1 over 2 * MAX64, and with a numerator
  // of 1 nothing can be cancelled to bring it back into range.
  EXPECT_THROW(BIG_FRACTION(1, MAX64) * BIG_FRACTION(1, 2), platform::big_time_overflow);
  // Moving the sign to the numerator would need 2^63, one past MAX64, so even constructing this
  // value must fail.
  EXPECT_THROW(BIG_FRACTION(MIN64, -1), platform::big_time_overflow);
  EXPECT_THROW(-BIG_FRACTION(MIN64), platform::big_time_overflow);
  EXPECT_THROW(BIG_FRACTION(1, 0), platform::big_time_domain_error);
  EXPECT_THROW(BIG_FRACTION(1) / BIG_FRACTION(0), platform::big_time_domain_error);
  BIG_FRACTION kept(MAX64);
  EXPECT_THROW(kept *= BIG_FRACTION(2), platform::big_time_error);
  EXPECT_EQ(kept, BIG_FRACTION(MAX64));  // a failed operation changes nothing
}

// ---------------------------------------------------------------------------------------------
// Parsing and printing

TEST(BigTime, ParseTable) {
  // The raw column is the text after a round trip through the parsed value, so it shows the normal
  // spelling of the unit and a plain decimal: "2.5e3 ps" comes back as "2500 ps".
  struct CASE {
    const char* text;
    const char* raw;
    BIG_TIME::TIME_UNIT unit;
  };
  const CASE cases[] = {
      {"10 ns", "10 ns", BIG_TIME::UNIT_NS},
      {"100 MHz", "100 MHz", BIG_TIME::UNIT_MHZ},
      {"8500 MHz", "8500 MHz", BIG_TIME::UNIT_MHZ},
      {"1.5 ns", "1.5 ns", BIG_TIME::UNIT_NS},
      {"2.5e3 ps", "2500 ps", BIG_TIME::UNIT_PS},
      {"1E-3 us", "0.001 us", BIG_TIME::UNIT_US},
      {"2.5e+3 ps", "2500 ps", BIG_TIME::UNIT_PS},
      {"\r\n\f\v7 ns\v\f\r\n", "7 ns", BIG_TIME::UNIT_NS},
      {"10ns", "10 ns", BIG_TIME::UNIT_NS},
      {"100 mhz", "100 MHz", BIG_TIME::UNIT_MHZ},
      {"100 Mhz", "100 MHz", BIG_TIME::UNIT_MHZ},
      {"  7 GHZ  ", "7 GHz", BIG_TIME::UNIT_GHZ},
      {"\t12\tHz", "12 Hz", BIG_TIME::UNIT_HZ},
      {"+4 kHz", "4 kHz", BIG_TIME::UNIT_KHZ},
      {"-3 ps", "-3 ps", BIG_TIME::UNIT_PS},
      {"5 fs", "5 fs", BIG_TIME::UNIT_FS},
      {"00012 ms", "12 ms", BIG_TIME::UNIT_MS},
      {"2 S", "2 s", BIG_TIME::UNIT_S},
      {".5 ns", "0.5 ns", BIG_TIME::UNIT_NS},
      {"5. ns", "5 ns", BIG_TIME::UNIT_NS},
      {"0 ps", "0 ps", BIG_TIME::UNIT_PS},
      {"-0 ps", "0 ps", BIG_TIME::UNIT_PS},
      {"0.000001 ns", "0.000001 ns", BIG_TIME::UNIT_NS},
      {"1.0000000000000000000000 s", "1 s", BIG_TIME::UNIT_S},  // more digits than 64 bits hold
      {"1.23456789 ns", "1.234568 ns", BIG_TIME::UNIT_NS},      // raw text stops at 1 fs
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.text);
    BIG_TIME t;
    // Must stop the row here: after a refused parse t still holds its old value, and the checks
    // below would report misleading differences.
    ASSERT_TRUE(t.parse(c.text));
    // Unit and text are checked apart from equality, because two times in different units compare
    // equal when their amounts match, as 1000 ps and 1 ns do.
    EXPECT_EQ(t.get_unit(), c.unit);
    EXPECT_EQ(t.to_raw_string(), c.raw);
    ASSERT_TRUE(BIG_TIME::from_string(c.text).has_value());
    EXPECT_EQ(*BIG_TIME::from_string(c.text), t);
  }
}

TEST(BigTime, BadTextIsRefusedAndChangesNothing) {
  // Besides malformed text, the rows cover range: 99999999999999999999 is past MAX64, and 1e-30 s
  // would need a denominator of 10^30. The rows from 1e-38 to 1e-40 lie around 10^38, the largest
  // power of ten that a 128-bit integer can hold, so the exponent must be refused on both sides of
  // it. "10" fails because no default unit is given.
  const char* bad[] = {"",        "   ",
                       "ns",      "10",
                       "10 xs",   "1.2.3 ns",
                       "ten ns",  "10 n s",
                       "10 ns x", "1e ns",
                       ". ns",    "--1 ns",
                       "- 1 ns",  "10 ms2",
                       "0x10 ns", "1,5 ns",
                       "10 ns.",  "inf ns",
                       "nan ns",  "1e30 s",
                       "1e-30 s", "99999999999999999999 ns",
                       "1e-38 s", "1e-39 s",
                       "1e-40 s", "1e+ ns"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    // Starts from a recognisable value, so a parser that stored the number or the unit before
    // finding the error would be caught.
    BIG_TIME t(7, BIG_TIME::UNIT_NS);
    EXPECT_FALSE(t.parse(text));
    EXPECT_EQ(t.get_unit(), BIG_TIME::UNIT_NS);
    EXPECT_EQ(t.get_value(), BIG_FRACTION(7));
    EXPECT_FALSE(BIG_TIME::from_string(text).has_value());
    // The three ways in must agree on what is bad: parse returns false, from_string returns an
    // empty optional and the constructor throws.
    EXPECT_THROW(BIG_TIME{std::string_view(text)}, platform::big_time_domain_error);
  }
  // A number alone takes the default unit when the caller gives one.
  BIG_TIME t;
  ASSERT_TRUE(t.parse("6500", BIG_TIME::UNIT_MHZ));
  EXPECT_EQ(t.to_raw_string(), "6500 MHz");
}

TEST(BigTime, ToStringConvertsAndRounds) {
  struct CASE {
    const char* value;
    BIG_TIME::TIME_UNIT unit;
    int precision;
    bool with_unit;
    const char* text;
  };
  // Between a time and a frequency the value is inverted: 100 MHz becomes 1000/100 = 10 ns, and 3
  // ns becomes 1000/3 = 333.333 MHz. Within one kind it is scaled. The decimals are padded to the
  // requested precision, hence "10.000".
  const CASE cases[] = {
      {"100 MHz", BIG_TIME::UNIT_NS, 3, true, "10.000 ns"},
      {"3 ns", BIG_TIME::UNIT_MHZ, 3, true, "333.333 MHz"},
      {"3 ns", BIG_TIME::UNIT_MHZ, 6, true, "333.333333 MHz"},
      {"2 ns", BIG_TIME::UNIT_MHZ, 0, true, "500 MHz"},
      {"10 ns", BIG_TIME::UNIT_HZ, 0, true, "100000000 Hz"},
      {"1 us", BIG_TIME::UNIT_MHZ, 0, true, "1 MHz"},
      {"8500 MHz", BIG_TIME::UNIT_GHZ, 2, true, "8.50 GHz"},
      {"8500 MHz", BIG_TIME::UNIT_PS, 3, true, "117.647 ps"},
      {"1.5 ns", BIG_TIME::UNIT_PS, 0, true, "1500 ps"},
      {"1 GHz", BIG_TIME::UNIT_S, 15, true, "0.000000001000000 s"},
      {"1 s", BIG_TIME::UNIT_FS, 0, true, "1000000000000000 fs"},
      {"7 kHz", BIG_TIME::UNIT_KHZ, 1, true, "7.0 kHz"},
      {"100 MHz", BIG_TIME::UNIT_NS, 3, false, "10.000"},
      // Rounding: halves away from zero, carries through the digits, never "-0".
      {"0.5 ps", BIG_TIME::UNIT_NS, 3, true, "0.001 ns"},
      {"-0.5 ps", BIG_TIME::UNIT_NS, 3, true, "-0.001 ns"},
      {"0.4 ps", BIG_TIME::UNIT_NS, 3, true, "0.000 ns"},
      {"-0.4 ps", BIG_TIME::UNIT_NS, 3, true, "0.000 ns"},
      {"2.5 ps", BIG_TIME::UNIT_PS, 0, true, "3 ps"},
      {"-2.5 ps", BIG_TIME::UNIT_PS, 0, true, "-3 ps"},
      {"2.4999 ps", BIG_TIME::UNIT_PS, 0, true, "2 ps"},
      {"9.9996 ns", BIG_TIME::UNIT_NS, 3, true, "10.000 ns"},
      {"3 ns", BIG_TIME::UNIT_MHZ, -2, true, "333 MHz"},  // a negative precision counts as 0
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " in " + BIG_TIME::get_unit_name(c.unit));
    EXPECT_EQ(bt(c.value).to_string(c.unit, c.precision, c.with_unit), c.text);
  }
  // Without a unit argument the value is printed in its own unit, and the number is the count of
  // decimals.
  EXPECT_EQ(bt("1.5 ns").to_string(2), "1.50 ns");
  EXPECT_EQ(bt("100 MHz").to_string_without_unit(BIG_TIME::UNIT_NS, 3), "10.000");
}

TEST(BigTime, RawTextAndMaximumPrecision) {
  struct CASE {
    BIG_TIME::TIME_UNIT unit;
    int precision;
  };
  // Each factor of 1000 between the unit and the finest step adds three decimals: 1 ns is 10^6 fs,
  // so 6; 1 GHz is 10^9 Hz, so 9.
  const CASE precisions[] = {{BIG_TIME::UNIT_FS, 0}, {BIG_TIME::UNIT_PS, 3},  {BIG_TIME::UNIT_NS, 6},
                             {BIG_TIME::UNIT_US, 9}, {BIG_TIME::UNIT_MS, 12}, {BIG_TIME::UNIT_S, 15},
                             {BIG_TIME::UNIT_HZ, 0}, {BIG_TIME::UNIT_KHZ, 3}, {BIG_TIME::UNIT_MHZ, 6},
                             {BIG_TIME::UNIT_GHZ, 9}};
  for (const CASE& c : precisions) {
    SCOPED_TRACE(BIG_TIME::get_unit_name(c.unit));
    EXPECT_EQ(BIG_TIME::get_max_precision_for(c.unit), c.precision);
    // At its maximum precision every unit resolves 1 fs or 1 Hz exactly.
    const BIG_TIME finest =
        BIG_TIME::is_period_unit(c.unit) ? BIG_TIME(1, BIG_TIME::UNIT_FS) : BIG_TIME(1, BIG_TIME::UNIT_HZ);
    const BIG_TIME in_unit = finest.to_unit(c.unit);
    // Guards against a maximum that is too small: 1 fs in ns must print as 0.000001 ns, and with
    // one decimal fewer it would read back as zero. An empty optional compares unequal to a value,
    // so a failed parse fails here too.
    EXPECT_EQ(BIG_TIME::from_string(in_unit.to_raw_string()), finest);
  }
  // Raw text is cut to the maximum precision of the unit, so a value finer than 1 fs does not
  // survive a round trip through it.
  EXPECT_EQ(BIG_TIME(BIG_FRACTION(1, 3), BIG_TIME::UNIT_PS).to_raw_string(), "0.333 ps");
  EXPECT_EQ(bt("3 ns").to_unit(BIG_TIME::UNIT_MHZ).to_raw_string(), "333.333333 MHz");
  EXPECT_EQ(BIG_TIME().to_raw_string(), "0");
  // An unknown unit yields an empty string and not a null pointer, which EXPECT_STREQ would tell
  // apart.
  EXPECT_STREQ(BIG_TIME::get_unit_name(static_cast<BIG_TIME::TIME_UNIT>(42)), "");
}

// ---------------------------------------------------------------------------------------------
// Conversion between periods and frequencies

TEST(BigTime, PeriodAndFrequencyConvertExactly) {
  const BIG_TIME mhz = bt("3 ns").to_unit(BIG_TIME::UNIT_MHZ);
  EXPECT_EQ(mhz.get_unit(), BIG_TIME::UNIT_MHZ);
  EXPECT_EQ(mhz.get_value(), BIG_FRACTION(1000, 3));
  EXPECT_EQ(mhz.to_unit(BIG_TIME::UNIT_NS).get_value(), BIG_FRACTION(3));  // and back, with nothing lost
  EXPECT_EQ(bt("100 MHz").to_unit(BIG_TIME::UNIT_PS), BIG_TIME(10000, BIG_TIME::UNIT_PS));
  // 10^6/8500 reduces to 2000/17, which has no finite decimal form; a conversion through floating
  // point could not match it.
  EXPECT_EQ(bt("8500 MHz").to_unit(BIG_TIME::UNIT_PS).get_value(), BIG_FRACTION(2000, 17));

  // Printed in another unit with 10 decimals and read back in that unit, as range checks do.
  BIG_TIME back;
  // The text is a bare "10.0000000000", so the default unit passed to parse is what makes it
  // readable.
  ASSERT_TRUE(back.parse(bt("100 MHz").to_string_without_unit(BIG_TIME::UNIT_NS, 10), BIG_TIME::UNIT_NS));
  EXPECT_EQ(back, BIG_TIME(10, BIG_TIME::UNIT_NS));
}

TEST(BigTime, TsmDelayIsRoundedPicoseconds) {
  struct CASE {
    const char* value;
    std::int64_t ps;
  };
  // Converts to a period in ps first, then rounds halves away from zero: 3 GHz is 333.33 ps and
  // gives 333, 500 fs is 0.5 ps and gives 1, -1.5 ps gives -2.
  const CASE cases[] = {{"10 ns", 10000}, {"100 MHz", 10000}, {"3 GHz", 333}, {"1.5 ps", 2},
                        {"-1.5 ps", -2},  {"2.4 ps", 2},      {"1 fs", 0},    {"500 fs", 1}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(bt(c.value).convert_to_tsm_delay(), c.ps);
  }
}

TEST(BigTime, ZeroFrequencyHasNoPeriod) {
  const BIG_TIME zero_hz(0, BIG_TIME::UNIT_MHZ);
  EXPECT_THROW(zero_hz.to_string(BIG_TIME::UNIT_NS, 3, true), platform::big_time_domain_error);
  EXPECT_THROW(zero_hz.to_unit(BIG_TIME::UNIT_PS), platform::big_time_domain_error);
  EXPECT_THROW(zero_hz.convert_to_tsm_delay(), platform::big_time_domain_error);
  // The same failure without an exception, for callers that expect values with no counterpart.
  EXPECT_FALSE(zero_hz.try_to_unit(BIG_TIME::UNIT_NS).has_value());
  EXPECT_EQ(zero_hz.to_string(BIG_TIME::UNIT_GHZ, 1, true), "0.0 GHz");  // as a frequency it is fine
  EXPECT_THROW(BIG_TIME(0, BIG_TIME::UNIT_NS).to_unit(BIG_TIME::UNIT_MHZ), platform::big_time_domain_error);
  // A value without unit converts to nothing else.
  EXPECT_THROW(BIG_TIME().to_string(BIG_TIME::UNIT_NS, 0, true), platform::big_time_domain_error);
  EXPECT_THROW(BIG_TIME().convert_to_tsm_delay(), platform::big_time_domain_error);
  // A unit outside the enumeration is refused on construction, whereas get_unit_name merely
  // answers it with an empty name.
  EXPECT_THROW(BIG_TIME(1, static_cast<BIG_TIME::TIME_UNIT>(42)), platform::big_time_domain_error);
}

// ---------------------------------------------------------------------------------------------
// Arithmetic and comparison

TEST(BigTime, ArithmeticKeepsTheLeftUnitAndIsExact) {
  EXPECT_EQ((bt("1 ns") + bt("1 ps")).to_raw_string(), "1.001 ns");
  EXPECT_EQ((bt("1 ps") + bt("1 ns")).to_raw_string(), "1001 ps");
  EXPECT_EQ((bt("100 MHz") - bt("1 kHz")).to_raw_string(), "99.999 MHz");
  const BIG_TIME third = bt("10 ns") / 3;
  EXPECT_EQ(third.to_raw_string(), "3.333333 ns");
  // The printed 3.333333 ns is shortened, but the stored value is still 10/3, so multiplying by 3
  // gives back exactly 10 ns.
  EXPECT_EQ(third * 3, bt("10 ns"));
  EXPECT_EQ(bt("8 ns") * BIG_FRACTION(3, 8), bt("3 ns"));
  EXPECT_EQ(2 * bt("4 ps"), bt("8 ps"));
  EXPECT_EQ(-bt("4 ps"), bt("-4 ps"));
  // Dividing two times gives a plain fraction without unit, after bringing both to a common one:
  // 10000 ps / 2500 ps = 4.
  EXPECT_EQ(bt("10 ns") / bt("2500 ps"), BIG_FRACTION(4));
  EXPECT_EQ(bt("100 MHz") / bt("0.3 GHz"), BIG_FRACTION(1, 3));

  // A default value is no value, and adds as zero.
  BIG_TIME sum;
  EXPECT_FALSE(sum.is_valid());
  // The empty sum takes over the unit of the first value added, so the total below prints in ns: 5
  // + 0.25 = 5.25.
  sum += bt("5 ns");
  sum += bt("250 ps");
  EXPECT_EQ(sum.to_raw_string(), "5.25 ns");
  EXPECT_EQ((BIG_TIME() - bt("5 ns")).to_raw_string(), "-5 ns");

  // Adding or dividing mixed kinds is refused, although comparing a time with a frequency is
  // allowed.
  EXPECT_THROW(bt("10 ns") + bt("100 MHz"), platform::big_time_domain_error);
  EXPECT_THROW(bt("10 ns") / bt("100 MHz"), platform::big_time_domain_error);
  EXPECT_THROW(bt("10 ns") / 0, platform::big_time_domain_error);
  EXPECT_THROW(bt("10 ns") / bt("0 ps"), platform::big_time_domain_error);
}

// The nominal VCO period of a PLL, as the PLL utilities compute it: input period 10000 ps times N,
// over M, rounded to whole picoseconds with halves up.
TEST(BigTime, RoundingThroughScaledRemainder) {
  struct CASE {
    int n, m;
    std::int64_t period;
  };
  const CASE cases[] = {{1, 3, 3333}, {1, 6, 1667}, {1, 8, 1250}, {3, 7, 4286}};
  for (const CASE& c : cases) {
    BIG_TIME t(10000 * c.n);
    // Scales by 1000 before dividing, so the remainder can be judged in thousandths of a
    // picosecond. For 1/6, t is 1666666.67, q is 1666.67 and e rounds to 1667; r is then t -
    // 1667000 = -333.33, below 500, so q stays and the period is 1667.
    t *= 1000;
    t /= c.m;
    // Works on a copy, because the scaled t is needed again for the remainder.
    BIG_TIME q = t;
    q /= 1000;
    const std::int64_t e = q.convert_to_tsm_delay();
    const BIG_TIME r = t - BIG_TIME(e) * 1000;
    if (!(r < BIG_TIME(500))) q = q + BIG_TIME(1);
    EXPECT_EQ(q.convert_to_tsm_delay(), c.period) << c.n << "/" << c.m;
  }
}

TEST(BigTime, Comparisons) {
  EXPECT_EQ(bt("1000 ps"), bt("1 ns"));
  EXPECT_EQ(bt("100 MHz"), bt("10 ns"));  // a time against a frequency: periods
  EXPECT_LT(bt("10 ns"), bt("20 ns"));
  // The order is opposite to that of the periods, 10 ns and 1 ns, so comparing two frequencies by
  // period would fail here.
  EXPECT_LT(bt("100 MHz"), bt("1 GHz"));  // two frequencies: as frequencies
  EXPECT_LT(bt("5 ns"), bt("100 MHz"));
  EXPECT_GT(bt("100 MHz"), bt("5 ns"));
  EXPECT_LT(bt("-1 ns"), bt("1 ps"));
  EXPECT_LE(bt("1 ns"), bt("1000 ps"));
  EXPECT_NE(bt("1 ns"), bt("1001 ps"));

  // Magnitudes whose conversion to a common unit would not fit 64 bits still compare exactly.
  const BIG_TIME max_fs(MAX64, BIG_TIME::UNIT_FS);  // 9223.37... s
  EXPECT_GT(max_fs, BIG_TIME(9223, BIG_TIME::UNIT_S));
  // 9224 s would be 9.224e18 fs, just past MAX64 at about 9.2234e18, while the 9223 s above still
  // fits; the two rows bracket the limit.
  EXPECT_LT(max_fs, BIG_TIME(9224, BIG_TIME::UNIT_S));
  EXPECT_GT(BIG_TIME(MAX64, BIG_TIME::UNIT_S), max_fs);
  EXPECT_LT(BIG_TIME(-MAX64, BIG_TIME::UNIT_S), BIG_TIME(-MAX64, BIG_TIME::UNIT_FS));

  // Cross products near 2^126 scaled by 10^15: the comparison must not wrap.
  const BIG_TIME about_1_5_s(BIG_FRACTION(7300284678825539253, 4896974363231587753), BIG_TIME::UNIT_S);
  // The bare number is larger here, about 1.51 against 1.49, so the right order depends on the
  // factor of 10^15 between the units surviving the comparison.
  const BIG_TIME about_1_5_fs(BIG_FRACTION(7312019220751779023, 4840376359875041812), BIG_TIME::UNIT_FS);
  EXPECT_GT(about_1_5_s, about_1_5_fs);
  EXPECT_LT(about_1_5_fs, about_1_5_s);
  EXPECT_LT(-about_1_5_s, -about_1_5_fs);

  // Values that cannot be compared are unordered: neither equal, less nor greater.
  const BIG_TIME zero_hz(0, BIG_TIME::UNIT_HZ);
  const BIG_TIME one_ns(1, BIG_TIME::UNIT_NS);
  // 0 Hz has no period to set against 1 ns. Comparison must report that as unordered and not
  // throw, unlike an explicit conversion.
  EXPECT_EQ(zero_hz <=> one_ns, std::partial_ordering::unordered);
  EXPECT_FALSE(zero_hz == one_ns);
  EXPECT_FALSE(zero_hz < one_ns);
  EXPECT_FALSE(zero_hz > one_ns);
  // A value without unit adds as zero but is not equal to 0 ps; it equals another value without
  // unit.
  EXPECT_FALSE(BIG_TIME() == BIG_TIME(0));
  EXPECT_EQ(BIG_TIME(), BIG_TIME());
}

TEST(BigTime, OverflowIsReportedNeverWrapped) {
  const BIG_TIME big(MAX64, BIG_TIME::UNIT_S);
  EXPECT_THROW(big.to_unit(BIG_TIME::UNIT_FS), platform::big_time_overflow);
  EXPECT_FALSE(big.try_to_unit(BIG_TIME::UNIT_FS).has_value());
  EXPECT_THROW(big.convert_to_tsm_delay(), platform::big_time_overflow);
  EXPECT_THROW(big + BIG_TIME(1, BIG_TIME::UNIT_S), platform::big_time_overflow);
  BIG_TIME kept(MAX64, BIG_TIME::UNIT_PS);
  // The compound operation must finish its range check before storing, so that the operand is
  // intact after the throw.
  EXPECT_THROW(kept *= 2, platform::big_time_overflow);
  EXPECT_EQ(kept, BIG_TIME(MAX64, BIG_TIME::UNIT_PS));
  // Printing converts in 128 bits and never overflows.
  EXPECT_EQ(big.to_string(BIG_TIME::UNIT_FS, 0, true), "9223372036854775807000000000000000 fs");
  // Every error of the time library shares one base.
  EXPECT_THROW(big.to_unit(BIG_TIME::UNIT_FS), platform::big_time_error);
}

TEST(BigTime, FrequencyFromPeriod) {
  // A bare number is taken as a period in ps and stored as a frequency in MHz: 10^6/10000 = 100.
  const BIG_FREQUENCY f(10000);  // 10000 ps
  EXPECT_TRUE(f.is_valid());
  EXPECT_EQ(f.get_unit(), BIG_TIME::UNIT_MHZ);
  EXPECT_EQ(f.to_raw_string(), "100 MHz");
  // Scaling acts on the frequency, not on the period it came from: 100 * 8 / 5 = 160 MHz. Scaling
  // the period instead would give 62.5 MHz.
  EXPECT_EQ(BIG_FREQUENCY(BIG_TIME(f * 8 / 5)).to_raw_string(), "160 MHz");
  EXPECT_EQ(BIG_FREQUENCY(bt("3 ns")).to_string(3), "333.333 MHz");
  EXPECT_EQ(BIG_FREQUENCY(bt("8500 MHz")).to_raw_string(), "8500 MHz");
  // A zero period yields an invalid frequency instead of the exception that to_unit throws, so
  // callers must ask is_valid.
  EXPECT_FALSE(BIG_FREQUENCY(0).is_valid());
  EXPECT_FALSE(BIG_FREQUENCY(BIG_TIME()).is_valid());
}

}  // namespace
