// SEU FIT estimates: the constant tables (expanded from cut_rpt_seu_tables.def), the value record
// and its FIT arithmetic, the atom counters and the two report tables.
#include "cut_rpt_seu_panel.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_set>

#include "atomkit/report/cut_rpt_atom_roles.h"
#include "cut_atom_counter.h"
#include "cut_atom_io.h"
#include "cut_debug.h"
#include "cut_lcell_util.h"
#include "cut_mac_util.h"
#include "cut_msgr.h"
#include "cut_ram_util.h"
#include "cut_rpt_ale_count.h"
#include "cut_rpt_ale_util.h"
#include "cut_rpt_atom_locations.h"
#include "cut_rpt_atom_stats.h"
#include "cut_rpt_logic_utilization.h"
#include "cut_rpt_utility.h"
#include "cut_rpt_whitespace_tracker.h"
#include "platform/base/cfg_switches.h"
#include "platform/design/cmp_facade.h"
#include "platform/device/dev_device.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/acf_types.h"
#include "platform/hierarchy/hdb_assignment.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/report/rdb_report.h"

// Estimates the soft-error FIT of a compiled design and lays it out as report tables. The panel
// entry point checks the settings and the device, then sends the netlist and the device through a
// series of counters that add bits and transistors to one value record, each kept as raw, utilized
// and, for bits, mitigated counts. Constant tables turn block counts into bits, and the last step
// turns bits into rates and rows. Some tallies live in a file-wide counter object, which has to be
// reset before a walk. The record's family has to be set before counting, and the atom walk has to
// run before the I/O pins are counted.
#define CUT_SEU_ASSERT(cond, text) KORVAN_ASSERT_MODULE_TEXT(cond, "CUT", text)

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
  // The table starts out zeroed, so a bit and block pair without a row reads as 0. Code that
  // divides by an entry has to allow for that, as guarded_share does.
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

// Each row gives one bit count per family but a single PMOS and a single NMOS count, which the
// loop copies to all families. A lookup by transistor kind therefore gives the same answer
// whatever the family.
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

// The rate rows name one of these two values, and make_fit_table keeps the rows whose kind equals
// its argument. One set of rows thus fills both the neutron and the alpha table.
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

// A family without a row stays at 0, which get_technology then hands out as the technology with
// value 0.
constexpr std::array<int32_t, CUT_SEU_NUM_FAMILIES> make_technology_table() {
  std::array<int32_t, CUT_SEU_NUM_FAMILIES> t{};
#define CUT_SEU_TECHNOLOGY_ROW(family, tech) t[family] = tech;
#include "cut_rpt_seu_tables.def"
#undef CUT_SEU_TECHNOLOGY_ROW
  return t;
}

}  // namespace

// constinit forces these tables to be built at compile time, so they can be read during the
// start-up of other files, whatever the order of initialization. A row that is not a constant
// expression breaks the build.
constinit const BIT_VALUE_TABLE CUT_BIT_VALUE_PER_BLOCK::table_bit_values = make_bit_values();
constinit const ROUTING_TABLE CUT_BIT_VALUE_PER_BLOCK::routing_table_bits = make_routing_table();
constinit const TRANSISTOR_TABLE CUT_BIT_VALUE_PER_BLOCK::transistor_counts = make_transistor_table();
constinit const FIT_TABLE CUT_FIT_RATE_TABLE::fit_rate_neutron_table = make_fit_table(NEUTRON);
constinit const FIT_TABLE CUT_FIT_RATE_TABLE::fit_rate_alpha_table = make_fit_table(ALPHA);
constinit const std::array<int32_t, CUT_SEU_NUM_FAMILIES>
    CUT_FAMILY_TO_TECHNOLOGY::table_of_technology_table = make_technology_table();

// The parameters come as family, block, bit, but the array is indexed family, bit, block. Keep the
// two orders apart when adding a lookup.
int CUT_BIT_VALUE_PER_BLOCK::get_bit_value(CUT_SEU_FAMILIES family, CUT_SEU_BLOCK_TYPES block,
                                           CUT_SEU_BIT_TYPE bit) {
  return table_bit_values[family][bit][block];
}

// A device element without a routing column counts as 0, so callers may pass elements that have no
// configuration bits. The test has to precede the lookup because CUT_SEU_ROUTE_NONE is not meant
// as an index.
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

// The cases come from the same rows as those of convert_dev_to_transistor_category: each row names
// an element with both its routing column and its transistor category. An element without a row
// falls to the default in both functions.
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

// The table stores plain integers, so the cast relies on each row naming a valid technology.
CUT_SEU_TECH_OPTIONS CUT_FAMILY_TO_TECHNOLOGY::get_technology(CUT_SEU_FAMILIES family) {
  return static_cast<CUT_SEU_TECH_OPTIONS>(table_of_technology_table[family]);
}

// ---- the value record ----

void CUT_SEU_VALUES::set_tech_type(DEV_FAMILY_ENUM device_family) {
  // The family selects the bit tables and the technology selects the rate tables. This has to run
  // before anything is counted by block, because the increment functions multiply by the family's
  // table value at once and a later change does not correct earlier sums.
  switch (device_family) {
#define CUT_SEU_DEVICE_FAMILY_ROW(device, seu_family) \
  case DEV_FAMILY_##device:                           \
    family = CUT_SEU_FAMILY_##seu_family;             \
    break;
#include "cut_rpt_seu_tables.def"
#undef CUT_SEU_DEVICE_FAMILY_ROW
    // A device family without a row is treated as family 4 and is not reported as unknown.
    default:
      family = CUT_SEU_FAMILY_4;
      break;
  }
  // Derived from the family just chosen, so that the bit counts and the rates applied to them
  // belong to the same device.
  tech_type = CUT_FAMILY_TO_TECHNOLOGY::get_technology(family);
}

// Here n is already a number of bits. The overload with a block argument takes a number of blocks
// instead and multiplies it by the table's bits per block, so mixing them up changes the result by
// that factor. The utilization and mitigation pairs follow the same scheme.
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
  // Routing has a single slot, the CRAM row of the routing category, so all routing elements add
  // up there and cannot be told apart afterwards.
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

// With from_table at 0, n is a number of transistors and is added as it stands; otherwise it is a
// number of items and is multiplied by the table entry. The counters in this file pass 0 and bring
// their own factors.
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
  // The type is checked before the helper runs, because the helper uses it as a table index when
  // from_table is set.
  if (type != CUT_TRANSISTOR_PMOS && type != CUT_TRANSISTOR_NMOS) return;
  add_transistors(pmos_raw, nmos_raw, type, category, n, from_table);
}

void CUT_SEU_VALUES::increment_transistor_count_utilization(CUT_TRANSISTOR_TYPE type,
                                                            CUT_TRANSISTOR_CATEGORIES category, int64_t n,
                                                            int from_table) {
  if (type != CUT_TRANSISTOR_PMOS && type != CUT_TRANSISTOR_NMOS) return;
  add_transistors(pmos_util, nmos_util, type, category, n, from_table);
}

// Scales what has been added so far and truncates the result toward zero: 1001 with a factor of
// 0.5 becomes 500. Routing bits added later are not scaled, so the call belongs after the raw
// routing count.
void CUT_SEU_VALUES::HACK_scale_bit_count_routing_raw(double factor) {
  int64_t& count = bit_count_raw[CUT_SEU_BIT_CRAM][CUT_SEU_CAT_ROUTING];
  count = static_cast<int64_t>(static_cast<double>(count) * factor);
}

// Clears the transistor arrays and nothing else; the bit counts and the FIT rates of the record
// keep their values.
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
      // The factors are 2^-10 and 2^-20, so the table rates apply per 1024 or per 1048576 bits.
      // With the smaller factor, 2097152 bits give x = 2; at a flux of 1.5, a neutron rate of 10
      // and an alpha rate of 5, the category gains 2 * 1.5 * 10 + 2 * 5 = 40.
      const double scale = cfg_is_on("cut_seu_use_larger_number") ? 0.0009765625 : 9.5367431640625e-7;
      const double x = static_cast<double>(counts[b][c]) * scale;
      // The flux multiplier scales the neutron part alone; the alpha part below does not depend on
      // it.
      neutron += x * flux * CUT_FIT_RATE_TABLE::get_fit_rate_neutron(tech, static_cast<CUT_SEU_BIT_TYPE>(b));
      alpha += x * CUT_FIT_RATE_TABLE::get_fit_rate_alpha(tech, static_cast<CUT_SEU_BIT_TYPE>(b));
    }
    // The result is added to what the slot already holds. Running a calculation twice on one
    // record therefore doubles its rates, so each of the three should run once, after the counting
    // is done.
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

