// The PLL calculator: per-family PLL tables (limits, presets and timing of each PLL type), the query
// that names a target (type, family, part, speed grade, operating conditions, migration parts), the
// information a query resolves to, and the counter settings of one PLL with the properties they give.
#pragma once

// Overview
//   PLLC_PLL_MANAGER reads the PLL table files (<family>.pll.json, docs/formats.md) of a directory.
//   A PLLC_PLL_QUERY names a target; init_pll_info resolves it to a PLLC_PLL_INFO: the basic
//   information of the PLL type (shared, owned by the manager) and the timing limits of the query's
//   speed grade, narrowed by every migration part (the strictest of all).
//       PLLC_PLL_MANAGER manager;
//       if (!manager.read(platform::dev_data_dir().c_str())) ... manager.get_error();
//       PLLC_PLL_QUERY query;
//       query.m_type = 0; query.m_family = "Dravon"; query.m_speed_grade = "S2";
//       PLLC_PLL_INFO info;
//       if (manager.init_pll_info(&info, query, true)) ...
//   pllc_solve finds counter settings for requested output ratios: every output frequency is
//   exactly input x M / (N x C), with PFD, VCO and output periods within the limits. Searching is
//   by divisibility (M runs over the multiples that make every C whole), so a solve costs
//   microseconds. PLLC_PLL_PROP::set_properties_from_internals turns settings into properties:
//   exact periods and ratios, phases from VCO taps and initial counts, loop bandwidth from the
//   charge-pump and loop-filter presets, and the lock range.
//
// Invariants
//   - Times are picoseconds; every period and ratio is exact (BIG_TIME, BIG_FRACTION, 128-bit
//     integer steps); nothing overflows silently: arithmetic that leaves 64 bits is refused.
//   - A basic information lives as long as its manager; a PLLC_PLL_INFO refers to it and holds its
//     own copy of the timing limits and its own SPE ratio limit, which a caller may adjust without
//     touching the shared data.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/big_time.h"

inline constexpr double PLLC_UNSET_DOUBLE = 1.7976931348623157e308;

// Operating conditions of a query; -1 means the calculator's default.
struct PLLC_PLL_OPCOND {
  int m_nominal_core_voltage_mv = -1;
  int m_min_junction_temp = -1;
  int m_max_junction_temp = -1;
  bool operator==(const PLLC_PLL_OPCOND& other) const = default;
};

struct PLLC_MIGRATION_PART {
  std::optional<std::string> m_family;
  std::optional<std::string> m_part;
  std::optional<std::string> m_speed_grade;
  PLLC_PLL_OPCOND m_opcond;
  bool operator==(const PLLC_MIGRATION_PART& other) const = default;
};

class PLLC_PLL_QUERY {
 public:
  int m_type = -1;  // -1: not set (a query never initialised)
  std::string m_family;
  std::optional<std::string> m_part;
  std::optional<std::string> m_speed_grade;
  PLLC_PLL_OPCOND m_opcond;

  void add_migration_part(const char* family, const char* part, const char* speed_grade, const PLLC_PLL_OPCOND* opcond);
  unsigned get_number_of_migration_parts() const { return static_cast<unsigned>(m_migration.size()); }
  // Null for a text the part does not have; false for an index past the end.
  bool get_migration_part_info(unsigned index, const char** family, const char** part, const char** speed_grade) const;
  const std::vector<PLLC_MIGRATION_PART>& migration_parts() const { return m_migration; }
  void clear_migration_parts() { m_migration.clear(); }
  // Back to a query that names nothing.
  void reset_query();
  bool is_set() const { return m_type >= 0; }

 private:
  std::vector<PLLC_MIGRATION_PART> m_migration;
};

// One row of a bandwidth settings table: the loop presets and the conditions under which they
// apply. A value of 0 or less in the last seven fields sets no condition; a negative capacitance
// takes any.
struct PLLC_BANDWIDTH_SETTING {
  int m_charge_pump_current = 0;
  int m_loop_filter_r = 0;
  int m_loop_filter_c = 0;
  int m_pfd_min_period = 0;
  int m_pfd_max_period = 0;
  int m_vco_min_period = 0;
  int m_vco_max_period = 0;
  int m_vco_post_scale = 0;
  int m_n = 0;
  int m_output_division = 0;
};

struct PLLC_RECONFIG_INFO {
  int m_type = 0;                          // 0 none, 1 short, 2 long, 3 enhanced
  std::vector<int> m_scan_chain_counters;  // counter values in scan-chain order
};

