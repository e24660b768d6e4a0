// The revision lock: flock on <project dir>/<revision>.lock, counted per process, with a bounded
// wait and the removal of temporary files that ended writers left behind.
#include "platform/design/khd_revision_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/base/cfg_switches.h"
#include "platform/base/dir_handle.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/design/khd_revision_files.h"
#include "platform/design/khd_text.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

// One lock file as this process holds it.
struct HELD {
  int fd = -1;  // -1: a shared hold of a revision whose directory cannot hold a lock file
  bool os_exclusive = false;
  int exclusive = 0;
  int shared = 0;
  // The process that took it: a child made by fork inherits the table, not the holds.
  pid_t pid = 0;
  // The revision it locks: "<device>:<inode of the project directory>/<revision>".
  std::string revision;
  // The project directory (a descriptor of its own) and the lock file's name in it, to tell whether
  // the name still names the file.
  int dir_fd = -1;
  std::string name;
  // The watches of the file and of the project directory in this process's instance (WATCHER), and
  // what they saw; -1: not watched, for the reason in `unwatched`.
  int file_watch = -1;
  int dir_watch = -1;
  KHD_LOCK_EVENTS seen;
  std::string unwatched;
  // Where the file is not watched: an exclusive holder's lock file's change time once it wrote its
  // process id. Renaming the file or giving it another name changes it, so a file moved away
  // (letting another run make a new one and take the revision) and moved back is told from one left
  // alone; but so does setting its time stamps, mode or owner.
  struct timespec changed {};
};

// The one inotify instance of a process: its watches tell what became of the lock files it holds.
struct WATCHER {
  int fd = -1;
  // The process that made it. A child made by fork shares its queue: reading it there would take
  // the parent's events, so a child makes one of its own.
  pid_t pid = 0;
};

struct REGISTRY {
  std::mutex mutex;
  std::map<std::string, HELD> held;  // by "device:inode" of the lock file, or its path without one
  WATCHER watcher;
};

REGISTRY& registry() {
  static REGISTRY r;
  return r;
}

std::string errno_text(int err) {
  return std::strerror(err);
}

// The held entry of `key` taken by this process; null when there is none.
HELD* held_here(REGISTRY& r, const std::string& key) {
  const auto it = r.held.find(key);
  return it != r.held.end() && it->second.pid == ::getpid() ? &it->second : nullptr;
}

// What names a revision of a project directory whatever path leads to it; "" when the directory
// cannot be examined.
std::string revision_identity(const DIR_HANDLE& project, const std::string& revision) {
  struct stat st {};
  if (!project.is_open() || ::fstat(project.fd(), &st) != 0) return "";
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + "/" + revision;
}

std::string lost_lock_text(const std::string& path, const std::string& what) {
  return path + ": the revision's lock file " + what +
         " while this run held the revision, so another run may have taken it meanwhile: this run saves nothing";
}

// The refusal of a hold that was not watched (`why`) and whose file's change time moved: a rename
// and a time stamp set look the same there.
std::string changed_lock_text(const std::string& path, const std::string& why) {
  return path +
         ": the revision's lock file was changed while this run held the revision: its change time moved, "
         "which renaming it or giving it another name (a hard link) does, and so does setting its time stamps, "
         "mode or owner; this run cannot tell which (" +
         why +
         "), so another run may have taken the revision meanwhile: this run saves nothing; run it again, and "
         "leave the lock file alone while a run holds the revision";
}

