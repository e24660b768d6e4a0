// The M20K block-RAM check of the Dravon generation: unused ports unconnected, one address for both
// sides of a single-port RAM, connected bit counts against the widths, clocks and clears the
// registers need, ECC in its one legal shape, read-before-write modes where the switches allow them,
// and an old-data mixed-port setting with two clocks changed to don't care.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include "atomkit/legality/cut_atom_m20k_legality.h"
#include "cut_debug.h"
#include "cut_msg_factories.h"
#include "platform/base/cfg_switches.h"
#include "platform/messages/msg_internal_error.h"

// Checks one M20K RAM atom by comparing what its mode flags and size parameters promise with what
// its terminals connect. The main check reads both ports' flags and the connected-bit counts once,
// settles the operation mode, then runs its rules in sequence on those shared values. Until the
// mode is known, a failed precondition ends the check; after that, findings are posted and the
// later rules still run, so one pass can report several. The helpers before it answer questions
// about flags and terminals. The last step can also rewrite the atom's mixed-port setting.
#define CUT_ASSERT_TEXT(cond, text) KORVAN_ASSERT_MODULE_TEXT(cond, "CUT", text)

namespace {

// Port B's (and A's) five registered inputs, address register first, each with the flag that puts
// it on clk1.
struct INPUT_REGISTER {
  CDB_RAM_FLAG_ENUM registered;
  CDB_RAM_FLAG_ENUM on_clk1;
};
// Both the clk1 search and the port B same-clock rule walk this table, so an input missing here
// would escape both.
constexpr INPUT_REGISTER k_input_registers[] = {
    {CDB_RAM_REG_ADDRESS, CDB_RAM_ADDRESS_CLOCK1},     {CDB_RAM_REG_DATA_IN, CDB_RAM_DATA_IN_CLOCK1},
    {CDB_RAM_REG_WRITE_ENABLE, CDB_RAM_WRITE_ENABLE_CLOCK1}, {CDB_RAM_REG_BYTE_MASK, CDB_RAM_BYTE_MASK_CLOCK1},
    {CDB_RAM_REG_READ_ENABLE, CDB_RAM_READ_ENABLE_CLOCK1},
};
constexpr CDB_RAM_FLAG_ENUM k_output_on_clk1 = CDB_RAM_DATA_OUT_CLOCK1;
// The two clear-use flags and the flags that move each to clr1.
constexpr CDB_RAM_FLAG_ENUM k_clear_used[2] = {CDB_RAM_CLEAR_DATA_OUT, CDB_RAM_CLEAR_ADDRESS};
// Paired by index with k_clear_used: entry 0 is the output clear, entry 1 the address clear. The
// clear rules rely on that pairing.
constexpr CDB_RAM_FLAG_ENUM k_clear_on_clr1[2] = {CDB_RAM_CLEAR_DATA_OUT_CLR1, CDB_RAM_CLEAR_ADDRESS_CLR1};
// The same-port read-during-write flags of the read-before-write modes.
constexpr CDB_RAM_FLAG_ENUM k_read_before_write[2] = {CDB_RAM_OLD_DATA, CDB_RAM_NEW_DATA_WITH_NBE_READ};

// Looks at the clk1 flags alone, whether or not the input's registered flag is set.
bool any_clk1_input(const CDB_RAM_FLAG_SET& f) {
  return std::any_of(std::begin(k_input_registers), std::end(k_input_registers),
                     [&f](const INPUT_REGISTER& r) { return f.is_set(r.on_clk1); });
}

bool read_before_write(const CDB_RAM_FLAG_SET& f) {
  return f.is_set(k_read_before_write[0]) || f.is_set(k_read_before_write[1]);
}

// The text goes through "%s" so that a percent sign inside it is not read as a format.
void debug_text(const std::string& text) { cut_debug_printf(2, "%s", text.c_str()); }

// The connected terminals used as the port, in terminal order.
std::vector<const CDB_ATOM_ITERM*> connected_bits(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, size_t reserve) {
  std::vector<const CDB_ATOM_ITERM*> out;
  // The reserve is a hint that saves reallocation; more matching terminals than this are still
  // collected.
  out.reserve(reserve);
  for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
    const CDB_ATOM_ITERM* term = atom->iterm_slot(slot);
    // Because unconnected terminals are dropped, the size of the result is the number of connected
    // bits, not the declared width.
    if (term->is_empty_slot() || !term->is_connected(false)) continue;
    // A terminal counts by its own port type or by the role it is used in, so one of another type
    // that serves as this port is found too.
    if (term->get_port_type() == port || term->is_used_as(port)) out.push_back(term);
  }
  return out;
}

