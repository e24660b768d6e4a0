// CUT_SIGNAL and CUT_SIGNAL_PAIR: reading the signal an input terminal sees, comparing and merging
// signals, with the per-port polarity and default ties of the port catalogue.
#include "cut_signal.h"

#include <algorithm>
#include <array>

#include "platform/catalog/db_port_defaults.h"
#include "platform/messages/msg_internal_error.h"

namespace {

constexpr const char* kModule = "CUT";
constexpr const char* kSource = "cut_signal";

[[noreturn]] void signal_internal_error(const char* text, int line) {
  MSG_INTERNAL_ERROR::report(text, kModule, kSource, line);
}

// The delay-chain kind the library reads on input terminals.
constexpr int kInputDelayChain = DB_DELAY_CHAIN_PAD_TO_CORE;

// Connected in the wide sense: to a source or to a constant.
bool iterm_is_connected(const CDB_ATOM_ITERM* iterm) {
  return iterm != nullptr && iterm->is_connected(true);
}

bool iterm_port_is_active_high(const CDB_ATOM_ITERM* iterm) {
  return platform::cut_port_is_active_high(iterm->get_my_node(), iterm->get_port_type());
}

}  // namespace

namespace platform {

// The atom's port catalogue answers; without an atom, the port type's own defaults do.
bool cut_port_is_active_high(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  return atom != nullptr ? atom->is_port_active_high(port) : db_get_port_defaults(port).active_high;
}

bool cut_port_ties_to_vcc_by_default(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  return atom != nullptr ? atom->is_port_default_vcc(port) : db_get_port_defaults(port).open_tie == DB_PORT_OPEN_TIE::VCC;
}

bool cut_port_ties_to_gnd_by_default(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  return atom != nullptr ? atom->is_port_default_gnd(port) : db_get_port_defaults(port).open_tie == DB_PORT_OPEN_TIE::GND;
}

}  // namespace platform

void CUT_SIGNAL::initialize_to_disconnected() {
  m_source_oterm = nullptr;
  m_inverted = false;
  m_connected = false;
  m_use_delay_chain = false;
  m_delay_chain_index = -1;
  m_global_type = CDB_ATOM_ITERM_GLOBAL_TYPE_NONE;
}

void CUT_SIGNAL::initialize_to_vcc_or_gnd(bool vcc) {
  m_source_oterm = nullptr;
  m_inverted = !vcc;
  m_connected = true;
  m_use_delay_chain = false;
  m_delay_chain_index = -1;
  m_global_type = CDB_ATOM_ITERM_GLOBAL_TYPE_NONE;
}

void CUT_SIGNAL::initialize_from_iterm(const CDB_ATOM_ITERM* iterm) {
  if (!iterm_is_connected(iterm)) {
    initialize_to_disconnected();
    return;
  }
  if (iterm->is_constant() && iterm->get_source(CDB_TRAVERSE::LOCAL) == nullptr) {
    initialize_to_vcc_or_gnd(iterm->is_vcc());
    return;
  }
  m_connected = true;
  m_source_oterm = iterm->get_source(CDB_TRAVERSE::LOCAL);
  if (m_source_oterm == nullptr) signal_internal_error("m_source_oterm != 0", __LINE__);
  m_inverted = iterm->is_inverted();
  // One lookup: an index of -1 means the input uses no delay chain of that kind.
  m_delay_chain_index = iterm->get_delay_chain_index(kInputDelayChain);
  m_use_delay_chain = m_delay_chain_index >= 0;
  if (!m_use_delay_chain) m_delay_chain_index = -1;
  m_global_type = static_cast<CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM>(iterm->get_global_type());
}

CUT_SIGNAL::CUT_SIGNAL(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short index,
                       CUT_SIGNAL_DISCONNECT_INTERPRET interpret) {
  if (atom == nullptr) signal_internal_error("atom != 0", __LINE__);
  const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, index);
  initialize_from_iterm(iterm);
  if (m_connected || interpret == CUT_SIGNAL_DISCONNECT_AS_DISCONNECTED) return;
  switch (interpret) {
    case CUT_SIGNAL_DISCONNECT_AS_DEFAULT:
      if (platform::cut_port_ties_to_vcc_by_default(atom, port)) {
        initialize_to_vcc_or_gnd(true);
      } else if (platform::cut_port_ties_to_gnd_by_default(atom, port)) {
        initialize_to_vcc_or_gnd(false);
      }
      return;
    case CUT_SIGNAL_DISCONNECT_AS_INACTIVE:
      initialize_to_vcc_or_gnd(!platform::cut_port_is_active_high(atom, port));
      return;
    case CUT_SIGNAL_DISCONNECT_AS_ACTIVE:
      initialize_to_vcc_or_gnd(platform::cut_port_is_active_high(atom, port));
      return;
    default:
      signal_internal_error("Bad CUT_SIGNAL_DISCONNECT_INTERPRET enum", __LINE__);
  }
}

