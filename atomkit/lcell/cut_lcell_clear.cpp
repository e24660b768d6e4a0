// LUT masks of logic cells overwritten with content-free functions: constant ground, or the NAND of
// the cell's data inputs (a function that still depends on every input the cell has).
#include "cut_debug.h"
#include "cut_lcell_truth_table.h"
#include "platform/base/cfg_switches.h"

using namespace platform::cut_lc;

namespace {

bool clear_debug_on() {
  static const platform::CFG_CACHED_BOOL s_debug("clear_all_lutmasks_debug", false);
  return s_debug.get();
}

// The NAND of the data inputs a cell has terms on, as the 64-bit cell mask.
uint64_t nand_of_inputs(const CDB_ATOM_NODE* atom) {
  if (CUT_LCELL_UTIL::atom_is_arithmetic_mode_lcell(atom)) {
    // F0 reads a, b, c, d and F2 reads a, b, c, f: each operand is the NAND of what it reads.
    CDB_LUTMASK f0(4, 0), f2(4, 0);
    for (const CDB_ATOM_ITERM* term : iterms(atom)) {
      const DB_INPUT_PORT_TYPE port = term->get_port_type();
      if (port == DB_DATA_A || port == DB_DATA_B || port == DB_DATA_C) {
        const unsigned input = static_cast<unsigned>(port - DB_DATA_A);
        f0 |= CDB_LUTMASK::imask(4, input);
        f2 |= CDB_LUTMASK::imask(4, input);
      } else if (port == DB_DATA_D) {
        f0 |= CDB_LUTMASK::imask(4, 3);
      } else if (port == DB_DATA_F) {
        f2 |= CDB_LUTMASK::imask(4, 3);
      }
    }
    return f0.get_value() | (f2.get_value() << 32);
  }
  CDB_LUTMASK mask(CDB_LUTMASK::max_num_inputs, 0);
  for (const CDB_ATOM_ITERM* term : iterms(atom)) {
    const int input = CDB_LCELL_COMB_VIEW::data_input_index(term->get_port_type());
    if (input >= 0 && input < 6) mask |= CDB_LUTMASK::imask(6, static_cast<unsigned>(input));
  }
  return mask.get_value();
}

}  // namespace

void CUT_LCELL_UTIL::clear_lutmask(CDB_ATOM_NODE* atom, CLEAR_OP op) {
  CUT_LC_CHECK(CDB_LUTMASK::max_num_inputs == 6,
               "Clearing lutmask is only supported on 6-input LUTs architecture.");
  CUT_LC_CHECK(atom != nullptr, "atom");
  CUT_LC_ASSERT(op < MAX_CLEAR_OP);
  if (!atom->is_lcell_comb()) return;
  if (!readable_or_reported(atom, "its masks are left as they are")) return;
  const CDB_LCELL_COMB_VIEW view = supported_view(atom);
  const bool debug = clear_debug_on();
  if (debug) {
    cut_debug_line("Atom = %d Lutmask = %s (before)", atom->get_id(),
                   get_string_value(get_lutmask(atom), CDB_LUTMASK::max_num_inputs));
  }
  uint64_t value = 0;
  switch (op) {
    case CLEAR_TO_GND:
      break;
    case CLEAR_TO_NAND_OF_INPUTS:
      value = nand_of_inputs(atom);
      break;
    default:
      CUT_LC_CHECK(false, "Unexpected MASK Clearing OP");
  }
  // The cell keeps its masks apart: the adder and share masks get what the cleared mask implies, so
  // sumout, cout and shareout are cleared with combout.
  view.set_lutmask(atom, CDB_LUTMASK(6, value), false);
  if (view.get_adder_lutmask(true) != adder_mask_of(value))
    view.set_carry_lutmask(atom, CDB_LUTMASK(5, adder_mask_of(value)), false);
  if (view.get_share_lutmask() != share_mask_of(value))
    view.set_share_lutmask(atom, CDB_LUTMASK(4, share_mask_of(value)), false);
  if (debug) {
    cut_debug_line("Atom = %d Lutmask = %s (after)", atom->get_id(),
                   get_string_value(get_lutmask(atom), CDB_LUTMASK::max_num_inputs));
  }
}

void CUT_LCELL_UTIL::clear_all_lutmasks_in_netlist(CDB_ATOM_NETLIST* netlist, CLEAR_OP op) {
  cut_debug_line("clear_all_lutmasks_in_netlist to %d", static_cast<int>(op));
  CUT_LC_CHECK(netlist != nullptr, "netlist");
  for (auto it = netlist->begin_node_list(k_flat); it != netlist->end_node_list(); ++it) {
    CDB_ATOM_NODE* node = *it;
    CUT_LC_CHECK(node != nullptr, "node");
    clear_lutmask(node, op);
  }
}
