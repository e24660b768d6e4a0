// Tests of the logic-cell truth-table model and its mask solver. The solver's answers are checked
// against an exhaustive search over the few mask bits that each group of table indices reads.
#include <optional>
#include <random>
#include <vector>

#include "atomkit/lcell/cut_lcell_truth_table.h"
#include "tests/atomkit/lcell/test_cut_lcell_rewrite_fixture.h"

namespace {

using namespace cut_lc_test;
using namespace platform::cut_lc;

// What the used outputs compute at index i of a cell whose one 64-bit mask is `x`.
bool entry_of(uint64_t x, const LCELL_MODES& m, unsigned i, int output) {
  const auto v = [i](unsigned k) { return (i >> k) & 1u; };
  const unsigned a = v(0), b = v(1), c = v(2), d = v(3), e = v(4), f = v(5), g = v(6), si = v(7), ci = v(8);
  const auto q = [x](unsigned quarter, unsigned entry) { return ((x >> (16 * quarter + entry)) & 1u) != 0; };
  const unsigned n = a | b << 1 | c << 2 | d << 3;
  const unsigned n2 = m.ext ? (a | b << 1 | g << 2 | d << 3) : n;
  const unsigned abc = a | b << 1 | c << 2;
  const bool p = q(0, n);
  const bool op2 = m.shr ? si != 0 : !q(2, abc | f << 3);
  switch (output) {
    case 0:
      return e ? q(f ? 3 : 1, n2) : q(f ? 2 : 0, n);
    case 1:
      return p ^ op2 ^ (ci != 0);
    case 2:
      return p + op2 + ci >= 2;
    default:
      return q(2, n);
  }
}

bool matches(uint64_t x, const LCELL_MODES& m, const LCELL_TABLES& t, unsigned i) {
  return (!m.comb || entry_of(x, m, i, 0) == t.comb.get(i)) &&
         (!m.sum || entry_of(x, m, i, 1) == t.sum.get(i)) &&
         (!m.cout || entry_of(x, m, i, 2) == t.cout.get(i)) &&
         (!m.share || entry_of(x, m, i, 3) == t.share.get(i));
}

// Whether any mask gives the tables, by trying every value of the mask bits that each group of
// indices reads: the indices sharing a, b and c read eight bits, in extended mode those sharing a and
// b read sixteen (f1 and f3 are addressed with g for c).
bool exists_mask(const LCELL_TABLES& t, const LCELL_MODES& m) {
  const unsigned stride = m.ext ? 4 : 8;
  for (unsigned r = 0; r < stride; ++r) {
    std::vector<unsigned> positions;
    for (unsigned q = 0; q < 4; ++q) {
      for (unsigned e = r; e < 16; e += stride) positions.push_back(16 * q + e);
    }
    bool found = false;
    for (unsigned value = 0; value < (1u << positions.size()) && !found; ++value) {
      uint64_t x = 0;
      for (unsigned k = 0; k < positions.size(); ++k)
        x |= static_cast<uint64_t>((value >> k) & 1u) << positions[k];
      found = true;
      for (unsigned i = r; i < k_lcell_table_size && found; i += stride) found = matches(x, m, t, i);
    }
    if (!found) return false;
  }
  return true;
}

bool reproduces(uint64_t x, const LCELL_MODES& m, const LCELL_TABLES& t) {
  for (unsigned i = 0; i < k_lcell_table_size; ++i) {
    if (!matches(x, m, t, i)) return false;
  }
  return true;
}

class CutLcellTruthTable : public REWRITE_FIXTURE {
 protected:
  // A Dravon cell with these outputs in use and these masks.
  CDB_ATOM_NODE* cell_with(USED used, const STORED_MASKS& masks, bool ext = false, bool shr = false) {
    return rig(CDB_ATOM_DRAVON_LCELL_COMB_ENUM, used, masks, ext, shr).cell;
  }
};

TEST_F(CutLcellTruthTable, UnchangedTablesSolveBackToTheirFunctions) {
  std::mt19937_64 rng(7);
  const USED uses[] = {{true, false, false, false}, {false, true, true, false}, {true, true, true, false},
                       {false, false, false, true}, {true, true, true, true},   {true, false, false, true}};
  for (const USED& used : uses) {
    for (int mode = 0; mode < 4; ++mode) {
      const uint64_t x = rng();
      // One consistent cell: its adder and share masks are the quarters the structure reads.
      CDB_ATOM_NODE* atom = cell_with(used, {x, adder_mask_of(x), share_mask_of(x)}, mode & 1, mode & 2);
      const LCELL_MODES modes = lcell_modes(atom);
      LCELL_TABLES tables;
      compute_lcell_truth_tables(atom, tables, modes);
      EXPECT_TRUE(reproduces(x, modes, tables));
      LCELL_SOLUTIONS solutions;
      ASSERT_TRUE(find_lutmask_solutions(tables, modes, solutions));
      for (unsigned i = 0; i < k_lcell_table_size; ++i) ASSERT_EQ(solutions.counts[i], 1u);
      EXPECT_TRUE(reproduces(lutmask_from_solutions(modes.ext, solutions), modes, tables));
      // Combout alone without extended mode fixes every bit: the very mask comes back.
      if (modes.comb && !modes.ext && !modes.arithmetic() && !modes.share) {
        EXPECT_EQ(lutmask_from_solutions(false, solutions), x);
      }
    }
  }
}

TEST_F(CutLcellTruthTable, EditedTablesAgreeWithExhaustiveSearch) {
  std::mt19937_64 rng(11);
  int solved = 0, refused = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const USED used{(rng() & 1) != 0, (rng() & 1) != 0, (rng() & 1) != 0, (rng() & 1) != 0};
    CDB_ATOM_NODE* atom = cell_with(used, random_masks(rng), rng() % 3 == 0, rng() % 4 == 0);
    const LCELL_MODES modes = lcell_modes(atom);
    LCELL_TABLES tables;
    compute_lcell_truth_tables(atom, tables, modes);
    if (rng() & 1) {
      invert_truth_table_input(tables, modes, static_cast<unsigned>(rng() % 9));
    } else {
      swap_truth_table_inputs(tables, modes, static_cast<unsigned>(rng() % 9),
                              static_cast<unsigned>(rng() % 9));
    }
    LCELL_SOLUTIONS solutions;
    const bool found = find_lutmask_solutions(tables, modes, solutions);
    ASSERT_EQ(found, exists_mask(tables, modes)) << "trial " << trial;
    if (found) {
      EXPECT_TRUE(reproduces(lutmask_from_solutions(modes.ext, solutions), modes, tables))
          << "trial " << trial;
      ++solved;
    } else {
      ++refused;
    }
  }
  // The draws reach both answers.
  EXPECT_GT(solved, 0);
  EXPECT_GT(refused, 0);
}

