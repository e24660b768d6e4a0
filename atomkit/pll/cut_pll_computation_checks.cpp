// The PLL computation's checks of internal parameters: ranges and legal values from the
// configuration, spread-spectrum pairs, cascade inputs, and the loop (bandwidth settings and the
// compensation variability).
#include <array>
#include <climits>
#include <cstdint>
#include <limits>

#include "atomkit/pll/cut_pll_computation_impl.h"
#include "atomkit/pll/cut_pll_internal.h"
#include "cut_debug.h"
#include "cut_msg_factories.h"
#include "platform/base/cfg_switches.h"
#include "platform/catalog/cdb_atom_definitions.h"
#include "platform/catalog/wys_params.h"

namespace {

// The counter-parameter name tables: the name of a counter's item, or null for a counter without it.
enum COUNTER_ITEM { HIGH, LOW, INITIAL, PH, TIME_DELAY };

#define PLL_NAMES_OF(kind)                                                                                      \
  {WYS_VRN_PLL_L0_##kind, WYS_VRN_PLL_L1_##kind, WYS_VRN_PLL_G0_##kind,            \
   WYS_VRN_PLL_G1_##kind, WYS_VRN_PLL_G2_##kind, WYS_VRN_PLL_G3_##kind,            \
   WYS_VRN_PLL_E0_##kind, WYS_VRN_PLL_E1_##kind, WYS_VRN_PLL_E2_##kind,            \
   WYS_VRN_PLL_E3_##kind
#define PLL_C_NAMES_OF(kind)                                                                                    \
  , WYS_QUOR_PLL_C0_##kind, WYS_QUOR_PLL_C1_##kind, WYS_QUOR_PLL_C2_##kind,        \
      WYS_QUOR_PLL_C3_##kind, WYS_QUOR_PLL_C4_##kind, WYS_QUOR_PLL_C5_##kind,      \
      WYS_QUOR_PLL_C6_##kind, WYS_QUOR_PLL_C7_##kind, WYS_QUOR_PLL_C8_##kind,      \
      WYS_QUOR_PLL_C9_##kind }

const std::array<const char*, 20> k_high_names = PLL_NAMES_OF(HIGH) PLL_C_NAMES_OF(HIGH);
const std::array<const char*, 20> k_low_names = PLL_NAMES_OF(LOW) PLL_C_NAMES_OF(LOW);
const std::array<const char*, 20> k_initial_names = PLL_NAMES_OF(INITIAL) PLL_C_NAMES_OF(INITIAL);
const std::array<const char*, 20> k_ph_names = PLL_NAMES_OF(PH) PLL_C_NAMES_OF(PH);
const std::array<const char*, 20> k_time_delay_names = PLL_NAMES_OF(TIME_DELAY)};

const char* item_text(COUNTER_ITEM item) {
  static const char* const k_texts[] = {"high count", "low count", "initial count", "phase tap", "time delay"};
  return k_texts[item];
}

const char* counter_parameter_name(COUNTER_ITEM item, int counter) {
  if (counter < 0 || counter >= 20) return nullptr;
  switch (item) {
    case HIGH: return k_high_names[counter];
    case LOW: return k_low_names[counter];
    case INITIAL: return k_initial_names[counter];
    case PH: return k_ph_names[counter];
    case TIME_DELAY: return counter < 10 ? k_time_delay_names[counter] : nullptr;
  }
  return nullptr;
}

std::string path_of(const CDB_ATOM_NODE* atom) { return atom->get_string_hpath(); }

std::string atom_type_text(const CDB_ATOM_NODE* atom) {
  const CDB_ATOM_DEFINITION* definition = CDB_ATOM_DEFINITIONS::get_instance()->get_definition(atom->get_atom_type());
  return definition != nullptr ? definition->get_debug_name() : std::to_string(atom->get_atom_type());
}

std::string number_text(int value, int divider) {
  if (divider == 1) return std::to_string(value);
  char text[64];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(value) / divider);
  return text;
}

}  // namespace

