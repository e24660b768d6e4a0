// Tests of the block arena, the light hash map and the enum flag set.
#include "platform/base/ktl_containers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using VIEW = KTL_BLOCK_ALLOCATOR::BLOCK_VIEW;

// ---------------------------------------------------------------------------------------------
// Prime bucket counts

TEST(KtlHashLitePrimes, NextPrimeAndGrowth) {
  struct CASE {
    unsigned size;
    unsigned next_prime;
  };
  const CASE next_prime_cases[] = {{0, 2},
                                   {1, 2},
                                   {2, 2},
                                   {3, 3},
                                   {4, 5},
                                   {60, 61},
                                   {61, 61},
                                   {62, 67},
                                   {24, 29},    // 25 = 5 * 5 is no prime
                                   {48, 53},    // 49 = 7 * 7
                                   {120, 127},  // 121 = 11 * 11
                                   {4294967291u, 4294967291u},
                                   {4294967295u, 4294967291u}};
  for (const CASE& c : next_prime_cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(ktl_hash_lite_get_next_prime(c.size), c.next_prime);
  }
  const CASE growth_cases[] = {
      {61, 97}, {97, 149}, {1, 2}, {2, 3}, {0, 2}, {3000000000u, 4294967291u}, {4294967291u, 4294967291u}};
  for (const CASE& c : growth_cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(ktl_hash_lite_50_percent_increase_size(c.size), c.next_prime);
  }
}

// ---------------------------------------------------------------------------------------------
// KTL_BLOCK_ALLOCATOR

TEST(KtlBlockAllocator, BlockSizeRoundingTable) {
  struct CASE {
    std::uint64_t standard;
    std::uint64_t block;
  };
  const CASE cases[] = {{1, 8},         {8, 8},         {9, 16},        {256, 256},     {257, 288},
                        {512, 512},     {513, 576},     {768, 768},     {769, 896},     {1536, 1536},
                        {1537, 1792},   {3328, 3328},   {3329, 4096},   {4096, 4096},   {4097, 4608},
                        {5121, 6144},   {6145, 6656},   {6657, 8192},   {8193, 9216},   {10241, 12288},
                        {12289, 13312}, {13313, 16384}, {16385, 20480}, {24577, 26624}, {26625, 32768}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.standard);
    EXPECT_EQ(KTL_BLOCK_ALLOCATOR::rounded_block_size(c.standard), c.block);
  }
}

TEST(KtlBlockAllocator, RequestsRoundUpToMultiplesOfEight) {
  KTL_BLOCK_ALLOCATOR arena;
  auto* p1 = static_cast<std::byte*>(arena.allocate(1));
  EXPECT_EQ(arena.block_chain(), (std::vector<VIEW>{{512, 504}}));
  auto* p2 = static_cast<std::byte*>(arena.allocate(8));
  EXPECT_EQ(arena.block_chain(), (std::vector<VIEW>{{512, 496}}));
  auto* p3 = static_cast<std::byte*>(arena.allocate(9));
  EXPECT_EQ(arena.block_chain(), (std::vector<VIEW>{{512, 480}}));
  auto* p4 = static_cast<std::byte*>(arena.allocate(0));
  EXPECT_EQ(p2 - p1, 8);
  EXPECT_EQ(p3 - p2, 8);
  EXPECT_EQ(p4 - p3, 16);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p1) % 8, 0u);
}

TEST(KtlBlockAllocator, MemoryIsZeroFilled) {
  KTL_BLOCK_ALLOCATOR arena;
  for (unsigned n : {24u, 200u, 600u, 4000u}) {
    auto* p = static_cast<const unsigned char*>(arena.allocate(n));
    for (unsigned i = 0; i < n; ++i) ASSERT_EQ(p[i], 0) << "request " << n << " byte " << i;
  }
}

