// The words of one line of the library's line-oriented files (the settings file and the project
// database's files): blanks separate words, double quotes make one word of text with blanks.
#pragma once

// Overview
//   split_words cuts a line (without its line end) into words. Blanks and tabs separate words. A
//   word that starts with a double quote runs to the next unescaped quote; inside it \" is a quote
//   and \\ a backslash, any other backslash is itself, and a blank must follow the closing quote.
//   Control characters other than tab are refused anywhere in the line, so every value a writer
//   accepts reads back unchanged. quote_word writes a word that split_words reads back as it was.
//       std::vector<platform::TEXT_WORD> words;
//       platform::TEXT_WORD_PROBLEM problem;
//       if (!platform::split_words(line, {}, &words, &problem)) report(problem.column, problem.what);
//   Formats differ in three points, chosen by WORD_SYNTAX: whether an unquoted word starting with
//   '#' ends the line as a comment, whether a quote inside an unquoted word is refused, and whether a
//   quoted word may hold a tab.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct TEXT_WORD {
  std::string text;
  size_t column = 0;  // 1-based byte column of the word's first character (its quote, when quoted)
  bool quoted = false;
};

struct WORD_SYNTAX {
  bool hash_starts_comment = false;  // an unquoted word starting with '#' and the rest of the line are dropped
  bool refuse_quote_in_word = false;  // "de\"v" unquoted is an error rather than one word
  bool refuse_tab_in_quotes = false;  // a tab separates words only; inside quotes it is a control character
};

struct TEXT_WORD_PROBLEM {
  size_t column = 0;  // 1-based
  std::string what;
};

// False with the first problem (a control character, an unterminated quote, text glued to a closing
// quote, a refused quote inside a word); *words then holds the words before it.
bool split_words(std::string_view line, const WORD_SYNTAX& syntax, std::vector<TEXT_WORD>* words,
                 TEXT_WORD_PROBLEM* problem);

// The text in double quotes with quotes and backslashes escaped.
std::string quote_word(std::string_view text);

// True when the text holds no control character (tab included).
bool is_clean_text(std::string_view text);

// The first control character of the text (tab included) by its code, for a message that says why a
// text is refused: "control character 0x01"; "" for a clean text.
std::string control_character_text(std::string_view text);

// The text with each control character (tab included) written as \xNN, for a message that names a
// text from a file: the message stays on its line and holds no NUL byte.
std::string control_characters_escaped(std::string_view text);

}  // namespace platform