// One VCO row of a timing record, for one VCO post-scale value.
struct PLLC_VCO_TIMING {
  int m_min_period = 0;
  int m_max_period = 0;
  int m_center_period = 0;
  int m_gain = 0;  // MHz per volt
  int m_ss_max_period = 0;
};

class PLLC_PLL_TIMING_INFO {
 public:
#define PLLC_TIMING(name)                  \
  int get_##name() const { return m_##name; } \
  void set_##name(int value) { m_##name = value; }
#include "platform/pll/pllc_timing_info.def"
#undef PLLC_TIMING
  // j is the VCO post-scale value, 1 .. the number of rows; 0 for a j without a row.
  int get_vco_min_period(int j) const { return vco(j).m_min_period; }
  int get_vco_max_period(int j) const { return vco(j).m_max_period; }
  int get_vco_center_period(int j) const { return vco(j).m_center_period; }
  int get_vco_gain(int j) const { return vco(j).m_gain; }
  int get_ss_vco_max_period(int j) const { return vco(j).m_ss_max_period; }
  std::vector<PLLC_VCO_TIMING>& vco_rows() { return m_vco; }
  const std::vector<PLLC_VCO_TIMING>& vco_rows() const { return m_vco; }

 private:
  const PLLC_VCO_TIMING& vco(int j) const;
#define PLLC_TIMING(name) int m_##name = 0;
#include "platform/pll/pllc_timing_info.def"
#undef PLLC_TIMING
  std::vector<PLLC_VCO_TIMING> m_vco;
};

// What one PLL type of one family is: the items of pllc_basic_info.def, the bandwidth settings
// table, the reconfiguration records and the timing per speed grade.
class PLLC_PLL_BASIC_INFO {
 public:
  int get_type() const { return m_type; }
#define PLLC_INT(name, def, lo, hi) \
  int get_##name() const { return m_##name; }
#define PLLC_BOOL(name, def) \
  bool get_##name() const { return m_##name; }
#define PLLC_DOUBLE(name, def) \
  double get_##name() const { return m_##name; }
#define PLLC_LIST(name) \
  const std::vector<int>& get_##name() const { return m_##name; }
#include "platform/pll/pllc_basic_info.def"
#undef PLLC_INT
#undef PLLC_BOOL
#undef PLLC_DOUBLE
#undef PLLC_LIST

  // Rows for a loop divider (M x VCO post-scale); empty for a divider without rows.
  const std::vector<PLLC_BANDWIDTH_SETTING>& get_bandwidth_settings(int loop_divider) const;
  int get_bandwidth_settings_table_size() const { return static_cast<int>(m_bandwidth_settings.size()); }
  const std::vector<PLLC_RECONFIG_INFO>& get_reconfig_infos() const { return m_reconfig; }
  const PLLC_RECONFIG_INFO* find_reconfig_info(int reconfig_type) const;
  // The timing of a speed grade: its own record, else the record without a speed grade; null when
  // neither exists.
  const PLLC_PLL_TIMING_INFO* find_timing(const std::optional<std::string>& speed_grade) const;

 private:
  friend struct PLLC_TABLE_BUILDER;
  int m_type = 0;
#define PLLC_INT(name, def, lo, hi) int m_##name = def;
#define PLLC_BOOL(name, def) bool m_##name = def;
#define PLLC_DOUBLE(name, def) double m_##name = def;
#define PLLC_LIST(name) std::vector<int> m_##name;
#include "platform/pll/pllc_basic_info.def"
#undef PLLC_INT
#undef PLLC_BOOL
#undef PLLC_DOUBLE
#undef PLLC_LIST
  std::vector<std::vector<PLLC_BANDWIDTH_SETTING>> m_bandwidth_settings;  // by loop divider
  std::vector<PLLC_RECONFIG_INFO> m_reconfig;
  std::vector<std::pair<std::string, PLLC_PLL_TIMING_INFO>> m_timing;  // "" for the default record
};

// The information a query resolves to.
class PLLC_PLL_INFO {
 public:
  const PLLC_PLL_BASIC_INFO* get_basic_info() const { return m_basic; }
  PLLC_PLL_TIMING_INFO& get_timing_info() { return m_timing; }
  const PLLC_PLL_TIMING_INFO& get_timing_info() const { return m_timing; }
  bool is_valid() const { return m_basic != nullptr; }

  int get_number_of_output_counters() const;
  bool get_use_bandwidth_settings_table() const;
  // The table is usable: in use, and with at least one row.
  bool is_bandwidth_settings_table_valid() const;
  // This information's own SPE ratio limit (PLLC_UNSET_DOUBLE: none; the basic one applies).
  double get_spe_ratio_constant_x() const { return m_spe_ratio_constant_x; }
  void set_spe_ratio_constant_x(double value) { m_spe_ratio_constant_x = value; }
  // The limit that applies: this information's own, else the basic one.
  double get_effective_spe_ratio_constant_x() const;

