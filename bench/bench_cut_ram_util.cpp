// RAM accessor reads and the RAM packing checker over a netlist of 100,000 block-RAM slices. The
// allocs_per_call counter counts heap allocations per accessor call (the target is zero).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/bench_alloc_count.h"
#include "cut_ram_packing_checker.h"
#include "cut_ram_util.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cga_interface.h"

// Times two kinds of work on one shared netlist: single accessor reads, and the packaging of
// slices and of neighbouring pairs for the packing checker. The netlist is built on first use and
// kept, so both benchmarks walk the same slices and neither pays for the build inside its timed
// loop. Each benchmark calls family() before ram_netlist(), because the builder fetches the
// current CGA interface. That order also makes the family static outlive the netlist at exit, as
// statics are destroyed in reverse order of construction.
KORVAN_BENCH_COUNT_ALLOCATIONS()

namespace {

constexpr unsigned k_rams = 100000;

// The vector holds plain pointers to atoms created in the netlist, so it is usable only while the
// netlist lives.
struct RAM_NETLIST {
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  std::vector<CDB_ATOM_NODE*> rams;
};

// Slices of 2 x 256 words in simple dual-port mode, clocked by one of 64 clocks with one of 16
// enables, as a packer meets them.
const RAM_NETLIST& ram_netlist() {
  static const RAM_NETLIST made = [] {
    RAM_NETLIST r;
    r.netlist = std::make_unique<CDB_ATOM_NETLIST>("top");
    std::vector<CDB_ATOM_NODE*> drivers;
    // Drivers 0 to 63 feed the clocks and 64 to 79 the clock enables.
    for (unsigned i = 0; i < 80; ++i) {
      drivers.push_back(r.netlist->create_atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, "d" + std::to_string(i),
                                               {{DB_DATA_A, 0}}, {{DB_COMB_OUT, 0}}));
    }
    std::vector<CDB_IPORT_SLOT> in = {{DB_CLOCK0, 0},         {DB_CLOCK1, 0},         {DB_IPORT_CLOCK_ENABLE0, 0},
                                      {DB_IPORT_CLOCK_ENABLE1, 0}, {DB_CLEAR, 0},     {DB_PORT_A_WRITE_ENABLE, 0},
                                      {DB_PORT_A_DATA_IN, 0}, {DB_PORT_A_DATA_IN, 1}, {DB_PORT_B_READ_ENABLE, 0}};
    // Eight address bits on each port reach the 256 words of a slice.
    for (unsigned short b = 0; b < 8; ++b) {
      in.push_back({DB_PORT_A_ADDRESS, b});
      in.push_back({DB_PORT_B_ADDRESS, b});
    }
    const std::vector<CDB_OPORT_SLOT> out = {{DB_PORT_B_DATA_OUT, 0}, {DB_PORT_B_DATA_OUT, 1}};
    const CGA_INTERFACE* cga = cga_current_interface();
    for (unsigned i = 0; i < k_rams; ++i) {
      CDB_ATOM_NODE* ram = r.netlist->create_atom(CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, "ram" + std::to_string(i), in, out);
      // Slice 70 gets clock driver 6 and enable driver 70. As 16 divides 64, slices on the same
      // clock also share their enable, which gives 64 distinct pairs.
      r.netlist->connect(drivers[i % 64]->get_output_term_by_type(DB_COMB_OUT), ram->get_input_term_by_type(DB_CLOCK0));
      r.netlist->connect(drivers[64 + i % 16]->get_output_term_by_type(DB_COMB_OUT),
                         ram->get_input_term_by_type(DB_IPORT_CLOCK_ENABLE0));
      r.netlist->tie_constant(ram->get_input_term_by_type(DB_PORT_A_WRITE_ENABLE), true);
      cga->set_uint_data(ram, CGA_UINT_DATA_WIDTH, 2);
      cga->set_uint_data(ram, CGA_UINT_ADDRESS_WIDTH, 8);
      cga->set_uint_data(ram, CGA_UINT_FIRST_ADDRESS, 0);
      cga->set_uint_data(ram, CGA_UINT_LAST_ADDRESS, 255);
      cga->set_uint_data(ram, CGA_UINT_BYTE_ENA_MASK_WIDTH, 1);
      // The logical width cycles through 2, 4, 6 and 8 from slice to slice; slice 5 gets 4.
      cga->set_uint_data(ram, CGA_UINT_LOGICAL_RAM_WIDTH, 2 * (1 + i % 4));
      cga->set_uint_data(ram, CGA_UINT_LOGICAL_RAM_DEPTH, 256);
      const CDB_RAM_FLAG_SET a{CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS, CDB_RAM_REG_DATA_OUT};
      // Unlike port A, port B has no CDB_RAM_REG_DATA_OUT, so the accessor benchmark asks for one
      // flag that was given and one that was left out.
      const CDB_RAM_FLAG_SET b{CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS};
      CUT_RAM_UTIL::copy_ram_mode(ram, CDB_RAM_PORT_A, a);
      CUT_RAM_UTIL::copy_ram_mode(ram, CDB_RAM_PORT_B, b);
      r.rams.push_back(ram);
    }
    return r;
  }();
  return made;
}

