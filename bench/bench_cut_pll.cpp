// PLL benchmarks: a three-output configuration solved by the calculator (target: under 1 ms), a
// request without an answer against the walk over every (N, post-scale, M) the search replaces, a
// cached configuration look-up of the PLL computation with its heap allocations per look-up
// (target: none), the type feasibility of 1000 PLLs with warm configurations (target: under 1 s)
// and the remapping of a 16-input clock buffer (target: under 1 ms), and the generic PLL conversion
// of 1000 two-member groups into IOPLLs (target: under 1 s). Links atomkit.
#include <benchmark/benchmark.h>

#include <memory>

#include "atomkit/pll/cut_pll_computation_impl.h"
#include "bench/bench_alloc_count.h"
#include "cut_clkbuf_util.h"
#include "cut_generic_pll_conversion.h"
#include "cut_pll_computation_util.h"
#include "cut_pll_util.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/device/dev_data_index.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cga_interface.h"

KORVAN_BENCH_COUNT_ALLOCATIONS()

namespace {

const PLLC_PLL_INFO& dravon_enhanced() {
  static const PLLC_PLL_MANAGER* manager = [] {
    auto* made = new PLLC_PLL_MANAGER();
    if (!made->read(platform::dev_data_dir().c_str())) std::abort();
    return made;
  }();
  static PLLC_PLL_INFO info = [] {
    PLLC_PLL_QUERY query;
    query.m_type = 0;
    query.m_family = "Dravon";
    PLLC_PLL_INFO made;
    if (!manager->init_pll_info(&made, query, true)) std::abort();
    return made;
  }();
  return info;
}

// 100 MHz in; 125 MHz, 62.5 MHz with a quarter period of phase, and 250 MHz out.
const PLLC_PLL_REQUEST k_three_outputs{10000, {{5, 4, 0}, {5, 8, 4000}, {5, 2, 0}}};

void BM_PllSolveThreeOutputs(benchmark::State& state) {
  const PLLC_PLL_INFO& info = dravon_enhanced();
  PLLC_PLL pll(0, 0);
  for (auto _ : state) {
    const PLLC_SOLVE_RESULT result = pllc_solve(info, k_three_outputs, &pll);
    benchmark::DoNotOptimize(result);
    if (result != PLLC_SOLVE_RESULT::OK) state.SkipWithError("no solution");
  }
  state.counters["M"] = pll.m_m;
  state.counters["N"] = pll.m_n;
}
BENCHMARK(BM_PllSolveThreeOutputs)->Unit(benchmark::kMicrosecond);

// A request no counters meet (100 MHz x 3/7 beside the first two): the whole search runs.
const PLLC_PLL_REQUEST k_infeasible{10000, {{5, 4, 0}, {5, 8, 4000}, {3, 7, 0}}};

void BM_PllSolveNoSolution(benchmark::State& state) {
  const PLLC_PLL_INFO& info = dravon_enhanced();
  PLLC_PLL pll(0, 0);
  for (auto _ : state) {
    const PLLC_SOLVE_RESULT result = pllc_solve(info, k_infeasible, &pll);
    benchmark::DoNotOptimize(result);
    if (result != PLLC_SOLVE_RESULT::NO_SOLUTION) state.SkipWithError("a solution");
  }
}
BENCHMARK(BM_PllSolveNoSolution)->Unit(benchmark::kMicrosecond);

// The infeasible question answered by trying every N, post-scale and M in the same order.
void BM_PllWalkEveryCounterThreeOutputs(benchmark::State& state) {
  const PLLC_PLL_INFO& info = dravon_enhanced();
  const PLLC_PLL_BASIC_INFO& b = *info.get_basic_info();
  const PLLC_PLL_TIMING_INFO& t = info.get_timing_info();
  for (auto _ : state) {
    int found = 0;
    const std::int64_t p = k_infeasible.m_input_period_ps;
    for (int pass = 0; pass < 2 && found == 0; ++pass) {
      for (int n = 1; n <= b.get_n_counter_max() && found == 0; ++n) {
        if (p * n < t.get_pfd_min_period() || p * n > t.get_pfd_max_period()) continue;
        for (int k = 1; k <= b.get_vco_post_scale_counter_max() && found == 0; ++k) {
          for (int m = b.get_m_counter_min(); m <= b.get_m_counter_max(); ++m) {
            const bool preferred = m >= b.get_m_counter_preferred_min() && m <= b.get_m_counter_preferred_max();
            if (preferred != (pass == 0)) continue;
            const std::int64_t vco_n = p * n;  // VCO period x M x K
            if (vco_n < static_cast<std::int64_t>(t.get_vco_min_period(k)) * m * k ||
                vco_n > static_cast<std::int64_t>(t.get_vco_max_period(k)) * m * k) {
              continue;
            }
            bool whole = true;
            for (const PLLC_OUTPUT_REQUEST& out : k_infeasible.m_outputs) {
              whole = whole && (static_cast<std::int64_t>(m) * out.m_divide_by) % (n * out.m_multiply_by) == 0;
            }
            if (whole) {
              found = m;
              break;
            }
          }
        }
      }
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_PllWalkEveryCounterThreeOutputs)->Unit(benchmark::kMicrosecond);

// A configuration look-up that finds its slot current: no call of the calculator, no allocation.
void BM_PllCachedConfigurationLookup(benchmark::State& state) {
  platform::CGA_SCOPED_FAMILY family(15);
  CDB_ATOM_NETLIST netlist("top");
  CDB_ATOM_NODE* pll = netlist.create_atom(CDB_ATOM_VELMORAV_PLL_ENUM, "pll", {}, {});
  CUT_PLL_UTIL::set_pll_type(pll, CDB_PLL_TYPE_ENHANCED);
  CUT_PLL_COMPUTATION_UTIL computation(15);
  CUT_PLL_COMPUTATION_UTIL_IMPL* impl = computation.get_impl();
  if (impl->get_pll_config(pll, -1) == nullptr) state.SkipWithError("no configuration");
  const int inits = impl->init_count();
  const uint64_t before = g_allocations.load();
  uint64_t lookups = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(impl->get_pll_config(pll, -1));
    ++lookups;
  }
  state.counters["allocations_per_lookup"] =
      lookups ? static_cast<double>(g_allocations.load() - before) / static_cast<double>(lookups) : 0;
  state.counters["calculator_calls"] = impl->init_count() - inits;
}
BENCHMARK(BM_PllCachedConfigurationLookup)->Unit(benchmark::kNanosecond);

// can_be_configured_as over 1000 PLLs, each with two used outputs (x2 and x3/2 of 100 MHz), after
// one warm-up pass that sets up the configuration; one iteration answers all 1000.
void BM_PllCanBeConfiguredAs1000(benchmark::State& state) {
  platform::CGA_SCOPED_FAMILY family(15);
  CDB_ATOM_NETLIST netlist("top");
  std::vector<CDB_ATOM_NODE*> plls;
  for (int i = 0; i < 1000; ++i) {
    const std::string k = std::to_string(i);
    CDB_ATOM_NODE* pll = netlist.create_atom(CDB_ATOM_VELMORAV_PLL_ENUM, "pll" + k, {{DB_CLOCK, 0}},
                                             {{DB_CLOCK_OUT, 0}, {DB_CLOCK_OUT, 1}});
    pll->set_wysiwyg_type(platform::WYS_PLL);
    CUT_PLL_UTIL::set_pll_type(pll, CDB_PLL_TYPE_ENHANCED);
    cga_current_interface()->set_int_data(pll, CGA_INT_PRIMARY_CLOCK, 0);
    cga_current_interface()->set_size_of_int_vec(pll, CGA_INT_VEC_INCLK_PERIODS, 1);
    cga_current_interface()->set_int_vec_data(pll, CGA_INT_VEC_INCLK_PERIODS, 0, 10000);
    for (unsigned short out = 0; out < 2; ++out) {
      CDB_ATOM_NODE* load = netlist.create_atom(CDB_ATOM_DRAVON_FF_ENUM, "load" + k + "_" + std::to_string(out), {{DB_CLOCK, 0}},
                                                {{DB_REG_OUT, 0}});
      netlist.connect(pll->get_output_term_by_type(DB_CLOCK_OUT, out), load->get_input_term_by_type(DB_CLOCK, 0));
    }
    CDB_ATOM_PLL_EXTERNAL_PARAMETERS user;
    user.set_clk_multiply_by(DB_CLOCK_OUT, 0, 2);
    user.set_clk_divide_by(DB_CLOCK_OUT, 0, 1);
    user.set_clk_multiply_by(DB_CLOCK_OUT, 1, 3);
    user.set_clk_divide_by(DB_CLOCK_OUT, 1, 2);
    CUT_PLL_UTIL::set_user_external_parameters(pll, user);
    plls.push_back(pll);
  }
  CUT_PLL_COMPUTATION_UTIL computation(15);
  if (!computation.can_be_configured_as(plls.front(), CDB_PLL_TYPE_ENHANCED)) state.SkipWithError("not feasible");
  int feasible = 0;
  for (auto _ : state) {
    feasible = 0;
    for (CDB_ATOM_NODE* pll : plls) feasible += computation.can_be_configured_as(pll, CDB_PLL_TYPE_ENHANCED) ? 1 : 0;
  }
  state.counters["feasible"] = feasible;
}
BENCHMARK(BM_PllCanBeConfiguredAs1000)->Unit(benchmark::kMillisecond);

// A clock buffer with 16 input clocks and 4 driven select inputs, remapped by a rotation that needs
// a logic cell for every select bit: the dry run that decides it and counts the cells.
CVE_DODIWYG_TYPE sixteen_input_clkbuf() {
  platform::WYS_DYNAMIC_PRIMITIVE p;
  p.name = "bench_clkselect_16";
  p.element = "CLKBUF_GLOBAL";
  p.basic_type = CDB_ATOM_CLKBUF_ENUM;
  p.kinds = CDB_ATOM_KIND_SET{1} << CDB_KIND_CLKBUF;
  p.ports = {{"inclk", DB_IN_CLK, 16, CVE_DODIWYG_PORT_INPUT, false},
             {"clkselect", DB_CLOCK_SELECT, 4, CVE_DODIWYG_PORT_INPUT, true},
             {"outclk", DB_CLOCK_OUT, 1, CVE_DODIWYG_PORT_OUTPUT, false}};
  return platform::wys_register_dynamic(p);
}

void BM_ClkbufRemapSixteenInputs(benchmark::State& state) {
  platform::CGA_SCOPED_FAMILY family(15);
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_DRAVON));
  CDB_ATOM_NETLIST netlist("top");
  const CVE_DODIWYG_TYPE type = sixteen_input_clkbuf();
  std::vector<CDB_IPORT_SLOT> in;
  for (unsigned short i = 0; i < 16; ++i) in.push_back({DB_IN_CLK, i});
  for (unsigned short k = 0; k < 4; ++k) in.push_back({DB_CLOCK_SELECT, k});
  CDB_ATOM_NODE* buf = netlist.create_atom(platform::wys_dynamic_atom_type(type), "buf", in, {{DB_CLOCK_OUT, 0}});
  buf->set_wysiwyg_type(type);
  for (unsigned short i = 0; i < 20; ++i) {
    CDB_ATOM_NODE* driver = netlist.create_atom(CDB_ATOM_DRAVON_FF_ENUM, "d" + std::to_string(i), {}, {{DB_REG_OUT, 0}});
    CDB_ATOM_ITERM* sink = i < 16 ? buf->get_input_term_by_type(DB_IN_CLK, i)
                                  : buf->get_input_term_by_type(DB_CLOCK_SELECT, static_cast<unsigned short>(i - 16));
    netlist.connect(driver->get_output_term_by_type(DB_REG_OUT, 0), sink);
  }
  std::vector<int> rotation(16);
  for (int i = 0; i < 16; ++i) rotation[static_cast<size_t>(i)] = (i + 5) % 16;
  int luts = 0;
  for (auto _ : state) {
    const bool possible = CUT_CLKBUF_UTIL::remap_inclks_and_clkselects(buf, rotation, &luts, nullptr, false);
    benchmark::DoNotOptimize(possible);
    if (!possible) state.SkipWithError("not possible");
  }
  state.counters["logic_cells"] = luts;
}
BENCHMARK(BM_ClkbufRemapSixteenInputs)->Unit(benchmark::kMicrosecond);

