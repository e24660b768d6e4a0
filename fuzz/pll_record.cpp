// The text of a PLL atom's parameter records, as a snapshot keeps it: a refused text says why, and
// an accepted one gives records whose own text reads back as the same records and stays the same.
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/netlist/cdb_pll_parameters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CDB_ATOM_PLL_PARAMETERS records;
  std::string error;
  const bool ok = cdb_pll_parameters_from_text(platform::fuzz::text_of(data, size), &records, &error);
  platform::fuzz::check(ok || !error.empty(), "a refused text says why");
  if (!ok) return 0;
  const std::string text = cdb_pll_parameters_to_text(records);
  CDB_ATOM_PLL_PARAMETERS again;
  platform::fuzz::check(cdb_pll_parameters_from_text(text, &again, &error) && again == records,
                        "the records' text reads back as the records", text + " | " + error);
  platform::fuzz::check(cdb_pll_parameters_to_text(again) == text, "the records' text is stable", text);
  return 0;
}
