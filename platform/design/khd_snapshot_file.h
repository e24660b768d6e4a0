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
//   khd_snapshot_text writes the payload of a state; khd_parse_snapshot_text builds a new state from
//   one. Reading checks everything, including that the part is known to the device data and that
//   the device is the part's, and fails with "file:line:column: what"; errors inside the netlist
//   text are placed at their line of the whole file. The device is not made current here: loading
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

inline constexpr int k_kdb_format_version = 1;

// The payload of a snapshot of `revision` with id `id`. False with *error when the chip entry has
// no netlist, no family or no known part, or the names cannot be written.
bool khd_snapshot_text(const std::string& revision, uint64_t id, const CDB_CHIP_DB_ENTRY& chip,
                       const HDB_NAMESPACE& names, std::string* text, std::string* error);
// The same payload in its two pieces: *head, the header records up to and with the "netlist"
// record, and *netlist, the netlist text. A writer puts them into the file one after the other, so
// that the netlist text (hundreds of MB for a large design) is never copied into a second buffer.
bool khd_snapshot_pieces(const std::string& revision, uint64_t id, const CDB_CHIP_DB_ENTRY& chip,
                         const HDB_NAMESPACE& names, std::string* head, std::string* netlist, std::string* error);

// A new state from a payload; its name space is rooted at the revision's name and its chip entry
// has families, part (name and number), device name and netlist set, but no device yet.
bool khd_parse_snapshot_text(std::string_view text, const std::string& file_name,
                             std::unique_ptr<KHD_DESIGN_STATE>* out, std::string* revision, uint64_t* id,
                             std::string* error);

}  // namespace platform
