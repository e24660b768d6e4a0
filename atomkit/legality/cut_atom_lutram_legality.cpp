// The LUTRAM (MLAB cell) check that every generation runs, and the Zelo register judgement of the
// generations with LAB Zelo sites.
#include "atomkit/legality/cut_atom_lutram_legality.h"

#include <unordered_set>

#include "atomkit/legality/cut_atom_family_check_util.h"
#include "cut_atom_util.h"
#include "cut_debug.h"
#include "cut_lcell_util.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "cut_ram_util.h"
#include "cut_zelo_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/ktl_containers.h"
#include "platform/catalog/cdb_ram_enums.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_enums.h"
#include "platform/device/dev_lab_zelo_sites.h"
#include "platform/device/dmgr_utility.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cga_interface.h"

// Decides whether one LUTRAM cell's connections, sizes, RAM flags and clocks are legal for its
// device generation. check_lutram gathers these facts once and then runs its rule groups in a
// fixed order. A finding clears the shared m_legal flag, and several later groups run only while
// that flag still holds, so the order decides which findings a user sees. The generation
// descriptor selects the branches and may supply a Zelo judgement, called for the read address,
// clear and read enable. cut_lutram_check_zelo judges the register behind such a port and hands
// its message back for the caller to post and delete.
#define CUT_ASSERT_TEXT(cond, text) KORVAN_ASSERT_MODULE_TEXT(cond, "CUT", text)

namespace {

using cut_legality::connected;
using cut_legality::driven;
using cut_legality::source_of;
using cut_legality::used_as;

constexpr const char* k_port_a_data_in = "Port A, Data In";
constexpr const char* k_port_a_address = "Port A, Address";
constexpr const char* k_port_b_address = "Port B, Address";
constexpr const char* k_port_a_byte_enable = "Port A, Byte-Enable Masks";
constexpr const char* k_port_b_dataout = "Port B, Dataout";

// Fan-outs of every output of the atom, across hierarchy.
unsigned fanout_count(const CDB_ATOM_NODE* atom) {
  // The sum runs over the whole atom, so a register with one destination on each of two outputs
  // counts 2 and fails a test for exactly one.
  unsigned count = 0;
  for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
    const CDB_ATOM_OTERM* term = atom->oterm_slot(slot);
    if (!term->is_empty_slot()) count += term->count_flatten_fanouts();
  }
  return count;
}

// Same driving output and same inversion; a missing term has neither.
bool same_direct_clock(const CDB_ATOM_ITERM* a, const CDB_ATOM_ITERM* b) {
  // The null tests come first because is_inverted needs a term. Since inversion is compared too,
  // one net used on opposite edges counts as two different clocks.
  return a != nullptr && b != nullptr && source_of(a) == source_of(b) && a->is_inverted() == b->is_inverted();
}

const CDB_ATOM_ITERM* register_clock(const CDB_ATOM_NODE* reg) { return reg->get_input_term_by_type(DB_CLOCK, 0); }

// Each switch pairs a configuration name with the value used while it is unset. The two rom_inputs
// members read the same name with different defaults, so setting it governs both.
struct LUTRAM_SWITCHES {
  platform::CFG_CACHED_BOOL dont_run_dw{"cut_dont_run_dw_lutram_check", false};
  platform::CFG_CACHED_BOOL dont_run_pg{"cut_dont_run_pg_lutram_check", false};
  // A ROM with write-side ports: an error unless this is on; unset is off for Dravon, on later.
  platform::CFG_CACHED_BOOL rom_inputs_dw{"cut_lutrom_dont_error_on_input_port", false};
  platform::CFG_CACHED_BOOL rom_inputs_pg{"cut_lutrom_dont_error_on_input_port", true};
  // Waives only the fan-out part of rule 4; the data-in register must still be a simple one.
  platform::CFG_CACHED_BOOL zelo_input{"cut_lutram_dont_error_on_zelo_input_port", false};
  platform::CFG_CACHED_BOOL asic_prototype{"legality_check_for_asic_prototype", false};
  platform::CFG_CACHED_BOOL downgrade{"downgrade_emulation_legality_to_warning", true};
  // While this is off, check_lutram returns before the read-during-write section.
  platform::CFG_CACHED_BOOL rdw{"dont_skip_rdw_check", false};
  platform::CFG_CACHED_BOOL mlab_data_in{"cut_pelgar_mlab_check_data_in", true};
  platform::CFG_CACHED_BOOL port_b_zelo{"cut_pelgar_lutram_check_port_b_address_leim_zelo", false};
  // Gates both Zelo calls of the control section, the one for the clear and the one for clock
  // enable 1.
  platform::CFG_CACHED_BOOL sclr_cen_zelo{"cut_pelgar_lutram_check_zelo_sclr_cen", true};
  platform::CFG_CACHED_BOOL no_ena2{"cut_dravon_lutram_no_ena2", true};
};

