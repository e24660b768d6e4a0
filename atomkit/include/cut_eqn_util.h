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
#include <string>
#include <vector>

#include "platform/catalog/db_port_types.h"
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

// ---- the equation of an atom output ---------------------------------------------------------------
//
//   CDB_EQN_INFO eq;
//   CUT_EQN_UTIL::fill_in_eqn(oterm, &eq, port_count, -1, false);
//   eq.to_string();   // "bb(.dataa(x), .datab(GND))", "OUTPUT(y)", "EQUATION NOT SUPPORTED", ...
//
// Blackboxes: only the output of port index 0 gets an equation, the box's name over its input ports
// in slot order, each written ".port(source)"; a port is named by its port type's catalogue name,
// followed by "[i]" for an index i above 0. An unconnected port reads GND.
// Boundary ports: only their first output slot (the signal they carry): "INPUT()" for an input
// port, "OUTPUT(source)" or "BIDIR(source)" for the others, the source being that of the port's first
// input slot (GND when missing or unconnected).
// Atoms without an equation builder read "EQUATION NOT SUPPORTED".
// References are named by the very short name of the driving output: the last component of its
// name (after the last '|'), or of its atom's name when the output has none.

class CDB_ATOM_NODE;
class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;

class CUT_EQN_UTIL {
 public:
  // Appends the equation of `oterm` to `eq`. `port` and `index` name the input asked about (unused
  // by the builders here); `show_encrypted` asks for the real equation even where the design hides
  // its logic. Null arguments are internal errors.
  static void fill_in_eqn(CDB_ATOM_OTERM* oterm, CDB_EQN_INFO* eq, DB_INPUT_PORT_TYPE port, int index,
                          bool show_encrypted);
  // The hidden form of an output whose design hides its logic: VOLX_FUNCTION(inputs it depends on).
  static void fill_in_hidden_eqn(CDB_ATOM_OTERM* oterm, CDB_EQN_INFO* eq);
};

// The name an output is referred to by in equations (see above).
std::string cut_eqn_very_short_name(const CDB_ATOM_OTERM* oterm);

// Sets `cell` from one input term: `unconnected_text` for a missing or unconnected term, a copy of
// `vcc` or `gnd` for a term tied to a constant, else a reference to its source (the resolver's answer
// when it is set, else the flattened source) named by its very short name or `fallback_name` when that
// is empty.
void cut_eqn_make_input_cell(const CDB_ATOM_ITERM* iterm, CDB_EQN_CELL& cell, const CDB_EQN_CELL& gnd,
                             const CDB_EQN_CELL& vcc, const std::string& unconnected_text,
                             const std::string& fallback_name, CDB_EQN_INFO::SOURCE_RESOLVER resolver);
// Appends the constant a term tied to VCC or GND stands for (see CDB_EQN_INFO::push_back_vcc_or_gnd).
void cut_eqn_push_vcc_or_gnd(CDB_EQN_INFO* eq, const CDB_ATOM_ITERM* iterm, bool polarity, bool mode);

// ---- texts of the equation files ------------------------------------------------------------------

// `text` with '<', '>', '&' and '"' written as HTML character references, for the HTML twin.
std::string cut_eqn_html_escape(const std::string& text);
// A file-name part made from a design name: every character outside [A-Za-z0-9_.-] becomes '_',
// and a result that is empty or only dots (".", "..") has its dots replaced too, so the name always
// stays one plain entry of the output folder.
std::string cut_eqn_safe_file_name(const std::string& design_name);
