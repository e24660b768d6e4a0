// Part and device queries over the process-wide device data index.
#include "platform/device/dev_part_manager.h"

#include <algorithm>

// Answers part and device questions by finding a record in the data index and copying one field
// out of it. The constructor takes a shared reference to the index, so the object goes on using
// the index it found then, even if another is put in place later. Two private lookups turn a
// missing index into a null record, and the getters turn a null record into the invalid value of
// their result type, so an unknown part and unloaded data look alike to the caller.
DEV_PART_MANAGER::DEV_PART_MANAGER() : m_index(platform::dev_data_index()) {}

// Null for an unknown part as well as for a missing index, so the getters need a single test. They
// use the pointer at once and return values, so no pointer into the index leaves this class.
const platform::DEV_PART_RECORD* DEV_PART_MANAGER::part(int part) const {
  return m_index ? m_index->find_part(part) : nullptr;
}

const platform::DEV_DEVICE_RECORD* DEV_PART_MANAGER::device(int device) const {
  return m_index ? m_index->find_device(device) : nullptr;
}

bool DEV_PART_MANAGER::is_real_part(int p) const {
  // Both bounds are strict, so the two marker values are refused even if the index should hold a
  // record under one of them.
  return p > DEV_PART_INVALID && p < DEV_PART_GENERIC && part(p) != nullptr;
}

int DEV_PART_MANAGER::get_part_by_name(std::string_view name) const {
  const platform::DEV_PART_RECORD* record = m_index ? m_index->find_part_by_name(name) : nullptr;
  // The number returned is the one the other part queries take as their argument.
  return record ? record->number : DEV_PART_INVALID;
}

std::string DEV_PART_MANAGER::get_name_of(int p) const {
  const platform::DEV_PART_RECORD* record = part(p);
  return record ? record->name : std::string();
}

DEV_FAMILY_ENUM DEV_PART_MANAGER::get_family_of(int p) const {
  const platform::DEV_PART_RECORD* record = part(p);
  return record ? record->family : DEV_FAMILY_INVALID;
}

DEV_DEVICE_ENUM DEV_PART_MANAGER::get_device_of(int p) const {
  const platform::DEV_PART_RECORD* record = part(p);
  return record ? record->device : DEV_DEVICE_INVALID;
}

DEV_SPEED_ENUM DEV_PART_MANAGER::get_speed_of(int p) const {
  const platform::DEV_PART_RECORD* record = part(p);
  return record ? record->speed : DEV_SPEED_NONE;
}

DEV_TEMPERATURE_ENUM DEV_PART_MANAGER::get_temperature_grade_of(int p) const {
  const platform::DEV_PART_RECORD* record = part(p);
  return record ? record->temperature : DEV_TEMPERATURE_INVALID;
}

DEV_FAMILY_VARIANT_ENUM DEV_PART_MANAGER::get_family_variant_of(int p) const {
  const platform::DEV_PART_RECORD* record = part(p);
  return record ? record->variant : DEV_FAMILY_VARIANT_NONE;
}

int DEV_PART_MANAGER::get_hssi_speed_grade_of(int p) const {
  const platform::DEV_PART_RECORD* record = part(p);
  // 0 does not tell an unknown part from a known one without a transceiver grade; is_real_part
  // does.
  return record ? record->hssi_speed : 0;
}

std::string DEV_PART_MANAGER::get_iobank_revision_of(int p) const {
  const platform::DEV_PART_RECORD* record = part(p);
  return record ? record->iobank_revision : std::string();
}

std::string DEV_PART_MANAGER::get_package_of(int p) const {
  const platform::DEV_PART_RECORD* record = part(p);
  return record ? record->package : std::string();
}

bool DEV_PART_MANAGER::test_part_trait_of(int p, DEV_PART_TRAIT_ENUM trait) const {
  const platform::DEV_PART_RECORD* record = part(p);
  // Binary search needs the record's traits in ascending order; in an unsorted list a trait that
  // is present could be missed.
  return record && std::binary_search(record->traits.begin(), record->traits.end(), trait);
}

std::vector<int> DEV_PART_MANAGER::get_parts_of_family(DEV_FAMILY_ENUM family) const {
  std::vector<int> parts;
  if (m_index) {
    // Copies the enum values into plain ints in the order the index gives them; without an index
    // the list stays empty.
    for (DEV_PART_ENUM p : m_index->parts_of_family(family)) parts.push_back(p);
  }
  return parts;
}

int DEV_PART_MANAGER::get_typical_part_of(DEV_FAMILY_ENUM family) const {
  return m_index ? m_index->typical_part_of(family) : DEV_PART_INVALID;
}

std::string DEV_PART_MANAGER::get_device_name_of(DEV_DEVICE_ENUM d) const {
  const platform::DEV_DEVICE_RECORD* record = device(d);
  return record ? record->name : std::string();
}

DEV_DEVICE_ENUM DEV_PART_MANAGER::get_device_by_name(std::string_view name) const {
  const platform::DEV_DEVICE_RECORD* record = m_index ? m_index->find_device_by_name(name) : nullptr;
  return record ? record->number : DEV_DEVICE_INVALID;
}

DEV_FAMILY_ENUM DEV_PART_MANAGER::get_family_of_device(DEV_DEVICE_ENUM d) const {
  const platform::DEV_DEVICE_RECORD* record = device(d);
  return record ? record->family : DEV_FAMILY_INVALID;
}

DEV_DEVICE_ENUM DEV_PART_MANAGER::get_base_device_of(DEV_DEVICE_ENUM d) const {
  const platform::DEV_DEVICE_RECORD* record = device(d);
  // DEV_DEVICE_INVALID has two meanings here: the device is unknown, or it is known and is a
  // variant of no other device.
  return record ? record->base_device : DEV_DEVICE_INVALID;
}

std::string DEV_PART_MANAGER::get_timing_model_status_of(int p) const {
  const platform::DEV_PART_RECORD* record = part(p);
  // The record holds the status in a form that dstr_get_user_string turns into text; an unknown
  // part never gets that far and gives an empty string.
  return record ? dstr_get_user_string(record->timing_model_status) : std::string();
}

DEV_POWER_MODEL_STATUS_ENUM DEV_PART_MANAGER::get_power_model_status(int p) const {
  const platform::DEV_PART_RECORD* record = part(p);
  // Unlike the timing and device model statuses, this one is returned as its enum value and not as
  // text.
  return record ? record->power_model_status : DEV_POWER_MODEL_STATUS_INVALID;
}

std::string DEV_PART_MANAGER::get_device_model_status_of(int p) const {
  const platform::DEV_PART_RECORD* record = part(p);
  return record ? dstr_get_user_string(record->device_model_status) : std::string();
}

bool DEV_PART_MANAGER::test_device_trait_of(DEV_DEVICE_ENUM d, DEV_DEVICE_TRAIT_ENUM trait) const {
  const platform::DEV_DEVICE_RECORD* record = device(d);
  // As with part traits, the device's trait list must be sorted for this search to find what is
  // there.
  return record && std::binary_search(record->traits.begin(), record->traits.end(), trait);
}
