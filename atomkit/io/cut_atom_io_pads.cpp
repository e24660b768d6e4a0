// CUT_ATOM_IO: pad classes (UIB, reserved, VREF, differential, HPS, transceiver complement, in-package,
// level shifter), the fast-register assignment of a register, and the per-pin IO assignments.
#include <climits>
#include <cstdint>

#include "atomkit/io/cut_atom_io_internal.h"
#include "cut_acf_assignment_util.h"
#include "cut_debug.h"
#include "cut_hssi_util.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "cut_util.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/db_port_types.h"
#include "platform/catalog/dsym_enum_text.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/hierarchy/hdb_option.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_hier_source.h"

namespace {

// A constant flag alone does not settle it: an input that is flagged constant but still has a
// source counts as driven, so callers go on to follow that source.
bool tied_to_constant(const CDB_ATOM_ITERM* iterm) { return iterm->is_constant() && iterm->get_source() == nullptr; }

bool is_uib_node(const CDB_ATOM_NODE* atom) { return atom->has_kind(CDB_KIND_UIB); }

// The type is looked up by name on each call. When the platform does not know the name the answer
// is false, and the zero-initialised value is never compared with the atom's type.
bool is_uib_trans_phy(const CDB_ATOM_NODE* atom) {
  CVE_DODIWYG_TYPE phy{};
  return platform::wys_type_by_name("uib_trans_phy", &phy) && atom->get_wysiwyg_type() == phy;
}

// Walks backwards from the pad: pad input, the output buffer driving it, that buffer's data input,
// then the source of the data. A missing link or a data input tied to a constant ends the walk
// with false, since no UIB can then be behind the pad.
bool drives_pad_from_uib(const CDB_ATOM_NODE* pad) {
  const CDB_ATOM_ITERM* pad_in = pad->get_input_term_by_type(DB_PAD_OBUF_IN, 0);
  const CDB_ATOM_OTERM* obuf_out = pad_in != nullptr ? pad_in->get_source(CDB_TRAVERSE::FLATTEN) : nullptr;
  if (obuf_out == nullptr) return false;
  const CDB_ATOM_ITERM* data = obuf_out->get_my_node()->get_input_term_by_type(DB_OBUF_IN, 0);
  if (data == nullptr || tied_to_constant(data)) return false;
  const CDB_ATOM_OTERM* source = data->get_source(CDB_TRAVERSE::FLATTEN);
  if (source == nullptr || !is_uib_node(source->get_my_node())) return false;
  // The source must normally be one of two particular UIB output ports. When
  // cut_io_all_uib_buf_midstack() is true the port no longer matters, but the source node has
  // already had to be a UIB.
  return platform::cut_io::serves(source, DB_UIB_OBUF_SRC_OUT_21310) ||
         platform::cut_io::serves(source, DB_UIB_OBUF_SRC_OUT_21311) || cut_io_all_uib_buf_midstack();
}

// The forward counterpart of drives_pad_from_uib: pad output, its first fanout, the DB_BUFFER_OUT
// of the node found there, then the first fanout of that output. The decision rests on the first
// fanout at each hop, not on a search through all of them.
bool feeds_uib_from_pad(const CDB_ATOM_NODE* pad) {
  const CDB_ATOM_OTERM* pad_out = pad->get_output_term_by_type(DB_PAD_OUT, 0);
  const CDB_ATOM_ITERM* first = pad_out != nullptr ? pad_out->get_first_fanout(CDB_TRAVERSE::FLATTEN) : nullptr;
  if (first == nullptr) return false;
  const CDB_ATOM_OTERM* buffer_out = first->get_my_node()->get_output_term_by_type(DB_BUFFER_OUT, 0);
  if (buffer_out == nullptr) return false;
  const CDB_ATOM_ITERM* fanout = buffer_out->get_first_fanout(CDB_TRAVERSE::FLATTEN);
  if (fanout == nullptr || tied_to_constant(fanout)) return false;
  const CDB_ATOM_NODE* atom = fanout->get_my_node();
  if (atom == nullptr) return false;
  // Two kinds of receiver qualify here, a UIB node or the uib_trans_phy primitive, whereas the
  // output direction accepts a UIB node only.
  if (!is_uib_node(atom) && !is_uib_trans_phy(atom)) return false;
  using platform::cut_io::serves;
  // With the midstack switch on, any input of the receiver is accepted. Otherwise the input
  // reached must serve the general pad fanout port or one of the three temperature ports or the
  // CATTRIP port.
  return serves(fanout, DB_UIB_PAD_FANOUT_IN) || cut_io_all_uib_buf_midstack() || serves(fanout, DB_IPORT_TEMP0) ||
         serves(fanout, DB_IPORT_TEMP1) || serves(fanout, DB_IPORT_TEMP2) || serves(fanout, DB_IPORT_CATTRIP);
}

}  // namespace