bool CUT_PLL_COMPUTATION_UTIL::check_real_internal_parameters(const CDB_ATOM_NODE* pll_atom) {
  CUT_PLL_CHECK(pll_atom != nullptr, "pll_atom != 0");
  CUT_MSGR msgr(CUT_MSGR::IMMEDIATE);
  const PLL_CONFIG* config = m_impl->get_pll_config(pll_atom, -1);
  if (config == nullptr) return false;  // the user error naming the PLL and its type is posted
  if (!m_impl->check_internal_parameters(pll_atom, &CUT_PLL_UTIL::get_real_internal_parameters(pll_atom), config, &msgr)) {
    cut_debug_printf(2, "%s", "Error: PLL internal parameter ranges are illegal");
    return false;
  }
  return true;
}

bool CUT_PLL_COMPUTATION_UTIL_IMPL::check_internal_parameters(const CDB_ATOM_NODE* atom,
                                                              const CDB_ATOM_PLL_INTERNAL_PARAMETERS* ip,
                                                              const PLL_CONFIG* config, CUT_MSGR* msgr) const {
  bool ok = check_internal_parameter_ranges(atom, ip, config, msgr);
  const std::string path = path_of(atom);
  if (CUT_PLL_UTIL::is_spread_spectrum_supported(atom) && ip->get_ss() > 0) {
    if ((ip->get_m() == 1 || ip->get_m2() == 1) && ip->get_m2() != ip->get_m()) {
      msgr->add(make_ECUT_CUT_VRN_PLL_M_N_MUST_BOTH_BE_ONE_OR_NEITHER("M1", "M2", path), atom);
      ok = false;
    }
    if ((ip->get_n() == 1 || ip->get_n2() == 1) && ip->get_n2() != ip->get_n()) {
      msgr->add(make_ECUT_CUT_VRN_PLL_M_N_MUST_BOTH_BE_ONE_OR_NEITHER("N1", "N2", path), atom);
      ok = false;
    }
  }
  for (int counter = 0; counter < CDB_PLL_COUNTER_COUNT; ++counter) {
    if (!ip->get_counter_is_used(counter) || !ip->get_counter_use_casc_in(counter)) continue;
    if (counter == CUT_PLL_UTIL::get_first_output_counter(atom)) {
      msgr->add(make_ECUT_PLL_CASC_IN_USED_FOR_FIRST_OUTPUT_COUNTER(path, cdb_pll_counter_name(counter)), atom);
      ok = false;
    }
    if (ip->get_counter_ph(counter) != 0) {
      const char* name = counter_parameter_name(PH, counter);
      msgr->add(make_ECUT_PLL_PHASE_TAP_MUST_BE_ZERO_IF_USING_CASC_IN(name ? name : "ph", cdb_pll_counter_name(counter), path),
                atom);
      ok = false;
    }
  }
  if (!CUT_PLL_UTIL::is_vco_bypass_gpll(atom)) check_loop_parameters(atom, ip, config, msgr);
  return ok;
}

