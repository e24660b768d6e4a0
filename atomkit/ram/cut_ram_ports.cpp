// CUT_RAM_UTIL: the physical clock, clock-enable and clear inputs behind each RAM register, the
// observable outputs of registered inputs, the clock checks and the clock-enable rewiring passes.
#include <string>

#include "atomkit/ram/cut_ram_internal.h"
#include "cut_debug.h"
#include "cut_msgr.h"
#include "cut_ram_util.h"
#include "cut_signal.h"
#include "platform/catalog/dsym_enum_text.h"
#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cga_interface.h"

namespace {

using cut_ram::plays;

// The enum's maximum value stands for "no such port", so every lookup below can return one plain
// value. It must be compared with before use as a port; create_iterm_from_input_if_necessary
// rejects it by its range check.
DB_INPUT_PORT_TYPE none() { return static_cast<DB_INPUT_PORT_TYPE>(dsym_get_max_enum<DB_INPUT_PORT_TYPE>()); }

// The clock as the mode flags choose it, before it is tied to a pin. In the alternate form of
// physical_clock, CLOCK0 can mean DB_CLOCK0 for port A but DB_ALT_CLOCK0 for port B.
enum CLOCK_ENUM : int { NO_CLOCK = 0, CLOCK0 = 1, CLOCK1 = 2 };
// CE_UNUSED means there is no register, or, with two enables, that the enable of its clock is not
// driven. CE_BYPASSED means the register exists but ignores enables. Only CE_USED leads to an
// enable port.
enum CE_STATE : int { CE_UNUSED = 0, CE_USED = 1, CE_BYPASSED = 2 };
// With four enables the kind picks the flag group to read. With two enables only the difference
// between ENABLE_INPUT and the rest counts, because it tells physical_clock whether the input or
// the output register is meant.
enum ENABLE_KIND : int { ENABLE_INPUT, ENABLE_CORE, ENABLE_OUTPUT };

// The defaults describe a RAM without registers. decode overwrites just what the flags show, so
// port B stays at NO_CLOCK and CE_UNUSED when port A's mode has no second port.
struct CLOCK_CONFIG {
  // Indexed by enable number. Entries 2 and 3 stay 0 for an atom with two enables.
  int enable_used[4] = {0, 0, 0, 0};
  CLOCK_ENUM a_clk_in = NO_CLOCK, a_clk_out = NO_CLOCK, b_clk_in = NO_CLOCK, b_clk_out = NO_CLOCK;
  CE_STATE a_ena_in = CE_UNUSED, a_core_ena = CE_UNUSED, a_ena_out = CE_UNUSED;
  CE_STATE b_ena_in = CE_UNUSED, b_core_ena = CE_UNUSED, b_ena_out = CE_UNUSED;
};

// The index is the enable number. rewire_domain relies on this order: domain d owns entries d and
// d + 2.
constexpr DB_INPUT_PORT_TYPE k_enables[4] = {DB_IPORT_CLOCK_ENABLE0, DB_IPORT_CLOCK_ENABLE1, DB_IPORT_CLOCK_ENABLE2,
                                             DB_IPORT_CLOCK_ENABLE3};

// Having clock enable 2 at all is the test for the four-enable form, whether or not it is
// connected. The two forms are decoded by different rules throughout.
bool has_four_enables(const CDB_ATOM_NODE* atom) { return atom->implements(DB_IPORT_CLOCK_ENABLE2); }

bool connected(const CDB_ATOM_ITERM* iterm) { return iterm != nullptr && iterm->is_connected(); }

// GND counts as used because it holds the register disabled, which matters to the configuration.
// An input with neither a source nor GND, such as one tied to VCC, counts as unused.
bool enable_used(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, 0);
  return iterm != nullptr && iterm->is_connected(true) && (iterm->get_source() != nullptr || iterm->is_gnd());
}

// Quad port is left out on purpose of this test: callers that accept it too, such as decode and
// output_clear_type, ask for that flag separately.
bool dual(const CDB_RAM_FLAG_SET& a) { return a.is_set(CDB_RAM_DUAL_PORT) || a.is_set(CDB_RAM_BIDIR_DUAL_PORT); }

// Declared early because decode_port calls it, while for two enables it leads through
// physical_clock and bypass_mismatch back to decode. This cannot recurse: decode_port calls it
// just for four enables, and in that form it returns before reaching physical_clock. Keep both
// halves of that split when changing either function.
DB_INPUT_PORT_TYPE enable_of_clock(const CDB_ATOM_NODE* atom, CLOCK_ENUM clock, CDB_RAM_PORT_ENUM side, ENABLE_KIND kind);

// Writes through the pointers only for registers that exist, so the caller's defaults remain for
// the rest. The pointers aim into cfg itself, and cfg.enable_used must be filled before the call.
void decode_port(const CDB_ATOM_NODE* atom, const CDB_RAM_FLAG_SET& f, CDB_RAM_PORT_ENUM side, bool four,
                 const CLOCK_CONFIG& cfg, CLOCK_ENUM* clk_in, CE_STATE* ena_in, CE_STATE* core_ena, CLOCK_ENUM* clk_out,
                 CE_STATE* ena_out) {
  // The address register stands for all inputs of the port: its flag decides whether the port has
  // an input clock.
  if (f.is_set(CDB_RAM_REG_ADDRESS)) {
    *clk_in = f.is_set(CDB_RAM_INPUT_CLOCK1) ? CLOCK1 : CLOCK0;
    // With four enables the flags alone decide and enable_used is not consulted. With two, the
    // core state is never written and stays CE_UNUSED.
    if (four) {
      *ena_in = enable_of_clock(atom, *clk_in, side, ENABLE_INPUT) == none() ? CE_BYPASSED : CE_USED;
      *core_ena = enable_of_clock(atom, *clk_in, side, ENABLE_CORE) == none() ? CE_BYPASSED : CE_USED;
    } else if (cfg.enable_used[*clk_in == CLOCK1 ? 1 : 0] != 0) {
      *ena_in = f.is_set(CDB_RAM_INPUT_CE_BYPASS) ? CE_BYPASSED : CE_USED;
    }
  }
  // Output registers are decoded separately, since they may run on another clock. For example,
  // with two enables, an output on CLOCK1 while enable 1 is undriven gets *clk_out = CLOCK1 but
  // keeps CE_UNUSED, whatever its bypass flag says.
  if (f.is_set(CDB_RAM_REG_DATA_OUT)) {
    *clk_out = f.is_set(CDB_RAM_OUTPUT_CLOCK1) ? CLOCK1 : CLOCK0;
    // The output register can select enables 0 and 1 only; enables 2 and 3 serve the input and
    // core groups.
    if (four) {
      *ena_out = f.is_set(CDB_RAM_OUTPUT_ENA0) || f.is_set(CDB_RAM_OUTPUT_ENA1) ? CE_USED : CE_BYPASSED;
    } else if (cfg.enable_used[*clk_out == CLOCK1 ? 1 : 0] != 0) {
      *ena_out = f.is_set(CDB_RAM_OUTPUT_CE_BYPASS) ? CE_BYPASSED : CE_USED;
    }
  }
}

