// The Pelgar fixed-point DSP rule list: every rule fires on a small atom with its exact message and
// arguments, a clean atom fires nothing, each skip switch silences its rule, the checks without a
// switch fire regardless, and the list's master switch, order, warnings and don't-post path.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cut_mac_common_util.h"
#include "cut_msg_factories.h"
#include "dsp_fixture.h"
#include "platform/catalog/cdb_mac_enums.h"

namespace dsp_test {
namespace {

// Runs the legality checks of the Pelgar facade on atoms that start clean and are then edited in
// one chosen way. Each table row holds a setup function that edits the atom and the result looked
// for: a full message text in the rule table, a count of matching messages in the edge cases. The
// table loops build a new netlist and atom for each row, while the frame test edits one atom
// between runs to show how switches and quiet mode act on the same findings. clean() has to come
// before a setup or in_drive_one(), because these reach the netlist through m_b and not through
// the local builder. Configuration overrides outlast a netlist, so the loops clear them before
// each row.
class PgRules : public MAC_RULE_TEST {
 protected:
  // 52 is the family number that the attribute catalog is switched to, and DEV_FAMILY_PELGAR
  // selects the same family for the facade. The two have to agree, since the setups write
  // attributes under the first and the checks read them under the second.
  PgRules() : m_family(52), m_facade(DEV_FAMILY_PELGAR) {}

  // A clean "m18x18_full" atom using the top multiplier only. With `first` it is the netlist's first
  // atom (id 0).
  CDB_ATOM_NODE* clean(NETLIST_BUILDER& nb, bool first = false) {
    // The second number of each pair is how many bits of the port exist, not how many are driven.
    // Ports are as wide as the widest row needs: COEFSELA and COEFSELB have four bits so that rows
    // 18 and 22 can drive one too many, CLEAR has two for rows 104a and 104b, and CHAININ has 64
    // for row 87. A new row that drives a higher bit needs the port widened here first.
    return clean_atom(nb, first,
                      {{DB_AX, 27},     {DB_AY, 27},       {DB_AZ, 26},        {DB_BX, 19},
                       {DB_BY, 19},     {DB_BZ, 18},       {DB_COEFSELA, 4},   {DB_COEFSELB, 4},
                       {DB_SUB, 1},     {DB_NEGATE, 1},    {DB_ACCUMULATE, 1}, {DB_LOADCONST, 1},
                       {DB_CLEAR, 2},   {DB_SCANIN, 27},   {DB_CHAININ, 64}});
  }
  // Every bit of an input from one LUT.
  void in_drive_one(CDB_ATOM_NODE* a, DB_INPUT_PORT_TYPE port, unsigned bits) {
    // All bits share this one LUT, so the bus has a single source. Row 71 expects the message
    // about differing sources after a two-bit in_drive(), so rows that need a bus from one place
    // call this helper instead. m_next keeps the LUT names distinct when a setup calls it more
    // than once.
    CDB_ATOM_NODE* src = m_b->lut("one" + std::to_string(m_next++), 1);
    for (unsigned i = 0; i < bits; ++i) m_b->wire(src, DB_COMB_OUT, a, port, 0, static_cast<unsigned short>(i));
  }
  // Each run has to start from an empty message record. ListFrame depends on that: right after a
  // run that posted two errors it expects the quiet run to have posted none.
  bool run(CDB_ATOM_NODE* a) { return check(m_facade, a); }

