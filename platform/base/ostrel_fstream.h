// Paths and file streams: the FIO_PATH value, file-system queries, full-path resolution, the file
// streams every dump and report of the library is written through, and the atomic file writer.
#pragma once

// Overview
// - FIO_PATH is a path value. fullpath() gives the absolute, lexically normalised form; filename(),
//   base() and extension() take the last component apart; cd() descends (or climbs with "..").
// - fio_get_unc_full_path(path) is the name under which the streams below open a file: the absolute,
//   normalised path (this platform has no long-path prefix; the name itself is kept as given).
// - platform::open_regular_file is the one way the library opens a file: never waiting (a FIFO or a
//   device opens without blocking, and is then refused), only a regular file, and never through a
//   symbolic link when it writes (the last component is not followed). fopen_regular_file wraps it
//   for C stdio, the streams below and read_file_text open through it.
// - platform::ostrel_ofstream, ostrel_ifstream and ostrel_fstream are standard character streams over
//   a file buffer. open() resolves the path with fio_get_unc_full_path, adds the stream's own
//   direction flag (out, in; none for the two-way stream) to the mode, opens the file with
//   open_regular_file, and clears the state on success or sets failbit on failure. Opening a stream
//   that already has a file open fails: the first file stays open and untouched, and the stream's
//   failbit is set, so later writes reach no file until the caller clears the state.
// - platform::write_file_atomic writes a whole file so that readers see either the old contents or
//   the new, never a part: a temporary file beside the target, written, flushed and synced, then
//   renamed over the target. Every writer of the library's files goes through it. A target that is a
//   symbolic link, a directory or anything but a regular file is refused before anything is written
//   (file_may_be_replaced): the writer replaces files, never what a link points to. The target's
//   directory is opened once, or given as a handle (dir_handle.h), and the temporary is made,
//   renamed, synced and removed relative to it, so all of that happens in one directory whatever is
//   renamed into its place meanwhile.
// - platform::ATOMIC_FILE_WRITER is the same write in pieces, for files too large to build in memory
//   first: the pieces go to the temporary as they come, commit() syncs and renames it. A writer that
//   fails or is dropped before commit() removes its temporary and leaves the target as it was. Once
//   a file passes a few MB, tasks of the task scheduler pass what was written on to the disk as the
//   writing goes on (they start the disk on every few MB and sync every few tens of MB), so that the
//   writer is not held up by the disk and commit()'s sync finds little left; an old file of a few
//   MB or more is closed on a task-scheduler thread after the rename (giving back its space takes
//   long), so commit() returns once the new file is in place.
// - platform::read_file_text is its reading twin: the whole file as bytes, or the system's reason
//   why not. Every reader that takes a file whole goes through it; like open_regular_file it refuses
//   at once anything but a regular file.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/base/dir_handle.h"

class FIO_PATH {
 public:
  FIO_PATH() = default;
  FIO_PATH(const char* text) : m_path(text ? text : "") {}  // NOLINT: a path is spelled as text
  FIO_PATH(const std::string& text) : m_path(text) {}       // NOLINT
  explicit FIO_PATH(std::filesystem::path path) : m_path(std::move(path)) {}

  // Absolute and lexically normalised ("a/./b/../c" under /w is "/w/a/c"); empty for an empty path.
  std::string fullpath() const;
  // The path as it was given or built.
  std::string str() const { return m_path.string(); }
  operator std::string() const { return str(); }  // NOLINT: callers hand paths to text interfaces
  const std::filesystem::path& path() const { return m_path; }
  bool empty() const { return m_path.empty(); }

  // Parts of the last component, as std::filesystem names them: "dir/report.rpt.txt" has filename
  // "report.rpt.txt", base "report.rpt" and extension ".txt"; a name without a dot has extension "".
  std::string filename() const { return m_path.filename().string(); }
  std::string base() const { return m_path.stem().string(); }
  std::string extension() const { return m_path.extension().string(); }
  // The directory part ("dir" for "dir/report.txt"; empty for a bare name).
  FIO_PATH parent() const { return FIO_PATH(m_path.parent_path()); }

