// In-house containers: the block arena KTL_BLOCK_ALLOCATOR, the light chained hash map KTL_HASH_LITE
// whose nodes come from that arena, and the enum flag set KTL_ENUM_FLAG.
#pragma once

// Overview
// - KTL_BLOCK_ALLOCATOR hands out memory in multiples of 8 bytes from a chain of zero-filled blocks.
//   Allocation is a pointer bump in the common case; nothing is returned before the arena dies, when
//   every block is freed at once. Standard blocks grow geometrically (the size doubles after every
//   `reload` blocks) up to a cap; a request at least as large as the standard size gets a block of
//   exactly its size. The head of the chain is the block allocations are tried on first.
// - KTL_HASH_LITE<K, V> is a map with chained buckets and a prime bucket count. It allocates nothing
//   until the first insertion, then takes its nodes from its own arena and keeps erased nodes on a
//   free list for reuse. It grows by about half when the entry count exceeds four fifths of the
//   bucket count. Keys and values may be any movable or copyable types: they are constructed in the
//   arena's memory and destroyed when erased, cleared or when the map dies.
//   Iteration visits the entries in insertion order (never hash or address order), so anything
//   printed from a map is the same on every run.
//   Invariants: positions (iterators, pointers to entries) stay valid across insertions and growth;
//   erase invalidates only positions on the erased entry; clear invalidates all.
//   Keys: pointers hash as (address >> 3); texts (const char*, std::string, std::string_view) hash
//   with ktl_hash_lite_text_hash and compare as texts (a const char* key is not copied: the caller
//   keeps the text alive; a null const char* equals only another null); integers and enums hash as
//   their value. Other key types pass their own traits (static hash(const K&) returning an unsigned
//   integer and static equal(const K&, const K&)).
// - KTL_ENUM_FLAG is a set over enum values stored as 32-bit words: value v is bit v % 32 of word
//   v / 32. Setting a value beyond the stored words grows the set; reading one is simply false.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/ktl_containers_fwd.h"

// The smallest prime not below `size` (at least 2); the largest 32-bit prime for sizes beyond it.
unsigned ktl_hash_lite_get_next_prime(unsigned size);

// The bucket count after growing a table of `size` buckets by about half: the next prime not below
// size + size / 2. A table already at the largest 32-bit prime keeps its size.
unsigned ktl_hash_lite_50_percent_increase_size(unsigned size);

class KTL_BLOCK_ALLOCATOR {
 public:
  // The settings every hash container of the library uses for its node arena.
  static constexpr std::uint8_t CONTAINER_COUNTDOWN = 4;
  static constexpr std::uint32_t CONTAINER_STANDARD_SIZE = 512;
  static constexpr std::uint32_t CONTAINER_MAX_STANDARD_SIZE = 4096;
  static constexpr std::uint32_t CONTAINER_LEFTOVER_THRESHOLD = 7;

  // A zero countdown or reload counts as 1 (a block count of 0 per size would never double).
  KTL_BLOCK_ALLOCATOR(std::uint8_t countdown, std::uint8_t reload, std::uint32_t standard_size,
                      std::uint32_t max_standard_size, std::uint32_t leftover_threshold);
  // The container settings with the given standard block size.
  explicit KTL_BLOCK_ALLOCATOR(std::uint32_t standard_size = CONTAINER_STANDARD_SIZE);
  ~KTL_BLOCK_ALLOCATOR();

  // Blocks are linked by address; the arena neither copies nor moves.
  KTL_BLOCK_ALLOCATOR(const KTL_BLOCK_ALLOCATOR&) = delete;
  KTL_BLOCK_ALLOCATOR& operator=(const KTL_BLOCK_ALLOCATOR&) = delete;

  // n bytes (rounded up to a multiple of 8), 8-byte aligned, zero-filled unless handed out before
  // (memory is never handed out twice). Throws std::bad_alloc when the rounded size exceeds 32 bits.
  void* allocate(unsigned n);

  // One block of the chain, as seen from outside: its size and the bytes still free in it.
  struct BLOCK_VIEW {
    std::uint32_t size;
    std::uint32_t bytes_left;
    bool operator==(const BLOCK_VIEW&) const = default;
  };
  // The chain from head to tail.
  std::vector<BLOCK_VIEW> block_chain() const;
  std::size_t block_count() const { return m_blocks.size(); }
  // The standard size the next standard block is made from (before rounding).
  std::uint32_t standard_size() const { return m_standard_size; }