CLOCK_CONFIG decode(const CDB_ATOM_NODE* atom) {
  CLOCK_CONFIG cfg;
  const bool four = has_four_enables(atom);
  // Must run before decode_port, which reads these entries to tell an unused enable from a
  // bypassed one.
  for (int e = 0; e < (four ? 4 : 2); ++e) cfg.enable_used[e] = enable_used(atom, k_enables[e]) ? 1 : 0;
  const CDB_RAM_FLAG_SET a = CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_A);
  decode_port(atom, a, CDB_RAM_PORT_A, four, cfg, &cfg.a_clk_in, &cfg.a_ena_in, &cfg.a_core_ena, &cfg.a_clk_out,
              &cfg.a_ena_out);
  // Port A's mode says whether port B exists, so port B's own flags are not read for a single-port
  // RAM or a ROM.
  if (!a.is_set(CDB_RAM_DUAL_PORT) && !a.is_set(CDB_RAM_BIDIR_DUAL_PORT) && !a.is_set(CDB_RAM_QUAD_PORT)) return cfg;
  const CDB_RAM_FLAG_SET b = CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_B);
  decode_port(atom, b, CDB_RAM_PORT_B, four, cfg, &cfg.b_clk_in, &cfg.b_ena_in, &cfg.b_core_ena, &cfg.b_clk_out,
              &cfg.b_ena_out);
  return cfg;
}

// True when the input and output registers of one port treat the clock enable differently. Both
// bypassed or neither bypassed gives false.
bool exactly_one_bypass(const CDB_RAM_FLAG_SET& f) {
  return f.is_set(CDB_RAM_INPUT_CE_BYPASS) != f.is_set(CDB_RAM_OUTPUT_CE_BYPASS);
}

DB_INPUT_PORT_TYPE bypass_mismatch(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM side, bool input);

// Turns a logical clock into the clock pin that carries it. Outside the alternate form this is a
// direct mapping; inside it the answer also depends on the port side and, when bypasses differ, on
// whether the input or output register is asked about.
DB_INPUT_PORT_TYPE physical_clock(const CDB_ATOM_NODE* atom, CLOCK_ENUM clock, CDB_RAM_PORT_ENUM side, bool input) {
  const CDB_RAM_FLAG_SET a = CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_A);
  const CDB_ATOM_ITERM* alt0 = atom->get_input_term_by_type(DB_ALT_CLOCK0, 0);
  const CDB_ATOM_ITERM* clk1 = atom->get_input_term_by_type(DB_CLOCK1, 0);
  // Two ways into the alternate form: the alternate block type with its second clock 0 connected,
  // or a single-port RAM whose DB_CLOCK1 is connected and marked special for the assembler.
  const bool alternate =
      (CUT_RAM_UTIL::get_target_block_type(atom) == k_cdb_ram_alternate_block_type && connected(alt0)) ||
      (a.is_set(CDB_RAM_SINGLE_PORT) && connected(clk1) && clk1->is_special_for_assembler());
  if (!alternate) return clock == CLOCK0 ? DB_CLOCK0 : clock == CLOCK1 ? DB_CLOCK1 : none();
  const CDB_RAM_FLAG_SET b = CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_B);
  // With two enables, the enable follows from the clock pin, so registers that differ in bypass
  // need different pins even on the same logical clock. One mismatched port is enough to switch
  // both ports to this path. The clock argument is not passed on: bypass_mismatch decodes the atom
  // again.
  if (exactly_one_bypass(a) || exactly_one_bypass(b)) return bypass_mismatch(atom, side, input);
  // Each port has its own pin for clock 0 here, so the same logical clock gives DB_CLOCK0 for port
  // A and DB_ALT_CLOCK0 for port B.
  if (clock == CLOCK0) return side == CDB_RAM_PORT_B ? DB_ALT_CLOCK0 : DB_CLOCK0;
  // Port A takes the alternate pin only in a dual-port RAM, where DB_CLOCK1 is left to port B.
  // Without a port B it uses DB_CLOCK1 itself.
  if (clock == CLOCK1) return side == CDB_RAM_PORT_A && dual(a) ? DB_ALT_CLOCK1 : DB_CLOCK1;
  return none();
}

// Finds which enable pin gates a register. It does not test whether the register really uses an
// enable; most callers check the CE_STATE first.
DB_INPUT_PORT_TYPE enable_of_clock(const CDB_ATOM_NODE* atom, CLOCK_ENUM clock, CDB_RAM_PORT_ENUM side,
                                   ENABLE_KIND kind) {
  // Two-enable form: each clock pin has a fixed partner enable, so the clock pin is found first
  // and then translated. DB_ALT_CLOCK0, for instance, gives DB_ALT_CLOCK_ENABLE0.
  if (!has_four_enables(atom)) {
    const DB_INPUT_PORT_TYPE clk = physical_clock(atom, clock, side, kind == ENABLE_INPUT);
    switch (clk) {
      case DB_CLOCK0: return DB_IPORT_CLOCK_ENABLE0;
      case DB_CLOCK1: return DB_IPORT_CLOCK_ENABLE1;
      case DB_ALT_CLOCK0: return DB_ALT_CLOCK_ENABLE0;
      case DB_ALT_CLOCK1: return DB_ALT_CLOCK_ENABLE1;
      default: return none();
    }
  }
  // Four-enable form: the flags name the enable directly, so the clock argument has no effect from
  // here on.
  const CDB_RAM_FLAG_SET f = CUT_RAM_UTIL::get_ram_mode(atom, side);
  if (kind == ENABLE_OUTPUT) {
    // If both output flags are set, enable 0 wins.
    if (f.is_set(CDB_RAM_OUTPUT_ENA0)) return DB_IPORT_CLOCK_ENABLE0;
    return f.is_set(CDB_RAM_OUTPUT_ENA1) ? DB_IPORT_CLOCK_ENABLE1 : none();
  }
  const CDB_RAM_FLAG_ENUM input[4] = {CDB_RAM_INPUT_ENA0, CDB_RAM_INPUT_ENA1, CDB_RAM_INPUT_ENA2, CDB_RAM_INPUT_ENA3};
  const CDB_RAM_FLAG_ENUM core[4] = {CDB_RAM_CORE_ENA0, CDB_RAM_CORE_ENA1, CDB_RAM_CORE_ENA2, CDB_RAM_CORE_ENA3};
  // The lowest-numbered flag wins when several are set. None set yields none(), which decode_port
  // turns into CE_BYPASSED.
  for (int e = 0; e < 4; ++e) {
    if (f.is_set(kind == ENABLE_INPUT ? input[e] : core[e])) return k_enables[e];
  }
  return none();
}

