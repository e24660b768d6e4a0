// The records of the netlist snapshot file's reader: places in the text, the keys of each kind of
// object, and an atom or a netlist as read until it is made. Internal to the reader's files
// (cdb_netlist_file*.cpp).
#pragma once

#include <algorithm>
#include <array>
#include <limits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/catalog/cdb_atom_types.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_netlist_file_common.h"
#include "platform/netlist/cga_store.h"

// The reader's own code is hidden from outside the library: not interposable, so the compiler may
// inline its calls between the reader's functions as it would in one file.
#pragma GCC visibility push(hidden)
namespace platform::cdb_file::reader {

// ---- places in the text ------------------------------------------------------------------------------

struct LINE_COL {
  uint32_t line = 0;  // 0: not known
  uint32_t column = 0;
};

inline uint32_t clamp32(uint64_t value) {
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

// ---- what the handler reads: keys and records ------------------------------------------------------

// How deep objects and arrays may nest.
inline constexpr size_t k_max_nesting = 1024;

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
  PARAMS,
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
  F_USER_DELAY,
  F_REGISTERED,
  F_FANOUT,
  F_PARAMS,
  F_PLL,
  F_COUNT
};
static_assert(F_COUNT <= 64, "seen keys fit one word");

inline constexpr uint64_t bit(FIELD field) {
  return uint64_t{1} << field;
}

struct KEY {
  std::string_view text;
  FIELD field;
};
inline constexpr KEY k_top_keys[] = {{"format", F_FORMAT}, {"version", F_VERSION}, {"netlist", F_NETLIST}};
inline constexpr KEY k_netlist_keys[] = {{"name", F_NAME},
                                  {"name_id", F_NAME_ID},
                                  {"flatten", F_FLATTEN},
                                  {"modifiable", F_MODIFIABLE},
                                  {"atoms", F_ATOMS}};
inline constexpr KEY k_atom_keys[] = {
    {"id", F_ID},           {"type", F_TYPE},         {"name", F_NAME},   {"wys", F_WYS},
    {"flags", F_FLAGS},     {"bits", F_BITS},         {"loc", F_LOC},     {"xy", F_XY},
    {"virtual", F_VIRTUAL}, {"power_up", F_POWER_UP}, {"mode", F_MODE},   {"boundary", F_BOUNDARY},
    {"in", F_IN},           {"out", F_OUT},           {"extra", F_EXTRA}, {"attrs", F_ATTRS},
    {"child", F_CHILD},     {"params", F_PARAMS},     {"pll", F_PLL}};
inline constexpr KEY k_iopt_keys[] = {{"const", F_CONST},   {"inv", F_INV},     {"virtual", F_VIRTUAL},
                               {"global", F_GLOBAL}, {"gtype", F_GTYPE}, {"asm", F_ASM},
                               {"usage", F_USAGE},   {"delay", F_DELAY},
                               {"user_delay", F_USER_DELAY}};
inline constexpr KEY k_oopt_keys[] = {{"name", F_NAME}, {"flags", F_FLAGS}, {"registered", F_REGISTERED},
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
inline const char* field_name(FIELD field) {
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
inline constexpr uint32_t k_extra_slot = 0x80000000u;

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
  bool user;  // the user's setting ("user_delay")
};

// Memory of a read's small things that last as long as it: its records' term lists and its line
// scanners' name caches. Blocks carved from the huge-page resource's shared pages, handed out in
// turn and freed only with the read: taken from each reading thread's own heap, these cost a fresh
// process some 80 faults of 4 KiB pages on a 10^5-atom first load. A record's lists keep their
// room from atom to atom, so they grow only until they have met the read's larger atoms; what a list
// gives up when it grows stays unused until the read ends (at most what it holds again, since it
// grows by doubling). Safe from any thread (a record passes between them).
class READ_MEMORY final : public std::pmr::memory_resource {
 public:
  READ_MEMORY() = default;
  READ_MEMORY(const READ_MEMORY&) = delete;
  READ_MEMORY& operator=(const READ_MEMORY&) = delete;
  ~READ_MEMORY() override {
    for (const BLOCK& block : m_blocks) huge_page_resource()->deallocate(block.memory, block.bytes, block.alignment);
  }

 private:
  static constexpr size_t k_block_bytes = size_t{256} << 10;
  static constexpr size_t k_alignment = 64;

  void* do_allocate(size_t bytes, size_t alignment) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto at = (m_next + alignment - 1) & ~(alignment - 1);
    if (m_blocks.empty() || at + bytes > m_end) {
      // A list longer than a block's worth (a line of thousands of terms) takes a block of its own.
      const size_t size = std::max(k_block_bytes, (bytes + k_alignment - 1) & ~(k_alignment - 1));
      m_blocks.reserve(m_blocks.size() + 1);
      const size_t aligned_to = std::max(alignment, k_alignment);
      void* memory = huge_page_resource()->allocate(size, aligned_to);
      m_blocks.push_back({memory, size, aligned_to});
      at = reinterpret_cast<uintptr_t>(memory);
      m_end = at + size;
    }
    m_next = at + bytes;
    return reinterpret_cast<void*>(at);
  }
  void do_deallocate(void*, size_t, size_t) override {}
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

  struct BLOCK {
    void* memory;
    size_t bytes;
    size_t alignment;
  };
  std::mutex m_mutex;
  std::vector<BLOCK> m_blocks;
  uintptr_t m_next = 0;
  uintptr_t m_end = 0;
};

// An atom as read, until it is made when its entry closes (a blackbox: when its child begins).
struct ATOM_REC {
  explicit ATOM_REC(std::pmr::memory_resource* lists)
      : in(lists), out(lists), extra(lists), in_usage(lists), out_usage(lists), delays(lists) {}

