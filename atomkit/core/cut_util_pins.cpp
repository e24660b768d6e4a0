// CUT_UTIL: questions about pins and input terms: dangling input pins, pins of the JTAG interface,
// RAM address bits the assembler treats specially, and the message that says what drives a port.
#include <string>

#include "atomkit/core/cut_load.h"
#include "atomkit/core/cut_util_internal.h"
#include "cut_acf_assignment_util.h"
#include "cut_atom_util.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "cut_signal.h"
#include "cut_util.h"
#include "platform/catalog/dsym_enum_text.h"
#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"
#include "platform/messages/msg_location.h"

namespace {

// A pin's direction is its IO type (the atom's direction bits), or its atom type's kind.
bool pin_has_input(const CDB_ATOM_NODE* atom) {
  // Either sign is enough. The test does not exclude bidirectional pins, so is_input_pin rules
  // those out separately.
  return atom->is_input() || atom->test_bit(CDB_ATOM_BITS_INPUT);
}
bool pin_is_bidir(const CDB_ATOM_NODE* atom) {
  return atom->is_bidir() || atom->test_bit(CDB_ATOM_BITS_BIDIR);
}

// Accepts null and answers false, so both dangling checks do the same for a null node.
bool is_input_pin(const CDB_ATOM_NODE* atom) {
  return atom != nullptr && atom->is_pin() && pin_has_input(atom) && !pin_is_bidir(atom);
}

bool is_jtag_block(const CDB_ATOM_NODE* atom) {
  return atom->has_kind(CDB_KIND_JTAG) || atom->has_kind(CDB_KIND_SDM_JTAG);
}

// Any of the four ports will do, as the term's own port or as one of its usages.
bool is_jtag_input_use(const CDB_ATOM_ITERM* iterm) {
  return platform::cut_serves_as(iterm, DB_JTAG_IN_193) || platform::cut_serves_as(iterm, DB_JTAG_IN_194) ||
         platform::cut_serves_as(iterm, DB_JTAG_IN_195) || platform::cut_serves_as(iterm, DB_JTAG_IN_196);
}

// Compared as plain ints, so the two sides need not be of the same enum type.
bool is_cb_core(const CDB_ATOM_NODE* atom) {
  return static_cast<int>(atom->get_basic_type()) == static_cast<int>(CDB_ATOM_CB_CORE_ENUM);
}

// A connected constant without a source term is tied to a level and has no driver to follow, so it
// counts as no input, as does a null term.
bool has_input_from_source(const CDB_ATOM_ITERM* iterm) {
  return iterm != nullptr && iterm->is_connected() && !(iterm->is_constant() && iterm->get_source() == nullptr);
}

// The JTAG answer of the input a pad feeds (through its input buffer when there is one).
bool pad_feeds_jtag(const CDB_ATOM_NODE* pad) {
  const CDB_ATOM_OTERM* pad_out = pad->get_output_term_by_type(DB_PAD_OUT, 0);
  // Ends the search before a fan-out is demanded from a pad that has none.
  if (pad_out == nullptr || !cdb_is_connected(pad_out, CDB_TRAVERSE::FLATTEN)) return false;
  const CDB_ATOM_ITERM* fed = pad_out->get_only_fanout_or_die(CDB_TRAVERSE::FLATTEN);
  // Behind an input buffer the search moves on to what the buffer feeds. A buffer output with no
  // fan-out or with several sets fed to null, which makes the answer false; testing for exactly
  // one also guards the call that insists on a single fan-out.
  if (fed != nullptr && fed->get_my_node()->is_io_ibuf()) {
    const CDB_ATOM_OTERM* buffer_out = fed->get_my_node()->get_output_term_by_type(DB_BUFFER_OUT, 0);
    fed = buffer_out != nullptr && buffer_out->has_fanout_exactly(1, CDB_TRAVERSE::FLATTEN)
              ? buffer_out->get_only_fanout_or_die(CDB_TRAVERSE::FLATTEN)
              : nullptr;
  }
  if (fed == nullptr || !fed->is_connected()) return false;
  const CDB_ATOM_NODE* atom = fed->get_my_node();
  // There are two ways to a yes: an input of a JTAG block, or a CB core term that serves as the
  // TCK, TDI or TMS port.
  bool result = is_jtag_block(atom) && is_jtag_input_use(fed);
  if (is_cb_core(atom) && (platform::cut_serves_as(fed, DB_IPORT_TCK_DATAIN) || platform::cut_serves_as(fed, DB_IPORT_TDI_DATAIN) ||
                           platform::cut_serves_as(fed, DB_IPORT_TMS_DATAIN))) {
    result = true;
  }
  return result;
}

// Without a current device the answer is false, not an internal error.
bool current_family_is(int family) {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  return device != nullptr && static_cast<int>(device->get_basic_info()->get_family_enum()) == family;
}

// "name" or "name[index]" for a port wider than one bit.
template <typename PORT>
std::string port_text(const CDB_ATOM_NODE* atom, PORT port, unsigned short index) {
  const CVE_DODIWYG_TYPE wys = atom->get_wysiwyg_type();
  std::string text = CUT_ATOM_UTIL::get_base_port_name(wys, port);
  // Bit 3 of a port "d" wider than one bit reads "d[3]", while a one-bit port "en" stays "en".
  if (CUT_ATOM_UTIL::get_port_size(wys, port) > 1) text += "[" + std::to_string(index) + "]";
  return text;
}

// The port an output term is used as: its usage, else its own port.
DB_OUTPUT_PORT_TYPE usage_of(const CDB_ATOM_OTERM* oterm) {
  const DB_OUTPUT_PORT_TYPE usage = oterm->get_any_usage_as();
  // The enum's maximum is the answer for a term without a usage and names no port, so it must not
  // reach the name lookup.
  return static_cast<unsigned>(usage) == dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>() ? oterm->get_port_type() : usage;
}

}  // namespace

