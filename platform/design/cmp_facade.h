// The compiler facade: the opened project revision as the compiler sees it (project directory,
// project and revision names, the revision's settings name space, family, part, the design's name
// space and chip entry).
#pragma once

// Overview
//   CMP_FACADE::open reads the project file <dir>/<project>.kpf, picks the revision (the project's
//   default when none is given) and reads the revision's settings file <dir>/<revision>.ksf, when
//   there is one, into the revision name space (rooted at the revision name):
//       std::string error;
//       std::unique_ptr<CMP_FACADE> facade = CMP_FACADE::open(dir, "blinky", "", &error);
//       if (!facade) post(error);                      // error names the file and what is wrong
//       KHD_ROOT::get().attach_facade(facade.get());
//   The project directory is opened once (platform::khd_open_project), and every file of the project
//   the facade, its designs and the assignment manager read or write is reached relative to that
//   handle; a caller that opened it already (netshell opens it before it locks the revision) hands
//   it in. Opening also makes the project directory (absolute) the process's
//   gen_get_project_dir_path().
//   The chip entry is that of the attached design's current state (kcu_get_chip_entry), so it is
//   null until a snapshot is loaded. The user-facing checks (get_assigned_family, check_chip_entry)
//   answer false with a text for a missing family assignment, chip entry or device: these come from
//   the user's files and are never internal errors.
//
// Invariants: destroying a facade detaches it from the design root (closing its designs).

#include <memory>
#include <string>
#include <vector>

#include "platform/base/ostrel_fstream.h"
#include "platform/design/khd_project_files.h"
#include "platform/device/dev_enums.h"
#include "platform/report/rdb_report.h"

class CDB_CHIP_DB_ENTRY;
class HDB_NAME_MGR;
class HDB_NAMESPACE;

class CMP_FACADE {
 public:
  static std::unique_ptr<CMP_FACADE> open(const std::string& project_dir, const std::string& project,
                                          const std::string& revision, std::string* error);
  static std::unique_ptr<CMP_FACADE> open(platform::KHD_PROJECT_DIR project_dir, const std::string& project,
                                          const std::string& revision, std::string* error);
  ~CMP_FACADE();
  CMP_FACADE(const CMP_FACADE&) = delete;
  CMP_FACADE& operator=(const CMP_FACADE&) = delete;

  // The project directory's name (its handle's path).
  FIO_PATH get_project_dir() const { return FIO_PATH(m_project_dir->path()); }
  // The project directory as opened: the project's files are reached relative to it.
  const platform::KHD_PROJECT_DIR& get_project_handle() const { return m_project_dir; }
  const std::string& get_project_name() const { return m_project.project; }
  const std::string& get_revision_name() const { return m_revision; }
  const platform::KPF_PROJECT_FILE& get_project_file() const { return m_project; }
  std::string get_project_file_path() const;
  std::string get_settings_file_path() const;
  // The settings file's name in the project directory (<revision>.ksf).
  std::string get_settings_file_name() const { return platform::khd_settings_file_name(m_revision); }

  // What the settings file reader kept without effect when the facade was opened, one
  // "file:line:column: what" per line (unknown commands, variables and values).
  const std::vector<std::string>& get_settings_warnings() const { return m_settings_warnings; }

  // The revision's settings; its root name is the revision name.
  HDB_NAMESPACE* get_revision_namespace() const { return m_settings_ns; }

  DEV_FAMILY_ENUM get_family() const { return m_family; }
  void set_family(DEV_FAMILY_ENUM family) { m_family = family; }
  int get_part() const { return m_part; }
  void set_part(int part) { m_part = part; }
  // The design's name space handed over after a load; the second argument is reserved (0).
  void set_hdb(HDB_NAMESPACE* ns, int /*reserved*/) { m_hdb = ns; }
  HDB_NAMESPACE* get_hdb() const { return m_hdb; }

  // The compilation's report (platform/report): stages add their tables to its current folder.
  RDB_REPORT* get_report() const { return m_report.get(); }
  // Writes a stage's report folder beside the project database: <project dir>/db/<revision>.<stage>
  // .rpt and .rpt.json (rdb_write_folder_files; the directory is made when missing). False with
  // *error on failure.
  bool write_report_folder(const RDB_FOLDER_OBJECT& folder, const std::string& stage,
                           std::string* error) const;
  // The chip entry of the attached design's current state, or null.
  CDB_CHIP_DB_ENTRY* get_chip_entry() const;

  // The revision's DEVICE_FAMILY assignment as a family. False with a text naming the settings file
  // when the assignment is missing or names no family, or when the settings file itself is missing
  // (the text then says so).
  bool get_assigned_family(DEV_FAMILY_ENUM* family, std::string* error) const;
  // True when the chip entry exists and its device is current; otherwise false with a text naming
  // the project, revision and snapshot database.
  bool check_chip_entry(std::string* error) const;

 private:
  CMP_FACADE() = default;

  platform::KHD_PROJECT_DIR m_project_dir;
  platform::KPF_PROJECT_FILE m_project;
  std::string m_revision;
  std::unique_ptr<HDB_NAME_MGR> m_settings;
  HDB_NAMESPACE* m_settings_ns = nullptr;
  std::vector<std::string> m_settings_warnings;
  bool m_settings_missing = false;  // the revision has no settings file
  HDB_NAMESPACE* m_hdb = nullptr;
  DEV_FAMILY_ENUM m_family = DEV_FAMILY_INVALID;
  int m_part = 0;
  std::unique_ptr<RDB_REPORT> m_report = std::make_unique<RDB_REPORT>();
};

// The facade's chip entry; null for a null facade.
CDB_CHIP_DB_ENTRY* kcu_get_chip_entry(const CMP_FACADE* facade);
