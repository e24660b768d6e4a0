// The text of a revision's lock file, which another program may have written anything into: the
// holder it names for the waiting messages is a positive process id written in it, or none.
#include <string>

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
  return 0;
}
