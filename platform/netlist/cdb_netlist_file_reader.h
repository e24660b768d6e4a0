// The event handler of the netlist snapshot file's reader: one object fed either by Boost.JSON's
// basic_parser (any JSON text) or by the direct scanner (text in the writer's own form), filling the
// same records and making the netlist with the same code. Internal to the reader's files:
//   cdb_netlist_file.cpp         driving the parser, and the public entry points
//   cdb_netlist_file_events.cpp  keys, values and ends of objects and arrays
//   cdb_netlist_file_build.cpp   making netlists, atoms and connections from the records
//   cdb_netlist_file_scan.cpp    the direct scanner of the writer's own form
#pragma once

#include <boost/json/error.hpp>
#include <boost/json/string_view.hpp>
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <limits>
#include <memory>
#include <new>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <tbb/task_arena.h>
#include <vector>

#include "platform/catalog/db_port_types.h"
#include "platform/netlist/cdb_netlist_file_records.h"

// The reader's own code is hidden from outside the library: not interposable, so the compiler may
// inline its calls between the reader's functions as it would in one file.
#pragma GCC visibility push(hidden)
namespace platform::cdb_file::reader {

namespace scan {
struct CURSOR;
struct CHUNK;
}  // namespace scan

// A port enum's size stands for "any port" in searches and "no port" in stored fields, so no term
// sits on it; every other number that the port tables do not name is a port of its own.
template <typename PORT>
inline bool is_any_port(int64_t port) {
  return port == static_cast<int64_t>(dsym_get_max_enum<PORT>());
}

// Fan-out entries as a line's scanner reads them, before the atoms they join are made.
using FANOUT_LIST = std::pmr::vector<PENDING_FANOUT>;

// Reads an atom's entry as the writer writes it into a record: the part of the direct scanner that
// needs nothing of the netlist being made, so that several threads can read lines at once, each
// with a scanner of its own (caches and scratch text are per scanner).
class ATOM_SCANNER {
 public:
  // The name caches' tables come from `caches` (the read's memory), which outlives the scanner.
  explicit ATOM_SCANNER(std::pmr::memory_resource* caches) : m_in_ports(caches), m_out_ports(caches), m_types(caches) {}

  // From the entry's '{' to its closing '}', or to the value of a "child" key (*child is then set and
  // the child netlist follows the cursor). The record is reset first; r.ordinal is the id read, and
  // the fan-out entries are added to *fanouts with it as their source. False where the text leaves
  // the writer's form or fails a check.
  bool atom(scan::CURSOR& c, ATOM_REC& r, uint64_t* seen, bool* child, FANOUT_LIST* fanouts);
  // A string as the writer writes it (see scan::CURSOR::str); the text lives until the next one.
  bool str(scan::CURSOR& c, std::string_view* out, size_t max_size);
  // Names with escapes go, unescaped, to `names` on (room for as many bytes as the lines read until
  // the next call hold), where the records read find them; null: into each record.
  void keep_names_in(char* names) { m_names = names; }

 private:
  bool terms(scan::CURSOR& c, ATOM_REC& r, TERM_LIST list, FANOUT_LIST* fanouts);
  bool iterm(scan::CURSOR& c, ATOM_REC& r);
  bool oterm(scan::CURSOR& c, ATOM_REC& r, TERM_LIST list, FANOUT_LIST* fanouts);
  bool in_port(scan::CURSOR& c, uint16_t* out);
  bool out_port(scan::CURSOR& c, uint16_t* out);
  bool attrs(scan::CURSOR& c, ATOM_REC& r);
  bool attr(scan::CURSOR& c, CGA_ATOM_ATTRS& attrs, CGA_KIND kind, int id);

  std::string m_text;  // a string with escapes, unescaped
  std::string m_lookup;
  NAME_CACHE m_in_ports, m_out_ports, m_types;
  std::string m_last_kind_text;  // the attribute kind looked up last
  CGA_KIND m_last_kind{};
  char* m_names = nullptr;
};

// What the source of the scanner's pieces of text did: filled a piece, had no more, or failed.
enum class PIECE : uint8_t { READ, END, FAILED };

// What the handler was at when it stopped, so that the reader can place the error.
enum class EVENT : uint8_t { OTHER, STRING, NUMBER, LITERAL };

class NETLIST_HANDLER {
 public:
  static constexpr size_t max_object_size = std::numeric_limits<size_t>::max();
  static constexpr size_t max_array_size = std::numeric_limits<size_t>::max();
  static constexpr size_t max_key_size = 4096;
  static constexpr size_t max_string_size = size_t{16} << 20;

