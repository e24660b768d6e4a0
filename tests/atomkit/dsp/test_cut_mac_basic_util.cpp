// The basic DSP utilities of the three generations: their tables (registers per stage, clocks or
// clock enables, widths), mode-dependent counts, clear-bit groups, packing, gate nodes answering as
// atoms do, and the internal errors of broken caller contracts.
#include <memory>

#include "cut_mac_util_class_gen.h"
#include "dsp_fixture.h"

namespace dsp_test {
namespace {

// Builds a generator as a temporary, takes one basic utility from it and owns that raw pointer, so
// the utility outlives the generator that made it. The family is a plain number because the tables
// below store numbers: 15 for Dravon, 52 for Pelgar, 29 for Halvrin. With no writer given, a null
// one is handed on.
std::unique_ptr<CUT_MAC_BASIC_UTIL> basic_of(int family, CUT_MAC_ATOM_PARAM_MOD_PTR writer = nullptr) {
  return std::unique_ptr<CUT_MAC_BASIC_UTIL>(
      CUT_MAC_UTIL_CLASS_GEN(static_cast<DEV_FAMILY_ENUM>(family), false, std::move(writer)).get_basic_util_obj());
}

class CutMacBasicUtil : public DSP_TEST {};

// One register of one port at one stage, by the attribute the generation keeps it in.
TEST_F(CutMacBasicUtil, RegistersPerStageFollowTheTables) {
  // One question to the register tables. `value` is the raw word stored in `attribute`, not a
  // clock index: words 1 to 4 select clocks 0 to 3, while 0 and 5 both mean no clock.
  struct CASE {
    int family;
    DB_INPUT_PORT_TYPE port;
    short stage;
    CGA_ENUM_DATA_ENUM attribute;
    int value;
    bool registered;
  };
  // The same port and stage may live in different attributes per generation: DB_SUB at stage 1 is
  // in CGA_ENUM_SUB_PIPELINE_CLOCK on family 15 but in CGA_ENUM_INPUT_PIPELINE_CLOCK on 52. Family
  // 29 keeps clock enables instead, where word 3 still counts as a register and word 4 does not.
  const CASE cases[] = {
      {15, DB_AX, 0, CGA_ENUM_AX_CLOCK, 2, true},
      {15, DB_AX, 0, CGA_ENUM_AX_CLOCK, 0, false},
      {15, DB_AX, 0, CGA_ENUM_AX_CLOCK, 5, false},
      {15, DB_SCANIN, 0, CGA_ENUM_AY_SCAN_IN_CLOCK, 1, true},
      {15, DB_SUB, 1, CGA_ENUM_SUB_PIPELINE_CLOCK, 3, true},
      {15, DB_AZ, 1, CGA_ENUM_INPUT_PIPELINE_CLOCK, 4, true},
      {15, DB_NEGATE, 1, CGA_ENUM_NEGATE_PIPELINE_CLOCK, 1, true},
      {52, DB_SUB, 1, CGA_ENUM_INPUT_PIPELINE_CLOCK, 1, true},
      {52, DB_BX, 2, CGA_ENUM_SECOND_PIPELINE_CLOCK, 2, true},
      {52, DB_ACCUMULATE, 2, CGA_ENUM_ACCUM_2ND_PIPELINE_CLOCK, 3, true},
      {52, DB_LOADCONST, 1, CGA_ENUM_LOAD_CONST_PIPELINE_CLOCK, 4, true},
      {52, DB_COEFSELB, 0, CGA_ENUM_COEF_SEL_B_CLOCK, 1, true},
      {29, DB_FY, 0, CGA_ENUM_FY_CLKEN, 1, true},
      {29, DB_FY, 0, CGA_ENUM_FY_CLKEN, 4, false},
      {29, DB_CX, 2, CGA_ENUM_SECOND_PIPELINE_CLKEN, 3, true},
      {29, DB_ACCUMULATE, 1, CGA_ENUM_ACCUM_PIPELINE_CLKEN, 2, true},
      {29, DB_LOADCONST, 2, CGA_ENUM_LOAD_CONST_2ND_PIPELINE_CLKEN, 1, true},
  };
  int n = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << "family " << c.family << " port " << c.port << " stage " << c.stage);
    // Set before the utility and the atom are made and kept for the whole iteration, so everything
    // in the row runs under the row's family.
    platform::CGA_SCOPED_FAMILY family(c.family);
    const auto basic = basic_of(c.family);
    // The counter gives each row's atom a name of its own in the shared netlist. The primitive is
    // the same for the three generations, so differing answers come from the utility and not from
    // the atom type.
    CDB_ATOM_NODE* atom = mac(CDB_ATOM_MAC_52_ENUM, "m" + std::to_string(n++), {{c.port, 1}}, {});
    EXPECT_FALSE(basic->is_input_port_registered(atom, nullptr, c.port, c.stage));  // nothing set yet
    // Writes the attribute directly, past the utility's setters, so a wrong row in the utility's
    // table cannot cancel itself out between write and read.
    set_enum(atom, c.attribute, c.value);
    EXPECT_EQ(basic->is_input_port_registered(atom, nullptr, c.port, c.stage), c.registered);
    // The two kinds of getter exclude each other: asking a clock-enable generation for a clock is
    // an internal error, so the row has to branch on what its utility keeps.
    if (basic->get_mac_clk_param_type() == CUT_MAC_CLK_PARAM_TYPE_CLOCK) {
      EXPECT_EQ(basic->get_input_port_clock(atom, nullptr, c.port, c.stage), c.value);
      // Turns the raw word into a clock index, with 5 as the answer for "no clock". The first row
      // stores 2 and gets index 1; the rows storing 0 and 5 both get 5.
      EXPECT_EQ(basic->get_input_port_clock_value(atom, nullptr, c.port, c.stage),
                c.value == 0 || c.value == 5 ? 5 : c.value - 1);
    } else {
      EXPECT_EQ(basic->get_input_port_clock_enable(atom, nullptr, c.port, c.stage), c.value);
    }
  }
}

