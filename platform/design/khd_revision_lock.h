// The revision lock: one operating-system lock per project revision, so that two programs working
// on one revision never interleave their reads and writes of its settings and database.
#pragma once

// Overview
//   The lock is flock(2) on the file <project dir>/<revision>.lock, which is created on first use
//   and never removed (removing it would let two processes lock two different files of one name).
//   A symbolic link or anything but a regular file in its place is refused, never followed; so is,
//   for an exclusive hold, a file with another name (a hard link), since the holder writes into it.
//   The kernel releases it when the holder's descriptor closes, so a killed holder leaves no lock.
//       std::string error;
//       auto hold = platform::KHD_REVISION_LOCK::acquire(dir, "top", platform::KHD_LOCK_MODE::exclusive,
//                                                        std::chrono::seconds(30), on_wait, &error);
//       if (!hold) post(error);                 // names the lock file and the holder's process id
//       ... read, change, commit ...            // the lock ends with `hold`
//   A run that changes the revision holds it exclusively from before its first read until after
//   its last write; a run that only reads holds it shared. Within one process the lock is counted:
//   a second exclusive acquire while this process holds it exclusively is granted at once; a
//   shared acquire is granted under either mode; an exclusive acquire while only shared holds exist
//   is refused (converting a flock lock is not atomic: the shared lock would be given up first).
//
//   A refusal and the notice of a wait name the holders' processes, readers as well as a writer:
//   the system's table of locks (/proc/locks) lists every process holding the file, and where it
//   cannot be read, the process id an exclusive holder writes into the file stands in. Only
//   messages show the ids; nothing decides anything by them.
//
//   On the first exclusive acquire, the temporary files that atomic writes (platform::
//   write_file_atomic) of this revision's files left behind in the project directory and its db/
//   and export/ directories (there also those of block files), when their writer has ended, are
//   removed: nobody else can be writing them. Not while the record of an interrupted change is
//   there: its temporaries are the change's, dealt with by khd_lock_revision (khd_commit.h), which
//   is how a run takes a revision to read or change it; this lock only locks.
//
// Threads: acquire and release may be called from any thread; the count is per process.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class KHD_LOCK_MODE { shared, exclusive };

class DIR_HANDLE;

class KHD_REVISION_LOCK {
 public:
  // Called once, before the first wait, with a text naming the revision and the holder.
  using WAIT_NOTICE = std::function<void(const std::string& text)>;

  // Takes the lock of `revision` in `project_dir`, waiting up to `wait` while another process holds
  // it (zero: no wait). Null, with *error naming the lock file and the holder, when refused or when
  // the lock file cannot be opened. A project directory that cannot hold a lock file (read-only)
  // is locked shared by nobody: a shared acquire is then granted without a file, an exclusive one
  // fails, naming why the file cannot be made. *busy (when not null) tells a refusal because the
  // revision is held (waiting longer may help) from one where no lock can be had at all.
  static std::unique_ptr<KHD_REVISION_LOCK> acquire(const std::string& project_dir, const std::string& revision,
                                                    KHD_LOCK_MODE mode, std::chrono::milliseconds wait,
                                                    const WAIT_NOTICE& notice, std::string* error,
                                                    bool* busy = nullptr);
  // The same in the project directory a run opened (khd_project_files.h, khd_open_project): the
  // lock file is opened relative to the handle, and so are the temporary files the first exclusive
  // hold removes, whatever another program renames into the directory's place meanwhile. Messages
  // name the lock file by project.path_of(<revision>.lock). A closed handle (a directory that is not
  // there) holds no lock file.
  static std::unique_ptr<KHD_REVISION_LOCK> acquire(const DIR_HANDLE& project, const std::string& revision,
                                                    KHD_LOCK_MODE mode, std::chrono::milliseconds wait,
                                                    const WAIT_NOTICE& notice, std::string* error,
                                                    bool* busy = nullptr);
  ~KHD_REVISION_LOCK();
  KHD_REVISION_LOCK(const KHD_REVISION_LOCK&) = delete;
  KHD_REVISION_LOCK& operator=(const KHD_REVISION_LOCK&) = delete;

  KHD_LOCK_MODE mode() const { return m_mode; }
  // Whether this hold took the revision for the process (it held none of it before).
  bool first() const { return m_first; }
  const std::string& path() const { return m_path; }
  // Whether the lock file's name has named the file this hold locked all along. A lock file removed
  // (as a clean-up of "stale" lock files does), replaced by another file or a link, or moved away
  // and back while a run holds it lets another run lock the revision under the same name meanwhile:
  // a run that finds so must not save. So does, for an exclusive hold, a second name given to the
  // file (a hard link). Its time stamps, mode or owner set meanwhile put nothing at risk and pass.
  // False with *error naming the lock file and what the run found.
  //
  // How it is told: a hold of a lock file is watched (inotify(7)) from when it is taken: the file,
  // for a rename and for a change of its attributes, and the project directory, for any entry made,
  // removed or moved under the lock file's name and for a change of the file's attributes through
  // that name. The events wait in the kernel's queue (the library starts no thread) and are read
  // here and whenever this process takes or gives up a hold. A change of the link count reaches only
  // the file's watch; one of a time stamp, the mode or the owner reaches both. Where the file cannot
  // be watched (the per-user limit of watch instances, a file system shared over a network, whose
  // other machines' changes the kernel does not see) or the queue overflowed, an exclusive hold
  // falls back to the file's change time, which a rename and a time stamp both move: it then refuses
  // either, and says that it could not tell them apart and how to go on.
  bool still_held(std::string* error) const;

