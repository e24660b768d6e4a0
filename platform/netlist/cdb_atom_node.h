// Atoms and their terminals.
//
// Overview
//   An atom (CDB_ATOM_NODE) is one device primitive of an atom netlist: its atom type, basic type and
//   WYSIWYG type, input terminals addressed by (DB_INPUT_PORT_TYPE, index), output terminals by
//   (DB_OUTPUT_PORT_TYPE, index), flag bits, a location, a virtual mark and typed attributes.
//
//           CDB_ATOM_OTERM  --fan-out list-->  CDB_ATOM_ITERM  CDB_ATOM_ITERM ...
//              (of atom A)      (source)         (of atom B)     (of atom C)
//
//   Connections: an input term has at most one source output term; the output term keeps the input
//   terms it drives in its raw fan-out list, in connection order. Both sides change together
//   (connect/disconnect), so source and fan-out always agree.
//
// Storage
//   An atom and its terms are one block of the netlist's arena: the input terms directly before the
//   atom object, the output terms directly after it. A term finds its atom by its distance in the
//   block, so it carries no owner pointer, and the links between terms are 32-bit references into
//   the arena's window (cdb_term_window.h): 20 bytes an input term, 32 an output term. Slots may be
//   empty. Terms added later follow the block's slots, each in a record of its own in the arena that
//   names its atom and slot (cdb_atom_added_iterms.h). Terms live only in the arena: they are not
//   copied, since a copy elsewhere could not decode its references.
//
// Invariants
//   - term->get_my_node() is the atom whose slot holds the term;
//   - iterm->get_source(RAW) == o  <=>  iterm is on o's raw fan-out list; o->fanout_count() is its length;
//   - an input term tied to a constant has no source;
//   - an input term and its source (and the terms of one fan-out list) are of one netlist hierarchy.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/catalog/cdb_atom_types.h"
#include "platform/catalog/cdb_traverse.h"
#include "platform/catalog/cdb_netlist_enums.h"
#include "platform/catalog/db_port_types.h"
#include "platform/netlist/cga_store.h"
#include "platform/netlist/cdb_term_window.h"
#include "platform/netlist/cdb_name_text.h"

class CDB_ATOM_NODE;
class CDB_ATOM_NETLIST;
class CDB_ATOM_BLACKBOX;
class CDB_ATOM_BOUNDARY_PORT;
class CDB_ATOM_DYNAMIC;
class HDB_INSTANCE_NAME;
class CDB_ATOM_OTERM;
class CDB_ATOM_ITERM;
class HDB_LOCATION_OPTION;
class MEM_SEGMENT;
class CDB_ATOM_VISITOR;
class CDB_RECONFIG_INFO;
struct CDB_ATOM_PLL_PARAMETERS;
template <int IS_CONST>
class CDB_ATOM_FANOUT_ITERATOR;

namespace platform {
struct CDB_ATOM_EXTENSION;
// The atom of an input term added after its atom was made (cdb_atom_added_iterms.h).
[[gnu::cold]] CDB_ATOM_NODE* cdb_added_iterm_owner(const CDB_ATOM_ITERM* term);
// The atom of an output term added after its atom was made.
[[gnu::cold]] CDB_ATOM_NODE* cdb_added_oterm_owner(const CDB_ATOM_OTERM* term);
// The output slot of a term.
unsigned cdb_oterm_slot(const CDB_ATOM_OTERM* term);
}  // namespace platform

// Device element kinds are small integers of the device-element table.
using CDB_DEV_ELEMENT = int;

// The direction of a boundary-port atom.
enum CDB_BOUNDARY_DIRECTION : uint8_t {
  CDB_BOUNDARY_INPUT = 0,
  CDB_BOUNDARY_OUTPUT = 1,
  CDB_BOUNDARY_BIDIR = 2,
};

class CDB_ATOM_ITERM {
 public:
  static constexpr uint16_t kEmptyPort = 0xFFFF;
  CDB_ATOM_ITERM() = default;
  CDB_ATOM_ITERM(const CDB_ATOM_ITERM&) = delete;
  CDB_ATOM_ITERM& operator=(const CDB_ATOM_ITERM&) = delete;

  CDB_ATOM_NODE* get_my_node() const;
  DB_INPUT_PORT_TYPE get_port_type() const { return static_cast<DB_INPUT_PORT_TYPE>(m_port); }
  unsigned short get_index() const { return m_index; }
  // Changes the port of the term (its slot stays).
  void set_port_type(DB_INPUT_PORT_TYPE port, unsigned short index);

  // The driving output term in `mode`: RAW, LOCAL and FLATTEN_WITH_BOUNDARIES give the direct source;
  // FLATTEN follows the signal out of boundary terms to the atom that really drives it.
  CDB_ATOM_OTERM* get_source(CDB_TRAVERSE mode = CDB_TRAVERSE::RAW) const;
  // As FLATTEN, also through virtual boundaries.
  CDB_ATOM_OTERM* get_source_flatten_w_virtual() const;
  // The next input term on the same source's raw fan-out list (RAW); other modes skip virtual terms.
  // Inline: walks of whole fan-out lists (the file writer's, the checks') take a step per term.
  CDB_ATOM_ITERM* get_next_fanout(CDB_TRAVERSE mode = CDB_TRAVERSE::RAW) const {
    CDB_ATOM_ITERM* term = next();
    if (mode != CDB_TRAVERSE::RAW) {
      while (term != nullptr && term->is_virtual()) term = term->next();
    }
    return term;
  }
  // Whether the term has a source; `wide` also counts a constant tie as connected.
  bool is_connected(bool wide = false) const { return m_source != 0 || (wide && is_constant()); }
  // Unhooks the input from its source (CDB_ATOM_NETLIST::disconnect; cdb_atom_services.cpp).
  void disconnect_from_source();

