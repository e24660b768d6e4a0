// Reading a device file: the content of one device (elements, banks, IO-standard descriptors, pads,
// package pins, supplies and regions, migration parts, die blocks) for one of its parts.
#pragma once

// Overview
//   The family files name each device's file; the reader takes the part, finds its device record
//   in the index, reads and checks the device file and builds the DEV_DEVICE:
//       std::unique_ptr<DEV_DEVICE> device;
//       std::string error;
//       if (!platform::dev_read_device(*platform::dev_data_index(), part, &device, &error)) report(error);
//   Every finding is "file:line:column: what is wrong"; a file never makes the reader crash, and
//   on failure *out is untouched. docs/formats.md ("Device data files") describes the format.

#include <memory>
#include <string>
#include <string_view>

class DEV_DEVICE;

namespace platform {

class DEV_DATA_INDEX;

inline constexpr std::string_view k_device_file_format = "korvan-device";
inline constexpr int k_device_file_version = 1;

// The device of `part` (a real part of the index) from its device file.
bool dev_read_device(const DEV_DATA_INDEX& index, int part, std::unique_ptr<DEV_DEVICE>* out,
                     std::string* error);
// The same from a text; `file_name` only names the source in errors.
bool dev_device_from_text(std::string_view text, const std::string& file_name, const DEV_DATA_INDEX& index,
                          int part, std::unique_ptr<DEV_DEVICE>* out, std::string* error);

}  // namespace platform
