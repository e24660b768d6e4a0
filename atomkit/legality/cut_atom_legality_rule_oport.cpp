// Output-port legality rules and their messages, the output-port hierarchy rule, the composite rules
// and the legal-destination-list rule.
#include <algorithm>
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
#include "platform/device/dev_device.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"

#define CUT_ASSERT(cond) KORVAN_ASSERT_MODULE(cond, "CUT")
#define CUT_ASSERT_TEXT(cond, text) KORVAN_ASSERT_MODULE_TEXT(cond, "CUT", text)

using namespace platform::cut_rule;

namespace {

// The fan-outs of an output in the hierarchy-following mode, in order.
template <typename FN>
void for_each_fanout(const CDB_ATOM_OTERM* oterm, FN&& fn) {
  // The callback steers the walk: true moves on to the next fan-out, false ends it. The cast is
  // needed because the iterator yields const terms, while the callbacks take a mutable ITERM as
  // get_fanout_to_consider does.
  for (auto it = oterm->begin_iterm_fanout(CDB_TRAVERSE::FLATTEN); it != oterm->end_iterm_fanout(); ++it) {
    CDB_ATOM_ITERM* fanout = const_cast<CDB_ATOM_ITERM*>(*it);
    CUT_ASSERT_TEXT(fanout != 0, "fanout_iterm != 0");
    if (!fn(fanout)) return;
  }
}

// A missing output term counts as one without fan-out, so callers can pass the result of
// get_output_term_by_type straight in without a null check of their own.
bool has_fanout(const CDB_ATOM_OTERM* oterm) { return oterm != nullptr && oterm->has_fanout(CDB_TRAVERSE::FLATTEN); }

// Every fan-out of the given bits of an output port, bit by bit; bits without fan-out add nothing.
template <typename FN>
void for_each_fanout_of_bits(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, const PORT_BITS& bits,
                             FN&& fn) {
  // A false from the callback ends the walk of the current bit only, and the next bit is still
  // visited. A caller that wants to stop altogether has to keep its own flag.
  for (const unsigned i : bits) {
    const CDB_ATOM_OTERM* o = atom->get_output_term_by_type(port, static_cast<unsigned short>(i));
    if (has_fanout(o)) for_each_fanout(o, fn);
  }
}

// One sub-message per destination a composite rule allows, naming its port and primitive.
void add_valid_destination_msgs(MSG_POST* msg, const CDB_ATOM_NODE* atom, DEV_FAMILY_ENUM family, const std::string& port,
                                const std::string& path,
                                const std::vector<std::pair<CDB_ATOM_BASIC_TYPE, DB_INPUT_PORT_TYPE>>& destinations) {
  // The entries are kinds of atoms rather than atoms in the netlist, so there is no path to name
  // for them; each line is located at the atom being checked instead.
  for (const auto& [kind, dest_port] : destinations) {
    const CVE_DODIWYG_TYPE kind_wys = wys_type_of_kind(kind);
    MSG_POST* sub = make_ICUT_LEGALITY_RULE_CUT_COMPOSITE_OPORT_LEGALITY_RULE_VALID_DESTINATION(
        base_port_name(kind_wys, dest_port), primitive_name(kind_wys, family), port, path);
    located(sub, atom);
    msg->add_msg(sub);
  }
}

// Names one connection of the port in a sub-message made by `make` (port, path of the atom, the
// destination's port, path and primitive), located at the destination.
template <typename MAKE>
void add_connection_msg(MSG_POST* msg, MAKE make, const std::string& port, const std::string& path,
                        const CDB_ATOM_ITERM* fanout, DEV_FAMILY_ENUM family) {
  // The fan-out is named as it stands, without the look-through of get_fanout_to_consider, so a
  // pass-through atom appears here under its own name. The term must have a node, because it is
  // dereferenced unchecked.
  const CDB_ATOM_NODE* dest = fanout->get_my_node();
  MSG_POST* sub = make(port, path, base_port_name(dest->get_wysiwyg_type(), fanout->get_port_type()),
                       dest->get_string_hpath(), primitive_name(dest, family));
  located(sub, dest);
  msg->add_msg(sub);
}

}  // namespace

// ===================================================================================================
// Output-port rules

CUT_ATOM_OPORT_LEGALITY_RULE::CUT_ATOM_OPORT_LEGALITY_RULE(DB_OUTPUT_PORT_TYPE port_type)
    : CUT_ATOM_PORT_LEGALITY_RULE(port_type),
      m_req_dest_atom_type(no_basic_type()),
      m_req_dest_port_type(no_input_port()) {
  CUT_ASSERT_TEXT(port_type != no_output_port(), "port_type != dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>()");
}

void CUT_ATOM_OPORT_LEGALITY_RULE::set_required_dest_atom_type(CDB_ATOM_BASIC_TYPE type) {
  set_unprocessed(m_req_dest_atom_type, type);
}
// The atom type has to be set before the port type, since a port requirement means something only
// together with the kind of atom that owns the port. add_sub_msgs relies on this when it names the
// required port through the required atom type.
void CUT_ATOM_OPORT_LEGALITY_RULE::set_required_dest_port_type(DB_INPUT_PORT_TYPE type) {
  require_unprocessed();
  CUT_ASSERT_TEXT(m_req_dest_atom_type != no_basic_type(),
                  "m_req_dest_atom_type != dsym_get_max_cdb_atom_basic_type()");
  m_req_dest_port_type = type;
}
void CUT_ATOM_OPORT_LEGALITY_RULE::set_compute_dest_flags(unsigned flags) {
  set_unprocessed(m_compute_dest_flags, flags);
}
// The limit counts the direct fan-outs of one bit, before any look-through. A limit of exactly 1
// has a second effect: failed_dest_condition then also compares the destination atoms with each
// other.
void CUT_ATOM_OPORT_LEGALITY_RULE::set_max_total_fanout(int max_total_fanout) {
  set_unprocessed(m_max_total_fanout, max_total_fanout);
}

// Finds the input term the destination conditions are judged on. Without COMPUTE_DEST_LOOK_THROUGH
// that is the candidate itself. With it, a chain such as output to pass-through A to pass-through
// B to atom D yields the term on D, but if B has two fan-outs the walk ends at the term on B, and
// B itself is then judged as the destination.
CDB_ATOM_ITERM* CUT_ATOM_OPORT_LEGALITY_RULE::get_fanout_to_consider(CDB_ATOM_ITERM* candidate) const {
  CUT_ASSERT_TEXT(candidate != 0, "candidate_iterm != 0");
  if ((m_compute_dest_flags & COMPUTE_DEST_LOOK_THROUGH) == 0) return candidate;
  std::vector<const CDB_ATOM_NODE*> crossed;
  CDB_ATOM_ITERM* current = candidate;
  while (is_pass_through(current->get_my_node())) {
    const CDB_ATOM_NODE* through = current->get_my_node();
    // A ring of pass-through atoms has no far end: the atom met again stands for the fan-out.
    if (std::find(crossed.begin(), crossed.end(), through) != crossed.end()) return current;
    // Remembering the atoms already crossed is what makes the loop end on a ring: with A feeding B
    // and B feeding A, the second arrival at A returns its term.
    crossed.push_back(through);
    // A pass-through atom repeats only its data input; reaching it elsewhere ends the look-through.
    if (current->get_port_type() != DB_DATA_IN) return current;
    const CDB_ATOM_OTERM* out = through->get_output_term_by_type(DB_DATA_OUT, 0);
    // With no fan-out there is nothing further to reach, and with two or more there is no single
    // far end, so in both cases the pass-through atom stands as the destination. The test also
    // guarantees that the first fan-out taken next exists.
    if (out == nullptr || !out->has_fanout_exactly(1, CDB_TRAVERSE::FLATTEN)) return current;
    current = out->get_first_fanout(CDB_TRAVERSE::FLATTEN);
  }
  return current;
}