  explicit NETLIST_HANDLER(TEXT_MAP* map)
      : m_map(map), m_frames(static_cast<FRAME*>(::operator new(sizeof(FRAME) * (k_max_depth + 2)))) {
    push(CTX::DOC);
  }

  // ---- results
  bool failed() const { return !m_error.empty(); }
  const std::string& error() const { return m_error; }
  LINE_COL error_at() const { return m_error_at; }
  EVENT event() const { return m_event; }
  uint64_t event_start() const { return m_event_start; }
  bool done() const { return m_done; }
  std::unique_ptr<CDB_ATOM_NETLIST> take_root() { return std::move(m_root); }

  // Connects the fan-out lists; false (with an error placed) on a bad reference.
  bool resolve_fanouts();
  // Before scanning: the size of the text to read (0: not known), so that the netlist's tables are
  // sized for the atoms it likely holds before the first is made; and the size of its pieces, which
  // bounds the memory of the connections waiting to be made as it bounds that of the text in
  // flight: their links take at most as much as 64 pieces (4 MiB at the usual size). Fresh memory
  // costs a first load more than the work on it, and a smaller buffer laid out more often costs
  // about the same: the writing keeps its locality (a bucket's terms still share a huge page).
  // The waiting lists are grouped by spans of about a 64th of the atoms expected, of at least a
  // piece's bytes / 16 atoms (a piece holds some 150 atoms): a group is connected at once, and small
  // groups would cost more in their buckets' tables than in their connections.
  void plan_read(uint64_t text_bytes, size_t piece_bytes) {
    piece_bytes = std::max<size_t>(piece_bytes, 1);
    m_expected_atoms = text_bytes / k_text_bytes_per_atom;
    m_share_entries = piece_bytes * 64 / sizeof(SINK_LINK);
    const int span_bits = std::max(std::bit_width(piece_bytes / 16), std::bit_width(m_expected_atoms / 64));
    m_waiting.set_span_shift(static_cast<unsigned>(std::max(span_bits, 1) - 1));
    m_on_one_thread = text_bytes != 0 && text_bytes <= k_pieces_on_one_thread * std::max<size_t>(piece_bytes, 1);
    start_threads();
  }

  // ---- the writer's own form: whole lines of it, in order; false where the text leaves that form
  bool scan_lines(const char* p, const char* end);
  // The same for a whole text, its atom lines read by several threads in pieces of about
  // `chunk_bytes` while the atoms are made in file order.
  bool scan_chunks(const char* begin, const char* end, size_t chunk_bytes);
  bool scan_done() const { return m_scan == SCAN::DONE; }
  // Connects the fan-out lists read by the scanner, several lists at a time; false on any bad
  // reference (the scanner needs no place: the general reader says what is wrong).
  bool connect_scanned_fanouts();
  // The same for the groups of lists whose sinks are all made, while the scan goes on.
  bool connect_whole_groups();
  // The same on threads fitted to the work: the read's own, or the caller's for a large netlist.
  bool connect_scanned_on_threads();

