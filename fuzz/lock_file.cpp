// The texts a waiting program reads to name a revision's holders: the lock file, which another
// program may have written anything into (the holder it names is a positive process id written in
// it, or none), and the system's table of locks, read as the same input (every holder it names is a
// positive process id written in the text, other than the caller's, listed once).
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/design/khd_revision_lock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = platform::fuzz::text_of(data, size);
  const long pid = platform::khd_lock_holder_pid(text);
  platform::fuzz::check(pid >= 0, "a holder is a process id or none", std::to_string(pid));
  if (pid > 0) {
    platform::fuzz::check(pid <= 0x7FFFFFFF && text.find(std::to_string(pid)) != std::string_view::npos,
                          "the holder is written in the text", std::to_string(pid));
  }
  constexpr long k_caller = 99;
  const std::vector<long> holders = platform::khd_flock_holders(text, 0xfe, 0, 5678, k_caller);
  for (size_t i = 0; i < holders.size(); ++i) {
    const std::string id = std::to_string(holders[i]);
    platform::fuzz::check(holders[i] > 0 && holders[i] <= 0x7FFFFFFF && holders[i] != k_caller,
                          "a holder is another process", id);
    platform::fuzz::check(text.find(" " + id + " ") != std::string_view::npos,
                          "the holder is written in the text", id);
    platform::fuzz::check(std::find(holders.begin(), holders.begin() + static_cast<long>(i), holders[i]) ==
                              holders.begin() + static_cast<long>(i),
                          "each holder once", id);
  }
  return 0;
}