platform::CGA_SCOPED_FAMILY& family() {
  static platform::CGA_SCOPED_FAMILY s_family(DEV_FAMILY_PELGAR);
  return s_family;
}

void BM_RamAccessorReads(benchmark::State& state) {
  family();
  const RAM_NETLIST& r = ram_netlist();
  uint64_t calls = 0;
  // Taken after the netlist exists, so that its allocations stay out of the count.
  const uint64_t before = g_allocations.load();
  for (auto _ : state) {
    unsigned sum = 0;
    for (const CDB_ATOM_NODE* ram : r.rams) {
      sum += CUT_RAM_UTIL::get_data_width(ram, CDB_RAM_PORT_A);
      sum += CUT_RAM_UTIL::get_address_width(ram, CDB_RAM_PORT_B);
      sum += CUT_RAM_UTIL::get_last_address(ram, CDB_RAM_PORT_A);
      sum += CUT_RAM_UTIL::get_block_type(ram);
      sum += CUT_RAM_UTIL::ram_mode_is(ram, CDB_RAM_PORT_A, CDB_RAM_DUAL_PORT) ? 1 : 0;
      sum += CUT_RAM_UTIL::ram_mode_is(ram, CDB_RAM_PORT_B, CDB_RAM_REG_DATA_OUT) ? 1 : 0;
    }
    // The factor must match the number of accessor calls in the loop above, here 600,000 a pass,
    // since it divides the allocation count.
    calls += 6ull * r.rams.size();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(calls));
  state.counters["allocs_per_call"] = static_cast<double>(g_allocations.load() - before) / static_cast<double>(calls);
}
BENCHMARK(BM_RamAccessorReads)->Unit(benchmark::kMillisecond);

void BM_RamPackingChecker(benchmark::State& state) {
  family();
  const RAM_NETLIST& r = ram_netlist();
  const CUT_RAM_CHECKER_ATOM_PACKAGER packager(DEV_FAMILY_PELGAR);
  uint64_t slices = 0;
  for (auto _ : state) {
    // Created afresh in each iteration, so its allocation is part of the measured time.
    std::vector<CUT_RAM_PACKING_CHECKER_SLICE_INFO> infos(r.rams.size());
    for (size_t i = 0; i < r.rams.size(); ++i) packager.package_atom_data(r.rams[i], &infos[i]);
    unsigned pairs = 0;
    CUT_RAM_PACKING_CHECKER_CONTROL_SIGNAL_INFO control;
    // Starts at 1 because each step pairs a slice with the one before it: 99,999 pairs, whose two
    // slices differ in both clock and enable driver.
    for (size_t i = 1; i < r.rams.size(); ++i) {
      packager.package_atom_control_signal_data(r.rams[i - 1], r.rams[i], &control);
      pairs += control.get_num_clk_ce();
    }
    slices += r.rams.size();
    benchmark::DoNotOptimize(pairs);
  }
  state.SetItemsProcessed(static_cast<int64_t>(slices));
}
BENCHMARK(BM_RamPackingChecker)->Unit(benchmark::kMillisecond);

}  // namespace
