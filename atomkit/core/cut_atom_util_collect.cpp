// CUT_ATOM_UTIL collections: atoms of a type, destinations of an output (optionally through delay
// chains), and chains of same-kind atoms connected in series around a seed.
#include <algorithm>
#include <limits>
#include <unordered_set>

#include "atomkit/core/cut_atom_util_internal.h"
#include "platform/catalog/wys_primitives.h"

using platform::cut_au::accepts;
using platform::cut_au::is_any;
using platform::cut_au::is_constant_tied;
using platform::cut_au::is_delay_chain;
using platform::cut_au::iterm_connected;
using platform::cut_au::iterm_usable;

namespace {

using ATOM_SET = std::unordered_set<const CDB_ATOM_NODE*>;

// The maximum of the enum acts as a wildcard that matches atoms of whatever basic type.
bool basic_matches(const CDB_ATOM_NODE* atom, CDB_ATOM_BASIC_TYPE basic) {
  return static_cast<unsigned>(basic) == dsym_get_max_cdb_atom_basic_type() ||
         atom->get_basic_type() == basic;
}

// Declared ahead because visit_destination and this function call each other to follow one delay
// chain into the next.
void collect_oterm_iterm_type(CDB_ATOM_NODE* start_atom, DB_OUTPUT_PORT_TYPE port,
                              DB_INPUT_PORT_TYPE dst_port, CDB_ATOM_BASIC_TYPE basic,
                              std::vector<CDB_ATOM_NODE*>* atom_vec, unsigned short index,
                              bool skip_delay_chains, CDB_TRAVERSE mode, ATOM_SET& seen_chains);

// One destination input: appended when used as dst_port, else looked through when it enters a delay
// chain that was not looked through before.
void visit_destination(CDB_ATOM_ITERM* iterm, DB_INPUT_PORT_TYPE dst_port, CDB_ATOM_BASIC_TYPE basic,
                       std::vector<CDB_ATOM_NODE*>* atom_vec, bool skip_delay_chains, CDB_TRAVERSE chain_mode,
                       ATOM_SET& seen_chains) {
  CDB_ATOM_NODE* atom = iterm->get_my_node();
  CUT_AU_CHECK(atom != NULL);
  // The port test decides first. An input used as dst_port ends the search here even if its atom
  // has the wrong basic type, so a delay chain entered through the wanted port is never looked
  // through. With the wildcard dst_port each input matches, and skip_delay_chains then has no
  // effect.
  if (is_any(dst_port) || iterm->is_used_as(dst_port)) {
    // Appended once per matching input, so an atom fed through two such inputs appears twice.
    if (basic_matches(atom, basic)) atom_vec->push_back(atom);
    return;
  }
  // The insertion stands last in the condition, so only chains that are about to be walked are
  // recorded. A second arrival fails the insertion, which stops the recursion on rings of chains.
  if (skip_delay_chains && iterm->is_used_as(DB_DATA_IN) && is_delay_chain(atom) &&
      seen_chains.insert(atom).second) {
    collect_oterm_iterm_type(atom, DB_DATA_OUT, dst_port, basic, atom_vec, 0, true, chain_mode, seen_chains);
  }
}

// Appends to atom_vec and never clears it, since recursive calls and the calls for other bits
// share the vector. The wildcard port walks all outputs and ignores index; a specific port walks
// only the bit at index.
void collect_oterm_iterm_type(CDB_ATOM_NODE* start_atom, DB_OUTPUT_PORT_TYPE port,
                              DB_INPUT_PORT_TYPE dst_port, CDB_ATOM_BASIC_TYPE basic,
                              std::vector<CDB_ATOM_NODE*>* atom_vec, unsigned short index,
                              bool skip_delay_chains, CDB_TRAVERSE mode, ATOM_SET& seen_chains) {
  CUT_AU_CHECK(start_atom != NULL);
  CUT_AU_CHECK(atom_vec != NULL);
  if (is_any(port)) {
    for (CDB_ATOM_OTERM* oterm : oterms(start_atom)) {
      if (!cdb_is_connected(oterm, mode)) continue;
      for (auto it = oterm->begin_iterm_fanout(mode), end = oterm->end_iterm_fanout(); it != end; ++it) {
        CDB_ATOM_ITERM* iterm = *it;
        // The wildcard walk passes over null and constant-tied inputs. The walk of a specific port
        // below reports a null input as an internal error and does not test for constants.
        if (iterm == nullptr || !iterm_connected(iterm, mode) || is_constant_tied(iterm)) continue;
        // Chains found in the wildcard walk are followed in FLATTEN mode whatever mode the caller
        // gave, while the specific walk passes its own mode on.
        visit_destination(iterm, dst_port, basic, atom_vec, skip_delay_chains, CDB_TRAVERSE::FLATTEN,
                          seen_chains);
      }
    }
    return;
  }
  // A port the atom does not implement yields nothing and is no error.
  if (!start_atom->implements(port)) return;
  CDB_ATOM_OTERM* oterm = start_atom->get_output_term_by_type(port, index);
  if (oterm == nullptr || !cdb_is_connected(oterm, mode)) return;
  for (auto it = oterm->begin_iterm_fanout(mode), end = oterm->end_iterm_fanout(); it != end; ++it) {
    CDB_ATOM_ITERM* iterm = *it;
    CUT_AU_CHECK(iterm != NULL);
    if (!iterm_connected(iterm, mode)) continue;
    visit_destination(iterm, dst_port, basic, atom_vec, skip_delay_chains, mode, seen_chains);
  }
}

// Runs the walk for each bit of the port, taking the width from the primitive's catalogue entry.
// The port must exist there, or an internal error is reported.
void collect_every_bit(CDB_ATOM_NODE* start_atom, DB_OUTPUT_PORT_TYPE oterm_type, DB_INPUT_PORT_TYPE dst_port,
                       CDB_ATOM_BASIC_TYPE basic, std::vector<CDB_ATOM_NODE*>* atom_vec,
                       bool skip_delay_chains, CDB_TRAVERSE mode) {
  CUT_AU_CHECK(start_atom != NULL);
  const CVE_DODIWYG_PORT_MAP* port_map =
      WYS_INFO::get_output_port_map_value(start_atom->get_wysiwyg_type(), oterm_type, 1);
  CUT_AU_CHECK_TEXT(port_map != nullptr && port_map->port_type == oterm_type,
                    "port_map.port_type_index == oterm_type");
  // The bound keeps each bit number within unsigned short, so the cast in the loop below loses
  // nothing.
  CUT_AU_CHECK_TEXT(port_map->width < std::numeric_limits<unsigned short>::max(),
                    "port_map.size >= 0 && port_map.size < STL_NUMERIC_LIMITS(unsigned short)::max()");
  // One set serves all bits: a delay chain reached from bit 0 and again from bit 3 is looked
  // through once, and its destinations are not added twice.
  ATOM_SET seen_chains;
  for (unsigned bit = 0; bit < port_map->width; ++bit) {
    collect_oterm_iterm_type(start_atom, oterm_type, dst_port, basic, atom_vec,
                             static_cast<unsigned short>(bit), skip_delay_chains, mode, seen_chains);
  }
}

}  // namespace

