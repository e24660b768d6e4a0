// Names of atoms and output terms as the netlist hands them out: the stored pieces of a name and the
// text value that get_name() returns.
#pragma once

// Overview
//   An id space keeps a name as two pieces: a head kept once for every name that shares it, and
//   the name's own leaf. A hierarchical name "a|b|leaf" is split at its last "|": the prefix "a|b",
//   then "|", then the leaf "leaf" (the rule of the instance-name tree, which makes the prefix's
//   levels and then the leaf below them). A name without "|" that a synthesis tool made for a
//   flattened design ("$flat\st10.$lut$29404$auto$netparse.cc:525:read_net$30173") shares a long
//   stem with thousands of others; it is split before its last part ("30173"), the stem taking the
//   place of the prefix, followed directly by the leaf, with no "|" between. A short name is a leaf
//   alone. The split is only how the text is kept: every name reads back byte for byte.
//
//   CDB_NAME_PIECES are views of both pieces, valid for as long as the id space lives (renaming
//   keeps the old texts), and cost nothing to get: write or compare a name through them where many
//   names pass by. CDB_NAME_TEXT is the whole text as a value: a view of the stored leaf for a name
//   stored as a leaf alone, else its own composed copy. Keep the value (not a string_view or a
//   const char* of it) for as long as its text is used: a view of a temporary dangles once the
//   statement ends. Conversions to views of a temporary do not compile, so such a view cannot be
//   taken by mistake; keep the value in a variable, or take a std::string.

#include <compare>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

// The text is prefix, then "|" when has_prefix, then leaf.
struct CDB_NAME_PIECES {
  std::string_view prefix{"", 0};  // the shared head: the text before the last "|", or a stem
  std::string_view leaf{"", 0};    // NUL-terminated
  bool has_prefix = false;         // a "|" joins prefix and leaf (the prefix of "|leaf" is empty)

  size_t size() const { return prefix.size() + (has_prefix ? 1 : 0) + leaf.size(); }
  bool empty() const { return size() == 0; }
  // The whole text is `leaf`, in one piece.
  bool whole() const { return prefix.empty() && !has_prefix; }
  // The text after the last "|" (the whole name when it has none), as pieces.
  CDB_NAME_PIECES last_part() const { return has_prefix ? CDB_NAME_PIECES{{"", 0}, leaf, false} : *this; }
  void append_to(std::string& out) const {
    out.append(prefix);
    if (has_prefix) out.push_back('|');
    out.append(leaf);
  }
  bool equals(std::string_view text) const {
    if (text.size() != size() || !text.starts_with(prefix)) return false;
    if (has_prefix && text[prefix.size()] != '|') return false;
    return text.substr(prefix.size() + (has_prefix ? 1 : 0)) == leaf;
  }
};

class CDB_NAME_TEXT {
 public:
  CDB_NAME_TEXT() = default;
  // A literal, so that `atom ? atom->get_name() : "none"` reads as it did with strings.
  CDB_NAME_TEXT(const char* literal) : m_view(literal) {}
  // A stored name: a leaf alone is viewed in place (the store keeps a NUL after it), a name with a
  // head is composed.
  explicit CDB_NAME_TEXT(const CDB_NAME_PIECES& pieces) : m_view(pieces.leaf), m_owned(!pieces.whole()) {
    if (m_owned) {
      m_text.reserve(pieces.size());
      pieces.append_to(m_text);
      m_view = {};
    }
  }

  std::string_view view() const& { return m_owned ? std::string_view(m_text) : m_view; }
  std::string_view view() const&& = delete;
  operator std::string_view() const& { return view(); }
  operator std::string_view() const&& = delete;
  const char* c_str() const& { return m_owned ? m_text.c_str() : m_view.data(); }
  const char* c_str() const&& = delete;
  const char* data() const& { return c_str(); }
  const char* data() const&& = delete;

  std::string str() const { return std::string(view()); }
  operator std::string() const { return str(); }
  size_t size() const { return view().size(); }
  size_t length() const { return size(); }
  bool empty() const { return view().empty(); }
  char operator[](size_t i) const { return view()[i]; }
  char front() const { return view().front(); }
  char back() const { return view().back(); }
  size_t find(std::string_view s, size_t pos = 0) const { return view().find(s, pos); }
  size_t find(char c, size_t pos = 0) const { return view().find(c, pos); }
  size_t rfind(std::string_view s, size_t pos = std::string_view::npos) const { return view().rfind(s, pos); }
  size_t rfind(char c, size_t pos = std::string_view::npos) const { return view().rfind(c, pos); }
  bool starts_with(std::string_view s) const { return view().starts_with(s); }
  bool ends_with(std::string_view s) const { return view().ends_with(s); }
  // Parts come as strings: a view into a temporary name would dangle.
  std::string substr(size_t pos, size_t count = std::string_view::npos) const {
    return std::string(view().substr(pos, count));
  }

  friend bool operator==(const CDB_NAME_TEXT& a, const CDB_NAME_TEXT& b) { return a.view() == b.view(); }
  friend bool operator==(const CDB_NAME_TEXT& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const CDB_NAME_TEXT& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const CDB_NAME_TEXT& a, const char* b) { return a.view() == b; }
  friend std::strong_ordering operator<=>(const CDB_NAME_TEXT& a, const CDB_NAME_TEXT& b) {
    return a.view() <=> b.view();
  }
  friend std::strong_ordering operator<=>(const CDB_NAME_TEXT& a, std::string_view b) { return a.view() <=> b; }

  friend std::string operator+(const CDB_NAME_TEXT& a, std::string_view b) {
    std::string out;
    out.reserve(a.size() + b.size());
    out.append(a.view()).append(b);
    return out;
  }
  friend std::string operator+(const CDB_NAME_TEXT& a, const std::string& b) { return a + std::string_view(b); }
  friend std::string operator+(const CDB_NAME_TEXT& a, const char* b) { return a + std::string_view(b); }
  friend std::string operator+(const CDB_NAME_TEXT& a, char b) { return a + std::string_view(&b, 1); }
  friend std::string operator+(const CDB_NAME_TEXT& a, const CDB_NAME_TEXT& b) { return a + b.view(); }
  friend std::string operator+(std::string a, const CDB_NAME_TEXT& b) { return a.append(b.view()); }
  friend std::string operator+(const char* a, const CDB_NAME_TEXT& b) { return std::string(a).append(b.view()); }
  friend std::string operator+(char a, const CDB_NAME_TEXT& b) { return std::string(1, a).append(b.view()); }
  friend std::ostream& operator<<(std::ostream& os, const CDB_NAME_TEXT& name) { return os << name.view(); }

 private:
  std::string m_text;       // the composed text of a name with a head
  std::string_view m_view{"", 0};  // otherwise: the kept text, NUL-terminated
  bool m_owned = false;
};
