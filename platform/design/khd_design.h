// The design database: the root of designs, a design with its current state (instance names and
// chip entry), and the database utilities that find, load and commit snapshots.
#pragma once

// Overview
//   The root (KHD_ROOT::get()) is process-wide. A facade (cmp_facade.h) is attached to it first;
//   the design of the empty name is then the facade's revision:
//       KHD_ROOT& root = KHD_ROOT::get();
//       root.attach_facade(facade);
//       KHD_DESIGN* design = root.open_design("");
//       KHD_DATABASE_UTILS* db = design->get_database_utils();
//       if (!db->load_design(db->get_latest_snapshot(), 0, KHD_LOAD_SETTING{})) post(db->get_last_error());
//       CDB_CHIP_DB_ENTRY* chip = design->get_current_state()->get_chip_entry();
//       ...
//       KHD_SNAPSHOT id = 0;
//       if (!db->commit(&id, &error)) post(error);
//   On disk (project directory P, revision R): P/db/R.snapshots lists the snapshots, P/db/R.<id>.kdb
//   holds each (khd_snapshot_file.h), P/db/R.db_info records the database version
//   (khd_project_files.h).
//
// Invariants
//   - Loading a snapshot builds a whole new state and replaces the current one only when everything
//     read and the snapshot's device became current (DMGR_UTILITY); on failure the current state
//     and device are unchanged and get_last_error() names the file and what is wrong.
//   - A commit writes the payload, then the version index, then the list, each atomically; the list
//     decides which snapshot is the latest, so an interrupted commit leaves the previous one in force.
//   - The files of db/ are read and written relative to one handle of it (see use_database_dir), so a
//     snapshot is loaded from, and its successor committed into, the same directory.
//   - Attaching another facade, or destroying the attached one, closes every design.
//   - A design's top partition is a view of its current state, never a copy: after a load replaces
//     the state, the partition answers for the new one.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/dir_handle.h"
#include "platform/base/ktl_geometry.h"
#include "platform/design/khd_project_files.h"

class CDB_ATOM_NETLIST;
class CDB_CHIP_DB_ENTRY;
class CMP_FACADE;
class HDB_NAME_MGR;
class HDB_NAMESPACE;
class KHD_DESIGN;

// A snapshot id: 1, 2, ... in commit order; KHD_NO_SNAPSHOT when there is none.
using KHD_SNAPSHOT = uint64_t;
inline constexpr KHD_SNAPSHOT KHD_NO_SNAPSHOT = 0;

// How a load is done; the one field is reserved and 0.
struct KHD_LOAD_SETTING {
  uint32_t value = 0;
};

// What a design holds at one time: its instance names and its chip entry, both owned.
class KHD_DESIGN_STATE {
 public:
  // An empty state: a name space rooted at `root_name` and a chip entry without netlist. Null when
  // the name is no valid root name.
  static std::unique_ptr<KHD_DESIGN_STATE> create(const std::string& root_name);
  ~KHD_DESIGN_STATE();
  KHD_DESIGN_STATE(const KHD_DESIGN_STATE&) = delete;
  KHD_DESIGN_STATE& operator=(const KHD_DESIGN_STATE&) = delete;

  HDB_NAMESPACE* get_hdb() const { return m_namespace; }
  CDB_CHIP_DB_ENTRY* get_chip_entry() const { return m_chip.get(); }
  HDB_NAME_MGR* get_name_mgr() const { return m_names.get(); }
  // The snapshot the state was loaded from or committed as.
  KHD_SNAPSHOT get_snapshot() const { return m_snapshot; }
  void set_snapshot(KHD_SNAPSHOT snapshot) { m_snapshot = snapshot; }

 private:
  KHD_DESIGN_STATE() = default;
  std::unique_ptr<HDB_NAME_MGR> m_names;
  HDB_NAMESPACE* m_namespace = nullptr;
  std::unique_ptr<CDB_CHIP_DB_ENTRY> m_chip;
  KHD_SNAPSHOT m_snapshot = KHD_NO_SNAPSHOT;
};

class KHD_DATABASE_UTILS {
 public:
  explicit KHD_DATABASE_UTILS(KHD_DESIGN* design) : m_design(design) {}

  // The last snapshot of the list; KHD_NO_SNAPSHOT when there is none or the list does not read
  // (then get_last_error() says why, and load_design of it reports that).
  KHD_SNAPSHOT get_latest_snapshot();
  // Loads a snapshot as the design's current state and makes its device current. load_type is
  // reserved (0). False with get_last_error() (and *error when given) naming the file.
  bool load_design(KHD_SNAPSHOT snapshot, int load_type, KHD_LOAD_SETTING setting,
                   std::string* error = nullptr);
  // Writes the current state as the next snapshot; *id (when given) gets its id. The id is taken
  // under the revision's exclusive lock (khd_revision_lock.h), waited for as long as
  // platform::khd_revision_lock_wait() allows; a lock not granted in that time fails the commit.
  bool commit(KHD_SNAPSHOT* id, std::string* error);
  const std::string& get_last_error() const { return m_last_error; }

