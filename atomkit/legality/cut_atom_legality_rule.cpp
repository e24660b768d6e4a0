// The legality rule framework: the processing protocol of the rule base, the input-port, output-port,
// atom-level, parameter, placement-hierarchy and composite rules, and their messages.
#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "atomkit/legality/cut_atom_legality_impl.h"
#include "atomkit/legality/cut_atom_legality_rule_util.h"
#include "cut_atom_legality_rule_sys.h"
#include "cut_atom_util.h"
#include "cut_debug.h"
#include "cut_msg_factories.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/cdb_atom_definitions.h"
#include "platform/catalog/cga_data_ids.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/symbols/ktl_enum.h"

// Judges a netlist atom against configured connection and placement rules, and reports a failed
// rule as one message with details below it. process() drives this: it runs the derived rule's
// evaluate() and, if that returns false and no override message was set, construct_msg().
// evaluate() gives a bare yes or no and stores nothing, so construct_msg() walks the same port
// bits again to find what to name; the two walks must be changed together. Rules are configured
// before process(), and a rule that requires processing must be processed before it is destroyed.
// Input rules reach their drivers through the shared get_source().
#define CUT_ASSERT(cond) KORVAN_ASSERT_MODULE(cond, "CUT")
#define CUT_ASSERT_TEXT(cond, text) KORVAN_ASSERT_MODULE_TEXT(cond, "CUT", text)

using namespace platform::cut_rule;

// ===================================================================================================
// Rule base

CUT_ATOM_LEGALITY_RULE::~CUT_ATOM_LEGALITY_RULE() noexcept(false) {
  // While an error unwinds the stack (a constructor's check, say) the rule was never meant to be
  // processed; reporting then would hide the first error.
  if (m_processing_required && m_atom_processed == nullptr && std::uncaught_exceptions() == 0) {
    // Free what we own before the report: a test handler may throw out of here.
    delete m_msg;
    // The messages are freed and the owners emptied together: if the report returns, the deletes
    // below see a null pointer and an empty list and do not free the same messages twice.
    for (MSG_POST* sub : m_sub_msgs_for_display) delete sub;
    m_msg = nullptr;
    m_sub_msgs_for_display.clear();
    MSG_INTERNAL_ERROR::report("Unprocessed rule violation", "CUT", "cut_atom_legality_rule", __LINE__);
  }
  // Sub-messages still listed here were not handed over to m_msg, for instance because the atom
  // passed or its message type was disabled.
  delete m_msg;
  for (MSG_POST* sub : m_sub_msgs_for_display) delete sub;
}

// A setting changed after processing would have no effect, since process() judges the atom once
// and returns early on a repeat call.
void CUT_ATOM_LEGALITY_RULE::require_unprocessed() const { CUT_ASSERT_TEXT(!is_processed(), "!is_processed()"); }

// A child rule is evaluated by another rule and refused by process(), so the destructor must not
// demand that it was processed.
void CUT_ATOM_LEGALITY_RULE::set_is_child() {
  m_is_child = true;
  m_processing_required = false;
}

// Suppresses the posting of one message type, or of every type with MSG_TYPE_ANY. The verdict does
// not change: process() still marks the atom illegal for an error that is not posted.
void CUT_ATOM_LEGALITY_RULE::disable_msg_posting(MSG_POST_TYPE type) {
  CUT_ASSERT_TEXT(!is_processed(), "Cannot call 'disable_auto_post_messages()' after an atom has been processed");
  if (type == MSG_TYPE_ANY) {
    // Setting all bits at once makes the test in process() succeed for whatever type the message
    // turns out to have.
    m_disabled_msg_types.set();
  } else if (type >= 0 && type < 6) {
    // The enum value is used as the bit position; values outside 0 to 5 are ignored without an
    // error.
    m_disabled_msg_types.set(static_cast<size_t>(type));
  }
}

// Takes ownership of msg, which the destructor deletes. A non-null m_msg makes process() skip
// construct_msg(), and the type of the override then decides whether the failure counts as an
// error.
void CUT_ATOM_LEGALITY_RULE::set_override_msg(MSG_POST* msg) {
  CUT_ASSERT_TEXT(msg != 0, "msg != 0");
  CUT_ASSERT_TEXT(m_msg == nullptr, "Cannot call 'set_override_msg()' multiple times");
  CUT_ASSERT_TEXT(!is_processed(), "Cannot call 'set_override_msg()' after an atom has been processed");
  m_msg = msg;
}

// Takes ownership of msg. It hangs below the main message if that is posted; otherwise it stays in
// the list until the destructor frees it.
void CUT_ATOM_LEGALITY_RULE::add_sub_msg_for_display_if_necessary(MSG_POST* msg) {
  CUT_ASSERT_TEXT(msg != 0, "msg");
  m_sub_msgs_for_display.push_back(msg);
}