// The pad's direction selects which way the netlist is walked. The argument must be a non-null IO
// pad, as both conditions are asserted.
bool CUT_ATOM_IO::is_uib_pad(CDB_ATOM_NODE* pad) {
  const CDB_ATOM_NODE* atom = pad;
  CUT_IO_ASSERT(atom != nullptr);
  CUT_IO_ASSERT(atom->is_io_pad());
  // A pad's direction is its atom type's kind or its direction bit.
  const bool output = atom->is_output() || atom->test_bit(CDB_ATOM_BITS_OUTPUT);
  const bool input = atom->is_input() || atom->test_bit(CDB_ATOM_BITS_INPUT);
  // Output is tested first, so a pad for which both directions hold is judged by what drives it
  // alone, and its input path is not looked at.
  if (output) return drives_pad_from_uib(atom);
  if (!input) {
    // A netlist file may leave the direction unmarked: such a pad is wired to no UIB.
    cut_post_atom_not_supported(atom, "the pad is marked neither input nor output; it is taken as no UIB pad");
    return false;
  }
  return feeds_uib_from_pad(atom);
}

// The assignment may sit on either of two names, the register's own or that of its preferred
// output, and one true value on either is enough. The output is fetched before any lookup, so a
// register without one answers false whatever its own name holds.
bool CUT_ATOM_IO::is_io_or_reg_fast_register_ksf(CDB_ATOM_NODE* reg, ACF_VARIABLE_TYPE_ENUM assignment) {
  const CDB_ATOM_NODE* atom_to_check = reg;
  CUT_IO_ASSERT(atom_to_check != 0);
  // A register read from a netlist file may have no output, or names the name tree refused: a
  // name it lacks carries no assignment.
  const CDB_ATOM_OTERM* atom_output = reg->get_preferred_oterm();
  if (atom_output == nullptr) {
    cut_post_atom_not_supported(reg, "the register has no output; it carries no fast-register assignment");
    return false;
  }
  const HDB_INSTANCE_NAME* reg_iname = platform::cut_get_atom_iname(reg);
  const HDB_INSTANCE_NAME* reg_pref_oterm_name = platform::cut_get_oterm_iname(atom_output);
  const HDB_BOOL_OPTION* own =
      reg_iname != nullptr ? HDB_BOOL_OPTION::get_single_option(reg_iname, assignment, false) : nullptr;
  // Only a true value ends the search. An assignment of false on the register's own name does not
  // override a true one on the output's name.
  if (own != nullptr && own->get_value()) return true;
  const HDB_BOOL_OPTION* term = reg_pref_oterm_name != nullptr
                                    ? HDB_BOOL_OPTION::get_single_option(reg_pref_oterm_name, assignment, false)
                                    : nullptr;
  return term != nullptr && term->get_value();
}

// ---------------------------------------------------------------------------------------------
// Reserved pins and pad classes.

namespace {

// Shared precondition of the pin classes below: they take the pin atom itself, not its pad or
// buffer.
void check_pin(const CDB_ATOM_NODE* io) { CUT_IO_ASSERT(io != NULL && io->is_pin()); }

// The descriptor of the pin's standard on its pad; null, the pin reported, where its pad or the
// pad's descriptor of the standard is missing (a pin read from a netlist file may be placed where the
// device has no pad, or hold a standard the pad does not offer).
const DEV_IO_STANDARD_DESC* standard_desc_of(const CDB_ATOM_NODE* pin) {
  check_pin(pin);
  const DEV_PAD* pad = CUT_ATOM_IO::get_pad_from_io_node(pin);
  if (pad == nullptr) return nullptr;
  const DEV_IO_STANDARD_ENUM standard = CUT_ATOM_IO::get_atom_io_std_using_cga(pin);
  const DEV_IO_STANDARD_DESC* std_desc = pad->get_io_standard_desc_by_enum(standard);
  if (std_desc == nullptr) {
    cut_post_atom_not_supported(pin, "its pad offers no IO standard " + std::to_string(static_cast<int>(standard)) +
                                         "; the pin is taken as neither VREF nor differential");
  }
  return std_desc;
}

// The same rule as tied_to_constant: constant and without a source. The HPS and transceiver checks
// use it to avoid tracing a data input that nothing drives.
bool tied(const CDB_ATOM_ITERM* iterm) { return iterm->is_constant() && iterm->get_source() == nullptr; }

}  // namespace

