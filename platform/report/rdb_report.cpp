// The report tree, its tables, and the text form of the report file (docs/formats.md).
#include "platform/report/rdb_report.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/base/file_error.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/base/text_words.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_location.h"

namespace {

// Builds a tree of folders that hold tables and summaries, renders it as boxed text and as JSON,
// writes both to disk and parses the text form back. Objects enter the tree through create_folder
// and add_object, which set the parent pointer and make the folder their owner. Rendering walks
// the tree depth first and does not change it. The reader undoes the escapes that escape() writes
// and expects the borders that render_table draws, so a change on one side needs its match on the
// other. Broken preconditions are reported as internal errors through the macro below.
#define RDB_ASSERT_TEXT(cond, text)                                               \
  do {                                                                            \
    if (!(cond)) MSG_INTERNAL_ERROR::report(text, "RDB", "rdb_report", __LINE__); \
  } while (0)

// Has no trailing space, unlike the footer prefix, because the line of an empty path is the prefix
// alone. Both are arrays so that sizeof less 1 gives their length to the reader.
const char k_folder_prefix[] = "Folder:";
const char k_footer_prefix[] = "Footer: ";

// Cell texts keep their bytes; the characters the form uses are escaped, and so are spaces at the
// ends of a text (the padding would swallow them) and the other control characters (a NUL byte of a
// name never reaches the file).
std::string escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      // A bare ';' ends a cell and a bare '|' separates folder names, so both must be escaped for
      // the reader to split lines exactly.
      case ';':
        out += "\\;";
        break;
      case '|':
        out += "\\|";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case ' ':
        // " a b " becomes "\sa b\s": inner spaces stay readable and the outer ones survive the
        // trimming in READER::cells.
        out += (i == 0 || i + 1 == text.size()) ? "\\s" : " ";
        break;
      default:
        // Passed on one byte at a time. The reader's matching case is \x with two lower-case
        // hexadecimal digits.
        out += platform::control_characters_escaped(std::string_view(&c, 1));
    }
  }
  return out;
}

// Columns are as wide as their widest text in characters: a UTF-8 sequence counts once, any other
// byte once.
size_t display_width(std::string_view text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // A continuation byte is skipped only after another byte of 0x80 or more: C3 A9 counts as 1,
    // while a stray A9 after the letter a counts by itself and gives 2.
    const bool continuation = (c & 0xC0) == 0x80 && i > 0 && static_cast<unsigned char>(text[i - 1]) >= 0x80;
    if (!continuation) ++n;
  }
  return n;
}

std::string border(const std::vector<size_t>& widths, char fill = '-') {
  std::string line = "+";
  // The 2 covers the spaces around a cell: widths 3 and 1 give +-----+---+.
  for (size_t w : widths) line += std::string(w + 2, fill) + "+";
  return line;
}

// Needs a width for each cell that is at least the cell's display width; a smaller one would wrap
// the unsigned subtraction into a huge padding.
std::string cells_line(const std::vector<std::string>& cells, const std::vector<size_t>& widths) {
  std::string line = ";";
  for (size_t i = 0; i < cells.size(); ++i) {
    // The text "ab" in a column of width 4 gives "; ab   ;": one space, the text, two of padding
    // and one space before the separator.
    line += " " + cells[i] + std::string(widths[i] - display_width(cells[i]), ' ') + " ;";
  }
  return line;
}

// Escaping comes before the widths are measured, so the added backslashes count towards the column
// width.
std::vector<std::string> escaped_cells(const RDB_ROW& row) {
  std::vector<std::string> out;
  out.reserve(row.size());
  for (const auto& cell : row) out.push_back(escape(cell->get_text()));
  return out;
}

// A table: title box, header, rows. A summary has no header and its title box opens with '='.
void render_table(const RDB_TABLE_OBJECT& table, std::string& out) {
  const bool summary = table.get_kind() == RDB_OBJECT_KIND::SUMMARY;
  std::vector<std::vector<std::string>> lines;
  // For a table the header becomes lines[0], so it takes part in the widths like a row; first_row
  // skips it later.
  if (!summary) lines.push_back(escaped_cells(table.get_header()));
  for (const RDB_ROW& row : table.get_rows()) lines.push_back(escaped_cells(row));
  std::vector<size_t> widths(table.get_column_count(), 0);
  for (const auto& cells : lines) {
    for (size_t i = 0; i < cells.size(); ++i) widths[i] = std::max(widths[i], display_width(cells[i]));
  }
  const std::string title = escape(table.get_name());
  size_t inner = 0;
  for (size_t w : widths) inner += w;
  // The title cell spans all columns, and each gap between two columns is 3 characters, " ; ".
  // Widths 3 and 1 give 7, so the title border is 11 characters long, like the one below it. This
  // needs at least one column.
  inner += 3 * (widths.size() - 1);
  const size_t title_width = display_width(title);
  if (title_width > inner) {
    // A title wider than the columns stretches the last one: with widths 3 and 1 and a title of
    // 12, the last column grows by 5 to 6.
    widths.back() += title_width - inner;
    inner = title_width;
  }
  out += border({inner}, summary ? '=' : '-') + "\n";
  out += cells_line({title}, {inner}) + "\n";
  out += border(widths) + "\n";
  size_t first_row = 0;
  if (!summary) {
    out += cells_line(lines[0], widths) + "\n";
    out += border(widths) + "\n";
    first_row = 1;
  }
  for (size_t i = first_row; i < lines.size(); ++i) out += cells_line(lines[i], widths) + "\n";
  // A table without rows gets no closing border; the reader relies on this and refuses one there.
  if (lines.size() > first_row) out += border(widths) + "\n";
  if (!table.get_footer().empty()) out += k_footer_prefix + escape(table.get_footer()) + "\n";
  // The blank line also marks the end of a table without rows for the reader.
  out += "\n";
}

