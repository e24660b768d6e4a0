// The assignment manager: project opening through the design root, the revision's lock file and the
// write-back of the revision's settings.
#include "platform/design/acf_manager.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/base/ostrel_fstream.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_text.h"
#include "platform/hierarchy/hdb_settings_file.h"

namespace {

enum class LOCK_OUTCOME { granted, held, failed };

std::string errno_text(int err) {
  return std::strerror(err);
}

// The pid a lock file holds: decimal digits and an optional line end; 0 for anything else (an empty
// file, a sign, a zero, an overflow), which never names a process.
pid_t parse_pid(const std::string& text) {
  std::string_view digits(text);
  if (!digits.empty() && digits.back() == '\n') digits.remove_suffix(1);
  uint64_t value = 0;
  if (!platform::khd_parse_count(digits, 0x7FFFFFFF, &value)) return 0;
  return static_cast<pid_t>(value);
}

// The pid in the lock file; 0 when there is no readable pid. *missing tells a file that is not there.
pid_t read_lock_pid(const std::string& path, bool* missing, std::string* error) {
  *missing = false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    *missing = err == ENOENT;
    if (error != nullptr) *error = path + ": cannot read the lock file: " + errno_text(err);
    return 0;
  }
  char buffer[32];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  if (n < 0) {
    if (error != nullptr) *error = path + ": cannot read the lock file: " + errno_text(errno);
    return 0;
  }
  const pid_t pid = parse_pid(std::string(buffer, static_cast<size_t>(n)));
  if (pid == 0 && error != nullptr) {
    *error = path + ": the lock file holds no process id; remove it if no other program uses the revision";
  }
  return pid;
}

// One attempt at the lock, taking over a stale lock (its pid names no living process).
LOCK_OUTCOME try_lock(const std::string& path, std::string* why) {
  // A stale lock removed here may be replaced by another process before our create, so retry a few
  // times before giving up.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      const std::string text = std::to_string(::getpid()) + "\n";
      const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      const int write_err = errno;
      const bool closed = ::close(fd) == 0;
      if (written && closed) return LOCK_OUTCOME::granted;
      ::unlink(path.c_str());
      *why = path + ": cannot write the lock file: " + errno_text(written ? errno : write_err);
      return LOCK_OUTCOME::failed;
    }
    const int err = errno;
    if (err != EEXIST) {
      *why = path + ": cannot create the lock file: " + errno_text(err);
      return LOCK_OUTCOME::failed;
    }
    bool missing = false;
    const pid_t pid = read_lock_pid(path, &missing, why);
    if (missing) continue;  // released between our create and our read
    if (pid == 0) return LOCK_OUTCOME::held;
    if (pid == ::getpid()) return LOCK_OUTCOME::granted;
    if (::kill(pid, 0) == 0 || errno != ESRCH) {
      *why = path + ": the revision is locked by process " + std::to_string(pid);
      return LOCK_OUTCOME::held;
    }
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
      *why = path + ": cannot remove the stale lock of process " + std::to_string(pid) + ": " +
             errno_text(errno);
      return LOCK_OUTCOME::failed;
    }
  }
  *why = path + ": the lock file keeps being replaced by other processes";
  return LOCK_OUTCOME::held;
}

}  // namespace

