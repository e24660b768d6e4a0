// Tests of the logic-cell queries: logic types and used inputs against a brute-force truth-table
// oracle, wire and inverter cells, router-created wires, constants, masks at outputs and the
// per-family tables.
#include <functional>
#include <random>

#include "tests/atomkit/lcell/test_cut_lcell_fixture.h"

namespace {

using namespace cut_lc_test;

// Each test builds small cells in a fresh netlist, gives them masks, ties, wires and marks, and
// compares the answers of the logic-cell queries with expected values. Logic types are checked
// against an independent truth-table classifier, while the other tests use tables of hand-worked
// rows or short wire chains. Many tests change one cell step by step and ask again after each
// change, so the order of their statements matters. Errors come in two kinds: internal errors with
// a fixed text, and reports after which the query still returns a value.
class CutLcellQueries : public ::testing::Test {
 protected:
  // Constructed before the builder and destroyed after it, so the family setting spans the whole
  // life of the netlist.
  platform::CGA_SCOPED_FAMILY m_family{52};
  NETLIST_BUILDER b{"top"};
};

// Every function of up to four inputs (exhaustively), and random ones of five and six, classified
// through a real cell's combout against the oracle.
TEST_F(CutLcellQueries, LogicTypeMatchesTheTruthTableOracle) {
  // One cell serves all the tables; each check overwrites its mask, so nothing has to be rebuilt
  // between tens of thousands of rounds.
  CDB_ATOM_NODE* lut = cell(b, "lut");
  sink(b, out(lut, DB_COMB_OUT), "dst");
  const CDB_ATOM_OTERM* combout = out(lut, DB_COMB_OUT);
  // Returns false on the first mismatch so that the callers stop, instead of printing a failure
  // for every later table.
  const auto check = [&](unsigned n, uint64_t table) {
    set_mask(lut, n, table);
    // The oracle classifies the narrow table of n inputs directly, while the query has to find the
    // answer from the cell.
    const TRUTH_TABLE oracle{n, table};
    const auto got = CUT_LCELL_UTIL::get_logic_type_at_oterm(combout);
    if (got != oracle.classify()) {
      ADD_FAILURE() << n << " inputs, table 0x" << std::hex << table << ": got " << got << ", oracle "
                    << oracle.classify();
      return false;
    }
    return true;
  };
  for (unsigned n = 0; n <= 4; ++n) {
    // A function of n inputs has 2^n table bits and so 2^(2^n) tables: 2 for n = 0 and 65536 for n
    // = 4. Five inputs would already need 2^32 rounds, hence the random tables below.
    const uint64_t count = 1ull << (1u << n);
    for (uint64_t table = 0; table < count; ++table) {
      if (!check(n, table)) return;
    }
  }
  // The fixed seed makes each run try the same tables, so a failure can be repeated.
  std::mt19937_64 random(19);
  for (int round = 0; round < 20000; ++round) {
    // Even rounds use five inputs and odd rounds six, 10000 of each.
    const unsigned n = 5 + round % 2;
    // Five inputs have 32 table bits, so the upper half of the random number is cut off. Six
    // inputs need the separate case because shifting a 64-bit value by 64 is undefined.
    const uint64_t width = n == 6 ? ~0ull : (1ull << 32) - 1;
    if (!check(n, random() & width)) return;
  }
  // Sparse AND, OR, NAND and NOR of random input sets over six inputs, which random tables
  // almost never hit.
  constexpr uint64_t k_in[6] = {0xAAAAAAAAAAAAAAAAull, 0xCCCCCCCCCCCCCCCCull, 0xF0F0F0F0F0F0F0F0ull,
                                0xFF00FF00FF00FF00ull, 0xFFFF0000FFFF0000ull, 0xFFFFFFFF00000000ull};
  // Each bit of s selects one input, and k_in[i] is the mask that follows input i alone. For s =
  // 5, inputs 0 and 2, the AND is 0xA0A0... and the OR is 0xFAFA.... Starting at 1 skips the empty
  // set.
  for (unsigned s = 1; s < 64; ++s) {
    // The starting values are neutral for their operation: all ones for the AND, zero for the OR.
    uint64_t all = ~0ull, any = 0;
    for (unsigned i = 0; i < 6; ++i) {
      if (s >> i & 1u) {
        all &= k_in[i];
        any |= k_in[i];
      }
    }
    // With a single input selected, AND and OR are the same mask, so these sets test wires and
    // inverters instead.
    for (uint64_t table : {all, any, ~all, ~any}) {
      if (!check(6, table)) return;
    }
  }
}

// The classification reads the function as it stands: an AND is an AND, not the NOR of the
// complemented inputs.
TEST_F(CutLcellQueries, AndReadsAsAnd) {
  CDB_ATOM_NODE* lut = cell(b, "lut");
  sink(b, out(lut, DB_COMB_OUT), "dst");
  struct ROW {
    uint64_t table;
    CUT_LCELL_UTIL::COMB_LOGIC_TYPE type;
  };
  // Table bits are indexed by a + 2b. 0xE sets indexes 1 to 3 (OR) and 0xA sets 1 and 3, where a
  // is 1 (WIRE). 0x6 sets 1 and 2, an exclusive or, which is none of the simple kinds and so
  // COMPLEX.
  const ROW rows[] = {{0x8, CUT_LCELL_UTIL::AND},  {0xE, CUT_LCELL_UTIL::OR},   {0x7, CUT_LCELL_UTIL::NAND},
                      {0x1, CUT_LCELL_UTIL::NOR},  {0x6, CUT_LCELL_UTIL::COMPLEX}, {0xA, CUT_LCELL_UTIL::WIRE},
                      {0x5, CUT_LCELL_UTIL::INVERTER}, {0xF, CUT_LCELL_UTIL::CONSTANT}};
  for (const ROW& row : rows) {
    set_mask(lut, 2, row.table);
    EXPECT_EQ(CUT_LCELL_UTIL::get_logic_type_at_oterm(out(lut, DB_COMB_OUT)), row.type) << std::hex << row.table;
  }
}

// The answer depends on the output asked about as well as on the mask: the same 0x8 is an AND at
// combout but COMPLEX at sumout.
TEST_F(CutLcellQueries, LogicTypeOfSumAndExtendedCellsIsComplex) {
  CDB_ATOM_NODE* lut = cell(b, "lut");
  sink(b, out(lut, DB_COMB_OUT), "d1");
  sink(b, out(lut, DB_SUM_OUT), "d2");
  set_mask(lut, 2, 0x8);
  EXPECT_EQ(CUT_LCELL_UTIL::get_logic_type_at_oterm(out(lut, DB_SUM_OUT)), CUT_LCELL_UTIL::COMPLEX);
  EXPECT_EQ(CUT_LCELL_UTIL::get_logic_type_at_oterm(out(lut, DB_COMB_OUT)), CUT_LCELL_UTIL::AND);
  // Set only after the AND was confirmed, so the change to COMPLEX comes from this bit alone.
  lut->set_bit(CDB_ATOM_BITS_EXTENDED_LUT);
  EXPECT_EQ(CUT_LCELL_UTIL::get_logic_type_at_oterm(out(lut, DB_COMB_OUT)), CUT_LCELL_UTIL::COMPLEX);
}

// Separates the cases that raise an internal error (null, or an atom that is no logic cell) from a
// logic cell without a LUT, which is reported and then answered with an empty value.
TEST_F(CutLcellQueries, ArgumentErrors) {
  CDB_ATOM_NODE* lut = cell(b, "lut");
  CDB_ATOM_NODE* ff = b.ff("ff");
  sink(b, out(ff, DB_REG_OUT), "d");
  // An output without fan-out is answered from the mask that would drive it.
  set_mask(lut, 2, 0x8);
  EXPECT_EQ(CUT_LCELL_UTIL::get_logic_type_at_oterm(out(lut, DB_COMB_OUT)), CUT_LCELL_UTIL::AND);
  // The share output is answered from its own four-input slot, which reads 0 here although the LUT
  // mask was just set to 0x8.
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask_at_oterm(out(lut, DB_SHARE_OUT)), CDB_LUTMASK(4, 0));
  EXPECT_EQ(internal_error_text([&] { CUT_LCELL_UTIL::get_logic_type_at_oterm(out(ff, DB_REG_OUT)); }),
            "CUT_LCELL_UTIL::get_logic_type_at_oterm(..) called for a non-lut oterm");
  EXPECT_EQ(internal_error_text([&] { CUT_LCELL_UTIL::get_lutmask_at_oterm(out(ff, DB_REG_OUT)); }),
            "CUT_LCELL_UTIL::get_lutmask_at_oterm(..) called for a non-lcell oterm");
  // A null pointer and a flip-flop fail with the same text.
  EXPECT_EQ(internal_error_text([] { CUT_LCELL_UTIL::get_lutmask(nullptr); }), "node");
  EXPECT_EQ(internal_error_text([&] { CUT_LCELL_UTIL::get_lutmask(ff); }), "node");
  EXPECT_EQ(internal_error_text([] { CUT_LCELL_UTIL::get_num_lut_inputs(nullptr); }),
            "CUT_LCELL_UTIL::get_num_lut_inputs(..) was passed a null atom pointer");
  CDB_ATOM_NODE* odd = b.atom(CDB_ATOM_LCELL_COMB_10106_ENUM, "odd", {{DB_DATA_A, 0}}, {{DB_COMB_OUT, 0}});
  // A cell of a primitive without a LUT answers the kind questions as a cell without one; its masks
  // read as 0 and are not written, reported.
  EXPECT_FALSE(CUT_LCELL_UTIL::atom_is_lcell_in_carry_chain(odd));
  // The part common to all reports about this atom; each row below appends its own ending.
  const std::string odd_report =
      "Atom \"odd\" of type \"CDB_ATOM_LCELL_COMB_10106_ENUM\" cannot be handled: "
      "primitive " +
      std::to_string(odd->get_wysiwyg_type()) + " is not a logic-cell primitive; ";
  struct MASK_ROW {
    // Getters and setters share one signature so that one loop can run both. The setters return a
    // constant 0, which leaves the report as the real check for them.
    std::function<uint64_t()> get;
    const char* why;
  };
  const MASK_ROW mask_rows[] = {
      {[&] { return CUT_LCELL_UTIL::get_lutmask(odd); }, "its LUT masks read as 0"},
      {[&] { return CUT_LCELL_UTIL::get_lutmask(odd, CDB_LUTMASK(1, 2)); }, "its LUT masks read as 0"},
      {[&] { return CUT_LCELL_UTIL::get_adder_lutmask(odd, false); }, "its LUT masks read as 0"},
      {[&] { return CUT_LCELL_UTIL::get_share_lutmask(odd); }, "its LUT masks read as 0"},
      {[&] { return CUT_LCELL_UTIL::get_lutmask_at_oterm(out(odd, DB_COMB_OUT)).get_value(); },
       "the mask at its output is empty"},
      {[&] {
         CUT_LCELL_UTIL::set_lutmask(odd, CDB_LUTMASK(6, ~0ull), false);
         return uint64_t{0};
       },
       "its LUT mask is not written"},
      {[&] {
         CUT_LCELL_UTIL::set_sum_lutmask(odd, CDB_LUTMASK(6, ~0ull), false);
         return uint64_t{0};
       },
       "its LUT mask is not written"},
      {[&] {
         CUT_LCELL_UTIL::set_carry_lutmask(odd, CDB_LUTMASK(5, 1), false);
         return uint64_t{0};
       },
       "its LUT mask is not written"},
  };
  for (const MASK_ROW& row : mask_rows) {
    SCOPED_TRACE(row.why);
    // Starts at a value no row returns, so the 0 checked below must have come from the call.
    uint64_t got = 1;
    // Comparing the whole list also demands that each call reports exactly once.
    EXPECT_EQ(reports_of([&] { got = row.get(); }), std::vector<std::string>{odd_report + row.why});
    EXPECT_EQ(got, 0u);
  }
  CDB_LUTMASK stored;
  // Must follow the loop: after the three setter rows, the atom still has no stored mask at all.
  EXPECT_FALSE(cga_current_interface()->get_lutmask_data(odd, CGA_LUTMASK_LUT_MASK, &stored));
  // Unlike the cell without a LUT, a flip-flop is an internal error for the setter too.
  EXPECT_EQ(internal_error_text([&] { CUT_LCELL_UTIL::set_lutmask(ff, CDB_LUTMASK(6, 0), false); }), "node");
  // The clock is an input port without a bit in the mask, and asking for it is an error rather
  // than 0.
  EXPECT_EQ(internal_error_text([] { CUT_LCELL_UTIL::get_iport_bit_mask(DB_CLOCK); }), "found");
}

