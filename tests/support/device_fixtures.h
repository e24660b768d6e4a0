// Small devices for tests: a one-device family text and its device text read into a device without
// touching the shipped data.
#pragma once

// Overview
//   std::string error;
//   auto device = platform::test::device_from_texts(k_family, "f.family.json", k_device, "d.device.json",
//                                                   9001, &error);
//   platform::SCOPED_CURRENT_DEVICE current(std::move(device));
//   auto small = platform::test::one_part_device("PELGAR", "Z1", 9101, k_device, &error);

#include <gtest/gtest.h>

#include <cctype>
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

// The text of a family file with the one device `device` (file "<device_file_stem>.device.json")
// and its one part "<device>-A", industrial grade, numbered `number` like the device; that part is
// the family's typical part.
inline std::string device_file_stem(const std::string& device) {
  std::string stem;
  for (char c : device) stem += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return stem;
}
inline std::string one_part_family_text(const std::string& family, const std::string& device, int number) {
  const std::string file = device_file_stem(device);
  const std::string n = std::to_string(number);
  return "{\"format\": \"korvan-device-family\", \"version\": 1, \"family\": \"" + family +
         "\", \"typical_part\": \"" + device + "-A\",\n\"devices\": [{\"name\": \"" + device +
         "\", \"number\": " + n + ", \"file\": \"" + file + ".device.json\"}],\n\"parts\": [{\"name\": \"" +
         device + "-A\", \"number\": " + n + ", \"device\": \"" + device +
         "\", \"temperature\": \"INDUSTRIAL\"}]}\n";
}

// The device text of `device` read as the one part of a family of its own (one_part_family_text);
// errors name "<device_file_stem>.device.json". Null with *error when the text is refused.
inline std::unique_ptr<DEV_DEVICE> one_part_device(const std::string& family, const std::string& device, int number,
                                                   const std::string& device_text, std::string* error) {
  const std::string file = device_file_stem(device);
  return device_from_texts(one_part_family_text(family, device, number), file + ".family.json", device_text,
                           file + ".device.json", number, error);
}

// The text with the first `from` replaced by `to`; a test failure, the text unchanged, when `from`
// is not in it (a fixture edit that misses is a broken test, not a quiet pass).
inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

}  // namespace platform::test
