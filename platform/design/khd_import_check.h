// The netlist checks of an import: what a design must hold before the database takes it as a
// snapshot, and what check_netlist_for_import_database asks of a revision's latest snapshot.
#pragma once

// Overview
//   khd_check_netlist_for_import walks the netlist with its blackboxes' children and finds:
//     - atoms without a name, atoms whose name holds a control character (a NUL byte, a line
//       end: no text file of the project could name them), and atoms whose name has an empty level
//       ("core||q", "|core|q", "core|q|"; a blackbox's atoms count by their own names), which the
//       name tree takes no instance name for;
//     - atoms of one netlist that share a name (each group named once, with the ids of its atoms
//       and the netlist's name);
//     - connections that do not agree from both ends (a fan-out list that names another output's
//       input, a fan-out count that is not the list's length, more sourced inputs than fan-outs or
//       fewer), inputs tied to a constant and driven, inputs driven by no atom.
//   Linear in atoms, terms and connections (the names are hashed, then sorted by hash).
//       platform::KHD_IMPORT_CHECK check = platform::khd_check_netlist_for_import(netlist);
//       if (!check.passed()) return fail(file + ": ... " + platform::khd_import_check_text(check));
//   Every import (design, block, partition conversion) runs it on the design it is about to commit
//   and saves nothing when it fails; the Tcl command posts each problem as a message of its own.
//   The netlist reader keeps reading duplicate names (a netlist from synthesis may hold them, and a
//   compile repairs them); only the database refuses to take such a design in.

#include <cstddef>
#include <string>
#include <vector>

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;

namespace platform {

// Problems kept word for word; the others are counted only.
inline constexpr size_t k_khd_import_check_kept = 20;

struct KHD_IMPORT_CHECK {
  size_t atoms = 0;
  size_t problem_count = 0;           // all problems found
  std::vector<std::string> problems;  // the first k_khd_import_check_kept of them, in walk order
  bool passed() const { return problem_count == 0; }
};

// A null netlist fails with the one problem "the design holds no netlist".
KHD_IMPORT_CHECK khd_check_netlist_for_import(const CDB_ATOM_NETLIST* netlist);

// The problems kept, "; "-separated, then "; and N more problems" for those only counted.
std::string khd_import_check_text(const KHD_IMPORT_CHECK& check);

// The refusal of an atom whose path (get_string_hpath: its blackboxes' names and its own) holds a
// control character, worded alike by every writer that cannot name it on a line of a file, with the
// path's control characters shown as \xNN:
//   atom 140 ("core|stage2|mix\x01]") has a name holding a control character
// The import check keeps such names out of new snapshots; a snapshot edited by hand can hold one.
std::string khd_control_character_name_text(const CDB_ATOM_NODE& atom);

}  // namespace platform
