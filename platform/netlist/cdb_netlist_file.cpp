// The netlist snapshot file's reader, which checks everything: a direct scanner for text in the
// writer's own form, and for any other text Boost.JSON's basic_parser with our own event handler (no
// document tree). The writer is cdb_netlist_file_writer.cpp.
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/base/json_parse_error.h"

#include <algorithm>
#include <array>
#include <bit>
#include <boost/json/basic_parser_impl.hpp>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/big_time.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/catalog/cdb_atom_types.h"
#include "platform/catalog/cga_data_ids.h"
#include "platform/catalog/db_port_types.h"
#include "platform/catalog/dev_elements.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_netlist_file_common.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cga_store.h"

namespace {

using namespace platform::cdb_file;

// ---- reader: places in the text ---------------------------------------------------------------------

struct LINE_COL {
  uint32_t line = 0;  // 0: not known
  uint32_t column = 0;
};

uint32_t clamp32(uint64_t value) {
  return static_cast<uint32_t>(std::min<uint64_t>(value, 0xFFFFFFFFu));
}

// Maps byte offsets of the text to lines and columns. The reader keeps only a window of the text in
// memory; a cursor moves forward through it counting lines, so the whole text is scanned once.
class TEXT_MAP {
 public:
  // [begin, end) holds the text from offset `first`.
  void set_window(const char* begin, const char* end, uint64_t first) {
    m_begin = begin;
    m_end = end;
    m_first = first;
  }
  bool holds(const char* p) const {
    const auto a = reinterpret_cast<uintptr_t>(p);
    return a >= reinterpret_cast<uintptr_t>(m_begin) && a < reinterpret_cast<uintptr_t>(m_end);
  }
  uint64_t offset_of(const char* p) const { return m_first + static_cast<uint64_t>(p - m_begin); }
  uint64_t first() const { return m_first; }
  uint64_t last() const { return m_first + static_cast<uint64_t>(m_end - m_begin); }
  char at(uint64_t offset) const { return m_begin[offset - m_first]; }

  LINE_COL locate(uint64_t offset) {
    offset = std::clamp(offset, m_first, last());
    if (m_cursor < m_first || offset < m_cursor) {
      m_cursor = m_first;
      m_line = m_lines_before + 1;
      m_line_start = m_line_start_before;
    }
    for (const char *p = m_begin + (m_cursor - m_first), *stop = m_begin + (offset - m_first); p < stop;
         ++p) {
      p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(stop - p)));
      if (p == nullptr) break;
      ++m_line;
      m_line_start = offset_of(p) + 1;
    }
    m_cursor = offset;
    return {clamp32(m_line), clamp32(offset - m_line_start + 1)};
  }

  // The text before `offset` leaves memory: remember the line it starts on.
  void forget_before(uint64_t offset) {
    locate(offset);
    m_lines_before = m_line - 1;
    m_line_start_before = m_line_start;
  }

 private:
  const char* m_begin = nullptr;
  const char* m_end = nullptr;
  uint64_t m_first = 0;
  uint64_t m_lines_before = 0;       // newlines before m_first
  uint64_t m_line_start_before = 0;  // offset of the start of the line holding m_first
  uint64_t m_cursor = 0;
  uint64_t m_line = 1;
  uint64_t m_line_start = 0;
};

// ---- reader: the event handler ----------------------------------------------------------------------

// How deep objects and arrays may nest.
constexpr size_t k_max_nesting = 1024;

enum class CTX : uint8_t {
  DOC,
  TOP,
  NETLIST,
  ATOMS,
  ATOM,
  BITS,
  PAIR,
  TERMS,
  TERM,
  IOPTS,
  OOPTS,
  USAGE,
  DELAY,
  FANOUT,
  FANOUT_ENTRY,
  ATTRS,
  ATTR_KIND,
  ATTR_ARRAY,
  ATTR_ROW,
  DONE,
};

enum FIELD : uint8_t {
  F_NONE,
  F_FORMAT,
  F_VERSION,
  F_NETLIST,
  F_NAME,
  F_NAME_ID,
  F_FLATTEN,
  F_MODIFIABLE,
  F_ATOMS,
  F_ID,
  F_TYPE,
  F_WYS,
  F_FLAGS,
  F_BITS,
  F_LOC,
  F_XY,
  F_VIRTUAL,
  F_POWER_UP,
  F_MODE,
  F_BOUNDARY,
  F_IN,
  F_OUT,
  F_EXTRA,
  F_ATTRS,
  F_CHILD,
  F_CONST,
  F_INV,
  F_GLOBAL,
  F_GTYPE,
  F_ASM,
  F_USAGE,
  F_DELAY,
  F_REGISTERED,
  F_FANOUT,
  F_COUNT
};
static_assert(F_COUNT <= 64, "seen keys fit one word");

constexpr uint64_t bit(FIELD field) {
  return uint64_t{1} << field;
}

struct KEY {
  std::string_view text;
  FIELD field;
};
constexpr KEY k_top_keys[] = {{"format", F_FORMAT}, {"version", F_VERSION}, {"netlist", F_NETLIST}};
constexpr KEY k_netlist_keys[] = {{"name", F_NAME},
                                  {"name_id", F_NAME_ID},
                                  {"flatten", F_FLATTEN},
                                  {"modifiable", F_MODIFIABLE},
                                  {"atoms", F_ATOMS}};
constexpr KEY k_atom_keys[] = {
    {"id", F_ID},           {"type", F_TYPE},         {"name", F_NAME},   {"wys", F_WYS},
    {"flags", F_FLAGS},     {"bits", F_BITS},         {"loc", F_LOC},     {"xy", F_XY},
    {"virtual", F_VIRTUAL}, {"power_up", F_POWER_UP}, {"mode", F_MODE},   {"boundary", F_BOUNDARY},
    {"in", F_IN},           {"out", F_OUT},           {"extra", F_EXTRA}, {"attrs", F_ATTRS},
    {"child", F_CHILD}};
constexpr KEY k_iopt_keys[] = {{"const", F_CONST},   {"inv", F_INV},     {"virtual", F_VIRTUAL},
                               {"global", F_GLOBAL}, {"gtype", F_GTYPE}, {"asm", F_ASM},
                               {"usage", F_USAGE},   {"delay", F_DELAY}};
constexpr KEY k_oopt_keys[] = {{"name", F_NAME}, {"flags", F_FLAGS}, {"registered", F_REGISTERED},
                               {"inv", F_INV},   {"usage", F_USAGE}, {"fanout", F_FANOUT}};

// A text of up to 16 bytes as its size and two words, its first and its last 8 bytes (which
// overlap for texts shorter than 16): equal keys are equal texts, and comparing them is cheap.
struct SHORT_TEXT {
  static constexpr size_t k_max = 16;
  uint64_t first = 0;
  uint64_t last = 0;
  size_t size = 0;

  // `text` must be at most k_max bytes long.
  static SHORT_TEXT of(std::string_view text) {
    SHORT_TEXT t;
    t.size = text.size();
    if (text.size() >= 8) {
      std::memcpy(&t.first, text.data(), 8);
      std::memcpy(&t.last, text.data() + text.size() - 8, 8);
    } else {
      for (size_t i = 0; i < text.size(); ++i)
        t.first |= uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
    }
    return t;
  }
  bool operator==(const SHORT_TEXT&) const = default;
};

// The keys of one kind of object.
class KEY_SET {
 public:
  template <size_t N>
  explicit KEY_SET(const KEY (&keys)[N]) {
    for (const KEY& key : keys) {
      KORVAN_ASSERT_MODULE(!key.text.empty() && key.text.size() <= SHORT_TEXT::k_max, "CDB");
      m_keys.push_back({SHORT_TEXT::of(key.text), key.field});
    }
  }
  FIELD find(std::string_view text) const {
    if (text.empty() || text.size() > SHORT_TEXT::k_max) return F_NONE;
    const SHORT_TEXT t = SHORT_TEXT::of(text);
    for (const ENTRY& key : m_keys) {
      if (key.text == t) return key.field;
    }
    return F_NONE;
  }

 private:
  struct ENTRY {
    SHORT_TEXT text;
    FIELD field;
  };
  std::vector<ENTRY> m_keys;
};

// The key text of a field (keys are literals, so the text is terminated).
const char* field_name(FIELD field) {
  for (std::span<const KEY> keys : {std::span<const KEY>(k_top_keys), std::span<const KEY>(k_netlist_keys),
                                    std::span<const KEY>(k_atom_keys), std::span<const KEY>(k_iopt_keys),
                                    std::span<const KEY>(k_oopt_keys)}) {
    for (const KEY& key : keys) {
      if (key.field == field) return key.text.data();
    }
  }
  return "?";
}

// Term lists of an atom.
enum TERM_LIST : uint8_t { T_IN, T_OUT, T_EXTRA };
// An output slot read as an index into "extra" carries this bit until the connections are made.
constexpr uint32_t k_extra_slot = 0x80000000u;

struct ISLOT {
  uint16_t port = k_empty_port;
  uint16_t index = 0;
  uint8_t constant = 0;  // 0 none, 1 VCC, 2 GND
  bool inverted = false;
  bool is_virtual = false;
  bool global = false;
  bool special_asm = false;
  int8_t global_type = 0;
  bool has_options() const {
    return constant != 0 || inverted || is_virtual || global || special_asm || global_type != 0;
  }
};

struct OSLOT {
  uint16_t port = k_empty_port;
  uint16_t literal = 0;
  bool has_name = false;
  bool registered = false;
  bool inverted = false;
  uint32_t flags = 0;
  uint32_t name_offset = 0;  // in ATOM_REC::names
  uint32_t name_size = 0;
  bool has_options() const { return has_name || registered || inverted || flags != 0; }
};

struct USAGE {
  uint32_t slot;  // output slots may carry k_extra_slot
  uint16_t port;
};

struct DELAY {
  uint32_t slot;
  int kind;
  int index;
};

// An atom as read, until it is made when its entry closes (a blackbox: when its child begins).
struct ATOM_REC {
  uint32_t ordinal = 0;
  CDB_ATOM_TYPE type{};
  std::string name;
  uint16_t wysiwyg = 0;
  bool has_wysiwyg = false;
  uint8_t flag_byte = 0;
  uint8_t power_up = 0;
  bool is_virtual = false;
  uint64_t bits = 0;
  int16_t loc_element = 0;
  uint32_t loc_index = CDB_ATOM_NODE::kUnplaced;
  int32_t x = -1;
  int32_t y = -1;
  std::string mode;
  uint8_t direction = 0;
  uint32_t box_slot = 0;
  std::vector<ISLOT> in;
  std::vector<OSLOT> out;
  std::vector<OSLOT> extra;
  std::string names;
  std::vector<USAGE> in_usage;
  std::vector<USAGE> out_usage;
  std::vector<DELAY> delays;
  std::unique_ptr<CGA_ATOM_ATTRS> attrs;
  LINE_COL at_type, at_mode, at_boundary, at_in, at_out, at_child;
  CDB_ATOM_NODE* atom = nullptr;

  void reset(uint32_t next_ordinal) {
    ordinal = next_ordinal;
    type = {};
    name.clear();
    wysiwyg = 0;
    has_wysiwyg = false;
    flag_byte = 0;
    power_up = 0;
    is_virtual = false;
    bits = 0;
    loc_element = 0;
    loc_index = CDB_ATOM_NODE::kUnplaced;
    x = y = -1;
    mode.clear();
    direction = 0;
    box_slot = 0;
    in.clear();
    out.clear();
    extra.clear();
    names.clear();
    in_usage.clear();
    out_usage.clear();
    delays.clear();
    attrs.reset();
    at_type = at_mode = at_boundary = at_in = at_out = at_child = {};
    atom = nullptr;
  }
};

struct NETLIST_REC {
  std::string name;
  uint32_t name_id = 0;
  uint32_t flatten = 0;
  bool modifiable = true;
  CDB_ATOM_NETLIST* netlist = nullptr;
  uint32_t index = 0;                // of netlist in the reader's list of the netlists it made
  CDB_ATOM_BLACKBOX* box = nullptr;  // the parent blackbox of a child netlist
  // Boundary ports made with the child netlist, in the order they were made; the file names them
  // in the same order, and the ones it does not name are removed.
  std::vector<CDB_ATOM_BOUNDARY_PORT*> ports;
  std::vector<bool> named;
  size_t next_port = 0;
  bool ports_settled = true;
};

