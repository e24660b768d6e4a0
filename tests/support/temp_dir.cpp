// Fresh directories for tests.
#include "tests/support/temp_dir.h"

#include <unistd.h>

#include <atomic>

namespace platform::test {

// Removal comes before creation because a reused process id can meet a directory left by a killed
// run. Failed removals are ignored here and in the destructor, but a failed creation throws.
SCOPED_TEMP_DIR::SCOPED_TEMP_DIR(const std::string& prefix) {
  static std::atomic<unsigned> counter{0};
  m_dir = std::filesystem::temp_directory_path() /
          (prefix + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter.fetch_add(1)));
  std::error_code ec;
  std::filesystem::remove_all(m_dir, ec);
  std::filesystem::create_directories(m_dir);
}

SCOPED_TEMP_DIR::~SCOPED_TEMP_DIR() {
  std::error_code ec;
  std::filesystem::remove_all(m_dir, ec);
}

}  // namespace platform::test
