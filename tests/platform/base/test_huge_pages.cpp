// Huge-page advice, populating, and the blocks the huge-page resource keeps for reuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "platform/base/huge_pages.h"

namespace {

constexpr std::size_t k_huge = platform::k_huge_page_bytes;

unsigned char pattern(std::size_t i) { return static_cast<unsigned char>((i * 131) ^ (i >> 9)); }

// Advice changes no byte of the memory, inside the range or out of it, whatever the range's start
// and length (a range starting inside a page, shorter than a page, across huge pages).
TEST(HugePages, AdviceKeepsTheContents) {
  const std::size_t bytes = 3 * k_huge;
  auto* block = static_cast<unsigned char*>(std::aligned_alloc(k_huge, bytes));
  ASSERT_NE(block, nullptr);
  for (std::size_t i = 0; i < bytes; ++i) block[i] = pattern(i);
  struct CASE {
    std::size_t offset;
    std::size_t bytes;
  };
  const CASE cases[] = {{0, bytes}, {1, 1}, {4095, 2}, {100, k_huge}, {k_huge - 7, k_huge + 14}, {5000, 0}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << "+" << c.bytes);
    platform::advise_huge_pages(block + c.offset, c.bytes);
    std::size_t changed = 0;
    for (std::size_t i = 0; i < bytes; ++i) changed += block[i] != pattern(i);
    EXPECT_EQ(changed, 0u);
  }
  platform::advise_huge_pages(nullptr, 0);
  std::free(block);
}

// Faulting pages in ahead changes no byte, whatever the range (inside a page, across huge pages,
// empty), even while another thread writes to the same pages; the memory stays writable.
TEST(HugePages, PopulatingKeepsTheContents) {
  const std::size_t bytes = 3 * k_huge;
  auto* block = static_cast<unsigned char*>(std::aligned_alloc(k_huge, bytes));
  ASSERT_NE(block, nullptr);
  platform::advise_huge_pages(block, bytes);
  for (std::size_t i = 0; i < k_huge; ++i) block[i] = pattern(i);  // the rest is still fresh
  struct CASE {
    std::size_t offset;
    std::size_t bytes;
  };
  const CASE cases[] = {{1, 1}, {4095, 2}, {100, k_huge}, {k_huge - 7, k_huge + 14}, {5000, 0}, {0, bytes}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << "+" << c.bytes);
    platform::populate_pages(block + c.offset, c.bytes);
    std::size_t changed = 0;
    for (std::size_t i = 0; i < k_huge; ++i) changed += block[i] != pattern(i);
    EXPECT_EQ(changed, 0u);
    EXPECT_EQ(std::count(block + k_huge, block + bytes, 0), static_cast<std::ptrdiff_t>(bytes - k_huge));
  }
  // A writer and a populating thread on the same fresh pages.
  auto* fresh = static_cast<unsigned char*>(std::aligned_alloc(k_huge, bytes));
  ASSERT_NE(fresh, nullptr);
  std::thread populate([&] {
    for (std::size_t at = 0; at < bytes; at += 64 << 10) platform::populate_pages(fresh + at, 64 << 10);
  });
  for (std::size_t i = 0; i < bytes; ++i) fresh[i] = pattern(i);
  populate.join();
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < bytes; ++i) wrong += fresh[i] != pattern(i);
  EXPECT_EQ(wrong, 0u);
  std::free(fresh);
  std::free(block);
}

