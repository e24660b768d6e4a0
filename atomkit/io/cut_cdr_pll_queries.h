// The PLL queries the CDR utility reads, in the form of the PLL utility's (CUT_PLL_UTIL::get_pll_type,
// is_used_as_transceiver_pll, get_real_output_clock_period), answered here with what those answer
// for every atom of the supported families until the CDR utility calls the PLL utility itself.
#pragma once

#include "platform/catalog/db_port_types.h"

class CDB_ATOM_NODE;

namespace platform::cut_cdr_pll {

// The PLL type: -1 (invalid) for every atom.
int get_pll_type(const CDB_ATOM_NODE* pll);
// No atom is used as a transceiver PLL.
bool is_used_as_transceiver_pll(const CDB_ATOM_NODE* pll);
// The period of a PLL clock output in picoseconds; the unset value (-2147483647) while no PLL's
// internal parameters are kept.
int get_real_output_clock_period(const CDB_ATOM_NODE* pll, DB_OUTPUT_PORT_TYPE port, unsigned short index,
                                 int input_period);

}  // namespace platform::cut_cdr_pll