// A connection read from a fan-out list, made once every atom exists. (The general reader keeps
// where each one was read beside the list.)
struct PENDING_FANOUT {
  uint32_t source;  // file id of the driving atom
  uint32_t source_slot;
  uint32_t sink;  // file id of the driven atom
  uint32_t sink_slot;
};

// An atom made by the reader, by file id: what connecting needs, so that a connection reads
// nothing of the driven atom but its input term. The atom follows its input terms (see
// CDB_ATOM_NODE: the terms lie directly before it).
struct MADE_ATOM {
  CDB_ATOM_ITERM* first_iterm;
  uint32_t netlist;  // in the reader's list of the netlists it made
  uint16_t iterm_count;
  uint16_t base_oterm_count;

  CDB_ATOM_NODE* atom() const { return reinterpret_cast<CDB_ATOM_NODE*>(first_iterm + iterm_count); }
};
static_assert(sizeof(MADE_ATOM) == 16, "a large netlist has millions of these");

// Name lookups already made: a small direct-mapped table in front of the catalogue, whose lookups
// want terminated text and hash every time.
class NAME_CACHE {
 public:
  // The value of `text`, or -1 when it is not cached.
  int find(std::string_view text) const {
    const WORDS w = words(text);
    const ENTRY& e = m_table[w.slot];
    if (e.value < 0 || e.size != text.size() || e.first != w.first || e.last != w.last) return -1;
    if (text.size() > SHORT_TEXT::k_max && e.name != text) return -1;
    return e.value;
  }
  void add(std::string_view text, int value) {
    const WORDS w = words(text);
    ENTRY& e = m_table[w.slot];
    e.name.assign(text);
    e.first = w.first;
    e.last = w.last;
    e.size = text.size();
    e.value = value;
  }

 private:
  static constexpr size_t k_slots = 256;
  struct ENTRY {
    std::string name;
    uint64_t first = 0;
    uint64_t last = 0;
    size_t size = 0;
    int value = -1;
  };
  struct WORDS {
    uint64_t first;
    uint64_t last;
    size_t slot;
  };
  // The first and last words of the text (SHORT_TEXT for short texts) and its slot.
  static WORDS words(std::string_view text) {
    SHORT_TEXT t;
    if (text.size() <= SHORT_TEXT::k_max) {
      t = SHORT_TEXT::of(text);
    } else {
      t = SHORT_TEXT::of(text.substr(0, 8));
      std::memcpy(&t.last, text.data() + text.size() - 8, 8);
    }
    const uint64_t h = (t.first * 0x9E3779B97F4A7C15u) ^ ((t.last + text.size()) * 0xC2B2AE3D27D4EB4Fu);
    return {t.first, t.last, static_cast<size_t>(h >> 56) & (k_slots - 1)};
  }
  std::array<ENTRY, k_slots> m_table;
};

// One value event of the parser.
struct VALUE {
  enum KIND : uint8_t { OBJECT, ARRAY, STRING, INTEGER, REAL, BOOLEAN, NUL };
  explicit VALUE(KIND k) : kind(k) {}

  KIND kind;
  std::string_view text;
  bool negative = false;
  uint64_t magnitude = 0;  // of an integer
  bool boolean = false;

  const char* kind_text() const {
    switch (kind) {
      case OBJECT:
        return "an object";
      case ARRAY:
        return "an array";
      case STRING:
        return "a string";
      case INTEGER:
      case REAL:
        return "a number";
      case BOOLEAN:
        return "a boolean";
      case NUL:
        return "null";
    }
    return "?";
  }
  bool is_int() const { return kind == INTEGER; }
  // The integer when it lies in [low, high].
  bool in_range(int64_t low, int64_t high, int64_t* out) const {
    if (kind != INTEGER) return false;
    if (negative) {
      if (low >= 0 || magnitude > static_cast<uint64_t>(-(low + 1)) + 1) return false;
      *out = static_cast<int64_t>(~magnitude + 1);
      return true;
    }
    if (high < 0 || magnitude > static_cast<uint64_t>(high)) return false;
    *out = static_cast<int64_t>(magnitude);
    return true;
  }
  std::string number_text() const { return std::string(text); }
};

// ---- reader: the writer's own form ------------------------------------------------------------------

// Text as the writer writes it (no spaces, keys in the writer's order, one atom a line) is read by a
// direct scanner, which fills the same records and makes the netlist with the same code as the
// general reader below. It gives up on the first thing it does not expect or that fails a check, and
// the general reader then reads the whole text again and reports what is wrong. So the scanner needs
// neither messages nor places, and whatever it accepts the general reader accepts in the same way.
namespace scan {

// A cursor over the bytes of one or more whole lines.
struct CURSOR {
  const char* p;
  const char* end;

  bool at_line_end() const { return p == end || *p == '\n'; }
  bool peek(char c) const { return p != end && *p == c; }
  bool take(char c) {
    if (p == end || *p != c) return false;
    ++p;
    return true;
  }
  template <size_t N>
  bool take(const char (&text)[N]) {
    if (static_cast<size_t>(end - p) < N - 1 || std::memcmp(p, text, N - 1) != 0) return false;
    p += N - 1;
    return true;
  }
  bool take(std::string_view text) {
    if (static_cast<size_t>(end - p) < text.size() || std::memcmp(p, text.data(), text.size()) != 0)
      return false;
    p += text.size();
    return true;
  }
  // The end of a line: its '\n' (or the end of the text) is consumed.
  bool take_line_end() {
    if (p == end) return true;
    if (*p != '\n') return false;
    ++p;
    return true;
  }

  // A non-negative integer as the writer writes it (no sign, no leading zero, no fraction), at most `max`.
  bool u64(uint64_t max, uint64_t* out) {
    auto digit = [](char c) { return static_cast<unsigned>(static_cast<unsigned char>(c) - '0'); };
    const char* start = p;
    uint64_t value = 0;
    // Nineteen digits always fit; a twentieth is checked.
    while (p != end && digit(*p) <= 9 && p - start < 19) value = value * 10 + digit(*p++);
    if (p == start) return false;
    if (p != end && digit(*p) <= 9) {
      const unsigned d = digit(*p++);
      if (value > (std::numeric_limits<uint64_t>::max() - d) / 10) return false;
      value = value * 10 + d;
      if (p != end && digit(*p) <= 9) return false;
    }
    if (*start == '0' && p - start > 1) return false;  // a leading zero
    if (value > max) return false;
    *out = value;
    return true;
  }
  // The same into a narrower unsigned type (`max` fits it).
  template <class T>
  bool unsigned_as(uint64_t max, T* out) {
    uint64_t value = 0;
    if (!u64(max, &value)) return false;
    *out = static_cast<T>(value);
    return true;
  }
  // An integer in [low, high] (low < 0 <= high).
  bool i64(int64_t low, int64_t high, int64_t* out) {
    uint64_t magnitude = 0;
    if (take('-')) {
      if (!u64(static_cast<uint64_t>(-(low + 1)) + 1, &magnitude) || magnitude == 0) return false;
      *out = static_cast<int64_t>(~magnitude + 1);
      return true;
    }
    if (!u64(static_cast<uint64_t>(high), &magnitude)) return false;
    *out = static_cast<int64_t>(magnitude);
    return true;
  }
  bool boolean(bool* out) {
    if (take("true")) {
      *out = true;
      return true;
    }
    if (take("false")) {
      *out = false;
      return true;
    }
    return false;
  }

  // A string with the escapes the writer writes; the text is in the line, or in `scratch` when it
  // had escapes. Raw control characters and longer texts than the general reader takes are refused.
  bool str(std::string& scratch, std::string_view* out, size_t max_size) {
    if (!take('"')) return false;
    const char* start = p;
    // Eight bytes at a time while none of them is a quote, a backslash or a control character.
    constexpr uint64_t k_ones = 0x0101010101010101u;
    constexpr uint64_t k_highs = 0x8080808080808080u;
    while (end - p >= 8) {
      uint64_t w = 0;
      std::memcpy(&w, p, 8);
      const uint64_t quote = w ^ (k_ones * '"');
      const uint64_t slash = w ^ (k_ones * '\\');
      const uint64_t stop =
          ((quote - k_ones) & ~quote) | ((slash - k_ones) & ~slash) | ((w - k_ones * 0x20) & ~w);
      if (stop & k_highs) break;
      p += 8;
    }
    while (p != end && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) >= 0x20) ++p;
    if (p == end) return false;
    if (*p == '"') {
      *out = {start, static_cast<size_t>(p - start)};
      ++p;
      return out->size() <= max_size;
    }
    if (*p != '\\') return false;
    scratch.assign(start, p);
    for (;;) {
      if (p == end) return false;
      const char c = *p++;
      if (c == '"') break;
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        scratch += c;
        continue;
      }
      if (p == end) return false;
      switch (*p++) {
        case '"':
          scratch += '"';
          break;
        case '\\':
          scratch += '\\';
          break;
        case '/':
          scratch += '/';
          break;
        case 'n':
          scratch += '\n';
          break;
        case 't':
          scratch += '\t';
          break;
        case 'r':
          scratch += '\r';
          break;
        case 'b':
          scratch += '\b';
          break;
        case 'f':
          scratch += '\f';
          break;
        case 'u': {
          if (end - p < 4) return false;
          unsigned value = 0;
          for (int i = 0; i < 4; ++i) {
            const char h = *p++;
            const unsigned digit = h >= '0' && h <= '9'   ? static_cast<unsigned>(h - '0')
                                   : h >= 'a' && h <= 'f' ? static_cast<unsigned>(h - 'a' + 10)
                                   : h >= 'A' && h <= 'F' ? static_cast<unsigned>(h - 'A' + 10)
                                                          : 16u;
            if (digit == 16) return false;
            value = value * 16 + digit;
          }
          if (value >= 0x80) return false;  // the writer escapes control characters only
          scratch += static_cast<char>(value);
          break;
        }
        default:
          return false;
      }
    }
    *out = scratch;
    // Measured as written, which is never less than the text: the general reader may count either.
    return static_cast<size_t>(p - start) - 1 <= max_size;
  }
};

}  // namespace scan

// What the handler was at when it stopped, so that the reader can place the error.
enum class EVENT : uint8_t { OTHER, STRING, NUMBER, LITERAL };

class NETLIST_HANDLER {
 public:
  static constexpr size_t max_object_size = std::numeric_limits<size_t>::max();
  static constexpr size_t max_array_size = std::numeric_limits<size_t>::max();
  static constexpr size_t max_key_size = 4096;
  static constexpr size_t max_string_size = size_t{16} << 20;

