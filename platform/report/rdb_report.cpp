// The report tree, its tables, and the text form of the report file (docs/formats.md).
#include "platform/report/rdb_report.h"

#include <algorithm>
#include <optional>

#include "platform/base/file_error.h"
#include "platform/messages/msg_internal_error.h"

namespace {

#define RDB_ASSERT_TEXT(cond, text)                                         \
  do {                                                                      \
    if (!(cond)) MSG_INTERNAL_ERROR::report(text, "RDB", "rdb_report", __LINE__); \
  } while (0)

const char k_folder_prefix[] = "Folder:";

// Cell texts keep their bytes; the characters the form uses are escaped, and so are spaces at the
// ends of a text (the padding would swallow them).
std::string escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '\\': out += "\\\\"; break;
      case ';': out += "\\;"; break;
      case '|': out += "\\|"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case ' ':
        out += (i == 0 || i + 1 == text.size()) ? "\\s" : " ";
        break;
      default: out += c;
    }
  }
  return out;
}

std::string border(const std::vector<size_t>& widths) {
  std::string line = "+";
  for (size_t w : widths) line += std::string(w + 2, '-') + "+";
  return line;
}

std::string cells_line(const std::vector<std::string>& cells, const std::vector<size_t>& widths) {
  std::string line = ";";
  for (size_t i = 0; i < cells.size(); ++i) {
    line += " " + cells[i] + std::string(widths[i] - cells[i].size(), ' ') + " ;";
  }
  return line;
}

std::vector<std::string> escaped_cells(const RDB_ROW& row) {
  std::vector<std::string> out;
  out.reserve(row.size());
  for (const auto& cell : row) out.push_back(escape(cell->get_text()));
  return out;
}

void render_table(const RDB_TABLE_OBJECT& table, std::string& out) {
  std::vector<std::vector<std::string>> lines;
  lines.push_back(escaped_cells(table.get_header()));
  for (const RDB_ROW& row : table.get_rows()) lines.push_back(escaped_cells(row));
  std::vector<size_t> widths(table.get_column_count(), 0);
  for (const auto& cells : lines) {
    for (size_t i = 0; i < cells.size(); ++i) widths[i] = std::max(widths[i], cells[i].size());
  }
  const std::string title = escape(table.get_name());
  size_t inner = 0;
  for (size_t w : widths) inner += w;
  inner += 3 * (widths.size() - 1);
  if (title.size() > inner) {
    widths.back() += title.size() - inner;
    inner = title.size();
  }
  out += border({inner}) + "\n";
  out += cells_line({title}, {inner}) + "\n";
  out += border(widths) + "\n";
  out += cells_line(lines[0], widths) + "\n";
  out += border(widths) + "\n";
  for (size_t i = 1; i < lines.size(); ++i) out += cells_line(lines[i], widths) + "\n";
  if (lines.size() > 1) out += border(widths) + "\n";
  out += "\n";
}

std::string folder_line(const std::vector<std::string>& path) {
  std::string line = k_folder_prefix;
  for (size_t i = 0; i < path.size(); ++i) line += (i == 0 ? " " : " | ") + escape(path[i]);
  return line;
}

// Depth first; a folder line goes before a table whose folder differs from the last one shown.
void render_folder(const RDB_FOLDER_OBJECT& folder, std::optional<std::vector<std::string>>& shown, std::string& out) {
  const std::vector<std::string> path = folder.get_path();
  for (const auto& child : folder.get_children()) {
    if (child->get_kind() == RDB_OBJECT_KIND::TABLE) {
      if (!shown || *shown != path) {
        out += folder_line(path) + "\n\n";
        shown = path;
      }
      render_table(static_cast<const RDB_TABLE_OBJECT&>(*child), out);
    } else {
      render_folder(static_cast<const RDB_FOLDER_OBJECT&>(*child), shown, out);
    }
  }
}

}  // namespace

void RDB_TABLE_OBJECT::set_header(const std::vector<std::string>& titles) {
  RDB_ASSERT_TEXT(titles.size() == m_columns, "Error: Column count of the inserted row is different from the table defined value.");
  m_header = rdb_create_row(titles);
}

void RDB_TABLE_OBJECT::add_row(RDB_ROW row) {
  RDB_ASSERT_TEXT(is_writable(), "is_writable()");
  RDB_ASSERT_TEXT(row.size() == m_columns,
                  "Error: Column count of the inserted row is different from the table defined value.");
  for (const auto& cell : row) RDB_ASSERT_TEXT(cell != nullptr, "element != NULL");
  m_rows.push_back(std::move(row));
}

