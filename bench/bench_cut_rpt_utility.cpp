// Report counters and atom statistics over the 10^6-atom synthetic netlist, with 1 thread and with
// one thread per core the process may run on (target: a speed-up of at least 0.6 x cores, the same
// figures either way). On a shared machine, pin the run to a fixed set of cores:
//
//   taskset -c 2-7 bench_cut_rpt_utility --benchmark_counters_tabular=true
// Each run checks its figures against the one-thread figures and fails the benchmark on a difference.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <time.h>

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

// Arg 0: one thread per core of the process's affinity mask (all cores when it cannot be read).
int threads_of(const benchmark::State& state) {
  if (state.range(0) > 0) return static_cast<int>(state.range(0));
  cpu_set_t mask;
  if (sched_getaffinity(0, sizeof(mask), &mask) == 0) return CPU_COUNT(&mask);
  return static_cast<int>(std::thread::hardware_concurrency());
}

// CPU time of the whole process (every thread), in seconds.
double process_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Registers, RAM bits and the statistics together, as the summary panel asks for them. On a loaded
// machine the wall time shows the share of the cores the run got; "cpu_all_ms" is the CPU time of
// all threads per run: the work, whose growth with the thread count is the cost of sharing it.
void BM_RptCountersAndStats(benchmark::State& state) {
  platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_DRAVON);
  const int threads = threads_of(state);
  const FIGURES& expected = one_thread_figures();
  tbb::task_arena arena(threads);
  double cpu = 0;
  for (auto _ : state) {
    FIGURES got;
    const double before = process_cpu_seconds();
    arena.execute([&] { got = count_all(); });
    cpu += process_cpu_seconds() - before;
    if (!(got == expected)) {
      state.SkipWithError("figures differ from the one-thread figures");
      break;
    }
    benchmark::DoNotOptimize(got);
  }
  state.counters["threads"] = threads;
  state.counters["cpu_all_ms"] = benchmark::Counter(cpu * 1e3, benchmark::Counter::kAvgIterations);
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