// Adds into the two total slots without clearing them first, so it should run once per record,
// after initialize_transistor_values and after the counting.
void CUT_SEU_VALUES::calculate_transistor_totals() {
  for (int i = 0; i <= CUT_TC_17; ++i) {
    // The routing total is itself a slot in the range of the loop; adding it to the grand total
    // would count routing twice.
    if (i == CUT_TC_ROUTING_TOTAL) continue;
    // The four local categories go to the routing total and skip CUT_TC_TOTAL because of the
    // continue.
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

// Prints used against raw for each transistor type and for their sum. A category with no raw
// transistors is shown as 0 percent, which avoids a division by zero.
void CUT_SEU_VALUES::print_transistor_stats(CUT_TRANSISTOR_CATEGORIES category, const char* label) const {
  const long long raw = pmos_raw[category] + nmos_raw[category];
  const long long used = pmos_util[category] + nmos_util[category];
  const float percentage = raw == 0 ? 0.0f : static_cast<float>(used) / static_cast<float>(raw) * 100.0f;
  cut_debug_line("RELSTATS %s: nmos %lld/%lld pmos %lld/%lld total %lld/%lld, percentage used: %f%%", label,
                 static_cast<long long>(nmos_util[category]), static_cast<long long>(nmos_raw[category]),
                 static_cast<long long>(pmos_util[category]), static_cast<long long>(pmos_raw[category]),
                 used, raw, static_cast<double>(percentage));
}

// A value between 0 and 1 is shown as "<1" so that a small rate is not mistaken for none: 0 gives
// "0", 0.3 gives "<1" and 2.5 gives "3", since llround rounds halves away from zero. When the
// switch suppresses the first branch, 0.3 is rounded to "0".
std::string cut_seu_format_fit_value(double value) {
  if (!cfg_is_on("cut_seu_use_real_numbers") && value < 1.0 && value != 0.0) return "<1";
  return std::to_string(std::llround(value));
}

// ---- counting ----

namespace {

// The tallies that outlive a single atom: DSP blocks, small multipliers and LUT sizes. They are
// shared by the static counters of the panel and have no locking, so counting has to stay on one
// thread and start with reset_counters.
CUT_SEU_DESIGN_COUNTERS s_counters;

// The families for which one DSP atom counts as one block and for which the ALM bits follow from
// the needed ALMs. Adding a family here changes both, and through in_s2 also the sharing of I/O
// and transceiver bits.
bool in_s1(DEV_FAMILY_ENUM f) {
  switch (f) {
    case DEV_FAMILY_VELMORA_II:
    case DEV_FAMILY_VELMORA_III:
    case DEV_FAMILY_DRAVON:
    case DEV_FAMILY_VELMORA_V:
    case DEV_FAMILY_HALVRIN_SX:
    case DEV_FAMILY_HALVRIN:
    case DEV_FAMILY_HALVRIN_DX:
    case DEV_FAMILY_YULDRIN:
    case DEV_FAMILY_PELGAR:
    case DEV_FAMILY_TAVIK10GX:
    case DEV_FAMILY_KELLAN:
    case DEV_FAMILY_HALVRIN_RK:
      return true;
    default:
      return false;
  }
}
// The wider set: its table values for a GPIO bank and a transceiver channel are divided among 48
// pins and 6 channels.
bool in_s2(DEV_FAMILY_ENUM f) {
  return in_s1(f) || f == DEV_FAMILY_BRELLA_II || f == DEV_FAMILY_DURROW_II_C;
}

// Returns 64 bits so that the products formed with the result are computed in 64 bits.
int64_t bv(const CUT_SEU_VALUES* v, CUT_SEU_BIT_TYPE bit, CUT_SEU_BLOCK_TYPES block) {
  return CUT_BIT_VALUE_PER_BLOCK::get_bit_value(v->get_family(), block, bit);
}

// n to the utilized and the mitigated count.
void add_used(CUT_SEU_VALUES* v, CUT_SEU_BIT_TYPE bit, CUT_SEU_CATAGORIES cat, int64_t n) {
  v->increment_bit_count_utilization(bit, cat, n);
  v->increment_bit_count_mitigation(bit, cat, n);
}

// n * numerator / denominator toward zero, without overflow; no share at all when the table gives no
// denominator (the LUTRAM bits of an MLAB are 0 in SEU families 6 and 7).
int64_t guarded_share(int64_t n, int64_t numerator, int64_t denominator) {
  if (denominator == 0) return 0;
  // The product is formed in 128 bits because n may be as large as INT64_MAX, which memory_bits
  // returns for an oversized memory; a 64-bit product would overflow before the division brings it
  // down. The quotient is then clamped to the 64-bit range.
  const __int128 share = static_cast<__int128>(n) * numerator / denominator;
  if (share > INT64_MAX) return INT64_MAX;
  if (share < INT64_MIN) return INT64_MIN;
  return static_cast<int64_t>(share);
}

// The bits of a memory of 2^address_width words of data_width bits; INT64_MAX when they do not fit.
int64_t memory_bits(unsigned address_width, unsigned data_width) {
  // The helper returns an unsigned value, so the limit is tested before the cast to a signed type.
  const uint64_t bits = CUT_RAM_UTIL::memory_bits(address_width, data_width);
  return bits > INT64_MAX ? INT64_MAX : static_cast<int64_t>(bits);
}

// A (double) product truncated toward zero, as the counts of shared-out blocks are taken.
int64_t truncated(double value) {
  return static_cast<int64_t>(value);
}

// Needs both the SEU switch and debug level 2, so the detailed lines for each memory stay out of
// ordinary debug output.
bool show_seu_debug() {
  return cfg_is_on("cut_show_seu_debug_messages").value() && cut_debug_messages_enabled(2);
}

// The input bits of one LUT mask: none for a constant, 64 at most.
int64_t lut_mask_bits(int inputs) {
  // A LUT with 4 inputs has 16 mask bits and one with 6 has 64; 7 inputs are held at 64 too.
  // Testing the limits first also keeps the shift within a valid range.
  return inputs <= 0 ? 0 : inputs >= 6 ? 64 : int64_t{1} << inputs;
}

}  // namespace

// Runs the ALE count over the placed netlist. Without a netlist, or for a family without ALEs, it
// leaves counts as it was, so callers pass a freshly constructed object. The locations have to be
// read from the netlist before the count, which looks atoms up in them.
void cut_seu_count_ales_of_placement(CDB_ATOM_NETLIST* netlist, DEV_FAMILY_ENUM family, CMP_FACADE* facade,
                                     CUT_RPT_ALE_COUNT* counts) {
  if (netlist == nullptr || !CUT_RPT_ALE_COUNT::family_has_ales(family)) return;
  CUT_RPT_ATOM_LOCATIONS locations(netlist);
  locations.get_locations_from_placed_netlist();
  counts->update_ale_counts_from_placement(netlist, &locations, family,
                                           facade != nullptr ? facade->get_hdb() : nullptr);
}

// Exposes the family test to callers outside this file, so that code counting the device's DSP
// blocks can use the same unit as dsp_count.
bool cut_seu_counts_dsp_blocks(DEV_FAMILY_ENUM family) {
  return in_s1(family);
}

bool cut_seu_shares_io_bits(DEV_FAMILY_ENUM family) {
  return in_s2(family);
}

// Returns a reference to the live counters, not a copy: the values change with the next count and
// are cleared by reset_counters.
const CUT_SEU_DESIGN_COUNTERS& CUT_RPT_SEU_PANEL::get_counters() {
  return s_counters;
}

void CUT_RPT_SEU_PANEL::reset_counters() {
  s_counters = CUT_SEU_DESIGN_COUNTERS{};
}

// create_panel and create_panel_seu_input both ask this about the family of the current device, so
// an unlisted family gets neither table.
bool CUT_RPT_SEU_PANEL::is_tested_family(DEV_FAMILY_ENUM family) {
  switch (family) {
    case DEV_FAMILY_BRELLA:
    case DEV_FAMILY_VELMORA_II:
    case DEV_FAMILY_VELMORA_III:
    case DEV_FAMILY_DRAVON:
    case DEV_FAMILY_SEVRIN:
    case DEV_FAMILY_VELMORA_V:
    case DEV_FAMILY_HALVRIN:
    case DEV_FAMILY_PELGAR:
    case DEV_FAMILY_TAVIK10GX:
    case DEV_FAMILY_BRELLA_II:
    case DEV_FAMILY_SEVRIN_GX:
    case DEV_FAMILY_KELLAN:
    case DEV_FAMILY_HALVRIN_RK:
    case DEV_FAMILY_DURROW_II_C:
      return true;
    default:
      return false;
  }
}

namespace {

// What one panel's atom walk shares between its counters.
struct WALK_CONTEXT {
  CUT_RPT_ALE_UTIL ale_util{true};
  // Read once for the walk, which saves a switch lookup for each atom.
  bool inverters_are_wires = cfg_is_on("cut_invertors_are_routing_wires").value();
  DEV_DEVICE* device = nullptr;
  std::unordered_set<unsigned> counted;  // the counted-locations list as a set, for lookups
};

// Returns true when the atom is a LUT and has been dealt with, so that the walk moves on. The
// result says nothing about whether bits were added: a constant LUT adds none and still returns
// true.
bool count_lut(CDB_ATOM_NODE* atom, CUT_SEU_VALUES* v, std::map<int64_t, int>* alm_map,
               const WALK_CONTEXT& ctx) {
  if (!atom->is_lcell_comb()) return false;
  const int k = CUT_LCELL_UTIL::get_num_lut_inputs(atom);
  // A LUT that merely passes a signal through costs a flat 8 bits and fixed transistor numbers. It
  // returns before the ALE map is touched, so it takes nothing from the 64 bits shared with a
  // neighbour.
  if (CUT_RPT_UTILITY::atom_is_a_wire_lut(atom, ctx.inverters_are_wires)) {
    ++s_counters.wire_luts;
    // A user-made wire LUT is counted in both tallies, so user_wire_luts is a part of wire_luts
    // and the two must not be added together.
    if (atom->is_user_lcell() || atom->is_user_inserted()) ++s_counters.user_wire_luts;
    add_used(v, CUT_SEU_BIT_CRAM, CUT_SEU_CAT_LOGIC, 8);
    v->increment_transistor_count_utilization(CUT_TRANSISTOR_PMOS, CUT_TC_LAB, 79, 0);
    v->increment_transistor_count_utilization(CUT_TRANSISTOR_NMOS, CUT_TC_LAB, 88, 0);
    return true;
  }
  int64_t bits = lut_mask_bits(k);
  // luts_by_inputs is indexed by the input count, so the range test guards the array access. A LUT
  // outside the range still has its bits counted.
  if (k >= 0 && k <= 7) ++s_counters.luts_by_inputs[k];
  // Two LUTs of one ALE share its 64 mask bits. An unplaced LUT has no ALE: it counts alone.
  uint64_t key = 0;
  int sub_location = 0;
  if (alm_map != nullptr && ctx.ale_util.get_ale_key_from_placement(atom, key, sub_location)) {
    // The map keeps the input count of the first LUT seen in each ALE, and a failed insertion
    // means this LUT comes later. The map has to live for the whole walk for this to work.
    const auto [it, inserted] = alm_map->try_emplace(static_cast<int64_t>(key), k);
    if (!inserted) {
      const int64_t first = lut_mask_bits(it->second);
      // Two 5-input LUTs need 32 + 32 = 64 bits and pass unchanged. If the first has 6 inputs, a
      // 4-input partner gets 64 - 64 = 0 bits; if the first has 5 inputs, a 6-input partner is cut
      // from 64 to 32.
      if (bits + first > 64) {
        if (cut_debug_messages_enabled(2))
          cut_debug_line("lut mask per alm can't be greater than 64, %d, %d, ", bits, first);
        bits = 64 - first;
        if (cut_debug_messages_enabled(2))
          cut_debug_line("lut mask per alm can't be greater than 64, bits used %d ", bits);
      }
    }
  }
  // Arithmetic mode adds a fixed number of transistors on top of the mask-dependent share below;
  // it does not change the configuration bits.
  if (CUT_LCELL_UTIL::atom_is_arithmetic_mode_lcell(atom)) {
    v->increment_transistor_count_utilization(CUT_TRANSISTOR_PMOS, CUT_TC_LAB, 250, 0);
    v->increment_transistor_count_utilization(CUT_TRANSISTOR_NMOS, CUT_TC_LAB, 321, 0);
    if (cut_debug_messages_enabled(4))
      msg_local_vdebug_no_checking_impl("CUT", "%s", "ALM used for arithmetic");
  }
  add_used(v, CUT_SEU_BIT_CRAM, CUT_SEU_CAT_LOGIC, bits);
  // A fixed part plus a share that grows with the mask bits. For 16 bits the PMOS count is 16 *
  // 636 / 64 + 71 = 230 and the NMOS count is 16 * 708 / 64 + 109 = 286. Multiplying before
  // dividing keeps the integer division from losing the share, and a LUT left with 0 bits still
  // adds the fixed part.
  v->increment_transistor_count_utilization(CUT_TRANSISTOR_PMOS, CUT_TC_LAB, bits * 636 / 64 + 71, 0);
  v->increment_transistor_count_utilization(CUT_TRANSISTOR_NMOS, CUT_TC_LAB, bits * 708 / 64 + 109, 0);
  return true;
}

// Whether a memory holds the address and data widths its bits follow from on the port (a netlist
// file may leave them out); one that does not is reported, and the SEU report leaves its bits out.
bool holds_widths(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port) {
  using SIZE = CUT_RAM_UTIL::SIZE;
  // The helper names the first thing it finds absent, or returns an empty string when both widths
  // are there. Callers have to ask before they read the widths, and for the ports they are going
  // to use.
  const std::string missing = CUT_RAM_UTIL::get_missing_size(atom, port, {SIZE::address_width, SIZE::data_width});
  if (missing.empty()) return true;
  cut_post_atom_not_supported(atom, "it holds no " + missing + "; the SEU report leaves its bits out");
  return false;
}

// Counts one medium or large RAM atom. Several atoms may sit in one physical block, so the block's
// own configuration bits and control registers are added for the first atom at a location, while
// memory bits and data registers are added for each atom. counted_locations carries that knowledge
// from call to call.
bool count_emb(CDB_ATOM_NODE* atom, CUT_SEU_VALUES* v, std::vector<unsigned>* counted_locations,
               std::unordered_set<unsigned>* counted_set, DEV_DEVICE* device) {
  if (!atom->is_ram()) return false;
  const int block_type = platform::cut_rpt_ram_block_type(atom);
  // Other RAM block types are turned down here with false, so the caller can offer the atom to
  // another counter.
  if (block_type != CDB_RAM_BLOCK_TYPE_MEDIUM && block_type != CDB_RAM_BLOCK_TYPE_LARGE) return false;
  if (!holds_widths(atom, CDB_RAM_PORT_BOTH)) return false;

  // -1 stands for no known location. A RAM_UID location is an identifier that the device has to
  // translate, so without a device it stays unknown; other valid locations are used by their index
  // directly.
  int64_t loc = -1;
  if (atom->get_location_element() == DEV_ELEMENT_RAM_UID) {
    if (device != nullptr) loc = CUT_RAM_UTIL::get_ram_uid_location(device, atom);
  } else if (atom->get_location_element() != DEV_ELEMENT_INVALID) {
    loc = atom->get_location_index();
  }
  const unsigned aa = CUT_RAM_UTIL::get_address_width(atom, CDB_RAM_PORT_A);
  const unsigned da = CUT_RAM_UTIL::get_data_width(atom, CDB_RAM_PORT_A);
  const unsigned ab = CUT_RAM_UTIL::get_address_width(atom, CDB_RAM_PORT_B);
  const unsigned db = CUT_RAM_UTIL::get_data_width(atom, CDB_RAM_PORT_B);
  // The memory size follows from port A alone, since both ports look at the same bits. Port B's
  // widths matter for the register count further down.
  const int64_t bits = memory_bits(aa, da);
  int64_t exposed = bits;
  // An atom without a location is handled as if its block had been counted already. That keeps the
  // -1 out of the location list and means an unplaced RAM adds no block-level bits.
  bool counted = loc == -1;
  if (!counted) {
    const unsigned location = static_cast<unsigned>(loc);
    // The walk hands in a set for quick lookups, while emb_count has just the list and searches it
    // from the front. When both are given they have to hold the same locations, which is why a new
    // one goes into both below.
    counted = counted_set != nullptr ? counted_set->count(location) != 0
                                     : std::find(counted_locations->begin(), counted_locations->end(),
                                                 location) != counted_locations->end();
  }
  const bool ecc_a = CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_A, CDB_RAM_ECC);
  const bool ecc_b = CUT_RAM_UTIL::ram_mode_is(atom, CDB_RAM_PORT_B, CDB_RAM_ECC);
  // ECC on either port takes the memory bits out of the mitigated count while the utilized count
  // keeps them. The extra transistors of the ECC logic are added for each such atom.
  if (ecc_a || ecc_b) {
    exposed = 0;
    v->increment_transistor_count_utilization(CUT_TRANSISTOR_PMOS, CUT_TC_M20K_LOGIC, 5764, 0);
    v->increment_transistor_count_utilization(CUT_TRANSISTOR_NMOS, CUT_TC_M20K_LOGIC, 5764, 0);
  }
  int64_t ff = 0;
  int pipe = 0;
  if (!counted) {
    const unsigned location = static_cast<unsigned>(loc);
    counted_locations->push_back(location);
    if (counted_set != nullptr) counted_set->insert(location);
    // For the first atom of a block, with 40 data and 9 address bits on both ports: 40 + 40 + 9 +
    // 9 + 16 = 114 flip-flops. ECC makes that 116, its pipeline stage 152, and each registered
    // read or write enable adds one more, up to four.
    ff = int64_t{da} + db + aa + ab + 16;
    if (ecc_a || ecc_b) {
      ff += 2;
      if (CUT_RAM_UTIL::get_ecc_pipeline_stage_enabled(atom) == CDB_ECC_PIPELINE_STAGE_ENABLED_TRUE) {
        ff += 36;
        pipe = 1;
      }
    }
    for (CDB_RAM_PORT_ENUM port : {CDB_RAM_PORT_A, CDB_RAM_PORT_B})
      for (CDB_RAM_FLAG_ENUM flag : {CDB_RAM_REG_WRITE_ENABLE, CDB_RAM_REG_READ_ENABLE})
        if (CUT_RAM_UTIL::ram_mode_is(atom, port, flag)) ++ff;
    // The block's configuration bits belong to the physical block, hence they are added inside
    // this branch, once per location, with the table column chosen by the block type.
    if (block_type == CDB_RAM_BLOCK_TYPE_MEDIUM)
      add_used(v, CUT_SEU_BIT_CRAM, CUT_SEU_CAT_LOGIC, bv(v, CUT_SEU_BIT_CRAM, CUT_SEU_BLK_EMB));
    else
      add_used(v, CUT_SEU_BIT_CRAM, CUT_SEU_CAT_LOGIC, bv(v, CUT_SEU_BIT_CRAM, CUT_SEU_BLK_MEGA_RAM));
  } else {
    // A further atom in a counted block, or an unplaced one, brings just its data registers: 80
    // for two 40-bit ports.
    ff = int64_t{da} + db;
  }
  // These are the bits and flip-flops the table gives for a whole block, and they serve as the
  // denominators of the shares below. If the table holds 20480 memory bits, an atom using 10240 of
  // them gets 47215 * 10240 / 20480 = 23607 PMOS transistors. A zero entry gives no share at all.
  const int64_t eram = bv(v, CUT_SEU_BIT_ERAM, CUT_SEU_BLK_EMB);
  const int64_t std_ff = bv(v, CUT_SEU_BIT_STD_FF, CUT_SEU_BLK_EMB);
  v->increment_transistor_count_utilization(CUT_TRANSISTOR_PMOS, CUT_TC_M20K_ERAM,
                                            guarded_share(bits, 47215, eram), 0);
  v->increment_transistor_count_utilization(CUT_TRANSISTOR_NMOS, CUT_TC_M20K_ERAM,
                                            guarded_share(bits, 141644, eram), 0);
  v->increment_transistor_count_utilization(CUT_TRANSISTOR_PMOS, CUT_TC_M20K_LOGIC,
                                            guarded_share(ff, 42788, std_ff), 0);
  v->increment_transistor_count_utilization(CUT_TRANSISTOR_NMOS, CUT_TC_M20K_LOGIC,
                                            guarded_share(ff, 42788, std_ff), 0);
  add_used(v, CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_DSP_RAM_FF, ff);
  // Memory bits are added to the two counts separately, unlike the flip-flops above, because ECC
  // may have set the exposed number to 0.
  v->increment_bit_count_utilization(CUT_SEU_BIT_ERAM, CUT_SEU_CAT_EMBEDDED_RAM, bits);
  v->increment_bit_count_mitigation(CUT_SEU_BIT_ERAM, CUT_SEU_CAT_EMBEDDED_RAM, exposed);
  if (show_seu_debug()) {
    const unsigned logical = CUT_RAM_UTIL::get_logical_width(atom, CDB_RAM_PORT_A);
    cut_debug_line("SEU: EMB 2**%d x %d (%d bits), emb_width %d, ECC a=%d b=%d, pipe=%d", aa, da, bits,
                   logical, int{ecc_a}, int{ecc_b}, pipe);
    cut_debug_line("..added (%d,%d) ERAM and %d STD_FF", bits, exposed, ff);
    cut_debug_line(
        "address width a: %d, data width a: %d, address width b: %d, data width b: %d, location: %d, ECC "
        "a=%d b=%d, pipe=%d",
        aa, da, ab, db, int{counted}, int{ecc_a}, int{ecc_b}, pipe);
  }
  return true;
}

}  // namespace

// Builds a new walk context on each call, which reads the switch again; the walk calls count_lut
// directly to share one context. Passing the same alm_map from call to call is what lets two LUTs
// of an ALE share its bits.
bool CUT_RPT_SEU_PANEL::lut_count(CDB_ATOM_NODE* atom, CUT_SEU_VALUES* values,
                                  std::map<int64_t, int>* alm_map) {
  const WALK_CONTEXT ctx;
  return count_lut(atom, values, alm_map, ctx);
}

// Works without the lookup set and searches the list instead, so the cost of each call grows with
// the number of blocks counted.
bool CUT_RPT_SEU_PANEL::emb_count(CDB_ATOM_NODE* atom, CUT_SEU_VALUES* values,
                                  std::vector<unsigned>* counted_locations) {
  return count_emb(atom, values, counted_locations, nullptr, DMGR_UTILITY::get_current_device());
}

bool CUT_RPT_SEU_PANEL::lutram_count(CDB_ATOM_NODE* atom, CUT_SEU_VALUES* values, DEV_DEVICE* /*device*/) {
  if (!atom->is_lutram()) return false;
  // Only port A's widths are read below, so only port A is checked. When they are absent the atom
  // is reported and false is returned.
  if (!holds_widths(atom, CDB_RAM_PORT_A)) return false;
  const unsigned a = CUT_RAM_UTIL::get_address_width(atom, CDB_RAM_PORT_A);
  const unsigned d = CUT_RAM_UTIL::get_data_width(atom, CDB_RAM_PORT_A);
  const int64_t bits = memory_bits(a, d);
  // The MLAB transistors in proportion to the bits used of one MLAB; none where MLABs hold no
  // LUTRAM bits.
  const int64_t share = guarded_share(bits, 18820, bv(values, CUT_SEU_BIT_LUTRAM, CUT_SEU_BLK_LUT_MASKS));
  // One share serves both transistor types. If the table gives 640 bits for an MLAB, a memory of
  // 2^5 words of 10 bits uses 320 of them and adds 18820 * 320 / 640 = 9410 of each.
  values->increment_transistor_count_utilization(CUT_TRANSISTOR_PMOS, CUT_TC_MLAB, share, 0);
  values->increment_transistor_count_utilization(CUT_TRANSISTOR_NMOS, CUT_TC_MLAB, share, 0);
  add_used(values, CUT_SEU_BIT_LUTRAM, CUT_SEU_CAT_MLAB, bits);
  if (show_seu_debug()) cut_debug_line("lutram address width: %d, data width: %d", a, d);
  return true;
}

// Only raises the shared DSP tally. No bits are added here, because the unit depends on the
// family: whole blocks for in_s1 families, MAC elements for others. add_dsp_contribution turns the
// tally into bits after the walk.
bool CUT_RPT_SEU_PANEL::dsp_count(CDB_ATOM_NODE* atom, CUT_SEU_VALUES* /*values*/,
                                  DEV_FAMILY_ENUM device_family) {
  if (!atom->is_mac() && !atom->is_fp_mac()) return false;
  if (in_s1(device_family)) {
    ++s_counters.dsp_count;  // one DSP block per atom
    return true;
  }
  int64_t n = CUT_RPT_UTILITY::get_dsp_mac_elements_used_in_atom(atom);
  const bool width_36 = atom->test_bit(CDB_ATOM_BITS_DSP_WIDTH_36);
  // The width flags on the atom take precedence over the base width, with 36 tested before 32.
  const unsigned w = width_36                                     ? 36u
                     : atom->test_bit(CDB_ATOM_BITS_DSP_WIDTH_32) ? 32u
                                                                  : CUT_MAC_UTIL::get_base_width(atom);
  if (atom->test_bit(CDB_ATOM_BITS_DSP_SMALL_MULT) || width_36) {
    // Three multipliers of 10 to 12 bits fit one 18-bit element. The tally runs on across atoms,
    // so the 1st, 4th and 7th small multiplier each add an element and the others ride along; five
    // of them add two. This depends on the counter being reset before the walk.
    if (w >= 10 && w <= 12 && CUT_MAC_UTIL::mac_block_uses_18_bit_elements(atom)) {
      // Three small multipliers share one element: the first of every three adds it.
      ++s_counters.small_multipliers;
      if (s_counters.small_multipliers % 3 == 1) ++n;
    } else if (w >= 13 && w <= 18 && CUT_MAC_UTIL::mac_block_uses_18_bit_elements(atom)) {
      n *= 2;
    }
  }
  cut_debug_line("number of dsp %d", n);
  s_counters.dsp_count += n;
  return true;
}

// Takes the registers from the ALE count of the placement rather than from the atom walk, so
// walk_atoms has no register case and must not get one without a change here.
void CUT_RPT_SEU_PANEL::ff_count(CDB_ATOM_NETLIST* netlist, DEV_FAMILY_ENUM family, CMP_FACADE* facade,
                                 CUT_SEU_VALUES* values) {
  CUT_RPT_ALE_COUNT ale;
  cut_seu_count_ales_of_placement(netlist, family, facade, &ale);
  // The first operand is widened so that the sum, and the products with 139 and 209 below, are
  // computed in 64 bits.
  const int64_t ffs = int64_t{ale.get_primary_reg_count()} + ale.get_secondary_reg_count();
  add_used(values, CUT_SEU_BIT_USER_FF, CUT_SEU_CAT_DESIGN_FF, ffs);
  values->increment_transistor_count_utilization(CUT_TRANSISTOR_PMOS, CUT_TC_LAB, ffs * 139, 0);
  values->increment_transistor_count_utilization(CUT_TRANSISTOR_NMOS, CUT_TC_LAB, ffs * 209, 0);
  cut_debug_line("number of primary flip flops %d", ale.get_primary_reg_count());
  cut_debug_line("number of secondary flip flops %d", ale.get_secondary_reg_count());
}

// Adds the configuration bits for the LABs and ALMs themselves; the LUT mask bits come from
// count_lut. It repeats the ALE count that ff_count makes, since the two share no state.
void CUT_RPT_SEU_PANEL::alms_lab_count(CDB_ATOM_NETLIST* netlist, DEV_FAMILY_ENUM family, CMP_FACADE* facade,
                                       CUT_SEU_VALUES* values) {
  CUT_RPT_ALE_COUNT ale_count;
  cut_seu_count_ales_of_placement(netlist, family, facade, &ale_count);
  const int64_t ale = ale_count.get_ale_count();
  int64_t lab = ale_count.get_logic_lab_count();
  const int64_t mlab = ale_count.get_memory_lab_count();
  // Logic and memory LABs together may come out above what the device has. The surplus is taken
  // off the logic LABs: 900 logic and 200 memory LABs on a device with 1000 leave 800 logic LABs.
  // If the surplus is as large as the logic count, nothing is changed.
  const int64_t excess = lab + mlab - CUT_RPT_UTILITY::get_dev_elements_available(DEV_ELEMENT_LAB);
  if (excess > 0 && lab > excess) lab -= excess;
  CUT_RPT_ATOM_STATS atom_stats(netlist, family);
  int64_t bits = 0;
  if (in_s1(family)) {
    // The whitespace tracker fills the statistics from the same ALE count, and collect_counts then
    // combines the two into the needed ALMs. The statistics have to be complete before that call.
    CUT_ALE_UTILIZATION_STATISTICS statistics;
    cut_rpt_whitespace_tracker.get_logic_utilization_stats(statistics, netlist, &atom_stats, &ale_count,
                                                           false, false);
    CUT_RPT_LOGIC_UTILIZATION utilization;
    utilization.collect_counts(ale_count, statistics);
    const int64_t needed = utilization.get_needed_ales();
    // 35 bits for each LAB of either kind and 46 for each needed ALM: 100 LABs and 800 ALMs give
    // 3500 + 36800 = 40300 bits.
    bits = (lab + mlab) * 35 + needed * 46;
    cut_debug_line("used ALMs %d", needed);
  } else if (family == DEV_FAMILY_DURROW_II_C || family == DEV_FAMILY_BRELLA_II) {
    // The factor is 40.8 bits per ALE in integer form. Multiplying by 408 first loses less than
    // one bit in the whole sum: 3 ALEs give 1224 / 10 = 122.
    bits = (lab + mlab) * 35 + ale * 408 / 10;
    cut_debug_line("used ALMs %d", ale);
  } else {
    // For the remaining families memory LABs add nothing here, and the ALE count is used directly
    // without the utilization figures.
    bits = ale * 9 + lab * 35;
  }
  add_used(values, CUT_SEU_BIT_CRAM, CUT_SEU_CAT_LOGIC, bits);
  cut_debug_line("used Labs %d", lab);
  cut_debug_line("used mLabs %d", mlab);
}

// Treats the processor system as one unit. Use of any listed element counts the whole system as
// utilized, and presence of any on the device counts it as raw, each time once and not per
// element.
void CUT_RPT_SEU_PANEL::hps_count(CDB_ATOM_NETLIST* netlist, CUT_SEU_VALUES* values) {
  static constexpr DEV_ELEMENT_ENUM k_hps_elements[] = {
      DEV_ELEMENT_HPS_INTERFACE_CLOCKS_RESETS,
      DEV_ELEMENT_HPS_INTERFACE_CROSS_TRIGGER,
      DEV_ELEMENT_HPS_INTERFACE_DBG_APB,
      DEV_ELEMENT_HPS_INTERFACE_DDR,
      DEV_ELEMENT_HPS_INTERFACE_DMA,
      DEV_ELEMENT_HPS_INTERFACE_EMAC_SWITCH,
      DEV_ELEMENT_HPS_INTERFACE_FPGA2HPS,
      DEV_ELEMENT_HPS_INTERFACE_FPGA2SDRAM,
      DEV_ELEMENT_HPS_INTERFACE_HPS2FPGA,
      DEV_ELEMENT_HPS_INTERFACE_HPS2FPGA_LIGHT_WEIGHT,
      DEV_ELEMENT_HPS_INTERFACE_INTERRUPTS,
      DEV_ELEMENT_HPS_INTERFACE_JTAG,
      DEV_ELEMENT_HPS_INTERFACE_LOAN_IO,
      DEV_ELEMENT_HPS_INTERFACE_MPFE,
      DEV_ELEMENT_HPS_INTERFACE_MPU_EVENT_STANDBY,
      DEV_ELEMENT_HPS_INTERFACE_MPU_GENERAL_PURPOSE,
      DEV_ELEMENT_HPS_INTERFACE_PERIPHERAL_EMAC,
      DEV_ELEMENT_HPS_INTERFACE_PERIPHERAL_I2C,
      DEV_ELEMENT_HPS_INTERFACE_PERIPHERAL_NAND,
      DEV_ELEMENT_HPS_INTERFACE_PERIPHERAL_SDMMC,
      DEV_ELEMENT_HPS_INTERFACE_PERIPHERAL_SPI_MASTER,
      DEV_ELEMENT_HPS_INTERFACE_PERIPHERAL_SPI_SLAVE,
      DEV_ELEMENT_HPS_INTERFACE_PERIPHERAL_UART,
      DEV_ELEMENT_HPS_INTERFACE_STM_EVENT,
      DEV_ELEMENT_HPS_INTERFACE_TEST,
      DEV_ELEMENT_HPS_PERIPHERAL_CAN,
      DEV_ELEMENT_HPS_PERIPHERAL_EMAC,
      DEV_ELEMENT_HPS_PERIPHERAL_I2C,
      DEV_ELEMENT_HPS_PERIPHERAL_NAND,
      DEV_ELEMENT_HPS_PERIPHERAL_PLL_CLK,
      DEV_ELEMENT_HPS_PERIPHERAL_QSPI,
      DEV_ELEMENT_HPS_PERIPHERAL_SDMMC,
      DEV_ELEMENT_HPS_PERIPHERAL_SPI_MASTER,
      DEV_ELEMENT_HPS_PERIPHERAL_SPI_SLAVE,
      DEV_ELEMENT_HPS_PERIPHERAL_TPIU_TRACE,
  };
  // Catches an entry lost or added by accident; the number has to be changed together with the
  // list.
  static_assert(std::size(k_hps_elements) == 35);
  // Counts the netlist's resources again with a counter of its own, so the function needs nothing
  // from create_panel's counter.
  CUT_ATOM_COUNTER counter;
  counter.count_used_resources(netlist);
  int64_t used = 0;
  int64_t available = 0;
  for (DEV_ELEMENT_ENUM element : k_hps_elements) {
    used += counter.get_count_of(element);
    available += CUT_RPT_UTILITY::get_dev_elements_available(element);
  }
  if (used != 0) {
    // The processor's SRAM goes to the utilized count alone, so it adds nothing to the w/ECC
    // column or to the two columns derived from it. Its flip-flops go to both counts.
    values->increment_bit_count_utilization(CUT_SEU_BIT_HARD_IP_RAM, CUT_SEU_CAT_HPS_SRAM,
                                            bv(values, CUT_SEU_BIT_HARD_IP_RAM, CUT_SEU_BLK_HPS));
    add_used(values, CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_HPS_FF, bv(values, CUT_SEU_BIT_STD_FF, CUT_SEU_BLK_HPS));
    cut_debug_line("%s", "the HPS Processor is being utilized");
  }
  // The raw bits are added whether or not the design uses the processor. They also decide whether
  // the HPS rows appear in the table, which are shown for a raw rate other than 0.
  if (available > 0) {
    values->increment_bit_count_raw(CUT_SEU_BIT_HARD_IP_RAM, CUT_SEU_CAT_HPS_SRAM,
                                    bv(values, CUT_SEU_BIT_HARD_IP_RAM, CUT_SEU_BLK_HPS));
    values->increment_bit_count_raw(CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_HPS_FF,
                                    bv(values, CUT_SEU_BIT_STD_FF, CUT_SEU_BLK_HPS));
    cut_debug_line("%s", "there is a HPS processor on the device");
  }
}

namespace {

// Asks first whether the pad data knows the flag at all, so a flag the device does not define
// reads as false instead of being fetched.
bool pad_flag(const DEV_PAD* pad, DEV_PAD_BOOL_DATA_ENUM id) {
  return pad->is_valid_bool_enum(id) && pad->get_bool_data(id);
}

}  // namespace

// Sorts the bonded pads of the package's I/O pins into banks, then turns used and available pads
// per bank into bits. pad_map has to be filled by the atom walk beforehand; with no map, or an
// empty one, no pad counts as used. A device without bank data adds nothing.
void CUT_RPT_SEU_PANEL::gpio_count(DEV_DEVICE* device, CUT_SEU_VALUES* values,
                                   std::map<unsigned, CDB_ATOM_NODE*>* pad_map, DEV_FAMILY_ENUM family) {
  if (device == nullptr) return;
  const DEV_PAD_INFO* pads = device->get_pad_info();
  if (!pads->is_valid_int_enum(DEV_PAD_INFO_INT_NUMBER_OF_IO_BANKS)) return;
  const int num_banks = pads->get_int_data(DEV_PAD_INFO_INT_NUMBER_OF_IO_BANKS);
  if (num_banks <= 0) return;
  std::vector<int64_t> used(static_cast<size_t>(num_banks), 0);
  std::vector<int64_t> available(static_cast<size_t>(num_banks), 0);
  // A function-local static is set on the first call, so a later change of this switch has no
  // effect in the same process.
  static const bool s_config_only_restrictions = cfg_is_on("rpt_config_only_restrictions_for_iobank").value();
  const DEV_PKG_INFO* pkg = device->get_pkg_info();
  CUT_SEU_ASSERT(pkg != nullptr, "pkg_info != NULL");
  for (unsigned pin = 0; pin < pkg->get_number_of_pins(); ++pin) {
    if (!pkg->is_valid_pin_bool_enum(pin, DEV_PIN_BOOL_IO) || !pkg->get_pin_bool_data(pin, DEV_PIN_BOOL_IO))
      continue;
    const std::vector<unsigned> pad_ids = pkg->get_list_of_pad_ids(pin);
    for (unsigned pad_id : pad_ids) {
      const DEV_PAD* pad = pads->get_pad(pad_id);
      CUT_SEU_ASSERT(pad != nullptr, "pad != NULL");
      // An unbonded pad has no connection to the package and takes part in neither count. Of the
      // bonded ones, only user and transceiver pads go on.
      if (!pad_flag(pad, DEV_PAD_BOOL_BONDED)) continue;
      if (!pad_flag(pad, DEV_PAD_BOOL_USER_PIN) && !pad_flag(pad, DEV_PAD_BOOL_TRANSCEIVER) &&
          !pad_flag(pad, DEV_PAD_BOOL_TRANSCEIVER_B))
        continue;
      if (!pad->is_valid_int_enum(DEV_PAD_INT_IO_BANK_ID)) continue;
      const int bank = pad->get_int_data(DEV_PAD_INT_IO_BANK_ID);
      // The bank number becomes an index into the two vectors, so both ends of the range are
      // asserted before it is used.
      CUT_SEU_ASSERT(bank < num_banks, "pin_bank_num < num_banks");
      CUT_SEU_ASSERT(bank >= 0, "pin_bank_num >= 0");
      if (pad_id != DEV_ILLEGAL_PAD_ID && pad_map != nullptr) {
        const auto it = pad_map->find(pad_id);
        if (it != pad_map->end() && it->second != nullptr) ++used[static_cast<size_t>(bank)];
      }
      // A user pad reserved for configuration and without a second purpose is left out of the
      // available count. Its use, if the design has a pin there, has already been counted above.
      const bool config_only = pad_flag(pad, DEV_PAD_BOOL_USER_PIN) &&
                               pad_flag(pad, DEV_PAD_BOOL_CONFIG_ONLY) &&
                               !pad_flag(pad, DEV_PAD_BOOL_CONFIG_DUAL_PURPOSE);
      CUT_SEU_ASSERT(pin != DEV_ILLEGAL_PIN_ID, "pin_id != DEV_ILLEGAL_PIN_ID");
      if (s_config_only_restrictions && pkg->is_valid_pin_bool_enum(pin, DEV_PIN_BOOL_CONFIG_ONLY) &&
          pkg->get_pin_bool_data(pin, DEV_PIN_BOOL_CONFIG_ONLY)) {
        const std::string name = pkg->is_valid_pin_string_enum(pin, DEV_PIN_STRING_USER_NAME)
                                     ? pkg->get_pin_string_data(pin, DEV_PIN_STRING_USER_NAME)
                                     : std::string("<unknown>");
        cut_debug_line("Excluding %s from bank %s count as CONFIG_ONLY", name,
                       pads->get_bank_name(static_cast<unsigned>(bank)));
      }
      if (!config_only) ++available[static_cast<size_t>(bank)];
    }
  }
  // Kept as double so that the division by 48 does not lose its fraction for each pin. With 1000
  // bits a pin has a share of 20.83, and 10 pins give 208 after the truncation per bank; whole
  // numbers per pin would give 200.
  double ff = static_cast<double>(bv(values, CUT_SEU_BIT_STD_FF, CUT_SEU_BLK_GPIO_BANK));
  double io = static_cast<double>(bv(values, CUT_SEU_BIT_IOCSR, CUT_SEU_BLK_GPIO_BANK));
  if (in_s2(family)) {
    ff /= 48.0;
    io /= 48.0;
  }
  int64_t used_pins = 0;
  int64_t available_pins = 0;
  for (int bank = 0; bank < num_banks; ++bank) {
    // Transceiver banks are passed over here; the bits for their channels come from
    // hard_block_count.
    if (CUT_ATOM_IO::is_transceiver_bank(bank)) continue;
    const int64_t u = used[static_cast<size_t>(bank)];
    const int64_t a = available[static_cast<size_t>(bank)];
    if (u > 0) {
      add_used(values, CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_HARD_IP_FF, truncated(static_cast<double>(u) * ff));
      add_used(values, CUT_SEU_BIT_IOCSR, CUT_SEU_CAT_IO_CONFIG, truncated(static_cast<double>(u) * io));
    }
    // The raw count follows the available pads even in banks the design leaves empty, while the
    // used bits above need at least one used pad.
    values->increment_bit_count_raw(CUT_SEU_BIT_IOCSR, CUT_SEU_CAT_IO_CONFIG,
                                    truncated(static_cast<double>(a) * io));
    values->increment_bit_count_raw(CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_HARD_IP_FF,
                                    truncated(static_cast<double>(a) * ff));
    used_pins += u;
    available_pins += a;
  }
  cut_debug_line("used GPIO pins %d", used_pins);
  cut_debug_line("available GPIO pins %d", available_pins);
}

// Reads just the resource counter, so it does not depend on the atom walk and can run before it.
void CUT_RPT_SEU_PANEL::hard_block_count(const CUT_ATOM_COUNTER& counter, CUT_SEU_VALUES* v,
                                         DEV_FAMILY_ENUM compile_family) {
  const int64_t tx =
      int64_t{counter.get_count_of(DEV_ELEMENT_TX_PMA)} + counter.get_count_of(DEV_ELEMENT_HSSI_TX_CHANNEL);
  const int64_t rx =
      int64_t{counter.get_count_of(DEV_ELEMENT_RX_PMA)} + counter.get_count_of(DEV_ELEMENT_HSSI_RX_CHANNEL);
  cut_debug_line("used tx (tranceiver) channels %d", tx);
  cut_debug_line("used rx (tranceiver) channels %d", rx);
  // A channel has a receive and a transmit side, so the larger number is taken in place of the
  // sum: 4 transmitters and 6 receivers count as 6 channels.
  const int64_t x = std::max(rx, tx);
  cut_debug_line("used transceivers channels %d", x);
  double io = static_cast<double>(bv(v, CUT_SEU_BIT_IOCSR, CUT_SEU_BLK_XCVR_CHANNEL));
  double ff = static_cast<double>(bv(v, CUT_SEU_BIT_STD_FF, CUT_SEU_BLK_XCVR_CHANNEL));
  // For these families the table value covers six channels, so one channel bears a sixth. The
  // values are doubles, and truncation waits until the share has been multiplied by the channel
  // count.
  if (in_s2(compile_family)) {
    io /= 6.0;
    ff /= 6.0;
  }
  add_used(v, CUT_SEU_BIT_IOCSR, CUT_SEU_CAT_IO_CONFIG, truncated(static_cast<double>(x) * io));
  add_used(v, CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_HARD_IP_FF, truncated(static_cast<double>(x) * ff));

  const int64_t aux = counter.get_count_of(DEV_ELEMENT_HSSI_AUX);
  cut_debug_line("used HSSI AUX %d", aux);
  add_used(v, CUT_SEU_BIT_IOCSR, CUT_SEU_CAT_IO_CONFIG, aux * bv(v, CUT_SEU_BIT_IOCSR, CUT_SEU_BLK_HSSI_AUX));
  add_used(v, CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_HARD_IP_FF,
           aux * bv(v, CUT_SEU_BIT_STD_FF, CUT_SEU_BLK_HSSI_AUX));
  // RAM in these blocks is added to the utilized count but not to the mitigated one, so it is
  // absent from the w/ECC column. The PCIe blocks below are handled alike.
  v->increment_bit_count_utilization(CUT_SEU_BIT_HARD_IP_RAM, CUT_SEU_CAT_HARD_IP,
                                     aux * bv(v, CUT_SEU_BIT_HARD_IP_RAM, CUT_SEU_BLK_HSSI_AUX));

  // The four element kinds are summed because they share one column of the bit table.
  const int64_t pcie =
      int64_t{counter.get_count_of(DEV_ELEMENT_PCIE_HIP_D)} + counter.get_count_of(DEV_ELEMENT_PCIE_HIP_C) +
      counter.get_count_of(DEV_ELEMENT_PCIE_HIP_B) + counter.get_count_of(DEV_ELEMENT_PCIE_HIP);
  cut_debug_line("used PCIe HIPs %d", pcie);
  add_used(v, CUT_SEU_BIT_IOCSR, CUT_SEU_CAT_IO_CONFIG,
           pcie * bv(v, CUT_SEU_BIT_IOCSR, CUT_SEU_BLK_PCIE_HIP));
  add_used(v, CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_HARD_IP_FF,
           pcie * bv(v, CUT_SEU_BIT_STD_FF, CUT_SEU_BLK_PCIE_HIP));
  v->increment_bit_count_utilization(CUT_SEU_BIT_HARD_IP_RAM, CUT_SEU_CAT_HARD_IP,
                                     pcie * bv(v, CUT_SEU_BIT_HARD_IP_RAM, CUT_SEU_BLK_PCIE_HIP));

  const int64_t hmc = counter.get_count_of(DEV_ELEMENT_HMC);
  cut_debug_line("used HMC %d", hmc);
  add_used(v, CUT_SEU_BIT_IOCSR, CUT_SEU_CAT_IO_CONFIG, hmc * bv(v, CUT_SEU_BIT_IOCSR, CUT_SEU_BLK_HMC));
  add_used(v, CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_HARD_IP_FF, hmc * bv(v, CUT_SEU_BIT_STD_FF, CUT_SEU_BLK_HMC));
}

namespace {

// The configuration and flip-flop bits of the DSP blocks (or MAC elements) the walk counted.
void add_dsp_contribution(CUT_SEU_VALUES* v, DEV_FAMILY_ENUM device_family) {
  const double c = static_cast<double>(bv(v, CUT_SEU_BIT_CRAM, CUT_SEU_BLK_DSP));
  const double f = static_cast<double>(bv(v, CUT_SEU_BIT_STD_FF, CUT_SEU_BLK_DSP));
  // The divisor matches the unit of the tally: 1 where dsp_count counts blocks, 4 or 2 where it
  // counts MAC elements. Six elements with k = 4 and 1000 bits per block give 6 * 250 = 1500 bits.
  // As k is a double, the divisions below keep their fractions.
  const double k = in_s1(device_family) ? 1.0 : CUT_MAC_UTIL::mac_block_uses_18_bit_elements() ? 4.0 : 2.0;
  const double g = static_cast<double>(s_counters.dsp_count);
  add_used(v, CUT_SEU_BIT_CRAM, CUT_SEU_CAT_LOGIC, truncated(g * (c / k)));
  add_used(v, CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_DSP_RAM_FF, truncated(g * (f / k)));
  v->increment_transistor_count_utilization(CUT_TRANSISTOR_PMOS, CUT_TC_DSP, truncated(93284 / k * g), 0);
  v->increment_transistor_count_utilization(CUT_TRANSISTOR_NMOS, CUT_TC_DSP, truncated(93982 / k * g), 0);
}

// Unlike the transceiver and PCIe blocks, the RAM here goes to the mitigated count as well, so it
// stays in the w/ECC column.
void add_io_aux_contribution(const CUT_ATOM_COUNTER& counter, CUT_SEU_VALUES* v) {
  const int64_t n = counter.get_count_of(DEV_ELEMENT_IO_AUX);
  cut_debug_line("used io aux's %d", n);
  add_used(v, CUT_SEU_BIT_IOCSR, CUT_SEU_CAT_IO_CONFIG, n * bv(v, CUT_SEU_BIT_IOCSR, CUT_SEU_BLK_IO_AUX));
  add_used(v, CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_HARD_IP_FF, n * bv(v, CUT_SEU_BIT_STD_FF, CUT_SEU_BLK_IO_AUX));
  add_used(v, CUT_SEU_BIT_HARD_IP_RAM, CUT_SEU_CAT_HARD_IP,
           n * bv(v, CUT_SEU_BIT_HARD_IP_RAM, CUT_SEU_BLK_IO_AUX));
}

// Every atom of the netlist (blackbox contents too) through the first counter that takes it; pins
// into the pad map.
void walk_atoms(CDB_ATOM_NETLIST* netlist, CUT_SEU_VALUES* v, std::map<int64_t, int>* alm_map,
                std::map<unsigned, CDB_ATOM_NODE*>* pad_map, std::vector<unsigned>* counted_locations,
                DEV_FAMILY_ENUM device_family, DEV_DEVICE* device) {
  // A single context for the whole walk holds the set of counted RAM locations, which starts
  // empty; counted_locations therefore has to be empty too.
  WALK_CONTEXT ctx;
  ctx.device = device;
  int64_t lutrams = 0;
  int64_t embs = 0;
  const DEV_PAD_INFO* pads = device != nullptr ? device->get_pad_info() : nullptr;
  for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
    // Each counter returns true for an atom it has taken, and the walk then skips the rest, so no
    // atom is counted as two kinds of block. New counters have to keep to that rule.
    if (count_lut(atom, v, alm_map, ctx)) continue;
    if (CUT_RPT_SEU_PANEL::dsp_count(atom, v, device_family)) continue;
    if (CUT_RPT_SEU_PANEL::lutram_count(atom, v, device)) {
      ++lutrams;
      continue;
    }
    if (count_emb(atom, v, counted_locations, &ctx.counted, device)) {
      ++embs;
      continue;
    }
    // Only a placed pin sits on a pad.
    if (atom->is_pin() && pads != nullptr && atom->get_location_element() != DEV_ELEMENT_INVALID)
      pad_map->try_emplace(pads->get_pad_id_by_global_id(atom->get_location_index()), atom);
  }
  cut_debug_line("used lutram %d", lutrams);
  cut_debug_line("used embs %d", embs);
  cut_debug_line("used DSP %d", s_counters.dsp_count);
  // Has to follow the loop, since it multiplies the final DSP tally; calling it per atom would add
  // the earlier blocks again and again.
  add_dsp_contribution(v, device_family);
  for (int k = 0; k <= 7; ++k) {
    const std::string format = "used " + std::to_string(k) + " luts %d";
    cut_debug_line(format.c_str(), s_counters.luts_by_inputs[k]);
  }
  cut_debug_line("used route through and 1 luts %d", s_counters.user_wire_luts);
  cut_debug_line("used route through luts %d", s_counters.wire_luts);
}

}  // namespace

