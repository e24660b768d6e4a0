// The process's current device.
#include "platform/device/dmgr_utility.h"

#include <atomic>
#include <mutex>

#include "platform/device/dev_data_index.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_device_file.h"
#include "platform/device/dmgr_exchange.h"

namespace {

// `owned` holds the device and `device` repeats its address. Both change together in swap_current
// under the mutex, so readers can load the atomic without locking.
struct CURRENT {
  std::mutex mutex;
  std::unique_ptr<DEV_DEVICE> owned;
  std::atomic<DEV_DEVICE*> device{nullptr};
  std::string last_error;
};

// A function-local static is built on the first call, so the state is ready even for callers that
// run during static initialization.
CURRENT& current() {
  static CURRENT state;
  return state;
}

// Installs `device` and hands back the one it replaces.
std::unique_ptr<DEV_DEVICE> swap_current(std::unique_ptr<DEV_DEVICE> device) {
  CURRENT& state = current();
  std::lock_guard<std::mutex> lock(state.mutex);
  std::unique_ptr<DEV_DEVICE> previous = std::move(state.owned);
  state.owned = std::move(device);
  // The release store pairs with the acquire load in get_current_device: a thread that sees the
  // pointer also sees the finished device behind it.
  state.device.store(state.owned.get(), std::memory_order_release);
  // The old device leaves with the return value, so if the caller drops it, its destructor runs
  // after the mutex is released.
  return previous;
}

// Takes the mutex itself, so it must not be called with the lock held.
void set_error(std::string text) {
  CURRENT& state = current();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.last_error = std::move(text);
}

// Fills only *out and the error text, never the current device; callers install the result after
// success, which is why a failed create changes nothing.
bool load(int part, std::unique_ptr<DEV_DEVICE>* out) {
  std::string error;
  const std::shared_ptr<const platform::DEV_DATA_INDEX> index = platform::dev_data_index(&error);
  if (!index) {
    set_error(error);
    return false;
  }
  if (part <= DEV_PART_INVALID || part >= DEV_PART_GENERIC || index->find_part(part) == nullptr) {
    set_error("part " + std::to_string(part) + " is not a part of the device data");
    return false;
  }
  if (!platform::dev_read_device(*index, part, out, &error)) {
    set_error(error);
    return false;
  }
  set_error("");
  return true;
}

}  // namespace

DEV_DEVICE* DMGR_UTILITY::get_current_device() {
  return current().device.load(std::memory_order_acquire);
}

bool DMGR_UTILITY::create_device(int part) {
  std::unique_ptr<DEV_DEVICE> device;
  if (!load(part, &device)) return false;
  // Dropping the returned device destroys it, so pointers obtained earlier from get_current_device
  // dangle from here on.
  swap_current(std::move(device));
  return true;
}

bool DMGR_UTILITY::create_typical_device(DEV_FAMILY_ENUM family) {
  std::string error;
  const std::shared_ptr<const platform::DEV_DATA_INDEX> index = platform::dev_data_index(&error);
  if (!index) {
    set_error(error);
    return false;
  }
  const DEV_PART_ENUM part = index->typical_part_of(family);
  if (part == DEV_PART_INVALID) {
    set_error("family " + std::to_string(family) + " has no typical part in the device data");
    return false;
  }
  return create_device(part);
}

void DMGR_UTILITY::destroy_current_device() {
  swap_current(nullptr);
}

namespace platform {

std::string dmgr_last_error() {
  CURRENT& state = current();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.last_error;
}

std::unique_ptr<DEV_DEVICE> dmgr_exchange_current_device(std::unique_ptr<DEV_DEVICE> device) {
  return swap_current(std::move(device));
}

SCOPED_CURRENT_DEVICE::SCOPED_CURRENT_DEVICE() : m_previous(swap_current(nullptr)) {}

SCOPED_CURRENT_DEVICE::SCOPED_CURRENT_DEVICE(std::unique_ptr<DEV_DEVICE> device)
    : m_previous(swap_current(std::move(device))) {}

// The outer device is set aside before loading, so when the load fails the scope has no device
// instead of silently showing the outer one.
SCOPED_CURRENT_DEVICE::SCOPED_CURRENT_DEVICE(int part) : m_previous(swap_current(nullptr)) {
  std::unique_ptr<DEV_DEVICE> device;
  if (load(part, &device)) swap_current(std::move(device));
}

SCOPED_CURRENT_DEVICE::~SCOPED_CURRENT_DEVICE() {
  // The device current at this point is destroyed, even if a create call inside the scope
  // installed it.
  swap_current(std::move(m_previous));
}

}  // namespace platform
