// The parts of a differential pin pair: marking a pair, a pin's complement through a true
// differential buffer or a pseudo-differential node, a node's buffers and the node driving a
// buffer, the output buffer of a recorded complement, and moving an output-enable inversion onto
// the node.
#include "atomkit/io/cut_atom_io_internal.h"
#include "cut_debug.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_names.h"

namespace {

using platform::cut_io::serves;
// Lookups of drivers and fanouts in this code use this traversal. The editing code asks for a
// source with RAW instead, because it connects the terminal it gets straight to another input.
constexpr CDB_TRAVERSE k_flat = CDB_TRAVERSE::FLATTEN;

// Port numbers that in() and out() cast to the database's port types. Input and output ports are
// two different enumerations, so a k_in_ number belongs with in() and a k_out_ number with out().
enum : int {
  k_in_obuf_data = 9,
  k_in_pad_data = 25,
  k_out_true = 114,
  k_out_bar = 115,
};

// Reads the first terminal of the port, index 0. The result is null when the atom has no such
// terminal, which source_of() accepts as it is.
CDB_ATOM_ITERM* in(const CDB_ATOM_NODE* atom, int port) {
  return atom->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(port), 0);
}
CDB_ATOM_OTERM* out(const CDB_ATOM_NODE* atom, int port) {
  return atom->get_output_term_by_type(static_cast<DB_OUTPUT_PORT_TYPE>(port), 0);
}
// A missing terminal and an unconnected one both give null, so callers need a single test. Asking
// is_connected() with false leaves out ties to a constant; used_input() below asks with true to
// accept them.
const CDB_ATOM_OTERM* source_of(const CDB_ATOM_ITERM* iterm) {
  return iterm != nullptr && iterm->is_connected(false) ? iterm->get_source(k_flat) : nullptr;
}

// The node driving the buffer's data input, and on which output; null when none.
CDB_ATOM_NODE* node_on_data(const CDB_ATOM_NODE* obuf, bool* is_neg) {
  const CDB_ATOM_OTERM* source = source_of(in(obuf, k_in_obuf_data));
  // A buffer fed by ordinary logic is the normal single-ended case and gives null without a
  // message. The message further down is kept for a buffer that does hang on a node, but on an
  // unexpected output.
  if (source == nullptr || !source->get_my_node()->is_pseudo_diff_out()) return nullptr;
  const bool bar = serves(source, k_out_bar);
  if (!bar && !serves(source, k_out_true)) {
    // A netlist file may feed the buffer from another output of the node: no pair is made there.
    cut_post_atom_not_supported(obuf, "its data input is driven by \"" + source->get_my_node()->get_string_hpath() +
                                          "\" from an output that is neither its true nor its bar output");
    return nullptr;
  }
  // The flag is written on success alone, so a caller that goes on after a null result still has
  // the value it set beforehand.
  if (is_neg != nullptr) *is_neg = bar;
  return source->get_my_node();
}

}  // namespace

// The argument order decides the polarity: the first pad gets the positive mark and the second the
// negative one. The complement link is recorded in both directions, so the pair can be followed
// from either pad.
void CUT_ATOM_IO::define_differential_pair(CDB_ATOM_NODE* pos_io_atom, CDB_ATOM_NODE* neg_io_atom) {
  CUT_IO_ASSERT(NULL != pos_io_atom);
  CUT_IO_ASSERT(NULL != neg_io_atom);
  set_hssi_pos(pos_io_atom, true);
  set_hssi_neg(neg_io_atom, true);
  set_complement_io(neg_io_atom, pos_io_atom);
  set_complement_io(pos_io_atom, neg_io_atom);
}

// Finds the other pad on the same differential buffer. The buffer lookup reports in bar which side
// this pad sits on, and passing that same flag to get_pad_from_buffer() asks for the opposite
// side, since true there means the true side. A pad on the true side gives bar = false, which asks
// for the pad on the bar side. The caller's on_bar is written once a buffer is found, even if the
// buffer then has no second pad.
CDB_ATOM_NODE* CUT_ATOM_IO::get_complement_pad_atom_if_exists(const CDB_ATOM_NODE* pad_atom, bool* on_bar) {
  CUT_IO_ASSERT(pad_atom->is_io_pad());
  bool bar = false;
  // A pad without the mark (every pad synthesis writes) finds its complement through the output
  // side, as a pad whose mark is off does.
  if (platform::cut_io::pad_flag(pad_atom, CGA_BOOL_COMPLEMENT_PAD_FROM_INPUT)) {
    const CDB_ATOM_NODE* buf = get_input_buffer(pad_atom, &bar);
    if (buf == nullptr) return nullptr;
    CUT_IO_ASSERT(buf->is_io_ibuf());
    if (on_bar != nullptr) *on_bar = bar;
    return get_pad_from_buffer(buf, bar);
  }
  const CDB_ATOM_NODE* buf = get_output_buffer(pad_atom, &bar);
  if (buf == nullptr) return nullptr;
  CUT_IO_ASSERT(buf->is_io_obuf());
  if (on_bar != nullptr) *on_bar = bar;
  return get_pad_from_buffer(buf, bar);
}

// Finds the node of a pair from one of its buffers. The node normally drives the data input
// directly, and node_on_data() then reports the polarity. In the linked form made by
// connect_pos_and_neg_buf() the positive buffer keeps its own data source, so the node is reached
// by way of the negative buffer.
CDB_ATOM_NODE* CUT_ATOM_IO::get_pseudo_diff_output_from_obuf(CDB_ATOM_NODE* obuf, bool* is_neg) {
  CUT_IO_ASSERT(NULL != obuf);
  CUT_IO_ASSERT(obuf->is_io_obuf());
  if (in(obuf, k_in_obuf_data) == nullptr) return nullptr;
  if (CDB_ATOM_NODE* node = node_on_data(obuf, is_neg)) return node;
  // The link ports are used between pure dynamic buffers alone, so for other buffers the search
  // ends with the data input.
  if (!obuf->is_pure_dynamic()) return nullptr;
  // The linked form: the negative buffer on this buffer's posbuf_out takes its data from the node.
  const CDB_ATOM_OTERM* posbuf = obuf->get_output_term_by_type(DB_OPORT_POSBUF_OUT, 0);
  if (posbuf == nullptr) return nullptr;
  const CDB_ATOM_NODE* negative = nullptr;
  int count = 0;
  for (auto it = posbuf->begin_iterm_fanout(k_flat); it != posbuf->end_iterm_fanout(); ++it) {
    // Fanouts of the link output count when they enter an output buffer through its link input;
    // other loads on the same output are passed over.
    if (!(*it)->get_my_node()->is_io_obuf() || !serves(*it, DB_IPORT_NEGBUF_IN)) continue;
    negative = (*it)->get_my_node();
    ++count;
  }
  // The link must lead to exactly one negative buffer. With none there is no pair, and with two
  // there is no telling which of them belongs to this buffer, so both cases give null.
  if (count != 1) return nullptr;
  const CDB_ATOM_OTERM* source = source_of(in(negative, k_in_obuf_data));
  if (source == nullptr || !source->get_my_node()->is_pseudo_diff_out()) return nullptr;
  // The buffer that owns the link output is the positive half, so the polarity is known without
  // looking at the node's outputs.
  if (is_neg != nullptr) *is_neg = false;
  return source->get_my_node();
}