  uint32_t ordinal = 0;
  CDB_ATOM_TYPE type{};
  // The atom's name: where the scanner read it in its line (which stays until the atom is made), else
  // in name_text. Names are long and a piece in flight holds over a hundred records, so a copy of
  // each on the heap cost a fresh process pages of every reading thread's heap.
  std::string_view name;
  std::string name_text;  // a name with escapes, unescaped, or one the general reader read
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
  std::pmr::vector<ISLOT> in;
  std::pmr::vector<OSLOT> out;
  std::pmr::vector<OSLOT> extra;
  std::string names;
  std::pmr::vector<USAGE> in_usage;
  std::pmr::vector<USAGE> out_usage;
  std::pmr::vector<DELAY> delays;
  std::unique_ptr<CGA_ATOM_ATTRS> attrs;  // null when the atom has no "attrs"
  // Enum parameters of a dynamic atom, in ascending order of their names' texts.
  std::vector<std::pair<CGA_PARAM_SYMBOL, CGA_ENUM_VALUE_SYMBOL>> params;
  std::string pll;  // the PLL parameter records' text (cdb_pll_parameters.h)
  LINE_COL at_type, at_mode, at_params, at_boundary, at_in, at_out, at_extra, at_child, at_pll, at_attrs;
  CDB_ATOM_NODE* atom = nullptr;
  // A cleared store kept from an earlier atom, so that reading attributes allocates no store per atom.
  std::unique_ptr<CGA_ATOM_ATTRS> spare_attrs;

  // Takes a name that does not stay where it was read.
  void copy_name(std::string_view text) {
    name_text.assign(text);
    name = name_text;
  }

  // Starts the atom's attributes with an empty store.
  CGA_ATOM_ATTRS& begin_attrs() {
    if (spare_attrs) {
      attrs = std::move(spare_attrs);
      attrs->clear();
    } else {
      attrs = std::make_unique<CGA_ATOM_ATTRS>();
    }
    return *attrs;
  }

