// The class generator and the unified facade: which classes serve a family, the effective family of
// devices that use the previous family's DSP blocks, the order of the checks, the don't-post switch
// through every utility, the common checks, the observable outputs and the dump files.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "cut_mac_chainout_util.h"
#include "cut_mac_common_util.h"
#include "cut_mac_preadder_util.h"
#include "cut_mac_util_class_gen.h"
#include "cut_msg_factories.h"
#include "dsp_fixture.h"
#include "platform/base/gen_helpers.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "tests/support/temp_dir.h"
#include "tests/support/largest_allocation.h"

namespace dsp_test {
namespace {

// Builds DSP block atoms in memory, runs the class generator, the unified facade and its basic,
// pre-adder, chain-out and common utilities on them, and compares results with the message ids and
// debug lines they leave. The tests start from block(), an atom that passes the checks, and then
// plant or mend single faults on it. Messages pile up in state shared through the fixture, so a
// test calls clear_messages() just before the call it measures. Device, family and project
// directory are set by scoped objects that must stay alive while the utilities run.
class CutMacUnifiedUtil : public DSP_TEST {
 protected:
  // A Pelgar-style block: every input register unused, simple mode, operand sources "input".
  CDB_ATOM_NODE* block(const std::string& name, int mode = CDB_MAC_MODE_M18X18_FULL) {
    // The port list gives the block its terms, which start without a source. A check can thus tell
    // a term that exists but is open from a bit the atom has no term for, such as RESULTA bit 4
    // and above.
    CDB_ATOM_NODE* atom = mac(CDB_ATOM_MAC_52_ENUM, name,
                              {{DB_AX, 18}, {DB_AY, 18}, {DB_AZ, 18}, {DB_BX, 18}, {DB_BY, 18}, {DB_CLOCK, 3},
                               {DB_ENA, 3}, {DB_CLEAR, 2}, {DB_CHAININ, 64}, {DB_COEFSELA, 3}},
                              {{DB_RESULTA, 4}});
    set_enum(atom, CGA_ENUM_OPERATION_MODE, mode);
    for (CGA_ENUM_DATA_ENUM source : {CGA_ENUM_OPERAND_SOURCE_MAX, CGA_ENUM_OPERAND_SOURCE_MAY,
                                      CGA_ENUM_OPERAND_SOURCE_MBX, CGA_ENUM_OPERAND_SOURCE_MBY}) {
      set_enum(atom, source, CDB_MAC_OP_SRC_INPUT);
    }
    set_bool(atom, CGA_BOOL_AY_USE_SCAN_IN, false);
    set_bool(atom, CGA_BOOL_BY_USE_SCAN_IN, false);
    set_bool(atom, CGA_BOOL_USE_CHAINADDER, false);
    for (CGA_BOOL_DATA_ENUM s : {CGA_BOOL_SIGNED_MAX, CGA_BOOL_SIGNED_MAY, CGA_BOOL_SIGNED_MBX, CGA_BOOL_SIGNED_MBY}) {
      set_bool(atom, s, false);
    }
    set_uint(atom, CGA_UINT_AX_WIDTH, 18);
    set_uint(atom, CGA_UINT_AY_SCAN_IN_WIDTH, 18);
    // Must match the four RESULTA terms made above. A larger width is a finding of the common
    // check, so the block would no longer start out legal.
    set_uint(atom, CGA_UINT_RESULT_A_WIDTH, 4);
    // The range is half open: 0, 18 drives bits 0 to 17. Both operands need all their bits driven,
    // because an open bit below the declared width is reported as floating.
    drive(atom, DB_AX, 0, 18);
    drive(atom, DB_AY, 0, 18);
    return atom;
  }
};

TEST_F(CutMacUnifiedUtil, GeneratorClassesPerFamily) {
  struct CASE {
    int family;
    bool dw, pg, hv;
  };
  const CASE cases[] = {{15, true, false, false}, {54, true, false, false}, {52, false, true, false},
                        {28, false, false, true}, {29, false, false, true}, {42, false, false, true},
                        {44, false, false, true}, {67, false, false, true}};
  // The getters return raw pointers that the caller owns, hence the unique_ptr around each. A new
  // family needs a row with exactly one flag set, since each cast below is compared with its flag
  // in both directions.
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.family);
    const CUT_MAC_UTIL_CLASS_GEN gen(static_cast<DEV_FAMILY_ENUM>(c.family), false, nullptr);
    std::unique_ptr<CUT_MAC_BASIC_UTIL> basic(gen.get_basic_util_obj());
    std::unique_ptr<CUT_MAC_PREADDER_UTIL> pre(gen.get_preadder_util_obj());
    std::unique_ptr<CUT_MAC_CHAINOUT_UTIL> chain(gen.get_chainout_util_obj());
    std::unique_ptr<CUT_MAC_COMMON_UTIL> common(gen.get_common_util_obj());
    EXPECT_EQ(dynamic_cast<CUT_MAC_DW_BASIC_UTIL*>(basic.get()) != nullptr, c.dw);
    EXPECT_EQ(dynamic_cast<CUT_MAC_PG_BASIC_UTIL*>(basic.get()) != nullptr, c.pg);
    EXPECT_EQ(dynamic_cast<CUT_MAC_HV_BASIC_UTIL*>(basic.get()) != nullptr, c.hv);
    EXPECT_EQ(dynamic_cast<CUT_MAC_PG_PREADDER_UTIL*>(pre.get()) != nullptr, c.pg);
    EXPECT_EQ(dynamic_cast<CUT_MAC_HV_PREADDER_UTIL*>(pre.get()) != nullptr, c.hv);
    // Family 52 has no chain-out class named here. Its row only requires that the object is
    // neither of these two, just as the rows with dw set only rule out the two pre-adder classes.
    EXPECT_EQ(dynamic_cast<CUT_MAC_OD_CHAINOUT_UTIL*>(chain.get()) != nullptr, c.dw);
    EXPECT_EQ(dynamic_cast<CUT_MAC_HV_CHAINOUT_UTIL*>(chain.get()) != nullptr, c.hv);
    EXPECT_EQ(dynamic_cast<CUT_MAC_OD_COMMON_UTIL*>(common.get()) != nullptr, c.dw);
    EXPECT_EQ(dynamic_cast<CUT_MAC_PG_COMMON_UTIL*>(common.get()) != nullptr, c.pg);
    EXPECT_EQ(dynamic_cast<CUT_MAC_HV_COMMON_UTIL*>(common.get()) != nullptr, c.hv);
    // All share the generator's writer; each object is a fresh one.
    EXPECT_EQ(basic->get_atom_param_mod(), pre->get_atom_param_mod());
    // The first object is still alive here, so its address cannot be reused and different pointers
    // do prove a second object.
    std::unique_ptr<CUT_MAC_BASIC_UTIL> again(gen.get_basic_util_obj());
    EXPECT_NE(again.get(), basic.get());
  }
  // The getters differ in how they refuse a family: three return null and leave a debug line,
  // while the common one raises an internal error. A caller of the first three therefore has to
  // test the pointer.
  const CUT_MAC_UTIL_CLASS_GEN unsupported(static_cast<DEV_FAMILY_ENUM>(3), false, nullptr);
  clear_messages();
  EXPECT_EQ(unsupported.get_basic_util_obj(), nullptr);
  EXPECT_EQ(unsupported.get_preadder_util_obj(), nullptr);
  EXPECT_EQ(unsupported.get_chainout_util_obj(), nullptr);
  EXPECT_EQ(debug_texts(), (std::vector<std::string>{"Family Not supported", "Family Not supported", "Family Not supported"}));
  EXPECT_EQ(internal_error_text([&] { unsupported.get_common_util_obj(); }), "Family Not supported");
  EXPECT_EQ(internal_error_text([] { CUT_MAC_UNIFIED_UTIL facade(static_cast<DEV_FAMILY_ENUM>(3)); }),
            "Family Not supported");
  // Family 19 is refused too, but with another text than family 3: the facade stops on its own
  // condition that a basic utility exists. The two cases keep both ways of failing covered.
  EXPECT_EQ(internal_error_text([] { CUT_MAC_UNIFIED_UTIL facade(static_cast<DEV_FAMILY_ENUM>(19)); }),
            "m_basic_util != nullptr");
}