  // The database directory db/ is opened once, by the first of these calls that finds it (a commit
  // makes it when missing), relative to the design's project directory and never through a link
  // (platform::khd_open_db_dir), and every later read
  // and write goes through that handle: a commit writes where its snapshot was loaded from, also
  // when another program renames something into db/'s place meanwhile. A caller that opened db/
  // itself (to read the snapshot it commits the successor of) hands its handle over here; a closed
  // one changes nothing.
  void use_database_dir(platform::DIR_HANDLE db);
  // Whether the revision's version index is in db/; false with *error (when not null) set when db/
  // cannot be opened.
  bool has_version_index(std::string* error = nullptr);

 private:
  bool fail(const std::string& why, std::string* error);
  bool open_database_dir(bool make, bool* made, std::string* error);

  KHD_DESIGN* m_design;
  std::string m_last_error;
  bool m_latest_failed = false;
  platform::DIR_HANDLE m_db;
};

// A partition of a design. Every design has the top partition (id 0, "root_partition"), which
// holds the whole design: its state is the design's current state, and every answer follows that
// state (null or false while the design has none). A compile stage that splits the design adds
// further partitions (KHD_DESIGN::add_partition), each with a parent, a name unique in the design,
// the netlist that holds its atoms (not owned) and its bounding boxes; ids follow in order of
// addition (1, 2, ...). Those belong to the current state: replacing it drops them.
class KHD_PARTITION {
 public:
  enum STATE_KIND : int { s_unspecified = 0 };
  static constexpr int k_top_id = 0;

  // One state of the partition, seen through the design.
  class STATE {
   public:
    bool has_hdb() const { return get_hdb() != nullptr; }
    HDB_NAMESPACE* get_hdb() const;

   private:
    friend class KHD_PARTITION;
    explicit STATE(const KHD_DESIGN* design) : m_design(design) {}
    const KHD_DESIGN* m_design;
  };

  explicit KHD_PARTITION(const KHD_DESIGN* design) : m_design(design), m_unspecified(design) {}
  KHD_PARTITION(const KHD_DESIGN* design, int id, std::string name, const KHD_PARTITION* parent,
                CDB_ATOM_NETLIST* netlist)
      : m_design(design), m_unspecified(design), m_id(id), m_name(std::move(name)), m_parent(parent),
        m_netlist(netlist) {}
  KHD_PARTITION(const KHD_PARTITION&) = delete;
  KHD_PARTITION& operator=(const KHD_PARTITION&) = delete;

  int get_id() const { return m_id; }
  const std::string& get_name() const { return m_name; }
  // The enclosing partition; null for the top partition.
  const KHD_PARTITION* get_parent() const { return m_parent; }
  // The state of a kind; null for a kind without a value in STATE_KIND.
  const STATE* get_state(STATE_KIND kind) const;
  // The current state's name space. The atom netlist: the current state's for the top partition,
  // the one given when it was added for any other.
  HDB_NAMESPACE* get_hdb() const;
  CDB_ATOM_NETLIST* get_netlist() const;

  // Placement (netlist) and routing bounding boxes of the partition; empty until set.
  const std::vector<KTL::BBOX<2, int>>& get_netlist_bboxes() const { return m_netlist_bboxes; }
  const std::vector<KTL::BBOX<2, int>>& get_route_bboxes() const { return m_route_bboxes; }
  void set_netlist_bboxes(std::vector<KTL::BBOX<2, int>> boxes) { m_netlist_bboxes = std::move(boxes); }
  void set_route_bboxes(std::vector<KTL::BBOX<2, int>> boxes) { m_route_bboxes = std::move(boxes); }

 private:
  const KHD_DESIGN* m_design;
  STATE m_unspecified;
  int m_id = k_top_id;
  std::string m_name = "root_partition";
  const KHD_PARTITION* m_parent = nullptr;
  CDB_ATOM_NETLIST* m_netlist = nullptr;  // null for the top partition: the current state's
  std::vector<KTL::BBOX<2, int>> m_netlist_bboxes;
  std::vector<KTL::BBOX<2, int>> m_route_bboxes;
};

class KHD_DESIGN {
 public:
  // A design of the revision in the project directory `project` as opened once (khd_open_project):
  // its db/ and revision lock are reached relative to it. The first form opens `project_dir`.
  KHD_DESIGN(platform::KHD_PROJECT_DIR project, std::string revision);
  KHD_DESIGN(const std::string& project_dir, std::string revision);
  ~KHD_DESIGN();
  KHD_DESIGN(const KHD_DESIGN&) = delete;
  KHD_DESIGN& operator=(const KHD_DESIGN&) = delete;

