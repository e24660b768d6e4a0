// Fractional PLL information: dividers, duty cycles, phase steps and phases of IO PLL and CMU
// fractional PLL output counters, reference-frequency ranges, and the queries that answer false
// (unreadable attributes, indexes outside the counters, zero divisions) without writing.
#include "cut_ffpll_info.h"
#include "pll_fixture.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/pll/pll_device_settings.h"

namespace cut_pll_test {
namespace {

using platform::test::internal_error_text;

// Builds bare PLL atoms in a netlist, writes their attributes by enum id and compares what the
// static CUT_FFPLL_INFO queries read back with hand-worked numbers. The fixture's makers give an
// atom without ports, and its setters fill in one output counter or the M and N dividers, so a
// test decides which attributes exist before it queries. Nothing is cached in the fixture except a
// running number for atom names. The range tests pass their limits in explicitly first. Only the
// last part of the final test makes a device current, and it uses the explicit-limit queries as
// its reference.
class FFPLL_TEST : public PLL_TEST {
 protected:
  CDB_ATOM_NODE* iopll() { return m_b.atom(CDB_ATOM_DRAVON_IOPLL_ENUM, "io" + std::to_string(m_n++), {}, {}); }
  CDB_ATOM_NODE* cmu() { return m_b.atom(CDB_ATOM_DRAVON_CMU_FPLL_ENUM, "cmu" + std::to_string(m_n++), {}, {}); }
  // Writes the six attributes of counter k through the same id tables the queries use: column 0 of
  // the Boolean table is the bypass and column 1 the odd flag, while the integer columns are high,
  // low, tap and preset in that order. k must be a row that has attributes, 0 to 8 for an IO PLL.
  // The return type stays void because ASSERT_TRUE needs that.
  void set_counter(CDB_ATOM_NODE* p, int k, bool bypass, int high, int low, bool odd, int tap, int preset) {
    ASSERT_TRUE(cga()->set_bool_data(p, CUT_FFPLL_INFO::cga_iopll_bool_enums[k][0], bypass));
    ASSERT_TRUE(cga()->set_bool_data(p, CUT_FFPLL_INFO::cga_iopll_bool_enums[k][1], odd));
    ASSERT_TRUE(cga()->set_int_data(p, CUT_FFPLL_INFO::cga_iopll_int_enums[k][0], high));
    ASSERT_TRUE(cga()->set_int_data(p, CUT_FFPLL_INFO::cga_iopll_int_enums[k][1], low));
    ASSERT_TRUE(cga()->set_int_data(p, CUT_FFPLL_INFO::cga_iopll_int_enums[k][2], tap));
    ASSERT_TRUE(cga()->set_int_data(p, CUT_FFPLL_INFO::cga_iopll_int_enums[k][3], preset));
  }
  // Clears both bypass flags so that the divisions come from the sums: M is m_high + m_low and N
  // is n_high + n_low. With 6, 4, 1, 1 they are 10 and 2.
  void set_m_n(CDB_ATOM_NODE* p, int m_high, int m_low, int n_high, int n_low) {
    ASSERT_TRUE(cga()->set_bool_data(p, static_cast<CGA_BOOL_DATA_ENUM>(1047), false));
    ASSERT_TRUE(cga()->set_bool_data(p, static_cast<CGA_BOOL_DATA_ENUM>(1045), false));
    ASSERT_TRUE(cga()->set_int_data(p, static_cast<CGA_INT_DATA_ENUM>(549), m_high));
    ASSERT_TRUE(cga()->set_int_data(p, static_cast<CGA_INT_DATA_ENUM>(550), m_low));
    ASSERT_TRUE(cga()->set_int_data(p, static_cast<CGA_INT_DATA_ENUM>(547), n_high));
    ASSERT_TRUE(cga()->set_int_data(p, static_cast<CGA_INT_DATA_ENUM>(548), n_low));
  }
  // Shared by both makers, so an IO PLL and a CMU PLL of one test never get the same number; each
  // test starts again at 0.
  int m_n = 0;
};

TEST_F(FFPLL_TEST, IoPllCountersGiveExactDivisionsDutyCyclesAndPhases) {
  // The division is c = high + low, or 1 when bypassed. The duty cycle is (2 x high - odd) / (2 x
  // c), a cycle has 8 x c phase steps, and the phase is ((preset - 1) x 8 + tap) / steps. Row one:
  // c = 3 + 2 = 5, duty (6 - 1) / 10, 40 steps, phase (8 + 3) / 40. Bypassed rows ignore high, low
  // and odd and give 1/2. In the last row preset 0 puts the phase before zero: -8 / 32 = -1/4.
  const struct {
    bool bypass;
    int high, low;
    bool odd;
    int tap, preset;
    int c, num, den;
    unsigned steps;
    BIG_FRACTION phase;
  } rows[] = {
      {false, 3, 2, true, 3, 2, 5, 5, 10, 40, BIG_FRACTION(11, 40)},
      {false, 3, 2, false, 3, 2, 5, 6, 10, 40, BIG_FRACTION(11, 40)},
      {true, 7, 9, true, 0, 1, 1, 1, 2, 8, BIG_FRACTION(0)},
      {true, 7, 9, false, 5, 3, 1, 1, 2, 8, BIG_FRACTION(21, 8)},
      {false, 1, 1, false, 7, 1, 2, 2, 4, 16, BIG_FRACTION(7, 16)},
      {false, 4, 0, true, 0, 0, 4, 7, 8, 32, BIG_FRACTION(-1, 4)},
  };
  for (const auto& row : rows) {
    // A new atom for each row, so no setting of an earlier row can answer for a later one.
    CDB_ATOM_NODE* p = iopll();
    // Counter 8 is the last one with attributes, so a table row out of place at the end would show
    // here.
    set_counter(p, 8, row.bypass, row.high, row.low, row.odd, row.tap, row.preset);
    int c = 0, num = 0, den = 0;
    unsigned steps = 0;
    BIG_FRACTION phase;
    double duty = 0, phase_d = 0;
    // Fatal checks, since the comparisons below mean nothing if a query wrote no result.
    ASSERT_TRUE(CUT_FFPLL_INFO::get_pll_output_counter_c_divider(p, &c, 8));
    ASSERT_TRUE(CUT_FFPLL_INFO::get_pll_output_counter_duty_cycle(p, &num, &den, 8));
    ASSERT_TRUE(CUT_FFPLL_INFO::get_pll_output_counter_duty_cycle(p, &duty, 8));
    ASSERT_TRUE(CUT_FFPLL_INFO::get_pll_output_counter_phase_steps_per_cycle(p, &steps, 8));
    ASSERT_TRUE(CUT_FFPLL_INFO::get_pll_output_counter_phase_shift(p, phase, 8));
    ASSERT_TRUE(CUT_FFPLL_INFO::get_pll_output_counter_phase_shift(p, &phase_d, 8));
    EXPECT_EQ(c, row.c);
    EXPECT_EQ(num, row.num);
    EXPECT_EQ(den, row.den);
    // The cast comes before the division: 5 / 10 in integers would be 0.
    EXPECT_DOUBLE_EQ(duty, static_cast<double>(row.num) / row.den);
    EXPECT_EQ(steps, row.steps);
    EXPECT_EQ(phase, row.phase);
    EXPECT_DOUBLE_EQ(phase_d, row.phase.to_double());
  }
}

TEST_F(FFPLL_TEST, QueriesThatCannotAnswerWriteNothing) {
  CDB_ATOM_NODE* io = iopll();
  // Each of the nine counters is set, so a refusal at index 9 or 10 comes from the index and not
  // from a counter left unset.
  for (int k = 0; k < 9; ++k) set_counter(io, k, false, 2, 1, false, 1, 1);
  CDB_ATOM_NODE* zero = iopll();
  // High and low of 0 without bypass give a division of 0. That can still be reported, as can the
  // duty cycle as a pair of integers, but a phase or a ratio would divide by it.
  set_counter(zero, 0, false, 0, 0, false, 1, 1);
  CDB_ATOM_NODE* huge = iopll();
  // The division of 3 and its 24 steps are fine; only (preset - 1) x 8 + tap leaves the 32-bit
  // range, so the phase alone is refused.
  set_counter(huge, 0, false, 2, 1, false, 1, INT32_MIN);
  CDB_ATOM_NODE* unset = iopll();
  CDB_ATOM_NODE* f = cmu();
  // A CMU counter holds its division in one integer, and there are four of them, so index 4 is the
  // first one past the end.
  for (int k = 0; k < 4; ++k) ASSERT_TRUE(cga()->set_int_data(f, CUT_FFPLL_INFO::cga_cmu_fpll_int_enums[k][0], 3));
  CDB_ATOM_NODE* reg = m_b.ff("r");
  const struct {
    const char* what;
    CDB_ATOM_NODE* atom;
    int index;
    bool c, duty, steps, phase;
  } rows[] = {
      {"last IO PLL counter", io, 8, true, true, true, true},
      {"IO PLL row without attributes", io, 9, false, false, false, false},
      {"IO PLL past the tables", io, 10, false, false, false, false},
      {"IO PLL negative", io, -1, false, false, false, false},
      {"IO PLL zero division", zero, 0, true, true, false, false},
      {"IO PLL step count beyond 32 bits", huge, 0, true, true, true, false},
      {"IO PLL nothing set", unset, 0, false, false, false, false},
      {"CMU counter 3, no phase settings", f, 3, true, true, true, false},
      {"CMU past its counters", f, 4, false, false, false, false},
      {"CMU negative", f, -1, false, false, false, false},
      {"not a fractional PLL", reg, 0, false, false, false, false},
      {"null atom", nullptr, 0, false, false, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Start values that differ from the results of these rows, so a query that writes before it
    // answers false is caught.
    int c = -7, num = -7, den = -7;
    unsigned steps = 77;
    double duty = -7, phase_d = -7;
    BIG_FRACTION phase(-7);
    EXPECT_EQ(CUT_FFPLL_INFO::get_pll_output_counter_c_divider(row.atom, &c, row.index), row.c);
    EXPECT_EQ(CUT_FFPLL_INFO::get_pll_output_counter_duty_cycle(row.atom, &num, &den, row.index), row.duty);
    // The floating-point form needs a denominator other than 0. The zero-division row answers the
    // integer form and refuses this one, and its step count is false for the same reason.
    EXPECT_EQ(CUT_FFPLL_INFO::get_pll_output_counter_duty_cycle(row.atom, &duty, row.index), row.duty && row.steps);
    EXPECT_EQ(CUT_FFPLL_INFO::get_pll_output_counter_phase_steps_per_cycle(row.atom, &steps, row.index), row.steps);
    EXPECT_EQ(CUT_FFPLL_INFO::get_pll_output_counter_phase_shift(row.atom, phase, row.index), row.phase);
    EXPECT_EQ(CUT_FFPLL_INFO::get_pll_output_counter_phase_shift(row.atom, &phase_d, row.index), row.phase);
    // Outputs are compared only where the query answered false; the values of successful queries
    // are covered by the test above.
    if (!row.c) {
      EXPECT_EQ(c, -7);
    }
    if (!row.duty) {
      EXPECT_EQ(num, -7);
    }
    if (!row.duty) {
      EXPECT_EQ(den, -7);
    }
    if (!(row.duty && row.steps)) {
      EXPECT_EQ(duty, -7);
    }
    if (!row.steps) {
      EXPECT_EQ(steps, 77u);
    }
    if (!row.phase) {
      EXPECT_EQ(phase, BIG_FRACTION(-7));
    }
    if (!row.phase) {
      EXPECT_EQ(phase_d, -7);
    }
  }
}

TEST_F(FFPLL_TEST, DividersAndReferenceRanges) {
  CDB_ATOM_NODE* io = iopll();
  set_m_n(io, 6, 4, 1, 1);  // M 10, N 2
  CDB_ATOM_NODE* bypassed = iopll();
  // Only the bypass flags are set here. Both divisions must then read as 1 although the high and
  // low attributes are missing.
  ASSERT_TRUE(cga()->set_bool_data(bypassed, static_cast<CGA_BOOL_DATA_ENUM>(1047), true));
  ASSERT_TRUE(cga()->set_bool_data(bypassed, static_cast<CGA_BOOL_DATA_ENUM>(1045), true));
  CDB_ATOM_NODE* zero_m = iopll();
  set_m_n(zero_m, 0, 0, 1, 1);
  CDB_ATOM_NODE* f = cmu();
  ASSERT_TRUE(cga()->set_int_data(f, static_cast<CGA_INT_DATA_ENUM>(625), 40));
  int m = -1, n = -1;
  EXPECT_TRUE(CUT_FFPLL_INFO::get_fractional_pll_m_divider(io, &m));
  EXPECT_TRUE(CUT_FFPLL_INFO::get_fractional_pll_n_divider(io, &n));
  EXPECT_EQ(m, 10);
  EXPECT_EQ(n, 2);
  EXPECT_TRUE(CUT_FFPLL_INFO::get_fractional_pll_m_divider(bypassed, &m));
  EXPECT_TRUE(CUT_FFPLL_INFO::get_fractional_pll_n_divider(bypassed, &n));
  EXPECT_EQ(m, 1);
  EXPECT_EQ(n, 1);
  EXPECT_TRUE(CUT_FFPLL_INFO::get_fractional_pll_m_divider(f, &m));
  EXPECT_EQ(m, 40);
  // Put back to -1, because the bypassed PLL has just written 1 into it.
  n = -1;
  EXPECT_FALSE(CUT_FFPLL_INFO::get_fractional_pll_n_divider(f, &n));  // no N division: no range either
  EXPECT_EQ(n, -1);
  // Within limits: max = min(fpfd x N, fvco x N / M), min = max(fvco x N / M, fpfd x N), in Hz.
  double hz = -1;
  // The VCO side gives 1600 x 2 / 10 = 320 MHz and the phase detector side 325 x 2 = 650 MHz, so
  // the VCO decides. With 100 in place of 325 the other side gives 200 MHz and decides.
  EXPECT_TRUE(CUT_FFPLL_INFO::get_fractional_pll_max_fref_within_limits(io, &hz, 1600, 325, 0));
  EXPECT_DOUBLE_EQ(hz, 320e6);
  EXPECT_TRUE(CUT_FFPLL_INFO::get_fractional_pll_max_fref_within_limits(io, &hz, 1600, 100, 0));
  EXPECT_DOUBLE_EQ(hz, 200e6);
  // For the minimum the larger side wins: 600 x 2 / 10 = 120 MHz against 10 x 2 = 20 MHz, then
  // against 70 x 2 = 140 MHz.
  EXPECT_TRUE(CUT_FFPLL_INFO::get_fractional_pll_min_fref_within_limits(io, &hz, 600, 10, 0));
  EXPECT_DOUBLE_EQ(hz, 120e6);
  EXPECT_TRUE(CUT_FFPLL_INFO::get_fractional_pll_min_fref_within_limits(io, &hz, 600, 70, 0));
  EXPECT_DOUBLE_EQ(hz, 140e6);
  // The largest N a sum of 32 bits gives, with the largest limits: products of 84 bits, exact.
  CDB_ATOM_NODE* wide = iopll();
  set_m_n(wide, 2, 1, 2147483646, 1);  // M 3, N 2147483647
  EXPECT_TRUE(CUT_FFPLL_INFO::get_fractional_pll_max_fref_within_limits(wide, &hz, 2147483647, 2147483647, 0));
  EXPECT_DOUBLE_EQ(hz, 2147483647e6 * 2147483647.0 / 3);
  EXPECT_TRUE(CUT_FFPLL_INFO::get_fractional_pll_max_fref_within_limits(wide, &hz, 2147483647, 1, 0));
  EXPECT_DOUBLE_EQ(hz, 1e6 * 2147483647.0);
  // With negative limits the order turns round: a third of the product is now the larger value, so
  // the VCO side is the maximum of the two.
  EXPECT_TRUE(CUT_FFPLL_INFO::get_fractional_pll_min_fref_within_limits(wide, &hz, -2147483646, -2147483646, 0));
  EXPECT_DOUBLE_EQ(hz, -2147483646e6 * 2147483647.0 / 3);
  EXPECT_TRUE(CUT_FFPLL_INFO::get_fractional_pll_min_fref_within_limits(wide, &hz, 2147483647, 2147483647, 0));
  EXPECT_DOUBLE_EQ(hz, 2147483647e6 * 2147483647.0);
  // The successful queries above left a value in hz, so it is reset before the refusals: M is 0 in
  // one, and the CMU PLL has no N in the other.
  hz = -1;
  EXPECT_FALSE(CUT_FFPLL_INFO::get_fractional_pll_max_fref_within_limits(zero_m, &hz, 1600, 325, 0));
  EXPECT_FALSE(CUT_FFPLL_INFO::get_fractional_pll_min_fref_within_limits(f, &hz, 600, 10, 0));
  EXPECT_EQ(hz, -1);
  // The illegal-delay marker is a caller's mistake and raises an internal error instead of
  // answering false. The expected text is the failed condition itself, so renaming the parameter
  // changes it.
  EXPECT_EQ(internal_error_text([&] {
              CUT_FFPLL_INFO::get_fractional_pll_max_fref_within_limits(io, &hz, CDB_ILLEGAL_TSM_DELAY, 10, 0);
            }),
            "max_fvco_in_mhz != CDB_ILLEGAL_TSM_DELAY");
  EXPECT_EQ(internal_error_text([&] {
              CUT_FFPLL_INFO::get_fractional_pll_min_fref_within_limits(io, &hz, 600, CDB_ILLEGAL_TSM_DELAY, 0);
            }),
            "min_integer_fpfd_in_mhz != CDB_ILLEGAL_TSM_DELAY");
  // From the current device's limits: without a device nothing is written.
  {
    // Default-constructed, it makes no device current. The braces end that before the typical part
    // is made current below.
    platform::SCOPED_CURRENT_DEVICE none;
    hz = -1;
    EXPECT_FALSE(CUT_FFPLL_INFO::get_fractional_pll_max_fref(io, &hz));
    EXPECT_FALSE(CUT_FFPLL_INFO::get_fractional_pll_min_fref(io, &hz));
    EXPECT_EQ(hz, -1);
  }
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_DRAVON));
  PLL_VELMORAV_DEVICE_SETTINGS settings;
  ASSERT_TRUE(KVT_DEVICE_UTILITY::get_device_settings(&settings));
  // The kind is set by hand after the settings are read from the device, and before the limits are
  // looked up with them.
  settings.m_pll_kind = PLL_DEVICE_KIND_IOPLL;
  PLL_VELMORAV_DEVICE_LIMITS limits;
  ASSERT_EQ(pll_get_device_limits(settings, &limits), 1);
  double expected = 0;
  // The expected value comes from the explicit-limit query fed with the device's own limits, so
  // the test follows the device tables and pins no frequency. The maximum takes both upper limits,
  // the minimum both lower ones.
  ASSERT_TRUE(CUT_FFPLL_INFO::get_fractional_pll_max_fref_within_limits(io, &expected, limits.get_vco_max_mhz(),
                                                                        limits.get_integer_pfd_max_mhz(), 0));
  EXPECT_TRUE(CUT_FFPLL_INFO::get_fractional_pll_max_fref(io, &hz));
  EXPECT_DOUBLE_EQ(hz, expected);
  ASSERT_TRUE(CUT_FFPLL_INFO::get_fractional_pll_min_fref_within_limits(io, &expected, limits.get_vco_min_mhz(),
                                                                        limits.get_integer_pfd_min_mhz(), 0));
  EXPECT_TRUE(CUT_FFPLL_INFO::get_fractional_pll_min_fref(io, &hz));
  EXPECT_DOUBLE_EQ(hz, expected);
  hz = -1;
  // Even with a device current, a PLL without an N division has no range.
  EXPECT_FALSE(CUT_FFPLL_INFO::get_fractional_pll_max_fref(f, &hz));
  EXPECT_EQ(hz, -1);
}

}  // namespace
}  // namespace cut_pll_test
