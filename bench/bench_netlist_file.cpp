// Snapshot file benchmarks: saving and loading the synthetic netlist, in atoms and bytes per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/netlist_gen.h"
#include "platform/netlist/cdb_netlist_file.h"

namespace {

struct SHARED {
  std::unique_ptr<CDB_ATOM_NETLIST> netlist = platform::bench::make_synthetic_netlist({});
  uint64_t atoms = netlist->size(CDB_TRAVERSE::FLATTEN_WITH_BOUNDARIES, true);
  std::string text = platform::cdb_netlist_to_json(*netlist);
};

const SHARED& shared() {
  static const SHARED instance;
  return instance;
}

void BM_save(benchmark::State& state) {
  const SHARED& s = shared();
  for (auto _ : state) {
    std::string text = platform::cdb_netlist_to_json(*s.netlist);
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["atoms/s"] =
      benchmark::Counter(static_cast<double>(s.atoms * state.iterations()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<int64_t>(s.text.size() * state.iterations()));
}
BENCHMARK(BM_save)->Unit(benchmark::kMillisecond);

void BM_load(benchmark::State& state) {
  const SHARED& s = shared();
  for (auto _ : state) {
    std::unique_ptr<CDB_ATOM_NETLIST> loaded;
    std::string error;
    if (!platform::cdb_netlist_from_json(s.text, "bench.json", &loaded, &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    benchmark::DoNotOptimize(loaded.get());
  }
  state.counters["atoms/s"] =
      benchmark::Counter(static_cast<double>(s.atoms * state.iterations()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<int64_t>(s.text.size() * state.iterations()));
}
BENCHMARK(BM_load)->Unit(benchmark::kMillisecond);

}  // namespace
