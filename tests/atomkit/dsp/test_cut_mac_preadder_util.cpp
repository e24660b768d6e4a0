// The pre-adder utilities: operand sources, signedness and natural widths per configuration and
// generation, the setters, and the pre-adder checks with their exact findings.
#include <functional>
#include <memory>

#include "cut_mac_preadder_util.h"
#include "cut_mac_util_class_gen.h"
#include "cut_msg_factories.h"
#include "dsp_fixture.h"
#include "platform/base/cfg_switches.h"

namespace dsp_test {
namespace {

// Checks the pre-adder utility that the class generator returns for a device family, for families
// 15, 29 and 52. The fixture's block() builds an atom, and the tests vary its mode, operand
// sources and scan flags through case tables, then compare answers, recorded writes, posted
// message ids or assertion texts exactly. The scoped family and the number given to this helper
// have to agree, so each test sets both from the same value. The helper owns the raw object it
// gets, and its optional writer lets a test observe parameter writes.
std::unique_ptr<CUT_MAC_PREADDER_UTIL> preadder_of(int family, CUT_MAC_ATOM_PARAM_MOD_PTR writer = nullptr) {
  return std::unique_ptr<CUT_MAC_PREADDER_UTIL>(
      CUT_MAC_UTIL_CLASS_GEN(static_cast<DEV_FAMILY_ENUM>(family), false, std::move(writer)).get_preadder_util_obj());
}

// Supplies one configurable atom builder, so a case states just what differs from the common
// block.
class CutMacPreadderUtil : public DSP_TEST {
 protected:
  // A block in `mode` with element A's sources (x, y), B's the same, every signedness true.
  CDB_ATOM_NODE* block(const std::string& name, int mode, int x, int y, bool ay_scan = false, bool by_scan = false) {
    // Port sizes stay the same in every mode: 27 bits on the A side and 19 on the B side. The
    // widths the tests expect therefore come from mode, sources and family, not from the size of
    // the port. For example, AX has 27 bits here but a natural width of 18 in the family 15
    // sum-of-two mode.
    CDB_ATOM_NODE* atom =
        mac(CDB_ATOM_MAC_52_ENUM, name,
            {{DB_AX, 27}, {DB_AY, 27}, {DB_AZ, 27}, {DB_BX, 19}, {DB_BY, 19}, {DB_BZ, 19}, {DB_COEFSELA, 3},
             {DB_COEFSELB, 3}, {DB_DISABLE_SCANIN, 1}},
            {});
    set_enum(atom, CGA_ENUM_OPERATION_MODE, mode);
    set_uint(atom, CGA_UINT_RESULT_B_WIDTH, 36);
    // Both elements get the same pair of sources, so a case can query an A port or its B
    // counterpart without further setup. Tests that need the elements to differ change one
    // afterwards.
    set_enum(atom, CGA_ENUM_OPERAND_SOURCE_MAX, x);
    set_enum(atom, CGA_ENUM_OPERAND_SOURCE_MAY, y);
    set_enum(atom, CGA_ENUM_OPERAND_SOURCE_MBX, x);
    set_enum(atom, CGA_ENUM_OPERAND_SOURCE_MBY, y);
    set_bool(atom, CGA_BOOL_AY_USE_SCAN_IN, ay_scan);
    set_bool(atom, CGA_BOOL_BY_USE_SCAN_IN, by_scan);
    // With all twelve flags true, a false answer to the signedness query can't come from a flag.
    // It has to come from the rule that the port feeds no signed operand in that configuration.
    for (CGA_BOOL_DATA_ENUM s : {CGA_BOOL_SIGNED_MAX, CGA_BOOL_SIGNED_MAY, CGA_BOOL_SIGNED_MBX, CGA_BOOL_SIGNED_MBY,
                                 CGA_BOOL_SIGNED_MCY, CGA_BOOL_SIGNED_MCX, CGA_BOOL_SIGNED_MDY, CGA_BOOL_SIGNED_MDX,
                                 CGA_BOOL_SIGNED_MEY, CGA_BOOL_SIGNED_MEX, CGA_BOOL_SIGNED_MFY, CGA_BOOL_SIGNED_MFX}) {
      set_bool(atom, s, true);
    }
    return atom;
  }
};

// Plain ints rather than enum values, because the case tables and block() hold sources as int.
constexpr int C = CDB_MAC_OP_SRC_COEF;
constexpr int I = CDB_MAC_OP_SRC_INPUT;
constexpr int P = CDB_MAC_OP_SRC_PREADDER;

// Each row asks one port of one configuration for both its signedness and its natural width, since
// the two follow separate rules and may disagree.
TEST_F(CutMacPreadderUtil, SignednessAndNaturalWidths) {
  struct CASE {
    int family;
    int mode;
    int x, y;
    bool ay_scan, by_scan;
    DB_INPUT_PORT_TYPE port;
    // Signedness and width are independent. In family 29, BY in plus-36 mode is signed with width
    // 0, while CX with a coefficient source is unsigned with width 9.
    bool is_signed;
    unsigned natural;
  };
  const int full = CDB_MAC_MODE_M18X18_FULL, sum2 = CDB_MAC_MODE_M18X18_SUMOF2, m27 = CDB_MAC_MODE_M27X27,
            plus36 = CDB_MAC_MODE_M18X18_PLUS36;
  // Going through the pre-adder costs one bit: in family 15, AY is 19 bits direct but 18 through
  // the pre-adder in sum-of-two mode, and 27 against 26 in 27x27. With the A scan flag set, SCANIN
  // takes over the y operand, signed and 19 bits, and AY drops to 0. In plus-36 mode family 15
  // gives BX 18 bits, where family 29 gives it 36.
  const CASE cases[] = {
      {15, sum2, I, P, false, false, DB_AX, true, 18},   {15, sum2, I, P, false, false, DB_AY, true, 18},
      {15, sum2, I, P, false, false, DB_AZ, true, 18},   {15, sum2, I, P, false, false, DB_SCANIN, false, 0},
      {15, sum2, C, I, false, false, DB_AX, false, 0},   {15, sum2, C, I, false, false, DB_AY, true, 19},
      {15, sum2, C, I, false, false, DB_AZ, false, 0},   {15, sum2, I, I, true, false, DB_SCANIN, true, 19},
      {15, sum2, I, I, true, false, DB_AY, false, 0},    {15, sum2, I, I, false, true, DB_BY, false, 0},
      {15, sum2, C, P, false, false, DB_BZ, true, 18},   {15, sum2, I, I, false, false, DB_BY, true, 19},
      {15, m27, I, P, false, false, DB_AY, true, 26},    {15, m27, I, I, false, false, DB_AX, true, 27},
      {15, m27, I, I, false, false, DB_BY, false, 0},    {15, plus36, I, I, false, false, DB_BY, true, 18},
      {15, plus36, I, I, false, false, DB_AY, true, 19}, {15, plus36, I, I, false, false, DB_BX, true, 18},
      {52, m27, I, I, false, false, DB_AY, true, 27},    {52, m27, I, P, true, false, DB_SCANIN, true, 26},
      {52, m27, I, P, false, false, DB_AZ, true, 26},    {52, full, I, I, false, false, DB_BY, true, 19},
      {52, sum2, I, P, false, false, DB_BZ, true, 18},   {52, plus36, I, I, false, false, DB_BX, true, 18},
      {29, plus36, I, I, false, false, DB_BX, true, 36}, {29, plus36, I, I, false, false, DB_BY, true, 0},
      {29, sum2, C, I, false, false, DB_AX, false, 0},   {29, sum2, I, I, true, false, DB_AY, true, 0},
      {29, CDB_MAC_MODE_M9X9_SUMOF6, I, I, false, false, DB_FY, true, 9},
      {29, CDB_MAC_MODE_M9X9_SUMOF4, I, I, false, false, DB_EX, false, 0},
      {29, CDB_MAC_MODE_COMPLEX_MULT, I, I, false, false, DB_BY, true, 16},
      {29, CDB_MAC_MODE_M9X9_SUMOF6, C, I, false, false, DB_CX, false, 9},
      {29, CDB_MAC_MODE_M9X9_SUMOF6, I, I, false, false, DB_CY, true, 9},
      {29, CDB_MAC_MODE_M9X9_SUMOF4, I, I, false, false, DB_DY, true, 9},
      {29, sum2, I, I, false, true, DB_BY, false, 0},
  };
  int n = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << "family " << c.family << " mode " << c.mode << " x " << c.x << " y " << c.y
                                    << " port " << c.port);
    // Set before the utility is built and held until the end of the iteration, so construction,
    // atom setup and queries all run under the case's family.
    platform::CGA_SCOPED_FAMILY family(c.family);
    const auto pre = preadder_of(c.family);
    // The counter gives each atom of the test its own name.
    CDB_ATOM_NODE* atom = block("s" + std::to_string(n++), c.mode, c.x, c.y, c.ay_scan, c.by_scan);
    EXPECT_EQ(pre->is_signed_input_port(atom, nullptr, c.port), c.is_signed);
    EXPECT_EQ(pre->get_input_port_natural_width(atom, nullptr, c.port), c.natural);
  }
}