CDB_IO_RESERVED_TYPE_ENUM CUT_ATOM_IO::get_io_reserved_pin_type(const CDB_ATOM_NODE* atom) {
  CUT_IO_ASSERT_TEXT(atom != nullptr && (atom->is_pin() || atom->is_io_pad()),
                     "get_io_reserved_pin_type() can only be called on I/O or IO Pad atoms");
  return static_cast<CDB_IO_RESERVED_TYPE_ENUM>(platform::cut_io::reserved_type(atom));
}

// This predicate and the three after it differ only in the reservation code they compare.
// is_auto_voltage_pin tests the same codes, 2, 4, 5 and 6, directly, so a code changed here has to
// be changed there as well.
bool CUT_ATOM_IO::is_programming_io_atom(const CDB_ATOM_NODE* atom) const {
  return is_io_reserved_pin_type(atom, static_cast<CDB_IO_RESERVED_TYPE_ENUM>(2));
}
bool CUT_ATOM_IO::is_jtag_io_atom(const CDB_ATOM_NODE* atom) const {
  return is_io_reserved_pin_type(atom, static_cast<CDB_IO_RESERVED_TYPE_ENUM>(4));
}
bool CUT_ATOM_IO::is_vhr_reserved_io_atom(const CDB_ATOM_NODE* atom) const {
  return is_io_reserved_pin_type(atom, static_cast<CDB_IO_RESERVED_TYPE_ENUM>(5));
}
bool CUT_ATOM_IO::is_adc_reserved_io_atom(const CDB_ATOM_NODE* atom) const {
  return is_io_reserved_pin_type(atom, static_cast<CDB_IO_RESERVED_TYPE_ENUM>(6));
}
// Programming, JTAG, transceiver or ADC reserved: the reservation is read once, so a pin read from a
// file without it is reported once.
bool CUT_ATOM_IO::is_auto_voltage_pin(const CDB_ATOM_NODE* atom) const {
  CUT_IO_ASSERT(atom != NULL);
  // The fallback for an atom holding no reservation is 0, which is outside the accepted set, so
  // such a pin comes out as false.
  const int type = platform::cut_io::enum_or_absent(atom, CGA_ENUM_IO_RESERVED_TYPE, 0, "not reserved");
  return type == 2 || type == 4 || type == 5 || type == 6;
}

bool CUT_ATOM_IO::is_vrefed_pin(const CDB_ATOM_NODE* pin) {
  const DEV_IO_STANDARD_DESC* desc = standard_desc_of(pin);
  // The descriptor is asked whether it holds a VREF voltage before the value is read. A standard
  // counts as VREF only if the entry is present and is something other than DEV_VOLTAGE_NONE.
  return desc != nullptr && desc->is_valid_int_enum(DEV_IO_STANDARD_DESC_INT_VREF_VOLTAGE) &&
         desc->get_int_data(DEV_IO_STANDARD_DESC_INT_VREF_VOLTAGE) != DEV_VOLTAGE_NONE;
}

bool CUT_ATOM_IO::is_differental_pin(const CDB_ATOM_NODE* pin) {
  const DEV_IO_STANDARD_DESC* desc = standard_desc_of(pin);
  const auto differential = static_cast<DEV_IO_STANDARD_DESC_BOOL_DATA_ENUM>(29);
  // As with the VREF voltage, validity is checked before the flag is read, so a descriptor that
  // lacks the flag makes the pin not differential.
  return desc != nullptr && desc->is_valid_bool_enum(differential) && desc->get_bool_data(differential);
}

// Defined by exclusion, so a pin whose pad or descriptor is missing fails both tests and comes out
// as single-ended. Each test looks the descriptor up for itself.
bool CUT_ATOM_IO::is_single_ended_pin(const CDB_ATOM_NODE* pin) { return !is_differental_pin(pin) && !is_vrefed_pin(pin); }

