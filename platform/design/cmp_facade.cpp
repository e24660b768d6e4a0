// Opening a project revision as a compiler facade, and its user-facing checks.
#include "platform/design/cmp_facade.h"

#include <filesystem>
#include <system_error>

#include "platform/base/dir_handle.h"
#include "platform/base/gen_helpers.h"

#include "platform/design/khd_design.h"
#include "platform/design/khd_project_files.h"
#include "platform/design/khd_snapshot_file.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/hierarchy/hdb_option.h"
#include "platform/hierarchy/hdb_settings_file.h"
#include "platform/netlist/cdb_chip_db_entry.h"

// Fills a facade step by step and hands it out only when the last check has passed; a failure
// returns null with the reason in *error, and the half-filled object is destroyed. The project
// file is read first, then the revision is chosen, then its settings are loaded into the name
// space that the family lookup reads later. The chip entry is not stored here but looked up
// through the design root at each call, so it follows the design attached at that moment.
std::unique_ptr<CMP_FACADE> CMP_FACADE::open(const std::string& project_dir, const std::string& project,
                                             const std::string& revision, std::string* error) {
  // A directory that cannot be opened reads as one without files: the project file's absence is
  // what the error names.
  return open(platform::khd_open_project(project_dir), project, revision, error);
}

std::unique_ptr<CMP_FACADE> CMP_FACADE::open(platform::KHD_PROJECT_DIR project_dir, const std::string& project,
                                             const std::string& revision, std::string* error) {
  // The name is checked before a file name is built from it, so a refused name is not looked up in
  // the directory.
  if (!platform::khd_is_valid_design_name(project)) {
    *error = platform::khd_design_name_refusal(project, "project");
    return nullptr;
  }
  std::unique_ptr<CMP_FACADE> facade(new CMP_FACADE());
  // The handle is moved into the facade first; the code below must use the member, not the
  // parameter.
  facade->m_project_dir = std::move(project_dir);
  const platform::DIR_HANDLE& dir = *facade->m_project_dir;
  const std::string path = dir.path_of(platform::khd_project_file_name(project));
  if (!platform::kpf_read_project_file(dir, platform::khd_project_file_name(project), &facade->m_project,
                                       error))
    return nullptr;
  // Paths are later rebuilt from the stored project name, so it must equal the name the file was
  // found under.
  if (facade->m_project.project != project) {
    *error = path + ": the file is of project \"" + facade->m_project.project + "\", not \"" + project + "\"";
    return nullptr;
  }
  // The default goes through the same list check as a given name, so a default that the project
  // file does not list is refused too.
  facade->m_revision = revision.empty() ? facade->m_project.default_revision : revision;
  bool known = false;
  for (const std::string& r : facade->m_project.revisions) known = known || r == facade->m_revision;
  if (!known) {
    *error = path + ": project \"" + project + "\" has no revision \"" + facade->m_revision + "\"";
    return nullptr;
  }
  facade->m_settings = std::make_unique<HDB_NAME_MGR>();
  facade->m_settings_ns = facade->m_settings->create_namespace(facade->m_revision);
  if (facade->m_settings_ns == nullptr) {
    *error = path + ": revision \"" + facade->m_revision + "\" cannot name a design root";
    return nullptr;
  }
  // A missing settings file does not fail the open; the flag lets get_assigned_family tell a
  // missing file from a missing assignment.
  if (platform::file_exists_at(dir, facade->get_settings_file_name())) {
    platform::HDB_KSF_RESULT result;
    if (!platform::hdb_read_settings_file(dir, facade->get_settings_file_name(), facade->m_settings_ns, &result)) {
      // Cleared first because emptiness decides the separator: errors "a" and "b" become "a", a
      // newline, "b", with none at the end.
      error->clear();
      for (const std::string& line : result.errors) *error += (error->empty() ? "" : "\n") + line;
      return nullptr;
    }
    facade->m_settings_warnings = std::move(result.warnings);
  } else {
    facade->m_settings_missing = true;
  }
  // Relative file names of the project (source and memory-initialization files) resolve here.
  gen_set_project_dir_path(dir.path());
  // The process-wide directory is set after the last check that can fail, so a refused open does
  // not change it here.
  return facade;
}

