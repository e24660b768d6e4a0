// The PLL computation's checks of achieved parameters (VCO, input and lock range, PFD, gated lock,
// bandwidth, VCO phase step, per output clock), the real external parameters with their loop,
// spread-spectrum and feedback duty-cycle checks, and the post-placement output-frequency checks.
// Periods and ratios are exact (BIG_FRACTION); a zero where a quantity divides is a finding.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "atomkit/pll/cut_pll_computation_impl.h"
#include "atomkit/pll/cut_pll_internal.h"
#include "cut_acf_assignment_util.h"
#include "cut_atom_io.h"
#include "cut_debug.h"
#include "cut_msg_factories.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/messages/msg_registry.h"

namespace {

// The one value of the user's VCO frequency control for which check_vco_phase_shift_step compares
// phase steps; with any other value that check passes at once.
constexpr int k_vco_phase_step_control = 2;

std::string path_of(const CDB_ATOM_NODE* atom) { return atom->get_string_hpath(); }

// A period (ps) as a frequency text: `decimals` decimals, with or without the unit.
std::string frequency_text(const BIG_FRACTION& period_ps, int decimals, bool with_unit = true) {
  // A zero period has no frequency, so it is caught before the conversion divides by it. The text
  // is then a bare "0", without a unit even when with_unit is true.
  if (period_ps.sign() <= 0) return "0";
  return BIG_TIME(period_ps, BIG_TIME::UNIT_PS).to_string(BIG_TIME::UNIT_MHZ, decimals, with_unit);
}
std::string frequency_text(int period_ps, int decimals, bool with_unit = true) {
  return frequency_text(BIG_FRACTION(period_ps), decimals, with_unit);
}
// A frequency (Hz) as a text in MHz.
std::string mhz_text(const BIG_FRACTION& hz, int decimals) {
  return BIG_TIME(hz, BIG_TIME::UNIT_HZ).to_string(BIG_TIME::UNIT_MHZ, decimals, true);
}

std::string format(const char* f, double v) {
  // The format must hold exactly one conversion for a double. snprintf cuts longer results to 63
  // characters instead of writing past the buffer.
  char text[64];
  std::snprintf(text, sizeof text, f, v);
  return text;
}

// The short path of the PLL's output terminal of a clock, the clock's name in messages.
std::string clock_name(const CDB_ATOM_OTERM* oterm) {
  // A terminal without an instance name still needs a name in messages, so its full path is used
  // instead.
  const HDB_INSTANCE_NAME* name = platform::cut_get_oterm_iname(oterm);
  return name != nullptr ? name->get_short_hpath() : platform::cut_get_oterm_hpath(oterm);
}

}  // namespace

// Turns a shift in ps into degrees of a period, kept as an unreduced fraction so that nothing is
// rounded. A shift of 2500 ps with a period of 10000/3 ps gives 2500 x 360 x 3 = 2700000 over
// 10000, which is 270 degrees. An invalid, zero or negative period returns false and leaves *out
// untouched, so callers must test the result before reading it.
bool pll_shift_degrees(std::int64_t shift_ps, const BIG_TIME& period, PLL_SHIFT_DEGREES* out) {
  if (!period.is_valid() || period.get_value().sign() <= 0) return false;
  // shift x 360 / (p / q) = shift x 360 x q / p, with p, q < 2^63 and |shift| < 2^63 / 360.
  out->m_num = static_cast<__int128>(shift_ps) * 360 * period.get_value().denominator();
  // The numerator is positive after the test above, so the sign of the angle rests in m_num alone.
  // rounded() depends on that when it strips and restores the sign.
  out->m_den = period.get_value().numerator();
  return true;
}

// Rounds to the nearest whole degree with halves going away from zero. The magnitude is rounded
// first and the sign put back after, because integer division truncates toward zero. With 450 over
// 100 the sum is (900 + 100) / 200 = 5, and -450 over 100 gives -5.
bool PLL_SHIFT_DEGREES::rounded(int* out) const {
  const __int128 magnitude = (2 * (m_num < 0 ? -m_num : m_num) + m_den) / (2 * static_cast<__int128>(m_den));
  const __int128 value = m_num < 0 ? -magnitude : magnitude;
  // The 128-bit result may not fit an int. In that case the method returns false and *out keeps
  // its old value.
  if (value < INT_MIN || value > INT_MAX) return false;
  *out = static_cast<int>(value);
  return true;
}

// Gives the parameter name that the even-counter warnings of check_output_clock_parameters quote:
// the "value" name when value is true, otherwise the "mode" name. Both tables must keep the same
// row order, since one row number serves both.
const char* pll_even_counter_parameter_name(int clock_type, bool value) {
  static const char* const k_mode[] = {
      WYS_PLL_CLK0_USE_EVEN_COUNTER_MODE, WYS_PLL_CLK1_USE_EVEN_COUNTER_MODE, WYS_PLL_CLK2_USE_EVEN_COUNTER_MODE,
      WYS_PLL_CLK3_USE_EVEN_COUNTER_MODE, WYS_PLL_CLK4_USE_EVEN_COUNTER_MODE, WYS_PLL_CLK5_USE_EVEN_COUNTER_MODE,
      WYS_PLL_CLK6_USE_EVEN_COUNTER_MODE, WYS_PLL_CLK7_USE_EVEN_COUNTER_MODE, WYS_PLL_CLK8_USE_EVEN_COUNTER_MODE,
      WYS_PLL_CLK9_USE_EVEN_COUNTER_MODE, WYS_PLL_EXTCLK0_USE_EVEN_COUNTER_MODE, WYS_PLL_EXTCLK1_USE_EVEN_COUNTER_MODE,
      WYS_PLL_EXTCLK2_USE_EVEN_COUNTER_MODE, WYS_PLL_EXTCLK3_USE_EVEN_COUNTER_MODE};
  static const char* const k_value[] = {
      WYS_PLL_CLK0_USE_EVEN_COUNTER_VALUE, WYS_PLL_CLK1_USE_EVEN_COUNTER_VALUE, WYS_PLL_CLK2_USE_EVEN_COUNTER_VALUE,
      WYS_PLL_CLK3_USE_EVEN_COUNTER_VALUE, WYS_PLL_CLK4_USE_EVEN_COUNTER_VALUE, WYS_PLL_CLK5_USE_EVEN_COUNTER_VALUE,
      WYS_PLL_CLK6_USE_EVEN_COUNTER_VALUE, WYS_PLL_CLK7_USE_EVEN_COUNTER_VALUE, WYS_PLL_CLK8_USE_EVEN_COUNTER_VALUE,
      WYS_PLL_CLK9_USE_EVEN_COUNTER_VALUE, WYS_PLL_EXTCLK0_USE_EVEN_COUNTER_VALUE, WYS_PLL_EXTCLK1_USE_EVEN_COUNTER_VALUE,
      WYS_PLL_EXTCLK2_USE_EVEN_COUNTER_VALUE, WYS_PLL_EXTCLK3_USE_EVEN_COUNTER_VALUE};
  int row = -1;
  // Clock types 0 to 9 map straight to rows 0 to 9. Types 13 to 16 map to rows 10 to 13, the
  // external clocks, so type 13 finds row 10 and EXTCLK0. Types 10 to 12 and all others have no
  // row and end at the check below with a null name.
  if (clock_type >= 0 && clock_type <= 9) row = clock_type;
  if (clock_type >= 13 && clock_type <= 16) row = clock_type - 3;
  const char* name = row >= 0 ? (value ? k_value[row] : k_mode[row]) : nullptr;
  CUT_PLL_CHECK(name != nullptr, "name != 0");
  return name;
}

