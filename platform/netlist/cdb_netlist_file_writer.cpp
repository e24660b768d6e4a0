// The netlist snapshot file's writer: buffered and deterministic, the text built in a cache-sized
// buffer and appended to a string, or for a file formatted in pieces side by side and written in
// order, in the memory of a few pieces whatever the netlist's size.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_pipeline.h>
#include <oneapi/tbb/parallel_reduce.h>
#include <oneapi/tbb/task_arena.h>

#include "platform/base/big_time.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/catalog/cdb_atom_types.h"
#include "platform/catalog/db_port_types.h"
#include "platform/catalog/dev_elements.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_added_iterms.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cdb_netlist_file_common.h"
#include "platform/netlist/cdb_pll_parameters.h"

namespace {

using namespace platform::cdb_file;

// ---- writer ----------------------------------------------------------------------------------------

// JSON text for names: escapes what JSON requires. Bytes that are not valid UTF-8 pass through as
// they are, so that any name survives; the reader takes them back unchanged.
constexpr std::array<bool, 256> k_escaped = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = true;
  table['"'] = table['\\'] = true;
  return table;
}();

// The longest text str() writes for `size` bytes.
constexpr size_t str_bound(size_t size) {
  return 2 + 6 * size;
}

// The length of the start of `text` that needs no escape (no byte below 0x20, quote or backslash).
// Names are long and rarely need one, so they are tested sixteen bytes at a time where the
// processor has the instructions, else eight at a time in a 64-bit word.
size_t plain_prefix(std::string_view text) {
  const char* data = text.data();
  const size_t size = text.size();
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i last_control = _mm_set1_epi8(0x1f);
  for (; i + 16 <= size; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(v, last_control), last_control);  // v <= 0x1f
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)), control);
    if (const int mask = _mm_movemask_epi8(hit)) return i + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(mask)));
  }
#endif
  constexpr uint64_t k_ones = 0x0101010101010101u;
  constexpr uint64_t k_highs = 0x8080808080808080u;
  auto has_zero = [](uint64_t v) { return (v - k_ones) & ~v & k_highs; };
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, data + i, 8);
    // Bytes below 0x20 (high bit clear: the subtraction borrows only there), quotes, backslashes.
    const uint64_t control = (word - 0x20 * k_ones) & ~word & k_highs;
    if (control | has_zero(word ^ ('"' * k_ones)) | has_zero(word ^ ('\\' * k_ones))) break;
  }
  while (i < size && !k_escaped[static_cast<unsigned char>(data[i])]) ++i;
  return i;
}

// Writes the escape of one byte that needs one; returns the end.
char* put_escape(char* p, unsigned char c) {
  *p++ = '\\';
  switch (c) {
    case '"':
      *p++ = '"';
      break;
    case '\\':
      *p++ = '\\';
      break;
    case '\n':
      *p++ = 'n';
      break;
    case '\t':
      *p++ = 't';
      break;
    case '\r':
      *p++ = 'r';
      break;
    case '\b':
      *p++ = 'b';
      break;
    case '\f':
      *p++ = 'f';
      break;
    default: {
      static const char k_hex[] = "0123456789abcdef";
      const char esc[] = {'u', '0', '0', k_hex[c >> 4], k_hex[c & 15]};
      std::memcpy(p, esc, sizeof esc);
      p += sizeof esc;
    }
  }
  return p;
}

// Writes `text` quoted at p; returns the end. Runs without escapes are copied whole: a name with
// an escaped identifier early in its path is still copied in a few pieces.
char* put_str(char* p, std::string_view text) {
  *p++ = '"';
  for (;;) {
    const size_t plain = plain_prefix(text);
    std::memcpy(p, text.data(), plain);
    p += plain;
    if (plain == text.size()) break;
    p = put_escape(p, static_cast<unsigned char>(text[plain]));
    text.remove_prefix(plain + 1);
  }
  *p++ = '"';
  return p;
}

// Integers: at most 20 bytes.
constexpr size_t k_int_bound = 20;
inline char* put_u64(char* p, uint64_t value) {
  if (value < 10) {
    *p = static_cast<char>('0' + value);
    return p + 1;
  }
  return std::to_chars(p, p + k_int_bound, value).ptr;
}
inline char* put_i64(char* p, int64_t value) {
  return value >= 0 ? put_u64(p, static_cast<uint64_t>(value)) : std::to_chars(p, p + k_int_bound, value).ptr;
}
// A literal of known length (without its terminator).
template <size_t N>
inline char* put_lit(char* p, const char (&text)[N]) {
  std::memcpy(p, text, N - 1);
  return p + N - 1;
}

// Catalogue words as written, made once per value: the quoted name (or the number when the table
// has no name) with a fixed prefix and suffix. Short texts sit in fixed slots and are copied with
// one fixed-size move (room() keeps k_slot bytes of slack for that).
class WORD_TEXTS {
 public:
  static constexpr size_t k_slot = 48;

  // A value's text, found once for both the room it needs and its writing; good until the next get().
  class TEXT {
   public:
    // Bytes put() writes, plus the slack of its fixed-size copy.
    size_t bound() const { return m_size + k_slot; }
    char* put(char* p) const {
      std::memcpy(p, m_text, m_size <= k_slot ? k_slot : m_size);
      return p + m_size;
    }

   private:
    friend class WORD_TEXTS;
    TEXT(const char* text, uint32_t size) : m_text(text), m_size(size) {}
    const char* m_text;
    uint32_t m_size;
  };

  template <class NAME>
  TEXT get(unsigned value, NAME name_of) {
    int32_t& index = index_of(value);
    if (index < 0) index = make(value, name_of(value));
    const ENTRY& e = m_entries[static_cast<size_t>(index)];
    return {e.size <= k_slot ? e.text : m_long[e.long_index].data(), e.size};
  }

  std::string_view prefix;  // written before the name
  std::string_view suffix;  // and after it

 private:
  struct ENTRY {
    char text[k_slot];  // a short text, then zeros
    uint32_t size = 0;
    uint32_t long_index = 0;  // of a longer text in m_long
  };

  // Values run into the tens of thousands (port types), of which a netlist uses a few, most of them
  // small: small values are looked up directly, larger ones in pages made as values are met (one
  // table up to the largest value was zero-filled by every formatter of every save).
  static constexpr size_t k_direct = 512;
  static constexpr size_t k_page = 256;
  int32_t& index_of(unsigned value) {
    if (value < k_direct) return m_direct[value];
    const size_t page = (value - k_direct) / k_page;
    if (page >= m_pages.size()) m_pages.resize(page + 1);
    std::unique_ptr<std::array<int32_t, k_page>>& entries = m_pages[page];
    if (!entries) {
      entries = std::make_unique<std::array<int32_t, k_page>>();
      entries->fill(-1);
    }
    return (*entries)[(value - k_direct) % k_page];
  }

  // Makes the entry of `value`; returns its index.
  int32_t make(unsigned value, const char* name) {
    std::string text(prefix);
    text.resize(text.size() + (name ? str_bound(std::strlen(name)) : k_int_bound));
    char* end =
        name ? put_str(text.data() + prefix.size(), name) : put_u64(text.data() + prefix.size(), value);
    text.resize(static_cast<size_t>(end - text.data()));
    text += suffix;
    ENTRY& e = m_entries.emplace_back();
    e.size = static_cast<uint32_t>(text.size());
    if (text.size() <= k_slot) {
      std::memset(e.text, 0, k_slot);
      std::memcpy(e.text, text.data(), text.size());
    } else {
      e.long_index = static_cast<uint32_t>(m_long.size());
      m_long.push_back(std::move(text));
    }
    return static_cast<int32_t>(m_entries.size() - 1);
  }

  // By value: the entry, -1 when not made.
  std::array<int32_t, k_direct> m_direct = make_direct();
  std::vector<std::unique_ptr<std::array<int32_t, k_page>>> m_pages;  // from k_direct on
  static std::array<int32_t, k_direct> make_direct() {
    std::array<int32_t, k_direct> direct;
    direct.fill(-1);
    return direct;
  }
  std::vector<ENTRY> m_entries;
  std::vector<std::string> m_long;
};

