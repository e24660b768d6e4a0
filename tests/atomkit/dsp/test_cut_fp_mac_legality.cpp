// Legality of the floating-point DSP blocks: per generation, one row per rule with a block that
// breaks it and the messages it draws (warnings included, in order), beside blocks that pass; the
// quiet exit; chain rings.
#include <functional>
#include <memory>

#include "cut_msg_factories.h"
#include "fp_mac_fixture.h"

namespace dsp_test {
namespace {

// Builds one small DSP block per case, breaks it in a chosen way and compares the verdict and the
// posted messages with what the tables expect. run() drives the table tests for all three
// generations through the unified checker; other tests call one generation's checker directly when
// the wording matters. The message log is shared state, so each check follows a clear_messages(),
// which keeps earlier messages out of the comparison. The short names stand for message ids: in
// the tables a list holding an E_ id goes with an illegal verdict, while W_ ids alone leave the
// block legal.
enum : unsigned {
  E_WIDTH = CUT_MSG_ID_ECUT_CUT_FP_MAC_FULL_PORTS_WIDTH,
  E_IN_MODE = CUT_MSG_ID_ECUT_CUT_FP_MAC_INVALID_PORT_IN_MODE,
  E_CHAININ = CUT_MSG_ID_ECUT_CUT_FP_MAC_INVALID_CHAININ,
  E_CHAINOUT = CUT_MSG_ID_ECUT_CUT_FP_MAC_INVALID_CHAINOUT,
  E_ACC = CUT_MSG_ID_ECUT_CUT_FP_MAC_INVALID_ACC,
  E_OFFSET = CUT_MSG_ID_ECUT_CUT_MAC_REG_PORT_OFFSET_MUST_BE_CONNECTED,
  E_SAME = CUT_MSG_ID_ECUT_CUT_FP_MAC_CLOCK_MUST_SAME,
  E_MUST_BE = CUT_MSG_ID_ECUT_CUT_FP_MAC_PARAMETER_MUST_BE,
  E_MUST_NOT_BE = CUT_MSG_ID_ECUT_CUT_FP_MAC_PARAMETER_MUST_NOT_BE,
  E_FLAG = CUT_MSG_ID_ECUT_CUT_FP_MAC_EXCEPTION_FLAG_NOT_SUPPORT,
  E_UNSUPPORTED = CUT_MSG_ID_ECUT_CUT_MAC_UNSUPPORTED_PARAM,
  E_W_PARAM = CUT_MSG_ID_ECUT_MAC_PORT_CONNECTED_W_PARAM,
  E_FANOUT = CUT_MSG_ID_ECUT_MAC_PORT_FANOUT_EXCEED_ONE,
  E_CLK = CUT_MSG_ID_ECUT_CUT_FP_MAC_CLK_MUST_BE_CONNECTED_NOT_CONSTANT,
  E_CLR_VCC = CUT_MSG_ID_ECUT_CUT_MAC_PORT_CLEAR_IS_VCC,
  E_CT_NONE = CUT_MSG_ID_ECUT_CUT_FP_MAC_CLEAR_TYPE_IS_NONE,
  E_INTERNAL = CUT_MSG_ID_ECUT_MAC_INTERNAL_PORT_CONNECTED,
  E_NOT_NONE = CUT_MSG_ID_ECUT_CUT_FP_MAC_CLOCK_NOT_NONE,
  E_ACC_OUT = CUT_MSG_ID_ECUT_CUT_FP_MAC_ACC_OUTPUT_CLOCK,
  E_EMULATION = CUT_MSG_ID_ECUT_MAC_EMULATION_INTERNAL_REGISTER_NOT_SUPPORTED,
  E_DATA = CUT_MSG_ID_ECUT_MAC_ILLEGAL_DATA_CONNECTION,
  E_MISMATCH = CUT_MSG_ID_ECUT_MAC_PORT_WIDTH_MISMATCH_PARAM,
  E_COND = CUT_MSG_ID_ECUT_MAC_BAD_PARAM_W_COND,
  E_ENABLE = CUT_MSG_ID_ECUT_MAC_ENABLE_REG_BEFORE_REG,
  E_LEVEL = CUT_MSG_ID_ECUT_MAC_INPUT_REG_TIMING_LEVEL,
  E_DISABLE = CUT_MSG_ID_ECUT_MAC_DISABLE_REG_BEFORE_REG,
  W_CLR_VCC = CUT_MSG_ID_WCUT_CUT_MAC_PORT_CLEAR_IS_VCC,
  W_CLK_CONST = CUT_MSG_ID_WCUT_CUT_MAC_PORT_CLOCK_IS_CONSTANT,
  W_ENA_GND = CUT_MSG_ID_WCUT_CUT_MAC_PORT_CLOCK_ENABLE_IS_GND,
  W_NOT_NONE = CUT_MSG_ID_WCUT_CUT_FP_MAC_CLOCK_NOT_NONE,
  W_WIDTH = CUT_MSG_ID_WCUT_CUT_FP_MAC_INCORRECT_PORT_WIDTH,
  W_BAD_CLR = CUT_MSG_ID_WCUT_MAC_BAD_CLR_PORT_CONNECTION,
  W_CT = CUT_MSG_ID_WCUT_CUT_FP_MAC_CLEAR_TYPE_SHOULD_BE_NONE,
  W_EMULATION = CUT_MSG_ID_WCUT_WARNING_MAC_EMULATION_INTERNAL_REGISTER_NOT_SUPPORTED,
};

// Adds the table runner and the FP16 block builder to the shared fixture. The fixture supplies the
// netlist helpers (drive, sink, chain, b) and the message capture that posted_ids() and
// posted_texts() read.
class CutFpMacLegality : public FP_TEST {
 protected:
  // One table row. The block comes from make or the table's clean builder, setup then changes it,
  // and ids and legal state the expected outcome.
  struct CASE {
    const char* what;
    // May be null: the block is then checked as it was built, for rows where the clean block or a
    // port's declared size is the whole point.
    std::function<void(CDB_ATOM_NODE*)> setup;
    std::vector<unsigned> ids;  // posted in order, warnings included
    // Kept apart from ids because warnings do not refuse a block: a row expecting only W_ ids has
    // true here.
    bool legal;
    // The block to start from (the generation's clean block when empty).
    std::function<CDB_ATOM_NODE*(const std::string&)> make = nullptr;
  };
  // Runs every row under one family and one checker object, so a row must leave nothing behind in
  // the checker that the next one would notice. Each row gets its own block, and the trace names
  // the row that failed.
  void run(int family, const std::function<CDB_ATOM_NODE*(const std::string&)>& clean, const std::vector<CASE>& cases) {
    // The family is set before the checker and the blocks are created, and it holds until run()
    // returns.
    platform::CGA_SCOPED_FAMILY cga_family(family);
    // The first argument selects the quiet mode. With false, errors are posted as messages, which
    // posted_ids() needs in order to see them.
    CUT_FP_MAC_UNIFIED_UTIL facade(false, static_cast<DEV_FAMILY_ENUM>(family));
    int n = 0;
    for (const CASE& c : cases) {
      SCOPED_TRACE(c.what);
      // Some rows switch configuration overrides on in their setup. Clearing at the start of each
      // turn keeps them from reaching the next row, yet leaves them in force for the row's own
      // is_legal() call.
      platform::cfg_clear_overrides();
      // Gives b0, b1, b2 and so on, so the blocks of one table, which are all built by the same
      // fixture object, do not share a name.
      const std::string name = "b" + std::to_string(n++);
      CDB_ATOM_NODE* atom = c.make ? c.make(name) : clean(name);
      if (c.setup) c.setup(atom);
      // Must come after the setup and right before the check, so that only messages of the check
      // itself are counted.
      clear_messages();
      EXPECT_EQ(facade.is_legal(atom), c.legal);
      // Compares the whole list, so the order and the number of repeats matter: three open ports
      // must give E_OFFSET three times, not once.
      EXPECT_EQ(posted_ids(), c.ids);
    }
  }
  // The first posted message's text.
  std::string first_text() const { return posted_texts().empty() ? std::string() : posted_texts().front(); }