// Huge pages made ready are kept, as many as asked and no more, and are the blocks the next
// requests for one huge page get; released, nothing is kept.
TEST(HugePages, PreparedPagesAreKeptForTheNextBlocks) {
  std::pmr::memory_resource* resource = platform::huge_page_resource();
  platform::release_kept_huge_pages();
  platform::prepare_huge_pages(1);
  platform::prepare_huge_pages(2);
  platform::prepare_huge_pages(2);
  EXPECT_EQ(platform::kept_huge_page_bytes(), 2 * k_huge);
  void* a = resource->allocate(k_huge, 64);
  void* b = resource->allocate(k_huge - 1000, 64);
  EXPECT_EQ(platform::kept_huge_page_bytes(), 0u);
  EXPECT_NE(a, b);
  std::fill_n(static_cast<unsigned char*>(a), k_huge, 1);
  std::fill_n(static_cast<unsigned char*>(b), k_huge - 1000, 2);
  EXPECT_EQ(static_cast<unsigned char*>(a)[k_huge - 1], 1);
  // Kept blocks of another size do not count as ready.
  void* large = resource->allocate(2 * k_huge, 64);
  resource->deallocate(large, 2 * k_huge, 64);
  platform::prepare_huge_pages(1);
  EXPECT_EQ(platform::kept_huge_page_bytes(), 3 * k_huge);
  resource->deallocate(a, k_huge, 64);
  resource->deallocate(b, k_huge - 1000, 64);
  platform::prepare_huge_pages(2);
  EXPECT_EQ(platform::kept_huge_page_bytes(), 5 * k_huge);
  platform::release_kept_huge_pages();
  EXPECT_EQ(platform::kept_huge_page_bytes(), 0u);
}

// Every keeper of freed memory keeps within one room of kept_memory_limit(): a block freed while
// the room is full goes back rather than being kept, a block that fits is kept, and taking room
// never counts past the limit. Released, nothing is kept and the room is whole again.
TEST(HugePages, KeepersShareOneRoom) {
  std::pmr::memory_resource* resource = platform::huge_page_resource();
  const std::size_t limit = platform::kept_memory_limit();
  EXPECT_GE(limit, platform::k_min_kept_bytes);
  EXPECT_EQ(limit, platform::kept_memory_limit());
  platform::release_kept_huge_pages();
  ASSERT_EQ(platform::kept_memory_bytes(), 0u);
  void* small = resource->allocate(k_huge, 64);
  void* large = resource->allocate(2 * k_huge, 64);
  // Another keeper holds all but one huge page of the room.
  ASSERT_TRUE(platform::take_kept_room(limit - k_huge));
  EXPECT_FALSE(platform::take_kept_room(2 * k_huge));
  EXPECT_EQ(platform::kept_memory_bytes(), limit - k_huge);
  resource->deallocate(large, 2 * k_huge, 64);
  EXPECT_EQ(platform::kept_huge_page_bytes(), 0u);
  resource->deallocate(small, k_huge, 64);
  EXPECT_EQ(platform::kept_huge_page_bytes(), k_huge);
  EXPECT_EQ(platform::kept_memory_bytes(), limit);
  EXPECT_FALSE(platform::take_kept_room(1));
  EXPECT_FALSE(platform::take_kept_room(~std::size_t{0}));
  platform::give_kept_room(limit - k_huge);
  // The kept block comes back out, and its room with it.
  void* again = resource->allocate(k_huge, 64);
  EXPECT_EQ(again, small);
  EXPECT_EQ(platform::kept_memory_bytes(), 0u);
  resource->deallocate(again, k_huge, 64);
  platform::release_kept_huge_pages();
  EXPECT_EQ(platform::kept_memory_bytes(), 0u);
  EXPECT_EQ(platform::kept_huge_page_bytes(), 0u);
}

