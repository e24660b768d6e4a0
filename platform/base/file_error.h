// The one way every reader of the library's files says where and why a text is wrong.
#pragma once

// Overview
//   A FILE_ERROR names a file, a place in it and what is wrong there. Its text is
//   "file:line:column: what", "file:line: what" when there is no column, and "file: what" when the
//   problem has no place in the text (a file that cannot be read, a file that is empty).
//       platform::FILE_ERROR e{"top.ksf", 3, 7, "unknown option '-x'"};
//       e.text();  // "top.ksf:3:7: unknown option '-x'"
//   Lines and columns are 1-based; columns count bytes. Readers that only pass text on use
//   file_error_text directly.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct FILE_ERROR {
  std::string file;
  uint64_t line = 0;    // 0: no place in the text
  uint64_t column = 0;  // 0: the line as a whole
  std::string what;

  std::string text() const;
};

std::string file_error_text(std::string_view file, uint64_t line, uint64_t column, std::string_view what);

// The 1-based line and column of a byte offset of `text` (an offset past the end counts as the end).
struct TEXT_PLACE {
  uint64_t line = 1;
  uint64_t column = 1;
};
TEXT_PLACE text_place_of(std::string_view text, uint64_t offset);

}  // namespace platform
