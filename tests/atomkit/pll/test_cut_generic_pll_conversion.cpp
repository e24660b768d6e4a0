// Generic PLL conversion: supported types, loops of generic PLL atoms turned into an IOPLL (exact
// output frequencies, a consistent netlist, ports and assignments moved once), frequency
// harmonisation against a brute-force search, both parameter paths agreeing, refused conversions
// leaving the netlist byte-identical, the CMU fractional PLL group, and the debug dump's path.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <numeric>
#include <regex>
#include <string>
#include <vector>

#include "atomkit/pll/cut_generic_pll_group.h"
#include "cut_generic_pll_conversion.h"
#include "platform/base/cfg_switches.h"
#include "platform/base/gen_helpers.h"
#include "platform/base/ostrel_fstream.h"
#include "platform/device/dev_data_index.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_assignment.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/hierarchy/hdb_option.h"
#include "platform/messages/msg_sink.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cdb_netlist_file.h"
#include "platform/netlist/cga_interface.h"
#include "platform/pll/pll_device_settings.h"
#include "platform/pll/pll_legal_value_tables.h"
#include "platform/pll/pllc_pll.h"
#include "tests/support/hierarchy_fixtures.h"
#include "tests/support/internal_errors.h"
#include "tests/support/netlist_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::test::NETLIST_BUILDER;

constexpr CGA_TIME_DATA_ENUM k_t1[9] = {CGA_TIME_IOPLL_T1_0, CGA_TIME_IOPLL_T1_1, CGA_TIME_IOPLL_T1_2,
                                        CGA_TIME_IOPLL_T1_3, CGA_TIME_IOPLL_T1_4, CGA_TIME_IOPLL_T1_5,
                                        CGA_TIME_IOPLL_T1_6, CGA_TIME_IOPLL_T1_7, CGA_TIME_IOPLL_T1_8};
struct COUNTER_IDS {
  CGA_INT_DATA_ENUM high, low;
  CGA_BOOL_DATA_ENUM bypass;
};
constexpr COUNTER_IDS k_c[9] = {
    {CGA_INT_IOPLL_C_CNT_0_HI_DIV, CGA_INT_IOPLL_C_CNT_0_LO_DIV, CGA_BOOL_IOPLL_C_CNT_0_BYPASS_EN},
    {CGA_INT_IOPLL_C_CNT_1_HI_DIV, CGA_INT_IOPLL_C_CNT_1_LO_DIV, CGA_BOOL_IOPLL_C_CNT_1_BYPASS_EN},
    {CGA_INT_IOPLL_C_CNT_2_HI_DIV, CGA_INT_IOPLL_C_CNT_2_LO_DIV, CGA_BOOL_IOPLL_C_CNT_2_BYPASS_EN},
    {CGA_INT_IOPLL_C_CNT_3_HI_DIV, CGA_INT_IOPLL_C_CNT_3_LO_DIV, CGA_BOOL_IOPLL_C_CNT_3_BYPASS_EN},
    {CGA_INT_IOPLL_C_CNT_4_HI_DIV, CGA_INT_IOPLL_C_CNT_4_LO_DIV, CGA_BOOL_IOPLL_C_CNT_4_BYPASS_EN},
    {CGA_INT_IOPLL_C_CNT_5_HI_DIV, CGA_INT_IOPLL_C_CNT_5_LO_DIV, CGA_BOOL_IOPLL_C_CNT_5_BYPASS_EN},
    {CGA_INT_IOPLL_C_CNT_6_HI_DIV, CGA_INT_IOPLL_C_CNT_6_LO_DIV, CGA_BOOL_IOPLL_C_CNT_6_BYPASS_EN},
    {CGA_INT_IOPLL_C_CNT_7_HI_DIV, CGA_INT_IOPLL_C_CNT_7_LO_DIV, CGA_BOOL_IOPLL_C_CNT_7_BYPASS_EN},
    {CGA_INT_IOPLL_C_CNT_8_HI_DIV, CGA_INT_IOPLL_C_CNT_8_LO_DIV, CGA_BOOL_IOPLL_C_CNT_8_BYPASS_EN},
};

class GENERIC_PLL_TEST : public ::testing::Test {
 protected:
  GENERIC_PLL_TEST() {
    m_mgr.set_cap_inst(m_ns);
    m_b.netlist().set_namespace(m_ns);
  }
  ~GENERIC_PLL_TEST() override {
    platform::cfg_clear_override("cut_use_generic_pll_converter");
    platform::cfg_clear_override("cut_generic_pll_conversion_debug_dump");
  }
  CGA_INTERFACE* cga() const { return m_family.get(); }

  // A generic PLL with every parameter the conversion moves; the reference clock from the pin.
  CDB_ATOM_NODE* generic(const std::string& name, const std::string& output, const std::string& reference = "100 MHz") {
    CDB_ATOM_NODE* atom = m_b.atom(CDB_ATOM_VELMORAV_PLL_ENUM, name,
                                   {{DB_PLL_REFCLK, 0}, {DB_PLL_RESET, 0}, {DB_IPORT_FBCLK, 0}},
                                   {{DB_PLL_OUTCLK, 0}, {DB_PLL_FBOUTCLK, 0}, {DB_PLL_LOCKED, 0}});
    cga()->set_time_data(atom, CGA_TIME_OUTPUT_CLOCK_FREQUENCY, BIG_TIME(output));
    cga()->set_time_data(atom, CGA_TIME_REFCLK_FREQUENCY, BIG_TIME(reference));
    cga()->set_time_data(atom, CGA_TIME_GPLL_OUTPUT_TIME, BIG_TIME(std::to_string(m_n) + " ps"));
    cga()->set_int_data(atom, CGA_INT_GPLL_OUTPUT_INT, m_n);
    cga()->set_string_data(atom, CGA_STRING_GPLL_OUTPUT_TEXT, name);
    cga()->set_bool_data(atom, CGA_BOOL_GPLL_OUTPUT_FLAG, m_n % 2 == 1);
    cga()->set_bool_data(atom, CGA_BOOL_FRACTIONAL_VCO_MULTIPLIER, false);
    ++m_n;
    m_b.wire(m_pin, DB_DATA_OUT, atom, DB_PLL_REFCLK);
    return atom;
  }
  CDB_ATOM_NODE* load(CDB_ATOM_NODE* from, DB_OUTPUT_PORT_TYPE port) {
    CDB_ATOM_NODE* f = m_b.ff("load" + std::to_string(m_n++));
    m_b.wire(from, port, f, DB_CLOCK);
    return f;
  }
  // A loop: the first atom's feedback output drives every member's feedback input; each member's
  // clock output drives a register; the master's lock output one more.
  std::vector<CDB_ATOM_NODE*> loop(const std::string& prefix, const std::vector<std::string>& outputs,
                                   bool locked = true) {
    std::vector<CDB_ATOM_NODE*> atoms;
    for (size_t i = 0; i < outputs.size(); ++i) atoms.push_back(generic(prefix + std::to_string(i), outputs[i]));
    for (CDB_ATOM_NODE* atom : atoms) m_b.wire(atoms[0], DB_PLL_FBOUTCLK, atom, DB_IPORT_FBCLK);
    for (CDB_ATOM_NODE* atom : atoms) load(atom, DB_PLL_OUTCLK);
    if (locked) load(atoms[0], DB_PLL_LOCKED);
    return atoms;
  }
  std::string json() const { return platform::cdb_netlist_to_json(m_b.netlist()); }
  BIG_TIME time(const CDB_ATOM_NODE* atom, CGA_TIME_DATA_ENUM id) const {
    BIG_TIME t;
    EXPECT_TRUE(cga()->get_time_data(atom, id, &t)) << id;
    return t;
  }
  int integer(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM id) const {
    int v = -1;
    EXPECT_TRUE(cga()->get_int_data(atom, id, &v)) << id;
    return v;
  }
  bool flag(const CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM id) const {
    bool v = false;
    EXPECT_TRUE(cga()->get_bool_data(atom, id, &v)) << id;
    return v;
  }
  // The division a counter's settings give.
  int division(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM high, CGA_INT_DATA_ENUM low, CGA_BOOL_DATA_ENUM bypass) const {
    return flag(atom, bypass) ? 1 : integer(atom, high) + integer(atom, low);
  }
  static bool verify(const CDB_ATOM_NETLIST& netlist) {
    std::string problem;
    const bool ok = netlist.verify(&problem);
    EXPECT_TRUE(ok) << problem;
    return ok;
  }
  size_t assignments_of(ACF_VARIABLE_TYPE_ENUM variable) const {
    size_t n = 0;
    for (const auto& a : m_ns->get_assignments()) n += a->get_acf_type() == variable;
    return n;
  }

  platform::CGA_SCOPED_FAMILY m_family{15};
  platform::SCOPED_CURRENT_DEVICE m_device{DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_DRAVON)};
  HDB_NAME_MGR m_mgr;
  HDB_NAMESPACE* m_ns = m_mgr.create_namespace("top");
  platform::HDB_SCOPED_CURRENT_NAME_MGR m_current{&m_mgr};
  NETLIST_BUILDER m_b{"top"};
  CDB_ATOM_NODE* m_pin = m_b.atom(CDB_ATOM_DRAVON_IO_IBUF_ENUM, "pin", {}, {{DB_DATA_OUT, 0}});
  int m_n = 0;
};