  // Constant ties: a constant term has no source; is_vcc() tells which constant.
  bool is_constant() const { return m_flags & kConstant; }
  bool is_vcc() const { return is_constant() && (m_flags & kVcc); }
  bool is_gnd() const { return is_constant() && !(m_flags & kVcc); }
  bool is_logical_vcc() const { return is_inverted() ? is_gnd() : is_vcc(); }
  bool is_logical_gnd() const { return is_inverted() ? is_vcc() : is_gnd(); }

  bool is_inverted() const { return m_flags & kInverted; }
  void set_inverted(bool on) { set_flag(kInverted, on); }
  // Inversion as the equation writer sees it: the stored inversion, flipped when asked.
  bool invert_for_eqn(bool flip) const { return is_inverted() != flip; }

  bool is_virtual() const { return m_flags & kVirtual; }
  void set_virtual(bool on) { set_flag(kVirtual, on); }
  bool is_global() const { return m_flags & kGlobal; }
  void set_global(bool on) { set_flag(kGlobal, on); }
  bool is_special_for_assembler() const { return m_flags & kSpecialAsm; }
  void set_special_for_assembler(bool on) { set_flag(kSpecialAsm, on); }
  // The global type, 0 .. CDB_ATOM_ITERM_GLOBAL_TYPE_END - 1, kept in a 5-bit signed field.
  int get_global_type() const { return static_cast<int8_t>(static_cast<uint8_t>(m_extra << 3)) >> 3; }
  // False, changing nothing, for a value outside the global types' table.
  bool set_global_type(int type);

  // Usage-as: other port types this input also serves.
  bool is_used_as(DB_INPUT_PORT_TYPE port) const;
  void set_usage(DB_INPUT_PORT_TYPE port);
  void clear_usage();
  std::vector<DB_INPUT_PORT_TYPE> get_usages() const;

  // Delay-chain settings per delay-chain kind: the index of the chain the term goes through, set by
  // the user (an assignment) or by the tool; a negative index clears the setting.
  bool use_delay_chain(int chain_type) const;
  int get_delay_chain_index(int chain_type) const;
  void set_delay_chain(int chain_type, int index, bool user = false);
  // Whether the user gave the setting of this kind.
  bool has_user_delay_chain(int chain_type) const;
  // Every (delay-chain kind, index) the term uses, in kind order.
  std::vector<std::pair<int, int>> get_delay_chains() const;
  bool has_delay_chain() const { return m_flags & kHasDelayChain; }

  bool is_empty_slot() const { return m_port == kEmptyPort; }
  // A term added after its atom was made lives outside the atom's block (CDB_ATOM_NODE::create_iterm).
  bool is_added_later() const { return m_distance == 0; }

 private:
  friend class CDB_ATOM_NODE;
  friend class CDB_ATOM_OTERM;
  friend class CDB_ATOM_NETLIST;
  template <int>
  friend class CDB_ATOM_FANOUT_ITERATOR;

  enum : uint8_t {
    kConstant = 1 << 0,
    kVcc = 1 << 1,
    kInverted = 1 << 2,
    kVirtual = 1 << 3,
    kGlobal = 1 << 4,
    kSpecialAsm = 1 << 5,
    kHasUsage = 1 << 6,
    kHasDelayChain = 1 << 7,
  };
  void set_flag(uint8_t flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }
  CDB_ATOM_OTERM* source() const { return platform::cdb_term_at<CDB_ATOM_OTERM>(this, m_source); }
  CDB_ATOM_ITERM* next() const { return platform::cdb_term_at<CDB_ATOM_ITERM>(this, m_next); }
  CDB_ATOM_ITERM* prev() const { return platform::cdb_term_at<CDB_ATOM_ITERM>(this, m_prev); }

  // References (cdb_term_window.h; 0: none): the source, and the neighbours on its raw fan-out list.
  uint32_t m_source = 0;
  uint32_t m_next = 0;
  uint32_t m_prev = 0;
  uint16_t m_port = kEmptyPort;
  uint16_t m_index = 0;
  uint16_t m_distance = 0;  // slots from this term to the atom that follows the input-term array; 0: added later
  uint8_t m_flags = 0;
  uint8_t m_extra = 0;  // low 5 bits: global type
};
static_assert(sizeof(CDB_ATOM_ITERM) == 20 && alignof(CDB_ATOM_ITERM) == 4, "input terms stay compact");
static_assert(alignof(CDB_ATOM_ITERM) >= platform::k_term_ref_unit, "every input term has a reference");

class CDB_ATOM_OTERM {
 public:
  CDB_ATOM_OTERM() = default;
  CDB_ATOM_OTERM(const CDB_ATOM_OTERM&) = delete;
  CDB_ATOM_OTERM& operator=(const CDB_ATOM_OTERM&) = delete;

  inline CDB_ATOM_NODE* get_my_node() const;
  DB_OUTPUT_PORT_TYPE get_port_type() const { return static_cast<DB_OUTPUT_PORT_TYPE>(m_port); }
  unsigned short get_literal_index() const { return m_literal; }
  void set_literal_index(unsigned short index) { m_literal = index; }
  unsigned get_flags() const { return m_flags; }
  void set_flags(unsigned flags) { m_flags = flags; }
  bool is_registered() const { return m_bits & kRegistered; }
  void set_registered(bool on) { set_bit(kRegistered, on); }
  bool is_inverted() const { return m_bits & kInverted; }
  void set_inverted(bool on) { set_bit(kInverted, on); }

