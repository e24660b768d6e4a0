// The PLL calculator: queries, information records, PLL settings and their properties, and the
// counter search.
#include "platform/pll/pllc_pll.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <optional>
#include <string>

#include "platform/netlist/cdb_pll_parameters.h"
#include "platform/pll/pllc_table.h"

// ---- queries -------------------------------------------------------------------------------------

namespace {

// A null pointer stays apart from an empty text here, because init_pll_info reads an absent family
// as the query's own family.
std::optional<std::string> text_or_none(const char* text) {
  return text == nullptr ? std::nullopt : std::optional<std::string>(text);
}
// The pointer refers to the optional's own string, so it holds only while that string lives
// unchanged; an absent text gives null.
const char* c_text(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

}  // namespace

// Null texts are kept as absent, not as empty strings, and a null opcond leaves the row's
// operating conditions as default-built. The texts are copied, so the caller's buffers may go
// afterwards.
void PLLC_PLL_QUERY::add_migration_part(const char* family, const char* part, const char* speed_grade,
                                        const PLLC_PLL_OPCOND* opcond) {
  PLLC_MIGRATION_PART row;
  row.m_family = text_or_none(family);
  row.m_part = text_or_none(part);
  row.m_speed_grade = text_or_none(speed_grade);
  if (opcond != nullptr) row.m_opcond = *opcond;
  m_migration.push_back(std::move(row));
}

// The out pointers may each be null when the caller has no use for that text. The texts handed out
// belong to the query's rows, so adding a part or resetting the query can invalidate them. On a
// bad index nothing is written.
bool PLLC_PLL_QUERY::get_migration_part_info(unsigned index, const char** family, const char** part,
                                             const char** speed_grade) const {
  if (index >= m_migration.size()) return false;
  const PLLC_MIGRATION_PART& row = m_migration[index];
  if (family != nullptr) *family = c_text(row.m_family);
  if (part != nullptr) *part = c_text(row.m_part);
  if (speed_grade != nullptr) *speed_grade = c_text(row.m_speed_grade);
  return true;
}

void PLLC_PLL_QUERY::reset_query() { *this = PLLC_PLL_QUERY(); }

// ---- information ---------------------------------------------------------------------------------

const PLLC_VCO_TIMING& PLLC_PLL_TIMING_INFO::vco(int j) const {
  // j counts from 1, so setting j is row j - 1. Outside the rows the caller gets this shared
  // default-built row, which is why the method can return a reference in every case.
  static const PLLC_VCO_TIMING k_none;
  return j >= 1 && j <= static_cast<int>(m_vco.size()) ? m_vco[j - 1] : k_none;
}

// The divider is the index itself, with no offset, so row 0 belongs to divider 0. A divider
// outside the table gives an empty list rather than the nearest row.
const std::vector<PLLC_BANDWIDTH_SETTING>& PLLC_PLL_BASIC_INFO::get_bandwidth_settings(int loop_divider) const {
  static const std::vector<PLLC_BANDWIDTH_SETTING> k_none;
  if (loop_divider < 0 || loop_divider >= static_cast<int>(m_bandwidth_settings.size())) return k_none;
  return m_bandwidth_settings[loop_divider];
}

const PLLC_RECONFIG_INFO* PLLC_PLL_BASIC_INFO::find_reconfig_info(int reconfig_type) const {
  for (const PLLC_RECONFIG_INFO& info : m_reconfig) {
    if (info.m_type == reconfig_type) return &info;
  }
  return nullptr;
}

// An exact speed grade wins wherever it stands, so the scan goes on after it has met the row with
// the empty name and keeps that one as fallback. With rows "" and "6", asking for "6" gives its
// own row, while "7" or no grade gives the "" row. Null means neither was found.
const PLLC_PLL_TIMING_INFO* PLLC_PLL_BASIC_INFO::find_timing(const std::optional<std::string>& speed_grade) const {
  const PLLC_PLL_TIMING_INFO* fallback = nullptr;
  for (const auto& [speed, timing] : m_timing) {
    if (speed_grade && speed == *speed_grade) return &timing;
    if (speed.empty()) fallback = &timing;
  }
  return fallback;
}

int PLLC_PLL_INFO::get_number_of_output_counters() const {
  return m_basic ? m_basic->get_number_of_output_counters() : 0;
}
bool PLLC_PLL_INFO::get_use_bandwidth_settings_table() const {
  return m_basic && m_basic->get_use_bandwidth_settings_table();
}
// The first test is false without basic info, so its order before the table size keeps a null
// m_basic from being read.
bool PLLC_PLL_INFO::is_bandwidth_settings_table_valid() const {
  return get_use_bandwidth_settings_table() && m_basic->get_bandwidth_settings_table_size() > 0;
}
// The info's own constant overrides the type's. The comparison with the unset marker is exact
// because the marker is stored, not computed. With neither source, the marker itself comes back
// and the caller has to expect it.
double PLLC_PLL_INFO::get_effective_spe_ratio_constant_x() const {
  if (m_spe_ratio_constant_x != PLLC_UNSET_DOUBLE || m_basic == nullptr) return m_spe_ratio_constant_x;
  return m_basic->get_spe_ratio_constant_x();
}

// ---- the manager ---------------------------------------------------------------------------------

PLLC_PLL_MANAGER::PLLC_PLL_MANAGER() = default;
PLLC_PLL_MANAGER::~PLLC_PLL_MANAGER() = default;

// Families are compared by enumeration value, not by text. A family table that lacks the type does
// not end the search. The result points into the manager's tables, and init_pll_info and init_pll
// store that pointer, so the manager must outlive what they fill.
const PLLC_PLL_BASIC_INFO* PLLC_PLL_MANAGER::find_basic_info(std::string_view family, int type) const {
  DEV_FAMILY_ENUM wanted;
  if (!dstr_get_family_by_string(std::string(family), &wanted)) return nullptr;
  for (const auto& table : m_families) {
    if (table->family != wanted) continue;
    for (const auto& basic : table->types) {
      if (basic->get_type() == type) return basic.get();
    }
  }
  return nullptr;
}

namespace {

// The stricter of two bounds; 0 sets none.
int tighter_min(int a, int b) { return std::max(a, b); }
// A plain minimum would turn "no bound" into the bound 0: (0, 500) must give 500, and (400, 500)
// gives 400. Lower bounds need no such case, since the maximum with 0 is already the other bound.
int tighter_max(int a, int b) { return a == 0 ? b : b == 0 ? a : std::min(a, b); }

// Tightens `into` field by field so that its limits also satisfy `other`; it is called once per
// migration part, and the result does not depend on the order of the parts.
void narrow(PLLC_PLL_TIMING_INFO& into, const PLLC_PLL_TIMING_INFO& other) {
// The field's name decides the direction: one with "_min_" inside is a lower bound, and one
// without it is treated as an upper bound. A new row in the .def file has to follow this naming or
// it is narrowed the wrong way.
#define PLLC_TIMING(name)                                                                                 \
  into.set_##name(std::string_view(#name).find("_min_") != std::string_view::npos                          \
                      ? tighter_min(into.get_##name(), other.get_##name())                                \
                      : tighter_max(into.get_##name(), other.get_##name()));
#include "platform/pll/pllc_timing_info.def"
#undef PLLC_TIMING
  std::vector<PLLC_VCO_TIMING>& rows = into.vco_rows();
  const std::vector<PLLC_VCO_TIMING>& others = other.vco_rows();
  // Rows are paired by position, and those beyond the shorter list keep the limits they had.
  for (size_t j = 0; j < rows.size() && j < others.size(); ++j) {
    rows[j].m_min_period = tighter_min(rows[j].m_min_period, others[j].m_min_period);
    rows[j].m_max_period = tighter_max(rows[j].m_max_period, others[j].m_max_period);
    rows[j].m_ss_max_period = tighter_max(rows[j].m_ss_max_period, others[j].m_ss_max_period);
  }
}

}  // namespace

namespace {

// "GPLL (15)": how a missing table names the type.
std::string type_text(int type) {
  const char* name = cdb_pll_type_name(type);
  return (*name != '\0' ? std::string(name) + " (" + std::to_string(type) + ")" : std::to_string(type));
}

}  // namespace

// A family text that cannot be resolved answers the same as a known family without tables, so both
// give the same message in find_basic_info.
bool PLLC_PLL_MANAGER::has_family(std::string_view family) const {
  DEV_FAMILY_ENUM wanted;
  if (!dstr_get_family_by_string(std::string(family), &wanted)) return false;
  return std::any_of(m_families.begin(), m_families.end(), [&](const auto& table) { return table->family == wanted; });
}

// Text is written to *why on failure alone, so a caller's earlier text survives a successful
// lookup.
const PLLC_PLL_BASIC_INFO* PLLC_PLL_MANAGER::find_basic_info(std::string_view family, int type, std::string* why) const {
  const PLLC_PLL_BASIC_INFO* basic = find_basic_info(family, type);
  if (basic == nullptr && why != nullptr) {
    *why = has_family(family) ? "the " + std::string(family) + " PLL tables hold no PLL type " + type_text(type)
                              : "there are no PLL tables of the family " + std::string(family);
  }
  return basic;
}

bool PLLC_PLL_MANAGER::init_pll_info(PLLC_PLL_INFO* info, const PLLC_PLL_QUERY& query, bool use_migration,
                                     std::string* why) const {
  if (info == nullptr) return false;
  *info = PLLC_PLL_INFO();
  // Returns false so that callers can report and fail in one statement.
  auto no_timing = [&](const std::string& family, const std::optional<std::string>& speed) {
    if (why != nullptr) {
      *why = "the " + family + " PLL tables of PLL type " + type_text(query.m_type) + " have no timing for speed grade " +
             speed.value_or("(none)");
    }
    return false;
  };
  const PLLC_PLL_BASIC_INFO* basic = find_basic_info(query.m_family, query.m_type, why);
  if (basic == nullptr) return false;
  const PLLC_PLL_TIMING_INFO* timing = basic->find_timing(query.m_speed_grade);
  if (timing == nullptr) return no_timing(query.m_family, query.m_speed_grade);
  // Narrowing works on a copy, because the timing row belongs to the tables that other queries
  // read too.
  PLLC_PLL_TIMING_INFO narrowed = *timing;
  // Migration tightens the timing limits alone. Counter ranges, presets and the rest still come
  // from the query's own part, through `basic`.
  if (use_migration) {
    for (const PLLC_MIGRATION_PART& part : query.migration_parts()) {
      // A migration part of another family is held to its own family's table of the same type.
      const std::string family = part.m_family.value_or(query.m_family);
      const PLLC_PLL_BASIC_INFO* other = part.m_family ? find_basic_info(*part.m_family, query.m_type, why) : basic;
      if (other == nullptr) {
        // The text being extended was set by find_basic_info just above: a part without a family
        // uses `basic`, which is not null here, so this branch is reached after a failed lookup.
        if (why != nullptr) *why = "for the migration part " + part.m_part.value_or("(unnamed)") + ", " + *why;
        return false;
      }
      const PLLC_PLL_TIMING_INFO* other_timing = other->find_timing(part.m_speed_grade);
      if (other_timing == nullptr) return no_timing(family, part.m_speed_grade);
      narrow(narrowed, *other_timing);
    }
  }
  // The info is filled at the very end, so after a failure it is the empty one set at the start
  // and not a mix of old and new.
  info->m_basic = basic;
  info->m_timing = std::move(narrowed);
  return true;
}

// Replaces the tables and limits of the PLL and leaves its counters as they are. On failure the
// PLL is unchanged.
bool PLLC_PLL_MANAGER::init_pll(PLLC_PLL* pll, const PLLC_PLL_QUERY& query, bool use_migration) const {
  if (pll == nullptr) return false;
  PLLC_PLL_INFO info;
  if (!init_pll_info(&info, query, use_migration)) return false;
  pll->m_basic = info.get_basic_info();
  pll->m_timing = info.get_timing_info();
  return true;
}

// ---- PLL settings --------------------------------------------------------------------------------

PLLC_PLL::PLLC_PLL(int taps_count, int number_of_output_counters)
    : m_user_taps_count(taps_count),
      m_taps_count(taps_count),
      m_taps(static_cast<size_t>(std::max(0, number_of_output_counters))) {}
PLLC_PLL::~PLLC_PLL() = default;

// get_total_division multiplies m_count, not the halves, so this has to run after high, low or
// bypass were changed by hand. High 3 and low 2 give 5; a bypassed tap gives 1 whatever its halves
// say.
void PLLC_PLL::set_output_counts_from_high_low() {
  for (PLLC_PLL_TAP& tap : m_taps)
    tap.m_count = tap.m_bypass ? 1 : static_cast<std::int64_t>(tap.m_high) + tap.m_low;
}

namespace {

// The division of a tap and the taps it cascades from; none for a loop, and *overflow set (with
// none) for a product beyond 64 bits.
std::optional<std::int64_t> division_of(const std::vector<PLLC_PLL_TAP>& taps, int tap, bool* overflow) {
  *overflow = false;
  // The walk follows the cascade sources until one lies outside the taps. A tap of count 5 fed by
  // a tap of count 4 divides by 20. A starting index outside the taps leaves the product at 1.
  std::int64_t division = 1;
  for (size_t steps = 0; tap >= 0 && tap < static_cast<int>(taps.size()); ++steps) {
    // Without a loop a chain visits a tap once at most, so more steps than there are taps proves
    // one. Without this test a loop of bypassed taps, whose product stays 1, would run forever.
    if (steps > taps.size()) return std::nullopt;  // a loop
    if (__builtin_mul_overflow(division, taps[tap].m_count, &division)) {
      *overflow = true;
      return std::nullopt;
    }
    tap = taps[tap].m_cascade_source;
  }
  return division;
}

}  // namespace

// Both a loop and an overflow give 0, which no chain of positive counts can produce.
// division_overflows tells the two apart.
std::int64_t PLLC_PLL::get_total_division(int tap) const {
  bool overflow = false;
  return division_of(m_taps, tap, &overflow).value_or(0);
}

bool PLLC_PLL::division_overflows(int tap) const {
  bool overflow = false;
  division_of(m_taps, tap, &overflow);
  return overflow;
}

// ---- properties ----------------------------------------------------------------------------------

PLLC_PLL_PROP::PLLC_PLL_PROP(int taps_count)
    : m_taps_count(taps_count), m_outputs(static_cast<size_t>(std::max(0, taps_count))) {}
PLLC_PLL_PROP::~PLLC_PLL_PROP() = default;

namespace {

constexpr double k_two_pi = 6.283185307179586;

// The nearest whole picoseconds of an exact time; none beyond 32 bits.
std::optional<int> whole_ps(const BIG_TIME& time) {
  const std::int64_t ps = time.convert_to_tsm_delay();
  if (ps < INT32_MIN || ps > INT32_MAX) return std::nullopt;
  return static_cast<int>(ps);
}

bool fits_int(std::int64_t value) {
  return value >= INT32_MIN && value <= INT32_MAX;
}


}  // namespace

// The input period must be set before the call. m_valid is cleared first and set as the last step,
// so it vouches for the whole set of values; after a failure some of the other fields may already
// be rewritten. An empty m_unrepresentable on failure means unusable settings, a filled one a
// value too large to hold.
void PLLC_PLL_PROP::set_properties_from_internals(const PLLC_PLL& pll) {
  m_valid = false;
  m_unrepresentable.clear();
  m_unrepresentable_output = -1;
  // M, N and the input period are divisors or factors in what follows, so a zero or negative one
  // ends here without a reason text.
  if (pll.m_m <= 0 || pll.m_n <= 0 || m_input_period <= 0) return;
  auto refuse = [&](int output, std::string what) {
    m_unrepresentable_output = output;
    m_unrepresentable = std::move(what);
  };
  // Tracks the counter in work, so that the handler at the end can name it; -1 stands for the PLL
  // as a whole.
  int output = -1;
  try {
    const int post_scale = std::max(1, pll.m_vco_post_scale);
    const BIG_TIME input(m_input_period, BIG_TIME::UNIT_PS);
    m_pfd_period = input * pll.m_n;
    // Kept as an exact fraction: input 10000 ps, N 1 and M 12 give 833 1/3 ps. The post-scale does
    // not enter, and the counters' phases are measured in this period, as they are in pllc_solve.
    m_vco_period = input * BIG_FRACTION(pll.m_n, pll.m_m);
    m_vco_frequency_control = post_scale;
    {
      const BIG_FRACTION reduced(pll.m_m, pll.m_n);
      m_vco_multiply_by = static_cast<int>(reduced.numerator());
      m_vco_divide_by = static_cast<int>(reduced.denominator());
    }
    // Eight tap steps per period are assumed when the PLL carries no basic info.
    const int resolution = pll.m_basic ? pll.m_basic->get_output_counter_phase_tap_resolution() : 8;
    // The stored step is rounded, 833 1/3 / 8 becoming 104 ps, so the phases below are computed
    // from the resolution and not from this value.
    const std::optional<int> step = whole_ps(m_vco_period / resolution);
    if (!step)
      return refuse(-1, "a VCO phase step of " + m_vco_period.to_string(BIG_TIME::UNIT_PS, 0) + " / " +
                            std::to_string(resolution) + ", beyond 32 bits");
    m_vco_phase_shift_step = *step;
    if (pll.m_dpa_divider > 0) {
      const BIG_FRACTION dpa(pll.m_m, static_cast<std::int64_t>(pll.m_n) * pll.m_dpa_divider);
      if (!fits_int(dpa.denominator()))
        return refuse(-1, "a DPA clock ratio of " + dpa.to_string() + ", beyond 32 bits");
      m_dpa_multiply_by = static_cast<int>(dpa.numerator());
      m_dpa_divide_by = static_cast<int>(dpa.denominator());
    }

    // Outputs without a matching tap are not touched.
    for (int t = 0; t < m_taps_count && t < static_cast<int>(pll.m_taps.size()); ++t) {
      output = t;
      const PLLC_PLL_TAP& tap = pll.m_taps[t];
      const std::int64_t division = pll.get_total_division(t);
      // Zero covers two cases: an overflow is reported with its counter, while a loop, like a
      // count that is not positive, falls to the next line and ends without a text.
      if (division == 0 && pll.division_overflows(t)) return refuse(t, "a division beyond 64 bits");
      if (division <= 0) return;
      std::int64_t divider = 0;  // N x the division
      if (__builtin_mul_overflow(static_cast<std::int64_t>(pll.m_n), division, &divider)) {
        return refuse(t, "a ratio of " + std::to_string(pll.m_m) + " / (" + std::to_string(pll.m_n) + " x " +
                             std::to_string(division) + "), beyond 64 bits");
      }
      PLLC_PLL_PROP_OUTPUT& out = m_outputs[t];
      const BIG_FRACTION ratio(pll.m_m, divider);
      // The denominator alone needs the test, since the reduced numerator divides M and M is
      // already an int.
      if (!fits_int(ratio.denominator()))
        return refuse(t, "a ratio of " + ratio.to_string() + ", beyond 32 bits");
      out.m_multiply_by = static_cast<int>(ratio.numerator());
      out.m_divide_by = static_cast<int>(ratio.denominator());
      out.m_period = input / ratio;
      out.m_time_delay = tap.m_time_delay;
      // Phase in VCO tap steps relative to the feedback counter, as a share of the output period.
      const std::int64_t coarse = static_cast<std::int64_t>(tap.m_initial) - pll.m_m_initial;
      const std::int64_t fine = static_cast<std::int64_t>(tap.m_ph) - pll.m_m_ph;
      // Whole periods come from the initial counts and fractions from the taps. Initial 3 against
      // 1 and tap 4 against 0, with resolution 8 and division 5, give (4/8 + 2) / 5 = 1/2, which
      // is 180 degrees.
      out.m_phase = (BIG_FRACTION(fine, resolution) + BIG_FRACTION(coarse, 1)) / BIG_FRACTION(division, 1);
      out.m_phase_shift = out.m_phase.to_double() * 360.0;
      const std::int64_t count = static_cast<std::int64_t>(tap.m_high) + tap.m_low;
      // A bypassed counter has high 1 and low 0, which the formula below would show as 100 %, and
      // a zero count would divide by zero. Otherwise high 3 and low 2 give 60 %.
      if (tap.m_bypass || tap.m_even_duty || count == 0) {
        out.m_duty_cycle = 50;
      } else {
        const std::int64_t duty = BIG_FRACTION(100LL * tap.m_high, count).round();
        if (!fits_int(duty))
          return refuse(t, "a duty cycle of " + std::to_string(duty) + " %, beyond 32 bits");
        out.m_duty_cycle = static_cast<int>(duty);
      }
    }
    output = -1;

    // Loop bandwidth from the presets: Icp x R x Kvco / (2 pi x loop divider); the zero and the pole
    // from R with the loop-filter and the fixed capacitor. Currents are in uA, resistances in
    // thousandths of an ohm, capacitances in pF, the VCO gain in MHz per volt.
    const int gain = pll.m_timing.get_vco_gain(post_scale);
    // The post-scale stands in the loop together with M, so both lower the loop gain.
    const double loop_divider = static_cast<double>(pll.m_m) * post_scale;
    // These values need all three factors; if one is missing, the bandwidth, zero and pole fields
    // are not written.
    if (pll.m_charge_pump_current > 0 && pll.m_loop_filter_r > 0 && gain > 0) {
      const double ohms = pll.m_loop_filter_r / 1000.0;
      // In hertz: 10 uA, 2000 ohms, 600 MHz per volt and a divider of 12 give about 159 kHz.
      m_bandwidth = pll.m_charge_pump_current * 1e-6 * ohms * gain * 1e6 / (k_two_pi * loop_divider);
      const double tolerance = pll.m_basic ? pll.m_basic->get_bandwidth_relative_tolerance() : 0;
      m_bandwidth_low = m_bandwidth * (1 - tolerance);
      m_bandwidth_high = m_bandwidth * (1 + tolerance);
      if (pll.m_basic != nullptr) {
        // The class is 0, 1 or 2 from slowest to fastest, and a bandwidth equal to a threshold
        // belongs to the lower class.
        m_bandwidth_type = m_bandwidth <= pll.m_basic->get_bandwidth_low()      ? 0
                           : m_bandwidth <= pll.m_basic->get_bandwidth_medium() ? 1
                                                                                : 2;
      }
      if (pll.m_loop_filter_c > 0) m_f_zero = 1.0 / (k_two_pi * ohms * pll.m_loop_filter_c * 1e-12);
      const int fixed = pll.m_basic ? pll.m_basic->get_loop_filter_fixed_capacitor() : 0;
      if (fixed > 0) m_f_pole = 1.0 / (k_two_pi * ohms * fixed * 1e-12);
    }
    if (pll.m_ss > 0 && pll.m_m2 > 0 && pll.m_n2 > 0) {
      // Spread between the two loop settings: the share by which the second one lowers the VCO,
      // (M / N - M2 / N2) / (M / N) = (M N2 - M2 N) / (M N2), exactly in 128 bits.
      const __int128 numerator =
          static_cast<__int128>(pll.m_m) * pll.m_n2 - static_cast<__int128>(pll.m_m2) * pll.m_n;
      const __int128 denominator = static_cast<__int128>(pll.m_m) * pll.m_n2;
      // The sign of the difference decides which spread is set, and the other is 0. M / N of 100 /
      // 1 against 99 / 1 gives 1 / 100, a down spread of 0.01.
      m_down_spread = numerator > 0 ? pllc_ratio_value(numerator, denominator) : 0;
      m_up_spread = numerator < 0 ? -pllc_ratio_value(numerator, denominator) : 0;
      // One spread cycle is taken as 2 x m_ss PFD periods: a PFD period of 10000 ps and m_ss 50
      // give 1000000 ps.
      const std::optional<int> period = whole_ps(m_pfd_period * (2LL * pll.m_ss));
      if (!period)
        return refuse(
            -1, "a spread period of " + std::to_string(2LL * pll.m_ss) + " PFD periods, beyond 32 bits");
      m_spread_period = *period;
    }

    // Lock range: the input periods for which the same counters keep PFD and VCO in their limits.
    const PLLC_PLL_TIMING_INFO& timing = pll.m_timing;
    BIG_FRACTION low(0), high(0);
    bool have_high = false;
    auto raise_low = [&](const BIG_FRACTION& bound) { low = std::max(low, bound); };
    // The first upper bound is taken as it is, because a minimum against the starting 0 would stay
    // 0 for good.
    auto lower_high = [&](const BIG_FRACTION& bound) {
      high = have_high ? std::min(high, bound) : bound;
      have_high = true;
    };
    const BIG_FRACTION vco_per_input(static_cast<std::int64_t>(pll.m_m), pll.m_n);  // input = vco x M / N
    if (timing.get_vco_min_period(post_scale) > 0)
      raise_low(BIG_FRACTION(timing.get_vco_min_period(post_scale)) * vco_per_input);
    if (timing.get_vco_max_period(post_scale) > 0)
      lower_high(BIG_FRACTION(timing.get_vco_max_period(post_scale)) * vco_per_input);
    // The PFD period is N input periods, so its limits are divided by N to become limits of the
    // input: a PFD maximum of 200000 ps with N 4 allows 50000 ps.
    if (timing.get_pfd_min_period() > 0) raise_low(BIG_FRACTION(timing.get_pfd_min_period(), pll.m_n));
    if (timing.get_pfd_max_period() > 0) lower_high(BIG_FRACTION(timing.get_pfd_max_period(), pll.m_n));
    if (timing.get_input_min_period() > 0) raise_low(BIG_FRACTION(timing.get_input_min_period()));
    if (timing.get_input_max_period() > 0) lower_high(BIG_FRACTION(timing.get_input_max_period()));
    // (Input periods are 32-bit: a bound beyond them is the largest.)
    m_min_lock_period = static_cast<int>(std::min<std::int64_t>(low.round(), INT32_MAX));
    // Zero here means that no upper bound was set, matching how the timing limits mark a missing
    // bound.
    m_max_lock_period = have_high ? static_cast<int>(std::min<std::int64_t>(high.round(), INT32_MAX)) : 0;
    m_valid = true;
  } catch (const platform::big_time_error& error) {
    // The exact types throw when a term no longer fits; m_valid is still false at this point, so
    // the exception becomes an ordinary refusal.
    refuse(output, std::string("a value beyond exact 64-bit terms (") + error.what() + ")");
  }
}

// Divides both terms by their greatest common divisor before the conversion, since a double holds
// whole numbers exactly only up to 2^53 and wide products would otherwise be rounded first. 6 /
// 400 becomes 3 / 200. b must be positive; a may be negative or zero.
double pllc_ratio_value(__int128 a, __int128 b) {
  __int128 x = a < 0 ? -a : a;
  __int128 y = b;
  while (y != 0) {
    const __int128 r = x % y;
    x = y;
    y = r;
  }
  if (x > 1) {
    a /= x;
    b /= x;
  }
  return static_cast<double>(a) / static_cast<double>(b);
}

// ---- the search ----------------------------------------------------------------------------------

int pllc_ceil_log2(int value) {
  // The result is the smallest number of bits with 2^bits >= value: 8 gives 3, 9 gives 4, and
  // values up to 1 give 0.
  int bits = 0;
  while (bits < 31 && (std::int64_t{1} << bits) < value) ++bits;
  return bits;
}

namespace {

using i128 = __int128;

// b must be positive. Integer division drops the fraction towards zero, which already rounds a
// negative quotient up, so the correction is for a >= 0: 7 / 2 gives 4 and -7 / 2 gives -3.
std::int64_t ceil_div(i128 a, i128 b) { return static_cast<std::int64_t>(a >= 0 ? (a + b - 1) / b : a / b); }
i128 floor_div_wide(i128 a, i128 b) {
  // Here it is the negative side that needs correcting: -7 / 2 gives -4.
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}
std::int64_t floor_div(i128 a, i128 b) {
  return static_cast<std::int64_t>(floor_div_wide(a, b));
}

// The values a counter may take: the listed ones within [lo, hi], else the whole range.
std::vector<int> legal_values(const std::vector<int>& listed, int lo, int hi) {
  // The result is ascending and without duplicates, and pllc_solve relies on that order to try
  // small counters first. A list with no value in range gives an empty result and does not fall
  // back to the range.
  std::vector<int> values;
  if (!listed.empty()) {
    for (int v : listed) {
      if (v >= lo && v <= hi) values.push_back(v);
    }
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
  }
  for (int v = lo; v <= hi; ++v) values.push_back(v);
  return values;
}

// A division as high + low with the larger half high; false when a half exceeds `half_max`
// (0: no such bound).
bool split_count(std::int64_t count, int half_max, int* high, int* low) {
  // Five splits into 3 + 2 and one into 1 + 0. With a half bound of 256, 512 still fits and 513 is
  // refused, its high half being 257; the outputs are then left unwritten.
  const std::int64_t h = (count + 1) / 2;
  if (half_max > 0 && h > half_max) return false;
  *high = static_cast<int>(h);
  *low = static_cast<int>(count - h);
  return true;
}

}  // namespace

// Tries the preferred M range and then the rest, and within a pass goes through N, the post-scale
// and M in that nesting. The first combination that meets the limits, gives whole output counters
// and can set the phases is taken, so the order of the loops decides which of several solutions
// comes out. *pll is written on OK alone.
PLLC_SOLVE_RESULT pllc_solve(const PLLC_PLL_INFO& info, const PLLC_PLL_REQUEST& request, PLLC_PLL* pll) {
  const PLLC_PLL_BASIC_INFO* basic = info.get_basic_info();
  const std::int64_t period = request.m_input_period_ps;
  const int outputs = static_cast<int>(request.m_outputs.size());
  if (basic == nullptr || pll == nullptr || period <= 0 || period > INT32_MAX || outputs == 0 ||
      outputs > basic->get_number_of_output_counters()) {
    return PLLC_SOLVE_RESULT::BAD_REQUEST;
  }
  const PLLC_PLL_TIMING_INFO& timing = info.get_timing_info();
  if ((timing.get_input_min_period() > 0 && period < timing.get_input_min_period()) ||
      (timing.get_input_max_period() > 0 && period > timing.get_input_max_period())) {
    return PLLC_SOLVE_RESULT::INPUT_OUT_OF_RANGE;
  }
  // Ratios in lowest terms; the output period (input x div / mul) does not depend on the counters.
  std::vector<std::pair<std::int64_t, std::int64_t>> ratios;  // (mul, div)
  for (const PLLC_OUTPUT_REQUEST& out : request.m_outputs) {
    if (out.m_multiply_by <= 0 || out.m_divide_by <= 0) return PLLC_SOLVE_RESULT::BAD_REQUEST;
    // Reducing first matters for the range test below and for the M step: 6/4 and 3/2 are the same
    // request and must be treated alike.
    const std::int64_t g = std::gcd(out.m_multiply_by, out.m_divide_by);
    const std::int64_t mul = out.m_multiply_by / g;
    const std::int64_t div = out.m_divide_by / g;
    if (mul > INT32_MAX || div > INT32_MAX) return PLLC_SOLVE_RESULT::BAD_REQUEST;
    const i128 scaled = static_cast<i128>(period) * div;  // output period x mul
    // Compared after multiplying by mul, so nothing is rounded. Period 10000 ps at 3/1 against a
    // minimum of 3000 ps compares 10000 with 9000 and passes.
    if ((timing.get_output_min_period() > 0 && scaled < static_cast<i128>(timing.get_output_min_period()) * mul) ||
        (timing.get_output_max_period() > 0 && scaled > static_cast<i128>(timing.get_output_max_period()) * mul)) {
      return PLLC_SOLVE_RESULT::OUTPUT_OUT_OF_RANGE;
    }
    ratios.emplace_back(mul, div);
  }

  const std::vector<int> n_values = legal_values(basic->get_n_counter_values(), 1, basic->get_n_counter_max());
  // Without a post-scale counter the one choice is 1, so the loop below still runs once.
  std::vector<int> k_values = basic->get_vco_post_scale_counter_max() <= 0
                                  ? std::vector<int>{1}
                                  : legal_values(basic->get_vco_post_scale_values(), 1, basic->get_vco_post_scale_counter_max());
  // Reversing the ascending list makes the search try the largest post-scale first.
  if (basic->get_prefer_post_scale_counter_to_be_engaged()) std::reverse(k_values.begin(), k_values.end());
  const std::vector<int>& m_listed = basic->get_m_counter_values();
  const int m_min = basic->get_m_counter_min();
  const int m_max = basic->get_m_counter_max();
  const int out_max = basic->get_output_counter_max();
  const int out_half = basic->get_output_counter_high_low_max();
  const int m_half = basic->get_m_counter_high_low_max();
  const int resolution = basic->get_output_counter_phase_tap_resolution();

  for (int pass = 0; pass < 2; ++pass) {
    // The preferred range is clipped to the legal one. If nothing is left of it, the first pass
    // finds lo above hi everywhere and the second covers the full range.
    const int pref_lo = std::max(m_min, basic->get_m_counter_preferred_min());
    const int pref_hi = std::min(m_max, basic->get_m_counter_preferred_max());
    for (int n : n_values) {
      const i128 pfd = static_cast<i128>(period) * n;
      if ((timing.get_pfd_min_period() > 0 && pfd < timing.get_pfd_min_period()) ||
          (timing.get_pfd_max_period() > 0 && pfd > timing.get_pfd_max_period())) {
        continue;
      }
      // M must make every C = M x div / (N x mul) whole: a multiple of lcm(N x mul / gcd(N x mul, div)).
      std::int64_t step = 1;
      bool too_large = false;
      for (const auto& [mul, div] : ratios) {
        // Example with N 1 and outputs 3/2 and 5/4: the parts are 3 and 5, so M moves in steps of
        // 15, and M 15 gives the counters 10 and 12.
        const std::int64_t nm = static_cast<std::int64_t>(n) * mul;
        const std::int64_t part = nm / std::gcd(nm, div);
        // (Both at most m_max, so that the least common multiple fits 64 bits.)
        if (part > m_max) {
          too_large = true;
          break;
        }
        step = std::lcm(step, part);
        if (step > m_max) {
          too_large = true;
          break;
        }
      }
      // A step above the largest M leaves no usable M for this N, but another N may still work.
      if (too_large) continue;
      for (int k : k_values) {
        // VCO period = period x N / (M x K) within [vco_min(K), vco_max(K)].
        std::int64_t lo = pass == 0 ? pref_lo : m_min;
        std::int64_t hi = pass == 0 ? pref_hi : m_max;
        const int vco_min = timing.get_vco_min_period(k);
        const int vco_max = timing.get_vco_max_period(k);
        // A longest VCO period demands a smallest M and a shortest one a largest M, hence rounding
        // up here and down below. A PFD period of 10000 ps with K 1 and VCO limits of 625 to 1600
        // ps allows M 7 to 16.
        if (vco_max > 0) lo = std::max(lo, ceil_div(pfd, static_cast<i128>(vco_max) * k));
        if (vco_min > 0) hi = std::min(hi, floor_div(pfd, static_cast<i128>(vco_min) * k));
        // Every C within the output counter's range.
        for (const auto& [mul, div] : ratios) {
          // The minimum is taken in 128 bits before the cast, because the product of three 32-bit
          // factors can exceed 64 bits.
          hi = static_cast<std::int64_t>(
              std::min<i128>(hi, floor_div_wide(static_cast<i128>(out_max) * n * mul, div)));
        }
        if (lo > hi) continue;
        // False rejects this M alone and the search goes on; true means *pll holds the solution.
        auto try_m = [&](std::int64_t m) -> bool {
          if (pass == 1 && m >= pref_lo && m <= pref_hi) return false;  // tried in the first pass
          int m_high = 0, m_low = 0;
          // The halves of M serve just to test that the counter can be set; they are not stored in
          // the result.
          if (!split_count(m, m_half, &m_high, &m_low)) return false;
          PLLC_PLL result(outputs, basic->get_number_of_output_counters());
          result.m_basic = basic;
          result.m_timing = timing;
          result.m_m = static_cast<int>(m);
          result.m_n = n;
          result.m_vco_post_scale = k;
          for (int i = 0; i < outputs; ++i) {
            const auto& [mul, div] = ratios[i];
            // The division is exact, since M is a multiple of step.
            const std::int64_t count = static_cast<std::int64_t>(static_cast<i128>(m) * div / (static_cast<i128>(n) * mul));
            PLLC_PLL_TAP& tap = result.m_taps[i];
            tap.m_output_index = i;
            tap.m_bypass = count == 1;
            if (!tap.m_bypass && !split_count(count, out_half, &tap.m_high, &tap.m_low)) return false;
            if (tap.m_bypass) {
              // A bypassed counter is recorded as 1 and 0, so m_even_duty comes out false for it;
              // set_properties_from_internals tests the bypass first.
              tap.m_high = 1;
              tap.m_low = 0;
            }
            tap.m_even_duty = tap.m_high == tap.m_low;
            tap.m_count = count;
            // The phase in tap steps of the VCO, rounded to the nearest step (halves away from zero):
            // phase x M x resolution / (period x N), exactly in 128 bits. A phase and the same phase
            // a whole output period later are one setting.
            const std::int64_t full = count * resolution;
            // With period 10000 ps, N 1, M 12 and resolution 8, a shift of 1000 ps is 9.6 steps
            // and rounds to 10: one whole period and tap 2, so the initial count is 2.
            const i128 numerator = static_cast<i128>(request.m_outputs[i].m_phase_shift_ps) * m * resolution;
            const i128 denominator = static_cast<i128>(period) * n;
            const i128 magnitude =
                (2 * (numerator < 0 ? -numerator : numerator) + denominator) / (2 * denominator);
            i128 wide_steps = numerator < 0 ? -magnitude : magnitude;
            // The remainder keeps the sign of its left side, so `full` is added before the second
            // one. For a count of 6 and resolution 8, -10 steps become 38 of 48: initial count 5,
            // tap 6.
            wide_steps = ((wide_steps % full) + full) % full;
            const std::int64_t steps = static_cast<std::int64_t>(wide_steps);
            const std::int64_t whole = steps / resolution;
            const std::int64_t initial = whole + 1;
            // A phase out of reach rejects this M and not the request, because the number of steps
            // depends on M and N.
            if (initial < 1 || initial > basic->get_output_counter_initial_max()) return false;
            tap.m_initial = static_cast<int>(initial);
            tap.m_ph = static_cast<int>(steps - whole * resolution);
            if (tap.m_ph > basic->get_output_counter_phase_tap_max()) return false;
          }
          *pll = std::move(result);
          return true;
        };
        if (!m_listed.empty()) {
          // The bounds are brought into int range first, as legal_values takes int.
          std::vector<int> listed = legal_values(m_listed, static_cast<int>(std::max<std::int64_t>(lo, 1)),
                                                 static_cast<int>(std::min<std::int64_t>(hi, INT32_MAX)));
          for (int m : listed) {
            if (m % step == 0 && try_m(m)) return PLLC_SOLVE_RESULT::OK;
          }
        } else {
          // Starts at the first multiple of step that is not below lo: lo 7 and step 3 start at 9.
          for (std::int64_t m = ceil_div(lo, step) * static_cast<std::int64_t>(step); m <= hi; m += static_cast<std::int64_t>(step)) {
            if (try_m(m)) return PLLC_SOLVE_RESULT::OK;
          }
        }
      }
    }
  }
  // Reached when both passes are exhausted: the request is well formed and its periods lie in
  // range, but no counters reach it.
  return PLLC_SOLVE_RESULT::NO_SOLUTION;
}
