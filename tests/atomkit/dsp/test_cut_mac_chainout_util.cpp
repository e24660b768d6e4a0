// The chain-out utilities: chain-out adder and accumulator use per mode and generation, and the
// checks of CHAININ and CHAINOUT connections between cascaded blocks.
#include <functional>
#include <memory>

#include "cut_mac_chainout_util.h"
#include "cut_mac_util_class_gen.h"
#include "cut_msg_factories.h"
#include "dsp_fixture.h"
#include "tests/support/largest_allocation.h"

namespace dsp_test {
namespace {

// Makes a chain-out utility for a family number and owns it. No writer is needed, as the tests
// change the atoms directly. For a family without a basic utility, such as 12 below, the internal
// error is already raised in here.
std::unique_ptr<CUT_MAC_CHAINOUT_UTIL> chainout_of(int family) {
  return std::unique_ptr<CUT_MAC_CHAINOUT_UTIL>(
      CUT_MAC_UTIL_CLASS_GEN(static_cast<DEV_FAMILY_ENUM>(family), false, nullptr).get_chainout_util_obj());
}

// Supplies the blocks, the chain wiring and the table runner for the connection checks. A test row
// starts from a legal block and breaks one thing, so the findings can be traced to that change.
class CutMacChainoutUtil : public DSP_TEST {
 protected:
  // A block with 64 chain-in and 64 chain-out bits, in `mode`, chain adder as given.
  CDB_ATOM_NODE* block(const std::string& name, int mode, bool use_chainadder) {
    CDB_ATOM_NODE* atom = mac(CDB_ATOM_MAC_52_ENUM, name, {{DB_CHAININ, 64}, {DB_ACCUMULATE, 1}}, {{DB_CHAINOUT, 64}});
    set_enum(atom, CGA_ENUM_OPERATION_MODE, mode);
    set_bool(atom, CGA_BOOL_USE_CHAINADDER, use_chainadder);
    set_uint(atom, CGA_UINT_CHAIN_INOUT_WIDTH, 64);
    return atom;
  }
  // Wires CHAINOUT bits [from, to) of `src` to the same CHAININ bits of `dst` (shifted by `shift`).
  void chain(CDB_ATOM_NODE* src, CDB_ATOM_NODE* dst, unsigned from, unsigned to, int shift = 0) {
    // Half-open range: 0 to 44 wires bits 0 to 43 and leaves 44 to 63 open. With `shift` 1, output
    // bit 3 goes to input bit 4.
    for (unsigned i = from; i < to; ++i) {
      b.wire(src, DB_CHAINOUT, dst, DB_CHAININ, static_cast<unsigned short>(i), static_cast<unsigned short>(i + shift));
    }
  }

