// Snapshot file benchmarks: saving and loading the realistic netlist (the argument is its size in
// atoms), in atoms and bytes per second; loading from text, from a stream, and by the general reader;
// and the synthetic netlist's load for comparison.
#include <benchmark/benchmark.h>

#include <istream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "bench/netlist_gen.h"
#include "platform/netlist/cdb_netlist_file.h"

namespace {

struct SHARED {
  SHARED(unsigned size, bool synthetic) {
    if (synthetic) {
      platform::bench::NETLIST_SHAPE shape;
      shape.atoms = size;
      netlist = platform::bench::make_synthetic_netlist(shape);
    } else {
      netlist = platform::bench::make_realistic_netlist({.atoms = size});
    }
    atoms = netlist->size(CDB_TRAVERSE::FLATTEN_WITH_BOUNDARIES, true);
    text = platform::cdb_netlist_to_json(*netlist);
  }
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  uint64_t atoms = 0;
  std::string text;
};

// One netlist and its text per size and generator, made on first use.
const SHARED& shared(int64_t size, bool synthetic = false) {
  static std::map<std::pair<int64_t, bool>, std::unique_ptr<SHARED>> instances;
  std::unique_ptr<SHARED>& instance = instances[{size, synthetic}];
  if (!instance) instance = std::make_unique<SHARED>(static_cast<unsigned>(size), synthetic);
  return *instance;
}

void count(benchmark::State& state, const SHARED& s) {
  state.counters["atoms/s"] =
      benchmark::Counter(static_cast<double>(s.atoms * state.iterations()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<int64_t>(s.text.size() * state.iterations()));
}

void BM_save(benchmark::State& state) {
  const SHARED& s = shared(state.range(0));
  for (auto _ : state) {
    std::string text = platform::cdb_netlist_to_json(*s.netlist);
    benchmark::DoNotOptimize(text.data());
  }
  count(state, s);
}

// A stream that cannot go back: the reader reads it the general way (its scanner of the writer's
// own form needs to be able to start again).
class ONE_WAY_BUF : public std::streambuf {
 public:
  explicit ONE_WAY_BUF(const std::string& text) {
    char* begin = const_cast<char*>(text.data());  // only read
    setg(begin, begin, begin + text.size());
  }
};

enum class FROM { TEXT, STREAM, ONE_WAY_STREAM, SYNTHETIC_TEXT };

template <FROM from>
void BM_load(benchmark::State& state) {
  const SHARED& s = shared(state.range(0), from == FROM::SYNTHETIC_TEXT);
  for (auto _ : state) {
    std::unique_ptr<CDB_ATOM_NETLIST> loaded;
    std::string error;
    bool ok = false;
    if constexpr (from == FROM::TEXT || from == FROM::SYNTHETIC_TEXT) {
      ok = platform::cdb_netlist_from_json(s.text, "bench.json", &loaded, &error);
    } else if constexpr (from == FROM::STREAM) {
      state.PauseTiming();
      std::istringstream in(s.text);
      state.ResumeTiming();
      ok = platform::cdb_read_netlist_stream(in, "bench.json", &loaded, &error);
    } else {
      ONE_WAY_BUF buf(s.text);
      std::istream in(&buf);
      ok = platform::cdb_read_netlist_stream(in, "bench.json", &loaded, &error);
    }
    if (!ok) {
      state.SkipWithError(error.c_str());
      break;
    }
    benchmark::DoNotOptimize(loaded.get());
  }
  count(state, s);
}

BENCHMARK(BM_save)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_load<FROM::TEXT>)
    ->Name("BM_load")
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);
BENCHMARK(BM_load<FROM::SYNTHETIC_TEXT>)
    ->Name("BM_load_synthetic")
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);
BENCHMARK(BM_load<FROM::STREAM>)
    ->Name("BM_load_stream")
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);
BENCHMARK(BM_load<FROM::ONE_WAY_STREAM>)
    ->Name("BM_load_general")
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

}  // namespace
