// The DSP-pravix utilities: the facade's choice of utility per device, the port predicates and
// widths of the base, and the Pelgar and RK-line rule lists (one row per rule: its exact message,
// and its skip switch silencing it).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cut_dsp_pravix_unified_util.h"
#include "cut_msg_factories.h"
#include "dsp_fixture.h"
#include "platform/device/dev_data_index.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_device_file.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"

namespace dsp_test {
namespace {

// Checks the legality rules and helper queries for DSP-pravix atoms by building small netlists,
// breaking them on purpose and comparing the posted messages. A table row pairs a change to an
// atom with the message it must cause. The fixture builds an atom, expect_rules applies the row to
// it, runs the utility, then repeats the run with that row's skip switch on. The other tests cover
// what tables cannot: which utility the facade selects, the port predicates, and atoms whose
// faults interact. A current family must be in scope before atoms are built, and messages must be
// cleared before each check whose output is counted.
struct PV_CASE {
  // Doubles as the trace text and as the tail of the skip switch's name, so it must match the
  // rule's own label exactly. Two rows may share a label when one switch governs two rules, as "4"
  // and "5" do in the RK list.
  const char* label;
  // Runs after the baseline, so it can override the mode or disconnect something the baseline
  // connected.
  std::function<void(CDB_ATOM_NODE*)> setup;
  // Builds the expected message from the atom name. It is compared as complete text, so spacing
  // and the order of the mode names count.
  std::function<MSG_POST*(const std::string&)> message;
  // Width of DATA_IN on the atom. The default suits TENSOR_FP; rows for other modes either pass
  // the width their mode wants, to keep the width rule quiet, or a wrong one, to trigger it.
  unsigned data_in = 96;
  unsigned shared_exponent = 8;
  // When true, no LUT is created ahead of the atom, which makes it the first atom of its netlist.
  // The RK row "8b" needs this because that rule depends on the atom's id.
  bool first = false;
};

// Fixture that builds the atoms and remembers the builder in use, so that the table lambdas can
// wire things while knowing only the atom.
class DspPravix : public DSP_TEST {
 protected:
  // A DSP-pravix atom with every port the rules test; DATA_IN and SHARED_EXPONENT of the given widths.
  CDB_ATOM_NODE* pravix(NETLIST_BUILDER& nb, CDB_ATOM_TYPE type, bool first, unsigned data_in = 96,
                        unsigned shared_exponent = 8) {
    // Kept for drive and sink, which take no builder. Calling pravix is what points them at the
    // current netlist, so it has to come before them.
    m_b = &nb;
    // This filler LUT takes the first place in the netlist, so the atom under test is not the
    // first one. Tests adding further atoms to the same netlist pass first as true to avoid
    // another filler.
    if (!first) nb.lut("before", 1);
    std::vector<CDB_IPORT_SLOT> in;
    // Each entry expands to one slot per bit: {DB_IPORT_CASCADE_DATA_IN, 2} becomes bits 0 and 1.
    // With the default widths this gives 12 + 8 + 96 = 116 input slots, all unconnected at first.
    const std::vector<PORT_BITS> in_ports = {
        {DB_IPORT_CASCADE_DATA_IN, 2}, {DB_IPORT_CASCADE_WEIGHT_IN, 2}, {DB_IPORT_PRAVIX_CLK, 1},
        {DB_IPORT_FEED_SEL, 2},        {DB_IPORT_LOAD_BB_ONE, 1},       {DB_IPORT_LOAD_BB_TWO, 1},
        {DB_IPORT_LOAD_BUF_SEL, 1},    {DB_IPORT_MODE_SWITCH, 1},       {DB_IPORT_SHARED_EXPONENT, shared_exponent},
        {DB_IPORT_PRAVIX_DATA_IN, data_in}};
    for (const PORT_BITS& p : in_ports) {
      for (unsigned i = 0; i < p.bits; ++i) in.push_back({static_cast<DB_INPUT_PORT_TYPE>(p.port), static_cast<unsigned short>(i)});
    }
    const std::vector<CDB_OPORT_SLOT> out = {{DB_OPORT_CASCADE_DATA_OUT, 0},
                                             {DB_OPORT_CASCADE_DATA_OUT, 1},
                                             {DB_OPORT_CASCADE_WEIGHT_OUT, 0},
                                             {DB_OPORT_CASCADE_WEIGHT_OUT, 1}};
    CDB_ATOM_NODE* a = nb.atom(type, "px", in, out);
    // Mode 0 is TENSOR_FP in the Pelgar numbering and in the RK numbering alike, so rows that set
    // no mode test that one.
    set_enum(a, CGA_ENUM_DSP_MODE, 0);
    // The clock is connected here because both rule lists report a missing one (Pelgar rule 11, RK
    // rule 7). Without this, every row would carry an extra error.
    drive(a, DB_IPORT_PRAVIX_CLK);
    return a;
  }
  // Connects one input bit to a fresh one-input LUT, so the bit counts as driven by logic and not
  // as a constant. The counter keeps the LUT names distinct. The last two arguments of wire are
  // the source bit and the destination bit.
  void drive(CDB_ATOM_NODE* a, DB_INPUT_PORT_TYPE port, unsigned short bit = 0) {
    m_b->wire(m_b->lut("s" + std::to_string(m_next++), 1), DB_COMB_OUT, a, port, 0, bit);
  }
  // Disconnects bit 0 only, which is enough for the one-bit ports it is used on. The port must
  // exist on the atom, since the term is dereferenced without a check.
  void undrive(CDB_ATOM_NODE* a, DB_INPUT_PORT_TYPE port) { a->get_input_term_by_type(port, 0)->disconnect_from_source(); }
  // Loads one output bit with a new LUT. Each call adds another fan-out, so calling it twice on
  // the same bit gives that bit two. A LUT is also not a cascade partner, which is what the
  // cascade-output rows rely on.
  CDB_ATOM_NODE* sink(CDB_ATOM_NODE* a, DB_OUTPUT_PORT_TYPE port, unsigned short bit = 0) {
    CDB_ATOM_NODE* lut = m_b->lut("k" + std::to_string(m_next++), 1);
    m_b->wire(a, port, lut, DB_DATA_A, bit, 0);
    return lut;
  }

  // A clean atom (`base` completes it) reports nothing; each case's atom reports its message, and the
  // case's switch takes exactly that report away.
  void expect_rules(const CUT_DSP_PRAVIX_UTIL& util, CDB_ATOM_TYPE type, const std::string& prefix,
                    const std::function<void(CDB_ATOM_NODE*)>& base, const std::vector<PV_CASE>& cases) {
    {
      // The unmodified baseline must pass in silence first. Otherwise a row could appear to work
      // because of a fault that was there before its setup ran.
      NETLIST_BUILDER nb("clean");
      CDB_ATOM_NODE* a = pravix(nb, type, false);
      base(a);
      clear_messages();
      EXPECT_TRUE(util.legality_check(a));
      EXPECT_TRUE(posted_texts().empty());
    }
    for (const PV_CASE& c : cases) {
      SCOPED_TRACE(c.label);
      // Removes the switch the previous row turned on. If it stayed on, a later row with the same
      // label would be silenced before its first check.
      platform::cfg_clear_overrides();
      NETLIST_BUILDER nb("t");
      CDB_ATOM_NODE* a = pravix(nb, type, c.first, c.data_in, c.shared_exponent);
      // Baseline first, then the row's change. The RK row "18" disconnects a load input that the
      // baseline has just driven, which fails in the other order.
      base(a);
      c.setup(a);
      const std::string expected = text_of(c.message("px"));
      clear_messages();
      EXPECT_FALSE(util.legality_check(a));
      // Counts how often the exact text appears, because several rules can share a text: the RK
      // rows "8b", "8a_test6" and "8" all expect the same one.
      const int fired = posted(expected);
      // At least one, not exactly one. If two rules give the same text the count is 2, and the
      // check with the switch on then expects 1.
      EXPECT_GE(fired, 1) << expected;
      platform::cfg_set_override(prefix + c.label, "on");
      clear_messages();
      // The verdict is ignored because another rule may still fail. Pelgar row "1" uses SCALAR_8X8
      // with 96 DATA_IN bits while row "19" shows that mode wants 48, so the width error remains
      // after switch 1 is on.
      util.legality_check(a);
      EXPECT_EQ(posted(expected), fired - 1) << expected;
    }
  }

