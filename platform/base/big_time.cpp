// Exact rational arithmetic, unit conversion, parsing and rendering of BIG_FRACTION and BIG_TIME.
// Intermediate results are 128-bit; every narrowing back to 64 bits is checked.
#include "platform/base/big_time.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace {

using i128 = __int128;
using u128 = unsigned __int128;

// Kept as 128-bit values so that range checks compare wide numbers before anything is cast down.
constexpr i128 INT64_MAX_WIDE = std::numeric_limits<std::int64_t>::max();
constexpr i128 INT64_MIN_WIDE = std::numeric_limits<std::int64_t>::min();

// The numbers must match the kind column of BIG_TIME_UNIT_ROWS, which is cast to this type when
// the table is built.
enum UNIT_KIND { KIND_NONE = 0, KIND_PERIOD = 1, KIND_FREQUENCY = 2 };

struct UNIT_INFO {
  BIG_TIME::TIME_UNIT unit;
  // May be empty, for a unit that has no written form; parse skips such rows and to_string then
  // appends nothing.
  const char* name;
  UNIT_KIND kind;
  int exponent;  // the unit is 10^exponent seconds or hertz
  // The largest number of decimals to_raw_string tries for this unit.
  int max_precision;
};

constexpr UNIT_INFO UNIT_TABLE[] = {
#define BIG_TIME_UNIT_INFO(id, value, name, kind, exponent, precision) \
  {BIG_TIME::id, name, static_cast<UNIT_KIND>(kind), exponent, precision},
    BIG_TIME_UNIT_ROWS(BIG_TIME_UNIT_INFO)
#undef BIG_TIME_UNIT_INFO
};

// find_unit uses the unit's value as the row index, so a gap or a swapped row would return another
// unit's data. The static_assert below turns that into a compile error.
constexpr bool unit_table_is_dense() {
  for (std::size_t i = 0; i < std::size(UNIT_TABLE); ++i) {
    if (static_cast<std::size_t>(UNIT_TABLE[i].unit) != i) return false;
  }
  return true;
}
static_assert(unit_table_is_dense(), "BIG_TIME units must be numbered 0, 1, 2, ... in row order");

const UNIT_INFO* find_unit(BIG_TIME::TIME_UNIT unit) {
  // A negative value becomes a huge index in the unsigned cast, so the one comparison below
  // rejects both ends of the range.
  const auto index = static_cast<std::size_t>(unit);
  return index < std::size(UNIT_TABLE) ? &UNIT_TABLE[index] : nullptr;
}

const UNIT_INFO& unit_info(BIG_TIME::TIME_UNIT unit) {
  const UNIT_INFO* info = find_unit(unit);
  if (!info)
    throw platform::big_time_domain_error("BIG_TIME: " + std::to_string(static_cast<int>(unit)) +
                                          " is not a unit");
  return *info;
}

// Serves error texts, so it also gives a label for a value that is no unit instead of throwing.
std::string unit_label(BIG_TIME::TIME_UNIT unit) {
  const UNIT_INFO* info = find_unit(unit);
  if (!info) return "unit " + std::to_string(static_cast<int>(unit));
  return *info->name ? info->name : "no unit";
}

i128 abs_wide(i128 v) {
  return v < 0 ? -v : v;
}

// Euclid's algorithm on magnitudes. The gcd of 0 and d is d, which is why a zero numerator reduces
// to 0/1.
i128 gcd_wide(i128 a, i128 b) {
  a = abs_wide(a);
  b = abs_wide(b);
  while (b != 0) {
    const i128 t = a % b;
    a = b;
    b = t;
  }
  return a;
}

// k must not exceed 38: 10^38 is the largest power of ten a signed 128-bit integer holds.
i128 pow10_wide(int k) {
  i128 result = 1;
  for (int i = 0; i < k; ++i) result *= 10;
  return result;
}