  explicit NETLIST_HANDLER(TEXT_MAP* map) : m_map(map), m_frames(std::make_unique<FRAME[]>(k_max_depth + 2)) {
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

  // ---- the writer's own form: whole lines of it, in order; false where the text leaves that form
  bool scan_lines(const char* p, const char* end);
  bool scan_done() const { return m_scan == SCAN::DONE; }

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
  FRAME& top() { return m_frames[m_depth - 1]; }
  FRAME& push(CTX ctx, FIELD field = F_NONE) {
    KORVAN_ASSERT_MODULE(m_depth < k_max_depth + 2, "CDB");
    FRAME& f = m_frames[m_depth++];
    f = FRAME(ctx);
    f.field = field;
    return f;
  }
  // The frame that ends; it stays readable until the next push.
  const FRAME& pop() { return m_frames[--m_depth]; }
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
  bool scan_terms(scan::CURSOR& c, TERM_LIST list);
  bool scan_iterm(scan::CURSOR& c);
  bool scan_oterm(scan::CURSOR& c, TERM_LIST list);
  bool scan_in_port(scan::CURSOR& c, uint16_t* out);
  bool scan_out_port(scan::CURSOR& c, uint16_t* out);
  bool scan_attrs(scan::CURSOR& c);
  bool scan_attr(scan::CURSOR& c, CGA_ATOM_ATTRS& attrs, CGA_KIND kind, int id);

  TEXT_MAP* m_map;
  std::unique_ptr<FRAME[]> m_frames;
  size_t m_depth = 0;
  const KEY_SET m_top_keys{k_top_keys}, m_netlist_keys{k_netlist_keys}, m_atom_keys{k_atom_keys},
      m_iopt_keys{k_iopt_keys}, m_oopt_keys{k_oopt_keys};
  std::vector<std::unique_ptr<ATOM_REC>> m_atoms;  // records by hierarchy depth, reused
  size_t m_atom_depth = 0;
  std::vector<NETLIST_REC> m_netlists;
  std::unique_ptr<CDB_ATOM_NETLIST> m_root;
  BLOCK_LIST<MADE_ATOM> m_by_id;  // by file id
  std::vector<CDB_ATOM_NETLIST*> m_made_netlists;
  uint64_t m_next_ordinal = 0;
  BLOCK_LIST<PENDING_FANOUT> m_pending;  // in file order
  BLOCK_LIST<LINE_COL> m_pending_at;     // where each was read (the general reader only)
  std::vector<CDB_IPORT_SLOT> m_islots;
  std::vector<CDB_OPORT_SLOT> m_oslots;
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
  std::string m_scan_text;  // a string with escapes, unescaped

  std::string m_error;
  LINE_COL m_error_at;
  bool m_done = false;
};

// ---- keys

bool NETLIST_HANDLER::key(std::string_view text) {
  FRAME& f = top();
  FIELD field = F_NONE;
  const char* where = "";
  switch (f.ctx) {
    case CTX::TOP:
      field = m_top_keys.find(text);
      where = " at the top";
      break;
    case CTX::NETLIST:
      field = m_netlist_keys.find(text);
      where = " in a netlist";
      break;
    case CTX::ATOM:
      field = m_atom_keys.find(text);
      where = " in an atom";
      if (f.seen & bit(F_CHILD)) return fail(std::string("\"child\" must be the last key of an atom"));
      break;
    case CTX::IOPTS:
      field = m_iopt_keys.find(text);
      where = " in input term options";
      break;
    case CTX::OOPTS:
      field = m_oopt_keys.find(text);
      where = " in output term options";
      break;
    case CTX::DELAY: {
      int kind = 0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), kind);
      if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
        return fail_with([&] { return "delay chain kind " + quoted(text) + " is not an integer"; });
      }
      const uint32_t slot = current_slot(T_IN);
      for (const DELAY& d : rec().delays) {
        if (d.slot == slot && d.kind == kind)
          return fail_with([&] { return "delay chain kind " + quoted(text) + " given twice"; });
      }
      f.id = kind;
      return true;
    }
    case CTX::ATTRS: {
      CGA_KIND kind{};
      if (!platform::cga_kind_from_text(text, &kind))
        return fail_with([&] { return "unknown attribute kind " + quoted(text); });
      if (platform::cga_value_class(kind) == CGA_VALUE_CLASS::NONE) {
        return fail_with([&] { return "attribute kind " + quoted(text) + " is not kept on atoms"; });
      }
      if (f.seen & (uint64_t{1} << kind))
        return fail_with([&] { return "attribute kind " + quoted(text) + " given twice"; });
      f.seen |= uint64_t{1} << kind;
      f.kind = kind;
      return true;
    }
    case CTX::ATTR_KIND: {
      const int id = platform::cga_id_from_name(f.kind, text);
      if (!platform::cga_id_in_range(f.kind, id)) {
        return fail_with([&] {
          return "unknown attribute " + quoted(text) + " of kind \"" + attr_kind_word(f.kind) + "\"";
        });
      }
      if (!platform::cga_is_persistent(f.kind, id))
        return fail_with([&] { return "attribute " + quoted(text) + " is not saved"; });
      if (rec().attrs->contains(f.kind, id))
        return fail_with([&] { return "attribute " + quoted(text) + " given twice"; });
      f.id = id;
      return true;
    }
    default:
      return fail_with([&] { return "unexpected key " + quoted(text); });
  }
  if (field == F_NONE) return fail_with([&] { return "unknown key " + quoted(text) + where; });
  if (f.seen & bit(field)) return fail_with([&] { return "key " + quoted(text) + " given twice"; });
  if (f.ctx == CTX::TOP && field == F_NETLIST && (~f.seen & (bit(F_FORMAT) | bit(F_VERSION)))) {
    return fail("\"netlist\" must follow \"format\" and \"version\"");
  }
  if (f.ctx == CTX::NETLIST && field == F_ATOMS && !(f.seen & bit(F_NAME))) {
    return fail("\"atoms\" must follow \"name\"");
  }
  f.seen |= bit(field);
  f.field = field;
  if (f.ctx == CTX::ATOM) {
    ATOM_REC& r = rec();
    switch (field) {
      case F_TYPE:
        r.at_type = here();
        break;
      case F_MODE:
        r.at_mode = here();
        break;
      case F_BOUNDARY:
        r.at_boundary = here();
        break;
      case F_IN:
        r.at_in = here();
        break;
      case F_OUT:
        r.at_out = here();
        break;
      case F_CHILD:
        r.at_child = here();
        break;
      default:
        break;
    }
  }
  return true;
}

// ---- values

bool NETLIST_HANDLER::value(const VALUE& v) {
  FRAME& f = top();
  switch (f.ctx) {
    case CTX::DOC:
      if (v.kind != VALUE::OBJECT) return wrong(v, "the document", "an object");
      push(CTX::TOP);
      return true;
    case CTX::TOP:
      return top_value(f, v);
    case CTX::NETLIST:
      return netlist_value(f, v);
    case CTX::ATOM:
      return atom_value(f, v);
    case CTX::IOPTS:
      return iopt_value(f, v);
    case CTX::OOPTS:
      return oopt_value(f, v);
    case CTX::ATTR_KIND:
      return attr_value(f, v);
    case CTX::DELAY: {
      int64_t index = 0;
      if (!integer(v, "delay chain index", 0, std::numeric_limits<int>::max(), &index)) return false;
      rec().delays.push_back({current_slot(T_IN), f.id, static_cast<int>(index)});
      return true;
    }
    case CTX::ATTRS: {
      const CGA_KIND kind = f.kind;
      if (v.kind != VALUE::OBJECT)
        return wrong(v, std::string("attribute kind \"") + attr_kind_word(kind) + "\"", "an object");
      push(CTX::ATTR_KIND).kind = kind;
      return true;
    }
    case CTX::DONE:
      return fail("text after the end of the document");
    case CTX::TERMS:
      return terms_element(f, v);
    case CTX::TERM:
      return term_element(f, v);
    case CTX::FANOUT:
      return fanout_element(f, v);
    case CTX::FANOUT_ENTRY:
      return fanout_entry_element(f, v);
    default:
      return element(f, v);
  }
}

bool NETLIST_HANDLER::top_value(FRAME& f, const VALUE& v) {
  switch (f.field) {
    case F_FORMAT:
      if (v.kind != VALUE::STRING) return wrong(v, "\"format\"", "a string");
      if (v.text != platform::k_cdb_netlist_format) {
        return fail_with([&] {
          return "not a netlist snapshot: \"format\" is " + quoted(v.text) + ", expected \"" +
                 std::string(platform::k_cdb_netlist_format) + "\"";
        });
      }
      return true;
    case F_VERSION: {
      if (v.kind != VALUE::INTEGER) return wrong(v, "\"version\"", "an integer");
      if (v.negative || v.magnitude != static_cast<uint64_t>(platform::k_cdb_netlist_version)) {
        return fail_with([&] {
          return "unsupported version " + v.number_text() + " (this reader knows version " +
                 std::to_string(platform::k_cdb_netlist_version) + ")";
        });
      }
      return true;
    }
    case F_NETLIST:
      if (v.kind != VALUE::OBJECT) return wrong(v, "\"netlist\"", "an object");
      m_netlists.emplace_back();
      push(CTX::NETLIST);
      return true;
    default:
      return fail("unexpected value");
  }
}

bool NETLIST_HANDLER::netlist_value(FRAME& f, const VALUE& v) {
  NETLIST_REC& nl = m_netlists.back();
  int64_t n = 0;
  switch (f.field) {
    case F_NAME:
      if (v.kind != VALUE::STRING) return wrong(v, "\"name\"", "a string");
      nl.name.assign(v.text);
      return true;
    case F_NAME_ID:
      if (!integer(v, "\"name_id\"", 0, 0xFFFFFFFF, &n)) return false;
      nl.name_id = static_cast<uint32_t>(n);
      return true;
    case F_FLATTEN:
      if (!integer(v, "\"flatten\"", 0, 0xFFFFFFFF, &n)) return false;
      nl.flatten = static_cast<uint32_t>(n);
      return true;
    case F_MODIFIABLE:
      return flag(v, "\"modifiable\"", &nl.modifiable);
    case F_ATOMS:
      if (v.kind != VALUE::ARRAY) return wrong(v, "\"atoms\"", "an array");
      if (!begin_atoms()) return false;
      push(CTX::ATOMS);
      return true;
    default:
      return fail("unexpected value");
  }
}

// Makes the netlist whose atoms begin: the root, or the child netlist of the enclosing blackbox.
bool NETLIST_HANDLER::begin_atoms() {
  NETLIST_REC& nl = m_netlists.back();
  nl.index = static_cast<uint32_t>(m_made_netlists.size());
  if (m_netlists.size() == 1) {
    m_root = std::make_unique<CDB_ATOM_NETLIST>(nl.name);
    nl.netlist = m_root.get();
    m_made_netlists.push_back(nl.netlist);
    return true;
  }
  CDB_ATOM_BLACKBOX* box = nl.box;
  nl.netlist = box->get_parent_netlist()->create_child_netlist(box, nl.name, true);
  m_made_netlists.push_back(nl.netlist);
  for (CDB_ATOM_NODE* atom : nl.netlist->raw_nodes()) nl.ports.push_back(atom->cast_to_boundary_port());
  nl.named.assign(nl.ports.size(), false);
  nl.ports_settled = false;
  return true;
}

bool NETLIST_HANDLER::atom_value(FRAME& f, const VALUE& v) {
  ATOM_REC& r = rec();
  int64_t n = 0;
  switch (f.field) {
    case F_ID:
      if (v.kind != VALUE::INTEGER || v.negative) return integer(v, "\"id\"", 0, 0xFFFFFFFE, &n);
      if (v.magnitude < r.ordinal) return fail_with([&] { return "duplicate atom id " + v.number_text(); });
      if (v.magnitude > r.ordinal) {
        return fail_with([&] {
          return "atom id " + v.number_text() + " out of order (expected " + std::to_string(r.ordinal) + ")";
        });
      }
      return true;
    case F_TYPE: {
      if (v.kind != VALUE::STRING) return wrong(v, "\"type\"", "a string");
      int type = m_types.find(v.text);
      if (type < 0) {
        m_lookup.assign(v.text);
        CDB_ATOM_TYPE found{};
        if (!cdb_atom_type_from_name(m_lookup.c_str(), &found))
          return fail_with([&] { return "unknown atom type " + quoted(v.text); });
        type = found;
        m_types.add(v.text, type);
      }
      r.type = static_cast<CDB_ATOM_TYPE>(type);
      return true;
    }
    case F_NAME:
      if (v.kind != VALUE::STRING) return wrong(v, "\"name\"", "a string");
      r.name.assign(v.text);
      return true;
    case F_WYS:
      if (!integer(v, "\"wys\"", 0, 0xFFFF, &n)) return false;
      r.wysiwyg = static_cast<uint16_t>(n);
      r.has_wysiwyg = true;
      return true;
    case F_FLAGS:
      if (!integer(v, "\"flags\"", 0, 0xFF, &n)) return false;
      r.flag_byte = static_cast<uint8_t>(n);
      return true;
    case F_POWER_UP:
      if (!integer(v, "\"power_up\"", 0, 7, &n)) return false;
      r.power_up = static_cast<uint8_t>(n);
      return true;
    case F_VIRTUAL:
      return flag(v, "\"virtual\"", &r.is_virtual);
    case F_MODE:
      if (v.kind != VALUE::STRING) return wrong(v, "\"mode\"", "a string");
      r.mode.assign(v.text);
      return true;
    case F_BITS:
    case F_LOC:
    case F_XY:
    case F_BOUNDARY:
    case F_IN:
    case F_OUT:
    case F_EXTRA: {
      if (v.kind != VALUE::ARRAY) return wrong(v, key_name(f.field), "an array");
      const FIELD field = f.field;
      const bool terms = field == F_IN || field == F_OUT || field == F_EXTRA;
      push(field == F_BITS ? CTX::BITS
           : terms         ? CTX::TERMS
                           : CTX::PAIR,
           field)
          .list = field == F_IN    ? T_IN
                  : field == F_OUT ? T_OUT
                                   : T_EXTRA;
      return true;
    }
    case F_ATTRS:
      if (v.kind != VALUE::OBJECT) return wrong(v, "\"attrs\"", "an object");
      r.attrs = std::make_unique<CGA_ATOM_ATTRS>();
      push(CTX::ATTRS);
      return true;
    case F_CHILD: {
      if (v.kind != VALUE::OBJECT) return wrong(v, "\"child\"", "an object");
      if ((f.seen & bit(F_TYPE)) && !cdb_atom_type_has_kind(r.type, CDB_KIND_BOX)) {
        return fail_at(r.at_child, "\"child\" on an atom that is not a blackbox");
      }
      if (!make_atom(f.seen)) return false;
      NETLIST_REC child;
      child.box = r.atom->cast_to_blackbox();
      m_netlists.push_back(std::move(child));
      push(CTX::NETLIST);
      return true;
    }
    default:
      return fail("unexpected value");
  }
}

