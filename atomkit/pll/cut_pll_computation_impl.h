// Inside the PLL computation: the cached configurations, the view that ties one PLL atom to the
// calculator while it works (taps, defaults, loading and storing parameters), and the checks of
// internal parameters.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/base/big_time.h"

#include "cut_msgr.h"
#include "cut_pll_computation_util.h"
#include "cut_pll_util.h"
#include "platform/pll/pllc_pll.h"

// Atom bits and attributes of PLLs that the computation's steps read and write.
namespace pll_ids {
inline constexpr auto k_zero_delay_buffer = static_cast<CDB_ATOM_BITS_ENUM>(18);
inline constexpr auto k_external_feedback = static_cast<CDB_ATOM_BITS_ENUM>(20);
inline constexpr auto k_no_compensation = static_cast<CDB_ATOM_BITS_ENUM>(21);
inline constexpr auto k_source_synchronous = static_cast<CDB_ATOM_BITS_ENUM>(45);
inline constexpr auto k_glocked_counter = static_cast<CGA_INT_DATA_ENUM>(129);
inline constexpr auto k_valid_lock = static_cast<CGA_INT_DATA_ENUM>(132);
inline constexpr auto k_invalid_lock = static_cast<CGA_INT_DATA_ENUM>(133);
inline constexpr auto k_switch_over_counter = static_cast<CGA_INT_DATA_ENUM>(134);
inline constexpr auto k_feedback_source = static_cast<CGA_INT_DATA_ENUM>(135);
inline constexpr auto k_min_lock_period = static_cast<CGA_INT_DATA_ENUM>(141);
inline constexpr auto k_max_lock_period = static_cast<CGA_INT_DATA_ENUM>(142);
inline constexpr auto k_switch_over_enabled = static_cast<CGA_BOOL_DATA_ENUM>(116);
inline constexpr auto k_gated_lock = static_cast<CGA_BOOL_DATA_ENUM>(117);
inline constexpr auto k_loop_div_is_2 = static_cast<CGA_BOOL_DATA_ENUM>(532);
inline constexpr int k_lvds_clock = 12;   // the compensated clock of an LVDS PLL
inline constexpr int k_iqtxrxclk = 17;    // the transceiver compensation path
}  // namespace pll_ids

// One cached configuration: the query it was made for, the calculator's answer and the manager.
struct PLL_CONFIG : PLLC_PLL_QUERY {
  PLLC_PLL_INFO m_info;
  const PLLC_PLL_MANAGER* m_manager = nullptr;
};

// Whether two queries name the same target: type, family, part and speed-grade texts (any letter
// case), operating conditions and migration parts. A query never set differs from every query.
bool pll_queries_equal(const PLLC_PLL_QUERY& a, const PLLC_PLL_QUERY& b);

// "ENHANCED", "FAST", "FAST_HIGH_SPEED", "BREVEL", "GPLL", "MPLL", "MAX"; "UNKNOWN" otherwise.
const char* pll_config_type_name(int type);

// A phase shift of `shift_ps` as degrees of an output period (a time in ps), exactly: shift x 360 /
// period = m_num / m_den. The period's terms are 64-bit, so the numerator needs 128 bits.
struct PLL_SHIFT_DEGREES {
  __int128 m_num = 0;
  std::int64_t m_den = 1;  // above 0
  double value() const { return static_cast<double>(m_num) / static_cast<double>(m_den); }
  // To the nearest whole degree, halves away from zero; false when that leaves 32 bits.
  bool rounded(int* out) const;
};
// False for a period without a positive value.
bool pll_shift_degrees(std::int64_t shift_ps, const BIG_TIME& period, PLL_SHIFT_DEGREES* out);

struct PLL_TAP_INFO {
  CUT_PLL_OUTPUT_CLOCK m_output_clock;
  CDB_PLL_COUNTER_TYPE_ENUM m_counter = CDB_PLL_COUNTER_TYPE_INVALID;
};

class CUT_PLL_COMPUTATION_UTIL_IMPL;

// One PLL atom and its configuration while the calculator works on it.
class PLL_ATOM_VIEW {
 public:
  PLL_ATOM_VIEW(CDB_ATOM_NODE* atom, PLL_CONFIG* config, bool force_user_counter_order);

