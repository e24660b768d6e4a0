// The transceiver layout data of a device: which device-element kinds need calibration. Read from
// the optional "transceiver_layout" section of a device file; a device without the section has no
// layout data.
#pragma once

// Overview
//   "transceiver_layout": {"calibration_elements": ["HSSI_RX_CHANNEL", "HSSI_TX_CHANNEL"]}
//   Element names are those of the device-element table; each may appear once.
//
//   HINF_DEVICE_DATA* layout = hinf_device_data_create_from_current_device(true);  // null: none
//   std::set<unsigned short> kinds = hinf_device_data_get_calibration_elements(layout);
//   hinf_device_data_destroy(layout);

#include <memory>
#include <set>
#include <vector>

#include "platform/catalog/dev_elements.h"

namespace boost::json {
class value;
}

class DEV_TRANSCEIVER_LAYOUT {
 public:
  // The element kinds needing calibration, in the file's order.
  const std::vector<DEV_ELEMENT_ENUM>& get_calibration_elements() const { return m_calibration_elements; }
  void add_calibration_element(DEV_ELEMENT_ENUM element) { m_calibration_elements.push_back(element); }

 private:
  std::vector<DEV_ELEMENT_ENUM> m_calibration_elements;
};

// The layout data of the current device, owned by the caller; null when there is no current device
// or it has no layout data. The bool is unused.
class HINF_DEVICE_DATA;
HINF_DEVICE_DATA* hinf_device_data_create_from_current_device(bool);
void hinf_device_data_destroy(HINF_DEVICE_DATA* data);
// The element kinds that need calibration; empty for null.
std::set<unsigned short> hinf_device_data_get_calibration_elements(const HINF_DEVICE_DATA* data);

namespace platform {
class DEV_JSON_CHECK;
// Reads the section (when the device file has it) into *out; false with the checker's error (file,
// line, column) when it is malformed.
bool dev_read_transceiver_layout(const DEV_JSON_CHECK& check, const boost::json::value& root,
                                 std::unique_ptr<DEV_TRANSCEIVER_LAYOUT>* out);
}  // namespace platform
