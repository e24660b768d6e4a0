// The SEU constant tables against their row source, hand-picked entries and conversions, and the
// value record's counting and FIT arithmetic against hand-computed results.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "cut_rpt_seu_panel.h"
#include "platform/base/cfg_switches.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_sink.h"

namespace {

CUT_SEU_VALUES zero_record(DEV_FAMILY_ENUM family, double flux = 1.0) {
  CUT_SEU_VALUES v{};
  v.set_tech_type(family);
  v.set_neutron_flux(flux);
  return v;
}

struct SWITCH_ON {
  explicit SWITCH_ON(const char* name) : m_name(name) { platform::cfg_set_override(name, "on"); }
  ~SWITCH_ON() { platform::cfg_clear_override(m_name); }
  std::string m_name;
};

}  // namespace

// Every row of the table source lands at its indices, and every entry without a row is 0.
TEST(SEU_TABLES, ArraysHoldExactlyTheRowsOfTheirSource) {
  bool listed[CUT_SEU_NUM_FAMILIES][CUT_SEU_NUM_BIT_TYPES][CUT_SEU_NUM_BLOCK_TYPES] = {};
  int rows = 0;
#define CUT_SEU_BIT_VALUE_ROW(bit, block, ...)                                                          \
  {                                                                                                     \
    const int expected[] = {__VA_ARGS__};                                                               \
    for (int f = 0; f < CUT_SEU_NUM_FAMILIES; ++f) {                                                    \
      EXPECT_EQ(CUT_BIT_VALUE_PER_BLOCK::table_bit_values[f][CUT_SEU_BIT_##bit][CUT_SEU_BLK_##block],   \
                expected[f])                                                                            \
          << #bit " " #block " family " << f;                                                           \
      EXPECT_FALSE(listed[f][CUT_SEU_BIT_##bit][CUT_SEU_BLK_##block]) << "row twice: " #bit " " #block; \
      listed[f][CUT_SEU_BIT_##bit][CUT_SEU_BLK_##block] = true;                                         \
    }                                                                                                   \
    ++rows;                                                                                             \
  }
#include "atomkit/report/cut_rpt_seu_tables.def"
#undef CUT_SEU_BIT_VALUE_ROW
  EXPECT_EQ(rows, 38);
  for (int f = 0; f < CUT_SEU_NUM_FAMILIES; ++f)
    for (int b = 0; b < CUT_SEU_NUM_BIT_TYPES; ++b)
      for (int k = 0; k < CUT_SEU_NUM_BLOCK_TYPES; ++k)
        if (!listed[f][b][k]) {
          EXPECT_EQ(CUT_BIT_VALUE_PER_BLOCK::table_bit_values[f][b][k], 0) << f << b << k;
        }

  bool route_listed[CUT_SEU_NUM_ROUTING_ELEMENTS] = {};
#define CUT_SEU_ROUTING_ROW(element, f0, f1, f2, f3, f4, f5, f6, f7, pmos, nmos)          \
  {                                                                                       \
    const int bits[] = {f0, f1, f2, f3, f4, f5, f6, f7};                                  \
    for (int f = 0; f < CUT_SEU_NUM_FAMILIES; ++f) {                                      \
      const auto& t = CUT_BIT_VALUE_PER_BLOCK::routing_table_bits;                        \
      EXPECT_EQ(t[CUT_COUNT_BITS][f][CUT_SEU_ROUTE_##element], bits[f]) << #element << f; \
      EXPECT_EQ(t[CUT_COUNT_PMOS][f][CUT_SEU_ROUTE_##element], pmos) << #element << f;    \
      EXPECT_EQ(t[CUT_COUNT_NMOS][f][CUT_SEU_ROUTE_##element], nmos) << #element << f;    \
    }                                                                                     \
    route_listed[CUT_SEU_ROUTE_##element] = true;                                         \
  }
#include "atomkit/report/cut_rpt_seu_tables.def"
#undef CUT_SEU_ROUTING_ROW
  for (bool seen : route_listed) EXPECT_TRUE(seen);  // the routing table is dense

  bool tc_listed[CUT_NUM_TRANSISTOR_CATEGORIES] = {};
#define CUT_SEU_TRANSISTOR_ROW(category, pmos, nmos)                                                   \
  EXPECT_EQ(CUT_BIT_VALUE_PER_BLOCK::transistor_counts[CUT_TRANSISTOR_PMOS][CUT_TC_##category], pmos); \
  EXPECT_EQ(CUT_BIT_VALUE_PER_BLOCK::transistor_counts[CUT_TRANSISTOR_NMOS][CUT_TC_##category], nmos); \
  tc_listed[CUT_TC_##category] = true;
#include "atomkit/report/cut_rpt_seu_tables.def"
#undef CUT_SEU_TRANSISTOR_ROW
  for (int c = 0; c < CUT_NUM_TRANSISTOR_CATEGORIES; ++c)
    if (!tc_listed[c]) {
      EXPECT_EQ(CUT_BIT_VALUE_PER_BLOCK::transistor_counts[0][c], 0) << c;
      EXPECT_EQ(CUT_BIT_VALUE_PER_BLOCK::transistor_counts[1][c], 0) << c;
    }

  enum { NEUTRON, ALPHA };
  int fit_rows = 0;
#define CUT_SEU_FIT_RATE_ROW(tech, kind, ...)                                                        \
  {                                                                                                  \
    const int expected[] = {__VA_ARGS__};                                                            \
    const auto& t = kind == NEUTRON ? CUT_FIT_RATE_TABLE::fit_rate_neutron_table                     \
                                    : CUT_FIT_RATE_TABLE::fit_rate_alpha_table;                      \
    for (int b = 0; b < CUT_SEU_NUM_BIT_TYPES; ++b) EXPECT_EQ(t[tech][b], expected[b]) << tech << b; \
    ++fit_rows;                                                                                      \
  }
#include "atomkit/report/cut_rpt_seu_tables.def"
#undef CUT_SEU_FIT_RATE_ROW
  EXPECT_EQ(fit_rows, 2 * CUT_SEU_NUM_TECH_OPTIONS);

#define CUT_SEU_TECHNOLOGY_ROW(family, tech) \
  EXPECT_EQ(CUT_FAMILY_TO_TECHNOLOGY::table_of_technology_table[family], tech);
#include "atomkit/report/cut_rpt_seu_tables.def"
#undef CUT_SEU_TECHNOLOGY_ROW
}

// Entries read off the printed tables by hand: they catch a row typed into the wrong place.
TEST(SEU_TABLES, HandPickedEntries) {
  struct BIT_CASE {
    CUT_SEU_FAMILIES family;
    CUT_SEU_BLOCK_TYPES block;
    CUT_SEU_BIT_TYPE bit;
    int expected;
  };
  const BIT_CASE bits[] = {
      {CUT_SEU_FAMILY_0, CUT_SEU_BLK_EMB, CUT_SEU_BIT_ERAM, 9216},
      {CUT_SEU_FAMILY_1, CUT_SEU_BLK_EMB, CUT_SEU_BIT_ERAM, 10240},
      {CUT_SEU_FAMILY_3, CUT_SEU_BLK_EMB, CUT_SEU_BIT_ERAM, 20480},
      {CUT_SEU_FAMILY_0, CUT_SEU_BLK_MEGA_RAM, CUT_SEU_BIT_ERAM, 147456},
      {CUT_SEU_FAMILY_1, CUT_SEU_BLK_MEGA_RAM, CUT_SEU_BIT_ERAM, 0},
      {CUT_SEU_FAMILY_7, CUT_SEU_BLK_DSP_ROUTING, CUT_SEU_BIT_CRAM, 2230},
      {CUT_SEU_FAMILY_6, CUT_SEU_BLK_DSP_ROUTING, CUT_SEU_BIT_CRAM, 1306},
      {CUT_SEU_FAMILY_5, CUT_SEU_BLK_HPS, CUT_SEU_BIT_STD_FF, 962640},
      {CUT_SEU_FAMILY_3, CUT_SEU_BLK_HPS, CUT_SEU_BIT_HARD_IP_RAM, 0},
      {CUT_SEU_FAMILY_4, CUT_SEU_BLK_HPS, CUT_SEU_BIT_HARD_IP_RAM, 8413152},
      {CUT_SEU_FAMILY_5, CUT_SEU_BLK_IO_AUX, CUT_SEU_BIT_HARD_IP_RAM, 928464},
      {CUT_SEU_FAMILY_7, CUT_SEU_BLK_PCIE_HIP, CUT_SEU_BIT_IOCSR, 600},
      {CUT_SEU_FAMILY_6, CUT_SEU_BLK_LUT_MASKS, CUT_SEU_BIT_LUTRAM, 0},
      {CUT_SEU_FAMILY_5, CUT_SEU_BLK_LUT_MASKS, CUT_SEU_BIT_LUTRAM, 640},
      {CUT_SEU_FAMILY_5, CUT_SEU_BLK_LAB, CUT_SEU_BIT_USER_FF, 421},
      {CUT_SEU_FAMILY_4, CUT_SEU_BLK_GPIO_BANK, CUT_SEU_BIT_STD_FF, 8007},
      {CUT_SEU_FAMILY_0, CUT_SEU_BLK_MEGA_RAM_ROUTING, CUT_SEU_BIT_CRAM, 1836},
  };
  for (const BIT_CASE& c : bits)
    EXPECT_EQ(CUT_BIT_VALUE_PER_BLOCK::get_bit_value(c.family, c.block, c.bit), c.expected)
        << c.family << " " << c.block << " " << c.bit;

  struct ROUTE_CASE {
    CUT_COUNT_TYPE type;
    CUT_SEU_FAMILIES family;
    DEV_ELEMENT_ENUM element;
    int expected;
  };
  const ROUTE_CASE routes[] = {
      {CUT_COUNT_BITS, CUT_SEU_FAMILY_4, DEV_ELEMENT_V27, 22},
      {CUT_COUNT_PMOS, CUT_SEU_FAMILY_0, DEV_ELEMENT_V27, 82},
      {CUT_COUNT_NMOS, CUT_SEU_FAMILY_6, DEV_ELEMENT_V27, 233},
      {CUT_COUNT_BITS, CUT_SEU_FAMILY_0, DEV_ELEMENT_H20, 14},
      {CUT_COUNT_BITS, CUT_SEU_FAMILY_5, DEV_ELEMENT_LEIM_INPUT, 20},
      {CUT_COUNT_NMOS, CUT_SEU_FAMILY_5, DEV_ELEMENT_LEIM, 188},
      {CUT_COUNT_BITS, CUT_SEU_FAMILY_3, DEV_ELEMENT_V14, 17},
      {CUT_COUNT_BITS, CUT_SEU_FAMILY_1, DEV_ELEMENT_LOCAL, 1},
      {CUT_COUNT_BITS, CUT_SEU_FAMILY_4, DEV_ELEMENT_LOCAL, 0},
      {CUT_COUNT_BITS, CUT_SEU_FAMILY_5, DEV_ELEMENT_H10, 8},
      {CUT_COUNT_BITS, CUT_SEU_FAMILY_1, DEV_ELEMENT_H14, 14},
      {CUT_COUNT_PMOS, CUT_SEU_FAMILY_4, DEV_ELEMENT_H32, 78},
      // no column: nothing, whatever the count type
      {CUT_COUNT_BITS, CUT_SEU_FAMILY_0, DEV_ELEMENT_LAB_INPUT_MUX, 0},
      {CUT_COUNT_NMOS, CUT_SEU_FAMILY_0, DEV_ELEMENT_LE_COMB, 0},
  };
  for (const ROUTE_CASE& c : routes)
    EXPECT_EQ(CUT_BIT_VALUE_PER_BLOCK::get_routing_bits(c.type, c.family, c.element), c.expected)
        << c.type << " " << c.family << " " << c.element;
  // The columns no device element reaches still hold their values.
  EXPECT_EQ(CUT_BIT_VALUE_PER_BLOCK::routing_table_bits[CUT_COUNT_NMOS][2][CUT_SEU_ROUTE_10], 158);
  EXPECT_EQ(CUT_BIT_VALUE_PER_BLOCK::routing_table_bits[CUT_COUNT_BITS][0][CUT_SEU_ROUTE_8], 10);

  EXPECT_EQ(CUT_BIT_VALUE_PER_BLOCK::get_transistor_value(CUT_TRANSISTOR_PMOS, CUT_TC_MLAB), 18820);
  EXPECT_EQ(CUT_BIT_VALUE_PER_BLOCK::get_transistor_value(CUT_TRANSISTOR_NMOS, CUT_TC_DSP_LEIM), 18960);
  EXPECT_EQ(CUT_BIT_VALUE_PER_BLOCK::get_transistor_value(CUT_TRANSISTOR_NMOS, CUT_TC_22), 218);
  EXPECT_EQ(CUT_BIT_VALUE_PER_BLOCK::get_transistor_value(CUT_TRANSISTOR_PMOS, CUT_TC_TOTAL), 0);

  EXPECT_EQ(CUT_FIT_RATE_TABLE::get_fit_rate_neutron(CUT_SEU_TECH_2, CUT_SEU_BIT_CRAM), 42);
  EXPECT_EQ(CUT_FIT_RATE_TABLE::get_fit_rate_alpha(CUT_SEU_TECH_2, CUT_SEU_BIT_CRAM), 8);
  EXPECT_EQ(CUT_FIT_RATE_TABLE::get_fit_rate_neutron(CUT_SEU_TECH_4, CUT_SEU_BIT_ERAM), 585);
  EXPECT_EQ(CUT_FIT_RATE_TABLE::get_fit_rate_alpha(CUT_SEU_TECH_5, CUT_SEU_BIT_HARD_IP_RAM), 0);
  EXPECT_EQ(CUT_FIT_RATE_TABLE::get_fit_rate_alpha(CUT_SEU_TECH_3, CUT_SEU_BIT_HARD_IP_RAM), 2);

  const int tech[] = {4, 0, 0, 1, 2, 3, 5, 5};
  for (int f = 0; f < CUT_SEU_NUM_FAMILIES; ++f)
    EXPECT_EQ(CUT_FAMILY_TO_TECHNOLOGY::get_technology(static_cast<CUT_SEU_FAMILIES>(f)), tech[f]) << f;
}

TEST(SEU_TABLES, DeviceElementsMapToRoutingColumnsAndTransistorCategories) {
  struct CASE {
    DEV_ELEMENT_ENUM element;
    int value;  // the device database's number
    CUT_SEU_ROUTING_ELEMENTS column;
    CUT_TRANSISTOR_CATEGORIES category;
  };
  const CASE cases[] = {
      {DEV_ELEMENT_LOCAL, 43, CUT_SEU_ROUTE_LOCAL, CUT_TC_NONE},
      {DEV_ELEMENT_H2, 271, CUT_SEU_ROUTE_H2, CUT_TC_DIM},
      {DEV_ELEMENT_H3, 272, CUT_SEU_ROUTE_H3, CUT_TC_DIM},
      {DEV_ELEMENT_H4, 273, CUT_SEU_ROUTE_H4, CUT_TC_DIM},
      {DEV_ELEMENT_H6, 274, CUT_SEU_ROUTE_H6, CUT_TC_DIM},
      {DEV_ELEMENT_H10, 276, CUT_SEU_ROUTE_H10, CUT_TC_DIM},
      {DEV_ELEMENT_H20, 277, CUT_SEU_ROUTE_H20, CUT_TC_NONE},
      {DEV_ELEMENT_H24, 278, CUT_SEU_ROUTE_H24, CUT_TC_DIM},
      {DEV_ELEMENT_LAB_LINE, 279, CUT_SEU_ROUTE_LAB_LINE, CUT_TC_LIM},
      {DEV_ELEMENT_LEIM, 281, CUT_SEU_ROUTE_LEIM, CUT_TC_LEIM},
      {DEV_ELEMENT_LEIM_INPUT, 917, CUT_SEU_ROUTE_LEIM, CUT_TC_LEIM},
      {DEV_ELEMENT_V2, 292, CUT_SEU_ROUTE_V2, CUT_TC_DIM},
      {DEV_ELEMENT_V3, 293, CUT_SEU_ROUTE_V3, CUT_TC_DIM},
      {DEV_ELEMENT_V4, 294, CUT_SEU_ROUTE_V4, CUT_TC_DIM},
      {DEV_ELEMENT_V12, 298, CUT_SEU_ROUTE_V12, CUT_TC_DIM},
      {DEV_ELEMENT_V14, 299, CUT_SEU_ROUTE_V14, CUT_TC_DIM},
      {DEV_ELEMENT_V16, 300, CUT_SEU_ROUTE_V16, CUT_TC_DIM},
      {DEV_ELEMENT_H14, 1112, CUT_SEU_ROUTE_H14, CUT_TC_DIM},
      {DEV_ELEMENT_H32, 1637, CUT_SEU_ROUTE_H32, CUT_TC_DIM},
      {DEV_ELEMENT_V27, 1638, CUT_SEU_ROUTE_V27, CUT_TC_DIM},
      {DEV_ELEMENT_LAB_INPUT_MUX, 282, CUT_SEU_ROUTE_NONE, CUT_TC_NONE},
      {DEV_ELEMENT_LAB, 226, CUT_SEU_ROUTE_NONE, CUT_TC_NONE},
      {DEV_ELEMENT_INVALID, 0, CUT_SEU_ROUTE_NONE, CUT_TC_NONE},
  };
  for (const CASE& c : cases) {
    EXPECT_EQ(static_cast<int>(c.element), c.value);
    EXPECT_EQ(CUT_BIT_VALUE_PER_BLOCK::convert_dev_to_routing(c.element), c.column) << c.value;
    EXPECT_EQ(CUT_BIT_VALUE_PER_BLOCK::convert_dev_to_transistor_category(c.element), c.category) << c.value;
  }
}

TEST(SEU_TABLES, DeviceFamiliesGiveTheirSeuFamilyAndTechnology) {
  struct CASE {
    DEV_FAMILY_ENUM device;
    CUT_SEU_FAMILIES family;
    CUT_SEU_TECH_OPTIONS tech;
  };
  const CASE cases[] = {
      {DEV_FAMILY_BRELLA, CUT_SEU_FAMILY_0, CUT_SEU_TECH_4},
      {DEV_FAMILY_BRELLA_II, CUT_SEU_FAMILY_0, CUT_SEU_TECH_4},
      {DEV_FAMILY_DURROW_II_C, CUT_SEU_FAMILY_0, CUT_SEU_TECH_4},
      {DEV_FAMILY_VELMORA_V, CUT_SEU_FAMILY_1, CUT_SEU_TECH_0},
      {DEV_FAMILY_VELMORA_II, CUT_SEU_FAMILY_2, CUT_SEU_TECH_0},
      {DEV_FAMILY_VELMORA_III, CUT_SEU_FAMILY_3, CUT_SEU_TECH_1},
      {DEV_FAMILY_KELLAN, CUT_SEU_FAMILY_3, CUT_SEU_TECH_1},
      {DEV_FAMILY_HALVRIN, CUT_SEU_FAMILY_5, CUT_SEU_TECH_3},
      {DEV_FAMILY_PELGAR, CUT_SEU_FAMILY_5, CUT_SEU_TECH_3},
      {DEV_FAMILY_HALVRIN_RK, CUT_SEU_FAMILY_5, CUT_SEU_TECH_3},
      {DEV_FAMILY_SEVRIN, CUT_SEU_FAMILY_7, CUT_SEU_TECH_5},
      {DEV_FAMILY_SEVRIN_GX, CUT_SEU_FAMILY_7, CUT_SEU_TECH_5},
      {DEV_FAMILY_DRAVON, CUT_SEU_FAMILY_4, CUT_SEU_TECH_2},
      {DEV_FAMILY_TAVIK10GX, CUT_SEU_FAMILY_4, CUT_SEU_TECH_2},
      {DEV_FAMILY_DURROW, CUT_SEU_FAMILY_4, CUT_SEU_TECH_2},
      {DEV_FAMILY_INVALID, CUT_SEU_FAMILY_4, CUT_SEU_TECH_2},
  };
  for (const CASE& c : cases) {
    CUT_SEU_VALUES v{};
    v.set_tech_type(c.device);
    EXPECT_EQ(v.get_family(), c.family) << c.device;
    EXPECT_EQ(v.get_tech_type(), c.tech) << c.device;
  }
}

TEST(SEU_VALUES, BlockIncrementsMultiplyByTheFamilysBitsIn64Bits) {
  CUT_SEU_VALUES v = zero_record(DEV_FAMILY_PELGAR);  // SEU family 5
  v.increment_bit_count_utilization(CUT_SEU_BIT_ERAM, CUT_SEU_CAT_EMBEDDED_RAM, 3, CUT_SEU_BLK_EMB);
  EXPECT_EQ(v.get_bit_count_utilization(CUT_SEU_BIT_ERAM, CUT_SEU_CAT_EMBEDDED_RAM), 3 * 20480);
  v.increment_bit_count_utilization(CUT_SEU_BIT_ERAM, CUT_SEU_CAT_EMBEDDED_RAM, 7);
  EXPECT_EQ(v.get_bit_count_utilization(CUT_SEU_BIT_ERAM, CUT_SEU_CAT_EMBEDDED_RAM), 3 * 20480 + 7);
  v.increment_bit_count_mitigation(CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_HPS_FF, 2, CUT_SEU_BLK_HPS);
  EXPECT_EQ(v.get_bit_count_mitigation(CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_HPS_FF), 2 * 962640);
  v.increment_bit_count_mitigation(CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_HPS_FF, -1);
  EXPECT_EQ(v.get_bit_count_mitigation(CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_HPS_FF), 2 * 962640 - 1);
  // 300000 HPS blocks of 8413152 bits: 2.5e12, far past 32 bits.
  v.increment_bit_count_raw(CUT_SEU_BIT_HARD_IP_RAM, CUT_SEU_CAT_HPS_SRAM, 300000, CUT_SEU_BLK_HPS);
  EXPECT_EQ(v.get_bit_count_raw(CUT_SEU_BIT_HARD_IP_RAM, CUT_SEU_CAT_HPS_SRAM), int64_t{300000} * 8413152);
  v.increment_bit_count_raw(CUT_SEU_BIT_HARD_IP_RAM, CUT_SEU_CAT_HPS_SRAM, 5);
  EXPECT_EQ(v.get_bit_count_raw(CUT_SEU_BIT_HARD_IP_RAM, CUT_SEU_CAT_HPS_SRAM),
            int64_t{300000} * 8413152 + 5);
  // Nothing else moved.
  EXPECT_EQ(v.get_bit_count_raw(CUT_SEU_BIT_ERAM, CUT_SEU_CAT_EMBEDDED_RAM), 0);
  EXPECT_EQ(v.get_bit_count_utilization(CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_HPS_FF), 0);
}

TEST(SEU_VALUES, RoutingIncrementsTakeTheColumnOfTheElement) {
  CUT_SEU_VALUES v = zero_record(DEV_FAMILY_DRAVON);                                   // SEU family 4
  v.increment_bit_count_routing_raw(CUT_COUNT_BITS, DEV_ELEMENT_V27, 2);               // 2 x 22
  v.increment_bit_count_routing_raw(CUT_COUNT_PMOS, DEV_ELEMENT_V27, 1);               // + 82
  v.increment_bit_count_routing_raw(CUT_COUNT_BITS, DEV_ELEMENT_LAB_INPUT_MUX, 1000);  // no column
  EXPECT_EQ(v.get_bit_count_raw(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING), 44 + 82);
  v.increment_bit_count_routing_utilization(DEV_ELEMENT_H32, 3);  // 3 x 21
  EXPECT_EQ(v.get_bit_count_utilization(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING), 63);
  // The mitigation form takes the configuration bits whatever count type it is given.
  v.increment_bit_count_routing_mitigation(CUT_COUNT_NMOS, DEV_ELEMENT_LEIM, 1);
  EXPECT_EQ(v.get_bit_count_mitigation(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING), 17);
  // 64-bit products: 10^9 V27 wires.
  v.increment_bit_count_routing_utilization(DEV_ELEMENT_V27, 1000000000);
  EXPECT_EQ(v.get_bit_count_utilization(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING),
            63 + int64_t{22} * 1000000000);
}

TEST(SEU_VALUES, TransistorIncrementsAndTotals) {
  CUT_SEU_VALUES v = zero_record(DEV_FAMILY_DRAVON);
  v.increment_transistor_count_raw(CUT_TRANSISTOR_PMOS, CUT_TC_DSP, 3, 1);   // 3 x 93284
  v.increment_transistor_count_raw(CUT_TRANSISTOR_NMOS, CUT_TC_DSP, 10, 0);  // 10
  v.increment_transistor_count_raw(static_cast<CUT_TRANSISTOR_TYPE>(2), CUT_TC_DSP, 99, 0);
  EXPECT_EQ(v.get_pmos_raw(CUT_TC_DSP), 3 * 93284);
  EXPECT_EQ(v.get_nmos_raw(CUT_TC_DSP), 10);
  v.increment_transistor_count_utilization(CUT_TRANSISTOR_NMOS, CUT_TC_LEIM, 2, 1);  // 2 x 0
  v.increment_transistor_count_utilization(CUT_TRANSISTOR_NMOS, CUT_TC_LEIM, 5, 0);
  v.increment_transistor_count_utilization(CUT_TRANSISTOR_PMOS, CUT_TC_DIM, 4000000, 1);  // 4e6 x 3046
  v.increment_transistor_count_utilization(static_cast<CUT_TRANSISTOR_TYPE>(-1), CUT_TC_DIM, 1, 0);
  EXPECT_EQ(v.get_nmos_util(CUT_TC_LEIM), 5);
  EXPECT_EQ(v.get_pmos_util(CUT_TC_DIM), int64_t{4000000} * 3046);
  EXPECT_EQ(v.get_nmos_util(CUT_TC_DIM), 0);

  // Local interconnect goes to the raw routing total only; LIM/LEIM/DIM to the used routing total
  // and to TOTAL; categories from 19 on are never summed.
  v.pmos_raw[CUT_TC_LAB_LOCAL] = 100;
  v.nmos_raw[CUT_TC_EMB_LOCAL] = 7;
  v.pmos_util[CUT_TC_DSP_LOCAL] = 1000;  // a local category: nowhere
  v.pmos_raw[CUT_TC_GPIO] = 50;
  v.nmos_util[CUT_TC_LIM] = 3;
  v.pmos_util[CUT_TC_17] = 11;
  v.pmos_util[CUT_TC_LAB_LIM] = 100000;
  v.calculate_transistor_totals();
  EXPECT_EQ(v.get_pmos_raw(CUT_TC_ROUTING_TOTAL), 100);
  EXPECT_EQ(v.get_nmos_raw(CUT_TC_ROUTING_TOTAL), 7);
  EXPECT_EQ(v.get_pmos_util(CUT_TC_ROUTING_TOTAL), int64_t{4000000} * 3046);
  EXPECT_EQ(v.get_nmos_util(CUT_TC_ROUTING_TOTAL), 5 + 3);
  EXPECT_EQ(v.get_pmos_raw(CUT_TC_TOTAL), 3 * 93284 + 50);
  EXPECT_EQ(v.get_nmos_raw(CUT_TC_TOTAL), 10);
  EXPECT_EQ(v.get_pmos_util(CUT_TC_TOTAL), int64_t{4000000} * 3046 + 11);
  EXPECT_EQ(v.get_nmos_util(CUT_TC_TOTAL), 5 + 3);

  v.initialize_transistor_values();
  for (int c = 0; c < CUT_NUM_TRANSISTOR_CATEGORIES; ++c) {
    const auto cat = static_cast<CUT_TRANSISTOR_CATEGORIES>(c);
    EXPECT_EQ(v.get_pmos_raw(cat) | v.get_nmos_raw(cat) | v.get_pmos_util(cat) | v.get_nmos_util(cat), 0)
        << c;
  }
}

TEST(SEU_VALUES, ScalingRawRoutingTruncatesTowardZero) {
  CUT_SEU_VALUES v = zero_record(DEV_FAMILY_PELGAR);
  v.increment_bit_count_raw(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING, 1000);
  v.increment_bit_count_raw(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_LOGIC, 1000);
  v.HACK_scale_bit_count_routing_raw(0.86255311761);
  EXPECT_EQ(v.get_bit_count_raw(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING), 862);
  EXPECT_EQ(v.get_bit_count_raw(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_LOGIC), 1000);
  v.bit_count_raw[CUT_SEU_BIT_CRAM][CUT_SEU_CAT_ROUTING] = 10000000000;
  v.HACK_scale_bit_count_routing_raw(0.86255311761);
  EXPECT_EQ(v.get_bit_count_raw(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING), 8625531176);
}

// FIT = count / 2^20 x (flux x neutron + alpha), per category, summed over bit types.
TEST(SEU_VALUES, FitRatesAgainstHandComputedResults) {
  {
    // 2^20 CRAM bits of technology 2 (Dravon), multiplier 1: 42 + 8.
    CUT_SEU_VALUES v = zero_record(DEV_FAMILY_DRAVON, 1.0);
    v.increment_bit_count_utilization(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_LOGIC, 1 << 20);
    v.calculate_fit_rates_utilization();
    EXPECT_DOUBLE_EQ(v.get_fit_rate_utilization(CUT_SEU_CAT_LOGIC), 50.0);
    EXPECT_DOUBLE_EQ(v.get_fit_rate_raw(CUT_SEU_CAT_LOGIC), 0.0);
    EXPECT_DOUBLE_EQ(v.get_fit_rate_mitigation(CUT_SEU_CAT_LOGIC), 0.0);
    // Once more: added to what the record holds.
    v.calculate_fit_rates_utilization();
    EXPECT_DOUBLE_EQ(v.get_fit_rate_utilization(CUT_SEU_CAT_LOGIC), 100.0);
  }
  {
    // Technology 3 (Pelgar), multiplier 2.5, in the embedded-RAM category:
    //   2^19 ERAM bits: 0.5 x (2.5 x 11 + 2) = 14.75
    //   2^18 STD_FF bits: 0.25 x (2.5 x 8 + 1) = 5.25
    //   3 x 2^20 HARD_IP_RAM bits: 3 x (2.5 x 13 + 2) = 103.5
    CUT_SEU_VALUES v = zero_record(DEV_FAMILY_PELGAR, 2.5);
    v.increment_bit_count_raw(CUT_SEU_BIT_ERAM, CUT_SEU_CAT_EMBEDDED_RAM, 1 << 19);
    v.increment_bit_count_raw(CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_EMBEDDED_RAM, 1 << 18);
    v.increment_bit_count_raw(CUT_SEU_BIT_HARD_IP_RAM, CUT_SEU_CAT_EMBEDDED_RAM, 3 << 20);
    v.increment_bit_count_raw(CUT_SEU_BIT_USER_FF, CUT_SEU_CAT_DESIGN_FF, 1 << 20);       // 2.5 x 8 + 1
    v.increment_bit_count_mitigation(CUT_SEU_BIT_IOCSR, CUT_SEU_CAT_IO_CONFIG, 1 << 21);  // 2 x (2.5 x 8 + 1)
    v.calculate_fit_rates_raw();
    v.calculate_fit_rates_mitigation();
    EXPECT_DOUBLE_EQ(v.get_fit_rate_raw(CUT_SEU_CAT_EMBEDDED_RAM), 14.75 + 5.25 + 103.5);
    EXPECT_DOUBLE_EQ(v.get_fit_rate_raw(CUT_SEU_CAT_DESIGN_FF), 21.0);
    EXPECT_DOUBLE_EQ(v.get_fit_rate_mitigation(CUT_SEU_CAT_IO_CONFIG), 42.0);
    EXPECT_DOUBLE_EQ(v.get_fit_rate_raw(CUT_SEU_CAT_IO_CONFIG), 0.0);
  }
  {
    // A multiplier of 0 leaves the alpha term: technology 5 (Sevrin) CRAM alpha is 33.
    CUT_SEU_VALUES v = zero_record(DEV_FAMILY_SEVRIN, 0.0);
    v.increment_bit_count_utilization(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING, 1 << 20);
    v.calculate_fit_rates_utilization();
    EXPECT_DOUBLE_EQ(v.get_fit_rate_utilization(CUT_SEU_CAT_ROUTING), 33.0);
  }
  {
    // With "cut_seu_use_larger_number" the scale is 2^-10: 1024 times the rate.
    SWITCH_ON larger("cut_seu_use_larger_number");
    CUT_SEU_VALUES v = zero_record(DEV_FAMILY_DRAVON, 1.0);
    v.increment_bit_count_utilization(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_LOGIC, 1 << 20);
    v.calculate_fit_rates_utilization();
    EXPECT_DOUBLE_EQ(v.get_fit_rate_utilization(CUT_SEU_CAT_LOGIC), 50.0 * 1024);
  }
}

TEST(SEU_VALUES, FitValuesFormatRoundedOrAsBelowOne) {
  struct CASE {
    double value;
    const char* plain;
    const char* real;
  };
  const CASE cases[] = {
      {0.0, "0", "0"},
      {0.4, "<1", "0"},
      {0.5, "<1", "1"},
      {0.999, "<1", "1"},
      {1.0, "1", "1"},
      {2.5, "3", "3"},
      {2.49, "2", "2"},
      {3.5, "4", "4"},
      {123456.5, "123457", "123457"},
      {5e10, "50000000000", "50000000000"},
  };
  for (const CASE& c : cases) EXPECT_EQ(cut_seu_format_fit_value(c.value), c.plain) << c.value;
  SWITCH_ON real("cut_seu_use_real_numbers");
  for (const CASE& c : cases) EXPECT_EQ(cut_seu_format_fit_value(c.value), c.real) << c.value;
}

TEST(SEU_VALUES, TransistorStatisticsLine) {
  CUT_SEU_VALUES v = zero_record(DEV_FAMILY_DRAVON);
  v.pmos_raw[CUT_TC_DSP] = 300;
  v.nmos_raw[CUT_TC_DSP] = 100;
  v.pmos_util[CUT_TC_DSP] = 30;
  v.nmos_util[CUT_TC_DSP] = 20;
  v.pmos_raw[CUT_TC_GPIO] = 5000000000;
  platform::msg_debug_enable("CUT", 2);
  platform::MSG_CAPTURE capture;
  v.print_transistor_stats(CUT_TC_DSP, "DSP");
  v.print_transistor_stats(CUT_TC_LIM, "LIM");
  v.print_transistor_stats(CUT_TC_GPIO, "GPIO");
  platform::msg_debug_enable("CUT", 0);
  std::vector<std::string> texts;
  for (const auto& d : capture.debug_lines()) texts.push_back(d.text);
  EXPECT_EQ(texts,
            (std::vector<std::string>{
                "RELSTATS DSP: nmos 20/100 pmos 30/300 total 50/400, percentage used: 12.500000%",
                "RELSTATS LIM: nmos 0/0 pmos 0/0 total 0/0, percentage used: 0.000000%",
                "RELSTATS GPIO: nmos 0/0 pmos 0/5000000000 total 0/5000000000, percentage used: 0.000000%",
            }));
}