  // The instance name of the term (an index into the netlist's names; kNoName when unnamed).
  static constexpr uint32_t kNoName = 0xFFFFFFFF;
  uint32_t get_name_index() const { return m_name; }
  CDB_NAME_TEXT get_name() const;
  // The stored pieces of the name (cdb_name_text.h): no copy, views as long as the netlist lives.
  CDB_NAME_PIECES get_name_pieces() const;
  void append_name_to(std::string& out) const { get_name_pieces().append_to(out); }
  void set_name(std::string_view name);
  unsigned get_instance_name_id() const { return m_name; }
  // Points the term at another entry of the netlist's name table (name-id remapping).
  void set_instance_name_id(unsigned id) { m_name = id; }
  // A name of the name space that stands for the term (observable terms get one); null when none.
  // The term's own name above is kept beside it.
  HDB_INSTANCE_NAME* get_instance_name() const;
  unsigned get_hdb_name_id() const { return m_hdb_name; }
  void set_instance_name(HDB_INSTANCE_NAME* name);

  // Usage-as of the output.
  bool is_used_as(DB_OUTPUT_PORT_TYPE port) const;
  void set_usage(DB_OUTPUT_PORT_TYPE port);
  DB_OUTPUT_PORT_TYPE get_any_usage_as() const;
  // Every usage of the output, in the order they were set.
  std::vector<DB_OUTPUT_PORT_TYPE> get_usages() const;

  // Makes this output the source of `sink`, last on its fan-out list (CDB_ATOM_NETLIST::connect;
  // cdb_atom_services.cpp). Both must be of one netlist hierarchy.
  void insert_fanout(CDB_ATOM_ITERM* sink);

  // The raw fan-out list: the input terms this output drives, in connection order.
  CDB_ATOM_ITERM* begin_raw_iterm_fanout() const { return first(); }
  CDB_ATOM_ITERM* end_raw_iterm_fanout() const { return nullptr; }
  unsigned fanout_count() const { return m_fanout_count; }

  // Fan-out in a traversal mode (see CDB_ATOM_FANOUT_ITERATOR).
  CDB_ATOM_FANOUT_ITERATOR<0> begin_iterm_fanout(CDB_TRAVERSE mode, bool include_virtual = false);
  CDB_ATOM_FANOUT_ITERATOR<0> end_iterm_fanout();
  CDB_ATOM_FANOUT_ITERATOR<1> begin_iterm_fanout(CDB_TRAVERSE mode, bool include_virtual = false) const;
  CDB_ATOM_FANOUT_ITERATOR<1> end_iterm_fanout() const;
  CDB_ATOM_ITERM* get_first_fanout(CDB_TRAVERSE mode = CDB_TRAVERSE::FLATTEN) const;
  bool has_fanout(CDB_TRAVERSE mode = CDB_TRAVERSE::FLATTEN) const { return get_first_fanout(mode) != nullptr; }
  bool has_fanout_exactly(int n, CDB_TRAVERSE mode = CDB_TRAVERSE::FLATTEN) const;
  bool has_fanout_greater_than(int n, CDB_TRAVERSE mode = CDB_TRAVERSE::FLATTEN) const;
  unsigned count_flatten_fanouts() const;
  // The one input term fed; an internal error when there is not exactly one.
  CDB_ATOM_ITERM* get_only_fanout_or_die(CDB_TRAVERSE mode = CDB_TRAVERSE::FLATTEN) const;
  bool is_empty_slot() const { return m_port == CDB_ATOM_ITERM::kEmptyPort; }

 private:
  friend class CDB_ATOM_NODE;
  friend class CDB_ATOM_NETLIST;
  friend class CDB_ATOM_ITERM;
  friend unsigned platform::cdb_oterm_slot(const CDB_ATOM_OTERM* term);
  enum : uint8_t { kRegistered = 1, kInverted = 2, kHasUsage = 4 };
  void set_bit(uint8_t bit, bool on) { m_bits = on ? (m_bits | bit) : (m_bits & ~bit); }
  CDB_ATOM_ITERM* first() const { return platform::cdb_term_at<CDB_ATOM_ITERM>(this, m_first); }
  CDB_ATOM_ITERM* last() const { return platform::cdb_term_at<CDB_ATOM_ITERM>(this, m_last); }

  // References (cdb_term_window.h; 0: none): the ends of the raw fan-out list.
  uint32_t m_first = 0;
  uint32_t m_last = 0;
  uint32_t m_fanout_count = 0;
  uint32_t m_flags = 0;
  uint32_t m_name = kNoName;
  uint32_t m_hdb_name = 0;  // id in the name space, 0: none
  uint16_t m_port = CDB_ATOM_ITERM::kEmptyPort;
  uint16_t m_literal = 0;
  uint16_t m_slot = 0;          // the output slot
  uint8_t m_object_units = 0;   // the atom object's size in 8-byte units; 0: added later (no block)
  uint8_t m_bits = 0;
};
static_assert(sizeof(CDB_ATOM_OTERM) == 32 && alignof(CDB_ATOM_OTERM) == 4, "output terms stay compact");

// The raw fan-out list of an output term as a range, in connection order:
//   for (CDB_ATOM_ITERM* sink : CDB_OTERM_DEST_ITER_OF(oterm)) ...
// The next position is read before a step, so the loop body must not disconnect the current sink
// (collect first, then edit). A null term gives an empty range.
class CDB_OTERM_DEST_ITER_OF {
 public:
  class iterator {
   public:
    explicit iterator(CDB_ATOM_ITERM* at) : m_at(at) {}
    CDB_ATOM_ITERM* operator*() const { return m_at; }
    iterator& operator++() {
      m_at = m_at->get_next_fanout(CDB_TRAVERSE::RAW);
      return *this;
    }
    bool operator==(const iterator& other) const { return m_at == other.m_at; }

