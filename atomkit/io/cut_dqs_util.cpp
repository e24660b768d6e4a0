// DQS/DQ path queries (see cut_dqs_util.h).
#include "cut_dqs_util.h"

#include "atomkit/io/cut_atom_io_internal.h"
#include "cut_acf_assignment_util.h"
#include "cut_debug.h"
#include "cut_lcell_util.h"
#include "cut_msgr.h"
#include "platform/hierarchy/hdb_option.h"
#include "platform/netlist/cdb_lcell_view.h"

// The test is "greater than", so depths 0 to 10 are followed: a row of eleven wire LUTs is still
// traced and a twelfth ends the walk without a source.
int CUT_DQS_UTIL::s_recursion_limit = 10;

namespace {

constexpr CDB_TRAVERSE k_flat = CDB_TRAVERSE::FLATTEN;
constexpr int k_lut_inputs[] = {12, 13, 14, 15};

// Goes back through a row of routing LUTs to the first atom that is none, and hands out the output
// that drives the row. When the walk ends early, the result and *src_oterm are both null.
CDB_ATOM_NODE* source_of_wire_lut(CDB_ATOM_NODE* wire_lut, CDB_ATOM_OTERM** src_oterm, int depth) {
  CUT_IO_ASSERT(wire_lut != 0);
  CUT_IO_ASSERT(CUT_LCELL_UTIL::atom_is_wire_lut(wire_lut) || CUT_LCELL_UTIL::atom_is_inverter_lut(wire_lut));
  CUT_IO_ASSERT(src_oterm != 0);
  *src_oterm = nullptr;
  if (depth > CUT_DQS_UTIL::s_recursion_limit) {
    cut_debug_printf(2, "Bailing out of cut_dqs_get_source_atom_of_wire_lut() -- DQS Recursion depth is: %d", depth);
    return nullptr;
  }
  const CDB_ATOM_OTERM* comb_out_oterm = wire_lut->get_output_term_by_type(DB_COMB_OUT, 0);
  if (comb_out_oterm == nullptr) {
    // A logic cell read from a netlist file may carry its mask without the output it computes.
    cut_post_atom_not_supported(wire_lut, "its LUT has no combinational output; it passes on no source");
    return nullptr;
  }
  const CDB_LCELL_COMB_VIEW view(wire_lut);
  bool found_relevant_iterm = false;
  for (int port : k_lut_inputs) {
    const auto in_port = static_cast<DB_INPUT_PORT_TYPE>(port);
    const CDB_ATOM_ITERM* iterm = wire_lut->get_input_term_by_type(in_port, 0);
    // An input that is connected but does not affect the mask is passed over, so the input found
    // is the one the LUT really forwards.
    if (iterm == nullptr || !iterm->is_connected(true) || !view.output_depends_on(DB_COMB_OUT, in_port)) continue;
    // A wire or an inverter depends on one input; a second one means that the atom is neither.
    CUT_IO_ASSERT(!found_relevant_iterm);
    found_relevant_iterm = true;
    // A constant counts as the one relevant input but has no driver, so *src_oterm stays null and
    // the caller gets no source.
    if (iterm->is_constant()) continue;
    // Null for an input fed by a blackbox whose inside drives nothing: the LUT has no source then.
    *src_oterm = iterm->get_source(k_flat);
  }
  if (*src_oterm == nullptr) return nullptr;
  CDB_ATOM_NODE* src_atom = (*src_oterm)->get_my_node();
  if (CUT_LCELL_UTIL::atom_is_wire_lut_used_for_routing(src_atom)) {
    return source_of_wire_lut(src_atom, src_oterm, depth + 1);
  }
  return src_atom;
}

}  // namespace

CDB_ATOM_NODE* CUT_DQS_UTIL::dqs_get_source_atom_of_wire_lut(CDB_ATOM_NODE* wire_lut, CDB_ATOM_OTERM** src_oterm) {
  return source_of_wire_lut(wire_lut, src_oterm, 0);
}

// Port 271 must be connected to an output that serves 255. A missing port, an open one or another
// kind of driver gives null, which is no error.
CDB_ATOM_NODE* CUT_DQS_UTIL::get_dll_for_dqs(const CDB_ATOM_NODE* atom) {
  const CDB_ATOM_ITERM* from_dll = atom->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(271), 0);
  if (from_dll == nullptr || !from_dll->is_connected(false)) return nullptr;
  const CDB_ATOM_OTERM* source = from_dll->get_source(k_flat);
  if (source == nullptr || !platform::cut_io::serves(source, 255)) return nullptr;
  return source->get_my_node();
}

unsigned CUT_DQS_UTIL::get_dll_input_port_width(const CDB_ATOM_NODE*, DB_INPUT_PORT_TYPE) { return 0; }

bool CUT_DQS_UTIL::is_dq_capture_register(const CDB_ATOM_NODE* atom) {
  CUT_IO_ASSERT(atom != 0);
  if (!atom->is_ff()) return false;
  const CDB_ATOM_OTERM* reg_out = atom->get_output_term_by_type(static_cast<DB_OUTPUT_PORT_TYPE>(10), 0);
  if (reg_out == nullptr) {
    // A register read from a netlist file may lack its output; an output left unnamed carries no
    // assignment.
    cut_post_atom_not_supported(atom, "the register has no register output; it is no DQ capture register");
    return false;
  }
  const HDB_INSTANCE_NAME* atom_iname = platform::cut_get_oterm_iname(reg_out);
  // The assignment is looked up by the name of the register's output and not by that of the atom.
  // Its presence decides; a register whose output has no name answers false.
  return atom_iname != nullptr &&
         HDB_ENUM_OPTION::get_single_option(atom_iname, ACF_VAR_DQ_CAPTURE_REGISTER, true) != nullptr;
}

bool CUT_DQS_UTIL::is_dq_capture_emulation_register(const CDB_ATOM_NODE* atom) {
  CUT_IO_ASSERT(atom != 0);
  return false;
}
