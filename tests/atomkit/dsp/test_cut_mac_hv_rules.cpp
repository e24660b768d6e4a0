// The Halvrin fixed-point DSP rule list: every rule fires on a small atom with its exact message and
// arguments on the families it serves and on no other, its skip switch silences it, a clean atom
// fires nothing, and the list's frame (master switch, gate guard, order, warnings, quiet mode), the
// clauses reported without their switch and the sound answers on odd atoms.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cut_mac_common_util.h"
#include "cut_msg_factories.h"
#include "dsp_fixture.h"
#include "platform/catalog/cdb_mac_enums.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"

namespace dsp_test {
namespace {

// The families that share the Halvrin list, by role.
enum FAMILY_ROLE : unsigned { BASE = 1, RK1 = 2, RK2 = 4, OTHER = 8 };
// Roles are single bits, so a rule's families form a mask: 1 + 2 + 4 + 8 gives 15 here, and
// NOT_RK2 below is 11. A new role needs its own power of two and a place in each mask it belongs
// to.
constexpr unsigned ALL = BASE | RK1 | RK2 | OTHER;
constexpr unsigned RK = RK1 | RK2;
constexpr unsigned NOT_RK2 = BASE | RK1 | OTHER;

// The role is what a rule's mask is tested against, the family is what gets selected, and the name
// serves the trace of a failing expectation.
struct FAMILY {
  FAMILY_ROLE role;
  DEV_FAMILY_ENUM family;
  const char* name;
};
// One family per role. The rule test walks this table in its outer loop, so each device is loaded
// once and not once per rule.
const FAMILY k_families[] = {{BASE, DEV_FAMILY_HALVRIN, "Halvrin"},
                             {RK1, DEV_FAMILY_YULDRIN, "Yuldrin"},
                             {RK2, DEV_FAMILY_HALVRIN_RK, "Halvrin RK"},
                             {OTHER, DEV_FAMILY_HALVRIN_SX, "Halvrin SX"}};

constexpr int SUMOF2 = CDB_MAC_MODE_M18X18_SUMOF2,
              PLUS36 = CDB_MAC_MODE_M18X18_PLUS36, SYSTOLIC = CDB_MAC_MODE_M18X18_SYSTOLIC,
              M27 = CDB_MAC_MODE_M27X27, SUMOF4 = CDB_MAC_MODE_M9X9_SUMOF4, SUMOF6 = CDB_MAC_MODE_M9X9_SUMOF6,
              CMPLX = CDB_MAC_MODE_COMPLEX_MULT;
constexpr int COEF = CDB_MAC_OP_SRC_COEF, PRE = CDB_MAC_OP_SRC_PREADDER;

// Message expectations by factory (the rest are the fixture's).
EXPECT pipeline_warning(std::string c, std::string p) {
  // The strings are taken by value and copied into the returned function, which is called much
  // later, when the table row that made it is long finished.
  return [=](const std::string& n) { return make_WCUT_CUT_MAC_PIPELINE_CLKEN_NOT_SUPPORT(HUT_NAME_ARG(), n, c, p); };
}

const char* const k18 = "parameter operation_mode is set to any 18x18 mode";
const char* const k27 = "parameter operation_mode is set to \"m27x27\"";
const char* const kFull = "parameter operation_mode is set to \"m18x18_full\"";
const char* const kSys = "parameter operation_mode is set to \"m18x18_systolic\"";
const char* const kCmplx = "parameter operation_mode is set to complex_mult";
// The five modes appear again in kFiveM27 and kFiveFull in another order. Messages are compared as
// whole texts, so the three can't be merged into one.
const char* const kFive =
    "parameter operation_mode is set to \"m18x18_full\" or \"m18x18_plus36\" or \"m27x27\" or \"m18x18_sumof2\" or "
    "\"m18x18_systolic\"";
const char* const kFiveM27 =
    "parameter operation_mode is set to \"m27x27\" or \"m18x18_full\" or \"m18x18_sumof2\" or \"m18x18_systolic\" or "
    "\"m18x18_plus36\"";
// Starts and ends without a quotation mark, unlike kFive and kFiveM27, and leg_rk_2 adds one in
// front of it. Such details belong to the exact text of the message and have to be kept when a row
// is changed.
const char* const kFiveFull = "m18x18_full\" or \"m18x18_sumof2\" or \"m27x27\" or \"m18x18_systolic\" or \"m18x18_plus36";
const char* const kP36S4 = "m18x18_plus36\" or \"m9x9_sumof4";
const char* const kRkModes = "\"m18x18_plus36\" or \"m9x9_sumof6\" or \"complex_mult\"";

// One rule and the smallest change to the clean atom that breaks it. The message is a function of
// the atom's name, so the expected text is built by the same factory that the message id belongs
// to. Other rules may report on the same atom too: leg_hv_13 and leg_hv_15 share one setup and
// differ in the message looked for.
struct RULE_CASE {
  std::string label;  // the skip switch's suffix after "cut_skip_legality_dsp_"
  unsigned families;  // where the rule fires
  SETUP setup;
  EXPECT message;
  bool first = false;  // the atom is the netlist's first (id 0)
};

// Holds one loaded family at a time, with the facade that checks its atoms. Each atom lives in a
// netlist that the test makes, while the facade is kept across netlists until use_family() picks
// another family.
class HvRules : public MAC_RULE_TEST {
 protected:
  // A clean "m18x18_full" atom using the top multiplier only, with every port of the Halvrin
  // blocks. With `first` it is the netlist's first atom (id 0).
  CDB_ATOM_NODE* clean(NETLIST_BUILDER& nb, bool first = false) {
    // Some ports are wider than a legal use allows, which gives the width rules something to
    // violate: COEFSELA has 4 bits where the rule permits 3. CHAININ has the full 64 bits that the
    // chain rules ask for. Most of these ports stay undriven, and a row connects what it needs.
    return clean_atom(nb, first,
                      {{DB_AX, 27},        {DB_AY, 27},         {DB_AZ, 26},       {DB_BX, 19},           {DB_BY, 19},
                       {DB_BZ, 18},        {DB_CX, 9},          {DB_CY, 9},        {DB_DX, 9},            {DB_DY, 9},
                       {DB_EX, 9},         {DB_EY, 9},          {DB_FX, 9},        {DB_FY, 9},            {DB_COEFSELA, 4},
                       {DB_COEFSELB, 4},   {DB_SUB, 1},         {DB_NEGATE, 1},    {DB_ACCUMULATE, 1},    {DB_LOADCONST, 1},
                       {DB_CLEAR, 2},      {DB_SCANIN, 27},     {DB_CHAININ, 64},  {DB_DISABLE_SCANIN, 1}, {DB_DISABLE_CHAINOUT, 1},
                       {DB_DFXLFSRENA, 1}, {DB_DFXMISRENA, 1}});
  }
  // Bit 0 of an output feeding the given input of another DSP atom.
  void to_next(CDB_ATOM_NODE* a, DB_OUTPUT_PORT_TYPE port, DB_INPUT_PORT_TYPE next_port) {
    // The second atom has just the one input bit it's wired to. The counter makes its name unique,
    // so a setup may call this more than once in the same netlist.
    CDB_ATOM_NODE* next = m_b->atom(CDB_ATOM_MAC_52_ENUM, "next" + std::to_string(m_next++), {{next_port, 0}}, {});
    m_b->wire(a, port, next, next_port, 0, 0);
  }
  // Enable 0 is the default, so a bare call means "this register is used". Rows about two
  // registers that disagree pass the enables explicitly.
  void ce(CDB_ATOM_NODE* a, CGA_ENUM_DATA_ENUM id, int v = CDB_MAC_CLKEN_0) { set_enum(a, id, v); }
  void on(CDB_ATOM_NODE* a, CGA_BOOL_DATA_ENUM id) { set_bool(a, id, true); }

  // The messages of an earlier run don't linger: ListFrame checks the same atom again in quiet
  // mode and expects no posted id at all, though the run before posted three.
  bool run(CDB_ATOM_NODE* a) { return check(*m_facade, a); }
  // Selects the family for the scope of the returned objects.
  struct SCOPE {
    // Members are built in the order they are declared and destroyed in reverse, so the family is
    // selected before its device is set and outlives it.
    platform::CGA_SCOPED_FAMILY cga;
    platform::SCOPED_CURRENT_DEVICE device;
    explicit SCOPE(DEV_FAMILY_ENUM f) : cga(f), device(DEV_PART_MANAGER().get_typical_part_of(f)) {}
  };
  void use_family(DEV_FAMILY_ENUM f) {
    if (m_facade != nullptr && m_family == f) return;  // loading a device is the costly part
    m_family = f;
    // The facade goes before the scope it was made under. The old scope in turn has to be gone
    // before the new one is made: a plain assignment would build the new scope first and then run
    // the old one's destructor, after the new family and device had been set.
    m_facade.reset();
    m_scope.reset();
    m_scope = std::make_unique<SCOPE>(f);
    // A failed ASSERT leaves this function at once, so no facade is made for a family whose device
    // didn't load.
    ASSERT_NE(m_scope->device.get(), nullptr);
    m_facade = std::make_unique<CUT_MAC_UNIFIED_UTIL>(f);
  }

  // Builds the whole table anew on each call. The setups capture this fixture, and they act on
  // whatever netlist is current when they are called, so the rows can be reused for many atoms but
  // not beyond the fixture's life.
  std::vector<RULE_CASE> cases();

