// The table of the files a run writes or manages in a project, their names, and what a name found in
// a directory of the project is.
#include "platform/design/khd_revision_files.h"

#include <limits>

#include "platform/base/ostrel_fstream.h"
#include "platform/design/khd_text.h"

namespace platform {

namespace {

// Whose name a file's name begins with.
enum class OWNER : uint8_t { revision, project, block };
// What stands between the owner's name and the suffix.
enum class PART : uint8_t { none, program, snapshot_id, stage };

struct ROW {
  KHD_RUN_FILE_KIND kind;
  KHD_PROJECT_PLACE place;
  OWNER owner;
  PART part;
  std::string_view suffix;
  bool replaced;
  const char* what;
};

constexpr ROW k_rows[] = {
#define KHD_RUN_FILE_ROW(kind, place, owner, part, suffix, replaced, what) \
  {KHD_RUN_FILE_KIND::kind, KHD_PROJECT_PLACE::place, OWNER::owner, PART::part, suffix, replaced, what},
#include "platform/design/khd_revision_files.def"
#undef KHD_RUN_FILE_ROW
};

// Only a revision's files carry a part: the project's and a block's name is all of the stem.
static_assert([] {
  for (const ROW& row : k_rows)
    if (row.owner != OWNER::revision && row.part != PART::none) return false;
  return true;
}());

const ROW& row_of(KHD_RUN_FILE_KIND kind) {
  return k_rows[static_cast<size_t>(kind)];
}

// Letters, digits, '_', '-' and '.': what a block's file name is made of.
bool is_plain_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.';
}

bool is_plain_name(std::string_view text) {
  for (const char c : text)
    if (!is_plain_char(c)) return false;
  return true;
}

// A snapshot id as its writer prints it: 1 to 2^32-1 (what the snapshot list reads), no leading zero.
bool snapshot_id(std::string_view text, uint64_t* id) {
  return !text.empty() && text[0] != '0' && khd_parse_count(text, std::numeric_limits<uint32_t>::max(), id);
}

// Whether `between` (the text between the owner's name and the suffix, without the dots) is the row's
// part; *file gets it.
bool part_fits(const ROW& row, std::string_view between, bool has_part, KHD_RUN_FILE* file) {
  switch (row.part) {
    case PART::none:
      return !has_part;
    case PART::program:
      if (!has_part || between.empty() || between.find('.') != std::string_view::npos) return false;
      break;
    case PART::snapshot_id:
      if (!has_part || !snapshot_id(between, &file->snapshot)) return false;
      break;
    case PART::stage:
      if (!has_part || between.empty() || between == "." || between == "..") return false;
      break;
  }
  file->part = between;
  return true;
}

// The row of `row` that `name` (a file, not a temporary) is for `revision`, filled into *file.
bool file_of_row(const ROW& row, std::string_view name, std::string_view revision, KHD_RUN_FILE* file) {
  const std::string_view suffix = row.suffix;
  // "<owner>.<suffix>" at least, the owner not empty.
  if (name.size() < suffix.size() + 2 || name.substr(name.size() - suffix.size()) != suffix ||
      name[name.size() - suffix.size() - 1] != '.')
    return false;
  const std::string_view stem = name.substr(0, name.size() - suffix.size() - 1);
  *file = KHD_RUN_FILE();
  if (row.owner != OWNER::revision) {
    // The project's name, or a block's: any name. A block file's name is all letters, digits, '_',
    // '-' and '.', as its writer makes it; another name in export/ is no block file of a run.
    if (row.owner == OWNER::block && !is_plain_name(stem)) return false;
  } else {
    if (revision.empty() || stem.size() < revision.size() || stem.substr(0, revision.size()) != revision)
      return false;
    const std::string_view rest = stem.substr(revision.size());
    if (!rest.empty() && rest[0] != '.') return false;
    if (!part_fits(row, rest.empty() ? rest : rest.substr(1), !rest.empty(), file)) return false;
  }
  file->kind = row.kind;
  file->file = name;
  return true;
}

// The file `name` is in `place` for `revision`, whatever `accept` takes of the rows.
template <typename ACCEPT>
KHD_RUN_FILE file_of(KHD_PROJECT_PLACE place, std::string_view name, std::string_view revision,
                     ACCEPT accept) {
  std::string_view target;
  const long writer = temp_file_writer(name, &target);
  KHD_RUN_FILE file;
  for (const ROW& row : k_rows) {
    if (row.place != place || !accept(row)) continue;
    if (writer != 0 ? row.replaced && file_of_row(row, target, revision, &file)
                    : file_of_row(row, name, revision, &file)) {
      file.writer = writer;
      return file;
    }
  }
  return KHD_RUN_FILE();
}

}  // namespace

std::string_view khd_place_dir(KHD_PROJECT_PLACE place) {
  switch (place) {
    case KHD_PROJECT_PLACE::project:
      return ".";
    case KHD_PROJECT_PLACE::db:
      return "db";
    case KHD_PROJECT_PLACE::exports:
      return "export";
  }
  return ".";
}