TEST_F(CutMacUnifiedUtil, EffectiveFamilyFollowsTheDeviceTrait) {
  constexpr auto k_previous = static_cast<DEV_DEVICE_ENUM>(1102);  // a Halvrin device with the trait
  EXPECT_EQ(CUT_MAC_UNIFIED_UTIL::get_effective_family(DEV_FAMILY_HALVRIN, k_previous), DEV_FAMILY_PELGAR);
  // The device decides, not the family passed in: with the trait present, Dravon gives Pelgar just
  // as Halvrin does.
  EXPECT_EQ(CUT_MAC_UNIFIED_UTIL::get_effective_family(DEV_FAMILY_DRAVON, k_previous), DEV_FAMILY_PELGAR);
  // No compiler facade: the family as given.
  EXPECT_EQ(CUT_MAC_UNIFIED_UTIL::get_effective_family(DEV_FAMILY_HALVRIN, DEV_DEVICE_INVALID), DEV_FAMILY_HALVRIN);

  const DEV_PART_MANAGER parts;
  int with_trait = DEV_PART_INVALID;
  int without = DEV_PART_INVALID;
  // The conditional picks which variable is assigned, so each ends up with the last part on its
  // side of the split. Both must be found, or the checks below would run with an invalid part
  // number.
  for (int part : parts.get_parts_of_family(DEV_FAMILY_HALVRIN)) {
    (parts.get_device_of(part) == k_previous ? with_trait : without) = part;
  }
  ASSERT_NE(with_trait, DEV_PART_INVALID);
  ASSERT_NE(without, DEV_PART_INVALID);
  {
    // The inner scope matters: the device has to stop being current before the check after it,
    // which expects a default facade with no utilities.
    platform::SCOPED_CURRENT_DEVICE device(without);
    CUT_MAC_UNIFIED_UTIL facade;
    EXPECT_NE(dynamic_cast<CUT_MAC_HV_BASIC_UTIL*>(facade.get_basic_util()), nullptr);
  }
  // No device current: no family, no utilities (the facade answers as for an absent block).
  EXPECT_EQ(CUT_MAC_UNIFIED_UTIL().get_basic_util(), nullptr);
  // The device trait counts where the compiler's part names the device.
  EXPECT_EQ(CUT_MAC_UNIFIED_UTIL::get_effective_family(DEV_FAMILY_HALVRIN, parts.get_device_of(with_trait)),
            DEV_FAMILY_PELGAR);
}