// Goes from pad to buffer to node to partner buffer to partner pad. Null has two meanings, told
// apart by node_without_complement: false means that the pad is not on a pseudo-differential node,
// true means that a node was found but no usable partner pad. The caller that converts old-style
// splitters depends on this difference, because it must not build a second node where one exists.
CDB_ATOM_NODE* CUT_ATOM_IO::get_complement_pad_connected_to_pseudo_diff_atom(const CDB_ATOM_NODE* pad_atom, bool* is_neg,
                                                                             bool* node_without_complement) {
  CUT_IO_ASSERT(pad_atom->is_io_pad());
  *is_neg = false;
  *node_without_complement = false;
  bool on_bar = false;
  CDB_ATOM_NODE* obuf = get_output_buffer(pad_atom, &on_bar);
  // A pad on the bar output belongs to a true differential buffer, which is not the arrangement
  // searched for here.
  if (obuf == nullptr || on_bar) return nullptr;
  CUT_IO_ASSERT(obuf->is_io_obuf());
  CDB_ATOM_NODE* node = get_pseudo_diff_output_from_obuf(obuf, is_neg);
  if (node == nullptr) return nullptr;
  const CDB_ATOM_NODE* partner = nullptr;
  // A negative pad whose node has no true output is the linked form: the positive buffer is not
  // driven by the node and has to be found through the link between the buffers.
  if (*is_neg && out(node, k_out_true) == nullptr) {
    const CDB_ATOM_OTERM* bar = out(node, k_out_bar);
    if (bar == nullptr || !bar->has_fanout(k_flat)) {
      *node_without_complement = true;
      return nullptr;
    }
    partner = platform::cut_io::obuf_linked_to_negbuf(node);
  } else {
    // The partner sits on the opposite output. A negative pad looks at the node's true output and
    // a positive pad at its bar output.
    partner = platform::cut_io::first_obuf_on(out(node, *is_neg ? k_out_true : k_out_bar));
  }
  if (partner != nullptr && partner != obuf && partner->is_io_obuf()) {
    CDB_ATOM_NODE* pad = get_pad_from_buffer(partner, true);
    // The partner has to be single-ended, with a pad on its true output and none on its bar
    // output. A partner that drives two pads is already a differential buffer of its own and
    // cannot be half of this pair.
    if (pad != nullptr && get_pad_from_buffer(partner, false) == nullptr) return pad;
  }
  *node_without_complement = true;
  return nullptr;
}

// Returns the buffer of one half of the pair. The negative one hangs on the bar output. The
// positive one hangs on the true output if the node has that terminal, and otherwise is found
// through the buffer link; a true output without a buffer does not lead to a search of the link.
CDB_ATOM_NODE* CUT_ATOM_IO::get_obuf_from_pseudo_diff_atom(CDB_ATOM_NODE* pseudo_diff_out, bool negative) {
  CUT_IO_ASSERT(NULL != pseudo_diff_out);
  CUT_IO_ASSERT(pseudo_diff_out->is_pseudo_diff_out());
  if (negative) return platform::cut_io::first_obuf_on(out(pseudo_diff_out, k_out_bar));
  const CDB_ATOM_OTERM* true_out = out(pseudo_diff_out, k_out_true);
  if (true_out != nullptr) return platform::cut_io::first_obuf_on(true_out);
  return platform::cut_io::obuf_linked_to_negbuf(pseudo_diff_out);
}

// Accepts either a pad or its output buffer, follows the complement id recorded on the pad, and
// returns the buffer driving that complement. Null covers a missing pad, an unrecorded or stale
// id, and an undriven complement alike; the one case that also posts a message is a driver of the
// wrong kind.
CDB_ATOM_NODE* CUT_ATOM_IO::get_output_buffer_from_complement_io(CDB_ATOM_NODE* atom) {
  CUT_IO_ASSERT(atom != NULL);
  const CDB_ATOM_NODE* pad = atom->is_io_obuf() ? platform::cut_io::only_pad_on(atom) : atom;
  if (pad == nullptr || !pad->is_io_pad()) return nullptr;
  int id = -1;
  // The id is checked for being negative before it is cast to unsigned, since -1 would otherwise
  // turn into a very large atom id.
  if (!platform::cut_io::cga()->get_int_data(pad, CGA_INT_COMPLEMENT_IO, &id) || id < 0) return nullptr;
  const CDB_ATOM_NODE* complement = pad->get_parent_netlist()->get_atom_by_id(static_cast<unsigned>(id));
  if (complement == nullptr) return nullptr;
  const CDB_ATOM_OTERM* source = source_of(in(complement, k_in_pad_data));
  if (source == nullptr) return nullptr;
  CDB_ATOM_NODE* complement_obuf_atom = source->get_my_node();
  if (!complement_obuf_atom->is_io_obuf()) {
    // A netlist file may drive the complement pad from another kind of atom.
    cut_post_atom_not_supported(complement, "the pad is driven by \"" + complement_obuf_atom->get_string_hpath() +
                                                "\", which is no output buffer; the pair has no complement output buffer");
    return nullptr;
  }
  return complement_obuf_atom;
}

// Replaces the inversions on both buffers' output enables with one on the node's enable input.
// Inverting the node's input flips both of its enable outputs, and dropping the inversion at each
// buffer flips the level back. If a buffer's enable wire carried 1 and was inverted to 0, the wire
// now carries 0 and is taken as it is.
void CUT_ATOM_IO::move_oe_inverter_to_pseudo_diff_atom(CDB_ATOM_NODE* pseudo_diff_out) {
  if (pseudo_diff_out == nullptr || !pseudo_diff_out->implements(DB_PDIFF_OE_IN)) return;
  CUT_IO_ASSERT(pseudo_diff_out->implements(::DB_OE_OUT));
  CUT_IO_ASSERT(pseudo_diff_out->implements(::DB_OEB_OUT));
  CDB_ATOM_NODE* pos_obuf = get_obuf_from_pseudo_diff_atom(pseudo_diff_out, false);
  CDB_ATOM_NODE* neg_obuf = get_obuf_from_pseudo_diff_atom(pseudo_diff_out, true);
  CDB_ATOM_ITERM* node_oe = pseudo_diff_out->get_input_term_by_type(DB_PDIFF_OE_IN, 0);
  if (pos_obuf == nullptr || neg_obuf == nullptr) return;
  CDB_ATOM_ITERM* pos_oe = pos_obuf->get_input_term_by_type(DB_OUTPUT_ENABLE, 0);
  CDB_ATOM_ITERM* neg_oe = neg_obuf->get_input_term_by_type(DB_OUTPUT_ENABLE, 0);
  if (pos_oe == nullptr || neg_oe == nullptr) return;
  // A tied enable on any of the three terminals leaves everything unchanged, because then the
  // inversions do not all belong to one signal passing through the node.
  if (node_oe->is_constant() || pos_oe->is_constant() || neg_oe->is_constant()) return;
  // The exchange keeps the levels only if both buffers invert and the node does not. With one
  // inverted buffer, an inversion at the node would change the level at the other one.
  if (!pos_oe->is_inverted() || !neg_oe->is_inverted() || node_oe->is_inverted()) return;
  pos_oe->set_inverted(false);
  neg_oe->set_inverted(false);
  node_oe->set_inverted(true);
}

// ---- wiring the parts of a pair ----

namespace {

CDB_ATOM_NETLIST* netlist_of(const CDB_ATOM_NODE* atom) {
  return atom->get_parent_netlist();
}

// Ties `to` as `from` is tied, or gives it `from`'s direct source.
void take_signal(const CDB_ATOM_ITERM* from, CDB_ATOM_ITERM* to, const char* no_source) {
  CDB_ATOM_NETLIST* netlist = netlist_of(to->get_my_node());
  if (from->is_constant()) {
    // The second argument of tie_constant() is the level, true for high. A source tied to ground
    // therefore passes false, and any other tie passes true.
    netlist->tie_constant(to, !from->is_gnd());
    return;
  }
  CDB_ATOM_OTERM* source = from->get_source(CDB_TRAVERSE::RAW);
  CUT_IO_ASSERT_TEXT(source != nullptr, no_source);
  netlist->connect(source, to);
}

// Moves a buffer input onto a node output: disconnected from its source, driven by `oterm`.
void drive_from(CDB_ATOM_OTERM* oterm, CDB_ATOM_ITERM* iterm) {
  CDB_ATOM_NETLIST* netlist = netlist_of(iterm->get_my_node());
  // The input may hold either a source or a tie, so both are removed before the new driver is
  // connected.
  netlist->disconnect(iterm);
  netlist->clear_constant(iterm);
  netlist->connect(oterm, iterm);
}

// Whether the atom's primitive has the port (its port map), or the atom has the term.
bool defines(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  return atom->implements(port) ||
         WYS_INFO::get_input_port_map_value(atom->get_wysiwyg_type(), port, 1) != nullptr;
}
bool defines(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
  return atom->implements(port) ||
         WYS_INFO::get_output_port_map_value(atom->get_wysiwyg_type(), port, 1) != nullptr;
}

// An input in use: present and driven or tied (an open slot counts as no input).
CDB_ATOM_ITERM* used_input(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
  CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, 0);
  // Asking is_connected() with true accepts a tie as well as a driver, so an input tied to a
  // constant counts as in use.
  return iterm != nullptr && iterm->is_connected(true) ? iterm : nullptr;
}

