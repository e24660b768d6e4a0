// The one memory resource under the library's arenas: large blocks that are faulted in cheaply.
#pragma once

// Overview
//   Fresh memory is faulted in page by page, and with 4 KiB pages (under virtualisation above all)
//   the faults can cost more than the work done on the memory. platform::huge_page_resource() is a
//   std::pmr::memory_resource whose blocks of k_huge_page_bytes and more are aligned to a huge page
//   and marked for huge pages (a hint, where the platform has them); smaller blocks come from the
//   ordinary heap. It is process-wide, never destroyed, and safe from any thread. Freed blocks of a
//   huge page and more are kept and reused for the same rounded size, so that a netlist loaded
//   after another one builds on memory that is already faulted in: up to 1 GiB as they are, and
//   beyond that up to a quarter of the machine's memory with their pages left for the kernel to take
//   back if it runs short. Where blocks of
//   one size (up to 16 MiB) are asked for one after another faster than freed ones come back (the
//   first netlist built in a process), worker threads fault in blocks of that size ahead of the
//   asker, up to 64 MiB ahead, so that the kernel's zeroing of fresh pages runs on other cores. They
//   do so only while the machine has an idle core (set_huge_page_read_ahead changes that).
//       void* block = platform::huge_page_resource()->allocate(bytes, 64);
//       platform::huge_page_resource()->deallocate(block, bytes, 64);
//   The netlist arena, the snapshot file's arrays and lists, and the symbol name arena take their
//   blocks from it. platform::advise_huge_pages marks a range of memory allocated elsewhere (a
//   large string being written) the same way.

#include <cstddef>
#include <memory_resource>

namespace platform {

inline constexpr std::size_t k_huge_page_bytes = std::size_t{2} << 20;

std::pmr::memory_resource* huge_page_resource();

// Gives the freed blocks the resource keeps, and those made ahead, back to the heap (memory
// accounting that counts the heap in use calls it first, so that kept blocks are not counted as
// held). A block being made ahead is waited for: nothing is kept when it returns.
void release_kept_huge_pages();
// Another keeper of freed memory for reuse, released by release_kept_huge_pages() too.
void add_kept_memory_release(void (*release)());

// When blocks are faulted in ahead: while a core is idle (the load average leaves one), always, or
// never. Process-wide; a run of asks already served keeps its window.
enum class HUGE_PAGE_READ_AHEAD { WHEN_IDLE, ALWAYS, NEVER };
void set_huge_page_read_ahead(HUGE_PAGE_READ_AHEAD when);

// Memory kept for reuse: the resource keeps up to k_kept_as_is_bytes of freed blocks as they are,
// and beyond that, up to kept_memory_limit() in all (a quarter of the machine's memory, at least
// k_kept_as_is_bytes), blocks given to free_pages_lazily: the kernel may take their pages back when
// it runs short of memory (a page it took reads as zero and is faulted in again on reuse), and until
// then they are reused without a fault. Other keepers of freed memory follow the same limits.
inline constexpr std::size_t k_kept_as_is_bytes = std::size_t{1} << 30;
std::size_t kept_memory_limit();
// [p, p + bytes) must be whole pages of private memory the caller owns and no longer needs the
// contents of.
void free_pages_lazily(void* p, std::size_t bytes);

// The bytes in blocks kept or made ahead, not handed out.
std::size_t kept_huge_page_bytes();

// Marks the whole huge pages inside [p, p + bytes) for huge pages; a hint only.
void advise_huge_pages(void* p, std::size_t bytes);

// Faults in every page of [p, p + bytes) now, keeping what the memory holds, so that a later first
// write costs no fault. The range must be memory the caller may write and no other thread writes
// meanwhile.
void fault_in_pages(void* p, std::size_t bytes);

// Blocks of one size and alignment from huge_page_resource(), freed by unique_ptr.
struct HUGE_PAGE_DELETER {
  std::size_t bytes = 0;
  std::size_t alignment = alignof(std::max_align_t);
  void operator()(void* p) const { huge_page_resource()->deallocate(p, bytes, alignment); }
};

}  // namespace platform
