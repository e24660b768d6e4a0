// Virtual IO on the 10^6-atom synthetic netlist with 10^4 virtual pins (half inputs, half outputs,
// one wildcard assignment): the creation pass, and removal plus restoration; and the post-synthesis
// results report over the same netlist, in atoms a second. The pads carry no direction mark and the
// output buffers no open-drain setting, as a netlist a synthesis tool wrote: the passes read the
// direction from the buffers.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/netlist_gen.h"
#include "cut_post_syn_util.h"
#include "cut_virtual_io_util.h"
#include "platform/hierarchy/hdb_assignment.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cga_interface.h"

namespace {

// Must stay even for an equal split, since the constructor makes even-numbered pins inputs and
// odd-numbered ones outputs: 10,000 gives 5,000 of each.
constexpr unsigned k_pins = 10'000;

DB_INPUT_PORT_TYPE iport(int p) { return static_cast<DB_INPUT_PORT_TYPE>(p); }
DB_OUTPUT_PORT_TYPE oport(int p) { return static_cast<DB_OUTPUT_PORT_TYPE>(p); }

// Member order matters: the name manager is built before the scope that takes its address, and it
// outlives both that scope and the netlist, because members are destroyed in reverse order.
struct DESIGN {
  CGA_INTERFACE* cga = cga_init_for(52);
  HDB_NAME_MGR names;
  platform::HDB_SCOPED_CURRENT_NAME_MGR current{&names};
  HDB_NAMESPACE* ns = names.create_namespace("top");
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  platform::MSG_CAPTURE capture;

  DESIGN() {
    platform::bench::NETLIST_SHAPE shape;
    // The shape keeps its defaults, so a change to the defaults of NETLIST_SHAPE changes the size
    // of all benchmarks here.
    netlist = platform::bench::make_synthetic_netlist(shape);
    CDB_ATOM_NETLIST& top = *netlist;
    // Each pin adds three atoms, 30,000 in all. For i = 0 the chain is pad vp_0, vp_0_buf,
    // vp_0_lut; for i = 1 it runs the other way, from vp_1_lut through vp_1_buf to the pad vp_1.
    for (unsigned i = 0; i < k_pins; ++i) {
      const std::string name = "vp_" + std::to_string(i);
      CDB_ATOM_NODE* pad = top.create_atom(CDB_ATOM_DRAVON_IO_PAD_ENUM, name, {{iport(25), 0}}, {{oport(116), 0}});
      CDB_ATOM_NODE* lut = top.create_atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, name + "_lut", {{DB_DATA_A, 0}},
                                           {{DB_COMB_OUT, 0}});
      if (i % 2 == 0) {
        CDB_ATOM_NODE* buf = top.create_atom(CDB_ATOM_DRAVON_IO_IBUF_ENUM, name + "_buf", {{iport(10), 0}},
                                             {{oport(114), 0}});
        top.connect(pad->get_output_term_by_type(oport(116)), buf->get_input_term_by_type(iport(10)));
        top.connect(buf->get_output_term_by_type(oport(114)), lut->get_input_term_by_type(DB_DATA_A));
      } else {
        CDB_ATOM_NODE* buf =
            top.create_atom(CDB_ATOM_DRAVON_IO_OBUF_ENUM, name + "_buf", {{iport(9), 0}}, {{oport(114), 0}});
        top.connect(buf->get_output_term_by_type(oport(114)), pad->get_input_term_by_type(iport(25)));
        top.connect(lut->get_output_term_by_type(DB_COMB_OUT), buf->get_input_term_by_type(iport(9)));
      }
    }
    top.set_namespace(ns);
    HDB_ASSIGNMENT_FIELDS fields;
    fields.variable = ACF_VAR_VIRTUAL_PIN;
    fields.value = "on";
    // As text the pattern also fits the buffer and LUT names, such as vp_0_buf, yet
    // BM_CreateVirtualIos expects a count of k_pins, one per pad.
    fields.target = "vp_*";
    fields.section_kind = ACF_SECTION_INDIVIDUAL_NODES;
    std::string error;
    ns->add_assignment(fields, &error);
  }
};

void BM_CreateVirtualIos(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    // Creation changes the netlist, so each iteration needs a new design, built while the clock is
    // stopped.
    auto design = std::make_unique<DESIGN>();
    CUT_VIRTUAL_IO_UTIL vio(DEV_FAMILY_PELGAR);
    state.ResumeTiming();
    const int made = vio.create_virtual_ios(DEV_FAMILY_PELGAR, design->netlist.get(), design->ns, nullptr, nullptr);
    state.PauseTiming();
    if (made != static_cast<int>(k_pins)) state.SkipWithError("not every pin was made virtual");
    // Destroyed here, while timing is paused; left to the end of the loop body, freeing the
    // netlist would be timed.
    design.reset();
    state.ResumeTiming();
  }
  state.counters["pins"] = k_pins;
}
BENCHMARK(BM_CreateVirtualIos)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_RemoveAndAddBackVirtualIos(benchmark::State& state) {
  DESIGN design;
  CUT_VIRTUAL_IO_UTIL vio(DEV_FAMILY_PELGAR);
  // Done once, untimed, so the first removal has cells to find; each iteration then ends with them
  // restored for the next, through the same vio object.
  vio.create_virtual_ios(DEV_FAMILY_PELGAR, design.netlist.get(), design.ns, nullptr, nullptr);
  for (auto _ : state) {
    if (!vio.remove_virtual_ios(design.netlist.get())) state.SkipWithError("no cells removed");
    vio.add_back_virtual_ios(design.netlist.get());
  }
  state.counters["pins"] = k_pins;
}
BENCHMARK(BM_RemoveAndAddBackVirtualIos)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ReportResults(benchmark::State& state) {
  DESIGN design;
  const uint64_t atoms = design.netlist->size(CDB_TRAVERSE::FLATTEN);
  for (auto _ : state) {
    cut_report_results(design.netlist.get(), DEV_FAMILY_PELGAR, true);
    // The capture lives as long as the design, so without this the messages of every report would
    // pile up across iterations.
    design.capture.clear();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * atoms));
}
BENCHMARK(BM_ReportResults)->Unit(benchmark::kMillisecond);

}  // namespace
