// The import check behind ::korvan::database_manager::check_netlist_for_import_database: a project
// revision's latest snapshot is read on its own (the process's open design and current device stay
// as they are) and its netlist checked for what an import relies on.
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "netshell/katm_cmd.h"
#include "netshell/katm_msg_factories.h"
#include "netshell/katm_tcl.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_project_files.h"
#include "platform/design/khd_snapshot_file.h"
#include "platform/design/khd_text.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"

namespace {

// Problems reported one by one before the rest are summed up, so a badly broken netlist does not
// flood the run's messages.
constexpr size_t kMaxReported = 20;

struct CHECK {
  std::string project;
  std::string revision;
  std::vector<std::string> problems;

  void problem(std::string text) { problems.push_back(std::move(text)); }
};

std::string atom_label(const CDB_ATOM_NODE* atom) {
  const std::string& name = atom->get_name();
  return name.empty() ? "atom #" + std::to_string(atom->get_id()) : "atom \"" + name + "\"";
}

// Every connection agrees from both ends, no constant input has a source, and atom names are
// present and unique in their netlist. Linear in atoms, terms and connections.
size_t check_netlist(const CDB_ATOM_NETLIST& netlist, CHECK* check) {
  size_t atoms = 0;
  size_t sourced_iterms = 0;
  size_t fanout_entries = 0;
  std::set<std::pair<const CDB_ATOM_NETLIST*, std::string>> names;
  for (const CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::FLATTEN_WITH_BOUNDARIES, true)) {
    ++atoms;
    if (atom->get_name().empty()) {
      check->problem(atom_label(atom) + " has no name");
    } else if (!names.emplace(atom->get_parent_netlist(), atom->get_name()).second) {
      check->problem(atom_label(atom) + " shares its name with another atom of its netlist");
    }
    for (const CDB_ATOM_ITERM* iterm : iterms(atom)) {
      const CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::RAW);
      if (source == nullptr) continue;
      ++sourced_iterms;
      if (iterm->is_constant()) check->problem(atom_label(atom) + " has an input tied to a constant and driven");
      if (source->get_my_node() == nullptr) check->problem(atom_label(atom) + " has an input driven by no atom");
    }
    for (const CDB_ATOM_OTERM* oterm_ptr : oterms(atom)) {
      const CDB_ATOM_OTERM& oterm = *oterm_ptr;
      unsigned length = 0;
      for (const CDB_ATOM_ITERM* sink = oterm.begin_raw_iterm_fanout(); sink != nullptr;
           sink = sink->get_next_fanout(CDB_TRAVERSE::RAW)) {
        ++length;
        if (sink->get_source(CDB_TRAVERSE::RAW) != &oterm) {
          check->problem(atom_label(atom) + " lists a fan-out whose source is another output");
          break;
        }
        if (length > oterm.fanout_count()) break;  // a ring in the list: the count check reports it
      }
      if (length != oterm.fanout_count()) {
        check->problem(atom_label(atom) + " has an output whose fan-out count disagrees with its fan-out list");
      }
      fanout_entries += oterm.fanout_count();
    }
  }
  if (sourced_iterms != fanout_entries) {
    check->problem("the netlist's inputs name " + std::to_string(sourced_iterms) +
                   " sources but its outputs list " + std::to_string(fanout_entries) + " fan-outs");
  }
  return atoms;
}

bool fail(const CHECK& check, const std::string& why) {
  katm_post_message(make_EKATM_IMPORT_CHECK_FAILED(check.revision, check.project, why), nullptr);
  return false;
}

}  // namespace

bool katm_check_netlist_for_import(const std::string& project, const std::string& revision_arg) {
  CHECK check{project, revision_arg, {}};
  const platform::KATM_PROJECT_LOCATION where = platform::katm_locate_project(project);
  if (where.name.empty()) return fail(check, "the project name is not valid");
  platform::KPF_PROJECT_FILE kpf;
  std::string error;
  if (!platform::kpf_read_project_file(platform::kpf_project_file_path(where.dir, where.name), &kpf, &error)) {
    return fail(check, error);
  }
  std::string revision = revision_arg.empty() ? kpf.default_revision : revision_arg;
  check.revision = revision;
  bool known = false;
  for (const std::string& name : kpf.revisions) known = known || name == revision;
  if (!known) return fail(check, "the project has no revision of that name");
  // Read under the revision lock, shared, as every reader of the revision is: a change committing at
  // the same time is either wholly seen or not at all.
  const std::unique_ptr<platform::KHD_REVISION_LOCK> lock =
      platform::katm_acquire_revision_lock(where.dir, revision, platform::KHD_LOCK_MODE::shared, &error);
  if (!lock) return fail(check, "can't lock the project revision: " + error);

  const std::string db_info = platform::khd_db_info_path(where.dir, revision);
  std::error_code ec;
  if (!std::filesystem::exists(db_info, ec)) {
    return fail(check, db_info + " is missing: the version that wrote the database is unknown");
  }
  if (!DBM_INFO::is_version_consistent(db_info, false, false) ||
      DBM_INFO::get_version_index(db_info) != ver_get_current_version_index_number()) {
    return fail(check, "the database was not written by this version (" + db_info + ")");
  }
  std::vector<uint64_t> ids;
  if (!platform::khd_read_snapshot_list(platform::khd_snapshot_list_path(where.dir, revision), &ids, &error)) {
    return fail(check, error);
  }
  if (ids.empty()) return fail(check, "the revision has no compiled snapshot");
  const std::string payload_path = platform::khd_snapshot_path(where.dir, revision, ids.back());
  platform::KHD_FILE_TEXT text;
  if (!platform::khd_map_whole_file(payload_path, &text, &error)) return fail(check, error);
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
  const CDB_ATOM_NETLIST* netlist = state->get_chip_entry()->get_atom_netlist();
  if (netlist == nullptr) return fail(check, "the snapshot holds no netlist");
  const size_t atoms = check_netlist(*netlist, &check);
  if (!check.problems.empty()) {
    for (size_t i = 0; i < check.problems.size() && i < kMaxReported; ++i) fail(check, check.problems[i]);
    if (check.problems.size() > kMaxReported) {
      fail(check, std::to_string(check.problems.size() - kMaxReported) + " more problems");
    }
    return false;
  }
  katm_post_message(make_IKATM_IMPORT_CHECK_PASSED(revision, where.name, std::to_string(atoms),
                                                   state->get_chip_entry()->get_part_name()),
                    nullptr);
  return true;
}