  void drive_all(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned bits) { drive(atom, port, 0, bits); }
  // A Halvrin block in an FP16 mode: the four FP16 operands driven (all but `skip`), FP32 multiplier
  // inputs left unconnected.
  CDB_ATOM_NODE* hv_fp16(const std::string& name, int mode = 28, int skip = -1) {
    // The block has no FP32 multiplier ports at all, so the FP16 modes can be tested without
    // findings about those inputs.
    CDB_ATOM_NODE* atom = mac(CDB_ATOM_HALVRIN_FP_MAC_ENUM, name,
                              {{DB_FP32_ADDER_A, 32}, {DB_FP16_MULT_TOP_A, 16}, {DB_FP16_MULT_TOP_B, 16},
                               {DB_FP16_MULT_BOT_A, 16}, {DB_FP16_MULT_BOT_B, 16}, {DB_CHAININ, 32},
                               {DB_ACCUMULATE, 1}, {DB_CLOCK, 1}, {DB_ENA, 3}, {DB_CLEAR, 2}},
                              {{DB_FP32_RESULT, 32}, {DB_CHAINOUT, 32}, {DB_FP16_ADDER_INFINITE, 1},
                               {DB_FP16_ADDER_OVERFLOW, 1}});
    set_enum(atom, CGA_ENUM_OPERATION_MODE, mode);
    // Has to agree with the 16 terms of each operand port. Setting 18 on this block later draws
    // one width mismatch for each of the four operands.
    set_uint(atom, CGA_UINT_PL_FP16_INPUT_WIDTH, 16);
    for (DB_INPUT_PORT_TYPE port : {DB_FP16_MULT_TOP_A, DB_FP16_MULT_TOP_B, DB_FP16_MULT_BOT_A, DB_FP16_MULT_BOT_B}) {
      // The default skip of -1 is meant to match no port, so all four operands are driven. Passing
      // a port leaves just that operand open, which is how the unconnected operand case is made.
      if (static_cast<int>(port) != skip) drive(atom, port, 0, 16);
    }
    sink(atom, DB_FP32_RESULT);
    return atom;
  }
  void clock_on(CDB_ATOM_NODE* atom, unsigned clocks = 1) {
    drive(atom, DB_CLOCK, 0, clocks);
    drive(atom, DB_ENA, 0, clocks);
  }
};

// ---- Dravon ----

TEST_F(CutFpMacLegality, DravonChecks) {
  // Makes a builder for an adder block whose AX port is declared with ax_bits terms. AX is not
  // driven, so dw_ax(31) and dw_ax(32) differ only in the declared size: the first draws E_WIDTH,
  // the second nothing. The values are captured by copy because the inner function runs after
  // dw_ax has returned.
  auto dw_ax = [this](unsigned ax_bits) {
    return [this, ax_bits](const std::string& name) {
      CDB_ATOM_NODE* atom = mac(CDB_ATOM_DRAVON_FP_MAC_ENUM, name, {{DB_AX, ax_bits}, {DB_AY, 32}, {DB_AZ, 32}}, {});
      set_enum(atom, CGA_ENUM_OPERATION_MODE, 17);
      drive(atom, DB_AY, 0, 32);
      return atom;
    };
  };
  // Returns a setup function instead of changing a block, hence the double call mode(18)(a) inside
  // other setups.
  auto mode = [this](int m) { return [this, m](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERATION_MODE, m); }; };
  // Connects all three clocks, all three enables and both clears, so that a row about register
  // choices does not also collect E_OFFSET for open control ports.
  auto clocked = [this](CDB_ATOM_NODE* a) {
    drive(a, DB_CLOCK, 0, 3);
    drive(a, DB_ENA, 0, 3);
    drive(a, DB_CLEAR, 0, 2);
  };
  run(15, [this](const std::string& n) { return dw_block(n); },
      {
          {"a clean multiplier", nullptr, {}, true},
          {"AX connected in the multiplier mode", [&](CDB_ATOM_NODE* a) { drive(a, DB_AX, 5, 6); }, {E_IN_MODE}, false},
          {"AZ connected in the adder mode",
           [&](CDB_ATOM_NODE* a) {
             mode(17)(a);
             drive(a, DB_AZ, 0, 0);
           },
           {E_IN_MODE},
           false},
          {"the adder's AX needs 32 terms", nullptr, {E_WIDTH}, false, dw_ax(31)},
          {"the adder with AX of 32 terms", nullptr, {}, true, dw_ax(32)},
          {"a chain input in use that nothing drives",
           [&](CDB_ATOM_NODE* a) {
             // Chain use is switched on while DB_CHAININ stays undriven, so the flag and the
             // wiring disagree and E_CHAININ is the single finding.
             mode(18)(a);
             set_bool(a, CGA_BOOL_USE_CHAININ, true);
           },
           {E_CHAININ},
           false},
          {"a chain output feeding logic", [&](CDB_ATOM_NODE* a) { b.wire(a, DB_CHAINOUT, b.lut("l", 1), DB_DATA_A); },
           {E_CHAINOUT},
           false},
          {"the accumulate input driven outside accumulation", [&](CDB_ATOM_NODE* a) { drive(a, DB_ACCUMULATE, 0, 1); },
           {E_ACC},
           false},
          {"the accumulate input tied to GND", [&](CDB_ATOM_NODE* a) { b.gnd(a, DB_ACCUMULATE, 0); }, {}, true},
          {"the accumulate input driven while accumulating",
           [&](CDB_ATOM_NODE* a) {
             // The same drive as in the row that draws E_ACC. Only the mode differs, which shows
             // that the rule depends on the mode and not on the connection alone.
             mode(19)(a);
             drive(a, DB_ACCUMULATE, 0, 1);
           },
           {},
           true},
          {"a register whose clock, enable and clear are open",
           [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_AY_CLOCK, 1); },
           {E_OFFSET, E_OFFSET, E_OFFSET},
           false},
          {"clocks 1 and 3 need bits 0 and 2 only",
           [&](CDB_ATOM_NODE* a) {
             // A clock selection counts from 1 while port bits count from 0: selection 1 reads bit
             // 0 and selection 3 reads bit 2. Bit 1 of the clock and enable ports is left open on
             // purpose, and no finding may come from it.
             set_enum(a, CGA_ENUM_AY_CLOCK, 1);
             set_enum(a, CGA_ENUM_OUTPUT_CLOCK, 3);
             drive(a, DB_CLOCK, 0, 1);
             // The range is half-open: from 2 to 3 drives bit 2 only.
             drive(a, DB_CLOCK, 2, 3);
             drive(a, DB_ENA, 0, 1);
             drive(a, DB_ENA, 2, 3);
             // Both clears are needed here, because the input register uses clear bit 0 and the
             // output register clear bit 1.
             drive(a, DB_CLEAR, 0, 2);
           },
           {},
           true},
          {"only the output register: clear bit 1 only",
           [&](CDB_ATOM_NODE* a) {
             // Clock bit 0 and enable bit 0 are connected below, so the one E_OFFSET expected is
             // for the open clear bit 1. An output register asks nothing of clear bit 0, or there
             // would be two findings.
             set_enum(a, CGA_ENUM_OUTPUT_CLOCK, 1);
             drive(a, DB_CLOCK, 0, 1);
             drive(a, DB_ENA, 0, 1);
           },
           {E_OFFSET},
           false},
          {"a clock selection no clock has",
           [&](CDB_ATOM_NODE* a) {
             // With every control port connected first, the bad selection below is the only thing
             // left to report.
             clocked(a);
             set_enum(a, CGA_ENUM_AZ_CLOCK, 7);
           },
           {E_UNSUPPORTED},
           false},
          {"a clock tied to a constant, a clear to VCC, an enable to GND",
           [&](CDB_ATOM_NODE* a) {
             // Selection 1 ties the register to bit 0 of clock, enable and clear, the three bits
             // set to constants here. They count as connected, so no E_OFFSET appears, and the
             // warnings come in the order clock, enable, clear.
             set_enum(a, CGA_ENUM_AY_CLOCK, 1);
             b.gnd(a, DB_CLOCK, 0);
             b.gnd(a, DB_ENA, 0);
             b.vcc(a, DB_CLEAR, 0);
           },
           {W_CLK_CONST, W_ENA_GND, W_CLR_VCC},
           true},
          {"a register the multiplier does not use",
           [&](CDB_ATOM_NODE* a) {
             // The multiplier leaves AX unused, so its register has no purpose. On Dravon this is
             // a warning and the block stays legal; the corresponding Pelgar and Halvrin rows
             // expect the error E_NOT_NONE.
             clocked(a);
             set_enum(a, CGA_ENUM_AX_CLOCK, 1);
           },
           {W_NOT_NONE},
           true},
          {"the sum of products runs AX and AZ on one clock",
           [&](CDB_ATOM_NODE* a) {
             // AX takes clock 1 and AZ clock 2, which breaks the rule that both run on one clock.
             // AX is driven and the controls are connected so that E_SAME stands alone.
             mode(18)(a);
             drive(a, DB_AX, 0, 32);
             clocked(a);
             set_enum(a, CGA_ENUM_AX_CLOCK, 1);
             set_enum(a, CGA_ENUM_AZ_CLOCK, 2);
           },
           {E_SAME},
           false},
          {"the sum of products with AX and AZ on the same clock",
           [&](CDB_ATOM_NODE* a) {
             mode(18)(a);
             drive(a, DB_AX, 0, 32);
             clocked(a);
             // The one difference from the row before: AX now also uses clock 2, and the finding
             // goes away.
             set_enum(a, CGA_ENUM_AX_CLOCK, 2);
             set_enum(a, CGA_ENUM_AZ_CLOCK, 2);
           },
           {},
           true},
          {"a vector mode without the chain input",
           [&](CDB_ATOM_NODE* a) {
             // This mode needs the chain input flag, which is left unset. The wording of the
             // message for the same setup is checked in DravonMessageTexts.
             mode(20)(a);
             drive(a, DB_AX, 0, 32);
           },
           {E_MUST_BE},
           false},
          {"the multiplier cannot subtract", [&](CDB_ATOM_NODE* a) { set_bool(a, CGA_BOOL_ADDER_SUBTRACT, true); },
           {E_MUST_NOT_BE},
           false},
          {"two exception flags used",
           [&](CDB_ATOM_NODE* a) {
             // Each flag output gets a load of its own, since it is the use of the output that is
             // refused. Two used flags give two messages, not one for the block.
             b.wire(a, DB_FP_EXCEPTION_FLAG_4797, b.lut("f1", 1), DB_DATA_A);
             b.wire(a, DB_FP_EXCEPTION_FLAG_4799, b.lut("f2", 1), DB_DATA_A);
           },
           {E_FLAG, E_FLAG},
           false},
      });
}

