// The atom file: a netlist written for a later run or a debugging session to read back. It is the
// netlist snapshot text (cdb_netlist_file.h), so cdb_read_netlist_file reads it.
#pragma once

#include <string>

class CDB_ATOM_NETLIST;
class CDB_CHIP_DB_ENTRY;
class HDB_NAMESPACE;

namespace platform {

// What the file is for and what it holds; the writer keeps every intended use and content type to
// the whole netlist (the values only label the call).
enum CGA_ATM_FILE_INTENDED_USE_ENUM : int { CGA_ATM_FILE_INTENDED_USE_DEBUG = 5 };
enum CGA_ATM_FILE_CONTENT_TYPE_ENUM : int { CGA_ATM_FILE_CONTENT_ALL = 0 };

// Writes the root netlist `netlist` atomically to `path`. False, with the reason in *error (when not
// null), for a null or non-root netlist or a failed write; the target is then unchanged. The
// hierarchy list, chip, family, name space and the two trailing flags are accepted for the callers'
// sake; the text depends only on the netlist.
bool cga_write_atm_file(const char* path, const void* hierarchy_list, const CDB_CHIP_DB_ENTRY* chip,
                        int family, const HDB_NAMESPACE* name_space, const CDB_ATOM_NETLIST* netlist,
                        CGA_ATM_FILE_INTENDED_USE_ENUM use, CGA_ATM_FILE_CONTENT_TYPE_ENUM content, bool,
                        bool, std::string* error = nullptr);

}  // namespace platform