  // Declared before the facade on purpose. Members are built in declaration order and destroyed in
  // reverse, so the family scope is open before the facade is constructed and closes after it is
  // gone. Swapping the two lines would build the facade outside the scope.
  platform::CGA_SCOPED_FAMILY m_family;
  CUT_MAC_UNIFIED_UTIL m_facade;
};

// One row of the rule table. Setup and message are stored as functions because neither can be
// evaluated when the table is written: the atom does not exist yet, and the message needs the
// atom's name.
struct RULE_CASE {
  const char* label;  // the skip switch's suffix; null for a check without one
  SETUP setup;
  // Called with the atom's name to build the expected message, whose text is then compared. The
  // row therefore fixes which message is due and its arguments, in their order.
  EXPECT message;
  bool first = false;  // the atom is the netlist's first (id 0)
};

// The baseline for the other tests here. If the clean atom had a finding of its own, a rule row
// could pass or fail for a reason that has nothing to do with its setup. The streamed front() is
// evaluated only when the expectation fails, that is when the list has an entry, so it is not
// called on an empty list.
TEST_F(PgRules, CleanAtomIsLegal) {
  NETLIST_BUILDER nb("clean");
  CDB_ATOM_NODE* a = clean(nb);
  EXPECT_TRUE(run(a));
  EXPECT_TRUE(posted_texts().empty()) << posted_texts().front();
}

// A setup may break several rules at once, and a row looks for its own message among the reports.
// Rows 7 and 9 share one setup: with operand_source_max set to coef, the AX that clean() drives
// must not be connected, and the COEFSELA it leaves open must be. Rows 34 and 35, 54 and 56, and
// 124 and 125 are such pairs too.
TEST_F(PgRules, EveryRuleFiresWithItsMessageAndItsSwitchSilencesIt) {
  // The clean atom is already in m18x18_full, so a row that does not call mode() is checked in
  // that mode. This is why rows 83, 84, 95, 97 and 99 can expect messages about m18x18_full
  // without setting it, and why rows about the chain adder, SUB or NEGATE first move to another
  // mode when they want a different rule.
  constexpr int FULL = CDB_MAC_MODE_M18X18_FULL, SUMOF2 = CDB_MAC_MODE_M18X18_SUMOF2,
                PLUS36 = CDB_MAC_MODE_M18X18_PLUS36, SYSTOLIC = CDB_MAC_MODE_M18X18_SYSTOLIC,
                M27 = CDB_MAC_MODE_M27X27, COEF = CDB_MAC_OP_SRC_COEF, PRE = CDB_MAC_OP_SRC_PREADDER;
  (void)FULL;
  // These phrases are the condition part of the expected texts. The comparison is on the whole
  // message, so a changed word or quote here fails the rows that use the phrase.
  const char* const k18 = "parameter operation_mode is set to any 18x18 mode";
  const char* const k27 = "parameter operation_mode is set to \"m27x27\"";
  const char* const kFull = "parameter operation_mode is set to \"m18x18_full\"";
  const char* const kSys = "parameter operation_mode is set to \"m18x18_systolic\"";
  const char* const kPlus = "parameter operation_mode is set to \"m18x18_plus36\"";
  // Wraps a lambda from atom name to message as an EXPECT. It serves the messages whose argument
  // lists the shorter helpers, such as bad(), conn() and width(), do not cover.
  auto E = [](auto make) { return EXPECT(make); };
  // Width rows mostly go one past the limit that their message names: 19 against 18 in row 23, 20
  // against 19 in row 27, 28 against 27 in row 37. Row 28b sets no width at all: the clean atom's
  // AY width of 18 is legal for an unsigned operand, but choosing the preadder lowers the limit to
  // 17. In in_drive() the last two numbers are the first bit and the end bit, which is excluded,
  // so (1, 2) on CLEAR drives CLR[1] alone.
  std::vector<RULE_CASE> cases = {
      {"1", [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); },
       illegal("AX, AY, BX, and BY")},
      {"2", [&](CDB_ATOM_NODE* a) { mode(a, M27); in_drive(a, DB_BX, 0, 1); },
       conn("BX, BY, BZ, and COEFSELB", "operation_mode", "m27x27")},
      {"2a", [&](CDB_ATOM_NODE* a) { in_drive(a, DB_BX, 0, 1); set_bool(a, CGA_BOOL_AY_USE_SCAN_IN, true); },
       only_name(&make_ECUT_MAC_SINGLE_BOT_MULT)},
      {"2b", [&](CDB_ATOM_NODE* a) { undrive(a, DB_AX); },
       illegal("AX and AY")},
      {"2c", [&](CDB_ATOM_NODE* a) { sink(a, DB_RESULTB, 0); },
       only_name(&make_ECUT_MAC_INVALID_BOT_MULT_CONNECTION)},
      {"3", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAY, PRE); },
       unconn("AY and AZ", "operand_source_may", "preadder")},
      {"4", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBY, PRE); sink(a, DB_RESULTB, 0); },
       unconn("BY and BZ", "operand_source_mby", "preadder")},
      {"5", [&](CDB_ATOM_NODE* a) { in_drive(a, DB_AZ, 0, 1); },
       conn("AZ", "operand_source_may", "input")},
      {"6", [&](CDB_ATOM_NODE* a) { in_drive(a, DB_BZ, 0, 1); },
       conn("BZ", "operand_source_mby", "input")},
      {"7", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAX, COEF); },
       conn("AX", "operand_source_max", "coef")},
      {"8", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBX, COEF); in_drive(a, DB_BX, 0, 1); },
       conn("BX", "operand_source_mbx", "coef")},
      {"9", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAX, COEF); },
       unconn("COEFSELA", "operand_source_max", "coef")},
      {"10", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBX, COEF); sink(a, DB_RESULTB, 0); },
       unconn("COEFSELB", "operand_source_mbx", "coef")},
      {"11", [&](CDB_ATOM_NODE* a) { in_drive(a, DB_COEFSELA, 0, 1); },
       conn("COEFSELA", "operand_source_max", "input")},
      {"11a", [&](CDB_ATOM_NODE* a) { mode(a, M27); in_drive(a, DB_COEFSELB, 0, 1); },
       conn("COEFSELB", "operation_mode", "m27x27")},
      {"12", [&](CDB_ATOM_NODE* a) { in_drive(a, DB_COEFSELB, 0, 1); },
       conn("COEFSELB", "operand_source_mbx", "input")},
      {"13", [&](CDB_ATOM_NODE* a) { set_bool(a, CGA_BOOL_AY_USE_SCAN_IN, true); },
       conn("AY", "ay_use_scan_in", "true")},
      {"14", [&](CDB_ATOM_NODE* a) { in_drive(a, DB_BY, 0, 1); set_bool(a, CGA_BOOL_BY_USE_SCAN_IN, true); },
       conn("BY", "by_use_scan_in", "true")},
      {"15", [&](CDB_ATOM_NODE* a) { set_uint(a, CGA_UINT_AX_WIDTH, 17); },
       width("AX", "ax_width")},
      {"16", [&](CDB_ATOM_NODE* a) { set_uint(a, CGA_UINT_AY_SCAN_IN_WIDTH, 17); },
       width("AY", "ay_scan_in_width")},
      {"17", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAY, PRE); set_uint(a, CGA_UINT_AZ_WIDTH, 5); },
       width("AZ", "az_width")},
      {"18", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAX, COEF); in_drive(a, DB_COEFSELA, 0, 4); },
       E([](const std::string& n) {
         // Three select bits address the eight coefficients coef_a_0 to coef_a_7, since 2^3 is 8.
         // The setup drives bits 0 to 3, which makes four, and the message names the required 3.
         return make_ECUT_MAC_BAD_PORT_WIDTH_W_PARAM(n, "COEFSELA", "3", "operand_source_max", "coef");
       })},
      {"19", [&](CDB_ATOM_NODE* a) { set_uint(a, CGA_UINT_BX_WIDTH, 5); },
       E([](const std::string& n) { return make_WCUT_MAC_PORT_WIDTH_MISMATCH_PARAM_BX_AND_BY(n, "BX", "bx_width"); })},
      {"20", [&](CDB_ATOM_NODE* a) { set_uint(a, CGA_UINT_BY_WIDTH, 5); },
       E([](const std::string& n) { return make_WCUT_MAC_PORT_WIDTH_MISMATCH_PARAM_BX_AND_BY(n, "BY", "by_width"); })},
      {"21", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBY, PRE); set_uint(a, CGA_UINT_BZ_WIDTH, 5); },
       width("BZ", "bz_width")},
      {"22", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBX, COEF); in_drive(a, DB_COEFSELB, 0, 4); },
       E([](const std::string& n) {
         // The bottom counterpart of row 18. This width finding is expected although nothing reads
         // RESULTB; row 10, which expects COEFSELB to be reported as unconnected, attaches a sink
         // to RESULTB first.
         return make_ECUT_MAC_BAD_PORT_WIDTH_W_PARAM(n, "COEFSELB", "3", "operand_source_mbx", "coef");
       })},
      {"23", [&](CDB_ATOM_NODE* a) { set_uint(a, CGA_UINT_AX_WIDTH, 19); },
       bad("ax_width", "between 2 and 18", k18)},
      {"24", [&](CDB_ATOM_NODE* a) { set_uint(a, CGA_UINT_BX_WIDTH, 19); },
       bad("bx_width", "between 2 and 18", k18)},
      {nullptr,
       [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); set_uint(a, CGA_UINT_BX_WIDTH, 18); in_drive(a, DB_NEGATE, 0, 1); },
       bad("bx_width", "between 1 and 17",
           "parameter operation_mode is set to \"m18x18_sumof2\" or \"m18x18_systolic\", signed_mbx is set "
           "to \"false\" and negate is used")},
      {"27", [&](CDB_ATOM_NODE* a) { set_bool(a, CGA_BOOL_SIGNED_MAY, true); set_uint(a, CGA_UINT_AY_SCAN_IN_WIDTH, 20); },
       bad("ay_scan_in_width", "between 2 and 19",
           "parameter operation_mode is set to an 18x18 mode and signed_may is set to \"true\"")},
      {"28a", [&](CDB_ATOM_NODE* a) { set_uint(a, CGA_UINT_AY_SCAN_IN_WIDTH, 19); },
       bad("ay_scan_in_width", "between 1 and 18",
           "parameter operation_mode is set to an 18x18 mode and signed_may is set to \"false\"")},
      {"28b", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAY, PRE); },
       bad("ay_scan_in_width", "between 1 and 17",
           "parameter operation_mode is set to an 18x18 mode, operand_source_may is set to \"preadder\" and "
           "signed_may is set to \"false\"")},
      {"29", [&](CDB_ATOM_NODE* a) { set_bool(a, CGA_BOOL_SIGNED_MBY, true); set_uint(a, CGA_UINT_BY_WIDTH, 20); },
       bad("by_width", "between 2 and 19",
           "parameter operation_mode is set to an 18x18 mode and signed_mby is set to \"true\"")},
      {"30a", [&](CDB_ATOM_NODE* a) { set_uint(a, CGA_UINT_BY_WIDTH, 19); },
       bad("by_width", "between 1 and 18",
           "parameters operation_mode is set to an 18x18 mode, and signed_mby is set to \"false\"")},
      {"30b", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBY, PRE); set_uint(a, CGA_UINT_BY_WIDTH, 18); },
       bad("by_width", "between 1 and 17",
           "parameters operation_mode is set to an 18x18 mode, operand_source_mby is set to \"preadder\", "
           "and signed_mby is set to \"false\"")},
      {"31a",
       [&](CDB_ATOM_NODE* a) {
         // AZ feeds the preadder, so its width is limited only once the operand source is the
         // preadder. The sign flag then picks the limit: signed allows 18, so this row uses 19,
         // and unsigned allows 17, so row 31b uses 18. The same width of 18 is thus legal here and
         // an error there, which keeps the two rules apart.
         set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAY, PRE);
         set_bool(a, CGA_BOOL_SIGNED_MAY, true);
         set_uint(a, CGA_UINT_AZ_WIDTH, 19);
       },
       bad("az_width", "between 1 and 18",
           "parameter operation_mode is set to an 18x18 mode, operand_source_may is set to \"preadder\", "
           "and signed_may is set to \"true\"")},
      {"31b", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAY, PRE); set_uint(a, CGA_UINT_AZ_WIDTH, 18); },
       bad("az_width", "between 1 and 17",
           "parameter operation_mode is set to an 18x18 mode, operand_source_may is set to \"preadder\", "
           "and signed_may is set to \"false\"")},
      {"32a",
       [&](CDB_ATOM_NODE* a) {
         // The same pair of limits for BZ, with 19 against 18 when signed and 18 against 17 in row
         // 32b. The bottom multiplier stays unused, as nothing reads RESULTB, and the width
         // finding is expected all the same.
         set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBY, PRE);
         set_bool(a, CGA_BOOL_SIGNED_MBY, true);
         set_uint(a, CGA_UINT_BZ_WIDTH, 19);
       },
       bad("bz_width", "between 1 and 18",
           "parameter operation_mode is set to an 18x18 mode and operand_source_mby is set to \"preadder\" "
           "and signed_mby is set to \"true\"")},
      {"32b", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBY, PRE); set_uint(a, CGA_UINT_BZ_WIDTH, 18); },
       bad("bz_width", "between 1 and 17",
           "parameter operation_mode is set to an 18x18 mode and operand_source_mby is set to \"preadder\" "
           "and signed_mby is set to \"false\"")},
      {"34", [&](CDB_ATOM_NODE* a) { mode(a, PLUS36); },
       bad("bx_width", "18", kPlus)},
      {"35", [&](CDB_ATOM_NODE* a) { mode(a, PLUS36); },
       bad("by_width", "18", kPlus)},
      {"37", [&](CDB_ATOM_NODE* a) { mode(a, M27); set_uint(a, CGA_UINT_AX_WIDTH, 28); },
       bad("ax_width", "between 2 and 27", k27)},
      {nullptr,
       [&](CDB_ATOM_NODE* a) { mode(a, M27); set_uint(a, CGA_UINT_AX_WIDTH, 27); in_drive(a, DB_NEGATE, 0, 1); },
       bad("ax_width", "between 1 and 26",
           "parameter operation_mode is set to \"m27x27\", signed_max is set to \"false\" and negate port "
           "is used")},
      {"38", [&](CDB_ATOM_NODE* a) { mode(a, M27); set_uint(a, CGA_UINT_AY_SCAN_IN_WIDTH, 28); },
       bad("ay_scan_in_width", "between 2 and 27", k27)},
      {"39",
       [&](CDB_ATOM_NODE* a) { mode(a, M27); set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAY, PRE); set_uint(a, CGA_UINT_AY_SCAN_IN_WIDTH, 27); },
       bad("ay_scan_in_width", "between 2 and 26",
           "parameter operation_mode is set to \"m27x27\" and operand_source_may is set to \"preadder\"")},
      {"40", [&](CDB_ATOM_NODE* a) { mode(a, M27); set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAY, PRE); },
       bad("az_width", "between 2 and 26",
           "parameter operation_mode is set to \"m27x27\" and operand_source_may is set to \"preadder\"")},
      {"41", [&](CDB_ATOM_NODE* a) { mode(a, M27); set_uint(a, CGA_UINT_BZ_WIDTH, 1); },
       bad("bx_width, by_width and bz_width", "set to 0", k27)},
      {"42", [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); sink(a, DB_RESULTB, 0); },
       conn("RESULTB", "operation_mode",
            "m18x18_sumof2\" or \"m18x18_plus36\" or \"m18x18_systolic\" or \"m27x27")},
      {"47", [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); set_uint(a, CGA_UINT_RESULT_B_WIDTH, 3); },
       bad("result_b_width", "0", "using this operation mode")},
      {"48", [&](CDB_ATOM_NODE* a) { mode(a, SYSTOLIC); set_uint(a, CGA_UINT_RESULT_A_WIDTH, 65); },
       bad("result_a_width", "between 2 and 64",
           "port RESULTA is connected and operation_mode is set to \"m18x18_sumof2\" or \"m18x18_plus36\" "
           "or \"m18x18_systolic\" or \"m27x27")},
      {"49", [&](CDB_ATOM_NODE* a) { mode(a, PLUS36); set_bool(a, CGA_BOOL_SIGNED_MBY, true); },
       only_name(&make_ECUT_CUT_MAC_PLUS_36_BY_SIGN_INVALID)},
      {"50", [&](CDB_ATOM_NODE* a) { mode(a, PLUS36); set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBY, PRE); },
       feature("preadder", "operation_mode", "m18x18_plus36", "operand_source_may and operand_source_mby",
               "input")},
      {"51", [&](CDB_ATOM_NODE* a) { mode(a, M27); set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBY, PRE); },
       feature("bottom preadder", "operation_mode", "m27x27", "operand_source_mby", "input")},
      {"52a", [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAY, PRE); },
       top_bot("preadder", "operand_source_may", "operand_source_mby", "preadder")},
      {"52b", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBY, PRE); },
       bad("operand_source_mby", "set to \"input\"", "the bottom multiplier is not used")},
      {"53", [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); set_bool(a, CGA_BOOL_PREADDER_SUBTRACT_B, true); },
       top_bot("preadder subtract", "preadder_subtract_a", "preadder_subtract_b", "true")},
      {"54", [&](CDB_ATOM_NODE* a) { set_bool(a, CGA_BOOL_PREADDER_SUBTRACT_B, true); },
       E([](const std::string& n) { return make_ECUT_CUT_MAC_PREADDER_SUB_WITH_UNSIGNED_DATAIN(n, "Velmora 10"); })},
      {"55", [&](CDB_ATOM_NODE* a) { set_bool(a, CGA_BOOL_PREADDER_SUBTRACT_A, true); set_bool(a, CGA_BOOL_SIGNED_MAY, true); },
       E([](const std::string& n) {
         // signed_may is set so that subtraction on an unsigned operand, which has a message of
         // its own, does not join in. What remains is a subtraction asked of a preadder that the
         // operand source does not select.
         return make_ECUT_MAC_PARAM_VAL_SUPPORTED_W_PARAM(n, "preadder_subtract_a", "true", "operand_source_may", "preadder");
       })},
      {"56", [&](CDB_ATOM_NODE* a) { set_bool(a, CGA_BOOL_PREADDER_SUBTRACT_B, true); },
       E([](const std::string& n) {
         // Row 54 has the same setup. Subtracting in the bottom preadder with an unsigned operand
         // and without the preadder as source breaks two rules, and each of them has its own
         // message and its own switch.
         return make_ECUT_MAC_PARAM_VAL_SUPPORTED_W_PARAM(n, "preadder_subtract_b", "true", "operand_source_mby", "preadder");
       })},
      {"57", [&](CDB_ATOM_NODE* a) { mode(a, PLUS36); set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBX, COEF); },
       feature("coefficient", "operation_mode", "m18x18_plus36", "operand_source_max and operand_source_mbx",
               "input")},
      {"58", [&](CDB_ATOM_NODE* a) { mode(a, M27); set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBX, COEF); },
       feature("bottom multiplier coefficient", "operation_mode", "m27x27", "operand_source_mbx", "input")},
      {"59a", [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBX, COEF); },
       top_bot("coefficient", "operand_source_max", "operand_source_mbx", "coef")},
      {"59b", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBX, COEF); },
       bad("operand_source_mbx", "set to \"input\"", "the bottom multiplier is not used")},
      {"60", [&](CDB_ATOM_NODE* a) { mode(a, PLUS36); set_bool(a, CGA_BOOL_BY_USE_SCAN_IN, true); },
       feature("scan chain", "operation_mode", "m18x18_plus36", "ay_use_scan_in and by_use_scan_in",
               "false")},
      {"61", [&](CDB_ATOM_NODE* a) { mode(a, PLUS36); sink(a, DB_SCANOUT, 0); },
       conn("SCANOUT", "operation_mode", "m18x18_plus36")},
      {"62", [&](CDB_ATOM_NODE* a) { mode(a, M27); set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAY, PRE); set_bool(a, CGA_BOOL_AY_USE_SCAN_IN, true); },
       bad("ay_use_scan_in", "false",
           "parameter operand_source_may is set to \"preadder\" and operation_mode is set to \"m27x27\"")},
      {"63", [&](CDB_ATOM_NODE* a) { mode(a, M27); set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAY, PRE); sink(a, DB_SCANOUT, 0); },
       E([](const std::string& n) {
         // This message takes two parameter and value pairs, and their order is part of the text:
         // the operand source comes first, then the mode. The setup needs both, because the rule
         // is about the preadder in m27x27. Row 62 covers the scan input under the same two
         // conditions.
         return make_ECUT_MAC_PORT_CONNECTED_W_2_PARAM(n, "SCANOUT", "operand_source_may", "preadder", "operation_mode",
                                                       "m27x27");
       })},
      {"64", [&](CDB_ATOM_NODE* a) { mode(a, M27); set_bool(a, CGA_BOOL_BY_USE_SCAN_IN, true); },
       feature("bottom multiplier", "operation_mode", "m27x27", "by_use_scan_in", "false")},
      {"66", [&](CDB_ATOM_NODE* a) { sink(a, DB_SCANOUT, 0); set_uint(a, CGA_UINT_SCAN_OUT_WIDTH, 1); },
       mismatch("scan_out_width", "by_width",
                "port SCANOUT is connected and parameter by_use_scan_in is set to \"false\"")},
      {"67", [&](CDB_ATOM_NODE* a) { set_bool(a, CGA_BOOL_BY_USE_SCAN_IN, true); set_uint(a, CGA_UINT_BY_WIDTH, 3); },
       bad("by_width", "0", "parameter by_use_scan_in is set to \"true\"")},
      {"68", [&](CDB_ATOM_NODE* a) { set_bool(a, CGA_BOOL_AY_USE_SCAN_IN, true); },
       only_name(&make_ECUT_MAC_SCANIN_NOT_CONNECT_SCANOUT)},
      {"69", [&](CDB_ATOM_NODE* a) { set_bool(a, CGA_BOOL_AY_USE_SCAN_IN, true); },
       width("SCANIN", "ay_scan_in_width")},
      {"70", [&](CDB_ATOM_NODE* a) { set_bool(a, CGA_BOOL_AY_USE_SCAN_IN, true); in_drive_one(a, DB_SCANIN, 18); },
       only_name(&make_ECUT_MAC_SCANIN_NOT_CONNECT_SCANOUT)},
      {"71", [&](CDB_ATOM_NODE* a) { in_drive(a, DB_SCANIN, 0, 2); },
       E([](const std::string& n) { return make_ECUT_MAC_PORT_DIFF_ITERM_BUS_SRC(n, "SCANIN"); })},
      {"73",
       [&](CDB_ATOM_NODE* a) {
         // Both chains are switched on, but only SCANIN gets a source while CHAININ stays open, so
         // the two cannot come from the same atom. One driven bit is enough for that. The mode has
         // to change first, because use_chainadder in m18x18_full is already a finding of its own,
         // as row 83 shows.
         mode(a, SUMOF2);
         set_bool(a, CGA_BOOL_AY_USE_SCAN_IN, true);
         set_bool(a, CGA_BOOL_USE_CHAINADDER, true);
         in_drive_one(a, DB_SCANIN, 1);
       },
       only_name(&make_ECUT_MAC_DIFF_SCANIN_CHAININ_SOURCE)},
      {"74", [&](CDB_ATOM_NODE* a) { sink(a, DB_SCANOUT, 0); set_uint(a, CGA_UINT_SCAN_OUT_WIDTH, 2); },
       width("SCANOUT", "scan_out_width")},
      {"75", [&](CDB_ATOM_NODE* a) { sink(a, DB_SCANOUT, 0); },
       only_name(&make_ECUT_MAC_SCANOUT_NOT_CONNECT_SCANIN)},
      {"75_a", [&](CDB_ATOM_NODE* a) { in_drive_one(a, DB_SCANIN, 1); sink(a, DB_SCANOUT, 0); },
       only_name(&make_ECUT_MAC_SCANOUT_NOT_CONNECT_SCANIN), true},
      {"76", [&](CDB_ATOM_NODE* a) { sink(a, DB_SCANOUT, 0); sink(a, DB_SCANOUT, 1); },
       E([](const std::string& n) { return make_ECUT_MAC_PORT_DIFF_ITERM_BUS_SRC(n, "SCANOUT"); })},
      {"77", [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); sink(a, DB_SCANOUT, 0); sink(a, DB_CHAINOUT, 0); },
       only_name(&make_ECUT_MAC_DIFF_SCANOUT_CHAINOUT_DEST)},
      {"78",
       [&](CDB_ATOM_NODE* a) {
         // sink() returns the LUT it attached to the output bit, which lets the setup build on
         // behind it.
         CDB_ATOM_NODE* lut = sink(a, DB_SCANOUT, 0);
         m_b->wire(lut, DB_COMB_OUT, m_b->lut("x", 1), DB_DATA_A);
         // This is the wire that breaks the rule. SCANOUT bit 0 already feeds the LUT from sink(),
         // and feeding "y" as well gives it a fanout of two where one is allowed. The wire to "x"
         // starts at that LUT's own output and adds nothing to SCANOUT's fanout. Row 93 does the
         // same for CHAINOUT.
         m_b->wire(a, DB_SCANOUT, m_b->lut("y", 1), DB_DATA_A, 0, 0);
       },
       E([](const std::string& n) { return make_ECUT_MAC_PORT_FANOUT_EXCEED_ONE(n, "SCANOUT"); })},
      {"79", [&](CDB_ATOM_NODE* a) { in_drive_one(a, DB_SCANIN, 1); },
       conn("SCANIN", "ay_use_scan_in", "false")},
      {"80", [&](CDB_ATOM_NODE* a) { mode(a, M27); set_bool(a, CGA_BOOL_PL_DELAY_SCAN_OUT_BY, true); },
       bad("delay_scan_out_ay and delay_scan_out_by", "false",
           "parameter operation_mode is set to \"m27x27\" or \"m18x18_plus36\"")},
      {"81", [&](CDB_ATOM_NODE* a) { set_bool(a, CGA_BOOL_PL_DELAY_SCAN_OUT_AY, true); },
       bad("delay_scan_out_ay", "false", "parameter by_use_scan_in is set to \"false\"")},
      {"82", [&](CDB_ATOM_NODE* a) { set_bool(a, CGA_BOOL_PL_DELAY_SCAN_OUT_BY, true); },
       bad("delay_scan_out_by", "false", "port SCANOUT is not connected")},
      {"82a", [&](CDB_ATOM_NODE* a) { set_bool(a, CGA_BOOL_PL_DELAY_SCAN_OUT_AY, true); },
       E([](const std::string& n) {
         // Delaying the scan output of AY needs AY's input register, and the clean atom has no
         // clock selected for it. The list of values has quotes between its items but none at its
         // ends, because it goes in as one quoted value. Row 81 has the same setup and looks for
         // the complaint about by_use_scan_in instead.
         return make_ECUT_MAC_PARAM_VAL_SUPPORTED_W_PARAM(n, "delay_scan_out_ay", "true", "ay_scan_in_clock",
                                                          "0\" or \"1\" or \"2");
       })},
      {"82b", [&](CDB_ATOM_NODE* a) { set_bool(a, CGA_BOOL_PL_DELAY_SCAN_OUT_BY, true); },
       E([](const std::string& n) {
         return make_ECUT_MAC_PARAM_VAL_SUPPORTED_W_PARAM(n, "delay_scan_out_by", "true", "by_clock", "0\" or \"1\" or \"2");
       })},
      {"83", [&](CDB_ATOM_NODE* a) { set_bool(a, CGA_BOOL_USE_CHAINADDER, true); },
       bad("use_chainadder", "false", kFull)},
      {"84", [&](CDB_ATOM_NODE* a) { sink(a, DB_CHAINOUT, 0); },
       conn("CHAINOUT", "operation_mode", "m18x18_full")},
      {"85", [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); set_bool(a, CGA_BOOL_USE_CHAINADDER, true); },
       only_name(&make_ECUT_MAC_CHAININ_NOT_CONNECT_CHAINOUT)},
      {"86", [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); set_bool(a, CGA_BOOL_USE_CHAINADDER, true); },
       E([](const std::string& n) { return make_ECUT_MAC_BAD_PORT_WIDTH_W_PARAM(n, "CHAININ", "64", "use_chainadder", "true"); })},
      {"86a", [&](CDB_ATOM_NODE* a) { mode(a, SYSTOLIC); set_bool(a, CGA_BOOL_USE_CHAINADDER, true); },
       E([](const std::string& n) { return make_ECUT_MAC_INVALID_SYSTOLIC_CHAIN_WIDTH(n, "CHAININ", "44", "m18x18_systolic"); })},
      {"87", [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); set_bool(a, CGA_BOOL_USE_CHAINADDER, true); in_drive_one(a, DB_CHAININ, 64); },
       only_name(&make_ECUT_MAC_CHAININ_NOT_CONNECT_CHAINOUT)},
      {"90", [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); sink(a, DB_CHAINOUT, 0); },
       E([](const std::string& n) { return make_ECUT_MAC_BAD_CONNECTED_PORT_WIDTH(n, "CHAINOUT", "64"); })},
      {"90a", [&](CDB_ATOM_NODE* a) { mode(a, SYSTOLIC); sink(a, DB_CHAINOUT, 0); },
       E([](const std::string& n) { return make_ECUT_MAC_INVALID_SYSTOLIC_CHAIN_WIDTH(n, "CHAINOUT", "44", "m18x18_systolic"); })},
      {"91", [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); sink(a, DB_CHAINOUT, 0); },
       only_name(&make_ECUT_MAC_CHAINOUT_NOT_CONNECT_CHAININ)},
      {"91_a", [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); in_drive_one(a, DB_CHAININ, 1); sink(a, DB_CHAINOUT, 0); },
       only_name(&make_ECUT_MAC_CHAINOUT_NOT_CONNECT_CHAININ), true},
      {"93", [&](CDB_ATOM_NODE* a) { sink(a, DB_CHAINOUT, 0); m_b->wire(a, DB_CHAINOUT, m_b->lut("z", 1), DB_DATA_A, 0, 0); },
       E([](const std::string& n) { return make_ECUT_MAC_PORT_FANOUT_EXCEED_ONE(n, "CHAINOUT"); })},
      {"94", [&](CDB_ATOM_NODE* a) { in_drive_one(a, DB_CHAININ, 1); },
       conn("CHAININ", "use_chainadder", "false")},
      {"95", [&](CDB_ATOM_NODE* a) { in_drive(a, DB_ACCUMULATE, 0, 1); },
       conn("ACCUMULATE", "operation_mode", "m18x18_full")},
      {"96", [&](CDB_ATOM_NODE* a) { set_bool(a, CGA_BOOL_PL_ENABLE_DOUBLE_ACCUM, true); },
       bad("enable_double_accum", "false", "port ACCUMULATE is unconnected or is ground")},
      {"97", [&](CDB_ATOM_NODE* a) { in_drive(a, DB_LOADCONST, 0, 1); },
       conn("LOADCONST", "operation_mode", "m18x18_full")},
      {"98", [&](CDB_ATOM_NODE* a) { set_uint(a, CGA_UINT_LOAD_CONST_VALUE, 64); },
       bad("load_const_value", "between 0 and 63", "using the load constant feature")},
      {"99", [&](CDB_ATOM_NODE* a) { in_drive(a, DB_NEGATE, 0, 1); },
       conn("NEGATE", "operation_mode", "m18x18_full")},
      {"100", [&](CDB_ATOM_NODE* a) { in_drive(a, DB_SUB, 0, 1); },
       conn("SUB", "operation_mode", "m18x18_full\" or \"m27x27")},
      {"101", [&](CDB_ATOM_NODE* a) { in_drive(a, DB_CLEAR, 0, 1); },
       bad("clear_type", "\"aclr\" or \"sclr\"", "port CLR is connected and not ground")},
      {"102", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_CLEAR_TYPE, CDB_MAC_CLEAR_TYPE_SCLR); },
       E([](const std::string& n) { return make_WCUT_CUT_FP_MAC_CLEAR_TYPE_SHOULD_BE_NONE(HUT_NAME_ARG(), n); })},
      {"103", [&](CDB_ATOM_NODE* a) { m_b->vcc(a, DB_CLEAR, 0); },
       E([](const std::string& n) { return make_WCUT_MAC_PORT_CLR_CONNECTED_VCC(n, "CLR"); })},
      {"104a", [&](CDB_ATOM_NODE* a) { in_drive(a, DB_CLEAR, 0, 1); },
       E([](const std::string& n) { return make_ECUT_MAC_BAD_CLR_PORT_CONNECTION(n, "CLR[0]", "input"); })},
      {"104b", [&](CDB_ATOM_NODE* a) { in_drive(a, DB_CLEAR, 1, 2); },
       E([](const std::string& n) { return make_ECUT_MAC_BAD_CLR_PORT_CONNECTION(n, "CLR[1]", "output or pipeline"); })},
      {"111a",
       [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); set_enum(a, CGA_ENUM_LOAD_CONST_CLOCK, 1); set_enum(a, CGA_ENUM_SUB_CLOCK, 2); },
       only_name(&make_ECUT_MAC_DIFF_CTRL_INPUT_REG_CLK)},
      {"111b",
       [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); set_enum(a, CGA_ENUM_ACCUMULATE_CLOCK, 1); set_enum(a, CGA_ENUM_SUB_CLOCK, 2); },
       only_name(&make_ECUT_MAC_DIFF_CTRL_INPUT_REG_CLK)},
      {"111c",
       [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); set_enum(a, CGA_ENUM_NEGATE_CLOCK, 1); set_enum(a, CGA_ENUM_SUB_CLOCK, 2); },
       only_name(&make_ECUT_MAC_DIFF_CTRL_INPUT_REG_CLK)},
      {"112", [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); m_b->gnd(a, DB_SUB, 0); set_enum(a, CGA_ENUM_SUB_CLOCK, 1); },
       E([](const std::string& n) { return make_WCUT_CUT_MAC_PIPELINE_CLOCK_NOT_SUPPORT(n, "sub_clock", "SUB"); })},
      {"113", [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); m_b->gnd(a, DB_NEGATE, 0); set_enum(a, CGA_ENUM_NEGATE_CLOCK, 1); },
       E([](const std::string& n) { return make_WCUT_CUT_MAC_PIPELINE_CLOCK_NOT_SUPPORT(n, "negate_clock", "NEGATE"); })},
      {"114", [&](CDB_ATOM_NODE* a) { m_b->vcc(a, DB_ACCUMULATE, 0); set_enum(a, CGA_ENUM_ACCUMULATE_CLOCK, 1); mode(a, SUMOF2); },
       E([](const std::string& n) { return make_WCUT_CUT_MAC_PIPELINE_CLOCK_NOT_SUPPORT(n, "accumulate_clock", "ACCUMULATE"); })},
      {"115", [&](CDB_ATOM_NODE* a) { mode(a, M27); m_b->gnd(a, DB_LOADCONST, 0); set_enum(a, CGA_ENUM_LOAD_CONST_CLOCK, 1); },
       E([](const std::string& n) { return make_WCUT_CUT_MAC_PIPELINE_CLOCK_NOT_SUPPORT(n, "load_const_clock", "LOADCONST"); })},
      {"116", [&](CDB_ATOM_NODE* a) { mode(a, M27); set_enum(a, CGA_ENUM_BZ_CLOCK, 1); },
       bad("bx_clock, by_clock, bz_clock, and coef_sel_b_clock", "none", k27)},
      {"117", [&](CDB_ATOM_NODE* a) { mode(a, M27); set_enum(a, CGA_ENUM_SUB_CLOCK, 1); },
       bad("sub_clock", "none", k27)},
      {"118", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAX, COEF); set_enum(a, CGA_ENUM_AX_CLOCK, 1); },
       E([](const std::string& n) { return make_ECUT_CUT_MAC_REDUNDANT_CLK(n, "coef_sel_a_clock", "ax_clock"); })},
      {"119", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBX, COEF); set_enum(a, CGA_ENUM_BX_CLOCK, 1); },
       E([](const std::string& n) { return make_ECUT_CUT_MAC_REDUNDANT_CLK(n, "coef_sel_b_clock", "bx_clock"); })},
      {"120", [&](CDB_ATOM_NODE* a) { mode(a, PLUS36); set_enum(a, CGA_ENUM_BY_CLOCK, 1); },
       E([](const std::string& n) { return make_ECUT_MAC_DIFF_BX_BY_CLOCK_IN_MODE(n, "m18x18_plus36"); })},
      {"121",
       [&](CDB_ATOM_NODE* a) {
         // The rule is about two registers that are both clocked, but differently. Selections 1
         // and 2 give that; 0 would not, since it stands for no clock, which is how ListFrame
         // withdraws its sub_clock finding.
         mode(a, SYSTOLIC);
         set_enum(a, CGA_ENUM_SECOND_PIPELINE_CLOCK, 1);
         set_enum(a, CGA_ENUM_PL_INPUT_SYSTOLIC_CLOCK, 2);
       },
       only_name(&make_ECUT_MAC_INVALID_2ND_PIPELINE_SYSTOLIC_CLK)},
      {"123", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_PL_INPUT_SYSTOLIC_CLOCK, 1); },
       bad("input_systolic_clock", "\"none\"", "parameter operation_mode is not set to \"m18x18_systolic\"")},
      {"124", [&](CDB_ATOM_NODE* a) { mode(a, SYSTOLIC); },
       bad("input_systolic_clock", "\"0\" or \"1\" or \"2\"", kSys)},
      {"125", [&](CDB_ATOM_NODE* a) { mode(a, SYSTOLIC); },
       bad("output_clock", "\"0\" or \"1\" or \"2\"", kSys)},
      {"126", [&](CDB_ATOM_NODE* a) { mode(a, SUMOF2); in_drive(a, DB_ACCUMULATE, 0, 1); },
       only_name(&make_ECUT_MAC_ACC_NO_OUTPUT_CLOCK)},
      {"127", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_SUB_CLOCK, 1); },
       bad("sub_clock", "none", kFull)},
      {"128", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_NEGATE_CLOCK, 1); },
       bad("negate_clock", "none", kFull)},
      {"129", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_ACCUMULATE_CLOCK, 1); },
       bad("accumulate_clock", "none", kFull)},
      {"130", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_LOAD_CONST_CLOCK, 1); },
       bad("load_const_clock", "none", kFull)},
  };
  // The sixteen coefficient checks: one per coefficient, without switch.
  for (int i = 0; i < 8; ++i) {
    // Each pass adds two rows: coef_b_i, checked in an 18x18 mode, and coef_a_i, checked in
    // m27x27. With negate in use and an unsigned operand the limit is one bit below the operand's
    // full size, 17 of 18 and 26 of 27. The ax_width and bx_width rows for a used negate have the
    // same limits.
    const std::string b = "coef_b_" + std::to_string(i);
    cases.push_back({nullptr,
                     [&, i](CDB_ATOM_NODE* a) {
                       // The three edits together make the condition of the check: a mode in which
                       // NEGATE may be connected, the coefficient as the bottom operand, and
                       // NEGATE driven. signed_mbx stays false from the clean atom. In
                       // m18x18_full, driving NEGATE would be a finding by itself (row 99).
                       mode(a, SUMOF2);
                       set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBX, COEF);
                       in_drive(a, DB_NEGATE, 0, 1);
                       // 1 << 17 is 131072, one above 131071, the largest value of 17 bits. Adding
                       // i to the first id depends on the eight coefficient ids being consecutive.
                       // i is captured by value because the lambda runs after this loop has ended,
                       // when a reference to it would dangle. ASSERT_TRUE leaves just the lambda
                       // on failure; the test itself goes on to check the atom.
                       ASSERT_TRUE(cga()->set_int_data(a, static_cast<CGA_INT_DATA_ENUM>(CGA_INT_COEF_B_0 + i), 1 << 17));
                     },
                     bad(b, "unsigned and at most 17 bits wide",
                         "signed_mbx is set to \"false\" and port negate is used")});
    const std::string a_name = "coef_a_" + std::to_string(i);
    cases.push_back(
        {nullptr,
         [&, i](CDB_ATOM_NODE* a) {
           // The top coefficients are checked in m27x27, where one operand takes the whole block,
           // so the operand source to change is the top one, operand_source_max.
           mode(a, M27);
           set_enum(a, CGA_ENUM_OPERAND_SOURCE_MAX, COEF);
           in_drive(a, DB_NEGATE, 0, 1);
           // -(1 << 26) - 1 is -67108865, one below -2^26. The top rows thus test the lower end of
           // the range while the bottom rows test the upper end, and EdgeCases adds the lower end
           // for the bottom coefficients.
           ASSERT_TRUE(
               cga()->set_int_data(a, static_cast<CGA_INT_DATA_ENUM>(CGA_INT_COEF_A_0 + i), -(1 << 26) - 1));
         },
         bad(a_name, "unsigned and at most 26 bits wide",
             "operation_mode is set to \"m27x27\", signed_max is set to \"false\" and port negate is used")});
  }

  // Rows are independent of each other, so their order in the table carries no meaning and a row
  // can be added anywhere.
  for (const RULE_CASE& c : cases) {
    SCOPED_TRACE(c.label != nullptr ? c.label : "(no switch)");
    // A skip switch still on from an earlier row would silence a rule in this one, and the row
    // would fail for the wrong reason.
    platform::cfg_clear_overrides();
    NETLIST_BUILDER nb("t");
    // The atom is created before the setup adds its LUTs, so with c.first set it keeps id 0
    // whatever the setup builds. Rows 75_a and 91_a depend on this.
    CDB_ATOM_NODE* a = clean(nb, c.first);
    c.setup(a);
    // The rule's own switch silences it (one report less); a check without switch ignores the others.
    const std::string skip = std::string("cut_skip_legality_dsp_leg_pg_") + (c.label != nullptr ? c.label : "24");
    // The label is appended to the switch name as it stands, so its spelling matters: "75_a" gives
    // cut_skip_legality_dsp_leg_pg_75_a, while "11a" has no underscore. A row without label
    // borrows rule 24's switch and passes false as the last argument, so its message has to
    // survive that switch. The "dsp" given to the message has to be the name of the atom under
    // test, since the name is part of the text.
    expect_rule_and_switch(m_facade, a, text_of(c.message("dsp")), skip, true, c.label != nullptr);
  }
}

}  // namespace
}  // namespace dsp_test

