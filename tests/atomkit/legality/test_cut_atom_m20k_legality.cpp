// The M20K block-RAM checks of every generation: a table per generation of small blocks (one legal,
// one per finding) with the exact findings and the verdict; the mixed-port feed-through repair; the
// ASIC-prototype restrictions with and without the downgrade; the network-on-chip rules; the
// mended faults (legal flag kept, zero widths, unknown modes, missing device, post-fit address
// disagreement).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "atomkit/legality/cut_atom_m20k_legality.h"
#include "cut_msg_factories.h"
#include "legality_fixture.h"
#include "m20k_fixture.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cga_store.h"
#include "tests/support/hierarchy_fixtures.h"

namespace {

using legality_test::LEGALITY_TEST;
using m20k_test::M20K_BUILDER;
using m20k_test::M20K_SPEC;
using platform::test::NETLIST_BUILDER;

// One run's outcome, copied out so that it outlives the netlist that check() builds on its stack.
// The tests compare ids as a whole vector, so the order of the findings and their repeats are part
// of the expectation, not just which ids turn up.
struct RESULT {
  std::vector<unsigned> ids;
  std::vector<std::string> texts;
  bool legal = true;
};

class M20kLegalityTest : public LEGALITY_TEST {
 protected:
  // Builds the block, lets `edit` change it, and checks it once with a checker of the family.
  // `inspect` sees the block after the check.
  RESULT check(const M20K_SPEC& spec, DEV_FAMILY_ENUM family,
               const std::function<void(CDB_ATOM_NODE*, M20K_BUILDER&)>& edit = nullptr,
               const std::function<void(CDB_ATOM_NODE*)>& inspect = nullptr) {
    // A test may call check() many times, once for each table row. Clearing the capture first
    // makes posted_ids() and texts() below describe this run alone; otherwise findings of earlier
    // rows would be counted against later ones.
    m_capture.clear();
    // Declaration order matters: the family scope opens before the netlist is built and, as locals
    // are destroyed in reverse order, closes only after both builders are gone. Building, editing,
    // checking and inspecting therefore all happen under the same family.
    platform::CGA_SCOPED_FAMILY cga(family);
    NETLIST_BUILDER b("top");
    M20K_BUILDER m(b);
    CDB_ATOM_NODE* ram = m.build(spec);
    // Runs after the pins are wired and before the checker exists, so it suits settings written on
    // the finished atom and extra ties to VCC or GND. An empty function tests false here, which is
    // why tables can pass a null edit.
    if (edit) edit(ram, m);
    // Each call makes a new checker, so nothing that a checker remembers about an atom carries
    // over from one row to the next. Tests about repeated checks of one block build the block and
    // the checker themselves instead of calling this helper.
    CUT_ATOM_LEGALITY checker(family);
    RESULT r;
    r.legal = checker.check_atom(ram, KVTGEN_FLOW_TYPE_MAPPER);
    r.ids = posted_ids();
    r.texts = texts();
    // Comes after ids and texts are copied, so nothing done here can change the result. It must
    // run before the return, because the block is reached through local builders; a caller that
    // needs a setting from the checked atom copies it out here.
    if (inspect) inspect(ram);
    return r;
  }
};

using IDS = std::vector<unsigned>;

// One table row. A null spec means the default block of M20K_SPEC is checked as it stands, and a
// null text leaves the wording untested. The rows are written by position, so the order of these
// fields cannot change without editing every table.
struct CASE {
  const char* name;
  std::function<void(M20K_SPEC&)> spec;
  IDS ids;
  bool legal;
  const char* text = nullptr;  // the first message's text, when given
};

// Runs each row as its own block. The check function arrives as a callback because
// M20kLegalityTest::check is protected: a free function cannot call it, but a lambda written
// inside a TEST_F body can, since that body belongs to a derived class.
void run_table(M20kLegalityTest* test, const std::vector<CASE>& cases, CDB_ATOM_TYPE type, DEV_FAMILY_ENUM family,
               const std::function<RESULT(const M20K_SPEC&, DEV_FAMILY_ENUM)>& check) {
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh spec for each row keeps one row's changes out of the next. The type is set before
    // the row's own function runs, so a row works on a spec that already has the right block type
    // and could still replace it.
    M20K_SPEC spec;
    spec.type = type;
    if (c.spec) c.spec(spec);
    const RESULT r = check(spec, family);
    EXPECT_EQ(r.ids, c.ids);
    EXPECT_EQ(r.legal, c.legal);
    if (c.text != nullptr) {
      // Guards the call to front(), which is undefined on an empty vector. A failed ASSERT returns
      // from run_table only: the remaining rows are skipped, but the test that called it carries
      // on with its next statement.
      ASSERT_FALSE(r.texts.empty());
      EXPECT_EQ(r.texts.front(), c.text);
    }
  }
  (void)test;
}

// The ids that many tables share. k_cannot is a port connected in a mode that forbids it,
// k_mismatch a bit count that disagrees with its width, k_unconnected a port that a flag or
// setting asks for but that has no connection.
constexpr unsigned k_cannot = CUT_MSG_ID_ECUT_CUT_ATOM_PORT_CANNOT_BE_CONNECTED;
constexpr unsigned k_mismatch = CUT_MSG_ID_ECUT_CUT_RAM_PORT_MISMATCH;
constexpr unsigned k_unconnected = CUT_MSG_ID_ECUT_CUT_VRN_RAM_USE_UNCONNECTED_PORT;
// The one warning among these five: rows that expect it alone also expect the block to stay legal.
// The other four make the verdict false wherever they appear.
constexpr unsigned k_stuck = CUT_MSG_ID_WCUT_CUT_RAM_PORT_STUCK_AT_VCC_OR_GND;
constexpr unsigned k_unsupported = CUT_MSG_ID_ECUT_CUT_RAM_UNSUPPORTED_PARAM_VALUE_FOR_SELECTED_DEVICE;

// ---------------------------------------------------------------------------------------------------
// The core rules, per generation

TEST_F(M20kLegalityTest, PelgarTable) {
  // The first row relies on the defaults of M20K_SPEC: simple dual port, ten data bits and eleven
  // address bits, so 2048 words. Later rows change as little as they can from there. Tied bits are
  // added to driven ones: 7 driven and 3 at GND make the 10 that the width asks for, while 9 and 2
  // make 11 and mismatch.
  const std::vector<CASE> cases = {
      {"legal simple dual port", nullptr, {}, true},
      {"port A data out connected in simple dual port", [](M20K_SPEC& s) { s.a_dout = 1; }, {k_cannot}, false,
       "ATOM \"ram\" has port PORT_A_data_out that cannot be connected when RAM is in CDB_RAM_DUAL_PORT mode"},
      {"ROM with a data-in bit: no data-in width error",
       [](M20K_SPEC& s) {
         // Assigning a new flag set replaces everything the port had, its mode included, whereas
         // set() adds a flag to what is there. Rows that change the operation mode assign; rows
         // that only add a register, an enable or a clear call set().
         s.a = s.b = CDB_RAM_FLAG_SET{CDB_RAM_ROM};
         s.a_din = 1;
         s.b_dout = 0;
         s.b_addr = 0;
         s.aw = 11;
       },
       {k_cannot, k_mismatch}, false,
       "ATOM \"ram\" has port PORT_A_data_in that cannot be connected when RAM is in CDB_RAM_ROM mode"},
      {"data-in count below the width", [](M20K_SPEC& s) { s.a_din = 9; }, {k_mismatch}, false,
       "WYSIWYG primitive \"ram\" has mismatched parameters for port Port A, Data In"},
      {"address count below the width", [](M20K_SPEC& s) { s.a_addr = 10; }, {k_mismatch}, false,
       "WYSIWYG primitive \"ram\" has mismatched parameters for port Port A, Address"},
      // A Pelgar block keeps one byte-enable width for both ports: each port's count is compared with it.
      {"byte-enable width without bits", [](M20K_SPEC& s) { s.be_width_a = s.be_width_b = 1; },
       {k_mismatch, k_mismatch}, false,
       "WYSIWYG primitive \"ram\" has mismatched parameters for port Port A, Byte-Enable Masks"},
      {"port-B byte enables above two", [](M20K_SPEC& s) { s.be_width_a = s.be_width_b = 3, s.a_be = s.b_be = 3; },
       {k_mismatch}, false, "WYSIWYG primitive \"ram\" has mismatched parameters for port Port B, Byte-Enable Masks"},
      // A bit tied to VCC or GND is a connected bit of its port.
      {"byte enables tied to VCC", [](M20K_SPEC& s) { s.be_width_a = s.be_width_b = 2, s.a_be_vcc = s.b_be_vcc = 2; },
       {}, true},
      {"byte enables, one driven and one tied",
       [](M20K_SPEC& s) { s.be_width_a = s.be_width_b = 2, s.a_be = s.b_be = 1, s.a_be_vcc = s.b_be_vcc = 1; }, {}, true},
      {"data bits tied to GND", [](M20K_SPEC& s) { s.a_din = 7, s.a_din_gnd = 3; }, {}, true},
      {"data bits tied to GND beyond the width", [](M20K_SPEC& s) { s.a_din = 9, s.a_din_gnd = 2; }, {k_mismatch},
       false, "WYSIWYG primitive \"ram\" has mismatched parameters for port Port A, Data In"},
      {"clk0 missing", [](M20K_SPEC& s) { s.clk0 = false; }, {CUT_MSG_ID_ECUT_CUT_VRN_RAM_NO_CLK0}, false},
      {"clk1 used and missing", [](M20K_SPEC& s) { s.b.set(CDB_RAM_INPUT_CLOCK1); }, {k_unconnected}, false,
       "WYSIWYG primitive \"ram\" has port clk1 that is unconnected"},
      {"ena0 used and missing", [](M20K_SPEC& s) { s.a.set(CDB_RAM_INPUT_ENA0); }, {k_unconnected}, false},
      {"ena1 used without clk1",
       [](M20K_SPEC& s) {
         s.a.set(CDB_RAM_INPUT_ENA1);
         // The enable is connected, so the row cannot end in the unconnected-port finding. What is
         // left is an enable that belongs to clk1 while clk1 itself has no connection.
         s.ena[1] = true;
       },
       {CUT_MSG_ID_ECUT_CUT_RAM_ENA_NO_CLK}, false},
      {"ena0 with a clk0 output register but one ena0 flag",
       [](M20K_SPEC& s) {
         // Port B's inputs use ena0, while its output register, on clk0 because no clk1 flag is
         // given, has no flag for that enable. Connecting ena0 below keeps the unconnected-port
         // finding away, so only the disagreement between input and output remains.
         s.b.set(CDB_RAM_INPUT_ENA0);
         s.b.set(CDB_RAM_REG_DATA_OUT);
         s.ena[0] = true;
       },
       {CUT_MSG_ID_ECUT_CUT_RAM_ENA0_INOUT_CLK}, false},
      {"aclear used and missing", [](M20K_SPEC& s) { s.b.set(CDB_RAM_CLEAR_DATA_OUT); }, {k_unconnected}, false,
       "WYSIWYG primitive \"ram\" has port aclear that is unconnected"},
      {"sclear used and missing", [](M20K_SPEC& s) { s.b.set(CDB_RAM_SCLEAR_DATA_OUT); }, {k_unconnected}, false,
       "WYSIWYG primitive \"ram\" has port sclear that is unconnected"},
      {"sclear used and connected",
       [](M20K_SPEC& s) {
         s.b.set(CDB_RAM_SCLEAR_DATA_OUT);
         s.sclear = true;
       },
       {}, true},
      {"aclear and sclear both connected",
       [](M20K_SPEC& s) {
         // No clear flag is set on either port. Connecting both clears is enough for the finding,
         // whether or not a register uses them.
         s.aclear = true;
         s.sclear = true;
       },
       {CUT_MSG_ID_ECUT_CUT_RAM_ILLEGAL_PORTS_CONNECT}, false},
      {"ECC in the 512 by 32 shape without a status output",
       [](M20K_SPEC& s) {
         // Nine address bits give 2^9 = 512 words. The width and both address counts move
         // together, as leaving one at eleven would add a count mismatch. With eccstatus untouched
         // the shape is accepted and only the warning about the unused status output is posted, so
         // the block stays legal.
         s.a.set(CDB_RAM_ECC);
         s.aw = 9, s.a_addr = 9, s.b_addr = 9;
       },
       {CUT_MSG_ID_WCUT_CUT_RAM_NO_ENABLE_ECC_STATUS}, true},
      {"ECC with a 10-bit address",
       [](M20K_SPEC& s) {
         s.a.set(CDB_RAM_ECC);
         // Ten address bits give 2^10 = 1024 words, twice the depth that ECC accepts. Connecting
         // the status output on the next line keeps the warning of the row above out of this one.
         s.aw = 10, s.a_addr = 10, s.b_addr = 10;
         s.eccstatus = 1;
       },
       {CUT_MSG_ID_ECUT_CUT_RAM_ECC_MUST_BE_IN_SDP_512_BY_32_MODE}, false},
      {"ECC with byte enables",
       [](M20K_SPEC& s) {
         s.a.set(CDB_RAM_ECC);
         s.aw = 9, s.a_addr = 9, s.b_addr = 9;
         s.eccstatus = 1;
         // Width and bit count are both 1, so the byte enables are consistent in themselves. The
         // finding is then about having them beside ECC and not about their number.
         s.be_width_a = s.be_width_b = 1, s.a_be = s.b_be = 1;
       },
       {CUT_MSG_ID_ECUT_CUT_RAM_ECC_CANT_WORK_WITH_BYTE_MASK}, false},
      {"ECC status used without ECC", [](M20K_SPEC& s) { s.eccstatus = 1; },
       {CUT_MSG_ID_ECUT_CUT_RAM_NO_ENABLE_ECC_PARAM}, false},
  };
  // The lambda captures this and runs inside the test body, which gives run_table its way to the
  // protected check().
  run_table(this, cases, CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, DEV_FAMILY_PELGAR,
            [this](const M20K_SPEC& s, DEV_FAMILY_ENUM f) { return check(s, f); });
}