// The text being written. It is put together in a buffer that stays in the cache and then handed
// on: appended to a string (whose memory is so written once, never zero-filled first), or written to
// a file, so that a saved file costs the buffer's memory whatever the netlist's size. A piece of a
// file made apart from the others (by a worker of the parallel save) instead stays in its buffer,
// which grows when one piece needs more, until the file's writer takes it.
// Writers ask room() for a bound of what they write next and write through the returned pointer.
// Buffers come from the huge-page resource on first use: a save fills a dozen of them at once, and
// from the ordinary heap each was fresh memory faulted in 4 KiB at a time at every save, a fixed
// cost that weighed on small saves; the resource hands out memory that is faulted in already, or
// faults it in by the huge page.
class TEXT_OUT {
 public:
  static constexpr size_t k_string_buffer = size_t{64} << 10;
  // Larger for a file: fewer system calls, still well within a cache.
  static constexpr size_t k_file_buffer = size_t{1} << 20;
  // A kept piece's buffer, which doubles when a piece needs more: a save's pieces of ordinary atoms
  // (PARALLEL_SAVE::k_piece_atoms) fit.
  static constexpr size_t k_piece_buffer = size_t{256} << 10;

  explicit TEXT_OUT(std::string& out) : TEXT_OUT(&out, nullptr, k_string_buffer) {}
  explicit TEXT_OUT(platform::ATOMIC_FILE_WRITER& out) : TEXT_OUT(nullptr, &out, k_file_buffer) {}
  // A piece kept in the buffer (see text()).
  TEXT_OUT() : TEXT_OUT(nullptr, nullptr, k_piece_buffer) {}
  TEXT_OUT(const TEXT_OUT&) = delete;
  TEXT_OUT& operator=(const TEXT_OUT&) = delete;

  // A pointer with at least n bytes free after it; hand the end of what was written to done().
  char* room(size_t n) {
    if (static_cast<size_t>(m_end - m_p) < n) make_room(n);
    return m_p;
  }
  void done(char* p) { m_p = p; }
  // done(p), then room(n).
  char* more(char* p, size_t n) {
    m_p = p;
    return room(n);
  }

  // One-off writes, each making its own room.
  template <size_t N>
  void lit(const char (&text)[N]) {
    done(put_lit(room(N), text));
  }
  void ch(char c) {
    char* p = room(1);
    *p = c;
    done(p + 1);
  }
  void str(std::string_view text) { done(put_str(room(str_bound(text.size())), text)); }
  // Text that is already in the file's form.
  void raw(std::string_view text) {
    char* p = room(text.size());
    std::memcpy(p, text.data(), text.size());
    done(p + text.size());
  }
  void u64(uint64_t value) { done(put_u64(room(k_int_bound), value)); }
  void i64(int64_t value) { done(put_i64(room(k_int_bound), value)); }

  // Hands the text written so far on to the string or file (a kept piece stays).
  void finish() {
    if (!keeps()) flush();
  }

  // A kept piece: the text so far, and starting again.
  std::string_view text() const { return {begin(), size()}; }
  size_t size() const { return static_cast<size_t>(m_p - begin()); }
  void clear() { m_p = begin(); }

  // Reserves a text. A large text is written into fresh memory page by page; asking for huge pages
  // there saves most of the page faults, which can cost more than the writing itself.
  static void reserve_text(std::string& out, size_t bytes) {
    out.reserve(bytes);
    if (bytes >= 4 * k_huge_page) platform::advise_huge_pages(out.data(), out.capacity());
  }

 private:
  TEXT_OUT(std::string* text, platform::ATOMIC_FILE_WRITER* file, size_t buffer)
      : m_string(text), m_file(file), m_capacity(buffer) {}

  bool keeps() const { return m_string == nullptr && m_file == nullptr; }
  char* begin() const { return static_cast<char*>(m_buffer.get()); }

  void flush() {
    const size_t used = size();
    if (used == 0) return;
    if (m_string != nullptr) {
      if (m_string->size() + used > m_string->capacity()) reserve_text(*m_string, 2 * (m_string->size() + used));
      m_string->append(begin(), used);
    } else {
      // A failed write is kept by the file writer, which then takes nothing more and reports it.
      m_file->write(std::string_view(begin(), used));
    }
    m_p = begin();
  }
  void make_room(size_t n) {
    const size_t kept = keeps() ? size() : 0;
    if (!keeps()) flush();
    if (!m_buffer || kept + n > m_capacity) {
      size_t capacity = m_capacity;
      if (m_buffer) capacity = keeps() ? 2 * m_capacity : capacity;
      capacity = std::max(kept + n, capacity);
      MEMORY buffer = allocate_memory(capacity);
      if (kept != 0) std::memcpy(buffer.get(), begin(), kept);
      m_buffer = std::move(buffer);
      m_capacity = capacity;
      m_p = begin() + kept;
    }
    m_end = begin() + m_capacity;
  }

  std::string* m_string;
  platform::ATOMIC_FILE_WRITER* m_file;
  MEMORY m_buffer;  // made on first use
  size_t m_capacity;  // of m_buffer, or of the buffer it will be
  char* m_p = nullptr;
  char* m_end = nullptr;
};

// The file's text in order is a list of items: a netlist's start (for the root, the file's start
// too; for a child netlist, the "child" key of its blackbox), each of its atoms (a blackbox with a
// child netlist without its closing brace), and its end (which closes the blackbox). Saving hands
// the list out in pieces of a bounded number of atoms, so that pieces can be written apart.
struct ITEM {
  enum KIND : uint8_t { BEGIN, ATOM, END };
  const void* what;  // the netlist or the atom
  KIND kind;
  bool first;  // an atom first in its netlist; the end of a netlist without atoms

  const CDB_ATOM_NETLIST& netlist() const { return *static_cast<const CDB_ATOM_NETLIST*>(what); }
  const CDB_ATOM_NODE& atom() const { return *static_cast<const CDB_ATOM_NODE*>(what); }
};

// The items in file order: depth first, a child netlist right after its blackbox.
class ITEM_CURSOR {
 public:
  explicit ITEM_CURSOR(const CDB_ATOM_NETLIST& root) { m_stack.push_back({&root, 0}); }

  // Appends the next items to `items`, with at most `atoms` atoms among them; false when none was
  // left.
  bool next(std::vector<ITEM>& items, size_t atoms) {
    static constexpr size_t k_ahead = 8;
    const size_t before = items.size();
    if (!m_begun) {
      items.push_back({m_stack.back().netlist, ITEM::BEGIN, false});
      m_begun = true;
    }
    for (size_t taken = 0; !m_stack.empty() && taken < atoms;) {
      POSITION& at = m_stack.back();
      const CDB_ATOM_NETLIST::node_list& nodes = at.netlist->raw_nodes();
      if (at.atom == nodes.size()) {
        items.push_back({at.netlist, ITEM::END, nodes.empty()});
        m_stack.pop_back();
        continue;
      }
      const CDB_ATOM_NODE* atom = nodes[at.atom];
      items.push_back({atom, ITEM::ATOM, at.atom == 0});
      ++at.atom;
      ++taken;
      // Only a netlist with child netlists has atoms to look at here; the others' atoms are read
      // first by the formatters.
      if (at.netlist->child_netlists().empty()) continue;
      if (at.atom + k_ahead < nodes.size()) prefetch(nodes[at.atom + k_ahead]);
      const CDB_ATOM_BLACKBOX* box = atom->cast_to_blackbox();
      if (box != nullptr && box->get_child_netlist() != nullptr) {
        items.push_back({box->get_child_netlist(), ITEM::BEGIN, false});
        m_stack.push_back({box->get_child_netlist(), 0});  // `at` is not used after this
      }
    }
    return items.size() != before;
  }

 private:
  struct POSITION {
    const CDB_ATOM_NETLIST* netlist;
    size_t atom;
  };
  std::vector<POSITION> m_stack;
  bool m_begun = false;
};

// Walks the output terms that have a fan-out among some items, in the order the writer writes them:
// the atoms in item order, each atom's output slots in order.
class DRIVEN_CURSOR {
 public:
  void start(std::span<const ITEM> items) {
    m_items = items;
    m_at = 0;
    m_slot = 0;
  }

  const CDB_ATOM_OTERM* next() {
    for (; m_at < m_items.size(); ++m_at, m_slot = 0) {
      if (m_items[m_at].kind != ITEM::ATOM) continue;
      const CDB_ATOM_NODE& atom = m_items[m_at].atom();
      for (const unsigned n = atom.oterm_slot_count(); m_slot < n;) {
        const CDB_ATOM_OTERM* term = atom.oterm_slot(m_slot++);
        if (!term->is_empty_slot() && term->fanout_count() != 0) return term;
      }
    }
    return nullptr;
  }

 private:
  std::span<const ITEM> m_items;
  size_t m_at = 0;
  unsigned m_slot = 0;
};

// The atoms' ids in the file, made before writing and only read while the text is written (by
// as many formatters as write pieces of it).
class FILE_IDS {
 public:
  explicit FILE_IDS(const CDB_ATOM_NETLIST& root) : m_root(root) {}

