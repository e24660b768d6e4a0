// The netlist snapshot file's reader: a direct scanner for text as the writer writes it (no
// spaces, keys in the writer's order, one atom a line).
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <istream>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <tbb/concurrent_queue.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/global_control.h>
#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/base/big_time.h"
#include "platform/base/huge_pages.h"
#include "platform/catalog/cdb_atom_types.h"
#include "platform/catalog/cga_data_ids.h"
#include "platform/catalog/db_port_types.h"
#include "platform/catalog/dev_elements.h"
#include "platform/netlist/cdb_atom_latch_info.h"
#include "platform/netlist/cdb_lutmask.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cdb_netlist_file_reader.h"

namespace platform::cdb_file::reader {

// Text as the writer writes it (no spaces, keys in the writer's order, one atom a line) is read by a
// direct scanner, which fills the same records and makes the netlist with the same code as the
// general reader below. It gives up on the first thing it does not expect or that fails a check, and
// the general reader then reads the whole text again and reports what is wrong. So the scanner needs
// neither messages nor places, and whatever it accepts the general reader accepts in the same way.

// The general reader's limits, which the scanner keeps too.
constexpr size_t max_key_size = NETLIST_HANDLER::max_key_size;
constexpr size_t max_string_size = NETLIST_HANDLER::max_string_size;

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
  // A fan-out entry "[sink,slot]", both numbers as u64 takes them (a sink up to 0xFFFFFFFF, a slot
  // up to `max_slot`), in one pass: fan-out lists are most of a netlist's text.
  bool fanout_entry(uint32_t max_slot, uint32_t* sink, uint32_t* slot) {
    const char* q = p;
    auto number = [&](uint64_t max, uint32_t* out) {
      const char* start = q;
      uint64_t value = 0;
      // Eleven digits are more than any 32-bit value has: the check below refuses them.
      while (q != end && static_cast<unsigned>(static_cast<unsigned char>(*q) - '0') <= 9 && q - start < 11)
        value = value * 10 + static_cast<unsigned>(*q++ - '0');
      if (q == start || (*start == '0' && q - start > 1) || value > max) return false;
      *out = static_cast<uint32_t>(value);
      return true;
    };
    if (q == end || *q++ != '[' || !number(0xFFFFFFFF, sink) || q == end || *q++ != ',' ||
        !number(max_slot, slot) || q == end || *q++ != ']') {
      return false;
    }
    p = q;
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

  // The first byte from `from` on that is a quote, a backslash or a control character (or `end`):
  // sixteen bytes at a time where the processor compares vectors, else eight at a time while none of
  // them is one.
  const char* skip_plain(const char* from) const {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i slash = _mm_set1_epi8('\\');
    const __m128i high3 = _mm_set1_epi8(static_cast<char>(0xE0));  // a control character has none of them
    while (end - from >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
      const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, slash)),
                                        _mm_cmpeq_epi8(_mm_and_si128(v, high3), _mm_setzero_si128()));
      if (const int mask = _mm_movemask_epi8(stop); mask != 0) return from + __builtin_ctz(static_cast<unsigned>(mask));
      from += 16;
    }
#endif
    constexpr uint64_t k_ones = 0x0101010101010101u;
    constexpr uint64_t k_highs = 0x8080808080808080u;
    while (end - from >= 8) {
      uint64_t w = 0;
      std::memcpy(&w, from, 8);
      const uint64_t quote = w ^ (k_ones * '"');
      const uint64_t slash = w ^ (k_ones * '\\');
      const uint64_t stop =
          ((quote - k_ones) & ~quote) | ((slash - k_ones) & ~slash) | ((w - k_ones * 0x20) & ~w);
      if (stop & k_highs) break;
      from += 8;
    }
    while (from != end && *from != '"' && *from != '\\' && static_cast<unsigned char>(*from) >= 0x20) ++from;
    return from;
  }

  // A string with the escapes the writer writes; the text is in the line, or in `scratch` when it
  // had escapes. Raw control characters and longer texts than the general reader takes are refused.
  // Between escapes the text is copied in runs, not a character at a time.
  bool str(std::string& scratch, std::string_view* out, size_t max_size) {
    if (!take('"')) return false;
    const char* start = p;
    p = skip_plain(p);
    if (p == end) return false;
    if (*p == '"') {
      *out = {start, static_cast<size_t>(p - start)};
      ++p;
      return out->size() <= max_size;
    }
    scratch.assign(start, p);
    for (;;) {
      // p is at a quote, a backslash or a control character.
      if (p == end) return false;
      if (*p == '"') {
        ++p;
        break;
      }
      if (*p != '\\' || ++p == end) return false;
      char decoded = 0;
      switch (*p++) {
        case '"':
          decoded = '"';
          break;
        case '\\':
          decoded = '\\';
          break;
        case '/':
          decoded = '/';
          break;
        case 'n':
          decoded = '\n';
          break;
        case 't':
          decoded = '\t';
          break;
        case 'r':
          decoded = '\r';
          break;
        case 'b':
          decoded = '\b';
          break;
        case 'f':
          decoded = '\f';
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
          decoded = static_cast<char>(value);
          break;
        }
        default:
          return false;
      }
      const char* run = p;
      p = skip_plain(p);
      // One append for the escaped character and the plain run after it.
      const size_t at = scratch.size();
      scratch.resize(at + 1 + static_cast<size_t>(p - run));
      scratch[at] = decoded;
      if (p != run) std::memcpy(&scratch[at + 1], run, static_cast<size_t>(p - run));
    }
    *out = scratch;
    // Measured as written, which is never less than the text: the general reader may count either.
    return static_cast<size_t>(p - start) - 1 <= max_size;
  }
};

}  // namespace scan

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
  if (!c.take("{\"name\":") || !m_scanner.str(c, &text, max_string_size)) return false;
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

