// The names of an id space's atoms and output terms: leaves below prefixes that are kept once; and
// the index that finds an item by its name's text.
#pragma once

// Overview
//   A name is stored as a record in the owner's arena: its head (the number of a shared text, and
//   whether a "|" joins it to the leaf; 0: none), the leaf's length, the leaf and a NUL; the table
//   of names (8 bytes a name) points at the leaf. A head is kept once: its length, its text and a
//   NUL, found again through a hash table of the heads. The head of "a|b|leaf" is its prefix "a|b",
//   joined by "|" (cdb_name_text.h). A name without "|" takes a stem as its head: the text up to
//   the last "." or "$" before its last run of digits (before its end when it has none), when that
//   is at least k_min_stem bytes: the flattened instance path and the tool-made middle part that
//   thousands of a synthesized design's names share ("$flat\st10.$lut$29404$" + "new_n56_"). A
//   synthesized file lists the atoms of one module together, and an atom's name and its output's
//   name alternate between a few heads, so the heads of the last eight names found by hashing are
//   compared before any hashing.
//
//   Names are only added (renaming adds a name), so the pieces handed out stay valid for as long
//   as the owner's arena lives. Reading touches nothing: reads from many threads are safe.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory_resource>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/messages/msg_internal_error.h"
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
  // The part after its last "|" (the whole name when it has none; empty past the last name).
  CDB_NAME_PIECES last_part(uint32_t index) const;
  // Whether the name at `index` reads as `text` (false past the last name): what
  // pieces(index).equals(text) answers, without making the pieces. A lookup by name compares a name
  // so: the leaf first, as it is short and what tells apart the names below one head.
  bool equals(uint32_t index, std::string_view text) const {
    if (index >= m_names.size()) return text.empty();
    const char* leaf_at = m_names[index];
    const std::string_view leaf(leaf_at, load_u32(leaf_at - sizeof(uint32_t)));
    const uint32_t head = load_u32(leaf_at - 2 * sizeof(uint32_t));
    if (head == 0) return text == leaf;
    const char* prefix_at = m_prefixes[(head & ~k_joined_by_bar) - 1];
    const std::string_view prefix(prefix_at, load_u32(prefix_at - sizeof(uint32_t)));
    const size_t bar = head >> 31;
    if (text.size() != prefix.size() + bar + leaf.size()) return false;
    if (bar != 0 && text[prefix.size()] != '|') return false;
    return text.substr(prefix.size() + bar) == leaf && text.substr(0, prefix.size()) == prefix;
  }
  size_t size() const { return m_names.size(); }
  // Room for `names` more names without growing the table (a hint, for a store about to take many).
  void reserve_more(size_t names) { m_names.reserve(m_names.size() + names); }
  // The table's room reserved and not used yet (for a bulk reader that faults it in ahead).
  std::pair<void*, size_t> room() {
    return {m_names.data() + m_names.size(), (m_names.capacity() - m_names.size()) * sizeof(const char*)};
  }
  size_t prefix_count() const { return m_prefixes.size(); }
  // The shortest stem a name without "|" is split at: a shorter one saves less than a head costs.
  static constexpr size_t k_min_stem = 8;
  // Where a name without "|" is split: the length of its stem, 0 when it is kept whole.
  static size_t stem_size(std::string_view name);
  // Bytes the names take: their records and shared parts in the arena, and the store's tables.
  uint64_t bytes() const {
    return m_text_bytes + (m_names.capacity() + m_prefixes.capacity() + m_table.capacity()) * sizeof(uint64_t);
  }

 private:
  // The head field of a record: the head's number, and this bit when a "|" joins head and leaf.
  static constexpr uint32_t k_joined_by_bar = 0x80000000u;
  static uint32_t load_u32(const char* at) {
    uint32_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
  }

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
  std::pmr::vector<const char*> m_prefixes;  // by head number - 1: the text
  std::pmr::vector<uint64_t> m_table;        // hash in the high half, head number in the low; 0: free
  // The heads of the last names stored, compared before hashing (round robin).
  std::array<uint32_t, 8> m_recent{};
  uint32_t m_next_recent = 0;
  uint64_t m_text_bytes = 0;  // taken from the arena
};

// A table from names to the items that carry them (atoms by id, ...), built in one pass and then
// read many times. An entry keeps the text's 32-bit hash and the item's number, not the text: the
// caller tells whether an item carries the text asked for (`same`), so the table costs 8 bytes an
// entry whatever the names' length, at most 2/3 full: 12 bytes an item when `reset` was told how
// many come, up to 24 after growing. Reading changes nothing.
class CDB_NAME_INDEX {
 public:
  static constexpr uint32_t k_none = 0xFFFFFFFF;

  static uint32_t hash(std::string_view text);
  // A hash of a number used as a key (a name's id).
  static uint32_t hash(uint32_t key) {
    uint64_t h = (key + uint64_t{1}) * 0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>(h >> 32);
  }

  // Empties the table, with room for `items` entries.
  void reset(size_t items);
  // Drops the table and its memory.
  void release() { std::vector<uint64_t>().swap(m_slots), m_used = 0; }
  // Adds `value` under `hash` unless an entry of that hash already carries the same name
  // (`same(value of that entry)`): the first item added under a name keeps it.
  template <class SAME>
  void add_first(uint32_t hash, uint32_t value, SAME same) {
    KORVAN_ASSERT_MODULE(value != k_none, "CDB");
    if (3 * (m_used + 1) > 2 * m_slots.size()) grow();
    for (size_t slot = home(hash);; slot = next(slot)) {
      const uint64_t entry = m_slots[slot];
      if (entry == 0) {
        m_slots[slot] = (uint64_t{hash} << 32) | (uint64_t{value} + 1);
        ++m_used;
        return;
      }
      if (static_cast<uint32_t>(entry >> 32) == hash && same(static_cast<uint32_t>(entry) - 1)) return;
    }
  }
  // The value of the entry of `hash` for which `same` holds, else k_none.
  template <class SAME>
  uint32_t find(uint32_t hash, SAME same) const {
    if (m_slots.empty()) return k_none;
    for (size_t slot = home(hash);; slot = next(slot)) {
      const uint64_t entry = m_slots[slot];
      if (entry == 0) return k_none;
      if (static_cast<uint32_t>(entry >> 32) == hash && same(static_cast<uint32_t>(entry) - 1)) {
        return static_cast<uint32_t>(entry) - 1;
      }
    }
  }
  size_t size() const { return m_used; }
  size_t bytes() const { return m_slots.capacity() * sizeof(uint64_t); }

 private:
  // Any table size, not only powers of two: the hash scaled to the size picks the first slot.
  size_t home(uint32_t hash) const { return static_cast<size_t>((uint64_t{hash} * m_slots.size()) >> 32); }
  size_t next(size_t slot) const { return slot + 1 == m_slots.size() ? 0 : slot + 1; }
  void grow();

  std::vector<uint64_t> m_slots;  // hash in the high half, value + 1 in the low; 0: free
  size_t m_used = 0;
};

}  // namespace platform
