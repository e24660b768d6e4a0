// Logic-cell queries over the LUTs of the synthetic netlist (2 * 10^6 atoms, 10^6 LUTs with masks):
// the logic type at each combinational output and the used LUT inputs, in queries per second and
// heap allocations per query; and chain collection at growing chain lengths (linear).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include "bench/bench_alloc_count.h"
#include "bench/netlist_gen.h"
#include "cut_lcell_util.h"
#include "platform/netlist/cdb_lcell_view.h"

// Measures CUT_LCELL_UTIL queries in two settings. The logic type and input count benchmarks share
// one large netlist, built by lut_set on first use and only read afterwards, and divide the growth
// of g_allocations by the number of queries. The chain benchmark builds its own small netlist per
// length and checks the result after timing.
KORVAN_BENCH_COUNT_ALLOCATIONS()

namespace {

// The two vectors run in parallel, one output per LUT at the same index, and point into the
// netlist, so they are valid only as long as it is.
struct LUT_SET {
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  std::vector<CDB_ATOM_NODE*> luts;          // the LUTs whose combinational output has fan-out
  std::vector<const CDB_ATOM_OTERM*> outputs;  // their combinational outputs
};

// The synthetic netlist with a mask on every LUT: gates of every class and random functions.
const LUT_SET& lut_set() {
  // Built once, on the first call. Callers fetch it before their timed loop, so the cost of
  // building stays out of the results.
  static const LUT_SET s_set = [] {
    LUT_SET set;
    platform::bench::NETLIST_SHAPE shape;
    shape.atoms = 2'000'000;
    set.netlist = platform::bench::make_synthetic_netlist(shape);
    // The fixed seed gives the same masks in each run, which keeps results comparable.
    std::mt19937_64 random(7);
    const uint64_t k_tables[] = {0x8888888888888888ull, 0xEEEEEEEEEEEEEEEEull, 0x7777777777777777ull,
                                 0x1111111111111111ull, 0xAAAAAAAAAAAAAAAAull, 0x5555555555555555ull,
                                 0x8000800080008000ull, 0, ~0ull};
    for (CDB_ATOM_NODE* atom : set.netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
      const CDB_LCELL_COMB_VIEW view(atom);
      const CDB_ATOM_OTERM* out = atom->get_output_term_by_type(DB_COMB_OUT);
      // Atoms that are no logic cell, or whose combinational output is absent or unused, get no
      // mask and are not queried, hence the separate luts counter.
      if (!view || out == nullptr || !out->has_fanout()) continue;
      const uint64_t r = random();
      // One draw decides both things: a multiple of 4 takes a random table, others index k_tables
      // by the remainder of 9. So r = 8 draws a random table, while r = 13 takes entry 4. As 4 and
      // 9 share no factor, each entry stays reachable.
      const uint64_t table = r % 4 == 0 ? random() : k_tables[r % std::size(k_tables)];
      view.set_lutmask(atom, CDB_LUTMASK(6, table), false);
      set.luts.push_back(atom);
      set.outputs.push_back(out);
    }
    return set;
  }();
  return s_set;
}

void BM_logic_type_at_oterm(benchmark::State& state) {
  const LUT_SET& set = lut_set();
  uint64_t queries = 0, allocations = 0;
  for (auto _ : state) {
    uint64_t sum = 0;
    // The counter is read right around the query loop, so allocations made elsewhere are not
    // charged to the queries.
    const uint64_t before = g_allocations.load();
    for (const CDB_ATOM_OTERM* out : set.outputs) sum += CUT_LCELL_UTIL::get_logic_type_at_oterm(out);
    allocations += g_allocations.load() - before;
    queries += set.luts.size();
    benchmark::DoNotOptimize(sum);
  }
  state.counters["queries/s"] = benchmark::Counter(static_cast<double>(queries), benchmark::Counter::kIsRate);
  state.counters["allocs/query"] = static_cast<double>(allocations) / static_cast<double>(queries);
  state.counters["luts"] = static_cast<double>(set.luts.size());
}
BENCHMARK(BM_logic_type_at_oterm)->Unit(benchmark::kMillisecond);

void BM_num_lut_inputs(benchmark::State& state) {
  const LUT_SET& set = lut_set();
  uint64_t queries = 0, allocations = 0;
  for (auto _ : state) {
    uint64_t sum = 0;
    const uint64_t before = g_allocations.load();
    for (const CDB_ATOM_NODE* atom : set.luts) sum += CUT_LCELL_UTIL::get_num_lut_inputs(atom);
    allocations += g_allocations.load() - before;
    queries += set.luts.size();
    benchmark::DoNotOptimize(sum);
  }
  state.counters["queries/s"] = benchmark::Counter(static_cast<double>(queries), benchmark::Counter::kIsRate);
  state.counters["allocs/query"] = static_cast<double>(allocations) / static_cast<double>(queries);
}
BENCHMARK(BM_num_lut_inputs)->Unit(benchmark::kMillisecond);

// A carry chain of `length` logic cells; the walk starts in its middle.
void BM_get_atoms_in_chain(benchmark::State& state) {
  const auto length = static_cast<unsigned>(state.range(0));
  CDB_ATOM_NETLIST netlist("chain");
  std::vector<CDB_ATOM_NODE*> cells;
  for (unsigned i = 0; i < length; ++i) {
    cells.push_back(netlist.create_atom(CDB_ATOM_PELGAR_LCELL_COMB_ENUM, "c" + std::to_string(i),
                                        {{DB_CARRY_IN, 0}, {DB_SHARE_IN, 0}},
                                        {{DB_CARRY_OUT, 0}, {DB_SHARE_OUT, 0}, {DB_SUM_OUT, 0}}));
    // The first cell has no predecessor, so its carry and share inputs stay unconnected and mark
    // the head of the chain.
    if (i == 0) continue;
    netlist.connect(cells[i - 1]->get_output_term_by_type(DB_CARRY_OUT), cells[i]->get_input_term_by_type(DB_CARRY_IN));
    netlist.connect(cells[i - 1]->get_output_term_by_type(DB_SHARE_OUT), cells[i]->get_input_term_by_type(DB_SHARE_IN));
  }
  std::vector<CDB_ATOM_NODE*> chain;
  for (auto _ : state) {
    // Starting at length / 2, cell 50 of 100, means the whole chain is found only by walking both
    // ways. The vector is reused, so its capacity carries over between iterations.
    CUT_LCELL_UTIL::get_atoms_in_chain(cells[length / 2], chain);
    benchmark::DoNotOptimize(chain.data());
  }
  // Checks the last iteration's result. Over several iterations it would also catch a call that
  // appended to the vector instead of replacing its contents.
  if (chain.size() != length) state.SkipWithError("the chain was not collected whole");
  // Supplies the N for the linear fit requested at registration, over lengths 100, 1000, 10000 and
  // 100000.
  state.SetComplexityN(length);
}
BENCHMARK(BM_get_atoms_in_chain)->RangeMultiplier(10)->Range(100, 100'000)->Complexity(benchmark::oN);

}  // namespace
