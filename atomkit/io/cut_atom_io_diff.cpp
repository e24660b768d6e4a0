// Legality of differential pin pairs: pseudo-differential output nodes with their two single-ended
// buffers (connectivity, output enables, IO standard), true differential buffers, and the polarity
// queries of a pair's pins. Every check reads the netlist only; with `post` its first failed rule
// posts one error with the atoms concerned as locations.
#include "atomkit/io/cut_atom_io_internal.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/dsym_enum_text.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/netlist/cdb_hier_source.h"

namespace {

using platform::cut_io::pin_name;
using platform::cut_io::serves;

constexpr CDB_TRAVERSE k_flat = CDB_TRAVERSE::FLATTEN;

// Port numbers that in() and out() cast to DB_INPUT_PORT_TYPE and DB_OUTPUT_PORT_TYPE. They have
// to stay in step with those enums, as the compiler cannot notice a mismatch through the cast.
enum : int {
  k_in_obuf_data = 9,
  k_in_ibuf_true = 10,
  k_in_ibuf_bar = 11,
  k_in_pad_data = 25,
  k_out_true = 114,
  k_out_bar = 115,
  k_out_pad = 116,
};
// The family trait of buffer-based IO.
constexpr int k_trait_buffer_based_io = 129;
// Descriptor properties of IO standards.
constexpr int k_differential = 29;
// These ids are cast to the descriptor's boolean enum in property(), so they too must follow that
// enum if it is renumbered.
constexpr int k_true_diff_output = 30;
constexpr int k_output_barred = 60;
constexpr int k_input_barred = 61;
constexpr int k_pseudo_diff_barred = 66;

CDB_ATOM_ITERM* in(const CDB_ATOM_NODE* atom, int port) {
  return atom->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(port), 0);
}
CDB_ATOM_OTERM* out(const CDB_ATOM_NODE* atom, int port) {
  return atom->get_output_term_by_type(static_cast<DB_OUTPUT_PORT_TYPE>(port), 0);
}
// A missing term counts as undriven, so the result of a port lookup can be passed in without a
// test.
bool driven(const CDB_ATOM_ITERM* iterm) { return iterm != nullptr && iterm->is_connected(false); }
// Null stands for a missing term, an undriven one, or a connection for which no source is found.
// Callers treat the three alike.
CDB_ATOM_OTERM* source_of(const CDB_ATOM_ITERM* iterm) {
  return driven(iterm) ? iterm->get_source(k_flat) : nullptr;
}

std::string port_text(DB_INPUT_PORT_TYPE port) {
  return dsym_enum_text(port, ENUM_STRING_REP_USER);
}
std::string port_text(DB_OUTPUT_PORT_TYPE port) {
  return dsym_enum_text(port, ENUM_STRING_REP_USER);
}
std::string short_name(const CDB_ATOM_NODE* atom) {
  const HDB_INSTANCE_NAME* iname = atom->get_instance_name();
  return iname != nullptr ? iname->get_short_hpath() : atom->get_string_hpath();
}
std::string standard_text(DEV_IO_STANDARD_ENUM standard) { return dstr_get_user_string(standard); }

const DEV_PAD_INFO* current_pad_info() {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  const DEV_PAD_INFO* pad_info = device != nullptr ? device->get_pad_info() : nullptr;
  // There is no way to judge a standard without a current device and its pad data, so their
  // absence is an assertion failure, not a failed rule.
  CUT_IO_ASSERT(NULL != pad_info);
  return pad_info;
}

// The set properties of a standard's default descriptor (none without a descriptor).
struct STANDARD_PROPS {
  // Everything starts as false, which is also the answer for a standard without a descriptor. Such
  // a standard fails the rules that ask for a differential one, yet does not ask for a complement
  // pin either.
  bool differential = false;
  bool true_diff_output = false;
  bool output_barred = false;
  bool input_barred = false;
  bool pseudo_diff_barred = false;
};
bool property(const DEV_IO_STANDARD_DESC* desc, int id) {
  const auto e = static_cast<DEV_IO_STANDARD_DESC_BOOL_DATA_ENUM>(id);
  // A descriptor may not define every property. One it does not know reads as false, and its value
  // is not fetched.
  return desc->is_valid_bool_enum(e) && desc->get_bool_data(e);
}
STANDARD_PROPS props_of(DEV_IO_STANDARD_ENUM standard) {
  STANDARD_PROPS p;
  // The descriptor is looked up anew on each call, so the answer follows the current device and
  // nothing has to be reset when that changes.
  const DEV_IO_STANDARD_DESC* desc = current_pad_info()->get_default_desc_for_io_standard(standard);
  if (desc == nullptr) return p;
  p.differential = property(desc, k_differential);
  p.true_diff_output = property(desc, k_true_diff_output);
  p.output_barred = property(desc, k_output_barred);
  p.input_barred = property(desc, k_input_barred);
  p.pseudo_diff_barred = property(desc, k_pseudo_diff_barred);
  return p;
}