TEST_F(CutMacUnifiedUtil, ChecksRunInOrderAndStopAtTheFirstFailure) {
  platform::CGA_SCOPED_FAMILY family(52);
  CUT_MAC_UNIFIED_UTIL facade(DEV_FAMILY_PELGAR);
  CDB_ATOM_NODE* clean = block("clean");
  clear_messages();
  EXPECT_TRUE(facade.is_legal(clean));
  EXPECT_TRUE(posted_ids().empty());

  // The basic check fails: no pre-adder, chain-out or common message follows.
  CDB_ATOM_NODE* atom = block("bad");
  // Four faults are planted together, one for each utility. If a later check ran in spite of the
  // basic failure, its id would appear beside the single one expected.
  set_enum(atom, CGA_ENUM_AX_CLOCK, 1);                   // clear 0 open
  set_enum(atom, CGA_ENUM_COEF_SEL_A_CLOCK, 1);           // pre-adder finding
  set_bool(atom, CGA_BOOL_USE_CHAINADDER, true);          // chain-out finding (full mode)
  set_uint(atom, CGA_UINT_AX_WIDTH, 20);                  // common finding (wider than natural)
  clear_messages();
  EXPECT_FALSE(facade.is_legal(atom));
  EXPECT_EQ(posted_ids(), std::vector<unsigned>{CUT_MSG_ID_ECUT_CUT_MAC_REG_PORT_OFFSET_MUST_BE_CONNECTED});

  // Wiring these control bits mends the basic finding only. Clear bit 1 is wired as well, and that
  // is what brings the clear port finding in the last step.
  drive(atom, DB_CLEAR, 0, 2);
  drive(atom, DB_CLOCK, 0, 1);
  drive(atom, DB_ENA, 0, 1);
  // The common check is the Pelgar rule list: AX wider than its connected bits (rules 15 and 23), CLR
  // used without a clear type (101) and its bit 1 without a pipeline or output register (104b).
  const std::vector<std::vector<unsigned>> steps = {
      {CUT_MSG_ID_ECUT_CUT_MAC_REDUNDANT_CLK},
      {CUT_MSG_ID_ECUT_CUT_MAC_ILLEGAL_CHAINOUT},
      {CUT_MSG_ID_ECUT_MAC_PORT_WIDTH_MISMATCH_PARAM, CUT_MSG_ID_ECUT_MAC_BAD_PARAM_W_COND,
       CUT_MSG_ID_ECUT_MAC_BAD_PARAM_W_COND, CUT_MSG_ID_ECUT_MAC_BAD_CLR_PORT_CONNECTION}};
  // Each pass expects the findings of one utility and then removes their cause, so that the next
  // pass gets one utility further. The last pass mends nothing; the lines after the loop do that.
  // Ids are compared as a list, so their order and the repeated one count.
  for (const auto& ids : steps) {
    clear_messages();
    EXPECT_FALSE(facade.is_legal(atom));
    EXPECT_EQ(posted_ids(), ids);
    if (ids[0] == CUT_MSG_ID_ECUT_CUT_MAC_REDUNDANT_CLK) set_enum(atom, CGA_ENUM_COEF_SEL_A_CLOCK, 0);
    if (ids[0] == CUT_MSG_ID_ECUT_CUT_MAC_ILLEGAL_CHAINOUT) set_bool(atom, CGA_BOOL_USE_CHAINADDER, false);
  }
  // With the atom mended the whole check passes.
  set_uint(atom, CGA_UINT_AX_WIDTH, 18);
  set_enum(atom, CGA_ENUM_CLEAR_TYPE, CDB_MAC_CLEAR_TYPE_ACLR);
  // Only bit 1 goes. Bit 0 stays wired, because the AX register set above still needs its clear.
  atom->get_input_term_by_type(DB_CLEAR, 1)->disconnect_from_source();
  clear_messages();
  EXPECT_TRUE(facade.is_legal(atom));
  EXPECT_TRUE(posted_ids().empty());
}

