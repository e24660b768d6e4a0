// Tests of the logic-cell self test: the lines it prints per test, the cases its atom names choose,
// each case once per process, and names that do not give a case number.
#include "atomkit/lcell/cut_lcell_self_test.h"
#include "platform/base/cfg_switches.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cga_interface.h"
#include "tests/atomkit/lcell/test_cut_lcell_rewrite_fixture.h"

namespace {

using namespace cut_lc_test;

class CutLcellSelfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::cut_lc::reset_lcell_self_test_state();
    b.netlist().set_namespace(m_ns);
    msg_initialize();
    platform::msg_debug_enable("CUT", 2);
  }
  void TearDown() override {
    platform::msg_debug_enable("CUT", 0);
    for (const char* name : k_switches) platform::cfg_clear_override(name);
    platform::cut_lc::reset_lcell_self_test_state();
  }
  void switch_on(const char* name) { platform::cfg_set_override(name, "on"); }

  // The self test on each atom, and the lines it printed.
  std::vector<std::string> run(const std::vector<CDB_ATOM_NODE*>& atoms) {
    platform::MSG_CAPTURE capture;
    for (CDB_ATOM_NODE* atom : atoms) CUT_LCELL_UTIL::run_lcell_util_test(atom);
    std::vector<std::string> lines;
    for (const auto& line : capture.debug_lines()) lines.push_back(line.text);
    return lines;
  }

  // A Dravon cell whose data inputs a to g are fed by logic cells, with combout in use.
  CELL_RIG lcell_fed(const std::string& name, uint64_t mask) {
    CELL_RIG r;
    r.cell = cell(b, name);
    r.used.comb = true;
    for (unsigned s = 0; s < k_signals; ++s) {
      r.sources.push_back(out(cell(b, name + "_src" + std::to_string(s)), DB_COMB_OUT));
      if (s < 7) b.wire(r.sources[s], r.cell, k_rig_ports[s]);
    }
    sink(b, out(r.cell, DB_COMB_OUT), name + "_sink");
    store_masks(r.cell, consistent_masks(mask));
    return r;
  }

  static constexpr const char* k_switches[] = {"cut_lcell_util_test_logic_type",
                                               "cut_lcell_util_test_inversions",
                                               "cut_lcell_util_test_lcell_creation"};
  HDB_NAME_MGR m_mgr;
  HDB_NAMESPACE* m_ns = m_mgr.create_namespace("top");
  NETLIST_BUILDER b{"top"};
};

TEST_F(CutLcellSelfTest, CaseNumbersAreTwoDecimalDigits) {
  struct ROW {
    const char* name;
    bool ok;
    unsigned number;
  };
  const ROW rows[] = {{"lc_04", true, 4},  {"quo99", true, 99}, {"lc_00", true, 0},
                      {"lc_x4", false, 0}, {"lc_-5", false, 0}, {"lc_ 5", false, 0},
                      {"4", false, 0},     {"", false, 0},      {"lc_4a", false, 0}};
  for (const ROW& row : rows) {
    unsigned n = 1000;
    EXPECT_EQ(CUT_LCELL_UTIL::parse_test_case_number(row.name, &n), row.ok) << row.name;
    if (row.ok) {
      EXPECT_EQ(n, row.number) << row.name;
    }
  }
  // Every pair of last characters: a number exactly when both are decimal digits.
  for (unsigned tens = 0; tens < 256; ++tens) {
    for (unsigned ones = 0; ones < 256; ++ones) {
      const std::string name = std::string("lc_") + static_cast<char>(tens) + static_cast<char>(ones);
      const bool digits = tens >= '0' && tens <= '9' && ones >= '0' && ones <= '9';
      unsigned n = 1000;
      ASSERT_EQ(CUT_LCELL_UTIL::parse_test_case_number(name, &n), digits) << tens << " " << ones;
      if (digits) {
        ASSERT_EQ(n, (tens - '0') * 10 + (ones - '0'));
      }
    }
  }
}

