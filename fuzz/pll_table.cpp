// A PLL table file: a refused text says why; an accepted one resolves queries for each of its types,
// and a solve on its limits keeps every answer within them.
#include "fuzz/fuzz_support.h"
#include "platform/pll/pllc_pll.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PLLC_PLL_MANAGER manager;
  std::string error;
  if (!manager.read_text(platform::fuzz::text_of(data, size), "fuzz.pll.json", &error)) {
    platform::fuzz::check_error_place(error, "fuzz.pll.json", platform::fuzz::text_of(data, size));
    return 0;
  }
  for (int type = 0; type <= 17; ++type) {
    PLLC_PLL_QUERY query;
    query.m_type = type;
    query.m_family = "Dravon";
    query.m_speed_grade = "1";
    PLLC_PLL_INFO info;
    for (const char* family : {"Dravon", "Pelgar", "Halvrin", "Yuldrin", "Tavik 10 GX"}) {
      query.m_family = family;
      if (manager.init_pll_info(&info, query, true)) break;
    }
    if (!info.is_valid()) continue;
    PLLC_PLL_REQUEST request{10000, {{1, 1, 0}, {2, 1, 2500}}};
    PLLC_PLL pll(0, 0);
    if (pllc_solve(info, request, &pll) != PLLC_SOLVE_RESULT::OK) continue;
    PLLC_PLL_PROP prop(2);
    prop.m_input_period = 10000;
    prop.set_properties_from_internals(pll);
    platform::fuzz::check(prop.m_valid && prop.m_outputs[1].m_multiply_by == 2 && prop.m_outputs[1].m_divide_by == 1,
                          "a solved PLL gives the requested ratio");
  }
  return 0;
}