void CUT_ATOM_LEGALITY_RULE::process(CUT_ATOM_LEGALITY* legality, CDB_ATOM_NODE* atom) {
  CUT_ASSERT_TEXT(legality != 0, "legality_impl != 0");
  process(legality->get_impl(), atom);
}

// Runs the whole protocol for one atom: evaluate, build the message on failure, post it unless its
// type is disabled, then record the verdict in legality_impl. One rule object serves one atom,
// because its message and processed state cannot be reset.
void CUT_ATOM_LEGALITY_RULE::process(CUT_ATOM_LEGALITY_IMPL* legality_impl, CDB_ATOM_NODE* atom) {
  CUT_ASSERT_TEXT(legality_impl != 0, "legality_impl != 0");
  CUT_ASSERT_TEXT(atom != 0, "atom != 0");
  CUT_ASSERT_TEXT(m_atom_processed == nullptr || m_atom_processed == atom,
                  "A rule cannot be processed multiple times with different atoms");
  CUT_ASSERT_TEXT(!m_is_child, "Child rules cannot be processed, only evaluated");
  // A repeat call with the same atom is a no-op, so its message is not posted twice.
  if (m_atom_processed == atom) return;
  // Silences errors alone; a rule that builds a warning still posts it.
  if (legality_impl->is_dont_post_error_messages()) m_disabled_msg_types.set(MSG_TYPE_ERROR);
  // Set before evaluate(), so a rule whose evaluation throws already counts as processed and its
  // destructor does not report it a second time.
  m_atom_processed = atom;
  if (evaluate(atom)) return;
  if (m_msg == nullptr) {
    m_msg = construct_msg(legality_impl, atom);
    CUT_ASSERT_TEXT(m_msg != 0, "'construct_msg()' must construct a valid message");
  }
  const MSG_POST_TYPE type = m_msg->get_type();
  // Sub-messages are attached just before posting. Clearing the list hands them over to m_msg, so
  // the destructor does not delete them separately.
  if (!m_disabled_msg_types.test(static_cast<size_t>(type))) {
    for (MSG_POST* sub : m_sub_msgs_for_display) m_msg->add_msg(sub);
    m_sub_msgs_for_display.clear();
    m_msg->post();
  }
  // Stands outside the posting branch on purpose: a suppressed error still makes the atom illegal,
  // while a failed rule with a warning leaves m_legal as it was.
  if (type == MSG_TYPE_ERROR) legality_impl->m_legal = false;
}

// ===================================================================================================
// Port rules

template <typename PORT>
CUT_LITERAL_INDEX_RANGE CUT_ATOM_PORT_LEGALITY_RULE<PORT>::get_port_range_to_process(
    const CDB_ATOM_NODE* atom) const {
  // Reduces the selected bits to their span, using the same rule_port_bits() call as the
  // evaluation loops, so the range agrees with the bits that are judged.
  return rule_port_bits(atom, m_port_type, m_literal_index_range).span();
}
// The member's body is in this source file, so other translation units can link against it only
// for the port types instantiated here.
template class CUT_ATOM_PORT_LEGALITY_RULE<DB_INPUT_PORT_TYPE>;
template class CUT_ATOM_PORT_LEGALITY_RULE<DB_OUTPUT_PORT_TYPE>;

// Input-port rules

CUT_ATOM_IPORT_LEGALITY_RULE::CUT_ATOM_IPORT_LEGALITY_RULE(DB_INPUT_PORT_TYPE port_type)
    : CUT_ATOM_PORT_LEGALITY_RULE(port_type),
      m_req_src_atom_type(no_basic_type()),
      m_req_src_port_type(no_output_port()) {
  // The maximum enum value stands for no port; the required source types above start at the same
  // kind of marker, which switches their checks off.
  CUT_ASSERT_TEXT(port_type != no_input_port(), "port_type != dsym_get_max_enum<DB_INPUT_PORT_TYPE>()");
}

void CUT_ATOM_IPORT_LEGALITY_RULE::set_required_src_atom_type(CDB_ATOM_BASIC_TYPE type) {
  set_unprocessed(m_req_src_atom_type, type);
}
// The source atom type must be set first, because add_sub_msgs() names the expected port through
// the primitive derived from that type.
void CUT_ATOM_IPORT_LEGALITY_RULE::set_required_src_port_type(DB_OUTPUT_PORT_TYPE type) {
  require_unprocessed();
  CUT_ASSERT_TEXT(m_req_src_atom_type != no_basic_type(),
                  "m_req_src_atom_type != dsym_get_max_cdb_atom_basic_type()");
  m_req_src_port_type = type;
}
void CUT_ATOM_IPORT_LEGALITY_RULE::set_compute_src_flags(unsigned flags) {
  set_unprocessed(m_compute_src_flags, flags);
}

