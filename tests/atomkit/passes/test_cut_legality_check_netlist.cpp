// The whole-netlist legality check: which atoms reach the checker (skipped netlists, post-fit only,
// the Pelgar IO PLL and IO register skips), the out flag, carry chains checked once and loops
// reported, and the duplicate logical RAM name groups with their downgrade switch.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "cut_msg_factories.h"
#include "cut_post_syn_util.h"
#include "cut_ram_util.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/hierarchy/hdb_names.h"
#include "platform/hierarchy/hdb_namespace.h"
#include "platform/netlist/cal_atom_legality.h"
#include "tests/atomkit/legality/legality_fixture.h"

namespace {

using legality_test::LEGALITY_TEST;
using platform::test::NETLIST_BUILDER;

// A register type of its own, so that rules can forbid it without touching the catalogue's types.
CDB_ATOM_TYPE test_reg_type() {
  static const CDB_ATOM_TYPE type = [] {
    platform::WYS_DYNAMIC_PRIMITIVE p;
    p.name = "psl_test_reg";
    p.kinds = platform::detail::cdb_kind_set({CDB_KIND_FF});
    return platform::wys_dynamic_atom_type(platform::wys_register_dynamic(p));
  }();
  return type;
}

// A RAM type of its own with two port-A data outputs, which the checker's built-in path accepts.
CDB_ATOM_TYPE test_ram_type() {
  static const CDB_ATOM_TYPE type = [] {
    platform::WYS_DYNAMIC_PRIMITIVE p;
    p.name = "psl_test_ram";
    p.kinds = platform::detail::cdb_kind_set({CDB_KIND_RAM});
    p.ports = {{"q", DB_PORT_A_DATA_OUT, 2, CVE_DODIWYG_PORT_OUTPUT}};
    return platform::wys_dynamic_atom_type(platform::wys_register_dynamic(p));
  }();
  return type;
}

class LegalityCheckNetlistTest : public LEGALITY_TEST {
 protected:
  LegalityCheckNetlistTest() {
    test_reg_type();
    test_ram_type();
  }

  struct RUN {
    bool result;
    bool out_flag;
  };
  RUN run(DEV_FAMILY_ENUM family, CDB_ATOM_NETLIST& netlist, bool post_fit_only = false, bool quiet = false,
          std::set<const CDB_ATOM_NETLIST*> skip = {}) {
    bool flag = true;  // the call must overwrite it
    const bool ok =
        cut_legality_check_atom_netlist(family, boost::none, &netlist, &flag, post_fit_only, quiet, skip);
    return {ok, flag};
  }
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const auto& m : m_capture.messages()) out.push_back(m.line());
    return out;
  }
  size_t count_of(unsigned id) const {
    size_t n = 0;
    for (const auto& m : m_capture.messages()) n += m.id == id ? 1 : 0;
    return n;
  }
};

// Forbids an atom type in the fitter flow (the flow of atoms not in post-fit mode) and in the
// assembler flow (the post-fit flow while the post-fit check switch is off).
platform::CAL_ATOM_RULE forbid(CDB_ATOM_TYPE type, KVTGEN_FLOW_TYPE_ENUM flow) {
  return {type, platform::cal_flow_bit(flow), platform::CAL_RULE_FORBIDDEN, 0, 0};
}

TEST_F(LegalityCheckNetlistTest, EmptyNetlistPassesAndClearsTheFlag) {
  NETLIST_BUILDER b("top");
  const RUN r = run(DEV_FAMILY_DRAVON, b.netlist());
  EXPECT_TRUE(r.result);
  EXPECT_FALSE(r.out_flag);
  EXPECT_TRUE(lines().empty());
  // The out flag may be null.
  EXPECT_TRUE(cut_legality_check_atom_netlist(DEV_FAMILY_DRAVON, boost::none, &b.netlist(), nullptr, false,
                                              false, {}));
}

