// The RAM lists: the M20K lists, derived from the RAM mode flags of both ports and the RAM
// attributes (one routine, the families' differences in a table), and the MLAB lists (the generic
// LUTRAM entries rewritten, output register and logical name added, the feed-through forced by an
// assignment, and the contents dumped on request).
#include <string>
#include <vector>

#include "cut_acf_assignment_util.h"
#include "cut_debug.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "cut_parameter_util_impl.h"
#include "cut_ram_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/cdb_netlist_enums.h"
#include "platform/catalog/cdb_ram_enums.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/hierarchy/acf_types.h"
#include "platform/hierarchy/hdb_option.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cga_interface.h"

namespace {

// Selects the branch of output_clear, which decides which output-clear flags of a port are looked
// at and which value names they turn into.
enum class CLEAR_STYLE { DRAVON, ACLR_SCLR, YULDRIN };
// Decides when the mixed-port feed-through comes from the RAM utility's getter instead of port B's
// flags. BIDIR_AND_QUAD uses the getter for any two-port atom without the dual-port flag, BIDIR
// only for a bidirectional one without that flag, and NEVER leaves the decision to the flags.
enum class FEED_GETTER { NEVER, BIDIR_AND_QUAD, BIDIR };
// NONE leaves the read-during-write entry out for both ports. DRAVON lists it for port A and, with
// two ports, for port B, while YULDRIN lists it for port A only and knows fewer modes.
enum class RDW { NONE, DRAVON, YULDRIN };
// WHEN_REGISTERED lists just the data-in clock, and only if that input is registered. ALWAYS lists
// the data-in, read-enable, write-enable and byte-enable clocks, with clock 1 standing for an
// input that is not registered.
enum class PORT_B_INPUT_CLOCKS { NONE, WHEN_REGISTERED, ALWAYS };
// PELGAR and YULDRIN write a fixed set of clock-enable entries and put the "none" value where no
// enable applies. DRAVON omits an entry that has no enable, so its list varies in length.
enum class CLOCK_ENABLES { DRAVON, PELGAR, YULDRIN };

// Pairs a parameter with the atom attribute that holds its value. These attributes are read
// unchecked, so one that cannot be read gives an entry with an empty value and does not stop the
// list.
struct FAMILY_ENTRY {
  WYS_PARAM_TYPE param;
  CGA_ENUM_DATA_ENUM attribute;
};

// What each family's M20K list adds, leaves out or derives differently.
struct M20K_FAMILY {
  // Put into the texts of the failure messages, as in "Unknown Dravon RAM operation mode."; it
  // selects nothing.
  const char* word;
  // Passed as the source name to the internal-error reports in list_m20k, so that a report tells
  // which family's list was asked for.
  const char* source;
  // When false, the single-port flag is not consulted, and an atom carrying no other known mode
  // flag stops the list as an unknown operation mode.
  bool single_port;
  // Gates the quad-port mode and also the second address width entries that go with it.
  bool quad_port;
  const char* medium_block;
  FEED_GETTER feed_getter;
  // Lets port B's two new-data flags stand for the "new A, old B" feed-through. Without it, such
  // an atom has no known feed-through mode on the flag path and its list stops.
  bool new_a_old_b;
  bool absent_port_a_inputs;
  // Covers more than the address clears: it also gates port B's write-enable, read-enable and
  // byte-enable clocks, each listed only when registered. Yuldrin has it off and takes its address
  // clears from attributes through family_entries.
  bool address_clears_from_flags;
  CLEAR_STYLE clears;
  RDW read_during_write;
  PORT_B_INPUT_CLOCKS port_b_input_clocks;
  CLOCK_ENABLES clock_enables;
  // Written near the end of the list in the order given here, so reordering the rows reorders the
  // listing.
  std::vector<FAMILY_ENTRY> family_entries;
  bool network_on_chip;
};

// The row is built on the first call and lives until the program ends, so the reference may be
// kept. The values are matched to the M20K_FAMILY fields by position: a field inserted in the
// middle of the struct must be inserted at the same place in all four rows.
const M20K_FAMILY& dravon_m20k() {
  static const M20K_FAMILY f{"Dravon", "cut_parameter_util_dravon", true, false, WYS_DRAVON_RAM_BLOCK,
                             FEED_GETTER::NEVER, false, true, true, CLEAR_STYLE::DRAVON, RDW::DRAVON,
                             PORT_B_INPUT_CLOCKS::WHEN_REGISTERED, CLOCK_ENABLES::DRAVON, {}, false};
  return f;
}
const M20K_FAMILY& pelgar_m20k() {
  static const M20K_FAMILY f{"Pelgar", "cut_parameter_util_pelgar", false, true, WYS_PELGAR_RAM_BLOCK,
                             FEED_GETTER::BIDIR_AND_QUAD, true, false, false, CLEAR_STYLE::ACLR_SCLR, RDW::NONE,
                             PORT_B_INPUT_CLOCKS::NONE, CLOCK_ENABLES::PELGAR,
                             {{WYS_PARAM_ENABLE_ECC_ENCODER_BYPASS, CGA_ENUM_ENABLE_ECC_ENCODER_BYPASS},
                              {WYS_PARAM_ENABLE_FORCE_TO_ZERO, CGA_ENUM_ENABLE_FORCE_TO_ZERO},
                              {WYS_PARAM_ENABLE_COHERENT_READ, CGA_ENUM_ENABLE_COHERENT_READ}},
                             false};
  return f;
}
// Differs from the Pelgar row only in its names, the additional attribute entries and the
// network-on-chip part. A change to the shared behaviour of the two has to be made in both rows.
const M20K_FAMILY& halvrin_m20k() {
  static const M20K_FAMILY f{"Halvrin", "cut_parameter_util_halvrin", false, true, WYS_PELGAR_RAM_BLOCK,
                             FEED_GETTER::BIDIR_AND_QUAD, true, false, false, CLEAR_STYLE::ACLR_SCLR, RDW::NONE,
                             PORT_B_INPUT_CLOCKS::NONE, CLOCK_ENABLES::PELGAR,
                             {{WYS_PARAM_ENABLE_ECC_ENCODER_BYPASS, CGA_ENUM_ENABLE_ECC_ENCODER_BYPASS},
                              {WYS_PARAM_ENABLE_FORCE_TO_ZERO, CGA_ENUM_ENABLE_FORCE_TO_ZERO},
                              {WYS_PARAM_ENABLE_COHERENT_READ, CGA_ENUM_ENABLE_COHERENT_READ},
                              {WYS_PARAM_PORT_A_RDADDRESS_CLEAR, CGA_ENUM_PORT_A_RDADDRESS_CLEAR},
                              {WYS_PARAM_PORT_B_RDADDRESS_CLEAR, CGA_ENUM_PORT_B_RDADDRESS_CLEAR},
                              {WYS_PARAM_OPTIMIZATION_OPTION, CGA_ENUM_RAM_OPTIMIZATION_OPTION},
                              {WYS_PARAM_ENABLE_UNOC, CGA_ENUM_ENABLE_UNOC},
                              {WYS_PARAM_ENABLE_UNOC_PLACE_CONTIGUOUS, CGA_ENUM_ENABLE_UNOC_PLACE_CONTIGUOUS},
                              {WYS_PARAM_UNOC_CLOCK_SWITCHOVER_MODE, CGA_ENUM_UNOC_CLOCK_SWITCHOVER_MODE}},
                             true};
  return f;
}
// The only row that uses the YULDRIN styles. Its port B input clocks are always written, and both
// its address clears and its two core clock enables for the PL clocks come from attributes.
const M20K_FAMILY& yuldrin_m20k() {
  static const M20K_FAMILY f{"Yuldrin", "cut_parameter_util_yuldrin", true, false, WYS_PELGAR_RAM_BLOCK,
                             FEED_GETTER::BIDIR, true, false, false, CLEAR_STYLE::YULDRIN, RDW::YULDRIN,
                             PORT_B_INPUT_CLOCKS::ALWAYS, CLOCK_ENABLES::YULDRIN,
                             {{WYS_PARAM_PORT_A_ADDRESS_CLEAR, CGA_ENUM_PORT_A_ADDRESS_CLEAR},
                              {WYS_PARAM_PORT_B_ADDRESS_CLEAR, CGA_ENUM_PORT_B_ADDRESS_CLEAR},
                              {WYS_PARAM_CLK0_CORE_CLOCK_ENABLE, CGA_ENUM_PL_CLK0_CORE_CLOCK_ENABLE},
                              {WYS_PARAM_CLK1_CORE_CLOCK_ENABLE, CGA_ENUM_PL_CLK1_CORE_CLOCK_ENABLE}},
                             false};
  return f;
}

// The port's flags, read once.
struct FLAGS {
  CDB_RAM_FLAG_SET set;
  bool operator()(CDB_RAM_FLAG_ENUM flag) const { return set.is_set(flag); }
};

// The clock 1 flag means something only for a registered signal, so it is ignored otherwise.
// Callers that have already tested the register flag pass true and a null fallback, which is then
// never returned.
const char* clock_of(bool registered, bool clock1, const char* otherwise) {
  if (!registered) return otherwise;
  return clock1 ? WYS_DV_CLOCK1 : WYS_DV_CLOCK0;
}

// Reduces the clear flags of one port to a single value. The first match wins, so the order of the
// tests is the priority when several flags are set.
const char* output_clear(const M20K_FAMILY& fam, const FLAGS& p, bool port_b) {
  switch (fam.clears) {
    case CLEAR_STYLE::ACLR_SCLR:
      // The synchronous clear outranks the asynchronous one: a port with both flags is listed with
      // the synchronous value.
      if (p(CDB_RAM_SCLEAR_DATA_OUT)) return WYS_DV_SCLR;
      return p(CDB_RAM_CLEAR_DATA_OUT) ? WYS_DV_ACLR : WYS_DV_NONE;
    case CLEAR_STYLE::DRAVON:
      if (!p(CDB_RAM_CLEAR_DATA_OUT)) return WYS_DV_NONE;
      // The CLR1 flag only picks between the two clears. Set without CDB_RAM_CLEAR_DATA_OUT it has
      // no effect, because the test before it has already returned "none".
      return p(CDB_RAM_CLEAR_DATA_OUT_CLR1) ? WYS_DV_CLEAR1 : WYS_DV_CLEAR0;
    case CLEAR_STYLE::YULDRIN:
      // Both synchronous clears come before the asynchronous ones, and the second synchronous
      // clear counts for port B only. With SCLR1 and ACLR0 set, port B therefore gives SCLR1 while
      // port A gives ACLR0.
      if (p(CDB_RAM_DATA_OUT_SCLR0)) return WYS_DV_SCLR0;
      if (port_b && p(CDB_RAM_DATA_OUT_SCLR1)) return WYS_DV_SCLR1;
      if (p(CDB_RAM_DATA_OUT_ACLR0)) return WYS_DV_ACLR0;
      return p(CDB_RAM_DATA_OUT_ACLR1) ? WYS_DV_ACLR1 : WYS_DV_NONE;
  }
  return WYS_DV_NONE;
}

const char* read_during_write(RDW style, const FLAGS& p) {
  // Yuldrin distinguishes a single mode from "don't care", so an old-data flag is listed as "don't
  // care" here, whereas the Dravon style tests that flag first.
  if (style == RDW::YULDRIN) {
    return p(CDB_RAM_NEW_DATA_NO_NBE_READ) ? WYS_CORIEL_EC_RDW_NEW_DATA_NO_NBE_READ : WYS_CORIEL_EC_RDW_DONT_CARE;
  }
  if (p(CDB_RAM_OLD_DATA)) return WYS_CORIEL_EC_RDW_OLD_DATA;
  if (p(CDB_RAM_NEW_DATA_NO_NBE_READ)) return WYS_CORIEL_EC_RDW_NEW_DATA_NO_NBE_READ;
  if (p(CDB_RAM_NEW_DATA_WITH_NBE_READ)) return WYS_CORIEL_EC_RDW_NEW_DATA_WITH_NBE_READ;
  return WYS_CORIEL_EC_RDW_DONT_CARE;
}

// The output register's clock is read from the same clock-1 flag the RAM utility decodes the port
// clocks from, so a list and the utility never disagree on which clock drives the output.
bool output_enable0(const FLAGS& p) {
  return p(CDB_RAM_REG_DATA_OUT) && !p(CDB_RAM_OUTPUT_CLOCK1) && p(CDB_RAM_OUTPUT_ENA0);
}
// For one port this and output_enable0 exclude each other, since they ask for opposite states of
// the clock 1 flag. Both can hold across two ports, which is why the caller combines the ports
// separately for each clock.
bool output_enable1(const FLAGS& p) {
  return p(CDB_RAM_REG_DATA_OUT) && p(CDB_RAM_OUTPUT_CLOCK1) && p(CDB_RAM_OUTPUT_ENA1);
}

// The switch is read on the first call and kept for the rest of the process, so a later change is
// not noticed, unlike with dump_ram_contents.
bool bist_allowed() {
  static const bool on = static_cast<bool>(cfg_is_on("m20k_allow_use_of_bist_feature", false));
  return on;
}

}  // namespace