  // One tap per used clk output (by index), with the counter of the real internal parameters that
  // drives it. False, the PLL reported and no tap kept, when the records (a netlist file's) give a
  // used output no counter or use more outputs than the type has output counters.
  bool collect_taps();
  // Tap `tap` of the calculator's record from counter `counter` of `ip`; a counter that cascades
  // from one no tap holds adds a tap for it at *tap_count (counted up), while the type has output
  // counters left. False, the PLL reported, when the cascade ends early: a cascade into the first
  // counter, or one that needs a counter beyond the type's.
  bool fill_pll_tap(PLLC_PLL* pll, int tap, const CDB_ATOM_PLL_INTERNAL_PARAMETERS* ip, CDB_PLL_COUNTER_TYPE_ENUM counter,
                    int* tap_count) const;
  std::unique_ptr<PLLC_PLL> new_pllc_pll() const;
  void init_internal_view(PLLC_PLL* pll) const;
  // The calculator's record from `ip`; false as fill_pll_tap.
  bool load_internal_parameters(PLLC_PLL* pll, const CDB_ATOM_PLL_INTERNAL_PARAMETERS* ip) const;
  // The properties into the records' items; a value an item's 32 bits cannot hold is stored as 0
  // and the first such is told in *unstorable ("a bandwidth of 3e+12 Hz"; the output's name first
  // for an output's item).
  void store_external_parameters(CDB_ATOM_PLL_EXTERNAL_PARAMETERS* ep, const PLLC_PLL_PROP* prop,
                                 std::string* unstorable) const;
  void set_output_external_parameters(CDB_ATOM_PLL_EXTERNAL_PARAMETERS* ep, const PLLC_PLL_PROP* prop,
                                      std::string* unstorable) const;
  // "clkout[2]": the name of tap t's output clock.
  std::string output_name(int tap) const;
  const PLL_TAP_INFO& get_tap(int index) const;

  std::vector<PLL_TAP_INFO> m_taps;
  int m_feedback_tap = -1;
  int m_compensation_counter = 0;
  PLL_CONFIG* m_pll_config;
  CDB_ATOM_NODE* m_atom;
  bool m_force_user_counter_order;
};

class CUT_PLL_COMPUTATION_UTIL_IMPL {
 public:
  explicit CUT_PLL_COMPUTATION_UTIL_IMPL(int family);
  ~CUT_PLL_COMPUTATION_UTIL_IMPL();

  // The configuration of the atom for a target type (-1: the atom's own). Null, with a user error
  // naming the PLL and its type added to msgr (m_msgr, which posts, when null), when the type has no
  // configuration or the PLL tables lack what the query needs (the slot is emptied then).
  PLL_CONFIG* get_pll_config(const CDB_ATOM_NODE* atom, int target_type, CUT_MSGR* msgr = nullptr);
  // The configuration type of a PLL type (-1: the atom's own); -1 for a type no configuration serves.
  int get_config_pll_type(const CDB_ATOM_NODE* atom, int type) const;
  void build_pll_query(int config_type, bool skip_migration, PLLC_PLL_QUERY* query) const;
  // False, with what the tables lack in *why (when given), when the calculator has no information.
  bool init_pll_config(PLL_CONFIG* config, const PLLC_PLL_QUERY* query, std::string* why = nullptr);
  void dump_pll_config(const PLL_CONFIG* config) const;
  static void write_pll_config(const PLL_CONFIG& config, std::ostream& out);
  // False when the records give a used output no counter (reported; *ep is left as it was).
  bool compute_external_from_internal(CDB_ATOM_NODE* atom, PLL_CONFIG* config, const CDB_ATOM_PLL_INTERNAL_PARAMETERS* ip,
                                      CDB_ATOM_PLL_EXTERNAL_PARAMETERS* ep, CUT_MSGR* msgr);
  // Completes advanced internal parameters with the configuration's defaults (each announced).
  void set_default_internal_parameters(CDB_ATOM_PLL_INTERNAL_PARAMETERS* ip, const CDB_ATOM_NODE* atom,
                                       PLL_CONFIG* config) const;