// Which atoms the checker sees and what a failure sets.
TEST_F(LegalityCheckNetlistTest, AtomSelectionTable) {
  enum class WHERE { TOP, CHILD, SKIPPED_CHILD };
  const struct {
    const char* name;
    DEV_FAMILY_ENUM family;
    CDB_ATOM_TYPE type;
    const char* mode;  // physical implementation of a register, or null
    bool wysiwyg;
    bool post_fit_bit;
    bool post_fit_only;
    const char* io_ff_switch;  // value of cut_khd_skip_io_ff_check, or null for its default
    WHERE where;
    bool result;
    bool out_flag;
  } table[] = {
      {"failing plain atom", DEV_FAMILY_DRAVON, test_reg_type(), nullptr, false, false, false, nullptr,
       WHERE::TOP, false, true},
      {"failing WYSIWYG atom", DEV_FAMILY_DRAVON, test_reg_type(), nullptr, true, false, false, nullptr,
       WHERE::TOP, false, false},
      {"failing atom in a child netlist", DEV_FAMILY_DRAVON, test_reg_type(), nullptr, false, false, false,
       nullptr, WHERE::CHILD, false, true},
      {"failing atom in a skipped netlist", DEV_FAMILY_DRAVON, test_reg_type(), nullptr, false, false, false,
       nullptr, WHERE::SKIPPED_CHILD, true, false},
      {"post-fit only, atom not post-fit", DEV_FAMILY_DRAVON, test_reg_type(), nullptr, false, false, true,
       nullptr, WHERE::TOP, true, false},
      {"post-fit only, post-fit atom", DEV_FAMILY_DRAVON, test_reg_type(), nullptr, false, true, true,
       nullptr, WHERE::TOP, false, true},
      {"post-fit only, a post-fit clock buffer is not post-fit", DEV_FAMILY_DRAVON, CDB_ATOM_DRAVON_CLKBUF_ENUM,
       nullptr, false, true, true, nullptr, WHERE::TOP, true, false},
      {"failing IO pad leaves the flag clear", DEV_FAMILY_DRAVON, CDB_ATOM_DRAVON_IO_PAD_ENUM, nullptr, false,
       false, false, nullptr, WHERE::TOP, false, false},
      {"post-fit atom checked in the post-fit flow", DEV_FAMILY_DRAVON, test_reg_type(), nullptr, false, true,
       false, nullptr, WHERE::TOP, false, true},
      {"IO input register is skipped", DEV_FAMILY_DRAVON, test_reg_type(), "IO_IN_FF", false, false, false,
       nullptr, WHERE::TOP, true, false},
      {"IO output register is skipped", DEV_FAMILY_DRAVON, test_reg_type(), "IO_OUT_FF", false, false, false,
       nullptr, WHERE::TOP, true, false},
      {"ZELO register is skipped", DEV_FAMILY_DRAVON, test_reg_type(), "ZELO", false, false, false, nullptr,
       WHERE::TOP, true, false},
      {"LAB register is checked", DEV_FAMILY_DRAVON, test_reg_type(), "LAB", false, false, false, nullptr,
       WHERE::TOP, false, true},
      {"LUT register is checked", DEV_FAMILY_DRAVON, test_reg_type(), "LUT_FF", false, false, false, nullptr,
       WHERE::TOP, false, true},
      {"IO register checked with the skip off", DEV_FAMILY_DRAVON, test_reg_type(), "IO_IN_FF", false, false,
       false, "off", WHERE::TOP, false, true},
      {"Pelgar skips the Dravon IO PLL", DEV_FAMILY_PELGAR, CDB_ATOM_DRAVON_IOPLL_ENUM, nullptr, false, false,
       false, nullptr, WHERE::TOP, true, false},
      {"Dravon checks its IO PLL", DEV_FAMILY_DRAVON, CDB_ATOM_DRAVON_IOPLL_ENUM, nullptr, false, false,
       false, nullptr, WHERE::TOP, false, true},
      {"pseudo-differential output 61 is skipped", DEV_FAMILY_DRAVON, CDB_ATOM_PSEUDO_DIFF_OUT_61_ENUM,
       nullptr, false, false, false, nullptr, WHERE::TOP, true, false},
      {"pseudo-differential output 70 is skipped", DEV_FAMILY_DRAVON, CDB_ATOM_PSEUDO_DIFF_OUT_70_ENUM,
       nullptr, false, false, false, nullptr, WHERE::TOP, true, false},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    platform::cfg_clear_overrides();
    if (row.io_ff_switch != nullptr) platform::cfg_set_override("cut_khd_skip_io_ff_check", row.io_ff_switch);
    platform::CAL_SCOPED_RULES rules(
        {forbid(row.type, KVTGEN_FLOW_TYPE_FITTER), forbid(row.type, KVTGEN_FLOW_TYPE_ASSEMBLER)});
    NETLIST_BUILDER top("top");
    top.lut("ok", 1);
    std::set<const CDB_ATOM_NETLIST*> skip;
    CDB_ATOM_NODE* atom = nullptr;
    if (row.where == WHERE::TOP) {
      atom = top.atom(row.type, "a", {}, {});
    } else {
      CDB_ATOM_BLACKBOX* box = top.box("bb", {}, {});
      NETLIST_BUILDER child = top.child(box, "sub");
      atom = child.atom(row.type, "a", {}, {});
      if (row.where == WHERE::SKIPPED_CHILD) skip.insert(&child.netlist());
    }
    if (row.mode != nullptr) atom->cast_to_dynamic()->set_mode(row.mode);
    if (row.wysiwyg) atom->set_flag_byte(1);
    if (row.post_fit_bit) atom->set_bit(CDB_ATOM_BITS_POST_FIT);
    const RUN r = run(row.family, top.netlist(), row.post_fit_only, false, skip);
    EXPECT_EQ(r.result, row.result);
    EXPECT_EQ(r.out_flag, row.out_flag);
    EXPECT_EQ(debug_has("failed CUT checks!"), !row.result);
    m_capture.clear();
  }
}

