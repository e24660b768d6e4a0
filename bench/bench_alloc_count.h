// What a benchmark's process holds in memory.
//
// - KORVAN_BENCH_COUNT_ALLOCATIONS(): a program says it once at file scope and reads g_allocations,
//   the number of operator new calls so far (every library of the process included), to show what a
//   measured call allocates.
// - PROCESS_MEMORY::now(): the bytes of the process's heap in use (every live malloc block, whoever
//   asked for it: operator new, the arenas' aligned blocks, blocks the C library maps by themselves),
//   its resident set, its peak resident set and its minor page faults. The difference of two
//   resident-set readings around a load is all the memory the loaded data holds: arena, names,
//   attributes and the rest. The heap figure misses the netlist arena (its chunks are mapped outside
//   the heap) and counts a block the C library maps by itself whole: while its mapping threshold is
//   still low (a young process), an aligned block's alignment gap is counted too, though it is never
//   touched. The resident set counts only what is touched, and is the figure to trust.
// - reset_peak_rss() starts a new peak, so that peak_rss after a call shows the most it held.
#pragma once

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/base/huge_pages.h"

// The replacements take every form that ends in them: the standard library's array and nothrow
// forms call the plain ones, and the aligned forms (not replaced) keep their own matching pair. They
// are out of line because GCC, once it inlines the free() of operator delete into a caller, pairs it
// with the caller's operator new and reports a mismatched deallocation (-Wmismatched-new-delete):
// it does not see that this operator new is the malloc() that free() matches.
#define KORVAN_BENCH_COUNT_ALLOCATIONS()                                 \
  namespace {                                                            \
  std::atomic<uint64_t> g_allocations{0};                                \
  }                                                                      \
  __attribute__((noinline)) void* operator new(std::size_t size) {       \
    g_allocations.fetch_add(1, std::memory_order_relaxed);               \
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;           \
    throw std::bad_alloc();                                              \
  }                                                                      \
  __attribute__((noinline)) void operator delete(void* p) noexcept {     \
    std::free(p);                                                        \
  }                                                                      \
  __attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace platform::bench {

struct PROCESS_MEMORY {
  uint64_t heap = 0;      // bytes in live malloc blocks
  uint64_t rss = 0;       // resident bytes
  uint64_t peak_rss = 0;  // the most resident bytes since the start or reset_peak_rss()
  uint64_t minor_faults = 0;

  static PROCESS_MEMORY now() {
    PROCESS_MEMORY m;
    const struct mallinfo2 info = mallinfo2();
    m.heap = info.uordblks + info.hblkhd;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
      char line[256];
      while (std::fgets(line, sizeof line, status) != nullptr) {
        unsigned long long kib = 0;
        if (std::sscanf(line, "VmRSS: %llu kB", &kib) == 1) m.rss = kib * 1024;
        if (std::sscanf(line, "VmHWM: %llu kB", &kib) == 1) m.peak_rss = kib * 1024;
      }
      std::fclose(status);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    m.minor_faults = static_cast<uint64_t>(usage.ru_minflt);
    return m;
  }
};

// Starts a new peak of the resident set at the present size; false where the system does not let
// the process do so (peak_rss then keeps the peak since the start).
inline bool reset_peak_rss() {
  FILE* clear = std::fopen("/proc/self/clear_refs", "w");
  if (clear == nullptr) return false;
  const bool ok = std::fputs("5", clear) >= 0;
  return std::fclose(clear) == 0 && ok;
}

// Gives the C library's free memory back to the system, so that a later reading of the resident
// set shows what is in use rather than what an earlier step left cached.
inline void trim_heap() {
  platform::release_kept_huge_pages();  // freed blocks kept for reuse are no memory a netlist holds
  malloc_trim(0);
}

}  // namespace platform::bench
