// The device settings of a PLL and its limits from the family's PLL tables: exact frequencies,
// integer forms rounded inward, and what answers 0.
#include <gtest/gtest.h>

#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/pll/pll_device_settings.h"

namespace {

// Frequencies in MHz are 1000000 divided by the period in ps, so the shortest period gives the
// maximum and the longest the minimum. They are kept as exact fractions; only the integer getters
// round.
TEST(PllDeviceSettings, LimitsComeFromTheFamilysTimingRecord) {
  PLL_VELMORAV_DEVICE_SETTINGS settings;
  settings.m_family_name = "Dravon";
  settings.m_pll_kind = PLL_DEVICE_KIND_IOPLL;
  PLL_VELMORAV_DEVICE_LIMITS limits;
  ASSERT_EQ(pll_get_device_limits(settings, &limits), 1);
  // The default record: VCO periods 500 .. 3333 ps over both post-scale rows, PFD 1000 .. 100000 ps.
  EXPECT_EQ(limits.m_vco_max_mhz, BIG_FRACTION(2000));
  // 1000000 / 3333 is about 300.03, which has no exact decimal form, hence the comparison as a
  // fraction.
  EXPECT_EQ(limits.m_vco_min_mhz, BIG_FRACTION(1000000, 3333));
  EXPECT_EQ(limits.m_integer_pfd_max_mhz, BIG_FRACTION(1000));
  EXPECT_EQ(limits.m_integer_pfd_min_mhz, BIG_FRACTION(10));
  EXPECT_EQ(limits.get_vco_min_mhz(), 301);  // 300.03 rounds up: inside the range
  EXPECT_EQ(limits.get_vco_max_mhz(), 2000);
  EXPECT_EQ(limits.get_integer_pfd_min_mhz(), 10);
  EXPECT_EQ(limits.get_integer_pfd_max_mhz(), 1000);
  // A speed grade with its own record.
  settings.m_speed_text = "1";
  ASSERT_EQ(pll_get_device_limits(settings, &limits), 1);
  EXPECT_EQ(limits.m_vco_max_mhz, BIG_FRACTION(1000000, 450));
  // 1000000 / 450 is about 2222.2. A maximum rounds down, where the minimum above rounds up, so
  // the integer stays within the exact limit.
  EXPECT_EQ(limits.get_vco_max_mhz(), 2222);
  EXPECT_EQ(limits.m_integer_pfd_max_mhz, BIG_FRACTION(1000000, 900));
}

TEST(PllDeviceSettings, MissingTablesAnswerZeroAndWriteNothing) {
  // The rows fail in different ways: an unknown family, a known family with a kind it has no table
  // for (above and below the valid ones), and an empty family name.
  const struct {
    const char* family;
    int kind;
  } rows[] = {{"NoSuchFamily", PLL_DEVICE_KIND_IOPLL}, {"Dravon", 3}, {"Dravon", -1}, {"", PLL_DEVICE_KIND_GENERAL}};
  for (const auto& row : rows) {
    PLL_VELMORAV_DEVICE_SETTINGS settings;
    settings.m_family_name = row.family;
    settings.m_pll_kind = row.kind;
    PLL_VELMORAV_DEVICE_LIMITS limits;
    // A marker value: if it is still 7 after the call, the failed lookup did not touch the output.
    limits.m_vco_max_mhz = BIG_FRACTION(7);
    EXPECT_EQ(pll_get_device_limits(settings, &limits), 0) << row.family << " " << row.kind;
    EXPECT_EQ(limits.m_vco_max_mhz, BIG_FRACTION(7));
  }
  PLL_VELMORAV_DEVICE_SETTINGS settings;
  EXPECT_EQ(pll_get_device_limits(settings, nullptr), 0);
}

TEST(PllDeviceSettings, SettingsAreTheCurrentDevices) {
  PLL_VELMORAV_DEVICE_SETTINGS settings;
  settings.m_family = 99;
  {
    // With no current device the call returns false and the 99 set above must survive. The inner
    // block ends this state before a real device is set.
    platform::SCOPED_CURRENT_DEVICE none;
    EXPECT_FALSE(KVT_DEVICE_UTILITY::get_device_settings(&settings));
    EXPECT_EQ(settings.m_family, 99);
  }
  const DEV_PART_MANAGER parts;
  const int part = parts.get_typical_part_of(DEV_FAMILY_DRAVON);
  // The part stays current until the end of the test, so the calls below all see it.
  platform::SCOPED_CURRENT_DEVICE device(part);
  ASSERT_TRUE(KVT_DEVICE_UTILITY::get_device_settings(&settings));
  EXPECT_EQ(settings.m_family, DEV_FAMILY_DRAVON);
  EXPECT_EQ(settings.m_family_name, "Dravon");
  EXPECT_EQ(settings.m_part, part);
  EXPECT_EQ(settings.m_part_name, parts.get_name_of(part));
  EXPECT_EQ(settings.m_pll_kind, PLL_DEVICE_KIND_GENERAL);
  PLL_VELMORAV_DEVICE_LIMITS limits;
  // The settings filled from the device can be passed on unchanged to look up the limits.
  EXPECT_EQ(pll_get_device_limits(settings, &limits), 1);
  // A device is still current here, so the refusal comes from the null pointer alone.
  EXPECT_FALSE(KVT_DEVICE_UTILITY::get_device_settings(nullptr));
}

}  // namespace