bool NETLIST_HANDLER::scan_atom(scan::CURSOR& c) {
  if (m_atom_depth == m_atoms.size()) m_atoms.push_back(m_records.make());
  ATOM_REC& r = *m_atoms[m_atom_depth++];
  uint64_t seen = 0;
  bool child = false;
  m_scanned_fanouts.clear();
  if (!m_scanner.atom(c, r, &seen, &child, &m_scanned_fanouts) ||
      !take_scanned_atom(r, seen, child, m_scanned_fanouts.data(), m_scanned_fanouts.size())) {
    return false;
  }
  if (child) {
    // As the general reader does when "child" begins: the blackbox is made, then its child netlist.
    NETLIST_REC nl;
    nl.box = r.atom->cast_to_blackbox();
    m_netlists.push_back(std::move(nl));
    return scan_netlist(c);
  }
  --m_atom_depth;
  return scan_atom_end(c);
}

// The record is the current one (the top of m_atoms). Ids follow file order, checked here, where the
// order is known.
bool NETLIST_HANDLER::take_scanned_atom(ATOM_REC& r, uint64_t seen, bool child, const PENDING_FANOUT* fanouts,
                                        size_t fanout_count) {
  if (m_next_ordinal >= 0xFFFFFFFF || r.ordinal != m_next_ordinal) return false;
  ++m_next_ordinal;
  m_waiting.add(fanouts, fanout_count);
  if (child && !cdb_atom_type_has_kind(r.type, CDB_KIND_BOX)) return false;
  return make_atom(seen);
}

bool ATOM_SCANNER::str(scan::CURSOR& c, std::string_view* out, size_t max_size) {
  return c.str(m_text, out, max_size);
}