TEST_F(GENERIC_PLL_TEST, SupportedTypesAreTheIoPllOnDravonOnly) {
  CDB_ATOM_NODE* pll = generic("g", "100 MHz");
  CDB_ATOM_NODE* typed = generic("t", "100 MHz");
  platform::test::add_assignment(m_ns, ACF_VAR_PLL_TYPE, platform::acf_enum_value_to_string(ACF_ENUM_VALUE_PLL_COMP_MODE_1), "t");
  CDB_ATOM_NODE* lut = m_b.lut("lut", 1);
  struct CASE {
    const char* what;
    CDB_ATOM_NODE* atom;
    int family;  // -1: no current device
    bool supported;
  } cases[] = {
      {"a generic PLL on Dravon", pll, DEV_FAMILY_DRAVON, true},
      {"with a PLL type assignment", typed, DEV_FAMILY_DRAVON, true},
      {"on the second Dravon family", pll, 54, true},
      {"a LUT", lut, DEV_FAMILY_DRAVON, false},
      {"no atom", nullptr, DEV_FAMILY_DRAVON, false},
      // Another family is answered, not an internal error.
      {"on Pelgar", pll, DEV_FAMILY_PELGAR, false},
      {"without a current device", pll, -1, false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<platform::SCOPED_CURRENT_DEVICE> device =
        c.family < 0 ? std::make_unique<platform::SCOPED_CURRENT_DEVICE>()
                     : std::make_unique<platform::SCOPED_CURRENT_DEVICE>(
                           DEV_PART_MANAGER().get_typical_part_of(static_cast<DEV_FAMILY_ENUM>(c.family)));
    std::vector<CDB_ATOM_TYPE> types = {CDB_ATOM_DRAVON_CMU_FPLL_ENUM};
    EXPECT_EQ(CUT_GENERIC_PLL_CONVERSION::get_supported_types(c.atom, &types), c.supported);
    EXPECT_EQ(types, c.supported ? std::vector<CDB_ATOM_TYPE>{CDB_ATOM_DRAVON_IOPLL_ENUM} : std::vector<CDB_ATOM_TYPE>{});
  }
  // A type outside the list converts nothing.
  const std::string before = json();
  EXPECT_EQ(CUT_GENERIC_PLL_CONVERSION::convert_atom(pll, CDB_ATOM_DRAVON_CMU_FPLL_ENUM), nullptr);
  EXPECT_EQ(json(), before);
}

const std::vector<std::string> k_nine = {"400 MHz", "200 MHz", "100 MHz", "50 MHz", "25 MHz",
                                         "80 MHz",  "40 MHz",  "20 MHz",  "10 MHz"};

// Loops of one to nine members, frequencies as frequencies or periods: the IOPLL's outputs are
// exactly reference x M / (N x C), in name order, and the netlist stays consistent.
TEST_F(GENERIC_PLL_TEST, LoopsBecomeOneIoPllWithExactOutputs) {
  struct CASE {
    const char* what;
    std::vector<std::string> outputs;
    std::vector<std::string> expected;  // the IOPLL's counter frequencies, in MHz
    bool legal_value_path = false;
  } cases[] = {
      {"one member", {"200 MHz"}, {"200 MHz"}},
      {"two members", {"100 MHz", "50 MHz"}, {"100 MHz", "50 MHz"}},
      {"kHz and GHz", {"125000 kHz", "0.25 GHz"}, {"125 MHz", "250 MHz"}},
      {"periods", {"5 ns", "10 ns", "20 ns"}, {"200 MHz", "100 MHz", "50 MHz"}},
      // 3 ns is 333.333333 MHz: harmonisation takes M 10 and dividers 3 and 10, and moves the
      // reference to the nearest multiple of 30 Hz.
      {"an inexact period", {"3 ns", "10 ns"}, {"333.3333 MHz", "99.99999 MHz"}},
      {"four members", {"400 MHz", "200 MHz", "100 MHz", "25 MHz"}, {"400 MHz", "200 MHz", "100 MHz", "25 MHz"}},
      // Nine, one per counter, on both paths (ten are refused, below).
      {"nine members", k_nine, k_nine},
      {"nine members on the legal-value path", k_nine, k_nine, true},
  };
  int n = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    platform::cfg_set_override("cut_use_generic_pll_converter", c.legal_value_path ? "off" : "on");
    const std::string prefix = "l" + std::to_string(n++) + "_";
    std::vector<CDB_ATOM_NODE*> atoms = loop(prefix, c.outputs);
    CDB_ATOM_NODE* reset = m_b.ff(prefix + "reset");
    m_b.wire(reset, DB_REG_OUT, atoms[0], DB_PLL_RESET);
    std::vector<CDB_ATOM_NODE*> loads;
    for (CDB_ATOM_NODE* atom : atoms) {
      loads.push_back(atom->get_output_term_by_type(DB_PLL_OUTCLK, 0)->get_first_fanout()->get_my_node());
    }
    platform::MSG_CAPTURE capture;
    // Built on the last member: the master is found all the same.
    CDB_ATOM_NODE* iopll = CUT_GENERIC_PLL_CONVERSION::convert_atom(atoms.back(), CDB_ATOM_DRAVON_IOPLL_ENUM);
    ASSERT_NE(iopll, nullptr) << (capture.lines().empty() ? "" : capture.lines().front());
    EXPECT_TRUE(capture.lines().empty()) << capture.lines().front();
    EXPECT_EQ(iopll->get_string_hpath(), prefix + "0|DRAVON_IOPLL");
    for (size_t i = 0; i < atoms.size(); ++i) {
      EXPECT_EQ(m_b.netlist().find_atom_by_path(prefix + std::to_string(i)), nullptr) << "generic atom left";
    }
    EXPECT_TRUE(verify(m_b.netlist()));
    const BIG_TIME reference = time(iopll, CGA_TIME_REFCLK_FREQUENCY);
    const int m = division(iopll, CGA_INT_IOPLL_M_CNT_HI_DIV, CGA_INT_IOPLL_M_CNT_LO_DIV, CGA_BOOL_IOPLL_M_CNT_BYPASS_EN);
    const int nn = division(iopll, CGA_INT_IOPLL_N_CNT_HI_DIV, CGA_INT_IOPLL_N_CNT_LO_DIV, CGA_BOOL_IOPLL_N_CNT_BYPASS_EN);
    EXPECT_EQ(time(iopll, CGA_TIME_VCO_FREQUENCY), reference * BIG_FRACTION(m, nn));
    for (size_t k = 0; k < c.expected.size(); ++k) {
      SCOPED_TRACE(k);
      const BIG_TIME out = time(iopll, k_t1[k]);
      EXPECT_EQ(out.to_string(BIG_TIME::UNIT_MHZ, 6), BIG_TIME(c.expected[k]).to_string(BIG_TIME::UNIT_MHZ, 6));
      const int ck = division(iopll, k_c[k].high, k_c[k].low, k_c[k].bypass);
      EXPECT_EQ(out, reference * BIG_FRACTION(m, static_cast<std::int64_t>(nn) * ck));
      EXPECT_TRUE(flag(iopll, static_cast<CGA_BOOL_DATA_ENUM>(CGA_BOOL_IOPLL_C0_OUT_EN + 0)) || k > 0);
      // Each counter's output name is its member's.
      std::string text;
      EXPECT_TRUE(cga()->get_string_data(iopll, static_cast<CGA_STRING_DATA_ENUM>(CGA_STRING_IOPLL_OUTPUT_TEXT_0 + k), &text));
      EXPECT_EQ(text, prefix + std::to_string(k));
    }
    // Ports: the reference from the pin, the master's reset, the loads on outclk[k] in name order, the lock output,
    // the feedback loop closed on the IOPLL itself, the fixed inputs at VCC.
    EXPECT_EQ(iopll->get_input_term_by_type(DB_PLL_REFCLK)->get_source()->get_my_node(), m_pin);
    ASSERT_NE(iopll->get_input_term_by_type(DB_IOPLL_RESET), nullptr);
    EXPECT_EQ(iopll->get_input_term_by_type(DB_IOPLL_RESET)->get_source()->get_my_node(), reset);
    for (size_t i = 0; i < loads.size(); ++i) {
      const CDB_ATOM_OTERM* driver = loads[i]->get_input_term_by_type(DB_CLOCK)->get_source();
      ASSERT_NE(driver, nullptr);
      EXPECT_EQ(driver->get_my_node(), iopll);
      EXPECT_EQ(driver->get_port_type(), DB_PLL_OUTCLK);
      EXPECT_EQ(driver->get_literal_index(), i) << "counter by name order";
    }
    EXPECT_TRUE(iopll->get_output_term_by_type(DB_IOPLL_LOCKED)->has_fanout());
    EXPECT_EQ(iopll->get_input_term_by_type(DB_IOPLL_FBCLK)->get_source(), iopll->get_output_term_by_type(DB_IOPLL_FBOUT));
    for (DB_INPUT_PORT_TYPE port : {DB_IOPLL_VCC_IN_14262, DB_IOPLL_VCC_IN_761, DB_IOPLL_VCC_IN_14281}) {
      ASSERT_NE(iopll->get_input_term_by_type(port), nullptr);
      EXPECT_TRUE(iopll->get_input_term_by_type(port)->is_vcc());
    }
  }
}