// The vector must arrive empty, unlike in the get_atoms_via_... functions, which append to what is
// there.
void CUT_ATOM_UTIL::get_atoms_by_type(std::vector<CDB_ATOM_NODE*>& atom_vec, CDB_ATOM_NETLIST* atom_netlist,
                                      CDB_ATOM_TYPE type, CUT_ATOM_FILTER filter) {
  CUT_AU_CHECK(atom_netlist != NULL);
  CUT_AU_CHECK(atom_vec.empty());
  const bool any_type = static_cast<unsigned>(type) == dsym_get_max_cdb_atom_type();
  for (CDB_ATOM_NODE* atom : atom_netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    if ((any_type || atom->get_atom_type() == type) && accepts(filter, atom)) atom_vec.push_back(atom);
  }
}

// Works by destination atom and ignores which input is reached. An atom with two inputs on this
// output is appended twice, and a missing or unconnected output adds nothing.
void CUT_ATOM_UTIL::get_atoms_via_atom_oterm(std::vector<CDB_ATOM_NODE*>& atom_vec, CDB_ATOM_NODE* atom,
                                             DB_OUTPUT_PORT_TYPE port, unsigned short index,
                                             CUT_ATOM_FILTER filter, CDB_TRAVERSE mode) {
  CUT_AU_CHECK(atom);
  CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(port, index);
  if (oterm == nullptr || !cdb_is_connected(oterm, mode)) return;
  for (auto it = oterm->begin_iterm_fanout(mode), end = oterm->end_iterm_fanout(); it != end; ++it) {
    CDB_ATOM_NODE* dst_atom = (*it)->get_my_node();
    if (dst_atom != nullptr && accepts(filter, dst_atom)) atom_vec.push_back(dst_atom);
  }
}