namespace {

// Either the external feedback bit or a compensate clock of k_iqtxrxclk counts as external
// feedback. The bit is tested only after it is known to be legal for this atom. Neither counts
// unless the atom also supports naming a feedback source, because check_feedback_duty_cycle goes
// on to read that source.
bool uses_external_feedback(const CDB_ATOM_NODE* atom) {
  const bool feedback = (atom->bit_is_legal(pll_ids::k_external_feedback) && atom->test_bit(pll_ids::k_external_feedback)) ||
                        CUT_PLL_UTIL::get_compensate_clock(atom) == pll_ids::k_iqtxrxclk;
  return feedback && CUT_PLL_UTIL::is_feedback_source_specification_supported(atom);
}

// N of the PFD: the real N, or the smaller of N and N2 with spread spectrum.
int pfd_divider(const CDB_ATOM_PLL_INTERNAL_PARAMETERS& ip) { return ip.get_ss() > 0 ? std::min(ip.get_n(), ip.get_n2()) : ip.get_n(); }

// The real bandwidth (Hz) a check uses: the range's high end when a range is given.
int checked_bandwidth_hz(const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& ep) {
  return ep.get_bandwidth_range_high() > 0 ? ep.get_bandwidth_range_high() : ep.get_bandwidth();
}

const char* bandwidth_type_name(int type) {
  // Indexed directly by the bandwidth type number, so the order of the names must follow the
  // numeric values of the type. A number outside 0 to 4 gives an empty text.
  static const char* const k_names[] = {"high", "medium", "low", "auto", "spread"};
  return type >= 0 && type < 5 ? k_names[type] : "";
}

}  // namespace

// ---- achieved parameters -------------------------------------------------------------------------

bool CUT_PLL_COMPUTATION_UTIL_IMPL::check_vco_frequency_range(const CDB_ATOM_NODE* atom, const PLL_CONFIG* config,
                                                              CUT_MSGR* msgr) const {
  // Judges the VCO that the user's settings ask for, not the achieved one. Findings are posted as
  // warnings and every path returns true, so a caller can't learn from the result whether the VCO
  // is in range.
  CUT_PLL_CHECK(atom != nullptr, "pll_atom != 0");
  CUT_PLL_CHECK(config != nullptr && config->m_info.is_valid(), "pll_config != 0");
  int n = 0;
  int m = 0;
  // An advanced PLL states N and M itself; otherwise the VCO divide and multiply factors play the
  // same roles. calculate_real_external_parameters marks a PLL as advanced, after which this check
  // reads the internal parameters stored there.
  if (CUT_PLL_UTIL::is_user_specified_as_advanced(atom)) {
    n = CUT_PLL_UTIL::get_user_internal_parameters(atom).get_n();
    m = CUT_PLL_UTIL::get_user_internal_parameters(atom).get_m();
  } else {
    n = CUT_PLL_UTIL::get_user_external_parameters(atom).get_vco_divide_by();
    m = CUT_PLL_UTIL::get_user_external_parameters(atom).get_vco_multiply_by();
  }
  // Without a requested ratio there is nothing to judge, and that is passed silently. A missing
  // input period, in contrast, is reported below, because a ratio was asked for and could not be
  // checked.
  if (m <= 0 || n <= 0) return true;
  const int input = CUT_PLL_UTIL::get_inclk_input_period(atom, CUT_PLL_UTIL::get_primary_clock(atom));
  if (input <= 0) {
    msgr->add(make_WCUT_PLL_ZERO_VALUE_NOT_CHECKED(path_of(atom), "VCO frequency (input clock period)"), atom);
    return true;
  }
  // The VCO period is N x input period / M. With N = 1, an input of 10000 ps and M = 8 it is 1250
  // ps, or 800 MHz. The product is formed in 64 bits because two ints can overflow 32.
  const BIG_FRACTION vco(static_cast<std::int64_t>(n) * input, m);
  const PLLC_PLL_TIMING_INFO& timing = config->m_info.get_timing_info();
  // Builds one envelope over all post-scale counter values: the smallest minimum and the largest
  // maximum period. The start values also mark the case of no counter values, where lo stays
  // INT_MAX and hi stays 0; both are then shown as 0 in the messages.
  int lo = INT_MAX;
  int hi = 0;
  for (int i = 1; i <= config->m_info.get_basic_info()->get_vco_post_scale_counter_max(); ++i) {
    lo = std::min(lo, timing.get_vco_min_period(i));
    hi = std::max(hi, timing.get_vco_max_period(i));
  }
  if (vco >= BIG_FRACTION(lo) && vco <= BIG_FRACTION(hi)) return true;
  // Limits are periods but messages show frequencies, so the shortest period gives the highest
  // frequency and the two swap places.
  const std::string max_text = lo == INT_MAX ? "0" : frequency_text(lo, 0);
  const std::string min_text = hi == 0 ? "0" : frequency_text(hi, 0);
  // For these PLLs the finding is worded as a data rate. The VCO frequency in MHz is printed
  // without its unit and given as Mbps, so 800 MHz reads as 800 Mbps.
  if (CUT_PLL_UTIL::is_used_as_hssi_pll(atom) && CUT_PLL_UTIL::is_separate_sclkout_supported(atom)) {
    auto rate = [](const BIG_FRACTION& p) { return p.sign() > 0 ? frequency_text(p, 1, false) + " Mbps" : std::string("0 Mbps"); };
    msgr->add(make_WCUT_PLL_INVALID_LVDS_DATARATE(path_of(atom), rate(vco), rate(BIG_FRACTION(lo == INT_MAX ? 0 : lo)),
                                                  rate(BIG_FRACTION(hi))),
              atom);
  } else if (!CUT_PLL_UTIL::is_vco_bypass_gpll(atom)) {
    // A PLL that bypasses its VCO gets no finding here, since its VCO range does not matter for
    // the output.
    msgr->add(make_WCUT_PLL_INVALID_VCO_FREQUENCY(path_of(atom), frequency_text(vco, 1), max_text, min_text), atom);
  }
  return true;
}

// Runs the limit checks on the achieved parameters and joins their results. Each call stands to
// the left of "&& ok", so a failed check does not stop the later ones and the user sees all
// findings in one run. The PFD and gated lock checks only warn and return true, so a false result
// comes from the input frequency check or from one of the integer parameter checks.
bool CUT_PLL_COMPUTATION_UTIL_IMPL::check_lock_and_frequency_limits(const CDB_ATOM_NODE* atom, const PLL_CONFIG* config,
                                                                    CUT_MSGR* msgr) const {
  CUT_PLL_CHECK(atom != nullptr, "pll_atom != 0");
  CUT_PLL_CHECK(config != nullptr && config->m_info.is_valid(), "pll_config != 0");
  const CDB_ATOM_PLL_INTERNAL_PARAMETERS& ip = CUT_PLL_UTIL::get_real_internal_parameters(atom);
  const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& ep = CUT_PLL_UTIL::get_real_external_parameters(atom);
  const bool gated = CUT_PLL_UTIL::is_gated_lock_supported(atom);
  bool ok = check_input_frequencies_and_lock_range(atom, config, msgr);
  ok = check_pfd_frequency_against_bandwidth(atom, config, ip, ep, msgr) && ok;
  if (gated) ok = check_gated_lock_counter(atom, config, ip, ep, msgr) && ok;
  const PLLC_PLL_BASIC_INFO& info = *config->m_info.get_basic_info();
  auto value = [&](CGA_INT_DATA_ENUM id) { return CUT_PLL_UTIL::get_int_data(atom, id); };
  if (CUT_PLL_UTIL::is_lock_multiplier_supported(atom)) {
    // The device's multiplier is passed as both the lower and the upper bound, so the allowed
    // range holds a single value. The counters below get a real minimum and maximum instead.
    ok = check_int_parameter(msgr, atom, "valid_lock_multiplier", value(pll_ids::k_valid_lock), info.get_valid_lock_multiplier(),
                             info.get_valid_lock_multiplier(), 1) && ok;
    ok = check_int_parameter(msgr, atom, "invalid_lock_multiplier", value(pll_ids::k_invalid_lock), info.get_invalid_lock_multiplier(),
                             info.get_invalid_lock_multiplier(), 1) && ok;
  }
  if (gated) {
    ok = check_int_parameter(msgr, atom, "glocked_counter", value(pll_ids::k_glocked_counter), info.get_gate_lock_counter_min(),
                             info.get_gate_lock_counter_max(), 1) && ok;
  }
  if (CUT_PLL_UTIL::is_auto_switch_over_supported(atom) && CUT_PLL_UTIL::get_bool_data(atom, pll_ids::k_switch_over_enabled)) {
    ok = check_int_parameter(msgr, atom, "switch_over_counter", value(pll_ids::k_switch_over_counter), info.get_switch_over_counter_min(),
                             info.get_switch_over_counter_max(), 1) && ok;
  }
  return ok;
}

