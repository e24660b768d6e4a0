// The "transceiver_layout" section of device files and the layout-data queries on the current device.
#include "platform/device/dev_transceiver_layout.h"

#include <algorithm>
#include <string>

#include <boost/json.hpp>

#include "platform/device/dev_device.h"
#include "platform/device/dev_json.h"
#include "platform/device/dmgr_utility.h"

class HINF_DEVICE_DATA {
 public:
  explicit HINF_DEVICE_DATA(const DEV_TRANSCEIVER_LAYOUT& layout) : m_layout(layout) {}
  const DEV_TRANSCEIVER_LAYOUT& layout() const { return m_layout; }

 private:
  DEV_TRANSCEIVER_LAYOUT m_layout;  // a copy: the data stays valid if the device changes
};

HINF_DEVICE_DATA* hinf_device_data_create_from_current_device(bool) {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  if (device == nullptr || device->get_transceiver_layout() == nullptr) return nullptr;
  return new HINF_DEVICE_DATA(*device->get_transceiver_layout());
}

void hinf_device_data_destroy(HINF_DEVICE_DATA* data) { delete data; }

std::set<unsigned short> hinf_device_data_get_calibration_elements(const HINF_DEVICE_DATA* data) {
  std::set<unsigned short> kinds;
  if (data == nullptr) return kinds;
  for (DEV_ELEMENT_ENUM element : data->layout().get_calibration_elements()) {
    kinds.insert(static_cast<unsigned short>(element));
  }
  return kinds;
}

namespace platform {

bool dev_read_transceiver_layout(const DEV_JSON_CHECK& check, const boost::json::value& root,
                                 std::unique_ptr<DEV_TRANSCEIVER_LAYOUT>* out) {
  const boost::json::value* section = DEV_JSON_CHECK::find(root, "transceiver_layout");
  if (section == nullptr) return true;
  const boost::json::object* object = check.object(*section, "\"transceiver_layout\"");
  if (object == nullptr || !check.known_keys(*object, {"calibration_elements"}, "\"transceiver_layout\"")) {
    return false;
  }
  const boost::json::value* list_value = check.need(*section, "calibration_elements", "\"transceiver_layout\"");
  if (list_value == nullptr) return false;
  const boost::json::array* list = check.array(*list_value, "\"calibration_elements\"");
  if (list == nullptr) return false;
  auto layout = std::make_unique<DEV_TRANSCEIVER_LAYOUT>();
  for (const boost::json::value& item : *list) {
    std::string name;
    if (!check.string(item, "a calibration element", &name)) return false;
    // Unknown names map to the generic element, which stands for no element in particular.
    const DEV_ELEMENT_ENUM element = dev_element_by_name(name.c_str());
    if (element == DEV_ELEMENT_INVALID || element == dsym_get_generic_dev_element_enum()) {
      return check.fail(item, "unknown device element " + dev_json_quote(name));
    }
    const auto& seen = layout->get_calibration_elements();
    if (std::find(seen.begin(), seen.end(), element) != seen.end()) {
      return check.fail(item, "calibration element " + name + " is listed twice");
    }
    layout->add_calibration_element(element);
  }
  *out = std::move(layout);
  return true;
}

}  // namespace platform
