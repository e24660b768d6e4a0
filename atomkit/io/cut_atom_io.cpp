// CUT_ATOM_IO: creation and the assignment-name collection the core utilities use.
#include "cut_atom_io.h"

#include "cut_acf_assignment_util.h"
#include "platform/base/mem_segments.h"
#include "platform/messages/msg_internal_error.h"

bool CUT_ATOM_IO::is_available(int) { return true; }

CUT_ATOM_IO* CUT_ATOM_IO::create_util(MEM_SEGMENT* segment, int family, bool) {
  if (segment == nullptr) segment = MEM_MANAGER::get_default_segment();
  return new CUT_ATOM_CORIEL_IO(segment, family);
}

void CUT_ATOM_IO::collect_all_inames_for_io_assignments_reading(CDB_ATOM_NODE* atom,
                                                                std::vector<HDB_INSTANCE_NAME*>* iname_vec,
                                                                bool, bool, bool) const {
  if (atom == nullptr) MSG_INTERNAL_ERROR::report("atom != NULL", "CUT", "cut_atom_io", __LINE__);
  if (iname_vec == nullptr) MSG_INTERNAL_ERROR::report("iname_vec != NULL", "CUT", "cut_atom_io", __LINE__);
  iname_vec->clear();
  if (HDB_INSTANCE_NAME* own = platform::cut_get_atom_iname(atom)) iname_vec->push_back(own);
}