TEST_F(GENERIC_PLL_TEST, ParametersMoveByNameOrderAndTheCompensationAssignmentOnce) {
  // Names sort "b0" < "b1" < "b10": the third record is "b10", counter 2.
  std::vector<CDB_ATOM_NODE*> atoms = loop("b", {"100 MHz", "50 MHz"});
  CDB_ATOM_NODE* extra = generic("b10", "25 MHz");
  m_b.wire(atoms[0], DB_PLL_FBOUTCLK, extra, DB_IPORT_FBCLK);
  load(extra, DB_PLL_OUTCLK);
  // Every connected output of the parameter atom carries the mode: moved once.
  platform::test::add_assignment(m_ns, ACF_VAR_PLL_COMPENSATION_MODE,
                                 platform::acf_enum_value_to_string(ACF_ENUM_VALUE_PLL_COMP_MODE_6), "b1");
  load(atoms[1], DB_PLL_LOCKED);
  CDB_ATOM_NODE* iopll = CUT_GENERIC_PLL_CONVERSION::convert_atom(atoms[0], CDB_ATOM_DRAVON_IOPLL_ENUM);
  ASSERT_NE(iopll, nullptr);
  EXPECT_EQ(time(iopll, CGA_TIME_IOPLL_T1_2), BIG_TIME("25 MHz"));
  std::string text;
  ASSERT_TRUE(cga()->get_string_data(iopll, CGA_STRING_IOPLL_OUTPUT_TEXT_2, &text));
  EXPECT_EQ(text, "b10");
  EXPECT_EQ(integer(iopll, CGA_INT_IOPLL_N_1), 1);
  EXPECT_EQ(time(iopll, CGA_TIME_IOPLL_T2_0), BIG_TIME("0 ps"));
  EXPECT_TRUE(flag(iopll, CGA_BOOL_IOPLL_OUTPUT_FLAG_1));
  // The assignments come from the last record's atom (b10), which carries none: only the user's
  // assignment on b1 exists, and the feedback takes the default ports.
  EXPECT_EQ(assignments_of(ACF_VAR_PLL_COMPENSATION_MODE), 1u);
  EXPECT_TRUE(iopll->get_input_term_by_type(DB_IOPLL_FBCLK)->is_connected());
}

TEST_F(GENERIC_PLL_TEST, TheCompensationModeChoosesFeedbackPortsAndIsMovedOnce) {
  struct CASE {
    ACF_ENUM_VALUE_ENUM mode;
    int parameter;
    DB_INPUT_PORT_TYPE feedback;  // DB_IPORT_FBCLK: no feedback move
  } cases[] = {
      {ACF_ENUM_VALUE_PLL_COMP_MODE_6, 6, DB_IOPLL_FBCLK_ACF},
      {ACF_ENUM_VALUE_PLL_COMP_MODE_0, 0, DB_IPORT_FBCLK},
      {ACF_ENUM_VALUE_PLL_COMP_MODE_1, 1, DB_IOPLL_FBCLK},
      {ACF_ENUM_VALUE_PLL_COMP_MODE_5, 5, DB_IOPLL_FBCLK},
      {ACF_ENUM_VALUE_PLL_COMP_MODE_7, 7, DB_IOPLL_FBCLK},
      {ACF_ENUM_VALUE_PLL_COMP_MODE_4, 4, DB_IOPLL_FBCLK},
  };
  int n = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.parameter);
    const std::string prefix = "c" + std::to_string(n++) + "_";
    std::vector<CDB_ATOM_NODE*> atoms = loop(prefix, {"100 MHz"});
    load(atoms[0], DB_PLL_OUTCLK);  // a second connected output carries the same value
    const size_t before = assignments_of(ACF_VAR_PLL_COMPENSATION_MODE);
    platform::test::add_assignment(m_ns, ACF_VAR_PLL_COMPENSATION_MODE, platform::acf_enum_value_to_string(c.mode), prefix + "0");
    CDB_ATOM_NODE* iopll = CUT_GENERIC_PLL_CONVERSION::convert_atom(atoms[0], CDB_ATOM_DRAVON_IOPLL_ENUM);
    ASSERT_NE(iopll, nullptr);
    // The user's assignment and exactly one made for the IOPLL, though three outputs carry it.
    EXPECT_EQ(assignments_of(ACF_VAR_PLL_COMPENSATION_MODE), before + 2);
    int mode = -1;
    EXPECT_TRUE(cga()->get_enum_data(iopll, CGA_ENUM_COMPENSATION_MODE, &mode));
    EXPECT_EQ(mode, c.parameter);
    for (DB_INPUT_PORT_TYPE port : {DB_IOPLL_FBCLK, DB_IOPLL_FBCLK_ACF, DB_IOPLL_FBCLK_OBUF}) {
      EXPECT_EQ(cdb_iterm_is_connected(iopll->get_input_term_by_type(port), false), port == c.feedback) << port;
    }
    EXPECT_TRUE(verify(m_b.netlist()));
  }
}

// A compensation mode the generic PLL inherits from an instance above it counts as one given on it:
// a mode with a parameter sets it on the IOPLL; one without refuses the conversion, nothing changed.
TEST_F(GENERIC_PLL_TEST, AnInheritedCompensationModeIsTakenOrRefused) {
  {
    std::vector<CDB_ATOM_NODE*> atoms = loop("up5|i", {"100 MHz"});
    platform::test::add_assignment(m_ns, ACF_VAR_PLL_COMPENSATION_MODE,
                                   platform::acf_enum_value_to_string(ACF_ENUM_VALUE_PLL_COMP_MODE_5), "up5");
    CDB_ATOM_NODE* iopll = CUT_GENERIC_PLL_CONVERSION::convert_atom(atoms[0], CDB_ATOM_DRAVON_IOPLL_ENUM);
    ASSERT_NE(iopll, nullptr);
    int mode = -1;
    EXPECT_TRUE(cga()->get_enum_data(iopll, CGA_ENUM_COMPENSATION_MODE, &mode));
    EXPECT_EQ(mode, 5);
  }
  std::vector<CDB_ATOM_NODE*> atoms = loop("upc|i", {"100 MHz"});
  const std::string text = platform::acf_enum_value_to_string(ACF_ENUM_VALUE_FORCE_C0);
  platform::test::add_assignment(m_ns, ACF_VAR_PLL_COMPENSATION_MODE, text, "upc");
  const std::string before = json();
  platform::MSG_CAPTURE capture;
  EXPECT_EQ(CUT_GENERIC_PLL_CONVERSION::convert_atom(atoms[0], CDB_ATOM_DRAVON_IOPLL_ENUM), nullptr);
  EXPECT_EQ(json(), before);
  ASSERT_EQ(capture.texts().size(), 1u);
  EXPECT_NE(capture.texts()[0].find("the compensation mode " + text + " is not supported"), std::string::npos)
      << capture.texts()[0];
}

// The lock output, the master's or another member's, moves onto the device PLL; a loop without a
// connected lock warns once. Both groups.
// A Boolean setting moves as "true" or "false", which reads back as the value it had.
TEST_F(GENERIC_PLL_TEST, BooleanSettingsMoveAsTrueOrFalse) {
  const struct {
    const char* given;
    const char* moved;
    bool value;
  } cases[] = {{"ON", "true", true}, {"off", "false", false}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    const std::string prefix = "s" + std::to_string(n++) + "_";
    std::vector<CDB_ATOM_NODE*> atoms = loop(prefix, {"100 MHz"});
    platform::test::add_assignment(m_ns, ACF_VAR_PLL_GENERIC_SETTING_746, c.given, prefix + "0");
    CDB_ATOM_NODE* iopll = CUT_GENERIC_PLL_CONVERSION::convert_atom(atoms[0], CDB_ATOM_DRAVON_IOPLL_ENUM);
    ASSERT_NE(iopll, nullptr);
    const HDB_ASSIGNMENT* moved = nullptr;
    for (const auto& a : m_ns->get_assignments()) {
      if (a->get_acf_type() == ACF_VAR_PLL_GENERIC_SETTING_746 && a->get_target() == iopll->get_instance_name()->get_relative_path()) {
        moved = a.get();
      }
    }
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->get_value(), c.moved);
    const HDB_BOOL_OPTION* option = HDB_BOOL_OPTION::get_single_option(iopll->get_instance_name(), ACF_VAR_PLL_GENERIC_SETTING_746, true);
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->get_value(), c.value);
  }
}

TEST_F(GENERIC_PLL_TEST, ALoopWithoutConnectedLockWarnsOnce) {
  int n = 0;
  for (const bool cmu : {false, true}) {
    for (const int lock_on : {0, 1, -1}) {  // the member whose lock output has fan-out; -1: none
      SCOPED_TRACE(std::string(cmu ? "CMU fractional PLL" : "IOPLL") + ", lock on member " + std::to_string(lock_on));
      const bool locked = lock_on >= 0;
      std::vector<CDB_ATOM_NODE*> atoms = loop("w" + std::to_string(n++), {"100 MHz", "50 MHz"}, lock_on == 0);
      if (lock_on == 1) load(atoms[1], DB_PLL_LOCKED);
      platform::MSG_CAPTURE capture;
      CDB_ATOM_NODE* device = nullptr;
      if (cmu) {
        CUT_DRAVON_CMU_FPLL_GROUP group(atoms[1]);
        device = cut_run_generic_pll_conversion(group, CDB_ATOM_DRAVON_CMU_FPLL_ENUM);
      } else {
        device = CUT_GENERIC_PLL_CONVERSION::convert_atom(atoms[0], CDB_ATOM_DRAVON_IOPLL_ENUM);
      }
      ASSERT_NE(device, nullptr);
      std::vector<unsigned> ids;
      for (const auto& m : capture.messages()) ids.push_back(m.id);
      EXPECT_EQ(ids, locked ? std::vector<unsigned>{} : std::vector<unsigned>{21300u});
      EXPECT_EQ(CUT_GENERIC_PLL_GROUP::is_port_connected(device, DB_IOPLL_LOCKED, 0), locked);
    }
  }
}