TEST_F(CutLcellTruthTable, ExtendedModeReadsDatagForTheOddQuarters) {
  std::mt19937_64 rng(3);
  for (int trial = 0; trial < 20; ++trial) {
    const uint64_t x = rng();
    CDB_ATOM_NODE* atom = cell_with({true, false, false, false}, {x, 0, 0}, true);
    const LCELL_MODES modes = lcell_modes(atom);
    LCELL_TABLES tables;
    compute_lcell_truth_tables(atom, tables, modes);
    // e = 1 reads F1 or F3 at a + 2b + 4g + 8d: datac does not matter there.
    for (unsigned i = 0; i < k_lcell_table_size; ++i) {
      if ((i >> 4 & 1u) == 0) continue;
      EXPECT_EQ(tables.comb.get(i), tables.comb.get(i ^ 4u));
    }
    // Exchanging a and b keeps a mask; exchanging c and g would need F0 and F2 to read g: none.
    LCELL_TABLES swapped = tables;
    swap_truth_table_inputs(swapped, modes, 0, 1);
    LCELL_SOLUTIONS solutions;
    ASSERT_TRUE(find_lutmask_solutions(swapped, modes, solutions));
    EXPECT_TRUE(reproduces(lutmask_from_solutions(true, solutions), modes, swapped));
    swap_truth_table_inputs(tables, modes, 2, 6);
    EXPECT_FALSE(find_lutmask_solutions(tables, modes, solutions));
  }
}

// The permutation shortcut against the solver: whatever it answers is the solver's mask, over every
// mode, every pair of a..d and masks of adders (operands that agree everywhere, which leave the
// solver a choice), of random cells and of cells whose masks disagree.
TEST_F(CutLcellTruthTable, PermutedMasksAreTheSolversMasks) {
  std::mt19937_64 rng(11);
  std::vector<STORED_MASKS> masks = {
      consistent_masks(0x6666666666666666ull),  // a ^ b in every quarter
      consistent_masks(0x9696969696969696ull),  // a ^ b ^ c
      consistent_masks(0xAAAA0000AAAA0000ull),  // F0 = 0, F2 = a
      consistent_masks(0x0000FFFF0000FFFFull),  // operands agree at every index
      consistent_masks(0xFFFFFFFFFFFFFFFFull),
      consistent_masks(0),
  };
  for (int r = 0; r < 6; ++r) masks.push_back(consistent_masks(rng));
  for (int r = 0; r < 4; ++r) masks.push_back(random_masks(rng));
  int shortcuts = 0;
  for (unsigned bits = 0; bits < 64; ++bits) {
    LCELL_MODES modes;
    modes.comb = bits & 1, modes.sum = bits & 2, modes.cout = bits & 4, modes.share = bits & 8;
    modes.ext = bits & 16, modes.shr = bits & 32;
    for (const STORED_MASKS& m : masks) {
      const LCELL_MASKS cell{m.lut, m.adder, m.share};
      LCELL_TABLES tables;
      compute_lcell_truth_tables(cell, tables, modes);
      for (unsigned j = 0; j < 4; ++j) {
        for (unsigned k = j; k < 4; ++k) {
          SCOPED_TRACE(testing::Message() << "modes " << bits << ", " << j << "<->" << k << std::hex << ", lut "
                                          << m.lut << ", adder " << m.adder << ", share " << m.share);
          const std::optional<uint64_t> shortcut = permuted_lutmask_solution(modes, cell, j, k);
          if (!shortcut) continue;
          ++shortcuts;
          LCELL_TABLES swapped = tables;
          swap_truth_table_inputs(swapped, modes, j, k);
          LCELL_SOLUTIONS solutions;
          ASSERT_TRUE(find_lutmask_solutions(swapped, modes, solutions));
          EXPECT_EQ(*shortcut, lutmask_from_solutions(modes.ext, solutions));
        }
      }
    }
  }
  EXPECT_GT(shortcuts, 0);
  // An adder cell of a real design (sum and carry in use, its masks one cell mask) always takes it
  // for a, b and c.
  LCELL_MODES adder;
  adder.sum = adder.cout = true;
  for (int r = 0; r < 20; ++r) {
    const STORED_MASKS m = consistent_masks(rng);
    EXPECT_TRUE(permuted_lutmask_solution(adder, {m.lut, m.adder, m.share}, 0, 1));
    EXPECT_TRUE(permuted_lutmask_solution(adder, {m.lut, m.adder, m.share}, 1, 2));
  }
}