// With the A scan flag set, AY has no width of its own in family 29 until DISABLE_SCANIN is driven
// by a signal.
TEST_F(CutMacPreadderUtil, DisabledScanInGivesHalvrinAyItsWidth) {
  platform::CGA_SCOPED_FAMILY family(29);
  const auto pre = preadder_of(29);
  CDB_ATOM_NODE* atom = block("d", CDB_MAC_MODE_M18X18_SUMOF2, I, I, true);
  EXPECT_EQ(pre->get_input_port_natural_width(atom, nullptr, DB_AY), 0u);
  b.gnd(atom, DB_DISABLE_SCANIN, 0);
  // Tying the pin to ground doesn't count as disabling the scan input, so the width stays 0.
  EXPECT_EQ(pre->get_input_port_natural_width(atom, nullptr, DB_AY), 0u);
  // The ground connection has to go before the same pin can be given a new driver.
  atom->get_input_term_by_type(DB_DISABLE_SCANIN, 0)->disconnect_from_source();
  drive(atom, DB_DISABLE_SCANIN, 0, 1);
  // The scan flag is still set at this point, so the 19 bits result from the driven pin alone.
  EXPECT_EQ(pre->get_input_port_natural_width(atom, nullptr, DB_AY), 19u);
}

// Records which signedness parameters a set call writes for a port. An empty list means that the
// port feeds no operand in that configuration, or that the scan chain has replaced it, and the
// call then writes nothing.
TEST_F(CutMacPreadderUtil, SettersWriteTheParameterTheQueryReads) {
  struct CASE {
    int family;
    int x, y;
    bool ay_scan, by_scan;
    DB_INPUT_PORT_TYPE port;
    // Compared in order, so where element B follows A, MAY has to be written before MBY.
    std::vector<CGA_BOOL_DATA_ENUM> written;
  };
  // A pre-adder port shares the flag of the y operand: setting BZ writes MBY when y comes from the
  // pre-adder, and nothing when y is a plain input. Setting SCANIN with both scan flags on writes
  // MAY and then MBY, as one chain feeds both elements.
  const CASE cases[] = {
      {15, C, I, false, false, DB_AX, {}},
      {15, I, I, false, false, DB_AX, {CGA_BOOL_SIGNED_MAX}},
      {15, I, I, false, true, DB_AY, {CGA_BOOL_SIGNED_MAY, CGA_BOOL_SIGNED_MBY}},
      // Element B follows only a y operand of A that it takes over through the scan chain.
      {15, I, I, false, false, DB_AY, {CGA_BOOL_SIGNED_MAY}},
      {15, I, I, false, true, DB_AX, {CGA_BOOL_SIGNED_MAX}},
      {15, I, I, true, true, DB_SCANIN, {CGA_BOOL_SIGNED_MAY, CGA_BOOL_SIGNED_MBY}},
      {15, I, I, true, false, DB_AY, {}},
      {15, I, P, false, false, DB_BZ, {CGA_BOOL_SIGNED_MBY}},
      {52, I, I, false, false, DB_BZ, {}},
      {29, C, I, false, false, DB_CY, {CGA_BOOL_SIGNED_MCY}},
      {29, C, I, false, false, DB_CX, {}},
      {29, I, P, true, false, DB_AY, {}},
  };
  int n = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(n);
    platform::CGA_SCOPED_FAMILY family(c.family);
    // Kept here as well as handed to the utility, because the test reads the recorded writes after
    // the call.
    auto writer = std::make_shared<RECORDING_WRITER>();
    const auto pre = preadder_of(c.family, writer);
    CDB_ATOM_NODE* atom = block("w" + std::to_string(n++), CDB_MAC_MODE_M18X18_SUMOF2, c.x, c.y, c.ay_scan, c.by_scan);
    // Writes false because block() left every flag true, so the value checked below can't be one
    // that was already there.
    pre->set_signed_input_port(atom, nullptr, c.port, false);
    std::vector<CGA_BOOL_DATA_ENUM> written;
    for (const auto& [param, value] : writer->bools) {
      written.push_back(param);
      EXPECT_FALSE(value);
    }
    EXPECT_EQ(written, c.written);
  }
}