TEST_F(CutMacBasicUtil, OutputRegistersAndPortsWithoutParameters) {
  platform::CGA_SCOPED_FAMILY family(15);
  const auto basic = basic_of(15);
  CDB_ATOM_NODE* atom = mac(CDB_ATOM_MAC_52_ENUM, "m", {{DB_AX, 1}}, {{DB_RESULTA, 1}});
  // The single output clock stands for several ports: after this one write both RESULTA and
  // CHAINOUT read as registered.
  set_enum(atom, CGA_ENUM_OUTPUT_CLOCK, 3);
  EXPECT_TRUE(basic->is_output_port_registered(atom, nullptr, DB_RESULTA));
  EXPECT_TRUE(basic->is_output_port_registered(atom, nullptr, DB_CHAINOUT));
  // SCANOUT does not follow the output clock. Its register is the one in
  // CGA_ENUM_AY_SCAN_IN_CLOCK, which is still unset here; the writer test further down shows a
  // SCANOUT clock landing in that attribute.
  EXPECT_FALSE(basic->is_output_port_registered(atom, nullptr, DB_SCANOUT));
  // A port without a clock parameter: "no parameter" for atoms, 0 for gate nodes, never registered.
  EXPECT_EQ(basic->get_input_port_clock(atom, nullptr, DB_CX), CDB_MAC_CLK_NO_PARAM);
  // The index getter folds "no parameter" and "no clock" into the same 5, so the atom here and the
  // gate node below agree although their raw answers differ.
  EXPECT_EQ(basic->get_input_port_clock_value(atom, nullptr, DB_CX), 5);
  EXPECT_FALSE(basic->is_input_port_registered(atom, nullptr, DB_CX));
  CDB_SGATE_NETLIST gates;
  CDB_SGATE_WYSIWYG_GENERIC* gate = gates.create_wysiwyg();
  EXPECT_EQ(basic->get_input_port_clock(nullptr, gate, DB_CX), CDB_MAC_CLK_NONE);
  EXPECT_EQ(basic->get_input_port_clock_value(nullptr, gate, DB_CX), 5);
}

