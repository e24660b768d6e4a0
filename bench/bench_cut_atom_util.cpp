// Traversal helpers of CUT_ATOM_UTIL on the synthetic 10^6-atom netlist: looking back through an
// input term and forward through an output term, once per atom, in calls per second.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/netlist_gen.h"
#include "cut_atom_util.h"

namespace {

// Times two neighbour lookups, one back from DB_DATA_A and one forward from DB_COMB_OUT, on a
// netlist built at the first call and shared by both benchmarks. Each pass asks once per node and
// counts the non-null answers, which go to DoNotOptimize so that the lookups are not dropped. A
// lookup that finds nothing still counts as a call.
CDB_ATOM_NETLIST& shared_netlist() {
  static const std::unique_ptr<CDB_ATOM_NETLIST> netlist = platform::bench::make_synthetic_netlist({});
  return *netlist;
}

void BM_atom_via_atom_iterm(benchmark::State& state) {
  CDB_ATOM_NETLIST& n = shared_netlist();
  uint64_t calls = 0;
  for (auto _ : state) {
    uint64_t found = 0;
    // The traversal runs inside the timed loop, so calls/s includes the cost of stepping from node
    // to node.
    for (CDB_ATOM_NODE* atom : n.nodes(CDB_TRAVERSE::FLATTEN)) {
      found += CUT_ATOM_UTIL::get_atom_via_atom_iterm(atom, DB_DATA_A, 0, false, nullptr, CDB_TRAVERSE::FLATTEN) != nullptr;
      ++calls;
    }
    benchmark::DoNotOptimize(found);
  }
  state.counters["calls/s"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_atom_via_atom_iterm)->Unit(benchmark::kMillisecond);

void BM_atom_via_atom_oterm(benchmark::State& state) {
  CDB_ATOM_NETLIST& n = shared_netlist();
  uint64_t calls = 0;
  for (auto _ : state) {
    uint64_t found = 0;
    for (CDB_ATOM_NODE* atom : n.nodes(CDB_TRAVERSE::FLATTEN)) {
      found += CUT_ATOM_UTIL::get_atom_via_atom_oterm(atom, DB_COMB_OUT, 0, nullptr, CDB_TRAVERSE::FLATTEN) != nullptr;
      ++calls;
    }
    benchmark::DoNotOptimize(found);
  }
  state.counters["calls/s"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_atom_via_atom_oterm)->Unit(benchmark::kMillisecond);

}  // namespace
