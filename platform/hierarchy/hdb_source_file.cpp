// Source-file records: the kind table's lookups, the full path of a record, and its stamps.
#include "platform/hierarchy/hdb_source_file.h"

#include <filesystem>
#include <system_error>

#include "platform/base/gen_helpers.h"
#include "platform/base/gen_md5.h"

namespace {

// Answers lookups on source-file records and guards changes to their stamps. The rows are
// generated from the kind list, and the three kind lookups scan them in order, so a row added to
// that list reaches the word, kind and number checks together. The setters test a value before
// they store it, so a refused value leaves the record as it was.
struct TYPE_ROW {
  HDB_SOURCE_FILE::TYPE type;
  const char* word;
};

constexpr TYPE_ROW k_type_rows[] = {
#define HDB_SOURCE_FILE_TYPE(name, value, word) {HDB_SOURCE_FILE::name, word},
#include "platform/hierarchy/hdb_source_file_types.def"
#undef HDB_SOURCE_FILE_TYPE
};

}  // namespace

bool HDB_SOURCE_FILE::get_fullpath(std::string* path) const {
  namespace fs = std::filesystem;
  fs::path full(m_name);
  std::error_code ec;
  // With the project directory /proj, ram/../a.mif becomes /proj/a.mif; normalising works on the
  // text alone and follows no links. If the working directory is needed but can't be had, the bare
  // name is used and the path stays relative.
  if (!full.is_absolute()) {
    const std::string dir = gen_get_project_dir_path();
    full = dir.empty() ? fs::absolute(full, ec) : fs::path(dir) / full;
    if (ec) full = fs::path(m_name);
  }
  full = full.lexically_normal();
  *path = full.string();
  // Passing ec makes a file-system error answer false instead of throwing.
  return fs::is_regular_file(full, ec);
}

bool HDB_SOURCE_FILE::set_md5_digest(const std::string& hex) {
  std::string lower = hex;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  }
  if (!lower.empty() && !platform::gen_is_md5_hex(lower)) return false;
  m_md5 = std::move(lower);
  return true;
}

bool HDB_SOURCE_FILE::set_time_stamp(int64_t seconds_since_1970) {
  if (seconds_since_1970 < 0) return false;
  m_time_stamp = seconds_since_1970;
  return true;
}

namespace platform {

const char* hdb_source_file_type_word(HDB_SOURCE_FILE::TYPE type) {
  for (const TYPE_ROW& row : k_type_rows) {
    if (row.type == type) return row.word;
  }
  return nullptr;
}

bool hdb_source_file_type_from_word(std::string_view word, HDB_SOURCE_FILE::TYPE* type) {
  for (const TYPE_ROW& row : k_type_rows) {
    if (word == row.word) {
      *type = row.type;
      return true;
    }
  }
  return false;
}

bool hdb_is_source_file_type(int value) {
  for (const TYPE_ROW& row : k_type_rows) {
    if (static_cast<int>(row.type) == value) return true;
  }
  return false;
}

bool hdb_is_valid_source_file_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return false;
  }
  return true;
}

}  // namespace platform