  // Checks of internal parameters (every rule runs; findings go to msgr).
  bool check_internal_parameters(const CDB_ATOM_NODE* atom, const CDB_ATOM_PLL_INTERNAL_PARAMETERS* ip,
                                 const PLL_CONFIG* config, CUT_MSGR* msgr) const;
  bool check_internal_parameter_ranges(const CDB_ATOM_NODE* atom, const CDB_ATOM_PLL_INTERNAL_PARAMETERS* ip,
                                       const PLL_CONFIG* config, CUT_MSGR* msgr) const;
  bool check_int_parameter(CUT_MSGR* msgr, const CDB_ATOM_NODE* atom, const char* name, int value, int min, int max,
                           int step) const;
  bool check_int_parameter_in_list(CUT_MSGR* msgr, const CDB_ATOM_NODE* atom, const char* name, int value,
                                   const int* values, int count, int divider) const;
  bool check_loop_parameters(const CDB_ATOM_NODE* atom, const CDB_ATOM_PLL_INTERNAL_PARAMETERS* ip,
                             const PLL_CONFIG* config, CUT_MSGR* msgr) const;
  // The first bandwidth-settings row that fits (true), else the defaults; unset (0) I, R and C take
  // the row's or the default values. A negative loop divider is reported to msgr (when given).
  bool find_bandwidth_settings(const CDB_ATOM_NODE* atom, const CDB_ATOM_PLL_INTERNAL_PARAMETERS* ip,
                               const PLL_CONFIG* config, int* i_out, int* r_out, int* c_out,
                               CUT_MSGR* msgr = nullptr) const;
  // One division per used output clock: 1 for a bypassed counter, else high + low in 64 bits.
  void collect_output_counter_divisions(const CDB_ATOM_NODE* atom, const CDB_ATOM_PLL_INTERNAL_PARAMETERS* ip,
                                        std::vector<std::int64_t>* out) const;

  // ---- achieved parameters (findings to msgr; only the input range and the integer checks fail) --
  bool check_vco_frequency_range(const CDB_ATOM_NODE* atom, const PLL_CONFIG* config, CUT_MSGR* msgr) const;
  bool check_lock_and_frequency_limits(const CDB_ATOM_NODE* atom, const PLL_CONFIG* config, CUT_MSGR* msgr) const;
  bool check_input_frequencies_and_lock_range(const CDB_ATOM_NODE* atom, const PLL_CONFIG* config, CUT_MSGR* msgr) const;
  bool check_pfd_frequency_against_bandwidth(const CDB_ATOM_NODE* atom, const PLL_CONFIG* config,
                                             const CDB_ATOM_PLL_INTERNAL_PARAMETERS& ip,
                                             const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& ep, CUT_MSGR* msgr) const;
  bool check_gated_lock_counter(const CDB_ATOM_NODE* atom, const PLL_CONFIG* config,
                                const CDB_ATOM_PLL_INTERNAL_PARAMETERS& ip, const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& ep,
                                CUT_MSGR* msgr) const;
  bool check_bandwidth(const CDB_ATOM_NODE* atom, const PLL_CONFIG* config, CUT_MSGR* msgr) const;
  bool check_vco_phase_shift_step(const CDB_ATOM_NODE* atom, const PLL_CONFIG* config, CUT_MSGR* msgr) const;
  bool check_output_clock_parameters(const CDB_ATOM_NODE* atom, const PLL_CONFIG* config, DB_OUTPUT_PORT_TYPE port,
                                     int index, CUT_MSGR* msgr) const;

  // ---- real external parameters and post-placement checks ----------------------------------------
  bool check_loop_bandwidth(const CDB_ATOM_NODE* atom, const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& ep,
                            const PLL_CONFIG* config, CUT_MSGR* msgr) const;
  bool check_spread_spectrum(const CDB_ATOM_NODE* atom, const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& ep,
                             const PLL_CONFIG* config, CUT_MSGR* msgr) const;
  bool check_feedback_duty_cycle(const CDB_ATOM_NODE* atom, const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& ep,
                                 const PLL_CONFIG* config, CUT_MSGR* msgr) const;
  // The destinations of one output clock: whether it feeds the core, its dedicated clock output
  // pins and its output pins (in the order met; an atom may be listed twice).
  void collect_clock_destinations(const CDB_ATOM_NODE* atom, const CUT_PLL_OUTPUT_CLOCK& clock, bool* feeds_core,
                                  std::vector<CDB_ATOM_NODE*>* dedicated_pins, std::vector<CDB_ATOM_NODE*>* output_pins) const;
  void collect_clkbuf_destinations(const CDB_ATOM_NODE* clkbuf, bool* feeds_core, std::vector<CDB_ATOM_NODE*>* dedicated_pins,
                                   std::vector<CDB_ATOM_NODE*>* output_pins) const;
  bool collect_clkbuf_pads(const CDB_ATOM_NODE* clkbuf, std::vector<CDB_ATOM_NODE*>* pins) const;
  bool check_output_clock_frequency(const CDB_ATOM_NODE* atom, const CDB_ATOM_PLL_EXTERNAL_PARAMETERS& ep,
                                    const PLL_CONFIG* config, const CUT_PLL_OUTPUT_CLOCK& clock, CUT_MSGR* msgr,
                                    bool downgrade) const;
  // Periods in ps; CDB_ILLEGAL_TSM_DELAY: no limit on that side.
  bool check_frequency_range(const CDB_ATOM_OTERM* oterm, const std::string& destination, const BIG_FRACTION& period,
                             int min, int max, CUT_MSGR* msgr, bool downgrade) const;

