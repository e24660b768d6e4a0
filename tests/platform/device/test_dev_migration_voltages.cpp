// Supplies of migration parts: the device of a part that is not current is read from its file once
// and kept, by the data index it came from, so another index in place answers from its own files;
// past sixteen kept devices the oldest is read again when asked.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/device/dev_data_index.h"
#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

constexpr int k_first_part = 9950;
constexpr int k_parts = 17;  // one more than the devices kept

// A directory of device data: one family whose parts 9950.. all use one device, whose core supply
// defaults to `core_mv`. `with_device_file` false leaves the device file out.
std::shared_ptr<const platform::DEV_DATA_INDEX> data_dir(const platform::test::SCOPED_TEMP_DIR& dir, int core_mv,
                                                         bool with_device_file = true) {
  std::string parts;
  for (int i = 0; i < k_parts; ++i) {
    parts += std::string(i ? ", " : "") + R"({"name": "M-)" + std::to_string(i) + R"(", "number": )" +
             std::to_string(k_first_part + i) + R"(, "device": "M", "temperature": "COMMERCIAL"})";
  }
  platform::test::write_all(dir.path("m.family.json"),
                            R"({"format": "korvan-device-family", "version": 1, "family": "KELLAN",
"typical_part": "M-0", "devices": [{"name": "M", "number": 9950, "file": "m.device.json"}], "parts": [)" +
                                parts + "]}");
  if (with_device_file) {
    platform::test::write_all(dir.path("m.device.json"),
                              R"({"format": "korvan-device", "version": 1, "family": "KELLAN", "device": "M",
"power_regions": ["CORE"],
"supplies": [{"supply": "VCC", "region": "CORE", "voltages_mv": [800, 850, 900], "default_mv": )" +
                                  std::to_string(core_mv) + "}]}");
  }
  std::string error;
  std::shared_ptr<const platform::DEV_DATA_INDEX> index = platform::DEV_DATA_INDEX::load_dir(dir.dir().string(), &error);
  EXPECT_NE(index, nullptr) << error;
  return index;
}

int core_mv(int part) {
  return DEV_VOLTAGE_INFO::get_voltage_for_migration_device(part, DEV_POWER_SUPPLY_VCC, DEV_POWER_REGION_CORE, 0);
}

// Two indexes that give one part number devices of other voltages, and one whose device file is
// missing: each answers from its own data, however often the scopes change.
TEST(DevMigrationVoltages, EachDataIndexAnswersFromItsOwnFiles) {
  const platform::SCOPED_CURRENT_DEVICE none;
  platform::test::SCOPED_TEMP_DIR dir_900("korvan_migration_a"), dir_850("korvan_migration_b"),
      dir_none("korvan_migration_c");
  const auto index_900 = data_dir(dir_900, 900);
  const auto index_850 = data_dir(dir_850, 850);
  const auto index_none = data_dir(dir_none, 800, false);
  ASSERT_TRUE(index_900 && index_850 && index_none);
  const struct {
    const std::shared_ptr<const platform::DEV_DATA_INDEX>* index;
    int mv;
    bool valid;
  } rows[] = {
      {&index_900, 900, true}, {&index_850, 850, true}, {&index_none, -1, false},
      {&index_900, 900, true}, {&index_none, -1, false}, {&index_850, 850, true},
  };
  for (const auto& row : rows) {
    const platform::SCOPED_DEVICE_DATA_INDEX scoped(*row.index);
    EXPECT_EQ(core_mv(k_first_part), row.mv);
    EXPECT_EQ(DEV_VOLTAGE_INFO::power_supply_is_valid_for_migration_device(k_first_part, DEV_POWER_SUPPLY_VCC),
              row.valid);
  }
}

// A device read once is kept: a change of its file is not seen while sixteen devices are kept after
// it (parts the data does not name keep none), and is once a seventeenth pushes it out.
TEST(DevMigrationVoltages, SixteenDevicesAreKept) {
  const platform::SCOPED_CURRENT_DEVICE none;
  platform::test::SCOPED_TEMP_DIR dir("korvan_migration_kept");
  const auto index = data_dir(dir, 900);
  ASSERT_NE(index, nullptr);
  const platform::SCOPED_DEVICE_DATA_INDEX scoped(index);
  EXPECT_EQ(core_mv(k_first_part), 900);
  data_dir(dir, 850);  // the file changes on disk
  // Parts the data does not name are answered at once and take no place among the kept devices.
  for (int i = 0; i < k_parts; ++i) EXPECT_EQ(core_mv(k_first_part + 30 + i), -1) << i;
  for (int i = 1; i < k_parts - 1; ++i) EXPECT_EQ(core_mv(k_first_part + i), 850) << i;
  EXPECT_EQ(core_mv(k_first_part), 900) << "sixteen kept: still the first read";
  EXPECT_EQ(core_mv(k_first_part + k_parts - 1), 850);
  EXPECT_EQ(core_mv(k_first_part), 850) << "pushed out by the seventeenth: read again";
}

}  // namespace