TEST(KtlBlockAllocator, LargeRequestGetsExactBlockAtTheTail) {
  KTL_BLOCK_ALLOCATOR arena;
  arena.allocate(8);
  // At least the standard size: a block of exactly the rounded size, left with nothing, so it goes
  // to the tail and the head keeps serving small requests.
  arena.allocate(601);
  EXPECT_EQ(arena.block_chain(), (std::vector<VIEW>{{512, 504}, {608, 0}}));
  arena.allocate(512);
  EXPECT_EQ(arena.block_chain(), (std::vector<VIEW>{{512, 504}, {608, 0}, {512, 0}}));
  // A large block on an empty chain is head and tail at once; the next standard block takes over.
  KTL_BLOCK_ALLOCATOR fresh;
  fresh.allocate(5000);
  EXPECT_EQ(fresh.block_chain(), (std::vector<VIEW>{{5000, 0}}));
  fresh.allocate(8);
  EXPECT_EQ(fresh.block_chain(), (std::vector<VIEW>{{512, 504}, {5000, 0}}));
}

// A script of requests with the chain expected after each: new heads, re-insertion after the first
// block whose successor has no more room, taking from the second block, and the fifth standard
// block at the doubled size.
TEST(KtlBlockAllocator, ChainFollowsTheReinsertionRules) {
  struct STEP {
    unsigned request;
    std::vector<VIEW> chain;
  };
  const STEP script[] = {
      {8, {{512, 504}}},                                             // A
      {496, {{512, 8}}},                                             // A nearly full
      {16, {{512, 496}, {512, 8}}},                                  // B is head, A (8 > 7) re-inserted
      {488, {{512, 8}, {512, 8}}},                                   // B nearly full
      {16, {{512, 496}, {512, 8}, {512, 8}}},                        // C head; B goes after C
      {480, {{512, 16}, {512, 8}, {512, 8}}},                        // C has 16 left
      {24, {{512, 488}, {512, 16}, {512, 8}, {512, 8}}},             // D head; C after D (B has 8 <= 16)
      {480, {{512, 8}, {512, 16}, {512, 8}, {512, 8}}},              // D has 8 left
      {16, {{512, 0}, {512, 8}, {512, 8}, {512, 8}}},                // taken from C, which becomes head
      {8, {{512, 0}, {512, 8}, {512, 8}, {512, 0}}},                 // taken from D; C (0) to the tail
      {16, {{1024, 1008}, {512, 8}, {512, 8}, {512, 0}, {512, 0}}},  // fifth standard block: 1024
  };
  KTL_BLOCK_ALLOCATOR arena;
  int step = 0;
  for (const STEP& s : script) {
    SCOPED_TRACE("step " + std::to_string(step++) + ", request " + std::to_string(s.request));
    arena.allocate(s.request);
    EXPECT_EQ(arena.block_chain(), s.chain);
  }
}

// With a reload of 1 every standard block doubles, so blocks with equal room are told apart by
// size: a re-inserted block goes before the first block with no more room than itself, not after it.
TEST(KtlBlockAllocator, ReinsertedBlockGoesBeforeAnEqualOne) {
  KTL_BLOCK_ALLOCATOR arena(1, 1, 64, 4096, 7);
  arena.allocate(8);    // {64, 56}
  arena.allocate(48);   // {64, 8}
  arena.allocate(16);   // {128, 112} becomes head, {64, 8} after it
  arena.allocate(104);  // {128, 8}
  EXPECT_EQ(arena.block_chain(), (std::vector<VIEW>{{128, 8}, {64, 8}}));
  arena.allocate(16);  // {256, 240} becomes head; {128, 8} is re-inserted before {64, 8}
  EXPECT_EQ(arena.block_chain(), (std::vector<VIEW>{{256, 240}, {128, 8}, {64, 8}}));
}

TEST(KtlBlockAllocator, StandardSizesDoubleEveryFourBlocksUpToTheCap) {
  KTL_BLOCK_ALLOCATOR arena;
  std::vector<std::uint32_t> sizes;
  for (int i = 0; i < 20; ++i) {
    // Just under the standard size: no earlier block (8 bytes left each) can serve it.
    arena.allocate(arena.standard_size() - 8);
    sizes.push_back(arena.block_chain().front().size);
  }
  const std::vector<std::uint32_t> expected = {512,  512,  512,  512,  1024, 1024, 1024, 1024, 2048, 2048,
                                               2048, 2048, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096};
  EXPECT_EQ(sizes, expected);
  EXPECT_EQ(arena.block_count(), 20u);
}

