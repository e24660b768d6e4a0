// The atom-file writer: the snapshot text of a root netlist.
#include "platform/netlist/cga_atm_file.h"

#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_netlist_file.h"

namespace platform {

// Checks that there is a path and a root netlist, then leaves the text and the writing to
// cdb_write_netlist_file. The first failing check decides the reason.
bool cga_write_atm_file(const char* path, const void* /*hierarchy_list*/, const CDB_CHIP_DB_ENTRY* /*chip*/,
                        int /*family*/, const HDB_NAMESPACE* /*name_space*/, const CDB_ATOM_NETLIST* netlist,
                        CGA_ATM_FILE_INTENDED_USE_ENUM /*use*/, CGA_ATM_FILE_CONTENT_TYPE_ENUM /*content*/,
                        bool, bool, std::string* error) {
  // Collected locally, so the writer has somewhere to put its reason even when the caller passed
  // no `error`.
  std::string reason;
  if (path == nullptr || *path == '\0') {
    reason = "no file name";
  } else if (netlist == nullptr) {
    reason = "no netlist";
  } else if (netlist->get_parent() != nullptr) {
    reason = "the netlist is not a root netlist";
  } else if (cdb_write_netlist_file(*netlist, path, &reason)) {
    // On success *error is left as the caller had it.
    return true;
  }
  if (error != nullptr) *error = reason;
  return false;
}

}  // namespace platform