// The post-fit flow is the assembler's unless the post-fit check switch asks for the timing flow.
TEST_F(LegalityCheckNetlistTest, PostFitFlowFollowsTheSwitch) {
  for (const bool timing : {false, true}) {
    SCOPED_TRACE(timing);
    platform::cfg_clear_overrides();
    if (timing) platform::cfg_set_override("kvtgen_perform_postfit_kvt_checks", "on");
    platform::CAL_SCOPED_RULES rules({forbid(test_reg_type(), KVTGEN_FLOW_TYPE_TIMING)});
    NETLIST_BUILDER top("top");
    top.atom(test_reg_type(), "a", {}, {})->set_bit(CDB_ATOM_BITS_POST_FIT);
    EXPECT_EQ(run(DEV_FAMILY_DRAVON, top.netlist()).result, !timing);
  }
}

// A failing atom on a device with migration parts also posts the migration hint, once per failing
// atom; without migration parts, without a current device or without a failure it does not.
TEST_F(LegalityCheckNetlistTest, MigrationHintFollowsTheDeviceAndTheFailures) {
  const struct {
    const char* name;
    int part;  // 0: no current device
    unsigned failing_atoms;
    size_t hints;
  } table[] = {
      {"device with migration parts, one failure", 1502, 1, 1},
      {"device with migration parts, two failures", 1502, 2, 2},
      {"device with migration parts, no failure", 1502, 0, 0},
      {"device without migration parts", 1501, 1, 0},
      {"no current device", 0, 1, 0},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<platform::SCOPED_CURRENT_DEVICE> device;
    if (row.part != 0) device = std::make_unique<platform::SCOPED_CURRENT_DEVICE>(row.part);
    ASSERT_EQ(DMGR_UTILITY::get_current_device() != nullptr, row.part != 0);
    platform::CAL_SCOPED_RULES rules({forbid(test_reg_type(), KVTGEN_FLOW_TYPE_FITTER)});
    NETLIST_BUILDER top("top");
    top.lut("ok", 1);
    for (unsigned i = 0; i < row.failing_atoms; ++i)
      top.atom(test_reg_type(), "a" + std::to_string(i), {}, {});
    const RUN r = run(DEV_FAMILY_DRAVON, top.netlist());
    EXPECT_EQ(r.result, row.failing_atoms == 0);
    EXPECT_EQ(count_of(21155), row.hints);
    m_capture.clear();
  }
}

