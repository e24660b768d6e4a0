// The current device: create by part and as a family's typical device, destroy, failures that
// leave the current device alone, the scoped setter; and the part manager's answers.
#include <gtest/gtest.h>

#include "platform/device/dev_data_index.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"

namespace {

// Each test starts and ends without a current device, whatever it does in between.
class DmgrUtility : public testing::Test {
 protected:
  // gtest builds a fresh fixture around each test body, so this member sets the current device
  // aside before the body and puts it back afterwards, even when a failed ASSERT leaves the body
  // early. A device that the test created and left current goes with it.
  platform::SCOPED_CURRENT_DEVICE m_none;
};

// Follows one device through its whole life: look up the part, create the device, compare its
// basic info with what the part manager says, destroy it.
TEST_F(DmgrUtility, CreateByPartAndDestroy) {
  EXPECT_EQ(DMGR_UTILITY::get_current_device(), nullptr);
  DEV_PART_MANAGER parts;
  // The name is given in lower case on purpose: the lookup ignores case, while get_name_of answers
  // with the spelling of the data, "PG10-P128-C1".
  const int part = parts.get_part_by_name("pg10-p128-c1");
  ASSERT_TRUE(parts.is_real_part(part));
  ASSERT_TRUE(DMGR_UTILITY::create_device(part)) << platform::dmgr_last_error();
  // The device belongs to DMGR_UTILITY. This pointer is only borrowed and must not be used after
  // destroy_current_device below.
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->get_basic_info()->get_part_enum(), part);
  EXPECT_EQ(device->get_basic_info()->get_family_enum(), DEV_FAMILY_PELGAR);
  EXPECT_EQ(device->get_basic_info()->get_base_family_enum(), DEV_FAMILY_PELGAR);
  EXPECT_EQ(device->get_basic_info()->get_device_enum(), parts.get_device_of(part));
  // A successful creation leaves the last error empty, so a caller can tell an old reason from a
  // new one.
  EXPECT_EQ(platform::dmgr_last_error(), "");
  DMGR_UTILITY::destroy_current_device();
  EXPECT_EQ(DMGR_UTILITY::get_current_device(), nullptr);
  DMGR_UTILITY::destroy_device();  // nothing to destroy: no harm
}

// Each pass creates a device while the one of the previous family is still current, so this also
// covers replacing a device without destroying it first.
TEST_F(DmgrUtility, TypicalDeviceOfEveryFamily) {
  DEV_PART_MANAGER parts;
  for (DEV_FAMILY_ENUM family :
       {DEV_FAMILY_DRAVON, DEV_FAMILY_HALVRIN, DEV_FAMILY_ARDEN, DEV_FAMILY_DURROW_C}) {
    ASSERT_TRUE(DMGR_UTILITY::create_typical_device(family)) << platform::dmgr_last_error();
    const DEV_BASIC_INFO* basic = DMGR_UTILITY::get_current_device()->get_basic_info();
    EXPECT_EQ(basic->get_family_enum(), family);
    // The typical device has to be built from the very part that the part manager names as
    // typical, so both must read the same data.
    EXPECT_EQ(basic->get_part_enum(), parts.get_typical_part_of(family));
  }
}

TEST_F(DmgrUtility, FailedCreationsLeaveTheCurrentDevice) {
  ASSERT_TRUE(DMGR_UTILITY::create_typical_device(DEV_FAMILY_PELGAR));
  // Kept to compare addresses later: a failed creation must leave the same object current, not an
  // equal one built again.
  DEV_DEVICE* before = DMGR_UTILITY::get_current_device();
  const struct {
    // Chooses the function that receives `value`: true reads it as a family for
    // create_typical_device, false as a part number for create_device.
    bool typical;
    int value;
    std::string why;
  } cases[] = {
      {false, DEV_PART_INVALID, "part 0 is not a part of the device data"},
      {false, DEV_PART_GENERIC, "part 65535 is not a part of the device data"},
      {false, 4711, "part 4711 is not a part of the device data"},
      {false, -1, "part -1 is not a part of the device data"},
      {true, DEV_FAMILY_INVALID, "family 0 has no typical part in the device data"},
      {true, DEV_FAMILY_GENERIC, "family 72 has no typical part in the device data"},
  };
  for (const auto& c : cases) {
    const bool created = c.typical
                             ? DMGR_UTILITY::create_typical_device(static_cast<DEV_FAMILY_ENUM>(c.value))
                             : DMGR_UTILITY::create_device(c.value);
    EXPECT_FALSE(created) << c.value;
    // The reason names the rejected value, so every row also proves that the text was written anew
    // and not left over from the row before.
    EXPECT_EQ(platform::dmgr_last_error(), c.why);
    EXPECT_EQ(DMGR_UTILITY::get_current_device(), before);
  }
}

