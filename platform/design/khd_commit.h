// A change of a project revision that replaces several of its files as one (the payload, version
// index and list of a snapshot, and the settings a block import or a back-annotation changes with
// them): afterwards every file is as before or every file is as after, also when the run is killed
// at any step, and never over a change that another run made meanwhile.
#pragma once

// Overview
//   The run holds the revision's lock exclusively (khd_revision_lock.h). It writes the new contents
//   of each file into a temporary beside the file, then commits them together:
//       platform::KHD_COMMIT change(*lock, project, "top");
//       bool ok = change.take(db, "db", "top.3.kdb", payload_temp, KHD_COMMIT_KIND::created, &why) &&
//                 change.write(db, "db", "top.db_info", index, KHD_COMMIT_KIND::ahead, &why) &&
//                 change.write(db, "db", "top.snapshots", list, KHD_COMMIT_KIND::decides, &why) &&
//                 change.write(project, ".", "top.ksf", settings, KHD_COMMIT_KIND::decides, &why) &&
//                 change.commit(&why);
//   commit():
//     1. places the commit record <project dir>/<revision>.journal (docs/formats.md): each file with
//        its temporary, written and synced under a temporary name of its own and linked to its name,
//        which fails when a record is there already. Its writer keeps it locked (flock) for as long
//        as it is there, so that another program tells a commit under way from an interrupted one.
//     2. checks that the run still holds the revision: the lock file's name has named the file the
//        run locked all along (KHD_REVISION_LOCK::still_held). A lock file removed, replaced or
//        moved away and back meanwhile (as a clean-up of "stale" lock files does) lets another run
//        take the revision, whose work this commit would overwrite: it stops here and changes
//        nothing.
//     3. renames each temporary over its file, in the order given, and syncs their directories;
//     4. removes the record.
//   The first "decides" file renamed is the moment the change happens. A run killed before it
//   leaves the files as they were; killed after, the next run that locks the revision, to read it
//   or to change it, completes the change from the record (khd_complete_commit) before it reads
//   anything. A record whose writer still lives is another run's commit under way: a run that
//   finds one at its lock waits for it to go (as it waits for the lock), and one that finds one at
//   its own commit saves nothing.
//
//   A commit that fails before its deciding rename takes back what it put in place (a created file
//   is removed, a file run ahead gets its old file back) and changes nothing; one that fails after
//   it leaves the record for the next run to complete, and says so.
//
// Invariants
//   - Every temporary is named as an atomic write names it (".<file>.tmp-<pid>-<n>"): one the
//     record does not hold (a killed run's, before its record) goes with the next exclusive lock.
//   - The files of one change lie below the project directory, each directory reached without a
//     link; the record names them relative to the project directory.
//
// Threads: one commit is one thread's; commits of several revisions may run side by side.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/design/khd_revision_files.h"

namespace platform {

class DIR_HANDLE;
class KHD_REVISION_LOCK;

inline constexpr int k_khd_journal_format_version = 1;

// What a file of a change is to the revision, which decides how a change that stops half-way is
// completed or taken back.
enum class KHD_COMMIT_KIND {
  // A file that nothing names until a deciding file does (a snapshot payload under an id the list
  // does not hold yet); taken back by removing it.
  created,
  // A file that may run ahead of the deciding ones (the version index); its old file is kept under
  // a second name until the change is complete, and taken back by putting it back.
  ahead,
  // A file whose new contents make the change (the snapshot list, the settings): once one of them
  // is in place, the change is completed, never taken back.
  decides,
};

// A file a change writes besides the snapshot of KHD_DATABASE_UTILS::commit, deciding it as the list
// does: the settings a block import changes with the design.
struct KHD_CHANGED_FILE {
  const DIR_HANDLE* dir = nullptr;  // the directory `where`, opened by the caller
  std::string where;                // below the project directory ("." for the project directory)
  std::string name;
  std::string text;
};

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
  // project directory ("." for the project directory itself, "db", "export", "a/b"). False with
  // *error naming the file when it cannot be written (then nothing of it is left).
  bool write(const DIR_HANDLE& dir, const std::string& where, const std::string& name, std::string_view text,
             KHD_COMMIT_KIND kind, std::string* error);
  // The same for a temporary the caller wrote and synced beside `name` (ATOMIC_FILE_WRITER::
  // hand_over): the change takes it over, also when this fails.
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
  bool add(const DIR_HANDLE& dir, const std::string& where, const std::string& name, std::string temp,
           KHD_COMMIT_KIND kind, std::string* error);

  const KHD_REVISION_LOCK& m_lock;
  const DIR_HANDLE& m_project;
  std::string m_revision;
  std::vector<FILE> m_files;
  bool m_left = false;
  std::vector<std::string> m_not_put_back;
};

// Completes or takes back the change of an interrupted commit of `revision` in the project
// directory `project`: for a run that just took the revision's lock (khd_revision_lock.h does it
// before anything is read), as the record says (docs/formats.md). True when there was no record or
// it is dealt with. False with *error naming the record: it cannot be read, a file cannot be put in
// place, or its writer lives (another run's commit under way, whose lock file was taken away:
// *under_way is then set, when not null, and waiting may help).
bool khd_complete_commit(const DIR_HANDLE& project, const std::string& revision, std::string* error,
                         bool* under_way = nullptr);

// What a commit record holds.
struct KHD_JOURNAL {
  struct FILE {
    std::string where;   // the directory below the project directory ("." for the project's own)
    std::string temp;    // the temporary holding the new contents
    std::string name;    // the file it replaces
    KHD_COMMIT_KIND kind = KHD_COMMIT_KIND::decides;
    std::string kept;    // an "ahead" file's old file under its second name; "" when it had none
  };
  std::string revision;
  std::vector<FILE> files;
};
std::string khd_journal_text(const KHD_JOURNAL& journal);
// Checks everything: each name a file name, each temporary (and second name) named as a temporary
// of its file, each directory below the project without ".", ".." or an empty component, at least
// one deciding file. "file:line:column: what" on a fault.
bool khd_parse_journal_text(std::string_view text, const std::string& file_name, KHD_JOURNAL* out,
                            std::string* error);

// For tests: called at each step of every commit and of every completion, with a text naming it
// ("written <file>", "recorded", "renamed <file>", "done", ...); an empty function stops it.
void khd_set_commit_observer(std::function<void(const std::string& step)> observer);

}  // namespace platform
