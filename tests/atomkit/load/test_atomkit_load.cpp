// Loading libatomkit.so by its full path registers its message ids; unloading withdraws them.
#include <gtest/gtest.h>

#include "platform/base/mem_segments.h"
#include "platform/base/thr_loader.h"
#include "platform/messages/msg_registry.h"

namespace {

TEST(AtomkitLoad, LoadRegistersIdsAndUnloadWithdrawsThem) {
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

}  // namespace
