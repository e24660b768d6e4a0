// The atom's attribute store: made on first use, released with the atom.
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_store.h"

platform::CGA_ATOM_ATTRS& CDB_ATOM_NODE::ensure_attrs() {
  if (!m_attrs) m_attrs.reset(new platform::CGA_ATOM_ATTRS());
  return *m_attrs;
}

void platform::CGA_ATOM_ATTRS_DELETER::operator()(CGA_ATOM_ATTRS* attrs) const { delete attrs; }