bool CUT_PLL_COMPUTATION_UTIL_IMPL::check_internal_parameter_ranges(const CDB_ATOM_NODE* atom,
                                                                    const CDB_ATOM_PLL_INTERNAL_PARAMETERS* ip,
                                                                    const PLL_CONFIG* config, CUT_MSGR* msgr) const {
  CUT_PLL_CHECK(ip != nullptr, "ip != 0");
  CUT_PLL_CHECK(config != nullptr && config->m_info.is_valid(), "pll_config != 0");
  const PLLC_PLL_BASIC_INFO& info = *config->m_info.get_basic_info();
  bool ok = true;
  auto in_list_or_range = [&](const char* name, int value, const std::vector<int>& list, int lo, int hi) {
    if (!list.empty()) return check_int_parameter_in_list(msgr, atom, name, value, list.data(), static_cast<int>(list.size()), 1);
    return check_int_parameter(msgr, atom, name, value, lo, hi, 1);
  };
  const int delay_max = info.get_time_delay_max();
  const int delay_step = info.get_time_delay_resolution();
  ok &= in_list_or_range(WYS_PELLUX_PLL_M, ip->get_m(), info.get_m_counter_values(), info.get_m_counter_min(),
                         info.get_m_counter_max());
  ok &= check_int_parameter(msgr, atom, WYS_VRN_PLL_M_INITIAL, ip->get_counter_initial(CDB_PLL_COUNTER_TYPE_M), 1,
                            info.get_m_counter_initial_max(), 1);
  ok &= check_int_parameter(msgr, atom, WYS_VRN_PLL_M_PH, ip->get_counter_ph(CDB_PLL_COUNTER_TYPE_M), 0,
                            info.get_m_counter_phase_tap_max(), 1);
  if (delay_max != 0) {
    ok &= check_int_parameter(msgr, atom, WYS_VRN_PLL_M_TIME_DELAY,
                              ip->get_counter_time_delay(CDB_PLL_COUNTER_TYPE_M), 0, delay_max, delay_step);
  }
  ok &= in_list_or_range(WYS_PELLUX_PLL_N, ip->get_n(), info.get_n_counter_values(), 1, info.get_n_counter_max());
  if (delay_max != 0) {
    ok &= check_int_parameter(msgr, atom, WYS_VRN_PLL_N_TIME_DELAY,
                              ip->get_counter_time_delay(CDB_PLL_COUNTER_TYPE_N), 0, delay_max, delay_step);
  }
  if (CUT_PLL_UTIL::is_spread_spectrum_supported(atom) && ip->get_ss() != 0) {
    ok &= check_int_parameter(msgr, atom, WYS_VRN_PLL_M2, ip->get_m2(), info.get_m_counter_min(),
                              info.get_m_counter_max(), 1);
    ok &= check_int_parameter(msgr, atom, WYS_VRN_PLL_N2, ip->get_n2(), 1, info.get_n_counter_max(), 1);
    ok &= check_int_parameter(msgr, atom, WYS_VRN_PLL_SS, ip->get_ss(), 1, std::max(1, info.get_ss_counter_max()), 1);
  }
  ok &= in_list_or_range(WYS_QUOR_PLL_VCO_POST_SCALE, ip->get_vco_post_scale(), info.get_vco_post_scale_values(), 1,
                         std::max(1, info.get_vco_post_scale_counter_max()));
  const auto& currents = info.get_charge_pump_current_values();
  const auto& resistors = info.get_loop_filter_resistor_values();
  const auto& capacitors = info.get_loop_filter_capacitor_values();
  ok &= check_int_parameter_in_list(msgr, atom, WYS_VRN_PLL_CHARGE_PUMP_CURRENT, ip->get_charge_pump_current(),
                                    currents.data(), static_cast<int>(currents.size()), 1);
  ok &= check_int_parameter_in_list(msgr, atom, WYS_VRN_PLL_LOOP_FILTER_R, ip->get_loop_filter_r(), resistors.data(),
                                    static_cast<int>(resistors.size()), 1000);
  ok &= check_int_parameter_in_list(msgr, atom, WYS_VRN_PLL_LOOP_FILTER_C, ip->get_loop_filter_c(),
                                    capacitors.data(), static_cast<int>(capacitors.size()), 1);
  const std::string path = path_of(atom);
  // A counter's item without a parameter name cannot be checked: a finding, not a failure of ours.
  auto named = [&](COUNTER_ITEM item, int counter) -> const char* {
    const char* name = counter_parameter_name(item, counter);
    if (name == nullptr) {
      msgr->add(make_ECUT_PLL_PARAM_WITHOUT_NAME(path, cdb_pll_counter_name(counter), item_text(item)), atom);
      ok = false;
    }
    return name;
  };
  for (int counter = 0; counter < CDB_PLL_COUNTER_COUNT; ++counter) {
    if (counter == CDB_PLL_COUNTER_TYPE_M || counter == CDB_PLL_COUNTER_TYPE_N || !ip->get_counter_is_used(counter)) continue;
    if (ip->get_counter_mode(counter) != CDB_PLL_COUNTER_MODE_BYPASS) {
      if (const char* name = named(HIGH, counter)) {
        ok &= check_int_parameter(msgr, atom, name, ip->get_counter_high(counter), 1,
                                  std::max(1, info.get_output_counter_high_low_max()), 1);
      }
      if (const char* name = named(LOW, counter)) {
        ok &= check_int_parameter(msgr, atom, name, ip->get_counter_low(counter), 1,
                                  std::max(1, info.get_output_counter_high_low_max()), 1);
      }
      if (const char* name = named(INITIAL, counter)) {
        ok &= check_int_parameter(msgr, atom, name, ip->get_counter_initial(counter), 1, info.get_output_counter_initial_max(), 1);
      }
    }
    if (const char* name = named(PH, counter)) {
      ok &= check_int_parameter(msgr, atom, name, ip->get_counter_ph(counter), 0, info.get_output_counter_phase_tap_max(), 1);
    }
    // A counter without a time-delay parameter can only be judged when it holds a delay.
    if (delay_max != 0 && (counter_parameter_name(TIME_DELAY, counter) != nullptr || ip->get_counter_time_delay(counter) != 0)) {
      if (const char* name = named(TIME_DELAY, counter)) {
        ok &= check_int_parameter(msgr, atom, name, ip->get_counter_time_delay(counter), 0, delay_max, delay_step);
      }
    }
  }
  return ok;
}