// ---- the tables ----

namespace {

// The label is a plain pointer and not a copy, so it has to outlive the row; the callers use
// string literals.
struct ROW_SPEC {
  const char* label;
  CUT_SEU_CATAGORIES category;
};

// One FIT value per numeric column: raw, utilized, w/ECC and the two derated forms of w/ECC.
std::array<double, 5> fit_columns(const CUT_SEU_VALUES& v, CUT_SEU_CATAGORIES c) {
  // The last two columns are the mitigated rate times 0.5 and 0.25, so a change to the mitigated
  // count shows up in three columns.
  const double ecc = v.get_fit_rate_mitigation(c);
  return {v.get_fit_rate_raw(c), v.get_fit_rate_utilization(c), ecc, ecc * 0.5, ecc * 0.25};
}

// One label and five values make up the six columns with which the table is created.
std::vector<std::string> value_row(const std::string& label, const std::array<double, 5>& values) {
  std::vector<std::string> row{label};
  for (double value : values) row.push_back(cut_seu_format_fit_value(value));
  return row;
}

// A group: its header row with the sums of the rounded values of all its categories, then the rows
// of the categories shown. The header sums go into the running totals.
void add_group(RDB_TABLE_OBJECT* table, const CUT_SEU_VALUES& v, const char* header,
               const std::vector<CUT_SEU_CATAGORIES>& summed, const std::vector<ROW_SPEC>& shown,
               std::array<double, 5>& totals) {
  std::array<double, 5> sums{};
  for (CUT_SEU_CATAGORIES c : summed) {
    const std::array<double, 5> values = fit_columns(v, c);
    // Each value is rounded before it is added, so the header is a sum of whole numbers. Three
    // categories at 0.4 give a header of 0, not 1, while their rows show "<1". Categories that are
    // summed but not shown still count.
    for (size_t i = 0; i < values.size(); ++i) sums[i] += static_cast<double>(std::llround(values[i]));
  }
  // The totals grow by the rounded sums, so the TOTAL row equals the sum of the group headers.
  for (size_t i = 0; i < sums.size(); ++i) totals[i] += sums[i];
  table->add_row(rdb_create_row(value_row(header, sums)));
  for (const ROW_SPEC& row : shown)
    table->add_row(rdb_create_row(value_row(row.label, fit_columns(v, row.category))));
}

}  // namespace

