// CUT_RAM_UTIL::ram_slice_can_convert_to_lutram: whether a RAM slice can become a LUTRAM, and the
// first reason it cannot.
#include <string>
#include <utility>

#include "atomkit/ram/cut_ram_internal.h"
#include "cut_lcell_util.h"
#include "cut_msgr.h"
#include "cut_ram_util.h"
#include "cut_signal.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cga_interface.h"

namespace {

// A term plays a port's role when it is that port or is marked as used as it.
bool plays(const CDB_ATOM_ITERM* t, DB_INPUT_PORT_TYPE port) {
  return t->get_port_type() == port || t->is_used_as(port);
}

// A constant input: tied to VCC or GND with no driving output.
bool tied_to_constant(const CDB_ATOM_ITERM* iterm) {
  return iterm != nullptr && iterm->is_constant() && iterm->get_source() == nullptr;
}

// A null terminal counts as not connected, so the tests below can write connected(t) && t->...
// without a null check of their own.
bool connected(const CDB_ATOM_ITERM* iterm) { return iterm != nullptr && iterm->is_connected(true); }

// Whether an output is a combinational VCC or ground: its LUT function is constant, directly or
// given inputs tied to constants.
bool oterm_is_comb_constant(const CDB_ATOM_OTERM* oterm) {
  return oterm != nullptr &&
         (CUT_LCELL_UTIL::oterm_is_comb_gnd(oterm) || CUT_LCELL_UTIL::oterm_is_comb_vcc(oterm));
}

bool core_and_input_enables_differ(const CDB_RAM_FLAG_SET& f) {
  const CDB_RAM_FLAG_ENUM core[4] = {CDB_RAM_CORE_ENA0, CDB_RAM_CORE_ENA1, CDB_RAM_CORE_ENA2, CDB_RAM_CORE_ENA3};
  const CDB_RAM_FLAG_ENUM input[4] = {CDB_RAM_INPUT_ENA0, CDB_RAM_INPUT_ENA1, CDB_RAM_INPUT_ENA2, CDB_RAM_INPUT_ENA3};
  // Each core enable is paired with the input enable of the same number: CORE_ENA1 set while
  // INPUT_ENA1 is clear is already a mismatch, whatever the other pairs hold.
  for (int e = 0; e < 4; ++e) {
    if (f.is_set(core[e]) != f.is_set(input[e])) return true;
  }
  return false;
}

// Two inputs that are connected to real sources which are not the same signal.
bool other_real_source(const CDB_ATOM_ITERM* first, const CDB_ATOM_ITERM* second) {
  // Only the second input is tested for a real source. A missing, unconnected or constant-tied
  // second input gives false, which the callers below take as no conflict.
  return second != nullptr && second->is_connected() && !tied_to_constant(second) &&
         !cut_are_signal_sources_equal(first, second);
}

}  // namespace

