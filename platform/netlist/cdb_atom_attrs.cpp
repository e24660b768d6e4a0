// The atom's attribute store: made on first use in the netlist's arena (no allocation of its own
// for the few attributes most atoms have), released with the atom.
#include <new>

#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cga_store.h"

platform::CGA_ATOM_ATTRS& CDB_ATOM_NODE::ensure_attrs() {
  if (!m_attrs) m_attrs.reset(new (m_netlist->arena_allocate(sizeof(platform::CGA_ATOM_ATTRS))) platform::CGA_ATOM_ATTRS());
  return *m_attrs;
}

// The arena keeps the memory until the id space goes; what the store holds is released now.
void platform::CGA_ATOM_ATTRS_DELETER::operator()(CGA_ATOM_ATTRS* attrs) const { attrs->~CGA_ATOM_ATTRS(); }