  // Declared ahead of the facade so that it's destroyed after it, the same order that use_family()
  // keeps by hand.
  std::unique_ptr<SCOPE> m_scope;
  std::unique_ptr<CUT_MAC_UNIFIED_UTIL> m_facade;
  // This value alone doesn't tell whether a family is loaded; use_family() also tests the facade
  // for null, which covers the first call.
  DEV_FAMILY_ENUM m_family = DEV_FAMILY_GENERIC;
};

std::vector<RULE_CASE> HvRules::cases() {
  // How a row works, taking leg_hv_1: the clean atom uses the top multiplier only, so it has AX
  // and AY but neither BX nor BY. Switching the mode to a sum of two products makes all four
  // necessary, and the rule reports them by name. Rows of the opposite kind connect a port that
  // the mode has no use for, such as BY with m18x18_plus36.
  std::vector<RULE_CASE> c = {
      // Operand connections
      {"leg_hv_1", ALL, [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); }, illegal("AX, AY, BX, and BY")},
      {"leg_hv_2", ALL, [&](CDB_ATOM_NODE* a) { mode(a, PLUS36); }, illegal("AX, AY, and BX")},
      {"leg_hv_3", ALL, [&](CDB_ATOM_NODE* a) { mode(a, M27); undrive(a, DB_AX); }, illegal("AX and AY")},
      {"leg_hv_4", ALL, [&](CDB_ATOM_NODE* a) { mode(a, PLUS36); in_one(a, DB_BY); },
       conn("BY", "operation_mode", "m18x18_plus36")},
      {"leg_hv_5", ALL, [&](CDB_ATOM_NODE* a) { mode(a, M27); in_one(a, DB_BZ); },
       conn("BX, BY, BZ, and COEFSELB", "operation_mode", "m27x27")},
      {"leg_hv_6", ALL, [&](CDB_ATOM_NODE* a) { undrive(a, DB_AX); in_one(a, DB_BX); },
       only_name(&make_ECUT_MAC_SINGLE_BOT_MULT)},
      {"leg_hv_7", ALL, [&](CDB_ATOM_NODE* a) { undrive(a, DB_AY); }, illegal("AX and AY")},
      {"leg_hv_8", ALL, [&](CDB_ATOM_NODE* a) { sink(a, DB_RESULTB, 0); },
       only_name(&make_ECUT_MAC_INVALID_BOT_MULT_CONNECTION)},
      {"leg_hv_9", ALL, [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAY, PRE); },
       unconn("AY and AZ", "operand_source_may", "preadder")},
      {"leg_hv_10", ALL, [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBY, PRE); sink(a, DB_RESULTB, 0); },
       unconn("BY and BZ", "operand_source_mby", "preadder")},
      {"leg_hv_11", ALL, [&](CDB_ATOM_NODE* a) { in_one(a, DB_AZ); }, conn("AZ", "operand_source_may", "input")},
      {"leg_hv_12", ALL, [&](CDB_ATOM_NODE* a) { in_one(a, DB_BZ); }, conn("BZ", "operand_source_mby", "input")},
      {"leg_hv_13", ALL, [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAX, COEF); },
       conn("AX", "operand_source_max", "coef")},
      {"leg_hv_14", ALL, [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBX, COEF); in_one(a, DB_BX); },
       conn("BX", "operand_source_mbx", "coef")},
      {"leg_hv_15", ALL, [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAX, COEF); },
       unconn("COEFSELA", "operand_source_max", "coef")},
      {"leg_hv_16", ALL,
       [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBX, COEF); sink(a, DB_RESULTB, 0); },
       unconn("COEFSELB", "operand_source_mbx", "coef")},
      {"leg_hv_17", ALL, [&](CDB_ATOM_NODE* a) { in_one(a, DB_COEFSELA); },
       conn("COEFSELA", "operand_source_max", "input")},
      {"leg_hv_18", ALL, [&](CDB_ATOM_NODE* a) { mode(a, M27); in_one(a, DB_COEFSELB); },
       conn("COEFSELB", "operation_mode", "m27x27")},
      {"leg_hv_19", ALL, [&](CDB_ATOM_NODE* a) { in_one(a, DB_COEFSELB); },
       conn("COEFSELB", "operand_source_mbx", "input")},
      {"leg_hv_21", ALL, [&](CDB_ATOM_NODE* a) { in_one(a, DB_BY); on(a, CGA_BOOL_BY_USE_SCAN_IN); },
       conn("BY", "by_use_scan_in", "true")},
      {"leg_hv_22", BASE, [&](CDB_ATOM_NODE* a) { mode(a, SUMOF4); }, illegal("AX, AY, BX, BY, CX, CY, DX and DY")},
      {"leg_hv_23", BASE, [&](CDB_ATOM_NODE* a) { in_one(a, DB_DY); },
       conn("CX, CY, DX and DY", "operation_mode", kFiveFull)},
      // Port widths
      {"leg_hv_24", ALL, [&](CDB_ATOM_NODE* a) { set_uint(a, CGA_UINT_AX_WIDTH, 17); }, width("AX", "ax_width")},
      {"leg_hv_25", ALL, [&](CDB_ATOM_NODE* a) { set_uint(a, CGA_UINT_AY_SCAN_IN_WIDTH, 17); },
       width("AY", "ay_scan_in_width")},
      {"leg_hv_26", ALL,
       [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAY, PRE); set_uint(a, CGA_UINT_AZ_WIDTH, 5); },
       width("AZ", "az_width")},
      {"leg_hv_27", ALL,
       [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAX, COEF); in_drive(a, DB_COEFSELA, 0, 4); },
       [](const std::string& n) { return make_ECUT_MAC_BAD_PORT_WIDTH_W_PARAM(n, "COEFSELA", "3", "operand_source_max", "coef"); }},
      {"leg_hv_28", ALL, [&](CDB_ATOM_NODE* a) { set_uint(a, CGA_UINT_BX_WIDTH, 5); }, width("BX", "bx_width")},
      {"leg_hv_29", ALL, [&](CDB_ATOM_NODE* a) { set_uint(a, CGA_UINT_BY_WIDTH, 5); }, width("BY", "by_width")},
      {"leg_hv_30", ALL,
       [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBY, PRE); set_uint(a, CGA_UINT_BZ_WIDTH, 5); },
       width("BZ", "bz_width")},
      {"leg_hv_31", ALL,
       [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBX, COEF); in_drive(a, DB_COEFSELB, 0, 4); },
       [](const std::string& n) { return make_ECUT_MAC_BAD_PORT_WIDTH_W_PARAM(n, "COEFSELB", "3", "operand_source_mbx", "coef"); }},
      // Width ranges
      {"leg_hv_32", ALL, [&](CDB_ATOM_NODE* a) { set_uint(a, CGA_UINT_AX_WIDTH, 19); },
       bad("ax_width", "between 2 and 18", k18)},
      {"leg_hv_33", ALL, [&](CDB_ATOM_NODE* a) { set_uint(a, CGA_UINT_BX_WIDTH, 19); },
       bad("bx_width", "between 2 and 18", k18)},
      {"leg_hv_34", ALL,
       [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); set_uint(a, CGA_UINT_BX_WIDTH, 18); in_one(a, DB_NEGATE); },
       bad("bx_width", "between 1 and 17",
           "parameter operation_mode is set to \"m18x18_sumof2\" or \"m18x18_systolic\", signed_mbx is set to "
           "\"false\" and negate is used")},
      {"leg_hv_35", ALL, [&](CDB_ATOM_NODE* a) { on(a, CGA_BOOL_SIGNED_MAY); set_uint(a, CGA_UINT_AY_SCAN_IN_WIDTH, 20); },
       bad("ay_scan_in_width", "between 2 and 19",
           "parameter operation_mode is set to an 18x18 mode and signed_may is set to \"true\"")},
      {"leg_hv_36", ALL, [&](CDB_ATOM_NODE* a) { set_uint(a, CGA_UINT_AY_SCAN_IN_WIDTH, 19); },
       bad("ay_scan_in_width", "between 1 and 18",
           "parameter operation_mode is set to an 18x18 mode and signed_may is set to \"false\"")},
      {"leg_hv_37", ALL, [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAY, PRE); },
       bad("ay_scan_in_width", "between 1 and 17",
           "parameter operation_mode is set to an 18x18 mode, operand_source_may is set to \"preadder\" and "
           "signed_may is set to \"false\"")},
      {"leg_hv_38", ALL, [&](CDB_ATOM_NODE* a) { on(a, CGA_BOOL_SIGNED_MBY); set_uint(a, CGA_UINT_BY_WIDTH, 20); },
       bad("by_width", "between 2 and 19",
           "parameter operation_mode is set to an 18x18 mode and signed_mby is set to \"true\"")},
      {"leg_hv_39", ALL, [&](CDB_ATOM_NODE* a) { set_uint(a, CGA_UINT_BY_WIDTH, 19); },
       bad("by_width", "between 1 and 18",
           "parameters operation_mode is set to an 18x18 mode, operand_source_mby is set to \"input\", and "
           "signed_mby is set to \"false\"")},
      {"leg_hv_39a", ALL,
       [&](CDB_ATOM_NODE* a) {
         // The limits for by_width in an 18x18 mode come from two choices. A signed input may have
         // 19 bits, an unsigned one 18, and the pre-adder takes one bit off each, since the sum of
         // two numbers can need a bit more than the numbers themselves. That gives 18 for this
         // signed pre-adder operand, and the 19 set below is the first width that fails.
         set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBY, PRE);
         on(a, CGA_BOOL_SIGNED_MBY);
         set_uint(a, CGA_UINT_BY_WIDTH, 19);
       },
       bad("by_width", "between 1 and 18",
           "parameters operation_mode is set to an 18x18 mode,  operand_source_mby is set to \"preadder\", and "
           "signed_mby is set to \"true\"")},
      {"leg_hv_40", ALL,
       [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBY, PRE); set_uint(a, CGA_UINT_BY_WIDTH, 18); },
       bad("by_width", "between 1 and 17",
           "parameters operation_mode is set to an 18x18 mode, operand_source_mby is set to \"preadder\", and "
           "signed_mby is set to \"false\"")},
      {"leg_hv_41", ALL,
       [&](CDB_ATOM_NODE* a) {
         set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAY, PRE);
         on(a, CGA_BOOL_SIGNED_MAY);
         // One above the signed limit of 18. The unsigned row that follows uses 18 against a limit
         // of 17, so each pair of rows stands right at its own edge.
         set_uint(a, CGA_UINT_AZ_WIDTH, 19);
       },
       bad("az_width", "between 1 and 18",
           "parameter operation_mode is set to an 18x18 mode, operand_source_may is set to \"preadder\", and "
           "signed_may is set to \"true\"")},
      {"leg_hv_42", ALL,
       [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAY, PRE); set_uint(a, CGA_UINT_AZ_WIDTH, 18); },
       bad("az_width", "between 1 and 17",
           "parameter operation_mode is set to an 18x18 mode, operand_source_may is set to \"preadder\", and "
           "signed_may is set to \"false\"")},
      {"leg_hv_43", ALL,
       [&](CDB_ATOM_NODE* a) {
         // Selecting the pre-adder is what brings bz_width under a range rule here. An idle bottom
         // multiplier whose bz_width is 0 isn't reported, as EdgeCases shows.
         set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBY, PRE);
         on(a, CGA_BOOL_SIGNED_MBY);
         set_uint(a, CGA_UINT_BZ_WIDTH, 19);
       },
       bad("bz_width", "between 1 and 18",
           "parameter operation_mode is set to an 18x18 mode and operand_source_mby is set to \"preadder\" and "
           "signed_mby is set to \"true\"")},
      {"leg_hv_44", ALL,
       [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBY, PRE); set_uint(a, CGA_UINT_BZ_WIDTH, 18); },
       bad("bz_width", "between 1 and 17",
           "parameter operation_mode is set to an 18x18 mode and operand_source_mby is set to \"preadder\" and "
           "signed_mby is set to \"false\"")},
      {"leg_hv_45", ALL, [&](CDB_ATOM_NODE* a) { mode(a, M27); set_uint(a, CGA_UINT_AX_WIDTH, 28); },
       bad("ax_width", "between 2 and 27", k27)},
      {"leg_hv_46", ALL,
       [&](CDB_ATOM_NODE* a) { mode(a, M27); set_uint(a, CGA_UINT_AX_WIDTH, 27); in_one(a, DB_NEGATE); },
       bad("ax_width", "between 1 and 26",
           "parameter operation_mode is set to \"m27x27\", signed_max is set to \"false\" and negate port is used")},
      {"leg_hv_47", ALL, [&](CDB_ATOM_NODE* a) { mode(a, M27); set_uint(a, CGA_UINT_AY_SCAN_IN_WIDTH, 28); },
       bad("ay_scan_in_width", "between 2 and 27", k27)},
      {"leg_hv_48", ALL,
       [&](CDB_ATOM_NODE* a) { mode(a, M27); set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAY, PRE); set_uint(a, CGA_UINT_AY_SCAN_IN_WIDTH, 27); },
       bad("ay_scan_in_width", "between 2 and 26",
           "parameter operation_mode is set to \"m27x27\" and operand_source_may is set to \"preadder\"")},
      {"leg_hv_49", ALL, [&](CDB_ATOM_NODE* a) { mode(a, M27); set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAY, PRE); },
       bad("az_width", "between 2 and 26",
           "parameter operation_mode is set to \"m27x27\" and operand_source_may is set to \"preadder\"")},
      {"leg_hv_50", ALL, [&](CDB_ATOM_NODE* a) { mode(a, M27); set_uint(a, CGA_UINT_BZ_WIDTH, 1); },
       bad("bx_width, by_width and bz_width", "set to 0", k27)},
      {"leg_hv_67", BASE, [&](CDB_ATOM_NODE* a) { set_uint(a, CGA_UINT_DY_WIDTH, 1); },
       bad("cx_width, cy_width, dx_width and dy_width", "set to 0", kFive)},
      {"leg_hv_68", ALL, [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); sink(a, DB_RESULTB, 0); },
       conn("RESULTB", "operation_mode", "m18x18_sumof2\" or \"m18x18_plus36\" or \"m18x18_systolic\" or \"m27x27\"")},
      {"leg_hv_69", ALL, [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); set_uint(a, CGA_UINT_RESULT_B_WIDTH, 1); },
       bad("result_b_width", "0", "using this operation mode")},
      {"leg_hv_70", BASE, [&](CDB_ATOM_NODE* a) { on(a, CGA_BOOL_SIGNED_MDY); },
       bad("signed_mcx, signed_mcy, signed_mdx and signed_mdy", "false", kFiveM27)},
      // Pre-adder and coefficients
      {"leg_hv_75", BASE, [&](CDB_ATOM_NODE* a) { mode(a, PLUS36); set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBY, PRE); },
       feature("preadder", "operation_mode", "m18x18_plus36 or m9x9_sumof4", "operand_source_may and operand_source_mby",
               "input")},
      {"leg_hv_76", ALL, [&](CDB_ATOM_NODE* a) { mode(a, M27); set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBY, PRE); },
       feature("bottom preadder", "operation_mode", "m27x27", "operand_source_mby", "input")},
      {"leg_hv_77", ALL, [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAY, PRE); },
       top_bot("preadder", "operand_source_may", "operand_source_mby", "preadder")},
      {"leg_hv_78", ALL, [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBY, PRE); },
       [](const std::string& n) {
         // A warning and not an error: the clean atom leaves the bottom multiplier idle, so the
         // setting has no effect. Rows that need a working bottom multiplier, such as leg_hv_10
         // and leg_hv_16, attach a load to RESULTB for that reason.
         return make_WCUT_MAC_BAD_PARAM_W_COND_WARNING(n, "operand_source_mby", "set to \"input\"",
                                                       "the bottom multiplier is not used");
       }},
      {"leg_hv_79", ALL, [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); on(a, CGA_BOOL_PREADDER_SUBTRACT_B); },
       top_bot("preadder subtract", "preadder_subtract_a", "preadder_subtract_b", "true")},
      {"leg_hv_80", ALL, [&](CDB_ATOM_NODE* a) { on(a, CGA_BOOL_PREADDER_SUBTRACT_B); },
       [](const std::string& n) { return make_ECUT_CUT_MAC_PREADDER_SUB_WITH_UNSIGNED_DATAIN(n, "Velmora 20"); }},
      {"leg_hv_81", ALL, [&](CDB_ATOM_NODE* a) { on(a, CGA_BOOL_PREADDER_SUBTRACT_A); },
       [](const std::string& n) {
         // The clean atom takes AY straight from its input, so a subtraction in the pre-adder has
         // nothing to act on. The next row is the same for the bottom half, and leg_hv_80 uses
         // that setup too, for its complaint about unsigned data.
         return make_ECUT_MAC_PARAM_VAL_SUPPORTED_W_PARAM(n, "preadder_subtract_a", "true", "operand_source_may", "preadder");
       }},
      {"leg_hv_82", ALL, [&](CDB_ATOM_NODE* a) { on(a, CGA_BOOL_PREADDER_SUBTRACT_B); },
       [](const std::string& n) {
         return make_ECUT_MAC_PARAM_VAL_SUPPORTED_W_PARAM(n, "preadder_subtract_b", "true", "operand_source_mby", "preadder");
       }},
      {"leg_hv_83", BASE, [&](CDB_ATOM_NODE* a) { mode(a, PLUS36); set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBX, COEF); },
       feature("coefficient", "operation_mode", kP36S4, "operand_source_max and operand_source_mbx", "input")},
      {"leg_hv_84", ALL, [&](CDB_ATOM_NODE* a) { mode(a, M27); set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBX, COEF); },
       feature("bottom multiplier coefficient", "operation_mode", "m27x27", "operand_source_mbx", "input")},
      {"leg_hv_85", ALL, [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBX, COEF); },
       top_bot("coefficient", "operand_source_max", "operand_source_mbx", "coef")},
      {"leg_hv_86", ALL, [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBX, COEF); },
       [](const std::string& n) {
         // The counterpart of leg_hv_78 for coefficients. ListFrame sets both at once to get an
         // atom that has warnings and no errors.
         return make_WCUT_MAC_BAD_PARAM_W_COND_WARNING(n, "operand_source_mbx", "set to \"input\"",
                                                       "the bottom multiplier is not used");
       }},
      // Scan chain
      {"leg_hv_119", BASE, [&](CDB_ATOM_NODE* a) { mode(a, PLUS36); on(a, CGA_BOOL_BY_USE_SCAN_IN); },
       feature("scan chain", "operation_mode", kP36S4, "ay_use_scan_in and by_use_scan_in", "false")},
      {"leg_hv_120", BASE, [&](CDB_ATOM_NODE* a) { mode(a, PLUS36); sink(a, DB_SCANOUT, 0); },
       conn("SCANOUT", "operation_mode", kP36S4)},
      {"leg_hv_121", ALL,
       [&](CDB_ATOM_NODE* a) { mode(a, M27); set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAY, PRE); on(a, CGA_BOOL_AY_USE_SCAN_IN); },
       bad("ay_use_scan_in", "false",
           "parameter operand_source_may is set to \"preadder\" and operation_mode is set to \"m27x27\"")},
      {"leg_hv_122", ALL,
       [&](CDB_ATOM_NODE* a) { mode(a, M27); set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAY, PRE); sink(a, DB_SCANOUT, 0); },
       [](const std::string& n) {
         // Two conditions are named in the text because both must hold. With the pre-adder and
         // m27x27 together the scan output can't be used, while other rules deal with a scan
         // output in other modes.
         return make_ECUT_MAC_PORT_CONNECTED_W_2_PARAM(n, "SCANOUT", "operand_source_may", "preadder", "operation_mode",
                                                       "m27x27");
       }},
      {"leg_hv_123", ALL, [&](CDB_ATOM_NODE* a) { mode(a, M27); on(a, CGA_BOOL_BY_USE_SCAN_IN); },
       feature("bottom multiplier", "operation_mode", "m27x27", "by_use_scan_in", "false")},
      {"leg_hv_124", ALL, [&](CDB_ATOM_NODE* a) { sink(a, DB_SCANOUT, 0); set_uint(a, CGA_UINT_SCAN_OUT_WIDTH, 1); },
       mismatch("scan_out_width", "by_width",
                "port SCANOUT is connected and parameter by_use_scan_in is set to \"false\"")},
      {"leg_hv_125", ALL, [&](CDB_ATOM_NODE* a) { on(a, CGA_BOOL_BY_USE_SCAN_IN); set_uint(a, CGA_UINT_BY_WIDTH, 1); },
       bad("by_width", "0", "parameter by_use_scan_in is set to \"true\"")},
      {"leg_hv_126", ALL, [&](CDB_ATOM_NODE* a) { on(a, CGA_BOOL_AY_USE_SCAN_IN); },
       only_name(&make_ECUT_MAC_SCANIN_NOT_CONNECT_SCANOUT)},
      {"leg_hv_127", ALL, [&](CDB_ATOM_NODE* a) { on(a, CGA_BOOL_AY_USE_SCAN_IN); }, width("SCANIN", "ay_scan_in_width")},
      {"leg_hv_128", ALL, [&](CDB_ATOM_NODE* a) { on(a, CGA_BOOL_AY_USE_SCAN_IN); in_drive(a, DB_SCANIN, 0, 18); },
       only_name(&make_ECUT_MAC_SCANIN_NOT_CONNECT_SCANOUT)},
      {"leg_hv_129", ALL, [&](CDB_ATOM_NODE* a) { in_drive(a, DB_SCANIN, 0, 2); },
       [](const std::string& n) { return make_ECUT_MAC_PORT_DIFF_ITERM_BUS_SRC(n, "SCANIN"); }},
      {"leg_hv_130", ALL,
       [&](CDB_ATOM_NODE* a) {
         // Both cascade inputs are switched on but SCANIN alone has a driver, so their sources
         // differ. If neither had one, the rule would stay quiet; EdgeCases has that as its row
         // for 130.
         mode(a, SUMOF2);
         on(a, CGA_BOOL_AY_USE_SCAN_IN);
         on(a, CGA_BOOL_USE_CHAINADDER);
         in_one(a, DB_SCANIN);
       },
       only_name(&make_ECUT_MAC_DIFF_SCANIN_CHAININ_SOURCE)},
      {"leg_hv_131", ALL, [&](CDB_ATOM_NODE* a) { sink(a, DB_SCANOUT, 0); }, width("SCANOUT", "scan_out_width")},
      {"leg_hv_132", ALL, [&](CDB_ATOM_NODE* a) { sink(a, DB_SCANOUT, 0); },
       only_name(&make_ECUT_MAC_SCANOUT_NOT_CONNECT_SCANIN)},
      {"leg_hv_132_a", ALL, [&](CDB_ATOM_NODE* a) { in_one(a, DB_SCANIN); to_next(a, DB_SCANOUT, DB_SCANIN); },
       only_name(&make_ECUT_MAC_SCANOUT_NOT_CONNECT_SCANIN), true},
      {"leg_hv_133", ALL, [&](CDB_ATOM_NODE* a) { sink(a, DB_SCANOUT, 0); sink(a, DB_SCANOUT, 1); },
       [](const std::string& n) { return make_ECUT_MAC_PORT_DIFF_ITERM_BUS_SRC(n, "SCANOUT"); }},
      {"leg_hv_134", ALL, [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); sink(a, DB_SCANOUT, 0); sink(a, DB_CHAINOUT, 0); },
       only_name(&make_ECUT_MAC_DIFF_SCANOUT_CHAINOUT_DEST)},
      {"leg_hv_135", ALL,
       [&](CDB_ATOM_NODE* a) {
         // Two LUTs on the same bit make a fan-out of 2 where 1 is the limit. This differs from
         // leg_hv_133, where the two loads sit on different bits of the port and the complaint is
         // about the bus having several partners.
         CDB_ATOM_NODE* lut = sink(a, DB_SCANOUT, 0);
         m_b->wire(a, DB_SCANOUT, m_b->lut("second", 1), DB_DATA_A, 0, 0);
         (void)lut;
       },
       [](const std::string& n) { return make_ECUT_MAC_PORT_FANOUT_EXCEED_ONE(n, "SCANOUT"); }},
      {"leg_hv_136", ALL, [&](CDB_ATOM_NODE* a) { in_one(a, DB_SCANIN); }, conn("SCANIN", "ay_use_scan_in", "false")},
      {"leg_hv_137", BASE, [&](CDB_ATOM_NODE* a) { mode(a, M27); on(a, CGA_BOOL_PL_DELAY_SCAN_OUT_BY); },
       bad("delay_scan_out_ay and delay_scan_out_by", "false",
           "parameter operation_mode is set to \"m27x27\" or \"m18x18_plus36\" or \"m9x9_sumof4\"")},
      {"leg_hv_138", ALL, [&](CDB_ATOM_NODE* a) { on(a, CGA_BOOL_PL_DELAY_SCAN_OUT_AY); },
       bad("delay_scan_out_ay", "false", "parameter by_use_scan_in is set to \"false\"")},
      {"leg_hv_139", ALL, [&](CDB_ATOM_NODE* a) { on(a, CGA_BOOL_PL_DELAY_SCAN_OUT_BY); },
       bad("delay_scan_out_by", "false", "port SCANOUT is not connected")},
      {"leg_hv_140", ALL, [&](CDB_ATOM_NODE* a) { on(a, CGA_BOOL_PL_DELAY_SCAN_OUT_AY); },
       [](const std::string& n) {
         // The value text runs from 0 to 2 without its outermost quotation marks, in the same way
         // as kFiveFull. leg_hv_138 breaks with the identical setup, since the clean atom neither
         // scans in on BY nor has a register on AY.
         return make_ECUT_MAC_PARAM_VAL_SUPPORTED_W_PARAM(n, "delay_scan_out_ay", "true", "ay_scan_in_clken",
                                                         "0\" or \"1\" or \"2");
       }},
      {"leg_hv_141", ALL, [&](CDB_ATOM_NODE* a) { on(a, CGA_BOOL_PL_DELAY_SCAN_OUT_BY); },
       [](const std::string& n) {
         // Shares its setup with leg_hv_139: the delay is refused once for the missing SCANOUT
         // connection and once for the missing BY register.
         return make_ECUT_MAC_PARAM_VAL_SUPPORTED_W_PARAM(n, "delay_scan_out_by", "true", "by_clken", "0\" or \"1\" or \"2");
       }},
      // Chain adder and cascade
      {"leg_hv_142", ALL, [&](CDB_ATOM_NODE* a) { on(a, CGA_BOOL_USE_CHAINADDER); },
       bad("use_chainadder", "false", kFull)},
      {"leg_hv_143", ALL, [&](CDB_ATOM_NODE* a) { sink(a, DB_CHAINOUT, 0); },
       conn("CHAINOUT", "operation_mode", "m18x18_full")},
      {"leg_hv_144", ALL, [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); on(a, CGA_BOOL_USE_CHAINADDER); },
       only_name(&make_ECUT_MAC_CHAININ_NOT_CONNECT_CHAINOUT)},
      {"leg_hv_145", BASE, [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); on(a, CGA_BOOL_USE_CHAINADDER); },
       [](const std::string& n) { return make_ECUT_MAC_BAD_PORT_WIDTH_W_PARAM(n, "CHAININ", "64", "use_chainadder", "true"); }},
      {"leg_hv_146", BASE, [&](CDB_ATOM_NODE* a) { mode(a, SYSTOLIC); on(a, CGA_BOOL_USE_CHAINADDER); },
       [](const std::string& n) { return make_ECUT_MAC_INVALID_SYSTOLIC_CHAIN_WIDTH(n, "CHAININ", "44", "m18x18_systolic"); }},
      {"leg_hv_147", ALL,
       [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); on(a, CGA_BOOL_USE_CHAINADDER); in_drive(a, DB_CHAININ, 0, 64); },
       only_name(&make_ECUT_MAC_CHAININ_NOT_CONNECT_CHAINOUT)},
      {"leg_hv_148", ALL, [&](CDB_ATOM_NODE* a) { in_one(a, DB_CHAININ); },
       width("CHAININ and CHAINOUT", "chain_inout_width")},
      {"leg_hv_149", BASE, [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); sink(a, DB_CHAINOUT, 0); },
       [](const std::string& n) { return make_ECUT_MAC_BAD_CONNECTED_PORT_WIDTH(n, "CHAINOUT", "64"); }},
      {"leg_hv_150", BASE, [&](CDB_ATOM_NODE* a) { mode(a, SYSTOLIC); sink(a, DB_CHAINOUT, 0); },
       [](const std::string& n) { return make_ECUT_MAC_INVALID_SYSTOLIC_CHAIN_WIDTH(n, "CHAINOUT", "44", "m18x18_systolic"); }},
      {"leg_hv_151", ALL, [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); sink(a, DB_CHAINOUT, 0); },
       only_name(&make_ECUT_MAC_CHAINOUT_NOT_CONNECT_CHAININ)},
      {"leg_hv_151_a", ALL,
       [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); in_one(a, DB_CHAININ); to_next(a, DB_CHAINOUT, DB_CHAININ); },
       only_name(&make_ECUT_MAC_CHAINOUT_NOT_CONNECT_CHAININ), true},
      {"leg_hv_152", ALL,
       [&](CDB_ATOM_NODE* a) {
         sink(a, DB_CHAINOUT, 0);
         // The sink above is the first load of bit 0 and this LUT the second. The mode doesn't
         // matter for the fan-out, so it is left at m18x18_full, where leg_hv_143 objects to the
         // connection as well.
         m_b->wire(a, DB_CHAINOUT, m_b->lut("second", 1), DB_DATA_A, 0, 0);
       },
       [](const std::string& n) { return make_ECUT_MAC_PORT_FANOUT_EXCEED_ONE(n, "CHAINOUT"); }},
      {"leg_hv_153", ALL, [&](CDB_ATOM_NODE* a) { in_one(a, DB_CHAININ); }, conn("CHAININ", "use_chainadder", "false")},
      // Dynamic control ports
      {"leg_hv_154", ALL, [&](CDB_ATOM_NODE* a) { in_one(a, DB_ACCUMULATE); },
       conn("ACCUMULATE", "operation_mode", "m18x18_full")},
      {"leg_hv_155", ALL, [&](CDB_ATOM_NODE* a) { on(a, CGA_BOOL_PL_ENABLE_DOUBLE_ACCUM); },
       bad("enable_double_accum", "false", "port ACCUMULATE is unconnected or is ground")},
      {"leg_hv_156", ALL, [&](CDB_ATOM_NODE* a) { in_one(a, DB_LOADCONST); },
       conn("LOADCONST", "operation_mode", "m18x18_full")},
      {"leg_hv_157", ALL, [&](CDB_ATOM_NODE* a) { set_uint(a, CGA_UINT_LOAD_CONST_VALUE, 64); },
       bad("load_const_value", "between 0 and 63", "using the load constant feature")},
      {"leg_hv_158", BASE, [&](CDB_ATOM_NODE* a) { in_one(a, DB_NEGATE); },
       conn("NEGATE", "operation_mode", "m18x18_full\" or \"m9x9_sumof4")},
      {"leg_hv_159", BASE, [&](CDB_ATOM_NODE* a) { in_one(a, DB_SUB); },
       conn("SUB", "operation_mode", "m18x18_full\" or \"m27x27\" or \"m9x9_sumof4")},
      // The clear port
      {"leg_hv_160", ALL, [&](CDB_ATOM_NODE* a) { in_one(a, DB_CLEAR); },
       bad("clear_type", "\"aclr\" or \"sclr\"", "port CLR is connected and not ground")},
      {"leg_hv_161", ALL, [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_CLEAR_TYPE, CDB_MAC_CLEAR_TYPE_SCLR); },
       [](const std::string& n) { return make_WCUT_CUT_FP_MAC_CLEAR_TYPE_SHOULD_BE_NONE(HUT_NAME_ARG(), n); }},
      {"leg_hv_162", ALL, [&](CDB_ATOM_NODE* a) { m_b->vcc(a, DB_CLEAR, 0); },
       [](const std::string& n) { return make_WCUT_MAC_PORT_CLR_CONNECTED_VCC(n, "CLR"); }},
      {"leg_hv_163", BASE | RK, [&](CDB_ATOM_NODE* a) { in_one(a, DB_CLEAR); },
       [](const std::string& n) { return make_ECUT_MAC_BAD_CLR_PORT_CONNECTION(n, "CLR[0]", "input"); }},
      {"leg_hv_164", BASE | RK2, [&](CDB_ATOM_NODE* a) { in_drive(a, DB_CLEAR, 1, 2); },
       [](const std::string& n) { return make_ECUT_MAC_BAD_CLR_PORT_CONNECTION(n, "CLR[1]", "output or pipeline"); }},
      // Clock enables of the dynamic control inputs
      {"leg_hv_165", ALL,
       [&](CDB_ATOM_NODE* a) {
         // Rules 165, 166 and 167 post the same text. Each row therefore upsets a different pair
         // of enables, with the other registers unused; if one setup broke two of the rules, the
         // message would still be there after one of them was switched off, and the row would
         // fail.
         mode(a, SUMOF2);
         ce(a, CGA_ENUM_LOAD_CONST_CLKEN, CDB_MAC_CLKEN_0);
         ce(a, CGA_ENUM_SUB_CLKEN, CDB_MAC_CLKEN_1);
       },
       only_name(&make_ECUT_MAC_DIFF_CTRL_INPUT_REG_CLK)},
      {"leg_hv_166", ALL,
       [&](CDB_ATOM_NODE* a) {
         // Leaves m18x18_full, as the three rows of this group do. EdgeCases shows that rule 167
         // doesn't look at enables that differ in that mode.
         mode(a, SUMOF2);
         ce(a, CGA_ENUM_ACCUMULATE_CLKEN, CDB_MAC_CLKEN_0);
         ce(a, CGA_ENUM_NEGATE_CLKEN, CDB_MAC_CLKEN_1);
       },
       only_name(&make_ECUT_MAC_DIFF_CTRL_INPUT_REG_CLK)},
      {"leg_hv_167", ALL,
       [&](CDB_ATOM_NODE* a) {
         mode(a, SUMOF2);
         ce(a, CGA_ENUM_NEGATE_CLKEN, CDB_MAC_CLKEN_0);
         // Enable 2 against 0, where the two rows before use 1 against 0: what matters is that the
         // values differ, not by how much.
         ce(a, CGA_ENUM_SUB_CLKEN, CDB_MAC_CLKEN_2);
       },
       only_name(&make_ECUT_MAC_DIFF_CTRL_INPUT_REG_CLK)},
      {"leg_hv_168", ALL, [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); m_b->gnd(a, DB_SUB, 0); ce(a, CGA_ENUM_SUB_CLKEN); },
       pipeline_warning("sub_clken", "SUB")},
      {"leg_hv_169", ALL,
       [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); m_b->vcc(a, DB_NEGATE, 0); ce(a, CGA_ENUM_NEGATE_CLKEN); },
       pipeline_warning("negate_clken", "NEGATE")},
      {"leg_hv_170", ALL,
       [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); m_b->gnd(a, DB_ACCUMULATE, 0); ce(a, CGA_ENUM_ACCUMULATE_CLKEN); },
       pipeline_warning("accumulate_clken", "ACCUMULATE")},
      {"leg_hv_171", ALL,
       [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); m_b->gnd(a, DB_LOADCONST, 0); ce(a, CGA_ENUM_LOAD_CONST_CLKEN); },
       pipeline_warning("load_const_clken", "LOADCONST")},
      {"leg_hv_172", ALL, [&](CDB_ATOM_NODE* a) { mode(a, M27); ce(a, CGA_ENUM_BZ_CLKEN); },
       bad("bx_clken, by_clken, bz_clken, and coef_sel_b_clken", "no_reg", k27)},
      {"leg_hv_174", ALL, [&](CDB_ATOM_NODE* a) { ce(a, CGA_ENUM_AY_SCAN_IN_CLKEN); undrive(a, DB_AY); },
       bad("ay_scan_in_clken", "no_reg", "AY is not connected")},
      {"leg_hv_177", NOT_RK2, [&](CDB_ATOM_NODE* a) { ce(a, CGA_ENUM_BY_CLKEN); },
       bad("by_clken", "no_reg", "BY is not connected")},
      // Redundant and mismatched clock enables
      {"leg_hv_189", ALL, [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAX, COEF); ce(a, CGA_ENUM_AX_CLKEN); },
       [](const std::string& n) { return make_ECUT_CUT_MAC_REDUNDANT_CLK(n, "coef_sel_a_clken", "ax_clken"); }},
      {"leg_hv_190", ALL, [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBX, COEF); ce(a, CGA_ENUM_BX_CLKEN); },
       [](const std::string& n) { return make_ECUT_CUT_MAC_REDUNDANT_CLK(n, "coef_sel_b_clken", "bx_clken"); }},
      // Pipeline and systolic registers
      {"leg_hv_195", ALL, [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); ce(a, CGA_ENUM_ACCUM_PIPELINE_CLKEN); },
       [](const std::string& n) { return make_ECUT_CUT_MAC_HV_STAGE_1_PIPELINE_CLKEN_ILLEGAL(n, "accum_pipeline_clken"); }},
      {"leg_hv_196", ALL,
       [&](CDB_ATOM_NODE* a) {
         mode(a, SUMOF2);
         // The stage's own enable is 0 and the one of LOADCONST is 1. In leg_hv_195 above the
         // stage has no register at all, which counts as a disagreement just the same.
         ce(a, CGA_ENUM_INPUT_PIPELINE_CLKEN, CDB_MAC_CLKEN_0);
         ce(a, CGA_ENUM_LOAD_CONST_PIPELINE_CLKEN, CDB_MAC_CLKEN_1);
       },
       [](const std::string& n) {
         return make_ECUT_CUT_MAC_HV_STAGE_1_PIPELINE_CLKEN_ILLEGAL(n, "load_const_pipeline_clken");
       }},
      {"leg_hv_201", ALL,
       [&](CDB_ATOM_NODE* a) {
         mode(a, SYSTOLIC);
         ce(a, CGA_ENUM_SECOND_PIPELINE_CLKEN, CDB_MAC_CLKEN_0);
         // The second pipeline register and the input systolic register have to share an enable in
         // systolic mode; 0 and 1 don't.
         ce(a, CGA_ENUM_PL_INPUT_SYSTOLIC_CLKEN, CDB_MAC_CLKEN_1);
       },
       only_name(&make_ECUT_MAC_INVALID_2ND_PIPELINE_SYSTOLIC_CLK)},
      {"leg_hv_202", ALL, [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); ce(a, CGA_ENUM_ACCUM_2ND_PIPELINE_CLKEN); },
       [](const std::string& n) {
         // The second stage mirrors the first: leg_hv_202 leaves the stage's register unused and
         // enables the one of ACCUMULATE, and leg_hv_203 gives the two registers different
         // enables.
         return make_ECUT_CUT_MAC_HV_STAGE_2_PIPELINE_CLKEN_ILLEGAL(n, "accum_2nd_pipeline_clken");
       }},
      {"leg_hv_203", ALL,
       [&](CDB_ATOM_NODE* a) {
         mode(a, SUMOF2);
         ce(a, CGA_ENUM_SECOND_PIPELINE_CLKEN, CDB_MAC_CLKEN_2);
         // The lower number is now on the control input's side, 0 against 2, while in leg_hv_196
         // it is on the stage's side. The rule asks for equality in both directions.
         ce(a, CGA_ENUM_LOAD_CONST_2ND_PIPELINE_CLKEN, CDB_MAC_CLKEN_0);
       },
       [](const std::string& n) {
         return make_ECUT_CUT_MAC_HV_STAGE_2_PIPELINE_CLKEN_ILLEGAL(n, "load_const_2nd_pipeline_clken");
       }},
      {"leg_hv_208", BASE | RK2, [&](CDB_ATOM_NODE* a) { ce(a, CGA_ENUM_PL_INPUT_SYSTOLIC_CLKEN); },
       bad("input_systolic_clken or/and sub_systolic_reg or/and negate_systolic_reg", "\"no_reg\"",
           "parameter operation_mode is not set to \"m18x18_systolic\"")},
      {"leg_hv_209", BASE | RK2, [&](CDB_ATOM_NODE* a) { mode(a, SYSTOLIC); },
       bad("input_systolic_clken or/and sub_systolic_reg or/and negate_systolic_reg",
           "share the same clock source of \"0\" or \"1\" or \"2\"",
           "parameter operation_mode is set to \"m18x18_systolic\" with port sub or/and negate is enabled")},
      {"leg_hv_210", ALL, [&](CDB_ATOM_NODE* a) { mode(a, SYSTOLIC); },
       bad("output_clken", "\"0\" or \"1\" or \"2\"", kSys)},
      {"leg_hv_211", ALL, [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); in_one(a, DB_ACCUMULATE); },
       only_name(&make_ECUT_MAC_ACC_NO_OUTPUT_CLOCK)},
      // Chain disables and test ports
      {"leg_hv_213", BASE, [&](CDB_ATOM_NODE* a) { mode(a, M27); in_one(a, DB_DISABLE_SCANIN); },
       conn("DISABLE_SCANIN", "operation_mode", "m18x18_plus36\" or \"m9x9_sumof4\" or \"m27x27")},
      {"leg_hv_214", ALL, [&](CDB_ATOM_NODE* a) { m_b->vcc(a, DB_DISABLE_SCANIN, 0); on(a, CGA_BOOL_AY_USE_SCAN_IN); },
       [](const std::string& n) { return make_WCUT_MAC_PORT_DISABLE_CHAIN_CONNECTED_VCC(n, "DISABLE_SCANIN"); }},
      {"leg_hv_215", ALL, [&](CDB_ATOM_NODE* a) { in_one(a, DB_DISABLE_CHAINOUT); },
       conn("DISABLE_CHAINOUT", "operation_mode", "m18x18_full")},
      {"leg_hv_216", ALL,
       [&](CDB_ATOM_NODE* a) { m_b->vcc(a, DB_DISABLE_CHAINOUT, 0); to_next(a, DB_CHAINOUT, DB_CHAININ); },
       [](const std::string& n) { return make_WCUT_MAC_PORT_DISABLE_CHAIN_CONNECTED_VCC(n, "DISABLE_CHAINOUT"); }},
      {"leg_hv_217", ALL, [&](CDB_ATOM_NODE* a) { in_one(a, DB_DFXMISRENA); },
       [](const std::string& n) { return make_ECUT_MAC_INTERNAL_PORT_CONNECTED(n, "DFXLFSRENA or DFXMISRENA"); }},
      // Register timing levels
      {"leg_hv_224a", ALL, [&](CDB_ATOM_NODE* a) { ce(a, CGA_ENUM_INPUT_PIPELINE_CLKEN); },
       only_name(&make_ECUT_MAC_INPUT_PIPELINE_REG_TIMING_LEVEL)},
      {"leg_hv_225", ALL, [&](CDB_ATOM_NODE* a) { in_one(a, DB_ACCUMULATE); ce(a, CGA_ENUM_INPUT_PIPELINE_CLKEN); },
       only_name(&make_ECUT_MAC_ACCUM_PIPELINE_REG_TIMING_LEVEL)},
      {"leg_hv_226", ALL, [&](CDB_ATOM_NODE* a) { in_one(a, DB_LOADCONST); ce(a, CGA_ENUM_LOAD_CONST_PIPELINE_CLKEN); },
       only_name(&make_ECUT_MAC_LOADCONST_PIPELINE_REG_TIMING_LEVEL)},
      {"leg_hv_227a", ALL, [&](CDB_ATOM_NODE* a) { ce(a, CGA_ENUM_SECOND_PIPELINE_CLKEN); },
       only_name(&make_ECUT_MAC_SECOND_PIPELINE_REG_TIMING_LEVEL)},
      {"leg_hv_228", ALL, [&](CDB_ATOM_NODE* a) { in_one(a, DB_ACCUMULATE); ce(a, CGA_ENUM_ACCUM_2ND_PIPELINE_CLKEN); },
       only_name(&make_ECUT_MAC_ACCUM_SECOND_PIPELINE_REG_TIMING_LEVEL)},
      {"leg_hv_229", ALL, [&](CDB_ATOM_NODE* a) { in_one(a, DB_LOADCONST); ce(a, CGA_ENUM_SECOND_PIPELINE_CLKEN); },
       only_name(&make_ECUT_MAC_LOADCONST_SECOND_PIPELINE_REG_TIMING_LEVEL)},
      {"disable_chainout", ALL, [&](CDB_ATOM_NODE* a) { m_b->gnd(a, DB_DISABLE_CHAINOUT, 0); },
       [](const std::string&) { return make_ECUT_MAC_UNSUPPORT_PORT_FOR_HV_RK(); }},
      // The RK families
      {"leg_rk_1", RK, [&](CDB_ATOM_NODE* a) { mode(a, SUMOF6); },
       illegal("AX, AY, BX, BY, CX, CY, DX, DY, EX, EY, FX and FY")},
      {"leg_rk_2", RK, [&](CDB_ATOM_NODE* a) { in_one(a, DB_FY); },
       conn("CX, CY, DX,DY, EX, EY, FX and FY", "operation_mode", std::string("\"") + kFiveFull)},
      {"leg_rk_27", RK, [&](CDB_ATOM_NODE* a) { set_uint(a, CGA_UINT_FY_WIDTH, 1); },
       bad("cx_width, cy_width, dx_width, dy_width, ex_width, ey_width, fx_width and fy_width", "set to 0", kFive)},
      {"leg_rk_28", RK, [&](CDB_ATOM_NODE* a) { on(a, CGA_BOOL_SIGNED_MFY); },
       bad("signed_mcx, signed_mcy, signed_mdx, signed_mdy, signed_mex, signed_mey, signed_mfx and signed_mfy",
           "false", kFiveM27)},
      {"leg_rk_35", RK, [&](CDB_ATOM_NODE* a) { mode(a, CMPLX); set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBY, PRE); },
       feature("preadder", "operation_mode", kRkModes, "operand_source_may and operand_source_mby", "input")},
      {"leg_rk_36", RK, [&](CDB_ATOM_NODE* a) { mode(a, SUMOF6); set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBX, COEF); },
       feature("coefficient", "operation_mode", kRkModes, "operand_source_max and operand_source_mbx", "input")},
      {"leg_rk_37", RK, [&](CDB_ATOM_NODE* a) { mode(a, PLUS36); on(a, CGA_BOOL_AY_USE_SCAN_IN); },
       feature("scan chain", "operation_mode", kRkModes, "ay_use_scan_in and by_use_scan_in", "false")},
      {"leg_rk_38", RK, [&](CDB_ATOM_NODE* a) { mode(a, PLUS36); sink(a, DB_SCANOUT, 0); },
       conn("SCANOUT", "operation_mode", kRkModes)},
      {"leg_rk_39", RK, [&](CDB_ATOM_NODE* a) { mode(a, M27); on(a, CGA_BOOL_PL_DELAY_SCAN_OUT_AY); },
       bad("delay_scan_out_ay and delay_scan_out_by", "false",
           "parameter operation_mode is set to \"m27x27\" or \"m18x18_plus36\" or \"m9x9_sumof6\" or \"complex_mult\"")},
      {"leg_rk_40", RK, [&](CDB_ATOM_NODE* a) { in_one(a, DB_NEGATE); },
       conn("NEGATE", "operation_mode", "\"m18x18_full\" or \"m9x9_sumof6\" or \"complex_mult\"")},
      {"leg_rk_41", RK, [&](CDB_ATOM_NODE* a) { mode(a, M27); in_one(a, DB_SUB); },
       conn("SUB", "operation_mode", "\"m18x18_full\" or \"m27x27\" or \"m9x9_sumof6\"")},
      {"leg_rk_48", ALL, [&](CDB_ATOM_NODE* a) { mode(a, M27); in_one(a, DB_DISABLE_SCANIN); },
       conn("DISABLE_SCANIN", "operation_mode", "\"m18x18_plus36\" or \"m9x9_sumof6\" or \"complex_mult\" or \"m27x27\"")},
      {"leg_rk_53", RK, [&](CDB_ATOM_NODE* a) { mode(a, CMPLX); },
       [](const std::string& n) { return make_ECUT_MAC_REG_NOT_ENABLE(n, "operation mode is set to \"complex_mult\""); }},
      {"leg_rk_62", RK, [&](CDB_ATOM_NODE* a) { mode(a, CMPLX); }, illegal("AX, AY, BX and BY")},
      {"leg_rk_63", RK, [&](CDB_ATOM_NODE* a) { mode(a, CMPLX); in_one(a, DB_ACCUMULATE); },
       conn("ACCUMULATE", "operation_mode", "complex_mult")},
      {"leg_rk_64", RK, [&](CDB_ATOM_NODE* a) { mode(a, CMPLX); in_one(a, DB_LOADCONST); },
       conn("LOADCONST", "operation_mode", "complex_mult")},
      {"leg_rk_65", RK, [&](CDB_ATOM_NODE* a) { mode(a, CMPLX); }, bad("result_a_width", "between 1 and 33", kCmplx)},
      {"leg_rk_66", RK, [&](CDB_ATOM_NODE* a) { mode(a, CMPLX); set_uint(a, CGA_UINT_RESULT_B_WIDTH, 34); },
       bad("result_b_width", "between 1 and 33", kCmplx)},
      {"leg_rk_67", RK, [&](CDB_ATOM_NODE* a) { mode(a, SUMOF4); },
       only_name(&make_ECUT_CUT_MAC_UNSUPPORTED_MODE)},
      {"leg_rk_68", RK, [&](CDB_ATOM_NODE* a) { mode(a, CMPLX); },
       bad("signed_max,signed_may,signed_mbx,signed_mby", "true", kCmplx)},
      {"leg_rk_69", RK, [&](CDB_ATOM_NODE* a) { mode(a, CMPLX); }, unconn("sub", "operation_mode", "complex_mult")},
      {"leg_rk_70", RK, [&](CDB_ATOM_NODE* a) { mode(a, SUMOF6); },
       bad("signed_max, signed_may, signed_mbx, signed_mby, signed_mcx, signed_mcy, signed_mdx, signed_mdy, "
           "signed_mex, signed_mey, signed_mfx, signed_mfy",
           "true", "parameter operation_mode is set to 9x9_sumof6")},
      {"leg_rk_71", ALL, [&](CDB_ATOM_NODE* a) { mode(a, CMPLX); set_enum(a, CGA_ENUM_CLEAR_TYPE, CDB_MAC_CLEAR_TYPE_SCLR); },
       bad("clear_type", "\"aclr\" or \"none\"", kCmplx)},
      {"leg_rk_72", RK2, [&](CDB_ATOM_NODE* a) { mode(a, SYSTOLIC); on(a, CGA_BOOL_USE_CHAINADDER); },
       [](const std::string& n) { return make_ECUT_MAC_INVALID_SYSTOLIC_CHAIN_WIDTH(n, "CHAININ", "64", "m18x18_systolic"); }},
      {"leg_rk_73", RK2, [&](CDB_ATOM_NODE* a) { mode(a, SYSTOLIC); in_one(a, DB_NEGATE); ce(a, CGA_ENUM_PL_NEGATE_SYSTOLIC_REG); },
       bad("sub_systolic_reg or negate_systolic_reg", "set to same value as input_systolic_clken", kSys)},
  };

  // Rows that differ only in the operand, register or coefficient they test.
  struct OPERAND {
    // The two parameters are what a setup changes, and the two strings are how the messages spell
    // them. A wrong pairing would make a row look for a text that no rule posts.
    CGA_UINT_DATA_ENUM width;
    CGA_BOOL_DATA_ENUM sign;
    const char* wname;
    const char* sname;
  };
  // The order carries meaning. The first eight entries are the operands of m9x9_sumof4, all twelve
  // those of m9x9_sumof6, and rule numbers are computed from the index. cmplx_order and sign_pairs
  // below also refer to entries by position, so nothing may be inserted or moved without adapting
  // them.
  const OPERAND sumof4[] = {{CGA_UINT_AX_WIDTH, CGA_BOOL_SIGNED_MAX, "ax_width", "signed_max"},
                            {CGA_UINT_AY_SCAN_IN_WIDTH, CGA_BOOL_SIGNED_MAY, "ay_scan_in_width", "signed_may"},
                            {CGA_UINT_BX_WIDTH, CGA_BOOL_SIGNED_MBX, "bx_width", "signed_mbx"},
                            {CGA_UINT_BY_WIDTH, CGA_BOOL_SIGNED_MBY, "by_width", "signed_mby"},
                            {CGA_UINT_CX_WIDTH, CGA_BOOL_SIGNED_MCX, "cx_width", "signed_mcx"},
                            {CGA_UINT_CY_WIDTH, CGA_BOOL_SIGNED_MCY, "cy_width", "signed_mcy"},
                            {CGA_UINT_DX_WIDTH, CGA_BOOL_SIGNED_MDX, "dx_width", "signed_mdx"},
                            {CGA_UINT_DY_WIDTH, CGA_BOOL_SIGNED_MDY, "dy_width", "signed_mdy"},
                            {CGA_UINT_EX_WIDTH, CGA_BOOL_SIGNED_MEX, "ex_width", "signed_mex"},
                            {CGA_UINT_EY_WIDTH, CGA_BOOL_SIGNED_MEY, "ey_width", "signed_mey"},
                            {CGA_UINT_FX_WIDTH, CGA_BOOL_SIGNED_MFX, "fx_width", "signed_mfx"},
                            {CGA_UINT_FY_WIDTH, CGA_BOOL_SIGNED_MFY, "fy_width", "signed_mfy"}};
  const std::string k4 = "parameter operation_mode is set to \"m9x9_sumof4\" and ";
  // Each operand gives two rows with neighbouring numbers, 51 + 2i for signed and 52 + 2i for
  // unsigned. For i = 3, by_width, they are leg_hv_57 and leg_hv_58; the last pair, for dy_width,
  // is 65 and 66.
  for (int i = 0; i < 8; ++i) {
    // Copied, and captured by value in the setups, because they run after the loop and the local
    // table are gone.
    const OPERAND o = sumof4[i];
    // A signed operand of 10 bits, an unsigned one of 9.
    c.push_back({"leg_hv_" + std::to_string(51 + 2 * i), BASE,
                 [this, o](CDB_ATOM_NODE* a) { mode(a, SUMOF4); on(a, o.sign); set_uint(a, o.width, 10); },
                 bad(o.wname, "between 2 and 9", k4 + o.sname + " is set to \"true\"")});
    // Nothing sets the sign here: the clean atom's operands are unsigned, so 9 bits are one too
    // many against the limit of 8.
    c.push_back({"leg_hv_" + std::to_string(52 + 2 * i), BASE,
                 [this, o](CDB_ATOM_NODE* a) { mode(a, SUMOF4); set_uint(a, o.width, 9); },
                 bad(o.wname, "between 2 and 8", k4 + o.sname + " is set to \"false\"")});
  }
  // Only signed operands have a row, so the numbers go up in steps of two, from leg_rk_3 for
  // ax_width to leg_rk_25 for fy_width.
  for (int i = 0; i < 12; ++i) {
    const OPERAND o = sumof4[i];
    // A width of 10 breaks the upper limit of 9. The lower limit isn't what the message says:
    // EdgeCases shows that a width of 1 passes leg_rk_3 and that 0 fails it.
    c.push_back({"leg_rk_" + std::to_string(3 + 2 * i), RK,
                 [this, o](CDB_ATOM_NODE* a) { mode(a, SUMOF6); on(a, o.sign); set_uint(a, o.width, 10); },
                 bad(o.wname, "between 2 and 9",
                     std::string("parameter operation_mode is set to \"m9x9_sumof6\" and ") + o.sname +
                         " is set to \"true\"")});
  }
  // complex_mult operands: ay, ax, bx, by.
  const int cmplx_order[] = {1, 0, 2, 3};
  // The rules number these operands in another order than the table does, hence the detour over
  // cmplx_order. It gives leg_rk_55 for ay, 57 for ax, 59 for bx and 61 for by.
  for (int i = 0; i < 4; ++i) {
    const OPERAND o = sumof4[cmplx_order[i]];
    // 17 bits are one more than a signed complex operand may have. The sign is switched on in the
    // setup because the clean atom is unsigned, and the message is bound to the signed case.
    c.push_back({"leg_rk_" + std::to_string(55 + 2 * i), RK,
                 [this, o](CDB_ATOM_NODE* a) { mode(a, CMPLX); on(a, o.sign); set_uint(a, o.width, 17); },
                 bad(o.wname, "between 2 and 16",
                     std::string("parameter operation_mode is set to \"complex_mult\" and ") + o.sname +
                         " is set to \"true\"")});
  }
  struct PAIR {
    int first;  // index into sumof4 of the parameter named first
    int second;
  };
  // Each pair joins the same side of two neighbouring multipliers. {2, 0} is signed_mbx against
  // signed_max, and {11, 9} is signed_mfy against signed_mey. The parameter named first in the
  // message comes first.
  const PAIR sign_pairs[] = {{2, 0}, {3, 1}, {6, 4}, {7, 5}, {10, 8}, {11, 9}};
  for (int i = 0; i < 6; ++i) {
    const OPERAND x = sumof4[sign_pairs[i].first], y = sumof4[sign_pairs[i].second];
    // m9x9_sumof4 has four multipliers and so these four pairs, rules 71 to 74; the pairs with E
    // and F exist in m9x9_sumof6 only, where all six give leg_rk_29 to leg_rk_34.
    if (i < 4) {
      c.push_back({"leg_hv_" + std::to_string(71 + i), BASE,
                   [this, y](CDB_ATOM_NODE* a) { mode(a, SUMOF4); on(a, y.sign); },
                   mismatch(x.sname, y.sname, "operation mode is set to \"m9x9_sumof4\"")});
    }
    // Here the first parameter of the pair is made signed, while the Halvrin row above changes the
    // second. Between them the rows show that the mismatch is found from either side.
    c.push_back({"leg_rk_" + std::to_string(29 + i), RK,
                 [this, x](CDB_ATOM_NODE* a) { mode(a, SUMOF6); on(a, x.sign); },
                 mismatch(x.sname, y.sname, "operation_mode is set to \"m9x9_sumof6\"")});
  }
  struct CLKEN {
    // A register enable together with its spelling in messages, used for the pairs below and again
    // for the enables that m18x18_full forbids.
    CGA_ENUM_DATA_ENUM param;
    const char* name;
  };
  // Ordered like sign_pairs, the parameter named first in the message on the left. The pairs with
  // E and F come last, so that the loop can leave them out for m9x9_sumof4 by its index.
  const CLKEN clken_pairs[][2] = {{{CGA_ENUM_BX_CLKEN, "bx_clken"}, {CGA_ENUM_AX_CLKEN, "ax_clken"}},
                                  {{CGA_ENUM_BY_CLKEN, "by_clken"}, {CGA_ENUM_AY_SCAN_IN_CLKEN, "ay_scan_in_clken"}},
                                  {{CGA_ENUM_DX_CLKEN, "dx_clken"}, {CGA_ENUM_CX_CLKEN, "cx_clken"}},
                                  {{CGA_ENUM_DY_CLKEN, "dy_clken"}, {CGA_ENUM_CY_CLKEN, "cy_clken"}},
                                  {{CGA_ENUM_FX_CLKEN, "fx_clken"}, {CGA_ENUM_EX_CLKEN, "ex_clken"}},
                                  {{CGA_ENUM_FY_CLKEN, "fy_clken"}, {CGA_ENUM_EY_CLKEN, "ey_clken"}}};
  for (int i = 0; i < 6; ++i) {
    const CLKEN x = clken_pairs[i][0], y = clken_pairs[i][1];
    // The same split as for the signs: four pairs for the base family, leg_hv_191 to leg_hv_194,
    // and six for the RK families, leg_rk_42 to leg_rk_47. Using one register of a pair while the
    // other has none is already a mismatch.
    if (i < 4) {
      c.push_back({"leg_hv_" + std::to_string(191 + i), BASE,
                   [this, y](CDB_ATOM_NODE* a) { mode(a, SUMOF4); ce(a, y.param); },
                   mismatch(x.name, y.name, "operation mode is set to \"m9x9_sumof4\"")});
    }
    c.push_back({"leg_rk_" + std::to_string(42 + i), RK, [this, x](CDB_ATOM_NODE* a) { mode(a, SUMOF6); ce(a, x.param); },
                 mismatch(x.name, y.name, "operation mode is set to \"m9x9_sumof6\"")});
  }
  // A register on a port that is not connected.
  struct UNCONNECTED {
    const char* label;
    // The mask differs from ALL for BX and BZ, as it does for BY in leg_hv_177 of the main table:
    // the second RK family doesn't report a register on an unconnected bottom operand.
    unsigned families;
    CGA_ENUM_DATA_ENUM param;
    const char* name;
    const char* port;
  };
  // The numbering has gaps where a rule needs a setup of its own. 174 has to undrive AY, and it
  // stands in the main table together with 177.
  const UNCONNECTED unconnected[] = {
      {"leg_hv_173", ALL, CGA_ENUM_AX_CLKEN, "ax_clken", "AX"},
      {"leg_hv_175", ALL, CGA_ENUM_AZ_CLKEN, "az_clken", "AZ"},
      {"leg_hv_176", NOT_RK2, CGA_ENUM_BX_CLKEN, "bx_clken", "BX"},
      {"leg_hv_178", NOT_RK2, CGA_ENUM_BZ_CLKEN, "bz_clken", "BZ"},
      {"leg_hv_179", ALL, CGA_ENUM_CX_CLKEN, "cx_clken", "CX"},
      {"leg_hv_180", ALL, CGA_ENUM_CY_CLKEN, "cy_clken", "CY"},
      {"leg_hv_181", ALL, CGA_ENUM_DX_CLKEN, "dx_clken", "DX"},
      {"leg_hv_182", ALL, CGA_ENUM_DY_CLKEN, "dy_clken", "DY"},
      {"leg_hv_183", ALL, CGA_ENUM_COEF_SEL_A_CLKEN, "coef_sel_a_clken", "COEFSELA"},
      {"leg_hv_184", ALL, CGA_ENUM_COEF_SEL_B_CLKEN, "coef_sel_b_clken", "COEFSELB"},
      {"leg_hv_185", ALL, CGA_ENUM_SUB_CLKEN, "sub_clken", "SUB"},
      {"leg_hv_186", ALL, CGA_ENUM_NEGATE_CLKEN, "negate_clken", "NEGATE"},
      {"leg_hv_187", ALL, CGA_ENUM_ACCUMULATE_CLKEN, "accumulate_clken", "ACCUMULATE"},
      {"leg_hv_188", ALL, CGA_ENUM_LOAD_CONST_CLKEN, "load_const_clken", "LOADCONST"},
      {"leg_hv_199", ALL, CGA_ENUM_LOAD_CONST_PIPELINE_CLKEN, "load_const_pipeline_clken", "LOADCONST"},
      {"leg_hv_200", ALL, CGA_ENUM_ACCUM_PIPELINE_CLKEN, "accum_pipeline_clken", "ACCUMULATE"},
      {"leg_hv_206", ALL, CGA_ENUM_LOAD_CONST_2ND_PIPELINE_CLKEN, "load_const_2nd_pipeline_clken", "LOADCONST"},
      {"leg_hv_207", ALL, CGA_ENUM_ACCUM_2ND_PIPELINE_CLKEN, "accum_2nd_pipeline_clken", "ACCUMULATE"},
      {"leg_rk_49", ALL, CGA_ENUM_EX_CLKEN, "ex_clken", "EX"},
      {"leg_rk_50", ALL, CGA_ENUM_EY_CLKEN, "ey_clken", "EY"},
      {"leg_rk_51", ALL, CGA_ENUM_FX_CLKEN, "fx_clken", "FX"},
      {"leg_rk_52", ALL, CGA_ENUM_FY_CLKEN, "fy_clken", "FY"}};
  // All rows share one setup although the lost AX driver matters to leg_hv_173 alone. The extra
  // findings it causes in the other rows do no harm, because a row looks for its own text.
  for (const UNCONNECTED& u : unconnected) {
    // The clean atom drives AX: leave it without a driver for AX's register.
    c.push_back({u.label, u.families, [this, u](CDB_ATOM_NODE* a) { ce(a, u.param); undrive(a, DB_AX); },
                 bad(u.name, "no_reg", std::string(u.port) + " is not connected")});
  }
  // A register on a control input tied to a constant (warnings).
  struct ON_CONSTANT {
    // The port is the constant's place and the parameter the register on it. Several registers can
    // belong to one port: ACCUMULATE appears with its first and with its second pipeline register.
    const char* label;
    CGA_ENUM_DATA_ENUM param;
    const char* name;
    DB_INPUT_PORT_TYPE port;
    const char* port_name;
  };
  const ON_CONSTANT on_constant[] = {
      {"leg_hv_197", CGA_ENUM_ACCUM_PIPELINE_CLKEN, "accum_pipeline_clken", DB_ACCUMULATE, "ACCUMULATE"},
      {"leg_hv_198", CGA_ENUM_LOAD_CONST_PIPELINE_CLKEN, "load_const_pipeline_clken", DB_LOADCONST, "LOADCONST"},
      {"leg_hv_204", CGA_ENUM_LOAD_CONST_2ND_PIPELINE_CLKEN, "load_const_2nd_pipeline_clken", DB_LOADCONST,
       "LOADCONST"},
      {"leg_hv_205", CGA_ENUM_ACCUM_2ND_PIPELINE_CLKEN, "accum_2nd_pipeline_clken", DB_ACCUMULATE, "ACCUMULATE"}};
  // The atom leaves m18x18_full first, a mode in which ACCUMULATE and LOADCONST may not be used.
  // The port is then tied to GND, so the register on it has nothing to hold but a constant, which
  // draws the warning.
  for (const ON_CONSTANT& o : on_constant) {
    c.push_back({o.label, ALL, [this, o](CDB_ATOM_NODE* a) { mode(a, SUMOF2); m_b->gnd(a, o.port, 0); ce(a, o.param); },
                 pipeline_warning(o.name, o.port_name)});
  }
  // Clock enables "m18x18_full" forbids.
  const CLKEN full_clkens[] = {{CGA_ENUM_SUB_CLKEN, "sub_clken"},
                               {CGA_ENUM_NEGATE_CLKEN, "negate_clken"},
                               {CGA_ENUM_ACCUMULATE_CLKEN, "accumulate_clken"},
                               {CGA_ENUM_LOAD_CONST_CLKEN, "load_const_clken"}};
  // Rules 231 to 234. The clean atom is already in the mode concerned, so one register is all it
  // takes. The ports aren't connected either, so each of these setups also breaks one of the rules
  // 185 to 188; ListFrame counts on that for SUB.
  for (int i = 0; i < 4; ++i) {
    const CLKEN e = full_clkens[i];
    c.push_back({"leg_hv_" + std::to_string(231 + i), ALL, [this, e](CDB_ATOM_NODE* a) { ce(a, e.param); },
                 bad(e.name, "no_reg", kFull)});
  }
  // Coefficients: too wide for an unsigned operand when NEGATE is used, non-zero for an input operand.
  for (int i = 0; i < 8; ++i) {
    const std::string b_name = "coef_b_" + std::to_string(i), a_name = "coef_a_" + std::to_string(i);
    // Adding the index works because the eight coefficient ids of an operand follow one another in
    // the enumeration. The names above are numbered by the same index, so id and text stay in
    // step.
    const auto b_id = static_cast<CGA_INT_DATA_ENUM>(CGA_INT_COEF_B_0 + i);
    const auto a_id = static_cast<CGA_INT_DATA_ENUM>(CGA_INT_COEF_A_0 + i);
    c.push_back({"leg_hv_" + std::to_string(87 + i), ALL,
                 [this, b_id](CDB_ATOM_NODE* a) {
                   // These rows fill the gap that the main table leaves between 86 and 119: 87 to
                   // 94 here, then 95 to 102, 103 to 110 and 111 to 118, eight coefficients for
                   // each.
                   mode(a, SYSTOLIC);
                   set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBX, COEF);
                   in_one(a, DB_NEGATE);
                   // 1 << 17 is 131072, the smallest positive value that doesn't fit in 17 bits.
                   // EdgeCases tests the other side: 131071 passes, and so do -1 and -131072.
                   ASSERT_TRUE(cga()->set_int_data(a, b_id, 1 << 17));
                 },
                 bad(b_name, "unsigned and at most 17 bits wide", "signed_mbx is set to \"false\" and port negate is used")});
    c.push_back({"leg_hv_" + std::to_string(95 + i), ALL,
                 [this, a_id](CDB_ATOM_NODE* a) {
                   mode(a, M27);
                   set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAX, COEF);
                   in_one(a, DB_NEGATE);
                   // The wider operand of m27x27 allows 26 bits. This value is -67108865, one
                   // below -(1 << 26), so the lower end is tested here and the upper end,
                   // 67108863, in EdgeCases.
                   ASSERT_TRUE(cga()->set_int_data(a, a_id, -(1 << 26) - 1));
                 },
                 bad(a_name, "unsigned and at most 26 bits wide",
                     "operation_mode is set to \"m27x27\", signed_max is set to \"false\" and port negate is used")});
    // Any value but zero is out of place when the operand comes from its input port. The row uses
    // -1 and the next one 1, so both signs are covered.
    c.push_back({"leg_hv_" + std::to_string(103 + i), ALL,
                 [this, a_id](CDB_ATOM_NODE* a) { ASSERT_TRUE(cga()->set_int_data(a, a_id, -1)); },
                 bad(a_name, "operand_source_max", "input")});
    c.push_back({"leg_hv_" + std::to_string(111 + i), ALL,
                 [this, b_id](CDB_ATOM_NODE* a) { ASSERT_TRUE(cga()->set_int_data(a, b_id, 1)); },
                 bad(b_name, "operand_source_mbx", "input")});
  }
  return c;
}

