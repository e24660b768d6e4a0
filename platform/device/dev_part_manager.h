// Part and device queries: name, family, device, base device, grades and traits of a part, read
// from the family files of the device data on first use.
#pragma once

// Overview
//   A value object over the process-wide data index (platform::dev_data_index()); make one on
//   the stack where it is needed:
//       DEV_PART_MANAGER parts;
//       const int part = parts.get_part_by_name("PG4F256C1");
//       if (parts.is_real_part(part)) family = parts.get_family_of(part);
//   Unknown parts and devices give the invalid values (DEV_PART_INVALID, DEV_FAMILY_INVALID,
//   DEV_DEVICE_INVALID, DEV_SPEED_NONE, DEV_TEMPERATURE_INVALID, "" and false); so does every
//   query when the device data cannot be loaded (dev_data_index tells why).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/dev_data_index.h"
#include "platform/device/dev_enums.h"

class DEV_PART_MANAGER {
 public:
  DEV_PART_MANAGER();

  // Strictly between DEV_PART_INVALID and DEV_PART_GENERIC and described by the data.
  bool is_real_part(int part) const;
  // The part of a name in any letter case; DEV_PART_INVALID when none has it.
  int get_part_by_name(std::string_view name) const;
  std::string get_name_of(int part) const;
  DEV_FAMILY_ENUM get_family_of(int part) const;
  DEV_DEVICE_ENUM get_device_of(int part) const;
  DEV_SPEED_ENUM get_speed_of(int part) const;
  // The speed grade shown to users; the same grades as get_speed_of.
  DEV_SPEED_ENUM get_marketing_speed_of(int part) const { return get_speed_of(part); }
  DEV_TEMPERATURE_ENUM get_temperature_grade_of(int part) const;
  DEV_FAMILY_VARIANT_ENUM get_family_variant_of(int part) const;
  // Transceiver speed grade 1..5; 0 when the part has none.
  int get_hssi_speed_grade_of(int part) const;
  std::string get_iobank_revision_of(int part) const;
  std::string get_package_of(int part) const;
  bool test_part_trait_of(int part, DEV_PART_TRAIT_ENUM trait) const;
  // The part's name as users see it (its name in the data).
  std::string get_user_string_name(int part) const { return get_name_of(part); }
  // Model statuses: the texts of the timing and device models ("Final", "Preliminary", ...; "" when
  // the data gives none) and the power model's status (DEV_POWER_MODEL_STATUS_INVALID when none).
  std::string get_timing_model_status_of(int part) const;
  DEV_POWER_MODEL_STATUS_ENUM get_power_model_status(int part) const;
  std::string get_device_model_status_of(int part) const;
  // The parts of a family, ascending; the family's typical part.
  std::vector<int> get_parts_of_family(DEV_FAMILY_ENUM family) const;
  int get_typical_part_of(DEV_FAMILY_ENUM family) const;

  std::string get_device_name_of(DEV_DEVICE_ENUM device) const;
  DEV_DEVICE_ENUM get_device_by_name(std::string_view name) const;
  DEV_FAMILY_ENUM get_family_of_device(DEV_DEVICE_ENUM device) const;
  // The device a device is a variant of; DEV_DEVICE_INVALID (0) when it has none.
  DEV_DEVICE_ENUM get_base_device_of(DEV_DEVICE_ENUM device) const;
  bool test_device_trait_of(DEV_DEVICE_ENUM device, DEV_DEVICE_TRAIT_ENUM trait) const;

 private:
  const platform::DEV_PART_RECORD* part(int part) const;
  const platform::DEV_DEVICE_RECORD* device(int device) const;

  std::shared_ptr<const platform::DEV_DATA_INDEX> m_index;
};