// The width limits of the Pelgar and Halvrin blocks, each at the limit and one past it: twenty data
// bits a port in true dual port, two port-A byte enables in true dual port, a simple dual-port width
// ratio of four either way (a block with a width per port), and the ECC shape (equal widths, a 9-bit
// address, at most 32 read bits).
TEST_F(M20kLegalityTest, PelgarAndHalvrinLimitsTable) {
  // Makes a spec function for a true dual-port block with a bits on port A and b on port B.
  // Data-in counts follow the widths, so a row built from it fails on the width limits and not on
  // missing bits. The inner lambda copies a and b, so it stays valid after this call returns.
  const auto tdp = [](unsigned a, unsigned b) {
    return [a, b](M20K_SPEC& s) {
      s.a = s.b = CDB_RAM_FLAG_SET{CDB_RAM_BIDIR_DUAL_PORT};
      s.dw_a = s.a_din = a;
      s.dw_b = s.b_din = b;
      s.b_dout = b;
      s.logical_width = a;
    };
  };
  // Makes a legal ECC block apart from the limit under test: equal widths and matching bit counts
  // on both sides, matching address counts, and one status bit so that the no-status warning does
  // not join the expected ids.
  const auto ecc = [](unsigned width, unsigned address) {
    return [width, address](M20K_SPEC& s) {
      s.a.set(CDB_RAM_ECC);
      s.dw_a = s.a_din = s.dw_b = s.b_dout = s.logical_width = width;
      s.aw = s.a_addr = s.b_addr = address;
      s.eccstatus = 1;
    };
  };
  const unsigned k_tdp_width = CUT_MSG_ID_ECUT_CUT_RAM_TDP_INVALID_NUM_PORTS;
  const unsigned k_ratio = CUT_MSG_ID_ECUT_CUT_RAM_INVALID_DATA_RATIO;
  const unsigned k_ecc_shape = CUT_MSG_ID_ECUT_CUT_RAM_ECC_MUST_BE_IN_SDP_512_BY_32_MODE;
  constexpr CDB_ATOM_TYPE pelgar = CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, halvrin = CDB_ATOM_HALVRIN_M20K_ENUM;
  // Wraps CASE with two things run_table has no place for: a block type that varies by row, and a
  // pipeline setting that is written on the atom after it is built. That is why this table has its
  // own loop.
  struct LIMIT_CASE {
    CDB_ATOM_TYPE type;
    CASE c;
    bool pipeline = false;  // the ECC pipeline stage on
  };
  const std::vector<LIMIT_CASE> cases = {
      {pelgar, {"true dual port, twenty bits a port", tdp(20, 20), {}, true}},
      {pelgar, {"true dual port, twenty-one bits a port", tdp(21, 21), {k_tdp_width}, false}},
      {halvrin,
       {"true dual port, twenty-one bits on port A only", tdp(21, 20),
        {k_tdp_width, CUT_MSG_ID_ECUT_CUT_RAM_NO_MIX_WIDTH}, false}},
      {halvrin,
       {"true dual port, twenty-one bits on port B only", tdp(20, 21),
        {k_tdp_width, CUT_MSG_ID_ECUT_CUT_RAM_NO_MIX_WIDTH}, false}},
      {pelgar,
       {"true dual port, two port-A byte enables",
        [tdp](M20K_SPEC& s) {
          tdp(10, 10)(s);
          s.be_width_a = s.be_width_b = 2, s.a_be = s.b_be = 2;
        },
        {}, true}},
      {pelgar,
       {"true dual port, three port-A byte enables",
        [tdp](M20K_SPEC& s) {
          tdp(10, 10)(s);
          // Port A's three bits agree with the shared width of 3 but exceed the limit of two,
          // which is the first finding. Port B has only two bits against the same width, which
          // accounts for the mismatch.
          s.be_width_a = s.be_width_b = 3, s.a_be = 3, s.b_be = 2;
        },
        {CUT_MSG_ID_ECUT_CUT_RAM_INVALID_BYTE_ENABLE, k_mismatch}, false}},
      {halvrin,
       {"simple dual port, port A four times port B",
        [](M20K_SPEC& s) { s.dw_a = s.a_din = 32, s.dw_b = s.b_dout = 8; }, {}, true}},
      {halvrin,
       {"simple dual port, port A five times port B",
        [](M20K_SPEC& s) { s.dw_a = s.a_din = 40, s.dw_b = s.b_dout = 8; }, {k_ratio}, false}},
      {halvrin,
       {"simple dual port, port B five times port A",
        [](M20K_SPEC& s) { s.dw_a = s.a_din = 8, s.dw_b = s.b_dout = 40; }, {k_ratio}, false}},
      {pelgar, {"ECC, 32 bits, 9-bit address", ecc(32, 9), {}, true}},
      {pelgar, {"ECC, 33 bits", ecc(33, 9), {k_ecc_shape}, false}},
      {halvrin,
       {"ECC, widths that differ",
        [ecc](M20K_SPEC& s) {
          // The helper must run first because it sets both widths to 16; the next line then lowers
          // port B alone. The ratio is 16 / 8 = 2, well within the limit of four, so only the ECC
          // rule about equal widths objects.
          ecc(16, 9)(s);
          s.dw_b = s.b_dout = 8;
        },
        {k_ecc_shape}, false}},
      {pelgar,
       {"ECC pipeline stage without a registered output", ecc(32, 9),
        {CUT_MSG_ID_ECUT_CUT_RAM_ECC_PIPELINE_REGISTER_CANT_BE_USED_WITHOUT_DATA_OUT_CLOCK}, false},
       true},
  };
  for (const LIMIT_CASE& l : cases) {
    SCOPED_TRACE(l.c.name);
    M20K_SPEC spec;
    spec.type = l.type;
    // Called without a null test, unlike in run_table. Each row here supplies a function; an empty
    // std::function would throw std::bad_function_call.
    l.c.spec(spec);
    // The family follows from the type, with every type other than the Pelgar one checked as
    // Halvrin. A row for a third generation would need this choice extended first.
    const RESULT r = check(spec, l.type == pelgar ? DEV_FAMILY_PELGAR : DEV_FAMILY_HALVRIN,
                           [&l](CDB_ATOM_NODE* ram, M20K_BUILDER&) {
                             // The pipeline setting is written for each row, whether on or off, so
                             // no row depends on the value a newly built atom happens to have.
                             CUT_RAM_UTIL::set_ecc_pipeline_stage_enabled(
                                 ram, l.pipeline ? CDB_ECC_PIPELINE_STAGE_ENABLED_TRUE
                                                 : CDB_ECC_PIPELINE_STAGE_ENABLED_FALSE);
                           });
    EXPECT_EQ(r.ids, l.c.ids);
    EXPECT_EQ(r.legal, l.c.legal);
  }
}

// These rules depend on settings stored on the atom, not only on pins and flags, so each row has a
// second function that writes them once the block is built. The spec function may be null, but the
// settings function is called unconditionally.
TEST_F(M20kLegalityTest, PelgarSettingsTable) {
  struct SETTING_CASE {
    const char* name;
    std::function<void(M20K_SPEC&)> spec;
    std::function<void(CDB_ATOM_NODE*)> settings;
    IDS ids;
    bool legal;
  };
  const std::vector<SETTING_CASE> cases = {
      {"pipeline stage without ECC", nullptr,
       [](CDB_ATOM_NODE* r) { CUT_RAM_UTIL::set_ecc_pipeline_stage_enabled(r, CDB_ECC_PIPELINE_STAGE_ENABLED_TRUE); },
       {CUT_MSG_ID_WCUT_CUT_RAM_NO_ECC_PIPELINE_WITHOUT_ECC}, true},
      {"coherent read in true dual port",
       [](M20K_SPEC& s) {
         s.a = s.b = CDB_RAM_FLAG_SET{CDB_RAM_BIDIR_DUAL_PORT};
         // Port B writes too in true dual port, so it gets data-in bits equal to its ten-bit
         // width, and port A gets data-out bits to read. With the pins consistent, the
         // coherent-read setting is the only thing left to object to.
         s.b_din = 10;
         s.a_dout = 10;
       },
       [](CDB_ATOM_NODE* r) { CUT_RAM_UTIL::set_enable_coherent_read(r, CDB_ENABLE_COHERENT_READ_TRUE); },
       {CUT_MSG_ID_ECUT_CUT_RAM_ILLEGAL_PARAM_FORWADING_LOGIC}, false},
      {"coherent read in simple dual port with equal narrow widths", nullptr,
       [](CDB_ATOM_NODE* r) { CUT_RAM_UTIL::set_enable_coherent_read(r, CDB_ENABLE_COHERENT_READ_TRUE); }, {}, true},
      {"force-to-zero without the port-B read enable", nullptr,
       [](CDB_ATOM_NODE* r) { CUT_RAM_UTIL::set_enable_force_to_zero(r, CDB_ENABLE_FORCE_TO_ZERO_TRUE); },
       {k_unconnected}, false},
      {"force-to-zero with the port-B read enable", [](M20K_SPEC& s) { s.b_re = true; },
       [](CDB_ATOM_NODE* r) { CUT_RAM_UTIL::set_enable_force_to_zero(r, CDB_ENABLE_FORCE_TO_ZERO_TRUE); }, {}, true},
      {"encoder bypass with seven parity bits",
       [](M20K_SPEC& s) {
         // The bypass input is connected, so the parity count is the only thing wrong. The next
         // row connects neither and gets two findings, one for the bypass connection and one for
         // the parity bits.
         s.ecc_bypass = true;
         s.parity = 7;
       },
       [](CDB_ATOM_NODE* r) { CUT_RAM_UTIL::set_enable_ecc_encoder_bypass(r, CDB_ENABLE_ECC_ENCODER_BYPASS_TRUE); },
       {CUT_MSG_ID_ECUT_CUT_RAM_INVALID_ECCENCPARITY_PORTS}, false},
      {"encoder bypass without its inputs", nullptr,
       [](CDB_ATOM_NODE* r) { CUT_RAM_UTIL::set_enable_ecc_encoder_bypass(r, CDB_ENABLE_ECC_ENCODER_BYPASS_TRUE); },
       {CUT_MSG_ID_ECUT_CUT_RAM_BAD_CONNECTION_ECC_ENCODER_BYPASS, CUT_MSG_ID_ECUT_CUT_RAM_INVALID_ECCENCPARITY_PORTS},
       false},
  };
  for (const SETTING_CASE& c : cases) {
    SCOPED_TRACE(c.name);
    M20K_SPEC spec;
    if (c.spec) c.spec(spec);
    const RESULT r = check(spec, DEV_FAMILY_PELGAR, [&](CDB_ATOM_NODE* ram, M20K_BUILDER&) { c.settings(ram); });
    EXPECT_EQ(r.ids, c.ids);
    EXPECT_EQ(r.legal, c.legal);
  }
}