bool khd_place_of_dir(std::string_view dir, KHD_PROJECT_PLACE* place) {
  while (dir.size() > 1 && dir.back() == '/') dir.remove_suffix(1);
  if (dir.empty() || dir == ".") {
    *place = KHD_PROJECT_PLACE::project;
  } else if (dir == "db") {
    *place = KHD_PROJECT_PLACE::db;
  } else if (dir == "export") {
    *place = KHD_PROJECT_PLACE::exports;
  } else {
    return false;
  }
  return true;
}

KHD_PROJECT_PLACE khd_run_file_place(KHD_RUN_FILE_KIND kind) {
  return kind == KHD_RUN_FILE_KIND::none ? KHD_PROJECT_PLACE::project : row_of(kind).place;
}

bool khd_run_file_is_revisions(KHD_RUN_FILE_KIND kind) {
  return kind != KHD_RUN_FILE_KIND::none && row_of(kind).owner == OWNER::revision;
}

const char* khd_run_file_what(KHD_RUN_FILE_KIND kind) {
  return kind == KHD_RUN_FILE_KIND::none ? "" : row_of(kind).what;
}

std::string khd_run_file_text(const KHD_RUN_FILE& file, std::string_view revision) {
  if (!file.is_run_file()) return "";
  std::string text = file.temporary() ? std::string("a temporary of ") : std::string();
  text += khd_run_file_what(file.kind);
  if (khd_run_file_is_revisions(file.kind)) text += " of revision \"" + std::string(revision) + "\"";
  return text;
}

std::string khd_run_file_name(KHD_RUN_FILE_KIND kind, std::string_view owner, std::string_view part) {
  if (kind == KHD_RUN_FILE_KIND::none) return std::string(owner);
  const ROW& row = row_of(kind);
  std::string name(owner);
  if (row.part != PART::none) (name += '.') += part;
  (name += '.') += row.suffix;
  return name;
}

KHD_RUN_FILE khd_revision_file_of(KHD_PROJECT_PLACE place, std::string_view name, std::string_view revision) {
  return file_of(place, name, revision, [](const ROW&) { return true; });
}

KHD_RUN_FILE khd_project_file_of(KHD_PROJECT_PLACE place, std::string_view name,
                                 const std::vector<std::string>& revisions, std::string* revision) {
  if (revision != nullptr) revision->clear();
  // The files every revision shares first: they need no revision.
  KHD_RUN_FILE file = file_of(place, name, {}, [](const ROW& row) { return row.owner != OWNER::revision; });
  if (file.is_run_file()) return file;
  // Only a revision whose name begins the name (after a temporary's '.') can own it.
  for (const std::string& candidate : revisions) {
    file = file_of(place, name, candidate, [](const ROW& row) { return row.owner == OWNER::revision; });
    if (file.is_run_file()) {
      if (revision != nullptr) *revision = candidate;
      return file;
    }
  }
  return KHD_RUN_FILE();
}

long khd_revision_temp_writer(KHD_PROJECT_PLACE place, std::string_view name, std::string_view revision) {
  // The project file is every revision's: one revision's hold leaves its temporaries alone.
  const KHD_RUN_FILE file = file_of(
      place, name, revision, [](const ROW& row) { return row.replaced && row.owner != OWNER::project; });
  return file.temporary() ? file.writer : 0;
}

long khd_temp_file_writer_of(std::string_view name, std::string_view target) {
  std::string_view of;
  const long writer = temp_file_writer(name, &of);
  return writer != 0 && !target.empty() && of == target ? writer : 0;
}

std::string khd_project_file_name(std::string_view project) {
  return khd_run_file_name(KHD_RUN_FILE_KIND::project_file, project);
}
std::string khd_settings_file_name(std::string_view revision) {
  return khd_run_file_name(KHD_RUN_FILE_KIND::settings, revision);
}
std::string khd_lock_file_name(std::string_view revision) {
  return khd_run_file_name(KHD_RUN_FILE_KIND::lock, revision);
}
std::string khd_journal_name(std::string_view revision) {
  return khd_run_file_name(KHD_RUN_FILE_KIND::journal, revision);
}
std::string khd_message_file_name(std::string_view revision, std::string_view program) {
  return khd_run_file_name(KHD_RUN_FILE_KIND::messages, revision, program);
}
std::string khd_rcf_file_name(std::string_view revision) {
  return khd_run_file_name(KHD_RUN_FILE_KIND::rcf, revision);
}
std::string khd_snapshot_list_name(std::string_view revision) {
  return khd_run_file_name(KHD_RUN_FILE_KIND::snapshot_list, revision);
}
std::string khd_db_info_name(std::string_view revision) {
  return khd_run_file_name(KHD_RUN_FILE_KIND::db_info, revision);
}
std::string khd_snapshot_name(std::string_view revision, uint64_t id) {
  return khd_run_file_name(KHD_RUN_FILE_KIND::snapshot, revision, std::to_string(id));
}
std::string khd_exported_design_name(std::string_view revision) {
  return khd_run_file_name(KHD_RUN_FILE_KIND::exported_design, revision);
}
std::string khd_metadata_name(std::string_view revision) {
  return khd_run_file_name(KHD_RUN_FILE_KIND::metadata, revision);
}
std::string khd_block_file_name(std::string_view block) {
  std::string name;
  name.reserve(block.size() + 5);
  for (const char c : block) name += is_plain_char(c) ? c : '_';
  return khd_run_file_name(KHD_RUN_FILE_KIND::block, name);
}

}  // namespace platform