  // The block size made for a standard size s (the allocation-friendly rounding table).
  static std::uint64_t rounded_block_size(std::uint64_t s);

 private:
  struct BLOCK {
    BLOCK* next = nullptr;
    std::unique_ptr<std::byte[]> memory;
    std::byte* bump = nullptr;
    std::uint32_t size = 0;
    std::uint32_t bytes_left = 0;
  };

  static void* take(BLOCK& block, std::uint32_t n);
  BLOCK& make_block(std::uint32_t size);
  BLOCK& make_standard_block();
  void reinsert(BLOCK& block);
  void append(BLOCK& block);

  std::uint8_t m_countdown;
  std::uint8_t m_reload;
  std::uint32_t m_standard_size;
  std::uint32_t m_max_standard_size;
  std::uint32_t m_leftover_threshold;
  BLOCK* m_head = nullptr;
  BLOCK* m_tail = nullptr;
  std::vector<std::unique_ptr<BLOCK>> m_blocks;  // ownership; the chain order lives in BLOCK::next
};

// The text hash of KTL_HASH_LITE: each character as a signed 8-bit value c, h = h ^ ((h << 5) +
// (h >> 2) + c) in unsigned 32-bit arithmetic, starting from 0.
inline std::uint32_t ktl_hash_lite_text_hash(std::string_view text) {
  std::uint32_t h = 0;
  for (char ch : text) {
    const auto c = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(ch)));
    h ^= (h << 5) + (h >> 2) + c;
  }
  return h;
}

namespace platform {

// Hash and equality of the key types KTL_HASH_LITE knows; see the overview above.
template <class K, class = void>
struct KTL_HASH_LITE_KEY {
  static_assert(sizeof(K) == 0, "KTL_HASH_LITE has no traits for this key type: pass a traits type");
};

template <class K>
struct KTL_HASH_LITE_KEY<
    K, std::enable_if_t<std::is_pointer_v<K> && !std::is_same_v<std::remove_cv_t<K>, char*> &&
                        !std::is_same_v<std::remove_cv_t<K>, const char*>>> {
  static std::uintptr_t hash(K key) { return reinterpret_cast<std::uintptr_t>(key) >> 3; }
  static bool equal(K a, K b) { return a == b; }
};

template <class K>
struct KTL_HASH_LITE_KEY<K, std::enable_if_t<std::is_same_v<std::remove_cv_t<K>, char*> ||
                                             std::is_same_v<std::remove_cv_t<K>, const char*>>> {
  static std::uint32_t hash(const char* key) { return key ? ktl_hash_lite_text_hash(key) : 0; }
  static bool equal(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return a == b;
    return std::strcmp(a, b) == 0;
  }
};

template <class K>
struct KTL_HASH_LITE_KEY<
    K, std::enable_if_t<std::is_same_v<K, std::string> || std::is_same_v<K, std::string_view>>> {
  static std::uint32_t hash(std::string_view key) { return ktl_hash_lite_text_hash(key); }
  static bool equal(std::string_view a, std::string_view b) { return a == b; }
};

template <class K>
struct KTL_HASH_LITE_KEY<K, std::enable_if_t<std::is_integral_v<K> || std::is_enum_v<K>>> {
  static std::uint64_t hash(K key) { return static_cast<std::uint64_t>(key); }
  static bool equal(K a, K b) { return a == b; }
};

}  // namespace platform

// The default TRAITS is platform::KTL_HASH_LITE_KEY<K> (ktl_containers_fwd.h).
template <class K, class V, class TRAITS>
class KTL_HASH_LITE {
  struct NODE;

 public:
  using key_type = K;
  using mapped_type = V;
  using value_type = std::pair<const K, V>;
  using size_type = std::uint32_t;

  static constexpr unsigned DEFAULT_INITIAL_SIZE = 60;

  template <bool CONST>
  class ITERATOR {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = KTL_HASH_LITE::value_type;
    using difference_type = std::ptrdiff_t;
    using reference = std::conditional_t<CONST, const value_type&, value_type&>;
    using pointer = std::conditional_t<CONST, const value_type*, value_type*>;

    ITERATOR() = default;
    // An iterator converts to a const_iterator, not the other way.
    template <bool OTHER, class = std::enable_if_t<CONST && !OTHER>>
    ITERATOR(const ITERATOR<OTHER>& other) : m_node(other.m_node) {}

