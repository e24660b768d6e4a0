// The design root, designs, their states and top partition, the snapshot database (latest, load,
// commit), and the re-reading of instance assignments from the settings file.
#include "platform/design/khd_design.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/base/dir_handle.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/design/cmp_facade.h"
#include "platform/design/khd_commit.h"
#include "platform/design/khd_project_files.h"
#include "platform/design/khd_revision_lock.h"
#include "platform/design/khd_snapshot_file.h"
#include "platform/design/khd_text.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/hierarchy/hdb_settings_file.h"
#include "platform/messages/msg_debug.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"

// ---- state ----

std::unique_ptr<KHD_DESIGN_STATE> KHD_DESIGN_STATE::create(const std::string& root_name) {
  std::unique_ptr<KHD_DESIGN_STATE> state(new KHD_DESIGN_STATE());
  state->m_names = std::make_unique<HDB_NAME_MGR>();
  state->m_namespace = state->m_names->create_namespace(root_name);
  if (state->m_namespace == nullptr) return nullptr;
  state->m_chip = std::make_unique<CDB_CHIP_DB_ENTRY>();
  state->m_chip->set_chip(state->m_namespace->get_chip());
  return state;
}

KHD_DESIGN_STATE::~KHD_DESIGN_STATE() = default;

// ---- database utilities ----

bool KHD_DATABASE_UTILS::fail(const std::string& why, std::string* error) {
  m_last_error = why;
  if (error != nullptr) *error = why;
  return false;
}

bool KHD_DATABASE_UTILS::open_database_dir(bool make, bool* made, std::string* error) {
  if (made != nullptr) *made = false;
  if (m_db.is_open()) return true;
  return platform::khd_open_db_dir(*m_design->get_project_handle(), make, &m_db, made, error);
}

void KHD_DATABASE_UTILS::use_database_dir(platform::DIR_HANDLE db) {
  if (db.is_open()) m_db = std::move(db);
}

bool KHD_DATABASE_UTILS::has_version_index(std::string* error) {
  return open_database_dir(false, nullptr, error) &&
         platform::file_exists_at(m_db, platform::khd_db_info_name(m_design->get_revision()));
}

KHD_SNAPSHOT KHD_DATABASE_UTILS::get_latest_snapshot() {
  std::vector<uint64_t> ids;
  std::string error;
  const std::string& revision = m_design->get_revision();
  m_latest_failed = false;
  if (!open_database_dir(false, nullptr, &error) ||
      !platform::khd_read_snapshot_list(m_db, revision, &ids, &error)) {
    m_latest_failed = true;
    m_last_error = error;
    return KHD_NO_SNAPSHOT;
  }
  if (ids.empty()) {
    m_last_error = platform::khd_snapshot_list_path(m_design->get_project_dir(), revision) + ": revision \"" +
                   revision + "\" has no compiled snapshot";
    m_latest_failed = true;
    return KHD_NO_SNAPSHOT;
  }
  return ids.back();
}

bool KHD_DATABASE_UTILS::load_design(KHD_SNAPSHOT snapshot, int /*load_type*/, KHD_LOAD_SETTING /*setting*/,
                                     std::string* error) {
  const std::string& dir = m_design->get_project_dir();
  const std::string& revision = m_design->get_revision();
  if (snapshot == KHD_NO_SNAPSHOT) {
    if (m_latest_failed) return fail(m_last_error, error);
    return fail(platform::khd_snapshot_list_path(dir, revision) + ": no snapshot given to load", error);
  }
  std::string why;
  if (!open_database_dir(false, nullptr, &why)) return fail(why, error);
  // A database written by another version is refused before its payload is read.
  if (platform::file_exists_at(m_db, platform::khd_db_info_name(revision))) {
    DBM_INFO_DATA info;
    if (!DBM_INFO::read(m_db, revision, &info, &why)) return fail(why, error);
    if (info.version_index != ver_get_current_version_index_number()) {
      return fail(m_db.path_of(platform::khd_db_info_name(revision)) + ": the database has version index " +
                      std::to_string(info.version_index) + ", this build reads " +
                      std::to_string(ver_get_current_version_index_number()),
                  error);
    }
  }
  const std::string name = platform::khd_snapshot_name(revision, snapshot);
  const std::string path = platform::khd_snapshot_path(dir, revision, snapshot);
  platform::KHD_FILE_TEXT text;
  if (!platform::khd_map_whole_file(m_db, name, &text, &why)) return fail(why, error);
  std::unique_ptr<KHD_DESIGN_STATE> state;
  std::string file_revision;
  uint64_t file_id = 0;
  if (!platform::khd_parse_snapshot_text(text.view(), path, &state, &file_revision, &file_id, &why))
    return fail(why, error);
  if (file_revision != revision || file_id != snapshot) {
    return fail(path + ": the file holds snapshot " + std::to_string(file_id) + " of revision \"" +
                    file_revision + "\", not snapshot " + std::to_string(snapshot) + " of \"" + revision +
                    "\"",
                error);
  }
  CDB_CHIP_DB_ENTRY* chip = state->get_chip_entry();
  if (!DMGR_UTILITY::create_device(chip->get_part_enum())) {
    return fail(path + ": cannot make the device of part \"" + chip->get_part_name() +
                    "\" current: " + platform::dmgr_last_error(),
                error);
  }
  chip->set_device(DMGR_UTILITY::get_current_device());
  chip->get_chip()->set_device(chip->get_device());
  m_design->set_current_state(std::move(state));
  m_last_error.clear();
  return true;
}

