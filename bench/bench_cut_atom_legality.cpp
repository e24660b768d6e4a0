// Legality sweeps: every atom of the 10^6-atom synthetic netlist through check_atom (the built-in
// path with the bus-width check on), and the IO plug-in's rule processing over 10^5 input buffers.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/netlist_gen.h"
#include "cut_atom_legality.h"
#include "cut_ram_util.h"
#include "platform/base/ktl_containers.h"
#include "platform/catalog/cdb_ram_enums.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cga_interface.h"

namespace {

// Runs check_atom over lists of atoms collected before timing starts, from three netlists: a
// generated one, one of pad, buffer and LUT chains, and a mixed Pelgar one. Each benchmark sets
// the family with a scoped guard, builds its netlist, and only then creates a checker for the same
// family. The lists hold bare pointers, so the netlist must outlive the loop. The two netlists
// built by hand are meant to be wholly legal, and their benchmarks report an error if the number
// of legal atoms falls short.
void BM_check_atom_synthetic_netlist(benchmark::State& state) {
  platform::MSG_CAPTURE quiet;
  platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_DRAVON);
  std::unique_ptr<CDB_ATOM_NETLIST> netlist = platform::bench::make_synthetic_netlist({});
  std::vector<CDB_ATOM_NODE*> atoms;
  // Flattening the traversal into a vector first keeps the cost of walking the netlist out of the
  // timed loop.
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

// Builds 100,000 separate chains of pad, input buffer and LUT, and checks only the buffers. The
// pads and LUTs are there to give each buffer a driver and a load.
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
    // Only the buffer is recorded, so the rate counts one atom per chain although the netlist
    // holds three.
    buffers.push_back(ibuf);
  }
  CUT_ATOM_LEGALITY checker(DEV_FAMILY_DRAVON);
  size_t checked = 0;
  size_t legal = 0;
  for (auto _ : state) {
    for (CDB_ATOM_NODE* atom : buffers) legal += checker.check_atom(atom, KVTGEN_FLOW_TYPE_MAPPER);
    checked += buffers.size();
  }
  // Both totals grow over all iterations, so they can be compared directly: three passes over
  // legal buffers give 300,000 in each. A single illegal result in any pass makes them differ.
  if (legal != checked) state.SkipWithError("an input buffer driven by its pad was found illegal");
  state.counters["atoms/s"] = benchmark::Counter(static_cast<double>(checked), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_io_plugin_rules)->Unit(benchmark::kMillisecond);