TEST_F(CutMacBasicUtil, WidthsFromParametersOrFixedOnes) {
  // One port width. `expected` does double duty: it is the value written and read back for a width
  // held in a parameter, and the constant that has to come back for a fixed one.
  struct CASE {
    int family;
    DB_INPUT_PORT_TYPE port;
    CGA_UINT_DATA_ENUM param;  // CGA_UINT_DATA_MAX: fixed
    unsigned expected;
  };
  // Whether a width is fixed depends on the generation as well as the port: DB_CHAININ is a
  // constant 64 on 15 and 52 but a parameter on 29, and DB_CLOCK is 3 bits wide on the first two
  // and 1 bit on 29.
  const CASE cases[] = {
      {15, DB_AX, CGA_UINT_AX_WIDTH, 18},   {15, DB_SCANIN, CGA_UINT_AY_SCAN_IN_WIDTH, 18},
      {15, DB_CHAININ, CGA_UINT_DATA_MAX, 64}, {15, DB_CLOCK, CGA_UINT_DATA_MAX, 3},
      {15, DB_CARRY_CHAIN_IN, CGA_UINT_DATA_MAX, 1}, {52, DB_COEFSELB, CGA_UINT_DATA_MAX, 3},
      {52, DB_CLEAR, CGA_UINT_DATA_MAX, 2},  {29, DB_CHAININ, CGA_UINT_CHAIN_INOUT_WIDTH, 18},
      {29, DB_CLOCK, CGA_UINT_DATA_MAX, 1},  {29, DB_FY, CGA_UINT_FY_WIDTH, 18},
      {29, DB_DISABLE_CHAINOUT, CGA_UINT_DATA_MAX, 1},
      // Every other fixed width of each generation.
      {15, DB_COEFSELA, CGA_UINT_DATA_MAX, 3}, {15, DB_COEFSELB, CGA_UINT_DATA_MAX, 3},
      {15, DB_ENA, CGA_UINT_DATA_MAX, 3},      {15, DB_CLEAR, CGA_UINT_DATA_MAX, 2},
      {15, DB_SUB, CGA_UINT_DATA_MAX, 1},      {15, DB_NEGATE, CGA_UINT_DATA_MAX, 1},
      {15, DB_ACCUMULATE, CGA_UINT_DATA_MAX, 1}, {15, DB_LOADCONST, CGA_UINT_DATA_MAX, 1},
      {15, DB_DSP_ONE_BIT_IN_3207, CGA_UINT_DATA_MAX, 1},
      {52, DB_COEFSELA, CGA_UINT_DATA_MAX, 3}, {52, DB_CLOCK, CGA_UINT_DATA_MAX, 3},
      {52, DB_ENA, CGA_UINT_DATA_MAX, 3},      {52, DB_CARRY_CHAIN_IN, CGA_UINT_DATA_MAX, 1},
      {52, DB_CHAININ, CGA_UINT_DATA_MAX, 64}, {52, DB_SUB, CGA_UINT_DATA_MAX, 1},
      {52, DB_NEGATE, CGA_UINT_DATA_MAX, 1},   {52, DB_ACCUMULATE, CGA_UINT_DATA_MAX, 1},
      {52, DB_LOADCONST, CGA_UINT_DATA_MAX, 1}, {52, DB_DSP_ONE_BIT_IN_3207, CGA_UINT_DATA_MAX, 1},
      {29, DB_COEFSELA, CGA_UINT_DATA_MAX, 3}, {29, DB_COEFSELB, CGA_UINT_DATA_MAX, 3},
      {29, DB_ENA, CGA_UINT_DATA_MAX, 3},      {29, DB_CLEAR, CGA_UINT_DATA_MAX, 2},
      {29, DB_SUB, CGA_UINT_DATA_MAX, 1},      {29, DB_NEGATE, CGA_UINT_DATA_MAX, 1},
      {29, DB_ACCUMULATE, CGA_UINT_DATA_MAX, 1}, {29, DB_LOADCONST, CGA_UINT_DATA_MAX, 1},
      {29, DB_DISABLE_SCANIN, CGA_UINT_DATA_MAX, 1},
  };
  int n = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << "family " << c.family << " port " << c.port);
    platform::CGA_SCOPED_FAMILY family(c.family);
    const auto basic = basic_of(c.family);
    CDB_ATOM_NODE* atom = mac(CDB_ATOM_MAC_52_ENUM, "w" + std::to_string(n++), {}, {});
    // The two kinds of width need different proof. A parameter has to read 0 first and then take
    // the written value; a fixed width has to refuse the write.
    if (c.param != CGA_UINT_DATA_MAX) {
      EXPECT_EQ(basic->get_input_port_width(atom, nullptr, c.port), 0u);  // undefined reads 0
      basic->set_input_port_width(atom, nullptr, c.port, c.expected);
    } else {
      // 5 is none of the expected fixed widths, so if the refused write took effect after all, the
      // read after the branch would show it.
      EXPECT_EQ(internal_error_text([&] { basic->set_input_port_width(atom, nullptr, c.port, 5); }),
                "Unable to set the CGA_UINT_DATA_ENUM");
    }
    // Shared by both branches: the value just written for a parameter, the untouched constant for
    // a fixed width.
    EXPECT_EQ(basic->get_input_port_width(atom, nullptr, c.port), c.expected);
  }
  // Output widths need one family and no table. RESULTB's width is a parameter that can be
  // written, while CHAINOUT answers 64 on an atom where no chain width was ever set.
  platform::CGA_SCOPED_FAMILY family(15);
  const auto basic = basic_of(15);
  CDB_ATOM_NODE* atom = mac(CDB_ATOM_MAC_52_ENUM, "o", {}, {});
  basic->set_output_port_width(atom, nullptr, DB_RESULTB, 37);
  EXPECT_EQ(basic->get_output_port_width(atom, nullptr, DB_RESULTB), 37u);
  EXPECT_EQ(basic->get_output_port_width(atom, nullptr, DB_CHAINOUT), 64u);
  // A port outside the width table is an internal error and not width 0, unlike a known port whose
  // parameter is undefined, which reads 0 above.
  EXPECT_EQ(internal_error_text([&] { basic->get_input_port_width(atom, nullptr, DB_DATA_A); }), "Unhandled ports");
  EXPECT_EQ(internal_error_text([&] { basic->get_output_port_width(atom, nullptr, DB_DATA_OUT); }), "Unhandled ports");
}