  // One connection pattern with its expected findings. `use` is the chain adder flag of the
  // checked block, and `ids` are the messages in the order they are posted.
  struct CASE {
    const char* what;
    int family;
    bool use;
    std::function<CDB_ATOM_NODE*(CDB_ATOM_NODE* checked)> setup;  // returns the atom to check (default: `checked`)
    std::vector<unsigned> ids;
    bool legal;
  };
  // Checks the rows one by one, comparing both the verdict and the complete message list, so an
  // extra finding fails even if the verdict is right.
  void run(const std::vector<CASE>& cases) {
    int n = 0;
    for (const CASE& c : cases) {
      SCOPED_TRACE(c.what);
      platform::CGA_SCOPED_FAMILY family(c.family);
      const auto util = chainout_of(c.family);
      // Starts in M18X18_SUMOF2, a mode that can have the chain adder. A row with the adder on is
      // therefore legal in this respect unless its setup changes the mode.
      CDB_ATOM_NODE* atom = block("c" + std::to_string(n++), CDB_MAC_MODE_M18X18_SUMOF2, c.use);
      // The setup may return another block than the one it was given, for rows that look at the
      // connection from the feeding side.
      CDB_ATOM_NODE* checked = c.setup(atom);
      // Drops whatever building and wiring may have posted, leaving just the messages of the
      // check.
      clear_messages();
      EXPECT_EQ(util->is_legal(checked, nullptr), c.legal);
      EXPECT_EQ(posted_ids(), c.ids);
    }
  }
  // Each call makes a new block with a fresh name, so calling it twice in a row gives two distinct
  // feeders. Keep the result in a variable to wire the same feeder again.
  CDB_ATOM_NODE* feeder(int mode = CDB_MAC_MODE_M18X18_SUMOF2) {
    return block("f" + std::to_string(m_next++), mode, false);
  }
};

TEST_F(CutMacChainoutUtil, ConnectionFindings) {
  const unsigned by_chainout = CUT_MSG_ID_ECUT_CUT_MAC_CHAININ_MUST_BE_CONNECTED_BY_CHAINOUT;
  const unsigned to_chainin = CUT_MSG_ID_ECUT_CUT_MAC_CHAINOUT_MUST_BE_CONNECTED_TO_CHAININ;
  auto same = [](CDB_ATOM_NODE* a) { return a; };
  // Generations differ mainly on open bits. With bits 44 to 63 open and the adder off, Dravon
  // still reports the chain-in while Pelgar accepts it; a partly used chain-out splits them the
  // same way. Two feeders, a constant on a used chain, and fan-out of one chain bit are findings
  // wherever they are tried.
  const std::vector<CASE> cases = {
      {"unchained", 15, false, same, {}, true},
      {"fully chained", 15, true, [&](CDB_ATOM_NODE* a) { chain(feeder(), a, 0, 64); return a; }, {}, true},
      {"adder on in a mode without it", 15, true,
       [&](CDB_ATOM_NODE* a) {
         set_enum(a, CGA_ENUM_OPERATION_MODE, CDB_MAC_MODE_M18X18_FULL);
         return a;
       },
       {CUT_MSG_ID_ECUT_CUT_MAC_ILLEGAL_CHAINOUT}, false},
      {"bit 44 open, adder on", 15, true, [&](CDB_ATOM_NODE* a) { chain(feeder(), a, 0, 44); return a; },
       {by_chainout}, false},
      {"bit 44 open, adder off", 15, false, [&](CDB_ATOM_NODE* a) { chain(feeder(), a, 0, 44); return a; },
       {by_chainout}, false},
      {"Pelgar: bit 44 open, adder off", 52, false, [&](CDB_ATOM_NODE* a) { chain(feeder(), a, 0, 44); return a; },
       {}, true},
      {"two feeding blocks", 15, false,
       [&](CDB_ATOM_NODE* a) {
         // The two halves together cover all 64 bits, so no bit is open and the second feeding
         // block is the one thing left to report.
         chain(feeder(), a, 0, 32);
         chain(feeder(), a, 32, 64);
         return a;
       },
       {CUT_MSG_ID_ECUT_CUT_MAC_CHAIN_FEED_BY_TWO_ATOM}, false},
      {"Halvrin: two feeding blocks", 29, false,
       [&](CDB_ATOM_NODE* a) {
         set_enum(a, CGA_ENUM_OPERATION_MODE, CDB_MAC_MODE_M9X9_SUMOF6);
         chain(feeder(), a, 0, 2);
         chain(feeder(), a, 2, 4);
         return a;
       },
       {CUT_MSG_ID_ECUT_CUT_MAC_CHAIN_FEED_BY_TWO_ATOM}, false},
      {"chain-in from a LUT", 52, false, [&](CDB_ATOM_NODE* a) { drive(a, DB_CHAININ, 0, 1); return a; },
       {by_chainout}, false},
      {"one chain-out bit to two chain-in pins", 15, false,
       [&](CDB_ATOM_NODE* a) {
         // Held in a variable because both wirings must start from the same block. Output bit 3
         // ends up on input pins 3 and 0.
         CDB_ATOM_NODE* f = feeder();
         chain(f, a, 0, 64);
         b.wire(f, DB_CHAINOUT, a, DB_CHAININ, 3, 0);
         return a;
       },
       {CUT_MSG_ID_ECUT_CUT_MAC_ILLEGAL_CHAIN_FANOUT}, false},
      {"Pelgar: the same fan-out seen by the feeding block", 52, false,
       [&](CDB_ATOM_NODE* a) {
         CDB_ATOM_NODE* f = feeder();
         b.wire(f, DB_CHAINOUT, a, DB_CHAININ, 3, 3);
         b.wire(f, DB_CHAINOUT, a, DB_CHAININ, 3, 4);
         // Returns the feeder, so the fan-out is judged from the chain-out side and gives the
         // chain-out message instead of the chain-in one.
         return f;
       },
       {to_chainin}, false},
      {"a block feeding itself", 52, false, [&](CDB_ATOM_NODE* a) { chain(a, a, 0, 64); return a; },
       {CUT_MSG_ID_ECUT_MAC_CHAINOUT_NOT_CONNECT_CHAININ}, false},
      {"chain-out bit 3 to chain-in bit 4", 29, false,
       [&](CDB_ATOM_NODE* a) {
         // Here the checked block is the source. It has a single wire, but the bit numbers at its
         // ends differ, 3 against 4, and a chain has to join equal bits.
         chain(a, feeder(), 3, 4, 1);
         return a;
       },
       {to_chainin}, false},
      {"partial chain-out, all-or-none", 15, false, [&](CDB_ATOM_NODE* a) { chain(a, feeder(), 0, 10); return a; },
       {to_chainin}, false},
      {"Pelgar: partial chain-out", 52, false, [&](CDB_ATOM_NODE* a) { chain(a, feeder(), 0, 10); return a; }, {}, true},
      {"a constant bit on a used chain input, adder off", 52, false,
       [&](CDB_ATOM_NODE* a) {
         // Bits 0 to 9 come from a block and bit 10 is tied to GND. Pelgar lets bits stay open
         // with the adder off, but a constant on a chain that is in use is not the same as an open
         // bit.
         chain(feeder(), a, 0, 10);
         b.gnd(a, DB_CHAININ, 10);
         return a;
       },
       {by_chainout}, false},
      {"Dravon: the same constant bit", 15, false,
       [&](CDB_ATOM_NODE* a) {
         chain(feeder(), a, 0, 63);
         b.gnd(a, DB_CHAININ, 63);
         return a;
       },
       {by_chainout}, false},
      {"constant tie-offs of an unused chain input", 52, false,
       [&](CDB_ATOM_NODE* a) {
         // Constants alone, with no block feeding the chain, leave the input unused and are no
         // finding.
         b.gnd(a, DB_CHAININ, 0);
         b.gnd(a, DB_CHAININ, 1);
         return a;
       },
       {}, true},
  };
  run(cases);
}

// A Halvrin block's chain width set beyond the bits a port can have: the bits above are open, as
// any bit without a term, and the checks take no more memory than the port's bits (2^32 - 1 once
// asked for 64 GB).
TEST_F(CutMacChainoutUtil, ChainWidthsBeyondAPortsBits) {
  const unsigned by_chainout = CUT_MSG_ID_ECUT_CUT_MAC_CHAININ_MUST_BE_CONNECTED_BY_CHAINOUT;
  const struct {
    unsigned width;
    bool use;
    bool chained;   // the 64 chain bits wired from a feeder
    bool constant;  // chain bit 3 tied to GND instead
    std::vector<unsigned> ids;
  } cases[] = {
      {65536, false, false, false, {}},
      {65537, true, false, false, {}},
      {4294967295u, false, false, false, {}},
      {4294967295u, true, true, false, {}},
      {4294967295u, false, true, true, {by_chainout}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + (c.use ? " adder on" : " adder off") + (c.chained ? " chained" : "") +
                 (c.constant ? " with a constant bit" : ""));
    platform::CGA_SCOPED_FAMILY family(29);
    const auto util = chainout_of(29);
    CDB_ATOM_NODE* atom = block("w" + std::to_string(m_next++), CDB_MAC_MODE_M18X18_SUMOF2, c.use);
    // With a constant, the chain stops after bits 0 to 2 so that pin 3 is free for the GND tie on
    // the next line.
    if (c.chained) chain(feeder(), atom, 0, c.constant ? 3 : 64);
    if (c.constant) b.gnd(atom, DB_CHAININ, 3);
    // Replaces the width of 64 that `block` has set, so it has to come after it.
    set_uint(atom, CGA_UINT_CHAIN_INOUT_WIDTH, c.width);
    clear_messages();
    // Starts measuring right before the check, which keeps the allocations of building and wiring
    // the blocks out of the result.
    const platform::test::LARGEST_ALLOCATION largest;
    EXPECT_EQ(util->is_legal(atom, nullptr), c.ids.empty());
    // The limit is 2 MiB, 2 times 2^20 bytes, for the largest single allocation. Storage sized by
    // the attribute would go far past it at 2^32 - 1 bits.
    EXPECT_LE(largest.bytes(), size_t{2} << 20);
    EXPECT_EQ(posted_ids(), c.ids);
  }
}

TEST_F(CutMacChainoutUtil, AdderAndAccumulatorUse) {
  // One mode and whether it can take part in the chain-out adder. Feeding the adder, having it and
  // having the accumulator share a single expectation.
  struct CASE {
    int family;
    int mode;
    bool can_have;
  };
  const CASE cases[] = {
      {15, CDB_MAC_MODE_M18X18_FULL, false},     {15, CDB_MAC_MODE_M18X18_PLUS36, true},
      {15, CDB_MAC_MODE_M27X27, true},           {52, CDB_MAC_MODE_M18X18_SYSTOLIC, true},
      {52, CDB_MAC_MODE_M9X9_SUMOF6, false},     {29, CDB_MAC_MODE_M9X9_SUMOF6, true},
      {29, CDB_MAC_MODE_M9X9_SUMOF4, true},      {29, CDB_MAC_MODE_COMPLEX_MULT, false},
  };
  int n = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << "family " << c.family << " mode " << c.mode);
    platform::CGA_SCOPED_FAMILY family(c.family);
    const auto util = chainout_of(c.family);
    // The adder flag is on in all rows, including modes that cannot have the adder. The \"used\"
    // question below is true for them as well: it reads the flag and leaves the mode to the other
    // questions.
    CDB_ATOM_NODE* atom = block("u" + std::to_string(n++), c.mode, true);
    EXPECT_EQ(util->can_feed_chainout_adder(atom, nullptr), c.can_have);
    EXPECT_EQ(util->can_have_chainout_adder(atom, nullptr), c.can_have);
    EXPECT_EQ(util->can_have_chainout_accum(atom, nullptr), c.can_have);
    EXPECT_TRUE(util->is_chainout_adder_used(atom, nullptr));
  }