// Posts msg with the atoms as locations when asked; the message is built only then.
template <class MAKE>
bool fail(bool post, MAKE make, std::initializer_list<const CDB_ATOM_NODE*> locations) {
  // The result is false with or without a message, so a check can end in `return fail(...)`.
  // Without `post` the message maker does not run, which keeps silent queries free of the text
  // building.
  if (!post) return false;
  MSG_POST* msg = make();
  // Locations have to be attached before the next call, which posts the message and deletes it.
  for (const CDB_ATOM_NODE* atom : locations) CUT_MSGR::add_locations(msg, atom);
  cut_post_and_delete_msg(msg, nullptr);
  return false;
}

using platform::cut_io::pad_flag;

}  // namespace

// Walks the fanout in order and takes the first output buffer reached on its data input. A buffer
// reached on another input, such as its output enable, is passed over. A null term gives null, so
// the result of out() can be passed directly.
CDB_ATOM_NODE* platform::cut_io::first_obuf_on(const CDB_ATOM_OTERM* oterm) {
  if (oterm == nullptr) return nullptr;
  for (auto it = oterm->begin_iterm_fanout(k_flat); it != oterm->end_iterm_fanout(); ++it) {
    CDB_ATOM_NODE* atom = (*it)->get_my_node();
    if (atom->is_io_obuf() && serves(*it, k_in_obuf_data)) return atom;
  }
  return nullptr;
}

// Returns the pad when the buffer's true output has exactly one fanout and that is a pad. Two
// pads, no fanout, or one atom of another kind give null. It has no `post` argument: each failure
// is reported.
CDB_ATOM_NODE* platform::cut_io::only_pad_on(const CDB_ATOM_NODE* obuf) {
  const CDB_ATOM_OTERM* buffer_out = out(obuf, k_out_true);
  const CDB_ATOM_ITERM* first = buffer_out != nullptr && buffer_out->has_fanout_exactly(1)
                                    ? buffer_out->get_first_fanout(k_flat)
                                    : nullptr;
  CDB_ATOM_NODE* pad = first != nullptr ? first->get_my_node() : nullptr;
  if (pad != nullptr && pad->is_io_pad()) return pad;
  cut_post_atom_not_supported(obuf, "its output drives " +
                                        std::string(pad == nullptr ? "no single atom" : "\"" + pad->get_string_hpath() + "\"") +
                                        " instead of one pad; it serves no pad of a pair");
  return nullptr;
}

// Finds the positive buffer of a node that has no true output. The path goes from the node's
// inverted output to the buffer it feeds, from there to that buffer's DB_IPORT_NEGBUF_IN input,
// and back to the source of that link.
CDB_ATOM_NODE* platform::cut_io::obuf_linked_to_negbuf(const CDB_ATOM_NODE* node) {
  const CDB_ATOM_OTERM* bar = out(node, k_out_bar);
  if (bar == nullptr || !cdb_is_connected(bar, k_flat)) return nullptr;
  const CDB_ATOM_ITERM* first = bar->get_first_fanout(k_flat);
  if (first == nullptr) return nullptr;
  CDB_ATOM_ITERM* negbuf_in = first->get_my_node()->get_input_term_by_type(DB_IPORT_NEGBUF_IN, 0);
  const CDB_ATOM_OTERM* source = source_of(negbuf_in);
  // A netlist file may link any atom there; only an output buffer is the pair's other buffer.
  return source != nullptr && source->get_my_node()->is_io_obuf() ? source->get_my_node() : nullptr;
}

int platform::cut_io::reserved_type(const CDB_ATOM_NODE* atom) {
  // Stays 0 when the atom has no stored value to write into it.
  int held = 0;
  cga()->get_enum_data(atom, CGA_ENUM_IO_RESERVED_TYPE, &held);
  return held;
}

