// Glob patterns of assignment targets and sources.
#include "platform/hierarchy/hdb_glob.h"

namespace platform {
namespace {
bool is_escapable(char c) {
  return c == '*' || c == '?' || c == '\\';
}
}  // namespace

HDB_GLOB::HDB_GLOB(std::string_view pattern) : m_pattern(pattern) {
  m_items.reserve(pattern.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\' && i + 1 < pattern.size() && is_escapable(pattern[i + 1])) {
      m_items.push_back({LITERAL, pattern[++i]});
    } else if (c == '*') {
      // A run of stars is one star.
      if (m_items.empty() || m_items.back().kind != ANY_RUN) m_items.push_back({ANY_RUN, 0});
    } else if (c == '?') {
      m_items.push_back({ANY_ONE, 0});
    } else {
      m_items.push_back({LITERAL, c});
    }
  }
  for (const ITEM& item : m_items) {
    if (item.kind != LITERAL) break;
    m_prefix += item.ch;
  }
}

bool HDB_GLOB::matches(std::string_view text) const {
  size_t p = 0, t = 0;
  // Where the last star stood, and the text position it has absorbed up to.
  size_t star = m_items.size(), star_text = 0;
  while (t < text.size()) {
    if (p < m_items.size()) {
      const ITEM& item = m_items[p];
      if (item.kind == ANY_RUN) {
        star = p++;
        star_text = t;
        continue;
      }
      if (item.kind == ANY_ONE || item.ch == text[t]) {
        ++p;
        ++t;
        continue;
      }
    }
    if (star == m_items.size()) return false;
    // Let the last star absorb one more character and retry the rest from there.
    p = star + 1;
    t = ++star_text;
  }
  while (p < m_items.size() && m_items[p].kind == ANY_RUN) ++p;
  return p == m_items.size();
}

bool hdb_is_wildcard_text(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && is_escapable(text[i + 1])) {
      ++i;
    } else if (text[i] == '*' || text[i] == '?') {
      return true;
    }
  }
  return false;
}

std::string hdb_unescape_name(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && is_escapable(text[i + 1])) ++i;
    out += text[i];
  }
  return out;
}

}  // namespace platform
