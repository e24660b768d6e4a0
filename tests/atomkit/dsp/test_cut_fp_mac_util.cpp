// The floating-point DSP utilities' register queries: each generation's port x mode x stage table,
// the parameter lists in reporting order, registration and constant inputs, widths, the connectivity
// predicates, and the facade's choice of utility.
#include <memory>

#include "cut_zelo_util.h"
#include "fp_mac_fixture.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"

namespace dsp_test {
namespace {

// Compares the answers of the per-generation utilities and of their facade with literal
// expectations. A test makes a parameter family current, builds a block from the fixture or by
// hand, writes parameters straight into the atom, and then queries a utility. The answers follow
// the atom's mode, clock parameters and connections as they stand at the call, so one atom serves
// many modes, and a value set early in a test still counts in later steps. Expected stops are
// checked by the text of the internal error, so rewording such a message breaks a test.
constexpr auto NO = CUT_FP_MAC_NO_PARAM;

class CutFpMacUtil : public FP_TEST {};

// One expected lookup: which parameter controls the register that a port's signal meets at a given
// depth in a given mode. Level counts from 0 at the register nearest the port, so the same level
// can mean different registers in different modes.
struct STAGE_CASE {
  int port;
  int mode;
  unsigned short level;
  CGA_ENUM_DATA_ENUM param;  // NO: no register there
};

// Reuses one atom and rewrites its operation mode before each lookup, so rows may stand in any
// order and none depends on the row before.
void expect_stages(CUT_FP_MAC_UTIL& util, CDB_ATOM_NODE* atom, const std::vector<STAGE_CASE>& cases) {
  const CGA_INTERFACE* cga = cga_current_interface();
  for (const STAGE_CASE& c : cases) {
    // All rows fail at the same source line, so the trace is what tells which row was wrong.
    SCOPED_TRACE(testing::Message() << "port " << c.port << " mode " << c.mode << " level " << c.level);
    // A refused mode has to end the helper here. Going on would look the port up in the previous
    // row's mode and report a misleading mismatch.
    ASSERT_TRUE(cga->set_enum_data(atom, CGA_ENUM_OPERATION_MODE, c.mode));
    EXPECT_EQ(util.get_enum_data_for_port_clock(atom, static_cast<DB_INPUT_PORT_TYPE>(c.port), c.level), c.param);
  }
}

TEST_F(CutFpMacUtil, DravonStagesPerPortAndMode) {
  platform::CGA_SCOPED_FAMILY family(15);
  CUT_FP_MAC_DW_UTIL util(false);
  // Levels close up when a mode skips a register. AY meets the multiplier pipeline at level 1 in
  // mode 16 but the adder input at level 1 in mode 17. AX has one register in mode 20, so level 1
  // there gives NO, while in mode 21 level 1 is the adder input and level 2 the output. The last
  // row asks for a mode that has no row for AY at all.
  expect_stages(util, dw_block("dw"),
                {{DB_ACCUMULATE, 19, 0, CGA_ENUM_ACCUMULATE_CLOCK}, {DB_ACCUMULATE, 19, 1, CGA_ENUM_ACCUM_PIPELINE_CLOCK},
                 {DB_ACCUMULATE, 19, 2, CGA_ENUM_ACCUM_ADDER_CLOCK}, {DB_ACCUMULATE, 19, 3, CGA_ENUM_OUTPUT_CLOCK},
                 {DB_ACCUMULATE, 19, 4, NO}, {DB_ACCUMULATE, 18, 0, NO},
                 {DB_AX, 17, 1, CGA_ENUM_AX_CHAININ_PL_CLOCK}, {DB_AX, 18, 2, CGA_ENUM_ADDER_INPUT_CLOCK},
                 {DB_AX, 20, 0, CGA_ENUM_AX_CLOCK}, {DB_AX, 20, 1, NO}, {DB_AX, 21, 1, CGA_ENUM_ADDER_INPUT_CLOCK},
                 {DB_AX, 21, 2, CGA_ENUM_OUTPUT_CLOCK}, {DB_AX, 16, 0, NO},
                 {DB_AY, 16, 1, CGA_ENUM_MULT_PIPELINE_CLOCK}, {DB_AY, 21, 2, CGA_ENUM_OUTPUT_CLOCK},
                 {DB_AY, 17, 1, CGA_ENUM_ADDER_INPUT_CLOCK}, {DB_AY, 19, 2, CGA_ENUM_ADDER_INPUT_CLOCK},
                 {DB_AY, 20, 3, CGA_ENUM_OUTPUT_CLOCK}, {DB_AZ, 16, 0, CGA_ENUM_AZ_CLOCK}, {DB_AZ, 17, 0, NO},
                 {DB_AZ, 18, 2, CGA_ENUM_ADDER_INPUT_CLOCK}, {DB_CHAININ, 18, 0, CGA_ENUM_AX_CHAININ_PL_CLOCK},
                 {DB_CHAININ, 21, 2, CGA_ENUM_OUTPUT_CLOCK}, {DB_CHAININ, 19, 0, NO}, {DB_AY, 33, 0, NO}});
}

TEST_F(CutFpMacUtil, PelgarStagesHaveTheSecondPipeline) {
  platform::CGA_SCOPED_FAMILY family(52);
  CUT_FP_MAC_PG_UTIL util(false);
  // The second pipeline pushes later registers back where a path uses it: for ACCUMULATE in mode
  // 19 the output register sits at level 3 on Dravon and at level 4 here. CHAININ enters at the
  // chain pipeline register, past AX's own input register, so in mode 18 its path is one level
  // shorter: AX still finds the output register at level 4, CHAININ finds nothing.
  expect_stages(util, pg_block("pg"),
                {{DB_ACCUMULATE, 19, 2, CGA_ENUM_ACCUM_2ND_PIPELINE_CLOCK}, {DB_ACCUMULATE, 19, 4, CGA_ENUM_OUTPUT_CLOCK},
                 {DB_AX, 17, 2, CGA_ENUM_AX_CHAININ_2ND_PL_CLOCK}, {DB_AX, 18, 4, CGA_ENUM_OUTPUT_CLOCK},
                 {DB_AX, 20, 0, CGA_ENUM_AX_CLOCK}, {DB_AX, 21, 2, CGA_ENUM_OUTPUT_CLOCK},
                 {DB_AY, 16, 2, CGA_ENUM_MULT_2ND_PIPELINE_CLOCK}, {DB_AY, 17, 2, CGA_ENUM_OUTPUT_CLOCK},
                 {DB_AY, 20, 3, CGA_ENUM_ADDER_INPUT_CLOCK}, {DB_AZ, 21, 3, CGA_ENUM_OUTPUT_CLOCK},
                 {DB_AZ, 19, 4, CGA_ENUM_OUTPUT_CLOCK}, {DB_CHAININ, 20, 1, CGA_ENUM_AX_CHAININ_2ND_PL_CLOCK},
                 {DB_CHAININ, 18, 4, NO}});
}

TEST_F(CutFpMacUtil, HalvrinStagesInAllTwelveModes) {
  platform::CGA_SCOPED_FAMILY family(29);
  CUT_FP_MAC_HV_UTIL util(false);
  // This generation names its registers by clock enable, so every register expected below is a
  // _CLKEN parameter.
  EXPECT_EQ(util.get_clk_param_type(), CUT_FP_MAC_CLK_PARAM_TYPE_CLKEN);
  // The depth of one port changes with the mode. FP32_ADDER_A stops after level 0 in mode 26, has
  // the adder input at level 1 in mode 27, and has the adder pipeline at level 1 in mode 32. The
  // deepest path listed is FP16_MULT_TOP_B in mode 28, with its output register at level 5; in
  // mode 32 the output is already at level 4. The NO rows cover ports that a mode does not use,
  // levels past the end, and mode 16, which lies outside this generation's range.
  expect_stages(
      util, hv_block("hv"),
      {{DB_FP32_MULT_A, 22, 3, CGA_ENUM_OUTPUT_CLKEN},          {DB_FP32_MULT_B, 22, 0, CGA_ENUM_FP32_MULT_B_CLKEN},
       {DB_FP32_ADDER_A, 23, 1, CGA_ENUM_FP32_ADDER_A_CHAININ_PL_CLKEN},
       {DB_FP32_ADDER_B, 23, 1, CGA_ENUM_ADDER_INPUT_CLKEN},    {DB_FP32_ADDER_B, 24, 0, NO},
       {DB_FP32_ADDER_A, 24, 2, CGA_ENUM_FP32_ADDER_A_CHAININ_2ND_PL_CLKEN},
       {DB_FP32_MULT_A, 24, 3, CGA_ENUM_ADDER_INPUT_CLKEN},     {DB_CHAININ, 24, 0, CGA_ENUM_FP32_ADDER_A_CHAININ_PL_CLKEN},
       {DB_ACCUMULATE, 25, 1, CGA_ENUM_ACCUM_PIPELINE_CLKEN},   {DB_FP32_MULT_B, 25, 4, CGA_ENUM_OUTPUT_CLKEN},
       {DB_FP32_ADDER_A, 26, 0, CGA_ENUM_FP32_ADDER_A_CLKEN},   {DB_FP32_ADDER_A, 26, 1, NO},
       {DB_FP32_MULT_A, 26, 2, CGA_ENUM_MULT_2ND_PIPELINE_CLKEN}, {DB_FP32_ADDER_A, 27, 1, CGA_ENUM_ADDER_INPUT_CLKEN},
       {DB_FP32_MULT_B, 27, 3, CGA_ENUM_OUTPUT_CLKEN},          {DB_CHAININ, 27, 3, CGA_ENUM_OUTPUT_CLKEN},
       {DB_FP16_MULT_TOP_A, 28, 4, CGA_ENUM_ADDER_PL_CLKEN},    {DB_FP16_MULT_TOP_B, 28, 5, CGA_ENUM_OUTPUT_CLKEN},
       {DB_FP32_ADDER_A, 29, 4, CGA_ENUM_OUTPUT_CLKEN},         {DB_FP16_MULT_BOT_A, 29, 0, CGA_ENUM_FP16_MULT_INPUT_CLKEN},
       {DB_ACCUMULATE, 30, 3, CGA_ENUM_ACCUM_ADDER_CLKEN},      {DB_FP16_MULT_BOT_B, 30, 1, CGA_ENUM_MULT_PIPELINE_CLKEN},
       {DB_FP32_ADDER_A, 31, 0, CGA_ENUM_FP32_ADDER_A_CLKEN},   {DB_FP16_MULT_TOP_A, 31, 4, CGA_ENUM_ADDER_PL_CLKEN},
       {DB_FP32_ADDER_A, 32, 1, CGA_ENUM_ADDER_PL_CLKEN},       {DB_FP16_MULT_TOP_B, 32, 4, CGA_ENUM_OUTPUT_CLKEN},
       {DB_FP16_MULT_BOT_B, 32, 5, NO},                         {DB_ACCUMULATE, 33, 4, CGA_ENUM_OUTPUT_CLKEN},
       {DB_FP16_MULT_BOT_A, 33, 3, CGA_ENUM_ADDER_INPUT_CLKEN}, {DB_FP32_MULT_A, 33, 0, NO},
       {DB_FP32_MULT_A, 16, 0, NO}});
}

TEST_F(CutFpMacUtil, StageCountsAndRegisteredPorts) {
  platform::CGA_SCOPED_FAMILY family(52);
  CUT_FP_MAC_PG_UTIL util(false);
  CDB_ATOM_NODE* atom = pg_block("pg");
  set_enum(atom, CGA_ENUM_OPERATION_MODE, 19);
  // The count is one more than the highest level: ACCUMULATE in mode 19 has its output register at
  // level 4, hence 5.
  EXPECT_EQ(util.get_num_register_stages_for_port(atom, DB_ACCUMULATE), 5);
  EXPECT_EQ(util.get_num_register_stages_for_port(atom, DB_AX), 0);  // no row in mode 19
  EXPECT_FALSE(util.is_port_registered(atom, DB_AY, 1));
  // In mode 19, level 1 of AY is the multiplier pipeline register. Giving that register a clock is
  // enough to make the level registered, and the stored 2 has to read back as CDB_MAC_CLK_1, not
  // as a clock numbered 2.
  set_enum(atom, CGA_ENUM_MULT_PIPELINE_CLOCK, 2);
  EXPECT_TRUE(util.is_port_registered(atom, DB_AY, 1));
  EXPECT_EQ(util.get_port_clock(atom, DB_AY, 1), CDB_MAC_CLK_1);
  // A level beyond the port's stages in this mode is no register, not a stop.
  EXPECT_FALSE(util.is_port_registered(atom, DB_AY, 9));
  // An output port is asked about without a level, because it has the output register alone. The
  // multiplier pipeline clock set above must not make it look registered.
  EXPECT_FALSE(util.is_port_registered(atom, DB_RESULTA));
  set_enum(atom, CGA_ENUM_OUTPUT_CLOCK, 1);
  EXPECT_TRUE(util.is_port_registered(atom, DB_RESULTA));
  // Asking a clock-named utility for a clock enable is a caller's mistake and stops with an
  // internal error; it does not answer "none".
  EXPECT_EQ(internal_error_text([&] { util.get_port_clock_enable(atom, DB_AY, 0); }),
            "FP MAC atom clock parameter is *_clken not *_clock");
  // The two null checks use different expressions, so the texts show which function stopped.
  EXPECT_EQ(internal_error_text([&] { util.get_num_register_stages_for_port(nullptr, DB_AY); }), "mac != nullptr");
  EXPECT_EQ(internal_error_text([&] { util.get_port_clock(nullptr, DB_AY, 0); }), "atom_fp_mac != nullptr");
}

TEST_F(CutFpMacUtil, OutputRegisterFollowsTheUtilitysKind) {
  platform::CGA_SCOPED_FAMILY family(29);
  CUT_FP_MAC_HV_UTIL hv(false);
  CUT_FP_MAC_DW_UTIL dw(false);
  CDB_ATOM_NODE* atom = hv_block("hv");
  // Both utilities are handed the same Halvrin atom. The parameter name comes from the utility's
  // own kind and not from the atom, so pairing a utility with another generation's block reads the
  // wrong register.
  EXPECT_EQ(hv.get_enum_data_for_port_clock(atom, DB_FP32_RESULT), CGA_ENUM_OUTPUT_CLKEN);
  EXPECT_EQ(dw.get_enum_data_for_port_clock(atom, DB_FP32_RESULT), CGA_ENUM_OUTPUT_CLOCK);
  set_enum(atom, CGA_ENUM_OUTPUT_CLOCK, 1);  // not the Halvrin register
  EXPECT_FALSE(hv.is_port_registered(atom, DB_FP32_RESULT));
  set_enum(atom, CGA_ENUM_OUTPUT_CLKEN, 2);
  EXPECT_TRUE(hv.is_port_registered(atom, DB_FP32_RESULT));
  EXPECT_EQ(hv.get_port_clock_enable(atom, DB_FP32_RESULT), CDB_MAC_CLKEN_1);
  EXPECT_EQ(internal_error_text([&] { hv.get_port_clock(atom, DB_FP32_MULT_A, 0); }),
            "FP MAC atom clock parameter is *_clock not *_clken");
  // The form for output ports, which takes no level, has to make the same check of kind as the
  // form for input ports.
  EXPECT_EQ(internal_error_text([&] { hv.get_port_clock(atom, DB_FP32_RESULT); }),
            "FP MAC atom clock parameter is *_clock not *_clken");
}

TEST_F(CutFpMacUtil, RegisterParameterLists) {
  platform::CGA_SCOPED_FAMILY family(52);
  CUT_FP_MAC_DW_UTIL dw(false);
  // With no atom there is no mode to filter by, so the whole catalogue of the generation comes
  // back. Its order runs by depth: input registers first, then pipeline registers, then the
  // accumulator adder, adder input and output.
  EXPECT_EQ(dw.get_register_clock_params(nullptr, CUT_FP_MAC_ALL_PORTS),
            (std::vector<CGA_ENUM_DATA_ENUM>{CGA_ENUM_ACCUMULATE_CLOCK, CGA_ENUM_AX_CLOCK, CGA_ENUM_AY_CLOCK,
                                             CGA_ENUM_AZ_CLOCK, CGA_ENUM_ACCUM_PIPELINE_CLOCK,
                                             CGA_ENUM_AX_CHAININ_PL_CLOCK, CGA_ENUM_MULT_PIPELINE_CLOCK,
                                             CGA_ENUM_ACCUM_ADDER_CLOCK, CGA_ENUM_ADDER_INPUT_CLOCK,
                                             CGA_ENUM_OUTPUT_CLOCK}));
  CUT_FP_MAC_PG_UTIL pg(false);
  CDB_ATOM_NODE* atom = pg_block("pg");
  set_enum(atom, CGA_ENUM_OPERATION_MODE, 18);
  // AX, AY and AZ all pass through the adder input and output registers, yet each parameter is
  // listed once. No accumulator register appears, since ACCUMULATE has no row in mode 18.
  const std::vector<CGA_ENUM_DATA_ENUM> with_ax = {
      CGA_ENUM_AX_CLOCK, CGA_ENUM_AY_CLOCK, CGA_ENUM_AZ_CLOCK, CGA_ENUM_AX_CHAININ_PL_CLOCK,
      CGA_ENUM_MULT_PIPELINE_CLOCK, CGA_ENUM_AX_CHAININ_2ND_PL_CLOCK, CGA_ENUM_MULT_2ND_PIPELINE_CLOCK,
      CGA_ENUM_ADDER_INPUT_CLOCK, CGA_ENUM_OUTPUT_CLOCK};
  EXPECT_EQ(pg.get_register_clock_params(atom, CUT_FP_MAC_ALL_PORTS), with_ax);
  set_bool(atom, CGA_BOOL_USE_CHAININ, true);
  // AX_CLOCK stands first in the list, so dropping the first element gives the expectation. The
  // AX_CHAININ registers stay, because the chain input passes through them as well.
  std::vector<CGA_ENUM_DATA_ENUM> without_ax(with_ax.begin() + 1, with_ax.end());
  EXPECT_EQ(pg.get_register_clock_params(atom, CUT_FP_MAC_ALL_PORTS), without_ax);
  EXPECT_EQ(pg.get_register_clock_params(atom, DB_CHAININ),
            (std::vector<CGA_ENUM_DATA_ENUM>{CGA_ENUM_AX_CHAININ_PL_CLOCK, CGA_ENUM_AX_CHAININ_2ND_PL_CLOCK,
                                             CGA_ENUM_ADDER_INPUT_CLOCK, CGA_ENUM_OUTPUT_CLOCK}));
  // The chain input replaces AX only in modes 18, 24 and 29.
  set_enum(atom, CGA_ENUM_OPERATION_MODE, 17);
  // USE_CHAININ is still true from the step above, so finding AX_CLOCK here shows that the mode,
  // and not the flag alone, decides whether AX is left out.
  EXPECT_EQ(pg.get_register_clock_params(atom, DB_AX).front(), CGA_ENUM_AX_CLOCK);
  // The timing-critical list is a subset of the full one. In mode 17 it omits both AX_CHAININ
  // pipeline registers and keeps the input, adder input and output registers.
  EXPECT_EQ(pg.get_timing_critical_clock_params(atom),
            (std::vector<CGA_ENUM_DATA_ENUM>{CGA_ENUM_AX_CLOCK, CGA_ENUM_AY_CLOCK, CGA_ENUM_ADDER_INPUT_CLOCK,
                                             CGA_ENUM_OUTPUT_CLOCK}));
}

TEST_F(CutFpMacUtil, HalvrinParameterListsOfModes23And29) {
  platform::CGA_SCOPED_FAMILY family(29);
  CUT_FP_MAC_HV_UTIL hv(false);
  CDB_ATOM_NODE* atom = hv_block("hv");
  set_enum(atom, CGA_ENUM_OPERATION_MODE, 23);
  // Mode 23 lists no multiplier register at all. The chain pipeline registers come from adder
  // input A alone, since input B goes from its own register straight to the adder input.
  EXPECT_EQ(hv.get_register_clock_params(atom, CUT_FP_MAC_ALL_PORTS),
            (std::vector<CGA_ENUM_DATA_ENUM>{CGA_ENUM_FP32_ADDER_A_CLKEN, CGA_ENUM_FP32_ADDER_B_CLKEN,
                                             CGA_ENUM_FP32_ADDER_A_CHAININ_PL_CLKEN,
                                             CGA_ENUM_FP32_ADDER_A_CHAININ_2ND_PL_CLKEN, CGA_ENUM_ADDER_INPUT_CLKEN,
                                             CGA_ENUM_OUTPUT_CLKEN}));
  set_enum(atom, CGA_ENUM_OPERATION_MODE, 29);
  // The FP16 multiplier inputs share a single input enable, so FP16_MULT_INPUT_CLKEN stands once
  // for all of them.
  const std::vector<CGA_ENUM_DATA_ENUM> mode29 = {
      CGA_ENUM_FP32_ADDER_A_CLKEN, CGA_ENUM_FP16_MULT_INPUT_CLKEN, CGA_ENUM_FP32_ADDER_A_CHAININ_PL_CLKEN,
      CGA_ENUM_MULT_PIPELINE_CLKEN, CGA_ENUM_FP32_ADDER_A_CHAININ_2ND_PL_CLKEN, CGA_ENUM_MULT_2ND_PIPELINE_CLKEN,
      CGA_ENUM_ADDER_INPUT_CLKEN, CGA_ENUM_ADDER_PL_CLKEN, CGA_ENUM_OUTPUT_CLKEN};
  EXPECT_EQ(hv.get_register_clock_params(atom, CUT_FP_MAC_ALL_PORTS), mode29);
  set_bool(atom, CGA_BOOL_USE_CHAININ, true);
  EXPECT_EQ(hv.get_register_clock_params(atom, CUT_FP_MAC_ALL_PORTS),
            std::vector<CGA_ENUM_DATA_ENUM>(mode29.begin() + 1, mode29.end()));
  // Taken with USE_CHAININ still set. Against the full list, the adder A input, both chain
  // pipelines and the first multiplier pipeline are missing, while the second multiplier pipeline
  // remains.
  const std::vector<CGA_ENUM_DATA_ENUM> critical = {CGA_ENUM_FP16_MULT_INPUT_CLKEN, CGA_ENUM_MULT_2ND_PIPELINE_CLKEN,
                                                    CGA_ENUM_ADDER_INPUT_CLKEN, CGA_ENUM_ADDER_PL_CLKEN,
                                                    CGA_ENUM_OUTPUT_CLKEN};
  EXPECT_EQ(hv.get_timing_critical_clock_params(atom), critical);
  // The facade must pass the question to its utility and return the same list in the same order.
  EXPECT_EQ(CUT_FP_MAC_UNIFIED_UTIL(false, DEV_FAMILY_HALVRIN).get_timing_critical_register_clock_params(atom), critical);
}

TEST_F(CutFpMacUtil, FullRegistrationAndConstantInputs) {
  platform::CGA_SCOPED_FAMILY family(15);
  CUT_FP_MAC_DW_UTIL dw(false);
  CDB_ATOM_NODE* atom = dw_block("dw");
  set_enum(atom, CGA_ENUM_OPERATION_MODE, 16);  // AY, AZ: ay/az, mult pipeline, output
  EXPECT_FALSE(dw.is_fully_registered(atom));
  for (CGA_ENUM_DATA_ENUM p : {CGA_ENUM_AY_CLOCK, CGA_ENUM_AZ_CLOCK, CGA_ENUM_MULT_PIPELINE_CLOCK}) set_enum(atom, p, 1);
  // Three of the four registers are in use, and the missing output register alone keeps the answer
  // false.
  EXPECT_FALSE(dw.is_fully_registered(atom));
  // Clock 3 differs from the value 1 given to the other registers: full registration asks that
  // each register has a clock, not that they share one.
  set_enum(atom, CGA_ENUM_OUTPUT_CLOCK, 3);
  EXPECT_TRUE(dw.is_fully_registered(atom));
  set_enum(atom, CGA_ENUM_OPERATION_MODE, 40);  // no row names the mode
  // The answer is true because the mode lists no register that could be missing. Callers can't
  // take true as proof that any register exists.
  EXPECT_TRUE(dw.is_fully_registered(atom));
  EXPECT_EQ(internal_error_text([&] { dw.is_fully_registered(b.lut("lut", 1)); }), "atom && atom->is_fp_mac()");

  set_enum(atom, CGA_ENUM_OPERATION_MODE, 16);
  EXPECT_FALSE(dw.is_clk_param_input_constant(atom, CGA_ENUM_AY_CLOCK));  // AY is driven
  EXPECT_TRUE(dw.is_clk_param_input_constant(atom, CGA_ENUM_AX_CLOCK));   // no row in mode 16 names it
  // The multiplier pipeline captures AY and AZ: constant only when both are.
  CDB_ATOM_NODE* tied = mac(CDB_ATOM_DRAVON_FP_MAC_ENUM, "tied", {{DB_AY, 2}, {DB_AZ, 2}}, {});
  set_enum(tied, CGA_ENUM_OPERATION_MODE, 16);
  // One bit is tied low and the other high. A constant input needs every connected bit to be
  // constant, not all bits to be equal.
  b.gnd(tied, DB_AY, 0);
  b.vcc(tied, DB_AY, 1);
  EXPECT_TRUE(dw.is_clk_param_input_constant(tied, CGA_ENUM_MULT_PIPELINE_CLOCK));  // AZ unconnected
  drive(tied, DB_AZ, 1, 2);
  EXPECT_TRUE(dw.is_clk_param_input_constant(tied, CGA_ENUM_AY_CLOCK));
  // Driving AZ leaves AY_CLOCK constant, as that register captures AY alone, but the pipeline
  // behind both ports now sees a changing input.
  EXPECT_FALSE(dw.is_clk_param_input_constant(tied, CGA_ENUM_MULT_PIPELINE_CLOCK));
}

TEST_F(CutFpMacUtil, PortWidthsCountTermsAndConnectedOutputs) {
  platform::CGA_SCOPED_FAMILY family(29);
  CDB_ATOM_NODE* atom = hv_block("hv");
  CUT_FP_MAC_UNIFIED_UTIL facade(false, DEV_FAMILY_HALVRIN);
  EXPECT_EQ(facade.get_port_width(atom, DB_FP32_ADDER_A), 32);  // present, none connected
  EXPECT_EQ(facade.get_port_width(atom, DB_FP32_RESULT), 32);
  // Unlike the adder input above, a chain output with no connection counts as width 0. Zero
  // therefore can't tell an unconnected chain output from an absent port.
  EXPECT_EQ(facade.get_port_width(atom, DB_CHAINOUT), 0);       // present, none connected
  EXPECT_EQ(facade.get_port_width(atom, DB_RESULTA), 0);        // absent
}

TEST_F(CutFpMacUtil, ConnectivityPredicates) {
  platform::CGA_SCOPED_FAMILY family(15);
  using P = FP_PROBE<CUT_FP_MAC_DW_UTIL>;
  CDB_ATOM_NODE* atom = mac(CDB_ATOM_DRAVON_FP_MAC_ENUM, "a", {{DB_AX, 4}, {DB_AY, 3}, {DB_CLEAR, 2}}, {{DB_CHAINOUT, 3}});
  const CDB_ATOM_ITERM* ax0 = NETLIST_BUILDER::in(atom, DB_AX, 0);
  const CDB_ATOM_ITERM* ay0 = NETLIST_BUILDER::in(atom, DB_AY, 0);
  // Term number -1 asks about the port as a whole; any other number asks about that bit. The term
  // passed in just identifies the port, so bit 0 can be used to ask about bit 3. With nothing
  // connected, the port is neither GND nor constant.
  EXPECT_FALSE(P::port_is_connected(ax0, -1));
  EXPECT_FALSE(P::port_is_gnd(ax0, -1));
  EXPECT_FALSE(P::port_is_constant(ax0, -1));
  b.gnd(atom, DB_AX, 3);  // a high bit only
  EXPECT_TRUE(P::port_is_connected(ax0, -1));
  EXPECT_FALSE(P::port_is_connected(ax0, 2));
  EXPECT_TRUE(P::port_is_connected(ax0, 3));
  EXPECT_TRUE(P::port_is_gnd(ax0, -1));  // every connected bit is GND
  EXPECT_TRUE(P::port_is_constant(ax0, -1));
  EXPECT_FALSE(P::port_is_vcc(ax0, -1));
  drive(atom, DB_AX, 1, 2);
  EXPECT_FALSE(P::port_is_gnd(ax0, -1));
  EXPECT_FALSE(P::port_is_constant(ax0, -1));
  // The driven bit spoils the answer for the whole port but not for bit 3, which is still tied to
  // GND.
  EXPECT_TRUE(P::port_is_gnd(ax0, 3));
  b.vcc(atom, DB_AY, 0);
  b.vcc(atom, DB_AY, 2);
  // Bit 1 of AY is unconnected and is passed over, so bits 0 and 2 decide.
  EXPECT_TRUE(P::port_is_vcc(ay0, -1));
  NETLIST_BUILDER::in(atom, DB_AY, 2)->set_inverted(true);  // logically GND
  EXPECT_FALSE(P::port_is_vcc(ay0, -1));
  // One bit now reads low and the other high, so the port is no longer VCC but is still constant.
  EXPECT_TRUE(P::port_is_constant(ay0, -1));
  // A null term gives false and does not stop. The cast is there to choose the input-term
  // overload, as the predicate also accepts output terms.
  EXPECT_FALSE(P::port_is_connected(static_cast<const CDB_ATOM_ITERM*>(nullptr), -1));
  EXPECT_TRUE(P::is_port_type(ax0, DB_AX));
  EXPECT_FALSE(P::is_port_type(ax0, DB_AY));
  EXPECT_FALSE(P::is_port_type(ax0, DB_CHAINOUT));
  EXPECT_FALSE(P::is_port_type(static_cast<const CDB_ATOM_ITERM*>(nullptr), DB_AX));

  // Chain outputs: one target, bit for bit; fan-out counts.
  const CDB_ATOM_OTERM* out0 = NETLIST_BUILDER::out(atom, DB_CHAINOUT, 0);
  EXPECT_FALSE(P::port_is_connected(out0, -1));
  CDB_ATOM_NODE* one_bit = mac(CDB_ATOM_DRAVON_FP_MAC_ENUM, "one", {}, {{DB_CHAINOUT, 3}});
  b.wire(one_bit, DB_CHAINOUT, b.lut("l1", 1), DB_DATA_A, 1, 0);
  const CDB_ATOM_OTERM* one0 = NETLIST_BUILDER::out(one_bit, DB_CHAINOUT, 0);
  EXPECT_TRUE(P::port_is_connected(one0, -1));
  EXPECT_TRUE(P::port_is_connected(one0, 1));   // bit 1 whatever term asks
  // The same term gives true for bit 1 and false for its own bit 0, so the number passed picks the
  // bit, not the term.
  EXPECT_FALSE(P::port_is_connected(one0, 0));
  EXPECT_FALSE(P::port_is_connected(one0, 2));
  EXPECT_EQ(P::get_port_number_of_fanout(out0), 0u);
  CDB_ATOM_NODE* next = mac(CDB_ATOM_DRAVON_FP_MAC_ENUM, "n", {{DB_CHAININ, 3}}, {});
  CDB_ATOM_NODE* other = mac(CDB_ATOM_FP_MAC_57_ENUM, "o", {{DB_CHAININ, 3}}, {});
  for (unsigned short i = 0; i < 3; ++i) b.wire(atom, DB_CHAINOUT, next, DB_CHAININ, i, i);
  EXPECT_TRUE(P::port_is_connected(out0, 2));
  EXPECT_TRUE(P::port_terms_connect_single_atom(out0));
  EXPECT_TRUE(P::oterm_connected_to_same_iterm_idx(out0));
  // Three wires to the same atom, bit for bit, count as a fan-out of 1, not 3. The extra sink on
  // bit 2 below raises it to 2.
  EXPECT_EQ(P::get_port_number_of_fanout(out0), 1u);
  EXPECT_TRUE(P::is_same_atom_type(atom, next));
  // Both are floating-point blocks with a chain input, but the comparison is of exact atom types,
  // so blocks of different generations don't match.
  EXPECT_FALSE(P::is_same_atom_type(atom, other));
  b.wire(atom, DB_CHAINOUT, other, DB_CHAININ, 2, 1);  // bit 2 also feeds another atom's bit 1
  EXPECT_FALSE(P::port_terms_connect_single_atom(out0));
  EXPECT_FALSE(P::oterm_connected_to_same_iterm_idx(out0));
  EXPECT_EQ(P::get_port_number_of_fanout(out0), 2u);
  EXPECT_FALSE(P::port_terms_connect_single_atom(nullptr));
  EXPECT_EQ(P::get_port_number_of_fanout(nullptr), 0u);
}

TEST_F(CutFpMacUtil, FacadePicksTheGenerationsUtility) {
  struct CASE {
    int family;
    CUT_FP_MAC_CLK_PARAM_TYPE_ENUM kind;
    bool dw, pg, hv;
  };
  const CASE cases[] = {{15, CUT_FP_MAC_CLK_PARAM_TYPE_CLOCK, true, false, false},
                        {54, CUT_FP_MAC_CLK_PARAM_TYPE_CLOCK, true, false, false},
                        {52, CUT_FP_MAC_CLK_PARAM_TYPE_CLOCK, false, true, false},
                        {29, CUT_FP_MAC_CLK_PARAM_TYPE_CLKEN, false, false, true},
                        {44, CUT_FP_MAC_CLK_PARAM_TYPE_CLKEN, false, false, true}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.family);
    CUT_FP_MAC_UNIFIED_UTIL facade(false, static_cast<DEV_FAMILY_ENUM>(c.family));
    EXPECT_EQ(facade.get_clk_param_type(), c.kind);
    // Each row expects one cast to succeed and the other two to fail. This also holds the three
    // utilities apart as classes: if the Pelgar utility derived from the Dravon one, family 52
    // would fail here.
    EXPECT_EQ(dynamic_cast<CUT_FP_MAC_DW_UTIL*>(facade.get_util()) != nullptr, c.dw);
    EXPECT_EQ(dynamic_cast<CUT_FP_MAC_PG_UTIL*>(facade.get_util()) != nullptr, c.pg);
    EXPECT_EQ(dynamic_cast<CUT_FP_MAC_HV_UTIL*>(facade.get_util()) != nullptr, c.hv);
  }
  // A family passed in outright must be a supported one, or construction stops. The cases below,
  // where the family comes from the current device or there is no device, leave the facade without
  // a utility instead.
  EXPECT_EQ(internal_error_text([] { CUT_FP_MAC_UNIFIED_UTIL facade(false, static_cast<DEV_FAMILY_ENUM>(28)); }),
            "Unsupported device family requested for CUT_FP_MAC_UNIFIED_UTIL");
  // No device current: no utility.
  EXPECT_EQ(CUT_FP_MAC_UNIFIED_UTIL().get_util(), nullptr);
  {
    // A device whose family has no floating-point blocks: a netlist file may still hold one, which a
    // check reports; the other questions answer as for an absent block.
    platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_HALVRIN_RK));
    platform::CGA_SCOPED_FAMILY family(29);
    CDB_ATOM_NODE* atom = b.atom(CDB_ATOM_HALVRIN_FP_MAC_ENUM, "fp_rk", {}, {});
    // The flag silences the message and nothing else: the atom is illegal both times.
    for (const bool dont_post : {false, true}) {
      CUT_FP_MAC_UNIFIED_UTIL facade(dont_post);
      EXPECT_EQ(facade.get_util(), nullptr);
      // Messages gather across calls, so they are cleared to keep one pass from being compared
      // with another's texts.
      clear_messages();
      EXPECT_FALSE(facade.is_legal(atom));
      const std::vector<std::string> expected =
          dont_post ? std::vector<std::string>{}
                    : std::vector<std::string>{"Atom \"fp_rk\" of type \"CDB_ATOM_HALVRIN_FP_MAC_ENUM\" cannot be handled: "
                                               "the device's family Halvrin RK has no floating-point DSP blocks"};
      EXPECT_EQ(posted_texts(), expected);
      EXPECT_EQ(facade.get_fp_mode(atom), CDB_MAC_MODE_NONE);
      EXPECT_EQ(facade.get_port_width(atom, DB_AX), 0);
      EXPECT_TRUE(facade.get_register_clock_params(atom, CUT_FP_MAC_ALL_PORTS).empty());
      // No block, no register in use.
      EXPECT_TRUE(facade.get_timing_critical_register_clock_params(atom).empty());
      // False here, though a utility answers true for a mode that lists no register: without a
      // utility the facade never claims that a block is registered.
      EXPECT_FALSE(facade.is_fully_registered(atom));
      EXPECT_FALSE(facade.is_port_registered(atom, DB_AX, 0));
      EXPECT_FALSE(facade.is_port_registered(atom, DB_FP32_RESULT));
      EXPECT_FALSE(facade.is_clock_param_registered(atom, CGA_ENUM_OUTPUT_CLKEN));
      EXPECT_EQ(facade.get_num_register_stages_for_port(atom, DB_AX), 0);
      EXPECT_FALSE(facade.is_chainin_enabled(atom));
    }
  }
  // Ten is the length of the Dravon list spelled out in RegisterParameterLists; a register added
  // to a generation changes the count here too.
  EXPECT_EQ(CUT_FP_MAC_UNIFIED_UTIL(false, DEV_FAMILY_DRAVON).get_all_register_clock_params().size(), 10u);
  EXPECT_EQ(CUT_FP_MAC_UNIFIED_UTIL(false, DEV_FAMILY_HALVRIN).get_all_register_clock_params().size(), 16u);
}

