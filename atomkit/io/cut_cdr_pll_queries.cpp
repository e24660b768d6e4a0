// The PLL answers the CDR utility reads (see the header).
#include "atomkit/io/cut_cdr_pll_queries.h"

#include "atomkit/core/cut_load.h"
#include "atomkit/io/cut_atom_io_internal.h"

namespace platform::cut_cdr_pll {

// Forwards the PLL type and output clock period questions to functions kept in the cut_load_time()
// table, so both entries must be registered before the first call, or the assertion fails. The
// transceiver PLL question needs no table and is answered with a constant.
int get_pll_type(const CDB_ATOM_NODE* pll) {
  CUT_IO_ASSERT(pll != 0);
  const auto answer = cut_load_time().pll_answers.value.pll_type;
  CUT_IO_ASSERT(answer != nullptr);
  return answer(pll);
}

bool is_used_as_transceiver_pll(const CDB_ATOM_NODE* pll) {
  CUT_IO_ASSERT(pll != 0);
  return false;
}

int get_real_output_clock_period(const CDB_ATOM_NODE* pll, DB_OUTPUT_PORT_TYPE port, unsigned short index,
                                 int input_period) {
  CUT_IO_ASSERT(pll != 0);
  const auto answer = cut_load_time().pll_answers.value.output_clock_period;
  CUT_IO_ASSERT(answer != nullptr);
  return answer(pll, port, index, input_period);
}

}  // namespace platform::cut_cdr_pll