  void reset(uint32_t next_ordinal) {
    ordinal = next_ordinal;
    type = {};
    name = {};
    name_text.clear();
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
    if (attrs) {
      attrs->clear();
      spare_attrs = std::move(attrs);
    }
    params.clear();
    pll.clear();
    at_type = at_mode = at_params = at_boundary = at_in = at_out = at_extra = at_child = at_pll = at_attrs = {};
    atom = nullptr;
  }
};

// The records of a read, made in slabs that stay until the read ends (the handler hands records
// between the pieces read ahead and the atoms being made, so none is freed before). A record of its
// own on the heap cost a fresh process its pages one by one: the pieces in flight hold a record
// per line, over a thousand of nearly 400 bytes at the usual piece size, made by several threads;
// slabs from the huge-page resource share pages already faulted in. Safe from any thread.
class ATOM_REC_POOL {
 public:
  // The records' term lists grow in `lists`, which outlives the pool.
  explicit ATOM_REC_POOL(std::pmr::memory_resource* lists) : m_lists(lists) {}
  ATOM_REC_POOL(const ATOM_REC_POOL&) = delete;
  ATOM_REC_POOL& operator=(const ATOM_REC_POOL&) = delete;
  ~ATOM_REC_POOL() {
    for (size_t s = 0; s < m_slabs.size(); ++s) {
      const size_t made = s + 1 == m_slabs.size() ? m_used : k_per_slab;
      for (size_t i = 0; i < made; ++i) m_slabs[s][i].~ATOM_REC();
      huge_page_resource()->deallocate(m_slabs[s], k_slab_bytes, alignof(ATOM_REC));
    }
  }

  // A new record, empty.
  ATOM_REC* make() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_slabs.empty() || m_used == k_per_slab) {
      m_slabs.reserve(m_slabs.size() + 1);
      m_slabs.push_back(static_cast<ATOM_REC*>(huge_page_resource()->allocate(k_slab_bytes, alignof(ATOM_REC))));
      m_used = 0;
    }
    return ::new (static_cast<void*>(m_slabs.back() + m_used++)) ATOM_REC(m_lists);
  }

 private:
  static constexpr size_t k_per_slab = 256;
  static constexpr size_t k_slab_bytes = k_per_slab * sizeof(ATOM_REC);
  static_assert(k_slab_bytes >= k_slot_bytes, "a slab shares huge pages");
  std::pmr::memory_resource* m_lists;
  std::mutex m_mutex;
  std::vector<ATOM_REC*> m_slabs;
  size_t m_used = 0;  // records made in the last slab
};

// Enum parameters as read: each name once, names in ascending order of their texts (as the writer
// writes them, so that duplicates and order are checked in constant time), names and values neither
// empty nor holding a NUL byte.
enum class PARAM_CHECK : uint8_t { OK, BAD_TEXT, TWICE, ORDER };

inline bool param_text_ok(std::string_view text) {
  return !text.empty() && text.find('\0') == std::string_view::npos;
}

// Adds a parameter name to the record (its value follows); `scratch` holds the text while it is
// interned.
inline PARAM_CHECK add_param_name(ATOM_REC& r, std::string_view text, std::string& scratch) {
  if (!param_text_ok(text)) return PARAM_CHECK::BAD_TEXT;
  if (!r.params.empty()) {
    const std::string_view last = r.params.back().first.cname();
    if (text == last) return PARAM_CHECK::TWICE;
    if (text < last) return PARAM_CHECK::ORDER;
  }
  scratch.assign(text);
  const CGA_PARAM_SYMBOL name = CGA_PARAM_SYMBOL::use(scratch.c_str());
  if (name.is_null()) return PARAM_CHECK::BAD_TEXT;
  r.params.push_back({name, CGA_ENUM_VALUE_SYMBOL()});
  return PARAM_CHECK::OK;
}

