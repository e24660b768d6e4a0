// Pseudo-differential conversion of 10^4 pins (target: under 0.5 s): output pins marked as the
// positive pin of a pair, each with its output buffer fed by a LUT and an I/O standard assignment,
// each given its negative pin, a second output buffer and a pseudo-differential node; and the same
// number of signal splitters (two buffers on one signal, one inverted) converted into nodes.
// Links atomkit.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "cut_atom_io.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cga_interface.h"
#include "tests/atomkit/io/test_cut_atom_io_pair_device_text.h"

namespace {

// Builds a netlist of output pins, then times turning each pin into a differential pair through
// CUT_ATOM_IO. The second benchmark argument picks the path: 0 marks lone pins as positive and has
// create_lvds_complement_atom make the other half, 1 builds both halves and has the complement
// query find the partner. Conversion adds atoms, so each iteration gets a new PAIR_NETLIST, built
// and destroyed with the clock paused.
constexpr int k_diff_sstl = 97;

// Member order matters: ns is initialised from mgr, and on destruction the netlist goes before the
// manager whose namespace it was given.
struct PAIR_NETLIST {
  HDB_NAME_MGR mgr;
  HDB_NAMESPACE* ns = mgr.create_namespace("top");
  CDB_ATOM_NETLIST netlist{"top"};
  std::vector<CDB_ATOM_NODE*> pins;

  // `splitters`: each pin also gets an inverted partner buffer and pad on the same signal.
  PAIR_NETLIST(int count, bool splitters, CUT_ATOM_IO& io, CGA_INTERFACE* cga) {
    netlist.set_namespace(ns);
    // A lone pin takes three atoms (LUT, buffer, pad) and a splitter five (LUT, two buffers, two
    // pads). The factor of 2 leaves room for what the conversion adds: 10000 pins reserve 60000 or
    // 100000.
    netlist.reserve_atoms(static_cast<size_t>(count) * (splitters ? 5 : 3) * 2);
    std::vector<HDB_ASSIGNMENT_FIELDS> assignments;
    // Makes one buffer and pad behind an existing LUT and queues the pad's standard in
    // assignments, which are added to the namespace in one batch after the last pin.
    auto out_pin = [&](const std::string& name, CDB_ATOM_NODE* lut, bool inverted) {
      CDB_ATOM_NODE* obuf = netlist.create_atom(CDB_ATOM_IO_OBUF_44_ENUM, name + "_ob",
                                                {{DB_OBUF_IN, 0}, {DB_OUTPUT_ENABLE, 0}},
                                                {{DB_BUFFER_OUT, 0}, {DB_BUFFER_OUTBAR, 0}});
      CDB_ATOM_NODE* pad =
          netlist.create_atom(CDB_ATOM_IO_PAD_42_ENUM, name, {{DB_PAD_OBUF_IN, 0}}, {{DB_PAD_OUT, 0}});
      pad->set_bit(CDB_ATOM_BITS_OUTPUT);
      cga->set_enum_data(pad, CGA_ENUM_IO_STANDARD, k_diff_sstl);
      netlist.connect(lut->get_output_term_by_type(DB_COMB_OUT), obuf->get_input_term_by_type(DB_OBUF_IN));
      // The inversion sits on the buffer's input term, so two buffers can share one LUT output and
      // still drive opposite levels.
      obuf->get_input_term_by_type(DB_OBUF_IN)->set_inverted(inverted);
      netlist.tie_constant(obuf->get_input_term_by_type(DB_OUTPUT_ENABLE), true);
      netlist.connect(obuf->get_output_term_by_type(DB_BUFFER_OUT),
                      pad->get_input_term_by_type(DB_PAD_OBUF_IN));
      HDB_ASSIGNMENT_FIELDS standard;
      standard.variable = ACF_VAR_IO_STANDARD;
      standard.value = "DIFF_SSTL_12";
      standard.target = name;
      assignments.push_back(standard);
      return pad;
    };
    for (int i = 0; i < count; ++i) {
      const std::string name = "pin" + std::to_string(i);
      CDB_ATOM_NODE* lut = netlist.create_atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, name + "_d", {{DB_DATA_A, 0}},
                                               {{DB_COMB_OUT, 0}});
      CDB_ATOM_NODE* pad = out_pin(name, lut, false);
      if (splitters) {
        // The partner pad's return value is dropped: pins holds the non-inverted pads alone, and
        // the timed query has to find the partner itself.
        out_pin(name + "_n", lut, true);
      } else {
        io.set_hssi_pos(pad, true);
      }
      pins.push_back(pad);
    }
    std::string error;
    ns->add_assignments(assignments, &error);
  }
};

void BM_PseudoDiffConversion(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const bool splitters = state.range(1) != 0;
  std::string error;
  platform::SCOPED_CURRENT_DEVICE device(cut_io_test::make_pair_device("PELGAR", 9301, &error));
  platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_PELGAR);
  std::unique_ptr<CUT_ATOM_IO> io(CUT_ATOM_IO::create_util(nullptr, DEV_FAMILY_PELGAR, false));
  platform::msg_set_console(false);
  size_t made = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto net = std::make_unique<PAIR_NETLIST>(count, splitters, *io, cga.get());
    std::vector<CDB_ATOM_NODE*> atoms;
    // Room for three new atoms per pin, reserved before the clock starts so that growth of the
    // list up to that size is not timed.
    atoms.reserve(static_cast<size_t>(count) * 3);
    state.ResumeTiming();
    for (CDB_ATOM_NODE* pin : net->pins) {
      if (splitters) {
        bool is_neg = false, legal = true, lonely = false;
        benchmark::DoNotOptimize(io->get_complement_pad_atom_for_pseudo_diff_output_if_exists(
            nullptr, pin, &is_neg, &legal, &lonely, &atoms));
      } else {
        benchmark::DoNotOptimize(io->create_lvds_complement_atom(nullptr, pin, false, &atoms));
      }
    }
    state.PauseTiming();
    // Read before the netlist goes, as the pointers in atoms dangle after the reset. Each
    // iteration overwrites the value, so the counter shows the last one.
    made = atoms.size();
    net.reset();
    state.ResumeTiming();
  }
  state.counters["pairs"] = count;
  state.counters["atoms_made"] = static_cast<double>(made);
}

BENCHMARK(BM_PseudoDiffConversion)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->ArgNames({"pairs", "splitters"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
