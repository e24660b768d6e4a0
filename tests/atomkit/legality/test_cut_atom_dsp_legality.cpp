// The checker's DSP checks: the fixed-point check runs the DSP facade and its two test hooks, the
// DSP-pravix and floating-point checks their facades; each under its skip switch, in quiet mode, and
// joined with a verdict the atom had before.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "legality_fixture.h"
#include "cut_msg_factories.h"
#include "platform/base/gen_helpers.h"
#include "platform/base/tst_regtest.h"
#include "platform/catalog/cdb_mac_enums.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "tests/support/temp_dir.h"

namespace legality_test {
namespace {

using platform::test::NETLIST_BUILDER;

// A file that does not exist gives an empty string rather than a failure, because nothing is read
// from the unopened stream. MacTestHooks relies on this to see that no dump was written. It also
// means that an absent file and an empty one look the same here.
std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

class DspLegality : public LEGALITY_TEST {
 protected:
  // Clears the values MacTestHooks sets with tst_set_value, so that a hook switched on by its last
  // row does not stay on for whichever test runs next.
  ~DspLegality() override { platform::tst_clear(); }

  // A Pelgar fixed-point atom that passes every check: "m18x18_full", the top multiplier only.
  CDB_ATOM_NODE* mac(NETLIST_BUILDER& b) {
    // Builds the full list of input terms first, since the atom takes its slots at creation: 18 +
    // 18 + 3 + 3 + 2 + 3 = 47 of them. Of these, only the AX and AY bits are wired further down;
    // the clock, enable, clear and coefficient-select terms stay open.
    std::vector<CDB_IPORT_SLOT> in;
    for (auto [port, bits] : std::vector<std::pair<DB_INPUT_PORT_TYPE, unsigned>>{
             {DB_AX, 18}, {DB_AY, 18}, {DB_CLOCK, 3}, {DB_ENA, 3}, {DB_CLEAR, 2}, {DB_COEFSELA, 3}}) {
      for (unsigned i = 0; i < bits; ++i) in.push_back({port, static_cast<unsigned short>(i)});
    }
    CDB_ATOM_NODE* atom = b.atom(CDB_ATOM_MAC_52_ENUM, "mac", in, {{DB_RESULTA, 0}});
    const CGA_INTERFACE* cga = cga_current_interface();
    cga->set_enum_data(atom, CGA_ENUM_OPERATION_MODE, CDB_MAC_MODE_M18X18_FULL);
    // All four operand sources and all the sign flags get a value, including those of the bottom
    // multiplier that this mode leaves without inputs, so no check meets an unset parameter among
    // them.
    for (CGA_ENUM_DATA_ENUM source : {CGA_ENUM_OPERAND_SOURCE_MAX, CGA_ENUM_OPERAND_SOURCE_MAY,
                                      CGA_ENUM_OPERAND_SOURCE_MBX, CGA_ENUM_OPERAND_SOURCE_MBY}) {
      cga->set_enum_data(atom, source, CDB_MAC_OP_SRC_INPUT);
    }
    for (CGA_BOOL_DATA_ENUM flag : {CGA_BOOL_AY_USE_SCAN_IN, CGA_BOOL_BY_USE_SCAN_IN, CGA_BOOL_USE_CHAINADDER,
                                    CGA_BOOL_SIGNED_MAX, CGA_BOOL_SIGNED_MAY, CGA_BOOL_SIGNED_MBX,
                                    CGA_BOOL_SIGNED_MBY}) {
      cga->set_bool_data(atom, flag, false);
    }
    // The widths have to agree with the terms created above: 18 bits each on AX and AY, and the
    // single RESULTA term. Changing one side alone would make the atom meant to be legal
    // inconsistent.
    cga->set_uint_data(atom, CGA_UINT_AX_WIDTH, 18);
    cga->set_uint_data(atom, CGA_UINT_AY_SCAN_IN_WIDTH, 18);
    cga->set_uint_data(atom, CGA_UINT_RESULT_A_WIDTH, 1);
    for (DB_INPUT_PORT_TYPE port : {DB_AX, DB_AY}) {
      // Every data bit gets a driver of its own. The running number keeps the names apart when one
      // netlist holds two of these atoms: the first call uses d0 to d35, the second d36 to d71.
      for (unsigned short i = 0; i < 18; ++i) b.wire(b.lut("d" + std::to_string(m_next++), 1), DB_COMB_OUT, atom, port, 0, i);
    }
    return atom;
  }
  // A fault only the numbered rule list finds.
  void break_rule(CDB_ATOM_NODE* atom) { cga_current_interface()->set_uint_data(atom, CGA_UINT_LOAD_CONST_VALUE, 64); }