bool CUT_PLL_COMPUTATION_UTIL_IMPL::check_int_parameter(CUT_MSGR* msgr, const CDB_ATOM_NODE* atom, const char* name, int value,
                                                        int min, int max, int step) const {
  CUT_PLL_CHECK(atom != nullptr, "atom != 0");
  CUT_PLL_CHECK(name != nullptr, "param_name != 0");
  CUT_PLL_CHECK(min <= max, "min_value <= max_value");
  const std::string path = path_of(atom);
  if (min == max) {
    if (value == min) return true;
    msgr->add(make_ECUT_CUT_VRN_PLL_PARAM_VALUE_NOT_EXPECTED(path, name, std::to_string(value), std::to_string(min)), atom);
    return false;
  }
  if (value < min || value > max) {
    msgr->add(make_ECUT_CUT_VRN_PLL_PARAM_VALUE_NOT_IN_RANGE(path, name, std::to_string(value), std::to_string(min),
                                                             std::to_string(max)),
              atom);
    return false;
  }
  if (step <= 0) {
    // An increment of 0 cannot be tested for: the value is reported rather than judged.
    msgr->add(make_ECUT_PLL_PARAM_NO_INCREMENT(path, name, std::to_string(value)), atom);
    return false;
  }
  if ((static_cast<long long>(value) - min) % step == 0) return true;
  msgr->add(make_ECUT_CUT_VRN_PLL_PARAM_VALUE_BAD_INCREMENT(path, name, std::to_string(value), std::to_string(step)), atom);
  return false;
}

bool CUT_PLL_COMPUTATION_UTIL_IMPL::check_int_parameter_in_list(CUT_MSGR* msgr, const CDB_ATOM_NODE* atom, const char* name,
                                                                int value, const int* values, int count, int divider) const {
  CUT_PLL_CHECK(name != nullptr, "param_name != 0");
  CUT_PLL_CHECK(divider != 0, "divider != 0");
  const std::string path = path_of(atom);
  if (count <= 0) {
    msgr->add(make_ECUT_PLL_PARAM_NO_LEGAL_VALUE(path, name, number_text(value, divider)), atom);
    return false;
  }
  CUT_PLL_CHECK(values != nullptr, "int_array != 0");
  for (int i = 0; i < count; ++i) {
    if (values[i] == value) return true;
  }
  const std::string type = atom_type_text(atom);
  if (count < 2) {
    msgr->add(make_ECUT_CUT_PARAM_VALUE_NOT_EXPECTED(type, path, name, number_text(value, divider), number_text(values[0], divider)),
              atom);
    return false;
  }
  std::string list;
  for (int i = 0; i < count; ++i) {
    if (i > 0) list += i + 1 == count ? " or " : ", ";
    list += number_text(values[i], divider);
  }
  MSG_POST* error = make_ECUT_CUT_PARAM_VALUE_NOT_IN_LIST(type, path, name, number_text(value, divider), count);
  error->add_msg(make_ICUT_CUT_VRN_PARAM_VALUE_LIST(name, list));
  msgr->add(error, atom);
  return false;
}

