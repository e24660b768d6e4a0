// The names of an id space's atoms and output terms: leaves below prefixes that are kept once; and
// the index that finds an item by its name's text.
#include "platform/netlist/cdb_name_store.h"

#include <algorithm>
#include <cstring>

#include "platform/messages/msg_internal_error.h"

namespace platform {

namespace {

// Turns names into length-prefixed records in the owner's arena and builds the two open-addressing
// tables that serve them. Adding a name picks its split point, resolves the front part to a head
// number through the recent heads and then the hash table, and writes the leaf's record last.
// Reading goes back from the leaf pointer to the fields before it and follows the head number. The
// two tables share the hash function, but the prefix table masks the hash while the name index
// scales it.
constexpr uint32_t k_no_index = 0xFFFFFFFF;

// Eight bytes at a time: prefixes are long (a hundred bytes is common), and the table needs only a
// good spread, not a stable value.
uint32_t text_hash(std::string_view text) {
  constexpr uint64_t k_mul = 0x9E3779B97F4A7C15ull;
  uint64_t h = text.size() * k_mul;
  const char* at = text.data();
  size_t left = text.size();
  for (; left >= 8; at += 8, left -= 8) {
    uint64_t word = 0;
    std::memcpy(&word, at, 8);
    h = (h ^ word) * k_mul;
    h ^= h >> 29;
  }
  // The last 1 to 7 bytes are hashed as a zero-padded word; the size mixed into the starting value
  // tells a short tail from one that really ends in zero bytes.
  if (left != 0) {
    uint64_t word = 0;
    std::memcpy(&word, at, left);
    h = (h ^ word) * k_mul;
  }
  h ^= h >> 32;
  h *= k_mul;
  return static_cast<uint32_t>(h >> 32);
}

}  // namespace

CDB_NAME_STORE::CDB_NAME_STORE(ALLOCATE_BYTES allocate, void* arena, std::pmr::memory_resource* tables)
    : m_allocate(allocate), m_arena(arena), m_names(tables), m_prefixes(tables), m_table(tables) {}

// `header` must be at least 4: the text's length goes into the last four header bytes, and any
// bytes before those are left for the caller to fill.
const char* CDB_NAME_STORE::keep(std::string_view text, size_t header) {
  KORVAN_ASSERT_MODULE(text.size() < k_no_index, "CDB");
  m_text_bytes += header + text.size() + 1;
  auto* memory = static_cast<char*>(m_allocate(m_arena, header + text.size() + 1));
  char* copy = memory + header;
  const auto size = static_cast<uint32_t>(text.size());
  std::memcpy(copy - sizeof size, &size, sizeof size);
  if (!text.empty()) std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

// "top.sub.reg12": the last digit run starts at 11 and the "." before it ends at 8, so the result
// is 8. "u1.reg12" gives 3, below k_min_stem, hence 0.
size_t CDB_NAME_STORE::stem_size(std::string_view name) {
  size_t end = name.size();
  while (end > 0 && (name[end - 1] < '0' || name[end - 1] > '9')) --end;
  if (end == 0) {
    end = name.size();
  } else {
    while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9') --end;
  }
  while (end > 0 && name[end - 1] != '.' && name[end - 1] != '$') --end;
  return end >= k_min_stem ? end : 0;
}

uint32_t CDB_NAME_STORE::add(std::string_view name) {
  KORVAN_ASSERT_MODULE(m_names.size() < k_no_index, "CDB");
  uint32_t head = 0;
  std::string_view leaf = name;
  // memrchr looks at many bytes a step; rfind at one (it took most of the time of storing a name).
  if (const auto* bar = static_cast<const char*>(name.empty() ? nullptr : ::memrchr(name.data(), '|', name.size()));
      bar != nullptr) {
    const auto at = static_cast<size_t>(bar - name.data());
    head = prefix_id(name.substr(0, at)) | k_joined_by_bar;
    leaf = name.substr(at + 1);
  } else if (const size_t stem = stem_size(name); stem != 0) {
    head = prefix_id(name.substr(0, stem));
    leaf = name.substr(stem);
  }
  const char* kept = keep(leaf, 2 * sizeof(uint32_t));
  // Copied bytewise because the arena's bytes are unaligned.
  std::memcpy(const_cast<char*>(kept) - 2 * sizeof(uint32_t), &head, sizeof head);
  m_names.push_back(kept);
  return static_cast<uint32_t>(m_names.size() - 1);
}

CDB_NAME_PIECES CDB_NAME_STORE::pieces(uint32_t index) const {
  if (index >= m_names.size()) return {};
  const char* leaf = m_names[index];
  const uint32_t head = load_u32(leaf - 2 * sizeof(uint32_t));
  CDB_NAME_PIECES out;
  out.leaf = std::string_view(leaf, load_u32(leaf - sizeof(uint32_t)));
  if (head != 0) {
    out.prefix = prefix_text(head & ~k_joined_by_bar);
    out.has_prefix = (head & k_joined_by_bar) != 0;
  }
  return out;
}

CDB_NAME_PIECES CDB_NAME_STORE::last_part(uint32_t index) const {
  if (index >= m_names.size()) return {};
  const char* leaf = m_names[index];
  const uint32_t head = load_u32(leaf - 2 * sizeof(uint32_t));
  CDB_NAME_PIECES out;
  out.leaf = std::string_view(leaf, load_u32(leaf - sizeof(uint32_t)));
  // A head joined by "|" lies outside the last part and is dropped; a stem belongs to it and has
  // to be returned with the leaf.
  if (head != 0 && (head & k_joined_by_bar) == 0) out.prefix = prefix_text(head);
  return out;
}

std::string_view CDB_NAME_STORE::prefix_text(uint32_t id) const {
  const char* text = m_prefixes[id - 1];
  return std::string_view(text, load_u32(text - sizeof(uint32_t)));
}

uint32_t CDB_NAME_STORE::prefix_id(std::string_view prefix) {
  for (const uint32_t recent : m_recent) {
    // The ring fills from element 0, so the first 0 means the rest are unused too.
    if (recent == 0) break;
    if (prefix_text(recent) == prefix) return recent;
  }
  // Growing comes before the slot is computed, since it changes the mask. Staying at most half
  // full guarantees a free slot that ends the probe; the first call grows the empty table to 64.
  if (2 * (m_prefixes.size() + 1) > m_table.size()) grow_table();
  const uint32_t hash = text_hash(prefix);
  const size_t mask = m_table.size() - 1;
  size_t slot = hash & mask;
  uint32_t id = 0;
  for (; m_table[slot] != 0; slot = (slot + 1) & mask) {
    const uint64_t entry = m_table[slot];
    const auto found = static_cast<uint32_t>(entry);
    if (static_cast<uint32_t>(entry >> 32) == hash && prefix_text(found) == prefix) {
      id = found;
      break;
    }
  }
  if (id == 0) {
    // Head numbers leave the top bit of a record's head field free.
    KORVAN_ASSERT_MODULE(m_prefixes.size() + 1 < k_joined_by_bar, "CDB");
    m_prefixes.push_back(keep(prefix, sizeof(uint32_t)));
    // Numbers start at 1, which keeps 0 free for "no head" and makes a table entry nonzero even
    // when its hash is 0.
    id = static_cast<uint32_t>(m_prefixes.size());
    m_table[slot] = (uint64_t{hash} << 32) | id;
  }
  m_recent[m_next_recent] = id;
  m_next_recent = (m_next_recent + 1) % m_recent.size();
  return id;
}

void CDB_NAME_STORE::grow_table() {
  // Built with the table's own allocator, because swapping pmr vectors whose allocators differ is
  // undefined.
  std::pmr::vector<uint64_t> old(std::max<size_t>(64, 2 * m_table.size()), 0, m_table.get_allocator());
  old.swap(m_table);
  const size_t mask = m_table.size() - 1;
  for (const uint64_t entry : old) {
    if (entry == 0) continue;
    // The kept hash gives the new home without reading any text. The size stays a power of two, as
    // the mask needs.
    size_t slot = (entry >> 32) & mask;
    while (m_table[slot] != 0) slot = (slot + 1) & mask;
    m_table[slot] = entry;
  }
}

uint32_t CDB_NAME_INDEX::hash(std::string_view text) { return text_hash(text); }

void CDB_NAME_INDEX::reset(size_t items) {
  // For 100 items this makes 151 slots; the hundredth add checks 300 > 302, so the table doesn't
  // grow.
  m_slots.assign(std::max<size_t>(8, items + items / 2 + 1), 0);
  m_used = 0;
}

void CDB_NAME_INDEX::grow() {
  std::vector<uint64_t> old(std::max<size_t>(8, 2 * m_slots.size()), 0);
  old.swap(m_slots);
  // The entries are distinct already: each goes to the first free slot from its home.
  for (const uint64_t entry : old) {
    if (entry == 0) continue;
    // home() scales by the current size, so it must run after the swap.
    size_t slot = home(static_cast<uint32_t>(entry >> 32));
    while (m_slots[slot] != 0) slot = next(slot);
    m_slots[slot] = entry;
  }
}

}  // namespace platform
