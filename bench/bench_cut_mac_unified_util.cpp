// The fixed-point DSP facade's legality check over 10^5 fixture DSP atoms of each generation
// (Pelgar, Dravon, Halvrin), single-threaded: one facade per generation checks every atom.
// Target: at least 200,000 atoms/s. Links atomkit.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/bench_dsp_fixture.h"
#include "cut_mac_unified_util.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cga_interface.h"

namespace {

using bench_dsp::FIXTURE;
using bench_dsp::PORT_BITS;

// Makes 100,000 DSP atoms for a family the first time that family is measured, keeps them until
// the process ends, and hands them to bench_dsp::check_atoms with a callback into the facade. The
// three benchmark functions pass their family, atom type and mode to run, which opens the family
// scope, and for Dravon also a current device, before the checks start. The atoms are built before
// check_atoms is called.
constexpr unsigned k_atoms = 100000;

// A block with driven data inputs, its registers on clock 0, and its control inputs connected; a
// tenth of the atoms have an open clear bit, so the check also reports (on the debug channel only).

FIXTURE make_fixture(int family, CDB_ATOM_TYPE type, int mode) {
  platform::CGA_SCOPED_FAMILY cga_family(family);
  const CGA_INTERFACE* cga = cga_current_interface();
  FIXTURE f;
  f.netlist = std::make_unique<CDB_ATOM_NETLIST>("dsp");
  // Halvrin differs twice: one clock input instead of three, and registers set through
  // clock-enable attributes instead of clock attributes.
  const bool halvrin = family == DEV_FAMILY_HALVRIN;
  const std::vector<PORT_BITS> in = {{DB_AX, 18}, {DB_AY, 18}, {DB_BX, 18}, {DB_BY, 18}, {DB_CLOCK, halvrin ? 1u : 3u},
                                     {DB_ENA, 3}, {DB_CLEAR, 2}, {DB_ACCUMULATE, 1}};
  const std::vector<CDB_IPORT_SLOT> slots = bench_dsp::input_slots(in);
  std::vector<CDB_OPORT_SLOT> out;
  for (unsigned i = 0; i < 36; ++i) out.push_back({DB_RESULTA, static_cast<unsigned short>(i)});
  CDB_ATOM_OTERM* driver = bench_dsp::make_driver(*f.netlist);
  for (unsigned n = 0; n < k_atoms; ++n) {
    CDB_ATOM_NODE* atom = f.netlist->create_atom(type, "mac" + std::to_string(n), slots, out);
    for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
      CDB_ATOM_ITERM* term = atom->iterm_slot(slot);
      // Atom 20 leaves clear bit 1 open but has bit 0 driven; atom 21 has both driven. The
      // accumulate input keeps its slot unconnected on every atom.
      const bool open_clear = n % 10 == 0 && term->get_port_type() == DB_CLEAR && term->get_index() == 1;
      if (term->get_port_type() != DB_ACCUMULATE && !open_clear) f.netlist->connect(driver, term);
    }
    cga->set_enum_data(atom, CGA_ENUM_OPERATION_MODE, mode);
    for (CGA_ENUM_DATA_ENUM source : {CGA_ENUM_OPERAND_SOURCE_MAX, CGA_ENUM_OPERAND_SOURCE_MAY,
                                      CGA_ENUM_OPERAND_SOURCE_MBX, CGA_ENUM_OPERAND_SOURCE_MBY}) {
      cga->set_enum_data(atom, source, 1);
    }
    for (CGA_BOOL_DATA_ENUM flag : {CGA_BOOL_AY_USE_SCAN_IN, CGA_BOOL_BY_USE_SCAN_IN, CGA_BOOL_USE_CHAINADDER,
                                    CGA_BOOL_SIGNED_MAX, CGA_BOOL_SIGNED_MAY, CGA_BOOL_SIGNED_MBX,
                                    CGA_BOOL_SIGNED_MBY}) {
      cga->set_bool_data(atom, flag, false);
    }
    for (CGA_UINT_DATA_ENUM width : {CGA_UINT_AX_WIDTH, CGA_UINT_AY_SCAN_IN_WIDTH, CGA_UINT_BX_WIDTH,
                                     CGA_UINT_BY_WIDTH}) {
      cga->set_uint_data(atom, width, 18);
    }
    // An 18 by 18 bit product needs 36 bits, the same number as the RESULTA slots created above.
    cga->set_uint_data(atom, CGA_UINT_RESULT_A_WIDTH, 36);
    if (halvrin) {
      cga->set_enum_data(atom, CGA_ENUM_AX_CLKEN, 1);
      cga->set_enum_data(atom, CGA_ENUM_OUTPUT_CLKEN, 2);
    } else {
      cga->set_enum_data(atom, CGA_ENUM_AX_CLOCK, 1);
      cga->set_enum_data(atom, CGA_ENUM_BY_CLOCK, 1);
      cga->set_enum_data(atom, CGA_ENUM_OUTPUT_CLOCK, 1);
    }
    f.atoms.push_back(atom);
  }
  return f;
}

void run(benchmark::State& state, int family, CDB_ATOM_TYPE type, int mode) {
  // Declared outside the if so that the device stays current while the fixture is built and the
  // atoms are checked. For the other families it stays null.
  std::unique_ptr<platform::SCOPED_CURRENT_DEVICE> device;
  if (family == DEV_FAMILY_DRAVON) {
    device = std::make_unique<platform::SCOPED_CURRENT_DEVICE>(
        DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_DRAVON));
  }
  // Google Benchmark may call a benchmark function several times to settle its iteration count, so
  // the fixtures are static. The family number is the only key and must lie in 0 to 63. Type and
  // mode count only on the first call for a family, so measuring a second mode of the same family
  // would need a wider key.
  static std::unique_ptr<FIXTURE> s_fixtures[64];
  if (!s_fixtures[family]) s_fixtures[family] = std::make_unique<FIXTURE>(make_fixture(family, type, mode));
  const FIXTURE& f = *s_fixtures[family];
  // make_fixture closed its own family scope on return, so the checks need one of their own.
  platform::CGA_SCOPED_FAMILY cga_family(family);
  CUT_MAC_UNIFIED_UTIL facade(static_cast<DEV_FAMILY_ENUM>(family));
  facade.set_dont_post_error_messages(true);
  bench_dsp::check_atoms(state, f.atoms, [&](CDB_ATOM_NODE* atom) { return facade.is_legal(atom); });
}

void BM_mac_is_legal_pelgar(benchmark::State& state) {
  run(state, DEV_FAMILY_PELGAR, CDB_ATOM_MAC_52_ENUM, CDB_MAC_MODE_M18X18_FULL);
}
BENCHMARK(BM_mac_is_legal_pelgar)->Unit(benchmark::kMillisecond);

void BM_mac_is_legal_dravon(benchmark::State& state) {
  run(state, DEV_FAMILY_DRAVON, CDB_ATOM_DRAVON_MAC_ENUM, CDB_MAC_MODE_M18X18_FULL);
}
BENCHMARK(BM_mac_is_legal_dravon)->Unit(benchmark::kMillisecond);

void BM_mac_is_legal_halvrin(benchmark::State& state) {
  run(state, DEV_FAMILY_HALVRIN, CDB_ATOM_HALVRIN_MAC_ENUM, CDB_MAC_MODE_M18X18_FULL);
}
BENCHMARK(BM_mac_is_legal_halvrin)->Unit(benchmark::kMillisecond);

}  // namespace