TEST(KtlBlockAllocator, LeftoverThresholdDecidesHeadOrTail) {
  // With a threshold of 64, a new block left with 64 bytes goes to the tail; with 72 it becomes head.
  KTL_BLOCK_ALLOCATOR arena(4, 4, 256, 4096, 64);
  arena.allocate(8);    // head {256, 248}
  arena.allocate(248);  // head full
  arena.allocate(192);  // new block left with 64
  EXPECT_EQ(arena.block_chain(), (std::vector<VIEW>{{256, 0}, {256, 64}}));
  arena.allocate(184);  // new block left with 72
  EXPECT_EQ(arena.block_chain(), (std::vector<VIEW>{{256, 72}, {256, 64}, {256, 0}}));
}

TEST(KtlBlockAllocator, OversizedRequestThrows) {
  KTL_BLOCK_ALLOCATOR arena;
  EXPECT_THROW(arena.allocate(0xFFFFFFFFu), std::bad_alloc);
  EXPECT_TRUE(arena.block_chain().empty());
}

// ---------------------------------------------------------------------------------------------
// KTL_HASH_LITE

TEST(KtlHashLite, TextHashOfKnownStrings) {
  // Worked by hand from h = h ^ ((h << 5) + (h >> 2) + c), c a signed byte.
  struct CASE {
    const char* text;
    std::uint32_t hash;
  };
  const CASE cases[] = {
      {"", 0u}, {"a", 97u}, {"ab", 3323u}, {"\xff", 0xFFFFFFFFu}, {"\x80", 0xFFFFFF80u}, {"a\xff", 3158u}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ktl_hash_lite_text_hash(c.text), c.hash);
    EXPECT_EQ(platform::KTL_HASH_LITE_KEY<const char*>::hash(c.text), c.hash);
    EXPECT_EQ(platform::KTL_HASH_LITE_KEY<std::string>::hash(c.text), c.hash);
  }
  int object = 0;
  EXPECT_EQ(platform::KTL_HASH_LITE_KEY<int*>::hash(&object), reinterpret_cast<std::uintptr_t>(&object) >> 3);
}

TEST(KtlHashLite, FirstGrowthAfterFourFifthsOfThePrimeBucketCount) {
  KTL_HASH_LITE<int, int> map;  // initial size 60
  EXPECT_EQ(map.bucket_count(), 61u);
  EXPECT_EQ(map.grow_threshold(), 48u);
  EXPECT_EQ(map.arena(), nullptr);  // nothing allocated before the first insertion
  for (int i = 0; i < 48; ++i) map.insert(i, i * 10);
  EXPECT_EQ(map.size(), 48u);
  EXPECT_EQ(map.bucket_count(), 61u);
  map.insert(48, 480);
  EXPECT_EQ(map.bucket_count(), 97u);
  EXPECT_EQ(map.grow_threshold(), 77u);
  ASSERT_NE(map.arena(), nullptr);
  EXPECT_EQ(map.arena()->block_chain().front().size, 512u);
}

TEST(KtlHashLite, InsertingAPresentKeyReturnsTheExistingEntryUnchanged) {
  KTL_HASH_LITE<std::string, std::string> map;
  auto [first, inserted] = map.insert(std::string("clk"), std::string("first"));
  EXPECT_TRUE(inserted);
  auto [again, inserted_again] = map.insert(std::string("clk"), std::string("second"));
  EXPECT_FALSE(inserted_again);
  EXPECT_EQ(again, first);
  EXPECT_EQ(&again->second, &first->second);
  EXPECT_EQ(again->second, "first");
  EXPECT_EQ(map.size(), 1u);
}

