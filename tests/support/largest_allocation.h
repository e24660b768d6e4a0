// The largest single heap block asked for while a LARGEST_ALLOCATION lives, for tests that a reader
// answers a few bytes declaring a huge size without allocating for the declaration. It counts under
// the address sanitizer (the test build), whose allocator reports every block; elsewhere
// counting() is false and the figure stays 0.
#pragma once

#include <cstddef>

namespace platform::test {

class LARGEST_ALLOCATION {
 public:
  LARGEST_ALLOCATION();
  ~LARGEST_ALLOCATION();
  LARGEST_ALLOCATION(const LARGEST_ALLOCATION&) = delete;
  LARGEST_ALLOCATION& operator=(const LARGEST_ALLOCATION&) = delete;

  // Whether blocks are being counted in this build.
  static bool counting();
  // Bytes of the largest block asked for (by any thread) since construction or the last reset().
  size_t bytes() const;
  void reset();
};

}  // namespace platform::test
