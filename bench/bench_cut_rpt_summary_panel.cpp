// The stage and flow summary panels of the 10^6-atom synthetic netlist (target: both panels, as
// CUT_RPT_UTILITY::update_summaries writes them, in under 1 s), on a Dravon device.
//
//   bench_cut_rpt_summary_panel --benchmark_counters_tabular=true
// FIT: the fitter's panel and the flow panel of an unplaced netlist (resource rows, the RAM
// estimator); SYN: the synthesis panel, whose ALM estimate packs the netlist as the estimate does.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <tbb/global_control.h>

#include "atomkit/report/cut_rpt_summary_panel.h"
#include "bench/netlist_gen.h"
#include "cut_rpt_atom_locations.h"
#include "cut_rpt_utility.h"
#include "cut_rpt_whitespace_tracker.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_project_files.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cga_interface.h"
#include "platform/report/rdb_report.h"

namespace {

constexpr int k_dravon_part = 1502;  // DV80-P400-I2

CDB_ATOM_NETLIST& netlist() {
  static const std::unique_ptr<CDB_ATOM_NETLIST> s_netlist = platform::bench::make_synthetic_netlist({});
  return *s_netlist;
}

// A facade over a one-revision project in a directory of its own.
std::unique_ptr<CMP_FACADE> open_facade() {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "bench_cut_rpt_summary_panel";
  std::filesystem::create_directories(dir);
  platform::kpf_write_project_file((dir / "chip.kpf").string(), {"chip", {"chip"}, "chip"}, nullptr);
  std::string error;
  std::unique_ptr<CMP_FACADE> facade = CMP_FACADE::open(dir.string(), "chip", "", &error);
  if (facade) {
    facade->set_family(DEV_FAMILY_DRAVON);
    facade->set_part(k_dravon_part);
  }
  return facade;
}

// Arguments: the summary kind and the number of threads (0: every core). With one thread the CPU
// time is all the work, whatever the machine's load.
void BM_UpdateSummaries(benchmark::State& state) {
  const CUT_SUMMARY_TYPE type = static_cast<CUT_SUMMARY_TYPE>(state.range(0));
  const int threads = state.range(1) > 0 ? static_cast<int>(state.range(1))
                                         : static_cast<int>(std::thread::hardware_concurrency());
  const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(threads));
  platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_DRAVON);
  platform::SCOPED_CURRENT_DEVICE device(k_dravon_part);
  std::unique_ptr<CMP_FACADE> facade = open_facade();
  if (device.get() == nullptr || !facade) {
    state.SkipWithError("no device or no project");
    return;
  }
  CDB_ATOM_NETLIST* atoms = &netlist();
  for (auto _ : state) {
    state.PauseTiming();
    cut_rpt_whitespace_tracker.clear();
    CUT_RPT_ATOM_LOCATIONS::clear_process_wide_locations();
    RDB_REPORT report;
    RDB_FOLDER_OBJECT* stage = report.get_root_folder()->create_folder("Stage");
    RDB_FOLDER_OBJECT* flow = report.get_root_folder()->create_folder("Flow");
    state.ResumeTiming();
    // As update_summaries: the stage's panel, then the flow panel.
    CUT_RPT_UTILITY::update_summary(*stage, type, facade.get(), atoms, CUT_PROCESSING_SUCCESSFUL,
                                    CUT_RPT_REPORT_MODE_NORMAL, nullptr);
    CUT_RPT_UTILITY::update_summary(*flow, CUT_SUMMARY_FLOW, facade.get(), atoms, CUT_PROCESSING_SUCCESSFUL,
                                    CUT_RPT_REPORT_MODE_NORMAL, nullptr);
    benchmark::DoNotOptimize(report.get_root_folder());
  }
  state.counters["atoms"] = static_cast<double>(atoms->size(CDB_TRAVERSE::FLATTEN));
  state.counters["threads"] = threads;
}
BENCHMARK(BM_UpdateSummaries)
    ->Args({CUT_SUMMARY_FIT, 1})
    ->Args({CUT_SUMMARY_FIT, 0})
    ->Args({CUT_SUMMARY_SYN, 1})
    ->Args({CUT_SUMMARY_SYN, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