// Written out by hand because check() makes a new checker each time, and this test needs one
// checker to see the same atom twice.
TEST_F(M20kLegalityTest, ClockTiedToGroundWarnsOnceAndStaysLegal) {
  M20K_SPEC spec;
  spec.clk0 = false;
  platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_PELGAR);
  NETLIST_BUILDER b("top");
  M20K_BUILDER m(b);
  CDB_ATOM_NODE* ram = m.build(spec);
  // The clock was left out of the spec so that the port is free to be tied here. A Pelgar block
  // with clk0 at GND gets only a warning, whereas one with no clk0 connection gets an error; a
  // Dravon block gets the missing-clock error for both.
  b.gnd(ram, DB_CLOCK0);
  CUT_ATOM_LEGALITY checker(DEV_FAMILY_PELGAR);
  EXPECT_TRUE(checker.check_atom(ram, KVTGEN_FLOW_TYPE_MAPPER));
  // Repeats the check with the same checker. The verdict must stay true, and the single id
  // expected below shows that the second pass adds no second warning.
  EXPECT_TRUE(checker.check_atom(ram, KVTGEN_FLOW_TYPE_MAPPER));
  EXPECT_EQ(posted_ids(), IDS{k_stuck});
  EXPECT_EQ(texts().front(), "WYSIWYG primitive \"ram\" has a port clk0 that is stuck at GND");
}

TEST_F(M20kLegalityTest, HalvrinTable) {
  // The ratio rows divide the larger width by the smaller: 40 / 10 = 4 passes and 40 / 8 = 5
  // fails. Both connect just 16 data-out bits to a 40-bit port and get no count mismatch for it,
  // while a data-in count that is short does get one in other tables.
  const std::vector<CASE> cases = {
      {"legal simple dual port", nullptr, {}, true},
      {"width ratio 4 passes", [](M20K_SPEC& s) { s.dw_a = 10, s.a_din = 10, s.dw_b = 40, s.b_dout = 16; }, {}, true},
      {"width ratio 5 fails once", [](M20K_SPEC& s) { s.dw_a = 8, s.a_din = 8, s.dw_b = 40, s.b_dout = 16; },
       {CUT_MSG_ID_ECUT_CUT_RAM_INVALID_DATA_RATIO}, false},
      {"true dual port with different data-in counts",
       [](M20K_SPEC& s) {
         s.a = s.b = CDB_RAM_FLAG_SET{CDB_RAM_BIDIR_DUAL_PORT};
         // Port B's count is lowered together with its width, so each port agrees with itself. The
         // finding comes from 10 bits on port A against 8 on port B.
         s.dw_b = 8, s.b_din = 8;
       },
       {CUT_MSG_ID_ECUT_CUT_RAM_NO_MIX_WIDTH}, false},
      {"true dual port over twenty bits",
       [](M20K_SPEC& s) {
         s.a = s.b = CDB_RAM_FLAG_SET{CDB_RAM_BIDIR_DUAL_PORT};
         // Both ports go past twenty by the same amount. Equal counts avoid the mixed-width
         // finding, and the limit is reported once for the block, not once for each port.
         s.dw_a = s.dw_b = 21, s.a_din = s.b_din = 21;
       },
       {CUT_MSG_ID_ECUT_CUT_RAM_TDP_INVALID_NUM_PORTS}, false},
      {"clk1 in true dual port",
       [](M20K_SPEC& s) {
         s.a = s.b = CDB_RAM_FLAG_SET{CDB_RAM_BIDIR_DUAL_PORT};
         // Has to follow the assignment above, which would otherwise wipe the flag out. With clk1
         // also connected and the data-in counts equal, the use of clk1 in this mode is the only
         // objection.
         s.b.set(CDB_RAM_INPUT_CLOCK1);
         s.b_din = 10;
         s.clk1 = true;
       },
       {CUT_MSG_ID_ECUT_CUT_RAM_CLK1_NOT_SUPPORT_OPERATION_MODE}, false},
  };
  // The network-on-chip rules have a table of their own.
  platform::cfg_set_override("cut_skip_unoc_legality_checks", "on");
  run_table(this, cases, CDB_ATOM_HALVRIN_M20K_ENUM, DEV_FAMILY_HALVRIN,
            [this](const M20K_SPEC& s, DEV_FAMILY_ENUM f) { return check(s, f); });
  // Outside the table because the clear is a setting on the built atom and CASE has no function
  // for that. The designated initializer names only the type, so the other fields keep their
  // defaults, and the override turned on above still applies.
  const RESULT r = check(M20K_SPEC{.type = CDB_ATOM_HALVRIN_M20K_ENUM}, DEV_FAMILY_HALVRIN, [](CDB_ATOM_NODE* ram, M20K_BUILDER&) {
    CUT_RAM_UTIL::set_port_b_rdaddress_clear(ram, CDB_PORT_B_RDADDRESS_CLEAR_CLEAR0);
  });
  EXPECT_EQ(r.ids, IDS{k_unconnected});
  EXPECT_EQ(r.texts.front(), "WYSIWYG primitive \"ram\" has port aclear that is unconnected");
}

TEST_F(M20kLegalityTest, HalvrinForwardingLogicAndQuadPortTable) {
  // Has no verdict field: the loop expects a block to be legal exactly when ids is empty. A row
  // that expects only a warning, which leaves the block legal, would therefore not fit this table
  // without a new field.
  struct HV_CASE {
    const char* name;
    std::function<void(M20K_SPEC&)> spec;
    std::function<void(CDB_ATOM_NODE*)> settings;
    IDS ids;
    const char* text;
  };
  auto coherent = [](CDB_ATOM_NODE* r) { CUT_RAM_UTIL::set_enable_coherent_read(r, CDB_ENABLE_COHERENT_READ_TRUE); };
  // Writes the width of each port's second address. Quad-port rows call it with 0 and 0 to say
  // that no such bits are expected; the row with 3 and 0 asks for three bits on port A and
  // connects none, which must be reported as a mismatch.
  auto quad_widths = [](unsigned a2, unsigned b2) {
    return [a2, b2](CDB_ATOM_NODE* r) {
      CUT_RAM_UTIL::set_address2_width(r, CDB_RAM_PORT_A, a2);
      CUT_RAM_UTIL::set_address2_width(r, CDB_RAM_PORT_B, b2);
    };
  };
  // Port B writes in this mode as well, so it gets ten data-in bits, the same as port A's default.
  // A difference between the two counts is a finding of its own, as the last row shows with 8
  // against 10.
  auto quad = [](M20K_SPEC& s) {
    s.a = s.b = CDB_RAM_FLAG_SET{CDB_RAM_QUAD_PORT};
    s.b_din = 10;
  };
  const std::vector<HV_CASE> cases = {
      {"forwarding with mixed widths", [](M20K_SPEC& s) { s.dw_b = 20, s.b_dout = 20; }, coherent,
       {CUT_MSG_ID_ECUT_CUT_RAM_FORWARDING_NO_MIX_WIDTH}, nullptr},
      {"forwarding in wide mode", [](M20K_SPEC& s) { s.dw_a = s.dw_b = 21, s.a_din = 21, s.b_dout = 21; }, coherent,
       {CUT_MSG_ID_ECUT_CUT_RAM_FORWADING_LOGIC_NO_WIDE_MODE},
       "When using Forwarding Logic in WYSIWYG RAM primitive \"ram\" wide mode is not allow in \"Simple Dual Port\" "},
      {"forwarding at the widest narrow width", [](M20K_SPEC& s) { s.dw_a = s.dw_b = 20, s.a_din = 20, s.b_dout = 20; },
       coherent, {}, nullptr},
      {"forwarding with port A alone wide",
       [](M20K_SPEC& s) { s.dw_a = 21, s.a_din = 21, s.dw_b = 20, s.b_dout = 20; }, coherent,
       {CUT_MSG_ID_ECUT_CUT_RAM_FORWARDING_NO_MIX_WIDTH, CUT_MSG_ID_ECUT_CUT_RAM_FORWADING_LOGIC_NO_WIDE_MODE}, nullptr},
      {"forwarding with byte enables",
       [](M20K_SPEC& s) {
         // Port B alone gets a byte enable, with count and width both 1. That is enough for the
         // forwarding rule; the other port does not have to use byte enables.
         s.be_width_b = 1, s.b_be = 1;
       },
       coherent, {CUT_MSG_ID_ECUT_CUT_RAM_FORWARD_LOGIC_CANT_WORK_WITH_BYTE_MASK}, nullptr},
      {"quad port without a device check in Halvrin", quad, quad_widths(0, 0), {}, nullptr},
      {"quad port with a second-address width and no bits", quad, quad_widths(3, 0), {k_mismatch},
       "WYSIWYG primitive \"ram\" has mismatched parameters for port Port A, Address2"},
      {"quad port with two byte-enable bits",
       [&](M20K_SPEC& s) {
         // Runs before the row's own changes, here and in the rows below, because it replaces the
         // flags of both ports and sets port B's data-in count. A row that changed b_din first
         // would lose the change.
         quad(s);
         s.be_width_a = 2, s.a_be = 2;
       },
       quad_widths(0, 0), {CUT_MSG_ID_ECUT_CUT_RAM_INVALID_BYTE_ENABLE},
       "WYSIWYG RAM Primitive \"ram\" maximum for \"portabyteenamask\" in \"Simple Quad Port\" is two. "},
      {"quad port with two byte-enable bits on port B",
       [&](M20K_SPEC& s) {
         quad(s);
         s.be_width_b = 2, s.b_be = 2;
       },
       quad_widths(0, 0), {CUT_MSG_ID_ECUT_CUT_RAM_INVALID_BYTE_ENABLE},
       "WYSIWYG RAM Primitive \"ram\" maximum for \"portbbyteenamask\" in \"Simple Quad Port\" is two. "},
      {"quad port with data widths of 11",
       [&](M20K_SPEC& s) {
         quad(s);
         // Every count follows the new width, so no mismatch is posted, and the limit of ten is
         // broken on both ports. This rule reports each port separately, hence the same id twice.
         s.dw_a = s.dw_b = 11, s.a_din = s.b_din = s.b_dout = 11;
       },
       quad_widths(0, 0),
       {CUT_MSG_ID_ECUT_CUT_RAM_QUAD_PORT_INVALID_WIDTH, CUT_MSG_ID_ECUT_CUT_RAM_QUAD_PORT_INVALID_WIDTH}, nullptr},
      {"quad port with different data-in counts",
       [&](M20K_SPEC& s) {
         quad(s);
         // Widths of 10 and 8 both lie within the quad-port limit and the counts match them,
         // leaving only the difference between the ports to report.
         s.dw_b = 8, s.b_din = 8, s.b_dout = 8;
       },
       quad_widths(0, 0), {CUT_MSG_ID_ECUT_CUT_RAM_NO_MIX_WIDTH}, nullptr},
  };
  platform::cfg_set_override("cut_skip_unoc_legality_checks", "on");
  for (const HV_CASE& c : cases) {
    SCOPED_TRACE(c.name);
    M20K_SPEC spec;
    spec.type = CDB_ATOM_HALVRIN_M20K_ENUM;
    if (c.spec) c.spec(spec);
    const RESULT r = check(spec, DEV_FAMILY_HALVRIN, [&](CDB_ATOM_NODE* ram, M20K_BUILDER&) { c.settings(ram); });
    EXPECT_EQ(r.ids, c.ids);
    EXPECT_EQ(r.legal, c.ids.empty());
    if (c.text != nullptr) {
      ASSERT_FALSE(r.texts.empty());
      EXPECT_EQ(r.texts.front(), c.text);
    }
    // Only the row with a second-address width of 3 expects exactly this list. Its debug line must
    // give both sides of the comparison: 0 bits connected and a width of 3.
    if (c.ids == IDS{k_mismatch}) {
      EXPECT_TRUE(debug_has("port A address2 num_portaaddr2=0, cut::get_addr2_width=3"));
    }
  }
}