// Every rule: on each family of the list, the rule reports its exact message where it applies and
// not elsewhere (its switch then changes nothing), and its switch silences exactly its report.
TEST_F(HvRules, EveryRuleFiresWhereItAppliesAndItsSwitchSilencesIt) {
  for (const FAMILY& f : k_families) {
    SCOPED_TRACE(f.name);
    // Cheap when the family is already loaded. It must precede the netlist, since the atoms'
    // parameters are set with the family selected.
    use_family(f.family);
    {
      NETLIST_BUILDER nb("clean");
      CDB_ATOM_NODE* a = clean(nb);
      // The ground for everything after it: when the clean atom posts nothing, each message found
      // later is due to a row's setup.
      EXPECT_TRUE(run(a));
      // The streamed text is evaluated only if the expectation fails, so front() is never called
      // on the empty list that is expected.
      EXPECT_TRUE(posted_texts().empty()) << posted_texts().front();
    }
    for (const RULE_CASE& c : cases()) {
      SCOPED_TRACE(c.label);
      // A skip switch left over from the row before would otherwise remain set and could hide a
      // rule in this one.
      platform::cfg_clear_overrides();
      // A netlist per row keeps helper atoms with fixed names, such as the LUT "second", from
      // meeting each other, and it lets a row ask for its atom to be the first one with id 0.
      NETLIST_BUILDER nb("t");
      CDB_ATOM_NODE* a = clean(nb, c.first);
      c.setup(a);
      // A rule for NOT_RK2 has the mask 11. Against role 4 of Halvrin RK the result is 0, so the
      // message must not appear there; against role 2 of Yuldrin it is 2, and it must.
      const bool applies = (c.families & f.role) != 0;
      // "dsp" is the name the clean atom carries in its messages. The row's label completes the
      // name of the switch, so a label with a typing error would leave the rule unsilenced and
      // fail.
      expect_rule_and_switch(*m_facade, a, text_of(c.message("dsp")), "cut_skip_legality_dsp_" + c.label,
                             applies, applies);
    }
  }
}