  // Counts across calls of mac() and is not reset between them, which is what keeps the driver
  // names unique.
  unsigned m_next = 0;
};

TEST_F(DspLegality, MacVerdictJoinsTheAtomsVerdict) {
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_PELGAR));
  platform::CGA_SCOPED_FAMILY family(52);
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* good = mac(b);
  CDB_ATOM_NODE* bad = mac(b);
  break_rule(bad);
  struct CASE {
    const char* what;
    CDB_ATOM_NODE* atom;
    bool before;
    const char* skip;
    bool after;
  };
  // The expected result is the earlier verdict and, unless the check is skipped, the DSP verdict
  // as well. For the third row that is false and true, hence false; for the fourth the illegal
  // atom is never judged, so true stays true.
  const CASE cases[] = {
      {"legal atom", good, true, nullptr, true},
      {"illegal atom", bad, true, nullptr, false},
      // An earlier finding (the bus-width check) is not overwritten by a legal DSP verdict.
      {"earlier finding stays", good, false, nullptr, false},
      {"skipped: untouched", bad, true, "skip_mac_legality_checks", true},
      {"skipped: earlier finding stays", good, false, "skip_mac_legality_checks", false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    // Overrides outlive a checker, so without this a skip switch set by one row would still be on
    // in the next.
    platform::cfg_clear_overrides();
    if (c.skip != nullptr) platform::cfg_set_override(c.skip, "on");
    CUT_ATOM_LEGALITY checker(DEV_FAMILY_PELGAR);
    // Stands in for a finding made by an earlier check of the same atom. It has to be set after
    // construction, as a new checker starts out legal, and check_atom_by_type is called directly
    // because it adds to the flag instead of starting it afresh.
    checker.get_impl()->m_legal = c.before;
    m_capture.clear();
    checker.get_impl()->check_atom_by_type(c.atom);
    EXPECT_EQ(checker.get_impl()->m_legal, c.after);
  }
  // Quiet mode: the finding is a debug line and the verdict stays false.
  platform::cfg_clear_overrides();
  CUT_ATOM_LEGALITY quiet(DEV_FAMILY_PELGAR);
  quiet.set_dont_post_error_messages(true);
  m_capture.clear();
  quiet.get_impl()->check_atom_by_type(bad);
  EXPECT_FALSE(quiet.get_impl()->m_legal);
  EXPECT_TRUE(posted_ids().empty());
  EXPECT_TRUE(debug_has("atom check failure: Parameter(s) load_const_value"));
}

TEST_F(DspLegality, MacTestHooks) {
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_PELGAR));
  platform::CGA_SCOPED_FAMILY family(52);
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* good = mac(b);
  CDB_ATOM_NODE* bad = mac(b);
  break_rule(bad);
  struct CASE {
    const char* what;
    const char* key;
    // The value's letter case does not matter, as the rows with "ON" and "On" show, but a
    // different word such as "yes" leaves the hook off.
    const char* value;  // null: not set
    CDB_ATOM_NODE* atom;
    const char* skip;
    const char* expect;  // text the dump holds; null: no dump written
  };
  // The two rows with the failing atom and the basic hook differ only in the skip switch. Judged
  // illegal, the atom gets no dump; with the check skipped its verdict is still true, and the dump
  // is written.
  const CASE cases[] = {
      {"basic hook on", "MAC_UNIFIED_BASIC_UTIL_TEST", "on", good, nullptr, "Creating CUT_MAC_PG_CHAINOUT_UTIL"},
      {"any letter case", "MAC_UNIFIED_BASIC_UTIL_TEST", "ON", good, nullptr, "Creating CUT_MAC_PG_BASIC_UTIL"},
      {"mixed case", "MAC_UNIFIED_BASIC_UTIL_TEST", "On", good, nullptr, "Creating CUT_MAC_PG_COMMON_UTIL"},
      {"other value", "MAC_UNIFIED_BASIC_UTIL_TEST", "yes", good, nullptr, nullptr},
      {"no value", "MAC_UNIFIED_BASIC_UTIL_TEST", nullptr, good, nullptr, nullptr},
      {"failing atom", "MAC_UNIFIED_BASIC_UTIL_TEST", "on", bad, nullptr, nullptr},
      {"skipped check still runs hooks", "MAC_UNIFIED_BASIC_UTIL_TEST", "on", bad, "skip_mac_legality_checks",
       "Creating CUT_MAC_PG_BASIC_UTIL"},
      {"pre-adder hook", "MAC_UNIFIED_PREADDER_UTIL_TEST", "On", good, nullptr, "--- get_input_port_natural_width() ---"},
      {"pre-adder hook, failing atom", "MAC_UNIFIED_PREADDER_UTIL_TEST", "on", bad, nullptr, nullptr},
  };
  int n = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    platform::cfg_clear_overrides();
    // Needed for the row without a value: it sets nothing itself, so it would otherwise inherit
    // the value of the row before it.
    platform::tst_clear();
    if (c.skip != nullptr) platform::cfg_set_override(c.skip, "on");
    if (c.value != nullptr) platform::tst_set_value(c.key, c.value);
    // A directory per row, numbered by n, keeps a dump written by one row from being read as the
    // result of a later one.
    platform::test::SCOPED_TEMP_DIR dir("korvan_dsp_hooks" + std::to_string(n++));
    // The dumps are looked for in the project directory, so it must point at the temporary one
    // before the check runs.
    platform::SCOPED_PROJECT_DIR_PATH project(dir.dir().string());
    CUT_ATOM_LEGALITY checker(DEV_FAMILY_PELGAR);
    checker.get_impl()->check_atom_by_type(c.atom);
    const std::string basic = read_text(dir.path("mac_basic_util.util_dump"));
    const std::string preadder = read_text(dir.path("mac_preadder_util.util_dump"));
    if (c.expect == nullptr) {
      // Joining the two texts checks both files at once: the result is empty only if neither dump
      // has content.
      EXPECT_EQ(basic + preadder, "");
    } else {
      EXPECT_NE((basic + preadder).find(c.expect), std::string::npos) << basic << preadder;
    }
  }
}