std::string wide_to_string(u128 v) {
  if (v == 0) return "0";
  std::string digits;
  // Digits come out lowest first and are reversed afterwards.
  while (v != 0) {
    digits.push_back(static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  }
  std::reverse(digits.begin(), digits.end());
  return digits;
}

// An exact rational in 128 bits, not necessarily reduced; den > 0.
struct WIDE_Q {
  i128 num;
  i128 den;
};

// Reduces and narrows; a value outside 64 bits is an overflow.
BIG_FRACTION narrow(i128 num, i128 den, const char* what) {
  if (den == 0) throw platform::big_time_domain_error(std::string(what) + ": division by zero");
  // The sign moves to the numerator first, because the range check below looks only at the upper
  // limit of the denominator.
  if (den < 0) {
    num = -num;
    den = -den;
  }
  // Reducing comes before the range check, so 10^20/10^19 passes as 10/1 although neither part
  // fits 64 bits.
  const i128 g = gcd_wide(num, den);
  if (g > 1) {
    num /= g;
    den /= g;
  }
  if (num > INT64_MAX_WIDE || num < INT64_MIN_WIDE || den > INT64_MAX_WIDE) {
    throw platform::big_time_overflow(std::string(what) + ": result does not fit 64 bits");
  }
  return BIG_FRACTION(static_cast<std::int64_t>(num), static_cast<std::int64_t>(den));
}

// The value rendered with `precision` decimals, rounded half away from zero; never "-0".
std::string render_decimal(WIDE_Q q, int precision) {
  precision = std::clamp(precision, 0, BIG_TIME::MAX_RENDER_PRECISION);
  const bool negative = q.num < 0;
  const u128 den = static_cast<u128>(q.den);
  const u128 magnitude = static_cast<u128>(negative ? -q.num : q.num);
  u128 whole = magnitude / den;
  u128 rest = magnitude % den;
  std::string decimals;
  // Long division, one decimal a turn: 2/3 with two decimals leaves remainder 2 each time and
  // gives "66". The last remainder then decides the rounding, and 2 * 2 >= 3 makes it "67".
  for (int i = 0; i < precision; ++i) {
    rest *= 10;
    decimals.push_back(static_cast<char>('0' + static_cast<int>(rest / den)));
    rest %= den;
  }
  if (rest * 2 >= den) {
    int i = precision - 1;
    // Carries the round-up through trailing nines. For 999/1000 with two decimals, "99" becomes
    // "00", i ends at -1 and the whole part grows from 0 to 1, giving "1.00".
    for (; i >= 0 && decimals[static_cast<std::size_t>(i)] == '9'; --i)
      decimals[static_cast<std::size_t>(i)] = '0';
    if (i >= 0) {
      ++decimals[static_cast<std::size_t>(i)];
    } else {
      ++whole;
    }
  }
  // The sign is decided after rounding: -1/1000 with two decimals is all zeros and prints as
  // "0.00".
  const bool all_zero = whole == 0 && decimals.find_first_not_of('0') == std::string::npos;
  std::string text = (negative && !all_zero) ? "-" : "";
  text += wide_to_string(whole);
  if (precision > 0) text += "." + decimals;
  return text;
}

// Nearest integer, halves away from zero.
i128 round_wide(WIDE_Q q) {
  // Rounding the magnitude and restoring the sign makes halves symmetric: 5/2 gives 3 and -5/2
  // gives -3.
  const i128 magnitude = abs_wide(q.num);
  i128 result = magnitude / q.den;
  if ((magnitude % q.den) * 2 >= q.den) ++result;
  return q.num < 0 ? -result : result;
}

std::int64_t checked_int64(i128 v, const char* what) {
  if (v > INT64_MAX_WIDE || v < INT64_MIN_WIDE)
    throw platform::big_time_overflow(std::string(what) + ": result does not fit 64 bits");
  return static_cast<std::int64_t>(v);
}

// The value of `time` expressed in `unit`, exactly, as a 128-bit rational. Throws for conversions
// that have no meaning. |numerator| < 2^113 and denominator < 2^113: the scale factor is at most 10^15.
WIDE_Q convert_wide(const BIG_TIME& time, BIG_TIME::TIME_UNIT unit) {
  const UNIT_INFO& from = unit_info(time.get_unit());
  const UNIT_INFO& to = unit_info(unit);
  i128 num = time.get_value().numerator();
  i128 den = time.get_value().denominator();
  int exponent = from.exponent;
  // Crossing between period and frequency takes the reciprocal, which also flips the exponent. For
  // 4000 ps in MHz, 4000/1 at 10^-12 becomes 1/4000 at 10^12; the scale is 12 - 6 = 6, so the
  // result is 10^6/4000 = 250.
  if (from.kind != to.kind) {
    if (from.kind == KIND_NONE || to.kind == KIND_NONE) {
      throw platform::big_time_domain_error("BIG_TIME: cannot express a value in " +
                                            unit_label(time.get_unit()) + " in " + unit_label(unit));
    }
    if (num == 0) {
      throw platform::big_time_domain_error(from.kind == KIND_FREQUENCY
                                                ? "BIG_TIME: a zero frequency has no period"
                                                : "BIG_TIME: a zero time has no frequency");
    }
    std::swap(num, den);
    // The reciprocal of a negative value has its sign below the line; WIDE_Q needs den > 0.
    if (den < 0) {
      num = -num;
      den = -den;
    }
    exponent = -exponent;
  }
  const int scale = exponent - to.exponent;
  // The power of ten multiplies whichever side keeps it a whole number, so nothing is rounded.
  if (scale >= 0) {
    num *= pow10_wide(scale);
  } else {
    den *= pow10_wide(-scale);
  }
  return {num, den};
}

// Compares a * 10^k with b, k >= 0, without overflow: |a|, |b| < 2^127.
std::partial_ordering compare_scaled(i128 a, int k, i128 b) {
  const int sign_a = (a > 0) - (a < 0);
  const int sign_b = (b > 0) - (b < 0);
  // Differing signs, or one zero, settle the order without scaling. From here on both values are
  // nonzero and of the same sign.
  if (sign_a != sign_b) return sign_a <=> sign_b;
  if (sign_a == 0) return std::partial_ordering::equivalent;
  u128 x = static_cast<u128>(abs_wide(a));
  const u128 y = static_cast<u128>(abs_wide(b));
  std::strong_ordering magnitude = std::strong_ordering::equal;
  bool decided = false;
  for (int i = 0; i < k; ++i) {
    // Tests x * 10 > y without forming the product: for y = 25, y / 10 is 2, so 3 is already too
    // large while 2 may still be multiplied. This keeps x from growing past y and overflowing.
    if (x > y / 10) {  // then x * 10 > y, and further factors only grow it
      magnitude = std::strong_ordering::greater;
      decided = true;
      break;
    }
    x *= 10;
  }
  if (!decided) magnitude = x <=> y;
  if (sign_a < 0) return 0 <=> magnitude;  // both negative: the larger magnitude is the smaller value
  return magnitude;
}

// A quantity as num/den * 10^exponent seconds (or hertz, or plain number).
struct SCALED_Q {
  i128 num;
  i128 den;
  int exponent;
};

std::partial_ordering compare_quantities(const SCALED_Q& a, const SCALED_Q& b) {
  // Cross-multiplying keeps the order only because both denominators are positive.
  const i128 left = a.num * b.den;  // each product below 2^126
  const i128 right = b.num * a.den;
  const int k = a.exponent - b.exponent;
  if (k >= 0) return compare_scaled(left, k, right);
  // A negative k scales the other side and reverses the answer. For 1500 * 10^-12 against 2 *
  // 10^-9, k is -3: 2 * 10^3 is greater than 1500, so the first quantity is less.
  return 0 <=> compare_scaled(right, -k, left);
}

// The quantity of `t` in base units of `kind`; nothing when it has none there (a zero frequency as a period).
std::optional<SCALED_Q> quantity_as(const BIG_TIME& t, UNIT_KIND kind) {
  const UNIT_INFO* info = find_unit(t.get_unit());
  if (!info) return std::nullopt;
  SCALED_Q q{t.get_value().numerator(), t.get_value().denominator(), info->exponent};
  if (info->kind == kind) return q;
  if (info->kind == KIND_NONE || kind == KIND_NONE || q.num == 0) return std::nullopt;
  std::swap(q.num, q.den);
  if (q.den < 0) {
    q.num = -q.num;
    q.den = -q.den;
  }
  q.exponent = -q.exponent;
  return q;
}

// A value that is no unit counts as KIND_NONE.
UNIT_KIND kind_of(const BIG_TIME& t) {
  const UNIT_INFO* info = find_unit(t.get_unit());
  return info ? info->kind : KIND_NONE;
}

// Only a zero in UNIT_NONE is neutral in sums; a zero that has another unit must still match the
// other operand's kind.
bool acts_as_zero(const BIG_TIME& t) {
  return t.get_unit() == BIG_TIME::UNIT_NONE && t.is_zero();
}

// `other` in the unit of `self` for a sum or difference; both must be of the same kind.
BIG_FRACTION addend_in_unit_of(const BIG_TIME& self, const BIG_TIME& other) {
  // convert_wide alone would accept a period and a frequency by taking the reciprocal, and the sum
  // would be meaningless; hence the check on kinds.
  if (kind_of(self) != kind_of(other)) {
    throw platform::big_time_domain_error("BIG_TIME: cannot add or subtract " + unit_label(other.get_unit()) +
                                          " and " + unit_label(self.get_unit()));
  }
  const WIDE_Q q = convert_wide(other, self.get_unit());
  return narrow(q.num, q.den, "BIG_TIME");
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // std::tolower is defined only for unsigned char values and EOF, so a plain negative char must
    // be cast first.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// BIG_FRACTION

BIG_FRACTION::BIG_FRACTION(std::int64_t numerator, std::int64_t denominator) {
  if (denominator == 0) throw platform::big_time_domain_error("BIG_FRACTION: zero denominator");
  // Widened before the sign change, because -INT64_MIN doesn't fit 64 bits. INT64_MIN/-2 thus
  // works and reduces to 2^62, and 6/-4 becomes -3/2.
  i128 num = numerator;
  i128 den = denominator;
  if (den < 0) {
    num = -num;
    den = -den;
  }
  const i128 g = gcd_wide(num, den);
  if (g > 1) {
    num /= g;
    den /= g;
  }
  // Only -INT64_MIN in either place can be out of range here.
  m_num = checked_int64(num, "BIG_FRACTION");
  m_den = checked_int64(den, "BIG_FRACTION");
}

BIG_FRACTION BIG_FRACTION::operator-() const {
  // Negating in 128 bits turns the one case that can't fit, INT64_MIN over 1, into an overflow
  // exception.
  return narrow(-static_cast<i128>(m_num), m_den, "BIG_FRACTION");
}

BIG_FRACTION& BIG_FRACTION::operator+=(const BIG_FRACTION& other) {
  // Each product stays within 2^126 in magnitude, so their sum still fits 128 bits.
  const i128 num = static_cast<i128>(m_num) * other.m_den + static_cast<i128>(other.m_num) * m_den;
  // narrow throws before the assignment, so a failed operation leaves the fraction as it was. The
  // other compound operators work the same way.
  return *this = narrow(num, static_cast<i128>(m_den) * other.m_den, "BIG_FRACTION");
}

BIG_FRACTION& BIG_FRACTION::operator-=(const BIG_FRACTION& other) {
  const i128 num = static_cast<i128>(m_num) * other.m_den - static_cast<i128>(other.m_num) * m_den;
  return *this = narrow(num, static_cast<i128>(m_den) * other.m_den, "BIG_FRACTION");
}

BIG_FRACTION& BIG_FRACTION::operator*=(const BIG_FRACTION& other) {
  return *this = narrow(static_cast<i128>(m_num) * other.m_num, static_cast<i128>(m_den) * other.m_den,
                        "BIG_FRACTION");
}

BIG_FRACTION& BIG_FRACTION::operator/=(const BIG_FRACTION& other) {
  if (other.m_num == 0) throw platform::big_time_domain_error("BIG_FRACTION: division by zero");
  // A negative divisor makes the denominator negative; narrow moves the sign back up.
  return *this = narrow(static_cast<i128>(m_num) * other.m_den, static_cast<i128>(m_den) * other.m_num,
                        "BIG_FRACTION");
}

std::strong_ordering BIG_FRACTION::operator<=>(const BIG_FRACTION& other) const {
  // Exact, because the products are 128-bit; it relies on denominators being kept positive.
  return static_cast<i128>(m_num) * other.m_den <=> static_cast<i128>(other.m_num) * m_den;
}

std::int64_t BIG_FRACTION::truncate() const {
  // Integer division drops the fraction towards zero: -7/2 gives -3.
  return m_num / m_den;
}

std::int64_t BIG_FRACTION::floor() const {
  const std::int64_t q = m_num / m_den;
  // Division truncates, so a negative value with a remainder is one too high: -7/2 gives -3 and is
  // lowered to -4. The subtraction can't overflow, since a remainder means a denominator of at
  // least 2.
  return (m_num % m_den != 0 && m_num < 0) ? q - 1 : q;
}

std::int64_t BIG_FRACTION::round() const {
  return checked_int64(round_wide({m_num, m_den}), "BIG_FRACTION");
}

std::string BIG_FRACTION::to_string() const {
  std::string text = std::to_string(m_num);
  if (m_den != 1) text += "/" + std::to_string(m_den);
  return text;
}

std::string BIG_FRACTION::to_decimal_string(int precision) const {
  return render_decimal({m_num, m_den}, precision);
}

// ---------------------------------------------------------------------------------------------
// BIG_TIME

BIG_TIME::BIG_TIME(std::int64_t value, TIME_UNIT unit) : BIG_TIME(BIG_FRACTION(value), unit) {}

BIG_TIME::BIG_TIME(const BIG_FRACTION& value, TIME_UNIT unit) : m_value(value), m_unit(unit) {
  unit_info(unit);  // refuses values that are not units
}

BIG_TIME::BIG_TIME(std::string_view text) {
  if (!parse(text))
    throw platform::big_time_domain_error("BIG_TIME: cannot read \"" + std::string(text) + "\" as a time");
}

// Reads blanks, a sign, digits with an optional point, an exponent, blanks and a unit name. The
// members are set only at the end, so text that is refused leaves the object unchanged.
bool BIG_TIME::parse(std::string_view text, TIME_UNIT default_unit) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && is_blank(text[i])) ++i;

  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  std::string digits;
  // Digits on both sides of the point are gathered in one string: "1.25" gives "125" with 2
  // fraction digits. The point is put back later through the scale.
  int fraction_digits = 0;
  while (i < n && is_digit(text[i])) digits.push_back(text[i++]);
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && is_digit(text[i])) {
      digits.push_back(text[i++]);
      ++fraction_digits;
    }
  }
  // ".5" and "5." are accepted; a lone sign or point is not.
  if (digits.empty()) return false;

  // An exponent needs a digit after "e" and its sign; otherwise the "e" starts the unit (and fails).
  long exponent = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    bool exponent_negative = false;
    if (j < n && (text[j] == '+' || text[j] == '-')) exponent_negative = text[j++] == '-';
    if (j < n && is_digit(text[j])) {
      while (j < n && is_digit(text[j])) {
        // The cap keeps a long row of exponent digits from overflowing while the loop still
        // consumes them.
        exponent = std::min(exponent * 10 + (text[j] - '0'), 100000L);  // far past any value that fits
        ++j;
      }
      if (exponent_negative) exponent = -exponent;
      i = j;
    }
  }

  while (i < n && is_blank(text[i])) ++i;
  std::size_t end = n;
  while (end > i && is_blank(text[end - 1])) --end;
  const std::string_view unit_text = text.substr(i, end - i);

  TIME_UNIT unit = default_unit;
  if (!unit_text.empty()) {
    const UNIT_INFO* match = nullptr;
    for (const UNIT_INFO& info : UNIT_TABLE) {
      // Nameless rows are passed over. Case is ignored, so unit names must differ by more than
      // case to be told apart here.
      if (*info.name && equal_ignoring_case(unit_text, info.name)) match = &info;
    }
    if (!match) return false;
    unit = match->unit;
  }
  // Without a unit in the text the default applies; when that is UNIT_NONE, the text must name its
  // unit.
  if (unit == UNIT_NONE || !find_unit(unit)) return false;

  // digits * 10^(exponent - fraction_digits), with zeros stripped so that "1.500000" fits.
  long scale = exponent - fraction_digits;
  const std::size_t first = digits.find_first_not_of('0');
  // All digits are zero; the scale is dropped so that "0e500" reads as zero instead of failing the
  // range checks.
  if (first == std::string::npos) {
    digits = "0";
    scale = 0;
  } else {
    digits.erase(0, first);
    // Each zero removed from the end raises the scale by one: "1.500000" goes from 1500000 at -6
    // to 15 at -1.
    while (digits.size() > 1 && digits.back() == '0') {
      digits.pop_back();
      ++scale;
    }
  }
  // INT64_MAX has 19 digits. The count is taken after stripping, so padding zeros don't matter,
  // and the sum below stays far inside 128 bits.
  if (digits.size() > 19) return false;
  i128 num = 0;
  for (char c : digits) num = num * 10 + (c - '0');
  i128 den = 1;
  if (scale > 0) {
    for (long s = 0; s < scale; ++s) {
      num *= 10;
      // Checked at each step, because the scale can be near 100000 and the product would overflow
      // long before the loop ended.
      if (num > INT64_MAX_WIDE) return false;
    }
  } else if (scale < 0) {
    // pow10_wide can't go beyond 10^38.
    if (scale < -38) return false;
    den = pow10_wide(static_cast<int>(-scale));
  }
  if (negative) num = -num;
  try {
    // Reduces and checks the range, so "1.5" is stored as 3/2. A value that doesn't fit throws
    // here, before either member is touched, and is reported as false.
    const BIG_FRACTION value = narrow(num, den, "BIG_TIME");
    m_value = value;
    m_unit = unit;
  } catch (const platform::big_time_error&) {
    return false;
  }
  return true;
}