TEST_F(M20kLegalityTest, YuldrinMixedWidthTable) {
  struct WIDTHS {
    bool sdp;
    unsigned wa, wb;
    IDS ids;
    const char* text;
  };
  const unsigned combination = CUT_MSG_ID_ECUT_CUT_RAM_INVALID_MIXED_WIDTH_COMBINATION;
  const unsigned ratio = CUT_MSG_ID_ECUT_CUT_RAM_INVALID_MIXED_WIDTH_RATIO;
  // Two families of widths appear here: powers of two, and five times a power of two. Mixing them,
  // as in 40 with 8, is a bad combination. Within a family the ratio decides: in simple dual port
  // 32 / 1 = 32 passes and 64 / 1 = 64 fails, while 40 / 5 = 8 passes and 80 / 5 = 16 fails.
  const std::vector<WIDTHS> cases = {
      {true, 32, 2, {}, nullptr},
      {true, 32, 1, {}, nullptr},
      {true, 1, 64, {ratio}, nullptr},
      {false, 32, 1, {ratio}, "In \"bidir_dual_port\", the width ratio must be less than 16 for WYSIWYG RAM primitive \"ram\". Change the width ratio of the specified primitive to 16 or less or change the operating mode."},
      {true, 40, 10, {}, nullptr},
      {false, 40, 10, {}, nullptr},
      {true, 80, 5, {ratio}, nullptr},
      {true, 40, 5, {}, nullptr},
      {true, 40, 8, {combination}, "In \"simple_dual_port\", the port a data width value 40 is incompatible with port b data width value 8 for WYSIWYG RAM primitive \"ram\". Change the data width for port a and port b to a supported combination or change the operating mode."},
      {true, 20, 20, {}, nullptr},
      {true, 35, 5, {combination}, nullptr},
      // The true dual-port limits at the limit and past it: 16 for powers of two, 4 otherwise.
      {false, 16, 1, {}, nullptr},
      {false, 20, 5, {}, nullptr},
      {false, 40, 5, {ratio}, nullptr},
      // A width of 0 is a finding, not a division by zero.
      {true, 0, 8, {combination}, nullptr},
      {true, 0, 0, {combination}, nullptr},
      {false, 8, 0, {combination}, nullptr},
  };
  for (const WIDTHS& c : cases) {
    SCOPED_TRACE(std::to_string(c.wa) + "/" + std::to_string(c.wb) + (c.sdp ? " sdp" : " tdp"));
    M20K_SPEC spec;
    spec.type = CDB_ATOM_EC_88_ENUM;
    // The data-in and data-out bits stay below the widths; only the mixed-width rule is under test.
    const RESULT r = check(spec, DEV_FAMILY_YULDRIN, [&](CDB_ATOM_NODE* ram, M20K_BUILDER&) {
      // Widths and mode are written after the block is built, so the pins stay those of the
      // default block. This lets a row use a width of 0 or 80 without describing matching pins.
      CUT_RAM_UTIL::set_data_width(ram, CDB_RAM_PORT_A, c.wa);
      CUT_RAM_UTIL::set_data_width(ram, CDB_RAM_PORT_B, c.wb);
      const CDB_RAM_FLAG_SET mode{c.sdp ? CDB_RAM_DUAL_PORT : CDB_RAM_BIDIR_DUAL_PORT};
      CUT_RAM_UTIL::copy_ram_mode(ram, CDB_RAM_PORT_BOTH, mode);
    });
    // The pins no longer fit the new widths, so other rules may post findings as well. Only the
    // two mixed-width ids are kept, in the order posted, and the verdict is not tested because
    // those other findings could affect it.
    IDS findings;
    for (unsigned id : r.ids) {
      if (id == combination || id == ratio) findings.push_back(id);
    }
    EXPECT_EQ(findings, c.ids);
    if (c.text != nullptr) {
      // Searches all messages and not just the first, since a finding from an unrelated rule may
      // come before the mixed-width one.
      bool seen = false;
      for (const std::string& t : r.texts) seen = seen || t == c.text;
      EXPECT_TRUE(seen);
    }
  }
}

TEST_F(M20kLegalityTest, YuldrinTable) {
  const std::vector<CASE> cases = {
      {"legal simple dual port", nullptr, {}, true},
      {"single port is a Yuldrin mode",
       [](M20K_SPEC& s) {
         s.a = s.b = CDB_RAM_FLAG_SET{CDB_RAM_SINGLE_PORT};
         // Port B is unused, so its address width goes to 0 together with its pins; a width of
         // eleven with no bits connected would be a count mismatch. Port A now reads as well as
         // writes and gets its data-out bits on the next line.
         s.b_dout = 0, s.b_addr = 0, s.aw_b = 0;
         s.a_dout = 10;
       },
       {}, true},
      {"port-B data out used in quad port",
       [](M20K_SPEC& s) {
         // Port B's data output stays connected from the default spec, and that is what this row
         // is about: Yuldrin rejects it in quad port, while the Halvrin table accepts a block set
         // up the same way.
         s.a = s.b = CDB_RAM_FLAG_SET{CDB_RAM_QUAD_PORT};
         s.b_din = 10;
       },
       {k_cannot}, false},
      {"ena2 used and missing", [](M20K_SPEC& s) { s.a.set(CDB_RAM_INPUT_ENA2); }, {k_unconnected}, false,
       "WYSIWYG primitive \"ram\" has port ena2 that is unconnected"},
      {"ena3 used without clk1",
       [](M20K_SPEC& s) {
         s.a.set(CDB_RAM_INPUT_ENA3);
         // Connects the enable but leaves clk1 open, so the finding is about the clock that ena3
         // needs and not about the enable.
         s.ena[3] = true;
       },
       {CUT_MSG_ID_ECUT_CUT_RAM_ENA_NO_CLK}, false},
      {"asynchronous clear used, neither connected", [](M20K_SPEC& s) { s.b.set(CDB_RAM_DATA_OUT_ACLR1); },
       {k_unconnected}, false, "WYSIWYG primitive \"ram\" has port aclear0 or aclear1 that is unconnected"},
      {"asynchronous clear used, aclear1 connected",
       [](M20K_SPEC& s) {
         s.b.set(CDB_RAM_DATA_OUT_ACLR0);
         // The flag names clear 0 but the connected port is aclear1, and the block is still legal.
         // The rule asks for either of the two clears, as the text of the row above says, and does
         // not match the number in the flag.
         s.clear1 = true;
       },
       {}, true},
      {"synchronous clear used, neither connected", [](M20K_SPEC& s) { s.b.set(CDB_RAM_DATA_OUT_SCLR1); },
       {k_unconnected}, false, "WYSIWYG primitive \"ram\" has port sclear0 or sclear1 that is unconnected"},
      {"synchronous clear used, sclear1 connected",
       [](M20K_SPEC& s) {
         s.b.set(CDB_RAM_DATA_OUT_SCLR0);
         // As with the asynchronous clears, the flag has one number and the connected port the
         // other, and either port satisfies the rule. The spec field sclear2 connects the port
         // that the row's name calls sclear1.
         s.sclear2 = true;
       },
       {}, true},
      {"no clk1 rule in Yuldrin", [](M20K_SPEC& s) { s.b.set(CDB_RAM_INPUT_CLOCK1); }, {}, true},
  };
  run_table(this, cases, CDB_ATOM_EC_88_ENUM, DEV_FAMILY_YULDRIN,
            [this](const M20K_SPEC& s, DEV_FAMILY_ENUM f) { return check(s, f); });
  // The clear is chosen by a setting and not by a flag, so it is written on the finished atom.
  // With no clear connected it leads to the same finding as the flag rows above.
  const RESULT r = check(M20K_SPEC{.type = CDB_ATOM_EC_88_ENUM}, DEV_FAMILY_YULDRIN, [](CDB_ATOM_NODE* ram, M20K_BUILDER&) {
    CUT_RAM_UTIL::set_port_b_address_clear(ram, CDB_PORT_B_ADDRESS_CLEAR_CLEAR1);
  });
  EXPECT_EQ(r.ids, IDS{k_unconnected});
}

// ---------------------------------------------------------------------------------------------------
// Mended faults

TEST_F(M20kLegalityTest, YuldrinKeepsTheLegalFlagOfTheBuiltInPath) {
  platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_YULDRIN);
  NETLIST_BUILDER b("top");
  M20K_BUILDER m(b);
  M20K_SPEC spec;
  spec.type = CDB_ATOM_EC_88_ENUM;
  CDB_ATOM_NODE* ram = m.build(spec);
  CUT_ATOM_LEGALITY checker(DEV_FAMILY_YULDRIN);
  // The test goes below check_atom so that it can choose the value of m_legal before the
  // type-specific check runs and see what that check leaves behind.
  CUT_ATOM_LEGALITY_IMPL* impl = checker.get_impl();
  for (bool before : {true, false}) {
    SCOPED_TRACE(before);
    // The block is legal, so the check must leave the flag as it found it. Starting from false is
    // the telling half: a check that assigned its own result, instead of only clearing the flag on
    // an error, would turn an earlier failure back into true.
    impl->m_legal = before;
    impl->check_atom_by_type(ram);
    EXPECT_EQ(impl->m_legal, before);
  }
  EXPECT_TRUE(posted_ids().empty());
}

TEST_F(M20kLegalityTest, UnknownOperationModeIsAFinding) {
  struct MODE_CASE {
    const char* name;
    CDB_ATOM_TYPE type;
    DEV_FAMILY_ENUM family;
    CDB_RAM_FLAG_SET flags;
    const char* text;
  };
  // A flag that is not an operation mode does not count as one: the Dravon row sets only the
  // address-register flag and the message still says none. Each row expects a single id, so a
  // block with no usable mode gets no further findings from the rules that depend on the mode.
  const MODE_CASE cases[] = {
      {"single port before Yuldrin", CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, DEV_FAMILY_PELGAR, {CDB_RAM_SINGLE_PORT},
       "RAM Primitive \"ram\" parameter operation_mode value CDB_RAM_SINGLE_PORT is no longer supported for the target device."},
      {"no mode at all", CDB_ATOM_HALVRIN_M20K_ENUM, DEV_FAMILY_HALVRIN, {},
       "RAM Primitive \"ram\" parameter operation_mode value none is no longer supported for the target device."},
      {"no mode in Dravon", CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, DEV_FAMILY_DRAVON, {CDB_RAM_REG_ADDRESS},
       "RAM Primitive \"ram\" parameter operation_mode value none is no longer supported for the target device."},
  };
  for (const MODE_CASE& c : cases) {
    SCOPED_TRACE(c.name);
    M20K_SPEC spec;
    spec.type = c.type;
    // Replaces the default flags of both ports, which would otherwise supply simple dual port and
    // hide the case.
    spec.a = spec.b = c.flags;
    const RESULT r = check(spec, c.family);
    EXPECT_EQ(r.ids, IDS{k_unsupported});
    EXPECT_FALSE(r.legal);
    ASSERT_FALSE(r.texts.empty());
    EXPECT_EQ(r.texts.front(), c.text);
  }
}

// The EC block has no RAM schema; one that holds no flags at all has no operation mode: a finding
// of the check, never an internal error.
TEST_F(M20kLegalityTest, EcBlockWithoutFlagsHasNoMode) {
  M20K_SPEC spec;
  spec.type = CDB_ATOM_EC_64_ENUM;
  const RESULT r = check(spec, DEV_FAMILY_HALVRIN, [](CDB_ATOM_NODE* ram, M20K_BUILDER&) {
    // Removing the records is different from storing empty flag sets, which is what the no-mode
    // rows of the test above do. Here a lookup finds nothing at all, and the check must still end
    // in a finding.
    for (CGA_FLAG_DATA_ENUM id : {CGA_FLAG_RAM_FLAGS, CGA_FLAG_RAM_PORT_A_FLAGS, CGA_FLAG_RAM_PORT_B_FLAGS})
      ram->get_attrs()->erase(platform::CGA_KIND_FLAG, id);
    // Confirms that the flags are really gone, as the test would prove little otherwise. A failed
    // ASSERT returns from this lambda only, and the check itself still runs.
    ASSERT_FALSE(cga_current_interface()->has_flag_data(ram, CGA_FLAG_RAM_PORT_A_FLAGS));
  });
  EXPECT_FALSE(r.legal);
  EXPECT_EQ(r.ids, IDS{k_unsupported});
  ASSERT_FALSE(r.texts.empty());
  EXPECT_EQ(r.texts.front(),
            "RAM Primitive \"ram\" parameter operation_mode value none is no longer supported for the target device.");
}