  // Numbers the atoms; for a text in a string, also reserves it. A file needs no table of file ids
  // when the atoms' ids already are their places in write order (as in a netlist that was loaded
  // and not edited since), so that saving holds no memory that grows with the netlist. When the
  // ids only rise in write order (atoms were removed, or added at the end), an atom's file id is
  // the number of atoms with a lower id: a bit per id and a count per 64 ids tell it, 1/16 of a
  // table's memory and small enough to stay in the cache while fan-outs are looked up.
  void prepare(std::string* out) {
    if (out == nullptr) {
      const RUN run = run_of(m_root);
      m_atom_count = run.count;
      // Rising ids below get_max_atom_id(), as many as it: every id, in order.
      if (run.rising && run.count == m_root.get_max_atom_id()) {
        m_form = FORM::SAME;
        return;
      }
      if (run.rising) {
        m_form = FORM::RANKED;
        rank_ids();
        return;
      }
    }
    m_form = FORM::TABLE;
    m_file_ids.resize_discard(m_root.get_max_atom_id());
    if (out == nullptr) {
      // An edited netlist of millions of atoms: the table is filled and numbered side by side.
      tbb::parallel_for(tbb::blocked_range<size_t>(0, m_file_ids.size(), size_t{1} << 18),
                        [this](const tbb::blocked_range<size_t>& range) {
                          std::fill(m_file_ids.data() + range.begin(), m_file_ids.data() + range.end(), k_no_file_id);
                        });
      number_in_parallel(m_root, 0);
      return;
    }
    std::fill_n(m_file_ids.data(), m_file_ids.size(), k_no_file_id);
    uint32_t next = 0;
    const size_t id_digits = std::to_string(m_root.get_max_atom_id()).size();
    size_t bytes = measure(m_root, next, id_digits);
    bytes += bytes / 8;
    TEXT_OUT::reserve_text(*out, bytes);
  }

  const CDB_ATOM_NETLIST& root() const { return m_root; }

  // The file id of an atom known to lie under the root.
  uint32_t own(const CDB_ATOM_NODE& atom) const {
    switch (m_form) {
      case FORM::SAME:
        return atom.get_id();
      case FORM::RANKED:
        return rank_of(atom.get_id());
      case FORM::TABLE:
        break;
    }
    return m_file_ids[atom.get_id()];
  }
  // The file id of any atom: k_no_file_id for an atom outside the netlist being written.
  uint32_t of_id(unsigned id) const {
    switch (m_form) {
      case FORM::SAME:
        return id < m_atom_count ? id : k_no_file_id;
      case FORM::RANKED:
        return id < m_id_bound && (m_present[id >> 6] >> (id & 63) & 1) != 0 ? rank_of(id) : k_no_file_id;
      case FORM::TABLE:
        break;
    }
    return id < m_file_ids.size() ? m_file_ids[id] : k_no_file_id;
  }
  // Where of_id() looks, for asking for it ahead; null when it reads no memory of its own.
  const void* slot_of_id(unsigned id) const {
    switch (m_form) {
      case FORM::SAME:
        return nullptr;
      case FORM::RANKED:
        return id < m_id_bound ? &m_present[id >> 6] : nullptr;
      case FORM::TABLE:
        break;
    }
    return id < m_file_ids.size() ? &m_file_ids[id] : nullptr;
  }

 private:
  // How an atom's id gives its file id: the same number; its rank among the ids written; a table.
  enum class FORM : uint8_t { SAME, RANKED, TABLE };

  // Atoms in write order as a run of ids: the first and last atom's ids and the number of atoms;
  // `rising` when each atom's id is larger than the one before it.
  struct RUN {
    uint32_t first = 0;
    uint32_t last = 0;
    uint32_t count = 0;
    bool rising = true;
  };
  static RUN join(const RUN& a, const RUN& b) {
    if (a.count == 0) return b;
    if (b.count == 0) return a;
    return {a.first, b.last, a.count + b.count, a.rising && b.rising && b.first > a.last};
  }
  // The run of a netlist and the child netlists below it. Every atom is read, so the parts of a
  // long atom list are looked at side by side.
  static RUN run_of(const CDB_ATOM_NETLIST& netlist) {
    static constexpr size_t k_grain = 16384;
    const CDB_ATOM_NETLIST::node_list& nodes = netlist.raw_nodes();
    const bool boxes = !netlist.child_netlists().empty();
    return tbb::parallel_reduce(
        tbb::blocked_range<size_t>(0, nodes.size(), k_grain), RUN{},
        [&nodes, boxes](const tbb::blocked_range<size_t>& range, RUN run) {
          for (size_t i = range.begin(); i != range.end() && run.rising; ++i) {
            if (i + 8 < range.end()) prefetch(nodes[i + 8]);
            const CDB_ATOM_NODE* atom = nodes[i];
            const uint32_t id = atom->get_id();
            run = join(run, RUN{id, id, 1, true});
            if (!boxes) continue;
            if (const CDB_ATOM_NETLIST* child = child_of(atom)) run = join(run, run_of(*child));
          }
          return run;
        },
        join);
  }

  // The marks of the ids written and the count of marks before each word of them (rank_of).
  void rank_ids() {
    m_id_bound = m_root.get_max_atom_id();
    const size_t words = (size_t{m_id_bound} + 63) / 64;
    m_present.resize_discard(std::max<size_t>(words, 1));
    m_marks_before.resize_discard(std::max<size_t>(words, 1));
    std::fill_n(m_present.data(), m_present.size(), uint64_t{0});
    mark_present(m_root);
    uint32_t marks = 0;
    for (size_t w = 0; w < words; ++w) {
      m_marks_before[w] = marks;
      marks += static_cast<uint32_t>(std::popcount(m_present[w]));
    }
    KORVAN_ASSERT_MODULE(marks == m_atom_count, "CDB");  // every atom written has an id of its own
  }
  void mark_present(const CDB_ATOM_NETLIST& netlist) {
    const CDB_ATOM_NETLIST::node_list& nodes = netlist.raw_nodes();
    const bool boxes = !netlist.child_netlists().empty();
    tbb::parallel_for(tbb::blocked_range<size_t>(0, nodes.size(), k_number_grain),
                      [&](const tbb::blocked_range<size_t>& range) {
                        for (size_t i = range.begin(); i != range.end(); ++i) {
                          if (i + 8 < range.end()) prefetch(nodes[i + 8]);
                          const uint32_t id = nodes[i]->get_id();
                          // Neighbouring ids may be marked by another thread.
                          std::atomic_ref<uint64_t>(m_present[id >> 6])
                              .fetch_or(uint64_t{1} << (id & 63), std::memory_order_relaxed);
                          if (!boxes) continue;
                          if (const CDB_ATOM_NETLIST* child = child_of(nodes[i])) mark_present(*child);
                        }
                      });
  }
  // The file id of a marked id: how many ids below it are marked.
  uint32_t rank_of(uint32_t id) const {
    const uint64_t below = m_present[id >> 6] & ((uint64_t{1} << (id & 63)) - 1);
    return m_marks_before[id >> 6] + static_cast<uint32_t>(std::popcount(below));
  }

  // The child netlist a blackbox's text holds, if any.
  static const CDB_ATOM_NETLIST* child_of(const CDB_ATOM_NODE* atom) {
    const CDB_ATOM_BLACKBOX* box = atom->cast_to_blackbox();
    return box != nullptr ? box->get_child_netlist() : nullptr;
  }

  // Atoms written for a netlist and the child netlists below it.
  static uint32_t count_of(const CDB_ATOM_NETLIST& netlist) {
    const CDB_ATOM_NETLIST::node_list& nodes = netlist.raw_nodes();
    if (netlist.child_netlists().empty()) return static_cast<uint32_t>(nodes.size());
    return tbb::parallel_reduce(
        tbb::blocked_range<size_t>(0, nodes.size(), k_number_grain), uint32_t{0},
        [&nodes](const tbb::blocked_range<size_t>& range, uint32_t count) {
          for (size_t i = range.begin(); i != range.end(); ++i) {
            ++count;
            if (const CDB_ATOM_NETLIST* child = child_of(nodes[i])) count += count_of(*child);
          }
          return count;
        },
        std::plus<uint32_t>());
  }

