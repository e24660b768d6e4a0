// The legal-value tables of the device PLLs made from generic PLL atoms: per IOPLL and CMU
// fractional PLL parameter, the legal values given the atom as configured so far; the legal output
// frequencies and VCO frequency of a set of generic PLL atoms. Answers follow from the family's PLL
// tables (pllc_pll.h) for the current device: limits, counter ranges, presets and fixed values.
#pragma once

// Overview
//   A PLL is described by its reference frequency and the output frequencies of its used counters.
//   pll_solve_generic_configuration solves it with pllc_solve (exact ratios: every output is
//   reference x M / (N x C)) for the family's PLL type of the device PLL (IOPLL: type 0, CMU
//   fractional PLL: type 1) and gives the counters every legal-value answer is derived from.
//
//   Keyed queries (pll_legal_value_keys.def): one function per parameter,
//       cal_get_iopll_pll_<key>_dravon_pll_config_legal_values(selector, iopll, &list)
//       cal_get_cmu_fpll_<key>_dravon_pll_config_legal_values(selector, fpll, &list)
//       cal_get_cmu_fpll_refclk_select_<key>_dravon_pll_config_legal_values(selector, &list)
//   each reads the atom as it is now: its reference frequency (CGA_TIME_REFCLK_FREQUENCY), the
//   per-counter output frequencies (IOPLL: CGA_TIME_IOPLL_T1_0 .. _8, CMU: _0 .. _3) and its
//   compensation mode. A list is empty when the atom gives no solvable configuration and the rule
//   needs counters, or the selector is not the configuration selector (3). Lists hold one value
//   unless the rule has several legal ones (delays: every step of the delay range, from 0).
//
//   Call log: with a PLL_LEGAL_VALUE_LOG alive, every keyed, output-frequency and VCO query appends
//   (query name, atom id or 0) to it, in call order: tests see which queries ran and in which order.
//
// Threads: the PLL tables are read once (pll_device_tables); queries keep no state beyond the log,
// which one thread at a time may use.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/big_time.h"
#include "platform/catalog/cdb_atom_types.h"
#include "platform/catalog/cga_data_ids.h"

class CDB_ATOM_NODE;

// Values of the configuration enumerations the tables answer with, and that the generic PLL
// conversion sets itself.
enum PLL_CONFIG_ENUM_VALUE : int {
  CDB_IOPLL_PLL_CLKIN_0_SRC_PLL_CLKIN_0_SRC_IOCLKIN_0 = 1,
  CDB_CMU_FPLL_PLL_CLKIN_0_SRC_PLL_CLKIN_0_SRC_LVPECL = 2,
  CDB_REFCLK_SELECT_LVPECL = 2,
  // Counter input sources: the VCO, or the counter before it (a cascade).
  CDB_PLL_COUNTER_IN_SRC_VCO = 0,
  CDB_PLL_COUNTER_IN_SRC_CASCADE = 1,
  // Feedback multiplexers and the M counter's input, by where the feedback loop closes.
  CDB_PLL_FBCLK_MUX_GLOBAL = 0,
  CDB_PLL_FBCLK_MUX_EXTERNAL = 1,
  CDB_PLL_FBCLK_MUX_INTERNAL = 2,
  CDB_PLL_M_CNT_IN_SRC_PH_MUX = 0,
  CDB_PLL_M_CNT_IN_SRC_EXTERNAL = 1,
};

// How an answer follows from the solution and the tables.
enum class PLL_LEGAL_RULE {
  OFF,            // fixed off
  ON,             // fixed on
  ZERO,           // fixed 0
  CLKIN_0_SRC,    // the select atom's input: the dedicated LVPECL reference
  SWITCH_DELAY,   // the clock switch-over counter's smallest setting
  LOCK_HIGH,      // lock filter: the type's lock-high count
  LOCK_LOW,       // unlock filter: the type's lock-low count
  CP_CURRENT,     // charge-pump current setting: the bits of the default current
  LF_RESISTANCE,  // loop-filter resistance: the bits of the default resistor
  DELAY,          // every delay step of the type, 0 first
  M_COUNT, M_HIGH, M_LOW, M_BYPASS, M_ODD_DUTY, M_PRST, M_PH, M_IN_SRC,
  N_COUNT, N_HIGH, N_LOW, N_BYPASS, N_ODD_DUTY,
  FB_MUX_1, FB_MUX_2,
  L_COUNTER, L_BYPASS, L_ENABLE,
  C_COUNT, C_HIGH, C_LOW, C_BYPASS, C_ODD_DUTY, C_PRST, C_PH, C_IN_SRC, C_OUT_EN,
  VCO_PH_EN,
};

enum class PLL_LEGAL_GROUP { IOPLL, CMU_SEL, CMU };
enum class PLL_LEGAL_KIND { ENUM, INT, BOOL, TIME };

struct PLL_LEGAL_KEY_ROW {
  PLL_LEGAL_GROUP group;
  const char* key;
  PLL_LEGAL_KIND kind;
  int parameter;  // the attribute id of the kind
  PLL_LEGAL_RULE rule;
  int argument;
};

// The rows of pll_legal_value_keys.def, in file order.
const std::vector<PLL_LEGAL_KEY_ROW>& pll_legal_key_rows();
// The row of a group's key; null for an unknown key.
const PLL_LEGAL_KEY_ROW* pll_find_legal_key(PLL_LEGAL_GROUP group, const std::string& key);

// The selector of the configuration queries, and of the output-frequency query of harmonisation.
inline constexpr int k_pll_config_selector = 3;
inline constexpr int k_pll_output_selector = 2;

