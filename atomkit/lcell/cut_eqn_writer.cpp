// Texts of the equation files: HTML escaping and file names made from design names.

#include <string>

#include "atomkit/include/cut_eqn_util.h"

std::string cut_eqn_html_escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string cut_eqn_safe_file_name(const std::string& design_name) {
  std::string out;
  out.reserve(design_name.size());
  bool only_dots = true;
  for (char c : design_name) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '.' || c == '-';
    out += keep ? c : '_';
    if (out.back() != '.') only_dots = false;
  }
  // "." and ".." name the folder itself or its parent.
  if (only_dots) {
    for (char& c : out) c = '_';
    if (out.empty()) out = "_";
  }
  return out;
}