// Judges the conditions that concern the output as a whole and need no look at the destinations.
// The order matters: an output without fan-out is settled first, so the must-not-be-connected flag
// and the limit are tested only on outputs that drive something. The composite rules call this
// before they go through the fan-outs.
bool CUT_ATOM_OPORT_LEGALITY_RULE::evaluate_oterms(const CDB_ATOM_OTERM* oterm) const {
  if (!has_fanout(oterm)) return (m_flags & OPORT_MUST_HAVE_FANOUT) == 0;
  if (m_flags & OPORT_MUST_NOT_BE_CONNECTED) return false;
  if (m_max_total_fanout != k_no_fanout_limit && oterm->has_fanout_greater_than(m_max_total_fanout)) return false;
  return true;
}

// Returns 0 when the destination is accepted, otherwise the number of the first condition that
// failed: 4 for the atom type, 5 for the port type, 6 for the port index, 7 for a different
// destination atom. add_sub_msgs picks its text by these numbers, so the two must be changed
// together.
int CUT_ATOM_OPORT_LEGALITY_RULE::failed_dest_condition(const CDB_ATOM_OTERM* oterm, const CDB_ATOM_ITERM* considered,
                                                       const CDB_ATOM_NODE* first_dest) const {
  const CDB_ATOM_NODE* dest = considered->get_my_node();
  if (m_req_dest_atom_type != no_basic_type() && dest->get_basic_type() != m_req_dest_atom_type) return 4;
  // The atom type was compared just above, so when a port is required this line is reached only
  // for an atom of the required kind, and the port types are those of the same primitive.
  if (m_req_dest_port_type != no_input_port() && considered->get_port_type() != m_req_dest_port_type) return 5;
  // A required port is matched bit for bit unless OPORT_ANY_DEST_INDEX is set: output bit 3 has to
  // arrive at input bit 3, and arriving at bit 2 gives 6. The index compared is that of the
  // considered term, which after a look-through is the far end of the chain.
  if (m_req_dest_port_type != no_input_port() && (m_flags & OPORT_ANY_DEST_INDEX) == 0 &&
      considered->get_index() != oterm->get_literal_index()) {
    return 6;
  }
  // With one fan-out per bit and a required atom type, the bits are expected to go to one and the
  // same atom. If bit 0 reaches atom A and bit 1 reaches atom B of the same kind, bit 1 gives 7,
  // unless OPORT_ALLOW_DIFFERENT_DESTS is set.
  if (m_max_total_fanout == 1 && (m_flags & OPORT_ALLOW_DIFFERENT_DESTS) == 0 &&
      m_req_dest_atom_type != no_basic_type() && dest != first_dest) {
    return 7;
  }
  return 0;
}

// Judges one fan-out on its own. The caller keeps first_dest between calls, starting from null, so
// that later fan-outs are compared with the first destination found. A skipped atom passes and
// does not become that first destination.
bool CUT_ATOM_OPORT_LEGALITY_RULE::evaluate_fanouts(const CDB_ATOM_OTERM* oterm, CDB_ATOM_ITERM* fanout,
                                                    CDB_ATOM_NODE*& first_dest) const {
  CUT_ASSERT_TEXT(oterm != 0, "oterm != 0");
  CUT_ASSERT_TEXT(fanout != 0, "fanout_iterm != 0");
  const CDB_ATOM_ITERM* considered = get_fanout_to_consider(fanout);
  CDB_ATOM_NODE* dest = considered->get_my_node();
  if (is_skipped_atom(dest)) return true;
  if (first_dest == nullptr) first_dest = dest;
  return failed_dest_condition(oterm, considered, first_dest) == 0;
}

bool CUT_ATOM_OPORT_LEGALITY_RULE::evaluate(CDB_ATOM_NODE* atom) const {
  // Declared outside the bit loop on purpose: the same-destination condition compares the bits of
  // the port with each other, so the first destination has to survive from one bit to the next.
  CDB_ATOM_NODE* first_dest = nullptr;
  for (const unsigned i : rule_port_bits(atom, m_port_type, m_literal_index_range)) {
    const CDB_ATOM_OTERM* o = atom->get_output_term_by_type(m_port_type, static_cast<unsigned short>(i));
    if (!has_fanout(o)) {
      // A bit without fan-out has no destination to judge, so it either fails the rule here or is
      // passed over. The checks below can take a driving output for granted.
      if (m_flags & OPORT_MUST_HAVE_FANOUT) return false;
      continue;
    }
    if (m_flags & OPORT_MUST_NOT_BE_CONNECTED) return false;
    if (m_max_total_fanout != k_no_fanout_limit && o->has_fanout_greater_than(m_max_total_fanout)) return false;
    // By default one failing fan-out fails the bit. With OPORT_MATCH_ANY_FANOUT one passing
    // fan-out is enough: for a bit that drives one suitable and two unsuitable atoms, the default
    // mode fails and this mode passes.
    const bool match_any = (m_flags & OPORT_MATCH_ANY_FANOUT) != 0;
    bool any_passed = false;
    bool any_failed = false;
    for_each_fanout(o, [&](CDB_ATOM_ITERM* t) {
      const CDB_ATOM_ITERM* considered = get_fanout_to_consider(t);
      const CDB_ATOM_NODE* dest = considered->get_my_node();
      // A skipped atom counts neither as passed nor as failed. A bit that drives nothing but
      // skipped atoms therefore passes in the default mode and fails in match-any mode, where a
      // real match is needed.
      if (is_skipped_atom(dest)) return true;
      // The first destination is recorded before it is judged, so even one that fails becomes the
      // atom that later bits are compared with.
      if (first_dest == nullptr) first_dest = const_cast<CDB_ATOM_NODE*>(dest);
      if (failed_dest_condition(o, considered, first_dest) == 0) {
        any_passed = true;
        // In match-any mode the first match settles the bit and ends the walk. Otherwise the walk
        // goes on, as a later fan-out can still fail.
        return !match_any;
      }
      any_failed = true;
      return true;
    });
    if (match_any ? !any_passed : any_failed) return false;
  }
  return true;
}

