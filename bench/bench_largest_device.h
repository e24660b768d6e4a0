// The largest shipped device for the benchmarks: the part whose device has the most pads.
#pragma once

#include <memory>
#include <string>

#include "platform/device/dev_data_index.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_device_file.h"

// The first part (ascending number) of the device with the most pads; 0 when none reads.
inline int korvan_bench_largest_part() {
  std::string error;
  const auto index = platform::dev_data_index(&error);
  int best_part = 0;
  unsigned best_pads = 0;
  for (const auto& [number, part] : index->parts()) {
    std::unique_ptr<DEV_DEVICE> device;
    if (!platform::dev_read_device(*index, number, &device, &error)) continue;
    if (device->get_pad_info()->get_number_of_pads() > best_pads) {
      best_pads = device->get_pad_info()->get_number_of_pads();
      best_part = number;
    }
  }
  return best_part;
}