TEST(KtlHashLite, GrowthKeepsEveryEntryFindableInInsertionOrder) {
  std::vector<std::unique_ptr<int>> objects;
  KTL_HASH_LITE<const int*, int> map;
  for (int i = 0; i < 5000; ++i) {
    objects.push_back(std::make_unique<int>(i));
    const unsigned buckets_before = map.bucket_count();
    ASSERT_TRUE(map.insert(objects.back().get(), i).second);
    if (map.bucket_count() != buckets_before) {
      for (int j = 0; j <= i; ++j) {
        auto it = map.find(objects[static_cast<std::size_t>(j)].get());
        ASSERT_NE(it, map.end()) << "entry " << j << " lost growing to " << map.bucket_count();
        ASSERT_EQ(it->second, j);
      }
    }
  }
  EXPECT_EQ(map.size(), 5000u);
  EXPECT_GE(map.bucket_count(), 5000u * 5 / 4);
  int expected = 0;
  for (const auto& [key, value] : map) ASSERT_EQ(value, expected++);
  EXPECT_EQ(expected, 5000);
}

TEST(KtlHashLite, TextKeysCompareAsTexts) {
  KTL_HASH_LITE<const char*, int> map;
  char stored[] = "reset_n";
  map.insert(static_cast<const char*>(stored), 7);
  const std::string other_buffer = "reset_n";
  auto it = map.find(other_buffer.c_str());
  ASSERT_NE(it, map.end());
  EXPECT_EQ(it->second, 7);
  EXPECT_EQ(map.find("reset"), map.end());
  // A null key is a key of its own, not a crash.
  EXPECT_TRUE(map.insert(static_cast<const char*>(nullptr), 1).second);
  EXPECT_EQ(map.find(nullptr)->second, 1);
  EXPECT_EQ(map.find(""), map.end());
}

TEST(KtlHashLite, EraseReusesNodesAndKeepsOrder) {
  KTL_HASH_LITE<int, std::string> map;
  for (int i = 0; i < 10; ++i) map.insert(i, std::to_string(i));
  const auto chain = map.arena()->block_chain();
  EXPECT_TRUE(map.erase(3));
  EXPECT_FALSE(map.erase(3));
  auto next = map.erase(map.find(7));
  ASSERT_NE(next, map.end());
  EXPECT_EQ(next->first, 8);
  EXPECT_EQ(map.size(), 8u);
  EXPECT_EQ(map.find(3), map.end());
  // Two new entries take the two freed nodes: the arena does not move.
  map.insert(100, std::string("a"));
  map.insert(101, std::string("b"));
  EXPECT_EQ(map.arena()->block_chain(), chain);
  std::vector<int> order;
  for (const auto& entry : map) order.push_back(entry.first);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 4, 5, 6, 8, 9, 100, 101}));
}

// Counts live objects so that every construction is matched by a destruction.
struct TRACKED {
  static inline int live = 0;
  static inline bool throw_on_copy = false;
  std::vector<std::string> payload;
  explicit TRACKED(std::string text) : payload(3, std::move(text)) { ++live; }
  TRACKED(const TRACKED& other) : payload(other.payload) {
    if (throw_on_copy) throw std::runtime_error("copy refused");
    ++live;
  }
  TRACKED(TRACKED&& other) noexcept : payload(std::move(other.payload)) { ++live; }
  ~TRACKED() { --live; }
};

TEST(KtlHashLite, NonTrivialKeysAndValuesAreDestroyed) {
  TRACKED::live = 0;
  {
    KTL_HASH_LITE<std::string, TRACKED> map;
    for (int i = 0; i < 200; ++i) map.insert("key_" + std::to_string(i) + std::string(40, 'x'), TRACKED("v"));
    EXPECT_EQ(TRACKED::live, 200);
    for (int i = 0; i < 200; i += 2) map.erase("key_" + std::to_string(i) + std::string(40, 'x'));
    EXPECT_EQ(TRACKED::live, 100);

    // A value whose construction throws leaves the map as it was.
    const TRACKED value("copied");
    TRACKED::throw_on_copy = true;
    EXPECT_THROW(map.insert(std::string("refused"), value), std::runtime_error);
    TRACKED::throw_on_copy = false;
    EXPECT_EQ(map.size(), 100u);
    EXPECT_FALSE(map.contains("refused"));
    EXPECT_EQ(TRACKED::live, 101);

    KTL_HASH_LITE<std::string, TRACKED> copy(map);
    EXPECT_EQ(TRACKED::live, 201);
    KTL_HASH_LITE<std::string, TRACKED> moved(std::move(copy));
    EXPECT_EQ(TRACKED::live, 201);
    EXPECT_EQ(moved.size(), 100u);
    EXPECT_TRUE(copy.empty());  // NOLINT: a moved-from map is empty and usable
    copy.insert(std::string("again"), TRACKED("w"));
    EXPECT_EQ(copy.size(), 1u);

    map.clear();
    EXPECT_EQ(map.size(), 0u);
    EXPECT_EQ(map.arena(), nullptr);
    EXPECT_EQ(map.bucket_count(), 61u);
    EXPECT_EQ(TRACKED::live, 102);  // the local value, moved's 100, copy's 1
    map.insert(std::string("after clear"), TRACKED("z"));
    EXPECT_EQ(map.find("after clear")->second.payload[0], "z");
  }
  EXPECT_EQ(TRACKED::live, 0);
}

