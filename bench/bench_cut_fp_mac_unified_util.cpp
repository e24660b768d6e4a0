// The floating-point DSP facade over 10^5 fixture atoms of each generation (Halvrin, Pelgar,
// Dravon), single-threaded: is_legal with one facade per generation (target: at least 200,000
// atoms/s), and the core's is_dsp_not_sufficiently_registered, which builds a facade per call
// (allocations per call reported: the facade's own utility is the only one expected). Links atomkit.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/bench_alloc_count.h"
#include "bench/bench_dsp_fixture.h"
#include "cut_fp_mac_unified_util.h"
#include "cut_zelo_util.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cga_interface.h"

KORVAN_BENCH_COUNT_ALLOCATIONS()

namespace {

using bench_dsp::FIXTURE;
using bench_dsp::PORT_BITS;

constexpr unsigned k_atoms = 100000;

// Blocks in a line: each one's result feeds the next one's first operand, the second operand and
// the controls come from one driver; the registers of the mode are in use. Every block is legal.

struct GENERATION {
  DEV_FAMILY_ENUM family;
  CDB_ATOM_TYPE type;
  int mode;
  std::vector<PORT_BITS> inputs;
  DB_INPUT_PORT_TYPE chained, driven;  // fed by the previous block's result; by the driver
  DB_OUTPUT_PORT_TYPE result;
  std::vector<CGA_ENUM_DATA_ENUM> registers;
};

const GENERATION& generation(DEV_FAMILY_ENUM family) {
  static const GENERATION k_halvrin{
      DEV_FAMILY_HALVRIN, CDB_ATOM_HALVRIN_FP_MAC_ENUM, 22,
      {{DB_FP32_ADDER_A, 32}, {DB_FP32_ADDER_B, 32}, {DB_FP32_MULT_A, 32}, {DB_FP32_MULT_B, 32},
       {DB_FP16_MULT_TOP_A, 16}, {DB_FP16_MULT_TOP_B, 16}, {DB_FP16_MULT_BOT_A, 16}, {DB_FP16_MULT_BOT_B, 16},
       {DB_CHAININ, 32}, {DB_ACCUMULATE, 1}, {DB_CLOCK, 1}, {DB_ENA, 3}, {DB_CLEAR, 2}},
      DB_FP32_MULT_A, DB_FP32_MULT_B, DB_FP32_RESULT,
      {CGA_ENUM_FP32_MULT_A_CLKEN, CGA_ENUM_FP32_MULT_B_CLKEN, CGA_ENUM_MULT_PIPELINE_CLKEN,
       CGA_ENUM_MULT_2ND_PIPELINE_CLKEN, CGA_ENUM_OUTPUT_CLKEN}};
  static const GENERATION k_pelgar{
      DEV_FAMILY_PELGAR, CDB_ATOM_FP_MAC_57_ENUM, 16,
      {{DB_AX, 32}, {DB_AY, 32}, {DB_AZ, 32}, {DB_CHAININ, 32}, {DB_ACCUMULATE, 1}, {DB_CLOCK, 3}, {DB_ENA, 3},
       {DB_CLEAR, 2}},
      DB_AY, DB_AZ, DB_RESULTA,
      {CGA_ENUM_AY_CLOCK, CGA_ENUM_AZ_CLOCK, CGA_ENUM_MULT_PIPELINE_CLOCK, CGA_ENUM_MULT_2ND_PIPELINE_CLOCK,
       CGA_ENUM_OUTPUT_CLOCK}};
  static const GENERATION k_dravon{
      DEV_FAMILY_DRAVON, CDB_ATOM_DRAVON_FP_MAC_ENUM, 16,
      {{DB_AX, 32}, {DB_AY, 32}, {DB_AZ, 32}, {DB_CHAININ, 32}, {DB_ACCUMULATE, 1}, {DB_CLOCK, 3}, {DB_ENA, 3},
       {DB_CLEAR, 2}},
      DB_AY, DB_AZ, DB_RESULTA,
      {CGA_ENUM_AY_CLOCK, CGA_ENUM_AZ_CLOCK, CGA_ENUM_MULT_PIPELINE_CLOCK, CGA_ENUM_OUTPUT_CLOCK}};
  return family == DEV_FAMILY_HALVRIN ? k_halvrin : family == DEV_FAMILY_PELGAR ? k_pelgar : k_dravon;
}

FIXTURE make_fixture(const GENERATION& g) {
  platform::CGA_SCOPED_FAMILY cga_family(g.family);
  const CGA_INTERFACE* cga = cga_current_interface();
  FIXTURE f;
  f.netlist = std::make_unique<CDB_ATOM_NETLIST>("fp_dsp");
  const std::vector<CDB_IPORT_SLOT> slots = bench_dsp::input_slots(g.inputs);
  std::vector<CDB_OPORT_SLOT> out;
  for (unsigned i = 0; i < 32; ++i) {
    out.push_back({g.result, static_cast<unsigned short>(i)});
    out.push_back({DB_CHAINOUT, static_cast<unsigned short>(i)});
  }
  CDB_ATOM_OTERM* driver = bench_dsp::make_driver(*f.netlist);
  CDB_ATOM_NODE* previous = nullptr;
  for (unsigned n = 0; n <= k_atoms; ++n) {
    CDB_ATOM_NODE* atom = f.netlist->create_atom(g.type, "fp" + std::to_string(n), slots, out);
    for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
      CDB_ATOM_ITERM* term = atom->iterm_slot(slot);
      const DB_INPUT_PORT_TYPE port = term->get_port_type();
      if (port == g.chained && previous != nullptr) {
        f.netlist->connect(previous->get_output_term_by_type(g.result, term->get_index()), term);
      } else if (port == g.chained || port == g.driven || ((port == DB_CLOCK || port == DB_ENA) && term->get_index() == 0) ||
                 port == DB_CLEAR) {
        f.netlist->connect(driver, term);
      }
    }
    cga->set_enum_data(atom, CGA_ENUM_OPERATION_MODE, g.mode);
    cga->set_enum_data(atom, CGA_ENUM_CLEAR_TYPE, CDB_MAC_CLEAR_TYPE_ACLR);
    cga->set_uint_data(atom, CGA_UINT_PL_FP16_INPUT_WIDTH, 16);
    for (CGA_ENUM_DATA_ENUM reg : g.registers) cga->set_enum_data(atom, reg, 1);
    // The last block only feeds the line's end; it is not measured.
    if (n < k_atoms) f.atoms.push_back(atom);
    previous = atom;
  }
  return f;
}

