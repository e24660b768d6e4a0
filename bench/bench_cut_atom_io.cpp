// IO utility benchmarks on the largest shipped device: bank and sub-bank lookups by pad UID, and IO
// standard lookups (a pad's descriptor of each standard it supports, placeholder strengths, the
// standard's buffer symbol both ways) over every pad, with the heap allocations per lookup (expected:
// none). Links atomkit.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_alloc_count.h"
#include "bench/bench_largest_device.h"
#include "cut_atom_io.h"
#include "platform/device/dev_data_index.h"
#include "platform/device/dev_device_file.h"
#include "platform/device/dmgr_utility.h"

// Measures pad lookups on the device whose part korvan_bench_largest_part returns, with its pads
// and their UIDs gathered once and shared by the four benchmarks. Each benchmark fetches that
// device, then reads g_allocations, then counts its lookups in the timed loop and hands both
// numbers to report. That order matters: gathering the pads allocates, so a snapshot taken earlier
// would charge the setup to the lookups.
KORVAN_BENCH_COUNT_ALLOCATIONS()

namespace {

// The device with the most pads among the shipped ones, made current for the program.
struct LARGEST_DEVICE {
  // Kept as a member, not a local of the constructor, so the device stays current for as long as
  // the raw pointers in pads are in use.
  std::unique_ptr<platform::SCOPED_CURRENT_DEVICE> scope;
  std::vector<std::string> uids;
  // Filled in step with uids, so the same index in both lists means the same pad.
  std::vector<const DEV_PAD*> pads;

  LARGEST_DEVICE() {
    const int best_part = korvan_bench_largest_part();
    scope = std::make_unique<platform::SCOPED_CURRENT_DEVICE>(best_part);
    const DEV_PAD_INFO* info = scope->get()->get_pad_info();
    for (unsigned i = 0; i < info->get_number_of_pads(); ++i) {
      pads.push_back(info->get_pad(i));
      uids.push_back(info->get_pad(i)->get_string_data(DEV_PAD_STRING_UID));
    }
  }
};

LARGEST_DEVICE& largest() {
  static LARGEST_DEVICE s_device;
  return s_device;
}

void report(benchmark::State& state, uint64_t lookups, uint64_t allocations_before) {
  state.counters["pads"] = static_cast<double>(largest().pads.size());
  // Allocations since the snapshot divided by lookups: 50 allocations over 200 lookups give 0.25.
  // The test for zero lookups avoids a division by zero.
  state.counters["allocs_per_lookup"] =
      lookups ? static_cast<double>(g_allocations.load() - allocations_before) / static_cast<double>(lookups) : 0;
  state.SetItemsProcessed(static_cast<int64_t>(lookups));
}

void BM_BankIdFromUid(benchmark::State& state) {
  LARGEST_DEVICE& d = largest();
  uint64_t lookups = 0;
  const uint64_t before = g_allocations.load();
  for (auto _ : state) {
    for (const std::string& uid : d.uids) benchmark::DoNotOptimize(CUT_ATOM_IO::get_bank_id_from_uid(uid));
    lookups += d.uids.size();
  }
  report(state, lookups, before);
}
BENCHMARK(BM_BankIdFromUid);

void BM_SubBankFromUid(benchmark::State& state) {
  LARGEST_DEVICE& d = largest();
  uint64_t lookups = 0;
  const uint64_t before = g_allocations.load();
  for (auto _ : state) {
    for (const std::string& uid : d.uids) {
      benchmark::DoNotOptimize(CUT_ATOM_IO::get_sub_bank_id_from_uid(uid, IO96_SUB_BANK_TOP));
      benchmark::DoNotOptimize(CUT_ATOM_IO::get_sub_bank_id_from_uid(uid, IO96_SUB_BANK_BOTTOM));
    }
    // Each UID is asked about twice, for the top and the bottom sub-bank, so 100 UIDs add 200
    // lookups per iteration.
    lookups += 2 * d.uids.size();
  }
  report(state, lookups, before);
}
BENCHMARK(BM_SubBankFromUid);

void BM_IoStandardOfEveryPad(benchmark::State& state) {
  LARGEST_DEVICE& d = largest();
  uint64_t lookups = 0;
  const uint64_t before = g_allocations.load();
  for (auto _ : state) {
    for (const DEV_PAD* pad : d.pads) {
      for (const DEV_IO_STANDARD_DESC* desc : pad->get_io_standard_descs()) {
        // The standard comes from the pad's own descriptor list, so the pad is only asked for
        // standards that it lists.
        const DEV_IO_STANDARD_ENUM standard = desc->get_io_standard_enum();
        benchmark::DoNotOptimize(pad->get_io_standard_desc_by_enum(standard));
        benchmark::DoNotOptimize(CUT_ATOM_IO::translate_current_strength_type_common_for_new_families(
            standard, DEV_CURRENT_STRENGTH_DEFAULT, pad));
        // One count covers the descriptor lookup and the strength translation together, so
        // allocs_per_lookup is the cost of the pair.
        ++lookups;
      }
    }
  }
  report(state, lookups, before);
}
BENCHMARK(BM_IoStandardOfEveryPad);

void BM_IoStandardSymbolsOfEveryPad(benchmark::State& state) {
  LARGEST_DEVICE& d = largest();
  uint64_t lookups = 0;
  const uint64_t before = g_allocations.load();
  for (auto _ : state) {
    for (const DEV_PAD* pad : d.pads) {
      for (const DEV_IO_STANDARD_DESC* desc : pad->get_io_standard_descs()) {
        const CUT_ATOM_IO::ENUM_SYMBOL symbol = CUT_ATOM_IO::io_std_enum_to_symbol(desc->get_io_standard_enum());
        benchmark::DoNotOptimize(CUT_ATOM_IO::io_std_symbol_to_enum(symbol));
        // The round trip from enum to symbol and back counts as one lookup. Ten pads with 30
        // descriptors each make 300 per iteration.
        ++lookups;
      }
    }
  }
  report(state, lookups, before);
}
BENCHMARK(BM_IoStandardSymbolsOfEveryPad);

}  // namespace