// Why the file system of `fd` cannot be watched for what becomes of a lock file; "" when it can. A
// watch sees only what is done on this machine: not the changes of other machines that share it.
std::string unwatchable_file_system(int fd) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return "its file system cannot be told: " + errno_text(errno);
  constexpr uint32_t k_network[] = {
      0x6969,      // NFS
      0x517B,      // SMB
      0xFF534D42,  // CIFS
      0xFE534D42,  // SMB2
      0x65735546,  // FUSE (sshfs and the like)
      0x01021997,  // 9P
      0x00C36400,  // Ceph
      0x5346414F,  // AFS
      0x6B414653,  // kAFS
      0x01161970,  // GFS2
      0x7461636F,  // OCFS2
      0x47504653,  // GPFS
      0x0BD00BD0,  // Lustre
  };
  const auto type = static_cast<uint32_t>(static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFu);
  if (std::find(std::begin(k_network), std::end(k_network), type) == std::end(k_network)) return "";
  return "its file system is shared over a network, where this machine does not see the others' changes";
}

// Reads every event waiting in this process's instance into the holds it concerns. Under the
// registry's mutex.
void read_lock_events(REGISTRY& r) {
  if (r.watcher.fd < 0 || r.watcher.pid != ::getpid()) return;
  alignas(struct inotify_event) char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(r.watcher.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // EAGAIN: nothing more waits
    const auto size = static_cast<size_t>(n);
    for (size_t at = 0; at + sizeof(struct inotify_event) <= size;) {
      struct inotify_event event {};
      std::memcpy(&event, buffer + at, sizeof event);
      const size_t name_at = at + sizeof event;
      if (event.len > size - name_at) break;
      // The name is padded with NULs to an aligned length.
      std::string_view name(buffer + name_at, event.len);
      name = name.substr(0, name.find('\0'));
      at = name_at + event.len;
      for (auto& [key, held] : r.held) {
        if (held.pid != r.watcher.pid || held.file_watch < 0) continue;
        const bool on_file = event.wd == held.file_watch;
        if ((event.mask & IN_Q_OVERFLOW) != 0 || on_file || event.wd == held.dir_watch)
          khd_lock_event(&held.seen, on_file, event.mask, name, held.name);
      }
    }
  }
}

void close_watcher(REGISTRY& r) {
  if (r.watcher.fd >= 0) ::close(r.watcher.fd);
  r.watcher = WATCHER{};
}

// Ends the watches of `held`: the directory's only when no other hold of this process uses it, and
// the instance with the last watch.
void unwatch(REGISTRY& r, HELD& held) {
  if (held.file_watch < 0) return;
  const int fd = r.watcher.fd;
  ::inotify_rm_watch(fd, held.file_watch);
  held.file_watch = -1;
  const int dir_watch = std::exchange(held.dir_watch, -1);
  bool used = false;
  for (const auto& [key, other] : r.held) {
    if (other.pid != r.watcher.pid || other.file_watch < 0) continue;
    used = true;
    if (other.dir_watch == dir_watch) return;
  }
  ::inotify_rm_watch(fd, dir_watch);
  if (!used) close_watcher(r);
}

// Starts watching the lock file of `held` (open) and the directory `dir_fd` that holds it; else
// says why in held.unwatched. Under the registry's mutex.
void watch(REGISTRY& r, HELD& held, int dir_fd) {
  // What waits in the queue happened before this hold, to the holds before it (the lock file made
  // by this acquire is one of those events).
  read_lock_events(r);
  if (r.watcher.pid != ::getpid()) {
    // The instance of the process this one was forked from: its queue stays that process's.
    close_watcher(r);
  }
  held.unwatched = unwatchable_file_system(held.fd);
  if (!held.unwatched.empty()) return;
  if (r.watcher.fd < 0) {
    r.watcher.fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (r.watcher.fd < 0) {
      held.unwatched = "it could not be watched: " + errno_text(errno);
      close_watcher(r);
      return;
    }
    r.watcher.pid = ::getpid();
  }
  // By the descriptors: the names may be another file's already.
  const auto add = [&](int fd, uint32_t mask) {
    return ::inotify_add_watch(r.watcher.fd, ("/proc/self/fd/" + std::to_string(fd)).c_str(), mask);
  };
  held.file_watch = add(held.fd, IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF);
  const int file_err = errno;
  held.dir_watch = held.file_watch < 0 ? -1
                                        : add(dir_fd, IN_ONLYDIR | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                                          IN_MOVED_TO | IN_ATTRIB);
  if (held.dir_watch < 0) {
    held.unwatched = "it could not be watched: " + errno_text(held.file_watch < 0 ? file_err : errno);
    if (held.file_watch >= 0) {
      ::inotify_rm_watch(r.watcher.fd, held.file_watch);
      held.file_watch = -1;
    }
    // The instance stays only for the holds it watches.
    if (std::none_of(r.held.begin(), r.held.end(), [&](const auto& other) {
          return other.second.pid == r.watcher.pid && other.second.file_watch >= 0;
        }))
      close_watcher(r);
  }
}