// The list's frame: master switch, gate-netlist guard, table order, warnings alone, quiet mode.
TEST_F(HvRules, ListFrame) {
  use_family(DEV_FAMILY_HALVRIN);
  NETLIST_BUILDER nb("frame");
  CDB_ATOM_NODE* a = clean(nb);
  set_uint(a, CGA_UINT_LOAD_CONST_VALUE, 64);  // rule 157
  ce(a, CGA_ENUM_SUB_CLKEN);                   // rules 185 and 231
  EXPECT_FALSE(run(a));
  // An ASSERT, because the lines below index into the list. Three messages come from two settings:
  // SUB's register breaks one rule for the missing connection and another for the mode.
  ASSERT_EQ(posted_texts().size(), 3u);
  // The three expectations pin the order as well as the content: 157, then 185, then 231, the
  // order of the rule table and not of the calls that set up the atom.
  EXPECT_NE(posted_texts()[0].find("load_const_value"), std::string::npos);
  EXPECT_NE(posted_texts()[1].find("SUB is not connected"), std::string::npos);
  EXPECT_NE(posted_texts()[2].find("m18x18_full"), std::string::npos);
  // Quiet mode: errors are debug lines, the verdict stays false.
  m_facade->set_dont_post_error_messages(true);
  EXPECT_FALSE(run(a));
  EXPECT_TRUE(posted_ids().empty());
  // Each error that was posted before now gives one debug line, in the same order, so quiet mode
  // changes where a finding goes and not what is found.
  ASSERT_EQ(debug_texts().size(), 3u);
  // rfind with position 0 can match at the very start only, which makes this a test for a prefix.
  // The rest of the line is left open.
  EXPECT_EQ(debug_texts()[0].rfind("atom check failure: Parameter(s) load_const_value", 0), 0u) << debug_texts()[0];
  // Warnings alone leave the atom legal and are posted in quiet mode too.
  set_uint(a, CGA_UINT_LOAD_CONST_VALUE, 0);
  // Takes back both settings from the start of the test, so that the two warnings set next are the
  // whole result.
  ce(a, CGA_ENUM_SUB_CLKEN, CDB_MAC_CLKEN_NONE);
  set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBY, PRE);   // warning 78
  set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBX, COEF);  // warning 86
  EXPECT_TRUE(run(a));
  // Round brackets: a vector of two equal ids. With braces it would be a list of two different
  // numbers.
  EXPECT_EQ(posted_ids(), std::vector<unsigned>(2, CUT_MSG_ID_WCUT_MAC_BAD_PARAM_W_COND_WARNING));
  // Back to normal posting, so that the empty list after the master switch is turned off means
  // "nothing checked" and not "errors went to the debug output".
  m_facade->set_dont_post_error_messages(false);
  // The master switch off: nothing is checked.
  set_uint(a, CGA_UINT_LOAD_CONST_VALUE, 64);
  // The load constant of 64 set above is an error when the list runs, so a verdict of true shows
  // that the list was not run.
  platform::cfg_set_override("cut_perform_mac_legality_check", "off");
  EXPECT_TRUE(run(a));
  EXPECT_TRUE(posted_ids().empty());
  // An atom from a gate netlist is no input for these rules and ends in an internal error. The
  // master switch is still off at this point, so the guard doesn't depend on it. The call goes to
  // the common utility directly and not through the facade.
  CDB_SGATE_NETLIST gates;
  EXPECT_EQ(internal_error_text([&] { m_facade->get_common_util()->is_legal(nullptr, gates.create_wysiwyg()); }),
            "Unhandled");
}

