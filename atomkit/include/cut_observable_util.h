// Observable output terms and back-annotation flags of atoms, for compilation stages.
#pragma once

#include "platform/catalog/db_port_types.h"
#include "platform/netlist/cdb_atom_node.h"

// Visits the atom with the observable-term visitor: ordinary atoms are left as they are.
void cut_add_observable_oterms(CDB_ATOM_NODE* atom);
// Visits the atom with the back-annotation visitor: ordinary atoms are left as they are.
void cut_flag_oterm_for_back_annotation(CDB_ATOM_NODE* atom);
// Makes sure the atom has an observable output term at (port, index), named base_name + index: its
// text name always, its instance name below the atom's where the atom has one with room below it.
void cut_create_bus_style_observable_oterm(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, unsigned short index,
                                           const char* base_name);

// The flags of an observable output term.
inline constexpr unsigned CUT_OBSERVABLE_OTERM_FLAGS = 0x40000000u;

class CUT_OBSERVABLE_UTIL : public CDB_ATOM_VISITOR {
 public:
  void visit_atom_default(CDB_ATOM_NODE*) override {}
};

class CUT_BACKANNOTATE_UTIL : public CDB_ATOM_VISITOR {
 public:
  void visit_atom_default(CDB_ATOM_NODE*) override {}
};
