// Stepping of the netlist iterators: through blackboxes into child netlists with an explicit stack,
// so that a hierarchy of netlists reads as one sequence. Included by cdb_atom_netlist.h only.
#pragma once

#include "platform/messages/msg_internal_error.h"

#define CDB_ITER_GUARD(cond, source) \
  do {                               \
    if (!(cond)) MSG_INTERNAL_ERROR::report(#cond, "CUT", source, __LINE__); \
  } while (0)

// ---- atom iterator -------------------------------------------------------------------------------

template <int IS_CONST>
CDB_ATOM_NODE* const* CDB_ATOM_ITERATOR<IS_CONST>::list_begin(netlist_type* netlist) const {
  return (m_use_blackbox_list && !netlist->is_modifiable()) ? netlist->begin_blackboxes()
                                                           : netlist->begin_raw_node_list();
}

template <int IS_CONST>
CDB_ATOM_NODE* const* CDB_ATOM_ITERATOR<IS_CONST>::get_atom_iterator_end(netlist_type* netlist) const {
  return (m_use_blackbox_list && !netlist->is_modifiable()) ? netlist->end_blackboxes()
                                                           : netlist->end_raw_node_list();
}

template <int IS_CONST>
bool CDB_ATOM_ITERATOR<IS_CONST>::is_flattenable_box(const CDB_ATOM_NODE* atom) const {
  if (!atom->is_box()) return false;
  const CDB_ATOM_BLACKBOX* box = atom->cast_to_blackbox();
  const CDB_ATOM_NETLIST* child = box ? box->get_child_netlist() : nullptr;
  return child != nullptr && child->is_flattenable();
}

template <int IS_CONST>
CDB_ATOM_ITERATOR<IS_CONST>::CDB_ATOM_ITERATOR(netlist_type* netlist, CDB_TRAVERSE mode, bool include_virtual,
                                               bool use_blackbox_list)
    : m_traverse(mode), m_use_blackbox_list(use_blackbox_list), m_include_virtual(include_virtual) {
  m_current.netlist = netlist;
  m_current.it = list_begin(netlist);
  advance_to_valid();
}

template <int IS_CONST>
CDB_ATOM_ITERATOR<IS_CONST> CDB_ATOM_ITERATOR<IS_CONST>::end_of(netlist_type* netlist, bool use_blackbox_list) {
  CDB_ATOM_ITERATOR end;
  end.m_use_blackbox_list = use_blackbox_list;
  end.m_current.netlist = netlist;
  end.m_current.it = end.get_atom_iterator_end(netlist);
  return end;
}

template <int IS_CONST>
void CDB_ATOM_ITERATOR<IS_CONST>::follow_hierarchy() {
  if (m_traverse == CDB_TRAVERSE::LOCAL || m_traverse == CDB_TRAVERSE::RAW) return;
  if (m_current.it == get_atom_iterator_end(m_current.netlist)) {
    if (m_stack.empty()) return;
    CDB_ITER_GUARD(m_current.it == get_atom_iterator_end(m_current.netlist), "cdb_atom_netlist_sys");
    CDB_ITER_GUARD(!m_stack.empty(), "cdb_atom_netlist_sys");
    m_current = m_stack.back();
    m_stack.pop_back();
    CDB_ITER_GUARD(m_current.it != get_atom_iterator_end(m_current.netlist), "cdb_atom_netlist_sys");
    return;
  }
  for (;;) {
    CDB_ATOM_NODE* atom = *m_current.it;
    CDB_ITER_GUARD(atom, "cdb_atom_netlist_sys");
    if (!is_flattenable_box(atom)) return;
    netlist_type* child = atom->cast_to_blackbox()->get_child_netlist();
    if (list_begin(child) == get_atom_iterator_end(child)) return;
    m_stack.push_back(m_current);
    m_current.netlist = child;
    m_current.it = list_begin(child);
  }
}

template <int IS_CONST>
void CDB_ATOM_ITERATOR<IS_CONST>::advance_to_valid() {
  follow_hierarchy();
  if (m_traverse == CDB_TRAVERSE::RAW) return;
  for (;;) {
    if (m_current.it == get_atom_iterator_end(m_current.netlist) && m_stack.empty()) return;
    const CDB_ATOM_NODE* atom = *m_current.it;
    CDB_ITER_GUARD(atom, "cdb_atom_netlist_sys");
    bool report = true;
    if (atom->is_virtual() && !m_include_virtual) {
      report = false;
    } else if (m_traverse == CDB_TRAVERSE::FLATTEN) {
      if (atom->is_box()) {
        report = !is_flattenable_box(atom);
      } else if (atom->is_boundary_port()) {
        report = m_stack.empty();
      }
    }
    if (report) return;
    ++m_current.it;
    follow_hierarchy();
  }
}

// ---- fan-out iterator ----------------------------------------------------------------------------

template <int IS_CONST>
CDB_ATOM_FANOUT_ITERATOR<IS_CONST>::CDB_ATOM_FANOUT_ITERATOR(oterm_type* oterm, CDB_TRAVERSE mode,
                                                             bool include_virtual)
    : m_traverse(mode), m_include_virtual(include_virtual) {
  m_current.oterm = oterm;
  m_current.it = oterm->begin_raw_iterm_fanout();
  advance_to_valid();
}

template <int IS_CONST>
CDB_ATOM_FANOUT_ITERATOR<IS_CONST> CDB_ATOM_FANOUT_ITERATOR<IS_CONST>::end_of(oterm_type* oterm) {
  CDB_ATOM_FANOUT_ITERATOR end;
  end.m_current.oterm = oterm;
  end.m_current.it = nullptr;
  return end;
}

// Descends from the current input term into the fan-out it continues across a boundary, as far as it
// goes; false when the current term does not lead on (or leads into an empty fan-out, or back to an
// output the walk is already in).
//
// Boundary terms may close a loop that no atom drives (a blackbox output feeding its own input
// through a wire inside, or, in a file, feeding its own child's output port): such a loop reaches
// no sink, as the source walk of its inputs finds no driver. An output is continued from one input
// only (an input has one source, and each boundary input continues one output), so an output met
// again is always one on the walk's own path, and the walk stays linear.
template <int IS_CONST>
bool CDB_ATOM_FANOUT_ITERATOR<IS_CONST>::descend() {
  bool descended = false;
  for (;;) {
    CDB_ATOM_OTERM* next = cdb_hier_get_equivalent_oterm(m_current.it);
    if (next == nullptr || next->begin_raw_iterm_fanout() == next->end_raw_iterm_fanout()) return descended;
    if (next == m_current.oterm) return descended;
    for (const POSITION& on_path : m_stack) {
      if (on_path.oterm == next) return descended;
    }
    m_stack.push_back(m_current);
    m_current.oterm = next;
    m_current.it = next->begin_raw_iterm_fanout();
    CDB_ITER_GUARD(m_current.it != m_current.oterm->end_raw_iterm_fanout(), "cdb_atom_oterm_sys");
    descended = true;
  }
}

template <int IS_CONST>
void CDB_ATOM_FANOUT_ITERATOR<IS_CONST>::follow_hierarchy() {
  if (m_traverse == CDB_TRAVERSE::LOCAL || m_traverse == CDB_TRAVERSE::RAW) return;
  if (m_current.it == m_current.oterm->end_raw_iterm_fanout()) {
    if (m_stack.empty()) return;
    CDB_ITER_GUARD(m_current.it == m_current.oterm->end_raw_iterm_fanout(), "cdb_atom_oterm_sys");
    CDB_ITER_GUARD(!m_stack.empty(), "cdb_atom_oterm_sys");
    m_current = m_stack.back();
    m_stack.pop_back();
    CDB_ITER_GUARD(m_current.it != m_current.oterm->end_raw_iterm_fanout(), "cdb_atom_oterm_sys");
    return;
  }
  descend();
}

template <int IS_CONST>
void CDB_ATOM_FANOUT_ITERATOR<IS_CONST>::advance_to_valid() {
  follow_hierarchy();
  for (;;) {
    if (m_current.it == m_current.oterm->end_raw_iterm_fanout() && m_stack.empty()) return;
    if (m_traverse == CDB_TRAVERSE::RAW) return;
    const CDB_ATOM_ITERM* term = m_current.it;
    bool report = true;
    if (term->is_virtual() && !m_include_virtual) {
      report = false;
    } else if (m_traverse == CDB_TRAVERSE::FLATTEN) {
      report = cdb_hier_get_equivalent_oterm(term) == nullptr;
    }
    if (report) return;
    m_current.it = m_current.it->next();
    if (m_traverse != CDB_TRAVERSE::LOCAL) {
      if (m_current.it != m_current.oterm->end_raw_iterm_fanout()) {
        descend();
      } else if (!m_stack.empty()) {
        m_current = m_stack.back();
        m_stack.pop_back();
        CDB_ITER_GUARD(m_current.it != m_current.oterm->end_raw_iterm_fanout(), "cdb_atom_oterm_sys");
      }
    }
  }
}

// ---- valid-term iterators ------------------------------------------------------------------------

template <>
inline CDB_ATOM_ITERM* CDB_ATOM_VALID_ITERM_ITER::operator*() const {
  return m_node->iterm_slot(m_index);
}
template <>
inline const CDB_ATOM_ITERM* CDB_ATOM_VALID_ITERM_CONST_ITER::operator*() const {
  return m_node->iterm_slot(m_index);
}
template <>
inline CDB_ATOM_OTERM* CDB_ATOM_VALID_OTERM_ITER::operator*() const {
  return m_node->oterm_slot(m_index);
}
template <>
inline const CDB_ATOM_OTERM* CDB_ATOM_VALID_OTERM_CONST_ITER::operator*() const {
  return m_node->oterm_slot(m_index);
}

#undef CDB_ITER_GUARD