bool CUT_ATOM_IO::check_legality_for_pseudo_diff_out(CDB_ATOM_NODE* pseudo_diff_out, bool post) const {
  CUT_IO_ASSERT(NULL != pseudo_diff_out);
  CUT_IO_ASSERT(pseudo_diff_out->is_pseudo_diff_out());
  const CDB_ATOM_OTERM* true_out = out(pseudo_diff_out, k_out_true);
  // The link between the buffers is followed only when the node lacks the true output term
  // altogether. A term that exists but reaches no output buffer does not fall back to it and ends
  // in the error below.
  CDB_ATOM_NODE* pos_obuf = true_out != nullptr ? platform::cut_io::first_obuf_on(true_out)
                                                : platform::cut_io::obuf_linked_to_negbuf(pseudo_diff_out);
  if (pos_obuf == nullptr) {
    return fail(post, [&] {
      return make_ECUT_CUT_PSEUDO_DIFF_PORT_IS_NOT_CONNECTED_TO_OBUF(port_text(static_cast<DB_OUTPUT_PORT_TYPE>(k_out_true)),
                                                                     pseudo_diff_out->get_string_hpath());
    }, {pseudo_diff_out});
  }
  // The negative buffer is looked for on the inverted output in both cases.
  CDB_ATOM_NODE* neg_obuf = platform::cut_io::first_obuf_on(out(pseudo_diff_out, k_out_bar));
  if (neg_obuf == nullptr) {
    return fail(post, [&] {
      return make_ECUT_CUT_PSEUDO_DIFF_PORT_IS_NOT_CONNECTED_TO_OBUF(port_text(static_cast<DB_OUTPUT_PORT_TYPE>(k_out_bar)),
                                                                     pseudo_diff_out->get_string_hpath());
    }, {pseudo_diff_out});
  }
  return check_legality_for_pseudo_diff_out(pseudo_diff_out, pos_obuf, neg_obuf, post);
}

bool CUT_ATOM_IO::check_legality_for_pseudo_diff_out(CDB_ATOM_NODE* pseudo_diff_out, CDB_ATOM_NODE* pos_obuf,
                                                     CDB_ATOM_NODE* neg_obuf, bool post) const {
  // Connectivity goes first because it proves that both buffers drive a pad. The standard check
  // below uses the two pads without testing them for null.
  if (!check_connectivity_for_pseudo_diff_out(pseudo_diff_out, pos_obuf, neg_obuf, post)) return false;
  return check_iostd_for_pseudo_diff_out(pseudo_diff_out, get_pad_from_buffer(pos_obuf, true),
                                         get_pad_from_buffer(neg_obuf, true), post);
}

bool CUT_ATOM_IO::check_connectivity_for_pseudo_diff_out(CDB_ATOM_NODE* pseudo_diff_out, CDB_ATOM_NODE* pos_obuf,
                                                         CDB_ATOM_NODE* neg_obuf, bool post) const {
  CUT_IO_ASSERT(NULL != pos_obuf);
  CUT_IO_ASSERT(pos_obuf->is_io_obuf());
  CUT_IO_ASSERT(NULL != neg_obuf);
  CUT_IO_ASSERT(neg_obuf->is_io_obuf());
  CDB_ATOM_NODE* pos_pad = get_pad_from_buffer(pos_obuf, true);
  CDB_ATOM_NODE* neg_pad = get_pad_from_buffer(neg_obuf, true);
  // A buffer read from a netlist file may drive no pad on its true output: the pair has no pin there.
  for (const CDB_ATOM_NODE* obuf : {pos_obuf, neg_obuf}) {
    // The positive buffer is looked at first, so when neither drives a pad, only the positive one
    // is reported.
    if ((obuf == pos_obuf ? pos_pad : neg_pad) != nullptr) continue;
    if (post) {
      cut_post_atom_not_supported(obuf, "it drives no pad on its output; its pseudo-differential pair is not legal");
    }
    return false;
  }
  // The && chain stops at the first failed rule, which keeps it to one message per pair. The order
  // matters as well: the input buffer check asserts that the negative pad has an input whenever
  // the positive one does, and the direction check before it ensures that.
  return check_obuf_for_pseudo_diff_out(pos_obuf, post) && check_obuf_for_pseudo_diff_out(neg_obuf, post) &&
         check_pin_direction_for_pseudo_diff_out(pos_pad, neg_pad, post) &&
         check_ibuf_for_pseudo_diff_out(pos_pad, neg_pad, post) &&
         check_oe_connection_for_pseudo_diff_out(pseudo_diff_out, pos_obuf, neg_obuf, post);
}

