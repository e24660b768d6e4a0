// The fixed-point DSP rule lists of the Pelgar family and of the second RK family (Halvrin), each over
// 10^5 fixture DSP atoms, single-threaded: the common utility's check (snapshot and the whole rule
// table; for the RK family base and RK rules) per atom. Target: at least 100,000 atoms/s, and no heap
// allocation for an atom that breaks no rule (the snapshot lives on the stack).
// Links atomkit.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_alloc_count.h"
#include "bench/bench_dsp_fixture.h"
#include "cut_mac_common_util.h"
#include "cut_mac_unified_util.h"
#include "platform/catalog/cdb_mac_enums.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cga_interface.h"

KORVAN_BENCH_COUNT_ALLOCATIONS()

namespace {

using bench_dsp::FIXTURE;

constexpr unsigned k_atoms = 100000;

struct PORT_BITS {
  DB_INPUT_PORT_TYPE port;
  unsigned bits;
  bool driven;
};

// What differs between the two lists' fixtures: the RK family's blocks have the third multiplier
// pair and the test inputs, and register on clock enables where Pelgar names clocks.
struct FAMILY_CASE {
  DEV_FAMILY_ENUM family;
  std::vector<PORT_BITS> extra_ports;
  std::array<CGA_ENUM_DATA_ENUM, 5> register_enums;
  int register_value;
  bool needs_device;  // the RK roles come from the current device's family traits
};

const FAMILY_CASE k_pelgar = {DEV_FAMILY_PELGAR,
                              {},
                              {CGA_ENUM_AX_CLOCK, CGA_ENUM_AY_SCAN_IN_CLOCK, CGA_ENUM_BX_CLOCK,
                               CGA_ENUM_BY_CLOCK, CGA_ENUM_OUTPUT_CLOCK},
                              CDB_MAC_CLK_0,
                              false};

const FAMILY_CASE k_halvrin_rk = {
    DEV_FAMILY_HALVRIN_RK,
    {{DB_CX, 9, false}, {DB_CY, 9, false}, {DB_DX, 9, false}, {DB_DY, 9, false}, {DB_EX, 9, false},
     {DB_EY, 9, false}, {DB_FX, 9, false}, {DB_FY, 9, false}, {DB_DISABLE_SCANIN, 1, false},
     {DB_DISABLE_CHAINOUT, 1, false}, {DB_DFXLFSRENA, 1, false}, {DB_DFXMISRENA, 1, false}},
    {CGA_ENUM_AX_CLKEN, CGA_ENUM_AY_SCAN_IN_CLKEN, CGA_ENUM_BX_CLKEN, CGA_ENUM_BY_CLKEN,
     CGA_ENUM_OUTPUT_CLKEN},
    CDB_MAC_CLKEN_0,
    true};

// Sum-of-two blocks: driven operands, registered on clock (enable) 0 with the output register, with
// the ports of every rule present (scan and chain buses, control inputs, both results). A tenth of
// the atoms set a load constant out of range, so the list also reports (on the debug channel only).
FIXTURE make_fixture(const FAMILY_CASE& c) {
  platform::CGA_SCOPED_FAMILY cga_family(c.family);
  const CGA_INTERFACE* cga = cga_current_interface();
  FIXTURE f;
  f.netlist = std::make_unique<CDB_ATOM_NETLIST>("dsp");
  std::vector<PORT_BITS> in = {
      {DB_AX, 18, true},    {DB_AY, 18, true},      {DB_AZ, 18, false},       {DB_BX, 18, true},
      {DB_BY, 18, true},    {DB_BZ, 18, false},     {DB_COEFSELA, 3, false},  {DB_COEFSELB, 3, false},
      {DB_SUB, 1, false},   {DB_NEGATE, 1, false},  {DB_ACCUMULATE, 1, false}, {DB_LOADCONST, 1, false},
      {DB_CLEAR, 2, false}, {DB_SCANIN, 18, false}, {DB_CHAININ, 64, false},  {DB_CLOCK, 3, true},
      {DB_ENA, 3, true}};
  in.insert(in.end(), c.extra_ports.begin(), c.extra_ports.end());
  const std::vector<CDB_IPORT_SLOT> slots = bench_dsp::input_slots(in);
  std::vector<CDB_OPORT_SLOT> out;
  for (unsigned i = 0; i < 37; ++i) out.push_back({DB_RESULTA, static_cast<unsigned short>(i)});
  for (unsigned i = 0; i < 37; ++i) out.push_back({DB_RESULTB, static_cast<unsigned short>(i)});
  for (unsigned i = 0; i < 18; ++i) out.push_back({DB_SCANOUT, static_cast<unsigned short>(i)});
  for (unsigned i = 0; i < 64; ++i) out.push_back({DB_CHAINOUT, static_cast<unsigned short>(i)});
  CDB_ATOM_OTERM* driver = bench_dsp::make_driver(*f.netlist);
  for (unsigned n = 0; n < k_atoms; ++n) {
    CDB_ATOM_NODE* atom = f.netlist->create_atom(CDB_ATOM_MAC_52_ENUM, "mac" + std::to_string(n), slots, out);
    for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
      CDB_ATOM_ITERM* term = atom->iterm_slot(slot);
      for (const PORT_BITS& p : in) {
        if (p.driven && term->get_port_type() == p.port) f.netlist->connect(driver, term);
      }
    }
    CDB_ATOM_NODE* sink = f.netlist->create_atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, "snk" + std::to_string(n),
                                                 {{DB_DATA_A, 0}}, {{DB_COMB_OUT, 0}});
    f.netlist->connect(atom->get_output_term_by_type(DB_RESULTA, 0), sink->get_input_term_by_type(DB_DATA_A, 0));
    cga->set_enum_data(atom, CGA_ENUM_OPERATION_MODE, CDB_MAC_MODE_M18X18_SUMOF2);
    for (CGA_ENUM_DATA_ENUM source : {CGA_ENUM_OPERAND_SOURCE_MAX, CGA_ENUM_OPERAND_SOURCE_MAY,
                                      CGA_ENUM_OPERAND_SOURCE_MBX, CGA_ENUM_OPERAND_SOURCE_MBY}) {
      cga->set_enum_data(atom, source, CDB_MAC_OP_SRC_INPUT);
    }
    for (CGA_UINT_DATA_ENUM width : {CGA_UINT_AX_WIDTH, CGA_UINT_AY_SCAN_IN_WIDTH, CGA_UINT_BX_WIDTH,
                                     CGA_UINT_BY_WIDTH}) {
      cga->set_uint_data(atom, width, 18);
    }
    cga->set_uint_data(atom, CGA_UINT_RESULT_A_WIDTH, 37);
    for (CGA_ENUM_DATA_ENUM reg : c.register_enums) cga->set_enum_data(atom, reg, c.register_value);
    if (n % 10 == 0) cga->set_uint_data(atom, CGA_UINT_LOAD_CONST_VALUE, 64);
    f.atoms.push_back(atom);
  }
  return f;
}

