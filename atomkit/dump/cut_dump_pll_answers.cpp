// The dumps the generic PLL conversion writes on request (it sits below this area and reads them
// through the load-time table): one atom's block, and a chip entry's netlist.
#include <ostream>

#include "atomkit/core/cut_load.h"
#include "cut_atom_dumper.h"
#include "platform/netlist/cdb_atom_netlist.h"

CUT_PLL_DUMP_ANSWERS::CUT_PLL_DUMP_ANSWERS() {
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