// Multiplier elements and block usage per mode; a mode the generation lacks (a loaded netlist may
// hold any) has no elements and counts as a whole block.
TEST_F(CutMacBasicUtil, CountsPerMode) {
  // One mode with the attributes that shift its counts. The inputs are chosen to vary separately,
  // since element count and block usage do not depend on the same ones.
  struct CASE {
    int family;
    int mode;
    // A non-zero width means the second result is in use. In M18X18_FULL that raises the elements
    // from 1 to 2, whatever the BX width is.
    unsigned result_b;
    // Whether a BX width is set, which is what moves the usage of M18X18_FULL: the family 29 row
    // has a second result of 18 bits but no BX width, and gives 2 elements yet only 0.5 of a
    // block.
    bool bx_by;
    // On family 15 the rows with a non-zero location cost 0.0, so the parts of one block are not
    // counted twice. The family 52 row with location 3 keeps its 0.5.
    unsigned sub_location;
    unsigned elements;  // 0: a mode the generation lacks
    double usage;
  };
  // The absent-mode rows combine with the location rule: M9X9_SUMOF6 on family 15 has 0 elements
  // and would cost 1.0, but at location 2 it costs 0.0. The modes 3 and -1 are raw numbers,
  // checking that a word the generation does not know is answered and not rejected.
  const CASE cases[] = {
      {15, CDB_MAC_MODE_M18X18_FULL, 0, false, 0, 1, 0.5},
      {15, CDB_MAC_MODE_M18X18_FULL, 36, true, 0, 2, 1.0},
      {15, CDB_MAC_MODE_M18X18_FULL, 36, false, 1, 2, 0.0},
      {15, CDB_MAC_MODE_M18X18_PLUS36, 0, true, 0, 2, 1.0},
      {15, CDB_MAC_MODE_M18X18_SYSTOLIC, 0, true, 0, 2, 1.0},
      {15, CDB_MAC_MODE_M18X18_SUMOF2, 0, true, 0, 2, 1.0},
      {15, CDB_MAC_MODE_M27X27, 0, true, 2, 1, 0.0},
      {15, CDB_MAC_MODE_M9X9_SUMOF4, 0, true, 0, 0, 1.0},
      {52, CDB_MAC_MODE_M18X18_FULL, 0, false, 3, 1, 0.5},
      {52, CDB_MAC_MODE_M27X27, 0, true, 0, 1, 1.0},
      {52, CDB_MAC_MODE_COMPLEX_MULT, 0, true, 0, 0, 1.0},
      {29, CDB_MAC_MODE_M9X9_SUMOF4, 0, true, 0, 4, 1.0},
      {29, CDB_MAC_MODE_M9X9_SUMOF6, 0, true, 0, 6, 1.0},
      {29, CDB_MAC_MODE_COMPLEX_MULT, 0, true, 0, 4, 1.0},
      {29, CDB_MAC_MODE_M18X18_FULL, 18, false, 0, 2, 0.5},
      {29, 3, 0, true, 0, 0, 1.0},
      {15, CDB_MAC_MODE_M9X9_SUMOF6, 0, true, 2, 0, 0.0},
      {52, -1, 0, false, 0, 0, 1.0},
  };
  int n = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << "family " << c.family << " mode " << c.mode);
    platform::CGA_SCOPED_FAMILY family(c.family);
    const auto basic = basic_of(c.family);
    CDB_ATOM_NODE* atom = mac(CDB_ATOM_MAC_52_ENUM, "c" + std::to_string(n++), {}, {});
    set_enum(atom, CGA_ENUM_OPERATION_MODE, c.mode);
    set_uint(atom, CGA_UINT_RESULT_B_WIDTH, c.result_b);
    set_uint(atom, CGA_UINT_MODE_SUB_LOCATION, c.sub_location);
    // Left unset when false rather than written as 0. BY is not touched, so the BX width alone
    // decides the rows that differ by this flag.
    if (c.bx_by) set_uint(atom, CGA_UINT_BX_WIDTH, 18);
    EXPECT_EQ(basic->get_num_of_mult_elements(atom, nullptr), c.elements);
    // An exact comparison of doubles is sound here because 0.0, 0.5 and 1.0 are all represented
    // exactly.
    EXPECT_EQ(basic->get_usage_estimation(atom, nullptr), c.usage);
    EXPECT_EQ(basic->get_mode_sub_location(atom, nullptr), c.sub_location);
  }
}

TEST_F(CutMacBasicUtil, ClearBitsPerGroup) {
  // One register and the clear bit that resets it. Stage 0 input registers appear under bit 0,
  // pipeline and output registers under bit 1.
  struct CASE {
    int family;
    unsigned short bit;
    CGA_ENUM_DATA_ENUM attribute;  // one register of the group
  };
  const CASE cases[] = {
      {15, 0, CGA_ENUM_AX_CLOCK},       {15, 0, CGA_ENUM_LOAD_CONST_CLOCK},       {15, 1, CGA_ENUM_OUTPUT_CLOCK},
      {15, 1, CGA_ENUM_SUB_PIPELINE_CLOCK}, {52, 0, CGA_ENUM_COEF_SEL_B_CLOCK},   {52, 1, CGA_ENUM_PL_INPUT_SYSTOLIC_CLOCK},
      {52, 1, CGA_ENUM_LOAD_CONST_2ND_PIPELINE_CLOCK}, {29, 0, CGA_ENUM_FY_CLKEN}, {29, 0, CGA_ENUM_LOAD_CONST_CLKEN},
      {29, 1, CGA_ENUM_OUTPUT_CLKEN},   {29, 1, CGA_ENUM_PL_INPUT_SYSTOLIC_CLKEN},
  };
  int n = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << "family " << c.family << " bit " << c.bit << " attribute " << c.attribute);
    platform::CGA_SCOPED_FAMILY family(c.family);
    const auto basic = basic_of(c.family);
    CDB_ATOM_NODE* atom = mac(CDB_ATOM_MAC_52_ENUM, "k" + std::to_string(n++), {}, {});
    // With no register set the group has nothing to clear, so the bit counts as unused. This is
    // the baseline that makes the next answers meaningful.
    EXPECT_FALSE(basic->is_clear_bit_used(atom, c.bit));
    // A single register of the group is enough to make the bit used. Word 1 is a valid selection
    // for clocks and for clock enables alike, so one value serves all three generations.
    set_enum(atom, c.attribute, 1);
    EXPECT_TRUE(basic->is_clear_bit_used(atom, c.bit));
    // `1 - c.bit` picks the opposite group, 0 for 1 and 1 for 0. A register listed in both groups
    // would fail here.
    EXPECT_FALSE(basic->is_clear_bit_used(atom, static_cast<unsigned short>(1 - c.bit)));  // the other group
    // There are two groups, so index 2 is the first one out of range. The atom is a valid DSP
    // block, which leaves the index check as the one that fires.
    EXPECT_EQ(internal_error_text([&] { basic->is_clear_bit_used(atom, 2); }),
              "clear_bit_index < s_clear_to_clk_groupings.size()");
    // The reverse case: a valid index with a LUT, so that the atom check fires. `n` was already
    // advanced above, hence the first row's LUT is \"l1\" and each later one differs.
    EXPECT_EQ(internal_error_text([&] { basic->is_clear_bit_used(b.lut("l" + std::to_string(n), 1), 0); }),
              "atom_mac && atom_mac->is_mac()");
  }
  // The sizes pin the whole tables, as the rows above probe just a few registers of each group.
  // Adding a register to a generation, or moving one between groups, has to be followed here.
  EXPECT_EQ(CUT_MAC_DW_BASIC_UTIL::s_clear_to_clk_groupings().size(), 2u);
  EXPECT_EQ(CUT_MAC_DW_BASIC_UTIL::s_clear_to_clk_groupings()[0].size(), 12u);
  EXPECT_EQ(CUT_MAC_DW_BASIC_UTIL::s_clear_to_clk_groupings()[1].size(), 6u);
  // Compares the full contents and order and not just the size: the first group is the same for
  // both clock generations, and they differ in the second, with 6 registers against 8.
  EXPECT_EQ(CUT_MAC_PG_BASIC_UTIL::s_clear_to_clk_groupings()[0], CUT_MAC_DW_BASIC_UTIL::s_clear_to_clk_groupings()[0]);
  EXPECT_EQ(CUT_MAC_PG_BASIC_UTIL::s_clear_to_clk_groupings()[1].size(), 8u);
  EXPECT_EQ(CUT_MAC_HV_BASIC_UTIL::s_clear_to_clk_groupings()[0].size(), 20u);
  EXPECT_EQ(CUT_MAC_HV_BASIC_UTIL::s_clear_to_clk_groupings()[1].size(), 8u);
}