bool CUT_PLL_COMPUTATION_UTIL_IMPL::check_loop_parameters(const CDB_ATOM_NODE* atom, const CDB_ATOM_PLL_INTERNAL_PARAMETERS* ip,
                                                          const PLL_CONFIG* config, CUT_MSGR* msgr) const {
  CUT_PLL_CHECK(ip != nullptr, "ip != 0");
  CUT_PLL_CHECK(config != nullptr && config->m_info.is_valid(), "pll_config != 0");
  CUT_MSGR* out = m_do_bandwidth_checks ? msgr : m_debug_msgr.get();
  const std::string path = path_of(atom);
  if (config->m_info.get_use_bandwidth_settings_table() && !find_bandwidth_settings(atom, ip, config, nullptr, nullptr, nullptr, out)) {
    out->add(make_WCUT_CUT_PLL_LOOP_PARAMETERS_BANDWIDTH_NOT_OPTIMAL(path), atom);
  }
  if (ip->get_charge_pump_current() == 0) return true;  // no ratio without a pump current
  const double ratio =
      static_cast<double>(platform::cut_pll::loop_divider(*ip)) / ip->get_charge_pump_current();
  const double limit = config->m_info.get_effective_spe_ratio_constant_x();
  if (limit != PLLC_UNSET_DOUBLE && ratio > limit) {
    if (cfg_is_on("pll_force_military_temp_device", false)) {
      out->add(make_WCUT_PLL_HIGH_COMP_VARIABILITY_FOR_MILITARY_TEMP(path), atom);
    } else {
      out->add(make_WCUT_PLL_HAS_HIGH_COMP_VARIATION(path), atom);
    }
  }
  const CDB_ATOM_OTERM* lock = atom->get_output_term_by_type(DB_PLL_LOCKED, 0);
  const double lock_limit = config->m_info.get_basic_info()->get_spe_lock_fail_ratio_constant();
  if (lock != nullptr && cdb_is_connected(lock, CDB_TRAVERSE::FLATTEN) && lock_limit != PLLC_UNSET_DOUBLE && ratio > lock_limit) {
    out->add(make_WCUT_PLL_HAS_HIGH_COMP_VARIATION_LOCK_CIRCUIT_FAIL(path), atom);
  }
  return true;
}

void CUT_PLL_COMPUTATION_UTIL_IMPL::collect_output_counter_divisions(
    const CDB_ATOM_NODE* atom, const CDB_ATOM_PLL_INTERNAL_PARAMETERS* ip,
    std::vector<std::int64_t>* out) const {
  CUT_PLL_CHECK(atom != nullptr, "pll_atom != NULL");
  if (CUT_PLL_UTIL::is_output_counter_in_hssi_clock_divider(atom)) return;
  std::list<CUT_PLL_OUTPUT_CLOCK> clocks;
  CUT_PLL_UTIL::get_used_output_clocks_list(atom, &clocks);
  for (const CUT_PLL_OUTPUT_CLOCK& clock : clocks) {
    const int counter = ip->get_clk_counter(clock.m_port_type, clock.m_index);
    out->push_back(ip->get_counter_mode(counter) == CDB_PLL_COUNTER_MODE_BYPASS
                       ? 1
                       : static_cast<std::int64_t>(ip->get_counter_high(counter)) +
                             ip->get_counter_low(counter));
  }
}

