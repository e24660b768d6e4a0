// Moving designs and partitions in and out of a project revision's database: importing an exported
// snapshot, exporting and importing one partition (a blackbox's child netlist with its instance
// names and assignments) as a block file, writing the atom metadata of the latest snapshot, and
// converting partitions between blackboxes and ordinary atoms as the settings ask.
#pragma once

// Overview
//   Every operation works on the files of one revision (project directory, revision name) and
//   reaches them relative to one handle of the project directory: the caller's, opened once for its
//   run (khd_open_project), or, in the forms that take a path, one the operation opens. A file
//   argument lying in the project directory (its path begins with the project's) is opened through
//   that handle, never through a link below the project; one outside it is the user's, followed as
//   given. Each operation writes each file atomically; an operation that changes the revision commits a new snapshot
//   (KHD_DATABASE_UTILS::commit), so the previous one stays in the database. The caller holds the
//   revision lock for the whole operation (netshell does); commit takes it again, which the lock's
//   count grants at once. What an import or a conversion made is committed only when it passes the
//   import check (khd_import_check.h): otherwise nothing is saved and the error, which begins with
//   the file the design came from, names the atoms.
//
//   A partition is named by its block path: the names of the blackboxes from the root netlist down,
//   "|"-separated. A blackbox whose own name holds "|" (one made by conversion, named after its
//   instance path) is matched as a whole.
//
//   Block file (docs/formats.md, "Block file"):
//       kblk_format 1
//       block "core|stage0"
//       revision "sampler"
//       snapshot 1
//       part "PG80-P400-I2"
//       name 0 "mix" 0              (instance names below the block's own, as in a snapshot)
//       assignment "set_instance_assignment -name PRESERVE_REGISTER ON -to core|stage0|r[0]"
//       netlist 1234
//       <a root netlist whose one atom is the blackbox, with its child netlist>
//   khd_parse_block_text checks all of it (the netlist text through the netlist reader, each
//   assignment through the settings reader, and that every assignment's target lies in the block)
//   and reports "file:line:column: what".
//
//   Conversion reads the revision's PARTITION_CONVERSION instance assignments: the value
//   "BLACKBOX" makes the atoms below the target's path (and no others) into one blackbox named after
//   the path, whose child holds them under their names relative to it; "FLAT" dissolves the
//   blackbox of that path into its parent netlist, its atoms named by their full paths. Converting
//   one way and back gives the same netlist bytes.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/design/khd_project_files.h"

namespace platform {

inline constexpr int k_kblk_format_version = 1;
inline constexpr int k_kmeta_format_version = 1;

// What a block file holds.
struct KHD_BLOCK_FILE {
  struct NAME {
    uint64_t parent = 0;  // 0: the block's own name, else the 1-based number of an earlier name
    std::string leaf;
    uint32_t flags = 0;
  };
  std::string block;     // the block path
  std::string revision;  // where it was exported from
  uint64_t snapshot = 0;
  std::string part;
  std::vector<NAME> names;
  std::vector<std::string> assignments;  // settings-file lines
  std::string netlist;                   // netlist-file text (writer's form)
};

std::string khd_block_text(const KHD_BLOCK_FILE& block);
bool khd_parse_block_text(std::string_view text, const std::string& file_name, KHD_BLOCK_FILE* out,
                          std::string* error);

// The default files of the actions, in <project dir>/export/.
std::string khd_export_design_path(const std::string& project_dir, const std::string& revision);
// A block path becomes a file name: characters other than letters, digits, '_', '-' and '.' become
// '_' ("core|stage0" gives "core_stage0.kblk").
std::string khd_block_file_path(const std::string& project_dir, const std::string& block);
std::string khd_metadata_path(const std::string& project_dir, const std::string& revision);

// Writes the revision's latest snapshot to `file` (the form import_design takes), after reading it in
// full so that a damaged snapshot is refused; *id gets the snapshot's id.
bool khd_export_design(const std::string& project_dir, const std::string& revision, const std::string& file,
                       uint64_t* id, std::string* error);
bool khd_export_design(const KHD_PROJECT_DIR& project, const std::string& revision, const std::string& file,
                       uint64_t* id, std::string* error);

// Takes the design of a snapshot file (the form export_design writes) into the revision as its next
// snapshot; *id gets the new id.
bool khd_import_design(const std::string& project_dir, const std::string& revision, const std::string& file,
                       uint64_t* id, std::string* error);
bool khd_import_design(const KHD_PROJECT_DIR& project, const std::string& revision, const std::string& file,
                       uint64_t* id, std::string* error);

// Writes the partition `block` of the revision's latest snapshot to `file`.
bool khd_export_block(const std::string& project_dir, const std::string& revision, const std::string& block,
                      const std::string& file, std::string* error);
bool khd_export_block(const KHD_PROJECT_DIR& project, const std::string& revision, const std::string& block,
                      const std::string& file, std::string* error);
// Replaces the partition the block file names (its child netlist, the instance names below it and
// the assignments whose targets lie in it) in the revision's latest snapshot and settings; commits
// the result as the next snapshot (*id). The blackbox must have the terms the file's blackbox has;
// a non-empty `block` must be the block the file names.
bool khd_import_block(const std::string& project_dir, const std::string& revision, const std::string& file,
                      const std::string& block, uint64_t* id, std::string* error);
bool khd_import_block(const KHD_PROJECT_DIR& project, const std::string& revision, const std::string& file,
                      const std::string& block, uint64_t* id, std::string* error);

// Writes the atom metadata of the latest snapshot to `file` (docs/formats.md, "Atom metadata file").
// *atoms gets how many atoms it lists.
bool khd_extract_metadata(const std::string& project_dir, const std::string& revision, const std::string& file,
                          uint64_t* atoms, std::string* error);
bool khd_extract_metadata(const KHD_PROJECT_DIR& project, const std::string& revision, const std::string& file,
                          uint64_t* atoms, std::string* error);

// Applies the revision's PARTITION_CONVERSION assignments to its latest snapshot. Commits a new
// snapshot (*id) when anything changed, else leaves the database alone (*id = 0); *done lists what
// was converted, one "path: blackbox" or "path: flat" each.
bool khd_convert_partitions(const std::string& project_dir, const std::string& revision, uint64_t* id,
                            std::vector<std::string>* done, std::string* error);
bool khd_convert_partitions(const KHD_PROJECT_DIR& project, const std::string& revision, uint64_t* id,
                            std::vector<std::string>* done, std::string* error);

}  // namespace platform