    reference operator*() const { return m_node->entry; }
    pointer operator->() const { return &m_node->entry; }
    ITERATOR& operator++() {
      m_node = m_node->order_next;
      return *this;
    }
    ITERATOR operator++(int) {
      ITERATOR old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(const ITERATOR& a, const ITERATOR& b) { return a.m_node == b.m_node; }

   private:
    friend class KTL_HASH_LITE;
    template <bool>
    friend class ITERATOR;
    explicit ITERATOR(NODE* node) : m_node(node) {}
    NODE* m_node = nullptr;
  };
  using iterator = ITERATOR<false>;
  using const_iterator = ITERATOR<true>;

  // The bucket count is ktl_hash_lite_get_next_prime(initial_size); nothing is allocated yet.
  // arena_block_size is the standard block size of the node arena (512 in most containers).
  explicit KTL_HASH_LITE(unsigned initial_size = DEFAULT_INITIAL_SIZE,
                         std::uint32_t arena_block_size = KTL_BLOCK_ALLOCATOR::CONTAINER_STANDARD_SIZE)
      : m_initial_bucket_count(ktl_hash_lite_get_next_prime(initial_size)),
        m_bucket_count(m_initial_bucket_count),
        m_threshold(threshold_for(m_bucket_count)),
        m_arena_block_size(arena_block_size) {}

  ~KTL_HASH_LITE() { destroy_entries(); }

  // A copy has the same entries in the same insertion order and the same initial settings.
  KTL_HASH_LITE(const KTL_HASH_LITE& other)
      : KTL_HASH_LITE(other.m_initial_bucket_count, other.m_arena_block_size) {
    for (const value_type& entry : other) insert(entry.first, entry.second);
  }
  KTL_HASH_LITE(KTL_HASH_LITE&& other)
  noexcept
      : m_initial_bucket_count(other.m_initial_bucket_count),
        m_bucket_count(other.m_initial_bucket_count),
        m_threshold(threshold_for(m_bucket_count)),
        m_arena_block_size(other.m_arena_block_size) {
    swap(other);
  }
  KTL_HASH_LITE& operator=(const KTL_HASH_LITE& other) {
    if (this != &other) {
      KTL_HASH_LITE copy(other);
      swap(copy);
    }
    return *this;
  }
  KTL_HASH_LITE& operator=(KTL_HASH_LITE&& other) noexcept {
    if (this != &other) {
      KTL_HASH_LITE moved(std::move(other));
      swap(moved);
    }
    return *this;
  }

  void swap(KTL_HASH_LITE& other) noexcept {
    using std::swap;
    swap(m_count, other.m_count);
    swap(m_initial_bucket_count, other.m_initial_bucket_count);
    swap(m_bucket_count, other.m_bucket_count);
    swap(m_threshold, other.m_threshold);
    swap(m_buckets, other.m_buckets);
    swap(m_free, other.m_free);
    swap(m_arena, other.m_arena);
    swap(m_arena_block_size, other.m_arena_block_size);
    swap(m_first, other.m_first);
    swap(m_last, other.m_last);
  }

  // Inserts (key, value) unless the key is present. Returns the position of the key's entry and
  // whether it was inserted now; an existing entry is left unchanged.
  template <class KK, class VV>
  std::pair<iterator, bool> insert(KK&& key, VV&& value) {
    if (!m_buckets) {
      m_buckets = std::make_unique<NODE*[]>(m_bucket_count);  // value-initialised: all null
      if (!m_arena) m_arena = std::make_unique<KTL_BLOCK_ALLOCATOR>(m_arena_block_size);
    }
    std::size_t bucket = bucket_of(key);
    for (NODE* node = m_buckets[bucket]; node; node = node->chain_next) {
      if (TRAITS::equal(node->entry.first, key)) return {iterator(node), false};
    }
    void* memory = take_node_memory();
    NODE* node = nullptr;
    try {
      node = ::new (memory) NODE(std::forward<KK>(key), std::forward<VV>(value));
    } catch (...) {
      give_back_node_memory(memory);
      throw;
    }
    node->chain_next = m_buckets[bucket];
    m_buckets[bucket] = node;
    link_last(node);
    ++m_count;
    if (m_count > m_threshold) grow();
    return {iterator(node), true};
  }
  std::pair<iterator, bool> insert(const value_type& entry) { return insert(entry.first, entry.second); }

  iterator find(const K& key) { return iterator(find_node(key)); }
  const_iterator find(const K& key) const { return const_iterator(find_node(key)); }
  bool contains(const K& key) const { return find_node(key) != nullptr; }