// A pin belongs to the HPS if its output buffer is fed by an HPS atom or its input buffer feeds at
// least one. The output side is tried first, and failing there does not end the search, so a pin
// with both buffers gets both checks.
bool CUT_ATOM_IO::is_hps_pin(const CDB_ATOM_NODE* pin) {
  check_pin(pin);
  const DEV_DEVICE* dev_device = DMGR_UTILITY::get_current_device();
  CUT_IO_ASSERT(NULL != dev_device);
  const DEV_BASIC_INFO* dev_basic_info = dev_device->get_basic_info();
  CUT_IO_ASSERT(NULL != dev_basic_info);
  // A device without the HPS pin element cannot have such pins, so the netlist is not traced at
  // all.
  if (dev_basic_info->get_element_by_enum(DEV_ELEMENT_HPS_PIN) == nullptr) return false;
  if (const CDB_ATOM_NODE* obuf = get_output_buffer(pin)) {
    const CDB_ATOM_ITERM* data = obuf->get_input_term_by_type(DB_OBUF_IN, 0);
    if (data != nullptr && data->is_connected(false) && !tied(data)) {
      // No source for an input fed by a blackbox whose inside drives nothing.
      CDB_ATOM_NODE* src_atom = cdb_hier_get_source_node(data);
      if (src_atom != nullptr && CUT_UTIL::is_hps_hhp_atom(src_atom)) return true;
    }
  }
  const CDB_ATOM_NODE* ibuf = get_input_buffer(pin);
  if (ibuf == nullptr) return false;
  const CDB_ATOM_OTERM* ibuf_out = ibuf->get_output_term_by_type(DB_BUFFER_OUT, 0);
  if (ibuf_out == nullptr) return false;
  // One HPS receiver among the fanouts is enough, so the whole list is walked until one turns up.
  for (const CDB_ATOM_ITERM* fanout = ibuf_out->get_first_fanout(CDB_TRAVERSE::FLATTEN); fanout != nullptr;
       fanout = fanout->get_next_fanout(CDB_TRAVERSE::FLATTEN)) {
    CUT_IO_ASSERT_TEXT(fanout->get_my_node() != nullptr, "Encountered iterm with null node");
    if (CUT_UTIL::is_hps_hhp_atom(fanout->get_my_node())) return true;
  }
  return false;
}

// Swaps the polarity marker in a port name: "RX_INP_0" gives "RX_INN_0" and "DB_RX_N" gives
// "DB_RX_P". Markers are tried in table order, not by their position in the name. The result is
// false, with *complement left as it was, when no marker fits.
bool CUT_ATOM_IO::get_hssi_complement_port_name(const std::string& name, std::string* complement) {
  static constexpr std::pair<const char*, const char*> k_markers[] = {
      {"_P_", "_N_"}, {"_N_", "_P_"}, {"_INP_", "_INN_"}, {"_INN_", "_INP_"}, {"_P", "_N"}, {"_N", "_P"}};
  for (const auto& [marker, other] : k_markers) {
    const size_t at = name.find(marker);
    // The bare "_P" and "_N" come last in the table so that the markers closed by an underscore
    // get the first chance. A bare marker in mid-name, as in "RX_PLL", is rejected by the check on
    // the name's end below.
    if (at == std::string::npos) continue;
    const size_t end = at + std::char_traits<char>::length(marker);
    // A marker counts when it ends with "_" or ends the name.
    if (marker[std::char_traits<char>::length(marker) - 1] != '_' && end != name.size()) continue;
    *complement = name.substr(0, at) + other + name.substr(end);
    return true;
  }
  return false;
}

namespace {

// Three atom kinds are recognised directly and the rest is left to CUT_HSSI_UTIL.
// is_hssi_pin_no_comp uses this for both the receivers of an input pin and the driver of an output
// pin.
bool is_transceiver_atom(CDB_ATOM_NODE* atom) {
  return atom->has_kind(CDB_KIND_XCVR_RX_PMA) || atom->has_kind(CDB_KIND_XCVR_TX_PMA) ||
         atom->has_kind(CDB_KIND_HSSI_PLL) || CUT_HSSI_UTIL::is_hssi_atom(atom);
}

template <typename PORT>
std::string port_name(PORT port) {
  // Being a template, this serves input and output port types alike. The complement search
  // compares these texts, so it depends on the two polarities of a port having texts that differ
  // just in their marker.
  return dsym_enum_text(port);
}

}  // namespace