// The slot of the term whose options are being read.
uint32_t NETLIST_HANDLER::current_slot(TERM_LIST list) const {
  const ATOM_REC& r = rec();
  if (list == T_IN) return static_cast<uint32_t>(r.in.size() - 1);
  if (list == T_OUT) return static_cast<uint32_t>(r.out.size() - 1);
  return static_cast<uint32_t>(r.extra.size() - 1) | k_extra_slot;
}

template <typename PORT>
bool NETLIST_HANDLER::port(const VALUE& v, std::string_view what, NAME_CACHE& cache, const char* direction,
                           uint16_t* out) {
  if (v.kind == VALUE::STRING) {
    if (const int value = cache.find(v.text); value >= 0) [[likely]] {
      *out = static_cast<uint16_t>(value);
      return true;
    }
    m_lookup.assign(v.text);
    PORT port{};
    if (!dsym_string_to_enum(m_lookup.c_str(), &port) || port < 0 || port >= k_empty_port) {
      return fail_with(
          [&] { return std::string(what) + ": unknown " + direction + " port " + quoted(v.text); });
    }
    cache.add(v.text, port);
    *out = static_cast<uint16_t>(port);
    return true;
  }
  int64_t n = 0;
  if (v.kind != VALUE::INTEGER) return wrong(v, what, "a port name");
  if (!integer(v, what, 0, k_empty_port - 1, &n)) return false;
  *out = static_cast<uint16_t>(n);
  return true;
}

// Elements of arrays.
bool NETLIST_HANDLER::element(FRAME& f, const VALUE& v) {
  const uint64_t index = f.count++;
  ATOM_REC* r = m_atom_depth != 0 ? &rec() : nullptr;
  int64_t n = 0;
  switch (f.ctx) {
    case CTX::ATOMS: {
      if (v.kind != VALUE::OBJECT) return wrong(v, "atom", "an object");
      if (m_next_ordinal >= 0xFFFFFFFF) return fail("too many atoms");
      if (m_atom_depth == m_atoms.size()) m_atoms.push_back(std::make_unique<ATOM_REC>());
      m_atoms[m_atom_depth++]->reset(static_cast<uint32_t>(m_next_ordinal++));
      push(CTX::ATOM);
      return true;
    }
    case CTX::BITS: {
      int bit_value = 0;
      if (v.kind == VALUE::STRING) {
        m_lookup.assign(v.text);
        CDB_ATOM_BITS_ENUM b{};
        if (!cdb_atom_bit_from_name(m_lookup.c_str(), &b) || b < 0 || b >= 64) {
          return fail_with([&] { return "unknown atom bit " + quoted(v.text); });
        }
        bit_value = b;
      } else {
        if (v.kind != VALUE::INTEGER) return wrong(v, "atom bit", "a bit name or number");
        if (!integer(v, "atom bit", 0, 63, &n)) return false;
        bit_value = static_cast<int>(n);
      }
      if ((r->bits >> bit_value) & 1u)
        return fail_with([&] { return "atom bit " + std::string(v.text) + " given twice"; });
      r->bits |= uint64_t{1} << bit_value;
      return true;
    }
    case CTX::PAIR: {
      if (index >= 2) return fail_with([&] { return key_name(f.field) + " has more than 2 elements"; });
      if (f.field == F_LOC) {
        if (index == 0) {
          if (v.kind == VALUE::STRING) {
            m_lookup.assign(v.text);
            const DEV_ELEMENT_ENUM element = platform::dev_element_by_name(m_lookup.c_str());
            if (element == dsym_get_generic_dev_element_enum()) {
              return fail_with([&] { return "unknown device element " + quoted(v.text); });
            }
            r->loc_element = static_cast<int16_t>(element);
            return true;
          }
          if (v.kind != VALUE::INTEGER) return wrong(v, "location element", "an element name or number");
          if (!integer(v, "location element", -32768, 32767, &n)) return false;
          r->loc_element = static_cast<int16_t>(n);
          return true;
        }
        if (!integer(v, "location index", 0, 0xFFFFFFFF, &n)) return false;
        r->loc_index = static_cast<uint32_t>(n);
        return true;
      }
      if (f.field == F_XY) {
        if (!integer(v, index == 0 ? "placer x" : "placer y", std::numeric_limits<int32_t>::min(),
                     std::numeric_limits<int32_t>::max(), &n)) {
          return false;
        }
        (index == 0 ? r->x : r->y) = static_cast<int32_t>(n);
        return true;
      }
      // "boundary": [direction, blackbox slot]
      if (index == 0) {
        if (v.kind != VALUE::STRING)
          return wrong(v, "boundary direction", "\"input\", \"output\" or \"bidir\"");
        for (uint8_t d = 0; d < 3; ++d) {
          if (v.text == k_directions[d]) {
            r->direction = d;
            return true;
          }
        }
        return fail_with([&] { return "unknown boundary direction " + quoted(v.text); });
      }
      if (!integer(v, "boundary slot", 0, 0xFFFFFFFF, &n)) return false;
      r->box_slot = static_cast<uint32_t>(n);
      return true;
    }
    case CTX::USAGE: {
      uint16_t port = 0;
      const uint32_t slot = current_slot(f.list);
      if (f.list == T_IN) {
        if (!in_port(v, "usage", &port)) return false;
        for (const USAGE& u : r->in_usage) {
          if (u.slot == slot && u.port == port)
            return fail_with([&] { return "usage " + quoted(v.text) + " given twice"; });
        }
        r->in_usage.push_back({slot, port});
      } else {
        if (!out_port(v, "usage", &port)) return false;
        for (const USAGE& u : r->out_usage) {
          if (u.slot == slot && u.port == port)
            return fail_with([&] { return "usage " + quoted(v.text) + " given twice"; });
        }
        r->out_usage.push_back({slot, port});
      }
      return true;
    }
    case CTX::ATTR_ARRAY:
    case CTX::ATTR_ROW:
      return attr_element(f, v);
    default:
      return fail("unexpected value");
  }
}

// The hot elements: terms and fan-out entries.
bool NETLIST_HANDLER::terms_element(FRAME& f, const VALUE& v) {
  ++f.count;
  ATOM_REC& r = rec();
  const TERM_LIST list = f.list;
  const char* what = list == T_IN ? "input term" : "output term";
  std::vector<OSLOT>& out = list == T_OUT ? r.out : r.extra;
  const size_t size = list == T_IN ? r.in.size() : out.size();
  if (size >= k_max_slots) [[unlikely]] {
    return fail_with(
        [&] { return std::string("too many ") + what + "s (at most " + std::to_string(k_max_slots) + ")"; });
  }
  if (v.kind != VALUE::NUL && v.kind != VALUE::ARRAY) [[unlikely]]
    return wrong(v, what, "an array or null");
  if (list == T_IN) {
    r.in.emplace_back();
  } else {
    out.emplace_back();
  }
  if (v.kind == VALUE::ARRAY) push(CTX::TERM, f.field).list = list;
  return true;
}

bool NETLIST_HANDLER::fanout_element(FRAME& f, const VALUE& v) {
  ++f.count;
  if (v.kind != VALUE::ARRAY) [[unlikely]]
    return wrong(v, "fan-out entry", "an array [atom id, input slot]");
  push(CTX::FANOUT_ENTRY).list = f.list;
  return true;
}

bool NETLIST_HANDLER::fanout_entry_element(FRAME& f, const VALUE& v) {
  const uint64_t index = f.count++;
  int64_t n = 0;
  if (index == 0) {
    if (!integer(v, "fan-out atom id", 0, 0xFFFFFFFF, &n)) return false;
    f.a = n;
    f.at = here();
    return true;
  }
  if (index >= 2) [[unlikely]]
    return fail("fan-out entry has more than 2 elements");
  if (!integer(v, "fan-out input slot", 0, static_cast<int64_t>(k_max_slots) - 1, &n)) return false;
  m_pending.push({rec().ordinal, current_slot(f.list), static_cast<uint32_t>(f.a), static_cast<uint32_t>(n)});
  m_pending_at.push(f.at);
  return true;
}

bool NETLIST_HANDLER::term_element(FRAME& f, const VALUE& v) {
  ATOM_REC& r = rec();
  const uint64_t index = f.count++;
  int64_t n = 0;
  if (f.list == T_IN) {
    ISLOT& slot = r.in.back();
    if (index == 0) return in_port(v, "input port", &slot.port);
    if (index == 1) {
      if (!integer(v, "input index", 0, 0xFFFF, &n)) return false;
      slot.index = static_cast<uint16_t>(n);
      return true;
    }
  } else {
    OSLOT& slot = (f.list == T_OUT ? r.out : r.extra).back();
    if (index == 0) return out_port(v, "output port", &slot.port);
    if (index == 1) {
      if (!integer(v, "output literal index", 0, 0xFFFF, &n)) return false;
      slot.literal = static_cast<uint16_t>(n);
      return true;
    }
  }
  if (index == 2) {
    if (v.kind != VALUE::OBJECT) return wrong(v, "term options", "an object");
    const TERM_LIST list = f.list;
    push(list == T_IN ? CTX::IOPTS : CTX::OOPTS).list = list;
    return true;
  }
  return fail("a term has at most 3 elements: port, index, options");
}

bool NETLIST_HANDLER::iopt_value(FRAME& f, const VALUE& v) {
  ISLOT& slot = rec().in.back();
  int64_t n = 0;
  switch (f.field) {
    case F_CONST:
      if (v.kind == VALUE::STRING && v.text == "vcc") {
        slot.constant = 1;
      } else if (v.kind == VALUE::STRING && v.text == "gnd") {
        slot.constant = 2;
      } else {
        return v.kind == VALUE::STRING ? fail_with([&] {
          return "\"const\": expected \"vcc\" or \"gnd\", found " + quoted(v.text);
        })
                                       : wrong(v, "\"const\"", "\"vcc\" or \"gnd\"");
      }
      return true;
    case F_INV:
      return flag(v, "\"inv\"", &slot.inverted);
    case F_VIRTUAL:
      return flag(v, "\"virtual\"", &slot.is_virtual);
    case F_GLOBAL:
      return flag(v, "\"global\"", &slot.global);
    case F_ASM:
      return flag(v, "\"asm\"", &slot.special_asm);
    case F_GTYPE:
      if (!integer(v, "\"gtype\"", -16, 15, &n)) return false;
      slot.global_type = static_cast<int8_t>(n);
      return true;
    case F_USAGE:
      if (v.kind != VALUE::ARRAY) return wrong(v, "\"usage\"", "an array");
      push(CTX::USAGE).list = T_IN;
      return true;
    case F_DELAY:
      if (v.kind != VALUE::OBJECT) return wrong(v, "\"delay\"", "an object");
      push(CTX::DELAY);
      return true;
    default:
      return fail("unexpected value");
  }
}

