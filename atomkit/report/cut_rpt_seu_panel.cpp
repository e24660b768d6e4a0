// SEU FIT estimates: the constant tables (expanded from cut_rpt_seu_tables.def), the value record
// and its FIT arithmetic, the atom counters and the two report tables.
#include "cut_rpt_seu_panel.h"

#include <cmath>
#include <string>

#include "cut_debug.h"
#include "platform/base/cfg_switches.h"

// ---- the tables ----

namespace {

using BIT_VALUE_TABLE =
    std::array<std::array<std::array<int32_t, CUT_SEU_NUM_BLOCK_TYPES>, CUT_SEU_NUM_BIT_TYPES>,
               CUT_SEU_NUM_FAMILIES>;
using ROUTING_TABLE =
    std::array<std::array<std::array<int32_t, CUT_SEU_NUM_ROUTING_ELEMENTS>, CUT_SEU_NUM_FAMILIES>,
               CUT_SEU_NUM_COUNT_TYPES>;
using TRANSISTOR_TABLE = std::array<std::array<int32_t, CUT_NUM_TRANSISTOR_CATEGORIES>, 2>;
using FIT_TABLE = std::array<std::array<int32_t, CUT_SEU_NUM_BIT_TYPES>, CUT_SEU_NUM_TECH_OPTIONS>;

// The rows give the eight families side by side; the array is indexed by family first.
constexpr BIT_VALUE_TABLE make_bit_values() {
  BIT_VALUE_TABLE t{};
#define CUT_SEU_BIT_VALUE_ROW(bit, block, ...)                                                            \
  {                                                                                                       \
    const int32_t row[CUT_SEU_NUM_FAMILIES] = {__VA_ARGS__};                                              \
    for (int f = 0; f < CUT_SEU_NUM_FAMILIES; ++f) t[f][CUT_SEU_BIT_##bit][CUT_SEU_BLK_##block] = row[f]; \
  }
#include "cut_rpt_seu_tables.def"
#undef CUT_SEU_BIT_VALUE_ROW
  return t;
}

constexpr ROUTING_TABLE make_routing_table() {
  ROUTING_TABLE t{};
#define CUT_SEU_ROUTING_ROW(element, f0, f1, f2, f3, f4, f5, f6, f7, pmos, nmos) \
  {                                                                              \
    const int32_t bits[CUT_SEU_NUM_FAMILIES] = {f0, f1, f2, f3, f4, f5, f6, f7}; \
    for (int f = 0; f < CUT_SEU_NUM_FAMILIES; ++f) {                             \
      t[CUT_COUNT_BITS][f][CUT_SEU_ROUTE_##element] = bits[f];                   \
      t[CUT_COUNT_PMOS][f][CUT_SEU_ROUTE_##element] = pmos;                      \
      t[CUT_COUNT_NMOS][f][CUT_SEU_ROUTE_##element] = nmos;                      \
    }                                                                            \
  }
#include "cut_rpt_seu_tables.def"
#undef CUT_SEU_ROUTING_ROW
  return t;
}

constexpr TRANSISTOR_TABLE make_transistor_table() {
  TRANSISTOR_TABLE t{};
#define CUT_SEU_TRANSISTOR_ROW(category, pmos, nmos) \
  t[CUT_TRANSISTOR_PMOS][CUT_TC_##category] = pmos;  \
  t[CUT_TRANSISTOR_NMOS][CUT_TC_##category] = nmos;
#include "cut_rpt_seu_tables.def"
#undef CUT_SEU_TRANSISTOR_ROW
  return t;
}

enum FIT_KIND { NEUTRON, ALPHA };

constexpr FIT_TABLE make_fit_table(FIT_KIND kind) {
  FIT_TABLE t{};
#define CUT_SEU_FIT_RATE_ROW(tech, row_kind, ...)                        \
  if (row_kind == kind) {                                                \
    const int32_t row[CUT_SEU_NUM_BIT_TYPES] = {__VA_ARGS__};            \
    for (int b = 0; b < CUT_SEU_NUM_BIT_TYPES; ++b) t[tech][b] = row[b]; \
  }
#include "cut_rpt_seu_tables.def"
#undef CUT_SEU_FIT_RATE_ROW
  return t;
}

constexpr std::array<int32_t, CUT_SEU_NUM_FAMILIES> make_technology_table() {
  std::array<int32_t, CUT_SEU_NUM_FAMILIES> t{};
#define CUT_SEU_TECHNOLOGY_ROW(family, tech) t[family] = tech;
#include "cut_rpt_seu_tables.def"
#undef CUT_SEU_TECHNOLOGY_ROW
  return t;
}

}  // namespace

constinit const BIT_VALUE_TABLE CUT_BIT_VALUE_PER_BLOCK::table_bit_values = make_bit_values();
constinit const ROUTING_TABLE CUT_BIT_VALUE_PER_BLOCK::routing_table_bits = make_routing_table();
constinit const TRANSISTOR_TABLE CUT_BIT_VALUE_PER_BLOCK::transistor_counts = make_transistor_table();
constinit const FIT_TABLE CUT_FIT_RATE_TABLE::fit_rate_neutron_table = make_fit_table(NEUTRON);
constinit const FIT_TABLE CUT_FIT_RATE_TABLE::fit_rate_alpha_table = make_fit_table(ALPHA);
constinit const std::array<int32_t, CUT_SEU_NUM_FAMILIES>
    CUT_FAMILY_TO_TECHNOLOGY::table_of_technology_table = make_technology_table();

int CUT_BIT_VALUE_PER_BLOCK::get_bit_value(CUT_SEU_FAMILIES family, CUT_SEU_BLOCK_TYPES block,
                                           CUT_SEU_BIT_TYPE bit) {
  return table_bit_values[family][bit][block];
}

int CUT_BIT_VALUE_PER_BLOCK::get_routing_bits(CUT_COUNT_TYPE count_type, CUT_SEU_FAMILIES family,
                                              DEV_ELEMENT_ENUM element) {
  const CUT_SEU_ROUTING_ELEMENTS column = convert_dev_to_routing(element);
  if (column == CUT_SEU_ROUTE_NONE) return 0;
  return routing_table_bits[count_type][family][column];
}

int CUT_BIT_VALUE_PER_BLOCK::get_transistor_value(CUT_TRANSISTOR_TYPE type,
                                                  CUT_TRANSISTOR_CATEGORIES category) {
  return transistor_counts[type][category];
}

CUT_SEU_ROUTING_ELEMENTS CUT_BIT_VALUE_PER_BLOCK::convert_dev_to_routing(DEV_ELEMENT_ENUM element) {
  switch (element) {
#define CUT_SEU_DEVICE_ELEMENT_ROW(device_element, column, category) \
  case DEV_ELEMENT_##device_element:                                 \
    return CUT_SEU_ROUTE_##column;
#include "cut_rpt_seu_tables.def"
#undef CUT_SEU_DEVICE_ELEMENT_ROW
    default:
      return CUT_SEU_ROUTE_NONE;
  }
}

CUT_TRANSISTOR_CATEGORIES CUT_BIT_VALUE_PER_BLOCK::convert_dev_to_transistor_category(
    DEV_ELEMENT_ENUM element) {
  switch (element) {
#define CUT_SEU_DEVICE_ELEMENT_ROW(device_element, column, category) \
  case DEV_ELEMENT_##device_element:                                 \
    return CUT_TC_##category;
#include "cut_rpt_seu_tables.def"
#undef CUT_SEU_DEVICE_ELEMENT_ROW
    default:
      return CUT_TC_NONE;
  }
}

int CUT_FIT_RATE_TABLE::get_fit_rate_neutron(CUT_SEU_TECH_OPTIONS tech, CUT_SEU_BIT_TYPE bit) {
  return fit_rate_neutron_table[tech][bit];
}

int CUT_FIT_RATE_TABLE::get_fit_rate_alpha(CUT_SEU_TECH_OPTIONS tech, CUT_SEU_BIT_TYPE bit) {
  return fit_rate_alpha_table[tech][bit];
}

CUT_SEU_TECH_OPTIONS CUT_FAMILY_TO_TECHNOLOGY::get_technology(CUT_SEU_FAMILIES family) {
  return static_cast<CUT_SEU_TECH_OPTIONS>(table_of_technology_table[family]);
}

// ---- the value record ----

void CUT_SEU_VALUES::set_tech_type(DEV_FAMILY_ENUM device_family) {
  switch (device_family) {
#define CUT_SEU_DEVICE_FAMILY_ROW(device, seu_family) \
  case DEV_FAMILY_##device:                           \
    family = CUT_SEU_FAMILY_##seu_family;             \
    break;
#include "cut_rpt_seu_tables.def"
#undef CUT_SEU_DEVICE_FAMILY_ROW
    default:
      family = CUT_SEU_FAMILY_4;
      break;
  }
  tech_type = CUT_FAMILY_TO_TECHNOLOGY::get_technology(family);
}

void CUT_SEU_VALUES::increment_bit_count_raw(CUT_SEU_BIT_TYPE bit, CUT_SEU_CATAGORIES cat, int64_t n) {
  bit_count_raw[bit][cat] += n;
}

void CUT_SEU_VALUES::increment_bit_count_raw(CUT_SEU_BIT_TYPE bit, CUT_SEU_CATAGORIES cat, int64_t n,
                                             CUT_SEU_BLOCK_TYPES block) {
  bit_count_raw[bit][cat] += n * CUT_BIT_VALUE_PER_BLOCK::get_bit_value(family, block, bit);
}

void CUT_SEU_VALUES::increment_bit_count_utilization(CUT_SEU_BIT_TYPE bit, CUT_SEU_CATAGORIES cat,
                                                     int64_t n) {
  bit_count_utilization[bit][cat] += n;
}

void CUT_SEU_VALUES::increment_bit_count_utilization(CUT_SEU_BIT_TYPE bit, CUT_SEU_CATAGORIES cat, int64_t n,
                                                     CUT_SEU_BLOCK_TYPES block) {
  bit_count_utilization[bit][cat] += n * CUT_BIT_VALUE_PER_BLOCK::get_bit_value(family, block, bit);
}

void CUT_SEU_VALUES::increment_bit_count_mitigation(CUT_SEU_BIT_TYPE bit, CUT_SEU_CATAGORIES cat, int64_t n) {
  bit_count_mitigation[bit][cat] += n;
}

void CUT_SEU_VALUES::increment_bit_count_mitigation(CUT_SEU_BIT_TYPE bit, CUT_SEU_CATAGORIES cat, int64_t n,
                                                    CUT_SEU_BLOCK_TYPES block) {
  bit_count_mitigation[bit][cat] += n * CUT_BIT_VALUE_PER_BLOCK::get_bit_value(family, block, bit);
}

void CUT_SEU_VALUES::increment_bit_count_routing_raw(CUT_COUNT_TYPE count_type, DEV_ELEMENT_ENUM element,
                                                     int64_t n) {
  bit_count_raw[CUT_SEU_BIT_CRAM][CUT_SEU_CAT_ROUTING] +=
      n * CUT_BIT_VALUE_PER_BLOCK::get_routing_bits(count_type, family, element);
}

void CUT_SEU_VALUES::increment_bit_count_routing_utilization(DEV_ELEMENT_ENUM element, int64_t n) {
  bit_count_utilization[CUT_SEU_BIT_CRAM][CUT_SEU_CAT_ROUTING] +=
      n * CUT_BIT_VALUE_PER_BLOCK::get_routing_bits(CUT_COUNT_BITS, family, element);
}

void CUT_SEU_VALUES::increment_bit_count_routing_mitigation(CUT_COUNT_TYPE /*count_type*/,
                                                            DEV_ELEMENT_ENUM element, int64_t n) {
  bit_count_mitigation[CUT_SEU_BIT_CRAM][CUT_SEU_CAT_ROUTING] +=
      n * CUT_BIT_VALUE_PER_BLOCK::get_routing_bits(CUT_COUNT_BITS, family, element);
}

namespace {

void add_transistors(int64_t* pmos, int64_t* nmos, CUT_TRANSISTOR_TYPE type,
                     CUT_TRANSISTOR_CATEGORIES category, int64_t n, int from_table) {
  const int64_t value =
      from_table == 0 ? n : n * CUT_BIT_VALUE_PER_BLOCK::get_transistor_value(type, category);
  if (type == CUT_TRANSISTOR_PMOS)
    pmos[category] += value;
  else if (type == CUT_TRANSISTOR_NMOS)
    nmos[category] += value;
}

}  // namespace

void CUT_SEU_VALUES::increment_transistor_count_raw(CUT_TRANSISTOR_TYPE type,
                                                    CUT_TRANSISTOR_CATEGORIES category, int64_t n,
                                                    int from_table) {
  if (type != CUT_TRANSISTOR_PMOS && type != CUT_TRANSISTOR_NMOS) return;
  add_transistors(pmos_raw, nmos_raw, type, category, n, from_table);
}

void CUT_SEU_VALUES::increment_transistor_count_utilization(CUT_TRANSISTOR_TYPE type,
                                                            CUT_TRANSISTOR_CATEGORIES category, int64_t n,
                                                            int from_table) {
  if (type != CUT_TRANSISTOR_PMOS && type != CUT_TRANSISTOR_NMOS) return;
  add_transistors(pmos_util, nmos_util, type, category, n, from_table);
}

void CUT_SEU_VALUES::HACK_scale_bit_count_routing_raw(double factor) {
  int64_t& count = bit_count_raw[CUT_SEU_BIT_CRAM][CUT_SEU_CAT_ROUTING];
  count = static_cast<int64_t>(static_cast<double>(count) * factor);
}

void CUT_SEU_VALUES::initialize_transistor_values() {
  for (int c = 0; c < CUT_NUM_TRANSISTOR_CATEGORIES; ++c) {
    pmos_raw[c] = 0;
    nmos_raw[c] = 0;
    pmos_util[c] = 0;
    nmos_util[c] = 0;
  }
}

namespace {

// Adds the FIT rate of each category of `counts` to `fit`.
void add_fit_rates(const int64_t (&counts)[CUT_SEU_NUM_BIT_TYPES][CUT_SEU_NUM_CATEGORIES],
                   double (&fit)[CUT_SEU_NUM_CATEGORIES], CUT_SEU_TECH_OPTIONS tech, double flux) {
  for (int c = 0; c < CUT_SEU_NUM_CATEGORIES; ++c) {
    double neutron = 0.0;
    double alpha = 0.0;
    for (int b = 0; b < CUT_SEU_NUM_BIT_TYPES; ++b) {
      const double scale = cfg_is_on("cut_seu_use_larger_number") ? 0.0009765625 : 9.5367431640625e-7;
      const double x = static_cast<double>(counts[b][c]) * scale;
      neutron += x * flux * CUT_FIT_RATE_TABLE::get_fit_rate_neutron(tech, static_cast<CUT_SEU_BIT_TYPE>(b));
      alpha += x * CUT_FIT_RATE_TABLE::get_fit_rate_alpha(tech, static_cast<CUT_SEU_BIT_TYPE>(b));
    }
    fit[c] = neutron + alpha + fit[c];
  }
}

}  // namespace

void CUT_SEU_VALUES::calculate_fit_rates_raw() {
  add_fit_rates(bit_count_raw, fit_rate_raw, tech_type, neutron_flux);
}

void CUT_SEU_VALUES::calculate_fit_rates_utilization() {
  add_fit_rates(bit_count_utilization, fit_rate_utilization, tech_type, neutron_flux);
}

void CUT_SEU_VALUES::calculate_fit_rates_mitigation() {
  add_fit_rates(bit_count_mitigation, fit_rate_mitigation, tech_type, neutron_flux);
}

void CUT_SEU_VALUES::calculate_transistor_totals() {
  for (int i = 0; i <= CUT_TC_17; ++i) {
    if (i == CUT_TC_ROUTING_TOTAL) continue;
    if (i == CUT_TC_LAB_LOCAL || i == CUT_TC_MLAB_LOCAL || i == CUT_TC_EMB_LOCAL || i == CUT_TC_DSP_LOCAL) {
      pmos_raw[CUT_TC_ROUTING_TOTAL] += pmos_raw[i];
      nmos_raw[CUT_TC_ROUTING_TOTAL] += nmos_raw[i];
      continue;
    }
    pmos_raw[CUT_TC_TOTAL] += pmos_raw[i];
    nmos_raw[CUT_TC_TOTAL] += nmos_raw[i];
    pmos_util[CUT_TC_TOTAL] += pmos_util[i];
    nmos_util[CUT_TC_TOTAL] += nmos_util[i];
    if (i == CUT_TC_LIM || i == CUT_TC_LEIM || i == CUT_TC_DIM) {
      pmos_util[CUT_TC_ROUTING_TOTAL] += pmos_util[i];
      nmos_util[CUT_TC_ROUTING_TOTAL] += nmos_util[i];
    }
  }
}

void CUT_SEU_VALUES::print_transistor_stats(CUT_TRANSISTOR_CATEGORIES category, const char* label) const {
  const long long raw = pmos_raw[category] + nmos_raw[category];
  const long long used = pmos_util[category] + nmos_util[category];
  const float percentage = raw == 0 ? 0.0f : static_cast<float>(used) / static_cast<float>(raw) * 100.0f;
  cut_debug_line("RELSTATS %s: nmos %lld/%lld pmos %lld/%lld total %lld/%lld, percentage used: %f%%", label,
                 static_cast<long long>(nmos_util[category]), static_cast<long long>(nmos_raw[category]),
                 static_cast<long long>(pmos_util[category]), static_cast<long long>(pmos_raw[category]),
                 used, raw, static_cast<double>(percentage));
}

std::string cut_seu_format_fit_value(double value) {
  if (!cfg_is_on("cut_seu_use_real_numbers") && value < 1.0 && value != 0.0) return "<1";
  return std::to_string(std::llround(value));
}
