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
// Usage
//   platform::HDB_GLOB g("top|*|q\\*");         // compile once
//   g.matches("top|core|q*");                   // true
//   platform::hdb_is_wildcard_text("a[1]");     // false: no unescaped * or ?

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class HDB_GLOB {
 public:
  HDB_GLOB() = default;
  explicit HDB_GLOB(std::string_view pattern);

  bool matches(std::string_view text) const;
  const std::string& pattern() const { return m_pattern; }
  // The characters every match starts with (the pattern up to its first `*` or `?`, unescaped).
  const std::string& literal_prefix() const { return m_prefix; }

 private:
  enum KIND : char { LITERAL, ANY_ONE, ANY_RUN };
  struct ITEM {
    KIND kind;
    char ch;
  };
  std::string m_pattern;
  std::string m_prefix;
  std::vector<ITEM> m_items;
};

// Whether the text holds an unescaped `*` or `?`, which makes it a pattern rather than a name.
bool hdb_is_wildcard_text(std::string_view text);
// The name a non-pattern text stands for: "\*", "\?" and "\\" become the character they escape.
std::string hdb_unescape_name(std::string_view text);

}  // namespace platform
