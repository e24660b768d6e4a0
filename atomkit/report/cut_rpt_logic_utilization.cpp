// The logic-utilization figures: used, unavailable, recoverable and needed ALEs from an ALE count
// and the half-ALE statistics of the whitespace records.
#include "cut_rpt_logic_utilization.h"

#include <algorithm>

#include "cut_debug.h"
#include "cut_rpt_ale_count.h"
#include "cut_rpt_ale_util.h"
#include "cut_rpt_atom_locations.h"
#include "cut_rpt_utility.h"
#include "platform/base/cfg_switches.h"

void CUT_RPT_LOGIC_UTILIZATION::collect_counts(const CUT_RPT_ALE_COUNT& C, const CUT_ALE_UTILIZATION_STATISTICS& S) {
  const CUT_RPT_ALE_ARCH_INFO arch = CUT_RPT_ALE_UTIL(true).get_ale_arch_info();

  // Synthesis estimate.
  set_synth_estimate(S);

  // Used, per kind; the memory half-ALEs are taken out of the logic kinds.
  const int cwr = C.get_comb_with_reg_half_ale_count() - C.get_mem_comb_with_reg_half_ale_count();
  m_used_ales_comb_with_reg = half_ALE_to_ALE(cwr);
  const int lmwr = C.get_logic_module_with_reg_half_ale_count();
  m_used_ales_logic_module_with_reg = lmwr;
  const int co = C.get_comb_only_half_ale_count() - C.get_mem_comb_only_half_ale_count() +
                 C.get_lonely_lut_half_ale_count();
  m_used_ales_comb_only = half_ALE_to_ALE(co);
  const int lmo = C.get_logic_module_only_half_ale_count();
  m_used_ales_logic_module_only = lmo;
  const int ro = C.get_reg_only_half_ale_count() - C.get_mem_reg_only_half_ale_count();
  m_used_ales_reg_only = half_ALE_to_ALE(ro);
  m_used_ales_mem = arch.ales_per_lab * C.get_memory_lab_count();
  const int T = ro + lmo + co + lmwr + cwr + arch.half_ales_per_lab * C.get_memory_lab_count();
  m_used_ales = half_ALE_to_ALE(T);
  const int used_excess = (m_used_ales_mem + m_used_ales_reg_only + m_used_ales_comb_only + m_used_ales_comb_with_reg +
                           m_used_ales_logic_module_only + m_used_ales_logic_module_with_reg) -
                          m_used_ales;

  // Unavailable.
  m_unavailable_ales_locked_logic = half_ALE_to_ALE(S.locked_logic_half_ales);
  m_unavailable_ales_lab_wide_signal_conflicts = half_ALE_to_ALE(S.lab_wide_signal_conflict_half_ales);
  m_unavailable_ales_input_limits = half_ALE_to_ALE(S.input_limit_half_ales);
  m_unavailable_ales_virtual_ios = half_ALE_to_ALE(S.virtual_io_count);
  const int U = S.locked_logic_half_ales + S.lab_wide_signal_conflict_half_ales + S.input_limit_half_ales +
                S.virtual_io_count;
  m_unavailable_ales = half_ALE_to_ALE(U);
  const int unavailable_excess = (m_unavailable_ales_virtual_ios + m_unavailable_ales_input_limits +
                                  m_unavailable_ales_lab_wide_signal_conflicts + m_unavailable_ales_locked_logic) -
                                 m_unavailable_ales;

  // Post-fit and post-greedy counts.
  const int post_fit = C.get_logic_half_ale_count() + C.get_lonely_lut_half_ale_count();
  int post_greedy = post_fit;
  if (!S.netlist_is_subsection_of_design) {
    post_greedy = S.total_post_greedy_count_from_netlist_using_saved_clustering_locations;
    if (CUT_RPT_ATOM_LOCATIONS::did_clustering_store_block_locations_come_from_pre_checker()) post_greedy = post_fit;
  }
  if (post_greedy <= 0) {
    // A design no clustering or estimate of this process has seen (one loaded from disk) has no
    // greedy count: its placement is all there is, and nothing is recoverable by placing it anew.
    const int greedy = cut_rpt_greedy_stats.get_post_greedy_alut_ff_count();
    post_greedy = greedy < 0 ? post_fit : C.get_lonely_lut_half_ale_count() + greedy;
  }

  // Recoverable.
  const int recoverable_due_to_placement = post_fit > 0 ? post_fit - post_greedy : 0;
  const int R = std::max(0, S.recoverable_half_ales_due_to_clustering + recoverable_due_to_placement);

  if (cfg_is_on("logic_util_debug_msgs").value()) {
    cut_debug_line("%s", "new reporting stats:");
    cut_debug_line("half-ale recoverable due to clust total: %d", S.recoverable_half_ales_due_to_clustering);
    cut_debug_line("post-fit basic: %d", C.get_logic_half_ale_count());
    cut_debug_line("post-fit 5-7: %d", C.get_lonely_lut_half_ale_count());
    cut_debug_line("post fit logic count: %d ", post_fit);
    cut_debug_line("post greedy logic count: %d ", post_greedy);
    cut_debug_line("half-ale recoverable due to place total: %d", recoverable_due_to_placement);
    cut_debug_line("half-ale recoverable: %d", R);
  }

  m_recoverable_ales = half_ALE_to_ALE(R) + unavailable_excess + used_excess;
  m_used_ales += used_excess;
  m_unavailable_ales += unavailable_excess;

  // Correction of the rounding: the three figures together must give the half-ALE total.
  const int B = (U - R + T + 1) / 2 - m_unavailable_ales - m_used_ales + m_recoverable_ales;
  if (B < 0) ++m_recoverable_ales;
  else if (B > 0) --m_recoverable_ales;

  m_needed_ales = m_used_ales - m_recoverable_ales + m_unavailable_ales;
}
