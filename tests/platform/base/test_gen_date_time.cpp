// The report date stamp: its shape, and fixed stamps that nest and restore.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/base/gen_date_time.h"

namespace {

TEST(GenDateTime, StampHasTheReportShape) {
  const std::string now = gen_get_current_date_and_time();
  // The match must cover the whole stamp, so stray text at either end fails. Day and time fields
  // are zero-padded to two digits, and seconds may reach 60 for a leap second.
  EXPECT_TRUE(std::regex_match(now, std::regex("(Mon|Tue|Wed|Thu|Fri|Sat|Sun) "
                                               "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                                               "[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}")))
      << now;
}

TEST(GenDateTime, FixedStampsNestAndRestore) {
  {
    const platform::SCOPED_FIXED_DATE_AND_TIME outer("outer");
    EXPECT_EQ(gen_get_current_date_and_time(), "outer");
    {
      // An empty stamp is a fixed value like any other and must not fall through to the clock or
      // to the outer stamp.
      const platform::SCOPED_FIXED_DATE_AND_TIME inner("");
      EXPECT_EQ(gen_get_current_date_and_time(), "");
    }
    EXPECT_EQ(gen_get_current_date_and_time(), "outer");
  }
  EXPECT_NE(gen_get_current_date_and_time(), "outer");
  EXPECT_FALSE(gen_get_current_date_and_time().empty());
}

}  // namespace