// Tells whether the opposite-polarity port of the transceiver atom on this pad is also in use.
// NONE means that no transceiver connection was established, COMP_UNUSED that the other polarity
// is idle, and COMP_USED that it is connected. An existing input buffer decides the result by
// itself; the output buffer is considered only when there is none.
CUT_ATOM_IO::CUT_HSSI_PIN_TYPE CUT_ATOM_IO::is_hssi_pin_no_comp(const CDB_ATOM_NODE* pad) {
  CUT_IO_ASSERT(pad != nullptr);
  static platform::CFG_CACHED_BOOL s_enabled("hssi_ov3_enable_no_comp_pin", true);
  // The switch defaults to on. Turning it off makes every pad answer NONE before any buffer is
  // looked up.
  if (!s_enabled.get()) return CUT_HSSI_PIN_NONE;
  const CDB_ATOM_NODE* ibuf = get_input_buffer(pad);
  const CDB_ATOM_NODE* obuf = get_output_buffer(pad);
  std::string complement;
  if (ibuf != nullptr) {
    const CDB_ATOM_OTERM* ibuf_out = ibuf->get_output_term_by_type(DB_BUFFER_OUT, 0);
    // An input buffer that feeds nothing ends the check here; the output buffer is not tried in
    // its place.
    if (ibuf_out == nullptr || !ibuf_out->has_fanout(CDB_TRAVERSE::FLATTEN)) return CUT_HSSI_PIN_NONE;
    CUT_HSSI_PIN_TYPE state = CUT_HSSI_PIN_NONE;
    for (const CDB_ATOM_ITERM* fanout = ibuf_out->get_first_fanout(CDB_TRAVERSE::FLATTEN); fanout != nullptr;
         fanout = fanout->get_next_fanout(CDB_TRAVERSE::FLATTEN)) {
      CDB_ATOM_NODE* atom = fanout->get_my_node();
      // Fanouts to ordinary logic, and below them ports whose name has no polarity marker, are
      // passed over without touching the state. If all fanouts are like that the result stays
      // NONE.
      if (atom == nullptr || !is_transceiver_atom(atom)) continue;
      if (!get_hssi_complement_port_name(port_name(fanout->get_port_type()), &complement)) continue;
      // The complement is presumed idle until a matching input with a source is found among the
      // atom's slots.
      state = CUT_HSSI_PIN_COMP_UNUSED;
      for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
        const CDB_ATOM_ITERM* other = atom->iterm_slot(slot);
        // Empty slots are skipped before their port type is read.
        if (other->is_empty_slot()) continue;
        // On the receiving side the complement is in use when something drives it, so the test is
        // for a source. The output side below tests for fanout instead.
        if (port_name(other->get_port_type()) == complement && other->get_source(CDB_TRAVERSE::FLATTEN) != nullptr) {
          cut_debug_line("Found COMP %s", complement.c_str());
          state = CUT_HSSI_PIN_COMP_USED;
          break;
        }
      }
    }
    return state;
  }
  if (obuf == nullptr) return CUT_HSSI_PIN_NONE;
  const CDB_ATOM_ITERM* data = obuf->get_input_term_by_type(DB_OBUF_IN, 0);
  // A data input that is absent, unconnected or tied to a constant has no transceiver behind it.
  if (data == nullptr || !data->is_connected(false) || tied(data)) return CUT_HSSI_PIN_NONE;
  const CDB_ATOM_OTERM* source = data->get_source(CDB_TRAVERSE::FLATTEN);
  CDB_ATOM_NODE* atom = source != nullptr ? source->get_my_node() : nullptr;
  if (atom == nullptr || !is_transceiver_atom(atom)) return CUT_HSSI_PIN_NONE;
  // A driving port without a polarity marker has no complement to look for and is reported as
  // COMP_USED. This differs from the input side, where such a port leaves the state unchanged.
  if (!get_hssi_complement_port_name(port_name(source->get_port_type()), &complement)) return CUT_HSSI_PIN_COMP_USED;
  for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
    const CDB_ATOM_OTERM* other = atom->oterm_slot(slot);
    if (other == nullptr || other->is_empty_slot()) continue;
    // An output complement is in use once it drives something; having the matching port name is
    // not enough.
    if (other->has_fanout(CDB_TRAVERSE::FLATTEN) && port_name(other->get_port_type()) == complement) {
      cut_debug_line("Found COMP %s", complement.c_str());
      return CUT_HSSI_PIN_COMP_USED;
    }
  }
  return CUT_HSSI_PIN_COMP_UNUSED;
}