// A Pelgar sweep over 10^6 atoms of the kinds the per-generation checks judge: per group of ten, five
// logic cells (every second one arithmetic, in a carry chain), four registers (one bypassed) and one
// LUTRAM cell written by one of the registers.
void BM_check_atom_pelgar_mixed(benchmark::State& state) {
  platform::MSG_CAPTURE quiet;
  platform::CGA_SCOPED_FAMILY cga_family(DEV_FAMILY_PELGAR);
  // Fetched after the family guard, so that the parameters below are written through the interface
  // that is current for Pelgar.
  const CGA_INTERFACE* cga = cga_current_interface();
  CDB_ATOM_NETLIST netlist("pelgar");
  constexpr unsigned k_groups = 100'000;
  std::vector<CDB_ATOM_NODE*> atoms;
  // Five cells, four registers and one RAM per group make 1,000,000 pointers, reserved at once so
  // the vector never regrows.
  atoms.reserve(k_groups * 10);
  // One source clocks the registers and RAMs of all groups. It is not added to atoms, so it is
  // neither checked nor counted.
  CDB_ATOM_NODE* clock = netlist.create_atom(CDB_ATOM_PELGAR_LCELL_COMB_ENUM, "clock", {}, {{DB_COMB_OUT, 0}});
  KTL_ENUM_FLAG no_flags(k_cdb_ram_flag_count);
  for (unsigned g = 0; g < k_groups; ++g) {
    const std::string n = std::to_string(g);
    CDB_ATOM_NODE* prev = nullptr;
    std::vector<CDB_ATOM_NODE*> cells;
    for (unsigned i = 0; i < 5; ++i) {
      CDB_ATOM_NODE* cell = netlist.create_atom(
          CDB_ATOM_PELGAR_LCELL_COMB_ENUM, "c" + n + "_" + std::to_string(i),
          {{DB_DATA_A, 0}, {DB_DATA_B, 0}, {DB_CARRY_IN, 0}}, {{DB_COMB_OUT, 0}, {DB_SUM_OUT, 0}, {DB_CARRY_OUT, 0}});
      cga->set_lutmask_data(cell, CGA_LUTMASK_LUT_MASK, 6, 0xFF0000FFull);
      // Only cells with an odd index take a carry, so cell 0 feeds cell 1 and cell 2 feeds cell 3,
      // while cell 4 stays outside any chain. Since prev starts as null in each group, no carry
      // crosses from one group to the next.
      if (prev != nullptr && i % 2 == 1) {
        netlist.connect(prev->get_output_term_by_type(DB_CARRY_OUT), cell->get_input_term_by_type(DB_CARRY_IN));
      }
      prev = cell;
      cells.push_back(cell);
      atoms.push_back(cell);
    }
    std::vector<CDB_ATOM_NODE*> regs;
    for (unsigned i = 0; i < 4; ++i) {
      CDB_ATOM_NODE* reg = netlist.create_atom(CDB_ATOM_FF_46_ENUM, "r" + n + "_" + std::to_string(i),
                                               {{DB_DATA_IN, 0}, {DB_CLOCK, 0}, {DB_CLEAR, 0}}, {{DB_REG_OUT, 0}});
      // Register i takes its data from cell i, so cells 0 to 3 each drive one register and cell 4
      // is left free to drive the RAM addresses.
      netlist.connect(cells[i]->get_output_term_by_type(DB_COMB_OUT), reg->get_input_term_by_type(DB_DATA_IN));
      netlist.connect(clock->get_output_term_by_type(DB_COMB_OUT), reg->get_input_term_by_type(DB_CLOCK));
      if (i == 3) cga->set_bool_data(reg, CGA_BOOL_BYPASSED, true);
      regs.push_back(reg);
      atoms.push_back(reg);
    }
    CDB_ATOM_NODE* ram = netlist.create_atom(
        CDB_ATOM_PELGAR_MLAB_ENUM, "m" + n,
        {{DB_CLOCK0, 0}, {DB_PORT_A_DATA_IN, 0}, {DB_PORT_A_ADDRESS, 0}, {DB_PORT_B_ADDRESS, 0}},
        {{DB_PORT_B_DATA_OUT, 0}});
    cga->set_uint_data(ram, CGA_UINT_DATA_WIDTH, 1);
    cga->set_uint_data(ram, CGA_UINT_ADDRESS_WIDTH, 1);
    cga->set_uint_data(ram, CGA_UINT_BYTE_ENA_MASK_WIDTH, 0);
    cga->set_uint_data(ram, CGA_UINT_LOGICAL_RAM_WIDTH, 1);
    cga->set_uint_data(ram, CGA_UINT_LOGICAL_RAM_DEPTH, 32);
    cga->set_flag_data(ram, CGA_FLAG_RAM_FLAGS, no_flags, k_cdb_ram_flag_count);
    CUT_RAM_UTIL::set_first_address(ram, CDB_RAM_PORT_A, 0);
    // The last address is the depth minus one: 32 words starting at address 0 end at 31. Change it
    // together with the logical depth set above.
    CUT_RAM_UTIL::set_last_address(ram, CDB_RAM_PORT_A, 31);
    netlist.connect(clock->get_output_term_by_type(DB_COMB_OUT), ram->get_input_term_by_type(DB_CLOCK0));
    // The writing register feeds only the cell, as a Pelgar cell wants.
    netlist.disconnect(regs[3]->get_input_term_by_type(DB_DATA_IN));
    // Register 2 is the writer, and the RAM's data input is its only load. The disconnect above
    // concerns another register, the bypassed number 3, which is left without a data source.
    netlist.connect(regs[2]->get_output_term_by_type(DB_REG_OUT), ram->get_input_term_by_type(DB_PORT_A_DATA_IN));
    regs[2]->get_output_term_by_type(DB_REG_OUT)->set_usage(DB_REG_OUT);
    // Cell 4 drives the addresses of both ports, so port A and port B share one address net.
    netlist.connect(cells[4]->get_output_term_by_type(DB_COMB_OUT), ram->get_input_term_by_type(DB_PORT_A_ADDRESS));
    netlist.connect(cells[4]->get_output_term_by_type(DB_COMB_OUT), ram->get_input_term_by_type(DB_PORT_B_ADDRESS));
    atoms.push_back(ram);
  }
  CUT_ATOM_LEGALITY checker(DEV_FAMILY_PELGAR);
  size_t checked = 0;
  size_t legal = 0;
  for (auto _ : state) {
    // Reset on each pass, so that after the loop legal holds the last pass alone and can be
    // compared with atoms.size(). The checked total keeps growing, because the rate needs the
    // atoms of all passes.
    legal = 0;
    for (CDB_ATOM_NODE* atom : atoms) legal += checker.check_atom(atom, KVTGEN_FLOW_TYPE_MAPPER);
    checked += atoms.size();
  }
  if (legal != atoms.size()) state.SkipWithError("an atom of the legal mixed netlist was found illegal");
  state.counters["atoms"] = static_cast<double>(atoms.size());
  state.counters["atoms/s"] = benchmark::Counter(static_cast<double>(checked), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_check_atom_pelgar_mixed)->Unit(benchmark::kMillisecond);

}  // namespace