// An empty path gives "Folder:" alone; the names A and B|C give "Folder: A | B\|C".
std::string folder_line(const std::vector<std::string>& path) {
  std::string line = k_folder_prefix;
  for (size_t i = 0; i < path.size(); ++i) line += (i == 0 ? " " : " | ") + escape(path[i]);
  return line;
}

// Depth first; a folder line goes before a table whose folder differs from the last one shown.
// Objects kept out of the text form are skipped, a folder with all it holds.
void render_folder(const RDB_FOLDER_OBJECT& folder, std::optional<std::vector<std::string>>& shown,
                   std::string& out) {
  const std::vector<std::string> path = folder.get_path();
  for (const auto& child : folder.get_children()) {
    if (!child->is_ascii_writable()) continue;
    if (child->get_kind() != RDB_OBJECT_KIND::FOLDER) {
      // shown is shared by the whole recursion, so a table that follows a subfolder's table gets
      // its own folder line again. It is optional because the root's path is empty: an unset value
      // still differs from that and makes the first line appear.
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

// ---- the JSON form -----------------------------------------------------------------------------------

// A JSON string: quotes, backslashes and control characters escaped; bytes that are not UTF-8 are
// written as the code point of the same value (U+0080..U+00FF), so the form is always valid JSON.
void json_string(std::string_view text, std::string& out) {
  // Walks the text byte by byte, or by whole UTF-8 sequence where one is well formed, and appends
  // the quoted string to out.
  static const char hex[] = "0123456789abcdef";
  auto code = [&](unsigned v) {
    out += "\\u00";
    out += hex[(v >> 4) & 0xF];
    out += hex[v & 0xF];
  };
  out += '"';
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c == '\n') {
      out += "\\n";
      ++i;
    } else if (c == '\r') {
      out += "\\r";
      ++i;
    } else if (c == '\t') {
      out += "\\t";
      ++i;
    } else if (c < 0x20 || c == 0x7F) {
      code(c);
      ++i;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else {
      // A well-formed UTF-8 sequence (no overlong forms, no surrogates, at most U+10FFFF) is kept.
      size_t n = 0;
      unsigned cp = 0;
      // The lead byte gives the length, and its low bits start the code point. C0 and C1 could
      // begin only overlong forms, and F5 and above would pass U+10FFFF, so these leave n at 0.
      if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
      } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
      } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
      }
      // Also refuses a sequence cut off by the end of the text, before the loop reads its bytes.
      bool ok = n != 0 && i + n <= text.size();
      for (size_t k = 1; ok && k < n; ++k) {
        const unsigned char d = static_cast<unsigned char>(text[i + k]);
        ok = (d & 0xC0) == 0x80;
        // Each further byte adds six bits: C3 A9 starts with 3 and ends as 0xE9.
        cp = (cp << 6) | (d & 0x3F);
      }
      // Two-byte forms need no test, as a lead of C2 already gives at least 0x80. E0 80 80 decodes
      // to 0 and is refused as overlong, ED A0 80 to the surrogate U+D800.
      if (ok)
        ok = !(n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) &&
             !(n == 4 && (cp < 0x10000 || cp > 0x10FFFF));
      if (ok) {
        out.append(text.substr(i, n));
        i += n;
      } else {
        code(c);
        ++i;
      }
    }
  }
  out += '"';
}

void json_strings(const std::vector<std::string>& texts, std::string& out) {
  out += '[';
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += ", ";
    json_string(texts[i], out);
  }
  out += ']';
}

// The JSON type follows the cell's kind: a string, a bare number, or an object that carries the
// text along with what the cell points to. A new kind needs a case here, or the row would hold an
// empty place.
void json_cell(const RDB_TABLE_ELEMENT& cell, std::string& out) {
  switch (cell.get_kind()) {
    case RDB_TABLE_ELEMENT::KIND::STRING:
      json_string(cell.get_text(), out);
      return;
    case RDB_TABLE_ELEMENT::KIND::INTEGER:
      out += std::to_string(static_cast<const RDB_TABLE_INTEGER_ELEMENT&>(cell).get_value());
      return;
    case RDB_TABLE_ELEMENT::KIND::LOCATION: {
      out += "{\"text\": ";
      json_string(cell.get_text(), out);
      out += ", \"instance\": ";
      const HDB_INSTANCE_NAME* iname =
          static_cast<const RDB_TABLE_LOCATION_ELEMENT&>(cell).get_instance_name();
      // A location cell may have no instance; the key is still written, with null, so the object
      // keeps its shape.
      if (iname == nullptr) {
        out += "null";
      } else {
        json_string(iname->get_hierarchy_path(), out);
      }
      out += '}';
      return;
    }
    case RDB_TABLE_ELEMENT::KIND::LOCATION_SCHEMA:
      out += "{\"text\": ";
      json_string(cell.get_text(), out);
      out += ", \"source\": ";
      json_string(static_cast<const RDB_TABLE_LOCATION_SCHEMA_ELEMENT&>(cell)
                      .get_schema()
                      .get_unmodified_source()
                      .get_string(),
                  out);
      out += '}';
      return;
  }
}

