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

std::set<unsigned short> hinf_device_data_get_transceiver_elements(const HINF_DEVICE_DATA* data) {
  std::set<unsigned short> kinds;
  if (data == nullptr) return kinds;
  for (DEV_ELEMENT_ENUM element : data->layout().get_transceiver_elements()) {
    kinds.insert(static_cast<unsigned short>(element));
  }
  return kinds;
}

const std::vector<DEV_TRANSCEIVER_CLUSTER>& hinf_device_data_get_clusters(const HINF_DEVICE_DATA* data) {
  static const std::vector<DEV_TRANSCEIVER_CLUSTER> s_none;
  return data == nullptr ? s_none : data->layout().get_clusters();
}

namespace {

// A list of element names, each known and listed once.
bool read_elements(const platform::DEV_JSON_CHECK& check, const boost::json::value& list_value, const char* what,
                   const char* noun, std::vector<DEV_ELEMENT_ENUM>* out) {
  const boost::json::array* list = check.array(list_value, what);
  if (list == nullptr) return false;
  for (const boost::json::value& item : *list) {
    std::string name;
    if (!check.string(item, std::string("a ") + noun, &name)) return false;
    // Unknown names map to the generic element, which stands for no element in particular.
    const DEV_ELEMENT_ENUM element = platform::dev_element_by_name(name.c_str());
    if (element == DEV_ELEMENT_INVALID || element == dsym_get_generic_dev_element_enum()) {
      return check.fail(item, "unknown device element " + platform::dev_json_quote(name));
    }
    if (std::find(out->begin(), out->end(), element) != out->end()) {
      return check.fail(item, std::string(noun) + " " + name + " is listed twice");
    }
    out->push_back(element);
  }
  return true;
}

bool read_clusters(const platform::DEV_JSON_CHECK& check, const boost::json::value& list_value,
                   DEV_TRANSCEIVER_LAYOUT* layout) {
  const boost::json::array* list = check.array(list_value, "\"clusters\"");
  if (list == nullptr) return false;
  for (const boost::json::value& item : *list) {
    const boost::json::object* object = check.object(item, "a cluster");
    if (object == nullptr || !check.known_keys(*object, {"kind", "connections"}, "a cluster")) return false;
    DEV_TRANSCEIVER_CLUSTER cluster;
    const boost::json::value* kind = check.need(item, "kind", "a cluster");
    if (kind == nullptr || !check.string(*kind, "\"kind\"", &cluster.kind)) return false;
    const boost::json::value* connections_value = check.need(item, "connections", "a cluster");
    if (connections_value == nullptr) return false;
    const boost::json::array* connections = check.array(*connections_value, "\"connections\"");
    if (connections == nullptr) return false;
    for (const boost::json::value& record_value : *connections) {
      const boost::json::array* record = check.array(record_value, "a connection record");
      if (record == nullptr) return false;
      if (record->size() != 6) return check.fail(record_value, "a connection record holds six integers");
      std::array<int, 6> fields{};
      for (size_t i = 0; i < 6; ++i) {
        if (!check.int32((*record)[i], "a connection record entry", &fields[i])) return false;
      }
      cluster.connections.push_back(fields);
    }
    layout->add_cluster(std::move(cluster));
  }
  return true;
}

}  // namespace

namespace platform {

bool dev_read_transceiver_layout(const DEV_JSON_CHECK& check, const boost::json::value& root,
                                 std::unique_ptr<DEV_TRANSCEIVER_LAYOUT>* out) {
  const boost::json::value* section = DEV_JSON_CHECK::find(root, "transceiver_layout");
  if (section == nullptr) return true;
  const boost::json::object* object = check.object(*section, "\"transceiver_layout\"");
  if (object == nullptr ||
      !check.known_keys(*object, {"calibration_elements", "transceiver_elements", "clusters"}, "\"transceiver_layout\"")) {
    return false;
  }
  const boost::json::value* list_value = check.need(*section, "calibration_elements", "\"transceiver_layout\"");
  if (list_value == nullptr) return false;
  auto layout = std::make_unique<DEV_TRANSCEIVER_LAYOUT>();
  std::vector<DEV_ELEMENT_ENUM> elements;
  if (!read_elements(check, *list_value, "\"calibration_elements\"", "calibration element", &elements)) return false;
  for (DEV_ELEMENT_ENUM element : elements) layout->add_calibration_element(element);
  if (const boost::json::value* xcvr = DEV_JSON_CHECK::find(*section, "transceiver_elements")) {
    elements.clear();
    if (!read_elements(check, *xcvr, "\"transceiver_elements\"", "transceiver element", &elements)) return false;
    for (DEV_ELEMENT_ENUM element : elements) layout->add_transceiver_element(element);
  }
  if (const boost::json::value* clusters = DEV_JSON_CHECK::find(*section, "clusters")) {
    if (!read_clusters(check, *clusters, layout.get())) return false;
  }
  *out = std::move(layout);
  return true;
}

}  // namespace platform