// Two Pelgar logic cells whose carry outputs feed each other's carry input.
struct RING {
  CDB_ATOM_NODE* a;
  CDB_ATOM_NODE* b;
};
RING carry_ring(NETLIST_BUILDER& top) {
  auto cell = [&](const char* name) {
    return top.atom(CDB_ATOM_PELGAR_LCELL_COMB_ENUM, name, {{DB_CARRY_IN, 0}, {DB_DATA_A, 0}},
                    {{DB_CARRY_OUT, 0}, {DB_COMB_OUT, 0}});
  };
  CDB_ATOM_NODE* a = cell("ca");
  CDB_ATOM_NODE* b = cell("cb");
  top.wire(a, DB_CARRY_OUT, b, DB_CARRY_IN);
  top.wire(b, DB_CARRY_OUT, a, DB_CARRY_IN);
  return {a, b};
}

TEST_F(LegalityCheckNetlistTest, LoopingCarryChainIsReportedOncePerAtom) {
  // The chain's connection check needs a device.
  platform::SCOPED_CURRENT_DEVICE device{DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_PELGAR)};
  ASSERT_NE(device.get(), nullptr) << platform::dmgr_last_error();
  NETLIST_BUILDER top("top");
  carry_ring(top);
  const RUN r = run(DEV_FAMILY_DRAVON, top.netlist(), false, true);
  EXPECT_FALSE(r.result);
  // One finding per chain atom, although the walk meets the chain twice.
  EXPECT_EQ(count_of(CUT_MSG_ID_ECUT_CARRY_CHAIN_LOOP_DETECTED), 2u);

  m_capture.clear();
  platform::cfg_set_override("cut_carry_chain_check", "off");
  EXPECT_EQ(count_of(CUT_MSG_ID_ECUT_CARRY_CHAIN_LOOP_DETECTED), 0u);
  run(DEV_FAMILY_DRAVON, top.netlist(), false, true);
  EXPECT_EQ(count_of(CUT_MSG_ID_ECUT_CARRY_CHAIN_LOOP_DETECTED), 0u);
}