// Compares each used input clock with two separate ranges. Leaving the device's input range is an
// error and makes the result false, while leaving the PLL's own lock range only gives a warning.
bool CUT_PLL_COMPUTATION_UTIL_IMPL::check_input_frequencies_and_lock_range(const CDB_ATOM_NODE* atom, const PLL_CONFIG* config,
                                                                           CUT_MSGR* msgr) const {
  const int min_lock = CUT_PLL_UTIL::get_min_lock_period(atom);
  int max_lock = CUT_PLL_UTIL::get_max_lock_period(atom);
  const bool adjust = static_cast<bool>(cfg_is_on("pll_fin_limit_adjust", false));
  cut_debug_line("At cut_pll_computation_util: max_lock_period, pll_min_bypass = %d", adjust ? 1 : 0);
  // The setting replaces the upper lock period with 500000 ps, which is 2 MHz. This happens before
  // the range is tested, so both the inverted-range test and the comparison of each clock use the
  // replaced value.
  if (adjust) max_lock = 500000;
  const std::string hpath = path_of(atom);
  // A range whose ends are reversed can hold no period. It is reported once here, and the loop
  // then skips the lock comparison so that not every clock repeats the problem.
  if (max_lock < min_lock) {
    msgr->add(make_WCUT_CUT_VRN_PLL_INVALID_LOCK_RANGE(hpath, frequency_text(min_lock, 2), frequency_text(max_lock, 2)), atom);
  }
  const PLLC_PLL_TIMING_INFO& timing = config->m_info.get_timing_info();
  const std::string type_text = get_pll_type_text(atom, -1);
  bool ok = true;
  for (int i = 0, n = CUT_PLL_UTIL::get_num_of_inclk(atom); i < n; ++i) {
    if (!CUT_PLL_UTIL::is_input_clock_used(atom, i)) continue;
    const int p = CUT_PLL_UTIL::get_inclk_input_period(atom, i);
    if (p <= 0) {
      // A design without a usable input period: reported, and no range can hold it.
      msgr->add(make_WCUT_PLL_ZERO_VALUE_NOT_CHECKED(hpath, "inclk" + std::to_string(i) + " input period"), atom);
      ok = false;
      continue;
    }
    // Both ends of the range are allowed. The limits are periods, so the maximum period is passed
    // first, as the lowest frequency.
    if (p < timing.get_input_min_period() || p > timing.get_input_max_period()) {
      msgr->add(make_ECUT_CUT_VRN_PLL_INFREQ_OUT_OF_RANGE(i, type_text, hpath, frequency_text(p, 2),
                                                          frequency_text(timing.get_input_max_period(), 2),
                                                          frequency_text(timing.get_input_min_period(), 2)),
                atom);
      ok = false;
    }
    // A margin of 5 ps on each side absorbs rounding of periods to whole ps. With a minimum of
    // 2000 ps, 1995 passes and 1994 is reported. The casts keep the added and subtracted margin
    // from overflowing an int at extreme limits.
    if (max_lock >= min_lock && (static_cast<std::int64_t>(p) < static_cast<std::int64_t>(min_lock) - 5 ||
                                 static_cast<std::int64_t>(p) > static_cast<std::int64_t>(max_lock) + 5) &&
        !CUT_PLL_UTIL::is_vco_bypass_gpll(atom)) {
      msgr->add(make_WCUT_CUT_VRN_PLL_OUTSIDE_LOCK_RANGE(hpath, frequency_text(min_lock, 2), frequency_text(max_lock, 2)), atom);
    }
  }
  return ok;
}

// Requires the PFD frequency to be at least a device-given multiple of the loop bandwidth, for
// each input clock that could drive the PLL. Violations are warnings and the result is true on
// every path.
bool CUT_PLL_COMPUTATION_UTIL_IMPL::check_pfd_frequency_against_bandwidth(const CDB_ATOM_NODE* atom, const PLL_CONFIG* config,
                                                                          const CDB_ATOM_PLL_INTERNAL_PARAMETERS& ip,
                                                                          const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& ep,
                                                                          CUT_MSGR* msgr) const {
  // With bandwidth checks switched off, the comparison still runs, but its findings go to the
  // debug messenger rather than to the caller's. The other bandwidth checks choose their messenger
  // in the same way.
  CUT_MSGR* out = m_do_bandwidth_checks ? msgr : m_debug_msgr.get();
  const PLLC_PLL_BASIC_INFO& info = *config->m_info.get_basic_info();
  if (!info.get_is_pfd_bandwidth_rule_an_error()) return true;
  const std::int64_t bw = checked_bandwidth_hz(ep);
  const int k = info.get_bandwidth_pfd_min_frequency_multiplier();
  const int n = pfd_divider(ip);
  const int primary = CUT_PLL_UTIL::get_primary_clock(atom);
  const int primary_period = CUT_PLL_UTIL::get_inclk_input_period(atom, primary);
  for (int i = 0, count = CUT_PLL_UTIL::get_num_of_inclk(atom); i < count; ++i) {
    if (!CUT_PLL_UTIL::is_input_clock_used(atom, i)) continue;
    const int p = CUT_PLL_UTIL::get_inclk_input_period(atom, i);
    // Another input with the primary clock's period has the same PFD frequency and would only
    // repeat the same finding.
    if (i != primary && p == primary_period) continue;
    const std::int64_t pfd_period = static_cast<std::int64_t>(n) * p;
    if (pfd_period <= 0) {
      out->add(make_WCUT_PLL_ZERO_VALUE_NOT_CHECKED(path_of(atom), "PFD frequency of inclk[" + std::to_string(i) + "]"), atom);
      continue;
    }
    // Exactly: required k x bw Hz against the PFD's 1e12 / (n x p) Hz.
    const BIG_FRACTION required(k * bw);
    // With N = 2 and an input of 10000 ps the PFD period is 20000 ps, so the frequency is 50 MHz.
    // A multiplier of 10 then accepts a bandwidth of 5 MHz and reports one of 6 MHz, which would
    // need 60 MHz.
    const BIG_FRACTION pfd(1000000000000LL, pfd_period);
    if (required > pfd) {
      out->add(make_WCUT_PLL_PFDFREQ_BANDWIDTH_ILLEGAL(format("%.3f", pfd.to_double() / 1e6), i,
                                                       format("%.3f", required.to_double() / 1e6), k),
               atom);
    }
  }
  return true;
}