namespace {

// The usage rule of is_inpackage_pad and is_levelshifter_data.
bool buffer_usage_is(const CDB_ATOM_NODE* atom, int usage, bool through_bp, const char* refusal) {
  const CDB_ATOM_NODE* considered = atom;
  if (through_bp && considered != nullptr && considered->is_boundary_port()) {
    // The input pad of the boundary port is preferred; the output pad is asked for only when there
    // is no input pad.
    const CDB_ATOM_NODE* in = CUT_ATOM_IO::get_input_pad_from_bp(considered);
    considered = in != nullptr ? in : CUT_ATOM_IO::get_output_pad_from_bp(considered);
    if (considered == nullptr) {
      // A boundary port read from a netlist file may lead to no pad: it stands for no buffer.
      cut_post_atom_not_supported(atom, "the boundary port leads to no pad; it has no buffer usage");
      return false;
    }
  }
  // This follows the boundary port step and works on its result, so the order of the two matters.
  if (through_bp && considered != nullptr && considered->is_pseudo_diff_out()) {
    const CDB_ATOM_NODE* pseudo_diff_out = considered;
    const CDB_ATOM_OTERM* true_out = pseudo_diff_out->get_output_term_by_type(DB_BUFFER_OUT, 0);
    // If the node has a DB_BUFFER_OUT terminal, the output buffer is searched for on it; otherwise
    // the buffer linked through the negative side is used.
    considered = true_out != nullptr ? platform::cut_io::first_obuf_on(true_out)
                                     : platform::cut_io::obuf_linked_to_negbuf(pseudo_diff_out);
    if (considered == nullptr) {
      // A node read from a netlist file may drive no output buffer: it stands for none.
      cut_post_atom_not_supported(pseudo_diff_out, "the node drives no output buffer; it has no buffer usage");
      return false;
    }
  }
  // A null atom passes both steps above untouched and is stopped here, as is an atom of some other
  // kind.
  CUT_IO_ASSERT_TEXT(considered != nullptr &&
                         (considered->is_io_pad() || considered->is_io_obuf() || considered->is_io_ibuf()),
                     refusal);
  int held = 0;
  const CDB_ATOM_NODE* ibuf = considered->is_io_pad() ? CUT_ATOM_IO::get_input_buffer(considered)
                              : considered->is_io_ibuf() ? considered
                                                         : nullptr;
  // An input buffer that holds a usage settles the answer even when it does not match. If 6 is
  // asked for and the input buffer holds 4, the result is false without reading the output buffer,
  // which is consulted only if the input buffer is missing or holds no usage.
  if (ibuf != nullptr && platform::cut_io::cga()->get_enum_data(ibuf, CGA_ENUM_BUFFER_USAGE, &held)) return held == usage;
  const CDB_ATOM_NODE* obuf = considered->is_io_pad() ? CUT_ATOM_IO::get_output_buffer(considered)
                              : considered->is_io_obuf() ? considered
                                                         : nullptr;
  if (obuf == nullptr) return false;
  return platform::cut_io::cga()->get_enum_data(obuf, CGA_ENUM_BUFFER_USAGE, &held) && held == usage;
}

}  // namespace

bool CUT_ATOM_IO::is_inpackage_pad(const CDB_ATOM_NODE* atom) {
  // Usage 6, with boundary ports and pseudo-differential outputs followed to their pad or buffer
  // first.
  return buffer_usage_is(atom, 6, true, "is_inpackage_pad() must be called on PAD/IBUF/OBUF atom");
}

bool CUT_ATOM_IO::is_levelshifter_data(const CDB_ATOM_NODE* atom) {
  // Usage 4, without that resolution: the atom passed in must itself be a pad or one of its
  // buffers, or the assertion fails.
  return buffer_usage_is(atom, 4, false, "is_levelshifter_data() must be called on PAD/IBUF/OBUF atom");
}

// ---------------------------------------------------------------------------------------------
// Per-pin assignments.