namespace {

// Stops the listing of a RAM block whose settings (as a netlist file may hold them) the list cannot
// describe; the list then ends where it stopped and a message says why.
struct UNLISTABLE {
  // Shown in parentheses in the message that list_m20k posts, so it should read as a short reason.
  std::string why;
};

}  // namespace

// The M20K list of one family (the families' differences are M20K_FAMILY rows).
static void list_m20k_settings(CUT_PARAMETER_UTIL_IMPL& impl, CDB_ATOM_NODE* atom, const M20K_FAMILY& fam) {
  // Leaves by exception, so code after a failed check may rely on what was checked; mode and feed,
  // for instance, are never null when they are written.
  const auto fail = [&](const std::string& text) { throw UNLISTABLE{text}; };
  std::vector<CUT_ATOM_PARAMETER>* list = impl.param_list();
  const FLAGS a{CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_A)};
  // Port B's flags are read for a one-port atom too, because the single-port and ROM tests and the
  // output clock enables look at both ports.
  const FLAGS b{CUT_RAM_UTIL::get_ram_mode(atom, CDB_RAM_PORT_B)};
  const CVE_DODIWYG_TYPE wys = atom->get_wysiwyg_type();
  const auto role = [wys](WYS_PARAM_TYPE param) {
    // The parameter's name depends on the atom's type. A type without the parameter gives a null
    // name, which must become an empty text because a std::string cannot be built from null.
    const char* name = WYS_INFO::get_string_for_param_type(wys, param, DEV_PHYS_IMPL_DEFAULT);
    return std::string(name != nullptr ? name : "");
  };
  const auto text = [list](const std::string& name, const std::string& value) { list->emplace_back(name, value); };
  const auto number = [list](const std::string& name, unsigned value) {
    list->push_back(CUT_ATOM_PARAMETER::make_unsigned(name, value));
  };
  // A checked read stops on an atom without the value; an atom type that has no such parameter at
  // all (its schema lacks it, as the Dravon block lacks the ECC pipeline stage) lists it empty
  // instead of stopping every list of that type.
  const auto enum_text = [&](CGA_ENUM_DATA_ENUM id, bool checked, const char* read_text) {
    int value = 0;
    const bool read = cga_current_interface()->get_enum_data(atom, id, &value);
    if (checked && !read && platform::cga_is_defined(atom->get_atom_type(), platform::CGA_KIND_ENUM, id)) fail(read_text);
    return read ? cut_param_enum_text(id, value) : std::string();
  };

  // 2: operation mode.
  const char* mode = nullptr;
  bool two_port = false;
  // The order is the priority when several mode flags are set: single port, ROM, dual port,
  // bidirectional, then quad port. The first two are accepted from either port and the others from
  // port A alone. The result also fixes two_port, which controls the feed-through and everything
  // listed for port B.
  if (fam.single_port && (a(CDB_RAM_SINGLE_PORT) || b(CDB_RAM_SINGLE_PORT))) {
    mode = WYS_DV_EC_MODE_VALUE_SINGLE_PORT;
  } else if (a(CDB_RAM_ROM) || b(CDB_RAM_ROM)) {
    mode = WYS_DV_EC_MODE_VALUE_ROM;
  } else if (a(CDB_RAM_DUAL_PORT)) {
    mode = WYS_DV_EC_MODE_VALUE_DUAL_PORT;
    two_port = true;
  } else if (a(CDB_RAM_BIDIR_DUAL_PORT)) {
    mode = WYS_FENWYN_EC_MODE_VALUE_BIDIR_DUAL_PORT;
    two_port = true;
  } else if (fam.quad_port && a(CDB_RAM_SIMPLE_QUAD_PORT)) {
    mode = WYS_FENWYN_EC_MODE_VALUE_QUAD_PORT;
    two_port = true;
  } else {
    fail(std::string("Unknown ") + fam.word + " RAM operation mode.");
  }
  text(WYS_DV_OPERATION_MODE, mode);
  {
    using SIZE = CUT_RAM_UTIL::SIZE;
    // The sizes are checked before any of them is written. Port B is asked for its sizes only in a
    // two-port mode, so a one-port atom that holds none for it still gets its list.
    const CDB_RAM_PORT_ENUM ports = two_port ? CDB_RAM_PORT_BOTH : CDB_RAM_PORT_A;
    std::string missing = CUT_RAM_UTIL::get_missing_size(
        atom, ports,
        {SIZE::logical_depth, SIZE::logical_width, SIZE::first_address, SIZE::last_address,
         SIZE::first_bit_number, SIZE::data_width, SIZE::address_width, SIZE::byte_enable_mask_width});
    // The second address width is required only where geometry will read it. Asking for it in
    // every mode would stop the lists of atoms that have no use for it.
    if (missing.empty() && fam.quad_port && a(CDB_RAM_SIMPLE_QUAD_PORT)) {
      missing = CUT_RAM_UTIL::get_missing_size(atom, ports, {SIZE::address2_width});
    }
    if (!missing.empty()) fail("it holds no " + missing);
  }

  // 3: block type.
  const CDB_RAM_BLOCK_TYPE_ENUM block = impl.extended_settings() ? CUT_RAM_UTIL::get_target_block_type(atom)
                                                                  : CUT_RAM_UTIL::get_block_type(atom);
  if (block == CDB_RAM_BLOCK_TYPE_MEDIUM) {
    text(WYS_VRN_EC_RAM_BLOCK_TYPE, fam.medium_block);
  } else if (block == CDB_RAM_BLOCK_TYPE_AUTO) {
    text(WYS_VRN_EC_RAM_BLOCK_TYPE, WYS_VRN_EC_RAM_BLOCK_AUTO);
  } else if (block == CDB_RAM_BLOCK_TYPE_SMALL || block == CDB_RAM_BLOCK_TYPE_LARGE) {
    cut_debug_printf(2, "%s", "Might be needed for backwards compatibility");
    fail(std::string(block == CDB_RAM_BLOCK_TYPE_SMALL ? "No small RAM blocks in " : "No large RAM blocks in ") + fam.word);
  } else {
    fail("Unknown ram block type.");
  }

  // 4, 5: power-up and mixed-port feed-through.
  if (a(CDB_RAM_POWER_UP_UNINITIALIZED)) text(WYS_VRN_EC_POWER_UP_UNINITIALIZED, WYS_TRUE);
  if (two_port) {
    const char* feed = nullptr;
    // The dual-port flag always leads to port B's flags, whatever else is set. This agrees with
    // the operation mode, where that flag also outranks the bidirectional and quad-port ones.
    const bool from_getter = (fam.feed_getter == FEED_GETTER::BIDIR_AND_QUAD && !a(CDB_RAM_DUAL_PORT)) ||
                             (fam.feed_getter == FEED_GETTER::BIDIR && a(CDB_RAM_BIDIR_DUAL_PORT) && !a(CDB_RAM_DUAL_PORT));
    if (from_getter) {
      // A value outside these three leaves feed null and ends in the same failure as flags that
      // match nothing.
      switch (CUT_RAM_UTIL::get_mixed_port_feed_through_mode(atom)) {
        case CDB_RAM_FEED_THROUGH_OLD_DATA: feed = WYS_VRN_EC_MIXED_PORT_FEED_OLD; break;
        case CDB_RAM_FEED_THROUGH_DONT_CARE: feed = WYS_VRN_EC_MIXED_PORT_FEED_DONT_CARE; break;
        case CDB_RAM_FEED_THROUGH_NEW_DATA: feed = WYS_PELGAR_EC_MIXED_PORT_FEED_NEW_A_OLD_B; break;
      }
    } else if (b(CDB_RAM_MIXED_PORT_OLD_DATA)) {
      feed = WYS_VRN_EC_MIXED_PORT_FEED_OLD;
    } else if (b(CDB_RAM_MIXED_PORT_DONT_CARE)) {
      feed = WYS_VRN_EC_MIXED_PORT_FEED_DONT_CARE;
    } else if (fam.new_a_old_b && (b(CDB_RAM_NEW_DATA_WITH_NBE_READ) || b(CDB_RAM_NEW_DATA_NO_NBE_READ))) {
      feed = WYS_PELGAR_EC_MIXED_PORT_FEED_NEW_A_OLD_B;
    }
    if (feed == nullptr) fail("Unknown mixed port feed through mode.");
    text(WYS_VRN_EC_MIXED_PORT_FEED_THROUGH_MODE, feed);
  }

  // 6, 7, 8: logical name, initialization file, interleaving.
  std::string logical;
  text(WYS_DV_EC_LOGICAL_RAM_NAME, CUT_RAM_UTIL::get_logical_name_str(atom, &logical));
  if (a(CDB_RAM_INIT_FILE)) {
    text(WYS_DV_EC_FILE, CUT_RAM_UTIL::get_mif_filename(atom));
    const CDB_RAM_PORT_ENUM view = CUT_RAM_UTIL::get_content_view(atom);
    // The file layout entry can name only one port, so a view that is neither A nor B stops the
    // list, after the file name has been written.
    if (view != CDB_RAM_PORT_A && view != CDB_RAM_PORT_B) fail("CUT_RAM_UTIL::get_content_view(atom) == CDB_RAM_PORT_B");
    text(WYS_VRN_EC_FILE_LAYOUT, view == CDB_RAM_PORT_A ? WYS_VRN_EC_FILE_LAYOUT_PORT_A : WYS_VRN_EC_FILE_LAYOUT_PORT_B);
  }
  number(WYS_FENWYN_EC_DATA_INTERLEAVE_WIDTH_IN_BITS, CUT_RAM_UTIL::get_data_interleave_width_in_bits(atom));
  number(WYS_FENWYN_EC_DATA_INTERLEAVE_OFFSET_IN_BITS, CUT_RAM_UTIL::get_data_interleave_offset_in_bits(atom));

  // 9: absent port A inputs.
  if (fam.absent_port_a_inputs && impl.extended_settings()) {
    if (CUT_RAM_UTIL::get_data_width(atom, CDB_RAM_PORT_A) == 0) text("port_a_data_in_clock", WYS_DV_NONE);
    if (CUT_RAM_UTIL::get_address_width(atom, CDB_RAM_PORT_A) == 0) text("port_a_address_clock", WYS_DV_NONE);
    const CDB_ATOM_ITERM* we = atom->get_input_term_by_type(DB_PORT_A_WRITE_ENABLE, 0);
    // A missing terminal counts as unconnected, and the null test has to come first because the
    // second test uses the pointer.
    if (we == nullptr || !we->is_connected(false)) text("port_a_write_enable_clock", WYS_DV_NONE);
    if (CUT_RAM_UTIL::get_byte_enable_mask_width(atom, CDB_RAM_PORT_A) == 0) text("port_a_byte_enable_clock", WYS_DV_NONE);
  }

  // 10, 11: the ports.
  const auto address_clear = [&](const FLAGS& p) {
    // As with the output clear, the CLR1 flag matters only when the address has a clear at all.
    if (!p(CDB_RAM_CLEAR_ADDRESS)) return WYS_DV_NONE;
    return p(CDB_RAM_CLEAR_ADDRESS_CLR1) ? WYS_DV_CLEAR1 : WYS_DV_CLEAR0;
  };
  // Writes the sizes of one port, under the names of that port. Both ports go through here, so
  // their entries keep the same order.
  const auto geometry = [&](CDB_RAM_PORT_ENUM port) {
    const bool pa = port == CDB_RAM_PORT_A;
    number(pa ? WYS_VRN_EC_PORT_A_FIRST_ADDRESS : WYS_VRN_EC_PORT_B_FIRST_ADDRESS, CUT_RAM_UTIL::get_first_address(atom, port));
    number(pa ? WYS_VRN_EC_PORT_A_LAST_ADDRESS : WYS_VRN_EC_PORT_B_LAST_ADDRESS, CUT_RAM_UTIL::get_last_address(atom, port));
    number(pa ? WYS_VRN_EC_PORT_A_FIRST_BIT_NUMBER : WYS_VRN_EC_PORT_B_FIRST_BIT_NUMBER,
           CUT_RAM_UTIL::get_first_bit_number(atom, port));
    number(pa ? WYS_VRN_EC_PORT_A_DATA_WIDTH : WYS_VRN_EC_PORT_B_DATA_WIDTH, CUT_RAM_UTIL::get_data_width(atom, port));
    number(pa ? WYS_VRN_EC_PORT_A_ADDRESS_WIDTH : WYS_VRN_EC_PORT_B_ADDRESS_WIDTH, CUT_RAM_UTIL::get_address_width(atom, port));
    // The flag is taken from port A for both ports, matching the test that chose the quad-port
    // mode and the check that the second width exists.
    if (fam.quad_port && a(CDB_RAM_SIMPLE_QUAD_PORT)) {
      number(pa ? WYS_PELGAR_EC_PORT_A_ADDRESS2_WIDTH : WYS_PELGAR_EC_PORT_B_ADDRESS2_WIDTH,
             CUT_RAM_UTIL::get_address2_width(atom, port));
    }
    const unsigned mask = CUT_RAM_UTIL::get_byte_enable_mask_width(atom, port);
    // A zero mask width means no byte enable: both entries are left out, which also keeps the
    // division from dividing by zero. Otherwise the byte size is the data width shared among the
    // mask bits, so a width of 40 with a mask of 4 gives 10.
    if (mask != 0) {
      number(pa ? WYS_VRN_EC_PORT_A_BYTEENA_WIDTH : WYS_VRN_EC_PORT_B_BYTEENA_WIDTH, mask);
      number(pa ? WYS_VRN_EC_PORT_A_BYTE_SIZE : WYS_VRN_EC_PORT_B_BYTE_SIZE, CUT_RAM_UTIL::get_data_width(atom, port) / mask);
    }
  };

  number(WYS_VRN_EC_PORT_A_LOGICAL_RAM_DEPTH, CUT_RAM_UTIL::get_logical_depth(atom, CDB_RAM_PORT_A));
  number(WYS_VRN_EC_PORT_A_LOGICAL_RAM_WIDTH, CUT_RAM_UTIL::get_logical_width(atom, CDB_RAM_PORT_A));
  if (fam.address_clears_from_flags) text(WYS_VRN_EC_PORT_A_ADDRESS_CLEAR, address_clear(a));
  // The output clock is always listed, with the "none" value for an output without a register.
  text(WYS_FENWYN_EC_PORT_A_DATA_OUT_CLOCK, clock_of(a(CDB_RAM_REG_DATA_OUT), a(CDB_RAM_OUTPUT_CLOCK1), WYS_DV_NONE));
  text(WYS_FENWYN_EC_PORT_A_DATA_OUT_CLEAR, output_clear(fam, a, false));
  geometry(CDB_RAM_PORT_A);
  if (fam.read_during_write != RDW::NONE) {
    text(role(WYS_PARAM_PORT_A_READ_DURING_WRITE_MODE), read_during_write(fam.read_during_write, a));
  }

  if (two_port) {
    number(WYS_VRN_EC_PORT_B_LOGICAL_RAM_DEPTH, CUT_RAM_UTIL::get_logical_depth(atom, CDB_RAM_PORT_B));
    number(WYS_VRN_EC_PORT_B_LOGICAL_RAM_WIDTH, CUT_RAM_UTIL::get_logical_width(atom, CDB_RAM_PORT_B));
    if (fam.port_b_input_clocks == PORT_B_INPUT_CLOCKS::WHEN_REGISTERED && b(CDB_RAM_REG_DATA_IN)) {
      text(WYS_FENWYN_EC_PORT_B_DATA_IN_CLOCK, clock_of(true, b(CDB_RAM_DATA_IN_CLOCK1), nullptr));
    }
    // Listed for every family, but only when the address is registered; an unregistered address
    // leaves no entry rather than a "none".
    if (b(CDB_RAM_REG_ADDRESS)) text(WYS_VRN_EC_PORT_B_ADDRESS_CLOCK, clock_of(true, b(CDB_RAM_ADDRESS_CLOCK1), nullptr));
    if (fam.address_clears_from_flags) {
      text(WYS_VRN_EC_PORT_B_ADDRESS_CLEAR, address_clear(b));
      if (b(CDB_RAM_REG_WRITE_ENABLE)) {
        text(role(WYS_PARAM_PORT_B_WRITE_ENABLE_CLOCK), clock_of(true, b(CDB_RAM_WRITE_ENABLE_CLOCK1), nullptr));
      }
      if (b(CDB_RAM_REG_READ_ENABLE)) {
        text(role(WYS_PARAM_PORT_B_READ_ENABLE_CLOCK), clock_of(true, b(CDB_RAM_READ_ENABLE_CLOCK1), nullptr));
      }
      if (b(CDB_RAM_REG_BYTE_MASK)) {
        text(WYS_VRN_EC_PORT_B_BYTE_ENABLE_CLOCK, clock_of(true, b(CDB_RAM_BYTE_MASK_CLOCK1), nullptr));
      }
    }
    text(WYS_FENWYN_EC_PORT_B_DATA_OUT_CLOCK, clock_of(b(CDB_RAM_REG_DATA_OUT), b(CDB_RAM_OUTPUT_CLOCK1), WYS_DV_NONE));
    if (fam.port_b_input_clocks == PORT_B_INPUT_CLOCKS::ALWAYS) {
      // An unregistered input is still listed, as clock 1. The clock 0 value therefore appears
      // only when the input is registered and its clock 1 flag is clear.
      text(WYS_FENWYN_EC_PORT_B_DATA_IN_CLOCK, clock_of(b(CDB_RAM_REG_DATA_IN), b(CDB_RAM_DATA_IN_CLOCK1), WYS_DV_CLOCK1));
      text(WYS_CORIEL_EC_PORT_B_READ_ENABLE_CLOCK,
           clock_of(b(CDB_RAM_REG_READ_ENABLE), b(CDB_RAM_READ_ENABLE_CLOCK1), WYS_DV_CLOCK1));
      text(WYS_CORIEL_EC_PORT_B_WRITE_ENABLE_CLOCK,
           clock_of(b(CDB_RAM_REG_WRITE_ENABLE), b(CDB_RAM_WRITE_ENABLE_CLOCK1), WYS_DV_CLOCK1));
      text(WYS_VRN_EC_PORT_B_BYTE_ENABLE_CLOCK, clock_of(b(CDB_RAM_REG_BYTE_MASK), b(CDB_RAM_BYTE_MASK_CLOCK1), WYS_DV_CLOCK1));
    }
    text(WYS_FENWYN_EC_PORT_B_DATA_OUT_CLEAR, output_clear(fam, b, true));
    geometry(CDB_RAM_PORT_B);
    if (fam.read_during_write == RDW::DRAVON) {
      text(role(WYS_PARAM_PORT_B_READ_DURING_WRITE_MODE), read_during_write(RDW::DRAVON, b));
    }
  } else if (impl.extended_settings()) {
    // 12: port B mirrors port A.
    const unsigned address_width = CUT_RAM_UTIL::get_address_width(atom, CDB_RAM_PORT_A);
    // An atom with one port has no port B sizes of its own, so port A's are repeated under port
    // B's names, and only in the extended settings. The second address width, where the family has
    // one, also receives port A's first address width.
    number(WYS_VRN_EC_PORT_B_ADDRESS_WIDTH, address_width);
    if (fam.quad_port) number(WYS_PELGAR_EC_PORT_B_ADDRESS2_WIDTH, address_width);
    number(WYS_VRN_EC_PORT_B_DATA_WIDTH, CUT_RAM_UTIL::get_data_width(atom, CDB_RAM_PORT_A));
  }

  // 13: clock enables.
  const bool out0 = output_enable0(a) || output_enable0(b);
  const bool out1 = output_enable1(a) || output_enable1(b);
  // The first choice wins when both flags are set. Null means that no enable applies; each family
  // style then either writes "none" or skips the entry.
  const auto enable = [](bool first, const char* first_value, bool second, const char* second_value) -> const char* {
    if (first) return first_value;
    return second ? second_value : nullptr;
  };
  // The input and core enables of clock 0 are judged by port A's flags alone, unlike the output
  // enables, which look at both ports.
  const char* clk0_input = enable(a(CDB_RAM_INPUT_ENA0), WYS_CORIEL_EC_ENA0, a(CDB_RAM_INPUT_ENA2), WYS_CORIEL_EC_ENA2);
  const char* clk0_core = enable(a(CDB_RAM_CORE_ENA0), WYS_CORIEL_EC_ENA0, a(CDB_RAM_CORE_ENA2), WYS_CORIEL_EC_ENA2);
  const char* clk0_output = out0 ? WYS_CORIEL_EC_ENA0 : nullptr;
  const char* clk1_output = out1 ? WYS_CORIEL_EC_ENA1 : nullptr;
  const auto or_none = [](const char* value) { return value != nullptr ? value : WYS_DV_NONE; };
  if (fam.clock_enables == CLOCK_ENABLES::PELGAR) {
    // The clock 1 input enable counts only if port B's address register really runs on clock 1; an
    // enable flag without that is listed as "none".
    const bool b_addr1 = b(CDB_RAM_REG_ADDRESS) && b(CDB_RAM_ADDRESS_CLOCK1);
    text(WYS_CORIEL_EC_CLK0_INPUT_CLOCK_ENABLE, a(CDB_RAM_INPUT_ENA0) ? WYS_CORIEL_EC_ENA0 : WYS_DV_NONE);
    text(WYS_CORIEL_EC_CLK0_OUTPUT_CLOCK_ENABLE, or_none(clk0_output));
    text(WYS_CORIEL_EC_CLK1_INPUT_CLOCK_ENABLE, b_addr1 && b(CDB_RAM_INPUT_ENA1) ? WYS_CORIEL_EC_ENA1 : WYS_DV_NONE);
    text(WYS_CORIEL_EC_CLK1_OUTPUT_CLOCK_ENABLE, or_none(clk1_output));
  } else if (fam.clock_enables == CLOCK_ENABLES::YULDRIN) {
    const bool b_addr1 = b(CDB_RAM_REG_ADDRESS) && b(CDB_RAM_ADDRESS_CLOCK1);
    // The core enable of clock 1 depends on the read-enable register, not the address register, so
    // the two clock 1 entries can differ for the same port.
    const bool b_read1 = b(CDB_RAM_REG_READ_ENABLE) && b(CDB_RAM_READ_ENABLE_CLOCK1);
    text(WYS_CORIEL_EC_CLK0_INPUT_CLOCK_ENABLE, or_none(clk0_input));
    text(WYS_CORIEL_EC_CLK0_CORE_CLOCK_ENABLE, or_none(clk0_core));
    text(WYS_CORIEL_EC_CLK0_OUTPUT_CLOCK_ENABLE, or_none(clk0_output));
    text(WYS_CORIEL_EC_CLK1_INPUT_CLOCK_ENABLE,
         or_none(b_addr1 ? enable(b(CDB_RAM_INPUT_ENA1), WYS_CORIEL_EC_ENA1, b(CDB_RAM_INPUT_ENA3), WYS_CORIEL_EC_ENA3)
                         : nullptr));
    text(WYS_CORIEL_EC_CLK1_CORE_CLOCK_ENABLE,
         or_none(b_read1 ? enable(b(CDB_RAM_CORE_ENA1), WYS_CORIEL_EC_ENA1, b(CDB_RAM_CORE_ENA3), WYS_CORIEL_EC_ENA3)
                         : nullptr));
    text(WYS_CORIEL_EC_CLK1_OUTPUT_CLOCK_ENABLE, or_none(clk1_output));
  } else {
    // Here either port may put its address on clock 1. The register, clock and enable flags must
    // all come from the same port, so one port's clock cannot validate the other's enable.
    const auto addr1 = [](const FLAGS& p, CDB_RAM_FLAG_ENUM ena) {
      return p(CDB_RAM_REG_ADDRESS) && p(CDB_RAM_ADDRESS_CLOCK1) && p(ena);
    };
    // Enable 1 on either port outranks enable 3 on either port: with enable 3 on port A and enable
    // 1 on port B, both addressed by clock 1, the entry says enable 1.
    const char* clk1_input = enable(addr1(a, CDB_RAM_INPUT_ENA1) || addr1(b, CDB_RAM_INPUT_ENA1), WYS_CORIEL_EC_ENA1,
                                    addr1(a, CDB_RAM_INPUT_ENA3) || addr1(b, CDB_RAM_INPUT_ENA3), WYS_CORIEL_EC_ENA3);
    const char* clk1_core = enable(addr1(a, CDB_RAM_CORE_ENA1) || addr1(b, CDB_RAM_CORE_ENA1), WYS_CORIEL_EC_ENA1,
                                   addr1(a, CDB_RAM_CORE_ENA3) || addr1(b, CDB_RAM_CORE_ENA3), WYS_CORIEL_EC_ENA3);
    // The order of this table is the order of the entries. A null value means the entry is
    // skipped.
    const std::pair<WYS_PARAM_TYPE, const char*> used[] = {
        {WYS_PARAM_CLK0_INPUT_CLOCK_ENABLE, clk0_input}, {WYS_PARAM_CLK0_CORE_CLOCK_ENABLE, clk0_core},
        {WYS_PARAM_CLK0_OUTPUT_CLOCK_ENABLE, clk0_output}, {WYS_PARAM_CLK1_INPUT_CLOCK_ENABLE, clk1_input},
        {WYS_PARAM_CLK1_CORE_CLOCK_ENABLE, clk1_core}, {WYS_PARAM_CLK1_OUTPUT_CLOCK_ENABLE, clk1_output}};
    for (const auto& [param, value] : used) {
      if (value != nullptr) text(role(param), value);
    }
  }

  // 14, 15: ECC and BIST.
  if (a(CDB_RAM_DUAL_PORT) && a(CDB_RAM_ECC)) text(role(WYS_PARAM_ENABLE_ECC), WYS_TRUE);
  text(role(WYS_PARAM_ECC_PIPELINE_STAGE_ENABLED),
       enum_text(CGA_ENUM_ECC_PIPELINE_STAGE_ENABLED, true,
                 "::cga_current_interface()->get_enum_data(atom, CGA_ENUM_ECC_PIPELINE_STAGE_ENABLED, &enum_value)"));
  if (bist_allowed()) {
    text(role(WYS_PARAM_ENABLE_BIST),
         enum_text(CGA_ENUM_BIST_ENA, true, "::cga_current_interface()->get_enum_data(atom, CGA_ENUM_BIST_ENA, &enum_value)"));
  }

  // 16, 17: family entries and the network on chip.
  for (const FAMILY_ENTRY& entry : fam.family_entries) text(role(entry.param), enum_text(entry.attribute, false, ""));
  if (fam.network_on_chip) {
    number(WYS_VRN_EC_UNOC_GROUP_ID, CUT_RAM_UTIL::get_unoc_group_id_or_default(atom));
    number(WYS_VRN_EC_UNOC_DATA_LATENCY, CUT_RAM_UTIL::get_unoc_data_latency_or_default(atom));
    number(WYS_VRN_EC_UNOC_MCG_SUBGROUP_ID, CUT_RAM_UTIL::get_unoc_mcg_subgroup_id_or_default(atom));
    // The beats value is added as a bit vector, so it cannot go through the number helper like its
    // neighbours.
    list->emplace_back(WYS_VRN_EC_UNOC_BEATS_VALUE, cut_param_bits_text(CUT_RAM_UTIL::get_unoc_beats_value(atom)),
                       CUT_ATOM_PARAMETER::BIT_VECTOR);
    number(WYS_VRN_EC_UNOC_INDEX_WITHIN_GROUP, CUT_RAM_UTIL::get_unoc_index_within_group_or_default(atom));
  }
}