  // File ids in write order from `first`: depth first, a child netlist right after its blackbox.
  // The atom list is cut into stretches: the ids each stretch takes (its atoms and the child
  // netlists of its blackboxes) are counted side by side, which gives each stretch its first id;
  // then the stretches are numbered side by side. Returns how many ids were given.
  uint32_t number_in_parallel(const CDB_ATOM_NETLIST& netlist, uint32_t first) {
    const CDB_ATOM_NETLIST::node_list& nodes = netlist.raw_nodes();
    if (netlist.child_netlists().empty()) {
      tbb::parallel_for(tbb::blocked_range<size_t>(0, nodes.size(), k_number_grain),
                        [&](const tbb::blocked_range<size_t>& range) {
                          for (size_t i = range.begin(); i != range.end(); ++i) {
                            if (i + 8 < range.end()) prefetch(nodes[i + 8]);
                            m_file_ids[nodes[i]->get_id()] = first + static_cast<uint32_t>(i);
                          }
                        });
      return static_cast<uint32_t>(nodes.size());
    }
    const size_t stretches = (nodes.size() + k_number_grain - 1) / k_number_grain;
    std::vector<uint32_t> starts(stretches + 1, 0);
    auto stretch = [&](size_t k) {
      return tbb::blocked_range<size_t>(k * k_number_grain, std::min(nodes.size(), (k + 1) * k_number_grain));
    };
    tbb::parallel_for(size_t{0}, stretches, [&](size_t k) {
      uint32_t count = 0;
      const tbb::blocked_range<size_t> range = stretch(k);
      for (size_t i = range.begin(); i != range.end(); ++i) {
        ++count;
        if (const CDB_ATOM_NETLIST* child = child_of(nodes[i])) count += count_of(*child);
      }
      starts[k + 1] = count;
    });
    starts[0] = first;
    for (size_t k = 0; k < stretches; ++k) starts[k + 1] += starts[k];
    tbb::parallel_for(size_t{0}, stretches, [&](size_t k) {
      uint32_t next = starts[k];
      const tbb::blocked_range<size_t> range = stretch(k);
      for (size_t i = range.begin(); i != range.end(); ++i) {
        m_file_ids[nodes[i]->get_id()] = next++;
        if (const CDB_ATOM_NETLIST* child = child_of(nodes[i])) next += number_in_parallel(*child, next);
      }
      KORVAN_ASSERT_MODULE(next == starts[k + 1], "CDB");  // numbered as counted
    });
    return starts[stretches] - first;
  }
  // Numbers the atoms in write order (a blackbox, then the atoms of its child netlist), and tells
  // about the bytes the writer gives for the netlist (a little more, as a rule), so that a text in a
  // string is written into one buffer without moving it.
  size_t measure(const CDB_ATOM_NETLIST& netlist, uint32_t& next, size_t id_digits) {
    size_t bytes = 256 + netlist.get_name().size();
    for (const CDB_ATOM_NODE* atom : netlist.raw_nodes()) {
      m_file_ids[atom->get_id()] = next++;
      bytes += 120 + 2 * id_digits + atom->get_name_pieces().size();
      if (const char* type = cdb_atom_type_name(atom->get_atom_type())) bytes += std::strlen(type);
      bytes += 28 * size_t{atom->iterm_slot_count()};
      for (unsigned slot = 0, n = atom->oterm_slot_count(); slot < n; ++slot) {
        const CDB_ATOM_OTERM* term = atom->oterm_slot(slot);
        bytes += 48 + (id_digits + 10) * size_t{term->fanout_count()};
        if (term->get_name_index() != CDB_ATOM_OTERM::kNoName) bytes += term->get_name_pieces().size();
      }
      if (const CGA_ATOM_ATTRS* attrs = atom->get_attrs()) bytes += 64 * attrs->size();
      const CDB_ATOM_BLACKBOX* box = atom->cast_to_blackbox();
      if (box != nullptr && box->get_child_netlist() != nullptr) {
        bytes += measure(*box->get_child_netlist(), next, id_digits);
      }
    }
    return bytes;
  }

  static constexpr size_t k_number_grain = 4096;

  const CDB_ATOM_NETLIST& m_root;
  FORM m_form = FORM::TABLE;
  uint32_t m_atom_count = 0;       // atoms written (known unless the form is TABLE)
  BIG_ARRAY<uint32_t> m_file_ids;  // TABLE: by atom id
  // RANKED: a bit per id below m_id_bound, set for the ids written, and the marks before each word.
  uint32_t m_id_bound = 0;
  BIG_ARRAY<uint64_t> m_present;
  BIG_ARRAY<uint32_t> m_marks_before;
};

// Writes items of the file's text (all of them, or a piece for a parallel save) to its TEXT_OUT.
// A formatter keeps what it learnt of catalogue words and attribute names from item to item; it
// only reads the netlist.
class FORMATTER {
 public:
  // `out`: where the text goes (a string or a file); none for a piece kept in its buffer.
  template <class... OUT>
  explicit FORMATTER(const FILE_IDS& ids, OUT&&... out) : m_ids(ids), m_out(std::forward<OUT>(out)...) {
    m_in_ports.prefix = "[";
    m_in_ports.suffix = ",";
    m_out_ports.prefix = "[";
    m_out_ports.suffix = ",";
    m_types.prefix = ",\"type\":";
    m_types.suffix = ",\"name\":";
  }

  TEXT_OUT& out() { return m_out; }

  // Fan-out lists longer than this are written in pieces of it (long_fanout).
  static constexpr size_t k_batch = 8192;
  // A fan-out entry is at most "[4294967295,65535]," long.
  static constexpr size_t k_entry_bound = 20;

  // Entries of fan-out lists longer than a batch that pieces may hold at once, shared by the
  // formatters of one save (see write()).
  using LONG_LIST_BUDGET = std::atomic<int64_t>;

  // Writes `items` in order and hands the text on (finish). With `keep_below`, stops before an
  // item once the text holds that many bytes (besides the long lists it took), and before an atom with a fan-out list longer than a
  // batch (whose text could grow without bound) unless `budget` has room for its entries, which
  // then stay taken until give_back_lists(); returns how many items were written.
  size_t write(std::span<const ITEM> items, size_t keep_below = SIZE_MAX, LONG_LIST_BUDGET* budget = nullptr) {
    m_driven.start(items);
    m_batch_terms.clear();
    m_batch_starts.clear();
    m_batch_next = 0;
    const bool bounded = keep_below != SIZE_MAX;
    for (size_t i = 0; i < items.size(); ++i) {
      const ITEM& item = items[i];
      if (bounded &&
          (m_out.size() >= keep_below + k_entry_bound * static_cast<size_t>(m_taken) ||
           (item.kind == ITEM::ATOM && !take_long_lists(item.atom(), budget)))) {
        m_out.finish();
        return i;
      }
      switch (item.kind) {
        case ITEM::BEGIN:
          begin(item.netlist());
          break;
        case ITEM::ATOM:
          item.first ? m_out.lit("\n") : m_out.lit(",\n");
          atom(item.atom());
          break;
        case ITEM::END:
          end(item.netlist(), item.first);
          break;
      }
    }
    m_out.finish();
    // Every gathered list was written; only long lists (written by long_fanout) may follow.
    KORVAN_ASSERT_MODULE(m_batch_next == m_batch_terms.size(), "CDB");
    for (const CDB_ATOM_OTERM* term = m_driven.next(); term != nullptr; term = m_driven.next()) {
      KORVAN_ASSERT_MODULE(term->fanout_count() > k_batch, "CDB");
    }
    return items.size();
  }

 private:
  // Whether the atom's long fan-out lists (if any) may be written into this piece: their entries
  // are taken from the budget. A net of a few clock domains' registers is walked side by side with
  // the others that way, instead of by the writing stage alone.
  bool take_long_lists(const CDB_ATOM_NODE& atom, LONG_LIST_BUDGET* budget) {
    int64_t entries = 0;
    for (unsigned slot = 0, n = atom.oterm_slot_count(); slot < n; ++slot) {
      if (const unsigned count = atom.oterm_slot(slot)->fanout_count(); count > k_batch) entries += count;
    }
    if (entries == 0) return true;
    if (budget == nullptr || budget->fetch_sub(entries, std::memory_order_relaxed) < entries) {
      if (budget != nullptr) budget->fetch_add(entries, std::memory_order_relaxed);
      return false;
    }
    m_taken += entries;
    return true;
  }

 public:
  // Gives back what this piece took from the budget (once its text is written).
  void give_back_lists(LONG_LIST_BUDGET& budget) {
    budget.fetch_add(m_taken, std::memory_order_relaxed);
    m_taken = 0;
  }

 private:

  // ---- fan-out entries