  // Not owned. It points to a builder local to a test or to one table row, so it dangles once that
  // scope ends and must be set again by pravix before drive or sink is used.
  NETLIST_BUILDER* m_b = nullptr;
};



TEST_F(DspPravix, FacadePicksTheUtilityOfTheDevice) {
  const DEV_PART_MANAGER parts;
  {
    // The family argument is not what decides.
    platform::SCOPED_CURRENT_DEVICE device(parts.get_typical_part_of(DEV_FAMILY_HALVRIN_RK));
    // The Pelgar family is passed while an RK part is current; getting the HV utility proves that
    // the current device wins.
    const CUT_DSP_PRAVIX_UNIFIED_UTIL facade(false, DEV_FAMILY_PELGAR);
    EXPECT_NE(dynamic_cast<const CUT_DSP_PRAVIX_HV_UTIL*>(facade.get_util()), nullptr);
  }
  {
    platform::SCOPED_CURRENT_DEVICE device(parts.get_typical_part_of(DEV_FAMILY_YULDRIN));
    // Yuldrin shares the HV utility with the RK line.
    const CUT_DSP_PRAVIX_UNIFIED_UTIL facade;
    EXPECT_NE(dynamic_cast<const CUT_DSP_PRAVIX_HV_UTIL*>(facade.get_util()), nullptr);
  }
  {
    // The shipped typical Pelgar part has the block.
    platform::SCOPED_CURRENT_DEVICE device(parts.get_typical_part_of(DEV_FAMILY_PELGAR));
    // Asserted because a null device would lead into the no-device case, and the checks below
    // would then fail for a misleading reason.
    ASSERT_NE(device.get(), nullptr);
    const CUT_DSP_PRAVIX_UNIFIED_UTIL facade(true);
    ASSERT_NE(dynamic_cast<const CUT_DSP_PRAVIX_PG_UTIL*>(facade.get_util()), nullptr);
    // The quiet flag given to the facade has to reach the utility it creates.
    EXPECT_TRUE(facade.get_util()->is_dont_post_error_messages());
  }
  {
    // A Pelgar device without the block (the small part): no utility, and every question answered
    // as for no block.
    platform::SCOPED_CURRENT_DEVICE device(parts.get_part_by_name("PG10-P128-C1"));
    ASSERT_NE(device.get(), nullptr);
    const CUT_DSP_PRAVIX_UNIFIED_UTIL facade;
    EXPECT_EQ(facade.get_util(), nullptr);
    // The family scope is set apart from the device. Throughout these tests 52 goes with Pelgar
    // atoms and 67 with Halvrin atoms.
    platform::CGA_SCOPED_FAMILY family(52);
    NETLIST_BUILDER nb("none");
    CDB_ATOM_NODE* a = pravix(nb, CDB_ATOM_PELGAR_DSP_PRAVIX_ENUM, false);
    // Mode 5 is SCALAR_FP32 in the Pelgar numbering. Because it is not 0, the TENSOR_FP answers
    // below show a fixed default and not the atom's own setting.
    set_enum(a, CGA_ENUM_DSP_MODE, 5);
    clear_messages();
    // On a Pelgar part lacking the block the atom passes silently, unlike on the families further
    // down, where the same question gives false.
    EXPECT_TRUE(facade.is_legal(a));
    EXPECT_TRUE(facade.is_legal(nullptr));
    EXPECT_EQ(facade.get_dsp_pravix_mode(a), CDB_DSP_PRAVIX_DSP_MODE_TENSOR_FP);
    EXPECT_EQ(facade.get_rk_dsp_pravix_mode(a), CDB_RK_DSP_PRAVIX_DSP_MODE_TENSOR_FP);
    // Zero although the atom has 96 DATA_IN terms: with no utility the terms are not counted.
    EXPECT_EQ(facade.get_port_width(a, DB_IPORT_PRAVIX_DATA_IN), 0);
    EXPECT_EQ(facade.get_port_width(a, DB_OPORT_CASCADE_DATA_OUT), 0);
    EXPECT_TRUE(posted_texts().empty());
  }
  // A device of a family without DSP-pravix blocks (a netlist file may hold such an atom for any
  // device): the answers of no block, and a check of an atom reports it and finds it illegal.
  for (const DEV_FAMILY_ENUM device_family : {DEV_FAMILY_DRAVON, DEV_FAMILY_HALVRIN}) {
    platform::SCOPED_CURRENT_DEVICE device(parts.get_typical_part_of(device_family));
    platform::CGA_SCOPED_FAMILY family(67);
    NETLIST_BUILDER nb("elsewhere");
    CDB_ATOM_NODE* a = pravix(nb, CDB_ATOM_HALVRIN_DSP_PRAVIX_ENUM, false);
    // Both flag values must give the same verdicts; only the message may differ.
    for (const bool dont_post : {false, true}) {
      const CUT_DSP_PRAVIX_UNIFIED_UTIL facade(dont_post);
      EXPECT_EQ(facade.get_util(), nullptr);
      clear_messages();
      EXPECT_FALSE(facade.is_legal(a));
      // A null atom is legal even here and adds no message, so the list compared below holds one
      // entry at most.
      EXPECT_TRUE(facade.is_legal(nullptr));
      EXPECT_EQ(facade.get_rk_dsp_pravix_mode(a), CDB_RK_DSP_PRAVIX_DSP_MODE_TENSOR_FP);
      EXPECT_EQ(facade.get_port_width(a, DB_IPORT_PRAVIX_DATA_IN), 0);
      // Quiet mode expects an empty list, posting mode exactly one message naming the atom, its
      // type and the device's family.
      const std::vector<std::string> expected =
          dont_post ? std::vector<std::string>{}
                    : std::vector<std::string>{"Atom \"" + std::string(a->get_name().str()) + "\" of type \"" +
                                               cdb_atom_type_name(a->get_atom_type()) +
                                               "\" cannot be handled: the device's family " +
                                               dstr_get_user_string(device_family) + " has no DSP-pravix blocks"};
      EXPECT_EQ(posted_texts(), expected) << dstr_get_user_string(device_family);
    }
  }
  // No device current: the block is absent, and a check says so.
  platform::SCOPED_CURRENT_DEVICE none;
  platform::CGA_SCOPED_FAMILY family(67);
  NETLIST_BUILDER nb("none");
  CDB_ATOM_NODE* a = pravix(nb, CDB_ATOM_HALVRIN_DSP_PRAVIX_ENUM, false);
  const CUT_DSP_PRAVIX_UNIFIED_UTIL facade;
  EXPECT_EQ(facade.get_util(), nullptr);
  EXPECT_EQ(facade.get_port_width(a, DB_IPORT_PRAVIX_DATA_IN), 0);
  clear_messages();
  // With no device the atom is illegal, as for a family without the block, but the text gives a
  // different reason.
  EXPECT_FALSE(facade.is_legal(a));
  EXPECT_EQ(posted_texts(), std::vector<std::string>{"Atom \"" + std::string(a->get_name().str()) + "\" of type \"" +
                                                     cdb_atom_type_name(a->get_atom_type()) +
                                                     "\" cannot be handled: no device is current"});
}

TEST_F(DspPravix, FacadeForwardsModesAndWidths) {
  platform::SCOPED_CURRENT_DEVICE device(DEV_PART_MANAGER().get_typical_part_of(DEV_FAMILY_HALVRIN_RK));
  platform::CGA_SCOPED_FAMILY family(67);
  const CUT_DSP_PRAVIX_UNIFIED_UTIL facade;
  NETLIST_BUILDER nb("fwd");
  // 70 matches none of the widths the rules ask for, so a result of 70 can only come from counting
  // the atom's terms.
  CDB_ATOM_NODE* a = pravix(nb, CDB_ATOM_HALVRIN_DSP_PRAVIX_ENUM, false, 70);
  set_enum(a, CGA_ENUM_DSP_MODE, 2);
  // The same stored value 2 is read through two numberings: TENSOR_FP_ACC on the RK line and
  // SCALAR_8X8 in the general one. Callers must pick the getter that fits the device.
  EXPECT_EQ(facade.get_rk_dsp_pravix_mode(a), CDB_RK_DSP_PRAVIX_DSP_MODE_TENSOR_FP_ACC);
  EXPECT_EQ(facade.get_dsp_pravix_mode(a), CDB_DSP_PRAVIX_DSP_MODE_SCALAR_8X8);
  // Input widths count every term, output widths the connected ones only.
  EXPECT_EQ(facade.get_port_width(a, DB_IPORT_PRAVIX_DATA_IN), 70);
  EXPECT_EQ(facade.get_port_width(a, DB_OPORT_CASCADE_DATA_OUT), 0);
  // Only bit 1 is connected, so the expected width of 1 is a count of connected bits and not the
  // highest index plus one, which would be 2.
  sink(a, DB_OPORT_CASCADE_DATA_OUT, 1);
  EXPECT_EQ(facade.get_port_width(a, DB_OPORT_CASCADE_DATA_OUT), 1);
}

TEST_F(DspPravix, PortPredicates) {
  platform::CGA_SCOPED_FAMILY family(52);
  NETLIST_BUILDER nb("pred");
  CDB_ATOM_NODE* a = pravix(nb, CDB_ATOM_PELGAR_DSP_PRAVIX_ENUM, false);
  using U = CUT_DSP_PRAVIX_UTIL;
  // The term at index 0 stands for the whole port. In the calls below, -1 asks about all its bits
  // and any other index about that bit alone.
  const CDB_ATOM_ITERM* feed = a->get_input_term_by_type(DB_IPORT_FEED_SEL, 0);
  // Nothing connected: none of the predicates holds; an absent port neither.
  EXPECT_FALSE(U::port_is_connected(feed, -1));
  EXPECT_FALSE(U::port_is_gnd(feed, -1));
  // The cast selects an overload: port_is_connected accepts input and output terms, so a bare
  // nullptr would be ambiguous.
  EXPECT_FALSE(U::port_is_connected(static_cast<const CDB_ATOM_ITERM*>(nullptr), -1));
  EXPECT_FALSE(U::port_is_vcc(nullptr, -1));
  EXPECT_FALSE(U::port_is_constant(nullptr, -1));
  EXPECT_FALSE(U::port_is_connected(static_cast<const CDB_ATOM_OTERM*>(nullptr), -1));
  // One GND bit and one unconnected bit: GND and constant, not VCC.
  nb.gnd(a, DB_IPORT_FEED_SEL, 1);
  // For the whole port one connected bit suffices, so bit 1 makes it connected while bit 0 stays
  // open.
  EXPECT_TRUE(U::port_is_connected(feed, -1));
  EXPECT_FALSE(U::port_is_connected(feed, 0));
  EXPECT_TRUE(U::port_is_connected(feed, 1));
  // The open bit 0 is passed over and does not spoil the GND answer; the connected bits decide.
  EXPECT_TRUE(U::port_is_gnd(feed, -1));
  EXPECT_TRUE(U::port_is_constant(feed, -1));
  EXPECT_FALSE(U::port_is_vcc(feed, -1));
  // A driven bit is neither GND nor constant.
  drive(a, DB_IPORT_FEED_SEL, 0);
  // Bit 0 now comes from a LUT and bit 1 from GND. The mixed port is no longer GND as a whole,
  // though bit 1 on its own still is.
  EXPECT_FALSE(U::port_is_gnd(feed, -1));
  EXPECT_FALSE(U::port_is_constant(feed, -1));
  EXPECT_TRUE(U::port_is_gnd(feed, 1));
  // An index past the width tests that bit alone.
  EXPECT_FALSE(U::port_is_connected(feed, 5));

  // Fan-outs: bit 0 feeds one atom, bit 1 two inputs of another.
  const CDB_ATOM_OTERM* out = a->get_output_term_by_type(DB_OPORT_CASCADE_DATA_OUT, 0);
  EXPECT_EQ(U::get_port_number_of_fanout(nullptr), 0u);
  // A port without fan-outs passes because nothing contradicts it, whereas a null port fails.
  // Callers that need a real connection must test for one separately.
  EXPECT_TRUE(U::port_terms_connect_single_atom(out));  // no fan-out at all
  EXPECT_FALSE(U::port_terms_connect_single_atom(nullptr));
  EXPECT_FALSE(U::oterm_connected_to_same_iterm_idx(nullptr));
  CDB_ATOM_NODE* next = pravix(nb, CDB_ATOM_PELGAR_DSP_PRAVIX_ENUM, true);
  // Bit 0 goes to bit 0 and bit 1 to bit 1 of the same cascade input, the straight connection that
  // the index check below accepts.
  nb.wire(a, DB_OPORT_CASCADE_DATA_OUT, next, DB_IPORT_CASCADE_DATA_IN, 0, 0);
  nb.wire(a, DB_OPORT_CASCADE_DATA_OUT, next, DB_IPORT_CASCADE_DATA_IN, 1, 1);
  EXPECT_TRUE(U::port_is_connected(out, -1));
  EXPECT_TRUE(U::port_is_connected(out, 1));
  EXPECT_FALSE(U::port_is_connected(out, 4));
  EXPECT_TRUE(U::port_terms_connect_single_atom(out));
  EXPECT_TRUE(U::oterm_connected_to_same_iterm_idx(out));
  // Two bits with one fan-out each give 1, so the result is not the sum over the port.
  EXPECT_EQ(U::get_port_number_of_fanout(out), 1u);
  EXPECT_TRUE(U::is_same_atom_type(a, next));
  EXPECT_FALSE(U::is_same_atom_type(a, nullptr));
  CDB_ATOM_NODE* lut = nb.lut("two", 2);
  // Bit 1 now feeds the cascade input and two LUT inputs, three in all, while bit 0 still has one.
  // The expected 3 is the busiest bit's count, and two inputs of one atom count as two.
  nb.wire(a, DB_OPORT_CASCADE_DATA_OUT, lut, DB_DATA_A, 1, 0);
  nb.wire(a, DB_OPORT_CASCADE_DATA_OUT, lut, DB_DATA_B, 1, 0);
  EXPECT_EQ(U::get_port_number_of_fanout(out), 3u);
  // The port now reaches both the next DSP atom and the LUT, so it no longer has a single
  // destination.
  EXPECT_FALSE(U::port_terms_connect_single_atom(out));
  EXPECT_FALSE(U::oterm_connected_to_same_iterm_idx(out));
  EXPECT_FALSE(U::is_same_atom_type(a, lut));
}

TEST_F(DspPravix, ErrorPathFollowsTheFlag) {
  const CUT_DSP_PRAVIX_PG_UTIL posting(false);
  const CUT_DSP_PRAVIX_PG_UTIL quiet(true);
  // The test owns the message and lends it to both utilities in turn, so process_error_msg must
  // not delete it.
  std::unique_ptr<MSG_E> msg(make_ECUT_MAC_PORT_FANOUT_EXCEED_ONE("px", "CASCADE_DATA_OUT"));
  clear_messages();
  posting.process_error_msg(msg.get());
  EXPECT_EQ(posted_ids(), std::vector<unsigned>{CUT_MSG_ID_ECUT_MAC_PORT_FANOUT_EXCEED_ONE});
  clear_messages();
  quiet.process_error_msg(msg.get());
  EXPECT_TRUE(posted_ids().empty());
  // Quiet mode does not lose the error: the same text moves to the debug output behind a fixed
  // prefix.
  EXPECT_EQ(debug_texts(), std::vector<std::string>{"atom check failure: " + msg->get_text()});
  // A null message is a caller's error and raises an internal error, even in quiet mode.
  EXPECT_EQ(internal_error_text([&] { quiet.process_error_msg(nullptr); }), "error_msg != 0");
}

TEST_F(DspPravix, PelgarRules) {
  platform::CGA_SCOPED_FAMILY family(52);
  const CUT_DSP_PRAVIX_PG_UTIL util(false);
  // The values are what gets stored in the atom's mode setting, so they must keep this numbering,
  // 0 to 13. Reordering them would make rows test other modes than their messages name.
  enum { TFP = 0, VFP = 1, S8X8 = 2, BF16 = 3, BF24 = 4, FP32 = 5, ABF24 = 6, AFP1 = 7, AFP2 = 8, SW = 9, TFXP = 10,
         VFXP = 11, AFX1 = 12, AFX2 = 13 };
  // The ten modes in which the cascade-weight, feed and load ports must stay unused. The other
  // four are TENSOR_FP, TENSOR_FXP and the two TENSOR_ACC_FXP modes. Rows that need the same set
  // with a different wording spell it out themselves.
  const std::string set_v =
      "VECTOR_FP,VECTOR_FXP,SCALAR_8X8,SCALAR_BF16,SCALAR_BF24,SCALAR_FP32,SCALAR_SWITCH_MODE,TENSOR_ACC_BF24,TENSOR_ACC_"
      "FP32_ONE,TENSOR_ACC_FP32_TWO";
  auto m = [this](CDB_ATOM_NODE* a, int mode) { set_enum(a, CGA_ENUM_DSP_MODE, mode); };
  // Makes the message builder for the DATA_IN width rows. Widths must match exactly: row "20"
  // builds 95 bits where 96 are wanted, row "26" builds 97, and both must be reported. The
  // captured pointers are string literals, so they outlive the lambda.
  auto width = [](const char* mode, const char* bits) {
    return [mode, bits](const std::string& n) -> MSG_POST* {
      return make_ECUT_MAC_BAD_PORT_WIDTH_W_PARAM(n, "DATA_IN", bits, "DSP_MODE", mode);
    };
  };
  // The setups capture local helpers by reference, so the table may only be used while this test's
  // scope is alive.
  const std::vector<PV_CASE> cases = {
      {"1", [&](CDB_ATOM_NODE* a) { m(a, S8X8); set_enum(a, CGA_ENUM_DSP_SEL_INT4, 1); },
       [](const std::string& n) -> MSG_POST* {
         // The text lists first the eight modes that refuse the feature, then the six that allow
         // it, together covering all fourteen. The row picks SCALAR_8X8 from the first group.
         return make_ECUT_MAC_FEATURE_NOT_SUPPORTED_W_PARAM(
             n, "dsp_sel_int4", "dsp_mode",
             "SCALAR_8X8,SCALAR_BF16,SCALAR_BF24,SCALAR_FP32,TENSOR_ACC_BF24,TENSOR_ACC_FP32_ONE,TENSOR_ACC_FP32_TWO, or "
             "SCALAR_SWITCH_MODE",
             "dsp_mode", "TENSOR_FP,TENSOR_FXP,VECTOR_FP,VECTOR_FXP,TENSOR_ACC_FXP_ONE, or TENSOR_ACC_FXP_TWO");
       }},
      {"2", [&](CDB_ATOM_NODE* a) { m(a, TFXP); set_enum(a, CGA_ENUM_DSP_FP32_SUB_EN, 1); },
       [](const std::string& n) -> MSG_POST* {
         // Here five modes refuse and nine allow; TENSOR_FXP is taken from the five.
         return make_ECUT_MAC_FEATURE_NOT_SUPPORTED_W_PARAM(
             n, "dsp_fp32_sub_en", "dsp_mode", "SCALAR_8X8,TENSOR_FXP,VECTOR_FXP,TENSOR_ACC_FXP_ONE, or TENSOR_ACC_FXP_TWO",
             "dsp_mode",
             "TENSOR_FP,VECTOR_FP,SCALAR_BF16,SCALAR_BF24,SCALAR_FP32,SCALAR_SWITCH_MODE,TENSOR_ACC_BF24,TENSOR_ACC_FP32_"
             "ONE, or TENSOR_ACC_FP32_TWO");
       }},
      {"3", [&](CDB_ATOM_NODE* a) { m(a, VFP); drive(a, DB_IPORT_CASCADE_WEIGHT_IN); },
       [](const std::string& n) -> MSG_POST* {
         // One driven bit of the two is enough to break the rule.
         return make_ECUT_MAC_PORT_CONNECTED_W_PARAM(
             n, "CASCADE_WEIGHT_IN", "dsp_mode",
             "VECTOR_FP,VECTOR_FXP,SCALAR_8X8,SCALAR_BF16,SCALAR_BF24,SCALAR_FP32,SCALAR_SWITCH_MODE,TENSOR_ACC_BF24,"
             "TENSOR_ACC_FP32_ONE, or TENSOR_ACC_FP32_TWO");
       }},
      {"4", [&](CDB_ATOM_NODE* a) { m(a, SW); sink(a, DB_OPORT_CASCADE_WEIGHT_OUT); },
       [set_v](const std::string& n) -> MSG_POST* {
         return make_ECUT_MAC_PORT_CONNECTED_W_PARAM(n, "CASCADE_WEIGHT_OUT", "dsp_mode", set_v);
       }},
      {"5", [&](CDB_ATOM_NODE* a) { m(a, VFXP); drive(a, DB_IPORT_FEED_SEL, 1); },
       [set_v](const std::string& n) -> MSG_POST* { return make_ECUT_MAC_PORT_CONNECTED_W_PARAM(n, "FEED_SEL", "dsp_mode", set_v); }},
      {"5_a", [&](CDB_ATOM_NODE* a) { m(a, AFX2); m_b->vcc(a, DB_IPORT_FEED_SEL, 0); m_b->vcc(a, DB_IPORT_FEED_SEL, 1); },
       [](const std::string& n) -> MSG_POST* {
         // TENSOR_ACC_FXP_TWO is a mode where FEED_SEL may be used, so rule 5 stays out of it.
         // What is refused is both bits tied to VCC.
         return make_ECUT_MAC_PORT_CONNECTED_W_PARAM_CONST(n, "FEED_SEL", "dsp_mode",
                                                           "TENSOR_FXP,TENSOR_ACC_FXP_ONE,TENSOR_ACC_FXP_TWO,TENSOR_FP");
       }},
      {"6", [&](CDB_ATOM_NODE* a) { m(a, BF16); drive(a, DB_IPORT_LOAD_BB_ONE); },
       [set_v](const std::string& n) -> MSG_POST* { return make_ECUT_MAC_PORT_CONNECTED_W_PARAM(n, "LOAD_BB_ONE", "dsp_mode", set_v); }},
      {"7", [&](CDB_ATOM_NODE* a) { m(a, AFP2); drive(a, DB_IPORT_LOAD_BB_TWO); },
       [set_v](const std::string& n) -> MSG_POST* { return make_ECUT_MAC_PORT_CONNECTED_W_PARAM(n, "LOAD_BB_TWO", "dsp_mode", set_v); }},
      {"8", [&](CDB_ATOM_NODE* a) { m(a, ABF24); drive(a, DB_IPORT_LOAD_BUF_SEL); },
       [set_v](const std::string& n) -> MSG_POST* { return make_ECUT_MAC_PORT_CONNECTED_W_PARAM(n, "LOAD_BUF_SEL", "dsp_mode", set_v); }},
      {"9", [&](CDB_ATOM_NODE* a) { drive(a, DB_IPORT_MODE_SWITCH); },
       [](const std::string& n) -> MSG_POST* {
         // The mode stays TENSOR_FP from the builder. The list names thirteen modes, leaving out
         // only SCALAR_SWITCH_MODE.
         return make_ECUT_MAC_PORT_CONNECTED_W_PARAM(
             n, "MODE_SWITCH", "dsp_mode",
             "TENSOR_FP,TENSOR_FXP,VECTOR_FP,VECTOR_FXP,SCALAR_8X8,SCALAR_BF16,SCALAR_BF24,SCALAR_FP32,TENSOR_ACC_BF24,"
             "TENSOR_ACC_FP32_ONE,TENSOR_ACC_FP32_TWO,TENSOR_ACC_FXP_ONE or TENSOR_ACC_FXP_TWO");
       }},
      {"10", [&](CDB_ATOM_NODE* a) { m(a, TFXP); drive(a, DB_IPORT_SHARED_EXPONENT, 3); },
       [](const std::string& n) -> MSG_POST* {
         // Only bit 3 is driven, so the rule has to look at the whole port and not just bit 0. The
         // thirteen listed modes are all but TENSOR_FP.
         return make_ECUT_MAC_PORT_CONNECTED_W_PARAM(
             n, "SHARED_EXPONENT", "dsp_mode",
             "SCALAR_SWITCH_MODE,TENSOR_FXP,VECTOR_FP,VECTOR_FXP,SCALAR_8X8,SCALAR_BF16,SCALAR_BF24,SCALAR_FP32,TENSOR_"
             "ACC_BF24,TENSOR_ACC_FP32_ONE,TENSOR_ACC_FP32_TWO,TENSOR_ACC_FXP_ONE or TENSOR_ACC_FXP_TWO");
       }},
      {"11", [&](CDB_ATOM_NODE* a) { undrive(a, DB_IPORT_PRAVIX_CLK); },
       [](const std::string& n) -> MSG_POST* {
         // The clock is needed in all fourteen modes. The message calls the port CLK, not by its
         // port type's name.
         return make_ECUT_MAC_PORT_UNCONNECTED_W_PARAM(
             n, "CLK", "dsp_mode",
             "TENSOR_FP,VECTOR_FP,SCALAR_8X8,SCALAR_BF16,SCALAR_BF24,SCALAR_FP32,TENSOR_ACC_BF24,TENSOR_ACC_FP32_ONE,"
             "TENSOR_ACC_FP32_TWO,SCALAR_SWITCH_MODE,TENSOR_FXP,VECTOR_FXP,TENSOR_ACC_FXP_ONE,TENSOR_ACC_FXP_TWO");
       }},
      {"12", [&](CDB_ATOM_NODE* a) { sink(a, DB_OPORT_CASCADE_WEIGHT_OUT); },
       [](const std::string& n) -> MSG_POST* { return make_ECUT_DSP_PRAVIX_CASCADE_WEIGHT_OUT_NOT_CONNECT_CASCADE_WEIGHT_IN(n); }},
      {"13", [&](CDB_ATOM_NODE* a) { m(a, AFX1); drive(a, DB_IPORT_CASCADE_WEIGHT_IN); },
       [](const std::string& n) -> MSG_POST* { return make_ECUT_DSP_PRAVIX_CASCADE_WEIGHT_IN_NOT_CONNECT_CASCADE_WEIGHT_OUT(n); }},
      {"14", [&](CDB_ATOM_NODE* a) { m(a, SW); sink(a, DB_OPORT_CASCADE_DATA_OUT); },
       [](const std::string& n) -> MSG_POST* { return make_ECUT_DSP_PRAVIX_CASCADE_DATA_OUT_NOT_CONNECT_CASCADE_DATA_IN(n); }},
      {"15", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_DSP_CASCADE, 1); drive(a, DB_IPORT_CASCADE_DATA_IN); },
       [](const std::string& n) -> MSG_POST* { return make_ECUT_DSP_PRAVIX_CASCADE_DATA_IN_NOT_CONNECT_CASCADE_DATA_OUT(n); }},
      {"16", [&](CDB_ATOM_NODE* a) { m(a, AFP2); set_enum(a, CGA_ENUM_DSP_CASCADE, 1); },
       [](const std::string& n) -> MSG_POST* {
         // The cascade is enabled while CASCADE_DATA_IN is left unconnected, and that combination
         // is what this rule reports.
         return make_ECUT_DSP_PRAVIX_PORT_CONNECTED_W_PARAM(n, "CASCADE_DATA_IN", "dsp_cascade", "CASCADE_ENABLED");
       }},
      {"17", [&](CDB_ATOM_NODE* a) { m(a, VFP); sink(a, DB_OPORT_CASCADE_DATA_OUT, 1); sink(a, DB_OPORT_CASCADE_DATA_OUT, 1); },
       [](const std::string& n) -> MSG_POST* { return make_ECUT_MAC_PORT_FANOUT_EXCEED_ONE(n, "CASCADE_DATA_OUT"); }},
      {"18", [&](CDB_ATOM_NODE* a) { sink(a, DB_OPORT_CASCADE_WEIGHT_OUT); sink(a, DB_OPORT_CASCADE_WEIGHT_OUT); },
       [](const std::string& n) -> MSG_POST* { return make_ECUT_MAC_PORT_FANOUT_EXCEED_ONE(n, "CASCADE_WEIGHT_OUT"); }},
      {"19", [&](CDB_ATOM_NODE* a) { m(a, S8X8); }, width("SCALAR_8X8", "48")},
      {"20", [&](CDB_ATOM_NODE* a) { m(a, BF16); }, width("SCALAR_BF16", "96"), 95},
      {"21", [&](CDB_ATOM_NODE* a) { m(a, BF24); }, width("SCALAR_BF24", "96"), 48},
      {"22", [&](CDB_ATOM_NODE* a) { m(a, FP32); }, width("SCALAR_FP32", "64")},
      {"23", [&](CDB_ATOM_NODE* a) { m(a, ABF24); }, width("TENSOR_ACC_BF24", "72")},
      {"24", [&](CDB_ATOM_NODE* a) { m(a, AFP1); }, width("TENSOR_ACC_FP32_ONE", "64")},
      {"25", [&](CDB_ATOM_NODE* a) { m(a, SW); }, width("SCALAR_SWITCH_MODE", "96"), 64},
      {"26", [&](CDB_ATOM_NODE* a) { m(a, AFX1); }, width("TENSOR_ACC_FXP_ONE", "96"), 97},
      {"27", [&](CDB_ATOM_NODE* a) { m(a, AFX2); }, width("TENSOR_ACC_FXP_TWO", "96"), 95},
      {"28", [&](CDB_ATOM_NODE* a) { m(a, TFP); }, width("TENSOR_FP", "96"), 95},
      {"29", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_DSP_SEL_INT4, 1); }, width("TENSOR_FP", "96"), 95},
      {"30", [&](CDB_ATOM_NODE* a) { m(a, VFP); }, width("VECTOR_FP", "96"), 95},
      {"31", [&](CDB_ATOM_NODE* a) { m(a, VFP); set_enum(a, CGA_ENUM_DSP_SEL_INT4, 1); }, width("VECTOR_FP", "96"), 95},
      {"32", [&](CDB_ATOM_NODE* a) { m(a, VFXP); }, width("VECTOR_FXP", "96"), 95},
      {"33", [&](CDB_ATOM_NODE* a) { m(a, VFXP); set_enum(a, CGA_ENUM_DSP_SEL_INT4, 1); }, width("VECTOR_FXP", "96"), 95},
      {"34", [&](CDB_ATOM_NODE* a) { m(a, TFXP); }, width("TENSOR_FXP", "96"), 95},
      {"35", [&](CDB_ATOM_NODE* a) { m(a, TFXP); set_enum(a, CGA_ENUM_DSP_SEL_INT4, 1); }, width("TENSOR_FXP", "96"), 95},
      {"36", [&](CDB_ATOM_NODE*) {},
       [](const std::string& n) -> MSG_POST* {
         // The atom has 7 SHARED_EXPONENT bits where TENSOR_FP wants 8; DATA_IN keeps its 96 so
         // that only the exponent is wrong.
         return make_ECUT_MAC_BAD_PORT_WIDTH_W_PARAM(n, "SHARED_EXPONENT", "8", "DSP_MODE", "TENSOR_FP");
       },
       96, 7},
  };
  // The baseline adds nothing, because the atom as built is already legal on Pelgar.
  expect_rules(util, CDB_ATOM_PELGAR_DSP_PRAVIX_ENUM, "cut_skip_legality_dsppravix_leg_pg_", [](CDB_ATOM_NODE*) {}, cases);
}

