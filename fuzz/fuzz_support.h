// What every fuzz target shares: the input as text, the check that ends the run on a broken
// promise, and where the source tree is.
#pragma once

// Overview
//   A target is one function, LLVMFuzzerTestOneInput, that hands the bytes to a reader and checks
//   what the reader promises beyond not crashing (a text it accepted reads back the same after it is
//   written). Under libFuzzer (make fuzz) each target is its own program; the corpus-replay test
//   compiles every target into one program under another name each (see fuzz_targets.def).
//   A broken promise prints what broke and aborts, which both libFuzzer and the test report.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace platform::fuzz {

inline std::string_view text_of(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

[[noreturn]] inline void broken(const char* what, const std::string& detail) {
  std::fprintf(stderr, "fuzz check failed: %s\n%s\n", what, detail.c_str());
  std::abort();
}

inline void check(bool ok, const char* what, const std::string& detail = {}) {
  if (!ok) broken(what, detail);
}

// A refused text's error starts with the file's name, then the place it gives, if any: a line
// ("file:7: ...") or a line and column ("file:7:12: ..."). The line lies within the text (a text of n
// line ends has n + 1 lines) and the column within its line, or one past its last byte.
inline void check_error_place(const std::string& error, std::string_view file, std::string_view text) {
  check(error.size() > file.size() && error.compare(0, file.size(), file) == 0 && error[file.size()] == ':',
        "a refused text names the file", error);
  size_t at = file.size() + 1;
  // A number of at most 18 digits ended by ':' at `at`, or none (`at` stays).
  const auto number = [&](uint64_t* out) {
    size_t end = at;
    uint64_t value = 0;
    while (end < error.size() && end - at < 18 && error[end] >= '0' && error[end] <= '9') {
      value = value * 10 + static_cast<uint64_t>(error[end] - '0');
      ++end;
    }
    if (end == at || end == error.size() || error[end] != ':') return false;
    at = end + 1;
    *out = value;
    return true;
  };
  uint64_t line = 0;
  uint64_t column = 0;
  if (!number(&line)) return;
  check(line > 0, "an error's line counts from 1", error);
  size_t begin = 0;
  for (uint64_t n = 1; n < line; ++n) {
    const size_t end = text.find('\n', begin);
    check(end != std::string_view::npos, "an error's line lies within the text", error);
    begin = end + 1;
  }
  if (!number(&column)) return;
  const size_t end = std::min(text.find('\n', begin), text.size());
  check(column > 0 && column <= end - begin + 1, "an error's column lies within its line", error);
}

// The source tree, for targets that read the shipped device data.
inline std::string source_dir() {
  return KORVAN_SOURCE_DIR;
}

}  // namespace platform::fuzz
