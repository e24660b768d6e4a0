// gen_device --pll-family: writes the PLL table file of a family (docs/formats.md, "PLL table
// files"): the limits, presets and timing of the PLL types the family's PLL computation serves.
//
//   gen_device --pll-family DRAVON --out dravon.pll.json
//
// The output depends only on the family. Every family has a table for each PLL type the PLL
// computation configures (a PLL atom of any family can carry any of them): the enhanced kinds
// (enhanced, left-right, top-bottom), the fast kinds (fast, fast high-speed, fast left-right and the
// transceiver PLL) and the general-purpose and memory PLLs, which use a bandwidth settings table.
// The families differ by generation: a newer one runs its VCO faster and has no counter time delays.
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/ostrel_fstream.h"

namespace {

struct PLL_FAMILY_PROFILE {
  const char* family;
  int vco_min_period;  // ps, the fastest VCO of post-scale 1 at the default speed grade
  bool newer;          // a faster VCO without counter time delays
};

// The PLL types the computation configures (CDB_PLL_TYPE_ENUM values), in file order.
constexpr int k_configured_types[] = {0, 1, 5, 9, 10, 11, 14, 15, 16};

constexpr PLL_FAMILY_PROFILE k_profiles[] = {
    {"DRAVON", 1000, false}, {"TAVIK10GX", 1100, false}, {"YULDRIN", 1250, false},
    {"PELGAR", 800, true},   {"HALVRIN", 700, true},
};

std::string list_text(const std::vector<int>& values) {
  std::string t = "[";
  for (size_t i = 0; i < values.size(); ++i) t += (i ? ", " : "") + std::to_string(values[i]);
  return t + "]";
}

// One VCO row per post-scale value k: the period range divides by k.
std::string vco_rows(int min_period, int max_period, int post_scales, int gain) {
  std::string t = "[";
  for (int k = 1; k <= post_scales; ++k) {
    const int lo = min_period / k;
    const int hi = max_period / k;
    t += (k > 1 ? ", [" : "[") + std::to_string(lo) + ", " + std::to_string(hi) + ", " + std::to_string((lo + hi) / 2) +
         ", " + std::to_string(gain) + ", " + std::to_string(hi - hi / 200) + "]";
  }
  return t + "]";
}

// Timing records: the default, and the faster speed grade 1 and the slower grade 3.
std::string timing_text(int vco_min, int vco_max, int post_scales, int gain, int input_min, int input_max,
                        int pfd_min, int pfd_max, int output_min) {
  std::string t = "[";
  const struct {
    const char* speed;
    int percent;  // of the default periods
  } grades[] = {{nullptr, 100}, {"1", 90}, {"3", 115}};
  for (size_t g = 0; g < 3; ++g) {
    const int p = grades[g].percent;
    t += g ? ",\n    {" : "\n    {";
    if (grades[g].speed != nullptr) t += "\"speed\": \"" + std::string(grades[g].speed) + "\", ";
    t += "\"input_min_period\": " + std::to_string(input_min * p / 100) + ", \"input_max_period\": " +
         std::to_string(input_max) + ", \"output_min_period\": " + std::to_string(output_min * p / 100) +
         ", \"output_max_period\": 1000000000, \"external_output_min_period\": " +
         std::to_string(output_min * p / 50) + ", \"external_output_max_period\": 1000000000, \"pfd_min_period\": " +
         std::to_string(pfd_min * p / 100) + ", \"pfd_max_period\": " + std::to_string(pfd_max) +
         ", \"ss_spread_min_period\": 30000000, \"ss_spread_max_period\": 33333333, \"vco\": " +
         vco_rows(vco_min * p / 100, vco_max, post_scales, gain) + "}";
  }
  return t + "]";
}

std::string type_text(const PLL_FAMILY_PROFILE& f, int type) {
  const bool fast = type == 1 || type == 5 || type == 11 || type == 14;
  const bool table = type == 15 || type == 16;
  const int counters = fast ? 4 : table ? 9 : 10;
  const int post_scales = fast ? 1 : 2;
  const int vco_min = type == 5 ? f.vco_min_period * 5 / 8 : f.vco_min_period;
  const int vco_max = vco_min * 10 / 3;
  std::string t = "  {\"type\": " + std::to_string(type) + ",\n   \"int\": {";
  const std::vector<std::pair<const char*, int>> ints = {
      {"number_of_output_counters", counters},
      {"m_counter_min", 1},
      {"m_counter_max", fast ? 64 : 512},
      {"m_counter_preferred_min", fast ? 1 : 4},
      {"m_counter_preferred_max", fast ? 64 : 160},
      {"m_counter_high_low_max", fast ? 32 : 256},
      {"m_counter_initial_max", fast ? 64 : 512},
      {"m_counter_phase_tap_max", 7},
      {"m_counter_phase_tap_resolution", 8},
      {"n_counter_max", fast ? 4 : 512},
      {"n_counter_high_low_max", fast ? 2 : 256},
      {"vco_post_scale_counter_max", fast ? 0 : 2},
      {"output_counter_max", fast ? 64 : 512},
      {"output_counter_high_low_max", fast ? 32 : 256},
      {"output_counter_initial_max", fast ? 64 : 512},
      {"output_counter_phase_tap_max", 7},
      {"output_counter_phase_tap_resolution", 8},
      {"time_delay_max", f.newer ? 0 : 3000},
      {"time_delay_resolution", f.newer ? 0 : 250},
      {"ss_counter_max", fast ? 0 : 32767},
      {"valid_lock_multiplier", 4},
      {"invalid_lock_multiplier", 3},
      {"gate_lock_counter_min", 1},
      {"gate_lock_counter_max", 1048575},
      {"switch_over_counter_min", 1},
      {"switch_over_counter_max", 1023},
      {"m_counter_times_vco_post_scale_counter_preferred_min", fast ? 0 : 8},
      {"charge_pump_current_default", fast ? 20 : 10},
      {"loop_filter_resistor_default", fast ? 4000000 : 2000000},
      {"loop_filter_capacitor_default", fast ? 10 : 20},
      {"loop_filter_fixed_capacitor", 5},
      {"ss_charge_pump_current", fast ? 0 : 6},
      {"feedback_duty_cycle_min", 40},
      {"feedback_duty_cycle_max", 60},
      {"bandwidth_pfd_min_frequency_multiplier", 10},
      {"lock_window_ui", fast ? 25 : 50},
      {"lock_high", fast ? 1 : 4},
      {"lock_low", fast ? 1 : 4},
      {"reconfig_m_counter_number_of_bits", fast ? 12 : 18},
      {"reconfig_n_counter_number_of_bits", fast ? 4 : 18},
      {"reconfig_output_counter_number_of_bits", fast ? 12 : 18},
  };
  for (size_t i = 0; i < ints.size(); ++i) {
    t += (i ? ", " : "") + std::string("\"") + ints[i].first + "\": " + std::to_string(ints[i].second);
  }
  t += "},\n   \"bool\": {\"prefer_post_scale_counter_to_be_engaged\": " + std::string(!fast && f.newer ? "true" : "false") +
       ", \"is_pfd_bandwidth_rule_an_error\": false, \"use_bandwidth_settings_table\": " + (table ? "true" : "false") +
       ", \"has_output_counter_cascade\": " + (fast ? "false" : "true") + "},\n";
  t += "   \"double\": {\"spe_ratio_constant_x\": " + std::string(fast ? "12" : "25") +
       ", \"spe_push_out_constant_a\": 0.000012, \"spe_push_out_constant_b\": 1.5, \"spe_push_out_constant_c\": 4, "
       "\"spe_pull_in_constant_d\": 0.00001, \"spe_pull_in_constant_e\": 1.25, \"spe_pull_in_constant_f\": 3, "
       "\"spe_lock_fail_ratio_constant\": 40, \"ss_bandwidth\": 30000, \"ss_down_spread_min\": 0.001, "
       "\"ss_down_spread_max\": 0.005, \"bandwidth_low\": 500000, \"bandwidth_medium\": 1000000, "
       "\"bandwidth_high\": 2000000, \"bandwidth_relative_tolerance\": 0.3, \"phase_absolute_tolerance\": 20},\n";
  const std::vector<int> currents = fast ? std::vector<int>{10, 20, 30, 40} : std::vector<int>{5, 10, 15, 20, 25, 30};
  const std::vector<int> resistors = fast ? std::vector<int>{2000000, 4000000, 8000000}
                                          : std::vector<int>{1000000, 2000000, 3000000, 4000000, 6000000};
  const std::vector<int> capacitors = fast ? std::vector<int>{5, 10} : std::vector<int>{10, 20, 30};
  auto bits = [](size_t n) {
    std::vector<int> b;
    for (size_t i = 0; i < n; ++i) b.push_back(static_cast<int>(i));
    return b;
  };
  t += "   \"list\": {\"vco_post_scale_values\": " + std::string(fast ? "[]" : "[1, 2]") +
       ", \"charge_pump_current_values\": " + list_text(currents) +
       ", \"charge_pump_current_bit_values\": " + list_text(bits(currents.size())) +
       ", \"loop_filter_resistor_values\": " + list_text(resistors) +
       ", \"loop_filter_resistor_bit_values\": " + list_text(bits(resistors.size())) +
       ", \"loop_filter_capacitor_values\": " + list_text(capacitors) +
       ", \"loop_filter_capacitor_bit_values\": " + list_text(bits(capacitors.size())) +
       ", \"dpa_dividers\": " + std::string(fast ? "[1, 2, 4]" : "[]") + "},\n";
  if (table) {
    // Rows by loop divider: small dividers take a stronger pump and a smaller resistor.
    t += "   \"bandwidth_settings\": [";
    bool first = true;
    for (int divider = 4; divider <= 64; divider *= 2) {
      for (int band = 0; band < 2; ++band) {
        const int current = band == 0 ? 20 : 10;
        const int resistor = divider <= 16 ? 1000000 : 3000000;
        t += first ? "\n    " : ",\n    ";
        first = false;
        t += "[" + std::to_string(divider) + ", " + std::to_string(current) + ", " + std::to_string(resistor) + ", " +
             (band == 0 ? "-1" : "20") + ", 0, " + std::to_string(band == 0 ? 20000 : 200000) + ", 0, 0, 0, 0, 0]";
      }
    }
    t += "],\n";
  }
  t += "   \"reconfig\": " + std::string(fast ? "[[1, [20, 21, 10, 11, 12, 13]]]" : "[[2, [20, 21, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19]], [3, [20, 21]]]") +
       ",\n";
  t += "   \"timing\": " + timing_text(vco_min, vco_max, std::max(1, post_scales), fast ? 800 : 1200, fast ? 1250 : 1000,
                                     200000, fast ? 1250 : 1000, fast ? 200000 : 100000, fast ? 1000 : 1250) +
       "}";
  return t;
}

}  // namespace

