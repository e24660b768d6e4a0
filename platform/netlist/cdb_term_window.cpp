// The windows of 32-bit term references: reserving them and handing out their chunks.
#include "platform/netlist/cdb_term_window.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include <sys/mman.h>

#include "platform/base/huge_pages.h"

namespace platform {

struct CDB_TERM_WINDOW {
  struct FREE_CHUNK {
    std::size_t offset;
    bool resident;  // still faulted in (counted in the kept bytes)
  };
  std::byte* base = nullptr;
  std::size_t carved = 0;  // offsets below were handed out at least once
  std::size_t opened = 0;  // offsets below are readable and writable (whole huge pages)
  std::size_t in_use = 0;  // bytes of chunks handed out and not given back
  std::size_t free_bytes = 0;
  std::map<std::size_t, std::vector<FREE_CHUNK>> free;  // by chunk size

  // Room for arenas yet to grow: never carved, or given back.
  std::size_t available() const { return k_term_window_bytes - carved + free_bytes; }
};

namespace {

class WINDOWS {
 public:
  CDB_TERM_WINDOW* open() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A window with room for the arenas it serves to grow to half of it.
    for (const auto& window : m_windows) {
      if (window->in_use < k_term_window_bytes / 2 && window->available() >= k_term_window_bytes / 2) {
        return window.get();
      }
    }
    m_windows.push_back(reserve());
    if (m_windows.size() == 1) add_kept_memory_release(&release_kept_term_chunks);
    return m_windows.back().get();
  }

  void* take(CDB_TERM_WINDOW* window, std::size_t bytes) {
    KORVAN_ASSERT_MODULE(bytes > 0 && bytes % CDB_TERM_WINDOWS::k_chunk_granule == 0, "CDB");
    std::lock_guard<std::mutex> lock(m_mutex);
    if (void* reused = reuse(window, bytes)) return reused;
    // Chunks of a huge page and more start on one, so that they can be backed by huge pages.
    const std::size_t align = bytes >= k_huge_page_bytes ? k_huge_page_bytes : CDB_TERM_WINDOWS::k_chunk_granule;
    const std::size_t offset = (window->carved + align - 1) & ~(align - 1);
    if (offset > k_term_window_bytes || k_term_window_bytes - offset < bytes) {
      if (void* split = split_free(window, bytes)) return split;
      throw std::bad_alloc();
    }
    std::byte* memory = window->base + offset;
    // The window opens a whole huge page at a time, marked for huge pages, whatever the chunk: an
    // arena's first chunks (64 KiB doubling to 1 MiB, the first 2 MiB of every netlist) then share
    // one huge page, where in pages of their own they took some 500 faults of 4 KiB, about half of
    // a 10^5-atom first load's. A page only opened costs nothing until it is touched.
    const std::size_t open_end = (offset + bytes + k_huge_page_bytes - 1) & ~(k_huge_page_bytes - 1);
    if (open_end > window->opened) {
      const std::size_t open_begin = std::max(window->opened, offset & ~(k_huge_page_bytes - 1));
      if (::mprotect(window->base + open_begin, open_end - open_begin, PROT_READ | PROT_WRITE) != 0)
        throw std::bad_alloc();
      advise_huge_pages(window->base + open_begin, open_end - open_begin);
      window->opened = open_end;
    }
    window->carved = offset + bytes;
    window->in_use += bytes;
    return memory;
  }

  void give(CDB_TERM_WINDOW* window, void* chunk, std::size_t bytes) {
    auto* memory = static_cast<std::byte*>(chunk);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Under the lock: other arenas of the window carve it (take) from other threads meanwhile.
    KORVAN_ASSERT_MODULE(memory > window->base && memory + bytes <= window->base + window->carved, "CDB");
    cdb_poison_memory(memory, bytes);
    window->in_use -= bytes;
    window->free_bytes += bytes;
    // Kept resident within the process's room for kept memory (not lazily: see kept_memory_limit()),
    // so that a netlist of 10^7 atoms loaded again reuses its GBs unfaulted, on huge pages.
    const bool resident = take_kept_room(bytes);
    if (!resident) ::madvise(memory, bytes, MADV_DONTNEED);
    window->free[bytes].push_back({static_cast<std::size_t>(memory - window->base), resident});
  }

