// Report counters and atom statistics over the 10^6-atom synthetic netlist, with 1 thread and with
// every core (target: a speed-up of at least 0.6 x cores, the same figures either way).
//
//   bench_cut_rpt_utility --benchmark_counters_tabular=true
// Each run checks its figures against the one-thread figures and fails the benchmark on a difference.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <tbb/task_arena.h>

#include "bench/netlist_gen.h"
#include "cut_rpt_atom_stats.h"
#include "cut_rpt_utility.h"
#include "platform/netlist/cga_interface.h"

namespace {

const CDB_ATOM_NETLIST& netlist() {
  static const std::unique_ptr<CDB_ATOM_NETLIST> s_netlist = platform::bench::make_synthetic_netlist({});
  return *s_netlist;
}

struct FIGURES {
  int registers = 0;
  int ram_bits = 0;
  std::vector<int> stats;
  bool operator==(const FIGURES&) const = default;
};

FIGURES count_all() {
  FIGURES f;
  f.registers = CUT_RPT_UTILITY::get_registers_used(&netlist());
  std::string key;
  f.ram_bits = CUT_RPT_UTILITY::get_ram_bits_used(&netlist(), &key);
  const CUT_RPT_ATOM_STATS stats(&netlist(), DEV_FAMILY_DRAVON);
  for (int i = 0; i <= CUT_RPT_MAX_SUPPORTED_LUT_PINS; ++i) f.stats.push_back(stats.get_nlut_count(i));
  f.stats.insert(f.stats.end(), {stats.get_normal_mode_lut_count(), stats.get_arithmetic_mode_lut_count(),
                                 stats.get_wire_lut_count(), stats.get_dff_count()});
  return f;
}

const FIGURES& one_thread_figures() {
  static const FIGURES s_figures = [] {
    FIGURES f;
    tbb::task_arena(1).execute([&] { f = count_all(); });
    return f;
  }();
  return s_figures;
}

int threads_of(const benchmark::State& state) {
  return state.range(0) > 0 ? static_cast<int>(state.range(0))
                            : static_cast<int>(std::thread::hardware_concurrency());
}

// Registers, RAM bits and the statistics together, as the summary panel asks for them.
void BM_RptCountersAndStats(benchmark::State& state) {
  platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_DRAVON);
  const int threads = threads_of(state);
  const FIGURES& expected = one_thread_figures();
  tbb::task_arena arena(threads);
  for (auto _ : state) {
    FIGURES got;
    arena.execute([&] { got = count_all(); });
    if (!(got == expected)) {
      state.SkipWithError("figures differ from the one-thread figures");
      break;
    }
    benchmark::DoNotOptimize(got);
  }
  state.counters["threads"] = threads;
  state.counters["atoms_per_s"] =
      benchmark::Counter(static_cast<double>(netlist().size(CDB_TRAVERSE::FLATTEN)),
                         benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RptCountersAndStats)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The statistics alone (the heaviest per-atom step).
void BM_RptAtomStats(benchmark::State& state) {
  platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_DRAVON);
  const int threads = threads_of(state);
  tbb::task_arena arena(threads);
  for (auto _ : state) {
    arena.execute([&] {
      const CUT_RPT_ATOM_STATS stats(&netlist(), DEV_FAMILY_DRAVON);
      benchmark::DoNotOptimize(stats.get_lut_count());
    });
  }
  state.counters["threads"] = threads;
}
BENCHMARK(BM_RptAtomStats)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