TEST_F(CutMacBasicUtil, BrokenContractsAreInternalErrors) {
  platform::CGA_SCOPED_FAMILY family(15);
  // Both utilities are made while family 15 is current. The generation follows the number given to
  // the generator, which lets one test hold a clock utility and a clock-enable utility side by
  // side.
  const auto dw = basic_of(15);
  const auto hv = basic_of(29);
  CDB_ATOM_NODE* atom = mac(CDB_ATOM_MAC_52_ENUM, "m", {}, {});
  CDB_SGATE_NETLIST gates;
  CDB_SGATE_WYSIWYG_GENERIC* gate = gates.create_wysiwyg();
  CDB_SGATE_GATE* plain = gates.create_gate();
  // A call wrapped for later, with the exact text its internal error has to carry. The lambdas
  // capture the locals by reference, so the table must not outlive this test body.
  struct CASE {
    const char* what;
    std::function<void()> call;
    const char* text;
  };
  // Each call breaks one rule and keeps the others, so the expected text names that rule. Exactly
  // one of atom and gate must be given, which is why both and neither yield the same message. The
  // stage 3 row makes a Pelgar utility of its own, whose pipeline reaches stage 2, so 3 is the
  // first stage past it.
  const CASE cases[] = {
      {"both nodes", [&] { dw->get_basic_mode(atom, gate); }, "(atom_mac == nullptr) ^ (sgate_mac == nullptr)"},
      {"no node", [&] { dw->get_input_port_width(nullptr, nullptr, DB_AX); }, "(atom_mac == nullptr) ^ (sgate_mac == nullptr)"},
      {"plain gate", [&] { dw->get_basic_mode(nullptr, plain); }, "sgate_mac->is_wysiwyg()"},
      {"stage 3", [&] { basic_of(52)->get_input_port_clock(atom, nullptr, DB_AX, 3); }, "Invalid stage"},
      {"negative stage", [&] { dw->get_input_port_clock(atom, nullptr, DB_AX, -1); }, "stage >= 0"},
      {"clock on clock enables", [&] { hv->get_input_port_clock(atom, nullptr, DB_AX); },
       "m_clk_param_type == CUT_MAC_CLK_PARAM_TYPE_CLOCK"},
      {"clock set on clock enables", [&] { hv->set_input_port_clock(atom, nullptr, DB_AX, CDB_MAC_CLK_0); },
       "Only the CLKENA port can be set in this device family"},
      {"enable on clocks", [&] { dw->get_output_port_clock_enable(atom, nullptr, DB_RESULTA); },
       "m_clk_param_type == CUT_MAC_CLK_PARAM_TYPE_CLKEN"},
      {"output without row", [&] { dw->get_output_port_clock(atom, nullptr, DB_CARRY_CHAIN_OUT); }, "found"},
      {"clear type other than none set on DW", [&] { dw->set_clear_type(atom, nullptr, CDB_MAC_CLEAR_TYPE_SCLR); },
       "The DSP on this family do not support this function"},
      {"gate clock set", [&] { dw->set_input_port_clock(nullptr, gate, DB_AX, CDB_MAC_CLK_0); }, "Unhandled"},
      {"gate input width set", [&] { dw->set_input_port_width(nullptr, gate, DB_AX, 3); },
       "Not yet supported for sgate input ports"},
      {"gate check", [&] { dw->is_legal(nullptr, gate); }, "Unhandled"},
      {"packing of a non-DSP", [&] { dw->get_register_packing_level(b.lut("lut", 1)); }, "atom_mac && atom_mac->is_mac()"},
      {"null message", [&] { dw->process_error_msg(nullptr); }, "error_msg != 0"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    // The text is compared in full, so rewording an internal error in the utilities means changing
    // this table too. A call that raises nothing gives an empty text and fails as well.
    EXPECT_EQ(internal_error_text(c.call), c.text);
  }
}

// What a netlist file may name that the generation's blocks do not have: a register stage beyond
// the generation's pipeline (a block of another primitive), a clock selection no clock has. The
// questions answer "no register", "no clock".
TEST_F(CutMacBasicUtil, RegistersAndClocksTheGenerationLacks) {
  platform::CGA_SCOPED_FAMILY family(15);
  const auto dw = basic_of(15);
  CDB_ATOM_NODE* atom = mac(CDB_ATOM_DRAVON_MAC_ENUM, "m", {}, {});
  // Gives stage 1 a real register first, so the \"no register\" answers for stage 2 cannot come
  // from an atom that has none at all.
  set_enum(atom, CGA_ENUM_INPUT_PIPELINE_CLOCK, CDB_MAC_CLK_0);
  EXPECT_TRUE(dw->is_input_port_registered(atom, nullptr, DB_AX, 1));
  // Stage 2 is past this generation's pipeline but is answered like a port without a parameter: no
  // register, and 5 as the clock index. That differs from stage 3 on Pelgar and from negative
  // stages, which are internal errors.
  EXPECT_EQ(dw->get_input_port_clock(atom, nullptr, DB_AX, 2), CDB_MAC_CLK_NO_PARAM);
  EXPECT_FALSE(dw->is_input_port_registered(atom, nullptr, DB_AX, 2));
  EXPECT_EQ(dw->get_input_port_clock_value(atom, nullptr, DB_AX, 2), 5);
  // A raw clock word as a netlist may hold it, and the index it has to read as.
  struct ROW {
    int word;
    unsigned short clock;
  };
  // Words 1 to 4 lose one to become indexes 0 to 3, so 4 gives 3. Anything else gives 5, including
  // 6 and -1; subtracting without a range check would turn 6 into a 5 by luck but -1 into a
  // nonsense index.
  const ROW rows[] = {{0, 5}, {1, 0}, {2, 1}, {4, 3}, {5, 5}, {6, 5}, {-1, 5}};
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.word);
    set_enum(atom, CGA_ENUM_AX_CLOCK, r.word);
    EXPECT_EQ(dw->get_input_port_clock_value(atom, nullptr, DB_AX, 0), r.clock);
  }
}

