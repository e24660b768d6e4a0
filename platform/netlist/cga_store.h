// The typed attribute values of one atom (platform::CGA_ATOM_ATTRS): a sparse, compact store keyed
// by attribute kind and id. CGA_INTERFACE is its public face; this class knows no atom types.
#pragma once

// Overview
//   An atom has few of the ~92,000 attribute ids there are, so the store keeps only the ids that
//   are set, as one array of entries sorted by (kind, id). An entry is a 32-bit key and a 64-bit
//   word: word kinds (bool, int, uint, qword, enum, name id, pointer) and LUT masks keep their value
//   in the word (the mask's input count rides in the key's spare bits); the other kinds (time, text,
//   bit vectors and the vector kinds) keep theirs in a box that the store owns, and the word
//   indexes the box.
//       platform::CGA_ATOM_ATTRS attrs;
//       attrs.set_word(platform::CGA_KIND_BOOL, CGA_BOOL_IS_LATCH, 1);
//       *attrs.emplace<std::string>(platform::CGA_KIND_STRING, CGA_STRING_LATCH_TAIL_PORT) = "DATAA";
//       for (int id : attrs.ids(platform::CGA_KIND_BOOL)) ...   // increasing id order
//
// Cost
//   sizeof is 48 bytes; an entry takes 12 bytes. Up to two entries (a LUT mask and a flag, say)
//   live inside the object, so the store of a common atom allocates nothing; beyond that the entry
//   array is on the heap, sized exactly up to four entries, then to powers of two. An atom's store
//   itself lives in its netlist's arena. A lookup of a kind the atom has no value of is one mask test; a
//   lookup of an id that is not set usually ends at a 32-bit filter, else after a binary search of
//   the atom's entries. Nothing here allocates on a read.
//
// Invariants
//   - Keys are unique and sorted by (kind, id); every id lies in its kind's range (cga_kind_size).
//   - A kind's value class (cga_value_class) fixes how its values are held: a WORD kind never has a
//     box, a boxed kind always has exactly one box holding the alternative of its class.
//   - Reads are const and safe from many threads; writes need the caller's exclusive access.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/base/big_time.h"
#include "platform/catalog/cga_data_ids.h"

namespace platform {

// A bit vector value (bit vectors, flag sets): element i is bit i.
using CGA_BITS = std::vector<bool>;

// The value type a boxed value class holds; void for the classes kept in the entry word.
template <CGA_VALUE_CLASS C>
struct CGA_BOXED_TYPE {
  using type = void;
};
template <>
struct CGA_BOXED_TYPE<CGA_VALUE_CLASS::TIME> {
  using type = BIG_TIME;
};
template <>
struct CGA_BOXED_TYPE<CGA_VALUE_CLASS::STRING> {
  using type = std::string;
};
template <>
struct CGA_BOXED_TYPE<CGA_VALUE_CLASS::BITS> {
  using type = CGA_BITS;
};
template <>
struct CGA_BOXED_TYPE<CGA_VALUE_CLASS::INT_VEC> {
  using type = std::vector<int>;
};
template <>
struct CGA_BOXED_TYPE<CGA_VALUE_CLASS::UINT_VEC> {
  using type = std::vector<unsigned>;
};
template <>
struct CGA_BOXED_TYPE<CGA_VALUE_CLASS::STRING_VEC> {
  using type = std::vector<std::string>;
};
template <>
struct CGA_BOXED_TYPE<CGA_VALUE_CLASS::BITS_VEC> {
  using type = std::vector<CGA_BITS>;
};
template <>
struct CGA_BOXED_TYPE<CGA_VALUE_CLASS::INT_2D> {
  using type = std::vector<std::vector<int>>;
};

class CGA_ATOM_ATTRS {
 public:
  // The largest LUT-mask input count the store can hold (the key's spare bits).
  static constexpr unsigned kMaxLutmaskInputs = 1023;

  CGA_ATOM_ATTRS() : m_inline{} {}
  CGA_ATOM_ATTRS(const CGA_ATOM_ATTRS& other);
  CGA_ATOM_ATTRS& operator=(const CGA_ATOM_ATTRS& other);
  CGA_ATOM_ATTRS(CGA_ATOM_ATTRS&& other) noexcept;
  CGA_ATOM_ATTRS& operator=(CGA_ATOM_ATTRS&& other) noexcept;
  ~CGA_ATOM_ATTRS();

  bool empty() const { return m_size == 0; }
  // Set ids over all kinds, and of one kind.
  size_t size() const { return m_size; }
  size_t count(CGA_KIND kind) const;

  bool contains(CGA_KIND kind, int id) const { return find_index(kind, id) >= 0; }
  // Removes the value; false when it was not set (or the kind or id is invalid).
  bool erase(CGA_KIND kind, int id);
  void clear();

  // The set ids of a kind in increasing order.
  std::vector<int> ids(CGA_KIND kind) const;
  // The smallest set id of the kind above `after` (pass -1 to start); -1 when there is none.
  int next_id(CGA_KIND kind, int after) const;
  // The set values one by one in (kind, id) order, index below size(): a reader of every value
  // passes over them without a lookup per kind.
  struct ENTRY {
    CGA_KIND kind;
    int id;
  };
  ENTRY entry_at(size_t index) const;

  // Word kinds. False (out untouched) when not set; a setter refuses (false) a kind of another
  // class or an id outside the kind's range.
  bool get_word(CGA_KIND kind, int id, uint64_t* out) const;
  bool set_word(CGA_KIND kind, int id, uint64_t value);

