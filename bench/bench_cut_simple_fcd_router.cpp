// The simple FCD router on the 10^6-atom synthetic netlist over a generated device with FCD routing
// (gen_device --fcd-routing yes, about 65,000 logic elements, written to the bench directory at run
// time): atoms fill the logic elements in column order, so a load with the next id sits one LAB
// above its driver and is an FCD candidate. One run per thread count (1, 2, 4, 8); the counters give
// the connections made, and wall and process CPU time are both reported (the machine is shared).
#include <benchmark/benchmark.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "bench/netlist_gen.h"
#include "cut_simple_fcd_router.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_device_file.h"
#include "platform/device/dev_json.h"
#include "platform/device/dev_route_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_re_routing.h"
#include "tests/platform/device/route_fixture.h"

namespace {

std::unique_ptr<DEV_DEVICE> generated_device() {
  const std::string path = (platform::bench::bench_dir() / "fcd_bench.device.json").string();
  const std::string command = std::string(KORVAN_GEN_DEVICE) +
                              " --family HALVRIN --device R1 --pads 400 --blocks 200000 --fcd-routing yes --out " + path;
  if (std::system(command.c_str()) != 0) return nullptr;
  std::string text, error;
  if (!platform::read_device_data_file(path, &text, &error)) return nullptr;
  return platform::test::route_device(text, &error);  // the routing tests' one-device family
}

struct SETUP {
  platform::SCOPED_CURRENT_DEVICE current{generated_device()};
  CDB_CHIP_DB_ENTRY chip;
  std::vector<unsigned> out_re;  // by atom id
  std::vector<unsigned> in_re;

  SETUP() {
    chip.set_atom_netlist(platform::bench::make_synthetic_netlist(platform::bench::NETLIST_SHAPE{}));
    const DEV_DEVICE* device = current.get();
    if (device == nullptr) return;
    // Logic elements by column, then slot, then row: consecutive slots are one LAB apart.
    const DEV_DIE_INFO* die = device->get_die_info();
    std::vector<unsigned> les = die->get_blocks_of_element(DEV_ELEMENT_LE_COMB);
    std::sort(les.begin(), les.end(), [die](unsigned a, unsigned b) {
      const DEV_PLACE_BLOCK* p = die->get_block(a);
      const DEV_PLACE_BLOCK* q = die->get_block(b);
      return std::tie(p->x, p->z, p->y) < std::tie(q->x, q->z, q->y);
    });
    const PVKN_ROUTE_INFO* route = device->get_route_info();
    const unsigned ids = chip.get_atom_netlist()->get_max_atom_id();
    out_re.resize(ids);
    in_re.resize(ids);
    for (unsigned id = 0; id < ids; ++id) {
      const unsigned le = les[id % les.size()];
      out_re[id] = route->get_block_icd_port_gid(le, "fcd_out");
      in_re[id] = route->get_block_icd_port_gid(le, "fcd_in");
    }
  }
};

SETUP& setup() {
  static SETUP s;
  return s;
}

void BM_SimpleFcdRouter(benchmark::State& state) {
  SETUP& s = setup();
  if (s.current.get() == nullptr) {
    state.SkipWithError("the generated device did not read");
    return;
  }
  CDB_RE_ROUTING_INI::set_use_cdb_re_routing(false);
  const auto oterm = [&s](CDB_ATOM_OTERM* o, std::vector<unsigned>* res) {
    res->push_back(s.out_re[o->get_my_node()->get_id()]);
    return true;
  };
  const auto iterm = [&s](CDB_ATOM_ITERM* i, unsigned* re) {
    *re = s.in_re[i->get_my_node()->get_id()];
    return true;
  };
  tbb::task_arena arena(static_cast<int>(state.range(0)));
  size_t connections = 0;
  for (auto _ : state) {
    s.chip.get_fcd_network().clear();
    arena.execute([&] {
      CUT_SIMPLE_FCD_ROUTER router(&s.chip, s.current.get()->get_route_info(), oterm, iterm);
      router.work();
    });
    connections = s.chip.get_fcd_network().roots().size();
  }
  state.counters["connections"] = static_cast<double>(connections);
  state.counters["atoms"] = static_cast<double>(s.chip.get_atom_netlist()->get_max_atom_id());
}
BENCHMARK(BM_SimpleFcdRouter)
    ->Arg(1)->Arg(2)->Arg(4)->Arg(8)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(3);

}  // namespace