// Finds the output that drives a connected input. With COMPUTE_SRC_LOOK_THROUGH it walks back
// through pass-through atoms: if B drives pass-through P, and P drives the input, the result is
// B's output instead of P's. The result is null when nothing drives the input or the data input of
// the last atom crossed.
CDB_ATOM_OTERM* CUT_ATOM_IPORT_LEGALITY_RULE::get_source(const CDB_ATOM_ITERM* iterm) const {
  CUT_ASSERT_TEXT(iterm != 0, "iterm != 0");
  CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::FLATTEN);
  if ((m_compute_src_flags & COMPUTE_SRC_LOOK_THROUGH) == 0) return source;
  std::vector<const CDB_ATOM_NODE*> crossed;
  while (source != nullptr && source->get_my_node() != nullptr && is_pass_through(source->get_my_node())) {
    const CDB_ATOM_NODE* through = source->get_my_node();
    // A ring of pass-through atoms has no real source: the walk stops at the atom it meets again.
    if (std::find(crossed.begin(), crossed.end(), through) != crossed.end()) return source;
    // Recorded before moving on, so a ring P1, P2, P1 ends on the second visit to P1 instead of
    // looping forever.
    crossed.push_back(through);
    // A pass-through atom repeats only its data input on its data output; reached through another
    // output, it is the source.
    if (source->get_port_type() != DB_DATA_OUT) return source;
    const CDB_ATOM_ITERM* in = through->get_input_term_by_type(DB_DATA_IN, 0);
    // With no driven data input there is nothing further back to find, so the pass-through atom
    // itself counts as the source.
    if (in == nullptr || !in->is_connected(false) || in->is_constant()) return source;
    source = in->get_source(CDB_TRAVERSE::FLATTEN);
  }
  return source;
}

// Returns false at the first selected bit that breaks a configured condition. Bits fall into three
// groups: unconnected, tied to a constant, and driven by an atom. The first two are decided by
// their flag alone, so the source checks below concern driven bits. With no bits to visit the rule
// holds.
bool CUT_ATOM_IPORT_LEGALITY_RULE::evaluate(CDB_ATOM_NODE* atom) const {
  const PORT_BITS bits = rule_port_bits(atom, m_port_type, m_literal_index_range);
  const CDB_ATOM_NODE* first_src = nullptr;
  for (const unsigned i : bits) {
    const CDB_ATOM_ITERM* term = atom->get_input_term_by_type(m_port_type, static_cast<unsigned short>(i));
    // A bit connected to a blackbox boundary that nothing drives beyond has no source: unconnected.
    const CDB_ATOM_OTERM* src = is_connected_bit(term) && !is_constant_tie(term) ? get_source(term) : nullptr;
    if (!is_connected_bit(term) || (!is_constant_tie(term) && src == nullptr)) {
      if (m_flags & IPORT_MUST_BE_CONNECTED) return false;
      continue;
    }
    if (is_constant_tie(term)) {
      // Without this flag a constant tie passes, even where a certain source type is required.
      if (m_flags & IPORT_MUST_NOT_BE_CONSTANT) return false;
      continue;
    }
    const CDB_ATOM_NODE* src_atom = src->get_my_node();
    CUT_ASSERT_TEXT(src_atom != 0, "src_atom != 0");
    // Leaves before first_src is set, so a skipped atom can neither fail the rule nor become the
    // atom the other bits are compared with.
    if (is_skipped_atom(src_atom)) continue;
    if (first_src == nullptr) first_src = src_atom;
    if (m_flags & IPORT_MUST_NOT_BE_DRIVEN) return false;
    if (m_req_src_atom_type != no_basic_type() && src_atom->get_basic_type() != m_req_src_atom_type) return false;
    if (m_req_src_port_type != no_output_port() && src->get_port_type() != m_req_src_port_type) return false;
    // When a source port is required, bit i must come from literal index i of that port: input bit
    // 3 fed by output bit 2 fails unless IPORT_ANY_SOURCE_INDEX is set.
    if ((m_flags & IPORT_ANY_SOURCE_INDEX) == 0 && m_req_src_port_type != no_output_port() &&
        src->get_literal_index() != i) {
      return false;
    }
    // When a source type is required, the driven bits must share one atom: bits 0 and 1 from A and
    // bit 2 from B fail at bit 2, unless IPORT_ALLOW_DIFFERENT_SOURCES is set.
    if ((m_flags & IPORT_ALLOW_DIFFERENT_SOURCES) == 0 && m_req_src_atom_type != no_basic_type() &&
        src_atom != first_src) {
      return false;
    }
  }
  return true;
}