  // ---- type feasibility --------------------------------------------------------------------------
  void convert_lvds_pll_to_regular_pll(CDB_ATOM_NODE* atom, CUT_MSGR* msgr);
  void resolve_auto_pll_type(CDB_ATOM_NODE* atom);
  // False (a user error naming the PLL, posted) when the compensated clock names no output clock.
  bool set_compensation_clock(CDB_ATOM_NODE* atom, CUT_MSGR* msgr);
  void apply_forced_even_counters(CDB_ATOM_NODE* atom);
  bool calculate_real_parameters_for_target_type(CDB_ATOM_NODE* atom, int target_type, CUT_MSGR* caller_msgr);
  bool check_pll_type_for_target(const CDB_ATOM_NODE* atom, int target_type, CUT_MSGR* msgr) const;
  bool calculate_real_parameters_with_config(CDB_ATOM_NODE* atom, PLL_CONFIG* config, CUT_MSGR* msgr);
  void update_lock_multipliers(CDB_ATOM_NODE* atom, const PLL_CONFIG* config, CUT_MSGR* msgr);
  bool is_migration_info_ignored(const CDB_ATOM_NODE* atom) const;
  std::string get_pll_type_text(const CDB_ATOM_NODE* atom, int type) const;
  // The internal parameters the calculator finds for the ratios and phases of the PLL's user
  // external parameters (each used clk output k on counter Ck); false with the reason in *why.
  bool solve_internal_parameters(const CDB_ATOM_NODE* atom, const PLL_CONFIG* config,
                                 CDB_ATOM_PLL_INTERNAL_PARAMETERS* ip, std::string* why) const;

  // The slot of a pair; -1 for a configuration type without slots.
  static int slot_index(int config_type, bool skip_migration);
  const PLL_CONFIG& get_slot(int index) const { return m_pll_configs[index]; }
  const PLLC_PLL_MANAGER* get_manager() const { return m_pll_manager; }
  int init_count() const { return m_init_count; }

  int m_user_family;
  std::array<PLL_CONFIG, 18> m_pll_configs;
  const PLLC_PLL_MANAGER* m_pll_manager = nullptr;  // the process's tables (pll_device_tables)
  std::unique_ptr<CUT_MSGR> m_debug_msgr;
  CUT_MSGR m_msgr;
  bool m_do_bandwidth_checks = true;
  bool m_is_force_user_counter_order_for_all_plls = false;
  bool m_is_migration_ignored = false;

 private:
  PLLC_PLL_QUERY m_fresh;  // the look-up's scratch query, kept so that a cached look-up allocates nothing
  int m_init_count = 0;    // calls of init_pll_config, for the cache's tests
};

// The computation's debug notes of defaults ("Setting default ... of %d since not specified").
void note_default_charge_pump_current(int* value);
void note_default_loop_filter_r(int* value);
void note_default_loop_filter_c(int* value);
void note_default_lock_window_ui(int* value);
void note_default_lock_high(int* value);
void note_default_lock_low(int* value);
void note_default_dpa_divider(int* value);

// The use-even-counter-mode (value false) or -value parameter name of an output clock type
// (clk0..9, extclk0..3 as 13..16); another type is an internal error.
const char* pll_even_counter_parameter_name(int clock_type, bool value);
