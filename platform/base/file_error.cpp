// The text of a reader's error.
#include "platform/base/file_error.h"

#include <algorithm>

namespace platform {

// Joins a file name, place and message into one diagnostic text, and turns a byte offset into the
// 1-based line and column such a text shows; a line of 0 drops the column too.
std::string file_error_text(std::string_view file, uint64_t line, uint64_t column, std::string_view what) {
  std::string out(file);
  if (line > 0) {
    out += ':';
    out += std::to_string(line);
    if (column > 0) {
      out += ':';
      out += std::to_string(column);
    }
  }
  out += ": ";
  out += what;
  return out;
}

std::string FILE_ERROR::text() const {
  return file_error_text(file, line, column, what);
}

TEXT_PLACE text_place_of(std::string_view text, uint64_t offset) {
  offset = std::min<uint64_t>(offset, text.size());
  TEXT_PLACE place;
  uint64_t line_start = 0;
  for (uint64_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++place.line;
      line_start = i + 1;
    }
  }
  place.column = offset - line_start + 1;
  return place;
}

}  // namespace platform