   private:
    CDB_ATOM_ITERM* m_at;
  };
  explicit CDB_OTERM_DEST_ITER_OF(const CDB_ATOM_OTERM* oterm)
      : m_first(oterm != nullptr ? oterm->begin_raw_iterm_fanout() : nullptr) {}
  iterator begin() const { return iterator(m_first); }
  iterator end() const { return iterator(nullptr); }

 private:
  CDB_ATOM_ITERM* m_first;
};

// Whether the output feeds anything in `mode`.
bool cdb_is_connected(const CDB_ATOM_OTERM* oterm, CDB_TRAVERSE mode);
// False for a null term, else the term's is_connected(wide).
inline bool cdb_iterm_is_connected(const CDB_ATOM_ITERM* iterm, bool wide) {
  return iterm != nullptr && iterm->is_connected(wide);
}
// Notices a walk that comes back to where it has been: walks over boundary terms follow what a file
// holds, and a child passing its input to its output, fed back outside, is a loop with no atom in
// it. Each step is told the term it reached; a mark moved at doubling distances finds any loop
// within twice its length, without memory. Terms told are never null.
class CDB_LOOP_CHECK {
 public:
  bool closes(const void* at) {
    if (at == m_mark) return true;
    if (++m_steps == m_reach) {
      m_mark = at;
      m_reach *= 2;
      m_steps = 0;
    }
    return false;
  }

 private:
  const void* m_mark = nullptr;
  size_t m_steps = 0;
  size_t m_reach = 1;
};

// The output term that continues this input on the other side of a blackbox boundary: for an input
// of a blackbox with a flattenable child, the matching input boundary port's output; for the input
// of an output boundary port, the blackbox's matching output. Null otherwise.
CDB_ATOM_OTERM* cdb_hier_get_equivalent_oterm(const CDB_ATOM_ITERM* iterm);
// The input term on the other side of a boundary for an output term (the reverse walk of sources):
// for the output of an input boundary port, the blackbox's matching input; for an output of a
// blackbox with a flattenable child, the matching output boundary port's input. Null otherwise.
CDB_ATOM_ITERM* cdb_hier_get_equivalent_iterm(const CDB_ATOM_OTERM* oterm);
// The output term that really drives an input across the hierarchy (the FLATTEN source: out of
// boundary terms to the driving atom); with `through_virtual`, also through virtual boundaries.
// Null for a null, unconnected or constant-tied input.
CDB_ATOM_OTERM* cdb_hier_get_source_oterm(const CDB_ATOM_ITERM* iterm, bool through_virtual);

class CDB_ATOM_NODE {
 public:
  CDB_ATOM_NODE(const CDB_ATOM_NODE&) = delete;
  CDB_ATOM_NODE& operator=(const CDB_ATOM_NODE&) = delete;

  unsigned get_id() const { return m_id; }
  CDB_ATOM_NETLIST* get_parent_netlist() const { return m_netlist; }
  CDB_NAME_TEXT get_name() const;
  // The stored pieces of the name (cdb_name_text.h): no copy, views as long as the netlist lives.
  CDB_NAME_PIECES get_name_pieces() const;
  void append_name_to(std::string& out) const { get_name_pieces().append_to(out); }
  uint32_t get_name_index() const { return m_name; }
  // Renames the atom (also in the name tree when its netlist is named in a name space).
  void set_name(std::string_view name);
  // The atom's hierarchy path text: the names of the enclosing blackboxes and its own, "|"-separated.
  std::string get_string_hpath() const;

  // The atom's instance name in the name space its netlist is named in (cdb_instance_names.h); null
  // (id 0) when no name space names the netlist, or when the tree refused the atom's text.
  HDB_INSTANCE_NAME* get_instance_name() const;
  unsigned get_instance_name_id() const;
  // Gives the atom a name of its name space (the atom's text stays); null takes its name away.
  void set_instance_name(HDB_INSTANCE_NAME* name);
  // True when the atom has an instance name that no other atom of its netlist hierarchy has.
  bool is_instance_name_unique() const;
  // Places the atom in the name tree (cdb_instance_names.h). Null: the atom sits where its instance
  // name is, below its netlist's part of the tree (the name space's root, or its blackbox's name);
  // its text becomes that name's path from there, so a lookup by path, a rename from the text and a
  // snapshot read back give the same name. Otherwise the atom's name moves below `hierarchy`,
  // keeping its leaf. An atom without an instance name keeps its text (null) or takes the leaf of
  // its text (a hierarchy). An internal error when the name would lie outside the netlist's part of
  // the tree, or when a hierarchy is given for an atom no name space names.
  void set_hierarchy(HDB_INSTANCE_NAME* hierarchy);

  CDB_ATOM_TYPE get_atom_type() const { return static_cast<CDB_ATOM_TYPE>(m_type); }
  CDB_ATOM_BASIC_TYPE get_basic_type() const { return cdb_get_atom_basic_type(get_atom_type()); }
  CVE_DODIWYG_TYPE get_wysiwyg_type() const { return static_cast<CVE_DODIWYG_TYPE>(m_wysiwyg); }
  void set_wysiwyg_type(CVE_DODIWYG_TYPE type) { m_wysiwyg = static_cast<uint16_t>(type); }
  bool has_kind(CDB_ATOM_KIND kind) const { return cdb_atom_type_has_kind(get_atom_type(), kind); }