// A chain of the Pelgar netlist library also gets the arithmetic input count (a cell with five
// distinct data inputs fails it), unless its switch is off; other families' chains get only the
// connection check, which the chain passes unless its first carry output has a second fan-out (met
// by the chain of each of the two cells).
TEST_F(LegalityCheckNetlistTest, PelgarChainsGetTheArithmeticCheck) {
  platform::SCOPED_CURRENT_DEVICE device{DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_PELGAR)};
  ASSERT_NE(device.get(), nullptr) << platform::dmgr_last_error();
  const struct {
    const char* name;
    DEV_FAMILY_ENUM library_family;
    const char* pelgar_switch;  // value of cut_pelgar_lcell_carry_check, or null for its default
    bool second_carry_fanout;
    size_t findings;
    size_t connection_findings;
  } table[] = {
      {"Pelgar library", DEV_FAMILY_PELGAR, nullptr, false, 1, 0},
      {"Pelgar library, arithmetic check off", DEV_FAMILY_PELGAR, "off", false, 0, 0},
      {"Dravon library", DEV_FAMILY_DRAVON, nullptr, false, 0, 0},
      {"Dravon library, carry output with two fan-outs", DEV_FAMILY_DRAVON, nullptr, true, 0, 2},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    platform::cfg_clear_overrides();
    if (row.pelgar_switch != nullptr) platform::cfg_set_override("cut_pelgar_lcell_carry_check", row.pelgar_switch);
    platform::CGA_SCOPED_FAMILY library(row.library_family);
    NETLIST_BUILDER top("top");
    auto cell = [&](const char* name) {
      return top.atom(CDB_ATOM_PELGAR_LCELL_COMB_ENUM, name,
                      {{DB_CARRY_IN, 0}, {DB_DATA_A, 0}, {DB_DATA_B, 0}, {DB_DATA_C, 0}, {DB_DATA_D, 0}, {DB_DATA_E, 0}},
                      {{DB_CARRY_OUT, 0}, {DB_COMB_OUT, 0}});
    };
    CDB_ATOM_NODE* a = cell("ca");
    CDB_ATOM_NODE* b = cell("cb");
    top.wire(a, DB_CARRY_OUT, b, DB_CARRY_IN);
    if (row.second_carry_fanout) top.wire(a, DB_CARRY_OUT, top.lut("x", 1), DB_DATA_A);
    const DB_INPUT_PORT_TYPE data[] = {DB_DATA_A, DB_DATA_B, DB_DATA_C, DB_DATA_D, DB_DATA_E};
    for (size_t i = 0; i < std::size(data); ++i) {
      top.wire(top.lut("s" + std::to_string(i), 1), DB_COMB_OUT, a, data[i]);
    }
    m_capture.clear();
    run(DEV_FAMILY_PELGAR, top.netlist(), false, true);
    EXPECT_EQ(count_of(CUT_MSG_ID_ECUT_ARITHMETIC_ATOM_EXCEEDS_UNIQUE_INPUT_SINGLE), row.findings);
    EXPECT_EQ(count_of(CUT_MSG_ID_ECUT_LEGALITY_RULE_CUT_OPORT_LEGALITY_RULE_VIOLATED_E), row.connection_findings);
  }
}

TEST_F(LegalityCheckNetlistTest, CarryChainsInSkippedNetlistsAreNotChecked) {
  NETLIST_BUILDER top("top");
  CDB_ATOM_BLACKBOX* box = top.box("bb", {}, {});
  NETLIST_BUILDER child = top.child(box, "sub");
  carry_ring(child);
  const RUN r = run(DEV_FAMILY_DRAVON, top.netlist(), false, true, {&child.netlist()});
  EXPECT_TRUE(r.result);
  EXPECT_EQ(count_of(CUT_MSG_ID_ECUT_CARRY_CHAIN_LOOP_DETECTED), 0u);
}

class DuplicateRamNamesTest : public LegalityCheckNetlistTest {
 protected:
  DuplicateRamNamesTest() {
    m_names = std::make_unique<HDB_NAME_MGR>();
    m_ns = m_names->create_namespace("top");
    m_top.netlist().set_namespace(m_ns);
  }
  ~DuplicateRamNamesTest() override { m_top.netlist().set_namespace(nullptr); }

  // A RAM whose first port-A data bit holds bit `bit` of logical RAM `logical`.
  CDB_ATOM_NODE* ram(const std::string& name, const std::string& logical, unsigned bit = 0) {
    CDB_ATOM_NODE* atom =
        m_top.atom(test_ram_type(), name, {}, {{DB_PORT_A_DATA_OUT, 0}, {DB_PORT_A_DATA_OUT, 1}});
    HDB_INSTANCE_NAME::create_name(m_ns->get_rooted_at(), name);
    HDB_INSTANCE_NAME* logical_name = m_ns->get_rooted_at()->get_child(logical);
    if (logical_name == nullptr)
      logical_name = HDB_INSTANCE_NAME::create_name(m_ns->get_rooted_at(), logical);
    CUT_RAM_UTIL::set_slice_info(atom, atom->get_output_term_by_type(DB_PORT_A_DATA_OUT, 0),
                                 {logical_name->get_id(), bit, 0, 15});
    return atom;
  }
  std::vector<std::string> ram_lines() const {
    std::vector<std::string> out;
    for (const std::string& line : lines()) {
      if (line.find("RAM") != std::string::npos) out.push_back(line);
    }
    return out;
  }

  NETLIST_BUILDER m_top{"top"};
  std::unique_ptr<HDB_NAME_MGR> m_names;
  HDB_NAMESPACE* m_ns = nullptr;
};