// The register questions the netlist core asks of a floating-point block go to this facade: a
// Pelgar multiplier with its inputs driven is not sufficiently registered, and its input AY and its
// result are unregistered, until its timing-critical registers (AY, AZ, the second multiplier
// pipeline and the output) are in use.
TEST_F(CutFpMacUtil, CoreRegisterQuestionsOfAFloatingPointBlock) {
  // The device has to be current as well as the parameter family, since these calls name no family
  // from which a utility could be chosen.
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_PELGAR));
  platform::CGA_SCOPED_FAMILY family(DEV_FAMILY_PELGAR);
  CDB_ATOM_NODE* atom = pg_block("pg");  // mode 16, AY and AZ driven
  EXPECT_TRUE(CUT_ZELO_UTIL::is_dsp_not_sufficiently_registered(atom));
  EXPECT_TRUE(CUT_ZELO_UTIL::is_dsp_input_port_unregistered(atom->get_input_term_by_type(DB_AY, 0)));
  EXPECT_TRUE(CUT_ZELO_UTIL::is_dsp_output_port_unregistered(atom, DB_RESULTA));
  // MULT_PIPELINE_CLOCK is left unset on purpose. Sufficient registration looks at the
  // timing-critical registers, so it is a weaker demand than is_fully_registered, which would also
  // want the first pipeline.
  for (CGA_ENUM_DATA_ENUM p : {CGA_ENUM_AY_CLOCK, CGA_ENUM_AZ_CLOCK, CGA_ENUM_MULT_2ND_PIPELINE_CLOCK,
                               CGA_ENUM_OUTPUT_CLOCK}) {
    set_enum(atom, p, 1);
  }
  EXPECT_FALSE(CUT_ZELO_UTIL::is_dsp_not_sufficiently_registered(atom));
  EXPECT_FALSE(CUT_ZELO_UTIL::is_dsp_input_port_unregistered(atom->get_input_term_by_type(DB_AY, 0)));
  EXPECT_FALSE(CUT_ZELO_UTIL::is_dsp_output_port_unregistered(atom, DB_RESULTA));
}

