// The small device of the pair and assignment checks (test_cut_atom_io_pair_device_text.h), current
// for a test's scope.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/device/dmgr_utility.h"
#include "tests/atomkit/io/test_cut_atom_io_pair_device_text.h"

namespace cut_io_test {

// The pair device of a family (by its symbol, "PELGAR"), current for the scope.
class PAIR_DEVICE {
 public:
  explicit PAIR_DEVICE(const std::string& family = "PELGAR", int part = 9301)
      : m_current(make(family, part)) {}
  const DEV_DEVICE* get() const { return m_current.get(); }

 private:
  static std::unique_ptr<DEV_DEVICE> make(const std::string& family, int part) {
    std::string error;
    auto device = make_pair_device(family, part, &error);
    EXPECT_NE(device, nullptr) << error;
    return device;
  }
  platform::SCOPED_CURRENT_DEVICE m_current;
};

}  // namespace cut_io_test