TEST_F(DuplicateRamNamesTest, GroupTable) {
  const struct {
    const char* name;
    std::vector<std::pair<const char*, unsigned>> rams;  // logical name and bit, per RAM in list order
    bool downgrade;
    bool result;
    std::vector<std::string> lines;
    bool named_outputs = false;  // the RAMs' first outputs carry instance names of their own
  } table[] = {
      {"distinct names", {{"m1", 0}, {"m2", 0}}, false, true, {}},
      {"same name, other bit", {{"m1", 0}, {"m1", 1}}, false, true, {}},
      {"two share a name",
       {{"m1", 0}, {"m1", 0}},
       false,
       false,
       {"Error (21054): Two or more logical RAMs use the same name",
        "    Error (21055): Following RAMs have the same logical RAM name \"m1\":",
        "        Error (21056): RAM name \"r1\"", "        Error (21056): RAM name \"r0\""}},
      {"three share a name: one group with all three",
       {{"m1", 0}, {"m1", 0}, {"m1", 0}},
       false,
       false,
       {"Error (21054): Two or more logical RAMs use the same name",
        "    Error (21055): Following RAMs have the same logical RAM name \"m1\":",
        "        Error (21056): RAM name \"r1\"", "        Error (21056): RAM name \"r0\"",
        "        Error (21056): RAM name \"r2\""}},
      {"two names, two groups under one header",
       {{"m1", 0}, {"m2", 0}, {"m2", 0}, {"m1", 0}},
       false,
       false,
       {"Error (21054): Two or more logical RAMs use the same name",
        "    Error (21055): Following RAMs have the same logical RAM name \"m2\":",
        "        Error (21056): RAM name \"r2\"", "        Error (21056): RAM name \"r1\"",
        "    Error (21055): Following RAMs have the same logical RAM name \"m1\":",
        "        Error (21056): RAM name \"r3\"", "        Error (21056): RAM name \"r0\""}},
      {"named by the representative output",
       {{"m1", 0}, {"m1", 0}},
       false,
       false,
       {"Error (21054): Two or more logical RAMs use the same name",
        "    Error (21055): Following RAMs have the same logical RAM name \"m1\":",
        "        Error (21056): RAM name \"r1~q\"", "        Error (21056): RAM name \"r0~q\""},
       true},
      {"downgraded to warnings",
       {{"m1", 0}, {"m1", 0}},
       true,
       true,
       {"Warning (21054): Two or more logical RAMs use the same name",
        "    Warning (21055): Following RAMs have the same logical RAM name \"m1\":",
        "        Warning (21056): RAM name \"r1\"", "        Warning (21056): RAM name \"r0\""}},
  };
  int table_row = 0;
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    platform::cfg_clear_overrides();
    if (row.downgrade) platform::cfg_set_override("cut_disable_duplicate_logical_ram_name_errors", "on");
    std::vector<CDB_ATOM_NODE*> made;
    for (size_t i = 0; i < row.rams.size(); ++i) {
      made.push_back(ram("r" + std::to_string(i),
                         std::string(row.rams[i].first) + "_" + std::to_string(table_row),
                         row.rams[i].second));
      if (row.named_outputs) {
        made.back()->get_preferred_oterm()->set_instance_name(
            HDB_INSTANCE_NAME::create_name(m_ns->get_rooted_at(), "r" + std::to_string(i) + "~q"));
      }
    }
    // Logical names carry the row number so that rows never share one; the texts drop it.
    m_capture.clear();
    const RUN r = run(DEV_FAMILY_DRAVON, m_top.netlist(), false, true);
    std::vector<std::string> got = ram_lines();
    const std::string suffix = "_" + std::to_string(table_row) + "\"";
    for (std::string& line : got) {
      const size_t at = line.find(suffix);
      if (at != std::string::npos) line.erase(at, suffix.size() - 1);
    }
    EXPECT_EQ(r.result, row.result);
    EXPECT_EQ(got, row.lines);
    for (CDB_ATOM_NODE* atom : made) m_top.netlist().destroy_node(atom);
    ++table_row;
  }
}