// The value of the parameter named last.
inline PARAM_CHECK set_param_value(ATOM_REC& r, std::string_view text, std::string& scratch) {
  if (!param_text_ok(text)) return PARAM_CHECK::BAD_TEXT;
  scratch.assign(text);
  r.params.back().second = CGA_ENUM_VALUE_SYMBOL::use(scratch.c_str());
  return r.params.back().second.is_null() ? PARAM_CHECK::BAD_TEXT : PARAM_CHECK::OK;
}

struct NETLIST_REC {
  std::string name;
  uint32_t name_id = 0;
  uint32_t flatten = 0;
  bool modifiable = true;
  CDB_ATOM_NETLIST* netlist = nullptr;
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

// The connections read, in file order, until every atom exists, in words of 4 bytes: a connection
// to one of the first 2^25 atoms' first 32 input slots takes one word, any other two; each fan-out
// list starts with a head of two words giving its source. A 10^7-atom netlist has some 4 * 10^7
// connections, written once and read once: at 16 bytes each (the source in every entry) they took
// 670 MB of fresh memory, a fifth of a first load's peak, which the kernel zeroes (and a virtual
// machine's host may have to back first) at a cost that grows with the memory in use.
//
// The top two bits of a word say what it is: 00 a connection (sink id << 5 | input slot); 01 the
// first word of a head (the source's top two id bits << 17, the extra-term bit << 16, the output
// slot); 11 the first word of a long connection (the sink's top two id bits << 16, the input slot);
// 10 the second word of either, the low 30 bits of the id. So a walk may start at any word and find
// the next head, and whole lists can be split between threads without a table of where they begin.
class PENDING_LIST {
 public:
  struct ITEM {
    bool head;      // a list's head, else a connection
    uint32_t id;    // the head's source, the connection's sink (file ids)
    uint32_t slot;  // the head's output slot (may carry k_extra_slot), the connection's input slot
  };

  // Adds a connection; the connections of one list follow each other (a list is an output term's).
  // Slots are below k_max_slots (both readers check them as they read them).
  void push(const PENDING_FANOUT& p) {
    KORVAN_ASSERT_MODULE(p.sink_slot < k_max_slots && (p.source_slot & ~k_extra_slot) < k_max_slots, "CDB");
    if (m_connections == 0 || p.source != m_source || p.source_slot != m_source_slot) {
      m_source = p.source;
      m_source_slot = p.source_slot;
      const uint32_t slot = (p.source_slot & 0xFFFF) | (p.source_slot & k_extra_slot ? uint32_t{1} << 16 : 0);
      push_pair(k_head_tag | (p.source >> 30) << 17 | slot, p.source);
    }
    if (p.sink < (uint32_t{1} << 25) && p.sink_slot < 32) {
      m_words.push(p.sink << 5 | p.sink_slot);
    } else {
      push_pair(k_long_tag | (p.sink >> 30) << 16 | p.sink_slot, p.sink);
    }
    ++m_connections;
  }

  // Words, in the order pushed.
  size_t size() const { return m_words.size(); }
  size_t connections() const { return m_connections; }
  bool starts_head(size_t i) const { return (m_words[i] & k_tag_mask) == k_head_tag; }
  // The item whose first word is `i`; *next is set to the word after it.
  ITEM item(size_t i, size_t* next) const {
    const uint32_t word = m_words[i];
    switch (word & k_tag_mask) {
      case 0:
        *next = i + 1;
        return {false, word >> 5, word & 31};
      case k_head_tag: {
        *next = i + 2;
        const uint32_t slot = (word & 0xFFFF) | (word & (uint32_t{1} << 16) ? k_extra_slot : 0);
        return {true, ((word >> 17) & 3) << 30 | (m_words[i + 1] & ~k_tag_mask), slot};
      }
      default:
        *next = i + 2;
        return {false, ((word >> 16) & 3) << 30 | (m_words[i + 1] & ~k_tag_mask), word & 0xFFFF};
    }
  }
  // The connection whose first word is `i`, if a connection starts there (a walk asking for what
  // lies ahead of it may land on any word).
  bool connection_at(size_t i, ITEM* out) const {
    const uint32_t tag = m_words[i] & k_tag_mask;
    if (tag == k_head_tag || tag == k_second_tag || (tag == k_long_tag && i + 1 >= size())) return false;
    size_t next = 0;
    *out = item(i, &next);
    return true;
  }
  void clear() {
    m_words.clear();
    m_connections = 0;
  }

