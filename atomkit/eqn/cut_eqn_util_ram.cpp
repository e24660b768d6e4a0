// RAM and MLAB equations: one output bit of a memory as a function call over named sub-equations,
// MLAB_CELL(...) for MLABs and MEMORY(...) for block RAMs, with one group per input port (a BUS of
// the port's bits, optionally in an input register), one sub-equation per clock, enable and clear,
// and an optional output register DFFE(...) around the memory.

#include <memory>
#include <span>
#include <string>
#include <utility>

#include "atomkit/include/cut_debug.h"
#include "atomkit/include/cut_eqn_util.h"
#include "atomkit/eqn/cut_eqn_internal.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cga_interface.h"

// Builds the equation of one memory output terminal and appends it to the caller's cell list. The
// entry points at the end ignore outputs they have no equation for, check the atom type, and hand
// on to the MLAB writer or to a block RAM frame that takes a family struct for the parts that
// differ. Either way the memory's argument list is built first, becomes a named cell, and is then
// wrapped in the output register if the flags ask for one. Flags and widths come from the current
// CGA interface and read as unset and zero when it has none, which drops the registers and groups
// that depend on them. Registers refer to clocks, enables and clears by name alone, while the
// control list defines those names separately, so a suffix changed in one place must change in the
// other.
#define CUT_EQN_CHECK(cond, text) KORVAN_ASSERT_MODULE_TEXT(cond, "CUT", text)

