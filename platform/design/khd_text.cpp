// Words, quoting and the record reader of the project database's line-oriented files.
#include "platform/design/khd_text.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <system_error>

#include "platform/base/ostrel_fstream.h"

namespace platform {

namespace {

// A tab inside quotes would make a name no writer of these files accepts.
constexpr WORD_SYNTAX k_syntax{false, false, true};

}  // namespace

// In memory mode the records already stand in the caller's string, so there is nothing to hand on.
// In file mode the piece is emptied after the write, or its records would be written twice.
void KHD_RECORD_OUT::flush() {
  if (m_file == nullptr) return;
  m_file->write(m_piece);
  m_piece.clear();
}

bool khd_parse_count(std::string_view word, uint64_t max, uint64_t* out) {
  // The first character must be a digit, which refuses an empty word, a sign or a leading blank.
  // Leading zeros pass: "007" gives 7.
  if (word.empty() || word.front() < '0' || word.front() > '9') return false;
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The end must be that of the word, so "12x" fails although 12 was read. A number too big for 64
  // bits sets ec. *out is untouched on failure.
  if (ec != std::errc() || end != word.data() + word.size() || value > max) return false;
  *out = value;
  return true;
}

bool khd_read_whole_file(const std::string& path, std::string* text, std::string* error) {
  std::string reason;
  if (read_file_text(path, text, &reason)) return true;
  *error = file_error_text(path, 0, 0, "cannot read the file: " + reason);
  return false;
}

bool khd_read_whole_file(const DIR_HANDLE& dir, const std::string& name, std::string* text,
                         std::string* error) {
  std::string reason;
  if (read_file_text_at(dir, name, text, &reason)) return true;
  *error = file_error_text(dir.path_of(name), 0, 0, "cannot read the file: " + reason);
  return false;
}

KHD_FILE_TEXT::~KHD_FILE_TEXT() {
  if (m_map != nullptr) ::munmap(const_cast<char*>(m_map), m_size);
}

// Takes over fd and closes it on every path. A mapping outlives its descriptor, so closing it does
// no harm.
bool KHD_FILE_TEXT::map(int fd) {
  struct stat st {};
  void* map = MAP_FAILED;
  // A file of 1048576 bytes is mapped; one byte less and it is left to the reader.
  if (::fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_size) >= k_khd_map_min_bytes) {
    // Populated at once: the pages are in the page cache, and mapping them in one call spares a
    // fault per page as the reader walks the text.
    map = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  }
  ::close(fd);
  if (map == MAP_FAILED) return false;
  m_map = static_cast<const char*>(map);
  m_size = static_cast<size_t>(st.st_size);
  return true;
}

// map() has closed the descriptor by the time it returns false, so the fallback opens the file
// again by its path.
bool khd_map_whole_file(const std::string& path, KHD_FILE_TEXT* out, std::string* error) {
  std::string reason;
  const int fd = open_regular_file(path, O_RDONLY, &reason);
  if (fd < 0) {
    *error = file_error_text(path, 0, 0, "cannot read the file: " + reason);
    return false;
  }
  // Small or unmappable files come from the reader.
  return out->map(fd) || khd_read_whole_file(path, &out->m_text, error);
}

bool khd_map_whole_file(const DIR_HANDLE& dir, const std::string& name, KHD_FILE_TEXT* out,
                        std::string* error) {
  std::string reason;
  const int fd = open_regular_file_at(dir, name, O_RDONLY, &reason);
  if (fd < 0) {
    *error = file_error_text(dir.path_of(name), 0, 0, "cannot read the file: " + reason);
    return false;
  }
  return out->map(fd) || khd_read_whole_file(dir, name, &out->m_text, error);
}

// Setting the error also stops the walk: next() returns false from then on.
bool KHD_LINE_READER::fail(size_t column, const std::string& what) {
  m_error = file_error_text(m_file, m_line, column, what);
  return false;
}

bool KHD_LINE_READER::fail_file(const std::string& what) {
  m_error = file_error_text(m_file, 0, 0, what);
  return false;
}

bool KHD_LINE_READER::next(std::vector<TEXT_WORD>* words) {
  while (m_pos < m_text.size() && m_error.empty()) {
    size_t end = m_text.find('\n', m_pos);
    const size_t stop = end == std::string_view::npos ? m_text.size() : end;
    std::string_view line = m_text.substr(m_pos, stop - m_pos);
    // Drops the carriage return of a CRLF line, so that it doesn't count as a control character in
    // the last word.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Moved on before the line is split, so offset() is right when next() returns. The last line
    // may lack its newline; the position then is the text's size.
    m_pos = end == std::string_view::npos ? m_text.size() : end + 1;
    ++m_line;
    TEXT_WORD_PROBLEM problem;
    if (!split_words(line, k_syntax, words, &problem)) return fail(problem.column, problem.what);
    // A quoted first word starting with '#' is a value, not a comment. The quoted test comes
    // first, so an empty quoted word is not asked for its first character.
    if (words->empty() || (!words->front().quoted && words->front().text.front() == '#')) continue;
    return true;
  }
  return false;
}

}  // namespace platform