static void list_m20k(CUT_PARAMETER_UTIL_IMPL& impl, CDB_ATOM_NODE* atom, const M20K_FAMILY& fam) {
  if (atom == nullptr) MSG_INTERNAL_ERROR::report("atom!=0", "CUT", fam.source, __LINE__);
  if (impl.param_list() == nullptr)
    MSG_INTERNAL_ERROR::report("param_list != 0", "CUT", fam.source, __LINE__);
  try {
    // Only UNLISTABLE is caught, so any other exception passes on to the caller. Entries added
    // before the stop stay in the list, which a caller must not take for a complete one when the
    // message was posted.
    list_m20k_settings(impl, atom, fam);
  } catch (const UNLISTABLE& stop) {
    cut_post_atom_not_supported(atom, "its RAM settings cannot be listed (" + stop.why + ")");
  }
}

// The four entry points differ only in the row they pass. A new family needs a row and an entry
// point, and a change to the shared routine affects all four.
void CUT_PARAMETER_UTIL_IMPL::list_dravon_m20k_parameters(CDB_ATOM_NODE* atom) { list_m20k(*this, atom, dravon_m20k()); }
void CUT_PARAMETER_UTIL_IMPL::list_pelgar_m20k_parameters(CDB_ATOM_NODE* atom) { list_m20k(*this, atom, pelgar_m20k()); }
void CUT_PARAMETER_UTIL_IMPL::list_halvrin_m20k_parameters(CDB_ATOM_NODE* atom) { list_m20k(*this, atom, halvrin_m20k()); }
void CUT_PARAMETER_UTIL_IMPL::list_yuldrin_m20k_parameters(CDB_ATOM_NODE* atom) { list_m20k(*this, atom, yuldrin_m20k()); }

