// PLL records at the limits of their 32-bit items, read from the regression netlists
// tests/data/netlists/pll_limit_*.json: the counter queries, the output divisions, periods and
// phases, and the PLL computation's checks answer every record that loads, exactly, or post a user
// error that names the atom and the value.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cut_pll_computation_util.h"
#include "cut_pll_util.h"
#include "platform/device/dev_enums.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cga_interface.h"
#include "tests/support/internal_errors.h"
#include "tests/support/test_files.h"

namespace {

using PLL = CUT_PLL_UTIL;

std::string number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The counter queries of the real record for each counter: "C0 total high low mode".
std::string counters(const CDB_ATOM_NODE* pll, const std::vector<int>& list) {
  const CDB_ATOM_PLL_INTERNAL_PARAMETERS& ip = PLL::get_real_internal_parameters(pll);
  std::string text;
  for (const int c : list) {
    text += std::string(cdb_pll_counter_name(c)) + " " + std::to_string(PLL::get_counter_total_count(ip, c)) +
            " " + std::to_string(PLL::get_counter_high(ip, c)) + " " +
            std::to_string(PLL::get_counter_low(ip, c)) + " " + std::to_string(PLL::get_counter_mode(ip, c)) +
            "\n";
  }
  return text;
}

// The queries of one clk output: division, period, phase counts, phase in ps, degrees and periods.
std::string output(const CDB_ATOM_NODE* pll, unsigned short index) {
  int fine = 0;
  int coarse = 0;
  PLL::get_real_output_clock_phase_shift_settings(pll, DB_CLOCK_OUT, index, &fine, &coarse);
  BIG_FRACTION phase;
  const bool has_phase = PLL::get_pll_output_counter_phase_shift(pll, DB_CLOCK_OUT, index, phase);
  return "clk" + std::to_string(index) + " division " +
         std::to_string(PLL::get_output_counter_division(pll, DB_CLOCK_OUT, index)) + " period " +
         std::to_string(PLL::get_real_output_clock_period(pll, DB_CLOCK_OUT, index, CDB_ILLEGAL_TSM_DELAY)) +
         " counts " + std::to_string(fine) + " " + std::to_string(coarse) + " shift " +
         std::to_string(
             PLL::get_real_output_clock_phase_shift(pll, DB_CLOCK_OUT, index, CDB_ILLEGAL_TSM_DELAY)) +
         " degrees " + number(PLL::get_real_output_clock_phase_shift_in_degrees(pll, DB_CLOCK_OUT, index)) +
         " phase " + (has_phase ? phase.to_string() : "none") + "\n";
}

const char* text_of(bool b) {
  return b ? "true" : "false";
}

// The computation on the PLL: the checks of its real internal parameters, whether it can be
// configured as a FAST PLL (the whole calculation with the checks of what it achieves, on the atom
// as it is), its real parameters, then its real external parameters with the checks that follow
// them (clk[0]'s as "multiply / divide, phase ps, duty %").
std::string computation(CDB_ATOM_NODE* pll) {
  CUT_PLL_COMPUTATION_UTIL computation(DEV_FAMILY_DRAVON);
  std::string text = std::string("checked ") + text_of(computation.check_real_internal_parameters(pll));
  text += std::string(" configured ") + text_of(computation.can_be_configured_as(pll, CDB_PLL_TYPE_FAST));
  text += std::string(" real ") + text_of(computation.calculate_real_parameters(pll, nullptr, false));
  const bool external = computation.calculate_real_external_parameters(pll);
  text += std::string(" external ") + text_of(external);
  if (external) {
    const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& ep = PLL::get_real_external_parameters(pll);
    text += " clk0 " + std::to_string(ep.get_clk_multiply_by(DB_CLOCK_OUT, 0)) + " / " +
            std::to_string(ep.get_clk_divide_by(DB_CLOCK_OUT, 0)) + ", " +
            std::to_string(ep.get_clk_phase_shift(DB_CLOCK_OUT, 0)) + " ps, " +
            std::to_string(ep.get_clk_duty_cycle(DB_CLOCK_OUT, 0)) + " %";
  }
  return text + "\n";
}

struct ROW {
  const char* file;  // tests/data/netlists/pll_limit_<file>.json
  std::vector<int> counters;
  std::string answers;              // counters, then clk[0] and clk[1], then the loop divider
  std::string computed;             // the computation's line
  std::vector<std::string> errors;  // a part of each user error, in order
};

// The user error naming the PLL: "Atom "p" of type ... cannot be handled: <why>".
[[maybe_unused]] std::string atom_error(const std::string& why) {
  return "Atom \"p\" of type \"CDB_ATOM_VELMORAV_PLL_ENUM\" cannot be handled: " + why;
}
// A range check's error on the PLL.
[[maybe_unused]] std::string range_error(const std::string& name, const std::string& value,
                                         const std::string& lo, const std::string& hi) {
  return "PLL \"p\" has parameter " + name + " with illegal value " + value + " -- value must be between " +
         lo + " and " + hi;
}

const int C0 = CDB_PLL_COUNTER_TYPE_C0;
const int C1 = CDB_PLL_COUNTER_TYPE_C1;
const int M = CDB_PLL_COUNTER_TYPE_M;
const int N = CDB_PLL_COUNTER_TYPE_N;

TEST(CutPllLimits, RecordsAtTheirLimitsAreAnsweredOrNamed) {
  const platform::CGA_SCOPED_FAMILY family{DEV_FAMILY_DRAVON};
  // Around each item the records are ordinary: a FAST PLL, M 12 (initial count 1), N 2, loop presets
  // the tables list, C0 3 + 2 (odd) on clk[0], C1 2 + 2 (even) on clk[1] cascading from C0, input
  // 10000 ps; the user's internal record the same (advanced) unless a row says otherwise. The
  // answers follow the formulas: total = high + low (M, N: the count, halves T - T / 2 and T / 2),
  // D = the product of the cascade's totals, period = P x N x D / M (no period, -2147483647, beyond
  // 32 bits), fine = ph - ph(M), coarse = initial - initial(M), degrees = (45 fine + 360 coarse) / D,
  // phase = (fine / 8 + coarse) / D; the computation takes M's initial count as at least 1 and stores
  // a phase shift as the output's period times its phase, in ps. The range checks name the item, its value and the table's range
  // (FAST: high and low 1 .. 32, initial 1 .. 64, taps 0 .. 7, M 1 .. 64, N 1 .. 4, delays 0 .. 3000).
  const ROW rows[] = {
      // One counter at its largest high count: high + low needs 33 bits; clk[1] cascades from it.
      {"counter_high_max",
       {C0},
       "C0 2147483648 2147483647 1 1\n"
       "clk0 division 2147483648 period -2147483647 counts 0 0 shift 0 degrees 0 phase 0\n"
       "clk1 division 8589934592 period -2147483647 counts 0 0 shift 0 degrees 0 phase 0\n"
       "loop divider 12\n",
       "checked false configured false real false external false\n",
       {range_error("c0_high", "2147483647", "1", "32"), range_error("c0_high", "2147483647", "1", "32"),
        atom_error("its counter settings give clkout[1] a ratio of 3/4294967296, beyond 32 bits, which its "
                   "external parameters cannot hold; none follow from them")}},
      // The smallest high count with low -1.
      {"counter_high_min",
       {C0},
       "C0 -2147483649 -2147483648 -1 1\n"
       "clk0 division -2147483649 period -2147483647 counts 0 0 shift 0 degrees -0 phase 0\n"
       "clk1 division -8589934596 period -2147483647 counts 0 0 shift 0 degrees -0 phase 0\n"
       "loop divider 12\n",
       "checked false configured false real false external true clk0 0 / 0, 0 ps, 50 %\n",
       {range_error("c0_high", "-2147483648", "1", "32"), range_error("c0_low", "-1", "1", "32"),
        range_error("c0_high", "-2147483648", "1", "32"), range_error("c0_low", "-1", "1", "32")}},
      // Both counts at their largest: the ratio of clk[0] just fits 32 bits, that of clk[1] does not.
      {"counter_sum_max",
       {C0},
       "C0 4294967294 2147483647 2147483647 1\n"
       "clk0 division 4294967294 period -2147483647 counts 0 0 shift 0 degrees 0 phase 0\n"
       "clk1 division 17179869176 period -2147483647 counts 0 0 shift 0 degrees 0 phase 0\n"
       "loop divider 12\n",
       "checked false configured false real false external false\n",
       {range_error("c0_high", "2147483647", "1", "32"), range_error("c0_low", "2147483647", "1", "32"),
        range_error("c0_high", "2147483647", "1", "32"), range_error("c0_low", "2147483647", "1", "32"),
        atom_error("its counter settings give clkout[1] a ratio of 3/8589934588, beyond 32 bits, which its "
                   "external parameters cannot hold; none follow from them")}},
      // Both counts at their smallest (an even counter).
      {"counter_sum_min",
       {C0},
       "C0 -4294967296 -2147483648 -2147483648 2\n"
       "clk0 division -4294967296 period -2147483647 counts 0 0 shift 0 degrees -0 phase 0\n"
       "clk1 division -17179869184 period -2147483647 counts 0 0 shift 0 degrees -0 phase 0\n"
       "loop divider 12\n",
       "checked false configured false real false external true clk0 0 / 0, 0 ps, 50 %\n",
       {range_error("c0_high", "-2147483648", "1", "32"), range_error("c0_low", "-2147483648", "1", "32"),
        range_error("c0_high", "-2147483648", "1", "32"), range_error("c0_low", "-2147483648", "1", "32")}},
      // Two counters of 2^32 - 2 each in a cascade: clk[1] divides by more than 64 bits hold.
      {"counter_cascade",
       {C0, C1},
       "C0 4294967294 2147483647 2147483647 1\n"
       "C1 4294967294 2147483647 2147483647 2\n"
       "clk0 division 4294967294 period -2147483647 counts 0 0 shift 0 degrees 0 phase 0\n"
       "clk1 division 0 period -2147483647 counts 0 0 shift 0 degrees 0 phase none\n"
       "loop divider 12\n",
       "checked false configured false real false external false\n",
       {atom_error("the counters of its output clkout[1] divide by more than 64 bits hold; the output has no "
                   "period"),
        atom_error("the counters of its output clkout[1] divide by more than 64 bits hold; the output has no "
                   "period"),
        atom_error("the counters of its output clkout[1] divide by more than 64 bits hold; the output has no "
                   "period"),
        atom_error("the counters of its output clkout[1] divide by more than 64 bits hold; the output has no "
                   "period"),
        range_error("c0_high", "2147483647", "1", "32"), range_error("c0_low", "2147483647", "1", "32"),
        range_error("c1_high", "2147483647", "1", "32"), range_error("c1_low", "2147483647", "1", "32"),
        range_error("c0_high", "2147483647", "1", "32"), range_error("c0_low", "2147483647", "1", "32"),
        range_error("c1_high", "2147483647", "1", "32"), range_error("c1_low", "2147483647", "1", "32"),
        atom_error("its counter settings give clkout[1] a division beyond 64 bits, which its external "
                   "parameters cannot hold; none follow from them")}},
      // M, N and the VCO post-scale at their largest: the loop divider needs 62 bits.
      {"m_n_max",
       {M, N},
       "M 2147483647 1073741824 1073741823 1\n"
       "N 2147483647 1073741824 1073741823 1\n"
       "clk0 division 5 period 50000 counts 0 0 shift 0 degrees 0 phase 0\n"
       "clk1 division 20 period 200000 counts 0 0 shift 0 degrees 0 phase 0\n"
       "loop divider -1\n",
       "checked false configured false real false external true clk0 1 / 5, 0 ps, 60 %\n",
       {atom_error("its loop divider 4611686014132420609 (VCO post-scale 2147483647 times M 2147483647) does "
                   "not fit 32 bits; it is taken as -1"),
        range_error("m", "2147483647", "1", "64"), range_error("n", "2147483647", "1", "4"),
        "PLL \"p\" has parameter vco_post_scale with illegal value 2147483647 -- only value 1 is legal",
        range_error("m", "2147483647", "1", "64"), range_error("n", "2147483647", "1", "4"),
        "PLL \"p\" has parameter vco_post_scale with illegal value 2147483647 -- only value 1 is legal"}},
      // M, N and the VCO post-scale at their smallest; not advanced (M below 1), so the counters are solved.
      {"m_n_min",
       {M, N},
       "M -2147483648 0 0 2\n"
       "N -2147483648 0 0 2\n"
       "clk0 division 5 period 50000 counts 0 0 shift 0 degrees 0 phase 0\n"
       "clk1 division 20 period 200000 counts 0 0 shift 0 degrees 0 phase 0\n"
       "loop divider -1\n",
       "checked false configured true real true external true clk0 1 / 1, 0 ps, 50 %\n",
       {atom_error("its loop divider 4611686018427387904 (VCO post-scale -2147483648 times M -2147483648) "
                   "does not fit 32 bits; it is taken as -1"),
        range_error("m", "-2147483648", "1", "64"), range_error("n", "-2147483648", "1", "4"),
        "PLL \"p\" has parameter vco_post_scale with illegal value -2147483648 -- only value 1 is legal"}},
      // Spread spectrum and the DPA divider at their largest: the spread period needs more than 32 bits.
      {"m_n_spread",
       {M, N},
       "M 12 6 6 2\n"
       "N 2 1 1 2\n"
       "clk0 division 5 period 8333 counts 0 0 shift 0 degrees 0 phase 0\n"
       "clk1 division 20 period 33333 counts 0 0 shift 0 degrees 0 phase 0\n"
       "loop divider 12\n",
       "checked true configured false real false external false\n",
       {atom_error("its counter settings give a spread period of 4294967294 PFD periods, beyond 32 bits, "
                   "which its external parameters cannot hold; none follow from them"),
        atom_error("it holds no CGA_INT_MIN_LOCK_PERIOD; it is taken as 0"),
        atom_error("it holds no CGA_INT_MAX_LOCK_PERIOD; it is taken as 0"),
        atom_error("its counter settings give a spread period of 4294967294 PFD periods, beyond 32 bits, "
                   "which its external parameters cannot hold; none follow from them"),
        atom_error("its counter settings give a spread period of 4294967294 PFD periods, beyond 32 bits, "
                   "which its external parameters cannot hold; none follow from them")}},
      // The user's clk[0] at the largest values (not advanced: the counters are solved for them).
      {"outputs_max",
       {},
       "clk0 division 5 period 8333 counts 0 0 shift 0 degrees 0 phase 0\n"
       "clk1 division 20 period 33333 counts 0 0 shift 0 degrees 0 phase 0\n"
       "loop divider 12\n",
       "checked true configured true real true external true clk0 1 / 1, 3750 ps, 50 %\n",
       {}},
      // The user's clk[0] at the smallest values: no ratio to solve for.
      {"outputs_min",
       {},
       "clk0 division 5 period 8333 counts 0 0 shift 0 degrees 0 phase 0\n"
       "clk1 division 20 period 33333 counts 0 0 shift 0 degrees 0 phase 0\n"
       "loop divider 12\n",
       "checked true configured false real false external true clk0 6 / 5, 0 ps, 60 %\n",
       {"PLL \"p\" cannot be implemented: its output clocks ask for no realisable ratio"}},
      // Phase items: C0's initial count and tap at their largest, M's at their smallest.
      {"phase_max",
       {C0, M},
       "C0 5 3 2 1\n"
       "M 12 6 6 2\n"
       "clk0 division 5 period 8333 counts 2147483647 2147483647 shift -2147483647 degrees 347892350895 "
       "phase 7730941131/8\n"
       "clk1 division 20 period 33333 counts 2147483647 2147483647 shift -2147483647 degrees 43486543890 "
       "phase 483183821/4\n"
       "loop divider 12\n",
       "checked false configured false real false external false\n",
       {atom_error("the phase counts of its output clkout[0] (fine 4294967295, coarse 4294967295) do not fit "
                   "32 bits; they are taken as 2147483647 and 2147483647"),
        atom_error("the phase counts of its output clkout[1] (fine 2147483648, coarse 2147483649) do not fit "
                   "32 bits; they are taken as 2147483647 and 2147483647"),
        range_error("m_initial", "-2147483648", "1", "64"), range_error("m_ph", "-2147483648", "0", "7"),
        range_error("c0_initial", "2147483647", "1", "64"), range_error("c0_ph", "2147483647", "0", "7"),
        range_error("m_initial", "-2147483648", "1", "64"), range_error("m_ph", "-2147483648", "0", "7"),
        range_error("c0_initial", "2147483647", "1", "64"), range_error("c0_ph", "2147483647", "0", "7"),
        atom_error("its counter settings give clkout[0] a phase shift of 4.47392e+12 ps, which its external "
                   "parameters cannot hold; none follow from them")}},
      // The phase items the other way round.
      {"phase_min",
       {C0, M},
       "C0 5 3 2 1\n"
       "M 12 6 6 2\n"
       "clk0 division 5 period 8333 counts -2147483648 -2147483648 shift -2147483647 degrees -347892350895 "
       "phase -7730941131/8\n"
       "clk1 division 20 period 33333 counts -2147483647 -2147483646 shift -2147483647 degrees "
       "-43486543833.75 phase -3865470563/32\n"
       "loop divider 12\n",
       "checked false configured false real false external false\n",
       {atom_error("the phase counts of its output clkout[0] (fine -4294967295, coarse -4294967295) do not "
                   "fit 32 bits; they are taken as -2147483648 and -2147483648"),
        range_error("m_initial", "2147483647", "1", "64"), range_error("m_ph", "2147483647", "0", "7"),
        range_error("c0_initial", "-2147483648", "1", "64"), range_error("c0_ph", "-2147483648", "0", "7"),
        range_error("m_initial", "2147483647", "1", "64"), range_error("m_ph", "2147483647", "0", "7"),
        range_error("c0_initial", "-2147483648", "1", "64"), range_error("c0_ph", "-2147483648", "0", "7"),
        atom_error("its counter settings give clkout[0] a phase shift of -8.05306e+12 ps, which its external "
                   "parameters cannot hold; none follow from them")}},
      // The counters' and the outputs' time delays at their limits.
      {"delays",
       {C0, M, N},
       "C0 5 3 2 1\n"
       "M 12 6 6 2\n"
       "N 2 1 1 2\n"
       "clk0 division 5 period 8333 counts 0 0 shift 0 degrees 0 phase 0\n"
       "clk1 division 20 period 33333 counts 0 0 shift 0 degrees 0 phase 0\n"
       "loop divider 12\n",
       "checked false configured false real false external true clk0 6 / 5, 0 ps, 60 %\n",
       {range_error("m_time_delay", "-2147483648", "0", "3000"),
        range_error("n_time_delay", "2147483647", "0", "3000"),
        "PLL \"p\" uses counter C0, which has no time delay parameter -- its setting cannot be checked",
        range_error("m_time_delay", "-2147483648", "0", "3000"),
        range_error("n_time_delay", "2147483647", "0", "3000"),
        "PLL \"p\" uses counter C0, which has no time delay parameter -- its setting cannot be checked"}},
      // The loop presets and the external scalars at their limits: the bandwidth needs more than 32 bits.
      {"loop_and_scalars",
       {},
       "clk0 division 5 period 8333 counts 0 0 shift 0 degrees 0 phase 0\n"
       "clk1 division 20 period 33333 counts 0 0 shift 0 degrees 0 phase 0\n"
       "loop divider 12\n",
       "checked false configured false real false external false\n",
       {"Primitive VELMORAV_PLL \"p\" has parameter charge_pump_current with illegal value 2147483647 -- "
        "value must be one of the 4 legal values",
        "Primitive VELMORAV_PLL \"p\" has parameter loop_filter_r with illegal value 2147483.647000 -- value "
        "must be one of the 3 legal values",
        "Primitive VELMORAV_PLL \"p\" has parameter loop_filter_c with illegal value 2147483647 -- value "
        "must be one of the 2 legal values",
        "Primitive VELMORAV_PLL \"p\" has parameter charge_pump_current with illegal value 2147483647 -- "
        "value must be one of the 4 legal values",
        "Primitive VELMORAV_PLL \"p\" has parameter loop_filter_r with illegal value 2147483.647000 -- value "
        "must be one of the 3 legal values",
        "Primitive VELMORAV_PLL \"p\" has parameter loop_filter_c with illegal value 2147483647 -- value "
        "must be one of the 2 legal values",
        atom_error("its counter settings give a bandwidth of 4.89315e+16 Hz, which its external parameters "
                   "cannot hold; none follow from them")}},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.file);
    const std::string path =
        platform::test::source_root() + "/tests/data/netlists/pll_limit_" + row.file + ".json";
    std::unique_ptr<CDB_ATOM_NETLIST> netlist;
    std::string error;
    ASSERT_TRUE(platform::cdb_read_netlist_file(path, &netlist, &error)) << error;
    CDB_ATOM_NODE* pll = netlist->find_atom_by_path("p");
    ASSERT_NE(pll, nullptr);
    platform::MSG_CAPTURE capture;
    std::string answers;
    std::string computed;
    EXPECT_EQ(platform::test::internal_error_text([&] {
                answers =
                    counters(pll, row.counters) + output(pll, 0) + output(pll, 1) + "loop divider " +
                    std::to_string(PLL::get_loop_divider(pll, &PLL::get_real_internal_parameters(pll))) +
                    "\n";
                computed = computation(pll);
              }),
              "");
    EXPECT_EQ(answers, row.answers);
    EXPECT_EQ(computed, row.computed);
    const std::vector<std::string> errors = capture.texts(MSG_TYPE_ERROR);
    std::string all;
    for (const std::string& e : errors) all += e + "\n";
    EXPECT_EQ(errors.size(), row.errors.size()) << all;
    for (size_t i = 0; i < errors.size() && i < row.errors.size(); ++i) {
      EXPECT_NE(errors[i].find(row.errors[i]), std::string::npos) << errors[i];
    }
  }
}

}  // namespace
