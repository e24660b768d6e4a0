// Line-oriented text shared by the project database's small files (project file, snapshot list,
// version index, snapshot header): the record reader over the base area's words and errors.
#pragma once

// Overview
//   One record per line: a keyword followed by words separated by blanks or tabs. A word in double
//   quotes may hold blanks; inside it \" is a quote and \\ a backslash. Blank lines and lines whose
//   first word starts with '#' are comments. Control characters are refused everywhere, so every
//   value a writer accepts reads back unchanged. Errors read "file:line:column: what" (1-based,
//   columns count bytes), or "file: what" where there is no place.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/file_error.h"
#include "platform/base/text_words.h"

namespace platform {

class ATOMIC_FILE_WRITER;
class DIR_HANDLE;

// A non-negative decimal integer that fits `max`; false for anything else (signs, blanks, overflow).
bool khd_parse_count(std::string_view word, uint64_t max, uint64_t* out);

// Where records go as they are made: a text in memory, or a file (platform::ATOMIC_FILE_WRITER) a
// piece of about a MB at a time, so that a file of records of a whole design (a snapshot's names,
// the atoms' metadata) is written in that memory whatever its size. Records are appended to text(),
// then handed on by done(); flush() hands on the rest (the file writer keeps a failed write for its
// commit).
class KHD_RECORD_OUT {
 public:
  explicit KHD_RECORD_OUT(std::string* text) : m_text(text) {}
  explicit KHD_RECORD_OUT(ATOMIC_FILE_WRITER* file) : m_text(&m_piece), m_file(file) {}
  KHD_RECORD_OUT(const KHD_RECORD_OUT&) = delete;
  KHD_RECORD_OUT& operator=(const KHD_RECORD_OUT&) = delete;

  std::string& text() { return *m_text; }
  void done() {
    if (m_file != nullptr && m_piece.size() >= k_piece) flush();
  }
  void flush();

 private:
  static constexpr size_t k_piece = size_t{1} << 20;

  std::string* m_text;
  ATOMIC_FILE_WRITER* m_file = nullptr;
  std::string m_piece;
};

// The whole file (platform::read_file_text); false with "file: cannot read the file: why".
bool khd_read_whole_file(const std::string& path, std::string* text, std::string* error);
// The same for the file `name` in the directory `dir` (read relative to it), named by its path.
bool khd_read_whole_file(const DIR_HANDLE& dir, const std::string& name, std::string* text,
                         std::string* error);

// The bytes of a whole file for reading only. A large regular file is mapped rather than read: a
// snapshot runs to hundreds of MB, and reading it costs fresh memory (the kernel zeroes every page of
// it) and a copy of every byte. The database replaces its files by renaming new ones over them and
// never rewrites one in place, so a mapping stays whole while it is read (a file cut short under a
// reader by some other program would end that reader). Smaller files and those the system will not
// map are read as khd_read_whole_file reads them.
class KHD_FILE_TEXT {
 public:
  KHD_FILE_TEXT() = default;
  ~KHD_FILE_TEXT();
  KHD_FILE_TEXT(const KHD_FILE_TEXT&) = delete;
  KHD_FILE_TEXT& operator=(const KHD_FILE_TEXT&) = delete;

  std::string_view view() const { return m_map != nullptr ? std::string_view(m_map, m_size) : m_text; }
  // Whether the bytes are mapped (for tests).
  bool is_mapped() const { return m_map != nullptr; }

 private:
  friend bool khd_map_whole_file(const std::string& path, KHD_FILE_TEXT* out, std::string* error);
  friend bool khd_map_whole_file(const DIR_HANDLE& dir, const std::string& name, KHD_FILE_TEXT* out,
                                 std::string* error);
  // Maps the file open at `fd`, which it closes, when it is large enough; false when it is not
  // mapped (then it is to be read).
  bool map(int fd);

  const char* m_map = nullptr;
  size_t m_size = 0;
  std::string m_text;
};
// Files from this size up are mapped.
inline constexpr size_t k_khd_map_min_bytes = size_t{1} << 20;
// The whole file into *out (which must be fresh); false with "file: cannot read the file: why".
bool khd_map_whole_file(const std::string& path, KHD_FILE_TEXT* out, std::string* error);
// The same for the file `name` in the directory `dir` (opened relative to it), named by its path.
bool khd_map_whole_file(const DIR_HANDLE& dir, const std::string& name, KHD_FILE_TEXT* out,
                        std::string* error);

// Walks the records of a text, skipping comments and blank lines. next() is false at the end or on
// an error (then failed() is true and error() holds the placed message).
class KHD_LINE_READER {
 public:
  KHD_LINE_READER(std::string_view text, std::string file) : m_text(text), m_file(std::move(file)) {}

  bool next(std::vector<TEXT_WORD>* words);
  size_t line() const { return m_line; }
  // Byte offset just past the current line's end (where a payload after it would start).
  size_t offset() const { return m_pos; }
  bool failed() const { return !m_error.empty(); }
  const std::string& error() const { return m_error; }
  const std::string& file() const { return m_file; }
  // Records an error at a place of the current line and returns false.
  bool fail(size_t column, const std::string& what);
  // Records an error of the file as a whole ("file: what") and returns false.
  bool fail_file(const std::string& what);

 private:
  std::string_view m_text;
  std::string m_file;
  size_t m_pos = 0;
  size_t m_line = 0;
  std::string m_error;
};

}  // namespace platform
