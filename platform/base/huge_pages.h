// The one memory resource under the library's arenas: large blocks that are faulted in cheaply.
#pragma once

// Overview
//   Fresh memory is faulted in page by page, and with 4 KiB pages (under virtualisation above all)
//   the faults can cost more than the work done on the memory. platform::huge_page_resource() is a
//   std::pmr::memory_resource whose blocks of more than half a huge page take whole huge pages,
//   aligned and marked for huge pages (a hint, where the platform has them); blocks from
//   k_slot_bytes to half a huge page share such pages (so that a table growing step by step faults
//   in a few huge pages, not every 4 KiB page of every step); smaller ones come from the ordinary
//   heap. It is process-wide, never destroyed, and safe from any thread. Freed huge pages are kept
//   and reused for the same rounded size, so that a netlist loaded after another one builds on
//   memory that is already faulted in: up to a quarter of the machine's memory.
//       void* block = platform::huge_page_resource()->allocate(bytes, 64);
//       platform::huge_page_resource()->deallocate(block, bytes, 64);
//   The snapshot file's arrays and lists, the reader's pieces, the netlists' tables and the symbol
//   name arena take their blocks from it (the netlist arena has windows of its own,
//   cdb_term_window.h). platform::advise_huge_pages marks a range of memory allocated elsewhere (a
//   large string being written) the same way.

#include <cstddef>
#include <memory_resource>

namespace platform {

inline constexpr std::size_t k_huge_page_bytes = std::size_t{2} << 20;
// Blocks from this size up to half a huge page are carved from shared huge pages (a power of two
// each, aligned to its size); smaller ones come from the heap.
inline constexpr std::size_t k_slot_bytes = std::size_t{64} << 10;

std::pmr::memory_resource* huge_page_resource();

// Gives the freed blocks the resource keeps back to the heap (memory accounting that counts the
// heap in use calls it first, so that kept blocks are not counted as held).
void release_kept_huge_pages();
// Another keeper of freed memory for reuse, released by release_kept_huge_pages() too.
void add_kept_memory_release(void (*release)());

// Memory kept for reuse: the resource keeps freed blocks as they are, resident, and so do the other
// keepers of freed memory (the netlist arenas' chunks); all of them together keep at most
// kept_memory_limit() (a quarter of the machine's memory, at least k_min_kept_bytes), and give the
// rest back. A keeper asks take_kept_room() before keeping a block and calls give_kept_room() when
// the block leaves (handed out again or given back). Blocks are not kept lazily (MADV_FREE): on a
// machine that reads files, the page cache's growth has the kernel take lazily freed pages back
// within seconds, splitting their huge pages first, so a netlist loaded again ran on 4 KiB pages
// faulted in one at a time.
inline constexpr std::size_t k_min_kept_bytes = std::size_t{1} << 30;
std::size_t kept_memory_limit();
// True (and counted) when `bytes` more stay within the limit; false, counting nothing, when not.
bool take_kept_room(std::size_t bytes);
void give_kept_room(std::size_t bytes);
// The bytes kept by every keeper.
std::size_t kept_memory_bytes();

// Gives the whole pages inside [p, p + bytes) back to the system at once: memory the caller owns and
// is about to free, whose contents it no longer needs (a large buffer whose allocator would keep it
// resident after it is freed, while what comes next needs fresh memory). A page given back reads as
// zero and is faulted in again on reuse.
void release_pages(void* p, std::size_t bytes);

// The bytes in blocks kept, not handed out.
std::size_t kept_huge_page_bytes();

// Makes sure that at least `pages` blocks of one huge page are kept, faulted in: while fewer are,
// one fresh block is faulted in on the calling thread and kept. A bulk reader calls it from the
// threads that read its input, so that the serial stage that builds the result takes blocks whose
// zeroing is already done (see populate_pages). At most `pages` such blocks are left kept after.
void prepare_huge_pages(std::size_t pages);

// Marks the whole huge pages inside [p, p + bytes) for huge pages; a hint only.
void advise_huge_pages(void* p, std::size_t bytes);

// Faults in the pages of [p, p + bytes) for writing (rounded out to whole pages), so that the first
// write there costs no fault; what the pages hold does not change, so it may run on one thread while
// another already writes to the same pages. [p, p + bytes) must be memory the caller may write.
// Where the system cannot, it does nothing. This is how work spread over threads takes the kernel's
// zeroing of fresh memory off a serial thread that is about to use it.
void populate_pages(void* p, std::size_t bytes);

// Blocks of one size and alignment from huge_page_resource(), freed by unique_ptr.
struct HUGE_PAGE_DELETER {
  std::size_t bytes = 0;
  std::size_t alignment = alignof(std::max_align_t);
  void operator()(void* p) const { huge_page_resource()->deallocate(p, bytes, alignment); }
};

}  // namespace platform