std::optional<BIG_TIME> BIG_TIME::from_string(std::string_view text, TIME_UNIT default_unit) {
  BIG_TIME value;
  if (!value.parse(text, default_unit)) return std::nullopt;
  return value;
}

BIG_TIME BIG_TIME::to_unit(TIME_UNIT unit) const {
  // The conversion is exact; it throws when the reduced fraction doesn't fit 64 bits or the unit
  // has no meaning for this value.
  const WIDE_Q q = convert_wide(*this, unit);
  return BIG_TIME(narrow(q.num, q.den, "BIG_TIME"), unit);
}

std::optional<BIG_TIME> BIG_TIME::try_to_unit(TIME_UNIT unit) const noexcept {
  try {
    return to_unit(unit);
  } catch (const platform::big_time_error&) {
    return std::nullopt;
  }
}

std::string BIG_TIME::to_string(TIME_UNIT unit, int precision, bool with_unit) const {
  // Rendered straight from the 128-bit rational, so a value can be printed in a unit for which
  // to_unit would report an overflow.
  std::string text = render_decimal(convert_wide(*this, unit), precision);
  const char* name = get_unit_name(unit);
  if (with_unit && *name) text += std::string(" ") + name;
  return text;
}

std::string BIG_TIME::to_string(int precision, bool with_unit) const {
  return to_string(m_unit, precision, with_unit);
}

