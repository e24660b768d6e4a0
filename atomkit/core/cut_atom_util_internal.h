// Shared pieces of the CUT_ATOM_UTIL sources: the internal-error check and the term tests every
// walk uses. Internal to the library.
#pragma once

#include "cut_atom_util.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"

#define CUT_AU_CHECK(cond)                                                            \
  do {                                                                                \
    if (!(cond)) MSG_INTERNAL_ERROR::report(#cond, "CUT", "cut_atom_util", __LINE__); \
  } while (0)
#define CUT_AU_CHECK_TEXT(cond, text)                                                \
  do {                                                                               \
    if (!(cond)) MSG_INTERNAL_ERROR::report(text, "CUT", "cut_atom_util", __LINE__); \
  } while (0)

namespace platform::cut_au {

inline DB_INPUT_PORT_TYPE any_input() {
  return static_cast<DB_INPUT_PORT_TYPE>(dsym_get_max_enum<DB_INPUT_PORT_TYPE>());
}
inline DB_OUTPUT_PORT_TYPE any_output() {
  return static_cast<DB_OUTPUT_PORT_TYPE>(dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>());
}
inline bool is_any(DB_INPUT_PORT_TYPE port) {
  return static_cast<unsigned>(port) == dsym_get_max_enum<DB_INPUT_PORT_TYPE>();
}
inline bool is_any(DB_OUTPUT_PORT_TYPE port) {
  return static_cast<unsigned>(port) == dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>();
}

// Connected in the sense of the walks: the wide form only in RAW mode.
inline bool iterm_connected(const CDB_ATOM_ITERM* iterm, CDB_TRAVERSE mode) {
  return iterm->is_connected(mode == CDB_TRAVERSE::RAW);
}
// Tied to a constant with no net driving it.
inline bool is_constant_tied(const CDB_ATOM_ITERM* iterm) {
  return iterm->is_constant() && iterm->get_source() == nullptr;
}
// Non-null, connected and not constant-tied.
inline bool iterm_usable(const CDB_ATOM_ITERM* iterm, CDB_TRAVERSE mode) {
  return iterm != nullptr && iterm_connected(iterm, mode) && !is_constant_tied(iterm);
}
inline bool accepts(CUT_ATOM_FILTER filter, const CDB_ATOM_NODE* atom) {
  return filter == nullptr || filter(atom);
}
inline bool is_delay_chain(const CDB_ATOM_NODE* atom) {
  return atom->has_kind(CDB_KIND_DELAY_CHAIN);
}

}  // namespace platform::cut_au