// A buffer input the node takes over: an input not in use is tied by the port's default.
CDB_ATOM_ITERM* ensure_tied(CDB_ATOM_NODE* obuf, DB_INPUT_PORT_TYPE port) {
  // An input already driven or tied is returned untouched. Otherwise the terminal is created if
  // needed and tied to the port's default level, so the buffer behaves as it did with the input
  // left open.
  if (CDB_ATOM_ITERM* iterm = used_input(obuf, port)) return iterm;
  CDB_ATOM_ITERM* iterm = obuf->set_input_term_by_type(port);
  netlist_of(obuf)->tie_constant(iterm, obuf->is_port_default_vcc(port));
  return iterm;
}

// The node's output of the port, made and named after the node with the suffix when missing.
CDB_ATOM_OTERM* node_output(CDB_ATOM_NODE* node, DB_OUTPUT_PORT_TYPE port, const char* suffix) {
  if (CDB_ATOM_OTERM* oterm = node->get_output_term_by_type(port, 0)) return oterm;
  CDB_ATOM_OTERM* oterm = node->set_output_term_by_type(port);
  // If no unique name can be made, the terminal stays without this name but is still returned, so
  // callers always get an output to connect.
  if (HDB_INSTANCE_NAME* name = platform::cut_io::unique_name_beside(node->get_instance_name(), suffix)) {
    platform::cut_io::name_term(oterm, name);
  }
  return oterm;
}

// The node's control input and its two outputs take over a control input of both buffers: a tie
// or a source, with the inversion both share.
void move_control(CDB_ATOM_ITERM* node_in, CDB_ATOM_ITERM* pos_in, CDB_ATOM_ITERM* neg_in,
                  CDB_ATOM_OTERM* pos_out, CDB_ATOM_OTERM* neg_out, const char* no_source,
                  const char* neg_inverted, const char* neg_plain) {
  // The node's input must get its signal before the buffers are rewired below, since drive_from()
  // cuts pos_in off from the very source that take_signal() reads. The positive input alone
  // supplies signal and inversion; the negative one is only compared with it.
  if (pos_in != nullptr) {
    take_signal(pos_in, node_in, no_source);
    if (!pos_in->is_constant()) {
      // Two sources of one control must agree on inversion; a tie the negative buffer got for want
      // of an input of its own carries none to compare.
      if (neg_in != nullptr && !neg_in->is_constant()) {
        if (pos_in->is_inverted()) {
          CUT_IO_ASSERT_TEXT(neg_in->is_inverted(), neg_inverted);
        } else {
          CUT_IO_ASSERT_TEXT(!neg_in->is_inverted(), neg_plain);
        }
      }
      // If both buffers inverted the control, the node now inverts it once and the two inversions
      // are cleared below. Leaving them would invert the signal twice.
      if (pos_in->is_inverted()) node_in->set_inverted(true);
    }
  }
  // A buffer the node now drives takes the node's signal as it is: the node carries the inversion.
  if (pos_out != nullptr && pos_in != nullptr) {
    drive_from(pos_out, pos_in);
    pos_in->set_inverted(false);
  }
  if (neg_out != nullptr && neg_in != nullptr) {
    drive_from(neg_out, neg_in);
    neg_in->set_inverted(false);
  }
}

}  // namespace

// Connects the complement pad to one output of the buffer that already serves pad_atom, so a
// single buffer drives both pins. With to_bar the complement goes on the bar output, otherwise on
// the true output. A pad without an output buffer is left as it is.
void CUT_ATOM_IO::connect_lvds_complement_pin_to_output_buffer(MEM_SEGMENT*, CDB_ATOM_NODE* pad_atom,
                                                               CDB_ATOM_NODE* complement, bool to_bar) {
  CDB_ATOM_NODE* obuf = get_output_buffer(pad_atom);
  if (obuf == nullptr) return;
  CUT_IO_ASSERT(obuf->is_io_obuf());
  const DB_OUTPUT_PORT_TYPE port = to_bar ? DB_BUFFER_OUTBAR : DB_BUFFER_OUT;
  CDB_ATOM_OTERM* oterm = obuf->get_output_term_by_type(port, 0);
  if (oterm == nullptr) {
    HDB_INSTANCE_NAME* base = platform::cut_io::name_of(obuf);
    // The true output takes the buffer's own name. The bar output needs a different one, so the
    // suffix is added and the result made unique. The name is checked before the terminal is
    // created.
    HDB_INSTANCE_NAME* obuf_oterm_name = to_bar ? platform::cut_io::unique_name_beside(base, "(n)") : base;
    CUT_IO_ASSERT(NULL != obuf_oterm_name);
    oterm = obuf->set_output_term_by_type(port);
    platform::cut_io::name_term(oterm, obuf_oterm_name);
  }
  netlist_of(obuf)->connect(oterm, complement->set_input_term_by_type(DB_PAD_OBUF_IN));
}

// The input counterpart: the complement pad becomes the driver of the input buffer's other data
// input, DB_NDATA for the bar side or DB_IBUF_IN for the true side. Signal flow is reversed here,
// so the pad contributes an output terminal.
void CUT_ATOM_IO::connect_lvds_complement_pin_to_input_buffer(MEM_SEGMENT*, CDB_ATOM_NODE* pad_atom,
                                                              CDB_ATOM_NODE* complement, bool to_bar) {
  CDB_ATOM_NODE* ibuf = get_input_buffer(pad_atom);
  if (ibuf == nullptr) return;
  CUT_IO_ASSERT(ibuf->is_io_ibuf());
  CDB_ATOM_ITERM* ibuf_iterm = ibuf->set_input_term_by_type(to_bar ? DB_NDATA : DB_IBUF_IN);
  CUT_IO_ASSERT(NULL != ibuf_iterm);
  netlist_of(ibuf)->connect(complement->set_output_term_by_type(DB_PAD_OUT), ibuf_iterm);
}

// Handles one direction for each call. A bidirectional pin needs its input and its output side
// connected separately.
void CUT_ATOM_IO::connect_lvds_complement_pin_to_io_buffer(MEM_SEGMENT* segment, CDB_ATOM_NODE* pad_atom,
                                                           CDB_ATOM_NODE* complement, bool input,
                                                           bool to_bar) {
  if (input) {
    connect_lvds_complement_pin_to_input_buffer(segment, pad_atom, complement, to_bar);
  } else {
    connect_lvds_complement_pin_to_output_buffer(segment, pad_atom, complement, to_bar);
  }
}