bool ATOM_SCANNER::in_port(scan::CURSOR& c, uint16_t* out) {
  if (!c.peek('"')) return c.unsigned_as(k_empty_port - 1, out) && !is_any_port<DB_INPUT_PORT_TYPE>(*out);
  std::string_view text;
  if (!str(c, &text, max_string_size)) return false;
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

bool ATOM_SCANNER::out_port(scan::CURSOR& c, uint16_t* out) {
  if (!c.peek('"')) return c.unsigned_as(k_empty_port - 1, out) && !is_any_port<DB_OUTPUT_PORT_TYPE>(*out);
  std::string_view text;
  if (!str(c, &text, max_string_size)) return false;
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

bool ATOM_SCANNER::atom(scan::CURSOR& c, ATOM_REC& r, uint64_t* seen_out, bool* child, FANOUT_LIST* fanouts) {
  r.reset(0);
  *child = false;
  uint64_t seen = bit(F_ID) | bit(F_TYPE) | bit(F_NAME) | bit(F_WYS);
  uint64_t n = 0;
  int64_t i = 0;
  std::string_view text;

  if (!c.take("{\"id\":") || !c.u64(0xFFFFFFFE, &n)) return false;
  r.ordinal = static_cast<uint32_t>(n);
  if (!c.take(",\"type\":") || !str(c, &text, max_string_size)) return false;
  int type = m_types.find(text);
  if (type < 0) {
    m_lookup.assign(text);
    CDB_ATOM_TYPE found{};
    if (!cdb_atom_type_from_name(m_lookup.c_str(), &found)) return false;
    type = found;
    m_types.add(text, type);
  }
  r.type = static_cast<CDB_ATOM_TYPE>(type);
  if (!c.take(",\"name\":") || !str(c, &text, max_string_size)) return false;
  // A name without escapes is read where it stands in the line.
  if (text.data() != m_text.data()) {
    r.name = text;
  } else if (m_names != nullptr) {
    std::memcpy(m_names, text.data(), text.size());
    r.name = {m_names, text.size()};
    m_names += text.size();
  } else {
    r.copy_name(text);
  }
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
        if (!str(c, &text, max_string_size)) return false;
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
      if (!str(c, &text, max_string_size)) return false;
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
    if (!str(c, &text, max_string_size)) return false;
    r.mode.assign(text);
    seen |= bit(F_MODE);
  }
  if (c.take(",\"params\":{")) {
    seen |= bit(F_PARAMS);
    if (!c.take('}')) {
      do {
        if (!str(c, &text, max_key_size) || add_param_name(r, text, m_lookup) != PARAM_CHECK::OK ||
            !c.take(':') || !str(c, &text, max_string_size) ||
            set_param_value(r, text, m_lookup) != PARAM_CHECK::OK) {
          return false;
        }
      } while (c.take(','));
      if (!c.take('}')) return false;
    }
  }
  if (c.take(",\"boundary\":[")) {
    if (!str(c, &text, max_string_size)) return false;
    uint8_t d = 0;
    while (d < 3 && text != k_directions[d]) ++d;
    if (d == 3) return false;
    r.direction = d;
    if (!c.take(',') || !c.unsigned_as(0xFFFFFFFF, &r.box_slot) || !c.take(']')) return false;
    seen |= bit(F_BOUNDARY);
  }
  if (c.take(",\"in\":[") && !terms(c, r, T_IN, fanouts)) return false;
  if (c.take(",\"out\":[") && !terms(c, r, T_OUT, fanouts)) return false;
  if (c.take(",\"extra\":[") && !terms(c, r, T_EXTRA, fanouts)) return false;
  if (c.take(",\"attrs\":{") && !attrs(c, r)) return false;
  if (c.take(",\"pll\":")) {
    if (!str(c, &text, max_string_size)) return false;
    r.pll.assign(text);
    seen |= bit(F_PLL);
  }
  *seen_out = seen;
  if (c.take(",\"child\":")) {
    *child = true;
    return true;
  }
  return c.take('}');
}

// The elements of "in", "out" or "extra" after the '['.
bool ATOM_SCANNER::terms(scan::CURSOR& c, ATOM_REC& r, TERM_LIST list, FANOUT_LIST* fanouts) {
  if (c.take(']')) return true;
  auto& outs = list == T_OUT ? r.out : r.extra;
  do {
    if ((list == T_IN ? r.in.size() : outs.size()) >= k_max_slots) return false;
    if (list == T_IN) {
      r.in.emplace_back();
    } else {
      outs.emplace_back();
    }
    if (c.take("null")) continue;
    if (!c.take('[')) return false;
    if (list == T_IN ? !iterm(c, r) : !oterm(c, r, list, fanouts)) return false;
  } while (c.take(','));
  return c.take(']');
}

namespace {

// A term's "usage" list after its '[', to its ']': ports the slot is also used as, each at most once.
template <class SCAN_PORT>
bool scan_usage_list(scan::CURSOR& c, uint32_t slot, std::pmr::vector<USAGE>* usage, SCAN_PORT scan_port) {
  if (c.take(']')) return true;
  do {
    uint16_t port = 0;
    if (!scan_port(&port)) return false;
    for (const USAGE& u : *usage) {
      if (u.slot == slot && u.port == port) return false;
    }
    usage->push_back({slot, port});
  } while (c.take(','));
  return c.take(']');
}

}  // namespace

// An input term after its '[', to its ']'.
bool ATOM_SCANNER::iterm(scan::CURSOR& c, ATOM_REC& r) {
  ISLOT& slot = r.in.back();
  uint64_t n = 0;
  if (!in_port(c, &slot.port) || !c.take(',') || !c.u64(0xFFFF, &n)) return false;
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
    if (!c.i64(0, CDB_ATOM_ITERM_GLOBAL_TYPE_END - 1, &gtype)) return false;
    slot.global_type = static_cast<int8_t>(gtype);
  }
  if (option("asm\":") && !c.boolean(&slot.special_asm)) return false;
  const uint32_t slot_index = static_cast<uint32_t>(r.in.size() - 1);
  if (option("usage\":[") &&
      !scan_usage_list(c, slot_index, &r.in_usage, [&](uint16_t* port) { return in_port(c, port); })) {
    return false;
  }
  // A delay-chain object after its '{', to its '}': kind to index, each kind once in the term.
  auto delays = [&](bool user) {
    if (c.take('}')) return true;
    do {
      std::string_view text;
      int kind = 0;
      if (!str(c, &text, max_key_size)) return false;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), kind);
      if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return false;
      for (const DELAY& d : r.delays) {
        if (d.slot == slot_index && d.kind == kind) return false;
      }
      uint64_t index = 0;
      if (!c.take(':') || !c.u64(static_cast<uint64_t>(std::numeric_limits<int>::max()), &index)) return false;
      r.delays.push_back({slot_index, kind, static_cast<int>(index), user});
    } while (c.take(','));
    return c.take('}');
  };
  if (option("delay\":{") && !delays(false)) return false;
  if (option("user_delay\":{") && !delays(true)) return false;
  return c.take("}]");
}