 private:
  friend class PLLC_PLL_MANAGER;
  const PLLC_PLL_BASIC_INFO* m_basic = nullptr;
  PLLC_PLL_TIMING_INFO m_timing;
  double m_spe_ratio_constant_x = PLLC_UNSET_DOUBLE;
};

// One counter of a PLL record (an output tap).
struct PLLC_PLL_TAP {
  int m_output_index = -1;
  int m_high = 1;
  int m_low = 0;
  int m_initial = 1;
  int m_ph = 0;
  int m_time_delay = 0;
  bool m_even_duty = true;
  bool m_bypass = true;
  int m_cascade_source = -1;  // a tap number; -1: fed by the VCO
  std::int64_t m_count = 1;   // the division, set by set_output_counts_from_high_low (high + low: 33 bits)
};

// The counter settings of one PLL.
class PLLC_PLL {
 public:
  PLLC_PLL(int taps_count, int number_of_output_counters);
  virtual ~PLLC_PLL();
  PLLC_PLL(const PLLC_PLL&) = default;
  PLLC_PLL& operator=(const PLLC_PLL&) = default;

  // Every tap's division: 1 when bypassed, else high + low.
  void set_output_counts_from_high_low();
  // The division of tap t including the taps it cascades from; 0 for a cascade loop and for a
  // product beyond 64 bits.
  std::int64_t get_total_division(int tap) const;
  // Whether that product leaves 64 bits.
  bool division_overflows(int tap) const;

  int m_user_taps_count;
  int m_taps_count;
  std::vector<PLLC_PLL_TAP> m_taps;  // one per output counter
  int m_m = 1;
  int m_n = 1;
  int m_m2 = 0;
  int m_n2 = 0;
  int m_m_initial = 1;
  int m_ss = 0;
  int m_vco_post_scale = 1;
  int m_n_time_delay = 0;
  int m_m_time_delay = 0;
  int m_m_ph = 0;
  int m_charge_pump_current = 0;
  int m_loop_filter_r = 0;
  int m_loop_filter_c = 0;
  int m_feedback_tap = -1;
  int m_compensation_counter = 0;
  int m_dpa_divider = 0;
  bool m_dump = false;
  bool m_unchecked_phase = false;  // set from the PLL's assignment that allows any phase
  const PLLC_PLL_BASIC_INFO* m_basic = nullptr;  // set by init_pll
  PLLC_PLL_TIMING_INFO m_timing;                 // set by init_pll
};

// One output's properties.
struct PLLC_PLL_PROP_OUTPUT {
  int m_time_delay = 0;
  int m_multiply_by = 0;
  int m_divide_by = 0;
  double m_phase_shift = 0;  // degrees of the output period
  int m_duty_cycle = 50;     // percent
  BIG_TIME m_period;         // exact output period
  BIG_FRACTION m_phase;      // phase in output periods
};

// What counter settings give.
class PLLC_PLL_PROP {
 public:
  explicit PLLC_PLL_PROP(int taps_count);
  virtual ~PLLC_PLL_PROP();

  // Fills every property from the PLL's settings and this record's input periods. A zero count,
  // M or N, or a missing input period, gives m_valid false and leaves the outputs at their
  // defaults. So does a property that the 32-bit items of a PLL's records cannot hold, or whose
  // exact value leaves 64-bit terms (settings read from a file may hold any 32-bit counts):
  // m_unrepresentable then says which.
  void set_properties_from_internals(const PLLC_PLL& pll);

  int m_taps_count;
  int m_input_period = 0;        // the primary input clock, ps
  int m_other_input_period = 0;  // the other input clock, ps (0: none)
  bool m_uses_reconfig = false;
  bool m_valid = false;
  std::string m_unrepresentable;      // "" unless a property cannot be held
  int m_unrepresentable_output = -1;  // the tap whose property it is; -1: a property of the PLL
  std::vector<PLLC_PLL_PROP_OUTPUT> m_outputs;
  BIG_TIME m_vco_period;  // after the post-scale: input x N / M
  BIG_TIME m_pfd_period;
  double m_bandwidth = 0;  // Hz
  double m_bandwidth_low = 0;
  double m_bandwidth_high = 0;
  double m_f_zero = 0;
  double m_f_pole = 0;
  double m_phase_margin = 0;  // 0: not computed
  double m_phase_margin_low = 0;
  double m_phase_margin_high = 0;
  double m_jitter_peak = 0;  // 0: not computed
  double m_jitter_peak_low = 0;
  double m_jitter_peak_high = 0;
  int m_bandwidth_type = 0;  // 0 low, 1 medium, 2 high
  double m_down_spread = 0;  // fractions
  double m_up_spread = 0;
  int m_spread_period = 0;
  int m_vco_multiply_by = 0;
  int m_vco_divide_by = 0;
  int m_dpa_multiply_by = 0;
  int m_dpa_divide_by = 0;
  int m_vco_frequency_control = 0;  // the VCO post-scale in use
  int m_vco_phase_shift_step = 0;   // ps, rounded
  int m_min_lock_period = 0;
  int m_max_lock_period = 0;
};