// Cells are dereferenced without a null test, relying on the check in add_row.
void json_row(const RDB_ROW& row, std::string& out) {
  out += '[';
  for (size_t i = 0; i < row.size(); ++i) {
    if (i > 0) out += ", ";
    json_cell(*row[i], out);
  }
  out += ']';
}

// Lists the filled slots only, each with its slot number, while "slots" gives the full count, so a
// consumer can tell which ones are empty.
void json_gauges(const RDB_GAUGES_OBJECT& gauges, const std::string& pad, std::string& out) {
  out += pad + "\"gauges\": {\"name\": ";
  json_string(gauges.get_name(), out);
  out += ", \"slots\": " + std::to_string(gauges.get_slot_count()) + ", \"elements\": [";
  // The slot number cannot decide about the comma, because slot 0 may be empty and skipped.
  bool first = true;
  for (int slot = 0; slot < gauges.get_slot_count(); ++slot) {
    const RDB_GAUGES_DATA_ELEMENT* e = gauges.get_data_at(slot);
    if (e == nullptr) continue;
    out += first ? "\n" : ",\n";
    first = false;
    out += pad + "  {\"slot\": " + std::to_string(slot) + ", \"name\": ";
    json_string(e->get_name(), out);
    out += ", \"used\": " + std::to_string(e->get_used()) +
           ", \"available\": " + std::to_string(e->get_available()) +
           ", \"highlighted\": " + (e->is_highlighted() ? "true" : "false") +
           ", \"warn_percent\": " + std::to_string(e->get_warn_percent()) +
           ", \"hidden\": " + (e->is_hidden() ? "true" : "false") + "}";
  }
  out += first ? "]}" : "\n" + pad + "]}";
}

// Declared ahead because json_object and json_objects call each other to descend into folders.
void json_objects(const RDB_FOLDER_OBJECT& folder, const std::string& pad, std::string& out);

// One object: its kind, name and whether the text form shows it first, then what its kind holds.
void json_object(const RDB_OBJECT& object, const std::string& pad, std::string& out) {
  const std::string in = pad + "  ";
  out += pad + "{\n" + in + "\"kind\": ";
  switch (object.get_kind()) {
    case RDB_OBJECT_KIND::FOLDER:
      out += "\"folder\"";
      break;
    case RDB_OBJECT_KIND::TABLE:
      out += "\"table\"";
      break;
    case RDB_OBJECT_KIND::SUMMARY:
      out += "\"summary\"";
      break;
  }
  out += ",\n" + in + "\"name\": ";
  json_string(object.get_name(), out);
  // An object kept out of the text form is still written here, marked false, so the JSON can hold
  // more than the text report.
  out += ",\n" + in + "\"text\": " + (object.is_ascii_writable() ? "true" : "false");
  if (object.get_kind() == RDB_OBJECT_KIND::FOLDER) {
    out += ",\n";
    // json_objects writes the indentation and the "objects" key itself, so just the comma and
    // newline come first.
    json_objects(static_cast<const RDB_FOLDER_OBJECT&>(object), in, out);
  } else {
    const auto& table = static_cast<const RDB_TABLE_OBJECT&>(object);
    // A summary has no header in this form either, so the key is left out instead of being written
    // empty.
    if (object.get_kind() == RDB_OBJECT_KIND::TABLE) {
      out += ",\n" + in + "\"header\": ";
      json_row(table.get_header(), out);
    }
    out += ",\n" + in + "\"rows\": [";
    for (size_t i = 0; i < table.get_rows().size(); ++i) {
      out += i == 0 ? "\n" : ",\n";
      out += in + "  ";
      json_row(table.get_rows()[i], out);
    }
    out += table.get_rows().empty() ? "]" : "\n" + in + "]";
    // Gauges exist on summaries only; the kind must be tested before the cast, and a summary
    // without gauges gets no key.
    if (object.get_kind() == RDB_OBJECT_KIND::SUMMARY) {
      const RDB_GAUGES_OBJECT* gauges = static_cast<const RDB_SUMMARY_TABLE_OBJECT&>(object).get_gauges();
      if (gauges != nullptr) {
        out += ",\n";
        json_gauges(*gauges, in, out);
      }
    }
  }
  out += ",\n" + in + "\"footer\": ";
  json_string(object.get_footer(), out);
  out += "\n" + pad + "}";
}

// Writes the children in the order they were added. It ends without a newline so that the caller
// can append a comma or close its object.
void json_objects(const RDB_FOLDER_OBJECT& folder, const std::string& pad, std::string& out) {
  out += pad + "\"objects\": [";
  const auto& children = folder.get_children();
  for (size_t i = 0; i < children.size(); ++i) {
    out += i == 0 ? "\n" : ",\n";
    json_object(*children[i], pad + "  ", out);
  }
  out += children.empty() ? "]" : "\n" + pad + "]";
}