TEST_F(CutMacBasicUtil, WritesGoThroughTheSharedWriterOnlyWhenTheValueChanges) {
  platform::CGA_SCOPED_FAMILY family(52);
  // Records the requested writes and leaves the atom alone, which lets the test tell \"asked to
  // write\" from \"written\".
  auto writer = std::make_shared<RECORDING_WRITER>();
  const CUT_MAC_UTIL_CLASS_GEN gen(DEV_FAMILY_PELGAR, false, writer);
  std::unique_ptr<CUT_MAC_BASIC_UTIL> one(gen.get_basic_util_obj());
  std::unique_ptr<CUT_MAC_BASIC_UTIL> two(gen.get_basic_util_obj());
  // Two utilities from one generator hold the same writer object, so changes made through either
  // end up in one place.
  EXPECT_EQ(one->get_atom_param_mod(), two->get_atom_param_mod());
  CDB_ATOM_NODE* atom = mac(CDB_ATOM_MAC_52_ENUM, "m", {}, {});
  // Word 2 is the stored form of CDB_MAC_CLK_1, which makes the next call a request for the value
  // already there.
  set_enum(atom, CGA_ENUM_BX_CLOCK, 2);
  one->set_input_port_clock(atom, nullptr, DB_BX, CDB_MAC_CLK_1);  // unchanged: no write
  EXPECT_TRUE(writer->enums.empty());
  // Clock 2 is recorded as word 3, the index plus one. The calls that follow also check where a
  // write goes: ACCUMULATE at stage 2 has an attribute of its own, and SCANOUT's clock goes to the
  // AY scan-in register.
  one->set_input_port_clock(atom, nullptr, DB_BX, CDB_MAC_CLK_2, 0);
  one->set_input_port_clock(atom, nullptr, DB_ACCUMULATE, CDB_MAC_CLK_3, 2);
  one->set_output_port_clock(atom, nullptr, DB_SCANOUT, CDB_MAC_CLK_0);
  one->set_basic_mode(atom, nullptr, CDB_MAC_MODE_M27X27);
  one->set_clear_type(atom, nullptr, CDB_MAC_CLEAR_TYPE_SCLR);
  const std::vector<std::pair<CGA_ENUM_DATA_ENUM, unsigned>> expected = {
      {CGA_ENUM_BX_CLOCK, 3},
      {CGA_ENUM_ACCUM_2ND_PIPELINE_CLOCK, 4},
      {CGA_ENUM_AY_SCAN_IN_CLOCK, 1},
      {CGA_ENUM_OPERATION_MODE, CDB_MAC_MODE_M27X27},
      {CGA_ENUM_CLEAR_TYPE, CDB_MAC_CLEAR_TYPE_SCLR}};
  // Compares the whole list in call order, so a skipped, repeated or extra write fails, as does
  // the unchanged request above if it were recorded.
  EXPECT_EQ(writer->enums, expected);
  EXPECT_EQ(get_enum_or(atom, CGA_ENUM_BX_CLOCK), 2);  // the attribute itself is untouched

  // The default writer writes the attributes; HV clock enables are written even when unchanged.
  platform::CGA_SCOPED_FAMILY hv_family(29);
  // Made without a writer, so the setters below have to change the atom itself and the getters can
  // read the results back.
  const auto hv = basic_of(29);
  CDB_ATOM_NODE* hv_atom = mac(CDB_ATOM_MAC_52_ENUM, "h", {}, {});
  hv->set_input_port_clock_enable(hv_atom, DB_EY, CDB_MAC_CLKEN_2, 0);
  // Set through RESULTB and read back through RESULTA further down: the result outputs share one
  // clock enable, so setting it for one port sets it for the other.
  hv->set_output_port_clock_enable(hv_atom, DB_RESULTB, CDB_MAC_CLKEN_1);
  hv->set_clear_type(hv_atom, nullptr, CDB_MAC_CLEAR_TYPE_ACLR);
  EXPECT_EQ(hv->get_input_port_clock_enable(hv_atom, nullptr, DB_EY, 0), CDB_MAC_CLKEN_2);
  EXPECT_EQ(hv->get_output_port_clock_enable(hv_atom, nullptr, DB_RESULTA), CDB_MAC_CLKEN_1);
  EXPECT_EQ(hv->get_clear_type(hv_atom, nullptr), CDB_MAC_CLEAR_TYPE_ACLR);
}