// Gives each register its own clock pin where input and output enables differ. The answer stays
// none() when the block type or the bypass flags do not fit, or when the register asked about has
// no clock.
DB_INPUT_PORT_TYPE bypass_mismatch(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM side, bool input) {
  const char* label = side == CDB_RAM_PORT_A ? (input ? "port A input clock port = " : "port A output clock port = ")
                                             : (input ? "port B input clock port = " : "port B output clock port = ");
  DB_INPUT_PORT_TYPE answer = none();
  const CDB_RAM_BLOCK_TYPE_ENUM block = CUT_RAM_UTIL::get_block_type(atom);
  const CDB_RAM_FLAG_SET a = CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_A);
  const CDB_RAM_FLAG_SET b = CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_B);
  // This tests the block type from get_block_type, whereas physical_clock tests the target block
  // type, so AUTO has to be accepted here as well.
  if ((block == k_cdb_ram_alternate_block_type || block == CDB_RAM_BLOCK_TYPE_AUTO) &&
      (exactly_one_bypass(a) || exactly_one_bypass(b))) {
    const CLOCK_CONFIG c = decode(atom);
    // The assignments below take DB_CLOCK0 as port A's input pin, which holds only if its inputs
    // are registered on clock 0.
    CUT_RAM_CHECK(c.a_clk_in == CLOCK0);
    if (side == CDB_RAM_PORT_A && input) {
      answer = DB_CLOCK0;
    } else if (side == CDB_RAM_PORT_A) {
      // Example with two enables: input and output both on CLOCK0, enable 0 driven, only the input
      // bypassed. Then a_ena_in is CE_BYPASSED and a_ena_out is CE_USED, so the output moves off
      // DB_CLOCK0: to DB_ALT_CLOCK1 in a dual-port RAM, to DB_CLOCK1 in a ROM or single-port RAM.
      if (c.a_clk_out == CLOCK0) {
        if (c.a_ena_in == c.a_ena_out) {
          answer = DB_CLOCK0;
        } else {
          // Both registers are on clock 0, so the same enable decides for both. If their states
          // differ, neither may be CE_UNUSED.
          CUT_RAM_CHECK(c.a_ena_out != CE_UNUSED);
          CUT_RAM_CHECK(c.a_ena_in != CE_UNUSED);
          answer = a.is_set(CDB_RAM_ROM) || a.is_set(CDB_RAM_SINGLE_PORT) ? DB_CLOCK1 : DB_ALT_CLOCK1;
        }
      } else if (c.a_clk_out == CLOCK1) {
        // In a dual-port RAM DB_CLOCK1 belongs to port B, so port A's output gets the alternate
        // pin. Otherwise DB_CLOCK1 is free, but it must be connected.
        if (dual(a)) {
          answer = DB_ALT_CLOCK1;
        } else {
          const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(DB_CLOCK1, 0);
          CUT_RAM_CHECK_TEXT(cdb_iterm_is_connected(iterm, false), "cdb_is_connected(iterm)");
          answer = DB_CLOCK1;
        }
      }
    } else if (dual(a)) {
      // Worked out even when the output is asked about, because the output's pin depends on which
      // pin the input has taken.
      DB_INPUT_PORT_TYPE b_input = none();
      if (c.b_clk_in == CLOCK0) {
        b_input = DB_ALT_CLOCK0;
      } else if (c.b_clk_in == CLOCK1) {
        // Both port B registers want clock 1 but with different enables. The output keeps
        // DB_CLOCK1 and the input moves to DB_ALT_CLOCK0.
        if (c.enable_used[1] != 0 && c.b_clk_out == CLOCK1 && c.b_ena_out != c.b_ena_in) {
          CUT_RAM_CHECK(c.b_ena_out != CE_UNUSED);
          CUT_RAM_CHECK(c.b_ena_in != CE_UNUSED);
          b_input = DB_ALT_CLOCK0;
        } else {
          b_input = DB_CLOCK1;
        }
      }
      if (input) {
        answer = b_input;
      } else if (c.b_clk_out == CLOCK0) {
        // Input and output share DB_ALT_CLOCK0 when both are on clock 0 with equal enable states.
        // If the states differ, the input holds DB_ALT_CLOCK0 and the output gets DB_CLOCK1. With
        // the input on clock 1, DB_ALT_CLOCK0 is free and the output takes it.
        answer = c.b_clk_in == CLOCK0 && c.b_ena_in == c.b_ena_out ? DB_ALT_CLOCK0
                 : b_input == DB_ALT_CLOCK0                          ? DB_CLOCK1
                                                                     : DB_ALT_CLOCK0;
      } else if (c.b_clk_out == CLOCK1) {
        answer = DB_CLOCK1;
      }
    }
  }
  // The no-port value is logged under its own text, so dsym_enum_text is asked about real ports
  // only.
  if (answer == none()) {
    cut_debug_printf(2, "%s", cut_safe_printf_text("CUT_QUOR_RAM_UTIL: %sdsym_get_max_enum<DB_INPUT_PORT_TYPE>()", label).c_str());
  } else {
    cut_debug_printf(2, "%s",
                     cut_safe_printf_text("CUT_QUOR_RAM_UTIL: %s%s", label, dsym_enum_text(answer)).c_str());
  }
  return answer;
}

bool in_port_a_group(DB_INPUT_PORT_TYPE p) {
  return p == DB_PORT_A_DATA_IN || p == DB_PORT_A_ADDRESS || p == DB_PORT_A_BYTE_MASK || p == DB_PORT_A_WRITE_ENABLE ||
         p == DB_PORT_A_READ_ENABLE || p == DB_PORT_A_ADDRESS_STALL;
}
bool in_port_b_group(DB_INPUT_PORT_TYPE p) {
  return p == DB_PORT_B_DATA_IN || p == DB_PORT_B_ADDRESS || p == DB_PORT_B_BYTE_MASK || p == DB_PORT_B_WRITE_ENABLE ||
         p == DB_PORT_B_READ_ENABLE || p == DB_PORT_B_ADDRESS_STALL;
}
// The ECC status shares clock, enable and clear with port B's data output, so lookups treat both
// alike.
bool is_b_output(DB_OUTPUT_PORT_TYPE p) { return p == DB_PORT_B_DATA_OUT || p == DB_PORT_B_ECC_STATUS; }

const DEV_BASIC_INFO* current_basic_info() {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  CUT_RAM_CHECK(device != 0);
  const DEV_BASIC_INFO* dev_basic_info = device->get_basic_info();
  CUT_RAM_CHECK(dev_basic_info != 0);
  return dev_basic_info;
}

// Clear port of a clear type (1 clear_0, 2 clear_1, 3 ACLR, 4 SCLR).
DB_INPUT_PORT_TYPE clear_port(const CDB_ATOM_NODE* atom, int type, CDB_RAM_PORT_ENUM side) {
  // The alternate block has no ports for types 3 and 4, hence none() for them. For port B, one
  // connected alternate clear moves both types to the alternate pair: with just DB_ALT_CLEAR1
  // connected, type 1 still answers DB_ALT_CLEAR0.
  if (CUT_RAM_UTIL::get_target_block_type(atom) == k_cdb_ram_alternate_block_type) {
    const bool alt = side == CDB_RAM_PORT_B && (connected(atom->get_input_term_by_type(DB_ALT_CLEAR0, 0)) ||
                                                connected(atom->get_input_term_by_type(DB_ALT_CLEAR1, 0)));
    if (type == 1) return alt ? DB_ALT_CLEAR0 : DB_CLEAR0;
    if (type == 2) return alt ? DB_ALT_CLEAR1 : DB_CLEAR1;
    return none();
  }
  switch (type) {
    case 1: return DB_CLEAR0;
    case 2: return DB_CLEAR1;
    case 3: return DB_CLEAR;
    case 4: return DB_IPORT_SCLEAR;
    default: return none();
  }
}