// The explicit length of 3 keeps the NUL in the set of refused characters; without it the string
// would end before it. Empty names, "." and ".." are refused too.
bool is_file_name_part(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

}  // namespace

// Lists the folder names from the top down without the root, whose name is left out: a table in
// folder A of the root gives A, and with_self adds the table's name. The climb collects names
// bottom up, hence the reverse.
std::vector<std::string> RDB_OBJECT::get_path(bool with_self) const {
  std::vector<std::string> path;
  // For an object without a parent the path stays empty, even with with_self.
  if (with_self && m_parent != nullptr) path.push_back(m_name);
  for (const RDB_FOLDER_OBJECT* f = m_parent; f != nullptr && f->get_parent() != nullptr;
       f = f->get_parent()) {
    path.push_back(f->get_name());
  }
  std::reverse(path.begin(), path.end());
  return path;
}

// Keeps a clone of the schema, so the cell does not depend on the caller's object.
RDB_TABLE_LOCATION_SCHEMA_ELEMENT::RDB_TABLE_LOCATION_SCHEMA_ELEMENT(std::string text,
                                                                     const MSG_LOCATION_SCHEMA& schema)
    : RDB_TABLE_ELEMENT(std::move(text)), m_schema(schema.clone()) {}

RDB_TABLE_LOCATION_SCHEMA_ELEMENT::~RDB_TABLE_LOCATION_SCHEMA_ELEMENT() = default;

// Replaces an earlier header. The count must match because render_table sizes its widths by the
// column count and indexes them by cell.
void RDB_TABLE_OBJECT::set_header(const std::vector<std::string>& titles) {
  RDB_ASSERT_TEXT(titles.size() == m_columns,
                  "Error: Column count of the inserted row is different from the table defined value.");
  m_header = rdb_create_row(titles);
}

// Takes over the row and its cells. Rendering relies on the checks made here: the column count
// bounds the width index, and cells are dereferenced without a test.
void RDB_TABLE_OBJECT::add_row(RDB_ROW row) {
  RDB_ASSERT_TEXT(is_writable(), "is_writable()");
  RDB_ASSERT_TEXT(row.size() == m_columns,
                  "Error: Column count of the inserted row is different from the table defined value.");
  for (const auto& cell : row) RDB_ASSERT_TEXT(cell != nullptr, "element != NULL");
  m_rows.push_back(std::move(row));
}

// Builds the cells by the variant's alternative and leaves the checks to add_row.
void RDB_TABLE_OBJECT::add_mixed_row(const std::vector<RDB_MIXED_CELL>& cells) {
  RDB_ROW row;
  row.reserve(cells.size());
  for (const RDB_MIXED_CELL& cell : cells) {
    if (const auto* text = std::get_if<std::string>(&cell)) {
      row.push_back(std::make_unique<RDB_TABLE_STRING_ELEMENT>(*text));
    } else if (const auto* located = std::get_if<std::pair<std::string, HDB_INSTANCE_NAME*>>(&cell)) {
      // The pair holds text then instance, while the element takes instance then text.
      row.push_back(std::make_unique<RDB_TABLE_LOCATION_ELEMENT>(located->second, located->first));
    } else {
      // Reached for the int alternative; with a further alternative in the variant, std::get would
      // throw here.
      row.push_back(std::make_unique<RDB_TABLE_INTEGER_ELEMENT>(std::get<int>(cell)));
    }
  }
  add_row(std::move(row));
}

// Compares the unescaped text of the first cell and returns the first match, or null. The pointer
// leads into m_rows, so adding or erasing rows can invalidate it.
const RDB_ROW* RDB_TABLE_OBJECT::find_row(std::string_view key) const {
  for (const RDB_ROW& row : m_rows) {
    if (!row.empty() && row[0]->get_text() == key) return &row;
  }
  return nullptr;
}

// Copies the numbers and flags but not the name, so the element keeps its own.
void RDB_GAUGES_DATA_ELEMENT::copy_values_from(const RDB_GAUGES_DATA_ELEMENT& other) {
  m_highlighted = other.m_highlighted;
  m_warn_percent = other.m_warn_percent;
  m_available = other.m_available;
  m_used = other.m_used;
  m_hidden = other.m_hidden;
}

// Slots start out empty, and get_data_at returns null for them until set_data_at fills them. A
// negative count would turn into a huge size in the cast, hence the check.
RDB_GAUGES_OBJECT::RDB_GAUGES_OBJECT(std::string name, int slots) : m_name(std::move(name)) {
  RDB_ASSERT_TEXT(slots >= 0, "slots >= 0");
  m_slots.resize(static_cast<size_t>(slots));
}

// The element stays owned by the gauges; the pointer ends when the slot is set again.
RDB_GAUGES_DATA_ELEMENT* RDB_GAUGES_OBJECT::get_data_at(int slot) const {
  RDB_ASSERT_TEXT(slot >= 0 && slot < get_slot_count(), "slot >= 0 && slot < get_slot_count()");
  return m_slots[static_cast<size_t>(slot)].get();
}

