// Shared pieces of the logic-cell sources: the internal-error check and the term and port tests
// every query uses. Internal to the library.
#pragma once

#include <string>

#include "cut_lcell_util.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_lcell_view.h"

#define CUT_LC_CHECK(cond, text)                                                      \
  do {                                                                                \
    if (!(cond)) MSG_INTERNAL_ERROR::report(text, "CUT", "cut_lcell_util", __LINE__); \
  } while (0)
#define CUT_LC_ASSERT(cond) CUT_LC_CHECK(cond, #cond)

namespace platform::cut_lc {

inline constexpr const char* k_family_not_supported = "Family not supported in CUT_LCELL_UTIL";
inline constexpr CDB_TRAVERSE k_flat = CDB_TRAVERSE::FLATTEN;

// The family of the current device, else the family the attribute interface works for, else none: a
// netlist may be checked while no device is current (a family without parts).
DEV_FAMILY_ENUM current_family();

// Whether the output feeds anything in `mode`. The common case, a first sink that is an ordinary
// atom's input, is answered from the raw list; sinks that a mode may skip or look through (virtual
// inputs, blackbox inputs) go to the netlist's own walk.
inline bool has_fanout(const CDB_ATOM_OTERM* oterm, CDB_TRAVERSE mode = k_flat) {
  if (oterm == nullptr) return false;
  const CDB_ATOM_ITERM* first = oterm->begin_raw_iterm_fanout();
  if (first == nullptr) return false;
  if (!first->is_virtual() && !first->get_my_node()->is_box()) return true;
  return cdb_is_connected(oterm, mode);
}
inline bool connected(const CDB_ATOM_ITERM* iterm) {
  return iterm != nullptr && iterm->is_connected(false);
}
// Tied to a constant with no net driving it.
inline bool constant_tied(const CDB_ATOM_ITERM* iterm) {
  return iterm->is_constant() && iterm->get_source() == nullptr;
}
inline CDB_ATOM_ITERM* iterm_of(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  return atom->get_input_term_by_type(port, 0);
}
inline CDB_ATOM_OTERM* oterm_of(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  return atom->get_output_term_by_type(port, 0);
}
// The term serves as the port: its own port, or a usage recorded on it.
inline bool used_as(const CDB_ATOM_OTERM* oterm, DB_OUTPUT_PORT_TYPE port) {
  return oterm->get_port_type() == port || oterm->is_used_as(port);
}
inline bool used_as(const CDB_ATOM_ITERM* iterm, DB_INPUT_PORT_TYPE port) {
  return iterm->get_port_type() == port || iterm->is_used_as(port);
}
// A port exists on an atom when its primitive has it, or the atom has a term of it.
inline bool has_iport(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  return iterm_of(atom, port) != nullptr ||
         WYS_INFO::get_input_port_map_value(atom->get_wysiwyg_type(), port, 1) != nullptr;
}
inline bool has_oport(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  return oterm_of(atom, port) != nullptr ||
         WYS_INFO::get_output_port_map_value(atom->get_wysiwyg_type(), port, 1) != nullptr;
}
inline bool bit_defined_and_set(const CDB_ATOM_NODE* atom, CDB_ATOM_BITS_ENUM bit) {
  return atom->bit_is_legal(bit) && atom->test_bit(bit);
}
inline DB_INPUT_PORT_TYPE data_port(unsigned input) {
  return static_cast<DB_INPUT_PORT_TYPE>(static_cast<int>(DB_DATA_A) + static_cast<int>(input));
}
inline bool is_logic_module(const CDB_ATOM_NODE* atom) {
  return atom->has_kind(CDB_KIND_LOGIC_MODULE);
}
// Whether the utility can read the cell's masks: a logic cell of a primitive it knows. A netlist file
// may give a logic cell any primitive; the kind questions answer for such a cell as for a cell
// without a LUT (no mode, no chain, no wire, no inverter, no constant).
inline bool readable_cell(const CDB_ATOM_NODE* atom) {
  return static_cast<bool>(CDB_LCELL_COMB_VIEW(atom));
}
// The typed view of a logic cell for the members that change or compute its masks, once they know
// the cell is readable (readable_or_reported); any other atom is an internal error there.
inline CDB_LCELL_COMB_VIEW supported_view(const CDB_ATOM_NODE* atom) {
  CDB_LCELL_COMB_VIEW view(atom);
  CUT_LC_CHECK(view, k_family_not_supported);
  return view;
}
// The name of a port for messages, or its number where the port tables name none.
std::string port_text(DB_INPUT_PORT_TYPE port);
std::string port_text(DB_OUTPUT_PORT_TYPE port);
// Whether the utility can read the logic cell's masks. A logic cell of a primitive without a LUT (a
// netlist file may hold one) is reported with ECUT_ATOM_CONTENT_NOT_SUPPORTED, naming the atom and
// its primitive and saying what the query does `instead`: false.
bool readable_or_reported(const CDB_ATOM_NODE* atom, const char* instead);
// The atom's short hierarchy path: its instance name's, else its own path text.
std::string short_path(const CDB_ATOM_NODE* atom);

}  // namespace platform::cut_lc
