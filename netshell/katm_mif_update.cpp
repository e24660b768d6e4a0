// The memory-initialization update of netshell (--update_mif and the Tcl command update_mif).
#include "netshell/katm_mif_update.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "netshell/katm_cmd.h"
#include "netshell/katm_debug.h"
#include "netshell/katm_msg_factories.h"
#include "platform/base/gen_helpers.h"
#include "platform/base/gen_md5.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/flow_file_util.h"
#include "platform/design/khd_design.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/hierarchy/hdb_source_file.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/messages/msg_location.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_reconfig.h"
#include "platform/netlist/cga_interface.h"

namespace {

void debug(const std::string& text) {
  katm_debug_printf(2, "%s", text.c_str());
}

// The project directory the run opened, through which the update reaches its files; null without
// an attached facade (the files are then read by their paths).
platform::KHD_PROJECT_DIR run_project_dir() {
  const CMP_FACADE* facade = KHD_ROOT::is_alive() ? KHD_ROOT::get().get_facade() : nullptr;
  return facade != nullptr ? facade->get_project_handle() : nullptr;
}

bool is_memory_init_file(const HDB_SOURCE_FILE* file) {
  return file->get_type() == HDB_SOURCE_FILE::MIF_FILE || file->get_type() == HDB_SOURCE_FILE::HEX_FILE;
}

// The report of the processed files (sorted by path, each (path, record) once), stamping each with
// the time and the digest of its text as the update read it (`digests`, by path; on disk for one
// not there).
std::unique_ptr<MSG_POST> report_processed(KATM_MIF_LIST* processed,
                                           const std::map<std::string, std::string>& digests) {
  std::stable_sort(processed->begin(), processed->end(), katm_compare_mif_paths);
  std::set<KATM_MIF_ENTRY> seen;
  processed->erase(std::remove_if(processed->begin(), processed->end(),
                                  [&](const KATM_MIF_ENTRY& entry) { return !seen.insert(entry).second; }),
                   processed->end());

  std::unique_ptr<MSG_POST> parent(make_IKATM_MIFS_PROCESSED());
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  for (const KATM_MIF_ENTRY& entry : *processed) {
    HDB_SOURCE_FILE* file = entry.second;
    KORVAN_ASSERT_MODULE_TEXT(file != nullptr, "KATM", "sf != 0");
    file->set_time_stamp(now);
    // The digest of the text the update read: what the memories took is what is stamped.
    const auto digest = digests.find(entry.first);
    file->set_md5_digest(digest != digests.end() ? digest->second
                                                 : FLOW_FILE_UTIL::get_instance()->get_md5_digest_on_disk(file, true));
    std::string full_path;
    file->get_fullpath(&full_path);
    MSG_POST* line = make_IKATM_PROCESSED_MIF_CONTENT(full_path);
    MSG_TEXT_LOCATION_SCHEMA schema(file->get_unmodified_filename(), 0, 0);
    line->add_location(file->get_unmodified_filename(), &schema, "", "");
    parent->add_msg(line);
  }
  return parent;
}

}  // namespace

bool katm_compare_mif_paths(const KATM_MIF_ENTRY& a, const KATM_MIF_ENTRY& b) {
  return gen_strcmp(a.first.c_str(), b.first.c_str()) < 0;
}

bool katm_update_memory_atoms(CDB_ATOM_NETLIST* netlist, const KATM_MIF_LIST& mifs, KATM_MIF_LIST* processed,
                              CDB_CHIP_DB_ENTRY* /*chip*/, std::map<std::string, std::string>* digests) {
  const FIO_PATH project_dir(gen_get_project_dir_path());
  platform::CDB_MEM_INIT_CACHE cache;
  if (const platform::KHD_PROJECT_DIR project = run_project_dir()) {
    cache.set_reader([project, digests](const std::string& path, std::string* text, std::string* reason) {
      if (!platform::khd_read_project_file(*project, path, text, reason)) return false;
      if (digests != nullptr) (*digests)[path] = platform::gen_md5_hex(*text);
      return true;
    });
  }
  const CGA_INTERFACE* cga = cga_current_interface();

  // One walk indexes the memories by the full path of the file each names, so that every file is
  // offered only to its own memories: the pass is linear in memories plus file text, however many
  // files the design has. Memories keep their netlist order within a file.
  std::unordered_map<std::string, std::vector<CDB_ATOM_NODE*>> by_file;
  for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    if (!atom->is_ram() && !atom->is_lutram()) continue;
    CDB_ATOM_NETLIST* parent = atom->get_parent_netlist();
    KORVAN_ASSERT_MODULE_TEXT(parent != nullptr, "KATM", "parent_netlist");
    KORVAN_ASSERT_MODULE_TEXT(parent->get_namespace() != nullptr, "KATM", "cap_inst != 0");
    std::string name;
    // Without an attribute interface every memory is offered every file, and reconfigure says why
    // none can take it.
    const bool named = cga == nullptr || (cga->get_string_data(atom, k_cdb_ram_init_file_attr, &name) && !name.empty());
    if (!named) continue;
    by_file[cga == nullptr ? std::string() : cache.resolve(project_dir, name)].push_back(atom);
  }

  // A file an atom cannot use is reported once per file and atom.
  std::set<std::string> reported;
  bool updated = false;
  const std::vector<CDB_ATOM_NODE*> none;
  for (const KATM_MIF_ENTRY& entry : mifs) {
    const std::string path = entry.first;
    const auto found = by_file.find(cga == nullptr ? std::string() : cache.resolve(FIO_PATH(), path));
    for (CDB_ATOM_NODE* atom : found == by_file.end() ? none : found->second) {
      CDB_RECONFIG_INFO change_info(&path, &project_dir, atom->get_parent_netlist()->get_namespace(), &cache);
      atom->reconfigure(change_info);
      switch (change_info.get_mif_file_usage()) {
        case CDB_RECONFIG_INFO::ILLEGAL_MIF_USAGE:
          if (reported.insert(change_info.get_error()).second) {
            katm_post_message(make_EKATM_ILLEGAL_MIF_USAGE(change_info.get_error()), nullptr);
          }
          break;
        case CDB_RECONFIG_INFO::MIF_FILE_USED:
          // A memory that takes its contents from the file is updated even when they are what it
          // held: a re-run with unchanged files re-applies, reports and stamps them as a flow expects.
          processed->push_back(entry);
          updated = true;
          break;
        default:
          break;
      }
    }
  }
  debug(std::to_string(cache.files_read()) + " memory-initialization file(s) read");
  return updated;
}

