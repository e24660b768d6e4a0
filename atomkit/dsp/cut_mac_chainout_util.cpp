// CUT_MAC_CHAINOUT_UTIL and the Dravon generation's class: chain-out adder and accumulator use, and
// the checks of the CHAININ and CHAINOUT connections of cascaded DSP blocks.
#include "cut_mac_chainout_util.h"

#include <vector>

#include "atomkit/dsp/cut_mac_internal.h"
#include "cut_mac_util_class_gen.h"
#include "cut_msg_factories.h"
#include "platform/catalog/cdb_atom_types.h"

using namespace cut_mac;

namespace {

// An empty list matches no mode, so the result is then false.
bool mode_in(int mode, std::initializer_list<int> modes) {
  for (int m : modes) {
    if (m == mode) return true;
  }
  return false;
}

// A chain-in bit: its term, and its source when it is driven (null for a constant or an open bit).
struct CHAIN_BIT {
  const CDB_ATOM_ITERM* term = nullptr;
  const CDB_ATOM_OTERM* source = nullptr;
  // A bit with no term at all counts as open, the same as a term that is not connected.
  bool connected() const { return term != nullptr && term->is_connected(true); }
  // Testing connected() first keeps a null term from reaching is_tied().
  bool constant() const { return connected() && is_tied(term); }
};

// The chain-in bits below the width that a term can have, from one walk over the atom's terms.
std::vector<CHAIN_BIT> chain_bits(const CDB_ATOM_NODE* atom, unsigned width) {
  // The vector holds bits_held(width) entries, which can be fewer than the width, so callers that
  // need the whole port must compare their count with the width and not with the size of this
  // vector. Entries whose term is not found keep their null defaults and read as open.
  std::vector<CHAIN_BIT> bits(bits_held(width));
  for_each_iterm(atom, DB_CHAININ, [&](const CDB_ATOM_ITERM* term) {
    // The range test has to come first because the index is used to subscript the vector. If two
    // terms carry the same index, the first one met is kept.
    if (term->get_index() >= bits.size() || bits[term->get_index()].term != nullptr) return;
    CHAIN_BIT& bit = bits[term->get_index()];
    bit.term = term;
    if (bit.connected() && !bit.constant()) bit.source = term->get_source(CDB_TRAVERSE::FLATTEN);
  });
  return bits;
}

// Whether some chain-in bit is driven by a source: the chain input is in use.
bool chain_input_driven(const std::vector<CHAIN_BIT>& bits) {
  for (const CHAIN_BIT& bit : bits) {
    if (bit.source != nullptr) return true;
  }
  return false;
}

}  // namespace

CUT_MAC_CHAINOUT_UTIL::CUT_MAC_CHAINOUT_UTIL(const CUT_MAC_UTIL_CLASS_GEN& gen)
    : m_basic_util(gen.get_basic_util_obj()), m_debug_dump(gen.get_debug_dump()) {
  // The checks below call m_basic_util without testing it, so a null pointer has to be stopped
  // here.
  CUT_MAC_ASSERT_TEXT(m_basic_util != nullptr, "m_basic_util != nullptr");
}

CUT_MAC_CHAINOUT_UTIL::~CUT_MAC_CHAINOUT_UTIL() = default;

bool CUT_MAC_CHAINOUT_UTIL::is_chainout_adder_used(const CDB_ATOM_NODE* atom_mac,
                                                   const CDB_SGATE_NODE* sgate_mac) const {
  check_nodes_alt(atom_mac, sgate_mac);
  // The sgate node decides when it is given; the atom is read only when sgate_mac is null.
  if (sgate_mac != nullptr) return wys(sgate_mac)->get_param_bool(WYS_PARAM_USE_CHAINADDER);
  // A block without the flag (a floating-point block, or one loaded without it) has the adder off.
  return get_bool(atom_mac, CGA_BOOL_USE_CHAINADDER);
}

