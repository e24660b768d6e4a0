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
//   A folder holds folders, tables and summaries in the order they were added; names need not be
//   unique. A table has a fixed number of columns, a header row of string cells and rows of cells:
//   string cells, location cells (a text and the instance name the text stands for), location-schema
//   cells (a text and where in the sources it comes from) and integer cells. Appending a row needs a
//   writable table and as many cells as columns (internal errors otherwise); a table stays writable
//   until made read-only. Any object may carry a footer (a note shown under it) and may be kept out
//   of the text form (set_not_ascii_writable: it is still in the JSON form).
//
//   A summary (RDB_SUMMARY_TABLE_OBJECT) is a two-column table of key/value rows without a header:
//       RDB_SUMMARY_TABLE_OBJECT* panel = rdb_create_summary_object("Fitter Summary");
//       folder->add_object(panel);
//       rdb_set_summary_data(panel, RDB_REVISION_NAME, "top");   // a key set again keeps its row
//   and may own a gauge list (RDB_GAUGES_OBJECT, RDB_MAX_GAUGES slots of used/available bars).
//
//   Forms: render_text (the aligned text of the ".rpt" file) and render_json (the ".rpt.json" file)
//   of a whole report or of one folder; rdb_write_folder_files writes both files of a folder
//   atomically. Both forms are the same bytes for the same report (docs/formats.md, "Report file").
//   The RDB_* texts of report keys, titles and words are in platform/report/rdb_texts.h.
//
// Threads: a report serves one thread at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/report/rdb_texts.h"

class HDB_INSTANCE_NAME;
class MSG_LOCATION_SCHEMA;
namespace platform {
class DIR_HANDLE;
}
class RDB_FOLDER_OBJECT;
class RDB_TABLE_OBJECT;

enum class RDB_OBJECT_KIND { FOLDER, TABLE, SUMMARY };

class RDB_OBJECT {
 public:
  virtual ~RDB_OBJECT() = default;
  RDB_OBJECT(const RDB_OBJECT&) = delete;
  RDB_OBJECT& operator=(const RDB_OBJECT&) = delete;
  virtual RDB_OBJECT_KIND get_kind() const = 0;
  const std::string& get_name() const { return m_name; }
  void set_name(std::string name) { m_name = std::move(name); }
  RDB_FOLDER_OBJECT* get_parent() const { return m_parent; }
  // The names of the enclosing folders from the root's child down, then this object's own name
  // when `with_self` (a folder's path names the folder itself; the root's path is empty).
  std::vector<std::string> get_path(bool with_self = true) const;
  // The note shown under the object ("" for none).
  const std::string& get_footer() const { return m_footer; }
  void set_footer(std::string footer) { m_footer = std::move(footer); }
  // Objects kept out of the text form stay in the JSON form; a folder kept out hides its contents.
  void set_not_ascii_writable() { m_ascii_writable = false; }
  bool is_ascii_writable() const { return m_ascii_writable; }

 protected:
  explicit RDB_OBJECT(std::string name) : m_name(std::move(name)) {}

 private:
  friend class RDB_FOLDER_OBJECT;
  std::string m_name;
  std::string m_footer;
  RDB_FOLDER_OBJECT* m_parent = nullptr;
  bool m_ascii_writable = true;
};

// A cell of a table row.
class RDB_TABLE_ELEMENT {
 public:
  enum class KIND { STRING, LOCATION, LOCATION_SCHEMA, INTEGER };
  virtual ~RDB_TABLE_ELEMENT() = default;
  virtual KIND get_kind() const = 0;
  // What the cell shows.
  const std::string& get_text() const { return m_text; }
  void set_string(std::string text) { m_text = std::move(text); }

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

// A cell naming a place in the design's sources: its text and a copy of the location schema.
class RDB_TABLE_LOCATION_SCHEMA_ELEMENT final : public RDB_TABLE_ELEMENT {
 public:
  RDB_TABLE_LOCATION_SCHEMA_ELEMENT(std::string text, const MSG_LOCATION_SCHEMA& schema);
  ~RDB_TABLE_LOCATION_SCHEMA_ELEMENT() override;
  KIND get_kind() const override { return KIND::LOCATION_SCHEMA; }
  const MSG_LOCATION_SCHEMA& get_schema() const { return *m_schema; }

 private:
  std::unique_ptr<MSG_LOCATION_SCHEMA> m_schema;
};

// A number cell: shows the decimal text, and is a number in the JSON form.
class RDB_TABLE_INTEGER_ELEMENT final : public RDB_TABLE_ELEMENT {
 public:
  explicit RDB_TABLE_INTEGER_ELEMENT(int64_t value)
      : RDB_TABLE_ELEMENT(std::to_string(value)), m_value(value) {}
  KIND get_kind() const override { return KIND::INTEGER; }
  int64_t get_value() const { return m_value; }