TEST_F(CutMacBasicUtil, PackingLevelAndFullRegistration) {
  // The registers set on a block whose AX input is driven, with the number of register stages in
  // use and whether every stage the generation offers is filled.
  struct CASE {
    int family;
    std::vector<std::pair<CGA_ENUM_DATA_ENUM, int>> settings;
    unsigned short level;
    bool full;  // AX is driven
  };
  // `level` counts stages, not registers, and looks at the attributes alone: BY_CLOCK gives 1
  // although the block has no BY port. `full` depends on the generation's depth. Input, first
  // pipeline and output registers give level 3 on both 15 and 52, but that is full only on 15; 52
  // and 29 also need the second pipeline, level 4.
  const CASE cases[] = {
      {52, {}, 0, false},
      {52, {{CGA_ENUM_BY_CLOCK, 1}}, 1, false},
      {52, {{CGA_ENUM_AX_CLOCK, 1}, {CGA_ENUM_OUTPUT_CLOCK, 1}}, 2, false},
      {52, {{CGA_ENUM_NEGATE_CLOCK, 1}, {CGA_ENUM_ACCUM_PIPELINE_CLOCK, 1}}, 0, false},  // control ports only
      {52,
       {{CGA_ENUM_AX_CLOCK, 1}, {CGA_ENUM_INPUT_PIPELINE_CLOCK, 1}, {CGA_ENUM_SECOND_PIPELINE_CLOCK, 2},
        {CGA_ENUM_OUTPUT_CLOCK, 1}},
       4, true},
      {52, {{CGA_ENUM_AX_CLOCK, 1}, {CGA_ENUM_INPUT_PIPELINE_CLOCK, 1}, {CGA_ENUM_OUTPUT_CLOCK, 1}}, 3, false},
      {15, {{CGA_ENUM_AX_CLOCK, 1}, {CGA_ENUM_INPUT_PIPELINE_CLOCK, 1}, {CGA_ENUM_OUTPUT_CLOCK, 1}}, 3, true},
      {15, {{CGA_ENUM_AX_CLOCK, 1}, {CGA_ENUM_OUTPUT_CLOCK, 1}}, 2, false},
      {29, {{CGA_ENUM_AX_CLKEN, 1}, {CGA_ENUM_INPUT_PIPELINE_CLKEN, 2}, {CGA_ENUM_SECOND_PIPELINE_CLKEN, 3},
            {CGA_ENUM_OUTPUT_CLKEN, 1}}, 4, true},
  };
  int n = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(n);
    platform::CGA_SCOPED_FAMILY family(c.family);
    const auto basic = basic_of(c.family);
    CDB_ATOM_NODE* atom = mac(CDB_ATOM_MAC_52_ENUM, "p" + std::to_string(n++), {{DB_AX, 1}}, {});
    // AX needs a real driver because full registration is judged on the inputs in use; the packing
    // level does not need it.
    drive(atom, DB_AX, 0, 1);
    for (const auto& [attribute, value] : c.settings) set_enum(atom, attribute, value);
    EXPECT_EQ(basic->get_register_packing_level(atom), c.level);
    EXPECT_EQ(basic->is_fully_registered(atom), c.full);
  }
  platform::CGA_SCOPED_FAMILY family(52);
  const auto pg = basic_of(52);
  const std::vector<DB_INPUT_PORT_TYPE> data = pg->get_packable_iport_data_types();
  // The data ports are the ones that count for the packing level. The full list of 13 has four
  // more, and the row above with only NEGATE and ACCUMULATE registers shows that control registers
  // leave the level at 0.
  EXPECT_EQ(data.size(), 9u);
  EXPECT_EQ(pg->get_packable_iport_types().size(), 13u);
  // The order is part of the comparison, as these are vectors and not sets.
  EXPECT_EQ(pg->get_packable_oport_types(),
            (std::vector<DB_OUTPUT_PORT_TYPE>{DB_RESULTA, DB_RESULTB, DB_CHAINOUT, DB_SCANOUT}));
  EXPECT_EQ(basic_of(29)->get_packable_iport_types().size(), 21u);
}

