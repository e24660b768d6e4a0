// The report date stamp (gen_date_time.h).
#include "platform/base/gen_date_time.h"

#include <ctime>
#include <mutex>
#include <utility>

namespace {

// Gives reports a local time stamp, or a fixed text kept in process-wide state under this mutex. A
// scope object swaps its text in and later puts the saved one back, so nested scopes must end in
// reverse order of construction.
std::mutex g_fixed_date_mutex;
bool g_has_fixed_date = false;
std::string g_fixed_date;

}  // namespace

std::string gen_get_current_date_and_time() {
  {
    std::lock_guard<std::mutex> lock(g_fixed_date_mutex);
    if (g_has_fixed_date) return g_fixed_date;
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills this call's own struct, so concurrent callers share no result buffer.
  localtime_r(&now, &local);
  char text[64];
  const size_t n = std::strftime(text, sizeof text, "%a %b %d %H:%M:%S %Y", &local);
  return std::string(text, n);
}

namespace platform {

SCOPED_FIXED_DATE_AND_TIME::SCOPED_FIXED_DATE_AND_TIME(std::string text) {
  std::lock_guard<std::mutex> lock(g_fixed_date_mutex);
  m_had_previous = g_has_fixed_date;
  m_previous = std::exchange(g_fixed_date, std::move(text));
  g_has_fixed_date = true;
}

SCOPED_FIXED_DATE_AND_TIME::~SCOPED_FIXED_DATE_AND_TIME() {
  std::lock_guard<std::mutex> lock(g_fixed_date_mutex);
  g_fixed_date = std::move(m_previous);
  g_has_fixed_date = m_had_previous;
}

}  // namespace platform
