// CUT_COMPARE_ATOMS benchmarks: 10^5 pairs of LUT and register atoms (half each) that are equal in
// their parameters and inputs, compared with every check and no messenger (the merge question), and
// with the parameter walk alone; plus pairs that differ in one parameter, with a messenger.
// Target: at least 1,000,000 equal pairs a second.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "cut_compare_atoms.h"
#include "cut_msgr.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cga_interface.h"

namespace {

// Measures are_atoms_equivalent on pairs of atoms that pairs() builds once and keeps until the
// program ends. The two atoms of a pair are made from the same k, so they get the same sources and
// settings, and only the tag argument decides whether they agree. Both equal-pair benchmarks run
// through compare_equal with a different check type and report an error if a pair compares
// unequal. The third one walks the differing pairs and gives each comparison its own messenger.
constexpr unsigned k_pairs = 100'000;

struct PAIRS {
  // Owns the atoms that both lists point to, so it has to live as long as the lists do.
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  std::vector<std::vector<CDB_ATOM_NODE*>> equal;
  std::vector<std::vector<CDB_ATOM_NODE*>> different;
};

// LUT pairs share their four data sources and mask; register pairs share data, clock and clear and
// carry a power-up value and a bool; the differing pairs disagree in one int parameter.
const PAIRS& pairs() {
  static const PAIRS s = [] {
    PAIRS p;
    CGA_INTERFACE* cga = cga_init_for(52);
    p.netlist = std::make_unique<CDB_ATOM_NETLIST>("top");
    CDB_ATOM_NETLIST& n = *p.netlist;
    std::vector<CDB_ATOM_NODE*> sources;
    for (unsigned i = 0; i < 64; ++i)
      sources.push_back(n.create_atom(CDB_ATOM_DRAVON_FF_ENUM, "src" + std::to_string(i), {{DB_DATA_IN, 0}},
                                      {{DB_REG_OUT, 0}}));
    // Wraps around the 64 sources: a LUT made with k = 62 reads sources 62, 63, 0 and 1.
    auto out = [&](unsigned i) { return sources[i % sources.size()]->get_output_term_by_type(DB_REG_OUT, 0); };
    auto make_lut = [&](const std::string& name, unsigned k, int tag) {
      CDB_ATOM_NODE* lut = n.create_atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, name,
                                         {{DB_DATA_A, 0}, {DB_DATA_B, 0}, {DB_DATA_C, 0}, {DB_DATA_D, 0}},
                                         {{DB_COMB_OUT, 0}});
      // Adding d to DB_DATA_A relies on the four data ports having consecutive enum values.
      for (unsigned d = 0; d < 4; ++d)
        n.connect(out(k + d), lut->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(DB_DATA_A + d), 0));
      // The mask varies with k over seven values, so k = 10 gives 0x8003. Both LUTs of a pair get
      // the same one.
      cga->set_lutmask_data(lut, CGA_LUTMASK_DATA_ENUM(0), 4, 0x8000u + k % 7);
      cga->set_int_data(lut, CGA_INT_NUM_CLK, tag);
      return lut;
    };
    auto make_ff = [&](const std::string& name, unsigned k, int tag) {
      CDB_ATOM_NODE* ff = n.create_atom(CDB_ATOM_DRAVON_FF_ENUM, name, {{DB_DATA_IN, 0}, {DB_CLOCK, 0}, {DB_CLEAR, 0}},
                                        {{DB_REG_OUT, 0}});
      n.connect(out(k), ff->get_input_term_by_type(DB_DATA_IN, 0));
      n.connect(out(k + 1), ff->get_input_term_by_type(DB_CLOCK, 0));
      n.tie_constant(ff->get_input_term_by_type(DB_CLEAR, 0), false);
      cga->set_bool_data(ff, CGA_BOOL_BYPASSED, k % 2 == 0);
      cga->set_int_data(ff, CGA_INT_NUM_CLK, tag);
      return ff;
    };
    for (unsigned k = 0; k < k_pairs; ++k) {
      const std::string id = std::to_string(k);
      if (k % 2 == 0) {
        p.equal.push_back({make_lut("la" + id, k, 1), make_lut("lb" + id, k, 1)});
      } else {
        p.equal.push_back({make_ff("fa" + id, k, 1), make_ff("fb" + id, k, 1)});
      }
      // Every hundredth k adds a differing pair besides its equal one, 1,000 in all. They are all
      // LUTs, with tags 1 and 2.
      if (k % 100 == 0) p.different.push_back({make_lut("da" + id, k, 1), make_lut("db" + id, k, 2)});
    }
    return p;
  }();
  return s;
}

void compare_equal(benchmark::State& state, CUT_COMPARE_CHECK_TYPE check) {
  // A copy made before timing, so the shared lists stay as built whatever the comparison does to
  // the vectors it is given.
  std::vector<std::vector<CDB_ATOM_NODE*>> lists = pairs().equal;
  const CUT_COMPARE_ATOMS cmp;
  uint64_t compared = 0;
  for (auto _ : state) {
    for (auto& atoms : lists) {
      const bool equal = cmp.are_atoms_equivalent(atoms, check, nullptr);
      if (!equal) state.SkipWithError("an equal pair compared unequal");
      benchmark::DoNotOptimize(equal);
    }
    compared += lists.size();
  }
  state.counters["pairs/s"] = benchmark::Counter(static_cast<double>(compared), benchmark::Counter::kIsRate);
}

void BM_ComparePairsEveryCheck(benchmark::State& state) { compare_equal(state, CUT_COMPARE_CHECK_ALL); }
void BM_ComparePairsParameters(benchmark::State& state) { compare_equal(state, CUT_COMPARE_CHECK_PARAMETERS); }

void BM_CompareDifferingPairsWithMessages(benchmark::State& state) {
  const PAIRS& p = pairs();
  const CUT_COMPARE_ATOMS cmp;
  platform::MSG_CAPTURE mute;
  uint64_t compared = 0;
  for (auto _ : state) {
    for (const auto& pair : p.different) {
      // Here the copy and the messenger are made inside the timed loop, so their cost is part of
      // pairs/s. A new messenger per pair means that nothing carries over from the pair before.
      auto atoms = pair;
      CUT_MSGR msgr;
      benchmark::DoNotOptimize(cmp.are_atoms_equivalent(atoms, CUT_COMPARE_CHECK_ALL, &msgr));
    }
    compared += p.different.size();
  }
  state.counters["pairs/s"] = benchmark::Counter(static_cast<double>(compared), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ComparePairsEveryCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComparePairsParameters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareDifferingPairsWithMessages)->Unit(benchmark::kMillisecond);

}  // namespace
