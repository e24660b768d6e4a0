// Path resolution, file-system queries, the opening of the file streams and the atomic file writer.
#include "platform/base/ostrel_fstream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Closes and removes the temporary file unless the write got as far as renaming it.
class TEMP_FILE {
 public:
  TEMP_FILE(int fd, std::string name) : m_fd(fd), m_name(std::move(name)) {}
  ~TEMP_FILE() {
    if (m_fd >= 0) ::close(m_fd);
    if (!m_renamed) ::unlink(m_name.c_str());
  }
  TEMP_FILE(const TEMP_FILE&) = delete;
  TEMP_FILE& operator=(const TEMP_FILE&) = delete;

  int fd() const { return m_fd; }
  const std::string& name() const { return m_name; }
  // Returns 0 or the errno of a failed close (which can report a failed delayed write).
  int close() {
    const int result = ::close(m_fd);
    m_fd = -1;
    return result == 0 ? 0 : errno;
  }
  void renamed() { m_renamed = true; }

 private:
  int m_fd;
  std::string m_name;
  bool m_renamed = false;
};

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

}  // namespace

bool write_file_atomic(const std::string& path, std::string_view contents, std::string* error) {
  auto fail = [&](const std::string& what, int err) {
    if (error) {
      *error = "cannot write \"" + path + "\": " + what;
      if (err != 0) *error += ": " + std::string(std::strerror(err));
    }
    return false;
  };
  if (path.empty()) return fail("empty file name", 0);

  fs::path target(path);
  std::error_code ec;
  // Replace the file a link points to, not the link.
  if (fs::is_symlink(target, ec)) {
    fs::path resolved = fs::canonical(target, ec);
    if (!ec) target = resolved;
  }
  if (!target.has_filename()) return fail("not a file name", 0);
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";

  // The temporary lives beside the target so that the rename stays within one file system.
  int fd = -1;
  std::string temp_name;
  for (int attempt = 0; fd < 0; ++attempt) {
    temp_name = (dir / ("." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                        std::to_string(temp_file_counter.fetch_add(1))))
                    .string();
    fd = ::open(temp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const int err = fd < 0 ? errno : 0;
    if (fd < 0 && (err != EEXIST || attempt >= 100)) {
      return fail("cannot create a temporary file in \"" + dir.string() + "\"", err);
    }
  }
  TEMP_FILE temp(fd, temp_name);

  struct stat old_stat {};
  if (::stat(target.c_str(), &old_stat) == 0 && S_ISREG(old_stat.st_mode)) {
    // Best effort: a file that cannot take the old permissions is still written correctly.
    (void)::fchmod(temp.fd(), old_stat.st_mode & 07777);
  }

  if (int err = write_all(temp.fd(), contents)) return fail("write failed", err);
  if (::fsync(temp.fd()) != 0) {
    const int err = errno;
    return fail("cannot flush to disk", err);
  }
  if (int err = temp.close()) return fail("close failed", err);
  if (::rename(temp.name().c_str(), target.c_str()) != 0) {
    const int err = errno;
    return fail("cannot replace the file", err);
  }
  temp.renamed();

  // Make the rename itself durable. The new contents are already in place, so a directory that
  // cannot be synced does not make the write fail.
  const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    (void)::fsync(dir_fd);
    ::close(dir_fd);
  }
  return true;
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
    if (used == contents.size()) contents.resize(std::max(capacity, contents.size() * 2));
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