// Repeats the tests of evaluate in the same order, but carries on after a failure, so that each
// failing bit of the port gets its own line. A condition changed in evaluate has to be changed
// here too, or a rule could fail with a message that gives no reason.
void CUT_ATOM_OPORT_LEGALITY_RULE::add_sub_msgs(CUT_ATOM_LEGALITY_IMPL* legality_impl, CDB_ATOM_NODE* atom,
                                                MSG_POST* msg) const {
  CUT_ASSERT_TEXT(msg != 0, "msg != 0");
  const DEV_FAMILY_ENUM family = legality_impl->get_family();
  const CVE_DODIWYG_TYPE wys = atom->get_wysiwyg_type();
  const CVE_DODIWYG_TYPE req_wys = wys_type_of_kind(m_req_dest_atom_type);
  const std::string req_primitive = m_req_dest_atom_type != no_basic_type() ? primitive_name(req_wys, family) : "";
  const CDB_ATOM_NODE* first_dest = nullptr;
  std::string first_bit;
  for (const unsigned i : rule_port_bits(atom, m_port_type, m_literal_index_range)) {
    const auto index = static_cast<unsigned short>(i);
    const std::string bit = port_name(wys, m_port_type, index);
    // The required port is named with the index of the output bit itself, so a failed index check
    // can show the expected bit: output bit 3 arriving at input bit 2 is reported with input bit 3
    // as the required one.
    const std::string required = port_name(req_wys, m_req_dest_port_type, index);
    const CDB_ATOM_OTERM* o = atom->get_output_term_by_type(m_port_type, index);
    if (!has_fanout(o)) {
      if (m_flags & OPORT_MUST_HAVE_FANOUT) msg->add_msg(make_ICUT_LEGALITY_RULE_CUT_OPORT_MUST_HAVE_FANOUT(bit));
      continue;
    }
    if (m_flags & OPORT_MUST_NOT_BE_CONNECTED) {
      msg->add_msg(make_ICUT_LEGALITY_RULE_CUT_OPORT_MUST_BE_DISCONNECTED(bit));
      // The bit is already reported, so its destinations are not judged as well. It also leaves
      // first_dest untouched, and a later bit sets the reference atom instead.
      continue;
    }
    if (m_max_total_fanout != k_no_fanout_limit && o->has_fanout_greater_than(m_max_total_fanout)) {
      // A limit of 1 has a wording of its own. For other limits the message carries both numbers,
      // for example 5 fan-outs found against a limit of 4.
      if (m_max_total_fanout == 1) {
        msg->add_msg(make_ICUT_LEGALITY_RULE_CUT_OPORT_MUST_DRIVE_EXACTLY_ONE_FANOUT(bit));
      } else {
        msg->add_msg(make_ICUT_LEGALITY_RULE_CUT_OPORT_HAS_TOO_MANY_FANOUTS(
            bit, static_cast<int>(o->count_flatten_fanouts()), m_max_total_fanout));
      }
      continue;
    }
    const bool match_any = (m_flags & OPORT_MATCH_ANY_FANOUT) != 0;
    const bool single = o->has_fanout_exactly(1, CDB_TRAVERSE::FLATTEN);
    bool any_passed = false;
    bool any_failed = false;
    for_each_fanout(o, [&](CDB_ATOM_ITERM* t) {
      const CDB_ATOM_ITERM* c = get_fanout_to_consider(t);
      const CDB_ATOM_NODE* d = c->get_my_node();
      if (is_skipped_atom(d)) return true;
      // The bit that set the first destination is kept along with the atom, because the message
      // about different destinations names both bits and both atoms.
      if (first_dest == nullptr) {
        first_dest = d;
        first_bit = bit;
      }
      const int failed = failed_dest_condition(o, c, first_dest);
      if (failed == 0) {
        any_passed = true;
        return !match_any;
      }
      any_failed = true;
      MSG_POST* sub = nullptr;
      // In match-any mode a single unsuitable fan-out among several is no fault in itself, so it
      // is not named. With one fan-out, its failure is the failure of the bit and it is worth
      // naming. In the default mode each failing fan-out is named.
      const bool listed = !match_any || single;
      if (failed == 4 && listed) {
        sub = make_ICUT_LEGALITY_RULE_CUT_OPORT_CONNECTED_TO_INCORRECT_ATOM_TYPE(bit, d->get_string_hpath(),
                                                                                  primitive_name(d, family), req_primitive);
      } else if ((failed == 5 || failed == 6) && listed) {
        sub = make_ICUT_LEGALITY_RULE_CUT_OPORT_CONNECTED_TO_INCORRECT_IPORT_TYPE(
            bit, port_name(d->get_wysiwyg_type(), c->get_port_type(), c->get_index()), d->get_string_hpath(), required);
      } else if (failed == 7) {
        // Condition 7 can arise only under a limit of 1, and bits above the limit were dealt with
        // earlier, so this bit has exactly one fan-out and the listed test would add nothing.
        sub = make_ICUT_LEGALITY_RULE_CUT_OPORT_CONNECTED_TO_DIFFERENT_DEST_ATOMS(bit, d->get_string_hpath(), first_bit,
                                                                                   first_dest->get_string_hpath());
      }
      if (sub != nullptr) {
        // The line is located at the destination found after any look-through, which is the atom
        // it names, not at the atom that owns the output.
        located(sub, d);
        msg->add_msg(sub);
      }
      return true;
    });
    if (match_any && !any_passed) {
      // A bit whose fan-outs were all skipped (boundary ports, blackboxes) or all failed: one generic
      // line, unless the single fan-out was listed above already.
      const bool listed_above = single && any_failed;
      if (!listed_above) {
        // The less the rule requires, the less the generic line can say: with no atom type it asks
        // for a fan-out, with an atom type alone it names the primitive, and with a port as well
        // it names both.
        if (m_req_dest_atom_type == no_basic_type()) {
          msg->add_msg(make_ICUT_LEGALITY_RULE_CUT_OPORT_MUST_HAVE_FANOUT(bit));
        } else if (!required.empty()) {
          msg->add_msg(make_ICUT_LEGALITY_RULE_CUT_OPORT_CONNECTED_TO_INCORRECT_IPORT_TYPE_GENERIC(bit, required,
                                                                                                 req_primitive));
        } else {
          msg->add_msg(make_ICUT_LEGALITY_RULE_CUT_OPORT_CONNECTED_TO_INCORRECT_ATOM_TYPE_GENERIC(bit, req_primitive));
        }
      }
    }
  }
}

MSG_POST* CUT_ATOM_OPORT_LEGALITY_RULE::construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl, CDB_ATOM_NODE* atom) const {
  // The message is held by a unique_ptr while the details are added, so it is freed if that step
  // throws. The release at the end hands ownership to the caller.
  std::unique_ptr<MSG_POST> msg(port_rule_msg(
      m_msg_type, make_ECUT_LEGALITY_RULE_CUT_OPORT_LEGALITY_RULE_VIOLATED_E,
      make_WCUT_LEGALITY_RULE_CUT_OPORT_LEGALITY_RULE_VIOLATED_W,
      base_port_name(atom->get_wysiwyg_type(), m_port_type), atom, legality_impl->get_family()));
  add_sub_msgs(legality_impl, atom, msg.get());
  return msg.release();
}

CUT_ATOM_OPORT_MUST_NOT_BE_CONNECTED_LEGALITY_RULE::CUT_ATOM_OPORT_MUST_NOT_BE_CONNECTED_LEGALITY_RULE(
    DB_OUTPUT_PORT_TYPE port_type, MSG_POST_TYPE msg_type, CUT_LITERAL_INDEX_RANGE range)
    : CUT_ATOM_OPORT_LEGALITY_RULE(port_type) {
  configure(OPORT_MUST_NOT_BE_CONNECTED, msg_type, range);
}

CUT_ATOM_OPORT_NOT_SUPPORTED_LEGALITY_RULE::CUT_ATOM_OPORT_NOT_SUPPORTED_LEGALITY_RULE(DB_OUTPUT_PORT_TYPE port_type,
                                                                                     CUT_LITERAL_INDEX_RANGE range)
    : CUT_ATOM_OPORT_MUST_NOT_BE_CONNECTED_LEGALITY_RULE(port_type, MSG_TYPE_ERROR, range) {}