// Repeats the walk of evaluate() without stopping at the first violation, and adds at most one
// sub-message per bit. The conditions and their order must match evaluate(); otherwise a failed
// rule could yield a message with no explanation below it.
void CUT_ATOM_IPORT_LEGALITY_RULE::add_sub_msgs(CUT_ATOM_LEGALITY_IMPL* legality_impl, CDB_ATOM_NODE* atom,
                                                MSG_POST* msg) const {
  CUT_ASSERT_TEXT(msg != 0, "msg != 0");
  const DEV_FAMILY_ENUM family = family_of(legality_impl);
  const CVE_DODIWYG_TYPE wys = atom->get_wysiwyg_type();
  const CVE_DODIWYG_TYPE req_wys = wys_type_of_kind(m_req_src_atom_type);
  const std::string req_primitive = m_req_src_atom_type != no_basic_type() ? primitive_name(req_wys, family) : "";
  const PORT_BITS bits = rule_port_bits(atom, m_port_type, m_literal_index_range);
  const CDB_ATOM_NODE* first_src = nullptr;
  std::string first_bit;
  for (const unsigned i : bits) {
    const auto index = static_cast<unsigned short>(i);
    const std::string bit = port_name(wys, m_port_type, index);
    const CDB_ATOM_ITERM* term = atom->get_input_term_by_type(m_port_type, index);
    const CDB_ATOM_OTERM* src = is_connected_bit(term) && !is_constant_tie(term) ? get_source(term) : nullptr;
    if (!is_connected_bit(term) || (!is_constant_tie(term) && src == nullptr)) {
      if (m_flags & IPORT_MUST_BE_CONNECTED) msg->add_msg(make_ICUT_LEGALITY_RULE_CUT_IPORT_MUST_BE_CONNECTED(bit));
      continue;
    }
    if (is_constant_tie(term)) {
      if (m_flags & IPORT_MUST_NOT_BE_CONSTANT) msg->add_msg(make_ICUT_LEGALITY_RULE_CUT_IPORT_MUST_NOT_BE_CONSTANT(bit));
      continue;
    }
    const CDB_ATOM_NODE* src_atom = src->get_my_node();
    CUT_ASSERT_TEXT(src_atom != 0, "src_atom != 0");
    if (is_skipped_atom(src_atom)) continue;
    // The first judged bit is the reference: later bits from another atom are reported against
    // this bit and its source.
    if (first_src == nullptr) {
      first_src = src_atom;
      first_bit = bit;
    }
    MSG_POST* sub = nullptr;
    // The chain reports the first broken condition of a bit. A source of the wrong type that also
    // differs from the first source is reported for its type alone.
    if (m_flags & IPORT_MUST_NOT_BE_DRIVEN) {
      sub = make_ICUT_LEGALITY_RULE_CUT_IPORT_MUST_BE_DISCONNECTED(bit, src_atom->get_string_hpath());
    } else if (m_req_src_atom_type != no_basic_type() && src_atom->get_basic_type() != m_req_src_atom_type) {
      sub = make_ICUT_LEGALITY_RULE_CUT_IPORT_CONNECTED_TO_INCORRECT_ATOM_TYPE(
          bit, src_atom->get_string_hpath(), primitive_name(src_atom, family), req_primitive);
    } else if ((m_req_src_port_type != no_output_port() && src->get_port_type() != m_req_src_port_type) ||
               ((m_flags & IPORT_ANY_SOURCE_INDEX) == 0 && m_req_src_port_type != no_output_port() &&
                src->get_literal_index() != i)) {
      // A wrong port type and a wrong index share this message. It shows the port found beside the
      // one expected, which carries the index of the input bit itself.
      sub = make_ICUT_LEGALITY_RULE_CUT_IPORT_CONNECTED_TO_INCORRECT_OPORT_TYPE(
          bit, port_name(src_atom->get_wysiwyg_type(), src->get_port_type(), src->get_literal_index()),
          src_atom->get_string_hpath(), port_name(req_wys, m_req_src_port_type, index));
    } else if ((m_flags & IPORT_ALLOW_DIFFERENT_SOURCES) == 0 && m_req_src_atom_type != no_basic_type() &&
               src_atom != first_src) {
      sub = make_ICUT_LEGALITY_RULE_CUT_IPORT_CONNECTED_TO_DIFFERENT_SOURCE_ATOMS(
          bit, src_atom->get_string_hpath(), first_bit, first_src->get_string_hpath());
    }
    if (sub != nullptr) {
      located(sub, src_atom);
      msg->add_msg(sub);
    }
  }
}

// The unique_ptr owns the message while the sub-messages are built, since an assertion there may
// throw; release() then passes ownership to the caller.
MSG_POST* CUT_ATOM_IPORT_LEGALITY_RULE::construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl, CDB_ATOM_NODE* atom) const {
  std::unique_ptr<MSG_POST> msg(
      port_rule_msg(m_msg_type, make_ECUT_LEGALITY_RULE_CUT_IPORT_LEGALITY_RULE_VIOLATED_E,
                    make_WCUT_LEGALITY_RULE_CUT_IPORT_LEGALITY_RULE_VIOLATED_W,
                    base_port_name(atom->get_wysiwyg_type(), m_port_type), atom, family_of(legality_impl)));
  add_sub_msgs(legality_impl, atom, msg.get());
  return msg.release();
}