// Makes the link that get_pseudo_diff_output_from_obuf() follows later. In this form the positive
// buffer does not take its data from the node, so without the link nothing would tie it to the
// negative buffer.
void CUT_ATOM_IO::connect_pos_and_neg_buf(CDB_ATOM_NODE* pos_obuf, CDB_ATOM_NODE* neg_obuf) {
  CUT_IO_ASSERT(pos_obuf->is_io_obuf());
  CUT_IO_ASSERT(neg_obuf->is_io_obuf());
  // Only buffers whose primitives have the link ports take it.
  if (!pos_obuf->is_pure_dynamic() || !neg_obuf->is_pure_dynamic()) return;
  CDB_ATOM_OTERM* posbuf_out_term = pos_obuf->get_output_term_by_type(DB_OPORT_POSBUF_OUT, 0);
  // An existing link output is reused with its name; a new one is created and named only if there
  // is none.
  if (posbuf_out_term == nullptr) {
    posbuf_out_term = pos_obuf->set_output_term_by_type(DB_OPORT_POSBUF_OUT);
    HDB_INSTANCE_NAME* name =
        platform::cut_io::unique_name_beside(platform::cut_io::name_of(pos_obuf), "_posbuf_out");
    if (name != nullptr) platform::cut_io::name_term(posbuf_out_term, name);
  }
  CUT_IO_ASSERT(posbuf_out_term);
  CDB_ATOM_ITERM* negbuf_in_term = neg_obuf->set_input_term_by_type(DB_IPORT_NEGBUF_IN);
  CUT_IO_ASSERT(negbuf_in_term);
  netlist_of(pos_obuf)->connect(posbuf_out_term, negbuf_in_term);
}

// Puts the node between the output-enable source and the two buffers: the source of the positive
// buffer's enable moves to the node, and the node's enable outputs then drive the buffers. The
// work is left to move_control(), and this method decides which terminals take part.
void CUT_ATOM_IO::move_oe_connection_from_obuf_to_pseudo_diff_out(CDB_ATOM_NODE* pseudo_diff_out,
                                                                  CDB_ATOM_NODE* pos_obuf,
                                                                  CDB_ATOM_NODE* neg_obuf) {
  CUT_IO_ASSERT(pseudo_diff_out->is_pseudo_diff_out());
  CUT_IO_ASSERT(pos_obuf->is_io_obuf());
  CUT_IO_ASSERT(neg_obuf->is_io_obuf());
  // A node without an enable input cannot carry the control, so both buffers keep the enables they
  // have.
  if (!defines(pseudo_diff_out, DB_PDIFF_OE_IN)) return;
  const bool node_dynamic = pseudo_diff_out->is_pure_dynamic();
  if (!node_dynamic) CUT_IO_ASSERT(defines(pseudo_diff_out, ::DB_OE_OUT));
  CUT_IO_ASSERT(defines(pseudo_diff_out, ::DB_OEB_OUT));
  CDB_ATOM_ITERM* new_oe_iterm = pseudo_diff_out->set_input_term_by_type(DB_PDIFF_OE_IN);
  CUT_IO_ASSERT(NULL != new_oe_iterm);
  // For a pure dynamic node the positive enable output is looked up but not created, and it may be
  // null. It is not used in that case anyway, since the call at the end passes null and leaves the
  // positive buffer on its own enable.
  CDB_ATOM_OTERM* pos_oe_oterm = node_dynamic ? pseudo_diff_out->get_output_term_by_type(DB_OE_OUT, 0)
                                              : node_output(pseudo_diff_out, DB_OE_OUT, "_oe_pos");
  if (!node_dynamic) CUT_IO_ASSERT(NULL != pos_oe_oterm);
  CDB_ATOM_OTERM* neg_oe_oterm = node_output(pseudo_diff_out, DB_OEB_OUT, "_oe_neg");
  CUT_IO_ASSERT(NULL != neg_oe_oterm);
  // Null here means that the enable is open. A pure dynamic buffer stays that way and
  // move_control() skips it, while other buffers get a tie to the port's default below, so that
  // there is a terminal for the node to drive.
  CDB_ATOM_ITERM* pos_obuf_oe = used_input(pos_obuf, DB_OUTPUT_ENABLE);
  CDB_ATOM_ITERM* neg_obuf_oe = used_input(neg_obuf, DB_OUTPUT_ENABLE);
  if (!pos_obuf->is_pure_dynamic()) {
    pos_obuf_oe = ensure_tied(pos_obuf, DB_OUTPUT_ENABLE);
    CUT_IO_ASSERT(pos_obuf_oe->is_connected(true));
  }
  if (!neg_obuf->is_pure_dynamic()) {
    neg_obuf_oe = ensure_tied(neg_obuf, DB_OUTPUT_ENABLE);
    CUT_IO_ASSERT(neg_obuf_oe->is_connected(true));
  }
  move_control(new_oe_iterm, pos_obuf_oe, neg_obuf_oe, node_dynamic ? nullptr : pos_oe_oterm, neg_oe_oterm,
               "NULL != oterm_feeding_oe", "neg_obuf_oe->is_inverted()", "!neg_obuf_oe->is_inverted()");
}

// The same move for the dynamic termination control, with two differences from the output enable:
// nothing happens unless the positive buffer uses the control, and both of the node's outputs are
// created and connected whatever kind the node is.
void CUT_ATOM_IO::move_dtc_connection_from_obuf_to_pseudo_diff_out(CDB_ATOM_NODE* pseudo_diff_out,
                                                                   CDB_ATOM_NODE* pos_obuf,
                                                                   CDB_ATOM_NODE* neg_obuf) {
  CUT_IO_ASSERT(pseudo_diff_out->is_pseudo_diff_out());
  CUT_IO_ASSERT(pos_obuf->is_io_obuf());
  CUT_IO_ASSERT(neg_obuf->is_io_obuf());
  CDB_ATOM_ITERM* pos_obuf_dtc = used_input(pos_obuf, DB_DYNAMIC_TERMINATION_CONTROL_IN);
  if (pos_obuf_dtc == nullptr) {
    cut_debug_printf(2, "No DTC connection to move on %s", pos_obuf->get_string_hpath().c_str());
    return;
  }
  // Tested before any terminal is created, so a node that cannot carry the control leaves the
  // netlist unchanged.
  if (!defines(pseudo_diff_out, DB_DYNAMIC_TERMINATION_CONTROL_IN)) return;
  CUT_IO_ASSERT(defines(pseudo_diff_out, ::DB_OPORT_DTC));
  CUT_IO_ASSERT(defines(pseudo_diff_out, ::DB_OPORT_DTCBAR));
  CDB_ATOM_ITERM* new_dtc_iterm = pseudo_diff_out->set_input_term_by_type(DB_DYNAMIC_TERMINATION_CONTROL_IN);
  CUT_IO_ASSERT(NULL != new_dtc_iterm);
  CDB_ATOM_OTERM* pos_dtc_oterm = node_output(pseudo_diff_out, DB_OPORT_DTC, "_dtc_pos");
  CDB_ATOM_OTERM* neg_dtc_oterm = node_output(pseudo_diff_out, DB_OPORT_DTCBAR, "_dtc_neg");
  CUT_IO_ASSERT(NULL != pos_dtc_oterm);
  CUT_IO_ASSERT(NULL != neg_dtc_oterm);
  // A negative buffer without this control gets a tie first, so that move_control() has a terminal
  // to work on; the tie is removed again when the node's output takes over.
  CDB_ATOM_ITERM* neg_obuf_dtc = ensure_tied(neg_obuf, DB_DYNAMIC_TERMINATION_CONTROL_IN);
  CUT_IO_ASSERT(NULL != neg_obuf_dtc);
  CUT_IO_ASSERT(pos_obuf_dtc->is_connected(true));
  CUT_IO_ASSERT(neg_obuf_dtc->is_connected(true));
  move_control(new_dtc_iterm, pos_obuf_dtc, neg_obuf_dtc, pos_dtc_oterm, neg_dtc_oterm,
               "NULL != oterm_feeding_dtc", "neg_obuf_dtc->is_inverted()", "!neg_obuf_dtc->is_inverted()");
}

// ---- converting pins into pairs ----
//
// Every conversion first decides (names it will take, refusals, the terms of the atoms it edits)
// and only then edits, so that a refusal leaves the netlist and the name tree as they were.