TEST(KtlHashLite, OverAlignedValuesAreAligned) {
  struct alignas(32) WIDE {
    double lanes[4];
  };
  KTL_HASH_LITE<int, WIDE> map;
  for (int i = 0; i < 100; ++i) {
    auto [it, inserted] = map.insert(i, WIDE{{1.0 * i, 0, 0, 0}});
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(&it->second) % 32, 0u);
  }
  EXPECT_EQ(map.find(42)->second.lanes[0], 42.0);
}

// ---------------------------------------------------------------------------------------------
// KTL_ENUM_FLAG

TEST(KtlEnumFlag, ValueIsBitModuloThirtyTwoOfWordDividedByThirtyTwo) {
  KTL_ENUM_FLAG flags(93);
  EXPECT_EQ(flags.words().size(), 3u);
  flags.set(33);
  EXPECT_EQ(flags.words()[0], 0u);
  EXPECT_EQ(flags.words()[1], 1u << 1);
  EXPECT_TRUE(flags.is_set(33));
  EXPECT_FALSE(flags.is_set(1));
  EXPECT_FALSE(flags.is_set(32));
  flags.set(0);
  flags.set(31);
  flags.set(92);
  EXPECT_EQ(flags.words()[0], 0x80000001u);
  EXPECT_EQ(flags.words()[2], 1u << 28);
  EXPECT_EQ(flags.count(), 4u);
  flags.clear(33);
  EXPECT_FALSE(flags.is_set(33));
}

TEST(KtlEnumFlag, ValuesBeyondTheStoredWords) {
  KTL_ENUM_FLAG flags(10);
  EXPECT_FALSE(flags.is_set(1000));
  flags.clear(1000);  // nothing to clear
  EXPECT_EQ(flags.words().size(), 1u);
  flags.set(100);  // grows
  EXPECT_EQ(flags.words().size(), 4u);
  EXPECT_TRUE(flags.is_set(100));
  EXPECT_FALSE(flags.is_set(99));

  KTL_ENUM_FLAG grown;
  grown.set(100);
  KTL_ENUM_FLAG sized(500);
  sized.set(100);
  EXPECT_EQ(grown, sized);  // the same values, whatever the stored size
  sized.set(400);
  EXPECT_FALSE(grown == sized);
}

TEST(KtlEnumFlag, EnumOverloads) {
  enum class RAM_FLAG : int { NEGATIVE = -1, BYTE_ENABLE = 3, MIXED_PORT = 40 };
  KTL_ENUM_FLAG flags;
  flags.set(RAM_FLAG::MIXED_PORT);
  EXPECT_TRUE(flags.is_set(RAM_FLAG::MIXED_PORT));
  EXPECT_TRUE(flags.is_set(40u));
  EXPECT_FALSE(flags.is_set(RAM_FLAG::BYTE_ENABLE));
  EXPECT_FALSE(flags.is_set(RAM_FLAG::NEGATIVE));
  EXPECT_THROW(flags.set(RAM_FLAG::NEGATIVE), std::out_of_range);
  flags.clear(RAM_FLAG::MIXED_PORT);
  EXPECT_TRUE(flags.none());
}

}  // namespace
