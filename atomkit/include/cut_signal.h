// Signal identity of input terminals: CUT_SIGNAL (what one input sees), CUT_SIGNAL_PAIR (two signals
// compared together) and the free functions that compare two input terminals directly.
#pragma once

// Overview
//   A CUT_SIGNAL is a 24-byte value read once from an input terminal: the driving output term, the
//   input's inversion, whether it is connected (to a source or a constant), its pad-to-core delay
//   chain and its global type. Read from the fields, a signal is in one of four states:
//       disconnected   connected clear, no source
//       VCC / GND      connected, no source; inverted set means GND
//       driven         connected, with a source; inversion, delay chain and global type describe the path
//   Two signals are equal when every field agrees, except that a global type of 0 matches any other.
//   get_difference() says which fields differ (a CUT_SIGNAL_DIFFERENCE mask, 0 exactly when equal);
//   matches() accepts what is_equal_to() accepts and hands back the signal with the more specific
//   global type.
//
//       CUT_SIGNAL a(ram->get_input_term_by_type(DB_CLOCK0));
//       CUT_SIGNAL b(other, DB_CLOCK0, 0, CUT_SIGNAL_DISCONNECT_AS_DEFAULT);
//       if (a.matches(b, &merged)) ...
//
// Invariants
//   - a signal owns nothing and never allocates; it keeps the source pointer it read and goes stale
//     when the netlist is edited;
//   - a signal without a source has no delay chain (index -1) and global type 0.
//
// Port polarity: the constructor from an atom port and cut_are_iterms_identical ask the three
// per-port questions below (active high, tied to VCC or to GND when left open). They are answered
// from one table of control ports; every other port is active high and has no default tie.

#include <cstdint>

#include "platform/catalog/cdb_netlist_enums.h"
#include "platform/netlist/cdb_atom_node.h"

// Which fields of two signals differ; the values combine.
enum CUT_SIGNAL_DIFFERENCE : unsigned {
  CUT_SIGNAL_DIFFERENCE_NONE = 0,
  CUT_SIGNAL_DIFFERENCE_CONNECTION = 0x02,   // one connected, the other not
  CUT_SIGNAL_DIFFERENCE_SOURCE = 0x04,       // different source terms (null included)
  CUT_SIGNAL_DIFFERENCE_INVERSION = 0x08,    // different inversion flags
  CUT_SIGNAL_DIFFERENCE_GLOBAL_TYPE = 0x10,  // both global types non-zero and different
  CUT_SIGNAL_DIFFERENCE_DELAY_CHAIN = 0x20,  // different delay-chain flags or indexes
};

// How the port constructor reads a port that is absent or unconnected.
enum CUT_SIGNAL_DISCONNECT_INTERPRET : int {
  CUT_SIGNAL_DISCONNECT_AS_DISCONNECTED = 0,  // a disconnected signal
  CUT_SIGNAL_DISCONNECT_AS_DEFAULT = 1,       // the port's default tie (VCC first), else disconnected
  CUT_SIGNAL_DISCONNECT_AS_INACTIVE = 2,      // GND for an active-high port, VCC for an active-low one
  CUT_SIGNAL_DISCONNECT_AS_ACTIVE = 3,        // VCC for an active-high port, GND for an active-low one
};

class CUT_SIGNAL {
 public:
  CUT_SIGNAL() = default;
  // The signal the terminal sees; a null terminal gives a disconnected signal.
  explicit CUT_SIGNAL(const CDB_ATOM_ITERM* iterm) { initialize_from_iterm(iterm); }
  // The signal at one port bit of an atom; `interpret` is consulted only when the port is absent or
  // unconnected. A null atom is an internal error.
  CUT_SIGNAL(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short index,
             CUT_SIGNAL_DISCONNECT_INTERPRET interpret);
  CUT_SIGNAL(const CUT_SIGNAL&) = default;
  CUT_SIGNAL& operator=(const CUT_SIGNAL&) = default;
  ~CUT_SIGNAL() = default;

