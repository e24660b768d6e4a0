// CUT_FFPLL_INFO: the settings of IO PLLs and CMU fractional PLLs read from their attributes.
#include "cut_ffpll_info.h"

#include <algorithm>
#include <cstdint>

#include "atomkit/pll/cut_pll_internal.h"
#include "cut_pll_util.h"
#include "platform/pll/pll_device_settings.h"
#include "platform/pll/pllc_pll.h"

using platform::cut_pll::cga;

namespace {

// Derives divider values, duty cycles, phase shifts and reference frequency bounds from the
// attributes stored on a PLL atom. A query first settles which kind of PLL the atom is: an IO PLL
// counter is held as high and low counts with a bypass flag, while a CMU fractional PLL counter is
// one stored division. The file-local helpers reduce both forms to a single division, and the
// phase queries scale it to VCO taps. Reference bounds take M and N from the divider queries and
// combine them with device or caller limits. Failures come back as false, so callers must test the
// result before using an output.
constexpr auto b(int id) { return static_cast<CGA_BOOL_DATA_ENUM>(id); }
constexpr auto i(int id) { return static_cast<CGA_INT_DATA_ENUM>(id); }

constexpr CGA_BOOL_DATA_ENUM k_iopll_m_bypass = b(1047);
constexpr CGA_BOOL_DATA_ENUM k_iopll_n_bypass = b(1045);
constexpr CGA_INT_DATA_ENUM k_iopll_m_high = i(549);
constexpr CGA_INT_DATA_ENUM k_iopll_m_low = i(550);
constexpr CGA_INT_DATA_ENUM k_iopll_n_high = i(547);
constexpr CGA_INT_DATA_ENUM k_iopll_n_low = i(548);
constexpr CGA_INT_DATA_ENUM k_cmu_fpll_m = i(625);

// IO PLL output counters with attributes: the tables' last row names none.
constexpr int k_iopll_counters = CUT_FFPLL_INFO::no_of_iopll_output_counters - 1;

// A null atom is simply neither kind, so the queries can hand their argument on without testing it
// first.
bool is_iopll(const CDB_ATOM_NODE* atom) { return atom != nullptr && atom->has_kind(CDB_KIND_IOPLL); }
bool is_cmu_fpll(const CDB_ATOM_NODE* atom) { return atom != nullptr && atom->has_kind(CDB_KIND_CMU_FPLL); }
// Guards the table lookups: the last row holds no attribute ids, so the highest usable index is
// one below the table size.
bool iopll_index(int index) { return index >= 0 && index < k_iopll_counters; }
bool fpll_index(int index) { return index >= 0 && index < CUT_FFPLL_INFO::no_of_fpll_output_counters; }

bool read_bool(const CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM id, bool* out) { return cga()->get_bool_data(atom, id, out); }
bool read_int(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM id, int* out) { return cga()->get_int_data(atom, id, out); }

// high + low of a counter, or 1 when bypassed; false when a needed value cannot be read or the sum
// leaves 32 bits.
bool iopll_division(const CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM bypass_id, CGA_INT_DATA_ENUM high_id,
                    CGA_INT_DATA_ENUM low_id, bool* readable, int* out) {
  bool bypass = false;
  *readable = read_bool(atom, bypass_id, &bypass);
  // An unreadable bypass flag is reported apart from the other failures, because callers then go
  // on to the CMU test. A failure after this point is final.
  if (!*readable) return false;
  if (bypass) {
    *out = 1;
    return true;
  }
  // An active counter divides by the sum of its two counts: high 3 and low 2 give 5.
  int high = 0;
  int low = 0;
  if (!read_int(atom, high_id, &high) || !read_int(atom, low_id, &low)) return false;
  int sum = 0;
  if (__builtin_add_overflow(high, low, &sum)) return false;
  *out = sum;
  return true;
}

// The C division of an output counter; false as the queries say.
bool c_division(const CDB_ATOM_NODE* atom, int index, bool* from_iopll, int* out) {
  *from_iopll = false;
  if (is_iopll(atom) && iopll_index(index)) {
    const auto& ids = CUT_FFPLL_INFO::cga_iopll_int_enums[index];
    bool readable = false;
    // Both tables are indexed by the same counter number, and column 0 of the flag table is the
    // bypass flag.
    const bool ok = iopll_division(atom, CUT_FFPLL_INFO::cga_iopll_bool_enums[index][0], ids[0], ids[1], &readable, out);
    if (readable) {
      *from_iopll = true;
      return ok;
    }
  }
  // The stored value is passed on unchecked, so zero or a negative number can come out.
  // steps_per_cycle makes its own test for that.
  if (is_cmu_fpll(atom) && fpll_index(index)) return read_int(atom, CUT_FFPLL_INFO::cga_cmu_fpll_int_enums[index][0], out);
  return false;
}

// VCO phase steps in one output period: the C division times the taps per VCO period.
bool steps_per_cycle(const CDB_ATOM_NODE* atom, int index, std::int64_t* out) {
  bool from_iopll = false;
  int c = 0;
  // A division below 1 is refused, which keeps the step count positive for its use as a
  // denominator. A division of 5 gives 40 steps on an IO PLL and 20 on a CMU PLL.
  if (!c_division(atom, index, &from_iopll, &c) || c < 1) return false;
  *out = static_cast<std::int64_t>(c) * (from_iopll ? 8 : 4);
  return true;
}

}  // namespace

