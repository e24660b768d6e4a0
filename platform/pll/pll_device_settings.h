// The device a PLL is set up for (pll_device_settings) and the PLL limits of that device
// (pll_get_device_limits), from the per-family PLL tables of the device data directory.
#pragma once

// Overview
//   PLL_VELMORAV_DEVICE_SETTINGS settings;
//   if (KVT_DEVICE_UTILITY::get_device_settings(&settings)) {
//     settings.m_pll_kind = PLL_DEVICE_KIND_IOPLL;
//     PLL_VELMORAV_DEVICE_LIMITS limits;
//     if (pll_get_device_limits(settings, &limits) != 0) use(limits.m_vco_max_mhz);
//   }
//   Limits are exact frequencies in MHz (BIG_FRACTION): a period bound p ps is the frequency
//   1e6 / p MHz. The integer forms round inward (minimums up, maximums down), so every frequency
//   within the integer range lies within the exact one.
//
// Threads: the PLL tables are read once per process, under a lock.

#include <memory>
#include <string>

#include "platform/base/big_time.h"

// What the fourth field of the settings names: the PLL the limits are asked for.
enum PLL_DEVICE_KIND : int {
  PLL_DEVICE_KIND_GENERAL = 0,  // the family's general-purpose PLL type
  PLL_DEVICE_KIND_IOPLL = 6,    // an IO PLL: limited as the family's general-purpose PLL
};

struct PLL_VELMORAV_DEVICE_SETTINGS {
  int m_family = -1;      // DEV_FAMILY_ENUM
  int m_part = -1;        // the part, -1 when the device is not a real part
  int m_speed_grade = 0;  // DEV_SPEED_ENUM, 0 when the part has none
  int m_pll_kind = PLL_DEVICE_KIND_GENERAL;
  std::string m_family_name;   // user text of the family
  std::string m_part_name;     // empty when the device is not a real part
  std::string m_speed_text;    // user text of the speed grade, empty when none
};

struct PLL_VELMORAV_DEVICE_LIMITS {
  BIG_FRACTION m_vco_min_mhz;
  BIG_FRACTION m_vco_max_mhz;
  BIG_FRACTION m_integer_pfd_min_mhz;  // 0 when the tables set no bound
  BIG_FRACTION m_integer_pfd_max_mhz;
  int get_vco_min_mhz() const;
  int get_vco_max_mhz() const;
  int get_integer_pfd_min_mhz() const;
  int get_integer_pfd_max_mhz() const;
};

class PLLC_PLL_MANAGER;

// The PLL tables of the device data directory, read on the first call; null when they cannot be read
// (why in *error, when given).
const PLLC_PLL_MANAGER* pll_device_tables(std::string* error = nullptr);

namespace platform {

// Makes `tables` (null: none) the PLL tables that pll_device_tables answers, and hands back those
// it answered until now (the directory's, read first if they were not yet). For a caller that varies
// the tables, as the device-data fuzz target does; no computation may run meanwhile.
std::unique_ptr<PLLC_PLL_MANAGER> pll_exchange_device_tables(std::unique_ptr<PLLC_PLL_MANAGER> tables);

}  // namespace platform

class KVT_DEVICE_UTILITY {
 public:
  // The current device's family, part and speed grade; false (nothing written) without a current
  // device.
  static bool get_device_settings(PLL_VELMORAV_DEVICE_SETTINGS* settings);
};

// The VCO and integer-mode PFD limits of the settings' PLL: over every VCO post-scale row of the
// speed grade's timing record (the family's default record when the grade has none). 1 on
// success; 0 (nothing written) when the tables lack the family, the PLL type or a timing record,
// a PFD bound is missing where the VCO has rows, or the kind is unknown.
int pll_get_device_limits(const PLL_VELMORAV_DEVICE_SETTINGS& settings, PLL_VELMORAV_DEVICE_LIMITS* limits);