bool CUT_ATOM_IO::check_obuf_for_pseudo_diff_out(CDB_ATOM_NODE* obuf, bool post) {
  // A pad on the inverted output means this buffer already drives a pair by itself, so it cannot
  // also be one of the two single-ended buffers of another pair.
  if (get_pad_from_buffer(obuf, false) == nullptr) return true;
  return fail(post, [&] { return make_ECUT_CUT_TRUE_DIFFERENTIAL_OUTPUT_CONNECT_TO_SIGNAL_SPLITTER(pin_name(obuf)); },
              {obuf});
}

bool CUT_ATOM_IO::check_pin_direction_for_pseudo_diff_out(CDB_ATOM_NODE* pos_pad, CDB_ATOM_NODE* neg_pad, bool post) {
  // Only the input direction is compared, because both pads are known to be driven by an output
  // buffer. Two bidirectional pads agree; a bidirectional and an output pad do not.
  if (platform::cut_io::has_input(pos_pad) == platform::cut_io::has_input(neg_pad)) return true;
  return fail(post, [&] {
    return make_ECUT_CUT_PSEUDO_DIFF_PAIR_DO_NOT_HAVE_SAME_PIN_DIRECTION(pin_name(pos_pad), pin_name(neg_pad));
  }, {pos_pad, neg_pad});
}

// When the pads also receive, an input buffer that joins two pads must join the same two as the
// output path. The question is asked from each pad, since either may sit on a buffer shared with a
// third pad.
bool CUT_ATOM_IO::check_ibuf_for_pseudo_diff_out(CDB_ATOM_NODE* pos_pad, CDB_ATOM_NODE* neg_pad, bool post) {
  if (!platform::cut_io::has_input(pos_pad)) return true;
  CUT_IO_ASSERT(platform::cut_io::has_input(neg_pad));
  // Pads read from a netlist file may be marked bidirectional without an input buffer: there is
  // no input path to disagree with the output path.
  const CDB_ATOM_NODE* pos_ibuf = get_input_buffer(pos_pad);
  if (pos_ibuf == nullptr) return true;
  const CDB_ATOM_NODE* other = get_pad_from_buffer(pos_ibuf, false);
  // No pad on the inverted leg means a single-ended input buffer, which makes no claim about a
  // complement and therefore passes.
  if (other != nullptr && other != neg_pad) {
    return fail(post, [&] { return make_ECUT_CUT_DIFFERENT_COMPLEMENT_PINS_FROM_INPUT_AND_OUTPUT_PATH(pin_name(pos_pad)); },
                {pos_pad});
  }
  bool on_bar = false;
  const CDB_ATOM_NODE* neg_ibuf = get_input_buffer(neg_pad, &on_bar);
  // A negative pad on the true leg of its buffer is read as a single-ended input, so there is no
  // pairing to compare.
  if (neg_ibuf == nullptr || !on_bar) return true;
  // The negative pad on the bar leg of a buffer whose true leg has no pad (or another) has another
  // complement on its input path.
  const CDB_ATOM_NODE* complement_pad_via_neg_ibuf = get_pad_from_buffer(neg_ibuf, true);
  if (complement_pad_via_neg_ibuf == pos_pad) return true;
  return fail(post, [&] { return make_ECUT_CUT_DIFFERENT_COMPLEMENT_PINS_FROM_INPUT_AND_OUTPUT_PATH(pin_name(neg_pad)); },
              {neg_pad});
}

