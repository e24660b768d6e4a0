// The logic-cell mask solver and input rotation over 10^5 six-input cells (half plain LUTs, a quarter
// in extended-LUT mode, a quarter using the adder): solves and rotations per second, and heap
// allocations per solve and per rotation (none expected); and the mask recomputation after a pass
// moved the terms itself.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "atomkit/lcell/cut_lcell_truth_table.h"
#include "bench/bench_alloc_count.h"
#include "cut_lcell_util.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_lcell_view.h"

KORVAN_BENCH_COUNT_ALLOCATIONS()

namespace {

using namespace platform::cut_lc;

constexpr unsigned k_cells = 100'000;
constexpr unsigned k_sources = 64;

struct CELL_SET {
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  std::vector<CDB_ATOM_NODE*> cells;
};

const CELL_SET& cell_set() {
  static const CELL_SET s_set = [] {
    CELL_SET set;
    set.netlist = std::make_unique<CDB_ATOM_NETLIST>("bench");
    CDB_ATOM_NETLIST& n = *set.netlist;
    std::vector<CDB_ATOM_OTERM*> sources;
    for (unsigned s = 0; s < k_sources; ++s) {
      sources.push_back(
          n.create_atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, "src" + std::to_string(s), {}, {{DB_COMB_OUT, 0}})
              ->get_output_term_by_type(DB_COMB_OUT));
    }
    std::vector<CDB_IPORT_SLOT> in;
    for (DB_INPUT_PORT_TYPE port : k_lcell_table_ports) in.push_back({port, 0});
    std::mt19937_64 random(5);
    for (unsigned c = 0; c < k_cells; ++c) {
      CDB_ATOM_NODE* cell =
          n.create_atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, "c" + std::to_string(c), in,
                        {{DB_COMB_OUT, 0}, {DB_SUM_OUT, 0}, {DB_CARRY_OUT, 0}, {DB_SHARE_OUT, 0}});
      for (unsigned k = 0; k < 9; ++k) {
        n.connect(sources[random() % k_sources], cell->get_input_term_by_type(k_lcell_table_ports[k]));
      }
      CDB_ATOM_NODE* sink = n.create_atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, "s" + std::to_string(c),
                                          {{DB_DATA_A, 0}, {DB_DATA_B, 0}}, {});
      const uint64_t mask = random();
      const CDB_LCELL_COMB_VIEW view(cell);
      view.set_lutmask(cell, CDB_LUTMASK(6, mask), false);
      view.set_carry_lutmask(cell, CDB_LUTMASK(5, adder_mask_of(mask)), false);
      if (c % 4 == 3) {
        n.connect(cell->get_output_term_by_type(DB_SUM_OUT), sink->get_input_term_by_type(DB_DATA_A));
        n.connect(cell->get_output_term_by_type(DB_CARRY_OUT), sink->get_input_term_by_type(DB_DATA_B));
      } else {
        n.connect(cell->get_output_term_by_type(DB_COMB_OUT), sink->get_input_term_by_type(DB_DATA_A));
        if (c % 4 == 2) cell->set_bit(CDB_ATOM_BITS_EXTENDED_LUT, true);
      }
      set.cells.push_back(cell);
    }
    return set;
  }();
  return s_set;
}

// Tables of each cell, one input inverted (a different one per cell), solved and read back.
void BM_solve_inverted_input(benchmark::State& state) {
  const CELL_SET& set = cell_set();
  uint64_t solves = 0, found = 0, allocations = 0;
  for (auto _ : state) {
    const uint64_t before = g_allocations.load();
    for (unsigned c = 0; c < set.cells.size(); ++c) {
      const CDB_ATOM_NODE* cell = set.cells[c];
      const LCELL_MODES modes = lcell_modes(cell);
      LCELL_TABLES tables;
      compute_lcell_truth_tables(cell, tables, modes);
      invert_truth_table_input(tables, modes, c % 7);
      LCELL_SOLUTIONS solutions;
      if (find_lutmask_solutions(tables, modes, solutions)) {
        benchmark::DoNotOptimize(lutmask_from_solutions(modes.ext, solutions));
        ++found;
      }
    }
    allocations += g_allocations.load() - before;
    solves += set.cells.size();
  }
  state.counters["solves/s"] = benchmark::Counter(static_cast<double>(solves), benchmark::Counter::kIsRate);
  state.counters["allocs/solve"] = static_cast<double>(allocations) / static_cast<double>(solves);
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(solves);
}
BENCHMARK(BM_solve_inverted_input)->Unit(benchmark::kMillisecond);