// Both flags are needed: the first refuses an open bit and the second a constant tie, which leaves
// bits driven by an atom.
CUT_ATOM_IPORT_MUST_BE_DRIVEN_LEGALITY_RULE::CUT_ATOM_IPORT_MUST_BE_DRIVEN_LEGALITY_RULE(
    DB_INPUT_PORT_TYPE port_type, MSG_POST_TYPE msg_type, CUT_LITERAL_INDEX_RANGE range)
    : CUT_ATOM_IPORT_LEGALITY_RULE(port_type) {
  configure(IPORT_MUST_BE_CONNECTED | IPORT_MUST_NOT_BE_CONSTANT, msg_type, range);
}

// Refuses atom drivers as well as constant ties, so a bit passes when it is unconnected or its
// source is an atom that evaluate() skips.
CUT_ATOM_IPORT_MUST_NOT_BE_CONNECTED_LEGALITY_RULE::CUT_ATOM_IPORT_MUST_NOT_BE_CONNECTED_LEGALITY_RULE(
    DB_INPUT_PORT_TYPE port_type, MSG_POST_TYPE msg_type, CUT_LITERAL_INDEX_RANGE range)
    : CUT_ATOM_IPORT_LEGALITY_RULE(port_type) {
  configure(IPORT_MUST_NOT_BE_DRIVEN | IPORT_MUST_NOT_BE_CONSTANT, msg_type, range);
}

// The requested message type is ignored and an error is used, in line with construct_msg(), which
// builds an error whatever m_msg_type holds.
CUT_ATOM_IPORT_NOT_SUPPORTED_LEGALITY_RULE::CUT_ATOM_IPORT_NOT_SUPPORTED_LEGALITY_RULE(DB_INPUT_PORT_TYPE port_type,
                                                                                     MSG_POST_TYPE /*msg_type*/,
                                                                                     CUT_LITERAL_INDEX_RANGE range)
    : CUT_ATOM_IPORT_MUST_NOT_BE_CONNECTED_LEGALITY_RULE(port_type, MSG_TYPE_ERROR, range) {}

// Replaces the per-bit report of the base rule: the whole port is unsupported in this family, so
// naming the individual sources would add nothing.
MSG_POST* CUT_ATOM_IPORT_NOT_SUPPORTED_LEGALITY_RULE::construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl,
                                                                    CDB_ATOM_NODE* atom) const {
  const DEV_FAMILY_ENUM family = family_of(legality_impl);
  MSG_POST* msg = make_ECUT_LEGALITY_RULE_CUT_ATOM_PORT_NOT_SUPPORTED_ERROR(
      atom->get_string_hpath(), primitive_name(atom, family), "input",
      base_port_name(atom->get_wysiwyg_type(), m_port_type), family_user_name(family));
  CUT_ASSERT_TEXT(msg != 0, "msg != 0");
  return msg;
}

// Unlike the must-not-be-connected rule, this one accepts a constant tie; just a driving atom
// breaks it.
CUT_ATOM_IPORT_MUST_NOT_BE_DRIVEN_LEGALITY_RULE::CUT_ATOM_IPORT_MUST_NOT_BE_DRIVEN_LEGALITY_RULE(
    DB_INPUT_PORT_TYPE port_type, MSG_POST_TYPE msg_type, CUT_LITERAL_INDEX_RANGE range)
    : CUT_ATOM_IPORT_LEGALITY_RULE(port_type) {
  configure(IPORT_MUST_NOT_BE_DRIVEN, msg_type, range);
}

// Restricts the driver without demanding one: unconnected and constant bits pass unless the
// caller's flags forbid them.
CUT_ATOM_IPORT_CAN_BE_DRIVEN_BY_LEGALITY_RULE::CUT_ATOM_IPORT_CAN_BE_DRIVEN_BY_LEGALITY_RULE(
    DB_INPUT_PORT_TYPE port_type, CDB_ATOM_BASIC_TYPE src_atom_type, DB_OUTPUT_PORT_TYPE src_port_type,
    unsigned compute_src_flags, unsigned flags, CUT_LITERAL_INDEX_RANGE range)
    : CUT_ATOM_IPORT_LEGALITY_RULE(port_type) {
  CUT_ASSERT_TEXT(src_atom_type != no_basic_type(), "m_req_src_atom_type != dsym_get_max_cdb_atom_basic_type()");
  set_required_src_atom_type(src_atom_type);
  // The order matters, as set_required_src_port_type() asserts that the atom type is already set.
  // Without a port type, the driver's port and index are not checked.
  if (src_port_type != no_output_port()) set_required_src_port_type(src_port_type);
  set_compute_src_flags(compute_src_flags);
  add_flags(flags);
  set_literal_index_range(range);
}