  const CDB_ATOM_OTERM* get_source_oterm() const { return m_source_oterm; }
  CDB_ATOM_OTERM* get_source_oterm() { return m_source_oterm; }
  bool is_connected() const { return m_connected; }
  bool is_inverted() const { return m_inverted; }
  bool is_use_delay_chain() const { return m_use_delay_chain; }
  int get_delay_chain_index() const { return m_delay_chain_index; }
  CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM get_global_type() const { return m_global_type; }

  bool is_vcc() const { return m_source_oterm == nullptr && m_connected && !m_inverted; }
  bool is_gnd() const { return m_source_oterm == nullptr && m_connected && m_inverted; }
  bool is_vcc_or_gnd() const { return m_source_oterm == nullptr && m_connected; }

  CUT_SIGNAL_DIFFERENCE get_difference(const CUT_SIGNAL& other) const;
  bool is_equal_to(const CUT_SIGNAL& other) const;
  // True when the signals are equal; then `merged` (may be null) receives this signal with the
  // non-zero global type of the two. `merged` is untouched on false.
  bool matches(const CUT_SIGNAL& other, CUT_SIGNAL* merged) const;

 private:
  void initialize_from_iterm(const CDB_ATOM_ITERM* iterm);
  void initialize_to_vcc_or_gnd(bool vcc);
  void initialize_to_disconnected();

  CDB_ATOM_OTERM* m_source_oterm = nullptr;
  bool m_inverted : 1 = false;
  bool m_connected : 1 = false;
  bool m_use_delay_chain : 1 = false;
  int32_t m_delay_chain_index = -1;
  CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM m_global_type = CDB_ATOM_ITERM_GLOBAL_TYPE_NONE;
};
static_assert(sizeof(CUT_SIGNAL) <= 24, "a signal stays a small value");

class CUT_SIGNAL_PAIR {
 public:
  CUT_SIGNAL_PAIR() = default;
  CUT_SIGNAL_PAIR(const CUT_SIGNAL& first, const CUT_SIGNAL& second) : m_first(first), m_second(second) {}
  CUT_SIGNAL_PAIR(const CDB_ATOM_ITERM* first, const CDB_ATOM_ITERM* second)
      : m_first(first), m_second(second) {}
  CUT_SIGNAL_PAIR(const CUT_SIGNAL_PAIR&) = default;
  CUT_SIGNAL_PAIR& operator=(const CUT_SIGNAL_PAIR&) = default;
  ~CUT_SIGNAL_PAIR() = default;

  const CUT_SIGNAL& first() const { return m_first; }
  CUT_SIGNAL& first() { return m_first; }
  const CUT_SIGNAL& second() const { return m_second; }
  CUT_SIGNAL& second() { return m_second; }

  // Both halves match; `merged` (may be null) receives both merged signals, untouched on false.
  bool matches(const CUT_SIGNAL_PAIR& other, CUT_SIGNAL_PAIR* merged) const;

 private:
  CUT_SIGNAL m_first;
  CUT_SIGNAL m_second;
};

// Whether two input terminals (either may be null) see the same signal with the same effective
// polarity: the inversion of each is weighed against its own port's polarity.
bool cut_are_iterms_identical(const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b);
// CUT_SIGNAL(a).is_equal_to(CUT_SIGNAL(b)).
bool cut_are_signal_sources_equal(const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b);
// CUT_SIGNAL(a).get_difference(CUT_SIGNAL(b)).
CUT_SIGNAL_DIFFERENCE cut_get_signal_difference(const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b);

namespace platform {

// Per-port answers of an atom: whether asserting the port means driving it high, and which constant
// the port takes when it is left open. A null atom answers for the port alone.
bool cut_port_is_active_high(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
bool cut_port_ties_to_vcc_by_default(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
bool cut_port_ties_to_gnd_by_default(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);

}  // namespace platform