void CUT_ATOM_UTIL::get_atoms_via_atom_oterm_skip_delay_chains(std::vector<CDB_ATOM_NODE*>& atom_vec,
                                                               CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port,
                                                               unsigned short index, CUT_ATOM_FILTER filter,
                                                               CDB_TRAVERSE mode) {
  // No filter is passed here, because one that rejects delay chains would drop them before their
  // destinations are found. The caller's filter is applied in the sweep below.
  get_atoms_via_atom_oterm(atom_vec, atom, port, index, nullptr, mode);
  // One sweep to a fixed point: kept atoms are compacted to the front, the destinations of each
  // delay chain are appended behind and scanned in turn (the same order as pass after pass). A
  // delay chain met again adds nothing, so rings of delay chains end.
  ATOM_SET seen_chains;
  // Take [A, D, B] where delay chain D drives C. A stays at 0, D appends C to give [A, D, B, C], B
  // moves to 1 and C to 2, and the resize leaves [A, B, C]. The sweep starts at index 0, so
  // entries the caller already had in the vector are filtered and looked through too.
  size_t kept = 0;
  // The size must be read again on each pass, because the body appends atoms that still have to be
  // scanned.
  for (size_t read = 0; read < atom_vec.size(); ++read) {
    CDB_ATOM_NODE* current = atom_vec[read];
    if (is_delay_chain(current)) {
      if (seen_chains.insert(current).second) {
        get_atoms_via_atom_oterm(atom_vec, current, DB_DATA_OUT, 0, nullptr, mode);
      }
      continue;
    }
    // kept never exceeds read, so this write cannot overwrite an atom that has not been scanned
    // yet.
    if (accepts(filter, current)) atom_vec[kept++] = current;
  }
  atom_vec.resize(kept);
}

void CUT_ATOM_UTIL::get_atoms_via_atom_oterm_iterm_type(CDB_ATOM_NODE* start_atom, DB_OUTPUT_PORT_TYPE port,
                                                        DB_INPUT_PORT_TYPE dst_port,
                                                        CDB_ATOM_BASIC_TYPE basic,
                                                        std::vector<CDB_ATOM_NODE*>* atom_vec,
                                                        unsigned short index, bool skip_delay_chains,
                                                        CDB_TRAVERSE mode) {
  // The set lives for one call, so separate calls for different bits may each look through the
  // same delay chain.
  ATOM_SET seen_chains;
  collect_oterm_iterm_type(start_atom, port, dst_port, basic, atom_vec, index, skip_delay_chains, mode,
                           seen_chains);
}

// Without an index, the walk covers each bit of the port and does not look through delay chains.
void CUT_ATOM_UTIL::get_atoms_via_atom_oterm_iterm_type(CDB_ATOM_NODE* start_atom, DB_OUTPUT_PORT_TYPE port,
                                                        DB_INPUT_PORT_TYPE dst_port,
                                                        CDB_ATOM_BASIC_TYPE basic,
                                                        std::vector<CDB_ATOM_NODE*>* atom_vec,
                                                        CDB_TRAVERSE mode) {
  collect_every_bit(start_atom, port, dst_port, basic, atom_vec, false, mode);
}

void CUT_ATOM_UTIL::get_atoms_via_atom_oterm_iterm_type_skip_delay_chains(
    CDB_ATOM_NODE* start_atom, DB_OUTPUT_PORT_TYPE port, DB_INPUT_PORT_TYPE dst_port,
    CDB_ATOM_BASIC_TYPE basic, std::vector<CDB_ATOM_NODE*>* atom_vec, unsigned short index,
    CDB_TRAVERSE mode) {
  get_atoms_via_atom_oterm_iterm_type(start_atom, port, dst_port, basic, atom_vec, index, true, mode);
}

