// Faulting in, huge-page advice, and the blocks the huge-page resource makes ahead of a run of asks.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "platform/base/huge_pages.h"

namespace {

constexpr std::size_t k_huge = platform::k_huge_page_bytes;

// Polls `done` for a few seconds: the worker that makes blocks ahead runs on its own time.
template <class PREDICATE>
bool eventually(PREDICATE done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Blocks are made ahead whatever the machine's load while a test holds one of these.
struct READ_AHEAD_ALWAYS {
  READ_AHEAD_ALWAYS() { platform::set_huge_page_read_ahead(platform::HUGE_PAGE_READ_AHEAD::ALWAYS); }
  ~READ_AHEAD_ALWAYS() { platform::set_huge_page_read_ahead(platform::HUGE_PAGE_READ_AHEAD::WHEN_IDLE); }
};

unsigned char pattern(std::size_t i) { return static_cast<unsigned char>((i * 131) ^ (i >> 9)); }

// Neither call changes a byte of the memory, inside the range or out of it, whatever the range's
// start and length (a range starting inside a page, shorter than a page, across huge pages).
TEST(HugePages, FaultingInAndAdviceKeepTheContents) {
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
    platform::fault_in_pages(block + c.offset, c.bytes);
    platform::advise_huge_pages(block + c.offset, c.bytes);
    std::size_t changed = 0;
    for (std::size_t i = 0; i < bytes; ++i) changed += block[i] != pattern(i);
    EXPECT_EQ(changed, 0u);
  }
  platform::fault_in_pages(nullptr, 0);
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

// A run of asks for one size is served by fresh blocks and then by blocks made ahead: every block
// handed out is whole, aligned and its own (what one holder writes, no other block shows), and
// releasing the kept blocks leaves nothing kept, even while the worker was making more.
TEST(HugePages, BlocksMadeAheadAreWholeAndHandedOutOnce) {
  READ_AHEAD_ALWAYS always;
  std::pmr::memory_resource* resource = platform::huge_page_resource();
  platform::release_kept_huge_pages();
  const std::size_t bytes = 2 * k_huge;
  std::vector<unsigned char*> blocks;
  for (unsigned b = 0; b < 24; ++b) {
    auto* p = static_cast<unsigned char*>(resource->allocate(bytes, 64));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % k_huge, 0u);
    for (std::size_t i = 0; i < bytes; i += 4096) p[i] = static_cast<unsigned char>(b);
    p[bytes - 1] = static_cast<unsigned char>(b);
    blocks.push_back(p);
    // Give the worker time to get ahead now and then, so that later asks take its blocks.
    if (b % 8 == 7) eventually([] { return platform::kept_huge_page_bytes() > 0; });
  }
  for (unsigned b = 0; b < blocks.size(); ++b) {
    SCOPED_TRACE(b);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < bytes; i += 4096) wrong += blocks[b][i] != b;
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(blocks[b][bytes - 1], b);
  }
  for (unsigned char* p : blocks) resource->deallocate(p, bytes, 64);
  platform::release_kept_huge_pages();
  EXPECT_EQ(platform::kept_huge_page_bytes(), 0u);
  auto* again = static_cast<unsigned char*>(resource->allocate(bytes, 64));
  again[bytes - 1] = 1;
  resource->deallocate(again, bytes, 64);
  platform::release_kept_huge_pages();
}

// Blocks made ahead for a run of asks that stopped are given back after a while, and a run starts
// again later.
TEST(HugePages, BlocksMadeAheadAndNotTakenAreGivenBack) {
  READ_AHEAD_ALWAYS always;
  std::pmr::memory_resource* resource = platform::huge_page_resource();
  platform::release_kept_huge_pages();
  const std::size_t bytes = k_huge;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::vector<void*> blocks;
    for (int b = 0; b < 4; ++b) blocks.push_back(resource->allocate(bytes, 64));
    EXPECT_TRUE(eventually([] { return platform::kept_huge_page_bytes() > 0; }));
    EXPECT_TRUE(eventually([] { return platform::kept_huge_page_bytes() == 0; }));
    for (void* p : blocks) resource->deallocate(p, bytes, 64);
    platform::release_kept_huge_pages();
    // A new run is two misses apart from the last one by more than the run's gap.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
}

// A child forked while the workers run has none of them; its own runs of asks are served (by
// workers it starts) without waiting on the parent's, and it ends rather than hang.
TEST(HugePages, AForkedChildAllocatesWithoutTheParentsWorkers) {
  READ_AHEAD_ALWAYS always;
  std::pmr::memory_resource* resource = platform::huge_page_resource();
  platform::release_kept_huge_pages();
  std::vector<void*> blocks;
  for (int b = 0; b < 4; ++b) blocks.push_back(resource->allocate(k_huge, 64));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(20);  // a hang ends the child with a signal
    std::vector<void*> mine;
    for (int b = 0; b < 12; ++b) mine.push_back(resource->allocate(k_huge, 64));
    const bool made_ahead = eventually([] { return platform::kept_huge_page_bytes() > 0; });
    for (void* p : mine) resource->deallocate(p, k_huge, 64);
    platform::release_kept_huge_pages();
    std::_Exit(made_ahead && platform::kept_huge_page_bytes() == 0 ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << "the child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  if (WIFEXITED(status)) {
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  for (void* p : blocks) resource->deallocate(p, k_huge, 64);
  platform::release_kept_huge_pages();
}

// Switched off, a run of asks is served by fresh blocks only, and nothing is made ahead.
TEST(HugePages, NothingIsMadeAheadWhenSwitchedOff) {
  std::pmr::memory_resource* resource = platform::huge_page_resource();
  platform::release_kept_huge_pages();
  platform::set_huge_page_read_ahead(platform::HUGE_PAGE_READ_AHEAD::NEVER);
  std::vector<void*> blocks;
  for (int b = 0; b < 6; ++b) blocks.push_back(resource->allocate(k_huge, 64));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(platform::kept_huge_page_bytes(), 0u);
  platform::set_huge_page_read_ahead(platform::HUGE_PAGE_READ_AHEAD::WHEN_IDLE);
  for (void* p : blocks) resource->deallocate(p, k_huge, 64);
  platform::release_kept_huge_pages();
}

}  // namespace