  // Descends into `sub` (an absolute sub replaces the path); ".." parts are resolved by fullpath().
  FIO_PATH& cd(const FIO_PATH& sub) {
    m_path /= sub.m_path;
    return *this;
  }
  // This path joined with `sub`, leaving this one as it is.
  FIO_PATH join(const FIO_PATH& sub) const { return FIO_PATH(m_path / sub.m_path); }

  bool operator==(const FIO_PATH& other) const = default;

 private:
  std::filesystem::path m_path;
};

struct FIO_FILE_SYSTEM {
  // True when something (a file, a directory, ...) exists at the path; false for a null path and
  // when the file system cannot tell.
  static bool exists(const char* path);
};

// The absolute, normalised path a file stream opens for `path`; empty for a null or empty path.
std::string fio_get_unc_full_path(const char* path);

namespace platform {

// Why a file is not opened, beside the system's own reasons ("No such file or directory", ...).
inline constexpr const char* k_file_is_device = "a device, not a file";
inline constexpr const char* k_file_is_not_regular = "not a regular file";
inline constexpr const char* k_file_is_link = "a symbolic link, which is never written through";

// Opens `path` with open(2)'s access and creation `flags` (O_RDONLY, O_WRONLY or O_RDWR, and O_CREAT,
// O_TRUNC, O_APPEND, O_EXCL): the descriptor, blocking and closed on exec, or -1 with the reason in
// *reason (when not null). Only a regular file is opened; anything else is refused at once, without
// waiting for a FIFO's other end: a directory ("Is a directory"), a device (k_file_is_device), a
// FIFO or socket (k_file_is_not_regular). A read follows links; an open that may write never goes
// through a link at the last component (k_file_is_link). O_TRUNC empties the file only once it is
// known to be a regular file. A new file gets 0666 less the umask.
int open_regular_file(const std::string& path, int flags, std::string* reason = nullptr);
// open_regular_file of the file `name` in the directory `dir` (dir_handle.h), opened relative to it.
int open_regular_file_at(const DIR_HANDLE& dir, const std::string& name, int flags,
                         std::string* reason = nullptr);

// open_regular_file for C stdio: `mode` is fopen's ("r", "w", "a", with "+" and "b"); null with the
// reason in *reason (when not null).
std::FILE* fopen_regular_file(const std::string& path, const char* mode, std::string* reason = nullptr);

// Whether a new file may be renamed over `path`: true when nothing is there or a regular file is.
// False with the reason in *reason (when not null): k_file_is_link for a symbolic link (dangling or
// not), "Is a directory", k_file_is_device, k_file_is_not_regular. Looks at the last component
// only; the directories on the way are the caller's.
bool file_may_be_replaced(const std::string& path, std::string* reason = nullptr);
// The same for the file `name` in the directory `dir`, looked at relative to it.
bool file_may_be_replaced_at(const DIR_HANDLE& dir, const std::string& name, std::string* reason = nullptr);

// Opens `buf` on fio_get_unc_full_path(path) with `mode` through open_regular_file; false when the
// path is null or empty, the mode is none a file stream takes, or the file cannot be opened.
bool ostrel_open_filebuf(std::filebuf& buf, const char* path, std::ios_base::openmode mode);

// A file stream over its own file buffer. STREAM is std::ostream, std::istream or std::iostream;
// ADDED is the direction flag open() always adds; DEFAULT_MODE is the mode when none is given.
template <class STREAM, std::ios_base::openmode ADDED, std::ios_base::openmode DEFAULT_MODE>
class OSTREL_FILE_STREAM : public STREAM {
 public:
  // The file creation mode is the process default (0666 less the umask); `protection` is accepted
  // for callers that pass a sharing or protection flag and has no effect on this platform.
  static constexpr int DEFAULT_PROTECTION = 0;

  // The base only records the buffer's address here; the buffer is built before any use.
  OSTREL_FILE_STREAM() : STREAM(&m_buf) {}
  explicit OSTREL_FILE_STREAM(const char* path, std::ios_base::openmode mode = DEFAULT_MODE,
                              int protection = DEFAULT_PROTECTION)
      : OSTREL_FILE_STREAM() {
    open(path, mode, protection);
  }
  explicit OSTREL_FILE_STREAM(const std::string& path, std::ios_base::openmode mode = DEFAULT_MODE,
                              int protection = DEFAULT_PROTECTION)
      : OSTREL_FILE_STREAM(path.c_str(), mode, protection) {}
  OSTREL_FILE_STREAM(const OSTREL_FILE_STREAM&) = delete;
  OSTREL_FILE_STREAM& operator=(const OSTREL_FILE_STREAM&) = delete;

