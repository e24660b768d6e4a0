// CUT_FFPLL_INFO: dividers, duty cycles, phases and reference-clock ranges of IO PLLs and CMU
// fractional PLLs, read from their atom attributes. Every query answers true with its outputs
// written, or false with them untouched; none changes the atom.
#pragma once

// Overview
//   int c = 0;
//   if (CUT_FFPLL_INFO::get_pll_output_counter_c_divider(iopll, &c, 2)) ...
//   An IO PLL has output counters 0 .. 8 (its tables' last row names no attribute), a CMU
//   fractional PLL 0 .. 3; another index, an unreadable attribute, a division below 1 or a step
//   count beyond 32 bits answers false. The IO PLL reading is tried first, the CMU one second.

#include "platform/base/big_time.h"
#include "platform/catalog/cga_data_ids.h"
#include "platform/netlist/cdb_atom_netlist.h"

class CUT_FFPLL_INFO {
 public:
  CUT_FFPLL_INFO& operator=(const CUT_FFPLL_INFO&) { return *this; }

  static constexpr int no_of_iopll_output_counters = 10;
  static constexpr int no_of_fpll_output_counters = 4;
  // Per IO PLL output counter: bypass flag, odd-division flag (row 9: none).
  static const CGA_BOOL_DATA_ENUM cga_iopll_bool_enums[no_of_iopll_output_counters][2];
  // Per IO PLL output counter: high count, low count, fine phase tap, coarse preset (row 9: none).
  static const CGA_INT_DATA_ENUM cga_iopll_int_enums[no_of_iopll_output_counters][4];
  // Per CMU fractional PLL output counter: C division, fine phase tap, coarse preset.
  static const CGA_INT_DATA_ENUM cga_cmu_fpll_int_enums[no_of_fpll_output_counters][3];

  static bool get_fractional_pll_m_divider(CDB_ATOM_NODE* atom, int* m);
  // IO PLLs only.
  static bool get_fractional_pll_n_divider(CDB_ATOM_NODE* atom, int* n);
  // The reference-frequency range of an IO PLL (Hz) from the current device's PLL limits.
  static bool get_fractional_pll_max_fref(CDB_ATOM_NODE* atom, double* hz);
  static bool get_fractional_pll_min_fref(CDB_ATOM_NODE* atom, double* hz);
  // The same for given limits (MHz; CDB_ILLEGAL_TSM_DELAY is an internal error); the last argument
  // is not used. A zero M or N division answers false.
  static bool get_fractional_pll_max_fref_within_limits(CDB_ATOM_NODE* atom, double* hz, int max_fvco_in_mhz,
                                                        int max_integer_fpfd_in_mhz, int unused);
  static bool get_fractional_pll_min_fref_within_limits(CDB_ATOM_NODE* atom, double* hz, int min_fvco_in_mhz,
                                                        int min_integer_fpfd_in_mhz, int unused);
  static bool get_pll_output_counter_c_divider(CDB_ATOM_NODE* atom, int* c_divider, int output_index);
  static bool get_pll_output_counter_duty_cycle(CDB_ATOM_NODE* atom, int* numerator, int* denominator, int output_index);
  static bool get_pll_output_counter_duty_cycle(CDB_ATOM_NODE* atom, double* duty_cycle, int output_index);
  // The phase shift in output periods: steps of the VCO phase over the steps in one output period.
  static bool get_pll_output_counter_phase_shift(CDB_ATOM_NODE* atom, BIG_FRACTION& phase, int output_index);
  static bool get_pll_output_counter_phase_shift(CDB_ATOM_NODE* atom, double* phase, int output_index);
  static bool get_pll_output_counter_phase_steps_per_cycle(CDB_ATOM_NODE* atom, unsigned* phase_steps_per_cycle,
                                                           int output_index);
};