  // The fan-out entries of `term` (the next output term with a fan-out in write order), each as
  // (file id << 16 | input slot).
  const uint64_t* fanouts_of(const CDB_ATOM_OTERM* term) {
    if (m_batch_next == m_batch_terms.size()) gather_batch();
    KORVAN_ASSERT_MODULE(m_batch_next < m_batch_terms.size() && m_batch_terms[m_batch_next] == term, "CDB");
    return m_fanouts.data() + m_batch_starts[m_batch_next++];
  }

  // A driven input term as the atom it belongs to and its distance from the atom's end (the terms
  // lie directly before the atom).
  // A term added after its atom was made is told by its slot, marked with k_added_slot.
  struct SINK {
    const CDB_ATOM_NODE* owner;
    uint32_t from_end;
  };
  static constexpr uint32_t k_added_slot = uint32_t{1} << 31;

  // Gathers the fan-out entries of the next output terms with a fan-out, a batch of at most
  // 2 * k_batch entries; lists longer than k_batch are left to long_fanout. Fan-out lists are linked
  // lists through memory that is anywhere; walking one stalls on every step, so several lists are
  // walked side by side, and the atoms they reach are looked up in a second pass of independent
  // reads. A batch stays in the cache.
  void gather_batch() {
    static constexpr size_t k_lanes = 32;
    m_batch_terms.clear();
    m_batch_starts.clear();
    m_batch_next = 0;
    size_t total = 0;
    while (total < k_batch) {
      const CDB_ATOM_OTERM* term = m_driven.next();
      if (term == nullptr) break;
      if (term->fanout_count() > k_batch) continue;
      m_batch_terms.push_back(term);
      m_batch_starts.push_back(total);
      total += term->fanout_count();
    }
    SINK* sinks = batch_arrays(total);

    // The walk: each step reads a term (asked for a round of steps earlier) for the next term on
    // its list and for its atom, which is asked for now and read in the second pass.
    struct LANE {
      const CDB_ATOM_ITERM* sink;
      size_t at;
      size_t end;
    };
    LANE lanes[k_lanes];
    size_t active = 0;
    size_t next_term = 0;
    auto start = [&](LANE& lane) {
      if (next_term == m_batch_terms.size()) return false;
      const CDB_ATOM_OTERM* term = m_batch_terms[next_term];
      const size_t first = m_batch_starts[next_term++];
      lane = {term->begin_raw_iterm_fanout(), first, first + term->fanout_count()};
      return true;
    };
    while (active < k_lanes && start(lanes[active])) ++active;
    while (active != 0) {
      for (size_t i = 0; i < active;) {
        LANE& lane = lanes[i];
        KORVAN_ASSERT_MODULE(lane.at < lane.end, "CDB");  // the list is as long as its count
        sinks[lane.at++] = sink_of(lane.sink);
        lane.sink = lane.sink->get_next_fanout(CDB_TRAVERSE::RAW);
        if (lane.sink == nullptr) {
          KORVAN_ASSERT_MODULE(lane.at == lane.end, "CDB");
          if (!start(lane)) {
            lane = lanes[--active];
            continue;
          }
        }
        prefetch(lane.sink);
        ++i;
      }
    }
    resolve(sinks, m_fanouts.data(), total);
  }

  // The entries of a fan-out list longer than a batch, written a batch at a time: a net that
  // reaches millions of inputs costs the save no more memory than a small one.
  char* long_fanout(char* p, const CDB_ATOM_OTERM& term) {
    // Arrays of its own: the batch being written may hold lists that come after this one.
    if (m_long_sinks.size() == 0) {
      m_long_sinks.resize_discard(k_batch);
      m_long_fanouts.resize_discard(k_batch);
    }
    SINK* sinks = m_long_sinks.data();
    const CDB_ATOM_ITERM* sink = term.begin_raw_iterm_fanout();
    for (unsigned written = 0, count = term.fanout_count(); written < count;) {
      const size_t n = std::min<size_t>(k_batch, count - written);
      for (size_t i = 0; i < n; ++i) {
        KORVAN_ASSERT_MODULE(sink != nullptr, "CDB");  // the list is as long as its count
        sinks[i] = sink_of(sink);
        sink = sink->get_next_fanout(CDB_TRAVERSE::RAW);
        prefetch(sink);
      }
      resolve(sinks, m_long_fanouts.data(), n);
      p = put_entries(p, m_long_fanouts.data(), n, written == 0);
      written += static_cast<unsigned>(n);
    }
    KORVAN_ASSERT_MODULE(sink == nullptr, "CDB");
    return p;
  }

  // The arrays of a batch of `total` entries, kept for the next: made as large as batches have
  // been (a piece of ordinary nets takes a few thousand entries, less than a full batch's 2 *
  // k_batch), so that a save holds no more of them than its pieces use.
  SINK* batch_arrays(size_t total) {
    static constexpr size_t k_least = 4096;
    if (total > m_sinks.size()) {
      const size_t entries = std::bit_ceil(std::max(total, k_least));
      m_sinks.resize_discard(entries);
      m_fanouts.resize_discard(entries);
    }
    return m_sinks.data();
  }

  // A driven input term as its atom (asked for now, read in resolve) and its place before the atom.
  static SINK sink_of(const CDB_ATOM_ITERM* sink) {
    const CDB_ATOM_NODE* owner = sink->get_my_node();
    prefetch(owner);
    if (sink->is_added_later()) return {owner, k_added_slot | platform::cdb_added_iterm_slot(sink)};
    return {owner, static_cast<uint32_t>(reinterpret_cast<const CDB_ATOM_ITERM*>(owner) - sink)};
  }

  // The second pass over `total` sinks: each as (file id << 16 | input slot) into `out`, the
  // atoms' file ids asked for a few entries ahead.
  void resolve(const SINK* sinks, uint64_t* out, size_t total) {
    static constexpr size_t k_ahead = 8;
    for (size_t i = 0; i < total; ++i) {
      if (i + k_ahead < total) {
        if (const void* slot = m_ids.slot_of_id(sinks[i + k_ahead].owner->get_id())) prefetch(slot);
      }
      const SINK& sink = sinks[i];
      const uint32_t slot = (sink.from_end & k_added_slot) ? sink.from_end & ~k_added_slot
                                                           : sink.owner->base_iterm_slot_count() - sink.from_end;
      out[i] = (uint64_t{file_id(sink.owner)} << 16) | slot;
    }
  }

  // Writes `count` fan-out entries at p (a comma before the first unless `first`), making room as it
  // goes; leaves room for a few closing bytes.
  char* put_entries(char* p, const uint64_t* entries, size_t count, bool first) {
    static constexpr size_t k_entry = k_entry_bound;
    static constexpr size_t k_run = 1024;
    for (size_t i = 0; i < count; ++i) {
      if (i % k_run == 0) p = m_out.more(p, k_entry * std::min(k_run, count - i) + 8);
      const uint64_t entry = entries[i];
      *p = ',';
      p += i != 0 || !first;
      *p++ = '[';
      p = put_u64(p, entry >> 16);
      *p++ = ',';
      p = put_u64(p, entry & 0xFFFF);
      *p++ = ']';
    }
    return p;
  }

  uint32_t file_id(const CDB_ATOM_NODE* atom) {
    const unsigned id = atom->get_id();
    const CDB_ATOM_NETLIST* netlist = atom->get_parent_netlist();
    if (netlist != m_known_netlist) {
      const CDB_ATOM_NETLIST* root = netlist;
      while (root->get_parent() != nullptr) root = root->get_parent();
      if (root != &m_ids.root()) fanout_leaves();
      m_known_netlist = netlist;
    }
    const uint32_t file_id = m_ids.of_id(id);
    if (file_id == k_no_file_id) fanout_leaves();
    return file_id;
  }
  [[noreturn]] static void fanout_leaves() {
    MSG_INTERNAL_ERROR::report("a fan-out leaves the netlist being written", "CDB",
                               platform::source_base_name(__FILE__), __LINE__);
  }

  // ---- netlists and atoms