  // Removes the key's entry; its node goes to the free list. Returns whether there was one.
  bool erase(const K& key) {
    NODE* node = find_node(key);
    if (!node) return false;
    erase_node(node);
    return true;
  }
  // Removes the entry at pos and returns the position of the entry inserted after it.
  iterator erase(const_iterator pos) {
    NODE* next = pos.m_node->order_next;
    erase_node(pos.m_node);
    return iterator(next);
  }

  // Destroys every entry and releases all memory; the map is as new (initial bucket count).
  void clear() {
    destroy_entries();
    m_buckets.reset();
    m_arena.reset();
    m_free = nullptr;
    m_first = m_last = nullptr;
    m_count = 0;
    m_bucket_count = m_initial_bucket_count;
    m_threshold = threshold_for(m_bucket_count);
  }

  size_type size() const { return m_count; }
  bool empty() const { return m_count == 0; }
  std::uint32_t bucket_count() const { return m_bucket_count; }
  // Growth happens when an insertion takes the size above this.
  std::uint32_t grow_threshold() const { return m_threshold; }
  // The node arena, or null before the first insertion.
  const KTL_BLOCK_ALLOCATOR* arena() const { return m_arena.get(); }

  iterator begin() { return iterator(m_first); }
  iterator end() { return iterator(nullptr); }
  const_iterator begin() const { return const_iterator(m_first); }
  const_iterator end() const { return const_iterator(nullptr); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }

 private:
  struct NODE {
    template <class KK, class VV>
    NODE(KK&& key, VV&& value) : entry(std::forward<KK>(key), std::forward<VV>(value)) {}
    NODE* chain_next = nullptr;  // next node of the bucket's chain
    NODE* order_prev = nullptr;  // insertion order
    NODE* order_next = nullptr;
    value_type entry;
  };
  // A spare node on the free list: its memory reused for the link.
  struct FREE_SLOT {
    FREE_SLOT* next;
  };
  static_assert(sizeof(NODE) >= sizeof(FREE_SLOT) && alignof(NODE) >= alignof(FREE_SLOT));
  // The arena hands out 8-aligned memory; a node that needs more is aligned inside a larger request.
  static constexpr std::size_t NODE_PADDING = alignof(NODE) > 8 ? alignof(NODE) - 8 : 0;

  static std::uint32_t threshold_for(std::uint32_t buckets) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(buckets) * 4 / 5);
  }

  template <class KK>
  std::size_t bucket_of(const KK& key) const {
    return static_cast<std::size_t>(TRAITS::hash(key) % m_bucket_count);
  }

  NODE* find_node(const K& key) const {
    if (!m_buckets) return nullptr;
    for (NODE* node = m_buckets[bucket_of(key)]; node; node = node->chain_next) {
      if (TRAITS::equal(node->entry.first, key)) return node;
    }
    return nullptr;
  }

  void* take_node_memory() {
    if (m_free) {
      FREE_SLOT* slot = m_free;
      m_free = slot->next;
      return slot;
    }
    void* raw = m_arena->allocate(static_cast<unsigned>(sizeof(NODE) + NODE_PADDING));
    std::size_t space = sizeof(NODE) + NODE_PADDING;
    return std::align(alignof(NODE), sizeof(NODE), raw, space);
  }

  // Memory of an erased node, or of a node whose construction failed, goes to the free list; it
  // holds no live key or value any more.
  void give_back_node_memory(void* memory) { m_free = ::new (memory) FREE_SLOT{m_free}; }

  void link_last(NODE* node) {
    node->order_prev = m_last;
    node->order_next = nullptr;
    if (m_last) {
      m_last->order_next = node;
    } else {
      m_first = node;
    }
    m_last = node;
  }

  void erase_node(NODE* node) {
    NODE** link = &m_buckets[bucket_of(node->entry.first)];
    while (*link != node) link = &(*link)->chain_next;
    *link = node->chain_next;
    (node->order_prev ? node->order_prev->order_next : m_first) = node->order_next;
    (node->order_next ? node->order_next->order_prev : m_last) = node->order_prev;
    --m_count;
    node->~NODE();
    give_back_node_memory(node);
  }

  void grow() {
    const std::uint32_t new_count = ktl_hash_lite_50_percent_increase_size(m_bucket_count);
    if (new_count <= m_bucket_count) return;  // already at the largest table
    auto buckets = std::make_unique<NODE*[]>(new_count);
    for (std::uint32_t b = 0; b < m_bucket_count; ++b) {
      NODE* node = m_buckets[b];
      while (node) {
        NODE* next = node->chain_next;
        std::size_t target = static_cast<std::size_t>(TRAITS::hash(node->entry.first) % new_count);
        node->chain_next = buckets[target];
        buckets[target] = node;
        node = next;
      }
    }
    m_buckets = std::move(buckets);
    m_bucket_count = new_count;
    m_threshold = threshold_for(new_count);
  }

  void destroy_entries() {
    for (NODE* node = m_first; node;) {
      NODE* next = node->order_next;
      node->~NODE();
      node = next;
    }
    m_first = m_last = nullptr;
  }

  std::uint32_t m_count = 0;
  std::uint32_t m_initial_bucket_count;
  std::uint32_t m_bucket_count;
  std::uint32_t m_threshold;
  std::unique_ptr<NODE*[]> m_buckets;
  FREE_SLOT* m_free = nullptr;
  std::unique_ptr<KTL_BLOCK_ALLOCATOR> m_arena;
  std::uint32_t m_arena_block_size;
  NODE* m_first = nullptr;
  NODE* m_last = nullptr;
};

