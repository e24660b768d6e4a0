// The SEU routing count over a network of 10^6 used routing nodes of a generated routing graph
// (10^6 elements of the twenty routing kinds the count knows, LAB input multiplexers among them,
// made as device text at run time). The counter gives nodes per second (target: 10^7 or more).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "cut_rpt_seu_panel.h"
#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/kgl_forest.h"
#include "tests/platform/device/route_fixture.h"

namespace {

constexpr int k_elements = 1'000'000;
constexpr const char* k_kinds[] = {"H2", "H3", "H4", "H6", "H10", "H14", "H24", "H32", "V2", "V3",
                                   "V4", "V12", "V14", "V16", "V27", "LAB_LINE", "LOCAL", "LEIM", "LEIM_INPUT",
                                   "LAB_INPUT_MUX"};

std::unique_ptr<DEV_DEVICE> generated_device() {
  std::string text =
      "{\"format\": \"korvan-device\", \"version\": 1, \"family\": \"HALVRIN\", \"device\": \"R1\",\n"
      "\"die\": {\"width\": 2, \"height\": 2, \"blocks\": [[\"LAB\", 1, 1, 0]]},\n";
  text += platform::test::generated_routing_section(
      k_elements, std::vector<std::string>(std::begin(k_kinds), std::end(k_kinds))) +
          "}\n";
  std::string error;
  return platform::test::route_device(text, &error);
}

// Trees of 1000 nodes: a root and its children, each node a routing-graph node id.
KGL::FOREST<int, int> network_of(int nodes) {
  KGL::FOREST<int, int> network;
  int root = -1;
  for (int i = 0; i < nodes; ++i) {
    if (i % 1000 == 0) {
      root = network.add_root(i);
    } else {
      network.add_child(root, i, 0);
    }
  }
  return network;
}

void BM_SeuRoutingNetworkTraversal(benchmark::State& state) {
  static platform::SCOPED_CURRENT_DEVICE* current = new platform::SCOPED_CURRENT_DEVICE(generated_device());
  const DEV_DEVICE* device = current->get();
  if (device == nullptr || device->get_route_info() == nullptr) {
    state.SkipWithError("the generated device does not read");
    return;
  }
  const KGL::FOREST<int, int> network = network_of(k_elements);
  for (auto _ : state) {
    CUT_SEU_VALUES values{};
    values.set_tech_type(DEV_FAMILY_HALVRIN);
    CUT_RPT_SEU_PANEL::routing_network_traversal(&network, device->get_route_info(), &values);
    benchmark::DoNotOptimize(values);
  }
  state.SetItemsProcessed(state.iterations() * k_elements);
}
BENCHMARK(BM_SeuRoutingNetworkTraversal)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
