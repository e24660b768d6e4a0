// atomkit's whole-netlist operations on the realistic netlist (netlist_gen.h) loaded from its snapshot
// file, as a compilation stage meets them, at 10^5 and 10^6 atoms (the benchmark's argument). Each run
// walks every atom (or every pin, cell, input) once; "ns/atom" is the time per atom of the netlist, so
// a walk that is linear shows the same figure at both sizes.
//
// Files go to $KORVAN_BENCH_DIR (default: the system's temporary directory) and are removed at exit.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/netlist_gen.h"
#include "cut_atom_counter.h"
#include "cut_atom_io.h"
#include "cut_atom_legality.h"
#include "cut_atom_netlist_subgraph_import_export_utility.h"
#include "cut_atom_util.h"
#include "cut_compare_atoms.h"
#include "cut_latches.h"
#include "cut_lcell_latch_info.h"
#include "cut_lcell_util.h"
#include "cut_misc.h"
#include "cut_msgr.h"
#include "cut_parameter_util.h"
#include "cut_ram_util.h"
#include "cut_signal.h"
#include "cut_unateness.h"
#include "cut_util.h"
#include "platform/base/ktl_containers.h"
#include "platform/catalog/cdb_atom_types.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_connection_graph.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cga_interface.h"

namespace {

using platform::bench::bench_dir;

// The netlist of one size loaded twice from its file (the second copy for comparisons), with its
// atoms in walk order. One size at a time: a 10^6-atom pair holds about a GB.
struct LOADED {
  int64_t size = 0;
  // Set by a benchmark that leaves the netlist other than as read, so that the next one reads it
  // afresh: what a benchmark measures and prints must not depend on which ones ran before it.
  bool edited = false;
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  std::unique_ptr<CDB_ATOM_NETLIST> copy;
  std::vector<CDB_ATOM_NODE*> atoms;
  std::vector<CDB_ATOM_NODE*> copy_atoms;
  std::vector<CDB_ATOM_NODE*> cells;  // logic cells
  std::vector<CDB_ATOM_NODE*> pads;
};

LOADED& loaded(int64_t size) {
  static LOADED s;
  static platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_DRAVON);
  if (s.size == size && !s.edited) return s;
  s = LOADED{};
  const std::string path = (bench_dir() / ("korvan_bench_realistic_" + std::to_string(::getpid()) + "_" +
                                           std::to_string(size) + ".knl.json"))
                               .string();
  std::string error;
  if (!platform::bench::write_realistic_snapshot({.atoms = static_cast<uint64_t>(size)}, path, &error) ||
      !platform::cdb_read_netlist_file(path, &s.netlist, &error) ||
      !platform::cdb_read_netlist_file(path, &s.copy, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
  std::filesystem::remove(path);
  for (CDB_ATOM_NODE* atom : s.netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    s.atoms.push_back(atom);
    if (CUT_LCELL_UTIL::atom_is_lcell_or_lcell_comb(atom)) s.cells.push_back(atom);
    if (atom->get_atom_type() == CDB_ATOM_DRAVON_IO_PAD_ENUM) s.pads.push_back(atom);
  }
  for (CDB_ATOM_NODE* atom : s.copy->nodes(CDB_TRAVERSE::FLATTEN)) s.copy_atoms.push_back(atom);
  s.size = size;
  return s;
}

void per_atom(benchmark::State& state, const LOADED& l) {
  const auto done = static_cast<double>(l.atoms.size() * state.iterations());
  state.counters["ns/atom"] =
      benchmark::Counter(done * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["atoms"] = static_cast<double>(l.atoms.size());
}

#define SIZES ->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)

// Runs `body` over the loaded netlist once per iteration; what it counts is kept from the optimiser.
template <class BODY>
void sweep(benchmark::State& state, BODY body) {
  LOADED& l = loaded(state.range(0));
  size_t n = 0;
  for (auto _ : state) n += body(l);
  benchmark::DoNotOptimize(n);
  per_atom(state, l);
}

void BM_legality_every_atom(benchmark::State& state) {
  platform::MSG_CAPTURE quiet;
  sweep(state, [&](LOADED& l) {
    CUT_ATOM_LEGALITY checker(DEV_FAMILY_DRAVON);
    size_t legal = 0;
    for (CDB_ATOM_NODE* atom : l.atoms) legal += checker.check_atom(atom, KVTGEN_FLOW_TYPE_MAPPER);
    quiet.clear();
    return legal;
  });
}
BENCHMARK(BM_legality_every_atom) SIZES;

void BM_parameter_lists(benchmark::State& state) {
  CUT_UTIL util(DEV_FAMILY_DRAVON, nullptr);
  CUT_PARAMETER_UTIL params(&util);
  sweep(state, [&](LOADED& l) {
    size_t entries = 0;
    for (CDB_ATOM_NODE* atom : l.atoms) {
      std::vector<CUT_ATOM_PARAMETER> list;
      params.get_parameter_list(atom, &list, true, true);
      entries += list.size();
    }
    return entries;
  });
}
BENCHMARK(BM_parameter_lists) SIZES;

// Every atom against its twin in the second copy: parameters, and every check with a messenger.
void compare_copies(benchmark::State& state, CUT_COMPARE_CHECK_TYPE check, bool messenger) {
  LOADED& l = loaded(state.range(0));
  platform::MSG_CAPTURE quiet;
  const CUT_COMPARE_ATOMS cmp;
  size_t equal = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < l.atoms.size(); ++i) {
      std::vector<CDB_ATOM_NODE*> pair = {l.atoms[i], l.copy_atoms[i]};
      if (messenger) {
        CUT_MSGR msgr;
        equal += cmp.are_atoms_equivalent(pair, check, &msgr);
      } else {
        equal += cmp.are_atoms_equivalent(pair, check, nullptr);
      }
    }
  }
  state.counters["equal"] = static_cast<double>(equal) / static_cast<double>(state.iterations());
  per_atom(state, l);
}
void BM_compare_copy_parameters(benchmark::State& state) {
  compare_copies(state, CUT_COMPARE_CHECK_PARAMETERS, false);
}
void BM_compare_copy_every_check(benchmark::State& state) {
  compare_copies(state, CUT_COMPARE_CHECK_ALL, false);
}
void BM_compare_copy_with_messages(benchmark::State& state) {
  compare_copies(state, CUT_COMPARE_CHECK_PARAMETERS, true);
}
BENCHMARK(BM_compare_copy_parameters) SIZES;
BENCHMARK(BM_compare_copy_every_check) SIZES;
BENCHMARK(BM_compare_copy_with_messages) SIZES;

// The copy with a few edits: every 10,000th cell's mask changed, compared with a messenger.
void BM_compare_edited_copy(benchmark::State& state) {
  LOADED& l = loaded(state.range(0));
  CGA_INTERFACE* cga = cga_current_interface();
  std::vector<std::pair<CDB_ATOM_NODE*, uint64_t>> edits;
  for (size_t i = 0; i < l.copy_atoms.size(); i += 10'000) {
    CDB_ATOM_NODE* atom = l.copy_atoms[i];
    if (!CUT_LCELL_UTIL::atom_is_lcell_or_lcell_comb(atom)) continue;
    const uint64_t mask = CUT_LCELL_UTIL::get_lutmask(atom);
    edits.emplace_back(atom, mask);
    cga->set_lutmask_data(atom, CGA_LUTMASK_LUT_MASK, 6, ~mask);
  }
  compare_copies(state, CUT_COMPARE_CHECK_PARAMETERS, true);
  for (auto [atom, mask] : edits) cga->set_lutmask_data(atom, CGA_LUTMASK_LUT_MASK, 6, mask);
  state.counters["edits"] = static_cast<double>(edits.size());
}
BENCHMARK(BM_compare_edited_copy) SIZES;

void BM_atom_counter(benchmark::State& state) {
  sweep(state, [](LOADED& l) {
    CUT_ATOM_COUNTER counter;
    counter.count_used_resources(l.netlist.get());
    return static_cast<size_t>(counter.get_count_of(cut_get_dev_element_enum_by_name("FF")));
  });
}
BENCHMARK(BM_atom_counter) SIZES;

void BM_duplicate_names(benchmark::State& state) {
  sweep(state, [](LOADED& l) {
    CUT_UTIL::check_duplicate_atom_names(l.netlist.get());
    CUT_UTIL::check_duplicate_oterm_names(l.netlist.get());
    return size_t{1};
  });
}
BENCHMARK(BM_duplicate_names) SIZES;

// A stage that looks up a few hundred atoms by name (its assignments' targets).
void BM_find_atoms_by_name(benchmark::State& state) {
  LOADED& l = loaded(state.range(0));
  std::vector<std::string> names;
  for (size_t i = 0; i < l.atoms.size(); i += l.atoms.size() / 200)
    names.push_back(l.atoms[i]->get_string_hpath());
  size_t found = 0;
  for (auto _ : state) {
    for (const std::string& name : names)
      found += CUT_UTIL::find_atom_by_name(l.netlist.get(), name) != nullptr;
  }
  if (found != names.size() * state.iterations()) state.SkipWithError("an atom was not found by its name");
  state.counters["lookups"] = static_cast<double>(names.size());
  state.counters["ns/lookup"] = benchmark::Counter(static_cast<double>(names.size() * state.iterations()) * 1e-9,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["table B/atom"] = static_cast<double>(l.netlist->lookup_bytes()) / static_cast<double>(l.atoms.size());
  per_atom(state, l);
}
BENCHMARK(BM_find_atoms_by_name) SIZES;

// The same lookups after an atom is renamed each time: the first lookup after an edit builds the
// netlist's tables again (the rename keeps the text, so every atom is still found).
void BM_find_atoms_by_name_after_edit(benchmark::State& state) {
  LOADED& l = loaded(state.range(0));
  std::vector<std::string> names;
  for (size_t i = 0; i < l.atoms.size(); i += l.atoms.size() / 200)
    names.push_back(l.atoms[i]->get_string_hpath());
  CDB_ATOM_NODE* renamed = l.atoms.front();
  const std::string text = renamed->get_name().str();
  size_t found = 0;
  for (auto _ : state) {
    renamed->set_name(text);
    for (const std::string& name : names)
      found += CUT_UTIL::find_atom_by_name(l.netlist.get(), name) != nullptr;
  }
  if (found != names.size() * state.iterations()) state.SkipWithError("an atom was not found by its name");
  state.counters["lookups"] = static_cast<double>(names.size());
  per_atom(state, l);
}
BENCHMARK(BM_find_atoms_by_name_after_edit) SIZES;

void BM_cookie_and_remap(benchmark::State& state) {
  LOADED& l = loaded(state.range(0));
  CUT_NAME_ID_MAP map;
  map.insert(l.netlist->get_instance_name_id(), l.netlist->get_instance_name_id());
  for (const CDB_ATOM_NODE* atom : l.atoms) {
    map.insert(atom->get_instance_name_id(), atom->get_instance_name_id());
    for (const CDB_ATOM_OTERM* oterm : oterms(atom))
      map.insert(oterm->get_instance_name_id(), oterm->get_instance_name_id());
  }
  uint64_t cookie = 0;
  for (auto _ : state) {
    cookie ^= CUT_UTIL::compute_synthesis_netlist_cookie(l.netlist.get());
    CUT_UTIL::remap_netlist_name_ids(l.netlist.get(), &map);
  }
  benchmark::DoNotOptimize(cookie);
  per_atom(state, l);
}
BENCHMARK(BM_cookie_and_remap) SIZES;

void BM_lcell_queries(benchmark::State& state) {
  sweep(state, [](LOADED& l) {
    size_t n = 0;
    for (CDB_ATOM_NODE* cell : l.cells) {
      n += CUT_LCELL_UTIL::get_lutmask(cell) & 1;
      n += CUT_LCELL_UTIL::atom_is_wire_lut(cell);
      n += CUT_LCELL_UTIL::atom_is_inverter_lut(cell);
      n += CUT_LCELL_UTIL::atom_is_arithmetic_mode_lcell(cell);
      n += CUT_LCELL_UTIL::get_num_lut_inputs(cell);
      n += CUT_LCELL_UTIL::all_lutmask_inputs_connected(cell);
      for (CDB_ATOM_OTERM* out : oterms(cell)) {
        if (out->fanout_count() == 0) continue;
        n += CUT_LCELL_UTIL::get_logic_type_at_oterm(out);
      }
    }
    return n;
  });
}
BENCHMARK(BM_lcell_queries) SIZES;

// Each cell's inputs dataa and datab swapped where the masks allow, then swapped back.
void BM_lcell_rotation(benchmark::State& state) {
  LOADED& l = loaded(state.range(0));
  size_t rotated = 0;
  for (auto _ : state) {
    for (CDB_ATOM_NODE* cell : l.cells) {
      if (CUT_LCELL_UTIL::rotate_inputs_if_possible(cell, DB_DATA_A, DB_DATA_B)) {
        ++rotated;
        CUT_LCELL_UTIL::rotate_inputs_if_possible(cell, DB_DATA_A, DB_DATA_B);
      }
    }
  }
  // An exchange and its reverse keep every function, but not the stored masks of arithmetic cells:
  // they come back in the solver's form (the adder's halves in the LUT mask, the adder mask stored).
  l.edited = true;
  state.counters["rotated"] = static_cast<double>(rotated) / static_cast<double>(state.iterations());
  per_atom(state, l);
}
BENCHMARK(BM_lcell_rotation) SIZES;

void BM_unateness(benchmark::State& state) {
  sweep(state, [](LOADED& l) {
    size_t n = 0;
    for (CDB_ATOM_NODE* atom : l.atoms) {
      for (CDB_ATOM_ITERM* in : iterms(atom)) {
        for (CDB_ATOM_OTERM* out : oterms(atom)) {
          n += cut_get_unateness(atom, in->get_port_type(), out->get_port_type());
        }
      }
    }
    return n;
  });
}
BENCHMARK(BM_unateness) SIZES;

void BM_latch_detection(benchmark::State& state) {
  sweep(state, [](LOADED& l) {
    size_t n = 0;
    for (CDB_ATOM_NODE* cell : l.cells) {
      CUT_LCELL_LATCH_INFO info;
      for (CDB_ATOM_OTERM* out : oterms(cell)) n += CUT_LCELL_UTIL::oterm_is_fed_by_latch(out, &info);
    }
    n += cut_sanity_check_latch_info(l.netlist.get(), true);
    return n;
  });
}
BENCHMARK(BM_latch_detection) SIZES;

void BM_unconnected_inputs(benchmark::State& state) {
  LOADED& l = loaded(state.range(0));
  platform::MSG_CAPTURE quiet;
  for (auto _ : state) {
    for (CDB_ATOM_NODE* cell : l.cells) CUT_LCELL_UTIL::post_lutmask_unconnected_input_error_msg(cell);
    quiet.clear();
  }
  per_atom(state, l);
}
BENCHMARK(BM_unconnected_inputs) SIZES;

void BM_ram_statistics(benchmark::State& state) {
  sweep(state, [](LOADED& l) {
    uint64_t bits = 0;
    CUT_RAM_UTIL::load_logical_name_map(l.netlist.get());
    for (CDB_ATOM_NODE* atom : l.atoms) {
      if (atom->is_ram()) bits += CUT_RAM_UTIL::get_num_rambits(atom);
    }
    CUT_RAM_UTIL::destroy_logical_name_map();
    return static_cast<size_t>(bits);
  });
}
BENCHMARK(BM_ram_statistics) SIZES;

void BM_io_pins(benchmark::State& state) {
  sweep(state, [](LOADED& l) {
    size_t n = 0;
    for (CDB_ATOM_NODE* pad : l.pads) {
      n += CUT_ATOM_IO::get_input_buffer(pad) != nullptr;
      n += CUT_ATOM_IO::get_output_buffer(pad) != nullptr;
      n += CUT_ATOM_IO::get_in_ff_from_pad(pad) != nullptr;
      n += CUT_ATOM_IO::get_out_ff_from_pad(pad) != nullptr;
      n += CUT_ATOM_IO::get_oe_ff_from_pad(pad) != nullptr;
      n += CUT_ATOM_IO::get_ddio_in_from_pad(pad) != nullptr;
      n += CUT_ATOM_IO::get_ddio_out_from_pad(pad) != nullptr;
      n += CUT_ATOM_IO::get_number_of_io_registers(pad);
      n += CUT_ATOM_IO::get_user_pin_name(pad).size();
      if (pad->is_input()) n += CUT_ATOM_IO::get_pll_from_input_pad(pad) != nullptr;
      n += CUT_UTIL::is_dangling_input_pin(pad);
    }
    return n;
  });
  state.counters["pins"] = static_cast<double>(loaded(state.range(0)).pads.size());
}
BENCHMARK(BM_io_pins) SIZES;

void BM_cleanup_decisions(benchmark::State& state) {
  sweep(state, [](LOADED& l) {
    size_t n = 0;
    for (CDB_ATOM_NODE* atom : l.atoms) {
      n += cut_atom_node_should_be_kept(atom);
      for (CDB_ATOM_ITERM* in : iterms(atom)) n += cut_atom_iterm_is_constant(in);
    }
    return n;
  });
}
BENCHMARK(BM_cleanup_decisions) SIZES;

void BM_signals(benchmark::State& state) {
  sweep(state, [](LOADED& l) {
    size_t n = 0;
    for (CDB_ATOM_NODE* atom : l.atoms) {
      const CDB_ATOM_ITERM* first = nullptr;
      for (CDB_ATOM_ITERM* in : iterms(atom)) {
        const CUT_SIGNAL signal(in);
        n += signal.is_connected();
        if (first != nullptr) n += cut_are_iterms_identical(first, in);
        first = in;
        n += CUT_ATOM_UTIL::get_atom_via_iterm(in, CDB_TRAVERSE::FLATTEN) != nullptr;
      }
    }
    return n;
  });
}
BENCHMARK(BM_signals) SIZES;

// Every output's destinations, as a fan-out walk of a stage gathers them.
void BM_fanout_walks(benchmark::State& state) {
  std::vector<CDB_ATOM_NODE*> found;
  sweep(state, [&](LOADED& l) {
    size_t n = 0;
    for (CDB_ATOM_NODE* atom : l.atoms) {
      for (CDB_ATOM_OTERM* out : oterms(atom)) {
        found.clear();
        CUT_ATOM_UTIL::get_atoms_via_atom_oterm(found, atom, out->get_port_type(), out->get_literal_index(),
                                                nullptr, CDB_TRAVERSE::FLATTEN);
        n += found.size();
      }
    }
    return n;
  });
}
BENCHMARK(BM_fanout_walks) SIZES;

// A hash of texts or numbers, shown as a counter so that two builds can be seen to agree.
struct CHECK_HASH {
  uint64_t value = 1469598103934665603ull;
  void add(uint64_t x) { value = (value ^ x) * 1099511628211ull; }
  void add(std::string_view text) {
    for (const char c : text) add(static_cast<uint64_t>(static_cast<unsigned char>(c)));
  }
  double shown() const { return static_cast<double>(value & 0xFFFFFFFFull); }
};

void BM_connection_graph(benchmark::State& state) {
  sweep(state, [](LOADED& l) {
    return static_cast<size_t>(
        cdb_atom_make_connection_graph(l.netlist.get(), CDB_TRAVERSE::FLATTEN)->get_num_edge_ids());
  });
  // Every node's edge ranges in order, with each edge's ends and data.
  const auto graph = cdb_atom_make_connection_graph(loaded(state.range(0)).netlist.get(), CDB_TRAVERSE::FLATTEN);
  CHECK_HASH hash;
  for (int v = 0; v < graph->get_num_node_ids(); ++v) {
    if (!graph->has_node(v)) continue;
    hash.add(static_cast<uint64_t>(v));
    for (int e = graph->first_in_edge(v); e != -1; e = graph->next_in_edge(e, v)) hash.add(static_cast<uint64_t>(e));
    for (int e = graph->first_out_edge(v); e != -1; e = graph->next_out_edge(e, v)) {
      const CDB_ATOM_CONN_EDGE edge = graph->get_edge(e);
      hash.add(static_cast<uint64_t>(e) << 32 | static_cast<uint32_t>(edge.target));
      hash.add(static_cast<uint64_t>(edge.data.source_port_type) << 48 |
               static_cast<uint64_t>(edge.data.sink_port_type) << 32 |
               static_cast<uint64_t>(edge.data.sink_usage) << 16 |
               edge.data.sink_literal_index);
    }
  }
  state.counters["graph_hash"] = hash.shown();
}
BENCHMARK(BM_connection_graph) SIZES;

// Half of the netlist (the first half of its atoms) written as a subgraph document.
void BM_subgraph_export_half(benchmark::State& state) {
  namespace SG = CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT;
  LOADED& l = loaded(state.range(0));
  const CGA_INTERFACE* cga = cga_current_interface();
  std::vector<bool> keep(l.netlist->raw_nodes().size() + 1);
  std::string text;
  for (auto _ : state) {
    auto graph = cdb_atom_make_connection_graph(l.netlist.get(), CDB_TRAVERSE::FLATTEN);
    const int nodes = static_cast<int>(graph->get_num_node_ids());
    const KGL::STATIC_FILTERED_GRAPH view(
        graph.get(), [&](int id) { return id < nodes / 2; }, [](int) { return true; });
    boost::json::value doc = SG::kgl_write_graph_to_json(view, SG::make_document_storage());
    for (boost::json::value& node : doc.as_object().at("node-info").as_array()) {
      const int id = static_cast<int>(node.as_object().at("id").as_int64());
      SG::annotate_typed_cga_data_on_node(cga, graph->get_atom(id), node.as_object(), CDB_TRAVERSE::FLATTEN);
    }
    SG::document_to_text(doc, &text);
  }
  state.counters["json_bytes"] = static_cast<double>(text.size());
  CHECK_HASH hash;
  hash.add(text);
  state.counters["json_hash"] = hash.shown();
  per_atom(state, l);
}
BENCHMARK(BM_subgraph_export_half) SIZES;

}  // namespace
