// Logic equations of atom outputs: LUT masks turned into Boolean expressions made of equation cells.
#pragma once

// Overview
//   A logic-cell builder strips the inputs a mask does not depend on, then appends the expression of
//   what is left over one cell per remaining input:
//       CDB_LUTMASK mask = ...;                     // not constant
//       std::vector<uint8_t> used;
//       cut_eqn_drop_unused_lut_inputs(mask, used);   // used[i] == 1: input i is kept
//       // cells/inverted/global hold one entry per kept input, in increasing input order
//       cut_eqn_lutmask_to_eqn(mask, cells, inverted, global, &eq);
//   For a AND b the equation then reads "(a & b)", for a OR b "(a) # (b)", for a XOR b "a $ (b)".
//
// Expression form
//   A recursive Shannon expansion: at each level the input whose expansion is cheapest (fewest
//   literals, the lowest index on ties, never an input of cost 0) is split off. An XOR on the split
//   input prints as "x $ (...)", an AND with a literal as "(x & ...)", anything else as the OR of the
//   two cofactor terms "(x & (...)) # (!x & (...))", leaving out terms whose cofactor is GND and
//   folding constant cofactors. Operators are " & ", " # ", " $ " and "!", grouping "(" and ")".
//   Every printed expression has at most one binary operator kind per parenthesis level, so it reads
//   the same under any precedence.
//
// Constant inputs
//   An input whose cell is the text "VCC" or "GND" is folded (VCC & g prints as g). A constant cell
//   that is marked inverted is taken as the other constant, so the expression always keeps the
//   mask's value.
//
// Regression runs
//   With the switch "bexl_do_lutmask_remap_test" on in regression-test mode, a six-input expansion
//   splits first on the input whose cell is named "F" (an internal error when none is).
//
// Failures are internal errors (module "CUT"): a mask of no input, an empty or mismatched input
// list, a null or end-marker input cell, a constant mask handed to the conversion.

#include <cstdint>
#include <vector>

#include "platform/netlist/cdb_eqn.h"
#include "platform/netlist/cdb_lutmask.h"

// For every input i of `mask` from the last down to the first: when the function does not depend on
// it, removes it (the inputs above move down) and sets flags[i] to 0, else sets flags[i] to 1.
// `flags` is resized to the incoming input count.
void cut_eqn_drop_unused_lut_inputs(CDB_LUTMASK& mask, std::vector<uint8_t>& flags);

// Appends the expression of `mask` (not constant) to `eq`: input k of the mask is cells[k], inverted
// for equations when inverted[k] is set and fed by a global signal when global[k] is set. The three
// lists have one entry per mask input. The cells are copied into the equation.
void cut_eqn_lutmask_to_eqn(const CDB_LUTMASK& mask, std::vector<const CDB_EQN_CELL*> cells,
                            std::vector<bool> inverted, std::vector<bool> global, CDB_EQN_INFO* eq);

// The input the expansion splits on first (0 for a one-input mask, or when every cost is 0).
unsigned cut_eqn_choose_split_input(CDB_LUTMASK mask);
// The number of literals the expansion on `input` is counted at.
unsigned cut_eqn_expansion_cost(CDB_LUTMASK mask, unsigned input);
// True when a cofactor on `input` is GND: the function is a literal of the input AND the other one.
bool cut_eqn_has_gnd_cofactor(CDB_LUTMASK mask, unsigned input);
// True when the function is the input XOR its 0-cofactor (and neither cofactor is GND).
bool cut_eqn_is_xor_on_input(CDB_LUTMASK mask, unsigned input);
