// The assignment manager: the opened project revision whose settings compilation stages change, the
// revision's write lock, and the write-back of its settings name space to <revision>.ksf.
#pragma once

// Overview
//   One manager per process (ACF_MANAGER::get_acf_manager()). Its project is the facade attached to
//   the design root (KHD_ROOT), or one the manager opened itself with open_project:
//       ACF_MANAGER* acf = ACF_MANAGER::get_acf_manager();
//       if (!acf->is_project_open() && !acf->open_project(dir, project, revision, ...))
//       post(acf->get_last_error()); ACF_REVISION_MANAGER* rev = acf->get_revision_manager(); const bool took
//       = !rev->is_write_locked() && rev->write_lock(false); if (rev->is_write_locked() &&
//       !rev->write_back_assignments(true, false)) post(rev->get_last_error()); if (took)
//       rev->write_unlock(true);
//
//   The write lock is the revision lock held exclusively (khd_revision_lock.h): an operating-system
//   lock on <project dir>/<revision>.lock that the kernel releases when its holder ends. The
//   revision is write-locked when this process holds that lock exclusively, also when a caller
//   (netshell's run step) took it for the whole run before the manager was asked.
//
// Invariants
//   - write_back_assignments writes only while this process holds the lock, and replaces the
//     settings file atomically: a failed write leaves the old file.
//   - write_unlock gives back only what write_lock took; a lock the caller holds stays.
//   - A facade the manager opened is owned by it and attached to the design root; close_project
//     drops it (which detaches it from the root when still attached).

#include <memory>
#include <string>

#include "platform/design/khd_revision_lock.h"

class CMP_FACADE;
class HDB_NAMESPACE;
class ACF_MANAGER;


class ACF_REVISION_MANAGER {
 public:
  // This process holds the write lock of the open revision.
  bool is_write_locked() const;
  // Takes the write lock; true when granted (also when already held). With `wait` the call waits
  // while another process holds it, at most platform::khd_revision_lock_wait(); without it, a held
  // lock is refused at once. False (get_last_error() names the lock file and the holder) without
  // an open project or when refused.
  bool write_lock(bool wait);
  // Gives back the lock write_lock took; the flag is reserved.
  void write_unlock(bool reserved);
  // Writes the revision's settings name space to its settings file atomically. False, with
  // get_last_error() naming the file and the reason, without an open project, when this process
  // does not hold the write lock, or when the write fails. Both flags are reserved.
  bool write_back_assignments(bool reserved_a, bool reserved_b);
  const std::string& get_last_error() const { return m_last_error; }

  // <project dir>/<revision>.lock of the open revision; "" without one.
  std::string get_lock_path() const;

 private:
  friend class ACF_MANAGER;
  explicit ACF_REVISION_MANAGER(ACF_MANAGER* owner) : m_owner(owner) {}
  bool fail(const std::string& why);

  ACF_MANAGER* m_owner;
  std::unique_ptr<platform::KHD_REVISION_LOCK> m_lock;
  std::string m_last_error;
};

class ACF_MANAGER {
 public:
  // The process-wide manager.
  static ACF_MANAGER* get_acf_manager();
  ~ACF_MANAGER();
  ACF_MANAGER(const ACF_MANAGER&) = delete;
  ACF_MANAGER& operator=(const ACF_MANAGER&) = delete;

  // A facade is attached to the design root, or this manager opened one.
  bool is_project_open() const;
  // Makes the revision of a project the manager's. A facade already attached to the design root
  // for the same directory (compared as full, normal paths), project and revision is used as it
  // is; otherwise the project is opened (CMP_FACADE::open, "" for the project's default revision),
  // owned by the manager and attached to the root, which closes the designs of a facade attached
  // before. False with get_last_error() when the project does not open. The flags are reserved.
  bool open_project(const std::string& project_dir, const std::string& project, const std::string& revision,
                    bool reserved_a, bool reserved_b, bool reserved_c, bool reserved_d, bool reserved_e,
                    bool reserved_f);
  // Drops the facade the manager opened (the root's own facade is left alone).
  void close_project();
  // The open revision's settings are read-only (platform::acf_settings_read_only). False without an
  // open project.
  bool is_read_only() const;

  ACF_REVISION_MANAGER* get_revision_manager() { return &m_revision; }
  // The settings name space of the open revision; null without one.
  HDB_NAMESPACE* get_revision_namespace() const;
  // The facade of the open revision: the design root's, else the one the manager opened; or null.
  CMP_FACADE* get_facade() const;
  const std::string& get_last_error() const { return m_last_error; }

 private:
  ACF_MANAGER();

  std::unique_ptr<CMP_FACADE> m_owned;
  ACF_REVISION_MANAGER m_revision;
  std::string m_last_error;
};

namespace platform {
// A directory as a full, lexically normal path without a trailing separator, so that two spellings
// of one directory ("p", "p/", "p/db/..") compare equal.
std::string acf_normal_dir(const std::string& dir);
// A revision's settings file is read-only when it (or, while it does not exist, the project
// directory that must take it) is not writable by this process, or carries no write permission for
// anyone: a file the user marked read-only is kept also from a process that permission bits do not
// stop (root). Every writer of the settings refuses such a file before it changes anything. A
// project directory that does not exist is not read-only (what reads it fails, naming it).
bool acf_settings_read_only(const std::string& settings_path, const std::string& project_dir);
class DIR_HANDLE;
// The same for the settings file `settings_name` in the project directory `project` as opened
// (khd_open_project), judged relative to it; a closed handle is no directory, so not read-only.
bool acf_settings_read_only(const DIR_HANDLE& project, const std::string& settings_name);
}  // namespace platform

namespace platform {

// For tests: the scope ends with the assignment manager's own project closed (it holds no facade and
// no revision lock the scope made), so the next test starts from a clean manager.
class SCOPED_ACF_MANAGER {
 public:
  SCOPED_ACF_MANAGER() = default;
  ~SCOPED_ACF_MANAGER() { ACF_MANAGER::get_acf_manager()->close_project(); }
  SCOPED_ACF_MANAGER(const SCOPED_ACF_MANAGER&) = delete;
  SCOPED_ACF_MANAGER& operator=(const SCOPED_ACF_MANAGER&) = delete;
  ACF_MANAGER* get() const { return ACF_MANAGER::get_acf_manager(); }
};

}  // namespace platform