// One row per output counter: the bypass flag, then the odd flag that shifts the duty cycle by
// half a count.
const CGA_BOOL_DATA_ENUM CUT_FFPLL_INFO::cga_iopll_bool_enums[no_of_iopll_output_counters][2] = {
    {b(1067), b(1068)}, {b(1069), b(1070)}, {b(1071), b(1072)}, {b(1073), b(1074)}, {b(1075), b(1076)},
    {b(1077), b(1078)}, {b(1079), b(1080)}, {b(1081), b(1082)}, {b(1083), b(1084)}, {b(0), b(0)}};

// One row per output counter: high count, low count, phase tap, counter preset. The last two ids
// run in descending order, so sorting a row would swap tap and preset.
const CGA_INT_DATA_ENUM CUT_FFPLL_INFO::cga_iopll_int_enums[no_of_iopll_output_counters][4] = {
    {i(556), i(557), i(559), i(558)}, {i(560), i(561), i(563), i(562)}, {i(564), i(565), i(567), i(566)},
    {i(568), i(569), i(571), i(570)}, {i(572), i(573), i(575), i(574)}, {i(576), i(577), i(579), i(578)},
    {i(580), i(581), i(583), i(582)}, {i(584), i(585), i(587), i(586)}, {i(588), i(589), i(591), i(590)},
    {i(0), i(0), i(0), i(0)}};

// One row per output counter: division, phase tap, counter preset.
const CGA_INT_DATA_ENUM CUT_FFPLL_INFO::cga_cmu_fpll_int_enums[no_of_fpll_output_counters][3] = {
    {i(611), i(612), i(613)}, {i(614), i(615), i(616)}, {i(617), i(618), i(619)}, {i(620), i(621), i(622)}};

bool CUT_FFPLL_INFO::get_fractional_pll_m_divider(CDB_ATOM_NODE* atom, int* m) {
  if (m == nullptr) return false;
  if (is_iopll(atom)) {
    bool readable = false;
    int value = 0;
    const bool ok = iopll_division(atom, k_iopll_m_bypass, k_iopll_m_high, k_iopll_m_low, &readable, &value);
    if (readable) {
      // The caller's value is written only on success, and a bypassed counter yields 1.
      if (ok) *m = value;
      return ok;
    }
  }
  if (!is_cmu_fpll(atom)) return false;
  return read_int(atom, k_cmu_fpll_m, m);
}

