// The logic-utilization figures of the reports, in ALEs: used (by kind), unavailable (by reason),
// recoverable by tighter packing, needed, and the synthesis estimate, from the half-ALE counts of an
// ALE count and the half-ALE statistics summed from the whitespace records.
#pragma once

// Overview
//   CUT_ALE_UTILIZATION_STATISTICS statistics = ...;  // filled from the whitespace records
//   CUT_RPT_LOGIC_UTILIZATION util;
//   util.collect_counts(ale_counts, statistics);
//   util.get_needed_ales();
//   Half-ALE counts become ALEs by (x + 1) / 2, truncating; negative inputs pass through the
//   arithmetic unchanged. No errors are raised.
//
// Threads: a figure object belongs to one thread; collect_counts reads the process-wide greedy
// statistics and the clustering flags, which a compilation stage sets before the reports run.

#include <cstdint>

class CUT_RPT_ALE_COUNT;

// Half-ALE statistics of a netlist (values are half-ALEs unless said otherwise).
struct CUT_ALE_UTILIZATION_STATISTICS {
  int32_t estimated_half_ales = 0;
  int32_t unavailable_half_ales = 0;
  int32_t empty_memory_lab_half_ales = 0;
  int32_t whitespace_half_ales = 0;
  int32_t lut8_whitespace_half_ales = 0;
  int32_t lut7_whitespace_half_ales = 0;
  int32_t lut6_whitespace_half_ales = 0;
  int32_t first_other_whitespace_half_ales = 0;
  int32_t second_other_whitespace_half_ales = 0;
  int32_t lab_wide_signal_conflict_half_ales = 0;
  int32_t input_limit_half_ales = 0;
  int32_t virtual_io_count = 0;  // atoms, not half-ALEs
  int32_t locked_logic_half_ales = 0;
  int32_t reserved_half_ales = 0;
  int32_t recoverable_half_ales = 0;
  int32_t recoverable_half_ales_due_to_placement = 0;
  int32_t recoverable_half_ales_due_to_clustering = 0;
  // The netlist is a subsection of the design and a real partition: the post-greedy count is then
  // the ALE count's own.
  bool netlist_is_subsection_of_design = false;
  // From the saved clustering locations; -1 when they cannot give one.
  int32_t total_post_greedy_count_from_netlist_using_saved_clustering_locations = 0;
};

class CUT_RPT_LOGIC_UTILIZATION {
 public:
  CUT_RPT_LOGIC_UTILIZATION() = default;

  // Fills all fifteen figures.
  void collect_counts(const CUT_RPT_ALE_COUNT& counts, const CUT_ALE_UTILIZATION_STATISTICS& statistics);

  int get_used_ales() const { return m_used_ales; }
  int get_used_ales_comb_with_reg() const { return m_used_ales_comb_with_reg; }
  int get_used_ales_logic_module_with_reg() const { return m_used_ales_logic_module_with_reg; }
  int get_used_ales_comb_only() const { return m_used_ales_comb_only; }
  int get_used_ales_logic_module_only() const { return m_used_ales_logic_module_only; }
  int get_used_ales_reg_only() const { return m_used_ales_reg_only; }
  int get_used_ales_mem() const { return m_used_ales_mem; }
  int get_unavailable_ales() const { return m_unavailable_ales; }
  int get_unavailable_ales_locked_logic() const { return m_unavailable_ales_locked_logic; }
  int get_unavailable_ales_lab_wide_signal_conflicts() const { return m_unavailable_ales_lab_wide_signal_conflicts; }
  int get_unavailable_ales_input_limits() const { return m_unavailable_ales_input_limits; }
  int get_unavailable_ales_virtual_ios() const { return m_unavailable_ales_virtual_ios; }
  int get_recoverable_ales() const { return m_recoverable_ales; }
  int get_synth_estimate() const { return m_synth_estimate; }
  int get_needed_ales() const { return m_needed_ales; }

  void set_unavailable_ales(int value) { m_unavailable_ales = value; }
  void set_unavailable_ales_locked_logic(int value) { m_unavailable_ales_locked_logic = value; }
  void set_unavailable_ales_lab_wide_signal_conflicts(int value) { m_unavailable_ales_lab_wide_signal_conflicts = value; }
  void set_unavailable_ales_input_limits(int value) { m_unavailable_ales_input_limits = value; }
  void set_unavailable_ales_virtual_ios(int value) { m_unavailable_ales_virtual_ios = value; }
  void set_recoverable_ales(int value) { m_recoverable_ales = value; }
  void set_needed_ales(int value) { m_needed_ales = value; }

 protected:
  // (half_ales + 1) / 2, truncating toward zero.
  int half_ALE_to_ALE(int half_ales) const { return (half_ales + 1) / 2; }
  void set_synth_estimate(const CUT_ALE_UTILIZATION_STATISTICS& statistics) {
    m_synth_estimate = half_ALE_to_ALE(statistics.estimated_half_ales);
  }

 private:
  int32_t m_used_ales = 0;
  int32_t m_used_ales_comb_with_reg = 0;
  int32_t m_used_ales_logic_module_with_reg = 0;
  int32_t m_used_ales_comb_only = 0;
  int32_t m_used_ales_logic_module_only = 0;
  int32_t m_used_ales_reg_only = 0;
  int32_t m_used_ales_mem = 0;
  int32_t m_unavailable_ales = 0;
  int32_t m_unavailable_ales_locked_logic = 0;
  int32_t m_unavailable_ales_lab_wide_signal_conflicts = 0;
  int32_t m_unavailable_ales_input_limits = 0;
  int32_t m_unavailable_ales_virtual_ios = 0;
  int32_t m_recoverable_ales = 0;
  int32_t m_synth_estimate = 0;
  int32_t m_needed_ales = 0;
};
