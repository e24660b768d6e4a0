// The compact per-atom attribute store: sorted entries of a key and a word, boxes for the rest.
#include "platform/netlist/cga_store.h"

#include <bit>
#include <cstring>
#include <utility>

namespace platform {
namespace {

// Key: kind in bits 26..31, id in bits 10..25, a small extra value (the LUT-mask input count) in
// bits 0..9. Entries sort by key >> kIdShift, the "order" (kind, id).
constexpr unsigned kIdShift = 10;
constexpr unsigned kKindShift = 26;
constexpr uint32_t kExtraMask = (1u << kIdShift) - 1;
static_assert(CGA_KIND_COUNT <= 64, "kinds fit the key and the kind mask");

constexpr bool kind_sizes_fit_the_key() {
  for (int size : k_cga_kind_sizes) {
    if (size > (1 << (kKindShift - kIdShift))) return false;
  }
  return true;
}
static_assert(kind_sizes_fit_the_key(), "every id fits the key's id field");

constexpr uint32_t order_of(CGA_KIND kind, int id) {
  return (static_cast<uint32_t>(kind) << (kKindShift - kIdShift)) | static_cast<uint32_t>(id);
}
constexpr uint32_t order_of_key(uint32_t key) {
  return key >> kIdShift;
}
constexpr CGA_KIND kind_of_key(uint32_t key) {
  return static_cast<CGA_KIND>(key >> kKindShift);
}
constexpr int id_of_key(uint32_t key) {
  return static_cast<int>(order_of_key(key) & ((1u << (kKindShift - kIdShift)) - 1));
}

constexpr uint32_t filter_bit(uint32_t order) {
  return 1u << ((order * 0x9E3779B1u) >> 27);
}

bool is_boxed(CGA_VALUE_CLASS value_class) {
  return value_class != CGA_VALUE_CLASS::NONE && value_class != CGA_VALUE_CLASS::WORD &&
         value_class != CGA_VALUE_CLASS::LUTMASK;
}

size_t bits_bytes(const CGA_BITS& bits) {
  return (bits.capacity() + 7) / 8;
}
size_t string_bytes(const std::string& text) {
  // Short texts live inside the string object.
  return text.capacity() > std::string().capacity() ? text.capacity() + 1 : 0;
}

}  // namespace

CGA_ATOM_ATTRS::CGA_ATOM_ATTRS(const CGA_ATOM_ATTRS& other)
    : m_kinds(other.m_kinds), m_filter(other.m_filter), m_size(other.m_size), m_inline{} {
  if (capacity() > kInlineEntries) {
    const size_t slots = 3 * static_cast<size_t>(capacity());
    m_heap = new uint32_t[slots];
    std::memcpy(m_heap, other.m_heap, slots * sizeof(uint32_t));
  } else {
    std::memcpy(m_inline, other.m_inline, sizeof m_inline);
  }
  if (other.m_boxes) {
    // Boxes keep their positions, so the copied words index the copied boxes.
    m_boxes = std::make_unique<BOXES>();
    m_boxes->reserve(other.m_boxes->size());
    for (const auto& box : *other.m_boxes) m_boxes->push_back(std::make_unique<BOX>(*box));
  }
}

CGA_ATOM_ATTRS& CGA_ATOM_ATTRS::operator=(const CGA_ATOM_ATTRS& other) {
  if (this != &other) *this = CGA_ATOM_ATTRS(other);
  return *this;
}

CGA_ATOM_ATTRS::CGA_ATOM_ATTRS(CGA_ATOM_ATTRS&& other) noexcept
    : m_kinds(std::exchange(other.m_kinds, 0)),
      m_filter(std::exchange(other.m_filter, 0)),
      m_size(std::exchange(other.m_size, 0)),
      m_boxes(std::move(other.m_boxes)) {
  // The union's bytes carry either the inline entries or the heap pointer.
  std::memcpy(m_inline, other.m_inline, sizeof m_inline);
  std::memset(other.m_inline, 0, sizeof other.m_inline);
}

CGA_ATOM_ATTRS& CGA_ATOM_ATTRS::operator=(CGA_ATOM_ATTRS&& other) noexcept {
  if (this != &other) {
    release_heap();
    m_kinds = std::exchange(other.m_kinds, 0);
    m_filter = std::exchange(other.m_filter, 0);
    m_size = std::exchange(other.m_size, 0);
    std::memcpy(m_inline, other.m_inline, sizeof m_inline);
    std::memset(other.m_inline, 0, sizeof other.m_inline);
    m_boxes = std::move(other.m_boxes);
  }
  return *this;
}

CGA_ATOM_ATTRS::~CGA_ATOM_ATTRS() { release_heap(); }

void CGA_ATOM_ATTRS::release_heap() {
  if (capacity() > kInlineEntries) delete[] m_heap;
  std::memset(m_inline, 0, sizeof m_inline);
}

uint32_t CGA_ATOM_ATTRS::capacity_for(uint32_t size) {
  return size <= kInlineEntries ? kInlineEntries : size <= 4 ? size : std::bit_ceil(size);
}

uint64_t CGA_ATOM_ATTRS::word_at(uint32_t index) const {
  uint64_t word;
  std::memcpy(&word, block() + 2 * static_cast<size_t>(index), sizeof word);
  return word;
}

void CGA_ATOM_ATTRS::set_word_at(uint32_t index, uint64_t word) {
  std::memcpy(block() + 2 * static_cast<size_t>(index), &word, sizeof word);
}

uint32_t CGA_ATOM_ATTRS::lower_bound(uint32_t order) const {
  uint32_t low = 0;
  uint32_t high = m_size;
  while (low < high) {
    const uint32_t mid = low + (high - low) / 2;
    if (order_of_key(key_at(mid)) < order) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low;
}

int CGA_ATOM_ATTRS::find_index(CGA_KIND kind, int id) const {
  if (!cga_id_in_range(kind, id) || ((m_kinds >> kind) & 1u) == 0) return -1;
  const uint32_t order = order_of(kind, id);
  if ((m_filter & filter_bit(order)) == 0) return -1;
  const uint32_t index = lower_bound(order);
  return index < m_size && order_of_key(key_at(index)) == order ? static_cast<int>(index) : -1;
}

namespace {

// Copies the entries of a block of `from_capacity` into one of `to_capacity`, leaving out entry
// `skip` of the source (none when it is `size`) and a gap at entry `gap` of the target (none when it
// is past the entries copied).
void copy_entries(const uint32_t* from, uint32_t from_capacity, uint32_t* to, uint32_t to_capacity,
                  uint32_t size, uint32_t skip, uint32_t gap) {
  uint32_t out = 0;
  for (uint32_t in = 0; in < size; ++in) {
    if (in == skip) continue;
    if (out == gap) ++out;
    std::memcpy(to + 2 * out, from + 2 * in, 2 * sizeof(uint32_t));
    to[2 * to_capacity + out] = from[2 * from_capacity + in];
    ++out;
  }
}

}  // namespace

void CGA_ATOM_ATTRS::insert_at(uint32_t index, uint32_t key, uint64_t word) {
  const uint32_t old_capacity = capacity();
  const uint32_t new_capacity = capacity_for(m_size + 1);
  if (new_capacity != old_capacity) {
    // Growing always ends on the heap: the inline block is the smallest.
    auto* grown = new uint32_t[3 * static_cast<size_t>(new_capacity)];
    copy_entries(block(), old_capacity, grown, new_capacity, m_size, m_size, index);
    release_heap();
    m_heap = grown;
  } else {
    uint32_t* words = block();
    std::memmove(words + 2 * (index + 1), words + 2 * index, 2 * (m_size - index) * sizeof(uint32_t));
    uint32_t* keys = words + 2 * old_capacity;
    std::memmove(keys + index + 1, keys + index, (m_size - index) * sizeof(uint32_t));
  }
  ++m_size;
  block()[2 * capacity() + index] = key;
  set_word_at(index, word);
  m_kinds |= uint64_t{1} << kind_of_key(key);
  m_filter |= filter_bit(order_of_key(key));
}

void CGA_ATOM_ATTRS::remove_at(uint32_t index) {
  const CGA_KIND kind = kind_of_key(key_at(index));
  const uint32_t old_capacity = capacity();
  const uint32_t new_capacity = capacity_for(m_size - 1);
  if (new_capacity != old_capacity) {
    // Shrinking starts on the heap; the smaller block may be the inline one.
    uint32_t* old_block = m_heap;
    if (new_capacity <= kInlineEntries) {
      uint32_t entries[3 * kInlineEntries] = {};
      copy_entries(old_block, old_capacity, entries, new_capacity, m_size, index, m_size);
      delete[] old_block;
      std::memcpy(m_inline, entries, sizeof m_inline);
    } else {
      auto* shrunk = new uint32_t[3 * static_cast<size_t>(new_capacity)];
      copy_entries(old_block, old_capacity, shrunk, new_capacity, m_size, index, m_size);
      delete[] old_block;
      m_heap = shrunk;
    }
  } else {
    uint32_t* words = block();
    std::memmove(words + 2 * index, words + 2 * (index + 1), 2 * (m_size - index - 1) * sizeof(uint32_t));
    uint32_t* keys = words + 2 * old_capacity;
    std::memmove(keys + index, keys + index + 1, (m_size - index - 1) * sizeof(uint32_t));
  }
  --m_size;
  // Entries of one kind are adjacent: the kind is gone when neither neighbour has it.
  const bool kind_left = (index > 0 && kind_of_key(key_at(index - 1)) == kind) ||
                         (index < m_size && kind_of_key(key_at(index)) == kind);
  if (!kind_left) m_kinds &= ~(uint64_t{1} << kind);
  rebuild_filter();
}

void CGA_ATOM_ATTRS::rebuild_filter() {
  m_filter = 0;
  for (uint32_t i = 0; i < m_size; ++i) m_filter |= filter_bit(order_of_key(key_at(i)));
}

size_t CGA_ATOM_ATTRS::count(CGA_KIND kind) const {
  if (!cga_kind_is_valid(kind) || ((m_kinds >> kind) & 1u) == 0) return 0;
  return lower_bound(order_of(kind, 0) + (1u << (kKindShift - kIdShift))) - lower_bound(order_of(kind, 0));
}

bool CGA_ATOM_ATTRS::erase(CGA_KIND kind, int id) {
  const int index = find_index(kind, id);
  if (index < 0) return false;
  if (is_boxed(cga_value_class(kind))) {
    // Fill the freed box slot with the last box and point that box's entry at its new slot.
    BOXES& boxes = *m_boxes;
    const auto slot = static_cast<uint32_t>(word_at(static_cast<uint32_t>(index)));
    if (slot + 1 != boxes.size()) {
      boxes[slot] = std::move(boxes.back());
      const uint32_t moved = lower_bound(order_of_key(boxes[slot]->key));
      set_word_at(moved, slot);
    }
    boxes.pop_back();
    if (boxes.empty()) m_boxes.reset();
  }
  remove_at(static_cast<uint32_t>(index));
  return true;
}

void CGA_ATOM_ATTRS::clear() {
  *this = CGA_ATOM_ATTRS();
}

std::vector<int> CGA_ATOM_ATTRS::ids(CGA_KIND kind) const {
  std::vector<int> out;
  out.reserve(count(kind));
  for (int id = next_id(kind, -1); id >= 0; id = next_id(kind, id)) out.push_back(id);
  return out;
}

CGA_ATOM_ATTRS::ENTRY CGA_ATOM_ATTRS::entry_at(size_t index) const {
  const uint32_t key = key_at(static_cast<uint32_t>(index));
  return {kind_of_key(key), id_of_key(key)};
}

int CGA_ATOM_ATTRS::next_id(CGA_KIND kind, int after) const {
  if (!cga_kind_is_valid(kind) || ((m_kinds >> kind) & 1u) == 0 || after >= cga_kind_size(kind) - 1)
    return -1;
  const uint32_t index = lower_bound(order_of(kind, after < 0 ? 0 : after + 1));
  if (index >= m_size || kind_of_key(key_at(index)) != kind) return -1;
  return id_of_key(key_at(index));
}

bool CGA_ATOM_ATTRS::get_word(CGA_KIND kind, int id, uint64_t* out) const {
  if (cga_value_class(kind) != CGA_VALUE_CLASS::WORD) return false;
  const int index = find_index(kind, id);
  if (index < 0) return false;
  *out = word_at(static_cast<uint32_t>(index));
  return true;
}

bool CGA_ATOM_ATTRS::set_word(CGA_KIND kind, int id, uint64_t value) {
  if (cga_value_class(kind) != CGA_VALUE_CLASS::WORD || !cga_id_in_range(kind, id)) return false;
  const int index = find_index(kind, id);
  if (index >= 0) {
    set_word_at(static_cast<uint32_t>(index), value);
  } else {
    const uint32_t order = order_of(kind, id);
    insert_at(lower_bound(order), order << kIdShift, value);
  }
  return true;
}

bool CGA_ATOM_ATTRS::get_lutmask(int id, unsigned* inputs, uint64_t* mask) const {
  const int index = find_index(CGA_KIND_LUTMASK, id);
  if (index < 0) return false;
  *inputs = key_at(static_cast<uint32_t>(index)) & kExtraMask;
  *mask = word_at(static_cast<uint32_t>(index));
  return true;
}

bool CGA_ATOM_ATTRS::set_lutmask(int id, unsigned inputs, uint64_t mask) {
  if (!cga_id_in_range(CGA_KIND_LUTMASK, id) || inputs > kMaxLutmaskInputs) return false;
  const uint32_t order = order_of(CGA_KIND_LUTMASK, id);
  const uint32_t key = (order << kIdShift) | inputs;
  const int index = find_index(CGA_KIND_LUTMASK, id);
  if (index >= 0) {
    block()[2 * capacity() + static_cast<uint32_t>(index)] = key;
    set_word_at(static_cast<uint32_t>(index), mask);
  } else {
    insert_at(lower_bound(order), key, mask);
  }
  return true;
}

const CGA_ATOM_ATTRS::BOX* CGA_ATOM_ATTRS::find_box(CGA_KIND kind, int id) const {
  const int index = find_index(kind, id);
  if (index < 0) return nullptr;
  return (*m_boxes)[word_at(static_cast<uint32_t>(index))].get();
}

CGA_ATOM_ATTRS::BOX* CGA_ATOM_ATTRS::emplace_box(CGA_KIND kind, int id, VALUE&& empty) {
  if (!is_boxed(cga_value_class(kind)) || !cga_id_in_range(kind, id)) return nullptr;
  const int index = find_index(kind, id);
  if (index >= 0) return (*m_boxes)[word_at(static_cast<uint32_t>(index))].get();
  if (!m_boxes) m_boxes = std::make_unique<BOXES>();
  const uint32_t order = order_of(kind, id);
  const uint32_t key = order << kIdShift;
  m_boxes->push_back(std::make_unique<BOX>(BOX{key, std::move(empty)}));
  insert_at(lower_bound(order), key, m_boxes->size() - 1);
  return m_boxes->back().get();
}

size_t CGA_ATOM_ATTRS::heap_bytes() const {
  size_t bytes = capacity() > kInlineEntries ? 3 * sizeof(uint32_t) * static_cast<size_t>(capacity()) : 0;
  if (!m_boxes) return bytes;
  bytes += sizeof(BOXES) + m_boxes->capacity() * sizeof(std::unique_ptr<BOX>);
  for (const auto& box : *m_boxes) {
    bytes += sizeof(BOX);
    std::visit(
        [&bytes](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, std::string>) {
            bytes += string_bytes(value);
          } else if constexpr (std::is_same_v<T, CGA_BITS>) {
            bytes += bits_bytes(value);
          } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
            bytes += value.capacity() * sizeof(std::string);
            for (const auto& text : value) bytes += string_bytes(text);
          } else if constexpr (std::is_same_v<T, std::vector<CGA_BITS>>) {
            bytes += value.capacity() * sizeof(CGA_BITS);
            for (const auto& bits : value) bytes += bits_bytes(bits);
          } else if constexpr (std::is_same_v<T, std::vector<std::vector<int>>>) {
            bytes += value.capacity() * sizeof(std::vector<int>);
            for (const auto& row : value) bytes += row.capacity() * sizeof(int);
          } else if constexpr (!std::is_same_v<T, BIG_TIME>) {
            bytes += value.capacity() * sizeof(typename T::value_type);
          }
        },
        box->value);
  }
  return bytes;
}

}  // namespace platform
