// Writes that fail part-way, for tests of what a writer leaves behind: while a FILE_SIZE_LIMIT lives,
// a write that would make any file of the process larger than the limit fails with EFBIG ("File too
// large") instead of raising SIGXFSZ. The old limit and signal action come back when it goes.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <cstddef>

namespace platform::test {

class FILE_SIZE_LIMIT {
 public:
  explicit FILE_SIZE_LIMIT(size_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &m_old_action);
    getrlimit(RLIMIT_FSIZE, &m_old_limit);
    rlimit limit = m_old_limit;
    limit.rlim_cur = bytes;
    m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FILE_SIZE_LIMIT() {
    setrlimit(RLIMIT_FSIZE, &m_old_limit);
    sigaction(SIGXFSZ, &m_old_action, nullptr);
  }
  FILE_SIZE_LIMIT(const FILE_SIZE_LIMIT&) = delete;
  FILE_SIZE_LIMIT& operator=(const FILE_SIZE_LIMIT&) = delete;

  // False when the system refused the limit (a test should then stop: writes would not fail).
  bool active() const { return m_set; }

 private:
  struct sigaction m_old_action {};
  rlimit m_old_limit{};
  bool m_set = false;
};

}  // namespace platform::test