TEST_F(DspPravix, RkLineRules) {
  platform::CGA_SCOPED_FAMILY family(67);
  const CUT_DSP_PRAVIX_HV_UTIL util(false);
  // The RK line numbers its modes differently from Pelgar: 2 is TENSOR_FP_ACC here and SCALAR_8X8
  // there.
  enum { FP = 0, FXP = 1, ACC = 2 };
  auto m = [this](CDB_ATOM_NODE* a, int mode) { set_enum(a, CGA_ENUM_DSP_MODE, mode); };
  // The RK baseline also loads both weight buffers and selects one.
  auto loads = [this](CDB_ATOM_NODE* a) {
    // TENSOR_FP and TENSOR_FXP require these three inputs, while TENSOR_FP_ACC forbids them. Rows
    // "3" to "5" in the connected group therefore only switch the mode to get their error.
    drive(a, DB_IPORT_LOAD_BB_ONE);
    drive(a, DB_IPORT_LOAD_BB_TWO);
    drive(a, DB_IPORT_LOAD_BUF_SEL);
  };
  auto connected = [](const char* port) {
    return [port](const std::string& n) -> MSG_POST* {
      return make_ECUT_MAC_PORT_CONNECTED_W_PARAM(n, port, "dsp_mode", "TENSOR_FP_ACC");
    };
  };
  // The counterpart of the builder above: same ports, opposite fault, for the two modes that need
  // the loads.
  auto unconnected = [](const char* port) {
    return [port](const std::string& n) -> MSG_POST* {
      return make_ECUT_MAC_PORT_UNCONNECTED_W_PARAM(n, port, "dsp_mode", "TENSOR_FP or TENSOR_FXP");
    };
  };
  // Shared by "8b", "8a_test6" and "8": the first on an atom that comes first in its netlist, the
  // second on one whose cascade output returns to its own input, the third on one feeding a LUT.
  auto cascade_out = [](const std::string& n) -> MSG_POST* {
    return make_ECUT_DSP_PRAVIX_CASCADE_DATA_OUT_NOT_CONNECT_CASCADE_DATA_IN(n);
  };
  // Labels "4" and "5" appear twice, once for a load connected in TENSOR_FP_ACC and once for one
  // missing in the other modes. Rows "3" to "5" of the first group pass 64 DATA_IN bits, the width
  // TENSOR_FP_ACC wants, so no width error joins in.
  const std::vector<PV_CASE> cases = {
      {"1", [&](CDB_ATOM_NODE* a) { m(a, ACC); set_enum(a, CGA_ENUM_DSP_SIDE_FEED_CTRL, 1); },
       [](const std::string& n) -> MSG_POST* {
         return make_ECUT_MAC_FEATURE_NOT_SUPPORTED_W_PARAM(n, "dsp_side_feed_ctrl", "dsp_mode", "TENSOR_FP_ACC", "dsp_mode",
                                                            "TENSOR_FP,TENSOR_FXP");
       }},
      {"2", [&](CDB_ATOM_NODE* a) { m(a, FXP); set_enum(a, CGA_ENUM_DSP_FP32_SUB_EN, 1); },
       [](const std::string& n) -> MSG_POST* {
         return make_ECUT_MAC_FEATURE_NOT_SUPPORTED_W_PARAM(n, "dsp_fp32_sub_en", "dsp_mode", "TENSOR_FXP", "dsp_mode",
                                                            "TENSOR_FP,TENSOR_FP_ACC");
       }},
      {"3", [&](CDB_ATOM_NODE* a) { m(a, ACC); }, connected("LOAD_BB_ONE"), 64},
      {"4", [&](CDB_ATOM_NODE* a) { m(a, ACC); }, connected("LOAD_BB_TWO"), 64},
      {"5", [&](CDB_ATOM_NODE* a) { m(a, ACC); }, connected("LOAD_BUF_SEL"), 64},
      {"6", [&](CDB_ATOM_NODE* a) { m(a, FXP); drive(a, DB_IPORT_SHARED_EXPONENT, 2); },
       [](const std::string& n) -> MSG_POST* {
         // The space before the comma belongs to the text and must stay, since the comparison is
         // exact.
         return make_ECUT_MAC_PORT_CONNECTED_W_PARAM(n, "SHARED_EXPONENT", "dsp_mode", "TENSOR_FP_ACC , TENSOR_FXP");
       }},
      {"7", [&](CDB_ATOM_NODE* a) { undrive(a, DB_IPORT_PRAVIX_CLK); },
       [](const std::string& n) -> MSG_POST* {
         return make_ECUT_MAC_PORT_UNCONNECTED_W_PARAM(n, "CLK", "dsp_mode", "TENSOR_FP, TENSOR_FXP, TENSOR_FP_ACC");
       }},
      {"8b", [&](CDB_ATOM_NODE* a) { sink(a, DB_OPORT_CASCADE_DATA_OUT); drive(a, DB_IPORT_CASCADE_DATA_IN); }, cascade_out,
       96, 8, true},
      {"8a_test6",
       [&](CDB_ATOM_NODE* a) { m_b->wire(a, DB_OPORT_CASCADE_DATA_OUT, a, DB_IPORT_CASCADE_DATA_IN, 0, 0); }, cascade_out},
      {"8", [&](CDB_ATOM_NODE* a) { sink(a, DB_OPORT_CASCADE_DATA_OUT); }, cascade_out},
      {"9", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_DSP_CHAIN_TENSOR, 1); drive(a, DB_IPORT_CASCADE_DATA_IN); },
       [](const std::string& n) -> MSG_POST* { return make_ECUT_DSP_PRAVIX_CASCADE_DATA_IN_NOT_CONNECT_CASCADE_DATA_OUT(n); }},
      {"10", [&](CDB_ATOM_NODE* a) { set_enum(a, CGA_ENUM_DSP_CHAIN_TENSOR, 1); m_b->gnd(a, DB_IPORT_CASCADE_DATA_IN, 0); },
       [](const std::string& n) -> MSG_POST* {
         // Tying the input to GND does not count as using it, so a chained atom with only a
         // grounded bit is still reported.
         return make_ECUT_DSP_PRAVIX_PORT_CONNECTED_W_PARAM(n, "CASCADE_DATA_IN", "dsp_chain_tensor", "TENSOR_CHAIN_OUTPUT");
       }},
      {"11", [&](CDB_ATOM_NODE* a) { sink(a, DB_OPORT_CASCADE_DATA_OUT, 1); sink(a, DB_OPORT_CASCADE_DATA_OUT, 1); },
       [](const std::string& n) -> MSG_POST* { return make_ECUT_MAC_PORT_FANOUT_EXCEED_ONE(n, "CASCADE_DATA_OUT"); }},
      {"13", [&](CDB_ATOM_NODE* a) { m(a, ACC); },
       [](const std::string& n) -> MSG_POST* {
         // The builder's default of 96 bits is the wrong width in this mode, so the row needs no
         // width of its own.
         return make_ECUT_MAC_BAD_PORT_WIDTH_W_PARAM(n, "DATA_IN", "64", "DSP_MODE", "TENSOR_FP_ACC");
       }},
      {"14", [&](CDB_ATOM_NODE*) {},
       [](const std::string& n) -> MSG_POST* { return make_ECUT_MAC_BAD_PORT_WIDTH_W_PARAM(n, "DATA_IN", "96", "DSP_MODE", "TENSOR_FP"); },
       64},
      {"15", [&](CDB_ATOM_NODE* a) { m(a, FXP); },
       [](const std::string& n) -> MSG_POST* { return make_ECUT_MAC_BAD_PORT_WIDTH_W_PARAM(n, "DATA_IN", "96", "DSP_MODE", "TENSOR_FXP"); },
       95},
      {"16", [&](CDB_ATOM_NODE*) {},
       [](const std::string& n) -> MSG_POST* {
         // Nine bits instead of eight; the Pelgar list tests the narrow side with seven.
         return make_ECUT_MAC_BAD_PORT_WIDTH_W_PARAM(n, "SHARED_EXPONENT", "8", "DSP_MODE", "TENSOR_FP");
       },
       96, 9},
      {"18", [&](CDB_ATOM_NODE* a) { undrive(a, DB_IPORT_LOAD_BB_ONE); }, unconnected("LOAD_BB_ONE")},
      {"4", [&](CDB_ATOM_NODE* a) { m(a, FXP); undrive(a, DB_IPORT_LOAD_BB_TWO); }, unconnected("LOAD_BB_TWO")},
      {"5", [&](CDB_ATOM_NODE* a) { undrive(a, DB_IPORT_LOAD_BUF_SEL); }, unconnected("LOAD_BUF_SEL")},
  };
  // The loads baseline is required: without it even the unmodified atom fails, as the next test
  // shows.
  expect_rules(util, CDB_ATOM_HALVRIN_DSP_PRAVIX_ENUM, "cut_skip_legality_dsppravix_leg_rk_", loads, cases);
}

