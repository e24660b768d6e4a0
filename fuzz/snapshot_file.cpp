// The netlist snapshot file: any bytes are read or refused with a message; a netlist that was read
// is written and read again to the same text, and the streaming reader and the general reader (which
// text in the writer's own form otherwise skips) agree with the whole-text one, as does the scanner
// given every line as a piece of its own.
#include <memory>
#include <sstream>
#include <streambuf>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_netlist_file.h"

namespace {

// The bytes of a text as a stream that cannot seek.
class ONE_WAY_BUF : public std::streambuf {
 public:
  explicit ONE_WAY_BUF(std::string_view text) {
    char* begin = const_cast<char*>(text.data());  // only read
    setg(begin, begin, begin + text.size());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform;
  const std::string_view text = fuzz::text_of(data, size);
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  std::string error;
  const bool ok = cdb_netlist_from_json(text, "fuzz.json", &netlist, &error);
  fuzz::check(ok || !error.empty(), "a refused text says why");
  if (!ok) fuzz::check_error_place(error, "fuzz.json", text);

  // The scanner reads a text in pieces of whole lines on several threads: with every line a piece
  // of its own, the same text is read or refused the same way.
  std::unique_ptr<CDB_ATOM_NETLIST> pieces;
  std::string pieces_error;
  const bool pieces_ok = cdb_netlist_from_json(text, "fuzz.json", &pieces, &pieces_error, nullptr, 1);
  fuzz::check(ok == pieces_ok && error == pieces_error, "reading in pieces agrees",
              error + " | " + pieces_error);

  // Small chunks move the reader's window through the text many times.
  std::istringstream in{std::string(text)};
  std::unique_ptr<CDB_ATOM_NETLIST> streamed;
  std::string stream_error;
  const bool stream_ok = cdb_read_netlist_stream(in, "fuzz.json", &streamed, &stream_error, nullptr, 61);
  fuzz::check(ok == stream_ok, "the streaming reader agrees", error + " | " + stream_error);

  // A stream that cannot go back is read by the general reader alone, never by the scanner of the
  // writer's own form: both must accept the same texts and build the same netlists.
  ONE_WAY_BUF one_way(text);
  std::istream general_in(&one_way);
  std::unique_ptr<CDB_ATOM_NETLIST> general;
  std::string general_error;
  const bool general_ok = cdb_read_netlist_stream(general_in, "fuzz.json", &general, &general_error);
  fuzz::check(ok == general_ok, "the general reader agrees", error + " | " + general_error);
  if (!ok) return 0;

  // Fan-out lists are connected in the order of their sinks in memory: both ways, every list must
  // hold together backwards as forwards.
  std::string problem;
  fuzz::check(netlist->verify(&problem), "the netlist read holds together", problem);
  fuzz::check(pieces->verify(&problem), "the netlist read in pieces holds together", problem);

  const std::string written = cdb_netlist_to_json(*netlist);
  fuzz::check(cdb_netlist_to_json(*general) == written, "and builds the same netlist");
  fuzz::check(cdb_netlist_to_json(*pieces) == written, "as reading in pieces does");
  std::unique_ptr<CDB_ATOM_NETLIST> again;
  fuzz::check(cdb_netlist_from_json(written, "again.json", &again, &error), "what was written reads back",
              error);
  fuzz::check(cdb_netlist_to_json(*again) == written, "and writes the same text");
  return 0;
}
