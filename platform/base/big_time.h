// Exact time and frequency values: BIG_FRACTION (an exact rational), BIG_TIME (a time or a
// frequency with its unit) and BIG_FREQUENCY (a BIG_TIME made from a period).
#pragma once

// Overview
// - BIG_FRACTION is numerator / denominator in 64-bit integers, always normalised (lowest terms,
//   denominator positive), so equal values have equal members. Arithmetic is computed in 128 bits
//   and reduced; a result that does not fit 64 bits throws platform::big_time_overflow.
// - BIG_TIME is an exact rational magnitude in its own unit: the unit it was built or parsed with,
//   kept through arithmetic (the left operand's unit wins). Units are periods (fs .. s) or
//   frequencies (Hz .. GHz); a time and a frequency convert into each other as period = 1 /
//   frequency, exactly. A default BIG_TIME has no unit: it is "no value" (is_valid() false), and as
//   an operand of + or - it acts as zero.
// - Text: parse() and from_string() read "10 ns", "100 MHz", "1.5ns", "2.5e3 ps" (units in any
//   letter case; "mhz" is megahertz). to_string() renders in any unit with a fixed number of
//   decimals, rounded half away from zero; to_raw_string() renders the value in its own unit with
//   the fewest exact decimals (at most get_max_precision_for the unit), e.g. "10 ns".
// - Errors are exceptions, never wrapped or invented values:
//   platform::big_time_overflow      a result (or a conversion) outside 64-bit numerator/denominator;
//   platform::big_time_domain_error  no meaning: division by zero, the period of a zero frequency or
//                                    the frequency of a zero time, a time added to a frequency, a
//                                    value without unit converted to a unit, an unknown unit, or
//                                    unreadable text given to the text constructor.
//   Both derive from platform::big_time_error. parse() and try_to_unit() report failure by result.
// - Comparison: two values of the same kind compare as quantities (1000 ps == 1 ns, 100 MHz < 1 GHz);
//   a time and a frequency compare as periods (10 ns == 100 MHz). Values that cannot be compared (a
//   zero frequency against a time, a value without unit against one with) are unordered: every
//   relational operator and == give false. Mixing times and frequencies in one sort is not
//   transitive (frequencies order by frequency, times by period): sort one kind at a time.

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

class big_time_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
class big_time_overflow : public big_time_error {
 public:
  using big_time_error::big_time_error;
};
class big_time_domain_error : public big_time_error {
 public:
  using big_time_error::big_time_error;
};

}  // namespace platform

class BIG_FRACTION {
 public:
  constexpr BIG_FRACTION() = default;
  // numerator / denominator, normalised; a zero denominator throws big_time_domain_error.
  explicit BIG_FRACTION(std::int64_t numerator, std::int64_t denominator = 1);

  std::int64_t numerator() const { return m_num; }
  std::int64_t denominator() const { return m_den; }
  bool is_zero() const { return m_num == 0; }
  int sign() const { return (m_num > 0) - (m_num < 0); }

  BIG_FRACTION operator-() const;
  BIG_FRACTION& operator+=(const BIG_FRACTION& other);
  BIG_FRACTION& operator-=(const BIG_FRACTION& other);
  BIG_FRACTION& operator*=(const BIG_FRACTION& other);
  BIG_FRACTION& operator/=(const BIG_FRACTION& other);
  friend BIG_FRACTION operator+(BIG_FRACTION a, const BIG_FRACTION& b) { return a += b; }
  friend BIG_FRACTION operator-(BIG_FRACTION a, const BIG_FRACTION& b) { return a -= b; }
  friend BIG_FRACTION operator*(BIG_FRACTION a, const BIG_FRACTION& b) { return a *= b; }
  friend BIG_FRACTION operator/(BIG_FRACTION a, const BIG_FRACTION& b) { return a /= b; }

  bool operator==(const BIG_FRACTION& other) const = default;
  std::strong_ordering operator<=>(const BIG_FRACTION& other) const;

