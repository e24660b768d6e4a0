// IO assignment legality over 10^5 pins (target: under 1 s): output pads under the project's default
// standard, a third with a current strength, a third with a slew rate as well, so the run meets
// every kind of finding and fills both report tables. Links atomkit.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "cut_atom_io.h"
#include "cut_atom_io_assignment_legality.h"
#include "platform/base/gen_helpers.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_project_files.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cga_interface.h"
#include "tests/atomkit/io/test_cut_atom_io_pair_device_text.h"

namespace {

// Times one call of check_legality on a design rebuilt for each iteration while the clock is
// paused. The project file is written once to a temporary directory and opened again each time. A
// fresh namespace is given to both the facade and the netlist, so that the assignments added to it
// and the pads they target by name meet in the check.
void BM_IoAssignmentLegality(benchmark::State& state) {
  const int pins = static_cast<int>(state.range(0));
  std::string error;
  platform::SCOPED_CURRENT_DEVICE device(cut_io_test::make_pair_device("PELGAR", 9301, &error));
  platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_PELGAR);
  // The process id keeps runs at the same time out of each other's directory.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("bench_io_legality_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  platform::kpf_write_project_file((dir / "chip.kpf").string(), {"chip", {"chip"}, "chip"}, nullptr);
  platform::msg_set_console(false);
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<CMP_FACADE> facade = CMP_FACADE::open(dir.string(), "chip", "", &error);
    HDB_NAME_MGR mgr;
    HDB_NAMESPACE* ns = mgr.create_namespace("top");
    facade->set_hdb(ns, 0);
    facade->set_family(DEV_FAMILY_PELGAR);
    CDB_ATOM_NETLIST netlist("top");
    netlist.set_namespace(ns);
    netlist.reserve_atoms(static_cast<size_t>(pins));
    std::vector<HDB_ASSIGNMENT_FIELDS> assignments;
    HDB_ASSIGNMENT_FIELDS standard;
    standard.variable = ACF_VAR_DEFAULT_IO_STANDARD;
    standard.value = "1.8 V";
    assignments.push_back(standard);
    for (int i = 0; i < pins; ++i) {
      const std::string name = "p" + std::to_string(i);
      CDB_ATOM_NODE* pad = netlist.create_atom(CDB_ATOM_DRAVON_IO_PAD_ENUM, name, {{DB_PAD_OBUF_IN, 0}}, {{DB_PAD_OUT, 0}});
      pad->set_bit(CDB_ATOM_BITS_OUTPUT);
      cga.get()->set_enum_data(pad, CGA_ENUM_IO_RESERVED_TYPE, 0);
      // The remainder picks the load: 0 gets no assignment of its own, 1 a strength, 2 a strength
      // and a slew rate. For 100000 pins that is 66666 strengths and 33333 slew rates, with the
      // one default standard 100000 records.
      if (i % 3 != 0) {
        HDB_ASSIGNMENT_FIELDS strength;
        strength.variable = ACF_VAR_CURRENT_STRENGTH;
        strength.value = "8MA";
        strength.target = name;
        assignments.push_back(strength);
      }
      if (i % 3 == 2) {
        HDB_ASSIGNMENT_FIELDS slew;
        slew.variable = ACF_VAR_SLEW_RATE;
        slew.value = "1";
        slew.target = name;
        assignments.push_back(slew);
      }
    }
    ns->add_assignments(assignments, &error);
    state.ResumeTiming();
    benchmark::DoNotOptimize(CUT_ATOM_IO_ASSIGNMENT_LEGALITY::check_legality(facade.get(), &netlist));
    state.PauseTiming();
    // The facade is declared before mgr and would otherwise be destroyed after it, so it is
    // dropped here while the namespace it was given still exists.
    facade.reset();
    state.ResumeTiming();
  }
  std::filesystem::remove_all(dir);
  state.counters["pins"] = pins;
}

// The count is fixed because the library chooses iterations from measured time alone and would not
// see the long paused set-up.
BENCHMARK(BM_IoAssignmentLegality)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
