// Whitespace records: deflating the records of a 10^6-atom design when they are registered, and
// expanding and indexing them for a report (target: 200 MB/s each way).
#include <benchmark/benchmark.h>

#include <vector>

#include "cut_rpt_whitespace_tracker.h"

namespace {

using RECORD = CUT_RPT_WHITESPACE::RECORD;

// Records as clustering leaves them: most values 0, a few halves or quarters.
std::vector<RECORD> records(int64_t n) {
  std::vector<RECORD> out(static_cast<size_t>(n));
  // A fixed seed gives both benchmarks the same records on every run, so rates and the compression
  // ratio can be compared between runs.
  uint32_t seed = 12345;
  for (int64_t i = 0; i < n; ++i) {
    // Linear congruential step, wrapping modulo 2^32. The fields below take separate bit ranges of
    // this one value, so a single step serves the whole record.
    seed = seed * 1664525u + 1013904223u;
    RECORD& r = out[static_cast<size_t>(i)];
    r.atom_id = static_cast<int32_t>(i);
    r.clustering_difficulty = static_cast<int32_t>(seed >> 30);
    if ((seed >> 8) % 4 == 0) r.six_input_lut_whitespace = 0.5f;
    // Bits 12 to 14 must all be 0, about one record in eight; bits 16 and 17 then pick 0, 0.25,
    // 0.5 or 0.75, so only about 3 records in 32 get a value other than 0.
    if ((seed >> 12) % 8 == 0) r.input_limit_whitespace = 0.25f * static_cast<float>((seed >> 16) % 4);
    if ((seed >> 20) % 16 == 0) r.recoverable_by_register_packing = 1.0f;
  }
  return out;
}

constexpr int64_t k_atoms = 1000000;

void BM_WhitespaceDeflate(benchmark::State& state) {
  const std::vector<RECORD> in = records(k_atoms);
  CUT_RPT_WHITESPACE tracker;
  for (auto _ : state) {
    tracker.register_whitespace_for_atoms(k_atoms, in.data(), 0, nullptr, CUT_RPT_WHITESPACE::WHITESPACE_FROM_CLUSTERING);
    benchmark::DoNotOptimize(tracker.get_num_bytes_in_compressed_whitespace_records());
  }
  // Counts the raw record size, not the deflated one, as the inflate benchmark does, so the two
  // rates compare directly.
  state.SetBytesProcessed(state.iterations() * k_atoms * static_cast<int64_t>(sizeof(RECORD)));
  state.counters["ratio_percent"] = 100.0 * static_cast<double>(tracker.get_num_bytes_in_compressed_whitespace_records()) /
                                    static_cast<double>(k_atoms * static_cast<int64_t>(sizeof(RECORD)));
}
BENCHMARK(BM_WhitespaceDeflate)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WhitespaceInflateAndIndex(benchmark::State& state) {
  const std::vector<RECORD> in = records(k_atoms);
  CUT_RPT_WHITESPACE tracker;
  tracker.register_whitespace_for_atoms(k_atoms, in.data(), 0, nullptr, CUT_RPT_WHITESPACE::WHITESPACE_FROM_CLUSTERING);
  // Expands once before timing, so that the first iteration, like the later ones, starts by
  // deflating live records.
  tracker.make_sure_all_data_is_live();
  for (auto _ : state) {
    state.PauseTiming();
    tracker.compress_whitespace_for_atoms();  // back to the deflated state
    state.ResumeTiming();
    tracker.make_sure_all_data_is_live();
    benchmark::DoNotOptimize(tracker.get_live_records());
  }
  state.SetBytesProcessed(state.iterations() * k_atoms * static_cast<int64_t>(sizeof(RECORD)));
}
BENCHMARK(BM_WhitespaceInflateAndIndex)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
