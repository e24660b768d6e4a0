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
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/ostrel_fstream.h"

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

namespace platform::cut_eqn {
class EQN_CACHES;
class EQN_CACHES_BINDING;
}  // namespace platform::cut_eqn

// Work that conversions on this thread (cut_eqn_lutmask_to_eqn, cut_eqn_choose_split_input,
// cut_eqn_expansion_cost, CUT_EQN_UTIL::fill_in_eqn) remember while the scope lives, so that masks
// and cofactors met again are looked up rather than worked out; at its end it frees all of it. It
// grows with the masks seen up to about 11 MB. Without a scope, conversions remember their work in
// small caches of the thread's own, of fixed room (at most 2 MiB, restarted when full, freed when
// the thread ends): as fast on the masks of a design, so a scope is only needed to remember more
// (a run over a great many distinct masks met again) or to keep nothing once a loop is done. Scopes
// nest, on one thread, in stack order. The equation writers keep their own.
class CUT_EQN_CACHE_SCOPE {
 public:
  CUT_EQN_CACHE_SCOPE();
  ~CUT_EQN_CACHE_SCOPE();
  CUT_EQN_CACHE_SCOPE(const CUT_EQN_CACHE_SCOPE&) = delete;
  CUT_EQN_CACHE_SCOPE& operator=(const CUT_EQN_CACHE_SCOPE&) = delete;

 private:
  std::unique_ptr<platform::cut_eqn::EQN_CACHES> m_caches;
  std::unique_ptr<platform::cut_eqn::EQN_CACHES_BINDING> m_binding;  // ends before m_caches goes
};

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
class CDB_ATOM_NETLIST;
class CMP_FACADE;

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

// ---- the equation files ---------------------------------------------------------------------------
//
//   FIO_PATH eqn = cut_write_equation_files(facade, /*fit=*/true, &error);   // <revision>.fit.eqn
//   if (eqn.empty() && !error.empty()) post(error);
//
// One block per written output of the netlist, in node-list order, then an empty line per atom:
//       --n is top|blk|n at FF_X12          name line (" and unplaced" for an unplaced atom; no
//                                            location before fitting)
//       --operation mode is normal          description lines, when the atom has any
//       --RAM Block Operation Mode: ...     RAM block lines, before the first output of a RAM
//       sub = ...;                          every sub-equation the equation names, once
//       n = (a & b);                        the equation
// The HTML twin (<file>.htm) holds the same text with every name an anchor (<A NAME>) and every
// reference a link (<A HREF="#name">); names, equations and descriptions are escaped there.
// Both files are streamed through temporaries beside their targets and renamed into place only
// when complete: a failed write leaves the old files (or none), never a part of one.
//
// Outputs written: those that feed something, and without fan-out the pad outputs of pins, the pin
// register outputs 21, 23 and 24, JTAG pad outputs, registered register outputs and every output of
// boundary ports and blackboxes. Outputs with an empty equation are left out.

// The two output streams of the writer; a null stream is not written.
struct CUT_EQN_FILE_STREAMS {
  std::ostream* text = nullptr;
  std::ostream* html = nullptr;
};

// What a netlist's file depends on besides the netlist.
struct CUT_EQN_WRITE_SETTINGS {
  int family = 0;                // DEV_FAMILY_ENUM: the parameter lists and RAM lines of its atoms
  bool write_locations = false;  // a fitted netlist on a real part: " at <location>" on name lines
};

// The file name parts: "<revision>[.<netlist>].<fit|map>" + k_cut_eqn_file_extension, its twin
// adds k_cut_eqn_html_extension.
inline constexpr const char* k_cut_eqn_file_extension = ".eqn";
inline constexpr const char* k_cut_eqn_html_extension = ".htm";
// The user settings that ask for the equation file and for its HTML twin.
inline constexpr const char* k_cut_eqn_user_setting_write = "write_equation_files";
inline constexpr const char* k_cut_eqn_user_setting_html = "write_html_equation_files";

// When the switches allow it ("cut_generate_equation_files" on, or "cut_skip_eqn_writer" off and the
// user setting on), writes the facade's netlist's equation file, and its twin when the user asks for
// HTML and "rpl_no_reports" is off. The path of the file written; empty when skipped or failed,
// with the reason in *error on failure.
FIO_PATH cut_write_equation_files(CMP_FACADE* facade, bool fit, std::string* error = nullptr);
// Writes the files to the paths given (the default paths when `eqn_file` is empty), whatever the
// switches say. False with the reason in *error when a file could not be written.
bool cut_write_equation_to_files(CMP_FACADE* facade, bool html, bool fit, const FIO_PATH& eqn_file,
                                 const FIO_PATH& html_file, std::string* error = nullptr);
// The default paths of the facade's netlist: in the project directory, named from design names made
// safe (cut_eqn_safe_file_name).
FIO_PATH cut_get_equation_file_path(const CMP_FACADE* facade, bool fit);
FIO_PATH cut_get_html_equation_file_path(const CMP_FACADE* facade, bool fit);

// Writes the files of `netlist` atomically; `html_path` null writes no twin. False with a reason
// naming the file when either could not be written; neither target is then touched, except that a
// twin failing after the text file was renamed into place leaves that complete text file.
bool cut_write_netlist_equation_files(CDB_ATOM_NETLIST& netlist, const CUT_EQN_WRITE_SETTINGS& settings,
                                      const FIO_PATH& eqn_path, const FIO_PATH* html_path,
                                      std::string* error);
// The whole file text of `netlist` to the streams.
void cut_write_netlist_equations(CDB_ATOM_NETLIST& netlist, const CUT_EQN_WRITE_SETTINGS& settings,
                                 const CUT_EQN_FILE_STREAMS& streams);
// One equation under `name`: each sub-equation it names first (once), then "name = cells;\n".
void cut_write_equation_text(const CDB_EQN_INFO& eq, const std::string& name,
                             const CUT_EQN_FILE_STREAMS& streams);

// A banner line as the file shows it: cut after the character that follows its last non-blank, so
// at most one trailing blank stays (a line of blanks keeps one).
std::string cut_eqn_banner_line(const std::string& line);
// The location text of a placed atom: its device element and index ("FF_X12").
std::string cut_eqn_location_text(const CDB_ATOM_NODE* atom);
