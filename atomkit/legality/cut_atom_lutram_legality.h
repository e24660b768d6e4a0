// The LUTRAM checks of every device generation share one plan (ROM or RAM, port widths, word limit,
// emulation restrictions, clock/clear/enable control, read-during-write); this descriptor holds
// what differs between generations. Each generation's entry point lives in its own source file.
#pragma once

#include <string>

#include "atomkit/legality/cut_atom_legality_impl.h"

struct CUT_ATOM_LEGALITY_IMPL::LUTRAM_GENERATION {
  enum KIND { DRAVON, PELGAR, HALVRIN, YULDRIN };
  using ZELO_CHECK = bool (CUT_ATOM_LEGALITY_IMPL::*)(CDB_ATOM_NODE*, std::string, DB_INPUT_PORT_TYPE,
                                                      const CDB_ATOM_ITERM*, const CDB_ATOM_ITERM*, MSG_POST**);
  KIND kind;
  ZELO_CHECK zelo;  // null: the generation has no Zelo register sites
};

// The Zelo judgement both generations share; `halvrin` selects the Halvrin differences (no read/write
// clock comparison, up to two fan-outs, clock mismatches of clear and enable registers accepted).
bool cut_lutram_check_zelo(bool halvrin, CDB_ATOM_NODE* lutram, const std::string& lutram_name, DB_INPUT_PORT_TYPE port,
                           const CDB_ATOM_ITERM* write_clock, const CDB_ATOM_ITERM* read_clock, MSG_POST** msg);
