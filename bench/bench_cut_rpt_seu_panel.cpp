// The SEU FIT table of a whole compile: create_panel over the 10^6-atom synthetic netlist, bound to
// a compilation on a generated Halvrin device whose routing graph has 10^6 elements, all of them
// used by the chip's routing network (target: under 2 s a table).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/netlist_gen.h"
#include "cut_rpt_seu_panel.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_project_files.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_assignment.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/kgl_forest.h"
#include "platform/report/rdb_report.h"
#include "tests/platform/device/route_fixture.h"

namespace {

constexpr int k_elements = 1'000'000;
constexpr const char* k_kinds[] = {"H2", "H3", "H4",       "H6",    "H10",  "H14",       "H24",
                                   "V2", "V4", "LAB_LINE", "LOCAL", "LEIM", "LEIM_INPUT"};

// A Halvrin device of 10^6 routing elements of the kinds above, a few LABs, RAM and DSP blocks.
std::unique_ptr<DEV_DEVICE> generated_device() {
  std::string text =
      "{\"format\": \"korvan-device\", \"version\": 1, \"family\": \"HALVRIN\", \"device\": \"R1\",\n"
      "\"basic\": {\"int\": {\"ALES_PER_LAB\": 10, \"REGISTERS_PER_ALE\": 2, \"FRAGMENTS_PER_ALE\": 4}},\n"
      "\"elements\": [{\"element\": \"LAB\", \"int\": {\"COUNT\": 50000}}, {\"element\": \"MEDIUM_EAB\", "
      "\"int\": "
      "{\"COUNT\": 2000}}, {\"element\": \"DSP_BLOCK\", \"int\": {\"COUNT\": 1000}}],\n"
      "\"die\": {\"width\": 2, \"height\": 2, \"blocks\": [[\"LAB\", 1, 1, 0]]},\n";
  text += platform::test::generated_routing_section(
      k_elements, std::vector<std::string>(std::begin(k_kinds), std::end(k_kinds))) +
          "}\n";
  std::string error;
  std::unique_ptr<DEV_DEVICE> device = platform::test::route_device(text, &error);
  if (device == nullptr) fprintf(stderr, "%s\n", error.c_str());
  return device;
}

// The compilation: a project, its facade, the design with the synthetic netlist, the SEU report on,
// and the chip's routing network of trees of 1000 nodes over every routing element.
struct COMPILE {
  COMPILE() {
    std::filesystem::create_directories(dir);
    platform::kpf_write_project_file((dir / "chip.kpf").string(), {"chip", {"chip"}, "chip"}, nullptr);
    std::string error;
    facade = CMP_FACADE::open(dir.string(), "chip", "", &error);
    if (!facade) {
      fprintf(stderr, "%s\n", error.c_str());
      return;
    }
    facade->set_family(DEV_FAMILY_HALVRIN);
    KHD_ROOT::get().attach_facade(facade.get());
    KHD_DESIGN* design = KHD_ROOT::get().open_design("");
    design->set_current_state(KHD_DESIGN_STATE::create("top"));
    KHD_DESIGN_STATE* state = design->get_current_state();
    HDB_NAMESPACE* ns = state->get_hdb();
    facade->set_hdb(ns, 0);
    CDB_CHIP_DB_ENTRY* chip = state->get_chip_entry();
    chip->set_atom_netlist(platform::bench::make_synthetic_netlist(platform::bench::NETLIST_SHAPE{}));
    KGL::FOREST<int, int>* network = chip->get_fcd_re_network();
    int root = -1;
    for (int i = 0; i < k_elements; ++i) {
      if (i % 1000 == 0)
        root = network->add_root(i);
      else
        network->add_child(root, i, 0);
    }
    HDB_ASSIGNMENT_FIELDS on;
    on.variable = ACF_VAR_SEU_FIT_REPORT;
    on.value = "ON";
    on.section_kind = ACF_SECTION_SEU;
    ns->add_assignment(on, &error);
  }
  ~COMPILE() {
    KHD_ROOT::get().detach();
    facade.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  std::filesystem::path dir = platform::bench::bench_dir() / "bench_seu_panel_project";
  platform::SCOPED_DESIGN_ROOT root;
  platform::SCOPED_CURRENT_DEVICE current{generated_device()};
  std::unique_ptr<CMP_FACADE> facade;
};

void BM_SeuCreatePanel(benchmark::State& state) {
  COMPILE compile;
  if (!compile.facade || compile.current.get() == nullptr) {
    state.SkipWithError("the compilation could not be set up");
    return;
  }
  for (auto _ : state) {
    std::unique_ptr<RDB_OBJECT> table(CUT_RPT_SEU_PANEL::create_panel(compile.facade.get(), true));
    if (table == nullptr) {
      state.SkipWithError("no table");
      return;
    }
    benchmark::DoNotOptimize(table.get());
  }
  state.SetItemsProcessed(state.iterations() * 1'000'000);
}
BENCHMARK(BM_SeuCreatePanel)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);

}  // namespace