void RDB_GAUGES_OBJECT::set_data_at(int slot, RDB_GAUGES_DATA_ELEMENT* element) {
  // Taken first, so that a refused slot does not leak the element.
  std::unique_ptr<RDB_GAUGES_DATA_ELEMENT> owned(element);
  RDB_ASSERT_TEXT(slot >= 0 && slot < get_slot_count(), "slot >= 0 && slot < get_slot_count()");
  // Destroys the element held before; passing null empties the slot.
  m_slots[static_cast<size_t>(slot)] = std::move(owned);
}

// A known key keeps its row and position and gets a new value cell; an unknown one is appended.
// Setting the same key twice therefore leaves one row with the second value.
void RDB_SUMMARY_TABLE_OBJECT::set_data(const std::string& key, const std::string& value) {
  for (RDB_ROW& row : rows()) {
    if (row[0]->get_text() == key) {
      row[1] = std::make_unique<RDB_TABLE_STRING_ELEMENT>(value);
      return;
    }
  }
  add_row(rdb_create_row({key, value}));
}

// The renamed row keeps its position, and other rows with the new key are dropped. Replacing A by
// C in the rows A, B, C leaves C, B.
void RDB_SUMMARY_TABLE_OBJECT::replace_data(const std::string& old_key, const std::string& new_key,
                                            const std::string& value) {
  std::vector<RDB_ROW>& all = rows();
  auto old_row =
      std::find_if(all.begin(), all.end(), [&](const RDB_ROW& r) { return r[0]->get_text() == old_key; });
  // Without the old key this acts as set_data, which updates or appends the new one.
  if (old_row == all.end()) {
    set_data(new_key, value);
    return;
  }
  RDB_ASSERT_TEXT(is_writable(), "is_writable()");
  *old_row = rdb_create_row({new_key, value});
  // Taken as an index because the erase below works on positions and moves rows about.
  const size_t keep = static_cast<size_t>(old_row - all.begin());
  size_t i = 0;
  // The counter follows the visit from front to back and spares the row just written, which
  // carries new_key itself. That also makes the call work when both keys are the same.
  std::erase_if(all, [&](const RDB_ROW& r) { return i++ != keep && r[0]->get_text() == new_key; });
}

// Null means the key is absent. The result points into the value cell, so set_data or replace_data
// on that key invalidates it.
const std::string* RDB_SUMMARY_TABLE_OBJECT::get_data(std::string_view key) const {
  const RDB_ROW* row = find_row(key);
  return row == nullptr ? nullptr : &(*row)[1]->get_text();
}

// The folder stays owned by this one. No existing name is looked for, so two calls with the same
// name make two folders; use find_folder first to share one.
RDB_FOLDER_OBJECT* RDB_FOLDER_OBJECT::create_folder(const std::string& name) {
  auto folder = std::make_unique<RDB_FOLDER_OBJECT>(name);
  folder->m_parent = this;
  RDB_FOLDER_OBJECT* raw = folder.get();
  m_children.push_back(std::move(folder));
  return raw;
}

// Takes ownership of the pointer, so the object must come from new and must not be in a tree yet:
// a second owner would delete it twice.
RDB_OBJECT* RDB_FOLDER_OBJECT::add_object(RDB_OBJECT* object) {
  RDB_ASSERT_TEXT(object != nullptr, "object != NULL");
  RDB_ASSERT_TEXT(object->m_parent == nullptr, "object->get_parent() == NULL");
  if (object->get_kind() == RDB_OBJECT_KIND::FOLDER) {
    const auto* folder = static_cast<const RDB_FOLDER_OBJECT*>(object);
    // A report's root has no parent, so the test above lets it through and it needs one of its
    // own.
    RDB_ASSERT_TEXT(!folder->m_is_report_root, "!is_report_root()");
    // A parentless folder can only be an ancestor of this one by being its top.
    const RDB_FOLDER_OBJECT* top = this;
    while (top->get_parent() != nullptr) top = top->get_parent();
    // Hanging the top below one of its own descendants would close a ring: walks up the parents
    // would not end, and the folders would own one another.
    RDB_ASSERT_TEXT(top != folder, "object is not an ancestor");
  }
  object->m_parent = this;
  m_children.emplace_back(object);
  return object;
}

// Returns the pointer with its table type, which add_object would lose.
RDB_TABLE_OBJECT* RDB_FOLDER_OBJECT::add_table(RDB_TABLE_OBJECT* table) {
  RDB_ASSERT_TEXT(table != nullptr, "table != NULL");
  add_object(table);
  return table;
}

// Searches direct children only and returns the first match. A plain table or folder of the same
// name does not count.
RDB_SUMMARY_TABLE_OBJECT* RDB_FOLDER_OBJECT::find_summary(std::string_view name) const {
  for (const auto& child : m_children) {
    if (child->get_kind() == RDB_OBJECT_KIND::SUMMARY && child->get_name() == name) {
      return static_cast<RDB_SUMMARY_TABLE_OBJECT*>(child.get());
    }
  }
  return nullptr;
}

std::string RDB_FOLDER_OBJECT::render_text() const {
  std::string out;
  std::optional<std::vector<std::string>> shown;
  // Judges this folder and what lies below it, not its ancestors. A folder kept out of the text
  // form gives an empty string, while render_json still writes it.
  if (is_ascii_writable()) render_folder(*this, shown, out);
  return out;
}