  // Kind predicates from the atom-type table.
  bool is_box() const { return has_kind(CDB_KIND_BOX); }
  bool is_boundary_port() const { return has_kind(CDB_KIND_BOUNDARY_PORT); }
  bool is_dynamic() const { return has_kind(CDB_KIND_DYNAMIC); }
  bool is_pin() const { return has_kind(CDB_KIND_PIN); }
  bool is_input() const { return has_kind(CDB_KIND_INPUT); }
  bool is_output() const { return has_kind(CDB_KIND_OUTPUT); }
  bool is_bidir() const { return has_kind(CDB_KIND_BIDIR); }
  bool is_ff() const { return has_kind(CDB_KIND_FF); }
  bool is_lcell() const { return has_kind(CDB_KIND_LCELL); }
  bool is_lcell_comb() const { return has_kind(CDB_KIND_LCELL_COMB); }
  bool is_ram() const { return has_kind(CDB_KIND_RAM); }
  bool is_lutram() const { return has_kind(CDB_KIND_LUTRAM); }
  bool is_mac() const { return has_kind(CDB_KIND_MAC); }
  bool is_fp_mac() const { return has_kind(CDB_KIND_FP_MAC); }
  bool is_modal() const { return has_kind(CDB_KIND_MODAL); }
  bool is_pll() const { return has_kind(CDB_KIND_PLL); }
  bool is_clkbuf() const { return has_kind(CDB_KIND_CLKBUF); }
  bool is_io_pad() const { return has_kind(CDB_KIND_IO_PAD); }
  bool is_io_ibuf() const { return has_kind(CDB_KIND_IO_IBUF); }
  bool is_io_obuf() const { return has_kind(CDB_KIND_IO_OBUF); }
  bool is_pseudo_diff_out() const { return has_kind(CDB_KIND_PSEUDO_DIFF_OUT); }
  bool is_delay_chain() const { return has_kind(CDB_KIND_DELAY_CHAIN); }
  bool is_ddio_in() const { return has_kind(CDB_KIND_DDIO_IN); }
  bool is_ddio_out() const { return has_kind(CDB_KIND_DDIO_OUT); }
  bool is_ddio_oe() const { return has_kind(CDB_KIND_DDIO_OE); }
  bool is_xcvr_rx_pma() const { return has_kind(CDB_KIND_XCVR_RX_PMA); }
  bool is_xcvr_tx_pma() const { return has_kind(CDB_KIND_XCVR_TX_PMA); }
  // True when all of the atom's parameters are dynamic: its type is the one a dynamic primitive
  // brought with it, so its settings are named enum parameters (CDB_ATOM_DYNAMIC).
  bool is_pure_dynamic() const;

  // The class of an atom follows from its kind when it is made, so the casts test the kind.
  inline CDB_ATOM_BLACKBOX* cast_to_blackbox();
  inline const CDB_ATOM_BLACKBOX* cast_to_blackbox() const;
  inline CDB_ATOM_BOUNDARY_PORT* cast_to_boundary_port();
  inline const CDB_ATOM_BOUNDARY_PORT* cast_to_boundary_port() const;
  inline CDB_ATOM_DYNAMIC* cast_to_dynamic();
  inline const CDB_ATOM_DYNAMIC* cast_to_dynamic() const;

  // Calls exactly one visit operation of the visitor, the one for this atom's class.
  virtual void accept(CDB_ATOM_VISITOR& visitor);

  // Terminals. Slots may be empty; the lookups return null for an absent term.
  unsigned iterm_slot_count() const {
    return (m_state & kStateAddedIterms) ? m_iterm_count + added_iterm_count() : m_iterm_count;
  }
  // Input slots made with the atom; those added later by create_iterm follow them.
  unsigned base_iterm_slot_count() const { return m_iterm_count; }
  unsigned oterm_slot_count() const;
  // Output slots made with the atom; those added later by create_oterm follow them.
  unsigned base_oterm_slot_count() const { return m_oterm_count; }
  CDB_ATOM_ITERM* iterm_slot(unsigned slot) {
    return slot < m_iterm_count || !(m_state & kStateAddedIterms) ? iterm_array() + slot : added_iterm(slot);
  }
  const CDB_ATOM_ITERM* iterm_slot(unsigned slot) const { return const_cast<CDB_ATOM_NODE*>(this)->iterm_slot(slot); }
  CDB_ATOM_OTERM* oterm_slot(unsigned slot);
  const CDB_ATOM_OTERM* oterm_slot(unsigned slot) const { return const_cast<CDB_ATOM_NODE*>(this)->oterm_slot(slot); }
  CDB_ATOM_ITERM* get_input_term_by_type(DB_INPUT_PORT_TYPE port, unsigned short index = 0) const;
  CDB_ATOM_OTERM* get_output_term_by_type(DB_OUTPUT_PORT_TYPE port, unsigned short index = 0) const;
  // The output term whose name stands for the atom: the first existing output term, or null.
  virtual CDB_ATOM_OTERM* get_preferred_oterm() const;
  bool implements(DB_OUTPUT_PORT_TYPE port) const { return get_output_term_by_type(port, 0) != nullptr; }
  bool implements(DB_INPUT_PORT_TYPE port) const { return get_input_term_by_type(port, 0) != nullptr; }
  // The term of (port, index), made (as create_iterm / create_oterm make terms) when the atom has
  // none: how a factory-made atom gets its terms one by one.
  CDB_ATOM_ITERM* set_input_term_by_type(DB_INPUT_PORT_TYPE port, unsigned short index = 0);
  CDB_ATOM_OTERM* set_output_term_by_type(DB_OUTPUT_PORT_TYPE port, unsigned short index = 0);
  // Adds an input term after creation, in the slot after the last one. It is found, walked and
  // saved like the others; a snapshot loads it back into the atom's block.
  CDB_ATOM_ITERM* create_iterm(DB_INPUT_PORT_TYPE port, unsigned short index);
  // Adds an output term after creation (kept in the atom's extension).
  CDB_ATOM_OTERM* create_oterm(DB_OUTPUT_PORT_TYPE port, unsigned short literal_index);
  // The two-step form of create_oterm (cdb_atom_services.cpp): the term is made in the netlist's
  // arena (`segment` is accounted nowhere else) with literal index 0 and is already the atom's; the
  // caller sets its literal index, then insert_unordered_fanout_term confirms it. False, with *result
  // null, for a port value outside the port table.
  bool create_new_oterm(MEM_SEGMENT* segment, CDB_ATOM_OTERM** result, DB_OUTPUT_PORT_TYPE port);
  void insert_unordered_fanout_term(CDB_ATOM_OTERM* oterm);

