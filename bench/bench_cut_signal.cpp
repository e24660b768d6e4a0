// CUT_SIGNAL benchmarks on a synthetic 10^6-atom netlist: reading signals from input terms and from
// atom ports, comparing terms pairwise, and the heap allocations per call (expected: none).
// Links atomkit.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/bench_alloc_count.h"
#include "bench/netlist_gen.h"
#include "cut_signal.h"

// Times reading CUT_SIGNAL values from input terms and atom ports, comparing neighbouring terms,
// and matching signals read beforehand. The benchmarks share the lists that inputs() builds on
// first use. Each one fetches its list before it samples g_allocations, otherwise building the
// netlist would be charged to the measured calls. Results are summed into a local given to
// DoNotOptimize, which keeps the calls from being optimised away, and report() turns the totals
// into counters.
KORVAN_BENCH_COUNT_ALLOCATIONS()

namespace {

// The two lists point into the netlist owned here. Moving the struct moves only the owning
// pointer, not the netlist, so the entries stay valit for as long as the struct lives.
struct SIGNAL_INPUTS {
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  std::vector<const CDB_ATOM_ITERM*> iterms;  // every input term of every atom, open ones included
  std::vector<const CDB_ATOM_NODE*> atoms;
};

const SIGNAL_INPUTS& inputs() {
  static const SIGNAL_INPUTS s = [] {
    SIGNAL_INPUTS in;
    in.netlist = platform::bench::make_synthetic_netlist({});
    for (const CDB_ATOM_NODE* atom :
         static_cast<const CDB_ATOM_NETLIST&>(*in.netlist).nodes(CDB_TRAVERSE::FLATTEN)) {
      in.atoms.push_back(atom);
      for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
        const CDB_ATOM_ITERM* iterm = atom->iterm_slot(slot);
        // Empty slots are dropped, so a position in the list says nothing about the slot number
        // within an atom.
        if (!iterm->is_empty_slot()) in.iterms.push_back(iterm);
      }
    }
    return in;
  }();
  return s;
}

// The caller's allocation difference is computed before this body runs, so creating the counters
// is not counted. Calls are divided by the measured time, allocations by calls; the test for zero
// avoids 0/0.
void report(benchmark::State& state, uint64_t calls, uint64_t allocations) {
  state.counters["calls/s"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate);
  state.counters["allocs/call"] =
      calls == 0 ? 0.0 : static_cast<double>(allocations) / static_cast<double>(calls);
}

void BM_signal_from_iterm(benchmark::State& state) {
  const auto& terms = inputs().iterms;
  uint64_t calls = 0;
  const uint64_t before = g_allocations.load();
  for (auto _ : state) {
    unsigned connected = 0;
    for (const CDB_ATOM_ITERM* iterm : terms) connected += CUT_SIGNAL(iterm).is_connected();
    benchmark::DoNotOptimize(connected);
    calls += terms.size();
  }
  report(state, calls, g_allocations.load() - before);
}
BENCHMARK(BM_signal_from_iterm)->Unit(benchmark::kMillisecond);

void BM_signal_from_port(benchmark::State& state) {
  const auto& atoms = inputs().atoms;
  uint64_t calls = 0;
  const uint64_t before = g_allocations.load();
  for (auto _ : state) {
    unsigned vcc = 0;
    for (const CDB_ATOM_NODE* atom : atoms) {
      vcc += CUT_SIGNAL(atom, DB_CLEAR, 0, CUT_SIGNAL_DISCONNECT_AS_DEFAULT).is_vcc();
    }
    benchmark::DoNotOptimize(vcc);
    calls += atoms.size();
  }
  report(state, calls, g_allocations.load() - before);
}
BENCHMARK(BM_signal_from_port)->Unit(benchmark::kMillisecond);

// Neighbouring terms of the list: mostly different sources, sometimes the same.
void BM_signal_difference(benchmark::State& state) {
  const auto& terms = inputs().iterms;
  uint64_t calls = 0;
  const uint64_t before = g_allocations.load();
  for (auto _ : state) {
    unsigned equal = 0;
    // Starts at 1 because each term is compared with the one before it: 5 terms give 4 calls,
    // hence size() - 1 below. The list must not be empty, as that unsigned subtraction would wrap.
    for (size_t i = 1; i < terms.size(); ++i) equal += cut_get_signal_difference(terms[i - 1], terms[i]) == 0;
    benchmark::DoNotOptimize(equal);
    calls += terms.size() - 1;
  }
  report(state, calls, g_allocations.load() - before);
}
BENCHMARK(BM_signal_difference)->Unit(benchmark::kMillisecond);

void BM_iterms_identical(benchmark::State& state) {
  const auto& terms = inputs().iterms;
  uint64_t calls = 0;
  const uint64_t before = g_allocations.load();
  for (auto _ : state) {
    unsigned identical = 0;
    for (size_t i = 1; i < terms.size(); ++i) identical += cut_are_iterms_identical(terms[i - 1], terms[i]);
    benchmark::DoNotOptimize(identical);
    calls += terms.size() - 1;
  }
  report(state, calls, g_allocations.load() - before);
}
BENCHMARK(BM_iterms_identical)->Unit(benchmark::kMillisecond);

// Precomputed signals compared field by field, as the packing checks do after reading them once.
void BM_signal_match(benchmark::State& state) {
  const auto& terms = inputs().iterms;
  std::vector<CUT_SIGNAL> signals;
  signals.reserve(terms.size());
  // Reading the signals and growing the vector happen before the allocation sample and the timed
  // loop, so only matches() is measured.
  for (const CDB_ATOM_ITERM* iterm : terms) signals.emplace_back(iterm);
  uint64_t calls = 0;
  const uint64_t before = g_allocations.load();
  for (auto _ : state) {
    unsigned matched = 0;
    // One result object serves the whole pass, so constructing it costs once per iteration and not
    // once per pair.
    CUT_SIGNAL merged;
    for (size_t i = 1; i < signals.size(); ++i) matched += signals[i - 1].matches(signals[i], &merged);
    benchmark::DoNotOptimize(matched);
    calls += signals.size() - 1;
  }
  report(state, calls, g_allocations.load() - before);
}
BENCHMARK(BM_signal_match)->Unit(benchmark::kMillisecond);

}  // namespace