// Turns the finished counts into rates and rows. The rate calculations add to the record, so a
// second call with the same record would show doubled values; the record is meant to be used up
// here.
RDB_TABLE_OBJECT* CUT_RPT_SEU_PANEL::create_seu_table(CUT_SEU_VALUES* values) {
  RDB_TABLE_OBJECT* table = rdb_create_table("Projected SEU FIT by Component Usage", 6);
  table->set_header({"Component", "Raw", "Utilized", "w/ECC", "AVF 0.5", "AVF 0.25"});
  values->calculate_fit_rates_raw();
  values->calculate_fit_rates_utilization();
  values->calculate_fit_rates_mitigation();
  cut_debug_line("%d utilized eram bits",
                 values->get_bit_count_utilization(CUT_SEU_BIT_ERAM, CUT_SEU_CAT_EMBEDDED_RAM));
  cut_debug_line("%d mitigated eram bits",
                 values->get_bit_count_mitigation(CUT_SEU_BIT_ERAM, CUT_SEU_CAT_EMBEDDED_RAM));

  const CUT_SEU_FAMILIES family = values->get_family();
  // Carried through the three add_group calls and printed at the end, so a new group has to pass
  // it on to be part of the TOTAL row.
  std::array<double, 5> totals{};
  add_group(table, *values, "Configuration (CRAM)",
            {CUT_SEU_CAT_LOGIC, CUT_SEU_CAT_ROUTING, CUT_SEU_CAT_IO_CONFIG},
            {{"   --Logic", CUT_SEU_CAT_LOGIC},
             {"   --Routing", CUT_SEU_CAT_ROUTING},
             {"   --I/O config", CUT_SEU_CAT_IO_CONFIG}},
            totals);

  // Rows are hidden for families to which they do not apply, but add_group still receives the full
  // list of categories, so a rate in a hidden row remains part of the RAM header.
  std::vector<ROW_SPEC> ram_rows;
  if (family != CUT_SEU_FAMILY_0 && family != CUT_SEU_FAMILY_6 && family != CUT_SEU_FAMILY_7)
    ram_rows.push_back({"   --HARD-IP (E.G. PCIe)", CUT_SEU_CAT_HARD_IP});
  ram_rows.push_back({"   --Embedded RAM", CUT_SEU_CAT_EMBEDDED_RAM});
  if (family != CUT_SEU_FAMILY_6 && family != CUT_SEU_FAMILY_7)
    ram_rows.push_back({"   --MLAB (LUTRAM)", CUT_SEU_CAT_MLAB});
  if (values->get_fit_rate_raw(CUT_SEU_CAT_HPS_SRAM) != 0.0)
    ram_rows.push_back({"   --HPS SRAM", CUT_SEU_CAT_HPS_SRAM});
  add_group(table, *values, "RAM",
            {CUT_SEU_CAT_HARD_IP, CUT_SEU_CAT_EMBEDDED_RAM, CUT_SEU_CAT_MLAB, CUT_SEU_CAT_HPS_SRAM}, ram_rows,
            totals);

  // The label follows the size of one embedded RAM block in the family's table: 10240 bits give
  // M10K, 20480 give M20K, and any other size is labelled M9K.
  const int eram_bits = CUT_BIT_VALUE_PER_BLOCK::get_bit_value(family, CUT_SEU_BLK_EMB, CUT_SEU_BIT_ERAM);
  const char* dsp_ram_label = eram_bits == 10240   ? "   --DSP/M10K FF"
                              : eram_bits == 20480 ? "   --DSP/M20K FF"
                                                   : "   --DSP/M9K FF";
  std::vector<ROW_SPEC> register_rows = {{"   --Hard-IP FF", CUT_SEU_CAT_HARD_IP_FF},
                                         {dsp_ram_label, CUT_SEU_CAT_DSP_RAM_FF},
                                         {"   --Design FF", CUT_SEU_CAT_DESIGN_FF}};
  if (values->get_fit_rate_raw(CUT_SEU_CAT_HPS_FF) != 0.0)
    register_rows.push_back({"   --HPS FF", CUT_SEU_CAT_HPS_FF});
  add_group(table, *values, "Registers",
            {CUT_SEU_CAT_HARD_IP_FF, CUT_SEU_CAT_DSP_RAM_FF, CUT_SEU_CAT_DESIGN_FF, CUT_SEU_CAT_HPS_FF},
            register_rows, totals);

  table->add_row(rdb_create_row({" ", " ", "", "", "", ""}));
  table->add_row(rdb_create_row(value_row("TOTAL", totals)));

  // This part writes debug lines and leaves the table as it is. The categories are printed first,
  // because calculate_transistor_totals fills the two total slots that the last two lines print.
  if (cfg_is_on("cut_seu_relstats").value() && family == CUT_SEU_FAMILY_4) {
    const std::pair<CUT_TRANSISTOR_CATEGORIES, const char*> categories[] = {{CUT_TC_LAB, "LAB"},
                                                                            {CUT_TC_MLAB, "MLAB"},
                                                                            {CUT_TC_M20K_ERAM, "M20K_ERAM"},
                                                                            {CUT_TC_M20K_LOGIC, "M20K_LOGIC"},
                                                                            {CUT_TC_DSP, "DSP"},
                                                                            {CUT_TC_LIM, "LIM"},
                                                                            {CUT_TC_LEIM, "LEIM"},
                                                                            {CUT_TC_DIM, "DIM"},
                                                                            {CUT_TC_GPIO, "GPIO"}};
    for (const auto& [category, label] : categories) values->print_transistor_stats(category, label);
    values->calculate_transistor_totals();
    values->print_transistor_stats(CUT_TC_ROUTING_TOTAL, "ROUTING TOTAL");
    values->print_transistor_stats(CUT_TC_TOTAL, "TOTAL");
  }
  if (family == CUT_SEU_FAMILY_5)
    table->set_footer("Note: Current SEU report excludes HSSI and PCIe for Velmora 10");
  // Sums the configuration bits of the same three categories that make up the CRAM group, for the
  // debug output alone.
  int64_t raw_cram = 0;
  int64_t used_cram = 0;
  for (CUT_SEU_CATAGORIES c : {CUT_SEU_CAT_LOGIC, CUT_SEU_CAT_ROUTING, CUT_SEU_CAT_IO_CONFIG}) {
    raw_cram += values->get_bit_count_raw(CUT_SEU_BIT_CRAM, c);
    used_cram += values->get_bit_count_utilization(CUT_SEU_BIT_CRAM, c);
  }
  cut_debug_line("%d raw cram bits", raw_cram);
  cut_debug_line("%d utilized cram bits", used_cram);
  return table;
}

