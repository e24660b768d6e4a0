// The operating conditions of a compile: the nominal core supply voltage and the lowest and highest
// core junction temperature, read from the revision's settings and checked against the part, or
// copied from and to the compile's chip entry.
#pragma once

// Overview
//       CUT_OPERATING_CONDITIONS conditions(facade);
//       if (!conditions.read_and_verify_operating_conditions_from_acf(false)) fail();
//       conditions.store_operating_conditions_in_chip_entry();
//   The settings are CORE_SUPPLY_VOLTAGE (a voltage name), LOW_JUNCTION_TEMPERATURE and
//   HIGH_JUNCTION_TEMPERATURE (temperature texts, DEV_OPERATING_CONDITIONS::temperature_str_to_int)
//   in the operating-conditions section of the revision's settings. What is not assigned takes the
//   part's default; a default is announced (ICUT_CUT_DEFAULT_OPERATING_CONDITION) where the user
//   could have chosen. Checking the core voltage also checks every supply voltage assignment
//   (CUT_VOLTAGE_UTIL). A value is -1 until it is read or set.
//
// Threads: one object serves one thread; reading may make and destroy the current device.

#include <string>

#include "platform/device/dev_enums.h"

class CMP_FACADE;

class CUT_OPERATING_CONDITIONS {
 public:
  explicit CUT_OPERATING_CONDITIONS(const CMP_FACADE* facade) : m_facade(facade) {}
  CUT_OPERATING_CONDITIONS(const CUT_OPERATING_CONDITIONS&) = default;
  CUT_OPERATING_CONDITIONS& operator=(const CUT_OPERATING_CONDITIONS&) = default;
  ~CUT_OPERATING_CONDITIONS() = default;

  int get_nominal_core_supply_voltage() const { return m_nominal_core_mv; }
  int get_min_core_junction_temp() const { return m_min_junction; }
  int get_max_core_junction_temp() const { return m_max_junction; }
  void set_nominal_core_supply_voltage(int mv) { m_nominal_core_mv = mv; }
  void set_min_core_junction_temp(int celsius) { m_min_junction = celsius; }
  void set_max_core_junction_temp(int celsius) { m_max_junction = celsius; }

  // Reads and checks the three conditions; true with them stored in the object. quiet posts no
  // message of its own (the supply check still posts its errors) and changes no decision. False
  // for an illegal core voltage (error, values kept), illegal supply voltages, or an illegal
  // temperature range (warnings with the legal values, then the range error) unless the family
  // allows derating and the switch "cut_allow_temperature_derating" (default on) is on. A facade
  // without a real part resets the values to -1 and answers false.
  bool read_and_verify_operating_conditions_from_acf(bool quiet);
  // The chip entry's values; false, values untouched, without a chip entry.
  bool read_operating_conditions_from_chip_entry();
  // Hands the values to the chip entry (internal error without one) and prints them on the debug
  // channel.
  bool store_operating_conditions_in_chip_entry();

  // The family of the part named by the chip's MIGRATION_DEVICE assignment (*part set), else
  // DEV_FAMILY_INVALID (*part untouched).
  DEV_FAMILY_ENUM get_technology_migration_device_family(int* part) const;

 private:

  int m_nominal_core_mv = -1;
  int m_min_junction = -1;
  int m_max_junction = -1;
  const CMP_FACADE* m_facade;
};