bool NETLIST_HANDLER::oopt_value(FRAME& f, const VALUE& v) {
  ATOM_REC& r = rec();
  OSLOT& slot = (f.list == T_OUT ? r.out : r.extra).back();
  int64_t n = 0;
  switch (f.field) {
    case F_NAME:
      if (v.kind != VALUE::STRING) return wrong(v, "\"name\"", "a string");
      slot.has_name = true;
      slot.name_offset = static_cast<uint32_t>(r.names.size());
      slot.name_size = static_cast<uint32_t>(v.text.size());
      r.names.append(v.text);
      return true;
    case F_FLAGS:
      if (!integer(v, "\"flags\"", 0, 0xFFFFFFFF, &n)) return false;
      slot.flags = static_cast<uint32_t>(n);
      return true;
    case F_REGISTERED:
      return flag(v, "\"registered\"", &slot.registered);
    case F_INV:
      return flag(v, "\"inv\"", &slot.inverted);
    case F_USAGE:
    case F_FANOUT: {
      if (v.kind != VALUE::ARRAY) return wrong(v, key_name(f.field), "an array");
      const TERM_LIST list = f.list;
      const FIELD field = f.field;
      push(field == F_USAGE ? CTX::USAGE : CTX::FANOUT).list = list;
      return true;
    }
    default:
      return fail("unexpected value");
  }
}

// ---- attributes

bool NETLIST_HANDLER::bits_value(const VALUE& v, std::string_view what, CGA_BITS* out) {
  if (v.kind != VALUE::STRING) return wrong(v, what, "a text of 0 and 1");
  out->assign(v.text.size(), false);
  for (size_t i = 0; i < v.text.size(); ++i) {
    if (v.text[i] != '0' && v.text[i] != '1')
      return fail_with([&] { return std::string(what) + ": expected a text of 0 and 1"; });
    (*out)[i] = v.text[i] == '1';
  }
  return true;
}

bool NETLIST_HANDLER::attr_value(FRAME& f, const VALUE& v) {
  CGA_ATOM_ATTRS& attrs = *rec().attrs;
  const CGA_KIND kind = f.kind;
  const int id = f.id;
  const std::string what = "attribute \"" + platform::cga_id_to_debug_name(kind, id) + "\"";
  switch (platform::cga_value_class(kind)) {
    case CGA_VALUE_CLASS::WORD: {
      if (kind == platform::CGA_KIND_INT) {
        int64_t n = 0;
        if (!integer(v, what, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), &n)) {
          return false;
        }
        attrs.set_word(kind, id, static_cast<uint64_t>(n));
        return true;
      }
      uint64_t word = 0;
      if (!unsigned64(v, what, &word)) return false;
      attrs.set_word(kind, id, word);
      return true;
    }
    case CGA_VALUE_CLASS::STRING:
      if (v.kind != VALUE::STRING) return wrong(v, what, "a string");
      attrs.emplace<std::string>(kind, id)->assign(v.text);
      return true;
    case CGA_VALUE_CLASS::BITS:
      return bits_value(v, what, attrs.emplace<CGA_BITS>(kind, id));
    case CGA_VALUE_CLASS::LUTMASK:
    case CGA_VALUE_CLASS::TIME:
    case CGA_VALUE_CLASS::INT_VEC:
    case CGA_VALUE_CLASS::UINT_VEC:
    case CGA_VALUE_CLASS::STRING_VEC:
    case CGA_VALUE_CLASS::BITS_VEC:
    case CGA_VALUE_CLASS::INT_2D: {
      if (v.kind != VALUE::ARRAY) return wrong(v, what, "an array");
      switch (platform::cga_value_class(kind)) {
        case CGA_VALUE_CLASS::INT_VEC:
          attrs.emplace<std::vector<int>>(kind, id);
          break;
        case CGA_VALUE_CLASS::UINT_VEC:
          attrs.emplace<std::vector<unsigned>>(kind, id);
          break;
        case CGA_VALUE_CLASS::STRING_VEC:
          attrs.emplace<std::vector<std::string>>(kind, id);
          break;
        case CGA_VALUE_CLASS::BITS_VEC:
          attrs.emplace<std::vector<CGA_BITS>>(kind, id);
          break;
        case CGA_VALUE_CLASS::INT_2D:
          attrs.emplace<std::vector<std::vector<int>>>(kind, id);
          break;
        default:
          break;
      }
      FRAME& array = push(CTX::ATTR_ARRAY);
      array.kind = kind;
      array.id = id;
      return true;
    }
    case CGA_VALUE_CLASS::NONE:
      break;
  }
  return fail("unexpected value");
}

bool NETLIST_HANDLER::attr_element(FRAME& f, const VALUE& v) {
  CGA_ATOM_ATTRS& attrs = *rec().attrs;
  const CGA_KIND kind = f.kind;
  const int id = f.id;
  const uint64_t index = f.count - 1;
  const std::string what = "attribute \"" + platform::cga_id_to_debug_name(kind, id) + "\"";
  int64_t n = 0;
  switch (platform::cga_value_class(kind)) {
    case CGA_VALUE_CLASS::LUTMASK:
      if (index == 0) {
        if (!integer(v, what + " inputs", 0, CGA_ATOM_ATTRS::kMaxLutmaskInputs, &n)) return false;
        f.a = n;
        return true;
      }
      if (index == 1) {
        uint64_t mask = 0;
        if (!unsigned64(v, what + " mask", &mask)) return false;
        f.b = static_cast<int64_t>(mask);
        return true;
      }
      return fail_with([&] { return what + ": expected [inputs, mask]"; });
    case CGA_VALUE_CLASS::TIME:
      if (index == 0) {
        return integer(v, what + " numerator", std::numeric_limits<int64_t>::min(),
                       std::numeric_limits<int64_t>::max(), &f.a);
      }
      if (index == 1) return integer(v, what + " denominator", 1, std::numeric_limits<int64_t>::max(), &f.b);
      if (index == 2) {
        if (v.kind != VALUE::STRING) return wrong(v, what + " unit", "a unit name");
        for (int unit = BIG_TIME::UNIT_NONE; unit <= BIG_TIME::UNIT_GHZ; ++unit) {
          if (v.text == BIG_TIME::get_unit_name(static_cast<BIG_TIME::TIME_UNIT>(unit))) {
            f.c = unit;
            return true;
          }
        }
        return fail_with([&] { return what + ": unknown time unit " + quoted(v.text); });
      }
      return fail_with([&] { return what + ": expected [numerator, denominator, unit]"; });
    case CGA_VALUE_CLASS::INT_VEC:
      if (!integer(v, what, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), &n))
        return false;
      attrs.find<std::vector<int>>(kind, id)->push_back(static_cast<int>(n));
      return true;
    case CGA_VALUE_CLASS::UINT_VEC:
      if (!integer(v, what, 0, std::numeric_limits<unsigned>::max(), &n)) return false;
      attrs.find<std::vector<unsigned>>(kind, id)->push_back(static_cast<unsigned>(n));
      return true;
    case CGA_VALUE_CLASS::STRING_VEC:
      if (v.kind != VALUE::STRING) return wrong(v, what, "a string");
      attrs.find<std::vector<std::string>>(kind, id)->emplace_back(v.text);
      return true;
    case CGA_VALUE_CLASS::BITS_VEC: {
      auto* rows = attrs.find<std::vector<CGA_BITS>>(kind, id);
      rows->emplace_back();
      return bits_value(v, what, &rows->back());
    }
    case CGA_VALUE_CLASS::INT_2D: {
      auto* rows = attrs.find<std::vector<std::vector<int>>>(kind, id);
      if (f.ctx == CTX::ATTR_ARRAY) {
        if (v.kind != VALUE::ARRAY) return wrong(v, what, "an array of rows");
        rows->emplace_back();
        FRAME& row = push(CTX::ATTR_ROW);
        row.kind = kind;
        row.id = id;
        return true;
      }
      if (!integer(v, what, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), &n))
        return false;
      rows->back().push_back(static_cast<int>(n));
      return true;
    }
    default:
      break;
  }
  return fail("unexpected value");
}

// ---- ends of objects and arrays

bool NETLIST_HANDLER::end_object() {
  const FRAME& f = pop();
  switch (f.ctx) {
    case CTX::TOP:
      for (FIELD field : {F_FORMAT, F_VERSION, F_NETLIST}) {
        if (!(f.seen & bit(field)))
          return fail_with([&] { return "missing " + key_name(field) + " at the top"; });
      }
      top().ctx = CTX::DONE;
      return true;
    case CTX::NETLIST: {
      for (FIELD field : {F_NAME, F_FLATTEN, F_MODIFIABLE, F_ATOMS}) {
        if (!(f.seen & bit(field)))
          return fail_with([&] { return "missing " + key_name(field) + " in a netlist"; });
      }
      NETLIST_REC& nl = m_netlists.back();
      nl.netlist->set_flatten_marker(nl.flatten);
      nl.netlist->set_modifiable(nl.modifiable);
      nl.netlist->set_instance_name_id(nl.name_id);
      m_netlists.pop_back();
      return true;
    }
    case CTX::ATOM: {
      const bool ok = rec().atom != nullptr || make_atom(f.seen);
      --m_atom_depth;
      return ok;
    }
    default:
      return true;
  }
}

bool NETLIST_HANDLER::end_array() {
  const FRAME& f = pop();
  switch (f.ctx) {
    case CTX::ATOMS: {
      NETLIST_REC& nl = m_netlists.back();
      return nl.ports_settled || settle_ports(nl);
    }
    case CTX::PAIR:
      if (f.count != 2) {
        const char* form = f.field == F_LOC  ? "[element, index]"
                           : f.field == F_XY ? "[x, y]"
                                             : "[direction, slot]";
        return fail_with([&] { return key_name(f.field) + ": expected " + form; });
      }
      return true;
    case CTX::TERM:
      if (f.count < 2) return fail(std::string("a term needs a port and an index"));
      return true;
    case CTX::FANOUT_ENTRY:
      if (f.count != 2) return fail("fan-out entry: expected [atom id, input slot]");
      return true;
    case CTX::ATTR_ARRAY: {
      CGA_ATOM_ATTRS& attrs = *rec().attrs;
      const std::string what = "attribute \"" + platform::cga_id_to_debug_name(f.kind, f.id) + "\"";
      if (platform::cga_value_class(f.kind) == CGA_VALUE_CLASS::LUTMASK) {
        if (f.count != 2) return fail_with([&] { return what + ": expected [inputs, mask]"; });
        attrs.set_lutmask(f.id, static_cast<unsigned>(f.a), static_cast<uint64_t>(f.b));
      } else if (platform::cga_value_class(f.kind) == CGA_VALUE_CLASS::TIME) {
        if (f.count != 3)
          return fail_with([&] { return what + ": expected [numerator, denominator, unit]"; });
        try {
          *attrs.emplace<BIG_TIME>(f.kind, f.id) =
              BIG_TIME(BIG_FRACTION(f.a, f.b), static_cast<BIG_TIME::TIME_UNIT>(f.c));
        } catch (const platform::big_time_error& e) {
          return fail_with([&] { return what + ": " + e.what(); });
        }
      }
      return true;
    }
    default:
      return true;
  }
}

// ---- making atoms

// Removes the boundary ports of a child netlist that the file does not list.
bool NETLIST_HANDLER::settle_ports(NETLIST_REC& nl) {
  for (size_t i = 0; i < nl.ports.size(); ++i) {
    if (nl.named[i]) continue;
    CDB_ATOM_NODE* port = nl.ports[i];
    nl.netlist->destroy_node(port);
  }
  nl.ports.clear();
  nl.named.clear();
  nl.ports_settled = true;
  return true;
}