class KTL_ENUM_FLAG {
 public:
  KTL_ENUM_FLAG() = default;
  // Room for values 0 .. value_count - 1 without growing.
  explicit KTL_ENUM_FLAG(unsigned value_count)
      : m_words((static_cast<std::size_t>(value_count) + 31) / 32, 0u) {}

  bool is_set(unsigned value) const {
    const std::size_t word = value / 32;
    return word < m_words.size() && ((m_words[word] >> (value % 32)) & 1u) != 0;
  }
  void set(unsigned value) {
    const std::size_t word = value / 32;
    if (word >= m_words.size()) m_words.resize(word + 1, 0u);
    m_words[word] |= 1u << (value % 32);
  }
  void clear(unsigned value) {
    const std::size_t word = value / 32;
    if (word < m_words.size()) m_words[word] &= ~(1u << (value % 32));
  }
  void clear_all() { m_words.assign(m_words.size(), 0u); }

  // Enum overloads; an enum value below zero is never set (std::out_of_range when setting).
  template <class E, class = std::enable_if_t<std::is_enum_v<E>>>
  bool is_set(E value) const {
    return !is_negative(value) && is_set(static_cast<unsigned>(value));
  }
  template <class E, class = std::enable_if_t<std::is_enum_v<E>>>
  void set(E value) {
    if (is_negative(value)) throw_negative();
    set(static_cast<unsigned>(value));
  }
  template <class E, class = std::enable_if_t<std::is_enum_v<E>>>
  void clear(E value) {
    if (!is_negative(value)) clear(static_cast<unsigned>(value));
  }

  bool none() const;
  unsigned count() const;
  const std::vector<std::uint32_t>& words() const { return m_words; }
  // Two sets are equal when they hold the same values, whatever their stored word counts.
  bool operator==(const KTL_ENUM_FLAG& other) const;

 private:
  template <class E>
  static bool is_negative(E value) {
    using U = std::underlying_type_t<E>;
    if constexpr (std::is_signed_v<U>) {
      return static_cast<U>(value) < 0;
    } else {
      return false;
    }
  }
  [[noreturn]] static void throw_negative();

  std::vector<std::uint32_t> m_words;
};

// A set of keys on KTL_HASH_LITE: the same arena, costs and insertion-order iteration.
// The default TRAITS is platform::KTL_HASH_LITE_KEY<K> (ktl_containers_fwd.h).
template <class K, class TRAITS>
class KTL_HASH_SET_LITE {
  struct NOTHING {};
  using MAP = KTL_HASH_LITE<K, NOTHING, TRAITS>;

 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = K;
    using difference_type = std::ptrdiff_t;
    using reference = const K&;
    using pointer = const K*;
    const_iterator() = default;
    reference operator*() const { return m_it->first; }
    const_iterator& operator++() {
      ++m_it;
      return *this;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_it == b.m_it; }

   private:
    friend class KTL_HASH_SET_LITE;
    explicit const_iterator(typename MAP::const_iterator it) : m_it(it) {}
    typename MAP::const_iterator m_it;
  };

  // True when the key was not in the set.
  bool insert(const K& key) { return m_map.insert(key, NOTHING{}).second; }
  bool contains(const K& key) const { return m_map.contains(key); }
  bool erase(const K& key) { return m_map.erase(key); }
  void clear() { m_map.clear(); }
  std::uint32_t size() const { return m_map.size(); }
  bool empty() const { return m_map.size() == 0; }
  const_iterator begin() const { return const_iterator(m_map.begin()); }
  const_iterator end() const { return const_iterator(m_map.end()); }

 private:
  MAP m_map;
};