// Returns the type code that clear_port expects, or 0 for no clear. The numbers must stay in step
// with clear_port.
int output_clear_type(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM side) {
  const CDB_RAM_FLAG_SET a = CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_A);
  const CGA_INTERFACE* cga = cga_current_interface();
  // Without a current interface the Dravon rules apply. They pick between two numbered clears (1
  // or 2), while other families pick between asynchronous and synchronous clear (3 or 4).
  const bool dravon_form = cga == nullptr || cga->get_family() == DEV_FAMILY_DRAVON;
  if (side == CDB_RAM_PORT_B) {
    // Port B has an output to clear in dual mode, and in quad mode only outside the Dravon form.
    const bool looked_at =
        dual(a) || (!dravon_form && a.is_set(CDB_RAM_QUAD_PORT));
    if (!looked_at) return 0;
  }
  const CDB_RAM_FLAG_SET f = side == CDB_RAM_PORT_A ? a : CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_B);
  // The synchronous clear wins if both flags are set.
  if (!dravon_form) return f.is_set(CDB_RAM_SCLEAR_DATA_OUT) ? 4 : f.is_set(CDB_RAM_CLEAR_DATA_OUT) ? 3 : 0;
  if (!f.is_set(CDB_RAM_CLEAR_DATA_OUT)) return 0;
  return f.is_set(CDB_RAM_CLEAR_DATA_OUT_CLR1) ? 2 : 1;
}

}  // namespace

// Input ports of one side share one input clock, so the port is used only to find its side. A null
// atom or a port of neither group yields none().
DB_INPUT_PORT_TYPE CUT_RAM_UTIL::get_physical_port_clock(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  if (atom == nullptr) return none();
  const CLOCK_CONFIG c = decode(atom);
  if (in_port_a_group(port)) return physical_clock(atom, c.a_clk_in, CDB_RAM_PORT_A, true);
  if (in_port_b_group(port)) return physical_clock(atom, c.b_clk_in, CDB_RAM_PORT_B, true);
  return none();
}

// The output version passes input = false, which matters when bypasses differ: input and output of
// the same side may then sit on different pins.
DB_INPUT_PORT_TYPE CUT_RAM_UTIL::get_physical_port_clock(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  if (atom == nullptr) return none();
  const CLOCK_CONFIG c = decode(atom);
  if (port == DB_PORT_A_DATA_OUT) return physical_clock(atom, c.a_clk_out, CDB_RAM_PORT_A, false);
  if (is_b_output(port)) return physical_clock(atom, c.b_clk_out, CDB_RAM_PORT_B, false);
  return none();
}

// The device is checked first, even for a null atom, so a current device is required for any call.
DB_INPUT_PORT_TYPE CUT_RAM_UTIL::get_physical_port_clock_enable(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  const DEV_BASIC_INFO* info = current_basic_info();
  if (atom == nullptr) return none();
  // On devices that say so, write and read enables are gated by the core enable, while data,
  // address and byte mask keep the input enable. The flag's validity is tested before its value is
  // read; && keeps that order.
  const bool core = info->is_valid_bool_enum(DEV_BASIC_INFO_BOOL_RAM_ENABLES_ON_CORE_CLOCK_ENABLE) &&
                    info->get_bool_data(DEV_BASIC_INFO_BOOL_RAM_ENABLES_ON_CORE_CLOCK_ENABLE) &&
                    (port == DB_PORT_A_WRITE_ENABLE || port == DB_PORT_A_READ_ENABLE ||
                     port == DB_PORT_B_WRITE_ENABLE || port == DB_PORT_B_READ_ENABLE);
  const CLOCK_CONFIG c = decode(atom);
  const ENABLE_KIND kind = core ? ENABLE_CORE : ENABLE_INPUT;
  if (in_port_a_group(port)) {
    // The state test is needed because, with two enables, enable_of_clock derives a pin from the
    // clock alone and would name one for a bypassed register too.
    return (core ? c.a_core_ena : c.a_ena_in) == CE_USED ? enable_of_clock(atom, c.a_clk_in, CDB_RAM_PORT_A, kind)
                                                         : none();
  }
  if (in_port_b_group(port)) {
    return (core ? c.b_core_ena : c.b_ena_in) == CE_USED ? enable_of_clock(atom, c.b_clk_in, CDB_RAM_PORT_B, kind)
                                                         : none();
  }
  return none();
}

DB_INPUT_PORT_TYPE CUT_RAM_UTIL::get_physical_port_clock_enable(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  if (atom == nullptr) return none();
  const CLOCK_CONFIG c = decode(atom);
  if (port == DB_PORT_A_DATA_OUT) {
    // As for inputs, the state is tested before the pin is looked up, so a bypassed output
    // register reports no enable.
    return c.a_ena_out == CE_USED ? enable_of_clock(atom, c.a_clk_out, CDB_RAM_PORT_A, ENABLE_OUTPUT) : none();
  }
  if (is_b_output(port)) {
    return c.b_ena_out == CE_USED ? enable_of_clock(atom, c.b_clk_out, CDB_RAM_PORT_B, ENABLE_OUTPUT) : none();
  }
  return none();
}

DB_INPUT_PORT_TYPE CUT_RAM_UTIL::get_physical_port_core_clock_enable(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM side) {
  if (atom == nullptr) return none();
  // NO_CLOCK is enough here, since the four-enable path reads flags only.
  if (has_four_enables(atom)) return enable_of_clock(atom, NO_CLOCK, side, ENABLE_CORE);
  // With two enables there is no separate core enable, so the pin paired with the input clock is
  // returned. No CE_STATE is tested, so a bypassed input enable is still named here, unlike in
  // get_physical_port_clock_enable.
  const CLOCK_CONFIG c = decode(atom);
  if (side == CDB_RAM_PORT_A) return enable_of_clock(atom, c.a_clk_in, side, ENABLE_INPUT);
  if (side == CDB_RAM_PORT_B) return enable_of_clock(atom, c.b_clk_in, side, ENABLE_INPUT);
  return none();
}

