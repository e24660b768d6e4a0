// Huge-page advice, lazily freed pages, and the blocks the huge-page resource keeps for reuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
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

// Pages freed lazily read as they were or as zero (the kernel took them), and take writes again as
// ever; the limit for kept memory is never below what is kept as it is.
TEST(HugePages, LazilyFreedPagesStayUsable) {
  const std::size_t bytes = 2 * k_huge;
  auto* block = static_cast<unsigned char*>(std::aligned_alloc(k_huge, bytes));
  ASSERT_NE(block, nullptr);
  for (std::size_t i = 0; i < bytes; ++i) block[i] = static_cast<unsigned char>(pattern(i) | 1);
  platform::free_pages_lazily(block, bytes);
  std::size_t other = 0;
  for (std::size_t i = 0; i < bytes; ++i) other += block[i] != 0 && block[i] != (pattern(i) | 1);
  EXPECT_EQ(other, 0u);
  for (std::size_t i = 0; i < bytes; ++i) block[i] = pattern(i);
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < bytes; ++i) wrong += block[i] != pattern(i);
  EXPECT_EQ(wrong, 0u);
  std::free(block);
  EXPECT_GE(platform::kept_memory_limit(), platform::k_kept_as_is_bytes);
  EXPECT_EQ(platform::kept_memory_limit(), platform::kept_memory_limit());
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

}  // namespace
