// The SEU constant tables against their printed rows, the device conversions, and the value
// record's counting and FIT arithmetic against hand-computed results.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cut_rpt_seu_panel.h"
#include "platform/base/cfg_switches.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_sink.h"
#include "platform/report/rdb_report.h"

namespace {

// The braces value-initialise the record, so a test starts from empty counts and rates; increments
// and FIT calculations add to what is there. The family has to be set before any block or routing
// increment, because the bits per block and per wire are looked up by family. The default flux of
// 1.0 makes a FIT rate simply neutron plus alpha.
CUT_SEU_VALUES zero_record(DEV_FAMILY_ENUM family, double flux = 1.0) {
  CUT_SEU_VALUES v{};
  v.set_tech_type(family);
  v.set_neutron_flux(flux);
  return v;
}

// Holds a configuration switch at "on" for the lifetime of the object, so the override is removed
// on every way out of the scope, including an early return from a failed ASSERT. It does not save
// an earlier override, so nesting two objects for one name would leave the switch cleared after
// the inner one ends.
struct SWITCH_ON {
  explicit SWITCH_ON(const char* name) : m_name(name) { platform::cfg_set_override(name, "on"); }
  ~SWITCH_ON() { platform::cfg_clear_override(m_name); }
  // Own copy of the name, so the destructor can clear the override even if the caller's string is
  // gone by then.
  std::string m_name;
};

}  // namespace

// The bit-value table as printed: bits of a bit type in one block, for SEU families 0 to 7. Every
// entry without a row here is 0.
TEST(SEU_TABLES, BitValuesAsPrinted) {
  // One printed row: the bit type and block are fixed and the array runs over the SEU families,
  // whereas the table under test has the family as its outermost index.
  struct ROW {
    CUT_SEU_BIT_TYPE bit;
    CUT_SEU_BLOCK_TYPES block;
    int families[CUT_SEU_NUM_FAMILIES];
  };
  // Row order does not matter, since each row is placed by its bit type and block. A second row
  // for the same pair would silently replace the first, so keep the pairs unique.
  const ROW rows[] = {
      {CUT_SEU_BIT_CRAM, CUT_SEU_BLK_EMB, {144, 165, 165, 165, 160, 150, 141, 141}},
      {CUT_SEU_BIT_CRAM, CUT_SEU_BLK_EMB_ROUTING, {2900, 3110, 3110, 3499, 3240, 3804, 1873, 1873}},
      {CUT_SEU_BIT_CRAM, CUT_SEU_BLK_DSP, {498, 442, 442, 442, 530, 530, 52, 52}},
      {CUT_SEU_BIT_CRAM, CUT_SEU_BLK_DSP_ROUTING, {3006, 2352, 3176, 3794, 3704, 5004, 1306, 2230}},
      {CUT_SEU_BIT_CRAM, CUT_SEU_BLK_LUT_MASKS, {512, 640, 640, 640, 640, 640, 256, 256}},
      {CUT_SEU_BIT_CRAM, CUT_SEU_BLK_LAB, {443, 495, 495, 495, 495, 495, 179, 179}},
      {CUT_SEU_BIT_CRAM, CUT_SEU_BLK_LAB_ROUTING, {3006, 2492, 2492, 3017, 2812, 2724, 1443, 1443}},
      {CUT_SEU_BIT_CRAM, CUT_SEU_BLK_MLAB, {443, 495, 495, 495, 495, 495, 179, 179}},
      {CUT_SEU_BIT_CRAM, CUT_SEU_BLK_MEGA_RAM, {144, 0, 0, 0, 0, 0, 0, 0}},
      {CUT_SEU_BIT_CRAM, CUT_SEU_BLK_MEGA_RAM_ROUTING, {1836, 0, 0, 0, 0, 0, 0, 0}},
      {CUT_SEU_BIT_ERAM, CUT_SEU_BLK_EMB, {9216, 10240, 10240, 20480, 20480, 20480, 9216, 9216}},
      {CUT_SEU_BIT_ERAM, CUT_SEU_BLK_MEGA_RAM, {147456, 0, 0, 0, 0, 0, 0, 0}},
      {CUT_SEU_BIT_LUTRAM, CUT_SEU_BLK_LUT_MASKS, {512, 640, 640, 640, 640, 640, 0, 0}},
      {CUT_SEU_BIT_LUTRAM, CUT_SEU_BLK_MLAB, {512, 640, 640, 640, 640, 640, 0, 0}},
      {CUT_SEU_BIT_USER_FF, CUT_SEU_BLK_EMB, {0, 0, 0, 0, 0, 290, 0, 0}},
      {CUT_SEU_BIT_USER_FF, CUT_SEU_BLK_DSP, {0, 0, 0, 0, 0, 410, 0, 0}},
      {CUT_SEU_BIT_USER_FF, CUT_SEU_BLK_LAB, {0, 0, 0, 0, 0, 421, 0, 0}},
      {CUT_SEU_BIT_USER_FF, CUT_SEU_BLK_MLAB, {0, 0, 0, 0, 0, 421, 0, 0}},
      {CUT_SEU_BIT_STD_FF, CUT_SEU_BLK_EMB, {92, 116, 116, 118, 118, 290, 64, 64}},
      {CUT_SEU_BIT_STD_FF, CUT_SEU_BLK_IO_AUX, {0, 0, 0, 0, 15000, 15000, 0, 0}},
      {CUT_SEU_BIT_STD_FF, CUT_SEU_BLK_HSSI_AUX, {0, 15000, 15000, 15000, 15000, 15000, 0, 0}},
      {CUT_SEU_BIT_STD_FF, CUT_SEU_BLK_PCIE_HIP, {20000, 97926, 97926, 97926, 97926, 97926, 0, 12000}},
      {CUT_SEU_BIT_STD_FF, CUT_SEU_BLK_HPS, {0, 481320, 481320, 481320, 481320, 962640, 0, 0}},
      {CUT_SEU_BIT_STD_FF, CUT_SEU_BLK_DSP, {668, 668, 668, 668, 668, 900, 128, 128}},
      {CUT_SEU_BIT_STD_FF, CUT_SEU_BLK_XCVR_CHANNEL, {20000, 28934, 28934, 28934, 28934, 28934, 0, 2000}},
      {CUT_SEU_BIT_STD_FF, CUT_SEU_BLK_GPIO_BANK, {4000, 4004, 4004, 4004, 8007, 8007, 42, 42}},
      {CUT_SEU_BIT_STD_FF, CUT_SEU_BLK_HMC, {0, 0, 0, 0, 59368, 59368, 0, 0}},
      {CUT_SEU_BIT_STD_FF, CUT_SEU_BLK_MEGA_RAM, {184, 0, 0, 0, 0, 0, 0, 0}},
      {CUT_SEU_BIT_IOCSR, CUT_SEU_BLK_IO_AUX, {0, 0, 0, 0, 104, 104, 0, 0}},
      {CUT_SEU_BIT_IOCSR, CUT_SEU_BLK_HSSI_AUX, {0, 344, 344, 344, 344, 344, 0, 0}},
      {CUT_SEU_BIT_IOCSR, CUT_SEU_BLK_PCIE_HIP, {1000, 3568, 3568, 3568, 3568, 3568, 0, 600}},
      {CUT_SEU_BIT_IOCSR, CUT_SEU_BLK_XCVR_CHANNEL, {18096, 18096, 18096, 18096, 18096, 18096, 0, 2000}},
      {CUT_SEU_BIT_IOCSR, CUT_SEU_BLK_GPIO_BANK, {5051, 5051, 5051, 5051, 5051, 5051, 42, 42}},
      {CUT_SEU_BIT_IOCSR, CUT_SEU_BLK_HMC, {0, 0, 0, 0, 11020, 11020, 0, 0}},
      {CUT_SEU_BIT_HARD_IP_RAM, CUT_SEU_BLK_IO_AUX, {0, 573440, 573440, 573440, 573440, 928464, 0, 0}},
      {CUT_SEU_BIT_HARD_IP_RAM, CUT_SEU_BLK_HSSI_AUX, {0, 225280, 225280, 225280, 225280, 638976, 0, 0}},
      {CUT_SEU_BIT_HARD_IP_RAM, CUT_SEU_BLK_PCIE_HIP, {0, 245760, 245760, 245760, 245760, 245760, 0, 0}},
      {CUT_SEU_BIT_HARD_IP_RAM, CUT_SEU_BLK_HPS, {0, 8413152, 8413152, 0, 8413152, 8413152, 0, 0}},
  };
  // The empty initialiser sets every cell to 0, which is what stands for the pairs that have no
  // row. The index order is family, bit type, block, the same as in table_bit_values.
  int expected[CUT_SEU_NUM_FAMILIES][CUT_SEU_NUM_BIT_TYPES][CUT_SEU_NUM_BLOCK_TYPES] = {};
  // Turns the printed rows into the table's layout. The first row, for example, puts 144 into
  // family 0, CRAM, EMB and 165 into family 1 of the same pair.
  for (const ROW& row : rows)
    for (int f = 0; f < CUT_SEU_NUM_FAMILIES; ++f) expected[f][row.bit][row.block] = row.families[f];
  // Walks all cells and not just the listed rows, so a stray non-zero value in a pair without a
  // row fails as well.
  for (int f = 0; f < CUT_SEU_NUM_FAMILIES; ++f)
    for (int b = 0; b < CUT_SEU_NUM_BIT_TYPES; ++b)
      for (int k = 0; k < CUT_SEU_NUM_BLOCK_TYPES; ++k) {
        // The indices are attached to failures in this iteration only. As the checks are EXPECT
        // and not ASSERT, one run reports every wrong cell.
        SCOPED_TRACE("family " + std::to_string(f) + " bit type " + std::to_string(b) + " block type " +
                     std::to_string(k));
        // The raw array is checked first and the accessor second: a right table with swapped
        // indices in the accessor would pass here and fail on the next check.
        EXPECT_EQ(CUT_BIT_VALUE_PER_BLOCK::table_bit_values[f][b][k], expected[f][b][k]);
        // The loop counters are plain integers, and C++ does not convert those to enumerations
        // implicitly, hence the casts.
        EXPECT_EQ(CUT_BIT_VALUE_PER_BLOCK::get_bit_value(static_cast<CUT_SEU_FAMILIES>(f),
                                                         static_cast<CUT_SEU_BLOCK_TYPES>(k),
                                                         static_cast<CUT_SEU_BIT_TYPE>(b)),
                  expected[f][b][k]);
      }
}

