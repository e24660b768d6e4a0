// Terms added to an atom after it was made: the way back from such a term to its atom.
#include "platform/netlist/cdb_atom_added_iterms.h"

#include "platform/messages/msg_internal_error.h"

namespace platform {

namespace {
const CDB_ADDED_ITERM* record_of(const CDB_ATOM_ITERM* term) {
  KORVAN_ASSERT_MODULE(term != nullptr && term->is_added_later(), "CDB");
  return reinterpret_cast<const CDB_ADDED_ITERM*>(term);
}
}  // namespace

CDB_ATOM_NODE* cdb_added_iterm_owner(const CDB_ATOM_ITERM* term) { return record_of(term)->owner; }

unsigned cdb_added_iterm_slot(const CDB_ATOM_ITERM* term) { return record_of(term)->slot; }

CDB_ATOM_NODE* cdb_added_oterm_owner(const CDB_ATOM_OTERM* term) {
  KORVAN_ASSERT_MODULE(term != nullptr, "CDB");
  return reinterpret_cast<const CDB_ADDED_OTERM*>(term)->owner;
}

unsigned cdb_oterm_slot(const CDB_ATOM_OTERM* term) { return term->m_slot; }

}  // namespace platform