// The current device goes from Dravon to Yuldrin, to none, to Quor, and then back to Yuldrin and
// Dravon as the scopes close. Each scope restores what it found when it was built, so scopes have
// to end in the reverse order of their creation, as block nesting ensures.
TEST_F(DmgrUtility, ScopedDeviceRestoresThePreviousOne) {
  DEV_PART_MANAGER parts;
  ASSERT_TRUE(DMGR_UTILITY::create_typical_device(DEV_FAMILY_DRAVON));
  DEV_DEVICE* outer = DMGR_UTILITY::get_current_device();
  {
    platform::SCOPED_CURRENT_DEVICE scoped(parts.get_typical_part_of(DEV_FAMILY_YULDRIN));
    ASSERT_NE(scoped.get(), nullptr);
    EXPECT_EQ(scoped.get()->get_basic_info()->get_family_enum(), DEV_FAMILY_YULDRIN);
    {
      // Built without a part, the scope clears the current device but keeps the Yuldrin one aside
      // for its end.
      platform::SCOPED_CURRENT_DEVICE none;
      EXPECT_EQ(DMGR_UTILITY::get_current_device(), nullptr);
      // A device created inside a scope goes with the scope.
      ASSERT_TRUE(DMGR_UTILITY::create_typical_device(DEV_FAMILY_QUOR));
    }
    // The Quor device was made current inside the inner block, yet the end of that block has to
    // bring Yuldrin back.
    EXPECT_EQ(DMGR_UTILITY::get_current_device()->get_basic_info()->get_family_enum(), DEV_FAMILY_YULDRIN);
    // A scope for an unknown part holds no device, and get() reports this as null. It is declared
    // after `scoped` and so ends first, putting Yuldrin back before `scoped` puts back the outer
    // device.
    platform::SCOPED_CURRENT_DEVICE unknown(4711);
    EXPECT_EQ(unknown.get(), nullptr);
  }
  // Comparing pointers shows that the outer device was only set aside and never rebuilt.
  EXPECT_EQ(DMGR_UTILITY::get_current_device(), outer);
}

// Uses small hand-made data in place of the shipped data. The family text is well formed but names
// a device file that does not exist, so the failure appears only when a device is created, not
// when the index is built.
TEST_F(DmgrUtility, BrokenDeviceDataFailsCleanly) {
  auto index = std::make_shared<platform::DEV_DATA_INDEX>();
  std::string error;
  // finish() has to follow the last added family, and && keeps it from running if the text was
  // refused. The directory argument is the base for the device file: "/nonexistent" and
  // "k.device.json" give the path in the error checked below.
  ASSERT_TRUE(index->add_family_text(R"({"format": "korvan-device-family", "version": 1, "family": "KELLAN",
    "typical_part": "K-1", "devices": [{"name": "K", "number": 9900, "file": "k.device.json"}],
    "parts": [{"name": "K-1", "number": 9900, "device": "K", "temperature": "COMMERCIAL"}]})",
                                     "k.family.json", "/nonexistent", &error) &&
              index->finish(&error))
      << error;
  {
    // While this scope lives, both device creation and the part manager answer from the small
    // index.
    platform::SCOPED_DEVICE_DATA_INDEX data(index);
    EXPECT_FALSE(DMGR_UTILITY::create_typical_device(DEV_FAMILY_KELLAN));
    EXPECT_EQ(platform::dmgr_last_error(), "/nonexistent/k.device.json: cannot be read");
    // Pelgar is part of the shipped data but not of this index; nothing falls back to the shipped
    // data.
    EXPECT_FALSE(DMGR_UTILITY::create_typical_device(DEV_FAMILY_PELGAR));
    EXPECT_EQ(DEV_PART_MANAGER().get_part_by_name("K-1"), 9900);
    EXPECT_EQ(DEV_PART_MANAGER().get_part_by_name("PG10-P128-C1"), DEV_PART_INVALID);
  }
  {
    // A null index means no data at all, which is different from having no scope.
    platform::SCOPED_DEVICE_DATA_INDEX no_data(nullptr);
    // Part 5201 is real in the shipped data, as the last check of this test shows, so the failure
    // comes from the scope alone.
    EXPECT_FALSE(DMGR_UTILITY::create_device(5201));
    EXPECT_EQ(platform::dmgr_last_error(), "no device data in this scope");
    EXPECT_FALSE(DEV_PART_MANAGER().is_real_part(5201));
    EXPECT_EQ(DEV_PART_MANAGER().get_family_of(5201), DEV_FAMILY_INVALID);
  }
  EXPECT_EQ(DMGR_UTILITY::get_current_device(), nullptr);
  EXPECT_TRUE(DEV_PART_MANAGER().is_real_part(5201)) << "the shipped data is back";
}