// The routing table as printed: per column, the configuration bits of SEU families 0 to 7, and the
// PMOS and NMOS transistors, which every family shares.
TEST(SEU_TABLES, RoutingTableAsPrinted) {
  // The transistor counts are single numbers and not arrays because they do not depend on the
  // family; only the configuration bits do.
  struct ROW {
    int column;
    int bits[CUT_SEU_NUM_FAMILIES];
    int pmos;
    int nmos;
  };
  // A column can have bits without transistors (column 7) and transistors for families that have
  // no bits there: column 26 has 22 bits in family 4 alone, yet 82 and 233 transistors for all.
  const ROW rows[] = {
      {0, {10, 8, 8, 10, 10, 8, 8, 8}, 26, 75},        // LAB_LINE
      {1, {18, 18, 18, 20, 17, 20, 13, 13}, 40, 188},  // LEIM
      {2, {10, 8, 8, 10, 10, 8, 7, 7}, 26, 75},
      {3, {15, 14, 14, 15, 12, 12, 11, 11}, 24, 108},
      {4, {1, 1, 1, 1, 0, 0, 1, 1}, 0, 0},  // LOCAL
      {5, {9, 8, 8, 10, 10, 8, 7, 7}, 26, 75},
      {6, {11, 18, 18, 16, 12, 20, 12, 12}, 40, 188},
      {7, {10, 0, 0, 0, 0, 0, 0, 0}, 0, 0},
      {8, {10, 0, 0, 0, 0, 0, 0, 0}, 0, 0},
      {9, {9, 8, 8, 10, 10, 8, 8, 8}, 26, 75},
      {10, {18, 14, 14, 20, 17, 20, 13, 13}, 34, 158},
      {11, {0, 0, 0, 0, 0, 8, 0, 0}, 0, 0},      // H2
      {12, {0, 8, 8, 10, 9, 0, 0, 0}, 26, 75},   // H3
      {13, {10, 0, 0, 0, 0, 8, 6, 6}, 0, 0},     // H4
      {14, {0, 8, 8, 10, 9, 0, 0, 0}, 26, 75},   // H6
      {15, {0, 0, 0, 0, 0, 8, 0, 0}, 0, 0},      // H10
      {16, {0, 14, 14, 0, 0, 0, 0, 0}, 0, 0},    // H14
      {17, {14, 0, 0, 0, 0, 0, 0, 0}, 0, 0},     // element 277
      {18, {0, 0, 0, 16, 0, 21, 9, 9}, 0, 0},    // H24
      {19, {0, 0, 0, 0, 21, 0, 0, 0}, 78, 237},  // H32
      {20, {0, 8, 8, 0, 0, 8, 0, 0}, 0, 0},      // V2
      {21, {0, 0, 0, 0, 0, 8, 0, 0}, 0, 0},      // V3
      {22, {6, 8, 8, 8, 8, 8, 8, 8}, 24, 66},    // V4
      {23, {14, 14, 14, 0, 0, 0, 0, 0}, 0, 0},   // V12
      {24, {0, 0, 0, 17, 0, 0, 0, 0}, 0, 0},     // V14
      {25, {0, 0, 0, 0, 0, 21, 9, 9}, 0, 0},     // V16
      {26, {0, 0, 0, 0, 22, 0, 0, 0}, 82, 233},  // V27
  };
  // Stops the test if a column is added without a printed row. It compares the number of rows
  // only, so two rows with the same column number would still pass and leave another column
  // unchecked.
  ASSERT_EQ(std::size(rows), static_cast<size_t>(CUT_SEU_NUM_ROUTING_ELEMENTS));
  // Indexed by count type, then family, then column.
  const auto& t = CUT_BIT_VALUE_PER_BLOCK::routing_table_bits;
  for (const ROW& row : rows)
    for (int f = 0; f < CUT_SEU_NUM_FAMILIES; ++f) {
      SCOPED_TRACE("column " + std::to_string(row.column) + " family " + std::to_string(f));
      EXPECT_EQ(t[CUT_COUNT_BITS][f][row.column], row.bits[f]);
      // The table repeats the transistor counts for each family, so the same printed number is
      // compared against eight cells, and a change to one family's copy alone is caught.
      EXPECT_EQ(t[CUT_COUNT_PMOS][f][row.column], row.pmos);
      EXPECT_EQ(t[CUT_COUNT_NMOS][f][row.column], row.nmos);
    }
  // The named columns sit where the table prints them.
  EXPECT_EQ(CUT_SEU_ROUTE_LAB_LINE, 0);
  // These values are positions in the table, so inserting an enumerator in the middle would shift
  // the later columns away from their data.
  EXPECT_EQ(CUT_SEU_ROUTE_LEIM, 1);
  EXPECT_EQ(CUT_SEU_ROUTE_LOCAL, 4);
  EXPECT_EQ(CUT_SEU_ROUTE_H2, 11);
  EXPECT_EQ(CUT_SEU_ROUTE_H24, 18);
  EXPECT_EQ(CUT_SEU_ROUTE_V27, 26);
  // The "no column" value is one past the last column, 26, so it must be tested for before it is
  // used as an index into the routing table.
  EXPECT_EQ(CUT_SEU_ROUTE_NONE, 27);
}

