// The PLL answers the CDR utility reads (see the header).
#include "atomkit/io/cut_cdr_pll_queries.h"

#include "atomkit/io/cut_atom_io_internal.h"

namespace platform::cut_cdr_pll {

int get_pll_type(const CDB_ATOM_NODE* pll) {
  CUT_IO_ASSERT(pll != 0);
  return -1;
}

bool is_used_as_transceiver_pll(const CDB_ATOM_NODE* pll) {
  CUT_IO_ASSERT(pll != 0);
  return false;
}

int get_real_output_clock_period(const CDB_ATOM_NODE* pll, DB_OUTPUT_PORT_TYPE, unsigned short, int) {
  CUT_IO_ASSERT(pll != 0);
  return -2147483647;
}

}  // namespace platform::cut_cdr_pll
