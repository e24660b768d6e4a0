// The assignment manager: project opening through the design root, the revision's lock file and the
// write-back of the revision's settings.
#include "platform/design/acf_manager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "platform/base/dir_handle.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_commit.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_revision_lock.h"
#include "platform/design/khd_text.h"
#include "platform/hierarchy/hdb_settings_file.h"


std::string platform::acf_normal_dir(const std::string& dir) {
  // The stripping loop below stops at one character, so the root directory stays "/" instead of
  // becoming an empty string.
  std::string path = FIO_PATH(dir).fullpath();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool platform::acf_settings_read_only(const std::string& settings_path, const std::string& project_dir) {
  struct stat st {};
  const std::string* checked = &settings_path;
  if (::stat(settings_path.c_str(), &st) != 0) {
    // With no settings file to examine, the directory that must take a new one is judged instead.
    // The second stat refills st, so the mode test and the access test below both look at the same
    // object.
    checked = &project_dir;
    // A project directory that is not there is not read-only: what reads it fails, naming it.
    if (::stat(project_dir.c_str(), &st) != 0) return false;
  }
  // Mode 0444 masked with the three write bits gives 0 and ends here as read-only. Mode 0644
  // leaves 0200 and goes on to the access test, which decides for this process.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
  // AT_EACCESS asks with the effective user and group, which are the ones a later open is judged
  // by. A failure of the call for any reason counts as read-only.
  return ::faccessat(AT_FDCWD, checked->c_str(), W_OK, AT_EACCESS) != 0;
}

bool platform::acf_settings_read_only(const DIR_HANDLE& project, const std::string& settings_name) {
  if (!project.is_open()) return false;
  struct stat st {};
  const char* checked = settings_name.c_str();
  // The lookup starts at the open directory, so a project directory renamed since it was opened is
  // still the one examined. Flags of 0 follow a symbolic link, so the mode is that of its target.
  if (::fstatat(project.fd(), checked, &st, 0) != 0) {
    // Relative to the handle, "." is the project directory itself, which lets the access test at
    // the end serve both cases.
    checked = ".";
    if (::fstat(project.fd(), &st) != 0) return false;
  }
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
  return ::faccessat(project.fd(), checked, W_OK, AT_EACCESS) != 0;
}

// ---------------------------------------------------------------------------------------------
// ACF_REVISION_MANAGER

bool ACF_REVISION_MANAGER::fail(const std::string& why) {
  m_last_error = why;
  return false;
}

std::string ACF_REVISION_MANAGER::get_lock_path() const {
  const CMP_FACADE* facade = m_owner->get_facade();
  return facade == nullptr
             ? std::string()
             : platform::KHD_REVISION_LOCK::lock_path(facade->get_project_dir().str(), facade->get_revision_name());
}

// The question goes to the lock class and not to m_lock, which is empty when another part of this
// process took the lock.
bool ACF_REVISION_MANAGER::is_write_locked() const {
  const CMP_FACADE* facade = m_owner->get_facade();
  return facade != nullptr &&
         platform::KHD_REVISION_LOCK::holds_exclusive(*facade->get_project_handle(), facade->get_revision_name());
}

bool ACF_REVISION_MANAGER::write_lock(bool wait) {
  const CMP_FACADE* facade = m_owner->get_facade();
  if (facade == nullptr) return fail("no project is open, so there is no revision to lock");
  std::string why;
  // The request is made even when m_lock is already set. The second lock object then stays local
  // and is destroyed on return. A wait of 0 milliseconds turns the request into a single attempt.
  std::unique_ptr<platform::KHD_REVISION_LOCK> lock = platform::khd_lock_revision(
      *facade->get_project_handle(), facade->get_revision_name(), platform::KHD_LOCK_MODE::exclusive,
      wait ? platform::khd_revision_lock_wait() : std::chrono::milliseconds(0), nullptr, &why);
  if (!lock) return fail(why);
  // A second write_lock while this manager holds one keeps the first: one unlock gives it back.
  if (!m_lock) m_lock = std::move(lock);
  m_last_error.clear();
  return true;
}

void ACF_REVISION_MANAGER::write_unlock(bool /*reserved*/) {
  // Resetting an empty pointer does nothing, so close_project can call this whether or not a lock
  // was taken.
  m_lock.reset();
}

bool ACF_REVISION_MANAGER::write_back_assignments(bool reserved_a, bool reserved_b) {
  return write_back_assignments(reserved_a, reserved_b, {});
}

bool ACF_REVISION_MANAGER::write_back_assignments(bool /*reserved_a*/, bool /*reserved_b*/,
                                                  const std::vector<platform::KHD_CHANGED_FILE>& also) {
  const CMP_FACADE* facade = m_owner->get_facade();
  HDB_NAMESPACE* ns = m_owner->get_revision_namespace();
  if (facade == nullptr || ns == nullptr)
    return fail("no project is open, so there are no assignments to write");
  const std::string path = facade->get_settings_file_path();
  std::string error;
  const platform::DIR_HANDLE& project = *facade->get_project_handle();
  // Asked before the plain lock test, so that a lost lock is reported with the reason lost() gives
  // and not as one that was never held.
  if (platform::KHD_REVISION_LOCK::lost(project, facade->get_revision_name(), &error)) return fail(error);
  // The lock request below could itself be granted while the revision is free. This test is what
  // stops a caller that never took the write lock from writing.
  if (!is_write_locked()) {
    return fail(path + ": not written: this process does not hold the revision's write lock (" +
                get_lock_path() + ")");
  }
  // As one change of the revision (khd_commit.h): with the files the caller writes with it, and only
  // while the lock file still names the file this process locked.
  const std::unique_ptr<platform::KHD_REVISION_LOCK> lock = platform::khd_lock_revision(
      project, facade->get_revision_name(), platform::KHD_LOCK_MODE::exclusive, std::chrono::milliseconds(0),
      nullptr, &error);
  if (!lock) return fail(error);
  // Declared after the lock and therefore destroyed before it, so the change never outlives the
  // lock it was built on.
  platform::KHD_COMMIT change(*lock, project, facade->get_revision_name());
  bool written = change.write(project, ".", facade->get_settings_file_name(), platform::hdb_settings_text(*ns),
                              platform::KHD_COMMIT_KIND::decides, &error);
  for (const platform::KHD_CHANGED_FILE& file : also) {
    // Once one write has failed, the && skips the remaining files, and error keeps the reason of
    // that first failure.
    written = written && change.write(*file.dir, file.where, file.name, file.text, platform::KHD_COMMIT_KIND::decides,
                                       &error);
  }
  // The commit is reached only when the settings and all the extra files were written. Otherwise
  // the change object is dropped uncommitted.
  if (!written || !change.commit(&error)) return fail(error);
  m_last_error.clear();
  return true;
}

// ---------------------------------------------------------------------------------------------
// ACF_MANAGER

ACF_MANAGER::ACF_MANAGER() : m_revision(this) {}
// Defined here because the header only forward-declares CMP_FACADE, and destroying m_owned needs
// the complete type.
ACF_MANAGER::~ACF_MANAGER() = default;

ACF_MANAGER* ACF_MANAGER::get_acf_manager() {
  static ACF_MANAGER manager;
  return &manager;
}

// The root's facade takes precedence over m_owned, so a facade attached by someone else after
// open_project is the one all queries answer for. Checking is_alive first keeps a mere query from
// calling get() on a root that is not there.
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
    // An empty revision is resolved to the attached project's default before the comparison. It
    // therefore matches an attached default revision, but not another revision of the same
    // project.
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
  // Attaching comes before the handover of ownership. If the root refuses, the new facade is
  // destroyed on return and m_owned still holds the previous one.
  if (!root.attach_facade(facade.get())) {
    m_last_error = "project \"" + project + "\": the facade cannot be attached to the design root";
    return false;
  }
  // A facade the manager owned before is destroyed here, when the root already points to the new
  // one.
  m_owned = std::move(facade);
  m_last_error.clear();
  return true;
}

void ACF_MANAGER::close_project() {
  m_revision.write_unlock(true);
  m_owned.reset();
}

bool ACF_MANAGER::is_read_only() const {
  const CMP_FACADE* facade = get_facade();
  if (facade == nullptr) return false;
  return platform::acf_settings_read_only(*facade->get_project_handle(), facade->get_settings_file_name());
}