  // Integer parts: toward zero, toward minus infinity, and to the nearest (halves away from zero).
  std::int64_t truncate() const;
  std::int64_t floor() const;
  std::int64_t round() const;
  double to_double() const { return static_cast<double>(m_num) / static_cast<double>(m_den); }
  // "3/4", "-2", "0".
  std::string to_string() const;
  // The value with `precision` decimals, rounded half away from zero ("0.750").
  std::string to_decimal_string(int precision) const;

 private:
  std::int64_t m_num = 0;
  std::int64_t m_den = 1;
};

// The units of BIG_TIME, one row each: enumerator, value, name, kind (0 none, 1 period,
// 2 frequency), power of ten of the unit in seconds or hertz, and the decimals that reach the finest
// resolution kept for that kind (1 fs for periods, 1 Hz for frequencies). Data rates are
// frequencies: one bit per second is one hertz, so "6500 Mbps" compares equal to "6500 MHz".
#define BIG_TIME_UNIT_ROWS(X)    \
  X(UNIT_NONE, 0, "", 0, 0, 6)   \
  X(UNIT_FS, 1, "fs", 1, -15, 0) \
  X(UNIT_PS, 2, "ps", 1, -12, 3) \
  X(UNIT_NS, 3, "ns", 1, -9, 6)  \
  X(UNIT_US, 4, "us", 1, -6, 9)  \
  X(UNIT_MS, 5, "ms", 1, -3, 12) \
  X(UNIT_S, 6, "s", 1, 0, 15)    \
  X(UNIT_HZ, 7, "Hz", 2, 0, 0)   \
  X(UNIT_KHZ, 8, "kHz", 2, 3, 3) \
  X(UNIT_MHZ, 9, "MHz", 2, 6, 6) \
  X(UNIT_GHZ, 10, "GHz", 2, 9, 9) \
  X(UNIT_KBPS, 11, "kbps", 2, 3, 3) \
  X(UNIT_BPS, 12, "bps", 2, 0, 0)   \
  X(UNIT_MBPS, 13, "Mbps", 2, 6, 6) \
  X(UNIT_GBPS, 14, "Gbps", 2, 9, 9)

class BIG_TIME {
 public:
  enum TIME_UNIT : int {
#define BIG_TIME_UNIT_ENUMERATOR(id, value, name, kind, exponent, precision) id = value,
    BIG_TIME_UNIT_ROWS(BIG_TIME_UNIT_ENUMERATOR)
#undef BIG_TIME_UNIT_ENUMERATOR
  };
  // The last unit of the table: readers of stored units try UNIT_NONE .. UNIT_LAST.
  static constexpr TIME_UNIT UNIT_LAST = UNIT_GBPS;

  // Decimals rendered when a caller asks for more: enough for any exact value in practice.
  static constexpr int MAX_RENDER_PRECISION = 64;

  // No value: zero without a unit.
  BIG_TIME() = default;
  explicit BIG_TIME(std::int64_t value, TIME_UNIT unit = UNIT_PS);
  BIG_TIME(const BIG_FRACTION& value, TIME_UNIT unit);
  // Reads the text as parse() does; unreadable text throws big_time_domain_error.
  explicit BIG_TIME(std::string_view text);

  // Reads "<number> <unit>": an optional sign, digits with an optional fraction and exponent
  // ("2.5e3"), optional blanks, a unit name in any letter case. Text without a unit takes
  // default_unit, and is refused when that is UNIT_NONE. On failure returns false and leaves the
  // value unchanged (also when the number does not fit the exact representation).
  bool parse(std::string_view text, TIME_UNIT default_unit = UNIT_NONE);
  static std::optional<BIG_TIME> from_string(std::string_view text, TIME_UNIT default_unit = UNIT_NONE);

  TIME_UNIT get_unit() const {
    return m_unit;
  }
  // The magnitude in the value's own unit.
  const BIG_FRACTION& get_value() const {
    return m_value;
  }
  bool is_valid() const {
    return m_unit != UNIT_NONE;
  }
  bool is_time() const {
    return is_period_unit(m_unit);
  }
  bool is_frequency() const {
    return is_frequency_unit(m_unit);
  }
  bool is_zero() const {
    return m_value.is_zero();
  }