 private:
  int64_t m_value;
};

using RDB_ROW = std::vector<std::unique_ptr<RDB_TABLE_ELEMENT>>;
// One cell of a mixed row: a text, a text standing for an instance (a location cell), or a number.
using RDB_MIXED_CELL = std::variant<std::string, std::pair<std::string, HDB_INSTANCE_NAME*>, int>;

class RDB_TABLE_OBJECT : public RDB_OBJECT {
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
  // A row built from mixed cells (the same checks as add_row).
  void add_mixed_row(const std::vector<RDB_MIXED_CELL>& cells);
  const std::vector<RDB_ROW>& get_rows() const { return m_rows; }
  // The first row whose first cell shows `key`, or null.
  const RDB_ROW* find_row(std::string_view key) const;
  bool is_writable() const { return m_writable; }
  void set_writable(bool on) { m_writable = on; }

 protected:
  std::vector<RDB_ROW>& rows() { return m_rows; }

 private:
  size_t m_columns;
  RDB_ROW m_header;
  std::vector<RDB_ROW> m_rows;
  bool m_writable = true;
};

// One bar of a gauge list: how much of a resource is used of what is available. Besides its name it
// holds, in the constructor's order: whether the bar is drawn highlighted, the percentage at which
// it warns (0: never), the available count, the used count, and whether the bar is hidden.
class RDB_GAUGES_DATA_ELEMENT {
 public:
  RDB_GAUGES_DATA_ELEMENT(std::string name, bool highlighted, int warn_percent, int available, int used,
                          bool hidden)
      : m_name(std::move(name)),
        m_highlighted(highlighted),
        m_warn_percent(warn_percent),
        m_available(available),
        m_used(used),
        m_hidden(hidden) {}
  const std::string& get_name() const { return m_name; }
  void set_name(std::string name) { m_name = std::move(name); }
  bool is_highlighted() const { return m_highlighted; }
  int get_warn_percent() const { return m_warn_percent; }
  int get_available() const { return m_available; }
  int get_used() const { return m_used; }
  bool is_hidden() const { return m_hidden; }
  // Takes the five values of `other`; the name stays.
  void copy_values_from(const RDB_GAUGES_DATA_ELEMENT& other);

 private:
  std::string m_name;
  bool m_highlighted;
  int m_warn_percent;
  int m_available;
  int m_used;
  bool m_hidden;
};

// A summary's gauge list: a fixed number of slots, each empty or owning one element.
class RDB_GAUGES_OBJECT {
 public:
  RDB_GAUGES_OBJECT(std::string name, int slots);
  const std::string& get_name() const { return m_name; }
  int get_slot_count() const { return static_cast<int>(m_slots.size()); }
  // The element in the slot or null; a slot outside the list is an internal error.
  RDB_GAUGES_DATA_ELEMENT* get_data_at(int slot) const;
  // Stores the element (taking it; null empties the slot), destroying the one it replaces.
  void set_data_at(int slot, RDB_GAUGES_DATA_ELEMENT* element);

 private:
  std::string m_name;
  std::vector<std::unique_ptr<RDB_GAUGES_DATA_ELEMENT>> m_slots;
};

// A key/value panel: two columns, no header; rows kept in the order their keys were first set.
class RDB_SUMMARY_TABLE_OBJECT final : public RDB_TABLE_OBJECT {
 public:
  explicit RDB_SUMMARY_TABLE_OBJECT(std::string name) : RDB_TABLE_OBJECT(std::move(name), 2) {}
  RDB_OBJECT_KIND get_kind() const override { return RDB_OBJECT_KIND::SUMMARY; }
  // The row of `key` shows `value`: the existing row when there is one, else a new last row.
  void set_data(const std::string& key, const std::string& value);
  // The row of `old_key` becomes the row of `new_key` with `value`, in its place (a last row when
  // there was none); another row of `new_key` goes, so keys stay unique.
  void replace_data(const std::string& old_key, const std::string& new_key, const std::string& value);
  // The value of `key`, or null.
  const std::string* get_data(std::string_view key) const;
  RDB_GAUGES_OBJECT* get_gauges() const { return m_gauges.get(); }
  // Takes the list, destroying the one it replaces.
  void set_gauges(RDB_GAUGES_OBJECT* gauges) { m_gauges.reset(gauges); }

 private:
  std::unique_ptr<RDB_GAUGES_OBJECT> m_gauges;
};

class RDB_FOLDER_OBJECT final : public RDB_OBJECT {
 public:
  explicit RDB_FOLDER_OBJECT(std::string name) : RDB_OBJECT(std::move(name)) {}
  RDB_OBJECT_KIND get_kind() const override { return RDB_OBJECT_KIND::FOLDER; }