TEST_F(M20kLegalityTest, PelgarQuadPortDeviceCheck) {
  M20K_SPEC spec;
  spec.a = spec.b = CDB_RAM_FLAG_SET{CDB_RAM_QUAD_PORT};
  spec.b_din = 10;
  // Sets both second-address widths to 0, as the spec connects no such bits. A width above 0 would
  // add a count mismatch to the device findings tested here.
  auto quad = [](CDB_ATOM_NODE* ram, M20K_BUILDER&) {
    CUT_RAM_UTIL::set_address2_width(ram, CDB_RAM_PORT_A, 0);
    CUT_RAM_UTIL::set_address2_width(ram, CDB_RAM_PORT_B, 0);
  };
  {
    SCOPED_TRACE("no current device: a finding, not a null dereference");
    // Built without a part, so there is no current device until the block closes. Whether quad
    // port is supported depends on the device, and with none to ask the answer must be the same
    // error as for a part that lacks it.
    platform::SCOPED_CURRENT_DEVICE none;
    const RESULT r = check(spec, DEV_FAMILY_PELGAR, quad);
    EXPECT_EQ(r.ids, IDS{k_unsupported});
    EXPECT_FALSE(r.legal);
  }
  {
    SCOPED_TRACE("a part without quad-port support");
    platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_part_by_name("PG10-P128-C1"));
    RESULT r = check(spec, DEV_FAMILY_PELGAR, quad);
    EXPECT_EQ(r.ids, IDS{k_unsupported});
    // This switch turns the device error into a warning, so the block becomes legal. It stays on
    // for the width case below, which therefore expects the warning ahead of its own two errors.
    platform::cfg_set_override("skip_pg_sqp_power_temp_check", "on");
    r = check(spec, DEV_FAMILY_PELGAR, quad);
    EXPECT_EQ(r.ids, IDS{CUT_MSG_ID_WCUT_CUT_WARNING_RAM_UNSUPPORTED_PARAM_VALUE_FOR_SELECTED_DEVICE});
    EXPECT_TRUE(r.legal);

    SCOPED_TRACE("quad-port widths: 10 passes, 11 fails for each port");
    M20K_SPEC wide = spec;
    // All counts move to 11 along with the widths, so count mismatches stay out and the limit is
    // reported once for each port, after the device warning.
    wide.dw_a = wide.dw_b = 11, wide.a_din = wide.b_din = 11, wide.b_dout = 11;
    r = check(wide, DEV_FAMILY_PELGAR, quad);
    EXPECT_EQ(r.ids, (IDS{CUT_MSG_ID_WCUT_CUT_WARNING_RAM_UNSUPPORTED_PARAM_VALUE_FOR_SELECTED_DEVICE,
                          CUT_MSG_ID_ECUT_CUT_RAM_QUAD_PORT_INVALID_WIDTH, CUT_MSG_ID_ECUT_CUT_RAM_QUAD_PORT_INVALID_WIDTH}));
  }
}

// ---------------------------------------------------------------------------------------------------
// The mixed-port feed-through repair

TEST_F(M20kLegalityTest, MixedPortFeedThroughIsRepairedOnce) {
  // Covers a block that reads on another clock than it writes while asking for old data across the
  // ports. The first check changes the setting to don't-care and posts a warning; a second check
  // of the same atom finds nothing left to change.
  struct REPAIR_CASE {
    CDB_ATOM_TYPE type;
    DEV_FAMILY_ENUM family;
    bool same_clock;
    CDB_RAM_FEED_THROUGH_MODE_ENUM after;
    IDS first;
    IDS second;  // errors are posted again, the warning is not
  };
  const unsigned warning = CUT_MSG_ID_WCUT_CUT_RAM_MIXED_PORT_RDW_OLD_ILLEGAL;
  const REPAIR_CASE cases[] = {
      {CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, DEV_FAMILY_PELGAR, false, CDB_RAM_FEED_THROUGH_DONT_CARE, {warning}, {}},
      {CDB_ATOM_EC_88_ENUM, DEV_FAMILY_YULDRIN, false, CDB_RAM_FEED_THROUGH_DONT_CARE, {warning}, {}},
      // A Dravon block has one flag set for both ports, so its port-A address register is on clk1 too.
      {CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, DEV_FAMILY_DRAVON, false, CDB_RAM_FEED_THROUGH_DONT_CARE,
       {CUT_MSG_ID_ECUT_CUT_RAM_PORT_A_INPUTS_CANT_USE_CLK1, warning}, {CUT_MSG_ID_ECUT_CUT_RAM_PORT_A_INPUTS_CANT_USE_CLK1}},
  };
  for (const REPAIR_CASE& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    m_capture.clear();
    platform::CGA_SCOPED_FAMILY cga(c.family);
    NETLIST_BUILDER b("top");
    M20K_BUILDER m(b);
    M20K_SPEC spec;
    spec.type = c.type;
    // Moves port B's inputs and its registered address to clk1 while port A stays on clk0, which
    // gives the two clock domains that the repair looks for. The Dravon type shares its flags
    // between the ports, so there port A moves as well and draws an extra error.
    spec.b.set(CDB_RAM_INPUT_CLOCK1);
    spec.b.set(CDB_RAM_ADDRESS_CLOCK1);
    spec.b.set(CDB_RAM_REG_ADDRESS);
    spec.clk1 = true;
    // False in every row, so clk1 does not share clk0's driver and the two count as separate
    // clocks.
    spec.clk1_same_as_clk0 = c.same_clock;
    CDB_ATOM_NODE* ram = m.build(spec);
    CUT_RAM_UTIL::set_mixed_port_feed_through_mode(ram, CDB_RAM_FEED_THROUGH_OLD_DATA);
    // Confirms the starting value, so that the don't-care seen later can only come from the check.
    EXPECT_EQ(CUT_RAM_UTIL::get_mixed_port_feed_through_mode(ram), CDB_RAM_FEED_THROUGH_OLD_DATA);
    CUT_ATOM_LEGALITY checker(c.family);
    // The warning leaves the block legal, and second lists just the errors, which both passes
    // post. Testing whether second is empty therefore gives the right verdict for the first pass
    // as well as the second.
    EXPECT_EQ(checker.check_atom(ram, KVTGEN_FLOW_TYPE_MAPPER), c.second.empty());
    EXPECT_EQ(posted_ids(), c.first);
    EXPECT_EQ(CUT_RAM_UTIL::get_mixed_port_feed_through_mode(ram), c.after);
    m_capture.clear();
    // A new checker is needed here. The old one might stay silent only because it had already
    // warned about this atom, as the stuck-clock test shows; silence from a new one shows that the
    // setting itself no longer calls for a warning.
    CUT_ATOM_LEGALITY second(c.family);
    EXPECT_EQ(second.check_atom(ram, KVTGEN_FLOW_TYPE_MAPPER), c.second.empty());
    EXPECT_EQ(posted_ids(), c.second);
  }
}

TEST_F(M20kLegalityTest, MixedPortFeedThroughKeptWithOneClockDomain) {
  platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_PELGAR);
  NETLIST_BUILDER b("top");
  M20K_BUILDER m(b);
  M20K_SPEC spec;  // clk1 unused: reads and writes share clk0
  CDB_ATOM_NODE* ram = m.build(spec);
  // The same setting as in the repair test, but with a single clock. It must survive the check
  // with no message, so the repair depends on the clocks and not on the old-data setting alone.
  CUT_RAM_UTIL::set_mixed_port_feed_through_mode(ram, CDB_RAM_FEED_THROUGH_OLD_DATA);
  CUT_ATOM_LEGALITY checker(DEV_FAMILY_PELGAR);
  EXPECT_TRUE(checker.check_atom(ram, KVTGEN_FLOW_TYPE_MAPPER));
  EXPECT_TRUE(posted_ids().empty());
  EXPECT_EQ(CUT_RAM_UTIL::get_mixed_port_feed_through_mode(ram), CDB_RAM_FEED_THROUGH_OLD_DATA);
}

// ---------------------------------------------------------------------------------------------------
// The ASIC-prototype restrictions (Pelgar)

TEST_F(M20kLegalityTest, AsicPrototypeRulesTable) {
  struct ASIC_CASE {
    const char* name;
    std::function<void(M20K_SPEC&)> spec;
    // The ids expected with the downgrade in force and, in the next field, with it switched off.
    // Both lists name the same rules in the same order, first as warnings and then as errors.
    IDS downgraded;  // downgrade switch at its default
    IDS errors;      // downgrade switch off
  };
  const std::vector<ASIC_CASE> cases = {
      {"a 2048 by 10 block passes", nullptr, {}, {}},
      {"registered port-B output",
       [](M20K_SPEC& s) { s.b.set(CDB_RAM_REG_DATA_OUT); },
       {CUT_MSG_ID_WCUT_WARNING_RAM_EMULATION_DATAOUT_NOT_REGISTERED},
       {CUT_MSG_ID_ECUT_RAM_EMULATION_DATAOUT_NOT_REGISTERED}},
      // Both ports fail each rule; each id is posted once per block.
      {"512 by 32 is not a readback shape",
       [](M20K_SPEC& s) {
         // Only the logical shape changes; the data widths stay at ten. So the row breaks two
         // rules: 512 by 32 is not an accepted shape, and a logical width of 32 differs from the
         // data width of 10.
         s.logical_depth = 512, s.logical_width = 32;
       },
       {CUT_MSG_ID_WCUT_WARNING_RAM_EMULATION_DATA_WIDTH_MODE_NOT_SUPPORTED,
        CUT_MSG_ID_WCUT_WARNING_RAM_EMULATION_LOGICAL_WIDTH_NOT_SAME_WITH_DATA_WIDTH},
       {CUT_MSG_ID_ECUT_RAM_EMULATION_DATA_WIDTH_MODE_NOT_SUPPORTED,
        CUT_MSG_ID_ECUT_RAM_EMULATION_LOGICAL_WIDTH_NOT_SAME_WITH_DATA_WIDTH}},
      {"512 by 40 passes",
       [](M20K_SPEC& s) {
         s.logical_depth = 512, s.logical_width = 40;
         // The data widths follow the logical width, so the rule comparing them is met. The
         // address count stays at eleven in this row, so the shape is judged by the logical depth
         // and not by the address pins. The three accepted shapes hold the same number of bits:
         // 512 x 40 = 1024 x 20 = 2048 x 10 = 20480.
         s.dw_a = s.dw_b = 40, s.a_din = 40, s.b_dout = 40;
       },
       {}, {}},
      {"1024 by 20 passes",
       [](M20K_SPEC& s) {
         s.logical_depth = 1024, s.logical_width = 20;
         s.dw_a = s.dw_b = 20, s.a_din = 20, s.b_dout = 20;
       },
       {}, {}},
      // A depth of one shape with the width of another is none of the three.
      {"1024 by 40 is not a readback shape",
       [](M20K_SPEC& s) {
         s.logical_depth = 1024, s.logical_width = 40;
         s.dw_a = s.dw_b = 40, s.a_din = 40, s.b_dout = 40;
       },
       {CUT_MSG_ID_WCUT_WARNING_RAM_EMULATION_DATA_WIDTH_MODE_NOT_SUPPORTED},
       {CUT_MSG_ID_ECUT_RAM_EMULATION_DATA_WIDTH_MODE_NOT_SUPPORTED}},
      {"2048 by 20 is not a readback shape",
       [](M20K_SPEC& s) {
         s.logical_depth = 2048, s.logical_width = 20;
         s.dw_a = s.dw_b = 20, s.a_din = 20, s.b_dout = 20;
       },
       {CUT_MSG_ID_WCUT_WARNING_RAM_EMULATION_DATA_WIDTH_MODE_NOT_SUPPORTED},
       {CUT_MSG_ID_ECUT_RAM_EMULATION_DATA_WIDTH_MODE_NOT_SUPPORTED}},
  };
  for (const ASIC_CASE& c : cases) {
    for (bool downgrade : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (downgrade ? " (downgraded)" : " (errors)"));
      // Each pass starts from the default switches. Without this, the downgrade turned off for one
      // row's error pass would still be off in the next row's downgraded pass.
      platform::cfg_clear_overrides();
      platform::cfg_set_override("legality_check_for_asic_prototype", "on");
      if (!downgrade) platform::cfg_set_override("downgrade_emulation_legality_to_warning", "off");
      M20K_SPEC spec;
      if (c.spec) c.spec(spec);
      const RESULT r = check(spec, DEV_FAMILY_PELGAR);
      EXPECT_EQ(r.ids, downgrade ? c.downgraded : c.errors);
      // Errors make the block illegal; downgraded warnings leave it legal.
      EXPECT_EQ(r.legal, downgrade || c.errors.empty());
    }
  }
  // Removes the switches left by the last pass. The block below, which the table shows to break a
  // rule, must then pass without a message, and turning on the main switch alone must give the
  // downgraded wording.
  platform::cfg_clear_overrides();
  M20K_SPEC registered;
  registered.b.set(CDB_RAM_REG_DATA_OUT);
  EXPECT_TRUE(check(registered, DEV_FAMILY_PELGAR).ids.empty()) << "the rules are off by default";
  platform::cfg_set_override("legality_check_for_asic_prototype", "on");
  const RESULT r = check(registered, DEV_FAMILY_PELGAR);
  ASSERT_EQ(r.texts.size(), 1u);
  EXPECT_EQ(r.texts.front(),
            "This Error has been downgraded to Warning: Block \"ram\" is configured to use registered port_b_dataout "
            "which does not support Readback/Writeback for ASIC Emulation flow. ");
}