  // A netlist's start up to its first atom: for the root, the file's start before it; for a child
  // netlist, its key in the blackbox.
  void begin(const CDB_ATOM_NETLIST& netlist) {
    if (netlist.get_parent() == nullptr) {
      m_out.lit("{\"format\":");
      m_out.str(platform::k_cdb_netlist_format);
      m_out.lit(",\"version\":");
      m_out.i64(platform::k_cdb_netlist_version);
      m_out.lit(",\"netlist\":");
    } else {
      m_out.lit(",\"child\":");
    }
    m_out.lit("{\"name\":");
    m_out.str(netlist.get_name());
    if (netlist.get_instance_name_id() != 0) {
      m_out.lit(",\"name_id\":");
      m_out.u64(netlist.get_instance_name_id());
    }
    m_out.lit(",\"flatten\":");
    m_out.u64(netlist.get_flatten_marker());
    m_out.lit(",\"modifiable\":");
    netlist.is_modifiable() ? m_out.lit("true") : m_out.lit("false");
    m_out.lit(",\"atoms\":[");
  }
  // A netlist's end after its last atom: the end of the file, or of the blackbox that holds it.
  void end(const CDB_ATOM_NETLIST& netlist, bool empty) {
    empty ? m_out.lit("]}") : m_out.lit("\n]}");
    netlist.get_parent() == nullptr ? m_out.lit("}\n") : m_out.lit("}");
  }

  // What the writer needs to know of an atom type, found once per type.
  struct TYPE_INFO {
    bool known = false;
    bool box = false;
    bool port = false;
    bool dynamic = false;
  };
  const TYPE_INFO& type_info(CDB_ATOM_TYPE type) {
    const auto index = static_cast<size_t>(type);
    if (index >= m_type_info.size()) m_type_info.resize(index + 1);
    TYPE_INFO& info = m_type_info[index];
    if (!info.known) {
      KORVAN_ASSERT_MODULE(cdb_atom_type_name(type) != nullptr, "CDB");
      info.known = true;
      info.box = cdb_atom_type_has_kind(type, CDB_KIND_BOX);
      info.port = cdb_atom_type_has_kind(type, CDB_KIND_BOUNDARY_PORT);
      info.dynamic = cdb_atom_type_has_kind(type, CDB_KIND_DYNAMIC);
    }
    return info;
  }

  static const char* type_name(unsigned v) { return cdb_atom_type_name(static_cast<CDB_ATOM_TYPE>(v)); }
  static const char* in_name(unsigned v) { return dsym_enum_to_string(static_cast<DB_INPUT_PORT_TYPE>(v)); }
  static const char* out_name(unsigned v) { return dsym_enum_to_string(static_cast<DB_OUTPUT_PORT_TYPE>(v)); }

  void atom(const CDB_ATOM_NODE& atom) {
    const CDB_ATOM_TYPE type = atom.get_atom_type();
    const TYPE_INFO& info = type_info(type);
    const std::string_view name = name_text(atom);
    const WORD_TEXTS::TEXT type_text = m_types.get(static_cast<unsigned>(type), type_name);
    char* p = m_out.room(96 + type_text.bound() + str_bound(name.size()));
    p = put_lit(p, "{\"id\":");
    p = put_u64(p, m_ids.own(atom));
    p = type_text.put(p);  // ,"type":"...","name":
    p = put_str(p, name);
    // Always written: the primitive a new atom of the type gets may change with the catalogue.
    p = put_lit(p, ",\"wys\":");
    p = put_u64(p, static_cast<unsigned>(atom.get_wysiwyg_type()));
    if (atom.get_flag_byte() != 0) {
      p = put_lit(p, ",\"flags\":");
      p = put_u64(p, atom.get_flag_byte());
    }
    m_out.done(p);
    if (const uint64_t bits = atom.get_bits(); bits != 0) this->bits(bits);
    const int element = atom.get_location_element();
    if (element != 0 || atom.is_placed()) location(element, atom.get_location_index());
    p = m_out.room(128);
    const int x = atom.get_placer_x();
    const int y = atom.get_placer_y();
    if (x != -1 || y != -1) {
      p = put_lit(p, ",\"xy\":[");
      p = put_i64(p, x);
      *p++ = ',';
      p = put_i64(p, y);
      *p++ = ']';
    }
    if (atom.is_virtual()) p = put_lit(p, ",\"virtual\":true");
    if (atom.get_power_up_level() != 0) {
      p = put_lit(p, ",\"power_up\":");
      p = put_u64(p, static_cast<unsigned>(atom.get_power_up_level()));
    }
    m_out.done(p);
    if (info.dynamic) {
      const auto& dynamic = static_cast<const CDB_ATOM_DYNAMIC&>(atom);
      if (!dynamic.get_mode().empty()) {
        m_out.lit(",\"mode\":");
        m_out.str(dynamic.get_mode());
      }
      if (!dynamic.get_enum_parameters().empty()) params(dynamic);
    }
    if (info.port) {
      const auto& port = static_cast<const CDB_ATOM_BOUNDARY_PORT&>(atom);
      m_out.lit(",\"boundary\":[");
      m_out.str(k_directions[std::min<unsigned>(port.get_direction(), 2)]);
      m_out.ch(',');
      m_out.u64(port.get_box_slot());
      m_out.ch(']');
    }
    if (const unsigned count = atom.iterm_slot_count(); count != 0) {
      m_out.lit(",\"in\":[");
      // The block's terms in a row, then any the atom grew.
      const CDB_ATOM_ITERM* terms = atom.iterm_slot(0);
      const unsigned base = atom.base_iterm_slot_count();
      for (unsigned slot = 0; slot < count; ++slot) iterm(slot < base ? terms[slot] : *atom.iterm_slot(slot), slot != 0);
      m_out.ch(']');
    }
    const unsigned base = atom.base_oterm_slot_count();
    const unsigned total = atom.oterm_slot_count();
    if (base != 0) {
      m_out.lit(",\"out\":[");
      for (unsigned slot = 0; slot < base; ++slot) oterm(*atom.oterm_slot(slot), slot != 0);
      m_out.ch(']');
    }
    if (total > base) {
      m_out.lit(",\"extra\":[");
      for (unsigned slot = base; slot < total; ++slot) oterm(*atom.oterm_slot(slot), slot != base);
      m_out.ch(']');
    }
    if (const CGA_ATOM_ATTRS* attrs = atom.get_attrs()) this->attrs(*attrs);
    if (const CDB_ATOM_PLL_PARAMETERS* pll = atom.get_pll_parameters();
        pll != nullptr && !(*pll == cdb_default_pll_parameters())) {
      m_out.lit(",\"pll\":");
      m_out.str(cdb_pll_parameters_to_text(*pll));
    }
    // A child netlist follows as items of its own, and its end closes the blackbox.
    if (!info.box || static_cast<const CDB_ATOM_BLACKBOX&>(atom).get_child_netlist() == nullptr) m_out.ch('}');
  }

  // Enum parameters by the texts of their names: the atom keeps them in symbol order, which
  // depends on the order the process interned the names in.
  void params(const CDB_ATOM_DYNAMIC& atom) {
    m_params.assign(atom.get_enum_parameters().begin(), atom.get_enum_parameters().end());
    std::sort(m_params.begin(), m_params.end(), [](const auto& a, const auto& b) {
      return std::string_view(a.first.cname()) < std::string_view(b.first.cname());
    });
    m_out.lit(",\"params\":{");
    bool first = true;
    for (const auto& [name, value] : m_params) {
      if (!first) m_out.ch(',');
      first = false;
      m_out.str(name.cname());
      m_out.ch(':');
      m_out.str(value.cname());
    }
    m_out.ch('}');
  }

  void bits(uint64_t bits) {
    m_out.lit(",\"bits\":[");
    bool first = true;
    for (int bit = 0; bit < 64; ++bit) {
      if (!((bits >> bit) & 1u)) continue;
      if (!first) m_out.ch(',');
      first = false;
      const char* name = cdb_atom_bit_name(static_cast<CDB_ATOM_BITS_ENUM>(bit));
      name ? m_out.str(name) : m_out.u64(static_cast<unsigned>(bit));
    }
    m_out.ch(']');
  }

  void location(int element, unsigned index) {
    m_out.lit(",\"loc\":[");
    // Elements without a name (holes of the table, values from newer files) are written as numbers.
    if (platform::dev_element_is_real(element)) {
      m_out.str(dsym_dev_element_to_string(static_cast<DEV_ELEMENT_ENUM>(element)));
    } else {
      m_out.i64(element);
    }
    m_out.ch(',');
    m_out.u64(index);
    m_out.ch(']');
  }

  // Opens the options object of a term on its first option.
  template <size_t N>
  static char* option(char* p, bool& open, const char (&key)[N]) {
    if (open) {
      p = put_lit(p, ",\"");
    } else {
      p = put_lit(p, ",{\"");
      open = true;
    }
    p = put_lit(p, key);
    return put_lit(p, "\":");
  }

  // The options of a term before its lists, at most this long.
  static constexpr size_t k_term_options = 128;