// The process id an exclusive holder wrote; 0 when there is none.
long holder_pid(int fd) {
  char buffer[32];
  const ssize_t n = fd < 0 ? -1 : ::pread(fd, buffer, sizeof buffer - 1, 0);
  return n <= 0 ? 0 : khd_lock_holder_pid(std::string_view(buffer, static_cast<size_t>(n)));
}

std::string holder_text(int fd) {
  struct stat st {};
  std::vector<long> pids;
  if (fd >= 0 && ::fstat(fd, &st) == 0) {
    std::string locks;
    std::string unread;
    if (read_file_text("/proc/locks", &locks, &unread)) {
      pids = khd_flock_holders(locks, major(st.st_dev), minor(st.st_dev), st.st_ino, ::getpid());
    }
  }
  // Without the system's table, the process id an exclusive holder wrote.
  if (pids.empty()) {
    if (const long pid = holder_pid(fd); pid > 0) pids.push_back(pid);
  }
  if (pids.empty()) return "another program";
  std::sort(pids.begin(), pids.end());
  if (pids.size() == 1) return "another program (process " + std::to_string(pids.front()) + ")";
  std::string list;
  for (const long pid : pids) list += (list.empty() ? "" : ", ") + std::to_string(pid);
  return std::to_string(pids.size()) + " other programs (processes " + list + ")";
}

bool process_has_ended(long pid) {
  return pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// The names of the temporary files in `dir` whose writer has ended, of whose names `writer_of` gives
// the writer (0 for a name that is no such temporary).
template <typename WRITER_OF>
std::vector<std::string> ended_writers_temp_files(const DIR_HANDLE& dir, WRITER_OF writer_of) {
  std::vector<std::string> names;
  std::vector<std::string> found;
  if (!dir.is_open() || !list_directory(dir, &names)) return found;
  for (std::string& name : names) {
    const long pid = writer_of(std::string_view(name));
    if (pid != 0 && process_has_ended(pid)) found.push_back(std::move(name));
  }
  return found;
}

// The revision's temporary files of ended writers, each with the directory it is in: the project
// directory, db/ and export/. The last two are opened relative to the project directory and never
// through a link, as a run opens them: what a link leads to is no file of this project's writers.
// `found` gets each directory and the names in it.
template <typename FOUND>
void for_each_stale_temp_dir(const DIR_HANDLE& project, const std::string& revision, FOUND found) {
  if (!project.is_open()) return;
  const auto in = [&](KHD_PROJECT_PLACE place) {
    return
        [&revision, place](std::string_view name) { return khd_revision_temp_writer(place, name, revision); };
  };
  found(project, ended_writers_temp_files(project, in(KHD_PROJECT_PLACE::project)));
  for (const KHD_PROJECT_PLACE place : {KHD_PROJECT_PLACE::db, KHD_PROJECT_PLACE::exports}) {
    DIR_HANDLE dir;
    if (open_directory_at(project, std::string(khd_place_dir(place)), &dir))
      found(dir, ended_writers_temp_files(dir, in(place)));
  }
}

// Removes the revision's temporary files of ended writers, each relative to its directory's handle.
void remove_stale_temp_files(const DIR_HANDLE& project, const std::string& revision) {
  for_each_stale_temp_dir(project, revision,
                          [](const DIR_HANDLE& dir, const std::vector<std::string>& names) {
                            for (const std::string& name : names) ::unlinkat(dir.fd(), name.c_str(), 0);
                          });
}

}  // namespace

