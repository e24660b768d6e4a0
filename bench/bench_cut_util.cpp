// CUT_UTIL's whole-netlist operations on synthetic netlists of 250k and 10^6 atoms: the duplicate-
// name check, the netlist cookie and the name-id remapping. Time per atom should not grow with size
// (linear), and the "allocs/atom" counter (heap allocations made inside the timed loop per atom
// visited) shows that the hot path allocates nothing per atom.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>

#include "bench/bench_alloc_count.h"
#include "bench/netlist_gen.h"
#include "cut_util.h"
#include "platform/base/ktl_containers.h"
#include "platform/netlist/cga_interface.h"

KORVAN_BENCH_COUNT_ALLOCATIONS()

namespace {

CDB_ATOM_NETLIST& netlist_of(unsigned atoms) {
  static std::map<unsigned, std::unique_ptr<CDB_ATOM_NETLIST>> s_netlists;
  auto& slot = s_netlists[atoms];
  if (!slot) {
    platform::bench::NETLIST_SHAPE shape;
    shape.atoms = atoms;
    shape.big_fanout = atoms / 10;
    slot = platform::bench::make_synthetic_netlist(shape);
  }
  return *slot;
}

template <typename BODY>
void run(benchmark::State& state, BODY body) {
  CDB_ATOM_NETLIST& n = netlist_of(static_cast<unsigned>(state.range(0)));
  const double atoms = static_cast<double>(n.size(CDB_TRAVERSE::RAW) + 0);
  const unsigned long long before = g_allocations.load();
  for (auto _ : state) body(n);
  const double allocs = static_cast<double>(g_allocations.load() - before);
  const double visited = atoms * static_cast<double>(state.iterations());
  state.counters["atoms/s"] = benchmark::Counter(visited, benchmark::Counter::kIsRate);
  state.counters["allocs/atom"] = allocs / visited;
}

void BM_check_duplicate_atom_names(benchmark::State& state) {
  run(state, [](CDB_ATOM_NETLIST& n) { CUT_UTIL::check_duplicate_atom_names(&n); });
}
BENCHMARK(BM_check_duplicate_atom_names)->Arg(250'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_netlist_cookie(benchmark::State& state) {
  run(state, [](CDB_ATOM_NETLIST& n) { benchmark::DoNotOptimize(CUT_UTIL::compute_synthesis_netlist_cookie(&n)); });
}
BENCHMARK(BM_netlist_cookie)->Arg(250'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_remap_netlist_name_ids(benchmark::State& state) {
  cga_init_for(52);
  CDB_ATOM_NETLIST& n = netlist_of(static_cast<unsigned>(state.range(0)));
  // An identity map over every id the netlist holds, so that each run sees the same netlist.
  static CUT_NAME_ID_MAP map;
  map.insert(n.get_instance_name_id(), n.get_instance_name_id());
  for (const CDB_ATOM_NODE* atom : n.nodes(CDB_TRAVERSE::FLATTEN_WITH_BOUNDARIES)) {
    for (const CDB_ATOM_OTERM* oterm : oterms(atom)) map.insert(oterm->get_instance_name_id(), oterm->get_instance_name_id());
  }
  run(state, [](CDB_ATOM_NETLIST& netlist) { CUT_UTIL::remap_netlist_name_ids(&netlist, &map); });
}
BENCHMARK(BM_remap_netlist_name_ids)->Arg(250'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