bool CUT_ATOM_IO::check_oe_connection_for_pseudo_diff_out(CDB_ATOM_NODE* pseudo_diff_out, CDB_ATOM_NODE* pos_obuf,
                                                          CDB_ATOM_NODE* neg_obuf, bool post) const {
  CDB_ATOM_NODE* pos_pad = get_pad_from_buffer(pos_obuf, true);
  CDB_ATOM_NODE* neg_pad = get_pad_from_buffer(neg_obuf, true);
  // Two ways to enable a pair. If the node has its own enable input, both buffers must take their
  // enables from the node's DB_OE_OUT and DB_OEB_OUT, and a missing enable is looked for at the
  // node. Otherwise each buffer has its own enable, and the groups of the two pads are compared
  // instead.
  if (pseudo_diff_out != nullptr && pseudo_diff_out->implements(DB_PDIFF_OE_IN)) {
    // A node read from a netlist file may lack its output-enable outputs: no buffer's output enable
    // is then driven from them, which the connection rule reports.
    return check_oe_connection_from_pseudo_diff_out_to_obuf(pseudo_diff_out, pos_obuf, DB_OE_OUT, post) &&
           check_oe_connection_from_pseudo_diff_out_to_obuf(pseudo_diff_out, neg_obuf, DB_OEB_OUT, post) &&
           check_oe_polarity_for_pseudo_diff_out(pos_obuf, neg_obuf, post) &&
           check_missing_oe_for_pseudo_diff_bidir(pos_pad, pseudo_diff_out, DB_PDIFF_OE_IN, post);
  }
  const int pos_group = get_output_enable_group_id(pos_pad);
  const int neg_group = get_output_enable_group_id(neg_pad);
  // A group of -1 on either pad is compatible with any other. Groups 3 and 3 pass, and so do 3 and
  // -1, while 3 and 4 fail.
  if (pos_group == -1 || neg_group == -1 || pos_group == neg_group) {
    return check_oe_polarity_for_pseudo_diff_out(pos_obuf, neg_obuf, post) &&
           check_missing_oe_for_pseudo_diff_bidir(pos_pad, pos_obuf, DB_OUTPUT_ENABLE, post) &&
           check_missing_oe_for_pseudo_diff_bidir(neg_pad, neg_obuf, DB_OUTPUT_ENABLE, post);
  }
  return fail(post, [&] {
    return make_ECUT_CUT_PSEUDO_DIFF_PAD_HAVE_DIFFERENT_OE_GROUP(pin_name(pos_pad), pin_name(neg_pad), pos_group,
                                                                 neg_group);
  }, {pos_pad, neg_pad});
}

bool CUT_ATOM_IO::check_oe_connection_from_pseudo_diff_out_to_obuf(CDB_ATOM_NODE* pseudo_diff_out, CDB_ATOM_NODE* obuf,
                                                                   DB_OUTPUT_PORT_TYPE oe_port, bool post) {
  const CDB_ATOM_ITERM* obuf_oe = obuf->get_input_term_by_type(DB_OUTPUT_ENABLE, 0);
  // There are two ways to pass: the buffer's enable comes from this node's `oe_port`, or neither
  // the buffer nor the node has a driven enable. An enable from elsewhere fails, and so does an
  // undriven buffer enable when the node's own is driven.
  if (driven(obuf_oe)) {
    const CDB_ATOM_OTERM* source = obuf_oe->get_source(k_flat);
    if (source != nullptr && source->get_my_node() == pseudo_diff_out && serves(source, oe_port)) return true;
  } else if (!driven(pseudo_diff_out->get_input_term_by_type(DB_PDIFF_OE_IN, 0))) {
    return true;
  }
  return fail(post, [&] {
    return make_ECUT_CUT_OBUF_OE_PORT_IS_NOT_CONNECTED_TO_PSEUDO_DIFF(port_text(DB_OUTPUT_ENABLE), short_name(obuf),
                                                                     port_text(oe_port), short_name(pseudo_diff_out));
  }, {obuf, pseudo_diff_out});
}

bool CUT_ATOM_IO::check_oe_polarity_for_pseudo_diff_out(CDB_ATOM_NODE* pos_obuf, CDB_ATOM_NODE* neg_obuf, bool post) {
  const CDB_ATOM_ITERM* pos_oe = pos_obuf->get_input_term_by_type(DB_OUTPUT_ENABLE, 0);
  const CDB_ATOM_ITERM* neg_oe = neg_obuf->get_input_term_by_type(DB_OUTPUT_ENABLE, 0);
  // With a missing enable term on either side there is nothing to compare. Otherwise both must be
  // inverted or neither, or one pad would drive while the other is off.
  if (pos_oe == nullptr || neg_oe == nullptr || pos_oe->is_inverted() == neg_oe->is_inverted()) return true;
  CDB_ATOM_NODE* pos_pad = get_pad_from_buffer(pos_obuf, true);
  CDB_ATOM_NODE* neg_pad = get_pad_from_buffer(neg_obuf, true);
  CUT_IO_ASSERT(NULL != pos_pad);
  CUT_IO_ASSERT(NULL != neg_pad);
  return fail(post, [&] {
    return make_ECUT_CUT_POSTIVE_NEGATIVE_OE_DO_NOT_HAVE_SAME_INVERSION(pin_name(pos_pad), pin_name(neg_pad));
  }, {pos_pad, neg_pad});
}