  platform::CGA_SCOPED_FAMILY family(52);
  const auto util = chainout_of(52);
  CDB_ATOM_NODE* atom = block("acc", CDB_MAC_MODE_M18X18_SUMOF2, false);
  // The block has an ACCUMULATE pin, but nothing drives it, so having the port does not count as
  // using the accumulator.
  EXPECT_FALSE(util->is_chainout_accum_used(atom, nullptr));
  drive(atom, DB_ACCUMULATE, 0, 1);
  EXPECT_TRUE(util->is_chainout_accum_used(atom, nullptr));  // load_const_value undefined
  CDB_ATOM_NODE* tied = block("tied", CDB_MAC_MODE_M18X18_SUMOF2, false);
  // ACCUMULATE tied to GND means no accumulation, until a non-zero load constant of 5 puts the
  // accumulator in use even so.
  b.gnd(tied, DB_ACCUMULATE, 0);
  EXPECT_FALSE(util->is_chainout_accum_used(tied, nullptr));
  set_uint(tied, CGA_UINT_LOAD_CONST_VALUE, 5);
  EXPECT_TRUE(util->is_chainout_accum_used(tied, nullptr));

  CDB_SGATE_NETLIST gates;
  CDB_SGATE_WYSIWYG_GENERIC* gate = gates.create_wysiwyg();
  // Repeats the atom's steps on a gate node: a term without a connected parent is unused, a
  // connected one is used, GND switches it off, and a load constant switches it on again.
  CDB_SGATE_ITERM* acc = gate->add_iterm(DB_ACCUMULATE, 0);
  EXPECT_FALSE(util->is_chainout_accum_used(nullptr, gate));
  acc->set_parent_connected(true);
  EXPECT_TRUE(util->is_chainout_accum_used(nullptr, gate));
  acc->set_gnd();
  EXPECT_FALSE(util->is_chainout_accum_used(nullptr, gate));
  gate->set_param_int(WYS_PARAM_LOAD_CONST_VALUE, 1);
  EXPECT_TRUE(util->is_chainout_accum_used(nullptr, gate));
  EXPECT_FALSE(util->is_chainout_adder_used(nullptr, gate));
  gate->set_param_int(WYS_PARAM_USE_CHAINADDER, 1);
  EXPECT_TRUE(util->is_chainout_adder_used(nullptr, gate));
  EXPECT_EQ(internal_error_text([&] { util->is_legal(nullptr, gate); }), "Unhandled");
  // A block without the flag (a floating-point one, or one a file holds so): the adder is off, and
  // the check reports the block.
  CDB_ATOM_NODE* unset = mac(CDB_ATOM_MAC_52_ENUM, "unset", {}, {});
  EXPECT_FALSE(util->is_chainout_adder_used(unset, nullptr));
  clear_messages();
  EXPECT_FALSE(util->is_legal(unset, nullptr));
  EXPECT_EQ(posted_texts(), std::vector<std::string>{"Atom \"unset\" of type \"CDB_ATOM_MAC_52_ENUM\" cannot be "
                                                     "handled: it holds no CGA_BOOL_USE_CHAINADDER"});
  // An explicit false differs from an absent flag: the adder is off in both cases, but the block
  // becomes legal once it holds the flag.
  set_bool(unset, CGA_BOOL_USE_CHAINADDER, false);
  clear_messages();
  EXPECT_TRUE(util->is_legal(unset, nullptr));
  EXPECT_TRUE(posted_texts().empty());
  EXPECT_EQ(internal_error_text([&] { chainout_of(12); }), "m_basic_util != nullptr");
}