// Ids cannot show whether the right names were put into a message, so this test compares the full
// text and calls Dravon's own checker without the facade.
TEST_F(CutFpMacLegality, DravonMessageTexts) {
  platform::CGA_SCOPED_FAMILY cga_family(15);
  CUT_FP_MAC_DW_UTIL util(false);
  CDB_ATOM_NODE* atom = dw_block("dw");
  // Mode 20 must appear in the text under its parameter name, sp_vector1.
  set_enum(atom, CGA_ENUM_OPERATION_MODE, 20);
  drive(atom, DB_AX, 0, 32);
  clear_messages();
  EXPECT_FALSE(util.legality_check(atom));
  // A list with one element also proves that nothing else was posted for this block.
  EXPECT_EQ(posted_texts(), std::vector<std::string>{"To have \"sp_vector1\" operation mode for DSP block WYSIWYG primitive "
                                                     "\"dw\", please set parameter \"use_chainin\" to \"TRUE\""});
}

// ---- Pelgar ----

TEST_F(CutFpMacLegality, PelgarRules) {
  // Unlike the helper of the same name in the Dravon test, this one changes the block at once.
  auto mode = [this](CDB_ATOM_NODE* a, int m) { set_enum(a, CGA_ENUM_OPERATION_MODE, m); };
  // Varies two things separately: how many terms AX is declared with, and how many bits of a
  // result port that always has 32 terms are used. pg_with(31, 32) therefore draws only E_WIDTH
  // and pg_with(32, 16) only W_WIDTH.
  auto pg_with = [this](unsigned ax_bits, unsigned result_bits) {
    return [this, ax_bits, result_bits](const std::string& name) {
      CDB_ATOM_NODE* atom = mac(CDB_ATOM_FP_MAC_57_ENUM, name, {{DB_AX, ax_bits}, {DB_AY, 32}, {DB_AZ, 32}},
                                {{DB_RESULTA, 32}});
      set_enum(atom, CGA_ENUM_OPERATION_MODE, 20);
      // Switching the chain input off is legal for this vector mode here, whereas Dravon's vector
      // mode in the table above requires it on.
      set_bool(atom, CGA_BOOL_USE_CHAININ, false);
      drive(atom, DB_AY, 0, 32);
      drive(atom, DB_AZ, 0, 32);
      sink(atom, DB_RESULTA, result_bits);
      return atom;
    };
  };
  // Declares the clock, enable and clear ports with chosen sizes. A port with a term too many is
  // accepted while nothing is connected to it, as the rows with no setup show; E_WIDTH comes once
  // one of its terms is connected.
  auto pg_sized = [this](unsigned clk_terms, unsigned ena_terms, unsigned clr_terms) {
    return [this, clk_terms, ena_terms, clr_terms](const std::string& name) {
      return pg_block(name, clk_terms, ena_terms, clr_terms);
    };
  };
  run(52, [this](const std::string& n) { return pg_block(n); },
      {
          {"a clean multiplier", nullptr, {}, true},
          {"1: AX connected in the multiplier mode", [&](CDB_ATOM_NODE* a) { drive(a, DB_AX, 0, 1); }, {E_IN_MODE}, false},
          {"1: AX of 31 terms in a vector mode", nullptr, {E_WIDTH}, false, pg_with(31, 32)},
          {"3: AZ connected in the adder mode",
           [&](CDB_ATOM_NODE* a) { mode(a, 17); },  // AZ is driven by the clean block
           {E_IN_MODE},
           false},
          {"4: a result of 16 bits without a chain output", nullptr, {W_WIDTH}, true, pg_with(32, 16)},
          {"5: a chain input in use that nothing drives",
           [&](CDB_ATOM_NODE* a) {
             mode(a, 18);
             set_bool(a, CGA_BOOL_USE_CHAININ, true);
           },
           {E_CHAININ},
           false},
          {"5: a chain input fed by a block of the same kind",
           [&](CDB_ATOM_NODE* a) {
             mode(a, 18);
             set_bool(a, CGA_BOOL_USE_CHAININ, true);
             // The feeding block only has to exist and be of the same kind. It is not checked
             // itself, so its own settings do not matter.
             chain(pg_block("up"), a);
           },
           {},
           true},
          {"6: a chain input driven while unused", [&](CDB_ATOM_NODE* a) { drive(a, DB_CHAININ, 0, 1); }, {E_W_PARAM}, false},
          {"6: a chain input tied to GND while unused", [&](CDB_ATOM_NODE* a) { b.gnd(a, DB_CHAININ, 0); }, {}, true},
          {"7, 10: a chain output feeding logic on one bit",
           [&](CDB_ATOM_NODE* a) { b.wire(a, DB_CHAINOUT, b.lut("l", 1), DB_DATA_A); },
           {E_CHAINOUT, E_CHAINOUT},
           false},
          {"7: a chain output feeding the next block", [&](CDB_ATOM_NODE* a) { chain(a, pg_block("down")); }, {}, true},
          {"8: a chain output bit feeding two blocks",
           [&](CDB_ATOM_NODE* a) {
             // The first block takes the chain output in the regular way and the next line gives
             // bit 0 a second reader. That breaks two rules, for where a chain output may go and
             // for its fanout, so two ids are expected.
             chain(a, pg_block("down"));
             b.wire(a, DB_CHAINOUT, pg_block("down2"), DB_CHAININ, 0, 0);
           },
           {E_CHAINOUT, E_FANOUT},
           false},
          {"9: a chain output crossing bits",
           [&](CDB_ATOM_NODE* a) {
             CDB_ATOM_NODE* down = pg_block("down");
             // Output bit i goes to input bit i + 1, and bit 31 wraps to bit 0, so no bit lands on
             // its own position and yet each has exactly one reader. All 32 bits are wrong, but
             // E_CHAINOUT is expected once.
             for (unsigned short i = 0; i < 32; ++i) b.wire(a, DB_CHAINOUT, down, DB_CHAININ, i, (i + 1) % 32);
           },
           {E_CHAINOUT},
           false},
          {"11: the accumulate input driven outside accumulation", [&](CDB_ATOM_NODE* a) { drive(a, DB_ACCUMULATE, 0, 1); },
           {E_ACC},
           false},
          {"11: the accumulate input tied to GND outside accumulation",
           [&](CDB_ATOM_NODE* a) { b.gnd(a, DB_ACCUMULATE, 0); },
           {},
           true},
          {"13: a CLK of 3 terms, all driven", [&](CDB_ATOM_NODE* a) { drive(a, DB_CLOCK, 0, 3); }, {}, true},
          {"13: a CLK of 4 terms, the fourth driven", [&](CDB_ATOM_NODE* a) { drive(a, DB_CLOCK, 3, 4); }, {E_WIDTH},
           false, pg_sized(4, 3, 2)},
          {"13: a CLK of 4 terms, none connected", nullptr, {}, true, pg_sized(4, 3, 2)},
          {"15: an ENA of 3 terms, all driven", [&](CDB_ATOM_NODE* a) { drive(a, DB_ENA, 0, 3); }, {}, true},
          {"15: an ENA of 4 terms, the fourth driven", [&](CDB_ATOM_NODE* a) { drive(a, DB_ENA, 3, 4); }, {E_WIDTH},
           false, pg_sized(3, 4, 2)},
          {"15: an ENA of 4 terms, none connected", nullptr, {}, true, pg_sized(3, 4, 2)},
          {"21: a CLR of 2 terms, both tied to GND",
           [&](CDB_ATOM_NODE* a) {
             // A clear tied to GND counts as inactive: neither a missing clear type nor a missing
             // register is reported, unlike in the rows that drive a clear.
             b.gnd(a, DB_CLEAR, 0);
             b.gnd(a, DB_CLEAR, 1);
           },
           {},
           true},
          {"21: a CLR of 3 terms, the first tied to GND", [&](CDB_ATOM_NODE* a) { b.gnd(a, DB_CLEAR, 0); }, {E_WIDTH},
           false, pg_sized(3, 3, 3)},
          {"21: a CLR of 3 terms, none connected", nullptr, {}, true, pg_sized(3, 3, 3)},
          {"12: clock 2 used with CLK[1] open",
           [&](CDB_ATOM_NODE* a) {
             // Selection 2 reads CLK[1], the one bit left open between two driven ones. A check
             // that looked for just some connected clock would miss it.
             set_enum(a, CGA_ENUM_AY_CLOCK, 2);
             drive(a, DB_CLOCK, 0, 1);
             drive(a, DB_CLOCK, 2, 3);
           },
           {E_CLK},
           false},
          {"14: an enable tied to GND beside a driven clock",
           [&](CDB_ATOM_NODE* a) {
             // The enable belongs to the clock with the same bit number, so the constant enable is
             // noticed although no register is selected.
             drive(a, DB_CLOCK, 0, 1);
             b.gnd(a, DB_ENA, 0);
           },
           {W_ENA_GND},
           true},
          {"16, 17: CLR[0] on VCC with no input register",
           [&](CDB_ATOM_NODE* a) {
             b.vcc(a, DB_CLEAR, 0);
             // With a clear type set, E_CT_NONE stays out of the result. What remains is the VCC
             // error and a warning that no input register uses CLR[0].
             set_enum(a, CGA_ENUM_CLEAR_TYPE, CDB_MAC_CLEAR_TYPE_ACLR);
           },
           {E_CLR_VCC, W_BAD_CLR},
           false},
          {"17, 19: CLR[0] driven without a clear type",
           [&](CDB_ATOM_NODE* a) { drive(a, DB_CLEAR, 0, 1); },
           {W_BAD_CLR, E_CT_NONE},
           false},
          {"18: CLR[1] driven with no pipeline or output register",
           [&](CDB_ATOM_NODE* a) {
             // Only bit 1 is driven. Together with the clear type below, this leaves a single
             // warning, because CLR[1] serves the pipeline and output registers and none is in
             // use.
             drive(a, DB_CLEAR, 1, 2);
             set_enum(a, CGA_ENUM_CLEAR_TYPE, CDB_MAC_CLEAR_TYPE_SCLR);
           },
           {W_BAD_CLR},
           true},
          {"20: a clear type without a clear",
           [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_CLEAR_TYPE, CDB_MAC_CLEAR_TYPE_ACLR); },
           {W_CT},
           true},
          {"22: an internal-use port driven", [&](CDB_ATOM_NODE* a) { drive(a, DB_DFXMISRENA, 0, 1); }, {E_INTERNAL}, false},
          {"22: internal-use ports allowed",
           [&](CDB_ATOM_NODE* a) {
             drive(a, DB_DFXLFSRENA, 0, 1);
             // Set after the port is driven but before run() calls the check, and removed by run()
             // before the next row. Without it a driven internal-use port is E_INTERNAL, as in the
             // row above.
             platform::cfg_set_override("cut_enable_mac_dfx_ports", "on");
           },
           {},
           true},
          {"23: the adder's multiplier pipeline used",
           [&](CDB_ATOM_NODE* a) {
             mode(a, 17);
             a->get_input_term_by_type(DB_AZ, 0);  // AZ stays driven: one finding more
             set_enum(a, CGA_ENUM_MULT_PIPELINE_CLOCK, 1);
             // The selected clock has to be connected, or E_CLK would join the list.
             drive(a, DB_CLOCK, 0, 1);
           },
           {E_IN_MODE, E_NOT_NONE},
           false},
          {"24, 26: accumulation on two clocks and without its output register",
           [&](CDB_ATOM_NODE* a) {
             // Selections 1 and 2 on the two adder registers break the same-clock rule, and the
             // output register that accumulation needs is left off. Both clock bits are driven so
             // that neither selection reports an open clock.
             mode(a, 19);
             set_enum(a, CGA_ENUM_ADDER_INPUT_CLOCK, 1);
             set_enum(a, CGA_ENUM_ACCUM_ADDER_CLOCK, 2);
             drive(a, DB_CLOCK, 0, 2);
           },
           {E_SAME, E_ACC_OUT},
           false},
          {"25: the chain input flag in the adder mode",
           [&](CDB_ATOM_NODE* a) {
             // Mode 16 accepts the AZ input the clean block drives, so no E_IN_MODE appears as it
             // does in mode 17. The flag itself gives both findings: nothing drives the chain
             // input, and this mode does not allow the flag.
             mode(a, 16);
             set_bool(a, CGA_BOOL_USE_CHAININ, true);
           },
           {E_CHAININ, E_MUST_NOT_BE},
           false},
          {"26: the multiplier cannot subtract", [&](CDB_ATOM_NODE* a) { set_bool(a, CGA_BOOL_ADDER_SUBTRACT, true); },
           {E_MUST_NOT_BE},
           false},
          {"emulation: internal registers downgraded to a warning",
           [&](CDB_ATOM_NODE* a) {
             // An output register is enough to count as internal. With only the prototype option
             // on, the finding is a warning; turning the downgrade option off, two rows below,
             // makes the same block an error.
             set_enum(a, CGA_ENUM_OUTPUT_CLOCK, 1);
             drive(a, DB_CLOCK, 0, 1);
             platform::cfg_set_override("legality_check_for_asic_prototype", "on");
           },
           {W_EMULATION},
           true},
          {"emulation: a block without internal registers",
           [&](CDB_ATOM_NODE*) {
             // Uses the strict settings on a block with no register, which shows that the options
             // alone refuse nothing.
             platform::cfg_set_override("legality_check_for_asic_prototype", "on");
             platform::cfg_set_override("downgrade_emulation_legality_to_warning", "off");
           },
           {},
           true},
          {"emulation: internal registers refused",
           [&](CDB_ATOM_NODE* a) {
             set_enum(a, CGA_ENUM_OUTPUT_CLOCK, 1);
             drive(a, DB_CLOCK, 0, 1);
             platform::cfg_set_override("legality_check_for_asic_prototype", "on");
             // This option makes the difference between W_EMULATION and E_EMULATION; the rest of
             // the setup matches the warning row.
             platform::cfg_set_override("downgrade_emulation_legality_to_warning", "off");
           },
           {E_EMULATION},
           false},
      });
}

