// The report database: a compilation's report as a tree of folders holding tables, rendered as text
// into the report file and read back from it.
#pragma once

// Overview
//   RDB_REPORT report;
//   RDB_FOLDER_OBJECT* fitter = report.get_root_folder()->create_folder("Fitter");
//   report.set_current_folder(fitter);
//   RDB_TABLE_OBJECT* table = rdb_create_table("I/O Assignment Errors", 2);
//   table->set_header({"Pin Name", "Reason"});
//   report.get_current_folder()->add_table(table);           // the folder owns it from now on
//   table->add_row(rdb_create_row({"a", "Missing I/O standard"}));
//   std::string text = report.render_text();                   // docs/formats.md, "Report file"
//
//   A folder holds folders and tables in the order they were added; names need not be unique.
//   A table has a fixed number of columns, a header row of string cells and rows of cells: string
//   cells, and location cells (a text and the instance name the text stands for). Appending a row
//   needs a writable table and as many cells as columns (internal errors otherwise); a table stays
//   writable until made read-only.
//
//   The later report kinds (panels, JSON and the other forms) hang further object and cell kinds on
//   the same folders and render through the same walk; RDB_OBJECT is the common base.
//
// Threads: a report serves one thread at a time.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class HDB_INSTANCE_NAME;
class RDB_FOLDER_OBJECT;
class RDB_TABLE_OBJECT;

enum class RDB_OBJECT_KIND { FOLDER, TABLE };

class RDB_OBJECT {
 public:
  virtual ~RDB_OBJECT() = default;
  RDB_OBJECT(const RDB_OBJECT&) = delete;
  RDB_OBJECT& operator=(const RDB_OBJECT&) = delete;
  virtual RDB_OBJECT_KIND get_kind() const = 0;
  const std::string& get_name() const { return m_name; }
  RDB_FOLDER_OBJECT* get_parent() const { return m_parent; }

 protected:
  explicit RDB_OBJECT(std::string name) : m_name(std::move(name)) {}

 private:
  friend class RDB_FOLDER_OBJECT;
  std::string m_name;
  RDB_FOLDER_OBJECT* m_parent = nullptr;
};

// A cell of a table row.
class RDB_TABLE_ELEMENT {
 public:
  enum class KIND { STRING, LOCATION };
  virtual ~RDB_TABLE_ELEMENT() = default;
  virtual KIND get_kind() const = 0;
  // What the cell shows.
  const std::string& get_text() const { return m_text; }

 protected:
  explicit RDB_TABLE_ELEMENT(std::string text) : m_text(std::move(text)) {}

 private:
  std::string m_text;
};

class RDB_TABLE_STRING_ELEMENT final : public RDB_TABLE_ELEMENT {
 public:
  explicit RDB_TABLE_STRING_ELEMENT(std::string text) : RDB_TABLE_ELEMENT(std::move(text)) {}
  KIND get_kind() const override { return KIND::STRING; }
};

// A cell that stands for a design object: its text and the instance name (may be null).
class RDB_TABLE_LOCATION_ELEMENT final : public RDB_TABLE_ELEMENT {
 public:
  RDB_TABLE_LOCATION_ELEMENT(HDB_INSTANCE_NAME* iname, std::string text)
      : RDB_TABLE_ELEMENT(std::move(text)), m_iname(iname) {}
  KIND get_kind() const override { return KIND::LOCATION; }
  HDB_INSTANCE_NAME* get_instance_name() const { return m_iname; }

 private:
  HDB_INSTANCE_NAME* m_iname;
};

using RDB_ROW = std::vector<std::unique_ptr<RDB_TABLE_ELEMENT>>;

class RDB_TABLE_OBJECT final : public RDB_OBJECT {
 public:
  RDB_TABLE_OBJECT(std::string name, size_t columns) : RDB_OBJECT(std::move(name)), m_columns(columns) {}
  RDB_OBJECT_KIND get_kind() const override { return RDB_OBJECT_KIND::TABLE; }

  size_t get_column_count() const { return m_columns; }
  // The header row: one string cell per column (internal error for another count).
  void set_header(const std::vector<std::string>& titles);
  const RDB_ROW& get_header() const { return m_header; }
  // Appends a row: internal errors "is_writable()" and "Error: Column count of the inserted row is
  // different from the table defined value.".
  void add_row(RDB_ROW row);
  const std::vector<RDB_ROW>& get_rows() const { return m_rows; }
  bool is_writable() const { return m_writable; }
  void set_writable(bool on) { m_writable = on; }

 private:
  size_t m_columns;
  RDB_ROW m_header;
  std::vector<RDB_ROW> m_rows;
  bool m_writable = true;
};

class RDB_FOLDER_OBJECT final : public RDB_OBJECT {
 public:
  explicit RDB_FOLDER_OBJECT(std::string name) : RDB_OBJECT(std::move(name)) {}
  RDB_OBJECT_KIND get_kind() const override { return RDB_OBJECT_KIND::FOLDER; }

  // A new child folder, last in the order.
  RDB_FOLDER_OBJECT* create_folder(const std::string& name);
  // Takes the table (made by rdb_create_table), last in the order; null is an internal error.
  RDB_TABLE_OBJECT* add_table(RDB_TABLE_OBJECT* table);
  const std::vector<std::unique_ptr<RDB_OBJECT>>& get_children() const { return m_children; }
  // The first child table or folder of that name, or null.
  RDB_TABLE_OBJECT* find_table(std::string_view name) const;
  RDB_FOLDER_OBJECT* find_folder(std::string_view name) const;
  // The names from the root's child down to this folder ("" for the root).
  std::vector<std::string> get_path() const;

 private:
  std::vector<std::unique_ptr<RDB_OBJECT>> m_children;
};

class RDB_REPORT {
 public:
  RDB_REPORT() : m_root(""), m_current(&m_root) {}
  RDB_REPORT(const RDB_REPORT&) = delete;
  RDB_REPORT& operator=(const RDB_REPORT&) = delete;

  RDB_FOLDER_OBJECT* get_root_folder() { return &m_root; }
  const RDB_FOLDER_OBJECT* get_root_folder() const { return &m_root; }
  // Where the running stage adds its tables; the root until set.
  RDB_FOLDER_OBJECT* get_current_folder() const { return m_current; }
  // A folder of this report (internal error otherwise).
  void set_current_folder(RDB_FOLDER_OBJECT* folder);
  // Every folder and table, depth first in order, as the report file holds them.
  std::string render_text() const;

 private:
  RDB_FOLDER_OBJECT m_root;
  RDB_FOLDER_OBJECT* m_current;
};

// A new table owned by the caller until a folder takes it.
RDB_TABLE_OBJECT* rdb_create_table(const std::string& name, size_t columns);
// A row of string cells.
RDB_ROW rdb_create_row(const std::vector<std::string>& texts);
// A location cell for the instance name, showing `text`.
std::unique_ptr<RDB_TABLE_ELEMENT> rdb_create_table_element_from_iname(HDB_INSTANCE_NAME* iname, const std::string& text);

namespace platform {

// A table as the report file holds it: its folder path, name, header and rows of cell texts.
struct RDB_TEXT_TABLE {
  std::vector<std::string> folder;
  std::string name;
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
};

// Reads the tables of a report file's text (render_text's form). False with *error ("file:line:
// column: what") for a text that is not in that form.
bool rdb_read_report_text(std::string_view text, const std::string& file, std::vector<RDB_TEXT_TABLE>* tables,
                          std::string* error);

}  // namespace platform