bool NETLIST_HANDLER::match_port(NETLIST_REC& nl, ATOM_REC& r, CDB_ATOM_BOUNDARY_PORT** out) {
  const std::string what = "boundary port for " + std::string(k_directions[r.direction]) + " slot " +
                           std::to_string(r.box_slot) + " of blackbox \"" + nl.box->get_name() + "\"";
  size_t i = nl.next_port;
  while (i < nl.ports.size() &&
         !(nl.ports[i]->get_direction() == r.direction && nl.ports[i]->get_box_slot() == r.box_slot)) {
    ++i;
  }
  if (i == nl.ports.size()) {
    return fail_at_with(r.at_boundary, [&] {
      return "no " + what + " (boundary ports follow the blackbox's slots in order)";
    });
  }
  CDB_ATOM_BOUNDARY_PORT* port = nl.ports[i];
  bool same = port->iterm_slot_count() == r.in.size() && port->base_oterm_slot_count() == r.out.size();
  for (size_t s = 0; same && s < r.in.size(); ++s) {
    const CDB_ATOM_ITERM* t = port->iterm_slot(static_cast<unsigned>(s));
    same = static_cast<uint16_t>(t->get_port_type()) == r.in[s].port && t->get_index() == r.in[s].index;
  }
  for (size_t s = 0; same && s < r.out.size(); ++s) {
    const CDB_ATOM_OTERM* t = port->oterm_slot(static_cast<unsigned>(s));
    same = static_cast<uint16_t>(t->get_port_type()) == r.out[s].port &&
           t->get_literal_index() == r.out[s].literal;
  }
  if (!same)
    return fail_at_with(r.at_boundary,
                        [&] { return "the terms of the " + what + " differ from the blackbox's"; });
  nl.named[i] = true;
  nl.next_port = i + 1;
  *out = port;
  return true;
}

bool NETLIST_HANDLER::make_atom(uint64_t seen) {
  ATOM_REC& r = rec();
  for (FIELD field : {F_ID, F_TYPE, F_NAME}) {
    if (!(seen & bit(field))) return fail_with([&] { return atom_text() + ": missing " + key_name(field); });
  }
  NETLIST_REC& nl = m_netlists.back();
  const bool is_port = cdb_atom_type_has_kind(r.type, CDB_KIND_BOUNDARY_PORT);
  if ((seen & bit(F_MODE)) && !cdb_atom_type_has_kind(r.type, CDB_KIND_DYNAMIC)) {
    return fail_at_with(r.at_mode, [&] { return atom_text() + ": \"mode\" on an atom that is not dynamic"; });
  }
  if (cdb_atom_type_has_kind(r.type, CDB_KIND_BOX) && r.type != CDB_ATOM_BLACKBOX_ENUM) {
    return fail_at_with(r.at_type, [&] {
      return atom_text() + ": blackboxes are of type \"" + cdb_atom_type_name(CDB_ATOM_BLACKBOX_ENUM) + "\"";
    });
  }
  CDB_ATOM_NODE* atom = nullptr;
  if (is_port) {
    if (nl.box == nullptr)
      return fail_at_with(r.at_type,
                          [&] { return atom_text() + ": a boundary port outside a child netlist"; });
    if (!(seen & bit(F_BOUNDARY))) return fail_with([&] { return atom_text() + ": missing \"boundary\""; });
    if (nl.ports_settled) {
      return fail_at_with(r.at_type, [&] {
        return atom_text() + ": boundary ports must come before the other atoms of a netlist";
      });
    }
    CDB_ATOM_BOUNDARY_PORT* port = nullptr;
    if (!match_port(nl, r, &port)) return false;
    port->set_name(r.name);
    atom = port;
  } else {
    if (seen & bit(F_BOUNDARY)) {
      return fail_at_with(r.at_boundary, [&] {
        return atom_text() + ": \"boundary\" on an atom that is not a boundary port";
      });
    }
    if (!nl.ports_settled) settle_ports(nl);
    m_islots.clear();
    m_oslots.clear();
    for (const ISLOT& s : r.in) m_islots.push_back({static_cast<DB_INPUT_PORT_TYPE>(s.port), s.index});
    for (const OSLOT& s : r.out) m_oslots.push_back({static_cast<DB_OUTPUT_PORT_TYPE>(s.port), s.literal});
    atom = nl.netlist->create_atom(r.type, r.name, m_islots, m_oslots);
  }
  apply(atom, r);
  r.atom = atom;
  KORVAN_ASSERT_MODULE(m_by_id.size() == r.ordinal, "CDB");
  KORVAN_ASSERT_MODULE(atom->get_parent_netlist() == nl.netlist, "CDB");
  const MADE_ATOM made{atom->iterm_slot(0), nl.index, static_cast<uint16_t>(atom->iterm_slot_count()),
                       static_cast<uint16_t>(atom->base_oterm_slot_count())};
  KORVAN_ASSERT_MODULE(made.atom() == atom, "CDB");
  m_by_id.push(made);
  return true;
}

// The atom is new (a boundary port too: it was made with its child netlist), so only what differs
// from the state of a new atom is set.
void NETLIST_HANDLER::apply(CDB_ATOM_NODE* atom, ATOM_REC& r) {
  CDB_ATOM_NETLIST* netlist = atom->get_parent_netlist();
  if (r.has_wysiwyg) atom->set_wysiwyg_type(static_cast<CVE_DODIWYG_TYPE>(r.wysiwyg));
  if (r.flag_byte != 0) atom->set_flag_byte(r.flag_byte);
  if (r.bits != 0) atom->set_bits(r.bits);
  if (r.loc_element != 0 || r.loc_index != CDB_ATOM_NODE::kUnplaced)
    atom->set_location(r.loc_element, r.loc_index);
  if (r.x != -1 || r.y != -1) atom->set_placer_xy(r.x, r.y);
  if (r.is_virtual) atom->set_virtual(true);
  if (r.power_up != 0) atom->set_power_up_level(r.power_up);
  if (!r.mode.empty()) {
    if (CDB_ATOM_DYNAMIC* dynamic = atom->cast_to_dynamic()) dynamic->set_mode(r.mode);
  }
  for (const OSLOT& s : r.extra) atom->create_oterm(static_cast<DB_OUTPUT_PORT_TYPE>(s.port), s.literal);
  for (size_t i = 0; i < r.in.size(); ++i) {
    const ISLOT& s = r.in[i];
    if (s.port == k_empty_port || !s.has_options()) continue;
    CDB_ATOM_ITERM* term = atom->iterm_slot(static_cast<unsigned>(i));
    if (s.constant != 0) netlist->tie_constant(term, s.constant == 1);
    if (s.inverted) term->set_inverted(true);
    if (s.is_virtual) term->set_virtual(true);
    if (s.global) term->set_global(true);
    if (s.special_asm) term->set_special_for_assembler(true);
    if (s.global_type != 0) term->set_global_type(s.global_type);
  }
  for (const USAGE& u : r.in_usage)
    atom->iterm_slot(u.slot)->set_usage(static_cast<DB_INPUT_PORT_TYPE>(u.port));
  for (const DELAY& d : r.delays) atom->iterm_slot(d.slot)->set_delay_chain(d.kind, d.index);
  const unsigned base = static_cast<unsigned>(r.out.size());
  auto oslot = [base](uint32_t slot) { return slot & k_extra_slot ? base + (slot & ~k_extra_slot) : slot; };
  for (size_t i = 0; i < r.out.size() + r.extra.size(); ++i) {
    const OSLOT& s = i < r.out.size() ? r.out[i] : r.extra[i - r.out.size()];
    if (s.port == k_empty_port || !s.has_options()) continue;
    CDB_ATOM_OTERM* term = atom->oterm_slot(static_cast<unsigned>(i));
    if (s.has_name) {
      m_name.assign(r.names, s.name_offset, s.name_size);
      term->set_name(m_name);
    }
    if (s.flags != 0) term->set_flags(s.flags);
    if (s.registered) term->set_registered(true);
    if (s.inverted) term->set_inverted(true);
  }
  for (const USAGE& u : r.out_usage) {
    atom->oterm_slot(oslot(u.slot))->set_usage(static_cast<DB_OUTPUT_PORT_TYPE>(u.port));
  }
  if (r.attrs) atom->ensure_attrs() = std::move(*r.attrs);
}

bool NETLIST_HANDLER::resolve_fanouts() {
  // The driven terms lie anywhere in memory. A few connections ahead, ask for the driven atom's
  // entry; a few less ahead, for its input term; so that the waits overlap.
  static constexpr size_t k_ahead = 16;
  const size_t count = m_pending.size();
  const size_t atoms = m_by_id.size();
  CDB_ATOM_OTERM* driver = nullptr;
  uint32_t driver_id = k_no_file_id;
  uint32_t driver_slot = 0;
  for (size_t i = 0; i < count; ++i) {
    if (i + 2 * k_ahead < count) {
      if (const uint32_t sink = m_pending[i + 2 * k_ahead].sink; sink < atoms) prefetch(&m_by_id[sink]);
    }
    if (i + k_ahead < count) {
      const PENDING_FANOUT& q = m_pending[i + k_ahead];
      if (q.sink < atoms) {
        const MADE_ATOM& made = m_by_id[q.sink];
        if (q.sink_slot < made.iterm_count) {
          const auto* term = reinterpret_cast<const char*>(made.first_iterm + q.sink_slot);
          prefetch(term);
          prefetch(term + sizeof(CDB_ATOM_ITERM) - 1);  // a term may straddle two cache lines
        }
      }
    }
    const PENDING_FANOUT& p = m_pending[i];
    const LINE_COL at = i < m_pending_at.size() ? m_pending_at[i] : LINE_COL{};
    auto sink = [&p] {
      return "input slot " + std::to_string(p.sink_slot) + " of atom " + std::to_string(p.sink);
    };
    if (p.sink >= atoms)
      return fail_at_with(at, [&] { return "fan-out to atom " + std::to_string(p.sink) + ": no such atom"; });
    const MADE_ATOM& made = m_by_id[p.sink];
    if (p.sink_slot >= made.iterm_count) {
      return fail_at_with(at, [&] {
        return "fan-out to " + sink() + ": the atom has " + std::to_string(made.iterm_count) + " input slots";
      });
    }
    CDB_ATOM_ITERM* term = made.first_iterm + p.sink_slot;
    if (term->is_empty_slot())
      return fail_at_with(at, [&] { return "fan-out to " + sink() + ": the slot is empty"; });
    if (term->get_source(CDB_TRAVERSE::RAW) != nullptr)
      return fail_at_with(at, [&] { return sink() + " is driven twice"; });
    if (term->is_constant())
      return fail_at_with(at, [&] { return sink() + " is tied to a constant and also driven"; });
    // The entries of one fan-out list follow each other: find its output term once.
    if (p.source != driver_id || p.source_slot != driver_slot) {
      driver_id = p.source;
      driver_slot = p.source_slot;
      // Slots of "extra" output terms count from the atom's last slot made with it.
      const MADE_ATOM& from = m_by_id[p.source];
      const unsigned slot = p.source_slot & k_extra_slot
                                ? from.base_oterm_count + (p.source_slot & ~k_extra_slot)
                                : p.source_slot;
      driver = from.atom()->oterm_slot(slot);
    }
    m_made_netlists[made.netlist]->connect(driver, term);
  }
  m_pending.clear();
  m_pending_at.clear();
  return true;
}

// ---- the writer's own form

bool NETLIST_HANDLER::scan_lines(const char* p, const char* end) {
  scan::CURSOR c{p, end};
  while (c.p != c.end) {
    if (!scan_line(c)) return false;
  }
  return true;
}

bool NETLIST_HANDLER::scan_line(scan::CURSOR& c) {
  switch (m_scan) {
    case SCAN::HEADER: {
      const std::string head = "{\"format\":\"" + std::string(platform::k_cdb_netlist_format) +
                               "\",\"version\":" + std::to_string(platform::k_cdb_netlist_version) +
                               ",\"netlist\":";
      if (!c.take(std::string_view(head))) return false;
      m_netlists.emplace_back();
      return scan_netlist(c);
    }
    case SCAN::ATOM:
      return scan_atom(c);
    case SCAN::CLOSE:
      return c.take("]}") && scan_netlist_end(c);
    case SCAN::DONE:
      return false;  // text after the end of the document
  }
  return false;
}

