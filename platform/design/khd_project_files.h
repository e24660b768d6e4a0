// The project database's small files: the project file <project>.kpf, the snapshot list
// db/<revision>.snapshots and the version index db/<revision>.db_info (DBM_INFO).
#pragma once

// Overview
//   Each file is line-oriented text (khd_text.h) that opens with its format line and version;
//   docs/formats.md describes them. Readers check everything and fail with
//   "file:line:column: what is wrong"; writers refuse values they could not read back and replace
//   the file atomically (platform::write_file_atomic).
//       platform::KPF_PROJECT_FILE project;
//       if (!platform::kpf_read_project_file(dir + "/blinky.kpf", &project, &error)) post(error);
//   Paths: kpf_project_file_path, khd_settings_file_path, khd_snapshot_list_path, khd_db_info_path,
//   khd_snapshot_path, for messages. A run opens the project directory once (khd_open_project) and
//   reaches every file of the project relative to that handle: its own files by name, the
//   directories below it (db/, export/) by khd_open_project_dir, never by these paths.
//   An output file a user names is checked with khd_check_output before it is written, so that no
//   mistyped name replaces one of the run's own files.
//
// Invariants
//   - A project names at least one revision, no revision twice, and a default revision among them.
//   - Project and revision names are usable as file names: not empty, not "." or "..", no '/', '\\'
//     or control character.
//   - Snapshot ids in a list are positive and strictly ascending; the last is the latest.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/design/khd_revision_files.h"