// Replaces the inherited message with a single line saying that the family does not support the
// port. No lines per bit are added, since the remedy does not depend on which bit is connected.
MSG_POST* CUT_ATOM_OPORT_NOT_SUPPORTED_LEGALITY_RULE::construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl,
                                                                    CDB_ATOM_NODE* atom) const {
  const DEV_FAMILY_ENUM family = legality_impl->get_family();
  MSG_POST* msg = make_ECUT_LEGALITY_RULE_CUT_ATOM_PORT_NOT_SUPPORTED_ERROR(
      atom->get_string_hpath(), primitive_name(atom, family), "output",
      base_port_name(atom->get_wysiwyg_type(), m_port_type), family_user_name(family));
  CUT_ASSERT_TEXT(msg != 0, "msg != 0");
  return msg;
}

CUT_ATOM_OPORT_MUST_HAVE_FANOUT_LEGALITY_RULE::CUT_ATOM_OPORT_MUST_HAVE_FANOUT_LEGALITY_RULE(
    DB_OUTPUT_PORT_TYPE port_type, MSG_POST_TYPE msg_type, CUT_LITERAL_INDEX_RANGE range)
    : CUT_ATOM_OPORT_LEGALITY_RULE(port_type) {
  configure(OPORT_MUST_HAVE_FANOUT, msg_type, range);
}

CUT_ATOM_OPORT_CAN_ONLY_DRIVE_LEGALITY_RULE::CUT_ATOM_OPORT_CAN_ONLY_DRIVE_LEGALITY_RULE(
    DB_OUTPUT_PORT_TYPE port_type, CDB_ATOM_BASIC_TYPE dest_atom_type, DB_INPUT_PORT_TYPE dest_port_type,
    unsigned compute_dest_flags, CUT_LITERAL_INDEX_RANGE range)
    : CUT_ATOM_OPORT_LEGALITY_RULE(port_type) {
  CUT_ASSERT_TEXT(dest_atom_type != no_basic_type(), "m_req_dest_atom_type != dsym_get_max_cdb_atom_basic_type()");
  // The atom type goes first because set_required_dest_port_type asserts that it is already set.
  set_required_dest_atom_type(dest_atom_type);
  // Without a port type the requirement is left open, and the port and index conditions are both
  // passed over: a fan-out to any input of the required kind of atom is accepted.
  if (dest_port_type != no_input_port()) set_required_dest_port_type(dest_port_type);
  set_compute_dest_flags(compute_dest_flags);
  set_literal_index_range(range);
  // No flag is set, so a bit without fan-out passes: the rule restricts what the port may drive
  // but does not ask it to drive anything. The derived rules replace this where a fan-out is
  // needed.
  set_flags(0);
}

CUT_ATOM_OPORT_MUST_ONLY_DRIVE_LEGALITY_RULE::CUT_ATOM_OPORT_MUST_ONLY_DRIVE_LEGALITY_RULE(
    DB_OUTPUT_PORT_TYPE port_type, CDB_ATOM_BASIC_TYPE dest_atom_type, DB_INPUT_PORT_TYPE dest_port_type,
    unsigned compute_dest_flags, CUT_LITERAL_INDEX_RANGE range)
    : CUT_ATOM_OPORT_CAN_ONLY_DRIVE_LEGALITY_RULE(port_type, dest_atom_type, dest_port_type, compute_dest_flags, range) {
  // This is the difference from the base rule: a bit that drives nothing now fails too, instead of
  // being passed over.
  set_flags(OPORT_MUST_HAVE_FANOUT);
}

CUT_ATOM_OPORT_MUST_ONLY_DRIVE_WITH_FANOUT_LIMIT_LEGALITY_RULE::CUT_ATOM_OPORT_MUST_ONLY_DRIVE_WITH_FANOUT_LIMIT_LEGALITY_RULE(
    DB_OUTPUT_PORT_TYPE port_type, CDB_ATOM_BASIC_TYPE dest_atom_type, DB_INPUT_PORT_TYPE dest_port_type,
    int max_total_fanout, unsigned compute_dest_flags, CUT_LITERAL_INDEX_RANGE range)
    : CUT_ATOM_OPORT_MUST_ONLY_DRIVE_LEGALITY_RULE(port_type, dest_atom_type, dest_port_type, compute_dest_flags,
                                                   range) {
  // A limit of 0 would contradict the fan-out this rule requires, as no bit could then pass.
  CUT_ASSERT_TEXT(max_total_fanout >= 1, "max_total_fanout >= 1");
  set_max_total_fanout(max_total_fanout);
}

// The limit of 1 passed on here does two things. Each bit may have one fan-out, and because an
// atom type is required as well, failed_dest_condition also expects the bits of the port to reach
// the same atom.
CUT_ATOM_OPORT_MUST_EXCLUSIVELY_DRIVE_LEGALITY_RULE::CUT_ATOM_OPORT_MUST_EXCLUSIVELY_DRIVE_LEGALITY_RULE(
    DB_OUTPUT_PORT_TYPE port_type, CDB_ATOM_BASIC_TYPE dest_atom_type, DB_INPUT_PORT_TYPE dest_port_type,
    unsigned compute_dest_flags, CUT_LITERAL_INDEX_RANGE range)
    : CUT_ATOM_OPORT_MUST_ONLY_DRIVE_WITH_FANOUT_LIMIT_LEGALITY_RULE(port_type, dest_atom_type, dest_port_type, 1,
                                                                     compute_dest_flags, range) {}

CUT_ATOM_OPORT_MUST_DRIVE_LEGALITY_RULE::CUT_ATOM_OPORT_MUST_DRIVE_LEGALITY_RULE(
    DB_OUTPUT_PORT_TYPE port_type, CDB_ATOM_BASIC_TYPE dest_atom_type, DB_INPUT_PORT_TYPE dest_port_type,
    unsigned compute_dest_flags, CUT_LITERAL_INDEX_RANGE range)
    : CUT_ATOM_OPORT_MUST_ONLY_DRIVE_LEGALITY_RULE(port_type, dest_atom_type, dest_port_type, compute_dest_flags,
                                                   range) {
  // One suitable fan-out per bit is enough here, whatever else the bit drives. The
  // must-have-fanout flag is kept so that a bit without any fan-out still fails.
  set_flags(OPORT_MUST_HAVE_FANOUT | OPORT_MATCH_ANY_FANOUT);
}

// ---- placement hierarchy (output side) ----

CUT_ATOM_OPORT_COMMON_HIERARCHY_LEGALITY_RULE::CUT_ATOM_OPORT_COMMON_HIERARCHY_LEGALITY_RULE(
    DB_OUTPUT_PORT_TYPE port_type, unsigned compute_dest_flags)
    : CUT_ATOM_OPORT_LEGALITY_RULE(port_type), m_user_specified_hierarchy_element(dsym_get_generic_dev_element_enum()) {
  // This constructor leaves the element at the generic value, which get_required_hierarchy_element
  // takes as a sign to derive the element from the atom under test.
  set_compute_dest_flags(compute_dest_flags);
}

CUT_ATOM_OPORT_COMMON_HIERARCHY_LEGALITY_RULE::CUT_ATOM_OPORT_COMMON_HIERARCHY_LEGALITY_RULE(
    DB_OUTPUT_PORT_TYPE port_type, DEV_ELEMENT_ENUM element, unsigned compute_dest_flags)
    : CUT_ATOM_OPORT_LEGALITY_RULE(port_type), m_user_specified_hierarchy_element(element) {
  CUT_ASSERT_TEXT(m_user_specified_hierarchy_element != DEV_ELEMENT_INVALID,
                  "m_user_specified_hierarchy_element != DEV_ELEMENT_INVALID");
  set_compute_dest_flags(compute_dest_flags);
}