// The function-local static is built on first use, not at program start, and later checks share
// it.
const LUTRAM_SWITCHES& switches() {
  static const LUTRAM_SWITCHES value;
  return value;
}

}  // namespace

// The verdict is left in m_legal, which this function can only lower: the two places that assign a
// judgement's result to it run only while it is still true. A cell that enters with m_legal
// already false still gets the unguarded rules but skips the guarded ones.
void CUT_ATOM_LEGALITY_IMPL::check_lutram(CDB_ATOM_NODE* atom, const LUTRAM_GENERATION& g) {
  CUT_ASSERT_TEXT(atom != 0, "atom != 0");
  const LUTRAM_SWITCHES& sw = switches();
  const bool dravon = g.kind == LUTRAM_GENERATION::DRAVON;
  const bool pelgar = g.kind == LUTRAM_GENERATION::PELGAR;
  // Dravon has its own off switch and the other generations share the second one. A skipped check
  // leaves m_legal as it was.
  if ((dravon ? sw.dont_run_dw : sw.dont_run_pg).get()) return;
  const bool rdw = sw.rdw.get();

  const std::string name = cut_atom_short_hpath(atom);
  const std::string block_path = atom->get_string_hpath();
  // Fetches bit 0 only, which serves the clocks, enables and clear; the data and address buses are
  // counted or walked slot by slot instead.
  auto in = [&](DB_INPUT_PORT_TYPE port) -> const CDB_ATOM_ITERM* { return atom->get_input_term_by_type(port, 0); };
  // Posting does not end the check. Rules that do not test m_legal still run afterwards, so one
  // cell can collect several errors.
  auto error = [&](MSG_POST* msg) {
    m_legal = false;
    cut_legality::post_error(this, msg, atom);
  };

  // A LUTRAM read from a netlist file may lack its address ranges, which the rules below compare.
  {
    using SIZE = CUT_RAM_UTIL::SIZE;
    const std::string missing =
        CUT_RAM_UTIL::get_missing_size(atom, CDB_RAM_PORT_BOTH, {SIZE::first_address, SIZE::last_address});
    if (!missing.empty()) {
      error(cut_make_atom_not_supported(atom, "it holds no " + missing));
      // Going on would compute the word counts below from ranges the cell does not have.
      return;
    }
  }

  // Gathering.
  const CDB_ATOM_ITERM* clk0 = in(DB_CLOCK0);
  const CDB_ATOM_ITERM* ena0 = in(DB_IPORT_CLOCK_ENABLE0);
  const CDB_ATOM_ITERM* clk1 = in(DB_CLOCK1);
  // The connected bits of the four counted ports (ties count, special bits do not).
  int64_t n[4];
  {
    CUT_PORT_BIT_PREDICATE counted[4];
    const DB_INPUT_PORT_TYPE ports[] = {DB_PORT_A_DATA_IN, DB_PORT_A_ADDRESS, DB_PORT_B_ADDRESS, DB_PORT_A_BYTE_MASK};
    // The arrays counted, ports and n share one order, so n[p] belongs to ports[p]. A new port has
    // to extend all three and the named copies below.
    for (size_t p = 0; p < std::size(ports); ++p) cut_make_port_bit_predicate(&counted[p], ports[p], m_family, false);
    cut_count_connected_iterms(atom, counted, std::size(counted), n);
  }
  const int64_t n_a_din = n[0];
  const int64_t n_a_addr = n[1];
  const int64_t n_b_addr = n[2];
  const int64_t n_a_be = n[3];
  const unsigned first_a = CUT_RAM_UTIL::get_first_address(atom, CDB_RAM_PORT_A);
  const unsigned last_a = CUT_RAM_UTIL::get_last_address(atom, CDB_RAM_PORT_A);
  const unsigned first_b = CUT_RAM_UTIL::get_first_address(atom, CDB_RAM_PORT_B);
  const unsigned last_b = CUT_RAM_UTIL::get_last_address(atom, CDB_RAM_PORT_B);
  // (64-bit: a range of 0 .. 4294967295 from a file is 2^32 words, not 0.)
  const uint64_t words_a = uint64_t{last_a} - first_a + 1;
  // Both ends of a range are inclusive, hence the added 1: addresses 0 to 31 make 32 words.
  const uint64_t words_b = uint64_t{last_b} - first_b + 1;
  // A size a cell does not carry (a netlist file keeps only what was set) reads 0, which the rules
  // report.
  const auto size_of = [atom](CGA_UINT_DATA_ENUM id) {
    const CGA_INTERFACE* cga = cga_current_interface();
    unsigned value = 0;
    return cga != nullptr && cga->get_uint_data(atom, id, &value) ? value : 0u;
  };
  const unsigned logical_width = size_of(CGA_UINT_LOGICAL_RAM_WIDTH);
  const unsigned logical_depth = size_of(CGA_UINT_LOGICAL_RAM_DEPTH);
  // A logical memory of no width or no depth is a broken declaration in the design: reported, and
  // the remaining rules still run.
  if (logical_width == 0) {
    cut_debug_line("Found lutram with 0 logical width. Check the wysiwyg declaration. Atom ID = %d", static_cast<int>(atom->get_id()));
    error(make_ECUT_CUT_RAM_PORT_MISMATCH(name, k_port_b_dataout));
  }
  if (logical_depth == 0) {
    cut_debug_line("Found lutram with 0 logical depth. Check the wysiwyg declaration. Atom ID = %d", static_cast<int>(atom->get_id()));
    error(make_ECUT_CUT_RAM_PORT_MISMATCH(name, k_port_b_address));
  }
  const unsigned data_width = size_of(CGA_UINT_DATA_WIDTH);
  const unsigned address_width = size_of(CGA_UINT_ADDRESS_WIDTH);
  const unsigned byte_enable_width = size_of(CGA_UINT_BYTE_ENA_MASK_WIDTH);
  KTL_ENUM_FLAG flags(k_cdb_ram_flag_count);
  if (const CGA_INTERFACE* cga = cga_current_interface(); cga != nullptr) cga->get_flag_data(atom, CGA_FLAG_RAM_FLAGS, &flags);
  // These three flags state what the output register uses; the control section matches the
  // connected clock, clear and enable pins against them.
  const bool reg_out = flags.is_set(CDB_RAM_REG_DATA_OUT);
  const bool out_clear = flags.is_set(CDB_RAM_CLEAR_DATA_OUT);
  const bool out_sclear = flags.is_set(CDB_RAM_SCLEAR_DATA_OUT);

  // ROM or RAM.
  const bool is_ram = connected(clk0) && !clk0->is_constant() && !(connected(ena0) && ena0->is_gnd());

  // Port rules.
  if (is_ram) {
    // A cell is a RAM here only with a connected, non-constant clk0 and an ena0 that is not
    // grounded; an open ena0 leaves it a RAM. With no data-in bit and a declared width of 1, this
    // error, the missing-port error and the width mismatch further down are all raised.
    if (n_a_din != 1) error(make_ECUT_VL_MLAB_ILLEGAL_WIDTH_WITH_FIX(name, k_port_a_data_in, static_cast<int>(n_a_din), 1));
    // One cell writes one bit: a second byte-enable bit is a width the design got wrong.
    if (n_a_be > 1) error(make_ECUT_VL_MLAB_ILLEGAL_WIDTH_WITH_FIX(name, k_port_a_byte_enable, static_cast<int>(n_a_be), 1));
    if (n_a_din == 0) {
      error(make_ECUT_MLAB_NON_ROM_MISSING_PORTS(name, k_port_a_data_in));
    } else if (pelgar && m_family == DEV_FAMILY_PELGAR && m_legal) {
      // Rule 4: each data-in bit comes from a simple register feeding only this cell.
      for (unsigned slot = 0; slot < atom->iterm_slot_count() && m_legal; ++slot) {
        const CDB_ATOM_ITERM* term = atom->iterm_slot(slot);
        // Only driven data-in bits are examined; other ports share the same slot table and are
        // passed over.
        if (term->is_empty_slot() || !driven(term) || !used_as(term, DB_PORT_A_DATA_IN)) continue;
        const CDB_ATOM_OTERM* source = source_of(term);
        CUT_ASSERT_TEXT(source != 0, "source");
        const CDB_ATOM_NODE* reg = source->get_my_node();
        if (reg == nullptr) continue;
        const std::string reg_name = cut_atom_short_hpath(reg);
        // A bit driven by something other than a register gets the same missing-port error as an
        // open data-in port. The loop condition tests m_legal, so the first bad bit ends the walk.
        if (!reg->is_ff()) {
          error(make_ECUT_MLAB_NON_ROM_MISSING_PORTS(name, k_port_a_data_in));
        } else if (!CUT_ZELO_UTIL::is_ff_atom_a_simple_ff(reg)) {
          cut_debug_printf(2, "%s", "...write datain register is not simple FF");
          error(make_ECUT_LUTRAM_ZELO_REG_SHALL_BE_SIMPLE_FF(reg_name, name));
        } else if (fanout_count(reg) != 1 && !sw.zelo_input.get()) {
          cut_debug_printf(2, "%s", "...write datain register feeds multiple destinations");
          error(make_ECUT_LUTRAM_DRIVEN_BY_MULTIPLE_ZELO_REG_DESTINATIONS(reg_name, name, k_port_a_data_in));
        }
      }
    }
    // A data width the cell does not carry reads 0, so it mismatches a single connected data bit.
    if (n_a_din != static_cast<int64_t>(data_width)) error(make_ECUT_CUT_RAM_PORT_MISMATCH(name, k_port_a_data_in));
  }
  // This rule is not limited to RAM cells, so data-in bits on a ROM are judged too. That is why
  // the clock comparison below has to allow for an open clk0.
  if (pelgar && sw.mlab_data_in.get() && m_family == DEV_FAMILY_PELGAR && m_legal) {
    // Rule 6: the written data is registered on the write clock.
    for (unsigned slot = 0; slot < atom->iterm_slot_count() && m_legal; ++slot) {
      const CDB_ATOM_ITERM* term = atom->iterm_slot(slot);
      if (term->is_empty_slot() || !driven(term) || !used_as(term, DB_PORT_A_DATA_IN)) continue;
      const CDB_ATOM_OTERM* source = source_of(term);
      CUT_ASSERT_TEXT(source != 0, "source");
      const CDB_ATOM_NODE* reg = source->get_my_node();
      // This asks about the output port, while is_ff below asks about the atom. A register output
      // on an atom that is not a flip-flop therefore passes without a clock comparison.
      if (!used_as(source, DB_REG_OUT)) {
        cut_debug_printf(2, "%s", "...write datain not registered");
        error(make_ECUT_MLAB_WRITE_DATA_UNREGISTERED(name));
      } else if (reg->is_ff()) {
        const CDB_ATOM_ITERM* reg_clock = register_clock(reg);
        // With clk0 open there is no write clock to compare against, so it is enough that the
        // register has a connected clock.
        const bool ok = connected(reg_clock) && (!connected(clk0) || cut_have_same_clock_source(clk0, reg_clock));
        if (!ok) {
          cut_debug_printf(2, "%s", "...write datain register uses different clock");
          error(make_ECUT_MLAB_WRITE_DATA_REG_DIFF_CLOCK_SOURCE(name, cut_atom_short_hpath(reg)));
        }
      }
    }
  }
  if (is_ram) {
    if (n_a_addr == 0) error(make_ECUT_MLAB_NON_ROM_MISSING_PORTS(name, k_port_a_address));
    if (n_a_addr != static_cast<int64_t>(address_width)) error(make_ECUT_CUT_RAM_PORT_MISMATCH(name, k_port_a_address));
  }
  // Port B is the read side, so its width has to match on ROM and RAM cells alike. The Zelo rule
  // in the other branch runs only once the widths agree.
  if (n_b_addr != static_cast<int64_t>(address_width)) {
    error(make_ECUT_CUT_RAM_PORT_MISMATCH(name, k_port_b_address));
  } else if (g.zelo != nullptr && m_legal && !(connected(clk0) && !clk0->is_constant()) && n_b_addr > 0 && driven(clk1) &&
             sw.port_b_zelo.get()) {
    // Rule 10: the read-address register of a ROM-clocked cell in a Zelo site.
    MSG_POST* msg = nullptr;
    // The write clock is passed as null because the cell has no live one here, which leaves clk1
    // as the clock to compare the register with.
    m_legal = (this->*g.zelo)(atom, name, DB_PORT_B_ADDRESS, nullptr, clk1, &msg);
    if (!m_legal) {
      // A judgement that returns false has to supply the message that explains it.
      CUT_ASSERT_TEXT(msg != 0, "error_msg != 0");
      post_error_msg(msg);
    }
    // The message belongs to this caller whatever the verdict; when none was made the pointer is
    // null and delete does nothing.
    delete msg;
  }

  // Emulation restrictions.
  if (!dravon && sw.asic_prototype.get()) {
    const bool downgrade = sw.downgrade.get();
    // These are spans, not word counts: addresses 0 to 31 give 31. The test below thus accepts
    // only 32-word ranges, and the message adds the 1 back.
    const unsigned span_a = last_a - first_a;
    const unsigned span_b = last_b - first_b;
    // A downgraded finding is a warning, once per atom, and leaves the cell legal.
    auto warn = [&](MSG_POST* warning) {
      // The location has to be attached before posting, since the message is deleted straight
      // afterwards.
      cdb_add_msg_location(warning, atom, false);
      post_msg_once_per_atom(warning, atom, -1);
      delete warning;
    };
    if (span_a != 31 || span_b != 31) {
      const int bits = static_cast<int>(span_a + 1);
      if (downgrade) {
        warn(make_WCUT_WARNING_LUTRAM_EMULATION_DATA_WIDTH_MODE_NOT_SUPPORTED(bits, block_path));
      } else {
        error(make_ECUT_LUTRAM_EMULATION_DATA_WIDTH_MODE_NOT_SUPPORTED(bits, block_path));
      }
    }
    // A registered output is a finding here only when clock 1 is connected as well. The flag
    // without its clock is left to the control section, which reports a missing clock 1.
    if (reg_out && connected(in(DB_CLOCK1))) {
      if (downgrade) {
        warn(make_WCUT_WARNING_RAM_EMULATION_DATAOUT_NOT_REGISTERED("port_b_dataout", block_path));
      } else {
        error(make_ECUT_RAM_EMULATION_DATAOUT_NOT_REGISTERED("port_b_dataout", "LUTRAM", block_path));
      }
    }
  }

  // Word limit, byte enables, ROM writes.
  if ((words_a > 32 && n_a_addr != 0) || (words_b > 32 && n_b_addr != 0)) {
    // A range of 0 to 32 is 33 words and fails, but only if that port has a connected address bit.
    // The 5 in the message fits the limit, as five address bits reach 32 words.
    error(make_ECUT_RAM_BLOCK_ADDR_WIDTH(dstr_get_user_string(m_family), 5));
  }
  // More than one byte-enable bit was already rejected above, so a RAM passes both rules only with
  // no bit and a mask width of 0, or one bit and a width of 1.
  if (is_ram && n_a_be != static_cast<int64_t>(byte_enable_width)) {
    error(make_ECUT_CUT_RAM_PORT_MISMATCH(name, k_port_a_byte_enable));
  }
  const bool rom_inputs_allowed = (dravon ? sw.rom_inputs_dw : sw.rom_inputs_pg).get();
  // One connected write-side bit is enough, and ties count. With the switch unset, a ROM with a
  // single tied data-in bit fails on Dravon and passes on the other generations.
  if (!is_ram && m_legal && !rom_inputs_allowed && (n_a_din > 0 || n_a_addr > 0 || n_a_be > 0)) {
    error(make_ECUT_MLAB_ROM_WITH_WRITE_PORTS(name));
  }

  // Control: clock, clear and enable against the RAM flags; at most one finding, kept pending.
  if (m_legal) {
    const CDB_ATOM_ITERM* clear = in(DB_CLEAR);
    const bool c0 = connected(clk0);
    const bool c1 = connected(clk1);
    const bool clr = connected(clear);
    // A tied clear still counts as connected, so it also goes through the rules for a clear in
    // use.
    const bool clr_tied = clr && clear->is_constant();
    const bool e0 = connected(ena0);
    const bool e1 = connected(in(DB_IPORT_CLOCK_ENABLE1));
    const bool e2 = connected(in(DB_IPORT_CLOCK_ENABLE2));
    MSG_POST* pending = nullptr;
    // Must be called only while m_legal holds, as the guards and else-if chains below ensure. A
    // second call would overwrite pending, and the first message would be neither posted nor
    // deleted.
    auto set = [&](MSG_POST* msg) {
      m_legal = false;
      cdb_add_msg_location(msg, atom, false);
      pending = msg;
    };
    // Calls through g.zelo without a test, so the two call sites check it for null first. No
    // location is added here because cut_lutram_check_zelo attaches one itself.
    auto zelo = [&](DB_INPUT_PORT_TYPE port) {
      MSG_POST* msg = nullptr;
      m_legal = (this->*g.zelo)(atom, name, port, clk0, clk1, &msg);
      if (msg != nullptr) {
        if (m_legal) {
          delete msg;
        } else {
          pending = msg;
        }
      }
    };
    if (dravon) {
      // With the switch on, a connected enable 2 is an error in itself. With it off, enable 2 is
      // accepted as long as clk0 is connected, which the next group tests.
      if (e2 && sw.no_ena2.get()) set(make_ECUT_CUT_ATOM_NO_ENA2(name));
      if (m_legal) {
        // Clear and enable 1 belong to clock 1, and enable 2 belongs to clock 0; a pin whose clock
        // is open is an error.
        if (clr && !c1) {
          set(make_ECUT_CUT_ATOM_NOCLK_ACLR(name));
        } else if (e2 && !c0) {
          set(make_ECUT_CUT_ATOM_NOCLK_CE(name));
        } else if (e1 && !c1) {
          set(make_ECUT_CUT_ATOM_NOCLK_CE(name));
        }
      }
      if (m_legal) {
        // The output register flag and clock 1 must agree in both directions, so the clear rules
        // below can go by reg_out alone.
        if (reg_out && !c1) {
          set(make_ECUT_CUT_NO_CLK1(name));
        } else if (!reg_out && c1) {
          set(make_ECUT_CUT_ATOM_EXTRA_CLK(name));
        }
      }
      if (m_legal) {
        // With the output registered, the clear pin and its flag must both be present or both
        // absent. Without that register there is nothing to clear, so a connected clear is extra.
        if (reg_out && clr && !out_clear) {
          set(make_ECUT_CUT_ATOM_EXTRA_CLR(name));
        } else if (reg_out && !clr && out_clear) {
          set(make_ECUT_CUT_NO_CLR(name));
        } else if (!reg_out && clr) {
          set(make_ECUT_CUT_ATOM_EXTRA_CLR(name));
        }
      }
      if (m_legal && !reg_out && e1) set(make_ECUT_CUT_ATOM_EXTRA_ENA(name));
    } else {
      // Unlike the Dravon branch, this one ties enable 0 to clock 0 and does not look at enable 2.
      if (clr && !c1) {
        set(make_ECUT_CUT_ATOM_NOCLK_ACLR(name));
      } else if (e0 && !c0) {
        set(make_ECUT_CUT_ATOM_NOCLK_CE(name));
      } else if (e1 && !c1) {
        set(make_ECUT_CUT_ATOM_NOCLK_CE(name));
      }
      if (m_legal) {
        // Past this group reg_out implies a connected clock 1, which the Zelo calls below pass on
        // as the read clock.
        if (!reg_out && c1) {
          set(make_ECUT_CUT_ATOM_EXTRA_CLK(name));
        } else if (reg_out && !c1) {
          set(make_ECUT_CUT_NO_CLK1(name));
        }
      }
      // Either kind of clear flag justifies the clear pin here, whereas Dravon accepts out_clear
      // alone.
      const bool any_clear_flag = out_clear || out_sclear;
      if (m_legal) {
        if (!reg_out && clr) {
          set(make_ECUT_CUT_ATOM_EXTRA_CLR(name));
        } else if (reg_out && clr && !any_clear_flag) {
          set(make_ECUT_CUT_ATOM_EXTRA_CLR(name));
        } else if (!pelgar && reg_out && clr && any_clear_flag && clr_tied) {
          set(make_ECUT_CUT_ATOM_CLR_TIE_OFF(name));
        } else if (g.zelo != nullptr && reg_out && clr && any_clear_flag && sw.sclr_cen_zelo.get() && out_sclear) {
          // Reached only with the out_sclear flag set; a cell with just out_clear needs no Zelo
          // judgement. Outside Pelgar a tied clear was already rejected one branch earlier.
          zelo(DB_CLEAR);
        } else if (reg_out && !clr && any_clear_flag) {
          set(make_ECUT_CUT_NO_CLR(name));
        }
      }
      if (m_legal) {
        if (!reg_out && e1) {
          set(make_ECUT_CUT_ATOM_EXTRA_ENA(name));
        } else if (g.zelo != nullptr && reg_out && e1 && sw.sclr_cen_zelo.get()) {
          zelo(DB_IPORT_CLOCK_ENABLE1);
        }
      }
    }
    if (!m_legal) {
      // The cell was legal on entry to this block, so a false verdict means that set or zelo ran
      // and must have left a message.
      CUT_ASSERT_TEXT(pending != 0, "error_msg != 0");
      post_error_msg(pending);
    }
    delete pending;
  }

  // Read during write: the connectivity must support new data on a mixed-port read.
  if (!m_legal || !is_ram || !rdw) return;
  int feed_through = 0;
  if (const CGA_INTERFACE* cga = cga_current_interface(); cga != nullptr) {
    cga->get_enum_data(atom, CGA_ENUM_MIXED_PORT_FEED_THROUGH_MODE, &feed_through);
  }
  // Only mode 1 is judged. Without a current interface the initial 0 stands and the check ends
  // here.
  if (feed_through != 1) return;
  // Reports through error, so a violation lowers m_legal and thereby ends the slot loops below.
  auto violation = [&](const char* debug, const char* label) {
    cut_debug_printf(2, "%s", debug);
    error(make_ECUT_CUT_LUTRAM_ILLEGAL_READ_DURING_WRITE(label, name));
  };
  for (unsigned slot = 0; slot < atom->iterm_slot_count() && m_legal; ++slot) {
    const CDB_ATOM_ITERM* term = atom->iterm_slot(slot);
    if (term->is_empty_slot() || !driven(term) || !used_as(term, DB_PORT_B_ADDRESS)) continue;
    const CDB_ATOM_OTERM* source = source_of(term);
    CUT_ASSERT_TEXT(source != 0, "source");
    const CDB_ATOM_NODE* reg = source->get_my_node();
    if (!used_as(source, DB_REG_OUT)) {
      violation("...Read address not registered", k_port_b_address);
    } else if (reg->is_ff()) {
      const CDB_ATOM_ITERM* reg_clock = register_clock(reg);
      // The read address has to be registered on the write clock. clk0 needs no test of its own,
      // because is_ram already requires it to be connected.
      if (!connected(reg_clock) || !cut_have_same_clock_source(clk0, reg_clock)) {
        violation("...Read address register uses different clock", k_port_b_address);
      }
    }
  }
  for (unsigned slot = 0; slot < atom->oterm_slot_count() && m_legal; ++slot) {
    const CDB_ATOM_OTERM* out = atom->oterm_slot(slot);
    if (out->is_empty_slot() || !cut_legality::has_fanout(out) || !used_as(out, DB_PORT_B_DATA_OUT)) continue;
    // A logical depth of 64 is still judged and 65 is not. This skips only the output rules; the
    // address rules above hold at every depth.
    if (logical_depth > 64) continue;
    if (reg_out) {
      // The cell's own output register is the capturing one, so nothing downstream is followed.
      // Its clock must match clk0 in source and in inversion.
      if (!connected(clk1) || !same_direct_clock(clk0, clk1)) violation("...Dataout internal register uses different clock", k_port_b_dataout);
      continue;
    }
    // The walk below follows a single path, so the output must have exactly one destination before
    // it starts.
    if (!out->has_fanout_exactly(1, CDB_TRAVERSE::FLATTEN)) {
      violation("...Dataout feeds multiple destinations", k_port_b_dataout);
      continue;
    }
    const CDB_ATOM_ITERM* dest_iterm = out->get_first_fanout(CDB_TRAVERSE::FLATTEN);
    CUT_ASSERT_TEXT(dest_iterm != 0, "dest_iterm");
    const CDB_ATOM_NODE* dest = dest_iterm->get_my_node();
    // Look through wire LUTs; a ring of them never reaches a register.
    std::unordered_set<const CDB_ATOM_NODE*> seen;
    while (m_legal && CUT_LCELL_UTIL::atom_is_wire_lut(dest)) {
      // Two wire LUTs that feed each other would keep the walk going forever; the first one fails
      // to insert when it comes round again.
      if (!seen.insert(dest).second) {
        violation("...Dataout not registered", k_port_b_dataout);
        break;
      }
      const CDB_ATOM_OTERM* comb = dest->get_output_term_by_type(DB_COMB_OUT, 0);
      // Testing for exactly one fan-out also ensures that get_first_fanout below has a destination
      // to return.
      if (comb == nullptr || !comb->has_fanout_exactly(1, CDB_TRAVERSE::FLATTEN)) {
        violation("...Dataout feeds multiple destinations", k_port_b_dataout);
        break;
      }
      dest = comb->get_first_fanout(CDB_TRAVERSE::FLATTEN)->get_my_node();
    }
    // The breaks inside the walk leave only the inner loop. This one stops the register tests from
    // running on the LUT where the walk ended.
    if (!m_legal) break;
    if (!dest->is_ff()) {
      violation("...Dataout not registered", k_port_b_dataout);
    } else if (!connected(register_clock(dest)) || !same_direct_clock(clk0, register_clock(dest))) {
      violation("...Dataout register uses different clock", k_port_b_dataout);
    }
  }
}