// Builds on the can-be-driven-by rule and closes its two gaps, so open bits and constant ties fail
// too.
CUT_ATOM_IPORT_MUST_BE_DRIVEN_BY_LEGALITY_RULE::CUT_ATOM_IPORT_MUST_BE_DRIVEN_BY_LEGALITY_RULE(
    DB_INPUT_PORT_TYPE port_type, CDB_ATOM_BASIC_TYPE src_atom_type, DB_OUTPUT_PORT_TYPE src_port_type,
    unsigned compute_src_flags, unsigned flags, CUT_LITERAL_INDEX_RANGE range)
    : CUT_ATOM_IPORT_CAN_BE_DRIVEN_BY_LEGALITY_RULE(port_type, src_atom_type, src_port_type, compute_src_flags, flags,
                                                    range) {
  add_flags(IPORT_MUST_BE_CONNECTED | IPORT_MUST_NOT_BE_CONSTANT);
}

// ---- inversion ----

namespace {
// Supplies the reason text for the message. Each condition that evaluate() handles needs a case
// here as well, or a violation ends in the internal error below.
const char* inversion_reason(CUT_ATOM_INVERSION_LEGALITY_RULE::CONDITIONS conditions) {
  switch (conditions) {
    case CUT_ATOM_INVERSION_LEGALITY_RULE::SRC_MUST_NOT_BE_INVERTED:
      return "the source must not be inverted";
    case CUT_ATOM_INVERSION_LEGALITY_RULE::DST_MUST_NOT_BE_INVERTED:
      return "the destination must not be inverted";
    case CUT_ATOM_INVERSION_LEGALITY_RULE::SRC_MUST_BE_INVERTED:
      return "the source must be inverted";
    case CUT_ATOM_INVERSION_LEGALITY_RULE::DST_MUST_BE_INVERTED:
      return "the destination must be inverted";
    case CUT_ATOM_INVERSION_LEGALITY_RULE::NEITHER_CAN_BE_INVERTED:
      return "neither the source nor the destination can be inverted";
    case CUT_ATOM_INVERSION_LEGALITY_RULE::INVERSION_MUST_MATCH:
      return "the source inversion state must match the destination's inversion state";
    case CUT_ATOM_INVERSION_LEGALITY_RULE::INVERSION_MUST_BE_OPPOSITE:
      return "the source inversion state be the opposite of the destination's inversion state";
    default:
      MSG_INTERNAL_ERROR::report("Unexpected inversion conditions", "CUT", "cut_atom_legality_rule", __LINE__);
  }
}
}  // namespace

CUT_ATOM_INVERSION_LEGALITY_RULE::CUT_ATOM_INVERSION_LEGALITY_RULE(DB_INPUT_PORT_TYPE port_type, CONDITIONS conditions,
                                                                   unsigned compute_src_flags,
                                                                   CUT_LITERAL_INDEX_RANGE range)
    : CUT_ATOM_IPORT_LEGALITY_RULE(port_type), m_conditions(conditions) {
  // NO_CONDITIONS has no case in evaluate() or inversion_reason(), so it is refused here before
  // either can meet it.
  CUT_ASSERT_TEXT(m_conditions != NO_CONDITIONS, "m_conditions != NO_CONDITIONS");
  set_compute_src_flags(compute_src_flags);
  set_literal_index_range(range);
}

// Compares the inversion of the input term with that of the output get_source() returns for it.
// Bits without a term or a source are skipped, so an unconnected port passes. With look-through,
// the source side is the output found at the end of the walk.
bool CUT_ATOM_INVERSION_LEGALITY_RULE::evaluate(CDB_ATOM_NODE* atom) const {
  const PORT_BITS bits = rule_port_bits(atom, m_port_type, m_literal_index_range);
  for (const unsigned i : bits) {
    const CDB_ATOM_ITERM* term = atom->get_input_term_by_type(m_port_type, static_cast<unsigned short>(i));
    if (term == nullptr) continue;
    const CDB_ATOM_OTERM* src = get_source(term);
    if (src == nullptr) continue;
    const bool s = src->is_inverted();
    const bool d = term->is_inverted();
    bool ok = true;
    // With an inverted source and a plain destination, s is true and d false:
    // INVERSION_MUST_BE_OPPOSITE holds, while INVERSION_MUST_MATCH and NEITHER_CAN_BE_INVERTED
    // fail.
    switch (m_conditions) {
      case SRC_MUST_NOT_BE_INVERTED: ok = !s; break;
      case DST_MUST_NOT_BE_INVERTED: ok = !d; break;
      case SRC_MUST_BE_INVERTED: ok = s; break;
      case DST_MUST_BE_INVERTED: ok = d; break;
      case NEITHER_CAN_BE_INVERTED: ok = !s && !d; break;
      case INVERSION_MUST_MATCH: ok = s == d; break;
      case INVERSION_MUST_BE_OPPOSITE: ok = s != d; break;
      default:
        MSG_INTERNAL_ERROR::report("Unexpected inversion conditions", "CUT", "cut_atom_legality_rule", __LINE__);
    }
    if (!ok) return false;
  }
  return true;
}

