// Every atomkit stage of a compilation over the 10^6-atom realistic netlist (netlist_gen.h), set up as
// a loaded design: the netlist written as a snapshot file, read back, and made the current state of a
// one-revision project on a Dravon part (its atoms named in the design's name space, the device
// current), as a compilation stage finds it. One benchmark per stage, one run each; "ns/atom" is the
// time of the run over the netlist's atom count. Target: no stage above 3 us an atom, but the
// subgraph export and import.
//
//   bench_cut_stages --benchmark_counters_tabular=true
//   mkfifo ctl; KORVAN_BENCH_PERF_FIFO=ctl perf record -D -1 --control fifo:ctl bench_cut_stages ...
//
// A stage that ends in an internal error is reported as the benchmark's error, and the next stage
// runs. A stage that changes the netlist (the passes) leaves it to be read afresh for the next one,
// so that no figure depends on which stages ran before. Files go to $KORVAN_BENCH_DIR (default: the
// system's temporary directory) and are removed at exit. The files a stage writes are removed after
// its time is taken (the stage does not remove them); with $KORVAN_BENCH_KEEP_DUMPS naming a
// directory, they are moved there instead (to compare their bytes across changes).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "bench/netlist_gen.h"
#include "cut_atom_dumper.h"
#include "cut_atom_io_assignment_legality.h"
#include "cut_atom_legality.h"
#include "cut_atom_netlist_subgraph_import_export_utility.h"
#include "cut_eqn_util.h"
#include "cut_parameter_util.h"
#include "cut_post_syn_util.h"
#include "cut_rpt_ale_count.h"
#include "cut_rpt_assignment.h"
#include "cut_rpt_atom_locations.h"
#include "cut_rpt_seu_panel.h"
#include "cut_rpt_utility.h"
#include "cut_util.h"
#include "cut_virtual_io_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_project_files.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cga_interface.h"
#include "platform/report/rdb_report.h"