// ---- Halvrin ----

TEST_F(CutFpMacLegality, HalvrinRules) {
  auto mode = [this](CDB_ATOM_NODE* a, int m) { set_enum(a, CGA_ENUM_OPERATION_MODE, m); };
  // Gives all listed registers the same enable number, 1 unless stated. Rows about mismatched
  // enables call it a second time with 2.
  auto en = [this](CDB_ATOM_NODE* a, std::initializer_list<CGA_ENUM_DATA_ENUM> params, int value = 1) {
    for (CGA_ENUM_DATA_ENUM p : params) set_enum(a, p, value);
  };
  // mult_b_bits sets both the size of FP32_MULT_B and how much of it is driven, so hv_with(31, 32)
  // has no open term and the size itself is what E_WIDTH reports. hv_with(32, 31) leaves one
  // result bit unused and only warns.
  auto hv_with = [this](unsigned mult_b_bits, unsigned result_bits) {
    return [this, mult_b_bits, result_bits](const std::string& name) {
      CDB_ATOM_NODE* atom = mac(CDB_ATOM_HALVRIN_FP_MAC_ENUM, name, {{DB_FP32_MULT_A, 32}, {DB_FP32_MULT_B, mult_b_bits}},
                                {{DB_FP32_RESULT, 32}});
      set_enum(atom, CGA_ENUM_OPERATION_MODE, 22);
      // Needed although this is an FP32 mode: the FP16 width is checked there too, as the row with
      // a width of 19 shows.
      set_uint(atom, CGA_UINT_PL_FP16_INPUT_WIDTH, 16);
      drive(atom, DB_FP32_MULT_A, 0, 32);
      drive(atom, DB_FP32_MULT_B, 0, mult_b_bits);
      sink(atom, DB_FP32_RESULT, result_bits);
      return atom;
    };
  };
  // Wraps hv_fp16() as a builder for the last field of a row. The second argument names an operand
  // to leave open.
  auto fp16 = [this](int m, int skip = -1) { return [this, m, skip](const std::string& n) { return hv_fp16(n, m, skip); }; };
  run(29, [this](const std::string& n) { return hv_block(n); },
      {
          {"a clean FP32 multiplier", nullptr, {}, true},
          {"a clean sum of two FP16 products", nullptr, {}, true, fp16(28)},
          {"4: FP32_MULT_B of 31 terms", nullptr, {E_WIDTH}, false, hv_with(31, 32)},
          {"1: FP32_ADDER_A connected while the chain input replaces it",
           [&](CDB_ATOM_NODE* a) {
             // Two separate findings follow: FP32_ADDER_A is connected although the chain input
             // takes its place, and the chain input in use has no driver.
             mode(a, 24);
             set_bool(a, CGA_BOOL_USE_CHAININ, true);
             drive(a, DB_FP32_ADDER_A, 0, 1);
           },
           {E_W_PARAM, E_CHAININ},
           false},
          {"3, 4: the FP32 multiplier inputs connected in the adder mode",
           [&](CDB_ATOM_NODE* a) { mode(a, 23); },
           {E_IN_MODE, E_IN_MODE},
           false},
          {"5: an FP16 operand unconnected", nullptr, {E_DATA}, false, fp16(28, DB_FP16_MULT_BOT_B)},
          {"6, 25: FP16 operands narrower than a bfloat16 width of 18",
           [&](CDB_ATOM_NODE* a) {
             // Format 2 is bfloat16. The operand ports keep their 16 terms while the parameter now
             // says 18, so there are four E_MISMATCH, one per operand, and then one E_COND for the
             // parameters themselves.
             set_enum(a, CGA_ENUM_FP16_MODE, 2);
             set_uint(a, CGA_UINT_PL_FP16_INPUT_WIDTH, 18);
           },
           {E_MISMATCH, E_MISMATCH, E_MISMATCH, E_MISMATCH, E_COND},
           false,
           fp16(28)},
          {"7: a result of 31 bits without a chain output", nullptr, {W_WIDTH}, true, hv_with(32, 31)},
          {"8: an overflow flag in the extended format",
           [&](CDB_ATOM_NODE* a) {
             // Each format rules out its own flag: the extended format, 1, refuses the overflow
             // flag, and bfloat16, 2, refuses the infinite flag in the next row. The flag needs a
             // load to count as connected.
             set_enum(a, CGA_ENUM_FP16_MODE, 1);
             b.wire(a, DB_FP16_ADDER_OVERFLOW, b.lut("f", 1), DB_DATA_A);
           },
           {E_W_PARAM},
           false,
           fp16(28)},
          {"8: an infinite flag in bfloat16",
           [&](CDB_ATOM_NODE* a) {
             set_enum(a, CGA_ENUM_FP16_MODE, 2);
             b.wire(a, DB_FP16_ADDER_INFINITE, b.lut("f", 1), DB_DATA_A);
           },
           {E_W_PARAM},
           false,
           fp16(28)},
          {"9: a chain input driven while unused", [&](CDB_ATOM_NODE* a) { drive(a, DB_CHAININ, 0, 1); }, {E_W_PARAM}, false},
          {"10: a chain output feeding logic on one bit",
           [&](CDB_ATOM_NODE* a) { b.wire(a, DB_CHAINOUT, b.lut("l", 1), DB_DATA_A); },
           {E_CHAINOUT, E_CHAINOUT},
           false},
          {"11: the accumulate input driven outside accumulation", [&](CDB_ATOM_NODE* a) { drive(a, DB_ACCUMULATE, 0, 1); },
           {E_ACC},
           false},
          {"12: registers without a clock, reported once",
           [&](CDB_ATOM_NODE* a) { en(a, {CGA_ENUM_FP32_MULT_A_CLKEN, CGA_ENUM_FP32_MULT_B_CLKEN}); },
           {E_CLK},
           false},
          {"13: an enable tied to GND beside a driven clock",
           [&](CDB_ATOM_NODE* a) {
             // One clock serves all enables in this block, so a constant enable is reported on bit
             // 1 here and on bit 0 in the next row, even with no register using it.
             drive(a, DB_CLOCK, 0, 1);
             b.gnd(a, DB_ENA, 1);
           },
           {W_ENA_GND},
           true},
          {"13: enable 0 tied to GND beside a driven clock",
           [&](CDB_ATOM_NODE* a) {
             drive(a, DB_CLOCK, 0, 1);
             b.gnd(a, DB_ENA, 0);
           },
           {W_ENA_GND},
           true},
          {"14, 15: CLR[1] on VCC with no pipeline or output register",
           [&](CDB_ATOM_NODE* a) {
             // CLR[1] belongs to the pipeline and output registers, and none is enabled. The clear
             // type set below keeps E_CT_NONE out, leaving the VCC error and the warning about the
             // unused clear.
             b.vcc(a, DB_CLEAR, 1);
             set_enum(a, CGA_ENUM_CLEAR_TYPE, CDB_MAC_CLEAR_TYPE_ACLR);
           },
           {E_CLR_VCC, W_BAD_CLR},
           false},
          {"15, 16: CLR[0] driven without a clear type", [&](CDB_ATOM_NODE* a) { drive(a, DB_CLEAR, 0, 1); },
           {W_BAD_CLR, E_CT_NONE},
           false},
          {"17: a clear type without a clear",
           [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_CLEAR_TYPE, CDB_MAC_CLEAR_TYPE_SCLR); },
           {W_CT},
           true},
          {"18: an internal-use port driven", [&](CDB_ATOM_NODE* a) { drive(a, DB_DFXLFSRENA, 0, 1); }, {E_INTERNAL}, false},
          {"19, 26: the adder input register in the multiplier mode",
           [&](CDB_ATOM_NODE* a) {
             // Driving the clock first keeps E_CLK out. The register then breaks two rules at
             // once: this mode has no use for it, and the registers it relies on are off.
             drive(a, DB_CLOCK, 0, 1);
             en(a, {CGA_ENUM_ADDER_INPUT_CLKEN});
           },
           {E_NOT_NONE, E_ENABLE},
           false},
          {"19, 26: the FP16 adder pipeline in an FP32 mode, without the adder input register",
           [&](CDB_ATOM_NODE* a) {
             drive(a, DB_CLOCK, 0, 1);
             en(a, {CGA_ENUM_ADDER_PL_CLKEN});
           },
           {E_NOT_NONE, E_ENABLE},
           false},
          {"20: accumulation's adder registers on two enables",
           [&](CDB_ATOM_NODE* a) {
             mode(a, 25);
             drive(a, DB_CLOCK, 0, 1);
             // All registers that accumulation needs are enabled together, so the rules on missing
             // registers and unequal input levels have nothing to say.
             en(a, {CGA_ENUM_FP32_MULT_A_CLKEN, CGA_ENUM_FP32_MULT_B_CLKEN, CGA_ENUM_ACCUMULATE_CLKEN, CGA_ENUM_OUTPUT_CLKEN,
                    CGA_ENUM_ADDER_INPUT_CLKEN});
             // The accumulator's adder register gets enable 2 while the adder input register keeps
             // 1. This single difference is what E_SAME reports.
             en(a, {CGA_ENUM_ACCUM_ADDER_CLKEN}, 2);
           },
           {E_SAME},
           false},
          {"21: the FP32 adder input and the FP16 inputs on different enables",
           [&](CDB_ATOM_NODE* a) {
             drive(a, DB_CLOCK, 0, 1);
             // Only the FP32 adder input gets an enable; the FP16 input register is not touched.
             // One side registered and the other not already counts as different enables.
             en(a, {CGA_ENUM_FP32_ADDER_A_CLKEN});
           },
           {E_SAME},
           false,
           fp16(31)},
          {"22: subtraction flags the multiplier forbids",
           [&](CDB_ATOM_NODE* a) {
             // Both flags are forbidden in this mode and each gets its own message.
             set_bool(a, CGA_BOOL_PL_FP32_ADDER_SUBTRACT, true);
             set_bool(a, CGA_BOOL_PL_FP16_ADDER_SUBTRACT, true);
           },
           {E_MUST_NOT_BE, E_MUST_NOT_BE},
           false},
          {"22: the chain input flag in the multiplier mode",
           [&](CDB_ATOM_NODE* a) { set_bool(a, CGA_BOOL_USE_CHAININ, true); },
           {E_CHAININ, E_MUST_NOT_BE},
           false},
          {"19: the FP32 adder's input register while the chain input replaces it",
           [&](CDB_ATOM_NODE* a) {
             // The flag puts the chain input in place of FP32_ADDER_A, so a register on that
             // operand has nothing to hold and draws E_NOT_NONE. E_CHAININ comes as well because
             // no block feeds the chain.
             set_bool(a, CGA_BOOL_USE_CHAININ, true);
             drive(a, DB_CLOCK, 0, 1);
             en(a, {CGA_ENUM_FP32_ADDER_A_CLKEN});
           },
           {E_CHAININ, E_NOT_NONE},
           false,
           fp16(29)},
          {"23: FP16 accumulation without its output register", nullptr, {E_ACC_OUT}, false, fp16(30)},
          {"24: an FP16 format in an FP32 mode", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_FP16_MODE, 1); },
           {E_MUST_NOT_BE},
           false},
          {"25: an FP16 width of 19 without bfloat16",
           [&](CDB_ATOM_NODE* a) { set_uint(a, CGA_UINT_PL_FP16_INPUT_WIDTH, 19); },
           {E_COND},
           false},
          {"26: the first multiplier pipeline without the second",
           [&](CDB_ATOM_NODE* a) {
             drive(a, DB_CLOCK, 0, 1);
             // Only the first multiplier pipeline register is on. It depends on the second, and
             // that missing partner is the one finding expected.
             en(a, {CGA_ENUM_MULT_PIPELINE_CLKEN});
           },
           {E_ENABLE},
           false},
          {"27: one multiplier input registered",
           [&](CDB_ATOM_NODE* a) {
             drive(a, DB_CLOCK, 0, 1);
             // FP32_MULT_A passes one register and FP32_MULT_B none, so the two operands of one
             // product would arrive a cycle apart.
             en(a, {CGA_ENUM_FP32_MULT_A_CLKEN});
           },
           {E_LEVEL},
           false},
          {"27: accumulation without its register on a constant ACCUMULATE",
           [&](CDB_ATOM_NODE* a) {
             mode(a, 25);
             drive(a, DB_CLOCK, 0, 1);
             // A constant has no timing, so ACCUMULATE may stay unregistered even though both
             // multiplier inputs are registered. The row after it shows the opposite imbalance,
             // which is refused.
             b.gnd(a, DB_ACCUMULATE, 0);
             en(a, {CGA_ENUM_FP32_MULT_A_CLKEN, CGA_ENUM_FP32_MULT_B_CLKEN, CGA_ENUM_OUTPUT_CLKEN});
           },
           {},
           true},
          {"27: the accumulate register alone",
           [&](CDB_ATOM_NODE* a) {
             mode(a, 25);
             drive(a, DB_CLOCK, 0, 1);
             // ACCUMULATE is registered while the multiplier inputs are not, so their register
             // levels differ.
             en(a, {CGA_ENUM_ACCUMULATE_CLKEN, CGA_ENUM_OUTPUT_CLKEN});
           },
           {E_LEVEL},
           false},
          {"28: the third level of FP16 accumulation with its adder register",
           [&](CDB_ATOM_NODE* a) {
             drive(a, DB_CLOCK, 0, 1);
             // The list is the legal set of the next row plus the accumulator's adder register,
             // and that one extra register draws E_DISABLE. All five use enable 1, so E_SAME
             // cannot interfere.
             en(a, {CGA_ENUM_ACCUMULATE_CLKEN, CGA_ENUM_FP16_MULT_INPUT_CLKEN, CGA_ENUM_ADDER_INPUT_CLKEN,
                    CGA_ENUM_OUTPUT_CLKEN, CGA_ENUM_ACCUM_ADDER_CLKEN});
           },
           {E_DISABLE},
           false,
           fp16(30)},
          {"28: the same without the adder register",
           [&](CDB_ATOM_NODE* a) {
             drive(a, DB_CLOCK, 0, 1);
             en(a, {CGA_ENUM_ACCUMULATE_CLKEN, CGA_ENUM_FP16_MULT_INPUT_CLKEN, CGA_ENUM_ADDER_INPUT_CLKEN,
                    CGA_ENUM_OUTPUT_CLKEN});
           },
           {},
           true,
           fp16(30)},
      });
}

