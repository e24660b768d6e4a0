// The source-file records of a snapshot payload: the input stands where the records stand in a good
// payload, between the header and the netlist, so every mutation lands on the records.
#include <memory>

#include "fuzz/fuzz_support.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_snapshot_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string k_netlist =
      "{\"format\":\"korvan-netlist\",\"version\":1,\"netlist\":{\"name\":\"n\",\"flatten\":0,\"modifiable\":true,"
      "\"atoms\":[]}}\n";
  std::string text =
      "kdb_format 1\nrevision \"r\"\nsnapshot 1\nfamily \"Pelgar\"\npart \"PG10-P128-C1\"\ndevice \"PG10\"\n";
  text.append(platform::fuzz::text_of(data, size));
  if (!text.empty() && text.back() != '\n') text += '\n';
  text += "netlist " + std::to_string(k_netlist.size()) + "\n" + k_netlist;
  std::unique_ptr<KHD_DESIGN_STATE> state;
  std::string revision;
  uint64_t id = 0;
  std::string error;
  const bool ok = platform::khd_parse_snapshot_text(text, "fuzz.kdb", &state, &revision, &id, &error);
  if (!ok) platform::fuzz::check_error_place(error, "fuzz.kdb", text);
  return 0;
}