  // ---- parser events
  bool on_document_begin(boost::json::error_code& ec) { return check(ec, true); }
  bool on_document_end(boost::json::error_code& ec) {
    m_done = true;
    return check(ec, true);
  }
  bool on_object_begin(boost::json::error_code& ec) {
    begin_event(EVENT::OTHER);
    return check(ec, value(VALUE(VALUE::OBJECT)));
  }
  bool on_object_end(size_t, boost::json::error_code& ec) {
    begin_event(EVENT::OTHER);
    return check(ec, end_object());
  }
  bool on_array_begin(boost::json::error_code& ec) {
    begin_event(EVENT::OTHER);
    return check(ec, value(VALUE(VALUE::ARRAY)));
  }
  bool on_array_end(size_t, boost::json::error_code& ec) {
    begin_event(EVENT::OTHER);
    return check(ec, end_array());
  }
  bool on_key_part(boost::json::string_view s, size_t, boost::json::error_code&) {
    text_part(s);
    return true;
  }
  bool on_key(boost::json::string_view s, size_t, boost::json::error_code& ec) {
    const std::string_view text = text_end(s);
    return check(ec, key(text));
  }
  bool on_string_part(boost::json::string_view s, size_t, boost::json::error_code&) {
    text_part(s);
    return true;
  }
  bool on_string(boost::json::string_view s, size_t, boost::json::error_code& ec) {
    VALUE v(VALUE::STRING);
    v.text = text_end(s);
    return check(ec, value(v));
  }
  bool on_number_part(boost::json::string_view s, boost::json::error_code&) {
    if (!m_in_number) {
      m_in_number = true;
      m_number_text.clear();
      m_number_start = m_map->holds(s.data()) ? m_map->offset_of(s.data()) : k_unknown;
    }
    m_number_text.append(s.data(), s.size());
    return true;
  }
  bool on_int64(int64_t i, boost::json::string_view s, boost::json::error_code& ec) {
    VALUE v(VALUE::INTEGER);
    v.negative = i < 0;
    v.magnitude = i < 0 ? ~static_cast<uint64_t>(i) + 1 : static_cast<uint64_t>(i);
    v.text = number_end(s);
    return check(ec, value(v));
  }
  bool on_uint64(uint64_t u, boost::json::string_view s, boost::json::error_code& ec) {
    VALUE v(VALUE::INTEGER);
    v.magnitude = u;
    v.text = number_end(s);
    return check(ec, value(v));
  }
  bool on_double(double, boost::json::string_view s, boost::json::error_code& ec) {
    VALUE v(VALUE::REAL);
    v.text = number_end(s);
    return check(ec, value(v));
  }
  bool on_bool(bool b, boost::json::error_code& ec) {
    begin_event(EVENT::LITERAL);
    VALUE v(VALUE::BOOLEAN);
    v.boolean = b;
    return check(ec, value(v));
  }
  bool on_null(boost::json::error_code& ec) {
    begin_event(EVENT::LITERAL);
    return check(ec, value(VALUE(VALUE::NUL)));
  }
  bool on_comment_part(boost::json::string_view, boost::json::error_code&) { return true; }
  bool on_comment(boost::json::string_view, boost::json::error_code&) { return true; }

 private:
  static constexpr uint64_t k_unknown = ~uint64_t{0};

  struct FRAME {
    FRAME() = default;
    explicit FRAME(CTX c) : ctx(c) {}
    CTX ctx = CTX::DOC;
    FIELD field = F_NONE;  // objects: the key being read; arrays: the key whose value they are
    TERM_LIST list = T_IN;
    uint64_t seen = 0;   // keys seen (objects)
    uint64_t count = 0;  // elements seen (arrays)
    CGA_KIND kind = platform::CGA_KIND_COUNT;
    int id = 0;
    int64_t a = 0, b = 0, c = 0;  // numbers gathered by fixed-size arrays
    LINE_COL at;                  // where a fan-out entry begins
  };

  // -- event bookkeeping
  bool check(boost::json::error_code& ec, bool ok) {
    if (!ok) ec = boost::json::error::syntax;  // the handler's own message says what
    return ok;
  }
  void begin_event(EVENT event) {
    m_event = event;
    m_event_start = k_unknown;
  }
  void text_part(boost::json::string_view s) {
    if (!m_in_text) {
      m_in_text = true;
      m_text.clear();
      m_text_start = m_map->holds(s.data()) ? m_map->offset_of(s.data()) - 1 : k_unknown;
    }
    m_text.append(s.data(), s.size());
  }
  std::string_view text_end(boost::json::string_view s) {
    begin_event(EVENT::STRING);
    if (m_in_text) {
      m_in_text = false;
      m_text.append(s.data(), s.size());
      m_event_start = m_text_start;
      return m_text;
    }
    m_event_start = m_map->holds(s.data()) ? m_map->offset_of(s.data()) - 1 : k_unknown;
    return {s.data(), s.size()};
  }
  std::string_view number_end(boost::json::string_view s) {
    begin_event(EVENT::NUMBER);
    if (m_in_number) {
      m_in_number = false;
      m_event_start = m_number_start;
      m_number_text.append(s.data(), s.size());
      return m_number_text;
    }
    m_event_start = m_map->holds(s.data()) ? m_map->offset_of(s.data()) : k_unknown;
    return {s.data(), s.size()};
  }
  // The place of the current token, when it can be known now.
  LINE_COL here() { return m_event_start == k_unknown ? LINE_COL{} : m_map->locate(m_event_start); }