TEST_F(DuplicateRamNamesTest, NotCheckedPostFitOnlyOrWithoutTheFamilyTrait) {
  ram("r0", "m")->set_bit(CDB_ATOM_BITS_POST_FIT);
  ram("r1", "m")->set_bit(CDB_ATOM_BITS_POST_FIT);
  EXPECT_TRUE(run(DEV_FAMILY_DRAVON, m_top.netlist(), true, true).result);
  EXPECT_EQ(count_of(CUT_MSG_ID_ECUT_CUT_DUPLICATE_LOGICAL_RAM_NAMES_HDR), 0u);
  EXPECT_TRUE(run(DEV_FAMILY_ARDEN, m_top.netlist(), false, true).result);
  EXPECT_EQ(count_of(CUT_MSG_ID_ECUT_CUT_DUPLICATE_LOGICAL_RAM_NAMES_HDR), 0u);
  EXPECT_FALSE(run(DEV_FAMILY_DRAVON, m_top.netlist(), false, true).result);
  EXPECT_EQ(count_of(CUT_MSG_ID_ECUT_CUT_DUPLICATE_LOGICAL_RAM_NAMES_HDR), 1u);
}

// A block read from a netlist that keeps no slice information has no logical name to repeat: it is
// passed over, and the blocks that do keep one are still compared.
TEST_F(DuplicateRamNamesTest, BlockWithoutSliceInformationIsNotCompared) {
  m_top.atom(test_ram_type(), "bare", {}, {{DB_PORT_A_DATA_OUT, 0}, {DB_PORT_A_DATA_OUT, 1}});
  EXPECT_TRUE(run(DEV_FAMILY_DRAVON, m_top.netlist(), false, true).result);
  ram("r0", "m");
  ram("r1", "m");
  EXPECT_FALSE(run(DEV_FAMILY_DRAVON, m_top.netlist(), false, true).result);
  EXPECT_EQ(count_of(CUT_MSG_ID_ECUT_CUT_DUPLICATE_LOGICAL_RAM_NAMES), 2u);
}

// A chain of logic modules gets the logic-module chain check: a carry output with two fan-outs is
// named, unless chains are not checked.
TEST_F(LegalityCheckNetlistTest, LogicModuleChainsGetTheirOwnCheck) {
  platform::SCOPED_CURRENT_DEVICE device{DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_PELGAR)};
  ASSERT_NE(device.get(), nullptr) << platform::dmgr_last_error();
  const struct {
    bool second_fanout;
    const char* chain_switch;
    size_t findings;
  } table[] = {{false, "on", 0}, {true, "on", 2}, {true, "off", 0}};
  for (const auto& row : table) {
    SCOPED_TRACE(std::string(row.second_fanout ? "two fan-outs" : "plain chain") + ", switch " + row.chain_switch);
    platform::cfg_set_override("cut_carry_chain_check", row.chain_switch);
    NETLIST_BUILDER top("top");
    auto module = [&](const char* name) {
      return top.atom(CDB_ATOM_PELGAR_LOGIC_MODULE_ENUM, name, {{DB_CARRY_IN, 0}}, {{DB_CARRY_OUT, 0}});
    };
    CDB_ATOM_NODE* a = module("ma");
    top.wire(a, DB_CARRY_OUT, module("mb"), DB_CARRY_IN);
    if (row.second_fanout) top.wire(a, DB_CARRY_OUT, top.lut("x", 1), DB_DATA_A);
    m_capture.clear();
    run(DEV_FAMILY_PELGAR, top.netlist(), false, true);
    EXPECT_EQ(count_of(CUT_MSG_ID_ECUT_LEGALITY_RULE_CUT_OPORT_LEGALITY_RULE_VIOLATED_E), row.findings);
  }
  platform::cfg_clear_override("cut_carry_chain_check");
}

}  // namespace
