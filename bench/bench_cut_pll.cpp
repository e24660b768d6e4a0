// PLL benchmarks: a three-output configuration solved by the calculator (target: under 1 ms), a
// request without an answer against the walk over every (N, post-scale, M) the search replaces, and
// a cached configuration look-up of the PLL
// computation with its heap allocations per look-up (target: none). Links atomkit.
#include <benchmark/benchmark.h>

#include <memory>

#include "atomkit/pll/cut_pll_computation_impl.h"
#include "bench/bench_alloc_count.h"
#include "cut_pll_computation_util.h"
#include "cut_pll_util.h"
#include "platform/device/dev_data_index.h"
#include "platform/netlist/cga_interface.h"

KORVAN_BENCH_COUNT_ALLOCATIONS()

namespace {

const PLLC_PLL_INFO& dravon_enhanced() {
  static const PLLC_PLL_MANAGER* manager = [] {
    auto* made = new PLLC_PLL_MANAGER();
    if (!made->read(platform::dev_data_dir().c_str())) std::abort();
    return made;
  }();
  static PLLC_PLL_INFO info = [] {
    PLLC_PLL_QUERY query;
    query.m_type = 0;
    query.m_family = "Dravon";
    PLLC_PLL_INFO made;
    if (!manager->init_pll_info(&made, query, true)) std::abort();
    return made;
  }();
  return info;
}

// 100 MHz in; 125 MHz, 62.5 MHz with a quarter period of phase, and 250 MHz out.
const PLLC_PLL_REQUEST k_three_outputs{10000, {{5, 4, 0}, {5, 8, 4000}, {5, 2, 0}}};

void BM_PllSolveThreeOutputs(benchmark::State& state) {
  const PLLC_PLL_INFO& info = dravon_enhanced();
  PLLC_PLL pll(0, 0);
  for (auto _ : state) {
    const PLLC_SOLVE_RESULT result = pllc_solve(info, k_three_outputs, &pll);
    benchmark::DoNotOptimize(result);
    if (result != PLLC_SOLVE_RESULT::OK) state.SkipWithError("no solution");
  }
  state.counters["M"] = pll.m_m;
  state.counters["N"] = pll.m_n;
}
BENCHMARK(BM_PllSolveThreeOutputs)->Unit(benchmark::kMicrosecond);

// A request no counters meet (100 MHz x 3/7 beside the first two): the whole search runs.
const PLLC_PLL_REQUEST k_infeasible{10000, {{5, 4, 0}, {5, 8, 4000}, {3, 7, 0}}};

void BM_PllSolveNoSolution(benchmark::State& state) {
  const PLLC_PLL_INFO& info = dravon_enhanced();
  PLLC_PLL pll(0, 0);
  for (auto _ : state) {
    const PLLC_SOLVE_RESULT result = pllc_solve(info, k_infeasible, &pll);
    benchmark::DoNotOptimize(result);
    if (result != PLLC_SOLVE_RESULT::NO_SOLUTION) state.SkipWithError("a solution");
  }
}
BENCHMARK(BM_PllSolveNoSolution)->Unit(benchmark::kMicrosecond);

// The infeasible question answered by trying every N, post-scale and M in the same order.
void BM_PllWalkEveryCounterThreeOutputs(benchmark::State& state) {
  const PLLC_PLL_INFO& info = dravon_enhanced();
  const PLLC_PLL_BASIC_INFO& b = *info.get_basic_info();
  const PLLC_PLL_TIMING_INFO& t = info.get_timing_info();
  for (auto _ : state) {
    int found = 0;
    const std::int64_t p = k_infeasible.m_input_period_ps;
    for (int pass = 0; pass < 2 && found == 0; ++pass) {
      for (int n = 1; n <= b.get_n_counter_max() && found == 0; ++n) {
        if (p * n < t.get_pfd_min_period() || p * n > t.get_pfd_max_period()) continue;
        for (int k = 1; k <= b.get_vco_post_scale_counter_max() && found == 0; ++k) {
          for (int m = b.get_m_counter_min(); m <= b.get_m_counter_max(); ++m) {
            const bool preferred = m >= b.get_m_counter_preferred_min() && m <= b.get_m_counter_preferred_max();
            if (preferred != (pass == 0)) continue;
            const std::int64_t vco_n = p * n;  // VCO period x M x K
            if (vco_n < static_cast<std::int64_t>(t.get_vco_min_period(k)) * m * k ||
                vco_n > static_cast<std::int64_t>(t.get_vco_max_period(k)) * m * k) {
              continue;
            }
            bool whole = true;
            for (const PLLC_OUTPUT_REQUEST& out : k_infeasible.m_outputs) {
              whole = whole && (static_cast<std::int64_t>(m) * out.m_divide_by) % (n * out.m_multiply_by) == 0;
            }
            if (whole) {
              found = m;
              break;
            }
          }
        }
      }
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_PllWalkEveryCounterThreeOutputs)->Unit(benchmark::kMicrosecond);

// A configuration look-up that finds its slot current: no call of the calculator, no allocation.
void BM_PllCachedConfigurationLookup(benchmark::State& state) {
  platform::CGA_SCOPED_FAMILY family(15);
  CDB_ATOM_NETLIST netlist("top");
  CDB_ATOM_NODE* pll = netlist.create_atom(CDB_ATOM_VELMORAV_PLL_ENUM, "pll", {}, {});
  CUT_PLL_UTIL::set_pll_type(pll, CDB_PLL_TYPE_ENHANCED);
  CUT_PLL_COMPUTATION_UTIL computation(15);
  CUT_PLL_COMPUTATION_UTIL_IMPL* impl = computation.get_impl();
  if (impl->get_pll_config(pll, -1) == nullptr) state.SkipWithError("no configuration");
  const int inits = impl->init_count();
  const uint64_t before = g_allocations.load();
  uint64_t lookups = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(impl->get_pll_config(pll, -1));
    ++lookups;
  }
  state.counters["allocations_per_lookup"] =
      lookups ? static_cast<double>(g_allocations.load() - before) / static_cast<double>(lookups) : 0;
  state.counters["calculator_calls"] = impl->init_count() - inits;
}
BENCHMARK(BM_PllCachedConfigurationLookup)->Unit(benchmark::kNanosecond);

}  // namespace