  // The same quantity expressed in `unit` (a period from a frequency and back); throws as described
  // in the overview. try_to_unit gives nothing instead of throwing.
  BIG_TIME to_unit(TIME_UNIT unit) const;
  std::optional<BIG_TIME> try_to_unit(TIME_UNIT unit) const noexcept;

  // The value converted to `unit`, with `precision` decimals (0 .. MAX_RENDER_PRECISION; outside
  // values are clamped) rounded half away from zero, followed by " " and the unit name when
  // with_unit is set: to_string(UNIT_NS, 3, true) of 100 MHz is "10.000 ns". Throws when the value
  // cannot be converted (a zero frequency has no period).
  std::string to_string(TIME_UNIT unit, int precision, bool with_unit = true) const;
  // The same in the value's own unit.
  std::string to_string(int precision, bool with_unit = true) const;
  std::string to_string_without_unit(TIME_UNIT unit, int precision) const;
  // The value in its own unit with the fewest decimals that are exact, at most
  // get_max_precision_for(unit) (rounded there), then " " and the unit: "10 ns", "1.5 ns".
  std::string to_raw_string() const;

  // The value as a whole number of picoseconds, rounded to the nearest (halves away from zero); a
  // frequency gives its period. Throws for a zero frequency or a value without unit.
  std::int64_t convert_to_tsm_delay() const;

  static int get_max_precision_for(TIME_UNIT unit);
  // "ns", "MHz", ...; "" for UNIT_NONE and for values that are not units.
  static const char* get_unit_name(TIME_UNIT unit);
  static bool is_period_unit(TIME_UNIT unit);
  static bool is_frequency_unit(TIME_UNIT unit);

  BIG_TIME operator-() const;
  // Sums and differences of two times or two frequencies (in the left operand's unit).
  BIG_TIME& operator+=(const BIG_TIME& other);
  BIG_TIME& operator-=(const BIG_TIME& other);
  // Scaling keeps the unit.
  BIG_TIME& operator*=(std::int64_t factor);
  BIG_TIME& operator*=(const BIG_FRACTION& factor);
  BIG_TIME& operator/=(std::int64_t divisor);
  BIG_TIME& operator/=(const BIG_FRACTION& divisor);

  friend BIG_TIME operator+(BIG_TIME a, const BIG_TIME& b) {
    return a += b;
  }
  friend BIG_TIME operator-(BIG_TIME a, const BIG_TIME& b) {
    return a -= b;
  }
  friend BIG_TIME operator*(BIG_TIME a, std::int64_t b) {
    return a *= b;
  }
  friend BIG_TIME operator*(std::int64_t a, BIG_TIME b) {
    return b *= a;
  }
  friend BIG_TIME operator*(BIG_TIME a, const BIG_FRACTION& b) {
    return a *= b;
  }
  friend BIG_TIME operator/(BIG_TIME a, std::int64_t b) {
    return a /= b;
  }
  friend BIG_TIME operator/(BIG_TIME a, const BIG_FRACTION& b) {
    return a /= b;
  }
  // The exact ratio of two times or two frequencies.
  friend BIG_FRACTION operator/(const BIG_TIME& a, const BIG_TIME& b);

  friend bool operator==(const BIG_TIME& a, const BIG_TIME& b);
  friend std::partial_ordering operator<=>(const BIG_TIME& a, const BIG_TIME& b);

 private:
  BIG_FRACTION m_value;
  TIME_UNIT m_unit = UNIT_NONE;
};

// A frequency made from a period. A zero period (or a zero time) has no frequency and gives a
// value without unit, which is_valid() reports.
class BIG_FREQUENCY : public BIG_TIME {
 public:
  BIG_FREQUENCY() = default;
  // The frequency of a period of `period_ps` picoseconds, in MHz.
  explicit BIG_FREQUENCY(std::int64_t period_ps);
  // A frequency stays as it is; a time becomes the frequency of that period, in MHz.
  explicit BIG_FREQUENCY(const BIG_TIME& value);
};
