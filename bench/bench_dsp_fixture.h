// What the DSP benchmarks share: a netlist of fixture DSP atoms, the input slots of ports given by
// width, the LUT whose output drives the fixture's inputs, and the pass of a check over the atoms
// with its counters (atoms/s, the share found legal).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/netlist/cdb_atom_netlist.h"

namespace bench_dsp {

struct PORT_BITS {
  DB_INPUT_PORT_TYPE port;
  unsigned bits;
};

struct FIXTURE {
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  std::vector<CDB_ATOM_NODE*> atoms;
};

// Bits 0 to bits-1 of every port, in order.
template <typename PORTS>
std::vector<CDB_IPORT_SLOT> input_slots(const PORTS& ports) {
  std::vector<CDB_IPORT_SLOT> slots;
  for (const auto& p : ports) {
    for (unsigned i = 0; i < p.bits; ++i) slots.push_back({p.port, static_cast<unsigned short>(i)});
  }
  return slots;
}

// The output of a one-input LUT "src" of the netlist.
inline CDB_ATOM_OTERM* make_driver(CDB_ATOM_NETLIST& netlist) {
  CDB_ATOM_NODE* src =
      netlist.create_atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, "src", {{DB_DATA_A, 0}}, {{DB_COMB_OUT, 0}});
  return src->get_output_term_by_type(DB_COMB_OUT, 0);
}

// Every iteration asks `legal` of every atom; the counters give the atoms checked per second and the
// share found legal.
template <typename LEGAL>
void check_atoms(benchmark::State& state, const std::vector<CDB_ATOM_NODE*>& atoms, LEGAL&& legal) {
  uint64_t checked = 0;
  uint64_t legal_atoms = 0;
  for (auto _ : state) {
    for (CDB_ATOM_NODE* atom : atoms) legal_atoms += legal(atom) ? 1 : 0;
    checked += atoms.size();
  }
  state.counters["atoms/s"] = benchmark::Counter(static_cast<double>(checked), benchmark::Counter::kIsRate);
  state.counters["legal"] =
      static_cast<double>(legal_atoms) / static_cast<double>(checked == 0 ? 1 : checked);
}

}  // namespace bench_dsp