// The transistor table as printed: PMOS and NMOS per category 0 to 29.
TEST(SEU_TABLES, TransistorCountsAsPrinted) {
  // The position of a row is its category number, so rows must not be reordered. A missing row at
  // the end would not fail to compile: C++ would fill it with zeros. Categories with {0, 0} have
  // no per-unit count; LEIM, category 11, is one of them, and a later test relies on that.
  const int rows[CUT_NUM_TRANSISTOR_CATEGORIES][2] = {
      {14003, 15317},   // 0 LAB
      {6670, 22415},    // 1 LAB local
      {18820, 19689},   // 2 MLAB
      {6670, 22415},    // 3 MLAB local
      {47215, 141644},  // 4 M20K_ERAM
      {48552, 63399},   // 5 M20K_LOGIC
      {9086, 32295},    // 6 embedded RAM local
      {93284, 93982},   // 7 DSP
      {11286, 39587},   // 8 DSP local
      {0, 0},           // 9 ROUTING TOTAL
      {0, 0},           // 10 LIM
      {0, 0},           // 11 LEIM
      {3046, 8627},     // 12 DIM
      {0, 0},           // 13
      {5480, 5462},     // 14 GPIO
      {0, 0},           // 15
      {0, 0},           // 16
      {0, 0},           // 17
      {0, 0},           // 18 TOTAL
      {636, 708},       // 19 LUT mask per 64 bits
      {250, 321},       // 20 arithmetic mode
      {139, 209},       // 21 flip-flop
      {142, 218},       // 22
      {5764, 5764},     // 23 ECC logic
      {1560, 4500},     // 24 LAB LIM
      {2064, 9288},     // 25 LAB LEIM
      {2600, 7500},     // 26 embedded RAM LIM
      {3440, 16168},    // 27 embedded RAM LEIM
      {4160, 12000},    // 28 DSP LIM
      {4080, 18960},    // 29 DSP LEIM
  };
  // Covers the zero categories too, so a value entered by mistake in an unused or total category
  // is noticed.
  for (int c = 0; c < CUT_NUM_TRANSISTOR_CATEGORIES; ++c) {
    SCOPED_TRACE("category " + std::to_string(c));
    const auto category = static_cast<CUT_TRANSISTOR_CATEGORIES>(c);
    // The table has the transistor type as its first index and the category as its second, the
    // reverse of the rows above.
    EXPECT_EQ(CUT_BIT_VALUE_PER_BLOCK::transistor_counts[CUT_TRANSISTOR_PMOS][c], rows[c][0]);
    EXPECT_EQ(CUT_BIT_VALUE_PER_BLOCK::transistor_counts[CUT_TRANSISTOR_NMOS][c], rows[c][1]);
    // The accessor has to agree with the raw table, with its arguments in the same order of type
    // and then category.
    EXPECT_EQ(CUT_BIT_VALUE_PER_BLOCK::get_transistor_value(CUT_TRANSISTOR_PMOS, category), rows[c][0]);
    EXPECT_EQ(CUT_BIT_VALUE_PER_BLOCK::get_transistor_value(CUT_TRANSISTOR_NMOS, category), rows[c][1]);
  }
}