TEST_F(CutLcellQueries, MasksAtOutputs) {
  CDB_ATOM_NODE* lut = cell(b, "lut");
  // The port number goes into the name, which keeps the four loads apart.
  for (auto port : {DB_COMB_OUT, DB_SUM_OUT, DB_CARRY_OUT, DB_SHARE_OUT}) sink(b, out(lut, port), "d" + std::to_string(port));
  const CDB_LCELL_COMB_VIEW view(lut);
  // Three slots of different width get unrelated values, so an answer taken from the wrong slot
  // cannot pass.
  view.set_lutmask(lut, CDB_LUTMASK(6, 0x123456789ABCDEF0ull), false);
  view.set_carry_lutmask(lut, CDB_LUTMASK(5, 0x89ABCDEFull), false);
  view.set_share_lutmask(lut, CDB_LUTMASK(4, 0x1234), false);
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask_at_oterm(out(lut, DB_COMB_OUT)), CDB_LUTMASK(6, 0x123456789ABCDEF0ull));
  // Sumout and carry-out read the same five-input mask.
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask_at_oterm(out(lut, DB_SUM_OUT)), CDB_LUTMASK(5, 0x89ABCDEFull));
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask_at_oterm(out(lut, DB_CARRY_OUT)), CDB_LUTMASK(5, 0x89ABCDEFull));
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask_at_oterm(out(lut, DB_SHARE_OUT)), CDB_LUTMASK(4, 0x1234));
  // With true the 32 bits come back as stored; with false they are repeated in the upper half,
  // making a six-input function that ignores its sixth input.
  EXPECT_EQ(CUT_LCELL_UTIL::get_adder_lutmask(lut, true), 0x89ABCDEFull);
  EXPECT_EQ(CUT_LCELL_UTIL::get_adder_lutmask(lut, false), 0x89ABCDEF89ABCDEFull);
  EXPECT_EQ(CUT_LCELL_UTIL::get_share_lutmask(lut), 0x1234u);
  // A narrower mask is widened keeping its function, or placed at the bottom of the slot.
  CUT_LCELL_UTIL::set_lutmask(lut, CDB_LUTMASK(2, 0x8), false);
  // Widened, the four bits of 0x8 are repeated 16 times, so the cell remains a AND b whatever the
  // other inputs do.
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask(lut), 0x8888888888888888ull);
  CUT_LCELL_UTIL::set_lutmask(lut, CDB_LUTMASK(2, 0x8), true);
  // Placed at the bottom, only index 3 is set: the output now also requires the four higher inputs
  // to be 0.
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask(lut), 0x8ull);
  // The second argument filters the result after being widened. 0x2 becomes 0xAAAA..., which
  // contains bit 3 and keeps 0x8; 0x1 becomes 0x5555..., which lacks bit 3 and leaves 0.
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask(lut, CDB_LUTMASK(1, 0x2)), 0x8ull);
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask(lut, CDB_LUTMASK(1, 0x1)), 0x0ull);
}

