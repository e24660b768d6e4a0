// Path resolution, file-system queries, the opening of the file streams and the atomic file writer.
#include "platform/base/ostrel_fstream.h"

#include "platform/base/dir_handle.h"
#include "platform/base/huge_pages.h"

#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string full_path_of(const fs::path& path) {
  if (path.empty()) return {};
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  if (ec) absolute = path;  // no working directory to resolve against: keep what was given
  return absolute.lexically_normal().string();
}

}  // namespace

std::string FIO_PATH::fullpath() const {
  return full_path_of(m_path);
}

bool FIO_FILE_SYSTEM::exists(const char* path) {
  if (path == nullptr || *path == '\0') return false;
  std::error_code ec;
  return fs::exists(fs::path(path), ec);
}

std::string fio_get_unc_full_path(const char* path) {
  if (path == nullptr) return {};
  return full_path_of(fs::path(path));
}

namespace platform {

namespace {

struct CLOSE_FD {
  int fd;
  ~CLOSE_FD() { ::close(fd); }
};

// Why what stat or lstat found is not opened or replaced as a file; null for a regular file.
const char* not_a_file(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return nullptr;
  if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return k_file_is_device;
  if (S_ISLNK(st.st_mode)) return k_file_is_link;
  return k_file_is_not_regular;
}

// open(2)'s flags for a file stream's mode (the table of std::basic_filebuf::open); -1 for a mode
// no file stream takes.
int open_flags_of(std::ios_base::openmode mode) {
  using std::ios_base;
  const ios_base::openmode m = mode & ~(ios_base::binary | ios_base::ate);
  if (m == ios_base::out || m == (ios_base::out | ios_base::trunc)) return O_WRONLY | O_CREAT | O_TRUNC;
  if (m == ios_base::app || m == (ios_base::out | ios_base::app)) return O_WRONLY | O_CREAT | O_APPEND;
  if (m == ios_base::in) return O_RDONLY;
  if (m == (ios_base::in | ios_base::out)) return O_RDWR;
  if (m == (ios_base::in | ios_base::out | ios_base::trunc)) return O_RDWR | O_CREAT | O_TRUNC;
  if (m == (ios_base::in | ios_base::app) || m == (ios_base::in | ios_base::out | ios_base::app))
    return O_RDWR | O_CREAT | O_APPEND;
  return -1;
}

// open(2)'s flags for fopen's mode; -1 for a mode fopen does not take.
int open_flags_of(const char* mode) {
  if (mode == nullptr) return -1;
  const bool both = std::strchr(mode, '+') != nullptr;
  const int exclusive = std::strchr(mode, 'x') != nullptr ? O_EXCL : 0;
  switch (mode[0]) {
    case 'r': return both ? O_RDWR : O_RDONLY;
    case 'w': return (both ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC | exclusive;
    case 'a': return (both ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND | exclusive;
    default: return -1;
  }
}

// open_regular_file of `path`, relative to the directory `at` (AT_FDCWD: the working directory).
int open_regular_file_in(int at, const std::string& path, int flags, std::string* reason) {
  const auto fail = [&](const char* why) {
    if (reason) *reason = why;
    return -1;
  };
  const bool writes = (flags & O_ACCMODE) != O_RDONLY;
  // Never waits: without O_NONBLOCK, opening a FIFO waits for its other end. A write never follows a
  // link at the last component, and truncates only once the file is known to be a regular one.
  const int open_flags = (flags & ~O_TRUNC) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (writes ? O_NOFOLLOW : 0);
  const int fd = ::openat(at, path.c_str(), open_flags, 0666);
  if (fd < 0) {
    const int err = errno;
    // A link refused (ELOOP), a FIFO without a reader (ENXIO), a socket, a directory opened for
    // writing: say what is there rather than the system's word for it.
    struct stat st {};
    if (::fstatat(at, path.c_str(), &st, writes ? AT_SYMLINK_NOFOLLOW : 0) == 0) {
      if (const char* why = not_a_file(st)) return fail(why);
    }
    return fail(std::strerror(err));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return fail(std::strerror(err));
  }
  if (const char* why = not_a_file(st)) {
    ::close(fd);
    return fail(why);
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0 ||
      (writes && (flags & O_TRUNC) != 0 && ::ftruncate(fd, 0) != 0)) {
    const int err = errno;
    ::close(fd);
    return fail(std::strerror(err));
  }
  return fd;
}

}  // namespace

int open_regular_file(const std::string& path, int flags, std::string* reason) {
  return open_regular_file_in(AT_FDCWD, path, flags, reason);
}

int open_regular_file_at(const DIR_HANDLE& dir, const std::string& name, int flags, std::string* reason) {
  if (!dir.is_open()) {
    if (reason) *reason = std::strerror(ENOENT);  // a directory that is not there holds no file
    return -1;
  }
  return open_regular_file_in(dir.fd(), name, flags, reason);
}

std::FILE* fopen_regular_file(const std::string& path, const char* mode, std::string* reason) {
  const int flags = open_flags_of(mode);
  if (flags < 0) {
    if (reason) *reason = std::strerror(EINVAL);
    return nullptr;
  }
  const int fd = open_regular_file(path, flags, reason);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, mode);
  if (file == nullptr) {
    if (reason) *reason = std::strerror(errno);
    ::close(fd);
  }
  return file;
}

bool file_may_be_replaced(const std::string& path, std::string* reason) {
  struct stat st {};
  // Nothing there, or nothing this process can see: the write itself then says what is wrong.
  if (::lstat(path.c_str(), &st) != 0) return true;
  const char* why = not_a_file(st);
  if (why != nullptr && reason != nullptr) *reason = why;
  return why == nullptr;
}

bool file_may_be_replaced_at(const DIR_HANDLE& dir, const std::string& name, std::string* reason) {
  struct stat st {};
  if (!dir.is_open() || ::fstatat(dir.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return true;
  const char* why = not_a_file(st);
  if (why != nullptr && reason != nullptr) *reason = why;
  return why == nullptr;
}

bool ostrel_open_filebuf(std::filebuf& buf, const char* path, std::ios_base::openmode mode) {
  const std::string full = fio_get_unc_full_path(path);
  const int flags = open_flags_of(mode);
  if (full.empty() || flags < 0) return false;
  const int fd = open_regular_file(full, flags);
  if (fd < 0) return false;
  // The buffer takes the descriptor that was checked, so what it opens is what was judged.
  __gnu_cxx::stdio_filebuf<char> opened(fd, mode & ~std::ios_base::ate);
  if (!opened.is_open()) {
    ::close(fd);
    return false;
  }
  buf = std::move(static_cast<std::filebuf&>(opened));
  if ((mode & std::ios_base::ate) != 0 &&
      buf.pubseekoff(0, std::ios_base::end, mode) == std::filebuf::pos_type(std::filebuf::off_type(-1))) {
    buf.close();
    return false;
  }
  return true;
}

namespace {

int write_all(int fd, std::string_view contents) {
  const char* data = contents.data();
  std::size_t left = contents.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, std::min<std::size_t>(left, std::size_t{1} << 30));
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return 0;
}

std::atomic<unsigned> temp_file_counter{0};

// The file about to be replaced, open for reading, when it is a regular file large enough that
// giving back its space takes long; -1 otherwise. Opened without waiting (a FIFO would block).
int open_large_old_file(int dir_fd, const std::string& name) {
  static constexpr off_t k_large = off_t{4} << 20;
  const int fd = ::openat(dir_fd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= k_large) return fd;
  ::close(fd);
  return -1;
}

// Asks the disk to start on the written bytes [from, to). Only a hint: it reports no failure of the
// write-back, which the syncs see.
void start_write_back(int fd, uint64_t from, uint64_t to) {
#if defined(SYNC_FILE_RANGE_WRITE)
  (void)::sync_file_range(fd, static_cast<off_t>(from), static_cast<off_t>(to - from), SYNC_FILE_RANGE_WRITE);
#else
  (void)fd, (void)from, (void)to;
#endif
}

}  // namespace

// Passes the bytes written on to the disk beside the writing, on the task scheduler's threads: the
// writer hands it how far the file is written, and a task starts the disk on the new bytes and,
// every k_sync_step of them, waits for the disk to have them (a data sync). The disk so works while
// the writer goes on, rather than all at once in commit()'s sync, and the writer never waits for a
// queue of the disk to take its requests. One task works at a time: an offer that finds one at work
// only counts itself in m_offers, and the task goes round again until it has seen every offer. A
// sync that fails here is kept and fails the commit: the system reports a failed write-back once, to
// the first sync that sees it, so commit()'s own sync would not.
class ATOMIC_FILE_WRITER::WRITE_BACK {
 public:
  static constexpr uint64_t k_sync_step = uint64_t{32} << 20;

  explicit WRITE_BACK(int fd) : m_fd(fd) {}
  WRITE_BACK(const WRITE_BACK&) = delete;
  WRITE_BACK& operator=(const WRITE_BACK&) = delete;
  ~WRITE_BACK() { stop(); }

  // The file is written up to `written`. Called by the writer's thread only.
  void offer(uint64_t written) {
    m_written.store(written, std::memory_order_relaxed);
    // The count's release orders the store above before the task's read of it.
    if (m_offers.fetch_add(1, std::memory_order_acq_rel) == 0) m_tasks.run([this] { run(); });
  }
  // No step starts after this (what is left is for commit()'s sync); a step at work goes on.
  void end_steps() { m_stopping.store(true, std::memory_order_relaxed); }
  // end_steps(), and waits for the step at work; the error of a failed sync, 0 when none failed.
  int stop() {
    end_steps();
    m_tasks.wait();
    return m_error;
  }

 private:
  void run() {
    for (uint64_t seen = m_offers.load(std::memory_order_acquire);;) {
      if (!m_stopping.load(std::memory_order_relaxed)) step(m_written.load(std::memory_order_relaxed));
      // Offers made meanwhile keep this task at work; the last one seen lets the next offer start
      // a task of its own, which the count's order hands the members below to.
      const uint64_t left = m_offers.fetch_sub(seen, std::memory_order_acq_rel) - seen;
      if (left == 0) return;
      seen = left;
    }
  }
  void step(uint64_t written) {
    if (written == m_started) return;  // seen in an earlier round (a range of 0 bytes runs to the end)
    start_write_back(m_fd, m_started, written);
    m_started = written;
    if (m_started - m_synced >= k_sync_step) {
      if (::fdatasync(m_fd) != 0 && m_error == 0) m_error = errno;
      m_synced = m_started;
    }
  }

  const int m_fd;
  std::atomic<uint64_t> m_written{0};  // the last offer
  std::atomic<uint64_t> m_offers{0};   // offers the task at work has not yet seen
  std::atomic<bool> m_stopping{false};
  // Of the task at work (one at a time), read by stop() after the wait.
  uint64_t m_started = 0;  // the disk was asked to start on the bytes below
  uint64_t m_synced = 0;   // the disk has the bytes below
  int m_error = 0;
  // Of its own, so that what cancels the writer's caller does not skip a step of this.
  tbb::task_group_context m_context{tbb::task_group_context::isolated};
  tbb::task_group m_tasks{m_context};
};

ATOMIC_FILE_WRITER::ATOMIC_FILE_WRITER() = default;

ATOMIC_FILE_WRITER::~ATOMIC_FILE_WRITER() {
  abandon();
}

bool ATOMIC_FILE_WRITER::stop_write_back() {
  if (!m_write_back) return true;
  const int err = m_write_back->stop();
  m_write_back.reset();
  return err == 0 || fail("cannot flush to disk", err);
}

bool ATOMIC_FILE_WRITER::fail(const std::string& what, int err) {
  if (m_error.empty()) {
    m_error = "cannot write \"" + m_path + "\": " + what;
    if (err != 0) m_error += ": " + std::string(std::strerror(err));
  }
  return false;
}

bool ATOMIC_FILE_WRITER::open(const std::string& path, std::string* error) {
  if (m_dir_fd >= 0 || !m_path.empty()) return in_use(path, error);
  const fs::path target(path);
  if (path.empty() || !target.has_filename()) return open_in(-1, "", path, "", error);
  // The directory is opened once: the temporary is made, renamed and removed in it, and it is what
  // is synced, whatever is renamed into its place meanwhile.
  const std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
  DIR_HANDLE handle;
  std::string why;
  if (!open_directory(dir, &handle, &why)) {
    m_path = path;
    fail("cannot create a temporary file in \"" + dir + "\": " + why, 0);
    if (error) *error = m_error;
    return false;
  }
  return open_in(handle.release(), target.filename().string(), path, dir, error);
}

bool ATOMIC_FILE_WRITER::open(const DIR_HANDLE& dir, const std::string& name, std::string* error) {
  if (m_dir_fd >= 0 || !m_path.empty()) return in_use(dir.path_of(name), error);
  const bool plain = !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
  const int dir_fd = plain && dir.is_open() ? ::fcntl(dir.fd(), F_DUPFD_CLOEXEC, 0) : -1;
  return open_in(dir_fd, plain ? name : "", dir.path_of(name), dir.path().empty() ? "." : dir.path(), error);
}

bool ATOMIC_FILE_WRITER::in_use(const std::string& path, std::string* error) {
  if (error) *error = "cannot write \"" + path + "\": the writer is already in use";
  return false;
}

bool ATOMIC_FILE_WRITER::open_in(int dir_fd, const std::string& name, const std::string& path,
                                 const std::string& dir_text, std::string* error) {
  auto failed = [&](const std::string& what, int err) {
    fail(what, err);
    if (error) *error = m_error;
    close_dir();
    return false;
  };
  m_path = path;
  m_dir_fd = dir_fd;
  if (path.empty()) return failed("empty file name", 0);
  if (name.empty()) return failed("not a file name", 0);
  // A closed handle is a directory that is not there.
  if (dir_fd < 0) return failed("cannot create a temporary file in \"" + dir_text + "\"", ENOENT);

  // A link is refused, never followed: a link planted in a project would turn the write on any file
  // the user can write. Anything but a regular file is refused before a byte is written.
  struct stat old_stat {};
  const bool exists = ::fstatat(dir_fd, name.c_str(), &old_stat, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists && S_ISDIR(old_stat.st_mode)) return failed("cannot replace the file", EISDIR);
  if (const char* why = exists ? not_a_file(old_stat) : nullptr) return failed(why, 0);

  // The temporary lives beside the target so that the rename stays within one file system.
  std::string temp_name;
  for (int attempt = 0; m_fd < 0; ++attempt) {
    temp_name = temp_file_name(name, ::getpid(), temp_file_counter.fetch_add(1));
    m_fd = ::openat(dir_fd, temp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    const int err = m_fd < 0 ? errno : 0;
    if (m_fd < 0 && (err != EEXIST || attempt >= 100)) {
      return failed("cannot create a temporary file in \"" + dir_text + "\"", err);
    }
  }
  m_temp = std::move(temp_name);  // only a file this writer made is ever removed
  m_target = name;

  if (exists) {
    // Best effort: a file that cannot take the old permissions is still written correctly.
    (void)::fchmod(m_fd, old_stat.st_mode & 07777);
  }
  return true;
}

bool ATOMIC_FILE_WRITER::write(std::string_view bytes) {
  if (!ok()) return false;
  if (int err = write_all(m_fd, bytes)) return fail("write failed", err);
  m_written += bytes.size();
  if (m_written - m_offered >= k_write_back_step) {
    // A small file is synced by commit() alone.
    if (!m_write_back) m_write_back = std::make_unique<WRITE_BACK>(m_fd);
    m_write_back->offer(m_written);
    m_offered = m_written;
  }
  return true;
}

bool ATOMIC_FILE_WRITER::write_at(uint64_t offset, std::string_view bytes) {
  if (!ok()) return false;
  if (offset > m_written || bytes.size() > m_written - offset) {
    return fail("a write at byte " + std::to_string(offset) + " lies beyond the " +
                    std::to_string(m_written) + " bytes written",
                0);
  }
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n =
        ::pwrite(m_fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("write failed", errno);
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool ATOMIC_FILE_WRITER::finish_temp(std::string* error) {
  auto finish = [&](bool done) {
    if (!done) {
      if (m_error.empty()) fail("the file was not opened", 0);
      if (error) *error = m_error;
      abandon();
    }
    return done;
  };
  // The sync does not wait for a step of the write-back still at work (a data sync of its own, up
  // to tens of MB): the two overlap on the disk, and the step is waited for after.
  if (m_write_back) m_write_back->end_steps();
  const int sync_err = ok() && ::fsync(m_fd) != 0 ? errno : 0;
  if (!stop_write_back() || !ok()) return finish(false);
  if (sync_err != 0) return finish(fail("cannot flush to disk", sync_err));
  const int closed = ::close(m_fd);
  const int close_err = closed == 0 ? 0 : errno;
  m_fd = -1;
  if (closed != 0) return finish(fail("close failed", close_err));
  return true;
}

bool ATOMIC_FILE_WRITER::hand_over(std::string* temp, std::string* error) {
  if (!finish_temp(error)) return false;
  *temp = std::move(m_temp);
  m_temp.clear();
  close_dir();
  return true;
}

bool ATOMIC_FILE_WRITER::commit(std::string* error) {
  return commit([] { return true; }, nullptr, error);
}

bool ATOMIC_FILE_WRITER::commit(const std::function<bool()>& may_replace, bool* kept, std::string* error) {
  if (kept != nullptr) *kept = false;
  if (!finish_temp(error)) return false;
  if (!may_replace()) {
    // A link fails where a file is, which then stays.
    if (::linkat(m_dir_fd, m_temp.c_str(), m_dir_fd, m_target.c_str(), 0) != 0) {
      const int err = errno;
      if (kept != nullptr) *kept = err == EEXIST;
      fail(err == EEXIST ? "a file of that name is there, which this writer may not replace" : "cannot give the file its name",
           err == EEXIST ? 0 : err);
      if (error) *error = m_error;
      abandon();
      return false;
    }
    ::unlinkat(m_dir_fd, m_temp.c_str(), 0);
    m_temp.clear();
    (void)::fsync(m_dir_fd);
    close_dir();
    return true;
  }
  const int old_fd = open_large_old_file(m_dir_fd, m_target);
  if (::renameat(m_dir_fd, m_temp.c_str(), m_dir_fd, m_target.c_str()) != 0) {
    if (old_fd >= 0) ::close(old_fd);
    fail("cannot replace the file", errno);
    if (error) *error = m_error;
    abandon();
    return false;
  }
  m_temp.clear();

  // Make the rename itself durable. The new contents are already in place, so a directory that
  // cannot be synced does not make the write fail.
  (void)::fsync(m_dir_fd);  // a directory held without reading rights cannot be synced
  close_dir();
  if (old_fd >= 0) {
    // The old file's blocks and pages are given back when its last reference goes, which for a
    // file of hundreds of MB takes about as long as a third of writing it. Its last reference is
    // closed on a thread of the task scheduler, after the caller has its new file. Only after the
    // directory's sync: giving back the blocks is journalled, and a sync that began meanwhile
    // would wait for it.
    tbb::this_task_arena::enqueue([old_fd] { ::close(old_fd); });
  }
  return true;
}

void ATOMIC_FILE_WRITER::abandon() {
  m_write_back.reset();  // before the file it uses is closed
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  if (!m_temp.empty()) {
    ::unlinkat(m_dir_fd, m_temp.c_str(), 0);
    m_temp.clear();
    if (m_error.empty()) m_error = "cannot write \"" + m_path + "\": the write was abandoned";
  }
  close_dir();
}

void ATOMIC_FILE_WRITER::close_dir() {
  if (m_dir_fd >= 0) ::close(m_dir_fd);
  m_dir_fd = -1;
}

std::string temp_file_name(std::string_view name, long pid, uint64_t counter) {
  return "." + std::string(name) + ".tmp-" + std::to_string(pid) + "-" + std::to_string(counter);
}

long temp_file_writer(std::string_view name, std::string_view* target) {
  constexpr std::string_view marker = ".tmp-";
  const auto digits = [](std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text)
      if (c < '0' || c > '9') return false;
    return true;
  };
  if (name.empty() || name[0] != '.') return 0;
  const size_t at = name.rfind(marker);
  if (at == std::string_view::npos || at < 2) return 0;  // the file's name is not empty
  const std::string_view tail = name.substr(at + marker.size());
  const size_t dash = tail.find('-');
  if (dash == std::string_view::npos) return 0;
  const std::string_view pid_text = tail.substr(0, dash);
  if (!digits(pid_text) || !digits(tail.substr(dash + 1)) || pid_text[0] == '0' || pid_text.size() > 10)
    return 0;
  uint64_t pid = 0;
  for (const char c : pid_text) pid = pid * 10 + static_cast<uint64_t>(c - '0');
  if (pid > 0x7FFFFFFF) return 0;
  if (target != nullptr) *target = name.substr(1, at - 1);
  return static_cast<long>(pid);
}

bool write_file_atomic(const std::string& path, std::string_view contents, std::string* error) {
  ATOMIC_FILE_WRITER out;
  if (!out.open(path, error)) return false;
  out.write(contents);
  return out.commit(error);
}

bool write_file_atomic(const DIR_HANDLE& dir, const std::string& name, std::string_view contents,
                       std::string* error) {
  return write_file_atomic(dir, name, contents, [] { return true; }, nullptr, error);
}

bool write_file_atomic(const DIR_HANDLE& dir, const std::string& name, std::string_view contents,
                       const std::function<bool()>& may_replace, bool* kept, std::string* error) {
  if (kept != nullptr) *kept = false;
  ATOMIC_FILE_WRITER out;
  if (!out.open(dir, name, error)) return false;
  out.write(contents);
  return out.commit(may_replace, kept, error);
}

bool regular_file_is_readable(const std::string& path, std::string* reason) {
  const int fd = open_regular_file(path, O_RDONLY, reason);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

namespace {

// The whole of the file open at `fd` (which it closes), as read_file_text gives it.
bool read_opened_text(int fd, std::string* text, std::string* reason) {
  auto fail = [&](int err) {
    if (reason) *reason = std::strerror(err != 0 ? err : EIO);
    return false;
  };
  if (fd < 0) return false;
  const CLOSE_FD closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(errno);
  std::string contents;
  // The size is a good first guess; a file of the kernel's (/proc) says 0 and grows as it is read.
  size_t capacity = st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 65536;
  size_t used = 0;
  for (;;) {
    if (used == contents.size()) {
      // A snapshot runs to hundreds of MB: with 4 KiB pages, faulting in the buffer (zeroed by the
      // resize, then overwritten by the read) costs more than the read itself.
      const size_t next = std::max(capacity, contents.size() * 2);
      contents.reserve(next);
      advise_huge_pages(contents.data(), next);
      contents.resize(next);
    }
    const ssize_t got = ::read(fd, contents.data() + used, contents.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    if (got == 0) break;
    used += static_cast<size_t>(got);
    capacity = contents.size();
  }
  contents.resize(used);
  *text = std::move(contents);
  return true;
}

}  // namespace

bool read_file_text(const std::string& path, std::string* text, std::string* reason) {
  return read_opened_text(open_regular_file(path, O_RDONLY, reason), text, reason);
}

bool read_file_text_at(const DIR_HANDLE& dir, const std::string& name, std::string* text,
                       std::string* reason) {
  return read_opened_text(open_regular_file_at(dir, name, O_RDONLY, reason), text, reason);
}

}  // namespace platform