namespace {

using platform::cut_eqn::carries_value;
using platform::cut_eqn::is_tied;

// Separators are cells of their own, pushed whether or not the slot beside them was filled, which
// is how an argument keeps its position when a group writes nothing.
const CDB_EQN_CELL k_comma(", ");

// A cell that becomes the sub-equation `sub` under its own text.
void name_sub_equation(CDB_EQN_CELL& cell, std::unique_ptr<CDB_EQN_INFO> sub) {
  // The name is copied out before the cell is replaced, because the replacement turns the same
  // cell from plain text into a sub-equation and needs that text as its name.
  std::string name = cell.get_string();
  cell.replace_with_sub_equation(std::move(sub), std::move(name));
}

// The register DFFE(d, clk, clr, , ena) named by the result cell's text; without a clock the result
// is the data cell itself.
void fill_in_register_eqn(CDB_EQN_CELL* result, const CDB_EQN_CELL* d_input, const CDB_EQN_CELL* clock,
                          const CDB_EQN_CELL* enable, const CDB_EQN_CELL* clear) {
  CUT_EQN_CHECK(result != nullptr, "eqn_cell != 0");
  CUT_EQN_CHECK(d_input != nullptr, "d_input != 0");
  // The data cell overwrites the result, name included, so a result prepared as "x_reg" comes out
  // as "x" and no register name appears without a register.
  if (clock == nullptr) {
    *result = *d_input;
    return;
  }
  auto reg = std::make_unique<CDB_EQN_INFO>();
  reg->push_back(CDB_EQN_CELL("DFFE"));
  reg->push_back(CDB_EQN_CELL("("));
  reg->push_back(*d_input);
  reg->push_back(k_comma);
  reg->push_back(*clock);
  reg->push_back(k_comma);
  // A missing clear or enable skips its cell but not its separators, so the enable stays the fifth
  // argument: with neither present the text is DFFE(d, clk, , , ).
  if (clear != nullptr) reg->push_back(*clear);
  reg->push_back(k_comma);
  reg->push_back(k_comma);
  if (enable != nullptr) reg->push_back(*enable);
  reg->push_back(CDB_EQN_CELL(")"));
  // The result cell must already hold its name here, since that text becomes the name of the
  // register's sub-equation. The path without a clock returns earlier and needs no name.
  CUT_EQN_CHECK(!result->get_string().empty(), "eqn_name != \"\"");
  name_sub_equation(*result, std::move(reg));
}

// How a port group is registered: clock, enable and clear names, empty for none.
struct REGISTER_NAMES {
  std::string clock;
  std::string enable;
  std::string clear;
};

// The group of one input port: BUS(bit 0, bit 1, ...) (a one-bit group is the bare source) under
// `name`, in a register named name + "_reg" when `registered`. A group whose bit 0 carries nothing
// is left out, so only its separators remain.
void fill_in_ram_port_bus_eqn(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, int width,
                              CDB_EQN_INFO* target, const std::string& name, bool registered,
                              const REGISTER_NAMES& reg) {
  // Bit 0 stands for the whole group: if it carries no value, nothing is written even when higher
  // bits do. A width of 0, which is what an unavailable width reads as, ends here too. The caller
  // still pushes the separator.
  if (width <= 0 || !carries_value(atom->get_input_term_by_type(port, 0))) return;
  auto bus = std::make_unique<CDB_EQN_INFO>();
  if (width > 1) bus->push_back(CDB_EQN_CELL("BUS("));
  for (int i = 0; i < width; ++i) {
    const CDB_ATOM_ITERM* term = atom->get_input_term_by_type(port, static_cast<unsigned short>(i));
    // The tie test comes first so that a constant bit is written as VCC or GND, adjusted for the
    // port's active level, and does not go through the source reference used for ordinary signals.
    if (is_tied(term)) {
      cut_eqn_push_vcc_or_gnd(bus.get(), term, atom->is_port_active_high(port), true);
    } else if (carries_value(term)) {
      platform::cut_eqn::push_source_reference(bus.get(), term, term->invert_for_eqn(false));
    }
    // The separator depends on the position and not on whether the bit wrote anything, so bit
    // numbers can be counted off the commas. Width 3 with bit 1 open gives BUS(s0, , s2).
    if (i + 1 < width) bus->push_back(k_comma);
  }
  if (width > 1) bus->push_back(CDB_EQN_CELL(")"));
  CDB_EQN_CELL data(name);
  name_sub_equation(data, std::move(bus));
  // Without a register the names in reg are ignored, so callers may fill them in regardless of the
  // flag.
  if (!registered) {
    target->push_back(std::move(data));
    return;
  }
  CDB_EQN_CELL result(name + "_reg");
  const CDB_EQN_CELL clock(reg.clock);
  const CDB_EQN_CELL enable(reg.enable);
  const CDB_EQN_CELL clear(reg.clear);
  // Empty names become null pointers, which is how fill_in_register_eqn recognises an absent
  // signal. An empty clock name therefore yields the plain data cell even though the group was
  // asked to be registered.
  fill_in_register_eqn(&result, &data, reg.clock.empty() ? nullptr : &clock,
                       reg.enable.empty() ? nullptr : &enable, reg.clear.empty() ? nullptr : &clear);
  target->push_back(std::move(result));
}

// One clock, enable or clear input as the sub-equation named by the cell's text: its source, or the
// constant the port sees. An absent or open input leaves its slot empty.
void fill_in_ram_control_eqn(const CDB_ATOM_ITERM* term, CDB_EQN_INFO* target, CDB_EQN_CELL cell) {
  // Returning here pushes nothing at all, neither cell nor separator. The separators belong to the
  // caller, so an unconnected input shows up as an empty argument.
  if (term == nullptr || !term->is_connected(true)) return;
  auto sub = std::make_unique<CDB_EQN_INFO>();
  if (is_tied(term)) {
    const bool high = term->get_my_node()->is_port_active_high(term->get_port_type());
    // Gives the level after the port's polarity. VCC on an active-high port is VCC and on an
    // active-low port GND; GND on an active-low port compares false with false and gives VCC.
    sub->push_back(CDB_EQN_CELL(term->is_vcc() == high ? "VCC" : "GND"));
  } else {
    platform::cut_eqn::push_source_reference(sub.get(), term, term->invert_for_eqn(false));
  }
  name_sub_equation(cell, std::move(sub));
  target->push_back(std::move(cell));
}

// A sub-equation cell as a text naming it; any other cell as it is.
CDB_EQN_CELL get_collapsed_eqn_cell(const CDB_EQN_CELL& cell) {
  // Refers to a sub-equation by its collapsed name instead of carrying its contents along, so the
  // same memory is not spelled out again.
  if (cell.get_mode() == CDB_EQN_CELL::SUBEQ) return CDB_EQN_CELL(cell.get_collapsed_name());
  return cell;
}

// The name all sub-equations of an output port start with: the very short name of the port's bit 0.
std::string base_name(const CDB_ATOM_OTERM* oterm) {
  // Bit 0 is looked up on the port this terminal is used as, so every bit of one output port
  // derives the same base name. That lets the equation of bit 5 refer to sub-equations under the
  // names bit 0 uses.
  const CDB_ATOM_OTERM* first =
      oterm->get_my_node()->get_output_term_by_type(platform::cut_eqn::usage_of(oterm), 0);
  CUT_EQN_CHECK(first != nullptr, "oterm != 0");
  return cut_eqn_very_short_name(first);
}

std::string index_text(const CDB_ATOM_OTERM* oterm) {
  return "[" + std::to_string(oterm->get_literal_index()) + "]";
}

// The name when the input carries a value, else empty.
std::string name_if(const CDB_ATOM_ITERM* term, const std::string& name) {
  // An empty result is the marker for "no such signal" that the register code tests for, so a
  // register does not name a control that carries nothing.
  return carries_value(term) ? name : std::string();
}

// ---- MLAB ----------------------------------------------------------------------------------------

// An MLAB keeps one number for both ports; a missing one (an unused port) reads 0.
int mlab_number(const CDB_ATOM_NODE* atom, CGA_UINT_DATA_ENUM id) {
  // The same id is passed for the shared number and for both ports, so the lookup for port A and
  // the fallback ask for the same value.
  return static_cast<int>(platform::cut_eqn::ram_number(atom, CDB_RAM_PORT_A, id, id, id));
}

void fill_in_hram_eqn(const CDB_ATOM_OTERM* oterm, CDB_EQN_INFO* eq) {
  const CDB_ATOM_NODE* atom = oterm->get_my_node();
  const CDB_ATOM_TYPE type = atom->get_atom_type();
  CUT_EQN_CHECK(type == CDB_ATOM_DRAVON_MLAB_ENUM || type == CDB_ATOM_PELGAR_MLAB_ENUM ||
                    type == CDB_ATOM_HALVRIN_MLAB_ENUM,
                "Found non-HRAM structure atom call to HRAM eqn writer.");
  // Despite its name this returns the terminal of bit 0, or null, and not a yes or no.
  auto has = [&](DB_INPUT_PORT_TYPE port) { return atom->get_input_term_by_type(port, 0); };
  const CDB_ATOM_ITERM* clk0 = has(DB_CLOCK0);
  const CDB_ATOM_ITERM* clk1 = has(DB_CLOCK1);
  const CDB_ATOM_ITERM* aclr = has(DB_CLEAR);
  const CDB_ATOM_ITERM* clr0 = has(DB_CLEAR0);
  const CDB_ATOM_ITERM* clr1 = has(DB_CLEAR1);
  const CDB_ATOM_ITERM* ena[4] = {has(DB_IPORT_CLOCK_ENABLE0), has(DB_IPORT_CLOCK_ENABLE1),
                                  has(DB_IPORT_CLOCK_ENABLE2), has(DB_IPORT_CLOCK_ENABLE3)};

  const std::string base = base_name(oterm);
  const std::string index = index_text(oterm);
  // Clock 0 gets its name unconditionally, so the write-side groups below are written as registers
  // whenever they have a bit 0 that carries a value. Clock 1 and the other controls get a name
  // only when they carry one.
  const std::string clk0_name = base + "_clk0";
  const std::string clk1_name = name_if(clk1, base + "_clk1");
  std::string ena_name[4];
  for (unsigned k = 0; k < 4; ++k) ena_name[k] = name_if(ena[k], base + "_ena" + std::to_string(k));
  const std::string clr_name = name_if(aclr, base + "_clr");
  const std::string clr0_name = name_if(clr0, base + "_clr0");
  const std::string clr1_name = name_if(clr1, base + "_clr1");
  cut_debug_printf(2, "EQN, Base name: %s", base.c_str());
  cut_debug_printf(2, "EQN, Index: %s", index.c_str());

  auto mem = std::make_unique<CDB_EQN_INFO>();
  mem->push_back(CDB_EQN_CELL("MLAB_CELL("));
  const int data_width = mlab_number(atom, CGA_UINT_DATA_WIDTH);
  const int address_width = mlab_number(atom, CGA_UINT_ADDRESS_WIDTH);
  const int byte_width = mlab_number(atom, CGA_UINT_BYTE_ENA_MASK_WIDTH);
  // Data, write address and byte masks share this register setting: clock 0, enable 2 and no
  // clear. Enable 3 can serve the read address and enable 1 the output register.
  const REGISTER_NAMES write_side{clk0_name, ena_name[2], ""};
  fill_in_ram_port_bus_eqn(atom, DB_PORT_A_DATA_IN, data_width, mem.get(), base + "_portadatain", true,
                           write_side);
  mem->push_back(k_comma);
  fill_in_ram_port_bus_eqn(atom, DB_PORT_A_ADDRESS, address_width, mem.get(), base + "_portaaddr", true,
                           write_side);
  // The flags are optional on an MLAB: without them nothing is registered on the read side.
  CDB_RAM_FLAG_SET flags;
  if (const CGA_INTERFACE* cga = cga_current_interface()) {
    uint32_t words[CDB_RAM_FLAG_SET::k_words] = {};
    // If the read fails the set stays empty, which leaves both the read address and the output
    // unregistered.
    if (cga->get_flag_words(atom, CGA_FLAG_RAM_FLAGS, words, CDB_RAM_FLAG_SET::k_words)) {
      for (unsigned f = 0; f < k_cdb_ram_flag_count; ++f) {
        // Flag f sits in word f / 32 at bit f % 32, so flag 37 is bit 5 of word 1. The words must
        // be numerous enough to hold every flag below the count.
        if ((words[f / 32] >> (f % 32)) & 1u) flags.set(static_cast<int>(f));
      }
    }
  }
  mem->push_back(k_comma);
  const bool read_address_registered = flags.is_set(CDB_RAM_REG_ADDRESS);
  // The Dravon MLAB is taken to have no internal read address register, so a set flag there means
  // inconsistent data and stops the writer instead of producing a register.
  CUT_EQN_CHECK(!(read_address_registered && type == CDB_ATOM_DRAVON_MLAB_ENUM),
                "Found instance of DW lutram with internal read address register.");
  const bool on_clock1 = flags.is_set(CDB_RAM_ADDRESS_CLOCK1);
  // The enable follows the clock: clock 1 pairs with enable 3 and clock 0 with enable 2, as on the
  // write side. If clock 1 is chosen but carries no value, its name is empty and the address is
  // written without a register.
  const REGISTER_NAMES read_side{on_clock1 ? clk1_name : clk0_name, on_clock1 ? ena_name[3] : ena_name[2],
                                 flags.is_set(CDB_RAM_ADDRESS_CLEAR0) ? clr0_name : std::string()};
  fill_in_ram_port_bus_eqn(atom, DB_PORT_B_ADDRESS, address_width, mem.get(), base + "_portbaddr",
                           read_address_registered, read_side);
  mem->push_back(k_comma);
  fill_in_ram_port_bus_eqn(atom, DB_PORT_A_BYTE_MASK, byte_width, mem.get(), base + "_portabyteenamasks",
                           true, write_side);
  // The names are rebuilt in full here because the variables above can be empty, while a terminal
  // that exists still needs a name for its sub-equation.
  const std::pair<const CDB_ATOM_ITERM*, std::string> controls[] = {
      {clk0, clk0_name},        {clk1, base + "_clk1"},   {ena[0], base + "_ena0"},
      {ena[1], base + "_ena1"}, {ena[2], base + "_ena2"}, {ena[3], base + "_ena3"},
      {aclr, base + "_clr"},    {clr0, base + "_clr0"},   {clr1, base + "_clr1"},
  };
  for (const auto& [term, name] : controls) {
    // An absent terminal takes its separator with it, so these arguments are told apart by name
    // and not by position. A terminal that exists but is unconnected keeps its separator and
    // leaves an empty slot.
    if (term == nullptr) continue;
    mem->push_back(k_comma);
    fill_in_ram_control_eqn(term, mem.get(), CDB_EQN_CELL(name));
  }
  mem->push_back(CDB_EQN_CELL(")"));
  CDB_EQN_CELL data_out(base + "_portbdataout");
  name_sub_equation(data_out, std::move(mem));

  // The output starts as the bare memory cell and is replaced only if the output is registered.
  // The original stays available as the data input of that register.
  CDB_EQN_CELL output = data_out;
  if (flags.is_set(CDB_RAM_REG_DATA_OUT)) {
    // The dedicated clear 1 terminal takes precedence over the general clear, which is considered
    // only if clear 1 does not exist on the atom.
    std::string clear = clr1 != nullptr ? clr1_name : aclr != nullptr ? clr_name : std::string();
    output.set_string(base + "_portbdataout_reg");
    const CDB_EQN_CELL clock(clk1_name);
    const CDB_EQN_CELL enable(ena_name[1]);
    const CDB_EQN_CELL clear_cell(clear);
    // Without a usable clock 1 this puts the memory cell back, undoing the "_reg" name set just
    // above.
    fill_in_register_eqn(&output, &data_out, clk1_name.empty() ? nullptr : &clock,
                         ena_name[1].empty() ? nullptr : &enable, clear.empty() ? nullptr : &clear_cell);
  }
  // Bit 0 carries the memory; the other bits only name it, so the file writes it once.
  eq->push_back(oterm->get_literal_index() == 0 ? output : get_collapsed_eqn_cell(output));
  // A one-bit memory needs no bit selection, so its equation is the name alone. The same happens
  // when no width is available and it reads as 0.
  if (data_width > 1) eq->push_back(CDB_EQN_CELL(index));
}

// ---- block RAMs ------------------------------------------------------------------------------------

// Which output of a block RAM the equation is for.
// The block's control sub-equations (clocks, enables, clears), in table order between separators.
using RAM_CONTROL = std::pair<DB_INPUT_PORT_TYPE, const char*>;
void put_controls(const CDB_ATOM_NODE* atom, const std::string& base, std::span<const RAM_CONTROL> controls,
                  CDB_EQN_INFO* mem) {
  bool first = true;
  for (const auto& [port, suffix] : controls) {
    // The separator goes before each control except the first, because the last input group has
    // already left one behind. Eight controls add seven commas, and a control that writes nothing
    // still keeps its place.
    if (!first) mem->push_back(k_comma);
    first = false;
    fill_in_ram_control_eqn(atom->get_input_term_by_type(port, 0), mem, CDB_EQN_CELL(base + suffix));
  }
}

// The suffix completes the name of the memory cell, and the side selects whose flags describe the
// output register.
struct RAM_OUTPUT {
  const char* suffix;
  CDB_RAM_PORT_ENUM side;
};
RAM_OUTPUT ram_output_of(const CDB_ATOM_OTERM* oterm) {
  if (platform::cut_eqn::used_as(oterm, DB_PORT_A_DATA_OUT)) return {"_PORT_A_data_out", CDB_RAM_PORT_A};
  if (platform::cut_eqn::used_as(oterm, DB_PORT_B_DATA_OUT)) return {"_PORT_B_data_out", CDB_RAM_PORT_B};
  // Everything that is not a data output is taken as ECC status, so this relies on callers having
  // filtered with is_block_ram_output first. The status shares the register settings of port B.
  return {"_PORT_B_ecc_status", CDB_RAM_PORT_B};
}

bool mode(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM side, CDB_RAM_FLAG_ENUM flag) {
  return platform::cut_eqn::ram_flags(atom, side).is_set(flag);
}

// The widths a block RAM's groups are read with; a port the memory does not use may have none.
int address_width(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM side) {
  // The port's own width is tried before the one for the whole memory, and 0 comes back if neither
  // exists, which makes the group disappear.
  return static_cast<int>(platform::cut_eqn::ram_number(
      atom, side, CGA_UINT_ADDRESS_WIDTH, CGA_UINT_PORT_A_ADDRESS_WIDTH, CGA_UINT_PORT_B_ADDRESS_WIDTH));
}
int data_width(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM side) {
  return static_cast<int>(platform::cut_eqn::ram_number(
      atom, side, CGA_UINT_DATA_WIDTH, CGA_UINT_PORT_A_DATA_WIDTH, CGA_UINT_PORT_B_DATA_WIDTH));
}
int byte_width(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM side) {
  return static_cast<int>(platform::cut_eqn::ram_number(atom, side, CGA_UINT_BYTE_ENA_MASK_WIDTH,
                                                        CGA_UINT_PORT_A_BYTE_ENA_MASK_WIDTH,
                                                        CGA_UINT_PORT_B_BYTE_ENA_MASK_WIDTH));
}
int address2_width(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM side) {
  // The second address has no id for the whole memory, so port A's takes that place: side B asks
  // for its own width first and then falls back to port A's.
  return static_cast<int>(platform::cut_eqn::ram_number(atom, side, CGA_UINT_PORT_A_ADDRESS2_WIDTH,
                                                        CGA_UINT_PORT_A_ADDRESS2_WIDTH,
                                                        CGA_UINT_PORT_B_ADDRESS2_WIDTH));
}

// The frame both block RAMs share: MEMORY(groups, controls) under the output's name, in the output
// register when the output side has one, followed by the bit index. The family's part fills the
// argument list and names the register's clock, enable and clear.
template <class FAMILY>
void fill_in_block_ram_eqn(const CDB_ATOM_OTERM* oterm, CDB_EQN_INFO* eq, const FAMILY& family) {
  const CDB_ATOM_NODE* atom = oterm->get_my_node();
  const std::string base = base_name(oterm);
  const RAM_OUTPUT out = ram_output_of(oterm);
  auto mem = std::make_unique<CDB_EQN_INFO>();
  mem->push_back(CDB_EQN_CELL("MEMORY("));
  family.arguments(atom, base, mem.get());
  mem->push_back(CDB_EQN_CELL(")"));
  const std::string out_name = base + out.suffix;
  CDB_EQN_CELL data_out(out_name);
  name_sub_equation(data_out, std::move(mem));
  CDB_EQN_CELL output = data_out;
  // The flags are those of the side that owns this output, so port A and port B of one memory can
  // differ in having a register and in its clock.
  if (mode(atom, out.side, CDB_RAM_REG_DATA_OUT)) {
    const bool clock1 = mode(atom, out.side, CDB_RAM_DATA_OUT_CLOCK1);
    const CDB_ATOM_ITERM* enable_term =
        atom->get_input_term_by_type(clock1 ? DB_IPORT_CLOCK_ENABLE1 : DB_IPORT_CLOCK_ENABLE0, 0);
    // The enable has to be connected and also selected for the output by its own flag, which is
    // separate from the flag the input registers use. Only enables 0 and 1 are considered here,
    // matching the clock number.
    const bool enabled =
        carries_value(enable_term) &&
        mode(atom, out.side, clock1 ? CDB_RAM_DATA_OUT_CLOCK_ENABLE1 : CDB_RAM_DATA_OUT_CLOCK_ENABLE0);
    const CDB_EQN_CELL clock(base + (clock1 ? "_clock_1" : "_clock_0"));
    const CDB_EQN_CELL enable(base + (clock1 ? "_clock_enable_1" : "_clock_enable_0"));
    const std::string clear = family.output_clear(atom, out.side, base);
    const CDB_EQN_CELL clear_cell(clear);
    // With base "q" and the port A data output, the memory is named "q_PORT_A_data_out" and the
    // register around it "q_PORT_A_data_out_reg".
    output.set_string(out_name + "_reg");
    fill_in_register_eqn(&output, &data_out, &clock, enabled ? &enable : nullptr,
                         clear.empty() ? nullptr : &clear_cell);
  }
  eq->push_back(std::move(output));
  // The index is appended for a one-bit memory as well, giving [0], unlike the MLAB equation.
  eq->push_back(CDB_EQN_CELL(index_text(oterm)));
}

// One input group of a block RAM: port, width, name, registration and the side whose flags decide.
struct RAM_GROUP {
  DB_INPUT_PORT_TYPE port;
  int width;
  const char* suffix;
  CDB_RAM_PORT_ENUM side;
  // When this is false, clock1 and clear have no effect on the text, although the register names
  // are still computed.
  bool registered;
  // True selects clock 1 and with it the enables that belong to clock 1; false selects clock 0.
  bool clock1;
  std::string clear;
};

struct DRAVON_RAM {
  // Clock 1 registers take enable 1, else enable 3; clock 0 registers enable 0, else enable 2 (each
  // when the enable is connected and the side uses it).
  static REGISTER_NAMES register_names(const CDB_ATOM_NODE* atom, const std::string& base,
                                       CDB_RAM_PORT_ENUM side, bool clock1, std::string clear) {
    const DB_INPUT_PORT_TYPE first = clock1 ? DB_IPORT_CLOCK_ENABLE1 : DB_IPORT_CLOCK_ENABLE0;
    const DB_INPUT_PORT_TYPE second = clock1 ? DB_IPORT_CLOCK_ENABLE3 : DB_IPORT_CLOCK_ENABLE2;
    const CDB_RAM_FLAG_ENUM first_flag = clock1 ? CDB_RAM_CLOCK_ENABLE1 : CDB_RAM_CLOCK_ENABLE0;
    const CDB_RAM_FLAG_ENUM second_flag = clock1 ? CDB_RAM_CLOCK_ENABLE3 : CDB_RAM_CLOCK_ENABLE2;
    std::string enable;
    // The first enable wins if both qualify. With clock 1, enable 1 connected but not selected by
    // the side's flag, and enable 3 connected and selected, the register gets "_clock_enable_3".
    if (carries_value(atom->get_input_term_by_type(first, 0)) && mode(atom, side, first_flag)) {
      enable = base + (clock1 ? "_clock_enable_1" : "_clock_enable_0");
    } else if (carries_value(atom->get_input_term_by_type(second, 0)) && mode(atom, side, second_flag)) {
      enable = base + (clock1 ? "_clock_enable_3" : "_clock_enable_2");
    }
    return {base + (clock1 ? "_clock_1" : "_clock_0"), std::move(enable), std::move(clear)};
  }