// A refused conversion leaves the saved netlist byte-identical and says why.
TEST_F(GENERIC_PLL_TEST, ARefusedConversionLeavesTheNetlistByteIdentical) {
  struct CASE {
    const char* what;
    std::vector<std::string> outputs;
    bool legal_value_path;
    const char* reason;  // a part of the message
  } cases[] = {
      {"ten outputs on the legal-value path",
       {"100 MHz", "50 MHz", "25 MHz", "20 MHz", "10 MHz", "5 MHz", "4 MHz", "2 MHz", "1 MHz", "200 MHz"},
       true,
       "only support 9"},
      {"an output no counter reaches, converter path", {"100 MHz", "0.001 MHz"}, false, "no counter settings"},
      {"an output no counter reaches, legal-value path", {"100 MHz", "0.001 MHz"}, true, "no counter settings"},
      // Periods are harmonised first: that edit is taken back too.
      {"periods that do not solve", {"3 ns", "7 ps"}, false, "no counter settings"},
  };
  int n = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    platform::cfg_set_override("cut_use_generic_pll_converter", c.legal_value_path ? "off" : "on");
    std::vector<CDB_ATOM_NODE*> atoms = loop("r" + std::to_string(n++) + "_", c.outputs);
    const std::string before = json();
    platform::MSG_CAPTURE capture;
    EXPECT_EQ(CUT_GENERIC_PLL_CONVERSION::convert_atom(atoms[0], CDB_ATOM_DRAVON_IOPLL_ENUM), nullptr);
    EXPECT_EQ(json(), before);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].id, 25750u);
    EXPECT_NE(capture.texts()[0].find(c.reason), std::string::npos) << capture.texts()[0];
  }
  // A missing parameter and an unsupported mode are refused the same way.
  std::vector<CDB_ATOM_NODE*> atoms = loop("p", {"100 MHz"});
  cga()->clear_string_data(atoms[0], CGA_STRING_GPLL_OUTPUT_TEXT);
  std::string before = json();
  {
    platform::MSG_CAPTURE capture;
    EXPECT_EQ(CUT_GENERIC_PLL_CONVERSION::convert_atom(atoms[0], CDB_ATOM_DRAVON_IOPLL_ENUM), nullptr);
    ASSERT_EQ(capture.texts().size(), 1u);
    EXPECT_NE(capture.texts()[0].find("generic PLL \"p0\" has no string parameter"), std::string::npos) << capture.texts()[0];
  }
  EXPECT_EQ(json(), before);
  cga()->set_string_data(atoms[0], CGA_STRING_GPLL_OUTPUT_TEXT, "p0");
  platform::test::add_assignment(m_ns, ACF_VAR_PLL_COMPENSATION_MODE, platform::acf_enum_value_to_string(ACF_ENUM_VALUE_FORCE_C0), "p0");
  before = json();
  EXPECT_EQ(CUT_GENERIC_PLL_CONVERSION::convert_atom(atoms[0], CDB_ATOM_DRAVON_IOPLL_ENUM), nullptr);
  EXPECT_EQ(json(), before);
}

// The device atoms are named below the master's name: a master whose name the name tree refused (a
// netlist file's empty text, a control character, an empty level) has none to give them, and the
// conversion is refused naming the master by its id, for both kinds of device PLL.
TEST_F(GENERIC_PLL_TEST, AMasterWithoutAnInstanceNameIsRefused) {
  const char* const names[] = {"", "g\x7f", "g\t", "g|", "a||g"};
  for (const CDB_ATOM_TYPE type : {CDB_ATOM_DRAVON_IOPLL_ENUM, CDB_ATOM_DRAVON_CMU_FPLL_ENUM}) {
    for (const char* name : names) {
      SCOPED_TRACE(testing::Message() << type << " \"" << name << '"');
      CDB_ATOM_NODE* master = generic(name, "100 MHz");
      m_b.wire(master, DB_PLL_FBOUTCLK, master, DB_IPORT_FBCLK);
      load(master, DB_PLL_OUTCLK);
      load(master, DB_PLL_LOCKED);
      ASSERT_EQ(master->get_instance_name(), nullptr);
      const std::string before = json();
      platform::MSG_CAPTURE capture;
      if (type == CDB_ATOM_DRAVON_IOPLL_ENUM) {
        EXPECT_EQ(CUT_GENERIC_PLL_CONVERSION::convert_atom(master, type), nullptr);
      } else {
        CUT_DRAVON_CMU_FPLL_GROUP group(master);
        EXPECT_EQ(cut_run_generic_pll_conversion(group, type), nullptr);
      }
      EXPECT_EQ(json(), before);
      ASSERT_EQ(capture.messages().size(), 1u);
      EXPECT_EQ(capture.messages()[0].id, 25750u);
      EXPECT_EQ(capture.texts()[0],
                "Generic PLL \"atom with id " + std::to_string(master->get_id()) +
                    "\" cannot be converted to a " + cut_generic_pll_type_text(type) +
                    " atom: the generic PLL has no instance name to name its device atoms by. "
                    "The netlist is left unchanged.");
    }
  }
}

// The IOPLL's outputs are ordered by the paths of the loop's clock outputs: two of one path (a
// netlist file may name two members alike, or both with a text the name tree refuses and the same
// path) are refused, naming the path.
TEST_F(GENERIC_PLL_TEST, TwoClockOutputsOfOnePathAreRefused) {
  const struct {
    const char* first;
    const char* second;
  } rows[] = {{"twin", "twin"}, {"", ""}, {"a||b", "a||b"}};
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.first);
    CDB_ATOM_NODE* master = generic("m" + std::to_string(n++), "100 MHz");
    const std::vector<CDB_ATOM_NODE*> members = {master, generic(row.first, "50 MHz"),
                                                 generic(row.second, "25 MHz")};
    for (CDB_ATOM_NODE* atom : members) {
      m_b.wire(master, DB_PLL_FBOUTCLK, atom, DB_IPORT_FBCLK);
      load(atom, DB_PLL_OUTCLK);
    }
    load(master, DB_PLL_LOCKED);
    const std::string before = json();
    platform::MSG_CAPTURE capture;
    EXPECT_EQ(CUT_GENERIC_PLL_CONVERSION::convert_atom(master, CDB_ATOM_DRAVON_IOPLL_ENUM), nullptr);
    EXPECT_EQ(json(), before);
    ASSERT_EQ(capture.texts().size(), 1u);
    EXPECT_NE(capture.texts()[0].find(std::string("two clock outputs of its loop have the path \"") +
                                      row.first + "\""),
              std::string::npos)
        << capture.texts()[0];
  }
}

// A zero period in an output or the reference, as a netlist file holds it: refused with the user
// error, the loaded netlist unchanged.
TEST_F(GENERIC_PLL_TEST, ZeroPeriodsFromANetlistFileAreRefused) {
  const struct {
    const char* what;
    CGA_TIME_DATA_ENUM id;
    int member;
    const char* reason;
    const char* value = "0 ns";
  } cases[] = {
      {"an output of the master", CGA_TIME_OUTPUT_CLOCK_FREQUENCY, 0,
       "generic PLL \"z0\" has the output clock frequency 0.00 ns, which is not a frequency above zero"},
      {"an output of another member", CGA_TIME_OUTPUT_CLOCK_FREQUENCY, 1,
       "generic PLL \"z1\" has the output clock frequency 0.00 ns, which is not a frequency above zero"},
      {"the reference", CGA_TIME_REFCLK_FREQUENCY, 0,
       "generic PLL \"z0\" has the reference clock frequency 0.00 ns, which is not a frequency above zero"},
      // A zero given as a frequency, not as a period.
      {"the reference at 0 MHz", CGA_TIME_REFCLK_FREQUENCY, 0,
       "generic PLL \"z0\" has the reference clock frequency 0", "0 MHz"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NETLIST_BUILDER b("file" + std::to_string(n++));
    CDB_ATOM_NODE* pin = b.atom(CDB_ATOM_DRAVON_IO_IBUF_ENUM, "pin", {}, {{DB_DATA_OUT, 0}});
    std::vector<CDB_ATOM_NODE*> atoms;
    for (const char* name : {"z0", "z1"}) {
      CDB_ATOM_NODE* atom = b.atom(CDB_ATOM_VELMORAV_PLL_ENUM, name, {{DB_PLL_REFCLK, 0}, {DB_PLL_RESET, 0}, {DB_IPORT_FBCLK, 0}},
                                   {{DB_PLL_OUTCLK, 0}, {DB_PLL_FBOUTCLK, 0}, {DB_PLL_LOCKED, 0}});
      cga()->set_time_data(atom, CGA_TIME_OUTPUT_CLOCK_FREQUENCY, BIG_TIME("10 ns"));  // a period: harmonised
      cga()->set_time_data(atom, CGA_TIME_REFCLK_FREQUENCY, BIG_TIME("100 MHz"));
      cga()->set_time_data(atom, CGA_TIME_GPLL_OUTPUT_TIME, BIG_TIME("0 ps"));
      cga()->set_int_data(atom, CGA_INT_GPLL_OUTPUT_INT, 0);
      cga()->set_string_data(atom, CGA_STRING_GPLL_OUTPUT_TEXT, name);
      cga()->set_bool_data(atom, CGA_BOOL_GPLL_OUTPUT_FLAG, false);
      cga()->set_bool_data(atom, CGA_BOOL_FRACTIONAL_VCO_MULTIPLIER, false);
      b.wire(pin, DB_DATA_OUT, atom, DB_PLL_REFCLK);
      atoms.push_back(atom);
    }
    for (CDB_ATOM_NODE* atom : atoms) b.wire(atoms[0], DB_PLL_FBOUTCLK, atom, DB_IPORT_FBCLK);
    for (CDB_ATOM_NODE* atom : atoms) b.wire(atom, DB_PLL_OUTCLK, b.ff(atom->get_string_hpath() + "_load"), DB_CLOCK);
    cga()->set_time_data(atoms[c.member], c.id, BIG_TIME(c.value));
    std::unique_ptr<CDB_ATOM_NETLIST> loaded;
    std::string error;
    ASSERT_TRUE(platform::cdb_netlist_from_json(platform::cdb_netlist_to_json(b.netlist()), "z.json", &loaded, &error)) << error;
    const std::string before = platform::cdb_netlist_to_json(*loaded);
    platform::MSG_CAPTURE capture;
    EXPECT_EQ(CUT_GENERIC_PLL_CONVERSION::convert_atom(loaded->find_atom_by_path("z1"), CDB_ATOM_DRAVON_IOPLL_ENUM), nullptr);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].id, 25750u);
    EXPECT_NE(capture.texts()[0].find(c.reason), std::string::npos) << capture.texts()[0];
    EXPECT_EQ(platform::cdb_netlist_to_json(*loaded), before);
  }
}

