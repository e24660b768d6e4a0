// CUT_ATOM_SAFE_SET: guarded writes of enum and int parameters.
#include "cut_atom_safe_set.h"

#include "cut_acf_assignment_util.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "platform/base/cfg_switches.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"

namespace {

// The text of the condition itself becomes the reported message, so rewording a checked expression
// also changes what is reported.
#define CUT_SAFE_SET_CHECK(cond) \
  if (!(cond)) MSG_INTERNAL_ERROR::report(#cond, "CUT", "cut_atom_safe_set", __LINE__)

const CGA_INTERFACE* interface_or_die() {
  const CGA_INTERFACE* cga_iface = cga_current_interface();
  CUT_SAFE_SET_CHECK(cga_iface);
  return cga_iface;
}

}  // namespace

// Reads before it writes: a parameter that cannot be read on this atom gives false, and nothing is
// written.
bool CUT_ATOM_SAFE_SET::safe_set_enum_data(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM id, int value, bool warn) {
  CDB_ATOM_NODE* node = atom;
  CUT_SAFE_SET_CHECK(node);
  const CGA_INTERFACE* cga = interface_or_die();
  int current = 0;
  if (!cga->get_enum_data(atom, id, &current)) return false;
  // Equality is tested before cannot_set, so an atom that may not be modified still accepts the
  // value it already holds, with success and no warning.
  if (current == value) return true;
  // A refused change is reported to the caller: the attribute keeps its old value.
  if (cannot_set(atom, warn)) return false;
  return cga->set_enum_data(atom, id, value);
}

bool CUT_ATOM_SAFE_SET::safe_set_int_data(CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM id, int value, bool warn) {
  CDB_ATOM_NODE* node = atom;
  CUT_SAFE_SET_CHECK(node);
  const CGA_INTERFACE* cga = interface_or_die();
  int current = 0;
  if (!cga->get_int_data(atom, id, &current)) return false;
  if (current == value) return true;
  if (cannot_set(atom, warn)) return false;
  return cga->set_int_data(atom, id, value);
}

// True means the write must be refused. The warn argument decides only whether a message is posted
// and never changes the answer.
bool CUT_ATOM_SAFE_SET::cannot_set(CDB_ATOM_NODE* node, bool warn) {
  CUT_SAFE_SET_CHECK(node);
  if (node->is_modifiable()) return false;
  // Both the caller's warn and the switch must be on before the message naming the atom's path is
  // posted.
  if (!warn || !cfg_is_on("atom_safe_set_always_print_warning", true)) return true;
  cut_post_and_delete_msg(make_WCUT_CUT_SAFE_SET_FOUND_OLD_DATA(node->get_string_hpath()), nullptr);
  return true;
}