  // Whether this process holds the revision through a lock file that the name no longer names (see
  // still_held); *error then names the lock file.
  static bool lost(const DIR_HANDLE& project, const std::string& revision, std::string* error);
  // This process holds the revision's lock exclusively.
  static bool holds_exclusive(const std::string& project_dir, const std::string& revision);
  static bool holds_exclusive(const DIR_HANDLE& project, const std::string& revision);
  // <project dir>/<revision>.lock (khd_lock_file_name)
  static std::string lock_path(const std::string& project_dir, const std::string& revision);
  // The temporary files of the revision's files in the project directory and db/ whose writer has
  // ended; removed by the first exclusive acquire. Exposed for tests.
  static std::vector<std::string> stale_temp_files(const std::string& project_dir, const std::string& revision);
  static std::vector<std::string> stale_temp_files(const DIR_HANDLE& project, const std::string& revision);
  // Removes them; for a holder of the revision's lock exclusively.
  static void remove_stale_temp_files(const DIR_HANDLE& project, const std::string& revision);

 private:
  KHD_REVISION_LOCK(std::string key, std::string path, KHD_LOCK_MODE mode, bool first)
      : m_key(std::move(key)), m_path(std::move(path)), m_mode(mode), m_first(first) {}

  std::string m_key;
  std::string m_path;
  KHD_LOCK_MODE m_mode;
  bool m_first;
};

// Removes the temporary files that atomic writes of `target` (a file of any name, such as a routing-
// constraints file the user named) left beside it when their writer has ended; returns their paths.
// For a writer of `target` that holds the lock of the revision it writes for.
std::vector<std::string> khd_remove_ended_writers_temp_files(const std::string& target);
// The same for the file `name` in the directory `dir`, removed relative to it.
std::vector<std::string> khd_remove_ended_writers_temp_files(const DIR_HANDLE& dir, const std::string& name);

// The processes that hold a flock lock on the file (device `major_number`:`minor_number`, `inode`)
// in the text of /proc/locks ("1: FLOCK  ADVISORY  READ 1234 fe:00:5678 0 EOF"), in the table's
// order, each once; a process waiting for the lock ("1: -> FLOCK ...") holds none, and `except`
// (the caller's own process) is left out. Only messages show them.
std::vector<long> khd_flock_holders(std::string_view locks, unsigned major_number, unsigned minor_number,
                                    uint64_t inode, long except);
// What the watches of a held lock file saw happen to it (see still_held), gathered event by event
// in the order the kernel queued them.
struct KHD_LOCK_EVENTS {
  // The first event on the lock file's own name in the directory (IN_DELETE, IN_MOVED_FROM,
  // IN_MOVED_TO or IN_CREATE): from then on, for a while at least, the name named another file or
  // none. 0 while there was none.
  uint32_t name_event = 0;
  // A name of the file other than its own in the directory was made, removed or renamed (its link
  // count changed, or it moved without its name in the directory moving).
  bool other_name = false;
  // Events were lost (the queue overflowed) or a watch ended: what happened is not known.
  bool unseen = false;
  // Changes of attributes through the name whose twin on the file's own watch is still to come.
  int through_name = 0;
};
// Adds one event (inotify(7)'s mask, and the name an event of the directory's watch carries) to
// `seen`: on the file's watch when `on_file`, else on the watch of the directory that holds the lock
// file `lock_name`.
void khd_lock_event(KHD_LOCK_EVENTS* seen, bool on_file, uint32_t mask, std::string_view name,
                    std::string_view lock_name);

// The process id a lock file's text names (an exclusive holder writes its id and a newline); 0 when
// the text names none. Only messages show it.
long khd_lock_holder_pid(std::string_view text);

// The bounded wait of a changing run for the revision lock, in seconds, from the switch
// "revision_lock_wait" (default 30; 0 means do not wait). A value that is no whole number of seconds
// from 0 to k_khd_revision_lock_wait_limit is not used: the default applies, and the problem, which
// names the switch and the value, goes to *problem when a caller asks (it reports it in its own
// messages), else to stderr, as the settings file's own problems are; stderr gets a value once per
// process, and not after a caller was given it.
inline constexpr int k_khd_revision_lock_wait_default = 30;
inline constexpr int k_khd_revision_lock_wait_limit = 86400;  // a day
std::chrono::milliseconds khd_revision_lock_wait(std::string* problem = nullptr);

}  // namespace platform