namespace {

void warn_malformed(const char* variable, const std::string& text, const CDB_ATOM_NODE* pin, const char* why) {
  cut_post_and_delete_msg(make_WCUT_CUT_MALFORMED_PIN_ASSIGNMENT(variable, text, platform::cut_io::pin_name(pin), why),
                          nullptr);
}

// A load on a name: the option's value when it is not negative; a negative one is warned about and
// ignored (-1).
int load_on(const HDB_INSTANCE_NAME* iname, ACF_VARIABLE_TYPE_ENUM variable, bool inherit, const char* name,
            const CDB_ATOM_NODE* pin) {
  const HDB_INT_OPTION* option = HDB_INT_OPTION::get_single_option(iname, variable, inherit);
  // Both a missing option and a rejected one come back as -1, so the caller moves on to its next
  // place to look in either case. Zero is a valid load and is returned as such.
  if (option == nullptr) return -1;
  if (option->get_value() >= 0) return option->get_value();
  warn_malformed(name, option->get_value_str(), pin, "it is not a non-negative number of picofarads");
  return -1;
}

// The leading decimal digits of a text as an int; -1 when it starts with no digit or they exceed an int.
int leading_number(const std::string& text) {
  // Starting at -1 tells "no digit seen" apart from a real 0. "12pF" goes -1, 1, 12 and stops at
  // the "p", giving 12; "pF" gives -1.
  long long value = -1;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = (value < 0 ? 0 : value * 10) + (c - '0');
    // Testing after each digit keeps the running value small enough that the next multiplication
    // by ten cannot overflow a long long. "2147483648" is one above the largest 32-bit int and
    // gives -1 where int has that size.
    if (value > INT_MAX) return -1;
  }
  return static_cast<int>(value);
}

}  // namespace

// Looks for a load in picofarads from the most specific place to the most general: the pin's own
// name, the name of its preferred output, then, for the primary load only, the assignments made
// per IO standard. The first two return as soon as they find a load. The result is -1 when nothing
// usable is assigned.
int CUT_ATOM_IO::get_io_output_load(CDB_ATOM_NODE* pin, bool secondary) {
  CUT_IO_ASSERT(pin != NULL);
  const char* name = secondary ? "OUTPUT_SECONDARY_LOAD" : "OUTPUT_PIN_LOAD";
  const ACF_VARIABLE_TYPE_ENUM variable = secondary ? ACF_VAR_OUTPUT_SECONDARY_LOAD : ACF_VAR_OUTPUT_PIN_LOAD;
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  // This becomes the inherit argument of the lookup on the pin's own name. It is true when there
  // is no current device, or when the variable covers the device's family. The lookup on the
  // output's name passes true regardless.
  const bool family_flag =
      device == nullptr ||
      acf_variable_includes_family(variable, static_cast<DEV_FAMILY_ENUM>(device->get_basic_info()->get_family_enum()));
  // A pin read from a netlist file may lack either name (an output left unnamed, a name the name
  // tree refused): a name it lacks carries no load.
  const HDB_INSTANCE_NAME* iname = platform::cut_get_atom_iname(pin);
  int load = iname != nullptr ? load_on(iname, variable, family_flag, name, pin) : -1;
  // The comparison includes 0, so an explicit load of zero ends the search instead of falling
  // through to the IO standard's value.
  if (load >= 0) return load;
  const CDB_ATOM_OTERM* oterm = pin->get_preferred_oterm();
  const HDB_INSTANCE_NAME* term_iname = oterm != nullptr ? platform::cut_get_oterm_iname(oterm) : nullptr;
  // A term named as its atom holds the same options: each is read (and told about) once.
  if (term_iname != nullptr && term_iname != iname) load = load_on(term_iname, variable, true, name, pin);
  // A secondary load has no per-standard fallback, so it returns here even when it is still -1.
  if (load >= 0 || secondary) return load;

  const HDB_NAME_MGR* name_manager = hdb_get_current_name_mgr();
  CUT_IO_ASSERT_TEXT(name_manager != nullptr, "Can't find HDB name manager");
  const HDB_NAMESPACE* cap = name_manager->get_cap_inst();
  CUT_IO_ASSERT_TEXT(cap != nullptr, "Can't find CAP instance");
  const DEV_IO_STANDARD_ENUM standard = get_atom_io_std_using_cga(pin);
  for (const auto& section : cap->get_root_section()->get_sections()) {
    if (section->get_kind() != ACF_SECTION_IO_STANDARD) continue;
    // Known names are checked for before the conversion below, so a section with an unknown name
    // is warned about and skipped and never compared with the pin's standard.
    if (!dstr_exists_dev_io_standard_enum_by_string(section->get_name())) {
      warn_malformed(name, section->get_name(), pin, "the section names no I/O standard");
      continue;
    }
    if (dstr_get_dev_io_standard_enum_by_string(section->get_name()) != standard) continue;
    bool found = false;
    // The last valid assignment wins, as each one overwrites the load. With the values "5", "abc"
    // and "10pF", the middle one is warned about and skipped and the result is 10.
    for (auto it = section->begin_assignment(); it != section->end_assignment(); ++it) {
      if ((*it)->get_acf_type() != variable) continue;
      const int value = leading_number((*it)->get_value());
      if (value < 0) {
        warn_malformed(name, (*it)->get_value(), pin, "it does not start with a number of picofarads");
        continue;
      }
      load = value;
      found = true;
    }
    if (found) cut_debug_line("Using %d pf as the output load capacitance for pin \"%s\".", load, pin->get_string_hpath().c_str());
  }
  return load;
}