TEST_F(DspLegality, PravixAndFloatingPointChecks) {
  NETLIST_BUILDER b("top");
  // Both terms are left unconnected on the atoms built from this list, which is what makes them
  // illegal wherever the rules are applied.
  const std::vector<CDB_IPORT_SLOT> in = {{DB_IPORT_PRAVIX_CLK, 0}, {DB_IPORT_LOAD_BB_ONE, 0}};
  {
    platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_HALVRIN_RK));
    platform::CGA_SCOPED_FAMILY family(67);
    // No clock, no weights, no data: the RK rules find it illegal.
    CDB_ATOM_NODE* pravix = b.atom(CDB_ATOM_HALVRIN_DSP_PRAVIX_ENUM, "px", in, {});
    struct CASE {
      const char* skip;
      bool before, after;
      bool quiet;
    };
    const CASE cases[] = {{nullptr, true, false, false},
                          {nullptr, true, false, true},
                          {"skip_dsp_pravix_legality_checks", true, true, false},
                          {"skip_dsp_pravix_legality_checks", false, false, false}};
    for (const CASE& c : cases) {
      platform::cfg_clear_overrides();
      if (c.skip != nullptr) platform::cfg_set_override(c.skip, "on");
      CUT_ATOM_LEGALITY checker(DEV_FAMILY_HALVRIN);
      checker.set_dont_post_error_messages(c.quiet);
      checker.get_impl()->m_legal = c.before;
      m_capture.clear();
      checker.get_impl()->check_atom_by_type(pravix);
      EXPECT_EQ(checker.get_impl()->m_legal, c.after);
      // Nothing is posted in two situations: quiet mode, where the finding goes to the debug
      // channel, and a skipped check, which has no finding. The next line tells them apart, as
      // only the quiet row may leave a debug line.
      EXPECT_EQ(posted_ids().empty(), c.quiet || c.skip != nullptr);
      EXPECT_EQ(debug_has("atom check failure: "), c.quiet);
    }
  }
  // The same broken atom on the two shipped Pelgar parts: the large one has the block, so the
  // Pelgar rules find the atom illegal; the small one has none, so there is nothing to check.
  const struct {
    const char* part;
    bool legal;
  } parts[] = {{"PG80-P400-I2", false}, {"PG10-P128-C1", true}};
  for (const auto& row : parts) {
    SCOPED_TRACE(row.part);
    platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_part_by_name(row.part));
    ASSERT_NE(device.get(), nullptr);
    platform::CGA_SCOPED_FAMILY family(52);
    // The atoms of both parts live in the same netlist, so the part name is added to keep their
    // names different.
    CDB_ATOM_NODE* pravix = b.atom(CDB_ATOM_PELGAR_DSP_PRAVIX_ENUM, std::string("px_") + row.part, in, {});
    platform::cfg_clear_overrides();
    CUT_ATOM_LEGALITY checker(DEV_FAMILY_PELGAR);
    m_capture.clear();
    checker.get_impl()->check_atom_by_type(pravix);
    EXPECT_EQ(checker.get_impl()->m_legal, row.legal);
    EXPECT_EQ(posted_ids().empty(), row.legal);
  }
  {
    platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_part_by_name("PG10-P128-C1"));
    platform::CGA_SCOPED_FAMILY family(52);
    CUT_ATOM_LEGALITY checker(DEV_FAMILY_PELGAR);
    // The floating-point check under its switch leaves the verdict alone.
    CDB_ATOM_NODE* fp = b.atom(CDB_ATOM_FP_MAC_57_ENUM, "fp", {}, {});
    platform::cfg_set_override("skip_fp_mac_legality_checks", "on");
    checker.get_impl()->m_legal = false;
    checker.get_impl()->check_atom_by_type(fp);
    EXPECT_FALSE(checker.get_impl()->m_legal);
    // Without it the floating-point facade judges the atom: a block with nothing connected fails
    // its rules and says so.
    platform::cfg_clear_overrides();
    // The skipped call left the flag false. Without setting it back to true, the expectation below
    // would hold even if the floating-point check did nothing.
    checker.get_impl()->m_legal = true;
    m_capture.clear();
    checker.get_impl()->check_atom_by_type(fp);
    EXPECT_FALSE(checker.get_impl()->m_legal);
    EXPECT_FALSE(posted_ids().empty());
  }
}

}  // namespace
}  // namespace legality_test