// Whether both sides of a single-port RAM address it through the same signals: port B unused, or
// bit for bit the same source with the same inversion.
bool single_port_addresses_agree(const CDB_ATOM_NODE* atom, size_t width) {
  std::vector<const CDB_ATOM_ITERM*> b = connected_bits(atom, DB_IPORT_PORT_B_ADDRESS, width);
  if (b.empty()) return true;
  std::vector<const CDB_ATOM_ITERM*> a = connected_bits(atom, DB_PORT_A_ADDRESS, width);
  // Equal sizes are needed before the loop, which indexes b by a's positions. Nine bits on A
  // against eight on B disagree at once.
  if (a.size() != b.size()) return false;
  auto by_bit = [](const CDB_ATOM_ITERM* lhs, const CDB_ATOM_ITERM* rhs) { return lhs->get_index() < rhs->get_index(); };
  // Terminal order need not be bit order, so both lists are sorted by index before they are
  // compared pairwise.
  std::sort(a.begin(), a.end(), by_bit);
  std::sort(b.begin(), b.end(), by_bit);
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i]->get_source(CDB_TRAVERSE::FLATTEN) != b[i]->get_source(CDB_TRAVERSE::FLATTEN)) return false;
    // The same source inverted on one side only would give the two sides opposite address bits, so
    // inversion has to match as well.
    if (a[i]->is_inverted() != b[i]->is_inverted()) return false;
  }
  return true;
}

}  // namespace

