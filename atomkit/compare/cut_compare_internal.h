// Helpers shared by the comparison sources: the internal-error check of the area, the check type of
// the comparison running on this thread, and the names of atom types.
#pragma once

#include <string>

#include "cut_compare_atoms.h"
#include "platform/messages/msg_internal_error.h"

#define CUT_COMPARE_CHECK(cond, text)                                                                 \
  do {                                                                                                \
    if (!(cond)) MSG_INTERNAL_ERROR::report(text, "CUT", platform::source_base_name(__FILE__), __LINE__); \
  } while (0)

namespace cut_compare {

// The check type of the innermost are_atoms_equivalent on this thread, for the time it runs.
// Comparisons nest (a merge check compares the atoms that drive its atoms), so the previous value
// comes back when the scope ends.
class SCOPED_CHECK_CONTEXT {
 public:
  explicit SCOPED_CHECK_CONTEXT(CUT_COMPARE_CHECK_TYPE check);
  ~SCOPED_CHECK_CONTEXT();
  SCOPED_CHECK_CONTEXT(const SCOPED_CHECK_CONTEXT&) = delete;
  SCOPED_CHECK_CONTEXT& operator=(const SCOPED_CHECK_CONTEXT&) = delete;

 private:
  int m_previous;
};
// -1 outside any comparison.
int current_check();

// "dravon_iopll" and "CDB_ATOM_DRAVON_IOPLL_ENUM"; empty for a type without a definition.
std::string atom_type_user_name(CDB_ATOM_TYPE type);
std::string atom_type_debug_name(CDB_ATOM_TYPE type);

}  // namespace cut_compare
