// The transceiver layout data of a device: which device-element kinds need calibration, which are
// transceiver elements, and the kinds of transceiver clusters with the elements they gather and the
// port connections inside them. Read
// from the optional "transceiver_layout" section of a device file; a device without the section has
// no layout data.
#pragma once

// Overview
//   "transceiver_layout": {
//     "calibration_elements": ["HSSI_RX_CHANNEL", "HSSI_TX_CHANNEL"],
//     "transceiver_elements": ["HSSI_PMA_RX_BUF", "HSSI_PMA_TX_BUF", ...],            (optional)
//     "clusters": [{"kind": "BANK", "elements": [...]},                                (optional)
//                  {"kind": "RX_CHANNEL", "elements": [...], "parent": "BANK",
//                   "connections": [[0, 4811, 0, 0, 9, 0], ...]}, ...]}                (optional)
//   Element names are those of the device-element table; each may appear once per list. A cluster
//   kind (HINF_CLUSTER_TYPE_ENUM, by name) is listed once; its parent, when given, is a kind listed
//   in the same section, and following parents never comes back to a kind. A connection record is
//   six integers: entry 1 a source output port kind, entry 4 a destination input port kind.
//
//   HINF_DEVICE_DATA* layout = hinf_device_data_create_from_current_device(true);  // null: none
//   std::set<unsigned short> kinds = hinf_device_data_get_calibration_elements(layout);
//   std::vector<unsigned short> xcvr = hinf_device_data_get_hssi_elements(layout);
//   hinf_device_data_destroy(layout);

#include <array>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include "platform/catalog/dev_elements.h"

namespace boost::json {
class value;
}

// Kinds of transceiver clusters: HINF_CLUSTER_TYPE_ROW(name, value). Values are fixed.
#define HINF_CLUSTER_TYPE_ROWS(X) \
  X(TILE, 1)                      \
  X(BANK, 2)                      \
  X(QUAD, 3)                      \
  X(CLOCK_NETWORK, 4)             \
  X(PLL, 5)                       \
  X(REFCLK, 6)                    \
  X(RX_CHANNEL, 7)                \
  X(TX_CHANNEL, 8)

enum HINF_CLUSTER_TYPE_ENUM : int {
  HINF_CLUSTER_TYPE_INVALID = 0,
#define HINF_CLUSTER_TYPE_ENUMERATOR(name, value) HINF_CLUSTER_TYPE_##name = value,
  HINF_CLUSTER_TYPE_ROWS(HINF_CLUSTER_TYPE_ENUMERATOR)
#undef HINF_CLUSTER_TYPE_ENUMERATOR
};

// The kind of a name ("RX_CHANNEL"), compared exactly; HINF_CLUSTER_TYPE_INVALID when none has it.
HINF_CLUSTER_TYPE_ENUM hinf_cluster_type_by_name(std::string_view name);
// The name of a kind; "INVALID" for a value that is no kind.
const char* hinf_cluster_type_name(HINF_CLUSTER_TYPE_ENUM kind);

class DEV_TRANSCEIVER_LAYOUT {
 public:
  // One kind of cluster: the element kinds of its member atoms, the kind of its parent clusters
  // (HINF_CLUSTER_TYPE_INVALID: a top kind) and the port connections inside it, in the file's order.
  struct CLUSTER_KIND {
    HINF_CLUSTER_TYPE_ENUM kind = HINF_CLUSTER_TYPE_INVALID;
    std::vector<DEV_ELEMENT_ENUM> elements;
    HINF_CLUSTER_TYPE_ENUM parent = HINF_CLUSTER_TYPE_INVALID;
    std::vector<std::array<int, 6>> connections;
  };

  // The element kinds needing calibration, in the file's order.
  const std::vector<DEV_ELEMENT_ENUM>& get_calibration_elements() const { return m_calibration_elements; }
  void add_calibration_element(DEV_ELEMENT_ENUM element) { m_calibration_elements.push_back(element); }
  // The element kinds of transceiver atoms, in the file's order.
  const std::vector<DEV_ELEMENT_ENUM>& get_transceiver_elements() const { return m_transceiver_elements; }
  void add_transceiver_element(DEV_ELEMENT_ENUM element) { m_transceiver_elements.push_back(element); }
  // The cluster kinds, in the file's order.
  const std::vector<CLUSTER_KIND>& get_cluster_kinds() const { return m_cluster_kinds; }
  void add_cluster_kind(CLUSTER_KIND kind) { m_cluster_kinds.push_back(std::move(kind)); }

 private:
  std::vector<DEV_ELEMENT_ENUM> m_calibration_elements;
  std::vector<DEV_ELEMENT_ENUM> m_transceiver_elements;
  std::vector<CLUSTER_KIND> m_cluster_kinds;
};

// The layout data of the current device, owned by the caller; null when there is no current device
// or it has no layout data. The bool is unused.
class HINF_DEVICE_DATA;
HINF_DEVICE_DATA* hinf_device_data_create_from_current_device(bool);
void hinf_device_data_destroy(HINF_DEVICE_DATA* data);
// The element kinds that need calibration; empty for null.
std::set<unsigned short> hinf_device_data_get_calibration_elements(const HINF_DEVICE_DATA* data);
// The element kinds of transceiver atoms, in the file's order; empty for null.
std::vector<unsigned short> hinf_device_data_get_hssi_elements(const HINF_DEVICE_DATA* data);
// The whole layout; null for null.
const DEV_TRANSCEIVER_LAYOUT* hinf_device_data_get_layout(const HINF_DEVICE_DATA* data);

namespace platform {
class DEV_JSON_CHECK;
// Reads the section (when the device file has it) into *out; false with the checker's error (file,
// line, column) when it is malformed.
bool dev_read_transceiver_layout(const DEV_JSON_CHECK& check, const boost::json::value& root,
                                 std::unique_ptr<DEV_TRANSCEIVER_LAYOUT>* out);
}  // namespace platform
