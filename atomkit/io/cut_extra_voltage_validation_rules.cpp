// The rules that tie supplies to the core voltage, for the families that have them.
#include <cstdio>
#include <string>

#include "atomkit/io/cut_atom_io_internal.h"
#include "cut_msg_factories.h"
#include "cut_msgr.h"
#include "cut_voltage_util.h"
#include "platform/device/dmgr_utility.h"

namespace {

std::string volts_text(int mv) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2fV", CUT_VOLTAGE_UTIL::get_real_voltage_from_int(mv));
  return buffer;
}

// Whether mv is legal for the supply in its default region next to a core voltage of core_mv.
bool holds(DEV_POWER_SUPPLY_ENUM supply, int mv, int core_mv) {
  switch (supply) {
    case DEV_POWER_SUPPLY_VCCP: return mv == core_mv;
    case DEV_POWER_SUPPLY_VCCERAM: return mv == (core_mv == 950 ? 950 : 900);
    default: return true;
  }
}

}  // namespace

bool cut_apply_extra_voltage_validation_rules(DEV_POWER_SUPPLY_ENUM supply, const std::string& supply_name,
                                              DEV_POWER_REGION_ENUM region, int mv, int core_mv) {
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  CUT_IO_ASSERT_TEXT(device != nullptr, "device");
  const auto family = static_cast<DEV_FAMILY_ENUM>(device->get_basic_info()->get_family_enum());
  CUT_IO_ASSERT(family != DEV_FAMILY_INVALID);
  if (family != DEV_FAMILY_DRAVON && family != DEV_FAMILY_TAVIK10GX) return true;
  if (region != CUT_VOLTAGE_UTIL::get_default_region(supply)) return true;
  if (holds(supply, mv, core_mv)) return true;
  cut_post_and_delete_msg(
      make_ECUT_CUT_INVALID_SUPPLY_VOLTAGE_VALUE_WRT_CORE_VOLTAGE(volts_text(mv), supply_name, volts_text(core_mv)),
      nullptr);
  return false;
}