bool CUT_PLL_COMPUTATION_UTIL_IMPL::find_bandwidth_settings(const CDB_ATOM_NODE* atom, const CDB_ATOM_PLL_INTERNAL_PARAMETERS* ip,
                                                            const PLL_CONFIG* config, int* i_out, int* r_out, int* c_out,
                                                            CUT_MSGR* msgr) const {
  CUT_PLL_CHECK(ip != nullptr, "ip != 0");
  CUT_PLL_CHECK(config != nullptr && config->m_info.is_valid(), "pll_config != 0");
  CUT_PLL_CHECK(config->m_info.get_use_bandwidth_settings_table(), "pll_config->m_info.get_use_bandwidth_settings_table()");
  const PLLC_PLL_BASIC_INFO& info = *config->m_info.get_basic_info();
  int i = ip->get_charge_pump_current();
  int r = ip->get_loop_filter_r();
  int c = ip->get_loop_filter_c();
  const std::int64_t divider = platform::cut_pll::loop_divider(*ip);
  if (divider < 0 && msgr != nullptr) {
    msgr->add(make_WCUT_PLL_LOOP_DIVIDER_NEGATIVE(path_of(atom), std::to_string(divider)), atom);
  }
  std::vector<std::int64_t> divisions;
  collect_output_counter_divisions(atom, ip, &divisions);
  const int vco = CUT_PLL_UTIL::get_nominal_vco_period(atom, CDB_ILLEGAL_TSM_DELAY);
  const long long pfd = static_cast<long long>(ip->get_n()) *
                        CUT_PLL_UTIL::get_inclk_input_period(atom, CUT_PLL_UTIL::get_primary_clock(atom));
  constexpr int k_tolerance = 5;  // ps
  auto within = [&](long long value, int lo, int hi) {
    return (lo <= 0 || value > static_cast<long long>(lo) - k_tolerance) && (hi <= 0 || value < static_cast<long long>(hi) + k_tolerance);
  };
  bool matched = false;
  // (The table's rows are for loop dividers of at most 65536; a negative divider, or one beyond
  // 32 bits, has none, and is never narrowed onto a listed one.)
  for (const PLLC_BANDWIDTH_SETTING& row :
       info.get_bandwidth_settings(divider < 0 || divider > INT_MAX ? -1 : static_cast<int>(divider))) {
    if (i != 0 && i != row.m_charge_pump_current) continue;
    if (r != 0 && r != row.m_loop_filter_r) continue;
    if (c != 0 && row.m_loop_filter_c >= 0 && c != row.m_loop_filter_c) continue;
    if (row.m_n > 0 && row.m_n != ip->get_n()) continue;
    if (row.m_vco_post_scale > 0 && row.m_vco_post_scale != ip->get_vco_post_scale()) continue;
    if (row.m_output_division > 0 && std::any_of(divisions.begin(), divisions.end(), [&](std::int64_t d) {
          return d != row.m_output_division;
        })) {
      continue;
    }
    if (!within(pfd, row.m_pfd_min_period, row.m_pfd_max_period)) continue;
    if (vco != CDB_ILLEGAL_TSM_DELAY && !within(vco, row.m_vco_min_period, row.m_vco_max_period)) continue;
    if (i == 0) i = row.m_charge_pump_current;
    if (r == 0) r = row.m_loop_filter_r;
    if (c == 0) c = row.m_loop_filter_c >= 0 ? row.m_loop_filter_c : info.get_loop_filter_capacitor_default();
    matched = true;
    break;
  }
  if (!matched) {
    if (i == 0) i = info.get_charge_pump_current_default();
    if (r == 0) r = info.get_loop_filter_resistor_default();
    if (c == 0) c = info.get_loop_filter_capacitor_default();
  }
  if (i_out != nullptr) *i_out = i;
  if (r_out != nullptr) *r_out = r;
  if (c_out != nullptr) *c_out = c;
  return matched;
}
