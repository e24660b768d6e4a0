// Small readings of terminals and ports that the register, logic-cell and RAM checks of every device
// generation share, so that "connected", "driven" and "used as" mean the same thing in all of them.
#pragma once

#include <string>

#include "atomkit/legality/cut_atom_legality_impl.h"
#include "platform/catalog/cdb_traverse.h"
#include "platform/catalog/db_port_types.h"
#include "platform/catalog/dsym_enum_text.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/netlist/cdb_atom_node.h"

namespace cut_legality {

// An input is connected when it has a source or is tied to a constant: a tie is a connection.
inline bool connected(const CDB_ATOM_ITERM* term) { return term != nullptr && term->is_connected(true); }

// Driven: connected to a real output, not to a constant.
inline bool driven(const CDB_ATOM_ITERM* term) {
  return term != nullptr && term->is_connected(false) && !term->is_constant();
}

inline bool used_as(const CDB_ATOM_ITERM* term, DB_INPUT_PORT_TYPE port) {
  return term != nullptr && (term->get_port_type() == port || term->is_used_as(port));
}
inline bool used_as(const CDB_ATOM_OTERM* term, DB_OUTPUT_PORT_TYPE port) {
  return term != nullptr && (term->get_port_type() == port || term->is_used_as(port));
}

// An output with fan-out in the hierarchy-following traversal.
inline bool has_fanout(const CDB_ATOM_OTERM* term) {
  return term != nullptr && cdb_is_connected(term, CDB_TRAVERSE::FLATTEN);
}

inline const CDB_ATOM_OTERM* source_of(const CDB_ATOM_ITERM* term) {
  return term != nullptr ? term->get_source(CDB_TRAVERSE::FLATTEN) : nullptr;
}
inline CDB_ATOM_NODE* source_atom_of(const CDB_ATOM_ITERM* term) {
  const CDB_ATOM_OTERM* source = source_of(term);
  return source != nullptr ? source->get_my_node() : nullptr;
}

// The primitive's name of a port, also when the atom has no terminal on it; the port kind's own
// name (or number) when the primitive does not list the port.
inline std::string port_name(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  const CVE_DODIWYG_PORT_MAP* entry = WYS_INFO::get_input_port_map_value(atom->get_wysiwyg_type(), port, 1);
  if (entry != nullptr && entry->name != nullptr) return entry->name;
  return dsym_enum_text(port);
}
inline std::string port_name(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  const CVE_DODIWYG_PORT_MAP* entry = WYS_INFO::get_output_port_map_value(atom->get_wysiwyg_type(), port, 1);
  if (entry != nullptr && entry->name != nullptr) return entry->name;
  return dsym_enum_text(port);
}

// Locates an error at the atom, hands it to the run's error poster and frees it.
inline void post_error(CUT_ATOM_LEGALITY_IMPL* impl, MSG_POST* msg, const CDB_ATOM_NODE* atom) {
  cdb_add_msg_location(msg, atom, false);
  impl->post_error_msg(msg);
  delete msg;
}

}  // namespace cut_legality