namespace {

// The list of created atoms is optional, so callers that do not need it may pass null.
void append(std::vector<CDB_ATOM_NODE*>* new_atoms, CDB_ATOM_NODE* atom) {
  if (new_atoms != nullptr) new_atoms->push_back(atom);
}

// The data signal of a buffer passes to the node's data input; with `keep`, the buffer keeps its
// own (the linked form), else it loses its inversion.
void pass_data(CDB_ATOM_ITERM* obuf_in, CDB_ATOM_ITERM* node_in, bool keep) {
  // This has to run before the buffer input is driven from the node, because the source and the
  // inversion are read from the buffer input itself.
  CDB_ATOM_NETLIST* netlist = netlist_of(node_in->get_my_node());
  // The node takes the inversion with the signal, of a tie as of a source, so the buffers go on
  // seeing the level they saw.
  if (obuf_in->is_inverted()) {
    node_in->set_inverted(true);
    // The buffer will be driven by the node's output, which already carries the inversion. With a
    // source at 1 and an inverted input the buffer saw 0; now the node turns 1 into 0 and a plain
    // buffer input still sees 0. A second inversion would give 1.
    if (!keep) obuf_in->set_inverted(false);
  }
  if (obuf_in->is_constant()) {
    netlist->tie_constant(node_in, obuf_in->is_vcc());
    return;
  }
  CDB_ATOM_OTERM* oterm_feeding_orig_buf = obuf_in->get_source(CDB_TRAVERSE::RAW);
  CUT_IO_ASSERT(oterm_feeding_orig_buf != NULL);
  netlist->connect(oterm_feeding_orig_buf, node_in);
}

bool skip_netlist_fanout_check() {
  return cfg_is_on("skip_netlist_fanout_check", false).value();
}

// The device's basic-information boolean 149 (false when the device does not define it).
bool device_splits_driven_oe() {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  CUT_IO_ASSERT(NULL != device);
  const DEV_BASIC_INFO* basic_info = device->get_basic_info();
  CUT_IO_ASSERT(NULL != basic_info);
  const auto id = static_cast<DEV_BASIC_INFO_BOOL_DATA_ENUM>(149);
  return basic_info->is_valid_bool_enum(id) && basic_info->get_bool_data(id);
}

}  // namespace

// Refuses a conversion if the data comes from an atom in another netlist, and posts the error
// itself, so callers just return. The test assumes that the pad has an output buffer with a data
// input.
bool CUT_ATOM_IO::pseudo_diff_source_allowed(CDB_ATOM_NODE* pad_atom) {
  CDB_ATOM_NODE* orig_obuf_atom = get_output_buffer(pad_atom);
  CUT_IO_ASSERT(orig_obuf_atom != nullptr && orig_obuf_atom->is_io_obuf());
  const CDB_ATOM_ITERM* orig_obuf_iterm = orig_obuf_atom->get_input_term_by_type(DB_OBUF_IN, 0);
  CUT_IO_ASSERT(orig_obuf_iterm != NULL);
  // The atom that really drives the data, across blackbox boundaries.
  const CDB_ATOM_OTERM* source = cdb_hier_get_source_oterm(orig_obuf_iterm, false);
  // Data without a driving atom, such as an unconnected input, has no netlist boundary to cross
  // and is allowed. The configuration switch turns the whole check off.
  if (skip_netlist_fanout_check() || source == nullptr) return true;
  const CDB_ATOM_NODE* source_atom = source->get_my_node();
  if (source_atom->get_parent_netlist() == orig_obuf_atom->get_parent_netlist()) return true;
  cut_post_and_delete_msg(make_ECUT_CUT_FANOUT_BETWEEN_DIFF_NETLIST(orig_obuf_atom->get_string_hpath(),
                                                                    source_atom->get_string_hpath()),
                          nullptr);
  return false;
}

// Creates the buffer of the second pin from the existing one. The assertions guarantee its data
// input and true output, so callers read both terminals without testing for null. A null name is
// handed on to create_complement_obuf().
CDB_ATOM_NODE* CUT_ATOM_IO::append_complement_obuf(CDB_ATOM_NODE* obuf, MEM_SEGMENT* segment, HDB_INSTANCE_NAME* name,
                                                   std::vector<CDB_ATOM_NODE*>* new_atoms) {
  CDB_ATOM_NODE* new_obuf_atom = create_complement_obuf(obuf, segment, name);
  CUT_IO_ASSERT(NULL != new_obuf_atom);
  append(new_atoms, new_obuf_atom);
  CUT_IO_ASSERT_TEXT(NULL != new_obuf_atom->get_input_term_by_type(DB_OBUF_IN, 0), "NULL != new_obuf_iterm");
  CUT_IO_ASSERT_TEXT(NULL != new_obuf_atom->get_output_term_by_type(DB_BUFFER_OUT, 0), "NULL != new_obuf_oterm");
  return new_obuf_atom;
}

// Creates the node and checks the terminals its callers rely on. With linked set, a missing true
// output is accepted, because the positive buffer then keeps its own data source; the bar output
// is required in both forms.
CDB_ATOM_NODE* CUT_ATOM_IO::append_pseudo_diff_atom(CDB_ATOM_NODE* obuf, MEM_SEGMENT* segment, bool linked,
                                                    std::vector<CDB_ATOM_NODE*>* new_atoms) {
  CDB_ATOM_NODE* new_pseudo_diff_atom = create_new_pseudo_diff_atom(obuf, segment);
  CUT_IO_ASSERT(NULL != new_pseudo_diff_atom);
  append(new_atoms, new_pseudo_diff_atom);
  CUT_IO_ASSERT_TEXT(NULL != new_pseudo_diff_atom->get_input_term_by_type(DB_IBUF_IN, 0),
                     "NULL != new_pseudo_diff_iterm");
  if (!linked) {
    CUT_IO_ASSERT_TEXT(NULL != new_pseudo_diff_atom->get_output_term_by_type(DB_BUFFER_OUT, 0),
                       "NULL != new_pseudo_diff_pos_oterm");
  }
  CUT_IO_ASSERT_TEXT(NULL != new_pseudo_diff_atom->get_output_term_by_type(DB_BUFFER_OUTBAR, 0),
                     "NULL != new_pseudo_diff_neg_oterm");
  return new_pseudo_diff_atom;
}

// Creates the missing half of a pair for one marked pad. A true differential pair shares the
// existing buffer, with the new pad on its other side. A pseudo-differential output gets a second
// buffer and a node in front of both. Null means refused, with the netlist not yet edited. The pad
// must already carry a positive or negative mark.
CDB_ATOM_NODE* CUT_ATOM_IO::create_lvds_complement_atom(MEM_SEGMENT* segment, CDB_ATOM_NODE* lvds_io_atom,
                                                        bool true_diff,
                                                        std::vector<CDB_ATOM_NODE*>* new_atoms) {
  using platform::cut_io::has_input;
  using platform::cut_io::has_output;
  // Pair marks a pad lacks count as unset.
  using platform::cut_io::pad_flag;
  // The new pad takes the opposite polarity, so a negative pad gets a positive complement. A pad
  // with neither mark fails the assertion that follows.
  const bool complement_positive = pad_flag(lvds_io_atom, CGA_BOOL_HSSI_NEG);
  if (!complement_positive)
    CUT_IO_ASSERT_TEXT(pad_flag(lvds_io_atom, CGA_BOOL_HSSI_POS), "is_hssi_pos(lvds_io_atom)");
  const bool is_pad = lvds_io_atom->is_io_pad();
  const bool output = has_output(lvds_io_atom);
  CUT_IO_ASSERT_TEXT(has_input(lvds_io_atom) || output, "Unknown pin direction");
  // The node concerns the output side of a real pad only. Pure inputs and atoms that are not pads
  // take the other branch even if true_diff is false.
  const bool with_node = is_pad && output && !true_diff;
  // Refusals come before the name is made: a refused conversion leaves no name behind.
  if (with_node && !pseudo_diff_source_allowed(lvds_io_atom)) return nullptr;
  HDB_INSTANCE_NAME* name = create_complement_pad_instance_name(lvds_io_atom, complement_positive);
  if (name == nullptr) return nullptr;
  CDB_ATOM_NODE* lvds_complement_io_atom = nullptr;
  if (with_node) {
    lvds_complement_io_atom =
        create_and_connect_pseudo_diff_atom_and_buffer(segment, name, lvds_io_atom, new_atoms);
    if (lvds_complement_io_atom == nullptr) return nullptr;
  } else {
    lvds_complement_io_atom = create_complement_pad(lvds_io_atom, segment, name, complement_positive);
    CUT_IO_ASSERT(NULL != lvds_complement_io_atom);
    append(new_atoms, lvds_complement_io_atom);
    // The new pad goes on the side the original does not use: a positive pad gets its complement
    // on the bar output, a negative pad on the true output.
    if (is_pad && output) {
      connect_lvds_complement_pin_to_output_buffer(segment, lvds_io_atom, lvds_complement_io_atom,
                                                   !complement_positive);
    }
  }
  // Runs after either branch, since a bidirectional pin also needs its complement on the input
  // buffer, whichever way the output side was built.
  if (is_pad && has_input(lvds_io_atom)) {
    connect_lvds_complement_pin_to_input_buffer(segment, lvds_io_atom, lvds_complement_io_atom,
                                                !complement_positive);
  }
  return lvds_complement_io_atom;
}