// Checks that the gated lock counter waits long enough for the loop to settle, separately for each
// used input clock. The wait is counted in PFD cycles, so a faster input needs a larger count. A
// counter that is too small is a warning, and the result is true on every path.
bool CUT_PLL_COMPUTATION_UTIL_IMPL::check_gated_lock_counter(const CDB_ATOM_NODE* atom, const PLL_CONFIG* /*config*/,
                                                             const CDB_ATOM_PLL_INTERNAL_PARAMETERS& ip,
                                                             const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& ep, CUT_MSGR* msgr) const {
  if (!CUT_PLL_UTIL::get_bool_data(atom, pll_ids::k_gated_lock)) return true;
  const int g = CUT_PLL_UTIL::get_int_data(atom, pll_ids::k_glocked_counter);
  const int n = pfd_divider(ip);
  const std::int64_t bw = ep.get_bandwidth();
  for (int i = 0, count = CUT_PLL_UTIL::get_num_of_inclk(atom); i < count; ++i) {
    if (!CUT_PLL_UTIL::is_input_clock_used(atom, i)) continue;
    const int p = CUT_PLL_UTIL::get_inclk_input_period(atom, i);
    const std::int64_t pfd_period = static_cast<std::int64_t>(n) * p;
    if (pfd_period <= 0 || bw <= 0) {
      msgr->add(make_WCUT_PLL_ZERO_VALUE_NOT_CHECKED(path_of(atom), "gated lock counter"), atom);
      continue;
    }
    // PFD cycles in 100 loop time constants: (1e12 / (n p)) x 100 / bw, whole cycles (the
    // product of the period and the bandwidth needs 128 bits).
    const __int128 recommended =
        static_cast<__int128>(100000000000000LL) / (static_cast<__int128>(pfd_period) * bw);
    // A slow loop can need more cycles than an int holds, so the number is capped at INT_MAX
    // before it is narrowed for the message. As an example, a PFD period of 10000 ps and a
    // bandwidth of 1000000 Hz give 1e14 / 1e10 = 10000 cycles; a counter of 10000 passes and 9999
    // is reported.
    const std::int64_t whole = static_cast<std::int64_t>(std::min<__int128>(recommended, INT_MAX));
    if (g < whole) {
      msgr->add(make_WCUT_PLL_INVALID_GATE_LOCK_COUNTER_VALUE(path_of(atom), g, static_cast<int>(whole), i, frequency_text(p, 2)),
                atom);
    }
  }
  return true;
}

// Holds two independent checks. A request of the spread type is compared with the achieved
// bandwidth, and devices with a bandwidth settings table are also tested against the limits of the
// requested type. Findings are warnings, and the result is true on every path.
bool CUT_PLL_COMPUTATION_UTIL_IMPL::check_bandwidth(const CDB_ATOM_NODE* atom, const PLL_CONFIG* config, CUT_MSGR* msgr) const {
  CUT_PLL_CHECK(atom != nullptr, "pll_atom != 0");
  CUT_PLL_CHECK(config != nullptr && config->m_info.is_valid(), "pll_config != 0");
  CUT_MSGR* out = m_do_bandwidth_checks ? msgr : m_debug_msgr.get();
  const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& user = CUT_PLL_UTIL::get_user_external_parameters(atom);
  const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& real = CUT_PLL_UTIL::get_real_external_parameters(atom);
  if (user.get_bandwidth_type() == CDB_PLL_BANDWIDTH_TYPE_SPREAD) {
    // The achieved bandwidth divides below, and a request of zero means no target was given, so
    // either one is reported as not checked.
    if (user.get_bandwidth() <= 0 || real.get_bandwidth() <= 0) {
      out->add(make_WCUT_PLL_ZERO_VALUE_NOT_CHECKED(path_of(atom), "bandwidth"), atom);
    } else {
      // The relative difference of the bandwidth periods, exactly: f_user / f_real - 1.
      const BIG_FRACTION q = BIG_FRACTION(user.get_bandwidth(), real.get_bandwidth()) - BIG_FRACTION(1);
      cut_debug_line("The percentage difference between the actual bandwidth and the required bandwidth is %f", q.to_double());
      // The tolerance is a fraction, not a percentage, and applies in both directions. A request
      // of 1.2 MHz with 1.0 MHz achieved gives 0.2, and a request of 0.8 MHz gives -0.2, which is
      // judged the same.
      if (std::fabs(q.to_double()) > config->m_info.get_basic_info()->get_bandwidth_relative_tolerance()) {
        out->add(make_WCUT_CUT_VRN_PLL_ACTUAL_BANDWIDTH_VERY_DIFF(format("%5.3f", user.get_bandwidth() / 1e6), path_of(atom),
                                                                 format("%5.3f", real.get_bandwidth() / 1e6)),
                 atom);
      }
    }
  }
  // Without a settings table there are no limits by type; those devices are covered by
  // check_loop_bandwidth, which in turn skips devices that have the table.
  if (!config->m_info.get_use_bandwidth_settings_table()) return true;
  const PLLC_PLL_BASIC_INFO& info = *config->m_info.get_basic_info();
  const double low = info.get_bandwidth_low();
  const double high = info.get_bandwidth_high();
  const int t = user.get_bandwidth_type();
  std::string required;
  std::string achieved;
  if (info.get_use_bandwidth_range()) {
    // Bounds of the achieved range against the type's limits (all in Hz).
    const double rl = real.get_bandwidth_range_low();
    const double rh = real.get_bandwidth_range_high();
    if (t == CDB_PLL_BANDWIDTH_TYPE_HIGH && rl > low) {
      required = "less than " + format("%5.3f Mhz", low / 1e6);
    } else if (t == CDB_PLL_BANDWIDTH_TYPE_LOW && rh < high) {
      required = "greater than " + format("%5.3f Mhz", high / 1e6);
    } else if (t == CDB_PLL_BANDWIDTH_TYPE_MEDIUM && !(rh >= low && rl <= high)) {
      // A medium request fails only when the achieved range lies wholly outside the limits;
      // touching them is enough. With limits of 1 and 2 MHz, a range of 1.8 to 2.5 MHz passes and
      // one of 2.1 to 2.5 MHz is reported.
      required = "between " + format("%5.3f Mhz", low / 1e6) + " and " + format("%5.3f Mhz", high / 1e6);
    }
    achieved = mhz_text(BIG_FRACTION(real.get_bandwidth_range_high()), 2) + " to " +
               mhz_text(BIG_FRACTION(real.get_bandwidth_range_low()), 2);
  } else {
    const double f = real.get_bandwidth();
    if (t == CDB_PLL_BANDWIDTH_TYPE_HIGH && low < f) {
      required = "less than " + format("%5.3f Mhz", low / 1e6);
    } else if (t == CDB_PLL_BANDWIDTH_TYPE_LOW && high > f) {
      required = "greater than " + format("%5.3f Mhz", high / 1e6);
    } else if (t == CDB_PLL_BANDWIDTH_TYPE_MEDIUM && (high < f || low > f)) {
      // With a single achieved value there is no overlap to consider, so it must lie between the
      // limits, ends included.
      required = "between " + format("%5.3f Mhz", low / 1e6) + " and " + format("%5.3f Mhz", high / 1e6);
    }
    achieved = format("%5.3f Mhz", f / 1e6);
  }
  // An empty text stands for "no limit broken", so each failing branch above must set required or
  // its finding is lost.
  if (!required.empty()) {
    const int named = t == CDB_PLL_BANDWIDTH_TYPE_AUTO ? real.get_bandwidth_type() : t;
    out->add(make_WCUT_CUT_PLL_ACTUAL_BANDWIDTH_NOT_IN_TYPE_RANGE(bandwidth_type_name(named), required, achieved), atom);
  }
  return true;
}