// Writes this folder's path, name and footer at the top level, then its children through
// json_objects. The objects inside put their footer last instead.
std::string RDB_FOLDER_OBJECT::render_json() const {
  std::string out = "{\n  \"format\": \"report\",\n  \"version\": 1,\n  \"folder\": ";
  json_strings(get_path(), out);
  out += ",\n  \"name\": ";
  json_string(get_name(), out);
  out += ",\n  \"footer\": ";
  json_string(get_footer(), out);
  out += ",\n";
  json_objects(*this, "  ", out);
  out += "\n}\n";
  return out;
}

// A summary of the same name is passed over; find_summary looks for those.
RDB_TABLE_OBJECT* RDB_FOLDER_OBJECT::find_table(std::string_view name) const {
  for (const auto& child : m_children) {
    if (child->get_kind() == RDB_OBJECT_KIND::TABLE && child->get_name() == name) {
      return static_cast<RDB_TABLE_OBJECT*>(child.get());
    }
  }
  return nullptr;
}

// Searches one level only, so a nested folder takes one call per level.
RDB_FOLDER_OBJECT* RDB_FOLDER_OBJECT::find_folder(std::string_view name) const {
  for (const auto& child : m_children) {
    if (child->get_kind() == RDB_OBJECT_KIND::FOLDER && child->get_name() == name) {
      return static_cast<RDB_FOLDER_OBJECT*>(child.get());
    }
  }
  return nullptr;
}

// Climbs to the topmost parent and compares it with this report's root, so a detached folder or
// one of another report is reported. A null folder fails the same check.
void RDB_REPORT::set_current_folder(RDB_FOLDER_OBJECT* folder) {
  const RDB_FOLDER_OBJECT* top = folder;
  while (top != nullptr && top->get_parent() != nullptr) top = top->get_parent();
  RDB_ASSERT_TEXT(top == &m_root, "folder of this report");
  m_current = folder;
}

// The caller owns the table until add_table takes it. At least one column is required because
// render_table subtracts 1 from the column count and widens the last column.
RDB_TABLE_OBJECT* rdb_create_table(const std::string& name, size_t columns) {
  RDB_ASSERT_TEXT(columns > 0, "columns > 0");
  return new RDB_TABLE_OBJECT(name, columns);
}

// Makes text cells only; the column count is checked where the row is added.
RDB_ROW rdb_create_row(const std::vector<std::string>& texts) {
  RDB_ROW row;
  row.reserve(texts.size());
  for (const std::string& text : texts) row.push_back(std::make_unique<RDB_TABLE_STRING_ELEMENT>(text));
  return row;
}

std::unique_ptr<RDB_TABLE_ELEMENT> rdb_create_table_element_from_iname(HDB_INSTANCE_NAME* iname,
                                                                       const std::string& text) {
  return std::make_unique<RDB_TABLE_LOCATION_ELEMENT>(iname, text);
}

// Looks at names alone, so a table, summary or folder counts alike, unlike in the find functions.
// A null folder holds nothing.
bool rdb_object_exists_in_folder(const RDB_FOLDER_OBJECT* folder, std::string_view name) {
  if (folder == nullptr) return false;
  const auto& children = folder->get_children();
  return std::any_of(children.begin(), children.end(),
                     [&](const auto& child) { return child->get_name() == name; });
}

// The caller owns the summary until a folder takes it through add_object.
RDB_SUMMARY_TABLE_OBJECT* rdb_create_summary_object(const std::string& name) {
  return new RDB_SUMMARY_TABLE_OBJECT(name);
}

RDB_SUMMARY_TABLE_OBJECT* rdb_find_summary_by_name(std::string_view name, const RDB_FOLDER_OBJECT& folder) {
  return folder.find_summary(name);
}

// The null check stands here because a member call on a null summary would already be undefined.
void rdb_set_summary_data(RDB_SUMMARY_TABLE_OBJECT* summary, const std::string& key,
                          const std::string& value) {
  RDB_ASSERT_TEXT(summary != nullptr, "summary != NULL");
  summary->set_data(key, value);
}

void rdb_replace_summary_data(RDB_SUMMARY_TABLE_OBJECT* summary, const std::string& old_key,
                              const std::string& new_key, const std::string& value) {
  RDB_ASSERT_TEXT(summary != nullptr, "summary != NULL");
  summary->replace_data(old_key, new_key, value);
}

namespace {

// Revision and stage name files of a report folder.
bool folder_names_are_file_names(const std::string& revision, const std::string& stage, std::string* error) {
  // Both names become part of one file name, where a path separator would point to another
  // directory. Pointers are used so that *part can name the one at fault.
  for (const std::string* part : {&revision, &stage}) {
    if (!is_file_name_part(*part)) {
      if (error != nullptr) {
        *error = "cannot write the report of revision \"" + revision + "\", stage \"" + stage + "\": \"" +
                 *part + "\" is not a file name part";
      }
      return false;
    }
  }
  return true;
}

}  // namespace