TEST_F(CutMacUnifiedUtil, DravonCommonCheckWidthsAndFloatingBits) {
  platform::CGA_SCOPED_FAMILY family(15);
  CUT_MAC_UNIFIED_UTIL facade(DEV_FAMILY_DRAVON);
  // Calling the common utility directly leaves out the three checks that the facade runs before
  // it, so the messages below can only be its own.
  CUT_MAC_COMMON_UTIL& common = *facade.get_common_util();
  CDB_ATOM_NODE* atom = block("widths");
  clear_messages();
  EXPECT_TRUE(common.is_legal(atom, nullptr));

  set_uint(atom, CGA_UINT_AX_WIDTH, 27);  // natural 18
  clear_messages();
  EXPECT_FALSE(common.is_legal(atom, nullptr));
  EXPECT_EQ(posted_texts(), std::vector<std::string>{"DSP block WYSIWYG primitive \"widths\" input port AX has 27 width, "
                                                     "which is larger than specified 18 natural width."});
  set_uint(atom, CGA_UINT_AX_WIDTH, 18);
  // Two holes in a port that is otherwise driven give two messages, which shows that the check
  // goes on after the first floating bit.
  atom->get_input_term_by_type(DB_AY, 3)->disconnect_from_source();
  atom->get_input_term_by_type(DB_AY, 7)->disconnect_from_source();
  clear_messages();
  EXPECT_FALSE(common.is_legal(atom, nullptr));
  EXPECT_EQ(posted_ids(), (std::vector<unsigned>{CUT_MSG_ID_ECUT_CUT_MAC_DATA_IN_FLOATING_BIT,
                                                 CUT_MSG_ID_ECUT_CUT_MAC_DATA_IN_FLOATING_BIT}));
  drive(atom, DB_AY, 3, 4);
  drive(atom, DB_AY, 7, 8);
  // An output width the atom has no terms for: a finding, not a stop.
  set_uint(atom, CGA_UINT_RESULT_A_WIDTH, 6);
  clear_messages();
  // A width of 6 against four terms leaves bits 4 and 5 without a term, yet one message is
  // expected for the port, not one for each bit.
  EXPECT_FALSE(common.is_legal(atom, nullptr));
  EXPECT_EQ(posted_ids(), std::vector<unsigned>{CUT_MSG_ID_ECUT_MAC_PORT_WIDTH_MISMATCH_PARAM});
}

