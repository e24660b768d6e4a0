// The huge-page memory resource.
#include "platform/base/huge_pages.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace platform {

namespace {

// Freed blocks of huge-page size and more are kept (up to k_kept_bytes in all) and handed out
// again for the same rounded size: fresh memory costs a fault and the zeroing of every page on
// first touch, which can take longer than the work done on it (loading a netlist twice, or a
// second netlist after the first, would pay it again). The most recently freed block goes first.
class HUGE_PAGE_RESOURCE final : public std::pmr::memory_resource {
 public:
  static constexpr std::size_t k_kept_bytes = std::size_t{1} << 30;

 private:
  static std::size_t rounded(std::size_t bytes) { return (bytes + k_huge_page_bytes - 1) & ~(k_huge_page_bytes - 1); }

  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    void* p = nullptr;
    if (bytes >= k_huge_page_bytes && alignment <= k_huge_page_bytes) {
      const std::size_t size = rounded(bytes);
      if (void* kept = take_kept(size)) return kept;
      p = std::aligned_alloc(k_huge_page_bytes, size);
      if (p != nullptr) advise_huge_pages(p, size);
    } else if (bytes >= k_huge_page_bytes) {
      p = std::aligned_alloc(alignment, rounded(bytes));
    } else if (alignment <= alignof(std::max_align_t)) {
      p = std::malloc(std::max<std::size_t>(bytes, 1));
    } else {
      p = std::aligned_alloc(alignment, (std::max<std::size_t>(bytes, 1) + alignment - 1) & ~(alignment - 1));
    }
    if (p == nullptr) throw std::bad_alloc();
    return p;
  }

  void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override {
    if (bytes >= k_huge_page_bytes && alignment <= k_huge_page_bytes) {
      const std::size_t size = rounded(bytes);
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_kept_bytes + size <= k_kept_bytes) {
        m_kept.push_back({p, size});
        m_kept_bytes += size;
        return;
      }
    }
    std::free(p);
  }

  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

 public:
  void release_kept() {
    std::vector<KEPT> kept;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      kept.swap(m_kept);
      m_kept_bytes = 0;
    }
    for (const KEPT& block : kept) std::free(block.p);
  }

 private:

  void* take_kept(std::size_t size) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (std::size_t i = m_kept.size(); i-- > 0;) {
      if (m_kept[i].size != size) continue;
      void* p = m_kept[i].p;
      m_kept.erase(m_kept.begin() + static_cast<std::ptrdiff_t>(i));
      m_kept_bytes -= size;
      return p;
    }
    return nullptr;
  }

  struct KEPT {
    void* p;
    std::size_t size;
  };
  std::mutex m_mutex;
  std::vector<KEPT> m_kept;
  std::size_t m_kept_bytes = 0;
};

}  // namespace

namespace {

HUGE_PAGE_RESOURCE* the_resource() {
  // Never destroyed: memory handed out may be returned by statics released at exit.
  static HUGE_PAGE_RESOURCE* const resource = new HUGE_PAGE_RESOURCE;
  return resource;
}

}  // namespace

std::pmr::memory_resource* huge_page_resource() { return the_resource(); }

namespace {
std::mutex g_releases_mutex;
std::vector<void (*)()>& other_releases() {
  static auto* const releases = new std::vector<void (*)()>;
  return *releases;
}
}  // namespace

void add_kept_memory_release(void (*release)()) {
  std::lock_guard<std::mutex> lock(g_releases_mutex);
  other_releases().push_back(release);
}

void release_kept_huge_pages() {
  the_resource()->release_kept();
  std::vector<void (*)()> releases;
  {
    std::lock_guard<std::mutex> lock(g_releases_mutex);
    releases = other_releases();
  }
  for (void (*release)() : releases) release();
}

void advise_huge_pages([[maybe_unused]] void* p, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const auto begin = (reinterpret_cast<std::uintptr_t>(p) + k_huge_page_bytes - 1) & ~(k_huge_page_bytes - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(k_huge_page_bytes - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

}  // namespace platform