// Rule 26 of the Halvrin block, row by row: each row's register in use without the register it
// needs, in a mode of the row, gives exactly that finding; the same block with the needed register
// enabled gives none. Other findings of the rule list are left aside.
TEST_F(CutFpMacLegality, HalvrinRegistersThatNeedAnotherRegister) {
  using SEL = std::vector<CGA_ENUM_DATA_ENUM>;
  // One dependency between registers. Every row is checked twice, first with set alone and then
  // with the needed registers added.
  struct ROW {
    int mode;
    SEL set;
    // Mind the order: the missing register comes first and the one in use second, while the
    // message names them the other way round. The texts are parameter names, or "input and output"
    // when both kinds are needed.
    std::vector<std::pair<const char*, const char*>> findings;  // (registers to enable, register in use)
    // Added to set, not used in its place. It may hold more than the register named in the
    // finding, because that register can have needs of its own.
    SEL fix;  // enabled in addition, the finding goes
  };
  // The adder input register, with what it needs in an FP32 adder mode (the adder and output registers).
  const SEL adder_input = {CGA_ENUM_ADDER_INPUT_CLKEN, CGA_ENUM_FP32_ADDER_A_CLKEN, CGA_ENUM_OUTPUT_CLKEN};
  // In mode 22, for example, the first multiplier pipeline asks for the second. The second in turn
  // asks for input and output registers, as another mode 22 row shows, so the list of added
  // registers there holds all three; with the second pipeline alone, a new finding would replace
  // the old one.
  const ROW rows[] = {
      {23, {CGA_ENUM_FP32_ADDER_A_CHAININ_PL_CLKEN}, {{"adder_input_clken", "fp32_adder_a_chainin_pl_clken"}}, adder_input},
      {23, {CGA_ENUM_ACCUM_PIPELINE_CLKEN}, {{"adder_input_clken", "accum_pipeline_clken"}}, adder_input},
      {23, {CGA_ENUM_FP32_ADDER_A_CHAININ_2ND_PL_CLKEN}, {{"adder_input_clken", "fp32_adder_a_chainin_2nd_pl_clken"}}, adder_input},
      {23, {CGA_ENUM_ACCUM_2ND_PIPELINE_CLKEN}, {{"adder_input_clken", "accum_2nd_pipeline_clken"}}, adder_input},
      {32, {CGA_ENUM_ADDER_INPUT_CLKEN, CGA_ENUM_FP16_MULT_INPUT_CLKEN, CGA_ENUM_OUTPUT_CLKEN},
       {{"adder_pl_clken", "adder_input_clken"}}, {CGA_ENUM_ADDER_PL_CLKEN}},
      {33, {CGA_ENUM_ADDER_INPUT_CLKEN, CGA_ENUM_ADDER_PL_CLKEN, CGA_ENUM_FP16_MULT_INPUT_CLKEN, CGA_ENUM_OUTPUT_CLKEN},
       {{"accum_adder_clken", "adder_input_clken"}}, {CGA_ENUM_ACCUM_ADDER_CLKEN}},
      {22, {CGA_ENUM_MULT_PIPELINE_CLKEN}, {{"mult_2nd_pipeline_clken", "mult_pipeline_clken"}},
       {CGA_ENUM_MULT_2ND_PIPELINE_CLKEN, CGA_ENUM_FP32_MULT_A_CLKEN, CGA_ENUM_OUTPUT_CLKEN}},
      {26, {CGA_ENUM_ADDER_INPUT_CLKEN, CGA_ENUM_OUTPUT_CLKEN}, {{"input and output", "adder_input_clken"}},
       {CGA_ENUM_FP32_ADDER_A_CLKEN}},
      {25, {CGA_ENUM_ACCUM_ADDER_CLKEN, CGA_ENUM_OUTPUT_CLKEN}, {{"input and output", "accum_adder_clken"}},
       {CGA_ENUM_FP32_MULT_A_CLKEN}},
      {28, {CGA_ENUM_MULT_2ND_PIPELINE_CLKEN}, {{"adder_pl_clken", "mult_2nd_pipeline_clken"}},
       {CGA_ENUM_ADDER_PL_CLKEN, CGA_ENUM_ADDER_INPUT_CLKEN, CGA_ENUM_FP16_MULT_INPUT_CLKEN, CGA_ENUM_OUTPUT_CLKEN}},
      {24, {CGA_ENUM_MULT_2ND_PIPELINE_CLKEN}, {{"adder_input_clken", "mult_2nd_pipeline_clken"}},
       {CGA_ENUM_ADDER_INPUT_CLKEN, CGA_ENUM_FP32_MULT_A_CLKEN, CGA_ENUM_OUTPUT_CLKEN}},
      {22, {CGA_ENUM_MULT_2ND_PIPELINE_CLKEN, CGA_ENUM_FP32_MULT_A_CLKEN}, {{"input and output", "mult_2nd_pipeline_clken"}},
       {CGA_ENUM_OUTPUT_CLKEN}},
      {27, {CGA_ENUM_ADDER_INPUT_CLKEN, CGA_ENUM_FP32_ADDER_A_CLKEN, CGA_ENUM_OUTPUT_CLKEN},
       {{"mult_2nd_pipeline_clken", "adder_input_clken"}}, {CGA_ENUM_MULT_2ND_PIPELINE_CLKEN}},
      {25, {CGA_ENUM_ADDER_INPUT_CLKEN, CGA_ENUM_FP32_MULT_A_CLKEN, CGA_ENUM_OUTPUT_CLKEN},
       {{"accum_adder_clken", "adder_input_clken"}}, {CGA_ENUM_ACCUM_ADDER_CLKEN}},
  };
  platform::CGA_SCOPED_FAMILY cga_family(29);
  CUT_FP_MAC_HV_UTIL util(false);
  // Selects the messages under test. Ids would not do, since one id covers all these rows and does
  // not tell which registers were named.
  const std::string prefix = "To use the ";
  int n = 0;
  for (const ROW& row : rows) {
    for (const bool fixed : {false, true}) {
      // The counter runs on across both passes, so row k, counting from 0, gives r26_2k without
      // the needed registers and r26_2k+1 with them.
      const std::string name = "r26_" + std::to_string(n++);
      SCOPED_TRACE(name + " mode " + std::to_string(row.mode) + (fixed ? " with the needed register" : ""));
      CDB_ATOM_NODE* atom = hv_block(name);
      set_enum(atom, CGA_ENUM_OPERATION_MODE, row.mode);
      // Connects the one clock all these registers share, so none of them is reported for an open
      // clock.
      drive(atom, DB_CLOCK, 0, 1);
      for (CGA_ENUM_DATA_ENUM sel : row.set) set_enum(atom, sel, 1);
      if (fixed) {
        for (CGA_ENUM_DATA_ENUM sel : row.fix) set_enum(atom, sel, 1);
      }
      clear_messages();
      // The verdict is ignored on purpose. A row may break other rules in both passes, for
      // instance mode 23 refuses the multiplier inputs that hv_block() connects.
      util.legality_check(atom);
      std::vector<std::string> held;
      for (const std::string& text : posted_texts()) {
        // rfind with start position 0 can match only at the beginning, so this is a test for the
        // prefix.
        if (text.rfind(prefix, 0) == 0) held.push_back(text);
      }
      std::vector<std::string> expected;
      // With the needed registers enabled, the expected list stays empty, so any leftover
      // dependency message fails the row.
      if (!fixed) {
        for (const auto& [enable, in_use] : row.findings) {
          // For the first row this gives: To use the fp32_adder_a_chainin_pl_clken register in the
          // DSP block WYSIWYG primitive "r26_0", you must enable the adder_input_clken
          // register(s).
          expected.push_back(prefix + in_use + " register in the DSP block WYSIWYG primitive \"" + name +
                             "\", you must enable the " + enable + " register(s).");
        }
      }
      EXPECT_EQ(held, expected);
    }
  }
}

