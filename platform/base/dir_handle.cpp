// Directory handles: opening a directory (by path, or by name in another without following a
// link) and listing one.
#include "platform/base/dir_handle.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/base/ostrel_fstream.h"

namespace platform {

DIR_HANDLE& DIR_HANDLE::operator=(DIR_HANDLE&& other) noexcept {
  if (this != &other) {
    close();
    m_fd = other.m_fd;
    m_path = std::move(other.m_path);
    other.m_fd = -1;
  }
  return *this;
}

std::string DIR_HANDLE::path_of(const std::string& name) const {
  return m_path.empty() ? name : (std::filesystem::path(m_path) / name).string();
}

void DIR_HANDLE::close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

namespace {

// A directory is opened for reading (to list and sync it); one the process may only search and
// write in is held as a path, which the *at calls take as well.
int open_dir(int at, const char* name, int extra) {
  const int flags = O_DIRECTORY | O_CLOEXEC | O_NOCTTY | extra;
  const int fd = ::openat(at, name, O_RDONLY | flags);
  if (fd >= 0 || errno != EACCES) return fd;
  return ::openat(at, name, O_PATH | flags);
}

bool failed(std::string* reason, const char* why) {
  if (reason != nullptr) *reason = why;
  return false;
}

}  // namespace

bool open_directory(const std::string& path, DIR_HANDLE* out, std::string* reason) {
  const int fd = open_dir(AT_FDCWD, path.empty() ? "." : path.c_str(), 0);
  if (fd < 0) return failed(reason, std::strerror(errno));
  *out = DIR_HANDLE(fd, path);
  return true;
}

bool open_directory_at(const DIR_HANDLE& dir, const std::string& name, DIR_HANDLE* out, std::string* reason,
                       bool* missing) {
  if (missing != nullptr) *missing = false;
  if (name.empty() || name.find('/') != std::string::npos) return failed(reason, std::strerror(EINVAL));
  // Whatever is there is taken first, a link as itself, and judged by what was taken: a directory
  // exchanged for a link between a look and an open cannot make one pass for the other.
  const int taken = ::openat(dir.fd(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (taken < 0) {
    const int err = errno;
    if (missing != nullptr) *missing = err == ENOENT;
    return failed(reason, std::strerror(err));
  }
  struct stat st {};
  const char* why = ::fstat(taken, &st) != 0 ? std::strerror(errno)
                    : S_ISLNK(st.st_mode)    ? k_file_is_link
                    : !S_ISDIR(st.st_mode)   ? std::strerror(ENOTDIR)
                                             : nullptr;
  if (why != nullptr) {
    ::close(taken);
    return failed(reason, why);
  }
  // The directory taken, opened again through itself for reading; one that cannot be searched is
  // held as taken (its files then cannot be reached, which their opening says).
  const int fd = open_dir(taken, ".", 0);
  if (fd >= 0) {
    ::close(taken);
  } else if (errno != EACCES) {
    const int err = errno;
    ::close(taken);
    return failed(reason, std::strerror(err));
  }
  *out = DIR_HANDLE(fd >= 0 ? fd : taken, dir.path_of(name));
  return true;
}

bool file_exists_at(const DIR_HANDLE& dir, const std::string& name) {
  struct stat st {};
  return dir.is_open() && (::fstatat(dir.fd(), name.c_str(), &st, 0) == 0 || errno != ENOENT);
}

bool list_directory(const DIR_HANDLE& dir, std::vector<std::string>* names, std::string* reason) {
  // The stream takes a descriptor of its own: the handle stays open and usable after it.
  const int fd = ::openat(dir.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return failed(reason, std::strerror(errno));
  DIR* stream = ::fdopendir(fd);
  if (stream == nullptr) {
    const int err = errno;
    ::close(fd);
    return failed(reason, std::strerror(err));
  }
  names->clear();
  int err = 0;
  for (;;) {
    errno = 0;  // readdir's end and its failure are told apart by errno alone
    const dirent* entry = ::readdir(stream);
    if (entry == nullptr) {
      err = errno;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names->emplace_back(name);
  }
  ::closedir(stream);
  return err == 0 || failed(reason, std::strerror(err));
}

}  // namespace platform
