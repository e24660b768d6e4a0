// Helpers shared by the fixed-point DSP utilities: node rules, attribute and parameter reads, names
// for messages, term walks and the dump files. Internal to the dsp area.
#pragma once

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdint>
#include <vector>
#include <string>

#include "atomkit/core/cut_load.h"
#include "cut_mac_basic_util.h"
#include "platform/catalog/cdb_mac_enums.h"
#include "platform/catalog/cga_data_ids.h"
#include "platform/device/dev_enums.h"
#include "platform/hierarchy/hdb_msg_location.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_attr_bounds.h"
#include "platform/netlist/cdb_sgate_node.h"
#include "platform/netlist/cga_interface.h"

#define CUT_MAC_ASSERT(cond) KORVAN_ASSERT_MODULE(cond, "CUT")
#define CUT_MAC_ASSERT_TEXT(cond, text) KORVAN_ASSERT_MODULE_TEXT(cond, "CUT", text)
#define CUT_MAC_FAIL(text) MSG_INTERNAL_ERROR::report(text, "CUT", platform::source_base_name(__FILE__), __LINE__)

// Gives the table columns' stems of the .def files their values.
inline constexpr WYS_PARAM_TYPE WYS_PARAM_MAC_NONE = WYS_MAX_PARAM_TYPE;
inline constexpr CGA_UINT_DATA_ENUM CGA_UINT_MAC_FIXED = CGA_UINT_DATA_MAX;

namespace cut_mac {

// The node rule of the basic utilities: exactly one node; a gate node must be a WYSIWYG cell.
inline void check_nodes(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac) {
  CUT_MAC_ASSERT_TEXT((atom_mac == nullptr) ^ (sgate_mac == nullptr), "(atom_mac == nullptr) ^ (sgate_mac == nullptr)");
  if (sgate_mac != nullptr) CUT_MAC_ASSERT_TEXT(sgate_mac->is_wysiwyg(), "sgate_mac->is_wysiwyg()");
}
// The same rule in the words of the pre-adder and chain-out utilities.
inline void check_nodes_alt(const CDB_ATOM_NODE* atom_mac, const CDB_SGATE_NODE* sgate_mac) {
  CUT_MAC_ASSERT_TEXT((atom_mac == nullptr) != (sgate_mac == nullptr),
                      "(atom_mac == 0 && sgate_mac != 0) || (atom_mac != 0 && sgate_mac == 0)");
  if (sgate_mac != nullptr) CUT_MAC_ASSERT_TEXT(sgate_mac->is_wysiwyg(), "sgate_mac->is_wysiwyg()");
}

inline const CGA_INTERFACE* cga() {
  const CGA_INTERFACE* cga = cga_current_interface();
  CUT_MAC_ASSERT_TEXT(cga != nullptr, "cga != 0");
  return cga;
}

// The word attributes (enums, numbers, flags) of one atom, taken in one walk over its store: while
// a snapshot lives, the reads below of its atom on its thread answer from it, a hash probe instead
// of a search of the store through the attribute interface. A legality check of a DSP atom reads
// some two hundred of them (the operation mode alone a few dozen times) and writes none; a check
// takes one snapshot and every rule it runs reads it. A write through this area's writers
// (set_enum_param, set_bool_param, the width setters) drops the snapshot of the atom it writes.
// One snapshot is current on a thread at a time: one made while another lives stays idle.
class ATTR_SNAPSHOT {
 public:
  explicit ATTR_SNAPSHOT(const CDB_ATOM_NODE* atom);
  ~ATTR_SNAPSHOT();
  ATTR_SNAPSHOT(const ATTR_SNAPSHOT&) = delete;
  ATTR_SNAPSHOT& operator=(const ATTR_SNAPSHOT&) = delete;

  // The current snapshot of the thread when it is `atom`'s, else null.
  static const ATTR_SNAPSHOT* of(const CDB_ATOM_NODE* atom) {
    const ATTR_SNAPSHOT* current = s_current;
    return current != nullptr && current->m_atom == atom ? current : nullptr;
  }
  // Ends the current snapshot when it is `atom`'s (the atom is about to change).
  static void forget(const CDB_ATOM_NODE* atom);
  // The word of (kind, id) as the store holds it; false when the atom does not carry it.
  bool get(platform::CGA_KIND kind, int id, uint64_t* word) const {
    if (!platform::cga_id_in_range(kind, id)) return false;
    const uint32_t key = key_of(kind, id);
    for (uint32_t slot = home(key);; slot = (slot + 1) & m_mask) {
      const uint32_t held = m_slots[slot].key;
      if (held == key) {
        *word = m_slots[slot].word;
        return true;
      }
      if (held == 0) return false;
    }
  }

 private:
  struct SLOT {
    uint32_t key;  // 0: free
    uint64_t word;
  };
  // Kinds have fewer than 2^16 ids and fewer than 2^15 kinds: never 0.
  static uint32_t key_of(platform::CGA_KIND kind, int id) {
    return ((static_cast<uint32_t>(kind) + 1u) << 16) | static_cast<uint32_t>(id);
  }
  uint32_t home(uint32_t key) const { return (key * 0x9E3779B1u) >> m_shift; }

