// The unateness of an atom output with respect to one of its inputs: how a change at the input can
// move the output (positive, negative, unknown, or not at all).
#pragma once

// Overview
//   CDB_UNATENESS_ENUM u = cut_get_unateness(atom, DB_DATA_A, DB_COMB_OUT);
//   An arc runs from an input port or a buried (internal) port to an output port or a buried port.
//   Logic cells of the Dravon kind are answered from their LUT masks, modes and carry and share
//   inputs; input and output buffers, registers, MLABs and block RAMs from fixed port tables; any
//   other atom from a list of ports that pass their value through. An input whose connection is
//   inverted swaps positive and negative. An input tied to a constant has no effect on the output.
//
//   The input-to-output form answers unknown where the others would answer "no dependency" (its
//   callers take no dependency as unknown). The switch "cut_dbg_force_unate" makes every answer
//   positive, or negative with "cut_dbg_force_negative_unate" as well.
//
// Failures
//   A null atom is an internal error (module "CUT"). A logic-cell arc from a port the cell has no term
//   of has no dependency; one from a port that is not a LUT-side input, or from datag outside the
//   extended-LUT mode (a netlist file may hold either), is reported with ECUT_ATOM_CONTENT_NOT_SUPPORTED
//   and has no dependency either.
#include "platform/catalog/db_port_types.h"
#include "platform/netlist/cdb_lutmask.h"

class CDB_ATOM_NODE;

CDB_UNATENESS_ENUM cut_get_unateness(CDB_ATOM_NODE* atom, DB_BURIED_PORT_TYPE input, DB_BURIED_PORT_TYPE output);
CDB_UNATENESS_ENUM cut_get_unateness(CDB_ATOM_NODE* atom, DB_BURIED_PORT_TYPE input, DB_OUTPUT_PORT_TYPE output);
CDB_UNATENESS_ENUM cut_get_unateness(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE input, DB_BURIED_PORT_TYPE output);
CDB_UNATENESS_ENUM cut_get_unateness(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE input, DB_OUTPUT_PORT_TYPE output);