class PLLC_PLL_MANAGER {
 public:
  PLLC_PLL_MANAGER();
  virtual ~PLLC_PLL_MANAGER();
  PLLC_PLL_MANAGER(const PLLC_PLL_MANAGER&) = delete;
  PLLC_PLL_MANAGER& operator=(const PLLC_PLL_MANAGER&) = delete;

  // Reads every PLL table file (*.pll.json) of the directory, in file-name order. False, with
  // get_error() saying why, when the directory cannot be listed or a file is refused; nothing of a
  // refused read is kept.
  bool read(const char* directory);
  // Adds one file's text ("file:line:column: what" in *error when refused; nothing is kept then).
  bool read_text(std::string_view text, const std::string& file_name, std::string* error);
  const std::string& get_error() const { return m_error; }

  // The basic information of a family (user text, any letter case) and PLL type; null when the
  // tables have none.
  const PLLC_PLL_BASIC_INFO* find_basic_info(std::string_view family, int type) const;
  // The same, saying in *why (when given) what the tables lack: the family or the type.
  const PLLC_PLL_BASIC_INFO* find_basic_info(std::string_view family, int type, std::string* why) const;
  // Whether a table file gave the family's tables.
  bool has_family(std::string_view family) const;
  // Resolves a query; false when the tables lack the family, type or a timing record for the speed
  // grade of the query or of a migration part, with what they lack in *why (when given).
  bool init_pll_info(PLLC_PLL_INFO* info, const PLLC_PLL_QUERY& query, bool use_migration,
                     std::string* why = nullptr) const;
  // Sets up a PLL record for a query: its basic information and timing; false as init_pll_info.
  bool init_pll(PLLC_PLL* pll, const PLLC_PLL_QUERY& query, bool use_migration) const;

  // One file's tables (pllc_table.h); opaque outside the calculator.
  struct FAMILY_TABLE;

 private:
  std::vector<std::unique_ptr<FAMILY_TABLE>> m_families;
  std::string m_error;
};

// A request to the solver: the input period and, per output, the exact ratio of output to input
// frequency and the phase shift wanted (ps; 0 for none).
struct PLLC_OUTPUT_REQUEST {
  std::int64_t m_multiply_by = 1;
  std::int64_t m_divide_by = 1;
  std::int64_t m_phase_shift_ps = 0;
};
struct PLLC_PLL_REQUEST {
  std::int64_t m_input_period_ps = 0;
  std::vector<PLLC_OUTPUT_REQUEST> m_outputs;
};

enum class PLLC_SOLVE_RESULT {
  OK,
  BAD_REQUEST,         // no outputs, a zero or negative value, more outputs than counters
  OUTPUT_OUT_OF_RANGE, // an output period outside the output limits
  INPUT_OUT_OF_RANGE,  // the input period outside the input limits
  NO_SOLUTION,         // no counters give every output exactly within the limits
};

// Finds N, M, the VCO post-scale and one output counter per requested output (taps 0 .. n-1), in
// this order of preference: M within the preferred range first, then the other M; smaller N; the
// post-scale in ascending order (descending when the type prefers it engaged); smaller M. Phases
// are the nearest VCO tap steps (exact when the phase is a whole number of steps). On OK *pll
// holds the settings (its record is set up for `info`).
PLLC_SOLVE_RESULT pllc_solve(const PLLC_PLL_INFO& info, const PLLC_PLL_REQUEST& request, PLLC_PLL* pll);

// a / b (b > 0) as a double, from its lowest terms: what BIG_FRACTION::to_double gives wherever the
// terms fit 64 bits, for the exact ratios of 128-bit products.
double pllc_ratio_value(__int128 a, __int128 b);

// The smallest number of bits that holds 0 .. value - 1 (value at least 1), as the reconfiguration
// chains count them: 0 for 1, 1 for 2, 2 for 3 and 4.
int pllc_ceil_log2(int value);
