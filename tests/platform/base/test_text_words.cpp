// Tests of the words of the line formats and of the one error text of every reader.
#include "platform/base/text_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/file_error.h"

namespace {

using platform::WORD_SYNTAX;

// Checks how one line of text is cut into words, how a quoted word survives being cut again, how
// control characters are found and escaped, and how an error's place is written. The split cases
// come from a table; a line that splits is flattened by joined into one string, so text, column
// and quoted flag are compared at once, while a refused line is compared by the problem's column
// and text. Columns count from 1.
std::string joined(const std::vector<platform::TEXT_WORD>& words) {
  std::string out;
  for (const platform::TEXT_WORD& w : words) {
    out += "[" + w.text + "@" + std::to_string(w.column) + (w.quoted ? "q" : "") + "]";
  }
  return out;
}

TEST(TextWords, SplitsQuotesAndRefuses) {
  constexpr WORD_SYNTAX k_plain{};
  // With both flags set, an unquoted # ends the words of a line and a quote inside a word is
  // refused. The plain syntax keeps both as ordinary characters of the word.
  constexpr WORD_SYNTAX k_settings{true, true};
  struct CASE {
    const char* line;
    WORD_SYNTAX syntax;
    const char* words;    // when the line splits
    size_t column;        // of the problem otherwise
    const char* problem;
  };
  // A column counts bytes and a tab is one byte: in "  a\tbc  " the words start at 3 and 5. A
  // quoted word is placed at its opening quote, and so is an unterminated one. Inside quotes a
  // backslash is dropped only before a quote or another backslash; before n it stays. A control
  // character is refused even inside a comment.
  const CASE cases[] = {
      {"", k_plain, "", 0, nullptr},
      {"  a\tbc  ", k_plain, "[a@3][bc@5]", 0, nullptr},
      {"k \"a b\" \"\"", k_plain, "[k@1][a b@3q][@9q]", 0, nullptr},
      {"\"q\\\"x\\\\y\\n\"", k_plain, "[q\"x\\y\\n@1q]", 0, nullptr},
      {"a #b c", k_plain, "[a@1][#b@3][c@6]", 0, nullptr},
      {"a #b c", k_settings, "[a@1]", 0, nullptr},
      {"a \"#b\" c", k_settings, "[a@1][#b@3q][c@8]", 0, nullptr},
      {"de\"v", k_plain, "[de\"v@1]", 0, nullptr},
      {"de\"v", k_settings, nullptr, 3, "a quote inside a word (quote the whole word instead)"},
      {"a \"b", k_plain, nullptr, 3, "unterminated quoted word"},
      {"a \"b\\\"", k_plain, nullptr, 3, "unterminated quoted word"},
      {"\"a\"b", k_plain, nullptr, 4, "expected a blank after the closing quote"},
      {"a\x01 \"b", k_plain, nullptr, 2, "control character 0x01"},
      {"\x1f a", k_plain, nullptr, 1, "control character 0x1F"},
      {"\"a\x7f\"", k_settings, nullptr, 3, "control character 0x7F"},
      {"a # \x02", k_settings, nullptr, 5, "control character 0x02"},
      {"\"a\tb\"", k_settings, "[a\tb@1q]", 0, nullptr},
      {"\"a\tb\"", WORD_SYNTAX{false, false, true}, nullptr, 3, "control character 0x09"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<platform::TEXT_WORD> words;
    platform::TEXT_WORD_PROBLEM problem;
    const bool ok = platform::split_words(c.line, c.syntax, &words, &problem);
    // This has to stop the test on a mismatch, because c.words is null in the rows that expect a
    // refusal and must not reach the comparison below.
    ASSERT_EQ(ok, c.problem == nullptr) << problem.what;
    if (ok) {
      EXPECT_EQ(joined(words), c.words);
    } else {
      EXPECT_EQ(problem.column, c.column);
      EXPECT_EQ(problem.what, c.problem);
    }
  }
}

// What quote_word writes, split_words reads back as one quoted word.
TEST(TextWords, QuotedWordsReadBack) {
  // The empty text must come back as one quoted word, not as no word, and the text starting with #
  // must not be taken for a comment under the stricter syntax used here.
  for (const char* text : {"", "plain", "a b", "\"", "\\", "x\\\"y", "# not a comment", "-to"}) {
    std::vector<platform::TEXT_WORD> words;
    platform::TEXT_WORD_PROBLEM problem;
    ASSERT_TRUE(platform::split_words(platform::quote_word(text), WORD_SYNTAX{true, true}, &words, &problem))
        << text;
    ASSERT_EQ(words.size(), 1u) << text;
    EXPECT_EQ(words[0].text, text);
    EXPECT_TRUE(words[0].quoted);
  }
}

// A text from a file as a message shows it: every control character (tab and line end included) as
// \xNN, the bytes beside them as they are.
TEST(TextWords, ControlCharactersAreFoundAndShownEscaped) {
  const struct {
    // A std::string and not a C string, since one row holds a zero byte in the middle and passes
    // its length of 3.
    std::string text;
    bool clean;
    // Hex digits are lower case in the escaped text and upper case in the message, so byte 0x1f
    // gives \x1f here and 0x1F in first.
    const char* shown;
    const char* first;  // the first control character, as a message names it
  } cases[] = {
      {"", true, "", ""},
      {"plain | text ~", true, "plain | text ~", ""},
      {std::string("a\0b", 3), false, "a\\x00b", "control character 0x00"},
      {"\x01", false, "\\x01", "control character 0x01"},
      {"\x1f", false, "\\x1f", "control character 0x1F"},
      {"\x20", true, " ", ""},
      {"\t\n", false, "\\x09\\x0a", "control character 0x09"},
      {"ok\n\t", false, "ok\\x0a\\x09", "control character 0x0A"},
      {"\x7e", true, "~", ""},
      {"\x7f", false, "\\x7f", "control character 0x7F"},
      {" \x80\xc3\xa9", true, " \x80\xc3\xa9", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(platform::is_clean_text(c.text), c.clean);
    EXPECT_EQ(platform::control_characters_escaped(c.text), c.shown);
    EXPECT_EQ(platform::control_character_text(c.text), c.first);
  }
}

TEST(FileError, TextAndPlaces) {
  // A column of 0 is left out of the text, and a line of 0 leaves out the column too, even when
  // one is set. The extra parentheses keep the commas inside the braces from splitting the macro's
  // arguments.
  EXPECT_EQ((platform::FILE_ERROR{"a.ksf", 3, 7, "bad"}).text(), "a.ksf:3:7: bad");
  EXPECT_EQ((platform::FILE_ERROR{"a.ksf", 3, 0, "bad"}).text(), "a.ksf:3: bad");
  EXPECT_EQ((platform::FILE_ERROR{"a.ksf", 0, 9, "empty file"}).text(), "a.ksf: empty file");
  struct CASE {
    const char* text;
    uint64_t offset;
    uint64_t line;
    uint64_t column;
  };
  const CASE cases[] = {
      {"", 0, 1, 1},     {"ab\ncd", 1, 1, 2}, {"ab\ncd", 2, 1, 3},
      {"ab\ncd", 3, 2, 1}, {"ab\ncd", 99, 2, 3}, {"\n\n", 2, 3, 1},
  };
  for (const CASE& c : cases) {
    const platform::TEXT_PLACE at = platform::text_place_of(c.text, c.offset);
    EXPECT_EQ(at.line, c.line) << c.text << " @" << c.offset;
    EXPECT_EQ(at.column, c.column) << c.text << " @" << c.offset;
  }
}

}  // namespace