// Clauses reported without their switch, the sound answers where the list departs from the letter
// of its rules, and its kept edge cases.
TEST_F(HvRules, EdgeCases) {
  struct CASE {
    // A row here doesn't ask for one exact message. It counts the messages with the given id that
    // contain the given piece of text; an empty piece matches every message of that id, and a
    // count of 0 states that a rule stays quiet.
    const char* what;
    DEV_FAMILY_ENUM family;
    std::function<void(CDB_ATOM_NODE*)> setup;
    unsigned id;       // the message looked for
    const char* text;  // a piece of its text
    int expected;      // how often
    // Rules 132_a and 151_a depend on the atom's id. The rows for them in this table leave this
    // false and expect no message, the reverse of the rows in the rule table.
    bool first = false;
  };
  // Called from within a setup, after the loop has cleared the overrides, so the switch is active
  // for that one row and is cleared before the next.
  const auto skip = [](const char* label) { platform::cfg_set_override(std::string("cut_skip_legality_dsp_") + label, "on"); };
  // Most rows come in groups around one rule, whose number opens the description. Typical is a
  // limit seen from its legal side: the rule table breaks rule 34 with 18 bits and this table
  // passes it with 17.
  const CASE cases[] = {
      {"80: a top subtraction ignores the switch", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) { on(a, CGA_BOOL_PREADDER_SUBTRACT_A); skip("leg_hv_80"); },
       CUT_MSG_ID_ECUT_CUT_MAC_PREADDER_SUB_WITH_UNSIGNED_DATAIN, "Velmora 20", 1},
      {"80: a signed top subtraction passes", DEV_FAMILY_HALVRIN_SX,
       [&](CDB_ATOM_NODE* a) { on(a, CGA_BOOL_PREADDER_SUBTRACT_A); on(a, CGA_BOOL_SIGNED_MAY); },
       CUT_MSG_ID_ECUT_CUT_MAC_PREADDER_SUB_WITH_UNSIGNED_DATAIN, "", 0},
      {"148: a CHAINOUT mismatch ignores the switch", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); sink(a, DB_CHAINOUT, 0); skip("leg_hv_148"); },
       CUT_MSG_ID_ECUT_MAC_PORT_WIDTH_MISMATCH_PARAM, "CHAININ and CHAINOUT", 1},
      {"rk_67: the base family's clause ignores the switch", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) { mode(a, CMPLX); skip("leg_rk_67"); }, CUT_MSG_ID_ECUT_CUT_MAC_UNSUPPORTED_MODE, "", 1},
      {"rk_67: m9x9_sumof6 on the base family", DEV_FAMILY_HALVRIN, [&](CDB_ATOM_NODE* a) { mode(a, SUMOF6); },
       CUT_MSG_ID_ECUT_CUT_MAC_UNSUPPORTED_MODE, "", 1},
      {"rk_67: complex_mult on an RK family", DEV_FAMILY_YULDRIN, [&](CDB_ATOM_NODE* a) { mode(a, CMPLX); },
       CUT_MSG_ID_ECUT_CUT_MAC_UNSUPPORTED_MODE, "", 0},
      {"complex_mult on the base family: no RK rule of the mode", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) { mode(a, CMPLX); }, CUT_MSG_ID_ECUT_MAC_REG_NOT_ENABLE, "", 0},
      {"rk_48: complex_mult on an RK family", DEV_FAMILY_HALVRIN_RK,
       [&](CDB_ATOM_NODE* a) { mode(a, CMPLX); in_one(a, DB_DISABLE_SCANIN); },
       CUT_MSG_ID_ECUT_MAC_PORT_CONNECTED_W_PARAM, "DISABLE_SCANIN", 1},
      {"rk_48: complex_mult on the base family", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) { mode(a, CMPLX); in_one(a, DB_DISABLE_SCANIN); },
       CUT_MSG_ID_ECUT_MAC_PORT_CONNECTED_W_PARAM, "DISABLE_SCANIN", 0},
      {"rk_48 and not 213 on an RK family in m27x27", DEV_FAMILY_YULDRIN,
       [&](CDB_ATOM_NODE* a) { mode(a, M27); in_one(a, DB_DISABLE_SCANIN); },
       CUT_MSG_ID_ECUT_MAC_PORT_CONNECTED_W_PARAM, "DISABLE_SCANIN", 1},
      // The other side of the width limits whose violation the rule table fires.
      {"27: three COEFSELA bits pass", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAX, COEF); in_drive(a, DB_COEFSELA, 0, 3); },
       CUT_MSG_ID_ECUT_MAC_BAD_PORT_WIDTH_W_PARAM, "COEFSELA", 0},
      {"34: a bx width of 17 with negate passes", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); set_uint(a, CGA_UINT_BX_WIDTH, 17); in_one(a, DB_NEGATE); },
       CUT_MSG_ID_ECUT_MAC_BAD_PARAM_W_COND, "bx_width for DSP block WYSIWYG primitive \"dsp\" must be between 1 and 17", 0},
      {"36: an unsigned ay of 18 passes", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) { set_uint(a, CGA_UINT_AY_SCAN_IN_WIDTH, 18); },
       CUT_MSG_ID_ECUT_MAC_BAD_PARAM_W_COND, "ay_scan_in_width for DSP block WYSIWYG primitive \"dsp\" must be between 1 and 18", 0},
      {"36: a signed ay of 19 from the preadder fails", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) {
         set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAY, PRE);
         on(a, CGA_BOOL_SIGNED_MAY);
         // A signed operand may have 19 bits when it comes from its input, but 18 when it goes
         // through the pre-adder. Rule 36 covers this case although its text speaks of signed_may
         // being false.
         set_uint(a, CGA_UINT_AY_SCAN_IN_WIDTH, 19);
       },
       CUT_MSG_ID_ECUT_MAC_BAD_PARAM_W_COND, "ay_scan_in_width for DSP block WYSIWYG primitive \"dsp\" must be between 1 and 18", 1},
      {"36: a signed ay of 18 from the preadder passes", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) {
         set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAY, PRE);
         on(a, CGA_BOOL_SIGNED_MAY);
         // The same atom with one bit less, right on the limit, and the message is gone.
         set_uint(a, CGA_UINT_AY_SCAN_IN_WIDTH, 18);
       },
       CUT_MSG_ID_ECUT_MAC_BAD_PARAM_W_COND, "ay_scan_in_width for DSP block WYSIWYG primitive \"dsp\" must be between 1 and 18", 0},
      {"52: an unsigned sumof4 ax of 8 passes", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) { mode(a, SUMOF4); set_uint(a, CGA_UINT_AX_WIDTH, 8); },
       CUT_MSG_ID_ECUT_MAC_BAD_PARAM_W_COND, "ax_width for DSP block WYSIWYG primitive \"dsp\" must be between 2 and 8", 0},
      {"51: a signed sumof4 ax of 9 passes", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) { mode(a, SUMOF4); on(a, CGA_BOOL_SIGNED_MAX); set_uint(a, CGA_UINT_AX_WIDTH, 9); },
       CUT_MSG_ID_ECUT_MAC_BAD_PARAM_W_COND, "ax_width for DSP block WYSIWYG primitive \"dsp\" must be between 2 and 9", 0},
      {"rk_3: a width of 1 passes", DEV_FAMILY_YULDRIN,
       [&](CDB_ATOM_NODE* a) { mode(a, SUMOF6); on(a, CGA_BOOL_SIGNED_MAX); set_uint(a, CGA_UINT_AX_WIDTH, 1); },
       CUT_MSG_ID_ECUT_MAC_BAD_PARAM_W_COND, "ax_width", 0},
      {"rk_3: a width of 0 fails", DEV_FAMILY_YULDRIN,
       [&](CDB_ATOM_NODE* a) { mode(a, SUMOF6); on(a, CGA_BOOL_SIGNED_MAX); set_uint(a, CGA_UINT_AX_WIDTH, 0); },
       CUT_MSG_ID_ECUT_MAC_BAD_PARAM_W_COND, "Parameter(s) ax_width", 1},
      {"rk_72: 64 chain bits pass", DEV_FAMILY_HALVRIN_RK,
       [&](CDB_ATOM_NODE* a) { mode(a, SYSTOLIC); on(a, CGA_BOOL_USE_CHAINADDER); in_drive(a, DB_CHAININ, 0, 64); },
       CUT_MSG_ID_ECUT_MAC_INVALID_SYSTOLIC_CHAIN_WIDTH, "", 0},
      {"rk_73: equal systolic registers pass", DEV_FAMILY_HALVRIN_RK,
       [&](CDB_ATOM_NODE* a) {
         mode(a, SYSTOLIC);
         in_one(a, DB_SUB);
         ce(a, CGA_ENUM_PL_SUB_SYSTOLIC_REG);
         // Both systolic registers take the default enable 0 and so agree. In the rule table the
         // row for leg_rk_73 sets the one of NEGATE alone, and that is the mismatch.
         ce(a, CGA_ENUM_PL_INPUT_SYSTOLIC_CLKEN);
       },
       CUT_MSG_ID_ECUT_MAC_BAD_PARAM_W_COND, "sub_systolic_reg or negate", 0},
      {"209: SUB without its systolic register on the second RK family", DEV_FAMILY_HALVRIN_RK,
       [&](CDB_ATOM_NODE* a) { mode(a, SYSTOLIC); in_one(a, DB_SUB); ce(a, CGA_ENUM_PL_INPUT_SYSTOLIC_CLKEN); },
       CUT_MSG_ID_ECUT_MAC_BAD_PARAM_W_COND, "share the same clock source", 1},
      {"209: the base family looks at input_systolic_clken only", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) { mode(a, SYSTOLIC); in_one(a, DB_SUB); ce(a, CGA_ENUM_PL_INPUT_SYSTOLIC_CLKEN); },
       CUT_MSG_ID_ECUT_MAC_BAD_PARAM_W_COND, "share the same clock source", 0},
      {"208: a NEGATE systolic register outside systolic mode", DEV_FAMILY_HALVRIN_RK,
       [&](CDB_ATOM_NODE* a) { in_one(a, DB_NEGATE); ce(a, CGA_ENUM_PL_NEGATE_SYSTOLIC_REG); },
       CUT_MSG_ID_ECUT_MAC_BAD_PARAM_W_COND, "is not set to \"m18x18_systolic\"", 1},
      {"164: the second RK family's systolic registers count", DEV_FAMILY_HALVRIN_RK,
       [&](CDB_ATOM_NODE* a) { in_drive(a, DB_CLEAR, 1, 2); ce(a, CGA_ENUM_PL_SUB_SYSTOLIC_REG); },
       CUT_MSG_ID_ECUT_MAC_BAD_CLR_PORT_CONNECTION, "CLR[1]", 0},
      {"163: an RK family's EX register counts", DEV_FAMILY_YULDRIN,
       [&](CDB_ATOM_NODE* a) { in_one(a, DB_CLEAR); ce(a, CGA_ENUM_EX_CLKEN); }, CUT_MSG_ID_ECUT_MAC_BAD_CLR_PORT_CONNECTION,
       "CLR[0]", 0},
      {"163: the base family ignores the EX register", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) { in_one(a, DB_CLEAR); ce(a, CGA_ENUM_EX_CLKEN); }, CUT_MSG_ID_ECUT_MAC_BAD_CLR_PORT_CONNECTION,
       "CLR[0]", 1},
      {"161: one clear bit used", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_CLEAR_TYPE, CDB_MAC_CLEAR_TYPE_ACLR); in_one(a, DB_CLEAR); },
       CUT_MSG_ID_WCUT_CUT_FP_MAC_CLEAR_TYPE_SHOULD_BE_NONE, "", 0},
      {"161: both clear bits tied to GND", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) {
         set_enum(a, CGA_ENUM_CLEAR_TYPE, CDB_MAC_CLEAR_TYPE_SCLR);
         m_b->gnd(a, DB_CLEAR, 0);
         // Constant GND on both bits means the clear isn't used, so a clear type other than none
         // still draws the warning. One driven bit is enough to prevent it, as the row before
         // shows.
         m_b->gnd(a, DB_CLEAR, 1);
       },
       CUT_MSG_ID_WCUT_CUT_FP_MAC_CLEAR_TYPE_SHOULD_BE_NONE, "", 1},
      {"167 not in m18x18_full", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) { ce(a, CGA_ENUM_NEGATE_CLKEN, CDB_MAC_CLKEN_0); ce(a, CGA_ENUM_SUB_CLKEN, CDB_MAC_CLKEN_1); },
       CUT_MSG_ID_ECUT_MAC_DIFF_CTRL_INPUT_REG_CLK, "", 0},
      {"174: SCANIN stands in for AY", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) { ce(a, CGA_ENUM_AY_SCAN_IN_CLKEN); undrive(a, DB_AY); in_one(a, DB_SCANIN); },
       CUT_MSG_ID_ECUT_MAC_BAD_PARAM_W_COND, "AY is not connected", 0},
      {"217: the test ports allowed", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) { in_one(a, DB_DFXLFSRENA); platform::cfg_set_override("cut_enable_mac_dfx_ports", "on"); },
       CUT_MSG_ID_ECUT_MAC_INTERNAL_PORT_CONNECTED, "", 0},
      {"224a: preadder with an input register passes", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) {
         ce(a, CGA_ENUM_INPUT_PIPELINE_CLKEN);
         ce(a, CGA_ENUM_AX_CLKEN);
         // The pipeline register in the middle needs a register before it or after it, depending
         // on the path. With the pre-adder the AX register is enough; the next row has the same
         // registers with a coefficient, and there the missing output register is reported.
         set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAY, PRE);
       },
       CUT_MSG_ID_ECUT_MAC_INPUT_PIPELINE_REG_TIMING_LEVEL, "", 0},
      {"224a: coefficients need the output register", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) {
         ce(a, CGA_ENUM_INPUT_PIPELINE_CLKEN);
         ce(a, CGA_ENUM_AX_CLKEN);
         set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAX, COEF);
       },
       CUT_MSG_ID_ECUT_MAC_INPUT_PIPELINE_REG_TIMING_LEVEL, "", 1},
      {"227a: input operands with an input register pass", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) { ce(a, CGA_ENUM_SECOND_PIPELINE_CLKEN); ce(a, CGA_ENUM_AX_CLKEN); ce(a, CGA_ENUM_OUTPUT_CLKEN); },
       CUT_MSG_ID_ECUT_MAC_SECOND_PIPELINE_REG_TIMING_LEVEL, "", 0},
      {"227a: a preadder without input pipeline but with output register", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) {
         ce(a, CGA_ENUM_SECOND_PIPELINE_CLKEN);
         ce(a, CGA_ENUM_AX_CLKEN);
         ce(a, CGA_ENUM_OUTPUT_CLKEN);
         // Input and output registers are both present here, and the rule still reports: with the
         // pre-adder in use, the second pipeline register also wants the first one. The row before
         // passes with the same three registers and plain input operands.
         set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAY, PRE);
       },
       CUT_MSG_ID_ECUT_MAC_SECOND_PIPELINE_REG_TIMING_LEVEL, "", 1},
      {"225: both registers set pass", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) {
         in_one(a, DB_ACCUMULATE);
         ce(a, CGA_ENUM_INPUT_PIPELINE_CLKEN, CDB_MAC_CLKEN_0);
         // The enables are 0 and 2, which rule 196's relatives would object to. The timing rule
         // asks merely whether both registers exist, so its message must not appear.
         ce(a, CGA_ENUM_ACCUM_PIPELINE_CLKEN, CDB_MAC_CLKEN_2);
       },
       CUT_MSG_ID_ECUT_MAC_ACCUM_PIPELINE_REG_TIMING_LEVEL, "", 0},
      {"130: SCANIN and CHAININ both without a driver pass", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); on(a, CGA_BOOL_AY_USE_SCAN_IN); on(a, CGA_BOOL_USE_CHAINADDER); },
       CUT_MSG_ID_ECUT_MAC_DIFF_SCANIN_CHAININ_SOURCE, "", 0},
      {"128: SCANIN from this atom's own SCANOUT", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) {
         on(a, CGA_BOOL_AY_USE_SCAN_IN);
         // All 18 bits come from one SCANOUT, so width and single source are in order. What
         // remains wrong is that the source is the atom itself, and that is reported once.
         for (unsigned short i = 0; i < 18; ++i) m_b->wire(a, DB_SCANOUT, a, DB_SCANIN, i, i);
       },
       CUT_MSG_ID_ECUT_MAC_SCANIN_NOT_CONNECT_SCANOUT, "", 1},
      // A single connected bit is driven by, and feeds, a single node, whatever drives it.
      {"129: one SCANIN bit tied to GND", DEV_FAMILY_HALVRIN, [&](CDB_ATOM_NODE* a) { m_b->gnd(a, DB_SCANIN, 0); },
       CUT_MSG_ID_ECUT_MAC_PORT_DIFF_ITERM_BUS_SRC, "SCANIN", 0},
      {"129: two SCANIN bits from one atom", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) {
         // Both bits have the same driving atom, as a bus should. In leg_hv_129 the two bits are
         // driven separately and the rule fires.
         CDB_ATOM_NODE* src = m_b->atom(CDB_ATOM_MAC_52_ENUM, "src", {}, {{DB_SCANOUT, 0}, {DB_SCANOUT, 1}});
         m_b->wire(src, DB_SCANOUT, a, DB_SCANIN, 0, 0);
         m_b->wire(src, DB_SCANOUT, a, DB_SCANIN, 1, 1);
       },
       CUT_MSG_ID_ECUT_MAC_PORT_DIFF_ITERM_BUS_SRC, "SCANIN", 0},
      {"133: two SCANOUT bits into one atom", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) {
         // The load side of the same idea: one atom takes both bits, where leg_hv_133 sends them
         // to two LUTs.
         CDB_ATOM_NODE* next = m_b->atom(CDB_ATOM_MAC_52_ENUM, "next", {{DB_SCANIN, 0}, {DB_SCANIN, 1}}, {});
         m_b->wire(a, DB_SCANOUT, next, DB_SCANIN, 0, 0);
         m_b->wire(a, DB_SCANOUT, next, DB_SCANIN, 1, 1);
       },
       CUT_MSG_ID_ECUT_MAC_PORT_DIFF_ITERM_BUS_SRC, "SCANOUT", 0},
      // A port is tied to GND, or to a constant, only when every connected bit is.
      {"136: SCANIN with bit 0 tied to GND and bit 1 driven is used", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) { m_b->gnd(a, DB_SCANIN, 0); in_drive(a, DB_SCANIN, 1, 2); },
       CUT_MSG_ID_ECUT_MAC_PORT_CONNECTED_W_PARAM, "SCANIN", 1},
      {"136: SCANIN with every bit tied to GND is not used", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) { m_b->gnd(a, DB_SCANIN, 0); m_b->gnd(a, DB_SCANIN, 1); },
       CUT_MSG_ID_ECUT_MAC_PORT_CONNECTED_W_PARAM, "SCANIN", 0},
      {"126: SCANIN from a SCANOUT with one more bit tied to GND", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) {
         on(a, CGA_BOOL_AY_USE_SCAN_IN);
         CDB_ATOM_NODE* src = m_b->atom(CDB_ATOM_MAC_52_ENUM, "src", {}, {{DB_SCANOUT, 0}});
         m_b->wire(src, DB_SCANOUT, a, DB_SCANIN, 0, 0);
         // The constant on the spare bit isn't taken for a wrong source; bit 0, from a real
         // SCANOUT, decides.
         m_b->gnd(a, DB_SCANIN, 1);
       },
       CUT_MSG_ID_ECUT_MAC_SCANIN_NOT_CONNECT_SCANOUT, "", 0},
      {"132_a: not for another id", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) { in_one(a, DB_SCANIN); to_next(a, DB_SCANOUT, DB_SCANIN); },
       CUT_MSG_ID_ECUT_MAC_SCANOUT_NOT_CONNECT_SCANIN, "", 0},
      {"151_a: not for another id", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); in_one(a, DB_CHAININ); to_next(a, DB_CHAINOUT, DB_CHAININ); },
       CUT_MSG_ID_ECUT_MAC_CHAINOUT_NOT_CONNECT_CHAININ, "", 0},
      {"a port connected only on a high bit is connected", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) { in_drive(a, DB_COEFSELA, 3, 4); }, CUT_MSG_ID_ECUT_MAC_PORT_CONNECTED_W_PARAM, "COEFSELA",
       1},
      {"the third multiplier pair: a high bit connects", DEV_FAMILY_YULDRIN,
       [&](CDB_ATOM_NODE* a) { in_drive(a, DB_EX, 8, 9); }, CUT_MSG_ID_ECUT_MAC_PORT_CONNECTED_W_PARAM, "EX, EY", 1},
      {"a coefficient of -1 fits", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) {
         mode(a, SUMOF2);
         set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBX, COEF);
         in_one(a, DB_NEGATE);
         cga()->set_int_data(a, CGA_INT_COEF_B_0, -1);
         cga()->set_int_data(a, CGA_INT_COEF_B_1, -(1 << 17));
         // The three coefficients stand at -1, -131072 and 131071. The range is thus that of a
         // signed number with 17 bits besides the sign, though the message calls it unsigned and
         // at most 17 bits wide.
         cga()->set_int_data(a, CGA_INT_COEF_B_2, (1 << 17) - 1);
       },
       CUT_MSG_ID_ECUT_MAC_BAD_PARAM_W_COND, "coef_b_", 0},
      {"the largest 26-bit coefficient fits", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) {
         mode(a, M27);
         set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAX, COEF);
         in_one(a, DB_NEGATE);
         // 67108863, the top of the 26-bit range. One coefficient is enough here since the rule
         // table runs all eight through the same rule.
         cga()->set_int_data(a, CGA_INT_COEF_A_0, (1 << 26) - 1);
       },
       CUT_MSG_ID_ECUT_MAC_BAD_PARAM_W_COND, "coef_a_", 0},
      {"NEGATE tied to GND uses no coefficient rule", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) {
         mode(a, SUMOF2);
         set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBX, COEF);
         m_b->gnd(a, DB_NEGATE, 0);
         // 1048576 is far beyond 17 bits and would be reported if NEGATE were driven. Tied to GND
         // the port counts as not used, and the width of the coefficient is free.
         cga()->set_int_data(a, CGA_INT_COEF_B_0, 1 << 20);
       },
       CUT_MSG_ID_ECUT_MAC_BAD_PARAM_W_COND, "coef_b_", 0},
      {"the idle top multiplier escapes rule 32", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) { set_uint(a, CGA_UINT_AX_WIDTH, 0); set_uint(a, CGA_UINT_AY_SCAN_IN_WIDTH, 0); },
       CUT_MSG_ID_ECUT_MAC_BAD_PARAM_W_COND, "ax_width", 0},
      {"43: the idle bottom multiplier with bz_width 0", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBY, PRE); on(a, CGA_BOOL_SIGNED_MBY); },
       CUT_MSG_ID_ECUT_MAC_BAD_PARAM_W_COND, "bz_width", 0},
      {"34: bx_width 0 is left to rule 33", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); in_one(a, DB_NEGATE); },
       CUT_MSG_ID_ECUT_MAC_BAD_PARAM_W_COND, "between 1 and 17", 0},
      {"68: RESULTB in complex_mult", DEV_FAMILY_YULDRIN, [&](CDB_ATOM_NODE* a) { mode(a, CMPLX); sink(a, DB_RESULTB, 0); },
       CUT_MSG_ID_ECUT_MAC_PORT_CONNECTED_W_PARAM, "RESULTB", 0},
      {"36 for a signed preadder operand", DEV_FAMILY_HALVRIN,
       [&](CDB_ATOM_NODE* a) {
         set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAY, PRE);
         on(a, CGA_BOOL_SIGNED_MAY);
         // Rule 35 allows a signed 19, so the single message expected must come from rule 36. The
         // text looked for is the start of the message and would also count any other range rule
         // reporting ay_scan_in_width alone.
         set_uint(a, CGA_UINT_AY_SCAN_IN_WIDTH, 19);
       },
       CUT_MSG_ID_ECUT_MAC_BAD_PARAM_W_COND, "Parameter(s) ay_scan_in_width", 1},
  };
  // By family, so that each family's device is loaded once.
  std::vector<const CASE*> order;
  // Pointers are sorted because the rows are const and can't be moved themselves. The table
  // outlives the list, so they stay valid.
  for (const CASE& c : cases) order.push_back(&c);
  // Stable, so that rows of the same family keep their order in the table and a failing run reads
  // like the source.
  std::stable_sort(order.begin(), order.end(), [](const CASE* x, const CASE* y) { return x->family < y->family; });
  for (const CASE* cp : order) {
    const CASE& c = *cp;
    SCOPED_TRACE(c.what);
    use_family(c.family);
    // Has to come before the setup, not after it, since setups may turn on a skip switch or allow
    // the test ports.
    platform::cfg_clear_overrides();
    NETLIST_BUILDER nb("edge");
    CDB_ATOM_NODE* a = clean(nb, c.first);
    c.setup(a);
    // The verdict is ignored on purpose of the comparison below: many of these atoms break other
    // rules too, and the row speaks about one message alone.
    run(a);
    EXPECT_EQ(posted_with(c.id, c.text), c.expected);
  }
}

