// Path resolution, file-system queries, the opening of the file streams and the atomic file writer.
#include "platform/base/ostrel_fstream.h"

#include "platform/base/huge_pages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <oneapi/tbb/task_arena.h>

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

bool ostrel_open_filebuf(std::filebuf& buf, const char* path, std::ios_base::openmode mode) {
  const std::string full = fio_get_unc_full_path(path);
  if (full.empty()) return false;
  return buf.open(full, mode) != nullptr;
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
int open_large_old_file(const std::string& path) {
  static constexpr off_t k_large = off_t{64} << 20;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= k_large) return fd;
  ::close(fd);
  return -1;
}

}  // namespace

bool ATOMIC_FILE_WRITER::fail(const std::string& what, int err) {
  if (m_error.empty()) {
    m_error = "cannot write \"" + m_path + "\": " + what;
    if (err != 0) m_error += ": " + std::string(std::strerror(err));
  }
  return false;
}

bool ATOMIC_FILE_WRITER::open(const std::string& path, std::string* error) {
  auto failed = [&](const std::string& what, int err) {
    fail(what, err);
    if (error) *error = m_error;
    return false;
  };
  if (m_fd >= 0 || !m_path.empty()) {
    if (error) *error = "cannot write \"" + path + "\": the writer is already in use";
    return false;
  }
  m_path = path;
  if (path.empty()) return failed("empty file name", 0);

  fs::path target(path);
  std::error_code ec;
  // Replace the file a link points to, not the link.
  if (fs::is_symlink(target, ec)) {
    fs::path resolved = fs::canonical(target, ec);
    if (!ec) target = resolved;
  }
  if (!target.has_filename()) return failed("not a file name", 0);
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";

  // The temporary lives beside the target so that the rename stays within one file system.
  std::string temp_name;
  for (int attempt = 0; m_fd < 0; ++attempt) {
    temp_name = (dir / ("." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                        std::to_string(temp_file_counter.fetch_add(1))))
                    .string();
    m_fd = ::open(temp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const int err = m_fd < 0 ? errno : 0;
    if (m_fd < 0 && (err != EEXIST || attempt >= 100)) {
      return failed("cannot create a temporary file in \"" + dir.string() + "\"", err);
    }
  }
  m_temp = std::move(temp_name);  // only a file this writer made is ever removed
  m_target = target.string();
  m_dir = dir.string();

  struct stat old_stat {};
  if (::stat(m_target.c_str(), &old_stat) == 0 && S_ISREG(old_stat.st_mode)) {
    // Best effort: a file that cannot take the old permissions is still written correctly.
    (void)::fchmod(m_fd, old_stat.st_mode & 07777);
  }
  return true;
}

bool ATOMIC_FILE_WRITER::write(std::string_view bytes) {
  if (!ok()) return false;
  if (int err = write_all(m_fd, bytes)) return fail("write failed", err);
  m_written += bytes.size();
  if (m_written - m_written_back >= k_write_back_step) {
    // commit() syncs the whole file; what the disk already has by then costs it nothing, so the
    // disk starts on each written stretch at once instead of all of it at the end. Only a hint:
    // a failure here shows in commit()'s sync.
#if defined(SYNC_FILE_RANGE_WRITE)
    (void)::sync_file_range(m_fd, static_cast<off_t>(m_written_back), static_cast<off_t>(m_written - m_written_back),
                            SYNC_FILE_RANGE_WRITE);
#endif
    m_written_back = m_written;
  }
  return true;
}

bool ATOMIC_FILE_WRITER::commit(std::string* error) {
  auto finish = [&](bool done) {
    if (!done) {
      if (m_error.empty()) fail("the file was not opened", 0);
      if (error) *error = m_error;
      abandon();
    }
    return done;
  };
  if (!ok()) return finish(false);
  if (::fsync(m_fd) != 0) return finish(fail("cannot flush to disk", errno));
  const int closed = ::close(m_fd);
  const int close_err = closed == 0 ? 0 : errno;
  m_fd = -1;
  if (closed != 0) return finish(fail("close failed", close_err));
  const int old_fd = open_large_old_file(m_target);
  if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
    if (old_fd >= 0) ::close(old_fd);
    return finish(fail("cannot replace the file", errno));
  }
  m_temp.clear();
  if (old_fd >= 0) {
    // The old file's blocks and pages are given back when its last reference goes, which for a
    // file of hundreds of MB takes about as long as a third of writing it. Its last reference is
    // closed on a thread of the task scheduler, after the caller has its new file.
    tbb::this_task_arena::enqueue([old_fd] { ::close(old_fd); });
  }

  // Make the rename itself durable. The new contents are already in place, so a directory that
  // cannot be synced does not make the write fail.
  const int dir_fd = ::open(m_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    (void)::fsync(dir_fd);
    ::close(dir_fd);
  }
  return true;
}

void ATOMIC_FILE_WRITER::abandon() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  if (m_temp.empty()) return;
  ::unlink(m_temp.c_str());
  m_temp.clear();
  if (m_error.empty()) m_error = "cannot write \"" + m_path + "\": the write was abandoned";
}

bool write_file_atomic(const std::string& path, std::string_view contents, std::string* error) {
  ATOMIC_FILE_WRITER out;
  if (!out.open(path, error)) return false;
  out.write(contents);
  return out.commit(error);
}

bool read_file_text(const std::string& path, std::string* text, std::string* reason) {
  auto fail = [&](int err) {
    if (reason) *reason = std::strerror(err != 0 ? err : EIO);
    return false;
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(errno);
  struct CLOSE {
    int fd;
    ~CLOSE() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(errno);
  if (S_ISDIR(st.st_mode)) return fail(EISDIR);
  std::string contents;
  // A regular file's size is a good first guess; pipes and special files grow as they are read.
  size_t capacity = S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 65536;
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

}  // namespace platform
