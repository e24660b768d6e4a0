// Atom services beyond the model's core: the two-step creation of output terms, the per-port defaults
// from the port catalogue, the mode symbol of dynamic atoms, and connecting and disconnecting terms
// from the terms themselves.
#include "platform/catalog/db_port_defaults.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"

bool CDB_ATOM_NODE::create_new_oterm(MEM_SEGMENT* /*segment*/, CDB_ATOM_OTERM** result, DB_OUTPUT_PORT_TYPE port) {
  KORVAN_ASSERT_MODULE(result != nullptr, "CDB");
  *result = nullptr;
  if (static_cast<int>(port) < 0 || static_cast<unsigned>(port) >= dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>()) return false;
  *result = create_oterm(port, 0);
  return *result != nullptr;
}

void CDB_ATOM_NODE::insert_unordered_fanout_term(CDB_ATOM_OTERM* oterm) {
  // create_new_oterm made the term the atom's already: only a term of another atom is a fault.
  KORVAN_ASSERT_MODULE_TEXT(oterm != nullptr && oterm->get_my_node() == this, "CDB", "oterm->get_my_node() == this");
}

bool CDB_ATOM_NODE::is_port_active_high(DB_INPUT_PORT_TYPE port) const {
  return db_get_port_defaults(port).active_high;
}

bool CDB_ATOM_NODE::is_port_default_vcc(DB_INPUT_PORT_TYPE port) const {
  return db_get_port_defaults(port).open_tie == DB_PORT_OPEN_TIE::VCC;
}

bool CDB_ATOM_NODE::is_port_default_gnd(DB_INPUT_PORT_TYPE port) const {
  return db_get_port_defaults(port).open_tie == DB_PORT_OPEN_TIE::GND;
}

KSYM_SCOPED_SYMBOL<DEV_PHYS_IMPL_NAMESPACE> CDB_ATOM_DYNAMIC::get_mode_sym() const {
  if (m_mode.empty()) return KSYM_SCOPED_SYMBOL<DEV_PHYS_IMPL_NAMESPACE>();
  return KSYM_SCOPED_SYMBOL<DEV_PHYS_IMPL_NAMESPACE>::get(m_mode.c_str());
}

void CDB_ATOM_ITERM::disconnect_from_source() {
  get_my_node()->get_parent_netlist()->disconnect(this);
}

void CDB_ATOM_OTERM::insert_fanout(CDB_ATOM_ITERM* sink) {
  KORVAN_ASSERT_MODULE_TEXT(sink != nullptr, "CDB", "iterm != NULL");
  KORVAN_ASSERT_MODULE_TEXT(sink->get_my_node()->get_parent_netlist()->get_root() ==
                                get_my_node()->get_parent_netlist()->get_root(),
                            "CDB", "iterm and oterm in one netlist");
  get_my_node()->get_parent_netlist()->connect(this, sink);
}
