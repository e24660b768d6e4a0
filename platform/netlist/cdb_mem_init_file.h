// Memory-initialization files: readers for the MIF text form and the ':'-record HEX form that give
// the contents of a RAM atom as packed bits. docs/formats.md ("Memory-initialization files") says
// exactly what each reader accepts.
#pragma once

// Overview
//   A MIF file states its own width and depth; a HEX file does not, so its reader takes them from
//   the caller (the RAM atom's port width and word count). Either way the caller says the memory the
//   file initializes: a MIF file declaring a wider or deeper one is refused before any contents are
//   made, so a few bytes cannot ask for the largest memory there is.
//       platform::CDB_MEM_CONTENTS contents;
//       std::string error;
//       if (!platform::cdb_read_mem_init_file("rom.mif", 16, 256, &contents, &error)) show(error);
//   The readers scan the whole text once, check everything, and report the first problem as
//   "file:line:column: what is wrong" (1-based, the column counts bytes) or "file: what is wrong"
//   for a fault of the whole file (a missing END, a missing WIDTH). They post no message.
//
// Invariants
//   - On failure *out is untouched.
//   - On success out->words has exactly ceil(width * depth / 64) entries, words a file does not set
//     are 0, and the bits of the last entry beyond width * depth are 0 (so == compares contents).
//   - Width is 1..k_cdb_mem_max_width bits and width * depth at most k_cdb_mem_max_bits; larger
//     memories are refused with an error, never allocated.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Largest word width and largest total size (bits) the readers accept.
inline constexpr unsigned k_cdb_mem_max_width = 4096;
inline constexpr uint64_t k_cdb_mem_max_bits = uint64_t{1} << 31;

// Memory contents: `depth` words of `width` bits. Bit b of word a is bit (a * width + b) of the
// packed array (bit i lives in words[i / 64] >> (i % 64)). Words a file does not set are 0.
struct CDB_MEM_CONTENTS {
  unsigned width = 0;
  unsigned depth = 0;
  std::vector<uint64_t> words;  // ceil(width * depth / 64) entries
  bool get_bit(uint64_t i) const;
  void set_bit(uint64_t i, bool on);
  // Word `address` as bits, element 0 = bit 0, appended to *out (for the attribute store, which
  // keeps std::vector<bool>).
  void append_word(unsigned address, std::vector<bool>* out) const;
  bool operator==(const CDB_MEM_CONTENTS&) const = default;
};

enum class CDB_MEM_INIT_FORMAT { MIF, HEX };

// Format by the file name's extension, case-insensitive: ".mif" MIF, ".hex" HEX; false otherwise.
bool cdb_mem_init_format_of(const std::string& path, CDB_MEM_INIT_FORMAT* format);

// MIF text: width and depth come from the file, and may be at most `max_width` and `max_depth` (the
// memory the file initializes); a larger declaration is an error at its statement. `file_name` is
// only used in messages.
bool cdb_parse_mif(std::string_view text, const std::string& file_name, unsigned max_width,
                   unsigned max_depth, CDB_MEM_CONTENTS* out, std::string* error);

// HEX text for a memory of `width` bits x `depth` words (the format does not carry them). Record
// addresses (plus the extended base) are word addresses; each word takes ceil(width / 8) bytes, most
// significant byte first.
bool cdb_parse_hex(std::string_view text, const std::string& file_name, unsigned width, unsigned depth,
                   CDB_MEM_CONTENTS* out, std::string* error);

// Parses `text`, the contents of the file `path`, by the path's extension (as cdb_read_mem_init_file).
bool cdb_parse_mem_init_text(std::string_view text, const std::string& path, unsigned width, unsigned depth,
                             CDB_MEM_CONTENTS* out, std::string* error);

// Reads the file and parses it by its extension; for MIF, width and depth are the largest the file
// may declare (the file says its own). Errors name the file ("path: cannot read: <reason>",
// "path:line:col: what").
bool cdb_read_mem_init_file(const std::string& path, unsigned width, unsigned depth, CDB_MEM_CONTENTS* out,
                            std::string* error);

}  // namespace platform
