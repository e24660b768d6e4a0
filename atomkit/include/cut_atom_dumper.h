// CUT_ATOM_DUMPER: writes an atom netlist to a file, for debugging.
#pragma once

#include "platform/base/ostrel_fstream.h"

class CDB_CHIP_DB_ENTRY;
class CDB_ATOM_NETLIST;

class CUT_ATOM_DUMPER {
 public:
  // The dumper of the chip entry's current atom netlist (the entry may be null).
  explicit CUT_ATOM_DUMPER(CDB_CHIP_DB_ENTRY* chip);
  // The dumper of a netlist that no chip entry holds.
  explicit CUT_ATOM_DUMPER(const CDB_ATOM_NETLIST* netlist);

  // Writes the netlist to the path in the snapshot netlist form (atomically); a failed write is
  // reported on the "CUT" debug channel. Internal error "m_chip" when there is no netlist to write.
  void dump_current_atom_netlist(const FIO_PATH& path, bool, bool);

 private:
  CDB_CHIP_DB_ENTRY* m_chip = nullptr;
  const CDB_ATOM_NETLIST* m_netlist = nullptr;
};

// Switches of the atom dumper (default off), read once and cached; a switch generation bump
// (platform::cfg_generation) makes the next call read them again.
bool cut_atom_dumper_show_partitions();
bool cut_atom_dumper_use_name_ids();