// Does not use decode: it reads a different set of flags, CDB_RAM_REG_INPUT for the registers and
// CDB_RAM_INPUT_CLOCK1_ALT for port B's clock, and builds the states itself.
DB_INPUT_PORT_TYPE CUT_RAM_UTIL::get_hv_physical_port_clock_enable(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  if (atom == nullptr) return none();
  const bool ce0 = enable_used(atom, DB_IPORT_CLOCK_ENABLE0);
  const bool ce1 = enable_used(atom, DB_IPORT_CLOCK_ENABLE1);
  const CDB_RAM_FLAG_SET a = get_ram_mode(atom, CDB_RAM_PORT_A);
  const CDB_RAM_FLAG_SET b = get_ram_mode(atom, CDB_RAM_PORT_B);
  CLOCK_ENUM a_clk = NO_CLOCK, b_clk = NO_CLOCK;
  CE_STATE a_state = CE_UNUSED, b_state = CE_UNUSED;
  if (a.is_set(CDB_RAM_REG_INPUT)) {
    a_clk = CLOCK0;
    a_state = ce0 && a.is_set(CDB_RAM_INPUT_ENA0) ? CE_USED : CE_BYPASSED;
  }
  if (b.is_set(CDB_RAM_REG_INPUT)) {
    b_clk = b.is_set(CDB_RAM_INPUT_CLOCK1_ALT) ? CLOCK1 : CLOCK0;
    const bool used = ce1 && (b_clk == CLOCK1 ? b.is_set(CDB_RAM_INPUT_ENA1) : b.is_set(CDB_RAM_INPUT_ENA0));
    if (used) b_state = CE_USED;
  }
  // Called for its device checks; the result is not used.
  current_basic_info();
  if (in_port_a_group(port) && a_state == CE_USED) return enable_of_clock(atom, a_clk, CDB_RAM_PORT_A, ENABLE_INPUT);
  if (in_port_b_group(port) && b_state == CE_USED) return enable_of_clock(atom, b_clk, CDB_RAM_PORT_B, ENABLE_INPUT);
  return none();
}

DB_INPUT_PORT_TYPE CUT_RAM_UTIL::get_physical_port_clear(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  if (atom == nullptr) return none();
  // One row per clearable input: the flag that says it is cleared, and the flag that selects clear
  // 1 over clear 0. Port B's write and read enable share one pair of flags. Inputs without a row,
  // such as port A's read enable, have no clear.
  struct ROW {
    DB_INPUT_PORT_TYPE port;
    CDB_RAM_PORT_ENUM side;
    CDB_RAM_FLAG_ENUM cleared;
    CDB_RAM_FLAG_ENUM clr1;
  };
  static constexpr ROW k_rows[] = {
      {DB_PORT_A_DATA_IN, CDB_RAM_PORT_A, CDB_RAM_CLEAR_DATA_IN, CDB_RAM_CLEAR_DATA_IN_CLR1},
      {DB_PORT_A_WRITE_ENABLE, CDB_RAM_PORT_A, CDB_RAM_CLEAR_WE, CDB_RAM_CLEAR_WE_CLR1},
      {DB_PORT_A_ADDRESS, CDB_RAM_PORT_A, CDB_RAM_CLEAR_ADDRESS, CDB_RAM_CLEAR_ADDRESS_CLR1},
      {DB_PORT_A_BYTE_MASK, CDB_RAM_PORT_A, CDB_RAM_CLEAR_BYTE_ENA, CDB_RAM_CLEAR_BYTE_ENA_CLR1},
      {DB_PORT_B_DATA_IN, CDB_RAM_PORT_B, CDB_RAM_CLEAR_DATA_IN, CDB_RAM_CLEAR_DATA_IN_CLR1},
      {DB_PORT_B_WRITE_ENABLE, CDB_RAM_PORT_B, CDB_RAM_CLEAR_WE_RE, CDB_RAM_CLEAR_WE_RE_CLR1},
      {DB_PORT_B_READ_ENABLE, CDB_RAM_PORT_B, CDB_RAM_CLEAR_WE_RE, CDB_RAM_CLEAR_WE_RE_CLR1},
      {DB_PORT_B_ADDRESS, CDB_RAM_PORT_B, CDB_RAM_CLEAR_ADDRESS, CDB_RAM_CLEAR_ADDRESS_CLR1},
      {DB_PORT_B_BYTE_MASK, CDB_RAM_PORT_B, CDB_RAM_CLEAR_BYTE_ENA, CDB_RAM_CLEAR_BYTE_ENA_CLR1},
  };
  for (const ROW& row : k_rows) {
    if (row.port != port) continue;
    // Port B's rows count only in dual mode, which is taken from port A's flags. A quad-port RAM
    // gets none().
    if (row.side == CDB_RAM_PORT_B && !dual(get_ram_mode(atom, CDB_RAM_PORT_A))) return none();
    const CDB_RAM_FLAG_SET f = get_ram_mode(atom, row.side);
    // The clr1 flag has meaning only when the cleared flag is set. Cleared with clr1 gives type 2,
    // which is DB_CLEAR1 outside the alternate block; cleared alone gives type 1, DB_CLEAR0.
    const int type = !f.is_set(row.cleared) ? 0 : f.is_set(row.clr1) ? 2 : 1;
    return clear_port(atom, type, row.side);
  }
  return none();
}

DB_INPUT_PORT_TYPE CUT_RAM_UTIL::get_physical_port_clear(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  if (atom == nullptr) return none();
  if (port == DB_PORT_A_DATA_OUT) return clear_port(atom, output_clear_type(atom, CDB_RAM_PORT_A), CDB_RAM_PORT_A);
  if (is_b_output(port)) return clear_port(atom, output_clear_type(atom, CDB_RAM_PORT_B), CDB_RAM_PORT_B);
  return none();
}

DB_INPUT_PORT_TYPE CUT_RAM_UTIL::get_physical_output_port_clear(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM side) {
  // Any side other than A or B is rejected here, before the null test, because clear_port and
  // output_clear_type treat whatever is not port A or B without complaint.
  CUT_RAM_CHECK_TEXT(side == CDB_RAM_PORT_A || side == CDB_RAM_PORT_B, "unknown port side of ram");
  if (atom == nullptr) return none();
  return clear_port(atom, output_clear_type(atom, side), side);
}

// Maps a registered input to the output port on which its register can be observed, and gives its
// name. Address stall inputs have no such output and end in CUT_RAM_FAIL, as does any other
// unlisted port; name is then left unchanged.
DB_OUTPUT_PORT_TYPE CUT_RAM_UTIL::get_observable_port_type(DB_INPUT_PORT_TYPE port, std::string& name) {
  struct ROW {
    DB_INPUT_PORT_TYPE port;
    DB_OUTPUT_PORT_TYPE out;
    const char* name;
  };
  static constexpr ROW k_rows[] = {
      {DB_PORT_A_DATA_IN, DB_OPORT_PORTA_DATAIN_REG, "porta_datain_reg"},
      {DB_PORT_A_WRITE_ENABLE, DB_OPORT_PORTA_WE_REG, "porta_we_reg"},
      {DB_PORT_A_READ_ENABLE, DB_OPORT_PORTA_RE_REG, "porta_re_reg"},
      {DB_PORT_B_DATA_IN, DB_OPORT_PORTB_DATAIN_REG, "portb_datain_reg"},
      {DB_PORT_B_WRITE_ENABLE, DB_OPORT_PORTB_WE_REG, "portb_we_reg"},
      {DB_PORT_B_READ_ENABLE, DB_OPORT_PORTB_RE_REG, "portb_re_reg"},
      {DB_PORT_A_ADDRESS, DB_OPORT_PORTA_ADDRESS_REG, "porta_address_reg"},
      {DB_PORT_B_ADDRESS, DB_OPORT_PORTB_ADDRESS_REG, "portb_address_reg"},
      {DB_PORT_A_BYTE_MASK, DB_OPORT_PORTA_BYTENA_REG, "porta_bytena_reg"},
      {DB_PORT_B_BYTE_MASK, DB_OPORT_PORTB_BYTENA_REG, "portb_bytena_reg"},
  };
  for (const ROW& row : k_rows) {
    if (row.port != port) continue;
    name = row.name;
    return row.out;
  }
  CUT_RAM_FAIL("Unknown input port for RAM when calling get_observable_port_type()");
}