TEST_F(GENERIC_PLL_TEST, UndoTakesBackEveryEdit) {
  std::vector<CDB_ATOM_NODE*> atoms = loop("u", {"5 ns", "3 ns"});
  CDB_ATOM_NODE* sink = atoms[1]->get_output_term_by_type(DB_PLL_OUTCLK)->get_first_fanout()->get_my_node();
  const std::string before = json();
  {
    CUT_DRAVON_IOPLL_GROUP group(atoms[0]);
    ASSERT_TRUE(group.is_formed());
    ASSERT_TRUE(group.check_conversion(nullptr));
    ASSERT_NE(group.create_nodes(), nullptr);
    group.move_parameters();
    group.move_ports();
    group.set_parameters();
    EXPECT_NE(sink->get_input_term_by_type(DB_CLOCK)->get_source()->get_my_node(), atoms[1]);
  }
  // Destroyed without being converted: the generic atoms drive their loads again.
  EXPECT_EQ(sink->get_input_term_by_type(DB_CLOCK)->get_source()->get_my_node(), atoms[1]);
  EXPECT_TRUE(verify(m_b.netlist()));
  EXPECT_EQ(time(atoms[1], CGA_TIME_OUTPUT_CLOCK_FREQUENCY), BIG_TIME("3 ns"));
  EXPECT_EQ(m_b.netlist().find_atom_by_path("u0|DRAVON_IOPLL"), nullptr);
  (void)before;
}

// Without a connected clock output anywhere, the one output record (and the CMU group's one entry)
// stands for the master, not for the last atom the walk met.
TEST_F(GENERIC_PLL_TEST, WithoutConnectedClockOutputsTheMasterStandsForTheDevicePll) {
  CDB_ATOM_NODE* master = generic("n0", "100 MHz");
  CDB_ATOM_NODE* other = generic("n1", "50 MHz");
  for (CDB_ATOM_NODE* atom : {master, other}) m_b.wire(master, DB_PLL_FBOUTCLK, atom, DB_IPORT_FBCLK);
  {
    CUT_DRAVON_IOPLL_GROUP group(other);
    ASSERT_EQ(group.get_output_records().size(), 1u);
    EXPECT_EQ(group.get_output_records().begin()->name, "");
    EXPECT_EQ(group.get_output_records().begin()->generic_pll_atom_node, master);
  }
  CUT_DRAVON_CMU_FPLL_GROUP group(other);
  EXPECT_EQ(group.get_output_generic_pll_atoms(), std::list<CDB_ATOM_NODE*>{master});
}

TEST_F(GENERIC_PLL_TEST, ALoopWithoutMasterIsReportedAndKept) {
  CDB_ATOM_NODE* a = generic("a", "100 MHz");
  CDB_ATOM_NODE* lut = m_b.lut("lut", 1);
  m_b.wire(lut, DB_COMB_OUT, a, DB_IPORT_FBCLK);
  CDB_ATOM_NODE* unfed = generic("unfed", "100 MHz");
  struct CASE {
    CDB_ATOM_NODE* atom;
    const char* port;
  } cases[] = {{a, "fboutclk"}, {unfed, "fbclk"}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.port);
    const std::string before = json();
    platform::MSG_CAPTURE capture;
    EXPECT_EQ(CUT_GENERIC_PLL_CONVERSION::convert_atom(c.atom, CDB_ATOM_DRAVON_IOPLL_ENUM), nullptr);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].id, 15019u);
    EXPECT_NE(capture.texts()[0].find(std::string("\"") + c.port + "\""), std::string::npos) << capture.texts()[0];
    EXPECT_EQ(json(), before);
  }
}

// Harmonisation: the chosen multiplier has the smallest total error of every multiplier 1..512
// (a brute-force search here), the reference moves by at most a thousandth, and every output is
// then exactly reference x M / K.
TEST_F(GENERIC_PLL_TEST, HarmonisationMatchesABruteForceSearch) {
  struct CASE {
    const char* what;
    std::string reference;
    std::vector<std::string> outputs;
    bool changes_reference;
  } cases[] = {
      {"exact fractions keep the reference", "100 MHz", {"5 ns", "10 ns", "40 ns"}, false},
      {"a third", "100 MHz", {"3 ns"}, true},
      {"sevenths", "100 MHz", {"7 ns", "3 ns"}, true},
      {"a reference nudged", "99.999 MHz", {"3 ns", "7 ns", "11 ns"}, true},
      // M 1 and M 2 tie; the smaller keeps the dividers' multiple at 2, which the reference is.
      {"ties keep the smaller multiplier", "100.000002 MHz", {"20 ns"}, false},
  };
  int n = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<CDB_ATOM_NODE*> atoms;
    for (size_t i = 0; i < c.outputs.size(); ++i) {
      atoms.push_back(generic("h" + std::to_string(n) + "_" + std::to_string(i), c.outputs[i], c.reference));
    }
    ++n;
    for (CDB_ATOM_NODE* atom : atoms) m_b.wire(atoms[0], DB_PLL_FBOUTCLK, atom, DB_IPORT_FBCLK);
    // The frequencies as whole hertz after the unit normalisation.
    auto hz = [](const std::string& text) {
      return BIG_TIME(BIG_TIME(text).to_string(BIG_TIME::UNIT_MHZ, 6)).to_unit(BIG_TIME::UNIT_HZ).get_value().truncate();
    };
    const std::int64_t r = hz(c.reference);
    std::vector<std::int64_t> f;
    for (const std::string& o : c.outputs) f.push_back(hz(o));
    // Brute force: the smallest total error (ties: the smaller M); a divider below 1 drops M.
    std::int64_t best_m = 0;
    std::int64_t best = INT64_MAX;
    for (std::int64_t m = 1; m <= 512; ++m) {
      std::int64_t e = 0;
      bool dropped = false;
      for (std::int64_t fj : f) {
        const std::int64_t k = (r * m + fj / 2) / fj;
        if (k < 1) {
          dropped = true;
          break;
        }
        e += std::llabs(r * m / k - fj);
      }
      if (!dropped && e < best) best = e, best_m = m;
    }
    // The reference: the nearest multiple of the dividers' least common multiple, when that is
    // within a thousandth.
    std::int64_t d = 1;
    for (std::int64_t fj : f) d = std::lcm(d, (r * best_m + fj / 2) / fj);
    const std::int64_t nearest = d > 1 ? (r + d / 2) / d * d : r;
    const std::int64_t expected_reference = std::llabs(nearest - r) * 1000 <= r ? nearest : r;
    EXPECT_EQ(expected_reference != r, c.changes_reference);
    CUT_DRAVON_IOPLL_GROUP group(atoms[0]);
    ASSERT_TRUE(group.is_formed());
    for (size_t j = 0; j < atoms.size(); ++j) {
      const BIG_TIME ref = time(atoms[j], CGA_TIME_REFCLK_FREQUENCY);
      const BIG_TIME out = time(atoms[j], CGA_TIME_OUTPUT_CLOCK_FREQUENCY);
      EXPECT_EQ(ref.get_unit(), BIG_TIME::UNIT_MHZ);
      const std::int64_t r2 = ref.to_unit(BIG_TIME::UNIT_HZ).get_value().truncate();
      EXPECT_LE(std::llabs(r2 - r) * 1000, r);
      EXPECT_EQ(r2, expected_reference);
      const std::int64_t k = (r * best_m + f[j] / 2) / f[j];
      EXPECT_EQ(out, ref * BIG_FRACTION(best_m, k)) << j;
    }
    group.set_converted();  // keep the harmonised values out of the undo; the atoms go
  }
}

