// The names of an id space's atoms and output terms: leaves below prefixes that are kept once.
#pragma once

// Overview
//   A name is stored as a record in the owner's arena: the number of its prefix (0: none), the
//   leaf's length, the leaf and a NUL; the table of names (8 bytes a name) points at the leaf. A
//   prefix is kept once: its length, its text and a NUL, found again through a hash table of the
//   prefixes. A synthesized file lists the atoms of one module together, so the prefix of the name
//   stored last is compared before any hashing.
//
//   Names are only added (renaming adds a name), so the pieces handed out stay valid for as long
//   as the owner's arena lives. Reading touches nothing: reads from many threads are safe.

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/netlist/cdb_name_text.h"

namespace platform {

class CDB_NAME_STORE {
 public:
  // Hands out `bytes` unaligned bytes of the owner's arena, kept until the owner goes.
  using ALLOCATE_BYTES = void* (*)(void* arena, size_t bytes);
  CDB_NAME_STORE(ALLOCATE_BYTES allocate, void* arena, std::pmr::memory_resource* tables);

  // Stores `name` and gives it the next index.
  uint32_t add(std::string_view name);
  // The pieces of the name at `index`; empty ones past the last name.
  CDB_NAME_PIECES pieces(uint32_t index) const;
  // Its leaf alone (NUL-terminated; empty past the last name): the prefix is not looked at.
  std::string_view leaf(uint32_t index) const;
  size_t size() const { return m_names.size(); }
  // Room for `names` more names without growing the table (a hint, for a store about to take many).
  void reserve_more(size_t names) { m_names.reserve(m_names.size() + names); }
  // The table's room reserved and not used yet (for a bulk reader that faults it in ahead).
  std::pair<void*, size_t> room() {
    return {m_names.data() + m_names.size(), (m_names.capacity() - m_names.size()) * sizeof(const char*)};
  }
  size_t prefix_count() const { return m_prefixes.size(); }

 private:
  uint32_t prefix_id(std::string_view prefix);
  std::string_view prefix_text(uint32_t id) const;
  const char* keep(std::string_view text, size_t header);
  void grow_table();

  ALLOCATE_BYTES m_allocate;
  void* m_arena;
  // The tables take their blocks from `tables` (the huge-page resource): a large design has
  // hundreds of thousands of prefixes, whose hash table is probed at random; on 4 KiB pages every
  // step of its growth faulted in each page again, and most probes missed the TLB.
  std::pmr::vector<const char*> m_names;     // by index: the leaf
  std::pmr::vector<const char*> m_prefixes;  // by prefix number - 1: the text
  std::pmr::vector<uint64_t> m_table;        // hash in the high half, prefix number in the low; 0: free
  uint32_t m_last_prefix = 0;
};

}  // namespace platform
