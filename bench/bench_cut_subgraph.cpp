// Subgraph documents of 10^5 atoms: writing the graph layer and every atom's parameters to JSON
// text, and reading the text back (graph layer and parameters onto atoms). Bytes are JSON text.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>

#include "bench/bench_alloc_count.h"
#include "bench/netlist_gen.h"
#include "cut_atom_netlist_subgraph_import_export_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cga_interface.h"
#include "platform/device/dev_enums.h"
#include "platform/base/cfg_switches.h"

KORVAN_BENCH_COUNT_ALLOCATIONS()

namespace {

namespace SG = CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT;

constexpr unsigned k_atoms = 100'000;

struct FIXTURE {
  CGA_INTERFACE* cga = cga_init_for(52);
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  HDB_NAME_MGR names;
  std::unique_ptr<CDB_ATOM_NETLIST> target;  // atoms the read sets parameters on, one per node
  std::vector<CDB_ATOM_NODE*> target_atoms;

  FIXTURE() {
    platform::bench::NETLIST_SHAPE shape;
    shape.atoms = k_atoms;
    shape.big_fanout = 1000;
    netlist = platform::bench::make_synthetic_netlist(shape);
    HDB_NAMESPACE* ns = names.create_namespace("top");
    netlist->set_namespace(ns);
    // A typical spread of parameters on every atom.
    for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
      const unsigned id = atom->get_id();
      cga->set_uint_data(atom, CGA_UINT_DATA_ENUM(3), id * 7);
      cga->set_int_data(atom, CGA_INT_DATA_ENUM(2), -static_cast<int>(id));
      cga->set_string_data(atom, CGA_STRING_DATA_ENUM(1), "node_" + std::to_string(id));
      cga->set_bool_data(atom, CGA_BOOL_DATA_ENUM(4), id % 2 == 0);
      cga->set_lutmask_data(atom, CGA_LUTMASK_SHARE_MASK, 4, id & 0xffff);
      cga->set_bitvec_data(atom, CGA_BITVEC_DATA_ENUM(7), std::vector<bool>{true, false, id % 3 == 0, true});
      cga->set_int_vec(atom, CGA_INT_VEC_DATA_ENUM(1), {1, -2, static_cast<int>(id)});
      cga->set_string_vec(atom, CGA_STRING_VEC_DATA_ENUM(2), {"a b", "", "c"});
      cga->set_int_2d(atom, CGA_INT_2D_DATA_ENUM(4), {{1, 2}, {}, {static_cast<int>(id)}});
    }
    target = std::make_unique<CDB_ATOM_NETLIST>("target");
    target->set_namespace(ns);
  }

  // Writes the document of the whole netlist into `text` (a buffer the writer keeps, as a file
  // writer keeps its own).
  void write(std::string* text) const {
    auto graph = cdb_atom_make_connection_graph(netlist.get(), CDB_TRAVERSE::FLATTEN);
    const KGL::STATIC_FILTERED_GRAPH view(graph.get(), [](int) { return true; }, [](int) { return true; });
    boost::json::value doc = SG::kgl_write_graph_to_json(view, SG::make_document_storage());
    for (boost::json::value& node : doc.as_object().at("node-info").as_array()) {
      const int id = static_cast<int>(node.as_object().at("id").as_int64());
      SG::annotate_typed_cga_data_on_node(cga, graph->get_atom(id), node.as_object(), CDB_TRAVERSE::FLATTEN);
    }
    SG::document_to_text(doc, text);
  }

  void read(const std::string& text) {
    const boost::json::value doc = SG::parse_document(text);
    SG::SUBGRAPH_GRAPH graph;
    SG::kgl_read_graph_from_json(doc.as_object(), graph);
    const boost::json::array& nodes = doc.as_object().at("node-info").as_array();
    while (target_atoms.size() < nodes.size()) {
      target_atoms.push_back(target->create_atom(CDB_ATOM_DRAVON_FF_ENUM, "t" + std::to_string(target_atoms.size()), {}, {}));
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
      SG::load_typed_cga_members(cga, nodes[i].as_object(), target_atoms[i], "node-info");
    }
    benchmark::DoNotOptimize(graph.get_num_edge_ids());
  }
};