// Builds the whole negative half for an existing output pad: a pad, a buffer and the node. The
// data then runs from the original source to the node, from the node's bar output to the new
// buffer, and on to the new pad. The original buffer is either driven by the node's true output
// or, in the linked form, keeps its source and is tied to the new buffer by the link.
CDB_ATOM_NODE* CUT_ATOM_IO::create_and_connect_pseudo_diff_atom_and_buffer(
    MEM_SEGMENT* segment, HDB_INSTANCE_NAME* lvds_complement_io_name, CDB_ATOM_NODE* pad_atom,
    std::vector<CDB_ATOM_NODE*>* new_atoms) {
  // Keeps the rule of refusing before editing for this method on its own.
  // create_lvds_complement_atom() arrives here only after the same check passed, so the error is
  // not posted twice.
  if (!pseudo_diff_source_allowed(pad_atom)) return nullptr;
  CDB_ATOM_NODE* orig_obuf_atom = get_output_buffer(pad_atom);
  CDB_ATOM_ITERM* orig_obuf_iterm = orig_obuf_atom->get_input_term_by_type(DB_OBUF_IN, 0);
  // Selects the linked form: for a pure dynamic pad the original buffer keeps its data input, and
  // the node may lack a true output.
  const bool pad_dynamic = pad_atom->is_pure_dynamic();
  HDB_INSTANCE_NAME* new_obuf_inst_name = nullptr;
  if (cfg_is_on("fsac_lvds_mgr_create_old_name", false).value()) {
    const HDB_INSTANCE_NAME* orig_obuf_atom_iname = platform::cut_io::name_of(orig_obuf_atom);
    CUT_IO_ASSERT(orig_obuf_atom_iname != 0);
    cut_debug_printf(2, "orig_obuf_atom %u's name is %s", orig_obuf_atom->get_id(),
                     orig_obuf_atom_iname->get_short_hpath().c_str());
    // The requested name is the original buffer's name with the suffix added directly, so a buffer
    // called tx asks for txobuf under the same parent. With the switch off the name stays null.
    new_obuf_inst_name = HDB_INSTANCE_NAME::create_synthesized_name(
        orig_obuf_atom_iname->get_parent(), orig_obuf_atom_iname->get_name() + "obuf", false, true, nullptr);
    CUT_IO_ASSERT(new_obuf_inst_name != 0);
    new_obuf_inst_name->get_flag().set_flag(HDB_INAME_TOOL_ADDED, true);
  }
  // Nothing below refuses: the pad, its buffer and the node are made and wired.
  CDB_ATOM_NODE* new_comp_pad_atom = create_complement_pad(pad_atom, segment, lvds_complement_io_name, false);
  CUT_IO_ASSERT(NULL != new_comp_pad_atom);
  append(new_atoms, new_comp_pad_atom);
  CDB_ATOM_ITERM* new_pad_iterm = new_comp_pad_atom->get_input_term_by_type(DB_PAD_OBUF_IN, 0);
  CUT_IO_ASSERT(NULL != new_pad_iterm);
  CUT_IO_ASSERT(NULL != new_comp_pad_atom->get_output_term_by_type(DB_PAD_OUT, 0));

  CDB_ATOM_NODE* new_obuf_atom = append_complement_obuf(orig_obuf_atom, segment, new_obuf_inst_name, new_atoms);
  CDB_ATOM_ITERM* new_obuf_iterm = new_obuf_atom->get_input_term_by_type(DB_OBUF_IN, 0);
  CDB_ATOM_OTERM* new_obuf_oterm = new_obuf_atom->get_output_term_by_type(DB_BUFFER_OUT, 0);
  CDB_ATOM_NETLIST* netlist = netlist_of(orig_obuf_atom);
  netlist->connect(new_obuf_oterm, new_pad_iterm);

  CDB_ATOM_NODE* new_pseudo_diff_atom = append_pseudo_diff_atom(orig_obuf_atom, segment, pad_dynamic, new_atoms);
  CDB_ATOM_ITERM* new_pseudo_diff_iterm = new_pseudo_diff_atom->get_input_term_by_type(DB_IBUF_IN, 0);
  CDB_ATOM_OTERM* new_pseudo_diff_pos_oterm = new_pseudo_diff_atom->get_output_term_by_type(DB_BUFFER_OUT, 0);
  CDB_ATOM_OTERM* new_pseudo_diff_neg_oterm = new_pseudo_diff_atom->get_output_term_by_type(DB_BUFFER_OUTBAR, 0);

  // The node's input replaces the buffer's input as the load on the source, so the global-signal
  // settings go with it. They are cleared on the buffer unless it keeps the source, as it does in
  // the linked form.
  new_pseudo_diff_iterm->set_global_type(orig_obuf_iterm->get_global_type());
  new_pseudo_diff_iterm->set_global(orig_obuf_iterm->is_global());
  if (!pad_dynamic) {
    orig_obuf_iterm->set_global_type(0);
    orig_obuf_iterm->set_global(false);
  }
  // The order matters: pass_data() reads the source from the buffer's input, and drive_from() then
  // disconnects that input and puts it on the node's true output.
  pass_data(orig_obuf_iterm, new_pseudo_diff_iterm, pad_dynamic);
  if (!pad_dynamic && new_pseudo_diff_pos_oterm != nullptr)
    drive_from(new_pseudo_diff_pos_oterm, orig_obuf_iterm);
  netlist->connect(new_pseudo_diff_neg_oterm, new_obuf_iterm);
  // The controls move once both buffers and the node exist, because each move rewires an input on
  // all three.
  move_oe_connection_from_obuf_to_pseudo_diff_out(new_pseudo_diff_atom, orig_obuf_atom, new_obuf_atom);
  move_dtc_connection_from_obuf_to_pseudo_diff_out(new_pseudo_diff_atom, orig_obuf_atom, new_obuf_atom);
  if (orig_obuf_atom->is_pure_dynamic()) connect_pos_and_neg_buf(orig_obuf_atom, new_obuf_atom);
  return new_comp_pad_atom;
}