// An output term after its '[', to its ']'.
bool ATOM_SCANNER::oterm(scan::CURSOR& c, ATOM_REC& r, TERM_LIST list, FANOUT_LIST* fanouts) {
  OSLOT& slot = (list == T_OUT ? r.out : r.extra).back();
  uint64_t n = 0;
  if (!out_port(c, &slot.port) || !c.take(',') || !c.u64(0xFFFF, &n)) return false;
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
    if (!str(c, &text, max_string_size)) return false;
    slot.has_name = true;
    slot.name_offset = static_cast<uint32_t>(r.names.size());
    slot.name_size = static_cast<uint32_t>(text.size());
    r.names.append(text);
  }
  if (option("flags\":") && !c.unsigned_as(0xFFFFFFFF, &slot.flags)) return false;
  if (option("registered\":") && !c.boolean(&slot.registered)) return false;
  if (option("inv\":") && !c.boolean(&slot.inverted)) return false;
  const uint32_t slot_index = list == T_OUT ? static_cast<uint32_t>(r.out.size() - 1)
                                             : static_cast<uint32_t>(r.extra.size() - 1) | k_extra_slot;
  if (option("usage\":[") &&
      !scan_usage_list(c, slot_index, &r.out_usage, [&](uint16_t* port) { return out_port(c, port); })) {
    return false;
  }
  if (option("fanout\":[")) {
    if (!c.take(']')) {
      do {
        uint32_t sink = 0;
        uint32_t sink_slot = 0;
        if (!c.fanout_entry(k_max_slots - 1, &sink, &sink_slot)) return false;
        fanouts->push_back({r.ordinal, slot_index, sink, sink_slot});
      } while (c.take(','));
      if (!c.take(']')) return false;
    }
  }
  return c.take("}]");
}

// The attributes of an atom after "attrs":{, to the closing '}'.
bool ATOM_SCANNER::attrs(scan::CURSOR& c, ATOM_REC& r) {
  r.begin_attrs();
  if (c.take('}')) return true;
  uint64_t kinds_seen = 0;
  std::string_view text;
  do {
    CGA_KIND kind{};
    if (!str(c, &text, max_key_size)) return false;
    // Atoms mostly hold the kinds of the atom before: the last text looked up is compared first.
    if (!m_last_kind_text.empty() && text == m_last_kind_text) {
      kind = m_last_kind;
    } else {
      if (!platform::cga_kind_from_text(text, &kind)) return false;
      m_last_kind_text.assign(text);
      m_last_kind = kind;
    }
    if (platform::cga_value_class(kind) == CGA_VALUE_CLASS::NONE || (kinds_seen & (uint64_t{1} << kind))) {
      return false;
    }
    kinds_seen |= uint64_t{1} << kind;
    if (!c.take(":{")) return false;
    if (c.take('}')) continue;
    do {
      if (!str(c, &text, max_key_size)) return false;
      const int id = platform::cga_id_from_name(kind, text);
      if (!platform::cga_id_in_range(kind, id) || !platform::cga_is_persistent(kind, id) ||
          r.attrs->contains(kind, id) || !c.take(':') || !attr(c, *r.attrs, kind, id)) {
        return false;
      }
    } while (c.take(','));
    if (!c.take('}')) return false;
  } while (c.take(','));
  return c.take('}');
}

