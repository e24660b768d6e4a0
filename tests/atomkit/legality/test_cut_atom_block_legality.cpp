// The special-block checks of the Dravon generation (PR block, UIB, VS block), the Pelgar arithmetic
// LUT-mask check and the bypassed-register check, reached through the checker's dispatch.
#include <gtest/gtest.h>

#include <functional>

#include "cut_msg_factories.h"
#include "legality_fixture.h"

namespace {

using legality_test::LEGALITY_TEST;
using platform::test::NETLIST_BUILDER;

// Builds small netlists, hands one atom at a time to CUT_ATOM_LEGALITY and compares the verdict
// and the exact list of posted message ids, in places the texts too. The table tests make a new
// netlist for each case and clear m_capture first, because the checks read what has piled up there
// since the last clear. Configuration overrides outlive a single run, so a test either sets one
// after its table is done or clears them at the start of each case. Pelgar tests hold a
// CGA_SCOPED_FAMILY and also pass the family to run(), which otherwise checks for Dravon.
class BlockLegalityTest : public LEGALITY_TEST {
 protected:
  // Makes a new checker for each call, so nothing a checker remembers about one atom, nor a
  // setting made on it, reaches the next run. A test that needs a setting on the checker has to
  // construct its own, as the VS block test does.
  bool run(CDB_ATOM_NODE* atom, DEV_FAMILY_ENUM family = DEV_FAMILY_DRAVON) {
    CUT_ATOM_LEGALITY checker(family);
    return checker.check_atom(atom, KVTGEN_FLOW_TYPE_MAPPER);
  }
};

// A logic cell whose output is constant GND.
CDB_ATOM_NODE* gnd_cell(NETLIST_BUILDER& b) {
  // The cell's name is fixed, and the cases that use this helper call it once per netlist.
  CDB_ATOM_NODE* gnd = b.lut("gnd", 1);
  // A mask of 0 gives output 0 for each input combination, so the cell is constant although its
  // own input stays unwired. The PR block check has to look through the wire to this mask to see
  // that the bit carries no signal.
  EXPECT_TRUE(cga_current_interface()->set_lutmask_data(gnd, CGA_LUTMASK_LUT_MASK, 6, 0));
  NETLIST_BUILDER::out(gnd, DB_COMB_OUT)->set_usage(DB_COMB_OUT);
  // The bit is set only if the atom's type accepts it, so the helper does not depend on which LUT
  // type the builder makes.
  if (gnd->bit_is_legal(CDB_ATOM_BITS_PLAIN_COMB)) gnd->set_bit(CDB_ATOM_BITS_PLAIN_COMB);
  return gnd;
}

// Creates the block with all 32 data-in terminals present and unwired, so that a case can leave,
// tie or wire any bit by its index. Terminals that do not exist at all are covered by the test
// after the table.
CDB_ATOM_NODE* prblock(NETLIST_BUILDER& b) {
  std::vector<CDB_IPORT_SLOT> in;
  for (unsigned short i = 0; i < 32; ++i) in.push_back({DB_DATA_IN, i});
  return b.atom(CDB_ATOM_DRAVON_PRBLOCK_ENUM, "pr", in, {});
}

// The cases pin down an order of checks: bit 0 must carry a real signal, and if it does not, that
// is the only message, even where bits 1 to 7 are wired. Then the connected bits must run from 0
// without a gap and make a supported width, so 12 bits fail while 16 pass.
TEST_F(BlockLegalityTest, PrBlockTable) {
  const unsigned k_not_connected = CUT_MSG_ID_ECUT_CUT_PORT_NOT_CONNECTED;
  const unsigned k_width = CUT_MSG_ID_ECUT_CUT_PRBLOCK_INVALID_DATA_PORT_WIDTH;
  struct CASE {
    const char* name;
    std::function<void(NETLIST_BUILDER&, CDB_ATOM_NODE*, CDB_ATOM_NODE*)> setup;  // builder, pr, signal
    std::vector<unsigned> ids;
    bool legal;
  };
  // Returns a setup function that wires bits first to last, both included, so bits(0, 15) makes a
  // 16-bit port. The bounds are captured by value because the returned function is called after
  // this one has ended.
  const auto bits = [](unsigned first, unsigned last) {
    return [first, last](NETLIST_BUILDER& b, CDB_ATOM_NODE* pr, CDB_ATOM_NODE* sig) {
      // One LUT output fans out to the whole range. The last argument of wire is the index on the
      // receiving port, the one before it the index on the driving port.
      for (unsigned i = first; i <= last; ++i) b.wire(sig, DB_COMB_OUT, pr, DB_DATA_IN, 0, static_cast<unsigned short>(i));
    };
  };
  const std::vector<CASE> cases = {
      {"32 bits", bits(0, 31), {}, true},
      {"16 bits", bits(0, 15), {}, true},
      {"1 bit", bits(0, 0), {}, true},
      {"12 bits", bits(0, 11), {k_width}, false},
      {"data0 unconnected", bits(1, 7), {k_not_connected}, false},
      {"data0 tied to VCC",
       [](NETLIST_BUILDER& b, CDB_ATOM_NODE* pr, CDB_ATOM_NODE*) { b.vcc(pr, DB_DATA_IN, 0); },
       {k_not_connected}, false},
      {"data0 from a constant-GND cell",
       [](NETLIST_BUILDER& b, CDB_ATOM_NODE* pr, CDB_ATOM_NODE*) { b.wire(gnd_cell(b), DB_COMB_OUT, pr, DB_DATA_IN, 0, 0); },
       {k_not_connected}, false},
      // A bit beyond the first gap is looked at: 8 bits, a gap, one more bit is no valid width.
      {"bits 0-7 and 9",
       [&](NETLIST_BUILDER& b, CDB_ATOM_NODE* pr, CDB_ATOM_NODE* sig) {
         // bits() only makes the function, and the second pair of parentheses runs it on this
         // case's netlist. A scan that stopped at the unconnected bit 8 would take this for a
         // legal width of 8.
         bits(0, 7)(b, pr, sig);
         b.wire(sig, DB_COMB_OUT, pr, DB_DATA_IN, 0, 9);
       },
       {k_width}, false},
      // Bit 8 from a constant-GND cell is no connected bit: with nothing connected above it, the
      // width is a legal 8; with bit 9 connected, bit 9 would go unread by an 8-bit block, so the
      // width is invalid (the first gap does not end the scan).
      {"bits 0-7, bit 8 from a constant-GND cell",
       [&](NETLIST_BUILDER& b, CDB_ATOM_NODE* pr, CDB_ATOM_NODE* sig) {
         bits(0, 7)(b, pr, sig);
         b.wire(gnd_cell(b), DB_COMB_OUT, pr, DB_DATA_IN, 0, 8);
       },
       {}, true},
      {"bits 0-7, bit 8 from a constant-GND cell, bit 9",
       [&](NETLIST_BUILDER& b, CDB_ATOM_NODE* pr, CDB_ATOM_NODE* sig) {
         bits(0, 7)(b, pr, sig);
         b.wire(gnd_cell(b), DB_COMB_OUT, pr, DB_DATA_IN, 0, 8);
         b.wire(sig, DB_COMB_OUT, pr, DB_DATA_IN, 0, 9);
       },
       {k_width}, false},
      // The highest bit gives a valid width, but the bits below it have a gap.
      {"bits 0-6 and 15",
       [&](NETLIST_BUILDER& b, CDB_ATOM_NODE* pr, CDB_ATOM_NODE* sig) {
         // Seven low bits and bit 15 make eight connected bits with 15 as the highest index, so
         // both a plain count (8) and the top bit (16) would pass as valid widths. Only the gap at
         // bits 7 to 14 makes the case illegal.
         bits(0, 6)(b, pr, sig);
         b.wire(sig, DB_COMB_OUT, pr, DB_DATA_IN, 0, 15);
       },
       {k_width}, false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    m_capture.clear();
    // A new netlist for each case lets the same atom names be used again and keeps the wires of
    // earlier cases away.
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* pr = prblock(b);
    // The signal LUT is made for each case, also for those that ignore it. It has no mask set
    // here, unlike the cell from gnd_cell, and counts as a real signal.
    c.setup(b, pr, b.lut("sig", 1));
    EXPECT_EQ(run(pr), c.legal);
    // Compares the whole list, so a message too many, a missing one or a different order fails the
    // case as well as a wrong id.
    EXPECT_EQ(posted_ids(), c.ids);
  }
}

TEST_F(BlockLegalityTest, PrBlockWithoutTerminalsAndTexts) {
  // Terminals missing altogether are unconnected bits, never an internal error.
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* bare = b.atom(CDB_ATOM_DRAVON_PRBLOCK_ENUM, "bare", {}, {});
  EXPECT_FALSE(run(bare));
  // An assert and not an expect, because the next line reads element 0 and must not run on an
  // empty list.
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_EQ(texts()[0], "Port \"data0\" on atom \"bare\" must be connected");
  m_capture.clear();
  CDB_ATOM_NODE* sig = b.lut("sig", 1);
  // Only the terminals for bits 0 and 2 exist. Bit 1 cannot even be looked up, and the check must
  // count it as a gap instead of stopping at the missing terminal.
  CDB_ATOM_NODE* gap = b.atom(CDB_ATOM_DRAVON_PRBLOCK_ENUM, "gap", {{DB_DATA_IN, 0}, {DB_DATA_IN, 2}}, {});
  b.wire(sig, DB_COMB_OUT, gap, DB_DATA_IN, 0, 0);
  b.wire(sig, DB_COMB_OUT, gap, DB_DATA_IN, 0, 2);
  EXPECT_FALSE(run(gap));
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_EQ(texts()[0], "Connected PR block data port width is invalid. Dravon only supports data port width 1/8/16/32.");
  // The skip switch.
  platform::cfg_set_override("cut_skip_dw_prblock_check", "on");
  // The atom is the one that just failed, so a legal verdict with no messages can only come from
  // the switch.
  m_capture.clear();
  EXPECT_TRUE(run(gap));
  EXPECT_TRUE(posted_ids().empty());
}

// The atoms have no ports and no wires: the type alone is enough for the error in a Dravon run.
TEST_F(BlockLegalityTest, UibAlwaysFails) {
  NETLIST_BUILDER b("top");
  for (CDB_ATOM_TYPE type : {CDB_ATOM_DRAVON_UIB_WDRC_ENUM, CDB_ATOM_DRAVON_UIB_RDRC_ENUM}) {
    m_capture.clear();
    // The name carries the numeric value of the atom type. The text expected after the loop
    // belongs to the last type in the list and names "uib18", so renumbering the enum changes the
    // text this test must expect.
    CDB_ATOM_NODE* uib = b.atom(type, std::string("uib") + std::to_string(type), {}, {});
    EXPECT_FALSE(run(uib));
    EXPECT_EQ(posted_ids(), std::vector<unsigned>{CUT_MSG_ID_ECUT_CUT_UIB_NOT_SUPPORTED});
  }
  EXPECT_EQ(texts()[0], "Instantiation of \"uib18\" is invalid. UIB block is not supported in Dravon device family.");
}

TEST_F(BlockLegalityTest, VsBlockWarnsOncePerAtomAndStaysLegal) {
  NETLIST_BUILDER b("top");
  std::vector<CDB_OPORT_SLOT> out;
  for (unsigned short i = 0; i < 12; ++i) out.push_back({DB_DATA_OUT, i});
  CDB_ATOM_NODE* vs = b.atom(CDB_ATOM_DRAVON_VSBLOCK_ENUM, "vs", {}, out);
  // Bits 6 and 11 lie within dataout[11:6] and are fine, while bits 2 and 4 lie below it and are
  // the offending ones.
  for (unsigned short i : {2, 4, 6, 11}) b.wire(vs, DB_DATA_OUT, b.lut("l" + std::to_string(i), 1), DB_DATA_A, i, 0);
  EXPECT_TRUE(run(vs));
  // Two bits offend, yet one warning is posted by default, and the text checked below names the
  // lower of them, bit 2. Being a warning, it leaves the verdict legal.
  EXPECT_EQ(posted_ids(), std::vector<unsigned>{CUT_MSG_ID_WCUT_VSBLOCK_DATAOUT_BUS_RESTRICTION});
  EXPECT_NE(texts()[0].find("dataout[11:6]"), std::string::npos);
  EXPECT_NE(texts()[0].find("datatout[2]"), std::string::npos);
  // Always posting warnings: every offending bit below 6.
  m_capture.clear();
  {
    // Built by hand because run() gives no access to the checker's settings. The atom has already
    // been warned about once, which must not silence this checker.
    CUT_ATOM_LEGALITY checker(DEV_FAMILY_DRAVON);
    checker.set_always_post_warnings(true);
    EXPECT_TRUE(checker.check_atom(vs, KVTGEN_FLOW_TYPE_MAPPER));
  }
  // One warning each for bits 2 and 4.
  EXPECT_EQ(posted_ids().size(), 2u);
  // Only dataout[11:6] used: nothing.
  m_capture.clear();
  CDB_ATOM_NODE* clean = b.atom(CDB_ATOM_DRAVON_VSBLOCK_ENUM, "clean", {}, out);
  b.wire(clean, DB_DATA_OUT, b.lut("m", 1), DB_DATA_A, 7, 0);
  EXPECT_TRUE(run(clean));
  EXPECT_TRUE(posted_ids().empty());
}

// ---------------------------------------------------------------------------------------------------
// Pelgar arithmetic LUT mask and bypassed registers

CDB_ATOM_NODE* pelgar_cell(NETLIST_BUILDER& b, const std::string& name, bool arithmetic, const uint64_t* mask) {
  // A null mask leaves the cell without any LUT mask, which is a case of its own and differs from
  // a mask of 0.
  CDB_ATOM_NODE* cell = b.atom(CDB_ATOM_PELGAR_LCELL_COMB_ENUM, name, {{DB_DATA_A, 0}, {DB_CARRY_IN, 0}},
                               {{DB_COMB_OUT, 0}, {DB_SUM_OUT, 0}, {DB_CARRY_OUT, 0}});
  if (mask != nullptr) {
    EXPECT_TRUE(cga_current_interface()->set_lutmask_data(cell, CGA_LUTMASK_LUT_MASK, 6, *mask));
  }
  // Fan-out on the sum output is the only thing that sets an arithmetic cell apart here. Without
  // this wire the same illegal mask passes.
  if (arithmetic) b.wire(cell, DB_SUM_OUT, b.lut(name + "_sink", 1), DB_DATA_A);
  return cell;
}

TEST_F(BlockLegalityTest, PelgarArithmeticMaskTable) {
  // Must come before the first cell is built, since pelgar_cell sets the mask through
  // cga_current_interface().
  platform::CGA_SCOPED_FAMILY pelgar(DEV_FAMILY_PELGAR);
  // The table stores the addresses of these two constants, so they have to live as long as the
  // cases do.
  const uint64_t legal_mask = 0xFF0000FFull;
  const uint64_t illegal_mask = 0x00010001ull;
  struct CASE {
    const char* name;
    bool arithmetic;
    const uint64_t* mask;
    const char* switch_value;  // "physical_arith_lutmask_check", null for unset
    std::vector<unsigned> ids;
    bool legal;
  };
  const unsigned k_illegal = CUT_MSG_ID_ECUT_LCELL_COMB_ILLEGAL_ARITH_LUTMASK;
  const std::vector<CASE> cases = {
      {"legal arithmetic mask", true, &legal_mask, nullptr, {}, true},
      {"illegal mask of a cell that is not arithmetic", false, &illegal_mask, nullptr, {}, true},
      {"illegal arithmetic mask, check on by default", true, &illegal_mask, nullptr, {k_illegal}, false},
      {"illegal arithmetic mask, check switched off", true, &illegal_mask, "off", {}, true},
      {"arithmetic cell without a mask is reported, not an internal error", true, nullptr, nullptr, {k_illegal}, false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    m_capture.clear();
    // Drops the switch of the previous case. The fourth case turns the check off, and the fifth
    // expects a finding with the check back at its default.
    platform::cfg_clear_overrides();
    if (c.switch_value != nullptr) platform::cfg_set_override("physical_arith_lutmask_check", c.switch_value);
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* cell = pelgar_cell(b, "c", c.arithmetic, c.mask);
    EXPECT_EQ(run(cell, DEV_FAMILY_PELGAR), c.legal);
    EXPECT_EQ(posted_ids(), c.ids);
  }
}

// The finding needs both conditions together: the bypass flag and a driven clear. The third and
// fourth rows each drop one of them and must be legal.
TEST_F(BlockLegalityTest, BypassedRegisterWithClearTable) {
  struct CASE {
    const char* name;
    CDB_ATOM_TYPE type;
    bool bypassed;
    bool clear_driven;
    bool legal;
  };
  const std::vector<CASE> cases = {
      {"Pelgar bypassed register with a clear source", CDB_ATOM_FF_46_ENUM, true, true, false},
      {"Halvrin bypassed register with a clear source", CDB_ATOM_FF_73_ENUM, true, true, false},
      {"bypassed register, clear without source", CDB_ATOM_FF_46_ENUM, true, false, true},
      {"register not bypassed, clear driven", CDB_ATOM_FF_46_ENUM, false, true, true},
  };
  platform::CGA_SCOPED_FAMILY pelgar(DEV_FAMILY_PELGAR);
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    m_capture.clear();
    NETLIST_BUILDER b("top");
    // The clear terminal exists in each case, so the row without a source tests an unwired input
    // and not a missing one.
    CDB_ATOM_NODE* ff = b.atom(c.type, "r", {{DB_DATA_IN, 0}, {DB_CLOCK, 0}, {DB_CLEAR, 0}}, {{DB_REG_OUT, 0}});
    if (c.bypassed) {
      ASSERT_TRUE(cga_current_interface()->set_bool_data(ff, CGA_BOOL_BYPASSED, true));
    }
    if (c.clear_driven) b.wire(b.lut("clr", 1), DB_COMB_OUT, ff, DB_CLEAR);
    // The Halvrin register type is also run under the Pelgar family, and must give the same
    // finding.
    EXPECT_EQ(run(ff, DEV_FAMILY_PELGAR), c.legal);
    if (c.legal) {
      EXPECT_TRUE(posted_ids().empty());
    } else {
      EXPECT_EQ(posted_ids(), std::vector<unsigned>{CUT_MSG_ID_ECUT_BYPASS_REGISTER_WITH_ACLR});
      EXPECT_EQ(texts()[0], "FF atom \"r\" has aclr source and bypass flag to true.");
    }
  }
}

// Each feedback input is judged on its own. One that exists must be fed by a register, so a
// constant or a LUT is an error. One that is absent is an error only if its enable parameter is 1.
TEST_F(BlockLegalityTest, LogicModuleFeedbackTable) {
  platform::CGA_SCOPED_FAMILY pelgar(DEV_FAMILY_PELGAR);
  const unsigned k_not_ff = CUT_MSG_ID_ECUT_LM_USED_QFBK_PORT_NOT_CONNECTED_TO_FF;
  const unsigned k_on = CUT_MSG_ID_ECUT_LM_QFBK_PORT_ON_BUT_NOT_CONNECTED;
  struct CASE {
    const char* name;
    bool has_first;   // the first feedback input exists
    bool has_second;  // the second exists
    std::function<void(NETLIST_BUILDER&, CDB_ATOM_NODE*)> setup;
    std::vector<unsigned> ids;
    std::vector<std::string> texts;
    bool legal;
  };
  const std::vector<CASE> cases = {
      {"both fed by registers", true, true,
       [](NETLIST_BUILDER& b, CDB_ATOM_NODE* lm) {
         b.wire(b.ff("r0"), DB_REG_OUT, lm, DB_LM_QFBK0);
         b.wire(b.ff("r1"), DB_REG_OUT, lm, DB_LM_QFBK1);
       },
       {}, {}, true},
      {"first tied to GND", true, false, [](NETLIST_BUILDER& b, CDB_ATOM_NODE* lm) { b.gnd(lm, DB_LM_QFBK0); }, {k_not_ff},
       {"Logic module atom \"lm\" has its \"DB_LM_QFBK0\" port connected to a non-register source: \"CONSTANT\"."}, false},
      {"first absent and enabled, second fed by a LUT", false, true,
       [](NETLIST_BUILDER& b, CDB_ATOM_NODE* lm) {
         // A failed assert in here leaves only this lambda, not the test, so the case would go on
         // with the parameter unset and show up as a mismatch below.
         ASSERT_TRUE(cga_current_interface()->set_enum_data(lm, CGA_ENUM_LM_QFBK0_ENABLE, 1));
         b.wire(b.lut("lut", 1), DB_COMB_OUT, lm, DB_LM_QFBK1);
       },
       {k_on, k_not_ff},
       {"In Logic module atom \"lm\", the \"lm_qfbk0_enable\" parameter is enabled, but the \"DB_LM_QFBK0\" port is not "
        "connected. Either disable the parameter or connect the port.",
        "Logic module atom \"lm\" has its \"DB_LM_QFBK1\" port connected to a non-register source: \"lut\"."},
       false},
      {"absent inputs with a parameter value other than 1", false, false,
       [](NETLIST_BUILDER&, CDB_ATOM_NODE* lm) {
         // Value 2 is neither absent nor 1, and shows that the check compares with 1 instead of
         // taking any non-zero value as enabled.
         ASSERT_TRUE(cga_current_interface()->set_enum_data(lm, CGA_ENUM_LM_QFBK0_ENABLE, 2));
       },
       {}, {}, true},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    m_capture.clear();
    NETLIST_BUILDER b("top");
    std::vector<CDB_IPORT_SLOT> in = {{DB_DATA_A, 0}};
    if (c.has_first) in.push_back({DB_LM_QFBK0, 0});
    if (c.has_second) in.push_back({DB_LM_QFBK1, 0});
    CDB_ATOM_NODE* lm = b.atom(CDB_ATOM_PELGAR_LOGIC_MODULE_ENUM, "lm", in, {{DB_COMB_OUT, 0}});
    c.setup(b, lm);
    EXPECT_EQ(run(lm, DEV_FAMILY_PELGAR), c.legal);
    EXPECT_EQ(posted_ids(), c.ids);
    // The legal cases carry no texts, and their empty id list already shows that nothing was
    // posted.
    if (!c.texts.empty()) {
      EXPECT_EQ(texts(), c.texts);
    }
  }
  platform::cfg_set_override("cut_dont_run_pg_lm_check", "on");
  m_capture.clear();
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* lm = b.atom(CDB_ATOM_PELGAR_LOGIC_MODULE_ENUM, "lm", {{DB_LM_QFBK0, 0}}, {{DB_COMB_OUT, 0}});
  // Same wiring as the failing case "first tied to GND", so the legal verdict shows that the
  // switch stops the check.
  b.gnd(lm, DB_LM_QFBK0);
  EXPECT_TRUE(run(lm, DEV_FAMILY_PELGAR));
  EXPECT_TRUE(posted_ids().empty());
}

// A netlist file may leave a logic module or its feedback driver without a name (an empty text): the
// module is illegal, reported by its id, and its feedback is not checked; a driver is named by its id.
TEST_F(BlockLegalityTest, LogicModuleFeedbackWithoutNames) {
  platform::CGA_SCOPED_FAMILY pelgar(DEV_FAMILY_PELGAR);
  struct CASE {
    const char* module;
    const char* driver;
    unsigned id;
    const char* text;  // with "#" for the id of the atom it names
  };
  const CASE cases[] = {
      {"", "r0", CUT_MSG_ID_ECUT_UNNAMED_ATOM_CONTENT_NOT_SUPPORTED,
       "Atom with id # of type \"CDB_ATOM_PELGAR_LOGIC_MODULE_ENUM\" cannot be handled: it has no name to "
       "report its "
       "feedback checks by"},
      {"lm", "", CUT_MSG_ID_ECUT_LM_USED_QFBK_PORT_NOT_CONNECTED_TO_FF,
       "Logic module atom \"lm\" has its \"DB_LM_QFBK0\" port connected to a non-register source: \"atom "
       "with id #\"."},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.module);
    m_capture.clear();
    NETLIST_BUILDER b("top");
    CDB_ATOM_NODE* lm =
        b.atom(CDB_ATOM_PELGAR_LOGIC_MODULE_ENUM, c.module, {{DB_LM_QFBK0, 0}}, {{DB_COMB_OUT, 0}});
    // The driver is a LUT in both cases, even where it is called "r0". For the unnamed module this
    // would be a second finding, so the single expected id shows that the feedback was not looked
    // at.
    CDB_ATOM_NODE* driver = b.lut(c.driver, 1);
    b.wire(driver, DB_COMB_OUT, lm, DB_LM_QFBK0);
    EXPECT_FALSE(run(lm, DEV_FAMILY_PELGAR));
    EXPECT_EQ(posted_ids(), std::vector<unsigned>{c.id});
    std::string text = c.text;
    // The id is known only once the atoms exist, so it is put in here: with id 7, "atom with id #"
    // becomes "atom with id 7". The unnamed atom is the one reported, so an empty module name
    // selects the module and otherwise the driver is used. Each text must hold a '#', or replace
    // throws.
    text.replace(text.find('#'), 1, std::to_string((*c.module == '\0' ? lm : driver)->get_id()));
    EXPECT_EQ(texts(), std::vector<std::string>{text});
  }
}

}  // namespace