// Completes a pair that has a node and one pad but lacks the other pad: the node's free output
// gets a new buffer and that buffer a new pad. The caller's is_neg must agree with the polarity
// found on the node, and the pad must sit on the true output of its buffer.
CDB_ATOM_NODE* CUT_ATOM_IO::legalize_splitter_missing_complement_pad(MEM_SEGMENT* segment,
                                                                     CDB_ATOM_NODE* pad_atom, bool is_neg,
                                                                     std::vector<CDB_ATOM_NODE*>* new_atoms) {
  bool pad_on_neg_oterm = false;
  CDB_ATOM_NODE* obuf = get_output_buffer(pad_atom, &pad_on_neg_oterm);
  CUT_IO_ASSERT(NULL != obuf);
  CUT_IO_ASSERT(!pad_on_neg_oterm);
  CUT_IO_ASSERT(obuf->is_io_obuf());
  bool is_neg_on_splitter = false;
  CDB_ATOM_NODE* pseudo_diff_atom = get_pseudo_diff_output_from_obuf(obuf, &is_neg_on_splitter);
  CUT_IO_ASSERT(NULL != pseudo_diff_atom);
  const bool is_pad_neg = is_neg;
  CUT_IO_ASSERT(is_neg_on_splitter == is_pad_neg);
  // The free output is the opposite of the pad's own. A negative pad hangs on the bar output, so
  // its complement takes the true output, and the other way round.
  CDB_ATOM_OTERM* comp_oterm =
      pseudo_diff_atom->get_output_term_by_type(is_neg ? DB_BUFFER_OUT : DB_BUFFER_OUTBAR, 0);
  CUT_IO_ASSERT(comp_oterm != NULL);
  // This is the last point where the method can give up; the atoms are created after it.
  HDB_INSTANCE_NAME* name = create_complement_pad_instance_name(pad_atom, is_neg);
  if (name == nullptr) return nullptr;

  CDB_ATOM_NODE* complement_pad_atom = create_complement_pad(pad_atom, segment, name, is_neg);
  CUT_IO_ASSERT(NULL != complement_pad_atom);
  append(new_atoms, complement_pad_atom);
  CDB_ATOM_ITERM* complement_pad_iterm = complement_pad_atom->get_input_term_by_type(DB_PAD_OBUF_IN, 0);
  CUT_IO_ASSERT(NULL != complement_pad_iterm);
  CUT_IO_ASSERT(NULL != complement_pad_atom->get_output_term_by_type(DB_PAD_OUT, 0));
  CDB_ATOM_NODE* comp_obuf = append_complement_obuf(obuf, segment, nullptr, new_atoms);
  CDB_ATOM_ITERM* complement_obuf_iterm = comp_obuf->get_input_term_by_type(DB_OBUF_IN, 0);
  CDB_ATOM_OTERM* complement_obuf_oterm = comp_obuf->get_output_term_by_type(DB_BUFFER_OUT, 0);
  CDB_ATOM_NETLIST* netlist = netlist_of(obuf);
  netlist->connect(complement_obuf_oterm, complement_pad_iterm);
  netlist->connect(comp_oterm, complement_obuf_iterm);
  // For a bidirectional pin the input buffer needs the complement as well: on its bar input if the
  // existing pad is positive, on its true input if it is negative.
  if (platform::cut_io::has_input(pad_atom)) {
    connect_lvds_complement_pin_to_input_buffer(segment, pad_atom, complement_pad_atom, !is_neg);
  }
  return complement_pad_atom;
}

// Turns one buffer driving two pins into two single-ended buffers behind a node. The original
// buffer keeps the positive pin, and a new one takes over what the bar output drove.
void CUT_ATOM_IO::split_diff_output_buff_into_pseudo_diff_output_config(
    MEM_SEGMENT* segment, CDB_ATOM_NODE* orig_obuf_atom, CDB_ATOM_NODE* complement_pad_atom,
    std::vector<CDB_ATOM_NODE*>* new_atoms) {
  (void)complement_pad_atom;
  CUT_IO_ASSERT(orig_obuf_atom->is_io_obuf());
  CDB_ATOM_ITERM* orig_obuf_iterm = orig_obuf_atom->get_input_term_by_type(DB_OBUF_IN, 0);
  CDB_ATOM_OTERM* orig_obuf_neg_oterm = orig_obuf_atom->get_output_term_by_type(DB_BUFFER_OUTBAR, 0);
  // Checked before anything is made.
  CUT_IO_ASSERT(NULL != orig_obuf_iterm);
  CUT_IO_ASSERT(orig_obuf_neg_oterm);
  const bool phase2 = is_device_hv_phase2();

  CDB_ATOM_NODE* new_obuf_atom = append_complement_obuf(orig_obuf_atom, segment, nullptr, new_atoms);
  CDB_ATOM_ITERM* new_obuf_iterm = new_obuf_atom->get_input_term_by_type(DB_OBUF_IN, 0);
  CDB_ATOM_OTERM* new_obuf_oterm = new_obuf_atom->get_output_term_by_type(DB_BUFFER_OUT, 0);
  CDB_ATOM_NETLIST* netlist = netlist_of(orig_obuf_atom);
  // All loads of the bar output move to the new buffer's output in one step, the complement pad
  // among them, so the pad does not have to be looked up or passed in.
  netlist->adopt_fanouts(new_obuf_oterm, orig_obuf_neg_oterm);

  CDB_ATOM_NODE* new_pseudo_diff_atom = append_pseudo_diff_atom(orig_obuf_atom, segment, phase2, new_atoms);
  CDB_ATOM_ITERM* new_pseudo_diff_iterm = new_pseudo_diff_atom->get_input_term_by_type(DB_IBUF_IN, 0);
  CDB_ATOM_OTERM* new_pseudo_diff_pos_oterm = new_pseudo_diff_atom->get_output_term_by_type(DB_BUFFER_OUT, 0);
  CDB_ATOM_OTERM* new_pseudo_diff_neg_oterm = new_pseudo_diff_atom->get_output_term_by_type(DB_BUFFER_OUTBAR, 0);
  // In the linked form the original buffer keeps its data and is linked to the new one below.
  // Otherwise its input moves to the node's true output, which has to wait until pass_data() has
  // read the source.
  pass_data(orig_obuf_iterm, new_pseudo_diff_iterm, phase2);
  if (!phase2) drive_from(new_pseudo_diff_pos_oterm, orig_obuf_iterm);
  netlist->connect(new_pseudo_diff_neg_oterm, new_obuf_iterm);
  if (phase2) connect_pos_and_neg_buf(orig_obuf_atom, new_obuf_atom);
  move_oe_connection_from_obuf_to_pseudo_diff_out(new_pseudo_diff_atom, orig_obuf_atom, new_obuf_atom);
}

// More than a lookup: it may split a differential buffer or convert an old-style splitter on the
// way to the complement pad. The flag legal is written only when a split is refused, so the caller
// must set it to true beforehand, and node_without_complement must likewise be set, since some
// paths do not reach the code that writes it.
CDB_ATOM_NODE* CUT_ATOM_IO::get_complement_pad_atom_for_pseudo_diff_output_if_exists(
    MEM_SEGMENT* segment, const CDB_ATOM_NODE* pad_atom, bool* is_neg, bool* legal,
    bool* node_without_complement, std::vector<CDB_ATOM_NODE*>* new_atoms) {
  CUT_IO_ASSERT(pad_atom->is_io_pad());
  bool on_bar = false;
  CDB_ATOM_NODE* buf = get_output_buffer(pad_atom, &on_bar);
  *is_neg = on_bar;
  if (buf == nullptr) return nullptr;
  CUT_IO_ASSERT(buf->is_io_obuf());
  CDB_ATOM_NODE* other = get_pad_from_buffer(buf, on_bar);
  if (other == nullptr) {
    // A pad alone on the bar output fits neither a node nor an old-style splitter, as both expect
    // the pad on the true output.
    if (on_bar) return nullptr;
    CDB_ATOM_NODE* pad =
        get_complement_pad_connected_to_pseudo_diff_atom(pad_atom, is_neg, node_without_complement);
    // A node that lacks a partner ends the search with null too. Trying the old-style conversion
    // there would put a second node on a buffer that already has one.
    if (pad != nullptr || *node_without_complement) return pad;
    if (platform::cut_io::is_pseudo_diff_output_standard(pad_atom)) {
      return convert_old_style_signal_splitter_into_pseudo_diff_atom(segment, pad_atom, is_neg, new_atoms);
    }
    return nullptr;
  }
  // A true differential output buffer drives both pins.
  const CDB_ATOM_ITERM* oe = buf->get_input_term_by_type(DB_OUTPUT_ENABLE, 0);
  // Only an enable with a real driver counts. An open or tied enable does not stand in the way of
  // the split, while a driven one needs a device that permits it.
  const bool oe_driven = oe != nullptr && oe->is_connected(false);
  if (!oe_driven || device_splits_driven_oe()) {
    split_diff_output_buff_into_pseudo_diff_output_config(segment, buf, other, new_atoms);
    MSG_POST* msg = make_WCUT_CUT_SPLIT_DIFF_BUFFER_INTO_SIGNAL_SPLITTER(platform::cut_io::pin_name(pad_atom),
                                                                         platform::cut_io::pin_name(other));
    CUT_MSGR::add_locations(msg, pad_atom);
    CUT_MSGR::add_locations(msg, other);
    cut_post_and_delete_msg(msg, nullptr);
  } else {
    *legal = false;
    MSG_POST* msg =
        make_ECUT_CUT_PSEUDO_DIFF_OBUF_OE_USED_CANT_SPLIT_DIFF_OBUF(platform::cut_io::pin_name(pad_atom));
    CUT_MSGR::add_locations(msg, pad_atom);
    cut_post_and_delete_msg(msg, nullptr);
  }
  // The complement is returned after a refused split as well, so the caller has to look at legal
  // and not only at the pointer.
  return other;
}

