// Asserting internal errors. Test programs turn them into platform::internal_error exceptions
// (test_main.cpp), so a test checks the condition text, module and source without a death test.
#pragma once

// Overview
//   const auto e = platform::test::internal_error_of([&] { lut.imask(7, 0); });
//   ASSERT_TRUE(e);  // a failure has already been recorded when nothing was raised
//   EXPECT_EQ(e->module(), "CDB");
//   EXPECT_EQ(platform::test::internal_error_text([&] { lut.imask(0, 0); }), "");  // rows that may pass

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/messages/msg_internal_error.h"

namespace platform::test {

// The internal error `f` raises; empty, with a test failure recorded, when it raises none.
template <class F>
std::optional<platform::internal_error> internal_error_of(F&& f) {
  try {
    f();
  } catch (const platform::internal_error& e) {
    return e;
  }
  ADD_FAILURE() << "no internal error";
  return std::nullopt;
}

// The condition text of the internal error `f` raises; empty when it raises none, for tables whose
// rows may or may not stop.
template <class F>
std::string internal_error_text(F&& f) {
  try {
    f();
  } catch (const platform::internal_error& e) {
    return e.text();
  }
  return std::string();
}

}  // namespace platform::test