  // Per input port type, from the port catalogue (platform/catalog/db_port_defaults.def): whether the
  // port is active high, and whether an open input of it ties to VCC or to GND.
  bool is_port_active_high(DB_INPUT_PORT_TYPE port) const;
  bool is_port_default_vcc(DB_INPUT_PORT_TYPE port) const;
  bool is_port_default_gnd(DB_INPUT_PORT_TYPE port) const;

  // The location assignments that apply to the atom's instance name (platform/design/
  // khd_atom_locations.cpp, above the name hierarchy); the vector is emptied first.
  void get_all_location_opt(std::vector<HDB_LOCATION_OPTION*>* options) const;

  // Flag bits 0..55.
  bool test_bit(CDB_ATOM_BITS_ENUM bit) const;
  void set_bit(CDB_ATOM_BITS_ENUM bit, bool on = true);
  uint64_t get_bits() const { return m_bits; }
  void set_bits(uint64_t bits) { m_bits = bits; }
  bool bit_is_legal(CDB_ATOM_BITS_ENUM bit) const;

  // Flag byte: bit 0 WYSIWYG atom, bit 1 user logic cell, bit 2 inserted by a user.
  uint8_t get_flag_byte() const { return m_flag_byte; }
  void set_flag_byte(uint8_t flags) { m_flag_byte = flags; }
  bool is_wysiwyg() const { return m_flag_byte & 1; }
  bool is_user_lcell() const { return m_flag_byte & 2; }
  bool is_user_inserted() const { return m_flag_byte & 4; }

  // Location: a device element kind and an index; unplaced atoms have kUnplaced.
  static constexpr uint32_t kUnplaced = 0xFFFFFFFF;
  CDB_DEV_ELEMENT get_location_element() const { return m_location_element; }
  unsigned get_location_index() const { return m_location_index; }
  void set_location(CDB_DEV_ELEMENT element, unsigned index);
  bool is_placed() const { return m_location_index != kUnplaced; }
  // Placer coordinates (-1 when unset).
  int get_placer_x() const;
  int get_placer_y() const;
  void set_placer_xy(int x, int y);

  bool is_virtual() const { return m_state & kStateVirtual; }
  // A virtual atom is left out of the walks (and so of the lookups by name) unless asked for.
  void set_virtual(bool on);
  // The power-up level, 0..7.
  int get_power_up_level() const { return (m_state >> 1) & 7; }
  void set_power_up_level(int level);
  bool is_modifiable() const;

  // Memory-initialization reconfiguration of a RAM or LUT-RAM atom (cdb_reconfig.h): takes the
  // atom's new contents from the file the change info names when it is the atom's own file; true
  // when the contents changed. The info tells how the file was used.
  bool reconfigure(CDB_RECONFIG_INFO& change_info);

  // The PLL parameter records of the atom (cdb_pll_parameters.h), kept in the id space's table like
  // the other rare data: null for an atom never given any (it reads cdb_default_pll_parameters()).
  // ensure_pll_parameters makes them from the defaults; writing needs the exclusive access of
  // making atoms. References stay valid until the atom is destroyed.
  const CDB_ATOM_PLL_PARAMETERS* get_pll_parameters() const;
  CDB_ATOM_PLL_PARAMETERS& ensure_pll_parameters();

  // A location the atom is held to that is no placement block of the die (a Zelo register site,
  // kept as its text; dev_zelo_constraint_util.h records it). Empty when none; independent of the
  // placed location. Kept in the id space's table; writing needs the exclusive access of making atoms.
  std::string_view get_location_constraint() const;
  void set_location_constraint(std::string_view text);
  // The 16-bit mirror of enumeration attribute 72: a WYSIWYG atom keeps the attribute's value also
  // as this number (set by the attribute's readers, as the subgraph import); 0 until set, and for an
  // atom that keeps none.
  bool keeps_setter_mirror() const { return is_wysiwyg(); }
  void set_setter_mirror(uint16_t value);
  uint16_t get_setter_mirror() const;

  // Typed attributes (see CGA_INTERFACE): null until ensure_attrs gives the atom a store, which it
  // keeps, empty or not, for as long as it lives (a saved file tells an empty store from none).
  platform::CGA_ATOM_ATTRS* get_attrs() const {
    return (m_state & kStateHasAttrs) ? const_cast<platform::CGA_ATOM_ATTRS*>(&m_attrs) : nullptr;
  }
  platform::CGA_ATOM_ATTRS& ensure_attrs() {
    m_state |= kStateHasAttrs;
    return m_attrs;
  }

