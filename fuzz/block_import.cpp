// A block file imported into a small project (the two-level hierarchy of tests/data/netlists, blackbox
// u1 holding blackbox u2): refused with a message, or committed as a snapshot whose netlist reads
// back, holds together and passes the import check. The import edits the design's text around the
// blackbox's child netlist, so what a block file holds must never break that text.
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "fuzz/fuzz_support.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_import_check.h"
#include "platform/design/khd_partition_io.h"
#include "platform/design/khd_project_files.h"
#include "platform/design/khd_snapshot_file.h"
#include "platform/design/khd_text.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_netlist_file.h"

namespace {

namespace fs = std::filesystem;

// The project every input is imported into, made once; each input works on a copy.
class BLOCK_IMPORT_FIXTURE {
 public:
  // Builds the base project in two stages: the project and settings files are written as text,
  // then a design state is put together in memory and committed into the same directory. Every
  // step that can fail goes through check, so no input runs against a half-made project.
  BLOCK_IMPORT_FIXTURE() {
    // The process id gives each fuzzing process its own directory, so processes running side by
    // side don't delete each other's files.
    m_root = fs::temp_directory_path() / ("fuzz_block_import." + std::to_string(::getpid()));
    m_base = m_root / "base";
    fs::create_directories(m_base);
    const std::string dir = m_base.string();
    std::string error;
    platform::fuzz::check(platform::kpf_write_project_file(dir + "/chip.kpf", {"chip", {"chip"}, "chip"}, &error),
                          "the fixture's project file is written", error);
    platform::fuzz::check(platform::write_file_atomic(dir + "/chip.ksf",
                                                      "ksf_format 1\nset_global_assignment -name DEVICE_FAMILY Pelgar\n"
                                                      "set_instance_assignment -name PRESERVE_REGISTER ON -to u1|u2|r\n",
                                                      &error),
                          "the fixture's settings are written", error);
    auto state = KHD_DESIGN_STATE::create("chip");
    // Each name is created under the one before it, so the three calls give the path u1|u2|r, the
    // same one the PRESERVE_REGISTER assignment above targets.
    HDB_INSTANCE_NAME* u1 = HDB_INSTANCE_NAME::create_name(state->get_hdb()->get_rooted_at(), "u1");
    HDB_INSTANCE_NAME* u2 = HDB_INSTANCE_NAME::create_name(u1, "u2");
    HDB_INSTANCE_NAME::create_name(u2, "r");
    std::unique_ptr<CDB_ATOM_NETLIST> netlist;
    platform::fuzz::check(platform::cdb_read_netlist_file(platform::fuzz::source_dir() +
                                                              "/tests/data/netlists/hierarchy.json",
                                                          &netlist, &error),
                          "the fixture's netlist reads", error);
    CDB_CHIP_DB_ENTRY* chip = state->get_chip_entry();
    // The chip entry takes over the netlist here; the local pointer is null afterwards.
    chip->set_atom_netlist(std::move(netlist));
    chip->set_user_family_enum(DEV_FAMILY_PELGAR);
    chip->set_base_family_enum(DEV_FAMILY_PELGAR);
    chip->set_part_name("PG10-P128-C1");
    // The design and its state live only until the constructor returns. What later inputs use is
    // what the commit left on disk under m_base.
    KHD_DESIGN design(dir, "chip");
    design.set_current_state(std::move(state));
    platform::fuzz::check(design.get_database_utils()->commit(nullptr, &error), "the fixture commits", error);
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor. As the
  // fixture is a function-local static, this runs at normal process exit; an abort leaves the
  // directory behind.
  ~BLOCK_IMPORT_FIXTURE() {
    std::error_code ec;
    fs::remove_all(m_root, ec);
  }
  // A copy would share m_root, and the first of the two destroyed would delete the other's files.
  BLOCK_IMPORT_FIXTURE(const BLOCK_IMPORT_FIXTURE&) = delete;
  BLOCK_IMPORT_FIXTURE& operator=(const BLOCK_IMPORT_FIXTURE&) = delete;

  // A fresh copy of the project.
  std::string copy() const {
    // The path is the same on every call, so a new copy replaces the previous one and only one can
    // be in use at a time.
    const fs::path work = m_root / "work";
    std::error_code ec;
    // This has to come before the copy: fs::copy without an overwrite option reports an error on a
    // file that already exists. On the first call there is nothing to remove, which is not an
    // error.
    fs::remove_all(work, ec);
    fs::copy(m_base, work, fs::copy_options::recursive);
    return work.string();
  }

 private:
  // Holds both "base" and "work", so removing it clears everything the fixture made.
  fs::path m_root;
  fs::path m_base;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Made on the first input and kept for the rest of the process, so the commit in the constructor
  // is paid for once.
  static const BLOCK_IMPORT_FIXTURE fixture;
  const std::string dir = fixture.copy();
  // Lies inside the working copy, so the next input's copy() removes it too.
  const std::string file = dir + "/in.kblk";
  std::string error;
  platform::fuzz::check(platform::write_file_atomic(file, std::string(platform::fuzz::text_of(data, size)), &error),
                        "the input is written", error);
  uint64_t id = 0;
  if (!platform::khd_import_block(dir, "chip", file, "", &id, &error)) {
    platform::fuzz::check(!error.empty(), "a refused import says why");
    // Both ways out make this call, as the process goes on to the next input and a current device
    // would otherwise outlive this one.
    DMGR_UTILITY::destroy_current_device();
    return 0;
  }
  std::string text;
  // The id set by the import picks the snapshot file, so the checks below work on the bytes on
  // disk and not on anything the import held in memory.
  platform::fuzz::check(platform::khd_read_whole_file(platform::khd_snapshot_path(dir, "chip", id), &text, &error),
                        "the committed snapshot reads", error);
  std::unique_ptr<KHD_DESIGN_STATE> state;
  std::string revision;
  uint64_t read_id = 0;
  platform::fuzz::check(platform::khd_parse_snapshot_text(text, "committed", &state, &revision, &read_id, &error),
                        "the committed snapshot parses", error);
  // The structure is checked before the import check walks the same netlist.
  platform::fuzz::check(state->get_chip_entry()->get_atom_netlist()->verify(&error), "the imported netlist holds together",
                        error);
  const platform::KHD_IMPORT_CHECK check =
      platform::khd_check_netlist_for_import(state->get_chip_entry()->get_atom_netlist());
  platform::fuzz::check(check.passed(), "what an import saves passes the import check",
                        platform::khd_import_check_text(check));
  DMGR_UTILITY::destroy_current_device();
  return 0;
}