// One attribute value, as the general reader takes it.
bool ATOM_SCANNER::attr(scan::CURSOR& c, CGA_ATOM_ATTRS& attrs, CGA_KIND kind, int id) {
  std::string_view text;
  int64_t i = 0;
  uint64_t n = 0;
  auto bits = [&](CGA_BITS* out) {
    if (!str(c, &text, max_string_size)) return false;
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
      if (!str(c, &text, max_string_size)) return false;
      if (kind == platform::CGA_KIND_STRING && !platform::cdb_latch_port_text_is_valid(id, text))
        return false;
      attrs.emplace<std::string>(kind, id)->assign(text);
      return true;
    case CGA_VALUE_CLASS::BITS:
      return bits(attrs.emplace<CGA_BITS>(kind, id));
    case CGA_VALUE_CLASS::LUTMASK: {
      uint64_t inputs = 0;
      // Only masks in canonical form load (the slow path names what is wrong with another).
      if (!c.take('[') || !c.u64(CDB_LUTMASK::max_num_inputs, &inputs) || !c.take(',') ||
          !c.u64(std::numeric_limits<uint64_t>::max(), &n) || !c.take(']') ||
          !CDB_LUTMASK::is_canonical(static_cast<unsigned>(inputs), n)) {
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
          !c.take(',') || !str(c, &text, max_string_size) || !c.take(']')) {
        return false;
      }
      int unit = BIG_TIME::UNIT_NONE;
      while (unit <= BIG_TIME::UNIT_LAST &&
             text != BIG_TIME::get_unit_name(static_cast<BIG_TIME::TIME_UNIT>(unit))) {
        ++unit;
      }
      if (unit > BIG_TIME::UNIT_LAST) return false;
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
        if (!str(c, &text, max_string_size)) return false;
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

// ---- the writer's own form in pieces: atom lines read by several threads, atoms made in file order

namespace scan {

// A line of a piece, read ahead when it is an atom entry that a line holds whole.
struct LINE {
  const char* begin;
  const char* end;      // after its '\n' (or at the end of the text)
  uint32_t fanout_end;  // the line's fan-out entries end here in the piece's list
  int32_t rec;          // the record the line was read into; -1: scanned when its turn comes
  uint64_t seen;
  bool comma;  // another atom follows
};

// A piece of whole lines, with what was read of it. Pieces are reused, and so are their records.
// The buffer and the fan-out list grow in the huge-page resource's blocks: a fresh process pays a
// fault for every 4 KiB page it touches first, and these grow as far as the longest line (a clock's
// fan-out list can hold MBs), so that from the heap the first load faulted in each page of each
// growth step.
struct CHUNK {
  const char* begin = nullptr;
  const char* end = nullptr;
  // The piece's own copy of a stream's text (a text in memory is read where it is).
  MEMORY buffer;
  size_t capacity = 0;
  std::pmr::vector<ATOM_REC*> recs{huge_page_resource()};  // from the read's pool
  std::pmr::vector<LINE> lines{huge_page_resource()};
  FANOUT_LIST fanouts{huge_page_resource()};
  // The names with escapes of the records, unescaped (each shorter than it stands in its line, so a
  // piece's bytes are room for all of them).
  MEMORY names;
  size_t names_capacity = 0;

  // The fan-out entries of a piece of the usual size take a few thousand entries, and its lines and
  // records a few hundred: room for them from the start, blocks the huge-page resource carves from
  // pages it shares, rather than steps of growth on a reading thread's heap, each on fresh pages.
  CHUNK() {
    fanouts.reserve(k_slot_bytes / sizeof(PENDING_FANOUT));
    lines.reserve((k_slot_bytes + sizeof(LINE) - 1) / sizeof(LINE));  // at least a slot: less comes from the heap
    recs.reserve(k_slot_bytes / sizeof(ATOM_REC*));
  }

  // Room for `size` bytes of buffer, keeping the first `keep` (growing geometrically: the first
  // buffer holds two pieces, so that a piece and the line carried over from the last one fit).
  char* reserve(size_t size, size_t keep) {
    if (size > capacity) {
      const size_t grown = std::bit_ceil(std::max({size, 2 * capacity, 2 * platform::k_cdb_netlist_scan_chunk}));
      MEMORY bigger = allocate_memory(grown);
      if (keep != 0) std::memcpy(bigger.get(), buffer.get(), keep);
      buffer = std::move(bigger);
      capacity = grown;
    }
    return static_cast<char*>(buffer.get());
  }

  // A piece that held a line far longer than a piece (a clock's fan-out list: MBs) gives its grown
  // buffers back to the system once read, rather than keeping them for every piece after it: each
  // piece that once met such a line held some 8 MB to the end of the read, at its peak.
  static constexpr size_t k_kept_bytes = 4 * platform::k_cdb_netlist_scan_chunk;
  void shrink() {
    if (capacity > k_kept_bytes) {
      platform::release_pages(buffer.get(), capacity);
      buffer.reset();
      capacity = 0;
    }
    if (names_capacity > k_kept_bytes) {
      platform::release_pages(names.get(), names_capacity);
      names.reset();
      names_capacity = 0;
    }
    if (fanouts.capacity() * sizeof(PENDING_FANOUT) > k_kept_bytes) {
      platform::release_pages(fanouts.data(), fanouts.capacity() * sizeof(PENDING_FANOUT));
      FANOUT_LIST(huge_page_resource()).swap(fanouts);
      fanouts.reserve(k_slot_bytes / sizeof(PENDING_FANOUT));
    }
  }

  // Reads the atom lines ahead with `scanner`, into records of `pool`. A line that is not one (a
  // netlist's head or end, a blackbox with its child), or that leaves the writer's form, is left to
  // the scanner in file order.
  void read(ATOM_SCANNER& scanner, ATOM_REC_POOL& pool) {
    lines.clear();
    fanouts.clear();
    if (const auto size = static_cast<size_t>(end - begin); size > names_capacity) {
      names_capacity = std::bit_ceil(std::max(size, platform::k_cdb_netlist_scan_chunk));
      names = allocate_memory(names_capacity);
    }
    scanner.keep_names_in(static_cast<char*>(names.get()));
    size_t used = 0;
    static constexpr std::string_view k_atom = "{\"id\":";
    for (const char* p = begin; p != end;) {
      const auto* newline = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
      const char* stop = newline != nullptr ? newline : end;
      LINE line{p, newline != nullptr ? newline + 1 : end, 0, -1, 0, false};
      if (static_cast<size_t>(stop - p) > k_atom.size() &&
          std::memcmp(p, k_atom.data(), k_atom.size()) == 0) {
        if (used == recs.size()) recs.push_back(pool.make());
        CURSOR c{p, stop};
        bool child = false;
        const size_t before = fanouts.size();
        if (scanner.atom(c, *recs[used], &line.seen, &child, &fanouts) && !child) {
          line.comma = c.take(',');
          if (c.p == c.end) line.rec = static_cast<int32_t>(used++);
        }
        if (line.rec < 0) fanouts.resize(before);
      }
      line.fanout_end = static_cast<uint32_t>(fanouts.size());
      lines.push_back(line);
      p = line.end;
    }
    scanner.keep_names_in(nullptr);
  }
};

// The memory the next atoms will take, faulted in ahead by the threads that read lines. On a first
// load most of the time of the stage that makes atoms went on the kernel zeroing fresh pages at
// their first touch (of the arena, and of the tables by id reserved for the whole file); that stage
// is serial, while the reading threads can take the zeroing in parallel (platform::populate_pages
// leaves what the pages hold alone, so racing the stage that writes there is harmless). The stage
// publishes where the netlist grows next after each piece (CDB_ATOM_NETLIST::growth_rooms: the
// arena's current chunk and the one it goes on to, the tables' reserved room); readers claim each
// a huge page at a time, up to some distance past what is used. A piece takes some 40 KB of the
// arena and a KB of each table, and the readers are a few pieces ahead of the stage, so short
// distances keep ahead of it; what a load does not use in the end stays faulted in (the huge page
// that holds the distance's end, in each room: bytes a netlist holds for nothing).
class POPULATE_AHEAD {
 public:
  static constexpr size_t k_arena_ahead = platform::k_huge_page_bytes;
  static constexpr size_t k_table_ahead = size_t{256} << 10;
  using ROOMS = std::array<std::pair<void*, size_t>, CDB_ATOM_NETLIST::k_growth_rooms>;

  void publish(const ROOMS& rooms) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The arena's next chunk is faulted in only as far as the current one falls short.
    const size_t arena_left = rooms[0].second;
    for (size_t i = 0; i < rooms.size(); ++i) {
      auto* begin = static_cast<std::byte*>(rooms[i].first);
      const size_t ahead = i == 0   ? k_arena_ahead
                           : i == 1 ? k_arena_ahead - std::min(arena_left, k_arena_ahead)
                                    : k_table_ahead;
      m_rooms[i].publish(begin, rooms[i].second, ahead);
    }
  }

  // Faults in the next huge page (or what is left of it) of a published room, if any.
  void populate_some() {
    std::byte* begin = nullptr;
    std::byte* end = nullptr;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      for (ROOM& room : m_rooms) {
        if (room.next >= room.end) continue;
        begin = room.next;
        const auto page_end = (reinterpret_cast<uintptr_t>(begin) | (platform::k_huge_page_bytes - 1)) + 1;
        end = std::min(room.end, begin + (page_end - reinterpret_cast<uintptr_t>(begin)));
        room.next = end;
        break;
      }
    }
    if (begin != nullptr) platform::populate_pages(begin, static_cast<size_t>(end - begin));
  }

 private:
  struct ROOM {
    std::byte* next = nullptr;       // claimed up to here
    std::byte* end = nullptr;        // published up to here
    std::byte* block_end = nullptr;  // of the chunk or table the room lies in

    void publish(std::byte* begin, size_t bytes, size_t ahead) {
      if (begin == nullptr) {
        end = next;
        return;
      }
      std::byte* const room_end = begin + bytes;
      if (room_end != block_end) {  // a new chunk, or a table moved
        block_end = room_end;
        next = begin;
      }
      next = std::max(next, begin);
      end = begin + std::min(bytes, ahead);
    }
  };

  std::mutex m_mutex;
  std::array<ROOM, CDB_ATOM_NETLIST::k_growth_rooms> m_rooms;
};

// Blocks of one huge page kept ready, faulted in by the reading threads, for the lists that the
// stage making atoms fills (the pending fan-out entries, the made atoms by file id). Only a text
// longer than some pieces fills those lists past their first, smaller blocks: a small one would
// only pay for pages it never uses.
inline constexpr size_t k_pages_ready = 2;
inline constexpr size_t k_pieces_before_pages_ready = 64;

}  // namespace scan

bool NETLIST_HANDLER::build_chunk(scan::CHUNK& chunk) {
  uint32_t fanout = 0;
  // The records were written on other threads: ask for the next ones' parts a few atoms ahead.
  static constexpr size_t k_ahead = 4;
  auto record = [&chunk](size_t line) -> const ATOM_REC* {
    if (line >= chunk.lines.size() || chunk.lines[line].rec < 0) return nullptr;
    return chunk.recs[static_cast<size_t>(chunk.lines[line].rec)];
  };
  for (size_t k = 0; k < chunk.lines.size(); ++k) {
    if (const ATOM_REC* ahead = record(k + 2 * k_ahead)) {
      for (size_t offset = 0; offset < sizeof(ATOM_REC); offset += 64)
        prefetch(reinterpret_cast<const char*>(ahead) + offset);
    }
    if (const ATOM_REC* ahead = record(k + k_ahead)) {
      prefetch(ahead->name.data());
      prefetch(ahead->name.data() + ahead->name.size());
      prefetch(ahead->in.data());
      prefetch(ahead->out.data());
      if (ahead->attrs) prefetch(ahead->attrs.get());
    }
    const scan::LINE& line = chunk.lines[k];
    if (line.rec >= 0 && m_scan == SCAN::ATOM) {
      // The record read ahead becomes the current one; the one it replaces goes back to the piece.
      if (m_atom_depth == m_atoms.size()) m_atoms.push_back(m_records.make());
      std::swap(m_atoms[m_atom_depth], chunk.recs[static_cast<size_t>(line.rec)]);
      ATOM_REC& r = *m_atoms[m_atom_depth++];
      if (!take_scanned_atom(r, line.seen, false, chunk.fanouts.data() + fanout, line.fanout_end - fanout))
        return false;
      --m_atom_depth;
      m_scan = line.comma ? SCAN::ATOM : SCAN::CLOSE;
    } else {
      scan::CURSOR c{line.begin, line.end};
      if (!scan_line(c) || c.p != c.end) return false;
    }
    fanout = line.fanout_end;
  }
  // The lists whose sinks are all made now are connected, so that they no longer wait beside the
  // netlist; when on the calling thread alone, in the read's arena of one.
  if (m_on_one_thread) return m_threads->execute([this] { return connect_whole_groups(); });
  return connect_whole_groups();
}

void NETLIST_HANDLER::start_threads() {
  // A small text is read on the calling thread alone, and connected there too: an arena of one slot
  // calls up no worker.
  if (m_on_one_thread) {
    m_threads.emplace(1);
    return;
  }
  // Atoms are made by one stage at a time, and reading a line costs about three times making its
  // atom: three threads reading ahead keep that stage fed, and more would only wait for it (spinning,
  // on a machine whose cores other work wants). An arena of more slots than a caller's limit
  // (tbb::global_control) allows would have the scheduler warn on the standard error, and it gets
  // no more threads anyway.
  static constexpr int k_threads = 4;
  const auto allowed = tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism);
  const int threads = std::clamp(tbb::this_task_arena::max_concurrency(), 1, k_threads);
  m_threads.emplace(static_cast<int>(std::min<size_t>(static_cast<size_t>(threads), allowed)));
  if (m_threads->max_concurrency() == 1) return;
  // Work handed to the arena now has the scheduler start its workers (in a fresh process, make the
  // threads) while this thread goes on setting up the read and reading the first piece.
  m_threads->initialize();
  m_threads->enqueue([] {});
}