bool CUT_ATOM_IO::check_missing_oe_for_pseudo_diff_bidir(CDB_ATOM_NODE* pad, CDB_ATOM_NODE* node,
                                                         DB_INPUT_PORT_TYPE oe_port, bool post) const {
  CUT_IO_ASSERT(pad->is_io_pad());
  // A pad that is not also an input may drive all the time and needs no enable.
  if (!platform::cut_io::has_input(pad)) return true;
  const CDB_ATOM_ITERM* oe = node->get_input_term_by_type(oe_port, 0);
  // A constant also counts as connected here, but one at vcc would keep the output on permanently,
  // so it is treated like a missing enable.
  if (oe != nullptr && oe->is_connected(true) && !oe->is_vcc()) return true;
  // Pads with reserved type 1 are excused unless the switch, off by default, asks for the check on
  // them too.
  if (platform::cut_io::reserved_type(pad) == 1 &&
      !cfg_is_on("pseudo_diff_bidir_oe_check_enable_for_user_reserved_io", false).value()) {
    return true;
  }
  return fail(post, [&] {
    return make_ECUT_CUT_OE_ABSENT_FOR_PSEUDO_DIFF_BIDIR_PIN(pin_name(pad), port_text(oe_port), pin_name(node));
  }, {pad});
}

bool CUT_ATOM_IO::check_iostd_for_pseudo_diff_out(CDB_ATOM_NODE* pseudo_diff_out, CDB_ATOM_NODE* pos_pad,
                                                  CDB_ATOM_NODE* neg_pad, bool post) const {
  const DEV_IO_STANDARD_ENUM pos_std = get_atom_io_std_using_cga(pos_pad);
  const DEV_IO_STANDARD_ENUM neg_std = get_atom_io_std_using_cga(neg_pad);
  if (pos_std != neg_std) {
    return fail(post, [&] {
      return make_ECUT_CUT_DIFFERENT_IOSTD_ON_DIFFERENTIAL_PAIR(pin_name(pos_pad), pin_name(neg_pad),
                                                                standard_text(pos_std), standard_text(neg_std));
    }, {pos_pad, neg_pad});
  }
  // The two standards are equal by now, so the properties of the positive one speak for both pads.
  const STANDARD_PROPS p = props_of(pos_std);
  // The standard must be differential but not a true differential output, and neither barred flag
  // for outputs may be set. A standard without a descriptor fails at the first term.
  if (p.differential && !p.true_diff_output && !p.output_barred && !p.pseudo_diff_barred) return true;
  return fail(post, [&] {
    return make_ECUT_CUT_PSEUDO_DIFF_OUT_WITH_INCOMPATIBLE_IOSTD(pin_name(pos_pad), pin_name(neg_pad),
                                                                 pseudo_diff_out->get_string_hpath(), standard_text(pos_std));
  }, {pos_pad, neg_pad});
}