// MLAB ------------------------------------------------------------------------------------------

namespace {

// Read once, and again after a switch change (a test turns it on for one list).
bool dump_ram_contents() {
  static platform::CFG_CACHED_BOOL s_on("cut_dump_ram_mif", false);
  return s_on.get();
}

// Drops at most one entry and does nothing if the name is absent. The return right after the erase
// matters, because erasing invalidates the iterator that the loop would go on to advance.
void remove_first(std::vector<CUT_ATOM_PARAMETER>& list, const std::string& name) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->name() == name) {
      list.erase(it);
      return;
    }
  }
}

}  // namespace

// Writes one character per bit and starts a new line at each multiple of the slice depth. Six bits
// with a depth of 2 give three lines of two characters. The text always ends in a line break, so
// empty contents give just that break.
std::string cut_param_lutram_contents_text(const std::vector<bool>& contents, int slice_depth) {
  std::string text;
  // Only an estimate, with room for a break after every eight bits. Shallower slices need more
  // breaks and simply let the string grow.
  text.reserve(contents.size() + contents.size() / 8 + 1);
  for (size_t i = 0; i < contents.size(); ++i) {
    // A depth of zero or less has no slices: the bits stay on one line.
    if (i > 0 && slice_depth > 0 && i % static_cast<size_t>(slice_depth) == 0) text += '\n';
    text += contents[i] ? '1' : '0';
  }
  text += '\n';
  return text;
}