  // -- errors (out of the way of the paths that succeed)
  [[gnu::cold, gnu::noinline]] bool fail(std::string what) {
    if (m_error.empty()) m_error = std::move(what);
    return false;
  }
  [[gnu::cold, gnu::noinline]] bool fail(const char* what) { return fail(std::string(what)); }
  [[gnu::cold, gnu::noinline]] bool fail_at(LINE_COL at, std::string what) {
    if (m_error.empty()) m_error_at = at;
    return fail(std::move(what));
  }
  // The message made by `make` (a callable giving a std::string), made only on failure.
  template <class MAKE>
  [[gnu::cold, gnu::noinline]] bool fail_with(MAKE make) {
    return fail(make());
  }
  template <class MAKE>
  [[gnu::cold, gnu::noinline]] bool fail_at_with(LINE_COL at, MAKE make) {
    return fail_at(at, make());
  }
  [[gnu::cold, gnu::noinline]] bool wrong(const VALUE& v, std::string_view what, const char* expected) {
    return fail_with(
        [&] { return std::string(what) + ": expected " + expected + ", found " + v.kind_text(); });
  }
  static std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text.substr(0, 200)) {
      if (static_cast<unsigned char>(c) < 0x20) {
        out += '?';
      } else {
        out += c;
      }
    }
    if (text.size() > 200) out += "...";
    return out + "\"";
  }
  static std::string key_name(FIELD field) { return "\"" + std::string(field_name(field)) + "\""; }
  std::string atom_text() const { return "atom " + std::to_string(rec().ordinal); }

  // Integer helpers: range checks with one message form.
  bool integer(const VALUE& v, std::string_view what, int64_t low, int64_t high, int64_t* out) {
    if (v.in_range(low, high, out)) [[likely]]
      return true;
    return integer_error(v, what, low, high);
  }
  [[gnu::cold, gnu::noinline]] bool integer_error(const VALUE& v, std::string_view what, int64_t low,
                                                  int64_t high) {
    if (v.kind != VALUE::INTEGER) {
      if (v.kind == VALUE::REAL)
        return fail_with(
            [&] { return std::string(what) + ": expected an integer, found " + quoted(v.text); });
      return wrong(v, what, "an integer");
    }
    return fail_with([&] {
      return std::string(what) + ": " + v.number_text() + " is out of range (" + std::to_string(low) + ".." +
             std::to_string(high) + ")";
    });
  }
  bool unsigned64(const VALUE& v, std::string_view what, uint64_t* out) {
    if (v.kind == VALUE::INTEGER && !v.negative) {
      *out = v.magnitude;
      return true;
    }
    if (v.kind == VALUE::INTEGER) {
      return fail_with([&] {
        return std::string(what) + ": " + v.number_text() + " is out of range (0..18446744073709551615)";
      });
    }
    if (v.kind == VALUE::REAL)
      return fail_with([&] { return std::string(what) + ": expected an integer, found " + quoted(v.text); });
    return wrong(v, what, "an integer");
  }
  bool flag(const VALUE& v, std::string_view what, bool* out) {
    if (v.kind != VALUE::BOOLEAN) return wrong(v, what, "true or false");
    *out = v.boolean;
    return true;
  }

  // -- frames: one per open object or array, so no deeper than the parser's nesting limit
  static constexpr size_t k_max_depth = k_max_nesting;
  FRAME& top() { return m_frames.get()[m_depth - 1]; }
  FRAME& push(CTX ctx, FIELD field = F_NONE) {
    KORVAN_ASSERT_MODULE(m_depth < k_max_depth + 2, "CDB");
    FRAME& f = m_frames.get()[m_depth++];
    f = FRAME(ctx);
    f.field = field;
    return f;
  }
  // The frame that ends; it stays readable until the next push.
  const FRAME& pop() { return m_frames.get()[--m_depth]; }
  ATOM_REC& rec() { return *m_atoms[m_atom_depth - 1]; }
  const ATOM_REC& rec() const { return *m_atoms[m_atom_depth - 1]; }

  bool key(std::string_view text);
  bool value(const VALUE& v);
  bool end_object();
  bool end_array();

  bool top_value(FRAME& f, const VALUE& v);
  bool netlist_value(FRAME& f, const VALUE& v);
  bool atom_value(FRAME& f, const VALUE& v);
  bool element(FRAME& f, const VALUE& v);
  bool terms_element(FRAME& f, const VALUE& v);
  bool term_element(FRAME& f, const VALUE& v);
  bool fanout_element(FRAME& f, const VALUE& v);
  bool fanout_entry_element(FRAME& f, const VALUE& v);
  bool iopt_value(FRAME& f, const VALUE& v);
  bool oopt_value(FRAME& f, const VALUE& v);
  bool attr_value(FRAME& f, const VALUE& v);
  bool attr_element(FRAME& f, const VALUE& v);

  bool in_port(const VALUE& v, std::string_view what, uint16_t* out) {
    return port<DB_INPUT_PORT_TYPE>(v, what, m_in_ports, "input", out);
  }
  bool out_port(const VALUE& v, std::string_view what, uint16_t* out) {
    return port<DB_OUTPUT_PORT_TYPE>(v, what, m_out_ports, "output", out);
  }
  // A port given by name (looked up once, then cached) or by number.
  template <typename PORT>
  bool port(const VALUE& v, std::string_view what, NAME_CACHE& cache, const char* direction, uint16_t* out);
  uint32_t current_slot(TERM_LIST list) const;
  bool begin_atoms();
  bool settle_ports(NETLIST_REC& nl);
  bool make_atom(uint64_t seen);
  bool check_terms_listed_once(const ATOM_REC& r);
  bool match_port(NETLIST_REC& nl, ATOM_REC& r, CDB_ATOM_BOUNDARY_PORT** out);
  void apply(CDB_ATOM_NODE* atom, ATOM_REC& r);
  bool bits_value(const VALUE& v, std::string_view what, CGA_BITS* out);

  // The writer's own form: what the next line holds.
  enum class SCAN : uint8_t { HEADER, ATOM, CLOSE, DONE };
  bool scan_line(scan::CURSOR& c);
  bool scan_netlist(scan::CURSOR& c);
  bool scan_netlist_end(scan::CURSOR& c);
  bool scan_atom(scan::CURSOR& c);
  bool scan_atom_end(scan::CURSOR& c);
  // Makes the atom of a record the scanner filled (the current record); false where it fails a check.
  bool take_scanned_atom(ATOM_REC& r, uint64_t seen, bool child, const PENDING_FANOUT* fanouts,
                         size_t fanout_count);
  bool build_chunk(scan::CHUNK& chunk);

 public:
  // Scans pieces of whole lines that `next` gives (cdb_netlist_file_scan.cpp).
  template <class NEXT>
  bool scan_pieces(NEXT next);

 private:
  // Makes the arena of this read's threads and has its workers start (cdb_netlist_file_scan.cpp).
  void start_threads();
  // What connecting takes from share to share, kept for the next (from the huge-page resource: on
  // the heap a 10^7-atom netlist's bucket table, 2.5 MB, was fresh 4 KiB pages, zeroed at each share).
  struct CONNECT_ROOM {
    BIG_ARRAY<SINK_LINK> links;
    BIG_ARRAY<size_t> at;  // by range and bucket
    BIG_ARRAY<size_t> bucket_at;
  };
  // Connects the lists of `list` (their sinks all made), a share at a time, and empties it.
  bool connect_list(PENDING_LIST& list);
  // Connects the entries [first, last) of `list` (whole fan-out lists) with room for their links.
  bool connect_share(const PENDING_LIST& list, size_t first, size_t last, int shift);
  // The first list head at or after entry `i` of `list` (the end when none).
  static size_t next_pending_head(const PENDING_LIST& list, size_t i);
  // Lays out the links of the entries [first, last) of `list` (whole fan-out lists) by bucket of
  // their sinks (atom id >> shift): the next link of bucket b goes to links[at[b]++]. Sets each
  // list's output term; false on a bad input slot.
  bool lay_out_links(const MADE_ATOMS::VIEW& made, const PENDING_LIST& list, size_t first, size_t last, int shift,
                     size_t* at, SINK_LINK* links);
  // Asks for the entry and the input term of the sinks some connections after pending entry `i`
  // (entries before `end` only), so that the waits of a walk over the pending list overlap.
  void prefetch_pending(const MADE_ATOMS::VIEW& made, size_t i, size_t end) const;
  // The output term a pending list's head names.
  static CDB_ATOM_OTERM* pending_driver(const MADE_ATOMS::VIEW& made, const PENDING_LIST::ITEM& head);
  READ_MEMORY m_read_memory;  // before what takes memory from it
  ATOM_SCANNER m_scanner{&m_read_memory};
  FANOUT_LIST m_scanned_fanouts{huge_page_resource()};

  TEXT_MAP* m_map;
  // Room for the deepest nesting, left unwritten until used: push() writes a frame whole, so a
  // text that nests a few levels (and the scanner, which needs none) touches only the first page.
  struct FRAMES_DELETER {
    void operator()(FRAME* frames) const { ::operator delete(frames); }
  };
  static_assert(std::is_trivially_copyable_v<FRAME> && std::is_trivially_destructible_v<FRAME>,
                "frames live in raw memory");
  std::unique_ptr<FRAME, FRAMES_DELETER> m_frames;
  size_t m_depth = 0;
  const KEY_SET m_top_keys{k_top_keys}, m_netlist_keys{k_netlist_keys}, m_atom_keys{k_atom_keys},
      m_iopt_keys{k_iopt_keys}, m_oopt_keys{k_oopt_keys};
  ATOM_REC_POOL m_records{&m_read_memory};  // every record of the read
  std::vector<ATOM_REC*> m_atoms;  // records by hierarchy depth, reused (from m_records)
  size_t m_atom_depth = 0;
  std::vector<NETLIST_REC> m_netlists;
  std::unique_ptr<CDB_ATOM_NETLIST> m_root;
  MADE_ATOMS m_made;  // by file id
  std::vector<CDB_ATOM_NETLIST*> m_made_netlists;
  uint64_t m_next_ordinal = 0;
  // A large design's text takes somewhat more than this an atom (long names, LUT masks, fan-outs:
  // the realistic netlist 380 bytes with synthesized names, 440 with paths); guessing more atoms
  // than there are only reserves room that is never touched, while guessing too few had the tables
  // grow by copying, the old blocks kept resident until the load ended.
  static constexpr uint64_t k_text_bytes_per_atom = 300;
  uint64_t m_expected_atoms = 0;
  size_t m_share_entries = size_t{1} << 18;  // words of a list laid out at a time (whole lists)
  // A text of a few pieces is read on the calling thread: in a fresh process, starting the reading
  // threads (a thread pool, stacks and heaps faulted in) takes longer than reading such a text.
  static constexpr uint64_t k_pieces_on_one_thread = 8;
  bool m_on_one_thread = false;
  // The threads of a read: the pipeline's and then the connect's, in one arena. In a fresh process
  // every thread the scheduler adds is a new thread (its stack, its heap, its scheduler state faulted
  // in); connecting on the global arena called up as many more as there are cores, while the
  // reading threads, already running, went idle.
  std::optional<tbb::task_arena> m_threads;
  PENDING_LIST m_pending;              // the general reader's, in file order
  BLOCK_LIST<LINE_COL> m_pending_at;  // where each connection was read (the general reader only)
  WAITING_FANOUTS m_waiting;           // the scanner's
  CONNECT_ROOM m_connect_room;
  std::vector<CDB_IPORT_SLOT> m_islots;
  std::vector<CDB_OPORT_SLOT> m_oslots;
  std::vector<uint64_t> m_term_keys;  // (port, index) and slot of an atom's terms, for check_terms_listed_once
  NAME_CACHE m_in_ports, m_out_ports, m_types;
  std::string m_lookup;
  std::string m_name;

  std::string m_text;
  uint64_t m_text_start = k_unknown;
  bool m_in_text = false;
  std::string m_number_text;
  uint64_t m_number_start = k_unknown;
  bool m_in_number = false;
  EVENT m_event = EVENT::OTHER;
  uint64_t m_event_start = k_unknown;

  SCAN m_scan = SCAN::HEADER;

  std::string m_error;
  LINE_COL m_error_at;
  bool m_done = false;
};

// Read a text (its lines by several threads, in pieces of about `chunk_bytes`), or a stream in
// pieces, in the writer's own form; false (nothing made, *out untouched)
// when the text leaves that form, or fails a check, anywhere.
bool scan_text(std::string_view text, std::unique_ptr<CDB_ATOM_NETLIST>* out, size_t chunk_bytes);
bool scan_stream(std::istream& in, size_t chunk_bytes, std::unique_ptr<CDB_ATOM_NETLIST>* out,
                 uint64_t expected_bytes = 0);

}  // namespace platform::cdb_file::reader
#pragma GCC visibility pop