bool NETLIST_HANDLER::connect_scanned_on_threads() {
  // The read's threads are running; the caller's arena may have more, which a fresh process has yet
  // to make. Connecting a netlist of 10^5 atoms (half a million connections) on the read's four
  // threads took half the time it took on eight that were first to be made; at 10^6 atoms (five
  // million) eight took three quarters of the time four took, the new threads' start included.
  static constexpr size_t k_connections_on_read_threads = size_t{2} << 20;
  if (m_waiting.waiting() > k_connections_on_read_threads &&
      tbb::this_task_arena::max_concurrency() > m_threads->max_concurrency()) {
    return connect_scanned_fanouts();
  }
  return m_threads->execute([this] { return connect_scanned_fanouts(); });
}

// `next` fills a piece with whole lines (a piece may be empty) and says whether it did, whether the
// text has ended, or whether reading failed.
template <class NEXT>
bool NETLIST_HANDLER::scan_pieces(NEXT next) {
  if (m_on_one_thread) {
    scan::CHUNK chunk;
    for (;;) {
      switch (next(chunk)) {
        case PIECE::READ:
          chunk.read(m_scanner, m_records);
          if (!build_chunk(chunk)) return false;
          chunk.shrink();
          break;
        case PIECE::END:
          return true;
        case PIECE::FAILED:
          return false;
      }
    }
  }
  std::atomic<bool> failed{false};
  // Pieces in flight are bounded (so is the memory of their records); finished ones are reused.
  std::vector<std::unique_ptr<scan::CHUNK>> chunks;
  tbb::concurrent_queue<scan::CHUNK*> free_chunks;
  bool ended = false;
  const auto in_flight = static_cast<size_t>(2 * m_threads->max_concurrency());
  scan::POPULATE_AHEAD ahead;
  std::atomic<size_t> pieces_read{0};
  // A line scanner per reading thread, not per piece in flight: each has name caches to fill.
  tbb::enumerable_thread_specific<ATOM_SCANNER> scanners(&m_read_memory);
  m_threads->execute([&] {
    tbb::parallel_pipeline(
        in_flight,
        tbb::make_filter<void, scan::CHUNK*>(tbb::filter_mode::serial_in_order,
                                             [&](tbb::flow_control& flow) -> scan::CHUNK* {
                                               scan::CHUNK* chunk = nullptr;
                                               if (!ended && !failed.load(std::memory_order_relaxed)) {
                                                 if (!free_chunks.try_pop(chunk)) {
                                                   chunks.push_back(std::make_unique<scan::CHUNK>());
                                                   chunk = chunks.back().get();
                                                 }
                                                 switch (next(*chunk)) {
                                                   case PIECE::READ:
                                                     return chunk;
                                                   case PIECE::END:
                                                     ended = true;
                                                     break;
                                                   case PIECE::FAILED:
                                                     failed.store(true, std::memory_order_relaxed);
                                                     break;
                                                 }
                                                 free_chunks.push(chunk);
                                               }
                                               flow.stop();
                                               return nullptr;
                                             }) &
            tbb::make_filter<scan::CHUNK*, scan::CHUNK*>(tbb::filter_mode::parallel,
                                                         [&](scan::CHUNK* chunk) {
                                                           if (!failed.load(std::memory_order_relaxed)) {
                                                             ahead.populate_some();
                                                             if (pieces_read.fetch_add(1, std::memory_order_relaxed) >=
                                                                 scan::k_pieces_before_pages_ready) {
                                                               platform::prepare_huge_pages(scan::k_pages_ready);
                                                             }
                                                             chunk->read(scanners.local(), m_records);
                                                           }
                                                           return chunk;
                                                         }) &
            tbb::make_filter<scan::CHUNK*, void>(tbb::filter_mode::serial_in_order, [&](scan::CHUNK* chunk) {
              if (!failed.load(std::memory_order_relaxed) && !build_chunk(*chunk))
                failed.store(true, std::memory_order_relaxed);
              if (m_root) ahead.publish(m_root->growth_rooms());
              chunk->shrink();
              free_chunks.push(chunk);
            }));
  });
  return !failed.load();
}

