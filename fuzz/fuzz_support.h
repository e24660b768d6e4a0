// What every fuzz target shares: the input as text, the check that ends the run on a broken
// promise, and where the source tree is.
#pragma once

// Overview
//   A target is one function, LLVMFuzzerTestOneInput, that hands the bytes to a reader and checks
//   what the reader promises beyond not crashing (a text it accepted reads back the same after it is
//   written). Under libFuzzer (make fuzz) each target is its own program; the corpus-replay test
//   compiles every target into one program under another name each (see fuzz_targets.def).
//   A broken promise prints what broke and aborts, which both libFuzzer and the test report.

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

// The source tree, for targets that read the shipped device data.
inline std::string source_dir() {
  return KORVAN_SOURCE_DIR;
}

}  // namespace platform::fuzz