// Names the port as a whole and the broken condition, not the failing bit, so the bits need not be
// walked again.
MSG_POST* CUT_ATOM_INVERSION_LEGALITY_RULE::construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl,
                                                          CDB_ATOM_NODE* atom) const {
  const char* reason = inversion_reason(m_conditions);
  MSG_POST* msg = make_ECUT_LEGALITY_RULE_CUT_INVERSION_LEGALITY_RULE_VIOLATED(
      base_port_name(atom->get_wysiwyg_type(), m_port_type), atom->get_string_hpath(),
      primitive_name(atom, family_of(legality_impl)), reason);
  located(msg, atom);
  return msg;
}

// ---- placement hierarchy (input side) ----

DEV_ELEMENT_ENUM cut_get_parent_placement_element(const CDB_ATOM_NODE* atom) {
  // Climbs exactly one level, from the block at the atom's location to its parent, and returns the
  // kind of that parent, not its identity.
  CUT_ASSERT_TEXT(atom != 0, "atom != 0");
  if (!atom->is_placed()) return DEV_ELEMENT_INVALID;
  // A netlist file may place an atom where no device is current, or on a location the device lacks
  // or whose block has no parent: such an atom sits in no placement hierarchy, as an unplaced one.
  const DEV_DIE_INFO* die = place_hierarchy_info();
  if (die == nullptr) return DEV_ELEMENT_INVALID;
  const DEV_PLACE_BLOCK* own = die->get_block(atom->get_location_index());
  const DEV_PLACE_BLOCK* parent = own != nullptr ? die->get_block(own->parent) : nullptr;
  return parent != nullptr ? parent->element : DEV_ELEMENT_INVALID;
}

// Tells where an atom sits relative to the required kind of block. block_gid is the enclosing
// block found for it, or -1 if it has none; any other value must name a block of kind element.
// Needs a current device, so callers check for one first.
MSG_POST* cut_construct_hierarchy_sub_msg(const CDB_ATOM_NODE* atom, DEV_FAMILY_ENUM family, DEV_ELEMENT_ENUM element,
                                          int block_gid) {
  const DEV_DIE_INFO* die = place_hierarchy_info();
  CUT_ASSERT_TEXT(die != 0, "place_hierarchy_info != 0");
  const std::string path = atom->get_string_hpath();
  const std::string primitive = primitive_name(atom, family);
  const std::string location = die->get_location_name(atom->get_location_index());
  const std::string elem = element_name(element);
  MSG_POST* msg = nullptr;
  if (block_gid == -1) {
    msg = make_ICUT_LEGALITY_RULE_CUT_ATOM_IN_UNEXPECTED_HIERARCHY(path, primitive, location, elem);
  } else {
    const DEV_PLACE_BLOCK* block = die->get_block(static_cast<unsigned>(block_gid));
    // Catches a caller that passes a block id found for a different element kind, which would make
    // the message name the wrong place.
    CUT_ASSERT_TEXT(block != nullptr && block->element == element, "parent_gid_elem_enum == expected_hier_enum");
    msg = make_ICUT_LEGALITY_RULE_CUT_ATOM_IN_EXPECTED_HIERARCHY(path, primitive, location, elem,
                                                                 die->get_location_name(static_cast<unsigned>(block_gid)));
  }
  located(msg, atom);
  return msg;
}

// The generic element marks that no kind was given; get_required_hierarchy_element() then takes
// the kind of the judged atom's own parent block.
CUT_ATOM_IPORT_COMMON_HIERARCHY_LEGALITY_RULE::CUT_ATOM_IPORT_COMMON_HIERARCHY_LEGALITY_RULE(DB_INPUT_PORT_TYPE port_type,
                                                                                           unsigned compute_src_flags)
    : CUT_ATOM_IPORT_LEGALITY_RULE(port_type), m_user_specified_hierarchy_element(dsym_get_generic_dev_element_enum()) {
  set_compute_src_flags(compute_src_flags);
}

// Passing the generic element here has the same effect as the constructor without an element.
CUT_ATOM_IPORT_COMMON_HIERARCHY_LEGALITY_RULE::CUT_ATOM_IPORT_COMMON_HIERARCHY_LEGALITY_RULE(
    DB_INPUT_PORT_TYPE port_type, DEV_ELEMENT_ENUM element, unsigned compute_src_flags)
    : CUT_ATOM_IPORT_LEGALITY_RULE(port_type), m_user_specified_hierarchy_element(element) {
  CUT_ASSERT_TEXT(m_user_specified_hierarchy_element != DEV_ELEMENT_INVALID,
                  "m_user_specified_hierarchy_element != DEV_ELEMENT_INVALID");
  set_compute_src_flags(compute_src_flags);
}