// Used inputs and unconnected mask inputs.
TEST_F(CutLcellQueries, UsedInputs) {
  CDB_ATOM_NODE* src = b.ff("src");
  CDB_ATOM_NODE* lut = cell(b, "lut", CDB_ATOM_PELGAR_LCELL_COMB_ENUM);
  sink(b, out(lut, DB_COMB_OUT), "dst");
  // The count comes from connections, so a cell with no wired input has 0.
  EXPECT_EQ(CUT_LCELL_UTIL::get_num_lut_inputs(lut), 0);
  b.wire(src, DB_REG_OUT, lut, DB_DATA_A);
  b.wire(src, DB_REG_OUT, lut, DB_DATA_H);
  b.wire(src, DB_REG_OUT, lut, DB_CARRY_IN);
  b.vcc(lut, DB_DATA_C);  // a tie is no connection here
  // Dataa and datah count; the carry-in and the tied datac do not.
  EXPECT_EQ(CUT_LCELL_UTIL::get_num_lut_inputs(lut), 2);
  // An atom that is no logic cell has 0 inputs, whereas a null pointer is an error.
  EXPECT_EQ(CUT_LCELL_UTIL::get_num_lut_inputs(src), 0);
  // Only index 7 is set, so the output depends on all three inputs, of which datab is still open.
  set_mask(lut, 3, 0x80);  // a & b & c
  EXPECT_FALSE(CUT_LCELL_UTIL::all_lutmask_inputs_connected(lut));  // b is open
  b.wire(src, DB_REG_OUT, lut, DB_DATA_B);
  EXPECT_TRUE(CUT_LCELL_UTIL::all_lutmask_inputs_connected(lut));  // c is tied: connected in the wide sense
  // A flip-flop has no mask that could depend on an open input, so the answer is true.
  EXPECT_TRUE(CUT_LCELL_UTIL::all_lutmask_inputs_connected(src));
}