// The FIT-rate tables as printed, per technology and kind, over the bit types CRAM, ERAM, LUTRAM,
// USER_FF, STD_FF, IOCSR, HARD_IP_RAM; and the technology of each SEU family.
TEST(SEU_TABLES, FitRatesAndTechnologiesAsPrinted) {
  // Local tag that chooses both the table and the accessor for a row, so the two kinds share one
  // loop.
  enum KIND { NEUTRON, ALPHA };
  struct ROW {
    int tech;
    KIND kind;
    int bits[CUT_SEU_NUM_BIT_TYPES];
  };
  // Each technology has a neutron row and an alpha row. The FIT tests further down use these
  // numbers: technology 2 CRAM, with 42 and 8, gives 50 at a flux multiplier of 1.
  const ROW rows[] = {
      {0, NEUTRON, {102, 196, 250, 1000, 235, 100, 196}},
      {0, ALPHA, {10, 157, 250, 1000, 425, 100, 157}},
      {1, NEUTRON, {69, 455, 286, 1000, 235, 100, 455}},
      {1, ALPHA, {13, 350, 286, 1000, 425, 100, 350}},
      {2, NEUTRON, {42, 120, 84, 486, 235, 21, 224}},
      {2, ALPHA, {8, 92, 42, 243, 425, 11, 87}},
      {3, NEUTRON, {4, 11, 8, 8, 8, 8, 13}},
      {3, ALPHA, {1, 2, 1, 1, 1, 1, 2}},
      {4, NEUTRON, {101, 585, 367, 100, 100, 100, 0}},
      {4, ALPHA, {21, 400, 276, 100, 100, 100, 0}},
      {5, NEUTRON, {113, 151, 0, 76, 76, 24, 0}},
      {5, ALPHA, {33, 135, 0, 76, 76, 24, 0}},
  };
  // Two rows per technology are expected, so a new technology stops the test until both of its
  // rows are added. A repeated row would not be noticed by the count.
  ASSERT_EQ(std::size(rows), static_cast<size_t>(2 * CUT_SEU_NUM_TECH_OPTIONS));
  for (const ROW& row : rows) {
    const auto& table = row.kind == NEUTRON ? CUT_FIT_RATE_TABLE::fit_rate_neutron_table
                                            : CUT_FIT_RATE_TABLE::fit_rate_alpha_table;
    // Both accessors are static members, so these are ordinary function pointers and can be called
    // without an object.
    const auto get = row.kind == NEUTRON ? &CUT_FIT_RATE_TABLE::get_fit_rate_neutron
                                         : &CUT_FIT_RATE_TABLE::get_fit_rate_alpha;
    for (int b = 0; b < CUT_SEU_NUM_BIT_TYPES; ++b) {
      SCOPED_TRACE("technology " + std::to_string(row.tech) + (row.kind == NEUTRON ? " neutron" : " alpha") +
                   " bit type " + std::to_string(b));
      // Technology is the first index and bit type the second, in the table and in the accessor
      // alike.
      EXPECT_EQ(table[row.tech][b], row.bits[b]);
      EXPECT_EQ(get(static_cast<CUT_SEU_TECH_OPTIONS>(row.tech), static_cast<CUT_SEU_BIT_TYPE>(b)),
                row.bits[b]);
    }
  }

  // Indexed by SEU family. Families 1 and 2 share technology 0, and 6 and 7 share technology 5:
  // they can differ in bits per block but have the same FIT rates per bit.
  const int tech[CUT_SEU_NUM_FAMILIES] = {4, 0, 0, 1, 2, 3, 5, 5};
  for (int f = 0; f < CUT_SEU_NUM_FAMILIES; ++f) {
    EXPECT_EQ(CUT_FAMILY_TO_TECHNOLOGY::table_of_technology_table[f], tech[f]) << f;
    EXPECT_EQ(CUT_FAMILY_TO_TECHNOLOGY::get_technology(static_cast<CUT_SEU_FAMILIES>(f)), tech[f]) << f;
  }
}

// Routing lookups by device element: the element's column of the family, 0 for an element without
// one whatever the count type.
TEST(SEU_TABLES, RoutingBitsByDeviceElement) {
  // One lookup by count type, family and device element, with the value read off the printed
  // routing table.
  struct ROUTE_CASE {
    CUT_COUNT_TYPE type;
    CUT_SEU_FAMILIES family;
    DEV_ELEMENT_ENUM element;
    int expected;
  };
  // The PMOS and NMOS cases use families that have no configuration bits in the V27 column, to
  // show that transistor counts ignore the family. LOCAL in family 4 gives 0 because its column
  // holds 0, while the last two elements give 0 because they have no column at all.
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
  // Each lookup goes from element to column to table cell: V27 is column 26, which holds 22 bits
  // for family 4.
  for (const ROUTE_CASE& c : routes)
    EXPECT_EQ(CUT_BIT_VALUE_PER_BLOCK::get_routing_bits(c.type, c.family, c.element), c.expected)
        << c.type << " " << c.family << " " << c.element;
}
// The two conversions are independent of each other: an element may have a routing column and
// still no transistor category, as LOCAL and H20 do.
TEST(SEU_TABLES, DeviceElementsMapToRoutingColumnsAndTransistorCategories) {
  struct CASE {
    DEV_ELEMENT_ENUM element;
    int value;  // the device database's number
    CUT_SEU_ROUTING_ELEMENTS column;
    CUT_TRANSISTOR_CATEGORIES category;
  };
  // Two elements can share a target: LEIM and LEIM_INPUT both give the LEIM column and category.
  // The H and V wires apart from H20 all fall into the one category DIM, although each has its own
  // column. The last three rows are elements with neither.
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
    // Pins the enumerator to its number, so a shifted enumeration is reported here and not as a
    // puzzling wrong column.
    EXPECT_EQ(static_cast<int>(c.element), c.value);
    EXPECT_EQ(CUT_BIT_VALUE_PER_BLOCK::convert_dev_to_routing(c.element), c.column) << c.value;
    EXPECT_EQ(CUT_BIT_VALUE_PER_BLOCK::convert_dev_to_transistor_category(c.element), c.category) << c.value;
  }
}

