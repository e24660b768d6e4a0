// The PLL queries the CDR utility reads, in the form of the PLL utility's (CUT_PLL_UTIL::get_pll_type,
// is_used_as_transceiver_pll, get_real_output_clock_period). The PLL area sits above this one: the
// type and the period are its answers, registered at load (step 19); no atom is used as a
// transceiver PLL, as the PLL utility answers too.
#pragma once

#include "platform/catalog/db_port_types.h"

class CDB_ATOM_NODE;

namespace platform::cut_cdr_pll {

// The PLL type: CUT_PLL_UTIL::get_pll_type (-1 for an atom never given one).
int get_pll_type(const CDB_ATOM_NODE* pll);
// No atom is used as a transceiver PLL.
bool is_used_as_transceiver_pll(const CDB_ATOM_NODE* pll);
// The period of a PLL clock output in picoseconds: CUT_PLL_UTIL::get_real_output_clock_period.
int get_real_output_clock_period(const CDB_ATOM_NODE* pll, DB_OUTPUT_PORT_TYPE port, unsigned short index,
                                 int input_period);

}  // namespace platform::cut_cdr_pll