FIXTURE& fixture() {
  static FIXTURE s_fixture;
  return s_fixture;
}

void BM_subgraph_write(benchmark::State& state) {
  FIXTURE& f = fixture();
  size_t bytes = 0;
  std::string text;
  for (auto _ : state) {
    f.write(&text);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
  state.counters["json_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_subgraph_write)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The connection graph alone, the part of a write that does not depend on the document.
void BM_subgraph_connection_graph(benchmark::State& state) {
  FIXTURE& f = fixture();
  for (auto _ : state) {
    auto graph = cdb_atom_make_connection_graph(f.netlist.get(), CDB_TRAVERSE::FLATTEN);
    benchmark::DoNotOptimize(graph->get_num_edge_ids());
  }
}
BENCHMARK(BM_subgraph_connection_graph)->Unit(benchmark::kMillisecond);

void BM_subgraph_read(benchmark::State& state) {
  FIXTURE& f = fixture();
  std::string text;
  f.write(&text);
  f.read(text);  // makes the target atoms before timing
  for (auto _ : state) f.read(text);
  state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
  state.counters["json_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_subgraph_read)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

// The whole path of a document: every atom of a realistic netlist of 10^5 and of 10^6 atoms exported
// (regions, annotations, text) and imported (parse, new netlist, every annotation), with the time per
// atom; and a 1,000-atom region of the 10^6-atom netlist, against the connection graph that every
// export of it builds first.
namespace {

struct WHOLE_FIXTURE {
  CGA_INTERFACE* cga = cga_init_for(52);
  HDB_NAME_MGR names;
  HDB_NAMESPACE* ns = names.create_namespace("top");
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  SG::ATOM_ID_SET all;
  CDB_ATOM_NETLIST parent{"parent"};

  explicit WHOLE_FIXTURE(uint64_t atoms) {
    platform::bench::REALISTIC_SHAPE shape;
    shape.atoms = atoms;
    netlist = platform::bench::make_realistic_netlist(shape);
    netlist->set_namespace(ns);
    parent.set_namespace(ns);
    for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::LOCAL)) all.insert(static_cast<int>(atom->get_id()));
  }
};

WHOLE_FIXTURE& whole_fixture() {
  static WHOLE_FIXTURE s_fixture(100'000);
  return s_fixture;
}

WHOLE_FIXTURE& million_fixture() {
  static WHOLE_FIXTURE s_fixture(1'000'000);
  return s_fixture;
}

// Every atom of the fixture exported as one document and written as text.
void export_every_atom(benchmark::State& state, WHOLE_FIXTURE& f) {
  std::string text;
  for (auto _ : state) {
    const boost::json::object doc = SG::filter_and_export_subgraph(f.all, f.netlist.get(), CDB_TRAVERSE::LOCAL);
    SG::document_to_text(doc, &text);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
  state.counters["json_bytes"] = static_cast<double>(text.size());
  state.counters["ns_per_atom"] = benchmark::Counter(static_cast<double>(f.all.size()) * 1e-9 * state.iterations(),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// That document parsed and imported as a new netlist (the netlist's release not timed).
void import_every_atom(benchmark::State& state, WHOLE_FIXTURE& f) {
  const std::string text =
      SG::document_to_text(SG::filter_and_export_subgraph(f.all, f.netlist.get(), CDB_TRAVERSE::LOCAL));
  for (auto _ : state) {
    const boost::json::value doc = SG::parse_document(text);
    std::unique_ptr<CDB_ATOM_NETLIST> imported(
        SG::import_subgraph_for_test(doc.as_object(), DEV_FAMILY_ENUM(52), &f.parent));
    benchmark::DoNotOptimize(imported.get());
    state.PauseTiming();
    imported.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
  state.counters["json_bytes"] = static_cast<double>(text.size());
  state.counters["ns_per_atom"] = benchmark::Counter(static_cast<double>(f.all.size()) * 1e-9 * state.iterations(),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_subgraph_export_every_atom(benchmark::State& state) { export_every_atom(state, whole_fixture()); }
BENCHMARK(BM_subgraph_export_every_atom)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_subgraph_import_every_atom(benchmark::State& state) { import_every_atom(state, whole_fixture()); }
BENCHMARK(BM_subgraph_import_every_atom)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same over the 10^6-atom netlist (a document of 674 MB of text). Release build, one pinned
// core at load 17-18 of the shared 8-core machine: export 20.0 us and import 23.4 us of CPU time
// per atom (wall time about twice that, from the load and the fresh pages).
void BM_subgraph_export_every_atom_of_a_million(benchmark::State& state) { export_every_atom(state, million_fixture()); }
BENCHMARK(BM_subgraph_export_every_atom_of_a_million)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_subgraph_import_every_atom_of_a_million(benchmark::State& state) { import_every_atom(state, million_fixture()); }
BENCHMARK(BM_subgraph_import_every_atom_of_a_million)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_subgraph_region_of_a_million(benchmark::State& state) {
  WHOLE_FIXTURE& f = million_fixture();
  SG::ATOM_ID_SET region;
  const int middle = static_cast<int>(f.netlist->get_max_atom_id() / 2);
  for (int id = middle; region.size() < 1000; ++id) {
    if (f.netlist->get_atom_by_id(static_cast<unsigned>(id)) != nullptr) region.insert(id);
  }
  for (auto _ : state) {
    const boost::json::object doc = SG::filter_and_export_subgraph(region, f.netlist.get(), CDB_TRAVERSE::LOCAL);
    benchmark::DoNotOptimize(doc.size());
  }
}
BENCHMARK(BM_subgraph_region_of_a_million)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// dump_subgraph of every atom of the 10^5-atom netlist into a scratch file: what the export and its
// text hold at their peak beyond what the process held before (resident set), and the heap blocks
// asked for per dump. Release build, load 11-15 on the shared 8-core machine, a 65.6 MB text: while
// the exported object was copied into a value to be written (into the document's own arena, so the
// 1.03 million blocks stayed the same), 446 MiB at the peak and 1.55 s; written as it is, 289 MiB
// and 1.03-1.18 s.
void BM_subgraph_dump_every_atom(benchmark::State& state) {
  WHOLE_FIXTURE& f = whole_fixture();
  std::string ids;
  for (const int id : f.all) ids += std::to_string(id) + ",";
  platform::cfg_set_override(SG::k_dump_atom_ids_switch, ids);
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "bench_cut_subgraph_dump.json";
  uint64_t peak = 0;
  uint64_t blocks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    platform::bench::trim_heap();
    const bool peak_known = platform::bench::reset_peak_rss();
    const platform::bench::PROCESS_MEMORY before = platform::bench::PROCESS_MEMORY::now();
    const uint64_t allocations = g_allocations.load();
    state.ResumeTiming();
    SG::dump_subgraph(f.netlist.get(), file.string());
    state.PauseTiming();
    blocks = g_allocations.load() - allocations;
    if (peak_known) peak = std::max(peak, platform::bench::PROCESS_MEMORY::now().peak_rss - before.rss);
    state.ResumeTiming();
  }
  state.counters["json_bytes"] = static_cast<double>(std::filesystem::file_size(file));
  state.counters["peak_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
  state.counters["allocations"] = static_cast<double>(blocks);
  std::filesystem::remove(file);
  platform::cfg_clear_overrides();
}
BENCHMARK(BM_subgraph_dump_every_atom)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_subgraph_connection_graph_of_a_million(benchmark::State& state) {
  WHOLE_FIXTURE& f = million_fixture();
  for (auto _ : state) {
    auto graph = cdb_atom_make_connection_graph(f.netlist.get(), CDB_TRAVERSE::LOCAL);
    benchmark::DoNotOptimize(graph->get_num_edge_ids());
  }
}
BENCHMARK(BM_subgraph_connection_graph_of_a_million)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