// Chooses the level of the placement hierarchy that both ends have to share. The generic value
// means that no element was given, and the parent placement element of the atom is used. The atom
// must be placed, so evaluate deals with unplaced atoms before it gets here.
DEV_ELEMENT_ENUM CUT_ATOM_OPORT_COMMON_HIERARCHY_LEGALITY_RULE::get_required_hierarchy_element(
    const CDB_ATOM_NODE* atom) const {
  CUT_ASSERT_TEXT(atom->is_placed(), "Cannot call 'get_required_hierarchy_element()' for unplaced atoms");
  if (m_user_specified_hierarchy_element == dsym_get_generic_dev_element_enum()) {
    return cut_get_parent_placement_element(atom);
  }
  return m_user_specified_hierarchy_element;
}

namespace {
// The first connection found to break the hierarchy rule. A null dest means that none was found,
// and a block of -1 means that the location has no enclosing block of the required element.
struct HIERARCHY_FAILURE {
  unsigned bit = 0;
  const CDB_ATOM_NODE* dest = nullptr;
  int own_block = -1;
  int dest_block = -1;
};
}  // namespace

bool CUT_ATOM_OPORT_COMMON_HIERARCHY_LEGALITY_RULE::evaluate(CDB_ATOM_NODE* atom) const {
  // An atom without a location cannot be in the wrong block yet, so it passes. Unplaced
  // destinations are passed over below for the same reason.
  if (!atom->is_placed()) return true;
  // Without a current device there is no placement hierarchy to judge a placed atom by.
  const DEV_DIE_INFO* die = place_hierarchy_info();
  if (die == nullptr) return true;
  bool result = true;
  for (const unsigned i : rule_port_bits(atom, m_port_type, m_literal_index_range)) {
    // The callback can end only the walk over one bit, so the outer loop needs this test to stop
    // at the first failure.
    if (!result) break;
    const CDB_ATOM_OTERM* o = atom->get_output_term_by_type(m_port_type, static_cast<unsigned short>(i));
    if (!has_fanout(o)) continue;
    for_each_fanout(o, [&](CDB_ATOM_ITERM* t) {
      const CDB_ATOM_NODE* d = get_fanout_to_consider(t)->get_my_node();
      if (!d->is_placed()) return true;
      const DEV_ELEMENT_ENUM e = get_required_hierarchy_element(atom);
      const int b = enclosing_block(die, atom->get_location_index(), e);
      const int c = enclosing_block(die, d->get_location_index(), e);
      // Two blocks of -1 are equal numbers but do not mean a shared block, so a missing block at
      // either end is a failure in its own right. For example, blocks 7 and 7 pass, while 7 and 8,
      // 7 and -1, and -1 and -1 fail.
      if (b == -1 || c == -1 || b != c) result = false;
      return result;
    });
  }
  return result;
}

// Meant for an atom that evaluate has just rejected. It searches again in the same order and
// reports the first failing connection. For an atom that passes there is none, and the assertion
// after the loop fires.
MSG_POST* CUT_ATOM_OPORT_COMMON_HIERARCHY_LEGALITY_RULE::construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl,
                                                                       CDB_ATOM_NODE* atom) const {
  const DEV_ELEMENT_ENUM e = get_required_hierarchy_element(atom);
  CUT_ASSERT_TEXT(atom->is_placed(), "atom->get_location_index() != DEV_ILLEGAL_GLOBAL_ID");
  const DEV_DIE_INFO* die = place_hierarchy_info();
  CUT_ASSERT_TEXT(die != 0, "place_hierarchy_info != 0");
  HIERARCHY_FAILURE failure;
  for (const unsigned i : rule_port_bits(atom, m_port_type, m_literal_index_range)) {
    if (failure.dest != nullptr) break;
    const CDB_ATOM_OTERM* o = atom->get_output_term_by_type(m_port_type, static_cast<unsigned short>(i));
    if (!has_fanout(o)) continue;
    for_each_fanout(o, [&](CDB_ATOM_ITERM* t) {
      const CDB_ATOM_NODE* d = get_fanout_to_consider(t)->get_my_node();
      if (!d->is_placed()) return true;
      const int b = enclosing_block(die, atom->get_location_index(), e);
      const int c = enclosing_block(die, d->get_location_index(), e);
      // This is the exact opposite of the failure test in evaluate. The two must stay in step, or
      // a rejected atom could reach the assertion below with no failure recorded.
      if (b != -1 && c != -1 && b == c) return true;
      failure = {i, d, b, c};
      return false;
    });
  }
  CUT_ASSERT_TEXT(failure.dest != nullptr, "msg != 0");
  const DEV_FAMILY_ENUM family = legality_impl->get_family();
  MSG_POST* msg = make_ECUT_LEGALITY_RULE_CUT_OPORT_COMMON_HIERARCHY_RULE_VIOLATED(
      port_name(atom->get_wysiwyg_type(), m_port_type, static_cast<unsigned short>(failure.bit)),
      atom->get_string_hpath(), element_name(e));
  located(msg, atom);
  // Both ends are described, first the atom under test and then the destination, each with the
  // block it lies in, so that the reader can compare the two.
  msg->add_msg(cut_construct_hierarchy_sub_msg(atom, family, e, failure.own_block));
  msg->add_msg(cut_construct_hierarchy_sub_msg(failure.dest, family, e, failure.dest_block));
  return msg;
}

// ===================================================================================================
// Composite rules

CUT_ATOM_COMPOSITE_LEGALITY_RULE::~CUT_ATOM_COMPOSITE_LEGALITY_RULE() {
  for (CUT_ATOM_LEGALITY_RULE* child : m_child_rules) delete child;
}

// The composite takes ownership and deletes the rule in its destructor. The rule must therefore
// come from new and belong to one composite only, as adding it to two would delete it twice.
void CUT_ATOM_COMPOSITE_LEGALITY_RULE::add_child_rule(CUT_ATOM_LEGALITY_RULE* rule) {
  CUT_ASSERT_TEXT(rule != 0, "rule != 0");
  rule->set_is_child();
  m_child_rules.push_back(rule);
}

// Turns the counts of passed and failed children into one verdict. With 2 passed and 1 failed, OR
// holds while AND and XOR do not. XOR asks for an odd number of passes, so 3 passed also holds.
// With both counts at 0, AND holds and the other two fail, which is why the callers handle an
// empty group themselves.
bool CUT_ATOM_COMPOSITE_LEGALITY_RULE::evaluate_composite_fn(unsigned passed, unsigned failed) const {
  switch (m_eval_fn) {
    case COMPOSITE_OR:
      return passed >= 1;
    case COMPOSITE_AND:
      return failed == 0;
    case COMPOSITE_XOR:
      return (passed % 2) == 1;
  }
  MSG_INTERNAL_ERROR::report("Unexpected rule type", "CUT", "cut_atom_legality_rule", __LINE__);
}

// Separates the children that can be judged fan-out by fan-out from those that can only be judged
// on the whole atom. Derived output-port rules, the hierarchy rule among them, go to the first
// group as well.
void CUT_ATOM_COMPOSITE_LEGALITY_RULE::categorize_rules(std::vector<const CUT_ATOM_OPORT_LEGALITY_RULE*>& oport_rules,
                                                        std::vector<const CUT_ATOM_LEGALITY_RULE*>& other_rules) const {
  // With this setting on, output-port children are also judged as a whole. Take an OR of "drives
  // kind A" and "drives kind B" on an output that drives one of each: as a whole both children
  // fail and so does the OR, while judged per fan-out each connection is accepted by one child and
  // the composite passes.
  const bool broken = static_cast<bool>(cfg_is_on("use_broken_composite_legality"));
  for (const CUT_ATOM_LEGALITY_RULE* child : m_child_rules) {
    const auto* oport = broken ? nullptr : dynamic_cast<const CUT_ATOM_OPORT_LEGALITY_RULE*>(child);
    if (oport != nullptr) {
      oport_rules.push_back(oport);
    } else {
      other_rules.push_back(child);
    }
  }
}

