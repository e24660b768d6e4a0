// Source-file records of a design: the files the design was compiled from (HDL, netlists,
// memory-initialization files, scripts), each with its kind, its name as the project gives it, and
// the MD5 digest and time at which it was last taken in.
#pragma once

// Overview
//   A record belongs to a name space (HDB_NAMESPACE::add_source_file makes it; the name space owns
//   it and keeps the records in the order added, one per kind and name). The kinds are the rows of
//   hdb_source_file_types.def, each with a fixed number and a lower-case word for files:
//       HDB_SOURCE_FILE* mif = ns->add_source_file(HDB_SOURCE_FILE::MIF_FILE, "ram_a.mif");
//       std::string path;
//       if (mif->get_fullpath(&path)) ... read it ...
//       mif->set_md5_digest(platform::gen_md5_hex(text));
//       mif->set_time_stamp(std::time(nullptr));
//   A relative name is relative to the project directory (gen_get_project_dir_path()).
//
// Invariants: the name is not empty and holds no control character; the digest is empty or 32
// lower-case hex digits; the time stamp is not negative (0: never stamped). Setters refuse values
// that break these, so every record can be written to a snapshot and read back.

#include <cstdint>
#include <string>
#include <string_view>

class HDB_NAMESPACE;

class HDB_SOURCE_FILE {
 public:
  enum TYPE : int {
#define HDB_SOURCE_FILE_TYPE(name, value, word) name = value,
#include "platform/hierarchy/hdb_source_file_types.def"
#undef HDB_SOURCE_FILE_TYPE
  };

  HDB_SOURCE_FILE(const HDB_SOURCE_FILE&) = delete;
  HDB_SOURCE_FILE& operator=(const HDB_SOURCE_FILE&) = delete;

  TYPE get_type() const { return m_type; }
  // The name as the project refers to it: relative to the project directory, or absolute.
  const std::string& get_unmodified_filename() const { return m_name; }
  // The full path: the name when absolute, else the project directory joined with it (the working
  // directory when no project directory is set), lexically normal. True when a regular file (or a
  // link to one) exists there; *path is set either way.
  bool get_fullpath(std::string* path) const;

  // 32 lower-case hex digits, or empty when the file was never digested.
  const std::string& get_md5_digest() const { return m_md5; }
  // Takes 32 hex digits (either case, kept in lower case) or "" (forget the digest). False, and
  // nothing changed, for anything else.
  bool set_md5_digest(const std::string& hex);
  // Seconds since 1970 of the last time the file was taken in; 0 when never.
  int64_t get_time_stamp() const { return m_time_stamp; }
  // False, and nothing changed, for a negative time.
  bool set_time_stamp(int64_t seconds_since_1970);

 private:
  friend class HDB_NAMESPACE;
  HDB_SOURCE_FILE(TYPE type, std::string name) : m_type(type), m_name(std::move(name)) {}

  TYPE m_type;
  std::string m_name;
  std::string m_md5;
  int64_t m_time_stamp = 0;
};

namespace platform {

// The lower-case word of a kind ("mif", "hex", "verilog", ...); null for a value without a row.
const char* hdb_source_file_type_word(HDB_SOURCE_FILE::TYPE type);
// The kind of a word (exact, lower case). False, *type untouched, for a word without a row.
bool hdb_source_file_type_from_word(std::string_view word, HDB_SOURCE_FILE::TYPE* type);
// Whether the value has a row.
bool hdb_is_source_file_type(int value);
// Whether a name can name a source file (not empty, no control character).
bool hdb_is_valid_source_file_name(std::string_view name);

}  // namespace platform