// Checks the wording for a block with two kinds of fault. It also fixes the order: port findings
// come before parameter findings.
TEST_F(CutFpMacLegality, HalvrinMessageTexts) {
  platform::CGA_SCOPED_FAMILY cga_family(29);
  CUT_FP_MAC_HV_UTIL util(false);
  CDB_ATOM_NODE* atom = hv_block("hv");
  // The clean block drives both FP32 multiplier inputs, which the adder mode refuses, so this line
  // alone accounts for the first two messages.
  set_enum(atom, CGA_ENUM_OPERATION_MODE, 23);
  // A width of 19 is refused because fp16_mode is not bfloat16, although the mode is an FP32 one.
  set_uint(atom, CGA_UINT_PL_FP16_INPUT_WIDTH, 19);
  clear_messages();
  EXPECT_FALSE(util.legality_check(atom));
  // The extra parentheses around the list are needed: the macro would otherwise take the commas
  // between the strings as separators of its arguments.
  EXPECT_EQ(posted_texts(),
            (std::vector<std::string>{
                "DSP block WYSIWYG primitive \"hv\" has connected port FP32_MULT_A which is invalid for \"fp32_add\" "
                "operation mode",
                "DSP block WYSIWYG primitive \"hv\" has connected port FP32_MULT_B which is invalid for \"fp32_add\" "
                "operation mode",
                "Parameter(s) fp16_input_width for DSP block WYSIWYG primitive \"hv\" must be set to 16 when parameter "
                "fp16_mode is not set to \"bfloat16\"."}));
}