std::string BIG_TIME::to_string_without_unit(TIME_UNIT unit, int precision) const {
  return to_string(unit, precision, false);
}

std::string BIG_TIME::to_raw_string() const {
  const int max_precision = get_max_precision_for(m_unit);
  int precision = 0;
  // The first number of decimals at which value * 10^precision is a whole number.
  i128 scaled = m_value.numerator();
  // For 1/8 the numerator grows 1, 10, 100, 1000 and stops at 3 decimals, giving "0.125" if the
  // unit allows that many. 1/3 never divides evenly, so it runs to the unit's limit and is rounded
  // there.
  while (precision < max_precision && scaled % m_value.denominator() != 0) {
    scaled *= 10;
    ++precision;
  }
  return to_string(m_unit, precision, true);
}

std::int64_t BIG_TIME::convert_to_tsm_delay() const {
  // Rounds to whole picoseconds, halves away from zero. A frequency gives its period, 250 MHz
  // being 4000, and a zero frequency throws.
  return checked_int64(round_wide(convert_wide(*this, UNIT_PS)), "BIG_TIME::convert_to_tsm_delay");
}

int BIG_TIME::get_max_precision_for(TIME_UNIT unit) {
  const UNIT_INFO* info = find_unit(unit);
  return info ? info->max_precision : 0;
}

