// Netlist clean-up decisions per atom: whether an atom that seems to drive nothing must stay,
// whether a single-input LUT may be removed as a wire or an inverter, whether a register's
// synchronous-load path folds into its data input, and whether an input is tied to a constant.
#pragma once

class CDB_ATOM_NODE;
class CDB_ATOM_ITERM;
class HDB_NAMESPACE;

// Keep rules in order, the first that applies decides (always-kept kinds, unreachable-logic switch,
// DSP sub-location, hard-processor atoms, keep assignments, "synth_strip_logic").
bool cut_atom_node_should_be_kept(CDB_ATOM_NODE* node);
// The shared removable-LUT check with the wire or inverter test of the logic-cell utility last.
// The design-wide "preserve all LUTs" assignment is read on `ns` whenever one is given (each name
// space answers for itself); a call without one uses the answer of the last name space read.
bool cut_is_removable_wire_lut(CDB_ATOM_NODE* atom, HDB_NAMESPACE* ns, bool single_fanout);
bool cut_is_removable_inverter_lut(CDB_ATOM_NODE* atom, HDB_NAMESPACE* ns, bool single_fanout);
bool cut_can_remap_vcc_sload_and_adatasdata_to_datain(CDB_ATOM_NODE* atom);
// Whether the input is tied to a constant, directly or through a constant combinational output.
bool cut_atom_iterm_is_constant(const CDB_ATOM_ITERM* iterm);
// Whether the input reads logical GND (through its equation inversion).
bool cut_atom_iterm_is_gnd(const CDB_ATOM_ITERM* iterm);