std::vector<std::string> khd_remove_ended_writers_temp_files(const std::string& target) {
  const fs::path path(target);
  DIR_HANDLE dir;
  if (!open_directory(path.has_parent_path() ? path.parent_path().string() : ".", &dir)) return {};
  return khd_remove_ended_writers_temp_files(dir, path.filename().string());
}

std::vector<std::string> khd_remove_ended_writers_temp_files(const DIR_HANDLE& dir, const std::string& name) {
  std::vector<std::string> removed;
  if (name.empty() || !dir.is_open()) return removed;
  for (const std::string& temp : ended_writers_temp_files(
           dir, [&](std::string_view temp) { return khd_temp_file_writer_of(temp, name); })) {
    if (::unlinkat(dir.fd(), temp.c_str(), 0) == 0) removed.push_back(dir.path_of(temp));
  }
  return removed;
}

std::vector<long> khd_flock_holders(std::string_view locks, unsigned major_number, unsigned minor_number,
                                    uint64_t inode, long except) {
  std::vector<long> pids;
  size_t at = 0;
  while (at < locks.size()) {
    size_t end = locks.find('\n', at);
    if (end == std::string_view::npos) end = locks.size();
    // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:5678 0 EOF"; a waiter's line has "->" after the number.
    std::vector<std::string_view> words;
    for (size_t i = at; i < end;) {
      while (i < end && locks[i] == ' ') ++i;
      const size_t begin = i;
      while (i < end && locks[i] != ' ') ++i;
      if (i > begin) words.push_back(locks.substr(begin, i - begin));
    }
    at = end + 1;
    if (words.size() < 6 || words[1] != "FLOCK") continue;
    // The system writes ids without leading zeros: "05" is none of its ids, and 0 is no process.
    uint64_t pid = 0;
    if (words[4][0] == '0' || !khd_parse_count(words[4], 0x7FFFFFFF, &pid) ||
        static_cast<long>(pid) == except)
      continue;
    // The file: major and minor device numbers in hexadecimal, the inode in decimal.
    const std::string_view file = words[5];
    const size_t first = file.find(':');
    const size_t second = first == std::string_view::npos ? first : file.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    uint64_t ino = 0;
    if (!khd_parse_count(file.substr(second + 1), UINT64_MAX, &ino) || ino != inode) continue;
    const auto hex = [](std::string_view digits, unsigned* out) {
      if (digits.empty() || digits.size() > 8) return false;
      unsigned value = 0;
      for (const char c : digits) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return false;
        value = value * 16 + static_cast<unsigned>(digit);
      }
      *out = value;
      return true;
    };
    unsigned major_found = 0;
    unsigned minor_found = 0;
    if (!hex(file.substr(0, first), &major_found) ||
        !hex(file.substr(first + 1, second - first - 1), &minor_found) || major_found != major_number ||
        minor_found != minor_number)
      continue;
    if (std::find(pids.begin(), pids.end(), static_cast<long>(pid)) == pids.end())
      pids.push_back(static_cast<long>(pid));
  }
  return pids;
}

