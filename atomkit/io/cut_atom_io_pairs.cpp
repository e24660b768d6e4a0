// The parts of a differential pin pair: marking a pair, a pin's complement through a true
// differential buffer or a pseudo-differential node, a node's buffers and the node driving a
// buffer, the output buffer of a recorded complement, and moving an output-enable inversion onto
// the node.
#include "atomkit/io/cut_atom_io_internal.h"
#include "cut_cga_util.h"

namespace {

using platform::cut_io::serves;
constexpr CDB_TRAVERSE k_flat = CDB_TRAVERSE::FLATTEN;

enum : int {
  k_in_obuf_data = 9,
  k_in_pad_data = 25,
  k_out_true = 114,
  k_out_bar = 115,
};

CDB_ATOM_ITERM* in(const CDB_ATOM_NODE* atom, int port) {
  return atom->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(port), 0);
}
CDB_ATOM_OTERM* out(const CDB_ATOM_NODE* atom, int port) {
  return atom->get_output_term_by_type(static_cast<DB_OUTPUT_PORT_TYPE>(port), 0);
}
const CDB_ATOM_OTERM* source_of(const CDB_ATOM_ITERM* iterm) {
  return iterm != nullptr && iterm->is_connected(false) ? iterm->get_source(k_flat) : nullptr;
}

// The node driving the buffer's data input, and on which output; null when none.
CDB_ATOM_NODE* node_on_data(const CDB_ATOM_NODE* obuf, bool* is_neg) {
  const CDB_ATOM_OTERM* source = source_of(in(obuf, k_in_obuf_data));
  if (source == nullptr || !source->get_my_node()->is_pseudo_diff_out()) return nullptr;
  const bool bar = serves(source, k_out_bar);
  CUT_IO_ASSERT_TEXT(bar || serves(source, k_out_true), "unexpected connection between signal splitter and output buffer");
  if (is_neg != nullptr) *is_neg = bar;
  return source->get_my_node();
}

}  // namespace

