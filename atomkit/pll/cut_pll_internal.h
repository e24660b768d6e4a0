// Helpers shared by the PLL utilities' sources: internal-error checks and the attribute interface.
#pragma once

#include <cstdint>
#include <string>

#include "cut_msgr.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_pll_parameters.h"
#include "platform/netlist/cga_interface.h"

// An internal error of module CUT with the condition as the utilities state it.
#define CUT_PLL_CHECK(cond, text)                                                                    \
  do {                                                                                               \
    if (!(cond)) MSG_INTERNAL_ERROR::report(text, "CUT", platform::source_base_name(__FILE__), __LINE__); \
  } while (0)

namespace platform::cut_pll {

// The current family's attribute interface; none selected is an internal error.
inline CGA_INTERFACE* cga() {
  CGA_INTERFACE* cga = cga_current_interface();
  CUT_PLL_CHECK(cga != nullptr, "cga_current_interface() != 0");
  return cga;
}

// Records of a netlist file may give the very first counter a cascade input: the PLL is reported
// and the cascade ends there.
inline void report_cascade_before_first(const CDB_ATOM_NODE* pll, int counter) {
  cut_post_atom_not_supported(pll, "its counter " + std::string(cdb_pll_counter_name(counter)) +
                                       " takes a cascade input, but no counter comes before it; the cascade ends there");
}

// The loop divider, VCO post-scale times M: a product of two 32-bit items, in 64 bits.
inline std::int64_t loop_divider(const CDB_ATOM_PLL_INTERNAL_PARAMETERS& ip) {
  return static_cast<std::int64_t>(ip.get_vco_post_scale()) * ip.get_m();
}

}  // namespace platform::cut_pll
