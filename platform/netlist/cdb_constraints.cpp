// The constraint store of an atom netlist.
#include "platform/netlist/cdb_constraints.h"

#include "platform/netlist/cdb_atom_netlist.h"

// Gives each new constraint an id and stores its record under it, creates named clocks on first
// request, and reaches or lazily creates the one store that a netlist owns.
CDB_CONSTRAINT_T CDB_CONSTRAINTS_T::add(CDB_CONSTRAINT_RECORD record) {
  // Counts on from the last listed id; because erase_record leaves ids listed, an erased
  // constraint's id is not handed out again.
  const CDB_CONSTRAINT_T id = m_ids.empty() ? 0 : m_ids.back() + 1;
  m_ids.push_back(id);
  m_records.emplace(id, std::move(record));
  return id;
}

const CDB_CONSTRAINTS_CLK* CDB_CONSTRAINTS_T::clock(const std::string& name) {
  std::unique_ptr<CDB_CONSTRAINTS_CLK>& slot = m_clocks[name];
  if (slot == nullptr) slot = std::make_unique<CDB_CONSTRAINTS_CLK>(name);
  return slot.get();
}

CDB_CONSTRAINTS_T* CDB_CONSTRAINTS_MGR::get(const CDB_ATOM_NETLIST* netlist) {
  return netlist == nullptr ? nullptr : netlist->m_constraints.get();
}

CDB_CONSTRAINTS_T& CDB_CONSTRAINTS_MGR::ensure(CDB_ATOM_NETLIST* netlist) {
  if (netlist->m_constraints == nullptr) netlist->m_constraints = std::make_unique<CDB_CONSTRAINTS_T>();
  return *netlist->m_constraints;
}