// Compares the requested and achieved VCO phase steps, but just for PLLs whose user settings
// control the VCO by its phase step. A difference is a warning and the result stays true.
bool CUT_PLL_COMPUTATION_UTIL_IMPL::check_vco_phase_shift_step(const CDB_ATOM_NODE* atom, const PLL_CONFIG* config,
                                                               CUT_MSGR* msgr) const {
  CUT_PLL_CHECK(atom != nullptr, "pll_atom != 0");
  CUT_PLL_CHECK(config != nullptr, "pll_config != 0");
  const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& user = CUT_PLL_UTIL::get_user_external_parameters(atom);
  const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& real = CUT_PLL_UTIL::get_real_external_parameters(atom);
  if (user.get_vco_frequency_control() != k_vco_phase_step_control) return true;
  // The subtraction is done in 64 bits so that extreme values can't overflow. Up to 2 ps either
  // way is accepted: 250 ps against 252 ps passes, against 253 ps it is reported.
  const std::int64_t diff = static_cast<std::int64_t>(user.get_vco_phase_shift_step()) - real.get_vco_phase_shift_step();
  if (diff > 2 || diff < -2) {
    const char* name = WYS_INFO::get_string_for_param_type(atom->get_wysiwyg_type(), static_cast<WYS_PARAM_TYPE>(-1), 1);
    msgr->add(make_WCUT_CUT_VRN_PLL_PARAMETER_DIFF(BIG_TIME(user.get_vco_phase_shift_step(), BIG_TIME::UNIT_PS).to_string(BIG_TIME::UNIT_PS, 2, true),
                                                  name != nullptr ? name : "vco_phase_shift_step",
                                                  BIG_TIME(real.get_vco_phase_shift_step(), BIG_TIME::UNIT_PS).to_string(BIG_TIME::UNIT_PS, 2, true)),
              atom);
  }
  return true;
}

// Compares what the user asked of one output clock with what was achieved: ratio, phase shift,
// time delay, duty cycle and even-counter requests. Each quantity is judged on its own, so one
// clock can give several findings. They are all warnings and the result is true on every path. The
// output terminal must exist.
bool CUT_PLL_COMPUTATION_UTIL_IMPL::check_output_clock_parameters(const CDB_ATOM_NODE* atom, const PLL_CONFIG* config,
                                                                  DB_OUTPUT_PORT_TYPE port, int index, CUT_MSGR* msgr) const {
  CUT_PLL_CHECK(atom != nullptr, "pll_atom != 0");
  CUT_PLL_CHECK(config != nullptr && config->m_info.is_valid(), "pll_config != 0");
  const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(port, static_cast<unsigned short>(index));
  CUT_PLL_CHECK(oterm != nullptr, "clock_oterm != 0");
  const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& u = CUT_PLL_UTIL::get_user_external_parameters(atom);
  const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& r = CUT_PLL_UTIL::get_real_external_parameters(atom);
  const auto i = static_cast<unsigned>(index);
  const std::string name = clock_name(oterm);
  // Posts one difference in the common wording. The last argument chooses where the message is
  // attached: the PLL atom when true, the clock's output terminal when false.
  auto diff = [&](const char* quantity, const std::string& requested, const std::string& got, bool at_atom) {
    MSG_POST* msg = make_WCUT_CUT_VRN_PLL_PARAMETER_DIFF2(quantity, name, requested, got);
    at_atom ? msgr->add(msg, atom) : msgr->add(msg, oterm);
  };
  // Ratios exactly, |a / b - c / d| > 1 / 1000 as |a d - c b| x 1000 > |b d| in 128 bits; a zero
  // division is a finding.
  if (u.get_clk_divide_by(port, i) == 0 || r.get_clk_divide_by(port, i) == 0) {
    msgr->add(make_WCUT_PLL_ZERO_VALUE_NOT_CHECKED(path_of(atom), "clock ratio of " + name), atom);
  } else {
    // Comparing ratios rather than factors lets 3/2 stand for 6/4, since 3 x 4 - 6 x 2 = 0. A
    // ratio of 1/1 against 1001/1000 differs by exactly 1/1000 and still passes, because the
    // comparison is strict.
    const __int128 a = u.get_clk_multiply_by(port, i);
    const __int128 b = u.get_clk_divide_by(port, i);
    const __int128 c = r.get_clk_multiply_by(port, i);
    const __int128 d = r.get_clk_divide_by(port, i);
    const __int128 difference = a * d - c * b;
    const __int128 denominator = b * d;
    if ((difference < 0 ? -difference : difference) * 1000 > (denominator < 0 ? -denominator : denominator)) {
      // Once the ratios differ, at least one factor differs too, so at least one of these two
      // messages is posted. A factor that matches is left out to point the user at the one that
      // changed.
      if (u.get_clk_multiply_by(port, i) != r.get_clk_multiply_by(port, i)) {
        diff("multiplication factor", "multiplication of " + std::to_string(u.get_clk_multiply_by(port, i)),
             "multiplication of " + std::to_string(r.get_clk_multiply_by(port, i)), false);
      }
      if (u.get_clk_divide_by(port, i) != r.get_clk_divide_by(port, i)) {
        diff("division factor", "division of " + std::to_string(u.get_clk_divide_by(port, i)),
             "division of " + std::to_string(r.get_clk_divide_by(port, i)), false);
      }
    }
  }
  // The achieved output period is the base for both shifts, so the requested and achieved angles
  // can be compared even when the output frequency differs from the request.
  const BIG_TIME period = CUT_PLL_UTIL::get_real_output_clock_period_big_time(atom, port, static_cast<unsigned short>(index),
                                                                              CDB_ILLEGAL_TSM_DELAY);
  // Degrees of the output period (ps), exactly.
  PLL_SHIFT_DEGREES up;
  // With a period of 8000 ps, a requested shift of 2000 ps is 90.0 degrees and an achieved 2100 ps
  // is 94.5. The gap comes directly from the 100 ps between them, 4.5 degrees, and not from the
  // two angles. It is this gap that the device's tolerance in degrees is held against.
  PLL_SHIFT_DEGREES rp;
  PLL_SHIFT_DEGREES apart;
  if (!pll_shift_degrees(u.get_clk_phase_shift(port, i), period, &up) ||
      !pll_shift_degrees(r.get_clk_phase_shift(port, i), period, &rp) ||
      !pll_shift_degrees(
          static_cast<std::int64_t>(r.get_clk_phase_shift(port, i)) - u.get_clk_phase_shift(port, i), period,
          &apart)) {
    msgr->add(make_WCUT_PLL_ZERO_VALUE_NOT_CHECKED(path_of(atom), "phase shift of " + name), atom);
  } else if (std::fabs(apart.value()) > config->m_info.get_basic_info()->get_phase_absolute_tolerance()) {
    diff("phase shift", format("%.1f degrees", up.value()), format("%.1f degrees", rp.value()), false);
  }
  // A maximum delay of zero means the device has no time delay to set, so a difference there is
  // not worth a message.
  if (config->m_info.get_basic_info()->get_time_delay_max() != 0 && u.get_clk_time_delay(port, i) != r.get_clk_time_delay(port, i)) {
    diff("time delay", std::to_string(u.get_clk_time_delay(port, i)) + " ps", std::to_string(r.get_clk_time_delay(port, i)) + " ps",
         false);
  }
  // One percentage point of difference is accepted: 50% against 51% passes and against 52% is
  // reported.
  if (std::abs(static_cast<std::int64_t>(u.get_clk_duty_cycle(port, i)) - r.get_clk_duty_cycle(port, i)) > 1) {
    diff("duty cycle", std::to_string(u.get_clk_duty_cycle(port, i)) + "%", std::to_string(r.get_clk_duty_cycle(port, i)) + "%",
         true);
  }
  const bool mode_flag = r.get_clk_use_even_counter_mode(port, i);
  const bool value_flag = r.get_clk_use_even_counter_value(port, i);
  if (mode_flag || value_flag) {
    const CDB_ATOM_PLL_INTERNAL_PARAMETERS& ip = CUT_PLL_UTIL::get_real_internal_parameters(atom);
    // The even-counter flags belong to the clock, but the mode and the counts belong to the
    // counter that drives it, so the counter is looked up first. A clock with such a flag must
    // already have a counter assigned.
    const int counter = ip.get_clk_counter(port, i);
    CUT_PLL_CHECK(counter != CDB_PLL_COUNTER_TYPE_INVALID, "counter != CDB_PLL_COUNTER_TYPE_INVALID");
    const int type = CUT_PLL_UTIL::get_output_clock_type(atom, port, index);
    const int mode = ip.get_counter_mode(counter);
    // A request for even mode is met by an even counter and also by a bypassed one, which does no
    // counting.
    if (mode_flag && mode != CDB_PLL_COUNTER_MODE_BYPASS && mode != CDB_PLL_COUNTER_MODE_EVEN) {
      msgr->add(make_WCUT_PLL_EVEN_COUNTER_CONTROL_NOT_SATISFIED(name, pll_even_counter_parameter_name(type, false)), atom);
    }
    // A request for even values needs both the high and the low count to be even. Counts of 4 and
    // 4 pass, 5 and 4 do not. A bypassed counter is exempt because its counts are not in use.
    if (value_flag && mode != CDB_PLL_COUNTER_MODE_BYPASS &&
        ((ip.get_counter_high(counter) % 2) != 0 || (ip.get_counter_low(counter) % 2) != 0)) {
      msgr->add(make_WCUT_PLL_EVEN_COUNTER_CONTROL_NOT_SATISFIED(name, pll_even_counter_parameter_name(type, true)), atom);
    }
  }
  return true;
}

