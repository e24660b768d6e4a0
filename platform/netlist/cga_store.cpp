// The compact per-atom attribute store: sorted entries of a key and a word, boxes for the rest.
#include "platform/netlist/cga_store.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

namespace platform {
namespace {

// Key: kind in bits 26..31, id in bits 10..25, a small extra value (the LUT-mask input count) in
// bits 0..9. Entries sort by key >> kIdShift, the "order" (kind, id).
constexpr unsigned kIdShift = 10;
constexpr unsigned kKindShift = 26;
// Ten bits, so the extra value can reach 1023; a larger one would spill into the id bits and break
// the sort order.
constexpr uint32_t kExtraMask = (1u << kIdShift) - 1;
static_assert(CGA_KIND_COUNT <= 64, "kinds fit the key and the kind mask");

// The id field is 16 bits wide, so a kind may have at most 65536 ids. Checking this at compile
// time means order_of can join kind and id without masking.
constexpr bool kind_sizes_fit_the_key() {
  for (int size : k_cga_kind_sizes) {
    if (size > (1 << (kKindShift - kIdShift))) return false;
  }
  return true;
}
static_assert(kind_sizes_fit_the_key(), "every id fits the key's id field");

// Kind 2, id 5 gives (2 << 16) | 5 = 131077; shifted left by kIdShift it becomes the key
// 134222848. The id must already be in range, since a negative or too large one would overwrite
// the kind bits.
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

// The product wraps at 32 bits and its top five bits pick one of 32 filter bits. Different orders
// can share a bit, so a set bit still needs the search to confirm the entry.
constexpr uint32_t filter_bit(uint32_t order) {
  return 1u << ((order * 0x9E3779B1u) >> 27);
}

// Boxed values live in a BOX on the heap, and the entry's word then holds the box's slot number
// instead of the value.
bool is_boxed(CGA_VALUE_CLASS value_class) {
  return value_class != CGA_VALUE_CLASS::NONE && value_class != CGA_VALUE_CLASS::WORD &&
         value_class != CGA_VALUE_CLASS::LUTMASK;
}

size_t bits_bytes(const CGA_BITS& bits) {
  return (bits.capacity() + 7) / 8;
}
// Compares with the capacity of an empty string to tell whether the text has its own allocation;
// the added byte is the terminator.
size_t string_bytes(const std::string& text) {
  // Short texts live inside the string object.
  return text.capacity() > std::string().capacity() ? text.capacity() + 1 : 0;
}

}  // namespace

// The heap form: this header, then `capacity` words, then `capacity` keys, in one block.
struct CGA_ATOM_ATTRS::SPILL {
  uint64_t kinds = 0;   // bit k: the store has a value of kind k
  uint32_t filter = 0;  // one bit per set (kind, id), hashed: a clear bit proves absence
  uint32_t size = 0;
  uint32_t capacity = 0;
  std::unique_ptr<BOXES> boxes;  // only while a boxed value is set

  // The words start right behind the header, and the keys start after all `capacity` words, not
  // after `size` of them. Changing `capacity` in place would therefore move the keys; a resize has
  // to go through moved_to.
  uint64_t* words() { return reinterpret_cast<uint64_t*>(this + 1); }
  const uint64_t* words() const { return reinterpret_cast<const uint64_t*>(this + 1); }
  uint32_t* keys() { return reinterpret_cast<uint32_t*>(words() + capacity); }
  const uint32_t* keys() const { return reinterpret_cast<const uint32_t*>(words() + capacity); }