bool CUT_FFPLL_INFO::get_fractional_pll_n_divider(CDB_ATOM_NODE* atom, int* n) {
  // Only IO PLLs have an N divider here; a CMU PLL gets false rather than an assumed 1.
  if (n == nullptr || !is_iopll(atom)) return false;
  bool readable = false;
  int value = 0;
  if (!iopll_division(atom, k_iopll_n_bypass, k_iopll_n_high, k_iopll_n_low, &readable, &value)) return false;
  *n = value;
  return true;
}

namespace {

// The current device's IO PLL limits; false when there is no device or its tables give none.
bool iopll_limits(CDB_ATOM_NODE* atom, PLL_VELMORAV_DEVICE_LIMITS* limits) {
  PLL_VELMORAV_DEVICE_SETTINGS settings;
  if (!KVT_DEVICE_UTILITY::get_device_settings(&settings)) return false;
  // The device settings are narrowed to the IO PLL kind before the lookup, so that the limits
  // match the atom.
  if (is_iopll(atom)) settings.m_pll_kind = PLL_DEVICE_KIND_IOPLL;
  return pll_get_device_limits(settings, limits) != 0;
}

// M and N of an IO PLL, both readable and above 0.
bool iopll_m_and_n(CDB_ATOM_NODE* atom, int* m, int* n) {
  // The order matters: M and N are compared with zero only after both reads succeed. A positive M
  // is also what lets reference_bound divide by it.
  return is_iopll(atom) && CUT_FFPLL_INFO::get_fractional_pll_m_divider(atom, m) &&
         CUT_FFPLL_INFO::get_fractional_pll_n_divider(atom, n) && *m > 0 && *n > 0;
}

// The reference frequency (Hz) that a PFD and a VCO limit (MHz) allow: fpfd x N and fvco x N / M,
// the smaller (or, for lower limits, the larger), exactly. The products of 32-bit limits and
// dividers need 128 bits; the value is the lowest-terms fraction's, as a double.
double reference_bound(int pfd_mhz, int vco_mhz, int m, int n, bool larger) {
  using i128 = __int128;
  // With N 2, M 8, a PFD limit of 325 MHz and a VCO limit of 1600 MHz, the PFD allows 650 MHz and
  // the VCO 3200 / 8 = 400 MHz. The upper bound is then 400 MHz; as lower limits the same numbers
  // would give 650 MHz.
  const i128 by_pfd = static_cast<i128>(pfd_mhz) * 1000000 * n;
  const i128 vco = static_cast<i128>(vco_mhz) * 1000000 * n;  // / m, m > 0
  // by_pfd against vco / m: by_pfd x m against vco (both below 2^114).
  const bool pfd_smaller = by_pfd * m < vco;
  // Comparing cross products avoids rounding before the choice is made. On a tie both candidates
  // are equal, and the ratio below returns that value.
  if (pfd_smaller != larger && by_pfd * m != vco) return static_cast<double>(by_pfd);
  return pllc_ratio_value(vco, m);
}

}  // namespace

bool CUT_FFPLL_INFO::get_fractional_pll_max_fref(CDB_ATOM_NODE* atom, double* hz) {
  PLL_VELMORAV_DEVICE_LIMITS limits;
  if (!iopll_limits(atom, &limits)) return false;
  // The reference divided by N must stay within the PFD maximum, and the same quotient times M
  // within the VCO maximum, so the tighter of the two decides.
  return get_fractional_pll_max_fref_within_limits(atom, hz, limits.get_vco_max_mhz(), limits.get_integer_pfd_max_mhz(), 0);
}

bool CUT_FFPLL_INFO::get_fractional_pll_min_fref(CDB_ATOM_NODE* atom, double* hz) {
  PLL_VELMORAV_DEVICE_LIMITS limits;
  if (!iopll_limits(atom, &limits)) return false;
  return get_fractional_pll_min_fref_within_limits(atom, hz, limits.get_vco_min_mhz(), limits.get_integer_pfd_min_mhz(), 0);
}