// Yields the kind of block that source and destination must share. The derived kind depends on the
// judged atom's placement, hence the demand that it is placed.
DEV_ELEMENT_ENUM CUT_ATOM_IPORT_COMMON_HIERARCHY_LEGALITY_RULE::get_required_hierarchy_element(
    const CDB_ATOM_NODE* atom) const {
  CUT_ASSERT_TEXT(atom->is_placed(), "Cannot call 'get_required_hierarchy_element()' for unplaced atoms");
  if (m_user_specified_hierarchy_element == dsym_get_generic_dev_element_enum()) {
    return cut_get_parent_placement_element(atom);
  }
  return m_user_specified_hierarchy_element;
}

// Holds when each placed source lies in the same enclosing block of the required kind as the atom.
// Unplaced atoms and sources pass, as there is no location to compare yet.
bool CUT_ATOM_IPORT_COMMON_HIERARCHY_LEGALITY_RULE::evaluate(CDB_ATOM_NODE* atom) const {
  if (!atom->is_placed()) return true;
  // Without a current device there is no placement hierarchy to judge a placed atom by.
  const DEV_DIE_INFO* die = place_hierarchy_info();
  if (die == nullptr) return true;
  const PORT_BITS bits = rule_port_bits(atom, m_port_type, m_literal_index_range);
  for (const unsigned i : bits) {
    const CDB_ATOM_ITERM* term = atom->get_input_term_by_type(m_port_type, static_cast<unsigned short>(i));
    if (term == nullptr) continue;
    const CDB_ATOM_OTERM* src = get_source(term);
    const CDB_ATOM_NODE* src_atom = src != nullptr ? src->get_my_node() : nullptr;
    if (src_atom == nullptr || !src_atom->is_placed()) continue;
    const DEV_ELEMENT_ENUM e = get_required_hierarchy_element(atom);
    const int c = enclosing_block(die, src_atom->get_location_index(), e);
    const int own = enclosing_block(die, atom->get_location_index(), e);
    // The tests for -1 are not redundant: two atoms that both lack such a block have equal ids but
    // share nothing. Ids 12 and 12 pass; 12 and 15, or -1 and -1, fail.
    if (c == -1 || own == -1 || c != own) return false;
  }
  return true;
}

// Walks the bits as evaluate() does and reports the first violating one, with one sub-message for
// the place of the source and one for that of the atom. Calling it for an atom that passes ends in
// the internal error at the bottom.
MSG_POST* CUT_ATOM_IPORT_COMMON_HIERARCHY_LEGALITY_RULE::construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl,
                                                                       CDB_ATOM_NODE* atom) const {
  const DEV_ELEMENT_ENUM e = get_required_hierarchy_element(atom);
  CUT_ASSERT_TEXT(atom->is_placed(), "atom->get_location_index() != DEV_ILLEGAL_GLOBAL_ID");
  const DEV_DIE_INFO* die = place_hierarchy_info();
  CUT_ASSERT_TEXT(die != 0, "place_hierarchy_info != 0");
  const DEV_FAMILY_ENUM family = family_of(legality_impl);
  const PORT_BITS bits = rule_port_bits(atom, m_port_type, m_literal_index_range);
  for (const unsigned i : bits) {
    const CDB_ATOM_ITERM* term = atom->get_input_term_by_type(m_port_type, static_cast<unsigned short>(i));
    if (term == nullptr) continue;
    const CDB_ATOM_OTERM* src = get_source(term);
    const CDB_ATOM_NODE* src_atom = src != nullptr ? src->get_my_node() : nullptr;
    if (src_atom == nullptr || !src_atom->is_placed()) continue;
    const int c = enclosing_block(die, src_atom->get_location_index(), e);
    const int own = enclosing_block(die, atom->get_location_index(), e);
    // The exact opposite of the failure test in evaluate(); if the two drift apart, this walk can
    // miss the violation.
    if (c != -1 && own != -1 && c == own) continue;
    MSG_POST* msg = make_ECUT_LEGALITY_RULE_CUT_IPORT_COMMON_HIERARCHY_RULE_VIOLATED(
        port_name(atom->get_wysiwyg_type(), m_port_type, static_cast<unsigned short>(i)), atom->get_string_hpath(),
        element_name(e));
    located(msg, atom);
    msg->add_msg(cut_construct_hierarchy_sub_msg(src_atom, family, e, c));
    msg->add_msg(cut_construct_hierarchy_sub_msg(atom, family, e, own));
    return msg;
  }
  MSG_INTERNAL_ERROR::report("msg != 0", "CUT", "cut_atom_legality_rule", __LINE__);
}