  static size_t bytes_for(uint32_t capacity) {
    static_assert(sizeof(SPILL) % alignof(uint64_t) == 0, "the words follow the header aligned");
    return sizeof(SPILL) + static_cast<size_t>(capacity) * (sizeof(uint64_t) + sizeof(uint32_t));
  }
  // Powers of two with a floor of 2: sizes 1 and 2 give 2, 3 gives 4, 5 gives 8. Both growing and
  // shrinking use this, so capacity always follows from size.
  static uint32_t capacity_for(uint32_t size) { return size <= 2 ? 2 : std::bit_ceil(size); }
  // Placement new sets up just the header; words and keys stay uninitialised until entries are
  // written, so nothing may read beyond `size`. Such a block must be freed with destroy, which
  // pairs the explicit destructor with the raw operator delete.
  static SPILL* make(uint32_t capacity) {
    auto* spill = new (::operator new(bytes_for(capacity))) SPILL();
    spill->capacity = capacity;
    return spill;
  }
  static void destroy(SPILL* spill) {
    spill->~SPILL();
    ::operator delete(spill);
  }
  // A block of `capacity` with this one's entries, a gap left at entry `gap` (none when it is past
  // the entries); the kinds, filter and boxes move over, and this block is freed.
  SPILL* moved_to(uint32_t new_capacity, uint32_t gap) {
    SPILL* to = make(new_capacity);
    to->kinds = kinds;
    to->filter = filter;
    to->size = size;
    to->boxes = std::move(boxes);
    // With 4 entries and a gap at 1, entry 0 keeps its place and entries 1 to 3 land at 2 to 4.
    // The size stays 4, so the caller fills the gap and counts it.
    const uint32_t before = std::min(gap, size);
    std::memcpy(to->words(), words(), before * sizeof(uint64_t));
    std::memcpy(to->keys(), keys(), before * sizeof(uint32_t));
    std::memcpy(to->words() + before + (gap < size ? 1 : 0), words() + before, (size - before) * sizeof(uint64_t));
    std::memcpy(to->keys() + before + (gap < size ? 1 : 0), keys() + before, (size - before) * sizeof(uint32_t));
    destroy(this);
    return to;
  }
};

// For a spilled store the copied m_word is only the other's block pointer, so it has to be
// replaced by a block of this store's own.
CGA_ATOM_ATTRS::CGA_ATOM_ATTRS(const CGA_ATOM_ATTRS& other) : m_word(other.m_word), m_key(other.m_key), m_form(other.m_form) {
  if (m_form != FORM::SPILLED) return;
  const SPILL& from = *other.m_spill;
  m_spill = SPILL::make(from.capacity);
  m_spill->kinds = from.kinds;
  m_spill->filter = from.filter;
  m_spill->size = from.size;
  // Copies words and keys in one go, which works because both blocks have the same capacity and
  // hence the same layout.
  std::memcpy(m_spill->words(), from.words(), SPILL::bytes_for(from.capacity) - sizeof(SPILL));
  if (from.boxes) {
    // Boxes keep their positions, so the copied words index the copied boxes.
    m_spill->boxes = std::make_unique<BOXES>();
    m_spill->boxes->reserve(from.boxes->size());
    for (const auto& box : *from.boxes) m_spill->boxes->push_back(std::make_unique<BOX>(*box));
  }
}

CGA_ATOM_ATTRS& CGA_ATOM_ATTRS::operator=(const CGA_ATOM_ATTRS& other) {
  // The copy is complete before the move assignment releases the old contents, so a failed
  // allocation leaves this store as it was.
  if (this != &other) *this = CGA_ATOM_ATTRS(other);
  return *this;
}

// m_word shares its bytes with the block pointer, so exchanging it hands over the heap block as
// well. The source ends EMPTY, which keeps the block with a single owner.
CGA_ATOM_ATTRS::CGA_ATOM_ATTRS(CGA_ATOM_ATTRS&& other) noexcept
    : m_word(std::exchange(other.m_word, 0)),
      m_key(std::exchange(other.m_key, 0)),
      m_form(std::exchange(other.m_form, FORM::EMPTY)) {}

CGA_ATOM_ATTRS& CGA_ATOM_ATTRS::operator=(CGA_ATOM_ATTRS&& other) noexcept {
  if (this != &other) {
    release();
    m_word = std::exchange(other.m_word, 0);  // the union's bytes: the word or the heap block
    m_key = std::exchange(other.m_key, 0);
    m_form = std::exchange(other.m_form, FORM::EMPTY);
  }
  return *this;
}

// Leaves a valid empty store, so it can be filled again or released twice. The boxes go with the
// block's header.
void CGA_ATOM_ATTRS::release() {
  if (m_form == FORM::SPILLED) SPILL::destroy(m_spill);
  m_word = 0;
  m_key = 0;
  m_form = FORM::EMPTY;
}

size_t CGA_ATOM_ATTRS::size() const {
  switch (m_form) {
    case FORM::EMPTY:
      return 0;
    case FORM::ONE:
      return 1;
    case FORM::SPILLED:
      break;
  }
  return m_spill->size;
}

uint32_t CGA_ATOM_ATTRS::key_at(uint32_t index) const {
  return m_form == FORM::SPILLED ? m_spill->keys()[index] : m_key;
}

uint64_t CGA_ATOM_ATTRS::word_at(uint32_t index) const {
  return m_form == FORM::SPILLED ? m_spill->words()[index] : m_word;
}

// Overwrites an entry in place without touching kinds or filter, so the new key must have the same
// kind and id as the old one; only the extra bits may differ.
void CGA_ATOM_ATTRS::set_entry(uint32_t index, uint32_t key, uint64_t word) {
  if (m_form == FORM::SPILLED) {
    m_spill->keys()[index] = key;
    m_spill->words()[index] = word;
  } else {
    m_key = key;
    m_word = word;
  }
}

namespace {
// The first of `n` sorted keys whose order is not below `order`. Over the raw array: the members
// that read one key are exported, so every step would be an out-of-line call.
uint32_t lower_bound_of(const uint32_t* keys, uint32_t n, uint32_t order) {
  uint32_t low = 0;
  uint32_t high = n;
  while (low < high) {
    const uint32_t mid = low + (high - low) / 2;
    if (order_of_key(keys[mid]) < order) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low;
}
}  // namespace

// Gives the insert position that keeps entries sorted, which equals the size when every entry is
// below `order`. It works in each form, so callers need not tell them apart.
uint32_t CGA_ATOM_ATTRS::lower_bound(uint32_t order) const {
  switch (m_form) {
    case FORM::EMPTY:
      return 0;
    case FORM::ONE:
      return order_of_key(m_key) < order ? 1 : 0;
    case FORM::SPILLED:
      break;
  }
  return lower_bound_of(m_spill->keys(), m_spill->size, order);
}

int CGA_ATOM_ATTRS::find_index(CGA_KIND kind, int id) const {
  if (m_form == FORM::EMPTY || !cga_id_in_range(kind, id)) return -1;
  const uint32_t order = order_of(kind, id);
  if (m_form == FORM::ONE) return order_of_key(m_key) == order ? 0 : -1;
  // Two cheap tests rule out most absent attributes before the binary search. They may let an
  // absent id through, but they never reject one that is set.
  if (((m_spill->kinds >> kind) & 1u) == 0 || (m_spill->filter & filter_bit(order)) == 0) return -1;
  const uint32_t* keys = m_spill->keys();
  const uint32_t index = lower_bound_of(keys, m_spill->size, order);
  return index < m_spill->size && order_of_key(keys[index]) == order ? static_cast<int>(index) : -1;
}

// Expects `index` from lower_bound and a (kind, id) not yet in the store; otherwise the order
// breaks or a duplicate appears. The store goes from EMPTY to ONE to SPILLED as entries arrive.
void CGA_ATOM_ATTRS::insert_at(uint32_t index, uint32_t key, uint64_t word) {
  // The inside form has no place for boxes, so even a first entry goes to the heap when its kind
  // is boxed.
  if (m_form == FORM::EMPTY && !is_boxed(cga_value_class(kind_of_key(key)))) {
    m_form = FORM::ONE;
    m_key = key;
    m_word = word;
    return;
  }
  if (m_form != FORM::SPILLED) {
    // The inside entry, if any, becomes the heap block's first.
    SPILL* spill = SPILL::make(SPILL::capacity_for(static_cast<uint32_t>(size()) + 1));
    if (m_form == FORM::ONE) {
      spill->size = 1;
      // m_word must be saved before m_spill is assigned below, because the two share storage.
      spill->words()[0] = m_word;
      spill->keys()[0] = m_key;
      spill->kinds = uint64_t{1} << kind_of_key(m_key);
      spill->filter = filter_bit(order_of_key(m_key));
    }
    m_spill = spill;
    m_key = 0;
    m_form = FORM::SPILLED;
  }
  SPILL* spill = m_spill;
  if (spill->size == spill->capacity) {
    // Growing opens the gap during the copy, so the tail is moved once. With 4 entries in a full
    // block of 4, the new capacity is 8.
    spill = m_spill = spill->moved_to(SPILL::capacity_for(spill->size + 1), index);
  } else {
    std::memmove(spill->words() + index + 1, spill->words() + index, (spill->size - index) * sizeof(uint64_t));
    std::memmove(spill->keys() + index + 1, spill->keys() + index, (spill->size - index) * sizeof(uint32_t));
  }
  ++spill->size;
  spill->keys()[index] = key;
  spill->words()[index] = word;
  spill->kinds |= uint64_t{1} << kind_of_key(key);
  spill->filter |= filter_bit(order_of_key(key));
}

// For a boxed entry, erase has already dropped its box; this removes only the key and word and
// then picks the smallest form that still fits.
void CGA_ATOM_ATTRS::remove_at(uint32_t index) {
  if (m_form == FORM::ONE) {
    release();
    return;
  }
  SPILL* spill = m_spill;
  // Read before the keys shift, since afterwards this index holds the next entry or lies past the
  // end.
  const CGA_KIND kind = kind_of_key(spill->keys()[index]);
  std::memmove(spill->words() + index, spill->words() + index + 1, (spill->size - index - 1) * sizeof(uint64_t));
  std::memmove(spill->keys() + index, spill->keys() + index + 1, (spill->size - index - 1) * sizeof(uint32_t));
  --spill->size;
  if (spill->size == 0) {
    release();
    return;
  }
  // While a box remains the last entry's word is a slot number, so the heap form has to stay.
  if (spill->size == 1 && !spill->boxes) {
    // One word entry left: back inside.
    const uint32_t key = spill->keys()[0];
    // Key and word are copied out first because destroy frees the block they are in.
    const uint64_t word = spill->words()[0];
    SPILL::destroy(spill);
    m_form = FORM::ONE;
    m_key = key;
    m_word = word;
    return;
  }
  // Entries of one kind are adjacent: the kind is gone when neither neighbour has it.
  const uint32_t* keys = spill->keys();
  const bool kind_left = (index > 0 && kind_of_key(keys[index - 1]) == kind) ||
                         (index < spill->size && kind_of_key(keys[index]) == kind);
  if (!kind_left) spill->kinds &= ~(uint64_t{1} << kind);
  // Several entries may share a filter bit, so clearing the removed one's bit could hide another
  // that is still set. The filter is rebuilt from the remaining keys instead.
  spill->filter = 0;
  for (uint32_t i = 0; i < spill->size; ++i) spill->filter |= filter_bit(order_of_key(keys[i]));
  // Dropping from 5 to 4 entries shrinks a block of 8 to 4. Passing the size as the gap means none
  // is left.
  if (SPILL::capacity_for(spill->size) < spill->capacity) {
    m_spill = spill->moved_to(SPILL::capacity_for(spill->size), spill->size);
  }
}

size_t CGA_ATOM_ATTRS::count(CGA_KIND kind) const {
  if (m_form == FORM::EMPTY || !cga_kind_is_valid(kind)) return 0;
  if (m_form == FORM::ONE) return kind_of_key(m_key) == kind ? 1 : 0;
  if (((m_spill->kinds >> kind) & 1u) == 0) return 0;
  // All ids of a kind fill one range of 65536 orders, so the difference of the two bounds is the
  // count. For kind 2 the range runs from 131072 up to, but not including, 196608.
  return lower_bound(order_of(kind, 0) + (1u << (kKindShift - kIdShift))) - lower_bound(order_of(kind, 0));
}

// The box is removed before the entry: remove_at may free the block or move it, and it relies on
// the boxes pointer being null once no boxed value is left.
bool CGA_ATOM_ATTRS::erase(CGA_KIND kind, int id) {
  const int index = find_index(kind, id);
  if (index < 0) return false;
  if (is_boxed(cga_value_class(kind))) {
    // Fill the freed box slot with the last box and point that box's entry at its new slot.
    BOXES& boxes = *m_spill->boxes;
    const auto slot = static_cast<uint32_t>(word_at(static_cast<uint32_t>(index)));
    if (slot + 1 != boxes.size()) {
      boxes[slot] = std::move(boxes.back());
      // The moved box's own key finds its entry, and the search is valid because no entry has been
      // removed yet. With 3 boxes and slot 0 erased, box 2 moves to slot 0 and its entry's word
      // becomes 0.
      const uint32_t moved = lower_bound(order_of_key(boxes[slot]->key));
      m_spill->words()[moved] = slot;
    }
    boxes.pop_back();
    if (boxes.empty()) m_spill->boxes.reset();
  }
  remove_at(static_cast<uint32_t>(index));
  return true;
}

std::vector<int> CGA_ATOM_ATTRS::ids(CGA_KIND kind) const {
  std::vector<int> out;
  out.reserve(count(kind));
  for (int id = next_id(kind, -1); id >= 0; id = next_id(kind, id)) out.push_back(id);
  return out;
}

// Any negative `after` starts from id 0, and -1 means there is no further id. Each call searches
// afresh, so it holds no position that a change to the store could invalidate.
int CGA_ATOM_ATTRS::next_id(CGA_KIND kind, int after) const {
  // Stopping at the kind's last id also keeps `after + 1` from overflowing.
  if (m_form == FORM::EMPTY || !cga_kind_is_valid(kind) || after >= cga_kind_size(kind) - 1) return -1;
  if (m_form == FORM::ONE ? kind_of_key(m_key) != kind : ((m_spill->kinds >> kind) & 1u) == 0) return -1;
  const uint32_t index = lower_bound(order_of(kind, after < 0 ? 0 : after + 1));
  // The search may land on the first entry of a later kind, which counts as the end.
  if (index >= size() || kind_of_key(key_at(index)) != kind) return -1;
  return id_of_key(key_at(index));
}

bool CGA_ATOM_ATTRS::get_word(CGA_KIND kind, int id, uint64_t* out) const {
  if (cga_value_class(kind) != CGA_VALUE_CLASS::WORD) return false;
  const int index = find_index(kind, id);
  if (index < 0) return false;
  *out = m_form == FORM::SPILLED ? m_spill->words()[index] : m_word;
  return true;
}

// Setting an existing id replaces its word in place; a new one is inserted at its sorted position.
// Kinds of another value class and ids out of range are refused before anything changes.
bool CGA_ATOM_ATTRS::set_word(CGA_KIND kind, int id, uint64_t value) {
  if (cga_value_class(kind) != CGA_VALUE_CLASS::WORD || !cga_id_in_range(kind, id)) return false;
  const uint32_t order = order_of(kind, id);
  const int index = find_index(kind, id);
  if (index >= 0) {
    set_entry(static_cast<uint32_t>(index), order << kIdShift, value);
  } else {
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
  // The input count sits below the order bits, so it affects neither sorting nor the filter, and a
  // mask can be replaced with a different count in place.
  const uint32_t key = (order << kIdShift) | inputs;
  const int index = find_index(CGA_KIND_LUTMASK, id);
  if (index >= 0) {
    set_entry(static_cast<uint32_t>(index), key, mask);
  } else {
    insert_at(lower_bound(order), key, mask);
  }
  return true;
}

// Reads the entry's word as a box slot, so it is meaningful only for boxed kinds. The box is held
// by pointer, so it keeps its address when the box list grows or erase reorders the slots.
const CGA_ATOM_ATTRS::BOX* CGA_ATOM_ATTRS::find_box(CGA_KIND kind, int id) const {
  const int index = find_index(kind, id);
  if (index < 0) return nullptr;
  return (*m_spill->boxes)[word_at(static_cast<uint32_t>(index))].get();
}

// Returns the existing box unchanged when the id is set, and `empty` is then not used. Null means
// the kind is not boxed or the id is out of range.
CGA_ATOM_ATTRS::BOX* CGA_ATOM_ATTRS::emplace_box(CGA_KIND kind, int id, VALUE&& empty) {
  if (!is_boxed(cga_value_class(kind)) || !cga_id_in_range(kind, id)) return nullptr;
  const int index = find_index(kind, id);
  if (index >= 0) return (*m_spill->boxes)[word_at(static_cast<uint32_t>(index))].get();
  const uint32_t order = order_of(kind, id);
  const uint32_t key = order << kIdShift;
  auto box = std::make_unique<BOX>(BOX{key, std::move(empty)});
  // A boxed entry always puts the store in its heap form.
  const uint32_t at = lower_bound(order);
  // The word is a placeholder until the box has its slot. The index `at` remains right after a
  // reallocation, but the words pointer may not, so it is fetched again from m_spill below.
  insert_at(at, key, 0);
  if (!m_spill->boxes) m_spill->boxes = std::make_unique<BOXES>();
  m_spill->boxes->push_back(std::move(box));
  m_spill->words()[at] = m_spill->boxes->size() - 1;
  return m_spill->boxes->back().get();
}

CGA_KIND CGA_ATOM_ATTRS::ENTRY::kind() const { return kind_of_key(m_attrs->key_at(m_index)); }
int CGA_ATOM_ATTRS::ENTRY::id() const { return id_of_key(m_attrs->key_at(m_index)); }

uint64_t CGA_ATOM_ATTRS::ENTRY::word() const {
  // A boxed entry's word is an internal slot number that erase may change, so 0 is given instead.
  return is_boxed(value_class()) ? 0 : m_attrs->word_at(m_index);
}

unsigned CGA_ATOM_ATTRS::ENTRY::lutmask_inputs() const {
  return value_class() == CGA_VALUE_CLASS::LUTMASK ? m_attrs->key_at(m_index) & kExtraMask : 0u;
}

// Counts capacities rather than sizes, since reserved space is allocated too. The store object
// itself is left out, so the EMPTY and ONE forms give 0.
size_t CGA_ATOM_ATTRS::heap_bytes() const {
  if (m_form != FORM::SPILLED) return 0;
  size_t bytes = SPILL::bytes_for(m_spill->capacity);
  if (!m_spill->boxes) return bytes;
  bytes += sizeof(BOXES) + m_spill->boxes->capacity() * sizeof(std::unique_ptr<BOX>);
  for (const auto& box : *m_spill->boxes) {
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
