// Line-oriented text shared by the project database's small files (project file, snapshot list,
// version index, snapshot header): words, quoting, whole-file reading and error placement.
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

namespace platform {

struct KHD_WORD {
  std::string text;
  size_t column = 0;  // 1-based byte column of the word's first character
  bool quoted = false;
};

// One line split into words (no line end). False with the 1-based column and the reason of the
// first problem (an unterminated quote, a control character, text glued to a closing quote).
bool khd_split_words(std::string_view line, std::vector<KHD_WORD>* words, size_t* column, std::string* why);

// A word in double quotes with its quotes and backslashes escaped. The text must hold no control
// character (khd_is_clean_text).
std::string khd_quote(std::string_view text);
bool khd_is_clean_text(std::string_view text);

// A non-negative decimal integer that fits `max`; false for anything else (signs, blanks, overflow).
bool khd_parse_count(std::string_view word, uint64_t max, uint64_t* out);

// "file:line:column: what" (or "file:line: what" for column 0, "file: what" for line 0).
std::string khd_place(const std::string& file, size_t line, size_t column, const std::string& what);

// The whole file; false with "file: cannot read the file: why".
bool khd_read_whole_file(const std::string& path, std::string* text, std::string* error);

// Walks the records of a text, skipping comments and blank lines. next() is false at the end or on
// an error (then failed() is true and error() holds the placed message).
class KHD_LINE_READER {
 public:
  KHD_LINE_READER(std::string_view text, std::string file) : m_text(text), m_file(std::move(file)) {}

  bool next(std::vector<KHD_WORD>* words);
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
