// The files a run writes or manages in a project, in one table (khd_revision_files.def): how each is
// named and where it lies, and, for a name found in a directory of the project, what it is.
#pragma once

// Overview
//   Writers take the names of the run's files from here; the code that meets names (the revision
//   lock's clean-up of temporaries, the commit record's reader, the check of an output a user names)
//   asks what a name is:
//       const std::string name = platform::khd_run_file_name(KHD_RUN_FILE_KIND::journal, "top");
//       const platform::KHD_RUN_FILE file = platform::khd_revision_file_of(KHD_PROJECT_PLACE::project,
//                                                                          "top.journal", "top");
//       if (file.kind == KHD_RUN_FILE_KIND::journal && !file.temporary()) ...
//   A file lies in one of three directories of the project (KHD_PROJECT_PLACE): the project directory
//   itself, db/ or export/; a name in another directory is no file of the list. To a revision, a name
//   is one of its own files, a file the project's revisions share (the project file, a block file),
//   or a temporary an atomic write of one of those makes beside it (".<file>.tmp-<pid>-<n>",
//   platform::temp_file_name), which carries its writer's process id; else it is none of the run's
//   files (kind none): the user's, or another revision's.
//
// Invariants
//   - A name is at most one row's for one revision: a revision's name may hold '.', but a program's
//     name holds none and a snapshot id is digits, so "a.b.netshell.kmsg" is revision "a.b"'s and
//     "a.3.kdb" in db/ is snapshot 3 of revision "a". Only a stage's name may hold '.': a report
//     "a.b.map.rpt" is revision "a"'s (stage "b.map") and revision "a.b"'s (stage "map") alike.
//   - Every query takes time linear in the lengths of the names given.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The directories of a project that hold the run's files.
enum class KHD_PROJECT_PLACE : uint8_t { project, db, exports };

enum class KHD_RUN_FILE_KIND : uint8_t {
#define KHD_RUN_FILE_ROW(kind, place, owner, part, suffix, replaced, what) kind,
#include "platform/design/khd_revision_files.def"
#undef KHD_RUN_FILE_ROW
  none,
};

// What a name is to a revision. The views point into the name asked about.
struct KHD_RUN_FILE {
  KHD_RUN_FILE_KIND kind = KHD_RUN_FILE_KIND::none;
  std::string_view file;  // the file: the name itself, or the file a temporary replaces
  std::string_view part;  // a message file's program, a report's stage, a snapshot's id; else ""
  uint64_t snapshot = 0;  // a snapshot's id
  long writer = 0;        // a temporary's writer's process id; 0 for the file itself
  bool temporary() const { return writer != 0; }
  // One of the run's files or a temporary of one.
  bool is_run_file() const { return kind != KHD_RUN_FILE_KIND::none; }
};

// The directory of the project a place is, relative to the project directory: ".", "db", "export".
std::string_view khd_place_dir(KHD_PROJECT_PLACE place);
// The place of a directory given relative to the project directory ("." or "", "db", "export", also
// with a trailing '/'); false for any other directory.
bool khd_place_of_dir(std::string_view dir, KHD_PROJECT_PLACE* place);

// Where a kind of file lies, whether the run's files of that kind are one revision's (not the project
// file's, not a block file's), and what it is for messages ("the settings file").
KHD_PROJECT_PLACE khd_run_file_place(KHD_RUN_FILE_KIND kind);
bool khd_run_file_is_revisions(KHD_RUN_FILE_KIND kind);
const char* khd_run_file_what(KHD_RUN_FILE_KIND kind);
// What a file is to `revision` in a message: "the settings file of revision \"top\"", "a temporary of
// the snapshot list of revision \"top\"", "the project file". "" for none.
std::string khd_run_file_text(const KHD_RUN_FILE& file, std::string_view revision);

// The name of a file of the kind: `owner` is the revision's name (the project's for the project
// file, a block's file name for a block file), `part` the program, the stage or the snapshot id where
// the kind has one. The name is what khd_revision_file_of reads back; the caller gives names that
// make file names (khd_is_valid_design_name).
std::string khd_run_file_name(KHD_RUN_FILE_KIND kind, std::string_view owner, std::string_view part = {});

// What the file `name` in the directory `place` of a project is to `revision` (see the overview);
// kind none for a file of no kind there, of another revision, or an empty revision.
KHD_RUN_FILE khd_revision_file_of(KHD_PROJECT_PLACE place, std::string_view name, std::string_view revision);
// What it is to the project whose revisions are `revisions` (its project files' lists): the first
// revision whose file it is, named in *revision (when not null; "" for a file the revisions share or
// none).
KHD_RUN_FILE khd_project_file_of(KHD_PROJECT_PLACE place, std::string_view name,
                                 const std::vector<std::string>& revisions, std::string* revision = nullptr);

// The writer's process id in the name of a temporary in `place` that the first exclusive hold of
// `revision` removes once its writer has ended: one of an atomic write of the revision's files
// (<revision>.ksf, .rcf, .journal, .<program>.kmsg; in db/ .snapshots, .db_info, .<id>.kdb,
// .<stage>.rpt; in export/ .kdb and .kmeta), or in export/ of a block file (<block>.kblk), whatever its
// revision. 0 for any other name, the project file's temporaries included.
long khd_revision_temp_writer(KHD_PROJECT_PLACE place, std::string_view name, std::string_view revision);
// The writer's process id in the name of a temporary of the file `target` (any name); else 0.
long khd_temp_file_writer_of(std::string_view name, std::string_view target);

// Names of the run's files, from the table.
std::string khd_project_file_name(std::string_view project);
std::string khd_settings_file_name(std::string_view revision);
std::string khd_lock_file_name(std::string_view revision);
// The commit record's name in the project directory: <revision>.journal.
std::string khd_journal_name(std::string_view revision);
// A program's message file: <revision>.<program>.kmsg.
std::string khd_message_file_name(std::string_view revision, std::string_view program);
std::string khd_rcf_file_name(std::string_view revision);
std::string khd_snapshot_list_name(std::string_view revision);
std::string khd_db_info_name(std::string_view revision);
std::string khd_snapshot_name(std::string_view revision, uint64_t id);
std::string khd_exported_design_name(std::string_view revision);
std::string khd_metadata_name(std::string_view revision);
// A block's file: its name with every character but letters, digits, '_', '-' and '.' as '_', then
// ".kblk" ("core|stage0" gives "core_stage0.kblk").
std::string khd_block_file_name(std::string_view block);

}  // namespace platform