// A gate node with the same settings answers as the atom does.
TEST_F(CutMacBasicUtil, GateNodesAnswerAsAtomsDo) {
  // One setting under its two names: the attribute on the atom and the parameter on the gate node.
  // Both get the same number, so a pair that does not match shows up as a differing answer.
  struct SETTING {
    CGA_ENUM_DATA_ENUM attribute;
    WYS_PARAM_TYPE param;
    int value;
  };
  struct CASE {
    int family;
    std::vector<SETTING> settings;
  };
  const CASE cases[] = {
      {15, {{CGA_ENUM_OPERATION_MODE, WYS_PARAM_OPERATION_MODE, CDB_MAC_MODE_M18X18_SUMOF2},
            {CGA_ENUM_AX_CLOCK, WYS_PARAM_AX_CLOCK, 2},
            {CGA_ENUM_INPUT_PIPELINE_CLOCK, WYS_PARAM_INPUT_PIPELINE_CLOCK, 1},
            {CGA_ENUM_OUTPUT_CLOCK, WYS_PARAM_OUTPUT_CLOCK, 4}}},
      {52, {{CGA_ENUM_OPERATION_MODE, WYS_PARAM_OPERATION_MODE, CDB_MAC_MODE_M27X27},
            {CGA_ENUM_SECOND_PIPELINE_CLOCK, WYS_PARAM_SECOND_PIPELINE_CLOCK, 3},
            {CGA_ENUM_CLEAR_TYPE, WYS_PARAM_CLEAR_TYPE, CDB_MAC_CLEAR_TYPE_SCLR}}},
      {29, {{CGA_ENUM_OPERATION_MODE, WYS_PARAM_OPERATION_MODE, CDB_MAC_MODE_M9X9_SUMOF6},
            {CGA_ENUM_AX_CLKEN, WYS_PARAM_AX_CLKEN, 2},
            {CGA_ENUM_OUTPUT_CLKEN, WYS_PARAM_OUTPUT_CLKEN, 1}}},
  };
  int n = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.family);
    platform::CGA_SCOPED_FAMILY family(c.family);
    // The facade takes either kind of node in the same argument, so each check below can put the
    // two calls side by side.
    CUT_MAC_UNIFIED_UTIL facade(static_cast<DEV_FAMILY_ENUM>(c.family));
    CDB_ATOM_NODE* atom = mac(CDB_ATOM_MAC_52_ENUM, "g" + std::to_string(n++), {{DB_AX, 3}, {DB_BY, 2}}, {});
    CDB_SGATE_NETLIST gates;
    CDB_SGATE_WYSIWYG_GENERIC* gate = gates.create_wysiwyg();
    // The gate node is given no AX or BY width parameter. These 3 and 2 terms are what its input
    // widths can come from, and they have to match the widths set on the atom below.
    for (int i = 0; i < 3; ++i) gate->add_iterm(DB_AX, static_cast<unsigned short>(i));
    for (int i = 0; i < 2; ++i) gate->add_iterm(DB_BY, static_cast<unsigned short>(i));
    set_uint(atom, CGA_UINT_AX_WIDTH, 3);
    set_uint(atom, CGA_UINT_BY_WIDTH, 2);
    set_uint(atom, CGA_UINT_RESULT_A_WIDTH, 20);
    set_uint(atom, CGA_UINT_CHAIN_INOUT_WIDTH, 64);  // fixed on gate nodes, a parameter on Halvrin atoms
    gate->set_param_int(WYS_PARAM_RESULT_A_WIDTH, 20);
    for (const SETTING& s : c.settings) {
      set_enum(atom, s.attribute, s.value);
      gate->set_param_int(s.param, s.value);
    }
    EXPECT_EQ(facade.get_basic_mode(gate), facade.get_basic_mode(atom));
    EXPECT_EQ(facade.get_input_port_width(gate, DB_AX), facade.get_input_port_width(atom, DB_AX));
    EXPECT_EQ(facade.get_input_port_width(gate, DB_BY), facade.get_input_port_width(atom, DB_BY));
    EXPECT_EQ(facade.get_output_port_width(gate, DB_RESULTA), facade.get_output_port_width(atom, DB_RESULTA));
    EXPECT_EQ(facade.get_output_port_width(gate, DB_CHAINOUT), facade.get_output_port_width(atom, DB_CHAINOUT));
    EXPECT_EQ(facade.get_num_of_mult_elements(gate), facade.get_num_of_mult_elements(atom));
    EXPECT_EQ(facade.get_usage_estimation(gate), facade.get_usage_estimation(atom));
    EXPECT_EQ(facade.can_have_preadder_coefficient(gate), facade.can_have_preadder_coefficient(atom));
    EXPECT_EQ(facade.can_have_chainout_adder(gate), facade.can_have_chainout_adder(atom));
    for (DB_INPUT_PORT_TYPE port : facade.get_packable_iport_types()) {
      for (unsigned short stage = 0; stage < 3; ++stage) {
        // Some port and stage pairs are an internal error for the generation. The atom is asked
        // first, and such a pair is skipped because there is no answer to compare the gate's with.
        if (!internal_error_text([&] { facade.is_input_port_registered(atom, port, stage); }).empty()) continue;
        EXPECT_EQ(facade.is_input_port_registered(gate, port, stage), facade.is_input_port_registered(atom, port, stage))
            << port << " stage " << stage;
      }
    }
    for (DB_OUTPUT_PORT_TYPE port : facade.get_packable_oport_types()) {
      EXPECT_EQ(facade.is_output_port_registered(gate, port), facade.is_output_port_registered(atom, port)) << port;
    }
    // Family 15 is left out because it has no clear type to choose: setting one there is an
    // internal error, as the contract test shows.
    if (c.family != 15) {
      EXPECT_EQ(facade.get_clear_type(gate), facade.get_clear_type(atom));
    }
    // Setting the mode works on gate nodes, unlike setting a clock or an input width, which are
    // internal errors for them. It comes last because it changes the settings the comparisons
    // above rely on.
    facade.set_basic_mode(gate, CDB_MAC_MODE_M18X18_FULL);
    EXPECT_EQ(facade.get_basic_mode(gate), CDB_MAC_MODE_M18X18_FULL);
  }
}

}  // namespace
}  // namespace dsp_test
