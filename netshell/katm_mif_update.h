// The memory-initialization update: re-applies the design's MIF and HEX files to the RAM atoms of
// the compiled netlist and stamps the files it used with the time and their MD5 digest.
#pragma once

// Overview
//   katm_update_mif() works on the design the framework opened (the design root's design of the
//   empty name, its latest snapshot loaded): it re-reads the instance assignments of the settings
//   file, collects the design's source files of the MIF and HEX kinds, offers each to the RAM and
//   LUT-RAM atoms that name it (CDB_ATOM_NODE::reconfigure; the atoms are indexed once by the full
//   path of their file, so the pass is linear in atoms plus file text), and reports the files some
//   atom took its contents from, sorted by path, each once. An atom that takes a file counts also
//   when its contents stay the same, so a re-run with unchanged files re-applies and stamps them
//   again and succeeds. The caller commits the design (netshell --update_mif, which reports the
//   files only once the commit succeeded) or not (the Tcl command update_mif).
//
//   Every file is reached through the project directory the run opened (CMP_FACADE::
//   get_project_handle), never by a path looked up again: a project directory exchanged for another
//   one while the update goes on gives it no file of the other's, and a file named below the project
//   through a link is refused, naming the link. A file is stamped with the digest of the text the
//   update read from it.
//
//   Each update starts with an empty processed list, so a second update in one process reports and
//   stamps only what it changed itself. A file some atom cannot use (it does not parse, or its shape
//   is not the memory's) is a user error naming the file and the atom; the update then goes on with
//   the other files and atoms, and answers false.
//
//   Nothing in this system derives from memory contents (no bitstream or timing data is kept), so
//   no post-fit update follows the change: the netlist's RAM contents are all there is to update.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CDB_ATOM_NETLIST;
class CDB_CHIP_DB_ENTRY;
class HDB_SOURCE_FILE;
class MSG_POST;

// A memory-initialization file: its full path and the design's record of it (not owned).
using KATM_MIF_ENTRY = std::pair<std::string, HDB_SOURCE_FILE*>;
using KATM_MIF_LIST = std::vector<KATM_MIF_ENTRY>;

// The whole update; true when no error has been posted in the run. The report of the processed files
// is posted at the end.
bool katm_update_mif();
// The same, but the report (null when nothing was processed or the update failed) is handed to the
// caller, which posts it once the design is saved.
bool katm_update_mif(std::unique_ptr<MSG_POST>* report);

// Offers every file of `mifs` to the RAM atoms of the netlist (flattened) that name it and appends
// to *processed the file for each atom that took its contents from it. True when some atom did.
// Files an atom cannot use are reported as user errors. The files are read through the project
// directory of the facade attached to the design root, as opened once for the run (a file in the
// project never through a link below it), else by their paths; *digests (when not null) gets the
// MD5 digest of each file's text as read, by path.
bool katm_update_memory_atoms(CDB_ATOM_NETLIST* netlist, const KATM_MIF_LIST& mifs, KATM_MIF_LIST* processed,
                              CDB_CHIP_DB_ENTRY* chip, std::map<std::string, std::string>* digests = nullptr);

// Ascending by path (byte order).
bool katm_compare_mif_paths(const KATM_MIF_ENTRY& a, const KATM_MIF_ENTRY& b);