// Judges a single buffer that may serve two pads. With a pad on both legs, the standards must
// match and suit a differential buffer of that direction. With a pad on the true leg only, the
// rule turns round: the standard must not be one that calls for a complement.
bool CUT_ATOM_IO::check_legality_for_true_diff(CDB_ATOM_NODE* buf, bool post) const {
  CUT_IO_ASSERT(NULL != buf);
  CUT_IO_ASSERT(buf->is_io_obuf() || buf->is_io_ibuf());
  // Called for its assertion alone, so that a missing device shows up before any pad is examined.
  current_pad_info();
  CDB_ATOM_NODE* pos_pad = get_pad_from_buffer(buf, true);
  if (pos_pad == nullptr) {
    // A buffer read from a netlist file may serve no pad on its true leg: no pair to check.
    if (post) cut_post_atom_not_supported(buf, "it serves no pad on its true leg; it is no legal differential buffer");
    return false;
  }
  CDB_ATOM_NODE* neg_pad = get_pad_from_buffer(buf, false);
  const DEV_IO_STANDARD_ENUM s = get_atom_io_std_using_cga(pos_pad);
  const STANDARD_PROPS p = props_of(s);
  if (neg_pad != nullptr) {
    const DEV_IO_STANDARD_ENUM neg_std = get_atom_io_std_using_cga(neg_pad);
    if (neg_std != s) {
      return fail(post, [&] {
        return make_ECUT_CUT_DIFFERENT_IOSTD_ON_DIFFERENTIAL_PAIR(pin_name(pos_pad), pin_name(neg_pad), standard_text(s),
                                                                  standard_text(neg_std));
      }, {pos_pad, neg_pad});
    }
    if (buf->is_io_obuf()) {
      // An output buffer is judged by the true differential output flag and an input buffer,
      // below, by the general differential flag, each with the barred flag of its own direction.
      if (p.true_diff_output && !p.output_barred) return true;
      return fail(post, [&] {
        return make_ECUT_CUT_TRUE_DIFFERENTIAL_OUTPUT_BUFFER_WITH_INCOMPATIBLE_IOSTD(
            pin_name(pos_pad), pin_name(neg_pad), buf->get_string_hpath(), standard_text(s));
      }, {pos_pad, neg_pad});
    }
    if (p.differential && !p.input_barred) return true;
    return fail(post, [&] {
      return make_ECUT_CUT_TRUE_DIFFERENTIAL_INPUT_BUFFER_WITH_INCOMPATIBLE_IOSTD(pin_name(pos_pad), pin_name(neg_pad),
                                                                                 buf->get_string_hpath(), standard_text(s));
    }, {pos_pad, neg_pad});
  }
  // A barred flag counts here as a sign that the standard is differential, so it also demands a
  // complement. For an input buffer with `differential` set and no second pad, this is true and
  // the check fails.
  const bool needs_complement =
      buf->is_io_obuf() ? (p.output_barred || p.true_diff_output) : (p.input_barred || p.differential);
  if (!needs_complement) return true;
  return fail(post, [&] { return make_ECUT_CUT_DIFFERENT_IOSTD_WITH_NO_COMPLEMENT_PIN(pin_name(pos_pad), standard_text(s)); },
              {pos_pad});
}

bool CUT_ATOM_IO::check_oe_to_have_same_inversion(CDB_ATOM_NODE* obuf, CDB_ATOM_NODE* comp_obuf) const {
  CUT_IO_ASSERT(NULL != obuf);
  CUT_IO_ASSERT(obuf->is_io_obuf());
  CUT_IO_ASSERT(NULL != comp_obuf);
  CUT_IO_ASSERT(comp_obuf->is_io_obuf());
  const CDB_ATOM_ITERM* oe = obuf->get_input_term_by_type(DB_OUTPUT_ENABLE, 0);
  const CDB_ATOM_ITERM* comp_oe = comp_obuf->get_input_term_by_type(DB_OUTPUT_ENABLE, 0);
  const CDB_ATOM_OTERM* source = source_of(oe);
  const CDB_ATOM_OTERM* comp_source = source_of(comp_oe);
  // Inversion is compared only when both enables come from the same node. Undriven enables and
  // different drivers give true, so true does not prove that the enables are shared. Nodes are
  // compared, not their output terms.
  if (source == nullptr || comp_source == nullptr || source->get_my_node() != comp_source->get_my_node()) return true;
  return oe->is_inverted() == comp_oe->is_inverted();
}