bool NETLIST_HANDLER::scan_chunks(const char* begin, const char* end, size_t chunk_bytes) {
  chunk_bytes = std::max<size_t>(chunk_bytes, 1);
  const char* next = begin;
  return scan_pieces([&](scan::CHUNK& chunk) {
    if (next == end) return PIECE::END;
    // A piece ends after a line end (or at the end of the text).
    const char* stop = next + std::min(chunk_bytes, static_cast<size_t>(end - next)) - 1;
    const auto* newline = static_cast<const char*>(std::memchr(stop, '\n', static_cast<size_t>(end - stop)));
    chunk.begin = next;
    chunk.end = newline != nullptr ? newline + 1 : end;
    next = chunk.end;
    return PIECE::READ;
  });
}

// Reads a text in the writer's own form; false (nothing made, *out untouched) when the text leaves
// that form, or fails a check, anywhere.
bool scan_text(std::string_view text, std::unique_ptr<CDB_ATOM_NETLIST>* out, size_t chunk_bytes) {
  TEXT_MAP map;
  map.set_window(text.data(), text.data() + text.size(), 0);
  NETLIST_HANDLER h(&map);
  h.plan_read(text.size(), chunk_bytes);
  if (!h.scan_chunks(text.data(), text.data() + text.size(), chunk_bytes) || !h.scan_done() ||
      !h.connect_scanned_on_threads()) {
    return false;
  }
  *out = h.take_root();
  return true;
}