TEST_F(CutLcellQueries, WireAndInverterCells) {
  CDB_ATOM_NODE* src = b.ff("src");
  struct ROW {
    const char* name;
    uint64_t mask;
    // Numbers count from dataa = 0, so 2 is datac and 6 is datag.
    std::vector<unsigned> connected;  // data inputs
    bool fanout, wire, inverter;
    // -1 stands for a null result, expected for every row that is neither kind.
    int through;  // the data input passed on or inverted
  };
  // A wire or inverter must have exactly one of the six mask inputs connected, and the mask must
  // depend on that one: 0xCCCC... follows datab, so it fails with only dataa wired. An inverter
  // also needs fan-out, a wire does not. Datag is no index bit of a six-input mask, so its
  // connection is ignored.
  const ROW rows[] = {
      {"dataa wire", 0xAAAAAAAAAAAAAAAAull, {0}, true, true, false, 0},
      {"wire without fan-out", 0xAAAAAAAAAAAAAAAAull, {0}, false, true, false, 0},
      {"datac inverter", ~0xF0F0F0F0F0F0F0F0ull, {2}, true, false, true, 2},
      {"inverter needs fan-out", ~0xF0F0F0F0F0F0F0F0ull, {2}, false, false, false, -1},
      {"mask passes an open input", 0xCCCCCCCCCCCCCCCCull, {0}, true, false, false, -1},
      {"two connected inputs", 0xAAAAAAAAAAAAAAAAull, {0, 1}, true, false, false, -1},
      {"datag does not count", 0xAAAAAAAAAAAAAAAAull, {0, 6}, true, true, false, 0},
      {"and", 0x8888888888888888ull, {0, 1}, true, false, false, -1},
  };
  int n = 0;
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.name);
    CDB_ATOM_NODE* lut = cell(b, "lut" + std::to_string(n++));
    set_mask(lut, 6, row.mask);
    for (unsigned i : row.connected) b.wire(src, DB_REG_OUT, lut, data(i));
    // The counter has already moved on, so lut0 drives dst1; the names stay unique all the same.
    if (row.fanout) sink(b, out(lut, DB_COMB_OUT), "dst" + std::to_string(n));
    EXPECT_EQ(CUT_LCELL_UTIL::atom_is_wire_lut(lut), row.wire);
    EXPECT_EQ(CUT_LCELL_UTIL::atom_is_inverter_lut(lut), row.inverter);
    // Rows that are neither kind go to the inverter query, which must return null for them.
    CDB_ATOM_ITERM* through =
        row.wire ? CUT_LCELL_UTIL::get_wire_lut_iterm(lut) : CUT_LCELL_UTIL::get_inverter_lut_iterm(lut);
    EXPECT_EQ(through, row.through < 0 ? nullptr : in(lut, data(row.through)));
  }
  // A cell in a carry chain is neither.
  CDB_ATOM_NODE* chained = cell(b, "chained");
  // Same mask, dataa connection and fan-out as the first row, so the carry-in is the only
  // difference.
  set_mask(chained, 6, 0xAAAAAAAAAAAAAAAAull);
  b.wire(src, DB_REG_OUT, chained, DB_DATA_A);
  b.wire(src, DB_REG_OUT, chained, DB_CARRY_IN);
  sink(b, out(chained, DB_COMB_OUT), "chained_dst");
  EXPECT_FALSE(CUT_LCELL_UTIL::atom_is_wire_lut(chained));
  EXPECT_TRUE(CUT_LCELL_UTIL::atom_is_lcell_in_carry_chain(chained));
  // User marks make a wire a wire of the design, not one used for routing.
  CDB_ATOM_NODE* wire = cell(b, "wire");
  set_mask(wire, 6, 0xAAAAAAAAAAAAAAAAull);
  b.wire(src, DB_REG_OUT, wire, DB_DATA_A);
  // The question can be put to an output or to the cell itself. It is asked before the mark is
  // set, so the later false is due to the mark.
  EXPECT_TRUE(CUT_LCELL_UTIL::atom_is_wire_lut_used_for_routing(out(wire, DB_COMB_OUT)));
  wire->set_flag_byte(4);
  EXPECT_FALSE(CUT_LCELL_UTIL::atom_is_wire_lut_used_for_routing(wire));
}

