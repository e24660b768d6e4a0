// Where a failed Tcl script's message places its error: the input is an errorInfo text (a script's
// own words end up in it). The place is empty or ends with ": ", and names a line given in the text.
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/framework/kexe_framework.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string info(platform::fuzz::text_of(data, size));
  const std::string place = platform::kexe_tcl_error_place(info, "s.tcl");
  if (!place.empty()) {
    platform::fuzz::check(place.size() >= 2 && place.compare(place.size() - 2, 2, ": ") == 0,
                          "a place ends with \": \"", place);
    platform::fuzz::check(info.find("(file \"") != std::string::npos, "a place comes from a file frame", info);
  }
  return 0;
}
