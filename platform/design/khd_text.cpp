// Words, quoting and the record reader of the project database's line-oriented files.
#include "platform/design/khd_text.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace platform {

namespace {

bool is_control(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7f;
}

}  // namespace

bool khd_is_clean_text(std::string_view text) {
  for (char c : text) {
    if (is_control(c)) return false;
  }
  return true;
}

bool khd_split_words(std::string_view line, std::vector<KHD_WORD>* words, size_t* column, std::string* why) {
  words->clear();
  size_t i = 0;
  const size_t n = line.size();
  while (i < n) {
    const char c = line[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    if (is_control(c)) {
      *column = i + 1;
      *why = "control character in the line";
      return false;
    }
    KHD_WORD word;
    word.column = i + 1;
    if (c == '"') {
      word.quoted = true;
      ++i;
      bool closed = false;
      while (i < n) {
        const char d = line[i];
        if (d == '"') {
          closed = true;
          ++i;
          break;
        }
        if (is_control(d)) {
          *column = i + 1;
          *why = "control character in the line";
          return false;
        }
        if (d == '\\' && i + 1 < n && (line[i + 1] == '"' || line[i + 1] == '\\')) {
          word.text += line[i + 1];
          i += 2;
          continue;
        }
        word.text += d;
        ++i;
      }
      if (!closed) {
        *column = word.column;
        *why = "unterminated quoted word";
        return false;
      }
      if (i < n && line[i] != ' ' && line[i] != '\t') {
        *column = i + 1;
        *why = "text right after a closing quote";
        return false;
      }
    } else {
      while (i < n && line[i] != ' ' && line[i] != '\t') {
        if (is_control(line[i])) {
          *column = i + 1;
          *why = "control character in the line";
          return false;
        }
        word.text += line[i];
        ++i;
      }
    }
    words->push_back(std::move(word));
  }
  return true;
}

std::string khd_quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

bool khd_parse_count(std::string_view word, uint64_t max, uint64_t* out) {
  if (word.empty() || word.front() < '0' || word.front() > '9') return false;
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size() || value > max) return false;
  *out = value;
  return true;
}

std::string khd_place(const std::string& file, size_t line, size_t column, const std::string& what) {
  std::ostringstream out;
  out << file;
  if (line > 0) {
    out << ':' << line;
    if (column > 0) out << ':' << column;
  }
  out << ": " << what;
  return out.str();
}

bool khd_read_whole_file(const std::string& path, std::string* text, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = khd_place(path, 0, 0, std::string("cannot read the file: ") + std::strerror(errno));
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) {
    *error = khd_place(path, 0, 0, "cannot read the file: read error");
    return false;
  }
  *text = std::move(buffer).str();
  return true;
}

bool KHD_LINE_READER::fail(size_t column, const std::string& what) {
  m_error = khd_place(m_file, m_line, column, what);
  return false;
}

bool KHD_LINE_READER::fail_file(const std::string& what) {
  m_error = khd_place(m_file, 0, 0, what);
  return false;
}

bool KHD_LINE_READER::next(std::vector<KHD_WORD>* words) {
  while (m_pos < m_text.size() && m_error.empty()) {
    size_t end = m_text.find('\n', m_pos);
    const size_t stop = end == std::string_view::npos ? m_text.size() : end;
    std::string_view line = m_text.substr(m_pos, stop - m_pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    m_pos = end == std::string_view::npos ? m_text.size() : end + 1;
    ++m_line;
    size_t column = 0;
    std::string why;
    if (!khd_split_words(line, words, &column, &why)) return fail(column, why);
    if (words->empty() || (!words->front().quoted && words->front().text.front() == '#')) continue;
    return true;
  }
  return false;
}

}  // namespace platform
