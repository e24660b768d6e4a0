// Back-annotation flags of output terms: visitor dispatch.
#include "cut_observable_util.h"
#include "platform/messages/msg_internal_error.h"

void cut_flag_oterm_for_back_annotation(CDB_ATOM_NODE* atom) {
  KORVAN_ASSERT_MODULE(atom != NULL, "CUT");
  CUT_BACKANNOTATE_UTIL visitor;
  atom->accept(visitor);
}