namespace {

// The project's SEU settings: the global assignments of the design name space's SEU section.
struct SEU_SETTINGS {
  // These defaults stand when the project says nothing: no report, and a multiplier that leaves
  // the neutron rates unchanged.
  bool enabled = false;
  double neutron_flux = 1.0;
};

// Falls back step by step: without a facade, a name space or an SEU section the defaults are
// returned, and each assignment is looked up on its own.
SEU_SETTINGS read_settings(const CMP_FACADE* facade) {
  SEU_SETTINGS settings;
  const HDB_NAMESPACE* ns = facade != nullptr ? facade->get_hdb() : nullptr;
  const HDB_SECTION* section = ns != nullptr ? ns->find_section(ACF_SECTION_SEU, "") : nullptr;
  if (section == nullptr) return settings;
  if (const HDB_ASSIGNMENT* a = section->find_assignment(ACF_VAR_SEU_FIT_REPORT)) {
    // Parsed into a local first, so that text which is no valid value leaves the setting at its
    // default. The flux multiplier below is read in the same way.
    bool value = false;
    if (platform::acf_parse_bool(a->get_value(), &value)) settings.enabled = value;
  }
  if (const HDB_ASSIGNMENT* a = section->find_assignment(ACF_VAR_NEUTRON_FLUX_MULTIPLIER)) {
    double value = 1.0;
    if (platform::acf_parse_double(a->get_value(), &value)) settings.neutron_flux = value;
  }
  return settings;
}

}  // namespace