// ---------------------------------------------------------------------------------------------------
// Zelo registers

bool cut_lutram_check_zelo(bool halvrin, CDB_ATOM_NODE* lutram, const std::string& lutram_name, DB_INPUT_PORT_TYPE port,
                           const CDB_ATOM_ITERM* write_clock, const CDB_ATOM_ITERM* read_clock, MSG_POST** msg) {
  // Returns true both for a register that passes and where there is nothing to judge. *msg is
  // written only on failure, so callers have to set it to null beforehand.
  CUT_ASSERT_TEXT(port == DB_IPORT_CLEAR || port == DB_IPORT_CLOCK_ENABLE1 || port == DB_IPORT_PORT_B_ADDRESS,
                  "iterm_type == ::DB_IPORT_CLEAR || iterm_type == ::DB_IPORT_CLOCK_ENABLE1 || iterm_type == ::DB_IPORT_PORT_B_ADDRESS");
  CUT_ASSERT_TEXT(lutram != 0, "::cdb_is_connected(iterm)");
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  const DEV_DIE_INFO* die = device != nullptr ? device->get_die_info() : nullptr;
  // The callers reach here with the port in use; a port-B address whose bit 0 is open has no
  // register to judge at that bit, which is no reason to stop.
  const CDB_ATOM_ITERM* iterm = lutram->get_input_term_by_type(port, 0);
  if (!connected(iterm)) return true;
  const CDB_ATOM_OTERM* source = source_of(iterm);
  const CDB_ATOM_NODE* reg = source != nullptr ? source->get_my_node() : nullptr;
  // Only a placed, Zelo-marked register can be judged, since the rules depend on the site it
  // occupies. Before placement the answer is therefore legal.
  if (reg == nullptr || !reg->is_ff() || !CUT_ATOM_UTIL::is_zelo_marked_reg_with_place_check(reg, true) ||
      !reg->is_placed() || die == nullptr || die->get_number_of_blocks() == 0) {
    return true;
  }
  const std::shared_ptr<ZELO::UTIL> zelo = ZELO::UTIL::obtain();
  if (zelo == nullptr) return true;
  const int wanted = port == DB_IPORT_CLEAR ? 0 : (port == DB_IPORT_CLOCK_ENABLE1 ? 1 : 3);
  // Each port has its own site type: 0 for the clear, 1 for enable 1 and 3 for the port B address.
  // A register sitting in a site of another type is not judged for this port.
  if (zelo->get_lab_zelo_type(reg->get_location_index()) != wanted) return true;

  const std::string reg_name = cut_atom_short_hpath(reg);
  // The message is located on the LUTRAM, not on the register, and passes to the caller to post
  // and delete. The constant false lets callers return the call directly.
  auto fail = [&](MSG_POST* made) {
    cdb_add_msg_location(made, lutram, false);
    *msg = made;
    return false;
  };
  const CDB_ATOM_ITERM* reg_clock = register_clock(reg);
  // An open register clock is already a mismatch. Otherwise the write clock is the reference, and
  // the read clock takes over only when the write clock is not driven.
  bool mismatch = !connected(reg_clock);
  if (!mismatch && driven(write_clock)) {
    mismatch = !cut_have_same_clock_source(write_clock, reg_clock);
  } else if (!mismatch && driven(read_clock)) {
    mismatch = !cut_have_same_clock_source(read_clock, reg_clock);
  }
  if (mismatch) {
    const char* function = halvrin ? "CUT_ATOM_LEGALITY_IMPL::halvrin_lutram_check_zelo_legality"
                                   : "CUT_ATOM_LEGALITY_IMPL::pelgar_lutram_check_zelo_legality";
    cut_debug_line("%s L%d: FF atom, (Atom Id: %d) %s", function, __LINE__, static_cast<int>(reg->get_id()), reg_name.c_str());
    cut_debug_line("%s L%d: LUTRAM atom, (Atom Id: %d) %s", function, __LINE__, static_cast<int>(lutram->get_id()),
                   lutram_name.c_str());
    if (port == DB_IPORT_PORT_B_ADDRESS) {
      cut_debug_printf(2, "%s", "...Port B Read Address LEIM Zelo uses different read clock source with LUTROM");
      return fail(make_ECUT_LUTRAM_READ_ADDRESS_ZELO_REG_DIFF_READ_CLOCK_SOURCE(lutram_name, reg_name));
    }
    if (port == DB_IPORT_CLEAR) {
      cut_debug_printf(2, "%s", "...sclear Zelo uses different read and write clock source with LUTRAM");
      // On Halvrin the short circuit returns true before a message is even made. The
      // simple-register and fan-out tests further down are then skipped as well.
      return halvrin || fail(make_ECUT_LUTRAM_SCLEAR_ZELO_REG_DIFF_CLOCK_SOURCE(lutram_name, reg_name));
    }
    cut_debug_printf(2, "%s", "...CEN Zelo uses different read and write clock source with LUTRAM");
    return halvrin || fail(make_ECUT_LUTRAM_CLK_ENA1_ZELO_REG_DIFF_READ_AND_WRITE_CLOCK_SOURCE(lutram_name, reg_name));
  }
  // The register was compared with the write clock only, so this test is what ties the read clock
  // to it. Halvrin and the read address are exempt.
  if (!halvrin && port != DB_IPORT_PORT_B_ADDRESS && driven(write_clock) && driven(read_clock) &&
      !cut_have_same_clock_source(write_clock, read_clock)) {
    cut_debug_printf(2, "%s", "...LUTRAM uses different read and write clock");
    return fail(port == DB_IPORT_CLEAR
                    ? make_ECUT_LUTRAM_SCLEAR_ZELO_REG_DIFF_READ_AND_WRITE_CLOCK_SOURCE(lutram_name, reg_name)
                    : make_ECUT_LUTRAM_CLK_ENA1_ZELO_REG_DIFF_READ_AND_WRITE_CLOCK_SOURCE(lutram_name, reg_name));
  }
  if (!CUT_ZELO_UTIL::is_ff_atom_a_simple_ff(reg)) {
    cut_debug_printf(2, "%s", port == DB_IPORT_CLEAR                ? "...sclear register is not simple FF"
                              : port == DB_IPORT_CLOCK_ENABLE1      ? "...read clock enable register is not simple FF"
                                                                    : "...read address register is not simple FF");
    return fail(make_ECUT_LUTRAM_ZELO_REG_SHALL_BE_SIMPLE_FF(reg_name, lutram_name));
  }
  // A read-address register may feed several destinations; the fan-out limit below concerns only
  // the clear and enable 1.
  if (port == DB_IPORT_PORT_B_ADDRESS) return true;
  const unsigned fanouts = fanout_count(reg);
  // A register with two fan-outs passes on Halvrin and fails otherwise, where exactly one is
  // required.
  if (halvrin ? fanouts > 2 : fanouts != 1) {
    cut_debug_printf(2, "%s", port == DB_IPORT_CLEAR ? "...sclear register feeds multiple destinations"
                                                     : "...read/write clock enable register feeds multiple destinations");
    return fail(make_ECUT_LUTRAM_DRIVEN_BY_MULTIPLE_ZELO_REG_DESTINATIONS(reg_name, lutram_name,
                                                                         port == DB_IPORT_CLEAR ? "clr" : "ena1"));
  }
  return true;
}