void khd_lock_event(KHD_LOCK_EVENTS* seen, bool on_file, uint32_t mask, std::string_view name,
                    std::string_view lock_name) {
  // Events lost, or a watch gone (its file system unmounted): from now on nothing is known.
  if ((mask & (IN_Q_OVERFLOW | IN_IGNORED)) != 0) {
    seen->unseen = true;
    return;
  }
  if (on_file) {
    // The file's own name moving is seen in the directory; any other move is of another name.
    if ((mask & (IN_MOVE_SELF | IN_DELETE_SELF)) != 0) seen->other_name = true;
    if ((mask & IN_ATTRIB) != 0) {
      // A change through the name came to the directory's watch first; without one, the link count
      // changed. Repeats of one event in a row are merged in the queue, so pairs are all one can count.
      if (seen->through_name > 0) {
        --seen->through_name;
      } else {
        seen->other_name = true;
      }
    }
    return;
  }
  if (name != lock_name) return;
  if ((mask & IN_ATTRIB) != 0 && seen->through_name < INT_MAX) ++seen->through_name;
  constexpr uint32_t k_name_events = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
  if (seen->name_event == 0) seen->name_event = mask & k_name_events;
}

long khd_lock_holder_pid(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  uint64_t pid = 0;
  return khd_parse_count(text, 0x7FFFFFFF, &pid) ? static_cast<long>(pid) : 0;
}

namespace {

void write_holder_pid(int fd) {
  const std::string text = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, text.data(), text.size(), 0);
}

}  // namespace

std::string KHD_REVISION_LOCK::lock_path(const std::string& project_dir, const std::string& revision) {
  return (fs::path(project_dir) / khd_lock_file_name(revision)).string();
}

std::vector<std::string> KHD_REVISION_LOCK::stale_temp_files(const std::string& project_dir,
                                                              const std::string& revision) {
  DIR_HANDLE project;
  open_directory(project_dir, &project);
  return stale_temp_files(project, revision);
}

std::vector<std::string> KHD_REVISION_LOCK::stale_temp_files(const DIR_HANDLE& project, const std::string& revision) {
  std::vector<std::string> found;
  for_each_stale_temp_dir(project, revision,
                          [&](const DIR_HANDLE& dir, const std::vector<std::string>& names) {
                            for (const std::string& name : names) found.push_back(dir.path_of(name));
                          });
  return found;
}

void KHD_REVISION_LOCK::remove_stale_temp_files(const DIR_HANDLE& project, const std::string& revision) {
  platform::remove_stale_temp_files(project, revision);
}

std::unique_ptr<KHD_REVISION_LOCK> KHD_REVISION_LOCK::acquire(const std::string& project_dir,
                                                              const std::string& revision, KHD_LOCK_MODE mode,
                                                              std::chrono::milliseconds wait,
                                                              const WAIT_NOTICE& notice, std::string* error,
                                                              bool* busy) {
  DIR_HANDLE project;
  if (!open_directory(project_dir, &project)) project = DIR_HANDLE(-1, project_dir);
  // The lock file is named as before: the directory as the caller gave it.
  return acquire(DIR_HANDLE(project.release(), project_dir), revision, mode, wait, notice, error, busy);
}

