// The "migration_cells" section of device files and the record look-ups.
#include "platform/device/dev_dk_info.h"

#include <boost/json.hpp>
#include <set>
#include <utility>

#include "platform/device/dev_json.h"

// Reads a device's migration cells into a list of records and finds records by kind and name. The
// reader checks each row, refuses a repeated cell and appends the rest in file order; that
// position is the id the look-up returns. The list reaches the caller only when every row has
// passed.
int DEV_DK_INFO::get_matching_records(DEV_DK_RECORD_KIND kind, DEV_DK_FIELD field, std::string_view value,
                                      std::vector<int>* ids) const {
  // Cleared before the check, so the -1 result comes with an empty list too.
  ids->clear();
  if (field != DEV_DK_FIELD_NAME || (kind != DEV_DK_RECORD_RAM_CELL && kind != DEV_DK_RECORD_ROM_CELL)) return -1;
  for (size_t i = 0; i < m_records.size(); ++i) {
    // The name must match exactly, including letter case.
    if (m_records[i].kind == kind && m_records[i].name == value) ids->push_back(static_cast<int>(i));
  }
  return static_cast<int>(ids->size());
}

namespace platform {

// Without the section this succeeds and leaves *out as it was.
bool dev_read_dk_info(const DEV_JSON_CHECK& check, const boost::json::value& root, std::unique_ptr<DEV_DK_INFO>* out) {
  const boost::json::value* section = DEV_JSON_CHECK::find(root, "migration_cells");
  if (section == nullptr) return true;
  const boost::json::array* list = check.array(*section, "\"migration_cells\"");
  if (list == nullptr) return false;
  auto dk = std::make_unique<DEV_DK_INFO>();
  // Keyed by kind and name together, so a RAM and a ROM cell may share a name.
  std::set<std::pair<int, std::string>> seen;
  for (const boost::json::value& item : *list) {
    const boost::json::array* fields = check.array(item, "a migration cell");
    if (fields == nullptr) return false;
    if (fields->size() != 2 && fields->size() != 3) {
      return check.fail(item, "a migration cell is [kind, name] or [kind, name, building blocks]");
    }
    std::string kind_text;
    std::string name;
    if (!check.string((*fields)[0], "a migration cell's kind", &kind_text)) return false;
    if (kind_text != "RAM" && kind_text != "ROM") {
      return check.fail((*fields)[0], "a migration cell's kind is \"RAM\" or \"ROM\", not " + dev_json_quote(kind_text));
    }
    if (!check.string((*fields)[1], "a migration cell's name", &name)) return false;
    if (name.empty()) return check.fail((*fields)[1], "a migration cell's name must not be empty");
    const DEV_DK_RECORD_KIND kind = kind_text == "RAM" ? DEV_DK_RECORD_RAM_CELL : DEV_DK_RECORD_ROM_CELL;
    if (!seen.emplace(kind, name).second) {
      return check.fail((*fields)[1], kind_text + " cell " + dev_json_quote(name) + " is listed twice");
    }
    int blocks = 0;
    if (fields->size() == 3) {
      const boost::json::value& count = (*fields)[2];
      // is_int64() refuses a count written as 3.0, which parses as a double; the upper limit keeps
      // the cast to int lossless.
      if (!count.is_int64() || count.as_int64() < 0 || count.as_int64() > 1000000) {
        return check.fail(count, "a migration cell's building blocks are a whole number from 0 to 1000000");
      }
      blocks = static_cast<int>(count.as_int64());
    }
    // Rows must be added in file order, since the position becomes the record's id.
    dk->add_record(kind, name, blocks);
  }
  *out = std::move(dk);
  return true;
}

}  // namespace platform
