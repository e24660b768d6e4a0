// Assignment lookups for atom-netlist terminals and atoms: the value the project gives an assignment
// variable on an output terminal or atom, and the source terminals of point-to-point values.
#pragma once

// Overview
//   get_acf_assignments (one overload per value type) appends to the caller's list one (terminal,
//   value) entry per assignment of the variable that reaches `destination`:
//     - no candidate sources: the variable's single value on the destination (and, for enumerated
//       variables with extended_search, on its atom), entered as (destination, value);
//     - candidate sources: point-to-point assignments from a candidate (only with extended_search),
//       then the options on the destination's name whose source is a candidate, or, when the name
//       has no option of the variable at all, those on the destination atom's name; each honoured
//       assignment is marked used (HDB_ASSIGNMENT::FLAG_USED). Nothing is de-duplicated.
//   Point-to-point values are read from the stored text: bool is true only for "ON" in any case,
//   int and double take the number at the start of the text (0 when there is none), enumerated and
//   time values must read as such, or the pair gives no entry and is not marked used.
//   A variable of another value kind than the overload's is an internal error.
//
// Names: a terminal's instance name is the name of the current name manager's cap instance whose
//   path (below the root) is the terminal's path: the enclosing blackboxes' names, then the
//   terminal's own name, or its atom's name when the terminal has none. An atom's name is the name
//   of its get_string_hpath(). In a netlist a name space names, the names are that name space's:
//   the atom's own instance name, and its point-to-point assignments are read there. Names compare
//   by identity. A netlist file may name an atom with a text the name tree refuses (an empty text, a
//   control character, an empty level): it has no instance name, nor have its unnamed outputs, and
//   every lookup on them finds nothing (no global value either) and marks nothing used.
//
// Debug: with the switch "CUT_ACF_ASSIGNMENT_UTIL_DEBUG_MSG" on, every lookup prints what it found
//   on the "CUT" debug channel (level 2).

#include <string>
#include <utility>
#include <vector>

#include "platform/base/big_time.h"
#include "platform/hierarchy/acf_types.h"
#include "platform/hierarchy/hdb_option.h"
#include "platform/netlist/cdb_atom_node.h"

class CUT_ACF_ASSIGNMENT_UTIL {
 public:
  CUT_ACF_ASSIGNMENT_UTIL() = delete;

  // Each returns true; the entries appended tell the outcome.
  static bool get_acf_assignments(ACF_VARIABLE_TYPE_ENUM variable, bool extended_search,
                                  const std::vector<CDB_ATOM_OTERM*>& sources, CDB_ATOM_OTERM* destination,
                                  std::vector<std::pair<CDB_ATOM_OTERM*, bool>>* results);
  static bool get_acf_assignments(ACF_VARIABLE_TYPE_ENUM variable, bool extended_search,
                                  const std::vector<CDB_ATOM_OTERM*>& sources, CDB_ATOM_OTERM* destination,
                                  std::vector<std::pair<CDB_ATOM_OTERM*, std::string>>* results);
  static bool get_acf_assignments(ACF_VARIABLE_TYPE_ENUM variable, bool extended_search,
                                  const std::vector<CDB_ATOM_OTERM*>& sources, CDB_ATOM_OTERM* destination,
                                  std::vector<std::pair<CDB_ATOM_OTERM*, int>>* results);
  static bool get_acf_assignments(ACF_VARIABLE_TYPE_ENUM variable, bool extended_search,
                                  const std::vector<CDB_ATOM_OTERM*>& sources, CDB_ATOM_OTERM* destination,
                                  std::vector<std::pair<CDB_ATOM_OTERM*, double>>* results);
  static bool get_acf_assignments(ACF_VARIABLE_TYPE_ENUM variable, bool extended_search,
                                  const std::vector<CDB_ATOM_OTERM*>& sources, CDB_ATOM_OTERM* destination,
                                  std::vector<std::pair<CDB_ATOM_OTERM*, ACF_ENUM_VALUE_ENUM>>* results);
  static bool get_acf_assignments(ACF_VARIABLE_TYPE_ENUM variable, bool extended_search,
                                  const std::vector<CDB_ATOM_OTERM*>& sources, CDB_ATOM_OTERM* destination,
                                  std::vector<std::pair<CDB_ATOM_OTERM*, BIG_TIME>>* results);

  // The option of the variable on the atom's preferred output terminal, else on the atom; null when
  // neither has one. The options belong to the name hierarchy.
  static HDB_DERIVED_OPTION<1, 0>* get_bool_option_from_acf(CDB_ATOM_NODE* atom,
                                                            ACF_VARIABLE_TYPE_ENUM variable);
  static HDB_DERIVED_OPTION<4, 0>* get_int_option_from_acf(CDB_ATOM_NODE* atom,
                                                           ACF_VARIABLE_TYPE_ENUM variable);
  static HDB_DERIVED_OPTION<6, 0>* get_enum_option_from_acf(CDB_ATOM_NODE* atom,
                                                            ACF_VARIABLE_TYPE_ENUM variable);
  static HDB_OPTION* get_option_from_acf(CDB_ATOM_NODE* atom, ACF_VARIABLE_TYPE_ENUM variable);

  static ACF_VALUE_TYPE_ENUM get_option_value_type(HDB_OPTION* option);
};

namespace platform {
// The instance names of netlist objects: an atom of a netlist that a name space names carries its
// own (CDB_ATOM_NODE::get_instance_name); an output term its own when it has one, else the name of
// its path. For a netlist no name space names, the name of the object's path in the current cap
// instance (see the overview). Null when there is no such name.
HDB_INSTANCE_NAME* cut_get_atom_iname(const CDB_ATOM_NODE* atom);
HDB_INSTANCE_NAME* cut_get_oterm_iname(const CDB_ATOM_OTERM* oterm);
// The path text of an output terminal (its name's path, as above).
std::string cut_get_oterm_hpath(const CDB_ATOM_OTERM* oterm);

// The entry value of a point-to-point assignment's stored text (see the overview); false when the
// text gives no entry.
bool cut_acf_value_from_text(const std::string& text, bool* out);
bool cut_acf_value_from_text(const std::string& text, std::string* out);
bool cut_acf_value_from_text(const std::string& text, int* out);
bool cut_acf_value_from_text(const std::string& text, double* out);
bool cut_acf_value_from_text(const std::string& text, ACF_ENUM_VALUE_ENUM* out);
bool cut_acf_value_from_text(const std::string& text, BIG_TIME* out);
}  // namespace platform