  static std::string address_clear(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM side,
                                   const std::string& base) {
    // Clear 1 takes precedence if both flags are set, because a register has a single clear
    // argument.
    if (mode(atom, side, CDB_RAM_ADDRESS_CLEAR1)) return base + "_clear_1";
    if (mode(atom, side, CDB_RAM_ADDRESS_CLEAR0)) return base + "_clear_0";
    return {};
  }

  void arguments(const CDB_ATOM_NODE* atom, const std::string& base, CDB_EQN_INFO* mem) const {
    constexpr CDB_RAM_PORT_ENUM A = CDB_RAM_PORT_A;
    constexpr CDB_RAM_PORT_ENUM B = CDB_RAM_PORT_B;
    const int address[2] = {address_width(atom, A), address_width(atom, B)};
    const int data[2] = {data_width(atom, A), data_width(atom, B)};
    const int bytes[2] = {byte_width(atom, A), byte_width(atom, B)};
    // The order of this table is the order of the arguments in the text, and each group takes one
    // slot even when empty. Ten groups and eight controls make eighteen slots. Only the two
    // address groups pass a clear; the others leave it empty.
    const RAM_GROUP groups[] = {
        {DB_PORT_A_DATA_IN,
         data[0],
         "_PORT_A_data_in",
         A,
         mode(atom, A, CDB_RAM_REG_DATA_IN),
         mode(atom, A, CDB_RAM_DATA_IN_CLOCK1),
         {}},
        {DB_PORT_B_DATA_IN,
         data[1],
         "_PORT_B_data_in",
         B,
         mode(atom, B, CDB_RAM_REG_DATA_IN),
         mode(atom, B, CDB_RAM_DATA_IN_CLOCK1),
         {}},
        {DB_PORT_A_ADDRESS, address[0], "_PORT_A_address", A, mode(atom, A, CDB_RAM_REG_ADDRESS),
         mode(atom, A, CDB_RAM_ADDRESS_CLOCK1), address_clear(atom, A, base)},
        {DB_PORT_B_ADDRESS, address[1], "_PORT_B_address", B, mode(atom, B, CDB_RAM_REG_ADDRESS),
         mode(atom, B, CDB_RAM_ADDRESS_CLOCK1), address_clear(atom, B, base)},
        {DB_PORT_A_WRITE_ENABLE,
         1,
         "_PORT_A_write_enable",
         A,
         mode(atom, A, CDB_RAM_REG_WRITE_ENABLE),
         mode(atom, A, CDB_RAM_WRITE_ENABLE_CLOCK1),
         {}},
        {DB_PORT_A_READ_ENABLE,
         1,
         "_PORT_A_read_enable",
         A,
         mode(atom, A, CDB_RAM_REG_READ_ENABLE),
         mode(atom, A, CDB_RAM_READ_ENABLE_CLOCK1),
         {}},
        {DB_PORT_B_WRITE_ENABLE,
         1,
         "_PORT_B_write_enable",
         B,
         mode(atom, B, CDB_RAM_REG_WRITE_ENABLE),
         mode(atom, B, CDB_RAM_WRITE_ENABLE_CLOCK1),
         {}},
        {DB_PORT_B_READ_ENABLE,
         1,
         "_PORT_B_read_enable",
         B,
         mode(atom, B, CDB_RAM_REG_READ_ENABLE),
         mode(atom, B, CDB_RAM_READ_ENABLE_CLOCK1),
         {}},
        {DB_PORT_A_BYTE_MASK,
         bytes[0],
         "_PORT_A_byte_mask",
         A,
         mode(atom, A, CDB_RAM_REG_BYTE_MASK),
         mode(atom, A, CDB_RAM_BYTE_MASK_CLOCK1),
         {}},
        {DB_PORT_B_BYTE_MASK,
         bytes[1],
         "_PORT_B_byte_mask",
         B,
         mode(atom, B, CDB_RAM_REG_BYTE_MASK),
         mode(atom, B, CDB_RAM_BYTE_MASK_CLOCK1),
         {}},
    };
    // Each group ends with a separator, the last one included, which is why put_controls starts
    // without one.
    for (const RAM_GROUP& g : groups) {
      fill_in_ram_port_bus_eqn(atom, g.port, g.width, mem, base + g.suffix, g.registered,
                               register_names(atom, base, g.side, g.clock1, g.clear));
      mem->push_back(k_comma);
    }
    const RAM_CONTROL controls[] = {
        {DB_CLOCK0, "_clock_0"},
        {DB_CLOCK1, "_clock_1"},
        {DB_IPORT_CLOCK_ENABLE0, "_clock_enable_0"},
        {DB_IPORT_CLOCK_ENABLE1, "_clock_enable_1"},
        {DB_IPORT_CLOCK_ENABLE2, "_clock_enable_2"},
        {DB_IPORT_CLOCK_ENABLE3, "_clock_enable_3"},
        {DB_CLEAR0, "_clear_0"},
        {DB_CLEAR1, "_clear_1"},
    };
    put_controls(atom, base, controls, mem);
  }

