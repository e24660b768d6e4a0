// The snapshot payload db/<revision>.<id>.kdb: the chip entry (family, part, device), the
// revision's instance names and the atom netlist in its netlist-file form.
#pragma once

// Overview
//   A header of line records (khd_text.h) followed by the netlist text, whose byte count the last
//   header record gives:
//       kdb_format 1
//       revision "top"
//       snapshot 3
//       family "Pelgar"
//       part "PG10-P128-C1"
//       device "PG10"
//       name 0 "cpu"          (parent: 0 the root, else the n-th name line; then the leaf)
//       name 1 "alu"
//       source mif "ram.mif" "0cc175b9c0f1b6a831c399e269772661" 1767225600
//                              (kind word, name, MD5 digest or "", time stamp: source-file records)
//       netlist 1234
//       <1234 bytes of netlist text>
//   Nothing may follow the netlist text. docs/formats.md describes the format.
//
//   khd_snapshot_text writes the payload of a state into memory, khd_write_snapshot_file into its
//   file as it is made; khd_parse_snapshot_text builds a new state from one. Reading checks
//   everything, including that the part is known to the device data and that the device is the
//   part's, and fails with "file:line:column: what"; errors inside the netlist text are placed at
//   their line of the whole file. The device is not made current here: loading
//   (KHD_DATABASE_UTILS::load_design) does that.
//
// Invariants: for the writer's own output, parse then write gives identical bytes.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CDB_CHIP_DB_ENTRY;
class HDB_NAMESPACE;
class KHD_DESIGN_STATE;

namespace platform {

class DIR_HANDLE;

inline constexpr int k_kdb_format_version = 1;

// The payload of a snapshot of `revision` with id `id`. False with *error when the chip entry has
// no netlist, no family or no known part, or the names cannot be written.
bool khd_snapshot_text(const std::string& revision, uint64_t id, const CDB_CHIP_DB_ENTRY& chip,
                       const HDB_NAMESPACE& names, std::string* text, std::string* error);
// The same payload written to the file `name` in the directory `dir` atomically
// (platform::ATOMIC_FILE_WRITER, relative to the directory: synced before it replaces the target,
// the directory after) as it is made: the header records, then the
// netlist text straight from the netlist writer, in the memory of a few pieces of text whatever the
// design's size. The "netlist" record's byte count is left blank until the text is written; its
// width is foreseen from `like_bytes`, the size of a payload like this one (the revision's previous
// snapshot), else from the atoms, and a wrong guess costs writing the payload a second time. False
// with *error naming the file when the chip entry cannot be written (as for khd_snapshot_text) or
// the file fails; the target is then as it was and no temporary is left. With `temp`, the payload
// is left in its synced temporary beside the target, whose name *temp gets, for a change of several
// files to put in place (khd_commit.h).
bool khd_write_snapshot_file(const DIR_HANDLE& dir, const std::string& name, const std::string& revision,
                             uint64_t id, const CDB_CHIP_DB_ENTRY& chip, const HDB_NAMESPACE& names,
                             uint64_t like_bytes, std::string* error, std::string* temp = nullptr);

// A new state from a payload; its name space is rooted at the revision's name and its chip entry
// has families, part (name and number), device name and netlist set, but no device yet.
bool khd_parse_snapshot_text(std::string_view text, const std::string& file_name,
                             std::unique_ptr<KHD_DESIGN_STATE>* out, std::string* revision, uint64_t* id,
                             std::string* error);

}  // namespace platform
