// The netlist snapshot file's reader: its entry points, and Boost.JSON's basic_parser driven with our
// own event handler (no document tree). Text in the writer's own form is first tried by the direct
// scanner (cdb_netlist_file_scan.cpp). The handler is cdb_netlist_file_reader.h; the writer is
// cdb_netlist_file_writer.cpp.
#include "platform/netlist/cdb_netlist_file.h"

#include <algorithm>
#include <boost/json/basic_parser_impl.hpp>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>

#include "platform/base/json_parse_error.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/netlist/cdb_netlist_file_reader.h"

namespace {

using namespace platform::cdb_file;
using namespace platform::cdb_file::reader;

// ---- reader: driving the parser ---------------------------------------------------------------------

class NETLIST_READER {
 public:
  explicit NETLIST_READER(const std::string& file_name) : m_parser(options(), &m_map) {
    m_error.file = file_name;
  }

  // Feeds [data, data + size) (text from offset `first`); the map's window must hold it. False on error.
  bool feed(const char* data, size_t size, uint64_t first, bool more) {
    boost::json::error_code ec;
    const size_t used = m_parser.write_some(more, data, size, ec);
    NETLIST_HANDLER& h = m_parser.handler();
    if (h.failed()) return handler_error(first + used);
    if (ec) {
      const char* text = platform::json_parse_error_text(ec);
      return place(first + used, text ? text : ec.message());
    }
    if (used < size) return place(first + used, "text after the end of the document");
    return true;
  }

  bool finish(std::unique_ptr<CDB_ATOM_NETLIST>* out) {
    NETLIST_HANDLER& h = m_parser.handler();
    if (!h.done()) return place(m_map.last(), "unexpected end of the text");
    if (!h.resolve_fanouts()) return handler_error(m_map.last());
    *out = h.take_root();
    return true;
  }

  TEXT_MAP& map() { return m_map; }
  platform::CDB_NETLIST_FILE_ERROR& error() { return m_error; }

  bool fail_io(std::string what) {
    m_error.what = std::move(what);
    return false;
  }

 private:
  static boost::json::parse_options options() {
    boost::json::parse_options opt;
    opt.max_depth = k_max_nesting;
    opt.allow_invalid_utf8 = true;  // names are bytes; the writer passes them through unchanged
    return opt;
  }

  bool place(uint64_t offset, std::string what) {
    const LINE_COL at = m_map.locate(offset);
    m_error.line = at.line;
    m_error.column = at.column;
    m_error.what = std::move(what);
    return false;
  }

  // The handler's error: at the place it named, else at the start of the token it stopped on.
  bool handler_error(uint64_t stop) {
    NETLIST_HANDLER& h = m_parser.handler();
    if (h.error_at().line != 0) {
      m_error.line = h.error_at().line;
      m_error.column = h.error_at().column;
      m_error.what = h.error();
      return false;
    }
    uint64_t start = h.event_start();
    if (start == ~uint64_t{0}) start = token_start(stop, h.event());
    return place(start, h.error());
  }

  // The parser stops at a string's closing quote, after a number, and on the first character of
  // anything else; walk back to where the token began.
  uint64_t token_start(uint64_t stop, EVENT event) {
    uint64_t p = std::min(stop, m_map.last());
    const uint64_t floor = m_map.first();
    if (event == EVENT::STRING) {
      while (p > floor) {
        --p;
        if (m_map.at(p) != '"') continue;
        uint64_t slashes = 0;
        while (p - slashes > floor && m_map.at(p - slashes - 1) == '\\') ++slashes;
        if (slashes % 2 == 0) return p;
      }
      return floor;
    }
    if (event == EVENT::NUMBER) {
      while (p > floor && std::strchr("0123456789+-.eE", m_map.at(p - 1)) != nullptr) --p;
      return p;
    }
    if (event == EVENT::LITERAL) {
      while (p > floor && std::isalpha(static_cast<unsigned char>(m_map.at(p - 1)))) --p;
    }
    return p;
  }