// The device family's number picks the SEU family and its technology; every number the table does
// not list is SEU family 4, technology 2.
TEST(SEU_TABLES, DeviceFamiliesGiveTheirSeuFamilyAndTechnology) {
  // The family is kept as a plain number so that values without a named enumerator can be tried
  // too.
  struct CASE {
    int device;  // the device database's family number
    CUT_SEU_FAMILIES family;
    CUT_SEU_TECH_OPTIONS tech;
  };
  // Several device numbers may lead to one SEU family. No listed number leads to SEU family 6, so
  // the tables of that family are reached in these tests by passing the family directly. The
  // unlisted numbers include 0 and one far above the others, to check both ends of the fallback.
  const CASE cases[] = {
      {7, CUT_SEU_FAMILY_0, CUT_SEU_TECH_4},
      {58, CUT_SEU_FAMILY_0, CUT_SEU_TECH_4},
      {70, CUT_SEU_FAMILY_0, CUT_SEU_TECH_4},
      {19, CUT_SEU_FAMILY_1, CUT_SEU_TECH_0},
      {8, CUT_SEU_FAMILY_2, CUT_SEU_TECH_0},
      {9, CUT_SEU_FAMILY_3, CUT_SEU_TECH_1},
      {66, CUT_SEU_FAMILY_3, CUT_SEU_TECH_1},
      {29, CUT_SEU_FAMILY_5, CUT_SEU_TECH_3},
      {52, CUT_SEU_FAMILY_5, CUT_SEU_TECH_3},
      {67, CUT_SEU_FAMILY_5, CUT_SEU_TECH_3},
      {18, CUT_SEU_FAMILY_7, CUT_SEU_TECH_5},
      {62, CUT_SEU_FAMILY_7, CUT_SEU_TECH_5},
      // any other
      {0, CUT_SEU_FAMILY_4, CUT_SEU_TECH_2},
      {15, CUT_SEU_FAMILY_4, CUT_SEU_TECH_2},
      {39, CUT_SEU_FAMILY_4, CUT_SEU_TECH_2},
      {54, CUT_SEU_FAMILY_4, CUT_SEU_TECH_2},
      {71, CUT_SEU_FAMILY_4, CUT_SEU_TECH_2},
      {1000, CUT_SEU_FAMILY_4, CUT_SEU_TECH_2},
  };
  for (const CASE& c : cases) {
    // A new record for each case, so a family left over from the previous case cannot hide a
    // number that sets nothing.
    CUT_SEU_VALUES v{};
    // One call sets both the SEU family and the technology; the first decides bits per block, the
    // second the FIT rates.
    v.set_tech_type(static_cast<DEV_FAMILY_ENUM>(c.device));
    EXPECT_EQ(v.get_family(), c.family) << c.device;
    EXPECT_EQ(v.get_tech_type(), c.tech) << c.device;
  }
  // Ties the name used by the value tests to row 52 above, and so to SEU family 5 and technology
  // 3.
  EXPECT_EQ(DEV_FAMILY_PELGAR, 52);
}

// Checks the two forms of increment: with a block type the amount is a number of blocks and is
// multiplied by the family's bits per block, without one it is a number of bits and is added as it
// stands.
TEST(SEU_VALUES, BlockIncrementsMultiplyByTheFamilysBitsIn64Bits) {
  CUT_SEU_VALUES v = zero_record(DEV_FAMILY_PELGAR);  // SEU family 5
  // Family 5 has 20480 ERAM bits in an EMB, so 3 blocks add 61440.
  v.increment_bit_count_utilization(CUT_SEU_BIT_ERAM, CUT_SEU_CAT_EMBEDDED_RAM, 3, CUT_SEU_BLK_EMB);
  EXPECT_EQ(v.get_bit_count_utilization(CUT_SEU_BIT_ERAM, CUT_SEU_CAT_EMBEDDED_RAM), 3 * 20480);
  // No block type, so 7 bits are added to the same counter, giving 61447.
  v.increment_bit_count_utilization(CUT_SEU_BIT_ERAM, CUT_SEU_CAT_EMBEDDED_RAM, 7);
  EXPECT_EQ(v.get_bit_count_utilization(CUT_SEU_BIT_ERAM, CUT_SEU_CAT_EMBEDDED_RAM), 3 * 20480 + 7);
  // Mitigation has counters of its own; 2 blocks of 962640 give 1925280 there, and the utilization
  // counter for the same pair must still be 0 at the end.
  v.increment_bit_count_mitigation(CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_HPS_FF, 2, CUT_SEU_BLK_HPS);
  EXPECT_EQ(v.get_bit_count_mitigation(CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_HPS_FF), 2 * 962640);
  // A negative amount is allowed and takes bits away.
  v.increment_bit_count_mitigation(CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_HPS_FF, -1);
  EXPECT_EQ(v.get_bit_count_mitigation(CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_HPS_FF), 2 * 962640 - 1);
  // 300000 HPS blocks of 8413152 bits: 2.5e12, far past 32 bits.
  v.increment_bit_count_raw(CUT_SEU_BIT_HARD_IP_RAM, CUT_SEU_CAT_HPS_SRAM, 300000, CUT_SEU_BLK_HPS);
  // The expected value is 2523945600000. The int64_t on the left operand matters: a product of two
  // plain ints would overflow before being widened.
  EXPECT_EQ(v.get_bit_count_raw(CUT_SEU_BIT_HARD_IP_RAM, CUT_SEU_CAT_HPS_SRAM), int64_t{300000} * 8413152);
  v.increment_bit_count_raw(CUT_SEU_BIT_HARD_IP_RAM, CUT_SEU_CAT_HPS_SRAM, 5);
  EXPECT_EQ(v.get_bit_count_raw(CUT_SEU_BIT_HARD_IP_RAM, CUT_SEU_CAT_HPS_SRAM),
            int64_t{300000} * 8413152 + 5);
  // Nothing else moved.
  EXPECT_EQ(v.get_bit_count_raw(CUT_SEU_BIT_ERAM, CUT_SEU_CAT_EMBEDDED_RAM), 0);
  // The same bit type and category were raised in the mitigation counters only, so this catches an
  // increment that writes to the wrong set.
  EXPECT_EQ(v.get_bit_count_utilization(CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_HPS_FF), 0);
}

// All routing increments of one kind end up in a single counter, CRAM bits in the routing
// category, whichever element and count type they were given.
TEST(SEU_VALUES, RoutingIncrementsTakeTheColumnOfTheElement) {
  CUT_SEU_VALUES v = zero_record(DEV_FAMILY_DRAVON);                                   // SEU family 4
  v.increment_bit_count_routing_raw(CUT_COUNT_BITS, DEV_ELEMENT_V27, 2);               // 2 x 22
  v.increment_bit_count_routing_raw(CUT_COUNT_PMOS, DEV_ELEMENT_V27, 1);               // + 82
  v.increment_bit_count_routing_raw(CUT_COUNT_BITS, DEV_ELEMENT_LAB_INPUT_MUX, 1000);  // no column
  // The PMOS count of 82 lands in the same counter as the 44 configuration bits, giving 126, and
  // the 1000 elements without a column add nothing.
  EXPECT_EQ(v.get_bit_count_raw(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING), 44 + 82);
  // The utilization form takes no count type and uses the configuration bits.
  v.increment_bit_count_routing_utilization(DEV_ELEMENT_H32, 3);  // 3 x 21
  EXPECT_EQ(v.get_bit_count_utilization(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING), 63);
  // The mitigation form takes the configuration bits whatever count type it is given.
  v.increment_bit_count_routing_mitigation(CUT_COUNT_NMOS, DEV_ELEMENT_LEIM, 1);
  // The LEIM column holds 17 bits for family 4; a result of 188 would mean that the NMOS count had
  // been used.
  EXPECT_EQ(v.get_bit_count_mitigation(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING), 17);
  // 64-bit products: 10^9 V27 wires.
  v.increment_bit_count_routing_utilization(DEV_ELEMENT_V27, 1000000000);
  // 22000000000 on top of the 63 already counted, which a 32-bit product could not hold.
  EXPECT_EQ(v.get_bit_count_utilization(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING),
            63 + int64_t{22} * 1000000000);
}