// The part manager answers from the data index alone, so no current device is needed here and the
// fixture is not used.
TEST(DevPartManager, PartsDevicesGradesAndTraits) {
  DEV_PART_MANAGER parts;
  const int small = parts.get_part_by_name("PG10-P128-C1");
  const int large = parts.get_part_by_name("PG80-P400-I2");
  ASSERT_TRUE(parts.is_real_part(small));
  ASSERT_TRUE(parts.is_real_part(large));
  EXPECT_EQ(parts.get_name_of(small), "PG10-P128-C1");
  EXPECT_EQ(parts.get_family_of(large), DEV_FAMILY_PELGAR);
  EXPECT_EQ(parts.get_speed_of(small), DEV_SPEED_S1);
  // The marketing speed is asked through a separate call from the speed above, so the two may
  // differ for a part.
  EXPECT_EQ(parts.get_marketing_speed_of(large), DEV_SPEED_S2);
  EXPECT_EQ(parts.get_temperature_grade_of(large), DEV_TEMPERATURE_INDUSTRIAL);
  EXPECT_EQ(parts.get_family_variant_of(large), DEV_FAMILY_VARIANT_GX);
  EXPECT_EQ(parts.get_hssi_speed_grade_of(large), 2);
  EXPECT_EQ(parts.get_hssi_speed_grade_of(small), 0);
  EXPECT_EQ(parts.get_package_of(small), "P128");
  EXPECT_TRUE(parts.test_part_trait_of(large, DEV_PART_TRAIT_SUPPORTS_SIMPLE_QUAD_PORT));
  EXPECT_FALSE(parts.test_part_trait_of(small, DEV_PART_TRAIT_SUPPORTS_SIMPLE_QUAD_PORT));
  // The comparison covers the order as well: the family has exactly these two parts, the small one
  // first.
  EXPECT_EQ(parts.get_parts_of_family(DEV_FAMILY_PELGAR), (std::vector<int>{small, large}));
  // The typical part is not simply the first in the list: here it is the second.
  EXPECT_EQ(parts.get_typical_part_of(DEV_FAMILY_PELGAR), large);
  // Model statuses of the shipped parts; a part outside the data has none.
  EXPECT_EQ(parts.get_user_string_name(large), "PG80-P400-I2");
  EXPECT_EQ(parts.get_timing_model_status_of(large), "Final");
  EXPECT_EQ(parts.get_power_model_status(large), DEV_POWER_MODEL_STATUS_FINAL);
  EXPECT_EQ(parts.get_device_model_status_of(large), "Final");
  EXPECT_EQ(parts.get_timing_model_status_of(small), "Preliminary");
  EXPECT_EQ(parts.get_power_model_status(small), DEV_POWER_MODEL_STATUS_PRELIMINARY);
  EXPECT_EQ(parts.get_device_model_status_of(small), "Preliminary");
  EXPECT_EQ(parts.get_timing_model_status_of(DEV_PART_INVALID), "");
  EXPECT_EQ(parts.get_power_model_status(DEV_PART_INVALID), DEV_POWER_MODEL_STATUS_INVALID);
  EXPECT_EQ(parts.get_device_model_status_of(DEV_PART_INVALID), "");

  // Devices: the silicon-revision devices of the Pelgar map, a base device, device traits.
  EXPECT_EQ(parts.get_device_of(large), 801);
  EXPECT_EQ(parts.get_device_of(small), 852);
  EXPECT_EQ(parts.get_base_device_of(static_cast<DEV_DEVICE_ENUM>(852)), 801);
  // 852 leads to 801, and 801 is itself a base, which is told by the invalid device and not by
  // returning 801 again.
  EXPECT_EQ(parts.get_base_device_of(static_cast<DEV_DEVICE_ENUM>(801)), DEV_DEVICE_INVALID);
  EXPECT_EQ(parts.get_device_name_of(static_cast<DEV_DEVICE_ENUM>(801)), "PG80");
  EXPECT_EQ(parts.get_device_by_name("pg80"), 801);
  // The trait is asked of a device, not of a part, so the part name is first turned into its
  // device.
  const DEV_DEVICE_ENUM halvrin_small = parts.get_device_of(parts.get_part_by_name("HV10-P128-C1"));
  EXPECT_TRUE(parts.test_device_trait_of(halvrin_small, DEV_DEVICE_TRAIT_USES_DSP_FROM_PREVIOUS_FAMILY));
  EXPECT_FALSE(parts.test_device_trait_of(halvrin_small, DEV_DEVICE_TRAIT_NO_DSP_NEGATE));

  // Unknown values give the invalid answers.
  for (int part : {static_cast<int>(DEV_PART_INVALID), static_cast<int>(DEV_PART_GENERIC), 4711, -5}) {
    // Callers may pass any integer: reserved numbers, unused ones and negative ones all get a
    // fixed invalid answer and no failure.
    EXPECT_FALSE(parts.is_real_part(part));
    EXPECT_EQ(parts.get_family_of(part), DEV_FAMILY_INVALID);
    EXPECT_EQ(parts.get_device_of(part), DEV_DEVICE_INVALID);
    EXPECT_EQ(parts.get_speed_of(part), DEV_SPEED_NONE);
    EXPECT_EQ(parts.get_temperature_grade_of(part), DEV_TEMPERATURE_INVALID);
    EXPECT_EQ(parts.get_name_of(part), "");
  }
  EXPECT_EQ(parts.get_part_by_name(""), DEV_PART_INVALID);
  EXPECT_EQ(parts.get_part_by_name("AUTO"), DEV_PART_INVALID);
  EXPECT_EQ(parts.get_base_device_of(static_cast<DEV_DEVICE_ENUM>(4711)), DEV_DEVICE_INVALID);
}

}  // namespace
