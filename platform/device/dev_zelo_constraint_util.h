// Location constraints of Zelo registers: a register held to a Zelo site is written with that site's
// text, which the die does not know as the location of a placement block; CUT_DEV_ZELO_CONSTRAINT_UTIL
// keeps such a text with the atom as its location constraint.
#pragma once

// Overview
//   CUT_DEV_ZELO_CONSTRAINT_UTIL zelo(part, /*strict=*/false);
//   std::string why;
//   if (!zelo.add_zelo_atom_constraint("LAB_X3_Y4_N0_ZELO2", atom, netlist, &why)) ... // why says
//   atom->get_location_constraint();                    // "LAB_X3_Y4_N0_ZELO2"
//
//   The constraint lives with the atom (CDB_ATOM_NODE::get_location_constraint), so it outlives the
//   utility and goes with the netlist; the utility counts what it recorded. Without `strict` any
//   non-empty text is taken; with it only a text of the shape of a location name
//   ("<ELEMENT>_X<x>_Y<y>_N<n>", element known) followed by nothing or by '_' and more.

#include <cstddef>
#include <string>
#include <string_view>

class CDB_ATOM_NODE;
class CDB_ATOM_NETLIST;

class CUT_DEV_ZELO_CONSTRAINT_UTIL {
 public:
  // `part`: the part the texts belong to (DEV_PART_INVALID when none is named).
  CUT_DEV_ZELO_CONSTRAINT_UTIL(int part, bool strict) : m_part(part), m_strict(strict) {}

  // Records `location` as the atom's location constraint, replacing one it had. False, with the
  // reason in *why (when not null) and nothing recorded, for a null atom or netlist, an atom that is
  // not the netlist's atom of its id, an empty text, or (strict) a text not of a location's shape.
  bool add_zelo_atom_constraint(std::string_view location, CDB_ATOM_NODE* atom, CDB_ATOM_NETLIST* netlist,
                                std::string* why = nullptr);

  int get_part() const { return m_part; }
  bool is_strict() const { return m_strict; }
  // The constraints this utility recorded.
  size_t size() const { return m_recorded; }

 private:
  int m_part;
  bool m_strict;
  size_t m_recorded = 0;
};
