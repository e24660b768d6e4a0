// The import check behind ::korvan::database_manager::check_netlist_for_import_database: a project
// revision's latest snapshot is read on its own (the process's open design and current device stay
// as they are) and its netlist checked for what an import relies on.
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "netshell/katm_cmd.h"
#include "netshell/katm_msg_factories.h"
#include "netshell/katm_tcl.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_import_check.h"
#include "platform/design/khd_project_files.h"
#include "platform/design/khd_snapshot_file.h"
#include "platform/design/khd_text.h"
#include "platform/netlist/cdb_chip_db_entry.h"

namespace {

struct CHECK {
  std::string project;
  std::string revision;
};

bool fail(const CHECK& check, const std::string& why) {
  katm_post_message(make_EKATM_IMPORT_CHECK_FAILED(check.revision, check.project, why), nullptr);
  return false;
}

}  // namespace

bool katm_check_netlist_for_import(const std::string& project, const std::string& revision_arg) {
  CHECK check{project, revision_arg};
  // The revision is named: an empty name is one lost on the way, not the project's default.
  if (revision_arg.empty()) return fail(check, "the revision name is empty");
  const std::string& revision = revision_arg;
  // The run's project is the directory the run opened; another is opened for the check.
  const platform::KATM_PROJECT_LOCATION where = platform::katm_locate_for_command(project, revision);
  if (!where.problem.empty()) return fail(check, where.problem);
  if (where.name.empty()) return fail(check, "the project name is not valid");
  platform::KPF_PROJECT_FILE kpf;
  std::string error;
  // Every file of the check is read relative to the project directory opened once.
  const platform::DIR_HANDLE& project_dir = *where.project;
  if (!platform::kpf_read_project_file(project_dir, platform::khd_project_file_name(where.name), &kpf,
                                       &error)) {
    return fail(check, error);
  }
  bool known = false;
  for (const std::string& name : kpf.revisions) known = known || name == revision;
  if (!known) return fail(check, "the project has no revision of that name");
  // Read under the revision lock, shared, as every reader of the revision is: a change committing at
  // the same time is either wholly seen or not at all.
  const std::unique_ptr<platform::KHD_REVISION_LOCK> lock =
      platform::katm_acquire_revision_lock(project_dir, revision, platform::KHD_LOCK_MODE::shared, &error);
  if (!lock) return fail(check, "can't lock the project revision: " + error);

  // The version index, the list and the payload are read through one handle of db/, as a run reads
  // them: all from one directory, never through a link.
  platform::DIR_HANDLE db;
  if (!platform::khd_open_db_dir(project_dir, false, &db, nullptr, &error)) return fail(check, error);
  const std::string db_info = db.path_of(platform::khd_db_info_name(revision));
  if (!platform::file_exists_at(db, platform::khd_db_info_name(revision))) {
    return fail(check, db_info + " is missing: the version that wrote the database is unknown");
  }
  DBM_INFO_DATA info;
  if (!DBM_INFO::read(db, revision, &info, &error) ||
      info.version_index != ver_get_current_version_index_number()) {
    return fail(check, "the database was not written by this version (" + db_info + ")");
  }
  std::vector<uint64_t> ids;
  if (!platform::khd_read_snapshot_list(db, revision, &ids, &error)) return fail(check, error);
  if (ids.empty()) return fail(check, "the revision has no compiled snapshot");
  const std::string payload_name = platform::khd_snapshot_name(revision, ids.back());
  const std::string payload_path = db.path_of(payload_name);
  platform::KHD_FILE_TEXT text;
  if (!platform::khd_map_whole_file(db, payload_name, &text, &error)) return fail(check, error);
  std::unique_ptr<KHD_DESIGN_STATE> state;
  std::string payload_revision;
  uint64_t payload_id = 0;
  // The reader checks the part against the device data and that the device is the part's.
  if (!platform::khd_parse_snapshot_text(text.view(), payload_path, &state, &payload_revision, &payload_id, &error)) {
    return fail(check, error);
  }
  if (payload_revision != revision || payload_id != ids.back()) {
    return fail(check, payload_path + " holds snapshot " + std::to_string(payload_id) + " of revision \"" +
                           payload_revision + "\"");
  }
  // The checks every import runs before it commits (platform/design/khd_import_check.h), each
  // problem a message of its own.
  const platform::KHD_IMPORT_CHECK netlist_check =
      platform::khd_check_netlist_for_import(state->get_chip_entry()->get_atom_netlist());
  if (!netlist_check.passed()) {
    for (const std::string& problem : netlist_check.problems) fail(check, problem);
    if (netlist_check.problem_count > netlist_check.problems.size()) {
      fail(check,
           std::to_string(netlist_check.problem_count - netlist_check.problems.size()) + " more problems");
    }
    return false;
  }
  katm_post_message(make_IKATM_IMPORT_CHECK_PASSED(revision, where.name, std::to_string(netlist_check.atoms),
                                                   state->get_chip_entry()->get_part_name()),
                    nullptr);
  return true;
}