  TEXT_MAP m_map;
  boost::json::basic_parser<NETLIST_HANDLER> m_parser;
  platform::CDB_NETLIST_FILE_ERROR m_error;
};

// The bytes from `start` to the stream's end (0 where it cannot tell), the stream put back at
// `start` (failed if it cannot go back).
uint64_t stream_bytes_left(std::istream& in, std::istream::pos_type start) {
  in.seekg(0, std::ios::end);
  const std::istream::pos_type end = in.tellg();
  in.clear();
  in.seekg(start);
  return end != std::istream::pos_type(-1) && end > start ? static_cast<uint64_t>(end - start) : 0;
}

bool report(NETLIST_READER& reader, std::string* error, platform::CDB_NETLIST_FILE_ERROR* detail) {
  if (error != nullptr) *error = reader.error().text();
  if (detail != nullptr) *detail = reader.error();
  return false;
}

}  // namespace

namespace platform {

bool cdb_netlist_from_json(std::string_view text, const std::string& file_name,
                           std::unique_ptr<CDB_ATOM_NETLIST>* out, std::string* error,
                           CDB_NETLIST_FILE_ERROR* detail, size_t scan_chunk_bytes) {
  if (scan_text(text, out, scan_chunk_bytes)) return true;
  NETLIST_READER reader(file_name);
  reader.map().set_window(text.data(), text.data() + text.size(), 0);
  if (!reader.feed(text.data(), text.size(), 0, false) || !reader.finish(out))
    return report(reader, error, detail);
  return true;
}

bool cdb_read_netlist_stream(std::istream& in, const std::string& file_name,
                             std::unique_ptr<CDB_ATOM_NETLIST>* out, std::string* error,
                             CDB_NETLIST_FILE_ERROR* detail, size_t chunk_bytes, uint64_t expected_bytes) {
  // Text already parsed stays in memory this far back, to place errors at the start of their token.
  constexpr size_t k_keep = size_t{64} << 10;
  chunk_bytes = std::max<size_t>(chunk_bytes, 1);
  // A stream that can go back is scanned in the writer's own form first (the general reader is
  // made only when it is needed: it costs fresh memory a first load would fault in).
  bool rewound = true;
  if (const std::istream::pos_type start = in.tellg(); start != std::istream::pos_type(-1)) {
    uint64_t bytes = stream_bytes_left(in, start);
    if (bytes == 0) bytes = expected_bytes;
    if (!in.fail() && scan_stream(in, chunk_bytes, out, bytes)) return true;
    in.clear();
    in.seekg(start);
    rewound = !in.fail();
  }
  NETLIST_READER reader(file_name);
  if (!rewound) {
    reader.fail_io("read failed");
    return report(reader, error, detail);
  }
  BIG_ARRAY<char> buffer(k_keep + chunk_bytes);
  size_t kept = 0;
  uint64_t next = 0;  // offset of the next byte to read
  for (;;) {
    in.read(buffer.data() + kept, static_cast<std::streamsize>(chunk_bytes));
    const size_t got = static_cast<size_t>(in.gcount());
    if (in.bad()) {
      reader.fail_io("read failed");
      return report(reader, error, detail);
    }
    const bool more = !in.eof();
    reader.map().set_window(buffer.data(), buffer.data() + kept + got, next - kept);
    if (!reader.feed(buffer.data() + kept, got, next, more)) return report(reader, error, detail);
    next += got;
    if (!more) break;
    const size_t total = kept + got;
    const size_t keep = std::min(total, k_keep);
    reader.map().forget_before(next - keep);
    std::memmove(buffer.data(), buffer.data() + total - keep, keep);
    kept = keep;
  }
  if (!reader.finish(out)) return report(reader, error, detail);
  return true;
}

bool cdb_read_netlist_file(const std::string& path, std::unique_ptr<CDB_ATOM_NETLIST>* out,
                           std::string* error, CDB_NETLIST_FILE_ERROR* detail) {
  ostrel_ifstream in(path, std::ios::binary);
  if (!in.is_open()) {
    // The reason, from the same judge the stream opened through (a FIFO is refused, not waited on).
    std::string why;
    platform::regular_file_is_readable(path, &why);
    CDB_NETLIST_FILE_ERROR e;
    e.file = path;
    e.what = "cannot open the file" + (why.empty() ? std::string() : ": " + why);
    if (error != nullptr) *error = e.text();
    if (detail != nullptr) *detail = e;
    return false;
  }
  return cdb_read_netlist_stream(in, path, out, error, detail);
}

}  // namespace platform
