// A netlist walk as whole node lists, for sharing it among threads without walking it first.
//
//   for (const CDB_ATOM_WALK_RUN& run : cdb_atom_walk_runs(netlist, CDB_TRAVERSE::FLATTEN))
//     for (CDB_ATOM_NODE* const* it = run.begin; it != run.end; ++it)
//       if (cdb_atom_in_walk(*it, CDB_TRAVERSE::FLATTEN, false, run.top)) ...
//
// One run per netlist the walk of nodes(mode) enters: the walked netlist first, then (in the
// hierarchical modes) the flattenable child netlists below it, depth first. Every atom the walk
// reports is in exactly one run and passes cdb_atom_in_walk there; the order differs from the
// walk's (a child's atoms come in the child's run, not at its blackbox). The runs point into the
// netlists' lists: valid while the netlists are not edited. Building them costs one step per
// blackbox, not per atom.
#pragma once

#include <vector>

#include "platform/netlist/cdb_atom_netlist.h"

struct CDB_ATOM_WALK_RUN {
  CDB_ATOM_NODE* const* begin;
  CDB_ATOM_NODE* const* end;
  bool top;  // the run is the walked netlist's own list
};

// Whether the walk in `mode` reports an atom of a list it enters; `top`: the list is the walked
// netlist's own. The rule of CDB_ATOM_ITERATOR: RAW reports everything; otherwise virtual atoms
// only with `include_virtual`; FLATTEN also leaves out the blackboxes it enters and the boundary
// ports of the netlists below the walked one.
inline bool cdb_atom_in_walk(const CDB_ATOM_NODE* atom, CDB_TRAVERSE mode, bool include_virtual, bool top) {
  if (mode == CDB_TRAVERSE::RAW) return true;
  if (atom->is_virtual() && !include_virtual) return false;
  if (mode != CDB_TRAVERSE::FLATTEN) return true;
  if (atom->is_box()) {
    const CDB_ATOM_BLACKBOX* box = atom->cast_to_blackbox();
    const CDB_ATOM_NETLIST* child = box != nullptr ? box->get_child_netlist() : nullptr;
    return child == nullptr || !child->is_flattenable();
  }
  return !atom->is_boundary_port() || top;
}

inline std::vector<CDB_ATOM_WALK_RUN> cdb_atom_walk_runs(const CDB_ATOM_NETLIST& netlist, CDB_TRAVERSE mode) {
  std::vector<CDB_ATOM_WALK_RUN> runs{{netlist.begin_raw_node_list(), netlist.end_raw_node_list(), true}};
  if (mode == CDB_TRAVERSE::LOCAL || mode == CDB_TRAVERSE::RAW) return runs;
  std::vector<const CDB_ATOM_NETLIST*> pending;
  const auto push_children = [&](const CDB_ATOM_NETLIST& parent) {
    // Pushed in reverse, the children come off the stack in list order.
    for (auto it = parent.blackboxes().rbegin(); it != parent.blackboxes().rend(); ++it) {
      const CDB_ATOM_BLACKBOX* box = (*it)->cast_to_blackbox();
      const CDB_ATOM_NETLIST* child = box != nullptr ? box->get_child_netlist() : nullptr;
      if (child != nullptr && child->is_flattenable()) pending.push_back(child);
    }
  };
  push_children(netlist);
  while (!pending.empty()) {
    const CDB_ATOM_NETLIST* child = pending.back();
    pending.pop_back();
    runs.push_back({child->begin_raw_node_list(), child->end_raw_node_list(), false});
    push_children(*child);
  }
  return runs;
}
