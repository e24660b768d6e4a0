// Fuzz targets that run library code beyond a reader: an internal error is a finding.
#pragma once

#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/messages/msg_internal_error.h"

namespace platform::fuzz {

// Under libFuzzer an internal error aborts with its text, so that the input is kept as a finding. A
// handler already installed (the corpus-replay test's, which throws) stays. Installed once per process.
inline void abort_on_internal_errors() {
  static const bool installed = [] {
    const internal_error_handler previous =
        set_internal_error_handler([](const char* text, const char* module, const char* source, int line) {
          broken("internal error", std::string(module) + " " + source + ":" + std::to_string(line) + ": " + text);
        });
    if (previous != nullptr) set_internal_error_handler(previous);
    return true;
  }();
  (void)installed;
}

}  // namespace platform::fuzz
