// The catalogue keeps its fixed numbers, and every row of every table converts
// to its names and back.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/catalog/cdb_atom_definitions.h"
#include "platform/catalog/cdb_traverse.h"
#include "platform/catalog/db_port_types.h"
#include "platform/catalog/dev_elements.h"
#include "platform/catalog/wys_primitives.h"
#include "platform/messages/msg_internal_error.h"
#include "tests/support/internal_errors.h"

namespace {

// Holds the catalogue to its numbers and to its own row lists. Fixed pairs of name and number are
// checked against both the compiled enumerator and the run-time lookup, and arrays of documented
// numbers must each have a row. For the round trips, the .def files are included again with macros
// that collect their rows, and every row is taken from value to name, text or symbol and back. A
// table's size is its largest value plus one, and where a lookup has no null or false to return,
// that number stands for not found.
struct FIXED {
  const char* table;
  const char* name;
  int enumerator;
  int expected;
};
// The name is used twice, as text for the lookup and as the enumerator itself, so the two cannot
// drift apart within a row.
#define FIXED_ROW(table, name, expected) \
  { table, #name, static_cast<int>(name), expected }

// Looks `name` up in the table's own string lookup; -1 when it is not found.
int lookup(const std::string& table, const char* name) {
  // The argument serves only to pick the enum type, and with it the overload of
  // dsym_string_to_enum; being a copy, it also takes the result.
  auto by = [name](auto out) { return dsym_string_to_enum(name, &out) ? static_cast<int>(out) : -1; };
  if (table == "in") return by(DB_INPUT_PORT_TYPE{});
  if (table == "out") return by(DB_OUTPUT_PORT_TYPE{});
  if (table == "buried") return by(DB_BURIED_PORT_TYPE{});
  if (table == "impl") return by(DEV_PHYS_IMPL_ENUM{});
  if (table == "global") return by(CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM{});
  if (table == "delay") return by(DB_DELAY_CHAIN_TYPE{});
  // Atom types, basic types and atom bits have lookup functions of their own, so they cannot go
  // through the lambda.
  if (table == "atom") {
    CDB_ATOM_TYPE type{};
    return cdb_atom_type_from_name(name, &type) ? static_cast<int>(type) : -1;
  }
  if (table == "basic") {
    CDB_ATOM_BASIC_TYPE basic{};
    return cdb_atom_basic_type_from_name(name, &basic) ? static_cast<int>(basic) : -1;
  }
  if (table == "bit") {
    CDB_ATOM_BITS_ENUM bit{};
    return cdb_atom_bit_from_name(name, &bit) ? static_cast<int>(bit) : -1;
  }
  // An unknown table tag gives -2, apart from the -1 of a missing name. No expected number is
  // negative, so either one fails the check.
  return -2;
}

TEST(CatalogNumbers, DocumentedValuesHold) {
  // Some numbers appear under two names, because an alias shares its row's value: DB_CLEAR and
  // DB_IPORT_CLEAR are both 6, DB_COMB_OUT and DB_COMBOUT both 9. The same number in another table
  // means something else, as 56 does for an implementation.
  const FIXED cases[] = {
      FIXED_ROW("in", DB_CLEAR, 6),
      FIXED_ROW("in", DB_IPORT_CLEAR, 6),
      FIXED_ROW("in", DB_CLOCK, 7),
      FIXED_ROW("in", DB_NDATA, 11),
      FIXED_ROW("in", DB_DATA_A, 12),
      FIXED_ROW("in", DB_DATA_F, 17),
      FIXED_ROW("in", DB_DATA_H, 19),
      FIXED_ROW("in", DB_DATA_IN, 20),
      FIXED_ROW("in", DB_OUTPUT_ENABLE, 22),
      FIXED_ROW("in", DB_IPORT_SCLEAR, 30),
      FIXED_ROW("in", DB_CLOCK0, 35),
      FIXED_ROW("in", DB_IPORT_CLOCK_ENABLE3, 44),
      FIXED_ROW("in", DB_IN_CLK, 71),
      FIXED_ROW("in", DB_PORT_A_DATA_IN, 83),
      FIXED_ROW("in", DB_PORT_B_ADDRESS, 110),
      FIXED_ROW("in", DB_IPORT_PORT_B_ADDRESS, 110),
      FIXED_ROW("in", DB_PORT_B_BYTE_MASK, 174),
      FIXED_ROW("in", DB_CLOCK_SELECT, 274),
      FIXED_ROW("in", DB_AX, 408),
      FIXED_ROW("in", DB_FY, 419),
      FIXED_ROW("in", DB_CHAININ, 551),
      FIXED_ROW("in", DB_DYNAMIC_TERMINATION_CONTROL_IN, 577),
      FIXED_ROW("in", DB_AZ, 3051),
      FIXED_ROW("in", DB_IPORT_FBCLK, 3352),
      FIXED_ROW("in", DB_BZ, 3372),
      FIXED_ROW("in", DB_PORT_A2_ADDRESS, 3661),
      FIXED_ROW("in", DB_FP32_ADDER_A, 3677),
      FIXED_ROW("in", DB_DISABLE_CHAINOUT, 3686),
      FIXED_ROW("in", DB_RX_PMA_DATA_IN, 21577),
      FIXED_ROW("out", DB_DATA_OUT, 3),
      FIXED_ROW("out", DB_COMB_OUT, 9),
      FIXED_ROW("out", DB_COMBOUT, 9),
      FIXED_ROW("out", DB_REG_OUT, 10),
      FIXED_ROW("out", DB_REGOUT, 10),
      FIXED_ROW("out", DB_CLOCK_OUT, 22),
      FIXED_ROW("out", DB_PORT_A_DATA_OUT, 41),
      FIXED_ROW("out", DB_PORT_B_DATA_OUT, 42),
      FIXED_ROW("out", DB_SCANOUT, 227),
      FIXED_ROW("out", DB_RESULTA, 367),
      FIXED_ROW("out", DB_PORT_B_ECC_STATUS, 517),
      FIXED_ROW("out", DB_CHAINOUT, 809),
      FIXED_ROW("out", DB_FP32_RESULT, 4845),
      FIXED_ROW("out", DB_FP16_ADDER_ZERO, 4869),
      FIXED_ROW("out", DB_CORE_CLOCK_OUT_24783, 24783),
      FIXED_ROW("buried", DB_BURIED_PORT_28, 28),
      FIXED_ROW("buried", DB_BURIED_PORT_273, 273),
      FIXED_ROW("atom", CDB_ATOM_BOUNDARY_PORT_ENUM, 2),
      FIXED_ROW("atom", CDB_ATOM_DRAVON_LCELL_COMB_ENUM, 9),
      FIXED_ROW("atom", CDB_ATOM_DRAVON_FF_ENUM, 37),
      FIXED_ROW("atom", CDB_ATOM_PELGAR_LCELL_COMB_ENUM, 45),
      FIXED_ROW("atom", CDB_ATOM_HALVRIN_IO_12_LANE_ENUM, 99),
      FIXED_ROW("atom", CDB_ATOM_HALVRIN_IOPLL_ENUM, 101),
      FIXED_ROW("atom", CDB_ATOM_PELGAR_REFCLK_INPUT_ENUM, 266),
      FIXED_ROW("atom", CDB_ATOM_DRAVON_IOPLL_ENUM, 380),
      FIXED_ROW("basic", CDB_ATOM_CMU_FPLL_ENUM, 11),
      FIXED_ROW("basic", CDB_ATOM_HSSI_OV2_PMA_RX_BUF_ENUM, 121),
      FIXED_ROW("basic", CDB_ATOM_HSSI_PMA_LC_PLL_ENUM, 167),
      FIXED_ROW("basic", CDB_ATOM_HSSI_REFCLK_DIVIDER_ENUM, 179),
      FIXED_ROW("basic", CDB_ATOM_PLL_ENUM, 228),
      FIXED_ROW("bit", CDB_ATOM_BITS_INPUT, 4),
      FIXED_ROW("bit", CDB_ATOM_BITS_OUTPUT, 5),
      FIXED_ROW("bit", CDB_ATOM_BITS_VIRTUAL_IO, 41),
      FIXED_ROW("bit", CDB_ATOM_BITS_DONT_MOD, 42),
      FIXED_ROW("bit", CDB_ATOM_BITS_SHARED_ARITH, 43),
      FIXED_ROW("bit", CDB_ATOM_BITS_EXTENDED_LUT, 44),
      FIXED_ROW("impl", HLE, 56),
      FIXED_ROW("impl", HLE_FLIP_X_ROT_180, 57),
      FIXED_ROW("impl", LAB_FF, 394),
      FIXED_ROW("impl", LUT_FF, 396),
      FIXED_ROW("impl", IO_IN_FF, 398),
      FIXED_ROW("impl", IO_OCT_FF, 401),
      FIXED_ROW("impl", ZELO_FF, 403),
      FIXED_ROW("impl", IO_RESYNC_FF, 558),
      FIXED_ROW("global", CDB_ATOM_ITERM_GLOBAL_TYPE_NONE, 0),
      FIXED_ROW("global", CDB_ATOM_ITERM_GLOBAL_TYPE_12, 12),
      FIXED_ROW("delay", DB_DELAY_CHAIN_TCO, 5),
      FIXED_ROW("delay", DB_DELAY_CHAIN_PAD_TO_CORE, 8),
      FIXED_ROW("in", DB_DATA_B, 13),
      FIXED_ROW("in", DB_DATA_C, 14),
      FIXED_ROW("in", DB_DATA_D, 15),
      FIXED_ROW("in", DB_DATA_E, 16),
      FIXED_ROW("in", DB_DATA_G, 18),
      FIXED_ROW("in", DB_CLOCK1, 36),
      FIXED_ROW("in", DB_CLEAR0, 39),
      FIXED_ROW("in", DB_CLEAR1, 40),
      FIXED_ROW("in", DB_IPORT_CLOCK_ENABLE0, 41),
      FIXED_ROW("in", DB_IPORT_CLOCK_ENABLE1, 42),
      FIXED_ROW("in", DB_IPORT_CLOCK_ENABLE2, 43),
      FIXED_ROW("in", DB_PORT_A_WRITE_ENABLE, 90),
      FIXED_ROW("in", DB_PORT_A_READ_ENABLE, 91),
      FIXED_ROW("in", DB_PORT_B_DATA_IN, 95),
      FIXED_ROW("in", DB_PORT_B_WRITE_ENABLE, 102),
      FIXED_ROW("in", DB_PORT_B_READ_ENABLE, 103),
      FIXED_ROW("in", DB_PORT_A_ADDRESS, 109),
      FIXED_ROW("in", DB_PORT_A_BYTE_MASK, 173),
      FIXED_ROW("in", DB_ECC_ENCODER_BYPASS, 3658),
      FIXED_ROW("in", DB_ECC_ENCODER_PARITY, 3659),
      FIXED_ROW("in", DB_PORT_B2_ADDRESS, 3660),
      FIXED_ROW("atom", CDB_ATOM_HALVRIN_REFCLK_INPUT_ENUM, 103),
      FIXED_ROW("atom", CDB_ATOM_HALVRIN_TILE_CTRL_ENUM, 107),
      FIXED_ROW("atom", CDB_ATOM_PELGAR_IO_12_LANE_ENUM, 253),
      FIXED_ROW("atom", CDB_ATOM_PELGAR_IO_SERDES_DPA_ENUM, 255),
      FIXED_ROW("atom", CDB_ATOM_PELGAR_IOPLL_ENUM, 256),
      FIXED_ROW("atom", CDB_ATOM_PELGAR_TILE_CTRL_ENUM, 291),
      FIXED_ROW("basic", CDB_ATOM_HSSI_OV2_PMA_TX_BUF_ENUM, 126),
      FIXED_ROW("basic", CDB_ATOM_HSSI_OV_PMA_RX_BUF_ENUM, 136),
      FIXED_ROW("basic", CDB_ATOM_HSSI_OV_PMA_TX_BUF_ENUM, 139),
      FIXED_ROW("basic", CDB_ATOM_HSSI_PIPE_GEN1_2_ENUM, 155),
      FIXED_ROW("basic", CDB_ATOM_HSSI_PMA_CDR_PLL_ENUM, 161),
      FIXED_ROW("basic", CDB_ATOM_HSSI_PMA_CGB_MASTER_ENUM, 165),
      FIXED_ROW("basic", CDB_ATOM_HSSI_PMA_RX_BUF_ENUM, 170),
      FIXED_ROW("basic", CDB_ATOM_HSSI_PMA_TX_BUF_ENUM, 175),
      FIXED_ROW("impl", IO_OUT_FF, 399),
      FIXED_ROW("impl", IO_OE_FF, 400),
  };
  for (const FIXED& c : cases) {
    // This compares the number compiled into callers, the next check the one found by name at run
    // time. An enum and a table that disagree fail one of the two.
    EXPECT_EQ(c.enumerator, c.expected) << c.name;
    EXPECT_EQ(lookup(c.table, c.name), c.expected) << c.name << " in table " << c.table;
  }
  EXPECT_EQ(CDB_ATOM_ITERM_GLOBAL_TYPE_BEGIN, 0);
  // END and MAX both lie one past the last global type, 12.
  EXPECT_EQ(CDB_ATOM_ITERM_GLOBAL_TYPE_END, 13);
  EXPECT_EQ(CDB_ATOM_ITERM_GLOBAL_TYPE_MAX, 13);
}

// Every value the catalogue documents by number, table by table; each must be a row of ours
// (the documents leave the other values free, so rows may be added without touching these).
constexpr int k_documented_input_ports[] = {
    0, 1, 2, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22, 25, 27, 29, 30, 31, 32, 33,
    34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 46, 47, 57, 61, 67, 68, 69, 70, 71, 72, 73, 77, 82, 83,
    84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106,
    107, 108, 109, 110, 111, 122, 163, 169, 171, 172, 173, 174, 179, 182, 183, 184, 187, 193, 194, 195,
    196, 200, 203, 244, 271, 273, 274, 275, 276, 279, 281, 283, 284, 285, 286, 287, 288, 289, 290, 291,
    293, 294, 295, 359, 362, 367, 368, 369, 370, 375, 376, 392, 408, 409, 410, 411, 412, 413, 414, 415,
    416, 417, 418, 419, 460, 461, 462, 468, 489, 539, 549, 550, 551, 552, 553, 554, 555, 556, 557, 558,
    559, 577, 578, 589, 590, 591, 689, 695, 698, 700, 702, 761, 772, 850, 2231, 2905, 3051, 3053, 3055,
    3056, 3058, 3059, 3060, 3164, 3204, 3205, 3206, 3207, 3269, 3352, 3358, 3359, 3361, 3362, 3368,
    3369, 3370, 3372, 3374, 3612, 3613, 3657, 3658, 3659, 3660, 3661, 3677, 3678, 3679, 3680, 3681,
    3682, 3683, 3684, 3685, 3686, 3687, 3689, 3690, 3691, 3693, 3694, 3696, 3697, 5077, 5078, 5079,
    5080, 5081, 5082, 5083, 5084, 5085, 5086, 5087, 5195, 14262, 14263, 14264, 14267, 14268, 14272,
    14274, 14281, 14282, 14525, 14526, 14527, 14528, 14529, 14530, 14531, 14532, 14533, 14534, 14535,
    14536, 14537, 14538, 14539, 14559, 16957, 17217, 20577, 21577};
// Numbers are sparse and reach 24783, so the size of the enum says little about how many ports
// there are.
constexpr int k_documented_output_ports[] = {
    0, 2, 3, 7, 8, 9, 10, 13, 15, 16, 17, 22, 37, 41, 42, 43, 44, 45, 106, 107, 111, 112, 113, 114, 115,
    116, 129, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155,
    156, 157, 158, 159, 160, 161, 162, 163, 166, 167, 168, 169, 170, 171, 172, 173, 176, 177, 178, 179,
    180, 181, 182, 183, 184, 185, 227, 254, 255, 256, 257, 258, 259, 261, 267, 268, 354, 367, 368, 388,
    399, 400, 402, 487, 490, 491, 493, 494, 495, 496, 497, 498, 499, 500, 501, 502, 503, 504, 505, 506,
    507, 508, 509, 510, 511, 512, 517, 809, 4151, 4359, 4361, 4388, 4436, 4549, 4550, 4551, 4552, 4554,
    4555, 4556, 4557, 4559, 4561, 4562, 4563, 4564, 4565, 4566, 4567, 4568, 4569, 4570, 4571, 4572,
    4573, 4574, 4575, 4576, 4577, 4578, 4579, 4580, 4581, 4582, 4583, 4584, 4585, 4627, 4641, 4797,
    4798, 4799, 4800, 4811, 4830, 4845, 4854, 4855, 4856, 4857, 4860, 4861, 4862, 4863, 4866, 4867,
    4868, 4869, 4872, 4873, 4874, 4875, 4876, 4877, 4878, 4879, 4880, 4881, 4882, 4883, 4884, 4885,
    4886, 4887, 6237, 6637, 14845, 14856, 14857, 14858, 14942, 14953, 15185, 15186, 15187, 15188, 15210,
    16765, 16811, 17038, 17039, 17040, 17107, 17108, 17109, 17142, 17211, 21176, 21310, 21311, 24783};
constexpr int k_documented_buried_ports[] = {
    28, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 102, 103, 145, 157, 160, 256, 257, 258, 259, 264, 267,
    270, 273};
// Nearly all types lie at 380 or below; 10106 stands far apart, which leaves a long gap that
// lookups must answer as no type.
constexpr int k_documented_atom_types[] = {
    1, 2, 5, 6, 7, 9, 10, 11, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54,
    57, 61, 64, 70, 73, 74, 75, 76, 77, 78, 79, 87, 88, 99, 101, 103, 107, 167, 168, 253, 255, 256, 265,
    266, 291, 297, 298, 344, 358, 361, 363, 368, 380, 10106};
constexpr int k_documented_basic_types[] = {
    2, 4, 11, 29, 31, 36, 111, 117, 119, 121, 126, 134, 136, 139, 155, 160, 161, 165, 167, 170, 172,
    173, 174, 175, 178, 179, 184, 186, 199, 201, 203, 204, 205, 210, 212, 221, 223, 228, 229, 232, 259,
    10009};
// Only part of the range 0 to 55 is listed here; that the range has no gaps is checked with the
// rows of the atom bits.
constexpr int k_documented_atom_bits[] = {
    2, 4, 5, 6, 7, 18, 20, 21, 22, 23, 24, 25, 26, 28, 29, 30, 37, 39, 41, 42, 43, 44, 45, 46, 50, 53,
    55};
constexpr int k_documented_phys_impls[] = {
    1, 56, 57, 394, 395, 396, 398, 399, 400, 401, 402, 403, 558};
// A subset again: 1, 2, 7 and 9 are not listed, although the enum runs up to 12.
constexpr int k_documented_global_types[] = {
    0, 3, 4, 5, 6, 8, 10, 11, 12};
constexpr int k_documented_delay_chains[] = {
    2, 3, 4, 5, 6, 7, 8, 9};

// Turns the overloads for different enums into functions of one plain signature, so that they fit
// the is_row column below. A number counts as a row when it has a name.
template <typename E>
bool named_enum(int v) {
  return dsym_enum_to_string(static_cast<E>(v)) != nullptr;
}

TEST(CatalogNumbers, EveryDocumentedValueIsARow) {
  struct TABLE {
    const char* what;
    // A span lets arrays of different lengths share one column; it only refers to the arrays,
    // which live as long as the program.
    std::span<const int> values;
    // A plain function pointer, so the lambdas put here must not capture anything.
    bool (*is_row)(int);
  };
  const TABLE tables[] = {
      {"input port", k_documented_input_ports, named_enum<DB_INPUT_PORT_TYPE>},
      {"output port", k_documented_output_ports, named_enum<DB_OUTPUT_PORT_TYPE>},
      {"buried port", k_documented_buried_ports, named_enum<DB_BURIED_PORT_TYPE>},
      {"atom type", k_documented_atom_types,
       [](int v) { return cdb_atom_type_is_valid(static_cast<CDB_ATOM_TYPE>(v)); }},
      {"basic type", k_documented_basic_types,
       [](int v) { return cdb_atom_basic_type_name(static_cast<CDB_ATOM_BASIC_TYPE>(v)) != nullptr; }},
      {"atom bit", k_documented_atom_bits,
       [](int v) { return cdb_atom_bit_name(static_cast<CDB_ATOM_BITS_ENUM>(v)) != nullptr; }},
      {"implementation", k_documented_phys_impls, named_enum<DEV_PHYS_IMPL_ENUM>},
      {"global type", k_documented_global_types, named_enum<CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM>},
      {"delay chain", k_documented_delay_chains, named_enum<DB_DELAY_CHAIN_TYPE>},
  };
  for (const TABLE& table : tables) {
    // A missing value does not stop the loop, so one run reports every gap.
    for (int v : table.values) EXPECT_TRUE(table.is_row(v)) << table.what << " " << v;
  }
}

// What the documents state about the sizes: the run-time sized enums end past the largest value
// used anywhere, the atom bits are exactly 0..55, global types 0..12 and delay values 0..3.
TEST(CatalogNumbers, DocumentedSizes) {
  // Only a lower bound: the maximum is one past the largest value, so with 273 in use it must be
  // at least 274, and added rows may raise it.
  EXPECT_GT(dsym_get_max_enum<DB_BURIED_PORT_TYPE>(), 273u);
  EXPECT_GT(dsym_get_max_cdb_atom_type(), 10106u);
  EXPECT_GT(dsym_get_max_cdb_atom_basic_type(), 10009u);
  // An exact size, unlike the bounds above: adding a bit has to change this number as well.
  EXPECT_EQ(CDB_ATOM_BITS_COUNT, 56);
  EXPECT_EQ(dsym_get_max_enum<CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM>(), 13u);
  EXPECT_EQ(dsym_get_max_enum<DB_DELAY_VALUE_TYPE>(), 4u);
  // Listed in the order of their values, so the index is the value: 0 is OFF and 3 is MEDIUM.
  const char* const delay_texts[] = {"OFF", "ON", "SMALL", "MEDIUM"};
  for (int v = 0; v < 4; ++v) {
    // ENUM_STRING_REP_USER asks for the user text; without it the call gives the enumerator's
    // name.
    EXPECT_STREQ(dsym_enum_to_string(static_cast<DB_DELAY_VALUE_TYPE>(v), ENUM_STRING_REP_USER), delay_texts[v]);
  }
}

TEST(CatalogNumbers, TraversalModes) {
  // The modes are a scoped enum, so their numbers show only through a cast. They are pinned one by
  // one because a reordering would compile without complaint.
  EXPECT_EQ(static_cast<int>(CDB_TRAVERSE::LOCAL), 0);
  EXPECT_EQ(static_cast<int>(CDB_TRAVERSE::FLATTEN), 1);
  EXPECT_EQ(static_cast<int>(CDB_TRAVERSE::FLATTEN_WITH_BOUNDARIES), 2);
  EXPECT_EQ(static_cast<int>(CDB_TRAVERSE::RAW), 3);
  EXPECT_EQ(CDB_TRAVERSE_COUNT, 4);
  EXPECT_STREQ(cdb_traverse_name(CDB_TRAVERSE::FLATTEN_WITH_BOUNDARIES), "FLATTEN_WITH_BOUNDARIES");
  // The count is the first number without a mode, and its name is null.
  EXPECT_EQ(cdb_traverse_name(static_cast<CDB_TRAVERSE>(4)), nullptr);
}

// The rows of one table as its .def file lists them.
struct ROW {
  std::string name;
  int value;
  // Stays empty for aliases and for tables that list no text of their own.
  std::string text;
};

// The size a table with these rows must report. Values 2 and 9 give 10; no rows give 0, since the
// search starts at -1.
int max_plus_one(const std::vector<ROW>& rows) {
  int largest = -1;
  for (const ROW& row : rows) largest = std::max(largest, row.value);
  return largest + 1;
}

// Takes each row from its value to name, user text and symbol, and back from all three; then the
// aliases, and last the answers for things that are no port. E is the port enum and NS the tag of
// its symbol namespace, which must belong together.
template <typename E, typename NS>
void expect_port_table_round_trips(const std::vector<ROW>& rows, const std::vector<ROW>& aliases) {
  std::set<std::string> texts;
  for (const ROW& row : rows) {
    const auto value = static_cast<E>(row.value);
    EXPECT_STREQ(dsym_enum_to_string(value), row.name.c_str());
    EXPECT_STREQ(dsym_enum_to_string(value, ENUM_STRING_REP_USER), row.text.c_str()) << row.name;
    EXPECT_FALSE(row.text.empty()) << row.name << " has no user text";
    // insert reports false for a text seen before. A repeated text could lead back to only one of
    // its two ports.
    EXPECT_TRUE(texts.insert(row.text).second) << "user text " << row.text << " repeated";
    E back{};
    // Stops the test on failure, since back would otherwise still hold its starting value or that
    // of an earlier lookup.
    ASSERT_TRUE(dsym_string_to_enum(row.name.c_str(), &back)) << row.name;
    EXPECT_EQ(back, value);
    ASSERT_TRUE(dsym_string_to_enum(row.text.c_str(), &back)) << row.text;
    EXPECT_EQ(back, value) << row.text;
    const KSYM symbol = dsym_enum_to_symbol(value);
    // Port symbols carry the enumerator's name, not the user text; basic types and implementations
    // do it the other way round.
    EXPECT_STREQ(symbol.cname(), row.name.c_str());
    EXPECT_EQ(KSYM::get(KSYM_SCOPED_SYMBOL<NS>::namespace_symbol(), row.name.c_str()), symbol);
    // The plain symbol first has to become one of the scoped type, which is what selects the right
    // overload of dsym_symbol_to_enum.
    EXPECT_EQ(dsym_symbol_to_enum(*KSYM_SCOPED_SYMBOL<NS>::from_symbol(symbol)), value) << row.name;
  }
  for (const ROW& alias : aliases) {
    E back{};
    ASSERT_TRUE(dsym_string_to_enum(alias.name.c_str(), &back)) << alias.name;
    // Aliases work in one direction only: they lead to the value, while the value answers with the
    // name of its own row, as checked above.
    EXPECT_EQ(static_cast<int>(back), alias.value) << alias.name;
    EXPECT_EQ(dsym_symbol_to_enum(KSYM_SCOPED_SYMBOL<NS>::get(alias.name.c_str())), back) << alias.name;
  }
  const unsigned max = dsym_get_max_enum<E>();
  // Worked out from the rows themselves, so a new largest port needs no change here.
  EXPECT_EQ(max, static_cast<unsigned>(max_plus_one(rows)));
  EXPECT_EQ(dsym_enum_to_string(static_cast<E>(max)), nullptr);
  // The past-the-end value is the answer for a symbol that names no port; as the check above
  // shows, it has no name itself.
  EXPECT_EQ(dsym_symbol_to_enum(KSYM_SCOPED_SYMBOL<NS>()), static_cast<E>(max)) << "null symbol is no port";
  // A value that no lookup returns, so that the last check can prove a failed lookup leaves the
  // output alone.
  E untouched = static_cast<E>(-5);
  EXPECT_FALSE(dsym_string_to_enum("no such port", &untouched));
  EXPECT_FALSE(dsym_string_to_enum(nullptr, &untouched));
  EXPECT_EQ(untouched, static_cast<E>(-5));
}

TEST(CatalogRoundTrips, InputPorts) {
  std::vector<ROW> rows, aliases;
// Including the .def file with this definition turns each of its rows into a push_back, so the
// expected list comes from the same source as the catalogue. The macros must be undefined
// afterwards, because the next test defines them again.
#define DB_PORT(name, value, text) rows.push_back({#name, value, text});
// Here name is the enumerator the alias stands for; it converts to its number, which becomes the
// expected value.
#define DB_PORT_ALIAS(alias, name) aliases.push_back({#alias, name, ""});
#include "platform/catalog/db_input_ports.def"
#undef DB_PORT_ALIAS
#undef DB_PORT
  expect_port_table_round_trips<DB_INPUT_PORT_TYPE, DB_INPUT_PORT_TYPE_NAMESPACE>(rows, aliases);
}

TEST(CatalogRoundTrips, OutputPorts) {
  std::vector<ROW> rows, aliases;
#define DB_PORT(name, value, text) rows.push_back({#name, value, text});
#define DB_PORT_ALIAS(alias, name) aliases.push_back({#alias, name, ""});
#include "platform/catalog/db_output_ports.def"
#undef DB_PORT_ALIAS
#undef DB_PORT
  expect_port_table_round_trips<DB_OUTPUT_PORT_TYPE, DB_OUTPUT_PORT_TYPE_NAMESPACE>(rows, aliases);
}

TEST(CatalogRoundTrips, BuriedPorts) {
  // aliases stays empty here. No DB_PORT_ALIAS is defined for this include, so an alias row in the
  // file would not compile.
  std::vector<ROW> rows, aliases;
#define DB_PORT(name, value, text) rows.push_back({#name, value, text});
#include "platform/catalog/db_buried_ports.def"
#undef DB_PORT
  expect_port_table_round_trips<DB_BURIED_PORT_TYPE, DB_BURIED_PORT_TYPE_NAMESPACE>(rows, aliases);
}

// The input and output namespaces are apart: "DB_CLOCK_OUT" is no input port even though both
// enums use 22.
TEST(CatalogRoundTrips, PortNamespacesAreSeparate) {
  DB_INPUT_PORT_TYPE in{};
  // The string is a valid name in the output table, so this shows that the type of the output
  // argument decides which table is searched.
  EXPECT_FALSE(dsym_string_to_enum("DB_CLOCK_OUT", &in));
  EXPECT_STREQ(dsym_enum_to_string(static_cast<DB_INPUT_PORT_TYPE>(22)), "DB_OUTPUT_ENABLE");
  EXPECT_STREQ(dsym_enum_to_string(static_cast<DB_OUTPUT_PORT_TYPE>(22)), "DB_CLOCK_OUT");
  EXPECT_NE(dsym_enum_to_symbol(DB_OUTPUT_ENABLE).get_namespace(),
            dsym_enum_to_symbol(DB_CLOCK_OUT).get_namespace());
  // Asking the input namespace for an output name ends at the input enum's past-the-end value, as
  // a null symbol does.
  EXPECT_EQ(dsym_symbol_to_enum(KSYM_SCOPED_SYMBOL<DB_INPUT_PORT_TYPE_NAMESPACE>::get("DB_CLOCK_OUT")),
            static_cast<DB_INPUT_PORT_TYPE>(dsym_get_max_enum<DB_INPUT_PORT_TYPE>()));
}

TEST(CatalogRoundTrips, AtomTypes) {
  // Atom rows carry a basic type and an element name, which the shared ROW has no place for.
  struct ATOM_ROW {
    std::string name;
    int value;
    CDB_ATOM_BASIC_TYPE basic;
    std::string element;
  };
  std::vector<ATOM_ROW> rows;
#define CDB_KINDS(...) 0
// The kinds column is accepted so that the rows parse, but it is not stored.
#define CDB_ATOM_TYPE_ROW(name, value, basic, element, kinds) rows.push_back({#name, value, basic, element});
#include "platform/catalog/cdb_atom_types.def"
#undef CDB_ATOM_TYPE_ROW
#undef CDB_KINDS
  const CDB_ATOM_DEFINITIONS* defs = CDB_ATOM_DEFINITIONS::get_instance();
  const DBS_TRANSLATOR translator;
  std::set<std::string> debug_names;
  int largest = -1;
  for (const ATOM_ROW& row : rows) {
    // Kept for the size check after the loop.
    largest = std::max(largest, row.value);
    const auto type = static_cast<CDB_ATOM_TYPE>(row.value);
    EXPECT_TRUE(cdb_atom_type_is_valid(type)) << row.name;
    EXPECT_STREQ(cdb_atom_type_name(type), row.name.c_str());
    EXPECT_EQ(cdb_get_atom_basic_type(type), row.basic) << row.name;
    const CDB_ATOM_DEFINITION* def = defs->get_definition(type);
    ASSERT_NE(def, nullptr) << row.name;
    EXPECT_EQ(def->get_atom_type(), type);
    // The element is held as a std::string, so this compares the characters and not two pointers.
    EXPECT_EQ(def->get_dev_element(), row.element) << row.name;
    // The same basic type must come from the definition object as from the free function above.
    EXPECT_EQ(def->get_basic_type(), row.basic) << row.name;
    EXPECT_FALSE(def->is_pure_dynamic()) << row.name;
    const char* debug = translator.get_debug_string_name(type);
    // Must stop the test, as a null pointer would go into a std::string just below.
    ASSERT_NE(debug, nullptr);
    // The debug name is the enumerator without its fixed ends: DRAVON_FF stands for
    // CDB_ATOM_DRAVON_FF_ENUM.
    EXPECT_EQ("CDB_ATOM_" + std::string(debug) + "_ENUM", row.name);
    // Debug names are also used as lookup keys, so two types may not share one.
    EXPECT_TRUE(debug_names.insert(debug).second) << debug;
    EXPECT_EQ(translator.get_atom_type_by_string(debug), type) << debug;
    // The lookup takes the full enumerator name as well as the short form.
    EXPECT_EQ(translator.get_atom_type_by_string(row.name.c_str()), type) << row.name;
  }
  // The gaps count too: with 10106 as the largest type, this would be 10107.
  EXPECT_EQ(defs->static_size(), static_cast<unsigned>(largest + 1));
  // The overall maximum may be larger than the static part but never smaller, or a static type
  // could equal the value that means no type.
  EXPECT_GE(dsym_get_max_cdb_atom_type(), defs->static_size());
  const auto none = static_cast<CDB_ATOM_TYPE>(dsym_get_max_cdb_atom_type());
  EXPECT_EQ(translator.get_atom_type_by_string("NO_SUCH_ATOM"), none);
  EXPECT_EQ(translator.get_atom_type_by_string(nullptr), none);
  // Each of these must be refused by all four lookups, in the manner of each: false, null, null
  // and the past-the-end basic type.
  for (int hole : {-1, 0, 13, 12, 10105}) {
    EXPECT_FALSE(cdb_atom_type_is_valid(static_cast<CDB_ATOM_TYPE>(hole))) << hole;
    EXPECT_EQ(defs->get_definition(static_cast<CDB_ATOM_TYPE>(hole)), nullptr) << hole;
    EXPECT_EQ(translator.get_debug_string_name(static_cast<CDB_ATOM_TYPE>(hole)), nullptr) << hole;
    EXPECT_EQ(cdb_get_atom_basic_type(static_cast<CDB_ATOM_TYPE>(hole)),
              static_cast<CDB_ATOM_BASIC_TYPE>(dsym_get_max_cdb_atom_basic_type()));
  }
}

TEST(CatalogRoundTrips, BasicTypes) {
  std::vector<ROW> rows;
// The file lists no text for basic types, so the loop below can only demand that the text is a
// part of the enumerator's name.
#define CDB_BASIC_TYPE(name, value) rows.push_back({#name, value, ""});
#include "platform/catalog/cdb_atom_basic_types.def"
#undef CDB_BASIC_TYPE
  const DBS_TRANSLATOR translator;
  const KSYM ns = KSYM_SCOPED_SYMBOL<CDB_ATOM_BASIC_TYPE_NAMESPACE>::namespace_symbol();
  for (const ROW& row : rows) {
    const auto basic = static_cast<CDB_ATOM_BASIC_TYPE>(row.value);
    EXPECT_STREQ(cdb_atom_basic_type_name(basic), row.name.c_str());
    const char* text = cdb_atom_basic_type_text(basic);
    // Must stop the test on null, since the text is searched for and streamed right after.
    ASSERT_NE(text, nullptr) << row.name;
    EXPECT_NE(row.name.find(text), std::string::npos) << text << " is not part of " << row.name;
    EXPECT_STREQ(translator.get_debug_string_name(basic), text);
    EXPECT_EQ(translator.get_atom_basic_type_by_string(text), basic) << text;
    EXPECT_EQ(translator.get_atom_basic_type_by_string(row.name.c_str()), basic) << row.name;
    const auto symbol = dsym_enum_to_symbol(basic);
    // Symbols of basic types are interned by text, for example FF, and not by the full enumerator
    // name.
    EXPECT_EQ(symbol.symbol(), KSYM::get(ns, text)) << text;
    EXPECT_EQ(dsym_symbol_to_enum(symbol), basic) << text;
  }
  EXPECT_EQ(dsym_get_max_cdb_atom_basic_type(), static_cast<unsigned>(max_plus_one(rows)));
  // An unknown string gives the past-the-end value, so callers must compare with the maximum
  // before using the result.
  EXPECT_EQ(translator.get_atom_basic_type_by_string("NO_SUCH_BASIC"),
            static_cast<CDB_ATOM_BASIC_TYPE>(dsym_get_max_cdb_atom_basic_type()));
}

// The symbols that callers intern by text reach the basic types they mean.
TEST(CatalogRoundTrips, BasicTypeSymbolsByText) {
  using SCOPED = KSYM_SCOPED_SYMBOL<CDB_ATOM_BASIC_TYPE_NAMESPACE>;
  EXPECT_EQ(dsym_symbol_to_enum(SCOPED::get("FF")), CDB_ATOM_FF_ENUM);
  EXPECT_EQ(dsym_symbol_to_enum(SCOPED::get("INPUT_DELAY_CHAIN")), CDB_ATOM_INPUT_DELAY_CHAIN_ENUM);
  EXPECT_EQ(dsym_symbol_to_enum(SCOPED::get("OE_DELAY_CHAIN")), CDB_ATOM_OE_DELAY_CHAIN_ENUM);
  EXPECT_EQ(dsym_symbol_to_enum(SCOPED::get("OUT_DELAY_CHAIN")), CDB_ATOM_OUT_DELAY_CHAIN_ENUM);
  EXPECT_EQ(dsym_symbol_to_enum(SCOPED::get("CB_CORE")), CDB_ATOM_CB_CORE_ENUM);
  EXPECT_EQ(dsym_symbol_to_enum(SCOPED::get("NOC_INITIATOR")), CDB_ATOM_NOC_INITIATOR_ENUM);
  // use interns a text that no basic type has. Converting that symbol is an internal error here,
  // whereas an unknown implementation mode gives the past-the-end value.
  const auto e = platform::test::internal_error_of([] { dsym_symbol_to_enum(SCOPED::use("NOT_A_BASIC_TYPE")); });
  // Without an error there is nothing to read the text from, so the test stops here.
  ASSERT_TRUE(e);
  EXPECT_EQ(e->text(), "this->is_initialized()");
}

TEST(CatalogRoundTrips, AtomBits) {
  std::vector<ROW> rows;
#define CDB_ATOM_BIT(name, value) rows.push_back({#name, value, ""});
#include "platform/catalog/cdb_atom_bits.def"
#undef CDB_ATOM_BIT
  // Must stop on a mismatch, because the loop below indexes rows up to this count.
  ASSERT_EQ(static_cast<int>(rows.size()), CDB_ATOM_BITS_COUNT);
  // Row i must have value i. Together with the count, this proves that the bits fill 0 to 55 with
  // no gap and no repeat.
  for (int i = 0; i < CDB_ATOM_BITS_COUNT; ++i) EXPECT_EQ(rows[i].value, i) << "bits are listed in order";
  std::set<std::string> texts;
  for (const ROW& row : rows) {
    const auto bit = static_cast<CDB_ATOM_BITS_ENUM>(row.value);
    EXPECT_STREQ(cdb_atom_bit_name(bit), row.name.c_str());
    const std::string text = cdb_atom_bit_text(bit);
    EXPECT_EQ("CDB_ATOM_BITS_" + text, row.name);
    EXPECT_TRUE(texts.insert(text).second);
    CDB_ATOM_BITS_ENUM back{};
    // Bits are found by the short text and, two lines on, by the full enumerator name: DONT_MOD
    // and CDB_ATOM_BITS_DONT_MOD mean the same bit.
    ASSERT_TRUE(cdb_atom_bit_from_name(text.c_str(), &back));
    EXPECT_EQ(back, bit);
    ASSERT_TRUE(cdb_atom_bit_from_name(row.name.c_str(), &back));
    EXPECT_EQ(back, bit);
  }
  EXPECT_STREQ(cdb_atom_bit_text(CDB_ATOM_BITS_DONT_MOD), "DONT_MOD");
  EXPECT_EQ(cdb_atom_bit_name(static_cast<CDB_ATOM_BITS_ENUM>(56)), nullptr);
}

// Checks name and user text in both directions and the size of the enum. Symbols are left to the
// caller, as not every enum used here has them tested.
template <typename E>
void expect_small_table_round_trips(const std::vector<ROW>& rows) {
  for (const ROW& row : rows) {
    const auto value = static_cast<E>(row.value);
    EXPECT_STREQ(dsym_enum_to_string(value), row.name.c_str());
    EXPECT_STREQ(dsym_enum_to_string(value, ENUM_STRING_REP_USER), row.text.c_str());
    E back{};
    ASSERT_TRUE(dsym_string_to_enum(row.name.c_str(), &back)) << row.name;
    EXPECT_EQ(back, value);
    ASSERT_TRUE(dsym_string_to_enum(row.text.c_str(), &back)) << row.text;
    EXPECT_EQ(back, value);
  }
  // A row added with a new largest value moves this number by itself; only the sizes written out
  // by hand have to be updated.
  EXPECT_EQ(dsym_get_max_enum<E>(), static_cast<unsigned>(max_plus_one(rows)));
}

TEST(CatalogRoundTrips, SmallNetlistEnums) {
  std::vector<ROW> impls, globals, chains, values;
// The third column of this file is the symbol's text. It is stored as the user text, so the check
// below also demands that the two are the same.
#define DEV_PHYS_IMPL_ROW(name, value, symbol) impls.push_back({#name, value, symbol});
#include "platform/catalog/dev_phys_impls.def"
#undef DEV_PHYS_IMPL_ROW
#define CDB_GLOBAL_TYPE_ROW(name, value, text) globals.push_back({#name, value, text});
#include "platform/catalog/cdb_iterm_global_types.def"
#undef CDB_GLOBAL_TYPE_ROW
#define DB_DELAY_CHAIN_ROW(name, value, text) chains.push_back({#name, value, text});
#include "platform/catalog/db_delay_chain_types.def"
#undef DB_DELAY_CHAIN_ROW
#define DB_DELAY_VALUE_ROW(name, value, text) values.push_back({#name, value, text});
#include "platform/catalog/db_delay_values.def"
#undef DB_DELAY_VALUE_ROW
  expect_small_table_round_trips<DEV_PHYS_IMPL_ENUM>(impls);
  expect_small_table_round_trips<CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM>(globals);
  expect_small_table_round_trips<DB_DELAY_CHAIN_TYPE>(chains);
  expect_small_table_round_trips<DB_DELAY_VALUE_TYPE>(values);
  EXPECT_EQ(dsym_get_max_enum<CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM>(), 13u);

  using SCOPED = KSYM_SCOPED_SYMBOL<DEV_PHYS_IMPL_NAMESPACE>;
  for (const ROW& row : impls) {
    const auto impl = static_cast<DEV_PHYS_IMPL_ENUM>(row.value);
    // An implementation's symbol carries the text and not the enumerator: LAB_FF appears as LAB.
    EXPECT_STREQ(dsym_enum_to_symbol(impl).cname(), row.text.c_str());
    // get only finds symbols that exist already, so this relies on the table having interned its
    // texts.
    EXPECT_EQ(dsym_symbol_to_enum(SCOPED::get(row.text.c_str())), impl) << row.text;
  }
}

// Modal atoms report their mode as a symbol; the texts callers intern must reach these values.
TEST(CatalogRoundTrips, ModeSymbolsReachTheImplementations) {
  using SCOPED = KSYM_SCOPED_SYMBOL<DEV_PHYS_IMPL_NAMESPACE>;
  EXPECT_EQ(dsym_symbol_to_enum(SCOPED::get("LAB")), LAB_FF);
  EXPECT_EQ(dsym_symbol_to_enum(SCOPED::get("ZELO")), ZELO_FF);
  EXPECT_EQ(dsym_symbol_to_enum(SCOPED::get("HLE")), HLE);
  // Not every text drops the _FF ending: LUT_FF keeps its full name, so the text cannot be worked
  // out from the enumerator.
  EXPECT_EQ(dsym_symbol_to_enum(SCOPED::get("LUT_FF")), LUT_FF);
  EXPECT_EQ(dsym_symbol_to_enum(SCOPED::get("MLAB")), MLAB_FF);
  // An unknown mode is no error here. It gives the past-the-end value, which callers have to test
  // for.
  EXPECT_EQ(dsym_symbol_to_enum(SCOPED::use("NO_SUCH_MODE")),
            static_cast<DEV_PHYS_IMPL_ENUM>(dsym_get_max_enum<DEV_PHYS_IMPL_ENUM>()));
}

}  // namespace