bool CUT_MAC_CHAINOUT_UTIL::is_chainout_accum_used(const CDB_ATOM_NODE* atom_mac,
                                                   const CDB_SGATE_NODE* sgate_mac) const {
  check_nodes_alt(atom_mac, sgate_mac);
  if (sgate_mac != nullptr) {
    const CDB_SGATE_ITERM* acc = sgate_mac->get_iterm_by_type(DB_ACCUMULATE, 0);
    // Only ground rules the signal out, so an accumulate input tied to any other constant still
    // counts as use. A connection on either the node's own side or the parent's side is enough.
    if (acc != nullptr && (acc->is_connected() || acc->is_parent_connected()) && !acc->is_gnd()) return true;
    // A nonzero load constant counts as accumulator use even when the accumulate input is open or
    // grounded.
    return wys(sgate_mac)->get_param_int(WYS_PARAM_LOAD_CONST_VALUE) != 0;
  }
  if (bit_driven_not_gnd(atom_mac, DB_ACCUMULATE)) return true;
  return get_uint(atom_mac, CGA_UINT_LOAD_CONST_VALUE) != 0;
}

bool CUT_MAC_CHAINOUT_UTIL::can_have_chainout_accum(const CDB_ATOM_NODE* atom_mac,
                                                    const CDB_SGATE_NODE* sgate_mac) const {
  // The accumulator is allowed in exactly the modes that allow the chain-out adder, so a change to
  // that mode set moves both.
  return can_have_chainout_adder(atom_mac, sgate_mac);
}

// The result is always false, which lets a check report its message and fail in a single return
// statement.
bool CUT_MAC_CHAINOUT_UTIL::finding(MSG_E* error_msg, const CDB_ATOM_NODE* atom_mac) const {
  m_basic_util->report_error(error_msg, atom_mac);
  return false;
}

bool CUT_MAC_CHAINOUT_UTIL::holds_chainadder_flag(const CDB_ATOM_NODE* atom_mac) const {
  bool use = false;
  // What matters is whether the flag is present, not its value: a flag that is held but off
  // passes. The value read into use is dropped.
  if (read_bool(atom_mac, CGA_BOOL_USE_CHAINADDER, &use)) return true;
  m_basic_util->report_error(make_ECUT_ATOM_CONTENT_NOT_SUPPORTED(
                                 atom_mac->get_name().str(), cdb_atom_type_name(atom_mac->get_atom_type()),
                                 "it holds no " + platform::cga_id_to_debug_name(platform::CGA_KIND_BOOL,
                                                                                 CGA_BOOL_USE_CHAINADDER)),
                             atom_mac);
  return false;
}

bool CUT_MAC_CHAINOUT_UTIL::is_legal(CDB_ATOM_NODE* atom_mac, CDB_SGATE_NODE* sgate_mac) {
  if (sgate_mac != nullptr) CUT_MAC_FAIL("Unhandled");
  // The checks run in this order and stop at the first failure, so one call reports at most one of
  // these findings. The flag's presence is tested first because the later checks read a missing
  // flag as an adder that is off and could pass on it.
  return holds_chainadder_flag(atom_mac) && chainadder_mac_mode_check(atom_mac) &&
         is_chainin_legaly_connected(atom_mac) && is_chainout_legaly_connected(atom_mac);
}

// Only an adder that is switched on can fail here. In the Dravon class, for example, an adder on
// in mode 4 passes, while one on in mode 6 is reported.
bool CUT_MAC_CHAINOUT_UTIL::chainadder_mac_mode_check(CDB_ATOM_NODE* atom_mac) {
  const bool use = is_chainout_adder_used(atom_mac, nullptr);
  if (!use || can_have_chainout_adder(atom_mac, nullptr)) return true;
  return finding(make_ECUT_CUT_MAC_ILLEGAL_CHAINOUT(path(atom_mac)), atom_mac);
}

// This gives the same verdict and message as chainadder_mac_mode_check(), so the two need to
// change together.
bool CUT_MAC_CHAINOUT_UTIL::is_chainadder_legal_for_mac_mode(CDB_ATOM_NODE* atom_mac) {
  if (!is_chainout_adder_used(atom_mac, nullptr) || can_have_chainout_adder(atom_mac, nullptr)) return true;
  return finding(make_ECUT_CUT_MAC_ILLEGAL_CHAINOUT(path(atom_mac)), atom_mac);
}

