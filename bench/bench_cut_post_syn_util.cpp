// The post-synthesis name sanity check and programmable-invert fix-up on the 10^6-atom synthetic
// netlist, in atoms a second (the target is 10^6 atoms/s each).
//   - name sanity: one atom in 100 shares the name of the atom before it, and one output term in 100
//     carries another atom's name in its text (terms hold no name object, as in a loaded netlist, so
//     every term is named through the name tree), so that every run renames 2 * 10^4 names;
//   - invert fix-up: one register data input in 32 is inverted (an inverter cell each), and one LUT
//     input in 64 reads VCC (one VCC cell in all); the walk covers every atom in four phases.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/netlist_gen.h"
#include "cut_post_syn_util.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_project_files.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cga_interface.h"

namespace {

struct DESIGN {
  CGA_INTERFACE* cga = cga_init_for(52);
  HDB_NAME_MGR names;
  platform::HDB_SCOPED_CURRENT_NAME_MGR current{&names};
  HDB_NAMESPACE* ns = names.create_namespace("top");
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  uint64_t atoms = 0;

  DESIGN() {
    platform::bench::NETLIST_SHAPE shape;
    netlist = platform::bench::make_synthetic_netlist(shape);
    netlist->set_namespace(ns);
    atoms = netlist->size(CDB_TRAVERSE::FLATTEN);
  }
  ~DESIGN() { netlist->set_namespace(nullptr); }

  std::vector<CDB_ATOM_NODE*> walk() const {
    std::vector<CDB_ATOM_NODE*> out;
    for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) out.push_back(atom);
    return out;
  }
};

// Gives every 100th atom its predecessor's name and every 100th output term (offset 50) the name of
// the atom before its own, as a loaded netlist holds a term's name: in its text, with no name object.
void make_duplicates(const std::vector<CDB_ATOM_NODE*>& atoms) {
  for (size_t i = 1; i < atoms.size(); ++i) {
    if (i % 100 == 0) atoms[i]->set_instance_name(atoms[i - 1]->get_instance_name());
    if (i % 100 == 50) {
      if (CDB_ATOM_OTERM* out = atoms[i]->get_preferred_oterm()) {
        out->set_instance_name(nullptr);
        out->set_name(atoms[i - 1]->get_name().str());
      }
    }
  }
}

void BM_SanityCheckAtomNames(benchmark::State& state) {
  DESIGN design;
  const std::vector<CDB_ATOM_NODE*> atoms = design.walk();
  platform::MSG_CAPTURE capture;
  for (auto _ : state) {
    state.PauseTiming();
    make_duplicates(atoms);
    capture.clear();
    state.ResumeTiming();
    cut_sanity_check_atom_names(design.netlist.get());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * design.atoms));
  state.counters["atoms"] = static_cast<double>(design.atoms);
}
BENCHMARK(BM_SanityCheckAtomNames)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// A project of its own for the facade that gives the family.
struct PROJECT {
  std::string dir = std::filesystem::temp_directory_path() / ("bench_post_syn_" + std::to_string(::getpid()));
  std::unique_ptr<CMP_FACADE> facade;
  PROJECT() {
    std::filesystem::create_directories(dir);
    platform::kpf_write_project_file(dir + "/chip.kpf", {"chip", {"chip"}, "chip"}, nullptr);
    std::string error;
    facade = CMP_FACADE::open(dir, "chip", "", &error);
    if (facade) facade->set_family(DEV_FAMILY_PELGAR);
  }
  ~PROJECT() {
    facade.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

void BM_FixProgrammableInverts(benchmark::State& state) {
  PROJECT project;
  if (!project.facade) {
    state.SkipWithError("no facade");
    return;
  }
  uint64_t atoms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto design = std::make_unique<DESIGN>();
    atoms = design->atoms;
    unsigned regs = 0, luts = 0;
    for (CDB_ATOM_NODE* atom : design->walk()) {
      if (atom->is_ff() && regs++ % 32 == 0) {
        CDB_ATOM_ITERM* data = atom->get_input_term_by_type(DB_DATA_IN, 0);
        if (data != nullptr && data->is_connected()) data->set_inverted(true);
      } else if (atom->is_lcell_comb() && luts++ % 64 == 0) {
        if (CDB_ATOM_ITERM* in = atom->get_input_term_by_type(DB_DATA_D, 0))
          design->netlist->tie_constant(in, true);
      }
    }
    platform::MSG_CAPTURE capture;
    state.ResumeTiming();
    cut_fix_programmable_inverts(project.facade.get(), design->netlist.get(), false, nullptr);
    state.PauseTiming();
    design.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * atoms));
  state.counters["atoms"] = static_cast<double>(atoms);
}
BENCHMARK(BM_FixProgrammableInverts)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