// The generic entries must be written first, since the later steps remove, replace or extend them.
// with_sclear tells whether a synchronous output clear may be listed.
void CUT_PARAMETER_UTIL_IMPL::list_mlab(CDB_ATOM_NODE* atom, bool with_sclear) {
  list_table(atom, CUT_PARAM_LIST_LUTRAM);
  const CVE_DODIWYG_TYPE wys = atom->get_wysiwyg_type();
  const auto role = [wys](WYS_PARAM_TYPE param) {
    const char* name = WYS_INFO::get_string_for_param_type(wys, param, DEV_PHYS_IMPL_DEFAULT);
    return std::string(name != nullptr ? name : "");
  };
  CGA_INTERFACE* cga = cga_current_interface();

  // 2, 3: the byte-enable entries come back at the end, and only for a mask width.
  remove_first(*m_param_list, role(WYS_PARAM_BYTE_ENABLE_MASK_WIDTH));
  remove_first(*m_param_list, role(WYS_PARAM_BYTE_SIZE));
  // A cell without the widths (a netlist file keeps only what was set) has no byte enable: 0.
  unsigned mask_width = 0;
  if (!cga->get_uint_data(atom, CGA_UINT_BYTE_ENA_MASK_WIDTH, &mask_width)) mask_width = 0;
  if (mask_width != 0) {
    append(CUT_ATOM_PARAMETER::make_unsigned(role(WYS_PARAM_BYTE_ENABLE_MASK_WIDTH), mask_width));
    unsigned byte_size = 0;
    // A cell with a mask width but no readable byte size still gets the entry, with a size of 0.
    if (!cga->get_uint_data(atom, CGA_UINT_BYTE_SIZE, &byte_size)) byte_size = 0;
    append(CUT_ATOM_PARAMETER::make_unsigned(role(WYS_PARAM_BYTE_SIZE), byte_size));
  }

  // 4, 5: the output register (flags of item 0; unreadable flags count as none).
  CDB_RAM_FLAG_SET flags;
  uint32_t words[3] = {0, 0, 0};
  // Flag f is bit f % 32 of word f / 32, so flag 37 is bit 5 of word 1. The three words hold 96
  // flags; if the flag count grows past that, the array and the word count passed here must grow
  // with it.
  if (cga->get_flag_words(atom, CGA_FLAG_RAM_FLAGS, words, 3)) {
    for (int f = 0; f < static_cast<int>(k_cdb_ram_flag_count); ++f) {
      if ((words[f / 32] >> (f % 32)) & 1u) flags.set(f);
    }
  }
  if (flags.is_set(CDB_RAM_REG_DATA_OUT)) append(CUT_ATOM_PARAMETER(role(WYS_PARAM_OUTPUT_CLOCK), WYS_DV_CLOCK1));
  // The plain clear outranks the synchronous one. A cell with only the synchronous flag gets no
  // output-clear entry when with_sclear is false.
  if (flags.is_set(CDB_RAM_CLEAR_DATA_OUT)) {
    append(CUT_ATOM_PARAMETER(role(WYS_PARAM_OUTPUT_CLEAR), "clear"));
  } else if (with_sclear && flags.is_set(CDB_RAM_SCLEAR_DATA_OUT)) {
    append(CUT_ATOM_PARAMETER(role(WYS_PARAM_OUTPUT_CLEAR), "sclear"));
  }

  // 6: the logical name. A netlist file may name the cell with a text the name tree refuses (a
  // control character, an empty level): without an instance name it has no logical name, and the
  // entry is empty, as for a block-RAM without a logical name.
  HDB_INSTANCE_NAME* name = platform::cut_get_atom_iname(atom);
  if (name == nullptr)
    cut_post_atom_not_supported(atom, "it has no instance name; its logical RAM name is empty");
  append(CUT_ATOM_PARAMETER(role(WYS_PARAM_LOGICAL_RAM_NAME),
                            name != nullptr ? name->get_short_hpath(HDB_HPATH_SHORT) : std::string()));

  // 7: the constrained feed-through assignment, on the atom's name, else its default output's (a
  // lookup on no name finds nothing).
  const HDB_BOOL_OPTION* option = HDB_BOOL_OPTION::get_single_option(name, ACF_VAR_CONSTRAINED_FEEDTHROUGH, true);
  // The output's name is tried only when no assignment was found on the atom. An assignment found
  // there with the value false is still found, so it keeps the output's assignment from being
  // used.
  if (option == nullptr) {
    const CDB_ATOM_OTERM* out = atom->get_preferred_oterm();
    const HDB_INSTANCE_NAME* out_name = out != nullptr ? platform::cut_get_oterm_iname(out) : nullptr;
    if (out_name != nullptr) option = HDB_BOOL_OPTION::get_single_option(out_name, ACF_VAR_CONSTRAINED_FEEDTHROUGH, true);
  }
  if (option != nullptr && option->get_value()) {
    int value = 0;
    const bool read = cga->get_enum_data(atom, CGA_ENUM_MIXED_PORT_FEED_THROUGH_MODE, &value);
    // An unreadable mode becomes an empty text, which differs from both accepted settings. The
    // warning is then posted with an empty current value, and the entry is forced all the same.
    const std::string current = read ? cut_param_enum_text(CGA_ENUM_MIXED_PORT_FEED_THROUGH_MODE, value) : std::string();
    const std::string feed_name = role(WYS_PARAM_MIXED_PORT_FEED_THROUGH_MODE);
    // Only the warning is conditional. A plain "don't care" is changed to the constrained form
    // without one, and a cell that already has the constrained form has its entry rewritten with
    // the same value.
    if (current != WYS_VRN_EC_MIXED_PORT_FEED_CONSTRAINED_DONT_CARE && current != WYS_VRN_EC_MIXED_PORT_FEED_DONT_CARE) {
      MSG_POST* warning = make_WCUT_CUT_LUTRAM_CHANGING_MIXED_PORT_FEED_THROUGH_MODE_SETTING(
          feed_name, atom->get_string_hpath(), current, WYS_VRN_EC_MIXED_PORT_FEED_CONSTRAINED_DONT_CARE);
      // The locations have to be added before the message is posted. The message belongs to this
      // function, which deletes it afterwards.
      CUT_MSGR::add_locations(warning, atom);
      warning->post();
      delete warning;
    }
    // Removing the entry before appending keeps the name from being listed twice, and moves the
    // entry to the end of the list.
    remove_first(*m_param_list, feed_name);
    append(CUT_ATOM_PARAMETER(feed_name, WYS_VRN_EC_MIXED_PORT_FEED_CONSTRAINED_DONT_CARE));
  }

  // 8: the contents on the debug channel.
  if (dump_ram_contents()) {
    unsigned last = 0;
    unsigned first = 0;
    cga->get_uint_data(atom, CGA_UINT_LAST_ADDRESS, &last);
    cga->get_uint_data(atom, CGA_UINT_FIRST_ADDRESS, &first);
    // Both addresses are inclusive, hence the 1: addresses 0 to 31 give a depth of 32. They start
    // at 0, so if neither is set by its read the depth is 1 and each bit gets its own line.
    const int slice_depth = static_cast<int>(last - first + 1);
    std::vector<bool> contents;
    cga->get_bitvec_data(atom, CGA_BITVEC_MEM_CONTENTS, &contents);
    cut_debug_line("HRAM content vec size = %d, slice size = %d", static_cast<int>(contents.size()), slice_depth);
    cut_debug_line("LUTRAM content vec = \n%s", cut_param_lutram_contents_text(contents, slice_depth).c_str());
  }
}

// The one family here whose list leaves out a synchronous output clear; the other three pass true.
void CUT_PARAMETER_UTIL_IMPL::list_dravon_mlab_parameters(CDB_ATOM_NODE* atom) {
  list_mlab(atom, false);
}
void CUT_PARAMETER_UTIL_IMPL::list_pelgar_mlab_parameters(CDB_ATOM_NODE* atom) {
  list_mlab(atom, true);
}
void CUT_PARAMETER_UTIL_IMPL::list_halvrin_mlab_parameters(CDB_ATOM_NODE* atom) {
  list_mlab(atom, true);
}
void CUT_PARAMETER_UTIL_IMPL::list_yuldrin_mlab_parameters(CDB_ATOM_NODE* atom) {
  list_mlab(atom, true);
}