// Revision top and stage fit give top.fit.rpt and top.fit.rpt.json. The text goes first; if it
// fails the JSON is not tried, and if the JSON fails the new text file is already in place.
bool rdb_write_folder_files(const RDB_FOLDER_OBJECT& folder, const std::string& directory,
                            const std::string& revision, const std::string& stage, std::string* error) {
  if (!folder_names_are_file_names(revision, stage, error)) return false;
  const std::string base = (FIO_PATH(directory).join(FIO_PATH(revision + "." + stage + ".rpt"))).str();
  return platform::write_file_atomic(base, folder.render_text(), error) &&
         platform::write_file_atomic(base + ".json", folder.render_json(), error);
}

// Same names and order as the overload above, but relative to an open directory handle; keep the
// two in step.
bool rdb_write_folder_files(const RDB_FOLDER_OBJECT& folder, const platform::DIR_HANDLE& directory,
                            const std::string& revision, const std::string& stage, std::string* error) {
  if (!folder_names_are_file_names(revision, stage, error)) return false;
  const std::string base = revision + "." + stage + ".rpt";
  return platform::write_file_atomic(directory, base, folder.render_text(), error) &&
         platform::write_file_atomic(directory, base + ".json", folder.render_json(), error);
}

// ---- reading the text form ------------------------------------------------------------------------

namespace {

// A cursor over the text: pos is the start of the next line, while line and line_no describe the
// current one. Lines are views into the text, which must outlive the reader, and columns in
// messages count from 1.
struct READER {
  std::string_view text;
  const std::string& file;
  std::string* error;
  size_t pos = 0;
  uint64_t line_no = 0;
  std::string_view line;

  bool next_line() {
    // At the end, line keeps the last line read, which fail_at_end needs for its column. A final
    // newline does not produce an extra empty line.
    if (pos >= text.size()) return false;
    const size_t end = text.find('\n', pos);
    line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
    ++line_no;
    return true;
  }
  bool fail(uint64_t column, const std::string& what) {
    *error = platform::file_error_text(file, line_no, column, what);
    // Returning false lets callers report and leave in one statement.
    return false;
  }
  // The end of the text: the line after a final newline, else just past the last line's text.
  bool fail_at_end(const std::string& what) {
    if (!text.empty() && text.back() != '\n') return fail(line.size() + 1, what);
    ++line_no;
    return fail(0, what);
  }

  // The texts between unescaped separators, unescaped; `column` is where `s` starts in the line.
  // separator < 0: none (the whole text is one part).
  bool split(std::string_view s, int separator, uint64_t column, std::vector<std::string>* parts) {
    // Pushed at each separator and once more at the end, so two separators give three parts and an
    // empty text gives one empty part. Callers rely on that when they take the first part without
    // a test.
    std::string current;
    for (size_t i = 0; i < s.size(); ++i) {
      const char c = s[i];
      if (c == '\\') {
        // Ends here because the next character, which decides the escape, would lie past the text.
        if (i + 1 == s.size()) return fail(column + i, "an escape at the end of the line");
        switch (s[++i]) {
          case '\\':
            current += '\\';
            break;
          case ';':
            current += ';';
            break;
          case '|':
            current += '|';
            break;
          case 'n':
            current += '\n';
            break;
          case 'r':
            current += '\r';
            break;
          case 's':
            current += ' ';
            break;
          case 'x': {
            const auto digit = [](char h) {
              return h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : -1;
            };
            // i stands on the x, so i + 2 within the text means both digits are there. \x1f gives
            // 1 * 16 + 15 = 31.
            const int high = i + 2 < s.size() ? digit(s[i + 1]) : -1;
            const int low = high >= 0 ? digit(s[i + 2]) : -1;
            // i is one past the backslash, so column + i - 1 points at the start of the escape.
            if (low < 0) return fail(column + i - 1, "\\x takes two lower-case hexadecimal digits");
            current += static_cast<char>(high * 16 + low);
            i += 2;
            break;
          }
          default:
            return fail(column + i - 1, "unknown escape '\\" + std::string(1, s[i]) + "'");
        }
      } else if (separator >= 0 && c == separator) {
        parts->push_back(std::move(current));
        // A moved-from string has an unspecified value, so it is cleared before the next part.
        current.clear();
      } else {
        current += c;
      }
    }
    parts->push_back(std::move(current));
    return true;
  }

  // Tests the shape alone; segment lengths are not compared with the column widths.
  static bool is_border(std::string_view s, const char* chars = "+-") {
    return s.size() >= 2 && s.front() == '+' && s.back() == '+' &&
           s.find_first_not_of(chars) == std::string_view::npos;
  }
  // The top of a summary's title box.
  static bool is_summary_border(std::string_view s) {
    // The second character must be '=', since the set of allowed characters would also let a run
    // of '+' through.
    return s.size() >= 3 && is_border(s, "+=") && s[1] == '=';
  }

  // Consumes the next line; where completes both messages.
  bool expect_border(const char* where) {
    if (!next_line()) return fail_at_end(std::string("the table ends before ") + where);
    if (!is_border(line)) return fail(1, std::string("expected a border line ") + where);
    return true;
  }