// Walks along router-created wires in both directions, on a chain that ends and on a ring that
// does not.
TEST_F(CutLcellQueries, RouterCreatedWiresAreWalkedAndRingsEnd) {
  // src -> w1 -> w2 -> dst, both wires router-created; an ordinary wire w0 in front of w1.
  CDB_ATOM_NODE* src = b.ff("src");
  CDB_ATOM_NODE* w0 = cell(b, "w0");
  CDB_ATOM_NODE* w1 = cell(b, "w1");
  CDB_ATOM_NODE* w2 = cell(b, "w2");
  CDB_ATOM_NODE* dst = b.ff("dst");
  for (CDB_ATOM_NODE* w : {w0, w1, w2}) set_mask(w, 6, 0xAAAAAAAAAAAAAAAAull);
  // Only these two carry the mark; w0 has the same mask without it and so bounds the chain at the
  // front.
  w1->set_bit(CDB_ATOM_BITS_ROUTER_CREATED);
  w2->set_bit(CDB_ATOM_BITS_ROUTER_CREATED);
  b.wire(src, DB_REG_OUT, w0, DB_DATA_A);
  b.wire(w0, DB_COMB_OUT, w1, DB_DATA_A);
  b.wire(w1, DB_COMB_OUT, w2, DB_DATA_A);
  b.wire(w2, DB_COMB_OUT, dst, DB_DATA_IN);
  EXPECT_TRUE(CUT_LCELL_UTIL::atom_is_router_created_wire(w1));
  EXPECT_FALSE(CUT_LCELL_UTIL::atom_is_router_created_wire(w0));
  // Going back from dst, the walk passes w2 and w1 and stops at the input of w1, because that
  // one's source is the ordinary wire w0.
  EXPECT_EQ(CUT_LCELL_UTIL::get_iterm_from_non_router_created_wire(in(dst, DB_DATA_IN)), in(w1, DB_DATA_A));
  // Going forward from w0, it follows the marked wires and returns the output of the last one,
  // which drives dst.
  EXPECT_EQ(CUT_LCELL_UTIL::get_oterm_from_non_router_created_wire(out(w0, DB_COMB_OUT)), out(w2, DB_COMB_OUT));
  EXPECT_EQ(CUT_LCELL_UTIL::get_iterm_from_non_router_created_wire(nullptr), nullptr);
  // A bit-50 atom that is no wire stops the walk.
  CDB_ATOM_NODE* and2 = cell(b, "and2");
  and2->set_bit(CDB_ATOM_BITS_ROUTER_CREATED);
  set_mask(and2, 2, 0x8);
  // The mark alone is not enough: the mask must also be that of a wire, and 0x8 is an AND.
  EXPECT_FALSE(CUT_LCELL_UTIL::atom_is_router_created_wire(and2));
  // A ring of two router-created wires: both walks end.
  CDB_ATOM_NODE* r1 = router_wire(b, "r1");
  // In the ring each wire is driven by the other, so a walk that waits for an ordinary source or
  // load would never finish.
  CDB_ATOM_NODE* r2 = router_wire(b, "r2");
  b.wire(r1, DB_COMB_OUT, r2, DB_DATA_A);
  b.wire(r2, DB_COMB_OUT, r1, DB_DATA_A);
  const CDB_ATOM_ITERM* back = CUT_LCELL_UTIL::get_iterm_from_non_router_created_wire(in(r1, DB_DATA_A));
  // Which of the two is returned is left open; the test requires only that the walk ends inside
  // the ring.
  EXPECT_TRUE(back == in(r1, DB_DATA_A) || back == in(r2, DB_DATA_A));
  const CDB_ATOM_OTERM* forward = CUT_LCELL_UTIL::get_oterm_from_non_router_created_wire(out(r1, DB_COMB_OUT));
  EXPECT_TRUE(forward == out(r1, DB_COMB_OUT) || forward == out(r2, DB_COMB_OUT));
}

