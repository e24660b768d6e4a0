// The readable atom dump of the 10^6-atom synthetic netlist (list order and sorted by path), and the
// whole-netlist legality check over the same netlist.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "bench/netlist_gen.h"
#include "cut_atom_dumper.h"
#include "cut_post_syn_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cga_interface.h"

namespace {

// Times the atom dumper, unsorted and then sorted, and the whole-netlist legality check on one
// netlist that is built on first use and kept for all three benchmarks. The netlist points to a
// namespace made by the name manager beside it, so the namespace is set once both exist and
// cleared before either is destroyed. Each benchmark fetches the netlist and its atom count before
// its timed loop, so neither costs anything in the rates.
struct NAMED_NETLIST {
  // Declared before netlist because members are destroyed in reverse order: the manager must
  // outlive the netlist that uses its namespace.
  std::unique_ptr<HDB_NAME_MGR> names = std::make_unique<HDB_NAME_MGR>();
  std::unique_ptr<CDB_ATOM_NETLIST> netlist = platform::bench::make_synthetic_netlist({});
  NAMED_NETLIST() { netlist->set_namespace(names->create_namespace("top")); }
  ~NAMED_NETLIST() { netlist->set_namespace(nullptr); }
};

NAMED_NETLIST& shared_netlist() {
  static NAMED_NETLIST n;
  return n;
}

void dump(benchmark::State& state, bool sorted) {
  platform::MSG_CAPTURE quiet;
  // Drops overrides left by earlier code, so the unsorted run can't inherit the sort switch; the
  // second clear at the end does the same for whatever runs next.
  platform::cfg_clear_overrides();
  if (sorted) platform::cfg_set_override("cut_atom_dumper_sort_netlist_by_atom_hpath", "on");
  CDB_ATOM_NETLIST* netlist = shared_netlist().netlist.get();
  const auto atoms = static_cast<double>(netlist->size(CDB_TRAVERSE::FLATTEN));
  const std::filesystem::path path = platform::bench::bench_dir() / "bench_atom_dump.txt";
  CUT_ATOM_DUMPER dumper(static_cast<CDB_CHIP_DB_ENTRY*>(nullptr));
  size_t dumped = 0;
  for (auto _ : state) {
    dumper.dump_atom_netlist(path.string(), netlist, false, false);
    // Counts atoms over all iterations: two dumps of 1,000,000 atoms give 2,000,000, which kIsRate
    // then divides by the measured time.
    dumped += static_cast<size_t>(atoms);
  }
  state.counters["atoms"] = atoms;
  // Must come before the remove below, as this form of file_size throws when the file is missing.
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  state.counters["atoms/s"] = benchmark::Counter(static_cast<double>(dumped), benchmark::Counter::kIsRate);
  std::filesystem::remove(path);
  platform::cfg_clear_overrides();
}

void BM_dump_synthetic_netlist(benchmark::State& state) {
  dump(state, false);
}
BENCHMARK(BM_dump_synthetic_netlist)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_dump_synthetic_netlist_sorted(benchmark::State& state) {
  dump(state, true);
}
BENCHMARK(BM_dump_synthetic_netlist_sorted)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_legality_check_atom_netlist(benchmark::State& state) {
  platform::MSG_CAPTURE quiet;
  platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_DRAVON);
  CDB_ATOM_NETLIST* netlist = shared_netlist().netlist.get();
  const auto atoms = static_cast<double>(netlist->size(CDB_TRAVERSE::FLATTEN));
  size_t checked = 0;
  bool ok = true;
  for (auto _ : state) {
    bool non_wysiwyg = false;
    // Folding each result into ok, which DoNotOptimize reads after the loop, keeps the calls from
    // being optimized away.
    ok &= cut_legality_check_atom_netlist(DEV_FAMILY_DRAVON, boost::none, netlist, &non_wysiwyg, false, true,
                                          {});
    checked += static_cast<size_t>(atoms);
  }
  benchmark::DoNotOptimize(ok);
  state.counters["atoms"] = atoms;
  state.counters["atoms/s"] = benchmark::Counter(static_cast<double>(checked), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_legality_check_atom_netlist)->Unit(benchmark::kMillisecond);

}  // namespace
