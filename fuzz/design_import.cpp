// An exported design imported into a project (tiny, and sampler, each of its own part): refused with
// a message, or committed as a snapshot that reads back to a netlist that holds together, passes the
// import check and writes the same snapshot text again.
#include <memory>

#include "fuzz/fuzz_scratch.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_import_check.h"
#include "platform/design/khd_partition_io.h"
#include "platform/design/khd_project_files.h"
#include "platform/design/khd_snapshot_file.h"
#include "platform/design/khd_text.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"

// Runs one input through a full import round trip, once per revision, with the same input file
// offered to both. The id an accepted import hands back leads to the snapshot on disk, which is
// parsed into a separate state; the later checks work on that state, not on anything the import
// kept in memory. The current device is shared by the whole process, so it is dropped between the
// steps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform;
  // Static, so the set of projects is built on the first input and reused; each input then works
  // in what copy() returns.
  static const fuzz::SCRATCH_PROJECTS projects("fuzz_design_import", {"tests/data/projects/tiny", "examples/sampler"});
  const std::string work = projects.copy();
  const std::string file = work + "/in.kdsg";
  std::string error;
  fuzz::check(write_file_atomic(file, std::string(fuzz::text_of(data, size)), &error), "the input is written", error);
  for (const char* revision : {"tiny", "sampler"}) {
    const std::string dir = work + "/" + revision;
    uint64_t id = 0;
    // Cleared so that text left from an earlier step cannot satisfy the refusal check below.
    error.clear();
    const bool imported = khd_import_design(dir, revision, file, &id, &error);
    // Comes before the branch, so a refused import leaves no current device for the next revision
    // either.
    DMGR_UTILITY::destroy_current_device();
    if (!imported) {
      fuzz::check(!error.empty(), "a refused import says why");
      continue;
    }
    std::string text;
    fuzz::check(khd_read_whole_file(khd_snapshot_path(dir, revision, id), &text, &error),
                "the committed snapshot reads", error);
    std::unique_ptr<KHD_DESIGN_STATE> state;
    std::string read_revision;
    uint64_t read_id = 0;
    fuzz::check(khd_parse_snapshot_text(text, "committed", &state, &read_revision, &read_id, &error),
                "the committed snapshot parses", error);
    fuzz::check(read_revision == revision && read_id == id, "the snapshot is the revision's own",
                read_revision + " " + std::to_string(read_id));
    fuzz::check(state->get_chip_entry()->get_atom_netlist()->verify(&error), "the imported netlist holds together",
                error);
    const KHD_IMPORT_CHECK check = khd_check_netlist_for_import(state->get_chip_entry()->get_atom_netlist());
    fuzz::check(check.passed(), "what an import saves passes the import check", khd_import_check_text(check));
    std::string again;
    // Given the import's revision and id, already matched to those read, so a difference in text
    // comes from the design state.
    fuzz::check(khd_snapshot_text(revision, id, *state->get_chip_entry(), *state->get_hdb(), &again, &error),
                "the read snapshot writes", error);
    fuzz::check(again == text, "and writes the same text", text);
    DMGR_UTILITY::destroy_current_device();
  }
  return 0;
}