  // The project directory's name, for messages.
  const std::string& get_project_dir() const { return m_project->path(); }
  const platform::KHD_PROJECT_DIR& get_project_handle() const { return m_project; }
  const std::string& get_revision() const { return m_revision; }
  KHD_DATABASE_UTILS* get_database_utils() { return &m_utils; }
  // Null until a snapshot is loaded or a state is set.
  KHD_DESIGN_STATE* get_current_state() const { return m_state.get(); }
  // Makes `state` current; its netlist's names then belong to its name space.
  void set_current_state(std::unique_ptr<KHD_DESIGN_STATE> state);
  // The partition that holds the whole design; owned by the design, never null.
  KHD_PARTITION* get_top_partition() { return &m_top_partition; }
  // The partition of an id (the top partition for 0); null for an id that names none.
  KHD_PARTITION* get_partition(int id);
  const KHD_PARTITION* get_partition(int id) const;
  int get_number_of_partitions() const { return static_cast<int>(m_partitions.size()) + 1; }
  // A new partition below the partition `parent_id` with the next id; null (nothing added) when the
  // parent is no partition or the name is empty or taken.
  KHD_PARTITION* add_partition(const std::string& name, int parent_id, CDB_ATOM_NETLIST* netlist);

 private:
  platform::KHD_PROJECT_DIR m_project;
  std::string m_revision;
  KHD_DATABASE_UTILS m_utils;
  std::unique_ptr<KHD_DESIGN_STATE> m_state;
  KHD_PARTITION m_top_partition{this};
  std::vector<std::unique_ptr<KHD_PARTITION>> m_partitions;  // ids 1, 2, ...
};

class KHD_ROOT {
 public:
  static KHD_ROOT& get();
  // False once the root has been destroyed at exit, so that objects destroyed after it (a facade
  // held by a function-local static) do not reach it.
  static bool is_alive();
  ~KHD_ROOT();

  // Attaches the facade whose project the designs belong to. Attaching the attached facade again
  // keeps the designs; another facade closes them first. False for a null facade.
  bool attach_facade(CMP_FACADE* facade);
  CMP_FACADE* get_facade() const { return m_facade; }
  // Closes every design and forgets the facade.
  void detach();

  // The design of a name, made on first use; "" is the attached facade's revision. Null without a
  // facade or for another name (this database holds one design per project revision).
  KHD_DESIGN* open_design(const std::string& name);
  bool has_design(const std::string& name) const;
  KHD_DESIGN* get_design(const std::string& name) const;

 private:
  KHD_ROOT() = default;
  CMP_FACADE* m_facade = nullptr;
  std::map<std::string, std::unique_ptr<KHD_DESIGN>> m_designs;
};

// Re-reads the instance assignments (those with a target) of `ns` from the settings file of the
// facade attached to the root (CMP_FACADE::get_settings_file_path): the file is read into a scratch
// name space first; when it reads, the instance assignments of ns are replaced by the file's, in
// file order, their targets resolved against the names of ns; global assignments of ns stay as they
// are. A missing settings file holds no instance assignments. False, with *error naming the file,
// line and column of each fault, and ns unchanged, when there is no facade or no ns, or the file
// cannot be read or has an error. tool_name and snapshot only appear in the debug line.
bool khd_reread_instance_asgns_from_ksf(const std::string& tool_name, int snapshot, HDB_NAMESPACE* ns,
                                        std::string* error = nullptr);

// The database entries of a name space: the current state of the design whose name space it is
// (this database holds one design, the attached facade's revision); null for a null name space or
// when no open design holds it.
KHD_DESIGN_STATE* khd_get_db_entries(const HDB_NAMESPACE* ns);

namespace platform {

// For tests, like SCOPED_CURRENT_DEVICE: the design root as the scope found it. At the end of the
// scope the designs and the facade the scope attached are dropped and the facade attached at its
// start (if any, and if it still lives: destroying a facade detaches it) is attached again.
class SCOPED_DESIGN_ROOT {
 public:
  SCOPED_DESIGN_ROOT() : m_previous(KHD_ROOT::get().get_facade()) {}
  ~SCOPED_DESIGN_ROOT() {
    KHD_ROOT& root = KHD_ROOT::get();
    if (root.get_facade() == m_previous) return;
    root.detach();
    if (m_previous != nullptr) root.attach_facade(m_previous);
  }
  SCOPED_DESIGN_ROOT(const SCOPED_DESIGN_ROOT&) = delete;
  SCOPED_DESIGN_ROOT& operator=(const SCOPED_DESIGN_ROOT&) = delete;

 private:
  CMP_FACADE* m_previous;
};

}  // namespace platform
