// The die data of the current device, as the legality checks of placed atoms ask for it.
#pragma once

class DEV_DIE_INFO;

class CUT_DEVICE_INFORMATION_UTIL {
 public:
  // The die's placement data of the current device; null when there is no current device or its
  // die describes no blocks. Callers test for null before use.
  static const DEV_DIE_INFO* get_valid_device_pvkn_die_info();
};