  void open(const char* path, std::ios_base::openmode mode = DEFAULT_MODE,
            int protection = DEFAULT_PROTECTION) {
    (void)protection;
    if (m_buf.is_open()) {
      // A second open must not pass silently: the caller believes it writes to the new file.
      this->setstate(std::ios_base::failbit);
      return;
    }
    if (ostrel_open_filebuf(m_buf, path, mode | ADDED)) {
      this->clear();
    } else {
      this->setstate(std::ios_base::failbit);
    }
  }
  void open(const std::string& path, std::ios_base::openmode mode = DEFAULT_MODE,
            int protection = DEFAULT_PROTECTION) {
    open(path.c_str(), mode, protection);
  }

  bool is_open() const { return m_buf.is_open(); }
  // Flushes and closes; a failure to do so sets failbit.
  void close() {
    if (!m_buf.close()) this->setstate(std::ios_base::failbit);
  }
  std::filebuf* rdbuf() const { return const_cast<std::filebuf*>(&m_buf); }

 private:
  std::filebuf m_buf;
};

class ostrel_ofstream : public OSTREL_FILE_STREAM<std::ostream, std::ios_base::out, std::ios_base::out> {
 public:
  using OSTREL_FILE_STREAM::OSTREL_FILE_STREAM;
};
class ostrel_ifstream : public OSTREL_FILE_STREAM<std::istream, std::ios_base::in, std::ios_base::in> {
 public:
  using OSTREL_FILE_STREAM::OSTREL_FILE_STREAM;
};
class ostrel_fstream : public OSTREL_FILE_STREAM<std::iostream, std::ios_base::openmode{},
                                                 std::ios_base::in | std::ios_base::out> {
 public:
  using OSTREL_FILE_STREAM::OSTREL_FILE_STREAM;
};

// The name of the temporary an atomic write of the file `name` makes beside it, the `counter`-th of
// the writer process `pid`: ".<name>.tmp-<pid>-<counter>". The one form every writer of the library
// names its temporaries by, so that what a killed writer left is known by its name.
std::string temp_file_name(std::string_view name, long pid, uint64_t counter);
// The writer's process id in a name of that form, with the file it replaces in *target (when not
// null); 0 for any other name. A writer prints its pid without leading zeros and above 0, up to
// 2^31-1, and a counter of digits: "024" is no writer's pid, so a name holding it is no temporary.
long temp_file_writer(std::string_view name, std::string_view* target = nullptr);

// Replaces the file at `path` with `contents` atomically (see the overview). An existing target
// keeps its permission bits; a new one gets 0666 less the umask. Returns false on any failure, with
// a text naming the path in *error (when error is not null); the target is then unchanged and no
// temporary file is left behind.
bool write_file_atomic(const std::string& path, std::string_view contents, std::string* error);
// The same for the file `name` in the directory `dir`: made, renamed and synced relative to it.
bool write_file_atomic(const DIR_HANDLE& dir, const std::string& name, std::string_view contents,
                       std::string* error);
// The same, replacing a file there only while `may_replace` says so (ATOMIC_FILE_WRITER::commit).
bool write_file_atomic(const DIR_HANDLE& dir, const std::string& name, std::string_view contents,
                       const std::function<bool()>& may_replace, bool* kept, std::string* error);

// Replaces the file at `path` atomically with bytes written in pieces:
//     platform::ATOMIC_FILE_WRITER out;
//     if (!out.open(path, &error)) return false;
//     while (...) out.write(piece);  // false once anything failed; later writes do nothing
//     return out.commit(&error);     // false with the first failure's text
// The texts of failures and the permission bits are those of write_file_atomic, which is built on it.
class ATOMIC_FILE_WRITER {
 public:
  ATOMIC_FILE_WRITER();
  ~ATOMIC_FILE_WRITER();
  ATOMIC_FILE_WRITER(const ATOMIC_FILE_WRITER&) = delete;
  ATOMIC_FILE_WRITER& operator=(const ATOMIC_FILE_WRITER&) = delete;