// True when no output term reaches a reader. A term that is connected but has no fan-out still
// counts as dangling, and an input pin without output terms is dangling too.
bool CUT_UTIL::is_dangling_input_pin(CDB_ATOM_NODE* const node) {
  if (!is_input_pin(node)) return false;
  for (const CDB_ATOM_OTERM* oterm : oterms(static_cast<const CDB_ATOM_NODE*>(node))) {
    if (cdb_is_connected(oterm, CDB_TRAVERSE::FLATTEN) && oterm->has_fanout(CDB_TRAVERSE::FLATTEN)) return false;
  }
  return true;
}

// Stricter than is_dangling_input_pin: a single connected output term gives false even if nothing
// reads it. A pin whose only output is connected without fan-out is therefore dangling but not
// purely so.
bool CUT_UTIL::is_pure_dangling_input_pin(CDB_ATOM_NODE* const node) {
  if (!is_input_pin(node)) return false;
  for (const CDB_ATOM_OTERM* oterm : oterms(static_cast<const CDB_ATOM_NODE*>(node))) {
    if (cdb_is_connected(oterm, CDB_TRAVERSE::FLATTEN)) return false;
  }
  return true;
}

// A pad is judged in both directions, by what it feeds and by what drives it through its output
// buffer. Other pins are judged by their direction bit: an input pin by its fan-out, an output pin
// by its source.
bool CUT_UTIL::is_jtag_pin(CDB_ATOM_NODE* node) {
  CUT_UTIL_CHECK(node != nullptr);
  if (node->is_io_pad()) {
    // Worked out first because it is the answer wherever the output path below cannot be followed
    // to its end.
    const bool fed_jtag = pad_feeds_jtag(node);
    const CDB_ATOM_ITERM* pad_in = node->get_input_term_by_type(DB_PAD_OBUF_IN, 0);
    if (!has_input_from_source(pad_in)) return fed_jtag;
    const CDB_ATOM_OTERM* obuf_out = pad_in->get_source(CDB_TRAVERSE::FLATTEN);
    if (obuf_out == nullptr) return fed_jtag;
    const CDB_ATOM_NODE* obuf = obuf_out->get_my_node();
    if (!obuf->is_io_obuf()) {
      // A boundary port of family 44 stands for its buffer. Anything else a netlist file may put
      // there is reported; the pad is judged by its fan-out alone.
      if (!(obuf->is_boundary_port() && current_family_is(44))) {
        cut_post_atom_not_supported(node, "its output-buffer input is driven by " +
                                              platform::cut_get_oterm_hpath(obuf_out) +
                                              ", which is no output buffer; no JTAG output is sought there");
      }
      return fed_jtag;
    }
    // The driver of the buffer's own input decides, so the search goes one step further back than
    // the pad.
    const CDB_ATOM_ITERM* core_in = obuf->get_input_term_by_type(DB_OBUF_IN, 0);
    if (!has_input_from_source(core_in)) return fed_jtag;
    const CDB_ATOM_OTERM* src = core_in->get_source(CDB_TRAVERSE::FLATTEN);
    if (src == nullptr) return fed_jtag;
    const bool from_jtag = is_jtag_block(src->get_my_node()) && platform::cut_serves_as(src, DB_JTAG_OUT);
    // A CB core driving through its TDO port settles the answer whatever the pad feeds.
    if (is_cb_core(src->get_my_node()) && platform::cut_serves_as(src, DB_OPORT_TDO_DATAOUT)) return true;
    return fed_jtag || from_jtag;
  }
  if (node->is_pin() && node->test_bit(CDB_ATOM_BITS_INPUT)) {
    for (const CDB_ATOM_OTERM* oterm : oterms(static_cast<const CDB_ATOM_NODE*>(node))) {
      if (!cdb_is_connected(oterm, CDB_TRAVERSE::FLATTEN)) continue;
      // Each term is judged by its first fan-out alone, and only JTAG blocks count here, not the
      // CB core that the pad path accepts.
      const CDB_ATOM_ITERM* first = oterm->get_first_fanout(CDB_TRAVERSE::FLATTEN);
      if (first != nullptr && first->is_connected() && is_jtag_block(first->get_my_node()) &&
          is_jtag_input_use(first)) {
        return true;
      }
    }
    return false;
  }
  // Asking implements() first guards the lookup below, whose result is used directly.
  if (node->is_pin() && node->test_bit(CDB_ATOM_BITS_OUTPUT) && node->implements(DB_DATA_IN)) {
    const CDB_ATOM_ITERM* data = node->get_input_term_by_type(DB_DATA_IN, 0);
    if (data->is_connected()) {
      const CDB_ATOM_OTERM* src = data->get_source(CDB_TRAVERSE::FLATTEN);
      // Only the JTAG block itself drives an output pin this way.
      if (src != nullptr && src->get_my_node()->has_kind(CDB_KIND_JTAG) && platform::cut_serves_as(src, DB_JTAG_OUT)) return true;
    }
  }
  return false;
}

