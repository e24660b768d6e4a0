// Counting every heap allocation of a benchmark program, to show what a measured call allocates.
// A program says KORVAN_BENCH_COUNT_ALLOCATIONS() once at file scope and reads g_allocations.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#define KORVAN_BENCH_COUNT_ALLOCATIONS()                                 \
  namespace {                                                            \
  std::atomic<uint64_t> g_allocations{0};                                \
  }                                                                      \
  void* operator new(std::size_t size) {                                 \
    g_allocations.fetch_add(1, std::memory_order_relaxed);               \
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;           \
    throw std::bad_alloc();                                              \
  }                                                                      \
  void operator delete(void* p) noexcept { std::free(p); }               \
  void operator delete(void* p, std::size_t) noexcept { std::free(p); }
