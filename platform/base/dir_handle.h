// An open directory, so that a run reads, makes, renames and removes its files relative to the
// directory it opened rather than by a path that another program can point elsewhere meanwhile.
#pragma once

// Overview
//   A DIR_HANDLE owns a descriptor of a directory and the path that names it in messages. The files
//   in it are opened by name relative to the descriptor (openat, renameat, unlinkat, fstatat: see
//   open_regular_file_at, read_file_text_at, write_file_atomic and ATOMIC_FILE_WRITER in
//   ostrel_fstream.h), so that every one of them is in the directory that was opened, whatever is
//   renamed into its place while the run goes on: a directory exchanged for a link to another one
//   is never written through.
//       platform::DIR_HANDLE project;
//       platform::DIR_HANDLE db;
//       if (!platform::open_directory(dir, &project, &why) ||
//           !platform::open_directory_at(project, "db", &db, &why)) post(dir + "/db: " + why);
//       platform::write_file_atomic(db, "top.snapshots", text, &error);
//   A closed handle stands for a directory that is not there: a file in it is missing.
//   A directory this process may write in but not list is held without reading rights (O_PATH):
//   files can be made and renamed in it, but it cannot be listed or synced.

#include <string>
#include <vector>

namespace platform {

class DIR_HANDLE {
 public:
  DIR_HANDLE() = default;
  // Takes `fd`, a descriptor of a directory; `path` names it in messages ("" for the working
  // directory, whose files are then named bare).
  DIR_HANDLE(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}
  ~DIR_HANDLE() { close(); }
  DIR_HANDLE(DIR_HANDLE&& other) noexcept : m_fd(other.m_fd), m_path(std::move(other.m_path)) {
    other.m_fd = -1;
  }
  DIR_HANDLE& operator=(DIR_HANDLE&& other) noexcept;
  DIR_HANDLE(const DIR_HANDLE&) = delete;
  DIR_HANDLE& operator=(const DIR_HANDLE&) = delete;

  bool is_open() const { return m_fd >= 0; }
  int fd() const { return m_fd; }
  const std::string& path() const { return m_path; }
  // The path of the file `name` in the directory, for messages: "<path>/<name>", or the bare name.
  std::string path_of(const std::string& name) const;
  void close();
  // Gives up the descriptor to the caller, who closes it; the handle is then closed.
  int release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
  }

 private:
  int m_fd = -1;
  std::string m_path;
};

// Opens the directory at `path`, following links on the way (a directory the caller names as it
// is). False with the system's reason in *reason (when not null).
bool open_directory(const std::string& path, DIR_HANDLE* out, std::string* reason = nullptr);

// Opens the directory `name` (one component, "." included) in `dir`, never through a symbolic
// link: a link in its place, dangling or not, is refused with k_file_is_link (ostrel_fstream.h).
// False with the reason in *reason (when not null) and *missing (when not null) true when nothing
// of that name is there. The handle's path is dir's path_of(name).
bool open_directory_at(const DIR_HANDLE& dir, const std::string& name, DIR_HANDLE* out,
                       std::string* reason = nullptr, bool* missing = nullptr);

// Whether something of the name `name` is in the directory (a link counts by what it names): false
// only when the system says there is nothing, or for a closed handle, which stands for a directory
// that is not there; a file the system cannot tell of counts (reading it then says why).
bool file_exists_at(const DIR_HANDLE& dir, const std::string& name);

// The names in the directory (without "." and ".."), in the system's order. False with the reason
// in *reason (when not null): a directory held without reading rights cannot be listed.
bool list_directory(const DIR_HANDLE& dir, std::vector<std::string>* names, std::string* reason = nullptr);

}  // namespace platform