// ---- real external parameters --------------------------------------------------------------------

bool CUT_PLL_COMPUTATION_UTIL::calculate_real_external_parameters(CDB_ATOM_NODE* pll_atom) {
  // Derives the external parameters from the achieved internal ones, checks them and then stores
  // both sets on the atom. The check results are ignored on purpose of the flow: their findings
  // are posted, but they do not keep the parameters from being stored.
  CUT_PLL_CHECK(pll_atom != nullptr, "pll_atom != 0");
  CUT_PLL_COMPUTATION_UTIL_IMPL& impl = *m_impl;
  CUT_MSGR msgr(CUT_MSGR::IMMEDIATE);
  PLL_CONFIG* config = impl.get_pll_config(pll_atom, -1);
  if (config == nullptr) return false;  // the user error naming the PLL and its type is posted
  // A copy, not a reference, because the atom is written further down and the same values must
  // reach set_user_internal_parameters.
  const CDB_ATOM_PLL_INTERNAL_PARAMETERS internal = CUT_PLL_UTIL::get_real_internal_parameters(pll_atom);
  CDB_ATOM_PLL_EXTERNAL_PARAMETERS external;
  // Leaves before any of the setters below has run, so this method stores nothing on the atom when
  // the conversion fails.
  if (!impl.compute_external_from_internal(pll_atom, config, &internal, &external, &msgr)) return false;
  // The new parameters are handed to the checks as an argument, since the atom does not hold them
  // until the setters below have run.
  impl.check_loop_bandwidth(pll_atom, external, config, &msgr);
  if (CUT_PLL_UTIL::is_spread_spectrum_supported(pll_atom)) impl.check_spread_spectrum(pll_atom, external, config, &msgr);
  impl.check_feedback_duty_cycle(pll_atom, external, config, &msgr);
  CUT_PLL_UTIL::set_real_external_parameters(pll_atom, external);
  // The achieved internal parameters become the user's own, and the advanced mark tells later
  // readers to use them. The two calls belong together: with the mark alone,
  // check_vco_frequency_range would take N and M from old user values.
  CUT_PLL_UTIL::set_user_internal_parameters(pll_atom, internal);
  CUT_PLL_UTIL::set_user_specified_as_advanced(pll_atom, true);
  return true;
}

// Checks the order that the loop filter needs: zero, then bandwidth, then pole, with equal values
// allowed. Both findings are warnings, so the result stays true.
bool CUT_PLL_COMPUTATION_UTIL_IMPL::check_loop_bandwidth(const CDB_ATOM_NODE* /*atom*/, const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& ep,
                                                         const PLL_CONFIG* config, CUT_MSGR* msgr) const {
  CUT_MSGR* out = m_do_bandwidth_checks ? msgr : m_debug_msgr.get();
  if (config->m_info.get_use_bandwidth_settings_table()) return true;
  const double bandwidth = ep.get_bandwidth() * 1e-6;
  const double pole = ep.get_f_pole() * 1e-6;
  const double zero = ep.get_f_zero() * 1e-6;
  // The comparison uses the stored values in Hz; the values scaled to MHz serve the message texts.
  if (ep.get_bandwidth() > ep.get_f_pole()) out->add(make_WCUT_CUT_VRN_PLL_FPOLE_ILLEGAL(format("%f", pole), format("%f", bandwidth)));
  if (ep.get_f_zero() > ep.get_bandwidth()) out->add(make_WCUT_CUT_VRN_PLL_FZERO_ILLEGAL(format("%f", zero), format("%f", bandwidth)));
  return true;
}

// Checks the spread period and the down spread of a PLL that uses spread spectrum. Whether it does
// is read from the atom's real internal parameters, so those must be set before this call. Both
// findings are warnings.
bool CUT_PLL_COMPUTATION_UTIL_IMPL::check_spread_spectrum(const CDB_ATOM_NODE* atom, const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& ep,
                                                          const PLL_CONFIG* config, CUT_MSGR* msgr) const {
  CUT_PLL_CHECK(atom != nullptr, "atom != 0");
  if (CUT_PLL_UTIL::get_real_internal_parameters(atom).get_ss() <= 0) return true;
  const PLLC_PLL_TIMING_INFO& timing = config->m_info.get_timing_info();
  const int spread = ep.get_spread_period();
  if (spread < timing.get_ss_spread_min_period() || spread > timing.get_ss_spread_max_period()) {
    auto text = [](int p) { return BIG_TIME(p, BIG_TIME::UNIT_PS).to_string(BIG_TIME::UNIT_KHZ, 2, true); };
    // The longest period is the lowest frequency, so the maximum period is passed first to show
    // the range in rising kHz.
    msgr->add(make_WCUT_CUT_VRN_PLL_SPREAD_FREQ_ILLEGAL(path_of(atom), text(spread), text(timing.get_ss_spread_max_period()),
                                                        text(timing.get_ss_spread_min_period())),
              atom);
  }
  // The down spread is stored as text in percent, while the device's maximum is a fraction. "0.5"
  // becomes 0.005 and is compared with that. A text that does not begin with a number reads as 0
  // and passes.
  const double down = std::strtod(ep.get_down_spread().c_str(), nullptr) / 100;
  const double max = config->m_info.get_basic_info()->get_ss_down_spread_max();
  if (down > max) msgr->add(make_WCUT_CUT_VRN_PLL_DOWNSPREAD_ILLEGAL(ep.get_down_spread(), format("%.2f %%", max * 100)), atom);
  return true;
}

// With external feedback, one of the PLL's own clocks returns to its input, so that clock's duty
// cycle must suit the feedback path. PLLs without it pass at once. A value outside the limits
// gives a warning and the result stays true.
bool CUT_PLL_COMPUTATION_UTIL_IMPL::check_feedback_duty_cycle(const CDB_ATOM_NODE* atom, const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& ep,
                                                              const PLL_CONFIG* config, CUT_MSGR* msgr) const {
  CUT_PLL_CHECK(atom != nullptr, "pll_atom != 0");
  if (!uses_external_feedback(atom)) return true;
  const DB_OUTPUT_PORT_TYPE port = CUT_PLL_UTIL::get_extclk_port_type(atom);
  const int index = CUT_PLL_UTIL::get_feedback_source(atom);
  if (index < 0 || index > 0xFFFF) return true;  // no output clock to judge
  const int duty = ep.get_clk_duty_cycle(port, static_cast<unsigned>(index));
  const PLLC_PLL_BASIC_INFO& info = *config->m_info.get_basic_info();
  // Both limits are in whole percent, like the duty cycle, and are themselves allowed.
  if (duty < info.get_feedback_duty_cycle_min() || duty > info.get_feedback_duty_cycle_max()) {
    msgr->add(make_WCUT_CUT_VRN_PLL_BAD_DUTY_CYCLE(path_of(atom), std::to_string(duty) + "%",
                                                   cdb_pll_clock_type_name(CUT_PLL_UTIL::get_output_clock_type(atom, port, index))),
              atom);
  }
  return true;
}

