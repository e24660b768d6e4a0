// Tests of the regression-test store: values by section and key, the store file, regression-test mode.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/cfg_switches.h"
#include "platform/base/tst_regtest.h"

namespace {

std::string temp_path(const std::string& stem) {
  static std::atomic<int> counter{0};
  return ::testing::TempDir() + "korvan_regtest_" + stem + "_" + std::to_string(::getpid()) + "_" +
         std::to_string(counter++) + ".txt";
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
}

// Each test starts with no switches and an empty store.
class RegtestStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::cfg_clear_overrides();
    platform::cfg_load_file("/nonexistent/korvan_regtest_test.ini");
    platform::tst_clear();
  }
  void TearDown() override {
    platform::tst_clear();
    platform::cfg_clear_overrides();
    platform::cfg_reload();
    for (const std::string& p : m_files) std::filesystem::remove(p);
  }
  std::string file_with(const std::string& text) {
    m_files.push_back(temp_path("store"));
    write_file(m_files.back(), text);
    return m_files.back();
  }

 private:
  std::vector<std::string> m_files;
};

TEST_F(RegtestStoreTest, ValuesBySectionAndKey) {
  std::string value = "untouched";
  EXPECT_FALSE(tst_get_value("General Section", "SCL_RESOURCE_USED", value));
  EXPECT_EQ(value, "untouched");

  tst_set_value("General Section", "SCL_RESOURCE_USED", "ON");
  tst_set_value("Other", "SCL_RESOURCE_USED", "off");
  ASSERT_TRUE(tst_get_value("general section", "scl_resource_used", value));
  EXPECT_EQ(value, "ON");
  ASSERT_TRUE(tst_get_value("Other", "SCL_RESOURCE_USED", value));
  EXPECT_EQ(value, "off");

  // A written result replaces the value, text kept exactly.
  tst_set_value("General Section", "SCL_RESOURCE_USED", "3 inputs 2 outputs, \n  4 lcells");
  ASSERT_TRUE(tst_get_value("General Section", "SCL_RESOURCE_USED", value));
  EXPECT_EQ(value, "3 inputs 2 outputs, \n  4 lcells");

  // The section-less forms use the general section.
  EXPECT_EQ(platform::tst_get_value("SCL_RESOURCE_USED"), "3 inputs 2 outputs, \n  4 lcells");
  EXPECT_EQ(platform::tst_get_value("absent", "fallback"), "fallback");
  platform::tst_set_value("POST_SYN_FF_USE", "on");
  ASSERT_TRUE(tst_get_value("General Section", "post_syn_ff_use", value));
  EXPECT_EQ(value, "on");
}

TEST_F(RegtestStoreTest, RegtestModeFollowsTheSwitchAndTheStoredValues) {
  EXPECT_FALSE(tst_is_regtest_mode());
  platform::tst_set_value("k", "v");
  EXPECT_TRUE(tst_is_regtest_mode());
  platform::tst_clear();
  EXPECT_FALSE(tst_is_regtest_mode());
  EXPECT_EQ(platform::tst_get_value("k", "gone"), "gone");
  platform::cfg_set_override("regtest_mode", "on");
  EXPECT_TRUE(tst_is_regtest_mode());
}

TEST_F(RegtestStoreTest, StoreFileNamedByTheSwitch) {
  const std::string first = file_with(
      "plain = general value\n"
      "[General Section]\n"
      "MAC_UNIFIED_BASIC_UTIL_TEST = on\n"
      "bad key = 1\n"
      "[Other Section]\n"
      "plain = other value\n");
  const std::string second = file_with("plain = second file\n");

  EXPECT_FALSE(tst_is_regtest_mode());
  ::testing::internal::CaptureStderr();
  platform::cfg_set_override("regtest_store_file", first);
  std::string value;
  ASSERT_TRUE(tst_get_value("General Section", "mac_unified_basic_util_test", value));
  EXPECT_EQ(value, "on");
  EXPECT_EQ(platform::tst_get_value("plain"), "general value");
  ASSERT_TRUE(tst_get_value("other section", "PLAIN", value));
  EXPECT_EQ(value, "other value");
  EXPECT_TRUE(tst_is_regtest_mode());
  // Unrelated switch changes do not read the file again, so its problem is reported once.
  platform::cfg_set_override("unrelated_switch", "on");
  EXPECT_EQ(platform::tst_get_value("plain"), "general value");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find(first + ":4:4:"), 0u) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;

  // A value set in the process wins over the file.
  platform::tst_set_value("plain", "in process");
  EXPECT_EQ(platform::tst_get_value("plain"), "in process");
  ::testing::internal::CaptureStderr();
  platform::tst_clear();  // the file is read, and its problem reported, again
  EXPECT_EQ(platform::tst_get_value("plain"), "general value");
  EXPECT_NE(::testing::internal::GetCapturedStderr().find(first + ":4:4:"), std::string::npos);

  // Naming another file replaces the file values.
  platform::cfg_set_override("regtest_store_file", second);
  EXPECT_EQ(platform::tst_get_value("plain"), "second file");
  EXPECT_FALSE(tst_get_value("General Section", "MAC_UNIFIED_BASIC_UTIL_TEST", value));

  // tst_clear makes the next lookup read the file again.
  write_file(second, "plain = edited\n");
  EXPECT_EQ(platform::tst_get_value("plain"), "second file");
  platform::tst_clear();
  EXPECT_EQ(platform::tst_get_value("plain"), "edited");

  // A missing store file is an empty store.
  platform::cfg_set_override("regtest_store_file", second + ".missing");
  EXPECT_EQ(platform::tst_get_value("plain", "none"), "none");
  EXPECT_FALSE(tst_is_regtest_mode());
}

}  // namespace
