// The per-port defaults of input port types (db_port_defaults.def): active level and the constant
// an open input of the port ties to. Looked up in constant time by port value.
#pragma once

#include "platform/catalog/cdb_atom_types.h"
#include "platform/catalog/db_port_types.h"

enum class DB_PORT_OPEN_TIE : unsigned char { OPEN, VCC, GND };

struct DB_PORT_DEFAULTS {
  bool active_high = true;
  DB_PORT_OPEN_TIE open_tie = DB_PORT_OPEN_TIE::OPEN;
};

// The defaults of a port type; a port without a row (or outside the table) is active high and open.
DB_PORT_DEFAULTS db_get_port_defaults(DB_INPUT_PORT_TYPE port);

// What an input port of an atom type realises itself (db_port_caps.def): an inversion of its signal
// (the input's invert flag costs no logic), and a tie to VCC or to GND. A port without a row has no
// programmable inversion and takes both ties.
struct DB_PORT_CAPS {
  bool programmable_invert = false;
  bool vcc_tie = true;
  bool gnd_tie = true;
};
DB_PORT_CAPS db_get_port_caps(CDB_ATOM_TYPE type, DB_INPUT_PORT_TYPE port);