// This is the strict form of the chain-in check: besides the kind of each source it tests that the
// port is complete and that each source bit reaches this atom once. An atom without a chain-in
// port passes.
bool CUT_MAC_CHAINOUT_UTIL::is_chainin_legaly_connected(CDB_ATOM_NODE* atom_mac) {
  const bool use = is_chainout_adder_used(atom_mac, nullptr);
  const unsigned width = m_basic_util->get_input_port_width(atom_mac, nullptr, DB_CHAININ);
  if (width == 0) return true;
  // A chain input in use takes every bit from a chain-out: a constant bit is wrong either way.
  const std::vector<CHAIN_BIT> bits = chain_bits(atom_mac, width);
  const bool in_use = use || chain_input_driven(bits);
  const CDB_ATOM_NODE* recorded = nullptr;
  unsigned counted = 0;
  for (const CHAIN_BIT& bit : bits) {
    if (!bit.connected() || bit.constant()) {
      // An open bit fails at once only when the adder is on; a constant bit also fails when some
      // other bit is driven. With the adder off and no bit driven, open and constant bits are
      // skipped.
      if ((!bit.connected() && use) || (bit.constant() && in_use)) {
        return finding(make_ECUT_CUT_MAC_CHAININ_MUST_BE_CONNECTED_BY_CHAINOUT(path(atom_mac), iport_name(DB_CHAININ)), atom_mac);
      }
      continue;
    }
    if (bit.source == nullptr || !oterm_is(bit.source, DB_CHAINOUT)) {
      return finding(make_ECUT_CUT_MAC_CHAININ_MUST_BE_CONNECTED_BY_CHAINOUT(path(atom_mac), iport_name(DB_CHAININ)), atom_mac);
    }
    const CDB_ATOM_NODE* source_atom = bit.source->get_my_node();
    // The first driven bit fixes the source atom, and each later driven bit must come from that
    // same atom.
    if (recorded == nullptr) recorded = source_atom;
    if (source_atom != recorded) {
      return finding(make_ECUT_CUT_MAC_CHAIN_FEED_BY_TWO_ATOM(iport_name(DB_CHAININ), path(atom_mac), path(recorded), path(source_atom)),
                     atom_mac);
    }
    ++counted;
    // Count how many inputs of this atom the source bit feeds; inputs on other atoms are not
    // counted. A chain-out bit wired to both bit 3 and bit 4 here gives 2 and is refused.
    unsigned pins = 0;
    for (auto it = bit.source->begin_iterm_fanout(CDB_TRAVERSE::FLATTEN); it != bit.source->end_iterm_fanout(); ++it) {
      if ((*it)->get_my_node() == atom_mac) ++pins;
    }
    if (pins != 1) {
      return finding(make_ECUT_CUT_MAC_ILLEGAL_CHAIN_FANOUT(oport_name(DB_CHAINOUT), path(source_atom), path(atom_mac)),
                     atom_mac);
    }
  }
  // Bits above those a term can have count as open (an atom never has every bit a port can name, so
  // a chain input in use has been refused above).
  if (counted > 0 && counted < width) {
    return finding(make_ECUT_CUT_MAC_CHAININ_MUST_BE_CONNECTED_BY_CHAINOUT(path(atom_mac), iport_name(DB_CHAININ)),
                   atom_mac);
  }
  return true;
}

// Each chain-out bit that has fanout may feed only chain-in inputs of the same index. With
// all_or_none set, the port must also have either all of its bits in use or none.
bool CUT_MAC_CHAINOUT_UTIL::chainout_connections(CDB_ATOM_NODE* atom_mac, bool all_or_none) {
  const unsigned width = m_basic_util->get_output_port_width(atom_mac, nullptr, DB_CHAINOUT);
  if (width == 0) return true;
  // The chain-out bits below the width that a term can have, from one walk over the atom's terms.
  std::vector<const CDB_ATOM_OTERM*> outs(bits_held(width), nullptr);
  for_each_oterm(atom_mac, DB_CHAINOUT, [&](const CDB_ATOM_OTERM* term) {
    if (term->get_literal_index() < outs.size() && outs[term->get_literal_index()] == nullptr) outs[term->get_literal_index()] = term;
  });
  bool bad = false;
  unsigned counted = 0;
  for (unsigned i = 0; i < outs.size() && !bad; ++i) {
    const CDB_ATOM_OTERM* out = outs[i];
    // A bit that is missing or has no fanout is not an error by itself; it only stays out of the
    // count.
    if (out == nullptr || !out->has_fanout(CDB_TRAVERSE::FLATTEN)) continue;
    ++counted;
    for (auto it = out->begin_iterm_fanout(CDB_TRAVERSE::FLATTEN); it != out->end_iterm_fanout(); ++it) {
      const CDB_ATOM_ITERM* sink = *it;
      // Bit 5 may feed chain-in bit 5, but a sink at chain-in bit 6, or on any other port, fails
      // the whole check.
      if (!iterm_is(sink, DB_CHAININ) || sink->get_index() != i) bad = true;
    }
  }
  // The count is compared with the full port width and not with the number of bits held. For a
  // width of 8, counts of 0 and 8 pass; a count of 5 passes only when all_or_none is false.
  if (!bad && (!all_or_none || counted == 0 || counted == width)) return true;
  return finding(make_ECUT_CUT_MAC_CHAINOUT_MUST_BE_CONNECTED_TO_CHAININ(path(atom_mac), oport_name(DB_CHAINOUT)),
                 atom_mac);
}