  static std::string output_clear(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM side,
                                  const std::string& base) {
    // Uses the flags of the output register, separate from those of the address registers, with
    // the same precedence of clear 1 over clear 0.
    if (mode(atom, side, CDB_RAM_DATA_OUT_CLEAR1)) return base + "_clear_1";
    if (mode(atom, side, CDB_RAM_DATA_OUT_CLEAR0)) return base + "_clear_0";
    return {};
  }
};

struct PELGAR_RAM {
  // Clock 0 registers take enable 0, clock 1 registers enable 1, each when connected and used by the
  // side; no input register has a clear.
  static REGISTER_NAMES register_names(const CDB_ATOM_NODE* atom, const std::string& base,
                                       CDB_RAM_PORT_ENUM side, bool clock1) {
    const DB_INPUT_PORT_TYPE enable_port = clock1 ? DB_IPORT_CLOCK_ENABLE1 : DB_IPORT_CLOCK_ENABLE0;
    const CDB_RAM_FLAG_ENUM enable_flag = clock1 ? CDB_RAM_CLOCK_ENABLE1 : CDB_RAM_CLOCK_ENABLE0;
    std::string enable;
    // There is no second enable to fall back on: if the one matching the clock is unconnected or
    // not selected, the register is written without an enable.
    if (carries_value(atom->get_input_term_by_type(enable_port, 0)) && mode(atom, side, enable_flag)) {
      enable = base + (clock1 ? "_clock_enable_1" : "_clock_enable_0");
    }
    return {base + (clock1 ? "_clock_1" : "_clock_0"), std::move(enable), {}};
  }