RDB_FOLDER_OBJECT* RDB_FOLDER_OBJECT::create_folder(const std::string& name) {
  auto folder = std::make_unique<RDB_FOLDER_OBJECT>(name);
  folder->m_parent = this;
  RDB_FOLDER_OBJECT* raw = folder.get();
  m_children.push_back(std::move(folder));
  return raw;
}

RDB_TABLE_OBJECT* RDB_FOLDER_OBJECT::add_table(RDB_TABLE_OBJECT* table) {
  RDB_ASSERT_TEXT(table != nullptr, "table != NULL");
  RDB_ASSERT_TEXT(table->m_parent == nullptr, "table->get_parent() == NULL");
  table->m_parent = this;
  m_children.emplace_back(table);
  return table;
}

RDB_TABLE_OBJECT* RDB_FOLDER_OBJECT::find_table(std::string_view name) const {
  for (const auto& child : m_children) {
    if (child->get_kind() == RDB_OBJECT_KIND::TABLE && child->get_name() == name) {
      return static_cast<RDB_TABLE_OBJECT*>(child.get());
    }
  }
  return nullptr;
}

RDB_FOLDER_OBJECT* RDB_FOLDER_OBJECT::find_folder(std::string_view name) const {
  for (const auto& child : m_children) {
    if (child->get_kind() == RDB_OBJECT_KIND::FOLDER && child->get_name() == name) {
      return static_cast<RDB_FOLDER_OBJECT*>(child.get());
    }
  }
  return nullptr;
}

std::vector<std::string> RDB_FOLDER_OBJECT::get_path() const {
  std::vector<std::string> path;
  for (const RDB_FOLDER_OBJECT* f = this; f->get_parent() != nullptr; f = f->get_parent()) path.push_back(f->get_name());
  std::reverse(path.begin(), path.end());
  return path;
}

void RDB_REPORT::set_current_folder(RDB_FOLDER_OBJECT* folder) {
  const RDB_FOLDER_OBJECT* top = folder;
  while (top != nullptr && top->get_parent() != nullptr) top = top->get_parent();
  RDB_ASSERT_TEXT(top == &m_root, "folder of this report");
  m_current = folder;
}

std::string RDB_REPORT::render_text() const {
  std::string out;
  std::optional<std::vector<std::string>> shown;
  render_folder(m_root, shown, out);
  return out;
}

RDB_TABLE_OBJECT* rdb_create_table(const std::string& name, size_t columns) {
  RDB_ASSERT_TEXT(columns > 0, "columns > 0");
  return new RDB_TABLE_OBJECT(name, columns);
}

RDB_ROW rdb_create_row(const std::vector<std::string>& texts) {
  RDB_ROW row;
  row.reserve(texts.size());
  for (const std::string& text : texts) row.push_back(std::make_unique<RDB_TABLE_STRING_ELEMENT>(text));
  return row;
}

std::unique_ptr<RDB_TABLE_ELEMENT> rdb_create_table_element_from_iname(HDB_INSTANCE_NAME* iname, const std::string& text) {
  return std::make_unique<RDB_TABLE_LOCATION_ELEMENT>(iname, text);
}

// ---- reading the text form ------------------------------------------------------------------------

namespace {

struct READER {
  std::string_view text;
  const std::string& file;
  std::string* error;
  size_t pos = 0;
  uint64_t line_no = 0;
  std::string_view line;

  bool next_line() {
    if (pos >= text.size()) return false;
    const size_t end = text.find('\n', pos);
    line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
    ++line_no;
    return true;
  }
  bool fail(uint64_t column, const std::string& what) {
    *error = platform::file_error_text(file, line_no, column, what);
    return false;
  }
  bool fail_at_end(const std::string& what) {
    ++line_no;
    return fail(0, what);
  }

  // The texts between unescaped separators, unescaped; `column` is where `s` starts in the line.
  // separator < 0: none (the whole text is one part).
  bool split(std::string_view s, int separator, uint64_t column, std::vector<std::string>* parts) {
    std::string current;
    for (size_t i = 0; i < s.size(); ++i) {
      const char c = s[i];
      if (c == '\\') {
        if (i + 1 == s.size()) return fail(column + i, "an escape at the end of the line");
        switch (s[++i]) {
          case '\\': current += '\\'; break;
          case ';': current += ';'; break;
          case '|': current += '|'; break;
          case 'n': current += '\n'; break;
          case 'r': current += '\r'; break;
          case 's': current += ' '; break;
          default: return fail(column + i - 1, "unknown escape '\\" + std::string(1, s[i]) + "'");
        }
      } else if (separator >= 0 && c == separator) {
        parts->push_back(std::move(current));
        current.clear();
      } else {
        current += c;
      }
    }
    parts->push_back(std::move(current));
    return true;
  }