const char* BIG_TIME::get_unit_name(TIME_UNIT unit) {
  const UNIT_INFO* info = find_unit(unit);
  // Returns an empty string for an unknown unit, so that callers such as to_string can read the
  // first character without a null check.
  return info ? info->name : "";
}

bool BIG_TIME::is_period_unit(TIME_UNIT unit) {
  const UNIT_INFO* info = find_unit(unit);
  return info && info->kind == KIND_PERIOD;
}

bool BIG_TIME::is_frequency_unit(TIME_UNIT unit) {
  const UNIT_INFO* info = find_unit(unit);
  return info && info->kind == KIND_FREQUENCY;
}

BIG_TIME BIG_TIME::operator-() const {
  return BIG_TIME(-m_value, m_unit);
}

BIG_TIME& BIG_TIME::operator+=(const BIG_TIME& other) {
  if (acts_as_zero(other)) return *this;
  // A unitless zero takes over the other operand's value and unit, so a running sum can start
  // without knowing its unit.
  if (acts_as_zero(*this)) return *this = other;
  // The result keeps the left operand's unit, whatever unit the right one had.
  m_value += addend_in_unit_of(*this, other);
  return *this;
}

BIG_TIME& BIG_TIME::operator-=(const BIG_TIME& other) {
  if (acts_as_zero(other)) return *this;
  // Zero minus x is -x, in the unit of x.
  if (acts_as_zero(*this)) return *this = -other;
  m_value -= addend_in_unit_of(*this, other);
  return *this;
}