// Follows transistor counts from the increments through the totals to the reset, all on one
// record, so the later expectations include amounts added by the first lines.
TEST(SEU_VALUES, TransistorIncrementsAndTotals) {
  CUT_SEU_VALUES v = zero_record(DEV_FAMILY_DRAVON);
  // The last argument chooses the meaning of the amount: with 1 it is multiplied by the category's
  // printed count, with 0 it is added unchanged.
  v.increment_transistor_count_raw(CUT_TRANSISTOR_PMOS, CUT_TC_DSP, 3, 1);   // 3 x 93284
  v.increment_transistor_count_raw(CUT_TRANSISTOR_NMOS, CUT_TC_DSP, 10, 0);  // 10
  // A type that is neither PMOS nor NMOS must be ignored; were it treated as one of them, the 99
  // would show in one of the next two checks.
  v.increment_transistor_count_raw(static_cast<CUT_TRANSISTOR_TYPE>(2), CUT_TC_DSP, 99, 0);
  EXPECT_EQ(v.get_pmos_raw(CUT_TC_DSP), 3 * 93284);
  EXPECT_EQ(v.get_nmos_raw(CUT_TC_DSP), 10);
  // The LEIM category has a printed count of 0, so multiplying adds nothing, and the 5 on the next
  // line is all that the counter holds.
  v.increment_transistor_count_utilization(CUT_TRANSISTOR_NMOS, CUT_TC_LEIM, 2, 1);  // 2 x 0
  v.increment_transistor_count_utilization(CUT_TRANSISTOR_NMOS, CUT_TC_LEIM, 5, 0);
  // 12184000000 transistors, again past the range of 32 bits.
  v.increment_transistor_count_utilization(CUT_TRANSISTOR_PMOS, CUT_TC_DIM, 4000000, 1);  // 4e6 x 3046
  v.increment_transistor_count_utilization(static_cast<CUT_TRANSISTOR_TYPE>(-1), CUT_TC_DIM, 1, 0);
  EXPECT_EQ(v.get_nmos_util(CUT_TC_LEIM), 5);
  EXPECT_EQ(v.get_pmos_util(CUT_TC_DIM), int64_t{4000000} * 3046);
  EXPECT_EQ(v.get_nmos_util(CUT_TC_DIM), 0);

  // Local interconnect goes to the raw routing total only; LIM/LEIM/DIM to the used routing total
  // and to TOTAL; categories from 19 on are never summed.
  v.pmos_raw[CUT_TC_LAB_LOCAL] = 100;
  // The fields are set directly from here on, which replaces a counter where an increment would
  // add to it.
  v.nmos_raw[CUT_TC_EMB_LOCAL] = 7;
  v.pmos_util[CUT_TC_DSP_LOCAL] = 1000;  // a local category: nowhere
  // An ordinary category below 18, so it counts towards the raw TOTAL.
  v.pmos_raw[CUT_TC_GPIO] = 50;
  // Joins the 5 in LEIM: both the used routing total and the used TOTAL must come to 8.
  v.nmos_util[CUT_TC_LIM] = 3;
  // A category without a name of its own is still summed into TOTAL, as it lies below 18.
  v.pmos_util[CUT_TC_17] = 11;
  // Category 24; the amount is large enough to stand out if it slipped into either used total.
  v.pmos_util[CUT_TC_LAB_LIM] = 100000;
  // Fills the entries ROUTING_TOTAL and TOTAL from the other categories, so it has to run after
  // the counts are complete.
  v.calculate_transistor_totals();
  EXPECT_EQ(v.get_pmos_raw(CUT_TC_ROUTING_TOTAL), 100);
  EXPECT_EQ(v.get_nmos_raw(CUT_TC_ROUTING_TOTAL), 7);
  EXPECT_EQ(v.get_pmos_util(CUT_TC_ROUTING_TOTAL), int64_t{4000000} * 3046);
  EXPECT_EQ(v.get_nmos_util(CUT_TC_ROUTING_TOTAL), 5 + 3);
  // 279852 for the DSPs plus 50 for GPIO. The 100 of local interconnect is missing here on
  // purpose: it appears in the raw routing total alone.
  EXPECT_EQ(v.get_pmos_raw(CUT_TC_TOTAL), 3 * 93284 + 50);
  EXPECT_EQ(v.get_nmos_raw(CUT_TC_TOTAL), 10);
  // The DIM transistors plus the 11 of category 17; neither the 1000 in DSP_LOCAL nor the 100000
  // in LAB_LIM is part of it.
  EXPECT_EQ(v.get_pmos_util(CUT_TC_TOTAL), int64_t{4000000} * 3046 + 11);
  EXPECT_EQ(v.get_nmos_util(CUT_TC_TOTAL), 5 + 3);

  // The reset must clear all four arrays, including the two total entries just computed.
  v.initialize_transistor_values();
  for (int c = 0; c < CUT_NUM_TRANSISTOR_CATEGORIES; ++c) {
    const auto cat = static_cast<CUT_TRANSISTOR_CATEGORIES>(c);
    // A bitwise OR is 0 only when all four values are 0, so one check covers them together.
    EXPECT_EQ(v.get_pmos_raw(cat) | v.get_nmos_raw(cat) | v.get_pmos_util(cat) | v.get_nmos_util(cat), 0)
        << c;
  }
}

// The factor gives 862.55 for 1000, so a rounding version would return 863 where 862 is expected.
TEST(SEU_VALUES, ScalingRawRoutingTruncatesTowardZero) {
  CUT_SEU_VALUES v = zero_record(DEV_FAMILY_PELGAR);
  v.increment_bit_count_raw(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING, 1000);
  // Same bit type in another category, to show that the scaling leaves it alone.
  v.increment_bit_count_raw(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_LOGIC, 1000);
  v.HACK_scale_bit_count_routing_raw(0.86255311761);
  EXPECT_EQ(v.get_bit_count_raw(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING), 862);
  EXPECT_EQ(v.get_bit_count_raw(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_LOGIC), 1000);
  // 10000000000 scaled is 8625531176.1. The result needs 64-bit integers and double precision; a
  // float would lose the last digits.
  v.bit_count_raw[CUT_SEU_BIT_CRAM][CUT_SEU_CAT_ROUTING] = 10000000000;
  v.HACK_scale_bit_count_routing_raw(0.86255311761);
  EXPECT_EQ(v.get_bit_count_raw(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING), 8625531176);
}