 private:
  static constexpr uint32_t k_tag_mask = 0xC0000000u;
  static constexpr uint32_t k_head_tag = 0x40000000u;
  static constexpr uint32_t k_second_tag = 0x80000000u;
  static constexpr uint32_t k_long_tag = 0xC0000000u;
  static_assert(k_max_slots <= 0x10000, "an input or output slot takes 16 bits");

  void push_pair(uint32_t first, uint32_t id) {
    m_words.push(first);
    m_words.push(k_second_tag | (id & ~k_tag_mask));
  }

  // Blocks of 64 KiB: the scanner keeps dozens of these lists growing at once (WAITING_FANOUTS).
  BLOCK_LIST<uint32_t, k_slot_bytes> m_words;
  size_t m_connections = 0;
  uint32_t m_source = 0;
  uint32_t m_source_slot = 0;
};

// The fan-out lists the scanner read, waiting for their sinks to be made, in groups by where their
// last sink lies in the file: group g holds the lists whose last sink's file id lies in
// [g << shift, (g + 1) << shift), so that a group can be connected (and its memory given back) as
// soon as the atoms of its span are made. The writer writes a netlist's atoms in the order they
// were made, so nearly every sink follows its source: in one list, the connections of a 10^6-atom
// netlist all waited until its last atom was made (25 MB beside a netlist of 250); in groups, only
// the lists whose sinks lie ahead of the atoms made wait (a quarter of them at most, in a
// synthesized design). A list whose sinks are all made already goes to the first group not yet
// connected; one whose last sink lies past the last group's span waits in that group for the end.
class WAITING_FANOUTS {
 public:
  static constexpr size_t k_max_groups = 4096;

  // Before the first list: spans of 2^shift file ids.
  void set_span_shift(unsigned shift) { m_shift = std::min(shift, 31u); }
  // Adds the connections of one atom's fan-out lists (the connections of a list follow each other).
  void add(const PENDING_FANOUT* fanouts, size_t count) {
    for (size_t i = 0; i < count;) {
      size_t end = i + 1;
      uint32_t last = fanouts[i].sink;
      while (end < count && fanouts[end].source == fanouts[i].source &&
             fanouts[end].source_slot == fanouts[i].source_slot) {
        last = std::max(last, fanouts[end].sink);
        ++end;
      }
      PENDING_LIST& group = group_of(last);
      for (; i < end; ++i) group.push(fanouts[i]);
    }
    m_connections += count;
  }
  // Groups so far; a group never made is empty.
  size_t groups() const { return m_groups.size(); }
  PENDING_LIST& group(size_t g) { return m_groups[g]; }
  // The atoms that must be made before group g's lists are whole.
  uint64_t made_before_whole(size_t g) const {
    return g + 1 >= k_max_groups ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(g + 1) << m_shift;
  }
  // The first group not yet connected: lists whose sinks are all made go there from now on.
  size_t first_open() const { return m_first_open; }
  void close_first() { ++m_first_open; }
  // Connections added, connected or not.
  size_t connections() const { return m_connections; }
  // Connections still waiting.
  size_t waiting() const {
    size_t n = 0;
    for (size_t g = m_first_open; g < m_groups.size(); ++g) n += m_groups[g].connections();
    return n;
  }

 private:
  PENDING_LIST& group_of(uint32_t last_sink) {
    const size_t g = std::max(std::min<size_t>(last_sink >> m_shift, k_max_groups - 1), m_first_open);
    if (g >= m_groups.size()) m_groups.resize(g + 1);
    return m_groups[g];
  }

