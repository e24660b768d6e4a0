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
//   - A commit writes the payload, then the list, then the version index, each atomically, so an
//     interrupted commit leaves the previous latest snapshot in force.
//   - Attaching another facade, or destroying the attached one, closes every design.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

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
  // Writes the current state as the next snapshot; *id (when given) gets its id.
  bool commit(KHD_SNAPSHOT* id, std::string* error);
  const std::string& get_last_error() const { return m_last_error; }

 private:
  bool fail(const std::string& why, std::string* error);

  KHD_DESIGN* m_design;
  std::string m_last_error;
  bool m_latest_failed = false;
};

class KHD_DESIGN {
 public:
  KHD_DESIGN(std::string project_dir, std::string revision);
  ~KHD_DESIGN();
  KHD_DESIGN(const KHD_DESIGN&) = delete;
  KHD_DESIGN& operator=(const KHD_DESIGN&) = delete;

  const std::string& get_project_dir() const { return m_project_dir; }
  const std::string& get_revision() const { return m_revision; }
  KHD_DATABASE_UTILS* get_database_utils() { return &m_utils; }
  // Null until a snapshot is loaded or a state is set.
  KHD_DESIGN_STATE* get_current_state() const { return m_state.get(); }
  void set_current_state(std::unique_ptr<KHD_DESIGN_STATE> state) { m_state = std::move(state); }

 private:
  std::string m_project_dir;
  std::string m_revision;
  KHD_DATABASE_UTILS m_utils;
  std::unique_ptr<KHD_DESIGN_STATE> m_state;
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
