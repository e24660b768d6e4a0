// Words and quoting of the line-oriented files.
#include "platform/base/text_words.h"

#include <cstdio>

namespace platform {

namespace {

// Cuts lines into words and writes text so that it can be read back or shown in a message. The
// checks rest on this test, which counts tab as a control character, so split_words has to let
// tabs through itself. The comparison is unsigned, so bytes from 0x80 up, as in UTF-8 text, are
// not taken for control characters. Refusals of split_words go through refuse(), which turns a
// 0-based index into a 1-based column.
bool is_control(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7f;
}

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

bool refuse(TEXT_WORD_PROBLEM* problem, size_t index, std::string what) {
  problem->column = index + 1;
  problem->what = std::move(what);
  return false;
}

}  // namespace

bool is_clean_text(std::string_view text) {
  for (char c : text) {
    if (is_control(c)) return false;
  }
  return true;
}

std::string control_character_text(std::string_view text) {
  for (const char c : text) {
    if (!is_control(c)) continue;
    char what[32];
    std::snprintf(what, sizeof what, "control character 0x%02X", static_cast<unsigned char>(c));
    return what;
  }
  return "";
}

// Backslashes already in the text are not escaped, so the result is for reading and cannot be
// turned back with certainty.
std::string control_characters_escaped(std::string_view text) {
  static constexpr char k_hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (!is_control(c)) {
      out += c;
      continue;
    }
    const auto u = static_cast<unsigned char>(c);
    out += "\\x";
    out += k_hex[u >> 4];
    out += k_hex[u & 0xf];
  }
  return out;
}

bool split_words(std::string_view line, const WORD_SYNTAX& syntax, std::vector<TEXT_WORD>* words,
                 TEXT_WORD_PROBLEM* problem) {
  words->clear();
  // The first control character is the problem, whatever else the line holds.
  for (size_t i = 0; i < line.size(); ++i) {
    // This pass ends before any word is cut, so a refusal here leaves *words empty.
    if (line[i] != '\t' && is_control(line[i]))
      return refuse(problem, i, control_character_text(line.substr(i, 1)));
  }
  const size_t n = line.size();
  size_t i = 0;
  for (;;) {
    while (i < n && is_blank(line[i])) ++i;
    if (i >= n) return true;
    // Tested only where a word starts, so a#b stays one word.
    if (syntax.hash_starts_comment && line[i] == '#') return true;
    TEXT_WORD word;
    word.column = i + 1;
    if (line[i] == '"') {
      word.quoted = true;
      ++i;
      for (;;) {
        // Points back at the opening quote, as the end of the line would not show where the word
        // began.
        if (i >= n) return refuse(problem, word.column - 1, "unterminated quoted word");
        const char c = line[i];
        if (c == '\t' && syntax.refuse_tab_in_quotes) return refuse(problem, i, "control character 0x09");
        // Before any other character, or at the end of the line, a backslash falls through and is
        // kept as text.
        if (c == '\\' && i + 1 < n && (line[i + 1] == '"' || line[i + 1] == '\\')) {
          word.text += line[i + 1];
          i += 2;
          continue;
        }
        ++i;
        if (c == '"') break;
        word.text += c;
      }
      if (i < n && !is_blank(line[i])) return refuse(problem, i, "expected a blank after the closing quote");
    } else {
      const size_t start = i;
      while (i < n && !is_blank(line[i])) {
        // Never the word's first character, which would have taken the quoted branch.
        if (line[i] == '"' && syntax.refuse_quote_in_word) {
          return refuse(problem, i, "a quote inside a word (quote the whole word instead)");
        }
        ++i;
      }
      word.text.assign(line.substr(start, i - start));
    }
    words->push_back(std::move(word));
  }
}

std::string quote_word(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  // Control characters are copied unchanged, and split_words refuses those other than tab.
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace platform