// A netlist object up to its atoms: "{...,"atoms":[" at the end of the line, or a netlist without
// atoms ("[]}"), which ends here.
bool NETLIST_HANDLER::scan_netlist(scan::CURSOR& c) {
  NETLIST_REC& nl = m_netlists.back();
  std::string_view text;
  if (!c.take("{\"name\":") || !c.str(m_scan_text, &text, max_string_size)) return false;
  nl.name.assign(text);
  if (c.take(",\"name_id\":") && !c.unsigned_as(0xFFFFFFFF, &nl.name_id)) return false;
  if (!c.take(",\"flatten\":") || !c.unsigned_as(0xFFFFFFFF, &nl.flatten)) return false;
  if (!c.take(",\"modifiable\":") || !c.boolean(&nl.modifiable)) return false;
  if (m_netlists.size() * 3 + 16 > k_max_nesting) return false;  // the general reader counts the depth
  if (!c.take(",\"atoms\":[") || !begin_atoms()) return false;
  if (c.take("]}")) return scan_netlist_end(c);
  if (!c.take_line_end()) return false;
  m_scan = SCAN::ATOM;
  return true;
}

// After the "]}" that ends a netlist: the end of the document, or of the blackbox atom that holds
// the netlist and then what follows that atom.
bool NETLIST_HANDLER::scan_netlist_end(scan::CURSOR& c) {
  NETLIST_REC& nl = m_netlists.back();
  if (!nl.ports_settled && !settle_ports(nl)) return false;
  nl.netlist->set_flatten_marker(nl.flatten);
  nl.netlist->set_modifiable(nl.modifiable);
  nl.netlist->set_instance_name_id(nl.name_id);
  m_netlists.pop_back();
  if (!c.take('}')) return false;
  if (m_netlists.empty()) {  // the root: the document ends
    if (!c.take_line_end() || c.p != c.end) return false;
    m_scan = SCAN::DONE;
    m_done = true;
    return true;
  }
  --m_atom_depth;  // the blackbox, made when its child began
  return scan_atom_end(c);
}

// After an atom: another one on the next line, or the end of its netlist.
bool NETLIST_HANDLER::scan_atom_end(scan::CURSOR& c) {
  m_scan = c.take(',') ? SCAN::ATOM : SCAN::CLOSE;
  return c.take_line_end();
}

bool NETLIST_HANDLER::scan_in_port(scan::CURSOR& c, uint16_t* out) {
  if (!c.peek('"')) return c.unsigned_as(k_empty_port - 1, out);
  std::string_view text;
  if (!c.str(m_scan_text, &text, max_string_size)) return false;
  if (const int value = m_in_ports.find(text); value >= 0) {
    *out = static_cast<uint16_t>(value);
    return true;
  }
  m_lookup.assign(text);
  DB_INPUT_PORT_TYPE port{};
  if (!dsym_string_to_enum(m_lookup.c_str(), &port) || port < 0 || port >= k_empty_port) return false;
  m_in_ports.add(text, port);
  *out = static_cast<uint16_t>(port);
  return true;
}

bool NETLIST_HANDLER::scan_out_port(scan::CURSOR& c, uint16_t* out) {
  if (!c.peek('"')) return c.unsigned_as(k_empty_port - 1, out);
  std::string_view text;
  if (!c.str(m_scan_text, &text, max_string_size)) return false;
  if (const int value = m_out_ports.find(text); value >= 0) {
    *out = static_cast<uint16_t>(value);
    return true;
  }
  m_lookup.assign(text);
  DB_OUTPUT_PORT_TYPE port{};
  if (!dsym_string_to_enum(m_lookup.c_str(), &port) || port < 0 || port >= k_empty_port) return false;
  m_out_ports.add(text, port);
  *out = static_cast<uint16_t>(port);
  return true;
}

bool NETLIST_HANDLER::scan_atom(scan::CURSOR& c) {
  if (m_next_ordinal >= 0xFFFFFFFF) return false;
  if (m_atom_depth == m_atoms.size()) m_atoms.push_back(std::make_unique<ATOM_REC>());
  ATOM_REC& r = *m_atoms[m_atom_depth++];
  r.reset(static_cast<uint32_t>(m_next_ordinal++));
  uint64_t seen = bit(F_ID) | bit(F_TYPE) | bit(F_NAME) | bit(F_WYS);
  uint64_t n = 0;
  int64_t i = 0;
  std::string_view text;

  if (!c.take("{\"id\":") || !c.u64(0xFFFFFFFE, &n) || n != r.ordinal) return false;
  if (!c.take(",\"type\":") || !c.str(m_scan_text, &text, max_string_size)) return false;
  int type = m_types.find(text);
  if (type < 0) {
    m_lookup.assign(text);
    CDB_ATOM_TYPE found{};
    if (!cdb_atom_type_from_name(m_lookup.c_str(), &found)) return false;
    type = found;
    m_types.add(text, type);
  }
  r.type = static_cast<CDB_ATOM_TYPE>(type);
  if (!c.take(",\"name\":") || !c.str(m_scan_text, &text, max_string_size)) return false;
  r.name.assign(text);
  if (!c.take(",\"wys\":") || !c.u64(0xFFFF, &n)) return false;
  r.wysiwyg = static_cast<uint16_t>(n);
  r.has_wysiwyg = true;
  if (c.take(",\"flags\":")) {
    if (!c.u64(0xFF, &n)) return false;
    r.flag_byte = static_cast<uint8_t>(n);
  }
  if (c.take(",\"bits\":[")) {
    do {
      unsigned bit_value = 0;
      if (c.peek('"')) {
        if (!c.str(m_scan_text, &text, max_string_size)) return false;
        m_lookup.assign(text);
        CDB_ATOM_BITS_ENUM b{};
        if (!cdb_atom_bit_from_name(m_lookup.c_str(), &b) || b < 0 || b >= 64) return false;
        bit_value = static_cast<unsigned>(b);
      } else {
        if (!c.u64(63, &n)) return false;
        bit_value = static_cast<unsigned>(n);
      }
      if ((r.bits >> bit_value) & 1u) return false;
      r.bits |= uint64_t{1} << bit_value;
    } while (c.take(','));
    if (!c.take(']')) return false;
  }
  if (c.take(",\"loc\":[")) {
    if (c.peek('"')) {
      if (!c.str(m_scan_text, &text, max_string_size)) return false;
      m_lookup.assign(text);
      const DEV_ELEMENT_ENUM element = platform::dev_element_by_name(m_lookup.c_str());
      if (element == dsym_get_generic_dev_element_enum()) return false;
      r.loc_element = static_cast<int16_t>(element);
    } else {
      if (!c.i64(-32768, 32767, &i)) return false;
      r.loc_element = static_cast<int16_t>(i);
    }
    if (!c.take(',') || !c.unsigned_as(0xFFFFFFFF, &r.loc_index) || !c.take(']')) return false;
  }
  if (c.take(",\"xy\":[")) {
    int64_t y = 0;
    if (!c.i64(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), &i) ||
        !c.take(',') ||
        !c.i64(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), &y) ||
        !c.take(']')) {
      return false;
    }
    r.x = static_cast<int32_t>(i);
    r.y = static_cast<int32_t>(y);
  }
  if (c.take(",\"virtual\":") && !c.boolean(&r.is_virtual)) return false;
  if (c.take(",\"power_up\":")) {
    if (!c.u64(7, &n)) return false;
    r.power_up = static_cast<uint8_t>(n);
  }
  if (c.take(",\"mode\":")) {
    if (!c.str(m_scan_text, &text, max_string_size)) return false;
    r.mode.assign(text);
    seen |= bit(F_MODE);
  }
  if (c.take(",\"boundary\":[")) {
    if (!c.str(m_scan_text, &text, max_string_size)) return false;
    uint8_t d = 0;
    while (d < 3 && text != k_directions[d]) ++d;
    if (d == 3) return false;
    r.direction = d;
    if (!c.take(',') || !c.unsigned_as(0xFFFFFFFF, &r.box_slot) || !c.take(']')) return false;
    seen |= bit(F_BOUNDARY);
  }
  if (c.take(",\"in\":[") && !scan_terms(c, T_IN)) return false;
  if (c.take(",\"out\":[") && !scan_terms(c, T_OUT)) return false;
  if (c.take(",\"extra\":[") && !scan_terms(c, T_EXTRA)) return false;
  if (c.take(",\"attrs\":{") && !scan_attrs(c)) return false;
  if (c.take(",\"child\":")) {
    // As the general reader does when "child" begins: the blackbox is made, then its child netlist.
    if (!cdb_atom_type_has_kind(r.type, CDB_KIND_BOX) || !make_atom(seen)) return false;
    NETLIST_REC child;
    child.box = r.atom->cast_to_blackbox();
    m_netlists.push_back(std::move(child));
    return scan_netlist(c);
  }
  if (!c.take('}') || !make_atom(seen)) return false;
  --m_atom_depth;
  return scan_atom_end(c);
}

// The elements of "in", "out" or "extra" after the '['.
bool NETLIST_HANDLER::scan_terms(scan::CURSOR& c, TERM_LIST list) {
  ATOM_REC& r = rec();
  if (c.take(']')) return true;
  std::vector<OSLOT>& outs = list == T_OUT ? r.out : r.extra;
  do {
    if ((list == T_IN ? r.in.size() : outs.size()) >= k_max_slots) return false;
    if (list == T_IN) {
      r.in.emplace_back();
    } else {
      outs.emplace_back();
    }
    if (c.take("null")) continue;
    if (!c.take('[')) return false;
    if (list == T_IN ? !scan_iterm(c) : !scan_oterm(c, list)) return false;
  } while (c.take(','));
  return c.take(']');
}

// An input term after its '[', to its ']'.
bool NETLIST_HANDLER::scan_iterm(scan::CURSOR& c) {
  ATOM_REC& r = rec();
  ISLOT& slot = r.in.back();
  uint64_t n = 0;
  if (!scan_in_port(c, &slot.port) || !c.take(',') || !c.u64(0xFFFF, &n)) return false;
  slot.index = static_cast<uint16_t>(n);
  if (c.take(']')) return true;
  if (!c.take(",{")) return false;
  // Options in the writer's order, each at most once.
  bool first = true;
  auto option = [&](const auto& name) {
    const char* mark = c.p;
    if ((first ? c.take("\"") : c.take(",\"")) && c.take(name)) {
      first = false;
      return true;
    }
    c.p = mark;
    return false;
  };
  if (option("const\":")) {
    if (c.take("\"vcc\"")) {
      slot.constant = 1;
    } else if (c.take("\"gnd\"")) {
      slot.constant = 2;
    } else {
      return false;
    }
  }
  if (option("inv\":") && !c.boolean(&slot.inverted)) return false;
  if (option("virtual\":") && !c.boolean(&slot.is_virtual)) return false;
  if (option("global\":") && !c.boolean(&slot.global)) return false;
  if (option("gtype\":")) {
    int64_t gtype = 0;
    if (!c.i64(-16, 15, &gtype)) return false;
    slot.global_type = static_cast<int8_t>(gtype);
  }
  if (option("asm\":") && !c.boolean(&slot.special_asm)) return false;
  const uint32_t slot_index = static_cast<uint32_t>(r.in.size() - 1);
  if (option("usage\":[")) {
    if (!c.take(']')) {
      do {
        uint16_t port = 0;
        if (!scan_in_port(c, &port)) return false;
        for (const USAGE& u : r.in_usage) {
          if (u.slot == slot_index && u.port == port) return false;
        }
        r.in_usage.push_back({slot_index, port});
      } while (c.take(','));
      if (!c.take(']')) return false;
    }
  }
  if (option("delay\":{")) {
    if (!c.take('}')) {
      do {
        std::string_view text;
        int kind = 0;
        if (!c.str(m_scan_text, &text, max_key_size)) return false;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), kind);
        if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return false;
        for (const DELAY& d : r.delays) {
          if (d.slot == slot_index && d.kind == kind) return false;
        }
        uint64_t index = 0;
        if (!c.take(':') || !c.u64(static_cast<uint64_t>(std::numeric_limits<int>::max()), &index))
          return false;
        r.delays.push_back({slot_index, kind, static_cast<int>(index)});
      } while (c.take(','));
      if (!c.take('}')) return false;
    }
  }
  return c.take("}]");
}

