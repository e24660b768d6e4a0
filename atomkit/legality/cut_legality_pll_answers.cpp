// Step 21 of the library's load sequence (atomkit/core/cut_load_steps.def): the legality check the
// generic PLL conversion runs on a generic PLL atom (it sits below this area).
#include "atomkit/core/cut_load.h"
#include "cut_atom_legality.h"
#include "platform/netlist/cdb_atom_netlist.h"

CUT_LEGALITY_LOAD_TIME::CUT_LEGALITY_LOAD_TIME() {
  // Warnings are left to the stage that checks the netlist; the checker posts its own errors.
  check_atom = [](CDB_ATOM_NODE* atom, int family) {
    CUT_ATOM_LEGALITY legality(static_cast<DEV_FAMILY_ENUM>(family),
                               cut_get_drc_detail_message_limit_from_global_namespace(
                                   atom->get_parent_netlist()->get_root()->get_namespace()));
    legality.set_always_post_warnings(false);
    return legality.check_atom(atom, KVTGEN_FLOW_TYPE_FITTER);
  };
}