// Edge cases of the lists: the paired switches, the atom with id 0, several rules in order, the
// quiet mode.
TEST_F(DspPravix, RkEdgeCases) {
  platform::CGA_SCOPED_FAMILY family(67);
  const CUT_DSP_PRAVIX_HV_UTIL util(false);
  NETLIST_BUILDER nb("edge");
  // Built without the loads baseline on purpose, which leaves all three load inputs open.
  CDB_ATOM_NODE* a = pravix(nb, CDB_ATOM_HALVRIN_DSP_PRAVIX_ENUM, false);
  // Three unconnected loads in TENSOR_FP: rule 18, then the second rules 4 and 5, in that order.
  clear_messages();
  EXPECT_FALSE(util.is_legal(a));
  EXPECT_EQ(posted_ids(), (std::vector<unsigned>(3, CUT_MSG_ID_ECUT_MAC_PORT_UNCONNECTED_W_PARAM)));
  // Asserted, not expected, because the lines below index into the list.
  ASSERT_EQ(posted_texts().size(), 3u);
  EXPECT_NE(posted_texts()[0].find("LOAD_BB_ONE"), std::string::npos);
  EXPECT_NE(posted_texts()[2].find("LOAD_BUF_SEL"), std::string::npos);
  // One switch governs both rules of its label.
  platform::cfg_set_override("cut_skip_legality_dsppravix_leg_rk_4", "on");
  platform::cfg_set_override("cut_skip_legality_dsppravix_leg_rk_5", "on");
  platform::cfg_set_override("cut_skip_legality_dsppravix_leg_rk_18", "on");
  clear_messages();
  // With the three switches on the atom is legal, so the open loads were its only faults.
  EXPECT_TRUE(util.is_legal(a));
  // An atom with another id reports neither 8b nor 8a_test6 unless its cascade returns to itself.
  platform::cfg_clear_overrides();
  drive(a, DB_IPORT_LOAD_BB_ONE);
  drive(a, DB_IPORT_LOAD_BB_TWO);
  drive(a, DB_IPORT_LOAD_BUF_SEL);
  // The same wiring as row "8b", but this atom has the filler LUT ahead of it. Exactly one message
  // is expected, the one from rule 8.
  sink(a, DB_OPORT_CASCADE_DATA_OUT);
  drive(a, DB_IPORT_CASCADE_DATA_IN);
  clear_messages();
  EXPECT_FALSE(util.is_legal(a));
  EXPECT_EQ(posted_ids(), std::vector<unsigned>{CUT_MSG_ID_ECUT_DSP_PRAVIX_CASCADE_DATA_OUT_NOT_CONNECT_CASCADE_DATA_IN});
  // A mode outside the three asks for no clock.
  CDB_ATOM_NODE* odd = pravix(nb, CDB_ATOM_HALVRIN_DSP_PRAVIX_ENUM, true);
  // Two past the mode count, so it equals none of the three modes. The open loads go unreported as
  // well, since the rules for them name specific modes.
  set_enum(odd, CGA_ENUM_DSP_MODE, CDB_RK_DSP_PRAVIX_DSP_MODE_COUNT + 2);
  undrive(odd, DB_IPORT_PRAVIX_CLK);
  clear_messages();
  EXPECT_TRUE(util.is_legal(odd));
  // Quiet mode: the errors become debug lines, the verdict stays.
  const CUT_DSP_PRAVIX_HV_UTIL quiet(true);
  clear_messages();
  // The atom still has its one cascade fault from above, so the verdict is false and a single
  // debug line is expected.
  EXPECT_FALSE(quiet.is_legal(a));
  EXPECT_TRUE(posted_ids().empty());
  ASSERT_EQ(debug_texts().size(), 1u);
  // rfind with position 0 can only match at the start, which makes this a prefix test.
  EXPECT_EQ(debug_texts()[0].rfind("atom check failure: ", 0), 0u);
}

