// Glob patterns of assignment targets and sources.
#include "platform/hierarchy/hdb_glob.h"

#include <bit>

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
  m_words = (m_items.size() + 1 + 63) / 64;
  m_star.assign(m_words, 0);
  m_any_one.assign(m_words, 0);
  m_literal.assign(m_words, 0);
  for (size_t i = 0; i < m_items.size(); ++i) {
    std::vector<uint64_t>& kind = m_items[i].kind == ANY_RUN ? m_star : m_items[i].kind == ANY_ONE ? m_any_one : m_literal;
    kind[i / 64] |= uint64_t{1} << (i % 64);
  }
}

void HDB_GLOB::close(uint64_t* state) const {
  // A star may match nothing: its place lends its bit to the next one. Runs of stars are one item,
  // so one step closes the state. High words first, so each reads its lower neighbour unchanged.
  for (size_t w = m_words; w-- > 0;) {
    const uint64_t carry = w == 0 ? 0 : (state[w - 1] & m_star[w - 1]) >> 63;
    state[w] |= ((state[w] & m_star[w]) << 1) | carry;
  }
}

void HDB_GLOB::start(uint64_t* state) const {
  for (size_t w = 0; w < m_words; ++w) state[w] = 0;
  state[0] = 1;
  close(state);
}

void HDB_GLOB::advance(uint64_t* state, std::string_view text) const {
  for (const char c : text) {
    // The places whose item takes c move one on; stars stay. High words first, as in close().
    uint64_t moved_below = 0;
    for (size_t w = m_words; w-- > 0;) {
      const auto taking = [&](size_t word) {
        uint64_t take = state[word] & m_any_one[word];
        for (uint64_t lit = state[word] & m_literal[word]; lit != 0; lit &= lit - 1) {
          const size_t i = word * 64 + static_cast<size_t>(std::countr_zero(lit));
          if (m_items[i].ch == c) take |= lit & -lit;
        }
        return take;
      };
      const uint64_t here = w + 1 == m_words ? taking(w) : moved_below;
      moved_below = w == 0 ? 0 : taking(w - 1);
      state[w] = (here << 1) | (moved_below >> 63) | (state[w] & m_star[w]);
    }
    close(state);
  }
}

bool HDB_GLOB::accepts(const uint64_t* state) const {
  const size_t end = m_items.size();
  return ((state[end / 64] >> (end % 64)) & 1) != 0;
}

bool HDB_GLOB::is_dead(const uint64_t* state) const {
  for (size_t w = 0; w < m_words; ++w) {
    if (state[w] != 0) return false;
  }
  return true;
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
