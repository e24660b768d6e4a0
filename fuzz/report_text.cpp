// The report file's tables: read or refused with an error naming the file; what was read, built
// into a report again, renders a text that reads back to the same tables, and a JSON form that parses.
#include <boost/json.hpp>

#include <map>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/report/rdb_report.h"

namespace {

bool same(const std::vector<platform::RDB_TEXT_TABLE>& a, const std::vector<platform::RDB_TEXT_TABLE>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].folder != b[i].folder || a[i].name != b[i].name || a[i].header != b[i].header ||
        a[i].rows != b[i].rows || a[i].footer != b[i].footer || a[i].summary != b[i].summary) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<platform::RDB_TEXT_TABLE> tables;
  std::string error;
  if (!platform::rdb_read_report_text(platform::fuzz::text_of(data, size), "fuzz.rpt", &tables, &error)) {
    platform::fuzz::check_error_place(error, "fuzz.rpt", platform::fuzz::text_of(data, size));
    return 0;
  }
  // Tables in read order; a folder path met again after another gets a folder of its own.
  RDB_REPORT report;
  std::vector<std::string> last_path;
  RDB_FOLDER_OBJECT* folder = report.get_root_folder();
  bool first = true;
  for (const platform::RDB_TEXT_TABLE& t : tables) {
    if (first || t.folder != last_path) {
      folder = report.get_root_folder();
      for (const std::string& name : t.folder) folder = folder->create_folder(name);
      last_path = t.folder;
      first = false;
    }
    RDB_TABLE_OBJECT* table = nullptr;
    if (t.summary) {
      table = static_cast<RDB_TABLE_OBJECT*>(folder->add_object(rdb_create_summary_object(t.name)));
    } else {
      table = folder->add_table(rdb_create_table(t.name, t.header.size()));
      table->set_header(t.header);
    }
    for (const auto& row : t.rows) table->add_row(rdb_create_row(row));
    table->set_footer(t.footer);
  }
  const std::string written = report.render_text();
  // The JSON form of what was read is JSON.
  boost::system::error_code ec;
  boost::json::parse(report.render_json(), ec);
  platform::fuzz::check(!ec, "the JSON form parses", ec.message());
  std::vector<platform::RDB_TEXT_TABLE> again;
  platform::fuzz::check(
      platform::rdb_read_report_text(written, "again.rpt", &again, &error) && same(tables, again),
      "what was read renders a text that reads back", written + error);
  return 0;
}