std::unique_ptr<KHD_REVISION_LOCK> KHD_REVISION_LOCK::acquire(const DIR_HANDLE& project,
                                                              const std::string& revision, KHD_LOCK_MODE mode,
                                                              std::chrono::milliseconds wait,
                                                              const WAIT_NOTICE& notice, std::string* error,
                                                              bool* busy) {
  if (busy != nullptr) *busy = false;
  const auto fail = [&](const std::string& why) -> std::unique_ptr<KHD_REVISION_LOCK> {
    if (error != nullptr) *error = why;
    return nullptr;
  };
  const auto refuse_busy = [&](const std::string& why) {
    if (busy != nullptr) *busy = true;
    return fail(why);
  };
  const bool exclusive = mode == KHD_LOCK_MODE::exclusive;
  const std::string name = khd_lock_file_name(revision);
  const std::string path = project.path_of(name);
  // Never through a link, and only a regular file: the holder truncates the file and writes its pid
  // into it, which a link planted in a shared project directory would turn on any file the user can
  // write. Without waiting to open: a FIFO in its place would block. Relative to the project
  // directory the run opened: a directory exchanged for another meanwhile is not the one locked.
  const auto open_lock = [&](int flags) {
    if (project.is_open()) return ::openat(project.fd(), name.c_str(), flags, 0644);
    errno = ENOENT;  // a directory that is not there holds no lock file
    return -1;
  };
  int fd = open_lock(O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    // A read-only project: an existing lock file can still be locked for reading.
    const int create_err = errno;
    fd = open_lock(O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT && !exclusive) {
      std::lock_guard lock(registry().mutex);
      HELD& held = registry().held[path];
      if (held.pid != ::getpid()) held = HELD{};
      held.pid = ::getpid();
      const bool first = held.shared == 0;
      ++held.shared;
      return std::unique_ptr<KHD_REVISION_LOCK>(new KHD_REVISION_LOCK(path, path, mode, first));
    }
    // The file is missing because it cannot be made: that is the reason to give, not its absence.
    if (fd < 0 && errno == ENOENT) {
      return fail(path + ": cannot make the revision's lock file: " + errno_text(create_err) +
                  "; a run that changes the revision must be able to write in the project directory");
    }
  }
  if (fd < 0) {
    const int err = errno;
    if (err == ELOOP) return fail(path + ": cannot open the revision's lock file: it is a symbolic link");
    return fail(path + ": cannot open the revision's lock file: " + errno_text(err));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return fail(path + ": cannot examine the revision's lock file: " + errno_text(err));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(path + ": cannot use the revision's lock file: it is not a regular file");
  }
  // An exclusive holder writes the file in place: a second name (a hard link to a file outside the
  // project) would be written as well. Judged on the file that was opened, before anything is written
  // to it. A shared hold writes nothing, so a copy of the project made of hard links (a backup by
  // links) can still be read.
  if (exclusive && st.st_nlink > 1) {
    ::close(fd);
    return fail(path + ": cannot use the revision's lock file: it has " + std::to_string(st.st_nlink) +
                " names (hard links), and a run that changes the revision writes into it; remove this "
                "name while no program uses the revision, and the next run makes a lock file of its own");
  }
  const std::string key = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);

  const std::string identity = revision_identity(project, revision);
  REGISTRY& r = registry();
  {
    std::lock_guard lock(r.mutex);
    if (HELD* held = held_here(r, key)) {
      ::close(fd);  // this process has the file open and locked already
      if (exclusive && !held->os_exclusive) {
        return refuse_busy(path + ": this program holds revision \"" + revision +
                    "\" for reading only and cannot lock it for changes");
      }
      ++(exclusive ? held->exclusive : held->shared);
      return std::unique_ptr<KHD_REVISION_LOCK>(new KHD_REVISION_LOCK(key, path, mode, false));
    }
    // This process holds the revision through a file that the name no longer names: the lock file
    // was removed or replaced, and another run may hold the revision through the new one.
    for (const auto& [other_key, other] : r.held) {
      if (other.pid == ::getpid() && other.fd >= 0 && !identity.empty() && other.revision == identity) {
        ::close(fd);
        return fail(lost_lock_text(path, "was removed or replaced"));
      }
    }
  }

  const auto deadline = std::chrono::steady_clock::now() + wait;
  const long seconds = static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(wait).count());
  const std::string gave_up = wait.count() > 0 ? "; gave up after waiting " + std::to_string(seconds) + " s" : "";
  bool noticed = false;
  // Takes the file's lock of kind `how`, waiting until the deadline; else the refusal's text.
  std::string refusal;
  bool refused_busy = false;
  const auto take = [&](int how) {
    while (::flock(fd, how | LOCK_NB) != 0) {
      const int err = errno;
      if (err == EINTR) continue;
      if (err != EWOULDBLOCK) {
        refusal = path + ": cannot lock revision \"" + revision + "\": " + errno_text(err);
        return false;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        refusal = path + ": revision \"" + revision + "\" is in use by " + holder_text(fd) + gave_up;
        refused_busy = true;
        return false;
      }
      if (!noticed && notice) {
        notice("revision \"" + revision + "\" is in use by " + holder_text(fd) + "; waiting up to " +
               std::to_string(seconds) + " s for it (" + path + ")");
      }
      noticed = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  };
  const auto refuse = [&] {
    ::close(fd);
    return refused_busy ? refuse_busy(refusal) : fail(refusal);
  };
  if (!take(exclusive ? LOCK_EX : LOCK_SH)) return refuse();

  if (exclusive) {
    write_holder_pid(fd);
    // The temporaries an interrupted change's record names stay for the record's turn.
    if (!file_exists_at(project, khd_journal_name(revision))) remove_stale_temp_files(project, revision);
  }
  std::lock_guard lock(r.mutex);
  HELD& held = r.held[key];
  held = HELD{};
  held.fd = fd;
  held.os_exclusive = exclusive;
  held.pid = ::getpid();
  held.revision = identity;
  held.dir_fd = project.is_open() ? ::fcntl(project.fd(), F_DUPFD_CLOEXEC, 0) : -1;
  held.name = name;
  if (exclusive && ::fstat(fd, &st) == 0) held.changed = st.st_ctim;
  if (held.dir_fd >= 0) watch(r, held, held.dir_fd);
  ++(exclusive ? held.exclusive : held.shared);
  return std::unique_ptr<KHD_REVISION_LOCK>(new KHD_REVISION_LOCK(key, path, mode, true));
}