// Constants may come from the mask alone or from the mask together with tied inputs. The same rows
// are put to the output queries and the node queries.
TEST_F(CutLcellQueries, ConstantOutputs) {
  struct ROW {
    const char* name;
    uint64_t mask;
    int dataa;  // 0 open, 1 VCC, -1 GND
    int datab;
    bool gnd, vcc;
  };
  // Ties narrow the indexes that can occur. With a and b both at VCC only index 3 is left: 0x6 has
  // a 0 there (GND) and 0x8 a 1 (VCC). With b open, 0x8 gives 0 at index 1 and 1 at index 3, so
  // the output is no constant.
  const ROW rows[] = {
      {"all zero", 0, 0, 0, true, false},
      {"all one", ~0ull, 0, 0, false, true},
      {"not a with a at vcc", 0x5555555555555555ull, 1, 0, true, false},
      {"a with a at gnd", 0xAAAAAAAAAAAAAAAAull, -1, 0, true, false},
      {"a with a at vcc", 0xAAAAAAAAAAAAAAAAull, 1, 0, false, true},
      {"not a with a at gnd", 0x5555555555555555ull, -1, 0, false, false},
      {"a xor b, both vcc", 0x6666666666666666ull, 1, 1, true, false},
      {"a and b, both vcc", 0x8888888888888888ull, 1, 1, false, true},
      {"a and b, b open", 0x8888888888888888ull, 1, 0, false, false},
  };
  int n = 0;
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.name);
    CDB_ATOM_NODE* lut = cell(b, "c" + std::to_string(n++));
    // The node queries require this mark; without it they would answer false even for an all-zero
    // mask, as shown after the loop.
    lut->set_bit(CDB_ATOM_BITS_PLAIN_COMB);
    set_mask(lut, 6, row.mask);
    // 0 ties nothing, a positive number ties to VCC and a negative one to GND.
    if (row.dataa != 0) row.dataa > 0 ? b.vcc(lut, DB_DATA_A) : b.gnd(lut, DB_DATA_A);
    if (row.datab != 0) row.datab > 0 ? b.vcc(lut, DB_DATA_B) : b.gnd(lut, DB_DATA_B);
    sink(b, out(lut, DB_COMB_OUT), "d" + std::to_string(n));
    EXPECT_EQ(CUT_LCELL_UTIL::oterm_is_comb_gnd(out(lut, DB_COMB_OUT)), row.gnd);
    EXPECT_EQ(CUT_LCELL_UTIL::oterm_is_comb_vcc(out(lut, DB_COMB_OUT)), row.vcc);
    EXPECT_EQ(CUT_LCELL_UTIL::node_is_comb_gnd(lut), row.gnd);
    EXPECT_EQ(CUT_LCELL_UTIL::node_is_comb_vcc(lut), row.vcc);
    EXPECT_EQ(CUT_LCELL_UTIL::node_is_comb_gnd_or_vcc(lut), row.gnd || row.vcc);
  }
  // Marks that keep a constant cell from counting as a plain one.
  CDB_ATOM_NODE* lut = cell(b, "marked");
  set_mask(lut, 6, 0);
  sink(b, out(lut, DB_COMB_OUT), "marked_dst");
  EXPECT_FALSE(CUT_LCELL_UTIL::node_is_comb_gnd(lut));  // bit 29 missing
  lut->set_bit(CDB_ATOM_BITS_PLAIN_COMB);
  EXPECT_TRUE(CUT_LCELL_UTIL::node_is_comb_gnd(lut));
  lut->set_bit(CDB_ATOM_BITS_VIRTUAL_IO);
  EXPECT_FALSE(CUT_LCELL_UTIL::node_is_comb_gnd(lut));
  // Cleared again so that the next false can only come from the flag byte.
  lut->set_bit(CDB_ATOM_BITS_VIRTUAL_IO, false);
  lut->set_flag_byte(2);  // user logic cell
  EXPECT_FALSE(CUT_LCELL_UTIL::node_is_comb_gnd(lut));
  // The output query looks past the marks: the same cell whose node query just said no still has a
  // constant 0 at its output.
  EXPECT_TRUE(CUT_LCELL_UTIL::oterm_is_comb_gnd(out(lut, DB_COMB_OUT)));
}