  // LUT masks: the input count and the truth table.
  bool get_lutmask(int id, unsigned* inputs, uint64_t* mask) const;
  bool set_lutmask(int id, unsigned inputs, uint64_t mask);

  // Boxed kinds: T must be the CGA_BOXED_TYPE of the kind's class, else these give null. find gives
  // the value or null when not set; emplace gives the value, made empty first when not set.
  template <class T>
  const T* find(CGA_KIND kind, int id) const;
  template <class T>
  T* find(CGA_KIND kind, int id) {
    return const_cast<T*>(static_cast<const CGA_ATOM_ATTRS*>(this)->find<T>(kind, id));
  }
  template <class T>
  T* emplace(CGA_KIND kind, int id);

  // Bytes the store holds on the heap (entries, boxes and their contents), allocator overhead aside.
  size_t heap_bytes() const;

 private:
  using VALUE = std::variant<BIG_TIME, std::string, CGA_BITS, std::vector<int>, std::vector<unsigned>,
                             std::vector<std::string>, std::vector<CGA_BITS>, std::vector<std::vector<int>>>;
  struct BOX {
    uint32_t key;  // the entry that owns the box, to find it again when boxes move
    VALUE value;
  };
  using BOXES = std::vector<std::unique_ptr<BOX>>;

  template <class T>
  static constexpr bool carries(CGA_VALUE_CLASS value_class);

  // Entry index of (kind, id), -1 when not set or invalid.
  int find_index(CGA_KIND kind, int id) const;
  const BOX* find_box(CGA_KIND kind, int id) const;
  // The box of (kind, id), made with `empty` as its value when not set; null for an invalid id.
  BOX* emplace_box(CGA_KIND kind, int id, VALUE&& empty);

  static constexpr uint32_t kInlineEntries = 2;
  uint32_t* block() { return capacity() <= kInlineEntries ? m_inline : m_heap; }
  const uint32_t* block() const { return capacity() <= kInlineEntries ? m_inline : m_heap; }
  void release_heap();
  uint32_t key_at(uint32_t index) const { return block()[2 * capacity() + index]; }
  uint64_t word_at(uint32_t index) const;
  void set_word_at(uint32_t index, uint64_t word);
  uint32_t capacity() const { return capacity_for(m_size); }
  static uint32_t capacity_for(uint32_t size);
  // First entry whose order (kind, id) is not below `order`.
  uint32_t lower_bound(uint32_t order) const;
  void insert_at(uint32_t index, uint32_t key, uint64_t word);
  void remove_at(uint32_t index);
  void rebuild_filter();

  uint64_t m_kinds = 0;   // bit k: the store has a value of kind k
  uint32_t m_filter = 0;  // one bit per set (kind, id), hashed: a clear bit proves absence
  uint32_t m_size = 0;
  // capacity() words of 64 bits as pairs, then capacity() keys: inside the object up to
  // kInlineEntries, else on the heap.
  union {
    uint32_t* m_heap;
    uint32_t m_inline[3 * kInlineEntries];
  };
  std::unique_ptr<BOXES> m_boxes;  // only while a boxed value is set
};

template <class T>
constexpr bool CGA_ATOM_ATTRS::carries(CGA_VALUE_CLASS value_class) {
  switch (value_class) {
    case CGA_VALUE_CLASS::TIME:
      return std::is_same_v<T, CGA_BOXED_TYPE<CGA_VALUE_CLASS::TIME>::type>;
    case CGA_VALUE_CLASS::STRING:
      return std::is_same_v<T, CGA_BOXED_TYPE<CGA_VALUE_CLASS::STRING>::type>;
    case CGA_VALUE_CLASS::BITS:
      return std::is_same_v<T, CGA_BOXED_TYPE<CGA_VALUE_CLASS::BITS>::type>;
    case CGA_VALUE_CLASS::INT_VEC:
      return std::is_same_v<T, CGA_BOXED_TYPE<CGA_VALUE_CLASS::INT_VEC>::type>;
    case CGA_VALUE_CLASS::UINT_VEC:
      return std::is_same_v<T, CGA_BOXED_TYPE<CGA_VALUE_CLASS::UINT_VEC>::type>;
    case CGA_VALUE_CLASS::STRING_VEC:
      return std::is_same_v<T, CGA_BOXED_TYPE<CGA_VALUE_CLASS::STRING_VEC>::type>;
    case CGA_VALUE_CLASS::BITS_VEC:
      return std::is_same_v<T, CGA_BOXED_TYPE<CGA_VALUE_CLASS::BITS_VEC>::type>;
    case CGA_VALUE_CLASS::INT_2D:
      return std::is_same_v<T, CGA_BOXED_TYPE<CGA_VALUE_CLASS::INT_2D>::type>;
    default:
      return false;
  }
}

template <class T>
const T* CGA_ATOM_ATTRS::find(CGA_KIND kind, int id) const {
  if (!carries<T>(cga_value_class(kind))) return nullptr;
  const BOX* box = find_box(kind, id);
  return box == nullptr ? nullptr : std::get_if<T>(&box->value);
}

template <class T>
T* CGA_ATOM_ATTRS::emplace(CGA_KIND kind, int id) {
  if (!carries<T>(cga_value_class(kind))) return nullptr;
  BOX* box = emplace_box(kind, id, VALUE(std::in_place_type<T>));
  return box == nullptr ? nullptr : std::get_if<T>(&box->value);
}

}  // namespace platform