// Gives the term's own flag except in one case: a RAM address bit at or beyond the width in use at
// its port is special whatever the flag says.
bool CUT_UTIL::is_special_iterm_for_asm(const CDB_ATOM_ITERM* iterm) const {
  CUT_UTIL_CHECK(iterm != nullptr);
  const bool own = iterm->is_special_for_assembler();
  const CDB_ATOM_NODE* atom = iterm->get_my_node();
  if (!atom->is_ram()) return own;
  static constexpr DB_INPUT_PORT_TYPE k_address_uses[] = {
      DB_RAM_ADDRESS_37,  DB_RAM_ADDRESS_38, DB_RAM_ADDRESS_92,  DB_RAM_ADDRESS_93,  DB_RAM_ADDRESS_104,
      DB_RAM_ADDRESS_105, DB_PORT_A_ADDRESS, DB_PORT_A2_ADDRESS, DB_PORT_B_ADDRESS, DB_PORT_B2_ADDRESS};
  bool address = false;
  for (DB_INPUT_PORT_TYPE use : k_address_uses) address = address || platform::cut_serves_as(iterm, use);
  if (!address) return own;
  const int type = static_cast<int>(atom->get_atom_type());
  const bool supported_type = type == 11 || type == 53 || type == 64 || type == 88;
  // Of the ten address uses above, these four have a width rule; the other six end in the message
  // below.
  const bool supported_use = platform::cut_serves_as(iterm, DB_PORT_A_ADDRESS) || platform::cut_serves_as(iterm, DB_PORT_A2_ADDRESS) ||
                             platform::cut_serves_as(iterm, DB_PORT_B_ADDRESS) || platform::cut_serves_as(iterm, DB_PORT_B2_ADDRESS);
  // Other RAM types (the LUTRAMs, the Halvrin block) and address uses come with the design: said,
  // and the term keeps its own answer.
  if (!supported_type || !supported_use) {
    cut_post_atom_not_supported(atom, "its address input " + dsym_enum_text(iterm->get_port_type()) + "[" +
                                          std::to_string(iterm->get_index()) +
                                          "] has no assembler width rule for a RAM of its type; the input keeps its "
                                          "own special flag");
    return own;
  }
  const CUT_RAM_LOAD_TIME& ram = cut_load_time().ram_answers.value;
  unsigned width = 0;
  // The first matching use wins for a term that serves as several. The last branch needs no test,
  // because supported_use leaves only DB_PORT_B2_ADDRESS.
  if (platform::cut_serves_as(iterm, DB_PORT_A_ADDRESS)) {
    width = ram.address_width(atom, CDB_RAM_PORT_A);
  } else if (platform::cut_serves_as(iterm, DB_PORT_A2_ADDRESS)) {
    width = ram.address2_width(atom, CDB_RAM_PORT_A);
  } else if (platform::cut_serves_as(iterm, DB_PORT_B_ADDRESS)) {
    width = ram.address_width(atom, CDB_RAM_PORT_B);
  } else {
    width = ram.address2_width(atom, CDB_RAM_PORT_B);
  }
  // Indices count from 0: with a width of 9, bits 0 to 8 keep their own flag and bit 9 upwards is
  // special.
  return iterm->get_index() >= width ? true : own;
}