// The shipped Dravon tables with every output period bound at 0 (none), current for the scope: the
// legal-output pass then leaves a frequency as the design gives it, up to 2^63 - 1 Hz.
class UNBOUNDED_OUTPUT_TABLES {
 public:
  UNBOUNDED_OUTPUT_TABLES() {
    std::string text;
    EXPECT_TRUE(platform::read_file_text(platform::dev_data_dir() + "/dravon.pll.json", &text));
    text = std::regex_replace(text, std::regex(R"re("output_(min|max)_period": [0-9]+)re"), R"("output_$1_period": 0)");
    auto tables = std::make_unique<PLLC_PLL_MANAGER>();
    std::string error;
    EXPECT_TRUE(tables->read_text(text, "dravon.pll.json", &error)) << error;
    m_previous = platform::pll_exchange_device_tables(std::move(tables));
  }
  ~UNBOUNDED_OUTPUT_TABLES() { (void)platform::pll_exchange_device_tables(std::move(m_previous)); }
  UNBOUNDED_OUTPUT_TABLES(const UNBOUNDED_OUTPUT_TABLES&) = delete;
  UNBOUNDED_OUTPUT_TABLES& operator=(const UNBOUNDED_OUTPUT_TABLES&) = delete;

 private:
  std::unique_ptr<PLLC_PLL_MANAGER> m_previous;
};

// Frequencies at the end of 64 bits of hertz: an output x M / divider, a divider and a reference
// that 64 bits hold are harmonised; one past leaves every frequency as the design gave it. So does
// a reference that would move by more than a thousandth of itself.
TEST_F(GENERIC_PLL_TEST, HarmonisationAtTheEndOfSixtyFourBits) {
  const UNBOUNDED_OUTPUT_TABLES tables;
  const auto hz = [](std::int64_t value) { return BIG_TIME(BIG_FRACTION(value, 1), BIG_TIME::UNIT_HZ); };
  struct CASE {
    const char* what;
    std::int64_t reference;
    std::vector<std::int64_t> outputs;
    std::vector<std::int64_t> expected;  // the outputs after the group is formed
    std::int64_t expected_reference = 0;  // the reference after it; 0: as given
  } cases[] = {
      // M 2, divider 1: the output becomes twice the reference, 2^63 - 2.
      {"an output at 2^63 - 2", 4611686018427387903, {9223372036854775805}, {9223372036854775806}},
      // M 2, divider 1: twice the reference is 2^63.
      {"an output at 2^63", 4611686018427387904, {9223372036854775807}, {9223372036854775807}},
      // M 1: the divider of 1 Hz is the reference itself, 2^63 - 1.
      {"a divider of 2^63 - 1", 9223372036854775807, {1}, {1}},
      // M 2 (a third of twice the reference is exact): the divider of 1 Hz is 2^64 - 4.
      {"a divider of 2^64 - 4", 9223372036854775806, {1, 6148914691236517204}, {1, 6148914691236517204}},
      // The reference moves by at most a thousandth of itself. M 4, divider 37: 1000 Hz becomes
      // 999 Hz, a change of exactly a thousandth, and the output 999 / 37 x 4 = 108 Hz.
      {"a change of a thousandth", 1000, {108}, {108}, 999},
      // M 3, divider 25: 999 Hz would become 1000 Hz, a change of more than a thousandth.
      {"a change of more than a thousandth", 999, {119}, {119}},
      // M 1, dividers 2^61 and (2^62 + 1) / 3, whose least common multiple is beyond 64 bits.
      {"a common multiple beyond 64 bits", 4611686018427387904, {2, 3}, {2, 3}},
      // M 5, divider 5764607523034234879: the reference rounded to a multiple of it is beyond 64 bits.
      {"a rounded reference beyond 64 bits", 9223372036854775807, {8}, {8}},
  };
  int n = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<CDB_ATOM_NODE*> atoms;
    for (size_t i = 0; i < c.outputs.size(); ++i) {
      CDB_ATOM_NODE* atom = generic("w" + std::to_string(n) + "_" + std::to_string(i), "1 MHz");
      cga()->set_time_data(atom, CGA_TIME_REFCLK_FREQUENCY, hz(c.reference));
      // Given as a period (1 / f s): the group harmonises a loop that gives one.
      cga()->set_time_data(atom, CGA_TIME_OUTPUT_CLOCK_FREQUENCY, BIG_TIME(BIG_FRACTION(1, c.outputs[i]), BIG_TIME::UNIT_S));
      atoms.push_back(atom);
    }
    ++n;
    for (CDB_ATOM_NODE* atom : atoms) m_b.wire(atoms[0], DB_PLL_FBOUTCLK, atom, DB_IPORT_FBCLK);
    CUT_DRAVON_IOPLL_GROUP group(atoms[0]);
    ASSERT_TRUE(group.is_formed());
    for (size_t j = 0; j < atoms.size(); ++j) {
      EXPECT_EQ(time(atoms[j], CGA_TIME_REFCLK_FREQUENCY), hz(c.expected_reference != 0 ? c.expected_reference : c.reference))
          << j;
      EXPECT_EQ(time(atoms[j], CGA_TIME_OUTPUT_CLOCK_FREQUENCY), hz(c.expected[j])) << j;
    }
    group.set_converted();
  }
}

// Every member is harmonised, also beyond eighteen.
TEST_F(GENERIC_PLL_TEST, HarmonisationTakesEveryMember) {
  std::vector<std::string> outputs(20, "3 ns");
  std::vector<CDB_ATOM_NODE*> atoms;
  for (size_t i = 0; i < outputs.size(); ++i) atoms.push_back(generic("e" + std::to_string(i), outputs[i]));
  for (CDB_ATOM_NODE* atom : atoms) m_b.wire(atoms[0], DB_PLL_FBOUTCLK, atom, DB_IPORT_FBCLK);
  CUT_DRAVON_IOPLL_GROUP group(atoms[5]);
  ASSERT_EQ(group.get_all_generic_pll_atoms().size(), 20u);
  // M 10, every divider 3: the reference moves to 99.999999 MHz and every output is a third of ten
  // times it; the first two, beyond the last eighteen, too.
  for (CDB_ATOM_NODE* atom : atoms) {
    EXPECT_EQ(time(atom, CGA_TIME_REFCLK_FREQUENCY).to_raw_string(), "99.999999 MHz") << atom->get_string_hpath();
    EXPECT_EQ(time(atom, CGA_TIME_OUTPUT_CLOCK_FREQUENCY).to_raw_string(), "333.33333 MHz") << atom->get_string_hpath();
  }
  group.set_converted();
}

// The converter and the legal-value tables give the same IOPLL; only the second asks the tables,
// one query per parameter in its fixed order after the VCO query.
TEST_F(GENERIC_PLL_TEST, BothParameterPathsSetTheSameValues) {
  const std::vector<std::string> outputs = {"300 MHz", "100 MHz", "75 MHz"};
  std::vector<CDB_ATOM_NODE*> a = loop("x", outputs);
  std::vector<CDB_ATOM_NODE*> b = loop("y", outputs);
  CDB_ATOM_NODE* converted = nullptr;
  CDB_ATOM_NODE* tabled = nullptr;
  {
    PLL_LEGAL_VALUE_LOG log;
    converted = CUT_GENERIC_PLL_CONVERSION::convert_atom(a[0], CDB_ATOM_DRAVON_IOPLL_ENUM);
    EXPECT_TRUE(log.calls().empty());
  }
  platform::cfg_set_override("cut_use_generic_pll_converter", "off");
  std::vector<std::string> queries;
  {
    PLL_LEGAL_VALUE_LOG log;
    tabled = CUT_GENERIC_PLL_CONVERSION::convert_atom(b[0], CDB_ATOM_DRAVON_IOPLL_ENUM);
    for (const PLL_LEGAL_VALUE_CALL& call : log.calls()) queries.push_back(call.query);
  }
  ASSERT_NE(converted, nullptr);
  ASSERT_NE(tabled, nullptr);
  ASSERT_EQ(queries.size(), 126u);
  EXPECT_EQ(queries[0], "cal_get_pll_output_clock_frequency_generic_pll_legal_values");
  EXPECT_EQ(queries[1], "cal_get_iopll_pll_fbclk_mux_1_dravon_pll_config_legal_values");
  EXPECT_EQ(queries[15], "cal_get_iopll_pll_c_counter_0_high_dravon_pll_config_legal_values");
  EXPECT_EQ(queries[125], "cal_get_iopll_pll_ctrl_override_setting_dravon_pll_config_legal_values");
  EXPECT_EQ(time(converted, CGA_TIME_VCO_FREQUENCY), time(tabled, CGA_TIME_VCO_FREQUENCY));
  for (const PLL_LEGAL_KEY_ROW& row : pll_legal_key_rows()) {
    if (row.group != PLL_LEGAL_GROUP::IOPLL) continue;
    SCOPED_TRACE(row.key);
    switch (row.kind) {
      case PLL_LEGAL_KIND::ENUM: {
        int x = -1, y = -2;
        EXPECT_TRUE(cga()->get_enum_data(converted, static_cast<CGA_ENUM_DATA_ENUM>(row.parameter), &x));
        EXPECT_TRUE(cga()->get_enum_data(tabled, static_cast<CGA_ENUM_DATA_ENUM>(row.parameter), &y));
        EXPECT_EQ(x, y);
        break;
      }
      case PLL_LEGAL_KIND::INT:
        EXPECT_EQ(integer(converted, static_cast<CGA_INT_DATA_ENUM>(row.parameter)),
                  integer(tabled, static_cast<CGA_INT_DATA_ENUM>(row.parameter)));
        break;
      case PLL_LEGAL_KIND::BOOL:
        EXPECT_EQ(flag(converted, static_cast<CGA_BOOL_DATA_ENUM>(row.parameter)),
                  flag(tabled, static_cast<CGA_BOOL_DATA_ENUM>(row.parameter)));
        break;
      case PLL_LEGAL_KIND::TIME:
        break;
    }
  }
  // What the values are: counters 0..2 used, 3..8 bypassed and off.
  EXPECT_TRUE(flag(tabled, CGA_BOOL_IOPLL_C0_OUT_EN));
  EXPECT_TRUE(flag(tabled, CGA_BOOL_IOPLL_C2_OUT_EN));
  EXPECT_FALSE(flag(tabled, CGA_BOOL_IOPLL_C3_OUT_EN));
  EXPECT_TRUE(flag(tabled, CGA_BOOL_IOPLL_C_CNT_3_BYPASS_EN));
  EXPECT_TRUE(flag(tabled, CGA_BOOL_IOPLL_VCO_PH0_EN));
  EXPECT_TRUE(flag(tabled, CGA_BOOL_IOPLL_ENABLE));
}