namespace {

namespace fs = std::filesystem;
namespace SG = CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT;
using platform::bench::bench_dir;

constexpr DEV_FAMILY_ENUM k_family = DEV_FAMILY_DRAVON;
constexpr const char* k_part = "DV80-P400-I2";
constexpr uint64_t k_atoms = 1'000'000;

// The snapshot file of the realistic netlist, written once per process.
const std::string& snapshot_path() {
  static const std::string path = [] {
    const std::string p =
        (bench_dir() / ("korvan_bench_stages_" + std::to_string(::getpid()) + ".knl.json")).string();
    std::string error;
    if (!platform::bench::write_realistic_snapshot({.atoms = k_atoms}, p, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::exit(1);
    }
    return p;
  }();
  // Registered once the path is made, so that it runs before the path is destroyed (a handler
  // registered while the path was being made would run after, and remove nothing).
  static const bool s_removed_at_exit = std::atexit([] { fs::remove(snapshot_path()); }) == 0;
  (void)s_removed_at_exit;
  return path;
}

// The loaded design: a project directory with its revision, a facade attached to the design root,
// and the current state holding the netlist read back from the snapshot file.
class DESIGN {
 public:
  DESIGN() : m_device(DEV_PART_MANAGER().get_part_by_name(k_part)), m_cga(k_family) {
    m_dir = bench_dir() / ("korvan_bench_stages_" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
    std::string error;
    platform::kpf_write_project_file((m_dir / "stages.kpf").string(), {"stages", {"stages"}, "stages"}, &error);
    m_facade = CMP_FACADE::open(m_dir.string(), "stages", "", &error);
    std::unique_ptr<CDB_ATOM_NETLIST> netlist;
    if (m_device.get() == nullptr || !m_facade || !KHD_ROOT::get().attach_facade(m_facade.get()) ||
        !platform::cdb_read_netlist_file(snapshot_path(), &netlist, &error)) {
      std::fprintf(stderr, "cannot set up the design: %s %s\n", error.c_str(), platform::dmgr_last_error().c_str());
      std::exit(1);
    }
    const int part = DEV_PART_MANAGER().get_part_by_name(k_part);
    m_facade->set_family(k_family);
    m_facade->set_part(part);
    std::unique_ptr<KHD_DESIGN_STATE> state = KHD_DESIGN_STATE::create("stages");
    CDB_CHIP_DB_ENTRY* chip = state->get_chip_entry();
    chip->set_atom_netlist(std::move(netlist));
    chip->set_user_family_enum(k_family);
    chip->set_base_family_enum(k_family);
    chip->set_part_name(k_part);
    chip->set_part_enum(part);
    chip->set_device(m_device.get());
    chip->get_chip()->set_device(m_device.get());
    KHD_DESIGN* design = KHD_ROOT::get().open_design("");
    design->set_current_state(std::move(state));  // names the atoms in the state's name space
    m_facade->set_hdb(design->get_current_state()->get_hdb(), 0);
    m_atoms = static_cast<double>(this->netlist()->size(CDB_TRAVERSE::FLATTEN));
  }
  ~DESIGN() {
    m_facade.reset();
    KHD_ROOT::get().detach();
    fs::remove_all(m_dir);
  }
  DESIGN(const DESIGN&) = delete;
  DESIGN& operator=(const DESIGN&) = delete;

  CMP_FACADE* facade() const { return m_facade.get(); }
  CDB_CHIP_DB_ENTRY* chip() const { return m_facade->get_chip_entry(); }
  CDB_ATOM_NETLIST* netlist() const { return chip()->get_atom_netlist(); }
  HDB_NAMESPACE* names() const { return netlist()->get_namespace(); }
  const fs::path& dir() const { return m_dir; }
  double atoms() const { return m_atoms; }

 private:
  platform::SCOPED_CURRENT_DEVICE m_device;
  platform::CGA_SCOPED_FAMILY m_cga;
  fs::path m_dir;
  std::unique_ptr<CMP_FACADE> m_facade;
  double m_atoms = 0;
};

std::unique_ptr<DESIGN>& design_slot() {
  static std::unique_ptr<DESIGN> s;
  return s;
}
DESIGN& design() {
  if (!design_slot()) {
    design_slot() = std::make_unique<DESIGN>();
    // Gone before the design root the design was made in (an exit handler registered after the
    // root was made runs before the root's destructor).
    static const bool s_registered = [] { return std::atexit([] { design_slot().reset(); }) == 0; }();
    (void)s_registered;
  }
  return *design_slot();
}

// With $KORVAN_BENCH_PERF_FIFO naming the control fifo of a profiler started disabled
// (perf record -D -1 --control fifo:PATH ...), only the stages' runs are recorded, not the setup.
void tell_profiler(const char* command) {
  static const char* const s_fifo = std::getenv("KORVAN_BENCH_PERF_FIFO");
  if (s_fifo == nullptr || *s_fifo == '\0') return;
  if (std::FILE* f = std::fopen(s_fifo, "w")) {
    std::fprintf(f, "%s\n", command);
    std::fclose(f);
  }
}

// The files a stage's run wrote, put away once the run's time is taken: removed, or with
// $KORVAN_BENCH_KEEP_DUMPS naming a directory, moved there under the leaf given.
std::vector<std::pair<fs::path, std::string>>& written_files() {
  static std::vector<std::pair<fs::path, std::string>> s_files;
  return s_files;
}
void written(const fs::path& path, const std::string& keep_as) { written_files().emplace_back(path, keep_as); }
void put_away_written_files() {
  const char* keep = std::getenv("KORVAN_BENCH_KEEP_DUMPS");
  for (const auto& [path, leaf] : written_files()) {
    std::error_code ec;
    if (keep != nullptr && *keep != '\0' && fs::exists(path, ec)) {
      fs::create_directories(keep, ec);
      fs::rename(path, fs::path(keep) / leaf, ec);
      if (!ec) continue;
      fs::copy_file(path, fs::path(keep) / leaf, fs::copy_options::overwrite_existing, ec);
    }
    fs::remove(path, ec);
  }
  written_files().clear();
}

// Runs one stage once, timed; `changes_netlist` has the design read afresh for the next stage.
void stage(benchmark::State& state, bool changes_netlist, const std::function<void(DESIGN&)>& body) {
  DESIGN& d = design();
  const platform::SCOPED_INTERNAL_ERROR_THROW throw_internal_errors;
  platform::MSG_CAPTURE quiet;
  for (auto _ : state) {
    try {
      tell_profiler("enable");
      body(d);
      tell_profiler("disable");
    } catch (const platform::internal_error& e) {
      state.SkipWithError(("internal error \"" + e.text() + "\"").c_str());
      put_away_written_files();
      design_slot().reset();
      return;
    }
    quiet.clear();
  }
  put_away_written_files();
  state.counters["ns/atom"] =
      benchmark::Counter(d.atoms() * static_cast<double>(state.iterations()) * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  if (changes_netlist) design_slot().reset();
}

#define STAGE(name, changes) \
  BENCHMARK_CAPTURE(stage, name, changes, run_##name)->Iterations(1)->Unit(benchmark::kMillisecond)

// ---- legality

void run_legality_each_atom(DESIGN& d) {
  CUT_ATOM_LEGALITY checker(k_family);
  checker.set_dont_post_error_messages(true);
  size_t legal = 0;
  for (CDB_ATOM_NODE* atom : d.netlist()->nodes(CDB_TRAVERSE::FLATTEN))
    legal += checker.check_atom(atom, KVTGEN_FLOW_TYPE_FITTER) ? 1 : 0;
  benchmark::DoNotOptimize(legal);
}
STAGE(legality_each_atom, false);

void run_legality_whole_netlist(DESIGN& d) {
  benchmark::DoNotOptimize(cut_legality_check_atom_netlist(k_family, boost::none, d.netlist(), nullptr, false, true, {}));
}
STAGE(legality_whole_netlist, false);

// ---- post-synthesis passes

void run_results_report(DESIGN& d) { cut_report_results(d.netlist(), k_family, true); }
STAGE(results_report, false);

void run_unused_pins(DESIGN& d) { cut_remove_unused_pins(d.netlist()); }
STAGE(unused_pins, true);

void run_name_sanity(DESIGN& d) { cut_sanity_check_atom_names(d.netlist()); }
STAGE(name_sanity, true);

void run_invert_fix_up(DESIGN& d) { cut_fix_programmable_inverts(d.facade(), d.netlist(), false, nullptr); }
STAGE(invert_fix_up, true);

// Three pins made virtual, then real again, then virtual again.
void run_virtual_io(DESIGN& d) {
  int marked = 0;
  for (const CDB_ATOM_NODE* atom : d.netlist()->nodes(CDB_TRAVERSE::FLATTEN)) {
    if (!atom->is_io_pad() || marked == 3) continue;
    HDB_ASSIGNMENT_FIELDS fields;
    fields.variable = ACF_VAR_VIRTUAL_PIN;
    fields.value = "ON";
    fields.target = atom->get_name();
    fields.section_kind = ACF_SECTION_INDIVIDUAL_NODES;
    std::string error;
    marked += d.names()->add_assignment(fields, &error) != nullptr ? 1 : 0;
  }
  CUT_VIRTUAL_IO_UTIL vio(k_family);
  benchmark::DoNotOptimize(vio.create_virtual_ios(k_family, d.netlist(), d.names(), nullptr, nullptr));
  if (vio.remove_virtual_ios(d.netlist())) vio.add_back_virtual_ios(d.netlist());
}
STAGE(virtual_io, true);

// ---- parameter lists and equations

void run_parameter_lists(DESIGN& d) {
  CUT_UTIL util(k_family, nullptr);
  CUT_PARAMETER_UTIL params(&util);
  size_t entries = 0;
  for (CDB_ATOM_NODE* atom : d.netlist()->nodes(CDB_TRAVERSE::FLATTEN)) {
    std::vector<CUT_ATOM_PARAMETER> list;
    params.get_parameter_list(atom, &list, true, true);
    entries += list.size();
  }
  benchmark::DoNotOptimize(entries);
}
STAGE(parameter_lists, false);

// The equation file, as a stage writes it (to a file: a string stream of some hundred MB would time
// its own growth).
void run_equations(DESIGN& d) {
  const fs::path path = d.dir() / "stages.eqn";
  std::string error;
  benchmark::DoNotOptimize(cut_write_netlist_equation_files(*d.netlist(), CUT_EQN_WRITE_SETTINGS{k_family, false},
                                                            FIO_PATH(path.string()), nullptr, &error));
  written(path, "equations.eqn");
}
STAGE(equations, false);

// ---- dumps

void text_dump(DESIGN& d, bool sorted) {
  platform::cfg_set_override("cut_atom_dumper_force_text_dump", "on");
  platform::cfg_set_override("cut_atom_dumper_sort_netlist_by_atom_hpath", sorted ? "on" : "off");
  const fs::path path = d.dir() / "stages.dump";
  CUT_ATOM_DUMPER(d.chip()).dump_atom_netlist(FIO_PATH(path.string()), d.netlist(), true, true);
  platform::cfg_clear_override("cut_atom_dumper_force_text_dump");
  platform::cfg_clear_override("cut_atom_dumper_sort_netlist_by_atom_hpath");
  written(path, sorted ? "readable_sorted.dump" : "readable.dump");
}
void run_readable_dump(DESIGN& d) { text_dump(d, false); }
STAGE(readable_dump, false);
void run_readable_dump_sorted(DESIGN& d) { text_dump(d, true); }
STAGE(readable_dump_sorted, false);

void run_atom_file_dump(DESIGN& d) {
  const fs::path path = d.dir() / "stages.atm";
  CUT_ATOM_DUMPER(d.chip()).dump_atom_netlist(FIO_PATH(path.string()), d.netlist(), true, true);
  written(path, "atom_file.atm");
  written(path.string() + ".constraints", "atom_file.atm.constraints");
}
STAGE(atom_file_dump, false);

// ---- subgraph documents

SG::ATOM_ID_SET all_ids(const CDB_ATOM_NETLIST* netlist) {
  SG::ATOM_ID_SET ids;
  for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) ids.insert(static_cast<int>(atom->get_id()));
  return ids;
}

void run_subgraph_export(DESIGN& d) {
  benchmark::DoNotOptimize(SG::filter_and_export_subgraph(all_ids(d.netlist()), d.netlist(), CDB_TRAVERSE::FLATTEN));
}
STAGE(subgraph_export, false);

// The export is part of the run: the import needs a document.
void run_subgraph_export_and_import(DESIGN& d) {
  const boost::json::object document =
      SG::filter_and_export_subgraph(all_ids(d.netlist()), d.netlist(), CDB_TRAVERSE::FLATTEN);
  std::unique_ptr<CDB_ATOM_NETLIST> back(SG::import_subgraph_for_test(document, k_family, nullptr));
  benchmark::DoNotOptimize(back.get());
}
STAGE(subgraph_export_and_import, false);

// A region: every tenth atom, with its neighbours.
void run_subgraph_region(DESIGN& d) {
  SG::ATOM_ID_SET ids;
  for (const CDB_ATOM_NODE* atom : d.netlist()->nodes(CDB_TRAVERSE::FLATTEN))
    if (atom->get_id() % 10 == 0) ids.insert(static_cast<int>(atom->get_id()));
  benchmark::DoNotOptimize(SG::filter_and_export_subgraph(ids, d.netlist(), CDB_TRAVERSE::FLATTEN));
}
STAGE(subgraph_region, false);

// ---- reports

void summaries(DESIGN& d, CUT_SUMMARY_TYPE type, bool count_ales) {
  RDB_FOLDER_OBJECT flow("Flow");
  RDB_FOLDER_OBJECT stage_folder("Stage");
  CUT_RPT_UTILITY(d.facade()).update_summaries(flow, stage_folder, type, CUT_PROCESSING_SUCCESSFUL,
                                              CUT_RPT_REPORT_MODE_NORMAL, count_ales);
}
void run_synthesis_summary(DESIGN& d) { summaries(d, CUT_SUMMARY_SYN, false); }
STAGE(synthesis_summary, false);
void run_fitter_summary(DESIGN& d) {
  CUT_RPT_ATOM_LOCATIONS::set_placer_stored_block_locations();
  summaries(d, CUT_SUMMARY_FIT, true);
  CUT_RPT_ATOM_LOCATIONS::unset_placer_stored_block_locations();
}
STAGE(fitter_summary, false);

void run_resource_counters(DESIGN& d) {
  const CDB_ATOM_NETLIST* n = d.netlist();
  int64_t sum = CUT_RPT_UTILITY::get_registers_used(n) + CUT_RPT_UTILITY::get_user_pins_used(n) +
                CUT_RPT_UTILITY::get_user_pins_used_synth(n) + CUT_RPT_UTILITY::get_ram_bits_used(n, nullptr) +
                CUT_RPT_UTILITY::get_logic_elements_used(n);
  benchmark::DoNotOptimize(sum);
}
STAGE(resource_counters, false);

void run_ale_counting(DESIGN& d) {
  CUT_RPT_ATOM_LOCATIONS locations(d.netlist());
  locations.get_locations_from_placed_netlist();
  CUT_RPT_ALE_COUNT counts;
  counts.update_ale_counts_from_placement(d.netlist(), &locations, k_family, d.names());
  benchmark::DoNotOptimize(counts.get_ale_count());
}
STAGE(ale_counting, false);

void run_entity_table(DESIGN& d) {
  std::unique_ptr<RDB_OBJECT> table(CUT_RPT_UTILITY(d.facade()).collect_entity_utilization_table(false, true, true));
  benchmark::DoNotOptimize(table.get());
}
STAGE(entity_table, false);

void run_fractional_table(DESIGN& d) {
  std::unique_ptr<RDB_OBJECT> table(CUT_RPT_UTILITY::collect_entity_utilization_table_fractional(
      d.netlist(), d.names(), k_family, true, CUT_RPT_REPORT_MODE_NORMAL));
  benchmark::DoNotOptimize(table.get());
}
STAGE(fractional_table, false);

void run_assignment_table(DESIGN& d) {
  RDB_TABLE_OBJECT table("Assignments", 5);
  CUT_RPT_ASSIGNMENT::set_table_header(table);
  CUT_RPT_ASSIGNMENT::set_table_contents(table, *d.names());
  benchmark::DoNotOptimize(table.get_rows().size());
}
STAGE(assignment_table, false);

void run_seu_panels(DESIGN& d) {
  HDB_ASSIGNMENT_FIELDS on;
  on.variable = ACF_VAR_SEU_FIT_REPORT;
  on.value = "ON";
  on.section_kind = ACF_SECTION_SEU;
  std::string error;
  d.names()->add_assignment(on, &error);
  std::unique_ptr<RDB_OBJECT> panel(CUT_RPT_SEU_PANEL::create_panel(d.facade(), true));
  std::unique_ptr<RDB_OBJECT> input(CUT_RPT_SEU_PANEL::create_panel_seu_input(d.facade(), true));
  benchmark::DoNotOptimize(panel.get());
  benchmark::DoNotOptimize(input.get());
}
STAGE(seu_panels, false);

void run_io_assignment_legality(DESIGN& d) {
  benchmark::DoNotOptimize(CUT_ATOM_IO_ASSIGNMENT_LEGALITY::check_legality(d.facade(), d.netlist()));
}
STAGE(io_assignment_legality, false);

}  // namespace
