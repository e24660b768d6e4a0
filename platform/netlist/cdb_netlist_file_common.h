// What the snapshot file's writer (cdb_netlist_file_writer.cpp) and reader (cdb_netlist_file*.cpp)
// share: limits of the format, the words of attribute kinds, and memory for large arrays. Internal
// to their files.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/base/huge_pages.h"
#include "platform/catalog/cga_data_ids.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cga_store.h"

namespace platform::cdb_file {

using platform::CGA_ATOM_ATTRS;
using platform::CGA_BITS;
using platform::CGA_KIND;
using platform::CGA_VALUE_CLASS;
using platform::HUGE_PAGE_DELETER;
using platform::huge_page_resource;
using platform::k_huge_page_bytes;

inline constexpr uint16_t k_empty_port = CDB_ATOM_ITERM::kEmptyPort;
inline constexpr uint32_t k_no_file_id = 0xFFFFFFFF;
// Terms per atom are counted in 16 bits, one value of which marks an empty slot.
inline constexpr size_t k_max_slots = 0xFFFE;

inline constexpr const char* k_directions[] = {"input", "output", "bidir"};

inline void prefetch(const void* p) {
#if defined(__GNUC__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

// The word of an attribute kind in the file: its text word, else its data enum's name.
inline const char* attr_kind_word(CGA_KIND kind) {
  const char* text = platform::cga_kind_text(kind);
  return text != nullptr ? text : platform::cga_kind_enum_name(kind);
}

// ---- memory for large arrays ---------------------------------------------------------------------

// A large netlist needs arrays of many megabytes for one read or write; they come from the huge-page
// resource, so that their page faults do not cost more than the work done on them.
inline constexpr size_t k_huge_page = k_huge_page_bytes;
inline constexpr size_t k_block_alignment = 64;

using MEMORY = std::unique_ptr<void, HUGE_PAGE_DELETER>;

// Uninitialised memory for `bytes`.
inline MEMORY allocate_memory(size_t bytes) {
  bytes = std::max<size_t>(bytes, 1);
  return MEMORY(huge_page_resource()->allocate(bytes, k_block_alignment), HUGE_PAGE_DELETER{bytes, k_block_alignment});
}

// A fixed-size array of trivially copyable values, uninitialised.
template <class T>
class BIG_ARRAY {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  BIG_ARRAY() = default;
  explicit BIG_ARRAY(size_t size) { resize_discard(size); }
  // Gives the array `size` uninitialised elements; the old contents go.
  void resize_discard(size_t size) {
    if (size > m_capacity) {
      m_data.reset();  // first: the old block and the new one are never both held
      m_data = allocate_memory(size * sizeof(T));
      m_capacity = size;
    }
    m_size = size;
  }
  T& operator[](size_t i) { return data()[i]; }
  const T& operator[](size_t i) const { return static_cast<const T*>(m_data.get())[i]; }
  T* data() { return static_cast<T*>(m_data.get()); }
  size_t size() const { return m_size; }

 private:
  MEMORY m_data;
  size_t m_size = 0;
  size_t m_capacity = 0;
};

// A list that only grows, in blocks that never move. The first block starts small and grows to the
// full block size (so that a small text costs little); every later block is `k_block_bytes` (one
// huge page, or less for lists of which many grow at once).
template <class T, size_t k_block_bytes = k_huge_page>
class BLOCK_LIST {
  static_assert(std::is_trivially_copyable_v<T>);
  static constexpr size_t k_per_block = std::bit_floor(k_block_bytes / sizeof(T));
  static constexpr unsigned k_shift = std::countr_zero(k_per_block);

 public:
  void push(const T& value) {
    if (m_used == m_capacity) grow();
    block(m_blocks.size() - 1)[m_used++] = value;
    ++m_size;
  }
  T& operator[](size_t i) { return block(i >> k_shift)[i & (k_per_block - 1)]; }
  const T& operator[](size_t i) const { return static_cast<const T*>(m_blocks[i >> k_shift].get())[i & (k_per_block - 1)]; }
  size_t size() const { return m_size; }
  void clear() {
    m_blocks.clear();
    m_used = m_capacity = m_size = 0;
  }

 private:
  void grow() {
    if (!m_blocks.empty() && m_blocks.size() == 1 && m_capacity < k_per_block) {
      const size_t capacity = std::min(m_capacity * 4, k_per_block);
      MEMORY bigger = allocate_block(capacity);
      std::memcpy(bigger.get(), m_blocks[0].get(), m_used * sizeof(T));
      m_blocks[0] = std::move(bigger);
      m_capacity = capacity;
      return;
    }
    const size_t capacity = m_blocks.empty() ? std::min<size_t>(256, k_per_block) : k_per_block;
    m_blocks.emplace_back(allocate_block(capacity));
    m_capacity = capacity;
    m_used = 0;
  }

  // A full block takes all its bytes, even where its elements leave some of them unused.
  static MEMORY allocate_block(size_t capacity) {
    return allocate_memory(capacity == k_per_block ? k_block_bytes : capacity * sizeof(T));
  }
  T* block(size_t b) { return static_cast<T*>(m_blocks[b].get()); }

  std::vector<MEMORY> m_blocks;
  size_t m_used = 0;
  size_t m_capacity = 0;
  size_t m_size = 0;
};

}  // namespace platform::cdb_file