// Checks LUT widths, support and the DK id over a choice of family numbers, including both sides
// of each range's edges.
TEST_F(CutLcellQueries, PerFamilyTables) {
  struct ROW {
    // A plain number, because several rows have no named enumerator in use here; it is cast in the
    // loop.
    int family;
    int max_lut, max_mask;  // 0: internal error
    bool supported, dk;
  };
  // Support does not imply a LUT width: several families count as supported and still make both
  // width queries fail. The unsupported range runs from 45 to 49, with 50 served again.
  const ROW rows[] = {
      {DEV_FAMILY_DRAVON, 7, 6, true, false},    {DEV_FAMILY_TAVIK10GX, 7, 6, true, false},
      {DEV_FAMILY_PELGAR, 8, 6, true, false},    {DEV_FAMILY_HALVRIN, 8, 6, true, false},
      {DEV_FAMILY_YULDRIN, 8, 6, true, false},   {28, 8, 6, true, false},
      {42, 8, 6, true, false},                   {67, 8, 6, true, false},
      {DEV_FAMILY_ARDEN, 0, 0, true, false},     {38, 0, 0, true, true},
      {40, 0, 0, true, true},                    {41, 0, 0, true, false},
      {45, 0, 0, false, false},                  {49, 0, 0, false, false},
      {50, 0, 0, true, false},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.family);
    const auto family = static_cast<DEV_FAMILY_ENUM>(row.family);
    if (row.max_lut != 0) {
      EXPECT_EQ(CUT_LCELL_UTIL::max_lut_inputs(family), static_cast<unsigned>(row.max_lut));
      EXPECT_EQ(CUT_LCELL_UTIL::max_lutmask_inputs(family), static_cast<unsigned>(row.max_mask));
    } else {
      // The two width queries refuse the same families but with different texts.
      EXPECT_EQ(internal_error_text([&] { CUT_LCELL_UTIL::max_lut_inputs(family); }),
                "Family not supported by CUT_LCELL_UTIL::max_lut_inputs");
      EXPECT_EQ(internal_error_text([&] { CUT_LCELL_UTIL::max_lutmask_inputs(family); }),
                "Unexpected family encountered");
    }
    EXPECT_EQ(CUT_LCELL_UTIL::family_is_supported(family), row.supported);
    EXPECT_EQ(CUT_LCELL_UTIL::requires_dk_id(family), row.dk);
  }
  // The other side of each range's limits: 44 is served, 37 carries no DK id.
  EXPECT_TRUE(CUT_LCELL_UTIL::family_is_supported(static_cast<DEV_FAMILY_ENUM>(44)));
  // With the rows for 38, 40 and 41, this fixes both ends of the range that needs a DK id.
  EXPECT_FALSE(CUT_LCELL_UTIL::requires_dk_id(static_cast<DEV_FAMILY_ENUM>(37)));
  // One primitive has a name of its own in some families; where there is none, as in the next
  // check, the generic name is returned.
  EXPECT_STREQ(WYS_INFO::get_wysiwyg_string_name(platform::WYS_LE_COMB_45, DEV_FAMILY_HALVRIN),
               "halvrin_lcell_comb");
  EXPECT_STREQ(WYS_INFO::get_wysiwyg_string_name(platform::WYS_LE_COMB_45, DEV_FAMILY_ARDEN), "le_comb_45");
}

