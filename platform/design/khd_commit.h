// A change of a project revision that replaces several of its files as one (the payload, version
// index and list of a snapshot, and the settings a block import or a back-annotation changes with
// them): afterwards every file is as before or every file is as after, also when the run is killed
// at any step, and never over a change that another run made meanwhile.
#pragma once

// Overview
//   The run takes the revision through khd_lock_revision (below), which deals with a change that an
//   earlier run left half-way before the caller reads anything. It writes the new contents of each
//   file into a temporary beside the file, then commits them together:
//       platform::KHD_COMMIT change(*lock, project, "top");
//       bool ok = change.take(db, "db", "top.3.kdb", payload_temp, KHD_COMMIT_KIND::created, &why) &&
//                 change.write(db, "db", "top.db_info", index, KHD_COMMIT_KIND::ahead, &why) &&
//                 change.write(db, "db", "top.snapshots", list, KHD_COMMIT_KIND::decides, &why) &&
//                 change.write(project, ".", "top.ksf", settings, KHD_COMMIT_KIND::decides, &why) &&
//                 change.commit(&why);
//   Each file added is described by what its temporary holds (size and SHA-256 digest, of the bytes
//   written) and by what the file held when it was added (absent, or size and digest).
//   commit():
//     1. places the commit record <project dir>/<revision>.journal (docs/formats.md): each file with
//        its temporary and both descriptions, written and synced under a temporary name of its own,
//        linked to its name (which fails when a record is there already), and the directory synced.
//        Its writer keeps it locked (flock) for as long as it is there, so that another program
//        tells a commit under way from an interrupted one.
//     2. checks that the run still holds the revision: the lock file's name has named the file the
//        run locked all along (KHD_REVISION_LOCK::still_held). A lock file removed, replaced or
//        moved away and back meanwhile (as a clean-up of "stale" lock files does) lets another run
//        take the revision, whose work this commit would overwrite: it stops here and changes
//        nothing.
//     3. renames each temporary over its file, in the order given, and syncs their directories;
//     4. removes the record and syncs the project directory.
//   The first "decides" file renamed is the moment the change happens. A run killed before it
//   leaves the files as they were; killed after, the next run that takes the revision, to read it
//   or to change it, completes the change from the record (khd_complete_commit) before it reads
//   anything. A record whose writer still lives is another run's commit under way: a run that
//   finds one when it takes the revision waits for it to go (as it waits for the lock), and one
//   that finds one at its own commit saves nothing.
//
//   The record is a file in the project, so the next run trusts nothing in it that it can check:
//   it acts only when every file the record names is as the record's writer (or a run dealing with
//   the record) could have left it at one of its steps, judged by the two descriptions, and only on
//   files that a change of the revision writes (khd_journal_may_name). Anything else changes
//   nothing: the revision is refused, naming the record and what to do.
//
//   A commit that fails before its deciding rename takes back what it put in place (each such file
//   gets its old file back, or is removed when it had none) and changes nothing; one that fails after
//   it leaves the record for the next run to complete, and says so.
//
// Invariants
//   - Every temporary is named as an atomic write names it (".<file>.tmp-<pid>-<n>"), all of one
//     change by its writer's process: one the record does not hold (a killed run's, before its
//     record) goes with the next exclusive hold of the revision.
//   - The files of one change lie below the project directory, each directory reached without a
//     link; the record names them relative to the project directory, at most
//     k_khd_journal_max_files of them.
//
// Threads: one commit is one thread's; commits of several revisions may run side by side.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/design/khd_revision_files.h"
#include "platform/design/khd_revision_lock.h"

