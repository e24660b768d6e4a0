// The snapshot payload (header, names, source records and the embedded netlist text): read or
// refused with a message, never more.
#include <memory>

#include "fuzz/fuzz_support.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_snapshot_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<KHD_DESIGN_STATE> state;
  std::string revision;
  uint64_t id = 0;
  std::string error;
  const bool ok =
      platform::khd_parse_snapshot_text(platform::fuzz::text_of(data, size), "fuzz.kdb", &state, &revision, &id, &error);
  if (!ok) platform::fuzz::check_error_place(error, "fuzz.kdb", platform::fuzz::text_of(data, size));
  return 0;
}
