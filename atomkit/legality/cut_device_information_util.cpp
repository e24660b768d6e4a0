// The current device's die data for the legality checks.
#include "cut_device_information_util.h"

#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"

const DEV_DIE_INFO* CUT_DEVICE_INFORMATION_UTIL::get_valid_device_pvkn_die_info() {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  const DEV_DIE_INFO* die = device == nullptr ? nullptr : device->get_die_info();
  return die == nullptr || die->get_number_of_blocks() == 0 ? nullptr : die;
}