 protected:
  friend class CDB_ATOM_NETLIST;
  friend class CDB_ATOM_ITERM;
  friend class CDB_ATOM_OTERM;
  CDB_ATOM_NODE(CDB_ATOM_NETLIST* netlist, CDB_ATOM_TYPE type, unsigned iterms, unsigned oterms);
  virtual ~CDB_ATOM_NODE();
  // Bytes of the concrete class, rounded to 8: the output-term array follows.
  virtual size_t object_size() const = 0;

  CDB_ATOM_ITERM* iterm_array() { return reinterpret_cast<CDB_ATOM_ITERM*>(this) - m_iterm_count; }
  CDB_ATOM_OTERM* oterm_array() {
    return reinterpret_cast<CDB_ATOM_OTERM*>(reinterpret_cast<char*>(this) + object_size());
  }
  // What few atoms have (cdb_atom_netlist.cpp) lives in a table of the id space by atom id: the
  // state bit tells whether the atom has an entry, so that the common atom never looks. Writing it
  // (as writing placer coordinates) changes a table of the whole id space, so it needs the same
  // exclusive access as making atoms; reads only look.
  platform::CDB_ATOM_EXTENSION& ensure_extension();
  platform::CDB_ATOM_EXTENSION* extension() const {
    return (m_state & kStateHasExtension) ? find_extension() : nullptr;
  }
  // Input terms added after creation: their number, and the one of a slot at or past the base ones.
  unsigned added_iterm_count() const;
  [[gnu::cold]] CDB_ATOM_ITERM* added_iterm(unsigned slot) const;

 private:
  [[gnu::cold]] platform::CDB_ATOM_EXTENSION* find_extension() const;

  CDB_ATOM_NETLIST* m_netlist;
  uint64_t m_bits = 0;
  platform::CGA_ATOM_ATTRS m_attrs;  // holds a LUT mask inside; more values go to the heap
  uint32_t m_id = 0;
  uint32_t m_name;
  uint32_t m_location_index = kUnplaced;
  uint16_t m_type;
  uint16_t m_wysiwyg = 0;
  uint16_t m_iterm_count;
  uint16_t m_oterm_count;
  int16_t m_location_element = 0;
  uint8_t m_flag_byte = 0;
  // bit 0: virtual; bits 1..3: power-up level; bit 4: input terms added later; bit 5: the atom has
  // an attribute store (m_attrs); bit 6: the atom has an extension in the id space's table; bit 7:
  // the atom has placer coordinates in the id space's table
  uint8_t m_state = 0;
  static constexpr uint8_t kStateVirtual = 1;
  static constexpr uint8_t kStateAddedIterms = 1 << 4;
  static constexpr uint8_t kStateHasAttrs = 1 << 5;
  static constexpr uint8_t kStateHasExtension = 1 << 6;
  static constexpr uint8_t kStateHasPlacerXy = 1 << 7;
};
static_assert(sizeof(CDB_ATOM_NODE) - sizeof(platform::CGA_ATOM_ATTRS) == 48, "the atom header stays small");
static_assert(sizeof(CDB_ATOM_NODE) == 64, "an atom with a LUT mask stays within one cache line");

// An atom of any ordinary type.
class CDB_ATOM_PLAIN final : public CDB_ATOM_NODE {
 private:
  friend class CDB_ATOM_NETLIST;
  using CDB_ATOM_NODE::CDB_ATOM_NODE;
  size_t object_size() const override { return (sizeof(CDB_ATOM_PLAIN) + 7) & ~size_t{7}; }
};

// A blackbox: an atom standing for a child netlist (or none). Its input terms feed the child's input
// boundary ports, its output terms are driven by the child's output boundary ports.
class CDB_ATOM_BLACKBOX final : public CDB_ATOM_NODE {
 public:
  CDB_ATOM_NETLIST* get_child_netlist() { return m_child; }
  const CDB_ATOM_NETLIST* get_child_netlist() const { return m_child; }
  void accept(CDB_ATOM_VISITOR& visitor) override;
  // The boundary port of the child that matches an input slot or an output slot (null when none).
  CDB_ATOM_BOUNDARY_PORT* get_input_boundary(unsigned iterm_slot) const;
  CDB_ATOM_BOUNDARY_PORT* get_output_boundary(unsigned oterm_slot) const;

 private:
  friend class CDB_ATOM_NETLIST;
  using CDB_ATOM_NODE::CDB_ATOM_NODE;
  size_t object_size() const override { return (sizeof(CDB_ATOM_BLACKBOX) + 7) & ~size_t{7}; }
  CDB_ATOM_NETLIST* m_child = nullptr;
  std::vector<CDB_ATOM_BOUNDARY_PORT*> m_input_boundaries;   // by input slot
  std::vector<CDB_ATOM_BOUNDARY_PORT*> m_output_boundaries;  // by output slot
};

// A port atom of a child netlist. An input boundary has one output term (the signal entering the
// child); an output boundary has one input term (the signal leaving it).
class CDB_ATOM_BOUNDARY_PORT final : public CDB_ATOM_NODE {
 public:
  CDB_BOUNDARY_DIRECTION get_direction() const { return m_direction; }
  CDB_ATOM_BLACKBOX* get_blackbox() const { return m_box; }
  unsigned get_box_slot() const { return m_box_slot; }
  void accept(CDB_ATOM_VISITOR& visitor) override;

