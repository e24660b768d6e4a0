// Wildcard patterns of assignment targets and sources: plain globs, matched directly, never turned
// into a regular expression.
#pragma once

// Overview
//   `*` matches any run of characters (also "|", so "*reg" reaches into every level) and `?` any one
//   character. A backslash before `*`, `?` or another backslash makes that character literal; any
//   other backslash is itself literal. Everything else, brackets included, is literal: bus indices
//   such as "data[3]" are common in names, so brackets are never a character class.
//   Matching is the two-pointer glob walk: at most (pattern length x text length) steps, with no
//   backtracking beyond the last star.
//
//   A walk of the name tree matches every path it makes, and a path is its parent's and one level
//   more: matching each whole would cost the square of the depth. A state instead holds the places
//   the pattern may stand at after the text so far (one bit per place, state_words() words), and
//   advance() moves it over the next piece, so each level's text is looked at once. A state with no
//   place left (is_dead) matches no longer text: the walk leaves that subtree.
//
// Usage
//   platform::HDB_GLOB g("top|*|q\\*");         // compile once
//   g.matches("top|core|q*");                   // true
//   platform::hdb_is_wildcard_text("a[1]");     // false: no unescaped * or ?
//   std::vector<uint64_t> st(g.state_words());
//   g.start(st.data());
//   g.advance(st.data(), "top");                 // then "|", "core", ...
//   g.accepts(st.data());                        // as g.matches() of the text so far

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class HDB_GLOB {
 public:
  HDB_GLOB() = default;
  explicit HDB_GLOB(std::string_view pattern);

  bool matches(std::string_view text) const;
  // The state before any text; the state after it and `text`; whether the text so far matches;
  // whether no longer text can.
  size_t state_words() const { return m_words; }
  void start(uint64_t* state) const;
  void advance(uint64_t* state, std::string_view text) const;
  bool accepts(const uint64_t* state) const;
  bool is_dead(const uint64_t* state) const;
  const std::string& pattern() const { return m_pattern; }
  // The characters every match starts with (the pattern up to its first `*` or `?`, unescaped).
  const std::string& literal_prefix() const { return m_prefix; }

 private:
  enum KIND : char { LITERAL, ANY_ONE, ANY_RUN };
  struct ITEM {
    KIND kind;
    char ch;
  };
  // Place i of a state: the first i items matched. Per word of a state, the places whose item is a
  // star (they keep their bit on any character, and lend it to the place after), `?` or a literal.
  void close(uint64_t* state) const;
  std::string m_pattern;
  std::string m_prefix;
  std::vector<ITEM> m_items;
  size_t m_words = 1;
  std::vector<uint64_t> m_star, m_any_one, m_literal;
};

// Whether the text holds an unescaped `*` or `?`, which makes it a pattern rather than a name.
bool hdb_is_wildcard_text(std::string_view text);
// The name a non-pattern text stands for: "\*", "\?" and "\\" become the character they escape.
std::string hdb_unescape_name(std::string_view text);

}  // namespace platform