// A width parameter set beyond the bits a port can have (a term's index is 16 bits) names bits the
// atom cannot have: a finding, with no more memory than the port's bits take, whatever the number
// (2^32 - 63 and above once wrapped the count of words to nothing).
TEST_F(CutMacUnifiedUtil, OutputWidthsBeyondAPortsBitsAreFindings) {
  platform::CGA_SCOPED_FAMILY family(15);
  CUT_MAC_UNIFIED_UTIL facade(DEV_FAMILY_DRAVON);
  CUT_MAC_COMMON_UTIL& common = *facade.get_common_util();
  CDB_ATOM_NODE* atom = block("wide");
  // The values sit on both sides of two limits. A 16 bit index can name 65536 bits, so 65537 is
  // one too many. Rounding up to 64 bit words in 32 bit arithmetic, (width + 63) / 64, gives
  // 67108863 words for 4294967232 but 0 for 4294967233, because that sum wraps.
  for (const unsigned width : {257u, 65536u, 65537u, 4294967232u, 4294967233u, 4294967295u}) {
    SCOPED_TRACE(width);
    set_uint(atom, CGA_UINT_RESULT_A_WIDTH, width);
    clear_messages();
    const platform::test::LARGEST_ALLOCATION largest;
    EXPECT_FALSE(common.is_legal(atom, nullptr));
    // One bit for each of 65536 possible terms takes 8192 bytes, well under this limit of 65536
    // bytes. Sizing by the parameter would take about 512 MiB at 4294967232 and fail here.
    EXPECT_LE(largest.bytes(), size_t{64} << 10);
    EXPECT_EQ(posted_ids(), std::vector<unsigned>{CUT_MSG_ID_ECUT_MAC_PORT_WIDTH_MISMATCH_PARAM});
  }
}

// The Halvrin common utility runs the Halvrin rule list: a mode the base family's block lacks is
// reported, the master switch turns the list off, and a gate node is not handled.
TEST_F(CutMacUnifiedUtil, HalvrinCommonUtilityRunsItsRuleList) {
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_HALVRIN));
  platform::CGA_SCOPED_FAMILY family(29);
  CUT_MAC_UNIFIED_UTIL facade(DEV_FAMILY_HALVRIN);
  CDB_ATOM_NODE* atom = block("rules", CDB_MAC_MODE_M9X9_SUMOF6);
  clear_messages();
  EXPECT_FALSE(facade.get_common_util()->is_legal(atom, nullptr));
  const std::vector<unsigned> ids = posted_ids();
  // Looks for the one id instead of comparing the whole list, so other rules may report on this
  // atom as well.
  EXPECT_NE(std::find(ids.begin(), ids.end(), CUT_MSG_ID_ECUT_CUT_MAC_UNSUPPORTED_MODE), ids.end());
  // The atom is left as it was, so the setting alone accounts for the change from failing to
  // passing.
  platform::cfg_set_override("cut_perform_mac_legality_check", "off");
  clear_messages();
  EXPECT_TRUE(facade.get_common_util()->is_legal(atom, nullptr));
  EXPECT_TRUE(posted_ids().empty());
  // The override is still in force here. A gate node raises the internal error even with the rule
  // list turned off, so the switch does not hide an unsupported kind of node.
  CDB_SGATE_NETLIST gates;
  EXPECT_EQ(internal_error_text([&] { facade.get_common_util()->is_legal(nullptr, gates.create_wysiwyg()); }),
            "Unhandled");
}

// Every utility's errors become debug lines under the facade's switch, the common utility's
// pre-adder included.
TEST_F(CutMacUnifiedUtil, DontPostReachesEveryUtility) {
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_DRAVON));
  platform::CGA_SCOPED_FAMILY family(15);
  CUT_MAC_UNIFIED_UTIL facade(DEV_FAMILY_DRAVON);
  // The utilities already exist at this point, so the facade has to pass the switch on to objects
  // it has built. Each one reaches a basic utility by its own path, and the longest goes through
  // the common utility's pre-adder.
  facade.set_dont_post_error_messages(true);
  EXPECT_TRUE(facade.get_basic_util()->is_dont_post_error_messages());
  EXPECT_TRUE(facade.get_preadder_util()->get_basic_util()->is_dont_post_error_messages());
  EXPECT_TRUE(facade.get_chainout_util()->get_basic_util()->is_dont_post_error_messages());
  EXPECT_TRUE(facade.get_common_util()->get_basic_util()->is_dont_post_error_messages());
  EXPECT_TRUE(facade.get_common_util()->get_preadder_util()->get_basic_util()->is_dont_post_error_messages());
  struct CASE {
    const char* what;
    std::function<void(CDB_ATOM_NODE*)> setup;
  };
  const CASE cases[] = {
      {"basic", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_AX_CLOCK, 1); }},
      {"pre-adder", [&](CDB_ATOM_NODE* a) { drive(a, DB_AZ, 0, 1); }},
      {"chain-out", [&](CDB_ATOM_NODE* a) { set_bool(a, CGA_BOOL_USE_CHAINADDER, true); }},
      {"common", [&](CDB_ATOM_NODE* a) { a->get_input_term_by_type(DB_AY, 5)->disconnect_from_source(); }},
  };
  int n = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case gets a fresh atom. On a shared one the earlier faults would remain, and the
    // checks would stop there before reaching the utility under test.
    CDB_ATOM_NODE* atom = block("q" + std::to_string(n++));
    c.setup(atom);
    clear_messages();
    // The switch changes where the text goes, not the verdict: the check still fails.
    EXPECT_FALSE(facade.is_legal(atom));
    EXPECT_TRUE(posted_ids().empty());
    const std::vector<std::string> lines = debug_texts();
    // Exactly one line also shows that the facade stopped at the failing utility. It is an ASSERT
    // because the next line reads element 0.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("atom check failure: ", 0), 0u) << lines[0];
  }
}

