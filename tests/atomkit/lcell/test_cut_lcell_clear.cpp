// Tests of LUT-mask clearing: the cleared cell computes constant ground, or the NAND of exactly the
// data inputs it has terms on, at every output it uses; other atoms are left alone.
#include "platform/base/cfg_switches.h"
#include "platform/messages/msg_debug.h"
#include "platform/messages/msg_sink.h"
#include "tests/atomkit/lcell/test_cut_lcell_rewrite_fixture.h"

namespace {

using namespace cut_lc_test;

// A logic cell with terms on the given ports only.
CDB_ATOM_NODE* cell_on(NETLIST_BUILDER& b, const std::string& name,
                       const std::vector<DB_INPUT_PORT_TYPE>& ports, bool arithmetic) {
  // Each listed port gets a single term at index 0, so the port list alone decides which inputs
  // the clear can see.
  std::vector<CDB_IPORT_SLOT> in;
  for (DB_INPUT_PORT_TYPE port : ports) in.push_back({port, 0});
  CDB_ATOM_NODE* atom = b.atom(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, name, in,
                               {{DB_COMB_OUT, 0}, {DB_SUM_OUT, 0}, {DB_CARRY_OUT, 0}, {DB_SHARE_OUT, 0}});
  // All four outputs exist on the cell, but just one gets a fan-out. That choice makes the cell a
  // plain LUT or an arithmetic one for the expected values below.
  sink(b, out(atom, arithmetic ? DB_SUM_OUT : DB_COMB_OUT), name + "_sink");
  // Non-zero masks go in first, so a clear that leaves old bits behind shows up in the
  // comparisons.
  store_masks(atom, {0x0123456789ABCDEFull, 0x89ABCDEFull, 0x4567});
  return atom;
}

// The NAND of the listed mask inputs over `inputs` inputs, entry by entry.
uint64_t nand_table(unsigned inputs, const std::vector<unsigned>& of) {
  uint64_t table = 0;
  // Bit x of the table is the output when the inputs spell x. For four inputs and {0, 3}, entries
  // 9, 11, 13 and 15 have both bits set and stay 0, which gives 0x55FF. Six inputs is the limit,
  // as 64 entries fill the result.
  for (unsigned x = 0; x < (1u << inputs); ++x) {
    bool all = true;
    for (unsigned i : of) all = all && ((x >> i) & 1u);
    if (!all) table |= 1ull << x;
  }
  // An empty list means constant ground; the loop agrees, since `all` then stays true for every
  // entry.
  return of.empty() ? 0 : table;
}

TEST(CutLcellClear, ClearedCellsComputeTheContentFreeFunction) {
  struct ROW {
    const char* what;
    std::vector<DB_INPUT_PORT_TYPE> ports;
    bool arithmetic;
    uint64_t f0, f2;  // arithmetic: the operands over four inputs
    uint64_t lut;     // otherwise: the 6-input mask
  };
  // The arithmetic row with e and f expects operands over a and d alone, because each operand
  // spans just inputs a to d.
  const ROW rows[] = {
      {"a, b, d", {DB_DATA_A, DB_DATA_B, DB_DATA_D}, false, 0, 0, nand_table(6, {0, 1, 3})},
      {"a only", {DB_DATA_A}, false, 0, 0, 0x5555555555555555ull},
      {"g does not count", {DB_DATA_A, DB_DATA_G, DB_CARRY_IN}, false, 0, 0, 0x5555555555555555ull},
      {"every data input",
       {DB_DATA_A, DB_DATA_B, DB_DATA_C, DB_DATA_D, DB_DATA_E, DB_DATA_F},
       false,
       0,
       0,
       nand_table(6, {0, 1, 2, 3, 4, 5})},
      {"no data input", {DB_CARRY_IN}, false, 0, 0, 0},
      {"arithmetic a, d, f, e",
       {DB_DATA_A, DB_DATA_D, DB_DATA_F, DB_DATA_E},
       true,
       nand_table(4, {0, 3}),
       nand_table(4, {0, 3}),
       0},
      {"arithmetic b, c", {DB_DATA_B, DB_DATA_C}, true, nand_table(4, {1, 2}), nand_table(4, {1, 2}), 0},
  };
  NETLIST_BUILDER b("top");
  int n = 0;
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    CDB_ATOM_NODE* atom = cell_on(b, "c" + std::to_string(n++), row.ports, row.arithmetic);
    CUT_LCELL_UTIL::clear_lutmask(atom, CUT_LCELL_UTIL::CLEAR_TO_NAND_OF_INPUTS);
    // The operands sit in bits 0-15 and 32-47. For b and c both are 0x3F3F, so the mask is
    // 0x00003F3F00003F3F and the adder mask below is 0x3F3F3F3F.
    const uint64_t expected = row.arithmetic ? (row.f0 | row.f2 << 32) : row.lut;
    EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask(atom), expected);
    // The sum path reads the cleared operands too.
    EXPECT_EQ(CUT_LCELL_UTIL::get_adder_lutmask(atom, true),
              (expected & 0xFFFF) | ((expected >> 32 & 0xFFFF) << 16));
    EXPECT_EQ(CUT_LCELL_UTIL::get_share_lutmask(atom), expected >> 32 & 0xFFFF);
    // The second clear starts from the NAND result, so it must also remove what the first one
    // wrote.
    CUT_LCELL_UTIL::clear_lutmask(atom, CUT_LCELL_UTIL::CLEAR_TO_GND);
    EXPECT_EQ(stored_masks(atom), STORED_MASKS());
  }
}

TEST(CutLcellClear, ANetlistIsClearedCellByCell) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* a = cell_on(b, "a", {DB_DATA_A}, false);
  CDB_ATOM_NODE* c = cell_on(b, "c", {DB_DATA_B, DB_DATA_C}, false);
  CDB_ATOM_NODE* ff = b.ff("ff");
  msg_initialize();
  platform::msg_debug_enable("CUT", 2);
  platform::MSG_CAPTURE capture;
  CUT_LCELL_UTIL::clear_all_lutmasks_in_netlist(&b.netlist(), CUT_LCELL_UTIL::CLEAR_TO_NAND_OF_INPUTS);
  // Debug output goes off before the checks, so a failing ASSERT cannot leave it on for later
  // tests.
  platform::msg_debug_enable("CUT", 0);
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask(a), 0x5555555555555555ull);
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask(c), nand_table(6, {1, 2}));
  EXPECT_EQ(ff->get_attrs(), nullptr);  // a register gets no mask
  // This has to be an ASSERT, because the next check indexes the first line.
  ASSERT_FALSE(capture.debug_lines().empty());
  EXPECT_EQ(capture.debug_lines()[0].text, "clear_all_lutmasks_in_netlist to 1");
}

TEST(CutLcellClear, Errors) {
  NETLIST_BUILDER b("top");
  CDB_ATOM_NODE* atom = cell_on(b, "a", {DB_DATA_A}, false);
  EXPECT_EQ(internal_error_text([] { CUT_LCELL_UTIL::clear_lutmask(nullptr, CUT_LCELL_UTIL::CLEAR_TO_GND); }),
            "atom");
  EXPECT_EQ(internal_error_text([&] { CUT_LCELL_UTIL::clear_lutmask(atom, CUT_LCELL_UTIL::MAX_CLEAR_OP); }),
            "op < MAX_CLEAR_OP");
  // The rejected operation must leave the stored mask as cell_on set it.
  EXPECT_EQ(CUT_LCELL_UTIL::get_lutmask(atom), 0x0123456789ABCDEFull);
}

}  // namespace