bool CUT_ATOM_IO::is_differential_pos_pad(CDB_ATOM_NODE* atom) {
  CUT_IO_ASSERT(atom != NULL);
  CUT_IO_ASSERT(atom->is_pin() || atom->is_io_pad());
  // The family decides how polarity is found: from the buffer connected to the pad, or, in the
  // other families, from the ports that the pad's own outputs feed.
  const bool buffer_based =
      DEV_FAMILY_MANAGER().test_trait_of(get_family(), static_cast<DEV_FAMILY_TRAIT_ENUM>(k_trait_buffer_based_io));
  const CDB_ATOM_NODE* buffer = nullptr;
  // A pad read from a file may carry no direction (neither its type nor its bits give one, as the
  // example's pads): it has no buffer to judge by.
  if (buffer_based) {
    if (platform::cut_io::has_output(atom)) {
      const CDB_ATOM_OTERM* source = source_of(in(atom, k_in_pad_data));
      buffer = source != nullptr ? source->get_my_node() : nullptr;
    } else if (platform::cut_io::has_input(atom)) {
      const CDB_ATOM_OTERM* pad_out = out(atom, k_out_pad);
      const CDB_ATOM_ITERM* first = pad_out != nullptr ? pad_out->get_first_fanout(k_flat) : nullptr;
      buffer = first != nullptr ? first->get_my_node() : nullptr;
    }
  }
  // Without a differential standard the pad is no pin of a pair, whatever its marks or connections
  // say.
  if (!platform::cut_io::is_differential_standard_pin(atom)) return false;
  // A pad marked positive, as create_complement_pad can do, is accepted without looking at its
  // connections.
  if (atom->is_io_pad() && pad_flag(atom, CGA_BOOL_HSSI_POS)) return true;
  if (buffer_based) {
    if (buffer == nullptr) return false;
    if (platform::cut_io::has_input(atom)) {
      const CDB_ATOM_ITERM* true_in = in(buffer, k_in_ibuf_true);
      // Both legs must be driven, otherwise the buffer is single-ended. The positive pad is then
      // the one that feeds the true leg; the pad on the inverted leg gets false.
      if (!driven(true_in) || !driven(in(buffer, k_in_ibuf_bar))) return false;
      // Connected through a blackbox whose inside drives nothing, the true input has no source.
      return cdb_hier_get_source_node(true_in) == atom;
    }
    // An output buffer read from a file may have its data input undriven: it drives no pair.
    const CDB_ATOM_NODE* driver = cdb_hier_get_source_node(in(buffer, k_in_obuf_data));
    if (driver == nullptr) {
      platform::cut_io::report_input_driver(buffer, "data", nullptr, "",
                                            "the pad it drives is no positive pin of a pair");
      return false;
    }
    // An output pad belongs to a pair only if its buffer's data comes from a pseudo-differential
    // node.
    if (!driver->is_pseudo_diff_out()) return false;
    const CDB_ATOM_OTERM* node_true = out(driver, k_out_true);
    const CDB_ATOM_ITERM* first = node_true != nullptr ? node_true->get_first_fanout(k_flat) : nullptr;
    // The pad is positive when its buffer is the first fanout of the node's true output. The
    // buffer on the inverted output has the same driver but fails this comparison.
    return first != nullptr && first->get_my_node() == buffer;
  }
  for (const CDB_ATOM_OTERM* oterm : oterms(atom)) {
    if (!cdb_is_connected(oterm, k_flat)) continue;
    for (auto it = oterm->begin_iterm_fanout(k_flat); it != oterm->end_iterm_fanout(); ++it) {
      if ((*it)->is_connected(false) && serves(*it, DB_DQSN)) return true;
    }
  }
  return false;
}

// Accepts either end of the connection, an output buffer or a pad, finds the other one, and then
// decides by the polarity mark on the pad. Null and atoms of other kinds give false.
bool CUT_ATOM_IO::is_pseudo_differential_output_buffer_of_polarity(CDB_ATOM_NODE* atom, bool positive) {
  if (atom == nullptr) return false;
  const CDB_ATOM_NODE* buffer = nullptr;
  const CDB_ATOM_NODE* pad = nullptr;
  if (atom->is_io_obuf()) {
    buffer = atom;
    // This lookup reports a buffer that does not drive exactly one pad, so even this query can
    // post a message.
    pad = platform::cut_io::only_pad_on(atom);
  } else if (atom->is_io_pad()) {
    pad = atom;
    const CDB_ATOM_OTERM* source = source_of(in(atom, k_in_pad_data));
    // A netlist file may drive the pad from another kind of atom: then no buffer is on either side.
    if (source != nullptr && serves(source, k_out_true) && source->get_my_node()->is_io_obuf()) {
      buffer = source->get_my_node();
    }
  }
  if (buffer == nullptr || pad == nullptr) return false;
  // For the negative side the mark is enough; the inverted output is looked at for the positive
  // side only.
  if (!positive) return pad_flag(pad, CGA_BOOL_HSSI_NEG);
  const CDB_ATOM_OTERM* bar = out(buffer, k_out_bar);
  // A buffer whose inverted output drives something serves two pins by itself and is not the
  // positive half of a pair of buffers. A buffer without that term passes as well.
  return pad_flag(pad, CGA_BOOL_HSSI_POS) && (bar == nullptr || !bar->has_fanout(k_flat));
}

// Looser than check_iostd_for_pseudo_diff_out, because the barred flags are not considered: a
// standard with `differential` and `output_barred` set is accepted here but fails there.
bool platform::cut_io::is_pseudo_diff_output_standard(const CDB_ATOM_NODE* pad) {
  const STANDARD_PROPS p = props_of(CUT_ATOM_IO::get_atom_io_std_using_cga(pad));
  return p.differential && !p.true_diff_output;
}
