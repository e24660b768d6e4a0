// ALE counting over a 10^6-atom netlist of LUTs (2 to 6 inputs) and the LAB registers they feed,
// located by the made-up packing (target: at least 2,000,000 atoms/s for the count).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "cut_rpt_ale_count.h"
#include "cut_rpt_atom_locations.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/netlist/cdb_atom_netlist.h"

namespace {

// Times counting half ALEs from a placement made up for a synthetic netlist. The benchmark builds
// the netlist and its locations once per call, then repeats only the count in the timed loop, with
// a new count object each time. The locations are built on the netlist's raw pointer, so the
// netlist is declared first and outlives them. The atom total is both the size to build and the
// items reported per iteration, so the two must agree.
constexpr unsigned k_atoms = 1'000'000;

CDB_ATOM_TYPE lab_register_type() {
  platform::WYS_DYNAMIC_PRIMITIVE p;
  p.name = "bench_ale_count_lab_ff";
  p.element = "FF";
  p.basic_type = CDB_ATOM_FF_ENUM;
  p.kinds = platform::detail::cdb_kind_set({CDB_KIND_FF, CDB_KIND_MODAL});
  p.ports = {{"d", DB_DATA_IN, 1, CVE_DODIWYG_PORT_INPUT}, {"q", DB_REG_OUT, 1, CVE_DODIWYG_PORT_OUTPUT}};
  return platform::wys_dynamic_atom_type(platform::wys_register_dynamic(p));
}

// Pairs of a LUT and its register; every fifth LUT stands alone, so ALE halves of every class occur.
std::unique_ptr<CDB_ATOM_NETLIST> make_netlist() {
  auto netlist = std::make_unique<CDB_ATOM_NETLIST>("bench");
  static constexpr DB_INPUT_PORT_TYPE k_data[] = {DB_DATA_A, DB_DATA_B, DB_DATA_C, DB_DATA_D, DB_DATA_E, DB_DATA_F};
  const CDB_ATOM_TYPE ff_type = lab_register_type();
  CDB_ATOM_NODE* driver = netlist->create_atom(CDB_ATOM_DRAVON_FF_ENUM, "driver", {{DB_DATA_IN, 0}}, {{DB_REG_OUT, 0}});
  CDB_ATOM_OTERM* source = driver->oterm_slot(0);
  unsigned made = 1;
  // The limit is tested only before a LUT, so a pair could overshoot it by one. Five LUTs bring
  // four registers, nine atoms in all, and 1 + 9 * 111,111 is exactly 1,000,000; another k_atoms
  // may not come out even.
  for (unsigned i = 0; made < k_atoms; ++i) {
    const unsigned inputs = 2 + i % 5;
    std::vector<CDB_IPORT_SLOT> in;
    for (unsigned k = 0; k < inputs; ++k) in.push_back({k_data[k], 0});
    CDB_ATOM_NODE* lut = netlist->create_atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, "l" + std::to_string(i), in, {{DB_COMB_OUT, 0}});
    for (unsigned k = 0; k < inputs; ++k) netlist->connect(source, lut->iterm_slot(k));
    ++made;
    // Uses the same remainder as the input count, so the LUTs left without a register are exactly
    // those with six inputs.
    if (i % 5 == 4) continue;
    CDB_ATOM_NODE* ff = netlist->create_atom(ff_type, "r" + std::to_string(i), {{DB_DATA_IN, 0}}, {{DB_REG_OUT, 0}});
    ff->cast_to_dynamic()->set_mode("LAB");
    netlist->connect(lut->oterm_slot(0), ff->iterm_slot(0));
    ++made;
  }
  return netlist;
}

void BM_AleCount(benchmark::State& state) {
  const std::unique_ptr<CDB_ATOM_NETLIST> netlist = make_netlist();
  CUT_RPT_ATOM_LOCATIONS locations(netlist.get());
  locations.generate_fake_locations_for_estimation(false);
  int half_ales = 0;
  for (auto _ : state) {
    CUT_RPT_ALE_COUNT counts;
    counts.update_ale_counts_from_placement(netlist.get(), &locations, DEV_FAMILY_DRAVON, nullptr);
    half_ales = counts.get_half_ale_count();
    benchmark::DoNotOptimize(half_ales);
  }
  state.SetItemsProcessed(state.iterations() * k_atoms);
  state.counters["half_ales"] = half_ales;
}
BENCHMARK(BM_AleCount)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
