// Clock checks of the Tavik II medium RAM blocks.
#include "atomkit/ram/cut_ram_internal.h"
#include "cut_lcell_util.h"
#include "cut_ram_util.h"
#include "cut_signal.h"

namespace {

// AUTO passes as well as MEDIUM, so the two queries below also answer for atoms that are not fixed
// to a medium block. The null test comes first because the block type is read from the atom.
void require_medium_ram(const CDB_ATOM_NODE* atom) {
  CUT_RAM_CHECK_TEXT(atom != nullptr && atom->is_ram(), "meab_atom->is_ram()");
  const CDB_RAM_BLOCK_TYPE_ENUM type = CUT_RAM_UTIL::get_block_type(atom);
  CUT_RAM_CHECK_TEXT(type == CDB_RAM_BLOCK_TYPE_MEDIUM || type == CDB_RAM_BLOCK_TYPE_AUTO,
                     "CUT_RAM_UTIL::get_block_type(meab_atom) == CDB_RAM_BLOCK_TYPE_MEDIUM || "
                     "CUT_RAM_UTIL::get_block_type(meab_atom) == CDB_RAM_BLOCK_TYPE_AUTO");
}

// Every input of the clock buffer used as its input clock that has a source is driven by a PLL.
bool clock_buffer_fed_by_plls(const CDB_ATOM_NODE* clkbuf) {
  // Slots that are empty, unconnected or not used as a clock input are skipped, and one source
  // that is not a PLL settles the answer. A buffer with no such input at all therefore counts as
  // fed by PLLs.
  for (unsigned s = 0; s < clkbuf->iterm_slot_count(); ++s) {
    const CDB_ATOM_ITERM* in = clkbuf->iterm_slot(s);
    if (in->is_empty_slot() || !in->is_connected() || !cut_ram::plays(in, DB_IN_CLK)) continue;
    const CDB_ATOM_NODE* source = in->get_source()->get_my_node();
    CUT_RAM_CHECK_TEXT(source != nullptr, "source_node_of_inclk != 0");
    if (!source->is_pll()) return false;
  }
  return true;
}

}  // namespace

// Picks the port's clock pin from its flags, then asks for a global signal driven by a clock
// buffer, and lastly has clock_buffer_fed_by_plls look at that buffer's own sources. An
// unconnected clock, or a driver other than a clock buffer, gives false.
bool cut_tavikii_is_meab_clock_signal_clean(CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM side) {
  require_medium_ram(atom);
  CUT_RAM_CHECK_TEXT(side == CDB_RAM_PORT_A || side == CDB_RAM_PORT_B,
                     "port_side == CDB_RAM_PORT_A || port_side == CDB_RAM_PORT_B");
  CUT_RAM_CHECK_TEXT(CUT_RAM_UTIL::ram_mode_is(atom, side, CDB_RAM_REG_ADDRESS),
                     "CUT_RAM_UTIL::ram_mode_is(meab_atom, port_side, CDB_RAM_REG_ADDRESS)");
  const DB_INPUT_PORT_TYPE port =
      CUT_RAM_UTIL::ram_mode_is(atom, side, CDB_RAM_INPUT_CLOCK1) ? DB_CLOCK1 : DB_CLOCK0;
  if (side == CDB_RAM_PORT_A) CUT_RAM_CHECK_TEXT(port == DB_CLOCK0, "port_type == DB_CLOCK0");
  // The switch is read once per process, so a later change has no effect. It overrides the
  // netlist: even an unconnected clock then gives true, though the checks above still run.
  static const bool s_assume_pll = cut_ram::switch_is_on("TAVIKII_ASSUME_ALL_RAM_CLOCKS_FROM_PLL", false);
  if (s_assume_pll) return true;
  const CDB_ATOM_ITERM* clock = atom->get_input_term_by_type(port, 0);
  if (clock == nullptr || !clock->is_connected()) return false;
  const CDB_ATOM_NODE* source = clock->get_source()->get_my_node();
  CUT_RAM_CHECK_TEXT(source != nullptr, "source_of_clock != 0");
  // A clock that reaches the block off the global networks is not clean.
  if (CUT_SIGNAL(clock).get_global_type() == CDB_ATOM_ITERM_GLOBAL_TYPE_NONE) return false;
  return source->is_clkbuf() && clock_buffer_fed_by_plls(source);
}

bool cut_tavikii_is_meab_operating_in_simulated_swapped_sdp_mode(CDB_ATOM_NODE* atom) {
  require_medium_ram(atom);
  CUT_RAM_CHECK_TEXT(CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_A, CDB_RAM_BIDIR_DUAL_PORT),
                     "CUT_RAM_UTIL::ram_mode_is(meab_atom, CDB_RAM_PORT_A, CDB_RAM_BIDIR_DUAL_PORT)");
  const CDB_ATOM_ITERM* write_enable = atom->get_input_term_by_type(DB_PORT_A_WRITE_ENABLE, 0);
  // An unconnected write enable gives false here, whereas never_writes in cut_ram_util.cpp takes
  // it as a port that does not write.
  if (write_enable == nullptr || !write_enable->is_connected(true)) return false;
  const CDB_ATOM_OTERM* driver = write_enable->get_source();
  const bool never_writes = write_enable->is_gnd() || (driver != nullptr && CUT_LCELL_UTIL::oterm_is_comb_gnd(driver));
  const CDB_ATOM_OTERM* read_out = atom->get_output_term_by_type(DB_PORT_B_DATA_OUT, 0);
  const bool never_reads = read_out == nullptr || !cdb_is_connected(read_out, CDB_TRAVERSE::FLATTEN);
  return never_writes && never_reads;
}

bool cut_tavikii_post_mapping_ram_is_legal(HDB_NAMESPACE* /*name_space*/, CDB_ATOM_NODE* /*atom*/, bool /*report*/) {
  return false;
}

bool cut_tavikii_post_routing_ram_is_legal(HDB_NAMESPACE* /*name_space*/, CDB_ATOM_NODE* /*atom*/, bool /*report*/) {
  return false;
}