TEST_F(CutFpMacUtil, FacadeFamilyFromTheDeviceAndItsTrait) {
  constexpr auto k_previous = static_cast<DEV_DEVICE_ENUM>(1102);  // a Halvrin device with the trait
  const DEV_PART_MANAGER parts;
  int with_trait = DEV_PART_INVALID;
  int without = DEV_PART_INVALID;
  // Each part overwrites the one kept before it on its side, so the last of each kind remains;
  // which one it is does not matter.
  for (int part : parts.get_parts_of_family(DEV_FAMILY_HALVRIN)) {
    (parts.get_device_of(part) == k_previous ? with_trait : without) = part;
  }
  ASSERT_NE(with_trait, DEV_PART_INVALID);
  ASSERT_NE(without, DEV_PART_INVALID);
  {
    // No compiler facade: the current device's base family as it is.
    platform::SCOPED_CURRENT_DEVICE device(with_trait);
    CUT_FP_MAC_UNIFIED_UTIL facade;
    EXPECT_NE(dynamic_cast<CUT_FP_MAC_HV_UTIL*>(facade.get_util()), nullptr);
    // An invalid family means "take it from the current device". Halvrin is then moved back to
    // Pelgar because the device passed in has the trait.
    EXPECT_EQ(CUT_FP_MAC_UNIFIED_UTIL::get_effective_family(DEV_FAMILY_INVALID, k_previous), DEV_FAMILY_PELGAR);
    // A family given outright is not remapped.
    EXPECT_EQ(CUT_FP_MAC_UNIFIED_UTIL::get_effective_family(DEV_FAMILY_HALVRIN, k_previous), DEV_FAMILY_HALVRIN);
  }
  {
    platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_DRAVON));
    // The trait is looked up on the device passed in, but the base family is that of the current
    // device, Dravon, for which no previous family is defined.
    EXPECT_EQ(internal_error_text([&] { CUT_FP_MAC_UNIFIED_UTIL::get_effective_family(DEV_FAMILY_INVALID, k_previous); }),
              "Previous family not defined for USES_DSP_FROM_PREVIOUS_FAMILY device trait");
    // With no device given there is no trait to apply, so the current family comes back unchanged.
    EXPECT_EQ(CUT_FP_MAC_UNIFIED_UTIL::get_effective_family(DEV_FAMILY_INVALID, DEV_DEVICE_INVALID), DEV_FAMILY_DRAVON);
  }
}

}  // namespace
}  // namespace dsp_test
