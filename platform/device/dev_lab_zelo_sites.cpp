// The "lab_zelo_sites" section of device files and the Zelo site query on the current device.
#include "platform/device/dev_lab_zelo_sites.h"

#include <string>

#include <boost/json.hpp>

#include "platform/device/dev_device.h"
#include "platform/device/dev_json.h"
#include "platform/device/dmgr_utility.h"

namespace ZELO {

// Turns the optional Zelo site section of a parsed device file into a lookup table, and hands out
// a view over the current device's table. The reader checks each row with the document's checker
// and fills a fresh table, which reaches the caller only after the last row has passed, so a
// refused section leaves the caller's pointer as it was. The query shares ownership of the
// finished table and gives null when there is no current device or no table.
std::shared_ptr<UTIL> UTIL::obtain() {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  if (device == nullptr || device->get_lab_zelo_sites() == nullptr) return nullptr;
  // The sites are shared, so the view stays valid when the current device changes.
  return std::make_shared<UTIL>(device->get_lab_zelo_sites_shared());
}

}  // namespace ZELO

namespace platform {

bool dev_read_lab_zelo_sites(const DEV_JSON_CHECK& check, const boost::json::value& root, unsigned blocks,
                             std::shared_ptr<const DEV_LAB_ZELO_SITES>* out) {
  const boost::json::value* section = DEV_JSON_CHECK::find(root, "lab_zelo_sites");
  // A missing section is a success that leaves *out untouched, so the caller must set *out
  // beforehand to what "no sites" means to it.
  if (section == nullptr) return true;
  const boost::json::object* object = check.object(*section, "\"lab_zelo_sites\"");
  if (object == nullptr || !check.known_keys(*object, {"sites"}, "\"lab_zelo_sites\"")) return false;
  const boost::json::value* list_value = check.need(*section, "sites", "\"lab_zelo_sites\"");
  if (list_value == nullptr) return false;
  const boost::json::array* list = check.array(*list_value, "\"sites\"");
  if (list == nullptr) return false;
  auto sites = std::make_shared<DEV_LAB_ZELO_SITES>();
  for (const boost::json::value& row_value : *list) {
    const boost::json::array* row = check.array(row_value, "a Zelo site row");
    if (row == nullptr) return false;
    if (row->size() != 2) return check.fail(row_value, "a Zelo site row is [block, kind]");
    int64_t block = 0;
    int64_t kind = 0;
    // The cast comes before the subtraction: with 0 blocks the upper bound becomes -1 and no row
    // passes, where an unsigned 0 - 1 would wrap to a huge bound.
    if (!check.integer((*row)[0], "a Zelo site block", 0, static_cast<int64_t>(blocks) - 1, &block) ||
        !check.integer((*row)[1], "a Zelo site kind", 0, DEV_LAB_ZELO_SITES::k_max_kind, &kind)) {
      return false;
    }
    // A repeated block is refused even when both rows give the same kind.
    if (!sites->add(static_cast<unsigned>(block), static_cast<int>(kind))) {
      return check.fail(row_value, "Zelo site block " + std::to_string(block) + " is listed twice");
    }
  }
  *out = std::move(sites);
  return true;
}

}  // namespace platform