// Freed blocks come back for the same rounded size, each whole, aligned and its own (what one holder
// writes, no other block shows); a block of another size is not handed out for it, and releasing
// leaves nothing kept.
TEST(HugePages, FreedBlocksAreKeptAndHandedOutOnce) {
  std::pmr::memory_resource* resource = platform::huge_page_resource();
  platform::release_kept_huge_pages();
  const std::size_t bytes = 2 * k_huge;
  std::vector<unsigned char*> blocks;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    for (unsigned b = 0; b < 6; ++b) {
      auto* p = static_cast<unsigned char*>(resource->allocate(bytes - 100, 64));
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % k_huge, 0u);
      for (std::size_t i = 0; i < bytes; i += 4096) p[i] = static_cast<unsigned char>(b);
      p[bytes - 1] = static_cast<unsigned char>(b);
      blocks.push_back(p);
    }
    for (unsigned b = 0; b < blocks.size(); ++b) {
      std::size_t wrong = 0;
      for (std::size_t i = 0; i < bytes; i += 4096) wrong += blocks[b][i] != b;
      EXPECT_EQ(wrong, 0u) << b;
      EXPECT_EQ(blocks[b][bytes - 1], b);
    }
    const std::vector<unsigned char*> freed = blocks;
    for (unsigned char* p : blocks) resource->deallocate(p, bytes - 100, 64);
    blocks.clear();
    EXPECT_EQ(platform::kept_huge_page_bytes(), 6 * bytes);
    // Another size finds nothing kept for it.
    void* other = resource->allocate(3 * k_huge, 64);
    EXPECT_EQ(platform::kept_huge_page_bytes(), 6 * bytes);
    resource->deallocate(other, 3 * k_huge, 64);
    if (round == 0) {
      // The same size takes the kept blocks back, each once.
      for (unsigned b = 0; b < 6; ++b) {
        blocks.push_back(static_cast<unsigned char*>(resource->allocate(bytes, 64)));
        EXPECT_NE(std::find(freed.begin(), freed.end(), blocks.back()), freed.end());
      }
      std::vector<unsigned char*> sorted = blocks;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
      blocks.clear();
      for (unsigned char* p : sorted) resource->deallocate(p, bytes, 64);
      platform::release_kept_huge_pages();
    }
  }
  platform::release_kept_huge_pages();
  EXPECT_EQ(platform::kept_huge_page_bytes(), 0u);
}

// Blocks between the heap's and a whole huge page's share huge pages: each is aligned to its size
// rounded up to a power of two (at least what was asked), holds all its bytes, and no other block
// live at the same time overlaps it. Sizes on either side of the shared range keep their own forms.
TEST(HugePages, SharedSlotsAreAlignedAndApart) {
  std::pmr::memory_resource* resource = platform::huge_page_resource();
  constexpr std::size_t slot = platform::k_slot_bytes;
  struct CASE {
    std::size_t bytes;
    std::size_t alignment;
    std::size_t aligned_to;  // at least
  };
  const CASE cases[] = {
      {slot - 1, 8, 8},                    // from the heap
      {slot, 8, slot},                     // the smallest shared slot
      {slot + 1, 64, 2 * slot},            // rounds up to the next power of two
      {100'000, 4096, 2 * slot},           //
      {3 * slot, slot, 4 * slot},          // an alignment up to a slot is a slot's own
      {k_huge / 2, 64, k_huge / 2},        // the largest shared slot
      {k_huge / 2 + 1, 64, k_huge},        // a whole huge page
      {slot, 2 * slot, 2 * slot},          // an alignment past a slot: not shared
      {3 * k_huge + 5, 64, k_huge},        //
  };
  struct HELD {
    unsigned char* p;
    std::size_t bytes;
    std::size_t alignment;
  };
  std::vector<HELD> held;
  for (int round = 0; round < 3; ++round) {
    for (const CASE& c : cases) {
      SCOPED_TRACE(testing::Message() << c.bytes << " aligned " << c.alignment);
      auto* p = static_cast<unsigned char*>(resource->allocate(c.bytes, c.alignment));
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % c.aligned_to, 0u);
      const auto mark = static_cast<unsigned char>(held.size() + 1);
      std::fill(p, p + c.bytes, mark);
      held.push_back({p, c.bytes, c.alignment});
    }
  }
  for (std::size_t i = 0; i < held.size(); ++i) {
    const auto mark = static_cast<unsigned char>(i + 1);
    EXPECT_EQ(std::count(held[i].p, held[i].p + held[i].bytes, mark), static_cast<std::ptrdiff_t>(held[i].bytes)) << i;
  }
  for (const HELD& h : held) resource->deallocate(h.p, h.bytes, h.alignment);
}

