// The typed attribute values of one atom (platform::CGA_ATOM_ATTRS): a sparse, compact store keyed
// by attribute kind and id. CGA_INTERFACE is its public face; this class knows no atom types.
#pragma once

// Overview
//   An atom has few of the ~92,000 attribute ids there are, so the store keeps only the ids that
//   are set, sorted by (kind, id). An entry is a 32-bit key and a 64-bit word: word kinds (bool,
//   int, uint, qword, enum, name id, pointer) and LUT masks keep their value in the word (the mask's
//   input count rides in the key's spare bits); the other kinds (time, text, bit vectors and the
//   vector kinds) keep theirs in a box that the store owns, and the word indexes the box.
//       platform::CGA_ATOM_ATTRS attrs;
//       attrs.set_word(platform::CGA_KIND_BOOL, CGA_BOOL_IS_LATCH, 1);
//       *attrs.emplace<std::string>(platform::CGA_KIND_STRING, CGA_STRING_LATCH_TAIL_PORT) = "DATAA";
//       for (int id : attrs.ids(platform::CGA_KIND_BOOL)) ...   // increasing id order
//       for (const auto& entry : attrs) ...                      // every value, in (kind, id) order
//
// Cost
//   sizeof is 16 bytes, and the store lives inside its atom. One word or LUT-mask entry (a LUT
//   atom's mask) lives inside the object and allocates nothing. Two entries or more, or any boxed
//   value, go to one heap block (a small header, then the words and the keys), sized to a power of
//   two of at least two entries; erasing back down to one word entry returns to the inside form.
//   A lookup in the inside form is one key compare; in the heap form, a kind the atom has no value
//   of is one mask test, an id that is not set usually ends at a 32-bit filter, else after a
//   binary search. Nothing here allocates on a read.
//
// Invariants
//   - Keys are unique and sorted by (kind, id); every id lies in its kind's range (cga_kind_size).
//   - A kind's value class (cga_value_class) fixes how its values are held: a WORD kind never has a
//     box, a boxed kind always has exactly one box holding the alternative of its class.
//   - The inside form holds exactly one entry, of a word or LUT-mask kind; the heap form holds any
//     number (at least one while it lives).
//   - Reads are const and safe from many threads; writes need the caller's exclusive access.

#include <cstddef>
#include <cstdint>
#include <iterator>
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
  struct SPILL;

 public:
  // The largest LUT-mask input count the store can hold (the key's spare bits).
  static constexpr unsigned kMaxLutmaskInputs = 1023;

  CGA_ATOM_ATTRS() = default;
  CGA_ATOM_ATTRS(const CGA_ATOM_ATTRS& other);
  CGA_ATOM_ATTRS& operator=(const CGA_ATOM_ATTRS& other);
  CGA_ATOM_ATTRS(CGA_ATOM_ATTRS&& other) noexcept;
  CGA_ATOM_ATTRS& operator=(CGA_ATOM_ATTRS&& other) noexcept;
  ~CGA_ATOM_ATTRS() { release(); }

  bool empty() const { return m_form == FORM::EMPTY; }
  // Set ids over all kinds, and of one kind.
  size_t size() const;
  size_t count(CGA_KIND kind) const;

  bool contains(CGA_KIND kind, int id) const { return find_index(kind, id) >= 0; }
  // Removes the value; false when it was not set (or the kind or id is invalid).
  bool erase(CGA_KIND kind, int id);
  void clear() { release(); }

  // The set ids of a kind in increasing order.
  std::vector<int> ids(CGA_KIND kind) const;
  // The smallest set id of the kind above `after` (pass -1 to start); -1 when there is none.
  int next_id(CGA_KIND kind, int after) const;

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

  // One set value, as the walk over the store gives it: its kind and id; the word of a word kind;
  // the mask and input count of a LUT mask; a boxed value through get<T>() (null for another T).
  class ENTRY {
   public:
    CGA_KIND kind() const;
    int id() const;
    CGA_VALUE_CLASS value_class() const { return cga_value_class(kind()); }
    // The word of a word kind, the truth table of a LUT mask; 0 for a boxed kind.
    uint64_t word() const;
    // The input count of a LUT mask; 0 for the other kinds.
    unsigned lutmask_inputs() const;
    template <class T>
    const T* get() const {
      return m_attrs->find<T>(kind(), id());
    }

   private:
    friend class CGA_ATOM_ATTRS;
    ENTRY(const CGA_ATOM_ATTRS* attrs, uint32_t index) : m_attrs(attrs), m_index(index) {}
    const CGA_ATOM_ATTRS* m_attrs;
    uint32_t m_index;
  };
  class ITERATOR {
   public:
    using value_type = ENTRY;
    using difference_type = std::ptrdiff_t;
    ENTRY operator*() const { return ENTRY(m_attrs, m_index); }
    ITERATOR& operator++() {
      ++m_index;
      return *this;
    }
    bool operator==(const ITERATOR& other) const { return m_index == other.m_index; }
    bool operator!=(const ITERATOR& other) const { return m_index != other.m_index; }

   private:
    friend class CGA_ATOM_ATTRS;
    ITERATOR(const CGA_ATOM_ATTRS* attrs, uint32_t index) : m_attrs(attrs), m_index(index) {}
    const CGA_ATOM_ATTRS* m_attrs;
    uint32_t m_index;
  };
  // Every set value in (kind, id) order. Any write to the store ends the walk.
  ITERATOR begin() const { return ITERATOR(this, 0); }
  ITERATOR end() const { return ITERATOR(this, static_cast<uint32_t>(size())); }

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
  enum class FORM : uint32_t { EMPTY, ONE, SPILLED };

  template <class T>
  static constexpr bool carries(CGA_VALUE_CLASS value_class);

  // Entry index of (kind, id), -1 when not set or invalid.
  int find_index(CGA_KIND kind, int id) const;
  const BOX* find_box(CGA_KIND kind, int id) const;
  // The box of (kind, id), made with `empty` as its value when not set; null for an invalid id.
  BOX* emplace_box(CGA_KIND kind, int id, VALUE&& empty);

  uint32_t key_at(uint32_t index) const;
  uint64_t word_at(uint32_t index) const;
  void set_entry(uint32_t index, uint32_t key, uint64_t word);
  // First entry whose order (kind, id) is not below `order`.
  uint32_t lower_bound(uint32_t order) const;
  void insert_at(uint32_t index, uint32_t key, uint64_t word);
  void remove_at(uint32_t index);
  // Frees the heap form (boxes too) and leaves the store empty.
  void release();

  // ONE: the entry's word; SPILLED: the heap block.
  union {
    uint64_t m_word = 0;
    SPILL* m_spill;
  };
  uint32_t m_key = 0;  // ONE: the entry's key
  FORM m_form = FORM::EMPTY;
};
static_assert(sizeof(CGA_ATOM_ATTRS) == 16, "the store fits in its atom's header");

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