// The width-mode finding names the shape as logical width x depth, as the netlist file gives them
// (both ports fail here; the id is posted once, for port A): a width above the largest int prints as
// it is.
TEST_F(M20kLegalityTest, AsicPrototypeWidthModeNamesTheShape) {
  platform::cfg_set_override("legality_check_for_asic_prototype", "on");
  platform::cfg_set_override("downgrade_emulation_legality_to_warning", "off");
  // The second value is 2^32 - 1, the largest 32-bit unsigned number; formatted as a signed int it
  // would typically come out as -1 in the message.
  for (const unsigned width : {32u, 4294967295u}) {
    SCOPED_TRACE(width);
    M20K_SPEC spec;
    spec.logical_depth = 512, spec.logical_width = width;
    const RESULT r = check(spec, DEV_FAMILY_PELGAR);
    const std::string want = "Port A configuration: " + std::to_string(width) +
                             "x512 is not supported in RAM blocks \"ram\" when ASIC_PROTOTYPING .ksf assignment is "
                             "set to ON. ";
    // Looks through all messages because the logical width also differs from the ten data bits, so
    // this block breaks more than one rule.
    EXPECT_NE(std::find(r.texts.begin(), r.texts.end(), want), r.texts.end()) << want;
  }
  platform::cfg_clear_overrides();
}

TEST_F(M20kLegalityTest, AsicPrototypeDowngradedFindingsObeyTheMessageLimit) {
  platform::cfg_set_override("legality_check_for_asic_prototype", "on");
  platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_PELGAR);
  NETLIST_BUILDER b("top");
  M20K_BUILDER m(b);
  M20K_SPEC spec;
  spec.b.set(CDB_RAM_REG_DATA_OUT);
  std::vector<CDB_ATOM_NODE*> rams;
  // Three separate blocks with different names and the same single violation, so each could post
  // one message. That is one more than the limit given to the checker below.
  for (int i = 0; i < 3; ++i) rams.push_back(m.build(spec, "ram" + std::to_string(i)));
  for (bool downgrade : {true, false}) {
    SCOPED_TRACE(downgrade);
    platform::cfg_set_override("downgrade_emulation_legality_to_warning", downgrade ? "on" : "off");
    m_capture.clear();
    // The second argument is the message limit. Of three identical violations, two are posted when
    // downgraded to warnings, while all three are posted as errors. The new checker and the
    // cleared capture make each pass count from zero.
    CUT_ATOM_LEGALITY checker(DEV_FAMILY_PELGAR, 2);
    for (CDB_ATOM_NODE* ram : rams) checker.check_atom(ram, KVTGEN_FLOW_TYPE_MAPPER);
    EXPECT_EQ(posted_ids().size(), downgrade ? 2u : 3u);
  }
}

// ---------------------------------------------------------------------------------------------------
// Halvrin network-on-chip rules

TEST_F(M20kLegalityTest, HalvrinNetworkOnChipTable) {
  const unsigned invalid = CUT_MSG_ID_ECUT_CUT_RAM_INVALID_PARAM_VALUE;
  struct NOC_CASE {
    const char* name;
    bool unocclk;
    std::function<void(CDB_ATOM_NODE*)> settings;
    IDS ids;
  };
  auto enable = [](CDB_ATOM_NODE* r) { CUT_RAM_UTIL::set_enable_unoc(r, CDB_ENABLE_UNOC_TRUE); };
  // Does nothing, so the atom keeps every setting absent. The first row uses it to show that
  // absent settings count as valid defaults when the feature is disabled.
  auto disabled_defaults = [](CDB_ATOM_NODE*) {};
  const std::vector<NOC_CASE> cases = {
      {"disabled with every setting absent", false, disabled_defaults, {}},
      {"disabled without contiguous placement", false,
       [](CDB_ATOM_NODE* r) {
         CUT_RAM_UTIL::set_enable_unoc_place_contiguous(r, CDB_ENABLE_UNOC_PLACE_CONTIGUOUS_FALSE);
       },
       {invalid}},
      {"disabled with group 3 and index 1", false,
       [&](CDB_ATOM_NODE* r) {
         disabled_defaults(r);
         // While the feature is disabled, each of these settings has to keep its default value.
         // Both are changed here and each is reported by itself, hence the same id twice.
         CUT_RAM_UTIL::set_unoc_group_id(r, 3);
         CUT_RAM_UTIL::set_unoc_index_within_group(r, 1);
       },
       {invalid, invalid}},
      {"disabled with beats 01", false,
       [&](CDB_ATOM_NODE* r) {
         disabled_defaults(r);
         // The pair holds the low bit first: true, false is the value the row's name writes as 01,
         // and false, true is the 10 of the last row. With the feature disabled 01 is rejected;
         // with it enabled 00 is rejected and 10 accepted.
         CUT_RAM_UTIL::set_unoc_beats_value(r, {true, false});
       },
       {invalid}},
      {"enabled with the clock undriven", false, enable, {CUT_MSG_ID_ECUT_CUT_RAM_PORT_NOT_CONNECTED}},
      {"enabled, clock driven by no initiator", true, enable, {CUT_MSG_ID_ECUT_CUT_RAM_ILLEGAL_ATOM_CONNECTION}},
      {"enabled with beats 00", true,
       [&](CDB_ATOM_NODE* r) {
         enable(r);
         CUT_RAM_UTIL::set_unoc_beats_value(r, {false, false});
       },
       {CUT_MSG_ID_ECUT_CUT_RAM_ILLEGAL_ATOM_CONNECTION, invalid}},
      {"enabled with beats 10", true,
       [&](CDB_ATOM_NODE* r) {
         enable(r);
         CUT_RAM_UTIL::set_unoc_beats_value(r, {false, true});
       },
       {CUT_MSG_ID_ECUT_CUT_RAM_ILLEGAL_ATOM_CONNECTION}},
  };
  // Stays in force for the whole table, as the enabled rows need a current device. Without one an
  // enabled block gets an unsupported-device finding, which the next test covers.
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_part_by_name("HV10-P128-C1"));
  for (const NOC_CASE& c : cases) {
    SCOPED_TRACE(c.name);
    M20K_SPEC spec;
    spec.type = CDB_ATOM_HALVRIN_M20K_ENUM;
    spec.unocclk = c.unocclk;
    const RESULT r = check(spec, DEV_FAMILY_HALVRIN, [&](CDB_ATOM_NODE* ram, M20K_BUILDER&) { c.settings(ram); });
    EXPECT_EQ(r.ids, c.ids);
    EXPECT_EQ(r.legal, c.ids.empty());
  }
  // Drops only the clock rule. The block below enables the feature without setting up its clock,
  // which the table reports as a port that is not connected, and must now pass.
  platform::cfg_set_override("cut_skip_unocclk_legality_check", "on");
  M20K_SPEC spec;
  spec.type = CDB_ATOM_HALVRIN_M20K_ENUM;
  EXPECT_TRUE(check(spec, DEV_FAMILY_HALVRIN, [&](CDB_ATOM_NODE* ram, M20K_BUILDER&) { enable(ram); }).ids.empty());
  // The wider switch drops the settings rules too: a group id other than the default on a block
  // with the feature disabled is an error in the table above and is ignored here.
  platform::cfg_set_override("cut_skip_unoc_legality_checks", "on");
  EXPECT_TRUE(check(spec, DEV_FAMILY_HALVRIN, [&](CDB_ATOM_NODE* ram, M20K_BUILDER&) {
                CUT_RAM_UTIL::set_unoc_group_id(ram, 5);
              }).ids.empty());
}

TEST_F(M20kLegalityTest, HalvrinNetworkOnChipSpeedGradeAndMissingDevice) {
  M20K_SPEC spec;
  spec.type = CDB_ATOM_HALVRIN_M20K_ENUM;
  spec.unocclk = true;
  // The clock in this spec is driven by no initiator, which the table above reports as an illegal
  // connection. Skipping that rule leaves only the device and speed-grade results to compare.
  platform::cfg_set_override("cut_skip_unocclk_legality_check", "on");
  auto enabled = [&](CDB_ATOM_NODE* ram, M20K_BUILDER&) { CUT_RAM_UTIL::set_enable_unoc(ram, CDB_ENABLE_UNOC_TRUE); };
  {
    SCOPED_TRACE("speed grade 2: auto becomes high speed with a warning");
    platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_part_by_name("HV80-P400-I2"));
    // Starts at auto so that the comparison below can succeed only if the inspect function ran and
    // read a changed option from the atom. The value has to be copied out there, while the atom is
    // still reachable.
    CDB_OPTIMIZATION_OPTION_ENUM after = CDB_OPTIMIZATION_OPTION_AUTO;
    const RESULT r = check(spec, DEV_FAMILY_HALVRIN, enabled,
                           [&](CDB_ATOM_NODE* ram) { after = CUT_RAM_UTIL::get_optimization_option(ram); });
    EXPECT_EQ(after, CDB_OPTIMIZATION_OPTION_HIGH_SPEED);
    EXPECT_EQ(r.ids, IDS{CUT_MSG_ID_WCUT_CUT_WARNING_RAM_UNSUPPORTED_PARAM_VALUE_FOR_SELECTED_DEVICE_SPEED_GRADE});
    EXPECT_TRUE(r.legal);
    ASSERT_FALSE(r.texts.empty());
    EXPECT_EQ(r.texts.front(),
              "In the \"ram\" RAM Primitive, the optimization_option parameter with the low_power or auto value is no "
              "longer supported for the target device with the 2 speed grade. Hence, the parameter value has changed "
              "to high_speed.");
  }
  {
    SCOPED_TRACE("no current device: a finding, not a crash");
    platform::SCOPED_CURRENT_DEVICE none;
    const RESULT r = check(spec, DEV_FAMILY_HALVRIN, enabled);
    EXPECT_EQ(r.ids, IDS{k_unsupported});
    EXPECT_FALSE(r.legal);
  }
}

TEST_F(M20kLegalityTest, CleanClockWarningOnlyInTheSynthesisProgram) {
  // States what the test relies on: this program does not count as the synthesis program. The
  // switch is then turned on, so the empty result shows that the switch alone does not bring out
  // the warning.
  EXPECT_FALSE(cut_running_program_is_synthesis());
  platform::cfg_set_override("check_m20k_clock_source_is_clean", "on");
  M20K_SPEC spec;
  spec.type = CDB_ATOM_HALVRIN_M20K_ENUM;
  EXPECT_TRUE(check(spec, DEV_FAMILY_HALVRIN).ids.empty());
}

// ---------------------------------------------------------------------------------------------------
// Dravon

