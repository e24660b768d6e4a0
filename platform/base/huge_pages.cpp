// The huge-page memory resource.
#include "platform/base/huge_pages.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace platform {

namespace {

class HUGE_PAGE_RESOURCE final : public std::pmr::memory_resource {
 private:
  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    void* p = nullptr;
    if (bytes >= k_huge_page_bytes) {
      const std::size_t rounded = (bytes + k_huge_page_bytes - 1) & ~(k_huge_page_bytes - 1);
      p = std::aligned_alloc(std::max(k_huge_page_bytes, alignment), rounded);
      if (p != nullptr) advise_huge_pages(p, rounded);
    } else if (alignment <= alignof(std::max_align_t)) {
      p = std::malloc(std::max<std::size_t>(bytes, 1));
    } else {
      p = std::aligned_alloc(alignment, (std::max<std::size_t>(bytes, 1) + alignment - 1) & ~(alignment - 1));
    }
    if (p == nullptr) throw std::bad_alloc();
    return p;
  }
  void do_deallocate(void* p, std::size_t, std::size_t) override { std::free(p); }
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};

}  // namespace

std::pmr::memory_resource* huge_page_resource() {
  // Never destroyed: memory handed out may be returned by statics released at exit.
  static HUGE_PAGE_RESOURCE* const resource = new HUGE_PAGE_RESOURCE;
  return resource;
}

void advise_huge_pages([[maybe_unused]] void* p, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const auto begin = (reinterpret_cast<std::uintptr_t>(p) + k_huge_page_bytes - 1) & ~(k_huge_page_bytes - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(k_huge_page_bytes - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

void populate_pages([[maybe_unused]] void* p, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__)
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14 on; older kernels refuse it, which is harmless
#endif
  // madvise wants page-aligned ranges: the whole pages inside the block.
  constexpr std::uintptr_t k_page = 4096;
  const auto begin = (reinterpret_cast<std::uintptr_t>(p) + k_page - 1) & ~(k_page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(k_page - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#endif
}

}  // namespace platform