namespace platform {

class DIR_HANDLE;

inline constexpr int k_khd_journal_format_version = 2;
// A change writes a handful of files (a snapshot's payload, index and list, the settings, a routing-
// constraints file); a record of more, or of more bytes, is none a change wrote and is not read.
inline constexpr size_t k_khd_journal_max_files = 16;
inline constexpr size_t k_khd_journal_max_bytes = 128 * 1024;

// What a file of a change is to the revision, which decides how a change that stops half-way is
// completed or taken back.
enum class KHD_COMMIT_KIND {
  // A file that nothing names until a deciding file does (a snapshot payload under an id the list
  // does not hold yet); taken back by removing it (putting back a file that stood there unnamed).
  created,
  // A file that may run ahead of the deciding ones (the version index); its old file is kept under
  // a second name until the change is complete, and taken back by putting it back.
  ahead,
  // A file whose new contents make the change (the snapshot list, the settings): once one of them
  // is in place, the change is completed, never taken back.
  decides,
};

// What a file holds, as a record describes it: its size and the SHA-256 digest of its bytes; or
// that there is no file.
struct KHD_FILE_SUM {
  bool present = false;
  uint64_t size = 0;
  std::string sha256;  // 64 lower-case hex digits
  bool operator==(const KHD_FILE_SUM&) const = default;
};
// The description of `bytes`.
KHD_FILE_SUM khd_file_sum(std::string_view bytes);

// A file a change writes besides the snapshot of KHD_DATABASE_UTILS::commit, deciding it as the list
// does: the settings a block import changes with the design.
struct KHD_CHANGED_FILE {
  const DIR_HANDLE* dir = nullptr;  // the directory `where`, opened by the caller
  std::string where;                // below the project directory ("." for the project directory)
  std::string name;
  std::string text;
};

// Whether a record of a change of `revision` may name the file `name` in the directory `where`
// (below the project directory, "." for itself) as a file of kind `kind`: one of the files a change
// of the revision writes, in the part it has in a change (its settings and routing constraints in
// the project directory, and its snapshot list, deciding; its version index, run ahead; a snapshot
// payload, created), or a routing-constraints file a user named (".rcf") anywhere below the project
// but in db/ and export/, deciding (one that is another revision's, by the files the project
// directory holds, is refused where the directory is at hand). Never the lock, the record, a message
// file, the project file, an export, another revision's files or a user's other files. False with
// *why (when not null) saying what it is not.
bool khd_journal_may_name(const std::string& revision, std::string_view where, std::string_view name,
                          KHD_COMMIT_KIND kind, std::string* why = nullptr);

class KHD_COMMIT {
 public:
  // A change of `revision`, whose lock `lock` this run holds exclusively, in the project directory
  // `project` (the handle the record is placed in; the lock's directory).
  KHD_COMMIT(const KHD_REVISION_LOCK& lock, const DIR_HANDLE& project, std::string revision);
  // A change not committed is dropped: its temporaries (and second names) are removed.
  ~KHD_COMMIT();
  KHD_COMMIT(const KHD_COMMIT&) = delete;
  KHD_COMMIT& operator=(const KHD_COMMIT&) = delete;

  // Writes `text` into a temporary beside the file `name` in `dir`, the directory `where` below the
  // project directory ("." for the project directory itself, "db", "a/b"). False with *error naming
  // the file when it cannot be written, when a record may not name it (khd_journal_may_name), when
  // what is there is no regular file, or when the change has k_khd_journal_max_files files already
  // (then nothing of it is left).
  bool write(const DIR_HANDLE& dir, const std::string& where, const std::string& name, std::string_view text,
             KHD_COMMIT_KIND kind, std::string* error);
  // The same for a temporary the caller wrote and synced beside `name` (ATOMIC_FILE_WRITER::
  // hand_over), described by reading it back: the change takes it over, also when this fails.
  bool take(const DIR_HANDLE& dir, const std::string& where, const std::string& name, std::string temp,
            KHD_COMMIT_KIND kind, std::string* error);

  // Puts every file in place as one (see the overview). False with *error naming the file or the
  // lock and why; the files are then as they were, unless left_for_next_run().
  bool commit(std::string* error);
  // Drops the change before its commit: its temporaries (and second names) are removed.
  void abandon();
  // The commit failed after its deciding rename: the record stays, and the next run that locks the
  // revision completes the change.
  bool left_for_next_run() const { return m_left; }
  // After a failed commit, what could not be put back of the files run ahead, one text each naming
  // the file and why: they stay as the change made them, which decides nothing (a version index
  // naming a snapshot the list does not hold).
  const std::vector<std::string>& not_put_back() const { return m_not_put_back; }