void CUT_ATOM_IO::define_differential_pair(CDB_ATOM_NODE* pos_io_atom, CDB_ATOM_NODE* neg_io_atom) {
  CUT_IO_ASSERT(NULL != pos_io_atom);
  CUT_IO_ASSERT(NULL != neg_io_atom);
  set_hssi_pos(pos_io_atom, true);
  set_hssi_neg(neg_io_atom, true);
  set_complement_io(neg_io_atom, pos_io_atom);
  set_complement_io(pos_io_atom, neg_io_atom);
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_complement_pad_atom_if_exists(const CDB_ATOM_NODE* pad_atom, bool* on_bar) {
  CUT_IO_ASSERT(pad_atom->is_io_pad());
  bool bar = false;
  if (cut_cga_get_bool_data(pad_atom, CGA_BOOL_COMPLEMENT_PAD_FROM_INPUT, false)) {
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

CDB_ATOM_NODE* CUT_ATOM_IO::get_pseudo_diff_output_from_obuf(CDB_ATOM_NODE* obuf, bool* is_neg) {
  CUT_IO_ASSERT(NULL != obuf);
  CUT_IO_ASSERT(obuf->is_io_obuf());
  if (in(obuf, k_in_obuf_data) == nullptr) return nullptr;
  if (CDB_ATOM_NODE* node = node_on_data(obuf, is_neg)) return node;
  if (!obuf->is_pure_dynamic()) return nullptr;
  // The linked form: the negative buffer on this buffer's posbuf_out takes its data from the node.
  const CDB_ATOM_OTERM* posbuf = obuf->get_output_term_by_type(DB_OPORT_POSBUF_OUT, 0);
  if (posbuf == nullptr) return nullptr;
  const CDB_ATOM_NODE* negative = nullptr;
  int count = 0;
  for (auto it = posbuf->begin_iterm_fanout(k_flat); it != posbuf->end_iterm_fanout(); ++it) {
    if (!(*it)->get_my_node()->is_io_obuf() || !serves(*it, DB_IPORT_NEGBUF_IN)) continue;
    negative = (*it)->get_my_node();
    ++count;
  }
  if (count != 1) return nullptr;
  const CDB_ATOM_OTERM* source = source_of(in(negative, k_in_obuf_data));
  if (source == nullptr || !source->get_my_node()->is_pseudo_diff_out()) return nullptr;
  if (is_neg != nullptr) *is_neg = false;
  return source->get_my_node();
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_complement_pad_connected_to_pseudo_diff_atom(const CDB_ATOM_NODE* pad_atom, bool* is_neg,
                                                                             bool* node_without_complement) {
  CUT_IO_ASSERT(pad_atom->is_io_pad());
  *is_neg = false;
  *node_without_complement = false;
  bool on_bar = false;
  CDB_ATOM_NODE* obuf = get_output_buffer(pad_atom, &on_bar);
  if (obuf == nullptr || on_bar) return nullptr;
  CUT_IO_ASSERT(obuf->is_io_obuf());
  CDB_ATOM_NODE* node = get_pseudo_diff_output_from_obuf(obuf, is_neg);
  if (node == nullptr) return nullptr;
  const CDB_ATOM_NODE* partner = nullptr;
  if (*is_neg && out(node, k_out_true) == nullptr) {
    const CDB_ATOM_OTERM* bar = out(node, k_out_bar);
    if (bar == nullptr || !bar->has_fanout(k_flat)) {
      *node_without_complement = true;
      return nullptr;
    }
    partner = platform::cut_io::obuf_linked_to_negbuf(node);
  } else {
    partner = platform::cut_io::first_obuf_on(out(node, *is_neg ? k_out_true : k_out_bar));
  }
  if (partner != nullptr && partner != obuf && partner->is_io_obuf()) {
    CDB_ATOM_NODE* pad = get_pad_from_buffer(partner, true);
    if (pad != nullptr && get_pad_from_buffer(partner, false) == nullptr) return pad;
  }
  *node_without_complement = true;
  return nullptr;
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_obuf_from_pseudo_diff_atom(CDB_ATOM_NODE* pseudo_diff_out, bool negative) {
  CUT_IO_ASSERT(NULL != pseudo_diff_out);
  CUT_IO_ASSERT(pseudo_diff_out->is_pseudo_diff_out());
  if (negative) return platform::cut_io::first_obuf_on(out(pseudo_diff_out, k_out_bar));
  const CDB_ATOM_OTERM* true_out = out(pseudo_diff_out, k_out_true);
  if (true_out != nullptr) return platform::cut_io::first_obuf_on(true_out);
  return platform::cut_io::obuf_linked_to_negbuf(pseudo_diff_out);
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_output_buffer_from_complement_io(CDB_ATOM_NODE* atom) {
  CUT_IO_ASSERT(atom != NULL);
  const CDB_ATOM_NODE* pad = atom;
  if (atom->is_io_obuf()) {
    const CDB_ATOM_OTERM* buffer_out_oterm = out(atom, k_out_true);
    CUT_IO_ASSERT(buffer_out_oterm != NULL);
    CUT_IO_ASSERT(buffer_out_oterm->has_fanout_exactly(1));
    pad = buffer_out_oterm->get_first_fanout(k_flat)->get_my_node();
  }
  if (!pad->is_io_pad()) return nullptr;
  int id = -1;
  if (!platform::cut_io::cga()->get_int_data(pad, CGA_INT_COMPLEMENT_IO, &id) || id < 0) return nullptr;
  const CDB_ATOM_NODE* complement = pad->get_parent_netlist()->get_atom_by_id(static_cast<unsigned>(id));
  if (complement == nullptr) return nullptr;
  const CDB_ATOM_OTERM* source = source_of(in(complement, k_in_pad_data));
  if (source == nullptr) return nullptr;
  CDB_ATOM_NODE* complement_obuf_atom = source->get_my_node();
  CUT_IO_ASSERT(complement_obuf_atom->is_io_obuf());
  return complement_obuf_atom;
}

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
  if (node_oe->is_constant() || pos_oe->is_constant() || neg_oe->is_constant()) return;
  if (!pos_oe->is_inverted() || !neg_oe->is_inverted() || node_oe->is_inverted()) return;
  pos_oe->set_inverted(false);
  neg_oe->set_inverted(false);
  node_oe->set_inverted(true);
}
