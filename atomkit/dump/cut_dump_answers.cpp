// Step 20 of the library's load sequence (atomkit/core/cut_load_steps.def): the dumps that areas
// below this one write through the load-time table: the netlist the core writes before it stops on
// duplicate names, and the generic PLL conversion's debug dumps (one atom's block, a chip's netlist).
#include <ostream>

#include "atomkit/core/cut_load.h"
#include "cut_atom_dumper.h"
#include "platform/netlist/cdb_atom_netlist.h"

CUT_DUMP_LOAD_TIME::CUT_DUMP_LOAD_TIME() {
  dump_netlist = [](CDB_ATOM_NETLIST* root, const char* file) {
    CUT_ATOM_DUMPER dumper(root);
    dumper.dump_current_atom_netlist(file, true, true);
  };
  // The text writer of the atom's own netlist: the atom-file writer a chip may choose has no
  // single-atom form.
  dump_atom = [](std::ostream& out, CDB_ATOM_NODE* atom) {
    CUT_ATOM_DUMPER dumper(atom->get_parent_netlist()->get_root());
    dumper.dump_atom(out, atom);
  };
  dump_chip_netlist = [](CDB_CHIP_DB_ENTRY* chip, const std::string& path) {
    CUT_ATOM_DUMPER dumper(chip);
    dumper.dump_current_atom_netlist(FIO_PATH(path), true, true);
  };
}
