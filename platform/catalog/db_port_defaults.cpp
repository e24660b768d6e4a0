// The per-port defaults table, indexed by port value.
#include "platform/catalog/db_port_defaults.h"

#include <vector>

namespace {

// Answers two questions about an input port from tables expanded out of .def files. Defaults are
// copied once, on first use, into a vector indexed by port value; capabilities are scanned by port
// and atom kind. Both lookups return a value-initialized struct when no row applies.
struct ROW {
  DB_INPUT_PORT_TYPE port;
  DB_PORT_DEFAULTS defaults;
};

constexpr ROW kRows[] = {
#define DB_PORT_DEFAULT(port, active_high, tie) {port, {active_high != 0, DB_PORT_OPEN_TIE::tie}},
#include "platform/catalog/db_port_defaults.def"
#undef DB_PORT_DEFAULT
};

const std::vector<DB_PORT_DEFAULTS>& table() {
  static const std::vector<DB_PORT_DEFAULTS> by_port = [] {
    // Sized by the largest listed port: rows for ports 2 and 5 give six entries, and 0, 1, 3 and 4
    // keep value-initialized defaults.
    int largest = 0;
    for (const ROW& row : kRows) largest = row.port > largest ? static_cast<int>(row.port) : largest;
    std::vector<DB_PORT_DEFAULTS> t(static_cast<size_t>(largest) + 1);
    for (const ROW& row : kRows) t[static_cast<size_t>(row.port)] = row.defaults;
    return t;
  }();
  return by_port;
}

struct CAPS_ROW {
  CDB_ATOM_KIND kind;
  DB_INPUT_PORT_TYPE port;
  DB_PORT_CAPS caps;
};

constexpr CAPS_ROW kCapsRows[] = {
#define DB_PORT_CAPS(kind, port, invert, vcc, gnd) {CDB_KIND_##kind, port, {invert != 0, vcc != 0, gnd != 0}},
#include "platform/catalog/db_port_caps.def"
#undef DB_PORT_CAPS
};

}  // namespace

DB_PORT_CAPS db_get_port_caps(CDB_ATOM_TYPE type, DB_INPUT_PORT_TYPE port) {
  // A handful of rows: a scan is cheaper than any index, and it is asked only of inverted or tied inputs.
  const CDB_ATOM_KIND_SET kinds = cdb_atom_type_kinds(type);
  // The kind set holds one bit per kind, so kind 3 tests bit 3. If several rows match, the first
  // wins.
  for (const CAPS_ROW& row : kCapsRows) {
    if (row.port == port && ((kinds >> row.kind) & 1u)) return row.caps;
  }
  return DB_PORT_CAPS{};
}

DB_PORT_DEFAULTS db_get_port_defaults(DB_INPUT_PORT_TYPE port) {
  const std::vector<DB_PORT_DEFAULTS>& t = table();
  const auto index = static_cast<size_t>(port);
  return static_cast<int>(port) >= 0 && index < t.size() ? t[index] : DB_PORT_DEFAULTS{};
}