bool CUT_ATOM_COMPOSITE_LEGALITY_RULE::evaluate_other_rules(CDB_ATOM_NODE* atom,
                                                            const std::vector<const CUT_ATOM_LEGALITY_RULE*>& rules) const {
  // An empty group must not decide the result. Without this line an OR composite made up of
  // output-port rules alone would fail here, with no passes counted.
  if (rules.empty()) return true;
  unsigned passed = 0;
  unsigned failed = 0;
  for (const CUT_ATOM_LEGALITY_RULE* rule : rules) (rule->evaluate(atom) ? passed : failed)++;
  return evaluate_composite_fn(passed, failed);
}

void CUT_ATOM_COMPOSITE_LEGALITY_RULE::sanity_check_atom_port_range(
    const CDB_ATOM_NODE* atom, const std::vector<const CUT_ATOM_OPORT_LEGALITY_RULE*>& rules,
    CUT_LITERAL_INDEX_RANGE range) const {
  // evaluate_oport_rules walks the bits of the first child on behalf of the whole group. A child
  // with a different range would be judged on bits it was not meant for, or miss some of its own.
  for (const CUT_ATOM_OPORT_LEGALITY_RULE* rule : rules) {
    CUT_ASSERT_TEXT(rule->get_range_to_process(atom) == range,
                    "Port range assumption for CUT_ATOM_OPORT_LEGALITY_RULE is violated");
  }
}

bool CUT_ATOM_COMPOSITE_LEGALITY_RULE::evaluate_oport_rules(
    CDB_ATOM_NODE* atom, const std::vector<const CUT_ATOM_OPORT_LEGALITY_RULE*>& rules) const {
  if (rules.empty()) return true;
  const CUT_ATOM_OPORT_LEGALITY_RULE* first = rules.front();
  sanity_check_atom_port_range(atom, rules, first->get_range_to_process(atom));
  bool ok = true;
  // The loop is on the outside over bits and fan-outs, and on the inside over the children, so
  // that different children may accept different fan-outs of the same output.
  for (const unsigned i : rule_port_bits(atom, first->get_port_type(), first->m_literal_index_range)) {
    if (!ok) break;
    const CDB_ATOM_OTERM* o = atom->get_output_term_by_type(first->get_port_type(), static_cast<unsigned short>(i));
    // The conditions on the output as a whole, namely required fan-out, no connection and the
    // fan-out limit, are taken from the first child and stand for the group. Children of one
    // composite should therefore agree on them.
    ok = first->evaluate_oterms(o);
    if (o == nullptr || !ok || !has_fanout(o)) continue;
    // Unlike in the evaluate of a single rule, the first destination starts afresh with each bit,
    // so the same-destination condition does not compare one bit with another here.
    const CDB_ATOM_NODE* first_dest = nullptr;
    for_each_fanout(o, [&](CDB_ATOM_ITERM* t) {
      unsigned passed = 0;
      unsigned failed = 0;
      for (const CUT_ATOM_OPORT_LEGALITY_RULE* rule : rules) {
        // Each child applies its own look-through setting, so two children may judge different
        // terms for the same fan-out.
        const CDB_ATOM_ITERM* c = rule->get_fanout_to_consider(t);
        const CDB_ATOM_NODE* d = c->get_my_node();
        // An atom that is not to be judged counts as a pass for this child, so under OR a
        // connection to a skipped atom is accepted.
        if (is_skipped_atom(d)) {
          ++passed;
          continue;
        }
        if (first_dest == nullptr) first_dest = d;
        // The hierarchy rule has no destination requirement and passes every fan-out here.
        (rule->failed_dest_condition(o, c, first_dest) == 0 ? passed : failed)++;
      }
      // The children are combined for each fan-out separately, and the first fan-out that the
      // combination rejects ends the walk.
      ok = evaluate_composite_fn(passed, failed);
      return ok;
    });
  }
  return ok;
}

bool CUT_ATOM_COMPOSITE_LEGALITY_RULE::evaluate(CDB_ATOM_NODE* atom) const {
  CUT_ASSERT_TEXT(!m_child_rules.empty(), "Composite rules must have at least one child rule");
  std::vector<const CUT_ATOM_OPORT_LEGALITY_RULE*> oport_rules;
  std::vector<const CUT_ATOM_LEGALITY_RULE*> other_rules;
  categorize_rules(oport_rules, other_rules);
  CUT_ASSERT_TEXT(atom != 0, "atom");
  const bool other_ok = evaluate_other_rules(atom, other_rules);
  const bool oport_ok = evaluate_oport_rules(atom, oport_rules);
  // Each group has been combined by the function of the composite, and both results must hold. An
  // empty group counts as holding, so a composite with one sort of children is decided by that
  // sort alone.
  return other_ok && oport_ok;
}

// ---- must (can) be driven by ----

CUT_ATOM_MUST_BE_DRIVEN_BY_COMPOSITE_LEGALITY_RULE::CUT_ATOM_MUST_BE_DRIVEN_BY_COMPOSITE_LEGALITY_RULE(
    DB_INPUT_PORT_TYPE port_type, unsigned compute_src_flags, unsigned flags)
    : CUT_ATOM_COMPOSITE_LEGALITY_RULE(COMPOSITE_OR),
      m_port_type(port_type),
      m_compute_src_flags(compute_src_flags),
      m_flags(flags) {
  CUT_ASSERT_TEXT(m_port_type != no_input_port(), "m_port_type != dsym_get_max_enum<DB_INPUT_PORT_TYPE>()");
}

// Adding IPORT_SOURCE_OPTIONAL is the whole difference from the base rule. add_legal_source reads
// the flag and then creates children of the can-be-driven-by kind.
CUT_ATOM_CAN_BE_DRIVEN_BY_COMPOSITE_LEGALITY_RULE::CUT_ATOM_CAN_BE_DRIVEN_BY_COMPOSITE_LEGALITY_RULE(
    DB_INPUT_PORT_TYPE port_type, unsigned compute_src_flags, unsigned flags)
    : CUT_ATOM_MUST_BE_DRIVEN_BY_COMPOSITE_LEGALITY_RULE(port_type, compute_src_flags,
                                                         flags | CUT_ATOM_IPORT_LEGALITY_RULE::IPORT_SOURCE_OPTIONAL) {}