TEST_F(M20kLegalityTest, DravonTable) {
  // Tied bits count towards the width here as well: 6 driven and 4 at GND make the 10 required,
  // while 6 and 3 make 9 and mismatch. The ECC row leaves the status output unconnected and gets
  // no message, although the Pelgar table expects a warning for that.
  const std::vector<CASE> cases = {
      {"legal simple dual port", nullptr, {}, true},
      {"clk0 missing", [](M20K_SPEC& s) { s.clk0 = false; }, {CUT_MSG_ID_ECUT_CUT_VRN_RAM_NO_CLK0}, false},
      // A Dravon block keeps one flag set for both ports: the flags below are given to both.
      {"port-A data-in register on clk1, clk1 missing",
       [](M20K_SPEC& s) {
         for (CDB_RAM_FLAG_SET* f : {&s.a, &s.b}) f->set_all({CDB_RAM_REG_DATA_IN, CDB_RAM_DATA_IN_CLOCK1});
       },
       {CUT_MSG_ID_ECUT_CUT_RAM_PORT_A_INPUTS_CANT_USE_CLK1, k_unconnected}, false},
      {"registers on two clocks",
       [](M20K_SPEC& s) {
         for (CDB_RAM_FLAG_SET* f : {&s.a, &s.b}) {
           // The address register has no clk1 flag and so uses clk0, while the data-in register
           // uses clk1: that breaks the rule of one clock for all input registers. Connecting clk1
           // below removes the unconnected-port finding of the row above.
           f->set_all({CDB_RAM_REG_ADDRESS, CDB_RAM_REG_DATA_IN, CDB_RAM_DATA_IN_CLOCK1});
         }
         s.clk1 = true;
       },
       {CUT_MSG_ID_ECUT_CUT_RAM_PORT_A_INPUTS_CANT_USE_CLK1, CUT_MSG_ID_ECUT_CUT_RAM_USE_SAME_CLOCK_FOR_ALL_INPUT_REGS},
       false},
      {"output clear on clr1 needs clr0 too for port A, and clr1",
       [](M20K_SPEC& s) {
         // With one flag set for both ports, a clear on clr1 asks for clr0 on behalf of port A and
         // for clr1 as well. Neither is connected, so there are two findings, with clr0 first. The
         // next row connects clr0 and only the clr1 finding is left.
         for (CDB_RAM_FLAG_SET* f : {&s.a, &s.b}) f->set_all({CDB_RAM_CLEAR_DATA_OUT, CDB_RAM_CLEAR_DATA_OUT_CLR1});
       },
       {k_unconnected, k_unconnected}, false, "WYSIWYG primitive \"ram\" has port clr0 that is unconnected"},
      {"output clear on clr1 with clr0 connected",
       [](M20K_SPEC& s) {
         for (CDB_RAM_FLAG_SET* f : {&s.a, &s.b}) f->set_all({CDB_RAM_CLEAR_DATA_OUT, CDB_RAM_CLEAR_DATA_OUT_CLR1});
         s.clear0 = true;
       },
       {k_unconnected}, false, "WYSIWYG primitive \"ram\" has port clr1 that is unconnected"},
      {"address clear on clr0 and missing",
       [](M20K_SPEC& s) {
         for (CDB_RAM_FLAG_SET* f : {&s.a, &s.b}) f->set(CDB_RAM_CLEAR_ADDRESS);
       },
       {k_unconnected}, false, "WYSIWYG primitive \"ram\" has port clr0 that is unconnected"},
      {"true dual port, new data with non-byte-enabled read, port-A data in",
       [](M20K_SPEC& s) {
         s.a = s.b = CDB_RAM_FLAG_SET{CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_NEW_DATA_WITH_NBE_READ};
         // Gives port B the data-in bits its width asks for, so that the read-during-write
         // combination is the only finding.
         s.b_din = 10;
       },
       {CUT_MSG_ID_ECUT_CUT_VL_RAM_UNSUPPORTED_RBW_MODE}, false},
      {"true dual port with old data",
       [](M20K_SPEC& s) {
         s.a = s.b = CDB_RAM_FLAG_SET{CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_OLD_DATA};
         s.b_din = 10;
       },
       {CUT_MSG_ID_ECUT_CUT_VL_RAM_UNSUPPORTED_RBW_MODE}, false,
       "RAM atom \"ram\" in operation mode \"bidir_dual_port\" uses unsupported parameter value combination for "
       "\"port_a_read_during_write_mode\" and \"port_b_read_during_write_mode\""},
      {"ECC in the 512 by 16 shape",
       [](M20K_SPEC& s) {
         for (CDB_RAM_FLAG_SET* f : {&s.a, &s.b}) f->set(CDB_RAM_ECC);
         s.dw_a = s.dw_b = 16, s.a_din = 16, s.b_dout = 16;
         s.aw = 9, s.a_addr = 9, s.b_addr = 9;
       },
       {}, true},
      // A bit tied to VCC or GND is a connected bit of its port.
      {"byte enables tied to VCC", [](M20K_SPEC& s) { s.be_width_a = s.be_width_b = 2, s.a_be_vcc = s.b_be_vcc = 2; },
       {}, true},
      {"data bits tied to GND", [](M20K_SPEC& s) { s.a_din = 6, s.a_din_gnd = 4; }, {}, true},
      {"data bits tied to GND short of the width", [](M20K_SPEC& s) { s.a_din = 6, s.a_din_gnd = 3; }, {k_mismatch},
       false},
  };
  run_table(this, cases, CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, DEV_FAMILY_DRAVON,
            [this](const M20K_SPEC& s, DEV_FAMILY_ENUM f) { return check(s, f); });
}

// The limits and the forms of the Dravon rules: the ECC shape on each side of its address and
// width limits (and of the wider limit its switch allows), the byte mask beside ECC,
// clocks tied to a constant, the port-B controls of a single-port block, the exemption bit, and
// both read-before-write flags in single-port mode with the switches that allow them.
TEST_F(M20kLegalityTest, DravonLimitsFormsAndSwitches) {
  // A row may turn on one switch, shape the spec and edit the built atom; each of these may be
  // null. The edit has the same signature as the one check() takes and is handed straight to it.
  struct DRAVON_CASE {
    const char* name;
    const char* switch_on;  // a switch turned on for the row, or null
    std::function<void(M20K_SPEC&)> spec;
    std::function<void(CDB_ATOM_NODE*, M20K_BUILDER&)> edit;
    IDS ids;
    bool legal;
    const char* text = nullptr;
  };
  // One flag set serves both ports of a Dravon block: every row gives its flags to both.
  auto flags = [](M20K_SPEC& s, std::initializer_list<CDB_RAM_FLAG_ENUM> add) {
    for (CDB_RAM_FLAG_SET* f : {&s.a, &s.b}) f->set_all(add);
  };
  auto ecc = [flags](unsigned width, unsigned address_bits) {
    return [flags, width, address_bits](M20K_SPEC& s) {
      flags(s, {CDB_RAM_ECC});
      s.dw_a = s.dw_b = width, s.a_din = width, s.b_dout = width;
      s.aw = address_bits, s.a_addr = s.b_addr = address_bits;
    };
  };
  // ECC 512 by 32 with a one-bit byte enable, driven or tied to VCC.
  auto ecc_byte_enable = [ecc](bool tied) {
    return [ecc, tied](M20K_SPEC& s) {
      ecc(32, 9)(s);
      // The width is 1 for both ports and the conditionals below choose the field that supplies
      // the bit, so the count matches either way. Beside ECC a driven enable is an error, while
      // one tied to VCC is accepted.
      s.be_width_a = s.be_width_b = 1;
      (tied ? s.a_be_vcc : s.a_be) = 1;
      (tied ? s.b_be_vcc : s.b_be) = 1;
    };
  };
  auto tie = [](DB_INPUT_PORT_TYPE port, bool vcc) {
    return [port, vcc](CDB_ATOM_NODE* ram, M20K_BUILDER&) {
      // Opens a second builder on the netlist the atom already belongs to, so the tie is added to
      // the block being checked. The vcc argument picks the constant.
      NETLIST_BUILDER b(*ram->get_parent_netlist());
      vcc ? b.vcc(ram, port) : b.gnd(ram, port);
    };
  };
  auto single_port = [](M20K_SPEC& s, CDB_RAM_FLAG_ENUM rbw) {
    // Replaces the flags, so the mode is single port plus the one flag passed in. Port B's pins
    // are dropped but its address width is not, which is why the rows that use this helper also
    // connect port B's address through same_address.
    s.a = s.b = CDB_RAM_FLAG_SET{CDB_RAM_SINGLE_PORT, rbw};
    s.b_dout = 0, s.b_addr = 0, s.a_dout = 10;
  };
  // Port B reads through port A's address signals, as a single-port block does.
  auto same_address = [](CDB_ATOM_NODE* ram, M20K_BUILDER&) {
    NETLIST_BUILDER b(*ram->get_parent_netlist());
    // Eleven is the default address width, and no row that uses this helper changes it. Wiring all
    // eleven bits meets two rules at once: port B's count matches its width, and each bit has the
    // same driver as port A's.
    for (unsigned short bit = 0; bit < 11; ++bit) {
      const CDB_ATOM_ITERM* a = ram->get_input_term_by_type(DB_PORT_A_ADDRESS, bit);
      // The source is found through port A's own terminal, so the two ports share a driver and not
      // merely a similar net. The cast is needed because get_source gives a const terminal and
      // wire takes a non-const one.
      b.wire(const_cast<CDB_ATOM_OTERM*>(a->get_source(CDB_TRAVERSE::FLATTEN)), ram, DB_IPORT_PORT_B_ADDRESS, bit);
    }
  };
  const unsigned k_ecc_shape = CUT_MSG_ID_ECUT_CUT_RAM_ECC_MUST_BE_IN_SDP_512_BY_32_MODE;
  const unsigned k_rbw = CUT_MSG_ID_ECUT_CUT_VL_RAM_UNSUPPORTED_RBW_MODE;
  const std::vector<DRAVON_CASE> cases = {
      {"ECC 512 by 32", nullptr, ecc(32, 9), nullptr, {}, true},
      {"ECC with a tenth address bit", nullptr, ecc(32, 10), nullptr, {k_ecc_shape}, false,
       "RAM primitive \"ram\" uses the ECC feature, but it can't be configured in the 512x32 simple dual-port RAM mode"},
      {"ECC reading 33 bits", nullptr, ecc(33, 9), nullptr, {k_ecc_shape}, false},
      {"ECC reading 33 bits, x40 allowed", "dravon_allow_x40_ecc", ecc(33, 9), nullptr, {}, true},
      {"ECC reading 40 bits, x40 allowed", "dravon_allow_x40_ecc", ecc(40, 9), nullptr, {}, true},
      {"ECC in true dual port",
       nullptr,
       [ecc](M20K_SPEC& s) {
         ecc(16, 9)(s);
         // Replaces the flags that the helper set, so ECC is listed again beside the new mode.
         // Sixteen bits and nine address bits are within the ECC limits, which leaves the true
         // dual-port mode as the cause of the finding.
         for (CDB_RAM_FLAG_SET* f : {&s.a, &s.b}) *f = CDB_RAM_FLAG_SET{CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_ECC};
         s.b_din = 16;
       },
       nullptr,
       {k_ecc_shape},
       false},
      {"ECC with a byte enable driven", nullptr, ecc_byte_enable(false), nullptr,
       {CUT_MSG_ID_ECUT_CUT_RAM_ECC_CANT_WORK_WITH_BYTE_MASK}, false},
      {"ECC with byte enables tied to VCC", nullptr, ecc_byte_enable(true), nullptr, {}, true},
      {"clk0 tied to GND", nullptr, nullptr, tie(DB_CLOCK0, false), {CUT_MSG_ID_ECUT_CUT_VRN_RAM_NO_CLK0}, false},
      {"clk0 missing, allowed", "allow_unconnected_ram_clk0", [](M20K_SPEC& s) { s.clk0 = false; }, nullptr, {}, true},
      {"output register on a clk1 tied to VCC",
       nullptr,
       [flags](M20K_SPEC& s) { flags(s, {CDB_RAM_REG_DATA_OUT, CDB_RAM_DATA_OUT_CLOCK1}); },
       tie(DB_CLOCK1, true),
       {k_stuck},
       true,
       "WYSIWYG primitive \"ram\" has a port clk1 that is stuck at VCC"},
      {"output register on clk1, driven",
       nullptr,
       [flags](M20K_SPEC& s) {
         flags(s, {CDB_RAM_REG_DATA_OUT, CDB_RAM_DATA_OUT_CLOCK1});
         // The row before this uses the same flags with clk1 tied to VCC and gets a stuck-port
         // warning but stays legal. With a real driver the warning goes away too.
         s.clk1 = true;
       },
       nullptr,
       {},
       true},
      {"single port with port B's write enable tied to VCC",
       nullptr,
       [single_port](M20K_SPEC& s) { single_port(s, CDB_RAM_REG_ADDRESS); },
       [same_address, tie](CDB_ATOM_NODE* ram, M20K_BUILDER& m) {
         // Port B's address is connected first so that its count and its drivers are in order. The
         // write enable tied to VCC then counts as a connection that single-port mode does not
         // allow.
         same_address(ram, m);
         tie(DB_PORT_B_WRITE_ENABLE, true)(ram, m);
       },
       {k_cannot},
       false},
      {"true dual port, port-B data in short of its width",
       nullptr,
       [](M20K_SPEC& s) {
         s.a = s.b = CDB_RAM_FLAG_SET{CDB_RAM_BIDIR_DUAL_PORT};
         s.b_din = 9;
       },
       nullptr,
       {k_mismatch},
       false,
       "WYSIWYG primitive \"ram\" has mismatched parameters for port Port B, Data In"},
      {"byte-enable width without bits", nullptr, [](M20K_SPEC& s) { s.be_width_a = s.be_width_b = 1; }, nullptr,
       {k_mismatch, k_mismatch}, false},
      {"byte-enable width without bits, width-exempt atom",
       nullptr,
       [](M20K_SPEC& s) { s.be_width_a = s.be_width_b = 1; },
       [](CDB_ATOM_NODE* ram, M20K_BUILDER&) { ram->set_bit(CDB_ATOM_BITS_RAM_WIDTH_EXEMPT); },
       {},
       true},
      {"single port, old data", nullptr, [single_port](M20K_SPEC& s) { single_port(s, CDB_RAM_OLD_DATA); }, same_address,
       {k_rbw}, false,
       "RAM atom \"ram\" in operation mode \"single_port\" uses unsupported parameter value combination for "
       "\"port_a_read_during_write_mode\" and \"port_b_read_during_write_mode\""},
      {"single port, new data with non-byte-enabled read", nullptr,
       [single_port](M20K_SPEC& s) { single_port(s, CDB_RAM_NEW_DATA_WITH_NBE_READ); }, same_address, {k_rbw}, false},
      // Nothing written (no data in, width 0): no read-before-write finding.
      {"single port, old data, no data in",
       nullptr,
       [single_port](M20K_SPEC& s) {
         single_port(s, CDB_RAM_OLD_DATA);
         // With no data-in bits and widths of 0 the block writes nothing, so the old-data flag
         // that is an error two rows earlier has nothing to apply to and no finding is expected.
         s.dw_a = s.dw_b = 0, s.a_din = 0;
       },
       same_address,
       {},
       true},
      {"single port, old data, allowed", "dw_enable_sp_read_before_write_modes",
       [single_port](M20K_SPEC& s) { single_port(s, CDB_RAM_OLD_DATA); }, same_address, {}, true},
      {"single port, old data, all allowed", "dw_enable_all_read_before_write_modes",
       [single_port](M20K_SPEC& s) { single_port(s, CDB_RAM_OLD_DATA); }, same_address, {}, true},
      {"true dual port with old data, allowed",
       "dw_enable_tdp_read_before_write_modes",
       [](M20K_SPEC& s) {
         s.a = s.b = CDB_RAM_FLAG_SET{CDB_RAM_BIDIR_DUAL_PORT, CDB_RAM_OLD_DATA};
         s.b_din = 10;
       },
       nullptr,
       {},
       true},
  };
  for (const DRAVON_CASE& c : cases) {
    SCOPED_TRACE(c.name);
    // Turned on for this row only; the overrides are cleared at the end of the loop body, so a
    // relaxed rule does not leak into rows that expect the error.
    if (c.switch_on != nullptr) platform::cfg_set_override(c.switch_on, "on");
    M20K_SPEC spec;
    spec.type = CDB_ATOM_DRAVON_RAM_BLOCK_ENUM;
    if (c.spec) c.spec(spec);
    const RESULT r = check(spec, DEV_FAMILY_DRAVON, c.edit);
    EXPECT_EQ(r.ids, c.ids);
    EXPECT_EQ(r.legal, c.legal);
    if (c.text != nullptr) {
      ASSERT_FALSE(r.texts.empty());
      EXPECT_EQ(r.texts.front(), c.text);
    }
    platform::cfg_clear_overrides();
  }
}