const FIXTURE& fixture(DEV_FAMILY_ENUM family) {
  static std::unique_ptr<FIXTURE> s_fixtures[64];
  if (!s_fixtures[family]) s_fixtures[family] = std::make_unique<FIXTURE>(make_fixture(generation(family)));
  return *s_fixtures[family];
}

void run_is_legal(benchmark::State& state, DEV_FAMILY_ENUM family) {
  const FIXTURE& f = fixture(family);
  platform::CGA_SCOPED_FAMILY cga_family(family);
  CUT_FP_MAC_UNIFIED_UTIL facade(true, family);
  bench_dsp::check_atoms(state, f.atoms, [&](CDB_ATOM_NODE* atom) { return facade.is_legal(atom); });
}

void BM_fp_mac_is_legal_halvrin(benchmark::State& state) { run_is_legal(state, DEV_FAMILY_HALVRIN); }
BENCHMARK(BM_fp_mac_is_legal_halvrin)->Unit(benchmark::kMillisecond);
void BM_fp_mac_is_legal_pelgar(benchmark::State& state) { run_is_legal(state, DEV_FAMILY_PELGAR); }
BENCHMARK(BM_fp_mac_is_legal_pelgar)->Unit(benchmark::kMillisecond);
void BM_fp_mac_is_legal_dravon(benchmark::State& state) { run_is_legal(state, DEV_FAMILY_DRAVON); }
BENCHMARK(BM_fp_mac_is_legal_dravon)->Unit(benchmark::kMillisecond);

// The register sufficiency the core asks, a facade of the current device per call; every third
// block's first timing-critical register is switched off, so the walk also finds an answer early.
void BM_fp_mac_not_sufficiently_registered(benchmark::State& state) {
  const DEV_FAMILY_ENUM family = DEV_FAMILY_HALVRIN;
  const FIXTURE& f = fixture(family);
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(family));
  platform::CGA_SCOPED_FAMILY cga_family(family);
  for (unsigned i = 0; i < f.atoms.size(); i += 3) {
    cga_current_interface()->set_enum_data(f.atoms[i], CGA_ENUM_FP32_MULT_A_CLKEN, 0);
  }
  uint64_t atoms = 0;
  uint64_t insufficient = 0;
  const uint64_t allocations_before = g_allocations.load();
  for (auto _ : state) {
    for (CDB_ATOM_NODE* atom : f.atoms) insufficient += CUT_ZELO_UTIL::is_dsp_not_sufficiently_registered(atom) ? 1 : 0;
    atoms += f.atoms.size();
  }
  const uint64_t allocations = g_allocations.load() - allocations_before;
  for (unsigned i = 0; i < f.atoms.size(); i += 3) {
    cga_current_interface()->set_enum_data(f.atoms[i], CGA_ENUM_FP32_MULT_A_CLKEN, 1);
  }
  state.counters["atoms/s"] = benchmark::Counter(static_cast<double>(atoms), benchmark::Counter::kIsRate);
  state.counters["insufficient"] = static_cast<double>(insufficient) / static_cast<double>(atoms == 0 ? 1 : atoms);
  state.counters["allocs/call"] = static_cast<double>(allocations) / static_cast<double>(atoms == 0 ? 1 : atoms);
}
BENCHMARK(BM_fp_mac_not_sufficiently_registered)->Unit(benchmark::kMillisecond);

}  // namespace