  static constexpr uint32_t k_inline_slots = 128;
  static inline thread_local const ATTR_SNAPSHOT* s_current = nullptr;
  const CDB_ATOM_NODE* m_atom = nullptr;
  uint32_t m_mask = 0;
  uint32_t m_shift = 0;
  SLOT* m_slots = nullptr;
  std::array<SLOT, k_inline_slots> m_inline;
  std::vector<SLOT> m_heap;  // an atom with more word attributes than a quarter of the inline slots
};

// Attribute reads; an attribute the atom does not carry reads as 0 / false. read_enum tells
// whether it does.
inline bool read_enum(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id, int* value) {
  if (const ATTR_SNAPSHOT* snapshot = ATTR_SNAPSHOT::of(atom)) {
    uint64_t word = 0;
    if (!snapshot->get(platform::CGA_KIND_ENUM, id, &word)) return false;
    *value = static_cast<int>(static_cast<unsigned>(word));
    return true;
  }
  return cga()->get_enum_data(atom, id, value);
}
inline int get_enum(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id) {
  int value = 0;
  read_enum(atom, id, &value);
  return value;
}
inline unsigned get_uint(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM id) {
  if (const ATTR_SNAPSHOT* snapshot = ATTR_SNAPSHOT::of(atom)) {
    uint64_t word = 0;
    snapshot->get(platform::CGA_KIND_UINT, id, &word);
    return static_cast<unsigned>(word);
  }
  unsigned value = 0;
  cga()->get_uint_data(atom, id, &value);
  return value;
}
inline bool read_bool(const CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM id, bool* value) {
  if (const ATTR_SNAPSHOT* snapshot = ATTR_SNAPSHOT::of(atom)) {
    uint64_t word = 0;
    if (!snapshot->get(platform::CGA_KIND_BOOL, id, &word)) return false;
    *value = word != 0;
    return true;
  }
  return cga()->get_bool_data(atom, id, value);
}
inline bool get_bool(const CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM id) {
  bool value = false;
  read_bool(atom, id, &value);
  return value;
}
// A read that must succeed: the internal error `text` otherwise.
inline bool get_bool_or_die(const CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM id, const char* text) {
  bool value = false;
  if (!read_bool(atom, id, &value)) CUT_MAC_FAIL(text);
  return value;
}

inline const CDB_SGATE_WYSIWYG_GENERIC* wys(const CDB_SGATE_NODE* sgate) { return sgate->as_wysiwyg(); }
inline CDB_SGATE_WYSIWYG_GENERIC* wys(CDB_SGATE_NODE* sgate) { return sgate->as_wysiwyg(); }

// Names for messages.
std::string path(const CDB_ATOM_NODE* atom);
std::string short_path(const CDB_ATOM_NODE* atom);
std::string iport_name(DB_INPUT_PORT_TYPE port);
std::string oport_name(DB_OUTPUT_PORT_TYPE port);
std::string enum_param_name(CGA_ENUM_DATA_ENUM id);
std::string bool_param_name(CGA_BOOL_DATA_ENUM id);

// Bits of a port of an atom.
inline const CDB_ATOM_ITERM* iterm(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short bit = 0) {
  return atom->get_input_term_by_type(port, bit);
}
inline bool bit_connected(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short bit = 0) {
  const CDB_ATOM_ITERM* term = iterm(atom, port, bit);
  return term != nullptr && term->is_connected(true);
}
// A connected term tied to a constant (no driving source).
inline bool is_tied(const CDB_ATOM_ITERM* term) { return term->is_constant() && !term->is_connected(false); }
// Absent, unconnected or tied to a constant.
inline bool bit_unused_or_constant(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short bit = 0) {
  const CDB_ATOM_ITERM* term = iterm(atom, port, bit);
  return term == nullptr || !term->is_connected(true) || is_tied(term);
}
// Present, connected and not GND.
inline bool bit_driven_not_gnd(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short bit = 0) {
  const CDB_ATOM_ITERM* term = iterm(atom, port, bit);
  return term != nullptr && term->is_connected(true) && !term->is_gnd();
}
// Every term of the port, whatever its bit (sparse ports are judged bit by bit).
template <typename FN>
void for_each_iterm(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, FN&& fn) {
  const unsigned n = atom->iterm_slot_count();
  for (unsigned slot = 0; slot < n; ++slot) {
    const CDB_ATOM_ITERM* term = atom->iterm_slot(slot);
    if (term != nullptr && term->get_port_type() == port) fn(term);
  }
}
// Every output term of the atom.
template <typename FN>
void for_each_oterm_any(const CDB_ATOM_NODE* atom, FN&& fn) {
  // The atom's own output terms lie in one array; terms added later come after them.
  const unsigned n = atom->oterm_slot_count();
  const unsigned base = atom->base_oterm_slot_count();
  const CDB_ATOM_OTERM* first = base != 0 ? atom->oterm_slot(0) : nullptr;
  for (unsigned slot = 0; slot < n; ++slot) {
    const CDB_ATOM_OTERM* term = slot < base ? first + slot : atom->oterm_slot(slot);
    if (term != nullptr && !term->is_empty_slot()) fn(term);
  }
}
template <typename FN>
void for_each_oterm(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, FN&& fn) {
  for_each_oterm_any(atom, [&](const CDB_ATOM_OTERM* term) {
    if (term->get_port_type() == port) fn(term);
  });
}
// The bits of a port an atom can have. A width parameter set by a caller may name more; the bits
// above are never there.
inline unsigned bits_held(unsigned width) { return std::min(width, platform::CDB_PORT_BITS_MAX); }

// Marks of the bits 0..n-1 of a port: inline up to 256 bits (no allocation per check), on the heap
// beyond. Marks at n or above are ignored, and so are marks of bits no term can have.
class BIT_MARKS {
 public:
  explicit BIT_MARKS(unsigned n) : m_n(bits_held(n)) {
    if (m_n > kInlineBits) m_heap.assign((m_n + 63) / 64, 0);
  }
  void set(unsigned i) {
    if (i < m_n) words()[i / 64] |= uint64_t{1} << (i % 64);
  }
  bool test(unsigned i) const { return i < m_n && ((words()[i / 64] >> (i % 64)) & 1u) != 0; }

