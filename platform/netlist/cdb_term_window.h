// Netlist memory that 32-bit references reach.
//
// Overview
//   The links between terms (an input's source, the two neighbours on a fan-out list, the ends of an
//   output's list) are 32-bit references rather than pointers, which makes a term less than half the
//   size. A reference is a term's offset, in 4-byte units, inside a window: 16 GiB of address space
//   that the process reserves (addresses only; memory is committed chunk by chunk as arenas take it),
//   aligned to its own size. Every chunk of one netlist arena comes from one window, so a term finds
//   the window's base by masking its own address: a reference decodes with no table, no pointer to
//   the netlist and no lock, from any thread.
//
//       uint32_t ref = platform::cdb_term_ref(anchor, target);        // target in anchor's window
//       auto* t = platform::cdb_term_at<CDB_ATOM_ITERM>(anchor, ref); // back again; 0 gives null
//
//   Offset 0 of a window is never handed out, so reference 0 stands for null. An anchor must be an
//   object that lives in the window (a term or atom of the arena), never a copy elsewhere.
//
// Chunks
//   CDB_TERM_WINDOWS hands out chunks to arenas and takes them back when an arena goes. A new arena is
//   placed in a window that is less than half used (a new window is reserved when none is), so one
//   hierarchy can grow to several GiB; it fails with std::bad_alloc when its window is full. Freed
//   chunks are kept for reuse by the next arena of their size (memory already faulted in) within
//   the process's one room for kept memory (platform::take_kept_room, shared with the huge-page
//   resource); past that, and when release_kept_term_chunks() is
//   called, their memory goes back to the system while their addresses stay reserved for reuse. Chunks of a huge page and more
//   are aligned and marked for huge pages. Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/messages/msg_internal_error.h"

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif

namespace platform {

inline constexpr unsigned k_term_window_shift = 34;
inline constexpr std::uintptr_t k_term_window_bytes = std::uintptr_t{1} << k_term_window_shift;
inline constexpr std::uintptr_t k_term_ref_unit = 4;
static_assert(k_term_window_bytes / k_term_ref_unit - 1 <= 0xFFFFFFFFu, "a reference is 32 bits");

inline bool cdb_same_term_window(const void* a, const void* b) {
  return ((reinterpret_cast<std::uintptr_t>(a) ^ reinterpret_cast<std::uintptr_t>(b)) >> k_term_window_shift) == 0;
}

// The reference to `target` (null gives 0) for use by objects of `anchor`'s window. A target outside
// that window (a term of a netlist of another hierarchy) would decode to another object: an internal
// error instead.
inline std::uint32_t cdb_term_ref(const void* anchor, const void* target) {
  if (target == nullptr) return 0;
  KORVAN_ASSERT_MODULE_TEXT(cdb_same_term_window(anchor, target), "CDB", "terms of one netlist hierarchy");
  return static_cast<std::uint32_t>((reinterpret_cast<std::uintptr_t>(target) & (k_term_window_bytes - 1)) /
                                    k_term_ref_unit);
}

// The object a reference held by `anchor` names; null for 0.
template <typename T>
inline T* cdb_term_at(const void* anchor, std::uint32_t ref) {
  if (ref == 0) return nullptr;
  const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(anchor) & ~(k_term_window_bytes - 1);
  return reinterpret_cast<T*>(base + std::uintptr_t{ref} * k_term_ref_unit);
}

// Under the address sanitizer: marks memory that nobody may touch (handed out by no one), and back.
// No-ops elsewhere.
inline void cdb_poison_memory([[maybe_unused]] const void* p, [[maybe_unused]] std::size_t bytes) {
#ifdef ASAN_POISON_MEMORY_REGION
  ASAN_POISON_MEMORY_REGION(p, bytes);
#endif
}
inline void cdb_unpoison_memory([[maybe_unused]] const void* p, [[maybe_unused]] std::size_t bytes) {
#ifdef ASAN_UNPOISON_MEMORY_REGION
  ASAN_UNPOISON_MEMORY_REGION(p, bytes);
#endif
}

struct CDB_TERM_WINDOW;

// The process's windows. Chunks are multiples of 64 KiB.
class CDB_TERM_WINDOWS {
 public:
  static constexpr std::size_t k_chunk_granule = std::size_t{64} << 10;

  // A window for a new arena (the windows live as long as the process).
  static CDB_TERM_WINDOW* open();
  // A chunk of `bytes` (a multiple of k_chunk_granule) in the window, readable and writable, not
  // zeroed; std::bad_alloc when the window has no room left.
  static void* take(CDB_TERM_WINDOW* window, std::size_t bytes);
  // Gives a chunk back (same size as taken). The chunk must not be used after.
  static void give(CDB_TERM_WINDOW* window, void* chunk, std::size_t bytes);

  // For tests of the far end of the reference range: the window that holds `inside` carves its next
  // fresh chunks from its last `bytes` (the addresses between are never used).
  static void carve_near_end(const void* inside, std::size_t bytes);
};

// Gives the memory of the freed chunks kept for reuse back to the system (memory accounting calls
// it first, so that kept chunks are not counted as held).
void release_kept_term_chunks();

}  // namespace platform
