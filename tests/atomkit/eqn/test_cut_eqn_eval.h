// The truth-table oracle of the equation tests: a reader of printed expressions.
#pragma once

#include <cctype>
#include <map>
#include <stdexcept>
#include <string>

namespace cut_lc_test {

// Evaluates a printed expression: names, VCC, GND, GLOBAL(name), "!", "&", "$", "#" and parentheses.
// A parenthesis level that mixes two binary operator kinds is refused, so the expression reads the
// same whatever precedence a reader gives the operators.
class EXPR_EVAL {
 public:
  // Keeps a reference to `values`, so the map must outlive the object; `m_pos` is never rewound,
  // so an object reads its text once.
  EXPR_EVAL(std::string text, const std::map<std::string, bool>& values)
      : m_text(std::move(text)), m_values(values) {}

  bool run() {
    const bool value = level();
    skip_space();
    if (m_pos != m_text.size()) fail("trailing text");
    return value;
  }

 private:
  [[noreturn]] void fail(const std::string& why) {
    throw std::runtime_error(why + " at " + std::to_string(m_pos) + " in \"" + m_text + "\"");
  }
  void skip_space() {
    while (m_pos < m_text.size() && m_text[m_pos] == ' ') ++m_pos;
  }
  // Folds operands left to right and stops at the first character that is no binary operator,
  // leaving a ")" for the caller to consume. With a and b true, "!a # b" goes from false to true.
  bool level() {
    bool value = unary();
    char kind = 0;
    for (;;) {
      skip_space();
      if (m_pos >= m_text.size()) return value;
      const char op = m_text[m_pos];
      if (op != '&' && op != '#' && op != '$') return value;
      if (kind != 0 && kind != op) fail("mixed operators");
      kind = op;
      ++m_pos;
      // Read before combining, so that && and || cannot skip parsing the right operand and leave
      // `m_pos` behind.
      const bool rhs = unary();
      value = op == '&' ? (value && rhs) : op == '#' ? (value || rhs) : (value != rhs);
    }
  }
  // "!" takes just the next operand: "!a & b" is (!a) & b, and "!!a" recurses twice.
  bool unary() {
    skip_space();
    if (m_pos >= m_text.size()) fail("missing operand");
    if (m_text[m_pos] == '!') {
      ++m_pos;
      return !unary();
    }
    if (m_text[m_pos] == '(') {
      ++m_pos;
      const bool value = level();
      skip_space();
      if (m_pos >= m_text.size() || m_text[m_pos] != ')') fail("missing )");
      ++m_pos;
      return value;
    }
    std::string name;
    while (m_pos < m_text.size() &&
           (std::isalnum(static_cast<unsigned char>(m_text[m_pos])) || m_text[m_pos] == '_')) {
      name += m_text[m_pos++];
    }
    if (name.empty()) fail("missing name");
    // Constants are matched before the map, so an entry a caller stores under "VCC" or "GND" has
    // no effect.
    if (name == "VCC") return true;
    if (name == "GND") return false;
    if (name == "GLOBAL") {
      if (m_pos >= m_text.size() || m_text[m_pos] != '(') fail("GLOBAL without (");
      ++m_pos;
      // The argument is one operand, not a level: "GLOBAL(a & b)" throws, as does a space before
      // the ")".
      const bool value = unary();
      if (m_pos >= m_text.size() || m_text[m_pos] != ')') fail("GLOBAL without )");
      ++m_pos;
      return value;
    }
    auto it = m_values.find(name);
    // A name without a value throws instead of reading as false, which could match the mask by
    // chance.
    if (it == m_values.end()) fail("unknown name " + name);
    return it->second;
  }

  std::string m_text;
  const std::map<std::string, bool>& m_values;
  std::size_t m_pos = 0;
};

inline bool eval_expression(const std::string& text, const std::map<std::string, bool>& values) {
  return EXPR_EVAL(text, values).run();
}

}  // namespace cut_lc_test