// The order of steps matters: sizes must be known to exist before the width rules read them, and
// the mode must be settled before any rule that depends on it. The atom must not be null.
void CUT_ATOM_LEGALITY_IMPL::check_dravon_m20k(CDB_ATOM_NODE* atom) {
  CUT_ASSERT_TEXT(atom != 0, "atom != 0");
  if (cut_m20k_lacks_name(*this, atom)) return;
  // These switch objects are function statics, constructed on the first call and shared by every
  // later one.
  static const platform::CFG_CACHED_BOOL skip_all("dw_m20k_skip_all_legality_checks", false);
  static const platform::CFG_CACHED_BOOL all_rbw("dw_enable_all_read_before_write_modes", false);
  static const platform::CFG_CACHED_BOOL sp_rbw("dw_enable_sp_read_before_write_modes", false);
  static const platform::CFG_CACHED_BOOL tdp_rbw("dw_enable_tdp_read_before_write_modes", false);
  static const platform::CFG_CACHED_BOOL x40_ecc("dravon_allow_x40_ecc", false);

  // Step 1: entry.
  const std::string name = cut_atom_short_hpath(atom);
  const CDB_RAM_FLAG_SET a = CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_A);
  const bool b_address_on_clk1 = CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_B, CDB_RAM_ADDRESS_CLOCK1);
  // An atom that may not be modified is left without findings, as is every atom when the skip
  // switch is on.
  if (skip_all.get() || !atom->is_modifiable()) return;
  using SIZE = CUT_RAM_UTIL::SIZE;
  // The width and ECC rules below read these sizes without testing for them again, so an atom
  // lacking one stops here.
  if (cut_m20k_lacks_sizes(*this, atom, CDB_RAM_PORT_BOTH,
                           {SIZE::data_width, SIZE::byte_enable_mask_width, SIZE::address_width})) {
    return;
  }

  // Step 2: gathering.
  const CDB_RAM_FLAG_SET b = CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_B);
  // The union answers whether either port uses something, as the clk1 and clr1 rules ask. The
  // separate sets stay in use for rules that concern one port.
  CDB_RAM_FLAG_SET ab = a;
  ab.set_all(b);
  static constexpr DB_INPUT_PORT_TYPE k_counted[] = {DB_PORT_A_DATA_IN,       DB_PORT_B_DATA_IN,   DB_PORT_A_ADDRESS,
                                                     DB_IPORT_PORT_B_ADDRESS, DB_PORT_A_BYTE_MASK, DB_PORT_B_BYTE_MASK};
  // Filled in the order of k_counted and unpacked by index below; a change to that list must be
  // carried through to the unpacking.
  int64_t n[std::size(k_counted)];
  // The counting family is fixed: one Dravon-generation family decides which bits are special.
  cut_m20k_count_bits(atom, DEV_FAMILY_DRAVON, k_counted, std::size(k_counted), n);
  const int64_t n_a_din = n[0];
  const int64_t n_b_din = n[1];
  const int64_t n_a_addr = n[2];
  const int64_t n_b_addr = n[3];
  const int64_t n_a_be = n[4];
  const int64_t n_b_be = n[5];
  const bool device_exempt = cut_m20k_device_width_exemption();
  const bool exempt_bit = atom->test_bit(CDB_ATOM_BITS_RAM_WIDTH_EXEMPT);
  auto error = [&](MSG_POST* msg) { cut_m20k_post_error(*this, atom, msg); };

  CDB_RAM_FLAG_ENUM mode = CDB_RAM_ROM;
  bool found = false;
  // The first flag found in this order wins. The chosen mode feeds the message text and the
  // read-before-write rules, while the connection rules test the flags of port A directly.
  for (CDB_RAM_FLAG_ENUM m : {CDB_RAM_ROM, CDB_RAM_SINGLE_PORT, CDB_RAM_DUAL_PORT, CDB_RAM_BIDIR_DUAL_PORT}) {
    if (a.is_set(m)) {
      mode = m;
      found = true;
      break;
    }
  }
  if (!found) {
    // A block without a mode of this generation is the design's fault: illegal, and the rules that
    // depend on the mode cannot run.
    const std::string value = a.is_set(CDB_RAM_QUAD_PORT) ? std::string(cdb_ram_flag_name(CDB_RAM_QUAD_PORT)) : "none";
    // A quad-port block is named in the message; anything else without a known mode is reported as
    // "none".
    error(make_ECUT_CUT_RAM_UNSUPPORTED_PARAM_VALUE_FOR_SELECTED_DEVICE(name, "operation_mode", value));
    return;
  }
  const std::string reason = cut_safe_printf_text("when RAM is in %s mode", std::string(cdb_ram_flag_name(mode)).c_str());
  const char* why = reason.c_str();

  // Step 3 (with step 4 between rules 4 and 6): connections the mode does not use.
  auto bus_in = [&](DB_INPUT_PORT_TYPE port) {
    // A port with no connection, or with width zero, has nothing to complain about, so the checker
    // is called only for the rest.
    if (!cut_m20k_port_has_connection(atom, port)) return;
    const unsigned short width = cut_m20k_port_width(atom, port);
    if (width != 0) check_iports_not_connected(atom, why, port, width, 0, false, true, false);
  };
  auto bus_out = [&](DB_OUTPUT_PORT_TYPE port) {
    if (!cut_m20k_port_has_connection(atom, port)) return;
    const unsigned short width = cut_m20k_port_width(atom, port);
    if (width != 0) check_oports_not_connected(atom, why, port, width, 0);
  };
  const bool sdp = a.is_set(CDB_RAM_DUAL_PORT);
  const bool tdp = a.is_set(CDB_RAM_BIDIR_DUAL_PORT);
  const bool single = a.is_set(CDB_RAM_SINGLE_PORT);
  // Simple dual port writes through A and reads through B, so A's data output must be free.
  if (sdp) bus_out(DB_PORT_A_DATA_OUT);
  if (a.is_set(CDB_RAM_ROM)) bus_in(DB_PORT_A_DATA_IN);
  if (!sdp && !tdp) bus_out(DB_PORT_B_DATA_OUT);
  if (!tdp) bus_in(DB_PORT_B_DATA_IN);
  // Single port is left out here because B's address may legally repeat A's; the next rule
  // compares the two instead.
  if (!sdp && !tdp && !single) bus_in(DB_IPORT_PORT_B_ADDRESS);
  if (!sdp && !tdp && single) {
    const unsigned a_width = CUT_RAM_UTIL::get_address_width(atom, CDB_RAM_PORT_A);
    if (!single_port_addresses_agree(atom, a_width)) {
      // Reading and writing through different address signals is the design's fault, reported in
      // every mode rather than ending the process or failing the atom silently.
      error(make_ECUT_CUT_RAM_PORT_MISMATCH(name, "Port B, Address"));
    }
  }
  // ROM and single-port RAM have no independent second port, so B's controls, data and byte masks
  // must all be unconnected.
  if (!sdp && !tdp) {
    for (DB_INPUT_PORT_TYPE port : {k_m20k_b_write_enable, k_m20k_b_read_enable, k_m20k_b_third_control}) {
      if (cut_m20k_port_has_connection(atom, port)) check_iport_not_connected(atom, why, port, 0, false, true, false, false);
    }
    bus_in(DB_PORT_B_DATA_IN);
    bus_in(DB_PORT_B_BYTE_MASK);
  }

  // Step 5: widths.
  const bool exempt = m_post_fit_mode || exempt_bit;
  // Data widths are waived only when the atom or post-fit exemption and the device exemption both
  // hold. Byte-enable widths need just the first, and address widths are never waived.
  const bool data_exempt = exempt && device_exempt;
  auto mismatch = [&](const char* label) { error(make_ECUT_CUT_RAM_PORT_MISMATCH(name, label)); };
  // A ROM has no write data to count. For other modes, a width of 40 with 32 connected bits is a
  // mismatch unless waived.
  if (!a.is_set(CDB_RAM_ROM) && !data_exempt && CUT_RAM_UTIL::get_data_width(atom, CDB_RAM_PORT_A) != n_a_din) {
    mismatch("Port A, Data In");
  }
  // Port B takes write data only in true dual port, so its input width matters only there.
  if (tdp && !data_exempt && CUT_RAM_UTIL::get_data_width(atom, CDB_RAM_PORT_B) != n_b_din) mismatch("Port B, Data In");
  if (!exempt && CUT_RAM_UTIL::get_byte_enable_mask_width(atom, CDB_RAM_PORT_A) != n_a_be) {
    mismatch("Port A, Byte-Enable Masks");
  }
  if (!exempt && CUT_RAM_UTIL::get_byte_enable_mask_width(atom, CDB_RAM_PORT_B) != n_b_be) {
    mismatch("Port B, Byte-Enable Masks");
  }
  const unsigned aw_a = CUT_RAM_UTIL::get_address_width(atom, CDB_RAM_PORT_A);
  // The unsigned width is widened to 64 bits for the comparison, so no count can wrap. A width of
  // 9 with 8 connected bits writes the debug text and then posts the mismatch.
  if (aw_a != n_a_addr) {
    debug_text(cut_safe_printf_text("port A address num_portaaddr=%td, cut::get_addr_width=%u",
                                    static_cast<ptrdiff_t>(n_a_addr), aw_a));
    mismatch("Port A, Address");
  }
  const unsigned aw_b = CUT_RAM_UTIL::get_address_width(atom, CDB_RAM_PORT_B);
  if (aw_b != n_b_addr) {
    debug_text(cut_safe_printf_text("port B address num_portaaddr=%td, cut::get_addr_width=%u",
                                    static_cast<ptrdiff_t>(n_b_addr), aw_b));
    mismatch("Port B, Address");
  }

  // Step 6: clocks.
  const CDB_ATOM_ITERM* clk0 = atom->get_input_term_by_type(k_m20k_clk0, 0);
  const CDB_ATOM_ITERM* clk1 = atom->get_input_term_by_type(k_m20k_clk1, 0);
  // A clk0 tied to a constant counts as missing, because it never gives an edge. The switch lifts
  // both cases.
  if ((!cut_m20k_connected(clk0) || cut_m20k_tied(clk0)) && !cfg_is_on("allow_unconnected_ram_clk0")) {
    error(make_ECUT_CUT_VRN_RAM_NO_CLK0(name));
  }
  if (any_clk1_input(a)) error(make_ECUT_CUT_RAM_PORT_A_INPUTS_CANT_USE_CLK1(name));
  // Either port's inputs or output can make clk1 necessary; the mixed-port rule at the end reuses
  // this answer.
  const bool uses_clk1 = any_clk1_input(ab) || ab.is_set(k_output_on_clk1);
  if (uses_clk1) {
    // A missing clk1 is an error, while one tied to a constant only earns a warning that names the
    // tie.
    if (!cut_m20k_connected(clk1)) {
      error(make_ECUT_CUT_VRN_RAM_USE_UNCONNECTED_PORT(name, "clk1"));
    } else if (cut_m20k_tied(clk1)) {
      cut_m20k_post_instance_warning(*this, atom,
                                     make_WCUT_CUT_RAM_PORT_STUCK_AT_VCC_OR_GND(cut_m20k_instance_arg(atom), name, "clk1",
                                                                                cut_m20k_tie_text(clk1)));
    }
  }
  {
    // The first registered input of port B sets the reference and later ones are compared with it.
    // With the address on clk1 and data-in on clk0, differ becomes true; with fewer than two
    // registered inputs it cannot.
    const INPUT_REGISTER* reference = nullptr;
    bool differ = false;
    for (const INPUT_REGISTER& r : k_input_registers) {
      if (!b.is_set(r.registered)) continue;
      if (reference == nullptr) {
        reference = &r;
      } else if (b.is_set(r.on_clk1) != b.is_set(reference->on_clk1)) {
        differ = true;
      }
    }
    if (differ) error(make_ECUT_CUT_RAM_USE_SAME_CLOCK_FOR_ALL_INPUT_REGS(name, "Port B"));
  }

  // Step 7: clears.
  const bool clr0_needed = a.is_set(k_clear_used[0]) || (a.is_set(k_clear_used[1]) && !a.is_set(k_clear_on_clr1[1])) ||
                           (b.is_set(k_clear_used[0]) && !b.is_set(k_clear_on_clr1[0])) ||
                           (b.is_set(k_clear_used[1]) && !b.is_set(k_clear_on_clr1[1]));
  // If port B's output clear is moved to clr1 and no other clear is used, clr0_needed is false and
  // an unconnected clr0 passes.
  if (clr0_needed && !cut_m20k_connected(atom->get_input_term_by_type(k_m20k_aclear01[0], 0))) {
    error(make_ECUT_CUT_VRN_RAM_USE_UNCONNECTED_PORT(name, "clr0"));
  }
  if ((ab.is_set(k_clear_on_clr1[0]) || ab.is_set(k_clear_on_clr1[1])) &&
      !cut_m20k_connected(atom->get_input_term_by_type(k_m20k_aclear01[1], 0))) {
    error(make_ECUT_CUT_VRN_RAM_USE_UNCONNECTED_PORT(name, "clr1"));
  }

  // Step 8: buried outputs.
  check_buried_output_ports(atom);

  // Step 9: ECC.
  const bool pipeline = CUT_RAM_UTIL::get_ecc_pipeline_stage_enabled(atom) != CDB_ECC_PIPELINE_STAGE_ENABLED_FALSE;
  if (a.is_set(CDB_RAM_ECC)) {
    const unsigned limit = x40_ecc.get() ? 40 : 32;
    if (cut_m20k_byte_enables_used(atom, DB_PORT_A_BYTE_MASK, CUT_RAM_UTIL::get_byte_enable_mask_width(atom, CDB_RAM_PORT_A))) {
      error(make_ECUT_CUT_RAM_ECC_CANT_WORK_WITH_BYTE_MASK(name));
    }
    const bool shape = CUT_RAM_UTIL::get_data_width(atom, CDB_RAM_PORT_B) == CUT_RAM_UTIL::get_data_width(atom, CDB_RAM_PORT_A) &&
                       cut_count_connected_oterms(atom, DB_PORT_B_DATA_OUT) <= limit && aw_a <= 9 && sdp;
    // Nine address bits reach 512 words. Equal port widths, 32 connected outputs and 9 address
    // bits pass in simple dual port; a tenth address bit fails, and 33 to 40 outputs pass only
    // with the x40 switch on.
    if (!shape) error(make_ECUT_CUT_RAM_ECC_MUST_BE_IN_SDP_512_BY_32_MODE(name));
    if (pipeline && !b.is_set(k_m20k_output_registered)) {
      error(make_ECUT_CUT_RAM_ECC_PIPELINE_REGISTER_CANT_BE_USED_WITHOUT_DATA_OUT_CLOCK(name));
    }
  } else if (pipeline) {
    // Without ECC the pipeline setting is only worth a warning, not an error.
    cut_m20k_post_instance_warning(*this, atom,
                                   make_WCUT_CUT_RAM_NO_ECC_PIPELINE_WITHOUT_ECC(cut_m20k_instance_arg(atom), name));
  }

  // Step 10: read-before-write modes.
  if (!all_rbw.get()) {
    const bool a_rbw = read_before_write(a);
    const bool b_rbw = read_before_write(b);
    auto rbw_error = [&](const char* mode_text) {
      error(make_ECUT_CUT_VL_RAM_UNSUPPORTED_RBW_MODE("port_a_read_during_write_mode", "port_b_read_during_write_mode",
                                                       mode_text, name));
    };
    // A mode set on both ports is an error whatever is connected. Set on one port, it counts only
    // if that port has data inputs: port A alone with no data-in bits passes, with 10 it fails.
    if (!tdp_rbw.get() && mode == CDB_RAM_BIDIR_DUAL_PORT &&
        ((a_rbw && (b_rbw || n_a_din > 0)) || (!a_rbw && b_rbw && n_b_din > 0))) {
      rbw_error("bidir_dual_port");
    }
    // Each port is judged by its own data inputs, so a read-before-write flag on a port that
    // writes nothing is ignored.
    if (!sp_rbw.get() && mode == CDB_RAM_SINGLE_PORT && ((a_rbw && n_a_din > 0) || (b_rbw && n_b_din > 0))) {
      rbw_error("single_port");
    }
  }

  // Step 11: mixed-port feed-through.
  if (CUT_RAM_UTIL::get_mixed_port_feed_through_mode(atom) == CDB_RAM_FEED_THROUGH_OLD_DATA && (sdp || tdp) &&
      uses_clk1 && cut_m20k_connected(clk1) && !cut_m20k_tied(clk1) && cut_m20k_connected(clk0) &&
      !cut_m20k_tied(clk0) && b_address_on_clk1 && !cut_m20k_keeps_old_data_assignment(atom)) {
    // Reached only when both clocks are live and port B's address is registered on clk1, unless an
    // assignment keeps old data.
    cut_m20k_post_warning(*this, atom,
                          make_WCUT_CUT_RAM_MIXED_PORT_RDW_OLD_ILLEGAL(name, "mixed_port_feed_through_mode", "old_data"));
    // Once the setting is don't care, this condition no longer holds, so checking the same atom
    // again does not repeat the warning.
    CUT_RAM_UTIL::set_mixed_port_feed_through_mode(atom, CDB_RAM_FEED_THROUGH_DONT_CARE);
  }
}
