// Latch information on logic cells: reading, writing and removing the CDB_ATOM_LATCH_INFO a cell
// carries, and the checks that it agrees with the netlist.
#pragma once

// Overview
//   boost::optional<CDB_ATOM_LATCH_INFO> info = cut_get_atom_latch_info(atom);   // none: no latch
//   if (info) { info->set_latch_enable_mode(...); cut_set_atom_latch_info(atom, *info); }
//   cut_delete_atom_latch_info(atom);
//   bool sane = cut_sanity_check_latch_info(netlist, true);   // findings on the "CUT" debug channel
//
// Storage
//   Fourteen attributes of the current attribute interface (cga_current_interface()): the presence
//   mark CGA_BOOL_HAS_LATCH_INFO, the three roles (CGA_BOOL_IS_LATCH, _HEAD, _TAIL), the eight ports
//   as texts (CGA_STRING_LATCH_*: the port's user text, the empty text for the no-port value) and the
//   two modes as enum values (CGA_ENUM_LATCH_ENABLE_MODE, CGA_ENUM_RDB_WRB_MODE). An atom carries
//   latch information while its presence mark is true; removing it clears only the mark, and the
//   next write replaces every other attribute.
//
// Failures
//   A null atom, a write the interface refuses, a port with no text and a stored text that names no
//   port are internal errors (module "CUT"). Reading never changes the atom. A write checks every
//   value before it stores the first one, so a refused port leaves the atom as it was.
//
// Checks
//   The checks only read. Every problem is a debug line beginning "INSANE_LATCH_ATOM <atom id>:"
//   and the answer false; the information of a failing atom is dumped (CDB_ATOM_LATCH_INFO::dump).
//   The switch "skip_cut_latch_checks" (read at each call) makes the netlist check answer true at
//   once; "cut_sanity_check_skip_latch_enable_mode" (read once per process) skips the comparison of
//   the enable mode with the LUT function.
#include <boost/optional.hpp>

#include "platform/netlist/cdb_atom_latch_info.h"

class CDB_ATOM_NODE;
class CDB_ATOM_NETLIST;

boost::optional<CDB_ATOM_LATCH_INFO> cut_get_atom_latch_info(const CDB_ATOM_NODE* atom);
// Stores `info` on the atom; an info whose presence mark is false removes the latch instead.
void cut_set_atom_latch_info(CDB_ATOM_NODE* atom, CDB_ATOM_LATCH_INFO info);
void cut_delete_atom_latch_info(CDB_ATOM_NODE* atom);

// True when the atom carries no latch information or its information passes every check; with
// `functional`, the LUT functions of the latch's cells are compared with what the information says.
bool cut_sanity_check_atom_latch_info(const CDB_ATOM_NODE* atom, bool functional);
// Every atom of the netlist (hierarchy followed); true when all pass.
bool cut_sanity_check_latch_info(const CDB_ATOM_NETLIST* netlist, bool functional);