// Covers the element-indexed queries and setters on atoms, the same queries on gates, and the
// assertion raised for each kind of bad argument.
TEST_F(CutMacPreadderUtil, OperandSourcesAndSubtraction) {
  platform::CGA_SCOPED_FAMILY family(52);
  const auto pre = preadder_of(52);
  CDB_ATOM_NODE* atom = block("o", CDB_MAC_MODE_M18X18_SUMOF2, I, I);
  // Only element 1 is changed. The checks on element 0 further down show that its sources stay as
  // they were.
  pre->set_operand_sources(atom, nullptr, 1, CDB_MAC_OP_SRC_COEF, CDB_MAC_OP_SRC_PREADDER);
  // Both start as INPUT, which differs from the expected COEF and PREADDER, so a getter that left
  // them untouched would fail the test.
  CDB_MAC_OP_SRC_ENUM x = CDB_MAC_OP_SRC_INPUT, y = CDB_MAC_OP_SRC_INPUT;
  pre->get_operand_sources(atom, nullptr, 1, &x, &y);
  EXPECT_EQ(x, CDB_MAC_OP_SRC_COEF);
  EXPECT_EQ(y, CDB_MAC_OP_SRC_PREADDER);
  EXPECT_TRUE(pre->is_preadder_used(atom, nullptr, 1));
  EXPECT_TRUE(pre->is_coefficient_used(atom, nullptr, 1));
  EXPECT_FALSE(pre->is_preadder_used(atom, nullptr, 0));
  EXPECT_FALSE(pre->is_coefficient_used(atom, nullptr, 0));
  EXPECT_FALSE(pre->is_preadder_subtract(atom, nullptr, 0));
  // The subtract flag is also held per element: setting it for element 0 leaves element 1 false.
  pre->set_preadder_subtract(atom, nullptr, 0, true);
  EXPECT_TRUE(pre->is_preadder_subtract(atom, nullptr, 0));
  EXPECT_FALSE(pre->is_preadder_subtract(atom, nullptr, 1));
  // The setter's element bound takes the element count itself (a one-element mode's B sources can
  // be set), not one past it.
  CDB_ATOM_NODE* single = block("single", CDB_MAC_MODE_M27X27, I, I);
  pre->set_operand_sources(single, nullptr, 1, CDB_MAC_OP_SRC_COEF, CDB_MAC_OP_SRC_INPUT);
  EXPECT_TRUE(pre->is_coefficient_used(single, nullptr, 1));
  // Index 2 is the first one refused in this one-element mode, since 1 <= 1 passes and 2 <= 1 does
  // not.
  EXPECT_EQ(internal_error_text([&] {
              pre->set_operand_sources(single, nullptr, 2, CDB_MAC_OP_SRC_INPUT, CDB_MAC_OP_SRC_INPUT);
            }),
            "mul_elem <= m_basic_util->get_num_of_mult_elements(atom_mac, 0)");

  // The queries take either an atom or a gate, with the other pointer null. Here the gate's
  // parameters answer: MAY is the y source of element 0, MBX the x source of element 1, and the B
  // flag the subtraction of element 1.
  CDB_SGATE_NETLIST gates;
  CDB_SGATE_WYSIWYG_GENERIC* gate = gates.create_wysiwyg();
  gate->set_param_int(WYS_PARAM_OPERAND_SOURCE_MAY, P);
  gate->set_param_int(WYS_PARAM_OPERAND_SOURCE_MBX, C);
  gate->set_param_int(WYS_PARAM_PREADDER_SUBTRACT_B, 1);
  EXPECT_TRUE(pre->is_preadder_used(nullptr, gate, 0));
  EXPECT_TRUE(pre->is_coefficient_used(nullptr, gate, 1));
  EXPECT_TRUE(pre->is_preadder_subtract(nullptr, gate, 1));
  EXPECT_FALSE(pre->is_preadder_subtract(nullptr, gate, 0));

  struct CASE {
    const char* what;
    std::function<void()> call;
    const char* text;
  };
  // Two bounds protect the getter. In this two-element mode index 3 breaks the element count
  // check, while index 2 passes it (2 <= 2) and is stopped by the size of the parameter table. The
  // getter's and setter's count texts differ by one space, so the exact comparison also tells
  // which of them raised the error.
  const CASE cases[] = {
      {"element above the count", [&] { pre->get_operand_sources(atom, nullptr, 3, &x, &y); },
       "mul_elem <= m_basic_util->get_num_of_mult_elements(atom_mac,0)"},
      {"set above the count", [&] { pre->set_operand_sources(atom, nullptr, 3, x, y); },
       "mul_elem <= m_basic_util->get_num_of_mult_elements(atom_mac, 0)"},
      {"element the table lacks", [&] { pre->get_operand_sources(atom, nullptr, 2, &x, &y); },
       "mul_elem < m_cga_param_tbl.size()"},
      {"gate sources", [&] { pre->get_operand_sources(nullptr, gate, 0, &x, &y); }, "Unhandled"},
      {"gate subtract set", [&] { pre->set_preadder_subtract(nullptr, gate, 0, true); }, "Unhandled"},
      {"gate check", [&] { pre->is_legal(nullptr, gate); }, "Unhandled"},
      {"gate signedness", [&] { pre->is_signed_input_port(nullptr, gate, DB_AX); }, "Unhandled"},
      {"two nodes", [&] { pre->is_preadder_used(atom, gate, 0); },
       "(atom_mac == 0 && sgate_mac != 0) || (atom_mac != 0 && sgate_mac == 0)"},
      {"a port of no multiplier", [&] { pre->is_signed_input_port(atom, nullptr, DB_COEFSELA); },
       "Port which is not valid for the signed query"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(internal_error_text(c.call), c.text);
  }
  // A pair of sources no configuration has (a netlist file may hold it): the element's flags answer.
  set_enum(atom, CGA_ENUM_OPERAND_SOURCE_MAY, C);
  // Trying both values shows that the answer follows the flag and isn't a fixed default.
  for (const bool flag : {true, false}) {
    set_bool(atom, CGA_BOOL_SIGNED_MAX, flag);
    EXPECT_EQ(pre->is_signed_input_port(atom, nullptr, DB_AX), flag);
  }
  // The width query returns 0 for a port that feeds no multiplier, whereas the signedness query
  // raises an internal error for the same port.
  EXPECT_EQ(pre->get_input_port_natural_width(atom, nullptr, DB_COEFSELA), 0u);

  // Replaces family 52 for the rest of the test, so nothing below may rely on the earlier utility
  // or atom.
  platform::CGA_SCOPED_FAMILY hv_family(29);
  const auto hv = preadder_of(29);
  // For a gate, the bound is the size of the gate parameter table, and index 4 lies outside it in
  // family 29.
  EXPECT_EQ(internal_error_text([&] { hv->is_preadder_used(nullptr, gate, 4); }), "mul_elem < m_wys_param_tbl.size()");
  // Family 8 yields no basic utility, and building the pre-adder utility without one is an
  // internal error.
  EXPECT_EQ(internal_error_text([&] { preadder_of(8); }), "m_basic_util != nullptr");
}

// Adds a runner that applies a case's setup to a fresh atom and compares both the verdict and the
// posted ids.
class CutMacPreadderChecks : public CutMacPreadderUtil {
 protected:
  struct CASE {
    const char* what;
    int family;
    int mode, x, y;
    std::function<void(CDB_ATOM_NODE*)> setup;
    // Expected message ids in posting order. An empty list demands that nothing at all is posted.
    std::vector<unsigned> ids;
    bool legal;
  };
  void run(const std::vector<CASE>& cases) {
    int n = 0;
    for (const CASE& c : cases) {
      SCOPED_TRACE(c.what);
      platform::CGA_SCOPED_FAMILY family(c.family);
      const auto pre = preadder_of(c.family);
      CDB_ATOM_NODE* atom = block("p" + std::to_string(n++), c.mode, c.x, c.y);
      c.setup(atom);
      // Has to come after the setup and before the check, so that only messages posted by is_legal
      // for this atom are counted.
      clear_messages();
      EXPECT_EQ(pre->is_legal(atom, nullptr), c.legal);
      EXPECT_EQ(posted_ids(), c.ids);
    }
  }
};

// Most cases break one rule from an otherwise accepted configuration, with a near twin that passes
// where the limit depends on another setting.
TEST_F(CutMacPreadderChecks, FindingsPerCheck) {
  const int sum2 = CDB_MAC_MODE_M18X18_SUMOF2, full = CDB_MAC_MODE_M18X18_FULL, plus36 = CDB_MAC_MODE_M18X18_PLUS36;
  const unsigned width = CUT_MSG_ID_ECUT_CUT_ATOM_QUOR_BAD_INPUT_WIDTH;
  const std::vector<CASE> cases = {
      {"clean", 15, sum2, I, P, [](CDB_ATOM_NODE*) {}, {}, true},
      {"COEFSELA and AX both registered", 15, sum2, I, I,
       [&](CDB_ATOM_NODE* a) {
         // Both registers use clock 1 here, so the finding is about both being registered, not
         // about different clocks.
         set_enum(a, CGA_ENUM_COEF_SEL_A_CLOCK, 1);
         set_enum(a, CGA_ENUM_AX_CLOCK, 1);
         drive(a, DB_AZ, 0, 1);  // later checks would find this: they do not run
       },
       {CUT_MSG_ID_ECUT_CUT_MAC_REDUNDANT_CLK}, false},
      {"subtracting unsigned data", 15, sum2, I, P,
       [&](CDB_ATOM_NODE* a) {
         // The subtract flag alone is accepted, as the next case shows for element B. The finding
         // needs the flag together with an unsigned y operand.
         set_bool(a, CGA_BOOL_PREADDER_SUBTRACT_A, true);
         set_bool(a, CGA_BOOL_SIGNED_MAY, false);
       },
       {CUT_MSG_ID_ECUT_CUT_MAC_PREADDER_SUB_WITH_UNSIGNED_DATAIN}, false},
      {"subtracting signed data", 15, sum2, I, P,
       [&](CDB_ATOM_NODE* a) { set_bool(a, CGA_BOOL_PREADDER_SUBTRACT_B, true); }, {}, true},
      {"AZ without the pre-adder", 15, sum2, I, I, [&](CDB_ATOM_NODE* a) { drive(a, DB_AZ, 0, 1); },
       {CUT_MSG_ID_ECUT_MAC_PORT_CONNECTED_W_PARAM}, false},
      {"unsigned AY of 18 bits through the pre-adder", 15, sum2, I, P,
       [&](CDB_ATOM_NODE* a) {
         // The width limit depends on the sign: 18 bits through the pre-adder are too many when
         // unsigned, while the next case accepts the same 18 bits when signed.
         set_bool(a, CGA_BOOL_SIGNED_MAY, false);
         set_uint(a, CGA_UINT_AY_SCAN_IN_WIDTH, 18);
       },
       {width}, false},
      {"signed AY of 18 bits through the pre-adder", 15, sum2, I, P,
       [&](CDB_ATOM_NODE* a) { set_uint(a, CGA_UINT_AY_SCAN_IN_WIDTH, 18); }, {}, true},
      {"AX of 19 bits", 15, full, I, I, [&](CDB_ATOM_NODE* a) { set_uint(a, CGA_UINT_AX_WIDTH, 19); }, {width}, false},
      {"BY of 20 bits", 15, full, I, I, [&](CDB_ATOM_NODE* a) { set_uint(a, CGA_UINT_BY_WIDTH, 20); }, {width}, false},
      {"27x27 has no width limits here", 15, CDB_MAC_MODE_M27X27, I, I,
       [&](CDB_ATOM_NODE* a) { set_uint(a, CGA_UINT_AX_WIDTH, 27); }, {}, true},
      {"plus 36 with a signed BY", 15, plus36, I, I, [](CDB_ATOM_NODE*) {},
       {CUT_MSG_ID_ECUT_CUT_MAC_PLUS_36_BY_SIGN_INVALID}, false},
      {"plus 36 with a signed BY and the B registers apart", 15, plus36, I, P,
       [&](CDB_ATOM_NODE* a) {
         // Two findings are expected, the clock difference first. Unlike the redundant clock
         // finding, it doesn't end the checks, so the BY sign is still examined.
         set_enum(a, CGA_ENUM_BY_CLOCK, 1);
         set_enum(a, CGA_ENUM_BZ_CLOCK, 2);
       },
       {CUT_MSG_ID_ECUT_CUT_MAC_DIFF_CLK, CUT_MSG_ID_ECUT_CUT_MAC_PLUS_36_BY_SIGN_INVALID}, false},
      {"plus 36 with a coefficient", 15, plus36, C, I,
       [&](CDB_ATOM_NODE* a) { set_bool(a, CGA_BOOL_SIGNED_MBY, false); },
       {CUT_MSG_ID_ECUT_MAC_FEATURE_NOT_SUPPORTED_W_PARAM}, false},
      {"AY and AZ registers apart", 15, sum2, I, P,
       [&](CDB_ATOM_NODE* a) {
         // AY and AZ feed the same pre-adder, so registers on clocks 1 and 2 are rejected even
         // though each port is allowed to be registered.
         set_enum(a, CGA_ENUM_AY_SCAN_IN_CLOCK, 1);
         set_enum(a, CGA_ENUM_AZ_CLOCK, 2);
       },
       {CUT_MSG_ID_ECUT_CUT_MAC_DIFF_CLK}, false},
      {"an undocumented pair of sources", 15, sum2, C, C, [](CDB_ATOM_NODE*) {},
       {CUT_MSG_ID_ECUT_CUT_MAC_UNSUPPORTED_PARAM}, false},
      {"Pelgar: plus 36 with a signed BY", 52, plus36, I, I, [](CDB_ATOM_NODE*) {},
       {CUT_MSG_ID_ECUT_CUT_MAC_PLUS_36_BY_SIGN_INVALID}, false},
      {"Pelgar: no width checks", 52, full, I, I, [&](CDB_ATOM_NODE* a) { set_uint(a, CGA_UINT_AX_WIDTH, 25); }, {}, true},
      {"Pelgar: redundant clocks", 52, sum2, I, I,
       [&](CDB_ATOM_NODE* a) {
         // The same rule holds for element B, here with two different clocks, 2 and 3.
         set_enum(a, CGA_ENUM_COEF_SEL_B_CLOCK, 2);
         set_enum(a, CGA_ENUM_BX_CLOCK, 3);
       },
       {CUT_MSG_ID_ECUT_CUT_MAC_REDUNDANT_CLK}, false},
      {"Halvrin: nothing checked", 29, plus36, C, C, [](CDB_ATOM_NODE*) {}, {}, true},
  };
  run(cases);

  // Set after the main table has run, because that table expects the subtraction finding. The case
  // below repeats its unsigned subtraction setup and now has to pass without a message.
  platform::cfg_set_override("cut_skip_is_preaader_sub_legal_check", "on");
  run({{"subtraction check skipped", 15, sum2, I, P,
        [&](CDB_ATOM_NODE* a) {
          set_bool(a, CGA_BOOL_PREADDER_SUBTRACT_A, true);
          set_bool(a, CGA_BOOL_SIGNED_MAY, false);
        },
        {},
        true}});
}

// Checks the full text rather than the id: it has to name the atom and both clock parameters,
// coefficient select first. Clocks 1 and 2 are used, so the text is the same finding as for equal
// clocks.
TEST_F(CutMacPreadderChecks, MessagesNameClocksAndPorts) {
  platform::CGA_SCOPED_FAMILY family(15);
  const auto pre = preadder_of(15);
  CDB_ATOM_NODE* atom = block("t", CDB_MAC_MODE_M18X18_SUMOF2, I, I);
  set_enum(atom, CGA_ENUM_COEF_SEL_A_CLOCK, 1);
  set_enum(atom, CGA_ENUM_AX_CLOCK, 2);
  clear_messages();
  EXPECT_FALSE(pre->is_legal(atom, nullptr));
  EXPECT_EQ(posted_texts(), std::vector<std::string>{"DSP block WYSIWYG primitive \"t\" clock \"coef_sel_a_clock\" and "
                                                     "clock \"ax_clock\" should not be used simultaneously"});
}

}  // namespace
}  // namespace dsp_test
