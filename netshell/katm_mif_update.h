// The memory-initialization update: re-applies the design's MIF and HEX files to the RAM atoms of
// the compiled netlist and stamps the files it used with the time and their MD5 digest.
#pragma once

// Overview
//   katm_update_mif() works on the design the framework opened (the design root's design of the
//   empty name, its latest snapshot loaded): it re-reads the instance assignments of the settings
//   file, collects the design's source files of the MIF and HEX kinds, offers each to every RAM and
//   LUT-RAM atom (CDB_ATOM_NODE::reconfigure), and reports the files that changed some atom's
//   contents, sorted by path, each once. The caller commits the design (netshell --update_mif) or
//   not (the Tcl command update_mif).
//
//   Each update starts with an empty processed list, so a second update in one process reports and
//   stamps only what it changed itself. A file some atom cannot use (it does not parse, or its shape
//   is not the memory's) is a user error naming the file and the atom; the update then goes on with
//   the other files and atoms, and answers false.
//
//   Nothing in this system derives from memory contents (no bitstream or timing data is kept), so
//   no post-fit update follows the change: the netlist's RAM contents are all there is to update.

#include <string>
#include <utility>
#include <vector>

class CDB_ATOM_NETLIST;
class CDB_CHIP_DB_ENTRY;
class HDB_SOURCE_FILE;

// A memory-initialization file: its full path and the design's record of it (not owned).
using KATM_MIF_ENTRY = std::pair<std::string, HDB_SOURCE_FILE*>;
using KATM_MIF_LIST = std::vector<KATM_MIF_ENTRY>;

// The whole update; true when no error has been posted in the run.
bool katm_update_mif();

// Offers every file of `mifs` to every RAM atom of the netlist (flattened) and appends to *processed
// each file that changed an atom. True when some atom took new contents. Files no atom can use are
// reported as user errors.
bool katm_update_memory_atoms(CDB_ATOM_NETLIST* netlist, const KATM_MIF_LIST& mifs, KATM_MIF_LIST* processed,
                              CDB_CHIP_DB_ENTRY* chip);

// Ascending by path (byte order).
bool katm_compare_mif_paths(const KATM_MIF_ENTRY& a, const KATM_MIF_ENTRY& b);