// A table that grows by doubling, each step freeing the last, stays within two huge pages: the
// pages of the earlier steps are reused, not new memory faulted in again. Freed, the pages are kept
// for reuse by whole blocks too, and released with the rest.
TEST(HugePages, GrowingTableReusesItsPages) {
  std::pmr::memory_resource* resource = platform::huge_page_resource();
  platform::release_kept_huge_pages();
  std::set<std::uintptr_t> pages;
  for (int table = 0; table < 3; ++table) {
    unsigned char* last = nullptr;
    std::size_t last_bytes = 0;
    for (std::size_t bytes = platform::k_slot_bytes; bytes <= k_huge / 2; bytes *= 2) {
      auto* p = static_cast<unsigned char*>(resource->allocate(bytes, 64));
      if (last != nullptr) {
        std::copy(last, last + last_bytes, p);
        EXPECT_EQ(p[last_bytes - 1], static_cast<unsigned char>(last_bytes >> 16));
        resource->deallocate(last, last_bytes, 64);
      }
      std::fill(p + last_bytes, p + bytes, static_cast<unsigned char>(bytes >> 16));
      pages.insert(reinterpret_cast<std::uintptr_t>(p) & ~(k_huge - 1));
      last = p;
      last_bytes = bytes;
    }
    resource->deallocate(last, last_bytes, 64);
  }
  EXPECT_LE(pages.size(), 2u);
  EXPECT_GT(platform::kept_huge_page_bytes(), 0u);
  void* whole = resource->allocate(k_huge, 64);
  EXPECT_EQ(pages.count(reinterpret_cast<std::uintptr_t>(whole)), 1u);
  resource->deallocate(whole, k_huge, 64);
  platform::release_kept_huge_pages();
  EXPECT_EQ(platform::kept_huge_page_bytes(), 0u);
}

// Shared slots taken and given back from several threads at once: every block keeps what its
// holder wrote until it is freed.
TEST(HugePages, SharedSlotsFromSeveralThreads) {
  std::pmr::memory_resource* resource = platform::huge_page_resource();
  constexpr int k_threads = 4;
  std::vector<std::size_t> wrong(k_threads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < k_threads; ++t) {
    threads.emplace_back([&, t] {
      std::mt19937 random(static_cast<unsigned>(t) + 1);
      std::uniform_int_distribution<std::size_t> size(platform::k_slot_bytes, k_huge / 2);
      struct HELD {
        unsigned char* p;
        std::size_t bytes;
        unsigned char mark;
      };
      std::vector<HELD> held;
      for (int step = 0; step < 600; ++step) {
        if (held.size() > 6 || (!held.empty() && random() % 3 == 0)) {
          const std::size_t pick = random() % held.size();
          const HELD h = held[pick];
          for (std::size_t i = 0; i < h.bytes; i += 4093) wrong[t] += h.p[i] != h.mark;
          wrong[t] += h.p[h.bytes - 1] != h.mark;
          resource->deallocate(h.p, h.bytes, 64);
          held.erase(held.begin() + static_cast<std::ptrdiff_t>(pick));
          continue;
        }
        const std::size_t bytes = size(random);
        auto* p = static_cast<unsigned char*>(resource->allocate(bytes, 64));
        const auto mark = static_cast<unsigned char>(t * 64 + step % 64);
        std::fill(p, p + bytes, mark);
        held.push_back({p, bytes, mark});
      }
      for (const HELD& h : held) resource->deallocate(h.p, h.bytes, 64);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < k_threads; ++t) EXPECT_EQ(wrong[t], 0u) << t;
}

}  // namespace
