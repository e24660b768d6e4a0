// Small devices for tests: a one-device family text and its device text read into a device without
// touching the shipped data.
#pragma once

// Overview
//   std::string error;
//   auto device = platform::test::device_from_texts(k_family, "f.family.json", k_device, "d.device.json",
//                                                   9001, &error);
//   platform::SCOPED_CURRENT_DEVICE current(std::move(device));

#include <memory>
#include <string>

#include "platform/device/dev_data_index.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_device_file.h"

namespace platform::test {

// The device of `part` read from the texts; null with *error (file, line, column) when either is
// refused.
inline std::unique_ptr<DEV_DEVICE> device_from_texts(const std::string& family_text, const std::string& family_file,
                                                     const std::string& device_text, const std::string& device_file,
                                                     int part, std::string* error) {
  DEV_DATA_INDEX index;
  std::unique_ptr<DEV_DEVICE> device;
  if (!index.add_family_text(family_text, family_file, "/data", error) || !index.finish(error)) return nullptr;
  dev_device_from_text(device_text, device_file, index, part, &device, error);
  return device;
}

}  // namespace platform::test