 private:
  struct FILE;
  // `written`: what the temporary holds; read back from it when null.
  bool add(const DIR_HANDLE& dir, const std::string& where, const std::string& name, std::string temp,
           const KHD_FILE_SUM* written, KHD_COMMIT_KIND kind, std::string* error);

  const KHD_REVISION_LOCK& m_lock;
  const DIR_HANDLE& m_project;
  std::string m_revision;
  std::vector<FILE> m_files;
  bool m_left = false;
  std::vector<std::string> m_not_put_back;
};

// Takes the revision's lock (KHD_REVISION_LOCK::acquire, with its arguments and its refusals) and,
// when this process did not hold the revision yet, deals with a change an earlier run left half-way
// (khd_complete_commit) before the caller reads anything: a reader holds the lock exclusively for the
// while, and a record whose writer still lives is waited for as long as the lock is. Null, with
// *error naming the record, when a record cannot be dealt with: nothing was changed unless the
// message says so. Every run that reads or changes a revision takes it here.
std::unique_ptr<KHD_REVISION_LOCK> khd_lock_revision(const DIR_HANDLE& project, const std::string& revision,
                                                     KHD_LOCK_MODE mode, std::chrono::milliseconds wait,
                                                     const KHD_REVISION_LOCK::WAIT_NOTICE& notice,
                                                     std::string* error, bool* busy = nullptr);
// The same in the project directory `project_dir`, opened here.
std::unique_ptr<KHD_REVISION_LOCK> khd_lock_revision(const std::string& project_dir, const std::string& revision,
                                                     KHD_LOCK_MODE mode, std::chrono::milliseconds wait,
                                                     const KHD_REVISION_LOCK::WAIT_NOTICE& notice,
                                                     std::string* error, bool* busy = nullptr);

// Completes or takes back the change of an interrupted commit of `revision` in the project
// directory `project`, as the record says (docs/formats.md), for a run that holds the revision's
// lock exclusively. True when there was no record or it is dealt with. False with *error naming the
// record (or the project directory, when it cannot be looked in) and what to do: the record cannot
// be read or names a file no change of the revision writes, the files are not as the record
// describes them, a directory cannot be written, a file cannot be put in place, or its writer lives
// (another run's commit under way, whose lock file was taken away: *under_way is then set, when not
// null, and waiting may help). A file that is not as the record describes it is never changed.
bool khd_complete_commit(const DIR_HANDLE& project, const std::string& revision, std::string* error,
                         bool* under_way = nullptr);

// What a commit record holds.
struct KHD_JOURNAL {
  struct FILE {
    std::string where;   // the directory below the project directory ("." for the project's own)
    std::string temp;    // the temporary holding the new contents
    std::string name;    // the file it replaces
    KHD_COMMIT_KIND kind = KHD_COMMIT_KIND::decides;
    std::string kept;      // a file's old file (not a deciding one's) under its second name; "" for none
    KHD_FILE_SUM written;  // what the temporary holds
    KHD_FILE_SUM old;      // what the file held when the change began (absent: there was none)
  };
  std::string revision;
  std::vector<FILE> files;
};
std::string khd_journal_text(const KHD_JOURNAL& journal);
// Checks everything: each directory below the project without ".", ".." or an empty component, each
// file one a record may name (khd_journal_may_name) and named once, each temporary (and second name)
// named as a temporary of its file by one writer, the descriptions, at most k_khd_journal_max_files
// files and at least one deciding file. "file:line:column: what" on a fault; a record of an older
// format says so.
bool khd_parse_journal_text(std::string_view text, const std::string& file_name, KHD_JOURNAL* out,
                            std::string* error);

// For tests: called at each step of every commit and of every completion, with a text naming it
// ("written <file>", "recorded", "renamed <file>", "done", ...); an empty function stops it.
void khd_set_commit_observer(std::function<void(const std::string& step)> observer);

}  // namespace platform