bool katm_update_mif() {
  std::unique_ptr<MSG_POST> report;
  const bool ok = katm_update_mif(&report);
  if (report) katm_post_message(report.release(), nullptr);
  return ok;
}

bool katm_update_mif(std::unique_ptr<MSG_POST>* report) {
  const int errors_before = platform::msg_get_error_count();
  KORVAN_ASSERT_MODULE_TEXT(DMGR_UTILITY::get_current_device() != nullptr, "KATM", "device != NULL");
  KATM_FRAMEWORK* framework = KATM_FRAMEWORK::get_instance();
  KATM_MIF_LIST& processed = framework->get_processed_mifs();
  processed.clear();  // each update reports and stamps only its own files

  KHD_ROOT& root = KHD_ROOT::get();
  KORVAN_ASSERT_MODULE_TEXT(root.has_design(""), "KATM", "root.has_design()");
  KHD_DESIGN* design = root.get_design("");
  KHD_PARTITION* top_partition = design->get_top_partition();
  KORVAN_ASSERT_MODULE_TEXT(top_partition != nullptr, "KATM", "top_partition");

  std::string error;
  if (!khd_reread_instance_asgns_from_ksf("netshell", 12, top_partition->get_hdb(), &error)) {
    debug("Failed to reread");
    katm_post_message(make_EKATM_KSF_REREAD_FAILED(error), nullptr);
    return false;
  }

  KHD_DESIGN_STATE* state = design->get_current_state();
  KORVAN_ASSERT_MODULE_TEXT(state != nullptr, "KATM", "current_state");
  const KHD_PARTITION::STATE* top_partition_state = top_partition->get_state(KHD_PARTITION::s_unspecified);
  KORVAN_ASSERT_MODULE_TEXT(top_partition_state != nullptr && top_partition_state->has_hdb(), "KATM",
                            "top_partition_state.has_hdb()");

  debug("Collecting MIF/HEX files");
  KATM_MIF_LIST mifs;
  HDB_NAMESPACE* hdb = state->get_hdb();
  const platform::KHD_PROJECT_DIR project = run_project_dir();
  for (auto it = hdb->begin_source_file(); it != hdb->end_source_file(); ++it) {
    HDB_SOURCE_FILE* file = *it;
    if (!is_memory_init_file(file)) continue;
    std::string path;
    file->get_fullpath(&path);
    debug("    found: " + path);
    // Opened as it will be read: through the project directory the run opened. A file that is there
    // but cannot be read (a directory, a device, no permission, a link below the project) is named
    // with the reason, not as missing.
    std::string why;
    const int fd = project ? platform::khd_open_project_file(*project, path, &why)
                           : platform::open_regular_file(path, O_RDONLY, &why);
    if (fd >= 0) {
      ::close(fd);
      mifs.emplace_back(FIO_PATH(path).fullpath(), file);
    } else if (why == std::strerror(ENOENT)) {
      katm_post_message(make_WKATM_MIF_NOT_FOUND(path), nullptr);
    } else {
      katm_post_message(make_WKATM_MIF_UNREADABLE(path, why), nullptr);
    }
  }

  std::map<std::string, std::string> digests;
  if (!mifs.empty()) {
    debug("Processing updates");
    katm_update_memory_atoms(top_partition->get_netlist(), mifs, &processed, state->get_chip_entry(), &digests);
  }

  if (processed.empty()) {
    katm_post_message(make_EKATM_NO_MIFS_PROCESSED(), nullptr);
  } else {
    *report = report_processed(&processed, digests);
  }
  const bool ok = platform::msg_get_error_count() == errors_before;
  // A failed update saves nothing, so its files are not reported as processed.
  if (!ok) report->reset();
  return ok;
}