bool CUT_FFPLL_INFO::get_fractional_pll_max_fref_within_limits(CDB_ATOM_NODE* atom, double* hz, int max_fvco_in_mhz,
                                                               int max_integer_fpfd_in_mhz, int /*unused*/) {
  int m = 0;
  int n = 0;
  if (hz == nullptr || !iopll_m_and_n(atom, &m, &n)) return false;
  // These checks are reached only for an IO PLL with usable dividers; for other atoms the query
  // has already answered false.
  CUT_PLL_CHECK(max_fvco_in_mhz != CDB_ILLEGAL_TSM_DELAY, "max_fvco_in_mhz != CDB_ILLEGAL_TSM_DELAY");
  CUT_PLL_CHECK(max_integer_fpfd_in_mhz != CDB_ILLEGAL_TSM_DELAY, "max_integer_fpfd_in_mhz != CDB_ILLEGAL_TSM_DELAY");
  *hz = reference_bound(max_integer_fpfd_in_mhz, max_fvco_in_mhz, m, n, false);
  return true;
}

bool CUT_FFPLL_INFO::get_fractional_pll_min_fref_within_limits(CDB_ATOM_NODE* atom, double* hz, int min_fvco_in_mhz,
                                                               int min_integer_fpfd_in_mhz, int /*unused*/) {
  int m = 0;
  int n = 0;
  if (hz == nullptr || !iopll_m_and_n(atom, &m, &n)) return false;
  CUT_PLL_CHECK(min_fvco_in_mhz != CDB_ILLEGAL_TSM_DELAY, "min_fvco_in_mhz != CDB_ILLEGAL_TSM_DELAY");
  CUT_PLL_CHECK(min_integer_fpfd_in_mhz != CDB_ILLEGAL_TSM_DELAY, "min_integer_fpfd_in_mhz != CDB_ILLEGAL_TSM_DELAY");
  *hz = reference_bound(min_integer_fpfd_in_mhz, min_fvco_in_mhz, m, n, true);
  return true;
}

bool CUT_FFPLL_INFO::get_pll_output_counter_c_divider(CDB_ATOM_NODE* atom, int* c_divider, int output_index) {
  bool from_iopll = false;
  int c = 0;
  // The local copy keeps the caller's value unchanged when the read fails.
  if (c_divider == nullptr || !c_division(atom, output_index, &from_iopll, &c)) return false;
  *c_divider = c;
  return true;
}

bool CUT_FFPLL_INFO::get_pll_output_counter_duty_cycle(CDB_ATOM_NODE* atom, int* numerator, int* denominator,
                                                       int output_index) {
  if (numerator == nullptr || denominator == nullptr) return false;
  if (is_iopll(atom) && iopll_index(output_index)) {
    bool bypass = false;
    if (read_bool(atom, cga_iopll_bool_enums[output_index][0], &bypass)) {
      // A bypassed counter is reported as 1/2 without reading its counts.
      if (bypass) {
        *numerator = 1;
        *denominator = 2;
        return true;
      }
      int high = 0;
      int low = 0;
      bool odd = false;
      if (!read_int(atom, cga_iopll_int_enums[output_index][0], &high) ||
          !read_int(atom, cga_iopll_int_enums[output_index][1], &low) ||
          !read_bool(atom, cga_iopll_bool_enums[output_index][1], &odd)) {
        return false;
      }
      // The odd flag takes half a count off the high time. High 3, low 2 and odd give 5/10, an
      // even duty cycle for a division of 5; without the flag it is 6/10.
      const std::int64_t num = 2 * static_cast<std::int64_t>(high) - (odd ? 1 : 0);
      const std::int64_t den = 2 * (static_cast<std::int64_t>(high) + low);
      // Doubling 32-bit counts can exceed 32 bits, so the range is tested before the values are
      // narrowed.
      if (num < INT32_MIN || num > INT32_MAX || den < INT32_MIN || den > INT32_MAX) return false;
      *numerator = static_cast<int>(num);
      *denominator = static_cast<int>(den);
      return true;
    }
  }
  int c = 0;
  // The division is read only to confirm that the counter has one; its value does not affect the
  // fixed 1/2.
  if (!is_cmu_fpll(atom) || !fpll_index(output_index) || !read_int(atom, cga_cmu_fpll_int_enums[output_index][0], &c)) {
    return false;
  }
  *numerator = 1;
  *denominator = 2;
  return true;
}