// ---- clock checks

bool CUT_RAM_UTIL::m20k_clock_source_is_clean(const CDB_ATOM_ITERM* clock) {
  // The result is true when the clock traces back to one of the sources tested below, and false
  // for anything else, so read it by these cases. Flattened traversal is used for each step of the
  // trace.
  const CDB_ATOM_OTERM* source = clock == nullptr ? nullptr : clock->get_source(CDB_TRAVERSE::FLATTEN);
  const CDB_ATOM_NODE* node = source == nullptr ? nullptr : source->get_my_node();
  if (node == nullptr) return false;  // nothing drives the clock: there is no unclean source to report
  // Counts driven inputs only. Empty slots and inputs without a source, such as constants, do not
  // make a cell a combining one.
  auto fanins = [](const CDB_ATOM_NODE* atom) {
    unsigned n = 0;
    for (unsigned s = 0; s < atom->iterm_slot_count(); ++s) {
      const CDB_ATOM_ITERM* t = atom->iterm_slot(s);
      if (!t->is_empty_slot() && t->get_source() != nullptr) ++n;
    }
    return n;
  };
  // Ids of the cells already passed. Without them a ring of single-input cells would keep the walk
  // going forever; meeting a cell twice ends it with true.
  std::vector<unsigned> visited;
  unsigned n = fanins(node);
  // Walks back through cells with one driven input, which can only pass or invert the clock, to
  // reach the real source.
  while (node->is_lcell_comb() && n == 1) {
    if (std::find(visited.begin(), visited.end(), node->get_id()) != visited.end()) return true;
    visited.push_back(node->get_id());
    const CDB_ATOM_NODE* next = nullptr;
    // n is 1 here, so the first slot with a flattened source is the one to follow. If none has
    // one, the trail ends with false.
    for (unsigned s = 0; s < node->iterm_slot_count() && next == nullptr; ++s) {
      const CDB_ATOM_ITERM* t = node->iterm_slot(s);
      const CDB_ATOM_OTERM* o = t->is_empty_slot() ? nullptr : t->get_source(CDB_TRAVERSE::FLATTEN);
      if (o != nullptr) next = o->get_my_node();
    }
    if (next == nullptr) return false;
    node = next;
    n = fanins(node);
  }
  // A cell combining several signals gives true. A cell with no driven input is not caught here
  // and goes on to the tests below.
  if (node->is_lcell_comb() && n > 1) return true;
  // A register as clock source counts only if its clear input is connected.
  if (node->is_ff()) return connected(node->get_input_term_by_type(DB_CLEAR, 0));
  if (node->is_ram() || node->is_lutram() || node->is_mac() || node->has_kind(CDB_KIND_FP_MAC) ||
      node->has_kind(CDB_KIND_DSP_PRAVIX)) {
    return true;
  }
  return node->is_boundary_port();
}

bool CUT_RAM_UTIL::is_dual_port_ram_using_dual_clocks(const CDB_ATOM_NODE* node) {
  CUT_RAM_CHECK(node != 0);
  CUT_RAM_CHECK(node->is_ram());
  const CDB_RAM_FLAG_SET a = get_ram_mode(node, CDB_RAM_PORT_A);
  // The modes are the netlist's: a RAM of another mode uses no dual clocks of a dual-port RAM.
  if (!dual(a)) {
    cut_post_atom_not_supported(node, "its port A mode has neither CDB_RAM_DUAL_PORT nor CDB_RAM_BIDIR_DUAL_PORT: "
                                      "it is not a dual-port RAM using dual clocks");
    return false;
  }
  // Port A's inputs must be on clock 0 and port B's on clock 1; other combinations are not the
  // dual-clock case.
  if (a.is_set(CDB_RAM_INPUT_CLOCK1) || !ram_mode_is(node, CDB_RAM_PORT_B, CDB_RAM_INPUT_CLOCK1)) return false;
  const CDB_ATOM_ITERM* clk0 = node->get_input_term_by_type(DB_CLOCK0, 0);
  const CDB_ATOM_ITERM* clk1 = node->get_input_term_by_type(DB_CLOCK1, 0);
  const CUT_SIGNAL s0(clk0);
  const CUT_SIGNAL s1(clk1);
  // Both clocks missing: one (absent) signal, so one clock.
  if (clk0 == nullptr && clk1 == nullptr) return false;
  // The same signal on both pins can still count as two clocks when it arrives by different
  // routes. If both pins are global the answer is false; if clock 0 is global and clock 1 is
  // connected but not global, it is true.
  if (s0.is_equal_to(s1) && clk0 != nullptr && clk0->is_global()) return clk1 == nullptr || !clk1->is_global();
  return true;
}

bool CUT_RAM_UTIL::is_skipping_iterm(const CDB_ATOM_ITERM* iterm) {
  if (iterm == nullptr) return false;
  static constexpr DB_INPUT_PORT_TYPE k_unoc_inputs[] = {DB_UNOC_WADDR,    DB_UNOC_RADDR,       DB_UNOC_WDATAIN,
                                                          DB_UNOC_WE,       DB_UNOC_RE,          DB_UNOC_GROUP_ID_IN,
                                                          DB_UNOC_GRAYCNT};
  // The clock input is skipped only when its switch is on (off by default), while the inputs
  // listed above are skipped regardless.
  bool skip = plays(iterm, DB_UNOCCLK) && cut_ram::switch_is_on("cut_ram_util_skip_unocclk_iterm", false);
  for (DB_INPUT_PORT_TYPE p : k_unoc_inputs) skip = skip || plays(iterm, p);
  if (skip && cut_ram::switch_is_on("cut_ram_util_debug", false)) {
    cut_debug_printf(
        2, "%s",
        cut_safe_printf_text("Skipping iterm with port name %s", dsym_enum_text(iterm->get_port_type()))
            .c_str());
  }
  return skip;
}

// ---- clock-enable rewiring