std::string platform::acf_normal_dir(const std::string& dir) {
  std::string path = FIO_PATH(dir).fullpath();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// ---------------------------------------------------------------------------------------------
// ACF_REVISION_MANAGER

bool ACF_REVISION_MANAGER::fail(const std::string& why) {
  m_last_error = why;
  return false;
}

std::string ACF_REVISION_MANAGER::get_lock_path() const {
  const CMP_FACADE* facade = m_owner->get_facade();
  return facade == nullptr ? std::string() : facade->get_settings_file_path() + ".lock";
}

bool ACF_REVISION_MANAGER::is_write_locked() const {
  const std::string path = get_lock_path();
  if (path.empty()) return false;
  bool missing = false;
  return read_lock_pid(path, &missing, nullptr) == ::getpid();
}

bool ACF_REVISION_MANAGER::write_lock(bool wait) {
  const std::string path = get_lock_path();
  if (path.empty()) return fail("no project is open, so there is no revision to lock");
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(platform::ACF_LOCK_WAIT_MS);
  for (;;) {
    std::string why;
    const LOCK_OUTCOME outcome = try_lock(path, &why);
    if (outcome == LOCK_OUTCOME::granted) {
      m_last_error.clear();
      return true;
    }
    if (outcome == LOCK_OUTCOME::failed || !wait || std::chrono::steady_clock::now() >= deadline)
      return fail(why);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

void ACF_REVISION_MANAGER::write_unlock(bool /*reserved*/) {
  if (is_write_locked()) ::unlink(get_lock_path().c_str());
}

bool ACF_REVISION_MANAGER::write_back_assignments(bool /*reserved_a*/, bool /*reserved_b*/) {
  const CMP_FACADE* facade = m_owner->get_facade();
  HDB_NAMESPACE* ns = m_owner->get_revision_namespace();
  if (facade == nullptr || ns == nullptr)
    return fail("no project is open, so there are no assignments to write");
  const std::string path = facade->get_settings_file_path();
  if (!is_write_locked()) {
    return fail(path + ": not written: this process does not hold the revision's write lock (" +
                get_lock_path() + ")");
  }
  std::string error;
  if (!platform::hdb_write_settings_file(*ns, path, &error)) return fail(error);
  m_last_error.clear();
  return true;
}

// ---------------------------------------------------------------------------------------------
// ACF_MANAGER

ACF_MANAGER::ACF_MANAGER() : m_revision(this) {}
ACF_MANAGER::~ACF_MANAGER() = default;

ACF_MANAGER* ACF_MANAGER::get_acf_manager() {
  static ACF_MANAGER manager;
  return &manager;
}

CMP_FACADE* ACF_MANAGER::get_facade() const {
  if (KHD_ROOT::is_alive()) {
    if (CMP_FACADE* attached = KHD_ROOT::get().get_facade()) return attached;
  }
  return m_owned.get();
}

bool ACF_MANAGER::is_project_open() const {
  return get_facade() != nullptr;
}

HDB_NAMESPACE* ACF_MANAGER::get_revision_namespace() const {
  const CMP_FACADE* facade = get_facade();
  return facade == nullptr ? nullptr : facade->get_revision_namespace();
}

bool ACF_MANAGER::open_project(const std::string& project_dir, const std::string& project,
                               const std::string& revision, bool, bool, bool, bool, bool, bool) {
  KHD_ROOT& root = KHD_ROOT::get();
  if (const CMP_FACADE* attached = root.get_facade()) {
    const std::string wanted_revision =
        revision.empty() ? attached->get_project_file().default_revision : revision;
    if (platform::acf_normal_dir(attached->get_project_dir().str()) ==
            platform::acf_normal_dir(project_dir) &&
        attached->get_project_name() == project && attached->get_revision_name() == wanted_revision) {
      m_last_error.clear();
      return true;
    }
  }
  std::string error;
  std::unique_ptr<CMP_FACADE> facade = CMP_FACADE::open(project_dir, project, revision, &error);
  if (!facade) {
    m_last_error = error;
    return false;
  }
  if (!root.attach_facade(facade.get())) {
    m_last_error = "project \"" + project + "\": the facade cannot be attached to the design root";
    return false;
  }
  m_owned = std::move(facade);
  m_last_error.clear();
  return true;
}

void ACF_MANAGER::close_project() {
  m_owned.reset();
}

bool ACF_MANAGER::is_read_only() const {
  const CMP_FACADE* facade = get_facade();
  if (facade == nullptr) return false;
  const std::string settings = facade->get_settings_file_path();
  std::error_code ec;
  const std::string checked =
      std::filesystem::exists(settings, ec) ? settings : facade->get_project_dir().str();
  return ::faccessat(AT_FDCWD, checked.c_str(), W_OK, AT_EACCESS) != 0;
}
