// The index of the device data: which families have which devices and parts, read from the family
// files (*.family.json) of the device data directory; and the process-wide index.
#pragma once

// Overview
//   A family file describes one family: its devices (number, name, base device, device traits and
//   the device file with the device's content) and its parts (number, name, device, speed and
//   temperature grade, family variant, part traits, ...). docs/formats.md ("Device data files")
//   describes the files. The index reads every family file of a directory, in file-name order, and
//   checks each file and the whole: numbers and names are unique across all files, references
//   resolve. A device's own file is read only when the device is created (dev_device_file.h).
//       std::string error;
//       auto index = platform::DEV_DATA_INDEX::load_dir(dir, &error);   // null with file:line:col
//   The process-wide index (dev_data_index()) is loaded from dev_data_dir() on first use; tests put
//   their own in place with SCOPED_DEVICE_DATA_INDEX.
//
// Invariants
//   - a loaded index is immutable; records stay at their addresses for the index's life;
//   - iteration over parts and devices is in ascending number order.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/dev_enums.h"

namespace platform {

struct DEV_DEVICE_RECORD {
  DEV_DEVICE_ENUM number = DEV_DEVICE_INVALID;
  std::string name;
  DEV_FAMILY_ENUM family = DEV_FAMILY_INVALID;
  DEV_DEVICE_ENUM base_device = DEV_DEVICE_INVALID;  // DEV_DEVICE_INVALID: none
  std::vector<DEV_DEVICE_TRAIT_ENUM> traits;         // ascending
  std::string path;                                  // the device file
};

// What a part allows of its operating conditions (see DEV_OPERATING_CONDITIONS); `present` is
// false for a part whose entry gives none.
struct DEV_PART_OPERATING_CONDITIONS {
  bool present = false;
  std::vector<int> core_mv;  // the file's order
  int default_core_mv = -1;
  bool selectable_core_voltage = false;
  std::vector<int> min_temps, max_temps;  // ascending
  int default_min_temp = 0;
  int default_max_temp = 0;
  bool selectable_temperature_range = false;
};

struct DEV_PART_RECORD {
  DEV_PART_ENUM number = DEV_PART_INVALID;
  std::string name;
  DEV_FAMILY_ENUM family = DEV_FAMILY_INVALID;
  DEV_DEVICE_ENUM device = DEV_DEVICE_INVALID;
  DEV_SPEED_ENUM speed = DEV_SPEED_NONE;
  DEV_TEMPERATURE_ENUM temperature = DEV_TEMPERATURE_INVALID;
  DEV_FAMILY_VARIANT_ENUM variant = DEV_FAMILY_VARIANT_NONE;
  int hssi_speed = 0;  // transceiver speed grade 1..5; 0: none
  std::string iobank_revision;
  std::string package;
  std::vector<DEV_PART_TRAIT_ENUM> traits;  // ascending
  DEV_PART_OPERATING_CONDITIONS operating_conditions;
  // How far the part's timing, power and device models are (INVALID: the file gives none).
  DEV_POWER_MODEL_STATUS_ENUM timing_model_status = DEV_POWER_MODEL_STATUS_INVALID;
  DEV_POWER_MODEL_STATUS_ENUM power_model_status = DEV_POWER_MODEL_STATUS_INVALID;
  DEV_POWER_MODEL_STATUS_ENUM device_model_status = DEV_POWER_MODEL_STATUS_INVALID;
};

class DEV_DATA_INDEX {
 public:
  // Reads every "*.family.json" of `dir`. Null with "file:line:column: what" (or "dir: what") in
  // *error when a file is broken, the directory cannot be read or holds no family file.
  static std::unique_ptr<DEV_DATA_INDEX> load_dir(const std::string& dir, std::string* error);

  // Building by hand (tests, tools): add family texts, then finish. Device files named by a family
  // text are taken relative to `dir`. False with the error; the index must not be used after a
  // failed add or finish.
  bool add_family_text(std::string_view text, const std::string& file_name, const std::string& dir,
                       std::string* error);
  bool finish(std::string* error);

  const DEV_PART_RECORD* find_part(int part) const;
  // Any letter case.
  const DEV_PART_RECORD* find_part_by_name(std::string_view name) const;
  const DEV_DEVICE_RECORD* find_device(int device) const;
  const DEV_DEVICE_RECORD* find_device_by_name(std::string_view name) const;
  // DEV_PART_INVALID when the family has no family file.
  DEV_PART_ENUM typical_part_of(DEV_FAMILY_ENUM family) const;

  const std::map<int, DEV_PART_RECORD>& parts() const { return m_parts; }
  const std::map<int, DEV_DEVICE_RECORD>& devices() const { return m_devices; }
  std::vector<DEV_PART_ENUM> parts_of_family(DEV_FAMILY_ENUM family) const;
  // The family files read, in reading order.
  const std::vector<std::string>& family_files() const { return m_files; }

 private:
  struct PENDING_BASE {
    int device;
    std::string base_name;
    std::string error;  // placed at the reference
  };

  std::map<int, DEV_PART_RECORD> m_parts;
  std::map<int, DEV_DEVICE_RECORD> m_devices;
  std::map<std::string, int> m_part_by_name;    // upper-case name
  std::map<std::string, int> m_device_by_name;  // upper-case name
  std::map<int, DEV_PART_ENUM> m_typical;       // by family
  std::map<int, std::string> m_family_file;     // by family
  std::vector<PENDING_BASE> m_pending;
  std::vector<std::string> m_files;
};

// The device data directory: $KORVAN_DEVICE_DATA when set and not empty, else the source tree's
// data/devices.
std::string dev_data_dir();

// The process-wide index, loaded from dev_data_dir() on first use. Null when the data cannot be
// loaded; *error (when not null) then tells why. A failed load is remembered until
// dev_reset_data_index().
std::shared_ptr<const DEV_DATA_INDEX> dev_data_index(std::string* error = nullptr);
// Forget the process-wide index; the next use loads it again.
void dev_reset_data_index();

// Puts an index in place of the process-wide one for the scope, and restores the previous one.
class SCOPED_DEVICE_DATA_INDEX {
 public:
  explicit SCOPED_DEVICE_DATA_INDEX(std::shared_ptr<const DEV_DATA_INDEX> index);
  ~SCOPED_DEVICE_DATA_INDEX();
  SCOPED_DEVICE_DATA_INDEX(const SCOPED_DEVICE_DATA_INDEX&) = delete;
  SCOPED_DEVICE_DATA_INDEX& operator=(const SCOPED_DEVICE_DATA_INDEX&) = delete;

 private:
  std::shared_ptr<const DEV_DATA_INDEX> m_previous;
  bool m_previous_loaded;
  std::string m_previous_error;
};

}  // namespace platform
