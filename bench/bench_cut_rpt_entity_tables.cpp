// The entity utilization table and the fractional entity table of the 10^6-atom synthetic netlist
// whose top-level atoms are spread over 10^4 instances (100 groups of 100), on the typical Dravon
// device (target: under 3 s each).
//
//   bench_cut_rpt_entity_tables --benchmark_counters_tabular=true
// Each run checks that the table has a row per instance and fails the benchmark otherwise.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/netlist_gen.h"
#include "cut_rpt_entity_utilization_collectors_sys.h"
#include "cut_rpt_utility.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_project_files.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cga_interface.h"
#include "platform/report/rdb_report.h"

namespace {

constexpr unsigned k_groups = 100;
constexpr unsigned k_instances_per_group = 100;

// A compilation over the synthetic netlist: project, facade, design state and the typical device.
struct DESIGN {
  std::unique_ptr<CMP_FACADE> facade;
  HDB_NAMESPACE* ns = nullptr;
  CDB_ATOM_NETLIST* netlist = nullptr;
  bool ready = false;

  DESIGN() {
    const std::filesystem::path dir = platform::bench::bench_dir() / "bench_rpt_entity_tables";
    std::filesystem::create_directories(dir);
    std::string error;
    if (!platform::kpf_write_project_file((dir / "chip.kpf").string(), {"chip", {"chip"}, "chip"}, &error))
      return;
    facade = CMP_FACADE::open(dir.string(), "chip", "", &error);
    if (!facade || !DMGR_UTILITY::create_typical_device(DEV_FAMILY_DRAVON)) return;
    facade->set_family(DEV_FAMILY_DRAVON);
    KHD_ROOT::get().attach_facade(facade.get());
    KHD_DESIGN* design = KHD_ROOT::get().open_design("");
    design->set_current_state(KHD_DESIGN_STATE::create("top"));
    KHD_DESIGN_STATE* state = design->get_current_state();
    ns = state->get_hdb();
    facade->set_hdb(ns, 0);
    std::unique_ptr<CDB_ATOM_NETLIST> made = platform::bench::make_synthetic_netlist({});
    // Top-level atoms go into g<group>|i<instance>; the blackbox levels keep their own hierarchy.
    unsigned n = 0;
    for (CDB_ATOM_NODE* atom : made->nodes(CDB_TRAVERSE::LOCAL)) {
      if (atom->is_box()) continue;
      const unsigned instance = n++ % (k_groups * k_instances_per_group);
      std::string name = "g" + std::to_string(instance / k_instances_per_group) + "|i" +
                         std::to_string(instance % k_instances_per_group) + "|";
      atom->append_name_to(name);
      atom->set_name(name);
    }
    netlist = made.get();
    netlist->set_namespace(ns);
    state->get_chip_entry()->set_atom_netlist(std::move(made));
    ready = true;
  }
  ~DESIGN() {
    KHD_ROOT::get().detach();
    DMGR_UTILITY::destroy_current_device();
  }
};

DESIGN& design() {
  static DESIGN s_design;
  return s_design;
}

void check_rows(benchmark::State& state, const RDB_OBJECT* object) {
  const auto* table = dynamic_cast<const RDB_TABLE_OBJECT*>(object);
  if (table == nullptr || table->get_rows().size() < k_groups * k_instances_per_group) {
    state.SkipWithError("the table lacks rows");
  } else {
    state.counters["rows"] = static_cast<double>(table->get_rows().size());
  }
}

void BM_EntityTable(benchmark::State& state) {
  platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_DRAVON);
  DESIGN& d = design();
  if (!d.ready) {
    state.SkipWithError("no design");
    return;
  }
  const CUT_RPT_UTILITY rpt(d.facade.get());
  for (auto _ : state) {
    std::unique_ptr<RDB_OBJECT> table(rpt.collect_entity_utilization_table(false, true, true));
    check_rows(state, table.get());
    benchmark::DoNotOptimize(table);
  }
  state.counters["atoms"] = static_cast<double>(d.netlist->size(CDB_TRAVERSE::FLATTEN));
}
BENCHMARK(BM_EntityTable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_FractionalEntityTable(benchmark::State& state) {
  platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_DRAVON);
  DESIGN& d = design();
  if (!d.ready) {
    state.SkipWithError("no design");
    return;
  }
  for (auto _ : state) {
    std::unique_ptr<RDB_OBJECT> table(CUT_RPT_UTILITY::collect_entity_utilization_table_fractional(
        d.netlist, d.ns, DEV_FAMILY_DRAVON, false, CUT_RPT_REPORT_MODE_NORMAL));
    check_rows(state, table.get());
    benchmark::DoNotOptimize(table);
  }
  state.counters["atoms"] = static_cast<double>(d.netlist->size(CDB_TRAVERSE::FLATTEN));
}
BENCHMARK(BM_FractionalEntityTable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The fractional table's ALM collector alone: 10^6 fragments, three to an ALM (a LUT in each half
// and a register), the ALMs met in an order unrelated to their keys, as a placement gives them.
void BM_AlmCollector(benchmark::State& state) {
  constexpr uint32_t k_fragments = 1000000;
  constexpr int k_positions[] = {0, 1, 3};
  constexpr int k_classes[] = {4, 8, 4};
  for (auto _ : state) {
    CUT_ALM_COLLECTOR collector;
    for (uint32_t i = 0; i < k_fragments; ++i) {
      const int64_t key = static_cast<int64_t>((uint64_t{i / 3} * 2654435761u) & 0xffffffffu);
      collector.add_fragment(key, k_positions[i % 3], nullptr, k_classes[i % 3]);
    }
    benchmark::DoNotOptimize(collector.get_alm_count());
  }
  state.counters["fragments"] = k_fragments;
}
BENCHMARK(BM_AlmCollector)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