TEST_F(CutLcellSelfTest, LogicTypes) {
  switch_on("cut_lcell_util_test_logic_type");
  CDB_ATOM_NODE* ff = b.ff("reg");
  CDB_ATOM_NODE* lc = cell(b, "and2");
  store_masks(lc, consistent_masks(0x8888888888888888ull));
  sink(b, out(lc, DB_COMB_OUT), "s0");
  sink(b, out(lc, DB_CARRY_OUT), "s1");
  const std::vector<std::string> lines = run({ff, lc});
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "CUT_LCELL_UTIL Test: Atom reg not eligible for logic type test.");
  EXPECT_NE(lines[1].find("type= AND"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("type= COMPLEX"), std::string::npos) << lines[2];
}

TEST_F(CutLcellSelfTest, RotationCasesByNumberOncePerProcess) {
  std::mt19937_64 rng(1);
  CELL_RIG c4 = lcell_fed("lc_04", rng());
  CELL_RIG c22 = lcell_fed("quo22", rng());
  CELL_RIG c23 = lcell_fed("lc_23", 0xCCCCCCCCCCCCCCCCull);  // combout reads neither dataa nor cin
  CELL_RIG bad = lcell_fed("lc_x4", rng());
  CELL_RIG high = lcell_fed("lc_45", rng());
  CELL_RIG other = lcell_fed("abc04", rng());
  CDB_ATOM_ITERM* a4 = in(c4.cell, DB_DATA_A);
  CDB_ATOM_ITERM* a22 = in(c22.cell, DB_DATA_A);
  const FUNCTIONS before4 = functions(c4);
  const std::vector<std::string> lines = run({c4.cell, c22.cell, c23.cell, bad.cell, high.cell, other.cell});
  const std::vector<std::string> expected = {
      "CUT_LCELL_UTIL Test: Lcell 4 rotated",
      "CUT_LCELL_UTIL Test: Lcell 22 rotated",
      "CUT_LCELL_UTIL Test: Lcell 23 rotated",
      "CUT_LCELL_UTIL Test: Atom lc_x4 has no case number (two decimal digits at its end).",
      "CUT_LCELL_UTIL Test: Lcell 45 NOT rotated",
  };
  EXPECT_EQ(lines, expected);
  // 4 and 22 exchange dataa and dataf; 23 cin and dataa.
  EXPECT_EQ(a4->get_port_type(), DB_DATA_F);
  EXPECT_EQ(a22->get_port_type(), DB_DATA_F);
  EXPECT_EQ(functions(c4), before4);
  EXPECT_EQ(c23.cell->get_input_term_by_type(DB_CARRY_IN)->get_source(), c23.sources[0]);
  // Case 4 has run: another atom of that number is left alone.
  CELL_RIG second = lcell_fed("quo04", rng());
  EXPECT_TRUE(run({second.cell}).empty());
  EXPECT_EQ(in(second.cell, DB_DATA_A)->get_port_type(), DB_DATA_A);
}

TEST_F(CutLcellSelfTest, InversionCaseAbsorbsWhatTheQueryAllows) {
  switch_on("cut_lcell_util_test_inversions");
  CELL_RIG c = lcell_fed("quo07", 0x0123456789ABCDEFull);
  const FUNCTIONS before = functions(c);
  const std::vector<std::string> lines = run({c.cell});
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "CUT_LCELL_UTIL Test: Input 0 inverted");
  EXPECT_EQ(lines[6], "CUT_LCELL_UTIL Test: Input 6 inverted");
  // Every inversion went into the mask: the flags are clear and the cell computes the complement of
  // each input where it read the input before.
  EXPECT_FALSE(any_inverted(c.cell));
  CDB_LUTMASK expected(6, 0x0123456789ABCDEFull);
  for (unsigned i = 0; i < 6; ++i) expected.invert_input(i);
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask(c.cell), expected.get_value());
  EXPECT_NE(functions(c), before);
  EXPECT_TRUE(run({c.cell}).empty());  // case 7 ran
}

