// The huge-page memory resource.
#include "platform/base/huge_pages.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

std::size_t page_bytes() {
#if defined(__linux__)
  static const std::size_t bytes = [] {
    const long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::size_t>(size) : std::size_t{4096};
  }();
  return bytes;
#else
  return 4096;
#endif
}

// Freed whole huge pages (blocks of them, or a page whose shared slots are all free again) are kept
// and handed out again for the same rounded size: fresh memory costs a fault and the zeroing of
// every page on first touch, which can take longer than the work done on it (loading a netlist
// twice, or a second netlist after the first, would pay it again). The most recently freed block
// goes first. Blocks are kept resident within the process's room for kept memory (a netlist of 10^7
// atoms takes GBs); see kept_memory_limit() for why not lazily.
class HUGE_PAGE_RESOURCE final : public std::pmr::memory_resource {
 public:

  void release_kept() {
    std::vector<KEPT> kept;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      kept.swap(m_kept);
      give_kept_room(m_kept_bytes);
      m_kept_bytes = 0;
      m_kept_pages = 0;
    }
    for (const KEPT& block : kept) std::free(block.p);
  }

  std::size_t kept_bytes() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_kept_bytes;
  }

  void prepare(std::size_t pages) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_kept_pages + m_preparing >= pages) return;
      ++m_preparing;
    }
    void* p = new_block(k_huge_page_bytes);
    if (p != nullptr) populate_pages(p, k_huge_page_bytes);
    std::lock_guard<std::mutex> lock(m_mutex);
    --m_preparing;
    if (p != nullptr) keep_or_free(p, k_huge_page_bytes);
  }

 private:
  // Blocks of more than half a huge page take whole huge pages of their own.
  static bool whole_pages(std::size_t bytes, std::size_t alignment) {
    return bytes > k_huge_page_bytes / 2 && alignment <= k_huge_page_bytes;
  }
  static std::size_t rounded(std::size_t bytes) { return (bytes + k_huge_page_bytes - 1) & ~(k_huge_page_bytes - 1); }

  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    void* p = nullptr;
    if (carved(bytes, alignment)) return take_slot(slot_units(bytes));
    if (whole_pages(bytes, alignment)) {
      const std::size_t size = rounded(bytes);
      if (void* kept = take_kept(size)) return kept;
      p = new_block(size);
    } else if (bytes > k_huge_page_bytes / 2) {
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
    if (carved(bytes, alignment)) {
      give_slot(p, slot_units(bytes));
      return;
    }
    if (whole_pages(bytes, alignment)) {
      std::lock_guard<std::mutex> lock(m_mutex);
      keep_or_free(p, rounded(bytes));
      return;
    }
    std::free(p);
  }

  // The caller holds the lock.
  void keep_or_free(void* p, std::size_t size) {
    if (take_kept_room(size)) {
      m_kept.push_back({p, size});
      m_kept_bytes += size;
      if (size == k_huge_page_bytes) ++m_kept_pages;
      return;
    }
    std::free(p);
  }

  // Blocks from k_slot_bytes to half a huge page (a table of a few thousand entries, a growing list)
  // are slots carved from huge pages: each size a power of two, aligned to its size, a huge page
  // holding any mix of them. Taken from the heap, a growing table touched fresh 4 KiB pages at every
  // step, each a fault that costs more than filling the page; here one fault brings in a huge page
  // that the next steps reuse. A huge page whose slots are all free again joins the kept blocks.
  static constexpr std::size_t k_units = k_huge_page_bytes / k_slot_bytes;
  using UNITS = std::uint32_t;  // bit i: unit i of the page is handed out
  static_assert(k_units <= 32);

  static bool carved(std::size_t bytes, std::size_t alignment) {
    return bytes >= k_slot_bytes && bytes <= k_huge_page_bytes / 2 && alignment <= k_slot_bytes;
  }
  static std::size_t slot_units(std::size_t bytes) { return std::bit_ceil(bytes) / k_slot_bytes; }
  static UNITS run_mask(std::size_t units) { return static_cast<UNITS>((std::uint64_t{1} << units) - 1); }

  void* take_slot(std::size_t units) {
    const UNITS mask = run_mask(units);
    std::lock_guard<std::mutex> lock(m_mutex);
    for (CARVED& page : m_carved) {
      for (std::size_t unit = 0; unit < k_units; unit += units) {
        if ((page.used & (mask << unit)) != 0) continue;
        page.used |= mask << unit;
        return page.base + unit * k_slot_bytes;
      }
    }
    void* base = take_kept_locked(k_huge_page_bytes);
    if (base == nullptr) base = new_block(k_huge_page_bytes);
    if (base == nullptr) throw std::bad_alloc();
    m_carved.push_back({static_cast<std::byte*>(base), mask});
    return base;
  }

  void give_slot(void* p, std::size_t units) {
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    auto* base = reinterpret_cast<std::byte*>(address & ~(k_huge_page_bytes - 1));
    const UNITS mask = run_mask(units) << ((address - reinterpret_cast<std::uintptr_t>(base)) / k_slot_bytes);
    std::lock_guard<std::mutex> lock(m_mutex);
    for (std::size_t i = 0; i < m_carved.size(); ++i) {
      if (m_carved[i].base != base) continue;
      m_carved[i].used &= ~mask;
      if (m_carved[i].used == 0) {
        m_carved[i] = m_carved.back();
        m_carved.pop_back();
        keep_or_free(base, k_huge_page_bytes);
      }
      return;
    }
  }

  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

  static void* new_block(std::size_t size) {
    void* p = std::aligned_alloc(k_huge_page_bytes, size);
    if (p != nullptr) advise_huge_pages(p, size);
    return p;
  }

  struct KEPT {
    void* p;
    std::size_t size;
  };

  void* take_kept(std::size_t size) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return take_kept_locked(size);
  }
  void* take_kept_locked(std::size_t size) {
    for (std::size_t i = m_kept.size(); i-- > 0;) {
      if (m_kept[i].size != size) continue;
      void* p = m_kept[i].p;
      m_kept.erase(m_kept.begin() + static_cast<std::ptrdiff_t>(i));
      m_kept_bytes -= size;
      give_kept_room(size);
      if (size == k_huge_page_bytes) --m_kept_pages;
      return p;
    }
    return nullptr;
  }

  struct CARVED {
    std::byte* base;
    UNITS used;
  };

  std::mutex m_mutex;
  std::vector<CARVED> m_carved;  // huge pages with slots handed out
  std::vector<KEPT> m_kept;
  std::size_t m_kept_bytes = 0;
  std::size_t m_kept_pages = 0;  // kept blocks of one huge page
  std::size_t m_preparing = 0;   // blocks of one huge page being faulted in to be kept
};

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