BIG_TIME& BIG_TIME::operator*=(std::int64_t factor) {
  return *this *= BIG_FRACTION(factor);
}

BIG_TIME& BIG_TIME::operator*=(const BIG_FRACTION& factor) {
  // Scales the number in its own unit: doubling a frequency halves the period it stands for.
  m_value *= factor;
  return *this;
}

BIG_TIME& BIG_TIME::operator/=(std::int64_t divisor) {
  return *this /= BIG_FRACTION(divisor);
}

BIG_TIME& BIG_TIME::operator/=(const BIG_FRACTION& divisor) {
  m_value /= divisor;
  return *this;
}

BIG_FRACTION operator/(const BIG_TIME& a, const BIG_TIME& b) {
  if (b.is_zero()) throw platform::big_time_domain_error("BIG_TIME: division by a zero value");
  // Bringing b into the unit of a first makes the quotient a plain ratio. A period over a
  // frequency throws, and so does a unitless zero over a time, since the neutral-zero rule of +=
  // isn't applied here.
  return a.get_value() / addend_in_unit_of(a, b);
}

std::partial_ordering operator<=>(const BIG_TIME& a, const BIG_TIME& b) {
  const UNIT_KIND kind_a = kind_of(a);
  const UNIT_KIND kind_b = kind_of(b);
  // Same kinds compare as they are; a time against a frequency compares periods.
  const UNIT_KIND common = kind_a == kind_b ? kind_a : KIND_PERIOD;
  const std::optional<SCALED_Q> qa = quantity_as(a, common);
  const std::optional<SCALED_Q> qb = quantity_as(b, common);
  // Reached by a unitless value against a time or a frequency, and by a zero frequency against a
  // time. Unordered makes <, > and == all false.
  if (!qa || !qb) return std::partial_ordering::unordered;
  return compare_quantities(*qa, *qb);
}

bool operator==(const BIG_TIME& a, const BIG_TIME& b) {
  // Equality is by quantity, not by members: 4000 ps equals 250 MHz. Unordered values are unequal.
  return (a <=> b) == 0;
}

// ---------------------------------------------------------------------------------------------
// BIG_FREQUENCY

BIG_FREQUENCY::BIG_FREQUENCY(std::int64_t period_ps) : BIG_FREQUENCY(BIG_TIME(period_ps, UNIT_PS)) {}

// A frequency is kept in its own unit and a nonzero time becomes MHz, 4000 ps giving 250. A zero
// time or a unitless value leaves the object as default-constructed instead of throwing.
BIG_FREQUENCY::BIG_FREQUENCY(const BIG_TIME& value) {
  if (value.is_frequency()) {
    BIG_TIME::operator=(value);
  } else if (value.is_time() && !value.is_zero()) {
    BIG_TIME::operator=(value.to_unit(UNIT_MHZ));
  }
}