  std::vector<PENDING_LIST> m_groups;
  size_t m_first_open = 0;
  size_t m_connections = 0;
  unsigned m_shift = 12;
};

// A connection read by the scanner on its way to its sink, once the atoms exist: the sink's input
// term and what the term is to hold (references, cdb_term_window.h; 0: none).
struct SINK_LINK {
  uint32_t sink;
  uint32_t source;
  uint32_t prev;
  uint32_t next;
};

// The atoms a read made, by file id: what connecting needs of each, so that a connection reads
// nothing of the driven atom but its input term. An atom follows its input terms (see
// CDB_ATOM_NODE: the terms lie directly before it), so the atom's place and its count of input terms
// place every one of them. While every atom made is the next on the root netlist's own list (a file
// without child netlists: the large ones), that list is the table of places, and this table holds
// only the counts, a byte an atom (a larger count is read from the atom); from the first atom that
// is not (one of a child netlist), it keeps the places too, as references into the window of the
// file's atoms (cdb_term_window.h; 4 bytes an atom). Connecting looks an atom up for every
// connection, at random in a table of 10^7 entries; a table of 8 bytes an atom (a reference and two
// counts) was the largest part of what a load held at its peak beside the netlist it made (8 MB of
// 26 at 10^6 atoms).
class MADE_ATOMS {
 public:
  static constexpr uint32_t k_units_per_iterm = sizeof(CDB_ATOM_ITERM) / platform::k_term_ref_unit;

  // The next atom in file order (every one lies in the window of the first, which is the root's).
  void add(CDB_ATOM_NODE* atom) {
    const size_t id = m_counts.size();
    if (m_root == nullptr) {
      m_anchor = atom;
      m_root = atom->get_parent_netlist();
    }
    if (!m_own_refs) {
      const CDB_ATOM_NETLIST::node_list& listed = m_root->raw_nodes();
      if (listed.size() != id + 1 || listed.back() != atom) {
        // The root's list parts from the file here: the atoms so far are its first `id`, in order.
        for (size_t i = 0; i < id; ++i) m_refs.push(platform::cdb_term_ref(m_anchor, listed[i]));
        m_own_refs = true;
      }
    }
    if (m_own_refs) m_refs.push(platform::cdb_term_ref(m_anchor, atom));
    m_counts.push(static_cast<uint8_t>(std::min(atom->base_iterm_slot_count(), unsigned{k_count_in_atom})));
  }
  size_t size() const { return m_counts.size(); }
  // Whether the table keeps the atoms' places itself (the root's list is not the file's atoms).
  bool own_refs() const { return m_own_refs; }

  // Lookups, while no atom is made (the root's list moves as it grows).
  class VIEW {
   public:
    CDB_ATOM_NODE* atom(size_t id) const {
      return m_listed != nullptr ? m_listed[id] : platform::cdb_term_at<CDB_ATOM_NODE>(m_made->m_anchor, m_made->m_refs[id]);
    }
    unsigned iterm_count(size_t id) const {
      const uint8_t count = m_made->m_counts[id];
      return count != k_count_in_atom ? count : atom(id)->base_iterm_slot_count();
    }
    // The reference to the input term in `slot` (< `count`, the atom's iterm_count).
    uint32_t iterm_ref(size_t id, unsigned slot, unsigned count) const {
      const uint32_t atom_ref =
          m_listed != nullptr ? platform::cdb_term_ref(m_made->m_anchor, m_listed[id]) : m_made->m_refs[id];
      return atom_ref - (count - slot) * k_units_per_iterm;
    }
    CDB_ATOM_ITERM* iterm(size_t id, unsigned slot, unsigned count) const {
      return platform::cdb_term_at<CDB_ATOM_ITERM>(m_made->m_anchor, iterm_ref(id, slot, count));
    }
    // Asks for the entries of atom `id`.
    void prefetch(size_t id) const {
      cdb_file::prefetch(&m_made->m_counts[id]);
      if (m_listed != nullptr) {
        cdb_file::prefetch(&m_listed[id]);
      } else {
        cdb_file::prefetch(&m_made->m_refs[id]);
      }
    }
    const CDB_ATOM_NODE* anchor() const { return m_made->m_anchor; }

