// The invalid-element report of the element conversions.
#include <gtest/gtest.h>

#include "platform/catalog/dsym_dev_element_enum_sys.h"
#include "platform/messages/msg_internal_error.h"
#include "tests/support/internal_errors.h"

// Checks that reporting an invalid element raises an internal error whose text carries the number
// and whose module and source say where it was raised.
TEST(DsymElement, InvalidElementIsAnInternalErrorNamingTheValue) {
  const auto e = platform::test::internal_error_of([] { dsym_report_invalid_element(4711); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->text(), "Invalid element 4711");
  EXPECT_EQ(e->module(), "CUT");
  EXPECT_EQ(e->source(), "dsym_dev_element_enum_sys");
}
