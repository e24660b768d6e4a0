// Tests of memory tags, counting segments and printf-style formatting into strings.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/huge_pages.h"
#include "platform/base/mem_segments.h"

namespace {

TEST(MemTagsTest, TagIsRegisteredWhileAnyRegistrationLives) {
  const char* tag = "MEM_TEST_TAG";
  EXPECT_FALSE(platform::mem_tag_is_registered(tag));
  {
    MEM_INITIALIZER outer(tag);
    EXPECT_TRUE(platform::mem_tag_is_registered(tag));
    {
      MEM_INITIALIZER inner(std::string(tag).c_str());  // same text, other pointer
      EXPECT_TRUE(platform::mem_tag_is_registered(tag));
    }
    EXPECT_TRUE(platform::mem_tag_is_registered(tag));
    EXPECT_FALSE(platform::mem_tag_is_registered("MEM_TEST_OTHER"));
  }
  EXPECT_FALSE(platform::mem_tag_is_registered(tag));

  MEM_INITIALIZER none(nullptr);
  EXPECT_FALSE(platform::mem_tag_is_registered(nullptr));
  EXPECT_FALSE(platform::mem_tag_is_registered(""));
}

TEST(MemSegmentTest, CountsBytesAndAllocationsWithPeaks) {
  MEM_SEGMENT segment("test");
  EXPECT_EQ(segment.name(), "test");

  void* a = segment.allocate(100, 8);
  void* b = segment.allocate(28, 64);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 64, 0u);
  EXPECT_EQ(segment.bytes_in_use(), 128u);
  EXPECT_EQ(segment.allocations_in_use(), 2u);

  segment.deallocate(a, 100, 8);
  EXPECT_EQ(segment.bytes_in_use(), 28u);
  EXPECT_EQ(segment.allocations_in_use(), 1u);
  EXPECT_EQ(segment.peak_bytes(), 128u);
  EXPECT_EQ(segment.peak_allocations(), 2u);

  void* c = segment.allocate(50, 8);
  EXPECT_EQ(segment.peak_bytes(), 128u);  // 78 in use does not raise the peak
  segment.deallocate(c, 50, 8);
  segment.deallocate(b, 28, 64);
  EXPECT_EQ(segment.bytes_in_use(), 0u);
  EXPECT_EQ(segment.allocations_in_use(), 0u);

  // Standard containers allocate through it and give everything back.
  {
    std::pmr::vector<std::pmr::string> texts(&segment);
    for (int i = 0; i < 100; ++i) texts.emplace_back(std::string(40, static_cast<char>('a' + i % 26)));
    EXPECT_GT(segment.bytes_in_use(), 100u * 40u);
    EXPECT_EQ(std::string_view(texts[27]), std::string(40, 'b'));
  }
  EXPECT_EQ(segment.bytes_in_use(), 0u);
  EXPECT_EQ(segment.allocations_in_use(), 0u);

  MEM_SEGMENT other("other");
  EXPECT_TRUE(segment.is_equal(segment));
  EXPECT_FALSE(segment.is_equal(other));
}

TEST(MemSegmentTest, DefaultSegmentIsOneNamedSegment) {
  MEM_SEGMENT* segment = MEM_MANAGER::get_default_segment();
  ASSERT_NE(segment, nullptr);
  EXPECT_EQ(segment, MEM_MANAGER::get_default_segment());
  EXPECT_EQ(segment->name(), "default");
  const size_t before = segment->bytes_in_use();
  void* p = segment->allocate(24);
  EXPECT_EQ(segment->bytes_in_use(), before + 24);
  segment->deallocate(p, 24);
  EXPECT_EQ(segment->bytes_in_use(), before);
}

bool vsprintf_through(std::string* out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const bool ok = platform::stl_raw_vsprintf(out, format, args);
  va_end(args);
  return ok;
}