// The PLL table file of `family`; empty for a family without a PLL computation.
std::string gen_pll_table_text(std::string_view family) {
  for (const PLL_FAMILY_PROFILE& f : k_profiles) {
    if (family != f.family) continue;
    std::string t = "{\n\"format\": \"korvan-pll-table\",\n\"version\": 1,\n\"family\": \"" + std::string(f.family) +
                    "\",\n\"types\": [\n";
    for (size_t i = 0; i < std::size(k_configured_types); ++i) {
      t += (i ? ",\n" : "") + type_text(f, k_configured_types[i]);
    }
    return t + "\n]\n}\n";
  }
  return std::string();
}

int gen_pll_table_main(int argc, char** argv) {
  std::string family;
  std::string out;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view arg = argv[i];
    if (arg == "--pll-family") {
      family = argv[i + 1];
    } else if (arg == "--out") {
      out = argv[i + 1];
    } else {
      family.clear();
      break;
    }
  }
  const std::string text = gen_pll_table_text(family);
  if (text.empty() || out.empty() || argc % 2 == 0) {
    std::fputs("usage: gen_device --pll-family FAMILY --out FILE\n"
               "       (families: DRAVON TAVIK10GX YULDRIN PELGAR HALVRIN)\n",
               stderr);
    return 2;
  }
  std::string error;
  if (!platform::write_file_atomic(out, text, &error)) {
    std::fprintf(stderr, "gen_device: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