  void arguments(const CDB_ATOM_NODE* atom, const std::string& base, CDB_EQN_INFO* mem) const {
    constexpr CDB_RAM_PORT_ENUM A = CDB_RAM_PORT_A;
    constexpr CDB_RAM_PORT_ENUM B = CDB_RAM_PORT_B;
    const int address[2] = {address_width(atom, A), address_width(atom, B)};
    const int data[2] = {data_width(atom, A), data_width(atom, B)};
    const int bytes[2] = {byte_width(atom, A), byte_width(atom, B)};
    // The simple quad port flag is read from side A and governs the second addresses of both
    // sides. When it is off their widths stay 0 and their groups are not called, so they leave no
    // empty slots.
    const bool quad = mode(atom, A, CDB_RAM_SIMPLE_QUAD_PORT);
    const int address2[2] = {quad ? address2_width(atom, A) : 0, quad ? address2_width(atom, B) : 0};
    // Writing the separator inside the helper ties it to the call: a group that is called but
    // empty keeps its slot, while one skipped by its condition has none. The basic form has six
    // groups and seven controls; quad mode adds two slots and ECC parity one.
    auto group = [&](DB_INPUT_PORT_TYPE port, int width, const char* suffix, CDB_RAM_PORT_ENUM side,
                     bool registered, bool clock1) {
      fill_in_ram_port_bus_eqn(atom, port, width, mem, base + suffix, registered,
                               register_names(atom, base, side, clock1));
      mem->push_back(k_comma);
    };
    // The optional groups take a slot of their own, so every argument stays between separators.
    if (carries_value(atom->get_input_term_by_type(DB_ECC_ENCODER_BYPASS, 0))) {
      group(DB_ECC_ENCODER_PARITY, 8, "_eccencparity", A, false, false);
    }
    // The port A groups are fixed to clock 0. On side B the data and address groups follow their
    // clock flags, while the byte mask is fixed to clock 0 as well.
    group(DB_PORT_A_DATA_IN, data[0], "_PORT_A_data_in", A, mode(atom, A, CDB_RAM_REG_DATA_IN), false);
    group(DB_PORT_B_DATA_IN, data[1], "_PORT_B_data_in", B, mode(atom, B, CDB_RAM_REG_DATA_IN),
          mode(atom, B, CDB_RAM_DATA_IN_CLOCK1));
    const bool a_address_reg = mode(atom, A, CDB_RAM_REG_ADDRESS);
    group(DB_PORT_A_ADDRESS, address[0], "_PORT_A_address", A, a_address_reg, false);
    // The second address has no register flag of its own and follows the first address of its
    // side, so both are registered alike and on the same clock.
    if (quad) group(DB_PORT_A2_ADDRESS, address2[0], "_PORT_A2_address", A, a_address_reg, false);
    const bool b_address_reg = mode(atom, B, CDB_RAM_REG_ADDRESS);
    const bool b_address_clock1 = mode(atom, B, CDB_RAM_ADDRESS_CLOCK1);
    group(DB_PORT_B_ADDRESS, address[1], "_PORT_B_address", B, b_address_reg, b_address_clock1);
    if (quad) group(DB_PORT_B2_ADDRESS, address2[1], "_PORT_B2_address", B, b_address_reg, b_address_clock1);
    group(DB_PORT_A_BYTE_MASK, bytes[0], "_PORT_A_byte_mask", A, mode(atom, A, CDB_RAM_REG_BYTE_MASK), false);
    group(DB_PORT_B_BYTE_MASK, bytes[1], "_PORT_B_byte_mask", B, mode(atom, B, CDB_RAM_REG_BYTE_MASK), false);
    const RAM_CONTROL controls[] = {
        {DB_CLOCK0, "_clock_0"},
        {DB_CLOCK1, "_clock_1"},
        {DB_IPORT_CLOCK_ENABLE0, "_clock_enable_0"},
        {DB_IPORT_CLOCK_ENABLE1, "_clock_enable_1"},
        {DB_CLEAR, "_aclear"},
        {DB_IPORT_SCLEAR, "_sclear"},
        {DB_ECC_ENCODER_BYPASS, "_eccencbypass"},
    };
    put_controls(atom, base, controls, mem);
  }