  static bool is_border(std::string_view s) {
    return s.size() >= 2 && s.front() == '+' && s.back() == '+' && s.find_first_not_of("+-") == std::string_view::npos;
  }

  bool expect_border(const char* where) {
    if (!next_line()) return fail_at_end(std::string("the table ends before ") + where);
    if (!is_border(line)) return fail(1, std::string("expected a border line ") + where);
    return true;
  }

  // "; a ; b ;": the cells, each "<space>text<padding><space>".
  bool cells(std::vector<std::string>* out) {
    if (line.size() < 3 || line.front() != ';' || line.back() != ';') return fail(1, "expected a row of cells \"; ... ;\"");
    std::vector<std::string> raw;
    // Separators inside cells are escaped, so the raw ';' split is exact; unescaping happens per cell.
    size_t start = 1;
    while (start < line.size()) {
      size_t end = start;
      while (end < line.size() && line[end] != ';') end += (line[end] == '\\' && end + 1 < line.size()) ? 2 : 1;
      if (end >= line.size()) break;
      std::string_view cell = line.substr(start, end - start);
      if (cell.size() < 2 || cell.front() != ' ' || cell.back() != ' ') {
        return fail(start + 1, "a cell must be set off by a space on each side");
      }
      cell = cell.substr(1);
      const size_t last = cell.find_last_not_of(' ');
      cell = last == std::string_view::npos ? std::string_view() : cell.substr(0, last + 1);
      std::vector<std::string> one;
      if (!split(cell, -1, start + 2, &one)) return false;
      out->push_back(std::move(one[0]));
      start = end + 1;
    }
    if (start != line.size()) return fail(line.size(), "the row must end with an unescaped ';'");
    return true;
  }
};

}  // namespace

bool platform::rdb_read_report_text(std::string_view text, const std::string& file, std::vector<RDB_TEXT_TABLE>* tables,
                                    std::string* error) {
  READER r{text, file, error, 0, 0, {}};
  std::vector<std::string> folder;
  const size_t prefix = sizeof(k_folder_prefix) - 1;
  while (r.next_line()) {
    if (r.line.empty()) continue;
    if (r.line.substr(0, prefix) == k_folder_prefix) {
      std::string_view rest = r.line.substr(prefix);
      folder.clear();
      if (rest.empty()) continue;
      if (rest.front() != ' ') return r.fail(prefix + 1, "a space must follow \"Folder:\"");
      std::vector<std::string> parts;
      if (!r.split(rest.substr(1), '|', prefix + 2, &parts)) return false;
      for (size_t i = 0; i < parts.size(); ++i) {
        std::string& p = parts[i];
        // " | " separates names: a name keeps no space next to a separator (ends are escaped).
        if (i + 1 < parts.size()) {
          if (p.empty() || p.back() != ' ') return r.fail(1, "folder names are separated by \" | \"");
          p.pop_back();
        }
        if (i > 0) {
          if (p.empty() || p.front() != ' ') return r.fail(1, "folder names are separated by \" | \"");
          p.erase(0, 1);
        }
      }
      folder = std::move(parts);
      continue;
    }
    if (!READER::is_border(r.line)) return r.fail(1, "expected a folder line or a table");
    RDB_TEXT_TABLE table;
    table.folder = folder;
    if (!r.next_line()) return r.fail_at_end("the table ends before its title");
    std::vector<std::string> title;
    if (!r.cells(&title)) return false;
    if (title.size() != 1) return r.fail(1, "the title line holds one cell");
    table.name = std::move(title[0]);
    if (!r.expect_border("after the title")) return false;
    if (!r.next_line()) return r.fail_at_end("the table ends before its header");
    if (!r.cells(&table.header)) return false;
    if (!r.expect_border("after the header")) return false;
    // Rows until the closing border; a table without rows has none and ends at a blank line.
    for (;;) {
      if (r.pos >= text.size() || text[r.pos] == '\n') {
        if (!table.rows.empty()) return r.fail_at_end("the table ends without its closing border");
        break;
      }
      r.next_line();
      if (READER::is_border(r.line)) {
        if (table.rows.empty()) return r.fail(1, "a table without rows has no closing border");
        break;
      }
      std::vector<std::string> row;
      if (!r.cells(&row)) return false;
      if (row.size() != table.header.size()) {
        return r.fail(1, "the row has " + std::to_string(row.size()) + " cells, the table " +
                             std::to_string(table.header.size()) + " columns");
      }
      table.rows.push_back(std::move(row));
    }
    tables->push_back(std::move(table));
  }
  return true;
}
