// The process-wide state of the logic-cell self test, reachable for tests. Internal to the library.
#pragma once

namespace platform::cut_lc {

// Clears the case flags and the saved sources, as at the start of a process.
void reset_lcell_self_test_state();

}  // namespace platform::cut_lc