// The connectivity queries of the rule lists look at every bit of a port.
TEST_F(CutMacUnifiedUtil, ConnectivityQueries) {
  using U = CUT_MAC_COMMON_UTIL;
  // The connected column counts bits; the others are yes or no answers. Single is true for a port
  // with nothing connected, since no second source contradicts it.
  struct CASE {
    const char* what;
    std::function<void(CDB_ATOM_NODE*)> setup;
    unsigned connected;
    bool any, bit0, constant, gnd, vcc, single;
  };
  const CASE cases[] = {
      {"nothing connected", [](CDB_ATOM_NODE*) {}, 0, false, false, false, false, false, true},
      {"one high bit", [&](CDB_ATOM_NODE* a) { drive(a, DB_AX, 2, 3); }, 1, true, false, false, false, false, true},
      {"two bits of one node",
       [&](CDB_ATOM_NODE* a) {
         CDB_ATOM_NODE* lut = b.lut("one", 1);
         b.wire(lut, DB_COMB_OUT, a, DB_AX, 0, 0);
         // The last two arguments are the source bit and then the sink bit, so output bit 0 of one
         // lut feeds AX bits 0 and 1. That is two connected bits but a single driving node.
         b.wire(lut, DB_COMB_OUT, a, DB_AX, 0, 1);
       },
       2, true, true, false, false, false, true},
      {"two nodes", [&](CDB_ATOM_NODE* a) { drive(a, DB_AX, 0, 2); }, 2, true, true, false, false, false, false},
      {"GND and a node",
       [&](CDB_ATOM_NODE* a) {
         // A port counts as tied to a constant only if all its connected bits are, so one driven
         // bit beside GND is enough for false.
         b.gnd(a, DB_AX, 0);
         drive(a, DB_AX, 1, 2);
       },
       2, true, true, false, false, false, false},
      {"all GND",
       [&](CDB_ATOM_NODE* a) {
         // Bit 1 stays open between the two grounded bits, and the port still counts as tied to
         // GND: open bits are left out of the question. The expected single is false here, but
         // true for the one VCC bit below.
         b.gnd(a, DB_AX, 0);
         b.gnd(a, DB_AX, 2);
       },
       2, true, true, true, true, false, false},
      {"VCC", [&](CDB_ATOM_NODE* a) { b.vcc(a, DB_AX, 1); }, 1, true, false, true, false, true, true},
  };
  platform::CGA_SCOPED_FAMILY family(52);
  int n = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    CDB_ATOM_NODE* atom = mac(CDB_ATOM_MAC_52_ENUM, "k" + std::to_string(n++), {{DB_AX, 3}}, {{DB_RESULTA, 2}});
    c.setup(atom);
    // The queries take the term of bit 0 and find the rest of the port from it. Index -1 asks
    // about the whole port and 0 about that bit alone, so with only bit 2 driven the answers are
    // true and false.
    const CDB_ATOM_ITERM* ax = atom->get_input_term_by_type(DB_AX, 0);
    EXPECT_EQ(U::get_num_connected_iterms(atom, DB_AX), c.connected);
    EXPECT_EQ(U::is_iport_connected(ax, -1), c.any);
    EXPECT_EQ(U::is_iport_connected(ax, 0), c.bit0);
    EXPECT_EQ(U::is_iport_tied_to_constant(ax, -1), c.constant);
    EXPECT_EQ(U::is_iport_tied_to_gnd(ax, -1), c.gnd);
    EXPECT_EQ(U::is_iport_tied_to_vcc(ax, -1), c.vcc);
    EXPECT_EQ(U::is_iport_driven_by_single_node(ax), c.single);
  }
  // A null term is answered with false or 0 instead of an error. Note the difference from an
  // existing port with nothing connected, for which the single node query says true.
  EXPECT_FALSE(U::is_iport_connected(nullptr, -1));
  EXPECT_FALSE(U::is_iport_tied_to_gnd(nullptr, -1));
  EXPECT_FALSE(U::is_iport_driven_by_single_node(nullptr));
  EXPECT_EQ(U::get_max_fanout_of_oport(nullptr), 0u);

  CDB_ATOM_NODE* atom = mac(CDB_ATOM_MAC_52_ENUM, "outs", {}, {{DB_RESULTA, 2}});
  const CDB_ATOM_OTERM* resulta = atom->get_output_term_by_type(DB_RESULTA, 0);
  EXPECT_FALSE(U::is_oport_connected(resulta, -1));
  EXPECT_TRUE(U::does_oport_feed_single_node(resulta));
  CDB_ATOM_NODE* sink = b.lut("sink", 2);
  b.wire(atom, DB_RESULTA, sink, DB_DATA_A, 1, 0);
  b.wire(atom, DB_RESULTA, b.lut("other", 1), DB_DATA_A, 1, 0);
  EXPECT_TRUE(U::is_oport_connected(resulta, -1));  // bit 1 only
  EXPECT_FALSE(U::is_oport_connected(resulta, 0));
  // Counts output bits that have a sink, not sinks: bit 1 feeds two luts and counts once. The
  // maximum fanout on the next line is where the 2 shows up.
  EXPECT_EQ(U::get_num_connected_oterms(atom, DB_RESULTA), 1u);
  EXPECT_EQ(U::get_max_fanout_of_oport(resulta), 2u);
  EXPECT_TRUE(U::does_oport_feed_single_node(resulta));
  // Two luts on bit 1 left the answer true; it turns false once bit 0 feeds a third lut.
  b.wire(atom, DB_RESULTA, b.lut("third", 1), DB_DATA_A, 0, 0);
  EXPECT_FALSE(U::does_oport_feed_single_node(resulta));
}