TEST_F(CutLcellTruthTable, EdgeCases) {
  // No used output: every code is a solution, the mask is 0.
  {
    LCELL_TABLES tables;
    LCELL_SOLUTIONS solutions;
    ASSERT_TRUE(find_lutmask_solutions(tables, LCELL_MODES(), solutions));
    EXPECT_EQ(lutmask_from_solutions(false, solutions), 0u);
  }
  // Inverting cin of a combout-only cell changes nothing: the same mask comes back.
  {
    const uint64_t x = 0x0123456789ABCDEFull;
    CDB_ATOM_NODE* atom = cell_with({true, false, false, false}, {x, 0, 0});
    const LCELL_MODES modes = lcell_modes(atom);
    LCELL_TABLES tables, before;
    compute_lcell_truth_tables(atom, tables, modes);
    before = tables;
    invert_truth_table_input(tables, modes, 8);
    EXPECT_EQ(tables, before);
    LCELL_SOLUTIONS solutions;
    ASSERT_TRUE(find_lutmask_solutions(tables, modes, solutions));
    EXPECT_EQ(lutmask_from_solutions(false, solutions), x);
  }
  // A combout that depends on sharein: no mask, answered false.
  {
    LCELL_TABLES tables;
    LCELL_MODES modes;
    modes.comb = true;
    for (unsigned i = 0; i < k_lcell_table_size; ++i) tables.comb.set(i, (i >> 7) & 1u);
    LCELL_SOLUTIONS solutions;
    EXPECT_FALSE(find_lutmask_solutions(tables, modes, solutions));
  }
  // Permutations: an exchange with itself is none, and each undoes itself.
  {
    LCELL_TRUTH_TABLE t;
    std::mt19937 rng(5);
    for (unsigned i = 0; i < k_lcell_table_size; ++i) t.set(i, rng() & 1u);
    const LCELL_TRUTH_TABLE original = t;
    for (unsigned k = 0; k < 9; ++k) {
      swap_truth_table_inputs(t, k, k);
      EXPECT_EQ(t, original);
      invert_truth_table_input(t, k);
      EXPECT_NE(t, original);
      // The entry moved: new[i ^ 2^k] == old[i].
      for (unsigned i = 0; i < k_lcell_table_size; ++i) ASSERT_EQ(t.get(i ^ (1u << k)), original.get(i));
      invert_truth_table_input(t, k);
      EXPECT_EQ(t, original);
      for (unsigned j = 0; j < k; ++j) {
        SCOPED_TRACE(testing::Message() << j << "<->" << k);
        swap_truth_table_inputs(t, j, k);
        // The entry moved: new[i with bits j and k exchanged] == old[i], in either argument order.
        for (unsigned i = 0; i < k_lcell_table_size; ++i) {
          const unsigned bj = i >> j & 1u, bk = i >> k & 1u;
          ASSERT_EQ(t.get((i & ~((1u << j) | (1u << k))) | (bj << k) | (bk << j)), original.get(i)) << i;
        }
        swap_truth_table_inputs(t, k, j);
        EXPECT_EQ(t, original);
      }
    }
  }
  // Reading unresolved solutions is an internal error, not a mask.
  {
    LCELL_SOLUTIONS solutions;
    for (unsigned i = 0; i < k_lcell_table_size; ++i) solutions.sets[i] = 3, solutions.counts[i] = 2;
    EXPECT_EQ(internal_error_text([&] { lutmask_from_solutions(false, solutions); }), "n_solns[i]==1");
  }
}

}  // namespace