// FIT = count / 2^20 x (flux x neutron + alpha), per category, summed over bit types.
TEST(SEU_VALUES, FitRatesAgainstHandComputedResults) {
  {
    // 2^20 CRAM bits of technology 2 (Dravon), multiplier 1: 42 + 8.
    CUT_SEU_VALUES v = zero_record(DEV_FAMILY_DRAVON, 1.0);
    // 2^20 bits cancel the divisor in the formula, so the result is the rate per bit type itself.
    v.increment_bit_count_utilization(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_LOGIC, 1 << 20);
    v.calculate_fit_rates_utilization();
    EXPECT_DOUBLE_EQ(v.get_fit_rate_utilization(CUT_SEU_CAT_LOGIC), 50.0);
    // The counts went to utilization and only that calculation ran, so the raw and mitigation
    // rates must stay at 0.
    EXPECT_DOUBLE_EQ(v.get_fit_rate_raw(CUT_SEU_CAT_LOGIC), 0.0);
    EXPECT_DOUBLE_EQ(v.get_fit_rate_mitigation(CUT_SEU_CAT_LOGIC), 0.0);
    // Once more: added to what the record holds.
    v.calculate_fit_rates_utilization();
    // The calculation adds to the stored rate and does not replace it, so running it twice on one
    // record doubles the result. Code that needs the plain rate must call it once per record.
    EXPECT_DOUBLE_EQ(v.get_fit_rate_utilization(CUT_SEU_CAT_LOGIC), 100.0);
  }
  {
    // Technology 3 (Pelgar), multiplier 2.5, in the embedded-RAM category:
    //   2^19 ERAM bits: 0.5 x (2.5 x 11 + 2) = 14.75
    //   2^18 STD_FF bits: 0.25 x (2.5 x 8 + 1) = 5.25
    //   3 x 2^20 HARD_IP_RAM bits: 3 x (2.5 x 13 + 2) = 103.5
    CUT_SEU_VALUES v = zero_record(DEV_FAMILY_PELGAR, 2.5);
    // This and the next two lines put different bit types into one category, so their
    // contributions are summed into a single rate.
    v.increment_bit_count_raw(CUT_SEU_BIT_ERAM, CUT_SEU_CAT_EMBEDDED_RAM, 1 << 19);
    v.increment_bit_count_raw(CUT_SEU_BIT_STD_FF, CUT_SEU_CAT_EMBEDDED_RAM, 1 << 18);
    v.increment_bit_count_raw(CUT_SEU_BIT_HARD_IP_RAM, CUT_SEU_CAT_EMBEDDED_RAM, 3 << 20);
    v.increment_bit_count_raw(CUT_SEU_BIT_USER_FF, CUT_SEU_CAT_DESIGN_FF, 1 << 20);       // 2.5 x 8 + 1
    v.increment_bit_count_mitigation(CUT_SEU_BIT_IOCSR, CUT_SEU_CAT_IO_CONFIG, 1 << 21);  // 2 x (2.5 x 8 + 1)
    // The calculations read the counters as they are now, so every increment has to come before
    // them.
    v.calculate_fit_rates_raw();
    v.calculate_fit_rates_mitigation();
    // The sum is 123.5. All terms are exact binary fractions, so no rounding error enters the
    // comparison.
    EXPECT_DOUBLE_EQ(v.get_fit_rate_raw(CUT_SEU_CAT_EMBEDDED_RAM), 14.75 + 5.25 + 103.5);
    EXPECT_DOUBLE_EQ(v.get_fit_rate_raw(CUT_SEU_CAT_DESIGN_FF), 21.0);
    EXPECT_DOUBLE_EQ(v.get_fit_rate_mitigation(CUT_SEU_CAT_IO_CONFIG), 42.0);
    // The IOCSR bits were counted as mitigation only, so the raw rate of that category stays at 0.
    EXPECT_DOUBLE_EQ(v.get_fit_rate_raw(CUT_SEU_CAT_IO_CONFIG), 0.0);
  }
  {
    // A multiplier of 0 leaves the alpha term: technology 5 (Sevrin) CRAM alpha is 33.
    CUT_SEU_VALUES v = zero_record(DEV_FAMILY_SEVRIN, 0.0);
    // The neutron rate here is 113, but a flux multiplier of 0 removes it.
    v.increment_bit_count_utilization(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_ROUTING, 1 << 20);
    v.calculate_fit_rates_utilization();
    EXPECT_DOUBLE_EQ(v.get_fit_rate_utilization(CUT_SEU_CAT_ROUTING), 33.0);
  }
  {
    // With "cut_seu_use_larger_number" the scale is 2^-10: 1024 times the rate.
    SWITCH_ON larger("cut_seu_use_larger_number");
    // The switch object above lives until the end of this block, so the switch is on during the
    // calculation and off again for later tests.
    CUT_SEU_VALUES v = zero_record(DEV_FAMILY_DRAVON, 1.0);
    v.increment_bit_count_utilization(CUT_SEU_BIT_CRAM, CUT_SEU_CAT_LOGIC, 1 << 20);
    v.calculate_fit_rates_utilization();
    // 2^20 bits times 2^-10 is 1024, and 1024 times 50 gives 51200.
    EXPECT_DOUBLE_EQ(v.get_fit_rate_utilization(CUT_SEU_CAT_LOGIC), 50.0 * 1024);
  }
}

TEST(SEU_VALUES, FitValuesFormatRoundedOrAsBelowOne) {
  // The plain text is expected with the switch off, the real text with "cut_seu_use_real_numbers"
  // on.
  struct CASE {
    double value;
    const char* plain;
    const char* real;
  };
  // The two modes differ only between 0 and 1: there the plain form gives "<1", even for 0.999,
  // while the other rounds. Halves go up, so 2.5 becomes "3"; rounding to even, as printf commonly
  // does, would give "2". An exact 0 stays "0" in both modes.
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
  // Has to run before the switch object below exists, because that object keeps the switch on
  // until the test ends.
  for (const CASE& c : cases) EXPECT_EQ(cut_seu_format_fit_value(c.value), c.plain) << c.value;
  SWITCH_ON real("cut_seu_use_real_numbers");
  for (const CASE& c : cases) EXPECT_EQ(cut_seu_format_fit_value(c.value), c.real) << c.value;
}