// ---- post-placement checks -----------------------------------------------------------------------

bool CUT_PLL_COMPUTATION_UTIL::do_post_pll_placement_checks(const CDB_ATOM_NODE* pll_atom, bool downgrade) {
  // Checks every used output clock against the limits of the places it reaches, which are known
  // once the fanout is placed. It reads the stored real external parameters, so
  // calculate_real_external_parameters or another setter must have filled them.
  CUT_PLL_CHECK(pll_atom != nullptr, "pll_atom != 0");
  CUT_PLL_COMPUTATION_UTIL_IMPL& impl = *m_impl;
  CUT_MSGR msgr(CUT_MSGR::IMMEDIATE);
  PLL_CONFIG* config = impl.get_pll_config(pll_atom, -1);
  if (config == nullptr) return false;  // the user error naming the PLL and its type is posted
  const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& external = CUT_PLL_UTIL::get_real_external_parameters(pll_atom);
  std::list<CUT_PLL_OUTPUT_CLOCK> clocks;
  CUT_PLL_UTIL::get_used_output_clocks_list(pll_atom, &clocks);
  bool ok = true;
  for (const CUT_PLL_OUTPUT_CLOCK& clock : clocks) {
    // The call comes before "&& ok" so that each clock is checked and reported even after one has
    // failed.
    ok = impl.check_output_clock_frequency(pll_atom, external, config, clock, &msgr, downgrade) && ok;
  }
  if (!ok) cut_debug_printf(2, "%s", "Error: post-pll-placement-check: PLL output-freq ranges are illegal");
  return ok;
}

// Works out the achieved period of one clock, finds out where the clock goes and tests the period
// against the limits of each kind of destination. An unknown period is a warning and counts as
// passed.
bool CUT_PLL_COMPUTATION_UTIL_IMPL::check_output_clock_frequency(const CDB_ATOM_NODE* atom,
                                                                 const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& ep,
                                                                 const PLL_CONFIG* config, const CUT_PLL_OUTPUT_CLOCK& clock,
                                                                 CUT_MSGR* msgr, bool downgrade) const {
  const int multiply = ep.get_clk_multiply_by(clock.m_port_type, clock.m_index);
  const int divide = ep.get_clk_divide_by(clock.m_port_type, clock.m_index);
  const int input = CUT_PLL_UTIL::get_inclk_input_period(atom, CUT_PLL_UTIL::get_primary_clock(atom));
  const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(clock.m_port_type, clock.m_index);
  CUT_PLL_CHECK(oterm != nullptr, "clock_oterm != 0");
  if (multiply <= 0 || divide <= 0 || input <= 0) {
    // Nothing to compare: the clock's period is not known.
    msgr->add(make_WCUT_PLL_ZERO_VALUE_NOT_CHECKED(path_of(atom), "output frequency of " + clock_name(oterm)), atom);
    return true;
  }
  // An input of 10000 ps with a division of 2 and a multiplication of 5 gives 20000 / 5 = 4000 ps,
  // or 250 MHz. Keeping the fraction avoids false findings at a limit when the division leaves a
  // remainder.
  const BIG_FRACTION period(static_cast<std::int64_t>(input) * divide, multiply);
  bool feeds_core = false;
  std::vector<CDB_ATOM_NODE*> dedicated;
  std::vector<CDB_ATOM_NODE*> pins;
  collect_clock_destinations(atom, clock, &feeds_core, &dedicated, &pins);
  const PLLC_PLL_TIMING_INFO& timing = config->m_info.get_timing_info();
  // A limit of zero or less in the device data means that there is none. It is turned into the
  // marker that check_frequency_range reads as an open end.
  auto limit = [](int v) { return v > 0 ? v : CDB_ILLEGAL_TSM_DELAY; };
  bool ok = true;
  if (feeds_core) {
    ok = check_frequency_range(oterm, "the core", period, limit(timing.get_output_min_period()), limit(timing.get_output_max_period()),
                               msgr, downgrade) && ok;
  }
  for (const CDB_ATOM_NODE* pin : dedicated) {
    CUT_PLL_CHECK(pin != nullptr, "dest_node != 0");
    ok = check_frequency_range(oterm, "dedicated clock output pin " + pin->get_string_hpath(), period,
                               limit(timing.get_external_output_min_period()), limit(timing.get_external_output_max_period()), msgr,
                               downgrade) && ok;
  }
  // Ordinary output pins get open ends on both sides, so the range test itself passes. What this
  // loop does enforce is that each collected node really is an output, a bidirectional pin or a
  // pad.
  for (const CDB_ATOM_NODE* pin : pins) {
    CUT_PLL_CHECK(pin != nullptr, "dest_node != 0");
    CUT_PLL_CHECK(pin->is_output() || pin->is_bidir() || pin->is_io_pad(), "pad_node->is_output()");
    ok = check_frequency_range(oterm, "output pin " + pin->get_string_hpath(), period, CDB_ILLEGAL_TSM_DELAY,
                               CDB_ILLEGAL_TSM_DELAY, msgr, downgrade) && ok;
  }
  return ok;
}

// Tests one period against limits that may be open on either side. A violation is an error and
// returns false, unless it is downgraded, in which case a warning is posted and the result is
// true.
bool CUT_PLL_COMPUTATION_UTIL_IMPL::check_frequency_range(const CDB_ATOM_OTERM* oterm, const std::string& destination,
                                                          const BIG_FRACTION& period, int min, int max, CUT_MSGR* msgr,
                                                          bool downgrade) const {
  // The caller gets here only for destinations it found in the fanout, so a terminal without
  // fanout means that the two have fallen out of step.
  CUT_PLL_CHECK(oterm != nullptr && oterm->fanout_count() > 0, "::cdb_is_connected(oterm)");
  const bool no_min = min == CDB_ILLEGAL_TSM_DELAY;
  const bool no_max = max == CDB_ILLEGAL_TSM_DELAY;
  auto text = [](const BIG_FRACTION& p) { return frequency_text(p, 1); };
  std::string constraint;
  if (no_min && no_max) return true;
  if (no_min) {
    if (period <= BIG_FRACTION(max)) return true;
    // A period that is too long is a frequency that is too low, so a broken maximum period is
    // worded as "greater than", and a broken minimum period as "less than".
    constraint = "greater than " + text(BIG_FRACTION(max));
  } else if (no_max) {
    if (period >= BIG_FRACTION(min)) return true;
    constraint = "less than " + text(BIG_FRACTION(min));
  } else {
    if (period >= BIG_FRACTION(min) && period <= BIG_FRACTION(max)) return true;
    // The maximum period comes first because it is the low end in frequency. Limits of 2000 and
    // 100000 ps read as 10 MHz to 500 MHz.
    constraint = "in the range of " + text(BIG_FRACTION(max)) + " to " + text(BIG_FRACTION(min));
  }
  const std::string name = clock_name(oterm);
  // Being static, the cached setting is shared by all calls and all PLLs.
  static platform::CFG_CACHED_BOOL s_disabled("cut_disable_pll_output_freq_check", false);
  if (s_disabled.get() || downgrade) {
    MSG_POST* error = make_ECUT_CUT_PLL_OUTFREQ_ILLEGAL(name, destination, text(period), constraint);
    // The error is built just for its wording, which the warning then carries. The text is copied
    // into a string first, because the message that owns it is deleted on the next line and is not
    // handed to a messenger.
    const std::string full = error->get_text();
    delete error;
    MSG_POST* warning = platform::msg_make_warning(15534, s_disabled.get() ? -1 : 1, "%1!s!/ECUT_CUT_PLL_OUTFREQ_ILLEGAL", {full});
    msgr->add(warning, oterm);
    return true;
  }
  msgr->add(make_ECUT_CUT_PLL_OUTFREQ_ILLEGAL(name, destination, text(period), constraint), oterm);
  return false;
}