// Returns null, meaning no panel, when the report is off, the design or device is absent, or the
// device family is not covered. These tests come before the reset, so a refused call leaves the
// counters of an earlier panel as they were.
RDB_OBJECT* CUT_RPT_SEU_PANEL::create_panel(CMP_FACADE* facade, bool enabled) {
  if (!enabled || facade == nullptr) return nullptr;
  const SEU_SETTINGS settings = read_settings(facade);
  if (!settings.enabled) return nullptr;
  CUT_ATOM_COUNTER counter;
  // The design's database entries are its chip entry; without one there is nothing to count.
  CDB_CHIP_DB_ENTRY* chip_entry = facade->get_chip_entry();
  if (chip_entry == nullptr) return nullptr;
  CDB_ATOM_NETLIST* netlist = chip_entry->get_atom_netlist();
  // Two families are in play. The compile family drives the ALE, transceiver and GPIO counts,
  // while the device family picks the bit and rate tables and the DSP unit.
  const DEV_FAMILY_ENUM compile_family = facade->get_family();
  DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  if (device == nullptr || netlist == nullptr) return nullptr;
  const DEV_FAMILY_ENUM device_family = device->get_basic_info()->get_family_enum();
  if (!is_tested_family(device_family)) return nullptr;

  // The counters are shared by the whole file, so without this a second panel in the same process
  // would start with the DSP and LUT tallies of the first.
  reset_counters();
  auto values = std::make_unique<CUT_SEU_VALUES>();
  values->initialize_transistor_values();
  // Has to precede every counter below, since block counts are multiplied by the family's table
  // values as they arrive. The flux may be set at any point before the rates are calculated.
  values->set_tech_type(device_family);
  values->set_neutron_flux(settings.neutron_flux);

  counter.count_used_resources(netlist);
  hard_block_count(counter, values.get(), compile_family);
  ff_count(netlist, compile_family, facade, values.get());
  alms_lab_count(netlist, compile_family, facade, values.get());

  // These three live here because they connect calls: the ALE map and the location list carry
  // state through the walk, and the pad map takes the pins from the walk to gpio_count.
  std::map<int64_t, int> alm_map;
  std::map<unsigned, CDB_ATOM_NODE*> pad_map;
  std::vector<unsigned> counted_locations;
  walk_atoms(netlist, values.get(), &alm_map, &pad_map, &counted_locations, device_family, device);

  hps_count(netlist, values.get());
  // A device without routing data has no routing for the design to use.
  if (device->get_pvkn_die_info() != nullptr) routing_mux_count(device, chip_entry, values.get());
  add_io_aux_contribution(counter, values.get());
  gpio_count(device, values.get(), &pad_map, compile_family);
  // Adds what the device offers as opposed to what the design uses. It has to come before the
  // table is made, as the raw column is calculated from it.
  get_raw_count(device, values.get(), netlist, compile_family, facade);
  // The rows hold formatted text, so the table does not need the value record, which is freed on
  // return.
  return create_seu_table(values.get());
}