TEST(StlRawSprintfTest, ReplacesContentWithTextOfAnyLength) {
  std::string out = "previous content";
  EXPECT_TRUE(MEM_DETAIL::stl_raw_sprintf(&out, "%d-%s-%03u", 42, "abc", 7u));
  EXPECT_EQ(out, "42-abc-007");

  const std::string big(3000, 'x');
  EXPECT_TRUE(MEM_DETAIL::stl_raw_sprintf(&out, "[%s|%5d]", big.c_str(), 12));
  EXPECT_EQ(out.size(), 3000u + 8u);
  EXPECT_EQ(out, "[" + big + "|   12]");

  // Right at the edge of a typical stack buffer.
  for (size_t n : {510u, 511u, 512u, 513u, 1023u, 1024u, 1025u}) {
    const std::string text(n, 'y');
    EXPECT_TRUE(MEM_DETAIL::stl_raw_sprintf(&out, "%s", text.c_str()));
    EXPECT_EQ(out, text);
  }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-zero-length"
  out = "not empty";
  EXPECT_TRUE(MEM_DETAIL::stl_raw_sprintf(&out, ""));
  EXPECT_EQ(out, "");
#pragma GCC diagnostic pop

  // The argument may be the string being replaced.
  out = "self";
  EXPECT_TRUE(MEM_DETAIL::stl_raw_sprintf(&out, "<%s><%s>", out.c_str(), out.c_str()));
  EXPECT_EQ(out, "<self><self>");

  EXPECT_FALSE(MEM_DETAIL::stl_raw_sprintf(nullptr, "%d", 1));

  EXPECT_TRUE(vsprintf_through(&out, "%s=%ld", big.c_str(), 123456789L));
  EXPECT_EQ(out, big + "=123456789");
}

// Every block is as large and as aligned as asked (the sanitizer sees any byte written past it),
// and blocks from a huge page up start on a huge page.
TEST(HugePageResource, BlocksHaveTheirSizeAndAlignment) {
  std::pmr::memory_resource* resource = platform::huge_page_resource();
  EXPECT_EQ(resource, platform::huge_page_resource());
  EXPECT_TRUE(resource->is_equal(*platform::huge_page_resource()));
  struct CASE {
    size_t bytes;
    size_t alignment;
  };
  const CASE cases[] = {{1, 1}, {100, 8}, {4096, 4096}, {platform::k_huge_page_bytes, 64},
                        {platform::k_huge_page_bytes + 1, 64}, {3 * platform::k_huge_page_bytes - 5, 16}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.bytes);
    auto* p = static_cast<unsigned char*>(resource->allocate(c.bytes, c.alignment));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.alignment, 0u);
    if (c.bytes >= platform::k_huge_page_bytes) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % platform::k_huge_page_bytes, 0u);
    }
    p[0] = 1;
    p[c.bytes - 1] = 2;
    resource->deallocate(p, c.bytes, c.alignment);
  }
}

// A freed large block is kept and handed out again for the same rounded size (memory a netlist
// already faulted in serves the next one); a kept block is whole and still aligned, and releasing
// the kept blocks leaves the resource working.
TEST(HugePageResource, FreedLargeBlocksAreReused) {
  std::pmr::memory_resource* resource = platform::huge_page_resource();
  platform::release_kept_huge_pages();
  const size_t bytes = 2 * platform::k_huge_page_bytes;
  auto* first = static_cast<unsigned char*>(resource->allocate(bytes, 64));
  first[bytes - 1] = 7;
  resource->deallocate(first, bytes, 64);
  // Another size does not take it; the same rounded size does.
  auto* other = static_cast<unsigned char*>(resource->allocate(3 * platform::k_huge_page_bytes, 64));
  EXPECT_NE(other, first);
  auto* again = static_cast<unsigned char*>(resource->allocate(bytes - 100, 64));
  EXPECT_EQ(again, first);
  again[0] = 1;
  again[bytes - 101] = 2;
  resource->deallocate(again, bytes - 100, 64);
  resource->deallocate(other, 3 * platform::k_huge_page_bytes, 64);
  platform::release_kept_huge_pages();
  auto* fresh = static_cast<unsigned char*>(resource->allocate(bytes, 64));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(fresh) % platform::k_huge_page_bytes, 0u);
  fresh[bytes - 1] = 3;
  resource->deallocate(fresh, bytes, 64);
  platform::release_kept_huge_pages();
}

}  // namespace