// The table of an SEU family 4 record prints the transistor lines with the switch on: nine
// categories, then the routing total (raw: the local interconnect; used: LIM, LEIM and DIM) and the
// total (the local interconnect left out). Another family, or the switch off, prints none.
TEST(SEU_VALUES, TransistorLinesOfTheTable) {
  // Each pair is used/raw, and the percentage is the used sum over the raw sum: LAB has 15 of 150,
  // so 10. The routing total sets the 6 used LIM transistors against the 12 raw ones of the local
  // interconnect, hence 50. The raw TOTAL of 210 is 150 for LAB plus 60 for LIM, without those 12.
  // A raw sum of 0 prints as 0 percent.
  const std::vector<std::string> family4_lines = {
      "RELSTATS LAB: nmos 5/50 pmos 10/100 total 15/150, percentage used: 10.000000%",
      "RELSTATS MLAB: nmos 0/0 pmos 0/0 total 0/0, percentage used: 0.000000%",
      "RELSTATS M20K_ERAM: nmos 0/0 pmos 0/0 total 0/0, percentage used: 0.000000%",
      "RELSTATS M20K_LOGIC: nmos 0/0 pmos 0/0 total 0/0, percentage used: 0.000000%",
      "RELSTATS DSP: nmos 0/0 pmos 0/0 total 0/0, percentage used: 0.000000%",
      "RELSTATS LIM: nmos 2/20 pmos 4/40 total 6/60, percentage used: 10.000000%",
      "RELSTATS LEIM: nmos 0/0 pmos 0/0 total 0/0, percentage used: 0.000000%",
      "RELSTATS DIM: nmos 0/0 pmos 0/0 total 0/0, percentage used: 0.000000%",
      "RELSTATS GPIO: nmos 0/0 pmos 0/0 total 0/0, percentage used: 0.000000%",
      "RELSTATS ROUTING TOTAL: nmos 2/4 pmos 4/8 total 6/12, percentage used: 50.000000%",
      "RELSTATS TOTAL: nmos 7/70 pmos 14/140 total 21/210, percentage used: 10.000000%",
  };
  // The same counts are used for every row; only the family and the switch vary, so a difference
  // in output can come from nothing else.
  const struct {
    const char* what;
    DEV_FAMILY_ENUM family;
    bool on;
    std::vector<std::string> lines;
  } rows[] = {
      {"SEU family 4, switch on", DEV_FAMILY_DRAVON, true, family4_lines},
      {"SEU family 4, switch off", DEV_FAMILY_DRAVON, false, {}},
      {"SEU family 5, switch on", DEV_FAMILY_PELGAR, true, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Built anew for each row, so totals computed while making one table cannot reach the next.
    CUT_SEU_VALUES v = zero_record(row.family);
    v.pmos_raw[CUT_TC_LAB] = 100;
    v.nmos_raw[CUT_TC_LAB] = 50;
    v.pmos_util[CUT_TC_LAB] = 10;
    v.nmos_util[CUT_TC_LAB] = 5;
    v.pmos_raw[CUT_TC_LIM] = 40;
    v.nmos_raw[CUT_TC_LIM] = 20;
    v.pmos_util[CUT_TC_LIM] = 4;
    v.nmos_util[CUT_TC_LIM] = 2;
    v.pmos_raw[1] = 8;  // the LABs' local interconnect
    v.nmos_raw[1] = 4;
    // A null pointer leaves the switch alone; otherwise the object keeps it on until the end of
    // the iteration, past the creation of the table.
    std::unique_ptr<SWITCH_ON> on(row.on ? new SWITCH_ON("cut_seu_relstats") : nullptr);
    // The transistor lines are debug messages, so the debug output of "CUT" is enabled before the
    // table is created and set back to 0 afterwards.
    platform::msg_debug_enable("CUT", 2);
    platform::MSG_CAPTURE capture;
    // The unique_ptr takes ownership of the returned table and deletes it. The table's contents
    // are not checked here; what matters is the lines printed while it is built.
    std::unique_ptr<RDB_TABLE_OBJECT> table(CUT_RPT_SEU_PANEL::create_seu_table(&v));
    platform::msg_debug_enable("CUT", 0);
    std::vector<std::string> lines;
    // Other debug lines may appear while the table is built, so only those starting with the tag
    // are kept; rfind with position 0 is a test for a prefix.
    for (const auto& d : capture.debug_lines()) {
      if (d.text.rfind("RELSTATS ", 0) == 0) lines.push_back(d.text);
    }
    // Comparing whole vectors checks the order and number of lines too, and an empty list for the
    // rows that must print none.
    EXPECT_EQ(lines, row.lines);
  }
}

// Calls the print method directly, without the table, so neither the family condition nor the
// "cut_seu_relstats" switch is exercised here.
TEST(SEU_VALUES, TransistorStatisticsLine) {
  CUT_SEU_VALUES v = zero_record(DEV_FAMILY_DRAVON);
  v.pmos_raw[CUT_TC_DSP] = 300;
  v.nmos_raw[CUT_TC_DSP] = 100;
  v.pmos_util[CUT_TC_DSP] = 30;
  v.nmos_util[CUT_TC_DSP] = 20;
  // Too large for 32 bits, so the line must print the count in full.
  v.pmos_raw[CUT_TC_GPIO] = 5000000000;
  platform::msg_debug_enable("CUT", 2);
  platform::MSG_CAPTURE capture;
  v.print_transistor_stats(CUT_TC_DSP, "DSP");
  // Nothing was counted for LIM, so the raw sum is 0 and the percentage must come out as 0 and not
  // as a division by zero.
  v.print_transistor_stats(CUT_TC_LIM, "LIM");
  v.print_transistor_stats(CUT_TC_GPIO, "GPIO");
  platform::msg_debug_enable("CUT", 0);
  std::vector<std::string> texts;
  // No filter here, unlike in the table test: an extra debug line during the three calls would
  // make the comparison fail.
  for (const auto& d : capture.debug_lines()) texts.push_back(d.text);
  // For DSP, 20 + 30 used of 100 + 300 raw is 50 of 400, or 12.5 percent.
  EXPECT_EQ(texts,
            (std::vector<std::string>{
                "RELSTATS DSP: nmos 20/100 pmos 30/300 total 50/400, percentage used: 12.500000%",
                "RELSTATS LIM: nmos 0/0 pmos 0/0 total 0/0, percentage used: 0.000000%",
                "RELSTATS GPIO: nmos 0/0 pmos 0/5000000000 total 0/5000000000, percentage used: 0.000000%",
            }));
}
