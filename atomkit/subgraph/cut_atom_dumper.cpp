// CUT_ATOM_DUMPER: the netlist dump written through the snapshot netlist writer.
#include "cut_atom_dumper.h"

#include <string>

#include "cut_debug.h"
#include "platform/base/cfg_switches.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_netlist_file.h"

// Writes an atom netlist to a file through cdb_write_netlist_file, taking it from a chip entry or
// from a netlist pointer, whichever the constructor was given.
CUT_ATOM_DUMPER::CUT_ATOM_DUMPER(CDB_CHIP_DB_ENTRY* chip) : m_chip(chip) {}

CUT_ATOM_DUMPER::CUT_ATOM_DUMPER(const CDB_ATOM_NETLIST* netlist) : m_netlist(netlist) {}

void CUT_ATOM_DUMPER::dump_current_atom_netlist(const FIO_PATH& path, bool, bool) {
  // A chip, when set, wins over the stored netlist and is asked anew at each dump.
  const CDB_ATOM_NETLIST* netlist = m_chip != nullptr ? m_chip->get_atom_netlist() : m_netlist;
  if (netlist == nullptr) MSG_INTERNAL_ERROR::report("m_chip", "CUT", "cut_atom_dumper", __LINE__);
  std::string error;
  // A failed write leaves only a debug line; the caller gets no result.
  if (!platform::cdb_write_netlist_file(*netlist, path.fullpath(), &error)) {
    cut_debug_line("Cannot write the netlist dump %s: %s", path.fullpath().c_str(), error.c_str());
  }
}

bool cut_atom_dumper_show_partitions() {
  static platform::CFG_CACHED_BOOL s_on("cut_atom_dumper_show_partitions", false);
  return s_on.get();
}

bool cut_atom_dumper_use_name_ids() {
  static platform::CFG_CACHED_BOOL s_on("cut_atom_dumper_use_name_ids", false);
  return s_on.get();
}