// Lists the assumptions behind the estimate. It uses the same settings and family test as
// create_panel but counts nothing, and it does not ask for a netlist, so it can appear where the
// main table does not.
RDB_OBJECT* CUT_RPT_SEU_PANEL::create_panel_seu_input(CMP_FACADE* facade, bool enabled) {
  if (!enabled || facade == nullptr) return nullptr;
  const SEU_SETTINGS settings = read_settings(facade);
  if (!settings.enabled) return nullptr;
  const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
  if (device == nullptr || !is_tested_family(device->get_basic_info()->get_family_enum())) return nullptr;
  const CDB_CHIP_DB_ENTRY* chip = facade->get_chip_entry();
  if (chip == nullptr) return nullptr;
  RDB_TABLE_OBJECT* table = rdb_create_table("SEU FIT Parameters", 2);
  table->set_header({"Parameter", "value"});
  // A chip entry loaded from a snapshot may not name its device: the device is the current one.
  std::string device_name = chip->get_device_name();
  // The fallback uses the current device, which has been checked for null above.
  if (device_name.empty()) device_name = device->get_basic_info()->get_device_name();
  table->add_row(rdb_create_row({"Device", device_name}));
  // Altitude and the two flux figures are fixed text, printed as 0.00, 13.00 and 0.001. Of the
  // numbers in this table, just the flux multiplier follows the project's settings, and it is the
  // same value that scales the neutron rates.
  table->add_row(rdb_create_row({"Altitude", fmt::sprintf("%.*f", 2, 0.0)}));
  table->add_row(rdb_create_row({"Neutron Flux", "JESD - 89A assuming sea - level(> 10 MeV) " +
                                                     fmt::sprintf("%.*f", 2, 13.0) + " n / hr / cm2"}));
  table->add_row(rdb_create_row({"Neutron Flux Multiplier", fmt::sprintf("%.*f", 3, settings.neutron_flux)}));
  table->add_row(rdb_create_row({"Alpha Flux", fmt::sprintf("%.*f", 3, 0.001) + " CPH/cm^2"}));
  return table;
}