// Returns the input transition time in the timing model's delay units, or k_no_transition_time
// when no usable value is assigned. When several options qualify, the last one in the list wins.
int CUT_ATOM_IO::get_io_input_transition_time(CDB_ATOM_NODE* pin, bool use_argument_5) {
  CUT_IO_ASSERT(pin != NULL);
  // A name the pin lacks (see get_io_output_load) carries no time.
  const HDB_INSTANCE_NAME* iname = platform::cut_get_atom_iname(pin);
  std::vector<HDB_TIME_OPTION*> options;
  if (iname != nullptr) options = HDB_TIME_OPTION::get_all_options(iname, ACF_VAR_INPUT_TRANSITION_TIME, false);
  // The output's name is consulted only if the pin's own name has no options at all. Options that
  // are found there but rejected in the loop below do not bring this second lookup about.
  if (options.empty()) {
    const CDB_ATOM_OTERM* oterm = pin->get_preferred_oterm();
    iname = oterm != nullptr ? platform::cut_get_oterm_iname(oterm) : nullptr;
    if (iname != nullptr) options = HDB_TIME_OPTION::get_all_options(iname, ACF_VAR_INPUT_TRANSITION_TIME, false);
  }
  int plain = k_no_transition_time;
  for (const HDB_TIME_OPTION* option : options) {
    // An option whose source is itself an instance name is skipped, so only values assigned to the
    // pin without such a source are used.
    if (option->cast_source_to_iname() != nullptr) continue;
    const std::int64_t delay = option->get_value().convert_to_tsm_delay();
    // The delay is kept in 64 bits until its range has been checked, because narrowing it first
    // could turn an oversized value into a plausible one. Zero is accepted.
    if (delay < 0 || delay > INT_MAX) {
      warn_malformed("INPUT_TRANSITION_TIME", option->get_value_str(), pin,
                     "it is not a time from 0 to the largest the timing model takes");
      continue;
    }
    plain = static_cast<int>(delay);
  }
  (void)use_argument_5;  // no rise or fall value is assigned apart: each default is "none"
  return plain;
}

// How the width is stored depends on the family: DEV_FAMILY_HALVRIN keeps an encoded factor, the
// others a plain number. In both cases 0 means that no width is known, but only the plain form
// reports its absence.
unsigned CUT_ATOM_IO::get_lvds_data_width(const CDB_ATOM_NODE* atom, DEV_FAMILY_ENUM family) {
  CUT_IO_ASSERT(atom != nullptr);
  if (family == DEV_FAMILY_HALVRIN) {
    // The result of the read below is not checked, so the initial -1 stands for a missing factor
    // and fails the range test.
    int factor = -1;
    platform::cut_io::cga()->get_enum_data(atom, CGA_ENUM_SERDES_FACTOR, &factor);
    // The codes 0 to 7 map to widths 3 to 10, so a factor of 5 gives 8. Anything outside that
    // range gives 0.
    return factor >= 0 && factor <= 7 ? static_cast<unsigned>(factor) + 3 : 0;
  }
  unsigned data_width = 0;
  if (!platform::cut_io::cga()->get_uint_data(atom, CGA_UINT_DATA_WIDTH, &data_width)) {
    cut_post_atom_not_supported(atom, "it holds no CGA_UINT_DATA_WIDTH; its LVDS data width is taken as 0");
    return 0;
  }
  return data_width;
}

std::string CUT_ATOM_IO::get_lvds_data_width_as_str(const CDB_ATOM_NODE* atom, DEV_FAMILY_ENUM family) {
  // An unknown width becomes the text "0", not an empty string.
  return std::to_string(get_lvds_data_width(atom, family));
}