// Recognises a pair drawn as one signal feeding two output buffers, one of them through an
// inverted input, and puts a node in place of that inversion. Null means that no partner was found
// and nothing was changed; otherwise the partner's pad is returned and is_neg tells whether the
// given pad is the inverted half.
CDB_ATOM_NODE* CUT_ATOM_IO::convert_old_style_signal_splitter_into_pseudo_diff_atom(
    MEM_SEGMENT* segment, const CDB_ATOM_NODE* pad_atom, bool* is_neg,
    std::vector<CDB_ATOM_NODE*>* new_atoms) {
  CUT_IO_ASSERT(pad_atom->is_io_pad());
  *is_neg = false;
  bool on_bar = false;
  CDB_ATOM_NODE* obuf = get_output_buffer(pad_atom, &on_bar);
  if (obuf == nullptr || on_bar) return nullptr;
  CUT_IO_ASSERT(obuf->is_io_obuf());
  // A second pad on the bar output means a true differential buffer, which is not converted here.
  if (get_pad_from_buffer(obuf, false) != nullptr) return nullptr;
  CDB_ATOM_ITERM* obuf_iterm = obuf->get_input_term_by_type(DB_OBUF_IN, 0);
  if (obuf_iterm == nullptr) return nullptr;
  const bool inverted = obuf_iterm->is_inverted();
  // A tied or open data input has no source whose other loads could be searched for a partner.
  if (!obuf_iterm->is_connected(false)) return nullptr;
  CDB_ATOM_OTERM* src_oterm = obuf_iterm->get_source(CDB_TRAVERSE::RAW);
  CUT_IO_ASSERT(src_oterm != NULL);

  // The partner: another single-ended buffer on the signal with the other inversion whose pad is
  // free and whose pair with this buffer passes the pair rules.
  CDB_ATOM_NODE* comp_obuf = nullptr;
  CDB_ATOM_ITERM* comp_obuf_iterm = nullptr;
  CDB_ATOM_NODE* complement_pad_atom = nullptr;
  for (auto it = src_oterm->begin_iterm_fanout(CDB_TRAVERSE::RAW); it != src_oterm->end_iterm_fanout();
       ++it) {
    CDB_ATOM_ITERM* fanout = *it;
    CDB_ATOM_NODE* candidate = fanout->get_my_node();
    // The inversion must differ between the two buffers: for a plain buffer only an inverted load
    // qualifies, for an inverted one only a plain load. The load must also enter through the data
    // input, since the same signal may feed another port of an output buffer.
    if (candidate == obuf || !candidate->is_io_obuf() || fanout->is_inverted() == inverted ||
        !serves(fanout, DB_OBUF_IN)) {
      continue;
    }
    CDB_ATOM_NODE* candidate_pad = get_pad_from_buffer(candidate, true);
    // The candidate needs a pad on its true output, none on its bar output, and no pair mark on
    // that pad, so that a pin already belonging to a pair is not taken for this one.
    if (candidate_pad == nullptr || get_pad_from_buffer(candidate, false) != nullptr ||
        platform::cut_io::pad_flag(candidate_pad, CGA_BOOL_HSSI_POS) ||
        platform::cut_io::pad_flag(candidate_pad, CGA_BOOL_HSSI_NEG)) {
      continue;
    }
    // The buffer with the inverted input is the negative half. If the given pad's buffer is
    // inverted, the candidate becomes the positive one.
    CDB_ATOM_NODE* pos = inverted ? candidate : obuf;
    CDB_ATOM_NODE* neg = inverted ? obuf : candidate;
    if (!check_connectivity_for_pseudo_diff_out(nullptr, pos, neg, false)) continue;
    comp_obuf = candidate;
    comp_obuf_iterm = fanout;
    complement_pad_atom = candidate_pad;
    // The first load that passes all tests is taken; later ones are not compared with it.
    break;
  }
  if (comp_obuf == nullptr) return nullptr;
  CUT_IO_ASSERT(complement_pad_atom != NULL);
  CUT_IO_ASSERT(comp_obuf_iterm != NULL);
  CUT_IO_ASSERT(NULL != comp_obuf);
  if (inverted) {
    CUT_IO_ASSERT(!comp_obuf_iterm->is_inverted());
  } else {
    CUT_IO_ASSERT(comp_obuf_iterm->is_inverted());
  }
  *is_neg = inverted;
  CDB_ATOM_NODE* pos_obuf = inverted ? comp_obuf : obuf;
  CDB_ATOM_NODE* neg_obuf = inverted ? obuf : comp_obuf;
  CDB_ATOM_ITERM* pos_iterm = inverted ? comp_obuf_iterm : obuf_iterm;
  CDB_ATOM_ITERM* neg_iterm = inverted ? obuf_iterm : comp_obuf_iterm;
  const bool phase2 = is_device_hv_phase2();

  // Decided: the node takes the signal and drives the buffers.
  CDB_ATOM_NODE* new_pseudo_diff_atom = append_pseudo_diff_atom(obuf, segment, phase2, new_atoms);
  CDB_ATOM_ITERM* new_pseudo_diff_iterm = new_pseudo_diff_atom->get_input_term_by_type(DB_IBUF_IN, 0);
  CDB_ATOM_OTERM* new_pseudo_diff_pos_oterm = new_pseudo_diff_atom->get_output_term_by_type(DB_BUFFER_OUT, 0);
  CDB_ATOM_OTERM* new_pseudo_diff_neg_oterm = new_pseudo_diff_atom->get_output_term_by_type(DB_BUFFER_OUTBAR, 0);
  // The node's bar output now supplies the inversion. With the signal at 1 the negative buffer
  // used to invert it to 0; now the bar output delivers 0 and the buffer takes it unchanged.
  neg_iterm->set_inverted(false);
  CDB_ATOM_NETLIST* netlist = netlist_of(obuf);
  netlist->connect(src_oterm, new_pseudo_diff_iterm);
  // In the linked form the positive buffer stays on the original signal and is tied to the
  // negative one by the link. The negative buffer is driven by the node in both forms.
  if (!phase2) drive_from(new_pseudo_diff_pos_oterm, pos_iterm);
  drive_from(new_pseudo_diff_neg_oterm, neg_iterm);
  if (phase2) connect_pos_and_neg_buf(pos_obuf, neg_obuf);
  move_oe_connection_from_obuf_to_pseudo_diff_out(new_pseudo_diff_atom, pos_obuf, neg_obuf);
  return complement_pad_atom;
}
