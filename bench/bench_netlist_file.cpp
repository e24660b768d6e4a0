// Snapshot file benchmarks on the realistic netlist (netlist_gen.h; the argument is its size in
// atoms): saving to a file (atoms per second, the memory the save adds at its peak; to the disk, to
// tmpfs at /dev/shm where the save does not wait for a disk, and of an edited netlist; and the same
// bytes written without formatting, what a save cannot go below, through the page cache and around
// it), loading from a
// file on repeat and in a fresh process (atoms per second, nanoseconds per atom, page faults), the
// memory a loaded netlist holds in all (bytes per atom, and per LUT atom in a netlist of LUTs), and
// the in-memory text forms: save to a string, load from a text, a stream and by the general reader,
// and the synthetic netlist's load for comparison.
//
// Files go to $KORVAN_BENCH_DIR (default: the system's temporary directory) and are removed at the
// end. The 10^7-atom runs take a few GB and minutes: they are registered only when
// KORVAN_BENCH_LARGE=1.
//
// A first load is measured in a child process: the program runs itself as
// "bench_netlist_file --first-load FILE", which loads the file once and prints what it measured.
// "bench_netlist_file --make-file ATOMS FILE [synthesized]" writes a realistic netlist's file and keeps it, and
// "bench_netlist_file --repeat-load FILE N" loads it N times, printing each load's figures: for
// profiling loads by hand; "bench_netlist_file --repeat-save ATOMS FILE N" saves the realistic
// netlist N times, printing each save's figures.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <oneapi/tbb/task_arena.h>

#include "bench/bench_alloc_count.h"
#include "bench/netlist_gen.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/netlist/cdb_netlist_file.h"

KORVAN_BENCH_COUNT_ALLOCATIONS()