// Exchanging two inputs of every cell (a and b, c and d, or d and f by cell); a pair exchanged twice
// restores the cell, so every iteration meets the same cells. Some exchanges have no mask (refused).
void BM_rotate_inputs(benchmark::State& state) {
  const CELL_SET& set = cell_set();
  static constexpr DB_INPUT_PORT_TYPE k_pairs[][2] = {
      {DB_DATA_A, DB_DATA_B}, {DB_DATA_C, DB_DATA_D}, {DB_DATA_D, DB_DATA_F}};
  uint64_t rotations = 0, rotated = 0, allocations = 0;
  for (auto _ : state) {
    const uint64_t before = g_allocations.load();
    for (unsigned c = 0; c < set.cells.size(); ++c) {
      const DB_INPUT_PORT_TYPE* pair = k_pairs[c % std::size(k_pairs)];
      rotated += CUT_LCELL_UTIL::rotate_inputs_if_possible(set.cells[c], pair[0], pair[1]);
    }
    allocations += g_allocations.load() - before;
    rotations += set.cells.size();
  }
  state.counters["rotations/s"] =
      benchmark::Counter(static_cast<double>(rotations), benchmark::Counter::kIsRate);
  state.counters["allocs/rotation"] = static_cast<double>(allocations) / static_cast<double>(rotations);
  state.counters["rotated"] = static_cast<double>(rotated) / static_cast<double>(rotations);
}
BENCHMARK(BM_rotate_inputs)->Unit(benchmark::kMillisecond);

// The adder cells alone (sum and carry in use), exchanging two operand inputs (a and b, or b and c):
// the exchange a carry chain's cells meet, done by permuting the masks.
void BM_rotate_adder_inputs(benchmark::State& state) {
  const CELL_SET& set = cell_set();
  static constexpr DB_INPUT_PORT_TYPE k_pairs[][2] = {{DB_DATA_A, DB_DATA_B}, {DB_DATA_B, DB_DATA_C}};
  uint64_t rotations = 0, rotated = 0, allocations = 0;
  for (auto _ : state) {
    const uint64_t before = g_allocations.load();
    for (unsigned c = 3; c < set.cells.size(); c += 4) {
      const DB_INPUT_PORT_TYPE* pair = k_pairs[(c / 4) % std::size(k_pairs)];
      rotated += CUT_LCELL_UTIL::rotate_inputs_if_possible(set.cells[c], pair[0], pair[1]);
      ++rotations;
    }
    allocations += g_allocations.load() - before;
  }
  state.counters["rotations/s"] =
      benchmark::Counter(static_cast<double>(rotations), benchmark::Counter::kIsRate);
  state.counters["allocs/rotation"] = static_cast<double>(allocations) / static_cast<double>(rotations);
  state.counters["rotated"] = static_cast<double>(rotated) / static_cast<double>(rotations);
}
BENCHMARK(BM_rotate_adder_inputs)->Unit(benchmark::kMillisecond);

// A pass that exchanges the a and b terms itself: the record before, the move, the recomputation.
// The record is the caller's heap object by its interface (one allocation per cell).
void BM_recompute_after_moved_terms(benchmark::State& state) {
  const CELL_SET& set = cell_set();
  uint64_t updates = 0, allocations = 0;
  std::unique_ptr<CUT_LCELL_UTIL::INPUT_STATE> record;
  for (auto _ : state) {
    const uint64_t before = g_allocations.load();
    for (CDB_ATOM_NODE* cell : set.cells) {
      CUT_LCELL_UTIL::get_input_state(cell, record);
      CDB_ATOM_ITERM* a = cell->get_input_term_by_type(DB_DATA_A);
      CDB_ATOM_ITERM* b = cell->get_input_term_by_type(DB_DATA_B);
      a->set_port_type(DB_DATA_B, 0);
      b->set_port_type(DB_DATA_A, 0);
      benchmark::DoNotOptimize(CUT_LCELL_UTIL::update_lutmask_after_rotation_from_state(cell, record));
    }
    allocations += g_allocations.load() - before;
    updates += set.cells.size();
  }
  state.counters["updates/s"] = benchmark::Counter(static_cast<double>(updates), benchmark::Counter::kIsRate);
  state.counters["allocs/update"] = static_cast<double>(allocations) / static_cast<double>(updates);
}
BENCHMARK(BM_recompute_after_moved_terms)->Unit(benchmark::kMillisecond);

}  // namespace