// ---- The quiet exit and chain rings ----

TEST_F(CutFpMacLegality, QuietChecksPrintErrorsAndPostWarnings) {
  // Hides the fixture's CASE inside this test. The builder takes no name because each family needs
  // just one block.
  struct CASE {
    int family;
    std::function<CDB_ATOM_NODE*()> make;
  };
  const CASE cases[] = {
      {15, [&] { return dw_block("dw"); }},
      {52, [&] { return pg_block("pg"); }},
      {29, [&] { return hv_block("hv"); }},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.family);
    platform::CGA_SCOPED_FAMILY cga_family(c.family);
    CDB_ATOM_NODE* atom = c.make();
    drive(atom, DB_ACCUMULATE, 0, 1);                            // an error
    // Sets a clear type, so the clear driven below is not reported for lacking one.
    set_enum(atom, CGA_ENUM_CLEAR_TYPE, CDB_MAC_CLEAR_TYPE_ACLR);
    b.vcc(atom, DB_CLEAR, 0);  // a warning on DW, an error on PG and HV
    // Halvrin names its registers by enable and the other two by clock. Registering both
    // multiplier inputs keeps their levels equal and gives CLR[0] a register to act on.
    set_enum(atom, c.family == 29 ? CGA_ENUM_FP32_MULT_A_CLKEN : CGA_ENUM_AY_CLOCK, 1);
    set_enum(atom, c.family == 29 ? CGA_ENUM_FP32_MULT_B_CLKEN : CGA_ENUM_AZ_CLOCK, 1);
    // Halvrin has a single clock. The other two get clock bits 0 and 1, and bit 1 matters because
    // Pelgar warns about a constant enable only beside its driven clock.
    drive(atom, DB_CLOCK, 0, c.family == 29 ? 1 : 2);
    drive(atom, DB_ENA, 0, 1);
    b.gnd(atom, DB_ENA, 1);  // a warning on PG and HV

    CUT_FP_MAC_UNIFIED_UTIL loud(false, static_cast<DEV_FAMILY_ENUM>(c.family));
    clear_messages();
    EXPECT_FALSE(loud.is_legal(atom));
    // Not const, because the texts are changed into the quiet form further down.
    std::vector<std::string> errors = m_capture.texts(MSG_TYPE_ERROR);
    const std::vector<std::string> warnings = m_capture.texts(MSG_TYPE_WARNING);
    // Two empty lists would compare equal and prove nothing, so the block must give at least one
    // error and one warning. ASSERT leaves the whole test, so a failure here also skips the
    // remaining families.
    ASSERT_FALSE(errors.empty());
    ASSERT_FALSE(warnings.empty());
    EXPECT_TRUE(debug_texts().empty());

    // A new checker on the same, unchanged block; only the quiet argument differs.
    CUT_FP_MAC_UNIFIED_UTIL quiet(true, static_cast<DEV_FAMILY_ENUM>(c.family));
    clear_messages();
    EXPECT_FALSE(quiet.is_legal(atom));
    // Posted messages now have to be exactly the warnings of the loud run: an error still posted
    // or a warning lost would both show.
    EXPECT_EQ(posted_texts(), warnings);
    // Taken by reference to change the stored texts, since each debug line is the error text
    // behind this fixed lead-in.
    for (std::string& e : errors) e = "atom check failure: " + e;
    EXPECT_EQ(debug_texts(), errors);
  }
}