// The tests run in a fixed order and the first one that refuses ends the call, so a slice with
// several obstacles reports the earliest; moving a test changes the reason callers see. The two
// unnamed flags have no effect on the answer.
bool CUT_RAM_UTIL::ram_slice_can_convert_to_lutram(const CDB_ATOM_NODE* ram_atom,
                                                   e_CUT_LUTRAM_CONVERSION_FAILURE_REASON* reason, bool, bool) {
  CUT_RAM_CHECK(ram_atom != 0 && ram_atom->is_ram());
  // The reason is optional: a caller that only wants the yes or no passes null. Returning false
  // from here lets each refusal be a single return statement.
  auto fail = [reason](e_CUT_LUTRAM_CONVERSION_FAILURE_REASON why) {
    if (reason != nullptr) *reason = why;
    return false;
  };
  const CGA_INTERFACE* cga = cga_current_interface();
  // The family comes from the current device interface, the block kinds below from the atom
  // itself. Without an interface this is false, while dravon_m20k can still be true.
  const bool dravon = cga != nullptr && cga->get_family() == DEV_FAMILY_DRAVON;
  const CDB_RAM_FLAG_SET a = get_ram_mode(ram_atom, CDB_RAM_PORT_A);
  const CDB_RAM_FLAG_SET b = get_ram_mode(ram_atom, CDB_RAM_PORT_B);
  const CDB_ATOM_TYPE type = ram_atom->get_atom_type();
  const bool pelgar_m20k = type == CDB_ATOM_PELGAR_RAM_BLOCK_ENUM;
  const bool halvrin_m20k = type == CDB_ATOM_HALVRIN_M20K_ENUM;
  const bool dravon_m20k = type == CDB_ATOM_DRAVON_RAM_BLOCK_ENUM;

  // A slice read from a netlist file may give its ports modes that disagree or lack its sizes: it
  // does not convert, and a message says why.
  for (const auto& [mode, text] : {std::pair{CDB_RAM_BIDIR_DUAL_PORT, "true dual-port"},
                                   std::pair{CDB_RAM_QUAD_PORT, "simple quad-port"}}) {
    if (a.is_set(mode) == b.is_set(mode)) continue;
    cut_post_atom_not_supported(ram_atom, std::string("one of its ports is ") + text +
                                              " and the other is not; it does not convert to a LUTRAM");
    return fail(LUTRAM_CONVERSION_FAILURE_PORT_MODE);
  }
  // The loop has returned if the ports disagreed on either mode, so looking at port A alone
  // settles it for both.
  if (a.is_set(CDB_RAM_BIDIR_DUAL_PORT) || a.is_set(CDB_RAM_QUAD_PORT))
    return fail(LUTRAM_CONVERSION_FAILURE_PORT_MODE);
  // This has to come before the width reads below, which need the sizes to be present on both
  // ports.
  const std::string missing = get_missing_size(
      ram_atom, CDB_RAM_PORT_BOTH, {SIZE::data_width, SIZE::address_width, SIZE::byte_enable_mask_width});
  if (!missing.empty()) {
    cut_post_atom_not_supported(ram_atom, "it does not convert to a LUTRAM: it holds no " + missing);
    return fail(LUTRAM_CONVERSION_FAILURE_UNKNOWN);
  }

  const unsigned data_a = get_data_width(ram_atom, CDB_RAM_PORT_A);
  // A width of 0 passes here, so a slice that uses only one port is not refused for the idle one.
  if (data_a > 1 || get_data_width(ram_atom, CDB_RAM_PORT_B) > 1) return fail(LUTRAM_CONVERSION_FAILURE_SLICE_SHAPE);
  const unsigned wa = get_address_width(ram_atom, CDB_RAM_PORT_A);
  const unsigned wb = get_address_width(ram_atom, CDB_RAM_PORT_B);
  // A port B address width of 0 is accepted beside any port A width. Past this line port B is
  // either as wide as port A or has no address, so the limit on the next line needs to test only
  // wa: 8 bits (256 words) pass, 9 bits do not.
  if (wa != wb && wb != 0) return fail(LUTRAM_CONVERSION_FAILURE_SLICE_SHAPE);
  if (wa > 8) return fail(LUTRAM_CONVERSION_FAILURE_ADDRESS_TOO_WIDE);
  // One data bit with no address bits is refused as a shape, not as a width problem.
  if (wa == 0 && data_a == 1) return fail(LUTRAM_CONVERSION_FAILURE_SLICE_SHAPE);
  if (get_byte_enable_mask_width(ram_atom, CDB_RAM_PORT_A) > 1 || get_byte_enable_mask_width(ram_atom, CDB_RAM_PORT_B) > 1) {
    return fail(LUTRAM_CONVERSION_FAILURE_BYTE_ENABLE);
  }
  if (get_block_type(ram_atom) != CDB_RAM_BLOCK_TYPE_AUTO) return fail(LUTRAM_CONVERSION_FAILURE_BLOCK_TYPE);

  // In dual-port mode the read side is port B, so the output register and clear are tested there;
  // in the other modes they are tested on port A. The read enable further down is chosen by the
  // same flag.
  if (a.is_set(CDB_RAM_DUAL_PORT)) {
    if (!b.is_set(CDB_RAM_REG_DATA_OUT) && b.is_set(CDB_RAM_CLEAR_DATA_OUT)) {
      return fail(LUTRAM_CONVERSION_FAILURE_PORT_B_UNREGISTERED_OUTPUT_CLEAR);
    }
    if (dravon && core_and_input_enables_differ(b)) return fail(LUTRAM_CONVERSION_FAILURE_PORT_B_CLOCK_ENABLE_MISMATCH);
    const CDB_RAM_FEED_THROUGH_MODE_ENUM ft = get_mixed_port_feed_through_mode(ram_atom);
    // Leaving the mixed-port mode at its default is as good as asking for old data; the remaining
    // modes refuse.
    if (ft != k_cdb_ram_feed_through_default && ft != CDB_RAM_FEED_THROUGH_OLD_DATA) {
      return fail(LUTRAM_CONVERSION_FAILURE_MIXED_PORT_FEED_THROUGH);
    }
  } else {
    if (!a.is_set(CDB_RAM_REG_DATA_OUT) && (a.is_set(CDB_RAM_CLEAR_DATA_OUT) || a.is_set(CDB_RAM_SCLEAR_DATA_OUT))) {
      return fail(LUTRAM_CONVERSION_FAILURE_PORT_A_UNREGISTERED_OUTPUT_CLEAR);
    }
    // Modes other than single-port skip the read-during-write tests and, on Dravon, the clock
    // enable comparison.
    if (a.is_set(CDB_RAM_SINGLE_PORT)) {
      if (dravon && core_and_input_enables_differ(a)) return fail(LUTRAM_CONVERSION_FAILURE_PORT_A_CLOCK_ENABLE_MISMATCH);
      if (a.is_set(CDB_RAM_OLD_DATA)) return fail(LUTRAM_CONVERSION_FAILURE_OLD_DATA);
      if (a.is_set(CDB_RAM_FLOW_THRU_1) || a.is_set(CDB_RAM_FLOW_THRU_2)) {
        // Flow-through data is accepted only when port A's output is registered and that register
        // is not on clock 1. The order decides the reason: an unregistered output is reported
        // before the clock is looked at.
        if (!a.is_set(CDB_RAM_REG_DATA_OUT)) return fail(LUTRAM_CONVERSION_FAILURE_NEW_DATA_UNREGISTERED_OUTPUT);
        if (a.is_set(CDB_RAM_OUTPUT_CLOCK1)) return fail(LUTRAM_CONVERSION_FAILURE_NEW_DATA_OUTPUT_ON_CLOCK1);
      }
    }
  }

  // A cleared address register has no LUTRAM form in any family; the flag comes with the design (a
  // netlist file may set it on a block of any family), so it refuses the conversion everywhere.
  if ((a.is_set(CDB_RAM_DUAL_PORT) || a.is_set(CDB_RAM_SINGLE_PORT)) && a.is_set(CDB_RAM_CLEAR_ADDRESS)) {
    return fail(LUTRAM_CONVERSION_FAILURE_ADDRESS_CLEAR);
  }

  if (b.is_set(CDB_RAM_INPUT_CLOCK1) &&
      !cut_ram::switch_is_on("allow_port_b_read_address_clk_for_lutram_conversion", false)) {
    const CDB_ATOM_ITERM* c0 = ram_atom->get_input_term_by_type(DB_CLOCK0, 0);
    const CDB_ATOM_ITERM* c1 = ram_atom->get_input_term_by_type(DB_CLOCK1, 0);
    // Port B may name clock 1 as long as that input is unconnected, constant, or the same signal
    // as clock 0. With the switch above turned on, neither this nor the enable test below runs.
    if (other_real_source(c0, c1)) return fail(LUTRAM_CONVERSION_FAILURE_PORT_B_READ_CLOCK);
    // The enable comparison applies to two block kinds only, and is reached only when port B's
    // inputs are on clock 1.
    if (cut_ram::switch_is_on("disable_lutram_convert_port_b_read_clk_ena1", true) && (pelgar_m20k || halvrin_m20k) &&
        b.is_set(CDB_RAM_INPUT_ENA1)) {
      const CDB_ATOM_ITERM* e0 = ram_atom->get_input_term_by_type(DB_IPORT_CLOCK_ENABLE0, 0);
      const CDB_ATOM_ITERM* e1 = ram_atom->get_input_term_by_type(DB_IPORT_CLOCK_ENABLE1, 0);
      if (other_real_source(e0, e1)) return fail(LUTRAM_CONVERSION_FAILURE_PORT_B_READ_CLOCK);
    }
  }

  if (cut_ram::switch_is_on("pg_lutram_conversion_check_datain_no_driver", true) && pelgar_m20k) {
    const CDB_ATOM_ITERM* data_in = ram_atom->get_input_term_by_type(DB_PORT_A_DATA_IN, 0);
    // A missing data terminal is treated like one without a driver. The source is looked up with
    // FLATTEN rather than the default traversal.
    if (data_in == nullptr || data_in->get_source(CDB_TRAVERSE::FLATTEN) == nullptr) {
      return fail(LUTRAM_CONVERSION_FAILURE_DATA_INPUT_UNDRIVEN);
    }
  }

  if (a.is_set(CDB_RAM_ECC) || b.is_set(CDB_RAM_ECC)) return fail(LUTRAM_CONVERSION_FAILURE_ECC);
  // A memory that is never written is better left to the ROM implementations; every refusal
  // carries its reason so callers need not preset one.
  if (is_intrinsic_rom(ram_atom)) return fail(LUTRAM_CONVERSION_FAILURE_INTRINSIC_ROM);

  if (cut_ram::switch_is_on("fdrgn_perform_lutram_conversion_at_plan", true) && !dravon_m20k) {
    // Only address bits 5 to 7 are examined. For a 6-bit address that means bit 5 alone: if it is
    // tied to ground, or driven by a LUT whose output is constant, the slice is refused. Constant
    // bits 0 to 4 do not matter here, and an absent or unconnected bit is skipped.
    for (unsigned short bit : {5, 6, 7}) {
      const CDB_ATOM_ITERM* address = ram_atom->get_input_term_by_type(DB_PORT_A_ADDRESS, bit);
      if (!connected(address)) continue;
      if (tied_to_constant(address) || oterm_is_comb_constant(address->get_source(CDB_TRAVERSE::FLATTEN))) {
        return fail(LUTRAM_CONVERSION_FAILURE_CONSTANT_ADDRESS);
      }
    }
  }

  const CDB_ATOM_ITERM* read_enable =
      ram_atom->get_input_term_by_type(a.is_set(CDB_RAM_DUAL_PORT) ? DB_PORT_B_READ_ENABLE : DB_PORT_A_READ_ENABLE, 0);
  // An unconnected read enable passes; only one that is connected and logically ground refuses.
  if (connected(read_enable) && read_enable->is_logical_gnd()) return fail(LUTRAM_CONVERSION_FAILURE_READ_ENABLE_TIED_LOW);
  const CDB_ATOM_ITERM* write_enable = ram_atom->get_input_term_by_type(DB_PORT_A_WRITE_ENABLE, 0);
  if (connected(write_enable) && write_enable->is_logical_gnd()) return fail(LUTRAM_CONVERSION_FAILURE_ENABLE_TIED_LOW);

  for (unsigned s = 0; s < ram_atom->iterm_slot_count(); ++s) {
    const CDB_ATOM_ITERM* t = ram_atom->iterm_slot(s);
    if (t->is_empty_slot()) continue;
    // Asking for the role as well as the port type also catches a terminal that is used as a clock
    // enable while being declared as another port.
    const bool enable = plays(t, DB_IPORT_CLOCK_ENABLE0) || plays(t, DB_IPORT_CLOCK_ENABLE1) ||
                        plays(t, DB_IPORT_CLOCK_ENABLE2) || plays(t, DB_IPORT_CLOCK_ENABLE3);
    if (enable && connected(t) && t->is_logical_gnd()) return fail(LUTRAM_CONVERSION_FAILURE_ENABLE_TIED_LOW);
  }
  for (unsigned s = 0; s < ram_atom->iterm_slot_count(); ++s) {
    const CDB_ATOM_ITERM* t = ram_atom->iterm_slot(s);
    if (t->is_empty_slot()) continue;
    const bool unsupported = plays(t, DB_PORT_A_ADDRESS_STALL) || plays(t, DB_PORT_B_ADDRESS_STALL) ||
                             plays(t, DB_ECC_ENCODER_BYPASS) || plays(t, DB_ECC_ENCODER_PARITY);
    // Unlike the enables above, being connected is enough to refuse here; the value on the input
    // is not looked at.
    if (unsupported && connected(t)) return fail(LUTRAM_CONVERSION_FAILURE_UNSUPPORTED_INPUT_CONNECTED);
  }

  if (cut_ram::switch_is_on("lutram_conversion_check_ena0_in_vl10", true) && pelgar_m20k && a.is_set(CDB_RAM_INPUT_ENA0)) {
    const CDB_ATOM_ITERM* e0 = ram_atom->get_input_term_by_type(DB_IPORT_CLOCK_ENABLE0, 0);
    // A constant enable passes this test. One that is logically ground has already been refused by
    // the scan of the clock enables, so what remains to refuse is an enable with a real signal.
    if (e0 != nullptr && e0->is_connected() && !tied_to_constant(e0)) {
      return fail(LUTRAM_CONVERSION_FAILURE_CLOCK_ENABLE_0_USED);
    }
  }
  // On success the caller's reason is left untouched, so it means something only after a false
  // result.
  return true;
}
