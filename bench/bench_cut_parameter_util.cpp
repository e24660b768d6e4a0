// Parameter lists of 10^5 mixed atoms (logic cells, registers, DSP blocks, IO PLLs, SERDES, clock
// enables, and atom types with the generic listing), in atoms per second and heap allocations per
// atom; a DSP list drops its zero widths without building their texts.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "bench/bench_alloc_count.h"
#include "../atomkit/params/cut_parameter_util_impl.h"
#include "cut_parameter_util.h"
#include "cut_util.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cga_interface.h"

// Measures how fast CUT_PARAMETER_UTIL lists atom parameters and, for the mixed atoms, how often
// that allocates. Both benchmarks get their netlist from mix(), which builds it once; fill gives
// attributes their values before the timed loops. The mixed run reads g_allocations before and
// after each sweep, while the HBM run adds an atom of its own and reports only a rate.
KORVAN_BENCH_COUNT_ALLOCATIONS()

namespace {

constexpr unsigned k_atoms = 100'000;

// Gives every attribute a table-driven list reads a value.
void fill(CDB_ATOM_NODE* atom, CUT_PARAM_LIST_ID list) {
  // Writes through the current interface, so a family scope must be open; the one in MIX serves
  // both benchmarks.
  CGA_INTERFACE* cga = cga_current_interface();
  for (const CUT_PARAM_TABLE_ENTRY& e : cut_param_table(list)) {
    // An entry's id has meaning only together with its kind, which picks both the setter and the
    // enum the id is cast to. Kinds without a case are left unset.
    switch (e.kind) {
      case platform::CGA_KIND_BITVEC: cga->set_bitvec_data(atom, CGA_BITVEC_DATA_ENUM(e.id), {true, false, true}); break;
      case platform::CGA_KIND_BOOL: cga->set_bool_data(atom, CGA_BOOL_DATA_ENUM(e.id), true); break;
      case platform::CGA_KIND_ENUM: cga->set_enum_data(atom, CGA_ENUM_DATA_ENUM(e.id), 2); break;
      case platform::CGA_KIND_INT: cga->set_int_data(atom, CGA_INT_DATA_ENUM(e.id), 12); break;
      case platform::CGA_KIND_STRING: cga->set_string_data(atom, CGA_STRING_DATA_ENUM(e.id), "name"); break;
      case platform::CGA_KIND_TIME: cga->set_time_data(atom, CGA_TIME_DATA_ENUM(e.id), BIG_TIME("2.5 ns")); break;
      // Ids divisible by three get zero: 9 gives 0, 10 gives 1 and 11 gives 2, so zero and nonzero
      // values can both occur.
      case platform::CGA_KIND_UINT: cga->set_uint_data(atom, CGA_UINT_DATA_ENUM(e.id), e.id % 3); break;
      default: break;
    }
  }
}

struct MIX {
  // Declared first, so the scope is open before the netlist and the constructor body need it, and
  // closes after the netlist is gone.
  platform::CGA_SCOPED_FAMILY family{52};
  std::unique_ptr<CDB_ATOM_NETLIST> netlist = std::make_unique<CDB_ATOM_NETLIST>("bench");
  std::vector<CDB_ATOM_NODE*> atoms;
  MIX() {
    for (unsigned i = 0; i < k_atoms; ++i) {
      const std::string name = "a" + std::to_string(i);
      CDB_ATOM_NODE* atom = nullptr;
      // Each remainder gets 12,500 atoms: 25,000 logic cells, 25,000 registers and 12,500 of each
      // other type. Only the DSP and SERDES atoms are filled.
      switch (i % 8) {
        case 0:
        case 1:
          atom = netlist->create_atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, name, {{DB_DATA_A, 0}}, {{DB_COMB_OUT, 0}});
          break;
        case 2:
        case 3:
          atom = netlist->create_atom(CDB_ATOM_FF_46_ENUM, name, {{DB_DATA_IN, 0}}, {{DB_REG_OUT, 0}});
          break;
        case 4:
          atom = netlist->create_atom(CDB_ATOM_MAC_52_ENUM, name, {}, {});
          fill(atom, CUT_PARAM_LIST_PELGAR_DSP);
          break;
        case 5:
          atom = netlist->create_atom(CDB_ATOM_PELGAR_IO_SERDES_DPA_ENUM, name, {}, {});
          fill(atom, CUT_PARAM_LIST_IO_SERDES_DPA);
          break;
        case 6:
          atom = netlist->create_atom(CDB_ATOM_PELGAR_CLOCK_ENABLE_ENUM, name, {}, {});
          break;
        default:
          atom = netlist->create_atom(CDB_ATOM_PELGAR_IOPLL_ENUM, name, {}, {});
          break;
      }
      atoms.push_back(atom);
    }
  }
};

MIX& mix() {
  static MIX s_mix;
  return s_mix;
}

void BM_ParameterListsOfMixedAtoms(benchmark::State& state) {
  MIX& m = mix();
  CUT_UTIL util(0, nullptr);
  CUT_PARAMETER_UTIL params(&util);
  std::vector<CUT_ATOM_PARAMETER> list;
  uint64_t entries = 0;
  uint64_t allocations = 0;
  for (auto _ : state) {
    const uint64_t before = g_allocations.load(std::memory_order_relaxed);
    for (CDB_ATOM_NODE* atom : m.atoms) {
      // clear keeps the vector's capacity, so later lists can reuse the storage.
      list.clear();
      params.get_parameter_list(atom, &list, true, false);
      entries += list.size();
    }
    allocations += g_allocations.load(std::memory_order_relaxed) - before;
    benchmark::DoNotOptimize(list.data());
  }
  // Three sweeps make 300,000 lists, so 600,000 allocations would show as 2 per atom.
  const double lists = static_cast<double>(state.iterations()) * k_atoms;
  state.counters["atoms_per_s"] = benchmark::Counter(lists, benchmark::Counter::kIsRate);
  state.counters["entries_per_atom"] = static_cast<double>(entries) / lists;
  state.counters["allocs_per_atom"] = static_cast<double>(allocations) / lists;
}
BENCHMARK(BM_ParameterListsOfMixedAtoms)->Unit(benchmark::kMillisecond);

// The largest list: 2,798 entries of one HBM controller.
void BM_HbmControllerList(benchmark::State& state) {
  MIX& m = mix();
  // Goes into the shared netlist but not into m.atoms, so the mixed run never lists it.
  CDB_ATOM_NODE* hbm = m.netlist->create_atom(CDB_ATOM_HALVRIN_HBM_CONTROLLER_ENUM, "hbm", {}, {});
  fill(hbm, CUT_PARAM_LIST_HALVRIN_HBM_CONTROLLER);
  CUT_UTIL util(0, nullptr);
  CUT_PARAMETER_UTIL params(&util);
  std::vector<CUT_ATOM_PARAMETER> list;
  for (auto _ : state) {
    list.clear();
    params.get_parameter_list(hbm, &list, true, false);
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["lists_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HbmControllerList)->Unit(benchmark::kMicrosecond);

}  // namespace
