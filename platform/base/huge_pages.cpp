// The huge-page memory resource.
#include "platform/base/huge_pages.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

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

// Freed blocks of huge-page size and more are kept and handed out again for the same rounded
// size: fresh memory costs a fault and the zeroing of every page on first touch, which can take
// longer than the work done on it (loading a netlist twice, or a second netlist after the first,
// would pay it again). The most recently freed block goes first. Up to k_held_bytes are kept as
// they are; beyond that, up to a quarter of the machine's memory (a netlist of 10^7 atoms takes
// GBs), blocks are kept with the kernel free to take their pages back when memory runs short (a
// block whose pages it took is faulted in again on reuse).
//
// A fresh process has no freed blocks, and a netlist being built asks for one block of the same
// size after another. After two such misses in a row, worker threads fault in blocks of that size
// ahead of the asker (a window that doubles with each further miss, up to k_ahead_bytes), so that
// the zeroing runs on another core; each block taken from the window is replaced. Blocks made ahead
// and not taken for k_ahead_idle are freed again.
class HUGE_PAGE_RESOURCE final : public std::pmr::memory_resource {
 public:
  static constexpr std::size_t k_held_bytes = k_kept_as_is_bytes;
  static constexpr std::size_t k_ahead_bytes = std::size_t{64} << 20;  // per block size
  static constexpr std::size_t k_ahead_largest = std::size_t{16} << 20;  // larger blocks are one-offs
  static constexpr auto k_streak_gap = std::chrono::milliseconds(200);  // misses further apart: no streak
  static constexpr auto k_ahead_idle = std::chrono::milliseconds(500);
  // Zeroing fresh pages runs at well under the speed a large netlist is built at (under
  // virtualisation above all): two workers keep ahead where one cannot.
  static constexpr unsigned k_workers = 2;