// Each legal source becomes one child rule, and the OR set in the constructor accepts the port
// when one of them passes. The pair is also kept in m_legal_sources, from which construct_msg
// lists the alternatives.
void CUT_ATOM_MUST_BE_DRIVEN_BY_COMPOSITE_LEGALITY_RULE::add_legal_source(CDB_ATOM_BASIC_TYPE src_atom_type,
                                                                          DB_OUTPUT_PORT_TYPE src_port_type,
                                                                          CUT_LITERAL_INDEX_RANGE range) {
  CUT_ASSERT_TEXT(src_atom_type != no_basic_type(), "src_atom_type != dsym_get_max_cdb_atom_basic_type()");
  CUT_ASSERT_TEXT(src_port_type != no_output_port(), "src_port_type != dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>()");
  m_legal_sources.emplace_back(src_atom_type, src_port_type);
  CUT_ATOM_IPORT_LEGALITY_RULE* child;
  if (m_flags & CUT_ATOM_IPORT_LEGALITY_RULE::IPORT_SOURCE_OPTIONAL) {
    child = new CUT_ATOM_IPORT_CAN_BE_DRIVEN_BY_LEGALITY_RULE(m_port_type, src_atom_type, src_port_type, 0, m_flags, range);
  } else {
    child = new CUT_ATOM_IPORT_MUST_BE_DRIVEN_BY_LEGALITY_RULE(m_port_type, src_atom_type, src_port_type, 0, m_flags, range);
  }
  child->set_compute_src_flags(m_compute_src_flags);
  add_child_rule(child);
  // The message lists the union of the bounded ranges of the legal sources.
  if (range.second == 65535) return;
  // The first bounded range replaces the initial "all indices", and later ones widen it. Ranges 0
  // to 3 and 8 to 11 give 0 to 11, so bits 4 to 7 are listed as well. This affects the message
  // only, as each child keeps the range it was given.
  if (m_literal_index_range == CUT_ALL_LITERAL_INDICES) {
    m_literal_index_range = range;
  } else {
    m_literal_index_range = {std::min(m_literal_index_range.first, range.first),
                             std::max(m_literal_index_range.second, range.second)};
  }
}

MSG_POST* CUT_ATOM_MUST_BE_DRIVEN_BY_COMPOSITE_LEGALITY_RULE::construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl,
                                                                            CDB_ATOM_NODE* atom) const {
  const DEV_FAMILY_ENUM family = legality_impl->get_family();
  const CVE_DODIWYG_TYPE wys = atom->get_wysiwyg_type();
  std::string label = base_port_name(wys, m_port_type);
  const unsigned first = m_literal_index_range.first;
  unsigned last = m_literal_index_range.second;
  // An open end is replaced by the last bit the atom has. The max keeps a port with no bits from
  // wrapping below zero: 0 bits give 1 - 1 = 0.
  if (last == 65535) last = std::max(atom_port_bits(atom, m_port_type), 1u) - 1u;
  // A range ending at bit 0 shows the plain port name. Otherwise the bits are added with the high
  // one first: 0 to 3 gives name[3:0], and 2 to 2 gives name[2].
  if (last != 0) {
    label = first == last ? cut_safe_printf_text("%s[%d]", label.c_str(), static_cast<int>(first))
                          : cut_safe_printf_text("%s[%d:%d]", label.c_str(), static_cast<int>(last),
                                                 static_cast<int>(first));
  }
  const std::string path = atom->get_string_hpath();
  MSG_POST* msg =
      make_ECUT_LEGALITY_RULE_CUT_COMPOSITE_IPORT_LEGALITY_RULE_VIOLATED(label, path, primitive_name(atom, family));
  located(msg, atom);
  // A port the primitive lacks lists the atom's own terms only (see listed_port_bits).
  for (const unsigned i : listed_port_bits(
           atom, m_port_type, {m_literal_index_range.first, static_cast<unsigned short>(last)})) {
    const std::string bit = port_name(wys, m_port_type, static_cast<unsigned short>(i));
    const CDB_ATOM_ITERM* term = atom->get_input_term_by_type(m_port_type, static_cast<unsigned short>(i));
    const CDB_ATOM_OTERM* src = term != nullptr ? term->get_source(CDB_TRAVERSE::FLATTEN) : nullptr;
    MSG_POST* sub;
    // A missing term, a term without a source and a source without a node are all reported as not
    // connected, since there is no driver to name in any of these cases.
    if (src != nullptr && src->get_my_node() != nullptr) {
      const CDB_ATOM_NODE* s = src->get_my_node();
      sub = make_ICUT_LEGALITY_RULE_CUT_IPORT_IS_DRIVEN_BY(bit, path, base_port_name(s->get_wysiwyg_type(),
                                                                                     used_as(src)),
                                                           s->get_string_hpath(), primitive_name(s, family));
    } else {
      sub = make_ICUT_LEGALITY_RULE_CUT_IPORT_IS_NOT_CONNECTED(bit, path);
    }
    located(sub, atom);
    msg->add_msg(sub);
  }
  for (const auto& [kind, port] : m_legal_sources) {
    const CVE_DODIWYG_TYPE kind_wys = wys_type_of_kind(kind);
    // A kind without a WYSIWYG type has no name to show. It is dropped from the list with a debug
    // line, and the rest of the message still goes out.
    if (kind_wys == no_wys_type()) {
      cut_debug_line(
          "Warning: CUT_ATOM_MUST_BE_DRIVEN_BY_COMPOSITE_LEGALITY_RULE --> couldn't lookup WYSIWYG type for "
          "CDB_ATOM_BASIC_TYPE ID=%d\n",
          static_cast<int>(kind));
      continue;
    }
    MSG_POST* sub = make_ICUT_LEGALITY_RULE_CUT_COMPOSITE_IPORT_LEGALITY_RULE_VALID_SOURCE(
        base_port_name(kind_wys, port), primitive_name(kind_wys, family), label, path);
    located(sub, atom);
    msg->add_msg(sub);
  }
  return msg;
}

// ---- must only drive ----

CUT_ATOM_OPORT_MUST_ONLY_DRIVE_COMPOSITE_LEGALITY_RULE::CUT_ATOM_OPORT_MUST_ONLY_DRIVE_COMPOSITE_LEGALITY_RULE(
    DB_OUTPUT_PORT_TYPE port_type, unsigned compute_dest_flags, CUT_LITERAL_INDEX_RANGE range)
    : CUT_ATOM_COMPOSITE_LEGALITY_RULE(COMPOSITE_OR),
      m_port_type(port_type),
      m_compute_dest_flags(compute_dest_flags),
      m_literal_index_range(range) {
  CUT_ASSERT_TEXT(m_port_type != no_output_port(), "m_port_type != dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>()");
}

// Must be called before the first add_legal_destination. Each child copies the limit when it is
// created, so a later change would not reach the children already made.
void CUT_ATOM_OPORT_MUST_ONLY_DRIVE_COMPOSITE_LEGALITY_RULE::set_max_total_fanout(int max_total_fanout) {
  CUT_ASSERT_TEXT(m_legal_destinations.empty(), "m_legal_destinations.empty()");
  m_max_total_fanout = max_total_fanout;
}

// Each legal destination becomes one child, and the OR accepts a fan-out that matches one of them.
// The children get the same port, fan-out limit and bit range, which evaluate_oport_rules depends
// on: it takes the output-wide conditions from the first child and asserts that the ranges agree.
void CUT_ATOM_OPORT_MUST_ONLY_DRIVE_COMPOSITE_LEGALITY_RULE::add_legal_destination(CDB_ATOM_BASIC_TYPE dest_atom_type,
                                                                                   DB_INPUT_PORT_TYPE dest_port_type) {
  CUT_ASSERT_TEXT(dest_atom_type != no_basic_type(), "dest_atom_type != dsym_get_max_cdb_atom_basic_type()");
  CUT_ASSERT_TEXT(dest_port_type != no_input_port(), "dest_port_type != dsym_get_max_enum<DB_INPUT_PORT_TYPE>()");
  m_legal_destinations.emplace_back(dest_atom_type, dest_port_type);
  // This kind of child requires a fan-out, so an output that drives nothing fails the composite
  // even though it drives nothing illegal.
  auto* child = new CUT_ATOM_OPORT_MUST_ONLY_DRIVE_LEGALITY_RULE(m_port_type, dest_atom_type, dest_port_type, 0,
                                                                 CUT_ALL_LITERAL_INDICES);
  child->set_compute_dest_flags(m_compute_dest_flags);
  child->set_max_total_fanout(m_max_total_fanout);
  child->set_literal_index_range(m_literal_index_range);
  add_child_rule(child);
}