bool CUT_FFPLL_INFO::get_pll_output_counter_duty_cycle(CDB_ATOM_NODE* atom, double* duty_cycle, int output_index) {
  int num = 0;
  int den = 0;
  // A zero denominator (high and low both 0) gives no duty cycle.
  if (duty_cycle == nullptr || !get_pll_output_counter_duty_cycle(atom, &num, &den, output_index) || den == 0) return false;
  *duty_cycle = static_cast<double>(num) / static_cast<double>(den);
  return true;
}

bool CUT_FFPLL_INFO::get_pll_output_counter_phase_steps_per_cycle(CDB_ATOM_NODE* atom, unsigned* phase_steps_per_cycle,
                                                                  int output_index) {
  std::int64_t steps = 0;
  // The largest 32-bit division times 8 does not fit an unsigned result, so such a count is
  // refused instead of wrapped.
  if (phase_steps_per_cycle == nullptr || !steps_per_cycle(atom, output_index, &steps) || steps > UINT32_MAX) return false;
  *phase_steps_per_cycle = static_cast<unsigned>(steps);
  return true;
}

bool CUT_FFPLL_INFO::get_pll_output_counter_phase_shift(CDB_ATOM_NODE* atom, BIG_FRACTION& phase, int output_index) {
  int tap = 0;
  int preset = 0;
  int taps_per_vco = 0;
  // Tap and preset must both be readable, or the IO PLL branch is given up as a whole.
  if (is_iopll(atom) && iopll_index(output_index) && read_int(atom, cga_iopll_int_enums[output_index][2], &tap) &&
      read_int(atom, cga_iopll_int_enums[output_index][3], &preset)) {
    taps_per_vco = 8;
  } else if (is_cmu_fpll(atom) && fpll_index(output_index) && read_int(atom, cga_cmu_fpll_int_enums[output_index][1], &tap) &&
             read_int(atom, cga_cmu_fpll_int_enums[output_index][2], &preset)) {
    taps_per_vco = 4;
  } else {
    return false;
  }
  std::int64_t per_cycle = 0;
  if (!steps_per_cycle(atom, output_index, &per_cycle)) return false;
  // (preset - 1) x taps + tap in 32 bits, as the settings are stored; beyond that is no setting.
  int steps = 0;
  // Preset 1 with tap 0 means no shift. On an IO PLL, preset 3 and tap 2 give (3 - 1) x 8 + 2 = 18
  // steps; a preset of 0 gives a negative count, which is kept.
  if (__builtin_sub_overflow(preset, 1, &steps) || __builtin_mul_overflow(steps, taps_per_vco, &steps) ||
      __builtin_add_overflow(steps, tap, &steps)) {
    return false;
  }
  // The result is a fraction of one output period, not a time: 18 steps with a division of 5 give
  // 18/40, or 0.45 of a period.
  phase = BIG_FRACTION(steps, per_cycle);
  return true;
}

bool CUT_FFPLL_INFO::get_pll_output_counter_phase_shift(CDB_ATOM_NODE* atom, double* phase, int output_index) {
  BIG_FRACTION value(0, 1);
  if (phase == nullptr || !get_pll_output_counter_phase_shift(atom, value, output_index)) return false;
  *phase = value.to_double();
  return true;
}