void CUT_ATOM_UTIL::get_atoms_via_atom_oterm_iterm_type_skip_delay_chains(
    CDB_ATOM_NODE* start_atom, DB_OUTPUT_PORT_TYPE port, DB_INPUT_PORT_TYPE dst_port,
    CDB_ATOM_BASIC_TYPE basic, std::vector<CDB_ATOM_NODE*>* atom_vec, CDB_TRAVERSE mode) {
  collect_every_bit(start_atom, port, dst_port, basic, atom_vec, true, mode);
}

// Fills atom_vec in signal order, from the farthest source to the last destination, and returns
// the seed's index in it. For A to B to C with seed B, the backward walk gives [B, A], the
// reversal [A, B], and the forward walk [A, B, C], so the result is 1. in_index applies to the
// backward walk only; the forward walk takes each output bit.
int CUT_ATOM_UTIL::get_atoms_of_same_type_connected_in_series(
    CDB_ATOM_NODE* seed_atom, DB_INPUT_PORT_TYPE in_port, DB_OUTPUT_PORT_TYPE out_port,
    std::vector<CDB_ATOM_NODE*>* atom_vec, unsigned short in_index, unsigned short /*unused*/,
    CUT_ATOM_FILTER filter, CDB_TRAVERSE mode) {
  CUT_AU_CHECK(seed_atom);
  CUT_AU_CHECK(atom_vec);
  const CDB_ATOM_BASIC_TYPE seed_basic = seed_atom->get_basic_type();
  atom_vec->clear();
  atom_vec->push_back(seed_atom);
  // Every atom the walks pass, collected or not: meeting one again means a ring, and the walk ends.
  ATOM_SET passed{seed_atom};

  for (CDB_ATOM_NODE* current = seed_atom;;) {
    if (!current->implements(in_port)) break;
    CDB_ATOM_ITERM* iterm = current->get_input_term_by_type(in_port, in_index);
    // The walk towards the sources ends at an input that is missing, unconnected or tied to a
    // constant.
    if (!iterm_usable(iterm, mode)) break;
    CDB_ATOM_OTERM* source = iterm->get_source(mode);
    if (source == nullptr || !cdb_is_connected(source, mode)) break;
    if (!is_any(out_port) && !source->is_used_as(out_port)) break;
    current = source->get_my_node();
    if (!passed.insert(current).second) break;
    // Atoms of another kind are stepped through without being collected, so two collected
    // neighbours need not be directly connected. This has to precede the filter, which would
    // otherwise end the walk on such an atom.
    if (current->get_basic_type() != seed_basic) continue;
    if (!accepts(filter, current)) break;
    atom_vec->push_back(current);
  }

  // The backward walk collected from the seed outwards, so the reversal puts the farthest source
  // first and the seed last, where the forward walk can append behind it.
  if (atom_vec->size() > 1) std::reverse(atom_vec->begin(), atom_vec->end());
  const size_t seed_idx = atom_vec->size() - 1;
  CUT_AU_CHECK((*atom_vec)[seed_idx] == seed_atom);

  std::vector<CDB_ATOM_NODE*> next;
  for (CDB_ATOM_NODE* current = seed_atom;;) {
    next.clear();
    collect_every_bit(current, out_port, in_port, seed_basic, &next, false, mode);
    // The chain goes on only through a single matching input of the seed's kind. Two of them end
    // it, even when both belong to the same atom; destinations of other kinds are not counted and
    // are not stepped through.
    if (next.size() != 1 || !accepts(filter, next.front())) break;
    // The set still holds the atoms of the backward walk. In a ring A to B to A seeded at A, the
    // backward walk gives [B, A]; the forward walk then meets B again and stops, so B is not
    // listed twice.
    if (!passed.insert(next.front()).second) break;
    current = next.front();
    atom_vec->push_back(current);
  }
  return static_cast<int>(seed_idx);
}