MSG_POST* CUT_ATOM_OPORT_MUST_ONLY_DRIVE_COMPOSITE_LEGALITY_RULE::construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl,
                                                                                CDB_ATOM_NODE* atom) const {
  const DEV_FAMILY_ENUM family = legality_impl->get_family();
  const std::string port = base_port_name(atom->get_wysiwyg_type(), m_port_type);
  const std::string path = atom->get_string_hpath();
  MSG_POST* msg = make_ECUT_LEGALITY_RULE_CUT_COMPOSITE_OPORT_LEGALITY_RULE_VIOLATED(port, path,
                                                                                    primitive_name(atom, family));
  located(msg, atom);
  const CDB_ATOM_OTERM* o = atom->get_output_term_by_type(m_port_type, 0);
  if (o != nullptr && cdb_is_connected(o, CDB_TRAVERSE::FLATTEN)) {
    // The fan-out limit is reported before the connections, because an output may drive nothing
    // but legal destinations and still fail by having too many of them.
    if (m_max_total_fanout != CUT_ATOM_OPORT_LEGALITY_RULE::k_no_fanout_limit &&
        o->has_fanout_greater_than(m_max_total_fanout)) {
      MSG_POST* sub = make_ICUT_LEGALITY_RULE_CUT_ATOM_FANOUT_RESTRICTION(port, m_max_total_fanout);
      located(sub, atom);
      msg->add_msg(sub);
    }
    for_each_fanout(o, [&](CDB_ATOM_ITERM* t) {
      if (t->is_connected(false) && t->get_my_node() != nullptr) {
        // The connections are listed whether legal or not, so that the reader can compare them
        // with the valid destinations that follow.
        add_connection_msg(msg, make_ICUT_LEGALITY_RULE_CUT_OPORT_IS_DRIVING, port, path, t, family);
      }
      return true;
    });
  }
  // Runs for an unconnected output too. In that case no connection is listed, and the valid
  // destinations tell the reader what the port is expected to drive.
  add_valid_destination_msgs(msg, atom, family, port, path, m_legal_destinations);
  return msg;
}

// ---- legal destination list ----

CUT_ATOM_OPORT_CAN_ONLY_DRIVE_COMPOSITE_LEGALITY_RULE::CUT_ATOM_OPORT_CAN_ONLY_DRIVE_COMPOSITE_LEGALITY_RULE(
    DB_OUTPUT_PORT_TYPE port_type, unsigned compute_dest_flags, CUT_LITERAL_INDEX_RANGE range)
    : m_port_type(port_type), m_compute_dest_flags(compute_dest_flags), m_literal_index_range(range) {
  CUT_ASSERT_TEXT(m_port_type != no_output_port(), "m_port_type != dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>()");
}

// This rule keeps a plain list of pairs and creates no child rules. my_evaluate looks each fan-out
// up in the list, so further destinations can be added without any order to observe.
void CUT_ATOM_OPORT_CAN_ONLY_DRIVE_COMPOSITE_LEGALITY_RULE::add_legal_destination(CDB_ATOM_BASIC_TYPE dest_atom_type,
                                                                                  DB_INPUT_PORT_TYPE dest_port_type) {
  CUT_ASSERT_TEXT(dest_atom_type != no_basic_type(), "dest_atom_type != dsym_get_max_cdb_atom_basic_type()");
  CUT_ASSERT_TEXT(dest_port_type != no_input_port(), "dest_port_type != dsym_get_max_enum<DB_INPUT_PORT_TYPE>()");
  m_legal_destinations.emplace_back(dest_atom_type, dest_port_type);
}

// Collects the destination atoms that no listed pair covers. The vector must come in empty, since
// evaluate reads an empty result as a pass. An atom reached through two illegal connections is
// entered twice, which does no harm because the vector is only tested for being empty or searched.
void CUT_ATOM_OPORT_CAN_ONLY_DRIVE_COMPOSITE_LEGALITY_RULE::my_evaluate(CDB_ATOM_NODE* atom,
                                                                        std::vector<CDB_ATOM_NODE*>& illegal) const {
  CUT_ASSERT_TEXT(illegal.empty(), "illegal_atom_vec.empty()");
  const PORT_BITS bits = rule_port_bits(atom, m_port_type, m_literal_index_range);
  for_each_fanout_of_bits(atom, m_port_type, bits, [&](CDB_ATOM_ITERM* t) {
    CDB_ATOM_NODE* d = t->get_my_node();
    if (d == nullptr) return true;
    // Atom type and port type have to match together as one pair. If only port P of kind K is
    // listed, a connection to another port of K is illegal, and so is one to port P of another
    // kind.
    const std::pair<CDB_ATOM_BASIC_TYPE, DB_INPUT_PORT_TYPE> key{d->get_basic_type(), t->get_port_type()};
    if (std::find(m_legal_destinations.begin(), m_legal_destinations.end(), key) == m_legal_destinations.end()) {
      illegal.push_back(d);
    }
    return true;
  });
}

// An output without fan-out leaves the list empty and passes, so this rule allows the port to be
// unused, unlike the must-only-drive composite.
bool CUT_ATOM_OPORT_CAN_ONLY_DRIVE_COMPOSITE_LEGALITY_RULE::evaluate(CDB_ATOM_NODE* atom) const {
  std::vector<CDB_ATOM_NODE*> illegal;
  my_evaluate(atom, illegal);
  return illegal.empty();
}

MSG_POST* CUT_ATOM_OPORT_CAN_ONLY_DRIVE_COMPOSITE_LEGALITY_RULE::construct_msg(CUT_ATOM_LEGALITY_IMPL* legality_impl,
                                                                               CDB_ATOM_NODE* atom) const {
  // The search is run again because evaluate keeps no result. Calling this for an atom that passes
  // trips the assertion below.
  std::vector<CDB_ATOM_NODE*> illegal;
  my_evaluate(atom, illegal);
  CUT_ASSERT_TEXT(!illegal.empty(), "!illegal_atom_vec.empty()");
  const DEV_FAMILY_ENUM family = legality_impl->get_family();
  const std::string port = base_port_name(atom->get_wysiwyg_type(), m_port_type);
  const std::string path = atom->get_string_hpath();
  MSG_POST* msg = make_ECUT_LEGALITY_RULE_CUT_COMPOSITE_OPORT_LEGALITY_RULE_VIOLATED_2(port, path,
                                                                                      primitive_name(atom, family));
  located(msg, atom);
  const PORT_BITS bits = rule_port_bits(atom, m_port_type, m_literal_index_range);
  for_each_fanout_of_bits(atom, m_port_type, bits, [&](CDB_ATOM_ITERM* t) {
    // The walk is repeated because the vector holds atoms, while the message needs the input term
    // of each connection to name its port. Connections to atoms that are not in the vector are
    // left out, unlike in the must-only-drive message.
    if (std::find(illegal.begin(), illegal.end(), t->get_my_node()) != illegal.end()) {
      add_connection_msg(msg, make_ECUT_LEGALITY_RULE_CUT_OPORT_IS_DRIVING_ERROR, port, path, t, family);
    }
    return true;
  });
  add_valid_destination_msgs(msg, atom, family, port, path, m_legal_destinations);
  return msg;
}