CMP_FACADE::~CMP_FACADE() {
  // Detaches only if the root is alive and holds this very facade; a facade that failed to open,
  // or was replaced, must not close another's designs.
  if (KHD_ROOT::is_alive() && KHD_ROOT::get().get_facade() == this) KHD_ROOT::get().detach();
}

std::string CMP_FACADE::get_project_file_path() const {
  return m_project_dir->path_of(platform::khd_project_file_name(m_project.project));
}

bool CMP_FACADE::write_report_folder(const RDB_FOLDER_OBJECT& folder, const std::string& stage,
                                     std::string* error) const {
  platform::DIR_HANDLE db;
  std::string why;
  // The reason goes to a local string because error may be null here, unlike in open and the
  // checks below.
  if (!platform::khd_open_db_dir(*m_project_dir, true, &db, nullptr, &why)) {
    if (error != nullptr) *error = why;
    return false;
  }
  return rdb_write_folder_files(folder, db, m_revision, stage, error);
}

std::string CMP_FACADE::get_settings_file_path() const {
  return m_project_dir->path_of(get_settings_file_name());
}

CDB_CHIP_DB_ENTRY* CMP_FACADE::get_chip_entry() const {
  if (!KHD_ROOT::is_alive()) return nullptr;
  const KHD_ROOT& root = KHD_ROOT::get();
  // Without this test a facade that is not attached would hand out the chip of another revision.
  if (root.get_facade() != this) return nullptr;
  const KHD_DESIGN* design = root.get_design("");
  if (design == nullptr || design->get_current_state() == nullptr) return nullptr;
  return design->get_current_state()->get_chip_entry();
}

bool CMP_FACADE::get_assigned_family(DEV_FAMILY_ENUM* family, std::string* error) const {
  const HDB_STRING_OPTION* option =
      HDB_STRING_OPTION::get_single_option(m_settings_ns, ACF_VAR_DEVICE_FAMILY, true);
  if (option == nullptr && m_settings_missing) {
    // Not the file's content but the file: say so, or the user looks for a line in a file that is not there.
    *error = get_settings_file_path() + ": the settings file of revision \"" + m_revision +
             "\" is missing (it assigns the revision its DEVICE_FAMILY and DEVICE)";
    return false;
  }
  if (option == nullptr) {
    *error = get_settings_file_path() + ": revision \"" + m_revision + "\" has no DEVICE_FAMILY assignment";
    return false;
  }
  DEV_FAMILY_ENUM found = DEV_FAMILY_INVALID;
  // The text must match a family and that family must be valid; *family is written only after
  // both, so a failure leaves the caller's value alone.
  if (!dstr_get_family_by_string(option->get_value(), &found) || !dstr_is_valid_family(found)) {
    *error =
        get_settings_file_path() + ": DEVICE_FAMILY \"" + option->get_value() + "\" names no known family";
    return false;
  }
  *family = found;
  return true;
}

bool CMP_FACADE::check_chip_entry(std::string* error) const {
  const std::string where = "project \"" + m_project.project + "\" revision \"" + m_revision + "\" (" +
                            platform::khd_snapshot_list_path(m_project_dir->path(), m_revision) + ")";
  const CDB_CHIP_DB_ENTRY* chip = get_chip_entry();
  if (chip == nullptr) {
    *error = where + ": no compiled chip entry is loaded";
    return false;
  }
  // Null is tested on its own because a null chip device would equal a null current device and
  // pass. The comparison is by pointer, so the chip's device must be the current object itself.
  if (chip->get_device() == nullptr || chip->get_device() != DMGR_UTILITY::get_current_device()) {
    *error = where + ": the device of the compiled chip (\"" + chip->get_part_name() + "\") is not available";
    return false;
  }
  return true;
}

CDB_CHIP_DB_ENTRY* kcu_get_chip_entry(const CMP_FACADE* facade) {
  return facade == nullptr ? nullptr : facade->get_chip_entry();
}
