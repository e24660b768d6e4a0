// Netlist benchmarks: walking atoms in each traversal mode, walking a large fan-out, naming atoms in a
// name space, and the memory an atom with its terms takes.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_alloc_count.h"
#include "bench/netlist_gen.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_atom_netlist.h"

namespace {

const CDB_ATOM_NETLIST& shared_netlist() {
  static const std::unique_ptr<CDB_ATOM_NETLIST> netlist = platform::bench::make_synthetic_netlist({});
  return *netlist;
}

void BM_iterate(benchmark::State& state) {
  const auto mode = static_cast<CDB_TRAVERSE>(state.range(0));
  const CDB_ATOM_NETLIST& n = shared_netlist();
  uint64_t atoms = 0;
  for (auto _ : state) {
    uint64_t count = 0;
    for (const CDB_ATOM_NODE* atom : n.nodes(mode)) count += atom->get_id() != 0xFFFFFFFF;
    benchmark::DoNotOptimize(count);
    atoms += count;
  }
  state.counters["atoms/s"] = benchmark::Counter(static_cast<double>(atoms), benchmark::Counter::kIsRate);
  state.SetLabel(cdb_traverse_name(mode));
}
BENCHMARK(BM_iterate)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_big_fanout(benchmark::State& state) {
  const CDB_ATOM_NETLIST& n = shared_netlist();
  const CDB_ATOM_OTERM* clock = n.raw_nodes().front()->oterm_slot(0);
  uint64_t terms = 0;
  for (auto _ : state) {
    uint64_t count = 0;
    for (auto it = clock->begin_iterm_fanout(CDB_TRAVERSE::FLATTEN), end = clock->end_iterm_fanout(); it != end; ++it) {
      ++count;
    }
    benchmark::DoNotOptimize(count);
    terms += count;
  }
  state.counters["terms/s"] = benchmark::Counter(static_cast<double>(terms), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_big_fanout)->Unit(benchmark::kMillisecond);

// Memory of unnamed 6-input LUT atoms with their terms, made through the model: the arena bytes per
// atom (with the node-list entries), and every heap byte the netlist holds per atom (arena blocks
// included) and the growth of the resident set per atom. The memory of loaded atoms with names and masks is BM_memory_loaded_luts
// (bench_netlist_file).
void BM_memory_per_lut(benchmark::State& state) {
  constexpr unsigned kAtoms = 200'000;
  double arena = 0;
  double heap = 0;
  double rss = 0;
  for (auto _ : state) {
    platform::bench::trim_heap();
    const auto before = platform::bench::PROCESS_MEMORY::now();
    CDB_ATOM_NETLIST n("luts");
    for (unsigned i = 0; i < kAtoms; ++i) {
      n.create_atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, "",
                    {{DB_DATA_A, 0}, {DB_DATA_B, 0}, {DB_DATA_C, 0}, {DB_DATA_D, 0}, {DB_DATA_E, 0}, {DB_DATA_F, 0}},
                    {{DB_COMB_OUT, 0}});
    }
    const auto after = platform::bench::PROCESS_MEMORY::now();
    arena = static_cast<double>(n.arena_bytes() + n.raw_nodes().size() * sizeof(CDB_ATOM_NODE*)) / kAtoms;
    heap = static_cast<double>(after.heap - before.heap) / kAtoms;
    rss = (static_cast<double>(after.rss) - static_cast<double>(before.rss)) / kAtoms;
  }
  state.counters["arena_B/atom"] = arena;
  state.counters["heap_B/atom"] = heap;
  state.counters["rss_B/atom"] = rss;
}
BENCHMARK(BM_memory_per_lut)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_build(benchmark::State& state) {
  for (auto _ : state) {
    auto n = platform::bench::make_synthetic_netlist({});
    benchmark::DoNotOptimize(n.get());
  }
}
BENCHMARK(BM_build)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// Naming every atom of a netlist in a fresh name space, as opening a snapshot in the project
// database does: time per atom should stay flat as the netlist doubles.
void BM_name_atoms(benchmark::State& state) {
  platform::bench::NETLIST_SHAPE shape;
  shape.atoms = static_cast<unsigned>(state.range(0));
  shape.big_fanout = shape.atoms / 10;
  uint64_t atoms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<CDB_ATOM_NETLIST> netlist = platform::bench::make_synthetic_netlist(shape);
    auto mgr = std::make_unique<HDB_NAME_MGR>();
    HDB_NAMESPACE* ns = mgr->create_namespace("top");
    state.ResumeTiming();
    netlist->set_namespace(ns);
    atoms += shape.atoms;
    state.PauseTiming();
    netlist.reset();
    mgr.reset();
    state.ResumeTiming();
  }
  state.counters["atoms/s"] = benchmark::Counter(static_cast<double>(atoms), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_name_atoms)->Arg(200'000)->Arg(400'000)->Arg(800'000)->Unit(benchmark::kMillisecond)->Iterations(2);