  // A new child folder, last in the order.
  RDB_FOLDER_OBJECT* create_folder(const std::string& name);
  // Takes the object, last in the order. Internal errors for null, for an object another folder
  // holds and for a report's root folder.
  RDB_OBJECT* add_object(RDB_OBJECT* object);
  // add_object for a table made by rdb_create_table.
  RDB_TABLE_OBJECT* add_table(RDB_TABLE_OBJECT* table);
  const std::vector<std::unique_ptr<RDB_OBJECT>>& get_children() const { return m_children; }
  // The first child table, folder or summary of that name, or null.
  RDB_TABLE_OBJECT* find_table(std::string_view name) const;
  RDB_FOLDER_OBJECT* find_folder(std::string_view name) const;
  RDB_SUMMARY_TABLE_OBJECT* find_summary(std::string_view name) const;
  // The text and JSON forms of this folder and everything below it (paths stay those from the
  // report's root).
  std::string render_text() const;
  std::string render_json() const;

 private:
  friend class RDB_REPORT;
  std::vector<std::unique_ptr<RDB_OBJECT>> m_children;
  bool m_is_report_root = false;
};

class RDB_REPORT {
 public:
  RDB_REPORT() : m_root(""), m_current(&m_root) { m_root.m_is_report_root = true; }
  RDB_REPORT(const RDB_REPORT&) = delete;
  RDB_REPORT& operator=(const RDB_REPORT&) = delete;

  RDB_FOLDER_OBJECT* get_root_folder() { return &m_root; }
  const RDB_FOLDER_OBJECT* get_root_folder() const { return &m_root; }
  // Where the running stage adds its tables; the root until set.
  RDB_FOLDER_OBJECT* get_current_folder() const { return m_current; }
  // A folder of this report (internal error otherwise).
  void set_current_folder(RDB_FOLDER_OBJECT* folder);
  // Every folder and table, depth first in order, as the report file holds them.
  std::string render_text() const { return m_root.render_text(); }
  std::string render_json() const { return m_root.render_json(); }

 private:
  RDB_FOLDER_OBJECT m_root;
  RDB_FOLDER_OBJECT* m_current;
};

// A new table owned by the caller until a folder takes it.
RDB_TABLE_OBJECT* rdb_create_table(const std::string& name, size_t columns);
// A row of string cells.
RDB_ROW rdb_create_row(const std::vector<std::string>& texts);
// A location cell for the instance name, showing `text`.
std::unique_ptr<RDB_TABLE_ELEMENT> rdb_create_table_element_from_iname(HDB_INSTANCE_NAME* iname,
                                                                       const std::string& text);
// True when the folder holds an object of that name (null folder: false).
bool rdb_object_exists_in_folder(const RDB_FOLDER_OBJECT* folder, std::string_view name);

// Summaries. A new summary belongs to the caller until a folder takes it (add_object).
RDB_SUMMARY_TABLE_OBJECT* rdb_create_summary_object(const std::string& name);
// The folder's first summary of that name, or null.
RDB_SUMMARY_TABLE_OBJECT* rdb_find_summary_by_name(std::string_view name, const RDB_FOLDER_OBJECT& folder);
// set_data and replace_data of the summary; a null summary is an internal error.
void rdb_set_summary_data(RDB_SUMMARY_TABLE_OBJECT* summary, const std::string& key,
                          const std::string& value);
void rdb_replace_summary_data(RDB_SUMMARY_TABLE_OBJECT* summary, const std::string& old_key,
                              const std::string& new_key, const std::string& value);

// Writes the folder as <directory>/<revision>.<stage>.rpt (text form) and .rpt.json (JSON form),
// each replaced atomically. Revision and stage are file-name parts: empty names, ".", "..", and
// names holding '/', a backslash or a NUL byte are refused. False with *error on any failure; a file
// written before the failure stays.
bool rdb_write_folder_files(const RDB_FOLDER_OBJECT& folder, const std::string& directory,
                            const std::string& revision, const std::string& stage, std::string* error);
// The same in the directory of a handle, both files written relative to it.
bool rdb_write_folder_files(const RDB_FOLDER_OBJECT& folder, const platform::DIR_HANDLE& directory,
                            const std::string& revision, const std::string& stage, std::string* error);

namespace platform {

// A table as the report file holds it: its folder path, name, header and rows of cell texts, its
// footer, and whether it is a summary (which has no header).
struct RDB_TEXT_TABLE {
  std::vector<std::string> folder;
  std::string name;
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  std::string footer;
  bool summary = false;
};

// Reads the tables of a report file's text (render_text's form). False with *error ("file:line:
// column: what") for a text that is not in that form.
bool rdb_read_report_text(std::string_view text, const std::string& file, std::vector<RDB_TEXT_TABLE>* tables,
                          std::string* error);

}  // namespace platform
