// Supply voltage validation on the largest shipped device: every supply and region of the device
// read from the revision's settings (some assigned, the rest at their defaults), checked against
// the device and tied to the core voltage, with the heap allocations per validation. Links atomkit.
// Target: under 1 ms per validation.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_alloc_count.h"
#include "bench/bench_largest_device.h"
#include "cut_voltage_util.h"
#include "platform/base/gen_helpers.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_project_files.h"
#include "platform/device/dev_data_index.h"
#include "platform/device/dev_device_file.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_chip_db_entry.h"

KORVAN_BENCH_COUNT_ALLOCATIONS()

namespace {

// The compile: the device with the most pads current, a revision with supply assignments, and a
// design whose chip entry holds the configuration IO level.
struct COMPILE {
  std::unique_ptr<platform::SCOPED_CURRENT_DEVICE> scope;
  std::filesystem::path dir;
  std::unique_ptr<CMP_FACADE> facade;
  int supplies = 0;

  COMPILE() {
    std::string error;
    const int best_part = korvan_bench_largest_part();
    scope = std::make_unique<platform::SCOPED_CURRENT_DEVICE>(best_part);
    for (const auto& desc : scope->get()->get_power_supply_info()->get_supply_descs())
      supplies += static_cast<int>(desc->get_regions().size());
    dir = std::filesystem::temp_directory_path() / ("bench_cut_voltage_util." + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    platform::kpf_write_project_file((dir / "chip.kpf").string(), {"chip", {"chip"}, "chip"}, nullptr);
    facade = CMP_FACADE::open(dir.string(), "chip", "", &error);
    facade->set_part(best_part);
    KHD_ROOT::get().attach_facade(facade.get());
    KHD_ROOT::get().open_design("")->set_current_state(KHD_DESIGN_STATE::create("chip"));
    facade->get_chip_entry()->set_configuration_vccio_level(DEV_VOLTAGE_V1_80);
    for (const auto& [variable, value] : {std::pair{ACF_VAR_VCCERAM_USER_VOLTAGE, "900"},
                                          std::pair{ACF_VAR_VCCP_USER_VOLTAGE, "0.85 V"}}) {
      HDB_ASSIGNMENT_FIELDS fields;
      fields.variable = variable;
      fields.value = value;
      facade->get_revision_namespace()->add_assignment(fields, &error);
    }
  }
  ~COMPILE() {
    facade.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

COMPILE& compile() {
  static COMPILE c;
  return c;
}

void BM_VerifyEverySupplyOfTheLargestDevice(benchmark::State& state) {
  COMPILE& c = compile();
  const uint64_t allocations = g_allocations.load();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        CUT_VOLTAGE_UTIL::verify_acf_voltage_values_valid_for_supported_power_supplies(c.facade.get(), 850));
  }
  state.counters["supplies_and_regions"] = c.supplies;
  state.counters["allocs_per_validation"] =
      static_cast<double>(g_allocations.load() - allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_VerifyEverySupplyOfTheLargestDevice)->Unit(benchmark::kMicrosecond);

}  // namespace