  void release_kept() {
    std::vector<KEPT> kept;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      for (AHEAD& a : m_ahead) a = AHEAD{a.size};
      // A block being made lands in the kept list when done; wait for it, so that nothing is kept
      // once this returns.
      m_changed.wait(lock, [&] { return m_making == 0; });
      kept.swap(m_kept);
      m_kept_bytes = 0;
      for (AHEAD& a : m_ahead) a.ready = 0;
    }
    for (const KEPT& block : kept) std::free(block.p);
  }

  // A child process has none of the workers: the fork happens with the resource's lock held, so
  // that no worker is halfway through a change, and the child starts without workers (they start
  // again on its next run of asks) and with fresh condition variables (the parent's hold waiters the
  // child does not have, which a notify could wait for).
  void before_fork() { m_mutex.lock(); }
  void after_fork_in_parent() { m_mutex.unlock(); }
  void after_fork_in_child() {
    new (&m_work) std::condition_variable;
    new (&m_changed) std::condition_variable;
    m_workers = 0;
    m_making = 0;
    for (AHEAD& a : m_ahead) {
      a.queued = 0;
      a.making = 0;
    }
    m_mutex.unlock();
  }

  std::size_t kept_bytes() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_kept_bytes;
  }

 private:
  static std::size_t rounded(std::size_t bytes) { return (bytes + k_huge_page_bytes - 1) & ~(k_huge_page_bytes - 1); }

  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    void* p = nullptr;
    if (bytes >= k_huge_page_bytes && alignment <= k_huge_page_bytes) {
      const std::size_t size = rounded(bytes);
      if (void* kept = take_kept(size)) return kept;
      p = new_block(size);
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
      if (m_kept_bytes + size <= kept_limit()) {
        // (Before the block can be taken again: its next holder's writes must not be dropped.)
        if (m_kept_bytes + size > k_held_bytes) free_pages_lazily(p, size);
        m_kept.push_back({p, size, false});
        m_kept_bytes += size;
        return;
      }
    }
    std::free(p);
  }

  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

  static std::size_t kept_limit() { return kept_memory_limit(); }

  static void* new_block(std::size_t size) {
    void* p = std::aligned_alloc(k_huge_page_bytes, size);
    if (p != nullptr) advise_huge_pages(p, size);
    return p;
  }

  struct KEPT {
    void* p;
    std::size_t size;
    bool ahead;  // made ahead by the worker, not freed by a user
  };

  // The read-ahead of one block size.
  struct AHEAD {
    std::size_t size = 0;
    unsigned misses = 0;  // in a row, each within k_streak_gap of the one before
    Clock::time_point last_miss{};
    Clock::time_point last_take{};
    unsigned window = 0;  // blocks to hold ready
    unsigned ready = 0;   // made and in the kept list
    unsigned queued = 0;  // for the workers to make
    unsigned making = 0;  // being made
  };

  // A freed block goes before one made ahead: both are faulted in, but a freed one may still be
  // in the cache.
  void* take_kept(std::size_t size) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::size_t found = m_kept.size();
    for (std::size_t i = m_kept.size(); i-- > 0;) {
      if (m_kept[i].size != size) continue;
      if (found == m_kept.size() || (m_kept[found].ahead && !m_kept[i].ahead)) found = i;
      if (!m_kept[found].ahead) break;
    }
    if (found == m_kept.size()) {
      missed(size);
      return nullptr;
    }
    const KEPT block = m_kept[found];
    m_kept.erase(m_kept.begin() + static_cast<std::ptrdiff_t>(found));
    m_kept_bytes -= size;
    if (block.ahead) {
      AHEAD& a = ahead_of(size);
      --a.ready;
      a.last_take = Clock::now();
      top_up(a);
    }
    return block.p;
  }

  AHEAD& ahead_of(std::size_t size) {
    for (AHEAD& a : m_ahead) {
      if (a.size == size) return a;
    }
    m_ahead.push_back(AHEAD{size});
    return m_ahead.back();
  }

  void missed(std::size_t size) {
    if (size > k_ahead_largest || m_no_worker) return;
    AHEAD& a = ahead_of(size);
    const Clock::time_point now = Clock::now();
    if (now - a.last_miss > k_streak_gap) a.misses = 0;
    a.last_miss = now;
    if (++a.misses < 2) return;
    if (a.window == 0 && !worth_reading_ahead()) {
      a.misses = 0;
      return;
    }
    const auto most = static_cast<unsigned>(std::max<std::size_t>(k_ahead_bytes / size, 1));
    a.window = std::min(std::max(2 * a.window, 2u), most);
    top_up(a);
  }

  // Whether a run of asks starts a window. Faulting in ahead pays where a core is idle; on a
  // machine busy with other work the workers would only take time from the asker's own faults.
  bool worth_reading_ahead() const {
    switch (m_read_ahead.load(std::memory_order_relaxed)) {
      case HUGE_PAGE_READ_AHEAD::ALWAYS:
        return true;
      case HUGE_PAGE_READ_AHEAD::NEVER:
        return false;
      case HUGE_PAGE_READ_AHEAD::WHEN_IDLE:
        break;
    }
#if defined(__linux__)
    double load = 0;
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 1 && ::getloadavg(&load, 1) == 1 && load + 1.5 <= static_cast<double>(cores);
#else
    return false;
#endif
  }

 public:
  void set_read_ahead(HUGE_PAGE_READ_AHEAD when) { m_read_ahead.store(when, std::memory_order_relaxed); }

 private:
  // Asks the worker for the blocks the window lacks.
  void top_up(AHEAD& a) {
    const unsigned have = a.ready + a.queued + a.making;
    if (have >= a.window) return;
    a.queued += a.window - have;
    if (!start_worker()) return;
    m_work.notify_one();
  }

  bool start_worker() {
    if (m_workers == k_workers) return true;
    if (m_no_worker) return false;
    try {
      for (; m_workers < k_workers; ++m_workers) {
        std::thread([this] { work(); }).detach();  // lives as long as the process, as the resource does
      }
    } catch (const std::system_error&) {
      if (m_workers == 0) {
        m_no_worker = true;  // no thread: every block is faulted in by its asker
        for (AHEAD& a : m_ahead) a.queued = 0;
      }
    }
    return m_workers > 0;
  }

  void work() {
#if defined(__linux__)
    // Faulting in ahead is worth it on a core nobody else wants: on a busy machine the workers
    // yield to the asker and to other work (the asker then faults its blocks in itself).
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
#endif
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      AHEAD* next = nullptr;
      for (AHEAD& a : m_ahead) {
        if (a.queued > 0) next = &a;
      }
      if (next == nullptr) {
        if (give_back_idle(lock)) continue;
        if (has_ready()) {
          m_work.wait_for(lock, k_ahead_idle);
        } else {
          m_work.wait(lock);
        }
        continue;
      }
      --next->queued;
      ++next->making;
      ++m_making;
      const std::size_t size = next->size;
      lock.unlock();
      void* p = new_block(size);
      if (p != nullptr) fault_in_pages(p, size);
      lock.lock();
      --m_making;
      AHEAD& a = ahead_of(size);  // (m_ahead may have grown meanwhile)
      if (a.making > 0) --a.making;  // (release_kept may have cleared it)
      if (p != nullptr && m_kept_bytes + size <= k_held_bytes) {
        m_kept.push_back({p, size, true});
        m_kept_bytes += size;
        ++a.ready;
        p = nullptr;
      } else {
        a.queued = 0;  // no memory, or the kept list is full: stop making blocks of this size
      }
      m_changed.notify_all();
      if (p != nullptr) {
        lock.unlock();
        std::free(p);
        lock.lock();
      }
    }
  }

  bool has_ready() const {
    return std::any_of(m_ahead.begin(), m_ahead.end(), [](const AHEAD& a) { return a.ready > 0; });
  }

  // Frees the blocks made ahead of a size nobody has asked for lately; true if it freed any.
  bool give_back_idle(std::unique_lock<std::mutex>& lock) {
    const Clock::time_point now = Clock::now();
    std::vector<void*> idle;
    for (AHEAD& a : m_ahead) {
      if (a.ready == 0 || now - std::max(a.last_take, a.last_miss) < k_ahead_idle) continue;
      for (std::size_t i = m_kept.size(); i-- > 0;) {
        if (m_kept[i].size != a.size || !m_kept[i].ahead) continue;
        idle.push_back(m_kept[i].p);
        m_kept_bytes -= a.size;
        m_kept.erase(m_kept.begin() + static_cast<std::ptrdiff_t>(i));
      }
      a = AHEAD{a.size};
    }
    if (idle.empty()) return false;
    lock.unlock();
    for (void* p : idle) std::free(p);
    lock.lock();
    return true;
  }

  std::mutex m_mutex;
  std::condition_variable m_work;     // the worker waits here for blocks to make
  std::condition_variable m_changed;  // a block was made
  std::vector<KEPT> m_kept;
  std::size_t m_kept_bytes = 0;
  std::vector<AHEAD> m_ahead;
  std::atomic<HUGE_PAGE_READ_AHEAD> m_read_ahead{HUGE_PAGE_READ_AHEAD::WHEN_IDLE};
  unsigned m_making = 0;  // blocks the workers are making
  unsigned m_workers = 0;
  bool m_no_worker = false;
};