 private:
  friend class CDB_ATOM_NETLIST;
  using CDB_ATOM_NODE::CDB_ATOM_NODE;
  size_t object_size() const override { return (sizeof(CDB_ATOM_BOUNDARY_PORT) + 7) & ~size_t{7}; }
  CDB_ATOM_BLACKBOX* m_box = nullptr;
  uint32_t m_box_slot = 0;
  CDB_BOUNDARY_DIRECTION m_direction = CDB_BOUNDARY_INPUT;
};

// Namespace tags of dynamic enum parameters: parameter names, and their value symbols.
struct CGA_PARAM_NAMESPACE {
  static constexpr const char* name() { return ksym_get_debug_string(KSYM_NAMESPACE_CGA_PARAM); }
};
struct CGA_ENUM_DATA_VALUE_NAMESPACE {
  static constexpr const char* name() { return ksym_get_debug_string(KSYM_NAMESPACE_CGA_ENUM_DATA_VALUE); }
};
using CGA_PARAM_SYMBOL = KSYM_SCOPED_SYMBOL<CGA_PARAM_NAMESPACE>;
using CGA_ENUM_VALUE_SYMBOL = KSYM_SCOPED_SYMBOL<CGA_ENUM_DATA_VALUE_NAMESPACE>;

// An atom whose parameters are addressed by symbol; its mode is a symbol too.
class CDB_ATOM_DYNAMIC final : public CDB_ATOM_NODE {
 public:
  void accept(CDB_ATOM_VISITOR& visitor) override;
  const std::string& get_mode() const { return m_mode; }
  void set_mode(const std::string& mode) { m_mode = mode; }
  // The mode as a symbol of the physical-implementation names; the null symbol without a mode.
  KSYM_SCOPED_SYMBOL<DEV_PHYS_IMPL_NAMESPACE> get_mode_sym() const;

  // Enum parameters: a value symbol per parameter name. Reading a parameter the atom does not hold
  // gives the null symbol; writing the null symbol removes the parameter.
  CGA_ENUM_VALUE_SYMBOL get_enum_parameter_value(CGA_PARAM_SYMBOL name) const;
  void set_enum_parameter_value(CGA_PARAM_SYMBOL name, CGA_ENUM_VALUE_SYMBOL value);
  // Every (name, value) in name-symbol order, for writers and copies.
  const std::vector<std::pair<CGA_PARAM_SYMBOL, CGA_ENUM_VALUE_SYMBOL>>& get_enum_parameters() const {
    return m_enum_params;
  }

 private:
  friend class CDB_ATOM_NETLIST;
  using CDB_ATOM_NODE::CDB_ATOM_NODE;
  size_t object_size() const override { return (sizeof(CDB_ATOM_DYNAMIC) + 7) & ~size_t{7}; }
  std::string m_mode;
  std::vector<std::pair<CGA_PARAM_SYMBOL, CGA_ENUM_VALUE_SYMBOL>> m_enum_params;  // ascending names
};

// Visitor over atoms: exactly one visit per atom, chosen by the atom's class.
class CDB_ATOM_VISITOR {
 public:
  CDB_ATOM_VISITOR() = default;
  virtual ~CDB_ATOM_VISITOR() = default;
  virtual void visit_atom_blackbox(CDB_ATOM_BLACKBOX* atom);
  virtual void visit_atom_boundary_port(CDB_ATOM_BOUNDARY_PORT* atom);
  virtual void visit_atom_dynamic(CDB_ATOM_DYNAMIC* atom);
  virtual void visit_atom_default(CDB_ATOM_NODE* atom) = 0;
};

inline CDB_ATOM_BLACKBOX* CDB_ATOM_NODE::cast_to_blackbox() {
  return is_box() ? static_cast<CDB_ATOM_BLACKBOX*>(this) : nullptr;
}
inline const CDB_ATOM_BLACKBOX* CDB_ATOM_NODE::cast_to_blackbox() const {
  return is_box() ? static_cast<const CDB_ATOM_BLACKBOX*>(this) : nullptr;
}
inline CDB_ATOM_BOUNDARY_PORT* CDB_ATOM_NODE::cast_to_boundary_port() {
  return is_boundary_port() ? static_cast<CDB_ATOM_BOUNDARY_PORT*>(this) : nullptr;
}
inline const CDB_ATOM_BOUNDARY_PORT* CDB_ATOM_NODE::cast_to_boundary_port() const {
  return is_boundary_port() ? static_cast<const CDB_ATOM_BOUNDARY_PORT*>(this) : nullptr;
}
inline CDB_ATOM_DYNAMIC* CDB_ATOM_NODE::cast_to_dynamic() {
  return is_dynamic() ? static_cast<CDB_ATOM_DYNAMIC*>(this) : nullptr;
}
inline const CDB_ATOM_DYNAMIC* CDB_ATOM_NODE::cast_to_dynamic() const {
  return is_dynamic() ? static_cast<const CDB_ATOM_DYNAMIC*>(this) : nullptr;
}

inline CDB_ATOM_NODE* CDB_ATOM_ITERM::get_my_node() const {
  if (m_distance == 0) [[unlikely]] return platform::cdb_added_iterm_owner(this);
  return reinterpret_cast<CDB_ATOM_NODE*>(const_cast<CDB_ATOM_ITERM*>(this) + m_distance);
}

// The output terms follow the atom object: back over the slots before this one and the object.
inline CDB_ATOM_NODE* CDB_ATOM_OTERM::get_my_node() const {
  if (m_object_units == 0) [[unlikely]] return platform::cdb_added_oterm_owner(this);
  return reinterpret_cast<CDB_ATOM_NODE*>(reinterpret_cast<char*>(const_cast<CDB_ATOM_OTERM*>(this) - m_slot) -
                                          size_t{m_object_units} * 8);
}