// Sorts the fanout of a clock into three kinds of destination, which decide the limits that
// check_output_clock_frequency applies. The outputs are cleared first, so an unconnected clock
// leaves feeds_core false and both lists empty. One clock can reach several kinds at once.
void CUT_PLL_COMPUTATION_UTIL_IMPL::collect_clock_destinations(const CDB_ATOM_NODE* atom, const CUT_PLL_OUTPUT_CLOCK& clock,
                                                               bool* feeds_core, std::vector<CDB_ATOM_NODE*>* dedicated_pins,
                                                               std::vector<CDB_ATOM_NODE*>* output_pins) const {
  CUT_PLL_CHECK(atom != nullptr, "pll_atom != 0");
  *feeds_core = false;
  dedicated_pins->clear();
  output_pins->clear();
  CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(clock.m_port_type, clock.m_index);
  if (oterm == nullptr || oterm->fanout_count() == 0) return;
  const bool separate = CUT_PLL_UTIL::is_separate_extclk_supported(atom);
  for (auto it = oterm->begin_iterm_fanout(CDB_TRAVERSE::FLATTEN); it != oterm->end_iterm_fanout(); ++it) {
    const CDB_ATOM_ITERM* iterm = *it;
    CUT_PLL_CHECK(iterm != nullptr, "dest_iterm != 0");
    CDB_ATOM_NODE* node = iterm->get_my_node();
    CUT_PLL_CHECK(node != nullptr, "dest_node != 0");
    const bool simple = CUT_PLL_UTIL::is_output_path_simple(iterm);
    if (!separate) {
      // A clock buffer is not a destination of its own; what it drives is. The search therefore
      // goes on behind it, but only when the clock enters through the clock input.
      if (node->is_clkbuf() && (iterm->get_port_type() == DB_IN_CLK || iterm->is_used_as(DB_IN_CLK))) {
        collect_clkbuf_destinations(node, feeds_core, dedicated_pins, output_pins);
      } else if (!simple) {
        // A path that is not a simple way to an output counts as reaching the core, except at the
        // receiver and transmitter PMA atoms of a transceiver, for which the core limits are not
        // applied.
        if (!node->is_xcvr_rx_pma() && !node->is_xcvr_tx_pma()) *feeds_core = true;
      } else if (node->is_io_obuf()) {
        // The list holds pads, so an output buffer is replaced by the pad behind it. Messages then
        // name the pin that the user knows.
        output_pins->push_back(CUT_ATOM_IO::get_pad_from_buffer(node, true));
      } else {
        output_pins->push_back(node);
      }
    } else if (clock.m_port_type == DB_EXTCLK) {
      // Where external clocks have outputs of their own, a node on such a port is a dedicated pin
      // and an output pin as well, so it goes into both lists.
      dedicated_pins->push_back(node);
      output_pins->push_back(node);
    } else {
      *feeds_core = true;
      // The other ports of such PLLs count as feeding the core in any case; a simple path adds its
      // output pin on top of that.
      if (simple) output_pins->push_back(node);
    }
  }
}

// Decides by the buffer's type whether the clock reaches the core, dedicated pins or ordinary
// pins. It adds to the caller's results and does not clear them, since several buffers may hang on
// one clock.
void CUT_PLL_COMPUTATION_UTIL_IMPL::collect_clkbuf_destinations(const CDB_ATOM_NODE* clkbuf, bool* feeds_core,
                                                                std::vector<CDB_ATOM_NODE*>* dedicated_pins,
                                                                std::vector<CDB_ATOM_NODE*>* output_pins) const {
  CUT_PLL_CHECK(clkbuf != nullptr, "clkbuf_atom != 0");
  CUT_PLL_CHECK(clkbuf->is_clkbuf(), "clkbuf_atom->is_clkbuf()");
  int type = 0;
  cga_current_interface()->get_enum_data(clkbuf, static_cast<CGA_ENUM_DATA_ENUM>(42), &type);
  switch (type) {
    case 0:
      // For this type the core is reached only if some path behind the buffer is not a simple way
      // to an output. A buffer without fanout gives true and so does not count as feeding the
      // core.
      if (!collect_clkbuf_pads(clkbuf, output_pins)) *feeds_core = true;
      break;
    case 1:
    case 2:
    case 4:
      *feeds_core = true;
      // These types count as feeding the core whatever they drive, so the result is dropped and
      // the call serves to collect the pads.
      collect_clkbuf_pads(clkbuf, output_pins);
      break;
    case 3:
      // Pads behind this type are held to the dedicated pin limits. They are listed as output pins
      // too, as for external clocks in collect_clock_destinations, and feeds_core is left as it
      // was.
      collect_clkbuf_pads(clkbuf, dedicated_pins);
      output_pins->insert(output_pins->begin(), dedicated_pins->begin(), dedicated_pins->end());
      break;
    default:
      CUT_PLL_CHECK(false, "unknown clkbuf type");
  }
}

// Collects the pads behind a clock buffer and returns true when each path leads simply to an
// output. Chained buffers are followed by recursion, and their own type is not looked at, so the
// type of the first buffer decides for the whole chain. Pins found before or after a path that is
// not simple are kept.
bool CUT_PLL_COMPUTATION_UTIL_IMPL::collect_clkbuf_pads(const CDB_ATOM_NODE* clkbuf, std::vector<CDB_ATOM_NODE*>* pins) const {
  CUT_PLL_CHECK(clkbuf != nullptr, "clkbuf_atom != 0");
  CUT_PLL_CHECK(clkbuf->is_clkbuf(), "clkbuf_atom->is_clkbuf()");
  CDB_ATOM_OTERM* out = clkbuf->get_output_term_by_type(DB_CLOCK_OUT, 0);
  if (out == nullptr || out->fanout_count() == 0) return true;
  bool simple_all = true;
  for (auto it = out->begin_iterm_fanout(CDB_TRAVERSE::FLATTEN); it != out->end_iterm_fanout(); ++it) {
    const CDB_ATOM_ITERM* iterm = *it;
    CUT_PLL_CHECK(iterm != nullptr, "dest_iterm != 0");
    CDB_ATOM_NODE* node = iterm->get_my_node();
    CUT_PLL_CHECK(node != nullptr, "dest_node != 0");
    if (node->is_clkbuf() && (iterm->get_port_type() == DB_IN_CLK || iterm->is_used_as(DB_IN_CLK))) {
      // The recursive call stands before "&& simple_all" so that the pads behind a further buffer
      // are collected even when an earlier path was not simple.
      simple_all = collect_clkbuf_pads(node, pins) && simple_all;
    } else if (!CUT_PLL_UTIL::is_output_path_simple(iterm)) {
      simple_all = false;
    } else if (node->is_io_obuf()) {
      pins->push_back(CUT_ATOM_IO::get_pad_from_buffer(node, true));
    } else if (node->is_pseudo_diff_out()) {
      // This node drives its output buffers from two ports, and each connected one adds its own
      // pad. A port without fanout is skipped.
      for (DB_OUTPUT_PORT_TYPE port : {static_cast<DB_OUTPUT_PORT_TYPE>(114), static_cast<DB_OUTPUT_PORT_TYPE>(115)}) {
        CDB_ATOM_OTERM* o = node->get_output_term_by_type(port, 0);
        if (o == nullptr || o->fanout_count() == 0) continue;
        // Takes the first fanout of the port as its buffer; the check below stops when that node
        // is not an output buffer.
        CDB_ATOM_NODE* buffer = o->begin_raw_iterm_fanout()->get_my_node();
        CUT_PLL_CHECK(buffer != nullptr && buffer->is_io_obuf(), "io_buf != NULL && io_buf->is_io_obuf()");
        pins->push_back(CUT_ATOM_IO::get_pad_from_buffer(buffer, true));
      }
    } else {
      pins->push_back(node);
    }
  }
  return simple_all;
}
