// Supply voltages of migration parts: the device of a part other than the current one, read from
// its device file once and kept for the next question.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/device/dev_data_index.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_device_file.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"

namespace {

// Devices read for migration questions, by the data index they came from: a test that puts another
// index in place never sees a device of the previous one.
struct MIGRATION_DEVICE {
  std::shared_ptr<const platform::DEV_DATA_INDEX> index;
  int part;
  std::unique_ptr<DEV_DEVICE> device;  // null: the part's device data cannot be read
};

std::mutex g_migration_mutex;
std::vector<MIGRATION_DEVICE> g_migration_devices;

// A compile names a few migration parts; past this many the oldest are read again when asked.
constexpr size_t k_kept_devices = 16;

// Calls `ask` with the supply information of the part's device (null when there is none) and
// returns its answer. The current device answers for its own part without a read.
template <typename ASK>
auto ask_migration_device(int part, ASK ask) {
  if (const DEV_DEVICE* current = DMGR_UTILITY::get_current_device();
      current != nullptr && current->get_basic_info() != nullptr && current->get_basic_info()->get_part_enum() == part) {
    return ask(current->get_power_supply_info());
  }
  std::shared_ptr<const platform::DEV_DATA_INDEX> index = platform::dev_data_index();
  if (index == nullptr || !DEV_PART_MANAGER().is_real_part(part)) return ask(nullptr);
  std::lock_guard<std::mutex> lock(g_migration_mutex);
  for (const MIGRATION_DEVICE& kept : g_migration_devices) {
    if (kept.index == index && kept.part == part) {
      return ask(kept.device != nullptr ? kept.device->get_power_supply_info() : nullptr);
    }
  }
  MIGRATION_DEVICE read{index, part, nullptr};
  std::string error;
  if (!platform::dev_read_device(*index, part, &read.device, &error)) read.device.reset();
  if (g_migration_devices.size() >= k_kept_devices) g_migration_devices.erase(g_migration_devices.begin());
  g_migration_devices.push_back(std::move(read));
  const MIGRATION_DEVICE& kept = g_migration_devices.back();
  return ask(kept.device != nullptr ? kept.device->get_power_supply_info() : nullptr);
}

}  // namespace

int DEV_VOLTAGE_INFO::get_voltage_for_migration_device(int part, DEV_POWER_SUPPLY_ENUM supply,
                                                       DEV_POWER_REGION_ENUM region, unsigned /*index*/) {
  return ask_migration_device(part, [&](const DEV_POWER_SUPPLY_INFO* info) { return get_voltage(info, supply, region); });
}

bool DEV_VOLTAGE_INFO::power_supply_is_valid_for_migration_device(int part, DEV_POWER_SUPPLY_ENUM supply) {
  return ask_migration_device(part, [&](const DEV_POWER_SUPPLY_INFO* info) { return power_supply_is_valid(info, supply); });
}