namespace {

// Makes sure the atom has an input of new_type and returns it. An existing one is returned
// untouched, settings and connection included. A new one gets settings only; connecting it or
// tying it off is the caller's job.
CDB_ATOM_ITERM* create_iterm_from_input_if_necessary(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE new_type,
                                                     DB_INPUT_PORT_TYPE source_type) {
  CUT_RAM_CHECK_TEXT(atom != nullptr, "cut_create_iterm_from_input_if_necessary() is called with null atom pointer");
  CUT_RAM_CHECK_TEXT(static_cast<unsigned>(new_type) < dsym_get_max_enum<DB_INPUT_PORT_TYPE>(),
                     "cut_create_iterm_from_input_if_necessary() is called with invalid port type");
  if (CDB_ATOM_ITERM* existing = atom->get_input_term_by_type(new_type, 0)) return existing;
  // A free slot of the atom takes the new input; an atom without one grows a term.
  CDB_ATOM_ITERM* new_iterm = nullptr;
  for (unsigned s = 0; s < atom->iterm_slot_count() && new_iterm == nullptr; ++s) {
    if (atom->iterm_slot(s)->is_empty_slot()) new_iterm = atom->iterm_slot(s);
  }
  if (new_iterm == nullptr) new_iterm = atom->create_iterm(new_type, 0);
  CUT_RAM_CHECK(new_iterm != 0);
  // A reused slot does not yet carry the wanted type, so it is set here for both ways of getting
  // the term.
  new_iterm->set_port_type(new_type, 0);
  // The new input starts as a copy of the source input's settings; the usage as the source's port
  // stays with the source.
  const CDB_ATOM_ITERM* source = atom->get_input_term_by_type(source_type, 0);
  // Settings are copied only from a connected source. Inversion has to come along, or a copied net
  // would enable the register at the opposite level.
  if (connected(source)) {
    new_iterm->set_inverted(source->is_inverted());
    new_iterm->set_global(source->is_global());
    new_iterm->set_global_type(source->get_global_type());
    new_iterm->set_virtual(source->is_virtual());
    new_iterm->set_special_for_assembler(source->is_special_for_assembler());
    // Clears what a reused slot may still hold before the usages are copied.
    new_iterm->clear_usage();
    for (DB_INPUT_PORT_TYPE usage : source->get_usages()) {
      if (usage != source_type && usage != new_type) new_iterm->set_usage(usage);
    }
    for (const auto& [chain, index] : source->get_delay_chains())
      new_iterm->set_delay_chain(chain, index, source->has_user_delay_chain(chain));
  }
  return new_iterm;
}

// X's connection copied to Y: its source, else its constant.
void copy_connection(CDB_ATOM_NODE* atom, const CDB_ATOM_ITERM* x, CDB_ATOM_ITERM* y) {
  CDB_ATOM_NETLIST* netlist = atom->get_parent_netlist();
  if (x == nullptr || netlist == nullptr) return;
  // If x has neither a source nor a constant, y is left as it is. Without a parent netlist nothing
  // happens at all.
  if (CDB_ATOM_OTERM* source = x->get_source()) {
    netlist->connect(source, y);
  } else if (x->is_vcc()) {
    netlist->tie_constant(y, true);
  } else if (x->is_gnd()) {
    netlist->tie_constant(y, false);
  }
}

// Ties an enable permanently on, so a register that had no enable can be given one without
// changing when it loads.
void tie_vcc(CDB_ATOM_NODE* atom, CDB_ATOM_ITERM* y) {
  if (CDB_ATOM_NETLIST* netlist = atom->get_parent_netlist()) netlist->tie_constant(y, true);
}

// The enables in use before rewiring, indexed by clock domain: 0 for DB_CLOCK0, 1 for DB_CLOCK1.
// The arrays in the first line have no defaults; survey fills them with none() first.
struct SURVEY {
  DB_INPUT_PORT_TYPE in[2], core[2], out[2];
  bool a_on[2] = {false, false};  // port A's inputs run on clock_0 / clock_1
  bool b_on[2] = {false, false};  // port B's (dual only)
};

SURVEY survey(CDB_ATOM_NODE* atom) {
  SURVEY s;
  for (int d = 0; d < 2; ++d) s.in[d] = s.core[d] = s.out[d] = none();
  const CLOCK_CONFIG c = decode(atom);
  const bool is_dual = dual(CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_A));
  const DB_INPUT_PORT_TYPE a_in = physical_clock(atom, c.a_clk_in, CDB_RAM_PORT_A, true);
  const DB_INPUT_PORT_TYPE b_in = physical_clock(atom, c.b_clk_in, CDB_RAM_PORT_B, true);
  const DB_INPUT_PORT_TYPE a_out = CUT_RAM_UTIL::get_physical_port_clock(atom, DB_PORT_A_DATA_OUT);
  const DB_INPUT_PORT_TYPE b_out = CUT_RAM_UTIL::get_physical_port_clock(atom, DB_PORT_B_DATA_OUT);
  // Groups registers by physical clock pin, since enables are shared per pin. Registers on
  // alternate clock pins match neither pass and are not recorded.
  for (int d = 0; d < 2; ++d) {
    const DB_INPUT_PORT_TYPE clk = d == 0 ? DB_CLOCK0 : DB_CLOCK1;
    if (a_in == clk) {
      s.a_on[d] = true;
      s.in[d] = CUT_RAM_UTIL::get_physical_port_clock_enable(atom, DB_PORT_A_ADDRESS);
      s.core[d] = CUT_RAM_UTIL::get_physical_port_core_clock_enable(atom, CDB_RAM_PORT_A);
    }
    if (is_dual && b_in == clk) {
      s.b_on[d] = true;
      const DB_INPUT_PORT_TYPE b_en = CUT_RAM_UTIL::get_physical_port_clock_enable(atom, DB_PORT_B_ADDRESS);
      const DB_INPUT_PORT_TYPE b_core = CUT_RAM_UTIL::get_physical_port_core_clock_enable(atom, CDB_RAM_PORT_B);
      if (d == 0) {
        // Ports on the same clock must agree on their enables, because rewire_domain edits them
        // together from one recorded value. Port A having none is allowed, and port B's value then
        // replaces it below.
        CUT_RAM_CHECK_TEXT(s.in[0] == none() || s.in[0] == b_en,
                           "clk0_input_enable == CUT_RAM_UTIL::get_physical_port_clock_enable(atom, DB_PORT_B_ADDRESS)");
        CUT_RAM_CHECK_TEXT(
            s.core[0] == none() || s.core[0] == b_core,
            "clk0_core_enable == CUT_RAM_UTIL::get_physical_port_core_clock_enable(atom, CDB_RAM_PORT_B)");
      } else {
        CUT_RAM_CHECK_TEXT(s.in[1] == none() || s.in[1] == b_en,
                           "clk1_input_enable == CUT_RAM_UTIL::get_physical_port_clock_enable(atom, DB_PORT_B_ADDRESS)");
        CUT_RAM_CHECK_TEXT(
            s.core[1] == none() || s.core[1] == b_core,
            "clk1_core_enable == CUT_RAM_UTIL::get_physical_port_core_clock_enable(atom, CDB_RAM_PORT_B)");
      }
      s.in[d] = b_en;
      s.core[d] = b_core;
    }
    if (a_out == clk) s.out[d] = CUT_RAM_UTIL::get_physical_port_clock_enable(atom, DB_PORT_A_DATA_OUT);
    if (is_dual && b_out == clk) {
      const DB_INPUT_PORT_TYPE b_en = CUT_RAM_UTIL::get_physical_port_clock_enable(atom, DB_PORT_B_DATA_OUT);
      // The same rule for output registers: two enables on one clock would leave no single value
      // to record.
      CUT_RAM_CHECK_TEXT(s.out[d] == none() || s.out[d] == b_en,
                         d == 0 ? "clk0_output_enable == CUT_RAM_UTIL::get_physical_port_clock_enable(atom, DB_PORT_B_DATA_OUT)"
                                : "clk1_output_enable == CUT_RAM_UTIL::get_physical_port_clock_enable(atom, DB_PORT_B_DATA_OUT)");
      s.out[d] = b_en;
    }
  }
  return s;
}