  static std::string output_clear(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM side,
                                  const std::string& base) {
    // The asynchronous-style name "_aclear" wins if both flags are set. Both names match entries
    // in the control table above, which a renamed suffix has to keep true.
    if (mode(atom, side, CDB_RAM_DATA_OUT_CLEAR0)) return base + "_aclear";
    if (mode(atom, side, CDB_RAM_DATA_OUT_SCLEAR)) return base + "_sclear";
    return {};
  }
};

bool is_block_ram_output(const CDB_ATOM_OTERM* oterm) {
  using platform::cut_eqn::used_as;
  return used_as(oterm, DB_PORT_A_DATA_OUT) || used_as(oterm, DB_PORT_B_DATA_OUT) ||
         used_as(oterm, DB_PORT_B_ECC_STATUS);
}

}  // namespace

namespace platform::cut_eqn {

CDB_RAM_FLAG_SET ram_flags(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM side) {
  CDB_RAM_FLAG_SET flags;
  const CGA_INTERFACE* cga = cga_current_interface();
  if (cga == nullptr) return flags;
  const CGA_FLAG_DATA_ENUM own =
      side == CDB_RAM_PORT_A ? CGA_FLAG_RAM_PORT_A_FLAGS : CGA_FLAG_RAM_PORT_B_FLAGS;
  // The side's own flags are preferred, and the flags of the whole memory are read only if those
  // are not available, so both sides then see the same set.
  if (!cga->get_flag_words(atom, own, flags.words().data(), CDB_RAM_FLAG_SET::k_words) &&
      !cga->get_flag_words(atom, CGA_FLAG_RAM_FLAGS, flags.words().data(), CDB_RAM_FLAG_SET::k_words)) {
    // Returns a fresh empty set instead of the one passed to the two failed reads, so nothing they
    // may have left in its words is taken for a flag.
    return CDB_RAM_FLAG_SET();
  }
  return flags;
}

unsigned ram_number(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM side, CGA_UINT_DATA_ENUM whole,
                    CGA_UINT_DATA_ENUM port_a, CGA_UINT_DATA_ENUM port_b) {
  const CGA_INTERFACE* cga = cga_current_interface();
  unsigned value = 0;
  if (cga == nullptr) return 0;
  // Success is judged by the return value and not by the number, so a stored width of 0 counts as
  // found and does not lead to the fallback.
  if (cga->get_uint_data(atom, side == CDB_RAM_PORT_A ? port_a : port_b, &value)) return value;
  if (cga->get_uint_data(atom, whole, &value)) return value;
  return 0;
}

void fill_in_hram_outputs(const CDB_ATOM_OTERM* oterm, CDB_EQN_INFO* eq) {
  CUT_EQN_CHECK(oterm != nullptr,
                "CUT_EQN_UTIL_IMP::visit_atom_generate_hram_eqn_common expects non-null oterm");
  // Only the read data of port B has an equation on an MLAB; for other outputs the caller's list
  // is left as it was.
  if (used_as(oterm, DB_PORT_B_DATA_OUT)) fill_in_hram_eqn(oterm, eq);
}

void fill_in_dravon_ram_outputs(const CDB_ATOM_OTERM* oterm, CDB_EQN_INFO* eq) {
  CUT_EQN_CHECK(oterm != nullptr, "CUT_EQN_UTIL_IMP::visit_atom_dravon_ram expects non-null oterm");
  // The filter runs before the type check, so an output without an equation returns quietly
  // whatever its atom type. It also guarantees that ram_output_of sees one of the three outputs it
  // distinguishes.
  if (!is_block_ram_output(oterm)) return;
  CUT_EQN_CHECK(oterm->get_my_node()->get_atom_type() == CDB_ATOM_DRAVON_RAM_BLOCK_ENUM,
                "Dravon RAM Equation writer can only be called on Dravon RAMs.");
  fill_in_block_ram_eqn(oterm, eq, DRAVON_RAM{});
}

void fill_in_pelgar_ram_outputs(const CDB_ATOM_OTERM* oterm, CDB_EQN_INFO* eq) {
  CUT_EQN_CHECK(oterm != nullptr, "CUT_EQN_UTIL_IMP::visit_atom_pelgar_ram expects non-null oterm");
  if (!is_block_ram_output(oterm)) return;
  CUT_EQN_CHECK(oterm->get_my_node()->get_atom_type() == CDB_ATOM_PELGAR_RAM_BLOCK_ENUM,
                "Pelgar RAM Equation writer can only be called on Pelgar RAMs.");
  // The family object holds no data; it only selects which argument list and which output clear
  // the shared frame uses.
  fill_in_block_ram_eqn(oterm, eq, PELGAR_RAM{});
}

}  // namespace platform::cut_eqn
