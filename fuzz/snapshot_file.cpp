// The netlist snapshot file: any bytes are read or refused with a message; a netlist that was read
// is written and read again to the same text, and the streaming reader agrees with the whole-text one.
#include <memory>
#include <sstream>

#include "fuzz/fuzz_support.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_netlist_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform;
  const std::string_view text = fuzz::text_of(data, size);
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  std::string error;
  const bool ok = cdb_netlist_from_json(text, "fuzz.json", &netlist, &error);
  fuzz::check(ok || !error.empty(), "a refused text says why");

  // Small chunks move the reader's window through the text many times.
  std::istringstream in{std::string(text)};
  std::unique_ptr<CDB_ATOM_NETLIST> streamed;
  std::string stream_error;
  const bool stream_ok = cdb_read_netlist_stream(in, "fuzz.json", &streamed, &stream_error, nullptr, 61);
  fuzz::check(ok == stream_ok, "the streaming reader agrees", error + " | " + stream_error);
  if (!ok) return 0;

  const std::string written = cdb_netlist_to_json(*netlist);
  std::unique_ptr<CDB_ATOM_NETLIST> again;
  fuzz::check(cdb_netlist_from_json(written, "again.json", &again, &error), "what was written reads back", error);
  fuzz::check(cdb_netlist_to_json(*again) == written, "and writes the same text");
  return 0;
}
