// Shared pieces of the RAM utility's sources: the internal-error checks and the texts of the
// accessors' failures.
#pragma once

#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_iterm_ports.h"

#define CUT_RAM_CHECK(cond)                                                                    \
  do {                                                                                         \
    if (!(cond)) MSG_INTERNAL_ERROR::report(#cond, "CUT", "db/cut/cut_ram_util", __LINE__);     \
  } while (0)
#define CUT_RAM_CHECK_TEXT(cond, text)                                                         \
  do {                                                                                         \
    if (!(cond)) MSG_INTERNAL_ERROR::report(text, "CUT", "db/cut/cut_ram_util", __LINE__);      \
  } while (0)
#define CUT_RAM_FAIL(text) MSG_INTERNAL_ERROR::report(text, "CUT", "db/cut/cut_ram_util", __LINE__)

namespace cut_ram {

inline constexpr const char* k_unsupported = "CUT_RAM_UTIL does not support the target device family";
inline constexpr const char* k_unsupported_generic = "CUT_RAM_UTIL Generic does not support the target device family";

// A configuration switch, read once per process and name (cut_ram_util.cpp).
bool switch_is_on(const char* name, bool fallback);

// An input plays a port when it is that port or is used as it.
inline bool plays(const CDB_ATOM_ITERM* t, DB_INPUT_PORT_TYPE port) { return cdb_iterm_plays(t, port); }

}  // namespace cut_ram