  // "; a ; b ;": the cells, each "<space>text<padding><space>".
  bool cells(std::vector<std::string>* out) {
    // A quick test of the ends. The last ';' may still be an escaped one, which the test after the
    // loop catches.
    if (line.size() < 3 || line.front() != ';' || line.back() != ';')
      return fail(1, "expected a row of cells \"; ... ;\"");
    std::vector<std::string> raw;
    // Separators inside cells are escaped, so the raw ';' split is exact; unescaping happens per cell.
    size_t start = 1;
    while (start < line.size()) {
      size_t end = start;
      while (end < line.size() && line[end] != ';')
        end += (line[end] == '\\' && end + 1 < line.size()) ? 2 : 1;
      // No unescaped ';' is left; start then stays short of the line's end and the test after the
      // loop reports it.
      if (end >= line.size()) break;
      std::string_view cell = line.substr(start, end - start);
      // An empty cell still has both its spaces, so a single one is refused.
      if (cell.size() < 2 || cell.front() != ' ' || cell.back() != ' ') {
        return fail(start + 1, "a cell must be set off by a space on each side");
      }
      cell = cell.substr(1);
      // Strips the padding before unescaping: spaces that belong to the text are still written as
      // \s here and survive.
      const size_t last = cell.find_last_not_of(' ');
      cell = last == std::string_view::npos ? std::string_view() : cell.substr(0, last + 1);
      std::vector<std::string> one;
      // start is the index of the leading space, so the text begins at column start + 2: column 3
      // for the first cell.
      if (!split(cell, -1, start + 2, &one)) return false;
      out->push_back(std::move(one[0]));
      start = end + 1;
    }
    if (start != line.size()) return fail(line.size(), "the row must end with an unescaped ';'");
    return true;
  }
};

}  // namespace

// Appends to *tables as it goes, so tables read before an error remain there. A folder line holds
// for the tables after it until the next one; tables before the first have an empty path.
bool platform::rdb_read_report_text(std::string_view text, const std::string& file,
                                    std::vector<RDB_TEXT_TABLE>* tables, std::string* error) {
  READER r{text, file, error, 0, 0, {}};
  std::vector<std::string> folder;
  const size_t prefix = sizeof(k_folder_prefix) - 1;
  while (r.next_line()) {
    if (r.line.empty()) continue;
    if (r.line.substr(0, prefix) == k_folder_prefix) {
      std::string_view rest = r.line.substr(prefix);
      folder.clear();
      // "Folder:" alone stands for the top folder, and the path has just been cleared.
      if (rest.empty()) continue;
      if (rest.front() != ' ') return r.fail(prefix + 1, "a space must follow \"Folder:\"");
      std::vector<std::string> parts;
      // The prefix has 7 characters and a space follows, so the names start at column 9.
      if (!r.split(rest.substr(1), '|', prefix + 2, &parts)) return false;
      // "A | B" splits into "A " and " B". The space before a separator is taken off each part but
      // the last, the one after it off each part but the first; escaped spaces of a name lie
      // further in and stay.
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
    // The top border alone decides between summary and table, and with it whether a header is
    // expected.
    const bool summary = READER::is_summary_border(r.line);
    if (!summary && !READER::is_border(r.line)) return r.fail(1, "expected a folder line or a table");
    RDB_TEXT_TABLE table;
    table.folder = folder;
    table.summary = summary;
    if (!r.next_line()) return r.fail_at_end("the table ends before its title");
    std::vector<std::string> title;
    if (!r.cells(&title)) return false;
    if (title.size() != 1) return r.fail(1, "the title line holds one cell");
    table.name = std::move(title[0]);
    if (!r.expect_border("after the title")) return false;
    if (!summary) {
      if (!r.next_line()) return r.fail_at_end("the table ends before its header");
      if (!r.cells(&table.header)) return false;
      if (!r.expect_border("after the header")) return false;
    }
    // A summary has no header to count, so its two columns, key and value, are fixed.
    const size_t columns = summary ? 2 : table.header.size();
    // Rows until the closing border; a table without rows has none and ends at a blank line.
    for (;;) {
      // Looks ahead without consuming, so that a blank line is left to the outer loop and a footer
      // line to the code below.
      if (r.pos >= text.size() || text[r.pos] == '\n' || text.substr(r.pos).starts_with(k_footer_prefix)) {
        if (!table.rows.empty()) return r.fail_at_end("the table ends without its closing border");
        break;
      }
      r.next_line();
      if (READER::is_border(r.line)) {
        // Matches render_table, which draws no border after the header's when there are no rows.
        if (table.rows.empty()) return r.fail(1, "a table without rows has no closing border");
        break;
      }
      std::vector<std::string> row;
      if (!r.cells(&row)) return false;
      if (row.size() != columns) {
        return r.fail(1, "the row has " + std::to_string(row.size()) + " cells, the table " +
                             std::to_string(columns) + " columns");
      }
      table.rows.push_back(std::move(row));
    }
    // A footer line may follow the table.
    if (text.substr(r.pos).starts_with(k_footer_prefix)) {
      r.next_line();
      const size_t at = sizeof(k_footer_prefix) - 1;
      std::vector<std::string> footer;
      // The prefix has 8 characters, so the text starts at column 9. Without a separator the
      // footer is a single part, and a bare ';' or '|' in it is accepted.
      if (!r.split(r.line.substr(at), -1, at + 1, &footer)) return false;
      // render_table leaves out the line when there is no footer, so an empty one does not come
      // from it.
      if (footer[0].empty()) return r.fail(at + 1, "a footer line holds a text");
      table.footer = std::move(footer[0]);
    }
    tables->push_back(std::move(table));
  }
  return true;
}
