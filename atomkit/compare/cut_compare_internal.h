// Helpers shared by the comparison sources: the internal-error check of the area and the names of
// atom types.
#pragma once

#include <string>

#include "cut_compare_atoms.h"
#include "platform/messages/msg_internal_error.h"

#define CUT_COMPARE_CHECK(cond, text)                                                                 \
  do {                                                                                                \
    if (!(cond)) MSG_INTERNAL_ERROR::report(text, "CUT", platform::source_base_name(__FILE__), __LINE__); \
  } while (0)

namespace cut_compare {

// "dravon_iopll" and "CDB_ATOM_DRAVON_IOPLL_ENUM"; empty for a type without a definition.
std::string atom_type_user_name(CDB_ATOM_TYPE type);
std::string atom_type_debug_name(CDB_ATOM_TYPE type);

}  // namespace cut_compare