TEST_F(CutLcellSelfTest, CreationCases) {
  switch_on("cut_lcell_util_test_lcell_creation");
  DEV_PART_MANAGER parts;
  platform::SCOPED_CURRENT_DEVICE device(parts.get_typical_part_of(DEV_FAMILY_DRAVON));
  ASSERT_NE(device.get(), nullptr) << platform::dmgr_last_error();
  CDB_ATOM_NODE* src0 = b.ff("src0");
  CDB_ATOM_NODE* src1 = b.ff("src1");
  CDB_ATOM_NODE* buf6 = cell(b, "buf6_q");
  CDB_ATOM_NODE* buf1_lut = cell(b, "buf1_lut");
  b.wire(out(src0, DB_REG_OUT), buf1_lut, DB_DATA_A);
  b.wire(out(src1, DB_REG_OUT), buf6, DB_DATA_A);
  CDB_ATOM_NODE* buf1_again = cell(b, "buf1_again");
  b.wire(out(src1, DB_REG_OUT), buf1_again, DB_DATA_A);
  const std::vector<std::string> lines = run({buf1_lut, buf6, buf1_again});
  const std::vector<std::string> expected = {
      "CUT_LCELL_UTIL Test: Inserted VCC lcell before buf1.",
      "CUT_LCELL_UTIL Test: Inserted specified 2-input lcell before buf6."};
  EXPECT_EQ(lines, expected);
  // The VCC cell drives buf1's dataa; the 2-input cell reads the two saved sources.
  const CDB_ATOM_NODE* vcc = in(buf1_lut, DB_DATA_A)->get_source()->get_my_node();
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask(vcc), ~0ull);
  const CDB_ATOM_NODE* spec = in(buf6, DB_DATA_A)->get_source()->get_my_node();
  EXPECT_EQ(in(const_cast<CDB_ATOM_NODE*>(spec), DB_DATA_A)->get_source(), out(src0, DB_REG_OUT));
  EXPECT_EQ(in(const_cast<CDB_ATOM_NODE*>(spec), DB_DATA_B)->get_source(), out(src1, DB_REG_OUT));
  // Case buf1 has run: the second buf1 atom keeps its source.
  EXPECT_EQ(in(buf1_again, DB_DATA_A)->get_source(), out(src1, DB_REG_OUT));
  std::string problem;
  EXPECT_TRUE(b.netlist().verify(&problem)) << problem;
}

// With no device current the cell is made for the attribute interface's family (the legality check
// may run so); with no family either, the case is not run and nothing changes.
TEST_F(CutLcellSelfTest, CreationCaseWithoutADevice) {
  switch_on("cut_lcell_util_test_lcell_creation");
  const platform::SCOPED_CURRENT_DEVICE no_device;
  CDB_ATOM_NODE* src = b.ff("src");
  CDB_ATOM_NODE* buf0 = cell(b, "buf0_lut");
  b.wire(out(src, DB_REG_OUT), buf0, DB_DATA_A);
  {
    const platform::CGA_SCOPED_FAMILY none(DEV_FAMILY_INVALID);
    const std::vector<std::string> lines = run({buf0});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "CUT_LCELL_UTIL Test: Atom buf0_lut has no family to make its cell for.");
    EXPECT_EQ(in(buf0, DB_DATA_A)->get_source(), out(src, DB_REG_OUT));
  }
  platform::CGA_SCOPED_FAMILY cga(DEV_FAMILY_DRAVON);
  EXPECT_EQ(run({buf0}), (std::vector<std::string>{"CUT_LCELL_UTIL Test: Inserted GND lcell before buf0."}));
  const CDB_ATOM_NODE* gnd = in(buf0, DB_DATA_A)->get_source()->get_my_node();
  EXPECT_NE(gnd, src);
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask(gnd), 0ull);
  std::string problem;
  EXPECT_TRUE(b.netlist().verify(&problem)) << problem;
}

}  // namespace
