// The snapshot list: read or refused; what was read writes a text that reads back to the same ids.
#include "fuzz/fuzz_support.h"
#include "platform/design/khd_project_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform;
  std::vector<uint64_t> ids;
  std::string error;
  if (!khd_parse_snapshot_list(fuzz::text_of(data, size), "fuzz.snapshots", &ids, &error)) {
    fuzz::check_error_place(error, "fuzz.snapshots", fuzz::text_of(data, size));
    return 0;
  }
  std::vector<uint64_t> again;
  const std::string written = khd_snapshot_list_text(ids);
  fuzz::check(khd_parse_snapshot_list(written, "again.snapshots", &again, &error) && again == ids,
              "what was written reads back", written + error);
  return 0;
}