// In single port, a connected port-B address must use the same drivers as port A's, bit by bit.
// The rows vary how many bits are wired, whether one comes from elsewhere, and whether the
// post-fit switch is on, which must not hide the disagreement.
TEST_F(M20kLegalityTest, DravonSinglePortAddressesMustAgree) {
  struct SP_CASE {
    const char* name;
    bool post_fit;
    int b_bits;        // port-B address bits wired to port A's drivers (in reverse order)
    bool other_net;    // one bit from another driver
    IDS ids;
  };
  const SP_CASE cases[] = {
      {"port B unused", false, 0, false, {}},
      {"same nets in another terminal order", false, 11, false, {}},
      {"one bit on another net", false, 11, true, {k_mismatch}},
      {"one bit on another net, post-fit: still reported", true, 11, true, {k_mismatch}},
  };
  for (const SP_CASE& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.post_fit) platform::cfg_set_override("cut_atom_legality_post_fit_mode", "on");
    M20K_SPEC spec;
    spec.type = CDB_ATOM_DRAVON_RAM_BLOCK_ENUM;
    spec.a = spec.b = CDB_RAM_FLAG_SET{CDB_RAM_SINGLE_PORT};
    spec.b_dout = 0, spec.b_addr = 0, spec.a_dout = 10;
    const RESULT r = check(spec, DEV_FAMILY_DRAVON, [&](CDB_ATOM_NODE* ram, M20K_BUILDER& m) {
      // Used for all the wiring below in spite of its name. It works on the netlist of the block
      // under check.
      NETLIST_BUILDER dummy_unused(*ram->get_parent_netlist());
      // Counts down from bit 10 to bit 0, so port B's terminals are created in the reverse order.
      // The rule must compare bits by their index to pass the second row. With b_bits at 0 the
      // loop does not run and port B stays unconnected.
      for (int bit = c.b_bits - 1; bit >= 0; --bit) {
        const CDB_ATOM_ITERM* a = ram->get_input_term_by_type(DB_PORT_A_ADDRESS, static_cast<unsigned short>(bit));
        CDB_ATOM_OTERM* source = const_cast<CDB_ATOM_OTERM*>(a->get_source(CDB_TRAVERSE::FLATTEN));
        if (c.other_net && bit == 0) {
          // Only bit 0 gets a driver of its own; the other ten still share port A's. One differing
          // bit must be enough for the finding.
          dummy_unused.wire(m.driver(), DB_COMB_OUT, ram, DB_IPORT_PORT_B_ADDRESS, 0, 0);
        } else {
          dummy_unused.wire(source, ram, DB_IPORT_PORT_B_ADDRESS, static_cast<unsigned short>(bit));
        }
      }
    });
    // Port-B address bits that agree still count against port B's width, as in every mode.
    IDS findings;
    for (unsigned id : r.ids) {
      if (id == k_mismatch) findings.push_back(id);
    }
    // The spec leaves port B's address width in place, so with no bits wired there is a count
    // mismatch even though no addresses disagree. With eleven bits wired the count is right and
    // nothing is added to the row's own ids.
    const IDS expected_width = c.b_bits == 0 ? IDS{k_mismatch} : IDS{};
    IDS expected = c.ids;
    expected.insert(expected.end(), expected_width.begin(), expected_width.end());
    EXPECT_EQ(findings, expected);
    // Requires the verdict to agree with the mismatch findings alone, so an error from any other
    // rule would also show up here.
    EXPECT_EQ(r.legal, expected.empty());
    platform::cfg_clear_overrides();
  }
}

// ---------------------------------------------------------------------------------------------------
// Switches, design instances and assignments

TEST_F(M20kLegalityTest, SkipSwitchesAndUnmodifiableNetlistsCheckNothing) {
  struct SKIP_CASE {
    CDB_ATOM_TYPE type;
    DEV_FAMILY_ENUM family;
    const char* skip_switch;
  };
  const SKIP_CASE cases[] = {
      {CDB_ATOM_PELGAR_RAM_BLOCK_ENUM, DEV_FAMILY_PELGAR, "pg_m20k_skip_cut_legality_checks"},
      {CDB_ATOM_HALVRIN_M20K_ENUM, DEV_FAMILY_HALVRIN, "hv_m20k_skip_cut_legality_checks"},
      {CDB_ATOM_EC_88_ENUM, DEV_FAMILY_YULDRIN, "ydk_m20k_skip_cut_legality_checks"},
      {CDB_ATOM_DRAVON_RAM_BLOCK_ENUM, DEV_FAMILY_DRAVON, "dw_m20k_skip_all_legality_checks"},
  };
  for (const SKIP_CASE& c : cases) {
    SCOPED_TRACE(c.skip_switch);
    M20K_SPEC spec;
    spec.type = c.type;
    spec.clk0 = false;  // an error when checked
    // The baseline: with no switch set, the missing clock is reported. Without this line the empty
    // results below could just as well come from a block that had nothing wrong.
    EXPECT_EQ(check(spec, c.family).ids, IDS{CUT_MSG_ID_ECUT_CUT_VRN_RAM_NO_CLK0});
    EXPECT_TRUE(check(spec, c.family, [](CDB_ATOM_NODE* ram, M20K_BUILDER&) {
                  // Set through the edit function, so the netlist is locked only after the block
                  // has been built and wired. The same missing clock must then go unreported.
                  ram->get_parent_netlist()->set_modifiable(false);
                }).ids.empty());
    platform::cfg_set_override(c.skip_switch, "on");
    const RESULT r = check(spec, c.family);
    EXPECT_TRUE(r.ids.empty());
    EXPECT_TRUE(r.legal);
    platform::cfg_clear_overrides();
  }
}

TEST_F(M20kLegalityTest, DebugLinesOnEntryAndForAddressCounts) {
  M20K_SPEC spec;
  spec.type = CDB_ATOM_EC_88_ENUM;
  // Ten address bits against a width of eleven, chosen because the debug line with both numbers is
  // wanted. The findings themselves are ignored, as the result of check() is not used.
  spec.a_addr = 10;
  check(spec, DEV_FAMILY_YULDRIN);
  EXPECT_TRUE(debug_has("Entering Cut Legality Check for YDK M20K. ATOM - ram")) << "on by default for Yuldrin";
  EXPECT_TRUE(debug_has("port A address num_portaaddr=10, cut::get_addr_width=11"));
  spec.type = CDB_ATOM_PELGAR_RAM_BLOCK_ENUM;
  check(spec, DEV_FAMILY_PELGAR);
  // The Yuldrin entry line has YDK before M20K, so it cannot satisfy this search even though that
  // check ran earlier in the same test.
  EXPECT_FALSE(debug_has("Entering Cut Legality Check for M20K")) << "off by default for Pelgar";
  platform::cfg_set_override("m20k_cut_legality_entry_msg", "on");
  check(spec, DEV_FAMILY_PELGAR);
  EXPECT_TRUE(debug_has("Entering Cut Legality Check for M20K"));
}

// Adds a current name manager, so that assignments made on instance names can apply to the blocks
// under check.
class M20kInstanceTest : public M20kLegalityTest {
 protected:
  // Members are built in this order and destroyed in reverse. The namespace needs the manager to
  // exist first, and the scope that makes the manager current is declared last so that it ends
  // before the manager is destroyed.
  HDB_NAME_MGR m_names;
  HDB_NAMESPACE* m_ns = m_names.create_namespace("top");
  platform::HDB_SCOPED_CURRENT_NAME_MGR m_current{&m_names};
};

TEST_F(M20kInstanceTest, StuckClockWarningDisabledForTheInstanceIsOnlyADebugLine) {
  platform::test::make_name(m_ns, "ram");
  M20K_SPEC spec;
  spec.clk0 = false;
  auto tie = [](CDB_ATOM_NODE* ram, M20K_BUILDER&) {
    NETLIST_BUILDER b(*ram->get_parent_netlist());
    b.gnd(ram, DB_CLOCK0);
  };
  // Shows first that the warning appears without an assignment, although the name already exists.
  // The empty result after the next line is then due to the assignment.
  EXPECT_EQ(check(spec, DEV_FAMILY_PELGAR, tie).ids, IDS{k_stuck});
  // The assignment is made on the name ram, the same name the messages give for the block. It
  // takes away the message but not the trace of it: the debug line checked at the end still
  // records the suppression.
  platform::test::add_assignment(m_ns, ACF_VAR_MESSAGE_DISABLE, "15400", "ram");
  const RESULT r = check(spec, DEV_FAMILY_PELGAR, tie);
  EXPECT_TRUE(r.ids.empty());
  EXPECT_TRUE(r.legal);
  EXPECT_TRUE(debug_has("message id 15400 suppressed"));
}

TEST_F(M20kInstanceTest, AssignmentKeepsTheOldDataSetting) {
  platform::test::make_name(m_ns, "ram");
  platform::test::add_assignment(m_ns, ACF_VAR_M20K_KEEP_MIXED_PORT_OLD_DATA, "ON", "ram");
  M20K_SPEC spec;
  // Puts port B's inputs on clk1, so reads and writes have different clocks. In the repair test a
  // block with two clocks loses its old-data setting and gets a warning; here the assignment must
  // prevent both.
  spec.b.set(CDB_RAM_INPUT_CLOCK1);
  spec.clk1 = true;
  // Starts at the value that a repair would leave, so the final comparison passes only if the
  // inspect function ran and the atom still holds old data.
  CDB_RAM_FEED_THROUGH_MODE_ENUM after = CDB_RAM_FEED_THROUGH_DONT_CARE;
  const RESULT r = check(
      spec, DEV_FAMILY_PELGAR,
      [](CDB_ATOM_NODE* ram, M20K_BUILDER&) {
        CUT_RAM_UTIL::set_mixed_port_feed_through_mode(ram, CDB_RAM_FEED_THROUGH_OLD_DATA);
      },
      [&](CDB_ATOM_NODE* ram) { after = CUT_RAM_UTIL::get_mixed_port_feed_through_mode(ram); });
  EXPECT_TRUE(r.ids.empty());
  EXPECT_EQ(after, CDB_RAM_FEED_THROUGH_OLD_DATA);
}

}  // namespace