HUGE_PAGE_RESOURCE* the_resource() {
  // Never destroyed: memory handed out may be returned by statics released at exit, and the
  // worker thread may still wait on it.
  static HUGE_PAGE_RESOURCE* const resource = [] {
    auto* made = new HUGE_PAGE_RESOURCE;
#if defined(__linux__)
    ::pthread_atfork([] { the_resource()->before_fork(); }, [] { the_resource()->after_fork_in_parent(); },
                     [] { the_resource()->after_fork_in_child(); });
#endif
    return made;
  }();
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

std::size_t kept_memory_limit() {
  static const std::size_t limit = [] {
    std::size_t memory = 0;
#if defined(__linux__)
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    if (pages > 0) memory = static_cast<std::size_t>(pages) * page_bytes();
#endif
    return std::max(k_kept_as_is_bytes, memory / 4);
  }();
  return limit;
}

void free_pages_lazily([[maybe_unused]] void* p, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_FREE)
  (void)madvise(p, bytes, MADV_FREE);
#endif
}

void set_huge_page_read_ahead(HUGE_PAGE_READ_AHEAD when) { the_resource()->set_read_ahead(when); }

void advise_huge_pages([[maybe_unused]] void* p, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const auto begin = (reinterpret_cast<std::uintptr_t>(p) + k_huge_page_bytes - 1) & ~(k_huge_page_bytes - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(k_huge_page_bytes - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

void fault_in_pages(void* p, std::size_t bytes) {
  if (p == nullptr || bytes == 0) return;
  // One write to each page, of the byte already there. Plain faults rather than asking the kernel
  // to populate the range: those hold the process's memory map for the whole range, and a thread
  // mapping memory meanwhile would wait. The first page is written at p: its bytes before p may
  // belong to someone else.
  const std::size_t page = page_bytes();
  auto touch = [](std::uintptr_t at) {
    volatile char* c = reinterpret_cast<volatile char*>(at);
    *c = *c;
  };
  const auto end = reinterpret_cast<std::uintptr_t>(p) + bytes;
  touch(reinterpret_cast<std::uintptr_t>(p));
  for (std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(p) & ~(page - 1)) + page; at < end; at += page) touch(at);
}

}  // namespace platform