KHD_REVISION_LOCK::~KHD_REVISION_LOCK() {
  REGISTRY& r = registry();
  std::lock_guard lock(r.mutex);
  const auto it = r.held.find(m_key);
  if (it == r.held.end() || it->second.pid != ::getpid()) return;
  HELD& held = it->second;
  --(m_mode == KHD_LOCK_MODE::exclusive ? held.exclusive : held.shared);
  if (held.exclusive > 0 || held.shared > 0) return;
  // The other holds' events first: the watches go with this hold, and the instance with the last.
  read_lock_events(r);
  unwatch(r, held);
  if (held.fd >= 0) {
    if (held.os_exclusive) (void)!::ftruncate(held.fd, 0);
    ::flock(held.fd, LOCK_UN);
    ::close(held.fd);
  }
  if (held.dir_fd >= 0) ::close(held.dir_fd);
  r.held.erase(it);
}

namespace {

// What the watches saw of the name, in a refusal's words: the first thing that happened to it.
std::string name_event_text(uint32_t event) {
  if ((event & IN_MOVED_FROM) != 0) return "was moved away and back";
  if ((event & IN_DELETE) != 0) return "was removed and then linked back under its name";
  return "was replaced by another file and then put back";  // a file moved or linked onto the name
}

// Whether the lock file's name has named the file held under `key` all along; else *error names
// `path` and what the run found.
bool name_names_held(const std::string& key, const std::string& path, std::string* error) {
  int fd = -1;
  int dir_fd = -1;
  std::string name;
  bool exclusive = false;
  struct timespec changed {};
  bool watched = false;
  KHD_LOCK_EVENTS seen;
  std::string unwatched;
  {
    REGISTRY& r = registry();
    std::lock_guard lock(r.mutex);
    read_lock_events(r);
    if (const HELD* held = held_here(r, key)) {
      fd = held->fd;
      dir_fd = held->dir_fd;
      name = held->name;
      exclusive = held->os_exclusive;
      changed = held->changed;
      watched = held->file_watch >= 0;
      seen = held->seen;
      unwatched = held->unwatched;
    }
  }
  // A shared hold of a directory that cannot take a lock file has no file to lose.
  if (fd < 0 || dir_fd < 0) return true;
  struct stat held {};
  struct stat named {};
  const auto lost = [&](const std::string& what) {
    if (error != nullptr) *error = lost_lock_text(path, what);
    return false;
  };
  if (::fstat(fd, &held) != 0) return lost("cannot be examined (" + errno_text(errno) + ")");
  if (::fstatat(dir_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return lost("cannot be examined (" + errno_text(errno) + ")");
    return lost(held.st_nlink == 0 ? "was removed" : "was moved away (it has another name now)");
  }
  if (named.st_dev != held.st_dev || named.st_ino != held.st_ino) {
    return lost(S_ISLNK(named.st_mode) ? "was replaced by a symbolic link" : "was replaced by another file");
  }
  // The name names the file again; whether it did all along, the watches tell (what they saw before
  // events were lost holds too).
  if (watched && seen.name_event != 0) return lost(name_event_text(seen.name_event));
  // A second name is refused to an exclusive holder, which writes into the file (see acquire); a
  // copy of the project made of hard links may give one to a reader's.
  if (watched && exclusive && seen.other_name) {
    return lost(held.st_nlink > 1 ? "has been given a second name (a hard link)"
                                  : "was given a second name (a hard link), since removed,");
  }
  if (watched && !seen.unseen) return true;
  if (exclusive && (held.st_ctim.tv_sec != changed.tv_sec || held.st_ctim.tv_nsec != changed.tv_nsec)) {
    if (error != nullptr)
      *error = changed_lock_text(path, watched ? "events that would tell were lost: too many came at once" : unwatched);
    return false;
  }
  return true;
}

}  // namespace

bool KHD_REVISION_LOCK::still_held(std::string* error) const {
  return name_names_held(m_key, m_path, error);
}

bool KHD_REVISION_LOCK::lost(const DIR_HANDLE& project, const std::string& revision, std::string* error) {
  const std::string identity = revision_identity(project, revision);
  std::string key;
  std::string path;
  {
    REGISTRY& r = registry();
    std::lock_guard lock(r.mutex);
    for (const auto& [held_key, held] : r.held) {
      if (held.pid == ::getpid() && held.fd >= 0 && !identity.empty() && held.revision == identity) {
        key = held_key;
        path = project.path_of(held.name);
      }
    }
  }
  return !key.empty() && !name_names_held(key, path, error);
}

bool KHD_REVISION_LOCK::holds_exclusive(const std::string& project_dir, const std::string& revision) {
  DIR_HANDLE project;
  return open_directory(project_dir, &project) && holds_exclusive(project, revision);
}

bool KHD_REVISION_LOCK::holds_exclusive(const DIR_HANDLE& project, const std::string& revision) {
  struct stat st {};
  if (!project.is_open() ||
      ::fstatat(project.fd(), khd_lock_file_name(revision).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return false;
  const std::string key = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  REGISTRY& r = registry();
  std::lock_guard lock(r.mutex);
  const HELD* held = held_here(r, key);
  return held != nullptr && held->os_exclusive;
}

std::chrono::milliseconds khd_revision_lock_wait(std::string* problem) {
  constexpr const char* k_switch = "revision_lock_wait";
  const std::optional<std::string> value = cfg_find_value(k_switch);
  if (!value) return std::chrono::seconds(k_khd_revision_lock_wait_default);
  const int seconds = cfg_get_int_value(k_switch, -1);
  if (seconds >= 0 && seconds <= k_khd_revision_lock_wait_limit) return std::chrono::seconds(seconds);
  // cfg_get_int_value's own default (-1) stands for every text that is no int; -1 itself is as bad.
  const std::string text = std::string("switch ") + k_switch + " = \"" + *value + "\" is no whole number of seconds from 0 to " +
                           std::to_string(k_khd_revision_lock_wait_limit) + "; the default of " +
                           std::to_string(k_khd_revision_lock_wait_default) + " s applies";
  // A value a caller reported is not printed again by a later caller that does not report.
  static std::mutex mutex;
  static std::set<std::string> reported;
  std::lock_guard lock(mutex);
  const bool first = reported.insert(*value).second;
  if (problem != nullptr) {
    *problem = text;
  } else if (first) {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
  return std::chrono::seconds(k_khd_revision_lock_wait_default);
}

}  // namespace platform