  void iterm(const CDB_ATOM_ITERM& term, bool comma) {
    char* p = m_out.room(8 + k_term_options + 2 * k_int_bound);
    if (comma) *p++ = ',';
    if (term.is_empty_slot()) {
      m_out.done(put_lit(p, "null"));
      return;
    }
    const auto port = static_cast<unsigned>(term.get_port_type());
    const WORD_TEXTS::TEXT port_text = m_in_ports.get(port, in_name);
    p = m_out.more(p, port_text.bound() + 8 + k_term_options + k_int_bound);
    p = port_text.put(p);  // ["NAME",
    p = put_u64(p, term.get_index());
    bool open = false;
    if (term.is_constant()) {
      p = option(p, open, "const");
      p = term.is_vcc() ? put_lit(p, "\"vcc\"") : put_lit(p, "\"gnd\"");
    }
    if (term.is_inverted()) p = put_lit(option(p, open, "inv"), "true");
    if (term.is_virtual()) p = put_lit(option(p, open, "virtual"), "true");
    if (term.is_global()) p = put_lit(option(p, open, "global"), "true");
    if (const int gtype = term.get_global_type(); gtype != 0) p = put_i64(option(p, open, "gtype"), gtype);
    if (term.is_special_for_assembler()) p = put_lit(option(p, open, "asm"), "true");
    if (const std::vector<DB_INPUT_PORT_TYPE> usages = term.get_usages(); !usages.empty()) {
      p = put_lit(option(p, open, "usage"), "[");
      for (size_t i = 0; i < usages.size(); ++i) {
        const auto usage = static_cast<unsigned>(usages[i]);
        const WORD_TEXTS::TEXT usage_text = m_usage_in.get(usage, in_name);
        p = m_out.more(p, 1 + usage_text.bound());
        if (i != 0) *p++ = ',';
        p = usage_text.put(p);
      }
      p = m_out.more(p, 8 + k_term_options);
      *p++ = ']';
    }
    if (term.has_delay_chain()) {
      const std::vector<std::pair<int, int>> chains = term.get_delay_chains();
      KORVAN_ASSERT_MODULE(!chains.empty(), "CDB");  // the term says it has a delay chain
      // The tool's settings under "delay", the user's under "user_delay"; a key without settings is left out.
      for (const bool user : {false, true}) {
        bool first = true;
        for (const auto& [kind, index] : chains) {
          if (term.has_user_delay_chain(kind) != user) continue;
          p = m_out.more(p, 8 + k_term_options + 2 * k_int_bound);
          if (first) {
            p = put_lit(user ? option(p, open, "user_delay") : option(p, open, "delay"), "{\"");
            first = false;
          } else {
            p = put_lit(p, ",\"");
          }
          p = put_i64(p, kind);
          p = put_lit(p, "\":");
          p = put_i64(p, index);
        }
        if (!first) {
          p = m_out.more(p, 8 + k_term_options);
          *p++ = '}';
        }
      }
    }
    if (open) *p++ = '}';
    *p++ = ']';
    m_out.done(p);
  }

  void oterm(const CDB_ATOM_OTERM& term, bool comma) {
    char* p = m_out.room(8);
    if (comma) *p++ = ',';
    if (term.is_empty_slot()) {
      m_out.done(put_lit(p, "null"));
      return;
    }
    const auto port = static_cast<unsigned>(term.get_port_type());
    const bool named = term.get_name_index() != CDB_ATOM_OTERM::kNoName;
    const std::string_view name = named ? name_text(term) : std::string_view();
    const WORD_TEXTS::TEXT port_text = m_out_ports.get(port, out_name);
    p = m_out.more(p, port_text.bound() + k_term_options + 2 * k_int_bound + (named ? str_bound(name.size()) : 0));
    p = port_text.put(p);  // ["NAME",
    p = put_u64(p, term.get_literal_index());
    bool open = false;
    if (named) p = put_str(option(p, open, "name"), name);
    if (term.get_flags() != 0) p = put_u64(option(p, open, "flags"), term.get_flags());
    if (term.is_registered()) p = put_lit(option(p, open, "registered"), "true");
    if (term.is_inverted()) p = put_lit(option(p, open, "inv"), "true");
    if (const std::vector<DB_OUTPUT_PORT_TYPE> usages = term.get_usages(); !usages.empty()) {
      p = put_lit(option(p, open, "usage"), "[");
      for (size_t i = 0; i < usages.size(); ++i) {
        const auto usage = static_cast<unsigned>(usages[i]);
        const WORD_TEXTS::TEXT usage_text = m_usage_out.get(usage, out_name);
        p = m_out.more(p, 1 + usage_text.bound());
        if (i != 0) *p++ = ',';
        p = usage_text.put(p);
      }
      p = m_out.more(p, 8 + k_term_options);
      *p++ = ']';
    }
    if (const unsigned count = term.fanout_count(); count != 0) {
      p = put_lit(option(p, open, "fanout"), "[");
      p = count > k_batch ? long_fanout(p, term) : put_entries(p, fanouts_of(&term), count, true);
      *p++ = ']';
    }
    if (open) *p++ = '}';
    *p++ = ']';
    m_out.done(p);
  }

  // ---- attributes

  void bits_text(const CGA_BITS& bits) {
    char* p = m_out.room(bits.size() + 2);
    *p++ = '"';
    for (size_t i = 0; i < bits.size(); ++i) *p++ = bits[i] ? '1' : '0';
    *p++ = '"';
    m_out.done(p);
  }

  void attr_value(const CGA_ATOM_ATTRS& attrs, CGA_KIND kind, int id) {
    switch (platform::cga_value_class(kind)) {
      case CGA_VALUE_CLASS::WORD: {
        uint64_t word = 0;
        attrs.get_word(kind, id, &word);
        if (kind == platform::CGA_KIND_INT) {
          m_out.i64(static_cast<int64_t>(word));
        } else {
          m_out.u64(word);
        }
        return;
      }
      case CGA_VALUE_CLASS::LUTMASK: {
        unsigned inputs = 0;
        uint64_t mask = 0;
        attrs.get_lutmask(id, &inputs, &mask);
        m_out.ch('[');
        m_out.u64(inputs);
        m_out.ch(',');
        m_out.u64(mask);
        m_out.ch(']');
        return;
      }
      case CGA_VALUE_CLASS::TIME: {
        const BIG_TIME& time = *attrs.find<BIG_TIME>(kind, id);
        m_out.ch('[');
        m_out.i64(time.get_value().numerator());
        m_out.ch(',');
        m_out.i64(time.get_value().denominator());
        m_out.ch(',');
        m_out.str(BIG_TIME::get_unit_name(time.get_unit()));
        m_out.ch(']');
        return;
      }
      case CGA_VALUE_CLASS::STRING:
        m_out.str(*attrs.find<std::string>(kind, id));
        return;
      case CGA_VALUE_CLASS::BITS:
        bits_text(*attrs.find<CGA_BITS>(kind, id));
        return;
      case CGA_VALUE_CLASS::INT_VEC:
        list(*attrs.find<std::vector<int>>(kind, id), [&](int v) { m_out.i64(v); });
        return;
      case CGA_VALUE_CLASS::UINT_VEC:
        list(*attrs.find<std::vector<unsigned>>(kind, id), [&](unsigned v) { m_out.u64(v); });
        return;
      case CGA_VALUE_CLASS::STRING_VEC:
        list(*attrs.find<std::vector<std::string>>(kind, id), [&](const std::string& v) { m_out.str(v); });
        return;
      case CGA_VALUE_CLASS::BITS_VEC:
        list(*attrs.find<std::vector<CGA_BITS>>(kind, id), [&](const CGA_BITS& v) { bits_text(v); });
        return;
      case CGA_VALUE_CLASS::INT_2D:
        list(*attrs.find<std::vector<std::vector<int>>>(kind, id),
             [&](const std::vector<int>& row) { list(row, [&](int v) { m_out.i64(v); }); });
        return;
      case CGA_VALUE_CLASS::NONE:
        break;
    }
    MSG_INTERNAL_ERROR::report("attribute kind not kept on atoms", "CDB",
                               platform::source_base_name(__FILE__), __LINE__);
  }

  template <class VEC, class EACH>
  void list(const VEC& values, EACH each) {
    m_out.ch('[');
    bool first = true;
    for (const auto& value : values) {
      if (!first) m_out.ch(',');
      first = false;
      each(value);
    }
    m_out.ch(']');
  }