  void carve_near_end(const void* inside, std::size_t bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& window : m_windows) {
      if (!cdb_same_term_window(window->base, inside)) continue;
      KORVAN_ASSERT_MODULE(bytes <= k_term_window_bytes - window->carved, "CDB");
      window->carved = k_term_window_bytes - bytes;
      return;
    }
    KORVAN_ASSERT_MODULE_TEXT(false, "CDB", "an address of a term window");
  }

  void release_kept() {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& window : m_windows) {
      for (auto& [bytes, chunks] : window->free) {
        for (CDB_TERM_WINDOW::FREE_CHUNK& chunk : chunks) {
          if (!chunk.resident) continue;
          ::madvise(window->base + chunk.offset, bytes, MADV_DONTNEED);
          chunk.resident = false;
          give_kept_room(bytes);
        }
      }
    }
  }

 private:
  // A kept chunk of exactly `bytes`; null when there is none. The most recently freed goes first:
  // the likeliest to be resident.
  void* reuse(CDB_TERM_WINDOW* window, std::size_t bytes) {
    auto kept = window->free.find(bytes);
    if (kept == window->free.end() || kept->second.empty()) return nullptr;
    const CDB_TERM_WINDOW::FREE_CHUNK chunk = kept->second.back();
    kept->second.pop_back();
    if (chunk.resident) give_kept_room(bytes);
    window->free_bytes -= bytes;
    window->in_use += bytes;
    std::byte* memory = window->base + chunk.offset;
    cdb_unpoison_memory(memory, bytes);
    return memory;
  }

  // When the window's addresses are all carved: the head of the smallest larger kept chunk, whose
  // tail stays kept.
  void* split_free(CDB_TERM_WINDOW* window, std::size_t bytes) {
    for (auto it = window->free.upper_bound(bytes); it != window->free.end(); ++it) {
      if (it->second.empty()) continue;
      const std::size_t size = it->first;
      const CDB_TERM_WINDOW::FREE_CHUNK chunk = it->second.back();
      it->second.pop_back();
      if (chunk.resident) give_kept_room(bytes);  // the tail stays kept as it was
      window->free[size - bytes].push_back({chunk.offset + bytes, chunk.resident});
      window->free_bytes -= bytes;
      window->in_use += bytes;
      std::byte* memory = window->base + chunk.offset;
      cdb_unpoison_memory(memory, bytes);
      return memory;
    }
    return nullptr;
  }

  // Address space only, aligned to its size: twice the size is mapped and the ends trimmed.
  static std::unique_ptr<CDB_TERM_WINDOW> reserve() {
    const std::size_t span = 2 * k_term_window_bytes;
    void* mapped = ::mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + k_term_window_bytes - 1) & ~(k_term_window_bytes - 1);
    if (aligned > start) ::munmap(mapped, aligned - start);
    const std::uintptr_t tail = aligned + k_term_window_bytes;
    if (start + span > tail) ::munmap(reinterpret_cast<void*>(tail), start + span - tail);
    auto window = std::make_unique<CDB_TERM_WINDOW>();
    window->base = reinterpret_cast<std::byte*>(aligned);
    // Offset 0 is the null reference: the first huge page is never handed out, nor opened, so that
    // a null reference decoded by mistake faults.
    window->carved = k_huge_page_bytes;
    window->opened = k_huge_page_bytes;
    return window;
  }

  std::mutex m_mutex;
  std::vector<std::unique_ptr<CDB_TERM_WINDOW>> m_windows;
};

WINDOWS& windows() {
  // Never destroyed: arenas of netlists held by statics give their chunks back at exit.
  static WINDOWS* const all = new WINDOWS;
  return *all;
}

}  // namespace

CDB_TERM_WINDOW* CDB_TERM_WINDOWS::open() { return windows().open(); }

void* CDB_TERM_WINDOWS::take(CDB_TERM_WINDOW* window, std::size_t bytes) { return windows().take(window, bytes); }

void CDB_TERM_WINDOWS::give(CDB_TERM_WINDOW* window, void* chunk, std::size_t bytes) {
  windows().give(window, chunk, bytes);
}

void CDB_TERM_WINDOWS::carve_near_end(const void* inside, std::size_t bytes) {
  windows().carve_near_end(inside, bytes);
}

void release_kept_term_chunks() { windows().release_kept(); }

}  // namespace platform