// Builds the message and returns it without posting, so that is left to the caller.
MSG_POST* CUT_UTIL::get_source_signal_message(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                              unsigned short index) {
  CUT_UTIL_CHECK(atom != 0);
  // Made from the port and index, not from the term, so a port without a term can still be named
  // as not connected.
  const std::string port_name = port_text(atom, port, index);
  const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, index);
  std::string description;
  const CDB_ATOM_OTERM* source = nullptr;
  // An input fed by a blackbox whose inside drives nothing is connected, yet has no source once the
  // hierarchy is flattened: nothing drives it.
  if (iterm == nullptr || !iterm->is_connected(true) ||
      (!iterm->is_constant() && iterm->get_source_flatten_w_virtual() == nullptr)) {
    description = "not connected";
  } else {
    description = "driven by ";
    const bool active_high = platform::cut_port_is_active_high(atom, port);
    if (iterm->is_constant() && iterm->get_source() == nullptr) {
      // The level is given as seen through the port's polarity: is_vcc() on an active-high port
      // reads VCC, on an active-low port GND, and a constant that is not VCC on an active-low port
      // reads VCC.
      description += iterm->is_vcc() == active_high ? "VCC" : "GND";
    } else {
      source = iterm->get_source_flatten_w_virtual();
      // For an input that is not constant, null was ruled out above. A constant that has a source
      // of its own arrives here untested, hence the check.
      CUT_UTIL_CHECK(source != 0);
      const CDB_ATOM_NODE* driver = source->get_my_node();
      // The mark is relative to the port's polarity: an active-high port shows "!" for an inverted
      // input, an active-low port for one that is not inverted.
      if (iterm->is_inverted() == active_high) description += "!";
      description += platform::cut_get_oterm_hpath(source);
      // Naming the driver goes through get_marketing_name, which may make a typical device current
      // when there is none.
      description += " which is " + port_text(driver, usage_of(source), source->get_literal_index()) +
                     " output port of " + get_marketing_name(driver) + " type node " + driver->get_string_hpath();
    }
  }
  MSG_POST* message = make_ICUT_CUT_INPUT_PORT_SIGNAL_SOURCE(port_name, atom->get_string_hpath(), description);
  CUT_MSGR::add_locations(message, atom);
  // The source is still null for unconnected and tied inputs, whose message then points at the
  // atom alone.
  if (source != nullptr) CUT_MSGR::add_locations(message, source->get_my_node());
  return message;
}