namespace {

using platform::bench::PROCESS_MEMORY;
using platform::bench::bench_dir;
using platform::bench::REALISTIC_MIX;
using Clock = std::chrono::steady_clock;

constexpr double k_mib = 1024.0 * 1024.0;

bool large_runs() {
  const char* value = std::getenv("KORVAN_BENCH_LARGE");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

// ---- the realistic netlist and its file, one size at a time (a 10^7-atom netlist takes GBs)

// Which names the realistic netlist carries: "|"-separated instance paths, or names as a synthesis
// tool writes a flattened design (netlist_gen.h).
enum class NAMES { PATHS, SYNTHESIZED };

struct REALISTIC {
  int64_t size = 0;
  bool only_luts = false;
  bool edited = false;
  NAMES names = NAMES::PATHS;
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  REALISTIC_MIX mix;
};

REALISTIC& realistic_cache() {
  static REALISTIC cached;
  return cached;
}
// `edited`: an atom in the middle removed, as an edit leaves a design: the atoms' ids are no longer
// their places in the file, so a save numbers them first.
REALISTIC& realistic(int64_t size, bool only_luts = false, bool edited = false, NAMES names = NAMES::PATHS) {
  REALISTIC& cached = realistic_cache();
  if (cached.size != size || cached.only_luts != only_luts || cached.edited != edited || cached.names != names ||
      !cached.netlist) {
    cached.netlist.reset();
    cached.netlist = platform::bench::make_realistic_netlist(
        {.atoms = static_cast<uint64_t>(size), .only_luts = only_luts, .synthesized_names = names == NAMES::SYNTHESIZED},
        &cached.mix);
    if (edited) {
      CDB_ATOM_NODE* doomed = cached.netlist->raw_nodes()[cached.netlist->raw_nodes().size() / 2];
      cached.netlist->destroy_node(doomed);
      --cached.mix.atoms;
    }
    cached.size = size;
    cached.only_luts = only_luts;
    cached.edited = edited;
    cached.names = names;
  }
  return cached;
}
void drop_realistic() {
  realistic_cache().netlist.reset();
}

// The snapshot files written so far, removed at exit.
struct FILES {
  struct FILE {
    std::string path;
    REALISTIC_MIX mix;
  };
  std::map<std::tuple<int64_t, bool, NAMES>, FILE> by_size;
  ~FILES() {
    for (const auto& [key, file] : by_size) std::filesystem::remove(file.path);
  }
};

const FILES::FILE& snapshot_file(int64_t size, bool only_luts = false, NAMES names = NAMES::PATHS) {
  static FILES files;
  FILES::FILE& file = files.by_size[{size, only_luts, names}];
  if (file.path.empty()) {
    const REALISTIC& r = realistic(size, only_luts, false, names);
    const std::string path =
        (bench_dir() / ("korvan_bench_" + std::to_string(::getpid()) + "_" + std::to_string(size) +
                        (only_luts ? "_luts" : "") + (names == NAMES::SYNTHESIZED ? "_synth" : "") + ".knl.json"))
            .string();
    std::string error;
    if (!platform::cdb_write_netlist_file(*r.netlist, path, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::exit(1);
    }
    file.path = path;
    file.mix = r.mix;
  }
  return file;
}

// ---- what the runs measured, for the summary printed at the end

// The figures of the last run of each benchmark and size (a benchmark's function runs more than
// once while the library settles the iteration count; the last run is the one it reports).
struct FIGURES {
  double ns_per_atom = 0;
  double mean_ns_per_atom = 0;  // first load: the mean of the fresh processes (ns_per_atom: their median)
  double bytes_per_atom = 0;  // memory: the larger of the heap's and the resident set's growth
  double peak_mib = 0;        // save: the most the resident set grew
  double name_bytes_per_atom = 0;  // memory: what the names take of it
  double peak_bytes_per_atom = 0;  // first load: the most the resident set grew during the load
};
std::map<std::string, std::map<int64_t, FIGURES>>& results() {
  static std::map<std::string, std::map<int64_t, FIGURES>> figures;
  return figures;
}
FIGURES& result(const char* what, int64_t size) { return results()[what][size]; }

double ns_per_atom(double seconds, uint64_t atoms) { return atoms == 0 ? 0 : seconds * 1e9 / static_cast<double>(atoms); }

void per_atom(benchmark::State& state, uint64_t atoms) {
  const auto done = static_cast<double>(atoms * state.iterations());
  state.counters["atoms/s"] = benchmark::Counter(done, benchmark::Counter::kIsRate);
  state.counters["ns/atom"] =
      benchmark::Counter(done * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// ---- save

// Where a save goes: the benchmark's directory (a disk, as a rule: a save waits until the file is
// on it), or a file system in memory, where the save costs only its own work and the copy into
// the page cache.
enum class SAVE_TO { DISK, MEMORY };

// A file system in memory for the saves that do not wait for a disk; empty when there is none.
std::filesystem::path memory_dir() {
  std::error_code ec;
  return std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm") : std::filesystem::path();
}

// Saving the netlist to a file: the text is streamed, so the save's peak stays a few MB above the
// netlist whatever its size. "peak_MiB" is the most the resident set grew during a save.
template <SAVE_TO to, bool edited>
void BM_save_file(benchmark::State& state) {
  const std::filesystem::path dir = to == SAVE_TO::DISK ? bench_dir() : memory_dir();
  if (dir.empty()) {
    state.SkipWithError("no file system in memory at /dev/shm");
    return;
  }
  const REALISTIC& r = realistic(state.range(0), false, edited);
  const std::string path = (dir / ("korvan_bench_save_" + std::to_string(::getpid()) + ".knl.json")).string();
  uint64_t peak = 0;
  uint64_t allocations = 0;  // by the saves alone
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    platform::bench::trim_heap();
    const bool peak_known = platform::bench::reset_peak_rss();
    const PROCESS_MEMORY before = PROCESS_MEMORY::now();
    const uint64_t allocations_before = g_allocations.load();
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    std::string error;
    if (!platform::cdb_write_netlist_file(*r.netlist, path, &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    state.PauseTiming();
    allocations += g_allocations.load() - allocations_before;
    const PROCESS_MEMORY after = PROCESS_MEMORY::now();
    if (peak_known) peak = std::max(peak, after.peak_rss - before.rss);
    state.ResumeTiming();
  }
  per_atom(state, r.mix.atoms);
  state.counters["allocs/save"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["peak_MiB"] = static_cast<double>(peak) / k_mib;
  FIGURES& f = result(to == SAVE_TO::MEMORY ? "save, tmpfs" : edited ? "save, edited" : "save", state.range(0));
  f.ns_per_atom = ns_per_atom(seconds / static_cast<double>(state.iterations()), r.mix.atoms);
  f.peak_mib = static_cast<double>(peak) / k_mib;
  state.counters["file_MiB"] = static_cast<double>(std::filesystem::file_size(path)) / k_mib;
  std::filesystem::remove(path);
}

// What a save cannot go below: the bytes of the same file written and synced by the atomic file
// writer, with nothing formatted (1 MiB pieces of the file's own text over and over). The rate is
// in the netlist's atoms, so that it reads against the save's.
template <SAVE_TO to>
void BM_save_floor(benchmark::State& state) {
  const std::filesystem::path dir = to == SAVE_TO::DISK ? bench_dir() : memory_dir();
  if (dir.empty()) {
    state.SkipWithError("no file system in memory at /dev/shm");
    return;
  }
  const REALISTIC& r = realistic(state.range(0));
  const std::string path = (dir / ("korvan_bench_floor_" + std::to_string(::getpid()) + ".knl.json")).string();
  std::string error;
  if (!platform::cdb_write_netlist_file(*r.netlist, path, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const uint64_t size = std::filesystem::file_size(path);
  std::string piece(static_cast<size_t>(std::min<uint64_t>(size, uint64_t{1} << 20)), '\0');
  {
    std::ifstream in(path, std::ios::binary);
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    piece.resize(static_cast<size_t>(in.gcount()));
  }
  double seconds = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    platform::ATOMIC_FILE_WRITER out;
    bool ok = out.open(path, &error);
    for (uint64_t written = 0; ok && written < size; written += piece.size()) {
      ok = out.write(std::string_view(piece).substr(0, static_cast<size_t>(std::min<uint64_t>(piece.size(), size - written))));
    }
    if (!out.commit(&error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
  }
  per_atom(state, r.mix.atoms);
  result(to == SAVE_TO::MEMORY ? "floor, tmpfs" : "floor", state.range(0)).ns_per_atom =
      ns_per_atom(seconds / static_cast<double>(state.iterations()), r.mix.atoms);
  std::filesystem::remove(path);
}

// The same floor on the disk by another way: the bytes written around the page cache (O_DIRECT,
// 4 MiB requests from one aligned buffer filled once, two at a time into space reserved first, the
// last part of a block written through the cache), then synced and renamed over the target as the
// atomic file writer does. It leaves out the copy a save would need into aligned buffers, so it is
// the most such a writer could win; on the virtual disk here it has not been reliably faster than
// the cached writes (see the design notes), and the floor above stays the cached one.
void BM_save_floor_direct(benchmark::State& state) {
  const std::filesystem::path dir = bench_dir();
  const REALISTIC& r = realistic(state.range(0));
  const std::string path = (dir / ("korvan_bench_floor_" + std::to_string(::getpid()) + ".knl.json")).string();
  const std::string temp = path + ".direct";
  std::string error;
  if (!platform::cdb_write_netlist_file(*r.netlist, path, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const uint64_t size = std::filesystem::file_size(path);
  constexpr size_t k_request = size_t{4} << 20;
  constexpr size_t k_block = 4096;
  struct FREE {
    void operator()(char* p) const { std::free(p); }
  };
  const std::unique_ptr<char, FREE> buffer(static_cast<char*>(std::aligned_alloc(size_t{2} << 20, k_request)));
  {
    std::ifstream in(path, std::ios::binary);
    in.read(buffer.get(), static_cast<std::streamsize>(k_request));
  }
  auto failed = [&](const char* what) {
    state.SkipWithError((std::string(what) + ": " + std::strerror(errno)).c_str());
    std::filesystem::remove(temp);
  };
  double seconds = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_DIRECT | O_CLOEXEC, 0666);
    if (fd < 0) {
      failed("open");
      break;
    }
    const uint64_t whole = size / k_block * k_block;
    // The space reserved first and two requests on the way: the best of the ways around the cache
    // tried here.
    bool ok = ::fallocate(fd, 0, 0, static_cast<off_t>(size)) == 0;
    std::atomic<bool> written{ok};
    auto requests = [&](uint64_t first) {
      for (uint64_t at = first * k_request; written.load() && at < whole; at += 2 * k_request) {
        const auto n = static_cast<size_t>(std::min<uint64_t>(k_request, whole - at));
        if (::pwrite(fd, buffer.get(), n, static_cast<off_t>(at)) != static_cast<ssize_t>(n)) written.store(false);
      }
    };
    std::thread second(requests, 1);
    requests(0);
    second.join();
    ok = written.load();
    if (ok && whole < size) {
      const auto n = static_cast<size_t>(size - whole);
      ok = ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_DIRECT) == 0 &&
           ::pwrite(fd, buffer.get(), n, static_cast<off_t>(whole)) == static_cast<ssize_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    // As the atomic writer does for the save and the other floor, the replaced file is let go of after
    // the rename and the directory's sync, on a thread of the task scheduler (giving back its blocks
    // and cached pages takes long).
    const int old_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
      if (old_fd >= 0) ::close(old_fd);
      failed("write");
      break;
    }
    const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd >= 0) {
      (void)::fsync(dir_fd);
      ::close(dir_fd);
    }
    if (old_fd >= 0) tbb::this_task_arena::enqueue([old_fd] { ::close(old_fd); });
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
  }
  per_atom(state, r.mix.atoms);
  result("floor, direct", state.range(0)).ns_per_atom =
      ns_per_atom(seconds / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1)), r.mix.atoms);
  std::filesystem::remove(path);
}

// ---- load from a file

// The summary's names of a figure: `what` of the netlist with paths, `what` + ", synthesized names"
// of the other.
std::string figure_name(const char* what, NAMES names) {
  return names == NAMES::SYNTHESIZED ? std::string(what) + ", synthesized names" : std::string(what);
}

// Repeat loads of one file in this process (the heap and the file's pages are warm).
template <NAMES names>
void BM_load_file(benchmark::State& state) {
  const FILES::FILE& file = snapshot_file(state.range(0), false, names);
  drop_realistic();
  // One load of the file first, not timed: a 10^7-atom load takes longer than the minimum time, so
  // the library would time it alone, and it would be the first load after the generated netlist was
  // freed (memory of other sizes), not a repeat. Its time shows as "first_ns/atom".
  static std::map<std::pair<int64_t, NAMES>, double> first_load_ns;
  if (!first_load_ns.contains({state.range(0), names})) {
    const Clock::time_point start = Clock::now();
    std::unique_ptr<CDB_ATOM_NETLIST> loaded;
    std::string error;
    if (!platform::cdb_read_netlist_file(file.path, &loaded, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    first_load_ns[{state.range(0), names}] =
        ns_per_atom(std::chrono::duration<double>(Clock::now() - start).count(), file.mix.atoms);
  }
  state.counters["first_ns/atom"] = first_load_ns[{state.range(0), names}];
  double seconds = 0;
  uint64_t faults = 0;  // by the loads alone: a repeat load builds on memory already faulted in
  for (auto _ : state) {
    const uint64_t faults_before = PROCESS_MEMORY::now().minor_faults;
    const Clock::time_point start = Clock::now();
    std::unique_ptr<CDB_ATOM_NETLIST> loaded;
    std::string error;
    if (!platform::cdb_read_netlist_file(file.path, &loaded, &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    state.PauseTiming();
    faults += PROCESS_MEMORY::now().minor_faults - faults_before;
    loaded.reset();
    state.ResumeTiming();
  }
  per_atom(state, file.mix.atoms);
  state.counters["faults/katom"] =
      1000.0 * static_cast<double>(faults) / static_cast<double>(state.iterations() * file.mix.atoms);
  results()[figure_name("load", names)][state.range(0)].ns_per_atom =
      ns_per_atom(seconds / static_cast<double>(state.iterations()), file.mix.atoms);
}

// What a child's first load reports.
struct FIRST_LOAD {
  double seconds = 0;
  uint64_t atoms = 0;
  uint64_t heap = 0;  // bytes the load added to the heap
  uint64_t rss = 0;   // and to the resident set
  uint64_t faults = 0;
  uint64_t peak = 0;  // the most the resident set grew during the load
};

// The process's user and system time so far, in seconds (all its threads).
std::pair<double, double> cpu() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
  return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

// Reads `path` and times the read alone; null, after saying why, when it cannot be read.
std::unique_ptr<CDB_ATOM_NETLIST> timed_load(const char* path, double* seconds) {
  const Clock::time_point start = Clock::now();
  std::unique_ptr<CDB_ATOM_NETLIST> loaded;
  std::string error;
  if (!platform::cdb_read_netlist_file(path, &loaded, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return nullptr;
  }
  *seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return loaded;
}

// The child's side: one load in this fresh process, reported on standard output: seconds, atoms,
// heap and resident-set growth in bytes, page faults, and the user and system time of all threads
// in seconds (figures that depend less on the machine's load than the time does).
int first_load_child(const char* path) {
  const bool peak_known = platform::bench::reset_peak_rss();
  const PROCESS_MEMORY before = PROCESS_MEMORY::now();
  const auto [user_before, system_before] = cpu();
  double seconds = 0;
  const std::unique_ptr<CDB_ATOM_NETLIST> loaded = timed_load(path, &seconds);
  if (!loaded) return 1;
  const auto [user_after, system_after] = cpu();
  const uint64_t peak = peak_known ? PROCESS_MEMORY::now().peak_rss - before.rss : 0;
  platform::release_kept_huge_pages();  // blocks faulted in ahead and not taken are no part of the netlist
  const PROCESS_MEMORY after = PROCESS_MEMORY::now();
  std::printf("%.9f %llu %llu %llu %llu %.6f %.6f %llu\n", seconds,
              static_cast<unsigned long long>(loaded->size(CDB_TRAVERSE::FLATTEN_WITH_BOUNDARIES, true)),
              static_cast<unsigned long long>(after.heap - before.heap),
              static_cast<unsigned long long>(after.rss - before.rss),
              static_cast<unsigned long long>(after.minor_faults - before.minor_faults), user_after - user_before,
              system_after - system_before, static_cast<unsigned long long>(peak));
  std::fflush(stdout);
  std::_Exit(0);  // the process ends here: freeing the netlist is not part of a first load
}

// A positive count given on the command line; 0, after saying so, for anything else.
unsigned long long count_of(const char* text, const char* option, const char* what) {
  char* end = nullptr;
  const unsigned long long n = std::strtoull(text, &end, 10);
  if (end == text || *end != '\0' || n == 0) {
    std::fprintf(stderr, "%s: bad %s '%s'\n", option, what, text);
    return 0;
  }
  return n;
}

// "--make-file ATOMS PATH [synthesized]" writes the realistic netlist's snapshot (its names those of
// a flattened design with "synthesized") and keeps it, for profiling a load by hand (perf on
// "--first-load PATH").
int make_file(const char* atoms, const char* path, bool synthesized_names) {
  const unsigned long long size = count_of(atoms, "--make-file", "atom count");
  if (size == 0) return 2;
  std::string error;
  if (!platform::bench::write_realistic_snapshot({.atoms = size, .synthesized_names = synthesized_names}, path,
                                                 &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}

// "--repeat-load PATH N" loads the file N times in this process, printing each load's time, its
// page faults, user and system time, and the time freeing the netlist takes, for profiling repeat
// loads by hand (perf on it).
int repeat_load(const char* path, const char* times) {
  const unsigned long long n = count_of(times, "--repeat-load", "count");
  if (n == 0) return 2;
  for (unsigned long long i = 0; i < n; ++i) {
    const PROCESS_MEMORY before = PROCESS_MEMORY::now();
    const auto [user_before, system_before] = cpu();
    double seconds = 0;
    std::unique_ptr<CDB_ATOM_NETLIST> loaded = timed_load(path, &seconds);
    if (!loaded) return 1;
    const PROCESS_MEMORY after = PROCESS_MEMORY::now();
    const auto [user_after, system_after] = cpu();
    const uint64_t atoms = loaded->size(CDB_TRAVERSE::FLATTEN_WITH_BOUNDARIES, true);
    const Clock::time_point free_start = Clock::now();
    loaded.reset();
    const double free_seconds = std::chrono::duration<double>(Clock::now() - free_start).count();
    std::printf("load %llu: %.1f ns/atom (%.3f s; user %.2f s, system %.2f s), faults/katom %.3f, freed in %.3f s\n",
                i + 1, ns_per_atom(seconds, atoms), seconds, user_after - user_before, system_after - system_before,
                1000.0 * static_cast<double>(after.minor_faults - before.minor_faults) / static_cast<double>(atoms),
                free_seconds);
    std::fflush(stdout);
  }
  return 0;
}

// "--repeat-save ATOMS PATH N" makes the realistic netlist and saves it N times to PATH (each save
// replacing the last), printing each save's time, its user and system time (of all threads: a
// figure that depends less on the machine's load than the time), page faults and peak over the
// netlist, for profiling saves by hand. As in BM_save_file, each save starts without memory kept
// from the one before.
int repeat_save(const char* atoms, const char* path, const char* times) {
  const unsigned long long size = count_of(atoms, "--repeat-save", "atom count");
  const unsigned long long n = count_of(times, "--repeat-save", "count");
  if (size == 0 || n == 0) return 2;
  REALISTIC_MIX mix;
  const std::unique_ptr<CDB_ATOM_NETLIST> netlist = platform::bench::make_realistic_netlist({.atoms = size}, &mix);
  for (unsigned long long i = 0; i < n; ++i) {
    platform::bench::trim_heap();
    const bool peak_known = platform::bench::reset_peak_rss();
    const PROCESS_MEMORY before = PROCESS_MEMORY::now();
    const auto [user_before, system_before] = cpu();
    const Clock::time_point start = Clock::now();
    std::string error;
    if (!platform::cdb_write_netlist_file(*netlist, path, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const PROCESS_MEMORY after = PROCESS_MEMORY::now();
    const auto [user_after, system_after] = cpu();
    std::printf("save %llu: %.1f ns/atom (%.3f s; user %.3f s, system %.3f s), faults %llu, peak +%.1f MiB\n", i + 1,
                ns_per_atom(seconds, mix.atoms), seconds, user_after - user_before, system_after - system_before,
                static_cast<unsigned long long>(after.minor_faults - before.minor_faults),
                peak_known ? static_cast<double>(after.peak_rss - before.rss) / k_mib : 0.0);
    std::fflush(stdout);
  }
  return 0;
}

// Runs this program on the file as a child (no shell: the path is one argument) and reads its report.
bool run_first_load(const std::string& path, FIRST_LOAD* out, std::string* error) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) {
    *error = "pipe failed";
    return false;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    *error = "fork failed";
    return false;
  }
  if (child == 0) {
    ::dup2(pipe_fds[1], STDOUT_FILENO);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    ::execl("/proc/self/exe", "bench_netlist_file", "--first-load", path.c_str(), static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  ::close(pipe_fds[1]);
  std::string report;
  char buffer[256];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    report.append(buffer, static_cast<size_t>(n));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  unsigned long long atoms = 0, heap = 0, rss = 0, faults = 0, peak = 0;
  double user = 0, system = 0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      std::sscanf(report.c_str(), "%lf %llu %llu %llu %llu %lf %lf %llu", &out->seconds, &atoms, &heap, &rss, &faults,
                  &user, &system, &peak) != 8) {
    *error = "the first-load child failed";
    return false;
  }
  *out = {out->seconds, atoms, heap, rss, faults, peak};
  return true;
}

// The first load in a fresh process: the heap is new, every page is faulted in for the first time.
// "peak_B/atom" is the most the resident set grew during the load, against "rss_B/atom" after it.
template <NAMES names>
void BM_first_load(benchmark::State& state) {
  const FILES::FILE& file = snapshot_file(state.range(0), false, names);
  drop_realistic();
  FIRST_LOAD total;
  std::vector<double> times;
  for (auto _ : state) {
    FIRST_LOAD one;
    std::string error;
    if (!run_first_load(file.path, &one, &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    state.SetIterationTime(one.seconds);
    times.push_back(one.seconds);
    total.atoms = one.atoms;
    total.heap += one.heap;
    total.rss += one.rss;
    total.faults += one.faults;
    total.peak = std::max(total.peak, one.peak);
  }
  per_atom(state, total.atoms);
  const double loads = static_cast<double>(state.iterations()) * static_cast<double>(total.atoms);
  state.counters["heap_B/atom"] = static_cast<double>(total.heap) / loads;
  state.counters["rss_B/atom"] = static_cast<double>(total.rss) / loads;
  state.counters["faults/katom"] = 1000.0 * static_cast<double>(total.faults) / loads;
  state.counters["peak_B/atom"] = static_cast<double>(total.peak) / static_cast<double>(total.atoms);
  // The median and the mean of the children's times: a shared machine slows single runs now and
  // then, which the median passes over; the mean shows what a user meets on average.
  if (!times.empty()) {
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    const double median = n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    double sum = 0;
    for (const double t : times) sum += t;
    const double mean = sum / static_cast<double>(n);
    state.counters["median_ns/atom"] = ns_per_atom(median, total.atoms);
    state.counters["mean_ns/atom"] = ns_per_atom(mean, total.atoms);
    FIGURES& f = results()[figure_name("first load", names)][state.range(0)];
    f.ns_per_atom = ns_per_atom(median, total.atoms);
    f.mean_ns_per_atom = ns_per_atom(mean, total.atoms);
    f.bytes_per_atom = static_cast<double>(total.rss) / loads;
    f.peak_bytes_per_atom = static_cast<double>(total.peak) / static_cast<double>(total.atoms);
  }
}

// ---- memory of a loaded netlist

// Every byte a loaded netlist holds: the heap in use (arena blocks, names, attribute stores,
// node lists, everything any library allocated for it) and the growth of the resident set, with
// the heap trimmed before each reading. `only_luts` measures a netlist of LUT cells, whose bytes per
// atom are the bytes of one LUT atom with its terms, name and mask.
template <bool only_luts, NAMES names = NAMES::PATHS>
void BM_memory_loaded(benchmark::State& state) {
  const FILES::FILE& file = snapshot_file(state.range(0), only_luts, names);
  drop_realistic();
  PROCESS_MEMORY before, after;
  uint64_t allocations = 0;
  uint64_t name_bytes = 0;
  for (auto _ : state) {
    platform::bench::trim_heap();
    before = PROCESS_MEMORY::now();
    const uint64_t allocations_before = g_allocations.load();
    std::unique_ptr<CDB_ATOM_NETLIST> loaded;
    std::string error;
    if (!platform::cdb_read_netlist_file(file.path, &loaded, &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    allocations = g_allocations.load() - allocations_before;
    platform::bench::trim_heap();
    after = PROCESS_MEMORY::now();
    name_bytes = loaded->name_bytes();
    state.PauseTiming();
    loaded.reset();
    state.ResumeTiming();
  }
  const auto atoms = static_cast<double>(file.mix.atoms);
  state.counters["heap_B/atom"] = static_cast<double>(after.heap - before.heap) / atoms;
  state.counters["rss_B/atom"] = (static_cast<double>(after.rss) - static_cast<double>(before.rss)) / atoms;
  state.counters["allocs/atom"] = static_cast<double>(allocations) / atoms;
  state.counters["heap_MiB"] = static_cast<double>(after.heap - before.heap) / k_mib;
  state.counters["names/atom"] = static_cast<double>(file.mix.names) / atoms;
  state.counters["text_B/name"] = static_cast<double>(file.mix.name_bytes) / static_cast<double>(file.mix.names);
  state.counters["names_B/atom"] = static_cast<double>(name_bytes) / atoms;
  state.counters["name_B/name"] = static_cast<double>(name_bytes) / static_cast<double>(file.mix.names);
  FIGURES& f = results()[figure_name(only_luts ? "memory, LUTs" : "memory", names)][state.range(0)];
  f.bytes_per_atom = std::max(static_cast<double>(after.heap - before.heap),
                              static_cast<double>(after.rss) - static_cast<double>(before.rss)) /
                     atoms;
  f.name_bytes_per_atom = static_cast<double>(name_bytes) / atoms;
}

// Lookups of atoms by their names' text, a few hundred of them spread over the netlist, as a stage
// looks up its assignments' targets (the tables are built by the first, outside the time).
template <NAMES names>
void BM_find_by_name(benchmark::State& state) {
  const FILES::FILE& file = snapshot_file(state.range(0), false, names);
  drop_realistic();
  std::unique_ptr<CDB_ATOM_NETLIST> loaded;
  std::string error;
  if (!platform::cdb_read_netlist_file(file.path, &loaded, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<std::string> paths;
  const auto& atoms = loaded->raw_nodes();
  for (size_t i = 0; i < atoms.size(); i += std::max<size_t>(1, atoms.size() / 200)) {
    paths.push_back(atoms[i]->get_name().str());
  }
  size_t found = loaded->find_atom_by_path(paths.front()) != nullptr ? 0 : 1;
  double seconds = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    for (const std::string& path : paths) found += loaded->find_atom_by_path(path) != nullptr;
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
  }
  if (found != paths.size() * state.iterations()) state.SkipWithError("an atom was not found by its name");
  const double lookups = static_cast<double>(paths.size() * state.iterations());
  state.counters["ns/lookup"] = seconds * 1e9 / lookups;
  // (The summary's figure is per lookup here, not per atom.)
  results()[figure_name("lookup", names)][state.range(0)].ns_per_atom = seconds * 1e9 / lookups;
}

// ---- the text forms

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
  per_atom(state, s.atoms);
  state.SetBytesProcessed(static_cast<int64_t>(s.text.size() * state.iterations()));
}

// The whole text in memory, as the writer gave it before saves streamed.
void BM_save_text(benchmark::State& state) {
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

// ---- the summary: the figures against the targets, and the time per atom across sizes

void print_summary() {
  const auto& all = results();
  auto find = [&](const char* what, int64_t size) -> const FIGURES* {
    auto it = all.find(what);
    if (it == all.end()) return nullptr;
    auto at = it->second.find(size);
    return at == it->second.end() ? nullptr : &at->second;
  };
  std::printf("\nTargets, realistic netlist of 10^6 atoms (a shared machine slows single runs)\n");
  std::printf("  %-44s %14s %14s\n", "", "measured", "target");
  auto row = [](const char* what, double measured, const char* unit, double target, bool at_least) {
    const bool met = at_least ? measured >= target : measured <= target;
    std::printf("  %-44s %10.2f %-3s %2s %7.2f %-3s %s\n", what, measured, unit, at_least ? ">=" : "<=", target, unit,
                met ? "met" : "MISSED");
  };
  constexpr int64_t k_million = 1'000'000;
  if (const FIGURES* f = find("load", k_million)) row("load, repeat", 1e3 / f->ns_per_atom, "M/s", 2, true);
  if (const FIGURES* f = find("first load", k_million)) {
    row("load, first in a fresh process (median)", 1e3 / f->ns_per_atom, "M/s", 2, true);
    row("load, first in a fresh process (mean)", 1e3 / f->mean_ns_per_atom, "M/s", 2, true);
  }
  if (const FIGURES* f = find("memory, LUTs", k_million)) row("memory per LUT atom, in all", f->bytes_per_atom, "B", 250, false);
  if (const FIGURES* f = find("memory", k_million)) {
    std::printf("  %-44s %10.2f B (names %.2f B)\n", "memory per atom of the mix, in all", f->bytes_per_atom,
                f->name_bytes_per_atom);
  }
  if (const FIGURES* f = find("lookup", k_million)) std::printf("  %-44s %10.2f ns\n", "lookup by name", f->ns_per_atom);
  if (const FIGURES* f = find("save", k_million)) {
    row("save to a file (synced to disk)", 1e3 / f->ns_per_atom, "M/s", 3, true);
    row("save's peak over the loaded netlist", f->peak_mib, "MiB", 16, false);
  }
  if (const FIGURES* f = find("floor", k_million)) {
    std::printf("  %-44s %10.2f M/s\n", "  the same bytes written and synced, no save", 1e3 / f->ns_per_atom);
  }
  if (const FIGURES* f = find("floor, direct", k_million)) {
    std::printf("  %-44s %10.2f M/s\n", "  the same bytes written around the cache", 1e3 / f->ns_per_atom);
  }
  if (const FIGURES* f = find("save, edited", k_million)) {
    std::printf("  %-44s %10.2f M/s\n", "save of an edited netlist (synced to disk)", 1e3 / f->ns_per_atom);
  }
  if (const FIGURES* f = find("save, tmpfs", k_million)) {
    row("save to tmpfs (no disk wait)", 1e3 / f->ns_per_atom, "M/s", 3, true);
    row("its peak over the loaded netlist", f->peak_mib, "MiB", 16, false);
  }
  if (const FIGURES* f = find("floor, tmpfs", k_million)) {
    std::printf("  %-44s %10.2f M/s\n", "  the same bytes written to tmpfs, no save", 1e3 / f->ns_per_atom);
  }

  std::printf("\nThe same netlist with synthesized names (a flattened design's: no \"|\", long shared parts)\n");
  if (const FIGURES* f = find("memory, synthesized names", k_million)) {
    row("memory per atom of the mix, in all", f->bytes_per_atom, "B", 300, false);
    std::printf("  %-44s %10.2f B (%.0f%%)\n", "  of which names", f->name_bytes_per_atom,
                100.0 * f->name_bytes_per_atom / f->bytes_per_atom);
  }
  if (const FIGURES* f = find("load, synthesized names", k_million)) {
    std::printf("  %-44s %10.2f M/s\n", "load, repeat", 1e3 / f->ns_per_atom);
  }
  if (const FIGURES* f = find("first load, synthesized names", k_million)) {
    std::printf("  %-44s %10.2f M/s\n", "load, first in a fresh process (median)", 1e3 / f->ns_per_atom);
    row("its peak over the loaded netlist", 100.0 * (f->peak_bytes_per_atom / f->bytes_per_atom - 1), "%", 10, false);
  }
  if (const FIGURES* f = find("first load", k_million)) {
    std::printf("  %-44s %10.2f %%\n", "(peak of the netlist with paths, likewise)",
                100.0 * (f->peak_bytes_per_atom / f->bytes_per_atom - 1));
  }
  if (const FIGURES* f = find("lookup, synthesized names", k_million)) {
    std::printf("  %-44s %10.2f ns\n", "lookup by name", f->ns_per_atom);
  }

  std::printf("\nTime per atom across sizes (target: the slowest within 15%% of the fastest)\n");
  // (First loads by their median.)
  for (const char* what : {"load", "first load", "save", "save, tmpfs"}) {
    auto it = all.find(what);
    if (it == all.end() || it->second.empty()) continue;
    double fastest = 0, slowest = 0;
    std::printf("  %-12s", what);
    for (const auto& [size, f] : it->second) {
      std::printf("  %9lld atoms: %7.1f ns", static_cast<long long>(size), f.ns_per_atom);
      fastest = fastest == 0 ? f.ns_per_atom : std::min(fastest, f.ns_per_atom);
      slowest = std::max(slowest, f.ns_per_atom);
    }
    if (it->second.size() > 1) {
      std::printf("   slowest/fastest %.2f %s", slowest / fastest, slowest <= 1.15 * fastest ? "met" : "MISSED");
    }
    std::printf("\n");
  }
  if (!large_runs()) std::printf("  (10^7 atoms: run with KORVAN_BENCH_LARGE=1)\n");
}

void register_benchmarks() {
  const bool large = large_runs();
  auto sizes = [&](benchmark::internal::Benchmark* b) {
    b->Arg(100'000)->Arg(1'000'000);
    if (large) b->Arg(10'000'000);
    b->Unit(benchmark::kMillisecond);
  };
  // Wall-clock time: a save waits for the disk, saves and loads run on several threads, and the
  // rates must be those the summary shows.
  sizes(benchmark::RegisterBenchmark("BM_save_file", BM_save_file<SAVE_TO::DISK, false>)->MinTime(2)->UseRealTime());
  sizes(benchmark::RegisterBenchmark("BM_save_file_tmpfs", BM_save_file<SAVE_TO::MEMORY, false>)
            ->MinTime(2)
            ->UseRealTime());
  using BENCH = void (*)(benchmark::State&);
  for (auto [name, floor] : {std::pair<const char*, BENCH>{"BM_save_floor", BM_save_floor<SAVE_TO::DISK>},
                             std::pair<const char*, BENCH>{"BM_save_floor_tmpfs", BM_save_floor<SAVE_TO::MEMORY>}}) {
    benchmark::RegisterBenchmark(name, floor)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
  }
  benchmark::RegisterBenchmark("BM_save_floor_direct", BM_save_floor_direct)
      ->Arg(1'000'000)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(2)
      ->UseRealTime();
  benchmark::RegisterBenchmark("BM_save_file_edited", BM_save_file<SAVE_TO::DISK, true>)
      ->Arg(1'000'000)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(2)
      ->UseRealTime();
  sizes(benchmark::RegisterBenchmark("BM_load_file", BM_load_file<NAMES::PATHS>)->MinTime(2)->UseRealTime());
  sizes(benchmark::RegisterBenchmark("BM_load_file_synthesized", BM_load_file<NAMES::SYNTHESIZED>)
            ->MinTime(2)
            ->UseRealTime());
  // Seven fresh processes a size (three at 10^7, a minute's work): the median and the mean are the
  // figures.
  for (auto [name, first_load] :
       {std::pair<const char*, BENCH>{"BM_first_load", BM_first_load<NAMES::PATHS>},
        std::pair<const char*, BENCH>{"BM_first_load_synthesized", BM_first_load<NAMES::SYNTHESIZED>}}) {
    benchmark::RegisterBenchmark(name, first_load)
        ->UseManualTime()
        ->Iterations(7)
        ->Arg(100'000)
        ->Arg(1'000'000)
        ->Unit(benchmark::kMillisecond);
  }
  if (large) {
    benchmark::RegisterBenchmark("BM_first_load", BM_first_load<NAMES::PATHS>)
        ->UseManualTime()
        ->Iterations(3)
        ->Arg(10'000'000)
        ->Unit(benchmark::kMillisecond);
  }
  sizes(benchmark::RegisterBenchmark("BM_memory_loaded", BM_memory_loaded<false>)->Iterations(1));
  sizes(benchmark::RegisterBenchmark("BM_memory_loaded_luts", BM_memory_loaded<true>)->Iterations(1));
  sizes(benchmark::RegisterBenchmark("BM_memory_loaded_synthesized", BM_memory_loaded<false, NAMES::SYNTHESIZED>)
            ->Iterations(1));
  for (auto [name, find] : {std::pair<const char*, BENCH>{"BM_find_by_name", BM_find_by_name<NAMES::PATHS>},
                            std::pair<const char*, BENCH>{"BM_find_by_name_synthesized",
                                                          BM_find_by_name<NAMES::SYNTHESIZED>}}) {
    benchmark::RegisterBenchmark(name, find)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->MinTime(1);
  }

  // The text forms, at 10^6 atoms (and 10^5 where asked).
  auto text_form = [](benchmark::internal::Benchmark* b, bool small_too) {
    if (small_too) b->Arg(100'000);
    b->Arg(1'000'000)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
  };
  text_form(benchmark::RegisterBenchmark("BM_save_text", BM_save_text), true);
  text_form(benchmark::RegisterBenchmark("BM_load", BM_load<FROM::TEXT>), true);
  text_form(benchmark::RegisterBenchmark("BM_load_synthetic", BM_load<FROM::SYNTHETIC_TEXT>), false);
  text_form(benchmark::RegisterBenchmark("BM_load_stream", BM_load<FROM::STREAM>), false);
  text_form(benchmark::RegisterBenchmark("BM_load_general", BM_load<FROM::ONE_WAY_STREAM>), false);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--first-load") == 0) return first_load_child(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "--make-file") == 0) return make_file(argv[2], argv[3], false);
  if (argc == 5 && std::strcmp(argv[1], "--make-file") == 0 && std::strcmp(argv[4], "synthesized") == 0) {
    return make_file(argv[2], argv[3], true);
  }
  if (argc == 4 && std::strcmp(argv[1], "--repeat-load") == 0) return repeat_load(argv[2], argv[3]);
  if (argc == 5 && std::strcmp(argv[1], "--repeat-save") == 0) return repeat_save(argv[2], argv[3], argv[4]);
  register_benchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_summary();
  return 0;
}
