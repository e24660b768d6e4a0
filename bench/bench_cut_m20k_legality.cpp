// Legality sweep over 10^5 M20K block RAMs of one generation: every block through check_atom (the
// built-in path, the per-type dispatch and the M20K rules), all legal simple dual-port blocks whose
// inputs share a few drivers.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "cut_atom_legality.h"
#include "cut_ram_util.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cga_interface.h"

namespace {

// Builds a netlist in which 100,000 RAM atoms share 27 driver cells: one clock, eight data, nine
// write-address and nine read-address. The atoms get their mode and widths through CUT_RAM_UTIL,
// then their connections, and are collected in a vector. Only the loop over that vector is timed,
// with one checker for the whole run. The family scope opens before the netlist is made and lasts
// through the checks.
constexpr unsigned k_blocks = 100'000;
constexpr unsigned short k_data_bits = 8;
// Nine bits address 512 words, so a block of eight-bit words describes 4,096 bits.
constexpr unsigned short k_address_bits = 9;

// The two fields must belong together: type picks the atom created, while family goes to both the
// family scope and the checker.
struct GENERATION {
  CDB_ATOM_TYPE type;
  DEV_FAMILY_ENUM family;
};

void BM_check_m20k_blocks(benchmark::State& state, GENERATION g) {
  platform::MSG_CAPTURE quiet;
  platform::CGA_SCOPED_FAMILY cga(g.family);
  CDB_ATOM_NETLIST netlist("m20k");
  auto lut = [&netlist](const std::string& name) {
    return netlist.create_atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, name, {{DB_DATA_A, 0}}, {{DB_COMB_OUT, 0}});
  };
  CDB_ATOM_NODE* clock = lut("clk");
  std::vector<CDB_ATOM_NODE*> data, address_a, address_b;
  for (unsigned short i = 0; i < k_data_bits; ++i) data.push_back(lut("d" + std::to_string(i)));
  for (unsigned short i = 0; i < k_address_bits; ++i) {
    address_a.push_back(lut("wa" + std::to_string(i)));
    address_b.push_back(lut("ra" + std::to_string(i)));
  }
  // Clock 1 gets a slot but no connection. Of the 28 inputs of a block (2 clocks, 8 data, 18
  // address) the code below drives 27.
  std::vector<CDB_IPORT_SLOT> in = {{DB_CLOCK0, 0}, {DB_CLOCK1, 0}};
  std::vector<CDB_OPORT_SLOT> out;
  for (unsigned short i = 0; i < k_data_bits; ++i) {
    in.push_back({DB_PORT_A_DATA_IN, i});
    out.push_back({DB_PORT_B_DATA_OUT, i});
  }
  for (unsigned short i = 0; i < k_address_bits; ++i) {
    in.push_back({DB_PORT_A_ADDRESS, i});
    in.push_back({DB_IPORT_PORT_B_ADDRESS, i});
  }
  std::vector<CDB_ATOM_NODE*> blocks;
  blocks.reserve(k_blocks);
  const CDB_RAM_FLAG_SET sdp{CDB_RAM_DUAL_PORT, CDB_RAM_REG_ADDRESS};
  for (unsigned n = 0; n < k_blocks; ++n) {
    CDB_ATOM_NODE* ram = netlist.create_atom(g.type, "ram" + std::to_string(n), in, out);
    CUT_RAM_UTIL::copy_ram_mode(ram, CDB_RAM_PORT_BOTH, sdp);
    CUT_RAM_UTIL::set_data_width(ram, CDB_RAM_PORT_A, k_data_bits);
    CUT_RAM_UTIL::set_data_width(ram, CDB_RAM_PORT_B, k_data_bits);
    CUT_RAM_UTIL::set_address_width(ram, CDB_RAM_PORT_A, k_address_bits);
    CUT_RAM_UTIL::set_address_width(ram, CDB_RAM_PORT_B, k_address_bits);
    // Zero mask widths match the slot list, which has no byte-enable inputs.
    CUT_RAM_UTIL::set_byte_enable_mask_width(ram, CDB_RAM_PORT_A, 0);
    CUT_RAM_UTIL::set_byte_enable_mask_width(ram, CDB_RAM_PORT_B, 0);
    netlist.connect(clock->get_output_term_by_type(DB_COMB_OUT), ram->get_input_term_by_type(DB_CLOCK0));
    for (unsigned short i = 0; i < k_data_bits; ++i) {
      netlist.connect(data[i]->get_output_term_by_type(DB_COMB_OUT), ram->get_input_term_by_type(DB_PORT_A_DATA_IN, i));
    }
    for (unsigned short i = 0; i < k_address_bits; ++i) {
      netlist.connect(address_a[i]->get_output_term_by_type(DB_COMB_OUT), ram->get_input_term_by_type(DB_PORT_A_ADDRESS, i));
      netlist.connect(address_b[i]->get_output_term_by_type(DB_COMB_OUT),
                      ram->get_input_term_by_type(DB_IPORT_PORT_B_ADDRESS, i));
    }
    blocks.push_back(ram);
  }
  // Made outside the timed loop, so its construction is not part of the rate.
  CUT_ATOM_LEGALITY checker(g.family);
  size_t checked = 0;
  size_t legal = 0;
  for (auto _ : state) {
    for (CDB_ATOM_NODE* ram : blocks) legal += checker.check_atom(ram, KVTGEN_FLOW_TYPE_MAPPER);
    checked += blocks.size();
  }
  // Compared after timing ends, so the test costs the rate nothing. Three iterations give 300,000
  // checks, and a single rejected block makes the sums differ and marks the run as an error.
  if (legal != checked) state.SkipWithError("a legal block was found illegal");
  // kIsRate divides the total by the elapsed time: 100,000 checks in 50 ms show as 2,000,000
  // atoms/s.
  state.counters["atoms/s"] = benchmark::Counter(static_cast<double>(checked), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_check_m20k_blocks, pelgar, GENERATION{CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, DEV_FAMILY_PELGAR})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_check_m20k_blocks, halvrin, GENERATION{CDB_ATOM_HALVRIN_M20K_ENUM, DEV_FAMILY_HALVRIN})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_check_m20k_blocks, yuldrin, GENERATION{CDB_ATOM_EC_88_ENUM, DEV_FAMILY_YULDRIN})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_check_m20k_blocks, dravon, GENERATION{CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, DEV_FAMILY_DRAVON})
    ->Unit(benchmark::kMillisecond);

}  // namespace
