// The internal-error checks of the CUT_UTIL sources. Internal to the library.
#pragma once

#include "platform/messages/msg_internal_error.h"

#define CUT_UTIL_CHECK(cond)                                                     \
  do {                                                                           \
    if (!(cond)) MSG_INTERNAL_ERROR::report(#cond, "CUT", "cut_util", __LINE__); \
  } while (0)
#define CUT_UTIL_CHECK_TEXT(cond, text)                                         \
  do {                                                                          \
    if (!(cond)) MSG_INTERNAL_ERROR::report(text, "CUT", "cut_util", __LINE__); \
  } while (0)

#include "cut_acf_assignment_util.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_atom_netlist.h"

namespace platform {
// The current compile's name space; null without a current name manager or compile.
inline HDB_NAMESPACE* cut_current_namespace() {
  HDB_NAME_MGR* mgr = hdb_get_current_name_mgr();
  return mgr != nullptr ? mgr->get_cap_inst() : nullptr;
}
// The name space the atoms of a netlist are named in: the netlist's own, else the current compile's.
inline HDB_NAMESPACE* cut_namespace_of(const CDB_ATOM_NETLIST* netlist) {
  if (netlist != nullptr && netlist->get_namespace() != nullptr) return netlist->get_namespace();
  return cut_current_namespace();
}
// The instance name of an atom, or of an output term (its own name beside its atom), or null.
inline HDB_INSTANCE_NAME* cut_find_atom_iname(const CDB_ATOM_NODE* atom) {
  // An atom of a netlist that a name space names carries its instance name.
  if (atom->get_parent_netlist()->get_namespace() != nullptr) return atom->get_instance_name();
  HDB_NAMESPACE* ns = cut_namespace_of(atom->get_parent_netlist());
  if (ns == nullptr || atom->get_name().empty()) return nullptr;
  return ns->find_name(atom->get_string_hpath());
}
// The tree name of an output term's path text (cut_get_oterm_hpath) in `ns`, or null. An empty path
// (an unnamed term of an atom a netlist file named with the empty text) names nothing, where
// find_name would answer the root.
inline HDB_INSTANCE_NAME* cut_find_oterm_path_name(const HDB_NAMESPACE* ns, const CDB_ATOM_OTERM* oterm) {
  if (ns == nullptr) return nullptr;
  const std::string path = cut_get_oterm_hpath(oterm);
  return path.empty() ? nullptr : ns->find_name(path);
}
// An atom's instance name in `ns`: its own when `ns` names its netlist, else the name of its path.
inline HDB_INSTANCE_NAME* cut_atom_iname_in(const HDB_NAMESPACE* ns, const CDB_ATOM_NODE* atom) {
  if (ns == nullptr) return nullptr;
  if (atom->get_parent_netlist()->get_namespace() == ns) return atom->get_instance_name();
  return atom->get_name().empty() ? nullptr : ns->find_name(atom->get_string_hpath());
}
}  // namespace platform

namespace platform {
// Whether a term serves as a port: its own port, or one of its usages.
inline bool cut_serves_as(const CDB_ATOM_ITERM* iterm, DB_INPUT_PORT_TYPE port) {
  return iterm->get_port_type() == port || iterm->is_used_as(port);
}
inline bool cut_serves_as(const CDB_ATOM_OTERM* oterm, DB_OUTPUT_PORT_TYPE port) {
  return oterm->get_port_type() == port || oterm->is_used_as(port);
}
}  // namespace platform
