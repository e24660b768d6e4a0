// The transceiver layout data of a device: which device-element kinds need calibration. Read from
// the optional "transceiver_layout" section of a device file; a device without the section has no
// layout data.
#pragma once

// Overview
//   "transceiver_layout": {"calibration_elements": ["HSSI_RX_CHANNEL", "HSSI_TX_CHANNEL"],
//                          "transceiver_elements": ["HSSI_RX_CHANNEL"],
//                          "clusters": [{"kind": "PMA_CLUSTER", "connections": [[0, 4811, 0, 0, 9, 0]]}]}
//   Element names are those of the device-element table; each may appear once per list. The last
//   two keys are optional: the transceiver element kinds, and the clusters with their kind (a name)
//   and connection records of six integers (entry 1 a source output port kind, entry 4 a
//   destination input port kind).
//
//   HINF_DEVICE_DATA* layout = hinf_device_data_create_from_current_device(true);  // null: none
//   std::set<unsigned short> kinds = hinf_device_data_get_calibration_elements(layout);
//   hinf_device_data_destroy(layout);

#include <array>
#include <memory>
#include <string>
#include <set>
#include <vector>

#include "platform/catalog/dev_elements.h"

namespace boost::json {
class value;
}

struct DEV_TRANSCEIVER_CLUSTER {
  std::string kind;
  std::vector<std::array<int, 6>> connections;
};

class DEV_TRANSCEIVER_LAYOUT {
 public:
  const std::vector<DEV_ELEMENT_ENUM>& get_transceiver_elements() const { return m_transceiver_elements; }
  void add_transceiver_element(DEV_ELEMENT_ENUM element) { m_transceiver_elements.push_back(element); }
  const std::vector<DEV_TRANSCEIVER_CLUSTER>& get_clusters() const { return m_clusters; }
  void add_cluster(DEV_TRANSCEIVER_CLUSTER cluster) { m_clusters.push_back(std::move(cluster)); }
  // The element kinds needing calibration, in the file's order.
  const std::vector<DEV_ELEMENT_ENUM>& get_calibration_elements() const { return m_calibration_elements; }
  void add_calibration_element(DEV_ELEMENT_ENUM element) { m_calibration_elements.push_back(element); }

 private:
  std::vector<DEV_ELEMENT_ENUM> m_calibration_elements;
  std::vector<DEV_ELEMENT_ENUM> m_transceiver_elements;
  std::vector<DEV_TRANSCEIVER_CLUSTER> m_clusters;
};

// The layout data of the current device, owned by the caller; null when there is no current device
// or it has no layout data. The bool is unused.
class HINF_DEVICE_DATA;
HINF_DEVICE_DATA* hinf_device_data_create_from_current_device(bool);
void hinf_device_data_destroy(HINF_DEVICE_DATA* data);
// The element kinds that need calibration; empty for null.
std::set<unsigned short> hinf_device_data_get_calibration_elements(const HINF_DEVICE_DATA* data);
// The transceiver element kinds; empty for null.
std::set<unsigned short> hinf_device_data_get_transceiver_elements(const HINF_DEVICE_DATA* data);
// The clusters in the file's order; empty for null.
const std::vector<DEV_TRANSCEIVER_CLUSTER>& hinf_device_data_get_clusters(const HINF_DEVICE_DATA* data);

namespace platform {
class DEV_JSON_CHECK;
// Reads the section (when the device file has it) into *out; false with the checker's error (file,
// line, column) when it is malformed.
bool dev_read_transceiver_layout(const DEV_JSON_CHECK& check, const boost::json::value& root,
                                 std::unique_ptr<DEV_TRANSCEIVER_LAYOUT>* out);
}  // namespace platform