  void attrs(const CGA_ATOM_ATTRS& attrs) {
    m_out.lit(",\"attrs\":{");
    // Values come in (kind, id) order; a kind's object is opened at its first value that is kept.
    bool open = false;
    CGA_KIND open_kind{};
    for (const CGA_ATOM_ATTRS::ENTRY entry : attrs) {
      const CGA_KIND kind = entry.kind();
      const int id = entry.id();
      if (platform::cga_value_class(kind) == CGA_VALUE_CLASS::NONE || !platform::cga_is_persistent(kind, id)) continue;
      if (!open || kind != open_kind) {
        if (open) m_out.lit("},");
        m_out.str(attr_kind_word(kind));
        m_out.lit(":{");
        open = true;
        open_kind = kind;
      } else {
        m_out.ch(',');
      }
      m_out.raw(attr_name(kind, id));
      attr_value(attrs, kind, id);
    }
    open ? m_out.lit("}}") : m_out.ch('}');
  }

  // An attribute's quoted name and the colon after it, made once per kind and id.
  std::string_view attr_name(CGA_KIND kind, int id) {
    std::vector<std::string>& names = m_attr_names[static_cast<size_t>(kind)];
    const auto index = static_cast<size_t>(id);
    if (index >= names.size()) names.resize(index + 1);
    std::string& text = names[index];
    if (text.empty()) {
      const std::string name = platform::cga_id_to_debug_name(kind, id);
      text.resize(str_bound(name.size()) + 1);
      char* end = put_str(text.data(), name);
      *end++ = ':';
      text.resize(static_cast<size_t>(end - text.data()));
    }
    return text;
  }

  // The name of an atom or a term, composed from its pieces into a buffer that is reused.
  template <typename NAMED>
  std::string_view name_text(const NAMED& named) {
    m_name.clear();
    named.append_name_to(m_name);
    return m_name;
  }

  const FILE_IDS& m_ids;
  TEXT_OUT m_out;
  std::string m_name;  // name_text
  std::array<std::vector<std::string>, platform::CGA_KIND_COUNT> m_attr_names;
  WORD_TEXTS m_in_ports, m_out_ports, m_usage_in, m_usage_out, m_types;
  std::vector<TYPE_INFO> m_type_info;
  std::vector<std::pair<CGA_PARAM_SYMBOL, CGA_ENUM_VALUE_SYMBOL>> m_params;  // one atom's, sorted
  const CDB_ATOM_NETLIST* m_known_netlist = nullptr;  // a netlist known to lie under the root

  // The batch of fan-out entries being written.
  DRIVEN_CURSOR m_driven;
  int64_t m_taken = 0;  // entries of long lists taken from a budget
  std::vector<const CDB_ATOM_OTERM*> m_batch_terms;
  std::vector<size_t> m_batch_starts;  // the first entry of each term in m_fanouts
  size_t m_batch_next = 0;
  BIG_ARRAY<SINK> m_sinks;
  BIG_ARRAY<uint64_t> m_fanouts;
  // A piece of a long list (long_fanout).
  BIG_ARRAY<SINK> m_long_sinks;
  BIG_ARRAY<uint64_t> m_long_fanouts;
};

// ---- the parallel save

// A save formats pieces of the text on the task scheduler's threads and writes them in order: a
// serial stage hands out the next items, formatters work on pieces side by side, a serial stage
// writes the finished pieces to the file. Memory stays bounded: at most a few pieces are on the
// way, each below about k_piece_text bytes plus the long fan-out lists it took from a shared budget
// (a formatter stops at that size, and at an atom with a fan-out list longer than a batch when the
// budget has no room for it, and leaves the rest of its items to the writing stage, which writes
// them through its own bounded buffer).
class PARALLEL_SAVE {
 public:
  // Pieces of the realistic netlist's atoms (about 420 bytes of text each) take 130-190 KB, within
  // the buffer a piece starts with (TEXT_OUT::k_piece_buffer).
  static constexpr size_t k_piece_atoms = 384;
  static constexpr size_t k_piece_text = size_t{1} << 20;
  // Entries of long fan-out lists in the pieces on the way: about 4 MB of text.
  static constexpr int64_t k_long_list_entries = int64_t{1} << 18;

  PARALLEL_SAVE(const FILE_IDS& ids, platform::ATOMIC_FILE_WRITER& file)
      : m_ids(ids), m_file(file), m_cursor(ids.root()), m_writer(ids, file) {}

  void run() {
    const size_t pieces = std::clamp<size_t>(2 * static_cast<size_t>(tbb::this_task_arena::max_concurrency()), 2, 12);
    for (size_t i = 0; i < pieces; ++i) m_free.push_back(m_pieces.emplace_back(std::make_unique<PIECE>(m_ids)).get());
    tbb::parallel_pipeline(
        pieces,
        tbb::make_filter<void, PIECE*>(tbb::filter_mode::serial_in_order,
                                       [this](tbb::flow_control& control) { return take(control); }) &
            tbb::make_filter<PIECE*, PIECE*>(tbb::filter_mode::parallel,
                                             [this](PIECE* piece) {
                                               piece->written =
                                                   piece->formatter.write(piece->items, k_piece_text, &m_long_lists);
                                               return piece;
                                             }) &
            tbb::make_filter<PIECE*, void>(tbb::filter_mode::serial_in_order,
                                           [this](PIECE* piece) { put(piece); }));
  }

 private:
  struct PIECE {
    explicit PIECE(const FILE_IDS& ids) : formatter(ids) {}
    std::vector<ITEM> items;
    size_t written = 0;  // items in the formatter's text; the writing stage writes the rest
    FORMATTER formatter;
  };

  PIECE* take(tbb::flow_control& control) {
    PIECE* piece = nullptr;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      KORVAN_ASSERT_MODULE(!m_free.empty(), "CDB");  // no more pieces are on the way than there are
      piece = m_free.back();
      m_free.pop_back();
    }
    piece->items.clear();
    piece->formatter.out().clear();
    // A failed write ends the save: nothing more is formatted.
    if (m_failed.load(std::memory_order_relaxed) || !m_cursor.next(piece->items, k_piece_atoms)) {
      give_back(piece);
      control.stop();
      return nullptr;
    }
    return piece;
  }

  void put(PIECE* piece) {
    m_file.write(piece->formatter.out().text());
    piece->formatter.give_back_lists(m_long_lists);
    if (piece->written < piece->items.size()) {
      m_writer.write(std::span<const ITEM>(piece->items).subspan(piece->written));
    }
    // The file writer is only touched here; the handing out learns of a failure through the flag.
    if (!m_file.ok()) m_failed.store(true, std::memory_order_relaxed);
    give_back(piece);
  }

  void give_back(PIECE* piece) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_free.push_back(piece);
  }

  const FILE_IDS& m_ids;
  platform::ATOMIC_FILE_WRITER& m_file;
  ITEM_CURSOR m_cursor;
  FORMATTER m_writer;  // for the items a piece left to the writing stage, straight into the file
  std::vector<std::unique_ptr<PIECE>> m_pieces;
  std::mutex m_mutex;
  std::vector<PIECE*> m_free;  // pieces not on the way
  std::atomic<bool> m_failed{false};
  FORMATTER::LONG_LIST_BUDGET m_long_lists{k_long_list_entries};
};

}  // namespace

namespace platform {

std::string cdb_netlist_to_json(const CDB_ATOM_NETLIST& netlist) {
  KORVAN_ASSERT_MODULE(netlist.get_parent() == nullptr, "CDB");
  std::string out;
  FILE_IDS ids(netlist);
  ids.prepare(&out);
  // In one piece: this is the text every save gives, however it is cut up.
  std::vector<ITEM> items;
  ITEM_CURSOR(netlist).next(items, SIZE_MAX);
  FORMATTER(ids, out).write(items);
  return out;
}

bool cdb_write_netlist_file(const CDB_ATOM_NETLIST& netlist, const std::string& path, std::string* error) {
  if (netlist.get_parent() != nullptr) {
    if (error != nullptr) *error = path + ": netlist \"" + netlist.get_name() + "\" is not a root netlist";
    return false;
  }
  // The text goes to the file as it is made: a design of any size is saved in the memory of a few
  // pieces of the text.
  ATOMIC_FILE_WRITER file;
  if (!file.open(path, error)) return false;
  FILE_IDS ids(netlist);
  ids.prepare(nullptr);
  PARALLEL_SAVE(ids, file).run();
  return file.commit(error);
}

bool cdb_append_netlist_text(const CDB_ATOM_NETLIST& netlist, ATOMIC_FILE_WRITER& file) {
  KORVAN_ASSERT_MODULE(netlist.get_parent() == nullptr, "CDB");
  FILE_IDS ids(netlist);
  ids.prepare(nullptr);
  PARALLEL_SAVE(ids, file).run();
  return file.ok();
}

}  // namespace platform