   private:
    friend class MADE_ATOMS;
    explicit VIEW(const MADE_ATOMS* made)
        : m_made(made),
          m_listed(made->m_own_refs || made->m_root == nullptr ? nullptr : made->m_root->raw_nodes().data()) {}
    const MADE_ATOMS* m_made;
    CDB_ATOM_NODE* const* m_listed;  // the root's list, or null for the table's own references
  };
  VIEW view() const { return VIEW(this); }

 private:
  // A count of input terms this large or larger is read from the atom.
  static constexpr uint8_t k_count_in_atom = 0xFF;
  BLOCK_LIST<uint8_t> m_counts;
  BLOCK_LIST<uint32_t> m_refs;  // only once m_own_refs
  const CDB_ATOM_NODE* m_anchor = nullptr;  // the first atom made
  const CDB_ATOM_NETLIST* m_root = nullptr;  // its netlist
  bool m_own_refs = false;
};
static_assert(sizeof(CDB_ATOM_ITERM) % platform::k_term_ref_unit == 0, "input terms lie a whole number of units apart");

// Name lookups already made: a small direct-mapped table in front of the catalogue, whose lookups
// want terminated text and hash every time. Each of the reader's line scanners has three, and a
// first load makes a dozen scanners: the table is allocated on the first name added (a cache never
// used costs nothing) from `tables` (a scanner's: the read's memory), and its entries keep only the
// rare long name on the heap.
class NAME_CACHE {
 public:
  explicit NAME_CACHE(std::pmr::memory_resource* tables = std::pmr::new_delete_resource()) : m_tables(tables) {}
  NAME_CACHE(const NAME_CACHE&) = delete;
  NAME_CACHE& operator=(const NAME_CACHE&) = delete;
  ~NAME_CACHE() {
    if (m_table == nullptr) return;
    std::destroy_n(m_table, k_slots);
    m_tables->deallocate(m_table, k_slots * sizeof(ENTRY), alignof(ENTRY));
  }

  // The value of `text`, or -1 when it is not cached.
  int find(std::string_view text) const {
    if (m_table == nullptr) return -1;
    const WORDS w = words(text);
    const ENTRY& e = m_table[w.slot];
    if (e.value < 0 || e.size != text.size() || e.first != w.first || e.last != w.last) return -1;
    if (text.size() > SHORT_TEXT::k_max && std::string_view(e.long_name.get(), e.size) != text) return -1;
    return e.value;
  }
  void add(std::string_view text, int value) {
    if (m_table == nullptr) {
      m_table = static_cast<ENTRY*>(m_tables->allocate(k_slots * sizeof(ENTRY), alignof(ENTRY)));
      std::uninitialized_value_construct_n(m_table, k_slots);
    }
    const WORDS w = words(text);
    ENTRY& e = m_table[w.slot];
    e.long_name.reset();
    if (text.size() > SHORT_TEXT::k_max) {
      e.long_name = std::make_unique_for_overwrite<char[]>(text.size());
      std::memcpy(e.long_name.get(), text.data(), text.size());
    }
    e.first = w.first;
    e.last = w.last;
    e.size = text.size();
    e.value = value;
  }

 private:
  static constexpr size_t k_slots = 256;
  struct ENTRY {
    uint64_t first = 0;
    uint64_t last = 0;
    size_t size = 0;
    int value = -1;
    std::unique_ptr<char[]> long_name;  // the whole text of one longer than a SHORT_TEXT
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
  std::pmr::memory_resource* m_tables;
  ENTRY* m_table = nullptr;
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

}  // namespace platform::cdb_file::reader
#pragma GCC visibility pop
