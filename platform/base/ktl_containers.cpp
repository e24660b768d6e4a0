// The block arena behind the in-house hash containers, the prime bucket counts of KTL_HASH_LITE and
// the out-of-line parts of KTL_ENUM_FLAG.
#include "platform/base/ktl_containers.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <stdexcept>

namespace {

// Every search from a size up to this value ends here at the latest, so results always fit 32
// bits.
constexpr unsigned LARGEST_32_BIT_PRIME = 4294967291u;

bool is_prime(std::uint64_t n) {
  if (n < 2) return false;
  if (n % 2 == 0) return n == 2;
  if (n % 3 == 0) return n == 3;
  // After 2 and 3, a prime has the form 6k - 1 or 6k + 1, so each step tests d and d + 2. For 49,
  // d = 5 fails but d + 2 = 7 divides it.
  for (std::uint64_t d = 5; d * d <= n; d += 6) {
    if (n % d == 0 || n % (d + 2) == 0) return false;
  }
  return true;
}

// One row of the block-size table: standard sizes up to `limit` are rounded up to a multiple of
// `granule`, or made exactly `limit` bytes when the granule is 0.
struct BLOCK_SIZE_ROW {
  // Rows must stay in ascending order of limit, because the lookup takes the first row that fits.
  std::uint64_t limit;
  std::uint64_t granule;
};

// Sizes that sit well with the general-purpose allocator's size classes.
constexpr BLOCK_SIZE_ROW BLOCK_SIZE_TABLE[] = {
    {8, 0},     {256, 16},   {512, 32},  {768, 64},     {1536, 128}, {3328, 256},
    {4096, 0},  {5120, 512}, {6144, 0},  {6656, 0},     {8192, 0},   {10240, 1024},
    {12288, 0}, {13312, 0},  {16384, 0}, {24576, 4096}, {26624, 0},
};
constexpr std::uint64_t BLOCK_SIZE_GRANULE_ABOVE_TABLE = 8192;

// The granule must not be 0. round_up(13, 8) is 20 / 8 * 8 = 16; a multiple, 0 included, stays as
// it is.
std::uint64_t round_up(std::uint64_t value, std::uint64_t granule) {
  return (value + granule - 1) / granule * granule;
}

}  // namespace

unsigned ktl_hash_lite_get_next_prime(unsigned size) {
  // Beyond this value the next prime needs more than 32 bits and the final cast would truncate it,
  // so the result may be below the requested size.
  if (size > LARGEST_32_BIT_PRIME) return LARGEST_32_BIT_PRIME;
  std::uint64_t candidate = std::max(size, 2u);
  while (!is_prime(candidate)) ++candidate;
  return static_cast<unsigned>(candidate);
}

unsigned ktl_hash_lite_50_percent_increase_size(unsigned size) {
  // The sum is taken in 64 bits so that a large size cannot wrap. For 61 buckets it is 61 + 30 =
  // 91, and the next prime is 97.
  const std::uint64_t wanted = static_cast<std::uint64_t>(size) + size / 2;
  if (wanted >= LARGEST_32_BIT_PRIME) return LARGEST_32_BIT_PRIME;
  // A table of 0 or 1 buckets still has to grow.
  return ktl_hash_lite_get_next_prime(static_cast<unsigned>(std::max<std::uint64_t>(wanted, size + 1ull)));
}

// ---------------------------------------------------------------------------------------------
// KTL_BLOCK_ALLOCATOR

KTL_BLOCK_ALLOCATOR::KTL_BLOCK_ALLOCATOR(std::uint8_t countdown, std::uint8_t reload,
                                         std::uint32_t standard_size, std::uint32_t max_standard_size,
                                         std::uint32_t leftover_threshold)
    : m_countdown(countdown ? countdown : 1),
      m_reload(reload ? reload : 1),
      m_standard_size(standard_size),
      m_max_standard_size(max_standard_size),
      m_leftover_threshold(leftover_threshold) {}

KTL_BLOCK_ALLOCATOR::KTL_BLOCK_ALLOCATOR(std::uint32_t standard_size)
    : KTL_BLOCK_ALLOCATOR(CONTAINER_COUNTDOWN, CONTAINER_COUNTDOWN, standard_size,
                          CONTAINER_MAX_STANDARD_SIZE, CONTAINER_LEFTOVER_THRESHOLD) {}

KTL_BLOCK_ALLOCATOR::~KTL_BLOCK_ALLOCATOR() = default;

std::uint64_t KTL_BLOCK_ALLOCATOR::rounded_block_size(std::uint64_t s) {
  for (const BLOCK_SIZE_ROW& row : BLOCK_SIZE_TABLE) {
    // 513 falls in the row up to 768 and becomes 576; 3400 falls in the row up to 4096 and becomes
    // exactly 4096; 0 becomes 8.
    if (s <= row.limit) return row.granule ? round_up(s, row.granule) : row.limit;
  }
  return round_up(s, BLOCK_SIZE_GRANULE_ABOVE_TABLE);
}

// The caller must have checked that n bytes are left, since bytes_left is unsigned and would wrap.
// allocate passes multiples of 8, which keeps the bump pointer aligned.
void* KTL_BLOCK_ALLOCATOR::take(BLOCK& block, std::uint32_t n) {
  void* result = block.bump;
  block.bump += n;
  block.bytes_left -= n;
  return result;
}