TEST_F(GENERIC_PLL_TEST, TheCmuFractionalPllGroupMakesTwoAtoms) {
  std::vector<CDB_ATOM_NODE*> atoms = loop("f", {"200 MHz", "100 MHz"});
  std::vector<std::string> queries;
  CDB_ATOM_NODE* fpll = nullptr;
  {
    PLL_LEGAL_VALUE_LOG log;
    CUT_DRAVON_CMU_FPLL_GROUP group(atoms[1]);
    ASSERT_EQ(group.get_output_generic_pll_atoms().size(), 2u);
    fpll = cut_run_generic_pll_conversion(group, CDB_ATOM_DRAVON_CMU_FPLL_ENUM);
    for (const PLL_LEGAL_VALUE_CALL& call : log.calls()) queries.push_back(call.query);
  }
  ASSERT_NE(fpll, nullptr);
  EXPECT_TRUE(verify(m_b.netlist()));
  CDB_ATOM_NODE* select = m_b.netlist().find_atom_by_path("f0|DRAVON_CMU_FPLL_REFCLK_SELECT");
  ASSERT_NE(select, nullptr);
  EXPECT_EQ(select->get_input_term_by_type(DB_PLL_REFCLK)->get_source()->get_my_node(), m_pin);
  EXPECT_EQ(fpll->get_input_term_by_type(DB_PLL_REFCLK)->get_source()->get_my_node(), select);
  EXPECT_EQ(time(fpll, CGA_TIME_IOPLL_T1_1), BIG_TIME("100 MHz"));
  ASSERT_EQ(queries.size(), 1u + 10u + 69u);
  EXPECT_EQ(queries[1], "cal_get_cmu_fpll_refclk_select_pll_sw_refclk_src_dravon_pll_config_legal_values");
  EXPECT_EQ(queries[11], "cal_get_cmu_fpll_pll_m_counter_in_src_dravon_pll_config_legal_values");
  int source = -1;
  EXPECT_TRUE(cga()->get_enum_data(select, CGA_ENUM_CMU_FPLL_PLL_CLKIN_0_SRC, &source));
  EXPECT_EQ(source, CDB_CMU_FPLL_PLL_CLKIN_0_SRC_PLL_CLKIN_0_SRC_LVPECL);
  const int m = integer(fpll, CGA_INT_CMU_FPLL_M_CNT_DIV);
  const int n = integer(fpll, CGA_INT_CMU_FPLL_N_CNT_DIV);
  EXPECT_EQ(time(fpll, CGA_TIME_IOPLL_T1_0), BIG_TIME("100 MHz") * BIG_FRACTION(m, static_cast<std::int64_t>(n) * integer(fpll, CGA_INT_CMU_FPLL_C_CNT_0_DIV)));
  // Four outputs, one per counter, convert: the fourth by name order takes counter 3.
  std::vector<CDB_ATOM_NODE*> four = loop("q", {"200 MHz", "100 MHz", "50 MHz", "25 MHz"});
  CDB_ATOM_NODE* fourth_load = four[3]->get_output_term_by_type(DB_PLL_OUTCLK, 0)->get_first_fanout()->get_my_node();
  {
    CUT_DRAVON_CMU_FPLL_GROUP group(four[0]);
    CDB_ATOM_NODE* converted = cut_run_generic_pll_conversion(group, CDB_ATOM_DRAVON_CMU_FPLL_ENUM);
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(time(converted, CGA_TIME_IOPLL_T1_3), BIG_TIME("25 MHz"));
    const CDB_ATOM_OTERM* driver = fourth_load->get_input_term_by_type(DB_CLOCK)->get_source();
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->get_my_node(), converted);
    EXPECT_EQ(driver->get_literal_index(), 3u);
  }
  // Five outputs are more than the four counters: refused before any edit.
  std::vector<CDB_ATOM_NODE*> five = loop("v", {"100 MHz", "50 MHz", "25 MHz", "20 MHz", "10 MHz"});
  const std::string before = json();
  {
    platform::MSG_CAPTURE capture;
    CUT_DRAVON_CMU_FPLL_GROUP group(five[0]);
    EXPECT_EQ(cut_run_generic_pll_conversion(group, CDB_ATOM_DRAVON_CMU_FPLL_ENUM), nullptr);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_NE(capture.texts()[0].find("only support 4"), std::string::npos);
  }
  EXPECT_EQ(json(), before);
}

TEST_F(GENERIC_PLL_TEST, LookupsAndNamesOfCreatedAtoms) {
  std::vector<CDB_ATOM_NODE*> atoms = loop("k", {"100 MHz"});
  CUT_DRAVON_IOPLL_GROUP group(atoms[0]);
  CDB_ATOM_NODE* first = group.create_nodes();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(group.get_family_atom_by_basic_type(CDB_ATOM_IOPLL_ENUM, 1), nullptr);
  CDB_ATOM_NODE* second = group.create_nodes();
  EXPECT_EQ(second->get_string_hpath(), "k0|DRAVON_IOPLL~1");
  EXPECT_EQ(group.get_family_atom_by_basic_type(CDB_ATOM_IOPLL_ENUM, 0), first);
  EXPECT_EQ(group.get_family_atom_by_basic_type(CDB_ATOM_IOPLL_ENUM, 1), second);
  EXPECT_EQ(group.get_family_atom_by_atom_type(CDB_ATOM_DRAVON_IOPLL_ENUM, 2), nullptr);
  EXPECT_EQ(group.get_generic_atom(second, 0), atoms[0]);
  EXPECT_EQ(group.get_generic_atom(nullptr, 0), nullptr);
  EXPECT_EQ(platform::test::internal_error_text([&] { group.get_generic_atom(atoms[0], 0); }),
            "family_atom_node->get_atom_type() != CDB_ATOM_VELMORAV_PLL_ENUM");
  EXPECT_EQ(platform::test::internal_error_text([&] { group.get_family_atom_by_basic_type(CDB_ATOM_PLL_ENUM, 0); }),
            "atom_basic_type != CDB_ATOM_PLL_ENUM");
}