// The rewiring of one clock domain (0: clock_0 with enables 0 and 2; 1: clock_1 with 1 and 3).
bool rewire_domain(CDB_ATOM_NODE* atom, const SURVEY& s, int d, bool full) {
  const DB_INPUT_PORT_TYPE low = k_enables[d];       // clock_enable_0 / 1
  const DB_INPUT_PORT_TYPE high = k_enables[d + 2];  // clock_enable_2 / 3
  const CDB_RAM_FLAG_ENUM in_low = d == 0 ? CDB_RAM_INPUT_ENA0 : CDB_RAM_INPUT_ENA1;
  const CDB_RAM_FLAG_ENUM in_high = d == 0 ? CDB_RAM_INPUT_ENA2 : CDB_RAM_INPUT_ENA3;
  const CDB_RAM_FLAG_ENUM core_low = d == 0 ? CDB_RAM_CORE_ENA0 : CDB_RAM_CORE_ENA1;
  const CDB_RAM_FLAG_ENUM core_high = d == 0 ? CDB_RAM_CORE_ENA2 : CDB_RAM_CORE_ENA3;
  // The ports whose flags change: the clock_0 domain's are port A and (dual) port B on clock_0;
  // the clock_1 domain changes port B's flags only.
  auto on_ports = [&](auto edit) {
    // Port A on clock_1 is not edited, so its flags are left alone by the second domain.
    if (d == 0 && s.a_on[0]) edit(CDB_RAM_PORT_A);
    if (s.b_on[d]) edit(CDB_RAM_PORT_B);
  };
  // Clears come before sets, so a flag named in both lists would end up set.
  auto flags = [&](std::initializer_list<CDB_RAM_FLAG_ENUM> clear, std::initializer_list<CDB_RAM_FLAG_ENUM> set) {
    on_ports([&](CDB_RAM_PORT_ENUM port) {
      for (CDB_RAM_FLAG_ENUM f : clear) CUT_RAM_UTIL::clear_ram_mode(atom, port, f);
      for (CDB_RAM_FLAG_ENUM f : set) CUT_RAM_UTIL::set_ram_mode(atom, port, f);
    });
  };
  const DB_INPUT_PORT_TYPE in = s.in[d], core = s.core[d], out = s.out[d];
  // Input and core share one enable, or have none. Both move to the high one: in domain 0, input
  // and core on enable 0 become INPUT_ENA2 and CORE_ENA2, with enable 2 connected like enable 0.
  // Without any enable, the high one is tied to VCC. The low term stays connected, so an output
  // register using it is not disturbed.
  if (in == core) {
    // Already in the target arrangement; returning here also keeps a second run from changing
    // anything.
    if (in == high) return false;
    CDB_ATOM_ITERM* made = create_iterm_from_input_if_necessary(atom, high, low);
    if (in == none()) {
      tie_vcc(atom, made);
    } else {
      copy_connection(atom, atom->get_input_term_by_type(low, 0), made);
    }
    flags({in_low, core_low}, {in_high, core_high});
    return true;
  }
  // The core keeps the low enable. The input had none, so it gets the high one tied to VCC and
  // still loads on every clock.
  if (in == none() && core == low) {
    tie_vcc(atom, create_iterm_from_input_if_necessary(atom, high, low));
    flags({}, {in_high});
    return true;
  }
  // The reverse case: the input moves to a copy of the low enable on the high one, and the core
  // stays without an enable.
  if (in == low && core == none()) {
    CDB_ATOM_ITERM* made = create_iterm_from_input_if_necessary(atom, high, low);
    copy_connection(atom, atom->get_input_term_by_type(low, 0), made);
    flags({in_low}, {in_high});
    return true;
  }
  // The cases below change what the low enable carries, and they run only on request.
  if (!full) return false;
  // The core's enable moves from high to low. The output must have no enable, because an output
  // register on the low one would suddenly be gated by the core's signal.
  if (in == none() && core == high && out == none()) {
    CDB_ATOM_ITERM* made = create_iterm_from_input_if_necessary(atom, low, high);
    CDB_ATOM_ITERM* old = atom->get_input_term_by_type(high, 0);
    copy_connection(atom, old, made);
    // Only after the copy above, which reads the old term's connection.
    if (old != nullptr && atom->get_parent_netlist() != nullptr) atom->get_parent_netlist()->disconnect(old);
    flags({core_high}, {in_high, core_low});
    return true;
  }
  // Input and core sit on the wrong enables, so they trade places. Swapping the port types of the
  // two terms keeps nets and settings in place, and swapping the flags to match leaves each
  // register with the signal it had. Again the output must not depend on the low enable.
  if (in == low && core == high && out == none()) {
    CDB_ATOM_ITERM* t_low = atom->get_input_term_by_type(low, 0);
    CDB_ATOM_ITERM* t_high = atom->get_input_term_by_type(high, 0);
    if (t_low == nullptr || t_high == nullptr) return false;
    t_low->set_port_type(high, 0);
    t_high->set_port_type(low, 0);
    flags({in_low, core_high}, {in_high, core_low});
    return true;
  }
  return false;
}

bool rewire(CDB_ATOM_NODE* atom, bool full) {
  CUT_RAM_CHECK(atom != 0);
  // Taken once, before any edit: both domains work from this snapshot and not from flags the first
  // one has already changed.
  const SURVEY s = survey(atom);
  bool changed = rewire_domain(atom, s, 0, full);
  // The call stands before "|| changed" so that it always runs; the other order would skip the
  // second domain once the first had changed something. It is limited to port B on clock_1, the
  // only port whose flags that domain edits.
  if (s.b_on[1]) changed = rewire_domain(atom, s, 1, full) || changed;
  return changed;
}

}  // namespace

// Runs all cases, including those that move or swap the low enable.
bool cut_rewire_enable_for_vl3_rams(CDB_ATOM_NODE* atom) { return rewire(atom, true); }
// Stops after the cases that leave the low enable's connection alone.
bool cut_rewire_enable_for_vl4_rams(CDB_ATOM_NODE* atom) { return rewire(atom, false); }
