// Equation file benchmarks: writing the equation file (and its HTML twin) of the synthetic netlist
// and of the realistic one (the argument is the size in atoms), in atoms per second of real time,
// with the growth of the process's peak resident memory while writing: the file is streamed, so it
// stays small whatever the netlist's size, and the heap allocations made per atom; and what stays
// resident after the writes (the write's caches go with it). And one mask as an expression, by
// input count; and the LUT equations of the realistic netlist asked for one by one, as a stage
// outside the writer asks for them, with and without a cache scope held around the loop.
// The file is formatted on the task scheduler's threads ("threads" shows how many); bound to one
// core (taskset -c 0) the writer works alone, which gives the one-thread figure.
// With KORVAN_BENCH_EQN_KEEP set to a folder, the files written are copied there (named by netlist
// kind and size), so that two builds can be compared byte for byte.
#include <benchmark/benchmark.h>
#include <oneapi/tbb/task_arena.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "atomkit/include/cut_eqn_util.h"
#include "bench/bench_alloc_count.h"
#include "bench/netlist_gen.h"
#include "platform/device/dev_enums.h"
#include "platform/netlist/cga_interface.h"

KORVAN_BENCH_COUNT_ALLOCATIONS()

namespace {

// The synthetic netlist (LUTs and registers in blackbox levels), or the realistic one (LUTs of one
// to six inputs with their masks, registers with their controls, carry chains, pins, long names).
struct SHARED {
  SHARED(unsigned size, bool realistic) {
    if (realistic) {
      platform::bench::REALISTIC_SHAPE shape;
      shape.atoms = size;
      netlist = platform::bench::make_realistic_netlist(shape);
    } else {
      platform::bench::NETLIST_SHAPE shape;
      shape.atoms = size;
      netlist = platform::bench::make_synthetic_netlist(shape);
    }
    atoms = netlist->size(CDB_TRAVERSE::FLATTEN, false);
  }
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  uint64_t atoms = 0;
};

// One netlist at a time: the next kind or size frees the one before.
const SHARED& shared(int64_t size, bool realistic) {
  static std::unique_ptr<SHARED> instance;
  static std::pair<int64_t, bool> made{-1, false};
  if (!instance || made != std::pair{size, realistic}) {
    instance.reset();
    instance = std::make_unique<SHARED>(static_cast<unsigned>(size), realistic);
    made = {size, realistic};
  }
  return *instance;
}

long peak_rss_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The resident memory now (not the peak).
long rss_kib() {
  long pages = 0;
  long resident = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

void write_files(benchmark::State& state, bool html, bool realistic) {
  platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_DRAVON);
  const SHARED& s = shared(state.range(0), realistic);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("korvan_bench_eqn_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const FIO_PATH eqn((dir / "design.map.eqn").string());
  const FIO_PATH twin((dir / "design.map.eqn.htm").string());
  const CUT_EQN_WRITE_SETTINGS settings{DEV_FAMILY_DRAVON, true};
  const long before = peak_rss_kib();
  const long resident_before = rss_kib();
  const uint64_t allocations_before = g_allocations.load();
  for (auto _ : state) {
    std::string error;
    if (!cut_write_netlist_equation_files(*s.netlist, settings, eqn, html ? &twin : nullptr, &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  state.counters["atoms/s"] =
      benchmark::Counter(static_cast<double>(s.atoms * state.iterations()), benchmark::Counter::kIsRate);
  state.counters["threads"] = static_cast<double>(tbb::this_task_arena::max_concurrency());
  state.counters["file_MiB"] = static_cast<double>(std::filesystem::file_size(eqn.str())) / (1024.0 * 1024.0);
  state.counters["peak_rss_growth_MiB"] = static_cast<double>(peak_rss_kib() - before) / 1024.0;
  // What the writes leave resident once they are done: nothing of the write should stay.
  state.counters["rss_kept_MiB"] = static_cast<double>(rss_kib() - resident_before) / 1024.0;
  state.counters["allocs/atom"] = static_cast<double>(g_allocations.load() - allocations_before) /
                                  static_cast<double>(s.atoms * state.iterations());
  if (const char* keep = std::getenv("KORVAN_BENCH_EQN_KEEP")) {
    const std::string stem = std::string(realistic ? "realistic_" : "synthetic_") + std::to_string(state.range(0));
    std::filesystem::copy_file(eqn.str(), std::filesystem::path(keep) / (stem + ".eqn"),
                               std::filesystem::copy_options::overwrite_existing);
    if (html) {
      std::filesystem::copy_file(twin.str(), std::filesystem::path(keep) / (stem + ".eqn.htm"),
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
  std::filesystem::remove_all(dir);
}

void BM_equation_file(benchmark::State& state) {
  write_files(state, false, false);
}
void BM_equation_file_realistic(benchmark::State& state) {
  write_files(state, false, true);
}
void BM_equation_file_and_html(benchmark::State& state) {
  write_files(state, true, false);
}
void BM_equation_file_and_html_realistic(benchmark::State& state) {
  write_files(state, true, true);
}

}  // namespace

BENCHMARK(BM_equation_file)
    ->Arg(100'000)
    ->Arg(200'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_equation_file_realistic)
    ->Arg(100'000)
    ->Arg(200'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_equation_file_and_html)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_equation_file_and_html_realistic)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

namespace {

// One random mask of `inputs` inputs as an expression: the split-input choice walks the cofactors
// at every level, which is most of the cost of a logic cell's equation.
void BM_lutmask_expression(benchmark::State& state) {
  const unsigned n = static_cast<unsigned>(state.range(0));
  std::mt19937_64 random(25);
  std::vector<CDB_LUTMASK> masks;
  const uint64_t all = n == 6 ? ~uint64_t{0} : (uint64_t{1} << (1u << n)) - 1;
  while (masks.size() < 256) {
    const CDB_LUTMASK mask(n, random() & all);
    if (!mask.is_vcc() && !mask.is_gnd()) masks.push_back(mask);
  }
  std::vector<CDB_EQN_CELL> cells;
  for (unsigned i = 0; i < n; ++i) cells.emplace_back("i" + std::to_string(i));
  std::vector<const CDB_EQN_CELL*> pointers;
  for (const CDB_EQN_CELL& cell : cells) pointers.push_back(&cell);
  std::size_t k = 0;
  // Masks met again are replayed, as in a writer's loop: within a scope held around the loop
  // ("scoped"), or as a library user's loop without one.
  const std::unique_ptr<CUT_EQN_CACHE_SCOPE> remembered =
      state.range(1) != 0 ? std::make_unique<CUT_EQN_CACHE_SCOPE>() : nullptr;
  for (auto _ : state) {
    CDB_EQN_INFO eq;
    cut_eqn_lutmask_to_eqn(masks[k++ % masks.size()], pointers, std::vector<bool>(n), std::vector<bool>(n),
                           &eq);
    benchmark::DoNotOptimize(eq.size());
  }
  state.counters["masks/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_lutmask_expression)->ArgNames({"inputs", "scoped"})->ArgsProduct({{4, 5, 6}, {0, 1}});

namespace {

// The equation of every LUT output of the realistic netlist, one call each (CUT_EQN_UTIL::fill_in_eqn),
// as a stage looping over cells outside the equation writer asks for them: "scoped" holds a
// CUT_EQN_CACHE_SCOPE around the loop, else each call runs as a library user would write it. The
// loop runs on a thread of its own, so that "rss_kept_MiB" shows what that thread holds after its
// loop (measured before the thread ends) and "rss_after_thread_MiB" what is left once it is gone.
void BM_lut_equations_one_by_one(benchmark::State& state) {
  platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_DRAVON);
  const SHARED& s = shared(state.range(0), true);
  const bool scoped = state.range(1) != 0;
  std::vector<CDB_ATOM_OTERM*> outputs;
  for (auto it = s.netlist->begin_node_list(CDB_TRAVERSE::FLATTEN); it != s.netlist->end_node_list(); ++it) {
    CDB_ATOM_NODE* atom = *it;
    if (atom->get_atom_type() == CDB_ATOM_DRAVON_LCELL_COMB_ENUM && atom->oterm_slot_count() > 0) {
      outputs.push_back(atom->oterm_slot(0));
    }
  }
  const long resident_before = rss_kib();
  long resident_kept = 0;
  uint64_t cells = 0;
  for (auto _ : state) {
    std::thread worker([&] {
      const std::unique_ptr<CUT_EQN_CACHE_SCOPE> scope =
          scoped ? std::make_unique<CUT_EQN_CACHE_SCOPE>() : nullptr;
      for (CDB_ATOM_OTERM* out : outputs) {
        CDB_EQN_INFO eq;
        CUT_EQN_UTIL::fill_in_eqn(out, &eq, DB_DATA_A, -1, false);
        cells += eq.size();
      }
      resident_kept = std::max(resident_kept, rss_kib() - resident_before);
    });
    worker.join();
  }
  benchmark::DoNotOptimize(cells);
  state.counters["luts"] = static_cast<double>(outputs.size());
  state.counters["luts/s"] = benchmark::Counter(static_cast<double>(outputs.size() * state.iterations()),
                                                benchmark::Counter::kIsRate);
  state.counters["rss_kept_MiB"] = static_cast<double>(resident_kept) / 1024.0;
  state.counters["rss_after_thread_MiB"] = static_cast<double>(rss_kib() - resident_before) / 1024.0;
}

}  // namespace

BENCHMARK(BM_lut_equations_one_by_one)
    ->ArgNames({"atoms", "scoped"})
    ->Args({100'000, 0})
    ->Args({100'000, 1})
    ->Args({1'000'000, 0})
    ->Args({1'000'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
