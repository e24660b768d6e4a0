// The current device of the process: the device the compilation targets, created from a part or
// as the typical device of a family, and a scoped setter for tests.
#pragma once

// Overview
//   One device is current at a time (or none). DMGR_UTILITY creates it from the device data and
//   owns it until it is destroyed or replaced:
//       if (!DMGR_UTILITY::create_device(part)) report(platform::dmgr_last_error());
//       const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
//       DMGR_UTILITY::destroy_current_device();
//   Tests set a device for one scope and get the previous one back at its end:
//       platform::SCOPED_CURRENT_DEVICE scoped(part);   // or a device built from a text
//
// Invariants
//   - get_current_device() may be called from any thread; creating, destroying and scoped
//     setting happen on one thread while no other thread uses the device;
//   - a failed create leaves the current device as it was.

#include <memory>
#include <string>

#include "platform/device/dev_enums.h"

// Declared only: a caller that reads the device includes dev_device.h itself.
class DEV_DEVICE;

class DMGR_UTILITY {
 public:
  // Null when no device is current.
  static DEV_DEVICE* get_current_device();
  // Make the device of `part` current (the previous one is destroyed). False when the part is not
  // a real part of the device data or its device file is broken; platform::dmgr_last_error() then
  // says why.
  static bool create_device(int part);
  // The same for the typical part of a family.
  static bool create_typical_device(DEV_FAMILY_ENUM family);
  static void destroy_current_device();
  static void destroy_device() { destroy_current_device(); }
};

namespace platform {

// Why the last create_device or create_typical_device failed; "" after a success.
std::string dmgr_last_error();

// Makes a device current for a scope and restores the previous current device (or none) at its
// end. Scopes nest; create and destroy calls inside the scope replace the scoped device only.
class SCOPED_CURRENT_DEVICE {
 public:
  // No device is current in the scope.
  SCOPED_CURRENT_DEVICE();
  explicit SCOPED_CURRENT_DEVICE(std::unique_ptr<DEV_DEVICE> device);
  // The device of a part; get() is null when it cannot be created (dmgr_last_error tells why).
  explicit SCOPED_CURRENT_DEVICE(int part);
  ~SCOPED_CURRENT_DEVICE();
  SCOPED_CURRENT_DEVICE(const SCOPED_CURRENT_DEVICE&) = delete;
  SCOPED_CURRENT_DEVICE& operator=(const SCOPED_CURRENT_DEVICE&) = delete;

  DEV_DEVICE* get() const { return DMGR_UTILITY::get_current_device(); }

 private:
  std::unique_ptr<DEV_DEVICE> m_previous;
};

}  // namespace platform
