// The consistency check of an atom netlist hierarchy: ownership, ids, terms and both sides of
// every connection.
#include <unordered_set>

#include "platform/netlist/cdb_atom_netlist.h"

namespace {

struct VERIFY_STATE {
  std::unordered_set<unsigned> ids;
  uint64_t sourced_inputs = 0;  // inputs that name a source
  uint64_t listed_inputs = 0;   // entries of all fan-out lists
  std::string problem;
  // Checks of the links that only the netlist sees: an input with no source is on no list, and a
  // list's backward links (and its last entry) mirror its forward ones, which are known sound.
  bool (*unlinked)(const CDB_ATOM_ITERM*) = nullptr;
  bool (*back_links_agree)(const CDB_ATOM_OTERM*) = nullptr;

  bool fail(const std::string& what, const CDB_ATOM_NODE* atom) {
    problem = what + " (atom " + std::to_string(atom->get_id()) + " '" + atom->get_name() + "')";
    return false;
  }
};

bool verify_atom(const CDB_ATOM_NETLIST& netlist, const CDB_ATOM_NODE* atom, VERIFY_STATE& state) {
  if (atom->get_parent_netlist() != &netlist) return state.fail("atom listed in a netlist it does not belong to", atom);
  if (!state.ids.insert(atom->get_id()).second) return state.fail("two atoms share an id", atom);
  if (netlist.get_atom_by_id(atom->get_id()) != atom) return state.fail("the id does not lead back to the atom", atom);
  for (unsigned slot = 0; slot < atom->iterm_slot_count(); ++slot) {
    const CDB_ATOM_ITERM* term = atom->iterm_slot(slot);
    if (term->is_empty_slot()) continue;
    if (term->get_my_node() != atom) return state.fail("an input term does not lead back to its atom", atom);
    const CDB_ATOM_OTERM* source = term->get_source(CDB_TRAVERSE::RAW);
    if (source == nullptr) {
      if (!state.unlinked(term)) return state.fail("an input with no source is linked into a fan-out list", atom);
      continue;
    }
    if (term->is_constant()) return state.fail("an input tied to a constant has a source", atom);
    if (source->is_empty_slot() || source->get_my_node() == nullptr)
      return state.fail("an input's source is no output term", atom);
    ++state.sourced_inputs;
  }
  for (unsigned slot = 0; slot < atom->oterm_slot_count(); ++slot) {
    const CDB_ATOM_OTERM* oterm = atom->oterm_slot(slot);
    if (oterm == nullptr || oterm->is_empty_slot()) continue;
    if (oterm->get_my_node() != atom) return state.fail("an output term does not lead back to its atom", atom);
    // The walk is bounded by the count, so a ring in the list cannot hold the check.
    unsigned listed = 0;
    for (const CDB_ATOM_ITERM* sink = oterm->begin_raw_iterm_fanout(); sink != nullptr;
         sink = sink->get_next_fanout(CDB_TRAVERSE::RAW)) {
      if (++listed > oterm->fanout_count()) return state.fail("a fan-out list is longer than its count", atom);
      if (sink->get_source(CDB_TRAVERSE::RAW) != oterm)
        return state.fail("a fan-out list holds an input of another source", atom);
    }
    if (listed != oterm->fanout_count()) return state.fail("a fan-out list is shorter than its count", atom);
    if (!state.back_links_agree(oterm)) return state.fail("a fan-out list's backward links disagree with it", atom);
    state.listed_inputs += listed;
  }
  return true;
}

bool verify_netlist(const CDB_ATOM_NETLIST& netlist, VERIFY_STATE& state) {
  for (const CDB_ATOM_NODE* atom : netlist.raw_nodes()) {
    if (atom == nullptr) {
      state.problem = "a null atom in the node list of '" + netlist.get_name() + "'";
      return false;
    }
    if (!verify_atom(netlist, atom, state)) return false;
  }
  for (const auto& child : netlist.child_netlists()) {
    if (child->get_parent() != &netlist) {
      state.problem = "child netlist '" + child->get_name() + "' names another parent";
      return false;
    }
    if (!verify_netlist(*child, state)) return false;
  }
  return true;
}

}  // namespace

bool CDB_ATOM_NETLIST::verify(std::string* problem) const {
  VERIFY_STATE state;
  state.unlinked = [](const CDB_ATOM_ITERM* term) { return term->next() == nullptr && term->prev() == nullptr; };
  state.back_links_agree = [](const CDB_ATOM_OTERM* oterm) {
    const CDB_ATOM_ITERM* prev = nullptr;
    for (const CDB_ATOM_ITERM* sink = oterm->first(); sink != nullptr; sink = sink->next()) {
      if (sink->prev() != prev) return false;
      prev = sink;
    }
    return oterm->last() == prev;
  };
  bool ok = verify_netlist(*this, state);
  // Every list entry names its own source, and an input sits on one list at most: equal totals
  // mean every connected input is on its source's list.
  if (ok && state.sourced_inputs != state.listed_inputs) {
    ok = false;
    state.problem = "connected inputs missing from their sources' fan-out lists";
  }
  if (!ok && problem != nullptr) *problem = state.problem;
  return ok;
}