bool KHD_DATABASE_UTILS::commit(KHD_SNAPSHOT* id, std::string* error,
                                const std::vector<platform::KHD_CHANGED_FILE>& also) {
  const std::string& dir = m_design->get_project_dir();
  const std::string& revision = m_design->get_revision();
  KHD_DESIGN_STATE* state = m_design->get_current_state();
  m_left = false;
  if (state == nullptr) {
    return fail(platform::khd_snapshot_list_path(dir, revision) + ": revision \"" + revision +
                    "\" has nothing to commit",
                error);
  }
  std::string why;
  // The next id is read and taken under the revision lock, so two commits never pick the same id
  // and the list and version index never miss a snapshot. A caller that holds the lock for its
  // whole run (netshell) gets it at once.
  const std::unique_ptr<platform::KHD_REVISION_LOCK> lock =
      platform::khd_lock_revision(*m_design->get_project_handle(), revision, platform::KHD_LOCK_MODE::exclusive,
                                           platform::khd_revision_lock_wait(), nullptr, &why);
  if (!lock) return fail(why, error);
  // Every read, write, rename and removal of the commit is relative to the one handle of db/ (the
  // one the snapshot was loaded through, when it was): all of them land in one directory, the
  // project's when it was opened, and none where a link exchanged for it meanwhile leads.
  bool made_dir = false;
  if (!open_database_dir(true, &made_dir, &why)) return fail(why, error);
  const auto unmake_dir = [&] {
    if (!made_dir) return;
    // Only the directory this commit made goes, and only while it is empty: whatever another
    // program put in its place meanwhile stays.
    struct stat made {};
    struct stat there {};
    const bool known = ::fstat(m_db.fd(), &made) == 0;
    m_db.close();
    const platform::DIR_HANDLE& project = *m_design->get_project_handle();
    const std::string name = "db";
    if (known && project.is_open() && ::fstatat(project.fd(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
        there.st_dev == made.st_dev && there.st_ino == made.st_ino)
      ::unlinkat(project.fd(), name.c_str(), AT_REMOVEDIR);
  };
  std::vector<uint64_t> ids;
  if (!platform::khd_read_snapshot_list(m_db, revision, &ids, &why)) return fail(why, error);
  const KHD_SNAPSHOT next = ids.empty() ? 1 : ids.back() + 1;
  const std::string name = platform::khd_snapshot_name(revision, next);
  // The version index is replaced before the list and put back should the list fail: one that is there
  // but cannot be read could not be put back, and stops the commit before anything is written.
  const std::string info_name = platform::khd_db_info_name(revision);
  std::string info_before;
  std::string unread;
  const bool had_info = platform::read_file_text_at(m_db, info_name, &info_before, &unread);
  if (!had_info && unread != std::strerror(ENOENT)) {
    return fail(m_db.path_of(info_name) + ": cannot read the version index: " + unread, error);
  }
  // The previous snapshot is most often the same design, a few edits apart: its size foretells the
  // width of the new one's netlist byte count, which the payload's header gives before the text.
  uint64_t like_bytes = 0;
  struct stat previous {};
  if (!ids.empty() &&
      ::fstatat(m_db.fd(), platform::khd_snapshot_name(revision, ids.back()).c_str(), &previous, 0) == 0)
    like_bytes = static_cast<uint64_t>(previous.st_size);
  // The payload, the version index naming it and the list holding it (and what the caller changes
  // with them) go in place as one change (khd_commit.h): until the list is in place the payload is
  // nobody's, and a change that cannot be completed takes it back, so that the project stays as it
  // was; a run killed half-way leaves the next run to complete or take back its change.
  platform::KHD_COMMIT change(*lock, *m_design->get_project_handle(), revision);
  std::string payload_temp;
  if (!platform::khd_write_snapshot_file(m_db, name, revision, next, *state->get_chip_entry(), *state->get_hdb(),
                                         like_bytes, &why, &payload_temp) ||
      !change.take(m_db, "db", name, payload_temp, platform::KHD_COMMIT_KIND::created, &why)) {
    change.abandon();
    unmake_dir();
    return fail(why, error);
  }
  DBM_INFO_DATA info;
  info.version_index = ver_get_current_version_index_number();
  info.revision = revision;
  info.latest_snapshot = next;
  ids.push_back(next);
  bool written = change.write(m_db, "db", info_name, DBM_INFO::text(info), platform::KHD_COMMIT_KIND::ahead, &why) &&
                 change.write(m_db, "db", platform::khd_snapshot_list_name(revision),
                              platform::khd_snapshot_list_text(ids), platform::KHD_COMMIT_KIND::decides, &why);
  for (const platform::KHD_CHANGED_FILE& file : also) {
    written = written && change.write(*file.dir, file.where, file.name, file.text, platform::KHD_COMMIT_KIND::decides, &why);
  }
  if (!written) change.abandon();
  if (!written || !change.commit(&why)) {
    // A version index that could not be put back names a snapshot nothing lists (as after a run
    // killed before its list): that decides nothing, and the next commit writes it again.
    if (!change.not_put_back().empty()) {
      why += "; the version index names snapshot " + std::to_string(next) + " until the next commit (" +
             change.not_put_back().front() + ")";
    }
    m_left = change.left_for_next_run();
    if (!m_left) unmake_dir();
    return fail(why, error);
  }
  state->set_snapshot(next);
  if (id != nullptr) *id = next;
  m_last_error.clear();
  return true;
}

// ---- partition ----

HDB_NAMESPACE* KHD_PARTITION::STATE::get_hdb() const {
  const KHD_DESIGN_STATE* state = m_design->get_current_state();
  return state == nullptr ? nullptr : state->get_hdb();
}

const KHD_PARTITION::STATE* KHD_PARTITION::get_state(STATE_KIND kind) const {
  return kind == s_unspecified ? &m_unspecified : nullptr;
}

HDB_NAMESPACE* KHD_PARTITION::get_hdb() const {
  return m_unspecified.get_hdb();
}

CDB_ATOM_NETLIST* KHD_PARTITION::get_netlist() const {
  if (m_id != k_top_id) return m_netlist;
  const KHD_DESIGN_STATE* state = m_design->get_current_state();
  if (state == nullptr || state->get_chip_entry() == nullptr) return nullptr;
  return state->get_chip_entry()->get_atom_netlist();
}

// ---- design and root ----

KHD_DESIGN::KHD_DESIGN(platform::KHD_PROJECT_DIR project, std::string revision)
    : m_project(std::move(project)), m_revision(std::move(revision)), m_utils(this) {}

KHD_DESIGN::KHD_DESIGN(const std::string& project_dir, std::string revision)
    : KHD_DESIGN(platform::khd_open_project(project_dir), std::move(revision)) {}

KHD_DESIGN::~KHD_DESIGN() = default;

namespace {
// Trivially destructible, so it can be read after the root itself is gone.
bool g_root_destroyed = false;
}  // namespace

KHD_ROOT& KHD_ROOT::get() {
  static KHD_ROOT root;
  return root;
}

bool KHD_ROOT::is_alive() {
  return !g_root_destroyed;
}

KHD_ROOT::~KHD_ROOT() {
  detach();
  g_root_destroyed = true;
}

bool KHD_ROOT::attach_facade(CMP_FACADE* facade) {
  if (facade == nullptr) return false;
  if (facade != m_facade) {
    detach();
    m_facade = facade;
  }
  return true;
}

void KHD_ROOT::detach() {
  if (m_facade != nullptr) m_facade->set_hdb(nullptr, 0);
  m_designs.clear();
  m_facade = nullptr;
}

KHD_DESIGN* KHD_ROOT::open_design(const std::string& name) {
  if (m_facade == nullptr || !name.empty()) return nullptr;
  std::unique_ptr<KHD_DESIGN>& slot = m_designs[name];
  if (!slot)
    slot = std::make_unique<KHD_DESIGN>(m_facade->get_project_handle(), m_facade->get_revision_name());
  return slot.get();
}

bool KHD_ROOT::has_design(const std::string& name) const {
  return m_designs.count(name) != 0;
}

KHD_DESIGN* KHD_ROOT::get_design(const std::string& name) const {
  const auto it = m_designs.find(name);
  return it == m_designs.end() ? nullptr : it->second.get();
}

KHD_DESIGN_STATE* khd_get_db_entries(const HDB_NAMESPACE* ns) {
  if (ns == nullptr || !KHD_ROOT::is_alive()) return nullptr;
  const KHD_DESIGN* design = KHD_ROOT::get().get_design("");
  KHD_DESIGN_STATE* state = design != nullptr ? design->get_current_state() : nullptr;
  return state != nullptr && state->get_hdb() == ns ? state : nullptr;
}

// ---- instance assignments from the settings file ----

bool khd_reread_instance_asgns_from_ksf(const std::string& tool_name, int snapshot, HDB_NAMESPACE* ns,
                                        std::string* error) {
  const auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    msg_local_debug("KHD", 1, "%s: re-reading instance assignments (snapshot %d) failed: %s",
                    tool_name.c_str(), snapshot, why.c_str());
    return false;
  };
  const CMP_FACADE* facade = KHD_ROOT::get().get_facade();
  if (facade == nullptr) return fail("no project is open: there is no settings file to re-read");
  const std::string path = facade->get_settings_file_path();
  const platform::DIR_HANDLE& project = *facade->get_project_handle();
  const std::string name = facade->get_settings_file_name();
  if (ns == nullptr) return fail(path + ": no name space to re-read the instance assignments into");

  // Read into a scratch name space first, so that a faulty file changes nothing. The scratch goes
  // once its instance assignments are copied out, before ns takes them: a large design's settings
  // hold 10^5 assignments and more, and three copies of them at once (the scratch, the copies and
  // ns's) cost a third more memory than two.
  std::vector<HDB_ASSIGNMENT_FIELDS> incoming;
  {
    HDB_NAME_MGR scratch;
    HDB_NAMESPACE* read = scratch.create_namespace(ns->get_rooted_at()->get_name());
    if (read == nullptr) return fail(path + ": the design's root name cannot root a name space");
    // An unclear answer is tried and reported.
    if (platform::file_exists_at(project, name)) {
      platform::HDB_KSF_RESULT result;
      if (!platform::hdb_read_settings_file(project, name, read, &result)) {
        std::string why;
        for (const std::string& line : result.errors) why += (why.empty() ? "" : "\n") + line;
        return fail(why.empty() ? path + ": cannot read the settings file" : why);
      }
    }
    incoming.reserve(read->get_assignments().size());
    for (const auto& a : read->get_assignments()) {
      if (a->get_target().empty()) continue;
      HDB_ASSIGNMENT_FIELDS fields;
      fields.variable = a->get_acf_type();
      fields.variable_name = a->get_variable_name();
      fields.value = a->get_value();
      fields.target = a->get_target();
      fields.source = a->get_source();
      fields.entity = a->get_entity();
      if (const HDB_SECTION* section = a->get_section()) {
        fields.section_kind = section->get_kind();
        fields.section_name = section->get_name();
      }
      std::string why;
      if (!platform::hdb_check_assignment_fields(fields, &why, nullptr))
        return fail(path + ": instance assignment to \"" + fields.target + "\" is refused: " + why);
      incoming.push_back(std::move(fields));
    }
  }
  // In bulk: a large design's settings hold 10^5 instance assignments and more.
  const size_t outgoing =
      ns->remove_assignments([](const HDB_ASSIGNMENT& a) { return !a.get_target().empty(); });
  std::string why;
  // Checked above with the same rules, so this cannot refuse.
  ns->add_assignments(incoming, &why);
  msg_local_debug("KHD", 2, "%s: re-read %zu instance assignments (replacing %zu) from %s (snapshot %d)",
                  tool_name.c_str(), incoming.size(), outgoing, path.c_str(), snapshot);
  return true;
}

KHD_PARTITION* KHD_DESIGN::get_partition(int id) {
  if (id == KHD_PARTITION::k_top_id) return &m_top_partition;
  if (id < 1 || static_cast<size_t>(id) > m_partitions.size()) return nullptr;
  return m_partitions[static_cast<size_t>(id) - 1].get();
}

const KHD_PARTITION* KHD_DESIGN::get_partition(int id) const {
  return const_cast<KHD_DESIGN*>(this)->get_partition(id);
}

KHD_PARTITION* KHD_DESIGN::add_partition(const std::string& name, int parent_id, CDB_ATOM_NETLIST* netlist) {
  const KHD_PARTITION* parent = get_partition(parent_id);
  if (parent == nullptr || name.empty() || name == m_top_partition.get_name()) return nullptr;
  for (const auto& p : m_partitions) {
    if (p->get_name() == name) return nullptr;
  }
  const int id = static_cast<int>(m_partitions.size()) + 1;
  m_partitions.push_back(std::make_unique<KHD_PARTITION>(this, id, name, parent, netlist));
  return m_partitions.back().get();
}

void KHD_DESIGN::set_current_state(std::unique_ptr<KHD_DESIGN_STATE> state) {
  m_partitions.clear();
  if (state && state->get_chip_entry()->get_atom_netlist() != nullptr) {
    state->get_chip_entry()->get_atom_netlist()->set_namespace(state->get_hdb());
  }
  m_state = std::move(state);
}
