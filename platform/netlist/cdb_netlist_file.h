// The netlist snapshot file: a versioned JSON form of an atom netlist hierarchy that saves and loads
// losslessly. docs/formats.md ("Netlist snapshot file") describes the format.
#pragma once

// Overview
//   The writer takes a root netlist with everything below it (child netlists, atoms, terms,
//   connections, names, bits, locations, attributes) and produces one deterministic text; the reader
//   builds a new root netlist from such a text.
//       std::unique_ptr<CDB_ATOM_NETLIST> netlist;
//       std::string error;
//       if (!platform::cdb_read_netlist_file("top.knl.json", &netlist, &error)) show(error);
//       platform::cdb_write_netlist_file(*netlist, "copy.knl.json", &error);
//   The reader streams (it never holds a document tree, and reads files in pieces), checks
//   everything, and reports the first problem as "file:line:column: what is wrong" (1-based, the
//   column counts bytes). It posts no message.
//
// Invariants
//   - Output depends only on the netlist: atoms in raw node-list order, a blackbox's child netlist
//     inside the blackbox's entry, atom ids renumbered densely in that order, attributes by kind and
//     id. Fan-out lists keep their order.
//   - Whatever the reader accepts it rebuilds so that writing it again gives the text the writer
//     would give for it; for the writer's own output, save, load, save gives identical bytes.
//   - On failure the reader leaves *out untouched and nothing of the partial netlist survives.
//   - Attribute values whose id is not persistent (cga_is_persistent) are not written.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/file_error.h"

class CDB_ATOM_NETLIST;

namespace platform {

class ATOMIC_FILE_WRITER;

// The "format" word and the "version" this code writes and reads.
inline constexpr std::string_view k_cdb_netlist_format = "korvan-netlist";
inline constexpr int k_cdb_netlist_version = 1;
// Bytes the file and stream readers take from their source at a time.
inline constexpr size_t k_cdb_netlist_read_chunk = size_t{4} << 20;
// Bytes of text that one task of the scanner reads at a time (text in the writer's own form is read
// by several threads, in pieces of whole lines).
inline constexpr size_t k_cdb_netlist_scan_chunk = size_t{64} << 10;

// Where and why a read failed: line 0 when the problem has no place in the text (a file that cannot
// be read); text() gives "file:line:column: what", or "file: what" without a place.
using CDB_NETLIST_FILE_ERROR = FILE_ERROR;

// The text of a root netlist (a netlist with a parent is a programming error: an internal error).
std::string cdb_netlist_to_json(const CDB_ATOM_NETLIST& netlist);
// Writes the text atomically (platform::write_file_atomic). False with a reason in *error (when not
// null) when the netlist is not a root or the file cannot be written; the target is then unchanged.
bool cdb_write_netlist_file(const CDB_ATOM_NETLIST& netlist, const std::string& path, std::string* error);
// Appends the text of a root netlist to an open file writer, after what the file holds already (a
// container format's header), as cdb_write_netlist_file writes it: in the memory of a few pieces of
// the text. False when a write failed; the writer keeps the reason, and its commit() reports it.
bool cdb_append_netlist_text(const CDB_ATOM_NETLIST& netlist, ATOMIC_FILE_WRITER& file);

// Build a new root netlist from a text, a stream or a file. True with the netlist in *out; false with
// "file:line:column: what" in *error and the parts in *detail (each when not null), *out untouched.
// `file_name` only names the source in errors. Text in the writer's own form is read by a fast
// scanner; other text by the general reader. A stream that can seek (tellg() works) may be read
// twice: when the scanner gives up, the general reader reads it again from where it started. The
// scanner reads pieces of whole lines (of about `scan_chunk_bytes` of a text, of at most
// k_cdb_netlist_scan_chunk and `chunk_bytes` of a stream) on several threads with oneTBB; the
// netlist made, and any error, depend neither on the threads nor on the pieces.
bool cdb_netlist_from_json(std::string_view text, const std::string& file_name,
                           std::unique_ptr<CDB_ATOM_NETLIST>* out, std::string* error,
                           CDB_NETLIST_FILE_ERROR* detail = nullptr,
                           size_t scan_chunk_bytes = k_cdb_netlist_scan_chunk);
// `expected_bytes` sizes the netlist's tables for a stream that cannot tell where it ends (a text
// made as it is read): about the bytes it holds, 0 when not known.
bool cdb_read_netlist_stream(std::istream& in, const std::string& file_name,
                             std::unique_ptr<CDB_ATOM_NETLIST>* out, std::string* error,
                             CDB_NETLIST_FILE_ERROR* detail = nullptr,
                             size_t chunk_bytes = k_cdb_netlist_read_chunk, uint64_t expected_bytes = 0);
bool cdb_read_netlist_file(const std::string& path, std::unique_ptr<CDB_ATOM_NETLIST>* out,
                           std::string* error, CDB_NETLIST_FILE_ERROR* detail = nullptr);

}  // namespace platform