TEST_F(CutMacChainoutUtil, HalvrinSystolicSwitchIsReadOncePerObject) {
  platform::CGA_SCOPED_FAMILY family(29);
  // Pelgar answers no although family 29 is current, as the answer belongs to the utility's own
  // generation.
  EXPECT_FALSE(chainout_of(52)->systolic_mode_dsps_require_packed_input_registers());
  const auto util = chainout_of(29);
  // Set after the utility was made, yet the next call sees it: the switch is read at the first
  // question, not at construction.
  platform::cfg_set_override("cut_hv_systolic_dsps_must_have_all_inputs_packed", "on");
  EXPECT_TRUE(util->systolic_mode_dsps_require_packed_input_registers());
  platform::cfg_set_override("cut_hv_systolic_dsps_must_have_all_inputs_packed", "off");
  // Still true after the switch went off, because this object keeps its first answer. The new
  // object in the last check reads the switch afresh and gets false.
  EXPECT_TRUE(util->systolic_mode_dsps_require_packed_input_registers());
  EXPECT_FALSE(chainout_of(29)->systolic_mode_dsps_require_packed_input_registers());
}

TEST_F(CutMacChainoutUtil, MultiPartModesNeedAFeederOfTheSameMode) {
  platform::CGA_SCOPED_FAMILY family(15);
  const CUT_MAC_UTIL_CLASS_GEN gen(DEV_FAMILY_DRAVON, false, nullptr);
  // Constructed directly from the generator object instead of being asked for by family, so it
  // works on top of the Dravon basic utility.
  CUT_MAC_VL_CHAINOUT_UTIL vl(gen);
  CDB_ATOM_NODE* atom = block("vl", 6, false);
  // No sub location is set yet, so it reads 0, and in this mode a block at location 0 cannot feed
  // the adder. Location 1 can, which the next two lines show.
  EXPECT_FALSE(vl.can_feed_chainout_adder(atom, nullptr));
  set_uint(atom, CGA_UINT_MODE_SUB_LOCATION, 1);
  EXPECT_TRUE(vl.can_feed_chainout_adder(atom, nullptr));
  // Feeding the adder and having it are separate questions in this class: the same block can feed
  // but not have it, until the mode word changes from 6 to 13.
  EXPECT_FALSE(vl.can_have_chainout_adder(atom, nullptr));
  set_enum(atom, CGA_ENUM_OPERATION_MODE, 13);
  EXPECT_TRUE(vl.can_have_chainout_adder(atom, nullptr));
  // The Dravon basic utility counts one part per mode, so the multi-part rule never applies to it.
  clear_messages();
  EXPECT_TRUE(vl.is_legal(atom, nullptr));
  EXPECT_TRUE(posted_ids().empty());
}

}  // namespace
}  // namespace dsp_test