// An output term after its '[', to its ']'.
bool NETLIST_HANDLER::scan_oterm(scan::CURSOR& c, TERM_LIST list) {
  ATOM_REC& r = rec();
  OSLOT& slot = (list == T_OUT ? r.out : r.extra).back();
  uint64_t n = 0;
  if (!scan_out_port(c, &slot.port) || !c.take(',') || !c.u64(0xFFFF, &n)) return false;
  slot.literal = static_cast<uint16_t>(n);
  if (c.take(']')) return true;
  if (!c.take(",{")) return false;
  // Options in the writer's order, each at most once.
  bool first = true;
  auto option = [&](const auto& name) {
    const char* mark = c.p;
    if ((first ? c.take("\"") : c.take(",\"")) && c.take(name)) {
      first = false;
      return true;
    }
    c.p = mark;
    return false;
  };
  std::string_view text;
  if (option("name\":")) {
    if (!c.str(m_scan_text, &text, max_string_size)) return false;
    slot.has_name = true;
    slot.name_offset = static_cast<uint32_t>(r.names.size());
    slot.name_size = static_cast<uint32_t>(text.size());
    r.names.append(text);
  }
  if (option("flags\":") && !c.unsigned_as(0xFFFFFFFF, &slot.flags)) return false;
  if (option("registered\":") && !c.boolean(&slot.registered)) return false;
  if (option("inv\":") && !c.boolean(&slot.inverted)) return false;
  const uint32_t slot_index = current_slot(list);
  if (option("usage\":[")) {
    if (!c.take(']')) {
      do {
        uint16_t port = 0;
        if (!scan_out_port(c, &port)) return false;
        for (const USAGE& u : r.out_usage) {
          if (u.slot == slot_index && u.port == port) return false;
        }
        r.out_usage.push_back({slot_index, port});
      } while (c.take(','));
      if (!c.take(']')) return false;
    }
  }
  if (option("fanout\":[")) {
    if (!c.take(']')) {
      do {
        uint32_t sink = 0;
        uint32_t sink_slot = 0;
        if (!c.take('[') || !c.unsigned_as(0xFFFFFFFF, &sink) || !c.take(',') ||
            !c.unsigned_as(k_max_slots - 1, &sink_slot) || !c.take(']')) {
          return false;
        }
        m_pending.push({r.ordinal, slot_index, sink, sink_slot});
      } while (c.take(','));
      if (!c.take(']')) return false;
    }
  }
  return c.take("}]");
}

// The attributes of an atom after "attrs":{, to the closing '}'.
bool NETLIST_HANDLER::scan_attrs(scan::CURSOR& c) {
  ATOM_REC& r = rec();
  r.attrs = std::make_unique<CGA_ATOM_ATTRS>();
  if (c.take('}')) return true;
  uint64_t kinds_seen = 0;
  std::string_view text;
  do {
    CGA_KIND kind{};
    if (!c.str(m_scan_text, &text, max_key_size) || !platform::cga_kind_from_text(text, &kind)) return false;
    if (platform::cga_value_class(kind) == CGA_VALUE_CLASS::NONE || (kinds_seen & (uint64_t{1} << kind))) {
      return false;
    }
    kinds_seen |= uint64_t{1} << kind;
    if (!c.take(":{")) return false;
    if (c.take('}')) continue;
    do {
      if (!c.str(m_scan_text, &text, max_key_size)) return false;
      const int id = platform::cga_id_from_name(kind, text);
      if (!platform::cga_id_in_range(kind, id) || !platform::cga_is_persistent(kind, id) ||
          r.attrs->contains(kind, id) || !c.take(':') || !scan_attr(c, *r.attrs, kind, id)) {
        return false;
      }
    } while (c.take(','));
    if (!c.take('}')) return false;
  } while (c.take(','));
  return c.take('}');
}

// One attribute value, as the general reader takes it.
bool NETLIST_HANDLER::scan_attr(scan::CURSOR& c, CGA_ATOM_ATTRS& attrs, CGA_KIND kind, int id) {
  std::string_view text;
  int64_t i = 0;
  uint64_t n = 0;
  auto bits = [&](CGA_BITS* out) {
    if (!c.str(m_scan_text, &text, max_string_size)) return false;
    out->assign(text.size(), false);
    for (size_t k = 0; k < text.size(); ++k) {
      if (text[k] != '0' && text[k] != '1') return false;
      (*out)[k] = text[k] == '1';
    }
    return true;
  };
  // The elements of an array after its '[', to its ']'.
  auto list = [&](auto each) {
    if (!c.take('[')) return false;
    if (c.take(']')) return true;
    do {
      if (!each()) return false;
    } while (c.take(','));
    return c.take(']');
  };
  constexpr int64_t k_int_min = std::numeric_limits<int>::min();
  constexpr int64_t k_int_max = std::numeric_limits<int>::max();
  switch (platform::cga_value_class(kind)) {
    case CGA_VALUE_CLASS::WORD:
      if (kind == platform::CGA_KIND_INT) {
        if (!c.i64(std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), &i))
          return false;
        attrs.set_word(kind, id, static_cast<uint64_t>(i));
        return true;
      }
      if (!c.u64(std::numeric_limits<uint64_t>::max(), &n)) return false;
      attrs.set_word(kind, id, n);
      return true;
    case CGA_VALUE_CLASS::STRING:
      if (!c.str(m_scan_text, &text, max_string_size)) return false;
      attrs.emplace<std::string>(kind, id)->assign(text);
      return true;
    case CGA_VALUE_CLASS::BITS:
      return bits(attrs.emplace<CGA_BITS>(kind, id));
    case CGA_VALUE_CLASS::LUTMASK: {
      uint64_t inputs = 0;
      if (!c.take('[') || !c.u64(CGA_ATOM_ATTRS::kMaxLutmaskInputs, &inputs) || !c.take(',') ||
          !c.u64(std::numeric_limits<uint64_t>::max(), &n) || !c.take(']')) {
        return false;
      }
      attrs.set_lutmask(id, static_cast<unsigned>(inputs), n);
      return true;
    }
    case CGA_VALUE_CLASS::TIME: {
      int64_t denominator = 0;
      if (!c.take('[') ||
          !c.i64(std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), &i) ||
          !c.take(',') || !c.i64(-1, std::numeric_limits<int64_t>::max(), &denominator) || denominator < 1 ||
          !c.take(',') || !c.str(m_scan_text, &text, max_string_size) || !c.take(']')) {
        return false;
      }
      int unit = BIG_TIME::UNIT_NONE;
      while (unit <= BIG_TIME::UNIT_GHZ &&
             text != BIG_TIME::get_unit_name(static_cast<BIG_TIME::TIME_UNIT>(unit))) {
        ++unit;
      }
      if (unit > BIG_TIME::UNIT_GHZ) return false;
      try {
        *attrs.emplace<BIG_TIME>(kind, id) =
            BIG_TIME(BIG_FRACTION(i, denominator), static_cast<BIG_TIME::TIME_UNIT>(unit));
      } catch (const platform::big_time_error&) {
        return false;
      }
      return true;
    }
    case CGA_VALUE_CLASS::INT_VEC: {
      auto* values = attrs.emplace<std::vector<int>>(kind, id);
      return list([&] {
        if (!c.i64(k_int_min, k_int_max, &i)) return false;
        values->push_back(static_cast<int>(i));
        return true;
      });
    }
    case CGA_VALUE_CLASS::UINT_VEC: {
      auto* values = attrs.emplace<std::vector<unsigned>>(kind, id);
      return list([&] {
        if (!c.u64(std::numeric_limits<unsigned>::max(), &n)) return false;
        values->push_back(static_cast<unsigned>(n));
        return true;
      });
    }
    case CGA_VALUE_CLASS::STRING_VEC: {
      auto* values = attrs.emplace<std::vector<std::string>>(kind, id);
      return list([&] {
        if (!c.str(m_scan_text, &text, max_string_size)) return false;
        values->emplace_back(text);
        return true;
      });
    }
    case CGA_VALUE_CLASS::BITS_VEC: {
      auto* rows = attrs.emplace<std::vector<CGA_BITS>>(kind, id);
      return list([&] { return bits(&rows->emplace_back()); });
    }
    case CGA_VALUE_CLASS::INT_2D: {
      auto* rows = attrs.emplace<std::vector<std::vector<int>>>(kind, id);
      return list([&] {
        std::vector<int>& row = rows->emplace_back();
        return list([&] {
          if (!c.i64(k_int_min, k_int_max, &i)) return false;
          row.push_back(static_cast<int>(i));
          return true;
        });
      });
    }
    case CGA_VALUE_CLASS::NONE:
      break;
  }
  return false;
}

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

// Reads a text in the writer's own form; false (nothing made, *out untouched) when the text leaves
// that form, or fails a check, anywhere.
bool scan_text(std::string_view text, std::unique_ptr<CDB_ATOM_NETLIST>* out) {
  TEXT_MAP map;
  map.set_window(text.data(), text.data() + text.size(), 0);
  NETLIST_HANDLER h(&map);
  if (!h.scan_lines(text.data(), text.data() + text.size()) || !h.scan_done() || !h.resolve_fanouts())
    return false;
  *out = h.take_root();
  return true;
}

// The same for a stream, read in pieces and scanned a run of whole lines at a time.
bool scan_stream(std::istream& in, size_t chunk_bytes, std::unique_ptr<CDB_ATOM_NETLIST>* out) {
  TEXT_MAP map;
  NETLIST_HANDLER h(&map);
  // Pieces start small and grow to chunk_bytes, so that a small stream costs little.
  BIG_ARRAY<char> buffer;
  size_t have = 0;
  uint64_t total = 0;
  for (;;) {
    const size_t want = std::min<uint64_t>(chunk_bytes, std::max<uint64_t>(uint64_t{64} << 10, total));
    if (buffer.size() < have + want) {  // (have: the start of a line, kept)
      BIG_ARRAY<char> bigger(std::max(2 * buffer.size(), have + want));
      if (have != 0) std::memcpy(bigger.data(), buffer.data(), have);
      buffer = std::move(bigger);
    }
    in.read(buffer.data() + have, static_cast<std::streamsize>(want));
    const size_t got = static_cast<size_t>(in.gcount());
    if (in.bad()) return false;
    total += got;
    const bool more = !in.eof();
    // What was kept from before holds no line end: look for the last one in what came now.
    size_t whole = have + got;
    if (more) {
      while (whole > have && buffer[whole - 1] != '\n') --whole;
      if (whole == have) whole = 0;
    }
    have += got;
    if (whole != 0 && !h.scan_lines(buffer.data(), buffer.data() + whole)) return false;
    std::memmove(buffer.data(), buffer.data() + whole, have - whole);
    have -= whole;
    if (!more) break;
  }
  if (!h.scan_done() || !h.resolve_fanouts()) return false;
  *out = h.take_root();
  return true;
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
                           CDB_NETLIST_FILE_ERROR* detail) {
  if (scan_text(text, out)) return true;
  NETLIST_READER reader(file_name);
  reader.map().set_window(text.data(), text.data() + text.size(), 0);
  if (!reader.feed(text.data(), text.size(), 0, false) || !reader.finish(out))
    return report(reader, error, detail);
  return true;
}

bool cdb_read_netlist_stream(std::istream& in, const std::string& file_name,
                             std::unique_ptr<CDB_ATOM_NETLIST>* out, std::string* error,
                             CDB_NETLIST_FILE_ERROR* detail, size_t chunk_bytes) {
  // Text already parsed stays in memory this far back, to place errors at the start of their token.
  constexpr size_t k_keep = size_t{64} << 10;
  chunk_bytes = std::max<size_t>(chunk_bytes, 1);
  NETLIST_READER reader(file_name);
  // A stream that can go back is scanned in the writer's own form first.
  if (const std::istream::pos_type start = in.tellg(); start != std::istream::pos_type(-1)) {
    if (scan_stream(in, chunk_bytes, out)) return true;
    in.clear();
    in.seekg(start);
    if (in.fail()) {
      reader.fail_io("read failed");
      return report(reader, error, detail);
    }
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
    CDB_NETLIST_FILE_ERROR e;
    e.file = path;
    e.what = "cannot open the file";
    if (error != nullptr) *error = e.text();
    if (detail != nullptr) *detail = e;
    return false;
  }
  return cdb_read_netlist_stream(in, path, out, error, detail);
}

}  // namespace platform