// A solved configuration.
struct PLL_GENERIC_SOLUTION {
  struct COUNTER {
    bool used = false;
    int count = 1;  // the division
    int high = 1;   // the division's high and low counts (bypassed: 1 and 0)
    int low = 0;
    bool bypass = true;
    bool even_duty = true;  // high == low
    int initial = 1;        // the initial count (phase in whole VCO periods)
    int ph = 0;             // the VCO phase tap
    bool cascaded = false;
  };
  int pll_type = 0;
  int m = 1;
  int n = 1;
  int post_scale = 1;
  int m_initial = 1;
  int m_ph = 0;
  BIG_TIME vco_mhz;  // reference x M x post-scale / N, in MHz
  std::vector<COUNTER> counters;  // one per output counter of the type
  int compensation_mode = -1;     // CGA_ENUM_COMPENSATION_MODE of the atom; -1 when unset
};

// What a configuration is: the reference frequency and, per counter, its output frequency (an
// invalid BIG_TIME for an unused counter).
struct PLL_GENERIC_REQUEST {
  int pll_type = 0;
  BIG_TIME reference;
  std::vector<BIG_TIME> outputs;
  int compensation_mode = -1;
};

// The request a device PLL atom gives as configured now (IOPLL or CMU fractional PLL); false for
// another atom type.
bool pll_request_of_atom(const CDB_ATOM_NODE* atom, PLL_GENERIC_REQUEST* request);
// Solves a request for the family's PLL type and speed grade (text, may be empty). False with *why
// saying what is wrong (no tables, no reference, an output outside the limits, no counters).
bool pll_solve_generic_configuration(int family, const std::string& speed_grade, const PLL_GENERIC_REQUEST& request,
                                     PLL_GENERIC_SOLUTION* solution, std::string* why);
// The same for the current device's family and speed grade.
bool pll_solve_for_current_device(const PLL_GENERIC_REQUEST& request, PLL_GENERIC_SOLUTION* solution,
                                  std::string* why);
// The answer of one row for a solution (or for none: null), in the row's kind; false when the rule
// needs counters and there are none, or the family's tables have no type.
bool pll_legal_values_of_row(const PLL_LEGAL_KEY_ROW& row, const PLL_GENERIC_SOLUTION* solution, int family,
                             std::vector<uint32_t>* uints, std::vector<bool>* bools, std::vector<BIG_TIME>* times);

// The query log (see the overview).
struct PLL_LEGAL_VALUE_CALL {
  std::string query;
  unsigned atom_id = 0;
  bool operator==(const PLL_LEGAL_VALUE_CALL&) const = default;
};
class PLL_LEGAL_VALUE_LOG {
 public:
  PLL_LEGAL_VALUE_LOG();
  ~PLL_LEGAL_VALUE_LOG();
  PLL_LEGAL_VALUE_LOG(const PLL_LEGAL_VALUE_LOG&) = delete;
  PLL_LEGAL_VALUE_LOG& operator=(const PLL_LEGAL_VALUE_LOG&) = delete;
  const std::vector<PLL_LEGAL_VALUE_CALL>& calls() const { return m_calls; }
  void record(std::string query, const CDB_ATOM_NODE* atom);

 private:
  std::vector<PLL_LEGAL_VALUE_CALL> m_calls;
  PLL_LEGAL_VALUE_LOG* m_previous;
};

// The legal output frequencies of a generic PLL atom (harmonisation, selector 2): its output clock
// frequency in whole hertz, brought inside the output frequency range of the family's IOPLL type;
// empty when the atom has no readable non-zero output frequency or the device has no tables.
// `previous` (17 atoms, the ones processed before, most recent first) does not narrow the answer.
void cal_get_output_clock_frequency_generic_pll_legal_values(int selector, const CDB_ATOM_NODE* atom,
                                                             const CDB_ATOM_NODE* const previous[17],
                                                             std::vector<BIG_TIME>* out);
// The legal VCO frequencies of a set of generic PLL atoms (selector 3): the master's reference
// frequency and the output frequencies of the per-counter atoms (null slots unused), solved for the
// IOPLL type (more than four used slots) or, with at most four, the type `pll_type`. Empty when the
// set does not solve.
void cal_get_pll_output_clock_frequency_generic_pll_legal_values(int selector, const CDB_ATOM_NODE* master,
                                                                 const CDB_ATOM_NODE* other,
                                                                 const CDB_ATOM_NODE* const counters[9],
                                                                 const CDB_ATOM_NODE* const more[9],
                                                                 std::vector<BIG_TIME>* out, int pll_type = 0);

// The keyed queries.
#define PLL_LIST_OF_ENUM std::vector<uint32_t>
#define PLL_LIST_OF_INT std::vector<uint32_t>
#define PLL_LIST_OF_BOOL std::vector<bool>
#define PLL_LIST_OF_TIME std::vector<BIG_TIME>
#define PLL_DECLARE_IOPLL(key, kind) \
  void cal_get_iopll_pll_##key##_dravon_pll_config_legal_values(int selector, const CDB_ATOM_NODE* atom, PLL_LIST_OF_##kind* out);
#define PLL_DECLARE_CMU(key, kind) \
  void cal_get_cmu_fpll_##key##_dravon_pll_config_legal_values(int selector, const CDB_ATOM_NODE* atom, PLL_LIST_OF_##kind* out);
#define PLL_DECLARE_CMU_SEL(key, kind) \
  void cal_get_cmu_fpll_refclk_select_##key##_dravon_pll_config_legal_values(int selector, PLL_LIST_OF_##kind* out);
#define PLL_LEGAL_KEY(group, key, kind, parameter, rule, argument) PLL_DECLARE_##group(key, kind)
#include "platform/pll/pll_legal_value_keys.def"
#undef PLL_LEGAL_KEY
#undef PLL_DECLARE_IOPLL
#undef PLL_DECLARE_CMU
#undef PLL_DECLARE_CMU_SEL