TEST_F(CutMacUnifiedUtil, ObservableOutputs) {
  struct CASE {
    DB_INPUT_PORT_TYPE port;
    unsigned short stage;
    int output;  // -1: "Unhandled input port"
  };
  // The stage is part of the key, and not every port has every stage: the one bit input is known
  // at stage 0 and refused at stage 1, with the same text as a port that is not handled at all.
  const CASE cases[] = {{DB_AX, 0, 140},          {DB_SCANIN, 0, 141},      {DB_AY, 2, 4575},
                        {DB_FY, 1, 4879},         {DB_BZ, 0, 4627},         {DB_COEFSELB, 2, 4581},
                        {DB_DSP_ONE_BIT_IN_3207, 0, 4559}, {DB_DSP_ONE_BIT_IN_3207, 1, -1}, {DB_CHAININ, 0, -1}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << c.port << " stage " << c.stage);
    if (c.output < 0) {
      EXPECT_EQ(internal_error_text([&] { CUT_MAC_UNIFIED_UTIL::get_observable_port_type(c.port, c.stage); }),
                "Unhandled input port");
    } else {
      EXPECT_EQ(CUT_MAC_UNIFIED_UTIL::get_observable_port_type(c.port, c.stage), c.output);
    }
  }
  // The table uses stages 0 to 2. Stage 3 on a port that is handled gives the other error text, so
  // a wrong stage can be told from a wrong port.
  EXPECT_EQ(internal_error_text([] { CUT_MAC_UNIFIED_UTIL::get_observable_port_type(DB_AX, 3); }),
            "Unhandled pipeline stage");
}

TEST_F(CutMacUnifiedUtil, FacadeMovesItsUtilities) {
  CUT_MAC_UNIFIED_UTIL first(DEV_FAMILY_PELGAR);
  // Remembered before the moves, to prove that the same object is handed on and not a new one of
  // the same class.
  CUT_MAC_BASIC_UTIL* basic = first.get_basic_util();
  CUT_MAC_UNIFIED_UTIL second(std::move(first));
  EXPECT_EQ(second.get_basic_util(), basic);
  CUT_MAC_UNIFIED_UTIL third(DEV_FAMILY_HALVRIN);
  // The target already holds Halvrin utilities, so this covers assignment over a facade in use as
  // well as construction.
  third = std::move(second);
  EXPECT_EQ(third.get_basic_util(), basic);
  EXPECT_EQ(third.get_mac_clk_param_type(), CUT_MAC_CLK_PARAM_TYPE_CLOCK);
}