// Pairing of two cells, cell counts, argument errors and port bits. The pairing checks build on
// each other, so their order must be kept.
TEST_F(CutLcellQueries, SmallQueries) {
  CDB_ATOM_NODE* src = b.ff("src");
  CDB_ATOM_NODE* alpha = cell(b, "alpha");
  CDB_ATOM_NODE* beta = cell(b, "beta");
  // Connects dataa to datae, five inputs on each cell.
  for (unsigned i = 0; i < 5; ++i) b.wire(src, DB_REG_OUT, alpha, data(i));
  for (unsigned i = 0; i < 5; ++i) b.wire(src, DB_REG_OUT, beta, data(i));
  EXPECT_TRUE(CUT_LCELL_UTIL::is_slm_atoms_pair(alpha, beta, cga_current_interface(), false));  // 5 + 5
  b.netlist().disconnect(in(beta, DB_DATA_A));
  EXPECT_FALSE(CUT_LCELL_UTIL::is_slm_atoms_pair(alpha, beta, cga_current_interface(), false));  // 5 + 4
  // With the last argument true, four inputs on beta are enough because datae is still among them.
  EXPECT_TRUE(CUT_LCELL_UTIL::is_slm_atoms_pair(alpha, beta, cga_current_interface(), true));  // datae used
  // Blocking a single cell of the pair is enough to turn down the call that has just succeeded.
  cga_current_interface()->set_bool_data(beta, CGA_BOOL_SLM_PAIR_BLOCK, true);
  EXPECT_FALSE(CUT_LCELL_UTIL::is_slm_atoms_pair(alpha, beta, cga_current_interface(), true));

  EXPECT_EQ(CUT_LCELL_UTIL::get_num_lcell_combs_needed_for_lutreg(src), 2);
  // Both counting queries accept only their own kind of atom; a logic cell fails with the text of
  // the broken condition.
  EXPECT_EQ(internal_error_text([&] { CUT_LCELL_UTIL::get_num_lcell_combs_needed_for_lutreg(alpha); }),
            "atom->is_ff()");
  EXPECT_EQ(internal_error_text([&] { CUT_LCELL_UTIL::get_num_lcell_combs_needed_for_lutram(alpha); }),
            "atom->is_lutram()");
  const DEV_DK_INFO* no_dk = nullptr;
  EXPECT_EQ(internal_error_text([&] { CUT_LCELL_UTIL::get_dk_id_from_atom_properties(no_dk, alpha, 0); }),
            "dev_dk_info != 0");
  EXPECT_EQ(CUT_LCELL_UTIL::get_iport_bit_mask(DB_DATA_A), 0x1u);
  // Data inputs take the bits in order, so datag, the seventh, is 1 << 6. Share-in and carry-in
  // come next with bits 7 and 8.
  EXPECT_EQ(CUT_LCELL_UTIL::get_iport_bit_mask(DB_DATA_G), 0x40u);
  EXPECT_EQ(CUT_LCELL_UTIL::get_iport_bit_mask(DB_SHARE_IN), 0x80u);
  EXPECT_EQ(CUT_LCELL_UTIL::get_iport_bit_mask(DB_CARRY_IN), 0x100u);
}

TEST_F(CutLcellQueries, DebugOutput) {
  CDB_ATOM_NODE* ff = b.ff("ff");
  // For an atom that is no logic cell the text holds only the yes-or-no lines, without masks or
  // outputs. The comparison is exact, so spacing counts too.
  EXPECT_EQ(CUT_LCELL_UTIL::debug_output(ff),
            "========  CUT_LCELL_UTIL Results  ========================\n"
            "CUT_LCELL_UTIL::atom_is_lcell_or_lcell_comb   = false\n"
            "CUT_LCELL_UTIL::atom_is_arithmetic_mode_lcell = false\n"
            "CUT_LCELL_UTIL::atom_is_lcell_in_carry_chain  = false\n"
            "CUT_LCELL_UTIL::atom_is_wire_lut     = false\n"
            "CUT_LCELL_UTIL::atom_is_inverter_lut = false\n"
            "==========================================================\n\n");
  CDB_ATOM_NODE* lut = cell(b, "lut");
  // An all-zero mask makes combout a constant 0, which the text must show both as a true GND line
  // and as 16 hexadecimal zeros.
  set_mask(lut, 6, 0);
  sink(b, out(lut, DB_COMB_OUT), "d");
  const std::string text = CUT_LCELL_UTIL::debug_output(lut);
  EXPECT_NE(text.find("CUT_LCELL_UTIL::oterm_is_comb_gnd    = true\n"), std::string::npos) << text;
  EXPECT_NE(text.find("CUT_LCELL_UTIL::get_lutmask_at_oterm  (combout) = 64'h0000000000000000\n"),
            std::string::npos)
      << text;
  // Only combout was given a load, and the unused sumout must not appear in the text.
  EXPECT_EQ(text.find("(sumout)"), std::string::npos) << text;
}

}  // namespace