  // Makes the temporary for `path`; false with the reason in *error (when not null). A writer opens
  // one file in its life. The directory of `path` is opened once, following links as given: the
  // temporary is made, renamed over the target and removed relative to it, and it is what is synced.
  bool open(const std::string& path, std::string* error);
  // The same for the file `name` (one component) in the directory `dir`, which the writer keeps a
  // descriptor of until it is done; messages name dir.path_of(name).
  bool open(const DIR_HANDLE& dir, const std::string& name, std::string* error);
  // Appends bytes to the temporary; false when the writer is not open or any write failed.
  bool write(std::string_view bytes);
  // Bytes appended so far.
  uint64_t written() const { return m_written; }
  // Writes bytes over some already written at `offset` (a field left blank until what follows it
  // is known); false, as write() is, when the writer is not open, a write failed, or the bytes do
  // not lie within what was written (a failure the commit then reports).
  bool write_at(uint64_t offset, std::string_view bytes);
  // Syncs the temporary and renames it over the target; false with the first failure's text in
  // *error (when not null). The writer is closed either way.
  bool commit(std::string* error);
  // The same for a writer that may lose, while it writes, the right to replace the target (a run
  // whose lock was taken away, so that another run may have written the file meanwhile):
  // `may_replace` is asked once the temporary is synced, just before it would go in place. When it
  // says no, the file takes the target's name only where nothing has it (a hard link, which never
  // replaces a file); a file there stays, and the call is false with *kept (when not null) set.
  bool commit(const std::function<bool()>& may_replace, bool* kept, std::string* error);
  // Syncs the temporary and leaves it beside the target for the caller, which renames it over the
  // target or removes it (a change of several files that puts them in place together): *temp gets
  // its name in the target's directory, and the writer forgets it. False, as commit() is, with the
  // temporary removed. The writer is closed either way.
  bool hand_over(std::string* temp, std::string* error);
  // Removes the temporary; the target stays as it was.
  void abandon();
  bool ok() const { return m_fd >= 0 && m_error.empty(); }

 private:
  class WRITE_BACK;

  bool fail(const std::string& what, int err);
  // Syncs and closes the temporary; false (the writer closed, the temporary removed, *error set)
  // on a failure of it or of a write before.
  bool finish_temp(std::string* error);
  static bool in_use(const std::string& path, std::string* error);
  // Takes `dir_fd` (closed by the writer; -1: the directory could not be had) and makes the
  // temporary for `name` in it; `path` and `dir_text` name the target and the directory in messages.
  bool open_in(int dir_fd, const std::string& name, const std::string& path, const std::string& dir_text,
               std::string* error);
  void close_dir();
  // Ends the write-back, if any; false (with the failure kept) when one of its syncs failed.
  bool stop_write_back();

  // The write-back is given the written bytes every this many of them.
  static constexpr uint64_t k_write_back_step = uint64_t{8} << 20;

  std::string m_path;    // as given, for messages
  std::string m_target;  // the names of the target and the temporary in the directory m_dir_fd
  std::string m_temp;
  int m_dir_fd = -1;
  std::string m_error;  // the first failure's text
  int m_fd = -1;
  uint64_t m_written = 0;  // bytes written so far
  uint64_t m_offered = 0;  // of which the write-back was given
  std::unique_ptr<WRITE_BACK> m_write_back;
};

// The whole file into *text, byte for byte. False with the reason in *reason (when not null): the
// system's ("No such file or directory", "Is a directory", ...) or open_regular_file's; *text is
// then unchanged. Anything but a regular file (or a link to one) is refused unread and at once: a
// device may never end, a FIFO may never be written.
bool read_file_text(const std::string& path, std::string* text, std::string* reason = nullptr);
// The same for the file `name` in the directory `dir`, opened relative to it.
bool read_file_text_at(const DIR_HANDLE& dir, const std::string& name, std::string* text,
                       std::string* reason = nullptr);

// Whether `path` is a regular file (or a link to one) that this process can open for reading. False
// with the reason in *reason (when not null): the system's ("No such file or directory",
// "Permission denied", "Is a directory"), "a device, not a file", or "not a regular file" (a pipe, a
// socket). Nothing is read, and a pipe without a writer does not hold the caller up.
bool regular_file_is_readable(const std::string& path, std::string* reason = nullptr);

}  // namespace platform