 private:
  static constexpr unsigned kInlineBits = 256;
  uint64_t* words() { return m_n > kInlineBits ? m_heap.data() : m_inline.data(); }
  const uint64_t* words() const { return m_n > kInlineBits ? m_heap.data() : m_inline.data(); }
  unsigned m_n;
  std::array<uint64_t, kInlineBits / 64> m_inline{};
  std::vector<uint64_t> m_heap;
};

// The inputs of the multipliers (X, Y, Z of A to F and SCANIN): the only ports with a natural width.
inline bool is_multiplier_port(DB_INPUT_PORT_TYPE port) {
  const int p = static_cast<int>(port);
  return (p >= DB_AX && p <= DB_FY) || port == DB_AZ || port == DB_BZ || port == DB_SCANIN;
}
// The device of the compiler facade's current part; DEV_DEVICE_INVALID without facade or part.
DEV_DEVICE_ENUM compile_device();
// Reports ECUT_ATOM_CONTENT_NOT_SUPPORTED for a DSP atom that a facade without a utility was asked to
// check: the current device's `family` has no `blocks` ("fixed-point DSP blocks"), or, for an
// invalid family, no device is current. Nothing for a null atom or when told not to post.
void report_absent_block(const CDB_ATOM_NODE* atom, DEV_FAMILY_ENUM family, const char* blocks, bool dont_post);
// Whether any term of the port is connected (a constant tie counts).
bool any_bit_connected(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
// Whether some term of the port is connected and every connected one is tied to a constant.
bool all_connected_bits_constant(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
// Whether the output term is, or is used as, the port.
inline bool oterm_is(const CDB_ATOM_OTERM* term, DB_OUTPUT_PORT_TYPE port) {
  return term != nullptr && (term->get_port_type() == port || term->is_used_as(port));
}
inline bool iterm_is(const CDB_ATOM_ITERM* term, DB_INPUT_PORT_TYPE port) {
  return term != nullptr && (term->get_port_type() == port || term->is_used_as(port));
}

// The dump files of the DSP utilities: opened once a process (emptied), appended to afterwards.
enum class DUMP_FILE { BASIC, PREADDER };
bool dump_enabled(bool debug_dump);
void dump_write(DUMP_FILE file, const char* format, va_list args);

// Terms of the numbered fixed-point rule lists (Pelgar and Halvrin).
namespace rule_terms {
inline constexpr int FULL = CDB_MAC_MODE_M18X18_FULL;
inline constexpr int SUMOF2 = CDB_MAC_MODE_M18X18_SUMOF2;
inline constexpr int PLUS36 = CDB_MAC_MODE_M18X18_PLUS36;
inline constexpr int SYSTOLIC = CDB_MAC_MODE_M18X18_SYSTOLIC;
inline constexpr int M27 = CDB_MAC_MODE_M27X27;
inline constexpr int COEF = CDB_MAC_OP_SRC_COEF;
inline constexpr int INPUT = CDB_MAC_OP_SRC_INPUT;
inline constexpr int PRE = CDB_MAC_OP_SRC_PREADDER;
// Reads the eight top (coef_a_0 ..) and eight bottom (coef_b_0 ..) coefficients, signed; one the atom
// does not define keeps its value.
inline void read_coefficients(const CDB_ATOM_NODE* atom, int coef_a[8], int coef_b[8]) {
  for (int i = 0; i < 8; ++i) {
    cga()->get_int_data(atom, static_cast<CGA_INT_DATA_ENUM>(CGA_INT_COEF_A_0 + i), &coef_a[i]);
    cga()->get_int_data(atom, static_cast<CGA_INT_DATA_ENUM>(CGA_INT_COEF_B_0 + i), &coef_b[i]);
  }
}
}  // namespace rule_terms

}  // namespace cut_mac