namespace platform {

class DIR_HANDLE;

inline constexpr int k_kpf_format_version = 1;
inline constexpr int k_khd_snapshot_list_version = 1;
inline constexpr int k_dbm_info_format_version = 1;

struct KPF_PROJECT_FILE {
  std::string project;
  std::vector<std::string> revisions;  // in file order
  std::string default_revision;        // one of revisions
};

// True when the name can be a project or revision name (see Invariants).
bool khd_is_valid_design_name(std::string_view name);
// Why the name can be none: "it is empty", "it is \"..\"", "it holds '/'", "it holds control
// character 0x01" (the first one, by its code); "" when it can be one.
std::string khd_design_name_problem(std::string_view name);
// The refusal of such a name given for a `what` ("revision") name, the name's control characters
// written as \xNN: "\"a\x01\" is not a valid revision name: it holds control character 0x01".
std::string khd_design_name_refusal(std::string_view name, std::string_view what);
// The name a project directory gives its project: the last component of the directory it resolves
// to ("." and ".." resolved, a trailing separator ignored). Empty for the root; it may be no valid
// design name, which the caller checks.
std::string khd_project_name_of_dir(const std::string& dir);

std::string kpf_project_file_path(const std::string& project_dir, const std::string& project);
// The revision's settings file <project dir>/<revision>.ksf.
std::string khd_settings_file_path(const std::string& project_dir, const std::string& revision);
// The project database directory <project dir>/db.
std::string khd_db_dir_path(const std::string& project_dir);
std::string khd_snapshot_list_path(const std::string& project_dir, const std::string& revision);
std::string khd_db_info_path(const std::string& project_dir, const std::string& revision);
std::string khd_snapshot_path(const std::string& project_dir, const std::string& revision, uint64_t id);
// (Their names in db/: khd_snapshot_list_name, khd_db_info_name, khd_snapshot_name, khd_revision_files.h.)

// A project directory opened once, shared by everything that reaches the project's files during a
// run or an operation: its revision lock, its facade and designs, its writers. The handle's path
// names the directory in messages.
using KHD_PROJECT_DIR = std::shared_ptr<const DIR_HANDLE>;

// Opens the project directory `path` as the system resolves it: open(2) of the path as given, so
// that "lnk/../p" is the directory p beside the one lnk leads to (a lexical reading would take p
// of the working directory). The handle's path is `path` as given, or, when `path` has a ".."
// component, the absolute path of the directory the system opened, so that what messages name and
// what the run reads are one directory. Never null: when the directory cannot be opened the handle
// is closed (its files read as missing) and *error (when not null) says why, naming `path`.
KHD_PROJECT_DIR khd_open_project(const std::string& path, std::string* error = nullptr);
// The name a project directory gives its project: the last component of the handle's path, as
// khd_project_name_of_dir takes it.
std::string khd_project_name_of(const DIR_HANDLE& project);

// Opens the directory `below` of the project (a path relative to it: "db", "export", "a/b"; "" or
// "." is the project directory itself) once, for the files a run reads and writes there. Each
// directory on the way is opened relative to the one above it, from `project`, without following
// a link (O_NOFOLLOW): a link below the project is refused. A ".." that leads above the project
// leaves it: the rest of the path is a directory outside the project, the user's own, and its
// links are followed as given. With `make`, missing directories are made (*made, when not null,
// says whether the last one was); without it a missing directory leaves *out closed and the call
// succeeds (there is nothing to read). False with "<link>: a symbolic link, which is never written
// through" or "<dir>: cannot make (open) the directory: why" in *error (when not null), paths
// given as project.path_of(below). The handle's path is project.path_of(below).
bool khd_open_project_dir(const DIR_HANDLE& project, const std::string& below, bool make, DIR_HANDLE* out,
                          bool* made, std::string* error);
// khd_open_project_dir of the project's database directory db/.
bool khd_open_db_dir(const DIR_HANDLE& project, bool make, DIR_HANDLE* out, bool* made, std::string* error);

// Where a file a user names lies: `path` (absolute, or relative to the working directory) lies in
// the project when its lexical form, made absolute, is below project.path() made absolute; *inside
// (when not null) then gets its path relative to the project directory.
bool khd_path_in_project(const DIR_HANDLE& project, const std::string& path, std::string* inside = nullptr);
// The directory of the file at `path` (absolute, or relative to the working directory), opened once
// for the file's reading or writing: a file in the project (khd_path_in_project) is reached from the
// project's handle and its directories below the project never through a link (khd_open_project_dir:
// the error names the link); another is the user's own, followed as given. With `make`, missing
// directories are made; without it a missing one leaves *dir closed (its files are missing) and the
// call succeeds. *name gets the file's name in the directory, and the handle's path is the directory
// as `path` names it ("" for a bare name). False with *error.
bool khd_open_file_dir(const DIR_HANDLE& project, const std::string& path, bool make, DIR_HANDLE* dir,
                       std::string* name, std::string* error);
// Opens the file at `path` (as khd_open_file_dir finds it) for reading with open_regular_file's
// rules: the descriptor, or -1 with the reason in *reason (when not null): "No such file or
// directory" for a missing file or directory, the link's refusal, or the system's.
int khd_open_project_file(const DIR_HANDLE& project, const std::string& path, std::string* reason = nullptr);
// The whole file at `path`, opened as khd_open_project_file opens it; false with the reason.
bool khd_read_project_file(const DIR_HANDLE& project, const std::string& path, std::string* text,
                           std::string* reason = nullptr);

// Opens the directory `dir` for the files a run reads and writes there, once: the run then reads,
// makes, renames and removes them relative to the handle (platform::DIR_HANDLE), so that all of
// them are in the directory it opened, whatever another program renames into its place meanwhile.
// Below `project_dir` no directory on the way may be a symbolic link: each is opened relative to
// the one above it, without following a link (O_NOFOLLOW), from a handle of the project directory
// itself (a link above the project, the project directory, or a directory outside it, is the
// user's to choose and followed as given). With `make`, `dir` and the directories above it are
// made where missing, and *made (when not null) says whether `dir` itself was; without it, a
// missing directory leaves *out closed, and the call succeeds (there is nothing to read). False
// with "<link>: a symbolic link, which is never written through" or "<dir>: cannot make (open) the
// directory: why" in *error (when not null). Messages name the files in it below `dir` as given.
bool khd_open_project_dir(const std::string& project_dir, const std::string& dir, bool make, DIR_HANDLE* out,
                          bool* made, std::string* error);
// khd_open_project_dir of the project's database directory db/.
bool khd_open_db_dir(const std::string& project_dir, bool make, DIR_HANDLE* out, bool* made,
                     std::string* error);
// khd_open_project_dir with `make`, for a caller that only needs the directory to be there.
bool khd_make_project_dir(const std::string& project_dir, const std::string& dir, bool* made,
                          std::string* error);

// Refuses an output a user names (--rcf FILE, the file a script command writes) that would write over
// one of the run's own files (khd_revision_files.h) or anything in the database directory db/ (the
// directory included). `target` is the path as its writer opens it (a relative one is the working
// directory's), `project` the project directory the run opened; the output is for the file of kind
// `kind` of `revision` (the routing-constraints file, the exported design, the atom metadata, a block
// file), or, with kind none, for a file of the user's choice: that one file of the list may be
// written, no other (with `revision` "", unknown, that kind's file of any revision). Every revision a project file in the project directory lists is the project's,
// besides `revision`: the files of each of them are refused, and their temporaries.
// The target is judged by the path the system resolves ("." and "..", the links of its directories,
// and a last link also when what it names does not exist yet), and by the directory its writer opens
// (khd_open_file_dir, from the project's handle: a link below the project is refused, naming it),
// identified as the project directory, db/ (or below it) or export/ by what it is, whatever name led
// there (db/ and export/ themselves are refused too); an existing target with other names (hard links) is compared with the run's files by
// identity. False, with *error naming `target`, what it is, and the file by its path where a link,
// ".." or another name hid it.
bool khd_check_output(const DIR_HANDLE& project, const std::string& target, KHD_RUN_FILE_KIND kind,
                      const std::string& revision, std::string* error);

// Project file. The text functions name `file_name` in errors.
bool kpf_parse_project_text(std::string_view text, const std::string& file_name, KPF_PROJECT_FILE* out,
                            std::string* error);
bool kpf_read_project_file(const std::string& path, KPF_PROJECT_FILE* out, std::string* error);
// The project file `name` in the project directory `project`, read relative to it.
bool kpf_read_project_file(const DIR_HANDLE& project, const std::string& name, KPF_PROJECT_FILE* out,
                           std::string* error);
// Every project file (<name>.kpf) in the directory `dir` that reads, in the directory's order; those
// that do not read are left out.
std::vector<KPF_PROJECT_FILE> kpf_read_project_files(const DIR_HANDLE& dir);
// False (and "" text) when the record breaks an invariant; *error says which.
bool kpf_project_text(const KPF_PROJECT_FILE& project, std::string* text, std::string* error);
bool kpf_write_project_file(const std::string& path, const KPF_PROJECT_FILE& project, std::string* error);

// Snapshot list. A missing list file reads as an empty list: a revision never compiled.
bool khd_parse_snapshot_list(std::string_view text, const std::string& file_name, std::vector<uint64_t>* ids,
                             std::string* error);
bool khd_read_snapshot_list(const std::string& path, std::vector<uint64_t>* ids, std::string* error);
// The list of `revision` in the database directory `db`, read relative to it; a closed handle (no
// db/) reads as an empty list.
bool khd_read_snapshot_list(const DIR_HANDLE& db, const std::string& revision, std::vector<uint64_t>* ids,
                            std::string* error);
std::string khd_snapshot_list_text(const std::vector<uint64_t>& ids);
bool khd_write_snapshot_list(const std::string& path, const std::vector<uint64_t>& ids, std::string* error);
bool khd_write_snapshot_list(const DIR_HANDLE& db, const std::string& revision,
                             const std::vector<uint64_t>& ids, std::string* error);

}  // namespace platform