void run_rule_list(benchmark::State& state, const FAMILY_CASE& c, const FIXTURE& fixture) {
  platform::CGA_SCOPED_FAMILY cga_family(c.family);
  std::unique_ptr<platform::SCOPED_CURRENT_DEVICE> device;
  if (c.needs_device) {
    device = std::make_unique<platform::SCOPED_CURRENT_DEVICE>(DEV_PART_MANAGER().get_typical_part_of(c.family));
  }
  CUT_MAC_UNIFIED_UTIL facade(c.family);
  facade.set_dont_post_error_messages(true);
  CUT_MAC_COMMON_UTIL& common = *facade.get_common_util();
  bench_dsp::check_atoms(state, fixture.atoms,
                         [&](CDB_ATOM_NODE* atom) { return common.is_legal(atom, nullptr); });
  // Heap allocations of one check of a clean atom: the snapshot and the rule loop take none.
  const uint64_t before = g_allocations.load();
  for (int i = 0; i < 100; ++i) benchmark::DoNotOptimize(common.is_legal(fixture.atoms[1], nullptr));
  state.counters["allocs/clean atom"] = static_cast<double>(g_allocations.load() - before) / 100.0;
}

void BM_mac_pg_rule_list(benchmark::State& state) {
  static const FIXTURE s_fixture = make_fixture(k_pelgar);
  run_rule_list(state, k_pelgar, s_fixture);
}
BENCHMARK(BM_mac_pg_rule_list)->Unit(benchmark::kMillisecond);

void BM_mac_hv_rule_list(benchmark::State& state) {
  static const FIXTURE s_fixture = make_fixture(k_halvrin_rk);
  run_rule_list(state, k_halvrin_rk, s_fixture);
}
BENCHMARK(BM_mac_hv_rule_list)->Unit(benchmark::kMillisecond);

}  // namespace
