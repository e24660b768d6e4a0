// Loading libatomkit.so by its full path runs its load sequence in one fixed order; unloading runs it
// backwards. The steps announce themselves on the "CUT" debug channel, which the tests capture.
#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <vector>

#include "platform/base/exit_state.h"
#include "platform/base/mem_segments.h"
#include "platform/base/thr_loader.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_registry.h"
#include "platform/messages/msg_sink.h"
#include "platform/symbols/ksym.h"

namespace {

// The step numbers of the captured "load step" or "unload step" lines, in the order printed.
std::vector<int> steps_of(const platform::MSG_CAPTURE& capture, const std::string& prefix) {
  std::vector<int> steps;
  for (const platform::MSG_DEBUG_RECORD& line : capture.debug_lines()) {
    if (line.module != "CUT" || line.text.rfind(prefix, 0) != 0) continue;
    steps.push_back(std::stoi(line.text.substr(prefix.size())));
  }
  return steps;
}

class AtomkitLoad : public testing::Test {
 protected:
  void SetUp() override {
    msg_initialize();
    platform::msg_debug_enable("CUT", 3);
  }
  void TearDown() override {
    platform::msg_debug_enable("CUT", 0);
    platform::set_main_eh_enabled(true);
  }
};

void previous_handler() { std::abort(); }

TEST_F(AtomkitLoad, LoadRegistersIdsAndUnloadWithdrawsThem) {
  ASSERT_FALSE(platform::msg_registered_type(20448).has_value()) << "library already loaded";
  ASSERT_FALSE(platform::mem_tag_is_registered("CUT"));

  THR_DRL_HANDLE handle = thr_drl_load(ATOMKIT_LIBRARY_PATH);
  ASSERT_NE(handle, nullptr) << platform::thr_drl_last_error();
  EXPECT_TRUE(platform::mem_tag_is_registered("CUT"));
  EXPECT_EQ(platform::msg_registered_type(20448), MSG_TYPE_ERROR);    // a catalogue error
  EXPECT_EQ(platform::msg_registered_type(129000), MSG_TYPE_WARNING); // a legality-rule warning
  EXPECT_EQ(platform::msg_registered_type(130011), MSG_TYPE_INFO);    // an auxiliary info

  thr_drl_unload(handle);
  EXPECT_FALSE(platform::msg_registered_type(20448).has_value());
  EXPECT_FALSE(platform::mem_tag_is_registered("CUT"));
}

TEST_F(AtomkitLoad, StepsRunInOrderAndUnloadRunsThemBackwards) {
  const std::vector<int> k_order = {1, 2, 3, 4, 6, 10, 12, 13, 14, 16, 17, 18, 19, 20, 21};
  platform::MSG_CAPTURE capture;
  THR_DRL_HANDLE handle = thr_drl_load(ATOMKIT_LIBRARY_PATH);
  ASSERT_NE(handle, nullptr) << platform::thr_drl_last_error();
  EXPECT_EQ(steps_of(capture, "load step "), k_order);
  EXPECT_TRUE(steps_of(capture, "unload step ").empty());

  thr_drl_unload(handle);
  const std::vector<int> backwards(k_order.rbegin(), k_order.rend());
  EXPECT_EQ(steps_of(capture, "unload step "), backwards);
}

TEST_F(AtomkitLoad, PropertySymbolsExistAfterLoad) {
  THR_DRL_HANDLE handle = thr_drl_load(ATOMKIT_LIBRARY_PATH);
  ASSERT_NE(handle, nullptr) << platform::thr_drl_last_error();
  const KSYM properties = KSYM::find_namespace("Properties");
  ASSERT_FALSE(properties.is_null());
  EXPECT_FALSE(KSYM::get(properties, "lvds_rx_fvid_factor").is_null());
  EXPECT_FALSE(KSYM::get(properties, "adc_noise_tolerant_non_user").is_null());
  EXPECT_FALSE(KSYM::get(KSYM::find_namespace("lvds_rx_fvid_factor"), "vid").is_null());
  EXPECT_FALSE(KSYM::get(KSYM::find_namespace("lvds_ii_and_ti_rise"), "slew_rate").is_null());
  thr_drl_unload(handle);
}

// The library's terminate handler is installed only with the platform's handling on, and the one it
// replaced is back once the library is gone, so nothing points into unmapped code.
TEST_F(AtomkitLoad, TerminateHandlerFollowsTheSwitchAndIsRestoredAtUnload) {
  const std::terminate_handler before = std::set_terminate(previous_handler);
  for (bool enabled : {false, true}) {
    SCOPED_TRACE(enabled);
    platform::set_main_eh_enabled(enabled);
    platform::MSG_CAPTURE capture;
    THR_DRL_HANDLE handle = thr_drl_load(ATOMKIT_LIBRARY_PATH);
    ASSERT_NE(handle, nullptr) << platform::thr_drl_last_error();
    EXPECT_EQ(std::get_terminate() != previous_handler, enabled);
    // Every other step runs unchanged.
    EXPECT_EQ(steps_of(capture, "load step ").size(), 15u);
    thr_drl_unload(handle);
    EXPECT_EQ(std::get_terminate(), previous_handler);
  }
  std::set_terminate(before);
}

}  // namespace