KTL_BLOCK_ALLOCATOR::BLOCK& KTL_BLOCK_ALLOCATOR::make_block(std::uint32_t size) {
  auto block = std::make_unique<BLOCK>();
  // make_unique of an array value-initialises it: the block starts zero-filled. A zero-size block
  // still gets one byte so that its bump pointer is a real address.
  block->memory = std::make_unique<std::byte[]>(std::max<std::uint32_t>(size, 1));
  block->bump = block->memory.get();
  block->size = size;
  block->bytes_left = size;
  // The vector owns the block through a pointer, so its address survives reallocation of the
  // vector. The block is not in the chain yet: allocate links it.
  m_blocks.push_back(std::move(block));
  return *m_blocks.back();
}

KTL_BLOCK_ALLOCATOR::BLOCK& KTL_BLOCK_ALLOCATOR::make_standard_block() {
  const std::uint64_t size = rounded_block_size(m_standard_size);
  if (size > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  BLOCK& block = make_block(static_cast<std::uint32_t>(size));
  // The countdown runs after the block is made, so a failed allocation does not count. With the
  // container settings, four blocks of 512 bytes come first, then four of 1024, four of 2048, and
  // 4096 from then on.
  if (--m_countdown == 0) {
    m_countdown = m_reload;
    if (m_standard_size < m_max_standard_size) {
      m_standard_size = static_cast<std::uint32_t>(
          std::min<std::uint64_t>(static_cast<std::uint64_t>(m_standard_size) * 2, m_max_standard_size));
    }
  }
  return block;
}

void KTL_BLOCK_ALLOCATOR::append(BLOCK& block) {
  block.next = nullptr;
  if (m_tail) {
    m_tail->next = &block;
  } else {
    m_head = &block;
  }
  m_tail = &block;
}

// Keeps the blocks after the head roughly ordered by free space so that step 3 of allocate finds
// room quickly; blocks too full to matter go to the back.
void KTL_BLOCK_ALLOCATOR::reinsert(BLOCK& block) {
  if (block.bytes_left > m_leftover_threshold) {
    // The scan starts after the head, which keeps its place even with less room. A block with 40
    // bytes free goes between neighbours with 100 and 24; the tail stays the same, as the
    // insertion is in front of an existing block.
    for (BLOCK* at = m_head; at && at->next; at = at->next) {
      if (at->next->bytes_left <= block.bytes_left) {
        block.next = at->next;
        at->next = &block;
        return;
      }
    }
  }
  append(block);
}

void* KTL_BLOCK_ALLOCATOR::allocate(unsigned n) {
  const std::uint64_t rounded = round_up(n, 8);
  // A request above 4294967288 rounds up to 2^32; casting that would give a size of 0.
  if (rounded > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  const auto size = static_cast<std::uint32_t>(rounded);

  if (m_head && m_head->bytes_left >= size) return take(*m_head, size);

  // Only the first two blocks are tried, so the cost does not depend on the chain length. With 8
  // bytes left in the head and 200 in the second, a request for 24 makes the second block the head
  // with 176 left.
  if (m_head && m_head->next && m_head->next->bytes_left >= size) {
    BLOCK* old_head = m_head;
    m_head = old_head->next;
    old_head->next = nullptr;
    void* result = take(*m_head, size);
    reinsert(*old_head);
    return result;
  }

  // The rounded standard block is never smaller than the standard size, so a request below that
  // size fits.
  BLOCK& block = size < m_standard_size ? make_standard_block() : make_block(size);
  void* result = take(block, size);
  // A block made to the exact size has nothing left and goes to the back, leaving the current head
  // in front; in an empty chain, append makes it the head.
  if (block.bytes_left > m_leftover_threshold) {
    BLOCK* old_head = m_head;
    block.next = old_head ? old_head->next : nullptr;
    m_head = &block;
    // This must precede reinsert: if the old head was the only block, m_tail still points to it,
    // and append would link it to itself.
    if (!block.next) m_tail = &block;
    if (old_head) {
      old_head->next = nullptr;
      reinsert(*old_head);
    }
  } else {
    append(block);
  }
  return result;
}

std::vector<KTL_BLOCK_ALLOCATOR::BLOCK_VIEW> KTL_BLOCK_ALLOCATOR::block_chain() const {
  std::vector<BLOCK_VIEW> chain;
  chain.reserve(m_blocks.size());
  for (const BLOCK* block = m_head; block; block = block->next)
    chain.push_back({block->size, block->bytes_left});
  return chain;
}

// ---------------------------------------------------------------------------------------------
// KTL_ENUM_FLAG

bool KTL_ENUM_FLAG::none() const {
  // A set without words is empty too.
  return std::all_of(m_words.begin(), m_words.end(), [](std::uint32_t w) { return w == 0; });
}

unsigned KTL_ENUM_FLAG::count() const {
  unsigned total = 0;
  for (std::uint32_t w : m_words) total += static_cast<unsigned>(std::popcount(w));
  return total;
}

bool KTL_ENUM_FLAG::operator==(const KTL_ENUM_FLAG& other) const {
  const std::size_t common = std::min(m_words.size(), other.m_words.size());
  if (!std::equal(m_words.begin(), m_words.begin() + static_cast<std::ptrdiff_t>(common),
                  other.m_words.begin())) {
    return false;
  }
  // Words missing from the shorter set count as zero, so {5} equals {5, 0}. With equal lengths the
  // remaining range is empty and the result is true.
  const auto& longer = m_words.size() > common ? m_words : other.m_words;
  return std::all_of(longer.begin() + static_cast<std::ptrdiff_t>(common), longer.end(),
                     [](std::uint32_t w) { return w == 0; });
}

// Without this check, -1 would convert to 4294967295 and set would grow the words to 512 MiB.
void KTL_ENUM_FLAG::throw_negative() {
  throw std::out_of_range("KTL_ENUM_FLAG: an enum value below zero has no bit");
}