// The database version index: which database version wrote a revision's database, and the snapshot
// the last commit made (the snapshot list decides which is the latest: after an interrupted commit
// this may name one the list does not).
struct DBM_INFO_DATA {
  int version_index = 0;
  std::string revision;
  uint64_t latest_snapshot = 0;  // 0: none
};

class DBM_INFO {
 public:
  static bool parse(std::string_view text, const std::string& file_name, DBM_INFO_DATA* out,
                    std::string* error);
  static bool read(const std::string& path, DBM_INFO_DATA* out, std::string* error);
  // The index of `revision` in the database directory `db`, read relative to it.
  static bool read(const platform::DIR_HANDLE& db, const std::string& revision, DBM_INFO_DATA* out,
                   std::string* error);
  static std::string text(const DBM_INFO_DATA& info);
  static bool write(const std::string& path, const DBM_INFO_DATA& info, std::string* error);
  // Writes the index of info.revision in the database directory `db`, relative to it.
  static bool write(const platform::DIR_HANDLE& db, const DBM_INFO_DATA& info, std::string* error);

  // True when the file reads as a version index of a format this build reads. The two flags are
  // the interface's (reporting and strictness switches of the caller); they change nothing here.
  static bool is_version_consistent(const std::string& file, bool report, bool strict);
  // The file's version index; -1 when it cannot be read.
  static int get_version_index(const std::string& file);
};

// The database version index this build writes.
int ver_get_current_version_index_number();