// A file that cannot be opened reads as an empty string, the same as an empty file. Absence
// therefore has to be tested with exists().
std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The dump files are emptied once per run and appended to afterwards, whichever object writes.
TEST_F(CutMacUnifiedUtil, DumpFilesOpenOncePerRun) {
  // Declared first so that it is destroyed last, after the objects that work in the directory.
  platform::test::SCOPED_TEMP_DIR dir("korvan_dsp_dump");
  platform::SCOPED_PROJECT_DIR_PATH project(dir.dir().string());
  const std::string basic_file = dir.path("mac_basic_util.util_dump");
  const std::string preadder_file = dir.path("mac_preadder_util.util_dump");
  { CUT_MAC_UNIFIED_UTIL quiet(DEV_FAMILY_PELGAR); }
  EXPECT_FALSE(std::filesystem::exists(basic_file));

  const CUT_MAC_UTIL_CLASS_GEN gen(DEV_FAMILY_PELGAR, true, nullptr);
  std::unique_ptr<CUT_MAC_COMMON_UTIL> common(gen.get_common_util_obj());
  std::unique_ptr<CUT_MAC_BASIC_UTIL> basic(gen.get_basic_util_obj());
  // The common utility accounts for the first four lines: a basic utility and the pre-adder that
  // uses it, a second basic utility, then itself. The fifth line is the separate basic utility.
  // The file is read while both objects are alive, so lines must reach it without waiting for a
  // destructor.
  EXPECT_EQ(read_text(basic_file),
            "Creating CUT_MAC_PG_BASIC_UTIL\nCreating CUT_MAC_PG_PREADDER_UTIL\nCreating CUT_MAC_PG_BASIC_UTIL\n"
            "Creating CUT_MAC_PG_COMMON_UTIL\nCreating CUT_MAC_PG_BASIC_UTIL\n");
  platform::CGA_SCOPED_FAMILY family(52);
  CDB_ATOM_NODE* atom = block("dump", CDB_MAC_MODE_M18X18_SUMOF2);
  // The results are ignored; the two calls are made for the traces they write. The pre-adder file
  // must begin with the first of them, as creation lines go to the basic file.
  common->get_preadder_util()->is_signed_input_port(atom, nullptr, DB_AX);
  common->get_preadder_util()->is_signed_input_port(atom, nullptr, DB_AY);
  const std::string traces = read_text(preadder_file);
  EXPECT_EQ(traces.rfind("\n\n--- is_signed_input_port() ---\nATOM: ", 0), 0u) << traces;
  EXPECT_NE(traces.find("\nPort AY is signed -> 0"), std::string::npos) << traces;
  // No basic utility was called directly, so this trace comes from the pre-adder asking its own
  // one for the operand sources.
  EXPECT_NE(read_text(basic_file).find("--- get_operand_sources() ---"), std::string::npos);

  // The switch turns dumping on for every object.
  platform::cfg_set_override("dump_mac_unified_util", "on");
  { CUT_MAC_UNIFIED_UTIL loud(DEV_FAMILY_HALVRIN); }
  EXPECT_NE(read_text(basic_file).find("Creating CUT_MAC_HV_CHAINOUT_UTIL\n"), std::string::npos);
  EXPECT_EQ(read_text(basic_file).rfind("Creating CUT_MAC_PG_BASIC_UTIL\n", 0), 0u);  // not emptied again

  // A dump file that cannot be opened is said once on the debug channel; nothing stops.
  platform::SCOPED_PROJECT_DIR_PATH missing(dir.path("no/such/dir"));
  clear_messages();
  { CUT_MAC_UNIFIED_UTIL nowhere(DEV_FAMILY_PELGAR); }
  // The override set above still holds, which is why a plain facade tries to open its dump files
  // here. Clearing the messages beforehand makes the failed open the first line.
  const std::vector<std::string> lines = debug_texts();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("Cannot open the DSP dump file ", 0), 0u) << lines[0];
}

}  // namespace
}  // namespace dsp_test
