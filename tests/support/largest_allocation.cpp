// The sanitizer allocator's hooks see every block; they are installed once per process (the
// allocator offers no way to remove them) and count only while a watcher lives.
#include "tests/support/largest_allocation.h"

#include <atomic>

// Present in the sanitizer runtimes, absent (null) elsewhere.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*))
    __attribute__((weak));

namespace platform::test {
namespace {

std::atomic<int> g_watchers{0};
std::atomic<size_t> g_largest{0};

void on_malloc(const volatile void*, size_t size) {
  if (g_watchers.load(std::memory_order_relaxed) == 0) return;
  size_t seen = g_largest.load(std::memory_order_relaxed);
  while (size > seen && !g_largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
  }
}

void on_free(const volatile void*) {}

bool install() {
  static const bool installed = __sanitizer_install_malloc_and_free_hooks != nullptr &&
                                __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free) != 0;
  return installed;
}

}  // namespace

LARGEST_ALLOCATION::LARGEST_ALLOCATION() {
  install();
  g_largest.store(0);
  g_watchers.fetch_add(1);
}

LARGEST_ALLOCATION::~LARGEST_ALLOCATION() {
  g_watchers.fetch_sub(1);
}

bool LARGEST_ALLOCATION::counting() {
  return install();
}

size_t LARGEST_ALLOCATION::bytes() const {
  return g_largest.load();
}

void LARGEST_ALLOCATION::reset() {
  g_largest.store(0);
}

}  // namespace platform::test