// The same for a stream, read in pieces of whole lines. Each piece reads into a buffer of its own,
// reused, so that reading costs no fresh memory after the first pieces.
bool scan_stream(std::istream& in, size_t chunk_bytes, std::unique_ptr<CDB_ATOM_NETLIST>* out,
                 uint64_t expected_bytes) {
  TEXT_MAP map;
  NETLIST_HANDLER h(&map);
  const size_t piece = std::clamp<size_t>(chunk_bytes, 1, platform::k_cdb_netlist_scan_chunk);
  h.plan_read(expected_bytes, piece);
  // The start of a line that the last piece did not hold whole: near a piece's size when lines are
  // long (a clock's fan-out list), so room for one from the start, on pages the huge-page resource
  // shares, not a heap string growing over fresh pages.
  std::pmr::string carry{huge_page_resource()};
  carry.reserve(k_slot_bytes);
  bool ended = false;
  const bool ok = h.scan_pieces([&](scan::CHUNK& chunk) {
    if (ended) return PIECE::END;
    size_t have = carry.size();
    char* buffer = chunk.reserve(have + piece, 0);
    if (have != 0) std::memcpy(buffer, carry.data(), have);
    carry.clear();
    if (carry.capacity() > scan::CHUNK::k_kept_bytes) {  // the start of a long line: as the pieces' buffers
      platform::release_pages(carry.data(), carry.capacity());
      std::pmr::string(huge_page_resource()).swap(carry);
      carry.reserve(k_slot_bytes);
    }
    for (;;) {
      in.read(buffer + have, static_cast<std::streamsize>(piece));
      const auto got = static_cast<size_t>(in.gcount());
      if (in.bad()) return PIECE::FAILED;
      have += got;
      if (in.eof()) {
        ended = true;
        break;
      }
      if (const void* newline = ::memrchr(buffer + have - got, '\n', got)) {
        const size_t whole = static_cast<size_t>(static_cast<const char*>(newline) - buffer) + 1;
        carry.assign(buffer + whole, have - whole);
        have = whole;
        break;
      }
      buffer = chunk.reserve(have + piece, have);  // a line longer than a piece
    }
    chunk.begin = buffer;
    chunk.end = buffer + have;
    return PIECE::READ;
  });
  if (!ok || !h.scan_done() || !h.connect_scanned_on_threads()) return false;
  *out = h.take_root();
  return true;
}

}  // namespace platform::cdb_file::reader