std::size_t kept_huge_page_bytes() { return the_resource()->kept_bytes(); }

void prepare_huge_pages(std::size_t pages) { the_resource()->prepare(pages); }

std::size_t kept_memory_limit() {
  static const std::size_t limit = [] {
    std::size_t memory = 0;
#if defined(__linux__)
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    if (pages > 0) memory = static_cast<std::size_t>(pages) * page_bytes();
#endif
    return std::max(k_min_kept_bytes, memory / 4);
  }();
  return limit;
}

namespace {
std::atomic<std::size_t> g_kept_bytes{0};
}  // namespace

bool take_kept_room(std::size_t bytes) {
  std::size_t kept = g_kept_bytes.load(std::memory_order_relaxed);
  do {
    if (bytes > kept_memory_limit() - kept) return false;
  } while (!g_kept_bytes.compare_exchange_weak(kept, kept + bytes, std::memory_order_relaxed));
  return true;
}

void release_pages([[maybe_unused]] void* p, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__)
  const std::uintptr_t page = page_bytes();
  const auto begin = (reinterpret_cast<std::uintptr_t>(p) + page - 1) & ~(page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(page - 1);
  if (end > begin) (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
#endif
}

void give_kept_room(std::size_t bytes) { g_kept_bytes.fetch_sub(bytes, std::memory_order_relaxed); }

std::size_t kept_memory_bytes() { return g_kept_bytes.load(std::memory_order_relaxed); }

void advise_huge_pages([[maybe_unused]] void* p, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const auto begin = (reinterpret_cast<std::uintptr_t>(p) + k_huge_page_bytes - 1) & ~(k_huge_page_bytes - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(k_huge_page_bytes - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

void populate_pages([[maybe_unused]] void* p, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__)
#if defined(MADV_POPULATE_WRITE)
  constexpr int k_populate_write = MADV_POPULATE_WRITE;
#else
  constexpr int k_populate_write = 23;  // older headers; an older kernel refuses it, which is harmless
#endif
  if (bytes == 0) return;
  const std::uintptr_t page = page_bytes();
  const auto begin = reinterpret_cast<std::uintptr_t>(p) & ~(page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(p) + bytes + page - 1) & ~(page - 1);
  (void)madvise(reinterpret_cast<void*>(begin), end - begin, k_populate_write);
#endif
}

}  // namespace platform
