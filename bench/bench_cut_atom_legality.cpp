// Legality sweeps: every atom of the 10^6-atom synthetic netlist through check_atom (the built-in
// path with the bus-width check on), and the IO plug-in's rule processing over 10^5 input buffers.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/netlist_gen.h"
#include "cut_atom_legality.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cga_interface.h"

namespace {

void BM_check_atom_synthetic_netlist(benchmark::State& state) {
  platform::MSG_CAPTURE quiet;
  platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_DRAVON);
  std::unique_ptr<CDB_ATOM_NETLIST> netlist = platform::bench::make_synthetic_netlist({});
  std::vector<CDB_ATOM_NODE*> atoms;
  for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) atoms.push_back(atom);
  CUT_ATOM_LEGALITY checker(DEV_FAMILY_DRAVON);
  size_t checked = 0;
  size_t legal = 0;
  for (auto _ : state) {
    for (CDB_ATOM_NODE* atom : atoms) legal += checker.check_atom(atom, KVTGEN_FLOW_TYPE_MAPPER);
    checked += atoms.size();
  }
  benchmark::DoNotOptimize(legal);
  state.counters["atoms"] = static_cast<double>(atoms.size());
  state.counters["atoms/s"] = benchmark::Counter(static_cast<double>(checked), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_check_atom_synthetic_netlist)->Unit(benchmark::kMillisecond);

void BM_io_plugin_rules(benchmark::State& state) {
  platform::MSG_CAPTURE quiet;
  platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_DRAVON);
  CDB_ATOM_NETLIST netlist("io");
  std::vector<CDB_ATOM_NODE*> buffers;
  constexpr unsigned k_buffers = 100'000;
  for (unsigned i = 0; i < k_buffers; ++i) {
    const std::string n = std::to_string(i);
    CDB_ATOM_NODE* pad = netlist.create_atom(CDB_ATOM_DRAVON_IO_PAD_ENUM, "pad" + n, {{DB_PAD_OBUF_IN, 0}}, {{DB_PAD_OUT, 0}});
    CDB_ATOM_NODE* ibuf = netlist.create_atom(CDB_ATOM_DRAVON_IO_IBUF_ENUM, "ibuf" + n, {{DB_IBUF_IN, 0}, {DB_NDATA, 0}},
                                              {{DB_BUFFER_OUT, 0}});
    CDB_ATOM_NODE* lut = netlist.create_atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, "lut" + n, {{DB_DATA_A, 0}}, {{DB_COMB_OUT, 0}});
    netlist.connect(pad->get_output_term_by_type(DB_PAD_OUT), ibuf->get_input_term_by_type(DB_IBUF_IN));
    netlist.connect(ibuf->get_output_term_by_type(DB_BUFFER_OUT), lut->get_input_term_by_type(DB_DATA_A));
    buffers.push_back(ibuf);
  }
  CUT_ATOM_LEGALITY checker(DEV_FAMILY_DRAVON);
  size_t checked = 0;
  size_t legal = 0;
  for (auto _ : state) {
    for (CDB_ATOM_NODE* atom : buffers) legal += checker.check_atom(atom, KVTGEN_FLOW_TYPE_MAPPER);
    checked += buffers.size();
  }
  if (legal != checked) state.SkipWithError("an input buffer driven by its pad was found illegal");
  state.counters["atoms/s"] = benchmark::Counter(static_cast<double>(checked), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_io_plugin_rules)->Unit(benchmark::kMillisecond);

}  // namespace