bool CUT_MAC_CHAINOUT_UTIL::is_chainout_legaly_connected(CDB_ATOM_NODE* atom_mac) {
  return chainout_connections(atom_mac, true);
}

bool CUT_MAC_CHAINOUT_UTIL::is_port_chainout_terms_legally_connected(CDB_ATOM_NODE* atom_mac) {
  // A partly used chain-out passes here, unlike in is_chainout_legaly_connected(); the bits in use
  // still have to match by port and index.
  return chainout_connections(atom_mac, false);
}

// This is the looser form of is_chainin_legaly_connected(): open bits pass even with the adder on,
// and neither the number of driven bits nor the source's fanout is tested. It does add one
// refusal, for an atom that feeds its own chain input.
bool CUT_MAC_CHAINOUT_UTIL::is_port_chainin_terms_legally_connected(CDB_ATOM_NODE* atom_mac) {
  const bool use = is_chainout_adder_used(atom_mac, nullptr);
  const unsigned width = m_basic_util->get_input_port_width(atom_mac, nullptr, DB_CHAININ);
  if (width == 0) return true;
  const std::vector<CHAIN_BIT> bits = chain_bits(atom_mac, width);
  const bool in_use = use || chain_input_driven(bits);
  const CDB_ATOM_NODE* recorded = nullptr;
  for (const CHAIN_BIT& bit : bits) {
    if (!bit.connected()) continue;
    if (bit.constant()) {
      if (in_use) {
        return finding(make_ECUT_CUT_MAC_CHAININ_MUST_BE_CONNECTED_BY_CHAINOUT(path(atom_mac), iport_name(DB_CHAININ)), atom_mac);
      }
      continue;
    }
    if (bit.source == nullptr || !oterm_is(bit.source, DB_CHAINOUT)) {
      return finding(make_ECUT_CUT_MAC_CHAININ_MUST_BE_CONNECTED_BY_CHAINOUT(path(atom_mac), iport_name(DB_CHAININ)), atom_mac);
    }
    const CDB_ATOM_NODE* source_atom = bit.source->get_my_node();
    if (recorded != nullptr) {
      if (source_atom != recorded) {
        return finding(
            make_ECUT_CUT_MAC_CHAIN_FEED_BY_TWO_ATOM(iport_name(DB_CHAININ), path(atom_mac), path(recorded), path(source_atom)),
            atom_mac);
      }
      continue;
    }
    recorded = source_atom;
    // Testing for self-feeding on the first driven bit is enough, because later bits must come
    // from the same recorded atom.
    if (source_atom == atom_mac) return finding(make_ECUT_MAC_CHAINOUT_NOT_CONNECT_CHAININ(path(atom_mac)), atom_mac);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------------
// Dravon generation

bool CUT_MAC_OD_CHAINOUT_UTIL::can_feed_chainout_adder(const CDB_ATOM_NODE* atom_mac,
                                                       const CDB_SGATE_NODE* sgate_mac) const {
  // This list is the single place where the class's chain modes are set: can_have_chainout_adder()
  // forwards to it, and the accumulator test follows the adder's answer.
  return mode_in(m_basic_util->get_basic_mode(atom_mac, sgate_mac), {4, 5, 7, 9});
}

bool CUT_MAC_OD_CHAINOUT_UTIL::can_have_chainout_adder(const CDB_ATOM_NODE* atom_mac,
                                                       const CDB_SGATE_NODE* sgate_mac) const {
  return can_feed_chainout_adder(atom_mac, sgate_mac);
}

// Shared by the generations' files.
bool cut_mac_mode_in(int mode, std::initializer_list<int> modes) { return mode_in(mode, modes); }