TEST_F(GENERIC_PLL_TEST, ConnectivityQueries) {
  CDB_ATOM_NODE* a = generic("q", "100 MHz");
  CDB_ATOM_NODE* obuf = m_b.atom(CDB_ATOM_DRAVON_IO_OBUF_ENUM, "obuf", {{DB_DATA_IN, 0}}, {});
  m_b.wire(a, DB_PLL_FBOUTCLK, obuf, DB_DATA_IN);
  load(a, DB_PLL_OUTCLK);
  m_b.vcc(a, DB_PLL_RESET);
  const CDB_ATOM_OTERM* fbout = a->get_output_term_by_type(DB_PLL_FBOUTCLK);
  const CDB_ATOM_OTERM* clock = a->get_output_term_by_type(DB_PLL_OUTCLK);
  const CDB_ATOM_OTERM* locked = a->get_output_term_by_type(DB_PLL_LOCKED);
  struct CASE {
    const char* what;
    bool got, expected;
  } cases[] = {
      {"feedback drives an output buffer", CUT_GENERIC_PLL_GROUP::drives_basic_type(fbout, CDB_ATOM_IO_OBUF_ENUM), true},
      {"a clock drives no output buffer", CUT_GENERIC_PLL_GROUP::drives_basic_type(clock, CDB_ATOM_IO_OBUF_ENUM), false},
      {"an output without fan-out", CUT_GENERIC_PLL_GROUP::drives_basic_type(locked, CDB_ATOM_IO_OBUF_ENUM), false},
      {"no output", CUT_GENERIC_PLL_GROUP::drives_basic_type(nullptr, CDB_ATOM_IO_OBUF_ENUM), false},
      {"a driven input", CUT_GENERIC_PLL_GROUP::is_port_connected(a, DB_PLL_REFCLK, 0), true},
      {"a tied input", CUT_GENERIC_PLL_GROUP::is_port_connected(a, DB_PLL_RESET, 0), true},
      {"an open input", CUT_GENERIC_PLL_GROUP::is_port_connected(a, DB_IPORT_FBCLK, 0), false},
      {"a missing input", CUT_GENERIC_PLL_GROUP::is_port_connected(a, DB_PLL_REFCLK, 1), false},
      {"an output with fan-out", CUT_GENERIC_PLL_GROUP::is_port_connected(a, DB_PLL_OUTCLK, 0), true},
      {"an output without", CUT_GENERIC_PLL_GROUP::is_port_connected(a, DB_PLL_LOCKED, 0), false},
      {"a driven input's source", CUT_GENERIC_PLL_GROUP::is_source_connected(a->get_input_term_by_type(DB_PLL_REFCLK)), true},
      {"a tied input has no source", CUT_GENERIC_PLL_GROUP::is_source_connected(a->get_input_term_by_type(DB_PLL_RESET)), false},
      {"no input", CUT_GENERIC_PLL_GROUP::is_source_connected(nullptr), false},
  };
  for (const CASE& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST_F(GENERIC_PLL_TEST, PortTransfers) {
  std::vector<CDB_ATOM_NODE*> atoms = loop("t", {"100 MHz"});
  m_b.gnd(atoms[0], DB_PLL_RESET);
  CUT_DRAVON_IOPLL_GROUP group(atoms[0]);
  CDB_ATOM_NODE* iopll = group.create_nodes();
  // A tied input stays tied, with the device port as its usage.
  EXPECT_TRUE(group.move_port(atoms[0], DB_PLL_RESET, 0, iopll, DB_IOPLL_RESET, 0));
  EXPECT_TRUE(iopll->get_input_term_by_type(DB_IOPLL_RESET)->is_gnd());
  EXPECT_TRUE(iopll->get_input_term_by_type(DB_IOPLL_RESET)->is_used_as(DB_IOPLL_RESET));
  // Onto a connected device input: an internal error; from an unconnected generic input: false.
  EXPECT_EQ(platform::test::internal_error_text([&] { group.move_port(atoms[0], DB_PLL_RESET, 0, iopll, DB_IOPLL_RESET, 0); }),
            "!cdb_is_connected(family_pll_atom_iterm)");
  EXPECT_FALSE(group.move_port(atoms[0], DB_IPORT_FBCLK, 1, iopll, DB_IOPLL_FBCLK_ACF, 0));
  // An output without fan-out moves nothing; a null generic atom counts as moved.
  EXPECT_FALSE(group.move_port(atoms[0], DB_PLL_LOCKED, 1, iopll, DB_IOPLL_LOCKED, 0));
  EXPECT_TRUE(group.move_port(nullptr, DB_PLL_LOCKED, 0, iopll, DB_IOPLL_LOCKED, 0));
  // connect_port replaces a driver, and makes a named output where the source has none.
  CDB_ATOM_NODE* lut = m_b.lut("drv", 1);
  group.connect_port(lut, DB_COMB_OUT, 0, iopll, DB_IOPLL_RESET, 0);
  EXPECT_EQ(iopll->get_input_term_by_type(DB_IOPLL_RESET)->get_source()->get_my_node(), lut);
  group.connect_port(iopll, DB_IOPLL_LOCKED, 2, iopll, DB_IOPLL_RESET, 0);
  const CDB_ATOM_OTERM* made = iopll->get_output_term_by_type(DB_IOPLL_LOCKED, 2);
  ASSERT_NE(made, nullptr);
  std::string name;
  made->append_name_to(name);
  EXPECT_EQ(name, "t0|DRAVON_IOPLL|_iopll_locked2");
  // An output that exists but drives nothing is made afresh, with the same name rule.
  CDB_ATOM_OTERM* idle = iopll->set_output_term_by_type(DB_IOPLL_LOCKED, 3);
  idle->set_name("t0|old_name");
  group.connect_port(iopll, DB_IOPLL_LOCKED, 3, iopll, DB_IOPLL_RESET, 0);
  name.clear();
  iopll->get_output_term_by_type(DB_IOPLL_LOCKED, 3)->append_name_to(name);
  EXPECT_EQ(name, "t0|DRAVON_IOPLL|_iopll_locked3");
  EXPECT_EQ(iopll->get_input_term_by_type(DB_IOPLL_RESET)->get_source(), iopll->get_output_term_by_type(DB_IOPLL_LOCKED, 3));
  // One that drives something keeps its name.
  CDB_ATOM_NODE* busy = m_b.lut("busy", 1);
  load(busy, DB_COMB_OUT);
  std::string before;
  busy->get_output_term_by_type(DB_COMB_OUT)->append_name_to(before);
  group.connect_port(busy, DB_COMB_OUT, 0, iopll, DB_IOPLL_RESET, 0);
  name.clear();
  busy->get_output_term_by_type(DB_COMB_OUT)->append_name_to(name);
  EXPECT_EQ(name, before);
  EXPECT_TRUE(verify(m_b.netlist()));
}

TEST_F(GENERIC_PLL_TEST, TheDebugDumpStaysInsideTheProjectDirectory) {
  platform::test::SCOPED_TEMP_DIR dir;
  const std::string project = dir.path("project");
  std::filesystem::create_directories(project + "/sub");
  std::filesystem::create_directories(dir.path("project2"));
  std::filesystem::create_directories(dir.path("project_other"));
  std::filesystem::create_symlink("../project2", project + "/out");
  std::filesystem::create_symlink("..", project + "/sub/in");
  platform::SCOPED_PROJECT_DIR_PATH scoped(project);
  CDB_ATOM_NODE* atom = generic("d", "100 MHz");
  generic("other_atom", "100 MHz");
  struct CASE {
    const char* name;
    bool on;
    const char* written;  // below the temporary directory; null: nothing written
  } cases[] = {
      {"a.dump", false, nullptr},
      {"a.dump", true, "project/a.dump"},
      {"sub/b.dump", true, "project/sub/b.dump"},
      {"../c.dump", true, nullptr},
      {"sub/../../d.dump", true, nullptr},
      {"/tmp/e.dump", true, nullptr},
      {"", true, nullptr},
      // Inside is decided by path components, not by the text's start: a sibling directory whose
      // name starts like the project's is outside, a path that comes back in is inside, and the
      // project directory itself is no file to write.
      {"../project2/f.dump", true, nullptr},
      {"../project_other/f.dump", true, nullptr},
      {"../project/g.dump", true, "project/g.dump"},
      {"sub/../h.dump", true, "project/h.dump"},
      {".", true, nullptr},
      {"sub/..", true, nullptr},
      {"../project", true, nullptr},
      // A link below the project is never written through, wherever it points.
      {"out/i.dump", true, nullptr},
      {"sub/in/j.dump", true, nullptr},
      {"sub", true, nullptr},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    platform::cfg_set_override("cut_generic_pll_conversion_debug_dump", c.on ? "on" : "off");
    platform::MSG_CAPTURE capture;
    CUT_GENERIC_PLL_CONVERSION::debug_dump(nullptr, c.name, atom);
    if (c.written != nullptr) {
      EXPECT_TRUE(std::filesystem::exists(dir.path(c.written)));
      EXPECT_TRUE(capture.messages().empty());
    } else if (c.on) {
      ASSERT_EQ(capture.messages().size(), 1u);
      EXPECT_EQ(capture.messages()[0].id, 25751u);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path("c.dump")));
  EXPECT_FALSE(std::filesystem::exists(dir.path("d.dump")));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path("project2")));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path("project_other")));
  EXPECT_FALSE(std::filesystem::exists(project + "/j.dump"));
  // A project directory named with a trailing separator is the same directory.
  {
    platform::SCOPED_PROJECT_DIR_PATH slash(project + "/");
    platform::MSG_CAPTURE capture;
    CUT_GENERIC_PLL_CONVERSION::debug_dump(nullptr, "k.dump", atom);
    EXPECT_TRUE(capture.messages().empty());
    EXPECT_TRUE(std::filesystem::exists(project + "/k.dump"));
    CUT_GENERIC_PLL_CONVERSION::debug_dump(nullptr, "../project2/k.dump", atom);
    EXPECT_EQ(capture.messages().size(), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path("project2")));
  }
  // With an atom, the file holds that atom's block alone.
  std::string text;
  ASSERT_TRUE(platform::read_file_text(dir.path("project/a.dump"), &text));
  EXPECT_NE(text.find("ATOM_NAME: d "), std::string::npos) << text;
  EXPECT_EQ(text.find("other_atom"), std::string::npos) << text;
  // Without an atom, the chip entry's netlist.
  CDB_CHIP_DB_ENTRY chip;
  chip.set_atom_netlist(std::make_unique<CDB_ATOM_NETLIST>("chip"));
  platform::cfg_set_override("cut_generic_pll_conversion_debug_dump", "on");
  CUT_GENERIC_PLL_CONVERSION::debug_dump(&chip, "chip.dump", nullptr);
  EXPECT_TRUE(std::filesystem::exists(project + "/chip.dump"));
  // Without a project directory the working directory takes its place.
  platform::SCOPED_PROJECT_DIR_PATH none("");
  platform::MSG_CAPTURE capture;
  CUT_GENERIC_PLL_CONVERSION::debug_dump(nullptr, "cwd.dump", atom);
  EXPECT_TRUE(capture.messages().empty());
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::current_path() / "cwd.dump"));
  std::filesystem::remove(std::filesystem::current_path() / "cwd.dump");
  CUT_GENERIC_PLL_CONVERSION::debug_dump(nullptr, "../up.dump", atom);
  ASSERT_EQ(capture.messages().size(), 1u);
  EXPECT_EQ(capture.messages()[0].id, 25751u);
}

}  // namespace