bool CUT_SIGNAL::is_equal_to(const CUT_SIGNAL& other) const {
  return m_connected == other.m_connected && m_source_oterm == other.m_source_oterm &&
         m_inverted == other.m_inverted && m_use_delay_chain == other.m_use_delay_chain &&
         m_delay_chain_index == other.m_delay_chain_index &&
         (m_global_type == other.m_global_type || m_global_type == CDB_ATOM_ITERM_GLOBAL_TYPE_NONE ||
          other.m_global_type == CDB_ATOM_ITERM_GLOBAL_TYPE_NONE);
}

CUT_SIGNAL_DIFFERENCE CUT_SIGNAL::get_difference(const CUT_SIGNAL& other) const {
  unsigned diff = CUT_SIGNAL_DIFFERENCE_NONE;
  if (m_connected != other.m_connected) diff |= CUT_SIGNAL_DIFFERENCE_CONNECTION;
  if (m_source_oterm != other.m_source_oterm) diff |= CUT_SIGNAL_DIFFERENCE_SOURCE;
  if (m_inverted != other.m_inverted) diff |= CUT_SIGNAL_DIFFERENCE_INVERSION;
  if (m_global_type != CDB_ATOM_ITERM_GLOBAL_TYPE_NONE &&
      other.m_global_type != CDB_ATOM_ITERM_GLOBAL_TYPE_NONE && m_global_type != other.m_global_type) {
    diff |= CUT_SIGNAL_DIFFERENCE_GLOBAL_TYPE;
  }
  if (m_use_delay_chain != other.m_use_delay_chain || m_delay_chain_index != other.m_delay_chain_index) {
    diff |= CUT_SIGNAL_DIFFERENCE_DELAY_CHAIN;
  }
  // The mask and the equality rule are two statements of one relation; a disagreement is a bug here.
  if ((diff == CUT_SIGNAL_DIFFERENCE_NONE) != is_equal_to(other)) {
    signal_internal_error("Bad CUT_SIGNAL::get_difference", __LINE__);
  }
  return static_cast<CUT_SIGNAL_DIFFERENCE>(diff);
}

bool CUT_SIGNAL::matches(const CUT_SIGNAL& other, CUT_SIGNAL* merged) const {
  if ((get_difference(other) & ~unsigned{CUT_SIGNAL_DIFFERENCE_GLOBAL_TYPE}) != 0) return false;
  CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM global_type;
  if (m_global_type == other.m_global_type || other.m_global_type == CDB_ATOM_ITERM_GLOBAL_TYPE_NONE) {
    global_type = m_global_type;
  } else if (m_global_type == CDB_ATOM_ITERM_GLOBAL_TYPE_NONE) {
    global_type = other.m_global_type;
  } else {
    return false;
  }
  if (merged != nullptr) {
    *merged = *this;
    merged->m_global_type = global_type;
  }
  return true;
}

bool CUT_SIGNAL_PAIR::matches(const CUT_SIGNAL_PAIR& other, CUT_SIGNAL_PAIR* merged) const {
  CUT_SIGNAL first;
  CUT_SIGNAL second;
  if (!m_first.matches(other.m_first, &first)) return false;
  if (!m_second.matches(other.m_second, &second)) return false;
  if (merged != nullptr) {
    merged->m_first = first;
    merged->m_second = second;
  }
  return true;
}

bool cut_are_iterms_identical(const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b) {
  const bool a_connected = iterm_is_connected(a);
  const bool b_connected = iterm_is_connected(b);
  if (a_connected != b_connected) return false;
  if (!a_connected) return true;
  // Effective polarity: an inverted input of an active-high port asserts on the same source level
  // as a plain input of an active-low port.
  const bool a_polarity = iterm_port_is_active_high(a) != a->is_inverted();
  const bool b_polarity = iterm_port_is_active_high(b) != b->is_inverted();
  if (a_polarity != b_polarity) return false;
  const CUT_SIGNAL sa(a), sb(b);
  const unsigned diff = sa.get_difference(sb);
  // The polarity test covers the terms' own inversions, so an inversion difference between two
  // driven signals is accepted. For two constants the inversion bit is the constant itself (VCC or
  // GND), which the polarity test never saw: it must agree.
  const unsigned tolerated = sa.is_vcc_or_gnd() ? 0u : unsigned{CUT_SIGNAL_DIFFERENCE_INVERSION};
  return (diff & ~tolerated) == 0;
}

bool cut_are_signal_sources_equal(const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b) {
  return CUT_SIGNAL(a).is_equal_to(CUT_SIGNAL(b));
}

CUT_SIGNAL_DIFFERENCE cut_get_signal_difference(const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b) {
  return CUT_SIGNAL(a).get_difference(CUT_SIGNAL(b));
}