namespace dsp_test {
namespace {

// The list's frame: the master switch, the gate-netlist guard, table order, warnings alone, quiet mode.
TEST_F(PgRules, ListFrame) {
  // One atom serves the whole test, and every step starts from what the step before left on it.
  // Moving or removing a step changes what the later ones check.
  NETLIST_BUILDER nb("frame");
  CDB_ATOM_NODE* a = clean(nb);
  // 64 is one above the largest load constant, 63, and sub_clock has to be none in m18x18_full.
  // The two findings belong to rules far apart in the list, which makes the order of the reports
  // visible.
  set_uint(a, CGA_UINT_LOAD_CONST_VALUE, 64);               // rule 98
  set_enum(a, CGA_ENUM_SUB_CLOCK, 1);                        // rule 127
  EXPECT_FALSE(run(a));
  EXPECT_EQ(posted_ids(), (std::vector<unsigned>{CUT_MSG_ID_ECUT_MAC_BAD_PARAM_W_COND, CUT_MSG_ID_ECUT_MAC_BAD_PARAM_W_COND}));
  ASSERT_EQ(posted_texts().size(), 2u);
  // Both reports have the same id, so the comparison of ids cannot tell which came first. The
  // texts can: the load constant rule has to report before the sub_clock rule.
  EXPECT_NE(posted_texts()[0].find("load_const_value"), std::string::npos);
  EXPECT_NE(posted_texts()[1].find("sub_clock"), std::string::npos);
  // Quiet mode: errors are debug lines, the verdict stays false.
  m_facade.set_dont_post_error_messages(true);
  EXPECT_FALSE(run(a));
  EXPECT_TRUE(posted_ids().empty());
  // The atom has not changed since the first run, so the same two findings are due, now as debug
  // lines.
  ASSERT_EQ(debug_texts().size(), 2u);
  // rfind with position 0 can match only at the start of the string, so this is a test for a
  // prefix. It fixes the lead-in of the debug line and the start of the message, and leaves the
  // rest open.
  EXPECT_EQ(debug_texts()[0].rfind("atom check failure: Parameter(s) load_const_value", 0), 0u) << debug_texts()[0];
  // Warnings alone leave the atom legal and are posted in quiet mode too.
  set_uint(a, CGA_UINT_LOAD_CONST_VALUE, 0);
  // With the load constant back at 0 and no sub_clock, both errors are gone, so the verdict of the
  // next run depends on the warnings alone.
  set_enum(a, CGA_ENUM_SUB_CLOCK, 0);
  // BX and BY are not driven on the clean atom, so a width of 5 matches neither port. 5 is also
  // inside the legal range of both parameters, so no error comes along with the warnings.
  set_uint(a, CGA_UINT_BX_WIDTH, 5);  // warning 19
  set_uint(a, CGA_UINT_BY_WIDTH, 5);  // warning 20
  EXPECT_TRUE(run(a));
  // The parentheses matter: they build a vector of two equal ids. Braces would make a vector
  // holding the number 2 and the id.
  EXPECT_EQ(posted_ids(), std::vector<unsigned>(2, CUT_MSG_ID_WCUT_MAC_PORT_WIDTH_MISMATCH_PARAM_BX_AND_BY));
  // Quiet mode ends here so that the empty record after the next run is the work of the master
  // switch and not of quiet mode. The load constant is then set to 64 again, to be sure there is
  // an error to miss.
  m_facade.set_dont_post_error_messages(false);
  // The master switch off: nothing is checked.
  set_uint(a, CGA_UINT_LOAD_CONST_VALUE, 64);
  // With the switch off the atom counts as legal although it has a known error. The override stays
  // in force for the rest of the test.
  platform::cfg_set_override("cut_perform_mac_legality_check", "off");
  EXPECT_TRUE(run(a));
  EXPECT_TRUE(posted_ids().empty());
  // A gate-netlist node is not handled, whatever the master switch says.
  CDB_SGATE_NETLIST gates;
  // The master switch is still off at this point, so the error shows that the guard against
  // gate-netlist nodes acts before the switch is looked at. The atom argument is null here, so the
  // guard must not depend on it.
  EXPECT_EQ(internal_error_text([&] { m_facade.get_common_util()->is_legal(nullptr, gates.create_wysiwyg()); }),
            "Unhandled");
}

// The sound answers where the list departs from the letter of its rules, and its kept edge cases.
TEST_F(PgRules, EdgeCases) {
  // Unlike the rule table, these rows count messages by id and a piece of text. An expected 0
  // states that a rule stays silent, and an expected 1 also fails when the same finding is
  // reported twice.
  struct CASE {
    const char* what;
    std::function<void(CDB_ATOM_NODE*)> setup;
    // Many rules share one id; CUT_MSG_ID_ECUT_MAC_BAD_PARAM_W_COND alone covers the width, clock
    // and coefficient rules. That is why a row usually needs a piece of text as well to pick out
    // the rule it means.
    unsigned id;       // the message looked for
    const char* text;  // a piece of its text
    int expected;      // how often
    bool first = false;
  };
  const CASE cases[] = {
      // A port connected only on a high bit is connected: COEFSELA bit 3 alone gives rule 11.
      {"high bit connects", [&](CDB_ATOM_NODE* a) { in_drive(a, DB_COEFSELA, 3, 4); },
       CUT_MSG_ID_ECUT_MAC_PORT_CONNECTED_W_PARAM, "COEFSELA", 1},
      // Signed coefficients: -1 fits, one below -2^17 does not.
      {"coefficient -1 fits",
       [&](CDB_ATOM_NODE* a) {
         // The same three conditions as in the coefficient rows of the rule table. Without any one
         // of them the coefficient check would not apply, and the expected 0 would prove nothing
         // about the values.
         mode(a, CDB_MAC_MODE_M18X18_SUMOF2);
         set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBX, CDB_MAC_OP_SRC_COEF);
         in_drive(a, DB_NEGATE, 0, 1);
         cga()->set_int_data(a, CGA_INT_COEF_B_0, -1);
         // -(1 << 17) is -131072, the lowest value that is accepted. Together with the next row,
         // which goes one lower to -131073, it fixes the exact edge of the range.
         cga()->set_int_data(a, CGA_INT_COEF_B_1, -(1 << 17));
       },
       CUT_MSG_ID_ECUT_MAC_BAD_PARAM_W_COND, "coef_b_", 0},
      {"coefficient below the range",
       [&](CDB_ATOM_NODE* a) {
         mode(a, CDB_MAC_MODE_M18X18_SUMOF2);
         set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBX, CDB_MAC_OP_SRC_COEF);
         in_drive(a, DB_NEGATE, 0, 1);
         // Coefficient 5 instead of 0 shows in addition that the message names the coefficient at
         // fault and not just the first one.
         cga()->set_int_data(a, CGA_INT_COEF_B_5, -(1 << 17) - 1);
       },
       CUT_MSG_ID_ECUT_MAC_BAD_PARAM_W_COND, "coef_b_5", 1},
      {"NEGATE tied to GND uses no coefficient rule",
       [&](CDB_ATOM_NODE* a) {
         mode(a, CDB_MAC_MODE_M18X18_SUMOF2);
         set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBX, CDB_MAC_OP_SRC_COEF);
         m_b->gnd(a, DB_NEGATE, 0);
         // 1 << 20 needs 21 bits, far beyond the 17 allowed, so the silence expected here can come
         // only from NEGATE being tied to GND and not from a harmless value.
         cga()->set_int_data(a, CGA_INT_COEF_B_0, 1 << 20);
       },
       CUT_MSG_ID_ECUT_MAC_BAD_PARAM_W_COND, "coef_b_", 0},
      // Rule 54's switch guards only the bottom clause.
      {"top subtraction ignores the switch",
       [&](CDB_ATOM_NODE* a) {
         // Subtraction is set for the top preadder alone, so the one report expected must come
         // from the top clause. The override is set after the loop has cleared the old ones, and
         // the next row's clearing removes it again.
         set_bool(a, CGA_BOOL_PREADDER_SUBTRACT_A, true);
         platform::cfg_set_override("cut_skip_legality_dsp_leg_pg_54", "on");
       },
       CUT_MSG_ID_ECUT_CUT_MAC_PREADDER_SUB_WITH_UNSIGNED_DATAIN, "preadder subtraction", 1},
      // Rule 75_a fires for the atom whose id is 0 only.
      {"75_a not for another id",
       [&](CDB_ATOM_NODE* a) {
         in_drive(a, DB_SCANIN, 0, 1);
         // SCANOUT goes to the SCANIN of another DSP block, which is a proper scan connection, so
         // rule 75 has nothing to report. Rule 75_a posts the same message id, and the count of 0
         // therefore covers both.
         m_b->wire(a, DB_SCANOUT, m_b->atom(CDB_ATOM_MAC_52_ENUM, "next", {{DB_SCANIN, 0}}, {}), DB_SCANIN, 0, 0);
       },
       CUT_MSG_ID_ECUT_MAC_SCANOUT_NOT_CONNECT_SCANIN, "", 0},
      {"75_a for id 0",
       [&](CDB_ATOM_NODE* a) {
         // The wiring is the same as in the row before. The one difference is the trailing true,
         // which makes this atom the netlist's first and changes the count from 0 to 1.
         in_drive(a, DB_SCANIN, 0, 1);
         m_b->wire(a, DB_SCANOUT, m_b->atom(CDB_ATOM_MAC_52_ENUM, "next", {{DB_SCANIN, 0}}, {}), DB_SCANIN, 0, 0);
       },
       CUT_MSG_ID_ECUT_MAC_SCANOUT_NOT_CONNECT_SCANIN, "", 1, true},
      // A width of 1 passes a range written "0 or greater than 18".
      {"width 1 passes", [&](CDB_ATOM_NODE* a) { mode(a, CDB_MAC_MODE_M18X18_SUMOF2); set_uint(a, CGA_UINT_AX_WIDTH, 1); },
       CUT_MSG_ID_ECUT_MAC_BAD_PARAM_W_COND, "ax_width", 0},
      // The unused top multiplier of a "m18x18_full" atom escapes rule 23.
      {"unused top multiplier",
       [&](CDB_ATOM_NODE* a) { set_uint(a, CGA_UINT_AX_WIDTH, 0); set_uint(a, CGA_UINT_AY_SCAN_IN_WIDTH, 0); },
       CUT_MSG_ID_ECUT_MAC_BAD_PARAM_W_COND, "ax_width", 0},
      // Rule 102 reads each of CLR's two bits: both GND is none used.
      {"clear bits tied to GND",
       [&](CDB_ATOM_NODE* a) {
         // A clear type is chosen while both clear bits are tied to GND, so no clear is in use and
         // the warning is due. The next row drives bit 1 and leaves bit 0 on GND: one used bit is
         // enough to make the warning go away.
         set_enum(a, CGA_ENUM_CLEAR_TYPE, CDB_MAC_CLEAR_TYPE_ACLR);
         m_b->gnd(a, DB_CLEAR, 0);
         m_b->gnd(a, DB_CLEAR, 1);
       },
       CUT_MSG_ID_WCUT_CUT_FP_MAC_CLEAR_TYPE_SHOULD_BE_NONE, "", 1},
      {"one clear bit used",
       [&](CDB_ATOM_NODE* a) {
         set_enum(a, CGA_ENUM_CLEAR_TYPE, CDB_MAC_CLEAR_TYPE_ACLR);
         m_b->gnd(a, DB_CLEAR, 0);
         in_drive(a, DB_CLEAR, 1, 2);
       },
       CUT_MSG_ID_WCUT_CUT_FP_MAC_CLEAR_TYPE_SHOULD_BE_NONE, "", 0},
      // Chain input from this atom's own CHAINOUT: rule 87.
      {"chain loop",
       [&](CDB_ATOM_NODE* a) {
         // All 64 bits are wired, so the chain width that row 86 asks for is met, and each one
         // does come from a CHAINOUT. The only thing left to object to is that this CHAINOUT
         // belongs to the atom itself.
         mode(a, CDB_MAC_MODE_M18X18_SUMOF2);
         set_bool(a, CGA_BOOL_USE_CHAINADDER, true);
         for (unsigned short i = 0; i < 64; ++i) m_b->wire(a, DB_CHAINOUT, a, DB_CHAININ, i, i);
       },
       CUT_MSG_ID_ECUT_MAC_CHAININ_NOT_CONNECT_CHAINOUT, "", 1},
      // Rows that pin single clauses.
      {"30a needs preadder for a signed bottom operand",
       [&](CDB_ATOM_NODE* a) { set_bool(a, CGA_BOOL_SIGNED_MBY, true); set_uint(a, CGA_UINT_BY_WIDTH, 19); },
       CUT_MSG_ID_ECUT_MAC_BAD_PARAM_W_COND, "an 18x18 mode, and signed_mby", 0},
      {"30a for a signed preadder operand",
       [&](CDB_ATOM_NODE* a) {
         // This differs from the row before in the operand source alone. A signed BY of 19 bits is
         // within the limit of 19 that row 29 names, so that row expects no 30a message, and
         // selecting the preadder is what brings it.
         set_bool(a, CGA_BOOL_SIGNED_MBY, true);
         set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBY, CDB_MAC_OP_SRC_PREADDER);
         set_uint(a, CGA_UINT_BY_WIDTH, 19);
       },
       CUT_MSG_ID_ECUT_MAC_BAD_PARAM_W_COND, "an 18x18 mode, and signed_mby", 1},
      {"52a not without RESULTB in m18x18_full",
       [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_OPERAND_SOURCE_MBY, CDB_MAC_OP_SRC_PREADDER); },
       CUT_MSG_ID_ECUT_MAC_TOP_BOT_MULT_PARAM_MISMATCH, "", 0},
      {"an unset operand source reads as coef",
       [&](CDB_ATOM_NODE* a) { cga()->clear_enum_data(a, CGA_ENUM_OPERAND_SOURCE_MAX); },
       CUT_MSG_ID_ECUT_MAC_PORT_UNCONNECTED_W_PARAM, "COEFSELA", 1},
      {"one control clock alone",
       [&](CDB_ATOM_NODE* a) { mode(a, CDB_MAC_MODE_M18X18_SUMOF2); set_enum(a, CGA_ENUM_NEGATE_CLOCK, 1); },
       CUT_MSG_ID_ECUT_MAC_DIFF_CTRL_INPUT_REG_CLK, "", 0},
      {"load constant clock alone",
       [&](CDB_ATOM_NODE* a) { mode(a, CDB_MAC_MODE_M18X18_SUMOF2); set_enum(a, CGA_ENUM_LOAD_CONST_CLOCK, 1); },
       CUT_MSG_ID_ECUT_MAC_DIFF_CTRL_INPUT_REG_CLK, "", 0},
      {"load constant and accumulate clocks differ: 111a only",
       [&](CDB_ATOM_NODE* a) {
         // The load constant and accumulate clocks are 1 and 2, while the sub and negate clocks
         // stay unset. The two rows before expect no report for a single clock set alone, so an
         // unset clock does not count as different, and the one real difference gives one report.
         mode(a, CDB_MAC_MODE_M18X18_SUMOF2);
         set_enum(a, CGA_ENUM_LOAD_CONST_CLOCK, 1);
         set_enum(a, CGA_ENUM_ACCUMULATE_CLOCK, 2);
       },
       CUT_MSG_ID_ECUT_MAC_DIFF_CTRL_INPUT_REG_CLK, "", 1},
      {"rule 1 for AY alone",
       [&](CDB_ATOM_NODE* a) {
         // m18x18_sumof2 needs all of AX, AY, BX and BY. AX is driven by the clean atom, and one
         // driven bit each is enough for BX and BY to count as connected, so undriving AY leaves
         // exactly one operand missing.
         mode(a, CDB_MAC_MODE_M18X18_SUMOF2);
         in_drive(a, DB_BX, 0, 1);
         in_drive(a, DB_BY, 0, 1);
         undrive(a, DB_AY);
       },
       CUT_MSG_ID_ECUT_MAC_ILLEGAL_DATA_CONNECTION, "", 1},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    // Needed here because a setup in this table turns a skip switch on itself. Without the
    // clearing, that switch would stay on for all the rows after it.
    platform::cfg_clear_overrides();
    NETLIST_BUILDER nb("edge");
    CDB_ATOM_NODE* a = clean(nb, c.first);
    c.setup(a);
    // The verdict is not looked at, because a setup may break other rules besides the one its row
    // is about.
    run(a);
    EXPECT_EQ(posted_with(c.id, c.text), c.expected);
  }
}

}  // namespace
}  // namespace dsp_test
