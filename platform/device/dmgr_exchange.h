// Handing the current device over without reading it again: for a caller that keeps devices of its
// own and makes each current in turn (the fuzz targets that run every family, each with its typical
// device, on every input).
#pragma once

#include <memory>

class DEV_DEVICE;

namespace platform {

// Makes `device` (may be null: no device) the current device and hands back the one that was current,
// now the caller's. The device handed over stays current until the next exchange, create or destroy.
std::unique_ptr<DEV_DEVICE> dmgr_exchange_current_device(std::unique_ptr<DEV_DEVICE> device);

}  // namespace platform
