// The date and time that reports stamp on their panels, and a fixed stamp for tests.
#pragma once

#include <string>

// The local date and time, "Tue Dec 15 20:21:06 2026" (weekday, month, day of month in two digits,
// 24-hour time, year); the fixed text while a SCOPED_FIXED_DATE_AND_TIME is in force. Safe from
// many threads.
std::string gen_get_current_date_and_time();

namespace platform {

// Makes gen_get_current_date_and_time give `text` for a scope (for tests whose output is compared
// byte for byte); scopes nest.
class SCOPED_FIXED_DATE_AND_TIME {
 public:
  explicit SCOPED_FIXED_DATE_AND_TIME(std::string text);
  ~SCOPED_FIXED_DATE_AND_TIME();
  SCOPED_FIXED_DATE_AND_TIME(const SCOPED_FIXED_DATE_AND_TIME&) = delete;
  SCOPED_FIXED_DATE_AND_TIME& operator=(const SCOPED_FIXED_DATE_AND_TIME&) = delete;

 private:
  std::string m_previous;
  bool m_had_previous = false;
};

}  // namespace platform
