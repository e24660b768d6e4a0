// Broken variants of a good device or family text, and where a reader's finding must point: the
// malformed-input tables of the device-file tests share these.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace platform::test {

// "line:column" (both from 1) of a byte offset in `text`.
inline std::string line_column_of(const std::string& text, size_t at) {
  size_t line = 1, line_start = 0;
  for (size_t i = 0; i < at && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return std::to_string(line) + ":" + std::to_string(at - line_start + 1);
}

// "line:column" of the nth occurrence of `marker` in `text`; of the end of the text for no marker.
inline std::string place_of(const std::string& text, const char* marker, int nth) {
  size_t at = marker ? std::string::npos : text.size();
  for (int i = 0; marker && i <= nth; ++i) {
    at = text.find(marker, at == std::string::npos ? 0 : at + 1);
    if (at == std::string::npos) return "(marker not found)";
  }
  return line_column_of(text, at);
}

// The byte offset in `text` of a finding "file:line:column: what"; npos when the finding has no
// such place or it lies outside the text.
inline size_t offset_of_finding(const std::string& text, const std::string& file, const std::string& finding) {
  if (finding.rfind(file + ":", 0) != 0) return std::string::npos;
  unsigned line = 0, column = 0;
  char colon = 0;
  if (std::sscanf(finding.c_str() + file.size() + 1, "%u:%u%c", &line, &column, &colon) != 3 || colon != ':' ||
      line == 0 || column == 0) {
    return std::string::npos;
  }
  size_t at = 0;
  for (unsigned l = 1; l < line; ++l) {
    at = text.find('\n', at);
    if (at == std::string::npos) return std::string::npos;
    ++at;
  }
  at += column - 1;
  return at <= text.size() ? at : std::string::npos;
}

// One broken variant: `find` replaced once in the good text by `replace`; the finding contains
// `what` and points into the replacement, or at the first `marker` of the broken text when given
// (a finding about an enclosing row, or a syntax error found past the change).
struct MALFORMED_ROW {
  const char* find;
  const char* replace;
  const char* what;
  const char* marker = nullptr;
};

// Each row's text is refused by `read` (false, the finding in its second argument) with a finding
// "file:line:column: ..." that names the row's place.
inline void expect_rows_refused(const std::string& good, const std::string& file, std::span<const MALFORMED_ROW> rows,
                                const std::function<bool(const std::string&, std::string*)>& read) {
  for (const MALFORMED_ROW& row : rows) {
    SCOPED_TRACE(row.what);
    std::string text = good;
    const size_t at = text.find(row.find);
    ASSERT_NE(at, std::string::npos) << "the good text has no " << row.find;
    text.replace(at, std::string_view(row.find).size(), row.replace);
    std::string error;
    EXPECT_FALSE(read(text, &error));
    EXPECT_NE(error.find(row.what), std::string::npos) << error;
    const size_t place = offset_of_finding(text, file, error);
    ASSERT_NE(place, std::string::npos) << "no file:line:column in " << error;
    if (row.marker != nullptr) {
      EXPECT_EQ(place, text.find(row.marker)) << error;
    } else {
      EXPECT_GE(place, at) << error;
      EXPECT_LT(place, at + std::string_view(row.replace).size()) << error;
    }
  }
}

}  // namespace platform::test