// Chains of blocks can be closed into a loop in which every single link looks correct, so finding
// one takes a walk along the chain.
TEST_F(CutFpMacLegality, ChainRings) {
  struct CASE {
    int family;
    std::function<CDB_ATOM_NODE*(const std::string&)> make;
    int mode;
  };
  // The modes are ones that accept the chain input flag in each family, so the flag itself draws
  // no finding.
  const CASE cases[] = {{52, [&](const std::string& n) { return pg_block(n); }, 18},
                        {29, [&](const std::string& n) { return hv_block(n); }, 24}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.family);
    platform::CGA_SCOPED_FAMILY cga_family(c.family);
    CUT_FP_MAC_UNIFIED_UTIL facade(false, static_cast<DEV_FAMILY_ENUM>(c.family));
    // Builds a block that expects a chain input. Until chain() connects one, it is illegal with
    // E_CHAININ.
    auto chained = [&](const std::string& name) {
      CDB_ATOM_NODE* atom = c.make(name);
      set_enum(atom, CGA_ENUM_OPERATION_MODE, c.mode);
      set_bool(atom, CGA_BOOL_USE_CHAININ, true);
      return atom;
    };
    // A straight chain: the middle block draws nothing.
    CDB_ATOM_NODE* first = chained("s0");
    CDB_ATOM_NODE* middle = chained("s1");
    chain(first, middle);
    // Gives the middle block a proper successor. The ends are not checked: s0 has the chain input
    // flag set but nothing feeding it, so it would fail for a reason that has nothing to do with
    // rings.
    chain(middle, chained("s2"));
    clear_messages();
    EXPECT_TRUE(facade.is_legal(middle));
    EXPECT_TRUE(posted_ids().empty());
    // A ring of three: each block's chain output is invalid, from the ring check alone.
    CDB_ATOM_NODE* r0 = chained("r0");
    CDB_ATOM_NODE* r1 = chained("r1");
    CDB_ATOM_NODE* r2 = chained("r2");
    chain(r0, r1);
    chain(r1, r2);
    // Closes the loop. Every block now has a driven chain input and feeds one block of its own
    // kind, so the other chain rules are satisfied.
    chain(r2, r0);
    // Each block is checked as a starting point, since the ring must be found from wherever the
    // walk begins.
    for (CDB_ATOM_NODE* atom : {r0, r1, r2}) {
      // The log is emptied for each block; otherwise the second one would show two ids.
      clear_messages();
      EXPECT_FALSE(facade.is_legal(atom));
      EXPECT_EQ(posted_ids(), std::vector<unsigned>{E_CHAINOUT});
    }
    // A chain input tied to a constant ends the walk at once.
    CDB_ATOM_NODE* tied = c.make("t");
    // The flag is not set on this block, so a constant on the chain input is allowed, just as in
    // the tied to GND row of Pelgar's table.
    b.gnd(tied, DB_CHAININ, 0);
    clear_messages();
    EXPECT_TRUE(facade.is_legal(tied));
  }
}

}  // namespace
}  // namespace dsp_test