TEST_F(DspPravix, PelgarCascadeEdgeCases) {
  platform::CGA_SCOPED_FAMILY family(52);
  const CUT_DSP_PRAVIX_PG_UTIL util(false);
  NETLIST_BUILDER nb("cascade");
  CDB_ATOM_NODE* a = pravix(nb, CDB_ATOM_PELGAR_DSP_PRAVIX_ENUM, false);
  CDB_ATOM_NODE* next = pravix(nb, CDB_ATOM_PELGAR_DSP_PRAVIX_ENUM, true);
  // A cascade to a same-type atom with all bits to it is legal; split over two atoms it is not.
  nb.wire(a, DB_OPORT_CASCADE_DATA_OUT, next, DB_IPORT_CASCADE_DATA_IN, 0, 0);
  nb.wire(a, DB_OPORT_CASCADE_DATA_OUT, next, DB_IPORT_CASCADE_DATA_IN, 1, 1);
  // The receiving atom must have its cascade enabled; its input is connected to a proper cascade
  // output, so rules 15 and 16 both pass.
  set_enum(next, CGA_ENUM_DSP_CASCADE, 1);
  clear_messages();
  EXPECT_TRUE(util.is_legal(a));
  EXPECT_TRUE(util.is_legal(next));
  EXPECT_TRUE(posted_ids().empty());
  // Into another port of a same-type atom the cascade output reaches no cascade input: rule 14.
  CDB_ATOM_NODE* astray = pravix(nb, CDB_ATOM_PELGAR_DSP_PRAVIX_ENUM, true);
  CDB_ATOM_NODE* other = pravix(nb, CDB_ATOM_PELGAR_DSP_PRAVIX_ENUM, true);
  // The destination has the right atom type but the wrong port, so comparing atom types alone
  // would miss this fault.
  nb.wire(astray, DB_OPORT_CASCADE_DATA_OUT, other, DB_IPORT_LOAD_BB_ONE, 0, 0);
  clear_messages();
  EXPECT_FALSE(util.is_legal(astray));
  EXPECT_EQ(posted_ids(),
            std::vector<unsigned>{CUT_MSG_ID_ECUT_DSP_PRAVIX_CASCADE_DATA_OUT_NOT_CONNECT_CASCADE_DATA_IN});
  // An atom without cascade outputs has none connected.
  std::vector<CDB_IPORT_SLOT> bare_in = {{DB_IPORT_PRAVIX_CLK, 0}};
  for (unsigned short i = 0; i < 96; ++i) bare_in.push_back({DB_IPORT_PRAVIX_DATA_IN, i});
  for (unsigned short i = 0; i < 8; ++i) bare_in.push_back({DB_IPORT_SHARED_EXPONENT, i});
  CDB_ATOM_NODE* bare = nb.atom(CDB_ATOM_PELGAR_DSP_PRAVIX_ENUM, "bare", bare_in, {});
  set_enum(bare, CGA_ENUM_DSP_MODE, 0);
  // Works because the earlier pravix calls already pointed the fixture at this same builder;
  // creating the atom through nb.atom does not do that.
  drive(bare, DB_IPORT_PRAVIX_CLK);
  clear_messages();
  EXPECT_TRUE(util.is_legal(bare));
  EXPECT_TRUE(posted_ids().empty());
  // With TENSOR_ACC_FXP_TWO rule 15 never reports, rule 16 still does.
  CDB_ATOM_NODE* lone = pravix(nb, CDB_ATOM_PELGAR_DSP_PRAVIX_ENUM, true);
  set_enum(lone, CGA_ENUM_DSP_CASCADE, 1);
  // 13 is TENSOR_ACC_FXP_TWO. The 96 DATA_IN bits suit it, so the enabled cascade without an input
  // is the only fault left.
  set_enum(lone, CGA_ENUM_DSP_MODE, 13);
  clear_messages();
  EXPECT_FALSE(util.is_legal(lone));
  EXPECT_EQ(posted_ids(), std::vector<unsigned>{CUT_MSG_ID_ECUT_DSP_PRAVIX_PORT_CONNECTED_W_PARAM});
  // CASCADE_DATA_IN with bit 0 tied to GND and bit 1 driven is in use: no rule 16.
  CDB_ATOM_NODE* half = pravix(nb, CDB_ATOM_PELGAR_DSP_PRAVIX_ENUM, true);
  set_enum(half, CGA_ENUM_DSP_CASCADE, 1);
  set_enum(half, CGA_ENUM_DSP_MODE, 13);
  nb.gnd(half, DB_IPORT_CASCADE_DATA_IN, 0);
  drive(half, DB_IPORT_CASCADE_DATA_IN, 1);
  clear_messages();
  // The verdict is left unchecked because the question is only whether rule 16 speaks up.
  util.is_legal(half);
  // Copied once so that begin and end below belong to the same vector.
  const std::vector<unsigned> half_ids = posted_ids();
  EXPECT_EQ(std::count(half_ids.begin(), half_ids.end(), CUT_MSG_ID_ECUT_DSP_PRAVIX_PORT_CONNECTED_W_PARAM),
            0);
  // FEED_SEL with only bit 0 tied to VCC is no 2'b11 constant.
  CDB_ATOM_NODE* feed = pravix(nb, CDB_ATOM_PELGAR_DSP_PRAVIX_ENUM, true);
  // Row "5_a" ties both bits to VCC and is reported; with bit 1 left open the same rule must stay
  // quiet.
  nb.vcc(feed, DB_IPORT_FEED_SEL, 0);
  clear_messages();
  EXPECT_TRUE(util.is_legal(feed));
  // A mode outside the fourteen asks for no clock.
  CDB_ATOM_NODE* odd = pravix(nb, CDB_ATOM_PELGAR_DSP_PRAVIX_ENUM, true);
  // The count itself is the first value past the valid modes, so it tests the upper limit.
  set_enum(odd, CGA_ENUM_DSP_MODE, CDB_DSP_PRAVIX_DSP_MODE_COUNT);
  undrive(odd, DB_IPORT_PRAVIX_CLK);
  clear_messages();
  EXPECT_TRUE(util.is_legal(odd));
  // Every switch on: legal and silent.
  CDB_ATOM_NODE* bad = pravix(nb, CDB_ATOM_PELGAR_DSP_PRAVIX_ENUM, true, 10, 2);
  set_enum(bad, CGA_ENUM_DSP_CASCADE, 1);
  undrive(bad, DB_IPORT_PRAVIX_CLK);
  // One switch for each rule this atom touches: 11 for the clock, 15 and 16 for the cascade
  // enabled without an input, 28 and 36 for the two widths. Adding a fault to the atom means
  // adding its label here.
  for (const char* label : {"11", "15", "16", "28", "36"}) {
    platform::cfg_set_override(std::string("cut_skip_legality_dsppravix_leg_pg_") + label, "on");
  }
  clear_messages();
  EXPECT_TRUE(util.is_legal(bad));
  EXPECT_TRUE(posted_ids().empty());
}

}  // namespace
}  // namespace dsp_test
