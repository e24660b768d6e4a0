// A small device with routing data: two M20K columns, one served by a NOC initiator through a chain
// of routing elements, the other with a dead end; shared by the device and RAM tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/device/dev_data_index.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_device_file.h"

namespace platform::test {

inline constexpr const char* k_route_family = R"({
"format": "korvan-device-family",
"version": 1,
"family": "HALVRIN",
"typical_part": "R1-A",
"devices": [{"name": "R1", "number": 9301, "file": "r1.device.json"}],
"parts": [{"name": "R1-A", "number": 9301, "device": "R1", "speed": "S2", "temperature": "INDUSTRIAL"}]
}
)";

// Blocks: 0 and 1 M20K in column 1 (1 holds a sub-block 5), 2 the NOC initiator of column 1, 3 a
// LAB, 4 and 6 M20K in column 2. Elements: 100 is block 0's port, driven through 101 and 102 (in
// block 1) up to 103 in the initiator; 104 is block 1's port, driven by 103 directly; 110 is block
// 4's port without fan-in; 111 is block 6's port, driven by 105, and 105 and 106 (in the LAB) drive
// each other (a ring), 105 -> 106 by a fast connection (FCD graph), 106 -> 105 by the clock graph.
inline constexpr const char* k_route_device = R"({
"format": "korvan-device",
"version": 1,
"family": "HALVRIN",
"device": "R1",
"die": {"width": 4, "height": 4, "blocks": [
  ["MEDIUM_EAB", 1, 1, 0],
  ["MEDIUM_EAB", 1, 2, 0],
  ["NOC_INITIATOR", 1, 0, 0],
  ["LAB", 2, 1, 0],
  ["MEDIUM_EAB", 2, 2, 0],
  ["LUTRAM", 1, 2, 1, 1],
  ["MEDIUM_EAB", 2, 3, 0]
]},
"routing": {
  "elements": [
    [100, 0, [101], "unoc_virtual_clk"],
    [101, 1, [102]],
    [102, 1, [103]],
    [103, 2, []],
    [104, 1, [103], "unoc_virtual_clk"],
    [110, 4, [], "unoc_virtual_clk"],
    [111, 6, [105], "unoc_virtual_clk"],
    [105, 3, [[106, 2]]],
    [106, 3, [[105, 3]]]
  ],
  "unoc_channels": [[0, 3], [1, 7]]
},
"migration_cells": [["RAM", "HRAM_D16_W10"], ["ROM", "HROM_D16_W10"], ["RAM", "HRAM_D32_W4_FLIP_Y"],
                    ["RAM", "HRAM_D32_W4"], ["ROM", "HROM_D64_W10_FLIP_Y"]]
}
)";

inline std::shared_ptr<DEV_DATA_INDEX> route_index() {
  auto index = std::make_shared<DEV_DATA_INDEX>();
  std::string error;
  if (!index->add_family_text(k_route_family, "r.family.json", "/data", &error) || !index->finish(&error)) return nullptr;
  return index;
}

// The device of a text, or null with the reader's finding in *error.
inline std::unique_ptr<DEV_DEVICE> route_device(const std::string& text, std::string* error) {
  const auto index = route_index();
  std::unique_ptr<DEV_DEVICE> device;
  if (index == nullptr || !dev_device_from_text(text, "r1.device.json", *index, 9301, &device, error)) return nullptr;
  return device;
}

// The "routing" section of a generated device: `elements` routing elements with ids 1.., no
// fan-out, and the kinds dealt out in turn (element i has kind i mod the number of kinds).
inline std::string generated_routing_section(int elements, const std::vector<std::string>& kinds) {
  std::string text = "\"routing\": {\"elements\": [";
  text.reserve(static_cast<size_t>(elements) * 24);
  for (int i = 0; i < elements; ++i) text += (i ? ",[" : "[") + std::to_string(1 + i) + ",0,[]]";
  text += "], \"kinds\": [";
  const int count = static_cast<int>(kinds.size());
  for (int k = 0; k < count; ++k) {
    text += std::string(k ? "," : "") + "[\"" + kinds[static_cast<size_t>(k)] + "\", [";
    for (int i = k; i < elements; i += count) text += (i == k ? "" : ",") + std::to_string(1 + i);
    text += "]]";
  }
  return text + "]}";
}

}  // namespace platform::test
