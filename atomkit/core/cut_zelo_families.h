// The families whose registers may be Zelo registers: Pelgar and the Halvrin line, whose devices
// have Zelo register sites in every LAB (of the core; no family of the device data has them in the
// periphery alone). Internal to the library.
#pragma once

#include "platform/device/dev_enums.h"

namespace platform::cut_zelo {

// Registers of the core may be Zelo registers (the atom dump's "bypassed" line).
inline bool is_core_zelo_support_family(DEV_FAMILY_ENUM family) {
  switch (family) {
    case DEV_FAMILY_PELGAR:
    case DEV_FAMILY_HALVRIN:
    case DEV_FAMILY_HALVRIN_SX:
    case DEV_FAMILY_HALVRIN_DX:
    case DEV_FAMILY_HALVRIN_RK:
      return true;
    default:
      return false;
  }
}

// Registers of the core or the periphery may be Zelo registers (the summary panel's register row).
inline bool is_core_or_periphery_zelo_support_family(DEV_FAMILY_ENUM family) {
  return is_core_zelo_support_family(family);
}

}  // namespace platform::cut_zelo