// 1000 loops of two generic PLL atoms (100 MHz in; 200 MHz and 50 MHz out, the second given as a
// period), each converted into an IOPLL through the generic PLL converter, in a netlist named in a
// name space as a compilation's is.
void BM_GenericPllConversion1000(benchmark::State& state) {
  platform::CGA_SCOPED_FAMILY family(15);
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_DRAVON));
  CGA_INTERFACE* cga = cga_current_interface();
  constexpr int k_groups = 1000;
  size_t converted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    HDB_NAME_MGR names;
    platform::HDB_SCOPED_CURRENT_NAME_MGR current(&names);
    CDB_ATOM_NETLIST netlist("top");
    netlist.set_namespace(names.create_namespace("top"));
    CDB_ATOM_NODE* pin = netlist.create_atom(CDB_ATOM_DRAVON_IO_IBUF_ENUM, "pin", {}, {{DB_DATA_OUT, 0}});
    std::vector<CDB_ATOM_NODE*> masters;
    for (int g = 0; g < k_groups; ++g) {
      CDB_ATOM_NODE* members[2];
      for (int i = 0; i < 2; ++i) {
        const std::string name = "g" + std::to_string(g) + "_" + std::to_string(i);
        CDB_ATOM_NODE* atom = netlist.create_atom(CDB_ATOM_VELMORAV_PLL_ENUM, name,
                                                  {{DB_PLL_REFCLK, 0}, {DB_PLL_RESET, 0}, {DB_IPORT_FBCLK, 0}},
                                                  {{DB_PLL_OUTCLK, 0}, {DB_PLL_FBOUTCLK, 0}, {DB_PLL_LOCKED, 0}});
        cga->set_time_data(atom, CGA_TIME_OUTPUT_CLOCK_FREQUENCY, BIG_TIME(i == 0 ? "200 MHz" : "20 ns"));
        cga->set_time_data(atom, CGA_TIME_REFCLK_FREQUENCY, BIG_TIME("100 MHz"));
        cga->set_time_data(atom, CGA_TIME_GPLL_OUTPUT_TIME, BIG_TIME("0 ps"));
        cga->set_int_data(atom, CGA_INT_GPLL_OUTPUT_INT, i);
        cga->set_string_data(atom, CGA_STRING_GPLL_OUTPUT_TEXT, name);
        cga->set_bool_data(atom, CGA_BOOL_GPLL_OUTPUT_FLAG, false);
        cga->set_bool_data(atom, CGA_BOOL_FRACTIONAL_VCO_MULTIPLIER, false);
        netlist.connect(pin->get_output_term_by_type(DB_DATA_OUT, 0), atom->get_input_term_by_type(DB_PLL_REFCLK, 0));
        CDB_ATOM_NODE* load = netlist.create_atom(CDB_ATOM_DRAVON_FF_ENUM, name + "_load", {{DB_CLOCK, 0}}, {});
        netlist.connect(atom->get_output_term_by_type(DB_PLL_OUTCLK, 0), load->get_input_term_by_type(DB_CLOCK, 0));
        members[i] = atom;
      }
      for (CDB_ATOM_NODE* atom : members) {
        netlist.connect(members[0]->get_output_term_by_type(DB_PLL_FBOUTCLK, 0),
                        atom->get_input_term_by_type(DB_IPORT_FBCLK, 0));
      }
      CDB_ATOM_NODE* locked = netlist.create_atom(CDB_ATOM_DRAVON_FF_ENUM, "lock" + std::to_string(g), {{DB_CLOCK, 0}}, {});
      netlist.connect(members[0]->get_output_term_by_type(DB_PLL_LOCKED, 0), locked->get_input_term_by_type(DB_CLOCK, 0));
      masters.push_back(members[0]);
    }
    state.ResumeTiming();
    converted = 0;
    for (CDB_ATOM_NODE* master : masters) {
      converted += CUT_GENERIC_PLL_CONVERSION::convert_atom(master, CDB_ATOM_DRAVON_IOPLL_ENUM) != nullptr;
    }
    state.PauseTiming();
    if (converted != k_groups) state.SkipWithError("a group was not converted");
    state.ResumeTiming();
  }
  state.counters["converted"] = static_cast<double>(converted);
}
BENCHMARK(BM_GenericPllConversion1000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