// Atoms without the ports the list tests, and a check without a current device: ports read as not
// connected, the family has no role, nothing is dereferenced.
TEST_F(HvRules, MissingPortsAndNoDevice) {
  use_family(DEV_FAMILY_YULDRIN);
  NETLIST_BUILDER nb("bare");
  // clean() isn't used in this test, so the netlist that the fixture's helpers work on is set by
  // hand.
  m_b = &nb;
  // No input and no output terms at all, so each question about a port has to be answered without
  // a term to look at.
  CDB_ATOM_NODE* bare = nb.atom(CDB_ATOM_MAC_52_ENUM, "bare", {}, {});
  set_enum(bare, CGA_ENUM_OPERATION_MODE, CMPLX);
  // The two flags ask for SCANIN and CHAININ, which the atom lacks. They lead the list into the
  // cascade rules, where a missing port matters most.
  set_bool(bare, CGA_BOOL_AY_USE_SCAN_IN, true);
  set_bool(bare, CGA_BOOL_USE_CHAINADDER, true);
  EXPECT_FALSE(run(bare));
  const std::vector<unsigned> ids = posted_ids();
  // Searched for instead of compared with a full list: the bare atom breaks many rules, and the
  // missing operands of complex_mult are the one finding that matters here.
  EXPECT_NE(std::find(ids.begin(), ids.end(), CUT_MSG_ID_ECUT_MAC_ILLEGAL_DATA_CONNECTION), ids.end());
  // Made without a part, it leaves no current device for the rest of the test, while the family
  // selected by use_family() and the facade stay as they are.
  platform::SCOPED_CURRENT_DEVICE none;
  EXPECT_FALSE(run(bare));  // rule 144 applies to every family
  // On an RK family complex_mult without its registers posts this id, as leg_rk_53 shows. Its
  // absence proves that the role comes from the current device and not from the family the facade
  // was made for.
  for (unsigned id : posted_ids()) EXPECT_NE(id, CUT_MSG_ID_ECUT_MAC_REG_NOT_ENABLE);
}

}  // namespace
}  // namespace dsp_test
