// gen_tiny_project: writes the small project the design tests read (tests/data/projects/tiny): a
// project file, a settings file naming the family and part, and one committed snapshot of the
// netlist tests/data/netlists/small.json with three instance names.
//
//   gen_tiny_project --out DIR
//
// The output depends only on the netlist file; tests/data/projects/tiny is its output.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/ostrel_fstream.h"
#include "platform/design/khd_design.h"
#include "platform/design/khd_project_files.h"
#include "platform/device/dev_enums.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_netlist_file.h"

namespace {

// Serves as the base name of both written files, fills the project record's name fields and names
// the design, so all of them agree.
constexpr const char* k_project = "tiny";
constexpr const char* k_part = "PG10-P128-C1";

// Returns 1 so a caller can report and exit in one statement; main keeps 2 for usage errors.
int fail(const std::string& why) {
  std::fprintf(stderr, "gen_tiny_project: %s\n", why.c_str());
  return 1;
}

// The netlist is read first, so an unreadable one stops the run before anything is created under
// out. A later failure leaves the files already written in place.
int run(const std::string& out) {
  std::string error;
  std::unique_ptr<CDB_ATOM_NETLIST> netlist;
  if (!platform::cdb_read_netlist_file(std::string(KORVAN_SOURCE_DIR) + "/tests/data/netlists/small.json", &netlist,
                                       &error)) {
    return fail(error);
  }
  std::filesystem::create_directories(out);
  if (!platform::kpf_write_project_file(out + "/" + k_project + ".kpf", {k_project, {k_project}, k_project}, &error))
    return fail(error);
  // The std::string wrapper is needed because two C strings can't be joined with +. The last line
  // comes out as "set_global_assignment -name DEVICE PG10-P128-C1".
  if (!platform::write_file_atomic(out + "/" + k_project + ".ksf",
                                   std::string("ksf_format 1\nset_global_assignment -name DEVICE_FAMILY Pelgar\n"
                                               "set_global_assignment -name DEVICE ") +
                                       k_part + "\n",
                                   &error)) {
    return fail(error);
  }
  auto state = KHD_DESIGN_STATE::create(k_project);
  HDB_INSTANCE_NAME* cpu = HDB_INSTANCE_NAME::create_name(state->get_hdb()->get_rooted_at(), "cpu");
  // Nested under cpu, unlike io, with a space and double quotes inside the name itself.
  HDB_INSTANCE_NAME::create_name(cpu, "alu \"main\"", HDB_INSTANCE_NAME_FLAG(HDB_INAME_SYNTHESIZED));
  HDB_INSTANCE_NAME::create_name(state->get_hdb()->get_rooted_at(), "io");
  CDB_CHIP_DB_ENTRY* chip = state->get_chip_entry();
  chip->set_atom_netlist(std::move(netlist));
  // Family and part repeat what the settings file says, so change both places together.
  chip->set_user_family_enum(DEV_FAMILY_PELGAR);
  chip->set_base_family_enum(DEV_FAMILY_PELGAR);
  chip->set_part_name(k_part);
  KHD_DESIGN design(out, k_project);
  // Ownership of the state passes to the design here, so everything set through state and chip has
  // to come before this line.
  design.set_current_state(std::move(state));
  if (!design.get_database_utils()->commit(nullptr, &error)) return fail(error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The count is tested first, so argv[1] is read only when it exists.
  if (argc != 3 || std::string_view(argv[1]) != "--out") {
    std::fprintf(stderr, "usage: gen_tiny_project --out DIR\n");
    return 2;
  }
  return run(argv[2]);
}
